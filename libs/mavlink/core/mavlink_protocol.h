/*
 * Entry to the protocol part of the library, included by every generated dialect header after it has
 * defined MAVLINK_MESSAGE_CRCS and MAVLINK_VERSION.
 *
 * All functions are inline (static inline in C). See mavlink_helpers.h for the channel-status hooks.
 */
#pragma once

#ifndef MAVLINK_HELPER
#ifdef __cplusplus
#define MAVLINK_HELPER inline
#else
#define MAVLINK_HELPER static inline
#endif
#endif

#ifdef __cplusplus
#define MAVLINK_ASSERT_LENGTH(TYPE, LEN) static_assert(sizeof(TYPE) == (LEN), #TYPE " has the wire length");
#else
#define MAVLINK_ASSERT_LENGTH(TYPE, LEN) _Static_assert(sizeof(TYPE) == (LEN), #TYPE " has the wire length");
#endif

#include "mavlink_types.h"
#include "mavlink_helpers.h"
