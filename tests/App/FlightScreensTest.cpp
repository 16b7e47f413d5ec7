// The station's screens in a real window, against a simulated vehicle and a local tile server: the fly view
// draws tiles and the vehicle where the map puts it, turned along its heading, in both palettes and two window
// sizes; the toolbar follows the vehicle's mode, arming and link; a guided action taken with the mouse reaches
// the vehicle only when confirmed; a setting entered in the settings view reaches the settings file only when
// valid; closing with a parameter write pending asks first.
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "FlyViewSettings.h"
#include "LinkManager.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VehicleLinkManager.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtPositionManager.h"
#include "ZvtQuickMap.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtCore/QDeadlineTimer>
#include <QtTest/QtTest>

#include <cmath>

using namespace MapViewTest;

namespace {

constexpr int kCommandTakeoff = 22;
constexpr int kCommandReposition = 192;

} // namespace

class FlightScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPositionZoomsIn();
    void flyViewScreens_data();
    void flyViewScreens();
    void arrowFollowsActiveVehicle();
    void planViewFollowsFlightMapType();
    void stationPositionShown();
    void lostLinkShown();
    void guidedActionConfirmedOrCancelled();
    void settingStoredOnlyWhenValid();
    void closeWithPendingWriteAsks();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    template<typename T = QQuickItem>
    T *_find(const QString &name) const { return ScreenTest::find<T>(_window(), name); }
    QQuickItem *_findVisible(const QString &name) const { return ScreenTest::findVisible(_window(), name); }
    QString _text(const QString &name) const;
    bool _click(QQuickItem *item) const { return ScreenTest::click(_window(), item); }
    int _takeoffCommands() const;
    bool _dismissMessages() const { return ScreenTest::dismissMessages(_window()); }
    QColor _arrowTip(QQuickItem *icon) const;

    ZvtSimVehicle _sim;
    ZvtTestHttpServer _tiles;
    SharedLinkConfigurationPtr _config;
    QString _shotDir;
};

QString FlightScreensTest::_text(const QString &name) const
{
    QObject *item = _find(name);
    return item ? item->property("text").toString() : QString();
}

int FlightScreensTest::_takeoffCommands() const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &message : _sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += int(message.number(QStringLiteral("command")) == kCommandTakeoff);
    }
    return count;
}

// The colour on screen a quarter of the icon's width from its centre, along the heading it shows.
QColor FlightScreensTest::_arrowTip(QQuickItem *icon) const
{
    const double radians = icon->property("heading").toDouble() * M_PI / 180.0;
    const double reach = icon->width() * 0.25;
    const QPointF centre = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2));
    const QPointF tip = centre + QPointF(std::sin(radians) * reach, -std::cos(radians) * reach);
    return _window()->grabWindow().pixelColor(tip.toPoint());
}

void FlightScreensTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    QVERIFY(_window());
    // After the start, which binds the map providers to the stored settings.
    QVERIFY(_tiles.listen());
    serveTiles(_tiles);
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));

    _shotDir = QDir::current().absoluteFilePath(QStringLiteral("FlightScreensTest-shots"));
    QVERIFY(QDir().mkpath(_shotDir));

    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), 15000);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 30000);
    // Start-up messages (no desktop secret store here) are acknowledged as a user would.
    QTest::qWait(1000);
    QVERIFY(_dismissMessages());
}

void FlightScreensTest::firstPositionZoomsIn()
{
    // A first start leaves the map at the world view; the first position of the vehicle brings it close.
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QTRY_COMPARE(map->zoomLevel(), 16.0);
    QVERIFY2(map->center().distanceTo(vehicle->coordinate()) < 50, qPrintable(map->center().toString()));
}

void FlightScreensTest::flyViewScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("heading");
    QTest::newRow("1280x800 dark") << QSize(1280, 800) << int(ZvtPalette::Dark) << 45.0;
    QTest::newRow("1280x800 light") << QSize(1280, 800) << int(ZvtPalette::Light) << 200.0;
    QTest::newRow("1920x1080 dark") << QSize(1920, 1080) << int(ZvtPalette::Dark) << 300.0;
    QTest::newRow("1920x1080 light") << QSize(1920, 1080) << int(ZvtPalette::Light) << 120.0;
}

void FlightScreensTest::flyViewScreens()
{
    QFETCH(QSize, size);
    QFETCH(int, theme);
    QFETCH(double, heading);

    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // The colour-scheme setting picks the palette: indoor (1) is the dark one.
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QCOMPARE(int(ZvtPalette::globalTheme()), theme);
    _window()->resize(size);
    QVERIFY(_sim.setState(QJsonObject{{"heading", heading}}));
    QVERIFY(_dismissMessages());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    QTRY_COMPARE(_window()->size(), size);

    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    QCOMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QQuickItem *icon = _find(QStringLiteral("vehicleIcon_%1").arg(vehicle->id()));
    QVERIFY(icon);
    const auto headingError = [&]() {
        return std::abs(std::remainder(icon->property("heading").toDouble() - heading, 360.0));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(headingError() < 1.5, qPrintable(icon->property("heading").toString()), 10000);

    // The icon's centre is where the map layer puts the vehicle.
    const auto iconCentre = [&]() {
        return icon->mapToItem(map, QPointF(icon->width() / 2, icon->height() / 2));
    };
    QTRY_VERIFY(QLineF(iconCentre(), map->fromCoordinate(vehicle->coordinate())).length() < 1.5);

    // The toolbar shows what the vehicle sends.
    QVERIFY(!vehicle->flightMode().isEmpty());
    QTRY_COMPARE(_text(QStringLiteral("flightModeIndicator")), vehicle->flightMode());
    QCOMPARE(_text(QStringLiteral("armedIndicator")), vehicle->armed() ? QStringLiteral("Armed") : QStringLiteral("Disarmed"));
    QCOMPARE(_text(QStringLiteral("connectionState")), QStringLiteral("Connected"));

    // The picture: tiles from the server where nothing covers the map, the arrow's tip along the heading.
    const QPointF tilePoint(map->width() * 0.3, map->height() * 0.2);
    const QPointF tileScene = map->mapToScene(tilePoint);
    const QPointF centreScene = map->mapToScene(iconCentre());
    const double radians = heading * M_PI / 180.0;
    const double reach = icon->width() * 0.25;
    const QPointF tip = centreScene + QPointF(std::sin(radians) * reach, -std::cos(radians) * reach);
    const QPointF back = centreScene - QPointF(std::sin(radians) * reach, -std::cos(radians) * reach);
    const auto isArrow = [](const QColor &c) { return c.red() > 200 && c.red() - c.green() > 100 && c.red() - c.blue() > 100; };
    const auto drawn = [&](const QImage &image) {
        return sameColor(image.pixelColor(tileScene.toPoint()), expectedColor(map, tilePoint), 10)
               && isArrow(image.pixelColor(tip.toPoint()));
    };
    QImage shot;
    (void)QTest::qWaitFor([&]() { return drawn(shot = _window()->grabWindow()); }, 15000);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(shot.save(QDir(_shotDir).filePath(name + QStringLiteral(".png"))));
    QVERIFY2(drawn(shot), qPrintable(QStringLiteral("tile %1 expected %2, tip %3")
                                         .arg(shot.pixelColor(tileScene.toPoint()).name(),
                                              expectedColor(map, tilePoint).name(), shot.pixelColor(tip.toPoint()).name())));
}

void FlightScreensTest::arrowFollowsActiveVehicle()
{
    // An arrow already drawn changes colour when its vehicle stops or starts being the active one.
    auto *manager = MultiVehicleManager::instance();
    Vehicle *vehicle = manager->activeVehicle();
    QVERIFY(vehicle);
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    QQuickItem *icon = _find(QStringLiteral("vehicleIcon_%1").arg(vehicle->id()));
    QVERIFY(icon);
    // Red when active, amber otherwise (edges blend with the white outline).
    const auto red = [](const QColor &c) { return c.red() > 200 && c.red() - c.green() > 100 && c.red() - c.blue() > 100; };
    const auto amber = [](const QColor &c) { return c.red() > 200 && c.green() > 140 && c.red() - c.blue() > 120; };
    QTRY_VERIFY2(red(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));

    manager->setActiveVehicle(nullptr);
    QTRY_VERIFY2(amber(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));
    manager->setActiveVehicle(vehicle);
    QTRY_COMPARE(manager->activeVehicle(), vehicle);
    QTRY_VERIFY2(red(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));
}

void FlightScreensTest::planViewFollowsFlightMapType()
{
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("plan")));
    ZvtQuickMap *map = nullptr;
    QTRY_VERIFY((map = _find<ZvtQuickMap>(QStringLiteral("planMap"))) && map->isVisible());
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));

    // The chosen tiles, where no panel covers the map.
    const QPointF tilePoint(map->width() * 0.45, map->height() * 0.15);
    const QPoint tileScene = map->mapToScene(tilePoint).toPoint();
    QTRY_VERIFY2_WITH_TIMEOUT(sameColor(_window()->grabWindow().pixelColor(tileScene), expectedColor(map, tilePoint), 10),
                              qPrintable(_window()->grabWindow().pixelColor(tileScene).name()), 15000);

    // Another choice in the settings reaches the map at once, and back.
    mapSettings->mapProvider()->setRawValue(QStringLiteral("Bing"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Road"));
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("Bing Road"));
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
}

void FlightScreensTest::stationPositionShown()
{
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QQuickItem *marker = _find(QStringLiteral("gcsMarker"));
    QQuickItem *arrow = _find(QStringLiteral("gcsHeadingArrow"));
    QVERIFY(map && marker && arrow);
    QVERIFY(!marker->isVisible());

    // A fix too rough to trust shows nothing; a good one puts the marker there, the arrow along its heading.
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // South-east of the vehicle, clear of its icon.
    const QGeoCoordinate station = map->toCoordinate(map->fromCoordinate(vehicle->coordinate()) + QPointF(160, 120));
    QVERIFY(station.isValid());
    QGeoPositionInfo rough(station, QDateTime::currentDateTimeUtc());
    rough.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 150);
    ZvtPositionManager::instance()->_positionUpdated(rough);
    QTest::qWait(300);
    QVERIFY(!marker->isVisible());
    QGeoPositionInfo good = rough;
    good.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 3);
    good.setAttribute(QGeoPositionInfo::Direction, 250);
    good.setAttribute(QGeoPositionInfo::DirectionAccuracy, 5);
    ZvtPositionManager::instance()->_positionUpdated(good);
    QTRY_VERIFY(marker->isVisible());
    QTRY_VERIFY(arrow->isVisible());
    QCOMPARE(arrow->rotation(), 250.0);
    const auto markerCentre = [&]() {
        return marker->mapToItem(map, QPointF(marker->width() / 2, marker->height() / 2));
    };
    QTRY_VERIFY(QLineF(markerCentre(), map->fromCoordinate(station)).length() < 1.5);
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("station.png"))));

    // A fix without a stated direction accuracy keeps the heading.
    QGeoPositionInfo noDirection(station, QDateTime::currentDateTimeUtc());
    noDirection.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 3);
    ZvtPositionManager::instance()->_positionUpdated(noDirection);
    QTest::qWait(200);
    QVERIFY(arrow->isVisible());
}

void FlightScreensTest::lostLinkShown()
{
    QVERIFY(_sim.silence());
    // The link counts as lost once no heartbeat came for the link manager's limit; the toolbar shows it with
    // the state, at once (the deadline is generous for a busy machine).
    QVERIFY(VehicleLinkManager::heartbeatMaxElapsedMsecs < 15000);
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("connectionState")), QStringLiteral("Communication Lost"), 15000);
    QVERIFY(_sim.resume());
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("connectionState")), QStringLiteral("Connected"), 15000);
}

void FlightScreensTest::guidedActionConfirmedOrCancelled()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QVERIFY(!vehicle->armed());
    QQuickItem *takeoff = _find(QStringLiteral("guided_takeoff"));
    QVERIFY(takeoff);
    QTRY_VERIFY(takeoff->isVisible());

    // Cancelled: the dialog closes and nothing goes out.
    QVERIFY(_click(takeoff));
    QTest::qWait(500);
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("guided-confirm.png"))));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedCancel")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedCancel"))));
    QTRY_VERIFY(!_findVisible(QStringLiteral("guidedConfirm")));
    QTest::qWait(1500);
    QCOMPARE(_takeoffCommands(), 0);

    // Confirmed: the take-off command reaches the vehicle, which then arms and climbs; the toolbar follows.
    QVERIFY(_click(takeoff));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedConfirm")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedConfirm"))));
    const auto command = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), 10000, [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("command")) == kCommandTakeoff;
    });
    QVERIFY(command);
    QVERIFY(std::isfinite(command->number(QStringLiteral("param7"))));
    QCOMPARE(_takeoffCommands(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), 10000);
    QTRY_COMPARE(_text(QStringLiteral("armedIndicator")), QStringLiteral("Armed"));
    QTRY_COMPARE(_text(QStringLiteral("flightModeIndicator")), vehicle->flightMode());

    // Flying: a tap on the map offers going there; confirmed, the reposition command carries the tapped place.
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    map->setZoomLevel(17);
    map->setCenter(vehicle->coordinate());
    const QPointF tapped(map->width() * 0.55, map->height() * 0.3);
    const QGeoCoordinate target = map->toCoordinate(tapped);
    QVERIFY(target.isValid());
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *goTo = nullptr;
    QTRY_VERIFY((goTo = _findVisible(QStringLiteral("menuGoTo"))));
    QVERIFY(_click(goTo));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedConfirm")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedConfirm"))));
    const auto isReposition = [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("command")) == kCommandReposition;
    };
    std::optional<ZvtSimVehicle::Message> reposition = _sim.waitForMessage(QStringLiteral("COMMAND_INT"), 10000, isReposition);
    QVERIFY(reposition);
    QVERIFY(std::abs(reposition->number(QStringLiteral("x")) / 1e7 - target.latitude()) < 1e-5);
    QVERIFY(std::abs(reposition->number(QStringLiteral("y")) / 1e7 - target.longitude()) < 1e-5);
}

void FlightScreensTest::settingStoredOnlyWhenValid()
{
    QVERIFY(_click(_find(QStringLiteral("viewButton_settings"))));
    QTRY_VERIFY(_findVisible(QStringLiteral("settingsPageList")));
    // The list may still be settling on a loaded machine: click the page again until it opens.
    QQuickItem *editor = nullptr;
    QDeadlineTimer deadline(ZvtTest::scaledMs(20000));
    while (!editor && !deadline.hasExpired()) {
        QQuickItem *page = _findVisible(QStringLiteral("settingsPage_Fly View"));
        QVERIFY(page);
        QVERIFY(_click(page));
        QTest::qWaitFor([&]() { return (editor = _findVisible(QStringLiteral("factEditor_maxGoToLocationDistance"))); },
                        2000);
    }
    QVERIFY(editor);
    auto *field = editor->findChild<QQuickItem *>(QStringLiteral("textField"));
    QVERIFY(field && field->isVisible());

    const auto enter = [&](const QString &text) { QVERIFY(ScreenTest::typeInto(_window(), field, text)); };
    const auto stored = []() {
        QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
        return file.value(QStringLiteral("FlyView/maxGoToLocationDistance"));
    };

    enter(QStringLiteral("1500"));
    QTRY_COMPARE(SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble(), 1500.0);
    QTRY_COMPARE(stored().toDouble(), 1500.0);
    QCOMPARE(editor->property("errorText").toString(), QString());

    // Below the minimum of 1: the error shows, the file and the fact keep 1500.
    enter(QStringLiteral("0"));
    QTRY_VERIFY(!editor->property("errorText").toString().isEmpty());
    QVERIFY(_findVisible(QStringLiteral("errorText")));
    QCOMPARE(stored().toDouble(), 1500.0);
    QCOMPARE(SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble(), 1500.0);

    QImage shot = _window()->grabWindow();
    QVERIFY(shot.save(QDir(_shotDir).filePath(QStringLiteral("settings-error.png"))));
    QVERIFY(_click(_find(QStringLiteral("viewButton_fly"))));
}

void FlightScreensTest::closeWithPendingWriteAsks()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // No echo comes back while the vehicle is silent, so the write stays pending.
    QVERIFY(_sim.silence());
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("RTL_ALT_M"));
    QVERIFY(fact);
    fact->setRawValue(fact->rawValue().toInt() + 5);
    QVERIFY(vehicle->parameterManager()->pendingWrites());

    _window()->close();
    QQuickItem *question = nullptr;
    QTRY_VERIFY((question = _findVisible(QStringLiteral("closeConfirmText"))));
    QVERIFY(question->property("text").toString().contains(QStringLiteral("pending parameter")));
    QVERIFY(_window()->isVisible());
    QVERIFY(_click(_findVisible(QStringLiteral("closeConfirmNo"))));
    QTRY_VERIFY(!_findVisible(QStringLiteral("closeConfirmText")));
    QTest::qWait(300);
    QVERIFY(_window()->isVisible());
    QVERIFY(!_window()->property("_forceClose").toBool());

    // Once forced, the window closes without asking.
    QVERIFY(_window()->setProperty("_forceClose", true));
    _window()->close();
    QTRY_VERIFY(!_window()->isVisible());
    QVERIFY(_sim.resume());
}

void FlightScreensTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

ZVT_SCREEN_TEST_MAIN(FlightScreensTest)

#include "FlightScreensTest.moc"
