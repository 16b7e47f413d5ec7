/*
 * Follows the mission manager of one vehicle and turns its items into a list of coordinates.
 * Changing the vehicle moves the signal connections to the new manager and rebuilds the path at
 * once; later rebuilds are triggered by the manager.
 */
#include "VehicleMissionPath.h"

#include "MissionItem.h"
#include "MissionManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtPositioning/QGeoCoordinate>

ZVT_LOGGING_CATEGORY(VehicleMissionPathLog, "zvt.qmlcontrols.vehiclemissionpath")

namespace {

// Commands below this value are navigation commands; the rest do not move the vehicle.
constexpr int kLastNavigationCommand = MAV_CMD_NAV_LAST;

} // namespace

VehicleMissionPath::VehicleMissionPath(QObject *parent)
    : QObject(parent)
{
}

void VehicleMissionPath::setVehicle(QObject *vehicle)
{
    if (_vehicle == vehicle) {
        return;
    }
    // The old manager must be cut off first, or its new items would keep triggering updates for a
    // vehicle no longer shown.
    if (_manager) {
        (void)disconnect(_manager, nullptr, this, nullptr);
    }
    _vehicle = vehicle;
    auto *typedVehicle = qobject_cast<Vehicle *>(vehicle);
    _manager = typedVehicle ? qobject_cast<MissionManager *>(typedVehicle->missionManager()) : nullptr;
    if (_manager) {
        (void)connect(_manager, &PlanManager::newMissionItemsAvailable, this, &VehicleMissionPath::_update);
        (void)connect(_manager, &QObject::destroyed, this, &VehicleMissionPath::_update);
    }
    emit vehicleChanged();
    _update();
}

void VehicleMissionPath::_update()
{
    QVariantList path;
    // A null manager, also one just destroyed, leaves the list empty and so clears the path.
    if (_manager) {
        for (const MissionItem *item : _manager->missionItems()) {
            const QGeoCoordinate coordinate = item->coordinate();
            // Exactly 0/0 counts as no position; latitude 0 with longitude 10 is kept.
            const bool located = coordinate.isValid() && (coordinate.latitude() != 0.0 || coordinate.longitude() != 0.0);
            if (int(item->command()) < kLastNavigationCommand && located) {
                path.append(QVariant::fromValue(coordinate));
            }
        }
    }
    qCDebug(VehicleMissionPathLog) << "Mission path points" << path.size();
    if (path != _path) {
        _path = path;
        emit pathChanged();
    }
}
