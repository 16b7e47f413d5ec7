/*
 * Turns a simple mission item into MissionItem objects and plan-file JSON, and reads it back from
 * a JSON object or a line of text. Saving goes through appendMissionItems, so file and mission
 * hold the same sequence of commands. Both loaders fill _missionItem first, then set the altitude
 * mode and facts if the item specifies an altitude, and leave the signals, sections and fact lists
 * to _finishLoad.
 */
#include "SimpleMissionItem.h"

#include "AltitudeMode.h"
#include "CameraSection.h"
#include "JsonHelper.h"
#include "SpeedSection.h"

#include <QtCore/QJsonValue>

#include <cmath>

// The item's MissionItems, its plan-file object and its text line.

namespace {
// JSON has no NaN, so an unknown altitude is written as null, while 12.5 stays a number. The
// loader turns it back with doubleOrNaN.
QJsonValue numberOrNull(double value)
{
    return std::isnan(value) ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}
} // namespace

// ---- Mission items, saving and loading

void SimpleMissionItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    // The counter runs on through the sections: an item numbered 5 leaves 6 as the next free
    // number, and the speed section takes its number from whatever the camera section leaves.
    int seqNum = sequenceNumber();
    auto *item = new MissionItem(_missionItem, missionItemParent);
    item->setSequenceNumber(seqNum++);
    items.append(item);
    _cameraSection->appendSectionItems(items, missionItemParent, seqNum);
    _speedSection->appendSectionItems(items, missionItemParent, seqNum);
}

void SimpleMissionItem::save(QJsonArray &missionItems)
{
    QList<MissionItem *> items;
    appendMissionItems(items, this);
    for (int i = 0; i < items.count(); i++) {
        QJsonObject json;
        items[i]->save(json);
        // The first entry is the item itself. The ones after it are section commands, which have
        // no altitude of their own.
        if (i == 0 && specifiesAltitude()) {
            json[QLatin1String(altitudeModeKey)] = _altitudeMode;
            json[QLatin1String(altitudeKey)] = numberOrNull(_altitudeFact.rawValue().toDouble());
            json[QLatin1String(amslAltAboveTerrainKey)] =
                numberOrNull(_amslAltAboveTerrainFact.rawValue().toDouble());
        }
        missionItems.append(json);
        // The copies were needed for writing only. Until the event loop deletes them they are
        // children of this item.
        items[i]->deleteLater();
    }
}

void SimpleMissionItem::_altitudeFromFrame()
{
    // A terrain-frame item stays terrain-relative; a relative one relative; anything else is absolute.
    switch (_missionItem.frame()) {
    case MAV_FRAME_GLOBAL_RELATIVE_ALT:
        _altitudeMode = AltitudeMode::AltitudeModeRelative;
        break;
    case MAV_FRAME_GLOBAL_TERRAIN_ALT:
        _altitudeMode = AltitudeMode::AltitudeModeTerrainFrame;
        break;
    default:
        _altitudeMode = AltitudeMode::AltitudeModeAbsolute;
        break;
    }
    // A relative frame with 50 in param7 gives relative mode and altitude 50. The frame tells
    // nothing about the terrain's height, so the AMSL value becomes NaN.
    _altitudeFact.setRawValue(_missionItem.param7());
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
}

void SimpleMissionItem::_finishLoad()
{
    _connectSignals();
    _updateOptionalSections();
    _rebuildTextFieldFacts();
    _rebuildNaNFacts();
    _rebuildComboBoxFacts();
    // The call is left out just for a home position that is not dirty; other items get it even
    // when their flag is already clear.
    if (!(homePosition() && !_dirty)) {
        setDirty(false);
    }
}

bool SimpleMissionItem::load(const QJsonObject &json, int sequenceNumber, QString &errorString)
{
    // The altitude keys are checked before anything changes, so that a refused object leaves the item as it was.
    const bool hasAltitudeKeys = json.contains(QLatin1String(altitudeModeKey)) ||
                                 json.contains(QLatin1String(altitudeKey)) ||
                                 json.contains(QLatin1String(amslAltAboveTerrainKey));
    // One altitude key is enough to require all three.
    if (hasAltitudeKeys) {
        const QList<JsonHelper::KeyValidateInfo> keys = {
            {altitudeModeKey, QJsonValue::Double, true},
            {altitudeKey, QJsonValue::Double, true},
            {amslAltAboveTerrainKey, QJsonValue::Double, true},
        };
        if (!JsonHelper::validateKeys(json, keys, errorString)) {
            return false;
        }
        const QJsonValue mode = json[QLatin1String(altitudeModeKey)];
        const double modeNumber = mode.toDouble(qQNaN());
        // A null mode becomes NaN, and NaN passes both comparisons, so isDouble has to refuse it.
        // AltitudeModeNone itself is out of range.
        if (!mode.isDouble() || modeNumber < double(AltitudeMode::AltitudeModeRelative) ||
            modeNumber >= double(AltitudeMode::AltitudeModeNone)) {
            errorString = tr("%1 is not a valid altitude mode: %2")
                              .arg(QLatin1String(altitudeModeKey),
                                   mode.isNull() ? QStringLiteral("null") : QString::number(modeNumber));
            return false;
        }
    }
    if (!_missionItem.load(json, sequenceNumber, errorString)) {
        return false;
    }
    if (specifiesAltitude()) {
        if (hasAltitudeKeys) {
            _altitudeMode = int(json[QLatin1String(altitudeModeKey)].toDouble());
            _altitudeFact.setRawValue(JsonHelper::doubleOrNaN(json[QLatin1String(altitudeKey)]));
            _amslAltAboveTerrainFact.setRawValue(JsonHelper::doubleOrNaN(json[QLatin1String(amslAltAboveTerrainKey)]));
        } else {
            // Without the keys, the frame and param7 decide.
            _altitudeFromFrame();
        }
    }
    _finishLoad();
    return true;
}

bool SimpleMissionItem::loadFromText(QTextStream &stream)
{
    if (!_missionItem.loadFromText(stream)) {
        return false;
    }
    if (specifiesAltitude()) {
        _altitudeFromFrame();
    }
    _finishLoad();
    return true;
}
