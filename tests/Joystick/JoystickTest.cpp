#include "Joystick.h"
#include "JoystickCalibrationWalk.h"
#include "JoystickConfigController.h"
#include "JoystickManager.h"
#include "JoystickSDL.h"
#include "JoystickVirtualDevice.h"
#include "MultiVehicleManager.h"
#include "ScopedTimerScale.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using JoystickCalibrationWalk::ThrottleTravel;

std::unique_ptr<QSettings> joystickSettings(const QString &name)
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(Joystick::settingsGroup());
    settings->beginGroup(name);
    return settings;
}

// A calibrated four-axis layout in mode 2: roll 0, pitch 1, yaw 2, throttle 3.
void storeCalibrated(const QString &name)
{
    const auto settings = joystickSettings(name);
    settings->setValue("Calibrated4", true);
    settings->setValue("RollAxis", 0);
    settings->setValue("PitchAxis", 1);
    settings->setValue("YawAxis", 2);
    settings->setValue("ThrottleAxis", 3);
}

// What the poll thread reports, in order, with the time of each entry; filled from any thread.
class EventLog
{
public:
    EventLog() { _clock.start(); }
    void add(const QString &event)
    {
        QMutexLocker locker(&_lock);
        _events << event;
        _ns << _clock.nsecsElapsed();
    }
    QStringList events() const
    {
        QMutexLocker locker(&_lock);
        return _events;
    }
    /// The times of the entries equal to event, in nanoseconds.
    QList<qint64> times(const QString &event) const
    {
        QMutexLocker locker(&_lock);
        QList<qint64> found;
        for (qsizetype i = 0; i < _events.size(); ++i) {
            if (_events[i] == event) {
                found << _ns[i];
            }
        }
        return found;
    }
    /// Logs the button changes ("down 1", "up 1") and, for each reading of axis 0, "axis", as the poll thread sees them.
    void watchPollCycles(Joystick *joystick, QObject *context)
    {
        QObject::connect(joystick, &Joystick::rawButtonPressedChanged, context, [this](int index, int pressed) {
            add(QString("%1 %2").arg(pressed ? "down" : "up").arg(index));
        }, Qt::DirectConnection);
        QObject::connect(joystick, &Joystick::rawAxisValueChanged, context, [this](int index, int) {
            if (index == 0) {
                add("axis");
            }
        }, Qt::DirectConnection);
    }
    /// Waits until an entry "axis" follows the last entry equal to event: the poll cycle that saw it has ended.
    bool waitPast(const QString &event, int timeoutMs)
    {
        return QTest::qWaitFor([this, &event]() {
            const QStringList all = events();
            const qsizetype at = all.lastIndexOf(event);
            return at >= 0 && all.indexOf(QStringLiteral("axis"), at) > at;
        }, timeoutMs);
    }

private:
    mutable QMutex _lock;
    QElapsedTimer _clock;
    QStringList _events;
    QList<qint64> _ns;
};

// Every key and value of the joystick's sub-group.
QVariantMap storedValues(const QString &name)
{
    const auto settings = joystickSettings(name);
    QVariantMap values;
    for (const QString &key : settings->childKeys()) {
        values.insert(key, settings->value(key));
    }
    return values;
}

// A mapping line SDL takes for this GUID.
QString mappingLine(const QString &guid)
{
    return QStringLiteral("%1,Test Pad %1,a:b0,b:b1,leftx:a0,lefty:a1,rightx:a2,righty:a3,").arg(guid);
}

bool mappingLoaded(const QString &guid)
{
    char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.toLatin1().constData()));
    SDL_free(mapping);
    return mapping != nullptr;
}

Joystick *waitForJoystick(const QString &name)
{
    JoystickManager *manager = JoystickManager::instance();
    if (!QTest::qWaitFor([&]() { return manager->joystickNames().contains(name); }, ZvtTest::scaledMs(5000))) {
        return nullptr;
    }
    return manager->joysticks().at(int(manager->joystickNames().indexOf(name))).value<Joystick *>();
}

// Walks a started calibration in mode 2 (yaw 0, throttle 1, roll 2, pitch 3, the other sticks centring) up to
// its last step; false, with a warning, where a step did not come.
bool walkCalibration(VirtualJoystick &device, JoystickConfigController &controller, const ThrottleTravel &throttle)
{
    const std::array<int, 4> rests = JoystickCalibrationWalk::rests(throttle);
    for (int axis = 0; axis < 4; ++axis) {
        device.axis(axis, rests[size_t(axis)]);
    }
    // The trims are taken from the values the controller has seen.
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    controller.nextButtonClicked();
    if (!controller.calibrating() || !QTest::qWaitFor([&]() { return values.contains(QVariantList({1, throttle.rest})); },
                                                      ZvtTest::scaledMs(3000))) {
        qWarning() << "the calibration did not start with the throttle at rest";
        return false;
    }
    controller.nextButtonClicked();
    return JoystickCalibrationWalk::walkSticks([&device](int axis, int value) { device.axis(axis, value); },
                                               [&controller]() { return controller.statusText(); }, throttle);
}

// The joystick hooks the core plug-in answers in the assembled station.
class JoystickHooks : public ZvtVehicleHooks
{
public:
    QObject *joystickManager() override { return JoystickManager::instance(); }
    QString activeJoystickName() override { return JoystickManager::instance()->activeJoystickName(); }
    int joystickCount() override { return int(JoystickManager::instance()->joystickNames().size()); }
    void startJoystickPolling(Vehicle *vehicle) override
    {
        if (Joystick *joystick = JoystickManager::instance()->activeJoystick()) {
            joystick->startPolling(vehicle);
        }
    }
};

} // namespace

class JoystickTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void setters();
    void badSettings_data();
    void badSettings();
    void normalize_data();
    void normalize();
    void managerNamesAndActive();
    void manualControlAndButtons();
    void outputFollowsVehicleSwitch();
    void calibration();
    void calibrationRefusesThreeAxes();
    void calibrationJitterNeverSettles();
    void calibrationCancelKeepsStored();
    void calibratedThrottle_data();
    void calibratedThrottle();
    void transmitterModeRemap();
    void buttonActions();
    void buttonChord();
    void savingKeepsSampling();
    void repeatTiming();
    void managerReplug();
    void gameControllerDefaults();
    void outOfRange_data();
    void outOfRange();
    void mappingInput_data();
    void mappingInput();
    void restartPastHangingClose();

private:
    /// Starts the simulated vehicle and waits until it is the active vehicle with the joystick driving it.
    Vehicle *_connectSim(Joystick *joystick);
    /// Stops the poll thread, drops what the test connected to the joystick and closes the simulated vehicle.
    void _closeSim(Joystick *joystick);

    JoystickHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

namespace {

// A device whose close hangs until the test lets it go.
class HangingCloseJoystick : public Joystick
{
public:
    HangingCloseJoystick()
        : Joystick(QStringLiteral("Hanging Stick"), 0, 1, 0)
    {
    }
    std::atomic<int> opens = 0;
    std::atomic<bool> closing = false;
    std::atomic<bool> hang = true;

protected:
    bool _openDevice() override
    {
        ++opens;
        return true;
    }
    void _closeDevice() override
    {
        closing = true;
        QDeadlineTimer limit(ZvtTest::scaledMs(60000));
        while (hang.load() && !limit.hasExpired()) {
            QThread::msleep(5);
        }
        closing = false;
    }
    bool _updateDevice() override { return true; }
    bool _readButton(int) override { return false; }
    int _readAxis(int) override { return 0; }
    bool _readHat(int, int) override { return false; }
};

} // namespace

void JoystickTest::initTestCase()
{
    ZvtVehicleHooks::setInstance(&_hooks);
    // The hot-plug poll at the short scale's period: most cases wait for it to see their device, and nothing
    // depends on a poll coming late.
    const ScopedTimerScale hotPlugPoll(ScopedTimerScale::shortFactor());
    JoystickManager::instance()->init();
}

void JoystickTest::cleanupTestCase()
{
    ZvtVehicleHooks::unregister(&_hooks);
}

Vehicle *JoystickTest::_connectSim(Joystick *joystick)
{
    JoystickManager::instance()->setActiveJoystick(joystick);
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "px4"});
    if (!_config) {
        qWarning() << "the simulated vehicle did not connect";
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    if (!vehicle) {
        qWarning() << "no vehicle 1";
        return nullptr;
    }
    if (!QTest::qWaitFor([vehicle]() { return MultiVehicleManager::instance()->activeVehicle() == vehicle; },
                         ZvtTest::scaledMs(5000))) {
        qWarning() << "vehicle 1 did not become the active vehicle";
        return nullptr;
    }
    vehicle->setJoystickEnabled(true);
    if (!QTest::qWaitFor([joystick]() { return joystick->isRunning(); }, ZvtTest::scaledMs(5000))) {
        qWarning() << "the joystick's poll thread did not start";
        return nullptr;
    }
    return vehicle;
}

void JoystickTest::_closeSim(Joystick *joystick)
{
    joystick->shutDownThread();
    disconnect(joystick, nullptr, this, nullptr);
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

// A restart of the poll loop while the old loop hangs in its device close returns, says so and leaves the device
// out; once the close ends the loop starts again by itself, unless a stop came in between.
void JoystickTest::restartPastHangingClose()
{
    // The restart's wait for the hanging close runs out.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    QVERIFY(app);
    HangingCloseJoystick joystick;
    const auto release = qScopeGuard([&joystick]() {
        joystick.hang = false;
        joystick.shutDownThread();
    });
    joystick.startPolling(nullptr);
    QTRY_COMPARE(joystick.opens.load(), 1);
    joystick.stopPolling();
    QTRY_VERIFY_WITH_TIMEOUT(joystick.closing.load(), ZvtTest::scaledMs(5000));
    app->clearAppMessages();

    joystick.startPolling(nullptr);
    QVERIFY2(joystick.closing.load(), "the restart waited for the hanging close");
    QCOMPARE(joystick.opens.load(), 1);
    QCOMPARE(app->appMessages().size(), 1);
    QCOMPARE(app->appMessages().first().second,
             QStringLiteral("The joystick Hanging Stick does not answer; the station goes on without it."));

    // The close ends: the start asked for meanwhile runs, with no new request.
    joystick.hang = false;
    QTRY_COMPARE_WITH_TIMEOUT(joystick.opens.load(), 2, ZvtTest::scaledMs(5000));
    QTRY_VERIFY(joystick.isRunning());

    // A stop asked for after the refused start takes it back: the loop stays off once the close ends.
    joystick.hang = true;
    joystick.stopPolling();
    QTRY_VERIFY_WITH_TIMEOUT(joystick.closing.load(), ZvtTest::scaledMs(5000));
    joystick.startPolling(nullptr);
    QCOMPARE(joystick.opens.load(), 2);
    joystick.stopPolling();
    joystick.hang = false;
    QTRY_VERIFY_WITH_TIMEOUT(joystick.isFinished(), ZvtTest::scaledMs(5000));
    // The loop's end is posted before it reads as finished: delivered here.
    QCoreApplication::sendPostedEvents(&joystick, QEvent::MetaCall);
    QCOMPARE(joystick.opens.load(), 2);
    QVERIFY(!joystick.isRunning());
}

void JoystickTest::setters()
{
    VirtualJoystick device("Setter Stick", 4, 2, 1);
    QVERIFY(device.valid());
    Joystick *joystick = waitForJoystick("Setter Stick");
    QVERIFY(joystick);
    QCOMPARE(joystick->totalButtonCount(), 6);

    QSignalSpy axisSpy(joystick, &Joystick::axisFrequencyHzChanged);
    joystick->setAxisFrequency(1000);
    QCOMPARE(joystick->axisFrequencyHz(), 200.0f);
    joystick->setAxisFrequency(0);
    QCOMPARE(joystick->axisFrequencyHz(), 0.25f);
    joystick->setAxisFrequency(0.25f);
    QCOMPARE(axisSpy.count(), 2);
    QCOMPARE(joystickSettings("Setter Stick")->value("AxisFrequency").toFloat(), 0.25f);
    joystick->setButtonFrequency(100);
    QCOMPARE(joystick->buttonFrequencyHz(), 50.0f);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid throttle mode"));
    joystick->setThrottleMode(2);
    QCOMPARE(joystick->throttleMode(), int(Joystick::FullDown));

    // Leaving centre-stick mode turns the accumulator off first.
    joystick->setThrottleMode(Joystick::CenterStick);
    joystick->setAccumulator(true);
    QStringList order;
    connect(joystick, &Joystick::accumulatorChanged, this, [&order](bool on) { order << QString("acc%1").arg(on); });
    connect(joystick, &Joystick::throttleModeChanged, this, [&order](int mode) { order << QString("mode%1").arg(mode); });
    joystick->setThrottleMode(Joystick::FullDown);
    QCOMPARE(order, QStringList({"acc0", "mode1"}));

    // A non-repeatable action never repeats; "No Action" removes both keys.
    joystick->setButtonAction(0, "Step Zoom In");
    joystick->setButtonRepeat(0, true);
    QVERIFY(joystick->getButtonRepeat(0));
    joystick->setButtonAction(0, "Arm");
    QVERIFY(!joystick->getButtonRepeat(0));
    joystick->setButtonRepeat(0, true);
    QVERIFY(!joystick->getButtonRepeat(0));
    joystick->setButtonAction(0, "No Action");
    QVERIFY(!joystickSettings("Setter Stick")->contains("ButtonActionName0"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid button index"));
    QCOMPARE(joystick->getButtonAction(6), QString("No Action"));
}

void JoystickTest::badSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("calibrated");
    QTest::newRow("good") << "Exponential" << QVariant(0) << true;
    QTest::newRow("throttle mode text") << "ThrottleMode" << QVariant("fast") << false;
    QTest::newRow("roll axis beyond") << "RollAxis" << QVariant(7) << false;
    QTest::newRow("too few functions") << "ThrottleAxis" << QVariant(-1) << false;
    QTest::newRow("axis min text") << "Axis0Min" << QVariant("low") << false;
    QTest::newRow("function text") << "YawAxis" << QVariant("left") << false;
    QTest::newRow("zero axis rate") << "AxisFrequency" << QVariant(0) << true;
    QTest::newRow("calibrated text") << "Calibrated4" << QVariant("maybe") << false;
    QTest::newRow("exponential text") << "Exponential" << QVariant("steep") << false;
    QTest::newRow("button rate list") << "ButtonFrequency" << QVariant(QStringList{"1", "2"}) << false;
    QTest::newRow("throttle mode 2") << "ThrottleMode" << QVariant(2) << false;
    QTest::newRow("axis trim text") << "Axis2Trim" << QVariant("middle") << false;
    QTest::newRow("reversed text") << "Axis3Rev" << QVariant("backwards") << true;
    QTest::newRow("accumulator text") << "Accumulator" << QVariant("on") << true;
    QTest::newRow("repeat text") << "ButtonActionRepeat0" << QVariant("often") << true;
}

void JoystickTest::badSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, calibrated);
    const QString name = QString("Bad %1").arg(QTest::currentDataTag());
    storeCalibrated(name);
    {
        // What a bad value must not take with it.
        const auto settings = joystickSettings(name);
        settings->setValue("ButtonActionName0", "Step Zoom In");
        settings->setValue("Axis1Max", 30000);
        settings->setValue("Axis1Rev", true);
        settings->setValue("NegativeThrust", true);
        settings->setValue(key, value);
    }
    QTest::failOnWarning(QRegularExpression("thread still running"));
    // Every value that does not convert is named in a warning.
    if (value.typeId() != QMetaType::Int && QTest::currentDataTag() != QLatin1String("good")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("%1").arg(key)));
    } else if (QTest::currentDataTag() == QLatin1String("throttle mode 2")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid ThrottleMode"));
    }
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QCOMPARE(joystick->calibrated(), calibrated);
    QCOMPARE(joystickSettings(name)->value("Calibrated4").toBool(), calibrated);
    QVERIFY(joystick->axisFrequencyHz() > 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 1);
    QCOMPARE(joystick->getButtonAction(0), QString("Step Zoom In"));
    QCOMPARE(joystick->calibrationForAxis(1).max, 30000);
    QVERIFY(joystick->calibrationForAxis(1).reversed);
    QVERIFY(joystick->negativeThrust());
    QVERIFY(!joystick->getButtonRepeat(0));
}

void JoystickTest::normalize_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("deadband");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("withDeadband");
    QTest::addColumn<float>("expected");
    QTest::newRow("max") << 32767 << -32768 << 32767 << 0 << false << false << 1.0f;
    QTest::newRow("reversed max") << 32767 << -32768 << 32767 << 0 << true << false << -1.0f;
    QTest::newRow("in dead band") << 1000 << -32768 << 32767 << 1000 << false << true << 0.0f;
    QTest::newRow("dead band max") << 32767 << -32768 << 32767 << 1000 << false << true << 1.0f;
    QTest::newRow("zero-length side") << -5 << 0 << 0 << 0 << false << false << 0.0f;
    QTest::newRow("side within dead band") << 500 << -32768 << 400 << 600 << false << true << 0.0f;
}

void JoystickTest::normalize()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, deadband);
    QFETCH(bool, reversed);
    QFETCH(bool, withDeadband);
    QFETCH(float, expected);
    AxisCalibration calibration;
    calibration.min = min;
    calibration.max = max;
    calibration.center = 0;
    calibration.deadband = deadband;
    calibration.reversed = reversed;
    const float x = Joystick::normalizeAxis(value, calibration, withDeadband);
    QVERIFY(std::isfinite(x));
    QCOMPARE(x, expected);
}

void JoystickTest::managerNamesAndActive()
{
    JoystickManager *manager = JoystickManager::instance();
    auto first = std::make_unique<VirtualJoystick>("Twin", 4, 1, 0);
    VirtualJoystick second("Twin", 4, 1, 0);
    Joystick *twin1 = waitForJoystick("Twin 1");
    QVERIFY(twin1);
    // A rescan keeps the objects of both devices of one name.
    VirtualJoystick third("Twin Other", 4, 1, 0);
    QVERIFY(waitForJoystick("Twin Other"));
    QCOMPARE(waitForJoystick("Twin 1"), twin1);
    QVERIFY(manager->joystickNames().indexOf("Twin") < manager->joystickNames().indexOf("Twin 1"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Set active not in map"));
    QSignalSpy activeSpy(manager, &JoystickManager::activeJoystickChanged);
    manager->setActiveJoystickName("Nobody");
    QCOMPARE(activeSpy.count(), 0);

    manager->setActiveJoystickName("Twin 1");
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->value("JoystickManager/ActiveJoystick").toString(), QString("Twin 1"));
}

void JoystickTest::manualControlAndButtons()
{
    const QString name = "Wire Stick";
    storeCalibrated(name);
    {
        const auto settings = joystickSettings(name);
        settings->setValue("ButtonActionName0", "Arm");
    }
    VirtualJoystick device(name.toUtf8().constData(), 4, 20, 0);
    QVERIFY(device.valid());
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QVERIFY(joystick->calibrated());
    JoystickManager::instance()->setActiveJoystick(joystick);

    ZvtSimVehicle *sim = new ZvtSimVehicle;
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(*sim, {"--autopilot", "px4"});
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), vehicle, ZvtTest::scaledMs(5000));

    device.axis(0, 32767);   // roll full right
    device.axis(1, -32768);  // pitch full
    device.axis(2, 0);       // yaw centred
    device.axis(3, 0);       // throttle centred: full-down mode gives 500
    device.button(3, true);
    device.button(16, true);
    // When the poll thread hands each sample to the vehicle. Kept on the heap: the poll thread may still be in the
    // slot while a failed check leaves the function.
    struct Handed {
        QMutex lock;
        QList<qint64> ns;
        QElapsedTimer clock;
    };
    const auto handed = std::make_shared<Handed>();
    handed->clock.start();
    connect(joystick, &Joystick::axisValues, this, [handed]() {
        QMutexLocker locker(&handed->lock);
        handed->ns << handed->clock.nsecsElapsed();
    }, Qt::DirectConnection);
    // A failed check still stops the sends and closes the vehicle.
    auto cleanUp = qScopeGuard([&]() {
        disconnect(joystick, &Joystick::axisValues, this, nullptr);
        joystick->setCalibrationActive(false);
        (void)VehicleTest::closeSimVehicle(config, sim);
    });
    vehicle->setJoystickEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(joystick->isRunning(), ZvtTest::scaledMs(5000));

    const auto first = sim->waitForMessage("MANUAL_CONTROL", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("y") == 1000 && m.number("buttons") == 8;
    });
    QVERIFY(first);
    QCOMPARE(first->compid, 190);
    QCOMPARE(first->number("x"), -1000.0);
    QCOMPARE(first->number("z"), 500.0);
    QCOMPARE(first->number("r"), 0.0);

    // Button 0 carries "Arm": its press arms, and shows in the mask together with button 3.
    const int from = sim->receivedCount();
    device.button(0, true);
    QVERIFY(sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("command") == 400 && m.number("param1") == 1;
    }, from));
    QVERIFY(sim->waitForMessage("MANUAL_CONTROL", ZvtTest::scaledMs(5000),
                                [](const ZvtSimVehicle::Message &m) { return m.number("buttons") == 9; }, from));

    // At 25 Hz a sample is read once the 40 ms period has passed since the reading before. A handover is logged
    // after its own reading's period starts and before the next one's, however late the poll thread gets to it:
    // handovers i and i + k + 1 are more than k periods apart (two neighbours are no such bound under load).
    QTRY_VERIFY_WITH_TIMEOUT(sim->received("MANUAL_CONTROL").size() >= 8, ZvtTest::scaledMs(3000));
    {
        QMutexLocker locker(&handed->lock);
        const qsizetype count = handed->ns.size();
        QVERIFY(count >= 8);
        const qint64 span = handed->ns.last() - handed->ns.first();
        QVERIFY2(span > (count - 2) * 40'000'000, qPrintable(QStringLiteral("%1 ns for %2").arg(span).arg(count)));
        for (qsizetype i = 2; i < count; ++i) {
            const qint64 apart = handed->ns[i] - handed->ns[i - 2];
            QVERIFY2(apart > 40'000'000, qPrintable(QString::number(apart)));
        }
    }

    // Calibrating: raw values keep coming, nothing on the wire.
    joystick->setCalibrationActive(true);
    QSignalSpy rawSpy(joystick, &Joystick::rawAxisValueChanged);
    // A sample handed over before calibration began may still wait in the link's queue behind the first marker,
    // which is written at once; after the first round trip it has gone.
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    const int quiet = sim->receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(rawSpy.count() > 8, ZvtTest::scaledMs(3000));
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    QVERIFY(!sim->waitForMessage("MANUAL_CONTROL", 0, {}, quiet));
    // Every sample handed over reached the vehicle once, and nothing else sent manual control.
    {
        QMutexLocker locker(&handed->lock);
        QCOMPARE(sim->received("MANUAL_CONTROL").size(), handed->ns.size());
    }
    joystick->setCalibrationActive(false);
    disconnect(joystick, &Joystick::axisValues, this, nullptr);
    cleanUp.dismiss();

    // The last vehicle going stops the poll thread.
    QVERIFY(VehicleTest::closeSimVehicle(config, sim));
    QTRY_VERIFY_WITH_TIMEOUT(!joystick->isRunning(), ZvtTest::scaledMs(5000));
}

void JoystickTest::outputFollowsVehicleSwitch()
{
    const QString name = "Switch Stick";
    storeCalibrated(name);
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    QVERIFY(device.valid());
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QVERIFY(joystick->calibrated());
    device.axis(0, 32767); // roll full right
    EventLog log;
    connect(joystick, &Joystick::rawAxisValueChanged, this, [&log](int index, int) {
        if (index == 0) {
            log.add("axis");
        }
    }, Qt::DirectConnection);
    connect(joystick, &Joystick::axisValues, this, [&log]() { log.add("handed"); }, Qt::DirectConnection);
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    Vehicle *vehicle = _connectSim(joystick);
    QVERIFY(vehicle);
    const auto rollRight = [](const ZvtSimVehicle::Message &m) { return m.number("y") == 1000; };
    QVERIFY(_sim->waitForMessage("MANUAL_CONTROL", ZvtTest::scaledMs(5000), rollRight));

    // Switched off for the vehicle: a sample read before the switch may still go out, none after the next reading.
    vehicle->setJoystickEnabled(false);
    log.add("off");
    QVERIFY(log.waitPast("off", ZvtTest::scaledMs(3000)));
    // What was handed over before has reached the vehicle after the first round trip.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    const int quiet = _sim->receivedCount();
    const qsizetype readings = log.events().count("axis");
    QVERIFY(QTest::qWaitFor([&log, readings]() { return log.events().count("axis") >= readings + 8; },
                            ZvtTest::scaledMs(3000)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    QVERIFY(!_sim->waitForMessage("MANUAL_CONTROL", 0, {}, quiet));
    const QStringList events = log.events();
    const qsizetype next = events.indexOf("axis", events.lastIndexOf("off"));
    QVERIFY(next > 0);
    QVERIFY2(!events.mid(next).contains("handed"), qPrintable(events.mid(next, 12).join(' ')));
    QVERIFY(joystick->isRunning());

    // Switched on again: manual control comes back.
    const int resumed = _sim->receivedCount();
    vehicle->setJoystickEnabled(true);
    QVERIFY(_sim->waitForMessage("MANUAL_CONTROL", ZvtTest::scaledMs(5000), rollRight, resumed));
}

void JoystickTest::calibration()
{
    // Each step waits for the sticks to settle.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    const QString name = "Calibration Stick";
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    JoystickManager::instance()->setActiveJoystick(joystick);
    joystick->setDeadbandEnabled(true);

    JoystickConfigController controller;
    controller.start();
    QStringList texts;
    connect(&controller, &JoystickConfigController::statusTextChanged, this, [&]() {
        if (!controller.statusText().isEmpty() && (texts.isEmpty() || texts.last() != controller.statusText())) {
            texts << controller.statusText();
        }
    });
    // Rest noise of 1000 on the pitch axis.
    device.axis(0, 0);
    device.axis(1, 1000);
    device.axis(2, 0);
    device.axis(3, 0);
    controller.nextButtonClicked();
    QVERIFY(controller.calibrating());
    QTRY_VERIFY_WITH_TIMEOUT(joystick->isRunning(), ZvtTest::scaledMs(3000));
    QSignalSpy deadbandSpy(&controller, &JoystickConfigController::axisDeadbandChanged);
    QTRY_VERIFY_WITH_TIMEOUT(deadbandSpy.contains(QVariantList({1, 1100})), ZvtTest::scaledMs(3000));
    controller.nextButtonClicked();

    // Mode 2: throttle on axis 1 (runs reversed), yaw 0, roll 2, pitch 3.
    const struct { int axis; int value; int nextStep; } moves[] = {
        {1, -32768, 2}, {1, 32767, 3}, {0, 32767, 4}, {0, -32768, 5},
        {2, 32767, 6},  {2, -32768, 7}, {3, 32767, 8}, {3, -32768, 9},
    };
    for (const auto &move : moves) {
        const int before = int(texts.size());
        device.axis(move.axis, move.value);
        QTRY_VERIFY_WITH_TIMEOUT(texts.size() > before, ZvtTest::scaledMs(4000));
        device.axis(move.axis, move.axis == 1 ? 1000 : 0);
    }
    device.axis(3, 0);
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 11, ZvtTest::scaledMs(4000));
    QVERIFY(controller.nextEnabled());
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());

    QCOMPARE(texts.first(), QString("Allow all sticks to center as shown in diagram.\nClick Next to continue"));
    QCOMPARE(texts.last(), QString("All settings have been captured.\nClick Next to enable the joystick."));
    QVERIFY(joystick->calibrated());
    QCOMPARE(joystick->axisForFunction(Joystick::Throttle), 1);
    QCOMPARE(joystick->axisForFunction(Joystick::Yaw), 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Roll), 2);
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 3);
    QVERIFY(joystick->calibrationForAxis(1).reversed);
    QCOMPARE(joystick->calibrationForAxis(1).min, -32768);
    QCOMPARE(joystick->calibrationForAxis(1).deadband, 1100);
    QCOMPARE(joystick->calibrationForAxis(0).max, 32767);
    QVERIFY(!joystick->calibrationForAxis(0).reversed);
}

void JoystickTest::calibrationRefusesThreeAxes()
{
    const QString name = "Three Axes";
    VirtualJoystick device(name.toUtf8().constData(), 3, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    JoystickManager::instance()->setActiveJoystick(joystick);
    auto *app = qobject_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    app->clearAppMessages();
    JoystickConfigController controller;
    controller.start();
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QCOMPARE(app->appMessages(), (QList<QPair<QString, QString>>{
        {QString(), "Detected 3 joystick axes. To operate PX4, you need at least 4 axes."}}));
}

void JoystickTest::calibrationJitterNeverSettles()
{
    const QString name = "Jitter Stick";
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    JoystickManager::instance()->setActiveJoystick(joystick);
    JoystickConfigController controller;
    controller.start();
    for (int axis = 0; axis < 4; ++axis) {
        device.axis(axis, 0);
    }
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    controller.nextButtonClicked();
    QVERIFY(QTest::qWaitFor([&]() { return values.contains(QVariantList({1, 0})); }, ZvtTest::scaledMs(3000)));
    controller.nextButtonClicked();
    const auto stop = qScopeGuard([joystick, this]() { disconnect(joystick, &Joystick::rawAxisValueChanged, this, nullptr); });
    const QString throttleUp = controller.statusText();
    QVERIFY(throttleUp.startsWith("Move the Throttle stick all the way up"));

    // The throttle held up but jumping by 601 at every sample: the poll thread sets the other value right after
    // each reading, for well past the settle time.
    const auto jitter = connect(joystick, &Joystick::rawAxisValueChanged, this, [&device](int axis, int value) {
        if (axis == 1) {
            device.axis(1, value == -32768 ? -32768 + 601 : -32768);
        }
    }, Qt::DirectConnection);
    device.axis(1, -32768);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < ZvtTest::scaledMs(2500)) {
        QTest::qWait(20);
        QCOMPARE(controller.statusText(), throttleUp);
    }
    disconnect(jitter);
    device.axis(1, -32768);
    // Held still, it settles.
    QTRY_VERIFY_WITH_TIMEOUT(controller.statusText() != throttleUp, ZvtTest::scaledMs(4000));
    controller.cancelButtonClicked();
}

void JoystickTest::calibrationCancelKeepsStored()
{
    // Each step waits for the sticks to settle.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    const QString name = "Cancel Stick";
    storeCalibrated(name);
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    JoystickManager::instance()->setActiveJoystick(joystick);
    const QVariantMap stored = storedValues(name);
    JoystickConfigController controller;
    controller.start();
    QVERIFY(controller.rollAxisMapped() && controller.throttleAxisMapped());

    // Cancelled in the roll step: the throttle and yaw it learnt are not written.
    ThrottleTravel travel{0, -32768, 32767};
    for (int axis = 0; axis < 4; ++axis) {
        device.axis(axis, 0);
    }
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    controller.nextButtonClicked();
    QVERIFY(QTest::qWaitFor([&]() { return values.contains(QVariantList({1, 0})); }, ZvtTest::scaledMs(3000)));
    controller.nextButtonClicked();
    QVERIFY(JoystickCalibrationWalk::walkSticks([&device](int axis, int value) { device.axis(axis, value); },
                                                [&controller]() { return controller.statusText(); }, travel, 4));
    controller.cancelButtonClicked();
    QVERIFY(!controller.calibrating());
    QCOMPARE(storedValues(name), stored);
    QCOMPARE(joystick->axisForFunction(Joystick::Roll), 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Throttle), 3);
    QVERIFY(controller.rollAxisMapped() && controller.pitchAxisMapped() && controller.yawAxisMapped()
            && controller.throttleAxisMapped());
    QCOMPARE(controller.throttleAxisReversed(), 0);
}

void JoystickTest::calibratedThrottle_data()
{
    QTest::addColumn<int>("rest");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    // The throttle at mid travel in centre-stick mode: zero for a stick that centres, half for one that does not.
    QTest::addColumn<int>("centreModeMid");
    QTest::newRow("centring stick") << 0 << 32767 << -32768 << 0;
    QTest::newRow("centring stick, reversed") << 0 << -32768 << 32767 << 0;
    QTest::newRow("non-centring throttle, rest low") << -32768 << 32767 << -32768 << 500;
    QTest::newRow("non-centring throttle, rest high (reversed)") << 32767 << -32768 << 32767 << 500;
}

void JoystickTest::calibratedThrottle()
{
    // Each step waits for the sticks to settle.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QFETCH(int, rest);
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(int, centreModeMid);
    // The vehicle is there first with its joystick output stored off: the joystick plugged in after it is not
    // polled until the calibration starts its poll thread.
    std::unique_ptr<QSettings>(ZvtAppServices::createSettings())->setValue("Vehicle1/JoystickEnabled", false);
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "px4"});
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), vehicle, ZvtTest::scaledMs(5000));
    const QString name = QString("Throttle %1").arg(QTest::currentDataTag());
    VirtualJoystick device(name.toUtf8().constData(), 4, 2, 0);
    QVERIFY(device.valid());
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    JoystickManager::instance()->setActiveJoystick(joystick);
    QVERIFY(!vehicle->joystickEnabled());
    QVERIFY(!joystick->isRunning());

    JoystickConfigController controller;
    controller.start();
    QVERIFY(walkCalibration(device, controller, {rest, up, down}));
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QVERIFY(vehicle->joystickEnabled());

    // Down, up and mid travel in each throttle mode, each position's z unlike the one before.
    const int mid = 0;
    const struct { int mode; int raw; int z; } checks[] = {
        {Joystick::FullDown, down, 0},      {Joystick::FullDown, up, 1000},      {Joystick::FullDown, mid, 500},
        {Joystick::CenterStick, down, 0},   {Joystick::CenterStick, up, 1000},   {Joystick::CenterStick, mid, centreModeMid},
    };
    for (const auto &check : checks) {
        joystick->setThrottleMode(check.mode);
        device.axis(1, check.raw);
        const int from = _sim->receivedCount();
        // Mid travel may come out one below half: the travel has an odd number of steps.
        const auto sent = _sim->waitForMessage("MANUAL_CONTROL", ZvtTest::scaledMs(5000), [&check](const ZvtSimVehicle::Message &m) {
            return std::abs(m.number("z") - check.z) <= (check.raw == 0 ? 1 : 0);
        }, from);
        QVERIFY2(sent, qPrintable(QString("mode %1, raw %2: no z %3; last %4").arg(check.mode).arg(check.raw).arg(check.z)
                                      .arg(_sim->received("MANUAL_CONTROL").isEmpty() ? QString("none")
                                           : QString::number(_sim->received("MANUAL_CONTROL").last().number("z")))));
    }
}

void JoystickTest::transmitterModeRemap()
{
    const QString name = "Mode Stick";
    {
        // The mode-2 layout of the example: roll 2, pitch 3, yaw 0, throttle 1.
        const auto settings = joystickSettings(name);
        settings->setValue("Calibrated4", true);
        settings->setValue("RollAxis", 2);
        settings->setValue("PitchAxis", 3);
        settings->setValue("YawAxis", 0);
        settings->setValue("ThrottleAxis", 1);
        settings->endGroup();
        settings->setValue("TXMode_MultiRotor", 2);
        settings->setValue("TXMode_FixedWing", 1);
    }
    QCOMPARE(Joystick::transmitterMode(), 2);
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    JoystickManager::instance()->setActiveJoystick(joystick);

    VehicleTestPeer multiPeer("MultiRotorLink");
    VehicleTestPeer fixedPeer("FixedWingLink");
    multiPeer.setRefuseCommands(true);
    fixedPeer.setRefuseCommands(true);
    Vehicle *multiRotor = VehicleTest::connectVehicle(&multiPeer, 1, MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    Vehicle *fixedWing = VehicleTest::connectVehicle(&fixedPeer, 2, MAV_AUTOPILOT_PX4, MAV_TYPE_FIXED_WING);
    QVERIFY(multiRotor && fixedWing);
    const auto restore = qScopeGuard([&]() {
        MultiVehicleManager::instance()->setActiveVehicle(multiRotor);
        QTRY_COMPARE_WITH_TIMEOUT(Joystick::transmitterMode(), 2, ZvtTest::scaledMs(5000));
        multiPeer.closeLink();
        fixedPeer.closeLink();
        QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(5000)));
    });
    MultiVehicleManager::instance()->setActiveVehicle(multiRotor);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), multiRotor, ZvtTest::scaledMs(5000));
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 3);

    MultiVehicleManager::instance()->setActiveVehicle(fixedWing);
    QTRY_COMPARE_WITH_TIMEOUT(Joystick::transmitterMode(), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(joystick->axisForFunction(Joystick::Roll), 2);
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 1);
    QCOMPARE(joystick->axisForFunction(Joystick::Yaw), 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Throttle), 3);
    // The stored functions stay in the mode-2 layout; the fixed wing's mode is written.
    const auto settings = joystickSettings(name);
    QCOMPARE(settings->value("RollAxis").toInt(), 2);
    QCOMPARE(settings->value("PitchAxis").toInt(), 3);
    QCOMPARE(settings->value("YawAxis").toInt(), 0);
    QCOMPARE(settings->value("ThrottleAxis").toInt(), 1);
    settings->endGroup();
    QCOMPARE(settings->value("TXMode_FixedWing").toInt(), 1);
}

void JoystickTest::buttonActions()
{
    const QString name = "Action Stick";
    storeCalibrated(name);
    {
        const auto settings = joystickSettings(name);
        settings->setValue("ButtonActionName1", "Arm");
        settings->setValue("ButtonActionName2", "Arm");
        settings->setValue("ButtonActionName3", "Emergency Stop");
        settings->setValue("ButtonActionName4", "Gimbal Up");
    }
    VirtualJoystick device(name.toUtf8().constData(), 4, 8, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    EventLog log;
    log.watchPollCycles(joystick, this);
    connect(joystick, &Joystick::setArmed, this, [&log](bool arm) { log.add(arm ? "arm" : "disarm"); },
            Qt::DirectConnection);
    // The gimbal signals as the gimbal controller gets them, on the GUI thread.
    QStringList gimbal;
    connect(joystick, &Joystick::gimbalPitchStart, this, [&gimbal](int direction) { gimbal << QString("start %1").arg(direction); });
    connect(joystick, &Joystick::gimbalPitchStop, this, [&gimbal]() { gimbal << "stop"; });
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    Vehicle *vehicle = _connectSim(joystick);
    QVERIFY(vehicle);

    // One of two buttons with one action does nothing alone; the second going down fires it once.
    device.button(1, true);
    QVERIFY(log.waitPast("down 1", ZvtTest::scaledMs(3000)));
    QVERIFY(!log.events().contains("arm"));
    device.button(2, true);
    QVERIFY(log.waitPast("down 2", ZvtTest::scaledMs(3000)));
    device.button(1, false);
    device.button(2, false);
    QVERIFY(log.waitPast("up 2", ZvtTest::scaledMs(3000)));
    QVERIFY(log.waitPast("up 1", ZvtTest::scaledMs(3000)));
    const QStringList events = log.events();
    QCOMPARE(events.count("arm"), 1);
    QVERIFY(events.indexOf("arm") > events.indexOf("down 2"));
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("command") == 400 && m.number("param1") == 1;
    }));
    // (Once: the station's own count above; the vehicle may get the command again when its answer comes late.)

    // Emergency stop: a forced disarm.
    const int from = _sim->receivedCount();
    device.button(3, true);
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("command") == 400 && m.number("param1") == 0 && m.number("param2") == 21196;
    }, from));
    device.button(3, false);

    // Gimbal up: pitching up while held, stopped at the release.
    device.button(4, true);
    QTRY_COMPARE_WITH_TIMEOUT(gimbal, QStringList({"start 1"}), ZvtTest::scaledMs(3000));
    device.button(4, false);
    QTRY_COMPARE_WITH_TIMEOUT(gimbal, QStringList({"start 1", "stop"}), ZvtTest::scaledMs(3000));
}

void JoystickTest::buttonChord()
{
    const QString name = "Chord Stick";
    storeCalibrated(name);
    {
        const auto settings = joystickSettings(name);
        settings->setValue("ButtonActionName1", "Toggle Recording Video");
        settings->setValue("ButtonActionName2", "Toggle Recording Video");
    }
    VirtualJoystick device(name.toUtf8().constData(), 4, 4, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    EventLog log;
    log.watchPollCycles(joystick, this);
    connect(joystick, &Joystick::toggleVideoRecord, this, [&log]() { log.add("toggle"); }, Qt::DirectConnection);
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    QVERIFY(_connectSim(joystick));

    // Both buttons of the action go down in one poll cycle: the action runs once.
    device.buttons({1, 2}, true);
    QVERIFY(log.waitPast("down 2", ZvtTest::scaledMs(3000)));
    device.buttons({1, 2}, false);
    QVERIFY(log.waitPast("up 2", ZvtTest::scaledMs(3000)));
    const QStringList events = log.events();
    QVERIFY2(events.indexOf("down 2") == events.indexOf("down 1") + 1, qPrintable(events.join(", ")));
    QCOMPARE(events.count("toggle"), 1);
}

void JoystickTest::savingKeepsSampling()
{
    const QString name = "Saving Stick";
    storeCalibrated(name);
    VirtualJoystick device(name.toUtf8().constData(), 4, 2, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    const auto samples = std::make_shared<std::atomic<int>>(0);
    connect(joystick, &Joystick::axisValues, this, [samples]() { ++*samples; }, Qt::DirectConnection);
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    QVERIFY(_connectSim(joystick));
    QTRY_VERIFY_WITH_TIMEOUT(*samples > 0, ZvtTest::scaledMs(3000));

    // Another writer holds the settings file: a save waits for it, and the samples go on meanwhile. The file is
    // let go once three more samples came, or after the deadline.
    QLockFile lock(QFileInfo(ZvtAppServices::settingsFilePath()).absoluteFilePath() + ".lock");
    QVERIFY(lock.tryLock(0));
    std::atomic<bool> sampledWhileSaving{false};
    std::thread holder([&]() {
        const int before = *samples;
        QElapsedTimer clock;
        clock.start();
        // Below the age at which a lock of a live process counts as stale.
        const qint64 deadline = std::min<qint64>(ZvtTest::scaledMs(4000), 20000);
        while (clock.elapsed() < deadline && *samples < before + 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sampledWhileSaving = *samples >= before + 3;
        lock.unlock();
    });
    joystick->setExponential(-0.3f);
    holder.join();
    QVERIFY(sampledWhileSaving);
    QCOMPARE(joystickSettings(name)->value("Exponential").toFloat(), -0.3f);
}

void JoystickTest::repeatTiming()
{
    const QString name = "Repeat Stick";
    storeCalibrated(name);
    {
        const auto settings = joystickSettings(name);
        settings->setValue("ButtonActionName0", "Step Zoom In");
        settings->setValue("ButtonActionRepeat0", true);
    }
    VirtualJoystick device(name.toUtf8().constData(), 4, 2, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QVERIFY(joystick->getButtonRepeat(0));
    EventLog log;
    log.watchPollCycles(joystick, this);
    connect(joystick, &Joystick::stepZoom, this, [&log](int direction) { log.add(QString("zoom %1").arg(direction)); },
            Qt::DirectConnection);
    const auto close = qScopeGuard([&]() { _closeSim(joystick); });
    QVERIFY(_connectSim(joystick));
    // The repeat timer starts with the poll loop: seven axis samples at 25 Hz are more than one 200 ms period.
    QVERIFY(QTest::qWaitFor([&log]() { return log.events().count("axis") >= 7; }, ZvtTest::scaledMs(5000)));

    device.button(0, true);
    QVERIFY(QTest::qWaitFor([&log]() { return log.events().count("zoom 1") >= 4; }, ZvtTest::scaledMs(5000)));
    device.button(0, false);
    QVERIFY(log.waitPast("up 0", ZvtTest::scaledMs(3000)));

    // The first step comes in the poll cycle that saw the press. The poll thread logs the press before the first
    // step's period starts and each step after its own period starts and before the next one's, however late it
    // gets to the log: step i comes more than i periods after the logged press, and more than a period after step
    // i - 2 (two neighbours are no such bound under load).
    const QStringList events = log.events();
    QCOMPARE(events.indexOf("zoom 1"), events.indexOf("down 0") + 1);
    const qint64 pressed = log.times("down 0").first();
    const QList<qint64> zooms = log.times("zoom 1");
    QCOMPARE(events.filter("zoom").size(), zooms.size());
    for (qsizetype i = 1; i < zooms.size(); ++i) {
        QVERIFY2(zooms[i] - pressed > i * 200'000'000, qPrintable(QString::number(zooms[i] - pressed)));
        if (i >= 2) {
            QVERIFY2(zooms[i] - zooms[i - 2] > 200'000'000, qPrintable(QString::number(zooms[i] - zooms[i - 2])));
        }
    }
}

void JoystickTest::managerReplug()
{
    JoystickManager *manager = JoystickManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(manager->joystickNames().isEmpty(), ZvtTest::scaledMs(5000));
    const auto stored = []() {
        std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        return settings->value("JoystickManager/ActiveJoystick").toString();
    };

    // Pulling the active one makes the other active; plugging it back does not switch back.
    auto first = std::make_unique<VirtualJoystick>("Plug A", 4, 1, 0);
    auto second = std::make_unique<VirtualJoystick>("Plug B", 4, 1, 0);
    QVERIFY(waitForJoystick("Plug A") && waitForJoystick("Plug B"));
    manager->setActiveJoystickName("Plug A");
    first.reset();
    QTRY_COMPARE_WITH_TIMEOUT(manager->activeJoystickName(), QString("Plug B"), ZvtTest::scaledMs(5000));
    QCOMPARE(stored(), QString("Plug B"));
    first = std::make_unique<VirtualJoystick>("Plug A", 4, 1, 0);
    QVERIFY(waitForJoystick("Plug A"));
    QCOMPARE(manager->activeJoystickName(), QString("Plug B"));
    first.reset();
    second.reset();
    QTRY_VERIFY_WITH_TIMEOUT(manager->joystickNames().isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY(!manager->activeJoystick());

    // The only one pulled and plugged back is active again.
    auto only = std::make_unique<VirtualJoystick>("Plug Only", 4, 1, 0);
    QVERIFY(waitForJoystick("Plug Only"));
    QCOMPARE(manager->activeJoystickName(), QString("Plug Only"));
    only.reset();
    QTRY_VERIFY_WITH_TIMEOUT(manager->joystickNames().isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(manager->activeJoystickName(), QString());
    QCOMPARE(stored(), QString("Plug Only"));
    only = std::make_unique<VirtualJoystick>("Plug Only", 4, 1, 0);
    QVERIFY(waitForJoystick("Plug Only"));
    QCOMPARE(manager->activeJoystickName(), QString("Plug Only"));
}

void JoystickTest::gameControllerDefaults()
{
    const QString name = "Default Pad";
    VirtualJoystick pad(name.toUtf8().constData(), 6, 15, 1, SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    QVERIFY(pad.valid());
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QVERIFY(joystick->calibrated());
    QCOMPARE(joystick->axisForFunction(Joystick::Roll), 2);
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 3);
    QCOMPARE(joystick->axisForFunction(Joystick::Yaw), 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Throttle), 1);
    QCOMPARE(joystick->axisForFunction(Joystick::GimbalPitch), 4);
    QCOMPARE(joystick->axisForFunction(Joystick::GimbalYaw), 5);
    for (int axis = 0; axis < 6; ++axis) {
        QCOMPARE(joystick->calibrationForAxis(axis).reversed, axis == 1 || axis == 3);
        QCOMPARE(joystick->calibrationForAxis(axis).min, -32767);
    }
    const auto settings = joystickSettings(name);
    QVERIFY(settings->value("Calibrated4").toBool());
    QCOMPARE(settings->value("ThrottleAxis").toInt(), 1);
    QVERIFY(settings->value("Axis3Rev").toBool());
    QCOMPARE(settings->value("AxisFrequency").toFloat(), 25.0f);
}

void JoystickTest::outOfRange_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("warning");
    QTest::newRow("set button action") << "setButtonAction" << "Invalid button index";
    QTest::newRow("set button repeat") << "setButtonRepeat" << "Invalid button index";
    QTest::newRow("get button repeat") << "getButtonRepeat" << "Invalid button index";
    QTest::newRow("set axis calibration") << "setAxisCalibration" << "Invalid axis index";
    QTest::newRow("calibration for axis") << "calibrationForAxis" << "Invalid axis index";
    QTest::newRow("axis for function") << "axisForFunction" << "Invalid function";
    QTest::newRow("set axis for function") << "setAxisForFunction" << "Invalid axis index";
}

void JoystickTest::outOfRange()
{
    QFETCH(QString, call);
    QFETCH(QString, warning);
    const QString name = QString("Range %1").arg(QTest::currentDataTag());
    storeCalibrated(name);
    joystickSettings(name)->setValue("ButtonActionName1", "Arm");
    VirtualJoystick device(name.toUtf8().constData(), 4, 2, 1);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    const QVariantMap before = storedValues(name);
    QVERIFY(before.contains("ButtonActionName1"));
    QSignalSpy calibratedSpy(joystick, &Joystick::calibratedChanged);
    QSignalSpy actionsSpy(joystick, &Joystick::buttonActionsChanged);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    if (call == "setButtonAction") {
        joystick->setButtonAction(6, "Arm");
    } else if (call == "setButtonRepeat") {
        joystick->setButtonRepeat(-1, true);
    } else if (call == "getButtonRepeat") {
        QVERIFY(!joystick->getButtonRepeat(99));
    } else if (call == "setAxisCalibration") {
        joystick->setAxisCalibration(4, AxisCalibration{});
    } else if (call == "calibrationForAxis") {
        QCOMPARE(joystick->calibrationForAxis(-1).min, AxisCalibration{}.min);
    } else if (call == "axisForFunction") {
        joystick->axisForFunction(9);
    } else {
        joystick->setAxisForFunction(Joystick::Roll, 4);
    }

    // A warning and nothing else: the settings, the calibration, the functions and the buttons are as they were.
    QCOMPARE(storedValues(name), before);
    QCOMPARE(calibratedSpy.count(), 0);
    QCOMPARE(actionsSpy.count(), 0);
    QVERIFY(joystick->calibrated());
    QCOMPARE(joystick->axisForFunction(Joystick::Roll), 0);
    QCOMPARE(joystick->getButtonAction(1), QString("Arm"));
}

void JoystickTest::mappingInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("absent");
    const QString a = "05000000aa0100000101000000000000";
    const QString b = "05000000aa0200000101000000000000";
    const QString c = "05000000aa0300000101000000000000";
    const QString d = "05000000aa0400000101000000000000";
    const QString e = "05000000aa0500000101000000000000";
    const QString f = "05000000aa0600000101000000000000";
    QTest::newRow("garbage line in the file")
        << "# comment\nthis is no mapping\n" + mappingLine(a) + "\n" << QString()
        << QStringList{"Couldn't add GameController mapping:"} << QStringList{a} << QStringList();
    QTest::newRow("name without bindings in the file")
        << "05000000aa0700000101000000000000,Only Name\n" + mappingLine(b) + "\n" << QString()
        << QStringList{"Couldn't add GameController mapping:"} << QStringList{b} << QStringList();
    QTest::newRow("garbage part in the variable")
        << mappingLine(c) + "\n" << "garbage part\n" + mappingLine(d)
        << QStringList{"Couldn't add GameController mapping: \"garbage part\" Error:"} << QStringList{c, d} << QStringList();
    QTest::newRow("missing file") << QString() << mappingLine(e)
        << QStringList{"Couldn't load GameController mapping database."} << QStringList() << QStringList{e};
    QTest::newRow("all good") << mappingLine(f) + "\n" << QString() << QStringList() << QStringList{f} << QStringList();
}

void JoystickTest::mappingInput()
{
    QFETCH(QString, file);
    QFETCH(QString, environment);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    QString path = dir.filePath("missing.txt");
    if (!file.isEmpty()) {
        path = dir.filePath("gamecontrollerdb.txt");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.toUtf8());
    }
    qputenv("SDL_GAMECONTROLLERCONFIG", environment.toUtf8());
    const auto unset = qScopeGuard([]() { qunsetenv("SDL_GAMECONTROLLERCONFIG"); });
    for (const QString &warning : warnings) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(warning)));
    }
    QTest::failOnWarning(QRegularExpression("."));
    JoystickSDL::loadMappingDatabase(path);
    for (const QString &guid : loaded) {
        QVERIFY2(mappingLoaded(guid), qPrintable(guid));
    }
    for (const QString &guid : absent) {
        QVERIFY2(!mappingLoaded(guid), qPrintable(guid));
    }
}

ZVT_VEHICLE_TEST_MAIN(JoystickTest)
#include "JoystickTest.moc"
