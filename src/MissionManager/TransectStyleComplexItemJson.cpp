// The "TransectStyleComplexItem" object of the transect patterns' plan-file and preset objects.
#include "TransectStyleComplexItem.h"

#include "AltitudeMode.h"
#include "JsonHelper.h"
#include "MissionItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>

// Saves the settings, camera calculation, map points and mission items shared by the transect
// patterns, and restores them from a plan or a preset. Reading first brings an older object to the
// current key set, then validates it, then fills the members. A plan also restores the stored
// items, which appendMissionItems passes on in place of generated ones, so a loaded plan keeps its
// items until they are cleared. A preset takes over the settings alone. The camera calculation has
// to be loaded before the terrain settings, because its distance mode decides whether those are
// expected.
Q_DECLARE_LOGGING_CATEGORY(TransectStyleComplexItemLog)

using namespace AltitudeMode;

namespace {

/// The commands a transect pattern generates; loaded items with any other command are refused.
bool isGeneratedCommand(int command)
{
    // Keep this list in step with _buildAndAppendMissionItems: a new command generated there but
    // missing here would be saved into plans that then fail to load.
    return command == MAV_CMD_NAV_WAYPOINT || command == MAV_CMD_CONDITION_GATE ||
           command == MAV_CMD_DO_SET_CAM_TRIGG_DIST || command == MAV_CMD_IMAGE_START_CAPTURE;
}

} // namespace

void TransectStyleComplexItem::writeTransectStyleJson(QJsonObject &complexObject)
{
    QJsonObject transectObject;
    transectObject[QLatin1String(JsonHelper::jsonVersionKey)] = jsonVersion;
    transectObject[QLatin1String(turnAroundDistanceName)] = _turnAroundDistanceFact->rawValue().toDouble();
    transectObject[QLatin1String(cameraTriggerInTurnAroundName)] = _cameraTriggerInTurnAroundFact->rawValue().toBool();
    transectObject[QLatin1String(hoverAndCaptureName)] = _hoverAndCaptureFact->rawValue().toBool();
    transectObject[QLatin1String(refly90DegreesName)] = _refly90DegreesFact->rawValue().toBool();
    transectObject[QLatin1String(cameraShotsKey)] = _cameraShots;
    // The terrain settings are written for this one mode, and the reader requires them under the
    // same condition.
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain) {
        transectObject[QLatin1String(terrainAdjustToleranceName)] = _terrainAdjustToleranceFact->rawValue().toDouble();
        transectObject[QLatin1String(terrainAdjustMaxClimbRateName)] =
            _terrainAdjustMaxClimbRateFact->rawValue().toDouble();
        transectObject[QLatin1String(terrainAdjustMaxDescentRateName)] =
            _terrainAdjustMaxDescentRateFact->rawValue().toDouble();
        transectObject[QLatin1String(terrainFlightSpeedName)] = _vehicleSpeed;
    }

    QJsonObject cameraCalcObject;
    _cameraCalc.save(cameraCalcObject);
    // Assigning a QJsonObject stores its present value, so each nested object must be complete
    // before it is put into its parent.
    transectObject[QLatin1String(cameraCalcKey)] = cameraCalcObject;

    QJsonValue visualPoints;
    JsonHelper::saveGeoCoordinateArray(_visualTransectPoints, false, visualPoints);
    transectObject[QLatin1String(visualTransectPointsKey)] = visualPoints;

    // The items as they would go to the vehicle, numbered from the pattern's sequence number.
    QObject itemParent;
    QList<MissionItem *> items;
    appendMissionItems(items, &itemParent);
    QJsonArray itemsArray;
    for (const MissionItem *item : std::as_const(items)) {
        QJsonObject itemObject;
        item->save(itemObject);
        itemsArray.append(itemObject);
    }
    transectObject[QLatin1String(itemsKey)] = itemsArray;

    complexObject[QLatin1String(jsonObjectKey)] = transectObject;
}

// Returns false with errorString set by the step that failed. The caller's _ignoreRecalc guard
// matters throughout: a rebuild during the read would drop the mission items just loaded.
bool TransectStyleComplexItem::readTransectStyleJson(const QJsonObject &complexObject, bool forPresets,
                                                     QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> outerKeys = {{jsonObjectKey, QJsonValue::Object, true}};
    if (!JsonHelper::validateKeys(complexObject, outerKeys, errorString)) {
        return false;
    }
    // This is a copy, so the changes made for older versions do not reach the caller's object.
    QJsonObject transectObject = complexObject[QLatin1String(jsonObjectKey)].toObject();

    // Version 1 (and the versionless form) kept the terrain flag here and could lack the photo count.
    bool deprecatedFollowTerrain = false;
    const QJsonValue versionValue = transectObject.value(QLatin1String(JsonHelper::jsonVersionKey));
    const int version = versionValue.toInt(0);
    if (versionValue.isUndefined() || version == 0 || version == 1) {
        deprecatedFollowTerrain = transectObject.value(QLatin1String(followTerrainKey)).toBool(false);
        transectObject.remove(QLatin1String(followTerrainKey));
        if (!transectObject.contains(QLatin1String(cameraShotsKey))) {
            // The photo count is a required key below, so an older object that lacks it gets 0
            // instead of being refused.
            transectObject[QLatin1String(cameraShotsKey)] = 0;
        }
    } else if (version != jsonVersion) {
        // Reached for any other version number, for example 3, so a newer format is refused rather
        // than read by the rules of this one.
        errorString = tr("TransectStyleComplexItem version %1 not supported").arg(version);
        return false;
    }

    // Map points and items are required for a plan but optional for a preset, which has no use for
    // them.
    const QList<JsonHelper::KeyValidateInfo> keys = {
        {JsonHelper::jsonVersionKey, QJsonValue::Double, true},
        {turnAroundDistanceName, QJsonValue::Double, true},
        {cameraTriggerInTurnAroundName, QJsonValue::Bool, true},
        {hoverAndCaptureName, QJsonValue::Bool, true},
        {refly90DegreesName, QJsonValue::Bool, true},
        {cameraCalcKey, QJsonValue::Object, true},
        {visualTransectPointsKey, QJsonValue::Array, !forPresets},
        {itemsKey, QJsonValue::Array, !forPresets},
        {cameraShotsKey, QJsonValue::Double, true},
    };
    // Runs before any member is written, so a missing or mistyped key leaves the item as it was.
    if (!JsonHelper::validateKeys(transectObject, keys, errorString)) {
        return false;
    }

    if (!forPresets) {
        if (!JsonHelper::loadGeoCoordinateArray(transectObject[QLatin1String(visualTransectPointsKey)], false,
                                                _visualTransectPoints, errorString)) {
            return false;
        }
        // The ends of the stored path serve as entry and exit coordinate; an empty list gives
        // invalid coordinates.
        _coordinate = _visualTransectPoints.isEmpty() ? QGeoCoordinate()
                                                      : _visualTransectPoints.first().value<QGeoCoordinate>();
        _exitCoordinate = _visualTransectPoints.isEmpty() ? QGeoCoordinate()
                                                          : _visualTransectPoints.last().value<QGeoCoordinate>();
        _isIncomplete = false;

        _clearLoadedMissionItems();
        // Owns every item created below, including one that is refused before it reaches the list.
        _loadedMissionItemsParent = new QObject(this);
        const QJsonArray itemsArray = transectObject[QLatin1String(itemsKey)].toArray();
        for (const QJsonValue &itemValue : itemsArray) {
            auto *item = new MissionItem(_loadedMissionItemsParent);
            // The 0 is no lasting number: _appendLoadedMissionItems renumbers the copies from the
            // pattern's sequence number.
            bool loaded = item->load(itemValue.toObject(), 0, errorString);
            // A shared plan must not fly commands that its map does not show.
            if (loaded && !isGeneratedCommand(item->command())) {
                errorString = tr("TransectStyleComplexItem \"Items\" holds command %1, which the pattern does not "
                                 "generate")
                                  .arg(int(item->command()));
                loaded = false;
            }
            if (!loaded) {
                // Drops the items read so far, so that a failure at the third item does not leave
                // the first two behind as a shortened mission.
                _clearLoadedMissionItems();
                return false;
            }
            _loadedMissionItems.append(item);
        }
    }

    // Receives the terrain flag of the older format, which is no longer kept in this object.
    if (!_cameraCalc.load(transectObject[QLatin1String(cameraCalcKey)].toObject(), deprecatedFollowTerrain,
                          errorString, forPresets)) {
        return false;
    }

    _turnAroundDistanceFact->setRawValue(transectObject[QLatin1String(turnAroundDistanceName)].toDouble());
    _cameraTriggerInTurnAroundFact->setRawValue(transectObject[QLatin1String(cameraTriggerInTurnAroundName)].toBool());
    _hoverAndCaptureFact->setRawValue(transectObject[QLatin1String(hoverAndCaptureName)].toBool());
    _refly90DegreesFact->setRawValue(transectObject[QLatin1String(refly90DegreesName)].toBool());
    if (transectObject.contains(QLatin1String(cameraShotsKey))) {
        _cameraShots = transectObject[QLatin1String(cameraShotsKey)].toInt();
    }

    // Tests the mode that the camera calculation has just loaded, not the one in use before the
    // read.
    if (_cameraCalc.distanceMode() == AltitudeModeCalcAboveTerrain) {
        const QList<JsonHelper::KeyValidateInfo> terrainKeys = {
            {terrainAdjustToleranceName, QJsonValue::Double, true},
            {terrainAdjustMaxClimbRateName, QJsonValue::Double, true},
            {terrainAdjustMaxDescentRateName, QJsonValue::Double, true},
            {terrainFlightSpeedName, QJsonValue::Double, false},
        };
        if (!JsonHelper::validateKeys(transectObject, terrainKeys, errorString)) {
            return false;
        }
        _terrainAdjustToleranceFact->setRawValue(transectObject[QLatin1String(terrainAdjustToleranceName)].toDouble());
        _terrainAdjustMaxClimbRateFact->setRawValue(
            transectObject[QLatin1String(terrainAdjustMaxClimbRateName)].toDouble());
        _terrainAdjustMaxDescentRateFact->setRawValue(
            transectObject[QLatin1String(terrainAdjustMaxDescentRateName)].toDouble());
        if (transectObject.contains(QLatin1String(terrainFlightSpeedName))) {
            _vehicleSpeed = transectObject[QLatin1String(terrainFlightSpeedName)].toDouble();
        }
        if (!forPresets) {
            // NaN stands for "no altitude yet" and remains if no loaded item flies to a
            // coordinate. Altitudes of 120, 95 and 140 give a minimum of 120, 95, 95 and a maximum
            // of 120, 120, 140 after each step.
            _minAMSLAltitude = qQNaN();
            _maxAMSLAltitude = qQNaN();
            for (const MissionItem *item : _loadedCoordinateItems()) {
                // In this mode the items are generated in the global frame, so param7 already is
                // an AMSL altitude and needs no terrain lookup.
                const double altitude = item->param7();
                _minAMSLAltitude = qIsNaN(_minAMSLAltitude) ? altitude : qMin(_minAMSLAltitude, altitude);
                _maxAMSLAltitude = qIsNaN(_maxAMSLAltitude) ? altitude : qMax(_maxAMSLAltitude, altitude);
            }
        }
    }

    if (!forPresets) {
        if (_cameraCalc.distanceMode() == AltitudeModeTerrainFrame) {
            // Item altitudes in the terrain frame are heights above ground, so the AMSL values
            // depend on terrain heights that the plan does not hold. The announcements of the
            // other branch are therefore not made here.
            _queryMissionItemCoordHeights();
        } else {
            emit minAMSLAltitudeChanged(minAMSLAltitude());
            emit maxAMSLAltitudeChanged(maxAMSLAltitude());
            _amslEntryAltChanged();
            _amslExitAltChanged();
            // Only requests the segments, after the items, mode and altitude limits they depend on
            // are in place.
            emit _updateFlightPathSegmentsSignal();
        }
    }
    return true;
}
