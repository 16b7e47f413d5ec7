/*
 * Drives a connected vehicle with MAVLink messages and checks what it makes of them: a trail,
 * camera points, an orbit circle and answers to PING. init creates the peer, connects the vehicle
 * and waits until the initial connection is complete. The tests of trail, camera and orbit use
 * _inject, which calls the vehicle's receiving method directly, so results can be checked on the
 * next line. The ping tests send through the peer instead, because the answer has to travel back
 * to it. ShapeHooks is installed once, before the first vehicle, and supplies the circle and point
 * objects.
 */
#include "Fact.h"
#include "QmlObjectListModel.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Stands in for the map shapes of a later layer: plain objects with the properties the vehicle uses.
class ShapeHooks : public ZvtVehicleHooks
{
public:
    // A plain QObject accepts any property name as a dynamic property, so these names must match
    // the ones used by the vehicle and the tests. The radius fact is a child of the circle and is
    // deleted with it.
    QObject *createMapCircle(QObject *parent) override
    {
        auto *circle = new QObject(parent);
        auto *radius = new Fact(0, QStringLiteral("Radius"), FactMetaData::valueTypeDouble, circle);
        circle->setProperty("radius", QVariant::fromValue(radius));
        // Both start values are the opposite of what the first message in orbitStatus must
        // produce, so that test cannot pass on untouched defaults.
        circle->setProperty("clockwiseRotation", true);
        circle->setProperty("showRotation", false);
        return circle;
    }
    QObject *createCoordinateObject(const QGeoCoordinate &coordinate, QObject *parent) override
    {
        auto *point = new QObject(parent);
        point->setProperty("coordinate", QVariant::fromValue(coordinate));
        return point;
    }
};

// Apart from the armed flag, the heartbeats are identical, so a change in the vehicle's behaviour
// between two of them comes from arming or disarming.
mavlink_message_t heartbeat(bool armed)
{
    mavlink_heartbeat_t heartbeat{};
    heartbeat.type = MAV_TYPE_QUADROTOR;
    heartbeat.autopilot = MAV_AUTOPILOT_PX4;
    heartbeat.base_mode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | (armed ? MAV_MODE_FLAG_SAFETY_ARMED : 0);
    heartbeat.custom_mode = 0x10000;
    heartbeat.system_status = MAV_STATE_STANDBY;
    heartbeat.mavlink_version = 3;
    return VehicleTest::pack(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 1, 1);
}

// Latitude and longitude are sent as integers in units of 1e-7 degrees, so 46.5 becomes 465000000;
// even 180 degrees fits into 32 bits. The altitude is in millimetres, which makes it 400 m.
mavlink_message_t globalPosition(const QGeoCoordinate &coordinate)
{
    mavlink_global_position_int_t position{};
    position.lat = int32_t(qRound(coordinate.latitude() * 1e7));
    position.lon = int32_t(qRound(coordinate.longitude() * 1e7));
    position.alt = 400000;
    return VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position, 1, 1);
}

// The sign of the radius carries the direction of flight: positive is clockwise and negative is
// counter-clockwise.
mavlink_message_t orbitExecutionStatus(float radius, double latitude, double longitude)
{
    mavlink_orbit_execution_status_t status{};
    status.radius = radius;
    status.x = int32_t(qRound(latitude * 1e7));
    status.y = int32_t(qRound(longitude * 1e7));
    return VehicleTest::pack(MAVLINK_MSG_ID_ORBIT_EXECUTION_STATUS, status, 1, 1);
}

// A result of 1 reports a picture taken, 0 a failed attempt. The altitude is in millimetres, so
// 410500 is 410.5 m, and the sender is the camera and not the autopilot.
mavlink_message_t imageCaptured(int8_t result, int32_t index)
{
    mavlink_camera_image_captured_t captured{};
    captured.lat = 465000000;
    captured.lon = 65000000;
    captured.alt = 410500;
    captured.image_index = index;
    captured.capture_result = result;
    return VehicleTest::pack(MAVLINK_MSG_ID_CAMERA_IMAGE_CAPTURED, captured, 1, MAV_COMP_ID_CAMERA);
}

// Here the altitude is a float in metres, unlike the millimetres of the image message. The
// position differs too, so a test can tell which message made a point.
mavlink_message_t cameraFeedback(uint16_t index)
{
    mavlink_camera_feedback_t feedback{};
    feedback.lat = 465100000;
    feedback.lng = 65100000;
    feedback.alt_msl = 420.5f;
    feedback.img_idx = index;
    return VehicleTest::pack(MAVLINK_MSG_ID_CAMERA_FEEDBACK, feedback, 1, 1);
}

// Sent from the onboard computer's component, so the test can see whether the answer goes back to
// the sender rather than to the autopilot.
mavlink_message_t pingRequest(uint32_t seq, uint8_t targetSystem, uint8_t targetComponent)
{
    mavlink_ping_t ping{};
    ping.time_usec = 1234567890123ull;
    ping.seq = seq;
    ping.target_system = targetSystem;
    ping.target_component = targetComponent;
    return VehicleTest::pack(MAVLINK_MSG_ID_PING, ping, 1, MAV_COMP_ID_ONBOARD_COMPUTER);
}

} // namespace

// The vehicle's flight trail on arming, its camera trigger points, the orbit it flies and its answer to PING,
// with a vehicle behind a real UDP link.
class VehicleTelemetryServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void trailFollowsArming();
    void cameraTriggerPoints();
    void orbitStatus();
    void orbitTimesOut();
    void pingToEverybodyIsAnswered();
    void pingToSomeoneElseIsNot_data();
    void pingToSomeoneElseIsNot();

private:
    // Skips the socket but passes the peer's link, so the vehicle sees the message as coming from
    // its own connection.
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }

    ShapeHooks _hooks;
    // The peer belongs to the test. The vehicle does not: cleanup only drops the pointer and waits
    // for the vehicle to go away.
    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
};

void VehicleTelemetryServicesTest::initTestCase()
{
    ZvtVehicleHooks::setInstance(&_hooks);
}

void VehicleTelemetryServicesTest::init()
{
    _peer = new VehicleTestPeer();
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(_vehicle);
    // The link's traffic needs the event loop, which this macro runs. If the check fails, Qt Test
    // skips the test function.
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
}

void VehicleTelemetryServicesTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    // The next test connects a vehicle with the same id, so this one has to be gone first.
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void VehicleTelemetryServicesTest::trailFollowsArming()
{
    TrajectoryPoints *trail = _vehicle->trajectoryPoints();
    QVERIFY(_vehicle->property("trajectoryPoints").value<QObject *>() == trail);
    const QGeoCoordinate start(46.5, 6.5, 400);

    // Not armed: no trail.
    _inject(globalPosition(start));
    QVERIFY(trail->list().isEmpty());

    QSignalSpy cleared(trail, &TrajectoryPoints::pointsCleared);
    _inject(heartbeat(true));
    QCOMPARE(cleared.count(), 1);
    // The distance counts from the first position after arming, not from the start: 30 m on to the
    // second position and 40 m east to the third make 70. The tolerance absorbs the rounding of
    // coordinates.
    _inject(globalPosition(start.atDistanceAndAzimuth(30, 0)));
    _inject(globalPosition(start.atDistanceAndAzimuth(60, 0)));
    _inject(globalPosition(start.atDistanceAndAzimuth(60, 0).atDistanceAndAzimuth(40, 90)));
    QCOMPARE(trail->list().size(), 3);
    const double flown = _vehicle->flightDistance()->rawValue().toDouble();
    QVERIFY2(qAbs(flown - 70.0) < 0.5, qPrintable(QString::number(flown)));

    // Disarmed: the trail stays and stops growing; armed again: it starts afresh, and so does the distance.
    _inject(heartbeat(false));
    _inject(globalPosition(start));
    QCOMPARE(trail->list().size(), 3);
    _inject(heartbeat(true));
    QVERIFY(trail->list().isEmpty());
    QCOMPARE(_vehicle->flightDistance()->rawValue().toDouble(), 0.0);
}

void VehicleTelemetryServicesTest::cameraTriggerPoints()
{
    QmlObjectListModel *points = _vehicle->cameraTriggerPoints();
    _inject(imageCaptured(0, 1));
    QCOMPARE(points->count(), 0);
    _inject(imageCaptured(1, 2));
    QCOMPARE(points->count(), 1);
    QCOMPARE(points->get(0)->property("coordinate").value<QGeoCoordinate>(), QGeoCoordinate(46.5, 6.5, 410.5));
    _inject(cameraFeedback(3));
    // A repeated image index is not filtered out: one point from the image message plus two from
    // the feedback make 3.
    _inject(cameraFeedback(3));
    QCOMPARE(points->count(), 3);
    QCOMPARE(points->get(2)->property("coordinate").value<QGeoCoordinate>(), QGeoCoordinate(46.51, 6.51, 420.5));

    // Arming starts a new set of pictures; the old points go.
    QPointer<QObject> first = points->get(0);
    _inject(heartbeat(true));
    QCOMPARE(points->count(), 0);
    QTRY_VERIFY(first.isNull());
}

void VehicleTelemetryServicesTest::orbitStatus()
{
    QObject *circle = _vehicle->orbitMapCircle();
    QVERIFY(circle);
    QSignalSpy active(_vehicle, &Vehicle::orbitActiveChanged);

    // -50 must arrive as a radius of 50 with the clockwise flag cleared.
    _inject(orbitExecutionStatus(-50, 46.52, 6.53));
    QVERIFY(_vehicle->orbitActive());
    QCOMPARE(active.count(), 1);
    QCOMPARE(circle->property("radius").value<Fact *>()->rawValue().toDouble(), 50.0);
    QCOMPARE(circle->property("clockwiseRotation").toBool(), false);
    QCOMPARE(circle->property("showRotation").toBool(), true);
    QCOMPARE(circle->property("center").value<QGeoCoordinate>(), QGeoCoordinate(46.52, 6.53));

    // The new values go into the same circle. As the orbit was already active, no second signal
    // may follow.
    _inject(orbitExecutionStatus(80, 46.52, 6.53));
    QCOMPARE(circle->property("radius").value<Fact *>()->rawValue().toDouble(), 80.0);
    QCOMPARE(circle->property("clockwiseRotation").toBool(), true);
    QCOMPARE(active.count(), 1);
}

void VehicleTelemetryServicesTest::orbitTimesOut()
{
    QSignalSpy active(_vehicle, &Vehicle::orbitActiveChanged);
    const int timeout = Vehicle::orbitTelemetryTimeoutMsecs;
    _inject(orbitExecutionStatus(60, 46.52, 6.53));
    QVERIFY(_vehicle->orbitActive());
    // A message before the time is up starts it again.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->orbitTelemetryRemainingMsecs() < timeout / 2, timeout);
    QVERIFY(_vehicle->orbitActive());
    _inject(orbitExecutionStatus(60, 46.52, 6.53));
    QVERIFY(_vehicle->orbitTelemetryRemainingMsecs() > timeout / 2);
    QCOMPARE(active.count(), 1);

    // Without messages the orbit ends, once.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->orbitActive(), VehicleTest::protocolDeadline(timeout));
    // One signal for the start and one for the end; the message in between added none.
    QCOMPARE(active.count(), 2);
    QCOMPARE(active.last().at(0).toBool(), false);
    QCOMPARE(_vehicle->orbitTelemetryRemainingMsecs(), -1);
    // The circle keeps its values for the next orbit, which the next message starts.
    QCOMPARE(_vehicle->orbitMapCircle()->property("radius").value<Fact *>()->rawValue().toDouble(), 60.0);
    _inject(orbitExecutionStatus(60, 46.52, 6.53));
    QCOMPARE(active.count(), 3);
    QVERIFY(_vehicle->orbitActive());
}

void VehicleTelemetryServicesTest::pingToEverybodyIsAnswered()
{
    // Removes earlier traffic, so that waitFor can only match an answer to this request.
    _peer->clearReceived();
    _peer->send(pingRequest(42, 0, 0));
    const auto answer = _peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_PING; });
    QVERIFY(answer);
    mavlink_ping_t ping;
    mavlink_msg_ping_decode(&*answer, &ping);
    // Sequence number and time must come back unchanged, as the sender needs them to match the
    // answer and work out the delay.
    QCOMPARE(ping.seq, 42u);
    QCOMPARE(ping.time_usec, 1234567890123ull);
    QCOMPARE(int(ping.target_system), 1);
    QCOMPARE(int(ping.target_component), int(MAV_COMP_ID_ONBOARD_COMPUTER));
    QCOMPARE(int(answer->sysid), 255);
    QCOMPARE(int(answer->compid), int(MAV_COMP_ID_MISSIONPLANNER));
}

// A request is meant for everybody only if both targets are 0. The last two rows have a single 0
// each, and even the station's own ids in the first row must bring no answer.
void VehicleTelemetryServicesTest::pingToSomeoneElseIsNot_data()
{
    QTest::addColumn<int>("targetSystem");
    QTest::addColumn<int>("targetComponent");

    QTest::newRow("to the station") << 255 << 190;
    QTest::newRow("to a system, any component") << 255 << 0;
    QTest::newRow("to a component of any system") << 0 << 1;
}

void VehicleTelemetryServicesTest::pingToSomeoneElseIsNot()
{
    QFETCH(int, targetSystem);
    QFETCH(int, targetComponent);

    _peer->clearReceived();
    _peer->send(pingRequest(7, uint8_t(targetSystem), uint8_t(targetComponent)));
    // A request to everybody afterwards is the barrier: its answer comes, the first one's never.
    _peer->send(pingRequest(8, 0, 0));
    QVERIFY(_peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_PING; }));
    const QList<mavlink_message_t> answers = _peer->received(MAVLINK_MSG_ID_PING);
    // Exactly one answer, carrying sequence number 8, shows that request 7 was passed over and not
    // merely answered late.
    QCOMPARE(answers.size(), 1);
    mavlink_ping_t ping;
    mavlink_msg_ping_decode(&answers.first(), &ping);
    QCOMPARE(ping.seq, 8u);
}

ZVT_VEHICLE_TEST_MAIN(VehicleTelemetryServicesTest)
#include "VehicleTelemetryServicesTest.moc"
