// The per-channel status store of the test programs that use the station's set-up (MAVLinkLib.h):
// one record per channel, null for channels that do not exist, as the station's own store does.
#include "MAVLinkLib.h"

static mavlink_status_t s_channelStatus[MAVLINK_COMM_NUM_BUFFERS];

mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
{
    return chan < MAVLINK_COMM_NUM_BUFFERS ? &s_channelStatus[chan] : nullptr;
}
