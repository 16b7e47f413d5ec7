// The simulated ArduPilot vehicle of the ArduPilot plug-in tests: connecting and closing it, and what it received.
#pragma once

#include "Fact.h"
#include "LinkManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <cmath>

namespace APMSimTest {

using Message = ZvtSimVehicle::Message;

// The name is tested before the field, so another message that also carries a command number, such
// as COMMAND_ACK, does not count. Both encodings match, since a command may go out as either.
inline bool isCommand(const Message &message, int command)
{
    return (message.name == QLatin1String("COMMAND_LONG") || message.name == QLatin1String("COMMAND_INT")) &&
           int(message.number(QStringLiteral("command"))) == command;
}

// The start index is usually a receivedCount() taken just before the action under test, which
// leaves out earlier traffic; 0 searches everything. An index at or past the end gives an empty
// list.
inline QList<Message> commandsFrom(const ZvtSimVehicle &sim, int command, int from)
{
    QList<Message> found;
    for (int i = from; i < sim.received().size(); ++i) {
        if (isCommand(sim.received().at(i), command)) {
            found.append(sim.received().at(i));
        }
    }
    return found;
}

inline QList<Message> namedFrom(const ZvtSimVehicle &sim, const QString &name, int from)
{
    QList<Message> found;
    for (int i = from; i < sim.received().size(); ++i) {
        if (sim.received().at(i).name == name) {
            found.append(sim.received().at(i));
        }
    }
    return found;
}

// A connected ArduPilot vehicle of the simulator, with its station-side Vehicle.
struct SimConnection
{
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
};

// On false the connection may already hold a simulator and a configuration, so the caller still
// has to pass it to closeAll.
inline bool connectArduPilot(SimConnection &connection, int type, int sysid, const QStringList &extra = {})
{
    connection.sim = new ZvtSimVehicle();
    QStringList options = {"--autopilot", "ardupilot", "--type", QString::number(type), "--sysid",
                           QString::number(sysid), "--modes", "none", "--home", "47.5,8.25,400", "--rate", "5",
                           "--telemetry", "GLOBAL_POSITION_INT,SYS_STATUS"};
    options << extra;
    connection.config = VehicleTest::connectSimVehicle(*connection.sim, options,
                                                       QStringLiteral("ArduPilotSim%1").arg(sysid));
    if (!connection.config) {
        return false;
    }
    // The vehicle is looked up by its system id, so connections open at the same time need
    // different ids.
    connection.vehicle = VehicleTest::waitForVehicle(sysid, 10000);
    return connection.vehicle != nullptr;
}

// A quadrotor (system 1) whose connection sequence is through, with its altitude and home position known.
inline bool connectReadyCopter(SimConnection &connection, const QStringList &extra = {})
{
    if (!connectArduPilot(connection, MAV_TYPE_QUADROTOR, 1, extra)) {
        return false;
    }
    Vehicle *vehicle = connection.vehicle;
    // Relative altitude is NaN until a value arrives. The waits run in turn, each with its own
    // limit, and the first to time out ends the chain.
    return QTest::qWaitFor([vehicle]() { return vehicle->isInitialConnectComplete(); }, 20000) &&
           QTest::qWaitFor([vehicle]() { return !std::isnan(vehicle->altitudeRelative()->rawValue().toDouble()); }, 5000) &&
           QTest::qWaitFor([vehicle]() { return vehicle->homePosition().isValid(); }, 5000);
}

// Closes every link, waits until no vehicle is left, then stops the simulators.
inline bool closeAll(const QList<SimConnection *> &connections)
{
    for (SimConnection *connection : connections) {
        if (connection->config) {
            if (LinkInterface *link = connection->config->link()) {
                link->disconnect();
            }
            LinkManager::instance()->removeConfiguration(connection->config.get());
            // Emptying the configuration lets closeAll run again on the same connection, as a
            // cleanup after a test that closed it itself: this block is then skipped.
            connection->config.reset();
        }
    }
    // This waits for all vehicles of the station, not just the ones listed, while the simulators
    // are still there.
    const bool noVehicles = VehicleTest::waitForNoVehicles(10000);
    for (SimConnection *connection : connections) {
        SharedLinkConfigurationPtr none;
        (void)VehicleTest::closeSimVehicle(none, connection->sim);
    }
    return noVehicles;
}

// Closes its connections when it goes, also after a failed check.
struct ClosingGuard
{
    // Plain pointers, not owned: declare the connections before the guard so that they outlive it.
    QList<SimConnection *> connections;
    ~ClosingGuard() { (void)closeAll(connections); }
    bool close()
    {
        // Clearing the list leaves the destructor no connection to close a second time.
        const bool closed = closeAll(connections);
        connections.clear();
        return closed;
    }
};

} // namespace APMSimTest
