#include "RemoteSettingsManager.h"
#include "MrvPluginHooks.h"
#include "MrvVehicleRemoteSettings.h"

#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(RemoteSettingsManagerLog, "gcs.plugins.remotesettingsmanager")

RemoteSettingsManager *RemoteSettingsManager::_instance = nullptr;

RemoteSettingsManager::RemoteSettingsManager(QObject *parent)
    : PluginsBase(parent)
    , _remotePath(QStringLiteral("/.telkaro-mrv.cfg"))
{
    MrvPluginHooks::setRemoteSettingsMaker(this, [](Vehicle *vehicle, QObject *parent) -> VehicleRemoteSettings * {
        RemoteSettingsManager *manager = RemoteSettingsManager::instance();
        Mrv::RemoteSettings *settings = manager ? manager->getRemoteSettings(vehicle) : nullptr;
        return settings ? new MrvVehicleRemoteSettings(settings, parent) : nullptr;
    });
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(RemoteSettingsManagerLog(), pluginName());
    qmlRegisterUncreatableType<Mrv::RemoteSettings>(defaultModuleUri, 1, 0, "RemoteSettings", QStringLiteral("Reference only"));
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &RemoteSettingsManager::_onAppInitialized);
    }
}

RemoteSettingsManager::~RemoteSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

QString RemoteSettingsManager::displayName() const
{
    return QStringLiteral("远程配置管理插件");
}

QString RemoteSettingsManager::description() const
{
    return QStringLiteral("这是一个远程配置管理插件");
}

RemoteSettingsManager *RemoteSettingsManager::instance()
{
    return _instance;
}

void RemoteSettingsManager::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &RemoteSettingsManager::onVehicleAdded, Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &RemoteSettingsManager::onVehicleRemoved, Qt::UniqueConnection);
}

Mrv::RemoteSettings *RemoteSettingsManager::getRemoteSettings(Vehicle *vehicle)
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!vehicle || !manager || manager->vehicles()->indexOf(vehicle) < 0) {
        return nullptr;
    }
    return _getOrCreate(vehicle);
}

void RemoteSettingsManager::onVehicleAdded(Vehicle *vehicle)
{
    if (vehicle) {
        (void)_getOrCreate(vehicle);
    }
}

Mrv::RemoteSettings *RemoteSettingsManager::_getOrCreate(Vehicle *vehicle)
{
    for (const auto &entry : std::as_const(_entries)) {
        if (entry.first == vehicle) {
            return entry.second;
        }
    }
    auto *settings = new Mrv::RemoteSettings(vehicle, _remotePath, this);
    _entries.append({vehicle, settings});

    ParameterManager *parameters = vehicle->parameterManager();
    if (vehicle->apmFirmware() && parameters) {
        // The first load waits for the serial and the parameters; other firmwares load when a user asks.
        const QPointer<Mrv::RemoteSettings> guarded(settings);
        const auto loadWhenReady = [vehicle, parameters, guarded]() {
            if (guarded && parameters->parametersReady() && !vehicle->sn().isEmpty() && !guarded->hasSettings()) {
                (void)guarded->load();
            }
        };
        if (parameters->parametersReady() && !vehicle->sn().isEmpty()) {
            loadWhenReady();
        } else {
            connect(parameters, &ParameterManager::parametersReadyChanged, settings,
                    [loadWhenReady](bool ready) {
                        if (ready) {
                            loadWhenReady();
                        }
                    });
            connect(vehicle, &Vehicle::snChanged, settings, loadWhenReady);
        }
    }
    emit remoteSettingsAdded(vehicle, settings);
    return settings;
}

void RemoteSettingsManager::onVehicleRemoved(Vehicle *vehicle)
{
    for (qsizetype i = 0; i < _entries.size(); i++) {
        if (_entries.at(i).first != vehicle) {
            continue;
        }
        Mrv::RemoteSettings *settings = _entries.at(i).second;
        settings->deleteLater();
        _entries[i] = _entries.last();
        _entries.removeLast();
        emit remoteSettingsRemoved(vehicle, settings);
        return;
    }
}
