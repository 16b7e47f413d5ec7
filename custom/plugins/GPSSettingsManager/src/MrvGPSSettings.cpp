/*
 * Coordinates the two GPS slots of one vehicle and the yaw source that goes with them. setupGPS
 * checks the pair, stores it as pending and starts slot 1; the completion signal of slot 1 starts
 * slot 2, and that of slot 2 leads to the write of the yaw parameter and to configCompleted. The
 * running flag is shared by all these steps: while it is set, the public switches are ignored and
 * the vehicle's reboot is held off. Parameter changes from the vehicle keep the second-slot
 * display, the yaw source and the dual-antenna state current.
 */
#include "MrvGPSSettings.h"

#include "Fact.h"
#include "MrvAPMAutoGPS.h"
#include "MrvAPMDualableAutoGPS.h"
#include "MrvAPMRtkAlder.h"
#include "MrvDBCANGPSProvider.h"
#include "MrvGPS.h"
#include "MrvGPSConfigurator.h"
#include "MrvParameterGroup.h"
#include "MrvParameterWriter.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"
#include "VehicleLinkManager.h"

ZVT_LOGGING_CATEGORY(MrvGPSSettingsLog, "MrvGPSSettingsLog")

namespace {

constexpr int kSettingsComponent = -1;
const QString kSettingsYawSource = QStringLiteral("EK3_SRC1_YAW");

} // namespace

// Connects the slots first and reads the present state afterwards, because the signals report only
// later changes. The vehicle may be null; the parameter and remote-settings parts are then
// skipped.
MrvGPSSettings::MrvGPSSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _gps1 = new MrvGPSConfigurator(1, vehicle, this);
    _gps2 = new MrvGPSConfigurator(2, vehicle, this);
    _dbcanGPSProvider = new MrvDBCANGPSProvider(this);
    _dbcanGPSProvider->setVehicle(vehicle);
    _dbcanGPSProvider->setCatalogueRows(_gps1->gpsList()->count());

    for (MrvGPSConfigurator *gps : {_gps1, _gps2}) {
        connect(gps, &MrvGPSConfigurator::setupStateChanged, this, &MrvGPSSettings::onGpsSetupStateChanged);
        connect(gps, &MrvGPSConfigurator::gpsSetupCompleted, this, &MrvGPSSettings::onGPSSetupCompleted);
        connect(gps, &MrvGPSConfigurator::gpsLoadCompleted, this, &MrvGPSSettings::_updateDualAntennaSupported);
    }
    connect(_gps2, &MrvGPSConfigurator::gpsDisabled, this, &MrvGPSSettings::onGPS2Disbaled);
    connect(_gps1, &MrvGPSConfigurator::initializedChanged, this, &MrvGPSSettings::onGPS1Initialized);
    connect(_gps2, &MrvGPSConfigurator::initializedChanged, this, &MrvGPSSettings::onGPS2Initialized);
    connect(this, &MrvGPSSettings::gps2EnabledChanged, this, &MrvGPSSettings::onGPS2EnabledChanged);
    connect(this, &MrvGPSSettings::runningChanged, this, &MrvGPSSettings::onRunningChanged);

    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    // The second slot is shown once the vehicle has a second GPS type.
    for (const QString &name : {QStringLiteral("GPS2_TYPE"), QStringLiteral("GPS_TYPE2")}) {
        // The parameter goes by one of two names. The first one found is followed and the loop
        // ends, so one parameter alone decides whether the second slot is shown.
        if (parameters && parameters->parameterExists(kSettingsComponent, name)) {
            Fact *type = parameters->getParameter(kSettingsComponent, name);
            connect(type, &Fact::rawValueChanged, this, &MrvGPSSettings::onRawValueChanged);
            // The signal reports only later changes, so the present value is passed on by hand.
            onRawValueChanged(type->rawValue());
            break;
        }
    }

    RemoteSettingsManager *remoteSettings = RemoteSettingsManager::instance();
    if (Mrv::RemoteSettings *settings = remoteSettings && vehicle ? remoteSettings->getRemoteSettings(vehicle) : nullptr) {
        connect(settings, &Mrv::RemoteSettings::loadCompleted, this, &MrvGPSSettings::onSettingsLoadCompleted);
        // If the settings are already loaded, the stored configuration is examined here and the
        // connection just made is dropped, so that a later load does not examine it again.
        if (settings->hasSettings()) {
            disconnect(settings, &Mrv::RemoteSettings::loadCompleted, this, &MrvGPSSettings::onSettingsLoadCompleted);
            if (MrvDBCANGPSProvider::hasStoredConfig(settings, _gps1->gpsList()->count())) {
                setRequestToSetup(true);
            }
        }
    }

    // Slot 2 may have finished initialising inside its constructor, before initializedChanged was
    // connected above, so the work of onGPS2Initialized is repeated here.
    if (_gps2->initialized() && _gps2->currentIndex() > 0) {
        setConfigState(ConfigStateConfigured);
        _setGps2Enabled(true);
    }

    if (parameters) {
        // A missing parameter reads as 0: no yaw source, no dual antenna.
        if (parameters->parameterExists(kSettingsComponent, kSettingsYawSource)) {
            Fact *yaw = parameters->getParameter(kSettingsComponent, kSettingsYawSource);
            connect(yaw, &Fact::rawValueChanged, this, &MrvGPSSettings::updateSourceYaw);
            // Without this call the yaw source would stay at its initial value until the parameter
            // next changes.
            updateSourceYaw(yaw->rawValue());
        }
        const QString type1 = typeParameterName(1);
        if (parameters->parameterExists(kSettingsComponent, type1)) {
            connect(parameters->getParameter(kSettingsComponent, type1), &Fact::rawValueChanged, this,
                    &MrvGPSSettings::onGPS1TypeChanged);
        }
        const QString type2 = typeParameterName(2);
        if (parameters->parameterExists(kSettingsComponent, type2)) {
            connect(parameters->getParameter(kSettingsComponent, type2), &Fact::rawValueChanged, this,
                    &MrvGPSSettings::onGPS2TypeChanged);
        }
    }
    _updateDualAntennaEnabled();
    _updateDualAntennaSupported();
}

MrvGPSSettings::~MrvGPSSettings()
{
    // A vehicle that stays must not stay blocked.
    if (_rebootDisabled) {
        // _rebootDisabled is set only after addDisableRequest was called, so this takes back
        // exactly the one request still held.
        if (Rebooter *rebooter = _rebooter()) {
            rebooter->removeDisableRequest();
        }
    }
}

// ---- Properties

void MrvGPSSettings::_setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}

// The public switch, ignored while a setup runs. Code in this class calls _setGps2Enabled instead,
// which has no such check.
void MrvGPSSettings::setGps2Enabled(bool enabled)
{
    if (!_running) {
        _setGps2Enabled(enabled);
    }
}

// Emits only on a real change. That matters for false, as onGPS2EnabledChanged answers the signal
// by clearing slot 2.
void MrvGPSSettings::_setGps2Enabled(bool enabled)
{
    if (enabled != _gps2Enabled) {
        _gps2Enabled = enabled;
        emit gps2EnabledChanged();
    }
}

void MrvGPSSettings::setDualAntennaEnabled(bool enabled)
{
    Q_UNUSED(enabled);
    if (_running) {
        return;
    }
    _setRunning(true);
    _updateDualAntennaEnabled();
    // Must be lowered before the next call, because setDualAntennaSrcYaw returns at once while the
    // flag is set.
    _setRunning(false);
    setDualAntennaSrcYaw(_pendingSrcYaw);
}

void MrvGPSSettings::setDualAntennaSupported(bool supported)
{
    if (supported != _dualAntennaSupported) {
        _dualAntennaSupported = supported;
        emit dualAntennaSupportChanged();
    }
}

void MrvGPSSettings::setConfigState(ConfigState state)
{
    if (state != _configState) {
        _configState = state;
        emit configStateChanged();
    }
}

void MrvGPSSettings::setRequestToSetup(bool request)
{
    if (request != _requestToSetup) {
        _requestToSetup = request;
        emit requestToSetupChanged();
    }
}

void MrvGPSSettings::_setShowGPS2(bool show)
{
    if (show != _showGPS2) {
        _showGPS2 = show;
        emit showGPS2Changed();
    }
}

// A port outside the table is ignored here, and portOwner answers -1 for it, so callers need no
// range check of their own.
void MrvGPSSettings::setPortOwner(int instance, int port)
{
    if (port >= 0 && port < _portOwners.size()) {
        _portOwners[port] = instance;
    }
}

int MrvGPSSettings::portOwner(int port) const
{
    return port >= 0 && port < _portOwners.size() ? _portOwners.at(port) : -1;
}

QString MrvGPSSettings::typeParameterName(int instance) const
{
    return MrvAPMGPS::typeParameterName(instance, _vehicle);
}

// Joins the product names of the two current rows, slot 1 first. Rows without a product name are
// left out: RTK Alder in slot 1 and RTK Larch in slot 2 give "RTK-Alder", since the catalogue
// leaves Larch's product name empty.
QString MrvGPSSettings::productNames() const
{
    QStringList names;
    for (MrvGPSConfigurator *gps : {_gps1, _gps2}) {
        if (MrvGPS *row = gps->currentGPS(); row && !row->productName().isEmpty()) {
            names << row->productName();
        }
    }
    return names.isEmpty() ? tr("Unknown") : names.join(QLatin1Char(','));
}

void MrvGPSSettings::_showVehicleMessage(const QString &text) const
{
    // A replayed vehicle is a recording: its set-up is not the operator's to mend.
    if (_vehicle && _vehicle->vehicleLinkManager() && _vehicle->vehicleLinkManager()->primaryLinkIsLogReplay()) {
        return;
    }
    // The text is inserted last, so a percent sign followed by a digit inside it is not taken for
    // a placeholder.
    ZvtAppServices::instance()->showBannerMessage(tr("Vehicle[%1]: %2").arg(_vehicle ? _vehicle->id() : 0).arg(text));
}

// Returns 0 for a missing vehicle, manager or parameter, so a caller cannot tell a missing
// parameter from one that holds 0.
int MrvGPSSettings::_intParameter(const QString &name) const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters || !parameters->parameterExists(kSettingsComponent, name)) {
        return 0;
    }
    return parameters->getParameter(kSettingsComponent, name)->rawValue().toInt();
}

// Null without a manager or a vehicle; callers have to check.
Rebooter *MrvGPSSettings::_rebooter() const
{
    RebootManager *manager = RebootManager::instance();
    return manager && _vehicle ? manager->getRebooter(_vehicle) : nullptr;
}

// ---- Remote settings and configuration state

void MrvGPSSettings::onSettingsLoadCompleted(int ecode)
{
    Q_UNUSED(ecode);
    // The settings object comes from sender(), so a direct call does nothing. The connection is
    // then dropped, so only the first load to arrive is examined.
    auto *settings = qobject_cast<Mrv::RemoteSettings *>(sender());
    if (!settings) {
        return;
    }
    disconnect(settings, &Mrv::RemoteSettings::loadCompleted, this, &MrvGPSSettings::onSettingsLoadCompleted);
    if (MrvDBCANGPSProvider::hasStoredConfig(settings, _gps1->gpsList()->count())) {
        setRequestToSetup(true);
    }
}

// Index -1 is no selection and index 0 the no-receiver row, so only an index above 0 counts as
// configured.
void MrvGPSSettings::onGPS1Initialized()
{
    if (_gps1->initialized() && _gps1->currentIndex() > 0) {
        setConfigState(ConfigStateConfigured);
    }
}

// Besides the state, a receiver in slot 2 also switches the second slot on, past the running check
// of the public setter.
void MrvGPSSettings::onGPS2Initialized()
{
    if (_gps2->initialized() && _gps2->currentIndex() > 0) {
        setConfigState(ConfigStateConfigured);
        _setGps2Enabled(true);
    }
}

void MrvGPSSettings::onGpsSetupStateChanged()
{
    auto *gps = qobject_cast<MrvGPSConfigurator *>(sender());
    if (!gps) {
        return;
    }
    // Every state other than SetupStateRunning lowers the flag, so an error or a timeout also
    // releases the setters and the reboot.
    _setRunning(gps->setupState() == MrvGPSConfigurator::SetupStateRunning);
    // A failed slot 1 ends the chain.
    if (gps == _gps1 && (gps->setupState() == MrvGPSConfigurator::SetupStateError
                         || gps->setupState() == MrvGPSConfigurator::SetupStateTimeout)) {
        // Left set, the flag would let a later, separate success of slot 1 start slot 2 with the
        // old _pendingGPS2.
        _chainAtSlot1 = false;
    }
}

// Turns the running flag into at most one disable request. _rebootDisabled keeps add and remove in
// pairs: if no rebooter was there when the run began, nothing was added and nothing is removed at
// its end.
void MrvGPSSettings::onRunningChanged()
{
    Rebooter *rebooter = _rebooter();
    if (!rebooter) {
        return;
    }
    if (_running && !_rebootDisabled) {
        _rebootDisabled = true;
        rebooter->addDisableRequest();
    } else if (!_running && _rebootDisabled) {
        _rebootDisabled = false;
        rebooter->removeDisableRequest();
    }
}

void MrvGPSSettings::onRawValueChanged(const QVariant &value)
{
    // An invalid value leaves the display as it is instead of being read as 0, which would hide
    // the slot.
    if (value.isValid()) {
        _setShowGPS2(value.toInt() > 0);
    }
}

// ---- The two-slot chain

bool MrvGPSSettings::isGPSConflicting(MrvGPS *gpsItem1, MrvGPS *gpsItem2) const
{
    auto *serial1 = qobject_cast<MrvAPMAutoGPS *>(gpsItem1);
    auto *serial2 = qobject_cast<MrvAPMAutoGPS *>(gpsItem2);
    // Two serial receivers go together only if slot 1 has the lower serial index: 0 and 1 pass,
    // while 0 and 0 or 1 and 0 conflict. If either item is null or not an MrvAPMAutoGPS, there is
    // no conflict.
    return serial1 && serial2 && serial1->serialIndex() >= serial2->serialIndex();
}

// Starts the chain for both slots; a null item means no receiver in that slot. The work goes on in
// onGPSSetupCompleted after this method has returned.
void MrvGPSSettings::setupGPS(MrvGPS *gpsItem1, MrvGPS *gpsItem2, SourceYaw dualAntennaSrcYaw)
{
    auto *serial1 = qobject_cast<MrvAPMAutoGPS *>(gpsItem1);
    auto *serial2 = qobject_cast<MrvAPMAutoGPS *>(gpsItem2);
    if (serial1 && serial2) {
        // Checked before anything is changed, so a refused pair leaves the pending rows and both
        // slots as they were.
        if (isGPSConflicting(gpsItem1, gpsItem2)) {
            _showVehicleMessage(
                tr("Positioning Configuration: Interface Conflict \u2014 Only Maple Supports Coexistence With Non-CAN GPS"));
            return;
        }
        serial1->setFirstPortShared(false);
        serial2->setFirstPortShared(true);
        // Roles 1 and 2 are given only when both rows are dualable and a yaw source was asked for.
        // In the other cases a dualable row gets role 0, which also clears a role left from an
        // earlier setup.
        if (serial1->isDualAntennaSupported() || serial2->isDualAntennaSupported()) {
            auto *dual1 = qobject_cast<MrvAPMDualableAutoGPS *>(serial1);
            auto *dual2 = qobject_cast<MrvAPMDualableAutoGPS *>(serial2);
            if (!dual1) {
                if (dual2) {
                    dual2->setMovingBaselineRole(0);
                }
            } else if (dual2 && dualAntennaSrcYaw != SourceYawUnknow) {
                dual1->setMovingBaselineRole(1);
                dual2->setMovingBaselineRole(2);
            } else {
                dual1->setMovingBaselineRole(0);
                if (dual2) {
                    dual2->setMovingBaselineRole(0);
                }
            }
        }
    } else if (MrvAPMAutoGPS *serial = serial1 ? serial1 : serial2) {
        // Only one of the slots holds a serial receiver, so it need not share the first port and
        // has no partner for a moving baseline.
        serial->setFirstPortShared(false);
        if (serial->isDualAntennaSupported()) {
            if (auto *dual = qobject_cast<MrvAPMDualableAutoGPS *>(serial)) {
                dual->setMovingBaselineRole(0);
            }
        }
    }

    // Each slot sets up a row of its own list, so the items are matched by model name. A name that
    // is not found gives null, the same as a null item, and ends in selectNone.
    MrvGPS *row1 = gpsItem1 ? _gps1->findGPS(gpsItem1->name()) : nullptr;
    MrvGPS *row2 = gpsItem2 ? _gps2->findGPS(gpsItem2->name()) : nullptr;
    // The RTK kinds set the yaw source themselves.
    const bool yawReset = !qobject_cast<MrvAPMRtkAlder *>(row1) && !qobject_cast<MrvAPMRtkAlder *>(row2);
    for (MrvGPS *row : {row1, row2}) {
        if (auto *apm = qobject_cast<MrvAPMGPS *>(row)) {
            // Set on both rows for true as well as false, because the rows outlive a setup and may
            // still hold the value of the previous pair.
            apm->setYawResetEnabled(yawReset);
        }
    }
    // The pending values and the chain flag must be in place before slot 1 starts:
    // onGPSSetupCompleted reads them, and its signal may already come from inside the call below.
    _pendingGPS1 = row1;
    _pendingGPS2 = row2;
    _pendingSrcYaw = dualAntennaSrcYaw;
    _chainAtSlot1 = true;
    if (row1) {
        _gps1->setGPS(row1);
    } else {
        _gps1->selectNone();
    }
}

// Serves both slots and tells them apart by sender(). Slot 1 leads on to slot 2 within a chain;
// slot 2 ends the chain with the yaw source.
void MrvGPSSettings::onGPSSetupCompleted()
{
    if (sender() == _gps1) {
        // Only a chain goes on to slot 2; slot 1 changed on its own leaves slot 2 alone.
        if (!_chainAtSlot1) {
            return;
        }
        // Cleared before slot 2 starts, so this chain cannot start slot 2 twice.
        _chainAtSlot1 = false;
        if (_pendingGPS2) {
            _gps2->setGPS(_pendingGPS2);
        } else {
            _gps2->selectNone();
        }
        return;
    }
    if (sender() != _gps2 || _running) {
        return;
    }
    // While the flag is up, a listener to dualAntennaEnableChanged that calls one of the guarded
    // setters is turned away. It must be down again before setDualAntennaSrcYaw, which would
    // otherwise return without writing.
    _setRunning(true);
    _updateDualAntennaEnabled();
    _setRunning(false);
    setDualAntennaSrcYaw(_pendingSrcYaw);
}

// Once slot 2 reports itself disabled, the primary role goes to slot 1.
void MrvGPSSettings::onGPS2Disbaled()
{
    _gps1->setPrimary();
}

void MrvGPSSettings::onGPS2EnabledChanged()
{
    // Only switching off acts here; switching on leaves slot 2 without a change until a receiver
    // is set up in it.
    if (!_gps2Enabled) {
        _gps2->selectNone();
    }
}

// ---- Yaw source

void MrvGPSSettings::setDualAntennaSrcYaw(SourceYaw yaw)
{
    if (_running) {
        return;
    }
    // No yaw source was asked for, so no parameter is written and the configuration is complete at
    // this point.
    if (yaw == SourceYawUnknow) {
        setConfigState(ConfigStateConfigured);
        emit configCompleted();
        return;
    }
    _setRunning(true);
    _yawWriter = new MrvParameterWriter(_vehicle, this);
    auto *group = new MrvParameterGroup(_yawWriter);
    // The reverse of updateSourceYaw: SourceYawGPSOnly is written as 2, SourceYawGPSWithCompass as
    // 3. The two mappings must be changed together.
    group->addParameter(kSettingsYawSource, yaw == SourceYawGPSOnly ? 2.0f : 3.0f);
    connect(_yawWriter, &MrvParameterWriter::writeDone, this, &MrvGPSSettings::onSourceYawWriteDone);
    connect(_yawWriter, &MrvParameterWriter::writeTimeout, this, &MrvGPSSettings::onSourceYawWriteTimeout);
    if (!_yawWriter->write(group, ZvtTimerScale::ms(yawWriteTimeoutMs))) {
        // A write that could not be started takes the path of one failed parameter, which shows
        // the message, releases the writer and lowers the running flag.
        onSourceYawWriteDone(0, 1);
    }
}

void MrvGPSSettings::onSourceYawWriteDone(int succeeded, int failed)
{
    Q_UNUSED(succeeded);
    if (failed != 0) {
        _showVehicleMessage(tr("Positioning Configuration: Dual-antenna orientation modification failed, please try again"));
    }
    if (_yawWriter) {
        // This slot can run inside a signal of the writer, so the writer is deleted later, from
        // the event loop. The null pointer marks that no write is open.
        _yawWriter->deleteLater();
        _yawWriter = nullptr;
    }
    // Lowered before configCompleted is emitted, so that a listener can start the next change
    // straight away.
    _setRunning(false);
    setConfigState(ConfigStateConfigured);
    emit configCompleted();
}

void MrvGPSSettings::onSourceYawWriteTimeout()
{
    _showVehicleMessage(tr("Positioning Configuration: Dual-antenna orientation modification timed out, please try again"));
    if (_yawWriter) {
        _yawWriter->deleteLater();
        _yawWriter = nullptr;
    }
    // Without this the guarded setters would stay blocked and the reboot request would stay in
    // force after a timeout.
    _setRunning(false);
}

void MrvGPSSettings::updateSourceYaw(const QVariant &value)
{
    SourceYaw yaw = SourceYawUnknow;
    // Only 2 and 3 are yaw sources this class offers. Any other value, such as 1, becomes
    // SourceYawUnknow, and the signal is emitted only if the result differs from the last one.
    switch (value.toInt()) {
    case 2:
        yaw = SourceYawGPSOnly;
        break;
    case 3:
        yaw = SourceYawGPSWithCompass;
        break;
    default:
        break;
    }
    if (yaw != _dualAntennaSrcYaw) {
        _dualAntennaSrcYaw = yaw;
        emit dualAntennaSrcYawChanged();
    }
}

// ---- Dual antenna

void MrvGPSSettings::_updateDualAntennaEnabled()
{
    // Both halves must match: the base type in slot 1 and the rover type in slot 2. One alone, or
    // the two swapped, does not count as dual antenna.
    const bool enabled = _intParameter(typeParameterName(1)) == movingBaselineBaseType
                         && _intParameter(typeParameterName(2)) == movingBaselineRoverType;
    if (enabled != _dualAntennaEnabled) {
        _dualAntennaEnabled = enabled;
        emit dualAntennaEnableChanged();
    }
}

void MrvGPSSettings::_updateDualAntennaSupported()
{
    // A slot whose index is -1 has no current row and gives null, so both slots need a selection
    // before the rows are compared.
    MrvGPS *row1 = _gps1->currentGPS();
    MrvGPS *row2 = _gps2->currentGPS();
    if (row1 && row2 && row1->isDualAntennaSupported() && row1->name() == row2->name()) {
        setDualAntennaSupported(true);
    }
}

void MrvGPSSettings::_onGPSTypeChanged()
{
    // A running setup changes the type parameters itself; without this check its own writes would
    // be reported as outside changes.
    if (_running) {
        return;
    }
    // The old state is kept for comparison, as the update overwrites it. If dual antenna was on
    // and slot 2 loses its rover type, the state goes from true to false and the message is shown;
    // a type change that leaves the state the same is silent.
    const bool before = _dualAntennaEnabled;
    _updateDualAntennaEnabled();
    if (_dualAntennaSupported && before != _dualAntennaEnabled) {
        _showVehicleMessage(tr("Positioning Configuration: Detected that the dual-antenna orientation was tampered "
                               "with externally, please reconfigure"));
    }
}

void MrvGPSSettings::onGPS1TypeChanged(const QVariant &value)
{
    // The new value is not needed, since _updateDualAntennaEnabled reads both type parameters
    // afresh.
    Q_UNUSED(value);
    _onGPSTypeChanged();
}

void MrvGPSSettings::onGPS2TypeChanged(const QVariant &value)
{
    Q_UNUSED(value);
    _onGPSTypeChanged();
}

void MrvGPSSettings::checkRemoteConfig()
{
    // Without a manager, a vehicle or settings for it, the call does nothing.
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    if (Mrv::RemoteSettings *settings = manager && _vehicle ? manager->getRemoteSettings(_vehicle) : nullptr) {
        (void)settings->check();
    }
}
