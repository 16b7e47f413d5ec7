// The plan view's editors in a real window, offline: the geofence panel's "No Entry"/"No Exit" choice, selection
// and confirmed deletion of each shape and the breach return point's position and altitude; the rally panel's
// entries with their values; the altitude editor that opens when a rally or breach return point is placed;
// tracing a pattern's outline click by click; and the transfer progress, larger in the light palette. The
// screens are saved in both palettes.
#include "AppSettings.h"
#include "ComplexMissionItemNames.h"
#include "Fact.h"
#include "GeoFenceController.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "StructureScanComplexItem.h"
#include "ZvtApplication.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtPalette.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

class PlanEditorsScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // First, so that its dark row sees the palette the station started with.
    void vehicleButtonsLookDisabled_data();
    void vehicleButtonsLookDisabled();
    void fenceShapes();
    void breachReturnPoint();
    void rallyPoints();
    void traceOutline();
    // The program runs as three parts that share its cases out in turn: the longest, this one, comes before the
    // transfer progress rows, so that each of the three falls into a part of its own.
    void singlePlacePlanKeepsZoom();
    void syncProgress_data();
    void syncProgress();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    QQuickItem *_planView() const { return find(_window(), QStringLiteral("planView")); }
    PlanMasterController *_controller() const
    {
        return _planView()->property("planMasterController").value<PlanMasterController *>();
    }
    GeoFenceController *_fence() const { return _controller()->geoFenceController(); }
    RallyPointController *_rally() const { return _controller()->rallyPointController(); }
    MissionController *_mission() const { return _controller()->missionController(); }
    /// Clicks the on-screen item of this name; false when there is none.
    bool _press(const QString &name) { return click(_window(), findVisible(_window(), name)); }
    /// Clicks the map at a point given in fractions of its size.
    bool _clickMap(double fx, double fy);
    /// The coordinate under a point of the map given in fractions of its size.
    QGeoCoordinate _mapCoordinate(double fx, double fy);
    /// Answers the open confirmation.
    bool _confirm(bool accept);
    /// Types a value into the open altitude editor and ends it with Return.
    bool _enterAltitude(const QString &value);
    /// The palette as the settings choose it: dark (1) or light (0).
    void _usePalette(int theme);
    /// Saves what the window shows, for a look at it.
    void _saveScreen(const QString &what);
};

bool PlanEditorsScreenTest::_clickMap(double fx, double fy)
{
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    if (!map || !waitForFrame(_window())) {
        return false;
    }
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(map, fx, fy));
    return true;
}

QGeoCoordinate PlanEditorsScreenTest::_mapCoordinate(double fx, double fy)
{
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    QGeoCoordinate coordinate;
    (void)QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, coordinate),
                                    Q_ARG(QPointF, QPointF(map->width() * fx, map->height() * fy)), Q_ARG(bool, false));
    return coordinate;
}

bool PlanEditorsScreenTest::_confirm(bool accept)
{
    const QString name = accept ? QStringLiteral("planPromptAccept") : QStringLiteral("planPromptReject");
    if (!QTest::qWaitFor([&]() { return findVisible(_window(), name) != nullptr; }, ZvtTest::scaledMs(5000))) {
        return false;
    }
    // The button box lays its buttons out in the next polish: until a frame is drawn both buttons may stand at
    // one place, and a click there can answer the other way.
    if (!waitForFrame(_window())) {
        return false;
    }
    return _press(name) && QTest::qWaitFor([&]() { return !findVisible(_window(), name); }, ZvtTest::scaledMs(5000));
}

bool PlanEditorsScreenTest::_enterAltitude(const QString &value)
{
    QQuickItem *field = nullptr;
    if (!QTest::qWaitFor([&]() { return (field = findVisible(_window(), QStringLiteral("planAltitudeField"))); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    return typeInto(_window(), field, value)
        && QTest::qWaitFor([&]() { return !findVisible(_window(), QStringLiteral("planAltitudeField")); },
                           ZvtTest::scaledMs(5000));
}

void PlanEditorsScreenTest::_usePalette(int theme)
{
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QCOMPARE(int(ZvtPalette::globalTheme()), theme);
}

void PlanEditorsScreenTest::_saveScreen(const QString &what)
{
    QVERIFY(waitForFrame(_window()));
    const QString theme = ZvtPalette::globalTheme() == ZvtPalette::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    QVERIFY(_window()->grabWindow().save(QStringLiteral("PlanEditorsScreenTest-%1-%2.png").arg(what, theme)));
}

void PlanEditorsScreenTest::initTestCase()
{
    QVERIFY(startStation());
    QVERIFY(_press(QStringLiteral("viewButton_plan")));
    QTRY_VERIFY(_planView() && _planView()->isVisible());
    // An empty plan opens the file panel; it is closed to reach the map.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));
    QVERIFY(_press(QStringLiteral("toolFile")));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planFilePanel")));
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    QVERIFY(map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.0, 8.0))));
    QVERIFY(map->setProperty("zoomLevel", 16.0));
    QVERIFY(_fence()->supported());
    QVERIFY(_rally()->supported());
}

void PlanEditorsScreenTest::singlePlacePlanKeepsZoom()
{
    // A plan of one place (a lone waypoint) has no extent to fit the map to: opened from the plan list, the map
    // centres on it at the zoom it had, rather than at the deepest zoom, beyond every tile server.
    const QGeoCoordinate place(47.013, 8.024);
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    const auto restore = qScopeGuard([&]() {
        if (findVisible(_window(), QStringLiteral("planFilePanel"))) {
            (void)_press(QStringLiteral("toolFile"));
        }
        _controller()->removeAll();
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.0, 8.0)));
        map->setProperty("zoomLevel", 16.0);
    });
    if (!findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(_press(QStringLiteral("toolFile")));
    }
    _controller()->removeAll();
    QVERIFY(_mission()->insertSimpleMissionItem(place, 1, true));
    const QString path = QDir(SettingsManager::instance()->appSettings()->missionSavePath()).filePath(QStringLiteral("lone.plan"));
    _controller()->saveToFile(path);
    QTRY_VERIFY(QFileInfo::exists(path));
    // The plan's extent is known: its one place.
    QTRY_VERIFY_WITH_TIMEOUT(_mission()->travelBoundingCube()->pointNW.distanceTo(place) < 1
                             && _mission()->travelBoundingCube()->pointSE.distanceTo(place) < 1, ZvtTest::scaledMs(15000));
    QVERIFY(map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.01, 8.02))));
    QVERIFY(map->setProperty("zoomLevel", 15.0));
    QQuickItem *card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = findVisible(_window(), QStringLiteral("planListCard_lone"))), ZvtTest::scaledMs(10000));
    QVERIFY(scrollIntoView(_window(), card));
    QVERIFY(waitStill(_window(), card));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(card, 0.5, 0.25));
    QTRY_COMPARE(QFileInfo(_controller()->currentPlanFile()).fileName(), QStringLiteral("lone.plan"));
    QVERIFY(waitForFrame(_window()));
    QCOMPARE(map->property("zoomLevel").toDouble(), 15.0);
    const QGeoCoordinate centre = map->property("center").value<QGeoCoordinate>();
    QVERIFY2(centre.distanceTo(place) < 1, qPrintable(QStringLiteral("%1, %2").arg(centre.latitude(), 0, 'f', 6).arg(centre.longitude(), 0, 'f', 6)));
}

void PlanEditorsScreenTest::vehicleButtonsLookDisabled_data()
{
    QTest::addColumn<int>("palette");
    QTest::newRow("dark") << 1;
    QTest::newRow("light") << 0;
}

void PlanEditorsScreenTest::vehicleButtonsLookDisabled()
{
    // No vehicle: the file panel's download and clear buttons take no click, and are drawn so, unlike the panel's
    // buttons that do.
    QFETCH(int, palette);
    Fact *scheme = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant was = scheme->rawValue();
    const auto restore = qScopeGuard([&]() {
        scheme->setRawValue(was);
        if (findVisible(_window(), QStringLiteral("planFilePanel"))) {
            (void)_press(QStringLiteral("toolFile"));
        }
    });
    scheme->setRawValue(palette);
    if (!findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(_press(QStringLiteral("toolFile")));
    }
    QQuickItem *enabled = nullptr;
    QTRY_VERIFY((enabled = findVisible(_window(), QStringLiteral("planImport"))));
    QVERIFY(scrollIntoView(_window(), enabled));
    QVERIFY(enabled->isEnabled());
    QVERIFY(waitForFrame(_window()));
    const QImage frame = _window()->grabWindow();
    // The face beside the text, and the darkest or brightest pixel of the text (whichever stands out of the face).
    const auto look = [&frame](QQuickItem *button) {
        const QRect rect = shownRect(button).toRect().adjusted(2, 2, -2, -2);
        const QColor face = frame.pixelColor(rect.left() + 2, rect.center().y());
        QColor text = face;
        int most = 0;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = frame.pixelColor(x, rect.center().y());
            const int off = qAbs(c.lightness() - face.lightness());
            if (off > most) {
                most = off;
                text = c;
            }
        }
        return std::pair{face, text};
    };
    const auto distance = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    const auto [enabledFace, enabledText] = look(enabled);
    for (const QString &name : {QStringLiteral("planDownloadMission"), QStringLiteral("planClearMission")}) {
        QQuickItem *button = findVisible(_window(), name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(!button->isEnabled(), qPrintable(name));
        const auto [face, text] = look(button);
        const QString seen = QStringLiteral("%1: face %2 text %3, an enabled button's face %4 text %5")
                                 .arg(name, face.name(), text.name(), enabledFace.name(), enabledText.name());
        // Its text stands out of its face less than an enabled button's, and its face is not an enabled one's.
        QVERIFY2(distance(face, enabledFace) >= 24, qPrintable(seen));
        QVERIFY2(distance(face, text) < distance(enabledFace, enabledText) * 0.7, qPrintable(seen));
    }
    if (palette == 0) {
        QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("planFilePanelNoVehicle")));
    }
}

void PlanEditorsScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void PlanEditorsScreenTest::fenceShapes()
{
    QVERIFY(_press(QStringLiteral("layerFence")));
    QVERIFY(_press(QStringLiteral("toolAdd")));
    QVERIFY(_clickMap(0.3, 0.4));
    QTRY_COMPARE(_fence()->polygons()->count(), 1);
    QVERIFY(_press(QStringLiteral("toolAdd")));
    _fence()->addInclusionCircle(_mapCoordinate(0.1, 0.6), _mapCoordinate(0.3, 0.8));
    QTRY_COMPARE(_fence()->circles()->count(), 1);
    auto *polygon = _fence()->polygons()->value<ZvtFencePolygon *>(0);
    auto *circle = _fence()->circles()->value<ZvtFenceCircle *>(0);

    // A new shape is a "No Entry" zone; the choice turns it into a "No Exit" one and back.
    QVERIFY(!polygon->inclusion());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("fencePolygonNoEntry_0"))->property("checked").toBool());
    QVERIFY(_press(QStringLiteral("fencePolygonNoExit_0")));
    QTRY_VERIFY(polygon->inclusion());
    QVERIFY(_press(QStringLiteral("fenceCircleNoExit_0")));
    QTRY_VERIFY(circle->inclusion());
    QVERIFY(_press(QStringLiteral("fenceCircleNoEntry_0")));
    QTRY_VERIFY(!circle->inclusion());

    // A click on an entry makes that shape the one edited on the map, and only that one.
    QVERIFY(circle->interactive());
    QVERIFY(_press(QStringLiteral("fencePolygonTitle_0")));
    QTRY_VERIFY(polygon->interactive());
    QVERIFY(!circle->interactive());
    for (int theme : {int(ZvtPalette::Dark), int(ZvtPalette::Light)}) {
        _usePalette(theme);
        _saveScreen(QStringLiteral("fence"));
    }
    _usePalette(ZvtPalette::Dark);

    // Deleting asks first: declined, the circle stays; confirmed, it goes.
    QVERIFY(_press(QStringLiteral("fenceCircleDelete_0")));
    QVERIFY(_confirm(false));
    QCOMPARE(_fence()->circles()->count(), 1);
    QVERIFY(_press(QStringLiteral("fenceCircleDelete_0")));
    QVERIFY(_confirm(true));
    QTRY_COMPARE(_fence()->circles()->count(), 0);
    QCOMPARE(_fence()->polygons()->count(), 1);
    QVERIFY(_press(QStringLiteral("fencePolygonDelete_0")));
    QVERIFY(_confirm(true));
    QTRY_COMPARE(_fence()->polygons()->count(), 0);
}

void PlanEditorsScreenTest::breachReturnPoint()
{
    // Placed on the map, the point asks for its altitude at once; what is typed is the altitude sent and saved.
    QVERIFY(_press(QStringLiteral("layerFence")));
    QVERIFY(!_fence()->breachReturnPoint().isValid());
    QQuickItem *tool = findVisible(_window(), QStringLiteral("toolRoi"));
    QCOMPARE(tool->property("text").toString(), QStringLiteral("Breach Return"));
    QVERIFY(click(_window(), tool));
    const QGeoCoordinate clicked = _mapCoordinate(0.4, 0.5);
    QVERIFY(_clickMap(0.4, 0.5));
    QTRY_VERIFY(_fence()->breachReturnPoint().isValid());
    QVERIFY(_fence()->breachReturnPoint().distanceTo(clicked) < 1);
    QTRY_VERIFY(!tool->property("checked").toBool());
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = findVisible(_window(), QStringLiteral("planAltitudeTitle"))));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Breach Return Point"));
    QVERIFY(_enterAltitude(QStringLiteral("75")));
    QCOMPARE(_fence()->breachReturnAltitude()->rawValue().toDouble(), 75.0);

    // The panel shows the point; a typed latitude moves it.
    QQuickItem *latitude = nullptr;
    QTRY_VERIFY((latitude = findVisible(_window(), QStringLiteral("breachReturnLatitude"))));
    QCOMPARE(latitude->property("text").toString(), QString::number(_fence()->breachReturnPoint().latitude(), 'f', 7));
    QVERIFY(typeInto(_window(), latitude, QStringLiteral("47.0012345")));
    QTRY_COMPARE(_fence()->breachReturnPoint().latitude(), 47.0012345);
    QVERIFY(std::abs(_fence()->breachReturnPoint().longitude() - clicked.longitude()) < 1e-7);
    // Out of range it is not taken.
    QVERIFY(typeInto(_window(), latitude, QStringLiteral("95")));
    QCOMPARE(_fence()->breachReturnPoint().latitude(), 47.0012345);
    QTRY_COMPARE(latitude->property("text").toString(), QStringLiteral("47.0012345"));
    auto *altitude = findVisible(_window(), QStringLiteral("breachReturnAltitude"));
    QVERIFY(altitude);
    QVERIFY(typeInto(_window(), altitude->findChild<QQuickItem *>(QStringLiteral("textField")), QStringLiteral("60")));
    QTRY_COMPARE(_fence()->breachReturnAltitude()->rawValue().toDouble(), 60.0);
    _usePalette(ZvtPalette::Light);
    _saveScreen(QStringLiteral("breach"));
    _usePalette(ZvtPalette::Dark);
    _saveScreen(QStringLiteral("breach"));

    // Deleting it asks first.
    QVERIFY(_press(QStringLiteral("breachReturnDelete")));
    QVERIFY(_confirm(true));
    QTRY_VERIFY(!_fence()->breachReturnPoint().isValid());
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("breachReturnLatitude")));
}

void PlanEditorsScreenTest::rallyPoints()
{
    QVERIFY(_press(QStringLiteral("layerRally")));
    QVERIFY(_press(QStringLiteral("toolAdd")));
    // The first point starts at the waypoints' default altitude; the altitude editor opens on it at once.
    QVERIFY(_clickMap(0.35, 0.35));
    QTRY_COMPARE(_rally()->points()->count(), 1);
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = findVisible(_window(), QStringLiteral("planAltitudeField"))));
    QCOMPARE(findVisible(_window(), QStringLiteral("planAltitudeTitle"))->property("text").toString(),
             QStringLiteral("Rally Point"));
    QCOMPARE(field->property("text").toString().toDouble(),
             SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble());
    // A value the fact refuses stays in the editor with its error.
    QVERIFY(typeInto(_window(), field, QStringLiteral("abc")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planAltitudeError")));
    QVERIFY(_enterAltitude(QStringLiteral("40")));
    auto *first = _rally()->points()->value<RallyPoint *>(0);
    QCOMPARE(first->coordinate().altitude(), 40.0);

    // The next point takes the last one's altitude; "Done" keeps it.
    QVERIFY(_clickMap(0.45, 0.35));
    QTRY_COMPARE(_rally()->points()->count(), 2);
    QTRY_VERIFY((field = findVisible(_window(), QStringLiteral("planAltitudeField"))));
    QCOMPARE(field->property("text").toString().toDouble(), 40.0);
    QVERIFY(_press(QStringLiteral("planAltitudeDone")));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planAltitudeField")));
    auto *second = _rally()->points()->value<RallyPoint *>(1);
    QCOMPARE(second->coordinate().altitude(), 40.0);
    QVERIFY(_press(QStringLiteral("toolAdd")));

    // The panel lists both, the current one with its values; selecting an entry makes it current.
    QCOMPARE(_rally()->currentRallyPoint(), static_cast<QObject *>(second));
    QVERIFY(_press(QStringLiteral("rallyPointTitle_0")));
    QTRY_COMPARE(_rally()->currentRallyPoint(), static_cast<QObject *>(first));
    QQuickItem *altitude = nullptr;
    QTRY_VERIFY((altitude = findVisible(_window(), QStringLiteral("factEditor_RelativeAltitude"))));
    QVERIFY(typeInto(_window(), altitude->findChild<QQuickItem *>(QStringLiteral("textField")), QStringLiteral("55")));
    QTRY_COMPARE(first->coordinate().altitude(), 55.0);
    for (int theme : {int(ZvtPalette::Light), int(ZvtPalette::Dark)}) {
        _usePalette(theme);
        _saveScreen(QStringLiteral("rally"));
    }

    // Deleting asks first; the point taking its place becomes current.
    QVERIFY(_press(QStringLiteral("rallyPointDelete_0")));
    QVERIFY(_confirm(true));
    QTRY_COMPARE(_rally()->points()->count(), 1);
    QCOMPARE(_rally()->currentRallyPoint(), static_cast<QObject *>(second));
}

void PlanEditorsScreenTest::traceOutline()
{
    QVERIFY(_press(QStringLiteral("layerMission")));
    auto *scan = qobject_cast<StructureScanComplexItem *>(_mission()->insertComplexMissionItem(
        ComplexMissionItemNames::structureScan, _mapCoordinate(0.5, 0.5), -1, true));
    QVERIFY(scan);
    scan->cameraCalc()->distanceToSurface()->setRawValue(5.0);
    const int items = _mission()->visualItems()->count();
    QVERIFY(_press(QStringLiteral("shapeToolTrace")));
    QTRY_VERIFY(scan->structurePolygon()->traceMode());
    QVERIFY(findVisible(_window(), QStringLiteral("shapeToolTraceHint")));

    // Clicks add the outline's vertices, counter-clockwise here, and insert no waypoints.
    const QList<QPointF> clicks{{0.4, 0.4}, {0.4, 0.6}, {0.55, 0.6}, {0.55, 0.4}};
    for (const QPointF &point : clicks) {
        QVERIFY(_clickMap(point.x(), point.y()));
    }
    QTRY_COMPARE(scan->structurePolygon()->count(), 4);
    QCOMPARE(_mission()->visualItems()->count(), items);
    QVERIFY(scan->structurePolygon()->traceMode());
    _saveScreen(QStringLiteral("trace"));
    QVERIFY(_press(QStringLiteral("shapeToolTraceDone")));
    QTRY_VERIFY(!scan->structurePolygon()->traceMode());
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planShapeTools")));
    // Done tracing, the outline runs clockwise and the flight path lies around it.
    QVERIFY(scan->structurePolygon()->vertexCoordinate(0).distanceTo(_mapCoordinate(0.55, 0.4)) < 1);
    QVERIFY(scan->flightPolygon()->area() > scan->structurePolygon()->area());
    QVERIFY(scan->flightPolygon()->containsCoordinate(scan->structurePolygon()->vertexCoordinate(0)));
    _mission()->removeVisualItem(items - 1);
    QTRY_COMPARE(_mission()->visualItems()->count(), items - 1);
}

void PlanEditorsScreenTest::syncProgress_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("dark") << int(ZvtPalette::Dark);
    QTest::newRow("light") << int(ZvtPalette::Light);
}

void PlanEditorsScreenTest::syncProgress()
{
    QFETCH(int, theme);
    _usePalette(theme);
    const bool light = theme == int(ZvtPalette::Light);
    auto report = [this](double progress) {
        QVERIFY(QMetaObject::invokeMethod(_mission(), "_progressPctChanged", Q_ARG(double, progress)));
    };

    // Halfway: the bar shows, and in the light palette the larger one says what runs.
    report(0.5);
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planSyncProgress")));
    if (light) {
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("planSyncText"))));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Syncing Mission"));
    } else {
        QVERIFY(!findVisible(_window(), QStringLiteral("planSyncText")));
    }
    _saveScreen(QStringLiteral("sync"));

    // Done: "Done", until a click hides it; the thin bar goes 3 s later.
    report(1.0);
    if (light) {
        QQuickItem *text = findVisible(_window(), QStringLiteral("planSyncText"));
        QVERIFY(text);
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Done"));
        QVERIFY(_press(QStringLiteral("planSyncPopupArea")));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planSyncText")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("planSyncProgress")), ZvtTest::scaledMs(8000));
    report(0);
}

ZVT_SCREEN_TEST_MAIN(PlanEditorsScreenTest)

#include "PlanEditorsScreenTest.moc"
