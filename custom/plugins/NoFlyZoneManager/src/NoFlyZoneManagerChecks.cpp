// The zone and height tests of the no-fly-zone manager.
#include "NoFlyZoneManager.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneSettings.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleGPSFactGroup.h"
#include "VisualMissionItem.h"
#include "WarmingMsg.h"

#include <cmath>
#include <memory>

namespace {

// The comparison with 0.0 is exact and ignores altitude, so a point even 0.00001 degrees off is an
// ordinary position. Altitude is judged separately in _missionHomeAltitude.
bool atNullIsland(const QGeoCoordinate &coordinate)
{
    return coordinate.latitude() == 0.0 && coordinate.longitude() == 0.0;
}

// Mission items that are plain commands can carry a coordinate of 0, 0, which QGeoCoordinate
// regards as valid. Rejecting that pair here keeps such items out of the height tests and the
// legs.
bool hasPosition(const QGeoCoordinate &coordinate)
{
    return coordinate.isValid() && !atNullIsland(coordinate);
}

// No vehicle, a submarine and a rover are all exempt. Callers return their permissive answer on
// true and may use the pointer freely on false.
bool ungatedVehicle(Vehicle *vehicle)
{
    return !vehicle || vehicle->sub() || vehicle->rover();
}

// Zones of other types stay in the lists but never block a path; a null entry is rejected as well.
bool zoneKindGated(const NoFlyZoneData *zone)
{
    return zone && (zone->type() == NoFlyZoneData::NoFly || zone->type() == NoFlyZoneData::LimitHeight);
}

} // namespace

bool NoFlyZoneManager::_checkNoFlyZones(const QGeoCoordinate &coordinate, QMap<int, NoFlyZoneData *> &hits)
{
    // The map belongs to the caller and may be reused, so hits of an earlier test have to go
    // first.
    hits.clear();
    // The list is brought up to date before the lock is taken. QMutex is not recursive by default,
    // so nothing called while it is held may lock it again.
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
    // With authorised areas switched off the answer is true while hits stays empty, so a caller
    // must not read a zone out of hits merely because the result was true. With them switched on
    // and no area listed, every coordinate counts as outside.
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

// Tests the straight line between two points, projected into each zone's own local plane. Altitude
// plays no part, so a leg high above a zone is treated like a low one.
bool NoFlyZoneManager::_checkPathZones(const QGeoCoordinate &from, const QGeoCoordinate &to,
                                       QMap<int, NoFlyZoneData *> &hits)
{
    hits.clear();
    // Every point of the leg lies within half its length of one of its ends.
    const double reach = from.isValid() && to.isValid() ? from.distanceTo(to) / 2 : 0.0;
    // Half the leg length decides which list is searched. A 150 km leg has a reach of 75 km and
    // uses the nearby list; a 300 km leg has 150 km, beyond the 100 km cover, and searches the
    // whole catalogue. An invalid end gives a reach of 0.
    for (NoFlyZoneData *zone : _zonesNear({from, to}, reach)) {
        // Fewer than three corners enclose no area, so such a zone is skipped before the
        // intersection test.
        if (zone->coordinates().size() > 2 && zone->intersects(QLineF(zone->toLocal(from), zone->toLocal(to)))) {
            hits.insert(zone->type(), zone);
        }
    }
    return !hits.isEmpty();
}

QList<NoFlyZoneData *> NoFlyZoneManager::_zonesNear(const QList<QGeoCoordinate> &points, double reach)
{
    _ensureNearby(points);
    // The nearby list holds every zone within nearbyCoverMeters of the points; farther reaches take the catalogue.
    QMutexLocker locker(&_catalogueLock);
    // The nearby list is built with a radius of 200 km, and a point is covered up to 100 km from
    // one of its centres. By the triangle inequality, a zone within 100 km of that point is then
    // within 200 km of the centre and so in the list. Raising the cover above half the radius
    // would break this.
    QmlObjectListModel *list = reach <= nearbyCoverMeters ? _nearbyNoFlyZoneList : _noFlyZoneList;
    QList<NoFlyZoneData *> zones;
    for (int i = 0; i < list->count(); ++i) {
        auto *zone = list->value<NoFlyZoneData *>(i);
        if (zoneKindGated(zone)) {
            zones.append(zone);
        }
    }
    return zones;
}

// Without a banner 4 the message is dropped silently. Callers therefore return their verdict on
// its own and never derive it from the banner.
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
    // The plan view controller is held by a QPointer, which turns null when the controller is
    // destroyed; the plan then counts as not refused.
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
    // Owns the mission items generated for this test. deleteLater leaves them alive until control
    // returns to the event loop, so the pointers in items stay valid throughout this method.
    std::unique_ptr<QObject, void (*)(QObject *)> parent(new QObject, [](QObject *object) { object->deleteLater(); });
    QList<MissionItem *> items;
    for (int i = 0; visualItems && i < visualItems->count(); ++i) {
        if (auto *item = visualItems->value<VisualMissionItem *>(i)) {
            item->appendMissionItems(items, parent.get());
        }
    }
    // Also protects the call to first() below, which needs a list with at least one entry.
    if (items.isEmpty()) {
        return false;
    }
    // The first item is the planned home position.
    const QList<VehicleGatedAction::Waypoint> waypoints = PlanManager::gatedWaypoints(items, true);
    // Index 1 skips the planned home, which serves only as the height reference and the return
    // point. A plan holding nothing but home has size 1 and passes.
    return _waypointsRefused(waypoints, 1, waypoints.first().coordinate);
}

// Works in two passes: the first builds the order of flight and adds the legs of forward jumps,
// the second joins consecutive positions. Forward-jump legs therefore stand ahead of the others in
// the result, which is a set of legs to test and not a timeline.
QList<NoFlyZoneManager::Leg> NoFlyZoneManager::missionLegs(const QList<VehicleGatedAction::Waypoint> &waypoints,
                                                           int first, const QGeoCoordinate &start)
{
    // The items in the order they are flown: a jump back flies its target's items once more.
    QList<int> order;
    QList<Leg> legs;
    const auto firstPositionFrom = [&waypoints](int index) {
        for (qsizetype i = qMax(0, index); i < waypoints.size(); ++i) {
            if (hasPosition(waypoints.at(i).coordinate)) {
                return waypoints.at(i).coordinate;
            }
        }
        return QGeoCoordinate();
    };
    // Follows the last known position along the list, because a jump item usually has none of its
    // own and its leg must begin where the vehicle was before it.
    QGeoCoordinate lastPosition = start;
    for (qsizetype i = qMax(0, first); i < waypoints.size(); ++i) {
        order.append(int(i));
        const VehicleGatedAction::Waypoint &waypoint = waypoints.at(i);
        if (hasPosition(waypoint.coordinate)) {
            lastPosition = waypoint.coordinate;
        }
        const int target = waypoint.jumpTarget;
        // A negative or out-of-range target means there is no jump to follow.
        if (target < 0 || target >= waypoints.size()) {
            continue;
        }
        // With first 1 and item 3 jumping to 1, the order becomes 1, 2, 3, 1, 2, which yields the
        // extra leg from 2 back to 1. One replay covers the legs whatever the repeat count, and
        // jumps inside the replayed items are not followed again, so the loop always ends.
        if (target <= i) {
            for (int k = target; k < i; ++k) {
                order.append(k);
            }
        } else if (hasPosition(lastPosition) && firstPositionFrom(target).isValid()) {
            legs.append({lastPosition, firstPositionFrom(target)}); // the items up to the target are skipped
        }
    }
    QGeoCoordinate previous = start;
    for (const int i : std::as_const(order)) {
        const QGeoCoordinate current = waypoints.at(i).coordinate;
        if (!hasPosition(current)) {
            continue;
        }
        // Without a usable start the first position becomes the origin: its distance to itself is
        // 0, so the next test moves on without adding a leg.
        if (!hasPosition(previous)) {
            previous = current;
        }
        // On a short hop previous stays where it is, so small steps add up. With points 0, 15 and
        // 30 metres along a line, the second is passed over and the leg runs from the first to the
        // third. Advancing previous here would let a chain of short steps escape the zone test.
        if (QGeoCoordinate(current.latitude(), current.longitude())
                .distanceTo(QGeoCoordinate(previous.latitude(), previous.longitude())) <= minimumLegMeters) {
            continue;
        }
        legs.append({previous, current});
        previous = current;
    }
    return legs;
}

// Run this once per list: the altitude is overwritten but the frame keeps its old value, so a
// second pass would convert heights again. Callers must check the returned reason as well as the
// altitudes.
QString NoFlyZoneManager::toHeights(QList<VehicleGatedAction::Waypoint> &waypoints, double homeAltitude)
{
    QString unknown;
    for (VehicleGatedAction::Waypoint &waypoint : waypoints) {
        if (!hasPosition(waypoint.coordinate)) {
            continue;
        }
        const VehicleGatedAction::Height height = VehicleGatedAction::heightAboveHome(
            waypoint.coordinate.altitude(), waypoint.frame, waypoint.coordinate, homeAltitude);
        waypoint.coordinate.setAltitude(height.value);
        if (unknown.isEmpty() && !height.unknown.isEmpty()) {
            unknown = height.unknown;
        }
    }
    return unknown;
}

// An empty result can mean no vehicle, no mission manager of the expected class or a mission
// without items; callers cannot tell these apart.
QList<VehicleGatedAction::Waypoint> NoFlyZoneManager::vehicleMission(Vehicle *vehicle)
{
    auto *missionManager = vehicle ? qobject_cast<MissionManager *>(vehicle->missionManager()) : nullptr;
    // The jumps of a list read back count as the plan does, those of a list written as the vehicle does: not read.
    return missionManager ? PlanManager::gatedWaypoints(missionManager->missionItems(), false)
                          : QList<VehicleGatedAction::Waypoint>();
}

// The list is taken by value because the return item and the altitudes are rewritten below.
// Heights are judged before zones and the first reason found ends the search, so at most one
// message is shown.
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
    const QString unknownHeight = toHeights(waypoints, home.isValid() ? home.altitude() : qQNaN());
    const float maxHeight = _settings->globalMaxHeight();
    QString message;
    bool refused = false;
    if (_settings->enabledOverGlobalMaxHeightWarningInMission()) {
        for (qsizetype i = first; i < waypoints.size(); ++i) {
            const QGeoCoordinate &coordinate = waypoints.at(i).coordinate;
            // A height equal to the limit passes here: with a limit of 120, an item at 120 is
            // accepted and one at 120.5 is refused.
            if (hasPosition(coordinate) && coordinate.altitude() > double(maxHeight)) {
                message = QStringLiteral("%1(%2%3),%4")
                              .arg(tr("Detected flight path exceeded the altitude limit"),
                                   QString::number(double(maxHeight), 'g', 6), tr("meter"), tr("cannot upload."));
                refused = true;
                break;
            }
        }
        // A height that could not be worked out refuses the mission too, but only while the height
        // limit is enforced and no item was already found above it.
        if (!refused && !unknownHeight.isEmpty()) {
            message = QStringLiteral("%1 (%2),%3").arg(tr("Detected a flight path height that cannot be judged"),
                                                       unknownHeight, tr("cannot upload."));
            refused = true;
        }
    }
    const bool noFlyControl = _settings->enabledControlForNoFly() && !_settings->enabledMissionAcrosForNoFly();
    const bool limitControl = _settings->enabledControlForLimitHieght() && !_settings->enabledMissionAcrosForLimitHieght();
    if (!refused && _settings->enabledForNoFly() && (noFlyControl || limitControl)) {
        QMap<int, NoFlyZoneData *> hits;
        // No start is given, so the path begins at the first item with a position, and a mission
        // with a single position has no legs to test.
        for (const Leg &leg : missionLegs(waypoints, first, QGeoCoordinate())) {
            if (_checkPathZones(leg.from, leg.to, hits) && hits.contains(NoFlyZoneData::NoFly) && noFlyControl) {
                message = QStringLiteral("%1 %2 \"%3\", %4")
                              .arg(tr("Detected vehicle flight path will enter"), NoFlyZoneData::typeNameOf(NoFlyZoneData::NoFly),
                                   hits.value(NoFlyZoneData::NoFly)->zoneName(), tr("cannot upload."));
                refused = true;
                break;
            }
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
    // Reaching the limit already counts as exceeding it: with a limit of 120, a height of 119.9
    // passes and 120 does not. A NaN height fails the comparison too and is refused.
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
    // -1 tells the caller that no limit applies, and a setting below it is raised to -1, so there
    // is only one such value.
    return qMax(_settings->globalMaxHeight(), -1.0f);
}

// With two or more vehicles the untranslated text reads Detected[vehicle7] for id 7; with one it
// has neither brackets nor number. A null vehicle among several leaves the number out.
QString NoFlyZoneManager::_vehiclePrefix(Vehicle *vehicle) const
{
    const bool several = MultiVehicleManager::instance()->vehicles()->count() >= 2;
    return QStringLiteral("%1%2%3%4%5")
        .arg(tr("Detected"), several ? tr("[") : QString(), tr("vehicle"),
             several && vehicle ? QString::number(vehicle->id()) : QString(), several ? tr("]") : QString());
}

// Reads the mission held by the vehicle's mission manager, not the plan being edited. Other
// actions and an empty mission are not refused here.
bool NoFlyZoneManager::_checkMissionHeight(Vehicle *vehicle, int action, int first)
{
    if (!_settings->enabledOverGlobalMaxHeightWarningInMission() || ungatedVehicle(vehicle)
        || (action != _actionStartMission && action != _actionContinueMission && action != _actionSetWaypoint)) {
        return false;
    }
    QList<VehicleGatedAction::Waypoint> waypoints = vehicleMission(vehicle);
    // The home altitude is an argument, so it is read from the list before toHeights overwrites
    // the altitudes. Reading it afterwards could take a height above home for an altitude above
    // sea level. The whole list is converted, so the reason may come from an item before first.
    const QString unknown = toHeights(waypoints, _missionHomeAltitude(vehicle, waypoints));
    const float maxHeight = _settings->globalMaxHeight();
    for (qsizetype i = qMax(0, first); i < waypoints.size(); ++i) {
        const QGeoCoordinate &coordinate = waypoints.at(i).coordinate;
        // Narrowing to float puts both sides in the limit's type. A limit of 120.1 is stored as
        // about 120.0999985, and a double of 120.1 would otherwise count as above it.
        if (hasPosition(coordinate) && float(coordinate.altitude()) > maxHeight) {
            _showOnBanner4(QStringLiteral("%1(%2%3), %4")
                               .arg(_vehiclePrefix(vehicle) + tr("flight path exceeded the altitude limit"),
                                    QString::number(double(maxHeight), 'g', 6), tr("meter"),
                                    tr("this mission cannot be executed,plan the mission again.")));
            return true;
        }
    }
    if (!unknown.isEmpty()) {
        _showOnBanner4(QStringLiteral("%1 (%2), %3")
                           .arg(_vehiclePrefix(vehicle) + tr(" flight path height cannot be judged"), unknown,
                                tr("this mission cannot be executed,plan the mission again.")));
        return true;
    }
    return false;
}

// The vehicle must not be null. The waypoints must still hold their original altitudes, not yet
// converted by toHeights.
double NoFlyZoneManager::_missionHomeAltitude(Vehicle *vehicle, const QList<VehicleGatedAction::Waypoint> &waypoints)
{
    // The vehicle's home; for a list that holds it and a vehicle without one, the list's first item.
    const QGeoCoordinate home = vehicle->homePosition();
    // A home at 0, 0 counts as unset only if its altitude is also 0 or NaN; with an altitude of 12
    // it is accepted.
    if (home.isValid() && !(atNullIsland(home) && (std::isnan(home.altitude()) || home.altitude() == 0.0))) {
        return home.altitude();
    }
    // Only firmware whose mission includes home has it as first item; for others that item is an
    // ordinary one and its altitude would be a wrong reference.
    const bool listHoldsHome = vehicle->firmwarePlugin() && vehicle->firmwarePlugin()->missionIncludesHome();
    return listHoldsHome && !waypoints.isEmpty() && waypoints.first().coordinate.isValid()
               ? waypoints.first().coordinate.altitude()
               : qQNaN();
}

QGeoCoordinate NoFlyZoneManager::_gatePosition(Vehicle *vehicle)
{
    const QGeoCoordinate position = _vehiclePosition(vehicle);
    if (!vehicle || !hasPosition(position)) {
        return QGeoCoordinate();
    }
    // A position without a 3D fix is not trusted.
    const auto fix = [](VehicleGPSFactGroup *gps) { return gps ? gps->lock()->rawValue().toInt() : 0; };
    // The better of the two receivers decides: fix values of 1 and 3 give 3, which is enough. A
    // receiver without a fact group counts as 0.
    if (qMax(fix(vehicle->gpsFactGroup()), fix(vehicle->gps2FactGroup())) < GPS_FIX_TYPE_3D_FIX) {
        return QGeoCoordinate();
    }
    return position;
}
