#include "RemoteSettingsProxy.h"

#include "RemoteSettings.h"

namespace Mrv {

RemoteSettingsProxy::RemoteSettingsProxy(RemoteSettings *remoteSettings, QObject *parent)
    : VehicleRemoteSettings(parent)
    , _remoteSettings(remoteSettings)
{
    if (_remoteSettings) {
        (void)connect(_remoteSettings, &RemoteSettings::loadCompleted, this, &VehicleRemoteSettings::loadCompleted);
        (void)connect(_remoteSettings, &RemoteSettings::saveCompleted, this, &VehicleRemoteSettings::saveCompleted);
    }
}

bool RemoteSettingsProxy::loadComplete() const
{
    return _remoteSettings && _remoteSettings->isLoadCompleted();
}

bool RemoteSettingsProxy::documentHasSettings() const
{
    return _remoteSettings && _remoteSettings->hasSettings();
}

bool RemoteSettingsProxy::hasSettings() const
{
    return loadComplete() && documentHasSettings();
}

QJsonObject &RemoteSettingsProxy::settings()
{
    return _remoteSettings ? _remoteSettings->vehicleSettings() : _detached;
}

bool RemoteSettingsProxy::save()
{
    if (!_remoteSettings || !_remoteSettings->storageHealthy()) {
        return false;
    }
    (void)_remoteSettings->save();
    return true;
}

} // namespace Mrv
