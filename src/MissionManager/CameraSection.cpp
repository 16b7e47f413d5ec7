/*
 * Translates between a small set of camera settings (gimbal angles, a camera mode and one camera
 * action) and the run of MAVLink mission commands that carries them. appendSectionItems writes the
 * commands; scanForSection recognises them again and takes them out of the visual item list, so
 * both directions must agree on every parameter value they write and test. itemCount has to
 * predict exactly what the writer appends. Edits to the flags and facts travel through signals to
 * the dirty state, the item count and the settings-specified flag.
 */
#include "CameraSection.h"

#include "FirmwarePlugin.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

#include <cmath>

ZVT_LOGGING_CATEGORY(CameraSectionLog, "CameraSectionLog")

namespace {
// These names serve both as the fact names and as the keys looked up in the metadata map, so they
// have to match the entries of the JSON file.
const QString kGimbalPitchName = QStringLiteral("GimbalPitch");
const QString kGimbalYawName = QStringLiteral("GimbalYaw");
const QString kCameraActionName = QStringLiteral("CameraAction");
const QString kCameraPhotoIntervalDistanceName = QStringLiteral("CameraPhotoIntervalDistance");
const QString kCameraPhotoIntervalTimeName = QStringLiteral("CameraPhotoIntervalTime");
const QString kCameraModeName = QStringLiteral("CameraMode");

// In Hz, so 0.2 asks for one status message every 5 seconds. The scan accepts a video start only
// with this same value, so changing it makes plans written with the old one unrecognisable here.
constexpr double kVideoStatusFrequency = 0.2;

// Gives null unless a simple item with exactly this command is at index. The pointer refers to
// data inside the visual item, so it must not be used once that item has been taken from the list.
MissionItem *missionItemAt(QmlObjectListModel *visualItems, int index, MAV_CMD command)
{
    SimpleMissionItem *item = Section::simpleItemAt(visualItems, index);
    if (!item || item->missionItem().command() != command) {
        return nullptr;
    }
    return &item->missionItem();
}

// Every listed parameter (1 to 7) of the item equals expected.
bool paramsEqual(const MissionItem &item, std::initializer_list<int> params, double expected)
{
    for (const int index : params) {
        if (!Section::paramEquals(item.param(index), expected)) {
            return false;
        }
    }
    return true;
}

// Advances the caller's seqNum by one for each item, which keeps a run of calls consecutively
// numbered. The list holds plain pointers and deletes nothing; lifetime is governed by the parent.
MissionItem *newItem(QList<MissionItem *> &items, int &seqNum, MAV_CMD command, double p1, double p2, double p3,
                     double p4, double p5, double p6, double p7, QObject *parent)
{
    auto *item = new MissionItem(seqNum++, command, MAV_FRAME_MISSION, p1, p2, p3, p4, p5, p6, p7,
                                 true /* autoContinue */, false /* isCurrentItem */, parent);
    items.append(item);
    return item;
}
} // namespace

QMap<QString, FactMetaData *> CameraSection::_metaDataMap;

CameraSection::CameraSection(PlanMasterController *masterController, QObject *parent)
    : Section(masterController, parent)
    , _gimbalYawFact(0, kGimbalYawName, FactMetaData::valueTypeDouble)
    , _gimbalPitchFact(0, kGimbalPitchName, FactMetaData::valueTypeDouble)
    , _cameraActionFact(0, kCameraActionName, FactMetaData::valueTypeUint32)
    , _cameraPhotoIntervalDistanceFact(0, kCameraPhotoIntervalDistanceName, FactMetaData::valueTypeDouble)
    , _cameraPhotoIntervalTimeFact(0, kCameraPhotoIntervalTimeName, FactMetaData::valueTypeUint32)
    , _cameraModeFact(0, kCameraModeName, FactMetaData::valueTypeUint32)
{
    // The map is static, so the first section constructed loads it for all later ones. It is tied
    // to the application object rather than to this section because it has to outlive any single
    // section.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraSection.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    const QList<std::pair<Fact *, QString>> facts = {
        {&_gimbalPitchFact, kGimbalPitchName},
        {&_gimbalYawFact, kGimbalYawName},
        {&_cameraActionFact, kCameraActionName},
        {&_cameraPhotoIntervalDistanceFact, kCameraPhotoIntervalDistanceName},
        {&_cameraPhotoIntervalTimeFact, kCameraPhotoIntervalTimeName},
        {&_cameraModeFact, kCameraModeName},
    };
    // Defaults are applied before the signals below are connected, so filling them in does not
    // mark a new section dirty. A fact whose name is absent from the map keeps its initial value.
    for (const auto &[fact, name] : facts) {
        if (FactMetaData *metaData = _metaDataMap.value(name)) {
            fact->setMetaData(metaData);
            fact->setRawValue(fact->rawDefaultValue());
        }
    }

    (void)connect(this, &CameraSection::specifyGimbalChanged, this, &CameraSection::_specifyChanged);
    (void)connect(this, &CameraSection::specifyCameraModeChanged, this, &CameraSection::_specifyChanged);
    (void)connect(this, &CameraSection::specifyGimbalChanged, this, &CameraSection::_setDirty);
    (void)connect(this, &CameraSection::specifyCameraModeChanged, this, &CameraSection::_setDirty);
    (void)connect(&_cameraActionFact, &Fact::valueChanged, this, &CameraSection::_cameraActionChanged);
    (void)connect(&_gimbalPitchFact, &Fact::valueChanged, this, &CameraSection::_dirtyIfSpecified);
    (void)connect(&_gimbalYawFact, &Fact::valueChanged, this, &CameraSection::_dirtyIfSpecified);
    (void)connect(&_cameraPhotoIntervalDistanceFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    (void)connect(&_cameraPhotoIntervalTimeFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    (void)connect(&_cameraModeFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    (void)connect(&_gimbalPitchFact, &Fact::valueChanged, this, &CameraSection::_updateSpecifiedGimbalPitch);
    (void)connect(&_gimbalYawFact, &Fact::valueChanged, this, &CameraSection::_updateSpecifiedGimbalYaw);
}

void CameraSection::setSpecifyGimbal(bool specifyGimbal)
{
    if (_specifyGimbal != specifyGimbal) {
        _specifyGimbal = specifyGimbal;
        emit specifyGimbalChanged(specifyGimbal);
        // The specified angles switch between NaN and the fact values together with the flag, so
        // they change here even though no fact did. With a yaw fact of 30, turning the flag on
        // moves the reported yaw from NaN to 30.
        emit specifiedGimbalYawChanged(specifiedGimbalYaw());
        emit specifiedGimbalPitchChanged(specifiedGimbalPitch());
    }
}

void CameraSection::setSpecifyCameraMode(bool specifyCameraMode)
{
    if (_specifyCameraMode != specifyCameraMode) {
        _specifyCameraMode = specifyCameraMode;
        emit specifyCameraModeChanged(specifyCameraMode);
    }
}

bool CameraSection::cameraModeSupported() const
{
    // A mode that is already specified counts as supported whatever the firmware says, so a plan
    // that contains one keeps it. Otherwise the answer needs a vehicle with a firmware plugin, and
    // is false without either.
    if (_specifyCameraMode) {
        return true;
    }
    Vehicle *vehicle = _controllerVehicle();
    FirmwarePlugin *plugin = vehicle ? vehicle->firmwarePlugin() : nullptr;
    return plugin && plugin->supportedMissionCommands(ZvtMAVLink::VehicleClassGeneric).contains(MAV_CMD_SET_CAMERA_MODE);
}

// NaN means that no yaw is specified. NaN compares unequal even to itself, so callers have to test
// for it with an isnan function.
double CameraSection::specifiedGimbalYaw() const
{
    return _specifyGimbal ? _gimbalYawFact.rawValue().toDouble() : qQNaN();
}

double CameraSection::specifiedGimbalPitch() const
{
    return _specifyGimbal ? _gimbalPitchFact.rawValue().toDouble() : qQNaN();
}

// Must stay in step with appendSectionItems. Stopping photos takes two commands and any other
// action one, so gimbal, mode and StopTakingPhotos together give 1 + 1 + 2 = 4.
int CameraSection::itemCount() const
{
    int count = (_specifyGimbal ? 1 : 0) + (_specifyCameraMode ? 1 : 0);
    switch (_cameraActionFact.rawValue().toInt()) {
    case CameraActionNone:
        break;
    case StopTakingPhotos:
        count += 2;
        break;
    default:
        count++;
        break;
    }
    return count;
}

// Writes mode, then gimbal, then action, while the scan accepts the three in any order. Each
// parameter written here is matched by a test in the scan functions, so a changed value needs the
// same change there.
void CameraSection::appendSectionItems(QList<MissionItem *> &items, QObject *missionItemParent, int &seqNum)
{
    const double nan = qQNaN();
    if (_specifyCameraMode) {
        (void)newItem(items, seqNum, MAV_CMD_SET_CAMERA_MODE, 0, _cameraModeFact.rawValue().toDouble(), nan, nan, nan,
                      nan, nan, missionItemParent);
    }
    if (_specifyGimbal) {
        (void)newItem(items, seqNum, MAV_CMD_DO_MOUNT_CONTROL, _gimbalPitchFact.rawValue().toDouble(), 0,
                      _gimbalYawFact.rawValue().toDouble(), 0, 0, 0, MAV_MOUNT_MODE_MAVLINK_TARGETING,
                      missionItemParent);
    }
    switch (_cameraActionFact.rawValue().toInt()) {
    case TakePhotosIntervalTime:
        (void)newItem(items, seqNum, MAV_CMD_IMAGE_START_CAPTURE, 0, _cameraPhotoIntervalTimeFact.rawValue().toInt(),
                      0, nan, nan, nan, nan, missionItemParent);
        break;
    case TakePhotoIntervalDistance:
        (void)newItem(items, seqNum, MAV_CMD_DO_SET_CAM_TRIGG_DIST,
                      _cameraPhotoIntervalDistanceFact.rawValue().toDouble(), 0, 1, 0, 0, 0, 0, missionItemParent);
        break;
    case TakeVideo:
        (void)newItem(items, seqNum, MAV_CMD_VIDEO_START_CAPTURE, 0, kVideoStatusFrequency, nan, nan, nan, nan, nan,
                      missionItemParent);
        break;
    case StopTakingPhotos:
        appendStopTakingPhotos(items, seqNum, missionItemParent);
        break;
    case StopTakingVideo:
        appendStopTakingVideo(items, seqNum, missionItemParent);
        break;
    // One photo is written as interval 0 and count 1, whereas the timed capture above has a count
    // of 0, meaning no limit. The sequence number grows with every call, so writing the same
    // section twice gives different items; the scan ignores that parameter.
    case TakePhoto:
        (void)newItem(items, seqNum, MAV_CMD_IMAGE_START_CAPTURE, 0, 0, 1, _imageCaptureSequence++, nan, nan, nan,
                      missionItemParent);
        break;
    default:
        break;
    }
}

// Distance triggering and timed capture are ended by different commands, so both are sent and it
// does not matter which one was running. scanStopTakingPhotos expects the pair in this order.
void CameraSection::appendStopTakingPhotos(QList<MissionItem *> &items, int &seqNum, QObject *missionItemParent)
{
    const double nan = qQNaN();
    (void)newItem(items, seqNum, MAV_CMD_DO_SET_CAM_TRIGG_DIST, 0, 0, 0, 0, 0, 0, 0, missionItemParent);
    (void)newItem(items, seqNum, MAV_CMD_IMAGE_STOP_CAPTURE, 0, nan, nan, nan, nan, nan, nan, missionItemParent);
}

void CameraSection::appendStopTakingVideo(QList<MissionItem *> &items, int &seqNum, QObject *missionItemParent)
{
    const double nan = qQNaN();
    (void)newItem(items, seqNum, MAV_CMD_VIDEO_STOP_CAPTURE, 0, nan, nan, nan, nan, nan, nan, missionItemParent);
}

bool CameraSection::scanStopTakingPhotos(QmlObjectListModel *visualItems, int scanIndex, bool take)
{
    MissionItem *trigger = missionItemAt(visualItems, scanIndex, MAV_CMD_DO_SET_CAM_TRIGG_DIST);
    if (!trigger || !paramsEqual(*trigger, {1, 2, 3, 4, 5, 6, 7}, 0)) {
        return false;
    }
    MissionItem *stop = missionItemAt(visualItems, scanIndex + 1, MAV_CMD_IMAGE_STOP_CAPTURE);
    if (!stop || !paramEquals(stop->param1(), 0)) {
        return false;
    }
    // The later item goes first; taking the earlier one first would shift the stop command down to
    // scanIndex. With take false the list is left as it was and only the match is reported.
    if (take) {
        takeItemAt(visualItems, scanIndex + 1);
        takeItemAt(visualItems, scanIndex);
    }
    return true;
}

bool CameraSection::scanStopTakingVideo(QmlObjectListModel *visualItems, int scanIndex, bool take)
{
    MissionItem *stop = missionItemAt(visualItems, scanIndex, MAV_CMD_VIDEO_STOP_CAPTURE);
    if (!stop || !paramEquals(stop->param1(), 0)) {
        return false;
    }
    if (take) {
        takeItemAt(visualItems, scanIndex);
    }
    return true;
}

bool CameraSection::_scanGimbal(QmlObjectListModel *visualItems, int scanIndex)
{
    MissionItem *item = missionItemAt(visualItems, scanIndex, MAV_CMD_DO_MOUNT_CONTROL);
    if (!item || !paramsEqual(*item, {2, 4, 5, 6}, 0) ||
        !paramEquals(item->param7(), MAV_MOUNT_MODE_MAVLINK_TARGETING)) {
        return false;
    }
    // The angles are copied out before the item is taken, because item points into the visual item
    // that leaves the list.
    const double pitch = item->param1();
    const double yaw = item->param3();
    takeItemAt(visualItems, scanIndex);
    // The flag is set first, so the fact changes that follow pass the _specifyGimbal checks and
    // are announced as changes of the specified angles.
    setSpecifyGimbal(true);
    _gimbalPitchFact.setRawValue(pitch);
    _gimbalYawFact.setRawValue(yaw);
    return true;
}

bool CameraSection::_scanCameraMode(QmlObjectListModel *visualItems, int scanIndex)
{
    MissionItem *item = missionItemAt(visualItems, scanIndex, MAV_CMD_SET_CAMERA_MODE);
    // The NaN in parameter 3 is what appendSectionItems writes there; a mode command with a number
    // in that place is left in the list as an ordinary item.
    if (!item || !paramEquals(item->param1(), 0) || !std::isnan(item->param3())) {
        return false;
    }
    const double mode = item->param2();
    if (!paramEquals(mode, CAMERA_MODE_IMAGE) && !paramEquals(mode, CAMERA_MODE_VIDEO) &&
        !paramEquals(mode, CAMERA_MODE_IMAGE_SURVEY)) {
        return false;
    }
    takeItemAt(visualItems, scanIndex);
    setSpecifyCameraMode(true);
    // Parameters are doubles but the mode fact is an unsigned integer, hence the rounding. Only
    // the three modes tested above get this far.
    _cameraModeFact.setRawValue(qRound(mode));
    return true;
}

bool CameraSection::_scanCameraAction(QmlObjectListModel *visualItems, int scanIndex)
{
    if (MissionItem *item = missionItemAt(visualItems, scanIndex, MAV_CMD_IMAGE_START_CAPTURE)) {
        if (paramsEqual(*item, {1, 2}, 0) && paramEquals(item->param3(), 1)) {
            takeItemAt(visualItems, scanIndex);
            _setCameraAction(TakePhoto);
            return true;
        }
        // An interval below 1 is not accepted as timed capture. Parameters 0, 5, 0 therefore read
        // as a photo every 5 seconds, while 0, 0, 1 was already taken as a single photo.
        if (paramEquals(item->param1(), 0) && item->param2() >= 1 && paramEquals(item->param3(), 0)) {
            const double interval = item->param2();
            takeItemAt(visualItems, scanIndex);
            _setCameraAction(TakePhotosIntervalTime);
            _cameraPhotoIntervalTimeFact.setRawValue(qRound(interval));
            return true;
        }
    }
    // Has to be tried before the distance trigger below, which also accepts an all-zero trigger
    // command. In the other order the first half of a stop pair would be read as an interval
    // distance of 0 and its stop command left behind.
    if (scanStopTakingPhotos(visualItems, scanIndex, true /* take */)) {
        _setCameraAction(StopTakingPhotos);
        return true;
    }
    // Two forms are accepted: a positive distance with parameter 3 at 1, such as 25, 0, 1, 0, 0,
    // 0, 0, and an all-zero command that no image stop follows, which becomes a distance of 0.
    if (MissionItem *item = missionItemAt(visualItems, scanIndex, MAV_CMD_DO_SET_CAM_TRIGG_DIST)) {
        const bool byDistance = item->param1() > 0 && paramEquals(item->param2(), 0) &&
                                paramEquals(item->param3(), 1) && paramsEqual(*item, {4, 5, 6, 7}, 0);
        const bool zeroDistance = paramsEqual(*item, {1, 2, 3, 4, 5, 6, 7}, 0);
        if (byDistance || zeroDistance) {
            const double distance = item->param1();
            takeItemAt(visualItems, scanIndex);
            _setCameraAction(TakePhotoIntervalDistance);
            _cameraPhotoIntervalDistanceFact.setRawValue(distance);
            return true;
        }
    }
    if (MissionItem *item = missionItemAt(visualItems, scanIndex, MAV_CMD_VIDEO_START_CAPTURE)) {
        if (paramEquals(item->param1(), 0) && paramEquals(item->param2(), kVideoStatusFrequency)) {
            takeItemAt(visualItems, scanIndex);
            _setCameraAction(TakeVideo);
            return true;
        }
    }
    if (scanStopTakingVideo(visualItems, scanIndex, true /* take */)) {
        _setCameraAction(StopTakingVideo);
        return true;
    }
    return false;
}

bool CameraSection::scanForSection(QmlObjectListModel *visualItems, int scanIndex)
{
    const int count = visualItems ? visualItems->count() : 0;
    qCDebug(CameraSectionLog) << "CameraSection::scanForCameraSection visualItems->count():scanIndex;" << count
                              << scanIndex;
    // A null list counts as empty. This early exit leaves the settings and the settings-specified
    // flag untouched.
    if (!_available || scanIndex >= count) {
        return false;
    }
    bool foundGimbal = false;
    bool foundCameraAction = false;
    bool foundCameraMode = false;
    // scanIndex never advances, because a recognised command is removed and the next one moves
    // into its place. With mode, gimbal and waypoint at index 3, two passes take the first two and
    // the third stops at the waypoint. Each kind is taken once at most, so a second gimbal command
    // also ends the scan and stays in the list.
    while (scanIndex < visualItems->count()) {
        if (!foundGimbal && _scanGimbal(visualItems, scanIndex)) {
            foundGimbal = true;
            continue;
        }
        if (!foundCameraAction && _scanCameraAction(visualItems, scanIndex)) {
            foundCameraAction = true;
            continue;
        }
        if (!foundCameraMode && _scanCameraMode(visualItems, scanIndex)) {
            foundCameraMode = true;
            continue;
        }
        break;
    }
    qCDebug(CameraSectionLog) << "CameraSection::scanForCameraSection foundGimbal:foundCameraAction:foundCameraMode;"
                              << foundGimbal << foundCameraAction << foundCameraMode;
    // Reflects what this scan found, and the signal goes out even when the value is the same as
    // before.
    _settingsSpecified = foundGimbal || foundCameraAction || foundCameraMode;
    emit settingsSpecifiedChanged(_settingsSpecified);
    return _settingsSpecified;
}

void CameraSection::_setDirty()
{
    setDirty(true);
}

void CameraSection::_setDirtyAndUpdateItemCount()
{
    emit itemCountChanged(itemCount());
    setDirty(true);
}

// Gimbal angles are written to the mission only while the gimbal is specified, so editing them
// otherwise does not alter the plan.
void CameraSection::_dirtyIfSpecified()
{
    if (_specifyGimbal) {
        setDirty(true);
    }
}

// While the gimbal is unspecified the reported yaw stays NaN whatever the fact holds, so there is
// no change to announce.
void CameraSection::_updateSpecifiedGimbalYaw()
{
    if (_specifyGimbal) {
        emit specifiedGimbalYawChanged(_gimbalYawFact.rawValue().toDouble());
    }
}

void CameraSection::_updateSpecifiedGimbalPitch()
{
    if (_specifyGimbal) {
        emit specifiedGimbalPitchChanged(_gimbalPitchFact.rawValue().toDouble());
    }
}

void CameraSection::_specifyChanged()
{
    _setDirtyAndUpdateItemCount();
    _updateSettingsSpecified();
}

// A new action can change the number of commands, for example from 1 to 2 when TakePhoto becomes
// StopTakingPhotos, so the count is announced along with the dirty state.
void CameraSection::_cameraActionChanged()
{
    _setDirtyAndUpdateItemCount();
    _updateSettingsSpecified();
}

// Signals only on a real change, unlike the end of a scan. Any one of the gimbal flag, the mode
// flag or a nonzero action is enough, so clearing one setting while another remains emits nothing.
void CameraSection::_updateSettingsSpecified()
{
    const bool specified = _specifyGimbal || _specifyCameraMode || _cameraActionFact.rawValue().toInt() != 0;
    if (specified != _settingsSpecified) {
        _settingsSpecified = specified;
        emit settingsSpecifiedChanged(specified);
    }
}
