/*
 * Checks how a vehicle turns obstacle scans into grid points and how it switches collision
 * prevention through the parameter CP_DIST. Most scans are built by scan() and handed directly to
 * the handler, while one travels over the link from the simulated vehicle to cover decoding as
 * well. A single simulated vehicle is started in initTestCase() and shared by the tests, so
 * parameter values and setpoints persist from one test to the next. The last test uses a separate
 * offline vehicle that has no parameters.
 */
#include "Fact.h"
#include "FactGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// Lets a list of points be used as a test data column.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

using Sectors = QMap<int, int>;

// Builds a scan from the few sectors that matter to a case. Keys must lie between 0 and 71, as
// they index the distance array without a check.
mavlink_obstacle_distance_t scan(const Sectors &sectors, int maxDistance, int increment, float incrementF = 0,
                                 float angleOffset = 0)
{
    mavlink_obstacle_distance_t message{};
    // The array was zeroed above, and 0 would read as a distance, so sectors that a case does not
    // name have to be marked as having no data.
    std::fill(std::begin(message.distances), std::end(message.distances), VehicleObjectAvoidance::noDataDistance);
    for (auto it = sectors.constBegin(); it != sectors.constEnd(); ++it) {
        message.distances[it.key()] = static_cast<uint16_t>(it.value());
    }
    message.min_distance = 20;
    message.max_distance = static_cast<uint16_t>(maxDistance);
    message.increment = static_cast<uint8_t>(increment);
    message.increment_f = incrementF;
    message.angle_offset = angleOffset;
    return message;
}

} // namespace

// The obstacle scan of a vehicle of the simulated PX4 vehicle, which has the parameter "CP_DIST".
class VehicleObjectAvoidanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void gridFromScan_data();
    void gridFromScan();
    void scanOnTheWire();
    void yawSetpointTurnsTheGrid();
    void startAndStopWriteTheParameter();
    void withoutTheParameterNothingHappens();

private:
    // Given to closeSimVehicle() together with _config at the end; _vehicle is only borrowed from
    // the connection.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void VehicleObjectAvoidanceTest::initTestCase()
{
    _sim = new ZvtSimVehicle();
    // CP_DIST starts at -1, which means off. startAndStopWriteTheParameter() relies on this when
    // it first expects enabled() to be false.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--param", "CP_DIST=-1"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    // Without the loaded parameters, CP_DIST could be neither read nor written by the tests.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), 30000);
}

void VehicleObjectAvoidanceTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Expected points are (cos a, sin a) times distance / maximum, where a is sector times increment
// minus the offset. Sector 18 at 5 degrees gives a = 90, and 500 of 1000 gives 0.5, hence (0,
// 0.5).
void VehicleObjectAvoidanceTest::gridFromScan_data()
{
    QTest::addColumn<Sectors>("sectors");
    QTest::addColumn<int>("maxDistance");
    QTest::addColumn<int>("increment");
    QTest::addColumn<float>("incrementF");
    QTest::addColumn<float>("angleOffset");
    QTest::addColumn<double>("expectedIncrement");
    QTest::addColumn<QList<QPointF>>("points");

    const float nan = std::nanf("");
    QTest::newRow("sector 0 at half range") << Sectors{{0, 500}} << 1000 << 5 << 0.0f << 0.0f << 5.0
                                            << QList<QPointF>{{0.5, 0}};
    QTest::newRow("sector 18 at half range") << Sectors{{18, 500}} << 1000 << 5 << 0.0f << 0.0f << 5.0
                                             << QList<QPointF>{{0, 0.5}};
    // Only sector 2 yields a point. Sector 0 lies exactly at the maximum and sector 1 has no data,
    // so both are skipped. The point sits at 10 degrees, which is pi / 18, with radius 250 / 1000.
    QTest::newRow("at the maximum and without data") << Sectors{{0, 1000}, {1, 65535}, {2, 250}} << 1000 << 5 << 0.0f
                                                     << 0.0f << 5.0
                                                     << QList<QPointF>{{0.25 * std::cos(M_PI / 18), 0.25 * std::sin(M_PI / 18)}};
    // 36 * 2.5 is 90 degrees; had the integer increment of 3 been used, the point would be at 108
    // degrees.
    QTest::newRow("increment_f overrides") << Sectors{{36, 500}} << 1000 << 3 << 2.5f << 0.0f << 2.5
                                           << QList<QPointF>{{0, 0.5}};
    // A NaN in increment_f must fall back to the integer increment, just as the zero in the next
    // row does.
    QTest::newRow("increment_f not a number") << Sectors{{18, 500}} << 1000 << 5 << nan << 0.0f << 5.0
                                              << QList<QPointF>{{0, 0.5}};
    QTest::newRow("increment_f zero") << Sectors{{18, 500}} << 1000 << 5 << 0.0f << 0.0f << 5.0
                                      << QList<QPointF>{{0, 0.5}};
    // 0 - 90 is -90 degrees, the same direction as 270, so y is negative.
    QTest::newRow("offset 90 wraps to 270") << Sectors{{0, 500}} << 1000 << 5 << 0.0f << 90.0f << 5.0
                                            << QList<QPointF>{{0, -0.5}};
    QTest::newRow("offset not a number counts as 0") << Sectors{{18, 500}} << 1000 << 5 << 0.0f << nan << 5.0
                                                     << QList<QPointF>{{0, 0.5}};
    // With a maximum of 0 there is no ratio to form, so neither sector becomes a point. The scan
    // itself still counts as received, since gridFromScan() expects available() here too.
    QTest::newRow("maximum 0 gives no points") << Sectors{{0, 0}, {5, 300}} << 0 << 5 << 0.0f << 0.0f << 5.0
                                               << QList<QPointF>{};
}

void VehicleObjectAvoidanceTest::gridFromScan()
{
    QFETCH(Sectors, sectors);
    QFETCH(int, maxDistance);
    QFETCH(int, increment);
    QFETCH(float, incrementF);
    QFETCH(float, angleOffset);
    QFETCH(double, expectedIncrement);
    QFETCH(QList<QPointF>, points);

    VehicleObjectAvoidance *avoidance = _vehicle->objectAvoidance();
    QSignalSpy changed(avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    avoidance->handleObstacleDistance(scan(sectors, maxDistance, increment, incrementF, angleOffset));
    // The handler is called directly, so the signal has arrived by now and the count can be exact:
    // one change per scan.
    QCOMPARE(changed.count(), 1);
    QVERIFY(avoidance->available());
    QCOMPARE(avoidance->distances().size(), VehicleObjectAvoidance::sectorCount);
    QCOMPARE(avoidance->increment(), expectedIncrement);
    QCOMPARE(avoidance->maxDistance(), maxDistance);
    // Compared before the loop so that the indexes are valid. It also shows that points from the
    // previous row's scan have been replaced.
    QCOMPARE(avoidance->gridSize(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        // A tolerance is needed because the cosine of 90 degrees comes out as a tiny nonzero
        // number in floating point.
        QVERIFY2(qAbs(avoidance->grid(i).x() - points.at(i).x()) < 1e-6 && qAbs(avoidance->grid(i).y() - points.at(i).y()) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2, %3").arg(i).arg(avoidance->grid(i).x()).arg(avoidance->grid(i).y())));
        QVERIFY(qAbs(avoidance->distance(i) - std::hypot(points.at(i).x(), points.at(i).y())) < 1e-6);
    }
    // Indexes outside the grid, one past the end or negative, give the origin and distance 0.
    QCOMPARE(avoidance->grid(points.size()), QPointF(0, 0));
    QCOMPARE(avoidance->grid(-1), QPointF(0, 0));
    QCOMPARE(avoidance->distance(points.size()), 0.0);
}

// Sends the scan from the simulated vehicle, so encoding, link and decoding are covered along with
// the handler. Sector 9 alone has a reading, and it lies within the range of 800.
void VehicleObjectAvoidanceTest::scanOnTheWire()
{
    VehicleObjectAvoidance *avoidance = _vehicle->objectAvoidance();
    QJsonArray distances;
    for (int i = 0; i < VehicleObjectAvoidance::sectorCount; ++i) {
        distances.append(i == 9 ? 400 : 65535);
    }
    const QJsonObject fields{{"distances", distances}, {"max_distance", 800}, {"min_distance", 30},
                             {"increment", 10}, {"angle_offset", 0}, {"sensor_type", 0}};
    QSignalSpy changed(avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    QVERIFY(_sim->send(QStringLiteral("OBSTACLE_DISTANCE"), fields));
    // Waiting for the simulated vehicle's answer runs the event loop: the scan may be taken by then.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
    QCOMPARE(avoidance->minDistance(), 30);
    QCOMPARE(avoidance->maxDistance(), 800);
    // distances() keeps the raw readings, including the marker for no data; only the grid leaves
    // those sectors out.
    QCOMPARE(avoidance->distances().at(9), 400);
    QCOMPARE(avoidance->distances().at(0), 65535);
    QCOMPARE(avoidance->gridSize(), 1);
    // Sector 9 of 10 degrees: straight ahead at 90 degrees, half the range.
    QVERIFY(qAbs(avoidance->grid(0).x()) < 1e-6);
    QVERIFY(qAbs(avoidance->grid(0).y() - 0.5) < 1e-6);
}

// A yaw setpoint of 90 degrees is subtracted from the sector angle, so sector 0 moves from (0.5,
// 0) to (0, -0.5).
void VehicleObjectAvoidanceTest::yawSetpointTurnsTheGrid()
{
    FactGroup *setpoint = _vehicle->getFactGroup(QStringLiteral("setpoint"));
    if (!setpoint || !setpoint->factExists(QStringLiteral("yaw"))) {
        QSKIP("the vehicle has no attitude setpoint group");
    }
    setpoint->getFact(QStringLiteral("yaw"))->setRawValue(90);
    _vehicle->objectAvoidance()->handleObstacleDistance(scan({{0, 500}}, 1000, 5));
    // Resetting the yaw before reading the grid shows that the angle is fixed when the scan is
    // handled, not when a point is read. It also leaves the shared vehicle at yaw 0 even if a
    // check below fails.
    setpoint->getFact(QStringLiteral("yaw"))->setRawValue(0);
    // -90 degrees, stored as 270.
    QVERIFY(qAbs(_vehicle->objectAvoidance()->grid(0).x()) < 1e-6);
    QVERIFY(qAbs(_vehicle->objectAvoidance()->grid(0).y() + 0.5) < 1e-6);
}

void VehicleObjectAvoidanceTest::startAndStopWriteTheParameter()
{
    VehicleObjectAvoidance *avoidance = _vehicle->objectAvoidance();
    QVERIFY(!avoidance->enabled());

    QSignalSpy changed(avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    // The number of events so far is passed to waitForEvent(), so that a param-set recorded
    // earlier is not taken for the answer to this call.
    int events = int(_sim->events().size());
    avoidance->start(300);
    // The signal comes from start() itself, before the simulated vehicle has reported the write.
    QCOMPARE(changed.count(), 1);
    auto set = _sim->waitForEvent(QStringLiteral("param-set"), 10000, events);
    QVERIFY(set);
    QCOMPARE(set->value(QStringLiteral("name")).toString(), QStringLiteral("CP_DIST"));
    QCOMPARE(set->value(QStringLiteral("value")).toDouble(), 300.0);
    QVERIFY(avoidance->enabled());
    // Lets the write finish before the next one begins, so the two cannot overlap.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), 10000);

    // 0 still counts as on.
    events = int(_sim->events().size());
    avoidance->start(0);
    QVERIFY(_sim->waitForEvent(QStringLiteral("param-set"), 10000, events));
    QVERIFY(avoidance->enabled());
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), 10000);

    events = int(_sim->events().size());
    avoidance->stop();
    // One signal each for start(300), start(0) and stop().
    QCOMPARE(changed.count(), 3);
    set = _sim->waitForEvent(QStringLiteral("param-set"), 10000, events);
    QVERIFY(set);
    // Stopping writes -1 and not 0, because 0 still means enabled.
    QCOMPARE(set->value(QStringLiteral("value")).toDouble(), -1.0);
    QVERIFY(!avoidance->enabled());
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), 10000);
}

// An offline vehicle has the avoidance object but no CP_DIST, so start() and stop() must neither
// emit the signal nor report the feature as enabled. With no scan received, the grid is empty as
// well.
void VehicleObjectAvoidanceTest::withoutTheParameterNothingHappens()
{
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    VehicleObjectAvoidance *avoidance = offline.objectAvoidance();
    QVERIFY(avoidance);
    QVERIFY(!avoidance->available());
    QCOMPARE(avoidance->gridSize(), 0);
    QSignalSpy changed(avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    avoidance->start(300);
    avoidance->stop();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!avoidance->enabled());
}

ZVT_VEHICLE_TEST_MAIN(VehicleObjectAvoidanceTest)

#include "VehicleObjectAvoidanceTest.moc"
