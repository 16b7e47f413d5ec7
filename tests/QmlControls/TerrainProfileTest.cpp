// The terrain profile's drawing: the four line sets of a planned mission, the return-to-launch climb with the
// simulated vehicle's RTL_ALT (UDP on 127.0.0.1), inputs that must draw nothing, and a rendered window.
// This test compiles the item itself with AddressSanitizer, so a vertex written past its buffer fails it.
#include "ComplexMissionItem.h"
#include "FlightPathSegment.h"
#include "MavlinkSettings.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TerrainProfile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGGeometryNode>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// Makes the protected updatePaintNode callable, so a test can build the vertex buffers without a
// window or a render thread. The usual path is: fill a Plan, call finish(), attach a profile to
// the plan's controller, paint, then read the line sets back with vertices(). Painting with null
// makes a new node tree that the caller owns; passing the earlier root refills that tree.
class ProbeProfile : public TerrainProfile
{
public:
    QSGNode *paint(QSGNode *old = nullptr) { return updatePaintNode(old, nullptr); }
};

using Line = QList<QPointF>;

// Copies one line set out of the node tree in item pixels, where y grows downwards and a higher
// altitude has a smaller y. The enum value serves as the child index, so the nodes must be added
// in enum order. The casts are unchecked and hold only for geometry nodes with plain 2D points.
// Coordinates are stored as floats, which is why expected values are often cast to float before
// comparing.
QList<QPointF> vertices(QSGNode *root, TerrainProfile::Child child)
{
    QList<QPointF> points;
    const QSGGeometry *geometry = static_cast<QSGGeometryNode *>(root->childAtIndex(child))->geometry();
    const QSGGeometry::Point2D *data = geometry->vertexDataAsPoint2D();
    for (int i = 0; i < geometry->vertexCount(); i++) {
        points.append(QPointF(data[i].x, data[i].y));
    }
    return points;
}

// Stands for an altitude that is not known. It compares unequal even to itself, so test it with
// std::isnan.
const double kNaN = std::nan("");

// A pattern with a given length and the segments the test appends.
class TestPattern : public ComplexMissionItem
{
public:
    explicit TestPattern(PlanMasterController *master, double complexDistance)
        : ComplexMissionItem(master, false)
        , _complexDistance(complexDistance)
    {
    }

    QString patternName() const override { return QStringLiteral("Test"); }
    // Whatever length the test chose, even if it contradicts the appended segments. That lets a
    // test tell which of the two the profile used.
    double complexDistance() const override { return _complexDistance; }
    double greatestDistanceTo(const QGeoCoordinate &) const override { return 0; }
    // NaN here and in the entry and exit altitudes keeps the pattern from claiming any height of
    // its own; heights come from its segments.
    double minAMSLAltitude() const override { return kNaN; }
    double maxAMSLAltitude() const override { return kNaN; }
    bool isSingleItem() const override { return false; }
    bool load(const QJsonObject &, int, QString &) override { return false; }
    bool dirty() const override { return false; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override { return patternName(); }
    QString commandName() const override { return patternName(); }
    QString abbreviation() const override { return {}; }
    QGeoCoordinate coordinate() const override { return {}; }
    QGeoCoordinate exitCoordinate() const override { return {}; }
    double amslEntryAlt() const override { return kNaN; }
    double amslExitAlt() const override { return kNaN; }
    int sequenceNumber() const override { return 0; }
    double specifiedFlightSpeed() const override { return kNaN; }
    double specifiedGimbalYaw() const override { return kNaN; }
    double specifiedGimbalPitch() const override { return kNaN; }
    bool exitCoordinateSameAsEntry() const override { return false; }
    void setDirty(bool) override {}
    void setCoordinate(const QGeoCoordinate &) override {}
    void setSequenceNumber(int) override {}
    int lastSequenceNumber() const override { return 0; }
    void save(QJsonArray &) override {}
    QString mapVisualQML() const override { return {}; }
    void appendMissionItems(QList<MissionItem *> &, QObject *) override {}
    void applyNewAltitude(double) override {}
    double additionalTimeDelay() const override { return 0; }

private:
    double _complexDistance;
};

// One plan of simple items with their outgoing segments; the item list goes to the plan's mission controller.
struct Plan
{
    explicit Plan(Vehicle *vehicle)
        : master(vehicle)
    {
    }
    // The body runs before the members are destroyed, so the items go while the master they were
    // built with still exists. The list may have been given a parent after finish(); then that
    // parent deletes it, and deleting it here as well would free it twice.
    ~Plan()
    {
        items->clearAndDeleteContents();
        if (!items->parent()) {
            delete items;
        }
    }

    // Must stay declared before the controller reference, which is initialised from it.
    PlanMasterController master;
    MissionController &controller = *master.missionController();
    QmlObjectListModel *items = new QmlObjectListModel;

    // Appends one item and, if asked for, its outgoing segment towards the next item. Called with
    // a command alone it adds an item without a segment and returns null, which is how the tests
    // end a mission. The returned segment belongs to the item.
    FlightPathSegment *add(int command, FlightPathSegment::SegmentType type = FlightPathSegment::SegmentTypeGeneric,
                           double alt1 = kNaN, double alt2 = kNaN, double distance = 0,
                           const QVariantList &samples = {}, bool collision = false)
    {
        // Every item sits at the same coordinate. Lengths therefore come only from the distance
        // passed in, never from geometry.
        const MissionItem missionItem(0, MAV_CMD(command), MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 47, 8, 50, true,
                                      false);
        auto *item = new SimpleMissionItem(&master, false, missionItem);
        item->setParent(items);
        FlightPathSegment *segment = nullptr;
        // Either a length or a first altitude is enough. This lets tests build a segment with a
        // NaN start and a length of 100, or one with altitudes of 50 and a length of 0.
        if (distance > 0 || !std::isnan(alt1)) {
            segment = new FlightPathSegment(type, item);
            segment->setAltitudes(alt1, alt2);
            segment->setTotalDistance(distance);
            // Three samples over 100 m have two intervals of 50 m. With one sample or none the
            // divisor is held at 1, avoiding a division by zero or a negative spacing. The regular
            // and the short interval are equal here, so the samples are evenly spaced.
            segment->setTerrainHeights(samples, distance / std::max<qsizetype>(1, samples.size() - 1),
                                       distance / std::max<qsizetype>(1, samples.size() - 1));
            segment->setTerrainCollision(collision);
            item->setSimpleFlightPathSegment(segment);
        }
        items->append(item);
        return segment;
    }
    // The pattern starts without segments. A test either appends some or leaves it empty so that
    // complexDistance has to supply the length.
    TestPattern *addPattern(double complexDistance)
    {
        auto *pattern = new TestPattern(&master, complexDistance);
        pattern->setParent(items);
        items->append(pattern);
        return pattern;
    }
    // Hands the list to the controller and sets the totals by hand. The total distance has to
    // match the sum of the lengths added, or the x positions expected by the tests no longer hold.
    void finish(double totalDistance, double minAlt, double maxAlt)
    {
        controller.setVisualItems(items);
        controller.setMissionTotalDistance(totalDistance);
        controller.setMinAMSLAltitude(minAlt);
        controller.setMaxAMSLAltitude(maxAlt);
    }
};

} // namespace

// Two vehicles serve the tests: the simulated one, which knows RTL_ALT, for the return-to-launch
// cases, and an offline one for plans that need no vehicle parameters. Both live from initTestCase
// to cleanupTestCase, while plans, profiles and node trees belong to the single test. Positions
// are mostly checked exactly, from a scale worked out by hand.
class TerrainProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void noSamplesDrawsYellowAlongTheBottom();
    void nanAltitudeDrawsNoOrange();
    void samplesCollisionsAndComplexItems();
    void marginAtSeaLevel_data();
    void marginAtSeaLevel();
    void returnToLaunchClimb();
    void returnToLaunchNeedsPlannedHome();
    void nothingToScale();
    void awkwardInputsStayInTheirBuffers();
    void renderedWindow();

private:
    static ProbeProfile *_profile(MissionController *controller, double height = 100, double width = 1000);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    std::unique_ptr<Vehicle> _offline;
    QList<QPointer<ProbeProfile>> _profiles;
};

void TerrainProfileTest::initTestCase()
{
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    _sim = new ZvtSimVehicle();
    // RTL_ALT is given in centimetres, so 1500 means 15 m above home.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--autopilot", "ardupilot", "--param",
                                                     "RTL_ALT=1500:INT32"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    ParameterManager *manager = _vehicle->parameterManager();
    QVERIFY(QTest::qWaitFor([manager]() { return manager->parametersReady(); }, 60000));
    // Without this parameter the climb test would fail on its vertices with no hint at the cause.
    QVERIFY(manager->parameterExists(-1, QStringLiteral("RTL_ALT")));
    _offline = std::make_unique<Vehicle>(MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_QUADROTOR);
}

void TerrainProfileTest::cleanupTestCase()
{
    for (const QPointer<ProbeProfile> &profile : _profiles) {
        delete profile.data();
    }
    _offline.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// The caller owns the result, which has no parent item. The default size makes y a percentage of
// the altitude range. Width is only requested through visibleWidth; the item's own width is
// checked separately after painting.
ProbeProfile *TerrainProfileTest::_profile(MissionController *controller, double height, double width)
{
    auto *profile = new ProbeProfile;
    profile->setHeight(height);
    profile->setProperty("visibleWidth", width);
    profile->setMissionController(controller);
    return profile;
}

void TerrainProfileTest::noSamplesDrawsYellowAlongTheBottom()
{
    Plan plan(_offline.get());
    plan.add(22, FlightPathSegment::SegmentTypeTakeoff, 50, 60, 100);
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 60, 60, 100);
    plan.add(16);
    plan.finish(200, 50, 60);
    // Declared after the plan and before the node tree, so destruction runs tree, profile, plan
    // and the profile never outlives its controller.
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    // Lets queued calls run before the properties and the width are read.
    QCoreApplication::processEvents();

    QVERIFY(vertices(root.get(), TerrainProfile::TerrainChild).isEmpty());
    // 200 m across 1000 pixels gives 5 pixels per metre, so the segments meet at 500. Each
    // contributes its own pair of points, hence the repeated one; y is 100, the bottom edge.
    QCOMPARE(vertices(root.get(), TerrainProfile::MissingTerrainChild),
             (QList<QPointF>{{0, 100}, {500, 100}, {500, 100}, {1000, 100}}));
    // From the controller alone: 50 .. 60 with a margin of 1.
    QCOMPARE(profile->property("minAMSLAlt").toDouble(), 49.0);
    QCOMPARE(profile->property("maxAMSLAlt").toDouble(), 61.0);
    QCOMPARE(profile->property("pixelsPerMeter").toDouble(), 5.0);
    QCOMPARE(profile->width(), 1000.0);
    const QList<QPointF> orange = vertices(root.get(), TerrainProfile::FlightProfileChild);
    QCOMPARE(orange.size(), 4);
    // The range 49 to 61 spans 12 m. An altitude of 50 lies 1 m above the bottom, at y = 91.67,
    // and 60 lies 11 m above it, at y = 8.33.
    QCOMPARE(orange.at(0), QPointF(0, float(100 - 100 * (50 - 49) / 12.0)));
    QCOMPARE(orange.at(3), QPointF(1000, float(100 - 100 * (60 - 49) / 12.0)));
    QVERIFY(vertices(root.get(), TerrainProfile::CollisionChild).isEmpty());

    // The nodes are made once and refilled.
    QSGNode *again = profile->paint(root.get());
    QCOMPARE(again, root.get());
    // Still 4 and not 8: a repaint replaces the points instead of adding to them.
    QCOMPARE(vertices(root.get(), TerrainProfile::MissingTerrainChild).size(), 4);
}

void TerrainProfileTest::nanAltitudeDrawsNoOrange()
{
    Plan plan(_offline.get());
    // A flight line needs both ends, so the NaN start drops it. The terrain samples do not depend
    // on it and are still drawn.
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, kNaN, 40, 100, {10.0, 20.0, 30.0});
    plan.add(16);
    plan.finish(100, 0, 40);
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    QVERIFY(vertices(root.get(), TerrainProfile::FlightProfileChild).isEmpty());
    QCOMPARE(vertices(root.get(), TerrainProfile::TerrainChild).size(), 3);
    QVERIFY(vertices(root.get(), TerrainProfile::MissingTerrainChild).isEmpty());
}

void TerrainProfileTest::samplesCollisionsAndComplexItems()
{
    Plan plan(_offline.get());
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 20, 20, 100, {0.0, 30.0, 10.0}, true);
    TestPattern *complex = plan.addPattern(999); // its length is ignored: the segments give it
    // Owned by the pattern through its parent and freed with it.
    auto *inside = new FlightPathSegment(FlightPathSegment::SegmentTypeTerrainFrame, complex);
    inside->setAltitudes(25, 25);
    inside->setTotalDistance(100);
    inside->setTerrainHeights({5.0, 10.0, 0.0, 5.0}, 40, 20); // 0, 40, 60 (short interval), 100
    complex->flightPathSegments()->append(inside);
    // With no segments inside, this pattern's own 50 m must move everything after it along.
    plan.addPattern(50);
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 20, 20, 50);
    plan.add(21);
    plan.finish(300, 20, 25);
    // 300 pixels for 300 m, so x can be read directly as metres.
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller, 100, 300));
    std::unique_ptr<QSGNode> root(profile->paint());
    QCoreApplication::processEvents();

    const double minAlt = 0;
    // Terrain reaches from 0 to 30 m and the margin is 10 % of that, 3 m. It is added at the top
    // only, because a minimum of 0 is not lowered below sea level.
    const double maxAlt = 30 + 3;
    QCOMPARE(profile->property("minAMSLAlt").toDouble(), minAlt);
    QCOMPARE(profile->property("maxAMSLAlt").toDouble(), maxAlt);
    auto y = [&](double a) { return 100 - 100 * (a - minAlt) / (maxAlt - minAlt); };
    const QList<QPointF> green = vertices(root.get(), TerrainProfile::TerrainChild);
    // Three samples of the first segment and four of the one inside the pattern. Index 3 is thus
    // the first point of the second strip, at x = 100.
    QCOMPARE(green.size(), 7);
    QCOMPARE(green.at(1), QPointF(50, float(y(30))));
    QCOMPARE(green.at(3), QPointF(100, float(y(5))));
    QCOMPARE(green.at(4), QPointF(140, float(y(10))));
    QCOMPARE(green.at(5), QPointF(160, float(y(0))));
    // Terrain-frame flight follows the terrain at the start's clearance (20 m): 3 lines.
    const QList<QPointF> orange = vertices(root.get(), TerrainProfile::FlightProfileChild);
    // Two points for each plain segment and six for the terrain-frame one, whose four samples make
    // three lines.
    QCOMPARE(orange.size(), 2 + 6 + 2);
    // The segment starts at 25 m over terrain at 5 m, a clearance of 20 m. At 140 the terrain is
    // 10 m, so the flight line is at 30 m.
    QCOMPARE(orange.at(3), QPointF(140, float(y(30))));
    QCOMPARE(orange.at(7), QPointF(200, float(y(25))));
    // The last simple segment starts after the empty complex item's 50 m.
    QCOMPARE(orange.at(8).x(), 250.0);
    const QList<QPointF> red = vertices(root.get(), TerrainProfile::CollisionChild);
    // The flagged segment is marked over its full length at its flight altitude, not just where
    // the terrain rises above it.
    QCOMPARE(red, (QList<QPointF>{{0, float(y(20))}, {100, float(y(20))}}));
    // Only the last simple segment lacks samples. The empty pattern adds length but no
    // missing-terrain line.
    QCOMPARE(vertices(root.get(), TerrainProfile::MissingTerrainChild).size(), 2);
}

void TerrainProfileTest::marginAtSeaLevel_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("expectedMin");
    // The range is 50 m in each row, so the margin is 5 m. A minimum of -20 is kept as it is, 50
    // becomes 45, and 5 would reach exactly 0.
    QTest::newRow("below sea level keeps its minimum") << -20.0 << -20.0;
    QTest::newRow("positive lowered by the margin") << 50.0 << 45.0;
    QTest::newRow("never below 0") << 5.0 << 0.0;
}

void TerrainProfileTest::marginAtSeaLevel()
{
    QFETCH(double, low);
    QFETCH(double, expectedMin);
    Plan plan(_offline.get());
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, low, low + 50, 100);
    plan.add(16);
    plan.finish(100, low, low + 50);
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    QCoreApplication::processEvents();
    QCOMPARE(profile->property("minAMSLAlt").toDouble(), expectedMin);
    // The top always gets the margin: low + 50 for the segment's end plus 5.
    QCOMPARE(profile->property("maxAMSLAlt").toDouble(), low + 55);
}

void TerrainProfileTest::returnToLaunchClimb()
{
    Plan plan(_vehicle);
    plan.controller.setPlannedHomePosition(QGeoCoordinate(47, 8, 100));
    plan.add(22, FlightPathSegment::SegmentTypeTakeoff, 100, 110, 100);
    // This segment leads into the return-to-launch item, so its straight line from 110 to 105 is
    // replaced by climb, level flight and descent.
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 110, 105, 100, {90.0, 95.0});
    plan.add(20);
    plan.finish(200, 100, 110);
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    QCoreApplication::processEvents();

    // RTL_ALT 1500 cm above a home at 100 m: 115 m; terrain down to 90 m; 10 % of the 25 m range each side.
    const double maxAlt = 115 + 2.5;
    const double minAlt = 90 - 2.5;
    // The plan was given a maximum of only 110, so this value shows that the return altitude of
    // 115 widened the range.
    QCOMPARE(profile->property("maxAMSLAlt").toDouble(), maxAlt);
    QCOMPARE(profile->property("minAMSLAlt").toDouble(), minAlt);
    auto y = [&](double a) { return float(100 - 100 * (a - minAlt) / (maxAlt - minAlt)); };
    const QList<QPointF> orange = vertices(root.get(), TerrainProfile::FlightProfileChild);
    // The range is 30 m high: 115 m lies 27.5 m above the bottom, at y = 8.33. Climb and descent
    // are vertical, so both of their points share one x. The descent ends at 105, the segment's
    // second altitude.
    QCOMPARE(orange, (QList<QPointF>{{0, y(100)}, {500, y(110)},                  // take-off
                                     {500, y(110)}, {500, y(115)},                // climb
                                     {500, y(115)}, {1000, y(115)},               // level
                                     {1000, y(115)}, {1000, y(105)}}));           // descent
    // The terrain peaks at 95 m, below the return altitude of 115 m, so nothing is marked.
    QVERIFY(vertices(root.get(), TerrainProfile::CollisionChild).isEmpty());
    QCOMPARE(vertices(root.get(), TerrainProfile::TerrainChild).size(), 2);
}

void TerrainProfileTest::returnToLaunchNeedsPlannedHome()
{
    Plan plan(_vehicle); // RTL_ALT known, but no planned home to add it to
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 110, 105, 100);
    plan.add(20);
    plan.finish(100, 100, 110);
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    QCoreApplication::processEvents();
    // The segment falls back to one plain line from 110 to 105. The range stays 100 to 110 with a
    // margin of 1, so no return altitude has entered it.
    QCOMPARE(vertices(root.get(), TerrainProfile::FlightProfileChild).size(), 2);
    QCOMPARE(profile->property("maxAMSLAlt").toDouble(), 111.0);
}

void TerrainProfileTest::nothingToScale()
{
    {
        ProbeProfile profile; // no controller
        std::unique_ptr<QSGNode> root(profile.paint());
        // The child nodes must exist even with nothing to draw, because vertices() reads their
        // geometry without checking for null.
        for (int child = 0; child < TerrainProfile::ChildCount; child++) {
            QVERIFY(vertices(root.get(), TerrainProfile::Child(child)).isEmpty());
        }
    }
    for (const bool zeroDistance : {true, false}) {
        Plan plan(_offline.get());
        // Either case would divide by zero when scaling: a total distance of 0 for x, or terrain
        // and flight both at 50 m for y, where 10 % of nothing adds no margin.
        plan.add(16, FlightPathSegment::SegmentTypeGeneric, 50, 50, zeroDistance ? 0 : 100, {50.0, 50.0});
        plan.add(16);
        plan.finish(zeroDistance ? 0 : 100, 50, 50); // the second has an altitude range of 0
        std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
        std::unique_ptr<QSGNode> root(profile->paint());
        for (int child = 0; child < TerrainProfile::ChildCount; child++) {
            QVERIFY(vertices(root.get(), TerrainProfile::Child(child)).isEmpty());
        }
    }
}

void TerrainProfileTest::awkwardInputsStayInTheirBuffers()
{
    Plan plan(_vehicle);
    plan.controller.setPlannedHomePosition(QGeoCoordinate(47, 8, 100));
    // A single sample has no interval to draw a terrain-following line along, yet it still counts
    // as one terrain point.
    plan.add(16, FlightPathSegment::SegmentTypeTerrainFrame, 120, 120, 100, {30.0}); // one sample
    plan.add(16, FlightPathSegment::SegmentTypeTerrainFrame, kNaN, 120, 100, {30.0, 40.0, 50.0});
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 120, kNaN, 100, {}, true); // collision, no second altitude
    // Into RTL: no first altitude, terrain above the RTL altitude, and no collision flag.
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, kNaN, 110, 100, {100.0, 200.0, 300.0}, false);
    plan.add(20);
    plan.finish(400, 100, 120);
    std::unique_ptr<ProbeProfile> profile(_profile(&plan.controller));
    std::unique_ptr<QSGNode> root(profile->paint());
    // Repainting the same tree checks that refilling buffers of an earlier size stays within them
    // too.
    for (int pass = 0; pass < 3; pass++) {
        QCOMPARE(profile->paint(root.get()), root.get());
    }
    for (int child = 0; child < TerrainProfile::ChildCount; child++) {
        const QList<QPointF> points = vertices(root.get(), TerrainProfile::Child(child));
        if (child != TerrainProfile::TerrainChild) {
            // The flight, collision and missing-terrain sets are separate lines with two points
            // each, so an odd count means half a line. Terrain is a continuous strip and may have
            // any number of points.
            QCOMPARE(points.size() % 2, 0);
        }
        for (const QPointF &point : points) {
            // A NaN altitude has to drop its line; it must not end up in a vertex.
            QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
        }
    }
    // The RTL segment's terrain rises above the RTL altitude: one red line at that altitude.
    QCOMPARE(vertices(root.get(), TerrainProfile::CollisionChild).size(), 2);
    // The third segment has no samples and adds nothing to the sum.
    QCOMPARE(vertices(root.get(), TerrainProfile::TerrainChild).size(), 1 + 3 + 3);
}

void TerrainProfileTest::renderedWindow()
{
    Plan plan(_offline.get());
    plan.add(16, FlightPathSegment::SegmentTypeGeneric, 50, 60, 100);
    plan.add(16);
    plan.finish(100, 50, 60);
    // Declared after the plan, so the window and the profile inside it are destroyed while the
    // controller still exists.
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(400, 200);
    auto *profile = new TerrainProfile(window.contentItem());
    profile->setHeight(200);
    profile->setProperty("visibleWidth", 400.0);
    profile->setMissionController(&plan.controller);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The width follows visibleWidth only after a while, so the picture is taken once it has
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(profile->width(), 400.0, 10000);
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    // Wide colour limits leave room for antialiasing and for differences between renderers.
    auto isYellow = [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 90; };
    auto isGreen = [](QRgb c) { return qGreen(c) > 90 && qRed(c) < 60 && qBlue(c) < 60; };
    int yellowAtBottom = 0;
    int green = 0;
    // The grabbed image is in device pixels. On a display with a ratio of 2 it is 800 wide, the
    // scale is 2 and the bottom band covers 6 rows instead of 3.
    const double scale = image.width() / 400.0;
    for (int x = 0; x < image.width(); x++) {
        for (int y = 0; y < image.height(); y++) {
            const QRgb c = image.pixel(x, y);
            green += isGreen(c) ? 1 : 0;
            if (y >= image.height() - int(3 * scale) && isYellow(c)) {
                yellowAtBottom++;
            }
        }
    }
    // Pixels are counted, not columns, so the rows of a thicker line add up. Half the image width
    // is enough to show that the missing-terrain line was really rendered.
    QVERIFY2(yellowAtBottom > image.width() / 2, qPrintable(QString::number(yellowAtBottom)));
    // The plan has no terrain samples, so no green may appear anywhere in the image.
    QCOMPARE(green, 0);
}

ZVT_VEHICLE_TEST_MAIN(TerrainProfileTest)
#include "TerrainProfileTest.moc"
