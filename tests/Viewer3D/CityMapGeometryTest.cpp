/*
 * Loads small generated OSM files through the settings and checks the triangles that come out in
 * the geometry's vertex buffer. A test builds a file, _show() writes it and changes the path
 * setting, the parser loads it on its worker thread, and mapChanged tells that the mesh is ready.
 * _vertices() then turns the buffer into points and classify() sorts them into roofs, floors and
 * walls. Each test gets a fresh parser and geometry, but the settings are shared by all of them,
 * so init() resets the ones the tests change.
 */
#include "CityMapGeometry.h"
#include "OsmParser.h"
#include "OsmParserThread.h"
#include "OsmTestFiles.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "Viewer3DSettings.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace OsmTest;

// The building mesh of a loaded OSM file, read back from the geometry's vertex data: heights from tags and the
// storey height, roofs, floors and walls, courtyards, and loads that follow each other quickly.
class CityMapGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void heights_data();
    void heights();
    void storeyHeightChangeRebuilds();
    void closedSquare();
    void courtyard();
    void zeroStoreyHeight();
    void referenceAndRegion();
    void newPathEmptiesAtOnce();
    void outlinesWithoutReferenceLeftOut();
    void quickSuccession();
    void destroyingTheParserJoinsItsThread();

private:
    /// Writes the file, points the setting at it and waits for the new mesh.
    bool _show(const FileBuilder &file);
    QList<QVector3D> _vertices() const;

    QTemporaryDir _dir;
    // Declared before the geometry, so that the geometry, which refers to the parser, is destroyed
    // first.
    std::unique_ptr<OsmParser> _parser;
    std::unique_ptr<CityMapGeometry> _geometry;
    // Numbers the files, so that each _show() sets a path the setting has not had before.
    int _files = 0;
};

namespace {

constexpr double kLat = 47.3977;
constexpr double kLon = 8.5456;

Viewer3DSettings *settings()
{
    return SettingsManager::instance()->viewer3DSettings();
}

// A box of 0.001 degrees each way around (kLat, kLon), about 111 m to north and south and 75 m to
// east and west. Its centre becomes the reference point for local coordinates, so the bounds come
// before the buildings.
FileBuilder withBounds()
{
    FileBuilder file;
    file.bounds(kLat - 0.001, kLon - 0.001, kLat + 0.001, kLon + 0.001);
    return file;
}

// Triangle counts by kind, the greatest height and the summed roof area. top starts at 0, so an
// empty mesh also reports 0.
struct Triangles
{
    int roof = 0;
    int floor = 0;
    int wall = 0;
    int zeroLengthWall = 0;
    float top = 0;
    double roofArea = 0;
};

Triangles classify(const QList<QVector3D> &vertices)
{
    Triangles t;
    for (qsizetype i = 0; i + 2 < vertices.size(); i += 3) {
        const QVector3D &a = vertices[i];
        const QVector3D &b = vertices[i + 1];
        const QVector3D &c = vertices[i + 2];
        t.top = qMax(t.top, qMax(a.z(), qMax(b.z(), c.z())));
        // Exact comparison is enough: the corners of a roof or floor triangle carry the same
        // height value, while a wall triangle has corners at two heights.
        if (a.z() == b.z() && b.z() == c.z()) {
            // Twice the signed area, from the cross product of two edges. (0,0), (20,0), (20,20)
            // gives 20 * 20 - 0 * 20 = 400, a roof of 200; the reverse order gives -400, a floor.
            const double twice = (double(b.x()) - a.x()) * (double(c.y()) - a.y()) - (double(b.y()) - a.y()) * (double(c.x()) - a.x());
            // Roofs face up (counter-clockwise seen from above), floors down.
            if (twice > 0) {
                t.roof++;
                t.roofArea += twice / 2;
            } else {
                t.floor++;
            }
        } else {
            t.wall++;
            // All three corners lie on one spot seen from above: half of a wall quad whose segment
            // has no length.
            if (QVector2D(a.toVector2D() - b.toVector2D()).length() == 0 && QVector2D(b.toVector2D() - c.toVector2D()).length() == 0) {
                t.zeroLengthWall++;
            }
        }
    }
    return t;
}

} // namespace

void CityMapGeometryTest::initTestCase()
{
    SettingsManager::instance()->init();
}

void CityMapGeometryTest::init()
{
    // Text that names no file leaves the previous test's map behind, and the storey height goes
    // back to 3 m after the tests that change it.
    settings()->osmFilePath()->setRawValue(QStringLiteral("Please select an OSM file"));
    settings()->buildingLevelHeight()->setRawValue(3.0);
    _parser = std::make_unique<OsmParser>();
    _geometry = std::make_unique<CityMapGeometry>();
    _geometry->setOsmParser(_parser.get());
}

void CityMapGeometryTest::cleanup()
{
    // The geometry goes first, while the parser it points to still exists.
    _geometry.reset();
    _parser.reset();
}

bool CityMapGeometryTest::_show(const FileBuilder &file)
{
    const QString path = _dir.filePath(QStringLiteral("map-%1.osm").arg(++_files));
    if (!file.write(path)) {
        return false;
    }
    // Set up before the path changes, so that the signal cannot come before the spy.
    QSignalSpy changed(_parser.get(), &OsmParser::mapChanged);
    settings()->osmFilePath()->setRawValue(path);
    return changed.wait(ZvtTest::scaledMs(20000));
}

QList<QVector3D> CityMapGeometryTest::_vertices() const
{
    const QByteArray data = _geometry->vertexData();
    // Twelve bytes a vertex with positions only, the layout that heights() checks. Another
    // attribute in the buffer would make this copy read wrong points.
    QList<QVector3D> vertices(data.size() / qsizetype(sizeof(QVector3D)));
    memcpy(vertices.data(), data.constData(), vertices.size() * sizeof(QVector3D));
    return vertices;
}

void CityMapGeometryTest::heights_data()
{
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<float>("height");

    // The explicit height wins: five levels of 3 m would give 15.
    QTest::newRow("height and levels") << Tags{{QStringLiteral("height"), QStringLiteral("12")}, {QStringLiteral("building:levels"), QStringLiteral("5")}} << 12.f;
    // Without height or levels a plain building counts as two storeys, 2 * 3 = 6 m, and a shed as
    // one.
    QTest::newRow("building yes") << Tags{{QStringLiteral("building"), QStringLiteral("yes")}} << 6.f;
    QTest::newRow("shed") << Tags{{QStringLiteral("building"), QStringLiteral("shed")}} << 3.f;
    QTest::newRow("park") << Tags{{QStringLiteral("leisure"), QStringLiteral("park")}} << 0.f;
}

void CityMapGeometryTest::heights()
{
    QFETCH(Tags, tags);
    QFETCH(float, height);

    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, tags);
    QVERIFY(_show(file));
    if (height == 0) {
        // Stored, but not drawn.
        QCOMPARE(_parser->osmParserThread()->buildingCount(), 1);
        QVERIFY(_geometry->vertexData().isEmpty());
        return;
    }
    // _vertices() depends on this layout: three 4-byte floats, 12 bytes from one position to the
    // next, and no other attribute.
    QCOMPARE(_geometry->stride(), 12);
    QCOMPARE(_geometry->primitiveType(), QQuick3DGeometry::PrimitiveType::Triangles);
    QCOMPARE(_geometry->attributeCount(), 1);
    QCOMPARE(_geometry->attribute(0).semantic, QQuick3DGeometry::Attribute::PositionSemantic);
    QCOMPARE(_geometry->attribute(0).offset, 0);
    QCOMPARE(_geometry->attribute(0).componentType, QQuick3DGeometry::Attribute::F32Type);
    QCOMPARE(classify(_vertices()).top, height);
}

void CityMapGeometryTest::storeyHeightChangeRebuilds()
{
    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    file.squareBuilding(11, 5, kLat + 0.0005, kLon, 20, {{QStringLiteral("height"), QStringLiteral("12")}, {QStringLiteral("building:levels"), QStringLiteral("5")}});
    QVERIFY(_show(file));
    // Kept to show below that a new storey height reuses the loaded outlines instead of reading
    // the file again.
    const quint64 requests = _parser->osmParserThread()->requestCount();
    QList<QVector3D> vertices = _vertices();
    // Both squares give 72 vertices, so the middle of the 144 is the border between the buildings:
    // the first half is the untagged one with 2 * 3 = 6 m.
    QCOMPARE(classify(vertices.mid(0, vertices.size() / 2)).top, 6.f);

    settings()->buildingLevelHeight()->setRawValue(4.0);
    // Read without waiting: the mesh is rebuilt while the setting is being written. The untagged
    // building grows to 2 * 4 = 8 m, the one with a height tag stays at 12.
    vertices = _vertices();
    QCOMPARE(classify(vertices.mid(0, vertices.size() / 2)).top, 8.f);
    QCOMPARE(classify(vertices.mid(vertices.size() / 2)).top, 12.f);
    // No new load.
    QCOMPARE(_parser->osmParserThread()->requestCount(), requests);
    QCOMPARE(_parser->buildingLevelHeight(), 4.f);
}

void CityMapGeometryTest::closedSquare()
{
    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    const Triangles t = classify(_vertices());
    QCOMPARE(t.roof, 2);
    QCOMPARE(t.floor, 2);
    // Five segments (the last from the repeated node to the first has no length), each a quad on each side.
    QCOMPARE(t.wall, 5 * 2 * 2);
    // The segment without length still gets its two quads, which are four triangles.
    QCOMPARE(t.zeroLengthWall, 2 * 2);
    // 24 triangles of 3 vertices make 72, the size of one square building that the other tests
    // count with.
    QCOMPARE(_vertices().size(), (2 + 2 + 20) * 3);
    // With a single building, the mesh the parser keeps for it and the whole vertex buffer must be
    // the same.
    const QList<QVector3D> mesh = _parser->osmParserThread()->buildings().value(10).triangulatedMesh;
    QCOMPARE(mesh, _vertices());
    // 20 m by 20 m is 400 square metres; the margin takes up the rounding from degrees to metres.
    QVERIFY(std::abs(t.roofArea - 400) < 20);
}

void CityMapGeometryTest::courtyard()
{
    FileBuilder file = withBounds();
    file.squareBuilding(12, 9, kLat, kLon, 40, {{QStringLiteral("building:levels"), QStringLiteral("4")}});
    // Moved about 10 m north and 10 m east, so that the 20 m square falls inside the 40 m one.
    file.squareBuilding(13, 13, kLat + 0.00009, kLon + 0.00013, 20, {});
    file.relation(100, {{12, QStringLiteral("outer")}, {13, QStringLiteral("inner")}},
                  {{QStringLiteral("type"), QStringLiteral("multipolygon")}, {QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    const Triangles t = classify(_vertices());
    QCOMPARE(t.top, 12.f);
    // Walls around the outline and around the courtyard, both sides.
    QCOMPARE(t.wall, (5 + 5) * 2 * 2);
    // The number of triangles depends on how the ring is cut up, so only the match between top and
    // bottom is required.
    QCOMPARE(t.roof, t.floor);

    const OsmParserThread::BuildingInfo_t building = _parser->osmParserThread()->buildings().value(12);
    QJsonArray outer;
    QJsonArray inner;
    // The outline and the courtyard go to the script as the rings of one polygon, the outer ring
    // first and the hole after it.
    for (const QVector2D &p : building.pointsLocal) {
        outer.append(QJsonArray{double(p.x()), double(p.y())});
    }
    for (const QVector2D &p : building.pointsLocalInner) {
        inner.append(QJsonArray{double(p.x()), double(p.y())});
    }
    QJsonArray rings;
    rings.append(outer);
    rings.append(inner);
    QJsonArray polygons;
    polygons.append(rings);
    QByteArray out;
    QByteArray err;
    // An independent triangulation of the same rings, to compare the roof area with.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("earcut-area.mjs"), {}, &out, &err, 60000,
                              QJsonDocument(polygons).toJson(QJsonDocument::Compact)), 0);
    // The second word of the output is the area. If it is missing, value(1) is empty, the area
    // reads as 0 and the range check fails.
    const double earcutArea = out.trimmed().split(' ').value(1).toDouble();
    // 40 * 40 - 20 * 20 = 1200 square metres are expected, so a filled courtyard (1600) is caught
    // here.
    QVERIFY2(earcutArea > 1100 && earcutArea < 1300, out.constData());
    // The two areas may differ by a thousandth, about 1.2 square metres.
    QVERIFY2(std::abs(t.roofArea - earcutArea) < 1e-3 * earcutArea, qPrintable(QStringLiteral("%1 / %2").arg(t.roofArea).arg(earcutArea)));
}

void CityMapGeometryTest::zeroStoreyHeight()
{
    settings()->buildingLevelHeight()->setRawValue(0.0);
    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    const QList<QVector3D> vertices = _vertices();
    const Triangles t = classify(vertices);
    // Two roof and two floor triangles, all at height 0, and no walls. Unlike the park in
    // heights(), a building with storeys of no height is still drawn.
    QCOMPARE(vertices.size(), 12);
    QCOMPARE(t.wall, 0);
    QCOMPARE(t.top, 0.f);
    QCOMPARE(t.roof + t.floor, 4);
}

void CityMapGeometryTest::referenceAndRegion()
{
    QSignalSpy refSpy(_parser.get(), &OsmParser::gpsRefChanged);
    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    // The new path first clears the reference, signalled as (0, 0, 0) with false; the loaded file
    // then gives the real one with true.
    QCOMPARE(refSpy.size(), 2);
    QCOMPARE(refSpy[0][1].toBool(), false);
    QCOMPARE(refSpy[0][0].value<QGeoCoordinate>(), QGeoCoordinate(0, 0, 0));
    QCOMPARE(refSpy[1][1].toBool(), true);
    const QGeoCoordinate ref = refSpy[1][0].value<QGeoCoordinate>();
    // 1e-5 degrees is about a metre.
    QVERIFY(std::abs(ref.latitude() - kLat) < 1e-5 && std::abs(ref.longitude() - kLon) < 1e-5);
    QCOMPARE(ref.altitude(), 0.0);
    QCOMPARE(_parser->gpsRef(), ref);
    // roiMin is the south-west corner of the bounds and roiMax the north-east one.
    QVERIFY(std::abs(_parser->roiMin().latitude() - (kLat - 0.001)) < 1e-5);
    QVERIFY(std::abs(_parser->roiMax().longitude() - (kLon + 0.001)) < 1e-5);
    QVERIFY(_parser->mapLoaded());

    // The model name is a label only.
    const QByteArray before = _geometry->vertexData();
    _geometry->setModelName(QStringLiteral("anything at all"));
    QCOMPARE(_geometry->modelName(), QStringLiteral("anything at all"));
    QCOMPARE(_geometry->vertexData(), before);
}

void CityMapGeometryTest::newPathEmptiesAtOnce()
{
    // Before any map the geometry stays empty.
    _geometry->updateData();
    QVERIFY(_geometry->vertexData().isEmpty());
    QCOMPARE(_geometry->modelName(), QStringLiteral("city_map_defualt_name"));
    // An empty geometry keeps its stride: the renderer divides by it.
    QCOMPARE(_geometry->stride(), int(3 * sizeof(float)));

    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    QVERIFY(!_geometry->vertexData().isEmpty());

    FileBuilder other = withBounds();
    other.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    other.squareBuilding(11, 5, kLat + 0.0005, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    const QString path = _dir.filePath(QStringLiteral("other.osm"));
    QVERIFY(other.write(path));
    QSignalSpy changed(_parser.get(), &OsmParser::mapChanged);
    settings()->osmFilePath()->setRawValue(path);
    // No event loop has run since the path was set, so the old mesh must go within the setting's
    // own change signal and not when the load ends.
    QVERIFY(_geometry->vertexData().isEmpty());
    QCOMPARE(_geometry->attributeCount(), 0);
    QCOMPARE(_geometry->stride(), int(3 * sizeof(float)));
    QVERIFY(!_parser->mapLoaded());
    QVERIFY(changed.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(_vertices().size(), 2 * 72);
}

void CityMapGeometryTest::outlinesWithoutReferenceLeftOut()
{
    // A fresh parser: the way before the bounds has NaN local points and stays out of the mesh.
    FileBuilder file;
    // Here the way is written ahead of the bounds, when there is no reference yet to turn degrees
    // into metres.
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    file.lateBounds(kLat - 0.001, kLon - 0.001, kLat + 0.001, kLon + 0.001);
    file.squareBuilding(11, 5, kLat + 0.0005, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    QVERIFY(_show(file));
    const QList<QVector3D> vertices = _vertices();
    // One building's worth: only the square behind the bounds is drawn.
    QCOMPARE(vertices.size(), 72);
    for (const QVector3D &v : vertices) {
        // One NaN in the buffer would spoil the extent of the whole mesh, so every coordinate is
        // checked.
        QVERIFY(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
    }
    QVERIFY(_parser->osmParserThread()->buildings().value(10).triangulatedMesh.isEmpty());
}

void CityMapGeometryTest::quickSuccession()
{
    FileBuilder large = withBounds();
    for (int i = 0; i < 1500; i++) {
        // Rows of 40: building 45 stands in row 1, column 5. Steps of 0.0003 degrees are about 33
        // m north and 23 m east, so the 15 m squares stay apart. Most rows lie beyond the bounds
        // and their buildings are drawn all the same.
        large.squareBuilding(1000 + i, 10 + 4 * i, kLat + (i / 40) * 0.0003, kLon + (i % 40) * 0.0003, 15,
                             {{QStringLiteral("building"), QStringLiteral("yes")}});
    }
    FileBuilder small = withBounds();
    small.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    const QString largePath = _dir.filePath(QStringLiteral("large.osm"));
    const QString smallPath = _dir.filePath(QStringLiteral("small.osm"));
    QVERIFY(large.write(largePath));
    QVERIFY(small.write(smallPath));

    // Every mesh built on the way is one whole map, never one from tables half filled or cleared.
    QList<qsizetype> sizes;
    // The size is read inside the signal, so each mesh the parser announces is recorded, including
    // those soon replaced.
    connect(_parser.get(), &OsmParser::mapChanged, this, [&]() { sizes.append(_geometry->vertexData().size()); });
    // 72 vertices of 12 bytes are 864 bytes a building: 1296000 bytes for the large map and 864
    // for the small one.
    const qsizetype largeSize = 1500 * 72 * 12;
    const qsizetype smallSize = 72 * 12;
    for (int i = 0; i < 12; i++) {
        // Odd rounds take the small file, so round 11, the last, asks for it and the small map
        // must be what remains.
        settings()->osmFilePath()->setRawValue(i % 2 ? smallPath : largePath);
        // Let some answers of earlier loads come in between the requests.
        QTest::qWait(i * 3);
    }
    const quint64 last = _parser->osmParserThread()->requestCount();
    // Waits until the tables come from the newest request; a loaded map alone could still be the
    // answer to an earlier one.
    QTRY_VERIFY_WITH_TIMEOUT(_parser->osmParserThread()->tablesRequest() == last && _parser->mapLoaded(), ZvtTest::scaledMs(60000));
    QCOMPARE(_geometry->vertexData().size(), smallSize);
    QVERIFY(!sizes.isEmpty());
    for (const qsizetype size : sizes) {
        QVERIFY2(size == largeSize || size == smallSize, qPrintable(QString::number(size)));
    }
    QCOMPARE(sizes.last(), smallSize);
}

void CityMapGeometryTest::destroyingTheParserJoinsItsThread()
{
    FileBuilder large = withBounds();
    for (int i = 0; i < 3000; i++) {
        large.squareBuilding(1000 + i, 10 + 4 * i, kLat + (i / 60) * 0.0003, kLon + (i % 60) * 0.0003, 15, {});
    }
    const QString path = _dir.filePath(QStringLiteral("destroy.osm"));
    QVERIFY(large.write(path));
    // Turns null once the thread object is deleted, which makes the end of the thread visible from
    // here.
    QPointer<QThread> worker = _parser->osmParserThread()->thread();
    QVERIFY(worker && worker->isRunning());
    settings()->osmFilePath()->setRawValue(path);
    // The geometry lets go of the parser first; the parser is then destroyed right after the load
    // of 3000 buildings was requested.
    _geometry->setOsmParser(nullptr);
    _parser.reset();
    // Checked with no wait in between, so the parser's destructor itself has to see the thread
    // ended and deleted.
    QVERIFY(worker.isNull());
    // The geometry lets go of a parser that is gone.
    _geometry->updateData();
    QVERIFY(_geometry->vertexData().isEmpty());
}

int main(int argc, char *argv[])
{
    // Comes before the application and the first use of the settings, so that the tests write to a
    // temporary home and not to the user's.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    CityMapGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CityMapGeometryTest.moc"
