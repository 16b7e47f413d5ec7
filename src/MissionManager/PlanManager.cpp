/*
 * Transfers one type of plan (mission, fence or rally points) to and from a vehicle over the
 * MAVLink mission protocol, one transaction at a time. A public call marks the transaction,
 * connects to the vehicle's messages, sends the opening message and arms a timer for the expected
 * reply. From there the incoming messages drive the exchange: on a read we request item after
 * item, on a write the vehicle requests them from us. _expectedAck holds what is awaited, and the
 * timer repeats the last step or gives up. Completed transfers, and failures after the start, go
 * through _endTransaction(), which resets the state before it announces the result.
 */
#include "PlanManager.h"

#include "FirmwarePlugin.h"
#include "GeoFenceManager.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MissionCommandTree.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "RallyPointManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(PlanManagerLog, "PlanManagerLog")

namespace {
// Used both as the sender of our messages and as the target that _isFromTransferPeer() accepts in
// replies, so the two have to stay the same value.
constexpr uint8_t kOwnComponentId = MAV_COMP_ID_MISSIONPLANNER;

// Degrees to the wire's 1e7 fixed point, rounded; false when the value has no int32 form.
bool scaledCoordinate(double value, bool scale, int32_t &result)
{
    // NaN and infinity have no integer form. On this and the next failure result keeps its old
    // value, which _handleMissionRequest() relies on.
    if (!std::isfinite(value)) {
        return false;
    }
    // 47.3977419 degrees becomes 473977419. Rounding matters because the product may land just
    // below the whole number. Unscaled values lose their fraction instead: 12.9 gives 12.
    const double scaled = scale ? std::round(value * 1e7) : std::trunc(value);
    // Checked before the cast, since converting an out-of-range double to an integer is undefined
    // behaviour. Scaled values fit up to about 214.7 degrees, so every real latitude and longitude
    // passes.
    if (scaled < double(std::numeric_limits<int32_t>::min()) || scaled > double(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    result = int32_t(scaled);
    return true;
}
} // namespace

PlanManager::PlanManager(Vehicle *vehicle, MAV_MISSION_TYPE planType)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _planType(planType)
{
    // Single shot: one timeout per armed wait. A retry arms it again by sending its message.
    _ackTimer.setSingleShot(true);
    (void)connect(&_ackTimer, &QTimer::timeout, this, &PlanManager::_ackTimeout);
}

PlanManager::~PlanManager()
{
    // The items are also QObject children of this manager. Deleting them here is fine, because a
    // deleted child removes itself from its parent and is not deleted again.
    qDeleteAll(_missionItems);
    qDeleteAll(_writeMissionItems);
}

// Maps the plan type to the class that handles it. An unknown type gives null, which the caller
// has to check.
PlanManager *PlanManager::create(Vehicle *vehicle, int planType)
{
    switch (planType) {
    case MAV_MISSION_TYPE_MISSION:
        return new MissionManager(vehicle);
    case MAV_MISSION_TYPE_FENCE:
        return new GeoFenceManager(vehicle);
    case MAV_MISSION_TYPE_RALLY:
        return new RallyPointManager(vehicle);
    default:
        return nullptr;
    }
}

QString PlanManager::_planTypeString() const
{
    switch (_planType) {
    case MAV_MISSION_TYPE_MISSION:
        return QStringLiteral("T:Mission");
    case MAV_MISSION_TYPE_FENCE:
        return QStringLiteral("T:GeoFence");
    case MAV_MISSION_TYPE_RALLY:
        return QStringLiteral("T:Rally");
    default:
        qCWarning(PlanManagerLog) << "Unknown plan type" << _planType;
        return QStringLiteral("T:Unknown");
    }
}

// Does nothing when the type is unchanged, so listeners get one signal per real change. The new
// type is stored first, because inProgress() is then passed to both the vehicle and the signal.
void PlanManager::_setTransactionInProgress(TransactionType_t type)
{
    if (_transactionInProgress != type) {
        qCDebug(PlanManagerLog) << "_setTransactionInProgress" << _planTypeString() << type;
        _transactionInProgress = type;
        if (_vehicle) {
            _vehicle->setAwaitingReply(this, inProgress());
        }
        emit inProgressChanged(inProgress());
    }
}

void PlanManager::_connectToMavlink()
{
    // The flag keeps this to one connection. _removeAllWorker() calls it again on each retry, and
    // a second connection would deliver each message twice.
    if (!_connected) {
        _connected = true;
        (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &PlanManager::_mavlinkMessageReceived);
    }
}

void PlanManager::_disconnectFromMavlink()
{
    if (_connected) {
        _connected = false;
        (void)disconnect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &PlanManager::_mavlinkMessageReceived);
    }
}

void PlanManager::_clearMissionItems()
{
    // The list owns its items, so they are deleted before the pointers are dropped. Pointers
    // handed out earlier are invalid after this.
    qDeleteAll(_missionItems);
    _missionItems.clear();
}

void PlanManager::_clearOutgoingItems()
{
    qDeleteAll(_writeMissionItems);
    _writeMissionItems.clear();
}

// The signals go out even when the indices were already -1.
void PlanManager::_resetCurrentIndices()
{
    _currentMissionIndex = -1;
    _lastCurrentIndex = -1;
    emit currentIndexChanged(-1);
    emit lastCurrentIndexChanged(-1);
}

// Without a primary link channel 0 is used just to encode the message; _sendMessage() then finds
// no link and sends nothing.
uint8_t PlanManager::_linkChannel() const
{
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    return link ? link->mavlinkChannel() : 0;
}

// The shared pointer keeps the link alive for the length of the call. The transfer steps ignore
// the result and arm their timer anyway, so a missing link shows up as a timeout and takes the
// normal retry path.
bool PlanManager::_sendMessage(const mavlink_message_t &message)
{
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return false;
    }
    return _vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

// Decides whether a message belongs to our exchange. The vehicle may be in a transfer with another
// ground station at the same time; its messages to that station carry a different target and must
// not advance our state. Sender system, sender component, target system and target component all
// have to match.
bool PlanManager::_isFromTransferPeer(const mavlink_message_t &message, uint8_t targetSystem,
                                      uint8_t targetComponent) const
{
    // We talk to the autopilot (component 1, or the component the vehicle was found with) from our own ids.
    if (message.sysid != _vehicle->id()) {
        return false;
    }
    if (message.compid != MAV_COMP_ID_AUTOPILOT1 && message.compid != _vehicle->defaultComponentId()) {
        return false;
    }
    // 0 is MAVLink's broadcast address.
    if (targetSystem != MAVLinkProtocol::getSystemId() && targetSystem != 0) {
        return false;
    }
    return targetComponent == kOwnComponentId || targetComponent == MAV_COMP_ID_ALL;
}

// ---- Acknowledgements and timer

QString PlanManager::_ackTypeName(AckType_t ack) const
{
    switch (ack) {
    case AckNone:
        return QStringLiteral("No Ack");
    case AckMissionCount:
        return QStringLiteral("MISSION_COUNT");
    case AckMissionItem:
        return QStringLiteral("MISSION_ITEM");
    case AckMissionRequest:
        return QStringLiteral("MISSION_REQUEST");
    case AckGuidedItem:
        return QStringLiteral("Guided Mode Item");
    case AckMissionClearAll:
        break;
    }
    qCWarning(PlanManagerLog) << QStringLiteral("Fell off end of switch statement %1").arg(_planTypeString());
    return QStringLiteral("Zvt Internal Error");
}

// Called after each message that expects a reply. Starting a running timer restarts it, so the
// full interval counts from the latest message.
void PlanManager::_armAckTimer(AckType_t ack)
{
    _expectedAck = ack;
    // Waiting for a single item has its own interval; the other replies share one.
    const int productMs = (ack == AckMissionItem) ? _retryTimeoutMilliseconds : _ackTimeoutMilliseconds;
    _ackTimer.setInterval(ZvtTimerScale::ms(productMs));
    _ackTimer.start();
}

// Consumes the expected reply. On a mismatch neither the expectation nor the timer changes, so a
// stray message cannot end or prolong the current wait.
bool PlanManager::_matchExpectedAck(AckType_t receivedAck)
{
    if (receivedAck == _expectedAck) {
        _expectedAck = AckNone;
        _ackTimer.stop();
        return true;
    }
    if (_expectedAck != AckNone) {
        qCDebug(PlanManagerLog) << QStringLiteral("Out of sequence ack %1 expected:received %2:%3")
                                       .arg(_planTypeString(), _ackTypeName(_expectedAck), _ackTypeName(receivedAck));
    }
    return false;
}

// Handles a reply that did not come. Where our own message may have been lost it is sent again,
// which also arms the timer; where the vehicle has to act next, the transaction fails.
void PlanManager::_ackTimeout()
{
    if (_expectedAck == AckNone) {
        return;
    }
    // The error is reported before the transaction ends, so the listener learns the reason before
    // the completion signal arrives.
    const auto fail = [this](ErrorCode_t code, const QString &text) {
        _reportError(code, text);
        _endTransaction(false);
    };
    switch (_expectedAck) {
    case AckNone:
        break;
    case AckMissionCount:
        // The counter is tested before it is raised: with a limit of 5, the timeouts at counts 0
        // to 5 each send again and the next one fails. The other retry branches count the same
        // way.
        if (_retryCount > _maxRetryCount) {
            fail(PlanErrorMaxRetries, tr("Mission request list failed, maximum retries exceeded."));
        } else {
            _retryCount++;
            qCDebug(PlanManagerLog) << QStringLiteral("Retrying %1 REQUEST_LIST retry Count").arg(_planTypeString())
                                    << _retryCount;
            _requestList();
        }
        break;
    case AckMissionItem:
        if (_retryCount > _maxRetryCount) {
            fail(PlanErrorMaxRetries, tr("Mission read failed, maximum retries exceeded."));
        } else {
            _retryCount++;
            qCDebug(PlanManagerLog) << QStringLiteral("Retrying %1 MISSION_REQUEST retry Count").arg(_planTypeString())
                                    << _retryCount;
            // Asks for the same item again, since an index leaves the list when its item arrives,
            // not when it is requested.
            _requestNextMissionItem();
        }
        break;
    case AckMissionRequest:
        // An empty list means the vehicle has requested every item and just the closing
        // MISSION_ACK is missing. There is nothing to repeat, because that message is the
        // vehicle's to send.
        if (_itemIndicesToWrite.isEmpty()) {
            fail(PlanErrorProtocol, tr("Mission write failed, vehicle failed to send final ack."));
        } else if (_itemIndicesToWrite.first() == 0) {
            if (_retryCount > _maxRetryCount) {
                fail(PlanErrorMaxRetries, tr("Mission write mission count failed, maximum retries exceeded."));
            } else {
                _retryCount++;
                qCDebug(PlanManagerLog) << QStringLiteral("Retrying %1 MISSION_COUNT retry Count").arg(_planTypeString())
                                        << _retryCount;
                _writeMissionCount();
            }
        } else {
            // The transfer stalled part way, for example with items 4 and 5 still not requested.
            // The vehicle sets the pace of a write, so this fails without a retry. The name is
            // taken before the expectation is cleared, as the text needs it.
            const QString name = _ackTypeName(_expectedAck);
            _expectedAck = AckNone;
            fail(PlanErrorProtocol, tr("Vehicle did not request all items from ground station: %1").arg(name));
        }
        break;
    case AckMissionClearAll:
        if (_retryCount > _maxRetryCount) {
            fail(PlanErrorMaxRetries, tr("Mission remove all, maximum retries exceeded."));
        } else {
            _retryCount++;
            qCDebug(PlanManagerLog) << QStringLiteral("Retrying %1 MISSION_CLEAR_ALL retry Count").arg(_planTypeString())
                                    << _retryCount;
            _removeAllWorker();
        }
        break;
    // A guided item is not sent again; the first timeout ends the transaction.
    case AckGuidedItem: {
        const QString name = _ackTypeName(_expectedAck);
        _expectedAck = AckNone;
        fail(PlanErrorAckTimeout, tr("Vehicle did not respond to mission item communication: %1").arg(name));
        break;
    }
    }
}

// ---- Read

void PlanManager::loadFromVehicle()
{
    if (_vehicle->isOfflineEditingVehicle()) {
        return;
    }
    qCDebug(PlanManagerLog) << QStringLiteral("loadFromVehicle %1 read sequence").arg(_planTypeString());
    // A call during a transaction is dropped, not queued; the caller has to ask again after the
    // current one has ended.
    if (inProgress()) {
        qCDebug(PlanManagerLog) << QStringLiteral("loadFromVehicle %1 called while transaction in progress")
                                       .arg(_planTypeString());
        return;
    }
    _retryCount = 0;
    // The state is set and the messages are connected before the request goes out, so that even an
    // immediate reply finds its handler.
    _setTransactionInProgress(TransactionRead);
    _connectToMavlink();
    _requestList();
}

// Opens a read, and is also the retry for a missing MISSION_COUNT. Clearing both lists makes each
// attempt start from nothing.
void PlanManager::_requestList()
{
    qCDebug(PlanManagerLog) << QStringLiteral("_requestList %1 _planType:_retryCount").arg(_planTypeString())
                            << _planType << _retryCount;
    _itemIndicesToRead.clear();
    _clearMissionItems();

    mavlink_mission_request_list_t request{};
    request.target_system = uint8_t(_vehicle->id());
    request.target_component = MAV_COMP_ID_AUTOPILOT1;
    request.mission_type = uint8_t(_planType);
    mavlink_message_t message;
    (void)mavlink_msg_mission_request_list_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId,
                                                       _linkChannel(), &message, &request);
    (void)_sendMessage(message);
    _armAckTimer(AckMissionCount);
}

void PlanManager::_handleMissionCount(const mavlink_message_t &message)
{
    mavlink_mission_count_t count;
    mavlink_msg_mission_count_decode(&message, &count);
    // The handlers check sender and target first, then the plan type, and the expected reply last.
    // The last check stops the timer, so a message for someone else must not get that far.
    if (!_isFromTransferPeer(message, count.target_system, count.target_component)) {
        return;
    }
    if (count.mission_type != _planType) {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionCount %1 Incorrect mission_type received expected:actual")
                                       .arg(_planTypeString())
                                << _planType << count.mission_type;
        return;
    }
    if (!_matchExpectedAck(AckMissionCount)) {
        return;
    }
    qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionCount %1 count:").arg(_planTypeString()) << count.count;
    // The vehicle has answered, so the item requests start with a full set of retries.
    _retryCount = 0;
    // A vehicle without a plan is a successful read of an empty list; it is acknowledged like any
    // other.
    if (count.count == 0) {
        _readTransactionComplete();
        return;
    }
    // A count of 3 gives the indices 0, 1 and 2. Each is removed when its item arrives, and the
    // read is complete when the list is empty.
    for (int i = 0; i < count.count; i++) {
        _itemIndicesToRead << i;
    }
    _missionItemCountToRead = count.count;
    _requestNextMissionItem();
}

// Requests the first outstanding index. Called after the count, after each accepted item and by
// the timeout.
void PlanManager::_requestNextMissionItem()
{
    if (_itemIndicesToRead.isEmpty()) {
        _reportError(PlanErrorInternal, tr("Internal Error: Call to Vehicle _requestNextMissionItem with no more indices to read"));
        return;
    }
    const int seq = _itemIndicesToRead.first();
    qCDebug(PlanManagerLog) << QStringLiteral("_requestNextMissionItem %1 sequenceNumber:retry").arg(_planTypeString())
                            << seq << _retryCount;
    mavlink_mission_request_int_t request{};
    request.target_system = uint8_t(_vehicle->id());
    request.target_component = MAV_COMP_ID_AUTOPILOT1;
    request.seq = uint16_t(seq);
    request.mission_type = uint8_t(_planType);
    mavlink_message_t message;
    (void)mavlink_msg_mission_request_int_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId,
                                                      _linkChannel(), &message, &request);
    (void)_sendMessage(message);
    _armAckTimer(AckMissionItem);
}

void PlanManager::_handleMissionItem(const mavlink_message_t &message)
{
    mavlink_mission_item_int_t item;
    mavlink_msg_mission_item_int_decode(&message, &item);
    if (!_isFromTransferPeer(message, item.target_system, item.target_component)) {
        return;
    }

    // In the mission frame x and y are plain numbers. In the other frames they are degrees times
    // 1e7, so 473977419 is read as 47.3977419.
    const bool unscaled = item.frame == MAV_FRAME_MISSION;
    const double param5 = unscaled ? double(item.x) : double(item.x) * 1e-7;
    const double param6 = unscaled ? double(item.y) : double(item.y) * 1e-7;
    MAV_FRAME frame = static_cast<MAV_FRAME>(item.frame);
    // The position is held in degrees from here on, so the INT frames are stored as their plain
    // counterparts. Code that compares with MAV_FRAME_GLOBAL, as the KML export does, then
    // recognises these items.
    if (frame == MAV_FRAME_GLOBAL_INT) {
        frame = MAV_FRAME_GLOBAL;
    } else if (frame == MAV_FRAME_GLOBAL_RELATIVE_ALT_INT) {
        frame = MAV_FRAME_GLOBAL_RELATIVE_ALT;
    }

    if (item.mission_type != _planType) {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionItem %1 dropping spurious item seq:command:missionType")
                                       .arg(_planTypeString())
                                << item.seq << item.command << item.mission_type;
        return;
    }

    bool ardupilotHomePositionUpdate = false;
    // Matches the reply by hand instead of through _matchExpectedAck(), because an item nobody
    // waits for may still be ArduPilot's home position.
    if (_expectedAck == AckMissionItem) {
        _expectedAck = AckNone;
        _ackTimer.stop();
    } else {
        if (_expectedAck != AckNone) {
            qCDebug(PlanManagerLog) << QStringLiteral("Out of sequence ack %1 expected:received %2:%3")
                                           .arg(_planTypeString(), _ackTypeName(_expectedAck),
                                                _ackTypeName(AckMissionItem));
        }
        // ArduPilot keeps home as item 0 of the mission and may send it unasked. Such an item
        // updates the vehicle's home and leaves the running wait and the item list alone.
        if (_vehicle->apmFirmware() && item.seq == 0 && _planType == MAV_MISSION_TYPE_MISSION) {
            ardupilotHomePositionUpdate = true;
        } else {
            qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionItem %1 dropping spurious item seq:command:current")
                                           .arg(_planTypeString())
                                    << item.seq << item.command << item.current;
            return;
        }
    }

    qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionItem %1 seq:command:current:ardupilotHomePositionUpdate")
                                   .arg(_planTypeString())
                            << item.seq << item.command << item.current << ardupilotHomePositionUpdate;

    if (ardupilotHomePositionUpdate) {
        _vehicle->_storeHomePosition(QGeoCoordinate(param5, param6, double(item.z)));
        return;
    }

    // Catches repeats: if item 2 comes twice, its index is gone from the list the second time. The
    // wait was already ended above, so it has to be armed again or the read would hang without a
    // timeout.
    if (!_itemIndicesToRead.contains(item.seq)) {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionItem %1 mission item received item index which was not requested, disregrarding:")
                                       .arg(_planTypeString())
                                << item.seq;
        // The outstanding request is repeated by the timeout when the right item does not follow.
        _armAckTimer(AckMissionItem);
        return;
    }

    (void)_itemIndicesToRead.removeAll(item.seq);
    // The manager becomes the item's parent, and _missionItems holds it until the list is cleared
    // or replaced.
    auto *missionItem = new MissionItem(item.seq, static_cast<MAV_CMD>(item.command), frame, double(item.param1),
                                        double(item.param2), double(item.param3), double(item.param4), param5, param6,
                                        double(item.z), item.autocontinue != 0, item.current != 0, this);
    if (missionItem->command() == MAV_CMD_DO_JUMP && !_vehicle->firmwarePlugin()->missionIncludesHome()) {
        // Our list carries a home item at index 0 that such a vehicle does not store.
        missionItem->setParam1(double(int(missionItem->param1()) + 1));
    }
    _missionItems.append(missionItem);
    // Progress follows the sequence number: the last of 4 items reports 0.75, and the final 1.0
    // comes from _endTransaction().
    emit progressPctChanged(double(item.seq) / double(_missionItemCountToRead));
    // Retries are counted per item, so a long plan on a poor link is not stopped by the sum of its
    // losses.
    _retryCount = 0;
    if (_itemIndicesToRead.isEmpty()) {
        _readTransactionComplete();
    } else {
        _requestNextMissionItem();
    }
}

// Sends the closing MISSION_ACK so that the vehicle can end its side. No reply follows it, hence
// no timer, and the read counts as successful whether or not the message gets through.
void PlanManager::_readTransactionComplete()
{
    qCDebug(PlanManagerLog) << "_readTransactionComplete read sequence complete";
    mavlink_mission_ack_t ack{};
    ack.target_system = uint8_t(_vehicle->id());
    ack.target_component = MAV_COMP_ID_AUTOPILOT1;
    ack.type = MAV_MISSION_ACCEPTED;
    ack.mission_type = uint8_t(_planType);
    ack.opaque_id = 0;
    mavlink_message_t message;
    (void)mavlink_msg_mission_ack_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId, _linkChannel(),
                                              &message, &ack);
    (void)_sendMessage(message);
    _endTransaction(true);
}

// Turns items into the form the vehicle's gate checks. Parameters 5 to 7 are taken as the position
// whatever the command, with frame and command beside them so that the gate can interpret them.
QList<VehicleGatedAction::Waypoint> PlanManager::gatedWaypoints(const QList<MissionItem *> &items, bool withJumps)
{
    QList<VehicleGatedAction::Waypoint> waypoints;
    for (const MissionItem *item : items) {
        VehicleGatedAction::Waypoint waypoint{QGeoCoordinate(item->param5(), item->param6(), item->param7()),
                                              int(item->frame()), int(item->command())};
        // A jump repeated 0 times is passed over.
        if (withJumps && item->command() == MAV_CMD_DO_JUMP && item->param2() != 0.0) {
            // Converting NaN or infinity to an integer is undefined, so such a target becomes -1.
            // In an upload the target already uses the vehicle's numbering, and so matches the
            // positions in the list passed in.
            waypoint.jumpTarget = std::isfinite(item->param1()) ? int(item->param1()) : -1;
        }
        waypoints.append(waypoint);
    }
    return waypoints;
}

// ---- Write

void PlanManager::writeMissionItems(const QList<MissionItem *> &missionItems)
{
    // This return and the next one leave the items untouched, so they still belong to the caller.
    // Past them the manager owns the whole list.
    if (_vehicle->isOfflineEditingVehicle()) {
        return;
    }
    if (inProgress()) {
        qCDebug(PlanManagerLog) << QStringLiteral("writeMissionItems %1 called while transaction in progress")
                                       .arg(_planTypeString());
        return;
    }
    _clearOutgoingItems();
    // Only a mission can start with a planned home item; fence and rally lists are sent in full.
    const bool skipFirstItem = _planType == MAV_MISSION_TYPE_MISSION && !_vehicle->firmwarePlugin()->missionIncludesHome();
    int firstIndex = 0;
    if (skipFirstItem && !missionItems.isEmpty()) {
        // The planned home position is not part of such a vehicle's mission.
        delete missionItems.first();
        firstIndex = 1;
    }
    // The items are adopted and changed in place, not copied, so the caller must not delete or
    // reuse them afterwards.
    for (int i = firstIndex; i < missionItems.count(); i++) {
        MissionItem *item = missionItems[i];
        item->setParent(this);
        _writeMissionItems.append(item);
        item->setIsCurrentItem(i == firstIndex);
        // Dropping home moves everything down by one. Home 0, takeoff 1, waypoint 2 and jump 3 to
        // item 2 go out as takeoff 0, waypoint 1 and jump 2 to item 1. The read path adds the one
        // back to jump targets.
        if (skipFirstItem) {
            item->setSequenceNumber(item->sequenceNumber() - 1);
            if (item->command() == MAV_CMD_DO_JUMP) {
                item->setParam1(double(int(item->param1()) - 1));
            }
        }
    }
    _startWriteTransaction();
}

// Ends a write that never became a transaction: nothing was sent and no progress state was set, so
// _endTransaction() is not involved. The true in sendComplete() means an error.
void PlanManager::_refuseWrite(ErrorCode_t code, const QString &errorMsg)
{
    _reportError(code, errorMsg);
    _clearOutgoingItems();
    emit sendComplete(true);
    if (_resumeMission) {
        // Cleared before the signal, so a slot that starts a new upload does not find the old
        // request still pending.
        _resumeMission = false;
        emit resumeMissionUploadFail();
    }
}

// Checks the whole list before anything is sent, since a refusal half way would leave the vehicle
// with part of a plan. Size comes first, then positions, then the flight limits; each refusal
// reports its reason and drops the outgoing items.
void PlanManager::_startWriteTransaction()
{
    // The count travels as a uint16: a longer list would reach the vehicle as a prefix of itself.
    if (_writeMissionItems.count() > MissionItem::maxListCount) {
        _refuseWrite(PlanErrorInternal,
                     tr("The plan has %1 items, more than the %2 a vehicle can hold. Send to Vehicle failed.")
                         .arg(_writeMissionItems.count())
                         .arg(MissionItem::maxListCount));
        return;
    }
    // An item whose position has no int32 form would reach the vehicle as a wrong position: refuse the list.
    // Items in the mission frame carry plain numbers there, and an unset one (NaN) goes as 0.
    for (int seq = 0; seq < _writeMissionItems.count(); seq++) {
        const MissionItem *item = _writeMissionItems[seq];
        const bool scale = item->frame() != MAV_FRAME_MISSION;
        if (!scale) {
            continue;
        }
        // Only the success of the conversion matters here; the value is computed again when the
        // item is sent.
        int32_t value = 0;
        if (!scaledCoordinate(item->param5(), scale, value) || !scaledCoordinate(item->param6(), scale, value)) {
            _refuseWrite(PlanErrorItemMismatch,
                         tr("Item #%1 Command: %2 has no valid position. Send to Vehicle failed.")
                             .arg(seq)
                             .arg(MissionCommandTree::instance()->friendlyName(item->command())));
            return;
        }
    }

    // A mission on its way meets the vehicle's gate (no-fly zones, height limits) before the first frame.
    if (_planType == MAV_MISSION_TYPE_MISSION) {
        VehicleGatedAction action(VehicleGatedAction::MissionUpload);
        action.waypoints = gatedWaypoints(_writeMissionItems, true);
        // The gate may run code that destroys this manager. The guarded pointer then turns null,
        // and no member may be touched, which is why both outcomes test it.
        const QPointer<PlanManager> self(this);
        if (!_vehicle->gateAllows(action)) {
            if (self) {
                _refuseWrite(PlanErrorInternal, tr("The plan breaks the flight limits. Send to Vehicle failed."));
            }
            return;
        }
        if (!self) {
            return;
        }
    }

    // Forgets the item requested in an earlier write, so that an error in this one is not blamed
    // on it.
    _lastMissionRequest = -1;
    emit progressPctChanged(0);
    qCDebug(PlanManagerLog) << QStringLiteral("writeMissionItems %1 count:").arg(_planTypeString())
                            << _writeMissionItems.count();
    // All indices start as not yet requested. An empty plan leaves this list empty and announces a
    // count of 0, so an accepting MISSION_ACK completes it at once.
    _itemIndicesToWrite.clear();
    for (int i = 0; i < _writeMissionItems.count(); i++) {
        _itemIndicesToWrite << i;
    }
    _retryCount = 0;
    _setTransactionInProgress(TransactionWrite);
    _connectToMavlink();
    _writeMissionCount();
}

// Opens the write, and is also its retry as long as the vehicle has not requested item 0.
void PlanManager::_writeMissionCount()
{
    qCDebug(PlanManagerLog) << QStringLiteral("_writeMissionCount %1 count:_retryCount").arg(_planTypeString())
                            << _writeMissionItems.count() << _retryCount;
    mavlink_mission_count_t count{};
    count.target_system = uint8_t(_vehicle->id());
    count.target_component = MAV_COMP_ID_AUTOPILOT1;
    count.count = uint16_t(_writeMissionItems.count());
    count.mission_type = uint8_t(_planType);
    count.opaque_id = 0;
    mavlink_message_t message;
    (void)mavlink_msg_mission_count_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId,
                                                _linkChannel(), &message, &count);
    (void)_sendMessage(message);
    // The same wait covers the first request and a MISSION_ACK that refuses the count, which
    // _handleMissionAck() handles.
    _armAckTimer(AckMissionRequest);
}

void PlanManager::_handleMissionRequest(const mavlink_message_t &message)
{
    // MISSION_REQUEST and MISSION_REQUEST_INT share the fields read here.
    mavlink_mission_request_int_t request;
    // The older message is copied into the newer structure, so the rest of the method deals with
    // one form. The reply is a MISSION_ITEM_INT either way.
    if (message.msgid == MAVLINK_MSG_ID_MISSION_REQUEST) {
        mavlink_mission_request_t legacy;
        mavlink_msg_mission_request_decode(&message, &legacy);
        request.seq = legacy.seq;
        request.target_system = legacy.target_system;
        request.target_component = legacy.target_component;
        request.mission_type = legacy.mission_type;
    } else {
        mavlink_msg_mission_request_int_decode(&message, &request);
    }
    if (!_isFromTransferPeer(message, request.target_system, request.target_component)) {
        return;
    }
    if (request.mission_type != _planType) {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionRequest %1 Incorrect mission_type received expected:actual")
                                       .arg(_planTypeString())
                                << _planType << request.mission_type;
        return;
    }
    if (!_matchExpectedAck(AckMissionRequest)) {
        return;
    }
    const int seq = request.seq;
    qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionRequest %1 sequenceNumber").arg(_planTypeString()) << seq;
    // With 5 items the numbers 0 to 4 are valid; with an empty list every request is out of range.
    // This also guards the list access below.
    if (seq > _writeMissionItems.count() - 1) {
        _reportError(PlanErrorRequestRange,
                     tr("Vehicle requested item outside range, count:request %1:%2. Send to Vehicle failed.")
                         .arg(_writeMissionItems.count())
                         .arg(seq));
        _endTransaction(false);
        return;
    }
    emit progressPctChanged(double(seq) / double(_writeMissionItems.count()));
    // Kept so that a later error text can name the item the vehicle was working on.
    _lastMissionRequest = seq;
    // A repeated request is normal when our item was lost on the way. The item is sent again, and
    // its index is already off the list.
    if (_itemIndicesToWrite.contains(seq)) {
        (void)_itemIndicesToWrite.removeAll(seq);
    } else {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionRequest %1 sequence number requested which has already been sent, sending again:")
                                       .arg(_planTypeString())
                                << seq;
    }

    const MissionItem *item = _writeMissionItems[seq];
    qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionRequest %1 sequenceNumber:command").arg(_planTypeString())
                            << seq << item->command();
    // The same rule as in the check at the start of the write, so an item that passed there
    // converts here as well.
    const bool scale = item->frame() != MAV_FRAME_MISSION;
    // Zeroed on purpose: a mission-frame item with an unset position fails to convert, which
    // leaves x and y untouched, and so it travels as 0.
    mavlink_mission_item_int_t out{};
    out.target_system = uint8_t(_vehicle->id());
    out.target_component = MAV_COMP_ID_AUTOPILOT1;
    out.seq = uint16_t(seq);
    out.command = uint16_t(item->command());
    out.frame = uint8_t(item->frame());
    // The position in the outgoing list decides which item is current, not the flag stored in the
    // item.
    out.current = seq == 0 ? 1 : 0;
    out.autocontinue = item->autoContinue() ? 1 : 0;
    out.param1 = float(item->param1());
    out.param2 = float(item->param2());
    out.param3 = float(item->param3());
    out.param4 = float(item->param4());
    // Checked when the write started.
    (void)scaledCoordinate(item->param5(), scale, out.x);
    (void)scaledCoordinate(item->param6(), scale, out.y);
    // The altitude is sent in metres as a float; only x and y use the fixed-point form.
    out.z = float(item->param7());
    out.mission_type = uint8_t(_planType);
    mavlink_message_t reply;
    (void)mavlink_msg_mission_item_int_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId,
                                                   _linkChannel(), &reply, &out);
    (void)_sendMessage(reply);
    // After the last item this wait stands for the closing MISSION_ACK; the empty index list tells
    // the two apart.
    _armAckTimer(AckMissionRequest);
}

// ---- Remove all

void PlanManager::removeAll()
{
    if (inProgress()) {
        return;
    }
    qCDebug(PlanManagerLog) << QStringLiteral("removeAll %1").arg(_planTypeString());
    // The local list is emptied before the vehicle has confirmed, and a failed removal does not
    // bring the items back.
    _clearMissionItems();
    // The current item is a matter of the mission alone, so clearing a fence or rally plan leaves
    // the indices as they are.
    if (_planType == MAV_MISSION_TYPE_MISSION) {
        _resetCurrentIndices();
    }
    _retryCount = 0;
    _setTransactionInProgress(TransactionRemoveAll);
    _removeAllWorker();
}

// Split from removeAll() so that the timeout can send the command again without resetting the
// retry count.
void PlanManager::_removeAllWorker()
{
    qCDebug(PlanManagerLog) << "_removeAllWorker";
    emit progressPctChanged(0);
    _connectToMavlink();
    mavlink_mission_clear_all_t clear{};
    clear.target_system = uint8_t(_vehicle->id());
    clear.target_component = MAV_COMP_ID_AUTOPILOT1;
    clear.mission_type = uint8_t(_planType);
    mavlink_message_t message;
    (void)mavlink_msg_mission_clear_all_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), kOwnComponentId,
                                                    _linkChannel(), &message, &clear);
    (void)_sendMessage(message);
    _armAckTimer(AckMissionClearAll);
}

// ---- Acknowledgements from the vehicle

void PlanManager::_handleMissionAck(const mavlink_message_t &message)
{
    mavlink_mission_ack_t ack;
    mavlink_msg_mission_ack_decode(&message, &ack);
    if (!_isFromTransferPeer(message, ack.target_system, ack.target_component)) {
        return;
    }
    if (ack.mission_type != _planType) {
        qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionAck %1 Incorrect mission_type received expected:actual")
                                       .arg(_planTypeString())
                                << _planType << ack.mission_type;
        return;
    }
    const auto result = static_cast<MAV_MISSION_RESULT>(ack.type);
    // Ignored before the wait is touched, so the timer keeps running and the transfer goes on as
    // if nothing had arrived.
    if (_vehicle->apmFirmware() && result == MAV_MISSION_INVALID_SEQUENCE) {
        qCDebug(PlanManagerLog) << "_handleMissionAck ArduPilot sending possibly bogus MAV_MISSION_INVALID_SEQUENCE"
                                << _planType;
        return;
    }

    // The wait is cleared before the result is handled, because ending the transaction emits
    // signals. A slot may start the next transfer and arm a new wait, which clearing at the end
    // would wipe out.
    const AckType_t savedExpectedAck = _expectedAck;
    _expectedAck = AckNone;
    _ackTimer.stop();
    // Built now because the text may name an outgoing item, and ending a failed write deletes
    // those items.
    const QString resultText = _missionResultDetailText(result);
    qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionAck %1 type:").arg(_planTypeString()) << resultText;

    switch (savedExpectedAck) {
    case AckNone:
        qCDebug(PlanManagerLog) << QStringLiteral("Vehicle sent unexpected MISSION_ACK message, error: %1").arg(resultText);
        break;
    // During a read the vehicle should answer with a count or an item, so a MISSION_ACK ends the
    // read as failed whatever its result.
    case AckMissionCount:
    case AckMissionItem:
        _reportError(PlanErrorVehicleAck, resultText);
        _endTransaction(false);
        break;
    case AckMissionRequest:
        // Acceptance counts only once every item has been requested. If it comes while items 3 and
        // 4 are still on the list, the vehicle cannot hold the whole plan, and the write fails.
        if (result == MAV_MISSION_ACCEPTED && _itemIndicesToWrite.isEmpty()) {
            qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionAck write sequence complete %1").arg(_planTypeString());
            _endTransaction(true);
        } else {
            _reportError(PlanErrorVehicleAck, resultText);
            _endTransaction(false);
        }
        break;
    case AckMissionClearAll:
        if (result != MAV_MISSION_ACCEPTED) {
            _reportError(PlanErrorVehicleAck, tr("Vehicle remove all failed. Error: %1").arg(resultText));
        }
        _endTransaction(result == MAV_MISSION_ACCEPTED);
        break;
    // The second argument marks a guided item, so _endTransaction() leaves the plan lists alone.
    case AckGuidedItem:
        if (result == MAV_MISSION_ACCEPTED) {
            qCDebug(PlanManagerLog) << QStringLiteral("_handleMissionAck %1 guided mode item accepted").arg(_planTypeString());
            _endTransaction(true, true);
        } else {
            _reportError(PlanErrorVehicleAck,
                         tr("Vehicle returned error: %1. %2Vehicle did not accept guided item.").arg(resultText, QString()));
            _endTransaction(false, true);
        }
        break;
    }
}

// Passes each message to its handler by id. The vehicle's signal carries messages of all plan
// types and peers, so each handler does its own filtering.
void PlanManager::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_MISSION_REQUEST:
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT:
        _handleMissionRequest(message);
        break;
    case MAVLINK_MSG_ID_MISSION_COUNT:
        _handleMissionCount(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ACK:
        _handleMissionAck(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
        _handleMissionItem(message);
        break;
    default:
        break;
    }
}

// ---- End of a transaction, errors

void PlanManager::_endTransaction(bool success, bool guidedItem)
{
    // Sent on failure as well, so a progress display finishes in either case.
    emit progressPctChanged(1.0);
    _disconnectFromMavlink();
    _itemIndicesToRead.clear();
    _itemIndicesToWrite.clear();
    // The type is remembered and the state reset before the completion signals, so that a slot of
    // those signals finds the manager idle and can start the next transfer.
    const TransactionType_t ended = _transactionInProgress;
    _setTransactionInProgress(TransactionNone);

    switch (ended) {
    case TransactionRead:
        // Part of a plan must not pass for the whole one, so a failed read leaves an empty list.
        // The signal is sent even then, and listeners have to cope with no items.
        if (!success) {
            _clearMissionItems();
        }
        emit newMissionItemsAvailable(false);
        break;
    case TransactionWrite:
        // A guided item is not part of the stored plan: neither list changes and no sendComplete()
        // follows.
        if (guidedItem) {
            break;
        }
        if (success) {
            if (_planType == MAV_MISSION_TYPE_MISSION) {
                _resetCurrentIndices();
            }
            // The sent items become the known plan of the vehicle. The old ones are deleted first,
            // then the pointers move over, and the outgoing list is emptied without deleting,
            // since both lists hold the same items at that moment.
            _clearMissionItems();
            _missionItems = _writeMissionItems;
            _writeMissionItems.clear();
        } else {
            _clearOutgoingItems();
        }
        // The argument is an error flag, hence the negation; removeAllComplete() works the same
        // way.
        emit sendComplete(!success);
        break;
    case TransactionRemoveAll:
        emit removeAllComplete(!success);
        break;
    case TransactionNone:
        break;
    }

    // Reported after the normal completion signal. The flag is dropped first, so the result is
    // announced once and does not carry over to a later transaction.
    if (_resumeMission) {
        _resumeMission = false;
        if (success) {
            emit resumeMissionReady();
        } else {
            emit resumeMissionUploadFail();
        }
    }
}

void PlanManager::_reportError(ErrorCode_t code, const QString &errorMsg)
{
    qCDebug(PlanManagerLog) << QStringLiteral("Sending error - _planTypeString(%1) errorCode(%2) errorMsg(%4)")
                                   .arg(_planTypeString())
                                   .arg(code)
                                   .arg(errorMsg);
    emit error(code, errorMsg);
}

// Gives the general text for a result code. Codes without a case are logged and shown by number,
// so an unfamiliar result still reaches the user.
QString PlanManager::missionResultText(MAV_MISSION_RESULT result) const
{
    switch (result) {
    case MAV_MISSION_ACCEPTED:
        return tr("Mission accepted.");
    case MAV_MISSION_ERROR:
        return tr("Unspecified error.");
    case MAV_MISSION_UNSUPPORTED_FRAME:
        return tr("Coordinate frame is not supported.");
    case MAV_MISSION_UNSUPPORTED:
        return tr("Command is not supported.");
    case MAV_MISSION_NO_SPACE:
        return tr("Mission item exceeds storage space.");
    case MAV_MISSION_INVALID:
        return tr("One of the parameters has an invalid value.");
    case MAV_MISSION_INVALID_PARAM1:
        return tr("Param 1 invalid value.");
    case MAV_MISSION_INVALID_PARAM2:
        return tr("Param 2 invalid value.");
    case MAV_MISSION_INVALID_PARAM3:
        return tr("Param 3 invalid value.");
    case MAV_MISSION_INVALID_PARAM4:
        return tr("Param 4 invalid value.");
    case MAV_MISSION_INVALID_PARAM5_X:
        return tr("Param 5 invalid value.");
    case MAV_MISSION_INVALID_PARAM6_Y:
        return tr("Param 6 invalid value.");
    case MAV_MISSION_INVALID_PARAM7:
        return tr("Param 7 invalid value.");
    case MAV_MISSION_INVALID_SEQUENCE:
        return tr("Received mission item out of sequence.");
    case MAV_MISSION_DENIED:
        return tr("Not accepting any mission commands.");
    default:
        break;
    }
    qCWarning(PlanManagerLog) << QStringLiteral("Fell off end of switch statement %1 %2").arg(_planTypeString()).arg(int(result));
    return tr("Unknown error: %1.").arg(int(result));
}

// Adds which item was concerned, if one is known. The detail reads the outgoing list, so this has
// to be called before the list is cleared.
QString PlanManager::_missionResultDetailText(MAV_MISSION_RESULT result) const
{
    QString text = missionResultText(result);
    const QString detail = _lastRequestDetail(result);
    if (!detail.isEmpty()) {
        text += QLatin1Char(' ') + detail;
    }
    return text;
}

QString PlanManager::_lastRequestDetail(MAV_MISSION_RESULT result) const
{
    // Empty unless an item of the current outgoing list was requested. After a successful write
    // that list is empty, so a number left over from it fails the upper bound and later errors get
    // no false detail.
    if (_lastMissionRequest < 0 || _lastMissionRequest >= _writeMissionItems.count()) {
        return QString();
    }
    // The number is the position in the outgoing list, so it follows the vehicle's numbering:
    // where home was dropped, it is one less than in the planned list.
    const MissionItem *item = _writeMissionItems[_lastMissionRequest];
    QString detail = tr("Item #%1 Command: %2")
                         .arg(_lastMissionRequest)
                         .arg(MissionCommandTree::instance()->friendlyName(item->command()));
    if (result == MAV_MISSION_UNSUPPORTED_FRAME) {
        detail += QLatin1Char(' ') + tr("Frame: %1").arg(int(item->frame()));
    } else if (result >= MAV_MISSION_INVALID_PARAM1 && result <= MAV_MISSION_INVALID_PARAM7) {
        // The result codes for parameters 1 to 7 follow each other, so the distance from the first
        // gives the number: MAV_MISSION_INVALID_PARAM3 lies 2 above it and yields 3.
        const int index = int(result) - int(MAV_MISSION_INVALID_PARAM1) + 1;
        detail += QLatin1Char(' ') + tr("Value: %1").arg(item->param(index), 0, 'g', QLocale::FloatingPointShortest);
    }
    return detail;
}
