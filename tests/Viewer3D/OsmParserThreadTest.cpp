/*
 * Writes small OSM maps with known ids and sizes, loads them through the parser's worker thread
 * and compares the resulting tables with values worked out beforehand. Most tests go through
 * _load(), which has the osmium program check the file before the parser sees it, so osmium must
 * be installed. Many tests share one parser, so a load also has to replace what the previous one
 * left; tests that need an untouched parser, or that destroy it, make their own.
 */
#include "OsmParserThread.h"
#include "OsmTestFiles.h"
#include "Viewer3DUtils.h"
#include "ZvtMessageLog.h"
#include "ZvtTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace OsmTest;

// Loading OSM files on the parser's worker thread: tables, levels from tags, multipolygons, the bounds, the
// messages of loads that give no map, and the thread's life.
class OsmParserThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileWithoutBounds();
    void levelRules_data();
    void levelRules();
    void localOutlineAndRegion();
    void boundsAfterWays();
    void nodeIdsAndRefs();
    void multipolygons_data();
    void multipolygons();
    void loadsWithoutMap();
    void loadsRunOnWorker();
    void quickSuccession();
    void destroyDuringLoad();

private:
    QString _path(const QString &name) const { return _dir.filePath(name); }
    /// Writes the file, checks it with osmium, loads it and waits for fileParsed; false when none came.
    bool _load(OsmParserThread &parser, const FileBuilder &file, bool *valid = nullptr, bool checkRefs = true);

    // Declared before _parser and therefore destroyed after it: the shared parser is gone before
    // its files are removed.
    QTemporaryDir _dir;
    std::unique_ptr<OsmParserThread> _parser;
};

namespace {

constexpr double kLat = 47.3977;
constexpr double kLon = 8.5456;

FileBuilder withBounds()
{
    FileBuilder file;
    file.bounds(kLat - 0.001, kLon - 0.001, kLat + 0.001, kLon + 0.001);
    return file;
}

// Runs osmium with a limit of 60 seconds and returns its exit code. On failure its error output is
// added to out, so the caller can print one report; without out the error text is dropped.
int osmium(const QStringList &args, QByteArray *out = nullptr)
{
    QByteArray err;
    const int code = ZvtTest::runProgram(QStringLiteral("osmium"), args, out, &err, 60000);
    if (code != 0 && out) {
        out->append(err);
    }
    return code;
}

} // namespace

void OsmParserThreadTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _parser = std::make_unique<OsmParserThread>();
}

// Returning true means that the parser answered, not that the map is usable; that verdict goes to
// valid. When the file cannot be written, osmium refuses it or no answer comes, valid keeps the
// value the caller gave it, so callers preset it to the opposite of what they expect.
bool OsmParserThreadTest::_load(OsmParserThread &parser, const FileBuilder &file, bool *valid, bool checkRefs)
{
    // Counts across all tests and parsers, so no load reuses the path of an earlier one.
    static int count = 0;
    const QString path = _path(QStringLiteral("map-%1.osm").arg(++count));
    if (!file.write(path)) {
        return false;
    }
    QByteArray report;
    if (osmium({QStringLiteral("fileinfo"), path}, &report) != 0) {
        qWarning() << "osmium fileinfo refuses" << path << report;
        return false;
    }
    // Files that name missing nodes or members on purpose must be loaded with checkRefs false, or
    // they would be refused here before reaching the parser.
    if (checkRefs && osmium({QStringLiteral("check-refs"), QStringLiteral("-r"), path}, &report) != 0) {
        qWarning() << "osmium check-refs refuses" << path << report;
        return false;
    }
    const std::optional<bool> parsed = OsmTest::parse(parser, path, this, 20000);
    if (parsed && valid) {
        *valid = *parsed;
    }
    return parsed.has_value();
}

void OsmParserThreadTest::fileWithoutBounds()
{
    FileBuilder file;
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    // Starts as true so that the check below passes only if the load really reported false.
    bool valid = true;
    // The user is told why nothing shows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no bounds element")));
    QVERIFY(_load(*_parser, file, &valid));
    QVERIFY(!valid);
    QVERIFY(!_parser->mapLoaded());
    // The tables are filled all the same.
    QCOMPARE(_parser->buildingCount(), 1);
    // The outline has five points but only four nodes, because the closing reference repeats the
    // first node.
    QCOMPARE(_parser->nodes().size(), 4);
}

// Each row tags one square building and gives the levels and height expected in its record. Tag
// order matters: a building tag supplies its default levels only while neither levels nor a height
// has been read, and an explicit level count replaces the default.
void OsmParserThreadTest::levelRules_data()
{
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<float>("levels");
    QTest::addColumn<float>("height");

    const QString building = QStringLiteral("building");
    const QString leisure = QStringLiteral("leisure");
    const QString levels = QStringLiteral("building:levels");
    const QString height = QStringLiteral("height");
    QTest::newRow("shed") << Tags{{building, QStringLiteral("shed")}} << 1.f << 0.f;
    QTest::newRow("bungalow") << Tags{{building, QStringLiteral("bungalow")}} << 1.f << 0.f;
    QTest::newRow("yes") << Tags{{building, QStringLiteral("yes")}} << 2.f << 0.f;
    QTest::newRow("stadium") << Tags{{leisure, QStringLiteral("stadium")}} << 2.f << 0.f;
    QTest::newRow("sports hall") << Tags{{leisure, QStringLiteral("sports_hall")}} << 2.f << 0.f;
    // A levels value of 0 here does not mean that the way was dropped: levelRules() still expects
    // one record.
    QTest::newRow("park, stored but no height") << Tags{{leisure, QStringLiteral("park")}} << 0.f << 0.f;
    QTest::newRow("no tags") << Tags{} << 0.f << 0.f;
    QTest::newRow("levels after building win") << Tags{{building, QStringLiteral("yes")}, {levels, QStringLiteral("5")}} << 5.f << 0.f;
    QTest::newRow("levels before building stay") << Tags{{levels, QStringLiteral("5")}, {building, QStringLiteral("shed")}} << 5.f << 0.f;
    QTest::newRow("height after building") << Tags{{building, QStringLiteral("yes")}, {height, QStringLiteral("12")}} << 2.f << 12.f;
    // The height is already known when the building tag is read, so the default of 2 levels is not
    // filled in. In the row above the order is reversed and both values are kept.
    QTest::newRow("height before building") << Tags{{height, QStringLiteral("12")}, {building, QStringLiteral("yes")}} << 0.f << 12.f;
    // The whole value must be a number; the leading 12 is not picked out.
    QTest::newRow("height with a unit") << Tags{{height, QStringLiteral("12 m")}} << 0.f << 0.f;
    QTest::newRow("fractional levels") << Tags{{levels, QStringLiteral("2.5")}} << 2.5f << 0.f;
    QTest::newRow("case matters") << Tags{{QStringLiteral("Building"), QStringLiteral("yes")}, {leisure, QStringLiteral("Stadium")}} << 0.f << 0.f;
}

void OsmParserThreadTest::levelRules()
{
    QFETCH(Tags, tags);
    QFETCH(float, levels);
    QFETCH(float, height);

    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, tags);
    bool valid = false;
    QVERIFY(_load(*_parser, file, &valid));
    QVERIFY(valid);
    const OsmParserThread::BuildingMap buildings = _parser->buildings();
    // Checked first because value(10) on a map without that key returns a default record, which
    // could match the rows that expect zeros. It also shows that the previous row's building is
    // gone.
    QCOMPARE(buildings.size(), 1);
    QCOMPARE(buildings.value(10).levels, levels);
    QCOMPARE(buildings.value(10).height, height);
}

void OsmParserThreadTest::localOutlineAndRegion()
{
    FileBuilder file = withBounds();
    // A building partly outside the bounds widens the region; a park outside does not.
    file.squareBuilding(10, 1, kLat + 0.0005, kLon + 0.0005, 300, {{QStringLiteral("building"), QStringLiteral("yes")}});
    file.squareBuilding(11, 5, kLat - 0.01, kLon - 0.01, 50, {{QStringLiteral("leisure"), QStringLiteral("park")}});
    bool valid = false;
    QVERIFY(_load(*_parser, file, &valid));
    QVERIFY(valid);

    // The bounds are narrowed to float before the centre is taken, and the expected values must
    // round the same way. Near 47 a float moves in steps of about 0.0000038 degrees, some 0.4 m,
    // so a centre worked out in double could miss the comparison.
    const float minLat = float(kLat - 0.001);
    const float maxLat = float(kLat + 0.001);
    const float minLon = float(kLon - 0.001);
    const float maxLon = float(kLon + 0.001);
    const QGeoCoordinate ref((minLat + maxLat) * 0.5f, (minLon + maxLon) * 0.5f, 0);
    QCOMPARE(_parser->gpsRef(), ref);

    const OsmParserThread::BuildingMap buildings = _parser->buildings();
    QCOMPARE(buildings.size(), 2);
    const OsmParserThread::BuildingInfo_t building = buildings.value(10);
    QCOMPARE(building.pointsGps.size(), 5);
    QCOMPARE(building.pointsLocal.size(), 5);
    QVERIFY(building.pointsGpsInner.isEmpty());
    // Loading stores outlines only; it leaves the triangulated mesh empty.
    QVERIFY(building.triangulatedMesh.isEmpty());
    QVector2D bbMin(1e9f, 1e9f);
    QVector2D bbMax(-1e9f, -1e9f);
    for (int i = 0; i < 5; i++) {
        // The expected local points come from the stored geographic ones and the same reference,
        // so this ties the two lists together point by point, and the box is rebuilt from them.
        const QVector3D local = mapGpsToLocalPoint(building.pointsGps[i], ref);
        QCOMPARE(building.pointsLocal[i], QVector2D(local.x(), local.y()));
        bbMin = QVector2D(qMin(bbMin.x(), local.x()), qMin(bbMin.y(), local.y()));
        bbMax = QVector2D(qMax(bbMax.x(), local.x()), qMax(bbMax.y(), local.y()));
    }
    QCOMPARE(building.bbMin, bbMin);
    QCOMPARE(building.bbMax, bbMax);
    // The side was given as 300 m; the 2 m of slack covers float rounding and the conversion from
    // metres to degrees and back.
    QVERIFY(std::abs(bbMax.x() - bbMin.x() - 300) < 2);

    // The park lies 0.01 degrees south-west of the centre, ten times as far as the bounds reach,
    // yet the lower corner stays at the bounds.
    QCOMPARE(_parser->roiMin(), QGeoCoordinate(minLat, minLon, 0));
    const QGeoCoordinate roiMax = _parser->roiMax();
    // From the building's south-west corner, 300 m is about 0.0027 degrees of latitude and 0.0040
    // of longitude here. The limits sit just below that, far beyond the 0.001 of the bounds, so
    // they hold only if the region grew to the building's far corner.
    QVERIFY(roiMax.latitude() > kLat + 0.0005 + 0.0026);
    QVERIFY(roiMax.longitude() > kLon + 0.0005 + 0.0039);
}

void OsmParserThreadTest::boundsAfterWays()
{
    // In a fresh parser ways read before any bounds have no reference: their local points are NaN.
    OsmParserThread parser;
    FileBuilder file;
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    // Placed between the two ways so that one load shows both cases. The shared parser would not
    // do: a reference outlives its map, as loadsWithoutMap() checks, and way 10 could then get
    // finite points.
    file.lateBounds(kLat - 0.001, kLon - 0.001, kLat + 0.001, kLon + 0.001);
    file.squareBuilding(11, 5, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    bool valid = false;
    QVERIFY(_load(parser, file, &valid, false));
    QVERIFY(valid);
    const OsmParserThread::BuildingMap buildings = parser.buildings();
    QVERIFY(std::isnan(buildings.value(10).pointsLocal.first().x()));
    QVERIFY(!std::isnan(buildings.value(11).pointsLocal.first().x()));
}

void OsmParserThreadTest::nodeIdsAndRefs()
{
    FileBuilder file = withBounds();
    file.node(-5, kLat, kLon).node(0, kLat, kLon).node(1, kLat, kLon).node(2, kLat, kLon + 0.0002).node(3, kLat + 0.0002, kLon + 0.0002);
    // Refs to a negative node, to node 0 and to a node the file lacks are all skipped.
    file.way(20, {1, -5, 2, 0, 999, 3, 1}, {{QStringLiteral("building"), QStringLiteral("yes")}});
    // Left with two points: not stored.
    file.way(21, {1, 999, 2}, {{QStringLiteral("building"), QStringLiteral("yes")}});
    // Id 0 is ignored, negative way ids are kept.
    file.way(0, {1, 2, 3}, {{QStringLiteral("building"), QStringLiteral("yes")}});
    // Three references are enough to be stored, even though the ring is not closed.
    file.way(-7, {1, 2, 3}, {{QStringLiteral("building"), QStringLiteral("yes")}});

    const QString path = _path(QStringLiteral("dangling.osm"));
    QVERIFY(file.write(path));
    QByteArray report;
    // Proves that the file really has a dangling reference; otherwise the skipping of node 999
    // would go untested.
    QVERIFY2(osmium({QStringLiteral("check-refs"), path}, &report) != 0, "osmium should find the missing node 999");

    bool valid = false;
    QVERIFY(_load(*_parser, file, &valid, false));
    QVERIFY(valid);
    const OsmParserThread::NodeMap nodes = _parser->nodes();
    // Nodes -5 and 0 are in the file but not in the table.
    QCOMPARE(nodes.keys(), (QList<qint64>{1, 2, 3}));
    const OsmParserThread::BuildingMap buildings = _parser->buildings();
    // Keys come out in ascending order, so the negative id stands first.
    QCOMPARE(buildings.keys(), (QList<qint64>{-7, 20}));
    // Of 1, -5, 2, 0, 999, 3, 1 the references 1, 2, 3 and the closing 1 remain.
    QCOMPARE(buildings.value(20).pointsGps.size(), 4);
    for (const QVector2D &point : buildings.value(20).pointsLocal) {
        QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
    }
}

// Each row gives the relation's members and tags, the building ids left after the load, and the
// points and levels of the merged record. Merging gathers the member outlines into the first
// member found in the table and removes the others from it.
void OsmParserThreadTest::multipolygons_data()
{
    QTest::addColumn<QList<Member>>("members");
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<int>("outerPoints");
    QTest::addColumn<int>("innerPoints");
    QTest::addColumn<float>("levels");

    const QString outer = QStringLiteral("outer");
    const QString inner = QStringLiteral("inner");
    const Tags multipolygonBuilding{{QStringLiteral("type"), QStringLiteral("multipolygon")}, {QStringLiteral("building"), QStringLiteral("yes")}};
    // Ways 10 and 11 have no tags, 12 has 4 levels, 13 is the courtyard.
    QTest::newRow("two outer ways") << QList<Member>{{10, outer}, {11, outer}} << multipolygonBuilding
                                    << QList<qint64>{10, 12, 13} << 10 << 0 << 2.f;
    // Way 13 moves into the inner outline of way 12 and loses its own entry. The 4 levels of way
    // 12 win over the 2 that the relation's building tag would give.
    QTest::newRow("courtyard") << QList<Member>{{12, outer}, {13, inner}} << multipolygonBuilding
                               << QList<qint64>{10, 11, 12} << 5 << 5 << 4.f;
    // The type tag alone is enough to merge, 5 + 5 = 10 points, but without a building tag no
    // levels are set.
    QTest::newRow("multipolygon without building tag") << QList<Member>{{10, outer}, {11, outer}}
                                                       << Tags{{QStringLiteral("type"), QStringLiteral("multipolygon")}}
                                                       << QList<qint64>{10, 12, 13} << 10 << 0 << 0.f;
    // Without the type tag nothing is merged and all four ways keep their entries.
    QTest::newRow("not a multipolygon") << QList<Member>{{10, outer}, {11, outer}}
                                        << Tags{{QStringLiteral("building"), QStringLiteral("yes")}}
                                        << QList<qint64>{10, 11, 12, 13} << 5 << 0 << 0.f;
    // There is no way 77, and id 1 belongs to a node, so neither member names a stored building.
    QTest::newRow("no member in the table") << QList<Member>{{77, outer}, {1, outer, QStringLiteral("node")}} << multipolygonBuilding
                                            << QList<qint64>{10, 11, 12, 13} << 5 << 0 << 0.f;
    // Way 77 is skipped, so way 11 is the first one found and keeps the record, although way 10
    // has the lower id.
    QTest::newRow("first found member names it") << QList<Member>{{77, outer}, {11, outer}, {10, outer}} << multipolygonBuilding
                                                 << QList<qint64>{11, 12, 13} << 10 << 0 << 2.f;
}

void OsmParserThreadTest::multipolygons()
{
    QFETCH(QList<Member>, members);
    QFETCH(Tags, tags);
    QFETCH(QList<qint64>, keys);
    QFETCH(int, outerPoints);
    QFETCH(int, innerPoints);
    QFETCH(float, levels);

    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {});
    file.squareBuilding(11, 5, kLat, kLon + 0.0003, 20, {});
    file.squareBuilding(12, 9, kLat + 0.0003, kLon, 40, {{QStringLiteral("building:levels"), QStringLiteral("4")}});
    // The offsets are about 10 m north and 10 m east, which centres this 20 m square in the 40 m
    // outline of way 12.
    file.squareBuilding(13, 13, kLat + 0.0003 + 0.00009, kLon + 0.00013, 20, {});
    file.relation(100, members, tags);
    bool valid = false;
    // Relation members that the file lacks are the point of some rows: check-refs stays off.
    QVERIFY(_load(*_parser, file, &valid, false));
    QVERIFY(valid);

    const OsmParserThread::BuildingMap buildings = _parser->buildings();
    QCOMPARE(buildings.keys(), keys);
    const OsmParserThread::BuildingInfo_t record = buildings.value(keys.first() == 10 ? 10 : keys.first());
    // In the courtyard row and the two rows without a merge, building 10 comes first but is not a
    // merged record, so its points and levels are not compared here. The courtyard is checked
    // through way 12 below.
    if (keys.first() != 10 || outerPoints == 10) {
        QCOMPARE(record.pointsLocal.size(), outerPoints);
        QCOMPARE(record.pointsGps.size(), outerPoints);
        QCOMPARE(record.levels, levels);
    }
    if (innerPoints > 0) {
        const OsmParserThread::BuildingInfo_t yard = buildings.value(12);
        QCOMPARE(yard.pointsLocal.size(), outerPoints);
        QCOMPARE(yard.pointsLocalInner.size(), innerPoints);
        QCOMPARE(yard.pointsGpsInner.size(), innerPoints);
        QCOMPARE(yard.levels, levels);
        // The box is the members' box.
        QVERIFY(yard.bbMin.x() < yard.bbMax.x() && yard.bbMax.x() - yard.bbMin.x() < 45);
    }
}

void OsmParserThreadTest::loadsWithoutMap()
{
    // A parser that has held no map is needed, since the first half expects that nothing gets
    // cleared.
    OsmParserThread parser;
    ZvtTest::MessageLog log(QStringLiteral("zvt.viewer3d.osmparserthread"));
    QSignalSpy parsed(&parser, &OsmParserThread::fileParsed);

    parser.parseOsmFile(QStringLiteral("Please select an OSM file"));
    // The load runs on another thread, so the log is polled until the message turns up.
    QTRY_VERIFY(log.messages().join('\n').contains(QStringLiteral("No OSM File is selected!")));

    parser.parseOsmFile(_path(QStringLiteral("missing.osm")));
    QTRY_VERIFY(log.messages().join('\n').contains(QStringLiteral("Error while loading OSM file")));
    // Neither request found a map to clear, so the message must not have appeared yet; the check
    // near the end waits for it after a real map was loaded.
    QVERIFY(!log.messages().join('\n').contains(QStringLiteral("The 3D View has been cleared!")));

    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    bool valid = false;
    QVERIFY(_load(parser, file, &valid));
    QVERIFY(valid);
    QCOMPARE(parser.buildingCount(), 1);
    // Drops the signal of the successful load, so the count below covers the clearing request
    // alone.
    parsed.clear();

    parser.parseOsmFile(QStringLiteral("Please select an OSM file"));
    QTRY_VERIFY(log.messages().join('\n').contains(QStringLiteral("The 3D View has been cleared!")));
    QCOMPARE(parser.buildingCount(), 0);
    QVERIFY(parser.nodes().isEmpty());
    QVERIFY(!parser.mapLoaded());
    QVERIFY(log.messages().join('\n').contains(QStringLiteral("Loading the OSM file!!!")));
    // Gives a late fileParsed time to arrive before its absence is checked.
    QTest::qWait(50);
    QCOMPARE(parsed.count(), 0);
    // The reference of the last map stays until new bounds replace it.
    QVERIFY(parser.gpsRef().isValid());
}

void OsmParserThreadTest::loadsRunOnWorker()
{
    QThread *loadThread = nullptr;
    // A direct connection runs the lambda in the thread that emits the signal, so what it records
    // is the thread the load finished on.
    QMetaObject::Connection connection = connect(_parser.get(), &OsmParserThread::fileParsed, _parser.get(),
                                                 [&loadThread]() { loadThread = QThread::currentThread(); }, Qt::DirectConnection);
    FileBuilder file = withBounds();
    file.squareBuilding(10, 1, kLat, kLon, 20, {});
    QVERIFY(_load(*_parser, file));
    // The shared parser outlives this test, and the lambda holds a reference to a local variable.
    disconnect(connection);
    QVERIFY(loadThread);
    QVERIFY(loadThread != QThread::currentThread());
    QCOMPARE(loadThread, _parser->thread());
}

void OsmParserThreadTest::quickSuccession()
{
    FileBuilder small = withBounds();
    small.squareBuilding(10, 1, kLat, kLon, 20, {{QStringLiteral("building"), QStringLiteral("yes")}});
    FileBuilder large = withBounds();
    for (int i = 0; i < 400; i++) {
        // A square takes four nodes, hence the step of 4. Way and node ids may overlap, as OSM
        // numbers them separately.
        large.squareBuilding(1000 + i, 10 + 4 * i, kLat + (i / 20) * 0.0003, kLon + (i % 20) * 0.0003, 15, {{QStringLiteral("building"), QStringLiteral("yes")}});
    }
    const QString smallPath = _path(QStringLiteral("small.osm"));
    const QString largePath = _path(QStringLiteral("large.osm"));
    QVERIFY(small.write(smallPath));
    QVERIFY(large.write(largePath));

    QSignalSpy parsed(_parser.get(), &OsmParserThread::fileParsed);
    const quint64 before = _parser->requestCount();
    for (int i = 0; i < 10; i++) {
        // Even turns load the large map and odd turns the small one, so the last request, i = 9,
        // is the small map with one building.
        _parser->parseOsmFile(i % 2 ? smallPath : largePath);
    }
    QCOMPARE(_parser->requestCount(), before + 10);
    // Requests are neither merged nor dropped when newer ones arrive: ten calls must bring ten
    // signals.
    QTRY_COMPARE_WITH_TIMEOUT(parsed.count(), 10, ZvtTest::scaledMs(60000));
    // Every snapshot read meanwhile was one whole result; the last request's result stays.
    QCOMPARE(_parser->tablesRequest(), before + 10);
    QCOMPARE(_parser->buildingCount(), 1);
    QVERIFY(_parser->mapLoaded());
}

void OsmParserThreadTest::destroyDuringLoad()
{
    FileBuilder large = withBounds();
    for (int i = 0; i < 5000; i++) {
        large.squareBuilding(100000 + i, 10 + 4 * i, kLat + (i / 100) * 0.0003, kLon + (i % 100) * 0.0003, 15, {{QStringLiteral("building"), QStringLiteral("yes")}});
    }
    const QString path = _path(QStringLiteral("destroy.osm"));
    QVERIFY(large.write(path));

    auto *parser = new OsmParserThread();
    // A guarded pointer turns null when the thread object is deleted, which is how the end of the
    // thread is observed after the parser is gone.
    QPointer<QThread> worker = parser->thread();
    QVERIFY(worker && worker->isRunning());
    int parsedCount = 0;
    // The receiver lives in the test's thread, so signals from the worker are queued and counted
    // only while events run here.
    connect(parser, &OsmParserThread::fileParsed, this, [&parsedCount]() { parsedCount++; });
    for (int i = 0; i < 5; i++) {
        parser->parseOsmFile(path);
    }
    // Gives the worker time to start, so that the parser is likely to be deleted in the middle of
    // a load with further requests waiting.
    QTest::qWait(20);
    delete parser;
    // The worker thread has ended and is gone; no late answer arrives.
    QVERIFY(worker.isNull());
    // Runs the event loop so that an answer still on its way would be counted. One is allowed,
    // since the first load may have finished during the earlier 20 ms.
    QTest::qWait(100);
    QVERIFY(parsedCount <= 1);
}

QTEST_GUILESS_MAIN(OsmParserThreadTest)
#include "OsmParserThreadTest.moc"
