/*
 * Exercises an editable polyline, an open path without a closing edge, through its length, a
 * sideways offset, vertex edits, JSON and file loading. Points are mostly given in metres east and
 * north of a shared origin, which keeps expected values easy to derive. Edits are followed by a
 * check that the coordinate path and the vertex model agree, and moved vertices are announced only
 * once the event loop runs. The file test has ogr2ogr write its input first and uses one table for
 * both accepted and refused files.
 */
#include "ShapeTestSupport.h"
#include "ZvtGeo.h"
#include "ZvtMapPolyline.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

// The editable map polyline: length, planar form and parallel offset, vertex editing, JSON, and KML and shape
// files made by ogr2ogr.
class ZvtMapPolylineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newPolyline();
    void offset_data();
    void offset();
    void offsetParallelSegments();
    void removeAndSplit();
    void adjustVertexCoalesces();
    void json();
    void loadFiles_data();
    void loadFiles();

private:
    // Shared by the rows of the file test and removed with the test object, so fixtures do not
    // outlive the run.
    QTemporaryDir _dir;
};

namespace {

using ShapeTest::en;
using ShapeTest::kOrigin;

} // namespace

void ZvtMapPolylineTest::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which keeps a missing tool from
    // showing up as a row of loader errors.
    QVERIFY(_dir.isValid());
    QVERIFY2(ShapeTest::haveOgr2ogr(), "ogr2ogr (gdal-bin) is not installed");
}

void ZvtMapPolylineTest::newPolyline()
{
    ZvtMapPolyline polyline;
    QCOMPARE(polyline.count(), 0);
    QVERIFY(polyline.isEmpty());
    QVERIFY(!polyline.isValid());
    QCOMPARE(polyline.length(), 0.0);
    // Offsetting an empty polyline gives an empty list; there is no first segment to work from.
    QVERIFY(polyline.offsetPolyline(10).isEmpty());
    polyline.appendVertex(en(0, 0));
    // One vertex makes no segment, so the polyline becomes valid with the second one.
    QVERIFY(!polyline.isValid());
    polyline.appendVertex(en(0, 300));
    polyline.appendVertex(en(400, 300));
    QVERIFY(polyline.isValid());
    QVERIFY(polyline.dirty());
    // Great circles on the positioning library's sphere: within 0.2 % of the tangent plane's metres.
    QVERIFY2(std::fabs(polyline.length() - 700) < 1.5, qPrintable(QString::number(polyline.length())));
    const QList<QPointF> plane = polyline.nedPolyline();
    QCOMPARE(plane[0], QPointF(0, 0));
    // In the plane x is metres east and y is metres north of the first vertex.
    QVERIFY(std::fabs(plane[2].x() - 400) < 0.01 && std::fabs(plane[2].y() - 300) < 0.01);

    ZvtMapPolyline copy(polyline);
    QCOMPARE(copy.coordinateList(), polyline.coordinateList());
    QVERIFY(copy.dirty());
    QVERIFY(ShapeTest::pathAndModelAgree(copy));
}

void ZvtMapPolylineTest::offset_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QList<QGeoCoordinate>>("expected");
    // A positive distance shifts to the left of the direction of travel: heading north, left is
    // west, so x goes from 0 to -25. A negative distance shifts to the right.
    QTest::newRow("north, 25 m west") << QList<QGeoCoordinate>{en(0, 0), en(0, 500)} << 25.0
                                      << QList<QGeoCoordinate>{en(-25, 0), en(-25, 500)};
    QTest::newRow("north, 25 m east") << QList<QGeoCoordinate>{en(0, 0), en(0, 500)} << -25.0
                                      << QList<QGeoCoordinate>{en(25, 0), en(25, 500)};
    // North then east: the middle vertex lies where both shifted segments meet, 10 m from each.
    QTest::newRow("L shape") << QList<QGeoCoordinate>{en(0, 0), en(0, 200), en(300, 200)} << 10.0
                             << QList<QGeoCoordinate>{en(-10, 0), en(-10, 210), en(300, 210)};
}

void ZvtMapPolylineTest::offset()
{
    QFETCH(QList<QGeoCoordinate>, vertices);
    QFETCH(double, distance);
    QFETCH(QList<QGeoCoordinate>, expected);
    ZvtMapPolyline polyline;
    polyline.appendVertices(vertices);
    const QList<QGeoCoordinate> result = polyline.offsetPolyline(distance);
    QCOMPARE(result.count(), expected.count());
    for (qsizetype i = 0; i < result.count(); i++) {
        QVERIFY2(ShapeTest::near(result[i], expected[i], 0.05),
                 qPrintable(QStringLiteral("vertex %1 is %2 m off").arg(i).arg(result[i].distanceTo(expected[i]))));
    }
    // The result is a new list and the polyline keeps its vertices, unlike the polygon's offset(),
    // which changes the polygon itself.
    QCOMPARE(polyline.coordinateList(), vertices);
}

void ZvtMapPolylineTest::offsetParallelSegments()
{
    // Collinear in the plane: the middle result vertex falls back to the end of the later offset segment.
    ZvtMapPolyline polyline;
    polyline.appendVertices({kOrigin, en(0, 100), en(0, 200)});
    const QList<QPointF> plane = polyline.nedPolyline();
    // Compared exactly on purpose: a tiny rounding difference would make the segments cross
    // somewhere, and the parallel case would not be tested.
    QVERIFY(plane[1].x() == 0.0 && plane[2].x() == 0.0);
    const QList<QGeoCoordinate> result = polyline.offsetPolyline(10);
    QCOMPARE(result.count(), 3);
    QVERIFY(ShapeTest::near(result[1], en(-10, 200), 0.05));
    // The fallback leaves two identical vertices at the end, so users of the result must cope with
    // a segment of zero length.
    QCOMPARE(result[1], result[2]);
}

void ZvtMapPolylineTest::removeAndSplit()
{
    ZvtMapPolyline polyline;
    polyline.appendVertices({en(0, 0), en(0, 100)});
    // Two vertices are the minimum, so this removal is refused.
    polyline.removeVertex(0);
    QCOMPARE(polyline.count(), 2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("removeVertex with bad vertexIndex:count -1 2")));
    polyline.removeVertex(-1);

    // An open path has no edge back to the start, so the last vertex begins no segment. The
    // polygon splits its closing edge in the same situation.
    polyline.splitSegment(1); // the last vertex: nothing
    QCOMPARE(polyline.count(), 2);
    polyline.setSelectedVertex(1);
    polyline.splitSegment(0);
    QCOMPARE(polyline.count(), 3);
    QVERIFY(ShapeTest::near(polyline.vertexCoordinate(1), en(0, 50), 0.05));
    QCOMPARE(polyline.selectedVertex(), 1);
    QVERIFY(ShapeTest::pathAndModelAgree(polyline));

    polyline.setSelectedVertex(2);
    polyline.removeVertex(0);
    // The vertex in front of the selection is gone, so index 2 becomes 1 and still means the same
    // point.
    QCOMPARE(polyline.selectedVertex(), 1);
    QCOMPARE(polyline.count(), 2);
    QVERIFY(ShapeTest::pathAndModelAgree(polyline));

    QTest::ignoreMessage(QtWarningMsg, "ZvtMapPolyline: Selected vertex index (2) is out of bounds! Polyline vertices "
                                       "indexes range is [0..1].");
    // With two vertices left, index 2 is one past the end, and the selection is dropped instead of
    // being kept at 1.
    polyline.setSelectedVertex(2);
    QCOMPARE(polyline.selectedVertex(), -1);
}

void ZvtMapPolylineTest::adjustVertexCoalesces()
{
    ZvtMapPolyline polyline;
    polyline.appendVertices({en(0, 0), en(0, 100), en(100, 100)});
    // Clears the flag left by the append, so that dirty() below reflects the moves alone.
    polyline.setDirty(false);
    QSignalSpy pathSpy(&polyline, &ZvtMapPolyline::pathChanged);
    for (int i = 0; i < 3; i++) {
        polyline.adjustVertex(i, en(i, 5));
    }
    // No event loop has run yet. The moved vertices are already in the path and the model, while
    // their common notification is still pending.
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(polyline.dirty());
    QVERIFY(ShapeTest::pathAndModelAgree(polyline));
    QTRY_COMPARE(pathSpy.count(), 1);
    // Waits a little longer, so that a separate signal per vertex would raise the count above 1.
    QTest::qWait(20);
    QCOMPARE(pathSpy.count(), 1);
}

void ZvtMapPolylineTest::json()
{
    ZvtMapPolyline polyline;
    QString errorString;
    // The same empty object fails when the key is required and succeeds, with an empty polyline,
    // when it is optional.
    QVERIFY(!polyline.loadFromJson(QJsonObject(), true, errorString));
    QCOMPARE(errorString, QStringLiteral("The following required keys are missing: polyline"));
    QVERIFY(polyline.loadFromJson(QJsonObject(), false, errorString));
    QVERIFY(polyline.isEmpty());

    polyline.appendVertices({QGeoCoordinate(47.1, 8.1, 50), QGeoCoordinate(47.2, 8.2), QGeoCoordinate(47.3, 8.1)});
    QJsonObject json;
    polyline.saveToJson(json);
    QVERIFY(!polyline.dirty());
    // The altitude of 50 m is not saved; a vertex is stored as latitude and longitude.
    QCOMPARE(json[QStringLiteral("polyline")].toArray()[0].toArray(), QJsonArray({47.1, 8.1}));

    ZvtMapPolyline loaded;
    // This vertex must not survive the load, which replaces the path rather than extending it.
    loaded.appendVertex(QGeoCoordinate(1, 1));
    QVERIFY(loaded.loadFromJson(json, true, errorString));
    QCOMPARE(loaded.coordinateList(),
             QList<QGeoCoordinate>({QGeoCoordinate(47.1, 8.1), QGeoCoordinate(47.2, 8.2), QGeoCoordinate(47.3, 8.1)}));
    QVERIFY(!loaded.dirty());
    QVERIFY(ShapeTest::pathAndModelAgree(loaded));

    // The first vertex is valid and the second has three numbers. The load fails as a whole and
    // also discards the three vertices loaded before, so the polyline ends up empty.
    const QJsonObject bad = QJsonDocument::fromJson(R"({"polyline":[[47,8],[47,8,3]]})").object();
    QVERIFY(!loaded.loadFromJson(bad, true, errorString));
    QCOMPARE(errorString, QStringLiteral("Coordinate array must contain 2 values"));
    QVERIFY(loaded.isEmpty());
    QVERIFY(ShapeTest::pathAndModelAgree(loaded));
}

void ZvtMapPolylineTest::loadFiles_data()
{
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("targetSrs");
    // An empty message marks a row that must load; any other text is the exact message expected
    // from a refused file.
    QTest::addColumn<QString>("message");
    QTest::newRow("kml") << QStringLiteral("LineString") << QStringLiteral("KML") << QString() << QString();
    QTest::newRow("shp wgs84") << QStringLiteral("LineString") << QStringLiteral("ESRI Shapefile") << QString()
                               << QString();
    // UTM zone 56 south covers 150 to 156 degrees east, where the test line lies. Southern zones
    // add a false northing, so a reader that assumes the northern half would miss by far.
    QTest::newRow("shp utm south") << QStringLiteral("LineString") << QStringLiteral("ESRI Shapefile")
                                   << QStringLiteral("EPSG:32756") << QString();
    QTest::newRow("kml polygon") << QStringLiteral("Polygon") << QStringLiteral("KML") << QString()
                                 << QStringLiteral("KML file load failed. Unable to find LineString node in KML");
    QTest::newRow("shp multi-part") << QStringLiteral("MultiLineString") << QStringLiteral("ESRI Shapefile") << QString()
                                    << QStringLiteral("SHP file load failed. Only single part polylines are supported.");
}

void ZvtMapPolylineTest::loadFiles()
{
    QFETCH(QString, geometry);
    QFETCH(QString, driver);
    QFETCH(QString, targetSrs);
    QFETCH(QString, message);
    // Near Sydney, so that the southern UTM zone fits.
    const QList<QGeoCoordinate> line = {QGeoCoordinate(-33.87, 151.20), QGeoCoordinate(-33.86, 151.21),
                                        QGeoCoordinate(-33.865, 151.22)};
    QList<QPair<double, double>> lonLats;
    for (const QGeoCoordinate &c : line) {
        lonLats.append({c.longitude(), c.latitude()});
    }
    QString coordinates = ShapeTest::lonLatJson(lonLats);
    if (geometry == QLatin1String("Polygon")) {
        // A polygon needs a closed ring, so the first point is repeated and the text is built
        // again from the longer list, within an extra pair of brackets.
        lonLats.append(lonLats.first());
        coordinates = QLatin1Char('[') + ShapeTest::lonLatJson(lonLats) + QLatin1Char(']');
    } else if (geometry == QLatin1String("MultiLineString")) {
        // Adds a second, separate line, which gives the record two parts.
        coordinates = QStringLiteral("[%1,%2]").arg(coordinates, ShapeTest::lonLatJson({{151.3, -33.8}, {151.31, -33.81}}));
    }
    const QString name = QStringLiteral("line-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = ShapeTest::ogrFixture(_dir, name, geometry, coordinates, driver, targetSrs);
    QVERIFY(!path.isEmpty());

    ShapeTest::AppMessages messages;
    ZvtMapPolyline polyline;
    polyline.appendVertices({QGeoCoordinate(1, 1), QGeoCoordinate(1, 2)});
    const QList<QGeoCoordinate> before = polyline.coordinateList();
    const bool loaded = polyline.loadKMLOrSHPFile(path);
    // One comparison serves both kinds of row: loading must succeed exactly when no message is
    // expected.
    QCOMPARE(loaded, message.isEmpty());
    QVERIFY(ShapeTest::pathAndModelAgree(polyline));
    if (!loaded) {
        QCOMPARE(messages.messages, QStringList({message}));
        // A refused file leaves the two earlier vertices in place, whereas bad JSON empties the
        // polyline.
        QCOMPARE(polyline.coordinateList(), before);
        return;
    }
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(QLatin1Char('\n'))));
    QCOMPARE(polyline.count(), line.count());
    for (int i = 0; i < line.count(); i++) {
        // An open line has a fixed start, so vertices are compared index by index, without
        // searching for the first one as the polygon test does.
        QVERIFY2(ShapeTest::near(polyline.vertexCoordinate(i), line[i], 0.05),
                 qPrintable(QStringLiteral("vertex %1 is %2 m off").arg(i).arg(polyline.vertexCoordinate(i).distanceTo(line[i]))));
    }
}

QTEST_GUILESS_MAIN(ZvtMapPolylineTest)
#include "ZvtMapPolylineTest.moc"
