/*
 * Puts one chosen receiver kind into a GPS slot, keeps a record of it in the vehicle's remote
 * settings, and switches the primary GPS. A choice goes through _selectRow(), which starts the
 * row's setup, after a teardown of the old kind if the slot changes between serial and CAN. The
 * rows answer by signals: a completed setup writes the record, and the end of that save ends the
 * change. The setup state is shared by all these paths, and while it is Running new choices and
 * primary switches are ignored. On loading, the stored record is compared with the rows to find
 * the current one without setting anything up.
 */
#include "MrvGPSConfigurator.h"

#include "Fact.h"
#include "MrvGPS.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "VehicleLinkManager.h"

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(MrvGPSConfiguratorLog, "MrvGPSConfiguratorLog")

namespace {

constexpr int kDefaultComponent = -1;
const QString kPrimaryParameter = QStringLiteral("GPS_PRIMARY");

int setupTimeout()
{
    return ZvtTimerScale::ms(MrvGPSConfigurator::setupTimeoutMs);
}

} // namespace

MrvGPSConfigurator::MrvGPSConfigurator(int id, Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _gpsList(new QmlObjectListModel(this))
    , _id(id)
{
    _primaryTimer.setSingleShot(true);
    _primaryTimer.setInterval(ZvtTimerScale::ms(primaryTimeoutMs));
    connect(&_primaryTimer, &QTimer::timeout, this, &MrvGPSConfigurator::onSetPrimaryTimeout);

    // Comes before the settings are looked at, because _checkRecord() matches the stored name
    // against the rows.
    if (vehicle && vehicle->apmFirmware()) {
        _buildCatalogue();
    }

    // The stored record is looked at once the vehicle's settings are there.
    setSetupState(SetupStateRunning);
    RemoteSettingsManager *remoteSettings = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = remoteSettings && vehicle ? remoteSettings->getRemoteSettings(vehicle) : nullptr;
    _proxy = new Mrv::RemoteSettingsProxy(settings, this);
    connect(_proxy, &Mrv::RemoteSettingsProxy::loadCompleted, this, &MrvGPSConfigurator::onSettingsLoadCompleted);
    connect(_proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, &MrvGPSConfigurator::onSettingsSaveCompleted);
    connect(_proxy, &Mrv::RemoteSettingsProxy::cleared, this, &MrvGPSConfigurator::onSettingsCleared);
    // Settings that exist but are not loaded yet match neither branch: the state then stays
    // Running, and choices stay blocked, until onSettingsLoadCompleted().
    if (_proxy->hasSettings()) {
        _checkRecord();
        setInitialized(true);
        setSetupState(SetupStateNone);
    } else if (!settings) {
        // Nothing is kept for this vehicle: usable all the same, no record is read or stored.
        qCWarning(MrvGPSConfiguratorLog) << "no remote settings for the vehicle, the GPS record is not kept";
        setInitialized(true);
        setSetupState(SetupStateNone);
    }

    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    if (parameters && parameters->parameterExists(kDefaultComponent, kPrimaryParameter)) {
        Fact *primary = parameters->getParameter(kDefaultComponent, kPrimaryParameter);
        connect(primary, &Fact::vehicleUpdated, this, &MrvGPSConfigurator::onVehicleUpdated);
        // The parameter counts from 0 and the slots from 1, so GPS_PRIMARY 1 makes slot 2 the
        // primary.
        _setIsPrimary(primary->rawValue().toInt() + 1 == _id);
    }
}

MrvGPSConfigurator::~MrvGPSConfigurator() = default;

// ---- Properties

void MrvGPSConfigurator::setSetupState(SetupState state)
{
    if (state != _setupState) {
        _setupState = state;
        emit setupStateChanged();
    }
}

void MrvGPSConfigurator::setInitialized(bool initialized)
{
    if (initialized != _initialized) {
        _initialized = initialized;
        emit initializedChanged();
    }
}

void MrvGPSConfigurator::_setCurrentIndex(int index)
{
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

void MrvGPSConfigurator::_setIsPrimary(bool isPrimary)
{
    if (isPrimary != _isPrimary) {
        _isPrimary = isPrimary;
        emit isPrimaryChanged();
    }
}

MrvGPS *MrvGPSConfigurator::getGPS(int index) const
{
    // Index -1 stands for no row chosen, so it has to give null rather than reach the list.
    if (index < 0 || index >= _gpsList->count()) {
        return nullptr;
    }
    return qobject_cast<MrvGPS *>(_gpsList->get(index));
}

MrvGPS *MrvGPSConfigurator::findGPS(const QString &name) const
{
    for (int i = 0; i < _gpsList->count(); i++) {
        MrvGPS *gps = getGPS(i);
        if (gps && gps->name() == name) {
            return gps;
        }
    }
    return nullptr;
}

// The handlers are shared by the rows and do not look at the sender. They rely on _pendingGPS and
// currentGPS() to know which kind is meant, which works because one change runs at a time.
void MrvGPSConfigurator::addRow(MrvGPS *gps)
{
    connect(gps, &MrvPeripheral::setupCompleted, this, &MrvGPSConfigurator::onSetupCompleted);
    connect(gps, &MrvPeripheral::setupFailed, this, &MrvGPSConfigurator::onSetupFailed);
    connect(gps, &MrvPeripheral::teardownCompleted, this, &MrvGPSConfigurator::onTeardownCompleted);
    connect(gps, &MrvPeripheral::teardownFailed, this, &MrvGPSConfigurator::onTeardownFailed);
    _gpsList->append(gps);
}

void MrvGPSConfigurator::showVehicleMessage(const QString &text) const
{
    // A replayed vehicle is a recording: its set-up is not the operator's to mend.
    if (_vehicle && _vehicle->vehicleLinkManager() && _vehicle->vehicleLinkManager()->primaryLinkIsLogReplay()) {
        return;
    }
    ZvtAppServices::instance()->showBannerMessage(tr("Vehicle[%1]: %2").arg(_vehicle ? _vehicle->id() : 0).arg(text));
}

// ---- Choosing a row

void MrvGPSConfigurator::setCurrentIndex(int index)
{
    if (_setupState == SetupStateRunning) {
        return;
    }
    // A negative index only clears the choice; nothing is set up or taken down on the vehicle.
    if (index < 0) {
        _setCurrentIndex(index);
    } else if (_selectRow(index)) {
        // onSetupCompleted() reads this index through currentGPS() to name the record it stores.
        _setCurrentIndex(index);
    }
}

void MrvGPSConfigurator::setGPS(MrvGPS *gps)
{
    if (!gps || _setupState == SetupStateRunning) {
        return;
    }
    const int index = _gpsList->indexOf(gps);
    // A kind that is not in the list has index -1 and is ignored.
    if (index >= 0 && _selectRow(index)) {
        _setCurrentIndex(index);
    }
}

void MrvGPSConfigurator::selectNone()
{
    // Row 0 is set up like the other rows, so this starts a real change, unlike
    // setCurrentIndex(-1).
    if (_setupState != SetupStateRunning && _selectRow(0)) {
        _setCurrentIndex(0);
    }
}

bool MrvGPSConfigurator::_selectRow(int index)
{
    MrvGPS *gps = getGPS(index);
    if (!gps) {
        return false;
    }
    MrvGPS *current = currentGPS();
    // Asked before the state changes, so a refusal leaves the slot untouched. The current kind may
    // be null here.
    if (!gps->isSetupAllowed(current)) {
        return false;
    }
    // Set before the teardown or setup starts, as either can finish inside the call. Setting it
    // afterwards would overwrite the final state and leave the slot blocked.
    setSetupState(SetupStateRunning);
    // Serial to serial, CAN to CAN and an empty choice skip this and go straight to the setup;
    // serial to CAN, or back, passes through the teardown.
    if (current && current->isCAN() != gps->isCAN()) {
        // The slot moves between a serial port and CAN: the old kind is taken down first.
        _pendingGPS = gps;
        if (current->teardown(setupTimeout())) {
            // A teardown with nothing to write has completed already, and the setup it started may have failed.
            return _setupState != SetupStateError && _setupState != SetupStateTimeout;
        }
        // The teardown did not start, so the waiting kind is dropped. The index is not changed,
        // and the old row stays current.
        _pendingGPS = nullptr;
        setSetupState(SetupStateError);
        return false;
    }
    _pendingGPS = nullptr;
    const int rc = gps->setup(setupTimeout());
    if (rc == 0) {
        return true;
    }
    // Once a setup was refused no row is shown as current. Only code -1 brings up the internal
    // error message; other codes just set the error state.
    _setCurrentIndex(-1);
    setSetupState(SetupStateError);
    if (rc == -1) {
        _reportInternalError();
    }
    return false;
}

void MrvGPSConfigurator::_reportInternalError()
{
    showVehicleMessage(tr("Positioning[%1]: Configuration failed, internal error").arg(_id));
}

void MrvGPSConfigurator::_reportParamsMissing()
{
    showVehicleMessage(
        tr("Positioning[%1]: configuration failed: due to failure to set some parameters, the parameters may not exist")
            .arg(_id));
    qCWarning(MrvGPSConfiguratorLog) << "could not write counter: params miss";
}

void MrvGPSConfigurator::onTeardownCompleted()
{
    MrvGPS *pending = _pendingGPS;
    // Cleared before the setup starts, so a further teardown signal cannot set the same kind up
    // twice.
    _pendingGPS = nullptr;
    // A teardown that no new kind is waiting for ends the change here.
    if (!pending) {
        setSetupState(SetupStateNone);
        return;
    }
    // Zero means the setup has started; its own completed or failed signal then decides the state.
    const int rc = pending->setup(setupTimeout());
    if (rc != 0) {
        _setCurrentIndex(-1);
        setSetupState(SetupStateError);
        if (rc == -1) {
            _reportInternalError();
        }
    }
}

void MrvGPSConfigurator::onTeardownFailed(bool timeout)
{
    // Without a finished teardown the new kind must not be set up, so it is forgotten.
    _pendingGPS = nullptr;
    setSetupState(timeout ? SetupStateTimeout : SetupStateError);
    _setCurrentIndex(-1);
    if (timeout) {
        showVehicleMessage(tr("Positioning[%1]: configuration failed, timeout").arg(_id));
    } else {
        _reportParamsMissing();
    }
}

void MrvGPSConfigurator::onSetupFailed(bool timeout)
{
    if (timeout) {
        _saving = false;
        setSetupState(SetupStateTimeout);
        _setCurrentIndex(-1);
        showVehicleMessage(tr("Positioning[%1]: Configuration failed, timeout").arg(_id));
        return;
    }
    // Nothing is stored on a failure; the record from the last completed setup stays as it was.
    setSetupState(SetupStateError);
    _setCurrentIndex(-1);
    _reportParamsMissing();
}

void MrvGPSConfigurator::onSetupCompleted()
{
    MrvGPS *gps = currentGPS();
    if (!gps) {
        setSetupState(SetupStateNone);
        return;
    }
    nlohmann::json &settings = _proxy->settings();
    auto found = settings.find(gpsKey);
    // A missing entry, or one of another type, is replaced by an empty array so that indexing by
    // slot works.
    if (found == settings.end() || !found->is_array()) {
        settings[gpsKey] = nlohmann::json::array();
    }
    nlohmann::json &records = settings[gpsKey];
    // Fills the places before this slot with null. Slot 2 with an empty array gets two nulls, and
    // the second is replaced, giving [null, record].
    while (records.size() < size_t(_id)) {
        records.push_back(nullptr);
    }
    nlohmann::json &record = records[size_t(_id - 1)];
    // Started afresh, so fields written by the previous kind do not linger.
    record = nlohmann::json::object();
    record[nameKey] = gps->name().toStdString();

    if (!gps->writeGPSRecord(record)) {
        setSetupState(SetupStateNone);
        _saving = false;
        showVehicleMessage(tr("Positioning[%1]: configuration failed, write failed").arg(_id));
        return;
    }
    if (_proxy->save()) {
        // The state stays Running until onSettingsSaveCompleted() reports the result.
        _saving = true;
    } else {
        // When settings cannot be saved the receiver itself is set up, so this ends as None with a
        // log entry instead of an error; gpsSetupCompleted is not sent.
        setSetupState(SetupStateNone);
        _saving = false;
        qCWarning(MrvGPSConfiguratorLog) << "could not save settings: maybe not supported";
    }
    // Sent whether or not the save could be started.
    if (gps == _noneGPS) {
        emit gpsDisabled();
    }
}

void MrvGPSConfigurator::onSettingsSaveCompleted(int ecode)
{
    // Completions that arrive while this slot has no save under way are ignored.
    if (!_saving) {
        return;
    }
    _saving = false;
    if (ecode == 0) {
        // The state is released before the signal, so a listener can start the next change at
        // once; while Running it would be ignored.
        setSetupState(SetupStateNone);
        emit gpsSetupCompleted();
        return;
    }
    qCWarning(MrvGPSConfiguratorLog).noquote()
        << "could not save settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    // Only the record failed. The parameters are written already, so the current row is kept.
    setSetupState(SetupStateError);
    showVehicleMessage(tr("Positioning[%1]: Save Failed – Check SD/TF Card").arg(_id));
}

// ---- The stored record

void MrvGPSConfigurator::onSettingsLoadCompleted(int ecode)
{
    if (_initialized && _setupState == SetupStateRunning) {
        // A reload while a change runs: the change keeps its state, the record is looked at when it is stored.
        return;
    }
    if (_proxy->hasSettings()) {
        _checkRecord();
    } else {
        qCWarning(MrvGPSConfiguratorLog).noquote()
            << "could not load settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    }
    // Reached after a failed load as well: the slot becomes usable, just without a stored choice.
    // The record is checked first, so listeners find the index in place.
    setInitialized(true);
    setSetupState(SetupStateNone);
    emit gpsLoadCompleted();
}

void MrvGPSConfigurator::onSettingsCleared()
{
    // During a change the choice is kept, since its completion writes a new record anyway.
    if (_setupState != SetupStateRunning) {
        _setCurrentIndex(-1);
    }
}

void MrvGPSConfigurator::_checkRecord()
{
    const nlohmann::json &settings = _proxy->settings();
    const auto records = settings.find(gpsKey);
    // A slot that was never stored is no error and gives no message. Slot 2 needs at least two
    // entries.
    if (records == settings.end() || !records->is_array() || records->size() < size_t(_id)) {
        return;
    }
    const nlohmann::json &record = records->at(size_t(_id - 1));
    if (record.is_null()) {
        showVehicleMessage(tr("Positioning[%1]: Configuration has been tampered,object is empty").arg(_id));
        return;
    }
    const auto name = record.is_object() ? record.find(nameKey) : record.end();
    // The type is tested first, so the iterator is not followed for a record that is not an
    // object.
    if (!record.is_object() || name == record.end() || !name->is_string()) {
        showVehicleMessage(tr("Positioning[%1]: Configuration has been tampered").arg(_id));
        return;
    }
    const QString storedName = QString::fromStdString(name->get<std::string>());
    // Row 0, no receiver, is never matched.
    for (int i = 1; i < _gpsList->count(); i++) {
        MrvGPS *gps = getGPS(i);
        if (!gps || gps->name() != storedName) {
            continue;
        }
        const QString tampered = tr("Positioning[%1]: Configuration has been tampered, the last configured was [%2]")
                                     .arg(_id)
                                     .arg(storedName);
        // The row becomes current only if the record's own fields pass and isMatch() holds too;
        // otherwise the index stays as it is and the banner names the stored kind.
        if (!gps->checkGPSRecord(record)) {
            showVehicleMessage(tampered);
        } else if (!gps->isMatch()) {
            showVehicleMessage(tampered);
            qCWarning(MrvGPSConfiguratorLog).noquote()
                << QString::number(_id) + " GPS parameters may be modified elsewhere, The last gps config was "
                       + storedName;
        } else {
            // Sets the index directly instead of going through _selectRow(), so recognising a
            // stored kind starts no setup.
            _setCurrentIndex(i);
        }
        // The first row with the stored name decides. A name that no row has ends the loop without
        // a message.
        return;
    }
}

// ---- Primary GPS

void MrvGPSConfigurator::setPrimary()
{
    if (_setupState == SetupStateRunning || !_vehicle || !_vehicle->apmFirmware()) {
        return;
    }
    ParameterManager *parameters = _vehicle->parameterManager();
    if (!parameters || !parameters->parameterExists(kDefaultComponent, kPrimaryParameter)) {
        qCWarning(MrvGPSConfiguratorLog) << "the vehicle has no" << kPrimaryParameter;
        return;
    }
    // The state and the pending flag are set before the write, so that onVehicleUpdated()
    // recognises the answer.
    setSetupState(SetupStateRunning);
    _primarySwitchPending = true;
    // Sent even when the vehicle holds the value already.
    parameters->getParameter(kDefaultComponent, kPrimaryParameter)->forceSetRawValue(_id - 1);
    _primaryTimer.start();
}

void MrvGPSConfigurator::onVehicleUpdated(const QVariant &value)
{
    const double reported = value.toDouble();
    const double wanted = _id - 1;
    // Equality with a small relative tolerance. For slot 2, wanted is 1: a report of 1 gives 0 <=
    // 1 and passes, while 0 gives 100000 <= 0 and fails. For slot 1, wanted is 0, so the right
    // side is 0 and only an exact 0 passes.
    const bool equal = std::abs(reported - wanted) * 100000.0 <= std::min(std::abs(reported), std::abs(wanted));
    if (_primarySwitchPending && _setupState == SetupStateRunning && equal) {
        _primaryTimer.stop();
        _primarySwitchPending = false;
        setSetupState(SetupStateNone);
    }
    // Follows each report, including switches made for another slot or outside this object.
    _setIsPrimary(value.toInt() + 1 == _id);
}

void MrvGPSConfigurator::onSetPrimaryTimeout()
{
    // A timer that runs out after the switch was confirmed changes nothing.
    if (!_primarySwitchPending) {
        return;
    }
    _primarySwitchPending = false;
    setSetupState(SetupStateTimeout);
    showVehicleMessage(tr("Failed to switch primary GPS to [%1]: Operation timed out").arg(_id));
}
