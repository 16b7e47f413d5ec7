#include "SimpleMissionItem.h"

#include "AltitudeMode.h"
#include "AppSettings.h"
#include "CameraSection.h"
#include "FactMetaData.h"
#include "JsonHelper.h"
#include "MissionCmdParamInfo.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SpeedSection.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonValue>

#include <cmath>

ZVT_LOGGING_CATEGORY(SimpleMissionItemLog, "zvt.missionmanager.simplemissionitem")

namespace {
constexpr int kHomePositionCommand = 95;

const char *const kFrameNames[] = {
    "MAV_FRAME_GLOBAL", "MAV_FRAME_LOCAL_NED", "MAV_FRAME_MISSION", "MAV_FRAME_GLOBAL_RELATIVE_ALT",
    "MAV_FRAME_LOCAL_ENU", "MAV_FRAME_GLOBAL_INT", "MAV_FRAME_GLOBAL_RELATIVE_ALT_INT", "MAV_FRAME_LOCAL_OFFSET_NED",
    "MAV_FRAME_BODY_NED", "MAV_FRAME_BODY_OFFSET_NED", "MAV_FRAME_GLOBAL_TERRAIN_ALT",
    "MAV_FRAME_GLOBAL_TERRAIN_ALT_INT",
};

QJsonValue numberOrNull(double value)
{
    return std::isnan(value) ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}
} // namespace

FactMetaData *SimpleMissionItem::_altitudeMetaData = nullptr;
FactMetaData *SimpleMissionItem::_commandMetaData = nullptr;
FactMetaData *SimpleMissionItem::_frameMetaData = nullptr;
FactMetaData *SimpleMissionItem::_rawParamMetaData = nullptr;

SimpleMissionItem::SimpleMissionItem(PlanMasterController *masterController, bool flyView, bool forLoad)
    : VisualMissionItem(masterController, flyView)
    , _altitudeFact(0, QStringLiteral("Altitude"), FactMetaData::valueTypeDouble)
    , _amslAltAboveTerrainFact(0, QStringLiteral("Alt above terrain"), FactMetaData::valueTypeDouble)
    , _textFieldFacts(new QmlObjectListModel(this))
    , _nanFacts(new QmlObjectListModel(this))
    , _comboboxFacts(new QmlObjectListModel(this))
{
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/SimpleItemEditor.qml");
    _setupMetaData();
    if (!forLoad) {
        _connectSignals();
        _updateOptionalSections();
        _setDefaultsForCommand();
        _rebuildTextFieldFacts();
        _rebuildNaNFacts();
        _rebuildComboBoxFacts();
        setDirty(false);
    }
}

SimpleMissionItem::SimpleMissionItem(PlanMasterController *masterController, bool flyView,
                                     const MissionItem &missionItem)
    : VisualMissionItem(masterController, flyView)
    , _missionItem(missionItem)
    , _altitudeFact(0, QStringLiteral("Altitude"), FactMetaData::valueTypeDouble)
    , _amslAltAboveTerrainFact(0, QStringLiteral("Alt above terrain"), FactMetaData::valueTypeDouble)
    , _textFieldFacts(new QmlObjectListModel(this))
    , _nanFacts(new QmlObjectListModel(this))
    , _comboboxFacts(new QmlObjectListModel(this))
{
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/SimpleItemEditor.qml");
    switch (_missionItem.frame()) {
    case MAV_FRAME_GLOBAL_TERRAIN_ALT:
        _altitudeMode = AltitudeMode::AltitudeModeTerrainFrame;
        break;
    case MAV_FRAME_GLOBAL:
        _altitudeMode = AltitudeMode::AltitudeModeAbsolute;
        break;
    default:
        _altitudeMode = AltitudeMode::AltitudeModeRelative;
        break;
    }
    // Taken quietly: the item is only being made.
    VisualMissionItem::setIsCurrentItem(missionItem.isCurrentItem());
    _altitudeFact.setRawValue(specifiesAltitude() ? _missionItem.param7() : qQNaN());
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
    if (!flyView) {
        _setupMetaData();
    }
    _connectSignals();
    _updateOptionalSections();
    if (!flyView) {
        _rebuildTextFieldFacts();
        _rebuildNaNFacts();
        _rebuildComboBoxFacts();
    }
    emit coordinateChanged(coordinate());
    setDirty(false);
}

SimpleMissionItem::~SimpleMissionItem() = default;

void SimpleMissionItem::_setupMetaData()
{
    if (!_altitudeMetaData) {
        QObject *owner = QCoreApplication::instance();
        _altitudeMetaData = new FactMetaData(FactMetaData::valueTypeDouble, owner);
        _altitudeMetaData->setRawUnits(QStringLiteral("m"));
        _altitudeMetaData->setRawIncrement(1.0);
        _altitudeMetaData->setDecimalPlaces(2);

        MissionCommandTree *tree = MissionCommandTree::instance();
        QStringList commandNames;
        QVariantList commandValues;
        QList<int> ids = tree->knownCommandIds();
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
    _missionItem.commandFact().setName(tr("Command"));
    _missionItem.commandFact().setMetaData(_commandMetaData);
    _missionItem.frameFact().setName(tr("Frame"));
    _missionItem.frameFact().setMetaData(_frameMetaData);
    _altitudeFact.setMetaData(_altitudeMetaData);
    _amslAltAboveTerrainFact.setMetaData(_altitudeMetaData);
}

void SimpleMissionItem::_connectSignals()
{
    if (_signalsConnected) {
        return;
    }
    _signalsConnected = true;
    MissionItem *item = &_missionItem;
    for (Fact *fact : {&item->param1Fact(), &item->param2Fact(), &item->param3Fact(), &item->param4Fact(),
                       &item->param5Fact(), &item->param6Fact(), &item->param7Fact(), &item->frameFact(),
                       &item->commandFact()}) {
        (void)connect(fact, &Fact::valueChanged, this, &SimpleMissionItem::_setDirty);
    }
    (void)connect(item, &MissionItem::sequenceNumberChanged, this, &SimpleMissionItem::_setDirty);
    (void)connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_setDirty);
    (void)connect(this, &SimpleMissionItem::cameraSectionChanged, this, &SimpleMissionItem::_setDirty);

    (void)connect(item, &MissionItem::sequenceNumberChanged, this, &VisualMissionItem::sequenceNumberChanged);
    (void)connect(item, &MissionItem::specifiedFlightSpeedChanged, this,
                  &VisualMissionItem::specifiedFlightSpeedChanged);
    (void)connect(this, &VisualMissionItem::sequenceNumberChanged, this,
                  &SimpleMissionItem::_updateLastSequenceNumber);
    (void)connect(this, &SimpleMissionItem::cameraSectionChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    (void)connect(this, &VisualMissionItem::coordinateChanged, this, &VisualMissionItem::exitCoordinateChanged);
    (void)connect(this, &VisualMissionItem::amslEntryAltChanged, this, &VisualMissionItem::amslExitAltChanged);
    (void)connect(this, &VisualMissionItem::wizardModeChanged, this, &VisualMissionItem::readyForSaveStateChanged);

    (void)connect(&item->param7Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    (void)connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    (void)connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    if (MissionController *controller = missionController()) {
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &SimpleMissionItem::_amslEntryAltChanged);
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &SimpleMissionItem::_amslExitAltChanged);
    }

    (void)connect(&item->commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_setDefaultsForCommand);
    (void)connect(&item->commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_sendCommandChanged);
    (void)connect(&item->commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_commandValueChanged);

    (void)connect(&item->autoContinueFact(), &Fact::valueChanged, this,
                  &SimpleMissionItem::_sendFriendlyEditAllowedChanged);
    (void)connect(&item->commandFact(), &Fact::valueChanged, this,
                  &SimpleMissionItem::_sendFriendlyEditAllowedChanged);
    (void)connect(&item->frameFact(), &Fact::valueChanged, this, &SimpleMissionItem::_sendFriendlyEditAllowedChanged);
    (void)connect(&item->param5Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_sendCoordinateChanged);
    (void)connect(&item->param6Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_sendCoordinateChanged);
    (void)connect(&item->param1Fact(), &Fact::valueChanged, this,
                  &SimpleMissionItem::_possibleAdditionalTimeDelayChanged);
    (void)connect(&item->param4Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_possibleVehicleYawChanged);
    (void)connect(&item->param2Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_possibleRadiusChanged);
    (void)connect(&item->param3Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_possibleRadiusChanged);
    (void)connect(this, &SimpleMissionItem::commandChanged, this, &SimpleMissionItem::_signalIfVTOLTransitionCommand);
    (void)connect(&item->param1Fact(), &Fact::valueChanged, this, &SimpleMissionItem::_signalIfVTOLTransitionCommand);

    (void)connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_altitudeModeChanged);
    (void)connect(&_altitudeFact, &Fact::valueChanged, this, &SimpleMissionItem::_altitudeChanged);
    (void)connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &SimpleMissionItem::_terrainAltChanged);

    (void)connect(this, &SimpleMissionItem::commandChanged, this, &SimpleMissionItem::_rebuildFacts);
    (void)connect(this, &SimpleMissionItem::rawEditChanged, this, &SimpleMissionItem::_rebuildFacts);
    (void)connect(this, &VisualMissionItem::previousVTOLModeChanged, this, &SimpleMissionItem::_rebuildFacts);
}

// ---- Catalogue look-ups

MissionCommandUIInfo *SimpleMissionItem::_uiInfo() const
{
    Vehicle *vehicle = controllerVehicle();
    if (!vehicle) {
        return nullptr;
    }
    return MissionCommandTree::instance()->getUIInfo(
        vehicle, static_cast<ZvtMAVLink::VehicleClass_t>(previousVTOLMode()), _missionItem.command());
}

MissionCommandUIInfo *SimpleMissionItem::_listUIInfo() const
{
    Vehicle *vehicle = controllerVehicle();
    if (!homePosition() || !vehicle) {
        return _uiInfo();
    }
    return MissionCommandTree::instance()->getUIInfo(
        vehicle, static_cast<ZvtMAVLink::VehicleClass_t>(previousVTOLMode()),
        static_cast<MAV_CMD>(kHomePositionCommand));
}

bool SimpleMissionItem::specifiesCoordinate() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info && info->specifiesCoordinate();
}

bool SimpleMissionItem::specifiesAltitudeOnly() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info && info->specifiesAltitudeOnly();
}

bool SimpleMissionItem::isStandaloneCoordinate() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info && info->isStandaloneCoordinate();
}

bool SimpleMissionItem::isLoiterItem() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info && info->isLoiterCommand();
}

bool SimpleMissionItem::specifiesAltitude() const
{
    return specifiesCoordinate() || specifiesAltitudeOnly();
}

bool SimpleMissionItem::isLandCommand() const
{
    return MissionCommandTree::instance()->isLandCommand(_missionItem.command());
}

bool SimpleMissionItem::friendlyEditAllowed() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    if (!info || !info->friendlyEdit() || !_missionItem.autoContinue()) {
        return false;
    }
    if (specifiesAltitude()) {
        const MAV_FRAME frame = _missionItem.frame();
        return frame == MAV_FRAME_GLOBAL || frame == MAV_FRAME_GLOBAL_RELATIVE_ALT ||
               frame == MAV_FRAME_GLOBAL_TERRAIN_ALT;
    }
    return true;
}

bool SimpleMissionItem::rawEdit() const
{
    return _rawEdit || !friendlyEditAllowed();
}

QString SimpleMissionItem::category() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info ? info->category() : QString();
}

QString SimpleMissionItem::commandName() const
{
    if (const MissionCommandUIInfo *info = _uiInfo()) {
        return info->friendlyName();
    }
    qCWarning(SimpleMissionItemLog) << "Request for command name on unknown command";
    return tr("Unknown: %1").arg(command());
}

QString SimpleMissionItem::commandDescription() const
{
    if (const MissionCommandUIInfo *info = _uiInfo()) {
        return info->description();
    }
    qCWarning(SimpleMissionItemLog) << "Should not ask for command description on unknown command";
    return commandName();
}

QString SimpleMissionItem::abbreviation() const
{
    if (homePosition()) {
        return tr("L");
    }
    switch (command()) {
    case MAV_CMD_NAV_LOITER_UNLIM:
    case MAV_CMD_NAV_LOITER_TURNS:
    case MAV_CMD_NAV_LOITER_TIME:
    case MAV_CMD_NAV_LOITER_TO_ALT:
        return tr("Loiter");
    case MAV_CMD_NAV_LAND:
        return tr("Land");
    case MAV_CMD_NAV_TAKEOFF:
        return tr("Takeoff");
    case MAV_CMD_NAV_VTOL_TAKEOFF:
        return tr("Transition Direction");
    case MAV_CMD_NAV_VTOL_LAND:
        return tr("VTOL Land");
    case MAV_CMD_DO_SET_ROI:
    case MAV_CMD_DO_SET_ROI_LOCATION:
        return tr("ROI");
    default:
        return QString();
    }
}

// ---- Values of the base interface

QGeoCoordinate SimpleMissionItem::coordinate() const
{
    const double lat = _missionItem.param5();
    const double lon = _missionItem.param6();
    if (std::isnan(lat) || std::isnan(lon)) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(lat, lon);
}

double SimpleMissionItem::amslEntryAlt() const
{
    const double param7 = _missionItem.param7();
    switch (_altitudeMode) {
    case AltitudeMode::AltitudeModeRelative: {
        const MissionController *controller = missionController();
        const double homeAlt = controller ? controller->plannedHomePosition().altitude() : qQNaN();
        return param7 + homeAlt;
    }
    case AltitudeMode::AltitudeModeAbsolute:
    case AltitudeMode::AltitudeModeCalcAboveTerrain:
        return param7;
    case AltitudeMode::AltitudeModeTerrainFrame:
        return param7 + terrainAltitude();
    case AltitudeMode::AltitudeModeMixed:
        qCWarning(SimpleMissionItemLog)
            << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:AltitudeModeMixed";
        return qQNaN();
    case AltitudeMode::AltitudeModeNone:
        qCWarning(SimpleMissionItemLog)
            << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:AltitudeModeNone";
        return qQNaN();
    default:
        qCWarning(SimpleMissionItemLog) << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:"
                                        << _altitudeMode;
        return qQNaN();
    }
}

int SimpleMissionItem::lastSequenceNumber() const
{
    return sequenceNumber() + (_cameraSection ? _cameraSection->itemCount() : 0) +
           (_speedSection ? _speedSection->itemCount() : 0);
}

double SimpleMissionItem::specifiedFlightSpeed() const
{
    if (_speedSection && _speedSection->specifyFlightSpeed()) {
        return _speedSection->flightSpeed()->rawValue().toDouble();
    }
    return _missionItem.specifiedFlightSpeed();
}

double SimpleMissionItem::specifiedGimbalYaw() const
{
    return _cameraSection && _cameraSection->available() ? _cameraSection->specifiedGimbalYaw()
                                                         : _missionItem.specifiedGimbalYaw();
}

double SimpleMissionItem::specifiedGimbalPitch() const
{
    return _cameraSection && _cameraSection->available() ? _cameraSection->specifiedGimbalPitch()
                                                         : _missionItem.specifiedGimbalPitch();
}

double SimpleMissionItem::specifiedVehicleYaw() const
{
    return command() == MAV_CMD_NAV_WAYPOINT ? _missionItem.param4() : qQNaN();
}

double SimpleMissionItem::additionalTimeDelay() const
{
    switch (command()) {
    case MAV_CMD_NAV_WAYPOINT:
    case MAV_CMD_NAV_DELAY:
    case MAV_CMD_CONDITION_DELAY:
        return _missionItem.param1();
    default:
        return 0;
    }
}

double SimpleMissionItem::loiterRadius() const
{
    if (!isLoiterItem()) {
        return qQNaN();
    }
    return command() == MAV_CMD_NAV_LOITER_TO_ALT ? _missionItem.param2() : _missionItem.param3();
}

void SimpleMissionItem::setLoiterRadius(double loiterRadius)
{
    if (!isLoiterItem()) {
        return;
    }
    if (command() == MAV_CMD_NAV_LOITER_TO_ALT) {
        _missionItem.setParam2(loiterRadius);
    } else {
        _missionItem.setParam3(loiterRadius);
    }
}

bool SimpleMissionItem::showLoiterRadius() const
{
    if (command() == MAV_CMD_NAV_LOITER_TIME && isLoiterItem()) {
        Vehicle *vehicle = controllerVehicle();
        const MissionCommandUIInfo *info =
            vehicle ? MissionCommandTree::instance()->getUIInfo(
                          vehicle, static_cast<ZvtMAVLink::VehicleClass_t>(previousVTOLMode()), MAV_CMD_NAV_LOITER_TIME)
                    : nullptr;
        bool show = false;
        if (info) {
            (void)info->getParamInfo(3, show);
            if (!show) {
                return false;
            }
        }
    }
    Vehicle *vehicle = controllerVehicle();
    return specifiesCoordinate() && vehicle && (vehicle->fixedWing() || vehicle->vtol()) && isLoiterItem();
}

SimpleMissionItem::ReadyForSaveState SimpleMissionItem::readyForSaveState() const
{
    if (wizardMode()) {
        return NotReadyForSaveData;
    }
    if (specifiesAltitude() && std::isnan(_missionItem.param7())) {
        return NotReadyForSaveTerrain;
    }
    return ReadyForSave;
}

// ---- Changes

void SimpleMissionItem::setCommand(int command)
{
    if (command != this->command()) {
        _missionItem.setCommand(static_cast<MAV_CMD>(command));
        _updateOptionalSections();
    }
}

void SimpleMissionItem::setAltitudeMode(int altitudeMode)
{
    if (_altitudeMode != altitudeMode) {
        _altitudeMode = altitudeMode;
        emit altitudeModeChanged();
    }
}

void SimpleMissionItem::setRawEdit(bool rawEdit)
{
    if (rawEdit != this->rawEdit()) {
        _rawEdit = rawEdit;
        emit rawEditChanged(this->rawEdit());
    }
}

void SimpleMissionItem::setDirty(bool dirty)
{
    if (homePosition() && dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        if (_cameraSection) {
            _cameraSection->setDirty(false);
        }
        if (_speedSection) {
            _speedSection->setDirty(false);
        }
    }
    emit dirtyChanged(dirty);
}

void SimpleMissionItem::_setDirty()
{
    if (_ignoreDirtyChangeSignals || (homePosition() && _dirty)) {
        return;
    }
    _dirty = true;
    emit dirtyChanged(true);
}

void SimpleMissionItem::_sectionDirtyChanged(bool dirty)
{
    if (!dirty || (homePosition() && _dirty)) {
        return;
    }
    _dirty = true;
    emit dirtyChanged(true);
}

void SimpleMissionItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (_missionItem.param5() == coordinate.latitude() && _missionItem.param6() == coordinate.longitude()) {
        return;
    }
    // One move, one change: the half-moved coordinate would start a terrain query of its own.
    _settingCoordinate = true;
    _missionItem.setParam5(coordinate.latitude());
    _missionItem.setParam6(coordinate.longitude());
    _settingCoordinate = false;
    _sendCoordinateChanged();
}

void SimpleMissionItem::setSequenceNumber(int sequenceNumber)
{
    if (_missionItem.sequenceNumber() != sequenceNumber) {
        _missionItem.setSequenceNumber(sequenceNumber);
        emit sequenceNumberChanged(sequenceNumber);
        emit abbreviationChanged();
    }
}

void SimpleMissionItem::applyNewAltitude(double newAltitude)
{
    const MissionCommandUIInfo *info = _uiInfo();
    if (info && (info->specifiesCoordinate() || info->specifiesAltitudeOnly()) && command() != MAV_CMD_NAV_LAND &&
        command() != MAV_CMD_NAV_VTOL_LAND) {
        _altitudeFact.setRawValue(newAltitude);
    }
}

void SimpleMissionItem::setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus)
{
    VisualMissionItem::setMissionFlightStatus(missionFlightStatus);
    if (_speedSection && _speedSection->available() && !_speedSection->specifyFlightSpeed()) {
        Fact *speed = _speedSection->flightSpeed();
        if (!Zvt::fuzzyCompare(speed->rawValue().toDouble(), missionFlightStatus.vehicleSpeed)) {
            speed->setRawValue(missionFlightStatus.vehicleSpeed);
        }
    }
    if (_cameraSection && _cameraSection->available() && !_cameraSection->specifyGimbal()) {
        const auto follow = [](Fact *fact, double value) {
            if (!std::isnan(value) && !Zvt::fuzzyCompare(fact->rawValue().toDouble(), value)) {
                fact->setRawValue(value);
            }
        };
        follow(_cameraSection->gimbalYaw(), missionFlightStatus.gimbalYaw);
        follow(_cameraSection->gimbalPitch(), missionFlightStatus.gimbalPitch);
    }
}

// ---- Altitude modes

void SimpleMissionItem::_altitudeModeChanged()
{
    switch (_altitudeMode) {
    case AltitudeMode::AltitudeModeRelative:
        _missionItem.setFrame(MAV_FRAME_GLOBAL_RELATIVE_ALT);
        break;
    case AltitudeMode::AltitudeModeAbsolute:
        _missionItem.setFrame(MAV_FRAME_GLOBAL);
        break;
    case AltitudeMode::AltitudeModeCalcAboveTerrain:
        // The AMSL value is computed again once the terrain height is known.
        _missionItem.setFrame(MAV_FRAME_GLOBAL);
        _missionItem.setParam7(qQNaN());
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
        break;
    case AltitudeMode::AltitudeModeTerrainFrame:
        _missionItem.setFrame(MAV_FRAME_GLOBAL_TERRAIN_ALT);
        break;
    case AltitudeMode::AltitudeModeMixed:
        qCWarning(SimpleMissionItemLog)
            << "Internal Error SimpleMissionItem::_altitudeModeChanged: Invalid altitudeMode == AltitudeModeMixed";
        break;
    case AltitudeMode::AltitudeModeNone:
        qCWarning(SimpleMissionItemLog)
            << "Internal Error SimpleMissionItem::_altitudeModeChanged: Invalid altitudeMode == AltitudeModeNone";
        break;
    default:
        break;
    }
    _altitudeChanged();
}

void SimpleMissionItem::_altitudeChanged()
{
    if (!specifiesAltitude()) {
        return;
    }
    if (_altitudeMode == AltitudeMode::AltitudeModeCalcAboveTerrain ||
        _altitudeMode == AltitudeMode::AltitudeModeTerrainFrame) {
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
        _terrainAltChanged();
    }
    if (_altitudeMode != AltitudeMode::AltitudeModeCalcAboveTerrain) {
        _missionItem.setParam7(_altitudeFact.rawValue().toDouble());
    }
}

void SimpleMissionItem::_terrainAltChanged()
{
    const bool calcAboveTerrain = _altitudeMode == AltitudeMode::AltitudeModeCalcAboveTerrain;
    if (!specifiesAltitude() || (!calcAboveTerrain && _altitudeMode != AltitudeMode::AltitudeModeTerrainFrame)) {
        return;
    }
    if (std::isnan(terrainAltitude())) {
        if (calcAboveTerrain) {
            _missionItem.setParam7(qQNaN());
        }
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
    } else {
        const double amslAlt = _altitudeFact.rawValue().toDouble() + terrainAltitude();
        if (!Zvt::fuzzyCompare(amslAlt, _amslAltAboveTerrainFact.rawValue().toDouble())) {
            if (calcAboveTerrain) {
                _missionItem.setParam7(amslAlt);
            }
            _amslAltAboveTerrainFact.setRawValue(amslAlt);
        }
    }
    emit readyForSaveStateChanged();
}

// ---- Command changes

void SimpleMissionItem::_setDefaultsForCommand()
{
    _missionItem.setParam1(0);
    _missionItem.setParam2(0);
    _missionItem.setParam3(0);
    _missionItem.setParam4(0);
    if (specifiesCoordinate() || isStandaloneCoordinate()) {
        if (_missionItem.param5() == 0 && _missionItem.param6() == 0) {
            _missionItem.setParam5(_mapCenterHint.latitude());
            _missionItem.setParam6(_mapCenterHint.longitude());
        }
    } else {
        _missionItem.setParam5(0);
        _missionItem.setParam6(0);
    }
    _altitudeMode = AltitudeMode::AltitudeModeRelative;
    emit altitudeModeChanged();
    _amslAltAboveTerrainFact.setRawValue(qQNaN());

    if (specifiesAltitude()) {
        AppSettings *appSettings = SettingsManager::instance()->appSettings();
        const double defaultAltitude = appSettings ? appSettings->defaultMissionItemAltitude()->rawValue().toDouble()
                                                   : 0.0;
        _altitudeFact.setRawValue(defaultAltitude);
        _missionItem.setParam7(defaultAltitude);
        const MissionController *controller = missionController();
        setAltitudeMode(isTakeoffItem() || !controller ? int(AltitudeMode::AltitudeModeRelative)
                                                       : controller->globalAltitudeModeDefault());
    } else {
        _altitudeFact.setRawValue(0);
        _missionItem.setParam7(0);
        _missionItem.setFrame(MAV_FRAME_MISSION);
    }

    const MissionCommandUIInfo *info = _uiInfo();
    if (info) {
        for (int index = 1; index <= 7; index++) {
            if (const MissionCmdParamInfo *paramInfo = info->paramInfoMap().value(index, nullptr)) {
                if (Fact *fact = _paramFact(paramInfo->param())) {
                    fact->setRawValue(paramInfo->defaultValue());
                }
            }
        }
    }

    if (command() == MAV_CMD_NAV_WAYPOINT) {
        // No acceptance radius: the vehicle's own.
        _missionItem.setParam2(0);
    } else if ((info && info->isLandCommand()) || command() == MAV_CMD_DO_SET_ROI_LOCATION) {
        _altitudeFact.setRawValue(0);
        _missionItem.setParam7(0);
    }
    _missionItem.setAutoContinue(true);

    if (rawEdit()) {
        _rawEdit = false;
        emit rawEditChanged(!friendlyEditAllowed());
    }
}

void SimpleMissionItem::_commandValueChanged()
{
    emit commandNameChanged();
    emit commandDescriptionChanged();
    emit abbreviationChanged();
    emit specifiesCoordinateChanged();
    emit specifiesAltitudeOnlyChanged();
    emit isStandaloneCoordinateChanged();
    emit isLandCommandChanged();
    emit isLoiterItemChanged();
    emit showLoiterRadiusChanged();
}

void SimpleMissionItem::_sendCommandChanged()
{
    emit commandChanged(command());
}

void SimpleMissionItem::_sendCoordinateChanged()
{
    if (_settingCoordinate) {
        return;
    }
    emit coordinateChanged(coordinate());
}

void SimpleMissionItem::_sendFriendlyEditAllowedChanged()
{
    emit friendlyEditAllowedChanged(friendlyEditAllowed());
}

void SimpleMissionItem::_updateLastSequenceNumber()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

void SimpleMissionItem::_possibleAdditionalTimeDelayChanged()
{
    switch (command()) {
    case MAV_CMD_NAV_WAYPOINT:
    case MAV_CMD_NAV_DELAY:
    case MAV_CMD_CONDITION_DELAY:
        emit additionalTimeDelayChanged();
        break;
    default:
        break;
    }
}

void SimpleMissionItem::_possibleVehicleYawChanged()
{
    if (command() == MAV_CMD_NAV_WAYPOINT) {
        emit specifiedVehicleYawChanged();
    }
}

void SimpleMissionItem::_possibleRadiusChanged()
{
    if (isLoiterItem()) {
        emit loiterRadiusChanged(loiterRadius());
    }
}

void SimpleMissionItem::_signalIfVTOLTransitionCommand()
{
    if (command() == MAV_CMD_DO_VTOL_TRANSITION) {
        emit currentVTOLModeChanged();
    }
}

void SimpleMissionItem::_sendCameraGimbalChanged()
{
    emit specifiedGimbalYawChanged();
    emit specifiedGimbalPitchChanged();
}

// ---- Sections

void SimpleMissionItem::_updateOptionalSections()
{
    for (QObject *old : {static_cast<QObject *>(_cameraSection), static_cast<QObject *>(_speedSection)}) {
        if (old) {
            (void)disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
    }
    _cameraSection = new CameraSection(masterController(), this);
    _speedSection = new SpeedSection(masterController(), this);
    if (command() == MAV_CMD_NAV_WAYPOINT) {
        _cameraSection->setAvailable(true);
        _speedSection->setAvailable(true);
    }
    (void)connect(_cameraSection, &Section::dirtyChanged, this, &SimpleMissionItem::_sectionDirtyChanged);
    (void)connect(_speedSection, &Section::dirtyChanged, this, &SimpleMissionItem::_sectionDirtyChanged);
    (void)connect(_cameraSection, &Section::itemCountChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    (void)connect(_speedSection, &Section::itemCountChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    (void)connect(_cameraSection, &Section::availableChanged, this, &SimpleMissionItem::_sendCameraGimbalChanged);
    (void)connect(_cameraSection, &CameraSection::specifiedGimbalYawChanged, this,
                  &VisualMissionItem::specifiedGimbalYawChanged);
    (void)connect(_cameraSection, &CameraSection::specifiedGimbalPitchChanged, this,
                  &VisualMissionItem::specifiedGimbalPitchChanged);
    (void)connect(_speedSection, &SpeedSection::specifiedFlightSpeedChanged, this,
                  &VisualMissionItem::specifiedFlightSpeedChanged);
    emit cameraSectionChanged(_cameraSection);
    emit speedSectionChanged(_speedSection);
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

bool SimpleMissionItem::scanForSections(QmlObjectListModel *visualItems, int scanIndex)
{
    bool found = false;
    if (_cameraSection->available()) {
        found = _cameraSection->scanForSection(visualItems, scanIndex);
    }
    if (_speedSection->available()) {
        found |= _speedSection->scanForSection(visualItems, scanIndex);
    }
    return found;
}

// ---- Fact lists

Fact *SimpleMissionItem::_paramFact(int index)
{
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
    FactMetaData *&metaData = _paramMetaData[index - 1];
    if (!metaData) {
        metaData = new FactMetaData(FactMetaData::valueTypeDouble, this);
    }
    // Limits first: a default outside the previous command's limits would be refused.
    metaData->setRawMin(FactMetaData::minForType(FactMetaData::valueTypeDouble));
    metaData->setRawMax(FactMetaData::maxForType(FactMetaData::valueTypeDouble));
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

void SimpleMissionItem::_rebuildTextFieldFacts()
{
    _textFieldFacts->clear();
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
    const MissionCommandUIInfo *info = _listUIInfo();
    if (!info) {
        return;
    }
    _ignoreDirtyChangeSignals = true;
    for (int index = 1; index <= 7; index++) {
        bool show = false;
        const MissionCmdParamInfo *paramInfo = info->getParamInfo(index, show);
        if (paramInfo && show && paramInfo->enumStrings().isEmpty() && !paramInfo->nanUnchanged()) {
            _fillParamMetaData(index, paramInfo);
            _textFieldFacts->append(_paramFact(index));
        }
    }
    _ignoreDirtyChangeSignals = false;
}

void SimpleMissionItem::_rebuildNaNFacts()
{
    _nanFacts->clear();
    if (rawEdit()) {
        return;
    }
    const MissionCommandUIInfo *info = _listUIInfo();
    if (!info) {
        return;
    }
    _ignoreDirtyChangeSignals = true;
    for (int index = 1; index <= 7; index++) {
        bool show = false;
        const MissionCmdParamInfo *paramInfo = info->getParamInfo(index, show);
        if (paramInfo && show && paramInfo->nanUnchanged()) {
            _fillParamMetaData(index, paramInfo);
            _nanFacts->append(_paramFact(index));
        }
    }
    _ignoreDirtyChangeSignals = false;
}

void SimpleMissionItem::_rebuildComboBoxFacts()
{
    _comboboxFacts->clear();
    if (rawEdit()) {
        _comboboxFacts->append(&_missionItem.commandFact());
        _comboboxFacts->append(&_missionItem.frameFact());
        return;
    }
    const MissionCommandUIInfo *info = _listUIInfo();
    if (!info) {
        return;
    }
    _ignoreDirtyChangeSignals = true;
    for (int index = 1; index <= 7; index++) {
        bool show = false;
        const MissionCmdParamInfo *paramInfo = info->getParamInfo(index, show);
        if (paramInfo && show && !paramInfo->enumStrings().isEmpty()) {
            _fillParamMetaData(index, paramInfo);
            _comboboxFacts->append(_paramFact(index));
        }
    }
    _ignoreDirtyChangeSignals = false;
}

// ---- Mission items, saving and loading

void SimpleMissionItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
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
        if (i == 0 && specifiesAltitude()) {
            json[QLatin1String(altitudeModeKey)] = _altitudeMode;
            json[QLatin1String(altitudeKey)] = numberOrNull(_altitudeFact.rawValue().toDouble());
            json[QLatin1String(amslAltAboveTerrainKey)] =
                numberOrNull(_amslAltAboveTerrainFact.rawValue().toDouble());
        }
        missionItems.append(json);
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
