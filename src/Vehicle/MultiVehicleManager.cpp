#include "MultiVehicleManager.h"

#include "QmlObjectListModel.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

MultiVehicleManager::MultiVehicleManager()
    : QObject(QCoreApplication::instance())
{
}

MultiVehicleManager *MultiVehicleManager::instance()
{
    static QMutex mutex;
    static QPointer<MultiVehicleManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new MultiVehicleManager();
    }
    return s_instance;
}

void MultiVehicleManager::setActiveVehicle(Vehicle *vehicle)
{
    if (vehicle != _activeVehicle) {
        _activeVehicle = vehicle;
        emit activeVehicleChanged(vehicle);
    }
}

Vehicle *MultiVehicleManager::offlineEditingVehicle()
{
    if (!_offlineEditingVehicle) {
        _offlineEditingVehicle = new Vehicle(this);
    }
    return _offlineEditingVehicle;
}

QmlObjectListModel *MultiVehicleManager::vehicles()
{
    if (!_vehicles) {
        _vehicles = new QmlObjectListModel(this);
    }
    return _vehicles;
}
