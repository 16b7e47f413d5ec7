/*
 * Checks geometry against GDAL's own tools in both directions: a KML document built here is read
 * by ogrinfo, and KML and shape files that ogr2ogr makes from generated GeoJSON are loaded by the
 * helpers under test. Constant rings and lines go out as text, pass through the external program
 * and are compared with the constants again, to within 1e-7 degrees. The files share one temporary
 * directory, where ogr2ogr also runs, so its output names can be relative. initTestCase has to
 * succeed first, otherwise Qt Test runs none of the tests.
 */
#include "KMLDomDocument.h"
#include "KMLHelper.h"
#include "SHPFileHelper.h"
#include "ShapeFileHelper.h"
#include "ZvtTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

using Ring = QList<QPair<double, double>>; // lon, lat

// KML and shape files exchanged with GDAL's ogr2ogr and ogrinfo.
class ShapeFileOgrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void kmlWrittenHereOpensInOgr();
    void ogrKmlLoads();
    void ogrShapeLoads_data();
    void ogrShapeLoads();
    void ogrShapeRefused_data();
    void ogrShapeRefused();

private:
    QString writeGeoJson(const QString &name, const QString &type, const QString &coordinates);
    bool ogr2ogr(const QStringList &args);
    static QString ringJson(const Ring &ring);
    static void compareVertices(const QList<QGeoCoordinate> &actual, const Ring &expected);

    // Shared by all tests and data rows, so a name used twice means the same file. It is removed
    // with its contents when the test object is destroyed.
    QTemporaryDir _dir;
};

namespace {
// Clockwise with north up, closed, 5 distinct vertices.
const QList<QPair<double, double>> kZurich = {{8.5123456, 47.3712345}, {8.5123456, 47.3812345}, {8.5256789, 47.3834567},
                                              {8.5301234, 47.3756789}, {8.5234567, 47.3698765}, {8.5123456, 47.3712345}};
// Also clockwise, closed and with 5 distinct vertices, but with negative latitudes for the
// southern UTM row.
const QList<QPair<double, double>> kSydney = {{151.20123, -33.87123}, {151.20123, -33.86234}, {151.21345, -33.86111},
                                              {151.21789, -33.86999}, {151.20999, -33.87555}, {151.20123, -33.87123}};
// An open line: no vertex repeats, so all 4 must come back.
const QList<QPair<double, double>> kLine = {{14.41234, 50.08123}, {14.42345, 50.08567}, {14.43456, 50.08111}, {14.44567, 50.09222}};

// Works on a copy, so the constants stay untouched. A closed ring stays closed: a,b,c,d,e,a
// becomes a,e,d,c,b,a, which runs the other way round.
QList<QPair<double, double>> reversedRing(QList<QPair<double, double>> ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}
} // namespace

void ShapeFileOgrTest::initTestCase()
{
    // Points QStandardPaths at its test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    QByteArray out;
    // Any result but 0 ends the run here with one clear message, instead of a failed conversion in
    // test after test.
    if (ZvtTest::runProgram(QStringLiteral("ogr2ogr"), {QStringLiteral("--version")}, &out) != 0) {
        QFAIL("ogr2ogr (gdal-bin) is not installed");
    }
}

// GeoJSON wants longitude before latitude, which is also the order in Ring. Fixed notation with 9
// decimals keeps the rounding far below the 1e-7 tolerance: the first kZurich vertex becomes
// [8.512345600,47.371234500].
QString ShapeFileOgrTest::ringJson(const Ring &ring)
{
    QStringList points;
    for (const auto &v : ring) {
        points << QStringLiteral("[%1,%2]").arg(v.first, 0, 'f', 9).arg(v.second, 0, 'f', 9);
    }
    return QLatin1Char('[') + points.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The coordinates must already be nested as the type demands: a LineString takes the bare ringJson
// text, a Polygon a list of such rings, a MultiPolygon a list of those lists. Returns an empty
// path if the file cannot be opened.
QString ShapeFileOgrTest::writeGeoJson(const QString &name, const QString &type, const QString &coordinates)
{
    const QString path = _dir.filePath(name + QStringLiteral(".geojson"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    // The arg() overload with three strings fills all markers in one pass, so a percent sign in an
    // inserted text is not taken for a marker. The name is inserted unescaped and must hold no
    // quote or backslash. The QFile destructor flushes and closes on return, so ogr2ogr can read
    // the file at once.
    file.write(QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"name\":\"%1\"},"
                              "\"geometry\":{\"type\":\"%2\",\"coordinates\":%3}}]}")
                   .arg(name, type, coordinates)
                   .toUtf8());
    return path;
}

// Returns a bool for QVERIFY in the caller; the program's own error text goes to the test log,
// since the bool would not tell why a conversion failed.
bool ShapeFileOgrTest::ogr2ogr(const QStringList &args)
{
    QByteArray out;
    QByteArray err;
    const int rc = ZvtTest::runProgram(QStringLiteral("ogr2ogr"), args, &out, &err, 60000, {}, _dir.path());
    if (rc != 0) {
        qWarning() << "ogr2ogr" << args << "failed:" << rc << err;
    }
    return rc == 0;
}

// Compares position by position, so the start vertex and the direction count as well as the shape.
// Expected pairs hold longitude first, hence second against latitude. The tolerance of 1e-7
// degrees is about 1 cm on the ground in latitude. A failed check returns from this function only:
// the test is marked as failed, but the caller carries on.
void ShapeFileOgrTest::compareVertices(const QList<QGeoCoordinate> &actual, const Ring &expected)
{
    // Has to come before the loop, which indexes expected with the positions of actual.
    QCOMPARE(actual.count(), expected.count());
    for (qsizetype i = 0; i < actual.count(); i++) {
        const double dLat = std::fabs(actual[i].latitude() - expected[i].second);
        const double dLon = std::fabs(actual[i].longitude() - expected[i].first);
        QVERIFY2(dLat < 1e-7 && dLon < 1e-7,
                 qPrintable(QStringLiteral("vertex %1: %2 %3 expected %4 %5")
                                .arg(i)
                                .arg(actual[i].latitude(), 0, 'f', 10)
                                .arg(actual[i].longitude(), 0, 'f', 10)
                                .arg(expected[i].second, 0, 'f', 10)
                                .arg(expected[i].first, 0, 'f', 10)));
    }
}

// Builds a document with one polygon and one line placemark, lets ogrinfo print it, and takes the
// coordinates out of the printed text. Loading the same file with KMLHelper then shows that both
// readers agree on the polygon.
void ShapeFileOgrTest::kmlWrittenHereOpensInOgr()
{
    KMLDomDocument doc(QStringLiteral("Survey"));
    QDomElement area = doc.createPlacemark(QStringLiteral("Area"), true);
    doc.addTextElement(area, QStringLiteral("styleUrl"), QStringLiteral("#BalloonStyle"));
    QDomElement polygon = doc.createElement(QStringLiteral("Polygon"));
    QDomElement outer = doc.createElement(QStringLiteral("outerBoundaryIs"));
    QDomElement ring = doc.createElement(QStringLiteral("LinearRing"));
    QStringList coords;
    // The ring goes out with its closing vertex, as a KML LinearRing requires. QGeoCoordinate
    // takes latitude first, so the pair is swapped here.
    for (const auto &v : kZurich) {
        coords << KMLDomDocument::kmlCoordString(QGeoCoordinate(v.second, v.first, 488.5));
    }
    doc.addTextElement(ring, QStringLiteral("coordinates"), coords.join(QLatin1Char(' ')));
    outer.appendChild(ring);
    polygon.appendChild(outer);
    area.appendChild(polygon);

    QDomElement path = doc.createPlacemark(QStringLiteral("Path"), true);
    doc.addLookAt(path, QGeoCoordinate(kLine[0].second, kLine[0].first, 300.0));
    QDomElement lineString = doc.createElement(QStringLiteral("LineString"));
    coords.clear();
    for (const auto &v : kLine) {
        coords << KMLDomDocument::kmlCoordString(QGeoCoordinate(v.second, v.first));
    }
    doc.addTextElement(lineString, QStringLiteral("coordinates"), coords.join(QLatin1Char(' ')));
    path.appendChild(lineString);

    const QString file = _dir.filePath(QStringLiteral("written.kml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(doc.toByteArray(2));
    // The file must be closed before ogrinfo starts: the object lives to the end of the test, and
    // buffered data would otherwise still be missing on disk.
    out.close();

    QByteArray info;
    QByteArray err;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), file}, &info, &err), 0);
    // Checked apart from the exit code, so that an error which is reported but does not end the
    // program also fails the test.
    QVERIFY2(!err.contains("ERROR"), err.constData());
    const QString text = QString::fromUtf8(info);
    QVERIFY2(text.contains(QLatin1String("Name (String) = Area")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Name (String) = Path")), qPrintable(text));

    // The geometries as the independent reader sees them.
    static const QRegularExpression polygonRe(QStringLiteral("POLYGON Z \\(\\((.*)\\)\\)"));
    // The dot does not match a line break, so the greedy group stays within one line of the
    // ogrinfo output and ends at that line's last closing bracket.
    static const QRegularExpression lineRe(QStringLiteral("LINESTRING Z \\((.*)\\)"));
    const QRegularExpressionMatch polygonMatch = polygonRe.match(text);
    const QRegularExpressionMatch lineMatch = lineRe.match(text);
    QVERIFY2(polygonMatch.hasMatch(), qPrintable(text));
    QVERIFY2(lineMatch.hasMatch(), qPrintable(text));

    // Splits the text at commas into points and at spaces into numbers: "8.5123456 47.3712345
    // 488.5" gives three values, longitude first. A point with another number of values is left
    // out, so it shows up as a wrong count in the comparison that follows.
    const auto parse = [](const QString &wkt, int dims) {
        QList<QList<double>> points;
        for (const QString &point : wkt.split(QLatin1Char(','))) {
            QList<double> values;
            for (const QString &value : point.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                values << value.toDouble();
            }
            if (values.count() == dims) {
                points << values;
            }
        }
        return points;
    };
    const auto polygonPoints = parse(polygonMatch.captured(1), 3);
    // Guards the indexing below. All 6 vertices are expected, because ogrinfo prints the closing
    // one too.
    QCOMPARE(polygonPoints.count(), kZurich.count());
    for (qsizetype i = 0; i < kZurich.count(); i++) {
        QVERIFY(std::fabs(polygonPoints[i][0] - kZurich[i].first) < 1e-7);
        QVERIFY(std::fabs(polygonPoints[i][1] - kZurich[i].second) < 1e-7);
        QCOMPARE(polygonPoints[i][2], 488.5);
    }
    // Written without altitude: 0.00.
    const auto linePoints = parse(lineMatch.captured(1), 3);
    QCOMPARE(linePoints.count(), kLine.count());
    for (qsizetype i = 0; i < kLine.count(); i++) {
        QVERIFY(std::fabs(linePoints[i][0] - kLine[i].first) < 1e-7);
        QVERIFY(std::fabs(linePoints[i][1] - kLine[i].second) < 1e-7);
        // Against 0.0 the fuzzy comparison of QCOMPARE has no margin, so the altitude must be
        // exactly zero.
        QCOMPARE(linePoints[i][2], 0.0);
    }

    // And our own reader agrees.
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY2(KMLHelper::loadPolygonFromFile(file, vertices, error), qPrintable(error));
    // The loader returns the ring without its closing vertex, so only the first 5 of the 6 are
    // expected. The ring was clockwise already and keeps its order.
    compareVertices(vertices, kZurich.mid(0, kZurich.count() - 1));
}

void ShapeFileOgrTest::ogrKmlLoads()
{
    // Counter-clockwise in the source: the reader turns it clockwise and drops the closing vertex.
    const QString polygonJson = writeGeoJson(QStringLiteral("ccw"), QStringLiteral("Polygon"),
                                             QLatin1Char('[') + ringJson(reversedRing(kZurich)) + QLatin1Char(']'));
    // ogr2ogr takes the destination before the source. The relative destination lands in _dir,
    // where the test looks for it below.
    QVERIFY(ogr2ogr({QStringLiteral("-f"), QStringLiteral("KML"), QStringLiteral("ccw.kml"), polygonJson}));
    QList<QGeoCoordinate> vertices;
    QString error;
    const QString kml = _dir.filePath(QStringLiteral("ccw.kml"));
    QCOMPARE(ShapeFileHelper::determineShapeType(kml, error), ShapeFileHelper::Polygon);
    QVERIFY2(ShapeFileHelper::loadPolygonFromFile(kml, vertices, error), qPrintable(error));
    // ccw ring a..e,a without its closing a is a,e,d,c,b; reversed: b,c,d,e,a.
    Ring expected = reversedRing(kZurich).mid(0, kZurich.count() - 1);
    std::reverse(expected.begin(), expected.end());
    // The loaded ring therefore starts at b, the second kZurich vertex (8.5123456, 47.3812345),
    // and not at a.
    compareVertices(vertices, expected);

    const QString lineJson = writeGeoJson(QStringLiteral("line"), QStringLiteral("LineString"), ringJson(kLine));
    QVERIFY(ogr2ogr({QStringLiteral("-f"), QStringLiteral("KML"), QStringLiteral("line.kml"), lineJson}));
    const QString lineKml = _dir.filePath(QStringLiteral("line.kml"));
    QCOMPARE(ShapeFileHelper::determineShapeType(lineKml, error), ShapeFileHelper::Polyline);
    // The list still holds the 5 polygon vertices here; the comparison with the 4 of kLine passes
    // only if the loader replaces the content and does not append.
    QVERIFY2(ShapeFileHelper::loadPolylineFromFile(lineKml, vertices, error), qPrintable(error));
    compareVertices(vertices, kLine);
}

void ShapeFileOgrTest::ogrShapeLoads_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Ring>("coords");
    QTest::addColumn<QString>("srs");
    QTest::newRow("geographic polygon") << "Polygon" << kZurich << "EPSG:4326";
    // UTM zones are 6 degrees wide. Zone 32 spans 6 to 12 degrees east and holds kZurich at about
    // 8.5; likewise zone 56 (150 to 156) holds kSydney and zone 33 (12 to 18) holds kLine.
    QTest::newRow("UTM 32N polygon") << "Polygon" << kZurich << "EPSG:32632";
    QTest::newRow("UTM 56S polygon") << "Polygon" << kSydney << "EPSG:32756";
    // Zone 31 ends at 6 degrees east, so the ring lies about 2.5 degrees beyond its edge. The
    // projected coordinates must still convert back within the same tolerance.
    QTest::newRow("UTM zone outside the data") << "Polygon" << kZurich << "EPSG:32631";
    QTest::newRow("geographic polyline") << "LineString" << kLine << "EPSG:4326";
    QTest::newRow("UTM 33N polyline") << "LineString" << kLine << "EPSG:32633";
}

void ShapeFileOgrTest::ogrShapeLoads()
{
    QFETCH(QString, type);
    QFETCH(Ring, coords);
    QFETCH(QString, srs);
    const bool isPolygon = (type == QLatin1String("Polygon"));
    // Works on a copy, as remove() changes the string and srs is needed intact below. EPSG:4326
    // gives shape_EPSG4326 for both the polygon and the polyline row, which is why the conversion
    // asks for -overwrite.
    const QString name = QStringLiteral("shape_") + QString(srs).remove(QLatin1Char(':'));
    const QString json = writeGeoJson(name, type, isPolygon ? QLatin1Char('[') + ringJson(coords) + QLatin1Char(']') : ringJson(coords));
    QVERIFY(ogr2ogr({QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-overwrite"), name + QStringLiteral(".shp"),
                     json, QStringLiteral("-s_srs"), QStringLiteral("EPSG:4326"), QStringLiteral("-t_srs"), srs}));
    const QString shp = _dir.filePath(name + QStringLiteral(".shp"));
    // The loader depends on this side file to know the projection, as the "no prj" row of
    // ogrShapeRefused shows.
    QVERIFY(QFile::exists(_dir.filePath(name + QStringLiteral(".prj"))));

    QString error;
    QCOMPARE(ShapeFileHelper::determineShapeType(shp, error), isPolygon ? ShapeFileHelper::Polygon : ShapeFileHelper::Polyline);
    QList<QGeoCoordinate> vertices;
    if (isPolygon) {
        QVERIFY2(ShapeFileHelper::loadPolygonFromFile(shp, vertices, error), qPrintable(error));
        // Polygons come back without the closing vertex, polylines complete and in their given
        // order.
        compareVertices(vertices, coords.mid(0, coords.count() - 1));
    } else {
        QVERIFY2(ShapeFileHelper::loadPolylineFromFile(shp, vertices, error), qPrintable(error));
        compareVertices(vertices, coords);
    }
}

void ShapeFileOgrTest::ogrShapeRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<QString>("srs");
    QTest::addColumn<bool>("removePrj");
    QTest::addColumn<QString>("error");
    // Lies inside kZurich and runs counter-clockwise, opposite to the outer ring.
    Ring hole = {{8.515, 47.374}, {8.520, 47.374}, {8.520, 47.378}, {8.515, 47.378}, {8.515, 47.374}};
    Ring shifted;
    for (const auto &v : kZurich) {
        // kZurich is less than 0.02 degrees wide, so a shift of 0.1 keeps the two polygons apart.
        shifted << qMakePair(v.first + 0.1, v.second);
    }
    QTest::newRow("two polygons") << "MultiPolygon"
                                  << QStringLiteral("[[%1],[%2]]").arg(ringJson(kZurich), ringJson(shifted)) << "EPSG:4326"
                                  << false << "SHP file load failed. Only single part polygons are supported.";
    QTest::newRow("polygon with a hole") << "Polygon" << QStringLiteral("[%1,%2]").arg(ringJson(kZurich), ringJson(hole))
                                         << "EPSG:32632" << false
                                         << "SHP file load failed. Only single part polygons are supported.";
    // The marker stays open here, because the path is known only once ogrShapeRefused has built
    // the file name.
    QTest::newRow("no prj") << "Polygon" << QStringLiteral("[%1]").arg(ringJson(kZurich)) << "EPSG:32632" << true
                            << "SHP file load failed. File not found: %1";
    QTest::newRow("Swiss grid") << "Polygon" << QStringLiteral("[%1]").arg(ringJson(kZurich)) << "EPSG:2056" << false
                                << "SHP file load failed. Only WGS84 or UTM projections are supported.";
}

void ShapeFileOgrTest::ogrShapeRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, coordinates);
    QFETCH(QString, srs);
    QFETCH(bool, removePrj);
    QFETCH(QString, error);
    // Each row gets files of its own from its tag, "two polygons" becoming refused_two_polygons,
    // so no row can pick up another's .prj.
    const QString name = QStringLiteral("refused_%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString json = writeGeoJson(name, type, coordinates);
    QVERIFY(ogr2ogr({QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-overwrite"), name + QStringLiteral(".shp"),
                     json, QStringLiteral("-s_srs"), QStringLiteral("EPSG:4326"), QStringLiteral("-t_srs"), srs}));
    const QString shp = _dir.filePath(name + QStringLiteral(".shp"));
    const QString prj = _dir.filePath(name + QStringLiteral(".prj"));
    if (removePrj) {
        // The conversion writes the .prj, so it can be taken away only afterwards.
        QVERIFY(QFile::remove(prj));
        error = error.arg(prj);
    }
    QList<QGeoCoordinate> vertices;
    QString errorString;
    QVERIFY(!ShapeFileHelper::loadPolygonFromFile(shp, vertices, errorString));
    QCOMPARE(errorString, error);
    // A refused file must leave no partial geometry behind in the caller's list.
    QVERIFY(vertices.isEmpty());
}

QTEST_GUILESS_MAIN(ShapeFileOgrTest)
#include "ShapeFileOgrTest.moc"
