// Vehicle: the computed values, setters and relays of its QML interface.
#include "Vehicle.h"

#include "AppSettings.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "StatusTextHandler.h"
#include "VehicleLinkManager.h"
#include "ZvtVehicleHooks.h"

namespace {

/// The value of a parameter of the component, or nothing when the vehicle does not have it.
QVariant parameterValue(ParameterManager *parameterManager, int componentId, const QString &name)
{
    // An invalid QVariant converts to 0 with toInt(), so the callers below treat a missing
    // parameter like one set to 0.
    if (!parameterManager || !parameterManager->parameterExists(componentId, name)) {
        return QVariant();
    }
    return parameterManager->getParameter(componentId, name)->rawValue();
}

} // namespace

// ---- Identity, kind, capabilities and presentation

void Vehicle::setSoloFirmware(bool soloFirmware)
{
    // Signalling only on a real change keeps QML bindings from being evaluated again for nothing.
    if (soloFirmware != _soloFirmware) {
        _soloFirmware = soloFirmware;
        emit soloFirmwareChanged(soloFirmware);
    }
}

QString Vehicle::brandImageIndoor() const
{
    return _firmwarePlugin->brandImageIndoor(this);
}

QString Vehicle::brandImageOutdoor() const
{
    return _firmwarePlugin->brandImageOutdoor(this);
}

QString Vehicle::vehicleImageOpaque() const
{
    // An empty name stands for no image while there is no firmware plug-in.
    return _firmwarePlugin ? _firmwarePlugin->vehicleImageOpaque(this) : QString();
}

QString Vehicle::vehicleImageOutline() const
{
    return _firmwarePlugin ? _firmwarePlugin->vehicleImageOutline(this) : QString();
}

bool Vehicle::airship() const
{
    return ZvtMAVLink::isAirship(static_cast<MAV_TYPE>(_vehicleType));
}

bool Vehicle::fixedWing() const
{
    return ZvtMAVLink::isFixedWing(static_cast<MAV_TYPE>(_vehicleType));
}

bool Vehicle::multiRotor() const
{
    return ZvtMAVLink::isMultiRotor(static_cast<MAV_TYPE>(_vehicleType));
}

bool Vehicle::helicopter() const
{
    // Coaxial types are counted here by their type number alone, without asking the firmware
    // plug-in as coaxialMotors() does.
    return _vehicleType == MAV_TYPE_COAXIAL || _vehicleType == MAV_TYPE_HELICOPTER;
}

bool Vehicle::vtol() const
{
    // A VTOL type settles the answer without a parameter lookup. Otherwise a fixed wing with
    // Q_ENABLE 1 gives true, and with Q_ENABLE 0 or no such parameter false. In the first of these
    // cases fixedWing() stays true as well, so callers that tell the two apart should test vtol()
    // first.
    if (ZvtMAVLink::isVTOL(static_cast<MAV_TYPE>(_vehicleType))) {
        return true;
    }
    // A plane with quad-plane support switched on flies as a VTOL too.
    return fixedWing() && parameterValue(_parameterManager, _compID, QStringLiteral("Q_ENABLE")).toInt() != 0;
}

bool Vehicle::rover() const
{
    return ZvtMAVLink::isRover(static_cast<MAV_TYPE>(_vehicleType));
}

bool Vehicle::sub() const
{
    return ZvtMAVLink::isSub(static_cast<MAV_TYPE>(_vehicleType));
}

bool Vehicle::supportsSmartRTL() const
{
    return _firmwarePlugin->supportsSmartRTL();
}

bool Vehicle::isSimulation() const
{
    return _vehicleLinkManager->primaryLinkIsSimulation();
}

bool Vehicle::supportsThrottleModeCenterZero() const
{
    return _firmwarePlugin->supportsThrottleModeCenterZero();
}

bool Vehicle::supportsNegativeThrust() const
{
    // The plug-in takes a non-const vehicle, hence the cast in this const getter.
    return _firmwarePlugin->supportsNegativeThrust(const_cast<Vehicle *>(this));
}

bool Vehicle::supportsJSButton() const
{
    return _firmwarePlugin->supportsJSButton();
}

bool Vehicle::supportsRadio() const
{
    return _firmwarePlugin->supportsRadio();
}

bool Vehicle::supportsMotorInterference() const
{
    return _firmwarePlugin->supportsMotorInterference();
}

bool Vehicle::hasGripper() const
{
    return _firmwarePlugin->hasGripper(this);
}

bool Vehicle::coaxialMotors() const
{
    return _firmwarePlugin->coaxialMotors(const_cast<Vehicle *>(this));
}

bool Vehicle::xConfigMotors() const
{
    return _firmwarePlugin->xConfigMotors(const_cast<Vehicle *>(this));
}

int Vehicle::motorCount() const
{
    // The frame is looked up for submarines alone, and other types pass 0. A submarine whose
    // parameters have not arrived also passes 0, so its count can change once they are there.
    uint8_t frame = 0;
    if (_vehicleType == MAV_TYPE_SUBMARINE) {
        frame = static_cast<uint8_t>(parameterValue(_parameterManager, _compID, QStringLiteral("FRAME_CONFIG")).toInt());
    }
    return ZvtMAVLink::motorCount(static_cast<MAV_TYPE>(_vehicleType), frame);
}

QString Vehicle::vehicleClassInternalName() const
{
    // Goes from the exact MAVLink type to its wider class first, so types of one class share a
    // name.
    return ZvtMAVLink::vehicleClassToInternalString(ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(_vehicleType)));
}

int Vehicle::versionCompare(const QString &compare) const
{
    return _firmwarePlugin->versionCompare(this, compare);
}

int Vehicle::versionCompare(int major, int minor, int patch) const
{
    return _firmwarePlugin->versionCompare(this, major, minor, patch);
}

// ---- Readiness and status texts

void Vehicle::setCheckListState(CheckList checkListState)
{
    // Signals on every call, even when the state is the same, unlike the setters that compare
    // first.
    _checkListState = checkListState;
    emit checkListStateChanged();
}

void Vehicle::setPrearmError(const QString &prearmError)
{
    _prearmError = prearmError;
    // The text is stored before the signal, and a repeated text is signalled again.
    emit prearmErrorChanged(_prearmError);
    if (!_prearmError.isEmpty()) {
        // Starting a running timer begins its interval anew: an error at 0 s repeated at 20 s
        // times out at 55 s, given the 35 s set in _setupStateConnections(). An empty text does
        // not start it.
        _prearmErrorTimer.start();
    }
}

bool Vehicle::messageTypeNone() const
{
    // This and the next three getters compare the same handler value with different constants, so
    // no two of them are true at once.
    return _statusTextHandler->messageType() == StatusTextHandler::MessageNone;
}

bool Vehicle::messageTypeNormal() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageNormal;
}

bool Vehicle::messageTypeWarning() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageWarning;
}

bool Vehicle::messageTypeError() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageError;
}

int Vehicle::messageCount() const
{
    return static_cast<int>(_statusTextHandler->messageCount());
}

QString Vehicle::formattedMessages() const
{
    return _statusTextHandler->formattedMessages();
}

void Vehicle::resetAllMessages()
{
    _statusTextHandler->resetAllMessages();
}

void Vehicle::resetErrorLevelMessages()
{
    _statusTextHandler->resetErrorLevelMessages();
}

void Vehicle::clearMessages()
{
    // The handler is emptied before the signal, so whoever reads formattedMessages() in response
    // gets the new state.
    _statusTextHandler->clearMessages();
    emit formattedMessagesChanged();
}

// ---- Owned objects, indicators and plan snapshot

void Vehicle::releaseCameraManager()
{
    // The test makes a second call harmless. The pointer is cleared before the signal, because
    // listeners read it again at once and must find null, not the deleted object.
    if (_cameraManager) {
        delete _cameraManager;
        _cameraManager = nullptr;
        emit cameraManagerChanged();
    }
}

QVariantList Vehicle::staticCameraList() const
{
    // The list comes from a hook that needs a camera manager, so it is empty once
    // releaseCameraManager() has run.
    return _cameraManager ? ZvtVehicleHooks::instance()->staticCameraList(_cameraManager) : QVariantList();
}

void Vehicle::loadActuatorMetadata(const QString &file)
{
    // Created with the first metadata file and then used again for later ones.
    if (!_actuators) {
        _actuators = ZvtVehicleHooks::instance()->createActuators(this);
    }
    // The hook may have created nothing. The file is then ignored, and the next call tries to
    // create the object again.
    if (_actuators) {
        ZvtVehicleHooks::instance()->loadActuatorMetadata(_actuators, file);
    }
}

QVariant Vehicle::mainStatusIndicatorContentItem() const
{
    // Like the two indicator lists below, this stays usable without a firmware plug-in by giving
    // an empty value.
    return _firmwarePlugin ? _firmwarePlugin->mainStatusIndicatorContentItem(this) : QVariant();
}

QVariantList Vehicle::toolIndicators() const
{
    return _firmwarePlugin ? _firmwarePlugin->toolIndicators(this) : QVariantList();
}

QVariantList Vehicle::modeIndicators() const
{
    return _firmwarePlugin ? _firmwarePlugin->modeIndicators(this) : QVariantList();
}

void Vehicle::setSnapshotProgressPct(double snapshotProgressPct)
{
    // An exact comparison is enough here, since it only has to filter out the same value being set
    // again.
    if (snapshotProgressPct != _snapshotProgressPct) {
        _snapshotProgressPct = snapshotProgressPct;
        emit snapshotProgressPctChanged(snapshotProgressPct);
    }
}

void Vehicle::setSnapshotTransferInProgress(bool snapshotTransferInProgress)
{
    if (snapshotTransferInProgress != _snapshotTransferInProgress) {
        _snapshotTransferInProgress = snapshotTransferInProgress;
        emit snapshotTransferInProgressChanged(snapshotTransferInProgress);
    }
}

void Vehicle::markInitialPlanRequestComplete()
{
    // This method can only set the flag, not take it back, and it signals on each call.
    _initialPlanRequestComplete = true;
    emit initialPlanRequestCompleteChanged(true);
}

void Vehicle::sendPlan(const QString &planFile)
{
    ZvtVehicleHooks::instance()->sendPlanToVehicle(this, planFile);
}

// ---- Offline-editing vehicle

void Vehicle::setOfflineEditingDefaultComponentId(int defaultComponentId)
{
    // A real vehicle's default component addresses its parameters and commands, as in
    // _updateHomepoint(), so it must not be replaced from here.
    if (!_offlineEditingVehicle) {
        qCWarning(VehicleLog) << "Call to Vehicle::setOfflineEditingDefaultComponentId on vehicle which is not offline";
        return;
    }
    _defaultComponentId = defaultComponentId;
}

void Vehicle::trackOfflineSettingChanges()
{
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    // Without settings nothing is connected and the vehicle keeps the types it has.
    if (!appSettings) {
        return;
    }
    // A second call replaces the connections instead of doubling them.
    stopTrackingOfflineSettingChanges();
    // The handles are kept so that exactly these two connections can be cut later, leaving other
    // listeners of the same settings alone.
    _offlineFirmwareClassConnection = connect(appSettings->offlineEditingFirmwareClass(), &Fact::rawValueChanged, this,
                                              &Vehicle::_offlineFirmwareTypeSettingChanged);
    _offlineVehicleClassConnection = connect(appSettings->offlineEditingVehicleClass(), &Fact::rawValueChanged, this,
                                             &Vehicle::_offlineVehicleTypeSettingChanged);
    // The signals tell only of later changes, so the present settings are applied by hand. The
    // firmware goes through its slot, while the vehicle type is set directly and needs its own
    // signal below.
    _offlineFirmwareTypeSettingChanged(appSettings->offlineEditingFirmwareClass()->rawValue());
    _vehicleType = appSettings->offlineEditingVehicleClass()->rawValue().toInt();
    emit vehicleTypeChanged();
}

// May be called before any tracking has begun, since disconnecting an empty handle does nothing in
// Qt. trackOfflineSettingChanges() relies on that in its first call.
void Vehicle::stopTrackingOfflineSettingChanges()
{
    (void)disconnect(_offlineFirmwareClassConnection);
    (void)disconnect(_offlineVehicleClassConnection);
}
