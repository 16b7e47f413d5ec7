/*
 * Implements a VTOL landing that flies level to the landing point and descends there vertically.
 * The constructor builds the settings facts from JSON metadata, takes over the transition distance
 * and then lets the base class work out the coordinates. Loading checks the version here and
 * leaves the rest to the base class, and saving adds the keys that loading relies on. Scanning
 * hands the base class a test for the land command and a function that creates the pattern. That
 * test and _createLandItem describe the same command and have to change together.
 */
#include "VTOLLandingComplexItem.h"

#include "ComplexMissionItemNames.h"
#include "FactMetaData.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanViewSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Zvt.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>

#include <cmath>

ZVT_LOGGING_CATEGORY(VTOLLandingComplexItemLog, "VTOLLandingComplexItemLog")

VTOLLandingComplexItem::VTOLLandingComplexItem(PlanMasterController *masterController, bool flyView)
    : LandingComplexItem(masterController, flyView)
    , _metaDataMap(FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/VTOLLandingPattern.FactMetaData.json"),
                                                       this))
{
    // The accessors of the class return null until these lines have run, so the facts come before
    // _init() and the recalculation.
    _landingDistanceFact = _makeFact(QStringLiteral("LandingDistance"));
    _finalApproachAltitudeFact = _makeFact(QStringLiteral("FinalApproachAltitude"));
    _useDoChangeSpeedFact = _makeFact(QStringLiteral("UseDoChangeSpeed"));
    _finalApproachSpeedFact = _makeFact(QStringLiteral("FinalApproachSpeed"));
    _loiterRadiusFact = _makeFact(QStringLiteral("LoiterRadius"));
    _loiterClockwiseFact = _makeFact(QStringLiteral("LoiterClockwise"));
    _landingHeadingFact = _makeFact(QStringLiteral("LandingHeading"));
    _landingAltitudeFact = _makeFact(QStringLiteral("LandingAltitude"));
    _useLoiterToAltFact = _makeFact(QStringLiteral("UseLoiterToAlt"));
    _stopTakingPhotosFact = _makeFact(QStringLiteral("StopTakingPhotos"));
    _stopTakingVideoFact = _makeFact(QStringLiteral("StopTakingVideo"));

    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/VTOLLandingPatternEditor.qml");
    _isIncomplete = false;
    _init();

    // The landing distance is the distance the vehicle needs to finish its transition.
    FactMetaData *distanceMetaData = _landingDistanceFact->metaData();
    // Only a distance still at its default is replaced. With a default of 100 and a transition
    // distance of 300 it becomes 300, while a stored 250 stays. The metadata's default moves
    // along, so 300 then counts as the default.
    if (Zvt::fuzzyCompare(_landingDistanceFact->rawValue().toDouble(),
                               distanceMetaData->rawDefaultValue().toDouble())) {
        Fact *transitionDistance = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
        distanceMetaData->setRawDefaultValue(transitionDistance->rawValue());
        _landingDistanceFact->setRawValue(transitionDistance->rawValue());
        distanceMetaData->setRawMin(transitionDistance->rawMin());
    }

    _recalcFromHeadingAndDistanceChange();
    // Setting up the facts is not an edit by the user, so the new item starts unmodified.
    setDirty(false);
}

// The name must match a key of the JSON metadata exactly, because QMap::value returns a null
// pointer for a key it does not hold.
Fact *VTOLLandingComplexItem::_makeFact(const QString &name)
{
    return new Fact(settingsGroup, _metaDataMap.value(name), this);
}

// The name depends on the place in the mission, so it is worked out on each call. Of two landings
// the first gets the VTOL landing name and the second is the alternate. Without a controller, a
// list or a landing in it, the VTOL landing name is used.
QString VTOLLandingComplexItem::patternName() const
{
    // The first landing pattern of either kind in the mission is the landing, later ones are alternates.
    if (MissionController *controller = missionController()) {
        QmlObjectListModel *items = controller->visualItems();
        for (int i = 0; items && i < items->count(); i++) {
            if (auto *landing = qobject_cast<LandingComplexItem *>(items->get(i))) {
                if (landing != this) {
                    return tr("Alternate Landing");
                }
                break;
            }
        }
    }
    return ComplexMissionItemNames::vtolLanding;
}

MissionItem *VTOLLandingComplexItem::_createLandItem(int seqNum, bool altitudesAreRelative, double lat, double lon,
                                                     double alt, QObject *parent)
{
    // _isValidLandItem recognises exactly these parameters and two frames, which is how a written
    // landing is found again by a scan.
    return new MissionItem(seqNum, MAV_CMD_NAV_VTOL_LAND,
                           altitudesAreRelative ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL, 0.0, 0.0, 0.0,
                           qQNaN(), // yaw unchanged
                           lat, lon, alt, true /* autoContinue */, false /* isCurrentItem */, parent);
}

// Rebuilds the segments from the current coordinates and entry altitude: three with the loiter,
// where the level flight is split at the slope start, or two without it. The count of collisions
// is zeroed first, so a value other than zero at the end comes from the new segments.
void VTOLLandingComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    if (terrainCollisionSegmentCount() != 0) {
        setTerrainCollisionSegmentCount(0);
    }

    // Between the begin and end of the reset, views of the model do not see the half-built list.
    _flightPathSegments.beginResetModel();
    _flightPathSegments.clearAndDeleteContents();
    const double entryAlt = amslEntryAlt();
    if (_useLoiterToAltFact->rawValue().toBool()) {
        addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, entryAlt,
                             _slopeStartCoordinate, entryAlt);
        addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _slopeStartCoordinate, entryAlt,
                             _landingCoordinate, entryAlt);
    } else {
        addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, entryAlt,
                             _landingCoordinate, entryAlt);
    }
    // The vertical descent at the landing point.
    addFlightPathSegment(FlightPathSegment::SegmentTypeLand, _landingCoordinate, entryAlt, _landingCoordinate,
                         amslExitAlt());
    _flightPathSegments.endResetModel();

    if (terrainCollisionSegmentCount() != 0) {
        emit terrainCollisionChanged(true);
    }
    // The terrain profile belongs to the whole mission, so the controller is told to calculate it
    // again.
    if (MissionController *controller = missionController()) {
        emit controller->recalcTerrainProfile();
    }
}

bool VTOLLandingComplexItem::load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> versionInfo = {{JsonHelper::jsonVersionKey, QJsonValue::Double, true}};
    if (!JsonHelper::validateKeys(complexObject, versionInfo, errorString)) {
        return false;
    }
    const int version = complexObject[QLatin1String(JsonHelper::jsonVersionKey)].toInt();
    // QJsonValue::toInt gives 0 for a number that is not whole, so a version of 1.5 is refused as
    // well.
    if (version != 1) {
        errorString = tr("%1 complex item version %2 not supported").arg(jsonComplexItemTypeValue).arg(version);
        _ignoreRecalcSignals = false;
        return false;
    }
    return _load(complexObject, sequenceNumber, jsonComplexItemTypeValue, false /* useDeprecatedRelAltKeys */,
                 errorString);
}

void VTOLLandingComplexItem::save(QJsonArray &missionItems)
{
    QJsonObject saveObject = _save();
    // The version and the item type must stay in step with load(), which accepts only version 1.
    saveObject[QLatin1String(JsonHelper::jsonVersionKey)] = 1;
    saveObject[QStringLiteral("type")] = QStringLiteral("ComplexItem");
    saveObject[QStringLiteral("complexItemType")] = jsonComplexItemTypeValue;
    missionItems.append(saveObject);
}

bool VTOLLandingComplexItem::_isValidLandItem(const MissionItem &missionItem)
{
    // The match is strict so that replacing the plain item by a pattern loses nothing: a land
    // command with a yaw of 90 in the fourth parameter stays a plain item. NaN never equals
    // itself, hence std::isnan.
    return missionItem.command() == MAV_CMD_NAV_VTOL_LAND
           && (missionItem.frame() == MAV_FRAME_GLOBAL || missionItem.frame() == MAV_FRAME_GLOBAL_RELATIVE_ALT)
           && missionItem.param1() == 0 && missionItem.param2() == 0 && missionItem.param3() == 0
           && std::isnan(missionItem.param4());
}

// Passed as a function to _scanForItem, which can so create this class without knowing it.
LandingComplexItem *VTOLLandingComplexItem::_createItem(PlanMasterController *masterController, bool flyView)
{
    return new VTOLLandingComplexItem(masterController, flyView);
}

bool VTOLLandingComplexItem::scanForItem(QmlObjectListModel *visualItems, bool flyView,
                                         PlanMasterController *masterController)
{
    return _scanForItem(visualItems, flyView, masterController, _isValidLandItem, _createItem);
}
