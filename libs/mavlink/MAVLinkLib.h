// The station's MAVLink C library: dialect "all", generated at build time from the message definitions.
//
// Include this header, never the generated ones directly, so that every file sees the same set-up:
// the station keeps the per-channel mavlink_status_t records in its own store, so the library only
// declares mavlink_get_channel_status(uint8_t) and the program defines it once (see core/mavlink_helpers.h).
// The frame buffers of the parsers stay in the library.
#pragma once

#ifndef MAVLINK_GET_CHANNEL_STATUS
#define MAVLINK_GET_CHANNEL_STATUS
#endif

#include "all/mavlink.h"
