/*
 * Puts a DroneCANManager behind the page: getters read from it, setters and requests are passed to
 * it, and its change signals are sent on as the controller's own. The manager is made and started
 * in the constructor and deleted in the destructor. The controller keeps no copy of any value, so
 * a read gives what the manager holds at that moment.
 */
#include "MrvAPMDroneCanComponentController.h"

#include "DroneCANManager.h"
#include "NodeInfoTableDataModel.h"
#include "QmlObjectListModel.h"
#include "TableDataModel.h"
#include "Vehicle.h"

MrvAPMDroneCanComponentController::MrvAPMDroneCanComponentController(QObject *parent)
    : FactPanelController(parent)
{
    auto *vehicle = qobject_cast<Vehicle *>(FactPanelController::vehicle());
    _manager = new DroneCANManager(vehicle, this);
    (void)connect(_manager, &DroneCANManager::parameterReadyChanged, this,
                  &MrvAPMDroneCanComponentController::parameterReadyChanged);
    (void)connect(_manager, &DroneCANManager::currentNodeInfoIndexChanged, this,
                  &MrvAPMDroneCanComponentController::currentNodeInfoIndexChanged);
    (void)connect(_manager, &DroneCANManager::busNumberChanged, this,
                  &MrvAPMDroneCanComponentController::busNumberChanged);
    // Started after the connections, so that a change signalled during start() is already passed
    // on.
    _manager->start(true);
}

MrvAPMDroneCanComponentController::~MrvAPMDroneCanComponentController()
{
    // Deleted here instead of being left to the QObject parent, which would do it only after this
    // class's own part is gone. If the manager no longer exists, the QPointer is null and the
    // delete does nothing.
    delete _manager;
}

bool MrvAPMDroneCanComponentController::parameterReady() const
{
    return _manager && _manager->parameterReady();
}

QmlObjectListModel *MrvAPMDroneCanComponentController::parameters() const
{
    return _manager ? _manager->parameters() : nullptr;
}

TableDataModel *MrvAPMDroneCanComponentController::tableDataModel() const
{
    return _manager ? _manager->tableDataModel() : nullptr;
}

QmlObjectListModel *MrvAPMDroneCanComponentController::nodeInfos() const
{
    return _manager ? _manager->nodeInfos() : nullptr;
}

NodeInfoTableDataModel *MrvAPMDroneCanComponentController::nodeInfoTableModel() const
{
    return _manager ? _manager->nodeInfoTableModel() : nullptr;
}

int MrvAPMDroneCanComponentController::currentNodeInfoIndex() const
{
    // Without a manager the index reads as -1, and so does the bus number below.
    return _manager ? _manager->currentNodeInfoIndex() : -1;
}

int MrvAPMDroneCanComponentController::busNumber() const
{
    return _manager ? _manager->busNumber() : -1;
}

void MrvAPMDroneCanComponentController::setCurrentNodeInfoIndex(int index)
{
    // Stores and emits nothing itself: the notify signal comes back from the manager through the
    // connection made in the constructor.
    if (_manager) {
        _manager->setCurrentNodeInfoIndex(index);
    }
}

void MrvAPMDroneCanComponentController::setBusNumber(int busNumber)
{
    if (_manager) {
        _manager->setBusNumber(busNumber);
    }
}

void MrvAPMDroneCanComponentController::requestAllParameters()
{
    if (_manager) {
        _manager->requestAllParameters();
    }
}

void MrvAPMDroneCanComponentController::requestOneParameter(const QString &name)
{
    if (_manager) {
        _manager->requestOneParameter(name);
    }
}

void MrvAPMDroneCanComponentController::saveAllParameters()
{
    if (_manager) {
        _manager->saveAllParameters();
    }
}
