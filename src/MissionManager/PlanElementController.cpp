#include "PlanElementController.h"

#include "Vehicle.h"

PlanElementController::PlanElementController(PlanMasterController *masterController, QObject *parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

void PlanElementController::start(bool flyView)
{
    _flyView = flyView;
}

void PlanElementController::_sectionSendComplete(bool error)
{
    // Only an upload of this section's own content makes it clean; a refused one leaves it dirty.
    if (_sendRequested) {
        _sendRequested = false;
        if (!error) {
            setDirty(false);
        }
    }
    if (!error && _flyView) {
        (void)showPlanFromManagerVehicle();
    }
}

void PlanElementController::_sectionRemoveAllComplete(bool error)
{
    if (!error) {
        (void)showPlanFromManagerVehicle();
    }
}

void PlanElementController::_dropConnections(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : std::as_const(connections)) {
        disconnect(connection);
    }
    connections.clear();
}

void PlanElementController::_followSupported(Vehicle *vehicle, QList<QMetaObject::Connection> &connections)
{
    const auto announce = [this]() { emit supportedChanged(supported()); };
    connections.append(connect(vehicle, &Vehicle::capabilityBitsChanged, this, announce));
    connections.append(connect(vehicle, &Vehicle::requestProtocolVersion, this, announce));
}
