/*
 * Drives a vehicle's airspeed set-up as a state machine and records the chosen kind in the
 * vehicle's remote settings. A choice enters SetupStateRunning, which refuses further choices and
 * holds off a reboot until an outcome signal ends it. Choosing a kind leads from setCurrentIndex()
 * through the parameter write to onSetupCompleted(), the save and onSettingsSaveCompleted(); the
 * two switches use a parameter writer and store nothing. When settings load, checkRemoteConfig()
 * compares the stored kind with the vehicle's parameters.
 */
#include "MrvAirspeedSettings.h"

#include "MrvMS4525Airspeed.h"
#include "MrvMS5525Airspeed.h"
#include "MrvParameterGroup.h"
#include "MrvParameterWriter.h"
#include "MrvPavo2APMAirspeed.h"
#include "MrvPavo2NanoAPMAirspeed.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtFlyViewActions.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "VehicleLinkManager.h"

#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

ZVT_LOGGING_CATEGORY(MrvAirspeedSettingsLog, "gcs.plugins.airspeedmanager")

MrvAirspeedSettings::MrvAirspeedSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _list(new QmlObjectListModel(this))
    , _vehicle(vehicle)
{
    // Connected before the state is first set below, so that the change to Running made there also
    // places the reboot hold.
    connect(this, &MrvAirspeedSettings::setupStateChanged, this, &MrvAirspeedSettings::onSetupStateChanged);

    if (vehicle && vehicle->apmFirmware()) {
        auto *pavo = new MrvPavoAPMAirspeed(1, vehicle, _list);
        auto *pavo2 = new MrvPavo2APMAirspeed(1, vehicle, _list);
        auto *pavo2Nano = new MrvPavo2NanoAPMAirspeed(1, vehicle, _list);
        auto *ms4525 = new MrvMS4525Airspeed(1, vehicle, _list);
        auto *ms5525 = new MrvMS5525Airspeed(1, vehicle, _list);
        // This order, not that of construction, fixes the positions that the current index refers
        // to. The stored record uses the kind's name, so it does not depend on the order.
        for (MrvAirspeed *kind : {static_cast<MrvAirspeed *>(pavo2), static_cast<MrvAirspeed *>(pavo2Nano),
                                  static_cast<MrvAirspeed *>(pavo), static_cast<MrvAirspeed *>(ms4525),
                                  static_cast<MrvAirspeed *>(ms5525)}) {
            connect(kind, &MrvPeripheral::setupCompleted, this, &MrvAirspeedSettings::onSetupCompleted);
            connect(kind, &MrvPeripheral::setupFailed, this, &MrvAirspeedSettings::onSetupFailed);
            _list->append(kind);
        }
    }

    // Running from the start keeps choices and switches refused until the stored configuration has
    // been looked at.
    setSetupState(SetupStateRunning);

    RemoteSettingsManager *remoteSettings = RemoteSettingsManager::instance();
    // The proxy is made even when there are no remote settings to wrap, since the other methods
    // use _remote without a null check.
    _remote = new Mrv::RemoteSettingsProxy(remoteSettings ? remoteSettings->getRemoteSettings(vehicle) : nullptr, this);
    connect(_remote, &Mrv::RemoteSettingsProxy::loadCompleted, this, &MrvAirspeedSettings::onSettingsLoadCompleted);
    connect(_remote, &Mrv::RemoteSettingsProxy::saveCompleted, this, &MrvAirspeedSettings::onSettingsSaveCompleted);
    connect(_remote, &Mrv::RemoteSettingsProxy::cleared, this, &MrvAirspeedSettings::onSettingsCleared);
    if (_remote->hasSettings()) {
        _loadSettled = true;
        checkRemoteConfig();
        setSetupState(SetupStateNone);
    } else {
        // A load started in this same turn counts; with none coming the state would never settle.
        QTimer::singleShot(0, this, &MrvAirspeedSettings::_checkRemoteAvailable);
    }
}

MrvAirspeedSettings::~MrvAirspeedSettings()
{
    // A hold of a settings object that goes while it writes is given back.
    if (_rebootBlocked && _vehicle && RebootManager::instance()) {
        // Destruction emits no state change, so onSetupStateChanged() cannot release this hold.
        if (Rebooter *rebooter = RebootManager::instance()->getRebooter(_vehicle)) {
            rebooter->removeDisableRequest();
        }
    }
}

// ---- Properties

void MrvAirspeedSettings::setSetupState(int state)
{
    if (state != _setupState) {
        _setupState = state;
        emit setupStateChanged();
    }
}

void MrvAirspeedSettings::_setCurrentIndexValue(int index)
{
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

MrvAirspeed *MrvAirspeedSettings::_kind(int index) const
{
    if (index < 0 || index >= _list->count()) {
        return nullptr;
    }
    return qobject_cast<MrvAirspeed *>(_list->get(index));
}

bool MrvAirspeedSettings::_parameterExists(const QString &name) const
{
    // With no vehicle or no parameter manager, a parameter counts as missing.
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(-1, name);
}

void MrvAirspeedSettings::_banner(const QString &text) const
{
    // A replayed vehicle is a recording: its set-up is not the operator's to mend.
    if (_vehicle && _vehicle->vehicleLinkManager() && _vehicle->vehicleLinkManager()->primaryLinkIsLogReplay()) {
        return;
    }
    // The text has to contain %1 for the vehicle id; 0 is shown when there is no vehicle.
    ZvtAppServices::instance()->showBannerMessage(text.arg(_vehicle ? _vehicle->id() : 0));
}

// ---- The stored configuration

void MrvAirspeedSettings::_checkRemoteAvailable()
{
    // A load that completed before this deferred call ran has already settled the state.
    if (_loadSettled) {
        return;
    }
    Mrv::RemoteSettings *settings = _remote->remoteSettings();
    // The load under way will end in onSettingsLoadCompleted(), which settles the state instead.
    if (settings && settings->loading()) {
        return;
    }
    // No settings for the vehicle, or none coming: settled as after a failed load; a later load checks again.
    qCWarning(MrvAirspeedSettingsLog) << (settings ? "remote settings not loaded, nothing stored is read"
                                                   : "no remote settings for the vehicle");
    _loadSettled = true;
    setSetupState(SetupStateNone);
}

void MrvAirspeedSettings::onSettingsLoadCompleted(int ecode)
{
    // Running has two meanings, and _loadSettled tells them apart: before the first load settles
    // it means waiting for that load, afterwards it means that a write or save is under way.
    if (_loadSettled && _setupState == SetupStateRunning) {
        // A reload while a setup is written: the setup keeps its state, the record is looked at when it is stored.
        return;
    }
    _loadSettled = true;
    if (_remote->hasSettings()) {
        checkRemoteConfig();
    } else {
        qCWarning(MrvAirspeedSettingsLog).noquote()
            << "could not load settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    }
    // A failed load also ends in None, so a kind can still be chosen. An Error or Timeout left
    // from before is cleared as well.
    setSetupState(SetupStateNone);
}

void MrvAirspeedSettings::onSettingsCleared()
{
    // During a set-up the index names the kind being written, which onSetupCompleted() still needs
    // to look up.
    if (_setupState != SetupStateRunning) {
        _setCurrentIndexValue(-1);
    }
}

QString MrvAirspeedSettings::_storedName() const
{
    Mrv::RemoteSettings *settings = _remote->remoteSettings();
    if (!settings || !settings->isLoaded() || !_remote->hasSettings() || !_vehicle) {
        return QString();
    }
    const nlohmann::json &document = settings->document();
    if (!document.is_object()) {
        return QString();
    }
    // The record is nested by serial number: {"SN1": {"airspeed": {"name": "X"}}} gives X for the
    // vehicle whose sn() is SN1. A missing level quietly gives an empty string, while an airspeed
    // entry or name of the wrong type is also logged.
    const auto vehicleSettings = document.find(_vehicle->sn().toStdString());
    if (vehicleSettings == document.end() || !vehicleSettings->is_object()) {
        return QString();
    }
    const auto airspeed = vehicleSettings->find(airspeedKey);
    if (airspeed == vehicleSettings->end()) {
        return QString();
    }
    if (!airspeed->is_object()) {
        qCWarning(MrvAirspeedSettingsLog) << "stored \"airspeed\" is not an object, ignored";
        return QString();
    }
    const auto name = airspeed->find(nameKey);
    if (name == airspeed->end()) {
        return QString();
    }
    // get<std::string>() throws on any other JSON type, so the type is checked first.
    if (!name->is_string()) {
        qCWarning(MrvAirspeedSettingsLog) << "stored airspeed \"name\" is not a text, ignored";
        return QString();
    }
    return QString::fromStdString(name->get<std::string>());
}

void MrvAirspeedSettings::checkRemoteConfig()
{
    const QString stored = _storedName();
    // Nothing usable is stored, so the current index stays as it is.
    if (stored.isEmpty()) {
        return;
    }
    for (int i = 0; i < _list->count(); i++) {
        MrvAirspeed *kind = _kind(i);
        // A stored name that no kind in the list carries ends the loop without a banner or a
        // change of index.
        if (!kind || kind->name() != stored) {
            continue;
        }
        // The name alone is not enough: the kind is shown as current only if the vehicle's
        // parameters still match it. Otherwise the operator is warned and the index is left alone.
        if (!kind->isMatch()) {
            ZvtAppServices::instance()->showBannerMessage(
                tr("Vehicle[%1]: %2")
                    .arg(_vehicle ? _vehicle->id() : 0)
                    .arg(tr("Airspeed configuration has been tampered, the last configured was [%1]").arg(stored)));
            qCWarning(MrvAirspeedSettingsLog).noquote()
                << "Airspeed parameters may be modified elsewhere, The last airspeed config was " + stored;
        } else {
            _setCurrentIndexValue(i);
        }
    }
}

// ---- Choosing a kind

void MrvAirspeedSettings::setCurrentIndex(int index)
{
    if (_setupState == SetupStateRunning || index == _currentIndex) {
        return;
    }
    // A negative index only clears the selection; no parameter is written and the state does not
    // change.
    if (index < 0) {
        _setCurrentIndexValue(index);
        return;
    }
    MrvAirspeed *kind = _kind(index);
    if (!kind) {
        return;
    }
    setSetupState(SetupStateRunning);
    // The position is taken before the write starts: a write that ends at once (a parameter the vehicle lacks)
    // reports within setup and must find the kind it ends.
    const int previous = _currentIndex;
    _setCurrentIndexValue(index);
    // A nonzero result is taken as a set-up that did not start, so the earlier choice returns:
    // going from 2 to 4 ends at 2 with SetupStateError. Later outcomes arrive through
    // onSetupCompleted() and onSetupFailed().
    if (kind->setup(ZvtTimerScale::ms(setupTimeoutMs)) != 0) {
        _setCurrentIndexValue(previous);
        setSetupState(SetupStateError);
    }
}

void MrvAirspeedSettings::onSetupCompleted()
{
    MrvAirspeed *kind = _kind(_currentIndex);
    if (kind) {
        nlohmann::json &settings = _remote->settings();
        // operator[] adds a null entry when the key is missing. The check below turns that, or a
        // value of another type, into an empty object, while an existing object keeps its other
        // members.
        nlohmann::json &airspeed = settings[airspeedKey];
        if (!airspeed.is_object()) {
            airspeed = nlohmann::json::object();
        }
        airspeed[nameKey] = kind->name().toStdString();
    }
    // The state stays Running, and the reboot held, until the save reports back. _savePending
    // marks that report as the answer to this save.
    if (_remote->save()) {
        _savePending = true;
        return;
    }
    // A save that cannot start does not undo the set-up: the parameters are written, so the state
    // returns to None and only the log mentions the missing record.
    setSetupState(SetupStateNone);
    _savePending = false;
    qCWarning(MrvAirspeedSettingsLog) << "could not save settings: maybe not supported";
}

void MrvAirspeedSettings::onSetupFailed(bool timeout)
{
    if (timeout) {
        _savePending = false;
        setSetupState(SetupStateTimeout);
    } else {
        setSetupState(SetupStateError);
    }
    // The state change above notifies listeners at once. If one of them has already begun another
    // set-up, the state is Running again and the index belongs to that set-up, so it must not be
    // cleared.
    if (_setupState != SetupStateRunning && _currentIndex != -1) {
        _setCurrentIndexValue(-1);
    }
}

void MrvAirspeedSettings::onSettingsSaveCompleted(int ecode)
{
    qCDebug(MrvAirspeedSettingsLog) << "MrvAirspeedSettings::onSettingsSaveCompleted ecode:" << ecode;
    // Completions of saves that this object is not waiting for must not alter its state.
    if (!_savePending) {
        return;
    }
    if (ecode != 0) {
        qCWarning(MrvAirspeedSettingsLog).noquote()
            << "could not save settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        // The parameters are on the vehicle by now and only the record is missing, so the current
        // index is kept.
        setSetupState(SetupStateError);
        _banner(tr("Vehicle [%1]: Airspeed: Configuration Save Failed \u2014 Check SD/TF Card Status\u200C"));
        return;
    }
    _savePending = false;
    setSetupState(SetupStateNone);
}

// ---- The two switches

void MrvAirspeedSettings::_writeSwitch(const QString &parameter, bool on, bool autoCal)
{
    // Set ahead of the write, so that an outcome reported from within write() is not overwritten
    // by Running.
    setSetupState(SetupStateRunning);
    auto *writer = new MrvParameterWriter(_vehicle, this);
    // autoCal selects only the pair of handlers, and with it the banner texts; the parameter to
    // write comes from the caller.
    if (autoCal) {
        connect(writer, &MrvParameterWriter::writeTimeout, this, &MrvAirspeedSettings::onAirspeedAutoCalTimeout);
        connect(writer, &MrvParameterWriter::writeDone, this, &MrvAirspeedSettings::onAirspeedAutoCalCompleted);
    } else {
        connect(writer, &MrvParameterWriter::writeTimeout, this, &MrvAirspeedSettings::onAirspeedUseTimeout);
        connect(writer, &MrvParameterWriter::writeDone, this, &MrvAirspeedSettings::onAirspeedUseCompleted);
    }
    // The writer's outcome is its last word: it goes once it has reported.
    connect(writer, &MrvParameterWriter::writeTimeout, writer, &QObject::deleteLater);
    connect(writer, &MrvParameterWriter::writeDone, writer, &QObject::deleteLater);
    auto *group = new MrvParameterGroup(writer);
    group->addPostRefreshParameter(parameter, QVariant(on ? 1 : 0));
    // False means the write did not start, so no outcome is awaited and the writer is disposed of
    // here. Calling deleteLater() again on an object already due for deletion does no harm in Qt.
    if (!writer->write(group, ZvtTimerScale::ms(switchTimeoutMs))) {
        writer->deleteLater();
        setSetupState(SetupStateError);
    }
}

void MrvAirspeedSettings::setUseAirspeed(bool newUseAirspeed)
{
    if (_setupState == SetupStateRunning) {
        return;
    }
    // ARSPD_USE is preferred when the vehicle has it; ARSPD_ENABLE is the fallback, and its
    // presence is not checked here.
    const QString parameter = _parameterExists(QStringLiteral("ARSPD_USE")) ? QStringLiteral("ARSPD_USE")
                                                                            : QStringLiteral("ARSPD_ENABLE");
    _writeSwitch(parameter, newUseAirspeed, false);
}

void MrvAirspeedSettings::onAirspeedUseCompleted(int succeeded, int failed)
{
    Q_UNUSED(succeeded);
    // The failure count alone decides the outcome; the number that succeeded is ignored.
    if (failed > 0) {
        setSetupState(SetupStateError);
        _banner(tr("Vehicle [%1]: Airspeed: Failed to enable/disable"));
    } else {
        setSetupState(SetupStateNone);
    }
}

void MrvAirspeedSettings::onAirspeedUseTimeout()
{
    // Timeout is kept distinct from Error, yet it ends Running just the same, so the reboot hold
    // is lifted and a new attempt is accepted.
    setSetupState(SetupStateTimeout);
    _banner(tr("Vehicle [%1]: Airspeed: enable/disable timeout"));
}

void MrvAirspeedSettings::setAirspeedAutoCal(bool newAirspeedAutoCal)
{
    if (_setupState == SetupStateRunning) {
        return;
    }
    // Checked before the state changes, so a vehicle without the parameter gets a banner but no
    // Running phase and no reboot hold.
    if (!_parameterExists(QStringLiteral("ARSPD_AUTOCAL"))) {
        _banner(tr("Vehicle [%1]: Automatically calibrate airspeed: There is no parameter ARSPD_AUTOCAL"));
        return;
    }
    _writeSwitch(QStringLiteral("ARSPD_AUTOCAL"), newAirspeedAutoCal, true);
}

void MrvAirspeedSettings::onAirspeedAutoCalCompleted(int succeeded, int failed)
{
    Q_UNUSED(succeeded);
    // Handled as in onAirspeedUseCompleted(); the separate slot exists for the banner text, which
    // names the calibration switch.
    if (failed > 0) {
        setSetupState(SetupStateError);
        _banner(tr("Vehicle [%1]: Automatically calibrate airspeed: Failed to enable/disable"));
    } else {
        setSetupState(SetupStateNone);
    }
}

void MrvAirspeedSettings::onAirspeedAutoCalTimeout()
{
    setSetupState(SetupStateTimeout);
    _banner(tr("Vehicle [%1]: Automatically calibrate airspeed: enable/disable timeout"));
}

// ---- Reboot hold

void MrvAirspeedSettings::onSetupStateChanged()
{
    // Only entering or leaving Running matters: None to Running adds a hold and Running to Timeout
    // removes it, while Error to None does neither. Comparing with _rebootBlocked keeps a repeated
    // notification from adding or removing twice.
    const bool blocked = _setupState == SetupStateRunning;
    if (blocked == _rebootBlocked) {
        return;
    }
    _rebootBlocked = blocked;
    Rebooter *rebooter = RebootManager::instance() && _vehicle ? RebootManager::instance()->getRebooter(_vehicle) : nullptr;
    if (!rebooter) {
        return;
    }
    if (blocked) {
        rebooter->addDisableRequest();
    } else {
        rebooter->removeDisableRequest();
    }
}

// ---- The fly view

void MrvAirspeedSettings::gotoFlyProperties()
{
    // An action that cannot be triggered is only logged at debug level; the caller is not told.
    if (!ZvtFlyViewActions::instance()->trigger(QStringLiteral("MrvFlyProperties"))) {
        qCDebug(MrvAirspeedSettingsLog) << "the fly view has no properties action";
    }
}
