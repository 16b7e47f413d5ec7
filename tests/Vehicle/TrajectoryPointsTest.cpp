#include "Fact.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The vehicle's flight trail, fed through the vehicle's coordinateChanged signal (of the offline-editing
// vehicle, which has no link to move it otherwise).
class TrajectoryPointsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPositionIsAPoint();
    void shortStepsAreIgnored();
    void straightLegMovesTheLastPoint();
    void turnStartsANewPoint_data();
    void turnStartsANewPoint();
    void stopKeepsTheTrailAndStartClearsIt();
    void clearForgetsTheDirection();

private:
    void _moveTo(const QGeoCoordinate &coordinate) { emit _vehicle->coordinateChanged(coordinate); }
    double _flown() { return _vehicle->flightDistance()->rawValue().toDouble(); }

    Vehicle *_vehicle = nullptr;
    TrajectoryPoints *_trail = nullptr;
    const QGeoCoordinate _start{46.5, 6.5, 400};
};

void TrajectoryPointsTest::init()
{
    _vehicle = new Vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    _trail = _vehicle->trajectoryPoints();
    QVERIFY(_trail);
    _vehicle->flightDistance()->setRawValue(0);
    _trail->startTracking();
}

void TrajectoryPointsTest::cleanup()
{
    delete _vehicle;
    _vehicle = nullptr;
    _trail = nullptr;
}

void TrajectoryPointsTest::firstPositionIsAPoint()
{
    QSignalSpy added(_trail, &TrajectoryPoints::pointAdded);
    _moveTo(_start);
    QCOMPARE(added.count(), 1);
    QCOMPARE(_trail->list(), QVariantList{QVariant::fromValue(_start)});
    QCOMPARE(_flown(), 0.0);
}

void TrajectoryPointsTest::shortStepsAreIgnored()
{
    QSignalSpy added(_trail, &TrajectoryPoints::pointAdded);
    QSignalSpy updated(_trail, &TrajectoryPoints::updateLastPoint);
    _moveTo(_start);
    // 1.5 m, then 2 m from the first point: both ignored, the distance is measured from the last point taken.
    _moveTo(_start.atDistanceAndAzimuth(1.5, 0));
    _moveTo(_start.atDistanceAndAzimuth(2.0, 0));
    QCOMPARE(added.count(), 1);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(_flown(), 0.0);

    const QGeoCoordinate next = _start.atDistanceAndAzimuth(2.5, 0);
    _moveTo(next);
    QCOMPARE(added.count(), 2);
    QVERIFY(qAbs(_flown() - _start.distanceTo(next)) < 1e-6);
}

void TrajectoryPointsTest::straightLegMovesTheLastPoint()
{
    QSignalSpy added(_trail, &TrajectoryPoints::pointAdded);
    QSignalSpy updated(_trail, &TrajectoryPoints::updateLastPoint);
    _moveTo(_start);
    // Due north in 10 m steps: the second position is a new point (no direction yet), the rest move it.
    QGeoCoordinate last;
    for (int i = 1; i <= 10; ++i) {
        last = _start.atDistanceAndAzimuth(10.0 * i, 0);
        _moveTo(last);
    }
    QCOMPARE(added.count(), 2);
    QCOMPARE(updated.count(), 9);
    QCOMPARE(_trail->list().size(), 2);
    QCOMPARE(_trail->list().last().value<QGeoCoordinate>(), last);
    QCOMPARE(updated.last().at(0).value<QGeoCoordinate>(), last);
    QVERIFY(qAbs(_flown() - 100.0) < 0.01);
}

void TrajectoryPointsTest::turnStartsANewPoint_data()
{
    QTest::addColumn<double>("firstCourse");
    QTest::addColumn<double>("secondCourse");
    QTest::addColumn<bool>("newPoint");

    QTest::newRow("1 degree off") << 90.0 << 91.0 << false;
    QTest::newRow("2 degrees off") << 90.0 << 92.0 << true;
    QTest::newRow("a right angle") << 90.0 << 180.0 << true;
    // The directions are compared plainly: across north 1 degree is a turn of 359.
    QTest::newRow("across north") << 359.5 << 0.5 << true;
}

void TrajectoryPointsTest::turnStartsANewPoint()
{
    QFETCH(double, firstCourse);
    QFETCH(double, secondCourse);
    QFETCH(bool, newPoint);

    _moveTo(_start);
    const QGeoCoordinate corner = _start.atDistanceAndAzimuth(50, firstCourse);
    _moveTo(corner);
    QCOMPARE(_trail->list().size(), 2);
    _moveTo(corner.atDistanceAndAzimuth(50, secondCourse));
    QCOMPARE(_trail->list().size(), newPoint ? 3 : 2);
}

void TrajectoryPointsTest::stopKeepsTheTrailAndStartClearsIt()
{
    _moveTo(_start);
    _moveTo(_start.atDistanceAndAzimuth(20, 45));
    _trail->stopTracking();
    _moveTo(_start.atDistanceAndAzimuth(200, 200));
    QCOMPARE(_trail->list().size(), 2);

    QSignalSpy cleared(_trail, &TrajectoryPoints::pointsCleared);
    _trail->startTracking();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(_trail->list().isEmpty());
    // Starting twice does not record twice.
    _trail->startTracking();
    QSignalSpy added(_trail, &TrajectoryPoints::pointAdded);
    _moveTo(_start);
    QCOMPARE(added.count(), 1);
}

void TrajectoryPointsTest::clearForgetsTheDirection()
{
    _moveTo(_start);
    _moveTo(_start.atDistanceAndAzimuth(20, 0));
    _trail->clear();
    QVERIFY(_trail->list().isEmpty());
    // After a clear the second position is a new point again, whatever its direction.
    _moveTo(_start);
    _moveTo(_start.atDistanceAndAzimuth(20, 0));
    QCOMPARE(_trail->list().size(), 2);
}

ZVT_VEHICLE_TEST_MAIN(TrajectoryPointsTest)
#include "TrajectoryPointsTest.moc"
