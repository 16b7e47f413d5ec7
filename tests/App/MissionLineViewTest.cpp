/*
 * Shows one solid and one dashed mission line view on a map in a real window and checks them at
 * two levels. The geometry rows call the solid view's segmentPaths directly, with the dash choice
 * as an argument, so they need no model. The segment test gives the views a list of flight path
 * segments and checks the polylines built from it, their colours and at last the pixels on screen.
 * Both use the window made in initTestCase, which relies on the application object from main.
 */
#include "FlightMapSettings.h"
#include "FlightPathSegment.h"
#include "MapViewTestSupport.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtPalette.h"
#include "ZvtQuickMap.h"
#include "ZvtQuickMapItemView.h"
#include "ZvtQuickMapLineProperties.h"
#include "ZvtQuickMapPolyline.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QTemporaryDir>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

using namespace MapViewTest;

// The flight path line view: the parts of long legs, the dashes, the lines it makes per segment and their
// colour, in a real window.
class MissionLineViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void legGeometry_data();
    void legGeometry();
    void linesPerSegment();

private:
    QList<QList<QGeoCoordinate>> _paths(const QGeoCoordinate &c1, const QGeoCoordinate &c2, bool dashed) const;

    ZvtTestHttpServer _server;
    QQuickView *_view = nullptr;
    ZvtQuickMap *_map = nullptr;
};

namespace {

// The tests find the two views by objectName. Centre and zoom matter for the screen check, whose
// points lie within 150 m of the centre and must stay inside the window.
const QByteArray kQml = R"(
import QtQuick
import QtPositioning
import Zavolta.Map
import "qrc:/qml/Zavolta/FlightMap/MapItems"
Item {
    width: 800; height: 600
    Plugin { id: zvtPlugin; name: "Zavolta" }
    Map {
        id: map; objectName: "map"; anchors.fill: parent; plugin: zvtPlugin
        center: QtPositioning.coordinate(47.0, 8.0); zoomLevel: 15
        MissionLineView { objectName: "solid" }
        MissionLineView { objectName: "dashed"; dashed: true; isflyViewline: true }
    }
}
)";

const QGeoCoordinate kStart(47.0, 8.0);

} // namespace

void MissionLineViewTest::initTestCase()
{
    zvtApp()->init();
    QVERIFY(_server.listen());
    serveTiles(_server);
    // Local tiles only, from the first request on.
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));
    _view = new QQuickView;
    _map = showMap(*_view, kQml);
    QVERIFY(_map);
}

void MissionLineViewTest::cleanupTestCase()
{
    delete _view;
}

// Calls the QML function by name, so arguments and result travel as QVariant. The outer list holds
// one entry per line drawn, the inner one that line's points in order; dashed comes from the
// caller, not from the view's own property.
QList<QList<QGeoCoordinate>> MissionLineViewTest::_paths(const QGeoCoordinate &c1, const QGeoCoordinate &c2,
                                                         bool dashed) const
{
    QObject *lines = _view->rootObject()->findChild<QObject *>(QStringLiteral("solid"));
    QVariant result;
    QMetaObject::invokeMethod(lines, "segmentPaths", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QVariant::fromValue(c1)), Q_ARG(QVariant, QVariant::fromValue(c2)),
                              Q_ARG(QVariant, dashed));
    QList<QList<QGeoCoordinate>> paths;
    for (const QVariant &path : result.toList()) {
        QList<QGeoCoordinate> points;
        for (const QVariant &point : path.toList()) {
            points.append(point.value<QGeoCoordinate>());
        }
        paths.append(points);
    }
    return paths;
}

void MissionLineViewTest::legGeometry_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("dashed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("points");    // of the first line
    QTest::addColumn<double>("piece");  // metres of the first line's first piece
    QTest::addColumn<bool>("toTheEnd"); // the last line ends at coordinate 2

    QTest::newRow("solid short") << 30000.0 << false << 1 << 2 << 30000.0 << true;
    QTest::newRow("solid just under 50 km") << 49990.0 << false << 1 << 2 << 49990.0 << true;
    // 120 km is cut into 3 parts of 40 km: 4 points, but still one line.
    QTest::newRow("solid 120 km in three parts") << 120000.0 << false << 1 << 4 << 40000.0 << true;
    // Both ends are valid here but equal, so it is the zero length that gives no line.
    QTest::newRow("dashed none") << 0.0 << true << 0 << 0 << 0.0 << false;
    QTest::newRow("dashed under 5 m") << 3.0 << true << 1 << 2 << 3.0 << true;
    // Dashes start at 0, 20, 40, 60 and 80 m; the fifth ends at 90 m, one gap short of the end.
    QTest::newRow("dashed 100 m") << 100.0 << true << 5 << 2 << 10.0 << false;
    // A sixth dash starts at 100 m and is cut at 105 m, so it does reach the end.
    QTest::newRow("dashed 105 m, last dash cut") << 105.0 << true << 6 << 2 << 10.0 << true;
    QTest::newRow("dashed 500 m") << 500.0 << true << 25 << 2 << 10.0 << false;
    // Still 25 dashes as for 500 m, so dash and gap grow to 40 m each: 25 x 80 m = 2000 m.
    QTest::newRow("dashed 2 km") << 2000.0 << true << 25 << 2 << 40.0 << false;
}

void MissionLineViewTest::legGeometry()
{
    QFETCH(double, length);
    QFETCH(bool, dashed);
    QFETCH(int, lines);
    QFETCH(int, points);
    QFETCH(double, piece);
    QFETCH(bool, toTheEnd);

    const QGeoCoordinate end = kStart.atDistanceAndAzimuth(length, 60);
    const QList<QList<QGeoCoordinate>> paths = _paths(kStart, end, dashed);
    QCOMPARE(paths.size(), lines);
    if (lines == 0) {
        return;
    }
    QCOMPARE(paths.first().size(), points);
    QVERIFY(paths.first().first().distanceTo(kStart) < 0.01);
    QVERIFY(qAbs(paths.first()[0].distanceTo(paths.first()[1]) - piece) < 0.01);
    QCOMPARE(paths.last().last().distanceTo(end) < 0.01, toTheEnd);
    if (dashed && !toTheEnd) {
        // The last dash is a whole one, a gap short of the end.
        QVERIFY(qAbs(paths.last().last().distanceTo(end) - piece) < 0.01);
    }
    if (!dashed && points > 2) {
        // Equal parts along the azimuth.
        for (int i = 1; i < points; i++) {
            QVERIFY(qAbs(paths.first()[i - 1].distanceTo(paths.first()[i]) - piece) < 0.5);
            // The distance from the start must be 40, 80 and 120 km; equal pieces that bent
            // sideways would pass the check above but not this one.
            QVERIFY(qAbs(paths.first()[i].distanceTo(kStart) - i * piece) < 0.5);
        }
    }
    if (dashed && lines > 1) {
        // Dash, gap, dash: the second starts one dash and one gap from the start.
        QVERIFY(qAbs(paths[1].first().distanceTo(kStart) - 2 * piece) < 0.01);
    }

    // Invalid ends draw nothing.
    QVERIFY(_paths(QGeoCoordinate(), end, dashed).isEmpty());
}

void MissionLineViewTest::linesPerSegment()
{
    auto *solid = _view->rootObject()->findChild<ZvtQuickMapItemView *>(QStringLiteral("solid"));
    auto *dashedView = _view->rootObject()->findChild<ZvtQuickMapItemView *>(QStringLiteral("dashed"));
    QVERIFY(solid && dashedView);
    // Owns its segments as their QObject parent and dies with this function, so both views are
    // given an empty model before the end.
    QmlObjectListModel segments;
    // a lies west, b east and c north of the centre: the clear leg a-b is 300 m long and crosses
    // the centre, while the middle of b-c is about 106 m away from it.
    const QGeoCoordinate a = _map->center().atDistanceAndAzimuth(150, 270);
    const QGeoCoordinate b = _map->center().atDistanceAndAzimuth(150, 90);
    const QGeoCoordinate c = _map->center().atDistanceAndAzimuth(150, 0);
    auto *clear = new FlightPathSegment(FlightPathSegment::SegmentTypeGeneric, a, 100, b, 100, false, &segments);
    auto *colliding = new FlightPathSegment(FlightPathSegment::SegmentTypeGeneric, b, 100, c, 100, false, &segments);
    colliding->setTerrainCollision(true);
    segments.append(clear);
    segments.append(colliding);
    segments.append(new FlightPathSegment(FlightPathSegment::SegmentTypeGeneric, QGeoCoordinate(), 100, c, 100, false,
                                          &segments));
    solid->setModel(QVariant::fromValue(static_cast<QObject *>(&segments)));
    QCOMPARE(solid->count(), 3);

    const QColor trajectory = ZvtPalette().mapMissionTrajectory();
    // Each row of a view is itself a view holding that leg's lines, hence the two casts; a wrong
    // type gives null.
    auto lineOf = [](ZvtQuickMapItemView *view, int row, int part) {
        auto *leg = qobject_cast<ZvtQuickMapItemView *>(view->itemAt(row));
        return leg ? qobject_cast<ZvtQuickMapPolyline *>(leg->itemAt(part)) : nullptr;
    };
    ZvtQuickMapPolyline *first = lineOf(solid, 0, 0);
    QVERIFY(first);
    QCOMPARE(first->line()->width(), 3.0);
    QCOMPARE(first->path().size(), 2);
    QCOMPARE(first->line()->color(), trajectory);
    QCOMPARE(lineOf(solid, 1, 0)->line()->color(), QColor(Qt::red));
    QCOMPARE(qobject_cast<ZvtQuickMapItemView *>(solid->itemAt(2))->count(), 0); // invalid start: nothing

    // The colour and the line follow the segment.
    colliding->setTerrainCollision(false);
    QCOMPARE(lineOf(solid, 1, 0)->line()->color(), trajectory);
    colliding->setTerrainCollision(true);
    clear->setCoordinate2(c);
    QTRY_COMPARE(lineOf(solid, 0, 0)->path().last().value<QGeoCoordinate>(), c);
    // Back to b, because the dash count below needs the 300 m leg and the screen check needs it to
    // cross the map centre.
    clear->setCoordinate2(b);

    // 300 m dashed: 15 dashes of 10 m, width 3 also in the fly view.
    dashedView->setModel(QVariant::fromValue(static_cast<QObject *>(&segments)));
    QCOMPARE(qobject_cast<ZvtQuickMapItemView *>(dashedView->itemAt(0))->count(), 15);
    QCOMPARE(lineOf(dashedView, 0, 0)->line()->width(), 3.0);
    // Removes the dashed lines, which would otherwise lie over the same legs in the screenshot.
    dashedView->setModel(QVariant());

    // On screen: the colliding leg is red half way along, the clear one is not.
    QVERIFY(waitForTiles(*_view, _map));
    const QImage shot = _view->grabWindow();
    const QPointF redPoint = _map->fromCoordinate(b.atDistanceAndAzimuth(b.distanceTo(c) / 2, b.azimuthTo(c)));
    const QPointF clearPoint = _map->fromCoordinate(_map->center());
    // The grabbed image is in device pixels, fromCoordinate in window units; with a ratio of 2,
    // point (400, 300) is read at pixel (800, 600).
    const qreal ratio = _view->devicePixelRatio();
    QVERIFY(sameColor(shot.pixelColor((redPoint * ratio).toPoint()), Qt::red, 30));
    QVERIFY(sameColor(shot.pixelColor((clearPoint * ratio).toPoint()), trajectory, 30));
    solid->setModel(QVariant());
}

// The temporary home is set before the application is constructed, and the UDP setting is written
// before initTestCase calls init. The shutdown follows cleanupTestCase, when the window is already
// gone.
int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    MissionLineViewTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "MissionLineViewTest.moc"
