// The fly view as an operator flies, in a real window against a simulated PX4 vehicle: an uploaded mission is
// drawn with its numbered items, the vehicle's current item and home; the map zooms, shows its scale, comes back
// to the vehicle from its control and keeps it centred while the setting asks; the compass is north-up or turns
// with the nose as its setting says.
#include "FlightMapSettings.h"
#include "AppSettings.h"
#include "FactValueGrid.h"
#include "BatteryIndicatorSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "InstrumentValueData.h"
#include "QmlObjectListModel.h"
#include "LinkManager.h"
#include "MapViewTestSupport.h"
#include "MavlinkActionsSettings.h"
#include "MavlinkSettings.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "WarmingMsg.h"
#include "../custom/NoFlyZoneTestFiles.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtQuickMap.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QStyleHints>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>
#include <utility>

using namespace ScreenTest;

namespace {

/// Why the banner's text item does not draw this text as plain text on one line (its drawn size against the
/// text's own in the item's font); empty when it does.
QString notDrawnAsPlainText(QQuickItem *banner, const QString &text)
{
    QQuickItem *label = nullptr;
    // The banner's direct children are searched, and the last match is taken. A child without a
    // text property reads as an empty string, so it does not match the texts asked for here.
    for (QQuickItem *child : banner->childItems()) {
        if (child->property("text").toString() == text) {
            label = child;
        }
    }
    // messagesShownAsTheyCome() looks for the words "no item" at the start of this reason to tell
    // a text that has not come yet from one that is drawn wrongly. Keep the beginning if the
    // message changes.
    if (!label) {
        return QStringLiteral("no item holds \"%1\" but \"%2\"").arg(text, firstTexts(banner));
    }
    const QFontMetricsF metrics(label->property("font").value<QFont>());
    const qreal width = label->property("contentWidth").toReal();
    const qreal height = label->property("contentHeight").toReal();
    // Text taken as markup loses its tags and comes out narrower than its plain advance, or taller
    // with a larger font. With an advance of 300, an average character of 8 and a line height of
    // 20, widths from 284 to 316 and heights up to 30 pass, so a second line fails.
    const qreal expected = metrics.horizontalAdvance(text);
    if (std::abs(width - expected) > 2 * metrics.averageCharWidth() || height > 1.5 * metrics.height()) {
        return QStringLiteral("drawn %1x%2, the text is %3x%4").arg(width).arg(height).arg(expected).arg(metrics.height());
    }
    return QString();
}

} // namespace

namespace {

// Start and home of the simulated vehicle, with the altitude in metres. The waypoints are laid out
// from it, and the cases that move the vehicle by a fixed offset bring it back here.
const QGeoCoordinate kHome(47.3977, 8.5456, 488.0);

} // namespace

// The cases share one window, one simulated PX4 vehicle and one uploaded mission. A failed QVERIFY
// returns from a case at once, so changed settings are put back by qScopeGuard objects, which run
// on that path too; without them one failure would spread to the cases after it.
class FlyViewFlyingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // The five longest cases first, then the shortcuts with their two long presses first: the program runs as
    // seven parts that share its cases out in turn, so that each of these seven starts a part of its own.
    void everyArduPilotModeReachable_data();
    void everyArduPilotModeReachable();
    void telemetryCellBandsEdited();
    void telemetryCellIconChosen();
    void shortcutsOpenViews_data();
    void shortcutsOpenViews();
    void missionAndHomeShown();
    void mapControls();
    void keepCentredOnVehicle();
    void compassFollowsNoseUpSetting();
    void telemetryBarShowsPresets();
    void telemetryCellEdited();
    void telemetryBarTakesItsClicks();
    void telemetrySettingsApplied_data();
    void telemetrySettingsApplied();
    void mavlinkActionsSent();
    void orbitCircleIntoZoneRefused();
    void controlRequestedAndHandedOver();
    void panelsFollowSettings_data();
    void panelsFollowSettings();
    void messagesShownAsTheyCome();
    void batteryIndicatorFollowsSettings();
    void rcSignalUnknown();
    void flightModeMenuLeavesHiddenModes();
    void modeChangeConfirmed_data();
    void modeChangeConfirmed();
    void returnModeNamedReturn();
    void goToTargetShown();
    void goToTargetGoes_data();
    void goToTargetGoes();
    void flyViewFitsWindow_data();
    void flyViewFitsWindow();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    // Asked anew on each call, so the result changes when another vehicle becomes active, as in
    // everyArduPilotModeReachable(). It is null until the first vehicle has connected, which
    // initTestCase() waits for.
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    ZvtQuickMap *_map() const { return find<ZvtQuickMap>(_window(), QStringLiteral("flightMap")); }
    /// Moves the simulated vehicle and waits until the station has it there.
    bool _moveVehicle(const QGeoCoordinate &to);
    /// The "label: value" lines the telemetry bar shows.
    QStringList _telemetryLines() const;
    /// The value grid of a page of the telemetry bar ("telemetryValuesPage" or "telemetryLargePage").
    FactValueGrid *_telemetryGrid(const QString &page) const;
    /// Opens the toolbar's flight-mode menu; its shown mode buttons' texts, in order.
    QStringList _openModeMenu() const;
    /// Taps quickly at the point, as often as asked (the test library's clicks are too far apart to count as one
    /// gesture).
    void _taps(const QPoint &at, int count) const;
    /// Saves what the window shows under this name in the test's picture folder.
    void _shot(const QString &name) const;
    // Saves the picture twice, with "-light" and "-dark" added to the name, and then puts the
    // colour scheme back as it was.
    void _shotInPalettes(const QString &name) const;
    /// Whether the map draws the item's centre where the coordinate is.
    bool _drawnAt(QQuickItem *item, const QGeoCoordinate &coordinate) const;
    /// Takes off and waits until a go-to can be asked, the map centred on the vehicle.
    bool _flyForGoTo();
    /// Clicks the map at that fraction of its size and chooses "Go To Location" (confirming it when asked);
    /// the clicked place once the vehicle got the reposition, else invalid.
    QGeoCoordinate _goTo(double fx, double fy, bool confirmed);

    ZvtSimVehicle _sim;
    // A member because the map may ask for tiles during any case, so the server has to live as
    // long as the window is used.
    ZvtTestHttpServer _tiles;
    SharedLinkConfigurationPtr _config;
    // The uploaded waypoints in order, without home: _places[0] is mission item 1 and belongs to
    // flyMissionMarker_1.
    QList<QGeoCoordinate> _places;
};

bool FlyViewFlyingTest::_moveVehicle(const QGeoCoordinate &to)
{
    // Sets the latitude and longitude and leaves the rest of the simulated state alone. The
    // station learns of the move through a later position message, hence the wait until its own
    // coordinate is within 1 m.
    return _sim.setState(QJsonObject{{"lat", to.latitude()}, {"lon", to.longitude()}})
           && QTest::qWaitFor([&]() { return _vehicle()->coordinate().distanceTo(to) < 1; }, ZvtTest::scaledMs(10000));
}

QStringList FlyViewFlyingTest::_telemetryLines() const
{
    QVariant lines;
    QQuickItem *bar = find(_window(), QStringLiteral("telemetryValues"));
    // A function written in QML returns its result as a QVariant, so the call has to ask for that
    // type. A missing bar or a failed call gives an empty list, which lets a retrying compare
    // simply try again.
    return bar && QMetaObject::invokeMethod(bar, "valueLines", Q_RETURN_ARG(QVariant, lines)) ? lines.toStringList() : QStringList();
}

FactValueGrid *FlyViewFlyingTest::_telemetryGrid(const QString &page) const
{
    QQuickItem *item = find(_window(), page);
    // Null while the page does not exist, so callers that may run at such a moment check the
    // result before they use it.
    return item ? item->property("grid").value<FactValueGrid *>() : nullptr;
}

QStringList FlyViewFlyingTest::_openModeMenu() const
{
    // The indicator is clicked only while the panel is closed, so the method can be called again
    // with the menu open and then just reads the buttons anew; flightModeMenuLeavesHiddenModes()
    // relies on that. The frame waited for gives a freshly opened panel time to lay out its
    // buttons. An empty list means that the menu did not open.
    if (!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel"))
        && (!click(_window(), findVisible(_window(), QStringLiteral("flightModeIndicator")))
            || !QTest::qWaitFor([&]() { return shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")); },
                                ZvtTest::scaledMs(5000))
            || !waitForFrame(_window()))) {
        return {};
    }
    QStringList modes;
    // The mode buttons are told apart by their object name, the prefix followed by the mode's
    // name. Other cases build the same name to click a certain mode, so the two have to change
    // together.
    const auto isModeButton = [](const QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("flightModeButton_"));
    };
    for (QQuickItem *button : itemsWhere(_window()->contentItem(), isModeButton)) {
        modes.append(button->property("text").toString());
    }
    return modes;
}

void FlyViewFlyingTest::_taps(const QPoint &at, int count) const
{
    // The event times are made up here and count on over all calls. The first press is stamped
    // 1010040, its release 1010080 and the second press 1010120, so the taps of one call follow
    // each other within 80 ms, while the jump of 10000 keeps two calls from joining into one
    // gesture.
    static ulong stamp = 1000000;
    stamp += 10000;
    for (int tap = 0; tap < count; ++tap) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // In Qt the buttons of a mouse event are those held after it, so the left button is
            // among them for the press and no longer for the release.
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, at, _window()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            event.setTimestamp(stamp += 40);
            // sendEvent() delivers before it returns, so the event may live on the stack and the
            // taps arrive in order with the times set above.
            QCoreApplication::sendEvent(_window(), &event);
        }
    }
}

void FlyViewFlyingTest::_shot(const QString &name) const
{
    // The folder is made under the current working directory. The pictures are for looking at: a
    // folder that cannot be made or a picture that cannot be saved does not fail the case.
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("FlyViewFlyingTest-shots"));
    if (QDir().mkpath(dir) && waitForFrame(_window())) {
        (void)_window()->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

void FlyViewFlyingTest::_shotInPalettes(const QString &name) const
{
    Fact *scheme = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant was = scheme->rawValue();
    // 0 is the light scheme and 1 the dark one; _shot() waits for a frame after each change, so
    // the picture shows the new colours.
    for (int palette : {0, 1}) {
        scheme->setRawValue(palette);
        _shot(name + (palette ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    scheme->setRawValue(was);
}

bool FlyViewFlyingTest::_drawnAt(QQuickItem *item, const QGeoCoordinate &coordinate) const
{
    // Both points are compared in the map item's own coordinates, so it does not matter where the
    // item sits in the item tree. Up to 2 pixels are allowed for rounding, and an item that is not
    // visible does not count as drawn.
    const QPointF centre = item->mapToItem(_map(), QPointF(item->width() / 2, item->height() / 2));
    return item->isVisible() && QLineF(centre, _map()->fromCoordinate(coordinate, false)).length() < 2;
}

// Brings the station to the state the cases start from: window, tiles, a connected vehicle, its
// home and its mission. The steps build on each other, and in Qt Test a check that fails here
// keeps the cases from running at all.
void FlyViewFlyingTest::initTestCase()
{
    zvtApp()->init();
    QVERIFY(_window());
    _window()->resize(1280, 800);
    // Tiles from a local server, bound after the start as the stored settings are.
    QVERIFY(_tiles.listen());
    MapViewTest::serveTiles(_tiles);
    // The custom provider takes its tiles from _tiles, so the map does not depend on a public tile
    // service or on the network.
    SettingsManager::instance()->flightMapSettings()->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    SettingsManager::instance()->flightMapSettings()->mapType()->setRawValue(QStringLiteral("Custom"));
    // The vehicle starts at kHome with a mission store. It is told to accept DO_SET_SERVO because
    // mavlinkActionsSent() sends that command, number 183, from its action buttons.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--with", "mission", "--home",
                                                    QStringLiteral("%1,%2,%3").arg(kHome.latitude()).arg(kHome.longitude()).arg(kHome.altitude()),
                                                    "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32",
                                                    "--param", "RC_MAP_ROLL=1:INT32", "--param", "RC_MAP_PITCH=2:INT32",
                                                    "--param", "RC_MAP_YAW=4:INT32", "--param", "RC_MAP_THROTTLE=3:INT32",
                                                    "--command", "DO_SET_SERVO=accepted"});
    QVERIFY(_config);
    // The three waits go in this order because the later two ask the vehicle itself, and
    // _vehicle() is null until it has connected.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->isInitialConnectComplete(), 30000);
    // The autopilot tells its home once it has one.
    QVERIFY(_sim.send(QStringLiteral("HOME_POSITION"),
                      QJsonObject{{"latitude", qRound(kHome.latitude() * 1e7)}, {"longitude", qRound(kHome.longitude() * 1e7)},
                                  {"altitude", qRound(kHome.altitude() * 1000)}, {"q", QJsonArray{1, 0, 0, 0}}}));
    // HOME_POSITION carries degrees times 1e7 and millimetres, so home went out as 473977000,
    // 85456000 and 488000. The home marker and the distance to home in the telemetry bar depend on
    // the station having taken it.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->homePosition().isValid(), 15000);
    // Gives messages raised while connecting a second to appear, so that they are dismissed here
    // and do not turn up later over a control that a case wants to click.
    QTest::qWait(1000);
    (void)dismissMessages(_window());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));

    // Every case has its mission: three waypoints north-east of home, uploaded to the vehicle (the list's first item
    // is home, which a PX4 vehicle is not sent).
    auto *manager = qobject_cast<MissionManager *>(_vehicle()->missionManager());
    // The cast gives null if the vehicle's mission manager is of another type, and the calls below
    // would then go through a null pointer.
    QVERIFY(manager);
    QList<MissionItem *> items;
    items.append(new MissionItem(0, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, kHome.latitude(),
                                 kHome.longitude(), 0, true, false, this));
    for (int i = 1; i <= 3; ++i) {
        // Distance and bearing both grow: 60 m at 65 degrees, 120 m at 85 and 180 m at 105. The
        // markers are therefore well apart and all lie on the eastern side of home, which leaves
        // the western part of the map free for clicks.
        _places.append(kHome.atDistanceAndAzimuth(60.0 * i, 45.0 + 20 * i));
        items.append(new MissionItem(i, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0,
                                     _places.last().latitude(), _places.last().longitude(), 30, true, false, this));
    }
    // The spy is made before the upload starts, so the signal is caught even if it comes quickly.
    QSignalSpy sent(manager, &PlanManager::sendComplete);
    manager->writeMissionItems(items);
    QVERIFY(sent.wait(ZvtTest::scaledMs(20000)));
    // The signal's argument tells of an error: false means that the vehicle has the whole mission.
    QCOMPARE(sent.first().first().toBool(), false);
}

// Depends on the mission from initTestCase() and on the vehicle being at home when the case
// begins. It compares positions on the map with coordinates and reads one pixel, to show that the
// home marker is painted and not merely present.
void FlyViewFlyingTest::missionAndHomeShown()
{
    // Each item is a numbered marker where the map puts it, the items joined by the legs.
    _map()->setZoomLevel(17);
    QVERIFY(QMetaObject::invokeMethod(find(_window(), QStringLiteral("flightMap")), "centreOnVehicle"));
    // Checked before the loop indexes the list, since _places is filled by initTestCase().
    QCOMPARE(_places.size(), 3);
    for (int i = 1; i <= 3; ++i) {
        QQuickItem *marker = nullptr;
        // The assignment stands inside the retried condition, so marker holds the found item once
        // the macro passes; the extra parentheses make it one expression.
        QTRY_VERIFY_WITH_TIMEOUT((marker = findVisible(_window(), QStringLiteral("flyMissionMarker_%1").arg(i))), ZvtTest::scaledMs(10000));
        QCOMPARE(marker->property("label").toString(), QString::number(i));
        QTRY_VERIFY(_drawnAt(marker, _places[i - 1]));
    }
    QQuickItem *legs = find(_window(), QStringLiteral("flyMissionLine"));
    QVERIFY(legs);
    // Three waypoints make two legs, so home is not joined to the first of them.
    QTRY_VERIFY2(legs->property("count").toInt() == 2, qPrintable(legs->property("count").toString()));

    // The vehicle's current item stands out.
    QVERIFY(_sim.send(QStringLiteral("MISSION_CURRENT"), QJsonObject{{"seq", 1}}));
    // The vehicle counts its items from 0 and has no home item, so its number 1 is the second
    // waypoint, marker 2 in the station. Marker 1 must keep the ordinary colour, which a station
    // that mixed up the two counts would get wrong.
    QQuickItem *second = findVisible(_window(), QStringLiteral("flyMissionMarker_2"));
    QTRY_COMPARE(second->property("fillColor").value<QColor>(), QColor(QStringLiteral("#e08000")));
    QCOMPARE(findVisible(_window(), QStringLiteral("flyMissionMarker_1"))->property("fillColor").value<QColor>(),
             QColor(QStringLiteral("#1070c0")));

    // Home stays where the vehicle took off while the vehicle flies away from it, and shows on screen.
    QVERIFY(_moveVehicle(kHome.atDistanceAndAzimuth(80, 200)));
    QQuickItem *home = findVisible(_window(), QStringLiteral("homeMarker"));
    QVERIFY(home);
    QTRY_VERIFY(_drawnAt(home, _vehicle()->homePosition()));
    // The marker was compared with the station's own idea of home; this shows that the idea did
    // not move along with the vehicle.
    QVERIFY(_vehicle()->homePosition().distanceTo(kHome) < 1);
    // The grab below reads what is painted, so the frame with the moved items must have been drawn
    // first. The pixel is taken at a fifth of the marker's width and half its height, and has to
    // be clearly green.
    QVERIFY(waitForFrame(_window()));
    const QColor shown = _window()->grabWindow().pixelColor(scenePoint(home, 0.2, 0.5));
    QVERIFY2(shown.green() > 130 && shown.red() < 80, qPrintable(shown.name()));
    _shot(QStringLiteral("mission"));
    // Later cases count on the vehicle being at home: telemetryBarShowsPresets() expects a
    // distance to home of 0.0 m.
    QVERIFY(_moveVehicle(kHome));
}

void FlyViewFlyingTest::mapControls()
{
    ZvtQuickMap *map = _map();
    // A fixed start, because the controls are checked by the level they lead to: one press on
    // zoom-in gives 16, and two on zoom-out give 14.
    map->setZoomLevel(15);
    QQuickItem *zoomIn = findVisible(_window(), QStringLiteral("mapZoomIn"));
    QQuickItem *zoomOut = findVisible(_window(), QStringLiteral("mapZoomOut"));
    QQuickItem *scale = findVisible(_window(), QStringLiteral("mapScale"));
    QVERIFY(zoomIn && zoomOut && scale);
    _shot(QStringLiteral("mapControls"));
    // Kept from before the zoom, so that the compare after it shows that the scale follows the map
    // and is not a fixed label.
    const QString scaleAt15 = scale->property("lengthText").toString();
    QVERIFY2(scaleAt15.endsWith(QLatin1String(" m")), qPrintable(scaleAt15));
    QVERIFY(click(_window(), zoomIn));
    QTRY_COMPARE(map->zoomLevel(), 16.0);
    QTRY_VERIFY(scale->property("lengthText").toString() != scaleAt15);
    QVERIFY(click(_window(), zoomOut));
    QVERIFY(click(_window(), zoomOut));
    QTRY_COMPARE(map->zoomLevel(), 14.0);

    // Dragged away, the map stays where the operator put it, until the control brings the vehicle back.
    const QPoint from = scenePoint(map, 0.3, 0.6);
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, from);
    // Ten small moves, 20 ms apart, add up to the (300, 200) where the button is released. A
    // single jump would not look like a drag by hand to the handlers that track the movement.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(_window(), from + QPoint(step * 30, step * 20), 20);
    }
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(300, 200));
    // The drag covers about 360 pixels. On a map of 256-pixel Web Mercator tiles a pixel at zoom
    // 14 is about 6.5 m at this latitude, so the centre moves some 2.3 km, well over the 1000 m
    // asked for.
    QTRY_VERIFY(map->center().distanceTo(_vehicle()->coordinate()) > 1000);
    // Checked again after a pause, since a map that springs back to the vehicle with its next
    // position would still pass the first check.
    QTest::qWait(500);
    QVERIFY(map->center().distanceTo(_vehicle()->coordinate()) > 1000);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QTRY_VERIFY(map->center().distanceTo(_vehicle()->coordinate()) < 5);
}

void FlyViewFlyingTest::keepCentredOnVehicle()
{
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    ZvtQuickMap *map = _map();
    // At this zoom a move of 30 m stays well inside the view, about 74 pixels with 256-pixel
    // tiles. The map therefore has no need to follow it unless the setting asks for that.
    map->setZoomLevel(18);
    const auto restore = qScopeGuard([&]() { settings->keepMapCenteredOnVehicle()->setRawValue(false); });
    // A move inside the view leaves the map alone; with the setting on the map follows every move.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QVERIFY(_moveVehicle(kHome.atDistanceAndAzimuth(30, 90)));
    // That the map stays put cannot be waited for, so it gets time to move first. The vehicle is
    // 30 m from the centre by then, and more than 20 m must remain.
    QTest::qWait(300);
    QVERIFY(map->center().distanceTo(_vehicle()->coordinate()) > 20);
    settings->keepMapCenteredOnVehicle()->setRawValue(true);
    QVERIFY(_moveVehicle(kHome.atDistanceAndAzimuth(30, 0)));
    // Here the distance is between the map's centre and the vehicle's latest coordinate, so the
    // check passes only if the map has gone along with the move.
    QTRY_VERIFY(map->center().distanceTo(_vehicle()->coordinate()) < 2);
    QVERIFY(_moveVehicle(kHome));
    QTRY_VERIFY(map->center().distanceTo(_vehicle()->coordinate()) < 2);
}

void FlyViewFlyingTest::compassFollowsNoseUpSetting()
{
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    const auto restore = qScopeGuard([&]() { settings->lockNoseUpCompass()->setRawValue(false); });
    QVERIFY(_sim.setState(QJsonObject{{"heading", 70}}));
    QQuickItem *pointer = nullptr;
    // The pointer may not be there at once, so it is looked up until it is visible and kept for
    // the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((pointer = findVisible(_window(), QStringLiteral("compassPointer"))), ZvtTest::scaledMs(10000));
    // North up: the pointer turns with the heading, the card stays.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(pointer->rotation() - 70) < 1.5, ZvtTest::scaledMs(10000));
    settings->lockNoseUpCompass()->setRawValue(true);
    // The heading is still 70, but with the nose held up the pointer stands at 0, so this tells
    // the two settings apart without another move of the vehicle.
    QTRY_COMPARE(pointer->rotation(), 0.0);
    // Turned back to north for the cases that follow; the scope guard restores the setting but not
    // the vehicle.
    QVERIFY(_sim.setState(QJsonObject{{"heading", 0}}));
}

void FlyViewFlyingTest::telemetryBarShowsPresets()
{
    // A multi-rotor's first preset page: distance to home, distance flown and flight time, under the large
    // relative altitude, climb rate and ground speed; each with its label and units.
    const QStringList expected{QStringLiteral("Alt(Rel): 0.0 m"), QStringLiteral("Climb Rate: 0.0 m/s"),
                               QStringLiteral("Ground Speed: 0.0 m/s"), QStringLiteral("Dist2Home: 0.0 m"),
                               QStringLiteral("Flight Distance: 0.0 m"), QStringLiteral("Flight Time: 00:00:00")};
    // The whole list is compared, so the order, the labels, the units and the resting values have
    // to be right together. That needs the vehicle on the ground at home with nothing flown, which
    // is why this case stands before those that take off.
    QTRY_COMPARE(_telemetryLines(), expected);
    QQuickItem *label = nullptr;
    QQuickItem *cell = findVisible(_window(), QStringLiteral("telemetryValuesPage"));
    // Searched inside the page and not in the whole window, because the large values page has
    // cells with the same object names.
    QVERIFY(cell && (label = find(cell, QStringLiteral("telemetryCellLabel"))));
    QVERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), QStringLiteral("Dist2Home"));

    // The next page is the preset's second one; the page shown is kept.
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    QCOMPARE(find(_window(), QStringLiteral("telemetryPageNumber"))->property("text").toString(), QStringLiteral("1/2"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryPageNext"))));
    // The setting counts pages from 0 while the text counts from 1, so page 1 here is shown as
    // "2/2".
    QTRY_COMPARE(settings->telemetryCurrentPage()->rawValue().toInt(), 1);
    // Each preset page has a settings group of its own, and the ending _P1 shows that the grid has
    // changed its contents and not only the number beside it.
    QTRY_VERIFY(_telemetryGrid(QStringLiteral("telemetryValuesPage"))->settingsGroup().endsWith(QLatin1String("_P1")));
    QCOMPARE(find(_window(), QStringLiteral("telemetryPageNumber"))->property("text").toString(), QStringLiteral("2/2"));
    // Pressed on the last page, the control goes round to the first, so the case also ends on the
    // page it started from.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryPageNext"))));
    QTRY_COMPARE(settings->telemetryCurrentPage()->rawValue().toInt(), 0);
    QTRY_COMPARE(_telemetryLines(), expected);
}

// Goes through the cell editor as an operator would: choose a value, a label and a size, add a
// column, then leave editing. The cell's data object is read next to the screen, so each step is
// checked in the model before the next one begins.
void FlyViewFlyingTest::telemetryCellEdited()
{
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    // The grid is looked up when the guard runs and not before, since the page or its grid may be
    // another one by then. A font size of 1 is the value the other cases expect.
    const auto restore = qScopeGuard([&]() {
        settings->telemetryFontSizeGlobal()->setRawValue(1);
        if (FactValueGrid *grid = _telemetryGrid(QStringLiteral("telemetryValuesPage"))) {
            grid->resetToDefaults();
        }
    });
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QQuickItem *first = nullptr;
    // Cell names carry the column first and then the row, both from 0, so this is the top cell of
    // the first column.
    QTRY_VERIFY((first = find(find(_window(), QStringLiteral("telemetryValuesPage")), QStringLiteral("telemetryCell_0_0"))));
    auto *cell = first->property("cell").value<InstrumentValueData *>();
    QVERIFY(cell);
    QCOMPARE(cell->factName(), QStringLiteral("distanceToHome"));
    QVERIFY(click(_window(), find(first, QStringLiteral("telemetryCellArea"))));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("telemetryCellEditor")));

    // Another value, chosen with the keys in the value list; a label of the operator's; a larger size.
    QQuickItem *value = findVisible(_window(), QStringLiteral("telemetryEditorValue"));
    QVERIFY(click(_window(), value));
    // The list has to be open before the keys are sent, or they would go to the closed box.
    QTRY_VERIFY(value->property("popup").value<QObject *>()->property("opened").toBool());
    QTest::keyClick(_window(), Qt::Key_Down);
    QTest::keyClick(_window(), Qt::Key_Return);
    // One step down chooses whichever value comes next in the list. The case does not name it; it
    // asks that the value has changed and that there is a fact behind the new one.
    QTRY_VERIFY(cell->factName() != QLatin1String("distanceToHome"));
    QVERIFY(cell->fact());
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("telemetryEditorLabel")), QStringLiteral("Range")));
    QTRY_COMPARE(cell->text(), QStringLiteral("Range"));
    QQuickItem *size = findVisible(_window(), QStringLiteral("telemetryEditorSize"));
    QVERIFY(click(_window(), size));
    QTRY_VERIFY(size->property("popup").value<QObject *>()->property("opened").toBool());
    QTest::keyClick(_window(), Qt::Key_Down);
    QTest::keyClick(_window(), Qt::Key_Return);
    // The size starts at 1, and one step down the list makes it 2. The setting is shared by the
    // bar's cells, so the guard has to put it back.
    QTRY_COMPARE(settings->telemetryFontSizeGlobal()->rawValue().toInt(), 2);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEditorClose"))));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("telemetryCellEditor")));

    // A column more, then the edit ends: the bar shows the new label, and the layout is stored.
    FactValueGrid *grid = _telemetryGrid(QStringLiteral("telemetryValuesPage"));
    // Counted before the click, so that the check holds for a preset with any number of columns.
    const int columns = grid->columns()->count();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryAddColumn"))));
    QTRY_COMPARE(grid->columns()->count(), columns + 1);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("telemetryAddColumn")));
    QVERIFY(_telemetryLines().filter(QStringLiteral("Range: ")).size() == 1);
    // Reads the layout back from the settings, so what is compared afterwards is what was stored
    // and not what the editor left in memory.
    grid->reloadFromSettings();
    QTRY_COMPARE(grid->columns()->count(), columns + 1);
    // Fetched through the grid again and not through cell, since a reload may have built new cell
    // objects.
    QCOMPARE(grid->columns()->value<QmlObjectListModel *>(0)->value<InstrumentValueData *>(0)->text(), QStringLiteral("Range"));
}

// Follows an icon from the editor's list to the cell and back to text labels, and then sets a
// range of icons on a second cell directly in the model. The editor is closed and editing ended in
// between, so the checks see the bar as it looks in flight.
void FlyViewFlyingTest::telemetryCellIconChosen()
{
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    FactValueGrid *grid = _telemetryGrid(QStringLiteral("telemetryValuesPage"));
    QVERIFY(grid);
    // Label type 1 shows icons and 0 shows text. Since the case switches between them, the guard
    // sets the 1 again along with the default layout.
    const auto restore = qScopeGuard([&]() {
        settings->telemetryLabelTypeGlobal()->setRawValue(1);
        grid->resetToDefaults();
    });
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = find(find(_window(), QStringLiteral("telemetryValuesPage")), QStringLiteral("telemetryCell_0_0"))));
    auto *cell = first->property("cell").value<InstrumentValueData *>();
    QVERIFY(cell && cell->icon().isEmpty());
    QVERIFY(click(_window(), find(first, QStringLiteral("telemetryCellArea"))));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("telemetryCellEditor")));

    // The icon list offers every value icon by its name, each drawn beside it.
    QQuickItem *icons = findVisible(_window(), QStringLiteral("telemetryEditorIcon"));
    QVERIFY(icons);
    // The list has one entry more than there are icon names.
    QCOMPARE(icons->property("model").toStringList().size(), grid->iconNames().size() + 1);
    QVERIFY(chooseInCombo(_window(), icons, QStringLiteral("home")));
    // The cell stores the file name, home.svg, while the list shows the name without its ending.
    QTRY_COMPARE(cell->icon(), QStringLiteral("home.svg"));
    QCOMPARE(icons->property("displayText").toString(), QStringLiteral("home"));
    QVERIFY(click(_window(), icons));
    QTRY_VERIFY(icons->property("popup").value<QObject *>()->property("opened").toBool());
    QVERIFY(shots(_window(), QStringLiteral("telemetry-icon-list")));
    // Escape closes the open list and leaves the editor behind it, whose close button is pressed
    // next.
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY(!icons->property("popup").value<QObject *>()->property("opened").toBool());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEditorClose"))));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("telemetryCellEditor")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("telemetryAddColumn")));

    // Icons are the label type: the cell shows the icon chosen in place of its text; with text labels, the text.
    QQuickItem *icon = find(first, QStringLiteral("telemetryCellIcon"));
    QQuickItem *label = find(first, QStringLiteral("telemetryCellLabel"));
    QVERIFY(icon && label);
    QTRY_VERIFY(icon->isVisible());
    QCOMPARE(icon->property("source").toUrl(), QUrl(QStringLiteral("qrc:/InstrumentValueIcons/home.svg")));
    QVERIFY(icon->width() > 0 && icon->height() > 0);
    QVERIFY(!label->isVisible());
    settings->telemetryLabelTypeGlobal()->setRawValue(0);
    QTRY_VERIFY(label->isVisible());
    QVERIFY(!icon->isVisible());
    QCOMPARE(label->property("text").toString(), QStringLiteral("Dist2Home"));
    settings->telemetryLabelTypeGlobal()->setRawValue(1);
    QTRY_VERIFY(icon->isVisible());

    // A stored range of icons: the value's band picks the icon shown beside the value.
    auto *second = grid->columns()->value<QmlObjectListModel *>(0)->value<InstrumentValueData *>(1);
    // A band is picked by the cell's value, so a cell without a fact would show no range icon to
    // check.
    QVERIFY(second && second->fact());
    second->setRangeType(InstrumentValueData::IconSelectRange);
    // Two limits make three bands, which is why three icons follow. Any value from -1 to 1000000
    // falls in the middle one, so the checkmark at index 1 has to appear; a warning would mean
    // that the wrong band was picked.
    second->setRangeValues({-1.0, 1000000.0});
    second->setRangeIcons({QStringLiteral("warning.svg"), QStringLiteral("checkmark.svg"), QStringLiteral("warning.svg")});
    QQuickItem *secondItem = find(find(_window(), QStringLiteral("telemetryValuesPage")), QStringLiteral("telemetryCell_0_1"));
    QVERIFY(secondItem);
    QQuickItem *rangeIcon = find(secondItem, QStringLiteral("telemetryCellRangeIcon"));
    QVERIFY(rangeIcon);
    QTRY_VERIFY(rangeIcon->isVisible());
    QCOMPARE(rangeIcon->property("source").toUrl(), QUrl(QStringLiteral("qrc:/InstrumentValueIcons/checkmark.svg")));
    // The first cell has no range, so the icon must not spread to it from its neighbour.
    QVERIFY(!find(first, QStringLiteral("telemetryCellRangeIcon"))->isVisible());

    // A few more icons for a look at the bar.
    const QStringList more{QStringLiteral("distance.svg"), QStringLiteral("clock.svg"), QStringLiteral("altitude.svg")};
    // Starts at column 1, so the cells checked above keep their icons. The sum of column and row
    // walks through the list: column 1, row 0 gets index 1, clock.svg. This part makes a picture
    // and checks nothing more.
    for (int column = 1; column < grid->columns()->count(); ++column) {
        auto *cells = grid->columns()->value<QmlObjectListModel *>(column);
        for (int row = 0; row < cells->count(); ++row) {
            cells->value<InstrumentValueData *>(row)->setIcon(more.at((column + row) % more.size()));
        }
    }
    QVERIFY(shots(_window(), QStringLiteral("telemetry-icons")));
}

// Walks one cell through the range kinds in turn: colour, opacity, icon and none. The bands hold
// state, so each part starts from what the part before it left, and the steps cannot be reordered
// freely.
void FlyViewFlyingTest::telemetryCellBandsEdited()
{
    FactValueGrid *grid = _telemetryGrid(QStringLiteral("telemetryValuesPage"));
    QVERIFY(grid);
    const auto restore = qScopeGuard([&]() { grid->resetToDefaults(); });
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = find(find(_window(), QStringLiteral("telemetryValuesPage")), QStringLiteral("telemetryCell_0_0"))));
    auto *cell = first->property("cell").value<InstrumentValueData *>();
    QVERIFY(cell && cell->fact() && cell->rangeType() == InstrumentValueData::NoRangeInfo);
    // The limits are set around the value the cell has now, so the case does not depend on which
    // value that is. For 0.0 they are 1000, 2000 and -1000.
    const double value = cell->fact()->rawValue().toDouble();
    const QString above = QString::number(std::floor(value) + 1000);
    const QString farAbove = QString::number(std::floor(value) + 2000);
    const QString below = QString::number(std::floor(value) - 1000);
    QVERIFY(click(_window(), find(first, QStringLiteral("telemetryCellArea"))));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("telemetryCellEditor")));
    // No range kind is chosen yet, so the editor must not offer bands to edit.
    QVERIFY(!findVisible(_window(), QStringLiteral("telemetryBandAdd")));
    // Looks the control up at each use, since the controls of the bands come and go as bands are
    // added, removed or change their kind.
    const auto field = [this](const QString &name) { return findVisible(_window(), name); };
    // An empty result stands for a hidden message as well as a missing one, so comparing with an
    // empty string means that no error is shown.
    const auto error = [this]() {
        QQuickItem *label = find(_window(), QStringLiteral("telemetryBandError"));
        return label && label->isVisible() ? label->property("text").toString() : QString();
    };
    // The colours as #rrggbb, whether stored as a name or a colour.
    const auto colors = [cell]() {
        QStringList names;
        for (const QVariant &color : cell->rangeColors()) {
            names << color.value<QColor>().name();
        }
        return names;
    };
    const auto shownColor = [first]() {
        return find(first, QStringLiteral("telemetryCellValue"))->property("color").value<QColor>();
    };

    // Colour bands: two limits, three bands, each green at first; the limits and colours as typed.
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryEditorRange")), QStringLiteral("Color")));
    QTRY_COMPARE(cell->rangeType(), InstrumentValueData::ColorRange);
    QCOMPARE(cell->rangeValues(), (QVariantList{0.0, 100.0}));
    QCOMPARE(colors(), (QStringList{"#008000", "#008000", "#008000"}));
    QTRY_VERIFY(field(QStringLiteral("telemetryBandColor2")));
    // The upper limit goes first. The bands start at 0 and 100, so with a value of 0.0 a lower
    // limit of 1000 would be above the 100 and be refused.
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit1")), farAbove));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit0")), above));
    QTRY_COMPARE(cell->rangeValues(), (QVariantList{above.toDouble(), farAbove.toDouble()}));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandColor0")), QStringLiteral("red")));
    QTRY_COMPARE(colors(), (QStringList{"#ff0000", "#008000", "#008000"}));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandColor1")), QStringLiteral("#0000ff")));
    QTRY_COMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#008000"}));
    QCOMPARE(error(), QString());
    // The value lies in the lowest band: red; with the first limit below it, in the second: blue.
    QTRY_COMPARE(shownColor(), QColor(Qt::red));
    // Moves the first limit from above the value to below it. With a value of 0.0 the limits are
    // then -1000 and 2000, so the value lies in the second band although it has not changed.
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit0")), below));
    QTRY_COMPARE(shownColor(), QColor(Qt::blue));

    // What does not parse, or would put the limits out of order, is refused with the reason and not stored.
    const QVariantList limits = cell->rangeValues();
    // One refused edit: the control's object name, the text typed into it and the message
    // expected.
    struct Refused { const char *field; QString typed; QString reason; };
    // The limits stand at below and farAbove, say -1000 and 2000. Then 2001 is too high for the
    // first, and -1000 is refused for the second because it equals the first: limits have to
    // differ. An empty text counts as no number.
    const QList<Refused> refusals{
        {"telemetryBandLimit0", QStringLiteral("abc"), QStringLiteral("\"abc\" is not a number.")},
        {"telemetryBandLimit0", QString(), QStringLiteral("\"\" is not a number.")},
        {"telemetryBandLimit0", QString::number(farAbove.toDouble() + 1), QStringLiteral("The limit must be below %1.").arg(farAbove)},
        {"telemetryBandLimit1", below, QStringLiteral("The limit must be above %1.").arg(below)},
        {"telemetryBandColor2", QStringLiteral("notacolor"), QStringLiteral("\"notacolor\" is not a colour: use a name such as red, or #rrggbb.")},
    };
    for (const Refused &refused : refusals) {
        // The field shows the stored value again, not the refused text.
        const QString stored = field(QLatin1String(refused.field))->property("text").toString();
        QVERIFY(typeInto(_window(), field(QLatin1String(refused.field)), refused.typed));
        // The message of the row before is still shown when the new text is typed. Neighbouring
        // rows expect different messages, so the retry really waits for the new one.
        QTRY_COMPARE(error(), refused.reason);
        QCOMPARE(cell->rangeValues(), limits);
        QCOMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#008000"}));
        QCOMPARE(field(QLatin1String(refused.field))->property("text").toString(), stored);
    }
    // An accepted edit takes the reason away.
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandColor2")), QStringLiteral("yellow")));
    QTRY_COMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#ffff00"}));
    QCOMPARE(error(), QString());

    // A band added above the others, one removed: the band above the removed limit goes with it.
    QVERIFY(click(_window(), field(QStringLiteral("telemetryBandAdd"))));
    QTRY_COMPARE(cell->rangeValues().size(), 3);
    // The new limit is the highest one plus 1, 2001 after 2000, which keeps the order without
    // asking the operator. The new band on top gets the first colour, green.
    QCOMPARE(cell->rangeValues().at(2).toDouble(), farAbove.toDouble() + 1);
    QCOMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#ffff00", "#008000"}));
    QTRY_VERIFY(field(QStringLiteral("telemetryBandRemove1")));
    QVERIFY(click(_window(), field(QStringLiteral("telemetryBandRemove1"))));
    QTRY_COMPARE(cell->rangeValues().size(), 2);
    // Removing limit 1 takes out the 2000 and the band above it, yellow. Left are -1000 and 2001
    // with red, blue and green: one colour more than limits, as before.
    QCOMPARE(cell->rangeValues(), (QVariantList{below.toDouble(), farAbove.toDouble() + 1}));
    QCOMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#008000"}));
    QVERIFY(shots(_window(), QStringLiteral("telemetry-bands-color")));

    // Another range kind discards the bands: asked first. Cancelled, the colour bands stay as they are.
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryEditorRange")), QStringLiteral("Opacity")));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("telemetryRangeChangeDialog")));
    QCOMPARE(find(_window(), QStringLiteral("telemetryRangeChangeText"))->property("text").toString(),
             QStringLiteral("Changing the range to Opacity discards the 3 bands set now. Change it?"));
    // While the question is open nothing may have been changed yet; otherwise Cancel would have to
    // rebuild the bands.
    QCOMPARE(cell->rangeType(), InstrumentValueData::ColorRange);
    QVERIFY(shots(_window(), QStringLiteral("telemetry-range-change")));
    QVERIFY(answerDialog(_window(), QStringLiteral("telemetryRangeChangeDialog"), QStringLiteral("Cancel")));
    QVERIFY(shownPopup(_window(), QStringLiteral("telemetryCellEditor")));
    QCOMPARE(cell->rangeType(), InstrumentValueData::ColorRange);
    QCOMPARE(colors(), (QStringList{"#ff0000", "#0000ff", "#008000"}));
    // The box had already shown the new choice, so after Cancel it has to go back to the kind that
    // is still in force.
    QTRY_COMPARE(field(QStringLiteral("telemetryEditorRange"))->property("currentText").toString(), QStringLiteral("Color"));

    // Opacity bands, from fresh limits; a value outside 0 to 1 is refused.
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryEditorRange")), QStringLiteral("Opacity")));
    QVERIFY(answerDialog(_window(), QStringLiteral("telemetryRangeChangeDialog"), QStringLiteral("Change")));
    QTRY_COMPARE(cell->rangeType(), InstrumentValueData::OpacityRange);
    // A new kind begins again at 0 and 100 and does not take over the old limits. The limits are
    // therefore typed again below, the upper one first as before.
    QCOMPARE(cell->rangeValues(), (QVariantList{0.0, 100.0}));
    QVERIFY(cell->rangeColors().isEmpty());
    QTRY_VERIFY(field(QStringLiteral("telemetryBandOpacity0")));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit1")), farAbove));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit0")), above));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandOpacity0")), QStringLiteral("1.5")));
    QTRY_COMPARE(error(), QStringLiteral("\"1.5\" is not an opacity: use a number from 0 to 1."));
    QCOMPARE(cell->rangeOpacities(), (QVariantList{1.0, 1.0, 1.0}));
    // The refused 1.5 is gone from the field, which shows the stored opacity of 1 again.
    QCOMPARE(field(QStringLiteral("telemetryBandOpacity0"))->property("text").toString(), QStringLiteral("1"));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandOpacity0")), QStringLiteral("0.5")));
    QTRY_COMPARE(cell->rangeOpacities(), (QVariantList{0.5, 1.0, 1.0}));
    // The value lies below the first limit, so the first band's opacity applies to the cell as
    // drawn.
    QTRY_COMPARE(first->property("opacity").toDouble(), 0.5);

    // Icon bands: the icon of the value's band is shown beside it.
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryEditorRange")), QStringLiteral("Icon")));
    QVERIFY(answerDialog(_window(), QStringLiteral("telemetryRangeChangeDialog"), QStringLiteral("Change")));
    QTRY_COMPARE(cell->rangeType(), InstrumentValueData::IconSelectRange);
    QTRY_VERIFY(field(QStringLiteral("telemetryBandIcon0")));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit1")), farAbove));
    QVERIFY(typeInto(_window(), field(QStringLiteral("telemetryBandLimit0")), above));
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryBandIcon0")), QStringLiteral("home")));
    QTRY_COMPARE(cell->rangeIcons().value(0).toString(), QStringLiteral("home.svg"));
    QTRY_COMPARE(cell->currentIcon(), QStringLiteral("home.svg"));
    // The half opacity belonged to the kind that was discarded, and must not stay on the cell.
    QCOMPARE(first->property("opacity").toDouble(), 1.0);
    QVERIFY(shots(_window(), QStringLiteral("telemetry-bands-icon")));

    // None: no bands, nothing to edit.
    QVERIFY(chooseInCombo(_window(), field(QStringLiteral("telemetryEditorRange")), QStringLiteral("None")));
    QVERIFY(answerDialog(_window(), QStringLiteral("telemetryRangeChangeDialog"), QStringLiteral("Change")));
    QTRY_COMPARE(cell->rangeType(), InstrumentValueData::NoRangeInfo);
    // Choosing no range clears the stored bands too, so nothing is left behind to come back with a
    // later choice.
    QVERIFY(cell->rangeValues().isEmpty() && cell->rangeIcons().isEmpty());
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("telemetryBandAdd")));
    QVERIFY(!findVisible(_window(), QStringLiteral("telemetryBandLimit0")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEditorClose"))));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("telemetryCellEditor")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("telemetryAddColumn")));
}

void FlyViewFlyingTest::telemetryBarTakesItsClicks()
{
    // A drag on the bar moves nothing under it.
    ZvtQuickMap *map = _map();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QTRY_VERIFY(map->center().distanceTo(_vehicle()->coordinate()) < 5);
    // Taken once the map has settled on the vehicle, so a centring still under way is not mistaken
    // for the drag.
    const QGeoCoordinate before = map->center();
    QQuickItem *bar = findVisible(_window(), QStringLiteral("telemetryValues"));
    const QPoint from = scenePoint(bar, 0.05, 0.5);
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, from);
    // The pointer leaves the bar upwards, over the map. The press began on the bar, so the map
    // must not take over the movement.
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(_window(), from + QPoint(step * 20, -step * 10), 20);
    }
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(100, -50));
    QVERIFY(waitForFrame(_window()));
    // Compared exactly and not with a tolerance: the drag must not shift the map at all.
    QCOMPARE(map->center(), before);
}

void FlyViewFlyingTest::telemetrySettingsApplied_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("valuesGroup");  // the values page's group: "" hidden
    QTest::addColumn<QString>("largeGroup");   // the large page's group: "" hidden
    QTest::addColumn<int>("largeColumns");
    // The empty setting name changes nothing, so this row shows what the bar looks like by
    // default: the preset pages, with the large values in one column above.
    QTest::newRow("defaults") << QString() << QVariant() << "TelemetryBarPreset_1_P0" << "TelemetryLargeBarAbovePreset_1" << 1;
    QTest::newRow("presets off") << "telemetryPresetEnabled" << QVariant(false) << "TelemetryBarUserSettings_1"
                                 << "" << 0;
    QTest::newRow("left only") << "telemetryLayoutType" << QVariant(2) << "TelemetryBarPreset_1_P0" << "" << 0;
    QTest::newRow("top only") << "telemetryLayoutType" << QVariant(3) << "" << "TelemetryLargeBarAbovePreset_1" << 1;
    QTest::newRow("left and right") << "telemetryLayoutType" << QVariant(1) << "TelemetryBarPreset_1_P0"
                                    << "TelemetryLargeBarAbovePreset_1" << 1;
    // The preset for the right side is a group of its own with three columns, where the one above
    // the values has a single column.
    QTest::newRow("preset on the right") << "telemetryPresetPosition" << QVariant(1) << "TelemetryBarPreset_1_P0"
                                         << "TelemetryLargeBarRightPreset_1" << 3;
}

void FlyViewFlyingTest::telemetrySettingsApplied()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(QString, valuesGroup);
    QFETCH(QString, largeGroup);
    QFETCH(int, largeColumns);
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    // The row names the setting's property as text, and the fact behind it is fetched through Qt's
    // property system. Without a name the pointer stays null, and the guard and the change below
    // are skipped.
    Fact *fact = setting.isEmpty() ? nullptr : settings->property(setting.toLatin1().constData()).value<Fact *>();
    const QVariant was = fact ? fact->rawValue() : QVariant();
    const auto restore = qScopeGuard([&]() { if (fact) fact->setRawValue(was); });
    if (fact) {
        fact->setRawValue(value);
    }
    // A hidden page counts as an empty group, so one compare covers both whether the page is shown
    // and which settings it reads.
    const auto shownGroup = [&](const QString &page) {
        QQuickItem *item = find(_window(), page);
        return item && item->isVisible() ? _telemetryGrid(page)->settingsGroup() : QString();
    };
    QTRY_COMPARE(shownGroup(QStringLiteral("telemetryValuesPage")), valuesGroup);
    QTRY_COMPARE(shownGroup(QStringLiteral("telemetryLargePage")), largeGroup);
    if (!largeGroup.isEmpty()) {
        QTRY_COMPARE(_telemetryGrid(QStringLiteral("telemetryLargePage"))->columns()->count(), largeColumns);
    }
    // The large values beside the others stand right of them, above them otherwise.
    QQuickItem *values = find(_window(), QStringLiteral("telemetryValuesPage"));
    QQuickItem *large = find(_window(), QStringLiteral("telemetryLargePage"));
    // Only a layout that shows both pages has positions to compare. The rectangles are mapped into
    // the scene, since the pages' own coordinates begin at different places.
    if (values->isVisible() && large->isVisible() && waitForFrame(_window())) {
        const QRectF v = values->mapRectToScene(QRectF(0, 0, values->width(), values->height()));
        const QRectF l = large->mapRectToScene(QRectF(0, 0, large->width(), large->height()));
        // Layout type 1 puts the large values beside the others. The row that chooses the preset
        // for the right leaves the layout type alone, so there the large values are still expected
        // above.
        const bool beside = settings->telemetryLayoutType()->rawValue().toInt() == 1;
        QVERIFY2(beside ? l.left() >= v.right() : l.bottom() <= v.top(), qPrintable(QStringLiteral("%1 %2").arg(v.top()).arg(l.bottom())));
    }
    // The row's name becomes part of the file name: "left only" gives telemetry-left-only.
    _shot(QStringLiteral("telemetry-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
}

void FlyViewFlyingTest::mavlinkActionsSent()
{
    // An actions file of two actions named in the settings: two buttons in the file's order, each label drawn as
    // the file's literal text; a press sends the action's command, component and parameters.
    QTemporaryDir dir;
    // The file lies in a temporary folder that goes away at the end of the case. The guard is made
    // later and so runs earlier, which means the setting is cleared while the file still exists.
    const QString path = dir.filePath(QStringLiteral("actions.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first label holds markup on purpose, and its action names no component; the second one
    // does. Both use command 183 with the same output and a different value, so the parameters
    // tell which button was pressed.
    file.write(R"({"fileType": "MavlinkActions", "version": 1, "actions": [
        {"label": "<b>Servo 9</b> <font size=7>high", "description": "Opens the hatch", "mavCmd": 183, "param1": 9, "param2": 1900.5},
        {"label": "Servo 9 low", "description": "Closes the hatch", "mavCmd": 183, "compId": 1, "param1": 9, "param2": 1100}
    ]})");
    file.close();
    Fact *fact = SettingsManager::instance()->mavlinkActionsSettings()->flyViewActionsFile();
    const auto restore = qScopeGuard([&]() { fact->setRawValue(QString()); });
    fact->setRawValue(path);
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = findVisible(_window(), QStringLiteral("mavlinkAction_0"))));
    const QString markup = QStringLiteral("<b>Servo 9</b> <font size=7>high");
    QCOMPARE(first->property("text").toString(), markup);
    // The button's own text says nothing about how it is drawn; the content item is what paints
    // it, so its text and its format are checked as well.
    auto *shown = qvariant_cast<QQuickItem *>(first->property("contentItem"));
    QVERIFY(shown);
    QCOMPARE(shown->property("text").toString(), markup);
    const QVariant format = shown->property("textFormat");
    // An item without a textFormat property gives an invalid variant, and that converts to 0,
    // which is the value of Qt::PlainText. Without this check the compare below would pass for it.
    QVERIFY(format.isValid());
    QCOMPARE(format.toInt(), int(Qt::PlainText));
    QCOMPARE(findVisible(_window(), QStringLiteral("mavlinkAction_1"))->property("text").toString(), QStringLiteral("Servo 9 low"));
    _shotInPalettes(QStringLiteral("mavlink-actions"));
    // The number of messages so far marks where to start looking, so a command sent before the
    // press cannot be taken for the answer to it.
    const int from = int(_sim.received().size());
    QVERIFY(click(_window(), first));
    const auto servo = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(10000),
                                           [](const ZvtSimVehicle::Message &m) { return m.number(QStringLiteral("command")) == 183; }, from);
    QVERIFY(servo);
    // The action names no component, so the command has to go to component 1 by default.
    QCOMPARE(servo->number(QStringLiteral("target_component")), 1.0);
    QCOMPARE(servo->number(QStringLiteral("param1")), 9.0);
    QCOMPARE(servo->number(QStringLiteral("param2")), 1900.5);
    // No file named: no buttons.
    fact->setRawValue(QString());
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("mavlinkActions")));
}

// Builds the zone from the place that will be clicked, so the geometry fits whatever part of the
// map the window shows. Absence is the result here: after the banner has come, the received
// messages are searched for an orbit.
void FlyViewFlyingTest::orbitCircleIntoZoneRefused()
{
    // An orbit picked on the map whose centre and path stay outside a no-fly zone but whose circle (50 m) reaches
    // into it: Confirm sends nothing, and the banner says why.
    NoFlyZoneManager *zones = NoFlyZoneManager::instance();
    QVERIFY(zones);
    QTemporaryDir save;
    Fact *savePath = SettingsManager::instance()->appSettings()->savePath();
    const QVariant savedPath = savePath->rawValue();
    // The save path goes back before the zones are loaded again, because they are read from under
    // it; the other order would load the test's zone once more. The vehicle is disarmed by force,
    // since the case leaves it flying.
    const auto restore = qScopeGuard([&]() {
        zones->noFlyZoneSettings()->setEnabledControlForNoFly(false);
        savePath->setRawValue(savedPath);
        zones->loadNoFlyZoneData();
        zones->warmingMsg4()->setVisible(false);
        _vehicle()->setArmed(false, true);
        QTRY_VERIFY_WITH_TIMEOUT(!_vehicle()->armed(), ZvtTest::scaledMs(5000));
    });
    savePath->setRawValue(save.path());
    _vehicle()->guidedModeTakeoff(10);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->armed(), ZvtTest::scaledMs(10000));
    QQuickItem *guided = find(_window(), QStringLiteral("guidedActions"));
    // The menu offers an orbit only to a vehicle that can fly one, so the take-off has to have
    // come through first.
    QTRY_VERIFY_WITH_TIMEOUT(guided->property("orbitAvailable").toBool(), ZvtTest::scaledMs(5000));
    ZvtQuickMap *map = _map();
    map->setZoomLevel(16);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QVERIFY(waitForFrame(_window()));
    // To the left of the vehicle and level with it. On a north-up map this puts the zone, laid out
    // beyond this point, straight to the west with one of its sides facing the centre.
    const QPointF tapped(map->width() * 0.3, map->height() * 0.5);
    const QGeoCoordinate centre = map->toCoordinate(tapped);
    const QGeoCoordinate position = _vehicle()->coordinate();
    // Makes sure that the picked centre is well away from the vehicle, so the zone behind it
    // cannot lie over the vehicle itself.
    QVERIFY(centre.distanceTo(position) > 150);
    // A 600 m square whose near edge lies 30 m beyond the centre, seen from the vehicle.
    const QGeoCoordinate zoneCentre = centre.atDistanceAndAzimuth(330, position.azimuthTo(centre));
    // The file has to be in place before the zones are loaded. With its centre 330 m away and half
    // a side of 300 m, the zone begins 30 m beyond the orbit's centre, so a circle of 50 m reaches
    // 20 m into it. The file's name is what the banner calls the zone.
    QVERIFY(NoFlyZoneTestFiles::writeKml(save.filePath(QStringLiteral("data/NoFlyZone/noflyzone_ff0000_0/beyond.kml")),
                                         NoFlyZoneTestFiles::offsets(zoneCentre, {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}})));
    zones->loadNoFlyZoneData();
    zones->noFlyZoneSettings()->setEnabledForNoFly(true);
    zones->noFlyZoneSettings()->setEnabledControlForNoFly(true);
    WarmingMsg *banner = zones->warmingMsg4();
    // Hidden before the click, so the banner seen later can only have been raised by this orbit.
    banner->setVisible(false);

    const int from = int(_sim.received().size());
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *item = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((item = findVisible(_window(), QStringLiteral("menuOrbit"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), item));
    QTRY_VERIFY_WITH_TIMEOUT((item = findVisible(_window(), QStringLiteral("guidedConfirm"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), item));
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), ZvtTest::scaledMs(5000));
    QVERIFY2(banner->msg().contains(QStringLiteral("\"beyond\"")), qPrintable(banner->msg()));
    // Nothing can be waited for when a command must not come. After this exchange, what the
    // station had sent before it has arrived, so a missing orbit means that none was sent.
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    // Both command messages begin with the same word, so the prefix catches an orbit sent as
    // COMMAND_LONG or as COMMAND_INT.
    for (qsizetype i = from; i < _sim.received().size(); ++i) {
        const ZvtSimVehicle::Message &m = _sim.received().at(i);
        QVERIFY2(!(m.name.startsWith(QLatin1String("COMMAND")) && int(m.number(QStringLiteral("command"))) == MAV_CMD_DO_ORBIT),
                 "an orbit reached the vehicle");
    }
}

// Each shortcut has one row with its setting on and one with it off. The view "fly" means that the
// gesture opens nothing. The gestures "map" and "map2" touch the same place and differ in the
// number of taps, three or two.
void FlyViewFlyingTest::shortcutsOpenViews_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("view");
    QTest::newRow("long press on the vehicle") << "shortcutToolBarVehicleLongpressUAVSettings" << true << "vehicle" << "setup";
    QTest::newRow("long press, shortcut off") << "shortcutToolBarVehicleLongpressUAVSettings" << false << "vehicle" << "fly";
    QTest::newRow("three taps on the map") << "shortcutFlyViewMapTripleTapAnalyze" << true << "map" << "analyze";
    QTest::newRow("three taps, shortcut off") << "shortcutFlyViewMapTripleTapAnalyze" << false << "map" << "fly";
    QTest::newRow("two taps on the map") << "shortcutFlyViewMapDoubleTapParameters" << true << "map2" << "parameters";
    QTest::newRow("two taps on the map, shortcut off") << "shortcutFlyViewMapDoubleTapParameters" << false << "map2" << "fly";
    QTest::newRow("two taps on a waypoint") << "shortcutFlyViewWaypointsDoubleTapPlanView" << true << "waypoint" << "plan";
    QTest::newRow("two taps, shortcut off") << "shortcutFlyViewWaypointsDoubleTapPlanView" << false << "waypoint" << "fly";
}

void FlyViewFlyingTest::shortcutsOpenViews()
{
    QFETCH(QString, setting);
    QFETCH(bool, on);
    QFETCH(QString, gesture);
    QFETCH(QString, view);
    Fact *fact = SettingsManager::instance()->appSettings()->property(setting.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    // Returning to the fly view matters as much as the setting: the cases that follow look for
    // items of that view.
    const auto restore = qScopeGuard([&]() {
        fact->setRawValue(true);
        QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    });
    fact->setRawValue(on);
    _map()->setZoomLevel(17);
    // Brings the waypoints into view, whatever an earlier row or case did to the map.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QVERIFY(waitForFrame(_window()));
    QPoint at;
    if (gesture.startsWith(QLatin1String("map"))) {
        // Up and to the left of the centred vehicle, while the waypoints lie to the east of home.
        // The taps therefore meet the bare map and no marker.
        at = scenePoint(_map(), 0.3, 0.3);
    } else if (gesture == QLatin1String("waypoint")) {
        QQuickItem *marker = nullptr;
        QTRY_VERIFY((marker = findVisible(_window(), QStringLiteral("flyMissionMarker_1"))));
        at = scenePoint(marker);
    } else {
        at = scenePoint(findVisible(_window(), QStringLiteral("connectionState")));
    }
    if (gesture == QLatin1String("vehicle")) {
        // The handler takes the press as long once its timer has run in the event loop, which a stall puts off past
        // any fixed hold: held until the view changes, or, with the shortcut off, until a timer started after the
        // press and twice as long as the handler's has run.
        QObject *handler = nullptr;
        // The handler is not an item, so it is found among the indicator's QObject children by its
        // class name; its header is not needed for that.
        for (QObject *child : findVisible(_window(), QStringLiteral("connectionState"))->children()) {
            handler = child->inherits("QQuickTapHandler") ? child : handler;
        }
        QVERIFY(handler);
        QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, at);
        QTimer twice;
        twice.setSingleShot(true);
        twice.setTimerType(Qt::PreciseTimer);
        // Qt gives the threshold in seconds, so times 2000 is twice its length in milliseconds:
        // 0.8 s gives 1600.
        twice.start(qRound(2000 * handler->property("longPressThreshold").toReal()));
        const bool held = QTest::qWaitFor([&]() {
            return on ? _window()->property("currentView").toString() == view : !twice.isActive();
        }, ZvtTest::scaledMs(15000));
        // Released before the result is checked, because a failed check returns at once and would
        // leave the button pressed for the cases after it.
        QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY2(held, qPrintable(_window()->property("currentView").toString()));
    } else {
        _taps(at, gesture == QLatin1String("map") ? 3 : 2);
    }
    QVERIFY(waitForFrame(_window()));
    // The parameters open in a window of their own over the fly view; three taps never open it on their second.
    const auto parameterWindow = [this] { return _window()->property("parameterEditorWindow").value<QQuickWindow *>(); };
    if (view == QLatin1String("parameters")) {
        QTRY_VERIFY(parameterWindow() && parameterWindow()->isExposed());
        QVERIFY(findVisible(parameterWindow(), QStringLiteral("parameterEditor")));
        // The pointer turns null when the window is destroyed, so the next wait sees it really
        // gone and not merely hidden.
        const QPointer<QQuickWindow> shown = parameterWindow();
        shown->close();
        QTRY_VERIFY(!shown);
        // The parameters did not replace the view of the main window, so there the fly view is
        // expected.
        view = QStringLiteral("fly");
    } else if (gesture.startsWith(QLatin1String("map"))) {
        // Two taps open the parameters after a delay, if at all. Twice the double-click interval
        // gives such a window time to appear before its absence is checked.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() * 2);
        QVERIFY(!parameterWindow());
    }
    QTRY_COMPARE(_window()->property("currentView").toString(), view);
    QCOMPARE(_window()->property("currentView").toString(), view);
}

void FlyViewFlyingTest::panelsFollowSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("item");
    // The 1 in the item's name is the id of the simulated vehicle.
    QTest::newRow("meta data beside the vehicle") << "metaDataDisplay" << "vehicleMetaData_1";
    QTest::newRow("values beside the attitude") << "showDataAttitudeTelemetry" << "attitudeTelemetry";
}

void FlyViewFlyingTest::panelsFollowSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, item);
    Fact *fact = SettingsManager::instance()->flyViewSettings()->property(setting.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    const QVariant was = fact->rawValue();
    const auto restore = qScopeGuard([&]() { fact->setRawValue(was); });
    // Looked up whether visible or not, since the panel exists in both states and the setting only
    // shows or hides it.
    QQuickItem *shown = find(_window(), item);
    QVERIFY(shown);
    fact->setRawValue(true);
    QTRY_VERIFY(shown->isVisible());
    // Both states are set in turn, so the check does not depend on the default and would notice a
    // panel that ignores the setting.
    fact->setRawValue(false);
    QTRY_VERIFY(!shown->isVisible());
}

// Plays both sides of a change of control: first another station holds the vehicle, then this one
// does. The simulated vehicle sends what the other station would cause, and the commands that come
// back are read from its received messages.
void FlyViewFlyingTest::controlRequestedAndHandedOver()
{
    // Another station (200) controls the vehicle: the toolbar says so; the operator lets others take over and
    // asks for control.
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    const auto restore = qScopeGuard([&]() { settings->requestControlAllowTakeover()->setRawValue(false); });
    QVERIFY(_sim.send(QStringLiteral("CONTROL_STATUS"), QJsonObject{{"gcs_main", 200}, {"flags", 0}}));
    QQuickItem *indicator = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((indicator = findVisible(_window(), QStringLiteral("gcsControlIndicator"))), ZvtTest::scaledMs(5000));
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("GCS 200 in control"));
    QVERIFY(click(_window(), indicator));
    QQuickItem *allow = nullptr;
    QTRY_VERIFY((allow = findVisible(_window(), QStringLiteral("gcsAllowTakeover"))));
    QVERIFY(!allow->property("checked").toBool());
    QVERIFY(click(_window(), allow));
    QTRY_COMPARE(settings->requestControlAllowTakeover()->rawValue().toBool(), true);
    // Counted after the box was ticked and just before the press, so the command found below is
    // the one this press sent.
    const int from = int(_sim.received().size());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("gcsRequestControl"))));
    const auto request = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(10000),
                                             [](const ZvtSimVehicle::Message &m) { return m.number(QStringLiteral("command")) == 32100; }, from);
    QVERIFY(request);
    // The parameters carry the request itself, the permission for others to take over, which was
    // ticked above, and the time the other operator has to answer, taken from the settings.
    QCOMPARE(request->number(QStringLiteral("param2")), 1.0);
    QCOMPARE(request->number(QStringLiteral("param3")), 1.0);
    QCOMPARE(request->number(QStringLiteral("param4")), settings->requestControlTimeout()->rawValue().toDouble());
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("gcsControlIndicatorPanel")));

    // In control, another station asks: handed over when the operator agrees.
    const int ownId = SettingsManager::instance()->mavlinkSettings()->gcsMavlinkSystemID()->rawValue().toInt();
    QVERIFY(_sim.send(QStringLiteral("CONTROL_STATUS"), QJsonObject{{"gcs_main", ownId}, {"flags", 0}}));
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("In control"));
    QVERIFY(_sim.send(QStringLiteral("COMMAND_LONG"), QJsonObject{{"target_system", ownId}, {"target_component", 0},
                                                                  {"command", 32100}, {"param1", 200}, {"param2", 1},
                                                                  {"param3", 0}, {"param4", 10}}));
    // The request for control went the other way, to the station, so it is not among the vehicle's
    // received messages; what follows this mark is the station's answer.
    const int before = int(_sim.received().size());
    QVERIFY(answerDialog(_window(), QStringLiteral("gcsControlRequestPrompt"), QStringLiteral("Yes")));
    const auto handedOver = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(10000),
                                                [](const ZvtSimVehicle::Message &m) { return m.number(QStringLiteral("command")) == 32100; }, before);
    QVERIFY(handedOver);
    // Handing over is sent as the same command with takeover allowed, after which the vehicle may
    // accept the other station.
    QCOMPARE(handedOver->number(QStringLiteral("param3")), 1.0);
}

void FlyViewFlyingTest::messagesShownAsTheyCome()
{
    // A pre-arm warning and a notice: the warning raises the banner; the open panel shows both, in their colours.
    QVERIFY(_sim.send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", 4}, {"text", "Preflight Fail: <baro> missing"}}));
    QQuickItem *banner = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((banner = findVisible(_window(), QStringLiteral("criticalBanner"))), ZvtTest::scaledMs(5000));
    QString drawn = notDrawnAsPlainText(banner, QStringLiteral("Preflight Fail: <baro> missing"));
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    // Markup neither restyles the line nor shows as escapes: a pre-arm text, then an error text.
    for (const auto &[severity, line] : {std::pair{4, QStringLiteral("PreArm: <font size=7>big</font> check")},
                                         std::pair{3, QStringLiteral("Compass <b>1</b> & \"2\" inconsistent")}}) {
        QVERIFY(_sim.send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", severity}, {"text", line}}));
        // Waits only until the line is there, in whatever form; the helper's reason then no longer
        // begins with "no item". How it is drawn is judged afterwards, so a wrong drawing fails
        // with its sizes and not with a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!notDrawnAsPlainText(banner, line).startsWith(QLatin1String("no item")), ZvtTest::scaledMs(5000));
        drawn = notDrawnAsPlainText(banner, line);
        QVERIFY2(drawn.isEmpty(), qPrintable(line + QLatin1String(": ") + drawn));
    }
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("messagesIndicator"))));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("messagesText"))));
    // Sent with the panel already open, to show that the list grows while the operator reads it.
    QVERIFY(_sim.send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", 6}, {"text", "Second message"}}));
    QTRY_VERIFY(text->property("text").toString().contains(QLatin1String("Second message")));
    const QString shown = text->property("text").toString();
    // Unlike the banner, the panel shows rich text, so the angle brackets of the message have to
    // be escaped in it.
    QVERIFY2(shown.contains(QLatin1String("Preflight Fail: &lt;baro&gt; missing")), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1String("<#")));
    ZvtPalette palette;
    // Taken from the palette and not written out, so the check follows a change of the colours. It
    // ignores case, since name() gives the hex digits in lower case.
    const QString orange = palette.property("colorOrange").value<QColor>().name();
    QVERIFY2(shown.contains(orange, Qt::CaseInsensitive), qPrintable(shown));
    _shot(QStringLiteral("messages"));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("messagesIndicatorPanel")));
}

void FlyViewFlyingTest::batteryIndicatorFollowsSettings()
{
    // The simulated battery holds 82 %: above the upper level green, between the levels orange.
    BatteryIndicatorSettings *settings = SettingsManager::instance()->batteryIndicatorSettings();
    // The lower level goes back first. The case ends with the levels at 84 and 85, and an upper
    // level of 80 set first would lie below the lower one.
    const auto restore = qScopeGuard([&]() {
        settings->valueDisplay()->setRawValue(0);
        settings->threshold2()->setRawValue(60);
        settings->threshold1()->setRawValue(80);
    });
    QQuickItem *indicator = findVisible(_window(), QStringLiteral("batteryIndicator"));
    QVERIFY(indicator);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("82%"));
    QCOMPARE(indicator->property("chargeState").toString(), QStringLiteral("good"));
    QVERIFY(click(_window(), indicator));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("batteryIndicatorPanel")));
    // The upper level raised over the charge by the panel's control, as the operator steps it.
    QQuickItem *upper = findVisible(_window(), QStringLiteral("batteryThreshold1"));
    QVERIFY(upper);
    QVERIFY(click(_window(), upper));
    // Five steps up from 80 give 85. The charge of 82 % is then below the upper level but still
    // above the lower one, which makes it medium.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(_window(), Qt::Key_Up);
    }
    QTRY_COMPARE(settings->threshold1()->rawValue().toInt(), 85);
    QTRY_COMPARE(indicator->property("chargeState").toString(), QStringLiteral("medium"));
    // Now the lower level lies above the 82 % as well, so the same charge counts as low.
    settings->threshold2()->setRawValue(84);
    QTRY_COMPARE(indicator->property("chargeState").toString(), QStringLiteral("low"));
    // Voltage instead of percentage.
    settings->valueDisplay()->setRawValue(1);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("16.20 v"));
    _shot(QStringLiteral("battery"));
    // The display's choices open as plain rows, in both palettes.
    QQuickItem *display = findVisible(_window(), QStringLiteral("batteryValueDisplay"));
    QVERIFY(display);
    QVERIFY(click(_window(), display));
    auto *choices = qvariant_cast<QObject *>(display->property("popup"));
    QVERIFY(choices);
    QTRY_VERIFY(choices->property("opened").toBool());
    _shotInPalettes(QStringLiteral("battery-choices"));
    // The list and the panel are closed one after the other: Escape takes the list away, and the
    // press outside then meets the panel.
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY(!choices->property("visible").toBool());
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("batteryIndicatorPanel")));
}

void FlyViewFlyingTest::rcSignalUnknown()
{
    // No RC signal told (255): unknown, in the toolbar and its panel; a told one as it is.
    QQuickItem *indicator = findVisible(_window(), QStringLiteral("telemetryIndicator"));
    QVERIFY(indicator);
    // No RC_CHANNELS message has been sent yet, so this holds only as long as no earlier case
    // sends one.
    QCOMPARE(_vehicle()->rcRSSI(), 255);
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("RC --"));
    QVERIFY(click(_window(), indicator));
    QQuickItem *value = nullptr;
    QTRY_VERIFY((value = findVisible(_window(), QStringLiteral("rcRssiValue"))));
    QCOMPARE(value->property("text").toString(), QStringLiteral("Unknown"));
    QJsonObject rc{{"chancount", 8}, {"rssi", 70}};
    // The message has 18 channel fields but the vehicle reports 8. The others carry 65535, which
    // MAVLink uses for a channel that is not in use.
    for (int i = 1; i <= 18; ++i) {
        rc.insert(QStringLiteral("chan%1_raw").arg(i), i <= 8 ? 1500 : 65535);
    }
    QVERIFY(_sim.send(QStringLiteral("RC_CHANNELS"), rc));
    QTRY_COMPARE(value->property("text").toString(), QStringLiteral("70"));
    // The toolbar and the panel are both compared, since each shows the same value in its own
    // wording.
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("RC 70"));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("telemetryIndicatorPanel")));
}

void FlyViewFlyingTest::flightModeMenuLeavesHiddenModes()
{
    // A PX4 multi-rotor: what the firmware offers, less the modes the settings hide for the class.
    FlightModeSettings *settings = SettingsManager::instance()->flightModeSettings();
    const QVariant hidden = settings->px4HiddenFlightModesMultiRotor()->rawValue();
    const auto restore = qScopeGuard([&]() { settings->px4HiddenFlightModesMultiRotor()->setRawValue(hidden); });
    const QStringList offered = _vehicle()->flightModes();
    // Both modes have to be offered for the rest to mean anything: removing a name that is not in
    // the list changes nothing, and the compares would then pass without a mode having been
    // hidden.
    QVERIFY2(offered.contains(QStringLiteral("Hold")) && offered.contains(QStringLiteral("Manual")), qPrintable(offered.join(u',')));
    QStringList expected = offered;
    // The setting is a list of mode names separated by commas. The expected list keeps the
    // firmware's order, so the compare below also fails if the menu sorts its buttons.
    for (const QString &mode : hidden.toString().split(u',')) {
        expected.removeAll(mode);
    }
    // The default setting hides Manual, so the first compare already shows a menu that leaves
    // something out.
    QVERIFY(!expected.contains(QStringLiteral("Manual")));
    QCOMPARE(_openModeMenu(), expected);
    _shot(QStringLiteral("px4-modes"));

    // Another list takes effect at once; an empty one hides nothing.
    settings->px4HiddenFlightModesMultiRotor()->setRawValue(QStringLiteral("Return,Hold"));
    expected = offered;
    expected.removeAll(QStringLiteral("Return"));
    expected.removeAll(QStringLiteral("Hold"));
    // The menu stays open from here on, and each try reads its buttons anew, so the change has to
    // reach a menu that is already shown.
    QTRY_COMPARE(_openModeMenu(), expected);
    settings->px4HiddenFlightModesMultiRotor()->setRawValue(QString());
    QTRY_COMPARE(_openModeMenu(), offered);
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("flightModeIndicatorPanel")));
}

void FlyViewFlyingTest::modeChangeConfirmed_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("mode");
    // The rows ask for different modes, so neither finds its mode already set by the other; the
    // case checks that before it opens the menu.
    QTest::newRow("asks") << true << "Position";
    QTest::newRow("at once") << false << "Altitude";
}

void FlyViewFlyingTest::modeChangeConfirmed()
{
    QFETCH(bool, confirm);
    QFETCH(QString, mode);
    FlightModeSettings *settings = SettingsManager::instance()->flightModeSettings();
    const auto restore = qScopeGuard([&]() { settings->requireModeChangeConfirmation()->setRawValue(true); });
    settings->requireModeChangeConfirmation()->setRawValue(confirm);
    QVERIFY(_vehicle()->flightMode() != mode);
    // This also opens the menu that the click below needs.
    QVERIFY(_openModeMenu().contains(mode));
    // Mode requests only: the vehicle's other commands (a stream request, a retry) may go out meanwhile.
    const auto modeRequests = [this]() {
        // A station may ask for a mode with SET_MODE or with a command, so both are counted and
        // the case does not depend on which one is used.
        int count = int(_sim.received(QStringLiteral("SET_MODE")).size());
        for (const ZvtSimVehicle::Message &m : _sim.received(QStringLiteral("COMMAND_LONG"))) {
            count += int(m.number(QStringLiteral("command"))) == MAV_CMD_DO_SET_MODE ? 1 : 0;
        }
        return count;
    };
    const int sent = modeRequests();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("flightModeButton_") + mode)));
    if (confirm) {
        QQuickItem *question = nullptr;
        QTRY_VERIFY((question = findVisible(_window(), QStringLiteral("flightModeConfirmText"))));
        QCOMPARE(question->property("text").toString(), QStringLiteral("Change flight mode to %1?").arg(mode));
        _shot(QStringLiteral("mode-confirmation"));
        // With the question open nothing may have been sent. The exchange with the vehicle makes
        // sure that a request sent too early would have arrived and been counted.
        QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
        QCOMPARE(modeRequests(), sent);
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("flightModeConfirm"))));
    }
    // Sent, the menu closes and the toolbar names the mode.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->flightMode() == mode, ZvtTest::scaledMs(10000));
    // The menu closes by itself after the change, with or without the question.
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")));
    QTRY_COMPARE(find(_window(), QStringLiteral("flightModeIndicator"))->property("text").toString(), mode);
}

void FlyViewFlyingTest::returnModeNamedReturn()
{
    // The vehicle in its return mode, which its standard modes call "Safe Recovery": the toolbar names it as the
    // operator knows it.
    const QString was = _vehicle()->flightMode();
    QVERIFY(_sim.setState(QJsonObject{{"customMode", 0x5040000}}));
    QTRY_COMPARE(find(_window(), QStringLiteral("flightModeIndicator"))->property("text").toString(), QStringLiteral("Return"));
    _vehicle()->setFlightMode(was);
    // The case ends once the vehicle has confirmed the old mode, so the next one does not begin in
    // the middle of a change.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->flightMode() == was, ZvtTest::scaledMs(10000));
}

bool FlyViewFlyingTest::_flyForGoTo()
{
    _vehicle()->guidedModeTakeoff(10);
    QQuickItem *guided = find(_window(), QStringLiteral("guidedActions"));
    // Being armed is not enough: the station has to offer the go-to as well, or the map's menu
    // would lack the entry that _goTo() clicks.
    if (!QTest::qWaitFor([&]() { return _vehicle()->armed() && guided->property("gotoAvailable").toBool(); },
                         ZvtTest::scaledMs(10000))) {
        return false;
    }
    // A fixed zoom with the vehicle in the centre gives the fractions passed to _goTo() the same
    // distance from the vehicle in each case.
    _map()->setZoomLevel(17);
    return click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle")));
}

QGeoCoordinate FlyViewFlyingTest::_goTo(double fx, double fy, bool confirmed)
{
    ZvtQuickMap *map = _map();
    const QPointF tapped(map->width() * fx, map->height() * fy);
    // Worked out before the click, since the map or the vehicle may move before the command goes
    // out and the same pixel would then be another place.
    const QGeoCoordinate target = map->toCoordinate(tapped);
    const int from = int(_sim.received().size());
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *item = nullptr;
    // The lambda stores the item it finds, so the click uses the menu entry that was just seen.
    // The check for it comes first, and a menu that does not open ends the method with an invalid
    // coordinate.
    if (!QTest::qWaitFor([&]() { return (item = findVisible(_window(), QStringLiteral("menuGoTo"))); }, ZvtTest::scaledMs(5000))
        || !click(_window(), item)) {
        return QGeoCoordinate();
    }
    // Without confirmation this step is left out, so the reposition has to follow from the menu
    // entry alone; if the station asked after all, the wait below would run out.
    if (confirmed) {
        if (!QTest::qWaitFor([&]() { return (item = findVisible(_window(), QStringLiteral("guidedConfirm"))); },
                             ZvtTest::scaledMs(5000)) || !click(_window(), item)) {
            return QGeoCoordinate();
        }
    }
    const auto isReposition = [](const ZvtSimVehicle::Message &m) { return m.number(QStringLiteral("command")) == 192; };
    // Looks only at messages after the mark taken above, so a second go-to in the same case is not
    // satisfied by the command of the first.
    return _sim.waitForMessage(QStringLiteral("COMMAND_INT"), ZvtTest::scaledMs(10000), isReposition, from) ? target : QGeoCoordinate();
}

void FlyViewFlyingTest::goToTargetShown()
{
    // Flying: a go-to from the map asks first; in Guided mode a second one asks only while the setting says so.
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    // The vehicle is disarmed by force because the case leaves it in the air; the next one that
    // takes off expects to begin on the ground.
    const auto restore = qScopeGuard([&]() {
        settings->goToLocationRequiresConfirmInGuided()->setRawValue(true);
        _vehicle()->setArmed(false, true);
    });
    QVERIFY(_flyForGoTo());
    QQuickItem *marker = find(_window(), QStringLiteral("gotoTargetMarker"));
    // Before the first go-to there is no target, so the marker exists but is hidden.
    QVERIFY(marker && !marker->isVisible());
    const QGeoCoordinate first = _goTo(0.6, 0.35, true);
    QVERIFY(first.isValid());
    QTRY_VERIFY(_drawnAt(marker, first));
    // The setting tried next applies to a vehicle already in Guided mode, so the second go-to must
    // not be asked for any sooner.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->guidedMode(), ZvtTest::scaledMs(10000));

    // Without the confirmation in Guided mode: sent at once, and the marker moves to the new target.
    settings->goToLocationRequiresConfirmInGuided()->setRawValue(false);
    const QGeoCoordinate second = _goTo(0.4, 0.6, false);
    QVERIFY(second.isValid());
    // The command has arrived by now, so a question still shown would mean that it was sent
    // without waiting for the answer.
    QVERIFY(!findVisible(_window(), QStringLiteral("guidedConfirm")));
    QTRY_VERIFY(_drawnAt(marker, second));
    _shot(QStringLiteral("goto-target"));

    // There, the marker goes.
    QVERIFY(_moveVehicle(second));
    // The vehicle was placed on the target, so the marker has to go because of the arrival, with
    // no command from the operator.
    QTRY_VERIFY(!marker->isVisible());
}

void FlyViewFlyingTest::goToTargetGoes_data()
{
    // How the operator stops the go-to: the guided actions' Pause (the vehicle holds where it is) or Land, another
    // flight mode from the toolbar's menu, or a disarm from the toolbar.
    QTest::addColumn<QStringList>("clicks");
    // Each row lists object names that are clicked one after the other. The last of them is the
    // confirmation, so nothing reaches the vehicle before it.
    QTest::newRow("pause") << QStringList{"guided_pause", "guidedConfirm"};
    QTest::newRow("land") << QStringList{"guided_land", "guidedConfirm"};
    QTest::newRow("flight mode") << QStringList{"flightModeIndicator", "flightModeButton_Position", "flightModeConfirm"};
    QTest::newRow("disarm") << QStringList{"armedIndicator", "armButton", "armConfirm"};
}

void FlyViewFlyingTest::goToTargetGoes()
{
    QFETCH(QStringList, clicks);
    // The disarm row leaves nothing to do here; after the others the vehicle is still armed and is
    // disarmed by force.
    const auto restore = qScopeGuard([&]() {
        if (_vehicle()->armed()) {
            _vehicle()->setArmed(false, true);
        }
    });
    QVERIFY(_flyForGoTo());
    QQuickItem *marker = find(_window(), QStringLiteral("gotoTargetMarker"));
    const QGeoCoordinate target = _goTo(0.6, 0.35, true);
    QVERIFY(target.isValid());
    QTRY_VERIFY(_drawnAt(marker, target));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->guidedMode(), ZvtTest::scaledMs(10000));
    // Checked once more in Guided mode, to show that the go-to's own change of mode does not
    // already take the marker away.
    QVERIFY(_drawnAt(marker, target));
    for (const QString &name : clicks) {
        QQuickItem *item = nullptr;
        // Each name is waited for, since a click may have to open the menu or the question that
        // holds the next one.
        QTRY_VERIFY2((item = findVisible(_window(), name)), qPrintable(name));
        QVERIFY2(click(_window(), item), qPrintable(name));
    }
    // The vehicle is not going there any more, and is not there: the marker goes.
    QVERIFY(_vehicle()->coordinate().distanceTo(target) > 10);
    QTRY_VERIFY_WITH_TIMEOUT(!marker->isVisible(), ZvtTest::scaledMs(10000));
}

void FlyViewFlyingTest::flyViewFitsWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("palette");   // the colour-scheme setting: 1 dark (indoor), 0 light
    QTest::newRow("1280x720 dark") << QSize(1280, 720) << 1;
    QTest::newRow("1280x720 light") << QSize(1280, 720) << 0;
    QTest::newRow("1600x1000 dark") << QSize(1600, 1000) << 1;
    QTest::newRow("1600x1000 light") << QSize(1600, 1000) << 0;
}

// Opens what takes the most room at the same time and compares rectangles with the window. The
// checks look at the outer bounds of each part, so the pictures remain the way to see how they
// stand to each other.
void FlyViewFlyingTest::flyViewFitsWindow()
{
    // The vehicle, its mission, the telemetry bar being edited and the mode menu open: everything inside the window.
    QFETCH(QSize, size);
    QFETCH(int, palette);
    AppSettings *app = SettingsManager::instance()->appSettings();
    const QVariant scheme = app->indoorPalette()->rawValue();
    // Editing is ended through the bar's property and not with a click, because after a failed
    // check the menu may still lie over the button.
    const auto restore = qScopeGuard([&]() {
        app->indoorPalette()->setRawValue(scheme);
        _window()->resize(1280, 800);
        if (QQuickItem *bar = find(_window(), QStringLiteral("telemetryValues"))) {
            bar->setProperty("editing", false);
        }
    });
    app->indoorPalette()->setRawValue(palette);
    _window()->resize(size);
    // The window system may apply a new size later, and positions read before that would belong to
    // the old one.
    QTRY_COMPARE(_window()->size(), size);
    _map()->setZoomLevel(17);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("telemetryEdit"))));
    QVERIFY(!_openModeMenu().isEmpty());
    const QRectF window(QPointF(0, 0), QSizeF(size));
    for (const QString &name : {QStringLiteral("telemetryValues"), QStringLiteral("mapControls"), QStringLiteral("mapScale"),
                                QStringLiteral("flightModeIndicatorPanelScroll"), QStringLiteral("instrumentPanel"),
                                QStringLiteral("vehicleSummary"), QStringLiteral("guidedActions")}) {
        QQuickItem *item = findVisible(_window(), name);
        QVERIFY2(item, qPrintable(name));
        // Mapped into the scene, so that parts at different depths of the item tree can be
        // compared with one window rectangle. The whole rectangle has to lie inside, not just a
        // part of it.
        const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(name).arg(shown.x()).arg(shown.y())
                                                       .arg(shown.width()).arg(shown.height())));
    }
    _shot(QStringLiteral("fly-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("flightModeIndicatorPanel")));
}

void FlyViewFlyingTest::everyArduPilotModeReachable_data()
{
    // Shares of the list, in quarters, so that they can run side by side; the lower a mode, the longer the way to it.
    QTest::addColumn<int>("firstQuarter");
    QTest::addColumn<int>("endQuarter");
    // The rows meet without a gap: 0 to 2, 2 to 3 and 3 to 4 quarters. A row added or changed has
    // to keep that, or modes would be left out or tried twice.
    QTest::newRow("upper half") << 0 << 2;
    QTest::newRow("third quarter") << 2 << 3;
    QTest::newRow("last quarter") << 3 << 4;
}

// Connects a second vehicle for the length of one row and removes it again. It has the id 2 beside
// the PX4 vehicle's 1, and is made active because the toolbar and its menu work on the active
// vehicle.
void FlyViewFlyingTest::everyArduPilotModeReachable()
{
    // An ArduPilot copter with every mode shown, in a window of 1280x720: each mode is reached in the menu and
    // set, without confirmation.
    QFETCH(int, firstQuarter);
    QFETCH(int, endQuarter);
    FlightModeSettings *settings = SettingsManager::instance()->flightModeSettings();
    const QVariant hidden = settings->apmHiddenFlightModesMultiRotor()->rawValue();
    const auto restore = qScopeGuard([&]() {
        settings->apmHiddenFlightModesMultiRotor()->setRawValue(hidden);
        settings->requireModeChangeConfirmation()->setRawValue(true);
        _window()->resize(1280, 800);
    });
    settings->apmHiddenFlightModesMultiRotor()->setRawValue(QString());
    settings->requireModeChangeConfirmation()->setRawValue(false);
    _window()->resize(1280, 720);
    QTRY_COMPARE(_window()->height(), 720);

    const auto apmGone = []() { return MultiVehicleManager::instance()->getVehicleById(2) == nullptr; };
    ZvtSimVehicle apm;
    // The row before used the same id, so its vehicle must be gone; otherwise the wait for vehicle
    // 2 below could find the old one.
    QVERIFY(QTest::qWaitFor(apmGone, ZvtTest::scaledMs(10000)));
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        apm, {"--autopilot", "ardupilot", "--sysid", "2", "--rate", "4", "--param", "FRAME_CLASS=1:INT8", "--param",
              "FRAME_TYPE=1:INT8"}, QStringLiteral("ArduPilotLink"));
    QVERIFY(config);
    // Declared after the first guard and after apm and config, so it runs before the settings are
    // restored and while both still exist. The link goes first, then the simulator, and the wait
    // at the end lets the station forget the vehicle.
    const auto closeApm = qScopeGuard([&]() {
        LinkManager::instance()->removeConfiguration(config.get());
        config.reset();
        (void)apm.stop();
        // The next row connects a vehicle of this id again.
        (void)QTest::qWaitFor(apmGone, ZvtTest::scaledMs(10000));
    });
    Vehicle *vehicle = nullptr;
    QVERIFY((vehicle = VehicleTest::waitForVehicle(2, ZvtTest::scaledMs(15000))));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    // _vehicle() and the mode menu follow the active vehicle, so without this the menu would still
    // show the PX4 modes.
    MultiVehicleManager::instance()->setActiveVehicle(vehicle);
    QTRY_COMPARE(_vehicle(), vehicle);
    QTest::qWait(500);
    (void)closeLeftOvers(_window());

    // Two vehicles: their buttons while the application setting allows the panel.
    QQuickItem *panel = find(_window(), QStringLiteral("multiVehiclePanel"));
    QTRY_VERIFY(panel->isVisible());
    Fact *multiVehicle = SettingsManager::instance()->appSettings()->enableMultiVehiclePanel();
    multiVehicle->setRawValue(false);
    QTRY_VERIFY(!panel->isVisible());
    multiVehicle->setRawValue(true);
    QTRY_VERIFY(panel->isVisible());

    const QStringList modes = vehicle->flightModes();
    // A short list would fit into the panel without scrolling, and the case would then not show
    // that the lower modes can be reached.
    QVERIFY2(modes.size() >= 20, qPrintable(modes.join(u',')));
    // With nothing hidden, the menu has to show the vehicle's modes completely and in the same
    // order.
    QCOMPARE(_openModeMenu(), modes);
    if (firstQuarter == 0) {
        _shot(QStringLiteral("apm-modes-720"));
    }
    // With 25 modes the rows take the indices 0 to 11, 12 to 17 and 18 to 24. The end of one share
    // is worked out by the same division as the start of the next, so rounding leaves no mode out.
    const int first = int(modes.size()) * firstQuarter / 4;
    for (int i = int(modes.size()) * endQuarter / 4 - 1; i >= first; --i) {
        const QString &mode = modes[i];
        // The vehicle is already in this mode, so asking for it would show no change to wait for.
        if (mode == vehicle->flightMode()) {
            continue;
        }
        QVERIFY2(!_openModeMenu().isEmpty(), qPrintable(mode));
        // The panel stays inside the window and scrolls to the mode, as the wheel does.
        QQuickItem *panel = findVisible(_window(), QStringLiteral("flightModeIndicatorPanelScroll"));
        QVERIFY(panel);
        const QRectF inWindow = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QVERIFY2(inWindow.bottom() <= _window()->height() && inWindow.top() >= 0, qPrintable(QString::number(inWindow.bottom())));
        QQuickItem *button = findVisible(_window(), QStringLiteral("flightModeButton_") + mode);
        QVERIFY(button);
        // Gives the wheel turn that brings the button closer, or 0 once its centre is at least
        // half its height inside the panel. With a panel from 100 to 600 and a button 40 high, a
        // centre at 590 gives -120, which scrolls down, and one at 300 gives 0.
        const auto outside = [&]() {
            const int y = scenePoint(button).y();
            return y > inWindow.bottom() - button->height() / 2 ? -120 : (y < inWindow.top() + button->height() / 2 ? 120 : 0);
        };
        // Measured again before each turn, since the button moves with the list. The limit of 60
        // turns ends the loop for a mode that cannot be reached, and the check after it then names
        // that mode.
        for (int turn = 0; turn < 60 && outside() != 0; ++turn) {
            QVERIFY(turnWheel(_window(), scenePoint(panel), outside()));
        }
        // A press on a list still moving only stops it.
        QTRY_VERIFY(!panel->property("moving").toBool());
        QVERIFY2(outside() == 0, qPrintable(mode));
        QVERIFY(click(_window(), button));
        QTRY_VERIFY2_WITH_TIMEOUT(vehicle->flightMode() == mode, qPrintable(mode + QStringLiteral(" asked, ") + vehicle->flightMode()),
                                  ZvtTest::scaledMs(10000));
        // The menu closes after each change, so the next round opens it again and finds its button
        // anew.
        QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")));
    }
    // The first vehicle in the list, the PX4 one, is active again before the guard removes the
    // copter, so the cases after this one find the vehicle they expect.
    MultiVehicleManager::instance()->setActiveVehicle(MultiVehicleManager::instance()->vehicles()->value<Vehicle *>(0));
}

void FlyViewFlyingTest::cleanupTestCase()
{
    // The pointer is null when the connection in initTestCase() failed. The link is removed before
    // the simulator stops, so the station closes it and does not see it break off.
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

// Qt Test runs this after each case, including a failed one. What was left open is closed first
// and then reported, so the case that caused it fails while the next one starts with a clear
// window.
void FlyViewFlyingTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(FlyViewFlyingTest)

#include "FlyViewFlyingTest.moc"
