// The transect pattern's mission items: waypoints, gates and camera triggering along the flight path.
#include "TransectStyleComplexItem.h"

#include "AltitudeMode.h"
#include "FirmwarePlugin.h"
#include "MissionItem.h"
#include "Vehicle.h"
#include <QtCore/QLoggingCategory>

// Turns the finished flight path into mission items and works out the last sequence number those
// items will use. appendMissionItems replays the items read from a plan while there are any;
// otherwise it generates them from _rgFlightPathCoordInfo, choosing by the kind of each point.
// Generating and counting both derive their camera decisions from triggerFlags, so they see the
// same settings and vehicle. The two switch statements must stay in step: a kind that gains or
// loses an item in one needs the same change in the other, or the numbers of whatever follows the
// pattern will overlap or leave a gap.
Q_DECLARE_LOGGING_CATEGORY(TransectStyleComplexItemLog)

using namespace AltitudeMode;

namespace {

// The camera-trigger flags, evaluated for each build or count.
struct TriggerFlags
{
    double triggerDistance = 0;
    bool triggerInTurnarounds = false;
    bool hasTurnarounds = false;
    bool hoverAndCapture = false;
    // Set when the camera runs through the turnarounds, so that it is started at the first point
    // of the path and stopped at the last.
    bool startStopAtEnds = false;
    bool useConditionGate = false;
    /// NaN counts as not 0.
    bool triggers() const { return !(triggerDistance == 0); }
};

} // namespace

// Reads the vehicle's command list anew on each call, so the result follows a change of vehicle.
// Without a vehicle or firmware plugin gates count as unsupported, and trigger points become plain
// waypoints.
static TriggerFlags triggerFlags(double triggerDistance, bool triggerInTurnarounds, double turnAroundDistance,
                                 bool hoverAndCapture, Vehicle *vehicle)
{
    TriggerFlags flags;
    flags.triggerDistance = triggerDistance;
    flags.triggerInTurnarounds = triggerInTurnarounds;
    // Any value other than 0 counts as having turnarounds, NaN included.
    flags.hasTurnarounds = !(turnAroundDistance == 0);
    flags.hoverAndCapture = hoverAndCapture;
    flags.startStopAtEnds = !hoverAndCapture && triggerInTurnarounds && flags.triggers();
    bool gateSupported = false;
    if (vehicle && vehicle->firmwarePlugin()) {
        gateSupported = vehicle->firmwarePlugin()
                            ->supportedMissionCommands(ZvtMAVLink::VehicleClassGeneric)
                            .contains(MAV_CMD_CONDITION_GATE);
    }
    flags.useConditionGate = gateSupported && flags.triggers() && !hoverAndCapture;
    return flags;
}

// Gives the frame for items that carry a position; the camera commands use MAV_FRAME_MISSION
// instead. Absolute and calculated-above-terrain share MAV_FRAME_GLOBAL because both hold AMSL
// altitudes, one fixed value in the first mode and a height per point in the second.
int TransectStyleComplexItem::_mavFrame() const
{
    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative:
        return MAV_FRAME_GLOBAL_RELATIVE_ALT;
    case AltitudeModeTerrainFrame:
        return MAV_FRAME_GLOBAL_TERRAIN_ALT;
    case AltitudeModeAbsolute:
    case AltitudeModeCalcAboveTerrain:
        return MAV_FRAME_GLOBAL;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _buildAndAppendMissionItems incorrect _cameraCalc.distanceMode" << _distanceModeName();
        return MAV_FRAME_GLOBAL_RELATIVE_ALT;
    }
}

void TransectStyleComplexItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    if (_loadedMissionItems.isEmpty()) {
        _buildAndAppendMissionItems(items, missionItemParent);
    } else {
        _appendLoadedMissionItems(items, missionItemParent);
    }
}

void TransectStyleComplexItem::_appendLoadedMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    qCDebug(TransectStyleComplexItemLog) << "_appendLoadedMissionItems";
    int seqNum = _sequenceNumber;
    for (const MissionItem *loadedItem : std::as_const(_loadedMissionItems)) {
        // The caller gets copies under its own parent, so the loaded originals stay available for
        // the next call. Only the numbering is redone, since the pattern may have moved within the
        // mission after loading.
        auto *item = new MissionItem(*loadedItem, missionItemParent);
        item->setSequenceNumber(seqNum++);
        items.append(item);
    }
}

// Example with a trigger distance of 25 and the path turnaround, entry, exit, turnaround. With
// triggering in turnarounds off, the points give waypoint, trigger 25, trigger 0, waypoint: 6
// items, as a trigger point takes two. With it on they give trigger 25, trigger 25, waypoint,
// trigger 0: 7 items.
void TransectStyleComplexItem::_buildAndAppendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    qCDebug(TransectStyleComplexItemLog) << "_buildAndAppendMissionItems";
    const MAV_FRAME frame = static_cast<MAV_FRAME>(_mavFrame());
    const TriggerFlags flags =
        triggerFlags(_triggerDistance(), _cameraTriggerInTurnAroundFact->rawValue().toBool(),
                     _turnAroundDistanceFact->rawValue().toDouble(), _hoverAndCaptureFact->rawValue().toBool(),
                     controllerVehicle());
    const bool aboveTerrain = _cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain;
    const double distanceToSurface = _distanceToSurface();
    int seqNum = _sequenceNumber;

    const auto altitudeOf = [&](const QGeoCoordinate &coord) {
        // Only the calculated-above-terrain mode flies a separate altitude at each point; in the
        // other modes the frame gives the one distance its meaning.
        return aboveTerrain ? coord.altitude() : distanceToSurface;
    };
    const auto appendWaypoint = [&](const QGeoCoordinate &coord, double holdSeconds) {
        items.append(new MissionItem(seqNum++, MAV_CMD_NAV_WAYPOINT, frame, holdSeconds, 0, 0, qQNaN(),
                                     coord.latitude(), coord.longitude(), altitudeOf(coord), true, false,
                                     missionItemParent));
    };
    // Adds two items: the place, then the camera command that takes effect there. A distance of 0
    // stops the triggering.
    const auto appendTriggerPoint = [&](const QGeoCoordinate &coord, double distance) {
        if (flags.useConditionGate) {
            items.append(new MissionItem(seqNum++, MAV_CMD_CONDITION_GATE, frame, 0, 1, 0, 0, coord.latitude(),
                                         coord.longitude(), altitudeOf(coord), true, false, missionItemParent));
        } else {
            appendWaypoint(coord, 0);
        }
        // The distance travels as a float in the MAVLink message; store it as it will arrive.
        items.append(new MissionItem(seqNum++, MAV_CMD_DO_SET_CAM_TRIGG_DIST, MAV_FRAME_MISSION,
                                     double(float(distance)), 0, 1, 0, 0, 0, 0, true, false, missionItemParent));
    };
    const auto appendHoverCapture = [&](const QGeoCoordinate &coord) {
        appendWaypoint(coord, hoverAndCaptureDelaySeconds);
        items.append(new MissionItem(seqNum++, MAV_CMD_IMAGE_START_CAPTURE, MAV_FRAME_MISSION, 0, 0, 1, 0, qQNaN(),
                                     qQNaN(), qQNaN(), true, false, missionItemParent));
    };

    // The count is signed, so an empty path gives -1 and the loop adds nothing.
    const qsizetype last = _rgFlightPathCoordInfo.count() - 1;
    for (qsizetype i = 0; i <= last; i++) {
        const TransectCoord &point = _rgFlightPathCoordInfo[i];
        switch (point.kind) {
        case KindInterior:
        case KindTerrainAdded:
            appendWaypoint(point.coord, 0);
            break;
        case KindHoverCapture:
            // These points take a photo whatever the trigger distance is, so the counter adds 2
            // for them without looking at the flags.
            appendHoverCapture(point.coord);
            break;
        case KindTransectEntry:
            if (!flags.triggers()) {
                appendWaypoint(point.coord, 0);
            } else if (flags.hoverAndCapture) {
                appendHoverCapture(point.coord);
            } else {
                appendTriggerPoint(point.coord, flags.triggerDistance);
            }
            break;
        case KindTransectExit:
            if (!flags.triggers()) {
                appendWaypoint(point.coord, 0);
            } else if (flags.hoverAndCapture) {
                // With no turnaround after it, the last exit is the end of the path and the last
                // place where the running camera can be stopped.
                appendHoverCapture(point.coord);
            } else if (flags.startStopAtEnds && !flags.hasTurnarounds && i == last) {
                appendTriggerPoint(point.coord, 0);
            } else if (!flags.triggerInTurnarounds) {
                // Triggering is limited to the transects here: each exit stops the camera and the
                // next entry starts it again.
                appendTriggerPoint(point.coord, 0);
            } else {
                // The camera keeps running into the turnaround, so the exit needs no command.
                appendWaypoint(point.coord, 0);
            }
            break;
        case KindTurnaround:
            if (flags.startStopAtEnds && i == 0) {
                appendTriggerPoint(point.coord, flags.triggerDistance);
            } else if (flags.startStopAtEnds && i == last) {
                appendTriggerPoint(point.coord, 0);
            } else {
                appendWaypoint(point.coord, 0);
            }
            break;
        default:
            appendWaypoint(point.coord, 0);
            break;
        }
    }
}

// Predicts the numbering without creating items. For the example path above with sequence number 3
// and triggering in turnarounds on, the counts 2 + 2 + 1 + 2 make 7, so the last number is 3 + 7 -
// 1 = 9.
int TransectStyleComplexItem::lastSequenceNumber() const
{
    if (!_loadedMissionItems.isEmpty()) {
        return _sequenceNumber + int(_loadedMissionItems.count()) - 1;
    }
    // A pattern without transects still occupies its own number.
    if (_transects.isEmpty()) {
        return _sequenceNumber;
    }
    if (_rgFlightPathCoordInfo.isEmpty()) {
        // The terrain profile is still to come: one item per transect entry.
        int entries = 0;
        for (const QList<TransectCoord> &transect : _transects) {
            // Counts every point of the transect once and leaves out camera commands, so the
            // number can change when the flight path arrives. Two transects of 4 points at
            // sequence number 3 give 3 + 8 - 1 = 10.
            entries += int(transect.count());
        }
        return _sequenceNumber + entries - 1;
    }

    const TriggerFlags flags =
        triggerFlags(_triggerDistance(), _cameraTriggerInTurnAroundFact->rawValue().toBool(),
                     _turnAroundDistanceFact->rawValue().toDouble(), _hoverAndCaptureFact->rawValue().toBool(),
                     controllerVehicle());
    int itemCount = 0;
    const qsizetype last = _rgFlightPathCoordInfo.count() - 1;
    for (qsizetype i = 0; i <= last; i++) {
        switch (_rgFlightPathCoordInfo[i].kind) {
        case KindHoverCapture:
            itemCount += 2;
            break;
        case KindTransectEntry:
            itemCount += flags.triggers() ? 2 : 1;
            break;
        case KindTransectExit:
            if (!flags.triggers()) {
                itemCount += 1;
            } else if (flags.hoverAndCapture) {
                itemCount += 2;
            } else if (flags.startStopAtEnds && !flags.hasTurnarounds && i == last) {
                itemCount += 2;
            } else {
                // The exit is a plain waypoint while the camera runs on, and a trigger point with
                // distance 0 otherwise.
                itemCount += flags.triggerInTurnarounds ? 1 : 2;
            }
            break;
        case KindTurnaround:
            itemCount += flags.startStopAtEnds && (i == 0 || i == last) ? 2 : 1;
            break;
        default:
            itemCount += 1;
            break;
        }
    }
    return _sequenceNumber + itemCount - 1;
}
