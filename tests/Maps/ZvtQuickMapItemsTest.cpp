/*
 * Places markers, shapes and delegate items on a map by QML, moves the map, and compares item
 * positions and screenshot pixels with what the map's own projection gives for their coordinates.
 * Cases start from a fresh window and load one of two QML scenes, then find items by objectName. A
 * screenshot is taken after waitForTiles, so that the picture has settled. The tile server is
 * shared by the whole run.
 */
#include "MapViewTestSupport.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtQuickMapItemView.h"
#include "ZvtQuickMapQuickItem.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

using namespace MapViewTest;

// One point of a map item view's model.
class MapPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate CONSTANT)

public:
    // The tests create points without a parent and delete them through the model's calls, so a
    // point must not be deleted elsewhere as well.
    explicit MapPoint(const QGeoCoordinate &coordinate, QObject *parent = nullptr)
        : QObject(parent)
        , _coordinate(coordinate)
    {
    }
    QGeoCoordinate coordinate() const { return _coordinate; }

private:
    QGeoCoordinate _coordinate;
};

// Map items in screenshots of a real window: markers, polylines, polygons and circles where their coordinates
// fall after pan, zoom and bearing, stacking, and an item view following an object list model.
class ZvtQuickMapItemsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void itemsFollowTheView_data();
    void itemsFollowTheView();
    void markerScalesWithZoomLevel();
    void itemViewFollowsModel();
    void markerTakesInput();
    void largeShapeDrawnAgainOnlyPastItsDrawing();

private:
    ZvtTestHttpServer _server;
    QQuickView *_view = nullptr;
};

namespace {

// These must match the colours written in the QML scene: 128 is #808080 and 64 is #404040. Items
// are told apart in screenshots by colour alone.
const QColor kMarker(255, 255, 255);
const QColor kLine(0, 0, 0);
const QColor kPolygon(128, 128, 128);
const QColor kCircle(64, 64, 64);

// The tests look items up by the object names here and repeat several of the coordinates, so a
// change on one side needs the same change on the other. The marker at 47.1, 7.8 lies inside the
// polygon on purpose, and its z of 10 keeps it on top. Its anchor 6, 6 is the middle of the
// 12-pixel square, so the pixel at its coordinate is white.
const QByteArray kItemsQml = R"(
import QtQuick
import QtPositioning
import Zavolta.Map
Item {
    width: 800; height: 600
    property int clicks: 0
    Plugin { id: zvtPlugin; name: "Zavolta" }
    Map {
        id: map; objectName: "map"; anchors.fill: parent; plugin: zvtPlugin
        center: QtPositioning.coordinate(47.0, 8.0); zoomLevel: 8
        MapItemGroup {
            MapPolygon {
                objectName: "polygon"; color: "#808080"; border.width: 0
                path: [ QtPositioning.coordinate(47.3, 7.6), QtPositioning.coordinate(47.3, 8.0),
                        QtPositioning.coordinate(46.9, 8.0), QtPositioning.coordinate(46.9, 7.6) ]
            }
        }
        MapCircle {
            objectName: "circle"; color: "#404040"; border.width: 0
            center: QtPositioning.coordinate(46.8, 8.4); radius: 12000
        }
        MapPolyline {
            objectName: "polyline"; line.width: 6; line.color: "#000000"
            path: [ { latitude: 47.2, longitude: 8.2 }, { latitude: 47.3, longitude: 8.6 },
                    { latitude: 47.0, longitude: 8.7 } ]
        }
        MapQuickItem {
            objectName: "marker"; z: 10
            coordinate: QtPositioning.coordinate(47.1, 7.8); anchorPoint: Qt.point(6, 6)
            sourceItem: Rectangle {
                width: 12; height: 12; color: "#ffffff"
                MouseArea { anchors.fill: parent; onClicked: clicks++ }
            }
        }
        MapQuickItem {
            objectName: "scaled"; zoomLevel: 8
            coordinate: QtPositioning.coordinate(46.6, 7.5); anchorPoint: Qt.point(10, 20)
            sourceItem: Rectangle { width: 20; height: 20; color: "#ffffff" }
        }
        MapItemView {
            objectName: "view"
            delegate: MapQuickItem {
                coordinate: object.coordinate; anchorPoint: Qt.point(4, 4)
                sourceItem: Rectangle { width: 8; height: 8; color: "#ffffff" }
            }
        }
    }
}
)";

// A polygon far larger than the map and the map's size around it, the view inside it.
const QByteArray kLargeShapeQml = R"(
import QtQuick
import QtPositioning
import Zavolta.Map
Item {
    width: 800; height: 600
    Plugin { id: zvtPlugin; name: "Zavolta" }
    Map {
        id: map; objectName: "map"; anchors.fill: parent; plugin: zvtPlugin
        center: QtPositioning.coordinate(47.0, 8.0); zoomLevel: 8
        MapPolygon {
            objectName: "large"; color: "#808080"; border.width: 0
            path: [ QtPositioning.coordinate(54.0, -4.0), QtPositioning.coordinate(54.0, 20.0),
                    QtPositioning.coordinate(40.0, 20.0), QtPositioning.coordinate(40.0, -4.0) ]
        }
    }
}
)";

// Rounds to the nearest pixel. A point off the picture gives an invalid colour instead of a read
// outside the image.
QColor at(const QImage &shot, const QPointF &p)
{
    return QRect(0, 0, shot.width(), shot.height()).contains(p.toPoint()) ? shot.pixelColor(p.toPoint()) : QColor();
}

// A missing item yields an invalid coordinate, so callers do not need to check the lookup
// themselves.
QGeoCoordinate coordinateOf(QObject *root, const char *name, const char *property)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(name));
    return item ? item->property(property).value<QGeoCoordinate>() : QGeoCoordinate();
}

} // namespace

void ZvtQuickMapItemsTest::initTestCase()
{
    SettingsManager::instance()->init();
    // Runs once, before a case loads QML that imports the map module.
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

// Qt Test calls this before each case and each data row, so pan, zoom and clicks do not carry
// over. The size equals that of the QML root, which lets the tests use fixed pixel positions.
void ZvtQuickMapItemsTest::init()
{
    _view = new QQuickView();
    _view->resize(800, 600);
}

// Also runs after a failed check, which returns early from the case, so the window and the items
// in it are freed either way.
void ZvtQuickMapItemsTest::cleanup()
{
    delete _view;
    _view = nullptr;
}

void ZvtQuickMapItemsTest::itemsFollowTheView_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("bearing");
    QTest::newRow("as placed") << 0.0 << 0.0 << 8.0 << 0.0;
    QTest::newRow("panned") << 120.0 << -70.0 << 8.0 << 0.0;
    // A zoom step of 0.6 enlarges the ground by 2^0.6, about 1.52 times, so positions fall between
    // whole zoom levels.
    QTest::newRow("zoomed") << 0.0 << 0.0 << 8.6 << 0.0;
    // Combines pan, zooming out and rotation, where a wrong order of transforms would show.
    QTest::newRow("turned") << 30.0 << 20.0 << 7.7 << 40.0;
}

void ZvtQuickMapItemsTest::itemsFollowTheView()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, zoom);
    QFETCH(double, bearing);
    ZvtQuickMap *map = showMap(*_view, kItemsQml);
    QVERIFY(map);
    // The pan is made at zoom 8, before the zoom and bearing of the row apply, so dx and dy are
    // pixels of the starting view.
    map->pan(dx, dy);
    map->setZoomLevel(zoom);
    map->setBearing(bearing);
    QVERIFY(waitForTiles(*_view, map));
    const QImage shot = _view->grabWindow();
    QObject *root = _view->rootObject();

    // The marker's anchor on its coordinate, drawn over the polygon it sits in.
    auto *marker = root->findChild<ZvtQuickMapQuickItem *>(QStringLiteral("marker"));
    const QPointF markerPoint = map->fromCoordinate(marker->coordinate());
    // Compares the item's geometry, apart from the picture: its anchor, carried into map pixels,
    // may be at most half a pixel off the projected coordinate.
    QVERIFY(QLineF(marker->mapToItem(map, marker->anchorPoint()), markerPoint).length() < 0.5);
    QVERIFY(sameColor(at(shot, markerPoint), kMarker));

    // The polygon inside its corners, and nothing of it well outside.
    const QPointF polygonInside = map->fromCoordinate(QGeoCoordinate(47.25, 7.65));
    QVERIFY2(sameColor(at(shot, polygonInside), kPolygon), qPrintable(at(shot, polygonInside).name()));
    QVERIFY(!sameColor(at(shot, map->fromCoordinate(QGeoCoordinate(47.35, 7.55))), kPolygon));

    // The circle over its centre and within its radius, not beyond.
    const QGeoCoordinate circleCentre = coordinateOf(root, "circle", "center");
    // With a radius of 12000 m, the points at 9000 m and 15000 m lie 3 km to either side of the
    // edge, far enough that smoothing there does not matter.
    QVERIFY(sameColor(at(shot, map->fromCoordinate(circleCentre)), kCircle));
    QVERIFY(sameColor(at(shot, map->fromCoordinate(circleCentre.atDistanceAndAzimuth(9000, 60))), kCircle));
    QVERIFY(!sameColor(at(shot, map->fromCoordinate(circleCentre.atDistanceAndAzimuth(15000, 60))), kCircle));

    // The polyline along its segments.
    const QPointF a = map->fromCoordinate(QGeoCoordinate(47.2, 8.2));
    const QPointF b = map->fromCoordinate(QGeoCoordinate(47.3, 8.6));
    const QPointF c = map->fromCoordinate(QGeoCoordinate(47.0, 8.7));
    QVERIFY(sameColor(at(shot, (a + b) / 2), kLine, 30));
    QVERIFY(sameColor(at(shot, (b + c) / 2), kLine, 30));
    // The middle between the two ends lies off the line because the path bends at b. Were the path
    // closed or filled, this point would be black.
    QVERIFY(!sameColor(at(shot, (a + c) / 2), kLine, 30));
}

void ZvtQuickMapItemsTest::markerScalesWithZoomLevel()
{
    ZvtQuickMap *map = showMap(*_view, kItemsQml);
    QVERIFY(map);
    auto *scaled = _view->rootObject()->findChild<ZvtQuickMapQuickItem *>(QStringLiteral("scaled"));
    QVERIFY(scaled);
    QCOMPARE(scaled->scale(), 1.0);
    // The item was made for zoom 8, so at zoom 9 its scale is 2^(9 - 8) = 2.
    map->setZoomLevel(9.0);
    QCOMPARE(scaled->scale(), 2.0);
    // Scaled about its anchor, which stays on the coordinate.
    QVERIFY(QLineF(scaled->mapToItem(map, scaled->anchorPoint()), map->fromCoordinate(scaled->coordinate(), false))
                .length() < 0.5);
    // The diagonal of the 20-pixel square is about 28.3 pixels unscaled and 56.6 at scale 2, so
    // the bound of 56 proves that the scale reaches the geometry.
    QVERIFY(QLineF(scaled->mapToItem(map, QPointF(20, 20)), scaled->mapToItem(map, QPointF(0, 0))).length()
            > 56.0);
}

void ZvtQuickMapItemsTest::itemViewFollowsModel()
{
    ZvtQuickMap *map = showMap(*_view, kItemsQml);
    QVERIFY(map);
    auto *view = _view->rootObject()->findChild<ZvtQuickMapItemView *>(QStringLiteral("view"));
    QVERIFY(view);
    QmlObjectListModel model;
    const QList<QGeoCoordinate> points = {QGeoCoordinate(46.5, 8.9), QGeoCoordinate(46.6, 8.8),
                                          QGeoCoordinate(47.4, 8.9)};
    model.append(new MapPoint(points.at(0)));
    model.append(new MapPoint(points.at(1)));
    // The property takes a QVariant, so the model is wrapped as a plain QObject pointer. The count
    // is checked right after, with no event loop in between: delegates must be created within the
    // call.
    view->setModel(QVariant::fromValue(static_cast<QObject *>(&model)));
    QCOMPARE(view->count(), 2);
    // Inserting in the middle tests the order as well as the count: the points now stand as 0, 2,
    // 1, and itemAt has to follow.
    model.insert(1, new MapPoint(points.at(2)));
    QCOMPARE(view->count(), 3);
    const QList<QGeoCoordinate> order = {points.at(0), points.at(2), points.at(1)};
    for (int i = 0; i < 3; ++i) {
        auto *item = qobject_cast<ZvtQuickMapQuickItem *>(view->itemAt(i));
        QVERIFY(item);
        QCOMPARE(item->coordinate(), order.at(i));
        // 4, 4 is the delegate's anchor, the middle of its 8-pixel square.
        QVERIFY(QLineF(item->mapToItem(map, QPointF(4, 4)), map->fromCoordinate(order.at(i))).length() < 0.5);
    }
    QVERIFY(waitForTiles(*_view, map));
    QImage shot = _view->grabWindow();
    for (const QGeoCoordinate &point : points) {
        QVERIFY(sameColor(at(shot, map->fromCoordinate(point)), kMarker));
    }
    // removeAt hands the object back, and the test deletes it. The view must have let go of its
    // delegate by then.
    delete model.removeAt(0);
    QCOMPARE(view->count(), 2);
    QCOMPARE(qobject_cast<ZvtQuickMapQuickItem *>(view->itemAt(0))->coordinate(), points.at(2));
    // Moving the map checks that the remaining delegates still follow it after a removal and that
    // nothing is left drawn at the removed point.
    map->pan(-40, 25);
    QVERIFY(waitForTiles(*_view, map));
    shot = _view->grabWindow();
    QVERIFY(!sameColor(at(shot, map->fromCoordinate(points.at(0))), kMarker));
    QVERIFY(sameColor(at(shot, map->fromCoordinate(points.at(1))), kMarker));
    QVERIFY(sameColor(at(shot, map->fromCoordinate(points.at(2))), kMarker));
    // Empties the model and deletes its points while the view still refers to it, so the view must
    // drop its delegates on the model's signal.
    model.clearAndDeleteContents();
    QCOMPARE(view->count(), 0);
}

void ZvtQuickMapItemsTest::markerTakesInput()
{
    ZvtQuickMap *map = showMap(*_view, kItemsQml);
    QVERIFY(map);
    auto *marker = _view->rootObject()->findChild<ZvtQuickMapQuickItem *>(QStringLiteral("marker"));
    const QGeoCoordinate centre = map->center();
    // Clicks the marker's middle, where its MouseArea covers 6 pixels to each side.
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier, map->fromCoordinate(marker->coordinate()).toPoint());
    QCOMPARE(_view->rootObject()->property("clicks").toInt(), 1);
    // The click went to the marker, not to the map's drag.
    QCOMPARE(map->center(), centre);
}

// A shape cut to a map's size around the map is drawn for the ground it covers there: a pan within that moves the
// drawing with the ground, and one past it draws the shape again for the new view.
void ZvtQuickMapItemsTest::largeShapeDrawnAgainOnlyPastItsDrawing()
{
    ZvtQuickMap *map = showMap(*_view, kLargeShapeQml);
    QVERIFY(map);
    auto *large = _view->rootObject()->findChild<QQuickItem *>(QStringLiteral("large"));
    QVERIFY(large);
    // The drawing begins one map width to the left and one map height above the map, at -800,
    // -600.
    const QPointF drawnAt(-map->width(), -map->height());
    QCOMPARE(large->mapToItem(map, QPointF(0, 0)), drawnAt);
    const QSizeF drawn = large->size();
    // Checks the middle and four points near the corners, since a drawing that ends too early
    // would leave a corner uncovered first. It returns a bool because QVERIFY can't be used in a
    // function that returns a value.
    const auto coversView = [this, map]() {
        if (!waitForTiles(*_view, map)) {
            return false;
        }
        const QImage shot = _view->grabWindow();
        for (const QPointF &p : {QPointF(2, 2), QPointF(797, 2), QPointF(400, 300), QPointF(2, 597), QPointF(797, 597)}) {
            if (!sameColor(at(shot, p), kPolygon)) {
                return false;
            }
        }
        return true;
    };
    QVERIFY(coversView());

    // The coordinate under the middle at the start. Where it is later, less 400, 300, tells how
    // far the ground has moved, whichever sign pan uses.
    const QGeoCoordinate ground = map->toCoordinate(QPointF(400, 300), false);
    // The pans add up: 300, 200 after the first and -200, 450 after the second. Both stay within
    // one map size, 800 by 600, of the start, so the first drawing still covers the view.
    for (const QPointF &step : {QPointF(300, 200), QPointF(-500, 250)}) {
        map->pan(step.x(), step.y());
        const QPointF moved = map->fromCoordinate(ground, false) - QPointF(400, 300);
        QVERIFY(QLineF(large->mapToItem(map, QPointF(0, 0)), drawnAt + moved).length() < 0.5);
        // An unchanged size, with the origin moved along with the ground, shows that the first
        // drawing is still in use.
        QCOMPARE(large->size(), drawn);
        QVERIFY(coversView());
    }
    // Past the drawing's right edge: drawn again around the view.
    map->pan(1200, 0);
    QCOMPARE(large->mapToItem(map, QPointF(0, 0)), drawnAt);
    QVERIFY(coversView());
}

int main(int argc, char *argv[])
{
    // Must precede the application and the settings set up in initTestCase, which would otherwise
    // use the real home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtQuickMapItemsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtQuickMapItemsTest.moc"
