/*
 * Carries a two-receiver CAN GPS configuration across a reboot. save() puts the page's text into
 * the vehicle's remote settings; when that save is reported done the CAN GPS parameters are
 * written, and when those succeed the reboot is requested. load() comes first, because save() and
 * clear() refuse until the initialized flag is set. The write state ties the steps together: it
 * stays Running from the save to the end of the parameter write, and onStateChanged() keeps a
 * suppress request on the vehicle's rebooter for that time. One proxy serves loading, saving and
 * clearing, and its completion signals move the work on.
 */
#include "MrvDBCANGPSProvider.h"

#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "MrvParameterWriter.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

ZVT_LOGGING_CATEGORY(MrvDBCANGPSProviderLog, "MrvDBCANGPSProviderLog")

namespace {

const char *const kStoreRecordKey = "gps";

} // namespace

MrvDBCANGPSProvider::MrvDBCANGPSProvider(QObject *parent)
    : QObject(parent)
{
    // Connected to its own signal so that each state change, from whichever path, also updates the
    // suppress request before the code that changed the state goes on.
    connect(this, &MrvDBCANGPSProvider::stateChanged, this, &MrvDBCANGPSProvider::onStateChanged);
}

MrvDBCANGPSProvider::~MrvDBCANGPSProvider()
{
    // Gives back a request still held when the provider goes away in the middle of a write;
    // otherwise the rebooter would keep counting it.
    if (_suppressing) {
        if (Rebooter *rebooter = _rebooter()) {
            rebooter->removeSuppressRequest();
        }
    }
}

void MrvDBCANGPSProvider::setVehicle(Vehicle *vehicle)
{
    if (vehicle != _vehicle) {
        _vehicle = vehicle;
        emit vehicleChanged();
    }
}

void MrvDBCANGPSProvider::_setInitialized(bool initialized)
{
    if (initialized != _initialized) {
        _initialized = initialized;
        emit initializedChanged();
    }
}

void MrvDBCANGPSProvider::_setState(WriteState state)
{
    if (state != _state) {
        _state = state;
        emit stateChanged();
    }
}

Rebooter *MrvDBCANGPSProvider::_rebooter() const
{
    RebootManager *manager = RebootManager::instance();
    return manager && _vehicle ? manager->getRebooter(_vehicle) : nullptr;
}

void MrvDBCANGPSProvider::_showVehicleMessage(const QString &text) const
{
    ZvtAppServices::instance()->showBannerMessage(
        QStringLiteral("Vehicle[%1]: %2").arg(_vehicle ? _vehicle->id() : 0).arg(text));
}

nlohmann::json *MrvDBCANGPSProvider::_vehicleObject() const
{
    if (!_proxy) {
        return nullptr;
    }
    nlohmann::json &settings = _proxy->settings();
    // Callers index by key, which works on a JSON object but throws on an array or a string, so
    // other types are reported as null.
    return settings.is_object() ? &settings : nullptr;
}

// ---- The stored text

bool MrvDBCANGPSProvider::isUsableConfig(const QString &text, int catalogueRows, QString *reason)
{
    // Returns false so that each check can record its reason and leave in one statement; the
    // reason is optional.
    const auto refuse = [reason](const QString &why) {
        if (reason) {
            *reason = why;
        }
        return false;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return refuse(QStringLiteral("not JSON: ") + error.errorString());
    }
    if (!document.isArray() || document.array().size() != 2) {
        return refuse(QStringLiteral("not an array of the two slots"));
    }
    for (const QJsonValue &slot : document.array()) {
        const QJsonObject object = slot.toObject();
        const QJsonValue index = object.value(QStringLiteral("index"));
        // JSON numbers arrive as doubles, and toInt() gives 0 for one that is not whole. Index 3.0
        // gives 3 and passes; 3.5 gives 0, differs from 3.5 and is refused.
        if (!slot.isObject() || !index.isDouble() || index.toDouble() != double(index.toInt())
            || !object.value(QStringLiteral("args")).isObject()) {
            return refuse(QStringLiteral("a slot is not {\"index\": row, \"args\": object}"));
        }
        // Row 0 is refused in every case. With 5 catalogue rows, 1 to 4 pass and 5 is refused;
        // with 0 rows the upper bound is not checked.
        if (index.toInt() < 1 || (catalogueRows > 0 && index.toInt() >= catalogueRows)) {
            return refuse(QStringLiteral("row %1 is not in the catalogue").arg(index.toInt()));
        }
    }
    return true;
}

bool MrvDBCANGPSProvider::hasStoredConfig(Mrv::RemoteSettings *settings, int catalogueRows)
{
    if (!settings || !settings->hasSettings()) {
        return false;
    }
    const nlohmann::json &object = settings->vehicleSettings();
    if (!object.is_object()) {
        return false;
    }
    const auto entry = object.find(configKey);
    if (entry == object.end() || !entry->is_string()) {
        return false;
    }
    const QString text = QString::fromStdString(entry->get<std::string>());
    return !text.isEmpty() && isUsableConfig(text, catalogueRows);
}

void MrvDBCANGPSProvider::load()
{
    if (_initialized || !_vehicle) {
        return;
    }
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = manager ? manager->getRemoteSettings(_vehicle) : nullptr;
    // Made once, so a repeated load() does not connect the signals a second time.
    if (!_proxy) {
        _proxy = new Mrv::RemoteSettingsProxy(settings, this);
        connect(_proxy, &Mrv::RemoteSettingsProxy::loadCompleted, this, &MrvDBCANGPSProvider::onSettingsLoadCompleted);
        connect(_proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, &MrvDBCANGPSProvider::onSettingsSaveCompleted);
        connect(_proxy, &Mrv::RemoteSettingsProxy::cleared, this, &MrvDBCANGPSProvider::onSettingsCleared);
    }
    if (!settings) {
        qCWarning(MrvDBCANGPSProviderLog) << "no remote settings for the vehicle";
        return;
    }
    // Settings that are loaded already are read at once. Otherwise the flag stays unset and
    // onSettingsLoadCompleted() finishes the job.
    if (_proxy->isLoaded()) {
        if (_proxy->hasSettings()) {
            _readEntry();
        }
        _setInitialized(true);
    }
}

void MrvDBCANGPSProvider::onSettingsLoadCompleted(int ecode)
{
    Q_UNUSED(ecode);
    // Only the first load is taken. A later reload must not replace the text the page is working
    // with.
    disconnect(_proxy, &Mrv::RemoteSettingsProxy::loadCompleted, this, &MrvDBCANGPSProvider::onSettingsLoadCompleted);
    if (_proxy->hasSettings()) {
        _readEntry();
    }
    // Set after the entry is read, so a listener to initializedChanged finds config() filled. A
    // load that brought no settings also ends here, with an empty text.
    _setInitialized(true);
}

void MrvDBCANGPSProvider::onSettingsCleared()
{
    if (!_config.isEmpty()) {
        _config.clear();
        emit configChanged();
    }
}

void MrvDBCANGPSProvider::_readEntry()
{
    const nlohmann::json *object = _vehicleObject();
    if (!object) {
        return;
    }
    const auto entry = object->find(configKey);
    if (entry == object->end()) {
        return;
    }
    // Only a usable two-slot text is handed to the page.
    if (!entry->is_string()) {
        qCWarning(MrvDBCANGPSProviderLog) << "ignored the stored" << configKey << "entry: not a text";
        return;
    }
    const QString text = QString::fromStdString(entry->get<std::string>());
    QString reason;
    // An empty text would fail the JSON check, yet it is let through here: it means nothing is
    // stored and empties the config.
    if (!text.isEmpty() && !isUsableConfig(text, _catalogueRows, &reason)) {
        qCWarning(MrvDBCANGPSProviderLog).noquote()
            << "ignored the stored" << configKey << "entry:" << reason;
        return;
    }
    if (text != _config) {
        _config = text;
        emit configChanged();
    }
}

bool MrvDBCANGPSProvider::save(const QString &data, MrvParameterGroup *g1, MrvParameterGroup *g2)
{
    // The flag is set only after load() has made the proxy, so passing this check also means
    // _proxy can be used below.
    if (!_initialized || !_vehicle) {
        return false;
    }
    nlohmann::json *object = _vehicleObject();
    if (!object) {
        qCWarning(MrvDBCANGPSProviderLog) << "the vehicle's settings are not an object, nothing stored";
        return false;
    }
    QString reason;
    // Checked before anything is touched, so a refused text leaves the settings, the groups and
    // the state as they were.
    if (!isUsableConfig(data, _catalogueRows, &reason)) {
        qCWarning(MrvDBCANGPSProviderLog).noquote() << "refused to store the configuration:" << reason;
        return false;
    }
    // The groups are used only after the save is reported done. The guarded pointers turn null if
    // a group is destroyed in the meantime, and it is then left out of the write.
    _group1 = g1;
    _group2 = g2;
    (*object)[configKey] = data.toStdString();
    // The entry under this key goes in the same save that brings the new text, so the two are not
    // stored side by side.
    object->erase(kStoreRecordKey);
    _clearOnly = false;
    // Must come before save(), because onSettingsSaveCompleted() ignores completions in any other
    // state.
    _setState(WriteStateRunning);
    if (!_proxy->save()) {
        _setState(WriteStateError);
        return false;
    }
    return true;
}

bool MrvDBCANGPSProvider::clear()
{
    if (!_initialized || !_vehicle) {
        return false;
    }
    _config.clear();
    nlohmann::json *object = _vehicleObject();
    // With nothing stored there is nothing to save: success is returned and the state does not
    // change.
    if (!object || !object->contains(configKey)) {
        return true;
    }
    object->erase(configKey);
    // Tells the completion handler to stop after the save, without parameters or a reboot.
    _clearOnly = true;
    _setState(WriteStateRunning);
    if (!_proxy->save()) {
        _setState(WriteStateError);
        return false;
    }
    return true;
}

void MrvDBCANGPSProvider::onSettingsSaveCompleted(int ecode)
{
    if (_state != WriteStateRunning) {
        return;
    }
    // On failure no parameter is written and no reboot follows, since the page could not read its
    // text back afterwards.
    if (ecode != 0) {
        qCWarning(MrvDBCANGPSProviderLog).noquote()
            << "could not save settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        _showVehicleMessage(tr("Storage configuration failed. Check the integrity and compatibility of the SD/TF "
                               "card and ensure proper insertion.\u200c"));
        _setState(WriteStateError);
        return;
    }
    if (_clearOnly) {
        _state = WriteStateNone;
        emit stateChanged();
        return;
    }
    // The state stays Running here, so the suppress request is held through the parameter write
    // too.
    _writeParameters();
}

// ---- The parameters that need the reboot

void MrvDBCANGPSProvider::_writeParameters()
{
    auto *writer = new MrvParameterWriter(_vehicle, this);
    auto *group = new MrvParameterGroup(writer);
    group->addPostRefreshParameter(QStringLiteral("GPS1_CAN_OVRIDE"), 0);
    group->addPostRefreshParameter(QStringLiteral("GPS2_CAN_OVRIDE"), 0);
    // Firmware before 4.6.0 names the types GPS_TYPE and GPS_TYPE2, so 4.5.7 gets those and 4.6.0
    // gets GPS1_TYPE and GPS2_TYPE. The value 9 is DroneCAN under either name.
    const bool older = _vehicle->versionCompare(4, 6, 0) < 0;
    group->addParameter(older ? QStringLiteral("GPS_TYPE") : QStringLiteral("GPS1_TYPE"), 9);
    group->addParameter(older ? QStringLiteral("GPS_TYPE2") : QStringLiteral("GPS2_TYPE"), 9);
    group->addPostRefreshParameter(QStringLiteral("CAN_P1_DRIVER"), 1.0f);
    group->addPostRefreshParameter(QStringLiteral("CAN_P2_DRIVER"), 1.0f);

    MrvParameterGroup *last = group;
    // Null groups are skipped: with only the second given, the chain is the CAN group, then that
    // one. With the same group given twice it is linked once.
    for (MrvParameterGroup *next : {_group1.data(), _group2.data()}) {
        // The same group twice would close the chain into a loop.
        if (next && next != last && next != group) {
            last->setNext(next);
            last = next;
        }
    }
    // The page's groups may carry a link from an earlier chain; cutting it ends the write at the
    // last group.
    last->setNext(nullptr);

    connect(writer, &MrvParameterWriter::writeTimeout, this, [this, writer]() {
        _showVehicleMessage(tr("Positioning configuration failed: Parameter write timeout."));
        _setState(WriteStateTimeout);
        // Deferred, because this runs inside a signal of the writer itself.
        writer->deleteLater();
    });
    connect(writer, &MrvParameterWriter::writeDone, this, [this, writer](int succeeded, int failed) {
        Q_UNUSED(succeeded);
        writer->deleteLater();
        // One failed parameter is enough to call off the reboot.
        if (failed != 0) {
            _showVehicleMessage(tr("Positioning configuration failed: Parameter write failed."));
            _setState(WriteStateError);
            return;
        }
        // Leaving Running removes the suppress request within this call, so it is gone before the
        // reboot is asked for.
        _setState(WriteStateNone);
        if (Rebooter *rebooter = _rebooter()) {
            (void)rebooter->reboot();
        }
    });
    if (!writer->write(group, ZvtTimerScale::ms(writeTimeoutMs))) {
        writer->deleteLater();
        _showVehicleMessage(tr("Positioning configuration failed: Parameter write failed."));
        _setState(WriteStateError);
    }
}

void MrvDBCANGPSProvider::onStateChanged()
{
    Rebooter *rebooter = _rebooter();
    if (!rebooter) {
        return;
    }
    // The flag keeps adds and removes paired. None to Running adds one request, Running to Error
    // removes it, and Error to None does nothing.
    if (_state == WriteStateRunning && !_suppressing) {
        _suppressing = true;
        rebooter->addSuppressRequest();
    } else if (_state != WriteStateRunning && _suppressing) {
        _suppressing = false;
        rebooter->removeSuppressRequest();
    }
}
