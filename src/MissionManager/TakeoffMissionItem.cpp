/*
 * Keeps a takeoff point and a launch point in step with each other. The launch point is not stored
 * here: reads and writes go to the settings item's coordinate, whose change signal is passed on as
 * launchCoordinateChanged. Each constructor ends in _init, which looks for a home position and
 * derives the same-location flag. After that, setting one point can place the other, depending on
 * that flag. Both load methods derive the flag again from the loaded coordinates.
 */
#include "TakeoffMissionItem.h"

#include "AltitudeMode.h"
#include "MissionCommandTree.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <cmath>

namespace {
constexpr double kFixedWingClimbAngleRadians = 0.5235987755982988; // 30 degrees
} // namespace

TakeoffMissionItem::TakeoffMissionItem(PlanMasterController *masterController, bool flyView,
                                       MissionSettingsItem *settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, forLoad)
    , _settingsItem(settingsItem)
{
    _init(forLoad);
}

TakeoffMissionItem::TakeoffMissionItem(MAV_CMD takeoffCommand, PlanMasterController *masterController, bool flyView,
                                       MissionSettingsItem *settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, false /* forLoad */)
    , _settingsItem(settingsItem)
{
    // The command goes in before _init, whose check of specifiesCoordinate() has to see this
    // takeoff command.
    setCommand(takeoffCommand);
    _init(forLoad);
}

TakeoffMissionItem::TakeoffMissionItem(const MissionItem &missionItem, PlanMasterController *masterController,
                                       bool flyView, MissionSettingsItem *settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, missionItem)
    , _settingsItem(settingsItem)
{
    _init(forLoad);
}

TakeoffMissionItem::~TakeoffMissionItem() = default;

bool TakeoffMissionItem::isTakeoffCommand(MAV_CMD command)
{
    return MissionCommandTree::instance()->isTakeoffCommand(command);
}

void TakeoffMissionItem::_init(bool forLoad)
{
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/SimpleItemEditor.qml");
    (void)connect(_settingsItem, &VisualMissionItem::coordinateChanged, this,
                  &TakeoffMissionItem::launchCoordinateChanged);
    // In the fly view only the flag is derived; no home position is looked up and wizard mode is
    // not touched.
    if (flyView()) {
        _initLaunchTakeoffAtSameLocation();
        return;
    }

    QGeoCoordinate homePosition = _settingsItem->coordinate();
    if (!homePosition.isValid()) {
        if (Vehicle *activeVehicle = MultiVehicleManager::instance()->activeVehicle()) {
            homePosition = activeVehicle->homePosition();
            if (homePosition.isValid()) {
                // Writing the vehicle's home back makes launchCoordinate() valid before the flag
                // is derived from it.
                _settingsItem->setCoordinate(homePosition);
            }
        }
    }
    if (!forLoad) {
        _initLaunchTakeoffAtSameLocation();
        // The base setter moves only the takeoff point, as the settings item already holds this
        // position.
        if (_launchTakeoffAtSameLocation && homePosition.isValid()) {
            SimpleMissionItem::setCoordinate(homePosition);
        }
        Vehicle *vehicle = controllerVehicle();
        if (!homePosition.isValid() || (vehicle && vehicle->fixedWing())) {
            _setWizardModeQuiet(true);
        }
        // Deriving the flag may have marked the item dirty, which must not count as a user edit.
        setDirty(false);
    }
}

void TakeoffMissionItem::_storeLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation)
{
    // Unlike setLaunchTakeoffAtSameLocation, this neither moves the launch point nor marks the
    // item dirty.
    if (_launchTakeoffAtSameLocation != launchTakeoffAtSameLocation) {
        _launchTakeoffAtSameLocation = launchTakeoffAtSameLocation;
        emit launchTakeoffAtSameLocationChanged(launchTakeoffAtSameLocation);
    }
}

void TakeoffMissionItem::_initLaunchTakeoffAtSameLocation()
{
    Vehicle *vehicle = controllerVehicle();
    if (!specifiesCoordinate()) {
        setLaunchTakeoffAtSameLocation(true);
    } else if (vehicle && (vehicle->fixedWing() || vehicle->vtol())) {
        // An aircraft climbs out away from where it is launched.
        if (_launchTakeoffAtSameLocation) {
            _storeLaunchTakeoffAtSameLocation(false);
            SimpleMissionItem::setDirty(true);
        }
    } else {
        const QGeoCoordinate takeoff = coordinate();
        const QGeoCoordinate launch = launchCoordinate();
        // Altitude is left out on purpose: a takeoff at 47.0, 8.0, 50 m and a launch at 47.0, 8.0,
        // 400 m count as the same place, while QGeoCoordinate's own comparison would tell them
        // apart. If either point is invalid, the flag becomes true.
        if (takeoff.isValid() && launch.isValid()) {
            _storeLaunchTakeoffAtSameLocation(takeoff.latitude() == launch.latitude() &&
                                              takeoff.longitude() == launch.longitude());
        } else {
            _storeLaunchTakeoffAtSameLocation(true);
        }
    }
}

QGeoCoordinate TakeoffMissionItem::launchCoordinate() const
{
    return _settingsItem->coordinate();
}

void TakeoffMissionItem::setLaunchCoordinate(const QGeoCoordinate &launchCoordinate)
{
    if (!launchCoordinate.isValid()) {
        return;
    }
    _settingsItem->setCoordinate(launchCoordinate);
    // A takeoff point that already exists stays where it is; one is derived only when there is
    // none.
    if (coordinate().isValid()) {
        return;
    }
    QGeoCoordinate takeoffCoordinate;
    if (_launchTakeoffAtSameLocation) {
        takeoffCoordinate = launchCoordinate;
    } else {
        PlanViewSettings *planViewSettings = SettingsManager::instance()->planViewSettings();
        double distance = planViewSettings ? planViewSettings->vtolTransitionDistance()->rawValue().toDouble() : 0;
        Vehicle *vehicle = controllerVehicle();
        if (vehicle && vehicle->fixedWing()) {
            const double altitude = this->altitude()->rawValue().toDouble();
            if (altitudeMode() == AltitudeMode::AltitudeModeRelative) {
                // At 50 m the climb at 30 degrees needs 50 / 0.577, about 87 m over ground. A zero
                // altitude would put both points together, so the transition distance is kept
                // then.
                if (altitude != 0) {
                    distance = altitude / std::tan(kFixedWingClimbAngleRadians);
                }
            } else {
                distance = altitude * 1.5;
            }
        }
        // Azimuth 0 places the takeoff point due north of the launch point.
        takeoffCoordinate = launchCoordinate.atDistanceAndAzimuth(distance, 0);
    }
    SimpleMissionItem::setCoordinate(takeoffCoordinate);
}

void TakeoffMissionItem::setLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation)
{
    if (_launchTakeoffAtSameLocation == launchTakeoffAtSameLocation) {
        return;
    }
    _launchTakeoffAtSameLocation = launchTakeoffAtSameLocation;
    // Switching the flag on moves the launch point to the takeoff point, not the reverse.
    // Switching it off moves neither.
    if (launchTakeoffAtSameLocation && coordinate().isValid()) {
        _settingsItem->setCoordinate(coordinate());
    }
    emit launchTakeoffAtSameLocationChanged(launchTakeoffAtSameLocation);
    SimpleMissionItem::setDirty(true);
}

void TakeoffMissionItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate == this->coordinate()) {
        return;
    }
    SimpleMissionItem::setCoordinate(coordinate);
    // While the flag is set, the launch point follows each move of the takeoff point.
    if (_launchTakeoffAtSameLocation) {
        _settingsItem->setCoordinate(coordinate);
    }
}

bool TakeoffMissionItem::load(const QJsonObject &json, int sequenceNumber, QString &errorString)
{
    const bool success = SimpleMissionItem::load(json, sequenceNumber, errorString);
    if (success) {
        // The flag is worked out by comparing the loaded takeoff point with the launch point the
        // settings item holds at this moment.
        _initLaunchTakeoffAtSameLocation();
    }
    // Wizard mode ends even when loading fails.
    _setWizardModeQuiet(false);
    return success;
}

bool TakeoffMissionItem::loadFromText(QTextStream &stream)
{
    const bool success = SimpleMissionItem::loadFromText(stream);
    if (success) {
        _initLaunchTakeoffAtSameLocation();
    }
    _setWizardModeQuiet(false);
    return success;
}
