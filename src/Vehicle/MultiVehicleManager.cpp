#include "MultiVehicleManager.h"

#include "APMMavlinkStreamRateSettings.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

MultiVehicleManager::MultiVehicleManager()
    : QObject(QCoreApplication::instance())
{
    QPointer<MultiVehicleManager> self(this);
    LogReplayLink::setActiveVehicleProbe([self]() { return self && self->activeVehicle(); });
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
    // With the last vehicle gone the telemetry log of the session is finished.
    (void)connect(this, &MultiVehicleManager::vehicleRemoved, MAVLinkProtocol::instance(),
                  [this]() { MAVLinkProtocol::instance()->setVehicleCount(int(vehicles()->count())); });
    // A stream rate the user sets goes to the active vehicle.
    if (APMMavlinkStreamRateSettings *rates = SettingsManager::instance()->apmMavlinkStreamRateSettings()) {
        (void)connect(rates, &APMMavlinkStreamRateSettings::streamRateChanged, this, [this](int stream, int rateHz) {
            if (_activeVehicle) {
                _activeVehicle->requestDataStream(stream, static_cast<quint16>(rateHz), true);
            }
        });
    }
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
