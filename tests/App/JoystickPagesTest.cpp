// The joystick pages of the vehicle setup in the station's window: every tab loads without a QML warning, and
// the calibration tab's stick dots follow the steps as an SDL virtual joystick is moved.
#include "Joystick.h"
#include "JoystickManager.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <SDL2/SDL.h>

using namespace ScreenTest;

class JoystickPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabsLoad();
    void calibrationDots();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    void _axis(int axis, int value) { (void)SDL_JoystickSetVirtualAxis(_device, axis, Sint16(value)); }
    /// Where a stick's dot stands, in fractions of the stick picture.
    QPointF _dot(int stick) const;

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    SDL_Joystick *_device = nullptr;
};

QPointF JoystickPagesTest::_dot(int stick) const
{
    QQuickItem *picture = findVisible(_window(), QStringLiteral("stickPicture"));
    QQuickItem *dot = find(_window(), QStringLiteral("stickDot%1").arg(stick));
    if (!picture || !dot) {
        return {-1, -1};
    }
    return {(dot->x() + dot->width() / 2) / picture->width(), (dot->y() + dot->height() / 2) / picture->height()};
}

void JoystickPagesTest::initTestCase()
{
    // Any warning from a joystick page or the setup view fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/(JoystickConfig|SetupView)")));
    QVERIFY(startStation(QSize(1280, 800)));
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 4;
    desc.nbuttons = 6;
    desc.name = "Page Stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    QVERIFY(index >= 0);
    _device = SDL_JoystickOpen(index);
    QVERIFY(_device);
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->joystickNames().contains(QStringLiteral("Page Stick")),
                             ZvtTest::scaledMs(5000));

    // A PX4 vehicle with its airframe set: the airframe summary reports the parameters it lacks.
    _config = VehicleTest::connectSimVehicle(_sim, {QStringLiteral("--autopilot"), QStringLiteral("px4"),
                                                    QStringLiteral("--param"), QStringLiteral("SYS_AUTOSTART=4001:INT32"),
                                                    QStringLiteral("--param"), QStringLiteral("SYS_AUTOCONFIG=0:INT32")});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(_window(), QStringLiteral("setupButton_Joystick"))));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("joystickConfig")));
}

void JoystickPagesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/(JoystickConfig|SetupView)")));
}

void JoystickPagesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void JoystickPagesTest::tabsLoad()
{
    const struct { const char *tab; const char *page; } tabs[] = {
        {"joystickTab_general", "joystickGeneral"},
        {"joystickTab_buttons", "joystickButtons"},
        {"joystickTab_advanced", "joystickAdvanced"},
        {"joystickTab_calibration", "joystickCalibration"},
    };
    for (const auto &tab : tabs) {
        QVERIFY2(click(_window(), findVisible(_window(), QLatin1String(tab.tab))), tab.tab);
        QTRY_VERIFY2(findVisible(_window(), QLatin1String(tab.page)), tab.page);
        QVERIFY(waitForFrame(_window()));
        QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-%1.png").arg(QLatin1String(tab.page))));
    }
    // The general tab names the active joystick; the button tab has a row per button.
    QQuickItem *chooser = find(_window(), QStringLiteral("joystickChooser"));
    QVERIFY(chooser);
    QCOMPARE(chooser->property("currentText").toString(), QStringLiteral("Page Stick"));
    QVERIFY(find(_window(), QStringLiteral("joystickButtonRow5")));
    QVERIFY(!find(_window(), QStringLiteral("joystickButtonRow6")));
}

void JoystickPagesTest::calibrationDots()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_calibration"))));
    QQuickItem *status = nullptr;
    QTRY_VERIFY((status = findVisible(_window(), QStringLiteral("calibrationStatus"))));
    for (int axis = 0; axis < 4; ++axis) {
        _axis(axis, 0);
    }
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 0.002 && std::abs(a.y() - b.y()) < 0.002; };
    QVERIFY(near(_dot(0), {0.25, 0.5}) && near(_dot(1), {0.75, 0.5}));

    // Start: centre the sticks; Next: throttle up, the left stick's dot goes up (mode 2).
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_COMPARE(status->property("text").toString(),
                 QStringLiteral("Allow all sticks to center as shown in diagram.\nClick Next to continue"));
    QVERIFY(!findVisible(_window(), QStringLiteral("joystickTab_general"))->isEnabled());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_COMPARE(status->property("text").toString(),
                 QStringLiteral("Move the Throttle stick all the way up and hold it there..."));
    QTRY_VERIFY(near(_dot(0), {0.25, 0.3084}));
    QVERIFY(near(_dot(1), {0.75, 0.5}));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-throttle-up.png")));

    // The throttle held up: the step moves on, the dot goes down.
    _axis(1, -32768);
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(),
                              QStringLiteral("Move the Throttle stick all the way down and hold it there..."),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY(near(_dot(0), {0.25, 0.6916}));
    _axis(1, 32767);
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(),
                              QStringLiteral("Move the Yaw stick all the way to the right and hold it there..."),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY(near(_dot(0), {0.3458, 0.5}));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-yaw-right.png")));
    _axis(1, 0);

    // Cancel: back to idle with centred dots.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationCancel"))));
    QTRY_COMPARE(status->property("text").toString(), QString());
    QTRY_VERIFY(near(_dot(0), {0.25, 0.5}));
    QVERIFY(findVisible(_window(), QStringLiteral("joystickTab_general"))->isEnabled());
}

void JoystickPagesTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
    if (_device) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(_device);
        SDL_JoystickClose(_device);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                (void)SDL_JoystickDetachVirtual(i);
            }
        }
    }
}

ZVT_SCREEN_TEST_MAIN(JoystickPagesTest)
#include "JoystickPagesTest.moc"
