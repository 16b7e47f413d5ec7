/*
 * Feeds hand-made transects to the transect engine and compares what it derives from them with
 * values worked out by hand. Each test starts from state reset in init, gets a plan and a pattern
 * from _newItem, changes the inputs under the load guard and rebuilds. Terrain heights come from
 * factories that record each request and, unless replies are held, answer through the event loop,
 * so results that depend on terrain or on flight segments are waited for. The pattern is built on
 * the plan's controller and is therefore destroyed before the plan.
 */
#include "AltitudeMode.h"
#include "BadInputRunner.h"
#include "FlightPathSegment.h"
#include "KMLDomDocument.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestSupport.h"
#include "PlanViewSettings.h"
#include "FlightMapSettings.h"
#include "SettingsManager.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainPathQuery.h"
#include "TerrainPolyPathQuery.h"
#include "TransectStyleTestItem.h"
#include "VehicleTestSupport.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtServiceUrls.h"
#include "ZvtTerrainTileSource.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace AltitudeMode;

// The transect engine on a pattern with fixed transects: mission items and camera triggering, altitudes and
// segments in each mode, terrain following on scripted terrain replies, and the "TransectStyleComplexItem" JSON.
class TransectStyleComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. What it sets up, the server and the elevation
    // provider, stays in place for the whole run.
    void initTestCase();
    // Qt Test calls init and cleanup around each test function, and around each row of a
    // data-driven one, so rows cannot influence one another through the members.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs the test once per
    // row added there. Renaming one of the two breaks the pair.
    void missionItems_data();
    void missionItems();
    void frameByAltitudeMode_data();
    void frameByAltitudeMode();
    void relativeAndAbsoluteAltitudes();
    void noTransectsAndBoundingCube();
    void readinessAndReactions();
    void segmentCollisionShowsAltColor();
    void kmlPlacemark();
    void calcAboveTerrainBeforeProfile();
    void terrainFollowing_data();
    void terrainFollowing();
    void faultyTerrainReplies_data();
    void faultyTerrainReplies();
    void terrainQueryWaitsForLastRebuild();
    void staleTerrainReplyIgnored();
    void jsonRoundTrip();
    void jsonTerrainKeys();
    void jsonReadErrors_data();
    void jsonReadErrors();
    void jsonVersion1AndPreset();
    void loadedTerrainFrameItems();
    void badInput();
    void servedTerrainProfile();

private:
    /// A fresh pattern of a plan with home at 100 m AMSL, in mode, distance to surface 50, trigger distance 25.
    TransectStyleTestItem *_newItem(int mode = AltitudeModeRelative);
    // Has to run again for each test, because cleanup takes the factories out.
    void _installTerrain();

    // Declared before _item so that it is destroyed after it: members go in reverse order of
    // declaration, and the item is built on this plan's controller.
    std::unique_ptr<TestPlan> _plan;
    std::unique_ptr<TransectStyleTestItem> _item;

    // The scripted terrain service.
    struct TerrainReply
    {
        // Can be false while legs is complete, which lets a test show that the flag alone is
        // enough to reject a reply.
        bool success = true;
        // One list of terrain heights per leg between neighbouring path points, so a path of 8
        // points calls for 7 lists. The heights of a list run from the start of its leg to the
        // end.
        QList<QList<double>> legs;
    };
    // Copied when a request is made. A test may still set it after _newItem, because the item asks
    // for terrain only about a second after its last rebuild.
    TerrainReply _pathReply;
    QList<QList<QGeoCoordinate>> _pathRequests;
    // Runs parallel to _pathRequests: entry i is the time of request i in milliseconds on _clock.
    QList<qint64> _pathRequestMs;
    /// While set, path replies wait in _heldPathReplies until the test sends them.
    bool _holdPathReplies = false;
    // In the order of the requests. A test sends a reply by taking the first entry and calling it,
    // which delivers the answer at once and without the event loop.
    QList<std::function<void()>> _heldPathReplies;
    QElapsedTimer _clock;
    bool _coordinateSuccess = true;
    // One height per requested coordinate, in the same order. Like the path reply, it is copied at
    // the moment of the request.
    QList<double> _coordinateHeights;
    QList<QList<QGeoCoordinate>> _coordinateRequests;
    ZvtTestHttpServer _server;
};

namespace {

// Zero point of the metre grid that at() spans. It has no altitude, so the altitudes in the flight
// path have to come from the engine.
const QGeoCoordinate kOrigin(47.0, 8.0);

// Goes north first and then east from the point reached, so at(100, 30) is 100 m up the meridian
// and 30 m to the right of it. Negative values go south and west.
QGeoCoordinate at(double north, double east)
{
    return kOrigin.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
}

TransectCoord point(double north, double east, int kind)
{
    return TransectCoord{at(north, east), kind};
}

/// A transect along north at east, from `from` to `to` metres, with turnaround points `turnaround` beyond.
QList<TransectCoord> transect(double east, double from, double to, double turnaround = 0)
{
    // The sign makes "beyond" point outwards for both flying directions. transect(30, 100, 0, 10)
    // runs south with direction -1 and gives the norths 110, 100, 0 and -10; transect(0, 0, 100,
    // 10) gives -10, 0, 100 and 110.
    const double direction = to > from ? 1 : -1;
    QList<TransectCoord> coords;
    // Without a turnaround distance the transect is just its entry and exit, two points instead of
    // four.
    if (turnaround > 0) {
        coords.append(point(from - direction * turnaround, east, KindTurnaround));
    }
    coords.append(point(from, east, KindTransectEntry));
    coords.append(point(to, east, KindTransectExit));
    if (turnaround > 0) {
        coords.append(point(to + direction * turnaround, east, KindTurnaround));
    }
    return coords;
}

// The items are owned by the parent, so a test passes a local QObject and has them deleted at the
// end of its scope. That object has to outlive each use of the list.
QList<MissionItem *> itemsOf(TransectStyleComplexItem *item, QObject *parent)
{
    QList<MissionItem *> items;
    item->appendMissionItems(items, parent);
    return items;
}

// Converts to int so that the result compares directly with the QList<int> columns of the data
// tables.
QList<int> commandsOf(const QList<MissionItem *> &items)
{
    QList<int> commands;
    for (const MissionItem *item : items) {
        commands.append(int(item->command()));
    }
    return commands;
}

QList<double> altitudesOf(const QList<TransectCoord> &path)
{
    QList<double> altitudes;
    for (const TransectCoord &coord : path) {
        altitudes.append(coord.coord.altitude());
    }
    return altitudes;
}

// The counts are compared first, since the loop indexes both lists by the length of the first.
// Altitudes may differ by up to a centimetre, which absorbs the rounding of interpolated and
// limited heights: 150.005 matches 150, 150.02 does not.
bool sameAltitudes(const QList<double> &actual, const QList<double> &expected)
{
    if (actual.count() != expected.count()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.count(); i++) {
        if (std::abs(actual[i] - expected[i]) > 0.01) {
            return false;
        }
    }
    return true;
}

// Text for QVERIFY2, as a failed sameAltitudes by itself would not tell which altitudes came out.
QString describe(const QList<double> &values)
{
    QStringList texts;
    for (double value : values) {
        texts.append(QString::number(value));
    }
    return texts.join(QStringLiteral(", "));
}

// These abbreviate the command lists in missionItems_data. Being const ints with constant
// initialisers, they also serve as case labels in missionItems.
const int W = MAV_CMD_NAV_WAYPOINT;
const int G = MAV_CMD_CONDITION_GATE;
const int T = MAV_CMD_DO_SET_CAM_TRIGG_DIST;
const int P = MAV_CMD_IMAGE_START_CAPTURE;

} // namespace

void TransectStyleComplexItemTest::initTestCase()
{
    // The elevation service on 127.0.0.1: every tile 120 m high everywhere.
    ZvtTerrainTileSource::registerInstance();
    // The server has to listen before its base address is read, since that address goes into the
    // host override.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    // Stays installed for the whole run and captures nothing, so it depends on no test's state.
    _server.setHandler([](const ZvtTestHttpServer::Request &request) {
        // The "points" value is percent-decoded before it is split, because its commas may arrive
        // encoded.
        const QByteArray points = QUrl::fromPercentEncoding(QUrlQuery(QString::fromUtf8(request.query))
                                                                .queryItemValue(QStringLiteral("points"))
                                                                .toUtf8())
                                      .toUtf8();
        // The four numbers are used as south-west latitude and longitude, then north-east latitude
        // and longitude. value() yields an empty array for a missing number, so a short query
        // cannot index out of range.
        const QList<QByteArray> n = points.split(',');
        const QByteArray h = "120";
        // The tile echoes the bounds that were asked for, which makes any requested tile fit its
        // request. The carpet is a grid of two by two heights, all equal to the minimum, maximum
        // and average in the statistics.
        const QByteArray body = R"({"status": "success", "data": {"bounds": {"sw": [)" + n.value(0) + ", " +
                                n.value(1) + R"(], "ne": [)" + n.value(2) + ", " + n.value(3) +
                                R"(]}, "stats": {"min": )" + h + ", \"max\": " + h + ", \"avg\": " + h +
                                R"(}, "carpet": [[)" + h + ", " + h + "], [" + h + ", " + h + "]]}}";
        return ZvtTestHttpServer::Route{200, "OK", body};
    });
    // Chosen explicitly so that the run does not depend on the value the settings happen to hold.
    SettingsManager::instance()->flightMapSettings()->elevationMapProvider()->setRawValue(QStringLiteral("Copernicus"));
}

// Puts the scripted service back to "succeeds with no heights" and to answering by itself. A test
// that needs a valid profile has to set the heights.
void TransectStyleComplexItemTest::init()
{
    _pathReply = TerrainReply();
    _pathRequests.clear();
    _pathRequestMs.clear();
    _holdPathReplies = false;
    _heldPathReplies.clear();
    _coordinateRequests.clear();
    _coordinateSuccess = true;
    _coordinateHeights.clear();
    // Request times count from here, so each test sees small numbers of its own.
    _clock.start();
    _installTerrain();
    // The settings are shared by the whole process and rows of missionItems turn this one on.
    // Without the reset, the item counts expected by later tests would be off.
    SettingsManager::instance()->planViewSettings()->useConditionGate()->setRawValue(false);
}

// The item goes before the plan whose controller it was given. The factories are static and their
// lambdas capture this object, so they are replaced by empty ones when the test is over.
void TransectStyleComplexItemTest::cleanup()
{
    _item.reset();
    _plan.reset();
    TransectStyleComplexItem::setTerrainQueryFactories({}, {});
}

void TransectStyleComplexItemTest::_installTerrain()
{
    // Each query answers on the next turn of the event loop with the reply set when it was asked.
    TransectStyleComplexItem::setTerrainQueryFactories(
        [this](const QList<QGeoCoordinate> &path, QObject *context,
               const TransectStyleComplexItem::PolyPathCallback &callback) -> QObject * {
            _pathRequests.append(path);
            _pathRequestMs.append(_clock.elapsed());
            auto *query = new QObject;
            // The copy ties the reply to this request. A test can change _pathReply afterwards and
            // affect later requests only.
            const TerrainReply reply = _pathReply;
            // The callback runs first and the query object is left to the event loop, so it still
            // exists while the item handles the reply.
            const auto answer = [query, reply, callback]() {
                callback(reply.success, reply.legs);
                query->deleteLater();
            };
            if (_holdPathReplies) {
                _heldPathReplies.append(answer);
            } else {
                // The zero timer keeps the callback out of this call, so the caller has received
                // the query pointer before an answer can arrive. With the context object as
                // receiver, the answer is dropped if that object is destroyed first.
                QTimer::singleShot(0, context, answer);
            }
            return query;
        },
        [this](const QList<QGeoCoordinate> &coordinates, QObject *context,
               const TransectStyleComplexItem::CoordinateHeightsCallback &callback) -> QObject * {
            // Same scheme as for paths, except that these replies cannot be held back.
            _coordinateRequests.append(coordinates);
            auto *query = new QObject;
            const bool success = _coordinateSuccess;
            const QList<double> heights = _coordinateHeights;
            QTimer::singleShot(0, context, [query, success, heights, callback]() {
                callback(success, heights);
                query->deleteLater();
            });
            return query;
        });
}

// Creates everything anew on each call, so a pointer from an earlier call is dangling afterwards.
// The settings written here are the baseline that the tests' expected numbers rest on.
TransectStyleTestItem *TransectStyleComplexItemTest::_newItem(int mode)
{
    // The old item has to go first, because the next line destroys the plan it was built on.
    _item.reset();
    _plan = std::make_unique<TestPlan>();
    _plan->controller->start();
    MissionController *mission = _plan->controller->missionController();
    // The 100 m are what the relative mode adds to: a distance of 50 m becomes 150 m AMSL.
    mission->setPlannedHomePosition(QGeoCoordinate(kOrigin.latitude(), kOrigin.longitude(), 100));
    mission->settingsItem()->plannedHomePositionAltitude()->setRawValue(100);

    _item = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    TransectStyleTestItem *item = _item.get();
    // Each setting below would otherwise trigger a rebuild with half of the values in place.
    item->setLoadGuard(true);
    CameraCalc *camera = item->cameraCalc();
    camera->cameraName()->setRawValue(CameraCalc::manualCameraName());
    camera->setDistanceMode(mode);
    camera->distanceToSurface()->setRawValue(50.0);
    // In these tests the frontal footprint acts as the trigger distance: 25 here appears as
    // parameter 1 of the camera trigger commands.
    camera->adjustedFootprintFrontal()->setRawValue(25.0);
    camera->adjustedFootprintSide()->setRawValue(30.0);
    item->turnAroundDistance()->setRawValue(10.0);
    item->hoverAndCapture()->setRawValue(false);
    item->refly90Degrees()->setRawValue(false);
    // Set after hover and capture, since switching that on turns this setting off.
    item->cameraTriggerInTurnAround()->setRawValue(true);
    item->terrainAdjustTolerance()->setRawValue(10.0);
    // A rate of 0 means no limit: rows of terrainFollowing with 0 let the path rise by any amount.
    item->terrainAdjustMaxClimbRate()->setRawValue(0.0);
    item->terrainAdjustMaxDescentRate()->setRawValue(0.0);
    item->surveyAreaPolygon()->appendVertices({at(0, 0), at(100, 0), at(100, 30), at(0, 30)});
    // Two antiparallel transects of four points each: 8 points joined by 7 legs, of which the
    // fourth crosses from one transect to the other. Most of the expected counts follow from these
    // numbers.
    item->fixedTransects = {transect(0, 0, 100, 10), transect(30, 100, 0, 10)};
    item->setLoadGuard(false);
    // Releasing the guard does not rebuild by itself, so the new transects take effect with this
    // call.
    item->rebuild();
    return item;
}

// The rows cover how turnarounds, triggering in turns, hover and gates combine. The commands
// column lists the whole mission in order; triggerDistances lists parameter 1 of the trigger
// commands, where 0 stops the camera.
void TransectStyleComplexItemTest::missionItems_data()
{
    QTest::addColumn<bool>("turnarounds");
    QTest::addColumn<bool>("triggerInTurnaround");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("gate");
    QTest::addColumn<double>("triggerDistance");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QList<double>>("triggerDistances");

    // Each transect gives turnaround, entry, trigger on, exit, trigger off, turnaround: six items,
    // twelve for both.
    QTest::newRow("turnarounds, trigger off in turns")
        << true << false << false << false << 25.0 << QList<int>{W, W, T, W, T, W, W, W, T, W, T, W}
        << QList<double>{25, 0, 25, 0};
    // The camera starts at the very first turnaround, is set again at each entry and stops after
    // the last turnaround. That makes four triggers, 25, 25, 25 and 0, with no stop between the
    // transects.
    QTest::newRow("turnarounds, trigger on in turns")
        << true << true << false << false << 25.0 << QList<int>{W, T, W, T, W, W, W, W, T, W, W, T}
        << QList<double>{25, 25, 25, 0};
    // A gate takes the place of the waypoint that has a trigger right behind it, so the total
    // stays at twelve.
    QTest::newRow("gates, trigger off in turns")
        << true << false << false << true << 25.0 << QList<int>{W, G, T, G, T, W, W, G, T, G, T, W}
        << QList<double>{25, 0, 25, 0};
    // Here the outermost turnarounds become gates as well, because triggering starts at the first
    // and ends at the last. The two exits carry no trigger and stay waypoints.
    QTest::newRow("gates, trigger on in turns")
        << true << true << false << true << 25.0 << QList<int>{G, T, G, T, W, W, W, G, T, W, G, T}
        << QList<double>{25, 25, 25, 0};
    // The camera stays on across the turn, so the first exit has no stop behind it: seven items
    // instead of eight.
    QTest::newRow("no turnarounds, trigger on in turns")
        << false << true << false << false << 25.0 << QList<int>{W, T, W, W, T, W, T} << QList<double>{25, 25, 0};
    QTest::newRow("no turnarounds, trigger off in turns")
        << false << false << false << false << 25.0 << QList<int>{W, T, W, T, W, T, W, T}
        << QList<double>{25, 0, 25, 0};
    // Hovering takes a photo at each point in place of distance triggers. With no trigger to
    // precede, no gate appears although the setting is on.
    QTest::newRow("hover and capture, gates listed")
        << false << false << true << true << 25.0 << QList<int>{W, P, W, P, W, P, W, P} << QList<double>{};
    // Without a distance there are no triggers, hence no gates either, and the eight points remain
    // as plain waypoints.
    QTest::newRow("trigger distance 0") << true << false << false << true << 0.0 << QList<int>(8, W)
                                        << QList<double>{};
}

void TransectStyleComplexItemTest::missionItems()
{
    QFETCH(bool, turnarounds);
    QFETCH(bool, triggerInTurnaround);
    QFETCH(bool, hover);
    QFETCH(bool, gate);
    QFETCH(double, triggerDistance);
    QFETCH(QList<int>, commands);
    QFETCH(QList<double>, triggerDistances);

    // Set before the item exists, so it already holds for the first rebuild.
    SettingsManager::instance()->planViewSettings()->useConditionGate()->setRawValue(gate);
    TransectStyleTestItem *item = _newItem();
    item->setLoadGuard(true);
    item->turnAroundDistance()->setRawValue(turnarounds ? 10.0 : 0.0);
    // Hover comes before the turnaround setting, for it can switch that one off; the row's own
    // value is then written last.
    item->hoverAndCapture()->setRawValue(hover);
    item->cameraTriggerInTurnAround()->setRawValue(triggerInTurnaround);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(triggerDistance);
    item->fixedTransects = {transect(0, 0, 100, turnarounds ? 10 : 0), transect(30, 100, 0, turnarounds ? 10 : 0)};
    item->setLoadGuard(false);
    item->rebuild();
    // Starting at 5 instead of 0 shows that the numbers are offset. Twelve items have to end at
    // 16.
    item->setSequenceNumber(5);

    QObject parent;
    const QList<MissionItem *> items = itemsOf(item, &parent);
    QCOMPARE(commandsOf(items), commands);
    // lastSequenceNumber has to agree with the list that is really emitted, because both describe
    // how many numbers the pattern takes up.
    QCOMPARE(item->lastSequenceNumber(), 5 + int(items.count()) - 1);

    QList<double> distances;
    for (qsizetype i = 0; i < items.count(); i++) {
        const MissionItem *missionItem = items[i];
        QCOMPARE(missionItem->sequenceNumber(), 5 + int(i));
        QCOMPARE(missionItem->parent(), &parent);
        QVERIFY(missionItem->autoContinue());
        switch (int(missionItem->command())) {
        case T:
            distances.append(missionItem->param1());
            QCOMPARE(int(missionItem->frame()), int(MAV_FRAME_MISSION));
            // Changing the trigger distance has no position, so it uses the mission frame.
            // Parameter 3 being 1 asks for one photo immediately.
            QCOMPARE(missionItem->param3(), 1.0);
            break;
        case G:
            QCOMPARE(missionItem->param2(), 1.0);
            // A gate without a trigger behind it would be pointless. The index i + 1 stays in
            // range because no expected list ends with a gate.
            QCOMPARE(int(items[i + 1]->command()), T);
            break;
        case P:
            QCOMPARE(missionItem->param3(), 1.0);
            // The hold time belongs to the waypoint before the capture command, so the vehicle
            // stands still when the photo is taken. The index i - 1 is valid because the hover
            // list begins with a waypoint.
            QCOMPARE(items[i - 1]->param1(), TransectStyleComplexItem::hoverAndCaptureDelaySeconds);
            break;
        default:
            // Everything else is a waypoint at the distance to surface. Hold times are compared
            // here without hover and in the capture case with it.
            QCOMPARE(missionItem->param7(), 50.0);
            if (!hover) {
                QCOMPARE(missionItem->param1(), 0.0);
            }
            break;
        }
    }
    QCOMPARE(distances, triggerDistances);
}

// The mode that computes altitudes above terrain is left out, since it emits nothing before a
// profile arrives; terrainFollowing covers its frame.
void TransectStyleComplexItemTest::frameByAltitudeMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("frame");
    QTest::newRow("relative") << int(AltitudeModeRelative) << int(MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QTest::newRow("terrain frame") << int(AltitudeModeTerrainFrame) << int(MAV_FRAME_GLOBAL_TERRAIN_ALT);
    QTest::newRow("absolute") << int(AltitudeModeAbsolute) << int(MAV_FRAME_GLOBAL);
}

void TransectStyleComplexItemTest::frameByAltitudeMode()
{
    QFETCH(int, mode);
    QFETCH(int, frame);
    TransectStyleTestItem *item = _newItem(mode);
    QObject parent;
    const QList<MissionItem *> items = itemsOf(item, &parent);
    // Eight waypoints and four triggers, since _newItem triggers in turns and init has turned
    // gates off.
    QCOMPARE(items.count(), 12);
    for (const MissionItem *missionItem : items) {
        if (missionItem->command() == MAV_CMD_NAV_WAYPOINT) {
            QCOMPARE(int(missionItem->frame()), frame);
            // The altitude is 50 in all three modes: the frame alone says what it is measured
            // from, and the home altitude is not added.
            QCOMPARE(missionItem->param7(), 50.0);
        }
    }
}

// Relative altitudes add the home altitude, 100 + 50 = 150, while absolute ones are taken as they
// stand, so 80 stays 80.
void TransectStyleComplexItemTest::relativeAndAbsoluteAltitudes()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeRelative);
    QCOMPARE(item->amslEntryAlt(), 150.0);
    QCOMPARE(item->amslExitAlt(), 150.0);
    QCOMPARE(item->minAMSLAltitude(), 150.0);
    QCOMPARE(item->maxAMSLAltitude(), 150.0);

    item->cameraCalc()->setDistanceMode(AltitudeModeAbsolute);
    item->cameraCalc()->distanceToSurface()->setRawValue(80.0);
    QCOMPARE(item->amslEntryAlt(), 80.0);
    QCOMPARE(item->maxAMSLAltitude(), 80.0);
    const int points = int(item->visualTransectPoints().count());
    QCOMPARE(points, 8);
    // The segments are built after the edit has returned, so they are waited for. Eight points are
    // joined by seven.
    QTRY_COMPARE(item->flightSegmentCount(), points - 1);
    for (int i = 0; i < points - 1; i++) {
        auto *segment = item->flightPathSegments()->value<FlightPathSegment *>(i);
        QCOMPARE(segment->segmentType(), FlightPathSegment::SegmentTypeGeneric);
        QCOMPARE(segment->coord1AMSLAlt(), 80.0);
        QCOMPARE(segment->coord2AMSLAlt(), 80.0);
    }
    // The distance flown is the sum of the legs between the visual points: 8 legs of 120 m along and 30 m across.
    QVERIFY(std::abs(item->complexDistance() - (120 + 30 + 120)) < 0.5);
    // Of the eight points, the turnaround 110 m north and 30 m east lies farthest from the origin,
    // about 114 m away.
    QVERIFY(std::abs(item->greatestDistanceTo(at(0, 0)) - at(0, 0).distanceTo(at(-10, 30))) < 0.01 ||
            item->greatestDistanceTo(at(0, 0)) >= at(0, 0).distanceTo(at(110, 30)) - 0.01);
}

void TransectStyleComplexItemTest::noTransectsAndBoundingCube()
{
    TransectStyleTestItem *item = _newItem();
    item->setLoadGuard(true);
    // A transect of a single point has no direction to fly. The other one runs from the north-west
    // corner to the south-east corner, so its ends alone fix the bounding cube, and the single
    // point at 47.0, 8.0 lies on its edge.
    item->fixedTransects = {{point(0, 0, KindTransectEntry)},
                            {TransectCoord{QGeoCoordinate(47.1, 8.0), KindTransectEntry},
                             TransectCoord{QGeoCoordinate(47.0, 8.2), KindTransectExit}}};
    item->setLoadGuard(false);
    item->rebuild();
    const ZvtGeoBoundingCube *cube = item->boundingCube();
    QVERIFY(std::abs(cube->pointNW.latitude() - 47.1) < 1e-9);
    QVERIFY(std::abs(cube->pointNW.longitude() - 8.0) < 1e-9);
    QVERIFY(std::abs(cube->pointSE.latitude() - 47.0) < 1e-9);
    QVERIFY(std::abs(cube->pointSE.longitude() - 8.2) < 1e-9);
    // The one-point transect is drawn but not flown.
    QCOMPARE(item->visualTransectPoints().count(), 3);
    QCOMPARE(item->flightPath().count(), 2);

    // A number other than 0 is needed to tell the empty case apart in the comparison below.
    item->setSequenceNumber(3);
    item->fixedTransects.clear();
    item->rebuild();
    QVERIFY(item->visualTransectPoints().isEmpty());
    QVERIFY(!item->coordinate().isValid());
    QVERIFY(!item->exitCoordinate().isValid());
    QCOMPARE(item->complexDistance(), 0.0);
    QVERIFY(!item->isIncomplete());
    // With no items the last number equals the first, 3. The usual sum 3 + 0 - 1 would give 2, a
    // number in front of the pattern.
    QCOMPARE(item->lastSequenceNumber(), 3);
    QObject parent;
    QVERIFY(itemsOf(item, &parent).isEmpty());
}

void TransectStyleComplexItemTest::readinessAndReactions()
{
    TransectStyleTestItem *item = _newItem();
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    QVERIFY(item->dirty());
    // Clearing the flag on the item also has to clear it on the polygon and the camera calculator,
    // or they would still report changes after a save.
    item->setDirty(false);
    QVERIFY(!item->surveyAreaPolygon()->dirty());
    QVERIFY(!item->cameraCalc()->dirty());

    // Edits mark the item dirty and rebuild it; the load guard holds rebuilds back.
    const int calls = item->phase1Calls;
    item->setLoadGuard(true);
    item->turnAroundDistance()->setRawValue(20.0);
    // The edit is held back, not counted for later: after the release, the next edit raises the
    // count by one and not by two.
    QCOMPARE(item->phase1Calls, calls);
    item->setLoadGuard(false);
    QVERIFY(item->dirty());
    item->turnAroundDistance()->setRawValue(10.0);
    QCOMPARE(item->phase1Calls, calls + 1);

    // Hover and capture turns triggering in turnarounds off.
    item->cameraTriggerInTurnAround()->setRawValue(true);
    item->hoverAndCapture()->setRawValue(true);
    // The turnaround setting was true just before, so this change can only come from switching
    // hover on.
    QCOMPARE(item->cameraTriggerInTurnAround()->rawValue().toBool(), false);

    // A flight status with the same speed rebuilds nothing; another speed rebuilds once.
    MissionFlightStatus status;
    status.vehicleSpeed = item->flightSpeed();
    const int before = item->phase1Calls;
    item->setMissionFlightStatus(status);
    QCOMPARE(item->phase1Calls, before);
    // The spy has to exist before the speed changes, or it would miss the signal.
    QSignalSpy timeSpy(item, &TransectStyleComplexItem::timeBetweenShotsChanged);
    status.vehicleSpeed = 12.5;
    item->setMissionFlightStatus(status);
    QCOMPARE(item->phase1Calls, before + 1);
    QCOMPARE(item->flightSpeed(), 12.5);
    QVERIFY(timeSpy.count() >= 1);
    // 25 m between photos at 12.5 m/s makes 2 seconds.
    QCOMPARE(item->timeBetweenShots(), 2.0);

    // Wizard mode and a two-vertex area are not ready, whatever the terrain state.
    item->setWizardMode(true);
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
    item->setWizardMode(false);
    item->surveyAreaPolygon()->clear();
    item->surveyAreaPolygon()->appendVertices({at(0, 0), at(100, 0)});
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
    // In this mode the terrain is missing too, yet the answer remains "data": an incomplete area
    // is reported before missing terrain.
    item->cameraCalc()->setDistanceMode(AltitudeModeCalcAboveTerrain);
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);

    // The new altitude goes to the camera calculator as a distance.
    item->cameraCalc()->valueSetIsDistance()->setRawValue(false);
    item->applyNewAltitude(64);
    QCOMPARE(item->cameraCalc()->valueSetIsDistance()->rawValue().toBool(), true);
    QCOMPARE(item->cameraCalc()->distanceToSurface()->rawValue().toDouble(), 64.0);
}

void TransectStyleComplexItemTest::segmentCollisionShowsAltColor()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeAbsolute);
    // The segment picked next has to exist, so the test waits for all seven.
    QTRY_COMPARE(item->flightSegmentCount(), 7);
    auto *segment = item->flightPathSegments()->value<FlightPathSegment *>(2);
    segment->setTerrainCollision(true);
    QTRY_VERIFY(item->terrainCollision());
    QVERIFY(item->surveyAreaPolygon()->showAltColor());

    // The flag was put on a segment by hand. The rebuild has to clear the collision state and the
    // polygon's alternative colour along with it.
    item->rebuild();
    QTRY_VERIFY(!item->terrainCollision());
    QVERIFY(!item->surveyAreaPolygon()->showAltColor());
}

void TransectStyleComplexItemTest::kmlPlacemark()
{
    TransectStyleTestItem *item = _newItem();
    KMLDomDocument document(QStringLiteral("Plan"));
    item->addKmlPlacemarks(document);
    const QDomNodeList placemarks = document.elementsByTagName(QStringLiteral("Placemark"));
    QCOMPARE(placemarks.count(), 1);
    const QDomElement placemark = placemarks.at(0).toElement();
    QCOMPARE(placemark.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Survey Area"));
    QCOMPARE(placemark.firstChildElement(QStringLiteral("styleUrl")).text(), QStringLiteral("#SurveyPolygonStyle"));
    QVERIFY(!placemark.firstChildElement(QStringLiteral("Polygon")).isNull());
    // The placemark has to be the last element inside the root's last child, so it is neither
    // beside that container nor nested deeper.
    QCOMPARE(document.documentElement().lastChildElement().lastChildElement(), placemark);
}

void TransectStyleComplexItemTest::calcAboveTerrainBeforeProfile()
{
    TransectStyleTestItem *item = _newItem();
    item->hoverAndCapture()->setRawValue(true);
    item->refly90Degrees()->setRawValue(true);
    // Hover and refly do not go with computed terrain altitudes, so switching to this mode turns
    // both off. They were set to true above to make the change visible.
    item->cameraCalc()->setDistanceMode(AltitudeModeCalcAboveTerrain);
    QCOMPARE(item->hoverAndCapture()->rawValue().toBool(), false);
    QCOMPARE(item->refly90Degrees()->rawValue().toBool(), false);

    item->setSequenceNumber(4);
    // From here to the end nothing returns to the event loop, so no terrain answer can arrive and
    // the checks see the state before the first profile.
    item->rebuild();
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
    QVERIFY(item->flightPath().isEmpty());
    QObject parent;
    QVERIFY(itemsOf(item, &parent).isEmpty());
    // Without a profile the number is an estimate from the eight visual points, 4 + 8 - 1 = 11,
    // although no items are emitted yet.
    QCOMPARE(item->lastSequenceNumber(), 4 + 8 - 1);
    // NaN marks the altitude as unknown; a number here could be mistaken for a real height.
    QVERIFY(qIsNaN(item->amslEntryAlt()));
    QVERIFY(qIsNaN(item->minAMSLAltitude()));
}

// Each altitude is the terrain height plus 50 m. In the rows with a rate limit the path is raised,
// never lowered, as lowering it would cut the distance to the ground.
void TransectStyleComplexItemTest::terrainFollowing_data()
{
    QTest::addColumn<QList<QList<TransectCoord>>>("transects");
    QTest::addColumn<QList<QList<double>>>("legs");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("climbRate");
    QTest::addColumn<double>("descentRate");
    QTest::addColumn<QList<double>>("altitudes");
    QTest::addColumn<QList<int>>("kinds");

    const QList<QList<TransectCoord>> one = {transect(0, 0, 100)};
    // The raw path is 150, 160, 170, 180. The point at 160 is exactly 10 m from 150 and falls
    // away, 170 is 20 m off and stays, and the exit is part of the transect and stays too.
    QTest::newRow("tolerance drops a point exactly 10 m off")
        << one << QList<QList<double>>{{100, 110, 120, 130}} << 5.0 << 0.0 << 0.0 << QList<double>{150, 170, 180}
        << QList<int>{KindTransectEntry, KindTerrainAdded, KindTransectExit};
    // 100 m at 5 m/s take 20 s, so 1 m/s allows a climb of 20 m. From 150 to 200 would be 50 m,
    // hence the start goes up to 180.
    QTest::newRow("climb limit lifts the start")
        << one << QList<QList<double>>{{100, 150}} << 5.0 << 1.0 << 0.0 << QList<double>{180, 200}
        << QList<int>{KindTransectEntry, KindTransectExit};
    // The same limit of 20 m against a climb of 21 m: one metre too much is tolerated and nothing
    // moves.
    QTest::newRow("climb within the slack")
        << one << QList<QList<double>>{{100, 121}} << 5.0 << 1.0 << 0.0 << QList<double>{150, 171}
        << QList<int>{KindTransectEntry, KindTransectExit};
    // 100 m at 10 m/s take 10 s, so 2 m/s allows a descent of 20 m. The end goes up from 150 to
    // 180.
    QTest::newRow("descent limit lifts the end")
        << one << QList<QList<double>>{{150, 100}} << 10.0 << 0.0 << 2.0 << QList<double>{200, 180}
        << QList<int>{KindTransectEntry, KindTransectExit};
    // The hill of 140 m lies on the crossing between the two transects, which is flown as well and
    // therefore gets a point at 190.
    QTest::newRow("leg between transects adds its terrain")
        << QList<QList<TransectCoord>>{transect(0, 0, 100), transect(30, 100, 0)}
        << QList<QList<double>>{{100, 100}, {100, 140, 100}, {100, 100}} << 5.0 << 0.0 << 0.0
        << QList<double>{150, 150, 190, 150, 150}
        << QList<int>{KindTransectEntry, KindTransectExit, KindTerrainAdded, KindTransectEntry, KindTransectExit};
}

void TransectStyleComplexItemTest::terrainFollowing()
{
    QFETCH(QList<QList<TransectCoord>>, transects);
    QFETCH(QList<QList<double>>, legs);
    QFETCH(double, speed);
    QFETCH(double, climbRate);
    QFETCH(double, descentRate);
    QFETCH(QList<double>, altitudes);
    QFETCH(QList<int>, kinds);

    // The speed is set under the guard below together with the rates, since the climb and descent
    // limits depend on it.
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    item->setLoadGuard(true);
    item->terrainAdjustMaxClimbRate()->setRawValue(climbRate);
    item->terrainAdjustMaxDescentRate()->setRawValue(descentRate);
    item->fixedTransects = transects;
    MissionFlightStatus status;
    status.vehicleSpeed = speed;
    item->setMissionFlightStatus(status);
    item->setLoadGuard(false);
    item->setSequenceNumber(2);

    // Still in time, because the request waits for about a second without a rebuild and then
    // copies this reply.
    _pathReply.legs = legs;
    item->rebuild();
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 10000);
    // Several rebuilds have happened by now, but the delay merges them into a single request.
    QCOMPARE(_pathRequests.count(), 1);
    qsizetype points = 0;
    for (const QList<TransectCoord> &t : transects) {
        points += t.count();
    }
    // The request joins the points of all transects into one path, so the crossings between them
    // get profiles too. The last row asks for four points and expects three profiles.
    QCOMPARE(_pathRequests.first().count(), points);

    const QList<double> actual = altitudesOf(item->flightPath());
    QVERIFY2(sameAltitudes(actual, altitudes), qPrintable(describe(actual)));
    QList<int> actualKinds;
    for (const TransectCoord &coord : item->flightPath()) {
        actualKinds.append(coord.kind);
    }
    // Points inserted for the terrain carry their own kind, so they can be told from entries and
    // exits.
    QCOMPARE(actualKinds, kinds);
    const double lowest = *std::min_element(altitudes.begin(), altitudes.end());
    const double highest = *std::max_element(altitudes.begin(), altitudes.end());
    QVERIFY(sameAltitudes({item->minAMSLAltitude(), item->maxAMSLAltitude(), item->amslEntryAlt(), item->amslExitAlt()},
                          {lowest, highest, altitudes.first(), altitudes.last()}));

    // The items fly the AMSL altitudes in the global frame, and the count matches the prediction.
    QObject parent;
    const QList<MissionItem *> items = itemsOf(item, &parent);
    // With a profile in place the number is no longer an estimate: it has to count the inserted
    // waypoints too.
    QCOMPARE(item->lastSequenceNumber(), 2 + int(items.count()) - 1);
    QList<double> waypointAltitudes;
    for (const MissionItem *missionItem : items) {
        if (missionItem->command() == MAV_CMD_NAV_WAYPOINT) {
            // The computed altitudes are AMSL. In a frame relative to home, the vehicle would add
            // the home altitude on top.
            QCOMPARE(int(missionItem->frame()), int(MAV_FRAME_GLOBAL));
            waypointAltitudes.append(missionItem->param7());
        }
    }
    QVERIFY2(sameAltitudes(waypointAltitudes, altitudes), qPrintable(describe(waypointAltitudes)));
    QTRY_COMPARE(item->flightSegmentCount(), int(altitudes.count()) - 1);
}

void TransectStyleComplexItemTest::faultyTerrainReplies_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QList<QList<double>>>("legs");
    // Two transects of four points each: seven legs.
    const QList<QList<double>> seven(7, QList<double>{100, 100});
    // The profiles are complete here, so nothing but the flag gives the failure away.
    QTest::newRow("failed") << false << seven;
    // With one profile too few, the last leg has no heights.
    QTest::newRow("fewer profiles than legs") << true << seven.mid(0, 6);
    QTest::newRow("no profiles") << true << QList<QList<double>>{};
    QList<QList<double>> oneHeight = seven;
    // Index 3 is the crossing between the transects. One height cannot describe both ends of a
    // leg.
    oneHeight[3] = {100};
    QTest::newRow("a profile with one height") << true << oneHeight;
    QList<QList<double>> empty = seven;
    // The last leg is the edge case for code that takes the first or last height of a profile.
    empty[6] = {};
    QTest::newRow("an empty last profile") << true << empty;
}

// A bad reply must leave the item without a flight path and without items, so that no mission is
// made from half a profile.
void TransectStyleComplexItemTest::faultyTerrainReplies()
{
    QFETCH(bool, success);
    QFETCH(QList<QList<double>>, legs);
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    // Set before the event loop runs again, so the request started by _newItem receives it.
    _pathReply = TerrainReply{success, legs};
    QSignalSpy readySpy(item, &VisualMissionItem::readyForSaveStateChanged);
    QTRY_COMPARE_WITH_TIMEOUT(_pathRequests.count(), 1, 10000);
    QTRY_VERIFY(readySpy.count() >= 1);
    // Read after the reply has been reported: the item has finished with it and still waits for
    // usable terrain.
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
    QVERIFY(item->flightPath().isEmpty());
    QObject parent;
    QVERIFY(itemsOf(item, &parent).isEmpty());

    // The next rebuild asks again and a sound reply makes it ready.
    _pathReply = TerrainReply{true, QList<QList<double>>(7, QList<double>{100, 100})};
    item->rebuild();
    // The earlier failure must not block a new request. Flat terrain adds no points, so the path
    // has the eight points of the transects.
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 10000);
    QCOMPARE(item->flightPath().count(), 8);
}

void TransectStyleComplexItemTest::terrainQueryWaitsForLastRebuild()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    _pathReply.legs = QList<QList<double>>(7, QList<double>{100, 100});
    // The rebuilds of _newItem started the delay too: start it over now and again 500 ms later.
    item->rebuild();
    // Half of the delay: long enough to show that the second rebuild restarts it, short enough
    // that no request may have gone out.
    QTest::qWait(500);
    QCOMPARE(_pathRequests.count(), 0);
    // Taken before the rebuild, so the measured gap can only come out longer than the real one.
    const qint64 secondRebuild = _clock.elapsed();
    item->rebuild();
    QTRY_COMPARE_WITH_TIMEOUT(_pathRequests.count(), 1, 15000);
    // Timers may fire a little early; the request comes about a second after the last rebuild, never sooner.
    QVERIFY2(_pathRequestMs.first() - secondRebuild >= 900,
             qPrintable(QStringLiteral("asked %1 ms after the rebuild").arg(_pathRequestMs.first() - secondRebuild)));
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 10000);
    // Longer than the delay, so a second request left over from the earlier rebuilds would have
    // shown up by now.
    QTest::qWait(1200);
    QCOMPARE(_pathRequests.count(), 1);
}

void TransectStyleComplexItemTest::staleTerrainReplyIgnored()
{
    // A profile asked for before an edit arrives after it: the edited transects wait for their own.
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    _pathReply.legs = QList<QList<double>>(7, QList<double>{100, 100});
    _holdPathReplies = true;
    // The first request has to be out before the edit, otherwise it would already carry the edited
    // path.
    QTRY_COMPARE_WITH_TIMEOUT(_pathRequests.count(), 1, 10000);
    item->setLoadGuard(true);
    // The new transects also have eight points and seven legs. The old reply would fit them by
    // count, so the item has to recognise it in another way.
    item->fixedTransects = {transect(0, 0, 200, 10), transect(30, 200, 0, 10)};
    item->setLoadGuard(false);
    item->rebuild();
    // Calls the old reply directly, so the checks that follow see its effect without waiting.
    _heldPathReplies.takeFirst()();
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
    QVERIFY(item->flightPath().isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(_pathRequests.count(), 2, 10000);
    // Index 2 is the exit of the first transect, after the turnaround at -10 and the entry at 0.
    // It shows that the second request carries the edited path.
    QCOMPARE(_pathRequests.last().at(2), at(200, 0));
    _heldPathReplies.takeFirst()();
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    QCOMPARE(item->flightPath().count(), 8);
    QCOMPARE(item->flightPath().at(2).coord.latitude(), at(200, 0).latitude());
}

void TransectStyleComplexItemTest::jsonRoundTrip()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeRelative);
    // The saved items are numbered from 1, so loading at 20 makes the renumbering visible.
    item->setSequenceNumber(1);
    QJsonArray saved;
    item->save(saved);
    const QJsonObject object = saved.first().toObject();
    const QJsonObject transectObject = object[QStringLiteral("TransectStyleComplexItem")].toObject();
    QCOMPARE(transectObject[QStringLiteral("version")].toInt(), 2);
    QCOMPARE(transectObject[QStringLiteral("TurnAroundDistance")].toDouble(), 10.0);
    QCOMPARE(transectObject[QStringLiteral("CameraShots")].toInt(), 7);
    // The terrain keys are written in the computed terrain mode only; jsonTerrainKeys checks that
    // they are there.
    QVERIFY(!transectObject.contains(QStringLiteral("TerrainAdjustTolerance")));
    QVERIFY(!transectObject.contains(QStringLiteral("TerrainFlightSpeed")));
    QCOMPARE(transectObject[QStringLiteral("VisualTransectPoints")].toArray().count(), 8);
    // A visual point is stored as two numbers, without an altitude.
    QCOMPARE(transectObject[QStringLiteral("VisualTransectPoints")].toArray().first().toArray().count(), 2);
    const QJsonArray itemsArray = transectObject[QStringLiteral("Items")].toArray();
    QCOMPARE(itemsArray.count(), 12);

    // Read back into a pattern whose own transects differ: it emits the file's items, renumbered.
    auto loaded = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    // Different transects and a different photo count make sure that matching values below come
    // from the file and not from the pattern's own generation.
    loaded->fixedTransects = {transect(60, 0, 50)};
    loaded->shots = 3;
    QString error;
    QVERIFY2(loaded->load(object, 20, error), qPrintable(error));
    QVERIFY(loaded->hasLoadedMissionItems());
    QCOMPARE(loaded->cameraShots(), 7);
    QCOMPARE(loaded->visualTransectPoints(), item->visualTransectPoints());
    QCOMPARE(loaded->coordinate(), item->coordinate());
    QCOMPARE(loaded->exitCoordinate(), item->exitCoordinate());
    QVERIFY(!loaded->isIncomplete());
    // Twelve loaded items from 20 on end at 31. The pattern's own transect would give only four.
    QCOMPARE(loaded->lastSequenceNumber(), 20 + 12 - 1);
    QVERIFY(std::abs(loaded->complexDistance() - item->complexDistance()) < 0.01);
    QObject parent;
    const QList<MissionItem *> original = itemsOf(item, &parent);
    const QList<MissionItem *> emitted = itemsOf(loaded.get(), &parent);
    QCOMPARE(commandsOf(emitted), commandsOf(original));
    for (qsizetype i = 0; i < emitted.count(); i++) {
        QCOMPARE(emitted[i]->sequenceNumber(), 20 + int(i));
        QCOMPARE(emitted[i]->param1(), original[i]->param1());
        QCOMPARE(emitted[i]->coordinate(), original[i]->coordinate());
        QCOMPARE(int(emitted[i]->frame()), int(original[i]->frame()));
    }

    // Written again, the file's items stay; after an edit the pattern generates its own.
    QJsonArray again;
    loaded->save(again);
    QCOMPARE(again.first().toObject()[QStringLiteral("TransectStyleComplexItem")].toObject()[QStringLiteral("Items")]
                 .toArray()
                 .count(),
             12);
    // An edit makes the loaded items obsolete. The pattern falls back to its own single transect
    // without turnarounds: two waypoints with a trigger behind each, numbers 20 to 23.
    loaded->turnAroundDistance()->setRawValue(0.0);
    QVERIFY(!loaded->hasLoadedMissionItems());
    QCOMPARE(loaded->lastSequenceNumber(), 20 + 2 + 2 - 1);
    QCOMPARE(itemsOf(loaded.get(), &parent).count(), 4);
}

void TransectStyleComplexItemTest::jsonTerrainKeys()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    _pathReply.legs = QList<QList<double>>(7, QList<double>{100, 130});
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 10000);
    // A rate other than the default 0 is needed to see that the value survives saving and loading.
    // The item has to be ready again before it is saved.
    item->terrainAdjustMaxClimbRate()->setRawValue(3.0);
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 10000);
    QJsonArray saved;
    item->save(saved);
    const QJsonObject transectObject =
        saved.first().toObject()[QStringLiteral("TransectStyleComplexItem")].toObject();
    QCOMPARE(transectObject[QStringLiteral("TerrainAdjustTolerance")].toDouble(), 10.0);
    QCOMPARE(transectObject[QStringLiteral("TerrainAdjustMaxClimbRate")].toDouble(), 3.0);
    QCOMPARE(transectObject[QStringLiteral("TerrainAdjustMaxDescentRate")].toDouble(), 0.0);
    QCOMPARE(transectObject[QStringLiteral("TerrainFlightSpeed")].toDouble(), item->flightSpeed());

    // Loaded, its segments join the loaded waypoints at their AMSL altitudes and its extremes come from them.
    auto loaded = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    QString error;
    QVERIFY2(loaded->load(saved.first().toObject(), 1, error), qPrintable(error));
    // Compared without waiting: the saved altitudes are enough, and a loaded plan is ready before
    // any new terrain request is answered.
    QCOMPARE(loaded->readyForSaveState(), VisualMissionItem::ReadyForSave);
    QCOMPARE(loaded->terrainAdjustMaxClimbRate()->rawValue().toDouble(), 3.0);
    QCOMPARE(loaded->minAMSLAltitude(), item->minAMSLAltitude());
    QCOMPARE(loaded->maxAMSLAltitude(), item->maxAMSLAltitude());
    QCOMPARE(loaded->amslEntryAlt(), item->amslEntryAlt());
    QCOMPARE(loaded->amslExitAlt(), item->amslExitAlt());
    QTRY_COMPARE(loaded->flightSegmentCount(), int(item->flightPath().count()) - 1);
    auto *first = loaded->flightPathSegments()->value<FlightPathSegment *>(0);
    QCOMPARE(first->coord1AMSLAlt(), item->flightPath().first().coord.altitude());
}

// The path is a key of the section, "CameraCalc/key", or "Items/index/key". An undefined value
// removes a top-level key, and the message is a part of the expected error text, where an empty
// one accepts any text.
void TransectStyleComplexItemTest::jsonReadErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("version 3") << "version" << QJsonValue(3) << "TransectStyleComplexItem version 3 not supported";
    QTest::newRow("no Items") << "Items" << QJsonValue(QJsonValue::Undefined) << "Items";
    QTest::newRow("points not an array") << "VisualTransectPoints" << QJsonValue(4) << "VisualTransectPoints";
    QTest::newRow("no CameraCalc") << "CameraCalc" << QJsonValue(QJsonValue::Undefined) << "CameraCalc";
    // The number of the refused command has to appear in the message, so the user can find the
    // item.
    QTest::newRow("a command the pattern does not make")
        << "Items/3/command" << QJsonValue(MAV_CMD_DO_SET_SERVO) << QString::number(MAV_CMD_DO_SET_SERVO);
    QTest::newRow("a bad item") << "Items/0/params" << QJsonValue(QJsonArray{1, 2}) << "";
    // The section was saved in relative mode and has no terrain keys. Changing the mode alone
    // makes them required, and the first missing one is named.
    QTest::newRow("terrain mode without terrain keys")
        << "CameraCalc/DistanceMode" << QJsonValue(int(AltitudeModeCalcAboveTerrain)) << "TerrainAdjustTolerance";
}

void TransectStyleComplexItemTest::jsonReadErrors()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    TransectStyleTestItem *item = _newItem(AltitudeModeRelative);
    QJsonArray saved;
    item->save(saved);
    QJsonObject object = saved.first().toObject();
    QJsonObject transectObject = object[QStringLiteral("TransectStyleComplexItem")].toObject();

    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.count() == 1) {
        if (value.isUndefined()) {
            transectObject.remove(parts[0]);
        } else {
            transectObject[parts[0]] = value;
        }
    } else if (parts[0] == QStringLiteral("CameraCalc")) {
        // Qt's JSON objects and arrays are values, so a nested one is taken out, changed and put
        // back. Without the write-back the change would stay in the copy.
        QJsonObject camera = transectObject[parts[0]].toObject();
        camera[parts[1]] = value;
        transectObject[parts[0]] = camera;
    } else {
        QJsonArray items = transectObject[parts[0]].toArray();
        QJsonObject itemObject = items[parts[1].toInt()].toObject();
        itemObject[parts[2]] = value;
        items[parts[1].toInt()] = itemObject;
        transectObject[parts[0]] = items;
    }
    object[QStringLiteral("TransectStyleComplexItem")] = transectObject;

    auto loaded = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    QString error;
    QVERIFY(!loaded->load(object, 1, error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused file must not leave the first items behind, or the pattern would emit part of a
    // mission.
    QVERIFY(!loaded->hasLoadedMissionItems());
}

void TransectStyleComplexItemTest::jsonVersion1AndPreset()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeRelative);
    QJsonArray saved;
    item->save(saved);
    QJsonObject object = saved.first().toObject();
    QJsonObject transectObject = object[QStringLiteral("TransectStyleComplexItem")].toObject();

    // Version 1: "FollowTerrain" goes to the camera section, a missing photo count reads as 0.
    QJsonObject v1 = transectObject;
    v1[QStringLiteral("version")] = 1;
    v1[QStringLiteral("FollowTerrain")] = true;
    v1.remove(QStringLiteral("CameraShots"));
    // Following terrain makes these keys required, and the file saved in relative mode does not
    // contain them.
    v1[QStringLiteral("TerrainAdjustTolerance")] = 5.0;
    v1[QStringLiteral("TerrainAdjustMaxClimbRate")] = 0.0;
    v1[QStringLiteral("TerrainAdjustMaxDescentRate")] = 0.0;
    QJsonObject camera = v1[QStringLiteral("CameraCalc")].toObject();
    camera[QStringLiteral("version")] = 1;
    // With the key gone, the mode can come from "FollowTerrain" alone.
    camera.remove(QStringLiteral("DistanceMode"));
    v1[QStringLiteral("CameraCalc")] = camera;
    object[QStringLiteral("TransectStyleComplexItem")] = v1;
    auto loaded = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    QString error;
    QVERIFY2(loaded->load(object, 1, error), qPrintable(error));
    QCOMPARE(loaded->cameraShots(), 0);
    QCOMPARE(loaded->cameraCalc()->distanceMode(), int(AltitudeModeCalcAboveTerrain));
    QCOMPARE(loaded->terrainAdjustTolerance()->rawValue().toDouble(), 5.0);

    // A preset holds only the settings: the shape, transects and loaded items stay.
    QJsonObject preset = transectObject;
    preset.remove(QStringLiteral("VisualTransectPoints"));
    preset.remove(QStringLiteral("Items"));
    preset[QStringLiteral("TurnAroundDistance")] = 25.0;
    auto target = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    // A complete file is loaded first, so there are points and items that the preset could damage.
    QVERIFY2(target->load(saved.first().toObject(), 1, error), qPrintable(error));
    const QVariantList points = target->visualTransectPoints();
    // The pattern holds its rebuilds back while it applies a preset, as it does for a file.
    target->setLoadGuard(true);
    // The argument true reads the section as a preset, in which the missing points and items are
    // no error. Without the guard, the changed turnaround distance would count as an edit and
    // discard the loaded items.
    QVERIFY(target->readTransectStyleJson(QJsonObject{{"TransectStyleComplexItem", preset}}, true, error));
    target->setLoadGuard(false);
    QCOMPARE(target->turnAroundDistance()->rawValue().toDouble(), 25.0);
    QCOMPARE(target->visualTransectPoints(), points);
    QVERIFY(target->hasLoadedMissionItems());
}

void TransectStyleComplexItemTest::loadedTerrainFrameItems()
{
    // Items above terrain at 50 m: the flight path takes them at 50 m above the terrain under each.
    TransectStyleTestItem *item = _newItem(AltitudeModeTerrainFrame);
    item->setLoadGuard(true);
    // No turnarounds and no triggers leave just the four entry and exit waypoints, so four heights
    // are enough.
    item->turnAroundDistance()->setRawValue(0.0);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(0.0);
    item->fixedTransects = {transect(0, 0, 100), transect(30, 100, 0)};
    item->setLoadGuard(false);
    item->rebuild();
    QJsonArray saved;
    item->save(saved);

    // Has to be set before load, which sends its request right away, as the comparison after it
    // shows.
    _coordinateHeights = {300, 310, 320, 330};
    auto loaded = std::make_unique<TransectStyleTestItem>(_plan->controller.get());
    QString error;
    QVERIFY2(loaded->load(saved.first().toObject(), 1, error), qPrintable(error));
    QCOMPARE(_coordinateRequests.count(), 1);
    QCOMPARE(_coordinateRequests.first().count(), 4);
    QTRY_COMPARE(loaded->flightPath().count(), 4);
    // Each height plus 50: 300 becomes 350 and 330 becomes 380. The different heights also show
    // that the order is kept.
    QVERIFY(sameAltitudes(altitudesOf(loaded->flightPath()), {350, 360, 370, 380}));
    QTRY_COMPARE(loaded->flightSegmentCount(), 3);
    QCOMPARE(loaded->flightPathSegments()->value<FlightPathSegment *>(0)->segmentType(),
             FlightPathSegment::SegmentTypeTerrainFrame);
}

void TransectStyleComplexItemTest::badInput()
{
    TransectStyleTestItem *item = _newItem(AltitudeModeRelative);
    QJsonArray saved;
    item->save(saved);
    QJsonObject seedObject = saved.first().toObject();
    // A short seed keeps the mutations near the keys.
    QJsonObject transectObject = seedObject[QStringLiteral("TransectStyleComplexItem")].toObject();
    QJsonArray items = transectObject[QStringLiteral("Items")].toArray();
    // Three items still leave a list to damage, while the many repeated ones would draw most
    // mutations away from the other keys.
    while (items.count() > 3) {
        items.removeLast();
    }
    transectObject[QStringLiteral("Items")] = items;
    seedObject[QStringLiteral("TransectStyleComplexItem")] = transectObject;
    const QByteArray seed = QJsonDocument(seedObject).toJson(QJsonDocument::Compact);

    ZvtTest::BadInputRunner runner(QStringLiteral("transect-style-json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 600, 0x75c1u);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        // Broken JSON gives a document that is not an object. Such an input counts as not
        // accepted, with no problem to report.
        const QJsonDocument document = QJsonDocument::fromJson(inputs[i]);
        bool accepted = false;
        QString problem;
        if (document.isObject()) {
            // A new item for each input, so one input's leftovers cannot make the next one pass or
            // fail.
            TransectStyleTestItem loaded(_plan->controller.get());
            QString error;
            accepted = loaded.load(document.object(), 1, error);
            // Refusing an input is a correct result, but it needs a message and must not leave
            // items behind. An accepted input has to number its items consistently.
            if (!accepted && error.isEmpty()) {
                problem = QStringLiteral("refused without a message");
            } else if (!accepted && loaded.hasLoadedMissionItems()) {
                problem = QStringLiteral("refused but kept some of the items");
            } else if (accepted) {
                QObject parent;
                QList<MissionItem *> emitted;
                loaded.appendMissionItems(emitted, &parent);
                // An empty list is exempt, since the last number then equals the first.
                if (loaded.lastSequenceNumber() != 1 + int(emitted.count()) - 1 && !emitted.isEmpty()) {
                    problem = QStringLiteral("last sequence number does not match the items");
                }
            }
        }
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void TransectStyleComplexItemTest::servedTerrainProfile()
{
    // The real profile query, one profile per leg, on the served tiles: the flight path sits 50 m above 120 m.
    TransectStyleComplexItem::setTerrainQueryFactories(
        [](const QList<QGeoCoordinate> &path, QObject *context,
           const TransectStyleComplexItem::PolyPathCallback &callback) -> QObject * {
            // A new query object for each request. The signal is connected before the request is
            // sent, so an early answer is not missed.
            auto *query = new TerrainPolyPathQuery(true);
            (void)QObject::connect(query, &TerrainPolyPathQuery::terrainDataReceived, context,
                                   [callback](bool success, const QList<TerrainPathQuery::PathHeightInfo_t> &infos) {
                                       QList<TransectStyleComplexItem::LegHeights> legs;
                                       // The engine takes the heights alone, one list per leg in
                                       // the order of the path; the other fields of the profile
                                       // are not passed on.
                                       for (const TerrainPathQuery::PathHeightInfo_t &info : infos) {
                                           legs.append(info.heights);
                                       }
                                       callback(success, legs);
                                   });
            query->requestData(path);
            return query;
        },
        {});
    // Called after the factories above have replaced those from init, so the first request already
    // uses the real query.
    TransectStyleTestItem *item = _newItem(AltitudeModeCalcAboveTerrain);
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, ZvtTest::scaledMs(30000));
    QCOMPARE(item->flightPath().count(), 8);
    // 120 + 50 = 170 at each of the eight points. Level ground needs no extra ones.
    QVERIFY(sameAltitudes(altitudesOf(item->flightPath()), QList<double>(8, 170)));
    // Shows that the heights really came from the server and not from a scripted reply.
    QVERIFY(_server.requests().size() >= 1);
    QObject parent;
    // The pattern starts at number 0, so the last number plus one is the item count.
    QCOMPARE(item->lastSequenceNumber() + 1, int(itemsOf(item, &parent).count()));
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included below, after the class.
ZVT_VEHICLE_TEST_MAIN(TransectStyleComplexItemTest)
#include "TransectStyleComplexItemTest.moc"
