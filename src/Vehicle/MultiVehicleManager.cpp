#include "MultiVehicleManager.h"

#include "QmlObjectListModel.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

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

void MultiVehicleManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<MultiVehicleManager>("Zavolta.MultiVehicleManager", 1, 0, "MultiVehicleManager",
                                                    QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<Vehicle>("Zavolta.Vehicle", 1, 0, "Vehicle", QStringLiteral("Reference only"));
}

void MultiVehicleManager::init()
{
    (void)offlineEditingVehicle();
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
