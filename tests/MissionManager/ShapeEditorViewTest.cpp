/*
 * Opens a polygon editor and a circle editor over a tile map in a real window, then checks what
 * the user sees, by pixel colour, and what a mouse drag does to the shape behind it.
 * initTestCase() starts the local tile server once; init() and cleanup() give each test its own
 * view. A test builds its shapes, publishes them to QML under the names the editors bind to, and
 * then lets showMap() load the scene. Screen positions come from the map's own conversion between
 * coordinates and pixels.
 */
#include "MapViewTestSupport.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ShapeTestSupport.h"
#include "ZvtMapCircle.h"
#include "ZvtMapPolygon.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"
#include "Fact.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

using namespace MapViewTest;

// The shape editors on the map in a real window: a polygon's vertex handles are drawn on its vertices and
// dragging one moves that vertex; a circle's radius handle changes the radius.
class ShapeEditorViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void polygonHandles();
    void circleRadiusHandle();

private:
    ZvtTestHttpServer _server;
    QQuickView *_view = nullptr;
};

namespace {

// The scene holds both editors, so each test has to publish testPolygon and testCircle, even when
// it leaves one of them unset.
const QByteArray kEditorsQml = mapQml(R"(
        ShapePolygonEditor { objectName: "polygonEditor"; mapPolygon: testPolygon }
        ShapeCircleEditor { objectName: "circleEditor"; mapCircle: testCircle }
)", 47.0, 8.0, 13);

const QColor kHandle(255, 255, 255);

} // namespace

void ShapeEditorViewTest::initTestCase()
{
    SettingsManager::instance()->init();
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void ShapeEditorViewTest::init()
{
    _view = new QQuickView();
    _view->resize(800, 600);
}

void ShapeEditorViewTest::cleanup()
{
    delete _view;
    _view = nullptr;
}

void ShapeEditorViewTest::polygonHandles()
{
    ZvtMapPolygon polygon;
    polygon.appendVertices({QGeoCoordinate(47.005, 7.995), QGeoCoordinate(47.005, 8.005), QGeoCoordinate(46.995, 8.005),
                            QGeoCoordinate(46.995, 7.995)});
    polygon.setInteractive(true);
    ZvtMapCircle circle;
    // The names must be in the context before showMap() loads the QML, since the editors' bindings
    // look them up there.
    _view->rootContext()->setContextProperty(QStringLiteral("testPolygon"), &polygon);
    _view->rootContext()->setContextProperty(QStringLiteral("testCircle"), &circle);
    ZvtQuickMap *map = showMap(*_view, kEditorsQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));

    QList<QQuickItem *> handles;
    handles = visibleItems(_view->contentItem(), QStringLiteral("vertexHandle"));
    QCOMPARE(handles.count(), 4);

    const QImage shot = _view->grabWindow();
    for (int i = 0; i < polygon.count(); i++) {
        const QPointF p = map->fromCoordinate(polygon.vertexCoordinate(i));
        // The map must not be white at this pixel, or a white pixel in the window shot would not
        // prove that a handle is drawn.
        QVERIFY(!sameColor(expectedColor(map, p), kHandle));
        QVERIFY2(sameColor(shot.pixelColor(p.toPoint()), kHandle),
                 qPrintable(QStringLiteral("vertex %1 at %2,%3 shows %4").arg(i).arg(p.x()).arg(p.y())
                                .arg(shot.pixelColor(p.toPoint()).name())));
    }

    // Drag vertex 0 up and to the left: the vertex follows the cursor and the map stays where it was.
    const QGeoCoordinate mapCentre = map->center();
    // The mouse works in whole pixels, so rounding can put the press slightly off the vertex; the
    // check after the drag therefore allows 3 pixels.
    const QPoint from = map->fromCoordinate(polygon.vertexCoordinate(0)).toPoint();
    const QPoint to = from + QPoint(-60, -40);
    QSignalSpy pathSpy(&polygon, &ZvtMapPolygon::pathChanged);
    drag(_view, from, to);
    QTRY_VERIFY(pathSpy.count() > 0);
    const QPointF moved = map->fromCoordinate(polygon.vertexCoordinate(0));
    QVERIFY2(QLineF(moved, QPointF(to)).length() < 3,
             qPrintable(QStringLiteral("vertex 0 is at %1,%2, dragged to %3,%4").arg(moved.x()).arg(moved.y()).arg(to.x()).arg(to.y())));
    QCOMPARE(polygon.count(), 4);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    QVERIFY(ShapeTest::near(map->center(), mapCentre, 0.01));

    // The handle is drawn where the vertex went.
    QTRY_VERIFY(sameColor(_view->grabWindow().pixelColor(moved.toPoint()), kHandle));

    // Not interactive: no handles.
    polygon.setInteractive(false);
    // At the spot where the handle was just seen, the map colour has to come back. The window is
    // grabbed again until it does, as the scene redraws after the property change.
    QTRY_VERIFY(!sameColor(_view->grabWindow().pixelColor(moved.toPoint()), kHandle));
}

void ShapeEditorViewTest::circleRadiusHandle()
{
    ZvtMapPolygon polygon;
    ZvtMapCircle circle(QGeoCoordinate(47.0, 8.0), 300, false, true);
    circle.setInteractive(true);
    _view->rootContext()->setContextProperty(QStringLiteral("testPolygon"), &polygon);
    _view->rootContext()->setContextProperty(QStringLiteral("testCircle"), &circle);
    ZvtQuickMap *map = showMap(*_view, kEditorsQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));

    // The radius handle sits due east of the centre, at azimuth 90 and 300 m out, so a drag to the
    // right is a drag outward.
    const QPoint from = map->fromCoordinate(circle.center().atDistanceAndAzimuth(300, 90)).toPoint();
    QVERIFY(sameColor(_view->grabWindow().pixelColor(from), kHandle));
    const QPoint to = from + QPoint(50, 0);
    drag(_view, from, to);
    // The new radius should be the ground distance from the centre to the release point, whatever
    // the map scale; 2 percent covers pixel rounding.
    const double expected = circle.center().distanceTo(map->toCoordinate(QPointF(to)));
    QTRY_VERIFY2(std::fabs(circle.radius()->rawValue().toDouble() - expected) < expected * 0.02,
                 qPrintable(QStringLiteral("radius %1, expected %2").arg(circle.radius()->rawValue().toDouble()).arg(expected)));
    QVERIFY(circle.dirty());
    QCOMPARE(circle.center(), QGeoCoordinate(47.0, 8.0));
}

int main(int argc, char *argv[])
{
    // Comes before the application object and before initTestCase() initialises the settings, so
    // that neither starts with the user's own home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ShapeEditorViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShapeEditorViewTest.moc"
