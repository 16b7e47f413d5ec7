/*
 * Gives each ArduPilot fixed-wing or VTOL vehicle a settings object once its parameters are ready,
 * and discards it when the vehicle is removed. Work starts at the application's appInitialized
 * signal, which connects to the vehicle manager and then passes the vehicles already present
 * through the same slot as new ones. A vehicle whose parameters are not ready waits for its
 * parameter manager's signal; both routes end in _addSettings(), which refuses a second object.
 */
#include "AirspeedManager.h"

#include "MrvAirspeed.h"
#include "MrvAirspeedSettings.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AirspeedManagerLog, "gcs.plugins.airspeedmanager")

AirspeedManager *AirspeedManager::_instance = nullptr;

AirspeedManager::AirspeedManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(AirspeedManagerLog(), pluginName());
    // The static initialiser runs the registrations once per process, even if the plug-in is
    // constructed again.
    static const bool s_registered = []() {
        qmlRegisterUncreatableType<MrvAirspeedSettings>(defaultModuleUri, 1, 0, "MrvAirspeedSettings",
                                                        QStringLiteral("reference only"));
        qmlRegisterUncreatableType<MrvAirspeed>(defaultModuleUri, 1, 0, "MrvAirspeed", QStringLiteral("reference only"));
        return true;
    }();
    Q_UNUSED(s_registered);
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &AirspeedManager::_onAppInitialized);
    }
}

AirspeedManager::~AirspeedManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

AirspeedManager *AirspeedManager::instance()
{
    return _instance;
}

QString AirspeedManager::displayName() const
{
    return QStringLiteral("空速计配置管理插件");
}

QString AirspeedManager::description() const
{
    return QStringLiteral("这是一个空速计配置管理插件");
}

MrvAirspeedSettings *AirspeedManager::getAirspeedSettings(Vehicle *vehicle) const
{
    if (!vehicle) {
        return nullptr;
    }
    for (MrvAirspeedSettings *settings : _settings) {
        if (settings->vehicle() == vehicle) {
            return settings;
        }
    }
    return nullptr;
}

void AirspeedManager::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    // Qt::UniqueConnection keeps a repeated appInitialized from connecting the slots twice.
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &AirspeedManager::onVehicleAdded, Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &AirspeedManager::onVehicleRemoved,
            Qt::UniqueConnection);
    // Vehicles added before the connections were made are caught up here. An entry that is not a
    // Vehicle becomes null and is turned away by onVehicleAdded().
    QmlObjectListModel *vehicles = manager->vehicles();
    for (int i = 0; vehicles && i < vehicles->count(); i++) {
        onVehicleAdded(qobject_cast<Vehicle *>(vehicles->get(i)));
    }
}

void AirspeedManager::onVehicleAdded(Vehicle *v)
{
    if (!v || !v->apmFirmware() || !(v->fixedWing() || v->vtol()) || getAirspeedSettings(v)) {
        return;
    }
    ParameterManager *parameters = v->parameterManager();
    if (!parameters) {
        return;
    }
    // With parameters ready already, no change signal can be counted on, so the object is made at
    // once.
    if (parameters->parametersReady()) {
        _addSettings(v);
        return;
    }
    connect(parameters, &ParameterManager::parametersReadyChanged, this, &AirspeedManager::onParametersReadyChanged,
            Qt::UniqueConnection);
}

void AirspeedManager::onParametersReadyChanged(bool parametersReady)
{
    // The signal does not say which vehicle it concerns, so the sender tells. Called directly,
    // outside a signal, the slot does nothing.
    auto *parameters = qobject_cast<ParameterManager *>(sender());
    if (parameters && parametersReady) {
        _addSettings(parameters->vehicle());
    }
}

void AirspeedManager::_addSettings(Vehicle *vehicle)
{
    // Parameters that are downloaded again keep the vehicle's one settings object.
    if (!vehicle || getAirspeedSettings(vehicle)) {
        return;
    }
    _settings.append(new MrvAirspeedSettings(vehicle, this));
    qCDebug(AirspeedManagerLog) << "airspeed settings added for vehicle" << vehicle->id();
}

void AirspeedManager::onVehicleRemoved(Vehicle *v)
{
    for (qsizetype i = 0; i < _settings.size(); i++) {
        if (_settings.at(i)->vehicle() != v) {
            continue;
        }
        // The pointer is taken before its slot is overwritten. Removing A from A, B, C leaves C,
        // B; the order is free to change because lookups compare vehicles.
        MrvAirspeedSettings *settings = _settings.at(i);
        // The last entry takes its place.
        _settings[i] = _settings.last();
        _settings.removeLast();
        // Already out of the list, the object can no longer be handed out, and deferring the
        // deletion lets a handler of it that is still running finish.
        settings->deleteLater();
        return;
    }
}
