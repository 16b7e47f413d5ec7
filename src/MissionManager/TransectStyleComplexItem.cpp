/*
 * Turns a survey polygon and camera settings into transects, a flight path, map points, distances
 * and altitudes above sea level. Edits arrive as signals at _rebuildTransects, which drops the
 * derived data, calls _rebuildTransectsPhase1 and then works from _transects. For
 * constant-altitude modes the flight path is built at once; for the calculated terrain mode a
 * timer starts a height query first. Flight path segments are rebuilt later through a queued
 * signal. When loaded mission items are held, the terrain modes take the entry and exit altitudes
 * from them instead of from the flight path.
 */
#include "TransectStyleComplexItem.h"

#include "AltitudeMode.h"
#include "KMLDomDocument.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "ZvtAppServices.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>

ZVT_LOGGING_CATEGORY(TransectStyleComplexItemLog, "TransectStyleComplexItemLog")

using namespace AltitudeMode;

// Shared by all instances and filled by the first constructor that finds it empty.
QMap<QString, FactMetaData *> TransectStyleComplexItem::_metaDataMap;

TransectStyleComplexItem::TransectStyleComplexItem(PlanMasterController *masterController, bool flyView,
                                                   const QString &settingsGroup)
    : ComplexMissionItem(masterController, flyView)
    , _cameraCalc(masterController, settingsGroup)
{
    // The application is passed as the parent, not this item, because later items go on using the
    // same metadata after this one is gone.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(
            QStringLiteral(":/json/TransectStyle.SettingsGroup.json"), QCoreApplication::instance());
    }
    // The choice between the two turnaround settings is made once, here. Without a controller
    // vehicle the general setting is used.
    const bool multiRotor = controllerVehicle() && controllerVehicle()->multiRotor();
    _turnAroundDistanceFact = SettingsFact::fromMetaDataMap(
        settingsGroup, _metaDataMap, multiRotor ? turnAroundDistanceMultiRotorName : turnAroundDistanceName);
    _cameraTriggerInTurnAroundFact =
        SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, cameraTriggerInTurnAroundName);
    _hoverAndCaptureFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, hoverAndCaptureName);
    _refly90DegreesFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, refly90DegreesName);
    _terrainAdjustToleranceFact =
        SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, terrainAdjustToleranceName);
    _terrainAdjustMaxClimbRateFact =
        SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, terrainAdjustMaxClimbRateName);
    _terrainAdjustMaxDescentRateFact =
        SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, terrainAdjustMaxDescentRateName);

    // Starting a single-shot timer that is already running restarts it, so a series of quick
    // rebuilds ends in one terrain query after the last of them.
    _terrainQueryTimer.setInterval(terrainQueryDelayMs);
    _terrainQueryTimer.setSingleShot(true);
    (void)connect(&_terrainQueryTimer, &QTimer::timeout, this,
                  &TransectStyleComplexItem::_reallyQueryTransectsPathHeightInfo);

    (void)connect(this, &TransectStyleComplexItem::_updateFlightPathSegmentsSignal, this,
                  &TransectStyleComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);
    // The connection above is queued, so segments are rebuilt after control returns to the event
    // loop. Registering the signal for compression lets a burst of emissions share one rebuild.
    ZvtAppServices::instance()->addCompressedSignal(
        QMetaMethod::fromSignal(&TransectStyleComplexItem::_updateFlightPathSegmentsSignal));

    Fact *distanceFact = _cameraCalc.distanceToSurface();
    const QList<Fact *> rebuildFacts = {_turnAroundDistanceFact.get(), _hoverAndCaptureFact.get(),
                                        _refly90DegreesFact.get(),     _terrainAdjustMaxClimbRateFact.get(),
                                        _terrainAdjustMaxDescentRateFact.get(), _terrainAdjustToleranceFact.get()};
    for (Fact *fact : rebuildFacts) {
        (void)connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::_rebuildTransects);
    }
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::pathChanged, this,
                  &TransectStyleComplexItem::_rebuildTransects);
    (void)connect(_cameraTriggerInTurnAroundFact.get(), &Fact::valueChanged, this,
                  &TransectStyleComplexItem::_rebuildTransects);
    (void)connect(_cameraCalc.adjustedFootprintSide(), &Fact::valueChanged, this,
                  &TransectStyleComplexItem::_rebuildTransects);
    (void)connect(_cameraCalc.adjustedFootprintFrontal(), &Fact::valueChanged, this,
                  &TransectStyleComplexItem::_rebuildTransects);
    (void)connect(distanceFact, &Fact::rawValueChanged, this, &TransectStyleComplexItem::_rebuildTransects);
    (void)connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this,
                  &TransectStyleComplexItem::_rebuildTransects);

    // Qt calls directly connected slots in the order of connection. The rebuild was connected to
    // these facts above, so it has run by the time these signals go out, unless _ignoreRecalc held
    // it back.
    const QList<Fact *> distanceFacts = {_turnAroundDistanceFact.get(), _hoverAndCaptureFact.get(),
                                         _refly90DegreesFact.get()};
    for (Fact *fact : distanceFacts) {
        (void)connect(fact, &Fact::valueChanged, this, &ComplexMissionItem::complexDistanceChanged);
        (void)connect(fact, &Fact::valueChanged, this, &ComplexMissionItem::greatestDistanceToChanged);
    }
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::pathChanged, this,
                  &ComplexMissionItem::complexDistanceChanged);
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::pathChanged, this,
                  &ComplexMissionItem::greatestDistanceToChanged);

    const QList<Fact *> dirtyFacts = {_turnAroundDistanceFact.get(),         _cameraTriggerInTurnAroundFact.get(),
                                      _hoverAndCaptureFact.get(),            _refly90DegreesFact.get(),
                                      _terrainAdjustMaxClimbRateFact.get(),  _terrainAdjustMaxDescentRateFact.get(),
                                      _terrainAdjustToleranceFact.get()};
    for (Fact *fact : dirtyFacts) {
        (void)connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::_setDirty);
    }
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::pathChanged, this, &TransectStyleComplexItem::_setDirty);
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::dirtyChanged, this, &TransectStyleComplexItem::_setIfDirty);
    (void)connect(&_cameraCalc, &CameraSpec::dirtyChanged, this, &TransectStyleComplexItem::_setIfDirty);

    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::pathChanged, this,
                  &TransectStyleComplexItem::coveredAreaChanged);

    // Altitudes follow the distance to surface and the altitude mode.
    const auto emitAltitudes = [this]() {
        // These go out even when _ignoreRecalc stops the rebuild, because several of the altitude
        // getters read the distance and the mode directly.
        _amslEntryAltChanged();
        _amslExitAltChanged();
        emit minAMSLAltitudeChanged(minAMSLAltitude());
        emit maxAMSLAltitudeChanged(maxAMSLAltitude());
    };
    (void)connect(distanceFact, &Fact::rawValueChanged, this, emitAltitudes);
    (void)connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, emitAltitudes);
    (void)connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this,
                  &TransectStyleComplexItem::_updateFlightPathSegmentsSignal);
    (void)connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this,
                  &TransectStyleComplexItem::_distanceModeChanged);
    if (MissionController *controller = missionController()) {
        (void)connect(&_cameraCalc, &CameraCalc::distanceModeChanged, controller,
                      &MissionController::recalcTerrainProfile);
    }

    (void)connect(_hoverAndCaptureFact.get(), &Fact::rawValueChanged, this,
                  &TransectStyleComplexItem::_handleHoverAndCaptureEnabled);

    (void)connect(this, &TransectStyleComplexItem::visualTransectPointsChanged, this,
                  &ComplexMissionItem::complexDistanceChanged);
    (void)connect(this, &TransectStyleComplexItem::visualTransectPointsChanged, this,
                  &ComplexMissionItem::greatestDistanceToChanged);
    (void)connect(this, &VisualMissionItem::wizardModeChanged, this, &VisualMissionItem::readyForSaveStateChanged);
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::isValidChanged, this,
                  &VisualMissionItem::readyForSaveStateChanged);

    // The polygon and the camera are cleared first, then _dirty is assigned without setDirty, so
    // construction does not emit this item's dirtyChanged.
    _surveyAreaPolygon.setDirty(false);
    _cameraCalc.setDirty(false);
    _dirty = false;
}

TransectStyleComplexItem::~TransectStyleComplexItem()
{
    // This has to happen in the destructor body, while the members used by the queries still
    // exist.
    _abandonTerrainQueries();
}

bool TransectStyleComplexItem::hoverAndCaptureAllowed() const
{
    // Hovering needs a multirotor or a VTOL; with no controller vehicle the answer is false.
    Vehicle *vehicle = controllerVehicle();
    return vehicle && (vehicle->multiRotor() || vehicle->vtol());
}

void TransectStyleComplexItem::setDirty(bool dirty)
{
    // Clearing reaches down to the polygon and the camera, since they could otherwise stay dirty
    // under a clean item. Setting the flag does not reach them.
    if (!dirty) {
        _surveyAreaPolygon.setDirty(false);
        _cameraCalc.setDirty(false);
    }
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(_dirty);
    }
}

void TransectStyleComplexItem::_setDirty()
{
    _markEdited();
}

void TransectStyleComplexItem::_setIfDirty(bool dirty)
{
    // A part that becomes clean says nothing about other unsaved edits, so only the change to
    // dirty is passed on.
    if (dirty) {
        _markEdited();
    }
}

void TransectStyleComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (sequenceNumber != _sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        // The last number is counted from the first, so it moves along with it.
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

bool TransectStyleComplexItem::_hasTurnaround() const
{
    // A distance of zero or less means that transects have no turnaround points.
    return _turnAroundDistanceFact->rawValue().toDouble() > 0;
}

double TransectStyleComplexItem::_triggerDistance() const
{
    return _cameraCalc.adjustedFootprintFrontal()->rawValue().toDouble();
}

double TransectStyleComplexItem::_distanceToSurface() const
{
    return _cameraCalc.distanceToSurface()->rawValue().toDouble();
}

QString TransectStyleComplexItem::_distanceModeName() const
{
    return AltitudeMode::name(_cameraCalc.distanceMode());
}

void TransectStyleComplexItem::_clearLoadedMissionItems()
{
    // The list holds plain pointers and frees nothing itself. It is emptied before the parent
    // object is scheduled for deletion, which takes the parent's QObject children along, so no
    // pointer to them stays behind in the list.
    _loadedMissionItems.clear();
    if (_loadedMissionItemsParent) {
        _loadedMissionItemsParent->deleteLater();
        _loadedMissionItemsParent = nullptr;
    }
}

void TransectStyleComplexItem::applyNewAltitude(double newAltitude)
{
    // The flag is set first, so that the distance counts as the entered value when the new
    // altitude arrives.
    _cameraCalc.valueSetIsDistance()->setRawValue(true);
    _cameraCalc.distanceToSurface()->setRawValue(newAltitude);
}

void TransectStyleComplexItem::_updateCoordinateAltitudes()
{
    // Announces both ends again without moving them, so that listeners read them anew.
    emit coordinateChanged(coordinate());
    emit exitCoordinateChanged(exitCoordinate());
}

void TransectStyleComplexItem::_distanceModeChanged(int distanceMode)
{
    // The calculated terrain mode is used without refly and without hover and capture. A change to
    // either fact leads back into _rebuildTransects through the connections made in the
    // constructor.
    if (distanceMode == AltitudeModeCalcAboveTerrain) {
        _refly90DegreesFact->setRawValue(false);
        _hoverAndCaptureFact->setRawValue(false);
    }
}

void TransectStyleComplexItem::_handleHoverAndCaptureEnabled(const QVariant &enabled)
{
    // Hover and capture excludes triggering in the turnarounds. This works one way: switching
    // hover and capture off does not bring the trigger setting back.
    if (enabled.toBool() && _cameraTriggerInTurnAroundFact->rawValue().toBool()) {
        _cameraTriggerInTurnAroundFact->setRawValue(false);
    }
}

void TransectStyleComplexItem::setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus)
{
    ComplexMissionItem::setMissionFlightStatus(missionFlightStatus);
    // Status updates with practically the same speed are ignored, which spares a full rebuild. The
    // time between shots is announced separately, so listeners hear of it even if _ignoreRecalc
    // stops the rebuild.
    if (!Zvt::fuzzyCompare(_vehicleSpeed, missionFlightStatus.vehicleSpeed)) {
        _vehicleSpeed = missionFlightStatus.vehicleSpeed;
        _rebuildTransects();
        emit timeBetweenShotsChanged();
    }
}

void TransectStyleComplexItem::_rebuildTransects()
{
    // Leaves before anything is cleared, so the previous transects and heights stay usable while
    // recalculation is held back.
    if (_ignoreRecalc) {
        return;
    }

    _transects.clear();
    _rgPathHeightInfo.clear();
    _rgFlightPathCoordInfo.clear();
    // A profile asked for the previous transects must not shape the new ones.
    if (_currentTerrainPolyPathQuery) {
        (void)disconnect(_currentTerrainPolyPathQuery, nullptr, this, nullptr);
        _currentTerrainPolyPathQuery = nullptr;
    }
    // The serial moves on even when no query was pending, so a number noted before this rebuild no
    // longer matches.
    _polyPathQuerySerial++;

    // Whatever follows reads _transects, so they have to be in place from here on.
    _rebuildTransectsPhase1();

    // The limits stay NaN until they are known for the new path; in the calculated terrain mode
    // the getters return them as they are.
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();

    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative:
    case AltitudeModeAbsolute:
    case AltitudeModeTerrainFrame:
        _buildFlightPathAtConstantAltitude();
        break;
    case AltitudeModeCalcAboveTerrain:
        // The flight path waits for the terrain profile, asked for once the edits have settled.
        _rgPathHeightInfo.clear();
        // The heights are empty now, so readyForSaveState() reports that terrain is missing,
        // unless loaded mission items are held.
        emit readyForSaveStateChanged();
        if (!_transects.isEmpty()) {
            _terrainQueryTimer.start();
        }
        break;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _rebuildTransects - invalid _cameraCalc.distanceMode()" << _distanceModeName();
        return;
    }

    // This comes before the end coordinates and the distance, since both are taken from the visual
    // points. Those points come from _transects, so they are available even while the flight path
    // still waits for terrain.
    _updateVisualTransectPointsAndCube();
    emit visualTransectPointsChanged();

    _coordinate = _visualTransectPoints.isEmpty() ? QGeoCoordinate()
                                                  : _visualTransectPoints.first().value<QGeoCoordinate>();
    _exitCoordinate = _visualTransectPoints.isEmpty() ? QGeoCoordinate()
                                                      : _visualTransectPoints.last().value<QGeoCoordinate>();
    emit coordinateChanged(_coordinate);
    emit exitCoordinateChanged(_exitCoordinate);

    if (_isIncomplete) {
        setIsIncomplete(false);
    }

    // The total is summed after visualTransectPointsChanged has gone out. _recalcComplexDistance
    // emits complexDistanceChanged itself, so listeners pick up the new sum.
    _recalcComplexDistance();
    _recalcCameraShots();

    emit lastSequenceNumberChanged(lastSequenceNumber());
    emit timeBetweenShotsChanged();
    emit additionalTimeDelayChanged();
    emit minAMSLAltitudeChanged(minAMSLAltitude());
    emit maxAMSLAltitudeChanged(maxAMSLAltitude());
    emit _updateFlightPathSegmentsSignal();
    _amslEntryAltChanged();
    _amslExitAltChanged();
}

void TransectStyleComplexItem::_buildFlightPathAtConstantAltitude()
{
    // This is the entered distance in the frame of the current mode, not converted to a height
    // above sea level.
    const double altitude = _distanceToSurface();
    for (const QList<TransectCoord> &transect : std::as_const(_transects)) {
        // A leg needs two ends, so a transect with fewer points adds nothing to the flight path.
        if (transect.count() < 2) {
            continue;
        }
        // The loop variable is a copy, so the altitude goes into the flight path and the points in
        // _transects stay as they were.
        for (TransectCoord point : transect) {
            point.coord.setAltitude(altitude);
            _rgFlightPathCoordInfo.append(point);
        }
    }
}

void TransectStyleComplexItem::_updateVisualTransectPointsAndCube()
{
    _visualTransectPoints.clear();
    // Gathered on latitude + 90 and longitude + 180, so that every value is positive.
    double north = 0.0;
    // The minimums start at the top of their shifted range and the maximums at zero, so the first
    // point replaces them. Latitudes 47.0 and 47.2 are gathered as 137.0 and 137.2, and
    // subtracting 90 at the end restores them.
    double south = 180.0;
    double east = 0.0;
    double west = 360.0;
    double bottom = 100000.0;
    double top = 0.0;
    for (const QList<TransectCoord> &transect : std::as_const(_transects)) {
        for (const TransectCoord &point : transect) {
            const QGeoCoordinate &coord = point.coord;
            _visualTransectPoints.append(QVariant::fromValue(coord));
            const double lat = coord.latitude() + 90.0;
            const double lon = coord.longitude() + 180.0;
            north = qMax(north, lat);
            south = qMin(south, lat);
            east = qMax(east, lon);
            west = qMin(west, lon);
            // Points may have no altitude yet. qMin returns its second argument when the
            // comparison fails, so a NaN would displace the lowest altitude found so far.
            if (!qIsNaN(coord.altitude())) {
                bottom = qMin(bottom, coord.altitude());
                top = qMax(top, coord.altitude());
            }
        }
    }
    // The first corner is north-west at the lowest altitude, the second south-east at the highest.
    setBoundingCube(ZvtGeoBoundingCube(QGeoCoordinate(north - 90.0, west - 180.0, bottom),
                                       QGeoCoordinate(south - 90.0, east - 180.0, top)));
}

void TransectStyleComplexItem::_recalcComplexDistance()
{
    // Sums the legs between neighbouring points, including the runs from one transect to the next:
    // legs of 100 m and 40 m give 140 m. distanceTo ignores altitude, so climbs add nothing. With
    // fewer than two points the total is zero.
    _complexDistance = 0;
    for (qsizetype i = 0; i + 1 < _visualTransectPoints.count(); i++) {
        _complexDistance += _visualTransectPoints[i].value<QGeoCoordinate>().distanceTo(
            _visualTransectPoints[i + 1].value<QGeoCoordinate>());
    }
    emit complexDistanceChanged();
}

double TransectStyleComplexItem::greatestDistanceTo(const QGeoCoordinate &other) const
{
    // Checks the visual points one by one; with no points the result is zero.
    double greatest = 0;
    for (const QVariant &point : _visualTransectPoints) {
        greatest = qMax(greatest, point.value<QGeoCoordinate>().distanceTo(other));
    }
    return greatest;
}

void TransectStyleComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    // The count belongs to the segments about to be deleted. Without the reset, the check at the
    // end of this method would still see their collisions.
    if (terrainCollisionSegmentCount() != 0) {
        setTerrainCollisionSegmentCount(0);
        _surveyAreaPolygon.setShowAltColor(false);
    }

    // Removal and refilling happen inside one model reset, so attached views do not follow each
    // row.
    _flightPathSegments.beginResetModel();
    _flightPathSegments.clearAndDeleteContents();

    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative:
    case AltitudeModeAbsolute: {
        // In these two modes the whole path lies at one height above sea level, so the entry
        // altitude serves for both ends of each segment.
        const double altitude = amslEntryAlt();
        for (qsizetype i = 0; i + 1 < _visualTransectPoints.count(); i++) {
            addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric,
                                 _visualTransectPoints[i].value<QGeoCoordinate>(), altitude,
                                 _visualTransectPoints[i + 1].value<QGeoCoordinate>(), altitude);
        }
        break;
    }
    case AltitudeModeCalcAboveTerrain:
    case AltitudeModeTerrainFrame: {
        const FlightPathSegment::SegmentType type = _cameraCalc.distanceMode() == AltitudeModeTerrainFrame
                                                        ? FlightPathSegment::SegmentTypeTerrainFrame
                                                        : FlightPathSegment::SegmentTypeGeneric;
        // Loaded items already carry the calculated altitudes, so segments join their waypoints
        // and gates directly.
        if (type == FlightPathSegment::SegmentTypeGeneric && !_loadedMissionItems.isEmpty()) {
            const MissionItem *previous = nullptr;
            for (const MissionItem *item : std::as_const(_loadedMissionItems)) {
                // Other commands are passed over without breaking the chain: waypoint A, a camera
                // command and waypoint B give one segment from A to B.
                if (item->command() != MAV_CMD_NAV_WAYPOINT && item->command() != MAV_CMD_CONDITION_GATE) {
                    continue;
                }
                if (previous) {
                    addFlightPathSegment(type, previous->coordinate(), previous->param7(), item->coordinate(),
                                         item->param7());
                }
                previous = item;
            }
        } else {
            // In the calculated terrain mode the flight path is empty until the heights arrive,
            // and then no segment is added.
            for (qsizetype i = 0; i + 1 < _rgFlightPathCoordInfo.count(); i++) {
                const QGeoCoordinate &from = _rgFlightPathCoordInfo[i].coord;
                const QGeoCoordinate &to = _rgFlightPathCoordInfo[i + 1].coord;
                addFlightPathSegment(type, from, from.altitude(), to, to.altitude());
            }
        }
        break;
    }
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _updateFlightPathSegmentsDontCallDirectly - invalid _cameraCalc.distanceMode()"
            << _distanceModeName();
        break;
    }

    _flightPathSegments.endResetModel();

    // A count above zero at this point comes from the segments just added.
    if (terrainCollisionSegmentCount() != 0) {
        emit terrainCollisionChanged(true);
        _surveyAreaPolygon.setShowAltColor(true);
    }

    if (MissionController *controller = missionController()) {
        // The controller's terrain profile is drawn from the segments, so it is asked to
        // recalculate once they have been replaced.
        emit controller->recalcTerrainProfile();
    }
}

void TransectStyleComplexItem::_segmentTerrainCollisionChanged(bool collision)
{
    // The base class goes first, because the colour depends on the collision count after this
    // change.
    ComplexMissionItem::_segmentTerrainCollisionChanged(collision);
    _surveyAreaPolygon.setShowAltColor(terrainCollisionSegmentCount() != 0);
}

QList<const MissionItem *> TransectStyleComplexItem::_loadedCoordinateItems() const
{
    QList<const MissionItem *> coordinateItems;
    MissionCommandTree *tree = MissionCommandTree::instance();
    for (const MissionItem *item : _loadedMissionItems) {
        const MissionCommandUIInfo *uiInfo =
            tree ? tree->getUIInfo(controllerVehicle(), ZvtMAVLink::VehicleClassGeneric, item->command()) : nullptr;
        // Keeps the items the vehicle flies through, in mission order; a standalone coordinate is
        // not part of the path. The returned pointers are borrowed and stay usable only until the
        // loaded items are cleared.
        if (uiInfo && uiInfo->specifiesCoordinate() && !uiInfo->isStandaloneCoordinate()) {
            coordinateItems.append(item);
        }
    }
    return coordinateItems;
}

double TransectStyleComplexItem::_terrainModeEndAlt(bool entry) const
{
    // Without loaded items, the first or last point of the flight path supplies the altitude. An
    // empty path, as while terrain heights are awaited, gives NaN.
    if (_loadedMissionItems.isEmpty()) {
        if (_rgFlightPathCoordInfo.isEmpty()) {
            return qQNaN();
        }
        return (entry ? _rgFlightPathCoordInfo.first() : _rgFlightPathCoordInfo.last()).coord.altitude();
    }
    const QList<const MissionItem *> items = _loadedCoordinateItems();
    if (items.isEmpty()) {
        return qQNaN();
    }
    const double altitude = (entry ? items.first() : items.last())->param7();
    // In this mode the item's altitude is already above sea level, so no terrain height is added.
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain) {
        return altitude;
    }
    // Terrain frame: above the terrain at the end of the profile.
    const LegHeights heights =
        _rgPathHeightInfo.isEmpty() ? LegHeights() : (entry ? _rgPathHeightInfo.first() : _rgPathHeightInfo.last());
    // An item at 50 m over terrain at 410 m gives 460 m. With no heights the result is NaN, not an
    // altitude that lacks its terrain part.
    return heights.isEmpty() ? qQNaN() : altitude + (entry ? heights.first() : heights.last());
}

double TransectStyleComplexItem::amslEntryAlt() const
{
    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative: {
        MissionController *controller = missionController();
        // A home at 400 m and a distance of 50 m give 450 m. Without a controller the NaN carries
        // through the sum, which marks the altitude as unknown.
        const double homeAlt = controller ? controller->plannedHomePosition().altitude() : qQNaN();
        return homeAlt + _distanceToSurface();
    }
    case AltitudeModeAbsolute:
        return _distanceToSurface();
    case AltitudeModeCalcAboveTerrain:
    case AltitudeModeTerrainFrame:
        return _terrainModeEndAlt(true);
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: amslEntryAlt incorrect _cameraCalc.distanceMode" << _distanceModeName();
        return qQNaN();
    }
}

double TransectStyleComplexItem::amslExitAlt() const
{
    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative:
    case AltitudeModeAbsolute:
        // Entry and exit are equally high in these modes, so the exit reuses the entry's
        // calculation.
        return amslEntryAlt();
    case AltitudeModeCalcAboveTerrain:
    case AltitudeModeTerrainFrame:
        return _terrainModeEndAlt(false);
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: amslExitAlt incorrect _cameraCalc.distanceMode" << _distanceModeName();
        return qQNaN();
    }
}

double TransectStyleComplexItem::minAMSLAltitude() const
{
    // Only this mode has limits found from a varying path; they are NaN after a rebuild until they
    // have been worked out.
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain) {
        return _minAMSLAltitude;
    }
    double altitude = _distanceToSurface();
    if (_cameraCalc.distanceMode() == AltitudeModeRelative) {
        MissionController *controller = missionController();
        altitude += controller ? controller->plannedHomePosition().altitude() : qQNaN();
    }
    return altitude;
}

double TransectStyleComplexItem::maxAMSLAltitude() const
{
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain) {
        return _maxAMSLAltitude;
    }
    // Outside the calculated terrain mode there is a single altitude, so the highest equals the
    // lowest.
    return minAMSLAltitude();
}

TransectStyleComplexItem::ReadyForSaveState TransectStyleComplexItem::readyForSaveState() const
{
    // Missing user input is reported before missing terrain: a polygon needs three corners, and
    // the wizard must be finished.
    if (_surveyAreaPolygon.count() < 3 || wizardMode()) {
        return NotReadyForSaveData;
    }
    // Loaded mission items can be saved as they are, so terrain heights are awaited only when
    // there are none.
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain && _loadedMissionItems.isEmpty() &&
        _rgPathHeightInfo.isEmpty()) {
        return NotReadyForSaveTerrain;
    }
    return ReadyForSave;
}

void TransectStyleComplexItem::addKmlPlacemarks(KMLDomDocument &document)
{
    // Only the outline of the area is exported, not the transects. Its style is referenced by
    // name, so the document has to define a style with that name for it to take effect.
    QDomElement placemark = document.createPlacemark(QStringLiteral("Survey Area"), true);
    placemark.appendChild(_surveyAreaPolygon.toPolygonKML(document));
    document.addTextElement(placemark, QStringLiteral("styleUrl"),
                            QStringLiteral("#%1").arg(QStringLiteral("SurveyPolygonStyle")));
    document.appendChildToRoot(placemark);
}
