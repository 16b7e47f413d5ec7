/*
 * Drives FlightPathSegment through its replaceable terrain query factory, so that each test
 * decides which terrain the segment sees and when the answer arrives. init() installs a factory
 * that records every request and answers later from _profile; two tests swap in factories of their
 * own, and the next init() puts the default one back. A test builds a segment, lets the event loop
 * run until the answer is in, then reads the heights, distances and collision state off the
 * getters and change signals. initTestCase() has to come first, since it sets up the settings and
 * the local HTTP server that the last test gets its tiles from.
 */
#include "FlightMapSettings.h"
#include "FlightPathSegment.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TerrainPathQuery.h"
#include "ZvtServiceUrls.h"
#include "ZvtTerrainTileSource.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

// Lets the enum travel in a QVariant, which the test data columns and QFETCH need. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(FlightPathSegment::SegmentType)

// The segment's collision rules on given terrain profiles, its coordinate handling and the batching of its
// terrain requests, and one leg measured through the terrain path query on tiles served from 127.0.0.1.
class FlightPathSegmentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void collisionRules_data();
    void collisionRules();
    void landMcSharesFirstCoordinate();
    void coordinateChangesBatchRequests();
    void noQueriesWithoutFlag();
    void newerRequestReplacesOlder();
    void servedTerrain();

private:
    /// Answers each request later (at the next processEvents) with the profile set in _profile.
    void _useProfileSource();

    // One terrain answer. The heights lie distanceBetween metres apart, except that the last
    // interval is finalDistanceBetween; n heights make n - 1 intervals, so n - 2 of them have the
    // regular length.
    struct Profile
    {
        double distanceBetween = 0;
        double finalDistanceBetween = 0;
        QList<double> heights;
    };
    // Copied at the moment a request is made, so a test fills it before the segment asks. A later
    // change shows up in the next answer, not in one already under way.
    Profile _profile;
    int _requests = 0;
    // In the order of the requests, so last() is the newest leg.
    QList<QPair<QGeoCoordinate, QGeoCoordinate>> _requestedLegs;
    ZvtTestHttpServer _server;
    int _servedHeight = 120; ///< every served tile, everywhere
};

namespace {

using Type = FlightPathSegment::SegmentType;

// Carries no altitude of its own; the segments get their altitudes as separate arguments.
const QGeoCoordinate kStart(47.0, 8.0);

QList<double> flat(int count, double height)
{
    return QList<double>(count, height);
}

// Takes the list by value, so the caller's profile stays as it was and calls can be nested to
// raise several samples. The index must lie inside the list, which does not grow.
QList<double> withBump(QList<double> heights, int index, double height)
{
    heights[index] = height;
    return heights;
}

} // namespace

void FlightPathSegmentTest::initTestCase()
{
    qRegisterMetaType<FlightPathSegment::SegmentType>();
    SettingsManager::instance()->init();
    ZvtTerrainTileSource::registerInstance();
    // If this fails, Qt Test runs none of the test functions.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    _server.setHandler([this](const ZvtTestHttpServer::Request &request) {
        // queryItemValue() can leave a reserved character such as %2C encoded, so the value is
        // decoded once more to give the split below plain commas.
        const QByteArray points = QUrl::fromPercentEncoding(QUrlQuery(QString::fromUtf8(request.query))
                                                                .queryItemValue(QStringLiteral("points"))
                                                                .toUtf8())
                                      .toUtf8();
        // Four numbers are expected: south, west, north, east. value() further down gives an empty
        // field for a missing one instead of reading past the end of the list.
        const QList<QByteArray> n = points.split(',');
        const QByteArray h = QByteArray::number(_servedHeight);
        // The requested bounds come back as the tile's own. Minimum, maximum, average and all four
        // carpet corners hold the same height, so any point inside the tile has that height
        // however it is interpolated.
        const QByteArray body = R"({"status": "success", "data": {"bounds": {"sw": [)" + n.value(0) + ", "
                                + n.value(1) + R"(], "ne": [)" + n.value(2) + ", " + n.value(3)
                                + R"(]}, "stats": {"min": )" + h + ", \"max\": " + h + ", \"avg\": " + h
                                + R"(}, "carpet": [[)" + h + ", " + h + "], [" + h + ", " + h + "]]}}";
        return ZvtTestHttpServer::Route{200, "OK", body};
    });
    SettingsManager::instance()->flightMapSettings()->elevationMapProvider()->setRawValue(QStringLiteral("Copernicus"));
}

// Runs before each test function and also before each data row, so the counters start from zero
// and a factory installed by an earlier test is gone.
void FlightPathSegmentTest::init()
{
    _profile = Profile();
    _requests = 0;
    _requestedLegs.clear();
    _useProfileSource();
}

void FlightPathSegmentTest::_useProfileSource()
{
    FlightPathSegment::setTerrainPathQueryFactory(
        [this](const QGeoCoordinate &from, const QGeoCoordinate &to, QObject *context,
               const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            // Counted inside the call, so a test can check the number right after the step that
            // should have asked, without waiting for the answer.
            _requests++;
            _requestedLegs.append({from, to});
            auto *query = new QObject;
            // The copy keeps this answer fixed even if the test changes _profile before the timer
            // fires.
            const Profile profile = _profile;
            // A zero timer answers on a later pass of the event loop, which leaves the test time
            // to attach spies and set altitudes after construction. With context as its receiver,
            // the timer does not call back once the segment side is destroyed.
            QTimer::singleShot(0, context, [query, profile, callback]() {
                callback(true, profile.distanceBetween, profile.finalDistanceBetween, profile.heights);
                query->deleteLater();
            });
            return query;
        });
}

// Each row is one segment with one terrain answer. Sample i lies at i times the spacing, the last
// one at the full length, and the expected result is a collision where a height that counts is
// above the flight line.
void FlightPathSegmentTest::collisionRules_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<double>("length");       // metres north from kStart
    QTest::addColumn<double>("alt1");
    QTest::addColumn<double>("alt2");
    QTest::addColumn<double>("rtlAlt");
    QTest::addColumn<double>("spacing");      // samples apart; the last interval is what is left
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<bool>("collision");

    // 40 m from 100 m to 140 m, samples every 5 m: the line is 100 + x.
    const QList<double> low = flat(9, 0);
    const double nan = qQNaN();
    // Samples 0 and 1 lie at 0 m and 5 m, where the line is at 100 m and 105 m. Heights of 105 and
    // 108 are above it, but both samples fall within the ignored stretch.
    QTest::newRow("takeoff ignores its first 10 m")
        << Type::SegmentTypeTakeoff << 40.0 << 100.0 << 140.0 << nan << 5.0
        << withBump(withBump(low, 0, 105), 1, 108) << false;
    // Sample 2 lies at exactly 10 m, where the line is at 110 m, so 111 collides: the boundary
    // itself already counts.
    QTest::newRow("takeoff counts 10 m on") << Type::SegmentTypeTakeoff << 40.0 << 100.0 << 140.0 << nan << 5.0
                                            << withBump(low, 2, 111) << true;
    QTest::newRow("takeoff collides at 20 m") << Type::SegmentTypeTakeoff << 40.0 << 100.0 << 140.0 << nan << 5.0
                                              << withBump(low, 4, 125) << true;
    // The same start height of 105 m that a takeoff ignores collides here, since the line starts
    // at 100 m.
    QTest::newRow("generic counts the start") << Type::SegmentTypeGeneric << 40.0 << 100.0 << 140.0 << nan << 5.0
                                              << withBump(low, 0, 105) << true;
    // Samples 7 and 8 lie at 35 m and 40 m, with the line at 135 m and 140 m. Both are topped by 1
    // m, yet they are in the last 10 m.
    QTest::newRow("land ignores its last 10 m")
        << Type::SegmentTypeLand << 40.0 << 100.0 << 140.0 << nan << 5.0
        << withBump(withBump(low, 7, 136), 8, 141) << false;
    // Sample 5 lies at 25 m, 15 m before the end, and 126 is 1 m above the line's 125 m.
    QTest::newRow("land counts before its last 10 m") << Type::SegmentTypeLand << 40.0 << 100.0 << 140.0 << nan << 5.0
                                                      << withBump(low, 5, 126) << true;
    QTest::newRow("generic counts the end") << Type::SegmentTypeGeneric << 40.0 << 100.0 << 140.0 << nan << 5.0
                                            << withBump(low, 8, 141) << true;
    // At sample 4 the line is at 120 m, the same as the ground; the comparison is strict.
    QTest::newRow("equal height is clear") << Type::SegmentTypeGeneric << 40.0 << 100.0 << 140.0 << nan << 5.0
                                           << withBump(low, 4, 120) << false;
    // The samples at 0, 4 and 8 m are all closer than 10 m to the start, so even 500 m of ground
    // has nothing to collide with.
    QTest::newRow("short takeoff ignores all") << Type::SegmentTypeTakeoff << 8.0 << 100.0 << 100.0 << nan << 4.0
                                               << flat(3, 500) << false;
    QTest::newRow("short land ignores all") << Type::SegmentTypeLand << 8.0 << 100.0 << 100.0 << nan << 4.0
                                            << flat(3, 500) << false;
    QTest::newRow("terrain frame never collides") << Type::SegmentTypeTerrainFrame << 40.0 << 100.0 << 140.0 << nan
                                                  << 5.0 << flat(9, 1000) << false;
    // 40 m from 50 m (to 10 m, not used) home at RTL altitude 120 m.
    QTest::newRow("rtl below its altitude") << Type::SegmentTypeRTL << 40.0 << 50.0 << 10.0 << 120.0 << 5.0
                                            << flat(9, 119) << false;
    // The row above has ground at 119 m, higher than both end altitudes and still clear. Here the
    // last sample reaches 121 m, 1 m above the RTL altitude.
    QTest::newRow("rtl above its altitude") << Type::SegmentTypeRTL << 40.0 << 50.0 << 10.0 << 120.0 << 5.0
                                            << withBump(flat(9, 60), 8, 121) << true;
    // With NaN as RTL altitude the leg is flown level at the first altitude, so 51 m of ground is
    // 1 m too high. A slope up to 200 m would be at 143.75 m at this sample, and the row would be
    // clear.
    QTest::newRow("rtl without altitude flat at 50 m") << Type::SegmentTypeRTL << 40.0 << 50.0 << 200.0 << nan << 5.0
                                                       << withBump(flat(9, 49), 5, 51) << true;
    QTest::newRow("rtl without altitude clear") << Type::SegmentTypeRTL << 40.0 << 50.0 << 200.0 << nan << 5.0
                                                << flat(9, 50) << false;
    // 35 m, samples every 10 m and a last interval of 5 m: 0, 10, 20, 30, 35; the line is 100 + 2x.
    QTest::newRow("final interval") << Type::SegmentTypeGeneric << 35.0 << 100.0 << 170.0 << nan << 10.0
                                    << QList<double>{0, 0, 0, 0, 169} << false;
    // Sample 3 lies at 30 m, where the line is at 160 m, so 161 collides. In the row above, the
    // last sample at 35 m has 169 m of ground under a line at 170 m.
    QTest::newRow("final interval hit") << Type::SegmentTypeGeneric << 35.0 << 100.0 << 170.0 << nan << 10.0
                                        << QList<double>{0, 0, 0, 161, 0} << true;
    // No length: the terrain against the lower end (the straight-line formula has no value there).
    QTest::newRow("vertical leg") << Type::SegmentTypeGeneric << 0.0 << 100.0 << 150.0 << nan << 0.0
                                  << QList<double>{120, 120} << true;
    // The lower end is at 100 m: 99 m of ground stays below it, while the 120 m in the row above
    // does not.
    QTest::newRow("vertical leg clear") << Type::SegmentTypeGeneric << 0.0 << 100.0 << 150.0 << nan << 0.0
                                        << QList<double>{99, 99} << false;
    // This type takes its second altitude from the first, so both ends are at 100 m and the 0
    // given here is not used; 101 m of ground is 1 m above.
    QTest::newRow("multirotor landing") << Type::SegmentTypeLandMC << 0.0 << 100.0 << 0.0 << nan << 0.0
                                        << QList<double>{101, 101} << true;
}

void FlightPathSegmentTest::collisionRules()
{
    QFETCH(Type, type);
    QFETCH(double, length);
    QFETCH(double, alt1);
    QFETCH(double, alt2);
    QFETCH(double, rtlAlt);
    QFETCH(double, spacing);
    QFETCH(QList<double>, heights);
    QFETCH(bool, collision);

    const QGeoCoordinate end = kStart.atDistanceAndAzimuth(length, 0);
    _profile.distanceBetween = spacing;
    // What the regular intervals leave over: 35 m with five samples 10 m apart gives 35 - 10 * 3 =
    // 5 m. A vertical leg with two samples gives 0.
    _profile.finalDistanceBetween = length - spacing * (heights.size() - 2);
    _profile.heights = heights;
    // The profile has to be complete by now, because the constructor itself makes the request when
    // the flag is true.
    FlightPathSegment segment(type, kStart, alt1, end, alt2, true, nullptr);
    // Still in time for the RTL rows, since the answer waits for the event loop, which first runs
    // in the QTRY_COMPARE below.
    segment.setRTLAMSLAlt(rtlAlt);
    QSignalSpy heightsChanged(&segment, &FlightPathSegment::amslTerrainHeightsChanged);
    QCOMPARE(_requests, 1);
    // The end point was computed from the length on the globe and is measured back here, so a tiny
    // rounding difference is allowed.
    QVERIFY(qAbs(segment.totalDistance() - length) < 1e-6);
    QTRY_COMPARE(heightsChanged.count(), 1);
    QCOMPARE(segment.amslTerrainHeights().size(), heights.size());
    QCOMPARE(segment.distanceBetween(), spacing);
    QCOMPARE(segment.terrainCollision(), collision);
}

// A multirotor landing goes straight down: a second coordinate of (0, 0) stands for the first
// one's position, and the second altitude follows the first.
void FlightPathSegmentTest::landMcSharesFirstCoordinate()
{
    FlightPathSegment segment(Type::SegmentTypeLandMC, kStart, 80, QGeoCoordinate(0, 0, 5), 5, false, nullptr);
    QCOMPARE(segment.coordinate2().latitude(), kStart.latitude());
    QCOMPARE(segment.coordinate2().longitude(), kStart.longitude());
    QCOMPARE(segment.coord2AMSLAlt(), 80.0);
    QCOMPARE(segment.totalDistance(), 0.0);
    // The setter has no effect for this type; the getter goes on reporting the first altitude, 80.
    segment.setCoord2AMSLAlt(10);
    QCOMPARE(segment.coord2AMSLAlt(), 80.0);
    segment.setCoord1AMSLAlt(90);
    QCOMPARE(segment.coord2AMSLAlt(), 90.0);

    // Moved to (0, 0) later, coordinate 2 again takes coordinate 1's position.
    const QGeoCoordinate elsewhere = kStart.atDistanceAndAzimuth(100, 90);
    // A real position is kept even for this type, so it is the (0, 0) that triggers the
    // replacement.
    segment.setCoordinate2(elsewhere);
    QCOMPARE(segment.coordinate2(), elsewhere);
    segment.setCoordinate2(QGeoCoordinate(0, 0));
    QCOMPARE(segment.coordinate2().latitude(), kStart.latitude());

    // Another type keeps its own second altitude.
    FlightPathSegment land(Type::SegmentTypeLand, kStart, 80, kStart.atDistanceAndAzimuth(50, 0), 5, false, nullptr);
    QCOMPARE(land.coord2AMSLAlt(), 5.0);
}

// Altitudes are handled at once on the stored profile, while coordinate changes need new terrain
// and are gathered into one delayed request.
void FlightPathSegmentTest::coordinateChangesBatchRequests()
{
    // Six samples 10 m apart cover the 50 m leg made below.
    _profile = {10, 10, flat(6, 0)};
    const QGeoCoordinate end = kStart.atDistanceAndAzimuth(50, 0);
    FlightPathSegment segment(Type::SegmentTypeGeneric, kStart, 100, end, 100, true, nullptr);
    QSignalSpy collisionChanged(&segment, &FlightPathSegment::terrainCollisionChanged);
    QSignalSpy distanceChanged(&segment, &FlightPathSegment::totalDistanceChanged);
    QCOMPARE(_requests, 1);
    QTRY_COMPARE(segment.amslTerrainHeights().size(), 6);

    // Altitude changes re-evaluate the collision on the profile at hand and ask for nothing.
    _profile.heights = flat(6, 150);
    // The same value as before, so nothing is signalled.
    segment.setCoord1AMSLAlt(100);
    QCOMPARE(collisionChanged.count(), 0);
    segment.setCoord1AMSLAlt(10);
    QVERIFY(!segment.terrainCollision()); // the profile at hand is still the flat one at 0
    // The line now falls from 10 m to -5 m and drops below the ground at 0 after about 33 m, so
    // the samples at 40 m and 50 m collide.
    segment.setCoord2AMSLAlt(-5);
    QVERIFY(segment.terrainCollision());
    QCOMPARE(collisionChanged.count(), 1);
    // A request would start with a delay, so its absence can be judged only after a wait.
    QTest::qWait(ZvtTest::scaledMs(400));
    QCOMPARE(_requests, 1);

    // Three moves within 200 ms: one request, for the last position.
    const QGeoCoordinate last = kStart.atDistanceAndAzimuth(3, 90);
    segment.setCoordinate1(kStart.atDistanceAndAzimuth(1, 90));
    segment.setCoordinate1(kStart.atDistanceAndAzimuth(2, 90));
    segment.setCoordinate1(last);
    segment.setCoordinate1(last); // unchanged: nothing
    // Each real move signals at once, even though the request is still held back. The altitude
    // changes above did not add to this count.
    QCOMPARE(distanceChanged.count(), 3);
    QCOMPARE(_requests, 1);
    QTRY_COMPARE_WITH_TIMEOUT(_requests, 2, ZvtTest::scaledMs(5000));
    // The positions 1 m and 2 m out were overtaken before the request went off.
    QCOMPARE(_requestedLegs.last().first, last);
    // The second wait shows that no further request was queued behind the first.
    QTest::qWait(ZvtTest::scaledMs(400));
    QCOMPARE(_requests, 2);
    QTRY_VERIFY(segment.terrainCollision());
}

// The ground is at 1000 m, far above the leg, so a profile fetched by mistake would show up as a
// collision.
void FlightPathSegmentTest::noQueriesWithoutFlag()
{
    _profile = {10, 10, flat(6, 1000)};
    FlightPathSegment segment(Type::SegmentTypeGeneric, kStart, 100, kStart.atDistanceAndAzimuth(50, 0), 100, false,
                              nullptr);
    // With the flag set, this move would start a delayed request, hence the wait that follows.
    segment.setCoordinate2(kStart.atDistanceAndAzimuth(60, 0));
    QTest::qWait(ZvtTest::scaledMs(400));
    QCOMPARE(_requests, 0);
    QVERIFY(!segment.terrainCollision());
    QVERIFY(segment.amslTerrainHeights().isEmpty());

    // Invalid coordinates ask for nothing and have no length.
    FlightPathSegment invalid(Type::SegmentTypeGeneric, QGeoCoordinate(), 100, kStart, 100, true, nullptr);
    // The flag is true this time, so it is the invalid first coordinate that holds the request
    // back.
    QCOMPARE(_requests, 0);
    QCOMPARE(invalid.totalDistance(), 0.0);
}

void FlightPathSegmentTest::newerRequestReplacesOlder()
{
    // Answers held until released; the first one arriving after a newer request is ignored.
    QList<std::function<void()>> pending;
    // Stores the callbacks instead of calling them, so the test can release the answers in any
    // order. The list is captured by reference, and the factory is replaced further down while the
    // list still exists.
    FlightPathSegment::setTerrainPathQueryFactory(
        [&pending](const QGeoCoordinate &, const QGeoCoordinate &, QObject *,
                   const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            // The first request gets ground at 1000 m, which would collide with the line at 100 m;
            // later ones get 0.
            const double height = pending.isEmpty() ? 1000 : 0;
            pending.append([callback, height]() { callback(true, 10, 10, flat(6, height)); });
            return nullptr;
        });
    FlightPathSegment segment(Type::SegmentTypeGeneric, kStart, 100, kStart.atDistanceAndAzimuth(50, 0), 100, true,
                              nullptr);
    segment.setCoordinate2(kStart.atDistanceAndAzimuth(55, 0));
    // The first request came from the constructor, the second follows the move after the batching
    // delay.
    QTRY_COMPARE(pending.size(), 2);
    // The newest answer goes first and the outdated one after it. Had the older one been taken,
    // the heights would be 1000 and the segment would collide.
    pending[1]();
    pending[0]();
    QCOMPARE(segment.amslTerrainHeights(), QVariantList(6, 0.0));
    QVERIFY(!segment.terrainCollision());

    // A failed answer leaves an empty profile and no collision.
    FlightPathSegment::setTerrainPathQueryFactory(
        [](const QGeoCoordinate &, const QGeoCoordinate &, QObject *,
           const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            // Answers inside the factory call, before the segment has received its return value.
            callback(false, 0, 0, {});
            return nullptr;
        });
    segment.setCoordinate2(kStart.atDistanceAndAzimuth(60, 0));
    // The six heights of the previous answer are still there until the failure arrives, so an
    // empty list shows that it cleared them.
    QTRY_VERIFY(segment.amslTerrainHeights().isEmpty());
    QCOMPARE(segment.distanceBetween(), 0.0);
    QVERIFY(!segment.terrainCollision());
}

// Runs the whole chain from segment to path query to tile download, where the other tests stop at
// the factory.
void FlightPathSegmentTest::servedTerrain()
{
    // The real path query on served tiles 120 m high everywhere.
    FlightPathSegment::setTerrainPathQueryFactory(
        [](const QGeoCoordinate &from, const QGeoCoordinate &to, QObject *context,
           const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            auto *query = new TerrainPathQuery(true);
            (void)QObject::connect(query, &TerrainPathQuery::terrainDataReceived, context,
                                   [callback](bool success, const TerrainPathQuery::PathHeightInfo_t &info) {
                                       callback(success, info.distanceBetween, info.finalDistanceBetween,
                                                info.heights);
                                   });
            query->requestData(from, to);
            return query;
        });
    const QGeoCoordinate start(46.5021, 7.5021);
    FlightPathSegment segment(Type::SegmentTypeGeneric, start, 110, start.atDistanceAndAzimuth(100, 45), 130, true,
                              nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!segment.amslTerrainHeights().isEmpty(), ZvtTest::scaledMs(30000));
    QCOMPARE(segment.amslTerrainHeights().size(), 5); // 100 m in steps of at most 30 m
    QCOMPARE(segment.amslTerrainHeights().first().toDouble(), 120.0);
    // Steps of at most 30 m divide 100 m into four intervals of 25 m, which gives the five
    // samples.
    QVERIFY(qAbs(segment.distanceBetween() - 25) < 0.1);
    // The line climbs from 110 m to 130 m and passes the 120 m ground at the middle, so the
    // samples at 0 m and 25 m lie above it.
    QVERIFY(segment.terrainCollision());
    QVERIFY(_server.requests().size() >= 1);

    // Lifts the line to 1 m above the ground all along. The result changes at once, on the heights
    // already received.
    segment.setCoord1AMSLAlt(121);
    segment.setCoord2AMSLAlt(121);
    QVERIFY(!segment.terrainCollision());
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that anything read from the home directory at
    // startup already sees the temporary one.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    FlightPathSegmentTest test;
    // The return value counts the failed tests and serves as exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "FlightPathSegmentTest.moc"
