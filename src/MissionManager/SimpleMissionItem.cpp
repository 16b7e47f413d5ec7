/*
 * Lets the user edit one mission command: a wrapped MissionItem holds what is sent, and the facts,
 * altitude mode and sections around it are kept in step with it. Edits travel as signals: a fact
 * of the wrapped item changes, and the slots wired in _connectSignals set the dirty flag, refill
 * defaults or announce derived properties. The altitude takes a detour, since _altitudeFact holds
 * the number the user typed and the altitude mode decides how it becomes param7 and which frame
 * goes with it. What a command means comes from the catalogue, looked up afresh on each query and
 * absent when there is no vehicle. The camera and speed sections are replaced as a pair when
 * setCommand changes the command, so pointers to them must not be kept across such a change.
 */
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
// Used for the catalogue look-up in _listUIInfo; the command of the wrapped item is not changed to
// it.
constexpr int kHomePositionCommand = 95;
} // namespace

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
    // An item made for load stays unconnected and has no sections yet, which is why many methods
    // test the section pointers for null.
    if (!forLoad) {
        // The signals come first because _setDefaultsForCommand relies on altitudeModeChanged
        // reaching _altitudeModeChanged to set the frame. Filling in the defaults marks the item
        // dirty, so the flag is cleared as the last step.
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
    // AltitudeModeCalcAboveTerrain is sent with this frame too, so the frame alone cannot bring
    // that mode back and such an item is wrapped as absolute.
    case MAV_FRAME_GLOBAL:
        _altitudeMode = AltitudeMode::AltitudeModeAbsolute;
        break;
    // Frames without an altitude mode of their own, such as MAV_FRAME_MISSION, also end here; the
    // frame in the wrapped item is left as it came.
    default:
        _altitudeMode = AltitudeMode::AltitudeModeRelative;
        break;
    }
    // Taken quietly: the item is only being made.
    VisualMissionItem::setIsCurrentItem(missionItem.isCurrentItem());
    // Filled before _connectSignals, so that _altitudeChanged does not run and param7 keeps
    // exactly the received value. NaN marks a command that has no altitude.
    _altitudeFact.setRawValue(specifiesAltitude() ? _missionItem.param7() : qQNaN());
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
    // The parameter metadata and the fact lists serve the editor, so the fly view does without
    // them.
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
    // Must stay last: creating the sections emits cameraSectionChanged, which is connected to
    // _setDirty and would leave a freshly wrapped item marked as changed.
    setDirty(false);
}

SimpleMissionItem::~SimpleMissionItem() = default;

// Direct connections run in the order they are made, and the command fact depends on it:
// _setDefaultsForCommand refills the parameters first, then _sendCommandChanged emits
// commandChanged, which rebuilds the fact lists, and _commandValueChanged follows. Reordering them
// would let listeners see the new command with the old command's parameters.
void SimpleMissionItem::_connectSignals()
{
    // A second round of connections would run each slot twice per change.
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
    // A relative altitude is measured from the planned home position, so moving home changes this
    // item's AMSL altitude although none of its own values change.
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
    // The answer depends on the vehicle and on previousVTOLMode as well as on the command, so it
    // can differ between two calls with the same command. Callers must handle null.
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

// Takes a pointer to one of the catalogue entry's bool getters. A missing entry counts as false,
// so without a vehicle the item reports no coordinate, no altitude and no loiter.
bool SimpleMissionItem::_infoFlag(bool (MissionCommandUIInfo::*flag)() const) const
{
    const MissionCommandUIInfo *info = _uiInfo();
    return info && (info->*flag)();
}

bool SimpleMissionItem::specifiesCoordinate() const
{
    return _infoFlag(&MissionCommandUIInfo::specifiesCoordinate);
}

bool SimpleMissionItem::specifiesAltitudeOnly() const
{
    return _infoFlag(&MissionCommandUIInfo::specifiesAltitudeOnly);
}

bool SimpleMissionItem::isStandaloneCoordinate() const
{
    return _infoFlag(&MissionCommandUIInfo::isStandaloneCoordinate);
}

bool SimpleMissionItem::isLoiterItem() const
{
    return _infoFlag(&MissionCommandUIInfo::isLoiterCommand);
}

bool SimpleMissionItem::specifiesAltitude() const
{
    return specifiesCoordinate() || specifiesAltitudeOnly();
}

bool SimpleMissionItem::isLandCommand() const
{
    // Asks the catalogue by command alone, so unlike the flags above it needs no vehicle.
    return MissionCommandTree::instance()->isLandCommand(_missionItem.command());
}

bool SimpleMissionItem::friendlyEditAllowed() const
{
    const MissionCommandUIInfo *info = _uiInfo();
    // The friendly editor has no place for autoContinue, so an item with it switched off has to be
    // edited raw.
    if (!info || !info->friendlyEdit() || !_missionItem.autoContinue()) {
        return false;
    }
    // The altitude modes map to these three frames. A waypoint in MAV_FRAME_MISSION, for example,
    // cannot be shown with an altitude mode and falls back to raw editing.
    if (specifiesAltitude()) {
        const MAV_FRAME frame = _missionItem.frame();
        return frame == MAV_FRAME_GLOBAL || frame == MAV_FRAME_GLOBAL_RELATIVE_ALT ||
               frame == MAV_FRAME_GLOBAL_TERRAIN_ALT;
    }
    return true;
}

bool SimpleMissionItem::rawEdit() const
{
    // The effective state: the user's choice, or forced on when the item cannot be edited the
    // friendly way.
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
    // NaN in either half gives an invalid coordinate. The altitude is left out on purpose;
    // amslEntryAlt reports it.
    if (std::isnan(lat) || std::isnan(lon)) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(lat, lon);
}

// Brings param7 to metres above sea level. With param7 50, a home altitude of 120 gives 170 in
// relative mode, and a terrain height of 300 gives 350 in terrain-frame mode. In the absolute and
// calculated modes param7 is already AMSL. An unknown home or terrain altitude is NaN and carries
// through the sum.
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
    // The section items are numbered directly after this one: item 4 with two camera items and one
    // speed item ends at 7.
    return sequenceNumber() + (_cameraSection ? _cameraSection->itemCount() : 0) +
           (_speedSection ? _speedSection->itemCount() : 0);
}

double SimpleMissionItem::specifiedFlightSpeed() const
{
    // A speed set in the section wins over one carried by the wrapped command itself.
    if (_speedSection && _speedSection->specifyFlightSpeed()) {
        return _speedSection->flightSpeed()->rawValue().toDouble();
    }
    return _missionItem.specifiedFlightSpeed();
}

double SimpleMissionItem::specifiedGimbalYaw() const
{
    // The section answers whenever it is available, which is for waypoints; for other commands the
    // value comes from the wrapped item. _sendCameraGimbalChanged covers the switch between the
    // two.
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
    // param4 is a heading for a waypoint but has other meanings elsewhere, so other commands
    // report NaN, meaning no yaw given.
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
    // MAV_CMD_NAV_LOITER_TO_ALT keeps its radius in param2, the other loiter commands in param3.
    // setLoiterRadius must make the same choice, or a radius would be read from a different
    // parameter than it was written to.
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
    // For this command the catalogue may hide parameter 3, the radius, for the current vehicle and
    // VTOL mode; the radius is then hidden as well. With no catalogue entry the general rule below
    // decides.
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
    // The radius is offered for fixed-wing and VTOL vehicles; on others it stays hidden even for a
    // loiter command.
    return specifiesCoordinate() && vehicle && (vehicle->fixedWing() || vehicle->vtol()) && isLoiterItem();
}

SimpleMissionItem::ReadyForSaveState SimpleMissionItem::readyForSaveState() const
{
    // An unfinished wizard outranks missing terrain data, so the user is told about the missing
    // input first.
    if (wizardMode()) {
        return NotReadyForSaveData;
    }
    // _terrainAltChanged leaves param7 at NaN while a calculated altitude waits for its terrain
    // height, and this keeps such an item from being reported as ready.
    if (specifiesAltitude() && std::isnan(_missionItem.param7())) {
        return NotReadyForSaveTerrain;
    }
    return ReadyForSave;
}

// ---- Changes

void SimpleMissionItem::setCommand(int command)
{
    if (command != this->command()) {
        // The command has to be stored before the sections are rebuilt, because
        // _updateOptionalSections reads command() to decide whether they are available.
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
    // Compared with the effective state, not with _rawEdit. When friendly editing is not allowed,
    // asking for true changes nothing, while asking for false clears the stored choice yet still
    // signals true.
    if (rawEdit != this->rawEdit()) {
        _rawEdit = rawEdit;
        emit rawEditChanged(this->rawEdit());
    }
}

void SimpleMissionItem::setDirty(bool dirty)
{
    // The home position drops repeats; other items emit dirtyChanged on each call, even when the
    // flag keeps its value.
    if (homePosition() && dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    // Cleaning goes down to the sections, since their settings are part of this item. Marking
    // dirty does not, as a change to the command says nothing about them.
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
    // A section that becomes clean must not clean the item, whose own parameters may still be
    // changed. It also makes the signals sent by the sections during setDirty(false) pass without
    // effect.
    if (!dirty || (homePosition() && _dirty)) {
        return;
    }
    _dirty = true;
    emit dirtyChanged(true);
}

void SimpleMissionItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    // NaN never compares equal, so an invalid coordinate is written and announced again on each
    // call.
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
    // Landing commands keep their altitude when a new one is applied to the plan. The value goes
    // through _altitudeFact rather than param7, so the altitude mode still decides what is sent:
    // in AltitudeModeCalcAboveTerrain it is a height above terrain.
    const MissionCommandUIInfo *info = _uiInfo();
    if (info && (info->specifiesCoordinate() || info->specifiesAltitudeOnly()) && command() != MAV_CMD_NAV_LAND &&
        command() != MAV_CMD_NAV_VTOL_LAND) {
        _altitudeFact.setRawValue(newAltitude);
    }
}

void SimpleMissionItem::setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus)
{
    VisualMissionItem::setMissionFlightStatus(missionFlightStatus);
    // While the user has not set a speed, the section follows the speed the plan has at this
    // point. Once one is set it must not be overwritten. The comparison avoids change signals for
    // values that are equal in practice.
    if (_speedSection && _speedSection->available() && !_speedSection->specifyFlightSpeed()) {
        Fact *speed = _speedSection->flightSpeed();
        if (!Zvt::fuzzyCompare(speed->rawValue().toDouble(), missionFlightStatus.vehicleSpeed)) {
            speed->setRawValue(missionFlightStatus.vehicleSpeed);
        }
    }
    if (_cameraSection && _cameraSection->available() && !_cameraSection->specifyGimbal()) {
        // NaN means the plan gives no gimbal angle here, so the shown value stays as it is.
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
        // Cleared so that _terrainAltChanged, reached through _altitudeChanged below, compares
        // with NaN and not with a sum left by the previous mode. A match with the old sum would
        // skip the write and leave param7 at NaN.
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
    // The number the user typed stays the same but now means something else, so param7 is derived
    // again under the new mode.
    _altitudeChanged();
}

void SimpleMissionItem::_altitudeChanged()
{
    if (!specifiesAltitude()) {
        return;
    }
    if (_altitudeMode == AltitudeMode::AltitudeModeCalcAboveTerrain ||
        _altitudeMode == AltitudeMode::AltitudeModeTerrainFrame) {
        // Drops the sum for the old altitude before it is worked out again; while the terrain
        // height is unknown it stays NaN.
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
        _terrainAltChanged();
    }
    // In the calculated mode param7 holds the AMSL sum written by _terrainAltChanged, and copying
    // the typed height over it would destroy that. In the other modes the typed number is sent as
    // it is.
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
    // Without a terrain height a calculated altitude cannot be sent, so param7 becomes NaN and
    // readyForSaveState reports it. In the terrain frame param7 is the height above terrain itself
    // and stays valid; just the displayed AMSL value is lost.
    if (std::isnan(terrainAltitude())) {
        if (calcAboveTerrain) {
            _missionItem.setParam7(qQNaN());
        }
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
    } else {
        // An altitude of 50 over terrain at 300 gives 350. The calculated mode sends that 350 as
        // param7, while the terrain frame keeps sending 50 and uses 350 for display.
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
    // The same parameter means different things in different commands, so no value is carried over
    // from the previous one.
    _missionItem.setParam1(0);
    _missionItem.setParam2(0);
    _missionItem.setParam3(0);
    _missionItem.setParam4(0);
    if (specifiesCoordinate() || isStandaloneCoordinate()) {
        // A position already set survives a change between commands that have one. 0/0 counts as
        // unset and takes the map centre hint; the branch below writes 0/0 so that a later change
        // back picks up the hint again. Without a hint the latitude and longitude become NaN.
        if (_missionItem.param5() == 0 && _missionItem.param6() == 0) {
            _missionItem.setParam5(_mapCenterHint.latitude());
            _missionItem.setParam6(_mapCenterHint.longitude());
        }
    } else {
        _missionItem.setParam5(0);
        _missionItem.setParam6(0);
    }
    // Assigned and signalled directly because setAltitudeMode stays silent when the mode is
    // already relative. The frame may still be MAV_FRAME_MISSION from a command without altitude,
    // and the signal is what sets it back.
    _altitudeMode = AltitudeMode::AltitudeModeRelative;
    emit altitudeModeChanged();
    _amslAltAboveTerrainFact.setRawValue(qQNaN());

    if (specifiesAltitude()) {
        AppSettings *appSettings = SettingsManager::instance()->appSettings();
        const double defaultAltitude = appSettings ? appSettings->defaultMissionItemAltitude()->rawValue().toDouble()
                                                   : 0.0;
        // The altitude is set before the mode, so that a terrain-based default mode computes its
        // values from the new altitude.
        _altitudeFact.setRawValue(defaultAltitude);
        _missionItem.setParam7(defaultAltitude);
        const MissionController *controller = missionController();
        // A takeoff item starts relative whatever the plan's default is, as does an item without a
        // controller.
        setAltitudeMode(isTakeoffItem() || !controller ? int(AltitudeMode::AltitudeModeRelative)
                                                       : controller->globalAltitudeModeDefault());
    } else {
        _altitudeFact.setRawValue(0);
        _missionItem.setParam7(0);
        // Has to follow the altitudeModeChanged signal above, whose slot would otherwise replace
        // this frame with the relative one.
        _missionItem.setFrame(MAV_FRAME_MISSION);
    }

    const MissionCommandUIInfo *info = _uiInfo();
    if (info) {
        // Catalogue parameters are numbered from 1. An index without an entry or a fact keeps the
        // value set above.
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

    // Runs after autoContinue is restored, since rawEdit() would otherwise be true because of it.
    // A new command starts in the friendly editor where it can; the signalled value is still true
    // when it cannot.
    if (rawEdit()) {
        _rawEdit = false;
        emit rawEditChanged(!friendlyEditAllowed());
    }
}

// These properties are derived from the command and not stored, so there is no old value to
// compare with and they are announced unconditionally.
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
    // setCoordinate raises the flag while it writes latitude and longitude, then calls this once
    // itself.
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
    // param1 of this command names the mode to change to, so this slot is connected to both the
    // command and param1.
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
    // The old sections are disconnected first, so a signal they still send cannot reach this item.
    // They are deleted later from the event loop, since code that uses them may still be running.
    // Settings made in them are lost.
    for (QObject *old : {static_cast<QObject *>(_cameraSection), static_cast<QObject *>(_speedSection)}) {
        if (old) {
            (void)disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
    }
    _cameraSection = new CameraSection(masterController(), this);
    _speedSection = new SpeedSection(masterController(), this);
    // Set before the connections below, so becoming available does not set off the gimbal signals
    // of an item that is still being put together.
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
    // Announced once both new sections are in place, because the slots on cameraSectionChanged
    // call lastSequenceNumber, which reads both pointers.
    emit cameraSectionChanged(_cameraSection);
    emit speedSectionChanged(_speedSection);
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

// Both sections must exist, so an item made for load needs _updateOptionalSections to have run
// first.
bool SimpleMissionItem::scanForSections(QmlObjectListModel *visualItems, int scanIndex)
{
    bool found = false;
    if (_cameraSection->available()) {
        found = _cameraSection->scanForSection(visualItems, scanIndex);
    }
    if (_speedSection->available()) {
        // The same index works again because the camera scan takes the entries it recognises out
        // of the list, which moves the following ones up. The speed scan runs whether or not the
        // camera scan found something.
        found |= _speedSection->scanForSection(visualItems, scanIndex);
    }
    return found;
}
