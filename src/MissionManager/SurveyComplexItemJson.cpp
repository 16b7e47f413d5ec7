// The survey's plan-file object: version 5 as written, and the readers for versions 2 to 5.
#include "SurveyComplexItem.h"

#include "AltitudeMode.h"
#include "JsonHelper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

namespace {

// Shared by old and new formats at different depths: version 4 and 5 objects hold the angle and
// entry location at the top level, version 2 and 3 objects hold them inside the grid object.
const char *kAngle = "angle";
const char *kFlyAlternateTransects = "flyAlternateTransects";
const char *kSplitConcavePolygons = "splitConcavePolygons";
const char *kEntryLocation = "entryLocation";
// Used only to check that a version 2 or 3 object has the array. The points themselves are read
// and written by the polygon's own JSON methods.
const char *kPolygon = "polygon";
const char *kSurveyVersion = "version";

// Keys of the version 2 and 3 objects.
const char *kV3Grid = "grid";
const char *kV3Camera = "camera";
const char *kV3CameraTriggerDistance = "cameraTriggerDistance";
const char *kV3ManualGrid = "manualGrid";
const char *kV3FixedValueIsAltitude = "fixedValueIsAltitude";
const char *kV3HoverAndCapture = "hoverAndCapture";
const char *kV3Refly90Degrees = "refly90Degrees";
const char *kV3CameraTriggerInTurnaround = "cameraTriggerInTurnaround";
const char *kV3GridAltitude = "altitude";
const char *kV3GridRelativeAltitude = "relativeAltitude";
const char *kV3GridSpacing = "spacing";
const char *kV3TurnAroundDistance = "turnAroundDistance";
const char *kV3GroundResolution = "groundResolution";
const char *kV3FrontalOverlap = "imageFrontalOverlap";
const char *kV3SideOverlap = "imageSideOverlap";
const char *kV3SizeOverlap = "imageSizeOverlap";
const char *kV3SensorWidth = "sensorWidth";
const char *kV3SensorHeight = "sensorHeight";
const char *kV3ResolutionWidth = "resolutionWidth";
const char *kV3ResolutionHeight = "resolutionHeight";
const char *kV3FocalLength = "focalLength";
const char *kV3CameraName = "name";
const char *kV3Landscape = "orientationLandscape";
const char *kV3MinTriggerInterval = "minTriggerInterval";

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Collects the whole item into one object. The base writes first, so if it used one of the keys
// assigned below, the value set here would win. Keys added here need a matching entry in
// _loadV4V5, or they are lost on reload.
QJsonObject SurveyComplexItem::_saveToJson()
{
    QJsonObject saveObject;
    writeTransectStyleJson(saveObject);
    saveObject[key(kSurveyVersion)] = jsonVersion;
    saveObject[key(jsonTypeKey)] = key(jsonTypeComplexItemValue);
    saveObject[key(jsonComplexItemTypeKey)] = key(jsonComplexItemTypeValue);
    saveObject[key(kAngle)] = _gridAngleFact->rawValue().toDouble();
    saveObject[key(kFlyAlternateTransects)] = _flyAlternateTransectsFact->rawValue().toBool();
    saveObject[key(kSplitConcavePolygons)] = _splitConcavePolygonsFact->rawValue().toBool();
    saveObject[key(kEntryLocation)] = _entryPoint;
    _surveyAreaPolygon.saveToJson(saveObject);
    return saveObject;
}

void SurveyComplexItem::save(QJsonArray &missionItems)
{
    missionItems.append(_saveToJson());
}

// Picks the reader by version. Only the version key is checked here, because the other required
// keys differ from one version to the next.
bool SurveyComplexItem::load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    if (!JsonHelper::validateKeys(complexObject, {{kSurveyVersion, QJsonValue::Double, true}}, errorString)) {
        return false;
    }
    // toInt gives 0 for a number that is not whole, so a version of 4.5 becomes 0 and is refused
    // by the range check below.
    const int version = complexObject[key(kSurveyVersion)].toInt();
    if (version < 2 || version > jsonVersion) {
        errorString = tr("Survey items do not support version %1").arg(version);
        return false;
    }

    if (version >= 4) {
        if (!_loadV4V5(complexObject, sequenceNumber, errorString, version, false /* forPresets */)) {
            return false;
        }
        // The file's transect points and items stand as saved: nothing is generated.
        _recalcComplexDistance();
        // A count of zero after the read means there is no usable shot count yet, so it is worked
        // out now. A nonzero count is kept as it is.
        if (_cameraShots == 0) {
            _recalcCameraShots();
        }
        return true;
    }

    // A copy, because the argument is const and a version 2 object may need its type keys
    // rewritten.
    QJsonObject v3Object = complexObject;
    // Version 2 could put "survey" straight into the type key. It is turned into the later pair,
    // the general complex item type plus "survey" as the complex type, since _checkItemType
    // accepts nothing else.
    if (version == 2 && v3Object.contains(key(jsonTypeKey)) && v3Object[key(jsonTypeKey)].toString() == key(jsonComplexItemTypeValue)) {
        v3Object[key(jsonTypeKey)] = key(jsonTypeComplexItemValue);
        v3Object[key(jsonComplexItemTypeKey)] = key(jsonComplexItemTypeValue);
    }
    const bool success = _loadV3(v3Object, sequenceNumber, errorString);
    // The old formats are read as settings without transects, so these must be generated. _loadV3
    // has already lowered _ignoreRecalc by the time it returns, so the rebuild runs with the flag
    // off.
    if (success) {
        _rebuildTransects();
    }
    return success;
}

// Both keys must match. A missing key reads as an empty string, which fails the comparison and
// shows up as an empty part in the message.
bool SurveyComplexItem::_checkItemType(const QJsonObject &complexObject, QString &errorString) const
{
    const QString itemType = complexObject[key(jsonTypeKey)].toString();
    const QString complexType = complexObject[key(jsonComplexItemTypeKey)].toString();
    if (itemType != key(jsonTypeComplexItemValue) || complexType != key(jsonComplexItemTypeValue)) {
        errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                          .arg(QCoreApplication::applicationName(), itemType, complexType);
        return false;
    }
    return true;
}

// Reads in a fixed order: keys and type first, so that an object failing those checks changes
// nothing, then the polygon, the base settings and last the survey's own values.
bool SurveyComplexItem::_loadV4V5(const QJsonObject &complexObject, int sequenceNumber, QString &errorString,
                                  int version, bool forPresets)
{
    QList<JsonHelper::KeyValidateInfo> keyInfo{
        {jsonTypeKey, QJsonValue::String, true},
        {jsonComplexItemTypeKey, QJsonValue::String, true},
        {kEntryLocation, QJsonValue::Double, true},
        {kAngle, QJsonValue::Double, true},
        {kFlyAlternateTransects, QJsonValue::Bool, false},
    };
    // Version 4 objects do not have to carry this key. For them the fact is not touched further
    // down and keeps the value it had before the load.
    if (version == 5) {
        keyInfo.append({kSplitConcavePolygons, QJsonValue::Bool, true});
    }
    // The type check runs only once both type keys are known to be present and to be strings.
    if (!JsonHelper::validateKeys(complexObject, keyInfo, errorString) || !_checkItemType(complexObject, errorString)) {
        return false;
    }

    // The guard is cleared on every return from here on.
    struct Guard {
        // A reference, so the destructor lowers the item's own flag and not a copy. For presets
        // active is false and the flag is left untouched.
        bool &flag;
        bool active;
        ~Guard()
        {
            if (active) {
                flag = false;
            }
        }
    } guard{_ignoreRecalc, !forPresets};
    // A preset changes how an area is flown, not which area or where the item stands in the
    // mission, so the sequence number and polygon are skipped.
    if (!forPresets) {
        // Raised before the first setter, so the values arriving one by one do not each start a
        // recalculation from a half-loaded item.
        _ignoreRecalc = true;
        setSequenceNumber(sequenceNumber);
        if (!_surveyAreaPolygon.loadFromJson(complexObject, true /* required */, errorString)) {
            // Drops whatever a failed read may have left, so the item ends up with no area instead
            // of part of one.
            _surveyAreaPolygon.clear();
            return false;
        }
    }

    if (!readTransectStyleJson(complexObject, forPresets, errorString)) {
        return false;
    }

    _gridAngleFact->setRawValue(complexObject[key(kAngle)].toDouble());
    _flyAlternateTransectsFact->setRawValue(complexObject[key(kFlyAlternateTransects)].toBool(false));
    if (version == 5) {
        _splitConcavePolygonsFact->setRawValue(complexObject[key(kSplitConcavePolygons)].toBool());
    }
    _entryPoint = complexObject[key(kEntryLocation)].toInt();
    return true;
}

// Translates the version 2 and 3 layout into today's facts. The caller has to rebuild the
// transects after success, as nothing here creates them.
bool SurveyComplexItem::_loadV3(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> mainKeys{
        {jsonTypeKey, QJsonValue::String, true},
        {jsonComplexItemTypeKey, QJsonValue::String, true},
        {kPolygon, QJsonValue::Array, true},
        {kV3Grid, QJsonValue::Object, true},
        {kV3Camera, QJsonValue::Object, false},
        {kV3CameraTriggerDistance, QJsonValue::Double, true},
        {kV3ManualGrid, QJsonValue::Bool, true},
        {kV3FixedValueIsAltitude, QJsonValue::Bool, true},
        {kV3HoverAndCapture, QJsonValue::Bool, false},
        {kV3Refly90Degrees, QJsonValue::Bool, false},
        {kV3CameraTriggerInTurnaround, QJsonValue::Bool, false},
    };
    if (!JsonHelper::validateKeys(complexObject, mainKeys, errorString) || !_checkItemType(complexObject, errorString)) {
        return false;
    }

    // There is no guard object here: each return below lowers the flag by hand. A new early return
    // must do the same, or the item would stop recalculating.
    _ignoreRecalc = true;
    setSequenceNumber(sequenceNumber);

    _hoverAndCaptureFact->setRawValue(complexObject[key(kV3HoverAndCapture)].toBool(false));
    _refly90DegreesFact->setRawValue(complexObject[key(kV3Refly90Degrees)].toBool(false));
    // Missing means true here, while the two optional flags above default to false.
    _cameraTriggerInTurnAroundFact->setRawValue(complexObject[key(kV3CameraTriggerInTurnaround)].toBool(true));
    _cameraCalc.valueSetIsDistance()->setRawValue(complexObject[key(kV3FixedValueIsAltitude)].toBool());
    const bool manualGrid = complexObject[key(kV3ManualGrid)].toBool();

    const QJsonObject gridObject = complexObject[key(kV3Grid)].toObject();
    const QList<JsonHelper::KeyValidateInfo> gridKeys{
        {kV3GridAltitude, QJsonValue::Double, true},
        {kV3GridRelativeAltitude, QJsonValue::Bool, true},
        {kAngle, QJsonValue::Double, true},
        {kV3GridSpacing, QJsonValue::Double, true},
        {kEntryLocation, QJsonValue::Double, false},
        {kV3TurnAroundDistance, QJsonValue::Double, true},
    };
    // The nested object gets its own check, because the first one only established that the grid
    // key holds an object.
    if (!JsonHelper::validateKeys(gridObject, gridKeys, errorString)) {
        _ignoreRecalc = false;
        return false;
    }
    _gridAngleFact->setRawValue(gridObject[key(kAngle)].toDouble());
    _turnAroundDistanceFact->setRawValue(gridObject[key(kV3TurnAroundDistance)].toDouble());
    // Without the key the entry point is 1, which makes adjustToEntryPoint reverse the order of
    // the transects but not the points within each.
    _entryPoint = gridObject.contains(key(kEntryLocation)) ? gridObject[key(kEntryLocation)].toInt() : 1;
    _cameraCalc.distanceToSurface()->setRawValue(gridObject[key(kV3GridAltitude)].toDouble());
    // The old format has a single flag for the altitude reference, so just two of the altitude
    // modes can result from it.
    _cameraCalc.setDistanceMode(gridObject[key(kV3GridRelativeAltitude)].toBool()
                                    ? int(AltitudeMode::AltitudeModeRelative)
                                    : int(AltitudeMode::AltitudeModeAbsolute));
    // Line spacing comes from the grid object but the trigger distance from the top level. A
    // spacing of 30 and a trigger distance of 25 give a side footprint of 30 and a frontal one of
    // 25.
    _cameraCalc.adjustedFootprintSide()->setRawValue(gridObject[key(kV3GridSpacing)].toDouble());
    _cameraCalc.adjustedFootprintFrontal()->setRawValue(complexObject[key(kV3CameraTriggerDistance)].toDouble());

    // A manual grid ignores the camera object even when there is one. Otherwise the object is
    // required, which the key list cannot express, so _loadV3Camera tests for it.
    if (manualGrid) {
        _cameraCalc.setCameraBrand(CameraCalc::manualCameraName());
    } else if (!_loadV3Camera(complexObject, errorString)) {
        _ignoreRecalc = false;
        return false;
    }

    const bool success = _surveyAreaPolygon.loadFromJson(complexObject, true /* required */, errorString);
    if (!success) {
        _surveyAreaPolygon.clear();
    }
    // Lowered on success and failure alike, and before returning, because load starts the rebuild
    // straight after a successful read.
    _ignoreRecalc = false;
    return success;
}

// Runs while _ignoreRecalc is raised. On failure it only sets errorString and returns false;
// lowering the flag is left to _loadV3.
bool SurveyComplexItem::_loadV3Camera(const QJsonObject &v3Object, QString &errorString)
{
    if (!v3Object.contains(key(kV3Camera))) {
        errorString = tr("%1 but %2 object is missing").arg(QStringLiteral("manualGrid = false"), key(kV3Camera));
        return false;
    }
    QJsonObject cameraObject = v3Object[key(kV3Camera)].toObject();
    // Some objects name the side overlap differently. The value is moved to the usual key before
    // the check below, which requires that key. If both are present, the value under
    // imageSizeOverlap replaces the other.
    if (cameraObject.contains(key(kV3SizeOverlap))) {
        const QJsonValue sideOverlap = cameraObject.value(key(kV3SizeOverlap));
        cameraObject.insert(key(kV3SideOverlap), sideOverlap);
        cameraObject.remove(key(kV3SizeOverlap));
    }
    const QList<JsonHelper::KeyValidateInfo> cameraKeys{
        {kV3GroundResolution, QJsonValue::Double, true},
        {kV3FrontalOverlap, QJsonValue::Double, true},
        {kV3SideOverlap, QJsonValue::Double, true},
        {kV3SensorWidth, QJsonValue::Double, true},
        {kV3SensorHeight, QJsonValue::Double, true},
        {kV3ResolutionWidth, QJsonValue::Double, true},
        {kV3ResolutionHeight, QJsonValue::Double, true},
        {kV3FocalLength, QJsonValue::Double, true},
        {kV3CameraName, QJsonValue::String, true},
        {kV3Landscape, QJsonValue::Bool, true},
        {kV3MinTriggerInterval, QJsonValue::Double, false},
    };
    if (!JsonHelper::validateKeys(cameraObject, cameraKeys, errorString)) {
        return false;
    }
    _cameraCalc.landscape()->setRawValue(cameraObject[key(kV3Landscape)].toBool());
    _cameraCalc.frontalOverlap()->setRawValue(cameraObject[key(kV3FrontalOverlap)].toInt());
    _cameraCalc.sideOverlap()->setRawValue(cameraObject[key(kV3SideOverlap)].toInt());
    _cameraCalc.sensorWidth()->setRawValue(cameraObject[key(kV3SensorWidth)].toDouble());
    _cameraCalc.sensorHeight()->setRawValue(cameraObject[key(kV3SensorHeight)].toDouble());
    _cameraCalc.focalLength()->setRawValue(cameraObject[key(kV3FocalLength)].toDouble());
    _cameraCalc.imageWidth()->setRawValue(cameraObject[key(kV3ResolutionWidth)].toInt());
    _cameraCalc.imageHeight()->setRawValue(cameraObject[key(kV3ResolutionHeight)].toInt());
    // Optional in the key list, so a camera without it gets an interval of 0.
    _cameraCalc.minTriggerInterval()->setRawValue(cameraObject[key(kV3MinTriggerInterval)].toDouble(0));
    _cameraCalc.imageDensity()->setRawValue(cameraObject[key(kV3GroundResolution)].toDouble());
    // None of the keys read here supplies this, so it is set outright and does not keep the value
    // of an earlier camera.
    _cameraCalc.fixedOrientation()->setRawValue(false);
    _cameraCalc.setCameraNameFromLegacyLoad(cameraObject[key(kV3CameraName)].toString());
    return true;
}
