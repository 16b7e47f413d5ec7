/*
 * Feeds mutated KML and shape files to the readers and checks that the answers are consistent
 * rather than exact. readShape() is the common check: it asks for the shape type, runs the polygon
 * and the polyline loader on the same path, and returns a description of the first contradiction
 * or an empty string. The KML test hands the loop over mutations to BadInputRunner; the shape file
 * test runs its own, since a reading needs three files of which one is damaged. A mutated file may
 * still load: either outcome passes as long as result, error text and vertices agree.
 */
#include "BadInputRunner.h"
#include "SHPFileHelper.h"
#include "ShapeFileHelper.h"
#include "ZvtGeo.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Damaged copies of small KML and shape files through the shape readers: each ends in an error text or in
// valid vertices, within a bound.
class ShapeBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void kml_data();
    void kml();
    void shapeFile_data();
    void shapeFile();

private:
    // Holds the undamaged shape files that shapeFile_data() writes once; shapeFile() copies them
    // from here for each row, so the originals stay intact.
    QTemporaryDir _seedDir;
};

namespace {

// Mixes line breaks, blanks and a tab between tuples and adds an inner ring, so mutations can also
// hit the separators and a second coordinates element.
const QByteArray kKmlPolygon = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
<Document>
  <name>Survey area</name>
  <open>1</open>
  <Style id="BalloonStyle"><BalloonStyle><text>$[description]</text></BalloonStyle></Style>
  <Placemark>
    <name>Field</name>
    <visibility>1</visibility>
    <Polygon>
      <outerBoundaryIs><LinearRing><coordinates>
        8.1,47.1,10 8.1,47.2,10
        8.2,47.2,10	8.2,47.1,10 8.1,47.1,10
      </coordinates></LinearRing></outerBoundaryIs>
      <innerBoundaryIs><LinearRing><coordinates>8.12,47.12 8.14,47.12 8.14,47.14 8.12,47.12</coordinates></LinearRing></innerBoundaryIs>
    </Polygon>
  </Placemark>
</Document>
</kml>
)";

// A Point precedes the line, and its tuples have two or three values, so the reader has to pass
// over another coordinates element and accept both forms.
const QByteArray kKmlPolyline = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Corridor</name>
<Placemark><name>Start</name><Point><coordinates>-122.08,37.42,0</coordinates></Point></Placemark>
<Placemark><name>Road</name><LineString><tessellate>1</tessellate><coordinates>-122.0822035,37.4222899,0 -122.0843,37.4231,12.5 -122.0850,37.4240 -122.0861,37.4249,3</coordinates></LineString></Placemark>
</Document></kml>
)";

const QString kGeographicPrj = QStringLiteral(
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
// Zone 32N fits kSquare at 8 degrees east, whose corners shapeFile_data() converts to UTM for the
// file that goes with this text.
const QString kUtmPrj = QStringLiteral(
    "PROJCS[\"WGS_1984_UTM_Zone_32N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]],PROJECTION[\"Transverse_Mercator\"]]");

using Part = QList<QPair<double, double>>; // x, y

const Part kSquare = {{8.0, 47.0}, {8.0, 47.01}, {8.01, 47.01}, {8.01, 47.0}, {8.0, 47.0}};
const Part kHole = {{8.002, 47.002}, {8.004, 47.002}, {8.004, 47.004}, {8.002, 47.004}, {8.002, 47.002}};

// The clockwise sum the KML reader turns every polygon by: never negative.
double windingSum(const QList<QGeoCoordinate> &vertices)
{
    // For (0,0), (1,0), (1,1), (0,1) as latitude, longitude only the edge along latitude 1 counts:
    // (1 - 0) * (1 + 1) = 2, so clockwise is positive. The reverse order gives -2.
    double sum = 0.0;
    for (qsizetype i = 0; i < vertices.count(); i++) {
        const QGeoCoordinate &a = vertices[i];
        // The modulo joins the last vertex to the first, as loaded polygons have no closing
        // vertex. An empty list never gets here and sums to 0.
        const QGeoCoordinate &b = vertices[(i + 1) % vertices.count()];
        sum += (b.longitude() - a.longitude()) * (b.latitude() + a.latitude());
    }
    return sum;
}

// Returns what is wrong, or an empty string. A failure needs an error text and an empty list; a
// success needs no text and valid vertices throughout.
QString checkLoad(const char *what, bool ok, const QList<QGeoCoordinate> &vertices, const QString &error)
{
    if (!ok) {
        if (error.isEmpty()) return QStringLiteral("%1 failed without an error text").arg(what);
        if (!vertices.isEmpty()) return QStringLiteral("%1 failed but left %2 vertices").arg(what).arg(vertices.count());
        return {};
    }
    // Both values are inserted in one arg() call, so a percent sign with a digit in the error text
    // is not taken for a place marker.
    if (!error.isEmpty()) return QStringLiteral("%1 succeeded with the error text '%2'").arg(what, error);
    for (const QGeoCoordinate &vertex : vertices) {
        if (!vertex.isValid()) return QStringLiteral("%1 gave the invalid vertex %2").arg(what, vertex.toString());
    }
    return {};
}

// The type Error and a non-empty text have to come together; either one without the other is
// reported.
QString checkType(ShapeFileHelper::ShapeType type, const QString &error)
{
    if (type == ShapeFileHelper::Error && error.isEmpty()) return QStringLiteral("shape type Error without an error text");
    if (type != ShapeFileHelper::Error && !error.isEmpty()) return QStringLiteral("shape type %1 with the error text '%2'").arg(type).arg(error);
    return {};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return ZvtTest::BadInputRunner::writeFile(path, bytes);
}

// An unreadable file gives the same empty result as an empty one, so callers have to treat empty
// as failure.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a file the way a user's import does: its kind, then both loaders. Empty when every answer is sane.
QString readShape(const QString &path, bool &accepted)
{
    QString error = QStringLiteral("stale");
    const ShapeFileHelper::ShapeType type = ShapeFileHelper::determineShapeType(path, error);
    QString problem = checkType(type, error);
    if (!problem.isEmpty()) return problem;

    // The dummy vertex must be gone after a failed load; checkLoad() reports it if it is still
    // there.
    QList<QGeoCoordinate> polygon = {QGeoCoordinate(1, 1)};
    error = QStringLiteral("stale");
    const bool polygonOk = ShapeFileHelper::loadPolygonFromFile(path, polygon, error);
    problem = checkLoad("loadPolygonFromFile", polygonOk, polygon, error);
    if (!problem.isEmpty()) return problem;
    // Only KML polygons are checked for direction, so a shape file may keep its own. The small
    // margin allows for rounding in rings that enclose almost no area.
    if (polygonOk && path.endsWith(QLatin1String(".kml")) && windingSum(polygon) < -1e-9) {
        return QStringLiteral("the polygon runs counter-clockwise");
    }

    QList<QGeoCoordinate> polyline = {QGeoCoordinate(1, 1)};
    error = QStringLiteral("stale");
    const bool polylineOk = ShapeFileHelper::loadPolylineFromFile(path, polyline, error);
    problem = checkLoad("loadPolylineFromFile", polylineOk, polyline, error);
    // Reached only if the type and polygon checks passed. An earlier return leaves accepted as the
    // caller set it, so it has to be initialised before the call. One successful loader is enough.
    accepted = polygonOk || polylineOk;
    return problem;
}

} // namespace

void ShapeBadInputTest::initTestCase()
{
    // QtTest skips the tests when this fails, so shapeFile_data() can count on the directory.
    QVERIFY(_seedDir.isValid());
}

void ShapeBadInputTest::kml_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    // The u suffix is required: a value streamed into a row must have exactly the column's type,
    // here uint. The number is fixed, so each run asks for the same mutations.
    QTest::newRow("polygon") << kKmlPolygon << 1500 << 0x4b4d4c01u;
    QTest::newRow("polyline") << kKmlPolyline << 1500 << 0x4b4d4c02u;
}

void ShapeBadInputTest::kml()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("kml-%1").arg(QTest::currentDataTag()));
    const QString failure = runner.runFileMutations(QStringLiteral("input.kml"), seed, count, randomSeed, [](const QString &path, bool &accepted) {
        return readShape(path, accepted);
    });
    // An empty string from the runner means that no input was reported; otherwise the text becomes
    // the test's message.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void ShapeBadInputTest::shapeFile_data()
{
    QTest::addColumn<QString>("seedName"); // the seed files <name>.shp, .shx and .prj
    QTest::addColumn<QString>("mutated");  // the one of them that is damaged
    QTest::addColumn<bool>("seedLoads");   // a two-part polygon is refused as it is
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");

    // Shape files written by shapelib itself: a polygon, a two-part polygon and a UTM polyline.
    const auto write = [this](const QString &name, int shpType, const QList<Part> &parts, const QString &prj) {
        const QString base = _seedDir.filePath(name);
        SHPHandle handle = SHPCreate(QFile::encodeName(base + QStringLiteral(".shp")).constData(), shpType);
        QList<int> starts;
        QList<double> xs;
        QList<double> ys;
        for (const Part &part : parts) {
            starts << int(xs.count());
            for (const auto &v : part) {
                xs << v.first;
                ys << v.second;
            }
        }
        SHPObject *object = SHPCreateObject(shpType, -1, int(starts.count()), starts.constData(), nullptr,
                                            int(xs.count()), xs.constData(), ys.constData(), nullptr, nullptr);
        SHPWriteObject(handle, -1, object);
        SHPDestroyObject(object);
        // Closing completes the .shp and .shx files, which shapeFile() reads back as raw bytes.
        SHPClose(handle);
        writeFile(base + QStringLiteral(".prj"), prj.toUtf8());
    };
    write(QStringLiteral("polygon"), SHPT_POLYGON, {kSquare}, kGeographicPrj);
    write(QStringLiteral("parts"), SHPT_POLYGON, {kSquare, kHole}, kGeographicPrj);
    // The same square in metres, stored as a line, so its closing point is an ordinary vertex.
    Part utm;
    for (const auto &v : kSquare) {
        double easting = 0;
        double northing = 0;
        ZvtGeo::convertGeoToUTM(QGeoCoordinate(v.second, v.first), easting, northing);
        utm << qMakePair(easting, northing);
    }
    write(QStringLiteral("utm"), SHPT_ARC, {utm}, kUtmPrj);

    QTest::newRow("polygon .shp") << "polygon" << "shp" << true << 1000 << 0x53485001u;
    // Damaging the index or the projection text while the .shp file stays good reaches the code
    // that reads these companions.
    QTest::newRow("polygon .shx") << "polygon" << "shx" << true << 400 << 0x53485002u;
    QTest::newRow("two-part polygon .shp") << "parts" << "shp" << false << 600 << 0x53485003u;
    QTest::newRow("UTM polyline .shp") << "utm" << "shp" << true << 600 << 0x53485004u;
    QTest::newRow("UTM polyline .prj") << "utm" << "prj" << true << 400 << 0x53485005u;
}

void ShapeBadInputTest::shapeFile()
{
    QFETCH(QString, seedName);
    QFETCH(QString, mutated);
    QFETCH(bool, seedLoads);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("shape-%1-%2").arg(seedName, mutated));
    const QString path = runner.filePath(QStringLiteral("input.shp"));
    QByteArray seed;
    for (const QString &suffix : {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("prj")}) {
        const QByteArray bytes = readFile(_seedDir.filePath(seedName + QLatin1Char('.') + suffix));
        QVERIFY(!bytes.isEmpty());
        // The three files must share one base name, as the reader finds the .shx and .prj files
        // from the .shp path.
        QVERIFY(writeFile(runner.filePath(QStringLiteral("input.") + suffix), bytes));
        if (suffix == mutated) {
            seed = bytes;
        }
    }
    bool accepted = false;
    // The undamaged copy is read first. Without this, a seed that never loads would have its
    // mutations refused as well and the test would still pass.
    QCOMPARE(readShape(path, accepted), QString());
    QCOMPARE(accepted, seedLoads);

    const QString mutatedPath = runner.filePath(QStringLiteral("input.") + mutated);
    // The mutations are made from the seed bytes in memory, not from the file on disk, so damage
    // does not add up from one input to the next.
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, count, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        // begin() comes before the write and the read, so the runner already has the input when
        // the reader meets it; end() closes the same step.
        runner.begin(i, inputs[i]);
        // Replaces only the chosen file; the other two keep their good contents through the whole
        // loop.
        QVERIFY(writeFile(mutatedPath, inputs[i]));
        // Reset each time, because readShape() does not touch the flag when it returns early and
        // the previous result would be carried over.
        accepted = false;
        const QString problem = readShape(path, accepted);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

QTEST_GUILESS_MAIN(ShapeBadInputTest)
#include "ShapeBadInputTest.moc"
