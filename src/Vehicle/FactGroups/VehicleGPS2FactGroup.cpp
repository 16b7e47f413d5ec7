/*
 * Decodes GPS2_RAW into the facts inherited from the first receiver's group and leaves integrity
 * reports to the inherited handler, which filters them by receiver index.
 */
#include "VehicleGPS2FactGroup.h"

#include "MAVLinkLib.h"

VehicleGPS2FactGroup::VehicleGPS2FactGroup(QObject *parent)
    : VehicleGPSFactGroup(parent)
{
    // The inherited default of 0 would take the first receiver's integrity reports instead.
    setReceiverIndex(1);
}

void VehicleGPS2FactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_GPS2_RAW: {
        mavlink_gps2_raw_t gps;
        mavlink_msg_gps2_raw_decode(&message, &gps);
        _setFromRaw(gps.lat, gps.lon, gps.eph, gps.epv, gps.cog, gps.fix_type, gps.satellites_visible);
        break;
    }
    case MAVLINK_MSG_ID_GNSS_INTEGRITY:
        _handleGnssIntegrity(message);
        break;
    default:
        break;
    }
}
