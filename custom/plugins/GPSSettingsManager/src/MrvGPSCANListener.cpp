/*
 * Watches one slot's node-id parameter between start() and stop() and publishes its value as
 * nodeID. Both calls look the parameter up by index, so the index has to stay the same between
 * them for stop() to disconnect the one that start() connected.
 */
#include "MrvGPSCANListener.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

constexpr int kListenerComponent = -1;

} // namespace

MrvGPSCANListener::MrvGPSCANListener(QObject *parent)
    : QObject(parent)
{
}

void MrvGPSCANListener::setIndex(int index)
{
    if (index != _index) {
        _index = index;
        emit indexChanged();
    }
}

void MrvGPSCANListener::_setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}

void MrvGPSCANListener::_setNodeID(int nodeID)
{
    if (nodeID != _nodeID) {
        _nodeID = nodeID;
        emit nodeIDChanged();
    }
}

Fact *MrvGPSCANListener::_parameter(Vehicle *vehicle) const
{
    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    if (!parameters) {
        return nullptr;
    }
    // The first name that exists wins; slot 2 tries GPS2_CAN_NODEID, then GPS_CAN_NODEID2.
    for (const QString &name : {QStringLiteral("GPS%1_CAN_NODEID").arg(_index), QStringLiteral("GPS_CAN_NODEID%1").arg(_index)}) {
        if (parameters->parameterExists(kListenerComponent, name)) {
            return parameters->getParameter(kListenerComponent, name);
        }
    }
    return nullptr;
}

bool MrvGPSCANListener::start(Vehicle *vehicle)
{
    if (_running) {
        return false;
    }
    Fact *parameter = _parameter(vehicle);
    if (!parameter) {
        return false;
    }
    _setRunning(true);
    // Reset without a signal, so that an id equal to the last run's still counts as a change:
    // after 125, finding 125 again goes from 0 to 125 and is announced.
    _nodeID = 0;
    connect(parameter, &Fact::vehicleUpdated, this, &MrvGPSCANListener::onCANNodeIDUpdated, Qt::UniqueConnection);
    const int current = parameter->rawValue().toInt();
    // An id already present ends the watching, though running stays true until stop().
    if (current != 0) {
        // A receiver the autopilot has detected already.
        disconnect(parameter, &Fact::vehicleUpdated, this, &MrvGPSCANListener::onCANNodeIDUpdated);
        _setNodeID(current);
    }
    return true;
}

void MrvGPSCANListener::onCANNodeIDUpdated(const QVariant &value)
{
    _setNodeID(value.toInt());
}

void MrvGPSCANListener::stop(Vehicle *vehicle)
{
    if (!_running) {
        return;
    }
    Fact *parameter = _parameter(vehicle);
    if (!parameter) {
        return;
    }
    _setRunning(false);
    disconnect(parameter, &Fact::vehicleUpdated, this, &MrvGPSCANListener::onCANNodeIDUpdated);
}
