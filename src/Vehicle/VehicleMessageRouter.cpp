#include "VehicleMessageRouter.h"

#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"

#include <QtCore/QPointer>

namespace {

QPointer<VehicleMessageRouter> s_router;

} // namespace

VehicleMessageRouter *VehicleMessageRouter::instance()
{
    if (!s_router) {
        // Lives and dies with the endpoint it listens to.
        s_router = new VehicleMessageRouter(MAVLinkProtocol::instance());
    }
    return s_router;
}

VehicleMessageRouter::VehicleMessageRouter(QObject *parent) : QObject(parent)
{
    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
                  &VehicleMessageRouter::_messageReceived);
}

void VehicleMessageRouter::addVehicle(Vehicle *vehicle)
{
    if (!_vehicles.contains(vehicle)) {
        _vehicles.append(vehicle);
    }
}

void VehicleMessageRouter::removeVehicle(Vehicle *vehicle)
{
    if (s_router && s_router->_vehicles.removeOne(vehicle)) {
        s_router->_removals++;
    }
}

void VehicleMessageRouter::_messageReceived(LinkInterface *link, const mavlink_message_t &message)
{
    // A vehicle made while the message is handed on hears from the next one; one removed meanwhile hears
    // nothing more.
    const QList<Vehicle *> vehicles = _vehicles;
    const quint64 removals = _removals;
    const bool linkSpeaksMavlink2 = link && link->mavlinkChannelIsSet() &&
                                    !(mavlink_get_channel_status(link->mavlinkChannel())->flags &
                                      MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    for (Vehicle *vehicle : vehicles) {
        if (_removals != removals && !_vehicles.contains(vehicle)) {
            continue;
        }
        // A vehicle drops the message of another system, having only taken the link's protocol version from
        // it: only where that would change its version is the message handed on as well.
        if (message.sysid == vehicle->id() || message.sysid == 0 || message.msgid == MAVLINK_MSG_ID_RADIO_STATUS ||
            (linkSpeaksMavlink2 && vehicle->maxProtoVersion() != 200)) {
            vehicle->_mavlinkMessageReceived(link, message);
        }
    }
}
