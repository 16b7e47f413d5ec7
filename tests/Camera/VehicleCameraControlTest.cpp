// A MAVLink camera of the simulated vehicle: status polling and its retries, the definition document over
// HTTP (cached) and MAVLink FTP (xz) and a local one refused unread, the extended parameters, the commands and the
// video streams.
#include "AppSettings.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MavlinkCameraControl.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCameraControl.h"
#include "VehicleTestSupport.h"
#include "ZvtCameraHooks.h"
#include "ZvtCameraManager.h"
#include "ZvtFileEvents.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVideoStreamInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

// The video manager as the cameras see it: recording state and screenshots.
class FakeCameraVideoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
public:
    bool recording() const { return false; }
    Q_INVOKABLE void grabImage(const QString &file) { grabs.append(file); }
    QStringList grabs;
signals:
    void recordingChanged();
};

namespace {

// The manager, keeping its cameras however long they are silent: a case holds its camera throughout, and five
// missed heartbeats, a quarter of a second on this test's timer scale, are less than a loaded machine holds up
// the simulated vehicle. Dropping a silent camera is the manager's own test's.
class KeepingCameraManager : public ZvtCameraManager
{
public:
    using ZvtCameraManager::ZvtCameraManager;

protected:
    void _checkForLostCameras() override {}
};

class CameraFirmwareHooks : public FirmwarePluginHooks
{
public:
    QObject *createCameraManager(Vehicle *vehicle) override { return new KeepingCameraManager(vehicle); }
    MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                              int compID, QObject *parent) override
    {
        return new VehicleCameraControl(info, vehicle, compID, parent);
    }
};

class CameraVideoHooks : public ZvtCameraHooks
{
public:
    QObject *videoManager() override { return &video; }
    FakeCameraVideoManager video;
};

constexpr int kCameraFlags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_MODES
                             | CAMERA_CAP_FLAGS_HAS_BASIC_ZOOM | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM
                             | CAMERA_CAP_FLAGS_HAS_TRACKING_POINT;

const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8" ?>
<mavlinkcamera>
    <definition version="3"><model>Model</model><vendor>Vendor</vendor></definition>
    <parameters>
        <parameter name="CAM_MODE" type="uint32" default="0">
            <description>Camera Mode</description>
            <options><option name="Photo" value="0"/><option name="Video" value="1"/></options>
        </parameter>
        <parameter name="CAM_EV" type="float" default="0" min="-2" max="2">
            <description>Exposure</description>
        </parameter>
        <parameter name="CAM_SIXTEENCHARS" type="int16" default="0">
            <description>Sixteen</description>
        </parameter>
        <parameter name="CAM_LABEL" type="string" default="x">
            <description>Label</description>
        </parameter>
    </parameters>
</mavlinkcamera>
)";

const char *const kParams = R"({"CAM_MODE":{"type":5,"value":0},"CAM_EV":{"type":9,"value":0.5},)"
                            R"("CAM_SIXTEENCHARS":{"type":4,"value":-3},"CAM_LABEL":{"type":11,"value":"abc"}})";

} // namespace

class VehicleCameraControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void basicPolling();
    void statusMessages();
    void definitionOverHttp_data();
    void definitionOverHttp();
    void definitionOverFtp();
    void parameterWrites_data();
    void parameterWrites();
    void parameterReadsGiveUp();
    void commands();
    void streams();

private:
    VehicleCameraControl *_connect(const QStringList &options);
    QList<ZvtSimVehicle::Message> _commands(int command, double param1 = qQNaN()) const;
    QList<QJsonObject> _paramSets(const QString &name) const;
    static QList<int> _refusedRequests(const QStringList &messages);

    CameraFirmwareHooks _firmwareHooks;
    CameraVideoHooks _videoHooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    std::unique_ptr<QTemporaryDir> _save;
};

void VehicleCameraControlTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_firmwareHooks);
    ZvtCameraHooks::setInstance(&_videoHooks);
}

void VehicleCameraControlTest::init()
{
    _save = std::make_unique<QTemporaryDir>();
    QVERIFY(_save->isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save->path());
    _videoHooks.video.grabs.clear();
}

void VehicleCameraControlTest::cleanup()
{
    _vehicle = nullptr;
    if (_sim || _config) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    _save.reset();
}

VehicleCameraControl *VehicleCameraControlTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList({"--with", "camera", "--camera-mavlink"}) + options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    auto *manager = _vehicle ? qobject_cast<ZvtCameraManager *>(_vehicle->cameraManager()) : nullptr;
    if (!manager) {
        return nullptr;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < VehicleTest::protocolDeadline(3000)) {
        if (auto *camera = qobject_cast<VehicleCameraControl *>(manager->cameras()->get(0))) {
            return camera;
        }
        QTest::qWait(10);
    }
    return nullptr;
}

QList<ZvtSimVehicle::Message> VehicleCameraControlTest::_commands(int command, double param1) const
{
    QList<ZvtSimVehicle::Message> found;
    for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
        if (m.number("target_component") == 100 && int(m.number("command")) == command
            && (qIsNaN(param1) || m.number("param1") == param1)) {
            found.append(m);
        }
    }
    return found;
}

QList<QJsonObject> VehicleCameraControlTest::_paramSets(const QString &name) const
{
    QList<QJsonObject> sets;
    for (const QJsonObject &event : _sim->events()) {
        if (event.value("event").toString() == QLatin1String("camera-param-set")
            && event.value("name").toString() == name) {
            sets.append(event);
        }
    }
    return sets;
}

QList<int> VehicleCameraControlTest::_refusedRequests(const QStringList &messages)
{
    static const QRegularExpression refused(QStringLiteral(R"re(failing duplicate command" "MAV_CMD\(512\)" (\d+) )re"));
    QList<int> ids;
    for (const QString &message : messages) {
        const QRegularExpressionMatch match = refused.match(message);
        if (match.hasMatch()) {
            ids.append(match.captured(1).toInt());
        }
    }
    return ids;
}

void VehicleCameraControlTest::basicPolling()
{
    // At product length: the camera acknowledges each settings request, and an acknowledgement later than the
    // queue's (shortened) wait would send that request again. The queue's refusals show in its debug log.
    ZvtTest::MessageLog log(QStringLiteral("VehicleLog"));
    VehicleCameraControl *camera = _connect({"--set", QStringLiteral("camera.firmware=%1").arg(0x01020003),
                                             "--set", "camera.silent=[\"CAMERA_SETTINGS\"]"});
    QVERIFY(camera);
    QCOMPARE(camera->firmwareVersion(), QStringLiteral("1.2.3"));
    QVERIFY(camera->isBasic());
    QVERIFY(camera->paramComplete());
    QTRY_VERIFY_WITH_TIMEOUT(!ZvtTest::matching(log.warnings(), "Giving up requesting camera settings after 6").isEmpty(),
                             VehicleTest::protocolDeadline(500 + 6 * 1000));
    // What the station sent before it gave up has all reached the vehicle's record.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // The queue holds one REQUEST_MESSAGE per component: one sent while the camera has not yet acknowledged the
    // previous is refused and never reaches the camera.
    const QList<int> refused = _refusedRequests(log.messages());
    QList<ZvtSimVehicle::Message> settings;
    for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
        const int command = int(m.number("command"));
        if (m.number("target_component") == 100
            && ((command == 512 && m.number("param1") == 260) || command == 522)) {
            settings.append(m);
        }
    }
    // Six requests, alternating REQUEST_MESSAGE and the legacy command; only the refused ones are missing.
    QCOMPARE(settings.size(), 6 - refused.count(260));
    QList<int> sent;
    for (int i = 0, next = 0; i < 6; i++) {
        const bool legacy = i % 2;
        if (next < settings.size() && int(settings[next].number("command")) == (legacy ? 522 : 512)) {
            QCOMPARE(settings[next].number("param1"), legacy ? 1.0 : 260.0);
            sent.append(i);
            next++;
        }
    }
    QCOMPARE(sent.size(), settings.size());
    // One a second (on the timer scale): after the first, each request is made by a time-out of the settings
    // timer, of that period; the camera counted six time-outs in its warning, and the timer has stopped.
    QCOMPARE(camera->cameraSettingsTimer().interval(), ZvtTimerScale::ms(VehicleCameraControl::statusRetryMs));
    QVERIFY(!camera->cameraSettingsTimer().isActive());
    // Capture status at +1500 ms and storage at +2000 ms come after the first settings request (+500 ms) when the
    // queue let that one out: the camera's timers send them in that order on the one link, so the vehicle
    // receives them so. A refused request is asked again by the legacy command. Storage is also asked again,
    // alternating the two forms, while its answer has not come within the retry period: a loaded machine may
    // take longer, so the case counts none of those.
    const auto capture = _commands(512, 262);
    QCOMPARE(capture.isEmpty(), refused.contains(262));
    if (capture.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!_commands(527).isEmpty(), VehicleTest::protocolDeadline(1000));
    }
    QList<ZvtSimVehicle::Message> storageRequests;
    for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
        const int command = int(m.number("command"));
        if (m.number("target_component") == 100 && ((command == 512 && m.number("param1") == 261) || command == 525)) {
            storageRequests.append(m);
        }
    }
    QVERIFY(!storageRequests.isEmpty());
    for (const ZvtSimVehicle::Message &m : storageRequests) {
        // REQUEST_MESSAGE asks for every storage (id 0); the legacy command for storage 0 with its info.
        QCOMPARE(m.number("param2"), int(m.number("command")) == 525 ? 1.0 : 0.0);
    }
    if (!refused.contains(261)) {
        QCOMPARE(int(storageRequests[0].number("command")), 512);
    }
    const ZvtSimVehicle::Message firstStorage = storageRequests[0];
    const qint64 firstSettings = sent.first() == 0 ? settings[0].n : 0;
    if (!capture.isEmpty()) {
        QVERIFY(firstSettings < capture[0].n);
        QVERIFY(capture[0].n < firstStorage.n);
    } else {
        QVERIFY(firstSettings < firstStorage.n);
    }
    QTRY_COMPARE_WITH_TIMEOUT(camera->storageTotal(), 32000u, VehicleTest::protocolDeadline(1000));
    QCOMPARE(camera->storageStatus(), MavlinkCameraControl::STORAGE_READY);
}

void VehicleCameraControlTest::statusMessages()
{
    // The case waits for the polling periods.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // No stream discovery: its requests would share the queue's one REQUEST_MESSAGE slot with the polling.
    const int flags = kCameraFlags & ~CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM;
    VehicleCameraControl *camera = _connect({"--set", QStringLiteral("camera.flags=%1").arg(flags)});
    QVERIFY(camera);
    QTRY_COMPARE_WITH_TIMEOUT(camera->storageTotal(), 32000u, VehicleTest::protocolDeadline(3000));
    QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO, VehicleTest::protocolDeadline(3000));

    // Unformatted storage changes only the status.
    QVERIFY(_sim->send("STORAGE_INFORMATION", {{"status", 1}, {"total_capacity", 999}, {"available_capacity", 9}},
                       {{"compid", 100}}));
    QTRY_COMPARE(camera->storageStatus(), MavlinkCameraControl::STORAGE_UNFORMATTED);
    QCOMPARE(camera->storageTotal(), 32000u);

    // An image status outside the enumeration is undefined, which disables photos.
    QVERIFY(_sim->send("CAMERA_CAPTURE_STATUS", {{"image_status", 7}, {"video_status", 0}, {"available_capacity", 100}},
                       {{"compid", 100}}));
    QTRY_COMPARE(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateDisabled);
    QCOMPARE(camera->storageFree(), 100u);

    // Interval capture (a mission's or another station's): the station grabs its own picture into <save>/Photo
    // once per photo the camera counts, whatever number of statuses report it, and nowhere without a save path.
    // The camera's polled answers carry the same count as the statuses sent here.
    for (const int count : {0, 1, 2}) {
        QVERIFY(_sim->command(QStringLiteral("camera {\"status\":{\"image_status\":2,\"image_count\":%1}}").arg(count)));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(_sim->send("CAMERA_CAPTURE_STATUS", {{"image_status", 2}, {"image_count", count}}, {{"compid", 100}}));
        }
        QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
        QCOMPARE(_videoHooks.video.grabs.size(), count);
    }
    QCOMPARE(_videoHooks.video.grabs.size(), 2);
    QVERIFY(_videoHooks.video.grabs[0].startsWith(_save->path() + QStringLiteral("/Photo/")));
    QVERIFY(_videoHooks.video.grabs[0].endsWith(QStringLiteral(".jpg")));
    QVERIFY(QDir(_save->filePath(QStringLiteral("Photo"))).exists());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    const qsizetype grabs = _videoHooks.video.grabs.size();
    // A new photo the polls report.
    QVERIFY(_sim->command(QStringLiteral("camera {\"status\":{\"image_status\":2,\"image_count\":3}}")));
    const int polls = int(_commands(512, 262).size() + _commands(527).size());
    QTRY_VERIFY(_commands(512, 262).size() + _commands(527).size() >= polls + 2);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateCapturingMultiplePhotos);
    QCOMPARE(_videoHooks.video.grabs.size(), grabs);
    QVERIFY(_sim->command(QStringLiteral("camera {\"status\":{\"image_status\":0}}")));
    QVERIFY(_sim->send("CAMERA_CAPTURE_STATUS", {{"image_status", 0}}, {{"compid", 100}}));
    QTRY_COMPARE(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateIdle);

    // While video runs the capture status is polled every 5000 ms.
    QVERIFY(_sim->command(QStringLiteral("camera {\"status\":{\"video_status\":1}}")));
    QVERIFY(_sim->send("CAMERA_CAPTURE_STATUS", {{"image_status", 0}, {"video_status", 1}}, {{"compid", 100}}));
    QTRY_COMPARE(camera->captureVideoState(), MavlinkCameraControl::CaptureVideoStateCapturing);
    const int before = int(_commands(512, 262).size() + _commands(527).size());
    QTRY_VERIFY_WITH_TIMEOUT(_commands(512, 262).size() + _commands(527).size() >= before + 3,
                             VehicleTest::protocolDeadline(3 * 5000 + 1000));
    // Each answer starts the next wait: the polling period, not the 1000 ms of a photo. (A request the queue refused
    // while another held its slot waits the retry period once; the answer after it sets the period again.)
    QTRY_COMPARE(camera->captureStatusTimer().interval(),
                 ZvtTimerScale::ms(VehicleCameraControl::videoCaptureStatusPollMs));
}

void VehicleCameraControlTest::definitionOverHttp_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("200") << "/cam.xml" << 200;
    QTest::newRow("404") << "/missing.xml" << 404;
    QTest::newRow("file scheme") << "file" << 0;
    QTest::newRow("silent server") << "/silent.xml" << -1;
    QTest::newRow("too large") << "/large.xml" << -2;
    QTest::newRow("trickling server") << "/trickle.xml" << -3;
}

void VehicleCameraControlTest::definitionOverHttp()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // The silent and the endless server are given up on at the definition's time-out.
    std::optional<ScopedTimerScale> shorter;
    if (status == -1 || status == -3) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/cam.xml", kDefinition);
    server.setRoute("/missing.xml", ZvtTestHttpServer::Route{404, "Not Found", "<html>gone</html>"});
    ZvtTestHttpServer::Route silent;
    silent.silent = true;
    server.setRoute("/silent.xml", silent);
    server.setRoute("/large.xml", QByteArray(2 * VehicleCameraControl::definitionMaxBytes, 'x'));
    // A byte now and then, well within the transfer time-out each, and never done.
    ZvtTestHttpServer::Route trickle{200, "OK", kDefinition};
    trickle.trickleMs = qMax(1, ZvtTimerScale::ms(VehicleCameraControl::definitionTimeoutMs) / 5);
    server.setRoute("/trickle.xml", trickle);
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    // A definition in a local file, watched for any open or read.
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString localFile = local.filePath(QStringLiteral("cam.xml"));
    {
        QFile file(localFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kDefinition), kDefinition.size());
    }
    ZvtTest::FileEvents watch(localFile, IN_OPEN | IN_ACCESS);
    QVERIFY(watch.valid());
    const QString uri = path == QLatin1String("file") ? QUrl::fromLocalFile(localFile).toString()
                                                      : server.base() + path;
    const QStringList options = {"--camera-uri", uri, "--camera-definition-version", "3", "--set", "camera.vendor=Vendor",
                                 "--set", "camera.model=Model", "--set", QStringLiteral("camera.params=%1").arg(kParams)};
    ZvtTest::MessageLog log;
    VehicleCameraControl *camera = _connect(options);
    QVERIFY(camera);
    const QString cache = _save->filePath(QStringLiteral("Parameters/Vendor_Model_003.xml"));
    if (status != 200) {
        QTRY_VERIFY_WITH_TIMEOUT(camera->paramComplete(), VehicleTest::protocolDeadline(status == -3 ? VehicleCameraControl::definitionTotalMs : 2000));
        QVERIFY(camera->isBasic());
        QVERIFY(!QFile::exists(cache));
        if (status != 0) {
            // A silent or endless server is given up on, and the user told; a refusal is only logged.
            const QString warning = QStringLiteral("Camera Definition (%1) download error:").arg(uri);
            QVERIFY(!ZvtTest::matching(log.warnings(), warning).isEmpty());
            QCOMPARE(!ZvtTest::matching(log.warnings(), "status: 404").isEmpty(), status == 404);
            const QString told = app->appMessages().isEmpty() ? QString() : app->appMessages().last().second;
            QCOMPARE(told.contains(uri), status < 0);
            QCOMPARE(told.contains(QStringLiteral("too large")), status == -2);
            QCOMPARE(told.contains(QStringLiteral("did not arrive in time")), status == -1 || status == -3);
            return;
        }
        // Refused before any request: the file was never opened, and the refusal names the scheme.
        QCOMPARE(watch.take(), 0);
        const QString refusal = QStringLiteral("CameraControlLog: Camera Definition (%1) download error: "
                                               "unsupported scheme status: ").arg(uri);
        QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("download error")), QStringList{refusal});
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!camera->isBasic(), VehicleTest::protocolDeadline(2000));
    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kDefinition + "\n");
    // All values are asked for at once, from the station's component 190.
    const auto list = _sim->waitForMessage("PARAM_EXT_REQUEST_LIST", VehicleTest::protocolDeadline(1000));
    QVERIFY(list);
    QCOMPARE(list->compid, 190);
    QCOMPARE(int(list->number("target_component")), 100);
    QTRY_VERIFY_WITH_TIMEOUT(camera->paramComplete(), VehicleTest::protocolDeadline(2000));
    QCOMPARE(camera->getFact(QStringLiteral("CAM_LABEL"))->rawValue().toString(), QStringLiteral("abc"));
    QCOMPARE(camera->getFact(QStringLiteral("CAM_SIXTEENCHARS"))->rawValue().toInt(), -3);
    QCOMPARE(server.count("/cam.xml"), 1);

    // The next connection reads the cache and asks nobody.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    camera = _connect(options);
    QVERIFY(camera);
    QVERIFY(!camera->isBasic());
    QCOMPARE(server.count("/cam.xml"), 1);
}

void VehicleCameraControlTest::definitionOverFtp()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile plain(root.filePath(QStringLiteral("cam.XML")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QCOMPARE(plain.write(kDefinition), kDefinition.size());
    plain.close();
    QCOMPARE(QProcess::execute(QStringLiteral("xz"), {QStringLiteral("-S"), QStringLiteral(".XZ"), plain.fileName()}), 0);
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("cam.XML.XZ"))));

    VehicleCameraControl *camera = _connect({"--ftp-root", root.path(), "--camera-uri", "MFTP://cam.XML.XZ",
                                             "--camera-definition-version", "3", "--set", "camera.vendor=Vendor",
                                             "--set", "camera.model=Model"});
    QVERIFY(camera);
    QTRY_VERIFY_WITH_TIMEOUT(!camera->isBasic(), VehicleTest::protocolDeadline(5000));
    const QString cache = _save->filePath(QStringLiteral("Parameters/Vendor_Model_003.xml"));
    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kDefinition);
    QVERIFY(!QFile::exists(cache + QStringLiteral(".xz")));
    QCOMPARE(QDir(_save->filePath(QStringLiteral("Parameters"))).entryList(QDir::Files),
             QStringList({"Vendor_Model_003.xml"}));
}

void VehicleCameraControlTest::parameterWrites_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("sets");
    QTest::addColumn<bool>("kept");
    QTest::newRow("accepted") << "accept" << 1 << true;
    QTest::newRow("silence") << "silent" << 4 << false;
    // Three FAILED answers to one write.
    QTest::newRow("failed") << "failed3" << 1 << false;
}

void VehicleCameraControlTest::parameterWrites()
{
    QFETCH(QString, reply);
    QFETCH(int, sets);
    QFETCH(bool, kept);
    std::optional<ScopedTimerScale> shorter;
    if (reply == QLatin1String("silent")) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/cam.xml", kDefinition);
    VehicleCameraControl *camera = _connect({"--camera-uri", server.base() + "/cam.xml", "--camera-definition-version", "3",
                                             "--set", "camera.vendor=Vendor", "--set", "camera.model=Model",
                                             "--set", QStringLiteral("camera.params=%1").arg(kParams),
                                             "--set", QStringLiteral("camera.flags=%1").arg(kCameraFlags)});
    QVERIFY(camera);
    QTRY_VERIFY_WITH_TIMEOUT(camera->paramComplete() && !camera->isBasic(), VehicleTest::protocolDeadline(3000));
    QVERIFY(_sim->command(QStringLiteral("camera {\"paramSet\":\"%1\"}").arg(reply)));
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    const int messages = int(app->appMessages().size());

    ZvtTest::MessageLog log;
    Fact *sixteen = camera->getFact(QStringLiteral("CAM_SIXTEENCHARS"));
    sixteen->setRawValue(-2);
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets("CAM_SIXTEENCHARS").size(), sets, VehicleTest::protocolDeadline(4 * 3000 + 500));
    const QJsonObject first = _paramSets("CAM_SIXTEENCHARS").first();
    // The 16-character name fills its field without a NUL; an int16 is two little-endian bytes.
    QCOMPARE(first.value("raw").toString(), QString::fromLatin1(QByteArray("CAM_SIXTEENCHARS").toHex()));
    QCOMPARE(first.value("type").toInt(), 4);
    QVERIFY(first.value("hex").toString().startsWith(QLatin1String("feff0000")));
    if (kept) {
        QCOMPARE(sixteen->rawValue().toInt(), -2);
        // A 200-byte text goes out as its first 128 bytes.
        camera->getFact(QStringLiteral("CAM_LABEL"))->setRawValue(QString(200, QLatin1Char('s')));
        QTRY_COMPARE(_paramSets("CAM_LABEL").size(), 1);
        QCOMPARE(_paramSets("CAM_LABEL").first().value("hex").toString(), QString::fromLatin1(QByteArray(128, 's').toHex()));
        // With a mode setting, video mode is written to it instead of commanding 530. (The mode comes with the
        // camera's settings message, which may follow the parameters.)
        QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO,
                                  VehicleTest::protocolDeadline(3000));
        camera->setCameraModeVideo();
        QTRY_COMPARE(_paramSets("CAM_MODE").size(), 1);
        QVERIFY(_paramSets("CAM_MODE").first().value("hex").toString().startsWith(QLatin1String("01000000")));
        QVERIFY(_commands(530).isEmpty());
        return;
    }
    // A write the camera never confirms goes back to the camera's value, and the user is told.
    QTRY_COMPARE_WITH_TIMEOUT(sixteen->rawValue().toInt(), -3, VehicleTest::protocolDeadline(3000));
    QVERIFY(app->appMessages().size() > messages);
    if (reply == QLatin1String("failed3")) {
        QCOMPARE(ZvtTest::matching(log.warnings(), "Param set failed: \"CAM_SIXTEENCHARS\" 1").size(), 1);
        QCOMPARE(ZvtTest::matching(log.warnings(), "Param set failed: \"CAM_SIXTEENCHARS\" 2").size(), 1);
    } else {
        QVERIFY(!ZvtTest::matching(log.warnings(), "No response for param set: \"CAM_SIXTEENCHARS\"").isEmpty());
    }
    QCOMPARE(_paramSets("CAM_SIXTEENCHARS").size(), sets);
}

void VehicleCameraControlTest::parameterReadsGiveUp()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/cam.xml", kDefinition);
    ZvtTest::MessageLog log;
    VehicleCameraControl *camera = _connect({"--camera-uri", server.base() + "/cam.xml", "--camera-definition-version", "3",
                                             "--set", "camera.vendor=Vendor", "--set", "camera.model=Model",
                                             "--set", "camera.paramRead=\"silent\""});
    QVERIFY(camera);
    QTRY_VERIFY_WITH_TIMEOUT(!camera->isBasic(), VehicleTest::protocolDeadline(2000));
    QTRY_VERIFY_WITH_TIMEOUT(camera->paramComplete(), VehicleTest::protocolDeadline(4 * 3500 + 1000));
    QVERIFY(!ZvtTest::matching(log.warnings(), "No response for param request: \"CAM_EV\"").isEmpty());
    int reads = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received("PARAM_EXT_REQUEST_READ")) {
        if (m.text("param_id") == QLatin1String("CAM_EV")) {
            QCOMPARE(int(m.number("param_index")), -1);
            QCOMPARE(m.compid, 190);
            reads++;
        }
    }
    QCOMPARE(reads, 3);
}

void VehicleCameraControlTest::commands()
{
    // The camera's settings and stream requests go out on its timers.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleCameraControl *camera = _connect({"--set", QStringLiteral("camera.flags=%1").arg(kCameraFlags)});
    QVERIFY(camera);
    QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO, VehicleTest::protocolDeadline(2000));

    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
    camera->setPhotoLapse(2.5);
    camera->setPhotoLapseCount(10);
    QVERIFY(camera->takePhoto());
    QTRY_COMPARE(_commands(2000).size(), 1);
    QCOMPARE(_commands(2000)[0].number("param2"), 2.5);
    QCOMPARE(_commands(2000)[0].number("param3"), 10.0);
    QCOMPARE(_videoHooks.video.grabs, QStringList({QString()}));
    // The camera's status (idle) comes back once the capture is accepted.
    QTRY_COMPARE_WITH_TIMEOUT(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateIdle,
                              VehicleTest::protocolDeadline(3000));
    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_SINGLE);
    QVERIFY(camera->takePhoto());
    QTRY_COMPARE(_commands(2000).size(), 2);
    QCOMPARE(_commands(2000)[1].number("param2"), 0.0);
    QCOMPARE(_commands(2000)[1].number("param3"), 1.0);

    camera->setZoomLevel(150);
    QTRY_COMPARE(_commands(531).size(), 1);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    camera->setZoomLevel(-3);
    QTRY_COMPARE(_commands(531).size(), 2);
    QCOMPARE(_commands(531)[0].number("param1"), 2.0);
    QCOMPARE(_commands(531)[0].number("param2"), 100.0);
    QCOMPARE(_commands(531)[1].number("param2"), 0.0);

    // Without a mode setting, video mode is commanded.
    camera->setCameraModeVideo();
    QTRY_COMPARE(_commands(530).size(), 1);
    QCOMPARE(_commands(530)[0].number("param2"), 1.0);

    camera->stopTracking();
    QTRY_COMPARE(_commands(511, 275).size(), 1);
    QCOMPARE(_commands(2010).size(), 1);
    QVERIFY(_commands(2010)[0].n < _commands(511, 275)[0].n);
    QCOMPARE(_commands(511, 275)[0].number("param2"), -1.0);

    // A point status with radius 0 gives the default radius, with tracking enabled.
    camera->setTrackingEnabled(true);
    mavlink_camera_tracking_image_status_t status{};
    status.tracking_status = CAMERA_TRACKING_STATUS_FLAGS_ACTIVE;
    status.tracking_mode = CAMERA_TRACKING_MODE_POINT;
    status.point_x = 1.5f;
    status.point_y = 0.25f;
    camera->handleCameraTrackingImageStatus(status);
    QVERIFY(camera->trackingImageIsActive());
    QVERIFY(camera->trackingImageIsPoint());
    QCOMPARE(camera->trackingImageRadius(), 0.05);
    QCOMPARE(camera->trackingImagePoint(), QPointF(1.0, 0.25));
    status.tracking_mode = CAMERA_TRACKING_MODE_RECTANGLE;
    status.rec_top_x = 0.8f;
    status.rec_top_y = 0.9f;
    status.rec_bottom_x = 0.2f;
    status.rec_bottom_y = 0.1f;
    camera->handleCameraTrackingImageStatus(status);
    QVERIFY(!camera->trackingImageIsPoint());
    QVERIFY(qAbs(camera->trackingImageRect().left() - 0.2) < 1e-6);
    QVERIFY(qAbs(camera->trackingImageRect().bottom() - 0.9) < 1e-6);

    camera->setThermalMode(MavlinkCameraControl::THERMAL_PIP);
    camera->setThermalOpacity(40);
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->value("PhotoCaptureMode").toInt(), 0);
    QCOMPARE(settings->value("PhotoLapse").toDouble(), 2.5);
    QCOMPARE(settings->value("PhotoLapseCount").toInt(), 10);
    QCOMPARE(settings->value("ThermalMode").toUInt(), 3u);
    QCOMPARE(settings->value("ThermalOpacity").toDouble(), 40.0);
    QSignalSpy opacity(camera, &MavlinkCameraControl::thermalOpacityChanged);
    camera->setThermalOpacity(40.05);
    QCOMPARE(opacity.count(), 0);

    // A refused reset ends the reset: the commands it blocks work again.
    QVERIFY(_sim->command(QStringLiteral("camera {\"results\":{\"529\":2}}")));
    camera->resetSettings();
    QTRY_COMPARE(_commands(529).size(), 1);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QSignalSpy captureMode(camera, &MavlinkCameraControl::photoCaptureModeChanged);
    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
    QCOMPARE(captureMode.count(), 1);
    QCOMPARE(camera->photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
}

void VehicleCameraControlTest::streams()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    const QString streams = QStringLiteral(
        "camera.streams=[{\"id\":1,\"name\":\"Main\",\"uri\":\"rtsp://127.0.0.1:8554/a\"},"
        "{\"id\":2,\"name\":\"Second\",\"uri\":\"rtsp://127.0.0.1:8554/b\"},"
        "{\"id\":3,\"name\":\"IR\",\"uri\":\"rtsp://127.0.0.1:8554/ir\",\"flags\":3}]");
    VehicleCameraControl *camera = _connect({"--set", QStringLiteral("camera.flags=%1").arg(kCameraFlags), "--set", streams});
    QVERIFY(camera);
    auto *manager = qobject_cast<ZvtCameraManager *>(_vehicle->cameraManager());
    QSignalSpy streamChanged(manager, &ZvtCameraManager::streamChanged);
    QTRY_VERIFY_WITH_TIMEOUT(camera->autoStream() && camera->streams()->count() == 3, VehicleTest::protocolDeadline(4000));
    QCOMPARE(camera->streamLabels(), QStringList({"Main", "Second"}));
    QVERIFY(camera->thermalStreamInstance());
    QCOMPARE(camera->thermalStreamInstance()->name(), QStringLiteral("IR"));
    QCOMPARE(camera->currentStreamInstance()->uri(), QStringLiteral("rtsp://127.0.0.1:8554/a"));
    QCOMPARE(manager->currentStreamInstance(), camera->currentStreamInstance());
    QVERIFY(streamChanged.count() >= 1);

    camera->setCurrentStream(2);
    QCOMPARE(camera->currentStream(), 0);
    camera->setCurrentStream(1);
    QTRY_COMPARE(_commands(2502).size(), 1);
    QCOMPARE(_commands(2503).size(), 1);
    QCOMPARE(_commands(2503)[0].number("param1"), 1.0);
    QCOMPARE(_commands(2502)[0].number("param1"), 2.0);
    QVERIFY(_commands(2503)[0].n < _commands(2502)[0].n);
    QCOMPARE(camera->currentStreamInstance()->name(), QStringLiteral("Second"));
}

ZVT_VEHICLE_TEST_MAIN(VehicleCameraControlTest)
#include "VehicleCameraControlTest.moc"
