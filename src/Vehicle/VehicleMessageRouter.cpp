#include "VehicleMessageRouter.h"

#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"

#include <QtCore/QPointer>

#include <algorithm>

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
    const Entry entry{vehicle, vehicle->id()};
    if (!_vehicles.contains(entry)) {
        _vehicles.append(entry);
        _belowVersion2Known = false;
    }
}

void VehicleMessageRouter::removeVehicle(Vehicle *vehicle)
{
    if (s_router && s_router->_vehicles.removeOne(Entry{vehicle, 0})) {
        s_router->_removals++;
        s_router->_belowVersion2Known = false;
    }
}

void VehicleMessageRouter::protocolVersionChanged()
{
    if (s_router) {
        s_router->_belowVersion2Known = false;
    }
}

bool VehicleMessageRouter::_findBelowVersion2()
{
    _belowVersion2 = std::any_of(_vehicles.cbegin(), _vehicles.cend(),
                                 [](const Entry &entry) { return entry.vehicle->maxProtoVersion() != 200; });
    _belowVersion2Known = true;
    return _belowVersion2;
}

void VehicleMessageRouter::_messageReceived(LinkInterface *link, const mavlink_message_t &message)
{
    // A vehicle made while the message is handed on hears from the next one; one removed meanwhile hears
    // nothing more.
    const QList<Entry> vehicles = _vehicles;
    const quint64 removals = _removals;
    const bool linkSpeaksMavlink2 = link && link->mavlinkChannelIsSet() &&
                                    !(mavlink_get_channel_status(link->mavlinkChannel())->flags &
                                      MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    const bool toEveryone = message.sysid == 0 || message.msgid == MAVLINK_MSG_ID_RADIO_STATUS;
    const Entry *entry = vehicles.constData();
    const Entry *const end = entry + vehicles.size();
    for (; entry != end; ++entry) {
        // A vehicle drops the message of another system, having only taken the link's protocol version from
        // it: only where that would change its version is the message handed on as well. While every vehicle
        // is at version 2, only the sender's own entry is looked for, by its id alone.
        const bool others = toEveryone || (linkSpeaksMavlink2 && _anyBelowVersion2());
        if (!others) {
            while (entry != end && entry->id != message.sysid) {
                ++entry;
            }
            if (entry == end) {
                break;
            }
        }
        const bool addressed = message.sysid == entry->id || toEveryone;
        if (!addressed && !others) {
            continue;
        }
        if (_removals != removals && !_vehicles.contains(*entry)) {
            continue;
        }
        if (addressed || entry->vehicle->maxProtoVersion() != 200) {
            entry->vehicle->_mavlinkMessageReceived(link, message);
        }
    }
}
