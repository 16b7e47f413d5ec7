/*
 * Keeps a fixed-wing landing pattern as a set of facts in which glide slope, landing distance and
 * the height between approach and landing have to agree. The slope is worked out from height and
 * distance in _calcGlideSlope, the distance from height and slope in _glideSlopeChanged, and
 * valueSetIsDistance tells the constructor which of them to start from. Loading and saving wrap
 * the base class's _load and _save, adding the version, the type and that flag. The drawn path is
 * rebuilt from the base class's coordinates, after which the controller is told to recalculate the
 * terrain profile.
 */
#include "FixedWingLandingComplexItem.h"

#include "ComplexMissionItemNames.h"
#include "FactMetaData.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

#include <cmath>

ZVT_LOGGING_CATEGORY(FixedWingLandingComplexItemLog, "FixedWingLandingComplexItemLog")

namespace {
constexpr double kDegToRad = M_PI / 180.0;
const QString kValueSetIsDistanceKey = QStringLiteral("valueSetIsDistance");
} // namespace

QMap<QString, FactMetaData *> FixedWingLandingComplexItem::_metaDataMap;

FixedWingLandingComplexItem::FixedWingLandingComplexItem(PlanMasterController *masterController, bool flyView)
    : LandingComplexItem(masterController, flyView)
{
    // The map is static, so the first item reads the JSON and later ones reuse it. Parenting the
    // metadata to the application keeps it alive after that first item is deleted.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/FWLandingPattern.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    // The name has to match a key in the JSON, since the map returns a null pointer for a key it
    // does not hold.
    auto makeFact = [this](const char *name) {
        return new Fact(settingsGroup, _metaDataMap.value(QString::fromLatin1(name)), this);
    };
    _landingDistanceFact = makeFact("LandingDistance");
    _finalApproachAltitudeFact = makeFact("FinalApproachAltitude");
    _useDoChangeSpeedFact = makeFact("UseDoChangeSpeed");
    _finalApproachSpeedFact = makeFact("FinalApproachSpeed");
    _loiterRadiusFact = makeFact("LoiterRadius");
    _loiterClockwiseFact = makeFact("LoiterClockwise");
    _landingHeadingFact = makeFact("LandingHeading");
    _landingAltitudeFact = makeFact("LandingAltitude");
    _glideSlopeFact = makeFact("GlideSlope");
    _useLoiterToAltFact = makeFact("UseLoiterToAlt");
    _stopTakingPhotosFact = makeFact("StopTakingPhotos");
    _stopTakingVideoFact = makeFact("StopTakingVideo");
    _valueSetIsDistanceFact = makeFact("ValueSetIsDistance");

    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/FWLandingPatternEditor.qml");
    _isIncomplete = false;
    // Comes after the facts are made, because the overridden getters return null until then.
    _init();

    (void)connect(_glideSlopeFact, &Fact::valueChanged, this, &FixedWingLandingComplexItem::_glideSlopeChanged);
    (void)connect(_valueSetIsDistanceFact, &Fact::valueChanged, this, &FixedWingLandingComplexItem::_setDirty);

    // Starts from whichever value is marked as set, so the other one is consistent with it before
    // the item is first shown.
    if (_valueSetIsDistanceFact->rawValue().toBool()) {
        _recalcFromHeadingAndDistanceChange();
    } else {
        _glideSlopeChanged();
    }
    // The steps above write to facts; clearing the flag last keeps a newly built item from
    // counting as edited.
    setDirty(false);
}

QString FixedWingLandingComplexItem::patternName() const
{
    // Only the first landing item in the list decides. With landings at positions 2 and 5, the one
    // at 5 finds the other first and is the alternate, while the one at 2 finds itself and gets
    // the ordinary name. That name is also used when there is no controller or no list.
    if (MissionController *controller = missionController()) {
        QmlObjectListModel *items = controller->visualItems();
        for (int i = 0; items && i < items->count(); ++i) {
            if (auto *landing = qobject_cast<LandingComplexItem *>(items->get(i))) {
                if (landing != this) {
                    return tr("Alternate Landing");
                }
                break;
            }
        }
    }
    return ComplexMissionItemNames::fixedWingLanding;
}

void FixedWingLandingComplexItem::moveLandingPosition(const QGeoCoordinate &coordinate)
{
    // Copied before the landing point changes, so that writing them back restores the same heading
    // and distance whatever setLandingCoordinate does to them.
    const QVariant heading = _landingHeadingFact->rawValue();
    const QVariant distance = _landingDistanceFact->rawValue();
    setLandingCoordinate(coordinate);
    _landingHeadingFact->setRawValue(heading);
    _landingDistanceFact->setRawValue(distance);
}

void FixedWingLandingComplexItem::_calcGlideSlope()
{
    // The slope is the angle whose tangent is height over distance: dropping 40 over a distance of
    // 400 gives atan(0.1), about 5.7 degrees. Both altitudes must use the same reference, as they
    // are simply subtracted.
    const double height =
        _finalApproachAltitudeFact->rawValue().toDouble() - _landingAltitudeFact->rawValue().toDouble();
    const double distance = _landingDistanceFact->rawValue().toDouble();
    _glideSlopeFact->setRawValue(std::atan(height / distance) / kDegToRad);
}

void FixedWingLandingComplexItem::_glideSlopeChanged()
{
    // While this flag is set, a slope written by _calcGlideSlope does not feed back into the
    // distance it was derived from.
    if (_ignoreRecalcSignals) {
        return;
    }
    const double height =
        _finalApproachAltitudeFact->rawValue().toDouble() - _landingAltitudeFact->rawValue().toDouble();
    const double slope = _glideSlopeFact->rawValue().toDouble();
    // The inverse of _calcGlideSlope: a height of 40 at 6 degrees needs about 381 of distance, and
    // at 3 degrees about 763.
    _landingDistanceFact->setRawValue(height / std::tan(slope * kDegToRad));
}

MissionItem *FixedWingLandingComplexItem::_createLandItem(int seqNum, bool altitudesAreRelative, double lat,
                                                          double lon, double alt, QObject *parent)
{
    // The zero parameters and both possible frames are ones that _isValidLandItem accepts, so a
    // later scan of plain items can recognise this command. Keep the two in step.
    return new MissionItem(seqNum, MAV_CMD_NAV_LAND,
                           altitudesAreRelative ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL, 0.0, 0.0, 0.0,
                           0.0, lat, lon, alt, true /* autoContinue */, false /* isCurrentItem */, parent);
}

void FixedWingLandingComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    // The counted segments are about to be deleted, so the count starts again from zero.
    if (terrainCollisionSegmentCount() != 0) {
        setTerrainCollisionSegmentCount(0);
    }

    // One model reset around the whole rebuild keeps attached views from reading a half-filled
    // list.
    _flightPathSegments.beginResetModel();
    _flightPathSegments.clearAndDeleteContents();
    const double entryAlt = amslEntryAlt();
    // With the loiter, the path first runs level to the slope start and only then descends; for an
    // entry at 140 and an exit at 100 the legs are 140 to 140 and 140 to 100. Without it, a single
    // leg descends straight from the final approach point.
    if (_useLoiterToAltFact->rawValue().toBool()) {
        addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, _finalApproachCoordinate, entryAlt,
                             _slopeStartCoordinate, entryAlt);
        addFlightPathSegment(FlightPathSegment::SegmentTypeLand, _slopeStartCoordinate, entryAlt, _landingCoordinate,
                             amslExitAlt());
    } else {
        addFlightPathSegment(FlightPathSegment::SegmentTypeLand, _finalApproachCoordinate, entryAlt,
                             _landingCoordinate, amslExitAlt());
    }
    _flightPathSegments.endResetModel();

    if (terrainCollisionSegmentCount() != 0) {
        emit terrainCollisionChanged(true);
    }
    if (MissionController *controller = missionController()) {
        emit controller->recalcTerrainProfile();
    }
}

bool FixedWingLandingComplexItem::load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> versionInfo = {{JsonHelper::jsonVersionKey, QJsonValue::Double, true}};
    if (!JsonHelper::validateKeys(complexObject, versionInfo, errorString)) {
        return false;
    }

    // A version that is not a whole number, such as 1.5, turns into 0 here and ends in the
    // unsupported error. Version 1 is loaded as distance-driven without looking for the flag,
    // whereas version 2 has to carry it.
    const int version = complexObject[QLatin1String(JsonHelper::jsonVersionKey)].toInt();
    if (version == 1) {
        _valueSetIsDistanceFact->setRawValue(true);
        return _load(complexObject, sequenceNumber, jsonComplexItemTypeValue, true /* useDeprecatedRelAltKeys */,
                     errorString);
    }
    if (version == 2) {
        const QList<JsonHelper::KeyValidateInfo> keyInfo = {{"valueSetIsDistance", QJsonValue::Bool, true}};
        if (!JsonHelper::validateKeys(complexObject, keyInfo, errorString)) {
            _ignoreRecalcSignals = false;
            return false;
        }
        _valueSetIsDistanceFact->setRawValue(complexObject[kValueSetIsDistanceKey].toBool());
        return _load(complexObject, sequenceNumber, jsonComplexItemTypeValue, false /* useDeprecatedRelAltKeys */,
                     errorString);
    }
    errorString = tr("%1 complex item version %2 not supported").arg(jsonComplexItemTypeValue).arg(version);
    _ignoreRecalcSignals = false;
    return false;
}

void FixedWingLandingComplexItem::save(QJsonArray &missionItems)
{
    QJsonObject saveObject = _save();
    // This number selects the branch in load(), so a change to the saved keys needs a new number
    // and a matching branch there.
    saveObject[QLatin1String(JsonHelper::jsonVersionKey)] = 2;
    saveObject[QStringLiteral("type")] = QStringLiteral("ComplexItem");
    saveObject[QStringLiteral("complexItemType")] = jsonComplexItemTypeValue;
    saveObject[kValueSetIsDistanceKey] = _valueSetIsDistanceFact->rawValue().toBool();
    missionItems.append(saveObject);
}

bool FixedWingLandingComplexItem::_isValidLandItem(const MissionItem &missionItem)
{
    // A land command with other settings, for example a param1 of 5, is not taken for a pattern,
    // since _createLandItem writes 0 there and the value would be lost.
    return missionItem.command() == MAV_CMD_NAV_LAND &&
           (missionItem.frame() == MAV_FRAME_GLOBAL || missionItem.frame() == MAV_FRAME_GLOBAL_RELATIVE_ALT) &&
           missionItem.param1() == 0 && missionItem.param2() == 0 && missionItem.param3() == 0 &&
           (missionItem.param4() == 0 || missionItem.param4() == 1);
}

LandingComplexItem *FixedWingLandingComplexItem::_createItem(PlanMasterController *masterController, bool flyView)
{
    return new FixedWingLandingComplexItem(masterController, flyView);
}

bool FixedWingLandingComplexItem::scanForItem(QmlObjectListModel *visualItems, bool flyView,
                                              PlanMasterController *masterController)
{
    // The base class does the scan; the two functions tell it which land command to accept and
    // which type to create.
    return _scanForItem(visualItems, flyView, masterController, _isValidLandItem, _createItem);
}
