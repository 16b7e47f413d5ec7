#include "MrvAPMBatteryGroup.h"

#include "MrvAPMBatteryManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "Vehicle.h"

MrvAPMBatteryGroup::MrvAPMBatteryGroup(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _battery1(new MrvAPMBatteryManager(1, vehicle, this))
    , _battery2(new MrvAPMBatteryManager(2, vehicle, this))
    , _vehicle(vehicle)
{
    connect(_battery1, &MrvAPMBatteryManager::runningChanged, this, &MrvAPMBatteryGroup::onPowerRunningChanged);
    connect(_battery2, &MrvAPMBatteryManager::runningChanged, this, &MrvAPMBatteryGroup::onPowerRunningChanged);
    connect(this, &MrvAPMBatteryGroup::runningChanged, this, &MrvAPMBatteryGroup::onRunningChanged);
    // The managers start running (their stored configuration is being read): the hold starts with them.
    _updateRunning();
}

MrvAPMBatteryGroup::~MrvAPMBatteryGroup()
{
    if (_heldRebooter) {
        _heldRebooter->removeDisableRequest();
    }
}

void MrvAPMBatteryGroup::setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}

void MrvAPMBatteryGroup::_updateRunning()
{
    setRunning(_battery1->running() || _battery2->running());
}

void MrvAPMBatteryGroup::onPowerRunningChanged()
{
    if (qobject_cast<MrvAPMBatteryManager *>(sender())) {
        _updateRunning();
    }
}

void MrvAPMBatteryGroup::onRunningChanged()
{
    if (_running) {
        if (_heldRebooter) {
            return;
        }
        RebootManager *manager = RebootManager::instance();
        Rebooter *rebooter = manager && _vehicle ? manager->getRebooter(_vehicle) : nullptr;
        if (rebooter) {
            rebooter->addDisableRequest();
            _heldRebooter = rebooter;
        }
        return;
    }
    if (_heldRebooter) {
        _heldRebooter->removeDisableRequest();
        _heldRebooter = nullptr;
    }
}
