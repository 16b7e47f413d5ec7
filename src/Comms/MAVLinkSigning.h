#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>

// MAVLink 2 signing set-up of a channel: the library signs and checks frames from the channel's signing
// record; these functions fill that record and the SETUP_SIGNING message that hands the key to a vehicle.
namespace MAVLinkSigning {

using AcceptUnsignedCallback = bool (*)(const mavlink_status_t *status, uint32_t messageId);

/// Switches signing on for channel with the SHA-256 digest of key, or off when key is empty.
/// A non-empty key needs a callback; without one nothing changes and false is returned.
bool initSigning(mavlink_channel_t channel, QByteArrayView key, AcceptUnsignedCallback callback);

/// Switches signing off on channel and wipes its signing record (key, time stamp, callback), as for a channel
/// that has never been signed. The streams table shared by the signed channels is left to them.
void resetChannel(mavlink_channel_t channel);

/// Fills out for the target from the channel's signing state (key and time stamp zero when signing is off).
void createSetupSigning(mavlink_channel_t channel, uint8_t targetSystem, uint8_t targetComponent,
                        mavlink_setup_signing_t &out);

/// Accepts unsigned (or badly signed) frames of RADIO_STATUS only.
bool acceptUnsignedCallback(const mavlink_status_t *status, uint32_t messageId);

/// Signing time stamp (10 µs units since 2015-01-01 00:00 UTC) of a moment, at millisecond resolution.
uint64_t timestampFor(const QDateTime &time);

} // namespace MAVLinkSigning
