/*
 * Turns a centre line and a width into a corridor outline and a set of parallel transects. A
 * change of either input rebuilds the survey polygon, and _rebuildTransectsPhase1 offsets the line
 * once per transect, orders the results by entry point and flips every second one into a zigzag.
 * Spacing and trigger distance come from the camera calculation. Plan files and presets share one
 * JSON form and one loader, _load, where a flag decides whether the corridor line and the
 * numbering are read too. _ignoreRecalc holds back transect building while a plan is being read.
 */
#include "CorridorScanComplexItem.h"

#include "AppSettings.h"
#include "CameraCalc.h"
#include "ComplexMissionItemNames.h"
#include "JsonHelper.h"
#include "SettingsFact.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(CorridorScanComplexItemLog, "CorridorScanComplexItemLog")

namespace {

// Each name is a key in saved plans and presets, and the first also finds the width's metadata, so
// renaming one makes stored items fail to load.
const char *kCorridorWidth = "CorridorWidth";
const char *kEntryPoint = "EntryPoint";

// Filled on first use and then shared; the application object as parent keeps the metadata alive
// for later items.
QMap<QString, FactMetaData *> &metaDataMap()
{
    static QMap<QString, FactMetaData *> map;
    if (map.isEmpty()) {
        map = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CorridorScan.SettingsGroup.json"),
                                                  QCoreApplication::instance());
    }
    return map;
}

// Flies the transect the other way; it still begins with its entry and ends with its exit.
void reverseTransect(QList<TransectCoord> &transect)
{
    // Reversing alone would leave the exit in front. Swapping the two kinds restores entry before
    // exit, while interior and turnaround points keep theirs because they mean the same both ways.
    std::reverse(transect.begin(), transect.end());
    for (TransectCoord &entry : transect) {
        if (entry.kind == KindTransectEntry) {
            entry.kind = KindTransectExit;
        } else if (entry.kind == KindTransectExit) {
            entry.kind = KindTransectEntry;
        }
    }
}

} // namespace

CorridorScanComplexItem::CorridorScanComplexItem(PlanMasterController *masterController, bool flyView,
                                                 const QString &kmlOrShpFile)
    : TransectStyleComplexItem(masterController, flyView, QString::fromLatin1(settingsGroup))
    , _corridorWidthFact(SettingsFact::fromMetaDataMap(QString::fromLatin1(settingsGroup), metaDataMap(), kCorridorWidth))
{
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/CorridorScanEditor.qml");

    // A camera that is not manual and has valueSetIsDistance set keeps its own distance; otherwise
    // the item starts at the default altitude from the application settings.
    if (_cameraCalc.isManualCamera() || !_cameraCalc.valueSetIsDistance()->rawValue().toBool()) {
        _cameraCalc.distanceToSurface()->setRawValue(
            SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue());
    }

    // Width and path both shape the outline, so each marks the item dirty and rebuilds the
    // polygon.
    connect(_corridorWidthFact.get(), &Fact::valueChanged, this, &CorridorScanComplexItem::_setDirty);
    connect(_corridorWidthFact.get(), &Fact::valueChanged, this, &CorridorScanComplexItem::_rebuildCorridorPolygon);
    connect(&_corridorPolyline, &ZvtMapPolyline::pathChanged, this, &CorridorScanComplexItem::_setDirty);
    connect(&_corridorPolyline, &ZvtMapPolyline::pathChanged, this, &CorridorScanComplexItem::_rebuildCorridorPolygon);
    connect(&_corridorPolyline, &ZvtMapPolyline::dirtyChanged, this, &CorridorScanComplexItem::_polylineDirtyChanged);
    connect(&_corridorPolyline, &ZvtMapPolyline::countChanged, this,
            &CorridorScanComplexItem::_updateSpecifiesCoordinate);
    connect(&_corridorPolyline, &ZvtMapPolyline::isValidChanged, this, &CorridorScanComplexItem::_updateWizardMode);
    connect(&_corridorPolyline, &ZvtMapPolyline::traceModeChanged, this, &CorridorScanComplexItem::_updateWizardMode);
    connect(&_corridorPolyline, &ZvtMapPolyline::isValidChanged, this,
            &CorridorScanComplexItem::specifiesCoordinateChanged);

    _updateSpecifiesCoordinate();

    // Loaded after the connections are made, so the outline and specifiesCoordinate follow the
    // imported path through the same signals as an edit.
    if (!kmlOrShpFile.isEmpty()) {
        _corridorPolyline.loadKMLOrSHPFile(kmlOrShpFile);
        _corridorPolyline.setDirty(false);
    }
    // Comes last because the signals during the import mark the item dirty, and a newly made item
    // should start without unsaved edits.
    setDirty(false);
}

CorridorScanComplexItem::~CorridorScanComplexItem() = default;

Fact *CorridorScanComplexItem::corridorWidth()
{
    return _corridorWidthFact.get();
}

QString CorridorScanComplexItem::patternName() const
{
    return ComplexMissionItemNames::corridorScan;
}

double CorridorScanComplexItem::_transectSpacing() const
{
    // NaN compares false with everything and needs its own test. The 100000 m substitute makes
    // _transectCount return 1: a 50 m corridor gives ceil(50 / 100000) = 1.
    const double spacing = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    // A spacing this small (or none) would make a transect every few centimetres: one pass instead.
    return spacing < 0.5 || std::isnan(spacing) ? 100000.0 : spacing;
}

int CorridorScanComplexItem::_transectCount() const
{
    const double width = _corridorWidthFact->rawValue().toDouble();
    // Written as a negation so that a NaN width also ends in a single pass.
    if (!(width > 0)) {
        return 1;
    }
    // Rounded up so that the last strip is covered: 50 m at 20 m spacing is 2.5, so 3 transects.
    // The limit is tested while the count is still a double, before a huge value could overflow
    // the int.
    const double count = std::ceil(width / _transectSpacing());
    if (count > maxTransectCount) {
        qCWarning(CorridorScanComplexItemLog) << "corridor of" << width << "m needs" << count << "transects, using"
                                              << maxTransectCount;
        return maxTransectCount;
    }
    return int(count);
}

// In seconds: 20 m between triggers at 5 m/s gives 4. An unknown or zero speed gives 0 instead of
// a division by zero.
double CorridorScanComplexItem::timeBetweenShots() const
{
    const double speed = _vehicleSpeed;
    if (speed == 0 || std::isnan(speed)) {
        return 0;
    }
    return _triggerDistance() / speed;
}

// Passed on one way: the line becoming clean must not hide other unsaved edits of the item.
void CorridorScanComplexItem::_polylineDirtyChanged(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}

void CorridorScanComplexItem::_rebuildCorridorPolygon()
{
    // One point has no direction to offset from, so the old outline is removed instead of left
    // behind.
    if (_corridorPolyline.count() < 2) {
        _surveyAreaPolygon.clear();
        return;
    }
    const double halfWidth = _corridorWidthFact->rawValue().toDouble() / 2;
    QList<QGeoCoordinate> vertices = _corridorPolyline.offsetPolyline(halfWidth);
    QList<QGeoCoordinate> right = _corridorPolyline.offsetPolyline(-halfWidth);
    // The outline runs out along one side and back along the other. With sides L1 L2 and R1 R2 the
    // ring is L1 L2 R2 R1; unreversed, L2 to R1 would cut across the corridor.
    std::reverse(right.begin(), right.end());
    vertices.append(right);
    _surveyAreaPolygon.clear();
    _surveyAreaPolygon.appendVertices(vertices);
}

void CorridorScanComplexItem::_updateWizardMode()
{
    // Both conditions are needed: while the user is still tracing, the line can already be valid
    // with two points. Nothing here turns the wizard back on.
    if (_corridorPolyline.isValid() && !_corridorPolyline.traceMode()) {
        setWizardMode(false);
    }
}

void CorridorScanComplexItem::_updateSpecifiesCoordinate()
{
    const bool specifies = _corridorPolyline.count() > 1;
    // Signals when the line passes between one and two points; a third or fourth point changes
    // nothing.
    if (specifies != _specifiesCoordinate) {
        _specifiesCoordinate = specifies;
        emit specifiesCoordinateChanged();
    }
}

void CorridorScanComplexItem::rotateEntryPoint()
{
    // Steps through 0, 1, 2, 3 and back to 0, the four corners where the corridor can be entered.
    _entryPoint = _entryPoint >= 3 ? 0 : _entryPoint + 1;
    // The entry point is saved with the item: a change that is not marked would be neither autosaved nor sent.
    _markEdited();
    // Called directly because the entry point is a plain int with no change signal to trigger it.
    _rebuildTransects();
}

void CorridorScanComplexItem::_rebuildTransectsPhase1()
{
    // While a plan is read, line, width and entry point do not yet belong together. Returning
    // before the clear below also leaves loaded mission items in place.
    if (_ignoreRecalc) {
        return;
    }
    _clearLoadedMissionItems();
    if (_corridorPolyline.count() < 2) {
        return;
    }

    const double width = _corridorWidthFact->rawValue().toDouble();
    const double spacing = _transectSpacing();
    const int count = _transectCount();
    const bool turnaround = _hasTurnaround();
    const double turnaroundDistance = _turnAroundDistanceFact->rawValue().toDouble();

    QList<QList<TransectCoord>> transects;
    for (int i = 0; i < count; i++) {
        // Starts half a spacing inside one edge and moves across: 60 m at 20 m spacing gives
        // offsets 20, 0 and -20. A single transect follows the centre line, since the 100000 m
        // substitute spacing would put it about 50 km away.
        const double offset = count == 1 ? 0 : width / 2 - (spacing / 2 + i * spacing);
        const QList<QGeoCoordinate> vertices = _corridorPolyline.offsetPolyline(offset);
        // The turnaround step below reads the second vertex, so an offset that leaves fewer than
        // two is dropped. The result can hold fewer transects than _transectCount reports.
        if (vertices.count() < 2) {
            continue;
        }
        QList<TransectCoord> transect;
        for (qsizetype v = 0; v < vertices.count(); v++) {
            const int kind = v == 0 ? KindTransectEntry : v == vertices.count() - 1 ? KindTransectExit : KindInterior;
            transect.append({vertices[v], kind});
        }
        if (turnaround) {
            const QGeoCoordinate &first = vertices.first();
            // The azimuth points into the transect and the negative distance goes the opposite
            // way: 30 m puts the point 30 m before the entry, in line with the first leg.
            QGeoCoordinate before = first.atDistanceAndAzimuth(-turnaroundDistance, first.azimuthTo(vertices[1]));
            // NaN is how QGeoCoordinate stands for no altitude, so the turnaround point carries a
            // position only.
            before.setAltitude(qQNaN());
            const QGeoCoordinate &last = vertices.last();
            QGeoCoordinate after =
                last.atDistanceAndAzimuth(-turnaroundDistance, last.azimuthTo(vertices[vertices.count() - 2]));
            after.setAltitude(qQNaN());
            // Placed outside the entry and exit, which stay at the ends of the corridor itself.
            transect.prepend({before, KindTurnaround});
            transect.append({after, KindTurnaround});
        }
        transects.append(transect);
    }

    // Entry 1 starts at the other edge, entry 2 at the other end of the line, and entry 3 combines
    // both.
    if (_entryPoint == 1 || _entryPoint == 3) {
        std::reverse(transects.begin(), transects.end());
    }
    if (_entryPoint == 2 || _entryPoint == 3) {
        for (QList<TransectCoord> &transect : transects) {
            reverseTransect(transect);
        }
    }
    // Makes each transect start at the end where the one before it stopped. It has to follow the
    // reordering: with two transects, flipping first would make entry 1 begin with a reversed
    // line, which is the path of entry 3.
    for (qsizetype i = 1; i < transects.count(); i += 2) {
        reverseTransect(transects[i]);
    }
    _transects.append(transects);
}

void CorridorScanComplexItem::_recalcCameraShots()
{
    const double triggerDistance = _triggerDistance();
    double shots = 0;
    if (triggerDistance > 0) {
        // With triggering in turnarounds, photos run along the whole flown distance. Otherwise
        // each pass is rounded up by itself: a 1000 m line with 30 m triggers needs 34 photos, so
        // 3 transects need 102. The centre line's length stands in for every transect, though
        // offset lines differ on bends.
        if (_cameraTriggerInTurnAroundFact->rawValue().toBool()) {
            shots = std::ceil(complexDistance() / triggerDistance);
        } else {
            shots = _transectCount() * std::ceil(_corridorPolyline.length() / triggerDistance);
        }
    }
    _cameraShots = cameraShotCount(shots);
    emit cameraShotsChanged();
}

QJsonObject CorridorScanComplexItem::_saveToJson()
{
    QJsonObject saveObject;
    writeTransectStyleJson(saveObject);
    saveObject[JsonHelper::jsonVersionKey] = jsonVersion;
    saveObject[jsonTypeKey] = jsonTypeComplexItemValue;
    saveObject[jsonComplexItemTypeKey] = jsonComplexItemTypeValue;
    saveObject[kCorridorWidth] = _corridorWidthFact->rawValue().toDouble();
    saveObject[kEntryPoint] = _entryPoint;
    // Also written into presets, where _load requires the key but leaves the corridor line on the
    // map unchanged.
    _corridorPolyline.saveToJson(saveObject);
    return saveObject;
}

void CorridorScanComplexItem::save(QJsonArray &planItems)
{
    planItems.append(_saveToJson());
}

void CorridorScanComplexItem::savePreset(const QString &name)
{
    writePresetJson(name, _saveToJson());
}

void CorridorScanComplexItem::loadPreset(const QString &name)
{
    QString errorString;
    // An unknown name reads as an empty object, which lacks the required keys, so it ends in this
    // message. The sequence number 0 is not used for presets.
    if (!_load(readPresetJson(name), 0, true, errorString)) {
        ZvtAppServices::instance()->showAppMessage(
            QStringLiteral("Internal Error: Preset load failed. Name: %1 Error: %2").arg(name, errorString), QString());
    }
    // Recalculation is not held back for presets, so changes during the load may have built
    // transects with the old entry point, which is set last. This pass uses the final values.
    _rebuildTransects();
}

bool CorridorScanComplexItem::load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    return _load(complexObject, sequenceNumber, false, errorString);
}

bool CorridorScanComplexItem::_load(const QJsonObject &complexObject, int sequenceNumber, bool forPresets,
                                    QString &errorString)
{
    if (!forPresets) {
        _ignoreRecalc = true;
    }
    // The checks sit in a lambda so that each early return still reaches the single reset of
    // _ignoreRecalc below; if it stayed set, the transects would stop following edits.
    const bool ok = [&]() {
        const QList<JsonHelper::KeyValidateInfo> keyInfo = {
            {JsonHelper::jsonVersionKey, QJsonValue::Double, true},
            {jsonTypeKey, QJsonValue::String, true},
            {jsonComplexItemTypeKey, QJsonValue::String, true},
            {kCorridorWidth, QJsonValue::Double, true},
            {kEntryPoint, QJsonValue::Double, true},
            {ZvtMapPolyline::jsonPolylineKey, QJsonValue::Array, true},
        };
        if (!JsonHelper::validateKeys(complexObject, keyInfo, errorString)) {
            return false;
        }
        const QString itemType = complexObject[jsonTypeKey].toString();
        const QString complexType = complexObject[jsonComplexItemTypeKey].toString();
        if (itemType != jsonTypeComplexItemValue || complexType != jsonComplexItemTypeValue) {
            errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                              .arg(QCoreApplication::applicationName(), itemType, complexType);
            return false;
        }
        const int version = complexObject[JsonHelper::jsonVersionKey].toInt();
        if (version != jsonVersion) {
            errorString = tr("%1 complex item version %2 not supported")
                              .arg(QString::fromLatin1(jsonComplexItemTypeValue))
                              .arg(version);
            return false;
        }
        const double width = complexObject[kCorridorWidth].toDouble();
        // Width and entry point are checked before anything is stored, so a bad value leaves the
        // item as it was. A width of 0 is accepted and flies as one pass.
        if (!std::isfinite(width) || width < 0) {
            errorString = tr("%1 is not a valid corridor width").arg(width);
            return false;
        }
        // A number that is not whole, such as 1.5, falls back to -1 and is refused; the message
        // reads it as a double and so shows 1.5.
        const int entryPoint = complexObject[kEntryPoint].toInt(-1);
        if (entryPoint < 0 || entryPoint > 3) {
            errorString = tr("%1 is not a valid entry point").arg(complexObject[kEntryPoint].toDouble());
            return false;
        }
        // A preset carries settings only: the corridor already drawn and its place in the mission
        // are kept.
        if (!forPresets) {
            if (!_corridorPolyline.loadFromJson(complexObject, true, errorString)) {
                return false;
            }
            setSequenceNumber(sequenceNumber);
        }
        if (!readTransectStyleJson(complexObject, forPresets, errorString)) {
            return false;
        }
        _corridorWidthFact->setRawValue(width);
        _entryPoint = entryPoint;
        return true;
    }();
    _ignoreRecalc = false;
    if (!ok) {
        return false;
    }
    // Goes before the shot count, which reads the distance when photos are also taken in
    // turnarounds.
    _recalcComplexDistance();
    // A count that is already there is kept; it is worked out only while still 0.
    if (_cameraShots == 0) {
        _recalcCameraShots();
    }
    return true;
}
