/*
 * Holds the state common to the items of a mission and keeps the terrain height under their
 * coordinate up to date. The setters store a value and signal only when it changes, which stops
 * updates from running in circles between connected objects. A change of coordinate clears the
 * terrain height and starts a timer; when it runs out the height is requested, and the reply is
 * stored and announced. An unknown height is NaN throughout.
 */
#include "VisualMissionItem.h"

#include "FlightPathSegment.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

ZVT_LOGGING_CATEGORY(VisualMissionItemLog, "zvt.missionmanager.visualmissionitem")

VisualMissionItem::VisualMissionItem(PlanMasterController *masterController, bool flyView)
    : QObject(masterController)
    , _flyView(flyView)
    , _masterController(masterController)
    , _childItems(new QmlObjectListModel(this))
    , _boundingCube(new ZvtGeoBoundingCube(this))
{
    // Without a master controller no vehicle is looked up, and the type below falls back to
    // generic, which still gets terrain heights.
    if (_masterController) {
        _missionController = _masterController->missionController();
        _controllerVehicle = _masterController->controllerVehicle();
    }
    const int vehicleType = _controllerVehicle ? _controllerVehicle->vehicleType() : MAV_TYPE_GENERIC;
    // Boats and submarines have no use for the ground's height.
    if (vehicleType != MAV_TYPE_SURFACE_BOAT && vehicleType != MAV_TYPE_SUBMARINE) {
        _updateTerrainTimer.setInterval(terrainQueryDelayMs);
        _updateTerrainTimer.setSingleShot(true);
        (void)connect(&_updateTerrainTimer, &QTimer::timeout, this, &VisualMissionItem::_reallyUpdateTerrainAltitude);
        (void)connect(this, &VisualMissionItem::coordinateChanged, this, &VisualMissionItem::_updateTerrainAltitude);
    }
}

VisualMissionItem::~VisualMissionItem()
{
    // Without this a late reply would have to be handled by an item that is being destroyed.
    if (_currentTerrainAtCoordinateQuery) {
        // The query finishes and deletes itself.
        (void)disconnect(_currentTerrainAtCoordinateQuery, nullptr, this, nullptr);
    }
}

void VisualMissionItem::setIsCurrentItem(bool isCurrentItem)
{
    if (_isCurrentItem != isCurrentItem) {
        _isCurrentItem = isCurrentItem;
        emit isCurrentItemChanged(isCurrentItem);
    }
}

void VisualMissionItem::setHasCurrentChildItem(bool hasCurrentChildItem)
{
    if (_hasCurrentChildItem != hasCurrentChildItem) {
        _hasCurrentChildItem = hasCurrentChildItem;
        emit hasCurrentChildItemChanged(hasCurrentChildItem);
    }
}

void VisualMissionItem::setWizardMode(bool wizardMode)
{
    if (_wizardMode != wizardMode) {
        _wizardMode = wizardMode;
        emit wizardModeChanged(wizardMode);
    }
}

void VisualMissionItem::setTerrainCollision(bool terrainCollision)
{
    if (_terrainCollision != terrainCollision) {
        _terrainCollision = terrainCollision;
        emit terrainCollisionChanged(terrainCollision);
    }
}

void VisualMissionItem::setParentItem(VisualMissionItem *parentItem)
{
    if (_parentItem != parentItem) {
        _parentItem = parentItem;
        emit parentItemChanged(parentItem);
    }
}

void VisualMissionItem::setPreviousVTOLMode(int previousVTOLMode)
{
    if (_previousVTOLMode != previousVTOLMode) {
        _previousVTOLMode = previousVTOLMode;
        emit previousVTOLModeChanged();
    }
}

namespace {
// Stores value and reports whether it changed, two NaNs and near-equal values counting as the same.
bool storeFuzzy(double &field, double value)
{
    // The comparison is with the stored value, not the last one offered, so a series of tiny steps
    // is stored once it has moved far enough from it.
    if (Zvt::fuzzyCompare(field, value)) {
        return false;
    }
    field = value;
    return true;
}
} // namespace

void VisualMissionItem::setAltDifference(double altDifference)
{
    if (storeFuzzy(_altDifference, altDifference)) {
        emit altDifferenceChanged(altDifference);
    }
}

void VisualMissionItem::setAltPercent(double altPercent)
{
    if (storeFuzzy(_altPercent, altPercent)) {
        emit altPercentChanged(altPercent);
    }
}

void VisualMissionItem::setTerrainPercent(double terrainPercent)
{
    if (storeFuzzy(_terrainPercent, terrainPercent)) {
        emit terrainPercentChanged(terrainPercent);
    }
}

void VisualMissionItem::setAzimuth(double azimuth)
{
    if (storeFuzzy(_azimuth, azimuth)) {
        emit azimuthChanged(azimuth);
    }
}

void VisualMissionItem::setDistance(double distance)
{
    if (storeFuzzy(_distance, distance)) {
        emit distanceChanged(distance);
    }
}

void VisualMissionItem::setDistanceFromStart(double distanceFromStart)
{
    if (storeFuzzy(_distanceFromStart, distanceFromStart)) {
        emit distanceFromStartChanged(distanceFromStart);
    }
}

void VisualMissionItem::setMissionVehicleYaw(double missionVehicleYaw)
{
    if (storeFuzzy(_missionVehicleYaw, missionVehicleYaw)) {
        emit missionVehicleYawChanged(missionVehicleYaw);
    }
}

FlightPathSegment *VisualMissionItem::simpleFlightPathSegment() const
{
    return _simpleFlightPathSegment.data();
}

void VisualMissionItem::setSimpleFlightPathSegment(FlightPathSegment *segment)
{
    if (segment != _simpleFlightPathSegment) {
        _simpleFlightPathSegment = segment;
        emit simpleFlightPathSegmentChanged();
    }
}

void VisualMissionItem::setBoundingCube(const ZvtGeoBoundingCube &boundingCube)
{
    // Compares and copies the contents; the item keeps its own cube, and pointers to it stay
    // valid.
    if (*_boundingCube != boundingCube) {
        *_boundingCube = boundingCube;
        emit boundingCubeChanged();
    }
}

// Takes only the gimbal yaw and the VTOL mode from the status; each is announced separately, and
// only if it changed.
void VisualMissionItem::setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus)
{
    if (storeFuzzy(_missionGimbalYaw, missionFlightStatus.gimbalYaw)) {
        emit missionGimbalYawChanged(_missionGimbalYaw);
    }
    setPreviousVTOLMode(missionFlightStatus.vtolMode);
}

// Reads the altitude at the moment of the signal, so callers must have updated what it depends on
// first.
void VisualMissionItem::_amslEntryAltChanged()
{
    emit amslEntryAltChanged(amslEntryAlt());
}

void VisualMissionItem::_amslExitAltChanged()
{
    emit amslExitAltChanged(amslExitAlt());
}

void VisualMissionItem::_updateTerrainAltitude()
{
    const QGeoCoordinate coord = coordinate();
    // Latitude and longitude both 0 mean a position not set yet; the stored height is left alone.
    if (coord.latitude() == 0 && coord.longitude() == 0) {
        return;
    }
    // The old height belongs to the old position. Clearing it also makes sure that
    // _reallyUpdateTerrainAltitude does not take the height as already known.
    _terrainAltitude = qQNaN();
    emit terrainAltitudeChanged(_terrainAltitude);
    // In the fly view the height is cleared but not requested.
    if (!_flyView && specifiesCoordinate() && coord.isValid()) {
        // Restarting lets a series of moves ask once, after the last of them.
        _updateTerrainTimer.start();
    }
}

void VisualMissionItem::_reallyUpdateTerrainAltitude()
{
    const QGeoCoordinate coord = coordinate();
    // Checked again because the item may have changed while the timer ran.
    if (!specifiesCoordinate() || !coord.isValid() || (coord.latitude() == 0 && coord.longitude() == 0)) {
        return;
    }
    // Skips a request for a position whose height is already known. After a failed reply the
    // height is NaN, so the same position can be asked for again.
    if (!qIsNaN(_terrainAltitude) && Zvt::fuzzyCompare(coord.latitude(), _lastLatTerrainQuery) &&
        Zvt::fuzzyCompare(coord.longitude(), _lastLonTerrainQuery)) {
        return;
    }
    _lastLatTerrainQuery = coord.latitude();
    _lastLonTerrainQuery = coord.longitude();
    // A reply for the previous position must not overwrite the height of the new one.
    if (_currentTerrainAtCoordinateQuery) {
        (void)disconnect(_currentTerrainAtCoordinateQuery, nullptr, this, nullptr);
        _currentTerrainAtCoordinateQuery = nullptr;
    }
    QObject *query = ZvtVehicleHooks::instance()->requestTerrainHeight(coord);
    if (!query) {
        qCDebug(VisualMissionItemLog) << "No terrain service for" << coord;
        return;
    }
    // The query is known only as a QObject, so it is connected by signature text, which is matched
    // at run time; the slot's name and parameter types must stay as written here.
    _currentTerrainAtCoordinateQuery = query;
    (void)connect(query, SIGNAL(terrainDataReceived(bool,QList<double>)), this,
                  SLOT(_terrainDataReceived(bool,QList<double>)));
}

void VisualMissionItem::_terrainDataReceived(bool success, QList<double> heights)
{
    // One coordinate was requested, so the first height is the answer. A failed or empty reply
    // gives NaN, which is announced too.
    _terrainAltitude = success && !heights.isEmpty() ? heights.first() : qQNaN();
    emit terrainAltitudeChanged(_terrainAltitude);
    _currentTerrainAtCoordinateQuery = nullptr;
}
