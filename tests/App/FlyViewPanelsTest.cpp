// The panels over the fly view's map in a real window, against an armed simulated PX4 vehicle and an H.264
// sender: a click, press or wheel turn on a panel never reaches the map (no "Go to location" menu, the map stays
// where it stood), Escape closes the toolbar's pop-ups without sending anything, no panel covers another's
// control at 1280x720 (an armed multirotor's, or with a second vehicle, a VTOL or a plane on the ground, made the
// active one), the toolbar ends inside the window with two vehicles or a lost link, and the telemetry values stand
// on a solid ground over any map.
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "GimbalControllerSettings.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "ZvtQuickMap.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cstring>

using namespace ScreenTest;

namespace {

const QGeoCoordinate kHome(47.3977, 8.5456, 488.0);

/// Whether the item takes clicks of its own: a control, or a mouse area that is not a panel's sink.
bool takesClicks(const QQuickItem *item)
{
    const char *name = item->metaObject()->className();
    if (std::strstr(name, "PanelInputSink")) {
        return false;
    }
    return item->isVisible() && item->isEnabled() && (item->inherits("QQuickControl") || item->inherits("QQuickMouseArea"));
}

/// Whether the scene draws item a above item b: of the two branches below their nearest common ancestor, the one
/// of higher z, or at the same z the later child.
bool drawnAbove(QQuickItem *a, QQuickItem *b)
{
    QList<QQuickItem *> chainA;
    for (QQuickItem *i = a; i; i = i->parentItem()) {
        chainA.prepend(i);
    }
    QList<QQuickItem *> chainB;
    for (QQuickItem *i = b; i; i = i->parentItem()) {
        chainB.prepend(i);
    }
    int depth = 0;
    while (depth < chainA.size() && depth < chainB.size() && chainA[depth] == chainB[depth]) {
        ++depth;
    }
    if (depth == 0 || depth >= chainA.size() || depth >= chainB.size()) {
        return depth >= chainB.size(); // one holds the other: a child draws above its parent
    }
    QQuickItem *branchA = chainA[depth];
    QQuickItem *branchB = chainB[depth];
    if (branchA->z() != branchB->z()) {
        return branchA->z() > branchB->z();
    }
    const QList<QQuickItem *> siblings = chainA[depth - 1]->childItems();
    return siblings.indexOf(branchA) > siblings.indexOf(branchB);
}

} // namespace

class FlyViewPanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mapClickOffersActions();
    void panelsTakeTheirInput_data();
    void panelsTakeTheirInput();
    void escapeClosesToolbarPopups_data();
    void escapeClosesToolbarPopups();
    void escapeSendsNoMode();
    void emptyMessagesSaySo();
    void nothingCoversAControl_data();
    void nothingCoversAControl();
    void toolbarFitsWhileLinkLost();
    void planPanelsLeaveThePatternFree_data();
    void planPanelsLeaveThePatternFree();
    // The program runs as three parts that share its cases out in turn: the longest cases, the vehicle summary's
    // row, the rows at 1280x720 with their pictures and the gimbal cone, fall into different parts by this order.
    void gimbalConeUnderVehicleLabel();
    void telemetryBarSolid();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    ZvtQuickMap *_map() const { return find<ZvtQuickMap>(_window(), QStringLiteral("flightMap")); }
    /// Points of the panel a user may press that no control of its own takes: its inside corners and its texts.
    QList<QPoint> _bareSpots(QQuickItem *panel) const;
    bool _mapMenuShown() const { return shownPopup(_window(), QStringLiteral("mapClickMenu")) != nullptr; }
    /// The toolbar's last shown item's right edge, against the window's width; empty when it ends inside.
    QString _toolbarCut() const;
    /// A second simulated PX4 vehicle of this MAVLink type, on the ground, chosen in the toolbar; empty when it
    /// is the active one, else what failed.
    QString _connectSecond(const QString &type);
    /// The second vehicle gone, the first the active one again.
    void _closeSecond();

    ZvtSimVehicle _sim;
    ZvtSimVehicle *_secondSim = nullptr;
    SharedLinkConfigurationPtr _secondConfig;
    ZvtTestHttpServer _tiles;
    QProcess _sender;
    SharedLinkConfigurationPtr _config;
};

QList<QPoint> FlyViewPanelsTest::_bareSpots(QQuickItem *panel) const
{
    const QRectF rect = shownRect(panel);
    QList<QPointF> candidates{rect.topLeft() + QPointF(2, 2), rect.topRight() + QPointF(-2, 2),
                              rect.bottomLeft() + QPointF(2, -2), rect.bottomRight() + QPointF(-2, -2)};
    const auto isText = [](const QQuickItem *item) {
        return item->inherits("QQuickText") && item->isVisible() && item->width() > 0 && !item->property("text").toString().isEmpty();
    };
    for (QQuickItem *text : itemsWhere(panel, isText)) {
        candidates.append(shownRect(text).center());
    }
    // A mouse area over the whole panel is the panel's own handling of a click (the video's gimbal control).
    const QList<QQuickItem *> controls = itemsWhere(panel, [&rect](const QQuickItem *item) {
        return takesClicks(item) && !(item->inherits("QQuickMouseArea") && shownRect(item).contains(rect));
    });
    QList<QPoint> spots;
    for (const QPointF &point : candidates) {
        const bool onControl = std::any_of(controls.cbegin(), controls.cend(), [&point](QQuickItem *control) {
            return shownRect(control).contains(point);
        });
        if (!onControl && rect.contains(point)) {
            spots.append(point.toPoint());
        }
    }
    return spots;
}

void FlyViewPanelsTest::initTestCase()
{
    QVERIFY(startStation(QSize(1280, 720)));
    QVERIFY(_tiles.listen());
    MapViewTest::serveTiles(_tiles);
    SettingsManager::instance()->flightMapSettings()->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    SettingsManager::instance()->flightMapSettings()->mapType()->setRawValue(QStringLiteral("Custom"));

    // Live video, so that the video tile and the station's own camera panel show.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    _sender.start(QStringLiteral("gst-launch-1.0"),
                  QProcess::splitCommand(QStringLiteral(
                      "-q videotestsrc is-live=true ! video/x-raw,format=I420,width=320,height=240,framerate=15/1 "
                      "! x264enc tune=zerolatency key-int-max=10 ! rtph264pay config-interval=1 "
                      "! udpsink host=127.0.0.1 port=%1").arg(port)));
    QVERIFY(_sender.waitForStarted(ZvtTest::scaledMs(5000)));
    QTRY_VERIFY_WITH_TIMEOUT(probe.hasPendingDatagrams(), ZvtTest::scaledMs(15000));
    probe.close();
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    video->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:%1").arg(port));
    video->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    video->streamEnabled()->setRawValue(true);

    // An armed vehicle: a click on the bare map offers to send it there.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--armed", "--with", "gimbal", "--home",
                                                    QStringLiteral("%1,%2,%3").arg(kHome.latitude()).arg(kHome.longitude()).arg(kHome.altitude()),
                                                    "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32",
                                                    "--param", "RC_MAP_ROLL=1:INT32", "--param", "RC_MAP_PITCH=2:INT32",
                                                    "--param", "RC_MAP_YAW=4:INT32", "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->armed(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(VideoManager::instance()->decoding(), ZvtTest::scaledMs(15000));
    QTest::qWait(1000);
    (void)dismissMessages(_window());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("flyViewVideo")), ZvtTest::scaledMs(10000));
    _map()->setZoomLevel(16);
    // The window is the active one, as on a desktop: a pop-up opened by a click takes the keys (Escape) without a
    // control clicked before it.
    _window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(_window()));
}

void FlyViewPanelsTest::mapClickOffersActions()
{
    // The bare map does offer the actions: what the panels below must keep from it.
    QQuickItem *map = findVisible(_window(), QStringLiteral("flightMap"));
    QVERIFY(map);
    QVERIFY(waitForFrame(_window()));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(map, 0.6, 0.35));
    QTRY_VERIFY_WITH_TIMEOUT(_mapMenuShown(), ZvtTest::scaledMs(5000));
    QVERIFY(findVisible(_window(), QStringLiteral("menuGoTo")));
}

void FlyViewPanelsTest::panelsTakeTheirInput_data()
{
    QTest::addColumn<QString>("panel");
    for (const char *panel : {"vehicleSummary", "instrumentPanel", "photoVideoControl", "flyViewVideo", "guidedActions",
                              "flyViewToolStrip", "telemetryValues", "mapControls", "logReplayBar"}) {
        QTest::newRow(panel) << QString::fromLatin1(panel);
    }
}

void FlyViewPanelsTest::panelsTakeTheirInput()
{
    QFETCH(QString, panel);
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    const auto restore = qScopeGuard([settings]() { settings->showLogReplayStatusBar()->setRawValue(false); });
    if (panel == QLatin1String("logReplayBar")) {
        settings->showLogReplayStatusBar()->setRawValue(true);
    }
    QQuickItem *item = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((item = findVisible(_window(), panel)), ZvtTest::scaledMs(5000));
    QVERIFY(waitStill(_window(), item));
    const QList<QPoint> spots = _bareSpots(item);
    QVERIFY2(!spots.isEmpty(), qPrintable(panel));
    ZvtQuickMap *map = _map();
    for (const QPoint &spot : spots) {
        const QString where = QStringLiteral("%1 at %2,%3").arg(panel).arg(spot.x()).arg(spot.y());
        const QGeoCoordinate centre = map->center();
        const double zoom = map->zoomLevel();
        QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, spot);
        QVERIFY(waitForFrame(_window()));
        QVERIFY2(!_mapMenuShown(), qPrintable(where + QStringLiteral(": ") + describeOverlays(_window())));
        QVERIFY(turnWheel(_window(), spot, 120));
        QVERIFY2(map->zoomLevel() == zoom, qPrintable(where + QStringLiteral(": zoom %1").arg(map->zoomLevel())));
        QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, spot);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(_window(), spot + QPoint(step * 12, step * 8), 20);
        }
        QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, spot + QPoint(60, 40));
        QVERIFY(waitForFrame(_window()));
        QVERIFY2(map->center() == centre, qPrintable(where + QStringLiteral(": the map moved")));
        QVERIFY2(!_mapMenuShown(), qPrintable(where + QStringLiteral(": ") + describeOverlays(_window())));
        // A press on the panel that took nothing may have opened a pop-up of the panel; it goes before the next.
        (void)closeLeftOvers(_window());
    }
}

void FlyViewPanelsTest::escapeClosesToolbarPopups_data()
{
    QTest::addColumn<QString>("indicator");
    for (const char *indicator : {"flightModeIndicator", "armedIndicator", "batteryIndicator", "gpsIndicator",
                                  "telemetryIndicator", "messagesIndicator"}) {
        QTest::newRow(indicator) << QString::fromLatin1(indicator);
    }
}

void FlyViewPanelsTest::escapeClosesToolbarPopups()
{
    QFETCH(QString, indicator);
    QQuickItem *item = findVisible(_window(), indicator);
    if (!item) {
        QSKIP(qPrintable(indicator + QStringLiteral(" is not on the toolbar")));
    }
    const QString popup = indicator + QStringLiteral("Panel");
    QVERIFY(click(_window(), item));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), popup), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), popup)->property("opened").toBool(), ZvtTest::scaledMs(5000));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY2_WITH_TIMEOUT(!shownPopup(_window(), popup), qPrintable(describeOverlays(_window())), ZvtTest::scaledMs(5000));
}

void FlyViewPanelsTest::escapeSendsNoMode()
{
    // A mode chosen and waiting for its confirmation: Escape closes the menu, and no mode goes to the vehicle.
    FlightModeSettings *modes = SettingsManager::instance()->flightModeSettings();
    const QVariant confirm = modes->requireModeChangeConfirmation()->rawValue();
    const auto restore = qScopeGuard([&]() { modes->requireModeChangeConfirmation()->setRawValue(confirm); });
    modes->requireModeChangeConfirmation()->setRawValue(true);
    const QString before = _vehicle()->flightMode();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("flightModeIndicator"))));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")), ZvtTest::scaledMs(5000));
    QQuickItem *other = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((other = [&]() -> QQuickItem * {
        for (QQuickItem *button : itemsWhere(_window()->contentItem(), [](const QQuickItem *i) {
                 return i->isVisible() && i->objectName().startsWith(QLatin1String("flightModeButton_"));
             })) {
            if (button->property("text").toString() != before) {
                return button;
            }
        }
        return nullptr;
    }()), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), other));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("flightModeConfirmText")), ZvtTest::scaledMs(5000));
    const int from = _sim.receivedCount();
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")), ZvtTest::scaledMs(5000));
    // A marker frame after the key: everything the station sent before it has arrived.
    QVERIFY(_sim.waitForMessage(QStringLiteral("HEARTBEAT"), ZvtTest::scaledMs(5000), {}, _sim.receivedCount()));
    for (int i = from; i < _sim.receivedCount(); ++i) {
        const ZvtSimVehicle::Message &m = _sim.received().at(i);
        QVERIFY2(m.name != QLatin1String("SET_MODE"), "a mode was sent");
        QVERIFY2(!(m.name.startsWith(QLatin1String("COMMAND_")) && int(m.number(QStringLiteral("command"))) == 176),
                 "a mode command was sent");
    }
    QCOMPARE(_vehicle()->flightMode(), before);
    // The menu opened again offers the modes, not the old question.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("flightModeIndicator"))));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")), ZvtTest::scaledMs(5000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(!findVisible(_window(), QStringLiteral("flightModeConfirmText")));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")), ZvtTest::scaledMs(5000));
}

void FlyViewPanelsTest::emptyMessagesSaySo()
{
    // The vehicle's messages cleared from the pop-up: opened again, it says that there are none.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("messagesIndicator"))));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), QStringLiteral("messagesIndicatorPanel")), ZvtTest::scaledMs(5000));
    QQuickItem *clear = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((clear = findVisible(_window(), QStringLiteral("messagesClear"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), clear));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownPopup(_window(), QStringLiteral("messagesIndicatorPanel")), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("messagesIndicator"))));
    QQuickItem *none = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((none = findVisible(_window(), QStringLiteral("messagesNone"))), ZvtTest::scaledMs(5000));
    QCOMPARE(none->property("text").toString(), QStringLiteral("There are no messages from the vehicle."));
    QVERIFY(!findVisible(_window(), QStringLiteral("messagesText")));
    QVERIFY(shots(_window(), QStringLiteral("messagesEmpty")));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownPopup(_window(), QStringLiteral("messagesIndicatorPanel")), ZvtTest::scaledMs(5000));
}

QString FlyViewPanelsTest::_toolbarCut() const
{
    const qreal right = toolbarEnd(_window());
    if (right > _window()->width() + 0.5) {
        QStringList shown;
        QQuickItem *bar = findVisible(_window(), QStringLiteral("mainToolBar"));
        const auto named = [](const QQuickItem *i) { return i->isVisible() && i->width() > 0 && !i->objectName().isEmpty(); };
        for (QQuickItem *item : bar ? itemsWhere(bar, named) : QList<QQuickItem *>()) {
            shown << QStringLiteral("%1 %2+%3").arg(item->objectName()).arg(shownRect(item).x()).arg(item->width());
        }
        return QStringLiteral("the toolbar runs to %1 of %2 (%3)").arg(right).arg(_window()->width()).arg(shown.join(QLatin1String(", ")));
    }
    // What gives way goes whole: nothing shown is cut by an item that clips it.
    QQuickItem *toolbar = findVisible(_window(), QStringLiteral("mainToolBar"));
    const auto shows = [](const QQuickItem *i) { return i->isVisible() && i->width() > 0 && i->height() > 0 && i->opacity() > 0; };
    for (QQuickItem *item : toolbar ? itemsWhere(toolbar, shows) : QList<QQuickItem *>()) {
        for (QQuickItem *up = item->parentItem(); up && up != toolbar->parentItem(); up = up->parentItem()) {
            if (up->clip() && !shownRect(up).adjusted(-0.5, -0.5, 0.5, 0.5)
                                   .contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) {
                return QStringLiteral("%1 (%2) cut by %3").arg(item->objectName(), QLatin1String(item->metaObject()->className()),
                                                              up->objectName());
            }
        }
    }
    return QString();
}

QString FlyViewPanelsTest::_connectSecond(const QString &type)
{
    _secondSim = new ZvtSimVehicle(this);
    const QString airframe = type == QLatin1String("vtol") ? QStringLiteral("13000") : QStringLiteral("2100");
    _secondConfig = VehicleTest::connectSimVehicle(
        *_secondSim, {"--sysid", "2", "--type", type, "--rate", "10", "--with", "gimbal", "--home",
                      QStringLiteral("%1,%2,%3").arg(kHome.latitude()).arg(kHome.longitude() + 0.001).arg(kHome.altitude()),
                      "--param", QStringLiteral("SYS_AUTOSTART=%1:INT32").arg(airframe), "--param", "SYS_AUTOCONFIG=0:INT32"},
        QStringLiteral("SimLink2"));
    if (!_secondConfig) {
        return QStringLiteral("the second vehicle did not start");
    }
    Vehicle *vehicle = nullptr;
    if (!QTest::qWaitFor([&]() { return (vehicle = MultiVehicleManager::instance()->getVehicleById(2)) && vehicle->isInitialConnectComplete(); },
                         ZvtTest::scaledMs(30000))) {
        return QStringLiteral("the second vehicle did not connect");
    }
    if (!(type == QLatin1String("vtol") ? vehicle->vtol() : vehicle->fixedWing())) {
        return QStringLiteral("the second vehicle is no %1").arg(type);
    }
    // Chosen in the toolbar's vehicle selector, as the operator does.
    QQuickItem *selector = nullptr;
    QQuickItem *entry = nullptr;
    const auto findEntry = [this]() -> QQuickItem * {
        const QList<QQuickItem *> found = itemsWhere(_window()->contentItem(), [](QQuickItem *item) {
            return item->inherits("QQuickItemDelegate") && item->isVisible() && inPopup(item)
                   && item->property("text").toString() == QLatin1String("Vehicle 2");
        });
        return found.isEmpty() ? nullptr : found.first();
    };
    if (!QTest::qWaitFor([&]() { return (selector = findVisible(_window(), QStringLiteral("vehicleSelector"))); }, ZvtTest::scaledMs(5000))
        || !click(_window(), selector) || !QTest::qWaitFor([&]() { return (entry = findEntry()); }, ZvtTest::scaledMs(5000))
        || !waitForFrame(_window()) || !click(_window(), entry)
        || !QTest::qWaitFor([&]() { return _vehicle() == vehicle; }, ZvtTest::scaledMs(5000))) {
        return QStringLiteral("the second vehicle was not chosen in the toolbar");
    }
    (void)dismissMessages(_window());
    (void)closeLeftOvers(_window());
    return QString();
}

void FlyViewPanelsTest::_closeSecond()
{
    if (!_secondConfig && !_secondSim) {
        return;
    }
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    manager->setActiveVehicle(manager->getVehicleById(1));
    (void)VehicleTest::closeSimVehicle(_secondConfig, _secondSim, 2);
    (void)QTest::qWaitFor([manager]() { return manager->activeVehicle() && manager->activeVehicle() == manager->getVehicleById(1); },
                          ZvtTest::scaledMs(5000));
}

void FlyViewPanelsTest::nothingCoversAControl_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("instrument");
    // The MAVLink type of a second vehicle made the active one; empty for the multirotor alone.
    QTest::addColumn<QString>("second");
    const QString large = QStringLiteral("qrc:/qml/Zavolta/FlightMap/Widgets/VerticalCompassAttitude.qml");
    QTest::newRow("1280x720") << QSize(1280, 720) << QString() << QString();
    QTest::newRow("1280x720 large instrument") << QSize(1280, 720) << large << QString();
    QTest::newRow("1600x1000") << QSize(1600, 1000) << QString() << QString();
    QTest::newRow("1600x1000 large instrument") << QSize(1600, 1000) << large << QString();
    for (const char *type : {"vtol", "fixedwing"}) {
        for (const QSize &size : {QSize(1280, 720), QSize(1600, 1000)}) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), type) << size << QString() << QString::fromLatin1(type);
        }
    }
}

void FlyViewPanelsTest::nothingCoversAControl()
{
    QFETCH(QSize, size);
    QFETCH(QString, instrument);
    QFETCH(QString, second);
    Fact *chosen = SettingsManager::instance()->flyViewSettings()->instrumentQmlFile2();
    const QVariant was = chosen->rawValue();
    if (!instrument.isEmpty()) {
        chosen->setRawValue(instrument);
    }
    _window()->resize(size);
    const auto restore = qScopeGuard([&]() {
        chosen->setRawValue(was);
        _closeSecond();
        _window()->resize(1280, 720);
    });
    if (!second.isEmpty()) {
        const QString failed = _connectSecond(second);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    QTRY_COMPARE_WITH_TIMEOUT(_window()->contentItem()->size(), QSizeF(size), ZvtTest::scaledMs(5000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(waitForFrame(_window()));
    const QStringList panels{"vehicleSummary", "instrumentPanel", "photoVideoControl", "flyViewVideo", "guidedActions",
                             "flyViewToolStrip", "telemetryValues", "mapControls"};
    if (size.width() == 1280) {
        QVERIFY(shots(_window(), !second.isEmpty() ? QStringLiteral("flyViewPanels-") + second
                                 : instrument.isEmpty() ? QStringLiteral("flyViewPanels") : QStringLiteral("flyViewPanelsLarge")));
    }
    _window()->resize(size);
    QVERIFY(waitForFrame(_window()));
    QList<QQuickItem *> shown;
    for (const QString &name : panels) {
        QQuickItem *panel = findVisible(_window(), name);
        // A vehicle on the ground may be offered no guided action: then the bar is not drawn.
        if (!panel && name == QLatin1String("guidedActions") && !second.isEmpty()) {
            continue;
        }
        QVERIFY2(panel, qPrintable(name));
        shown.append(panel);
    }
    // No panel lies over a control of another, nor over another panel.
    for (QQuickItem *panel : shown) {
        for (QQuickItem *other : shown) {
            if (other == panel) {
                continue;
            }
            const QRectF overlap = shownRect(panel) & shownRect(other);
            QVERIFY2(overlap.isEmpty(), qPrintable(QStringLiteral("%1 and %2 overlap at %3,%4 %5x%6")
                                                       .arg(panel->objectName(), other->objectName())
                                                       .arg(overlap.x()).arg(overlap.y()).arg(overlap.width()).arg(overlap.height())));
        }
    }
    // Every control of the panels shows whole in the window.
    const QRectF window(QPointF(0, 0), QSizeF(size));
    for (QQuickItem *panel : shown) {
        for (QQuickItem *control : itemsWhere(panel, takesClicks)) {
            const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(rect.isEmpty() || window.contains(rect),
                     qPrintable(QStringLiteral("%1 in %2 cut off").arg(control->objectName(), panel->objectName())));
        }
    }
    QTRY_VERIFY2_WITH_TIMEOUT(_toolbarCut().isEmpty(), qPrintable(_toolbarCut()), ZvtTest::scaledMs(5000));
}

void FlyViewPanelsTest::toolbarFitsWhileLinkLost()
{
    // With two vehicles the active one's link goes quiet: "Communication Lost" shows in the toolbar beside the
    // vehicle selector and the second vehicle's gimbal, and the toolbar still ends inside the window.
    const auto resume = qScopeGuard([this]() {
        _closeSecond();
        _window()->resize(1280, 720);
    });
    const QString failed = _connectSecond(QStringLiteral("vtol"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The gimbal's indicator, once the vehicle has told of its gimbal, is the widest the toolbar gets here.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalIndicator")), ZvtTest::scaledMs(20000));
    QVERIFY(_secondSim->silence());
    QQuickItem *state = findVisible(_window(), QStringLiteral("connectionState"));
    QVERIFY(state);
    QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(), QStringLiteral("Communication Lost"), ZvtTest::scaledMs(20000));
    for (const QSize &size : {QSize(1280, 720), QSize(1600, 1000)}) {
        _window()->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(_window()->contentItem()->size(), QSizeF(size), ZvtTest::scaledMs(5000));
        QVERIFY(waitForFrame(_window()));
        // The toolbar's brand gives way once the row's new width is laid out: its end state is checked.
        QTRY_VERIFY2_WITH_TIMEOUT(_toolbarCut().isEmpty(),
                                  qPrintable(QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height()) + _toolbarCut()),
                                  ZvtTest::scaledMs(5000));
    }
    QVERIFY(shots(_window(), QStringLiteral("toolbarLinkLost")));
}

void FlyViewPanelsTest::planPanelsLeaveThePatternFree_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1600x1000") << QSize(1600, 1000);
}

void FlyViewPanelsTest::planPanelsLeaveThePatternFree()
{
    // In the plan view with its file panel open, a plan from the survey template, its survey chosen in the list:
    // its polygon tools and the polygon "Basic polygon" starts stand in the map beside the panels, not under them.
    QFETCH(QSize, size);
    QQuickItem *view = nullptr;
    const auto restore = qScopeGuard([&]() {
        // The plan made here goes again.
        if (auto *controller = view ? view->property("planMasterController").value<QObject *>() : nullptr) {
            (void)QMetaObject::invokeMethod(controller, "removeAll");
        }
        (void)closeLeftOvers(_window());
        _window()->resize(1280, 720);
        (void)clickVisible(_window(), QStringLiteral("viewButton_fly"));
    });
    _window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(_window()->contentItem()->size(), QSizeF(size), ZvtTest::scaledMs(5000));
    QVERIFY(clickVisible(_window(), QStringLiteral("viewButton_plan")));
    QTRY_VERIFY_WITH_TIMEOUT((view = findVisible(_window(), QStringLiteral("planView"))), ZvtTest::scaledMs(10000));
    (void)closeLeftOvers(_window());
    if (!findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(clickVisible(_window(), QStringLiteral("toolFile")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("planFilePanel")), ZvtTest::scaledMs(5000));
    QVERIFY(clickVisible(_window(), QStringLiteral("planCreator_1")));
    QQuickItem *surveyRow = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((surveyRow = findVisible(_window(), QStringLiteral("planItemTitle_2"))), qPrintable(describeOverlays(_window())),
                              ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), surveyRow));
    QQuickItem *tools = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tools = findVisible(_window(), QStringLiteral("planShapeTools"))), ZvtTest::scaledMs(5000));
    QVERIFY(waitStill(_window(), tools));
    QList<QQuickItem *> panels;
    for (const char *name : {"planFilePanel", "planToolStrip", "planRightPanel", "terrainStatus"}) {
        if (QQuickItem *panel = findVisible(_window(), QString::fromLatin1(name))) {
            panels.append(panel);
        }
    }
    const QRectF window(QPointF(0, 0), QSizeF(size));
    for (QQuickItem *panel : panels) {
        const QRectF overlap = shownRect(tools) & shownRect(panel);
        QVERIFY2(overlap.isEmpty(), qPrintable(QStringLiteral("the polygon tools and %1 overlap at %2,%3 %4x%5").arg(panel->objectName())
                                                   .arg(overlap.x()).arg(overlap.y()).arg(overlap.width()).arg(overlap.height())));
    }
    QVERIFY(window.contains(shownRect(tools)));
    QVERIFY(clickVisible(_window(), QStringLiteral("shapeToolBasic")));
    auto *controller = view->property("missionController").value<QObject *>();
    QObject *item = controller ? controller->property("currentPlanViewItem").value<QObject *>() : nullptr;
    QObject *polygon = item ? item->property("surveyAreaPolygon").value<QObject *>() : nullptr;
    QVERIFY(polygon);
    QTRY_COMPARE_WITH_TIMEOUT(polygon->property("count").toInt(), 4, ZvtTest::scaledMs(5000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(shots(_window(), QStringLiteral("planPatternFree")));
    _window()->resize(size);
    QVERIFY(waitForFrame(_window()));
    auto *map = find<ZvtQuickMap>(_window(), QStringLiteral("planMap"));
    QVERIFY(map);
    for (const QVariant &corner : polygon->property("path").toList()) {
        const QPointF at = map->mapToScene(map->fromCoordinate(corner.value<QGeoCoordinate>(), false));
        QVERIFY2(window.contains(at), qPrintable(QStringLiteral("a corner at %1,%2 is outside the window").arg(at.x()).arg(at.y())));
        for (QQuickItem *panel : panels) {
            QVERIFY2(!shownRect(panel).contains(at), qPrintable(QStringLiteral("a corner at %1,%2 is under %3")
                                                                   .arg(at.x()).arg(at.y()).arg(panel->objectName())));
        }
    }
}

void FlyViewPanelsTest::telemetryBarSolid()
{
    // The bar's own colour shows at its edge, whatever the map under it draws.
    QQuickItem *bar = findVisible(_window(), QStringLiteral("telemetryValues"));
    QVERIFY(bar);
    const QColor own = bar->property("color").value<QColor>();
    QCOMPARE(own.alpha(), 255);
    QVERIFY(waitForFrame(_window()));
    const QImage frame = _window()->grabWindow();
    const QColor drawn = frame.pixelColor(scenePoint(bar, 0.5, 0.0) + QPoint(0, 2));
    QVERIFY2(qAbs(drawn.red() - own.red()) <= 2 && qAbs(drawn.green() - own.green()) <= 2 && qAbs(drawn.blue() - own.blue()) <= 2,
             qPrintable(drawn.name() + QStringLiteral(" drawn, ") + own.name() + QStringLiteral(" the bar's")));
}

void FlyViewPanelsTest::gimbalConeUnderVehicleLabel()
{
    // The gimbal's cone points east from the vehicle, across its altitude and speed label: the label stays on top.
    FlyViewSettings *fly = SettingsManager::instance()->flyViewSettings();
    GimbalControllerSettings *gimbal = SettingsManager::instance()->gimbalControllerSettings();
    const QVariant metaData = fly->metaDataDisplay()->rawValue();
    const QVariant azimuth = gimbal->showAzimuthIndicatorOnMap()->rawValue();
    const auto restore = qScopeGuard([&]() {
        fly->metaDataDisplay()->setRawValue(metaData);
        gimbal->showAzimuthIndicatorOnMap()->setRawValue(azimuth);
    });
    fly->metaDataDisplay()->setRawValue(true);
    gimbal->showAzimuthIndicatorOnMap()->setRawValue(true);
    QQuickItem *cone = nullptr;
    QQuickItem *label = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((cone = findVisible(_window(), QStringLiteral("gimbalAzimuthIndicator"))), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT((label = findVisible(_window(), QStringLiteral("vehicleMetaData_1"))), ZvtTest::scaledMs(5000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY2(!(shownRect(cone) & shownRect(label)).isEmpty(), "the cone does not reach the label");
    QVERIFY(drawnAbove(label, cone));
    QVERIFY(shots(_window(), QStringLiteral("gimbalCone")));
}

void FlyViewPanelsTest::cleanup()
{
    const QString left = closeLeftOvers(_window());
    QVERIFY2(left.isEmpty() || QLatin1String(QTest::currentTestFunction()) == QLatin1String("mapClickOffersActions"),
             qPrintable(QStringLiteral("left open by the case: ") + left));
}

void FlyViewPanelsTest::cleanupTestCase()
{
    if (_config) {
        ZvtSimVehicle *sim = nullptr;
        (void)VehicleTest::closeSimVehicle(_config, sim, 1);
    }
    (void)_sim.stop();
    if (_sender.state() != QProcess::NotRunning) {
        _sender.kill();
        _sender.waitForFinished(5000);
    }
}

ZVT_SCREEN_TEST_MAIN(FlyViewPanelsTest)

#include "FlyViewPanelsTest.moc"
