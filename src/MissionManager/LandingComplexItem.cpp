/*
 * Models a landing pattern as a final approach point, a slope start and a landing point, and keeps
 * these in step with the heading, distance and loiter Facts. Signals connected in _init lead each
 * edit to one of the _recalcFrom methods, which derive the remaining values; _ignoreRecalcSignals
 * stops their own changes from starting another round, and _landingCoordSet holds most of them
 * back until a landing point exists. appendMissionItems writes the pattern as a run of mission
 * items, and _scanForItem finds such runs in a list and folds each back into one pattern. _save
 * and _load do the same for JSON.
 */
#include "LandingComplexItem.h"

#include "CameraSection.h"
#include "JsonHelper.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "Section.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>

#include <cmath>

ZVT_LOGGING_CATEGORY(LandingComplexItemLog, "LandingComplexItemLog")

namespace {
// QGeoCoordinate takes and returns azimuths in degrees, while std::asin gives radians.
constexpr double kRadToDeg = 180.0 / M_PI;

// A null vehicle counts as not ArduPilot, so callers need no check of their own.
bool isArduPilot(const Vehicle *vehicle)
{
    return vehicle && vehicle->apmFirmware();
}

// Exact comparison of every listed parameter (1 to 7) with expected.
bool paramsExactly(const MissionItem &item, std::initializer_list<int> params, double expected)
{
    for (const int index : params) {
        // NaN compares unequal to everything, so a NaN parameter fails here and has to be tested
        // with std::isnan instead.
        if (item.param(index) != expected) {
            return false;
        }
    }
    return true;
}
} // namespace

LandingComplexItem::LandingComplexItem(PlanMasterController *masterController, bool flyView)
    : ComplexMissionItem(masterController, flyView)
{
    _isIncomplete = false;

    // Any number of requests within one pass of the event loop rebuild the segments once.
    (void)connect(this, &LandingComplexItem::_updateFlightPathSegmentsSignal, this,
                  &LandingComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);
    ZvtAppServices::instance()->addCompressedSignal(
        QMetaMethod::fromSignal(&LandingComplexItem::_updateFlightPathSegmentsSignal));
}

// Connects the signals that keep the pattern consistent. Slots run in the order they were
// connected, so the recalculations come first: by the time a later connection reports a new
// distance or asks for new segments, the geometry has already been brought up to date. Keep that
// order when adding connections.
void LandingComplexItem::_init()
{
    // The editors hide the camera options for ArduPilot vehicles.
    if (isArduPilot(controllerVehicle())) {
        // Done before the connections below exist, so switching these off neither marks the item
        // as edited nor announces a new last sequence number.
        stopTakingVideo()->setRawValue(false);
        stopTakingPhotos()->setRawValue(false);
    }

    (void)connect(landingDistance(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromHeadingAndDistanceChange);
    (void)connect(landingHeading(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromHeadingAndDistanceChange);

    (void)connect(loiterRadius(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromRadiusChange);
    (void)connect(loiterClockwise(), &Fact::rawValueChanged, this, &LandingComplexItem::_recalcFromRadiusChange);

    (void)connect(useLoiterToAlt(), &Fact::rawValueChanged, this, &LandingComplexItem::_recalcFromApproachModeChange);

    (void)connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this,
                  &LandingComplexItem::_recalcFromCoordinateChange);
    (void)connect(this, &LandingComplexItem::landingCoordinateChanged, this,
                  &LandingComplexItem::_recalcFromCoordinateChange);

    // A Fact that belongs to the pattern has to be listed here, or changing it does not reach
    // _setDirty.
    const QList<Fact *> facts = {finalApproachAltitude(), useDoChangeSpeed(), finalApproachSpeed(), loiterRadius(),
                                 loiterClockwise(),       landingAltitude(),  landingDistance(),    landingHeading(),
                                 useLoiterToAlt(),        stopTakingPhotos(), stopTakingVideo()};
    for (Fact *fact : facts) {
        (void)connect(fact, &Fact::valueChanged, this, &LandingComplexItem::_setDirty);
    }
    (void)connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this, &LandingComplexItem::_setDirty);
    (void)connect(this, &LandingComplexItem::landingCoordinateChanged, this, &LandingComplexItem::_setDirty);
    (void)connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_setDirty);

    (void)connect(stopTakingPhotos(), &Fact::valueChanged, this, &LandingComplexItem::_signalLastSequenceNumberChanged);
    (void)connect(stopTakingVideo(), &Fact::valueChanged, this, &LandingComplexItem::_signalLastSequenceNumberChanged);
    (void)connect(useDoChangeSpeed(), &Fact::valueChanged, this, &LandingComplexItem::_signalLastSequenceNumberChanged);

    (void)connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_amslEntryAltChanged);
    (void)connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_amslExitAltChanged);
    (void)connect(finalApproachAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_amslEntryAltChanged);
    (void)connect(landingAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_amslExitAltChanged);

    (void)connect(this, &LandingComplexItem::amslEntryAltChanged, this, &LandingComplexItem::maxAMSLAltitudeChanged);
    (void)connect(this, &LandingComplexItem::amslExitAltChanged, this, &LandingComplexItem::minAMSLAltitudeChanged);

    (void)connect(this, &LandingComplexItem::landingCoordSetChanged, this,
                  &LandingComplexItem::readyForSaveStateChanged);
    (void)connect(this, &LandingComplexItem::wizardModeChanged, this, &LandingComplexItem::readyForSaveStateChanged);

    (void)connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this,
                  &LandingComplexItem::complexDistanceChanged);
    (void)connect(this, &LandingComplexItem::slopeStartCoordinateChanged, this,
                  &LandingComplexItem::complexDistanceChanged);
    (void)connect(this, &LandingComplexItem::landingCoordinateChanged, this,
                  &LandingComplexItem::complexDistanceChanged);

    (void)connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this,
                  &LandingComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(this, &LandingComplexItem::slopeStartCoordinateChanged, this,
                  &LandingComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(this, &LandingComplexItem::landingCoordinateChanged, this,
                  &LandingComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(finalApproachAltitude(), &Fact::valueChanged, this,
                  &LandingComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(landingAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this,
                  &LandingComplexItem::_updateFlightPathSegmentsSignal);
    // Relative altitudes are turned into AMSL ones with the home altitude, so a moved home
    // position changes the flight path even though nothing in the pattern was edited.
    if (MissionController *controller = missionController()) {
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &LandingComplexItem::_updateFlightPathSegmentsSignal);
        // The pattern name depends on whether this is the mission's first landing pattern.
        (void)connect(controller, &MissionController::_recalcFlightPathSegmentsSignal, this,
                      &LandingComplexItem::patternNameChanged);
    }

    (void)connect(finalApproachAltitude(), &Fact::valueChanged, this,
                  &LandingComplexItem::_updateFinalApproachCoodinateAltitudeFromFact);
    (void)connect(landingAltitude(), &Fact::valueChanged, this,
                  &LandingComplexItem::_updateLandingCoodinateAltitudeFromFact);
}

// ---- Setters

void LandingComplexItem::setFinalApproachCoordinate(const QGeoCoordinate &coordinate)
{
    // Setting the same position again must stay silent, otherwise it would mark the item as edited
    // and run the recalculation for nothing.
    if (coordinate == _finalApproachCoordinate) {
        return;
    }
    _finalApproachCoordinate = coordinate;
    emit coordinateChanged(coordinate);
    // This signal drives _recalcFromCoordinateChange, which keeps both points where they are and
    // derives heading and distance from them.
    emit finalApproachCoordinateChanged(coordinate);
}

void LandingComplexItem::setLandingCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate == _landingCoordinate) {
        return;
    }
    _landingCoordinate = coordinate;
    // Once the landing point has been placed, moving it leaves the final approach where it is, and
    // heading and distance follow. Only the first placement works the other way round: there is no
    // approach yet, so it is laid out from the heading and distance Facts.
    if (_landingCoordSet) {
        emit exitCoordinateChanged(coordinate);
        emit landingCoordinateChanged(coordinate);
        return;
    }
    _ignoreRecalcSignals = true;
    emit exitCoordinateChanged(coordinate);
    emit landingCoordinateChanged(coordinate);
    _landingCoordSet = true;
    _ignoreRecalcSignals = false;
    // Needs _landingCoordSet raised and _ignoreRecalcSignals lowered beforehand, since it returns
    // at once otherwise and the new pattern would have no approach point.
    _recalcFromHeadingAndDistanceChange();
    emit landingCoordSetChanged(true);
}

void LandingComplexItem::setAltitudesAreRelative(bool altitudesAreRelative)
{
    if (altitudesAreRelative != _altitudesAreRelative) {
        // Only the reading of the altitudes changes, not their numbers. With home at 400 m, an
        // approach altitude of 50 means 450 m AMSL while relative and 50 m AMSL once this is
        // switched off.
        _altitudesAreRelative = altitudesAreRelative;
        emit altitudesAreRelativeChanged(altitudesAreRelative);
    }
}

void LandingComplexItem::setLandingHeadingToTakeoffHeading()
{
    MissionController *controller = missionController();
    TakeoffMissionItem *takeoff = controller ? controller->takeoffMissionItem() : nullptr;
    if (takeoff && takeoff->specifiesCoordinate()) {
        // The heading is the direction from the launch point to the takeoff point: a takeoff point
        // due east of launch gives 90. Writing the Fact triggers
        // _recalcFromHeadingAndDistanceChange, which swings the approach around the landing point.
        // Without a takeoff item that has a coordinate, the heading stays as it is.
        landingHeading()->setRawValue(takeoff->launchCoordinate().azimuthTo(takeoff->coordinate()));
    }
}

void LandingComplexItem::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void LandingComplexItem::_setDirty()
{
    _markEdited();
}

void LandingComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (sequenceNumber != _sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        // The last number is counted from the first, so it moves along with it.
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

void LandingComplexItem::applyNewAltitude(double newAltitude)
{
    // Applies to the approach only; the landing altitude keeps its value. The change handler of
    // the Fact copies the new altitude into the coordinate.
    finalApproachAltitude()->setRawValue(newAltitude);
}

// ---- Queries

int LandingComplexItem::lastSequenceNumber() const
{
    // The Fact accessors are not const. The cast is only used to read values, and has to stay that
    // way in a const method.
    auto *self = const_cast<LandingComplexItem *>(this);
    // Has to agree with the number of items appendMissionItems writes. Land start, approach and
    // land are always there, hence first number plus 2. Starting at 10 with speed change, photo
    // stop (two items) and video stop, the result is 10 + 2 + 1 + 2 + 1 = 16, which covers seven
    // items numbered 10 to 16.
    int last = _sequenceNumber + 2;
    if (self->useDoChangeSpeed()->rawValue().toBool()) {
        last += 1;
    }
    if (self->stopTakingPhotos()->rawValue().toBool()) {
        last += 2;
    }
    if (self->stopTakingVideo()->rawValue().toBool()) {
        last += 1;
    }
    return last;
}

double LandingComplexItem::amslEntryAlt() const
{
    auto *self = const_cast<LandingComplexItem *>(this);
    double alt = self->finalApproachAltitude()->rawValue().toDouble();
    // Without a mission controller there is no home altitude to add, and a relative altitude is
    // returned as it stands.
    if (_altitudesAreRelative && missionController()) {
        alt += missionController()->plannedHomePosition().altitude();
    }
    return alt;
}

// Counterpart of amslEntryAlt for the landing point. The signals of the two are forwarded in _init
// as changes of the minimum and maximum altitude, so the pattern is taken to descend from entry to
// exit.
double LandingComplexItem::amslExitAlt() const
{
    auto *self = const_cast<LandingComplexItem *>(this);
    double alt = self->landingAltitude()->rawValue().toDouble();
    if (_altitudesAreRelative && missionController()) {
        alt += missionController()->plannedHomePosition().altitude();
    }
    return alt;
}

double LandingComplexItem::complexDistance() const
{
    // With a plain waypoint approach the slope start equals the final approach point, so the first
    // leg is zero. With a loiter approach that leg is the radius, from the circle's centre to the
    // point where the aircraft leaves it.
    return _finalApproachCoordinate.distanceTo(_slopeStartCoordinate) +
           _slopeStartCoordinate.distanceTo(_landingCoordinate);
}

double LandingComplexItem::greatestDistanceTo(const QGeoCoordinate &other) const
{
    return qMax(_landingCoordinate.distanceTo(other), _finalApproachCoordinate.distanceTo(other));
}

VisualMissionItem::ReadyForSaveState LandingComplexItem::readyForSaveState() const
{
    // Both inputs have their change signal tied to readyForSaveStateChanged in _init; a further
    // condition here would need the same.
    return (_landingCoordSet && !wizardMode()) ? ReadyForSave : NotReadyForSaveData;
}

void LandingComplexItem::addKmlPlacemarks(KMLDomDocument & /*document*/)
{
}

// ---- Geometry

QGeoCoordinate LandingComplexItem::_finalApproachFromSlopeStart() const
{
    auto *self = const_cast<LandingComplexItem *>(this);
    // Without a loiter the approach point is the slope start itself.
    if (!self->useLoiterToAlt()->rawValue().toBool()) {
        return _slopeStartCoordinate;
    }
    const double radius = self->loiterRadius()->rawValue().toDouble();
    const double heading = self->landingHeading()->rawValue().toDouble();
    // The circle's centre lies one radius to the side of the landing track: to the right when
    // flying clockwise, to the left otherwise. For heading 90, clockwise, the azimuth is (90 -
    // 180) - 90 = -180, so the centre is due south of the slope start; counterclockwise gives 0,
    // due north.
    const double side = self->loiterClockwise()->rawValue().toBool() ? -90.0 : 90.0;
    return _slopeStartCoordinate.atDistanceAndAzimuth(radius, (heading - 180.0) + side);
}

void LandingComplexItem::_emitFinalApproachMoved()
{
    // Callers have already changed the field; unlike the setter, nothing is compared here. The
    // first signal is connected to _recalcFromCoordinateChange, so a caller that has worked out
    // the geometry itself must raise _ignoreRecalcSignals before calling.
    emit finalApproachCoordinateChanged(_finalApproachCoordinate);
    emit coordinateChanged(_finalApproachCoordinate);
}

// Keeps the landing point fixed and moves the other two points to suit the heading and distance
// Facts.
void LandingComplexItem::_recalcFromHeadingAndDistanceChange()
{
    if (_ignoreRecalcSignals || !_landingCoordSet) {
        return;
    }
    const double heading = landingHeading()->rawValue().toDouble();
    const double distance = landingDistance()->rawValue().toDouble();

    // The slope start lies behind the landing point as seen in flight. Heading 90 and distance 300
    // put it at azimuth 270, that is 300 m to the west.
    _slopeStartCoordinate = _landingCoordinate.atDistanceAndAzimuth(distance, heading + 180.0);
    _finalApproachCoordinate = _finalApproachFromSlopeStart();
    // A coordinate made by atDistanceAndAzimuth inherits the altitude of the point it starts from,
    // here the landing point, so the approach altitude has to be put in afterwards.
    _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());

    // The coordinate signals below would otherwise run _recalcFromCoordinateChange, which writes
    // heading and distance and so leads back here. Other listeners still get the signals.
    _ignoreRecalcSignals = true;
    emit slopeStartCoordinateChanged(_slopeStartCoordinate);
    _emitFinalApproachMoved();
    _calcGlideSlope();
    _ignoreRecalcSignals = false;
}

// Keeps the landing and final approach points fixed and derives slope start, heading and distance.
// With a loiter, the final approach point is the centre of the circle and the slope start is where
// the line to the landing point touches it.
void LandingComplexItem::_recalcFromCoordinateChange()
{
    if (_ignoreRecalcSignals || !_landingCoordSet) {
        return;
    }
    double distance = 0;
    if (useLoiterToAlt()->rawValue().toBool()) {
        const double radius = loiterRadius()->rawValue().toDouble();
        const double c = _landingCoordinate.distanceTo(_finalApproachCoordinate);
        const double a = _landingCoordinate.azimuthTo(_finalApproachCoordinate);
        // The landing point is inside the circle, so no tangent exists and the root and arcsine
        // below would give NaN. The centre then serves as slope start.
        if (radius > c) {
            _slopeStartCoordinate = _finalApproachCoordinate;
            distance = _landingCoordinate.distanceTo(_slopeStartCoordinate);
        } else {
            // Centre, tangent point and landing point form a right triangle with the centre
            // distance c as its longest side. Radius 75 and c 125 give a distance of sqrt(15625 -
            // 5625) = 100 and an offset of asin(0.6), about 36.87 degrees. A centre at azimuth
            // 233.13, flown clockwise, therefore puts the slope start at azimuth 270, and the
            // landing heading becomes 90.
            distance = std::sqrt(c * c - radius * radius);
            const double offset = std::asin(radius / c) * kRadToDeg;
            const bool clockwise = loiterClockwise()->rawValue().toBool();
            _slopeStartCoordinate = _landingCoordinate.atDistanceAndAzimuth(distance, clockwise ? a + offset : a - offset);
        }
    } else {
        _slopeStartCoordinate = _finalApproachCoordinate;
        distance = _landingCoordinate.distanceTo(_slopeStartCoordinate);
    }
    // Taken from the slope start and not from the approach point, because with a loiter the
    // aircraft flies to the landing point along the tangent.
    const double heading = _slopeStartCoordinate.azimuthTo(_landingCoordinate);

    // Writing the two Facts would otherwise call _recalcFromHeadingAndDistanceChange, which would
    // move the approach point that has just been set.
    _ignoreRecalcSignals = true;
    landingHeading()->setRawValue(heading);
    landingDistance()->setRawValue(distance);
    emit slopeStartCoordinateChanged(_slopeStartCoordinate);
    _calcGlideSlope();
    _ignoreRecalcSignals = false;
}

void LandingComplexItem::_recalcFromRadiusChange()
{
    if (_ignoreRecalcSignals) {
        return;
    }
    const double radius = loiterRadius()->rawValue().toDouble();
    const double e = _landingCoordinate.distanceTo(_finalApproachCoordinate);
    // A circle this large would enclose the landing point, so the approach stays in place and
    // becomes the slope start, as in _recalcFromCoordinateChange.
    if (radius > e) {
        _slopeStartCoordinate = _finalApproachCoordinate;
        _ignoreRecalcSignals = true;
        landingHeading()->setRawValue(_slopeStartCoordinate.azimuthTo(_landingCoordinate));
        emit slopeStartCoordinateChanged(_slopeStartCoordinate);
    } else {
        const double heading = landingHeading()->rawValue().toDouble();
        const double distance = landingDistance()->rawValue().toDouble();
        // The reverse of the triangle in _recalcFromCoordinateChange: landing heading and distance
        // are kept and the circle's centre moves. Distance 100 and radius 75 give f = 125 and an
        // offset of about 36.87 degrees; with heading 90 flown clockwise, the centre goes to
        // azimuth 270 - 36.87 = 233.13. The offset has the opposite sign there because it leads
        // from centre to tangent point.
        const double f = std::sqrt(distance * distance + radius * radius);
        const double offset = std::asin(radius / f) * kRadToDeg;
        const bool clockwise = loiterClockwise()->rawValue().toBool();
        const double azimuth = (heading + 180.0) + (clockwise ? -offset : offset);
        _finalApproachCoordinate = _landingCoordinate.atDistanceAndAzimuth(f, azimuth);
        _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
        _ignoreRecalcSignals = true;
        _emitFinalApproachMoved();
    }
    _ignoreRecalcSignals = false;
}

void LandingComplexItem::_recalcFromApproachModeChange()
{
    if (_ignoreRecalcSignals || !_landingCoordSet) {
        return;
    }
    // The slope start is kept, so heading and distance hold when the loiter is switched on or off.
    // Only the approach point moves, between the slope start and the circle's centre.
    _finalApproachCoordinate = _finalApproachFromSlopeStart();
    _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
    _ignoreRecalcSignals = true;
    _emitFinalApproachMoved();
    _calcGlideSlope();
    _ignoreRecalcSignals = false;
}

void LandingComplexItem::_signalLastSequenceNumberChanged()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

void LandingComplexItem::_updateFinalApproachCoodinateAltitudeFromFact()
{
    // The Fact holds the altitude in force and the coordinate carries a copy. No recalculation
    // guard is raised here, so once a landing point is set the signal also runs
    // _recalcFromCoordinateChange and with it _calcGlideSlope.
    _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
    _emitFinalApproachMoved();
}

void LandingComplexItem::_updateLandingCoodinateAltitudeFromFact()
{
    _landingCoordinate.setAltitude(landingAltitude()->rawValue().toDouble());
    emit landingCoordinateChanged(_landingCoordinate);
}

// ---- Mission items

MissionItem *LandingComplexItem::_createFinalApproachItem(int seqNum, QObject *parent)
{
    const MAV_FRAME frame = _altitudesAreRelative ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL;
    const double lat = _finalApproachCoordinate.latitude();
    const double lon = _finalApproachCoordinate.longitude();
    // Rounded to single precision, as in the land start item, so both carry exactly the same
    // altitude.
    const double alt = static_cast<float>(finalApproachAltitude()->rawValue().toDouble());
    if (useLoiterToAlt()->rawValue().toBool()) {
        const double radius = loiterRadius()->rawValue().toDouble();
        // The sign of the radius carries the direction: a counterclockwise circle of 75 m goes out
        // as -75. _scanOnce reads it back the same way.
        const double signedRadius = loiterClockwise()->rawValue().toBool() ? radius : -radius;
        return new MissionItem(seqNum, MAV_CMD_NAV_LOITER_TO_ALT, frame, 1.0 /* heading to next waypoint */,
                               signedRadius, 0.0, 1.0 /* exit from the tangent */, lat, lon, alt,
                               true /* autoContinue */, false /* isCurrentItem */, parent);
    }
    // NaN in the yaw parameter leaves the heading to the autopilot. _scanOnce insists on it,
    // except for ArduPilot vehicles.
    return new MissionItem(seqNum, MAV_CMD_NAV_WAYPOINT, frame, 0.0, 0.0, 0.0, qQNaN(), lat, lon, alt,
                           true /* autoContinue */, false /* isCurrentItem */, parent);
}

// Writes land start, speed change, photo stop, video stop, approach and land, in that order.
// _scanOnce walks back over the same order and lastSequenceNumber counts the same items, so the
// three have to be changed together.
void LandingComplexItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    int seqNum = _sequenceNumber;

    // The land start carries F only where the firmware takes a coordinate there.
    auto *landStart = new MissionItem(seqNum++, MAV_CMD_DO_LAND_START, MAV_FRAME_MISSION, 0, 0, 0, 0, 0, 0, 0,
                                      true /* autoContinue */, false /* isCurrentItem */, missionItemParent);
    MissionCommandUIInfo *uiInfo = MissionCommandTree::instance()->getUIInfo(
        controllerVehicle(), static_cast<ZvtMAVLink::VehicleClass_t>(previousVTOLMode()), MAV_CMD_DO_LAND_START);
    // Without a manager vehicle the firmware is unknown and the land start goes out without a
    // coordinate.
    Vehicle *manager = masterController() ? masterController()->managerVehicle() : nullptr;
    const bool firmwareTakesCoordinate =
        manager && (!manager->apmFirmware() || manager->versionCompare(QStringLiteral("4.2.0")) == 0);
    if (uiInfo && uiInfo->specifiesCoordinate() && firmwareTakesCoordinate) {
        landStart->setFrame(_altitudesAreRelative ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL);
        landStart->setParam5(_finalApproachCoordinate.latitude());
        landStart->setParam6(_finalApproachCoordinate.longitude());
        landStart->setParam7(static_cast<float>(finalApproachAltitude()->rawValue().toDouble()));
    }
    items.append(landStart);

    if (useDoChangeSpeed()->rawValue().toBool()) {
        // The speed goes out as set, at the single precision of the message.
        const double speed = static_cast<float>(finalApproachSpeed()->rawValue().toDouble());
        items.append(new MissionItem(seqNum++, MAV_CMD_DO_CHANGE_SPEED, MAV_FRAME_MISSION, 0 /* airspeed */, speed,
                                     -1 /* throttle unchanged */, 0, 0, 0, 0, true /* autoContinue */,
                                     false /* isCurrentItem */, missionItemParent));
    }
    if (stopTakingPhotos()->rawValue().toBool()) {
        CameraSection::appendStopTakingPhotos(items, seqNum, missionItemParent);
    }
    if (stopTakingVideo()->rawValue().toBool()) {
        CameraSection::appendStopTakingVideo(items, seqNum, missionItemParent);
    }
    items.append(_createFinalApproachItem(seqNum++, missionItemParent));
    items.append(_createLandItem(seqNum++, _altitudesAreRelative, _landingCoordinate.latitude(),
                                 _landingCoordinate.longitude(), landingAltitude()->rawValue().toDouble(),
                                 missionItemParent));
}

// ---- JSON

QJsonObject LandingComplexItem::_save()
{
    // Holds the pattern's own values only. The version, type and complexItemType keys that _load
    // insists on are not set here and have to be added by the caller. Heading and distance are
    // left out because _load works them out from the two coordinates.
    QJsonObject saveObject;

    QGeoCoordinate coordinate = _finalApproachCoordinate;
    // The altitude is taken from the Fact because a position passed to the setter may come without
    // one.
    coordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
    QJsonValue jsonCoordinate;
    JsonHelper::saveGeoCoordinate(coordinate, true /* writeAltitude */, jsonCoordinate);
    saveObject[_jsonFinalApproachCoordinateKey] = jsonCoordinate;

    saveObject[_jsonUseDoChangeSpeedKey] = useDoChangeSpeed()->rawValue().toBool();
    saveObject[_jsonFinalApproachSpeedKey] = finalApproachSpeed()->rawValue().toDouble();

    coordinate = _landingCoordinate;
    coordinate.setAltitude(landingAltitude()->rawValue().toDouble());
    JsonHelper::saveGeoCoordinate(coordinate, true /* writeAltitude */, jsonCoordinate);
    saveObject[_jsonLandingCoordinateKey] = jsonCoordinate;

    saveObject[_jsonLoiterRadiusKey] = loiterRadius()->rawValue().toDouble();
    saveObject[_jsonStopTakingPhotosKey] = stopTakingPhotos()->rawValue().toBool();
    saveObject[_jsonStopTakingVideoKey] = stopTakingVideo()->rawValue().toBool();
    saveObject[_jsonLoiterClockwiseKey] = loiterClockwise()->rawValue().toBool();
    saveObject[_jsonUseLoiterToAltKey] = useLoiterToAlt()->rawValue().toBool();
    saveObject[_jsonAltitudesAreRelativeKey] = _altitudesAreRelative;

    return saveObject;
}

bool LandingComplexItem::_load(const QJsonObject &complexObject, int sequenceNumber,
                               const QString &jsonComplexItemTypeValue, bool useDeprecatedRelAltKeys,
                               QString &errorString)
{
    // Kept in named variables so that the pointers from constData() stay valid while the key lists
    // below are in use.
    const QByteArray approachKey = _jsonFinalApproachCoordinateKey.toUtf8();
    const QByteArray loiterKey = _jsonDeprecatedLoiterCoordinateKey.toUtf8();
    const QList<JsonHelper::KeyValidateInfo> keyInfoList = {
        {JsonHelper::jsonVersionKey, QJsonValue::Double, true},
        {"type", QJsonValue::String, true},
        {"complexItemType", QJsonValue::String, true},
        {loiterKey.constData(), QJsonValue::Array, false},
        {approachKey.constData(), QJsonValue::Array, false},
        {"useDoChangeSpeed", QJsonValue::Bool, false},
        {"finalApproachSpeed", QJsonValue::Double, false},
        {"loiterRadius", QJsonValue::Double, true},
        {"loiterClockwise", QJsonValue::Bool, true},
        {"landCoordinate", QJsonValue::Array, true},
        {"stopTakingPhotos", QJsonValue::Bool, false},
        {"stopVideoPhotos", QJsonValue::Bool, false},
        {"useLoiterToAlt", QJsonValue::Bool, false},
    };
    if (!JsonHelper::validateKeys(complexObject, keyInfoList, errorString)) {
        return false;
    }
    // Either coordinate key will do, so the list above marks both as optional. When neither is
    // present, this second check with the current key marked as required fails and supplies the
    // error text.
    if (!complexObject.contains(_jsonDeprecatedLoiterCoordinateKey) &&
        !complexObject.contains(_jsonFinalApproachCoordinateKey)) {
        const QList<JsonHelper::KeyValidateInfo> approachInfo = {{approachKey.constData(), QJsonValue::Array, true}};
        if (!JsonHelper::validateKeys(complexObject, approachInfo, errorString)) {
            return false;
        }
    }

    // Up to this check a refused object leaves the item untouched; the steps after it start to
    // change it.
    const QString itemType = complexObject[QStringLiteral("type")].toString();
    const QString complexType = complexObject[QStringLiteral("complexItemType")].toString();
    if (itemType != QStringLiteral("ComplexItem") || complexType != jsonComplexItemTypeValue) {
        errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                          .arg(QCoreApplication::applicationName(), itemType, complexType);
        return false;
    }

    setSequenceNumber(sequenceNumber);
    // The Fact writes below would otherwise recalculate from a half-loaded pattern. Each early
    // return from here on has to lower the flag again, or later edits would no longer update the
    // geometry.
    _ignoreRecalcSignals = true;

    if (useDeprecatedRelAltKeys) {
        const QByteArray loiterRelKey = _jsonDeprecatedLoiterAltitudeRelativeKey.toUtf8();
        const QByteArray landRelKey = _jsonDeprecatedLandingAltitudeRelativeKey.toUtf8();
        const QList<JsonHelper::KeyValidateInfo> relInfo = {
            {loiterRelKey.constData(), QJsonValue::Bool, true},
            {landRelKey.constData(), QJsonValue::Bool, true},
        };
        if (!JsonHelper::validateKeys(complexObject, relInfo, errorString)) {
            _ignoreRecalcSignals = false;
            return false;
        }
        const bool loiterRelative = complexObject[_jsonDeprecatedLoiterAltitudeRelativeKey].toBool();
        const bool landRelative = complexObject[_jsonDeprecatedLandingAltitudeRelativeKey].toBool();
        // One flag now covers both altitudes. If the old pair disagrees, both are read as relative
        // and the user is told; the altitude numbers themselves are not converted.
        if (loiterRelative != landRelative) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Fixed Wing Landing Pattern: Setting the loiter and landing altitudes with different settings for "
                   "altitude relative is no longer supported. Both have been set to relative altitude. Be sure to "
                   "adjust/check your plan prior to flight."));
            _altitudesAreRelative = true;
        } else {
            _altitudesAreRelative = loiterRelative;
        }
    } else {
        const QByteArray relKey = _jsonAltitudesAreRelativeKey.toUtf8();
        const QList<JsonHelper::KeyValidateInfo> relInfo = {{relKey.constData(), QJsonValue::Bool, true}};
        if (!JsonHelper::validateKeys(complexObject, relInfo, errorString)) {
            _ignoreRecalcSignals = false;
            return false;
        }
        _altitudesAreRelative = complexObject[_jsonAltitudesAreRelativeKey].toBool();
    }

    // If both keys are present, the current one wins over the deprecated one.
    const QString &finalApproachKey = complexObject.contains(_jsonFinalApproachCoordinateKey)
                                          ? _jsonFinalApproachCoordinateKey
                                          : _jsonDeprecatedLoiterCoordinateKey;
    // Read into locals first, so a bad coordinate does not replace the points the item already
    // has.
    QGeoCoordinate finalApproach;
    if (!JsonHelper::loadGeoCoordinate(complexObject[finalApproachKey], true /* altitudeRequired */, finalApproach,
                                       errorString)) {
        _ignoreRecalcSignals = false;
        return false;
    }
    QGeoCoordinate landing;
    if (!JsonHelper::loadGeoCoordinate(complexObject[_jsonLandingCoordinateKey], true /* altitudeRequired */, landing,
                                       errorString)) {
        _ignoreRecalcSignals = false;
        return false;
    }

    // Latitude and longitude out of range would leave the pattern without geometry.
    if (!finalApproach.isValid() || !landing.isValid()) {
        errorString = tr("Invalid coordinate in %1").arg(finalApproach.isValid() ? _jsonLandingCoordinateKey
                                                                                 : finalApproachKey);
        _ignoreRecalcSignals = false;
        return false;
    }

    // Assigned before the altitude Fact, because the Fact's change handler announces this
    // coordinate to listeners.
    _finalApproachCoordinate = finalApproach;
    finalApproachAltitude()->setRawValue(finalApproach.altitude());
    useDoChangeSpeed()->setRawValue(complexObject[_jsonUseDoChangeSpeedKey].toBool(false));
    finalApproachSpeed()->setRawValue(
        complexObject[_jsonFinalApproachSpeedKey].toDouble(finalApproachSpeed()->rawDefaultValue().toDouble()));

    _landingCoordinate = landing;
    landingAltitude()->setRawValue(landing.altitude());
    loiterRadius()->setRawValue(complexObject[_jsonLoiterRadiusKey].toDouble());
    loiterClockwise()->setRawValue(complexObject[_jsonLoiterClockwiseKey].toBool());
    // An object without this key gets a loiter approach, whereas the other optional switches
    // default to off.
    useLoiterToAlt()->setRawValue(complexObject[_jsonUseLoiterToAltKey].toBool(true));
    stopTakingPhotos()->setRawValue(complexObject[_jsonStopTakingPhotosKey].toBool(false));
    stopTakingVideo()->setRawValue(complexObject[_jsonStopTakingVideoKey].toBool(false));

    _calcGlideSlope();
    _landingCoordSet = true;
    _ignoreRecalcSignals = false;
    // Derives slope start, heading and distance, which are not read from the object. It returns
    // without doing anything unless the two flags above have been set first.
    _recalcFromCoordinateChange();
    emit coordinateChanged(_finalApproachCoordinate);
    return true;
}

// ---- Recognition

bool LandingComplexItem::_scanForItem(QmlObjectListModel *visualItems, bool flyView,
                                      PlanMasterController *masterController, IsLandItemFunc isLandItemFunc,
                                      CreateItemFunc createItemFunc)
{
    qCDebug(LandingComplexItemLog) << "VTOLLandingComplexItem::scanForItem count" << visualItems->count();
    // The shortest run has three entries: land start, approach and land.
    if (visualItems->count() < 3) {
        return false;
    }
    bool found = false;
    // p is the index just past the entry tested as the land item, and the search runs from the end
    // to the front, so replacing a run does not shift the entries still to be tested. With 8
    // entries and a run at 5 to 7, the pattern goes in at 5 and the search continues with p = 5,
    // testing entry 4 next.
    int p = visualItems->count();
    while (p >= 0) {
        const int inserted = _scanOnce(visualItems, p, flyView, masterController, isLandItemFunc, createItemFunc);
        if (inserted >= 0) {
            found = true;
            p = inserted;
        } else {
            --p;
        }
    }
    return found;
}

// Tests whether a landing run ends just before p and, if so, replaces it with one pattern. Returns
// the index of the new pattern, or -1 with the list unchanged. What counts as a land item and
// which kind of pattern is built is left to the two functions passed in.
int LandingComplexItem::_scanOnce(QmlObjectListModel *visualItems, int p, bool flyView,
                                  PlanMasterController *masterController, const IsLandItemFunc &isLandItemFunc,
                                  const CreateItemFunc &createItemFunc)
{
    SimpleMissionItem *landEntry = Section::simpleItemAt(visualItems, p - 1);
    if (!landEntry || !isLandItemFunc(landEntry->missionItem())) {
        return -1;
    }
    const MissionItem &land = landEntry->missionItem();
    const MAV_FRAME landFrame = land.frame();

    SimpleMissionItem *approachEntry = Section::simpleItemAt(visualItems, p - 2);
    if (!approachEntry) {
        return -1;
    }
    const MissionItem &approach = approachEntry->missionItem();
    const bool arduPilot = isArduPilot(masterController ? masterController->managerVehicle() : nullptr);
    bool loiter = false;
    // Approach and land must share a frame, as the pattern has a single altitude setting for both.
    // The loiter has to carry the values _createFinalApproachItem writes; param2 is left open
    // since it holds the radius, and ArduPilot vehicles may also have 0 in param1.
    if (approach.command() == MAV_CMD_NAV_LOITER_TO_ALT && approach.frame() == landFrame &&
        (approach.param1() == 1 || (arduPilot && approach.param1() == 0)) && approach.param3() == 0 &&
        approach.param4() == 1) {
        loiter = true;
    } else if (approach.command() == MAV_CMD_NAV_WAYPOINT && approach.frame() == landFrame &&
               paramsExactly(approach, {1, 2, 3}, 0) && !std::isnan(approach.param5()) &&
               !std::isnan(approach.param6()) && (arduPilot || std::isnan(approach.param4()))) {
        loiter = false;
    } else {
        return -1;
    }

    // Walks backwards over the optional entries. With p = 10, land is at 9 and approach at 8; a
    // video stop at 7, a photo stop at 5 and 6 and a speed change at 4 leave the land start at 3.
    // The photo stop takes two entries, so its scan begins one before index.
    int index = p - 3;
    const bool stopVideo = CameraSection::scanStopTakingVideo(visualItems, index, false /* take */);
    if (stopVideo) {
        index -= 1;
    }
    const bool stopPhotos = CameraSection::scanStopTakingPhotos(visualItems, index - 1, false /* take */);
    if (stopPhotos) {
        index -= 2;
    }

    bool changeSpeed = false;
    double speed = 0;
    if (SimpleMissionItem *speedEntry = Section::simpleItemAt(visualItems, index)) {
        const MissionItem &item = speedEntry->missionItem();
        // Only a speed change in the form appendMissionItems writes is accepted. Any other entry
        // leaves index where it is, fails the land start test below and so rejects the whole run.
        if (item.command() == MAV_CMD_DO_CHANGE_SPEED && item.param1() == 0 && item.param2() >= -2 &&
            item.param3() == -1 && item.param4() == 0) {
            changeSpeed = true;
            speed = item.param2();
            index -= 1;
        }
    }

    SimpleMissionItem *landStartEntry = Section::simpleItemAt(visualItems, index);
    if (!landStartEntry || landStartEntry->missionItem().command() != MAV_CMD_DO_LAND_START ||
        !paramsExactly(landStartEntry->missionItem(), {1, 2, 3, 4, 5, 6, 7}, 0)) {
        return -1;
    }
    const int landStartIndex = index;

    // Copy what the pattern needs before the entries go.
    const MissionItem approachCopy(approach);
    const MissionItem landCopy(land);

    // From land start to land, both included: with p = 10 and the land start at 3 these are 7
    // entries. Each removal moves the rest down, so the same index is taken every time.
    const int runLength = p - landStartIndex;
    for (int i = 0; i < runLength; ++i) {
        Section::takeItemAt(visualItems, landStartIndex);
    }

    LandingComplexItem *pattern = createItemFunc(masterController, flyView);
    // Keeps the setters below from recalculating on partial data. _recalcFromRadiusChange tests
    // only this flag, so an unset landing point would not hold it back.
    pattern->_ignoreRecalcSignals = true;
    pattern->setAltitudesAreRelative(landFrame == MAV_FRAME_GLOBAL_RELATIVE_ALT);
    pattern->setFinalApproachCoordinate(QGeoCoordinate(approachCopy.param5(), approachCopy.param6()));
    pattern->finalApproachAltitude()->setRawValue(approachCopy.param7());
    pattern->useDoChangeSpeed()->setRawValue(changeSpeed);
    pattern->useLoiterToAlt()->setRawValue(loiter);
    // Without a speed change in the run, the Fact keeps the value it was created with.
    if (changeSpeed) {
        pattern->finalApproachSpeed()->setRawValue(speed);
    }
    if (loiter) {
        // Undoes the signed radius: -75 becomes radius 75, counterclockwise. A waypoint approach
        // has 0 in param2, which must not overwrite the radius.
        pattern->loiterRadius()->setRawValue(std::abs(approachCopy.param2()));
        pattern->loiterClockwise()->setRawValue(approachCopy.param2() > 0);
    }
    // The fields are written directly because setLandingCoordinate would treat this as a first
    // placement and lay out a new approach from heading and distance, losing the one just read.
    pattern->_landingCoordinate.setLatitude(landCopy.param5());
    pattern->_landingCoordinate.setLongitude(landCopy.param6());
    pattern->landingAltitude()->setRawValue(landCopy.param7());
    pattern->stopTakingPhotos()->setRawValue(stopPhotos);
    pattern->stopTakingVideo()->setRawValue(stopVideo);

    pattern->_landingCoordSet = true;
    pattern->_ignoreRecalcSignals = false;
    // Both flags have to be settled before this call, which derives slope start, heading and
    // distance from the two points.
    pattern->_recalcFromCoordinateChange();
    // Comes after the last change, since filling in the Facts can mark the pattern as edited
    // although it only mirrors the list.
    pattern->setDirty(false);
    // Inserted once complete, so whoever watches the list does not meet a half-filled pattern. The
    // returned index tells _scanForItem where to go on.
    visualItems->insert(landStartIndex, pattern);
    return landStartIndex;
}
