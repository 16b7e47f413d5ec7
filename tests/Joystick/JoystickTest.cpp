#include "Joystick.h"
#include "JoystickConfigController.h"
#include "JoystickManager.h"
#include "MultiVehicleManager.h"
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
#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <SDL2/SDL.h>

#include <memory>

namespace {

// An SDL virtual joystick for the length of a test.
class VirtualJoystick
{
public:
    VirtualJoystick(const char *name, int axes, int buttons, int hats)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            _id = SDL_JoystickGetDeviceInstanceID(index);
            _handle = SDL_JoystickOpen(index);
        }
    }
    ~VirtualJoystick() { detach(); }
    void detach()
    {
        if (_handle) {
            SDL_JoystickClose(_handle);
            _handle = nullptr;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == _id && SDL_JoystickIsVirtual(i)) {
                (void)SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }
    bool valid() const { return _handle != nullptr; }
    void axis(int axis, int value) { (void)SDL_JoystickSetVirtualAxis(_handle, axis, Sint16(value)); }
    void button(int button, bool down) { (void)SDL_JoystickSetVirtualButton(_handle, button, down ? 1 : 0); }

private:
    SDL_JoystickID _id = -1;
    SDL_Joystick *_handle = nullptr;
};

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

Joystick *waitForJoystick(const QString &name)
{
    JoystickManager *manager = JoystickManager::instance();
    if (!QTest::qWaitFor([&]() { return manager->joystickNames().contains(name); }, ZvtTest::scaledMs(5000))) {
        return nullptr;
    }
    return manager->joysticks().at(int(manager->joystickNames().indexOf(name))).value<Joystick *>();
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
    void calibration();

private:
    JoystickHooks _hooks;
};

void JoystickTest::initTestCase()
{
    ZvtVehicleHooks::setInstance(&_hooks);
    JoystickManager::instance()->init();
}

void JoystickTest::cleanupTestCase()
{
    ZvtVehicleHooks::unregister(&_hooks);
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
}

void JoystickTest::badSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, calibrated);
    const QString name = QString("Bad %1").arg(QTest::currentDataTag());
    storeCalibrated(name);
    joystickSettings(name)->setValue(key, value);
    QTest::failOnWarning(QRegularExpression("thread still running"));
    VirtualJoystick device(name.toUtf8().constData(), 4, 1, 0);
    Joystick *joystick = waitForJoystick(name);
    QVERIFY(joystick);
    QCOMPARE(joystick->calibrated(), calibrated);
    QCOMPARE(joystickSettings(name)->value("Calibrated4").toBool(), calibrated);
    QVERIFY(joystick->axisFrequencyHz() > 0);
    QCOMPARE(joystick->axisForFunction(Joystick::Pitch), 1);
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
    // When the poll thread hands each sample to the vehicle; the wire adds the link's and the peer's jitter.
    QMutex sentLock;
    QList<qint64> sentNs;
    QElapsedTimer clock;
    clock.start();
    connect(joystick, &Joystick::axisValues, this, [&]() {
        QMutexLocker locker(&sentLock);
        sentNs << clock.nsecsElapsed();
    }, Qt::DirectConnection);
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

    // At 25 Hz the samples are never closer than the 40 ms period.
    QTRY_VERIFY_WITH_TIMEOUT(sim->received("MANUAL_CONTROL").size() >= 8, ZvtTest::scaledMs(3000));
    const QList<ZvtSimVehicle::Message> samples = sim->received("MANUAL_CONTROL");
    const double wireSpacing = (samples.last().t - samples.first().t) / double(samples.size() - 1);
    QVERIFY2(wireSpacing >= 35, qPrintable(QString::number(wireSpacing)));
    {
        QMutexLocker locker(&sentLock);
        QVERIFY(sentNs.size() >= 8);
        for (qsizetype i = 1; i < sentNs.size(); ++i) {
            QVERIFY2(sentNs[i] - sentNs[i - 1] >= 39'000'000, qPrintable(QString::number(sentNs[i] - sentNs[i - 1])));
        }
    }
    disconnect(joystick, &Joystick::axisValues, this, nullptr);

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
    joystick->setCalibrationActive(false);

    // The last vehicle going stops the poll thread.
    QVERIFY(VehicleTest::closeSimVehicle(config, sim));
    QTRY_VERIFY_WITH_TIMEOUT(!joystick->isRunning(), ZvtTest::scaledMs(5000));
}

void JoystickTest::calibration()
{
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

ZVT_VEHICLE_TEST_MAIN(JoystickTest)
#include "JoystickTest.moc"
