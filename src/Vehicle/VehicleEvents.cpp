// The vehicle's side of the event protocol: one event handler per component, parsed events as texts, and the
// health and arming check report.
#include "Vehicle.h"

#include "EventHandler.h"
#include "FirmwarePlugin.h"
#include "HealthAndArmingCheckReport.h"
#include "MAVLinkProtocol.h"
#include "ParsedEvent.h"
#include "StatusTextHandler.h"
#include "VehicleLinkManager.h"
#include "ZvtVehicleHooks.h"

// Turns the event messages of each component into texts, calibration signals and the health and
// arming check report. A component's handler is created on first use and then kept; it hands back
// parsed events, asks for missed ones through a callback, and signals when its checks change. The
// report depends on the flight mode, so it is rebuilt both on that signal and on a mode change.
// Loading metadata sets the mode groups for takeoff and mission and then has the vehicle run its
// checks again.
EventHandler &Vehicle::_componentEventHandler(uint8_t compid)
{
    if (EventHandler *existing = _events.value(compid)) {
        return *existing;
    }
    auto onEvent = [this, compid](std::unique_ptr<events::parser::ParsedEvent> event) {
        _onParsedEvent(compid, std::move(event));
    };
    auto sendRequest = [this](const mavlink_request_event_t &request) {
        // The link is looked up at each request, as the primary link can change during the
        // handler's life. With no link the request is dropped.
        const SharedLinkInterfacePtr link = _vehicleLinkManager ? _vehicleLinkManager->primaryLink() : nullptr;
        if (!link) {
            return;
        }
        mavlink_message_t message;
        (void)mavlink_msg_request_event_encode_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                                    MAV_COMP_ID_MISSIONPLANNER, link->mavlinkChannel(), &message,
                                                    &request);
        (void)sendMessageOnLinkThreadSafe(link.get(), message);
    };
    // The same component id is given here and in the request above, so the handler knows the
    // answers that are meant for this station.
    auto *handler = new EventHandler(this, QStringLiteral("dev"), onEvent, sendRequest,
                                     static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), MAV_COMP_ID_MISSIONPLANNER,
                                     static_cast<uint8_t>(_id), compid);
    // The container holds pointers, so a reference returned earlier stays valid when further
    // handlers are inserted.
    _events.insert(compid, handler);
    (void)connect(handler, &EventHandler::healthAndArmingChecksUpdated, this,
                  [this, compid] { _updateHealthAndArmingCheckReport(compid); });
    (void)connect(this, &Vehicle::flightModeChanged, handler, [this, compid, handler] {
        // A mode change before valid checks have arrived has nothing to show, so the report is
        // left alone.
        if (handler->healthAndArmingChecksValid()) {
            _updateHealthAndArmingCheckReport(compid);
        }
    });
    return *handler;
}

void Vehicle::_updateHealthAndArmingCheckReport(uint8_t compid)
{
    EventHandler &handler = _componentEventHandler(compid);
    // The group is worked out from the mode at this moment, not from the mode the checks arrived
    // in.
    _healthAndArmingCheckReport->update(compid, handler.healthAndArmingChecks(),
                                        handler.getModeGroup(int32_t(effectiveCustomMode())));
}

void Vehicle::loadEventsMetadata(uint8_t compid, const QString &metadataJsonFileName)
{
    EventHandler &handler = _componentEventHandler(compid);
    // Done before the mode groups are looked up, as the handler answers those lookups.
    handler.setMetadata(metadataJsonFileName);

    auto modeGroupOf = [this, &handler](const QString &flightMode) {
        uint8_t baseMode = 0;
        uint32_t customMode = 0;
        int group = -1;
        // Used to translate a mode name into its numbers; the custom mode is what the handler maps
        // to a group. An empty or unknown name, or no firmware plugin, leaves -1.
        if (_firmwarePlugin && !flightMode.isEmpty() && _firmwarePlugin->setFlightMode(flightMode, &baseMode, &customMode)) {
            group = handler.getModeGroup(int32_t(customMode));
        }
        if (group == -1) {
            qCDebug(VehicleLog) << "Failed to get mode group for mode" << flightMode;
        }
        return group;
    };
    const QString takeoffMode = _firmwarePlugin ? _firmwarePlugin->takeoffFlightMode() : QString();
    const QString missionMode = _firmwarePlugin ? _firmwarePlugin->missionFlightMode() : QString();
    // The mission mode's group only when a mission may be started (the edition's no-fly-zone gate).
    const int missionGroup = ZvtVehicleHooks::instance()->isActionAllowed(this, missionStartAction()) ? modeGroupOf(missionMode) : -1;
    _healthAndArmingCheckReport->setModeGroups(modeGroupOf(takeoffMode), missionGroup);

    // Asked for last, so that the results meet the new metadata and mode groups.
    sendMavCommand(defaultComponentId(), MAV_CMD_RUN_PREARM_CHECKS, false);
}

bool Vehicle::eventsHaveArmingCheckGroup(const EventHandler &handler)
{
    return handler.healthAndArmingChecksSupported();
}

void Vehicle::_onParsedEvent(uint8_t compid, std::unique_ptr<events::parser::ParsedEvent> event)
{
    // The low four bits hold the level for the user. Levels 0 to 6 serve directly as the severity,
    // while 7 and above become -1: 0x36 gives 6, and 0x37 gives -1.
    const int level = event->logLevels() & 0xf;
    const int severity = level <= 6 ? level : -1;
    // Calibration events leave here whatever their severity, even -1. The shared pointer takes
    // over ownership, so event is empty afterwards and must not be used again.
    if (event->group() == "calibration") {
        emit calibrationEventReceived(_id, compid, severity,
                                      QSharedPointer<events::parser::ParsedEvent>(event.release()));
        return;
    }
    if (event->group() != "default" || severity == -1) {
        return;
    }
    QString text = QString::fromStdString(event->message());
    const QString description = QString::fromStdString(event->description());

    if (event->name() == "append_health_and_arming_messages" && event->numArguments() > 0) {
        EventHandler &handler = _componentEventHandler(compid);
        // The first argument is the custom mode the vehicle checked against, which may differ from
        // its current mode.
        const int modeGroup = handler.getModeGroup(int32_t(event->argumentValue(0)));
        const QList<HealthAndArmingChecks::CheckItem> checks = handler.healthAndArmingChecks().checks(modeGroup);
        QStringList messages;
        for (const HealthAndArmingChecks::CheckItem &check : checks) {
            // Levels 0 to 4 are warnings or worse. If there are none, the next step lists all
            // checks instead, so the user still sees a cause.
            if ((check.logLevels & 0xf) <= 4) {
                messages.append(check.message);
            }
        }
        if (messages.isEmpty()) {
            for (const HealthAndArmingChecks::CheckItem &check : checks) {
                messages.append(check.message);
            }
        }
        if (!text.isEmpty() && !messages.isEmpty()) {
            text += QStringLiteral("\n");
        }
        // A single message follows without a bullet. Two messages A and B after the text T give
        // "T", "- A" and "- B" on lines of their own.
        if (messages.size() == 1) {
            text += messages.first();
        } else {
            for (const QString &message : std::as_const(messages)) {
                text += QStringLiteral("- ") + message + QStringLiteral("\n");
            }
        }
    }
    // PX4 calibration texts are marked by this prefix and are not shown as ordinary messages; with
    // other firmware the prefix has no such effect.
    if (text.isEmpty() || (px4Firmware() && text.startsWith(QLatin1String("[cal]")))) {
        return;
    }
    _statusTextHandler->handleHTMLEscapedTextMessage(MAV_COMPONENT(compid), MAV_SEVERITY(severity), text, description);
}
