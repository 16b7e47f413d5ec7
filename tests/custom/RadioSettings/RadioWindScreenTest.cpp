// Transmitter mode 3 on the radio page and the wind on the fly view's compass in the station's window, with
// simulated ArduPilot vehicles: the third mode and its pictures, the rim pointer and wind speed of planes and
// VTOLs, the overlay of every vehicle, no wind on a list's small compass, and neither feature once the radio-settings
// and wind-pointer plug-ins are gone.
#include "CustomOverrideInterceptor.h"
#include "PluginsBase.h"
#include "PluginsRegistry.h"
#include "RadioComponentController.h"
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"
#include "VehicleWindFactGroup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace ScreenTest;
using namespace SetupPageSupport;

namespace {

// Drives the station's real window and QML against one simulated vehicle at a time, and reads the
// results from the properties of items found by object name. The connection is a member that the
// cases share and ask for the vehicle type they need, while each case's end closes leftover
// windows and fails on collected QML warnings. The wind cases send a message from the simulator,
// wait until the vehicle's facts show it and then check the compass geometry. The last case
// deletes two plug-ins and loads the same QML in a new engine, so it has to stay last.
const QStringList kPictures{"radioCenter.png",    "radioHome.png",        "radioPitchDown.png", "radioPitchUp.png",
                            "radioRollLeft.png",  "radioRollRight.png",   "radioSwitchMinMax.png",
                            "radioThrottleDown.png", "radioThrottleUp.png", "radioYawLeft.png", "radioYawRight.png"};

// Joins the common parameter options with the vehicle type, in the form that Connection::connect()
// takes.
QStringList vehicleOf(const QString &type)
{
    return TuningTestVehicles::paramsOption(TuningTestVehicles::common()) + QStringList{"--type", type};
}

/// The compass rose of the fly view's instrument panel.
QQuickItem *flyViewRose()
{
    QQuickItem *panel = findVisible(window(), QStringLiteral("instrumentPanel"));
    return panel ? find(panel, QStringLiteral("compassRose")) : nullptr;
}

} // namespace

class RadioWindScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void modeThreePictures();
    void radioModeThree();
    void windOnPlanes_data();
    void windOnPlanes();
    void smallCompass();
    void withoutThePlugins();

private:
    bool _sendWind(double direction, double speed);
    bool _showFlyView();
    /// A fresh engine that reads the station's QML with the edition's copies, as the station's does.
    std::unique_ptr<QQmlEngine> _engine();

    // Kept across cases and closed once in cleanupTestCase(), not in cleanup().
    Connection _vehicle;
    // An engine does not own its URL interceptors, so this has to outlive the engines made by
    // _engine().
    CustomOverrideInterceptor _interceptor;
};

void RadioWindScreenTest::initTestCase()
{
    // Installed before the station starts, so that warnings from the start can be collected too.
    installWarningCollector();
    QVERIFY(SetupPageSupport::startStation());
}

void RadioWindScreenTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

void RadioWindScreenTest::cleanup()
{
    // Closing comes before the checks because a failed QVERIFY2 returns at once, and the windows
    // left open would then disturb the next case.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// Sends one wind message and waits until the vehicle's wind speed matches it. Only the speed is
// awaited, so a call that changed just the direction would return on the old value; windOnPlanes()
// therefore goes from 7.6 to 3.2 along with the new direction.
bool RadioWindScreenTest::_sendWind(double direction, double speed)
{
    Vehicle *vehicle = _vehicle.vehicle;
    return _vehicle.sim->send(QStringLiteral("WIND"), QJsonObject{{"direction", direction}, {"speed", speed}, {"speed_z", 0}})
           && QTest::qWaitFor([vehicle, speed] {
                  // A tolerance instead of equality, because a speed such as 7.6 has no exact
                  // binary form and changes slightly when carried as a float.
                  return std::abs(vehicle->windFactGroup()->speed()->rawValue().toDouble() - speed) < 0.01;
              }, ZvtTest::scaledMs(5000));
}

// Clicks the fly view's button, or calls the window's own method when that button is not visible.
// Both results are ignored, since the wait for a visible compass rose decides.
bool RadioWindScreenTest::_showFlyView()
{
    if (QQuickItem *fly = findVisible(window(), QStringLiteral("viewButton_fly"))) {
        (void)click(window(), fly);
    } else {
        (void)QMetaObject::invokeMethod(window(), "showFlyView");
    }
    return QTest::qWaitFor([] { return flyViewRose() != nullptr && flyViewRose()->isVisible(); }, ZvtTest::scaledMs(5000));
}

std::unique_ptr<QQmlEngine> RadioWindScreenTest::_engine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qml"));
    // Added before anything is loaded, so that the URLs of later loads pass through it.
    engine->addUrlInterceptor(&_interceptor);
    return engine;
}

void RadioWindScreenTest::modeThreePictures()
{
    for (const QString &name : kPictures) {
        QImage picture(QStringLiteral(":/Plugins/RadioSettings/img/") + name);
        // Checked before the sizes: a picture that fails to load has size 0 by 0, so two missing
        // pictures would otherwise compare as equal.
        QVERIFY2(!picture.isNull(), qPrintable(name));
        // The same size as the core's pictures of modes 1 and 2.
        QCOMPARE(picture.size(), QImage(QStringLiteral(":/qml/Zavolta/AutoPilotPlugins/Common/calibration/mode2/") + name).size());
    }
    for (const char *name : {"windPointerNew.svg", "windPointer.svg"}) {
        QVERIFY(!QImage(QStringLiteral(":/Plugins/WindDirectionpointer/img/") + QLatin1String(name)).isNull());
    }
}

// Selects mode 3 and starts a calibration just far enough to see its first help picture, then
// cancels it and turns the channel messages off again for the following cases.
void RadioWindScreenTest::radioModeThree()
{
    QVERIFY(_vehicle.connect(vehicleOf(QStringLiteral("quadrotor"))));
    QQuickItem *page = openPage(QStringLiteral("Radio"), QStringLiteral("radioSetup"));
    QVERIFY(page);
    QVERIFY(visibleIn(page, QStringLiteral("transmitterMode1")));
    QVERIFY(visibleIn(page, QStringLiteral("transmitterMode2")));
    QQuickItem *three = visibleIn(page, QStringLiteral("transmitterMode3"));
    QVERIFY(three);
    QCOMPARE(three->property("text").toString(), QStringLiteral("Mode 3"));
    QVERIFY(clickScrolled(three));
    QTRY_VERIFY(three->property("checked").toBool());
    // A calibration's first step shows the mode's picture, once the transmitter's channels come.
    QVERIFY(_vehicle.sim->command(QStringLiteral("rate RC_CHANNELS 10")));
    auto *controller = page->findChild<RadioComponentController *>();
    QVERIFY(controller);
    // The channel messages arrive over the link after the command, so the count has to reach the
    // controller's minimum before Next is clicked.
    QTRY_VERIFY_WITH_TIMEOUT(controller->channelCount() >= controller->minChannelCount(), ZvtTest::scaledMs(5000));
    QQuickItem *help = find(page, QStringLiteral("radioHelpImage"));
    QVERIFY(help);
    QVERIFY(clickScrolled(visibleIn(page, QStringLiteral("radioNextButton"))));
    QObject *zeroTrims = page->findChild<QObject *>(QStringLiteral("zeroTrimsDialog"));
    QVERIFY(zeroTrims);
    // The dialog object exists while closed, so finding it proves nothing; only its opened
    // property shows that Next has worked.
    QTRY_VERIFY(zeroTrims->property("opened").toBool());
    QVERIFY(QMetaObject::invokeMethod(zeroTrims, "accept"));
    // Only the folder is compared, which tells the plug-in's pictures from the core's without
    // fixing which picture the first step uses.
    QTRY_VERIFY(help->property("source").toString().startsWith(QLatin1String("qrc:/Plugins/RadioSettings/img/")));
    // Status 1 is Ready for a QML Image: the picture has really loaded, where the source alone
    // would also match a missing file.
    QTRY_COMPARE(help->property("status").toInt(), 1);
    QVERIFY(clickScrolled(visibleIn(page, QStringLiteral("radioCancelButton"))));
    QVERIFY(_vehicle.sim->command(QStringLiteral("rate RC_CHANNELS 0")));
}

void RadioWindScreenTest::windOnPlanes_data()
{
    // The rim column says whether the vehicle shows the pointer on the rim; the overlay is
    // expected for all three rows.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rim");
    // In this order, the vehicles of the cases before and after are reused.
    QTest::newRow("multirotor") << "quadrotor" << false;
    QTest::newRow("VTOL") << "vtol" << true;
    QTest::newRow("fixed-wing") << "fixedwing" << true;
}

void RadioWindScreenTest::windOnPlanes()
{
    QFETCH(QString, type);
    QFETCH(bool, rim);
    QVERIFY(_vehicle.connect(vehicleOf(type)));
    QVERIFY(_showFlyView());
    QVERIFY(_sendWind(90, 7.6));
    QQuickItem *rose = flyViewRose();
    QQuickItem *overlay = find(rose, QStringLiteral("windOverlay"));
    QQuickItem *pointer = find(rose, QStringLiteral("windRimPointer"));
    QVERIFY(overlay && pointer);
    QTRY_VERIFY(overlay->isVisible());
    // The overlay turns by the wind direction itself, while the rim pointer below is turned 180
    // degrees further.
    QCOMPARE(overlay->rotation(), 90.0);
    QCOMPARE(overlay->width(), rose->width() + 20);
    QCOMPARE(pointer->isVisible(), rim);
    // A multirotor ends here: its pointer exists but is hidden, so its geometry is not checked.
    if (!rim) {
        return;
    }
    const double size = rose->width();
    QCOMPARE(pointer->width(), size * 0.25);
    // 90 + 180 = 270.
    QCOMPARE(pointer->rotation(), 270.0);
    // On the rim at the east: sin(π − π/2) = 1, cos(π − π/2) ≈ 0.
    const double w = pointer->width();
    const double h = pointer->height();
    // Distance from the rose's centre to the pointer's centre. For a rose of 200 and a pointer 50
    // high it is 100 - 25 + 2 = 77, which puts a pointer 50 wide at x = 77 + 100 - 25 = 152 and y
    // = 100 - 25 = 75.
    const double reach = size / 2 - h / 2 + 2;
    QVERIFY(std::abs(pointer->x() - (reach + size / 2 - w / 2)) < 0.01);
    QVERIFY(std::abs(pointer->y() - (size / 2 - h / 2)) < 0.01);
    // The speed is cut, not rounded: 7.6 shows as 7.
    QCOMPARE(find(pointer, QStringLiteral("windSpeed"))->property("text").toString(), QStringLiteral("7"));
    // From the south-west: the pointer follows.
    QVERIFY(_sendWind(225, 3.2));
    // Retried because _sendWind() waits for the speed only. The angle is not wrapped to a full
    // turn: 225 + 180 stays 405 and does not become 45.
    QTRY_COMPARE(pointer->rotation(), 405.0);
    // 180 - 225 = -45 degrees, so the sine is about -0.71 and the cosine about 0.71: left of the
    // centre and, with y growing downwards, below it.
    const double angle = M_PI - 225 * M_PI / 180;
    QVERIFY(std::abs(pointer->x() - (std::sin(angle) * reach + size / 2 - w / 2)) < 0.01);
    QVERIFY(std::abs(pointer->y() - (std::cos(angle) * reach + size / 2 - h / 2)) < 0.01);
    QCOMPARE(find(pointer, QStringLiteral("windSpeed"))->property("text").toString(), QStringLiteral("3"));
}

// Creates the compass twice for the same fixed-wing vehicle with only the size differing, so a
// difference in the wind properties can come from the size alone.
void RadioWindScreenTest::smallCompass()
{
    QVERIFY(_vehicle.connect(vehicleOf(QStringLiteral("fixedwing"))));
    // The window's own engine, so the component sees the same import paths and overrides as the
    // running station.
    auto *engine = qmlEngine(window()->contentItem());
    QVERIFY(engine);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qml/Zavolta/FlightMap/Widgets/CompassRose.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // A vehicle list's small compass (three font heights or less) and a full-size one.
    std::unique_ptr<QObject> small(component.createWithInitialProperties(
        {{"size", 30}, {"vehicle", QVariant::fromValue<QObject *>(_vehicle.vehicle)}}));
    std::unique_ptr<QObject> large(component.createWithInitialProperties(
        {{"size", 120}, {"vehicle", QVariant::fromValue<QObject *>(_vehicle.vehicle)}}));
    QVERIFY(small && large);
    QVERIFY(!small->property("windAvailable").toBool());
    QVERIFY(!small->property("windRim").toBool());
    QVERIFY(large->property("windAvailable").toBool());
    QVERIFY(large->property("windRim").toBool());
}

// Deletes the two plug-ins for the rest of the process and nothing brings them back. Qt Test runs
// the slots in the order of their declaration, so a case that needs the plug-ins has to be
// declared before this one.
void RadioWindScreenTest::withoutThePlugins()
{
    QVERIFY(_vehicle.connect(vehicleOf(QStringLiteral("fixedwing"))));
    for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
        if (plugin && (plugin->pluginName() == QLatin1String("RadioSettings")
                       || plugin->pluginName() == QLatin1String("WindDirectionpointer"))) {
            delete plugin;
        }
    }
    // A new engine, because the window's engine keeps the components it has already loaded.
    // Declared before the components and objects below, it is destroyed after them.
    std::unique_ptr<QQmlEngine> engine = _engine();
    QQmlComponent rose(engine.get(), QUrl(QStringLiteral("qrc:/qml/Zavolta/FlightMap/Widgets/CompassRose.qml")));
    QVERIFY2(rose.isReady(), qPrintable(rose.errorString()));
    std::unique_ptr<QObject> compass(rose.createWithInitialProperties(
        {{"size", 120}, {"vehicle", QVariant::fromValue<QObject *>(_vehicle.vehicle)}}));
    QVERIFY(compass);
    QVERIFY(!compass->property("windAvailable").toBool());
    QVERIFY(!compass->property("windRim").toBool());

    QQmlComponent radio(engine.get(), QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/RadioComponent.qml")));
    QVERIFY2(radio.isReady(), qPrintable(radio.errorString()));
    std::unique_ptr<QObject> page(radio.create());
    QVERIFY(page);
    QVERIFY(!page->property("mode3Available").toBool());
    auto *item = qobject_cast<QQuickItem *>(page.get());
    QVERIFY(item);
    // Finding mode 2 shows that the page was built and the search works, which gives the missing
    // mode 3 its meaning.
    QVERIFY(find(item, QStringLiteral("transmitterMode2")));
    QVERIFY(!find(item, QStringLiteral("transmitterMode3")));
}

ZVT_SCREEN_TEST_MAIN(RadioWindScreenTest)

#include "RadioWindScreenTest.moc"
