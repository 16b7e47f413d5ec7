/*
 * Tracks which mission item the vehicle is on, uploads a shortened mission that resumes a partly
 * flown one, and sends single guided items over MAVLink. Incoming messages set the current index
 * and park it as a candidate; a heartbeat in mission flight mode then turns the candidate into the
 * last flown index. Both sending paths refuse to start while a transaction is in progress and
 * otherwise leave one running when they return.
 */
#include "MissionManager.h"

#include "FirmwarePlugin.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <cmath>

ZVT_LOGGING_CATEGORY(MissionManagerLog, "MissionManagerLog")

namespace {
// Commands of the flown part that still matter at the resume point.
const QList<int> kResumePrefixCommands = {
    MAV_CMD_DO_CONTROL_VIDEO,     MAV_CMD_DO_SET_ROI,          MAV_CMD_DO_DIGICAM_CONFIGURE,
    MAV_CMD_DO_DIGICAM_CONTROL,   MAV_CMD_DO_MOUNT_CONFIGURE,  MAV_CMD_DO_MOUNT_CONTROL,
    MAV_CMD_DO_SET_CAM_TRIGG_DIST, MAV_CMD_DO_FENCE_ENABLE,    MAV_CMD_IMAGE_START_CAPTURE,
    MAV_CMD_IMAGE_STOP_CAPTURE,   MAV_CMD_VIDEO_START_CAPTURE, MAV_CMD_VIDEO_STOP_CAPTURE,
    MAV_CMD_DO_CHANGE_SPEED,      MAV_CMD_SET_CAMERA_MODE,
};
} // namespace

MissionManager::MissionManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_MISSION)
{
    (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &MissionManager::_mavlinkMessageReceived);
}

MissionManager::~MissionManager() = default;

void MissionManager::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(message);
        break;
    case MAVLINK_MSG_ID_MISSION_CURRENT: {
        mavlink_mission_current_t current;
        mavlink_msg_mission_current_decode(&message, &current);
        _updateMissionIndex(current.seq);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        mavlink_high_latency_t highLatency;
        mavlink_msg_high_latency_decode(&message, &highLatency);
        _updateMissionIndex(highLatency.wp_num);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency2;
        mavlink_msg_high_latency2_decode(&message, &highLatency2);
        _updateMissionIndex(highLatency2.wp_num);
        break;
    }
    default:
        break;
    }
}

// With 3 as the last index, a first report of 4 makes 4 current and parks it; further reports of 4
// match both values and do nothing.
void MissionManager::_updateMissionIndex(int index)
{
    if (index != _currentMissionIndex) {
        qCDebug(MissionManagerLog) << "_updateMissionIndex currentIndex:" << index;
        _currentMissionIndex = index;
        emit currentIndexChanged(_currentMissionIndex);
    }
    if (_currentMissionIndex != _lastCurrentIndex && _currentMissionIndex != _pendingLastCurrentIndex) {
        qCDebug(MissionManagerLog) << "_updateMissionIndex caching _lastCurrentIndex for possible update:"
                                   << _currentMissionIndex;
        _pendingLastCurrentIndex = _currentMissionIndex;
    }
}

void MissionManager::_handleHeartbeat(const mavlink_message_t & /*message*/)
{
    // -1 means nothing is parked. An index reported outside mission mode stays parked, and the
    // last flown index keeps its value, until a heartbeat finds the vehicle in mission mode.
    if (_pendingLastCurrentIndex != -1 && _vehicle->flightMode() == _vehicle->missionFlightMode()) {
        qCDebug(MissionManagerLog) << "_handleHeartbeat updating lastCurrentIndex from cached value:"
                                   << _pendingLastCurrentIndex;
        _lastCurrentIndex = _pendingLastCurrentIndex;
        // Cleared before the signal, so slots see the finished state and the next heartbeat does
        // not announce the same index again.
        _pendingLastCurrentIndex = -1;
        emit lastCurrentIndexChanged(_lastCurrentIndex);
    }
}

void MissionManager::generateResumeMission(int resumeIndex)
{
    if (_vehicle->isOfflineEditingVehicle()) {
        return;
    }
    if (inProgress()) {
        qCDebug(MissionManagerLog) << "generateResumeMission called while transaction in progress";
        return;
    }
    // A jump names its target by sequence number, and the renumbering below would make it point at
    // another item.
    for (const MissionItem *item : _missionItems) {
        if (item->command() == MAV_CMD_DO_JUMP) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Unable to generate resume mission due to MAV_CMD_DO_JUMP command."));
            return;
        }
    }
    if (_missionItems.isEmpty()) {
        return;
    }

    // Clamps to the list: with 10 items, 12 becomes 9 and -4 becomes 0. This relies on the empty
    // check above, since an empty list would still give index 0.
    resumeIndex = qMax(0, qMin(resumeIndex, int(_missionItems.count()) - 1));
    const int vehicleClass = ZvtMAVLink::vehicleClass(_vehicle->vehicleType());
    MissionCommandTree *tree = MissionCommandTree::instance();
    const auto uiInfo = [&](const MissionItem *item) {
        return tree->getUIInfo(_vehicle, static_cast<ZvtMAVLink::VehicleClass_t>(vehicleClass), item->command());
    };
    const auto flownThrough = [](const MissionCommandUIInfo *info) {
        return info && info->specifiesCoordinate() && !info->isStandaloneCoordinate();
    };

    // Back up to an item the vehicle flies through.
    if (!flownThrough(uiInfo(_missionItems[resumeIndex]))) {
        int found = 0;
        // If item 5 is a camera command, 4 a speed change and 3 a waypoint, the resume point
        // becomes 3. Item 0 is not tested: when nothing matches, found stays 0 and the whole
        // mission is copied.
        for (int j = resumeIndex - 1; j > 0; j--) {
            if (flownThrough(uiInfo(_missionItems[j]))) {
                found = j;
                break;
            }
        }
        resumeIndex = found;
    }

    // When the firmware's missions include home, item 0 is that home and is kept whatever the
    // resume index.
    const bool addHome = _vehicle->firmwarePlugin()->missionIncludesHome();
    QList<MissionItem *> resumeMission;
    int prefixCount = 0;
    for (int i = 0; i < _missionItems.count(); i++) {
        const MissionItem *item = _missionItems[i];
        const MissionCommandUIInfo *info = uiInfo(item);
        if ((i == 0 && addHome) || i >= resumeIndex || kResumePrefixCommands.contains(int(item->command())) ||
            (info && info->isTakeoffCommand())) {
            // Works on copies, so the cached mission keeps its own flags and sequence numbers for
            // a later resume.
            auto *copy = new MissionItem(*item, this);
            copy->setIsCurrentItem(false);
            resumeMission.append(copy);
            if (i < resumeIndex) {
                prefixCount++;
            }
        }
    }

    // Of the flown part keep only the last ROI, the last camera mode and the last camera action.
    prefixCount = qMax(0, qMin(prefixCount, int(resumeMission.count())));
    bool roiSeen = false;
    bool cameraModeSeen = false;
    bool cameraSeen = false;
    // Going backwards meets the latest command of a kind first, and removing entry i leaves the
    // lower indices valid. With ROI A at 2 and ROI B at 3, B is kept and A removed. Items from the
    // resume point on are not touched.
    for (int i = prefixCount - 1; i >= 0; i--) {
        MissionItem *item = resumeMission[i];
        bool remove = false;
        switch (item->command()) {
        case MAV_CMD_DO_SET_ROI:
            remove = roiSeen;
            roiSeen = true;
            break;
        case MAV_CMD_SET_CAMERA_MODE:
            remove = cameraModeSeen;
            cameraModeSeen = true;
            break;
        case MAV_CMD_IMAGE_START_CAPTURE:
            if (item->param3() != 0) {
                // A fixed number of images (or NaN) is never repeated.
                remove = true;
                // Leaves before cameraSeen is set, so an earlier camera action can still be the
                // one that is kept.
                break;
            }
            remove = cameraSeen;
            cameraSeen = true;
            break;
        case MAV_CMD_DO_SET_CAM_TRIGG_DIST:
        case MAV_CMD_IMAGE_STOP_CAPTURE:
        case MAV_CMD_VIDEO_START_CAPTURE:
        case MAV_CMD_VIDEO_STOP_CAPTURE:
            // These commands share one flag with the open-ended image start. A trigger distance of
            // 25 followed by one of 0 leaves only the 0, so triggering stays off.
            remove = cameraSeen;
            cameraSeen = true;
            break;
        default:
            break;
        }
        if (remove) {
            delete resumeMission.takeAt(i);
        }
    }

    // The vehicle requests items by sequence number, so the numbers must run from 0 without gaps:
    // kept items 0, 1, 5 and 6 become 0 to 3.
    for (int k = 0; k < resumeMission.count(); k++) {
        resumeMission[k]->setSequenceNumber(k);
    }
    // The mission starts at the first item after home; a list holding only home gets no current
    // item.
    const int startPosition = addHome ? 1 : 0;
    if (startPosition < resumeMission.count()) {
        resumeMission[startPosition]->setIsCurrentItem(true);
    }

    _clearOutgoingItems();
    // The outgoing list gets its own copies, so it survives the deletion of the working list.
    for (const MissionItem *item : resumeMission) {
        _writeMissionItems.append(new MissionItem(*item, this));
    }
    qDeleteAll(resumeMission);

    // Set before the start, so that whatever the transaction runs already sees a resume upload.
    _resumeMission = true;
    _startWriteTransaction();
}

void MissionManager::writeArduPilotGuidedMissionItem(const QGeoCoordinate &coordinate, bool altChangeOnly)
{
    if (inProgress()) {
        qCDebug(MissionManagerLog) << "writeArduPilotGuidedMissionItem called while transaction in progress";
        return;
    }
    // The item's altitude is above home (its frame).
    VehicleGatedAction action(altChangeOnly ? VehicleGatedAction::ChangeAltitude : VehicleGatedAction::Goto);
    action.relativeAltitude = coordinate.altitude();
    if (!altChangeOnly) {
        action.target = coordinate;
    }
    // Tells whether this manager was destroyed during the gate call; if so, no member may be
    // touched. The gate is asked before any state changes, so a refusal leaves no transaction
    // behind.
    const QPointer<MissionManager> self(this);
    if (!_vehicle->gateAllows(action)) {
        return;
    }
    if (!self) {
        return;
    }
    // Marked and connected before sending, so that a quick reply finds the manager listening.
    _transactionInProgress = TransactionWrite;
    _connectToMavlink();

    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (link) {
        mavlink_mission_item_t item{};
        item.target_system = uint8_t(_vehicle->id());
        item.target_component = uint8_t(_vehicle->defaultComponentId());
        item.seq = 0;
        item.frame = MAV_FRAME_GLOBAL_RELATIVE_ALT;
        item.command = MAV_CMD_NAV_WAYPOINT;
        // ArduPilot reads this field as the kind of guided request: 2 flies to the position, 3
        // changes only the altitude.
        item.current = altChangeOnly ? 3 : 2;
        item.autocontinue = 1;
        item.x = float(coordinate.latitude());
        item.y = float(coordinate.longitude());
        item.z = float(coordinate.altitude());
        item.mission_type = MAV_MISSION_TYPE_MISSION;
        mavlink_message_t message;
        (void)mavlink_msg_mission_item_encode_chan(uint8_t(MAVLinkProtocol::getSystemId()), MAV_COMP_ID_MISSIONPLANNER,
                                                   link->mavlinkChannel(), &message, &item);
        (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    }
    _armAckTimer(AckGuidedItem);
    emit inProgressChanged(true);
}
