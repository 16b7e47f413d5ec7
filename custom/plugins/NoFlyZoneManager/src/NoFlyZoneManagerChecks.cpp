// The zone and height tests of the no-fly-zone manager.
#include "NoFlyZoneManager.h"

#include "Fact.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneSettings.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VisualMissionItem.h"
#include "WarmingMsg.h"

#include <cmath>
#include <memory>

namespace {

// An item's altitude above home: relative frames as they are, absolute frames less home's altitude.
double itemHeightAboveHome(const MissionItem &item, const QGeoCoordinate &home)
{
    const double altitude = item.param7();
    if (item.frame() == MAV_FRAME_GLOBAL || item.frame() == MAV_FRAME_GLOBAL_INT) {
        const double homeAltitude = home.isValid() && !std::isnan(home.altitude()) ? home.altitude() : 0.0;
        return altitude - homeAltitude;
    }
    return altitude;
}

// A waypoint's altitude above home, by the same rule.
double heightAboveHome(const VehicleGatedAction::Waypoint &waypoint, const QGeoCoordinate &home)
{
    const double altitude = waypoint.coordinate.altitude();
    if (waypoint.frame == MAV_FRAME_GLOBAL || waypoint.frame == MAV_FRAME_GLOBAL_INT) {
        const double homeAltitude = home.isValid() && !std::isnan(home.altitude()) ? home.altitude() : 0.0;
        return altitude - homeAltitude;
    }
    return altitude;
}

bool atNullIsland(const QGeoCoordinate &coordinate)
{
    return coordinate.latitude() == 0.0 && coordinate.longitude() == 0.0;
}

bool ungatedVehicle(Vehicle *vehicle)
{
    return !vehicle || vehicle->sub() || vehicle->rover();
}

} // namespace

bool NoFlyZoneManager::_checkNoFlyZones(const QGeoCoordinate &coordinate, QMap<int, NoFlyZoneData *> &hits)
{
    hits.clear();
    _ensureNearby({coordinate});
    QMutexLocker locker(&_catalogueLock);
    for (int i = 0; i < _nearbyNoFlyZoneList->count(); ++i) {
        auto *zone = _nearbyNoFlyZoneList->value<NoFlyZoneData *>(i);
        if (zone && (zone->type() == NoFlyZoneData::NoFly || zone->type() == NoFlyZoneData::LimitHeight)
            && zone->contains(coordinate)) {
            hits.insert(zone->type(), zone);
        }
    }
    return !hits.isEmpty();
}

bool NoFlyZoneManager::_checkFlyZones(const QGeoCoordinate &coordinate, QMap<int, NoFlyZoneData *> &hits)
{
    hits.clear();
    if (!_settings->enableLicenseZone()) {
        return true;
    }
    for (int i = 0; i < _flyZoneList->count(); ++i) {
        auto *zone = _flyZoneList->value<NoFlyZoneData *>(i);
        if (zone && zone->contains(coordinate)) {
            hits.insert(zone->type(), zone);
        }
    }
    return !hits.isEmpty();
}

bool NoFlyZoneManager::_checkPathZones(const QGeoCoordinate &from, const QGeoCoordinate &to,
                                       QMap<int, NoFlyZoneData *> &hits)
{
    hits.clear();
    _ensureNearby({from, to});
    QMutexLocker locker(&_catalogueLock);
    for (int i = 0; i < _nearbyNoFlyZoneList->count(); ++i) {
        auto *zone = _nearbyNoFlyZoneList->value<NoFlyZoneData *>(i);
        if (!zone || zone->coordinates().size() <= 2
            || (zone->type() != NoFlyZoneData::NoFly && zone->type() != NoFlyZoneData::LimitHeight)) {
            continue;
        }
        if (zone->intersects(QLineF(zone->toLocal(from), zone->toLocal(to)))) {
            hits.insert(zone->type(), zone);
        }
    }
    return !hits.isEmpty();
}

void NoFlyZoneManager::_showOnBanner4(const QString &message)
{
    if (WarmingMsg *banner = _warmingMsgMap.value(4)) {
        banner->setVisible(true);
        banner->appendMsg(message);
    }
}

bool NoFlyZoneManager::isInNoFlyZone()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    if (ungatedVehicle(vehicle) || !_planMasterControllerPlanView) {
        return false;
    }
    return planCrossesZones(_planMasterControllerPlanView);
}

bool NoFlyZoneManager::planCrossesZones(const PlanMasterController *plan)
{
    if (!plan || ungatedVehicle(plan->managerVehicle())) {
        return false;
    }
    QmlObjectListModel *visualItems = plan->missionController()->visualItems();
    std::unique_ptr<QObject, void (*)(QObject *)> parent(new QObject, [](QObject *object) { object->deleteLater(); });
    QList<MissionItem *> items;
    for (int i = 0; visualItems && i < visualItems->count(); ++i) {
        if (auto *item = visualItems->value<VisualMissionItem *>(i)) {
            item->appendMissionItems(items, parent.get());
        }
    }
    if (items.isEmpty()) {
        return false;
    }
    QList<VehicleGatedAction::Waypoint> waypoints;
    for (const MissionItem *item : std::as_const(items)) {
        waypoints.append({QGeoCoordinate(item->param5(), item->param6(), item->param7()), int(item->frame()),
                          int(item->command())});
    }
    // The first item is the planned home position.
    return _waypointsRefused(waypoints, 1, waypoints.first().coordinate);
}

bool NoFlyZoneManager::_waypointsRefused(QList<VehicleGatedAction::Waypoint> waypoints, int first,
                                         const QGeoCoordinate &home)
{
    if (waypoints.size() <= first) {
        return false;
    }
    // A final return to launch flies back to home.
    if (waypoints.size() > first + 1 && waypoints.last().command == MAV_CMD_NAV_RETURN_TO_LAUNCH) {
        waypoints.last() = {home, MAV_FRAME_GLOBAL, MAV_CMD_NAV_WAYPOINT};
    }
    const float maxHeight = _settings->globalMaxHeight();
    QString message;
    bool refused = false;
    if (_settings->enabledOverGlobalMaxHeightWarningInMission()) {
        for (qsizetype i = first; i < waypoints.size(); ++i) {
            const VehicleGatedAction::Waypoint &waypoint = waypoints.at(i);
            if (waypoint.coordinate.isValid() && heightAboveHome(waypoint, home) > double(maxHeight)) {
                message = QStringLiteral("%1(%2%3),%4")
                              .arg(tr("Detected flight path exceeded the altitude limit"),
                                   QString::number(double(maxHeight), 'g', 6), tr("meter"), tr("cannot upload."));
                refused = true;
                break;
            }
        }
    }
    const bool noFlyControl = _settings->enabledControlForNoFly() && !_settings->enabledMissionAcrosForNoFly();
    const bool limitControl = _settings->enabledControlForLimitHieght() && !_settings->enabledMissionAcrosForLimitHieght();
    if (!refused && _settings->enabledForNoFly() && (noFlyControl || limitControl)) {
        QGeoCoordinate previous;
        QMap<int, NoFlyZoneData *> hits;
        for (qsizetype i = first; i < waypoints.size(); ++i) {
            const QGeoCoordinate current = waypoints.at(i).coordinate;
            if (!current.isValid() || atNullIsland(current)) {
                continue;
            }
            if (!previous.isValid() || atNullIsland(previous)) {
                previous = current;
            }
            if (current.distanceTo(previous) <= minimumLegMeters) {
                continue;
            }
            if (_checkPathZones(previous, current, hits) && hits.contains(NoFlyZoneData::NoFly) && noFlyControl) {
                message = QStringLiteral("%1 %2 \"%3\", %4")
                              .arg(tr("Detected vehicle flight path will enter"), NoFlyZoneData::typeNameOf(NoFlyZoneData::NoFly),
                                   hits.value(NoFlyZoneData::NoFly)->zoneName(), tr("cannot upload."));
                refused = true;
                break;
            }
            previous = current;
        }
    }
    if (!message.isEmpty()) {
        _showOnBanner4(message);
    }
    return refused;
}

bool NoFlyZoneManager::isOverLimitHeight(float height, bool showError)
{
    return _overLimitHeight(MultiVehicleManager::instance()->activeVehicle(), height, showError);
}

bool NoFlyZoneManager::_overLimitHeight(Vehicle *vehicle, float height, bool showError)
{
    if (ungatedVehicle(vehicle) || !_vehiclePosition(vehicle).isValid()
        || !_settings->enabledOverGlobalMaxHeightWarningInMission()) {
        return false;
    }
    const float maxHeight = _settings->globalMaxHeight();
    if (height < maxHeight) {
        return false;
    }
    if (showError) {
        _showOnBanner4(QStringLiteral("%1(%2%3%4)%5")
                           .arg(tr("The change in height cannot exceed the global maximum value"), tr("height limit"),
                                QString::number(double(maxHeight), 'g', 6), tr("meter"), tr(".")));
    }
    return true;
}

float NoFlyZoneManager::getCurrentLimitHeight()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    if (ungatedVehicle(vehicle) || !_vehiclePosition(vehicle).isValid()
        || !_settings->enabledOverGlobalMaxHeightWarningInMission()) {
        return -1.0f;
    }
    return qMax(_settings->globalMaxHeight(), -1.0f);
}

QString NoFlyZoneManager::_vehiclePrefix(Vehicle *vehicle) const
{
    const bool several = MultiVehicleManager::instance()->vehicles()->count() >= 2;
    return QStringLiteral("%1%2%3%4%5")
        .arg(tr("Detected"), several ? tr("[") : QString(), tr("vehicle"),
             several && vehicle ? QString::number(vehicle->id()) : QString(), several ? tr("]") : QString());
}

bool NoFlyZoneManager::_checkMissionHeight(Vehicle *vehicle, int action, const QVariant &actionData)
{
    if (!_settings->enabledOverGlobalMaxHeightWarningInMission() || ungatedVehicle(vehicle)
        || (action != _actionStartMission && action != _actionContinueMission && action != _actionSetWaypoint)) {
        return false;
    }
    auto *missionManager = qobject_cast<MissionManager *>(vehicle->missionManager());
    if (!missionManager) {
        return false;
    }
    const int start = action == _actionSetWaypoint ? actionData.toInt() : vehicle->missionItemIndex()->rawValue().toInt();
    QGeoCoordinate home = vehicle->homePosition();
    const float maxHeight = _settings->globalMaxHeight();
    const QList<MissionItem *> &items = missionManager->missionItems();
    for (qsizetype i = qMax(0, start); i < items.size(); ++i) {
        const MissionItem *item = items.at(i);
        if (!item) {
            continue;
        }
        if (i == 0 && (!home.isValid() || home == QGeoCoordinate(0, 0, 0) || home == QGeoCoordinate(0, 0))) {
            home = item->coordinate();
        }
        if (float(itemHeightAboveHome(*item, home)) > maxHeight) {
            _showOnBanner4(QStringLiteral("%1(%2%3), %4")
                               .arg(_vehiclePrefix(vehicle) + tr("flight path exceeded the altitude limit"),
                                    QString::number(double(maxHeight), 'g', 6), tr("meter"),
                                    tr("this mission cannot be executed,plan the mission again.")));
            return true;
        }
    }
    return false;
}
