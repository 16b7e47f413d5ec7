/*
 * Writes real .shp, .shx and .prj files with shapelib and checks what validation, type detection
 * and the two loaders make of them. writeShape() is the common source: it takes a list of
 * entities, each a list of parts, each a list of x, y pairs, and returns the path of the .shp
 * file. The text in the .prj file decides how x and y are read, as longitude and latitude or as
 * UTM easting and northing. Tests call SHPFileHelper directly or go through ShapeFileHelper, which
 * also covers the choice of reader by file ending.
 */
#include "SHPFileHelper.h"
#include "ShapeFileHelper.h"
#include "ZvtGeo.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using Ring = QList<QPair<double, double>>; // x, y

// Shape files written here with shapelib, read back through the helpers.
class SHPFileHelperTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void projection_data();
    void projection();
    void missingProjection();
    void notAShpPath();

    void closingVertices_data();
    void closingVertices();
    void nearDuplicates();
    void polyline();
    void utmPolygon();
    void wrongType();
    void twoEntities();
    void multiPart();
    void badVertices_data();
    void badVertices();
    void missingIndex();

private:
    using Part = Ring;
    QString writeShape(const QString &name, int shpType, const QList<QList<Part>> &entities, const QString &prj);

    // Removed with the test object. Data-driven tests write the same base name again for each row,
    // so the files of one row replace those of the row before.
    QTemporaryDir _dir;
};

namespace {
// Starts with GEOGCS, so x and y are plain degrees. The loaders get no zone from it, which
// validateSHPFiles() reports as zone 0.
const QString kGeographicPrj = QStringLiteral(
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");

// The zone argument carries the hemisphere letter too, as in "33S", and is inserted unchecked so
// that rows can also build names with a bad zone.
QString utmPrj(const QString &zone)
{
    return QStringLiteral("PROJCS[\"WGS_1984_UTM_Zone_%1\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
                          "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]],PROJECTION[\"Transverse_Mercator\"]]").arg(zone);
}

// A square of about 1 km around 47°N 8°E, clockwise, closed.
const QList<QPair<double, double>> kSquare = {{8.0, 47.0}, {8.0, 47.01}, {8.01, 47.01}, {8.01, 47.0}, {8.0, 47.0}};
} // namespace

void SHPFileHelperTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

// Returns an empty string when a file cannot be created. A null prj leaves the projection file
// out, while a non-null one, even if empty, writes it.
QString SHPFileHelperTest::writeShape(const QString &name, int shpType, const QList<QList<Part>> &entities, const QString &prj)
{
    const QString path = _dir.filePath(name + QStringLiteral(".shp"));
    // SHPCreate makes the .shx index next to the .shp file, so one call yields both.
    SHPHandle handle = SHPCreate(path.toUtf8().constData(), shpType);
    if (!handle) {
        return {};
    }
    for (const QList<Part> &parts : entities) {
        QList<int> starts;
        QList<double> xs;
        QList<double> ys;
        for (const Part &part : parts) {
            // A part is marked by the index of its first vertex in the flat coordinate arrays. A
            // square and a hole of five points each give starts {0, 5} and ten entries in xs and
            // ys.
            starts << int(xs.count());
            for (const auto &v : part) {
                xs << v.first;
                ys << v.second;
            }
        }
        // The null arguments leave part types, z and measure values at shapelib's defaults.
        SHPObject *object = SHPCreateObject(shpType, -1, int(starts.count()), starts.constData(), nullptr, int(xs.count()),
                                            xs.constData(), ys.constData(), nullptr, nullptr);
        // The index -1 appends the object as a new entity, so the entities end up in the file in
        // list order.
        SHPWriteObject(handle, -1, object);
        SHPDestroyObject(object);
    }
    // shapelib completes the headers of both files on closing, so this must come before anything
    // reads the path.
    SHPClose(handle);

    const QString prjPath = _dir.filePath(name + QStringLiteral(".prj"));
    // A .prj file left under the same name by an earlier call would otherwise supply a projection
    // that the caller wants to be absent.
    QFile::remove(prjPath);
    if (!prj.isNull()) {
        QFile file(prjPath);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(prj.toUtf8());
    }
    return path;
}

void SHPFileHelperTest::projection_data()
{
    QTest::addColumn<QString>("prj");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("southern");
    QTest::addColumn<QString>("error");
    const QString utmFormat = QStringLiteral(
        "SHP file load failed. UTM projection is not in supported format. Must be PROJCS[\"WGS_1984_UTM_Zone_##N/S");
    QTest::newRow("geographic") << kGeographicPrj << 0 << false << "";
    // The letter sets the hemisphere flag and the number the zone: "33S" gives 33 and true, "7N"
    // gives 7 and false. The second also covers a zone with one digit.
    QTest::newRow("UTM 33S") << utmPrj(QStringLiteral("33S")) << 33 << true << "";
    QTest::newRow("UTM 7N") << utmPrj(QStringLiteral("7N")) << 7 << false << "";
    // UTM zones run from 1 to 60, so 61 and 0 lie just outside at either end. These names have the
    // right form but get the same message as one without a number.
    QTest::newRow("UTM 61N") << utmPrj(QStringLiteral("61N")) << 0 << false << utmFormat;
    QTest::newRow("UTM 0N") << utmPrj(QStringLiteral("0N")) << 0 << false << utmFormat;
    QTest::newRow("UTM letter") << utmPrj(QStringLiteral("XN")) << 0 << false << utmFormat;
    // Geographic, but on another datum: the GEOGCS keyword alone is not enough to be accepted.
    QTest::newRow("other datum") << "GEOGCS[\"GCS_ETRS_1989\",DATUM[\"D_ETRS_1989\"]]" << 0 << false
                                 << "SHP file load failed. Only WGS84 or UTM projections are supported.";
    QTest::newRow("other projection") << "PROJCS[\"CH1903+_LV95\",GEOGCS[\"GCS_CH1903+\"]]" << 0 << false
                                      << "SHP file load failed. Only WGS84 or UTM projections are supported.";
}

void SHPFileHelperTest::projection()
{
    QFETCH(QString, prj);
    QFETCH(int, zone);
    QFETCH(bool, southern);
    QFETCH(QString, error);
    const QString path = writeShape(QStringLiteral("prj"), SHPT_POLYGON, {{kSquare}}, prj);
    // Both outputs start with values that no row expects, so a match shows that validateSHPFiles()
    // has set them.
    int utmZone = -1;
    bool utmSouthern = !southern;
    QString errorString;
    QCOMPARE(SHPFileHelper::validateSHPFiles(path, &utmZone, &utmSouthern, errorString), error.isEmpty());
    QCOMPARE(errorString, error);
    // Checked after a refusal too: the zone has to be 0 then. The hemisphere is compared only on
    // success.
    QCOMPARE(utmZone, zone);
    if (error.isEmpty()) {
        QCOMPARE(utmSouthern, southern);
    }
}

void SHPFileHelperTest::missingProjection()
{
    // The null string makes writeShape() leave out the .prj file.
    const QString path = writeShape(QStringLiteral("noprj"), SHPT_POLYGON, {{kSquare}}, QString());
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(!ShapeFileHelper::loadPolygonFromFile(path, vertices, error));
    // The message names the missing .prj file, not the .shp path the caller passed in.
    QCOMPARE(error, QStringLiteral("SHP file load failed. File not found: %1").arg(_dir.filePath(QStringLiteral("noprj.prj"))));
    QVERIFY(vertices.isEmpty());
    QCOMPARE(ShapeFileHelper::determineShapeType(path, error), ShapeFileHelper::Error);
}

void SHPFileHelperTest::notAShpPath()
{
    int zone = 0;
    bool southern = false;
    QString error;
    // No file of this name is written here, yet the error is about the ending and not about a
    // missing file, so the name is checked first.
    QVERIFY(!SHPFileHelper::validateSHPFiles(QStringLiteral("area.kml"), &zone, &southern, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. File is not a .shp file: area.kml"));
}

void SHPFileHelperTest::closingVertices_data()
{
    QTest::addColumn<Ring>("ring");
    QTest::addColumn<int>("count");
    // A closed ring repeats its first point at the end, and the loader drops that copy: five
    // points give four vertices.
    QTest::newRow("closed ring of five points") << kSquare << 4;
    QTest::newRow("closed triangle") << Ring{{8.0, 47.0}, {8.0, 47.01}, {8.01, 47.01}, {8.0, 47.0}} << 3;
    // Without the repeated point nothing may be cut, so four points stay four.
    QTest::newRow("open ring") << kSquare.mid(0, 4) << 4;
}

void SHPFileHelperTest::closingVertices()
{
    // The alias is needed in the macro: the comma in QPair<double, double> would split the
    // argument.
    QFETCH(Ring, ring);
    QFETCH(int, count);
    const QString path = writeShape(QStringLiteral("closing"), SHPT_POLYGON, {{ring}}, kGeographicPrj);
    QString error;
    QCOMPARE(SHPFileHelper::determineShapeType(path, error), ShapeFileHelper::Polygon);
    QList<QGeoCoordinate> vertices;
    QVERIFY2(SHPFileHelper::loadPolygonFromFile(path, vertices, error), qPrintable(error));
    QCOMPARE(vertices.count(), count);
    // The file stores x, y, so the pair 8.0, 47.0 has to come back as latitude 47, longitude 8.
    // The second vertex confirms that the order of the ring is kept.
    QCOMPARE(vertices.first(), QGeoCoordinate(47.0, 8.0));
    QCOMPARE(vertices.at(1), QGeoCoordinate(47.01, 8.0));
}

void SHPFileHelperTest::nearDuplicates()
{
    // About 3 m apart: (8.0, 47.01) and (8.00004, 47.01), and again at the end of the list.
    const double d = 0.00004;
    const QList<QPair<double, double>> ring = {{8.0, 47.0}, {8.0, 47.01}, {8.0 + d, 47.01}, {8.01, 47.01},
                                               {8.01, 47.0}, {8.01, 47.0 + 0.00003}};
    // The ring is left open: its last point is some 760 m from the first, so no closing vertex is
    // removed and the count drops from six to five through the inner pair alone. Of that pair the
    // first vertex stays.
    const QString path = writeShape(QStringLiteral("dups"), SHPT_POLYGON, {{ring}}, kGeographicPrj);
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY2(SHPFileHelper::loadPolygonFromFile(path, vertices, error), qPrintable(error));
    // The inner pair collapses; the last two vertices are never compared.
    QCOMPARE(vertices, (QList<QGeoCoordinate>{QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.01, 8.0),
                                              QGeoCoordinate(47.01, 8.01), QGeoCoordinate(47.0, 8.01),
                                              QGeoCoordinate(47.00003, 8.01)}));
}

void SHPFileHelperTest::polyline()
{
    const QString path = writeShape(QStringLiteral("line"), SHPT_ARC, {{kSquare}}, kGeographicPrj);
    QString error;
    QCOMPARE(ShapeFileHelper::determineShapeType(path, error), ShapeFileHelper::Polyline);
    QList<QGeoCoordinate> vertices;
    QVERIFY2(ShapeFileHelper::loadPolylineFromFile(path, vertices, error), qPrintable(error));
    // A polyline keeps every vertex, also one that returns to the start.
    QCOMPARE(vertices.count(), 5);
    QCOMPARE(vertices.last(), vertices.first());
}

void SHPFileHelperTest::utmPolygon()
{
    Part ring;
    QList<QGeoCoordinate> expected;
    for (const auto &v : kSquare) {
        const QGeoCoordinate geo(v.second, v.first);
        double easting = 0, northing = 0;
        // Longitude 8 lies in zone 32, which spans 6 to 12 degrees east. The zone has to match the
        // 32N written to the .prj file below, or the way back would land elsewhere.
        QCOMPARE(ZvtGeo::convertGeoToUTM(geo, easting, northing), 32);
        ring << qMakePair(easting, northing);
        expected << geo;
    }
    // The loader drops the closing vertex, so the expected list has to lose it as well.
    expected.removeLast();
    const QString path = writeShape(QStringLiteral("utm"), SHPT_POLYGON, {{ring}}, utmPrj(QStringLiteral("32N")));
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY2(SHPFileHelper::loadPolygonFromFile(path, vertices, error), qPrintable(error));
    // Comes before the loop because a mismatch ends the test here, which keeps the index valid for
    // both lists.
    QCOMPARE(vertices.count(), expected.count());
    for (qsizetype i = 0; i < vertices.count(); i++) {
        // Projecting and converting back is not exact, hence a tolerance; 1e-9 degrees of latitude
        // is about 0.1 mm on the ground.
        QVERIFY(std::fabs(vertices[i].latitude() - expected[i].latitude()) < 1e-9);
        QVERIFY(std::fabs(vertices[i].longitude() - expected[i].longitude()) < 1e-9);
    }
}

void SHPFileHelperTest::wrongType()
{
    const QString line = writeShape(QStringLiteral("wrong"), SHPT_ARC, {{kSquare}}, kGeographicPrj);
    QList<QGeoCoordinate> vertices;
    QString error;
    // The loaders do not convert between kinds: a line that happens to be closed is still no
    // polygon, and a polygon is not read as a line.
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(line, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. File does not contain a polygon."));
    const QString polygon = writeShape(QStringLiteral("wrong2"), SHPT_POLYGON, {{kSquare}}, kGeographicPrj);
    QVERIFY(!SHPFileHelper::loadPolylineFromFile(polygon, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. File does not contain a polyline."));
    // Multipoint is a valid shape type that neither loader handles, so detection itself reports
    // the error.
    const QString points = writeShape(QStringLiteral("points"), SHPT_MULTIPOINT, {{kSquare}}, kGeographicPrj);
    QCOMPARE(SHPFileHelper::determineShapeType(points, error), ShapeFileHelper::Error);
    QCOMPARE(error, QStringLiteral("SHP file load failed. No supported types found."));
}

void SHPFileHelperTest::twoEntities()
{
    Part second;
    for (const auto &v : kSquare) {
        // Shifted one degree east, so that the first vertex tells which of the two squares was
        // loaded.
        second << qMakePair(v.first + 1.0, v.second);
    }
    const QString path = writeShape(QStringLiteral("two"), SHPT_POLYGON, {{kSquare}, {second}}, kGeographicPrj);
    QString error;
    QCOMPARE(SHPFileHelper::determineShapeType(path, error), ShapeFileHelper::Error);
    QCOMPARE(error, QStringLiteral("SHP file load failed. More than one entity found."));
    QList<QGeoCoordinate> vertices;
    // Type detection refuses the file, but the polygon loader called directly takes the first
    // entity: the first vertex has longitude 8, not 9.
    QVERIFY(SHPFileHelper::loadPolygonFromFile(path, vertices, error));
    QCOMPARE(vertices.first(), QGeoCoordinate(47.0, 8.0));
}

void SHPFileHelperTest::multiPart()
{
    // Runs counter-clockwise inside the square, the direction that marks a hole in a shape file.
    const Part hole = {{8.002, 47.002}, {8.004, 47.002}, {8.004, 47.004}, {8.002, 47.004}, {8.002, 47.002}};
    // The braces matter: {{a, b}} is one entity with two parts, while {{a}, {b}} in twoEntities()
    // is two entities.
    const QString path = writeShape(QStringLiteral("parts"), SHPT_POLYGON, {{kSquare, hole}}, kGeographicPrj);
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(path, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. Only single part polygons are supported."));
    QVERIFY(vertices.isEmpty());

    const QString lines = writeShape(QStringLiteral("lineparts"), SHPT_ARC, {{kSquare, hole}}, kGeographicPrj);
    QVERIFY(!SHPFileHelper::loadPolylineFromFile(lines, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. Only single part polylines are supported."));
}

void SHPFileHelperTest::badVertices_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<Ring>("ring");
    QTest::addColumn<QString>("prj");
    QTest::addColumn<QString>("errorStart");
    // Vertices are counted from zero, so the NaN in the second pair is reported as vertex 1.
    QTest::newRow("NaN") << Part{{8.0, 47.0}, {nan, 47.01}, {8.01, 47.01}, {8.0, 47.0}} << kGeographicPrj
                         << "SHP file load failed. Vertex 1 is not a number.";
    // Each point is out of range here, and the report names the first. These are plausible UTM
    // values, as in a file with the wrong .prj next to it.
    QTest::newRow("metres in a geographic file") << Part{{412345.0, 5367890.0}, {412345.0, 5368890.0}, {413345.0, 5368890.0}}
                                                 << kGeographicPrj
                                                 << "SHP file load failed. Vertex 0 is not a valid geographic coordinate";
    // Only the easting of the second point is impossible; the points around it are ordinary for
    // zone 32.
    QTest::newRow("UTM out of range") << Part{{412345.0, 5367890.0}, {-9000000.0, 5368890.0}, {413345.0, 5368890.0}}
                                      << utmPrj(QStringLiteral("32N"))
                                      << "SHP file load failed. Vertex 1 is not a valid UTM coordinate";
}

void SHPFileHelperTest::badVertices()
{
    QFETCH(Ring, ring);
    QFETCH(QString, prj);
    QFETCH(QString, errorStart);
    const QString path = writeShape(QStringLiteral("badvertex"), SHPT_POLYGON, {{ring}}, prj);
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(path, vertices, error));
    // Rows give just the beginning of the message, so any text after it does not matter.
    QVERIFY2(error.startsWith(errorStart), qPrintable(error));
    // In two of the rows vertex 0 is good, so this shows that vertices converted before the bad
    // one are not handed out.
    QVERIFY(vertices.isEmpty());
}

void SHPFileHelperTest::missingIndex()
{
    const QString path = writeShape(QStringLiteral("noshx"), SHPT_POLYGON, {{kSquare}}, kGeographicPrj);
    // shapelib needs the .shx index to open a shape file. The .shp and .prj files are still there,
    // so validation passes and the failure comes from SHPOpen.
    QVERIFY(QFile::remove(_dir.filePath(QStringLiteral("noshx.shx"))));
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(path, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. SHPOpen failed."));
}

// The macro defines main(), so each of these test files has to be built as its own executable.
QTEST_GUILESS_MAIN(SHPFileHelperTest)
#include "SHPFileHelperTest.moc"
