/*
 * Connects simulated rovers, planes and submarines through the station's own links and compares
 * what the station sends with what its Vehicle then shows. Each case opens its connections, hands
 * them to a ClosingGuard and ends with an explicit close, so a failed check still tears everything
 * down. Traffic is judged by position: a case notes the simulator's received count, triggers an
 * action and searches from there. System ids differ between the cases and the data rows. Replies
 * arrive asynchronously, so most checks on vehicle state poll with a time limit.
 */
#include "APMFirmwarePlugin.h"
#include "Fact.h"
#include "FactGroup.h"
#include "FirmwarePlugin.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleStateWaiter.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ScopedTimerScale.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>

#include "APMSimTestSupport.h"

using namespace APMSimTest;

// The ArduPilot plug-ins against simulated ArduPilot vehicles of each family, one per case: the modes of every
// family, the guided go-to of a vehicle without the reposition command and the submarine fact group.
class APMVehicleFamiliesSimTest : public QObject
{
    Q_OBJECT

private slots:
    void goToWithoutReposition();
    // Qt Test pairs this with familyModes by the _data suffix and runs that test once per row.
    void familyModes_data();
    void familyModes();
    void submarineFactGroupPerVehicle();
};

void APMVehicleFamiliesSimTest::goToWithoutReposition()
{
    // A vehicle that does not know the reposition command: it is tried once, then the guided mode is used.
    SimConnection rover;
    // Returning from a failed QVERIFY runs the guard's destructor, which closes the link before
    // the rover goes out of scope.
    ClosingGuard guard{{&rover}};
    QVERIFY(connectArduPilot(rover, MAV_TYPE_GROUND_ROVER, 3, {"--command", "DO_REPOSITION=unsupported"}));
    QTRY_VERIFY_WITH_TIMEOUT(rover.vehicle->isInitialConnectComplete(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(rover.vehicle->altitudeRelative()->rawValue().toDouble()), 5000);
    const QGeoCoordinate target(47.502, 8.252);
    // Taken before the call, so that a command arriving at once still lies in the searched range.
    int from = rover.sim->receivedCount();
    rover.vehicle->guidedModeGotoLocation(target, 0);
    QVERIFY(rover.sim->waitForMessage(QString(), 5000,
                                      [](const Message &m) { return isCommand(m, MAV_CMD_DO_REPOSITION); }, from));
    QTRY_COMPARE_WITH_TIMEOUT(rover.vehicle->flightMode(), QStringLiteral("Guided"), 5000);
    // The first go-to's commands must be finished before the next mode change, or the two
    // exchanges would overlap.
    QTRY_COMPARE_WITH_TIMEOUT(rover.vehicle->pendingCommandCount(), 0, 5000);

    // Leaving Guided makes the second go-to switch modes again; otherwise the wait for Guided
    // below would pass at once.
    rover.vehicle->setFlightMode(QStringLiteral("Hold"));
    QTRY_COMPARE_WITH_TIMEOUT(rover.vehicle->flightMode(), QStringLiteral("Hold"), 5000);
    // Read after Hold is reached, so the command that set Hold is left out and the first mode
    // command found belongs to the go-to.
    from = rover.sim->receivedCount();
    rover.vehicle->guidedModeGotoLocation(target, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rover.vehicle->flightMode(), QStringLiteral("Guided"), 5000);
    // The refusal of the first attempt is remembered for this vehicle: the second go-to sends no
    // reposition command at all.
    QVERIFY(commandsFrom(*rover.sim, MAV_CMD_DO_REPOSITION, from).isEmpty());
    // value(0) gives a default message if no command was found, where at(0) would assert. 15 is
    // the rover's Guided number, as in the rover row of familyModes_data.
    QCOMPARE(int(commandsFrom(*rover.sim, MAV_CMD_DO_SET_MODE, from).value(0).number(QStringLiteral("param2"))), 15);
    // Checked here because the destructor drops the result, and a vehicle that stays connected
    // should fail the test.
    QVERIFY(guard.close());
}

// The names and customModes lists run in parallel and must have equal length: in the plane row
// index 3 pairs RTL with 11. The last three columns hold names the plug-in reports, which need not
// be among the modes set; the sub row lists no RTL.
void APMVehicleFamiliesSimTest::familyModes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sysid");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("customModes");
    QTest::addColumn<QString>("rtl");
    QTest::addColumn<QString>("smartRtl");
    QTest::addColumn<QString>("pause");
    QTest::newRow("plane") << int(MAV_TYPE_FIXED_WING) << 4
                           << QStringList{"Manual", "FBW A", "Auto", "RTL", "Loiter", "Takeoff", "Guided", "Autoland"}
                           << QList<int>{0, 5, 10, 11, 12, 13, 15, 26} << "RTL" << "RTL" << "Loiter";
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << 7
                           << QStringList{"Manual", "Hold", "Auto", "RTL", "Smart RTL", "Guided"}
                           << QList<int>{0, 4, 10, 11, 12, 15} << "RTL" << "Smart RTL" << "Hold";
    QTest::newRow("sub") << int(MAV_TYPE_SUBMARINE) << 8
                         << QStringList{"Manual", "Stabilize", "Depth Hold", "Auto", "Guided", "Surftrak"}
                         << QList<int>{19, 0, 2, 3, 4, 21} << "RTL" << "Smart RTL" << "";
}

void APMVehicleFamiliesSimTest::familyModes()
{
    QFETCH(int, type);
    QFETCH(int, sysid);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, customModes);
    QFETCH(QString, rtl);
    QFETCH(QString, smartRtl);
    QFETCH(QString, pause);
    SimConnection connection;
    ClosingGuard guard{{&connection}};
    QVERIFY(connectArduPilot(connection, type, sysid));
    Vehicle *vehicle = connection.vehicle;
    FirmwarePlugin *plugin = vehicle->firmwarePlugin();
    QCOMPARE(plugin->rtlFlightMode(), rtl);
    QCOMPARE(plugin->smartRTLFlightMode(), smartRtl);
    QCOMPARE(plugin->pauseFlightMode(), pause);
    for (int i = 0; i < names.size(); ++i) {
        // Renewed for each mode, so the search cannot find the command of the previous one.
        const int from = connection.sim->receivedCount();
        vehicle->setFlightMode(names.at(i));
        const auto setMode = connection.sim->waitForMessage(
            QString(), 5000, [](const Message &m) { return isCommand(m, MAV_CMD_DO_SET_MODE); }, from);
        QVERIFY2(setMode, qPrintable(names.at(i)));
        // The number sent is checked first, then the name the vehicle shows. For the plane at
        // index 1, FBW A must go out as 5 and come back as FBW A.
        QCOMPARE(int(setMode->number(QStringLiteral("param2"))), customModes.at(i));
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->flightMode(), names.at(i), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->pendingCommandCount(), 0, 5000);
    }
    QVERIFY(guard.close());
}

void APMVehicleFamiliesSimTest::submarineFactGroupPerVehicle()
{
    // Connected under it: the stream requests are repeated on the vehicle's schedule of repeated sends.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    SimConnection first;
    SimConnection second;
    ClosingGuard guard{{&first, &second}};
    QVERIFY(connectArduPilot(first, MAV_TYPE_SUBMARINE, 5));
    QVERIFY(connectArduPilot(second, MAV_TYPE_SUBMARINE, 6));
    // Both vehicles share one plug-in object, so values kept in the plug-in would mix; the fact
    // groups must therefore be separate objects.
    QCOMPARE(first.vehicle->firmwarePlugin(), second.vehicle->firmwarePlugin());
    FactGroup *firstGroup = first.vehicle->getFactGroup(QStringLiteral("apmSubInfo"));
    FactGroup *secondGroup = second.vehicle->getFactGroup(QStringLiteral("apmSubInfo"));
    QVERIFY(firstGroup && secondGroup);
    QVERIFY(firstGroup != secondGroup);
    // Starting values, read before any named value is sent: the toggle begins at 2 and the tilt is
    // NaN until reported.
    QCOMPARE(firstGroup->getFact(QStringLiteral("rollPitchToggle"))->rawValue().toDouble(), 2.0);
    QVERIFY(std::isnan(firstGroup->getFact(QStringLiteral("cameraTilt"))->rawValue().toDouble()));

    // A submarine sends no stream watchdog data: it gets its fixed rates and nothing else.
    QTRY_VERIFY_WITH_TIMEOUT(namedFrom(*first.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).size() >= 7, 10000);
    // Index 4 is the fifth request in order of arrival; the wait for seven above ensures it
    // exists.
    QCOMPARE(int(namedFrom(*first.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).at(4).number(
                 QStringLiteral("req_message_rate"))),
             20);
    QVERIFY(commandsFrom(*first.sim, MAV_CMD_SET_MESSAGE_INTERVAL, 0).isEmpty() ||
            commandsFrom(*first.sim, MAV_CMD_SET_MESSAGE_INTERVAL, 0).first().number(QStringLiteral("param1")) !=
                MAVLINK_MSG_ID_HOME_POSITION);

    // The value parameter is a double, so the integers passed below are converted as well.
    const auto namedValue = [](const char *name, double value) {
        return QJsonObject{{"name", QString::fromLatin1(name)}, {"value", value}, {"time_boot_ms", 1}};
    };
    QVERIFY(first.sim->send(QStringLiteral("NAMED_VALUE_FLOAT"), namedValue("CamTilt", 0.25)));
    QVERIFY(first.sim->send(QStringLiteral("NAMED_VALUE_FLOAT"), namedValue("Lights1", 1.0)));
    // Names are case-sensitive: taken for CamTilt, this would move cameraTilt from 25 to 75.
    QVERIFY(first.sim->send(QStringLiteral("NAMED_VALUE_FLOAT"), namedValue("camtilt", 0.75)));
    QVERIFY(first.sim->send(QStringLiteral("NAMED_VALUE_FLOAT"), namedValue("RollPitch", 1)));
    // From a component that never sent a heartbeat.
    QVERIFY(first.sim->send(QStringLiteral("RANGEFINDER"), QJsonObject{{"distance", 3.5}, {"voltage", 0}},
                            QJsonObject{{"compid", 42}}));
    QVERIFY(second.sim->send(QStringLiteral("NAMED_VALUE_FLOAT"), namedValue("TetherTrn", 3)));

    // The vehicle sends fractions and the facts show percent: 0.25 becomes 25 and, for the lights,
    // 1.0 becomes 100.
    QTRY_COMPARE_WITH_TIMEOUT(firstGroup->getFact(QStringLiteral("cameraTilt"))->rawValue().toDouble(), 25.0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(firstGroup->getFact(QStringLiteral("lights1"))->rawValue().toDouble(), 100.0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(firstGroup->getFact(QStringLiteral("rollPitchToggle"))->rawValue().toDouble(), 1.0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(firstGroup->getFact(QStringLiteral("rangefinderDistance"))->rawValue().toDouble(), 3.5,
                              5000);
    // Waiting for this value first gives the NaN checks below their meaning: by then both vehicles
    // have handled named values, and neither shows the other's.
    QTRY_COMPARE_WITH_TIMEOUT(secondGroup->getFact(QStringLiteral("tetherTurns"))->rawValue().toDouble(), 3.0, 5000);
    // Each vehicle shows only its own values.
    QVERIFY(std::isnan(secondGroup->getFact(QStringLiteral("cameraTilt"))->rawValue().toDouble()));
    QVERIFY(std::isnan(firstGroup->getFact(QStringLiteral("tetherTurns"))->rawValue().toDouble()));
    // For a submarine the relative altitude fact is described as a depth.
    QCOMPARE(first.vehicle->altitudeRelative()->metaData()->shortDescription(), QStringLiteral("Depth"));

    QVERIFY(guard.close());
}

// The Q_OBJECT class is declared in a .cpp file, so its .moc has to be included after the class;
// without it the meta-object code is missing and linking fails.
ZVT_VEHICLE_TEST_MAIN(APMVehicleFamiliesSimTest)

#include "APMVehicleFamiliesSimTest.moc"
