/*
 * Reads and changes one JSON group inside the settings document that a RemoteSettingsProxy holds
 * for the vehicle. Load results arrive in onSettingsLoadCompleted and end in _setValid, whose
 * signal tells the owner that the backup can be looked at. Reads go through _groupIfAny or
 * armingRudderIn and never create anything; writes go through _group and then ask the proxy to
 * save. That request only reports acceptance, and the outcome comes later in
 * onSettingsSaveCompleted.
 */
#include "NoFlyZoneRemoteSettings.h"

#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(NoFlyZoneRemoteSettingsLog, "gcs.plugins.noflyzone.remoteSettings")

namespace {

QString loadErrorText(int errorCode)
{
    // Codes outside 1 to 255 are printed as numbers, since the cast to uint8_t would turn 256 into
    // 0.
    return errorCode > 0 && errorCode < 256 ? MavlinkFTP::errorCodeToString(uint8_t(errorCode))
                                            : QString::number(errorCode);
}

} // namespace

NoFlyZoneRemoteSettings::NoFlyZoneRemoteSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    _proxy = new Mrv::RemoteSettingsProxy(manager && vehicle ? manager->getRemoteSettings(vehicle) : nullptr, this);
    (void)connect(_proxy, &Mrv::RemoteSettingsProxy::loadCompleted, this, &NoFlyZoneRemoteSettings::onSettingsLoadCompleted);
    (void)connect(_proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, &NoFlyZoneRemoteSettings::onSettingsSaveCompleted);
    // A document loaded earlier is taken over at once. The signal is then emitted inside the
    // constructor, before anyone can connect, so the creator has to check isValid() itself.
    if (_proxy->hasSettings()) {
        handleSettingsLoaded();
    }
}

// Stored true gives 1, 2.9 gives 2, and the string "2" or a missing group gives noBackup.
int NoFlyZoneRemoteSettings::armingRudderIn(const nlohmann::json &vehicleSettings)
{
    if (!vehicleSettings.is_object()) {
        return noBackup;
    }
    const auto group = vehicleSettings.find(groupKey);
    if (group == vehicleSettings.end() || !group->is_object()) {
        return noBackup;
    }
    const auto entry = group->find(armingRudderKey);
    if (entry == group->end()) {
        return noBackup;
    }
    if (entry->is_boolean()) {
        return entry->get<bool>() ? 1 : 0;
    }
    if (entry->is_number_integer()) {
        return int(entry->get<int64_t>());
    }
    if (entry->is_number_unsigned()) {
        return int(entry->get<uint64_t>());
    }
    if (entry->is_number_float()) {
        const double value = std::trunc(entry->get<double>());
        // Converting a double outside the int range is undefined in C++, so 3e9 ends as noBackup
        // instead of being cast.
        if (std::isfinite(value) && value >= double(std::numeric_limits<int>::min())
            && value <= double(std::numeric_limits<int>::max())) {
            return int(value);
        }
    }
    return noBackup;
}

const nlohmann::json *NoFlyZoneRemoteSettings::_groupIfAny() const
{
    const nlohmann::json &settings = _proxy->settings();
    if (!settings.is_object()) {
        return nullptr;
    }
    const auto group = settings.find(groupKey);
    return group != settings.end() && group->is_object() ? &*group : nullptr;
}

// The pointer leads into the proxy's own document, so a change made through it needs no copying
// back before save().
nlohmann::json *NoFlyZoneRemoteSettings::_group()
{
    nlohmann::json &settings = _proxy->settings();
    if (!settings.is_object()) {
        return nullptr;
    }
    auto group = settings.find(groupKey);
    if (group == settings.end()) {
        settings[groupKey] = nlohmann::json::object();
        return &settings[groupKey];
    }
    if (!group->is_object()) {
        qCWarning(NoFlyZoneRemoteSettingsLog) << "the noflyzone group is not an object, it is left as it is";
        return nullptr;
    }
    return &*group;
}

// Looks at the key only, whatever its type. A text value gives true here and noBackup from
// getArmingRudder, which is why backupAndDisableParam tests both.
bool NoFlyZoneRemoteSettings::hasParam(const QString &name) const
{
    const nlohmann::json *group = _groupIfAny();
    return group && group->contains(name.toStdString());
}

int NoFlyZoneRemoteSettings::getArmingRudder() const
{
    return armingRudderIn(_proxy->settings());
}

bool NoFlyZoneRemoteSettings::saveParam(int value)
{
    nlohmann::json *group = _group();
    if (group) {
        (*group)[armingRudderKey] = value;
        if (_proxy->save()) {
            qCDebug(NoFlyZoneRemoteSettingsLog) << "save successful.";
            return true;
        }
    }
    qCWarning(NoFlyZoneRemoteSettingsLog) << "save failed.";
    return false;
}

bool NoFlyZoneRemoteSettings::removeParam()
{
    if (!hasParam(QLatin1String(armingRudderKey))) {
        return true;
    }
    // _group() cannot be null here, because hasParam has just found the key in an existing object.
    // Only this key goes; the group and its init mark stay.
    _group()->erase(armingRudderKey);
    if (_proxy->save()) {
        qCDebug(NoFlyZoneRemoteSettingsLog) << "remove successful.";
        return true;
    }
    qCWarning(NoFlyZoneRemoteSettingsLog) << "remove failed.";
    return false;
}

bool NoFlyZoneRemoteSettings::initSettings()
{
    nlohmann::json *group = _group();
    if (group) {
        (*group)[initKey] = 1;
    }
    // Validity follows from the save being accepted, not from its completion.
    const bool accepted = group && _proxy->save();
    if (accepted) {
        qCDebug(NoFlyZoneRemoteSettingsLog) << "init successful.";
    } else {
        qCWarning(NoFlyZoneRemoteSettingsLog) << "init failed.";
    }
    _setValid(accepted);
    return accepted;
}

void NoFlyZoneRemoteSettings::handleSettingsLoaded()
{
    const bool valid = _proxy->hasSettings();
    if (valid) {
        (void)_proxy->settings();
    }
    _setValid(valid);
}

void NoFlyZoneRemoteSettings::onSettingsLoadCompleted(int errorCode)
{
    if (errorCode == 0) {
        handleSettingsLoaded();
        return;
    }
    qCWarning(NoFlyZoneRemoteSettingsLog).noquote() << "could not load settings: " + loadErrorText(errorCode);
    // Only a missing file leads to a new document.
    if (errorCode == fileNotFoundError) {
        (void)initSettings();
        return;
    }
    // The document exists but could not be read: it holds the other plug-ins' groups, nothing is written over it.
    _setValid(false);
}

void NoFlyZoneRemoteSettings::onSettingsSaveCompleted(int errorCode)
{
    if (errorCode != 0) {
        qCWarning(NoFlyZoneRemoteSettingsLog).noquote() << "could not save settings: " + loadErrorText(errorCode);
    }
}

void NoFlyZoneRemoteSettings::_setValid(bool valid)
{
    // Emitted even when the value is unchanged, so that each load outcome reaches
    // NoFlyZoneRemoteParamManager, which marks the vehicle initialised in response.
    _isValid = valid;
    emit isValidChanged();
}
