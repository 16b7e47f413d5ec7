// The joystick button page for a vehicle whose firmware runs button functions of its own, in the station's
// window: each button offers the station's camera, stream, zoom and gimbal actions and the firmware's functions,
// and a choice writes the vehicle's button parameters or the station's assignment.
#include "Fact.h"
#include "Joystick.h"
#include "JoystickVirtualDevice.h"
#include "JoystickManager.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSettings>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <SDL2/SDL.h>

#include <memory>

using namespace ScreenTest;

class JoystickFirmwareButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firmwareFunctionShown();
    void stationActionChosen();
    void firmwareFunctionChosen();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    Joystick *_joystick() const { return JoystickManager::instance()->activeJoystick(); }
    Fact *_param(const QString &name) const { return _vehicle()->parameterManager()->getParameter(-1, name); }
    QQuickItem *_combo(int button) const { return findVisible(_window(), QStringLiteral("joystickFirmwareButton%1").arg(button)); }
    /// Opens the button's combo box with a click and clicks the entry of that text.
    bool _choose(int button, const QString &text);

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    std::unique_ptr<VirtualJoystick> _device;
};

bool JoystickFirmwareButtonsTest::_choose(int button, const QString &text)
{
    if (!chooseInCombo(_window(), _combo(button), text)) {
        qWarning() << "no entry" << text << "for button" << button;
        return false;
    }
    return true;
}

void JoystickFirmwareButtonsTest::initTestCase()
{
    // A warning of a joystick page fails the test (the Sub summary panels are not this test's).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/JoystickConfig")));
    QVERIFY(startStation(QSize(1280, 800)));
    {
        // A station action stored on button 0, whose firmware function is set.
        std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QStringLiteral("Joysticks/Sub Stick/ButtonActionName0"), QStringLiteral("Trigger Camera"));
    }
    _device = std::make_unique<VirtualJoystick>("Sub Stick", 4, 4, 0);
    QVERIFY(_device->valid());
    QTRY_VERIFY_WITH_TIMEOUT(_joystick() && _joystick()->name() == QStringLiteral("Sub Stick"), ZvtTest::scaledMs(5000));

    QStringList options{QStringLiteral("--autopilot"), QStringLiteral("ardupilot"), QStringLiteral("--type"), QStringLiteral("sub")};
    const QStringList params{QStringLiteral("BTN0_FUNCTION=3:INT8"), QStringLiteral("BTN1_FUNCTION=0:INT8"),
                             QStringLiteral("BTN1_SFUNCTION=5:INT8"), QStringLiteral("BTN2_FUNCTION=0:INT8"),
                             QStringLiteral("BTN3_FUNCTION=0:INT8")};
    for (const QString &param : params) {
        options << QStringLiteral("--param") << param;
    }
    _config = VehicleTest::connectSimVehicle(_sim, options);
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QVERIFY(_vehicle()->supportsJSButton());
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(_window(), QStringLiteral("setupButton_Joystick"))));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("joystickConfig")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_buttons"))));
    QTRY_VERIFY(_combo(0));
}

void JoystickFirmwareButtonsTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/JoystickConfig")));
}

void JoystickFirmwareButtonsTest::firmwareFunctionShown()
{
    // No station row: one firmware row per button.
    QVERIFY(!find(_window(), QStringLiteral("joystickButtonRow0")));
    QVERIFY(_combo(3));
    QVERIFY(!find(_window(), QStringLiteral("joystickFirmwareButton4")));
    // Button 0's firmware function shows, and the station's action on it is dropped.
    QTRY_COMPARE(_combo(0)->property("currentText").toString(), QStringLiteral("arm"));
    QCOMPARE(_joystick()->getButtonAction(0), QStringLiteral("No Action"));
    QCOMPARE(_combo(1)->property("currentText").toString(), QStringLiteral("No Action"));
    // The station's camera, stream, zoom and gimbal actions come first, then the firmware's functions.
    const QStringList entries = _combo(1)->property("model").toStringList();
    QCOMPARE(entries.first(), QStringLiteral("No Action"));
    for (const char *action : {"Next Camera", "Next Video Stream", "Step Zoom In", "Gimbal Up", "Trigger Camera"}) {
        QVERIFY2(entries.contains(QLatin1String(action)), action);
    }
    for (const char *action : {"Arm", "Disarm", "Emergency Stop"}) {
        QVERIFY2(!entries.contains(QLatin1String(action)), action);
    }
    QVERIFY(entries.indexOf(QStringLiteral("Gimbal Yaw Follow")) < entries.indexOf(QStringLiteral("Disabled")));
    QVERIFY(entries.contains(QStringLiteral("mode_manual")));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickFirmwareButtonsTest-page.png")));
}

void JoystickFirmwareButtonsTest::stationActionChosen()
{
    // A station action on button 1: assigned on the station, both firmware functions of the button cleared.
    const int from = _sim.receivedCount();
    QVERIFY(_choose(1, QStringLiteral("Trigger Camera")));
    QTRY_COMPARE(_joystick()->getButtonAction(1), QStringLiteral("Trigger Camera"));
    QVERIFY(_sim.waitForMessage(QStringLiteral("PARAM_SET"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.text(QStringLiteral("param_id")) == QLatin1String("BTN1_SFUNCTION") && m.number(QStringLiteral("param_value")) == 0;
    }, from));
    QCOMPARE(_param(QStringLiteral("BTN1_FUNCTION"))->rawValue().toInt(), 0);
    QCOMPARE(_param(QStringLiteral("BTN1_SFUNCTION"))->rawValue().toInt(), 0);
    QCOMPARE(_combo(1)->property("currentText").toString(), QStringLiteral("Trigger Camera"));
}

void JoystickFirmwareButtonsTest::firmwareFunctionChosen()
{
    // A firmware function on button 2: the parameter is written, the station assigns nothing.
    _joystick()->setButtonAction(2, QStringLiteral("Gimbal Up"));
    const int from = _sim.receivedCount();
    QVERIFY(_choose(2, QStringLiteral("mode_manual")));
    QVERIFY(_sim.waitForMessage(QStringLiteral("PARAM_SET"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.text(QStringLiteral("param_id")) == QLatin1String("BTN2_FUNCTION") && m.number(QStringLiteral("param_value")) == 5;
    }, from));
    QTRY_COMPARE(_param(QStringLiteral("BTN2_FUNCTION"))->rawValue().toInt(), 5);
    QCOMPARE(_joystick()->getButtonAction(2), QStringLiteral("No Action"));
    QCOMPARE(_combo(2)->property("currentText").toString(), QStringLiteral("mode_manual"));
}

void JoystickFirmwareButtonsTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
    _device.reset();
}

ZVT_SCREEN_TEST_MAIN(JoystickFirmwareButtonsTest)
#include "JoystickFirmwareButtonsTest.moc"
