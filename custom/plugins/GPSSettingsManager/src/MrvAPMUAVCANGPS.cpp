/*
 * Builds the setup group for a receiver on CAN and handles a node id override that lasts for one
 * setup. setNodeID or updateNodeID fills the override entry beforehand, and both success and
 * failure set it back to 0.
 */
#include "MrvAPMUAVCANGPS.h"

#include "Fact.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"

MrvAPMUAVCANGPS::MrvAPMUAVCANGPS(int instance, Vehicle *vehicle, QObject *parent)
    : MrvAPMGPS(instance, vehicle, parent)
{
    _build();
}

MrvAPMUAVCANGPS::MrvAPMUAVCANGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                                 QObject *parent)
    : MrvAPMGPS(name, image, instance, vehicle, parent)
{
    _build();
}

void MrvAPMUAVCANGPS::_build()
{
    MrvParameterGroup *group = setupGroup();
    addTypeParameter(group, 9);
    addPositionKeys(group);
    // Both CAN ports get driver 1, with no choice of port made here.
    group->addPostRefreshParameter(QStringLiteral("CAN_P1_DRIVER"), 1.0f);
    group->addPostRefreshParameter(QStringLiteral("CAN_P2_DRIVER"), 1.0f);
    _nodeOverride = group->addPostRefreshParameter(QStringLiteral("GPS%1_CAN_OVRIDE").arg(instance()), 0.0,
                                                   MrvParameter::Assign, false, false, true);
    addMovingBaselineReset(group);
    connect(this, &MrvPeripheral::setupCompleted, this, &MrvAPMUAVCANGPS::onSetupCompleted);
    connect(this, &MrvPeripheral::setupFailed, this, &MrvAPMUAVCANGPS::onSetupFailed);
}

void MrvAPMUAVCANGPS::setNodeID(int nodeID)
{
    // Set even when the id is unchanged, because updateNodeID alters the entry without touching
    // _nodeID; otherwise clearing from 0 to 0 would leave the old override in place.
    _nodeOverride->setValue(nodeID);
    if (nodeID != _nodeID) {
        _nodeID = nodeID;
        emit nodeIDChanged();
    }
}

void MrvAPMUAVCANGPS::updateNodeID()
{
    ParameterManager *manager = vehicle() ? vehicle()->parameterManager() : nullptr;
    if (manager && manager->parameterExists(-1, _nodeOverride->name())) {
        // Carries the vehicle's present override into the next setup. The nodeID property keeps
        // its value and no signal is sent.
        _nodeOverride->setValue(manager->getParameter(-1, _nodeOverride->name())->rawValue());
    }
}

void MrvAPMUAVCANGPS::_clearNodeID()
{
    // A later setup writes no override unless a node id is set again.
    setNodeID(0);
}

void MrvAPMUAVCANGPS::onSetupCompleted()
{
    _clearNodeID();
}

void MrvAPMUAVCANGPS::onSetupFailed(bool timeout)
{
    Q_UNUSED(timeout);
    _clearNodeID();
}
