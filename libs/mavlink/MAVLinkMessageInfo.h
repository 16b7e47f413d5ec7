// Field tables of every message (names, types, offsets, array lengths, units) for inspectors and log
// tools: mavlink_get_message_info_by_id(), mavlink_get_message_info_by_name(), mavlink_get_message_info_table().
#pragma once

#include "MAVLinkLib.h"
#include "all/mavlink_msg_info.h"
