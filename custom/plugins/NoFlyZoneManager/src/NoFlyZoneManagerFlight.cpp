// The no-fly-zone manager's once-a-second look at every vehicle: warning banners, the switch to smart return to
// launch on entering a no-fly zone, the flight event log and the vehicles whose arming is blocked.
#include "NoFlyZoneManager.h"

#include "Fact.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneRemoteParamManager.h"
#include "NoFlyZoneSettings.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "WarmingMsg.h"

#include <QtCore/QDateTime>

namespace {

// Gives local time, not UTC, so log lines follow the clock of the machine that runs the station.
QString flightEventTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Returns string literals, so the caller frees nothing and may keep the pointer. The event number
// is the one handed to _onWarningEventChanged, and entering selects between the two texts of a
// pair. A number outside 1 to 5 yields an empty text, never a null pointer, so it can be streamed
// as it is.
const char *eventText(int eventType, bool entering)
{
    switch (eventType) {
    case 1:
        return entering ? "Enter no-fly-zone" : "Leave no-fly-zone";
    case 2:
        return entering ? "Enter limit-height-zone" : "Leave limit-height-zone";
    case 3:
        return entering ? "Trigger limit-height-zone and over limit height" : "Cancel limit-height-zone and over limit height";
    case 4:
        return entering ? "Trigger over global limit height" : "Cancel over global limit height";
    case 5:
        return entering ? "Enter not license zone" : "Leave not license zone";
    default:
        return "";
    }
}

} // namespace

// Keeps ids and vehicles parallel: entry i of one list belongs to entry i of the other, which the
// flyingIds lambda relies on. A vehicle whose id is already listed is skipped in both, so a second
// add changes nothing.
void NoFlyZoneManager::WarningEvent_t::add(Vehicle *vehicle)
{
    const QString id = QString::number(vehicle->id());
    if (!ids.contains(id)) {
        ids.append(id);
        vehicles.append(vehicle);
    }
}

// Writes one log line for a change of state and alters nothing itself. The per-cycle method calls
// it only when a status flag flips, so a vehicle that stays inside a zone does not fill the log.
void NoFlyZoneManager::_onWarningEventChanged(Vehicle *vehicle, int eventType, const QString &zoneName, bool entering)
{
    if (!vehicle) {
        return;
    }
    qDebug().noquote() << flightEventTime() << eventText(eventType, entering)
                       << (zoneName.isEmpty() ? QString() : QStringLiteral("zoneName:%1").arg(zoneName)) << "Vehicle id:"
                       << vehicle->id() << "coordinate:" << vehicle->coordinate().toString() << "altitudeRel:"
                       << vehicle->altitudeRelative()->rawValue().toFloat() << "altitudeAMSL:"
                       << vehicle->altitudeAMSL()->rawValue().toFloat() << "heading:"
                       << vehicle->heading()->rawValue().toFloat() << "flightMode:" << vehicle->flightMode();
}

// Returns whole metres from whichever of two return altitude parameters the vehicle has, with
// RTL_ALT tried first.
float NoFlyZoneManager::_getRTLAltitude(Vehicle *vehicle)
{
    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    if (parameters && parameters->parameterExists(-1, QStringLiteral("RTL_ALT"))) {
        // RTL_ALT holds centimetres. Both operands are integers, so the fraction of a metre is
        // dropped: 1550 gives 15, not 15.5.
        return float(parameters->getParameter(-1, QStringLiteral("RTL_ALT"))->rawValue().toInt() / 100);
    }
    if (parameters && parameters->parameterExists(-1, QStringLiteral("RTL_ALTITUDE"))) {
        // This parameter is taken as metres already, so it is not divided.
        return float(parameters->getParameter(-1, QStringLiteral("RTL_ALTITUDE"))->rawValue().toInt());
    }
    // The fallback also covers a null vehicle and one without a parameter manager.
    return 50.0f;
}

// Runs in a fixed order: collect this cycle's events, show banners, switch modes, and only then
// write the result into each VehicleStatus_t. Until that last step the status still describes the
// previous cycle, and the comparison of the two is what reveals an entry or a departure. Updating
// the status earlier would suppress both the smart return and the log lines.
void NoFlyZoneManager::_processVehiclePositionOnFly()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    QmlObjectListModel *vehicles = manager->vehicles();
    Vehicle *active = manager->activeVehicle();

    // 1. A confirmation held back for want of a position is shown again once the position is known.
    if (active) {
        const QGeoCoordinate position = _vehiclePosition(active);
        // A vehicle on the ground has a relative altitude of 0: the position alone decides.
        if (position.isValid() && position.latitude() != 0.0 && position.longitude() != 0.0 && !_confirmationShown) {
            if (_confirmation.dialog) {
                _confirmation.dialog->setProperty("visible", true);
            }
            // Set even when there is no dialog, so this step runs once and then rests. It is armed
            // again when setGuidedControllerConfirmDialogVisible turns down a gated action for
            // want of a position.
            _confirmationShown = true;
        }
    }

    // A warning counts only while its control switch is on as well; the warning switch alone has
    // no effect.
    const bool noFlyWarning = _settings->enabledControlForNoFly() && _settings->enabledWarningForNoFly();
    const bool limitWarning = _settings->enabledControlForLimitHieght() && _settings->enabledWarningForLimitHieght();
    const bool heightWarning = _settings->enabledOverGlobalMaxHeightWarningInFly();
    const bool licenseZone = _settings->enableLicenseZone();
    // Ids of the vehicles to block from arming, gathered from the no-fly and the outside-area
    // events and handed over at the end of the method.
    QStringList blocked;

    if (!heightWarning && !licenseZone && !noFlyWarning && !limitWarning) {
        // With all four checks off, every banner is hidden, including level 4, which otherwise
        // stays until it is closed.
        for (WarmingMsg *banner : std::as_const(_warmingMsgMap)) {
            banner->setVisible(false);
        }
    } else {
        // 3. Classification.
        WarningEvent_t noFlyEvent;
        WarningEvent_t heightEvent;
        WarningEvent_t outsideEvent;
        QMap<int, NoFlyZoneData *> hits;
        const float maxHeight = _settings->globalMaxHeight();
        for (int i = 0; i < vehicles->count(); ++i) {
            auto *vehicle = qobject_cast<Vehicle *>(vehicles->get(i));
            if (!vehicle) {
                continue;
            }
            const QGeoCoordinate position = _vehiclePosition(vehicle);
            // A vehicle outside the authorised area is judged no further. It therefore cannot also
            // be in the no-fly event, and its id enters the blocked list only once.
            if (licenseZone && !_checkFlyZones(position, hits)) {
                outsideEvent.add(vehicle);
                continue;
            }
            if (_settings->enabledForNoFly() && noFlyWarning && _checkNoFlyZones(position, hits)
                && hits.contains(NoFlyZoneData::NoFly)) {
                // The banner has room for one zone name, so the first vehicle found in a no-fly
                // zone supplies it for the whole event.
                if (noFlyEvent.ids.isEmpty()) {
                    noFlyEvent.zoneName = hits.value(NoFlyZoneData::NoFly)->zoneName();
                }
                noFlyEvent.add(vehicle);
            }
            // The limit itself is still allowed: with a maximum of 120, an altitude of 120.0
            // passes and 120.1 is reported. An altitude that is NaN compares false and raises no
            // event.
            if (heightWarning && position.altitude() > double(maxHeight)) {
                heightEvent.add(vehicle);
                heightEvent.height = int(maxHeight);
            }
        }

        // 4. Banners.
        const bool several = vehicles->count() >= 2;
        const QString open = several ? tr("[") : QString();
        const QString close = several ? tr("]") : QString();
        // MAVLink system ids are not negative, so "-1" matches no entry and stands for having no
        // active vehicle.
        const QString activeId = active ? QString::number(active->id()) : QStringLiteral("-1");
        QSet<int> shown;
        QString notice;
        // Picks the ids of airborne vehicles by index from the parallel lists. An empty result
        // means that nobody in the event is flying, which callers use to decide on text and
        // flashing.
        const auto flyingIds = [](const WarningEvent_t &event) {
            QStringList ids;
            for (qsizetype i = 0; i < event.vehicles.size(); ++i) {
                if (event.vehicles.at(i)->flying()) {
                    ids.append(event.ids.at(i));
                }
            }
            return ids.join(QStringLiteral("、"));
        };
        // Shows the banner of one level and notes the level in shown, so that the later clean-up
        // leaves it up. An empty text hides only the message; the banner itself still appears.
        const auto updateBanner = [&](int level, const QString &text, const WarningEvent_t &event, bool flashing) {
            WarmingMsg *banner = _warmingMsgMap.value(level);
            if (!banner) {
                return;
            }
            banner->setMsgVisible(!text.isEmpty());
            banner->setVisible(true);
            banner->setMsg(text);
            // The background is larger when the active vehicle is among those concerned, 0.1
            // against 0.03 when only other vehicles are.
            banner->setBackgroundSize(event.ids.contains(activeId) ? 0.1f : 0.03f);
            banner->setFlashing(flashing);
            shown.insert(level);
        };
        if (!noFlyEvent.ids.isEmpty()) {
            const QString flying = flyingIds(noFlyEvent);
            const QString noFlyName = NoFlyZoneData::typeNameOf(NoFlyZoneData::NoFly);
            QString text;
            // The call to leave at once is meant for airborne vehicles. If all of them are on the
            // ground the text stays empty and the banner shows without a message or flashing.
            if (!flying.isEmpty()) {
                text = QStringLiteral("%1%2%3%4%5%6 %7 \"%8\", %9")
                           .arg(tr("Detected"), open, tr("vehicle"), several ? flying : QString(), close, tr(" has entered"),
                                noFlyName, noFlyEvent.zoneName, tr("please leave immediately!"));
            }
            // Blocking does not depend on flying: a vehicle standing in the zone is listed too.
            blocked.append(noFlyEvent.ids);
            QStringList switched;
            if (_settings->enabledForNoFly() && _settings->enabledControlForNoFly()
                && !_settings->enabledMissionAcrosForNoFly()) {
                for (Vehicle *vehicle : std::as_const(noFlyEvent.vehicles)) {
                    const VehicleStatus_t *status = _vehicleStatusMap.value(vehicle, nullptr);
                    // The status is still that of the last cycle, so the switch happens only on
                    // the cycle in which a flying vehicle enters. If the pilot then picks another
                    // mode inside the zone, inNoFlyZone is already true and the choice is not
                    // overridden. A vehicle without a status entry is not switched.
                    if (vehicle->flying() && vehicle->supportsSmartRTL()
                        && vehicle->flightMode() != vehicle->smartRTLFlightMode() && status && !status->inNoFlyZone) {
                        vehicle->setFlightMode(vehicle->smartRTLFlightMode());
                        switched.append(QString::number(vehicle->id()));
                        qDebug().noquote() << flightEventTime() << "Vehicle id:" << vehicle->id()
                                           << "Enter no-fly-zone, changed flight mode to smartRTL";
                    }
                }
            }
            // Only vehicles switched in this very cycle are announced, so the notice comes once
            // per entry and not every second.
            if (!switched.isEmpty()) {
                notice = QStringLiteral("%1%2%3%4%5%6%7(%8),%9")
                             .arg(tr("Detected"), open, tr("vehicle"), several ? switched.join(QStringLiteral("、")) : QString(), close,
                                  tr(" has entered"), noFlyName, noFlyEvent.zoneName,
                                  tr("It will automatically switch to the SmartRTL mode for you. Please pay attention to and take over the vehicle."));
            }
            updateBanner(1, text, noFlyEvent, !flying.isEmpty());
        }
        if (!heightEvent.ids.isEmpty()) {
            const QString text = QStringLiteral("%1%2%3%4%5%6(%7%8), %9")
                                     .arg(tr("Detected"), open, tr("vehicle"),
                                          several ? heightEvent.ids.join(QStringLiteral("、")) : QString(), close,
                                          tr(" flight altitude has been exceeded"), QString::number(heightEvent.height),
                                          tr("meter"), tr("please reduce altitude!"));
            // Unlike the no-fly banner, this one has its text even when nobody is flying; only the
            // flashing depends on that.
            updateBanner(2, text, heightEvent, !flyingIds(heightEvent).isEmpty());
        }
        blocked.append(outsideEvent.ids);

        // 5. Notices.
        if (!notice.isEmpty()) {
            if (WarmingMsg *banner = _warmingMsgMap.value(4)) {
                qDebug().noquote() << flightEventTime() << "_processVehiclePositionOnFly" << 678 << ":" << notice;
                banner->setMsgVisible(true);
                banner->setVisible(true);
                // Appends where the other banners replace their text, because level 4 collects
                // messages from several sources, the gate's refusals among them.
                banner->appendMsg(notice);
            }
        }

        // 6. Banners of levels not shown in this cycle go; level 4 stays until the user closes it.
        for (auto it = _warmingMsgMap.cbegin(); it != _warmingMsgMap.cend(); ++it) {
            if (it.key() != 4 && !shown.contains(it.key())) {
                it.value()->setVisible(false);
            }
        }

        // 7. Status and flight event log.
        for (int i = 0; i < vehicles->count(); ++i) {
            auto *vehicle = qobject_cast<Vehicle *>(vehicles->get(i));
            if (!vehicle) {
                continue;
            }
            // The map holds pointers, so the changes below persist and become the previous state
            // for the next cycle.
            VehicleStatus_t *status = _vehicleStatusMap.value(vehicle, nullptr);
            if (!status) {
                qDebug() << "Vehicle id:" << vehicle->id() << "VehicleStatus_t:" << static_cast<void *>(nullptr);
                continue;
            }
            const bool inNoFly = noFlyEvent.vehicles.contains(vehicle);
            if (inNoFly && !status->inNoFlyZone) {
                status->inNoFlyZone = true;
                status->zoneName = noFlyEvent.zoneName;
                _onWarningEventChanged(vehicle, 1, status->zoneName, true);
            } else if (!inNoFly && status->inNoFlyZone) {
                status->inNoFlyZone = false;
                // The zone name is logged from the status and cleared afterwards; in the opposite
                // order the departure would be logged without its zone.
                _onWarningEventChanged(vehicle, 1, status->zoneName, false);
                status->zoneName.clear();
            }
            const bool over = heightEvent.vehicles.contains(vehicle);
            // Only a difference from the stored flag is logged: over the limit for ten cycles and
            // then below it gives two lines, one with true and one with false.
            if (over != status->overGlobalMaxHeight) {
                status->overGlobalMaxHeight = over;
                _onWarningEventChanged(vehicle, 4, QString(), over);
            }
            const bool outside = outsideEvent.vehicles.contains(vehicle);
            if (outside != status->outsideLicenseZone) {
                status->outsideLicenseZone = outside;
                _onWarningEventChanged(vehicle, 5, QString(), outside);
            }
        }
    }

    // 9. Arming.
    if ((_settings->enabledForNoFly() && _settings->enabledControlForNoFly() && !_settings->enabledArmdForNoFly())
        || licenseZone) {
        // Passes the complete list of this cycle rather than changes, and an empty list is passed
        // as well, so a vehicle that has left a zone is simply no longer in it.
        _remoteParamManager->applyBlockedVehicles(blocked);
    }
}
