/*
 * Exercises an editable polygon whose vertices are held twice, as a coordinate path and as a model
 * of vertex objects, and checks after most edits that the two still agree. Geometry cases use
 * points given in metres east and north of a common origin, so expected results can be worked out
 * by hand. Notification cases let the event loop run, because some path changes are announced
 * later than they are made. File cases first have ogr2ogr write a fixture into a temporary
 * directory and then load it, comparing either the vertices or the reported message.
 */
#include "KMLDomDocument.h"
#include "ShapeTestSupport.h"
#include "ZvtGeo.h"
#include "ZvtMapPolygon.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

// The editable map polygon: geometry in the tangent plane, vertex editing and its notifications, JSON, KML
// export, and KML and shape files made by ogr2ogr.
class ZvtMapPolygonTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them when it fails, so the file tests can
    // rely on the directory and the tool being there.
    void initTestCase();

    void newPolygon();
    // Qt Test calls a slot ending in _data to fill the table for the test of the same name and
    // does not run it as a test itself.
    void area_data();
    void area();
    void containsCoordinate();
    void offset();
    void offsetParallelEdges();
    void clockwiseWinding();
    void removeVertex();
    void splitSegment();
    void selectedVertexBounds();
    void adjustVertexCoalesces();
    void setCenterMovesVertices();
    void copyAndDirty();
    void json_data();
    void json();
    void jsonRoundTrip();
    void kmlExport();
    void loadFiles_data();
    void loadFiles();
    void loadFileFailures_data();
    void loadFileFailures();

private:
    // Holds the fixtures of both file tests and is deleted with the test object. Fixture names
    // must differ between rows, or one row would meet the files of another.
    QTemporaryDir _dir;
};

namespace {

using ShapeTest::en;
using ShapeTest::kOrigin;

// Clockwise with north up: west side going north first.
QList<QGeoCoordinate> clockwiseSquare(double side = 100)
{
    // For side 100 the corners are south-west, north-west, north-east and south-east. The first
    // corner is not repeated: the edge from vertex 3 back to vertex 0 is implied, and tests below
    // refer to these indexes.
    return {en(0, 0), en(0, side), en(side, side), en(side, 0)};
}

// QGeoCoordinate takes latitude first, while the fixture JSON wants longitude first, so the order
// is swapped here.
QPair<double, double> lonLat(const QGeoCoordinate &c)
{
    return {c.longitude(), c.latitude()};
}

} // namespace

void ZvtMapPolygonTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY2(ShapeTest::haveOgr2ogr(), "ogr2ogr (gdal-bin) is not installed");
}

void ZvtMapPolygonTest::newPolygon()
{
    ZvtMapPolygon polygon;
    QCOMPARE(polygon.count(), 0);
    QVERIFY(polygon.isEmpty());
    QVERIFY(!polygon.isValid());
    QCOMPARE(polygon.area(), 0.0);
    QVERIFY(!polygon.center().isValid());
    QCOMPARE(polygon.selectedVertex(), -1);
    // A new polygon starts clean, so the dirty flag seen after the append below comes from the
    // append.
    QVERIFY(!polygon.dirty());

    polygon.appendVertices(clockwiseSquare());
    QCOMPARE(polygon.count(), 4);
    QVERIFY(polygon.isValid());
    QVERIFY(polygon.dirty());
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    QVERIFY(ShapeTest::near(polygon.center(), en(50, 50), 0.05));
    const QList<QPointF> plane = polygon.nedPolygon();
    // The first vertex is the origin of the plane and must come out as exactly zero; the opposite
    // corner is allowed 1 cm for the conversion there and back.
    QCOMPARE(plane[0], QPointF(0, 0));
    QVERIFY(std::fabs(plane[2].x() - 100) < 0.01 && std::fabs(plane[2].y() - 100) < 0.01);
}

void ZvtMapPolygonTest::area_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    QTest::addColumn<double>("expected");
    QTest::newRow("right triangle ccw") << QList<QGeoCoordinate>{en(0, 0), en(100, 0), en(0, 100)} << 5000.0;
    // The same triangle in the opposite order must give the same positive area, 100 * 100 / 2, so
    // the winding must not leak into the sign.
    QTest::newRow("right triangle cw") << QList<QGeoCoordinate>{en(0, 0), en(0, 100), en(100, 0)} << 5000.0;
    QTest::newRow("square") << clockwiseSquare(200) << 40000.0;
    // Two vertices enclose nothing, and the area must be 0 rather than an error.
    QTest::newRow("two vertices") << QList<QGeoCoordinate>{en(0, 0), en(100, 0)} << 0.0;
}

void ZvtMapPolygonTest::area()
{
    QFETCH(QList<QGeoCoordinate>, vertices);
    QFETCH(double, expected);
    ZvtMapPolygon polygon;
    polygon.appendVertices(vertices);
    QVERIFY2(std::fabs(polygon.area() - expected) < 1.0, qPrintable(QString::number(polygon.area())));
}

void ZvtMapPolygonTest::containsCoordinate()
{
    ZvtMapPolygon polygon;
    polygon.appendVertices({en(0, 0), en(100, 0)});
    // The point lies on the segment between the two vertices, yet a polygon with fewer than three
    // vertices contains nothing.
    QVERIFY(!polygon.containsCoordinate(en(50, 0)));
    polygon.clear();
    polygon.appendVertices(clockwiseSquare());
    QVERIFY(polygon.containsCoordinate(en(50, 50)));
    QVERIFY(!polygon.containsCoordinate(en(150, 50)));
    // One metre south of the southern edge, which catches a test that is too generous near the
    // border.
    QVERIFY(!polygon.containsCoordinate(en(50, -1)));
}

void ZvtMapPolygonTest::offset()
{
    ZvtMapPolygon polygon;
    polygon.appendVertices(clockwiseSquare());
    // A positive distance grows the polygon and a negative one shrinks it. The polygon itself is
    // changed, and its vertices keep their order, so each can be compared by index.
    polygon.offset(10);
    QCOMPARE(polygon.count(), 4);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    const QList<QGeoCoordinate> outward = {en(-10, -10), en(-10, 110), en(110, 110), en(110, -10)};
    for (int i = 0; i < 4; i++) {
        QVERIFY2(ShapeTest::near(polygon.vertexCoordinate(i), outward[i], 0.05), qPrintable(QString::number(i)));
    }
    // Each side grows by 10 m at both ends: 100 + 2 * 10 = 120, hence 14400 m².
    QVERIFY(std::fabs(polygon.area() - 120.0 * 120.0) < 5);

    ZvtMapPolygon inward;
    inward.appendVertices(clockwiseSquare());
    inward.offset(-10);
    QVERIFY(ShapeTest::near(inward.vertexCoordinate(0), en(10, 10), 0.05));
    QVERIFY(ShapeTest::near(inward.vertexCoordinate(2), en(90, 90), 0.05));

    ZvtMapPolygon line;
    line.appendVertices({en(0, 0), en(100, 0)});
    // With fewer than three vertices the offset leaves an empty polygon instead of the old two
    // points.
    line.offset(10);
    QCOMPARE(line.count(), 0);
    QVERIFY(line.isEmpty());
}

void ZvtMapPolygonTest::offsetParallelEdges()
{
    // A vertex in the middle of the west side: its two edges are parallel.
    ZvtMapPolygon polygon;
    // A shifted corner is found where two neighbouring shifted edges meet. The edges on both sides
    // of en(0, 50) run along the same line, so they have no single meeting point.
    const QList<QGeoCoordinate> vertices = {en(0, 0), en(0, 50), en(0, 100), en(100, 100), en(100, 0)};
    polygon.appendVertices(vertices);
    // Created after the append, so that the notifications of the setup are not counted.
    QSignalSpy pathSpy(&polygon, &ZvtMapPolygon::pathChanged);
    // The expected warning must be registered before the call that emits it, and the test fails if
    // it never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Intersection failed")));
    polygon.offset(10);
    // When one corner fails, none of the others may be moved either: the vertices stay exactly as
    // they were and nothing is announced.
    QCOMPARE(polygon.coordinateList(), vertices);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    QCOMPARE(pathSpy.count(), 0);
}

void ZvtMapPolygonTest::clockwiseWinding()
{
    // East first, then north-west: counter-clockwise with north up.
    const QList<QGeoCoordinate> ccw = {en(0, 0), en(100, 0), en(0, 100)};
    ZvtMapPolygon polygon;
    polygon.appendVertices(ccw);
    polygon.verifyClockwiseWinding();
    // The whole list is reversed, so vertex 0 becomes the last one. Code that keeps vertex indexes
    // across this call would point at other corners.
    QCOMPARE(polygon.coordinateList(), QList<QGeoCoordinate>({ccw[2], ccw[1], ccw[0]}));
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));

    const QList<QGeoCoordinate> cw = polygon.coordinateList();
    // On a polygon that is already clockwise the call must do nothing; a model reset would make
    // views rebuild for no reason.
    QSignalSpy resetSpy(&polygon.pathModel(), &QAbstractItemModel::modelReset);
    polygon.verifyClockwiseWinding();
    QCOMPARE(polygon.coordinateList(), cw);
    QCOMPARE(resetSpy.count(), 0);
}

void ZvtMapPolygonTest::removeVertex()
{
    ZvtMapPolygon triangle;
    triangle.appendVertices({en(0, 0), en(0, 100), en(100, 0)});
    // Three vertices are the minimum, so the removal is refused and the count stays at 3.
    triangle.removeVertex(1);
    QCOMPARE(triangle.count(), 3);

    ZvtMapPolygon square;
    square.appendVertices(clockwiseSquare());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("removePolygonCoordinate with bad vertexIndex:count 4 4")));
    // Valid indexes are 0 to 3, so an index equal to the count is the first bad one.
    square.removeVertex(4);
    QCOMPARE(square.count(), 4);

    square.setSelectedVertex(2);
    QSignalSpy pathSpy(&square, &ZvtMapPolygon::pathChanged);
    square.removeVertex(0);
    QCOMPARE(square.count(), 3);
    // Removing vertex 0 moves later vertices down by one, so the selection goes from 2 to 1 and
    // stays on the same corner.
    QCOMPARE(square.selectedVertex(), 1);
    QVERIFY(pathSpy.count() >= 1);
    QVERIFY(ShapeTest::pathAndModelAgree(square));

    ZvtMapPolygon other;
    other.appendVertices(clockwiseSquare());
    other.setSelectedVertex(2);
    other.removeVertex(2);
    // Removing the selected vertex clears the selection; otherwise index 2 would now mean the
    // former vertex 3.
    QCOMPARE(other.selectedVertex(), -1);
    QCOMPARE(other.coordinateList(), QList<QGeoCoordinate>({en(0, 0), en(0, 100), en(100, 0)}));
}

void ZvtMapPolygonTest::splitSegment()
{
    ZvtMapPolygon square;
    square.appendVertices(clockwiseSquare());
    square.setSelectedVertex(2);
    // Segment i starts at vertex i. The midpoint of en(0, 0) and en(0, 100) is inserted at index
    // 1, which pushes the selected corner from 2 to 3.
    square.splitPolygonSegment(0);
    QCOMPARE(square.count(), 5);
    QVERIFY(ShapeTest::near(square.vertexCoordinate(1), en(0, 50), 0.05));
    QCOMPARE(square.selectedVertex(), 3);
    QVERIFY(ShapeTest::pathAndModelAgree(square));

    // The closing edge: appended as a new last vertex, the selection unchanged.
    square.splitPolygonSegment(4);
    QCOMPARE(square.count(), 6);
    QVERIFY(ShapeTest::near(square.vertexCoordinate(5), en(50, 0), 0.05));
    QCOMPARE(square.selectedVertex(), 3);
    QVERIFY(ShapeTest::pathAndModelAgree(square));
}

void ZvtMapPolygonTest::selectedVertexBounds()
{
    ZvtMapPolygon square;
    square.appendVertices(clockwiseSquare());
    square.setSelectedVertex(1);
    QSignalSpy spy(&square, &ZvtMapPolygon::selectedVertexChanged);
    QTest::ignoreMessage(QtWarningMsg, "ZvtMapPolygon: Selected vertex index (4) is out of bounds! Polygon vertices "
                                       "indexes range is [0..3].");
    // An index out of range is not just ignored: it drops the current selection, and the change
    // from 1 to -1 is signalled once.
    square.setSelectedVertex(4);
    QCOMPARE(square.selectedVertex(), -1);
    QCOMPARE(spy.count(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("vertexCoordinate bad vertex requested:count 7 4")));
    // A bad index gives an invalid coordinate and a warning, so callers have to check isValid()
    // before using the result.
    QVERIFY(!square.vertexCoordinate(7).isValid());
}

void ZvtMapPolygonTest::adjustVertexCoalesces()
{
    ZvtMapPolygon square;
    square.appendVertices(clockwiseSquare());
    // Appending made the polygon dirty. Clearing the flag before the spies exist lets the first
    // adjustment be seen as one change from clean to dirty.
    square.setDirty(false);
    QSignalSpy pathSpy(&square, &ZvtMapPolygon::pathChanged);
    QSignalSpy dirtySpy(&square, &ZvtMapPolygon::dirtyChanged);
    square.adjustVertex(0, en(-5, 0));
    square.adjustVertex(1, en(-5, 100));
    square.adjustVertex(2, en(105, 100));
    // The coordinates, the model and the dirty flag change at once, but pathChanged waits for the
    // event loop. That way three moves in a row lead to one notification.
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(square.dirty());
    QCOMPARE(dirtySpy.count(), 1);
    QCOMPARE(square.vertexCoordinate(1), en(-5, 100));
    QVERIFY(ShapeTest::pathAndModelAgree(square));
    // QTRY_COMPARE runs the event loop until the signal arrives. The short wait after it gives a
    // surplus second signal the chance to show up.
    QTRY_COMPARE(pathSpy.count(), 1);
    QTest::qWait(20);
    QCOMPARE(pathSpy.count(), 1);

    // Dragging by the center: no per-vertex notification.
    pathSpy.clear();
    square.setCenterDrag(true);
    square.adjustVertex(3, en(105, 0));
    square.adjustVertex(0, en(0, 0));
    // The event loop must run here as well, or a notification that was merely postponed would go
    // unnoticed.
    QTest::qWait(20);
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(ShapeTest::pathAndModelAgree(square));
}

void ZvtMapPolygonTest::setCenterMovesVertices()
{
    ZvtMapPolygon square;
    square.appendVertices(clockwiseSquare());
    const QGeoCoordinate oldCenter = square.center();
    // Azimuth 90 is due east, so vertex 0 is expected near en(1000, 0).
    const QGeoCoordinate newCenter = oldCenter.atDistanceAndAzimuth(1000, 90);
    QSignalSpy centerSpy(&square, &ZvtMapPolygon::centerChanged);
    QSignalSpy pathSpy(&square, &ZvtMapPolygon::pathChanged);
    square.setCenter(newCenter);
    // Right after the call the centre is exactly the value that was set. Once the postponed
    // pathChanged has arrived, the check below holds it only to within 2 m.
    QCOMPARE(square.center(), newCenter);
    // Great-circle moves on the positioning library's sphere: a little off the tangent plane's metres.
    QVERIFY(ShapeTest::near(square.vertexCoordinate(0), en(1000, 0), 2.0));
    QVERIFY(ShapeTest::pathAndModelAgree(square));
    QTRY_COMPARE(pathSpy.count(), 1);
    QVERIFY(ShapeTest::near(square.center(), newCenter, 2.0));

    // While dragging by the center the notification comes at once.
    square.setCenterDrag(true);
    pathSpy.clear();
    centerSpy.clear();
    square.setCenter(oldCenter);
    // No event loop runs between the call and this check, so the signal must have been sent from
    // inside setCenter().
    QCOMPARE(pathSpy.count(), 1);
    QVERIFY(centerSpy.count() >= 1);
    QVERIFY(ShapeTest::near(square.vertexCoordinate(0), en(0, 0), 2.0));
}

void ZvtMapPolygonTest::copyAndDirty()
{
    ZvtMapPolygon source;
    source.appendVertices(clockwiseSquare());
    source.setInteractive(true);
    source.setSelectedVertex(1);
    ZvtMapPolygon copy(source);
    QCOMPARE(copy.coordinateList(), source.coordinateList());
    // A copy takes over the vertices but starts as unsaved, and it does not inherit the
    // interactive flag or the selected vertex.
    QVERIFY(copy.dirty());
    QVERIFY(!copy.interactive());
    QCOMPARE(copy.selectedVertex(), -1);
    QVERIFY(ShapeTest::pathAndModelAgree(copy));

    // Vertex objects follow the polygon's dirty flag both ways.
    copy.setDirty(false);
    // Points at the model's own vertex object, not at a copy, so edits made through it reach the
    // polygon.
    auto *vertex = copy.pathModel().value<ZvtQGeoCoordinate *>(0);
    QVERIFY(!vertex->dirty());
    vertex->setCoordinate(en(1, 1));
    QVERIFY(copy.dirty());
    copy.setDirty(false);
    QVERIFY(!vertex->dirty());

    ZvtMapPolygon assigned;
    // Gives the target a vertex of its own, to prove that assignment replaces the old vertices
    // instead of adding to them.
    assigned.appendVertex(en(5, 5));
    assigned = source;
    QCOMPARE(assigned.coordinateList(), source.coordinateList());
    QVERIFY(assigned.dirty());
    QVERIFY(ShapeTest::pathAndModelAgree(assigned));
}

void ZvtMapPolygonTest::json_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("error");
    QTest::newRow("pairs") << QByteArray(R"({"polygon":[[47,8],[47.001,8],[47.001,8.001]]})") << true << true << 3
                           << QString();
    QTest::newRow("missing, optional") << QByteArray(R"({"other":1})") << false << true << 0 << QString();
    QTest::newRow("missing, required") << QByteArray(R"({"other":1})") << true << false << 0
                                       << QStringLiteral("The following required keys are missing: polygon");
    // The first vertex is well formed and the second is not. The expected count of 0 means that no
    // partly read path is kept.
    QTest::newRow("three numbers") << QByteArray(R"({"polygon":[[47,8],[47.001,8,10],[47.001,8.001]]})") << true
                                   << false << 0 << QStringLiteral("Coordinate array must contain 2 values");
    QTest::newRow("not an array") << QByteArray(R"({"polygon":{"a":1}})") << true << false << 0
                                  << QStringLiteral("value for coordinate array is not array");
    QTest::newRow("vertex not an array") << QByteArray(R"({"polygon":[[47,8],5]})") << true << false << 0
                                         << QStringLiteral("value for coordinate is not array");
    // The text "8" is not converted to a number; a vertex must hold JSON numbers.
    QTest::newRow("string number") << QByteArray(R"({"polygon":[[47,"8"]]})") << true << false << 0
                                   << QStringLiteral("Coordinate array may only contain double values");
}

void ZvtMapPolygonTest::json()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, required);
    QFETCH(bool, result);
    QFETCH(int, count);
    QFETCH(QString, error);
    ZvtMapPolygon polygon;
    // Existing vertices must be gone after each load, including a failed one and one where the
    // optional key is missing.
    polygon.appendVertices(clockwiseSquare());
    // Starts with text in it, to show that a successful load clears the string.
    QString errorString = QStringLiteral("old");
    QCOMPARE(polygon.loadFromJson(QJsonDocument::fromJson(json).object(), required, errorString), result);
    QCOMPARE(polygon.count(), count);
    QCOMPARE(polygon.pathModel().count(), count);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    if (result) {
        QVERIFY(errorString.isEmpty());
    } else {
        QVERIFY2(errorString.startsWith(error), qPrintable(errorString));
    }
    if (result && count > 0) {
        QVERIFY(!polygon.dirty());
        // Each pair is latitude first, then longitude.
        QCOMPARE(polygon.vertexCoordinate(1), QGeoCoordinate(47.001, 8));
    }
}

void ZvtMapPolygonTest::jsonRoundTrip()
{
    ZvtMapPolygon polygon;
    polygon.appendVertices({QGeoCoordinate(47.1, 8.1, 120), QGeoCoordinate(47.2, 8.1), QGeoCoordinate(47.2, 8.3)});
    QJsonObject json;
    polygon.saveToJson(json);
    // Saving counts as storing the polygon, so it clears the dirty flag that the append had set.
    QVERIFY(!polygon.dirty());
    const QJsonArray array = json[QStringLiteral("polygon")].toArray();
    QCOMPARE(array.count(), 3);
    QCOMPARE(array[0].toArray(), QJsonArray({47.1, 8.1})); // no altitude

    ZvtMapPolygon loaded;
    QString errorString;
    QVERIFY(loaded.loadFromJson(json, true, errorString));
    // QGeoCoordinate's comparison includes the altitude, so this also proves that the 120 m of the
    // first vertex were lost on the way.
    QCOMPARE(loaded.coordinateList(),
             QList<QGeoCoordinate>({QGeoCoordinate(47.1, 8.1), QGeoCoordinate(47.2, 8.1), QGeoCoordinate(47.2, 8.3)}));
    QVERIFY(!loaded.dirty());
    QVERIFY(!loaded.pathModel().dirty());
}

void ZvtMapPolygonTest::kmlExport()
{
    ZvtMapPolygon triangle;
    triangle.appendVertices({QGeoCoordinate(47.1, 8.1), QGeoCoordinate(47.2, 8.1), QGeoCoordinate(47.2, 8.3)});
    KMLDomDocument doc(QStringLiteral("Test"));
    const QDomElement element = triangle.toPolygonKML(doc);
    QCOMPARE(element.tagName(), QStringLiteral("Polygon"));
    // The element comes back detached, so the caller has to insert it into the document tree.
    QVERIFY(element.parentNode().isNull());
    QCOMPARE(element.firstChildElement().tagName(), QStringLiteral("altitudeMode"));
    QCOMPARE(element.firstChildElement().text(), QStringLiteral("clampToGround"));
    const QString text = element.firstChildElement(QStringLiteral("outerBoundaryIs"))
                             .firstChildElement(QStringLiteral("LinearRing"))
                             .firstChildElement(QStringLiteral("coordinates"))
                             .text();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // KML rings are closed: three vertices give four lines, the last one repeating the first.
    // Splitting drops the empty piece after the final newline, which is checked separately below.
    QCOMPARE(lines.count(), 4);
    // KML writes longitude, latitude, altitude. A vertex without an altitude is written as 0.00.
    QCOMPARE(lines[0], QStringLiteral("8.1000000,47.1000000,0.00"));
    QCOMPARE(lines[3], lines[0]);
    QVERIFY(text.endsWith(QLatin1Char('\n')));
}

void ZvtMapPolygonTest::loadFiles_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("targetSrs");
    QTest::addColumn<bool>("counterClockwise");
    QTest::newRow("kml") << QStringLiteral("KML") << QString() << false;
    QTest::newRow("kml counter-clockwise") << QStringLiteral("KML") << QString() << true;
    QTest::newRow("shp wgs84") << QStringLiteral("ESRI Shapefile") << QString() << false;
    // UTM zone 32 north covers 6 to 12 degrees east, which includes the ring near 8.5. The reader
    // has to convert metres back to degrees.
    QTest::newRow("shp utm north") << QStringLiteral("ESRI Shapefile") << QStringLiteral("EPSG:32632") << false;
}

void ZvtMapPolygonTest::loadFiles()
{
    QFETCH(QString, driver);
    QFETCH(QString, targetSrs);
    QFETCH(bool, counterClockwise);
    // Clockwise with north up; vertices hundreds of metres apart.
    QList<QGeoCoordinate> ring = {QGeoCoordinate(47.37, 8.51), QGeoCoordinate(47.38, 8.51), QGeoCoordinate(47.383, 8.525),
                                  QGeoCoordinate(47.375, 8.53)};
    QList<QPair<double, double>> lonLats;
    for (const QGeoCoordinate &c : ring) {
        lonLats.append(lonLat(c));
    }
    if (counterClockwise) {
        // Only the file is reversed. The expected ring stays clockwise, so the row passes only if
        // loading restores that winding.
        std::reverse(lonLats.begin(), lonLats.end());
    }
    // A polygon ring in the file must end on its first point; the loaded polygon has to drop that
    // duplicate and end up with 4 vertices.
    lonLats.append(lonLats.first());
    const QString name = QStringLiteral("area-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = ShapeTest::ogrFixture(_dir, name, QStringLiteral("Polygon"),
                                               QLatin1Char('[') + ShapeTest::lonLatJson(lonLats) + QLatin1Char(']'),
                                               driver, targetSrs);
    QVERIFY(!path.isEmpty());

    ShapeTest::AppMessages messages;
    ZvtMapPolygon polygon;
    polygon.appendVertex(QGeoCoordinate(1, 1));
    QSignalSpy resetSpy(&polygon.pathModel(), &QAbstractItemModel::modelReset);
    QVERIFY(polygon.loadKMLOrSHPFile(path));
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(QLatin1Char('\n'))));
    // The whole path arrives in one reset rather than vertex by vertex, and the vertex appended
    // beforehand is gone.
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
    QCOMPARE(polygon.count(), 4);
    // Both readers give the ring clockwise, starting anywhere on it: find vertex 0.
    int start = -1;
    for (int i = 0; i < 4; i++) {
        if (ShapeTest::near(polygon.vertexCoordinate(i), ring[0], 0.05)) {
            start = i;
        }
    }
    // Without a match start would stay at -1, and the loop below would ask for vertex -1.
    QVERIFY(start >= 0);
    for (int i = 0; i < 4; i++) {
        // Wraps around the ring: with start 3, expected vertices 0, 1, 2, 3 are found at 3, 0, 1,
        // 2.
        const QGeoCoordinate actual = polygon.vertexCoordinate((start + i) % 4);
        QVERIFY2(ShapeTest::near(actual, ring[i], 0.05),
                 qPrintable(QStringLiteral("vertex %1 is %2 m off").arg(i).arg(actual.distanceTo(ring[i]))));
    }
}

void ZvtMapPolygonTest::loadFileFailures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::newRow("kml without polygon") << QStringLiteral("kml-line")
                                         << QStringLiteral("KML file load failed. Unable to find Polygon node in KML");
    QTest::newRow("shp without prj") << QStringLiteral("shp-noprj") << QStringLiteral("SHP file load failed. File not found: ");
    QTest::newRow("shp multi-part") << QStringLiteral("shp-multi")
                                    << QStringLiteral("SHP file load failed. Only single part polygons are supported.");
    QTest::newRow("shp polyline") << QStringLiteral("shp-line")
                                  << QStringLiteral("SHP file load failed. File does not contain a polygon.");
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("KML file load failed. File not found: ");
}

void ZvtMapPolygonTest::loadFileFailures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    const QString line = ShapeTest::lonLatJson({{8.51, 47.37}, {8.52, 47.38}, {8.53, 47.37}});
    const QString square = ShapeTest::lonLatJson({{8.51, 47.37}, {8.51, 47.38}, {8.52, 47.38}, {8.52, 47.37}, {8.51, 47.37}});
    const QString square2 = ShapeTest::lonLatJson({{8.61, 47.37}, {8.61, 47.38}, {8.62, 47.38}, {8.62, 47.37}, {8.61, 47.37}});
    QString path;
    if (fixture == QLatin1String("kml-line")) {
        path = ShapeTest::ogrFixture(_dir, fixture, QStringLiteral("LineString"), line, QStringLiteral("KML"));
    } else if (fixture == QLatin1String("shp-noprj")) {
        path = ShapeTest::ogrFixture(_dir, fixture, QStringLiteral("Polygon"), QLatin1Char('[') + square + QLatin1Char(']'),
                                     QStringLiteral("ESRI Shapefile"));
        // Cuts off the four characters of the extension to reach the projection file next to the
        // shape file. remove() fails if that file is not there, so the row cannot pass without
        // having had one.
        QVERIFY(QFile::remove(path.left(path.length() - 4) + QStringLiteral(".prj")));
    } else if (fixture == QLatin1String("shp-multi")) {
        path = ShapeTest::ogrFixture(_dir, fixture, QStringLiteral("MultiPolygon"),
                                     QStringLiteral("[[%1],[%2]]").arg(square, square2), QStringLiteral("ESRI Shapefile"));
    } else if (fixture == QLatin1String("shp-line")) {
        path = ShapeTest::ogrFixture(_dir, fixture, QStringLiteral("LineString"), line, QStringLiteral("ESRI Shapefile"));
    } else {
        path = _dir.filePath(QStringLiteral("missing.kml"));
    }
    QVERIFY(!path.isEmpty());

    ShapeTest::AppMessages messages;
    ZvtMapPolygon polygon;
    polygon.appendVertices(clockwiseSquare());
    const QList<QGeoCoordinate> before = polygon.coordinateList();
    QVERIFY(!polygon.loadKMLOrSHPFile(path));
    QCOMPARE(messages.messages.count(), 1);
    // Only the beginning is compared, because the "File not found" messages go on with a path that
    // differs from run to run.
    QVERIFY2(messages.messages[0].startsWith(message), qPrintable(messages.messages[0]));
    QVERIFY(messages.titles[0].isEmpty());
    // A failed file load keeps the old vertices, unlike a failed loadFromJson(), which leaves the
    // polygon empty.
    QCOMPARE(polygon.coordinateList(), before);
    QVERIFY(ShapeTest::pathAndModelAgree(polygon));
}

QTEST_GUILESS_MAIN(ZvtMapPolygonTest)
#include "ZvtMapPolygonTest.moc"
