/*
 * Builds the ground mesh for a two-tile region and checks the vertex data that Qt Quick 3D would
 * draw. The tests fill a fresh geometry through _setUpGrid, which sets the grid size, the region
 * and the reference before it asks for the mesh. Where single vertices matter, _vertices turns the
 * raw bytes back into typed records. The checks cover the layout and the corner positions, then
 * how the mesh reacts to a moved reference, another radius and a new OSM path. That path lives in
 * the shared SettingsManager, so settings are initialised once before the first test.
 */
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "Viewer3DSettings.h"
#include "Viewer3DTerrainGeometry.h"
#include "Viewer3DUtils.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

#include <cstring>

// The flat ground mesh: vertex layout, normals, texture corners, the reference point and the OSM file path.
class Viewer3DTerrainGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyGridGivesNoMesh_data();
    void emptyGridGivesNoMesh();
    void twoByOneGrid();
    void referenceShiftsPositionsOnly();
    void radiusChangesNothing();
    void newOsmFileClearsGround();

private:
    // One decoded vertex. The member order mirrors the eight floats in the buffer: three for the
    // position, three for the normal, two for the texture corner.
    struct Vertex
    {
        // Metres from the reference coordinate, with x growing to the east and y to the north.
        QVector3D position;
        QVector3D normal;
        QVector2D texCoord;
    };
    static QList<Vertex> _vertices(const Viewer3DTerrainGeometry &geometry);
    static void _setUpGrid(Viewer3DTerrainGeometry &geometry, int sectors, int stacks);
};

namespace {

// Two tiles side by side at zoom 18 near 47° N, 8° E.
const QGeoCoordinate roiMin(46.99993, 7.99942);
const QGeoCoordinate roiMax(47.00086, 8.00217);
// Lies near the middle of the region, so the mesh has vertices on both sides of the origin. The
// region is two tiles wide: a tile at zoom 18 spans 360 / 2^18 = 0.00137 degrees of longitude, and
// 8.00217 - 7.99942 = 0.00275.
const QGeoCoordinate reference(47.0004, 8.0008, 0);

} // namespace

void Viewer3DTerrainGeometryTest::initTestCase()
{
    SettingsManager::instance()->init();
}

QList<Viewer3DTerrainGeometryTest::Vertex> Viewer3DTerrainGeometryTest::_vertices(const Viewer3DTerrainGeometry &geometry)
{
    QList<Vertex> vertices;
    const QByteArray data = geometry.vertexData();
    // Steps by the stride and stops before a trailing piece shorter than one vertex, so an empty
    // buffer gives an empty list.
    for (qsizetype offset = 0; offset + Viewer3DTerrainGeometry::vertexStride <= data.size();
         offset += Viewer3DTerrainGeometry::vertexStride) {
        float f[8];
        // The copy avoids reading floats through a byte pointer, which would depend on the
        // buffer's alignment. Eight floats are 32 bytes, the stride that twoByOneGrid expects.
        std::memcpy(f, data.constData() + offset, sizeof(f));
        vertices.append({QVector3D(f[0], f[1], f[2]), QVector3D(f[3], f[4], f[5]), QVector2D(f[6], f[7])});
    }
    return vertices;
}

void Viewer3DTerrainGeometryTest::_setUpGrid(Viewer3DTerrainGeometry &geometry, int sectors, int stacks)
{
    geometry.setSectorCount(sectors);
    geometry.setStackCount(stacks);
    geometry.setRoiMin(roiMin);
    geometry.setRoiMax(roiMax);
    geometry.setRefCoordinate(reference);
    // Comes last, when the grid size, both corners and the reference are in place, so that the
    // mesh is built from the complete set.
    geometry.updateEarthData();
}

void Viewer3DTerrainGeometryTest::emptyGridGivesNoMesh_data()
{
    QTest::addColumn<int>("sectors");
    QTest::addColumn<int>("stacks");
    // One zero is enough to leave no tiles, whichever direction it is in; the other count stays at
    // 3 to show that.
    QTest::newRow("no sectors") << 0 << 3;
    QTest::newRow("no stacks") << 3 << 0;
}

void Viewer3DTerrainGeometryTest::emptyGridGivesNoMesh()
{
    QFETCH(int, sectors);
    QFETCH(int, stacks);
    Viewer3DTerrainGeometry geometry;
    _setUpGrid(geometry, sectors, stacks);
    QVERIFY(geometry.vertexData().isEmpty());
    QCOMPARE(geometry.attributeCount(), 0);
    // An empty geometry keeps its stride: the scene divides by it.
    QCOMPARE(geometry.stride(), Viewer3DTerrainGeometry::vertexStride);
}

void Viewer3DTerrainGeometryTest::twoByOneGrid()
{
    Viewer3DTerrainGeometry geometry;
    _setUpGrid(geometry, 2, 1);
    QCOMPARE(geometry.stride(), 32);
    QCOMPARE(geometry.primitiveType(), QQuick3DGeometry::PrimitiveType::Triangles);
    QCOMPARE(geometry.attributeCount(), 3);
    QCOMPARE(geometry.attribute(0).semantic, QQuick3DGeometry::Attribute::PositionSemantic);
    QCOMPARE(geometry.attribute(0).offset, 0);
    QCOMPARE(geometry.attribute(1).semantic, QQuick3DGeometry::Attribute::NormalSemantic);
    // Offsets are in bytes: three position floats take 12, three more for the normal end at 24,
    // and the two texture floats fill up the 32.
    QCOMPARE(geometry.attribute(1).offset, 12);
    QCOMPARE(geometry.attribute(2).semantic, QQuick3DGeometry::Attribute::TexCoord0Semantic);
    QCOMPARE(geometry.attribute(2).offset, 24);

    const QList<Vertex> vertices = _vertices(geometry);
    // 2 sectors x 1 stack x 2 triangles x 3 corners = 12. Corners are repeated for each triangle
    // instead of being shared through an index. The check also guards the first() calls below,
    // which need a non-empty list.
    QCOMPARE(vertices.size(), 12);
    // The north-west corner lies farthest west and north, the south-east one farthest east and south.
    const Vertex *nw = &vertices.first();
    const Vertex *se = &vertices.first();
    for (const Vertex &vertex : vertices) {
        QCOMPARE(vertex.position.z(), 0.0f);
        QCOMPARE(vertex.normal, QVector3D(0, 0, 1));
        QVERIFY(vertex.texCoord.x() >= 0.0f && vertex.texCoord.x() <= 1.0f);
        QVERIFY(vertex.texCoord.y() >= 0.0f && vertex.texCoord.y() <= 1.0f);
        // North minus west-to-east position: it is largest at the north-west corner and smallest
        // at the south-east one, so one number finds both without knowing the vertex order.
        const float westNorth = vertex.position.y() - vertex.position.x();
        nw = (westNorth > nw->position.y() - nw->position.x()) ? &vertex : nw;
        se = (westNorth < se->position.y() - se->position.x()) ? &vertex : se;
    }
    // Texture corners start at the north-west and grow to the east and south, so v runs against
    // the y axis of the positions.
    QCOMPARE(nw->texCoord, QVector2D(0, 0));
    QCOMPARE(se->texCoord, QVector2D(1, 1));
    // The corner goes through float first. Near 47 degrees a float moves in steps of about
    // 0.000004 degrees, roughly 0.4 m on the ground, hence the tolerance of 1 m below.
    const QVector3D expectedNw =
        mapGpsToLocalPoint(QGeoCoordinate(float(roiMax.latitude()), float(roiMin.longitude()), 0), reference);
    QVERIFY(qAbs(nw->position.x() - expectedNw.x()) < 1.0f && qAbs(nw->position.y() - expectedNw.y()) < 1.0f);
    // The grid spans about 209 m east-west and 104 m north-south.
    const float width = se->position.x() - nw->position.x();
    const float height = nw->position.y() - se->position.y();
    QVERIFY2(width > 200 && width < 220, qPrintable(QString::number(width)));
    QVERIFY2(height > 95 && height < 115, qPrintable(QString::number(height)));
}

void Viewer3DTerrainGeometryTest::referenceShiftsPositionsOnly()
{
    Viewer3DTerrainGeometry geometry;
    _setUpGrid(geometry, 2, 1);
    const QList<Vertex> before = _vertices(geometry);
    // A new reference rebuilds the mesh by itself.
    geometry.setRefCoordinate(QGeoCoordinate(reference.latitude() + 0.001, reference.longitude(), 0));
    const QList<Vertex> after = _vertices(geometry);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].texCoord, before[i].texCoord);
        // Moving the reference north by 0.001 degrees moves the mesh south by about 111.2 m
        // relative to it, so the old y minus the new y is positive. Vertices are compared by
        // index, which also requires an unchanged order.
        QVERIFY(qAbs(before[i].position.y() - after[i].position.y() - 111.2f) < 1.5f);
        QVERIFY(qAbs(before[i].position.x() - after[i].position.x()) < 1.0f);
    }
}

void Viewer3DTerrainGeometryTest::radiusChangesNothing()
{
    Viewer3DTerrainGeometry geometry;
    QCOMPARE(geometry.radius(), 6378137);
    _setUpGrid(geometry, 2, 1);
    const QByteArray before = geometry.vertexData();
    QSignalSpy radius(&geometry, &Viewer3DTerrainGeometry::radiusChanged);
    // The first call changes the value and signals; the second sets the same value and has to stay
    // silent, which makes one signal in total.
    geometry.setRadius(1000);
    geometry.setRadius(1000);
    QCOMPARE(radius.size(), 1);
    // An explicit rebuild, so that equal bytes show the radius has no part in the positions and
    // not merely that no rebuild took place.
    geometry.updateEarthData();
    QCOMPARE(geometry.vertexData(), before);
}

void Viewer3DTerrainGeometryTest::newOsmFileClearsGround()
{
    Viewer3DTerrainGeometry geometry;
    _setUpGrid(geometry, 2, 1);
    QVERIFY(!geometry.vertexData().isEmpty());
    QSignalSpy sectors(&geometry, &Viewer3DTerrainGeometry::sectorCountChanged);
    QSignalSpy stacks(&geometry, &Viewer3DTerrainGeometry::stackCountChanged);
    // Nothing is called on the geometry here: it follows the setting by itself, and the checks
    // right below need the reset to be done when setRawValue returns.
    SettingsManager::instance()->viewer3DSettings()->osmFilePath()->setRawValue(QStringLiteral("/tmp/other.osm"));
    QCOMPARE(geometry.sectorCount(), 0);
    QCOMPARE(geometry.stackCount(), 0);
    QCOMPARE(sectors.size(), 1);
    QCOMPARE(stacks.size(), 1);
    QVERIFY(geometry.vertexData().isEmpty());
    QCOMPARE(geometry.attributeCount(), 0);
    QCOMPARE(geometry.stride(), Viewer3DTerrainGeometry::vertexStride);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    Viewer3DTerrainGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "Viewer3DTerrainGeometryTest.moc"
