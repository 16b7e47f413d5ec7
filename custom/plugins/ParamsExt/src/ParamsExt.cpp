/*
 * Runs a parameter reset in two stages joined by a signal. resetParams() empties the vehicle's
 * settings document, starts its save and notes the vehicle in _waiting; onSaveCompleted() then
 * resets the parameters and removes the note. Without a document, or when the save is refused, the
 * reset happens within the call. A vehicle that leaves in between loses its note and its proxy.
 */
#include "ParamsExt.h"

#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ParamsExtLog, "gcs.plugins.paramsext")

ParamsExt::ParamsExt(QObject *parent)
    : PluginsBase(parent)
{
    qCDebug(ParamsExtLog).noquote()
        << (enabled() ? QStringLiteral("ParamsExt plugin is enabled") : QStringLiteral("ParamsExt plugin is disabled"));
}

ParamsExt::~ParamsExt()
{
    qCDebug(ParamsExtLog) << "ParamsExt plugin cleaned up";
}

bool ParamsExt::initialize()
{
    if (!enabled()) {
        qCDebug(ParamsExtLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    if (MultiVehicleManager *manager = MultiVehicleManager::instance()) {
        // The unique connection keeps a second initialize() from having each removal handled
        // twice.
        connect(manager, &MultiVehicleManager::vehicleRemoved, this, &ParamsExt::onVehicleRemoved, Qt::UniqueConnection);
    }
    qCDebug(ParamsExtLog) << "ParamsExt plugin initialized successfully";
    return true;
}

void ParamsExt::cleanup()
{
    qCDebug(ParamsExtLog) << "ParamsExt plugin cleaned up";
}

bool ParamsExt::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                 const QString &typeName)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, name)) {
        return false;
    }
    qCDebug(ParamsExtLog) << "Registered ParamsExt singleton in module:" << module << "with name:" << name;
    return true;
}

bool ParamsExt::resetParams(Vehicle *vehicle, int type)
{
    // One reset at a time for each vehicle: a second request is turned away, even with another
    // type, and the first goes on.
    if (_waiting.contains(vehicle)) {
        return false;
    }
    const auto resetType = ParamResetType(type);
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = manager && vehicle ? manager->getRemoteSettings(vehicle) : nullptr;
    // A null vehicle also ends here; _resetNow() then resets nothing.
    if (!settings) {
        _resetNow(vehicle, resetType);
        return false;
    }
    auto *proxy = new Mrv::RemoteSettingsProxy(settings, this);
    // An empty object replaces the whole document, so the save clears it. This happens for
    // NoneResetParam too, which merely leaves the parameters alone afterwards.
    proxy->settings() = nlohmann::json::object();
    // A refused save answers inside save(); a started one always answers later, so the answer is taken from here on.
    if (!proxy->save()) {
        _resetNow(vehicle, resetType);
        _showClearFailed(vehicle);
        // The proxy is parented to this long-lived object, so each path has to release it or
        // proxies would pile up.
        proxy->deleteLater();
        return false;
    }
    connect(proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, &ParamsExt::onSaveCompleted);
    _waiting.insert(vehicle, Waiting{resetType, proxy});
    return true;
}

void ParamsExt::onSaveCompleted(int ecode)
{
    auto *proxy = qobject_cast<Mrv::RemoteSettingsProxy *>(sender());
    if (!proxy) {
        return;
    }
    // Cuts the link first, so that this proxy cannot trigger a second reset.
    disconnect(proxy, nullptr, this, nullptr);
    Vehicle *vehicle = proxy->vehicle();
    // If the vehicle has no entry any more, this yields the default NoneResetParam, and nothing is
    // reset.
    const Waiting waiting = _waiting.value(vehicle);
    // The reset goes ahead even when the save failed; the error code only decides between the
    // banner and the refresh signal.
    _resetNow(vehicle, waiting.type);
    if (ecode != 0) {
        _showClearFailed(vehicle);
    } else if (Mrv::RemoteSettings *settings = proxy->remoteSettings()) {
        emit settings->refreshed(Mrv::RemoteSettings::RefreshOnClear);
    }
    proxy->deleteLater();
}

void ParamsExt::onVehicleRemoved(Vehicle *vehicle)
{
    // The map is keyed by address, so a stale entry could make a later vehicle at the same address
    // look as if it were waiting.
    const Waiting waiting = _waiting.take(vehicle);
    // Null when the vehicle was not waiting or when the proxy has already been destroyed.
    if (waiting.proxy) {
        waiting.proxy->deleteLater();
    }
}

void ParamsExt::_resetNow(Vehicle *vehicle, ParamResetType type)
{
    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    if (parameters) {
        switch (type) {
        case ResetAllToDefault:
            parameters->resetAllParametersToDefaults();
            parameters->refreshAllParameters();
            break;
        case ResetAllToVehicleConfig:
            parameters->resetAllToVehicleConfiguration();
            parameters->refreshAllParameters();
            break;
        case NoneResetParam:
            break;
        }
    }
    _waiting.remove(vehicle);
}

void ParamsExt::_showClearFailed(Vehicle *vehicle)
{
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = manager && vehicle ? manager->getRemoteSettings(vehicle) : nullptr;
    if (!settings || settings->healthy() != Mrv::RemoteSettings::Healthy) {
        return;
    }
    ZvtAppServices::instance()->showBannerMessage(
        tr("Drone [%1]: Parameter configuration: Failed to clear SD card configuration, please try again later!")
            .arg(vehicle ? vehicle->id() : 0));
}
