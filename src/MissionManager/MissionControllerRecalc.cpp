// The mission controller's recalculations: flight path segments, mission flight status and the travel
// bounding cube.
#include "MissionController.h"

#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlightPathSegment.h"
#include "MissionSettingsItem.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <cmath>

// Derives what the plan shows from the ordered list of visual items: the lines between them, the
// distances, times and battery use along them, and the box they fill. _recalcFlightPathSegments
// rebuilds the lines and ends by emitting the signal for a status recalculation.
// _recalcMissionFlightStatus then walks the items with a running _missionFlightStatus, so an
// item's speed, mode or gimbal setting carries on to those after it. The status walk also finds
// the altitude limits that _updateItemAltitudePositions scales by. The starting VTOL mode comes
// from a flag set during the segment pass, so that pass has to run first.
Q_DECLARE_LOGGING_CATEGORY(MissionControllerLog)

namespace {

// Values for status.vtolMode. They are not the MAV_VTOL_STATE numbers; the transition case in
// _recalcMissionFlightStatus translates those into these two.
constexpr int kVtolModeFixedWing = 1;
constexpr int kVtolModeMultiRotor = 2;

const SimpleMissionItem *asSimple(const VisualMissionItem *item)
{
    // Gives null for a pattern or for the settings item when it is no simple item, so callers test
    // the result before reading the mission item.
    return qobject_cast<const SimpleMissionItem *>(item);
}

// Not a placeholder: an item waiting for its position (a takeoff without launch point) stands at 0, 0.
bool placed(const QGeoCoordinate &coordinate)
{
    // Both values have to be exactly zero to be rejected: 0, 12 on the equator is still a real
    // position.
    return coordinate.isValid() && !(coordinate.latitude() == 0 && coordinate.longitude() == 0);
}

} // namespace

// ---- Flight path segments

void MissionController::_recalcFlightPathSegments()
{
    // Returns before the segment table is touched, so the existing segments stay as they are while
    // there is nothing to build from.
    if (!_visualItems || _visualItems->count() == 0 || !_settingsItem) {
        return;
    }
    // The settings item stands for home and is the first predecessor, which is why the item loop
    // below starts at 1.
    VisualMissionItem *lastCoordinateItem = _settingsItem;
    const bool homePositionValid = _settingsItem->coordinate().isValid();
    // A rover is linked to home from the start; other vehicles get that line only through a
    // takeoff found before the first coordinate item.
    bool linkStartToHome = _controllerVehicle && _controllerVehicle->rover();
    bool firstCoordinateNotFound = true;
    bool roiActive = false;
    bool skipNext = false;
    int arrowCounter = 0;
    bool splitSegmentSet = false;

    qCDebug(MissionControllerLog) << "_recalcFlightPathSegments homePositionValid" << homePositionValid;
    SegmentTable oldTable;
    // The old segments move aside so that _addFlightPathSegment can take back those that still
    // fit. Whatever is left in oldTable at the end is deleted.
    oldTable.swap(_flightPathSegmentTable);
    _missionContainsVTOLTakeoff = false;

    // The three lists stay in reset until the matching endResetModel calls, so that views read
    // them again once, when they are complete.
    _simpleFlightPathSegments->beginResetModel();
    _directionArrows->beginResetModel();
    _incompleteComplexItemLines->beginResetModel();
    // Segments are only listed here and held by the table, and many of them are about to be
    // reused, so these two lists are cleared without deleting. The incomplete lines have no such
    // table and are deleted.
    _simpleFlightPathSegments->clear();
    _directionArrows->clear();
    _incompleteComplexItemLines->clearAndDeleteContents();
    for (int i = 0; i < _visualItems->count(); i++) {
        // Items drop their segment pointers before the loop, because the segments that are not
        // reused are deleted at the end and the pointers would dangle.
        _visualItems->value<VisualMissionItem *>(i)->setSimpleFlightPathSegment(nullptr);
    }

    FlightPathSegment *lastSegment = nullptr;
    for (int i = 1; i < _visualItems->count(); i++) {
        auto *visitedItem = _visualItems->value<VisualMissionItem *>(i);
        auto *simple = qobject_cast<SimpleMissionItem *>(visitedItem);
        auto *pattern = qobject_cast<ComplexMissionItem *>(visitedItem);

        if (simple) {
            // The flag changes before any segment is made for this item, so the line that ends at
            // the item already has the new look.
            if (!roiActive && _startsRoi(simple)) {
                roiActive = true;
            } else if (roiActive && _cancelsRoi(simple)) {
                roiActive = false;
            }
            const int command = simple->command();
            if (command == MAV_CMD_NAV_RETURN_TO_LAUNCH) {
                // The line home needs a valid home and at least one item to leave from; a return
                // directly after the settings item draws nothing.
                if (lastCoordinateItem != _settingsItem && homePositionValid) {
                    FlightPathSegment *segment =
                        _addFlightPathSegment(oldTable, ItemPair(lastCoordinateItem, _settingsItem), false);
                    segment->setSpecialVisual(roiActive);
                    lastCoordinateItem->setSimpleFlightPathSegment(segment);
                    lastSegment = segment;
                }
                // Nothing after a return to launch is drawn.
                break;
            }
            if (command == MAV_CMD_NAV_TAKEOFF || command == MAV_CMD_NAV_VTOL_TAKEOFF) {
                // _clearFlightStatus reads this flag to choose the VTOL mode in which the mission
                // starts.
                _missionContainsVTOLTakeoff = command == MAV_CMD_NAV_VTOL_TAKEOFF;
                // Only a takeoff ahead of the first coordinate item joins the path to home; a
                // later takeoff is reached from the item before it.
                if (firstCoordinateNotFound) {
                    linkStartToHome = true;
                }
            }
        }

        if (lastCoordinateItem->isLandCommand()) {
            // No leg leaves a landing.
            lastCoordinateItem = visitedItem;
            continue;
        }
        // Items without a coordinate, and those whose coordinate stands apart from the route,
        // leave lastCoordinateItem alone, so the line runs from the item before them to the item
        // after.
        if (!visitedItem->specifiesCoordinate() || visitedItem->isStandaloneCoordinate()) {
            continue;
        }
        // An incomplete pattern has no usable entry or exit, so the line after it is left out as
        // well. With A, an incomplete pattern, B and C, no line joins A to B, but B to C is drawn,
        // since B still becomes the predecessor.
        if (pattern && pattern->isIncomplete()) {
            skipNext = true;
            continue;
        }

        if (skipNext) {
            skipNext = false;
        } else if (lastCoordinateItem != _settingsItem || (homePositionValid && linkStartToHome)) {
            bool addDirectionArrow = false;
            // The first line after home and lines touching a pattern get an arrow. Between simple
            // items the counter spaces them out: an arrow resets it to 0 and the increment makes
            // it 1, five plain lines raise it to 6, and the next line has an arrow again.
            if (i != 1) {
                if (firstCoordinateNotFound || !lastCoordinateItem->isSimpleItem() || !visitedItem->isSimpleItem()) {
                    addDirectionArrow = true;
                } else if (arrowCounter > 5) {
                    addDirectionArrow = true;
                    arrowCounter = 0;
                }
                arrowCounter++;
            }
            const SimpleMissionItem *lastSimple = asSimple(lastCoordinateItem);
            // The frame is taken from the item the line leaves, not from the one it reaches;
            // leaving a pattern or the settings item gives false unless that item is a simple one.
            const bool terrainFrame =
                lastSimple && lastSimple->missionItem().frame() == MAV_FRAME_GLOBAL_TERRAIN_ALT;
            FlightPathSegment *segment =
                _addFlightPathSegment(oldTable, ItemPair(lastCoordinateItem, visitedItem), terrainFrame);
            segment->setSpecialVisual(roiActive);
            if (addDirectionArrow) {
                _directionArrows->append(segment);
            }
            lastCoordinateItem->setSimpleFlightPathSegment(segment);
            lastSegment = segment;
            // A postponed split segment request is answered by the line that ends at the current
            // item. The flag is cleared so it is answered once, and the signal waits until the
            // lists are complete.
            if (visitedItem->isCurrentItem() && _delayedSplitSegmentUpdate) {
                _splitSegment = segment;
                _delayedSplitSegmentUpdate = false;
                splitSegmentSet = true;
            }
        }
        // Set even when the line was skipped, so a takeoff after this item no longer links to
        // home.
        firstCoordinateNotFound = false;
        lastCoordinateItem = visitedItem;
    }

    // The end of the route gets an arrow wherever the counter stands; the search avoids listing a
    // segment twice.
    if (lastSegment && _directionArrows->indexOf(lastSegment) == -1) {
        _directionArrows->append(lastSegment);
    }

    _simpleFlightPathSegments->endResetModel();
    _directionArrows->endResetModel();
    _incompleteComplexItemLines->endResetModel();

    // Deleting comes after the lists were refilled, so none of them still refers to these
    // segments. A segment whose pair survived but whose terrain frame changed is among them.
    qDeleteAll(oldTable);
    emit _recalcMissionFlightStatusSignal();
    emit recalcTerrainProfile();
    if (splitSegmentSet) {
        emit splitSegmentChanged();
    }
}

FlightPathSegment *MissionController::_addFlightPathSegment(SegmentTable &oldTable, const ItemPair &pair,
                                                            bool terrainFrame)
{
    // The key is the pair of items, so a segment survives edits elsewhere in the mission. It is
    // rebuilt when its terrain-frame type no longer agrees with the request, since the type is
    // given at construction.
    FlightPathSegment *segment = oldTable.value(pair, nullptr);
    if (segment && (segment->segmentType() == FlightPathSegment::SegmentTypeTerrainFrame) == terrainFrame) {
        // Taking the pair out of oldTable is what saves the segment from qDeleteAll at the end of
        // the rebuild.
        oldTable.remove(pair);
    } else {
        segment = _buildFlightPathSegment(pair, terrainFrame);
    }
    _flightPathSegmentTable.insert(pair, segment);
    _simpleFlightPathSegments->append(segment);
    return segment;
}

FlightPathSegment *MissionController::_buildFlightPathSegment(const ItemPair &pair, bool terrainFrame)
{
    VisualMissionItem *first = pair.first;
    VisualMissionItem *second = pair.second;
    // A vehicle that is not fixed-wing, or no vehicle at all, is drawn as climbing on the spot:
    // the line then lies level at the takeoff altitude. With home at 100 m and takeoff at 150 m it
    // runs from 150 to 150, and for a fixed-wing from 100 to 150.
    const bool takeoffStraightUp = second->isTakeoffItem() && !(_controllerVehicle && _controllerVehicle->fixedWing());

    const QGeoCoordinate coordinate1 = first->exitCoordinate();
    const QGeoCoordinate coordinate2 = second->coordinate();
    const double altitude2 = second->amslEntryAlt();
    const double altitude1 = takeoffStraightUp ? altitude2 : first->amslExitAlt();

    // The order of these tests is the priority: takeoff, landing and return each win over the
    // terrain frame, so a terrain-frame item followed by a landing gives a landing segment.
    FlightPathSegment::SegmentType segmentType = FlightPathSegment::SegmentTypeGeneric;
    if (second->isTakeoffItem()) {
        segmentType = FlightPathSegment::SegmentTypeTakeoff;
    } else if (second->isLandCommand()) {
        // A VTOL lands as a multirotor when the landing is a simple item; a landing pattern keeps
        // the general landing type.
        const bool multiRotorLanding = _managerVehicle
            && (_managerVehicle->multiRotor() || (_managerVehicle->vtol() && second->isSimpleItem()));
        segmentType = multiRotorLanding ? FlightPathSegment::SegmentTypeLandMC : FlightPathSegment::SegmentTypeLand;
    } else if (second == _settingsItem) {
        segmentType = FlightPathSegment::SegmentTypeRTL;
    } else if (terrainFrame) {
        segmentType = FlightPathSegment::SegmentTypeTerrainFrame;
    }

    // The controller is the QObject parent, but a segment normally goes earlier, when a rebuild
    // finds no further use for it.
    auto *segment = new FlightPathSegment(segmentType, coordinate1, altitude1, coordinate2, altitude2,
                                          true /* queryTerrainData */, this);

    // The first altitude has to follow the same source it was initialised from, or a level takeoff
    // line would tilt at the next altitude change.
    if (takeoffStraightUp) {
        (void)connect(second, &VisualMissionItem::amslEntryAltChanged, segment, &FlightPathSegment::setCoord1AMSLAlt);
    } else {
        (void)connect(first, &VisualMissionItem::amslExitAltChanged, segment, &FlightPathSegment::setCoord1AMSLAlt);
    }
    (void)connect(first, &VisualMissionItem::exitCoordinateChanged, segment, &FlightPathSegment::setCoordinate1);
    (void)connect(second, &VisualMissionItem::coordinateChanged, segment, &FlightPathSegment::setCoordinate2);
    (void)connect(second, &VisualMissionItem::amslEntryAltChanged, segment, &FlightPathSegment::setCoord2AMSLAlt);
    (void)connect(second, &VisualMissionItem::coordinateChanged, this,
                  &MissionController::_recalcMissionFlightStatusSignal, Qt::QueuedConnection);
    // Queued delivery raises the request from the event loop, after the setter that changed the
    // segment has returned, so no recalculation starts in the middle of an update.
    for (auto signal : {&FlightPathSegment::coord1AMSLAltChanged, &FlightPathSegment::coord2AMSLAltChanged}) {
        (void)connect(segment, signal, this, &MissionController::_recalcMissionFlightStatusSignal,
                      Qt::QueuedConnection);
    }
    (void)connect(segment, &FlightPathSegment::totalDistanceChanged, this, &MissionController::recalcTerrainProfile,
                  Qt::QueuedConnection);
    (void)connect(segment, &FlightPathSegment::amslTerrainHeightsChanged, this,
                  &MissionController::recalcTerrainProfile, Qt::QueuedConnection);
    (void)connect(segment, &FlightPathSegment::terrainCollisionChanged, this,
                  &MissionController::recalcTerrainProfile, Qt::QueuedConnection);

    // The return altitude comes from vehicle parameters relative to home, so it needs loaded
    // parameters and a valid home. With home at 50 m, an RTL_ALT of 1500 and an RTL_ALT_M of 15
    // both give 65 m. RTL_ALT is looked up first; with neither present the segment keeps its own
    // altitude.
    if (second == _settingsItem && _managerVehicle && _managerVehicle->parameterManager()
        && _managerVehicle->parameterManager()->parametersReady() && plannedHomePosition().isValid()) {
        ParameterManager *parameters = _managerVehicle->parameterManager();
        const int component = parameters->defaultComponentId();
        const double homeAltitude = plannedHomePosition().altitude();
        if (parameters->parameterExists(component, QStringLiteral("RTL_ALT"))) {
            // Centimetres.
            const double rtlAlt = parameters->getParameter(component, QStringLiteral("RTL_ALT"))->rawValue().toDouble();
            segment->setRTLAMSLAlt(homeAltitude + rtlAlt / 100);
        } else if (parameters->parameterExists(component, QStringLiteral("RTL_ALT_M"))) {
            const double rtlAlt =
                parameters->getParameter(component, QStringLiteral("RTL_ALT_M"))->rawValue().toDouble();
            segment->setRTLAMSLAlt(homeAltitude + rtlAlt);
        }
    }
    return segment;
}

// ---- Mission flight status

void MissionController::_clearFlightStatus()
{
    MissionFlightStatus &status = _missionFlightStatus;
    status.maxTelemetryDistance = 0;
    status.totalDistance = 0;
    status.plannedDistance = 0;
    status.totalTime = 0;
    status.hoverTime = 0;
    status.cruiseTime = 0;
    status.hoverDistance = 0;
    status.cruiseDistance = 0;
    status.cruiseSpeed = _controllerVehicle ? _controllerVehicle->defaultCruiseSpeed() : 0;
    status.hoverSpeed = _controllerVehicle ? _controllerVehicle->defaultHoverSpeed() : 0;
    // Multirotors and VTOLs begin at hover speed, everything else at cruise speed, until an item
    // specifies another.
    const bool hovers = (_controllerVehicle && _controllerVehicle->multiRotor())
        || (_managerVehicle && _managerVehicle->vtol());
    status.vehicleSpeed = hovers ? status.hoverSpeed : status.cruiseSpeed;
    // NaN stands for an angle no item has set yet; zero would be a real direction.
    status.vehicleYaw = qQNaN();
    status.gimbalYaw = qQNaN();
    status.gimbalPitch = qQNaN();
    status.mAhBattery = 0;
    status.hoverAmps = 0;
    status.cruiseAmps = 0;
    status.ampMinutesAvailable = 0;
    status.hoverAmpsTotal = 0;
    status.cruiseAmpsTotal = 0;
    // -1 means no estimate. For the change point it also means not found yet, which
    // _updateBatteryEstimate relies on to record the first one only.
    status.batteryChangePoint = -1;
    status.batteriesRequired = -1;
    // Without a VTOL takeoff the mission is taken to start in forward flight. The mode then
    // changes as the status walk meets takeoff, landing and transition items.
    status.vtolMode = _missionContainsVTOLTakeoff ? kVtolModeMultiRotor : kVtolModeFixedWing;

    if (_controllerVehicle && _controllerVehicle->firmwarePlugin()) {
        _controllerVehicle->firmwarePlugin()->batteryUseEstimates(_controllerVehicle, status.mAhBattery,
                                                                  status.hoverAmps, status.cruiseAmps);
    }
    // A capacity of 0 turns battery estimates off throughout. Otherwise the announced remaining
    // percentage is held back: 5000 mAh with 30 percent reserved gives 5 * 60 * 0.7 = 210
    // amp-minutes.
    if (status.mAhBattery != 0) {
        const double reserve =
            SettingsManager::instance()->appSettings()->batteryPercentRemainingAnnounce()->rawValue().toDouble();
        status.ampMinutesAvailable = double(status.mAhBattery) / 1000.0 * 60.0 * ((100.0 - reserve) / 100.0);
    }

    emit missionPlannedDistanceChanged();
    emit missionTimeChanged();
    emit missionHoverDistanceChanged();
    emit missionCruiseDistanceChanged();
    emit missionHoverTimeChanged();
    emit missionCruiseTimeChanged();
    emit missionMaxTelemetryChanged();
    emit batteryChangePointChanged();
    emit batteriesRequiredChanged();
}

void MissionController::_recomputeBatteryValues()
{
    MissionFlightStatus &status = _missionFlightStatus;
    // Times are in seconds and become amp-minutes here. Hovering 660 s at 20 A uses 220; against
    // 210 available that rounds up to 2 batteries. Callers check mAhBattery first, because
    // ampMinutesAvailable stays 0 without a capacity.
    status.hoverAmpsTotal = status.hoverTime / 60.0 * status.hoverAmps;
    status.cruiseAmpsTotal = status.cruiseTime / 60.0 * status.cruiseAmps;
    status.batteriesRequired =
        int(std::ceil((status.hoverAmpsTotal + status.cruiseAmpsTotal) / status.ampMinutesAvailable));
}

void MissionController::_updateBatteryEstimate(int sequenceNumber)
{
    MissionFlightStatus &status = _missionFlightStatus;
    if (status.mAhBattery == 0) {
        return;
    }
    _recomputeBatteryValues();
    // Records the item before the leg that first brings the need to two batteries: if the leg to
    // item 7 does so, the change point is 6. Callers pass -1 for time that belongs to no leg
    // between items, which then leaves the change point alone.
    if (sequenceNumber != -1 && status.batteriesRequired == 2 && status.batteryChangePoint == -1) {
        status.batteryChangePoint = sequenceNumber - 1;
    }
}

bool MissionController::_inHover(bool vtolHover) const
{
    // A multirotor hovers whatever the argument says, a VTOL follows it, and other vehicles or
    // none count as cruising.
    if (_controllerVehicle && _controllerVehicle->multiRotor()) {
        return true;
    }
    return _controllerVehicle && _controllerVehicle->vtol() && vtolHover;
}

void MissionController::_accumulateLeg(bool inHover, double hoverTime, double cruiseTime, double extraTime,
                                       double distance, int sequenceNumber)
{
    MissionFlightStatus &status = _missionFlightStatus;
    // Callers hand in both the hover and the cruise time of the leg, and the choice between them
    // is made here, so that distance, time and battery use land on the same side.
    const bool hover = _inHover(inHover);
    status.plannedDistance += distance;
    if (hover) {
        status.hoverDistance += distance;
        status.hoverTime += hoverTime;
        status.totalTime += hoverTime;
    } else {
        status.cruiseDistance += distance;
        status.cruiseTime += cruiseTime;
        status.totalTime += cruiseTime;
    }
    // The change point is judged on the flying time alone. The extra time is added afterwards and
    // the battery totals are computed again, so a delay or descent counts towards the batteries
    // without marking a change point in this call.
    _updateBatteryEstimate(sequenceNumber);
    (hover ? status.hoverTime : status.cruiseTime) += extraTime;
    status.totalTime += extraTime;
    if (status.mAhBattery != 0) {
        _recomputeBatteryValues();
    }
}

void MissionController::_recalcMissionFlightStatus()
{
    if (!_visualItems || _visualItems->count() == 0 || !_settingsItem) {
        return;
    }
    qCDebug(MissionControllerLog) << "_recalcMissionFlightStatus";
    MissionFlightStatus &status = _missionFlightStatus;
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    const bool showGimbalOnlyWhenSet =
        SettingsManager::instance()->planViewSettings()->showGimbalOnlyWhenSet()->rawValue().toBool();
    const bool vtol = _controllerVehicle && _controllerVehicle->vtol();
    const bool multiRotor = _controllerVehicle && _controllerVehicle->multiRotor();

    // The settings item is the origin of the distances, so its own values are zeroed before the
    // walk.
    _settingsItem->setAltDifference(0);
    _settingsItem->setAzimuth(0);
    _settingsItem->setDistance(0);
    _settingsItem->setDistanceFromStart(0);
    // NaN works as an empty limit: std::fmin and std::fmax ignore a NaN operand, so the first real
    // altitude replaces it.
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    _clearFlightStatus();

    VisualMissionItem *lastFlyThroughItem = _settingsItem;
    bool firstCoordinateItem = true;
    // Stricter than the segment pass: a home at 0, 0 is valid there but counts as not yet placed
    // here, so it adds no distances.
    const bool homePositionValid = placed(_settingsItem->coordinate());
    bool linkStartToHome = false;
    bool rtlFound = false;
    bool landSeen = false;
    double totalDistance = 0;

    // Starts at 0 so that speed and gimbal values of the settings item apply from the beginning;
    // the distance work below is guarded by i > 0.
    for (int i = 0; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        auto *simple = qobject_cast<SimpleMissionItem *>(item);
        auto *pattern = qobject_cast<ComplexMissionItem *>(item);
        const int command = simple ? simple->command() : -1;

        // Set before the distance block, so the return item and everything after it add no legs.
        // The way home is added once after the loop.
        if (command == MAV_CMD_NAV_RETURN_TO_LAUNCH) {
            rtlFound = true;
        }
        item->setAzimuth(0);
        item->setDistance(0);
        item->setDistanceFromStart(0);

        // These commands steer the gimbal on their own, so angles from earlier items no longer
        // hold.
        if (command == MAV_CMD_NAV_ROI || command == MAV_CMD_DO_SET_ROI_LOCATION
            || command == MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET || command == MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW) {
            status.gimbalYaw = qQNaN();
            status.gimbalPitch = qQNaN();
        }
        const double gimbalYaw = item->specifiedGimbalYaw();
        // NaN means the item says nothing about the gimbal. The previous angle then stays, unless
        // the setting asks for angles only where they are set.
        if (!std::isnan(gimbalYaw) || showGimbalOnlyWhenSet) {
            status.gimbalYaw = gimbalYaw;
        }
        const double gimbalPitch = item->specifiedGimbalPitch();
        if (!std::isnan(gimbalPitch) || showGimbalOnlyWhenSet) {
            status.gimbalPitch = gimbalPitch;
        }

        if (i > 0 && !rtlFound) {
            // Handed over before this item's own speed and mode are applied, so the item gets the
            // state in which it is reached.
            item->setMissionFlightStatus(status);

            if (firstCoordinateItem && (command == MAV_CMD_NAV_TAKEOFF || command == MAV_CMD_NAV_VTOL_TAKEOFF)
                && homePositionValid) {
                linkStartToHome = true;
                // A vehicle that takes off vertically spends hover time without covering distance:
                // 30 m at 3 m/s adds 10 s. The battery totals are refreshed by hand because this
                // bypasses _accumulateLeg.
                if (multiRotor || vtol) {
                    const double ascentSpeed = appSettings->offlineEditingAscentSpeed()->rawValue().toDouble();
                    const double climbTime =
                        std::abs(_settingsItem->amslEntryAlt() - item->amslExitAlt()) / ascentSpeed;
                    status.hoverTime += climbTime;
                    status.totalTime += climbTime;
                    if (status.mAhBattery != 0) {
                        _recomputeBatteryValues();
                    }
                }
            }

            // Item delays are booked as a leg of no length. Once a landing has been passed, time,
            // planned distance and battery use stop growing.
            if (!landSeen) {
                _accumulateLeg(status.vtolMode == kVtolModeMultiRotor, 0, 0, item->additionalTimeDelay(), 0, -1);
            }

            if (item->specifiesCoordinate()) {
                // A pattern covers a range of altitudes, so both of its limits count; a simple
                // item has just one. This comes before the standalone test, so items off the route
                // widen the limits too.
                const double low = pattern ? pattern->minAMSLAltitude() : item->amslEntryAlt();
                const double high = pattern ? pattern->maxAMSLAltitude() : item->amslEntryAlt();
                _minAMSLAltitude = std::fmin(_minAMSLAltitude, low);
                _maxAMSLAltitude = std::fmax(_maxAMSLAltitude, high);

                if (!item->isStandaloneCoordinate()) {
                    firstCoordinateItem = false;

                    if (simple) {
                        const double specifiedYaw = item->specifiedVehicleYaw();
                        // On PX4 a yaw given by the item wins; otherwise the vehicle is taken to
                        // point along the leg that leads to the item.
                        if (!std::isnan(specifiedYaw) && _controllerVehicle
                            && _controllerVehicle->firmwareType() == MAV_AUTOPILOT_PX4) {
                            status.vehicleYaw = specifiedYaw;
                        } else if (lastFlyThroughItem != item) {
                            status.vehicleYaw = lastFlyThroughItem->exitCoordinate().azimuthTo(item->coordinate());
                        }
                        item->setMissionVehicleYaw(status.vehicleYaw);
                    }

                    const QGeoCoordinate from = lastFlyThroughItem->exitCoordinate();
                    // The leg from home counts only after a linking takeoff, and both ends need a
                    // real position; otherwise a placeholder at 0, 0 would add a huge distance.
                    if ((lastFlyThroughItem != _settingsItem || linkStartToHome) && placed(from)
                        && placed(item->coordinate())) {
                        const double length = from.distanceTo(item->coordinate());
                        // A leg that starts at a landing adds no distance, though azimuth and
                        // altitude difference are still set below.
                        if (!lastFlyThroughItem->isLandCommand()) {
                            item->setDistance(length);
                            totalDistance += length;
                            if (!landSeen) {
                                _accumulateLeg(status.vtolMode == kVtolModeMultiRotor, length / status.hoverSpeed,
                                               length / status.cruiseSpeed, 0, length, item->sequenceNumber());
                            }
                        }
                        item->setAltDifference(item->amslEntryAlt() - lastFlyThroughItem->amslExitAlt());
                        item->setAzimuth(from.azimuthTo(item->coordinate()));
                        item->setDistanceFromStart(totalDistance);
                        status.maxTelemetryDistance = std::max(
                            status.maxTelemetryDistance, _settingsItem->exitCoordinate().distanceTo(item->coordinate()));
                    }

                    // The way inside the pattern is added after the leg to its entry. As the first
                    // distances of a mission, a 200 m approach and 1500 m inside leave the item at
                    // 200 m from the start and the next leg begins from 1700 m.
                    if (pattern) {
                        status.maxTelemetryDistance = std::max(
                            status.maxTelemetryDistance, pattern->greatestDistanceTo(_settingsItem->exitCoordinate()));
                        const double d = pattern->complexDistance();
                        if (!landSeen) {
                            _accumulateLeg(status.vtolMode == kVtolModeMultiRotor, d / status.hoverSpeed,
                                           d / status.cruiseSpeed, 0, d, item->sequenceNumber());
                        }
                        totalDistance += d;
                    }
                    lastFlyThroughItem = item;
                }
            }
        }

        // Applied after the item's own leg, so a new speed takes effect on the way to the next
        // item. The mode at this point decides whether it replaces the hover or the cruise speed.
        const double speed = item->specifiedFlightSpeed();
        if (!std::isnan(speed)) {
            if (multiRotor || (vtol && status.vtolMode == kVtolModeMultiRotor)) {
                status.hoverSpeed = speed;
            } else {
                status.cruiseSpeed = speed;
            }
            status.vehicleSpeed = speed;
        }

        // The mode also changes after the leg is booked: the approach to a VTOL landing still uses
        // the previous mode, and what follows it counts as hover. Transition states other than MC
        // and FW leave the mode alone.
        if (simple && vtol) {
            switch (command) {
            case MAV_CMD_NAV_LAND:
            case MAV_CMD_NAV_TAKEOFF:
            case MAV_CMD_NAV_VTOL_TAKEOFF:
                status.vtolMode = kVtolModeFixedWing;
                break;
            case MAV_CMD_NAV_VTOL_LAND:
                status.vtolMode = kVtolModeMultiRotor;
                break;
            case MAV_CMD_DO_VTOL_TRANSITION: {
                const int state = int(simple->missionItem().param1());
                if (state == MAV_VTOL_STATE_MC) {
                    status.vtolMode = kVtolModeMultiRotor;
                } else if (state == MAV_VTOL_STATE_FW) {
                    status.vtolMode = kVtolModeFixedWing;
                }
                break;
            }
            default:
                break;
            }
        }

        // Set at the end of the iteration, so the leg to the landing itself is still counted in
        // full.
        if (item->isLandCommand()) {
            landSeen = true;
        }
    }

    // Patterns get no yaw in the loop, so the last item on the route is given the final heading
    // here.
    lastFlyThroughItem->setMissionVehicleYaw(status.vehicleYaw);

    // The return leg closes the route at home. After a landing it adds to the total distance
    // alone; otherwise its time and descent are booked too, with -1 so that it cannot set a change
    // point.
    if (rtlFound && lastFlyThroughItem != _settingsItem && homePositionValid) {
        const double length = _settingsItem->exitCoordinate().distanceTo(lastFlyThroughItem->coordinate());
        totalDistance += length;
        if (!landSeen) {
            const double descentSpeed = appSettings->offlineEditingDescentSpeed()->rawValue().toDouble();
            const double descentTime =
                std::abs(lastFlyThroughItem->amslEntryAlt() - _settingsItem->amslExitAlt()) / descentSpeed;
            _accumulateLeg(status.vtolMode == kVtolModeMultiRotor, length / status.hoverSpeed,
                           length / status.cruiseSpeed, descentTime, length, -1);
        }
    }

    status.totalDistance = totalDistance;
    // 0 tells that a battery is known but no change point was found, as opposed to -1 for no
    // estimate.
    if (status.mAhBattery != 0 && status.batteryChangePoint == -1) {
        status.batteryChangePoint = 0;
    }
    // Home widens the altitude limits only when the route starts there.
    if (linkStartToHome) {
        const double homeAltitude = _settingsItem->plannedHomePositionAltitude()->rawValue().toDouble();
        _minAMSLAltitude = std::fmin(_minAMSLAltitude, homeAltitude);
        _maxAMSLAltitude = std::fmax(_maxAMSLAltitude, homeAltitude);
    }

    emit missionMaxTelemetryChanged();
    emit missionTotalDistanceChanged();
    emit missionPlannedDistanceChanged();
    emit missionHoverDistanceChanged();
    emit missionCruiseDistanceChanged();
    emit missionTimeChanged();
    emit missionHoverTimeChanged();
    emit missionCruiseTimeChanged();
    emit batteryChangePointChanged();
    emit batteriesRequiredChanged();
    emit minAMSLAltitudeChanged(_minAMSLAltitude);
    emit maxAMSLAltitudeChanged(_maxAMSLAltitude);

    // Needs the final altitude limits, so it comes after the walk and the home adjustment.
    _updateItemAltitudePositions();
    _updateTimer.start();
    emit recalcTerrainProfile();
}

void MissionController::_updateItemAltitudePositions()
{
    const double range = _maxAMSLAltitude - _minAMSLAltitude;
    for (int i = 0; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        if (!item->specifiesCoordinate()) {
            continue;
        }
        // Equal limits would divide by zero, so such items go to 0 below. A NaN range is let
        // through and gives NaN percentages. With limits 100 and 200, an altitude of 150 gives 0.5
        // and terrain at 80 gives -0.2, as terrain is not part of the limits.
        if (range != 0 || std::isnan(range)) {
            const double altitude = item->amslEntryAlt();
            item->setAltPercent((altitude - _minAMSLAltitude) / range);
            const double terrain = item->terrainAltitude();
            // Unknown terrain is reported as no collision with a NaN height, so that it is not
            // drawn as ground at zero.
            if (!std::isnan(terrain)) {
                item->setTerrainCollision(altitude < terrain);
                item->setTerrainPercent((terrain - _minAMSLAltitude) / range);
            } else {
                item->setTerrainCollision(false);
                item->setTerrainPercent(qQNaN());
            }
        } else {
            item->setAltPercent(0);
            item->setTerrainPercent(qQNaN());
            item->setTerrainCollision(false);
        }
    }
}

// ---- Travel bounding cube

void MissionController::_updateTimeout()
{
    if (!_visualItems) {
        return;
    }
    // Latitudes + 90 and longitudes + 180, so that every value is positive.
    double north = 0;
    // The starting values are the opposite ends of each range, so the first position replaces them
    // all: latitude 47 and longitude 8 become 137 and 188.
    double south = 180;
    double east = 0;
    double west = 360;
    double minAlt = ZvtGeoBoundingCube::MaxAlt;
    double maxAlt = ZvtGeoBoundingCube::MinAlt;
    QGeoCoordinate takeoffCoordinate;
    QGeoCoordinate firstCoordinate;
    auto widen = [&](double lat, double lon) {
        north = std::max(north, lat + 90);
        south = std::min(south, lat + 90);
        east = std::max(east, lon + 180);
        west = std::min(west, lon + 180);
    };

    for (int i = 1; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        if (auto *simple = qobject_cast<SimpleMissionItem *>(item)) {
            const int command = simple->command();
            const QGeoCoordinate coordinate = simple->coordinate();
            // Of the simple items, only these three commands shape the box; other items with a
            // coordinate are passed over.
            if ((command == MAV_CMD_NAV_WAYPOINT || command == MAV_CMD_NAV_LAND || command == MAV_CMD_NAV_TAKEOFF)
                && coordinate.isValid()) {
                const QVariant value = simple->altitude()->rawValue();
                // A missing or NaN altitude counts as 0, since NaN would not take part sensibly in
                // the min and max below.
                double altitude = value.isNull() ? 0 : value.toDouble();
                altitude = std::isnan(altitude) ? 0 : altitude;
                if (command == MAV_CMD_NAV_TAKEOFF) {
                    takeoffCoordinate = QGeoCoordinate(coordinate.latitude(), coordinate.longitude(), altitude);
                    minAlt = maxAlt = altitude;
                } else if (!firstCoordinate.isValid()) {
                    firstCoordinate = coordinate;
                }
                widen(coordinate.latitude(), coordinate.longitude());
                minAlt = std::min(minAlt, altitude);
                maxAlt = std::max(maxAlt, altitude);
            }
        } else if (auto *pattern = qobject_cast<ComplexMissionItem *>(item)) {
            // The pattern brings its own box, whose north-west corner holds the lowest altitude
            // and south-east corner the highest, the same layout as the box built at the end.
            ZvtGeoBoundingCube *cube = pattern->boundingCube();
            if (cube && cube->isValid()) {
                if (!firstCoordinate.isValid() && pattern->coordinate().isValid()) {
                    firstCoordinate = pattern->coordinate();
                }
                north = std::max(north, cube->pointNW.latitude() + 90);
                south = std::min(south, cube->pointSE.latitude() + 90);
                east = std::max(east, cube->pointSE.longitude() + 180);
                west = std::min(west, cube->pointNW.longitude() + 180);
                minAlt = std::min(minAlt, cube->pointNW.altitude());
                maxAlt = std::max(maxAlt, cube->pointSE.altitude());
            }
        }
    }
    // Without a takeoff position the first usable coordinate stands in, and without that the
    // planned home.
    if (!takeoffCoordinate.isValid()) {
        takeoffCoordinate = firstCoordinate.isValid() ? firstCoordinate : plannedHomePosition();
    }

    // Takes the 90 and 180 shifts off again, so the corners are ordinary coordinates.
    const ZvtGeoBoundingCube cube(QGeoCoordinate(north - 90, west - 180, minAlt),
                                  QGeoCoordinate(south - 90, east - 180, maxAlt));
    // Stores and signals only a real change of box or takeoff point, so repeated recalculations of
    // an unchanged route stay silent.
    if (cube != *_travelBoundingCube || takeoffCoordinate != _takeoffCoordinate) {
        *_travelBoundingCube = cube;
        _takeoffCoordinate = takeoffCoordinate;
        emit missionBoundingCubeChanged();
        qCDebug(MissionControllerLog) << "Bounding cube:" << cube.pointNW << cube.pointSE;
    }
}
