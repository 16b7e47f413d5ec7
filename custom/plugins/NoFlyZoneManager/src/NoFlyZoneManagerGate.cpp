// The no-fly-zone manager's gate on arming, take-off, guided moves and mission start, and the fly view's
// guided-action confirmations that pass through it.
#include "NoFlyZoneManager.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneSettings.h"
#include "Vehicle.h"
#include "WarmingMsg.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace {

QString gateTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// True only when both values are exactly zero, the usual sign of a position never set. A point on
// the equator with a real longitude does not count.
bool nullIsland(const QGeoCoordinate &coordinate)
{
    return coordinate.latitude() == 0.0 && coordinate.longitude() == 0.0;
}

} // namespace

// Compares with action codes held in members, which setGuidedControllerConfirmDialogVisible
// refreshes from the guided controller. They are therefore not compile-time constants, and a
// switch over them would not compile.
bool NoFlyZoneManager::isGatedAction(int action) const
{
    return action == _actionTakeoff || action == _actionArm || action == _actionGoto || action == _actionOrbit
           || action == _actionSetWaypoint
           || action == _actionStartMission || action == _actionContinueMission;
}

// Returns false in every case, so a check can report and refuse in one return statement. The
// refusal stands even if there is no level 4 banner to show it. An empty message hides the banner
// instead of raising it.
bool NoFlyZoneManager::_refuse(const QString &message)
{
    if (WarmingMsg *banner = _warmingMsgMap.value(4)) {
        qDebug().noquote() << gateTime() << "isCanFly" << message;
        banner->setVisible(!message.isEmpty());
        banner->appendMsg(message);
    }
    return false;
}

// Entry for callers that know only an action code: it works out the mission item to start from and
// leaves the judgement to _isCanFly. Without a vehicle the index stays 0.
bool NoFlyZoneManager::isCanFly(Vehicle *vehicle, int action, const QVariant &actionData)
{
    // A set waypoint names the plan's item; start and continue fly from the vehicle's current one.
    int first = 0;
    if (vehicle && action == _actionSetWaypoint) {
        first = vehicle->gatedMissionIndexOfPlan(actionData.toInt());
    } else if (vehicle) {
        first = vehicle->missionStartAction().missionIndex;
    }
    return _isCanFly(vehicle, action, actionData, first);
}

// Checks run from general to specific: mission height, vehicle kind, action kind, authorised area,
// then the no-fly and height-limit rules for the action at hand. The first that decides returns,
// so a later block can rely on the earlier ones having passed. The optional targetHeight matters
// only to the go-to and orbit branch.
bool NoFlyZoneManager::_isCanFly(Vehicle *vehicle, int action, const QVariant &actionData, int firstItem,
                                 double targetHeight)
{
    // Placed ahead of the early passes below, so a height refusal also holds for vehicles and
    // actions that those would let through.
    if (_checkMissionHeight(vehicle, action, firstItem)) {
        return false;
    }
    // Submarines and rovers are exempt from the zone rules, and with no vehicle there is nothing
    // to judge.
    if (!vehicle || vehicle->sub() || vehicle->rover()) {
        return true;
    }
    // Return, land, pause and the other actions that take the vehicle nowhere new always pass.
    if (!isGatedAction(action)) {
        return true;
    }
    const QGeoCoordinate position = _vehiclePosition(vehicle);
    const QString prefix = _vehiclePrefix(vehicle);
    QMap<int, NoFlyZoneData *> hits;

    if (!_checkFlyZones(position, hits)) {
        const QString message = QStringLiteral("%1%2,%3%4%5,%6%7")
                                    .arg(prefix, tr(" not within the authorized area"), tr(" cannot"), tr(" arm"),
                                         tr(" takeoff"), tr(" click here to view the authorization area"), tr("."));
        qDebug().noquote() << gateTime() << "isCanFly" << message;
        if (WarmingMsg *banner = _warmingMsgMap.value(4)) {
            banner->setVisible(true);
            banner->appendMsg(message);
            // Set only for this refusal, whose text invites a click to see the authorised area.
            banner->setUpdateMap(true);
        }
        return false;
    }
    // From here on only the zone rules are left, so switching them off lets the action pass. The
    // mission height and authorised area checks above have already been applied.
    if (!_settings->enabledForNoFly()) {
        return true;
    }
    const QString noFlyName = NoFlyZoneData::typeNameOf(NoFlyZoneData::NoFly);
    const QString limitName = NoFlyZoneData::typeNameOf(NoFlyZoneData::LimitHeight);
    // Permission to cross a zone on a mission cancels the control for go-to, orbit and mission
    // actions. Arming and take-off do not use these two flags; they look at the arming permission
    // instead.
    const bool noFlyControl = _settings->enabledControlForNoFly() && !_settings->enabledMissionAcrosForNoFly();
    const bool limitControl = _settings->enabledControlForLimitHieght() && !_settings->enabledMissionAcrosForLimitHieght();

    if (action == _actionTakeoff || action == _actionArm) {
        // Only the place where the vehicle stands counts here, as neither arming nor taking off
        // names a destination.
        if (_settings->enabledControlForNoFly() && !_settings->enabledArmdForNoFly() && _checkNoFlyZones(position, hits)
            && hits.contains(NoFlyZoneData::NoFly)) {
            return _refuse(QStringLiteral("%1%2 %3 \"%4\", %5%6%7")
                               .arg(prefix, tr(" current position in"), noFlyName, hits.value(NoFlyZoneData::NoFly)->zoneName(),
                                    tr(" cannot"), action == _actionTakeoff ? tr(" takeoff") : tr(" arm"), tr(".")));
        }
        return true;
    }

    // An orbit's path to its centre is judged as a go-to there; its circle on its own (_orbitAllowed).
    if (action == _actionGoto || action == _actionOrbit) {
        // Two separate results are needed: crossed tells which zones the straight path touches,
        // atTarget which ones contain its end. Together they distinguish flying into a zone,
        // through it and out of it.
        const QGeoCoordinate target = actionData.value<QGeoCoordinate>();
        QMap<int, NoFlyZoneData *> crossed;
        (void)_checkPathZones(position, target, crossed);
        QMap<int, NoFlyZoneData *> atTarget;
        (void)_checkNoFlyZones(target, atTarget);
        if (crossed.contains(NoFlyZoneData::NoFly)) {
            if (!noFlyControl) {
                return true;
            }
            // A target inside a no-fly zone is refused wherever the path starts, so moving from
            // one spot to another within the zone is refused too. Only with the target outside is
            // the start considered.
            NoFlyZoneData *zone = atTarget.value(NoFlyZoneData::NoFly, nullptr);
            if (!zone) {
                QMap<int, NoFlyZoneData *> atStart;
                if (_checkNoFlyZones(position, atStart) && atStart.contains(NoFlyZoneData::NoFly)) {
                    // A path out of a no-fly zone is allowed.
                    return true;
                }
                // Neither end lies in a no-fly zone, so the path merely cuts through one, and that
                // zone is named in the message.
                zone = crossed.value(NoFlyZoneData::NoFly);
            }
            return _refuse(QStringLiteral("%1%2 %3 \"%4\", %5")
                               .arg(prefix, tr(" flight path will enter"), noFlyName, zone->zoneName(),
                                    tr("please re-specify the location.")));
        }
        if (crossed.contains(NoFlyZoneData::LimitHeight) && limitControl) {
            NoFlyZoneData *zone = atTarget.value(NoFlyZoneData::LimitHeight, nullptr);
            // The height it flies in at: its own, or the one asked for when higher.
            float height = vehicle->altitudeRelative()->rawValue().toFloat();
            if (std::isfinite(targetHeight)) {
                // Example: at 80 m with 150 m requested, 150 is compared with the zone's limit,
                // and a limit of 120 refuses. With 50 m requested, 80 is used, since the vehicle
                // arrives at its present height or descends from it. A targetHeight that is not
                // finite leaves the vehicle's own height.
                height = qMax(height, float(targetHeight));
            }
            // zone is null when the target lies in no height-limited zone, and the comparison is
            // then skipped. Flying exactly at the limit is allowed.
            if (zone && height > float(zone->maxHeightCanFly())) {
                return _refuse(QStringLiteral("%1%2 %3 \"%4\"(%5%6%7), %8")
                                   .arg(prefix, tr(" will enter"), limitName, zone->zoneName(), tr("height limit"),
                                        QString::number(zone->maxHeightCanFly()), tr("meter"),
                                        tr("please re-specify the location.")));
            }
        }
        return true;
    }

    // Set waypoint, start mission, continue mission.
    if (!noFlyControl && !limitControl) {
        return true;
    }
    // A mission may not begin inside a no-fly zone. This is tested before the legs, so the message
    // speaks of the present position and not of the path.
    if (noFlyControl && _checkNoFlyZones(position, hits) && hits.contains(NoFlyZoneData::NoFly)) {
        if (!vehicle->flying()) {
            return _refuse(QStringLiteral("%1%2 %3 \"%4\", %5")
                               .arg(prefix, tr(" current position in"), noFlyName, hits.value(NoFlyZoneData::NoFly)->zoneName(),
                                    tr("connot takeoff.")));
        }
        // In the air the same situation is refused without words: the empty message hides the
        // level 4 banner, and the caller just receives false.
        return _refuse(QString());
    }
    const QString lastFragment = action == _actionSetWaypoint ? tr("Do not switch to this waypoint.")
                                                              : tr("this mission cannot be executed,plan the mission again.");
    QList<VehicleGatedAction::Waypoint> waypoints = vehicleMission(vehicle);
    // Must run before the legs are built, because leg altitudes are compared with zone limits
    // further down. The returned text is kept for the message about heights that could not be
    // determined.
    const QString unknownHeight = toHeights(waypoints, _missionHomeAltitude(vehicle, waypoints));
    // The same legs for every autopilot: from where the vehicle is to the item it flies to first, then on.
    for (const Leg &leg : missionLegs(waypoints, firstItem, position)) {
        QMap<int, NoFlyZoneData *> crossed;
        // A leg that touches no zone needs no further test. The first offending leg ends the loop
        // with a refusal, so at most one message is raised for a mission.
        if (!_checkPathZones(leg.from, leg.to, crossed)) {
            continue;
        }
        if (noFlyControl && crossed.contains(NoFlyZoneData::NoFly)) {
            return _refuse(QStringLiteral("%1%2 %3 \"%4\", %5")
                               .arg(prefix, tr(" will enter"), noFlyName, crossed.value(NoFlyZoneData::NoFly)->zoneName(),
                                    lastFragment));
        }
        NoFlyZoneData *zone = crossed.value(NoFlyZoneData::LimitHeight, nullptr);
        if (!limitControl || !zone) {
            continue;
        }
        // Comparisons with NaN are false, so without this test an unknown altitude would pass the
        // limit check below as if it were low enough.
        if (std::isnan(leg.from.altitude()) || std::isnan(leg.to.altitude())) {
            return _refuse(QStringLiteral("%1%2 %3 \"%4\" (%5), %6")
                               .arg(prefix, tr(" will enter"), limitName, zone->zoneName(), unknownHeight, lastFragment));
        }
        // One end above the limit is enough. With a limit of 60, a leg from 50 to 80 is refused,
        // while one from 50 to 60 passes.
        if (double(zone->maxHeightCanFly()) < leg.from.altitude() || double(zone->maxHeightCanFly()) < leg.to.altitude()) {
            return _refuse(QStringLiteral("%1%2 %3 \"%4\"(%5%6%7), %8")
                               .arg(prefix, tr(" will enter"), limitName, zone->zoneName(), tr("height limit"),
                                    QString::number(double(zone->maxHeightCanFly()), 'g', 6), tr("meter"), lastFragment));
        }
    }
    return true;
}

// Entry for actions that carry their own data, such as target, height, radius and first mission
// item. It settles what needs no zone first, namely unreadable commands, uploads, a missing
// position and heights, and then passes each kind to _isCanFly with the matching action code.
bool NoFlyZoneManager::isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action)
{
    if (!vehicle || vehicle->sub() || vehicle->rover()) {
        return true;
    }
    const QString prefix = _vehiclePrefix(vehicle);
    // A non-empty unjudged names what could not be understood, and such a command is refused
    // rather than let through.
    if (!action.unjudged.isEmpty()) {
        return _refuse(QStringLiteral("%1%2 (%3)%4").arg(prefix, tr(" command cannot be judged"), action.unjudged, tr(".")));
    }
    // Handled before the position is looked up, so a plan can be uploaded while the vehicle's
    // position is still unknown.
    if (action.kind == VehicleGatedAction::MissionUpload) {
        // Uploading moves nothing yet: the plan is judged by its own path, wherever the vehicle is.
        const bool firstIsHome = vehicle->firmwarePlugin() && vehicle->firmwarePlugin()->missionIncludesHome();
        QGeoCoordinate home = vehicle->homePosition();
        // Where the firmware keeps home as item 0, the plan's own home is used and checking starts
        // at item 1. For home, A, B the judged items are A and B. Otherwise the vehicle's home
        // serves, and the first waypoint stands in if that home is invalid or at 0, 0.
        if (firstIsHome && !action.waypoints.isEmpty()) {
            home = action.waypoints.first().coordinate;
        } else if ((!home.isValid() || nullIsland(home)) && !action.waypoints.isEmpty()) {
            home = action.waypoints.first().coordinate;
        }
        return !_waypointsRefused(action.waypoints, firstIsHome ? 1 : 0, home);
    }
    const QGeoCoordinate position = _gatePosition(vehicle);
    // Every kind that reaches this point needs a position, so without one it is refused and the
    // message names the action.
    if (!position.isValid()) {
        const QString what = action.kind == VehicleGatedAction::Arm       ? tr(" arm")
                             : action.kind == VehicleGatedAction::Takeoff ? tr(" takeoff")
                                                                          : tr(" fly");
        return _refuse(QStringLiteral("%1%2,%3%4%5").arg(prefix, tr(" position unknown"), tr(" cannot"), what, tr(".")));
    }
    // A height that cannot be read passes no rule on heights.
    const bool heightRules = _settings->enabledOverGlobalMaxHeightWarningInMission()
                             || (_settings->enabledForNoFly() && _settings->enabledControlForLimitHieght());
    // An unreadable height matters only while some rule on heights is switched on; otherwise the
    // command goes on to the remaining checks.
    if (!action.heightUnknown.isEmpty() && heightRules) {
        return _refuse(QStringLiteral("%1%2 (%3),%4%5").arg(prefix, tr(" height cannot be judged"), action.heightUnknown,
                                                            tr(" cannot fly"), tr(".")));
    }
    const bool heightGiven = std::isfinite(action.relativeAltitude);
    // Covers every remaining kind that states a height, except arming. A height that is not finite
    // counts as not given and is not compared.
    if (heightGiven && action.kind != VehicleGatedAction::Arm && _overLimitHeight(vehicle, float(action.relativeAltitude), true)) {
        return false;
    }
    // A command without a valid target is judged as if it were aimed at the vehicle's current
    // position.
    const QGeoCoordinate target = action.target.isValid() ? action.target : position;
    switch (action.kind) {
    case VehicleGatedAction::Arm:
        // Arming can need two approvals: the position must allow it, and if the vehicle would then
        // set off on its mission, the mission must pass from its starting item as well.
        if (!isCanFly(vehicle, _actionArm, QVariant())) {
            return false;
        }
        // Armed in its mission mode the vehicle flies the mission.
        return !action.startsMission || _isCanFly(vehicle, _actionStartMission, QVariant(), action.missionIndex);
    case VehicleGatedAction::Takeoff:
        return isCanFly(vehicle, _actionTakeoff, QVariant());
    case VehicleGatedAction::ChangeAltitude:
        // The new height was already tested above, and the vehicle changes no place, so no zone
        // check follows.
        return true;
    case VehicleGatedAction::Goto:
        return _isCanFly(vehicle, _actionGoto, QVariant::fromValue(target), 0, action.relativeAltitude);
    case VehicleGatedAction::Orbit:
        // The path to the centre, with its height-limit rule, is judged first; _orbitAllowed then
        // adds the circle and the way onto it.
        if (!_isCanFly(vehicle, _actionOrbit, QVariant::fromValue(target), 0, action.relativeAltitude)) {
            return false;
        }
        return _orbitAllowed(vehicle, position, target, action.radius);
    case VehicleGatedAction::StartMission:
        return _isCanFly(vehicle, _actionStartMission, QVariant(), action.missionIndex);
    case VehicleGatedAction::ContinueMission:
        return _isCanFly(vehicle, _actionContinueMission, QVariant(), action.missionIndex);
    case VehicleGatedAction::SetCurrentItem:
        // The index is passed on directly as the first item. Going through isCanFly would convert
        // it with gatedMissionIndexOfPlan, which is meant for an index from the plan.
        return _isCanFly(vehicle, _actionSetWaypoint, action.missionIndex, action.missionIndex);
    // Uploads have returned before the switch; the case is there so that every kind of this
    // enumeration is named.
    case VehicleGatedAction::MissionUpload:
        break;
    }
    return true;
}

// Judges an orbit against no-fly zones only, in two steps: first whether the circle reaches a
// zone, then whether the way from the vehicle to the circle crosses one.
bool NoFlyZoneManager::_orbitAllowed(Vehicle *vehicle, const QGeoCoordinate &position, const QGeoCoordinate &centre,
                                     double radius)
{
    if (!_settings->enabledForNoFly() || !_settings->enabledControlForNoFly() || _settings->enabledMissionAcrosForNoFly()) {
        return true;
    }
    // Tested first because a NaN radius makes every comparison below false, and the circle would
    // then be taken to reach no zone.
    if (std::isnan(radius)) {
        return _refuse(QStringLiteral("%1%2,%3%4").arg(_vehiclePrefix(vehicle), tr(" orbit radius not known"),
                                                       tr(" cannot fly"), tr(".")));
    }
    // The circle's point nearest to the vehicle: where the orbit is joined.
    QGeoCoordinate entry = centre;
    // With a radius of 50 and the vehicle 200 m from the centre, the entry lies 50 m from the
    // centre on the vehicle's side. For a vehicle on or inside the circle, the entry stays at the
    // centre.
    if (radius > 0 && centre.distanceTo(position) > radius) {
        entry = centre.atDistanceAndAzimuth(radius, centre.azimuthTo(position));
    }
    NoFlyZoneData *hit = nullptr;
    for (NoFlyZoneData *zone : _zonesNear({position, centre, entry}, radius)) {
        // Compares with the whole disc and not just its rim: at a radius of 50, a zone 40 m from
        // the centre is a hit and one 60 m away is not.
        if (zone->type() == NoFlyZoneData::NoFly && zone->distanceTo(centre) <= radius) {
            hit = zone;
            break;
        }
    }
    if (!hit) {
        QMap<int, NoFlyZoneData *> crossed;
        QMap<int, NoFlyZoneData *> atStart;
        // A path out of a no-fly zone is allowed, as for a go-to.
        if (_checkPathZones(position, entry, crossed) && crossed.contains(NoFlyZoneData::NoFly)
            && !(_checkNoFlyZones(position, atStart) && atStart.contains(NoFlyZoneData::NoFly))) {
            hit = crossed.value(NoFlyZoneData::NoFly);
        }
    }
    if (!hit) {
        return true;
    }
    return _refuse(QStringLiteral("%1%2 %3 \"%4\", %5")
                       .arg(_vehiclePrefix(vehicle), tr(" flight path will enter"), NoFlyZoneData::typeNameOf(NoFlyZoneData::NoFly),
                            hit->zoneName(), tr("please re-specify the location.")));
}

// Runs when the fly view is about to ask for confirmation. It refreshes the action codes, then
// lets the question stand or cancels it, and records the outcome in _confirmation for later use by
// the once-a-second check.
void NoFlyZoneManager::setGuidedControllerConfirmDialogVisible(QObject *guidedController, QObject *confirmDialog,
                                                               bool visible, int action, const QVariant &actionData,
                                                               const QString &message)
{
    qCDebug(NoFlyZoneManagerLog) << "setGuidedControllerConfirmDialogVisible" << visible << action << actionData << message;
    // The vehicle the question was asked for; the active one for a dialog that does not say.
    Vehicle *vehicle = confirmDialog ? qobject_cast<Vehicle *>(confirmDialog->property("vehicle").value<QObject *>()) : nullptr;
    // A dialog that is null, or whose vehicle property is missing or of another type, ends up here
    // too.
    if (!vehicle) {
        vehicle = MultiVehicleManager::instance()->activeVehicle();
    }
    if (!visible || !vehicle || vehicle->sub() || vehicle->rover()) {
        return;
    }
    // Must come before isGatedAction and isCanFly, since both compare the action with these codes.
    if (guidedController) {
        // A code the controller does not offer keeps the one known so far.
        const auto readCode = [guidedController](const char *name, int &code) {
            const QVariant value = guidedController->property(name);
            if (value.isValid()) {
                code = value.toInt();
            }
        };
        readCode("actionTakeoff", _actionTakeoff);
        readCode("actionArm", _actionArm);
        readCode("actionGoto", _actionGoto);
        readCode("actionOrbit", _actionOrbit);
        readCode("actionSetWaypoint", _actionSetWaypoint);
        readCode("actionStartMission", _actionStartMission);
        readCode("actionContinueMission", _actionContinueMission);
    }
    // Captures its values by copy and takes only the outcome as an argument, so each exit below
    // stores the same request with its own shown flag.
    const auto record = [this, guidedController, confirmDialog, action, actionData, message](bool shown) {
        _confirmation = {guidedController, confirmDialog, shown, action, actionData, message};
    };
    const auto cancel = [confirmDialog]() {
        if (confirmDialog) {
            (void)QMetaObject::invokeMethod(confirmDialog, "confirmCancelled");
        }
    };
    const QGeoCoordinate position = _vehiclePosition(vehicle);
    if (!position.isValid() || position.latitude() == 0.0 || position.longitude() == 0.0) {
        // Without a position nothing that arms or moves the vehicle is confirmed; the rest passes.
        if (!isGatedAction(action)) {
            record(true);
            return;
        }
        cancel();
        // Tells _processVehiclePositionOnFly to make the recorded dialog visible again once the
        // active vehicle has a position.
        _confirmationShown = false;
        // With a dialog, which has just been cancelled, false is stored. Without one nothing was
        // cancelled, and the request is recorded as shown.
        record(!confirmDialog);
        return;
    }
    _confirmationShown = true;
    if (isCanFly(vehicle, action, actionData)) {
        record(true);
        return;
    }
    cancel();
    record(!confirmDialog);
    if (action == _actionStartMission && _disarmTime.isValid()) {
        const qint64 sinceDisarm = _disarmTime.elapsed();
        // Within this span after _disarmTime, both ends included, a refused mission start stays
        // refused, but the banner that isCanFly has just raised is hidden again.
        if (sinceDisarm >= disarmGraceMinMs && sinceDisarm <= disarmGraceMaxMs) {
            if (WarmingMsg *banner = _warmingMsgMap.value(4)) {
                banner->setVisible(false);
            }
        }
    }
}
