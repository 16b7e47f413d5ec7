/*
 * Runs the requests made to a newly connected vehicle as a fixed sequence of states. advance()
 * enters a state, whose function either starts an asynchronous request and returns, or skips its
 * work and moves on. Completion callbacks, slots or the vehicle then lead to the next advance(),
 * so each state must be left exactly once: a missing call stalls the sequence and an extra one
 * skips a state. Progress signals of the working managers are connected only for the state they
 * belong to. The last state ends the machine and then announces completion through the vehicle.
 */
#include "InitialConnectStateMachine.h"

#include "ComponentInformationManager.h"
#include "FirmwarePlugin.h"
#include "ParameterManager.h"
#include "StandardModes.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

ZVT_LOGGING_CATEGORY(InitialConnectStateMachineLog, "zvt.vehicle.initialconnectstatemachine")

namespace {

// Sizes both the weight table and the function table. If it grows without new entries, the rest
// are filled with zero weights and null functions, and advance() would call a null pointer.
constexpr int kStateCount = 9;
// Entry i weighs the state at entry i of stateFunctions(), so both tables must be reordered
// together. The sum 1+1+1+5+5+2+1+1+1 is 18 and has to match progressWeightTotal in the header.
// Component information and parameters count most, with 5 each.
constexpr int kStateWeights[kStateCount] = {1, 1, 1, 5, 5, 2, 1, 1, 1};
// Does not include the MAVLINK2 bit, which matters to the fallback in
// _protocolVersionRequestMessageHandler.
constexpr uint64_t kAssumedCapabilities = MAV_PROTOCOL_CAPABILITY_MISSION_INT | MAV_PROTOCOL_CAPABILITY_COMMAND_INT |
                                          MAV_PROTOCOL_CAPABILITY_MISSION_FENCE | MAV_PROTOCOL_CAPABILITY_MISSION_RALLY;

// An unchecked downcast. It holds because advance() passes this to the functions of its own table.
InitialConnectStateMachine *initialConnect(StateMachine *stateMachine)
{
    return static_cast<InitialConnectStateMachine *>(stateMachine);
}

} // namespace

// The vehicle is not owned, and the states use it without a null test, so it must be valid for as
// long as a state or callback can run.
InitialConnectStateMachine::InitialConnectStateMachine(Vehicle *vehicle, QObject *parent)
    : StateMachine(parent)
    , _vehicle(vehicle)
{
}

InitialConnectStateMachine::~InitialConnectStateMachine() = default;

int InitialConnectStateMachine::stateCount() const
{
    return kStateCount;
}

// The order of this table is the order of the requests. Some states rely on their predecessor: the
// mission state disconnects the parameter progress, and the protocol state's fallback reads
// capabilities set by the first state.
const StateMachine::StateFn *InitialConnectStateMachine::stateFunctions() const
{
    static const StateFn functions[kStateCount] = {
        &_stateRequestAutopilotVersion, &_stateRequestProtocolVersion, &_stateRequestStandardModes,
        &_stateRequestCompInfo,         &_stateRequestParameters,      &_stateRequestMission,
        &_stateRequestGeoFence,         &_stateRequestRallyPoints,     &_stateSignalInitialConnectComplete,
    };
    return functions;
}

const int *InitialConnectStateMachine::stateWeights() const
{
    return kStateWeights;
}

// A state that skips its work calls this again from inside its own function, so calls can nest
// several levels deep. Code placed after the state call would therefore run when later states have
// already been entered.
void InitialConnectStateMachine::advance()
{
    // The base step, with the progress of the state entered reported before its work starts: a state that
    // completes at once reports after it.
    if (!_active) {
        // A late completion that arrives after the sequence has ended is dropped here.
        return;
    }
    ++_stateIndex;
    if (_stateIndex < stateCount()) {
        emit progressUpdate(progress());
        stateFunctions()[_stateIndex](this);
    } else {
        // Cleared before the signal and statesCompleted(), so an advance() made from either of
        // them returns at once unless the machine was started again.
        _active = false;
        emit progressUpdate(progress());
        statesCompleted();
    }
}

// Shared by the component information, parameter and plan managers. The value is taken as progress
// within the current state, so a manager left connected past its state would distort the progress
// of the next one.
void InitialConnectStateMachine::gotProgressUpdate(double progressValue)
{
    emit progressUpdate(progress(progressValue));
}

// PX4 and ArduPilot get the integer mission and command bits plus fence and rally; other firmware
// gets 0, meaning no capability is assumed.
uint64_t InitialConnectStateMachine::assumedCapabilities(int firmwareType)
{
    return (firmwareType == MAV_AUTOPILOT_PX4 || firmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA) ? kAssumedCapabilities : 0;
}

// Tells the states whether a request is worth sending. The missing link is tested first because
// the second test dereferences it. A link without a configuration is accepted unless it is a log
// replay. LinkType covers both high-latency links and replays.
InitialConnectStateMachine::LinkCheck InitialConnectStateMachine::_primaryLinkCheck() const
{
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return LinkCheck::NoPrimaryLink;
    }
    if ((link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) || link->isLogReplay()) {
        return LinkCheck::LinkType;
    }
    return LinkCheck::Ok;
}

// ---- States

void InitialConnectStateMachine::_stateRequestAutopilotVersion(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    switch (self->_primaryLinkCheck()) {
    case LinkCheck::NoPrimaryLink:
        qCDebug(InitialConnectStateMachineLog) << "Skipping REQUEST_MESSAGE:AUTOPILOT_VERSION request due to no primary link";
        self->advance();
        return;
    case LinkCheck::LinkType:
        qCDebug(InitialConnectStateMachineLog) << "Skipping REQUEST_MESSAGE:AUTOPILOT_VERSION request due to link type";
        self->advance();
        return;
    case LinkCheck::Ok:
        break;
    }
    qCDebug(InitialConnectStateMachineLog) << "Sending REQUEST_MESSAGE:AUTOPILOT_VERSION";
    // The machine now waits in this state. self travels as the untyped context and comes back in
    // the handler, which advances on success and on failure alike.
    self->_vehicle->requestMessage(&_autopilotVersionRequestMessageHandler, self, MAV_COMP_ID_AUTOPILOT1,
                                   MAVLINK_MSG_ID_AUTOPILOT_VERSION);
}

// Asks for the protocol version unless the link or the firmware rules it out. The skipping paths
// advance without calling setProtocolVersionResult, so whatever the vehicle holds at that point
// stays in force.
void InitialConnectStateMachine::_stateRequestProtocolVersion(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    switch (self->_primaryLinkCheck()) {
    case LinkCheck::NoPrimaryLink:
        qCDebug(InitialConnectStateMachineLog) << "Skipping REQUEST_MESSAGE:PROTOCOL_VERSION request due to no primary link";
        self->advance();
        return;
    case LinkCheck::LinkType:
        qCDebug(InitialConnectStateMachineLog) << "Skipping REQUEST_MESSAGE:PROTOCOL_VERSION request due to link type";
        self->advance();
        return;
    case LinkCheck::Ok:
        break;
    }
    if (self->_vehicle->apmFirmware()) {
        qCDebug(InitialConnectStateMachineLog) << "Skipping REQUEST_MESSAGE:PROTOCOL_VERSION request due to Ardupilot firmware";
        self->advance();
        return;
    }
    qCDebug(InitialConnectStateMachineLog) << "Sending REQUEST_MESSAGE:PROTOCOL_VERSION";
    self->_vehicle->requestMessage(&_protocolVersionRequestMessageHandler, self, MAV_COMP_ID_AUTOPILOT1,
                                   MAVLINK_MSG_ID_PROTOCOL_VERSION);
}

// Has no link check, unlike its neighbours. The signal is connected before the request, since a
// completion emitted during the call would otherwise be missed and the sequence would stall here.
void InitialConnectStateMachine::_stateRequestStandardModes(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    qCDebug(InitialConnectStateMachineLog) << "_stateRequestStandardModes";
    (void)connect(self->_vehicle->standardModes(), &StandardModes::requestCompleted, self,
                  &InitialConnectStateMachine::standardModesRequestCompleted);
    self->_vehicle->standardModes()->requestAvailableModes();
}

// Disconnects before advancing. If the connection stayed, a later request for the modes would
// finish with another advance() and push the machine out of an unrelated state.
void InitialConnectStateMachine::standardModesRequestCompleted()
{
    (void)disconnect(_vehicle->standardModes(), &StandardModes::requestCompleted, this,
                     &InitialConnectStateMachine::standardModesRequestCompleted);
    advance();
}

// Progress arrives as a signal, but completion comes through a plain callback that gets self back
// as an untyped pointer.
void InitialConnectStateMachine::_stateRequestCompInfo(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    qCDebug(InitialConnectStateMachineLog) << "_stateRequestCompInfo";
    (void)connect(self->_vehicle->compInfoManager(), &ComponentInformationManager::progressUpdate, self,
                  &InitialConnectStateMachine::gotProgressUpdate);
    self->_vehicle->compInfoManager()->requestAllMetadata(&_requestCompInfoComplete, self);
}

// The progress connection is removed first, so that the parameter state entered by advance() is
// not fed with component information progress.
void InitialConnectStateMachine::_requestCompInfoComplete(void *requestAllCompleteFnData)
{
    auto *self = static_cast<InitialConnectStateMachine *>(requestAllCompleteFnData);
    (void)disconnect(self->_vehicle->compInfoManager(), &ComponentInformationManager::progressUpdate, self,
                     &InitialConnectStateMachine::gotProgressUpdate);
    self->advance();
}

// Only progress is wired up here. Neither this function nor gotProgressUpdate advances, so the
// step to the mission state comes from an advance() call outside this class.
void InitialConnectStateMachine::_stateRequestParameters(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    qCDebug(InitialConnectStateMachineLog) << "_stateRequestParameters";
    (void)connect(self->_vehicle->parameterManager(), &ParameterManager::loadProgressChanged, self,
                  &InitialConnectStateMachine::gotProgressUpdate);
    self->_vehicle->parameterManager()->refreshAllParameters(0);
}

// Accepts null, because the vehicle may have no such manager. It may also be called when nothing
// was connected, as after a skipped state; disconnecting then has no effect.
void InitialConnectStateMachine::_disconnectProgress(QObject *planManager)
{
    if (planManager) {
        (void)disconnect(planManager, SIGNAL(progressPctChanged(double)), this, SLOT(gotProgressUpdate(double)));
    }
}

// Uses the string form of connect because the managers are known here only as QObject. The signal
// name and its double argument are matched at run time, so renaming either side is not caught when
// compiling. The states call it only once they have found a usable manager.
void InitialConnectStateMachine::_connectProgress(QObject *planManager)
{
    (void)connect(planManager, SIGNAL(progressPctChanged(double)), this, SLOT(gotProgressUpdate(double)));
}

// Starts by removing the parameter progress connection, since the parameter state has no
// completion callback to do so. This happens before the link check so that every way out of the
// state has it done.
void InitialConnectStateMachine::_stateRequestMission(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    Vehicle *vehicle = self->_vehicle;
    (void)disconnect(vehicle->parameterManager(), &ParameterManager::loadProgressChanged, self,
                     &InitialConnectStateMachine::gotProgressUpdate);
    switch (self->_primaryLinkCheck()) {
    case LinkCheck::NoPrimaryLink:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestMission: Skipping first mission load request due to no primary link";
        self->advance();
        return;
    case LinkCheck::LinkType:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestMission: Skipping first mission load request due to link type";
        // Unlike the case above, this reports the load as finished to the vehicle and does not
        // advance here. A missing manager below is treated the same way. An extra advance() beside
        // this call would skip a state if the vehicle also moves the machine on.
        vehicle->_firstMissionLoadComplete();
        return;
    case LinkCheck::Ok:
        break;
    }
    QObject *missionManager = vehicle->missionManager();
    if (!missionManager) {
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestMission: skipped, no mission transfer built in";
        vehicle->_firstMissionLoadComplete();
        return;
    }
    qCDebug(InitialConnectStateMachineLog) << "_stateRequestMission";
    // Connected before the load starts so that early progress is not lost. The load is called by
    // name, so loadFromVehicle must stay a slot or invokable method; the direct connection runs it
    // inside this call, and it may be finished before the call returns.
    self->_connectProgress(missionManager);
    (void)QMetaObject::invokeMethod(missionManager, "loadFromVehicle", Qt::DirectConnection);
}

void InitialConnectStateMachine::_stateRequestGeoFence(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    Vehicle *vehicle = self->_vehicle;
    // Cleans up after the mission state, whichever way that state ended.
    self->_disconnectProgress(vehicle->missionManager());
    switch (self->_primaryLinkCheck()) {
    case LinkCheck::NoPrimaryLink:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestGeoFence: Skipping first geofence load request due to no primary link";
        self->advance();
        return;
    case LinkCheck::LinkType:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestGeoFence: Skipping first geofence load request due to link type";
        vehicle->_firstGeoFenceLoadComplete();
        return;
    case LinkCheck::Ok:
        break;
    }
    QObject *geoFenceManager = vehicle->geoFenceManager();
    // Without fence support the load counts as finished at once, so the sequence goes on instead
    // of waiting for a manager that will not answer.
    if (Vehicle::planManagerSupported(geoFenceManager)) {
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestGeoFence";
        self->_connectProgress(geoFenceManager);
        (void)QMetaObject::invokeMethod(geoFenceManager, "loadFromVehicle", Qt::DirectConnection);
    } else {
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestGeoFence: skipped due to no support";
        vehicle->_firstGeoFenceLoadComplete();
    }
}

// Follows the pattern of the geofence state: drop the previous manager's progress, check the link,
// then either load or report completion to the vehicle.
void InitialConnectStateMachine::_stateRequestRallyPoints(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    Vehicle *vehicle = self->_vehicle;
    self->_disconnectProgress(vehicle->geoFenceManager());
    switch (self->_primaryLinkCheck()) {
    case LinkCheck::NoPrimaryLink:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestRallyPoints: Skipping first rally point load request due to no primary link";
        self->advance();
        return;
    case LinkCheck::LinkType:
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestRallyPoints: Skipping first rally point load request due to link type";
        vehicle->_firstRallyPointLoadComplete();
        return;
    case LinkCheck::Ok:
        break;
    }
    QObject *rallyPointManager = vehicle->rallyPointManager();
    if (Vehicle::planManagerSupported(rallyPointManager)) {
        self->_connectProgress(rallyPointManager);
        (void)QMetaObject::invokeMethod(rallyPointManager, "loadFromVehicle", Qt::DirectConnection);
    } else {
        qCDebug(InitialConnectStateMachineLog) << "_stateRequestRallyPoints: skipping due to no support";
        vehicle->_firstRallyPointLoadComplete();
    }
}

// As the last state it has no request to wait for. advance() raises the index from 8 to 9, which
// equals stateCount(), so the machine goes inactive, reports progress and calls statesCompleted().
// Only then is initialConnectComplete emitted, so its listeners run after that work.
void InitialConnectStateMachine::_stateSignalInitialConnectComplete(StateMachine *stateMachine)
{
    InitialConnectStateMachine *self = initialConnect(stateMachine);
    self->_disconnectProgress(self->_vehicle->rallyPointManager());
    self->advance();
    qCDebug(InitialConnectStateMachineLog) << "Signalling initialConnectComplete";
    emit self->_vehicle->initialConnectComplete();
}

// ---- AUTOPILOT_VERSION

QString InitialConnectStateMachine::gitHash(int firmwareType, const uint8_t *flightCustomVersion)
{
    // PX4 sends the hash as eight binary bytes, lowest first, so they are printed from the last to
    // the first: 01 02 03 04 05 06 07 08 becomes "0807060504030201".
    if (firmwareType == MAV_AUTOPILOT_PX4) {
        QString hash;
        for (int i = 7; i >= 0; --i) {
            hash.append(QString::asprintf("%02x", flightCustomVersion[i]));
        }
        return hash;
    }
    // Other firmware sends characters. A text filling all eight bytes has no terminating zero, so
    // the length is capped at 8; a shorter one ends at its first zero.
    return QString::fromLatin1(reinterpret_cast<const char *>(flightCustomVersion),
                               qstrnlen(reinterpret_cast<const char *>(flightCustomVersion), 8));
}

// The identity must hold at least 18 bytes for PX4, which reads up to index 17, and 12 for other
// firmware. at() does not handle a shorter array.
QString InitialConnectStateMachine::serialNumber(int firmwareType, const QByteArray &boardIdentity)
{
    // The cast to uint8_t comes first because char may be signed: 0xAB would otherwise widen to
    // ffffffab and print eight digits instead of two.
    const auto byte = [&boardIdentity](int index) { return unsigned(static_cast<uint8_t>(boardIdentity.at(index))); };
    if (firmwareType == MAV_AUTOPILOT_PX4) {
        QString text;
        // Nine bytes, 9 to 17 in rising order, give 18 lowercase hex digits.
        for (int i = 9; i <= 17; ++i) {
            text.append(QString::asprintf("%02x", byte(i)));
        }
        return text;
    }
    // Reads three groups of four bytes, each stored lowest byte first, and prints them separated
    // by spaces: bytes 78 56 34 12 at the start appear as "12345678".
    return QString::asprintf("%02X%02X%02X%02X %02X%02X%02X%02X %02X%02X%02X%02X", byte(3), byte(2), byte(1), byte(0),
                             byte(7), byte(6), byte(5), byte(4), byte(11), byte(10), byte(9), byte(8));
}

// Receives the outcome of the first state's request. The message is decoded only when the failure
// code is Ok; the other cases just log their reason and share the fallback below.
void InitialConnectStateMachine::_autopilotVersionRequestMessageHandler(void *resultContext, MAV_RESULT commandResult,
                                                                        Vehicle::RequestMessageFailureCode failureCode,
                                                                        const mavlink_message_t &message)
{
    auto *self = static_cast<InitialConnectStateMachine *>(resultContext);
    switch (failureCode) {
    case Vehicle::RequestMessageOk:
        qCDebug(InitialConnectStateMachineLog) << "AUTOPILOT_VERSION received";
        self->_handleAutopilotVersion(message);
        break;
    case Vehicle::RequestMessageCommandError:
        qCDebug(InitialConnectStateMachineLog) << QStringLiteral("REQUEST_MESSAGE:AUTOPILOT_VERSION command error(%1)").arg(commandResult);
        break;
    case Vehicle::RequestMessageCommandNoAck:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE:AUTOPILOT_VERSION command never acked";
        break;
    case Vehicle::RequestMessageNotReceived:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE:AUTOPILOT_VERSION command acked but message never received";
        break;
    case Vehicle::RequestMessageDuplicate:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE:AUTOPILOT_VERSION Internal Error: Duplicate command";
        break;
    }
    // Even a failed request sets capabilities, so the protocol version fallback has bits to look
    // at. Which ones depends on the firmware type, through assumedCapabilities.
    if (failureCode != Vehicle::RequestMessageOk) {
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE:AUTOPILOT_VERSION failed. Setting no capabilities";
        self->_vehicle->setCapabilities(assumedCapabilities(self->_vehicle->firmwareType()));
    }
    // The single way out for success and failure, which keeps an unanswered request from stopping
    // the connection sequence.
    self->advance();
}

void InitialConnectStateMachine::_handleAutopilotVersion(const mavlink_message_t &message)
{
    mavlink_autopilot_version_t version;
    mavlink_msg_autopilot_version_decode(&message, &version);

    _vehicle->setVehicleUID(version.uid);

    // A zero version is taken as not reported and leaves the known one in place. Otherwise the
    // four bytes hold major, minor, patch and release type from the top: 0x010E03FF gives 1, 14, 3
    // and type 255.
    if (version.flight_sw_version != 0) {
        _vehicle->setFirmwareVersion(int((version.flight_sw_version >> 24) & 0xFF),
                                     int((version.flight_sw_version >> 16) & 0xFF),
                                     int((version.flight_sw_version >> 8) & 0xFF),
                                     static_cast<FIRMWARE_VERSION_TYPE>(version.flight_sw_version & 0xFF));
    }
    const int firmwareType = _vehicle->firmwareType();
    // The first three bytes are passed in reverse: 3, 2, 1 arrives as (1, 2, 3). gitHash prints
    // the same array, so its PX4 text ends with these bytes, here "010203".
    if (firmwareType == MAV_AUTOPILOT_PX4) {
        _vehicle->setFirmwareCustomVersion(version.flight_custom_version[2], version.flight_custom_version[1],
                                           version.flight_custom_version[0]);
    }
    const QString hash = gitHash(firmwareType, version.flight_custom_version);

    // The order of the conditions matters: takeFirmwareVersionCheck() is not called while the hook
    // turns the check off. The version from this message has already been set by now.
    if (ZvtVehicleHooks::instance()->checkFirmwareVersion() && _vehicle->takeFirmwareVersionCheck()) {
        _vehicle->firmwarePlugin()->checkLatestStableVersion(_vehicle);
    }
    _vehicle->setGitHash(hash);

    // Must happen before the handler advances, as the next state may consult these bits.
    _vehicle->setCapabilities(version.capabilities);

    // The link can be gone by the time the answer arrives, so boardIdentity may be given a null
    // configuration. Holding the shared pointer keeps the link alive during the call.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    const QByteArray identity = VehicleLinkManager::boardIdentity(
        _vehicle->id(), link ? link->linkConfiguration().get() : nullptr, version.uid2);
    const QString sn = serialNumber(firmwareType, identity);
    qCDebug(InitialConnectStateMachineLog) << "sn:" << sn;
    _vehicle->setSn(sn);
}

// ---- PROTOCOL_VERSION

void InitialConnectStateMachine::_protocolVersionRequestMessageHandler(void *resultContext, MAV_RESULT commandResult,
                                                                       Vehicle::RequestMessageFailureCode failureCode,
                                                                       const mavlink_message_t &message)
{
    auto *self = static_cast<InitialConnectStateMachine *>(resultContext);
    // The reported version is passed on unchanged, in hundredths: 200 means MAVLink 2.0. Returning
    // here leaves the rest of the function to failures.
    if (failureCode == Vehicle::RequestMessageOk) {
        mavlink_protocol_version_t protocolVersion;
        mavlink_msg_protocol_version_decode(&message, &protocolVersion);
        qCDebug(InitialConnectStateMachineLog) << "PROTOCOL_VERSION received mav_version:" << protocolVersion.version;
        self->_vehicle->setProtocolVersionResult(protocolVersion.version);
        self->advance();
        return;
    }

    // Only logs the reason; every failure goes on to the same fallback. The Ok case was handled
    // above and is listed to cover the whole enum.
    switch (failureCode) {
    case Vehicle::RequestMessageCommandError:
        qCDebug(InitialConnectStateMachineLog) << QStringLiteral("REQUEST_MESSAGE PROTOCOL_VERSION command error(%1)").arg(commandResult);
        break;
    case Vehicle::RequestMessageCommandNoAck:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE PROTOCOL_VERSION command never acked";
        break;
    case Vehicle::RequestMessageNotReceived:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE PROTOCOL_VERSION command acked but message never received";
        break;
    case Vehicle::RequestMessageDuplicate:
        qCDebug(InitialConnectStateMachineLog) << "REQUEST_MESSAGE PROTOCOL_VERSION Internal Error: Duplicate command";
        break;
    case Vehicle::RequestMessageOk:
        break;
    }
    // Without the answer a vehicle that showed MAVLink 2 keeps it: MAVLink 1 would end signing.
    Vehicle *vehicle = self->_vehicle;
    // The bits count only once capabilities are known. The assumed set has no MAVLINK2 bit, so a
    // vehicle that got it after a failed version request depends on the frames heard from it.
    const bool capabilitiesSayMavlink2 = vehicle->capabilitiesKnown() &&
                                         (vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MAVLINK2);
    // Either sign is enough. A vehicle with the bit set but no MAVLink 2 frame heard gets 200, as
    // does one heard without the bit; only with neither does it drop to 100.
    if (capabilitiesSayMavlink2 || vehicle->heardMavlink2()) {
        qCDebug(InitialConnectStateMachineLog) << "Keeping MAVLink 2 without PROTOCOL_VERSION message:"
                                               << (capabilitiesSayMavlink2 ? "capability bits" : "received frames");
        vehicle->setProtocolVersionResult(200);
    } else {
        qCDebug(InitialConnectStateMachineLog) << "Setting _maxProtoVersion to 100 due to timeout on receiving PROTOCOL_VERSION message.";
        vehicle->setProtocolVersionResult(100);
    }
    // Failure advances as well, so the standard modes are requested whatever version was settled
    // on.
    self->advance();
}
