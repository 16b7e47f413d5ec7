/*
 * Connects a simulated ArduPilot quadrotor, builds a small plan that ends in a return to launch,
 * and checks the altitude the mission controller gives the flight path back home. The hooks are
 * installed for the whole run, while the vehicle and the plan live inside the one test. The
 * vehicle must have its parameters and its own plan download behind it before the plan is edited,
 * and the plan is destroyed before the link is closed.
 */
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "PlanTestHooks.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The return leg's altitude from the vehicle's return altitude parameter, against the simulated ArduPilot vehicle.
class MissionControllerRtlSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void returnAltitudeFromParameter();

private:
    PlanTestHooks *_hooks = nullptr;
};

void MissionControllerRtlSimTest::initTestCase()
{
    _hooks = new PlanTestHooks;
    ZvtVehicleHooks::setInstance(_hooks);
}

void MissionControllerRtlSimTest::cleanupTestCase()
{
    // Detached before the delete, so that the global hook pointer does not refer to a freed
    // object.
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

void MissionControllerRtlSimTest::returnAltitudeFromParameter()
{
    auto *sim = new ZvtSimVehicle();
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, {"--rate", "0", "--autopilot", "ardupilot", "--type", "quadrotor", "--param", "RTL_ALT=3000:INT16"},
        QStringLiteral("RtlSimLink"));
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    // The vehicle's own (empty) plan would otherwise arrive in the middle of the edits below.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete() && vehicle->initialPlanRequestComplete(),
                             ZvtTest::scaledMs(30000));

    {
        PlanMasterController plan;
        plan.start();
        MissionController *mission = plan.missionController();
        QCOMPARE(plan.managerVehicle(), vehicle);
        mission->setPlannedHomePosition(QGeoCoordinate(47.0, 8.0, 100));
        // Without an altitude, as it serves only to place the waypoints 200 m and 400 m due north.
        const QGeoCoordinate home(47.0, 8.0);
        mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(200, 0), -1);
        mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(400, 0), -1);
        auto *rtl = qobject_cast<SimpleMissionItem *>(mission->insertSimpleMissionItem(QGeoCoordinate(), -1));
        rtl->setCommand(MAV_CMD_NAV_RETURN_TO_LAUNCH);
        mission->setPlannedHomePosition(QGeoCoordinate(47.0, 8.0, 100));
        QTRY_COMPARE_WITH_TIMEOUT(mission->simpleFlightPathSegments()->count(), 2, ZvtTest::scaledMs(5000));
        // Two segments are expected, and the second is the leg back home.
        auto *back = mission->simpleFlightPathSegments()->value<FlightPathSegment *>(1);
        QCOMPARE(back->segmentType(), FlightPathSegment::SegmentTypeRTL);
        // RTL_ALT is in centimetres above home.
        QCOMPARE(back->rtlAMSLAlt(), 130.0);
    }
    QVERIFY(VehicleTest::closeSimVehicle(config, sim));
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp and not in a
// header.
ZVT_VEHICLE_TEST_MAIN(MissionControllerRtlSimTest)
#include "MissionControllerRtlSimTest.moc"
