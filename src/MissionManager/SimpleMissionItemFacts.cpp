/*
 * Builds the metadata behind a simple mission item's facts and fills the three fact lists of its
 * editor: text fields, NaN values and combo boxes. The static metadata is made once and attached
 * to every item. Each list builder clears its list, then either shows raw values or lets a
 * predicate pick from the seven parameters of the command's UI info. All of them rename and
 * re-equip the same seven parameter facts, so the lists belong together and are rebuilt together
 * when the command or the raw-edit state changes.
 */
#include "SimpleMissionItem.h"

#include "FactMetaData.h"
#include "MissionCmdParamInfo.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "QmlObjectListModel.h"

#include <QtCore/QCoreApplication>

// The metadata of the item's facts and the parameter lists of the editor.

namespace {
// The position in the table is the frame's raw value, because the enum values are filled from the
// loop counter: entry 3 is MAV_FRAME_GLOBAL_RELATIVE_ALT, entry 10 MAV_FRAME_GLOBAL_TERRAIN_ALT.
// Leaving out or moving a name would shift the ones after it.
const char *const kFrameNames[] = {
    "MAV_FRAME_GLOBAL", "MAV_FRAME_LOCAL_NED", "MAV_FRAME_MISSION", "MAV_FRAME_GLOBAL_RELATIVE_ALT",
    "MAV_FRAME_LOCAL_ENU", "MAV_FRAME_GLOBAL_INT", "MAV_FRAME_GLOBAL_RELATIVE_ALT_INT", "MAV_FRAME_LOCAL_OFFSET_NED",
    "MAV_FRAME_BODY_NED", "MAV_FRAME_BODY_OFFSET_NED", "MAV_FRAME_GLOBAL_TERRAIN_ALT",
    "MAV_FRAME_GLOBAL_TERRAIN_ALT_INT",
};

} // namespace

FactMetaData *SimpleMissionItem::_altitudeMetaData = nullptr;
FactMetaData *SimpleMissionItem::_commandMetaData = nullptr;
FactMetaData *SimpleMissionItem::_frameMetaData = nullptr;
FactMetaData *SimpleMissionItem::_rawParamMetaData = nullptr;

void SimpleMissionItem::_setupMetaData()
{
    // This one pointer stands for all four statics. New shared metadata has to be created inside
    // this block, or it would be made again for each item.
    if (!_altitudeMetaData) {
        // The application object owns the metadata, so it outlives the item that happened to
        // create it.
        QObject *owner = QCoreApplication::instance();
        _altitudeMetaData = new FactMetaData(FactMetaData::valueTypeDouble, owner);
        _altitudeMetaData->setRawUnits(QStringLiteral("m"));
        _altitudeMetaData->setRawIncrement(1.0);
        _altitudeMetaData->setDecimalPlaces(2);

        MissionCommandTree *tree = MissionCommandTree::instance();
        QStringList commandNames;
        QVariantList commandValues;
        QList<int> ids = tree->knownCommandIds();
        // Sorted so that the choices come in numeric order. Names and values are then appended in
        // step, since the two lists are matched by position.
        std::sort(ids.begin(), ids.end());
        for (const int id : ids) {
            commandNames.append(tree->rawName(static_cast<MAV_CMD>(id)));
            commandValues.append(id);
        }
        _commandMetaData = new FactMetaData(FactMetaData::valueTypeUint32, owner);
        _commandMetaData->setEnumInfo(commandNames, commandValues);

        QStringList frameNames;
        QVariantList frameValues;
        for (int i = 0; i < int(std::size(kFrameNames)); i++) {
            frameNames.append(QString::fromLatin1(kFrameNames[i]));
            frameValues.append(i);
        }
        _frameMetaData = new FactMetaData(FactMetaData::valueTypeUint32, owner);
        _frameMetaData->setEnumInfo(frameNames, frameValues);

        _rawParamMetaData = new FactMetaData(FactMetaData::valueTypeDouble, owner);
        _rawParamMetaData->setDecimalPlaces(7);
    }
    // Outside the guard, because these facts belong to the single item and need their names and
    // metadata each time.
    _missionItem.commandFact().setName(tr("Command"));
    _missionItem.commandFact().setMetaData(_commandMetaData);
    _missionItem.frameFact().setName(tr("Frame"));
    _missionItem.frameFact().setMetaData(_frameMetaData);
    _altitudeFact.setMetaData(_altitudeMetaData);
    _amslAltAboveTerrainFact.setMetaData(_altitudeMetaData);
}

// ---- Fact lists

Fact *SimpleMissionItem::_paramFact(int index)
{
    // Parameters count from 1 as in MAVLink. The callers loop from 1 to 7 and use the result
    // unchecked, so a wider loop would dereference the null of the default case.
    switch (index) {
    case 1:
        return &_missionItem.param1Fact();
    case 2:
        return &_missionItem.param2Fact();
    case 3:
        return &_missionItem.param3Fact();
    case 4:
        return &_missionItem.param4Fact();
    case 5:
        return &_missionItem.param5Fact();
    case 6:
        return &_missionItem.param6Fact();
    case 7:
        return &_missionItem.param7Fact();
    default:
        return nullptr;
    }
}

void SimpleMissionItem::_fillParamMetaData(int index, const MissionCmdParamInfo *paramInfo)
{
    // A reference to the slot, so that the object made below is kept and later refilled for other
    // commands. Index 1 uses slot 0; the index must lie in 1 to 7.
    FactMetaData *&metaData = _paramMetaData[index - 1];
    if (!metaData) {
        metaData = new FactMetaData(FactMetaData::valueTypeDouble, this);
    }
    // Limits first: a default outside the previous command's limits would be refused.
    metaData->setRawMin(FactMetaData::minForType(FactMetaData::valueTypeDouble));
    metaData->setRawMax(FactMetaData::maxForType(FactMetaData::valueTypeDouble));
    // With both ends wide open, the new range may lie wholly outside the old one: going from 0..10
    // to 50..100, the minimum of 50 never meets the old maximum of 10.
    metaData->setRawMin(paramInfo->min());
    metaData->setRawMax(paramInfo->max());
    metaData->setDecimalPlaces(paramInfo->decimalPlaces());
    metaData->setRawUnits(paramInfo->units());
    metaData->setRawDefaultValue(paramInfo->defaultValue());
    metaData->setEnumInfo(paramInfo->enumStrings(), paramInfo->enumValues());
    Fact *fact = _paramFact(index);
    fact->setName(paramInfo->label());
    fact->setMetaData(metaData);
}

void SimpleMissionItem::_rebuildFacts()
{
    _rebuildTextFieldFacts();
    _rebuildNaNFacts();
    _rebuildComboBoxFacts();
}

// Appends only; the caller clears the list first. Without UI info the list therefore stays empty.
void SimpleMissionItem::_rebuildParamList(QmlObjectListModel *list,
                                          bool (*belongs)(const MissionCmdParamInfo *paramInfo))
{
    const MissionCommandUIInfo *info = _listUIInfo();
    if (!info) {
        return;
    }
    // Raised while facts are renamed and given other metadata. An early return from the loop would
    // leave it raised.
    _ignoreDirtyChangeSignals = true;
    for (int index = 1; index <= 7; index++) {
        // Reset for each parameter, so that no answer carries over from the one before.
        bool show = false;
        const MissionCmdParamInfo *paramInfo = info->getParamInfo(index, show);
        if (paramInfo && show && belongs(paramInfo)) {
            _fillParamMetaData(index, paramInfo);
            list->append(_paramFact(index));
        }
    }
    _ignoreDirtyChangeSignals = false;
}

void SimpleMissionItem::_rebuildTextFieldFacts()
{
    _textFieldFacts->clear();
    // Raw editing shows all seven parameters under generic names. The shared metadata replaces the
    // command's own, and with it the command's limits, units and choices.
    if (rawEdit()) {
        const QStringList names = {tr("Param1"), tr("Param2"), tr("Param3"), tr("Param4"),
                                   tr("Lat/X"),  tr("Lon/Y"),  tr("Alt/Z")};
        for (int index = 1; index <= 7; index++) {
            Fact *fact = _paramFact(index);
            fact->setName(names[index - 1]);
            fact->setMetaData(_rawParamMetaData);
            _textFieldFacts->append(fact);
        }
        return;
    }
    _rebuildParamList(_textFieldFacts, [](const MissionCmdParamInfo *paramInfo) {
        return paramInfo->enumStrings().isEmpty() && !paramInfo->nanUnchanged();
    });
}

void SimpleMissionItem::_rebuildNaNFacts()
{
    _nanFacts->clear();
    // Raw editing leaves this list empty, as the text fields already hold all seven parameters.
    if (!rawEdit()) {
        _rebuildParamList(_nanFacts, [](const MissionCmdParamInfo *paramInfo) { return paramInfo->nanUnchanged(); });
    }
}

void SimpleMissionItem::_rebuildComboBoxFacts()
{
    _comboboxFacts->clear();
    if (rawEdit()) {
        _comboboxFacts->append(&_missionItem.commandFact());
        _comboboxFacts->append(&_missionItem.frameFact());
        return;
    }
    _rebuildParamList(_comboboxFacts,
                      [](const MissionCmdParamInfo *paramInfo) { return !paramInfo->enumStrings().isEmpty(); });
}
