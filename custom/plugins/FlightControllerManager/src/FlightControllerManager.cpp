/*
 * Keeps a list of Mrv::FlightController objects in step with the vehicles that MultiVehicleManager
 * reports. The constructor waits for the application's appInitialized signal, and
 * _onAppInitialized then subscribes to vehicles coming and going. onVehicleAdded and
 * onVehicleRemoved change the list first and announce the change afterwards, while
 * getFlightController searches it by vehicle pointer.
 */
#include "FlightControllerManager.h"

#include "FlightController.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(FlightControllerManagerLog, "gcs.plugins.flightcontrollermanager")

FlightControllerManager *FlightControllerManager::_instance = nullptr;

FlightControllerManager::FlightControllerManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(FlightControllerManagerLog(), pluginName());
    // QML can receive and read a controller but not create one; the objects are made in
    // onVehicleAdded.
    qmlRegisterUncreatableType<Mrv::FlightController>(defaultModuleUri, 1, 0, "FlightController",
                                                      QStringLiteral("reference only"));
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &FlightControllerManager::_onAppInitialized);
    }
}

FlightControllerManager::~FlightControllerManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

FlightControllerManager *FlightControllerManager::instance()
{
    return _instance;
}

QString FlightControllerManager::displayName() const
{
    return QStringLiteral("飞控管理插件");
}

QString FlightControllerManager::description() const
{
    return QStringLiteral("这是一个飞控管理插件，记录飞控的产品信息以及其它属性");
}

Mrv::FlightController *FlightControllerManager::getFlightController(Vehicle *vehicle) const
{
    if (!vehicle) {
        return nullptr;
    }
    for (Mrv::FlightController *flightController : _flightControllers) {
        if (flightController->vehicle() == vehicle) {
            return flightController;
        }
    }
    return nullptr;
}

void FlightControllerManager::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    // The unique connection keeps a second run of this slot from subscribing twice.
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &FlightControllerManager::onVehicleAdded,
            Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &FlightControllerManager::onVehicleRemoved,
            Qt::UniqueConnection);
}

void FlightControllerManager::onVehicleAdded(Vehicle *vehicle)
{
    // A repeated signal for a known vehicle is dropped, so the lookup has at most one match.
    if (!vehicle || getFlightController(vehicle)) {
        return;
    }
    // The manager is the parent, so controllers still listed when it is destroyed go with it.
    auto *flightController = new Mrv::FlightController(vehicle, this);
    _flightControllers.append(flightController);
    qCDebug(FlightControllerManagerLog) << "flight controller added for vehicle" << vehicle->id();
    emit flightControllerAdded(flightController);
}

void FlightControllerManager::onVehicleRemoved(Vehicle *vehicle)
{
    for (qsizetype i = 0; i < _flightControllers.size(); i++) {
        Mrv::FlightController *flightController = _flightControllers.at(i);
        if (flightController->vehicle() != vehicle) {
            continue;
        }
        // The entry leaves the list before the signal: a receiver that calls getFlightController
        // no longer finds it, yet the pointer it was handed stays valid until the deferred
        // deletion runs.
        _flightControllers.removeAt(i);
        // Receivers of the signal may still use it.
        flightController->deleteLater();
        emit flightControllerRemoved(flightController);
        return;
    }
}
