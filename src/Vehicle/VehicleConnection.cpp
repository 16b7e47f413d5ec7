// Vehicle: what the connection sequence learns, the parameters-ready reactions and the time synchronisation.
#include "Vehicle.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "InitialConnectStateMachine.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageRouter.h"

#include <QtCore/QDateTime>

namespace {

// Compared with the state machine's stateIndex() in _parametersReady. If steps are added or moved
// ahead of the parameters step, this number has to follow, or the sequence will not advance when
// the parameters arrive.
constexpr int kParametersState = 4;

struct CapabilityName
{
    uint64_t bit;
    const char *name;
};

// Feeds only the debug line in setCapabilities. The protocol choice tests the MAVLINK2 bit
// directly, so editing this table changes no behaviour.
constexpr CapabilityName kCapabilityNames[] = {
    {MAV_PROTOCOL_CAPABILITY_MISSION_INT, "MISSION_INT"},
    {MAV_PROTOCOL_CAPABILITY_COMMAND_INT, "COMMAND_INT"},
    {MAV_PROTOCOL_CAPABILITY_MISSION_FENCE, "MISSION_FENCE"},
    {MAV_PROTOCOL_CAPABILITY_MISSION_RALLY, "MISSION_RALLY"},
    {MAV_PROTOCOL_CAPABILITY_TERRAIN, "TERRAIN"},
    {MAV_PROTOCOL_CAPABILITY_MAVLINK2, "MAVLINK2"},
};

} // namespace

// A missing or inactive state machine counts as complete, so true does not prove that the sequence
// has ever run.
bool Vehicle::isInitialConnectComplete() const
{
    return !_initialConnectStateMachine || !_initialConnectStateMachine->active();
}

// ---- Capabilities and protocol version

void Vehicle::setCapabilities(uint64_t capabilityBits)
{
    _capabilityBits = capabilityBits;
    // Kept apart from the bits because 0 is a valid answer. Set before the signals so that slots
    // already see the new state.
    _capabilityBitsKnown = true;
    emit capabilitiesKnownChanged(true);
    emit capabilityBitsChanged(_capabilityBits);

    QStringList supported;
    for (const CapabilityName &capability : kCapabilityNames) {
        if (_capabilityBits & capability.bit) {
            supported << QString::fromLatin1(capability.name);
        }
    }
    qCDebug(VehicleLog) << "Vehicle" << _id << "supports" << supported.join(QStringLiteral(", "));

    _setMaxProtoVersionFromBothSources();
}

// A version of 0 is stored as a real answer: it makes the choice fall back to the capability bits.
void Vehicle::setProtocolVersionResult(int version)
{
    _protocolVersionResult = version;
    _protocolVersionResultKnown = true;
    _setMaxProtoVersionFromBothSources();
}

void Vehicle::_setMaxProtoVersionFromBothSources()
{
    // The two answers may come in either order; the first one stops here and the second one makes
    // the choice.
    if (!_protocolVersionResultKnown || !_capabilityBitsKnown) {
        return;
    }
    if (_protocolVersionResult != 0) {
        qCDebug(VehicleLog) << "_setMaxProtoVersionFromBothSources using protocol version message";
        _setMaxProtoVersion(static_cast<unsigned>(_protocolVersionResult));
    } else {
        qCDebug(VehicleLog) << "_setMaxProtoVersionFromBothSources using capability bits";
        // With a version result of 0, a set MAVLINK2 bit gives 200 and a clear one gives 100.
        _setMaxProtoVersion(_capabilityBits & MAV_PROTOCOL_CAPABILITY_MAVLINK2 ? 200 : 100);
    }
}

void Vehicle::_setMaxProtoVersion(unsigned version)
{
    // Only ever lowered, or set while still unknown.
    if (_maxProtoVersion == 0 || version < _maxProtoVersion) {
        qCDebug(VehicleLog) << "_setMaxProtoVersion before:after" << _maxProtoVersion << version;
        // From 0, a call with 200 sets 200, a later 100 lowers it to 100, and another 200 is then
        // ignored without a signal.
        _maxProtoVersion = version;
        VehicleMessageRouter::protocolVersionChanged();
        emit requestProtocolVersion(_maxProtoVersion);
    }
}

// ---- Progress and the first plan loads

void Vehicle::_gotProgressUpdate(float progressValue)
{
    const bool fromStateMachine = sender() == _initialConnectStateMachine;
    // While the sequence runs, progress from other senders is dropped so that it cannot overwrite
    // the sequence's own value.
    if (!fromStateMachine && _initialConnectStateMachine->active()) {
        return;
    }
    if (fromStateMachine && !_initialConnectStateMachine->active()) {
        // A report sent once the machine is inactive resets the progress, so a final 1.0 is
        // published as 0.
        progressValue = 0;
    }
    _loadProgress = progressValue;
    emit loadProgressChanged(progressValue);
}

void Vehicle::_firstMissionLoadComplete()
{
    // Disconnecting makes this a one-time reaction; otherwise a later mission load would advance
    // the sequence again.
    if (_missionManager) {
        (void)disconnect(_missionManager, SIGNAL(newMissionItemsAvailable(bool)), this, SLOT(_firstMissionLoadComplete()));
    }
    _initialConnectStateMachine->advance();
}

void Vehicle::_firstGeoFenceLoadComplete()
{
    if (_geoFenceManager) {
        (void)disconnect(_geoFenceManager, SIGNAL(loadComplete()), this, SLOT(_firstGeoFenceLoadComplete()));
    }
    _initialConnectStateMachine->advance();
}

void Vehicle::_firstRallyPointLoadComplete()
{
    if (_rallyPointManager) {
        (void)disconnect(_rallyPointManager, SIGNAL(loadComplete()), this, SLOT(_firstRallyPointLoadComplete()));
    }
    // Marked before advancing, so whatever the next step triggers already sees the initial plan
    // request as complete.
    markInitialPlanRequestComplete();
    _initialConnectStateMachine->advance();
}

// ---- Parameters ready

void Vehicle::_parametersReady(bool parametersReady)
{
    qCDebug(VehicleLog) << "_parametersReady" << parametersReady;

    // Runs for false as well as true. SYSTEM_TIME has no acknowledgement, so a lost message goes
    // unnoticed here.
    _sendZvtTimeToVehicle();
    _sendZvtTimeToVehicle();

    if (parametersReady) {
        (void)disconnect(_parameterManager, &ParameterManager::parametersReadyChanged, this, &Vehicle::_parametersReady);

        const QString autoDisarmParameter = _firmwarePlugin->autoDisarmParameter(this);
        if (!autoDisarmParameter.isEmpty() && _parameterManager->parameterExists(-1, autoDisarmParameter)) {
            (void)connect(_parameterManager->getParameter(-1, autoDisarmParameter), &Fact::rawValueChanged, this,
                          &Vehicle::autoDisarmChanged);
            // The parameter already has its value by now, and rawValueChanged reports only later
            // changes, so listeners are told once by hand.
            emit autoDisarmChanged();
        }

        // Only the parameters step waits for this; a late answer must not skip another step.
        if (_initialConnectStateMachine->active() && _initialConnectStateMachine->stateIndex() == kParametersState) {
            _initialConnectStateMachine->advance();
        } else {
            qCDebug(VehicleLog) << "_parametersReady outside the parameters step of the connection sequence";
        }
    }

    // Refreshed whatever the argument, after any advance above; slots that run directly during
    // that advance still see the previous limits.
    _haveMRSpeedLimits = _firmwarePlugin->haveMRSpeedLimits(this);
    _haveFWSpeedLimits = _firmwarePlugin->haveFWSpeedLimits(this);
    emit haveMRSpeedLimChanged();
    emit haveFWSpeedLimChanged();
}

bool Vehicle::autoDisarm()
{
    // An empty name or an absent parameter reads as disarming off. Otherwise a raw value of 0
    // gives false and 10 gives true.
    const QString name = _firmwarePlugin->autoDisarmParameter(this);
    if (name.isEmpty() || !_parameterManager->parameterExists(-1, name)) {
        return false;
    }
    return _parameterManager->getParameter(-1, name)->rawValue().toDouble() > 0;
}

void Vehicle::_sendZvtTimeToVehicle()
{
    // The local shared pointer keeps the link alive until the send returns, since only a raw
    // pointer is passed on.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "_sendZvtTimeToVehicle: primary link gone!";
        return;
    }
    mavlink_message_t message;
    // The time field is in microseconds, hence the factor: 1,700,000,000,000 ms becomes
    // 1,700,000,000,000,000. The boot time is sent as 0.
    mavlink_msg_system_time_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                      static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                      &message, static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000u, 0);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}
