/*
 * Builds one settings object per mount found on the vehicle, lists the serial ports to choose
 * from, and keeps the chosen ports in a JSON array in the vehicle's remote settings. A load runs
 * from the constructor or from the load-completed slot, and later edits lead to a save. _loading
 * and _loaded gate that path: values set by a load are not written back, and nothing is saved
 * before a load has run. The position ties everything together: MNT1 is model row 0 and array
 * entry 0.
 */
#include "APMGimbalComponentController.h"
#include "VehicleComponent.h"

#include "GimbalSerialSettings.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleRemoteSettings.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtSetupHooks.h"

#include <QtCore/QJsonArray>

ZVT_LOGGING_CATEGORY(APMGimbalComponentControllerLog, "zvt.autopilotplugins.apm.apmgimbalcomponentcontroller")

namespace {

const char kSettingsKey[] = "GimbalSerialSettings";
const char kPortKey[] = "Port";

} // namespace

APMGimbalComponentController::APMGimbalComponentController(QObject *parent)
    : FactPanelController(parent)
    , _model(new QmlObjectListModel(this))
{
    // The count stops at the first missing number, so with MNT1_TYPE and MNT3_TYPE but no
    // MNT2_TYPE one object is made.
    for (int n = 1; parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("MNT%1_TYPE").arg(n)); ++n) {
        auto *settings = new GimbalSerialSettings(this, _model);
        const int instance = n - 1;
        // Only a user's port choice marks the instance as this controller's to write back.
        (void)connect(settings, &GimbalSerialSettings::portChanged, this, [this, instance]() {
            if (!_loading) {
                _changedInstances.insert(instance);
            }
        });
        // These are connected after the lambda above because Qt calls slots in connection order:
        // on a port change the instance must be in _changedInstances before _saveConfig() looks
        // for it.
        for (auto signal : {&GimbalSerialSettings::isValidChanged, &GimbalSerialSettings::portChanged,
                            &GimbalSerialSettings::protocolChanged, &GimbalSerialSettings::baudChanged}) {
            (void)connect(settings, signal, this, &APMGimbalComponentController::_saveConfig);
        }
        _model->append(settings);
    }
    _availableSerials << tr("None");
    // Counting starts at 1, which leaves index 0 to "None".
    for (int n = 1; parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("SERIAL%1_BAUD").arg(n)); ++n) {
        _availableSerials << QStringLiteral("Serial%1").arg(n);
    }
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    _remoteSettings = vehicle ? ZvtSetupHooks::instance()->createRemoteSettings(vehicle, this) : nullptr;
    if (!_remoteSettings) {
        qCWarning(APMGimbalComponentControllerLog) << "Error: RemoteSettings is nullptr.";
        return;
    }
    (void)connect(_remoteSettings, &VehicleRemoteSettings::loadCompleted, this,
                  &APMGimbalComponentController::_onSettingsLoadCompleted);
    (void)connect(_remoteSettings, &VehicleRemoteSettings::saveCompleted, this,
                  &APMGimbalComponentController::_onSettingsSaveCompleted);
    // A document that is already loaded is read now; otherwise the first load waits for
    // loadCompleted.
    if (_remoteSettings->loadComplete() && _remoteSettings->documentHasSettings()) {
        _loadConfig();
    }
}

APMGimbalComponentController::~APMGimbalComponentController() = default;

void APMGimbalComponentController::_loadConfig()
{
    if (!_remoteSettings) {
        return;
    }
    // The setters below can raise the signals wired up in the constructor. While this is set, they
    // neither mark an instance as changed nor start a save.
    _loading = true;
    const QJsonValue stored = _remoteSettings->settings().value(QLatin1String(kSettingsKey));
    if (stored.isArray()) {
        const QJsonArray array = stored.toArray();
        for (int i = 0; i < array.size() && i < _model->count(); ++i) {
            const QJsonValue element = array.at(i);
            const QJsonValue port = element.toObject().value(QLatin1String(kPortKey));
            // An element that is not an object has no port and is skipped silently, as is an
            // object without one; a port of the wrong type is also logged.
            if (!element.isObject() || !(port.isDouble() || port.isBool())) {
                if (element.isObject() && !port.isUndefined()) {
                    qCWarning(APMGimbalComponentControllerLog) << "Skipped a port that is not a number:" << port;
                }
                continue;
            }
            auto *settings = _model->value<GimbalSerialSettings *>(i);
            // A stored true becomes port 1. A number that is not whole, such as 2.5, becomes 0,
            // since toInt() falls back to its default.
            settings->setPort(port.isBool() ? int(port.toBool()) : port.toInt());
            settings->setIsValid(true);
        }
    }
    _loading = false;
    // Set even when no array was stored, so that the first save can create it.
    _loaded = true;
}

void APMGimbalComponentController::_saveConfig()
{
    if (!_loaded || !_remoteSettings || _loading) {
        return;
    }
    // This is a reference, so the insert below edits the document that save() works on and leaves
    // its other keys alone.
    QJsonObject &settings = _remoteSettings->settings();
    const QJsonArray stored = settings.value(QLatin1String(kSettingsKey)).toArray();
    QJsonArray array;
    // With ports 1 and 2 stored and only the second mount changed to 4, the first entry is copied
    // and the second rebuilt, giving 1 and 4.
    for (int i = 0; i < _model->count(); ++i) {
        // An instance this controller did not change keeps the document's entry, which another view may have
        // written since this one loaded.
        if (!_changedInstances.contains(i) && i < stored.size()) {
            array.append(stored.at(i));
            continue;
        }
        array.append(QJsonObject{{QLatin1String(kPortKey), _model->value<GimbalSerialSettings *>(i)->port()}});
    }
    settings.insert(QLatin1String(kSettingsKey), array);
    if (!_remoteSettings->save()) {
        qCWarning(APMGimbalComponentControllerLog) << "save failed.";
    }
}

void APMGimbalComponentController::_onSettingsLoadCompleted(int errorCode)
{
    if (_remoteSettings && _remoteSettings->hasSettings()) {
        _loadConfig();
    } else {
        qCWarning(APMGimbalComponentControllerLog)
            << "could not load settings: " << MavlinkFTP::errorCodeToString(uint8_t(errorCode));
    }
}

void APMGimbalComponentController::_onSettingsSaveCompleted(qint64 /*requestId*/, int errorCode)
{
    if (errorCode == 0) {
        return;
    }
    qCWarning(APMGimbalComponentControllerLog)
        << "could not save settings: " << MavlinkFTP::errorCodeToString(uint8_t(errorCode));
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    ZvtAppServices::instance()->showBannerMessage(
        tr("Vehicle [%1]: Frame: Save Failed – Check SD/TF Card").arg(vehicle ? vehicle->id() : 0));
}
