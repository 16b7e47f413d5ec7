/*
 * Keeps one signing record per channel and attaches it to the MAVLink library's channel status,
 * through which the library finds it. initSigning fills and attaches a record, resetChannel
 * detaches and clears it, and createSetupSigning copies key and time stamp out of whichever record
 * is attached, so it has to run after initSigning.
 */
#include "MAVLinkSigning.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCryptographicHash>

#include <cstring>

ZVT_LOGGING_CATEGORY(MAVLinkSigningLog, "zvt.comms.mavlinksigning")

namespace {

// Static storage, because the channel status holds plain pointers to these records and to the
// streams table.
mavlink_signing_t s_signing[MAVLINK_COMM_NUM_BUFFERS] = {};
mavlink_signing_streams_t s_signingStreams = {};

const QDateTime &signingEpoch()
{
    static const QDateTime epoch(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

} // namespace

namespace MAVLinkSigning {

// One second past the epoch is 1000 ms and gives 100000; a time at or before the epoch gives 0,
// which keeps a negative difference from wrapping to a huge unsigned value.
uint64_t timestampFor(const QDateTime &time)
{
    const qint64 ms = signingEpoch().msecsTo(time);
    return ms > 0 ? static_cast<uint64_t>(ms) * 100u : 0u;
}

bool initSigning(mavlink_channel_t channel, QByteArrayView key, AcceptUnsignedCallback callback)
{
    mavlink_status_t *status = mavlink_get_channel_status(channel);
    if (!status) {
        return false;
    }
    if (!key.isEmpty() && !callback) {
        qCWarning(MAVLinkSigningLog) << Q_FUNC_INFO << "callback must be specified";
        return false;
    }
    if (key.isEmpty()) {
        status->signing = nullptr;
        status->signing_streams = nullptr;
        return true;
    }

    mavlink_signing_t &signing = s_signing[channel];
    signing.flags |= MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
    signing.link_id = static_cast<uint8_t>(channel);
    signing.accept_unsigned_callback = callback;
    // Hashing turns a key of any length into exactly the 32 bytes the record holds.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    static_assert(sizeof(signing.secret_key) == 32);
    memcpy(signing.secret_key, digest.constData(), sizeof(signing.secret_key));
    signing.timestamp = timestampFor(QDateTime::currentDateTimeUtc());

    // Attached last, once the record is complete.
    status->signing = &signing;
    status->signing_streams = &s_signingStreams;
    return true;
}

void resetChannel(mavlink_channel_t channel)
{
    mavlink_status_t *status = mavlink_get_channel_status(channel);
    if (!status) {
        return;
    }
    status->signing = nullptr;
    status->signing_streams = nullptr;
    memset(&s_signing[channel], 0, sizeof(s_signing[channel]));
}

void createSetupSigning(mavlink_channel_t channel, uint8_t targetSystem, uint8_t targetComponent,
                        mavlink_setup_signing_t &out)
{
    memset(&out, 0, sizeof(out));
    out.target_system = targetSystem;
    out.target_component = targetComponent;

    const mavlink_status_t *status = mavlink_get_channel_status(channel);
    if (status && status->signing) {
        out.initial_timestamp = status->signing->timestamp;
        // The vehicle receives the digest, not the text it was made from, so both ends sign with
        // the same 32 bytes.
        memcpy(out.secret_key, status->signing->secret_key, sizeof(out.secret_key));
    }
}

// Telemetry radios insert RADIO_STATUS into the stream themselves and hold no key to sign it with.
bool acceptUnsignedCallback(const mavlink_status_t *status, uint32_t messageId)
{
    Q_UNUSED(status)
    return messageId == MAVLINK_MSG_ID_RADIO_STATUS;
}

} // namespace MAVLinkSigning
