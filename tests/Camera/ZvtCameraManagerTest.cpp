#include "FlyViewSettings.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "GimbalControllerSettings.h"
#include "LinkInterface.h"
#include "MavlinkCameraControl.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SimulatedCameraControl.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleCameraControl.h"
#include "VehicleTestSupport.h"
#include "ZvtCameraHooks.h"
#include "ZvtCameraManager.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

class Joystick;

namespace {

// The camera manager, keeping how each of its camera information requests came about: the retry count it was
// made with and, when a time-out of the camera's back-off timer made it, that timer's interval (else -1).
class RecordingCameraManager : public ZvtCameraManager
{
public:
    using ZvtCameraManager::ZvtCameraManager;
    QList<QPair<int, int>> infoRequests;

protected:
    void _requestCameraInfo(CameraStruct *cameraInfo) override
    {
        if (cameraInfo) {
            const bool timedOut = sender() == &cameraInfo->backoffTimer;
            infoRequests.append({cameraInfo->retryCount, timedOut ? cameraInfo->backoffTimer.interval() : -1});
        }
        ZvtCameraManager::_requestCameraInfo(cameraInfo);
    }
};

// The camera subsystem's answers to the firmware plug-ins' hooks, as the core plug-in gives them.
class CameraFirmwareHooks : public FirmwarePluginHooks
{
public:
    QObject *createCameraManager(Vehicle *vehicle) override { return new RecordingCameraManager(vehicle); }
    MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                              int compID, QObject *parent) override
    {
        return new VehicleCameraControl(info, vehicle, compID, parent);
    }
};

} // namespace

// A joystick with the camera signals of the real one.
class FakeJoystick : public QObject
{
    Q_OBJECT
signals:
    void stepZoom(int direction);
    void startContinuousZoom(int direction);
    void stopContinuousZoom();
    void stepCamera(int direction);
    void stepStream(int direction);
    void triggerCamera();
    void startVideoRecord();
    void stopVideoRecord();
    void toggleVideoRecord();
};

// The joystick manager as the camera manager sees it: a property and its signal.
class FakeJoystickManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *activeJoystick READ activeJoystick NOTIFY activeJoystickChanged)
public:
    QObject *activeJoystick() const { return joystick; }
    QObject *joystick = nullptr;
signals:
    void activeJoystickChanged(Joystick *joystick);
};

// The video manager as the simulated camera sees it; recording follows start and stop only when allowed.
class FakeVideoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool decoding READ decoding NOTIFY decodingChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(qint64 recordedMs MEMBER recordedMs)
public:
    bool hasVideo() const { return true; }
    bool decoding() const { return true; }
    bool recording() const { return _recording; }
    Q_INVOKABLE void startRecording(const QString & /*file*/)
    {
        ++starts;
        if (canRecord) {
            _recording = true;
            emit recordingChanged();
        }
    }
    Q_INVOKABLE void stopRecording()
    {
        ++stops;
        if (_recording) {
            _recording = false;
            emit recordingChanged();
        }
    }
    /// The recording's file gets its first frame (the stream's next key frame).
    void writeFirstFrame() { emit recordingStarted(QStringLiteral("movie.mkv")); }
    bool canRecord = true;
    qint64 recordedMs = -1; ///< the file's length so far
    int starts = 0;
    int stops = 0;
signals:
    void hasVideoChanged();
    void recordingStarted(const QString &filename);
    void decodingChanged();
    void recordingChanged();

private:
    bool _recording = false;
};

namespace {

class TestVehicleHooks : public ZvtVehicleHooks
{
public:
    QObject *joystickManager() override { return manager; }
    QObject *manager = nullptr;
};

class TestCameraHooks : public ZvtCameraHooks
{
public:
    QObject *videoManager() override { return video; }
    QObject *video = nullptr;
};

QStringList labels(ZvtCameraManager *manager)
{
    return manager ? manager->cameraLabels() : QStringList();
}

} // namespace

class ZvtCameraManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    // The two long schedules first: the program runs as parts that share its cases out in turn, so that
    // each of them starts a part of its own.
    void discoveryRetrySchedule();
    void arduPilotWithoutCameraGivesUp();
    void productTimers();
    void textHelpers_data();
    void textHelpers();
    void staticCameraList();
    void informationAndSilence();
    void heldUpStation();
    void ignoredMessages_data();
    void ignoredMessages();
    void fieldOfView_data();
    void fieldOfView();
    void arduPilotAutopilotCamera();
    void joystickDebounce();
    void simulatedCameraPhotos();
    void simulatedCameraUndefinedMode();
    void simulatedCameraRecordClock();

private:
    ZvtCameraManager *_connect(const QStringList &options);
    /// The vehicle the rows before this one of the same function left, else one connected as _connect does.
    ZvtCameraManager *_sharedConnect(const QStringList &options);
    bool _closeVehicle();

    CameraFirmwareHooks _firmwareHooks;
    TestVehicleHooks _vehicleHooks;
    TestCameraHooks _cameraHooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    /// The function whose rows share the vehicle that is up.
    QByteArray _sharedBy;
};

void ZvtCameraManagerTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_firmwareHooks);
    ZvtVehicleHooks::setInstance(&_vehicleHooks);
    ZvtCameraHooks::setInstance(&_cameraHooks);
}

void ZvtCameraManagerTest::init()
{
    if (_sharedBy != QTest::currentTestFunction()) {
        QVERIFY(_closeVehicle());
    }
}

void ZvtCameraManagerTest::cleanup()
{
    _vehicleHooks.manager = nullptr;
    _cameraHooks.video = nullptr;
    // A row that failed may have left the shared vehicle changed: the next one starts on its own.
    if (_sharedBy.isEmpty() || QTest::currentTestFailed()) {
        QVERIFY(_closeVehicle());
    }
}

void ZvtCameraManagerTest::cleanupTestCase()
{
    QVERIFY(_closeVehicle());
}

bool ZvtCameraManagerTest::_closeVehicle()
{
    _vehicle = nullptr;
    _sharedBy.clear();
    return (!_sim && !_config) || VehicleTest::closeSimVehicle(_config, _sim);
}

ZvtCameraManager *ZvtCameraManagerTest::_sharedConnect(const QStringList &options)
{
    if (!_vehicle) {
        _sharedBy = QTest::currentTestFunction();
        return _connect(options);
    }
    return qobject_cast<ZvtCameraManager *>(_vehicle->cameraManager());
}

ZvtCameraManager *ZvtCameraManagerTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    return _vehicle ? qobject_cast<ZvtCameraManager *>(_vehicle->cameraManager()) : nullptr;
}

void ZvtCameraManagerTest::productTimers()
{
    // The product's waits; the tests below run them on the timer scale.
    QCOMPARE(ZvtCameraManager::silentTimeoutMs, 5000);
    QCOMPARE(ZvtCameraManager::lostCheckIntervalMs, 500);
    QCOMPARE(ZvtCameraManager::apmInfoWaitMs, 3000);
    QCOMPARE(ZvtCameraManager::apmInfoRetryMs, 2000);
    const QList<int> delays = {ZvtCameraManager::retryDelayMs(2), ZvtCameraManager::retryDelayMs(4),
                               ZvtCameraManager::retryDelayMs(6), ZvtCameraManager::retryDelayMs(8),
                               ZvtCameraManager::retryDelayMs(10)};
    QCOMPARE(delays, QList<int>({2000, 4000, 8000, 16000, 32000}));
}

void ZvtCameraManagerTest::textHelpers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("record 1h2m3s") << MavlinkCameraControl::recordTimeText(3723000) << "01:02:03";
    QTest::newRow("record 24h wraps") << MavlinkCameraControl::recordTimeText(86400000) << "00:00:00";
    QTest::newRow("record 0") << MavlinkCameraControl::recordTimeText(0) << "00:00:00";
    QTest::newRow("mode 3") << MavlinkCameraControl::cameraModeText(MavlinkCameraControl::CameraMode(3)) << "Unknown";
    QTest::newRow("mode -1") << MavlinkCameraControl::cameraModeText(MavlinkCameraControl::CAM_MODE_UNDEFINED)
                             << "CAM_MODE_UNDEFINED";
    QTest::newRow("photo 4") << MavlinkCameraControl::photoCaptureStatusText(4) << "Unknown";
    QTest::newRow("photo 2") << MavlinkCameraControl::photoCaptureStatusText(2) << "Idle: Interval set";
    QTest::newRow("storage 4") << MavlinkCameraControl::storageStatusText(4) << "Unknown";
    QTest::newRow("storage 3") << MavlinkCameraControl::storageStatusText(3) << "Not Supported";
}

void ZvtCameraManagerTest::textHelpers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void ZvtCameraManagerTest::staticCameraList()
{
    ZvtCameraManager manager(nullptr);
    QCOMPARE(manager.staticCameraList().size(), 35);
    QCOMPARE(labels(&manager), QStringList({"Simulated Camera"}));
}

void ZvtCameraManagerTest::discoveryRetrySchedule()
{
    // The whole schedule is about a minute of the product's waits. The camera counts as lost after five missed
    // heartbeats, which at 0.3 is 1.5 s: the sanitizer build's longer factor is not needed for that.
    ScopedTimerScale shorter(std::min(ScopedTimerScale::shortFactor(), 0.3));
    ZvtTest::MessageLog log;
    ZvtCameraManager *manager = _connect({"--with", "camera", "--camera-information", "deny"});
    QVERIFY(manager);
    QTRY_VERIFY_WITH_TIMEOUT(!ZvtTest::matching(log.warnings(), "Giving up requesting camera info after 10").isEmpty(),
                             VehicleTest::protocolDeadline((2 + 4 + 8 + 16 + 32) * 1000, 10000));

    // A request the command queue sends again while its answer is on the way comes twice in a row; the requests
    // themselves alternate between the two forms, so a repeat of the one before is no new request.
    QList<ZvtSimVehicle::Message> requests;
    for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
        const int command = int(m.number("command"));
        if (m.number("target_component") == 100 && (command == 512 || command == 521) &&
            (requests.isEmpty() || requests.last().number("command") != command)) {
            requests.append(m);
        }
    }
    QCOMPARE(requests.size(), 10);
    for (int i = 0; i < requests.size(); ++i) {
        QCOMPARE(int(requests[i].number("command")), i % 2 ? 521 : 512);
        QCOMPARE(int(requests[i].number("param1")), i % 2 ? 1 : 259);
    }
    // By the manager's own record: the ten requests and the eleventh that gives up. A request after a wait is
    // made by the time-out of the back-off timer started at the refusal before, whose interval is the schedule's
    // wait; the others go at once.
    const QList<int> waits = {-1, -1, 2000, -1, 4000, -1, 8000, -1, 16000, -1, 32000};
    const auto &made = static_cast<RecordingCameraManager *>(manager)->infoRequests;
    QCOMPARE(made.size(), waits.size());
    for (int n = 0; n < made.size(); ++n) {
        QCOMPARE(made[n].first, n);
        QCOMPARE(made[n].second, waits[n] < 0 ? -1 : ZvtTimerScale::ms(waits[n]));
    }
    QCOMPARE(labels(manager), QStringList({"Simulated Camera"}));
    QVERIFY(_closeVehicle());
}

void ZvtCameraManagerTest::informationAndSilence()
{
    // The camera's silence runs out. (The vehicle is connected at the same factor: the station's link check would
    // take the product's heartbeat for a lost vehicle.)
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtCameraManager *manager = _connect({"--with", "camera"});
    QVERIFY(manager);
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"Sim Cam 4K"}), VehicleTest::protocolDeadline(3000));
    auto *camera = qobject_cast<MavlinkCameraControl *>(manager->cameras()->get(0));
    QVERIFY(camera);
    QCOMPARE(camera->compId(), 100);
    QCOMPARE(camera->vendor(), QStringLiteral("Zavolta Sim"));
    QCOMPARE(manager->currentCamera(), 0);

    QSignalSpy current(manager, &ZvtCameraManager::currentCameraChanged);
    manager->setCurrentCamera(-1);
    manager->setCurrentCamera(1);
    QCOMPARE(current.count(), 0);

    // The camera falls silent: the station's own camera comes back as the current one, and says so.
    QVERIFY(_sim->command(QStringLiteral("camera {\"heartbeat\":false}")));
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"Simulated Camera"}),
                              VehicleTest::protocolDeadline(ZvtCameraManager::silentTimeoutMs));
    QVERIFY(current.count() >= 1);
    QCOMPARE(manager->currentCamera(), 0);
    QCOMPARE(manager->currentCameraInstance()->modelName(), QStringLiteral("Simulated Camera"));
    QVERIFY(_closeVehicle());
}

void ZvtCameraManagerTest::heldUpStation()
{
    // The station's loop and its link's thread are held up for twice the silence while the camera goes on
    // beating; the link's thread a few checks longer, so its heartbeats wait unread while the checks run again.
    // Time the station did not listen is no silence of the camera. At the short factor all through: the camera's
    // heartbeat has to come faster than its silence.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtTest::MessageLog log(QStringLiteral("zvt.camera.zvtcameramanager"));
    ZvtCameraManager *manager = _connect({"--with", "camera"});
    QVERIFY(manager);
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"Sim Cam 4K"}), VehicleTest::protocolDeadline(3000));
    const QPointer<QObject> camera = manager->cameras()->get(0);
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    auto *linkThread = link->findChild<QThread *>();
    QVERIFY(linkThread);
    const int silentMs = ZvtTimerScale::ms(ZvtCameraManager::silentTimeoutMs);
    const int periodMs = ZvtTimerScale::ms(ZvtCameraManager::lostCheckIntervalMs);
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto *inLinkThread = new QObject;
    inLinkThread->moveToThread(linkThread);
    QVERIFY(QMetaObject::invokeMethod(inLinkThread, [held, inLinkThread, silentMs, periodMs]() {
        *held = true;
        QThread::msleep(2 * silentMs + 3 * periodMs);
        inLinkThread->deleteLater();
    }, Qt::QueuedConnection));
    QVERIFY(QTest::qWaitFor([&held]() { return held->load(); }, ZvtTest::scaledMs(5000)));
    QThread::msleep(2 * silentMs);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(camera);
    QCOMPARE(labels(manager), QStringList({"Sim Cam 4K"}));
    QVERIFY(ZvtTest::matching(log.messages(), "Removing lost camera").isEmpty());
    QVERIFY(_closeVehicle());
}

void ZvtCameraManagerTest::ignoredMessages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("logged");
    QTest::newRow("info without heartbeat") << "camera-info {\"compid\":101}"
                                            << "Ignoring - Camera info not requested for component 101";
    QTest::newRow("info of another system") << "camera-info {\"compid\":102,\"sysid\":2}" << "";
    QTest::newRow("heartbeat of component 99")
        << "send {\"name\":\"HEARTBEAT\",\"compid\":99,\"fields\":{\"type\":30,\"autopilot\":8}}" << "";
    QTest::newRow("heartbeat of component 106")
        << "send {\"name\":\"HEARTBEAT\",\"compid\":106,\"fields\":{\"type\":30,\"autopilot\":8}}" << "";
    QTest::newRow("info of component 106") << "camera-info {\"compid\":106}" << "";
    QTest::newRow("empty model") << "camera-info {\"compid\":100,\"model\":\"\"}"
                                 << "Ignoring - Already received camera info for component 100";
    QTest::newRow("fov NaN of component 103") << "camera-fov {\"compid\":103,\"hfov\":null}" << "";
}

void ZvtCameraManagerTest::ignoredMessages()
{
    QFETCH(QString, control);
    QFETCH(QString, logged);
    ZvtTest::MessageLog log(QStringLiteral("zvt.camera.zvtcameramanager"));
    // An unterminated model name of 32 characters is the camera's whole name. Each row leaves the camera as it
    // found it (that is what it checks), so the rows share one vehicle.
    const QString longModel = QString(32, QLatin1Char('M'));
    ZvtCameraManager *manager = _sharedConnect({"--with", "camera", "--set", "camera.model=" + longModel});
    QVERIFY(manager);
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({longModel}), VehicleTest::protocolDeadline(3000));

    QVERIFY(_sim->command(control));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(labels(manager), QStringList({longModel}));
    if (!logged.isEmpty()) {
        QVERIFY(!ZvtTest::matching(log.messages(), logged).isEmpty());
    }
    QVERIFY(ZvtTest::matching(log.messages(), "Hearbeat from  99").isEmpty());
    QVERIFY(ZvtTest::matching(log.messages(), "Hearbeat from  106").isEmpty());
}

void ZvtCameraManagerTest::fieldOfView_data()
{
    QTest::addColumn<int>("compid");
    QTest::addColumn<QString>("hfov");
    QTest::addColumn<double>("vfov");
    // Component 100 has a 4:3 picture; 104 sent no information (16:9 assumed).
    QTest::newRow("4:3") << 100 << "60" << 46.83;
    QTest::newRow("no ratio") << 104 << "60" << 36.0;
    QTest::newRow("zero") << 100 << "0" << -1.0;
    QTest::newRow("180") << 100 << "180" << -1.0;
    QTest::newRow("NaN") << 100 << "null" << -1.0;
}

void ZvtCameraManagerTest::fieldOfView()
{
    QFETCH(int, compid);
    QFETCH(QString, hfov);
    QFETCH(double, vfov);
    // A field of view changes the settings alone, which each row sets first: the rows share one vehicle.
    ZvtCameraManager *manager = _sharedConnect({"--with", "camera"});
    QVERIFY(manager);
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"Sim Cam 4K"}), VehicleTest::protocolDeadline(3000));
    GimbalControllerSettings *settings = SettingsManager::instance()->gimbalControllerSettings();
    settings->cameraVFov()->setRawValue(12);
    settings->cameraHFov()->setRawValue(12);

    QVERIFY(_sim->command(QStringLiteral("camera-fov {\"compid\":%1,\"hfov\":%2}").arg(compid).arg(hfov)));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    if (vfov < 0) {
        QCOMPARE(settings->cameraVFov()->rawValue().toDouble(), 12.0);
        QCOMPARE(settings->cameraHFov()->rawValue().toDouble(), 12.0);
    } else {
        // The setting holds whole degrees.
        QVERIFY2(std::abs(settings->cameraVFov()->rawValue().toDouble() - vfov) < 0.6,
                 qPrintable(settings->cameraVFov()->rawValue().toString()));
        QCOMPARE(settings->cameraHFov()->rawValue().toDouble(), 60.0);
    }
}

void ZvtCameraManagerTest::arduPilotAutopilotCamera()
{
    ZvtCameraManager *manager = _connect({"--autopilot", "ardupilot", "--with", "camera", "--camera-no-heartbeat",
                                                "--request-message", "CAMERA_INFORMATION=ack-only"});
    QVERIFY(manager);
    const auto request = _sim->waitForMessage("COMMAND_LONG", VehicleTest::protocolDeadline(30000),
                                              [](const ZvtSimVehicle::Message &m) {
                                                  return m.number("command") == 512 && m.number("param1") == 259 &&
                                                         m.number("target_component") == 1;
                                              });
    QVERIFY(request);
    // The autopilot answers for its camera.
    QVERIFY(_sim->command(QStringLiteral("camera-info {\"compid\":1,\"model\":\"AP Cam\"}")));
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"AP Cam"}), VehicleTest::protocolDeadline(3000));
}

// An ArduPilot vehicle without a camera: ten requests with growing waits, as for a silent camera, then none.
void ZvtCameraManagerTest::arduPilotWithoutCameraGivesUp()
{
    // No camera component, so no camera heartbeats to miss: the autopilot's schedule (about 90 s of the product's
    // waits) runs as short as the vehicle tests' timers.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor() / 3);
    ZvtTest::MessageLog log(QStringLiteral("zvt.camera.zvtcameramanager"));
    ZvtCameraManager *manager = _connect({"--autopilot", "ardupilot"});
    QVERIFY(manager);
    const auto requests = [this]() {
        int n = 0;
        for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
            n += (m.number("command") == 512 && m.number("param1") == 259 && m.number("target_component") == 1) ? 1 : 0;
        }
        return n;
    };
    // The waits: 3 s after each, longer after the 4th, 6th and 8th (4, 8 and 16 s). The station counts the requests
    // it made; the vehicle may see one twice, when the command queue sends it again while its answer is on the way.
    const QString gaveUp = QStringLiteral("Giving up requesting camera info from the autopilot after %1 attempts")
                               .arg(ZvtCameraManager::maxInfoRequests);
    QTRY_VERIFY_WITH_TIMEOUT(!ZvtTest::matching(log.messages(), gaveUp).isEmpty(),
                             VehicleTest::protocolDeadline(5 * 3000 + 4000 + 8000 + 16000, 20000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int received = requests();
    QVERIFY2(received >= ZvtCameraManager::maxInfoRequests, qPrintable(QString::number(received)));
    QTest::qWait(ZvtTimerScale::ms(2 * ZvtCameraManager::apmInfoWaitMs));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(requests(), received);
    QVERIFY(_closeVehicle());
}

void ZvtCameraManagerTest::joystickDebounce()
{
    FakeJoystickManager joysticks;
    FakeJoystick joystick;
    joysticks.joystick = &joystick;
    _vehicleHooks.manager = &joysticks;
    ZvtCameraManager *manager = _connect({"--with", "camera"});
    QVERIFY(manager);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->parameterReadyVehicleAvailable(),
                             VehicleTest::protocolDeadline(10000));
    QTRY_COMPARE_WITH_TIMEOUT(labels(manager), QStringList({"Sim Cam 4K"}), VehicleTest::protocolDeadline(3000));

    ZvtTest::MessageLog log(QStringLiteral("zvt.camera.zvtcameramanager"));
    // The step clocks run from the manager's construction: a first step is taken once its window is over. Each
    // try below asks for one step and stops at the first one taken.
    const auto zooms = [&log]() { return ZvtTest::matching(log.messages(), "Step Camera Zoom").size(); };
    QVERIFY(QTest::qWaitFor([&]() { emit joystick.stepZoom(1); return zooms() == 1; }, ZvtTest::scaledMs(5000)));
    const qint64 firstZoom = manager->lastZoomStepMs();
    // A step at once is refused when by the manager's clock it came inside the window, and taken when it came
    // after it (the test held up between the two).
    const auto steadyMs = []() {
        QElapsedTimer now;
        now.start();
        return now.msecsSinceReference();
    };
    const qint64 before = steadyMs();
    emit joystick.stepZoom(1);
    const qint64 after = steadyMs();
    if (after - firstZoom <= ZvtCameraManager::zoomStepMinMs) {
        QCOMPARE(zooms(), 1);
    } else if (before - firstZoom > ZvtCameraManager::zoomStepMinMs + 1) {
        QCOMPARE(zooms(), 2);
    }
    if (zooms() == 2) {
        QVERIFY(manager->lastZoomStepMs() - firstZoom > ZvtCameraManager::zoomStepMinMs);
    }
    const auto steps = [&log]() { return ZvtTest::matching(log.messages(), "Step Camera 1").size(); };
    QVERIFY(QTest::qWaitFor([&]() { emit joystick.stepCamera(1); return steps() == 1; }, ZvtTest::scaledMs(5000)));
    const qint64 firstStep = manager->lastCameraStepMs();
    // One at once and the ones after it are refused until the window is over: by the manager's own clock the
    // second step it took came a whole window after the first.
    emit joystick.stepCamera(1);
    QVERIFY(QTest::qWaitFor([&]() { emit joystick.stepCamera(1); return steps() >= 2; }, ZvtTest::scaledMs(5000)));
    const qint64 window = manager->lastCameraStepMs() - firstStep;
    QVERIFY2(window >= ZvtCameraManager::cameraStepMinMs, qPrintable(QString::number(window)));
}

void ZvtCameraManagerTest::simulatedCameraPhotos()
{
    ZvtCameraManager *manager = _connect({"--with", "camera", "--camera-no-heartbeat"});
    QVERIFY(manager);
    auto *camera = qobject_cast<SimulatedCameraControl *>(manager->currentCameraInstance());
    QVERIFY(camera);
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);

    ZvtTest::MessageLog log;
    QVERIFY(camera->takePhoto());
    QVERIFY(!camera->takePhoto());
    QVERIFY(!ZvtTest::matching(log.warnings(), "Camera not idle").isEmpty());
    const auto trigger = _sim->waitForMessage("COMMAND_LONG", VehicleTest::protocolDeadline(3000),
                                              [](const ZvtSimVehicle::Message &m) {
                                                  return m.number("command") == 203 && m.number("param5") == 1 &&
                                                         m.number("target_component") == 1;
                                              });
    QVERIFY(trigger);
    QTRY_COMPARE_WITH_TIMEOUT(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateIdle,
                              ZvtTest::scaledMs(3000));
    QVERIFY(camera->takePhoto());
}

void ZvtCameraManagerTest::simulatedCameraUndefinedMode()
{
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    flyView->showSimpleCameraControl()->setRawValue(false);
    flyView->videoshowSimpleCameraControl()->setRawValue(false);
    ZvtTest::MessageLog log;
    {
        SimulatedCameraControl camera(nullptr);
        QCOMPARE(camera.cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);
        QVERIFY(!camera.capturesPhotos());
        QVERIFY(!camera.takePhoto());
    }
    flyView->showSimpleCameraControl()->setRawValue(true);
    flyView->videoshowSimpleCameraControl()->setRawValue(true);
    QVERIFY(!ZvtTest::matching(log.warnings(), "takePhoto: Camera does not handle image capture").isEmpty());
}

void ZvtCameraManagerTest::simulatedCameraRecordClock()
{
    FakeVideoManager video;
    _cameraHooks.video = &video;
    SimulatedCameraControl camera(nullptr);
    QCOMPARE(camera.cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);

    // A recording the video manager never starts shows no time, and there is nothing to stop.
    video.canRecord = false;
    QVERIFY(camera.startVideoRecording());
    QCOMPARE(video.starts, 1);
    QCOMPARE(camera.recordTime(), 0u);
    QCOMPARE(camera.recordTimeStr(), QStringLiteral("00:00:00"));
    QVERIFY(!camera.stopVideoRecording());

    video.canRecord = true;
    QSignalSpy ticks(&camera, &MavlinkCameraControl::recordTimeChanged);
    QVERIFY(camera.toggleVideoRecording());
    QCOMPARE(camera.captureVideoState(), MavlinkCameraControl::CaptureVideoStateCapturing);
    // Recording, but no frame in the file yet: the clock waits for it.
    QVERIFY(camera.property("waitingForKeyFrame").toBool());
    QTest::qWait(300);
    QCOMPARE(camera.recordTime(), 0u);
    ticks.clear();
    video.recordedMs = 0;
    video.writeFirstFrame();
    QVERIFY(!camera.property("waitingForKeyFrame").toBool());
    // The clock shows the file's length, told once a second.
    video.recordedMs = 1234;
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, ZvtTest::scaledMs(5000));
    QCOMPARE(camera.recordTime(), 1234u);
    QCOMPARE(camera.recordTimeStr(), QStringLiteral("00:00:01"));
    // A late second one changes nothing.
    video.writeFirstFrame();
    QCOMPARE(camera.recordTime(), 1234u);
    QVERIFY(!camera.property("waitingForKeyFrame").toBool());
    QVERIFY(camera.toggleVideoRecording());
    QCOMPARE(video.stops, 1);
    QCOMPARE(camera.recordTime(), 0u);
    QCOMPARE(camera.captureVideoState(), MavlinkCameraControl::CaptureVideoStateIdle);
    QVERIFY(!camera.property("waitingForKeyFrame").toBool());
}

ZVT_VEHICLE_TEST_MAIN(ZvtCameraManagerTest)
#include "ZvtCameraManagerTest.moc"
