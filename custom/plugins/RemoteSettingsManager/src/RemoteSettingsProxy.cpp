#include "RemoteSettingsProxy.h"

namespace Mrv {

RemoteSettingsProxy::RemoteSettingsProxy(RemoteSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
{
    if (_settings) {
        connect(_settings, &RemoteSettings::saveCompleted, this, &RemoteSettingsProxy::_onSaveCompleted);
        connect(_settings, &RemoteSettings::loadCompleted, this, &RemoteSettingsProxy::loadCompleted);
        connect(_settings, &RemoteSettings::checkCompleted, this, &RemoteSettingsProxy::checkCompleted);
        connect(_settings, &RemoteSettings::refreshed, this, [this](RemoteSettings::RefreshReason reason) {
            if (reason == RemoteSettings::RefreshOnClear) {
                emit cleared();
            }
        });
    }
}

nlohmann::json &RemoteSettingsProxy::settings()
{
    if (!_settings) {
        // Only reached after the settings went with their vehicle.
        static nlohmann::json s_detached;
        s_detached = nlohmann::json::object();
        return s_detached;
    }
    return _settings->vehicleSettings();
}

bool RemoteSettingsProxy::save()
{
    if (!_settings) {
        return false;
    }
    _pending = true;
    if (_settings->save(_pendingId)) {
        return true;
    }
    // Refused: answered before save returns, also when the settings' answer named an older upload.
    if (_pending) {
        _pending = false;
        emit saveCompleted(RemoteSettings::errorCardUnhealthy);
    }
    return false;
}

bool RemoteSettingsProxy::isLoaded() const
{
    return _settings && _settings->isLoaded();
}

bool RemoteSettingsProxy::hasSettings() const
{
    return _settings && _settings->hasSettings();
}

Vehicle *RemoteSettingsProxy::vehicle() const
{
    return _settings ? _settings->vehicle() : nullptr;
}

void RemoteSettingsProxy::_onSaveCompleted(quint64 version, int ecode)
{
    if (_pending && version >= _pendingId) {
        _pending = false;
        emit saveCompleted(ecode);
    }
}

} // namespace Mrv
