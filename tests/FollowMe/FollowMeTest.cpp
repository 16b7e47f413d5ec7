/*
 * Checks how a position record becomes a motion report, and which vehicles are sent that report
 * under each value of the followTarget setting. The reports test feeds a position, connects one
 * peer per vehicle, brings each into its flight mode and home state, and switches the setting on
 * last; it then counts timer ticks and reads what each peer received. The last test repeats the
 * streaming case with a simulated vehicle. FollowMe, the settings and the position manager are
 * shared by all tests, so the setting goes back to 0 at the end and cleanup removes the vehicles.
 */
#include "AppSettings.h"
#include "Fact.h"
#include "FollowMe.h"
#include "GCSMotionReport.h"
#include "MAVLinkProtocol.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtPositionManager.h"
#include "ZvtTestApplication.h"
#include "ZvtPositionFix.h"
#include "ZvtSimVehicle.h"
#include "ZvtTimerScale.h"

#include <QtPositioning/QGeoPositionInfo>
#include <QtTest/QtTest>

#include <cmath>

using ZvtTest::positionFix;

namespace {

// Custom mode numbers sent in the ArduPilot heartbeats; reports() checks that the vehicle takes 23
// as its follow mode and 0 as a different one.
constexpr uint32_t kCopterFollowMode = 23;
constexpr uint32_t kCopterStabilizeMode = 0;

} // namespace

// Follow-me: the motion report of a position record, and which vehicles get it in which message under each
// setting, every report interval.
class FollowMeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void motionReport_data();
    void motionReport();
    void reports_data();
    void reports();
    void simulatedVehicleFollows();

private:
    // Owned here and deleted by cleanup, also when a test returns early. The peer at index i
    // belongs to vehicle id i + 1.
    QList<VehicleTestPeer *> _peers;
};

void FollowMeTest::initTestCase()
{
    // The product's report interval; the test runs it scaled.
    QCOMPARE(FollowMe::kReportIntervalMs, 250);
    FollowMe::instance()->init();
    // The tests run on an instance initialised twice, so their results hold for a repeated init as
    // well.
    FollowMe::instance()->init();
}

// Waits until the vehicles are gone, because the next row uses the same vehicle ids and link names
// again.
void FollowMeTest::cleanup()
{
    qDeleteAll(_peers);
    _peers.clear();
    QVERIFY(VehicleTest::waitForNoVehicles());
}

// latInt is in units of 1e-7 degrees, and accuracy lists the three pos_std_dev values. In
// capabilities, 0x01 is set in each row, 0x10 comes with a direction, and 0x02 is added when there
// is a ground speed too.
void FollowMeTest::motionReport_data()
{
    QTest::addColumn<QGeoPositionInfo>("info");
    QTest::addColumn<int>("latInt");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<QList<double>>("accuracy");
    QTest::addColumn<int>("capabilities");

    using A = QGeoPositionInfo;
    QTest::newRow("coordinate only") << positionFix({47.1, 8.2, 400}, {}) << 471000000 << 0.0 << 0.0 << 0.0 << 0.0
                                     << QList<double>{0, 0, 0} << 0x01;
    // Speed is split by direction: north is 2 * cos(90°) = 0 and east is 2 * sin(90°) = 2. The
    // bits are 0x01 + 0x02 + 0x10 = 0x13.
    QTest::newRow("direction 90, speed 2") << positionFix({47.1, 8.2, 400}, {{A::Direction, 90}, {A::GroundSpeed, 2}})
                                           << 471000000 << 90.0 << 0.0 << 2.0 << 0.0 << QList<double>{0, 0, 0} << 0x13;
    // Without a speed the heading is still reported, but both velocities stay 0 and bit 0x02 stays
    // clear.
    QTest::newRow("direction without speed") << positionFix({47.1, 8.2, 400}, {{A::Direction, 45}}) << 471000000
                                             << 45.0 << 0.0 << 0.0 << 0.0 << QList<double>{0, 0, 0} << 0x11;
    // -33.12345678 degrees is -331234567.8 units; cutting off the fraction gives -331234567, where
    // rounding would give -331234568.
    QTest::newRow("latitude truncated") << positionFix({-33.12345678, 8.2, 400}, {}) << -331234567 << 0.0 << 0.0
                                        << 0.0 << 0.0 << QList<double>{0, 0, 0} << 0x01;
    // The horizontal accuracy 3 fills the first two entries and the vertical accuracy 5 the third.
    // A vertical speed alone does not set the velocity bit.
    QTest::newRow("accuracies and climb")
        << positionFix({47.1, 8.2, 400},
                       {{A::HorizontalAccuracy, 3}, {A::VerticalAccuracy, 5}, {A::VerticalSpeed, 1.5}})
        << 471000000 << 0.0 << 0.0 << 0.0 << 1.5 << QList<double>{3, 3, 5} << 0x01;
}

void FollowMeTest::motionReport()
{
    QFETCH(QGeoPositionInfo, info);
    QFETCH(int, latInt);
    QFETCH(double, heading);
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(double, vertical);
    QFETCH(QList<double>, accuracy);
    QFETCH(int, capabilities);

    uint8_t bits = 0;
    const GCSMotionReport report = FollowMe::motionReport(info, bits);
    QCOMPARE(report.lat_int, latInt);
    // Longitude and altitude are the same in all rows, hence no columns for them: 8.2 degrees is
    // 82000000 units.
    QCOMPARE(report.lon_int, 82000000);
    QCOMPARE(report.altMetersAMSL, 400.0);
    QCOMPARE(report.headingDegrees, heading);
    // Compared with a tolerance, since the cosine of 90 degrees in floating point is a tiny number
    // and not exactly 0.
    QVERIFY(std::fabs(report.vxMetersPerSec - north) < 1e-9);
    QVERIFY(std::fabs(report.vyMetersPerSec - east) < 1e-9);
    QCOMPARE(report.vzMetersPerSec, vertical);
    QCOMPARE((QList<double>{report.pos_std_dev[0], report.pos_std_dev[1], report.pos_std_dev[2]}), accuracy);
    QCOMPARE(int(bits), capabilities);
}

// mode is the setting: 0 never, 1 always, 2 while a vehicle is in its follow mode. following has
// one entry per vehicle and so sets how many are connected. expected holds the message id for each
// vehicle, 0 for none, and failures counts the messages about a missing home position.
void FollowMeTest::reports_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<bool>>("following");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("fix");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("failures");

    const int px4 = MAV_AUTOPILOT_PX4;
    const int apm = MAV_AUTOPILOT_ARDUPILOTMEGA;
    const int followTarget = MAVLINK_MSG_ID_FOLLOW_TARGET;
    const int globalPosition = MAVLINK_MSG_ID_GLOBAL_POSITION_INT;
    QTest::newRow("Always: PX4 gets FOLLOW_TARGET") << px4 << 1 << QList<bool>{false} << false << true
                                                    << QList<int>{followTarget} << 0;
    // Follow mode, home and fix are all present, so the silence can come from the setting alone.
    QTest::newRow("Never: nothing") << apm << 0 << QList<bool>{true} << true << true << QList<int>{0} << 0;
    // One follower is enough to run the timer, yet the vehicle that is not following must still
    // get nothing.
    QTest::newRow("follow mode: only the second vehicle") << apm << 2 << QList<bool>{false, true} << true << true
                                                          << QList<int>{0, globalPosition} << 0;
    QTest::newRow("follow mode, nobody following: nothing") << apm << 2 << QList<bool>{false} << true << true
                                                            << QList<int>{0} << 0;
    QTest::newRow("Always, no fix: nothing") << px4 << 1 << QList<bool>{false} << false << false << QList<int>{0} << 0;
    QTest::newRow("ArduPilot with home: GLOBAL_POSITION_INT") << apm << 1 << QList<bool>{false} << true << true
                                                              << QList<int>{globalPosition} << 0;
    QTest::newRow("ArduPilot without home: told once") << apm << 1 << QList<bool>{false} << false << true
                                                       << QList<int>{0} << 1;
}

void FollowMeTest::reports()
{
    QFETCH(int, autopilot);
    QFETCH(int, mode);
    QFETCH(QList<bool>, following);
    QFETCH(bool, home);
    QFETCH(bool, fix);
    QFETCH(QList<int>, expected);
    QFETCH(int, failures);
    // The waits are for ticks of the report timer.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());

    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    // Messages of earlier rows would otherwise be counted in the failures below.
    app->clearAppMessages();
    // Reporting stays off while the vehicles are set up. Otherwise a tick before the home position
    // arrives could already raise the failure message.
    SettingsManager::instance()->appSettings()->followTarget()->setRawValue(0);
    ZvtPositionManager::instance()->_positionUpdated(
        fix ? positionFix({-33.12345678, 151.25, 30},
                          {{QGeoPositionInfo::Direction, 90}, {QGeoPositionInfo::GroundSpeed, 2}})
            : QGeoPositionInfo());

    QList<Vehicle *> vehicles;
    for (int i = 0; i < following.size(); ++i) {
        auto *peer = new VehicleTestPeer(QStringLiteral("FollowLink%1").arg(i));
        peer->setRefuseCommands(true);
        _peers.append(peer);
        Vehicle *vehicle = VehicleTest::connectVehicle(peer, i + 1, uint8_t(autopilot));
        QVERIFY(vehicle);
        vehicles.append(vehicle);
        // Only ArduPilot rows send a flight mode; the PX4 rows use "always", where following plays
        // no part.
        if (autopilot == MAV_AUTOPILOT_ARDUPILOTMEGA) {
            mavlink_heartbeat_t heartbeat{};
            heartbeat.type = MAV_TYPE_QUADROTOR;
            heartbeat.autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
            // This flag tells the receiver that custom_mode holds a valid mode number.
            heartbeat.base_mode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED;
            heartbeat.custom_mode = following[i] ? kCopterFollowMode : kCopterStabilizeMode;
            heartbeat.mavlink_version = 3;
            peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, uint8_t(i + 1)));
            // Waits until the vehicle has taken over the mode, because the timer state checked
            // further down depends on it.
            QTRY_VERIFY2(following[i] == (vehicle->flightMode() == vehicle->followFlightMode()),
                         qPrintable(vehicle->flightMode() + QStringLiteral(" / ") + vehicle->followFlightMode()));
        }
        if (home) {
            // In MAVLink units, 1e-7 degrees and millimetres: -33.1, 151.2 and 20 m.
            mavlink_home_position_t position{};
            position.latitude = -331000000;
            position.longitude = 1512000000;
            position.altitude = 20000;
            peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, position, uint8_t(i + 1)));
            QTRY_VERIFY(vehicle->homePosition().isValid());
        }
    }

    SettingsManager::instance()->appSettings()->followTarget()->setRawValue(mode);
    auto *timer = FollowMe::instance()->findChild<QTimer *>();
    QVERIFY(timer);
    // Read right after the setting changes, without waiting, so the change has to act at once.
    // "Always" runs the timer even without a fix or a home position; those are missed at the tick,
    // not at the start.
    QCOMPARE(timer->isActive(), mode == 1 || (mode == 2 && following.contains(true)));
    if (timer->isActive()) {
        // The interval is compared after scaling, as the shortened timer scale is in force here.
        QCOMPARE(timer->interval(), ZvtTimerScale::ms(FollowMe::kReportIntervalMs));
        // Three reports' worth of ticks.
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, ZvtTest::scaledMs(5000));
    }

    for (int i = 0; i < _peers.size(); ++i) {
        QVERIFY(_peers[i]->sync());
        const QList<mavlink_message_t> followTargets = _peers[i]->received(MAVLINK_MSG_ID_FOLLOW_TARGET);
        const QList<mavlink_message_t> globalPositions = _peers[i]->received(MAVLINK_MSG_ID_GLOBAL_POSITION_INT);
        // An expected id of 0 differs from both message ids, so both lists must then be empty;
        // otherwise exactly the named one has content.
        QCOMPARE(followTargets.isEmpty(), expected[i] != MAVLINK_MSG_ID_FOLLOW_TARGET);
        QCOMPARE(globalPositions.isEmpty(), expected[i] != MAVLINK_MSG_ID_GLOBAL_POSITION_INT);
        if (!followTargets.isEmpty()) {
            // At least three ticks have passed, so two messages show that the report is repeated
            // and not sent just once.
            QVERIFY(followTargets.size() >= 2);
            mavlink_follow_target_t target;
            mavlink_msg_follow_target_decode(&followTargets.last(), &target);
            QCOMPARE(target.lat, -331234567);
            QCOMPARE(target.lon, 1512500000);
            QCOMPARE(int(target.est_capabilities), 0x13);
            QCOMPARE(followTargets.last().compid, uint8_t(190));
        }
        if (!globalPositions.isEmpty()) {
            mavlink_global_position_int_t position;
            mavlink_msg_global_position_int_decode(&globalPositions.last(), &position);
            QCOMPARE(position.lat, -331234567);
            // The heading field counts hundredths of a degree: 90 degrees is 9000.
            QCOMPARE(position.hdg, uint16_t(9000));
        }
    }
    // In the row without a home position the count is 1 although several ticks passed, so the
    // message is not repeated on each tick.
    QCOMPARE(int(app->appMessageTexts().count(QStringLiteral("Follow failed: Home position not set."))), failures);
    SettingsManager::instance()->appSettings()->followTarget()->setRawValue(0);
    QVERIFY(!timer->isActive());
}

void FollowMeTest::simulatedVehicleFollows()
{
    // "Always" streams FOLLOW_TARGET to a PX4 vehicle, from the station's id and component 190.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    auto *sim = new ZvtSimVehicle;
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(*sim, {QStringLiteral("--autopilot"),
                                                                             QStringLiteral("px4")});
    // Closes the link on every way out, including a failed check below. sim is handed over here
    // and not deleted elsewhere in this test.
    const auto close = qScopeGuard([&config, &sim]() { (void)VehicleTest::closeSimVehicle(config, sim); });
    QVERIFY(config);
    QVERIFY(VehicleTest::waitForVehicle(1, 10000));
    ZvtPositionManager::instance()->_positionUpdated(
        positionFix({-33.12345678, 151.25, 30}, {{QGeoPositionInfo::Direction, 45}}));
    SettingsManager::instance()->appSettings()->followTarget()->setRawValue(1);
    // Guards run in reverse order, so reporting is switched off before the simulated vehicle is
    // closed.
    const auto never = qScopeGuard([]() { SettingsManager::instance()->appSettings()->followTarget()->setRawValue(0); });

    // The predicate ignores the message it is given and asks for two received ones, so the result
    // also proves that the stream repeats.
    const auto second = sim->waitForMessage(QStringLiteral("FOLLOW_TARGET"), ZvtTest::scaledMs(5000),
                                            [sim](const ZvtSimVehicle::Message &) {
                                                return sim->received(QStringLiteral("FOLLOW_TARGET")).size() >= 2;
                                            });
    QVERIFY(second);
    QCOMPARE(second->sysid, MAVLinkProtocol::getSystemId());
    QCOMPARE(second->compid, 190);
    QCOMPARE(int(second->number(QStringLiteral("lat"))), -331234567);
    QCOMPARE(int(second->number(QStringLiteral("lon"))), 1512500000);
    // Position and heading, no velocity without a ground speed.
    QCOMPARE(int(second->number(QStringLiteral("est_capabilities"))), 0x11);
}

ZVT_VEHICLE_TEST_MAIN(FollowMeTest)
#include "FollowMeTest.moc"
