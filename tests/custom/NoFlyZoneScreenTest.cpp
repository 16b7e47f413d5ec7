// The no-fly-zone layers in the assembled station's window under Xvfb: the grey over a map outside the authorised
// areas, a take-off confirmation cancelled outside them with the simulated ArduPilot vehicle, the click on banner 4
// that fits the fly map to the authorised areas, one banner layer per view, and the "Limit" settings page.
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "FlyViewSettings.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WarmingMsg.h"
#include "ZvtApplication.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtQuickMap.h"
#include "ZvtSimVehicle.h"
#include "ZvtQuickMap.h"
#include "MavlinkActionsSettings.h"

#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <QtPositioning/QGeoRectangle>
#include <QtTest/QtTest>

using namespace ScreenTest;
using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

const QGeoCoordinate kHome(46.5191, 6.5668, 402.0);
constexpr int kCommandArm = 400;
constexpr int kCommandTakeoff = 22;
constexpr int kCommandReposition = 192;

bool greyish(const QColor &c)
{
    return c.red() > 0xa8 && c.green() > 0xa8 && c.blue() > 0xa8 && qAbs(c.red() - c.blue()) < 24;
}

} // namespace

class NoFlyZoneScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void oneBannerLayerPerView();
    void licenseZonesGreyTheMap();
    void takeoffShownAgainConfirms();
    void takeoffOutsideAuthorisedAreas();
    void toolbarArmInsideZone();
    void toolbarArmFarFromTheMap();
    void guidedAltitudeClampedToTheLimit();
    void limitPage();
    void gotoWithoutConfirmationRefused();
    void actionButtonRepositionRefused();
    void toolbarArmWithoutPosition();
    void toolbarArmInFarCentredZone();
    // Last: it closes the window.
    void closeAsksTheManagerFirst();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    NoFlyZoneManager *_manager() const { return NoFlyZoneManager::instance(); }
    NoFlyZoneSettings *_settings() const { return _manager()->noFlyZoneSettings(); }
    QColor _pixel(QQuickItem *item, double fx, double fy);
    void _showView(const QString &name);
    /// Connects the simulated vehicle once, with these options for its start.
    bool _connectVehicle(const QStringList &options = {}, bool withPosition = true);
    /// The visible button with this text.
    QQuickItem *_button(const QString &text) const;
    bool _moveVehicle(const QGeoCoordinate &target);
    /// The COMMAND_LONGs of this command (and first parameter, unless negative) the vehicle received.
    int _commands(int command, int param1 = -1) const;
    /// "Arm", then "Confirm" in the toolbar's armed indicator.
    void _armFromToolbar();
    void _writeZone(const QString &name, const QGeoCoordinate &centre);
    void _removeZones();
    /// Takes off (guided, 10 m) so that the map's guided actions are offered; the map at zoom 16 on the vehicle.
    void _flying();
    void _landed();
    /// Clicks the fly map at (fx, fy) of its size and picks the menu item; the coordinate clicked.
    QGeoCoordinate _mapMenu(double fx, double fy, const QString &menuItem);

    QTemporaryDir _save;
    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

QColor NoFlyZoneScreenTest::_pixel(QQuickItem *item, double fx, double fy)
{
    if (!waitForFrame(_window())) {
        return {};
    }
    const QImage image = _window()->grabWindow();
    const QPointF point = item->mapToScene(QPointF(item->width() * fx, item->height() * fy)) * _window()->devicePixelRatio();
    return image.pixelColor(point.toPoint());
}

void NoFlyZoneScreenTest::_showView(const QString &name)
{
    QVERIFY(QMetaObject::invokeMethod(_window(), "showView", Q_ARG(QVariant, name)));
    QVERIFY(waitForFrame(_window()));
}

bool NoFlyZoneScreenTest::_connectVehicle(const QStringList &options, bool withPosition)
{
    if (_vehicle) {
        return true;
    }
    // The station's link takes its port before the vehicle starts, so no other test is handed it meanwhile.
    _config = VehicleTest::connectSimVehicle(_sim, QStringList{"--rate", "10", "--autopilot", "ardupilot", "--type", "quadrotor"}
                                                       + options,
                                             QStringLiteral("SimLink"));
    if (!_config
        || !QTest::qWaitFor([this]() { return (_vehicle = MultiVehicleManager::instance()->getVehicleById(1)) != nullptr; },
                            ZvtTest::scaledMs(15000))
        || !QTest::qWaitFor([this, withPosition]() {
               return _vehicle->isInitialConnectComplete() && (!withPosition || _vehicle->coordinate().isValid());
           }, ZvtTest::scaledMs(60000))) {
        return false;
    }
    (void)dismissMessages(_window());
    return true;
}

QQuickItem *NoFlyZoneScreenTest::_button(const QString &text) const
{
    const QList<QQuickItem *> found = itemsWhere(_window()->contentItem(), [&text](const QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->isVisible() && item->width() > 0
               && item->property("text").toString() == text;
    });
    return found.value(0);
}

bool NoFlyZoneScreenTest::_moveVehicle(const QGeoCoordinate &target)
{
    return _sim.setState(QJsonObject{{"lat", target.latitude()}, {"lon", target.longitude()}})
           && QTest::qWaitFor([&]() { return _vehicle->coordinate().distanceTo(target) < 1.0; }, ZvtTest::scaledMs(10000));
}

int NoFlyZoneScreenTest::_commands(int command, int param1) const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += int(m.number(QStringLiteral("command"))) == command && (param1 < 0 || int(m.number(QStringLiteral("param1"))) == param1);
    }
    return count;
}

void NoFlyZoneScreenTest::initTestCase()
{
    QVERIFY(_save.isValid());
    QVERIFY(startStation());
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    QVERIFY(_manager());
    _manager()->loadNoFlyZoneData();
    _manager()->loadFlyZoneData();
}

void NoFlyZoneScreenTest::cleanupTestCase()
{
    _settings()->setEnableLicenseZone(false);
    if (_config) {
        LinkManager::instance()->disconnectAll();
        QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count() == 0, ZvtTest::scaledMs(10000));
    }
}

void NoFlyZoneScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void NoFlyZoneScreenTest::oneBannerLayerPerView()
{
    // The plan view reported its controller twice at start (itself and through the main window's globals).
    // The plan view is made after the first frame, once the flight map's first tiles are in.
    QQuickItem *planView = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((planView = find(_window(), QStringLiteral("planView"))),
                             ZvtTest::scaledMs(ZvtApplication::maxWaitForTilesMs + 10000));
    QQuickItem *flyView = find(_window(), QStringLiteral("flyView"));
    QVERIFY(flyView);
    QTRY_COMPARE(items(planView, QStringLiteral("noFlyZoneWarningLayer")).size(), 1);
    QCOMPARE(items(flyView, QStringLiteral("noFlyZoneWarningLayer")).size(), 1);
    QCOMPARE(_manager()->planViewBannerLayer()->property("isPlanView").toBool(), true);
    QCOMPARE(_manager()->flyViewBannerLayer()->property("isPlanView").toBool(), false);
    // A plan view made again replaces its layer.
    QObject *controller = planView->property("planMasterController").value<QObject *>();
    QPointer<QQuickItem> first = _manager()->planViewBannerLayer();
    _manager()->setPlanMasterControllerPlanView(controller);
    _manager()->setPlanMasterControllerPlanView(controller);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(items(planView, QStringLiteral("noFlyZoneWarningLayer")).size(), 1);
    // The zone layer is on the fly map.
    QVERIFY(find(_window(), QStringLiteral("noFlyZoneLayer")));
}

void NoFlyZoneScreenTest::licenseZonesGreyTheMap()
{
    _showView(QStringLiteral("fly"));
    QQuickItem *map = find(_window(), QStringLiteral("flightMap"));
    QQuickItem *overlay = find(_window(), QStringLiteral("licenseZoneOverlay"));
    QVERIFY(map && overlay);
    QVERIFY(!overlay->isVisible());
    map->setProperty("zoomLevel", 14);
    map->setProperty("center", QVariant::fromValue(kHome));
    // The tiles of the new view are in: the colour before stays until the grey comes.
    auto *tiled = qobject_cast<ZvtQuickMap *>(map);
    QVERIFY(tiled);
    for (int frame = 0; frame < 2; ++frame) {
        QVERIFY(waitForFrame(_window()));
        QTRY_VERIFY_WITH_TIMEOUT(tiled->tiledMap() && tiled->tiledMap()->pendingTiles().isEmpty(), ZvtTest::scaledMs(15000));
    }
    const QColor before = _pixel(map, 0.5, 0.5);
    const QColor corner = _pixel(map, 0.95, 0.95);
    QVERIFY(before.isValid());
    // On with no authorised area: the whole map greyed at 0.7.
    _settings()->setEnableLicenseZone(true);
    QTRY_VERIFY(overlay->isVisible());
    QCOMPARE(overlay->opacity(), 0.7);
    QCOMPARE(overlay->size(), map->size());
    QTRY_VERIFY2(greyish(_pixel(map, 0.5, 0.5)) && _pixel(map, 0.5, 0.5) != before, qPrintable(_pixel(map, 0.5, 0.5).name()));
    QVERIFY(greyish(_pixel(map, 0.95, 0.95)) && _pixel(map, 0.95, 0.95) != corner);
    // An authorised area around the map centre is cut out of the grey.
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/FlyZone/here.kml"),
                                         offsets(kHome, {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}})));
    _manager()->loadFlyZoneData();
    QTRY_COMPARE(_pixel(map, 0.5, 0.5), before);
    QVERIFY(_pixel(map, 0.95, 0.95) != corner);
    _settings()->setEnableLicenseZone(false);
    QTRY_VERIFY(!overlay->isVisible());
}

void NoFlyZoneScreenTest::takeoffOutsideAuthorisedAreas()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());

    // The only authorised area lies 5 km north of the vehicle.
    QDir(_save.path() + QStringLiteral("/data/FlyZone")).removeRecursively();
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/FlyZone/far.kml"),
                                         offsets(kHome, {{-500, 5000}, {500, 5000}, {500, 6000}, {-500, 6000}})));
    _manager()->loadFlyZoneData();
    _settings()->setEnableLicenseZone(true);

    QQuickItem *takeoff = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((takeoff = findVisible(_window(), QStringLiteral("guided_takeoff"))), ZvtTest::scaledMs(15000));
    QObject *dialog = _window()->findChild<QObject *>(QStringLiteral("guidedConfirmDialog"));
    QVERIFY(dialog);
    QVERIFY(click(_window(), takeoff));
    // The dialog opens, the zone layer reports it, and the manager cancels it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool() && _manager()->warmingMsg4()->visible(), ZvtTest::scaledMs(5000));
    const QString refusal = QStringLiteral("Detectedvehicle not within the authorized area, cannot arm takeoff, click here to view "
                                           "the authorization area.");
    QCOMPARE(_manager()->warmingMsg4()->msg(), refusal);
    QVERIFY(_manager()->warmingMsg4()->updateMap());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("noFlyZonePopup4")));

    // The click on the banner fits the fly map to the authorised areas and stops it following the vehicle.
    QQuickItem *map = find(_window(), QStringLiteral("flightMap"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("noFlyZonePopup4"))));
    QTRY_VERIFY(!_manager()->warmingMsg4()->visible());
    QVERIFY(!_manager()->warmingMsg4()->updateMap());
    QCOMPARE(map->property("_disableVehicleTracking").toBool(), true);
    const QGeoCoordinate areaCentre = offset(kHome, 0, 5500);
    QTRY_VERIFY(map->property("center").value<QGeoCoordinate>().distanceTo(areaCentre) < 150);
    const QGeoShape region = map->property("visibleRegion").value<QGeoShape>();
    QVERIFY(region.contains(offset(kHome, -450, 5050)) && region.contains(offset(kHome, 450, 5950)));
    QVERIFY(!region.contains(kHome));
    _settings()->setEnableLicenseZone(false);
}

void NoFlyZoneScreenTest::_writeZone(const QString &name, const QGeoCoordinate &centre)
{
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0/%1.kml").arg(name),
                                         offsets(centre, {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}})));
    _manager()->loadNoFlyZoneData();
}

void NoFlyZoneScreenTest::_armFromToolbar()
{
    QQuickItem *indicator = findVisible(_window(), QStringLiteral("armedIndicator"));
    QVERIFY(indicator);
    QVERIFY(click(_window(), indicator));
    QQuickItem *arm = nullptr;
    QTRY_VERIFY((arm = _button(QStringLiteral("Arm"))));
    QVERIFY(click(_window(), arm));
    QQuickItem *confirm = nullptr;
    QTRY_VERIFY((confirm = _button(QStringLiteral("Confirm"))));
    QVERIFY(click(_window(), confirm));
    QTRY_VERIFY(!_button(QStringLiteral("Confirm")));
}

// "No Arming" inside a no-fly zone holds for the toolbar's arm as for the guided confirmations.
void NoFlyZoneScreenTest::toolbarArmInsideZone()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());
    QVERIFY(_moveVehicle(kHome));
    _writeZone(QStringLiteral("here"), kHome);
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledArmdForNoFly(false);
    const int armed = _commands(kCommandArm, 1);
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    _armFromToolbar();
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QCOMPARE(banner->msg(), QStringLiteral("Detectedvehicle current position in No-Fly zone \"here\",  cannot arm."));
    QTest::qWait(ZvtTest::scaledMs(1500));
    QCOMPARE(_commands(kCommandArm, 1), armed);
    QVERIFY(!_vehicle->armed());

    // Arming allowed inside zones: the same clicks arm the vehicle.
    _settings()->setEnabledArmdForNoFly(true);
    banner->setVisible(false);
    _armFromToolbar();
    QTRY_VERIFY_WITH_TIMEOUT(_commands(kCommandArm, 1) == armed + 1 && _vehicle->armed(), ZvtTest::scaledMs(5000));
    QVERIFY(!banner->visible());
    _vehicle->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), ZvtTest::scaledMs(5000));

    _settings()->setEnabledArmdForNoFly(false);
    _settings()->setEnabledControlForNoFly(false);
    QVERIFY(QDir(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0")).removeRecursively());
    _manager()->loadNoFlyZoneData();
}

// A vehicle far from where the map looks is tested against the zones around itself.
void NoFlyZoneScreenTest::toolbarArmFarFromTheMap()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());
    QQuickItem *map = find(_window(), QStringLiteral("flightMap"));
    QVERIFY(map);
    map->setProperty("_disableVehicleTracking", true);
    map->setProperty("center", QVariant::fromValue(kHome));
    QTRY_VERIFY(_manager()->flightMapPosition().distanceTo(kHome) < 1.0);
    const QGeoCoordinate far = offset(kHome, 300000, 0);
    _writeZone(QStringLiteral("far"), far);
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledWarningForNoFly(true);
    _settings()->setEnabledArmdForNoFly(false);
    const int armed = _commands(kCommandArm, 1);
    QTest::qWait(ZvtTest::scaledMs(500)); // the list around the map centre is built
    QVERIFY(_moveVehicle(far));
    QVERIFY(_manager()->flightMapPosition().distanceTo(kHome) < 1.0);
    // The in-flight cycle sees it inside the zone (the red glow of a vehicle on the ground) ...
    QTRY_VERIFY_WITH_TIMEOUT(_manager()->warmingMsg1()->visible(), ZvtTest::scaledMs(3000));
    // ... and the toolbar's arm is refused.
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    _armFromToolbar();
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QCOMPARE(banner->msg(), QStringLiteral("Detectedvehicle current position in No-Fly zone \"far\",  cannot arm."));
    QTest::qWait(ZvtTest::scaledMs(1000));
    QCOMPARE(_commands(kCommandArm, 1), armed);
    banner->setVisible(false);

    QVERIFY(_moveVehicle(kHome));
    QTRY_VERIFY_WITH_TIMEOUT(!_manager()->warmingMsg1()->visible(), ZvtTest::scaledMs(3000));
    _settings()->setEnabledWarningForNoFly(false);
    _settings()->setEnabledControlForNoFly(false);
    QVERIFY(QDir(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0")).removeRecursively());
    _manager()->loadNoFlyZoneData();
}

// A take-off confirmation held back for want of a position comes back by itself once the position is known, and
// its Confirm takes off.
void NoFlyZoneScreenTest::takeoffShownAgainConfirms()
{
    _showView(QStringLiteral("fly"));
    // The vehicle starts with no position of its own.
    QVERIFY(_connectVehicle({"--set", "state.lat=0", "--set", "state.lon=0"}, false));
    QVERIFY(_vehicle->coordinate().latitude() == 0.0 || !_vehicle->coordinate().isValid());
    QQuickItem *takeoff = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((takeoff = findVisible(_window(), QStringLiteral("guided_takeoff"))), ZvtTest::scaledMs(15000));
    QObject *dialog = _window()->findChild<QObject *>(QStringLiteral("guidedConfirmDialog"));
    QVERIFY(dialog);
    QVERIFY(click(_window(), takeoff));
    // Opened, reported, cancelled.
    QTRY_VERIFY_WITH_TIMEOUT(!_manager()->confirmationShown() && !dialog->property("visible").toBool(), ZvtTest::scaledMs(5000));
    QTest::qWait(ZvtTest::scaledMs(1500));
    QVERIFY(!dialog->property("visible").toBool());
    QCOMPARE(_commands(kCommandTakeoff), 0);

    // On the ground at the known place (relative altitude 0) the dialog is shown again; Confirm takes off.
    QVERIFY(_moveVehicle(kHome));
    QQuickItem *confirm = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((confirm = findVisible(_window(), QStringLiteral("guidedConfirm"))), ZvtTest::scaledMs(3000));
    QVERIFY(click(_window(), confirm));
    QTRY_VERIFY_WITH_TIMEOUT(_commands(kCommandTakeoff) == 1, ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), ZvtTest::scaledMs(10000));
    // Back on the ground for the cases after.
    _vehicle->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), ZvtTest::scaledMs(5000));
    QVERIFY(_sim.setState(QJsonObject{{"relativeAlt", 0}}));
}

// With "No Path Exceeding Limit" the change-altitude slider ends at the global height limit.
void NoFlyZoneScreenTest::guidedAltitudeClampedToTheLimit()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());
    _settings()->setGlobalMaxHeight(60);
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(true);
    _vehicle->setArmed(true, true);
    QQuickItem *change = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((change = findVisible(_window(), QStringLiteral("guided_changeAltitude"))), ZvtTest::scaledMs(10000));
    QVERIFY(click(_window(), change));
    QQuickItem *slider = nullptr;
    QTRY_VERIFY((slider = findVisible(_window(), QStringLiteral("guidedAltitude"))));
    QCOMPARE(slider->property("to").toDouble(), 60.0);
    // The in-flight cycle hides the banner again within a second while no fly warning is on, so what it
    // showed is kept as it is shown.
    WarmingMsg *banner = _manager()->warmingMsg4();
    QStringList shown;
    const QMetaObject::Connection keep = connect(banner, &WarmingMsg::msgChanged, this, [&] {
        if (banner->visible() && !banner->msg().isEmpty()) {
            shown.append(banner->msg());
        }
    });
    // Dragged to its end it stops at the limit.
    QVERIFY(waitForFrame(_window()));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(slider, 0.995, 0.5));
    QTRY_VERIFY(slider->property("value").toDouble() > 50.0);
    QVERIFY(slider->property("value").toDouble() <= 60.0);
    // At the limit the banner says why it stops there.
    const QString why = QStringLiteral("The change in height cannot exceed the global maximum value(height limit60meter).");
    QTRY_VERIFY2(std::any_of(shown.cbegin(), shown.cend(), [&](const QString &text) { return text.endsWith(why); }),
                 qPrintable(shown.join(QStringLiteral(" | "))));
    disconnect(keep);
    banner->setVisible(false);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("guidedCancel"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("guidedConfirm")));

    // Without the limit it runs to the fly view's maximum.
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(false);
    QVERIFY(click(_window(), change));
    QTRY_VERIFY((slider = findVisible(_window(), QStringLiteral("guidedAltitude"))));
    QCOMPARE(slider->property("to").toDouble(),
             SettingsManager::instance()->flyViewSettings()->guidedMaximumAltitude()->rawValue().toDouble());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("guidedCancel"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("guidedConfirm")));
    _settings()->setGlobalMaxHeight(120);
    _vehicle->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), ZvtTest::scaledMs(5000));
}

void NoFlyZoneScreenTest::limitPage()
{
    _showView(QStringLiteral("settings"));
    // The page list holds "Limit" (below the window's edge here): opened as its entry opens it.
    QVERIFY(find(_window(), QStringLiteral("settingsPage_Limit")));
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(find(_window(), QStringLiteral("settingsView")), "showPage", Q_RETURN_ARG(QVariant, shown),
                                      Q_ARG(QVariant, QStringLiteral("Limit"))));
    QVERIFY(shown.toBool());
    QQuickItem *notControl = nullptr;
    QTRY_VERIFY((notControl = findVisible(_window(), QStringLiteral("notControlForNoFly"))));
    _settings()->setEnabledControlForNoFly(false);
    QTRY_VERIFY(notControl->property("checked").toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("licenseZoneGroup")));
    // Unticking "Not control(Only show zone)" ticks the three boxes below it; the file holds all four.
    QVERIFY(click(_window(), notControl));
    QTRY_VERIFY(_settings()->enabledControlForNoFly());
    for (const char *name : {"enabledWarningForNoFly", "noArmingForNoFly", "noPathCrossingForNoFly"}) {
        QTRY_VERIFY2(findVisible(_window(), QLatin1String(name))->property("checked").toBool(), name);
    }
    const QVariantMap file = SettingsTest::settingsFileContents();
    QCOMPARE(file.value(QStringLiteral("NoFlyZone/enabledControlForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(QStringLiteral("NoFlyZone/enabledWarningForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(QStringLiteral("NoFlyZone/enabledArmdForNoFly")).toString(), QStringLiteral("false"));
    QCOMPARE(file.value(QStringLiteral("NoFlyZone/enabledMissionAcrosForNoFly")).toString(), QStringLiteral("false"));
    // Six presses on the page reveal the authorised-area group.
    QQuickItem *background = find(_window(), QStringLiteral("noFlyZoneSetupBackground"));
    QVERIFY(background && waitForFrame(_window()));
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(background, 0.9, 0.98));
    }
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("licenseZoneGroup")));
    // Leaving the page hides it again.
    _showView(QStringLiteral("fly"));
    QTRY_VERIFY(!_settings()->visibleLicenseZoneSettings());
}

void NoFlyZoneScreenTest::closeAsksTheManagerFirst()
{
    QVariant zones;
    QVERIFY(QMetaObject::invokeMethod(_window(), "_noFlyZone", Q_RETURN_ARG(QVariant, zones)));
    QCOMPARE(zones.value<QObject *>(), static_cast<QObject *>(_manager()));
    // The close: the manager gives the vehicles back what it changed (its timer stops for good), then the window goes.
    QVERIFY(_vehicle && _manager()->flyTimerActive());
    QVERIFY(QMetaObject::invokeMethod(_window(), "_finishClose"));
    QVERIFY(!_manager()->flyTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(!_window()->isVisible(), ZvtTest::scaledMs(5000));
}

void NoFlyZoneScreenTest::_removeZones()
{
    _settings()->setEnabledControlForNoFly(false);
    (void)QDir(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0")).removeRecursively();
    _manager()->loadNoFlyZoneData();
    _manager()->warmingMsg4()->setVisible(false);
}

void NoFlyZoneScreenTest::_flying()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());
    QVERIFY(_moveVehicle(kHome));
    _vehicle->guidedModeTakeoff(10);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), ZvtTest::scaledMs(10000));
    QQuickItem *guided = find(_window(), QStringLiteral("guidedActions"));
    QVERIFY(guided);
    QTRY_VERIFY_WITH_TIMEOUT(guided->property("gotoAvailable").toBool(), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->guidedMode(), ZvtTest::scaledMs(10000));
    auto *map = find<ZvtQuickMap>(_window(), QStringLiteral("flightMap"));
    QVERIFY(map);
    map->setProperty("_disableVehicleTracking", true);
    map->setZoomLevel(16);
    map->setProperty("center", QVariant::fromValue(kHome));
    QVERIFY(waitForFrame(_window()));
}

void NoFlyZoneScreenTest::_landed()
{
    QVERIFY(_sim.setState(QJsonObject{{"relativeAlt", 0}}));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->pendingCommandCount() == 0, ZvtTest::scaledMs(5000));
    _vehicle->setArmed(false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), ZvtTest::scaledMs(5000));
    (void)dismissMessages(_window());
}

QGeoCoordinate NoFlyZoneScreenTest::_mapMenu(double fx, double fy, const QString &menuItem)
{
    auto *map = find<ZvtQuickMap>(_window(), QStringLiteral("flightMap"));
    const QPointF tapped(map->width() * fx, map->height() * fy);
    const QGeoCoordinate target = map->toCoordinate(tapped);
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&]() { return (item = findVisible(_window(), menuItem)); }, ZvtTest::scaledMs(5000))
        || !click(_window(), item)) {
        return QGeoCoordinate();
    }
    return target;
}

// With "Require confirmation for Go To in Guided mode" off the go-to goes without a dialog: into a zone it is
// refused all the same, with the reason on the banner.
void NoFlyZoneScreenTest::gotoWithoutConfirmationRefused()
{
    FlyViewSettings *fly = SettingsManager::instance()->flyViewSettings();
    _flying();
    const auto restore = qScopeGuard([&]() {
        fly->goToLocationRequiresConfirmInGuided()->setRawValue(true);
        _removeZones();
        _landed();
    });
    fly->goToLocationRequiresConfirmInGuided()->setRawValue(false);
    auto *map = find<ZvtQuickMap>(_window(), QStringLiteral("flightMap"));
    const QGeoCoordinate target = map->toCoordinate(QPointF(map->width() * 0.15, map->height() * 0.5));
    QVERIFY2(target.distanceTo(kHome) > 450 && target.distanceTo(kHome) < 900, qPrintable(QString::number(target.distanceTo(kHome))));
    _writeZone(QStringLiteral("target"), target);
    _settings()->setEnabledControlForNoFly(true);
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    const int before = int(_sim.received().size());
    QVERIFY(_mapMenu(0.15, 0.5, QStringLiteral("menuGoTo")).isValid());
    QVERIFY(!findVisible(_window(), QStringLiteral("guidedConfirm")));
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QVERIFY2(banner->msg().contains(QStringLiteral("flight path will enter No-Fly zone \"target\"")), qPrintable(banner->msg()));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle));
    for (qsizetype i = before; i < _sim.received().size(); ++i) {
        const ZvtSimVehicle::Message &m = _sim.received().at(i);
        QVERIFY2(!(m.name.startsWith(QLatin1String("COMMAND")) && int(m.number(QStringLiteral("command"))) == kCommandReposition),
                 "a reposition reached the vehicle");
        QVERIFY2(!(m.name == QLatin1String("MISSION_ITEM") && int(m.number(QStringLiteral("current"))) == 2),
                 "a guided waypoint reached the vehicle");
    }
}

// A MAVLink action button that sends DO_REPOSITION into a zone meets the same gate as the guided actions.
void NoFlyZoneScreenTest::actionButtonRepositionRefused()
{
    _flying();
    const QGeoCoordinate target = offset(kHome, 600, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("actions.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"fileType": "MavlinkActions", "version": 1, "actions": [
        {"label": "Over there", "description": "Moves the vehicle", "mavCmd": 192, "param1": -1, "param5": %1, "param6": %2, "param7": 420}]})")
                   .arg(target.latitude(), 0, 'f', 7)
                   .arg(target.longitude(), 0, 'f', 7)
                   .toUtf8());
    file.close();
    Fact *fact = SettingsManager::instance()->mavlinkActionsSettings()->flyViewActionsFile();
    const auto restore = qScopeGuard([&]() {
        fact->setRawValue(QString());
        _removeZones();
        _landed();
    });
    fact->setRawValue(path);
    _writeZone(QStringLiteral("there"), target);
    _settings()->setEnabledControlForNoFly(true);
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(_window(), QStringLiteral("mavlinkAction_0"))));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle));
    QCOMPARE(_commands(kCommandReposition), 0);

    // Outside the zone the same button sends it.
    _removeZones();
    QVERIFY(click(_window(), button));
    QTRY_VERIFY_WITH_TIMEOUT(_commands(kCommandReposition) == 1, ZvtTest::scaledMs(10000));
}

// The toolbar's arm of a vehicle whose position is not known is refused: nothing reaches it.
void NoFlyZoneScreenTest::toolbarArmWithoutPosition()
{
    _showView(QStringLiteral("fly"));
    VehicleTestPeer peer(QStringLiteral("BlindLink"));
    // Its connection sequence runs through at once: plans answered empty, commands refused.
    peer.setAnswerPlans(true);
    peer.setRefuseCommands(true);
    Vehicle *blind = VehicleTest::connectVehicle(&peer, 9, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_QUADROTOR);
    QVERIFY(blind);
    QTRY_VERIFY_WITH_TIMEOUT(blind->isInitialConnectComplete(), ZvtTest::scaledMs(20000));
    (void)dismissMessages(_window());
    const auto restore = qScopeGuard([&]() {
        if (_vehicle) {
            MultiVehicleManager::instance()->setActiveVehicle(_vehicle);
        }
        peer.closeLink();
        QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(9), ZvtTest::scaledMs(10000));
        _settings()->setEnabledControlForNoFly(false);
    });
    MultiVehicleManager::instance()->setActiveVehicle(blind);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), blind);
    QVERIFY(!blind->coordinate().isValid());
    // With the zones enforced the in-flight cycle leaves banner 4 up.
    _settings()->setEnabledControlForNoFly(true);
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    peer.clearReceived();
    _armFromToolbar();
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QVERIFY2(banner->msg().contains(QStringLiteral("position unknown")), qPrintable(banner->msg()));
    // What the peer got meanwhile holds no arm.
    blind->sendMavCommand(blind->defaultComponentId(), MAV_CMD_NAV_RETURN_TO_LAUNCH, false);
    QVERIFY(peer.waitFor([](const mavlink_message_t &m) {
        return m.msgid == MAVLINK_MSG_ID_COMMAND_LONG && mavlink_msg_command_long_get_command(&m) == MAV_CMD_NAV_RETURN_TO_LAUNCH;
    }, ZvtTest::scaledMs(5000)));
    for (const mavlink_message_t &m : peer.received(MAVLINK_MSG_ID_COMMAND_LONG)) {
        QVERIFY(mavlink_msg_command_long_get_command(&m) != MAV_CMD_COMPONENT_ARM_DISARM);
    }
    banner->setVisible(false);
}

// A corridor that holds the vehicle but is centred 290 km away is found: the toolbar's arm is refused.
void NoFlyZoneScreenTest::toolbarArmInFarCentredZone()
{
    _showView(QStringLiteral("fly"));
    QVERIFY(_connectVehicle());
    QVERIFY(_moveVehicle(kHome));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0/corridor.kml"),
                                         offsets(kHome, {{-1000, -1000}, {580000, -1000}, {580000, 1000}, {-1000, 1000}})));
    _manager()->loadNoFlyZoneData();
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledArmdForNoFly(false);
    const auto restore = qScopeGuard([&]() { _removeZones(); });
    WarmingMsg *banner = _manager()->warmingMsg4();
    banner->setVisible(false);
    const int armed = _commands(kCommandArm, 1);
    _armFromToolbar();
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QVERIFY2(banner->msg().contains(QStringLiteral("\"corridor\"")), qPrintable(banner->msg()));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle));
    QCOMPARE(_commands(kCommandArm, 1), armed);
    QVERIFY(!_vehicle->armed());
}

ZVT_SCREEN_TEST_MAIN(NoFlyZoneScreenTest)

#include "NoFlyZoneScreenTest.moc"
