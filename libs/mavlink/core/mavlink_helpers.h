/*
 * MAVLink framing: finalising frames for sending, serialising them, parsing received bytes, and
 * MAVLink 2 signing. Included by mavlink_protocol.h after the dialect has defined MAVLINK_MESSAGE_CRCS.
 *
 * Channel state
 * -------------
 * Every channel (0 .. MAVLINK_COMM_NUM_BUFFERS-1) has a mavlink_status_t (parser state, sequence numbers,
 * MAVLink 1/2 flags, signing) and a mavlink_message_t in which the parser assembles the frame being received.
 * By default the library keeps both itself (in C++ one store for the whole program, in C one per file).
 * A program that keeps its own store defines, identically in every file before the first MAVLink include:
 *
 *   MAVLINK_GET_CHANNEL_STATUS   mavlink_get_channel_status() is only declared here; the program defines
 *                                mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
 *   MAVLINK_GET_CHANNEL_BUFFER   the same for mavlink_message_t *mavlink_get_channel_buffer(uint8_t chan)
 *   MAVLINK_EXTERNAL_RX_STATUS   both of the above
 *
 * Either function may return null for a channel that does not exist: parsing then reports nothing and
 * finalising builds an unsigned MAVLink 2 frame with sequence number 0.
 */
#pragma once

#include "mavlink_crc.h"
#include "mavlink_sha256.h"
#include "mavlink_types.h"

#ifndef MAVLINK_MESSAGE_CRCS
#error "Include a dialect header (for example all/mavlink.h), not mavlink_helpers.h itself"
#endif

#ifdef MAVLINK_EXTERNAL_RX_STATUS
#ifndef MAVLINK_GET_CHANNEL_STATUS
#define MAVLINK_GET_CHANNEL_STATUS
#endif
#ifndef MAVLINK_GET_CHANNEL_BUFFER
#define MAVLINK_GET_CHANNEL_BUFFER
#endif
#endif

#ifdef __cplusplus
#define MAVLINK_EXTERN_C extern "C"
#else
#define MAVLINK_EXTERN_C extern
#endif

#ifdef MAVLINK_GET_CHANNEL_STATUS
MAVLINK_EXTERN_C mavlink_status_t *mavlink_get_channel_status(uint8_t chan);
#else
MAVLINK_HELPER mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
{
    static mavlink_status_t statuses[MAVLINK_COMM_NUM_BUFFERS];
    return chan < MAVLINK_COMM_NUM_BUFFERS ? &statuses[chan] : NULL;
}
#endif

#ifdef MAVLINK_GET_CHANNEL_BUFFER
MAVLINK_EXTERN_C mavlink_message_t *mavlink_get_channel_buffer(uint8_t chan);
#else
MAVLINK_HELPER mavlink_message_t *mavlink_get_channel_buffer(uint8_t chan)
{
    static mavlink_message_t buffers[MAVLINK_COMM_NUM_BUFFERS];
    return chan < MAVLINK_COMM_NUM_BUFFERS ? &buffers[chan] : NULL;
}
#endif

#define _MAV_PAYLOAD(msg) ((const char *)(&((msg)->payload64[0])))
#define _MAV_PAYLOAD_NON_CONST(msg) ((char *)(&((msg)->payload64[0])))

/* Puts the parser of a channel back to its idle state; the next start marker begins a frame. */
MAVLINK_HELPER void mavlink_reset_channel_status(uint8_t chan)
{
    mavlink_status_t *status = mavlink_get_channel_status(chan);
    if (status)
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
}

/* The framing constants of a message id, or null for an id the dialect does not define. */
MAVLINK_HELPER const mavlink_msg_entry_t *mavlink_get_msg_entry(uint32_t msgid)
{
    static const mavlink_msg_entry_t entries[] = MAVLINK_MESSAGE_CRCS;
    size_t low = 0;
    size_t high = sizeof(entries) / sizeof(entries[0]);
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (entries[mid].msgid < msgid)
            low = mid + 1;
        else if (entries[mid].msgid > msgid)
            high = mid;
        else
            return &entries[mid];
    }
    return NULL;
}

/* Writes the frame header (start marker included) and returns its length: 6 for MAVLink 1, 10 for MAVLink 2. */
MAVLINK_HELPER uint8_t mavlink_frame_header(const mavlink_message_t *msg, uint8_t *header)
{
    if (msg->magic == MAVLINK_STX_MAVLINK1) {
        header[0] = MAVLINK_STX_MAVLINK1;
        header[1] = msg->len;
        header[2] = msg->seq;
        header[3] = msg->sysid;
        header[4] = msg->compid;
        header[5] = (uint8_t)msg->msgid;
        return MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1;
    }
    header[0] = MAVLINK_STX;
    header[1] = msg->len;
    header[2] = msg->incompat_flags;
    header[3] = msg->compat_flags;
    header[4] = msg->seq;
    header[5] = msg->sysid;
    header[6] = msg->compid;
    header[7] = (uint8_t)msg->msgid;
    header[8] = (uint8_t)(msg->msgid >> 8);
    header[9] = (uint8_t)(msg->msgid >> 16);
    return MAVLINK_NUM_HEADER_BYTES;
}

/* SHA-256 over key, header, payload, checksum, link id and time stamp; the first 6 bytes go to out. */
MAVLINK_HELPER void mavlink_signature_compute(const uint8_t secret_key[32], const uint8_t *header, uint8_t header_len,
                                              const uint8_t *payload, uint8_t payload_len, const uint8_t ck[2],
                                              const uint8_t link_and_time[7], uint8_t out[6])
{
    mavlink_sha256_ctx ctx;
    mavlink_sha256_init(&ctx);
    mavlink_sha256_update(&ctx, secret_key, 32);
    mavlink_sha256_update(&ctx, header, header_len);
    mavlink_sha256_update(&ctx, payload, payload_len);
    mavlink_sha256_update(&ctx, ck, 2);
    mavlink_sha256_update(&ctx, link_and_time, 7);
    mavlink_sha256_final_48(&ctx, out);
}

/* Fills the signature block of an outgoing frame and advances the channel's time stamp. */
MAVLINK_HELPER void mavlink_sign_packet(mavlink_signing_t *signing, uint8_t signature[MAVLINK_SIGNATURE_BLOCK_LEN],
                                        const uint8_t *header, uint8_t header_len, const uint8_t *payload,
                                        uint8_t payload_len, const uint8_t ck[2])
{
    signature[0] = signing->link_id;
    for (int i = 0; i < 6; i++)
        signature[1 + i] = (uint8_t)(signing->timestamp >> (8 * i));
    signing->timestamp++;
    mavlink_signature_compute(signing->secret_key, header, header_len, payload, payload_len, ck, signature,
                              signature + 7);
}

/*
 * Checks the signature of a received signed frame against the channel's key, then its time stamp against
 * the last one of the same (link id, system, component) stream: a time stamp that is not newer is a replay.
 * A stream seen for the first time must not lie more than a minute behind the channel's own time stamp.
 */
MAVLINK_HELPER bool mavlink_signature_check(mavlink_signing_t *signing, mavlink_signing_streams_t *streams,
                                            const mavlink_message_t *msg)
{
    if (signing == NULL)
        return true;
    uint8_t header[MAVLINK_NUM_HEADER_BYTES];
    uint8_t header_len = mavlink_frame_header(msg, header);
    uint8_t expected[6];
    mavlink_signature_compute(signing->secret_key, header, header_len, (const uint8_t *)_MAV_PAYLOAD(msg), msg->len,
                              msg->ck, msg->signature, expected);
    uint8_t diff = 0;
    for (int i = 0; i < 6; i++)
        diff |= (uint8_t)(expected[i] ^ msg->signature[7 + i]);
    if (diff != 0)
        return false;

    uint64_t timestamp = 0;
    for (int i = 0; i < 6; i++)
        timestamp |= (uint64_t)msg->signature[1 + i] << (8 * i);
    const uint8_t link_id = msg->signature[0];
    if (streams != NULL) {
        uint16_t i = 0;
        while (i < streams->num_signing_streams &&
               (streams->stream[i].link_id != link_id || streams->stream[i].sysid != msg->sysid ||
                streams->stream[i].compid != msg->compid))
            i++;
        if (i == streams->num_signing_streams) {
            if (i >= MAVLINK_MAX_SIGNING_STREAMS)
                return false;
            if (timestamp + MAVLINK_SIGNING_MAX_STREAM_AGE < signing->timestamp)
                return false;
            streams->stream[i].link_id = link_id;
            streams->stream[i].sysid = msg->sysid;
            streams->stream[i].compid = msg->compid;
            streams->num_signing_streams++;
        } else if (timestamp <= streams->stream[i].timestamp) {
            return false;
        }
        streams->stream[i].timestamp = timestamp;
    }
    if (timestamp > signing->timestamp)
        signing->timestamp = timestamp;
    return true;
}

/* Length of a MAVLink 2 payload without its trailing zero bytes; at least one byte stays. */
MAVLINK_HELPER uint8_t mavlink_trimmed_length(const uint8_t *payload, uint8_t length)
{
    while (length > 1 && payload[length - 1] == 0)
        length--;
    return length;
}

/*
 * Completes a message whose payload and msgid are set: header, sequence number from status, checksum and,
 * when the channel signs outgoing frames, the signature. The frame is MAVLink 1 when status says so and the
 * id fits in 8 bits (its payload then is the base fields, min_length bytes); otherwise MAVLink 2 with the
 * trailing zeros of the payload cut. Returns the length of the serialised frame.
 */
MAVLINK_HELPER uint16_t mavlink_finalize_message_buffer(mavlink_message_t *msg, uint8_t system_id,
                                                        uint8_t component_id, mavlink_status_t *status,
                                                        uint8_t min_length, uint8_t length, uint8_t crc_extra)
{
    const bool mavlink1 = status && (status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1) && msg->msgid < 256;
    mavlink_signing_t *signing = (status && !mavlink1) ? status->signing : NULL;
    const bool sign = signing && (signing->flags & MAVLINK_SIGNING_FLAG_SIGN_OUTGOING);
    const uint8_t *payload = (const uint8_t *)_MAV_PAYLOAD(msg);

    msg->magic = mavlink1 ? MAVLINK_STX_MAVLINK1 : MAVLINK_STX;
    msg->len = mavlink1 ? min_length : mavlink_trimmed_length(payload, length);
    msg->incompat_flags = sign ? MAVLINK_IFLAG_SIGNED : 0;
    msg->compat_flags = 0;
    msg->sysid = system_id;
    msg->compid = component_id;
    msg->seq = status ? status->current_tx_seq++ : 0;

    uint8_t header[MAVLINK_NUM_HEADER_BYTES];
    const uint8_t header_len = mavlink_frame_header(msg, header);
    uint16_t checksum = crc_calculate(header + 1, (uint16_t)(header_len - 1));
    crc_accumulate_buffer(&checksum, (const char *)payload, msg->len);
    crc_accumulate(crc_extra, &checksum);
    msg->checksum = checksum;
    msg->ck[0] = (uint8_t)(checksum & 0xFF);
    msg->ck[1] = (uint8_t)(checksum >> 8);

    if (sign)
        mavlink_sign_packet(signing, msg->signature, header, header_len, payload, msg->len, msg->ck);
    return (uint16_t)(header_len + msg->len + MAVLINK_NUM_CHECKSUM_BYTES + (sign ? MAVLINK_SIGNATURE_BLOCK_LEN : 0));
}

MAVLINK_HELPER uint16_t mavlink_finalize_message_chan(mavlink_message_t *msg, uint8_t system_id, uint8_t component_id,
                                                      uint8_t chan, uint8_t min_length, uint8_t length,
                                                      uint8_t crc_extra)
{
    return mavlink_finalize_message_buffer(msg, system_id, component_id, mavlink_get_channel_status(chan), min_length,
                                           length, crc_extra);
}

MAVLINK_HELPER uint16_t mavlink_finalize_message(mavlink_message_t *msg, uint8_t system_id, uint8_t component_id,
                                                 uint8_t min_length, uint8_t length, uint8_t crc_extra)
{
    return mavlink_finalize_message_chan(msg, system_id, component_id, MAVLINK_COMM_0, min_length, length, crc_extra);
}

/* Number of bytes mavlink_msg_to_send_buffer writes for msg. */
MAVLINK_HELPER uint16_t mavlink_msg_get_send_buffer_length(const mavlink_message_t *msg)
{
    if (msg->magic == MAVLINK_STX_MAVLINK1)
        return (uint16_t)(MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 + msg->len + MAVLINK_NUM_CHECKSUM_BYTES);
    const uint16_t signature = (msg->incompat_flags & MAVLINK_IFLAG_SIGNED) ? MAVLINK_SIGNATURE_BLOCK_LEN : 0;
    return (uint16_t)(MAVLINK_NUM_HEADER_BYTES + msg->len + MAVLINK_NUM_CHECKSUM_BYTES + signature);
}

/* Serialises a finalised or received frame into buf (MAVLINK_MAX_PACKET_LEN bytes); returns its length. */
MAVLINK_HELPER uint16_t mavlink_msg_to_send_buffer(uint8_t *buf, const mavlink_message_t *msg)
{
    uint16_t n = mavlink_frame_header(msg, buf);
    memcpy(buf + n, _MAV_PAYLOAD(msg), msg->len);
    n = (uint16_t)(n + msg->len);
    buf[n++] = msg->ck[0];
    buf[n++] = msg->ck[1];
    if (msg->magic != MAVLINK_STX_MAVLINK1 && (msg->incompat_flags & MAVLINK_IFLAG_SIGNED)) {
        memcpy(buf + n, msg->signature, MAVLINK_SIGNATURE_BLOCK_LEN);
        n = (uint16_t)(n + MAVLINK_SIGNATURE_BLOCK_LEN);
    }
    return n;
}

MAVLINK_HELPER void mavlink_start_frame(mavlink_message_t *rxmsg, mavlink_status_t *status, uint8_t stx)
{
    rxmsg->magic = stx;
    rxmsg->len = 0;
    rxmsg->checksum = X25_INIT_CRC;
    status->packet_idx = 0;
    status->parse_state = MAVLINK_PARSE_STATE_GOT_STX;
}

/* Field by field, kept apart: the parser has just written some of these bytes singly, and a copy that reads
 * neighbouring bytes in one wider load would wait for those stores to retire, on every byte parsed. */
#if defined(__GNUC__)
#define MAVLINK_SEPARATE_COPIES() __asm__ __volatile__("" ::: "memory")
#else
#define MAVLINK_SEPARATE_COPIES()
#endif
MAVLINK_HELPER void mavlink_copy_status(mavlink_status_t *dest, const mavlink_status_t *src)
{
    dest->msg_received = src->msg_received;
    MAVLINK_SEPARATE_COPIES();
    dest->buffer_overrun = src->buffer_overrun;
    MAVLINK_SEPARATE_COPIES();
    dest->parse_error = src->parse_error;
    MAVLINK_SEPARATE_COPIES();
    dest->parse_state = src->parse_state;
    MAVLINK_SEPARATE_COPIES();
    dest->packet_idx = src->packet_idx;
    MAVLINK_SEPARATE_COPIES();
    dest->current_rx_seq = src->current_rx_seq;
    MAVLINK_SEPARATE_COPIES();
    dest->current_tx_seq = src->current_tx_seq;
    MAVLINK_SEPARATE_COPIES();
    dest->packet_rx_success_count = src->packet_rx_success_count;
    MAVLINK_SEPARATE_COPIES();
    dest->packet_rx_drop_count = src->packet_rx_drop_count;
    MAVLINK_SEPARATE_COPIES();
    dest->flags = src->flags;
    MAVLINK_SEPARATE_COPIES();
    dest->signature_wait = src->signature_wait;
    MAVLINK_SEPARATE_COPIES();
    dest->signing = src->signing;
    dest->signing_streams = src->signing_streams;
}
#undef MAVLINK_SEPARATE_COPIES

MAVLINK_HELPER bool mavlink_accepts_unsigned(mavlink_status_t *status, uint32_t msgid)
{
    return status->signing == NULL ||
           (status->signing->accept_unsigned_callback && status->signing->accept_unsigned_callback(status, msgid));
}

/*
 * Feeds one byte to a parser. Returns MAVLINK_FRAMING_OK when c completes a good frame (copied to r_message),
 * MAVLINK_FRAMING_BAD_CRC or MAVLINK_FRAMING_BAD_SIGNATURE when it completes a rejected one, otherwise
 * MAVLINK_FRAMING_INCOMPLETE. Rejected frames (bad checksum, unknown message id, unknown incompatibility flag,
 * bad or missing signature) count in parse_error and packet_rx_drop_count, and the parser returns to idle.
 * A MAVLink 2 payload shorter than its message is zero-filled to the full length. r_mavlink_status, when
 * given, receives a copy of the parser state. Inlined into its callers: a call per byte would cost as much
 * as the parsing itself.
 */
MAVLINK_ALWAYS_INLINE MAVLINK_HELPER uint8_t mavlink_frame_char_buffer(mavlink_message_t *rxmsg,
                                                                       mavlink_status_t *status, uint8_t c,
                                                                       mavlink_message_t *r_message,
                                                                       mavlink_status_t *r_mavlink_status)
{
    uint8_t result = MAVLINK_FRAMING_INCOMPLETE;
    const bool mavlink1 = rxmsg->magic == MAVLINK_STX_MAVLINK1;

    /* Most bytes are payload: take them before the state switch, whose jump is hard to predict. */
    if (status->parse_state == MAVLINK_PARSE_STATE_GOT_MSGID3 && status->packet_idx + 1 < rxmsg->len) {
        _MAV_PAYLOAD_NON_CONST(rxmsg)[status->packet_idx++] = (char)c;
        status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
        if (r_mavlink_status && r_mavlink_status != status)
            mavlink_copy_status(r_mavlink_status, status);
        return MAVLINK_FRAMING_INCOMPLETE;
    }

    switch (status->parse_state) {
    case MAVLINK_PARSE_STATE_UNINIT:
    case MAVLINK_PARSE_STATE_IDLE:
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1)
            mavlink_start_frame(rxmsg, status, c);
        break;
    case MAVLINK_PARSE_STATE_GOT_STX:
        rxmsg->len = c;
        status->packet_idx = 0;
        if (mavlink1) {
            rxmsg->incompat_flags = 0;
            rxmsg->compat_flags = 0;
            status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        } else {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_LENGTH:
        if (c & ~MAVLINK_IFLAG_MASK) {
            /* A feature this library does not know: the frame cannot be read. */
            status->parse_error++;
            status->packet_rx_drop_count++;
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            if (c == MAVLINK_STX)
                mavlink_start_frame(rxmsg, status, c);
            break;
        }
        rxmsg->incompat_flags = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS;
        break;
    case MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS:
        rxmsg->compat_flags = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        break;
    case MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS:
        rxmsg->seq = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_SEQ;
        break;
    case MAVLINK_PARSE_STATE_GOT_SEQ:
        rxmsg->sysid = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_SYSID;
        break;
    case MAVLINK_PARSE_STATE_GOT_SYSID:
        rxmsg->compid = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPID;
        break;
    case MAVLINK_PARSE_STATE_GOT_COMPID:
        rxmsg->msgid = c;
        if (!mavlink1)
            status->parse_state = MAVLINK_PARSE_STATE_GOT_MSGID1;
        else
            status->parse_state = rxmsg->len ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID1:
        rxmsg->msgid |= (uint32_t)c << 8;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_MSGID2;
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID2:
        rxmsg->msgid |= (uint32_t)c << 16;
        status->parse_state = rxmsg->len ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID3:
        _MAV_PAYLOAD_NON_CONST(rxmsg)[status->packet_idx++] = (char)c;
        if (status->packet_idx == rxmsg->len)
            status->parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        break;
    case MAVLINK_PARSE_STATE_GOT_PAYLOAD: {
        const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(rxmsg->msgid);
        rxmsg->ck[0] = c;
        if (entry == NULL) {
            /* Without its CRC_EXTRA an unknown message cannot be checked: it is rejected. */
            status->parse_state = MAVLINK_PARSE_STATE_GOT_BAD_CRC1;
            break;
        }
        /* The checksum is computed here in one pass, not byte by byte as the bytes arrive: that keeps the
         * per-byte work free of the checksum's long dependency chain. */
        uint8_t header[MAVLINK_NUM_HEADER_BYTES];
        const uint8_t header_len = mavlink_frame_header(rxmsg, header);
        uint16_t checksum = crc_calculate(header + 1, (uint16_t)(header_len - 1));
        crc_accumulate_buffer(&checksum, _MAV_PAYLOAD(rxmsg), rxmsg->len);
        crc_accumulate(entry->crc_extra, &checksum);
        rxmsg->checksum = checksum;
        if (rxmsg->len < entry->max_msg_len)
            memset(_MAV_PAYLOAD_NON_CONST(rxmsg) + rxmsg->len, 0, (size_t)(entry->max_msg_len - rxmsg->len));
        status->parse_state = c == (rxmsg->checksum & 0xFF) ? MAVLINK_PARSE_STATE_GOT_CRC1
                                                             : MAVLINK_PARSE_STATE_GOT_BAD_CRC1;
        break;
    }
    case MAVLINK_PARSE_STATE_GOT_CRC1:
    case MAVLINK_PARSE_STATE_GOT_BAD_CRC1:
        rxmsg->ck[1] = c;
        if (status->parse_state == MAVLINK_PARSE_STATE_GOT_BAD_CRC1 || c != (rxmsg->checksum >> 8)) {
            result = MAVLINK_FRAMING_BAD_CRC;
        } else if (!mavlink1 && (rxmsg->incompat_flags & MAVLINK_IFLAG_SIGNED)) {
            status->signature_wait = MAVLINK_SIGNATURE_BLOCK_LEN;
            status->parse_state = MAVLINK_PARSE_STATE_SIGNATURE_WAIT;
        } else {
            status->flags &= (uint8_t)~(MAVLINK_STATUS_FLAG_IN_SIGNED | MAVLINK_STATUS_FLAG_IN_BADSIG);
            result = mavlink_accepts_unsigned(status, rxmsg->msgid) ? MAVLINK_FRAMING_OK
                                                                    : MAVLINK_FRAMING_BAD_SIGNATURE;
        }
        break;
    case MAVLINK_PARSE_STATE_SIGNATURE_WAIT:
        rxmsg->signature[MAVLINK_SIGNATURE_BLOCK_LEN - status->signature_wait] = c;
        if (--status->signature_wait == 0) {
            bool good = mavlink_signature_check(status->signing, status->signing_streams, rxmsg);
            status->flags |= MAVLINK_STATUS_FLAG_IN_SIGNED;
            if (good)
                status->flags &= (uint8_t)~MAVLINK_STATUS_FLAG_IN_BADSIG;
            else
                status->flags |= MAVLINK_STATUS_FLAG_IN_BADSIG;
            if (!good && status->signing && status->signing->accept_unsigned_callback &&
                status->signing->accept_unsigned_callback(status, rxmsg->msgid))
                good = true;
            result = good ? MAVLINK_FRAMING_OK : MAVLINK_FRAMING_BAD_SIGNATURE;
        }
        break;
    default:
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        break;
    }

    if (result == MAVLINK_FRAMING_OK) {
        if (mavlink1)
            status->flags |= MAVLINK_STATUS_FLAG_IN_MAVLINK1;
        else
            status->flags &= (uint8_t)~MAVLINK_STATUS_FLAG_IN_MAVLINK1;
        status->current_rx_seq = rxmsg->seq;
        status->packet_rx_success_count++;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        if (r_message && r_message != rxmsg)
            memcpy(r_message, rxmsg, sizeof(mavlink_message_t));
    } else if (result != MAVLINK_FRAMING_INCOMPLETE) {
        status->parse_error++;
        status->packet_rx_drop_count++;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    }
    status->msg_received = result;
    if (r_mavlink_status && r_mavlink_status != status)
        mavlink_copy_status(r_mavlink_status, status);
    return result;
}

/*
 * Feeds payload bytes to a parser in one call, leaving it as that many calls of mavlink_frame_char_buffer
 * would: takes up to n bytes from c while the parser is within a frame's payload, and returns how many it
 * took (0 when the parser is not in a payload). Each of them would have returned MAVLINK_FRAMING_INCOMPLETE;
 * after the payload's last byte the parser waits for the checksum.
 */
MAVLINK_HELPER size_t mavlink_frame_payload_buffer(mavlink_message_t *rxmsg, mavlink_status_t *status,
                                                   const uint8_t *c, size_t n)
{
    if (status->parse_state != MAVLINK_PARSE_STATE_GOT_MSGID3 || status->packet_idx >= rxmsg->len || n == 0)
        return 0;
    const size_t left = (size_t)(rxmsg->len - status->packet_idx);
    if (n > left)
        n = left;
    memcpy(_MAV_PAYLOAD_NON_CONST(rxmsg) + status->packet_idx, c, n);
    status->packet_idx = (uint8_t)(status->packet_idx + n);
    if (status->packet_idx == rxmsg->len)
        status->parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
    status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
    return n;
}

/* mavlink_frame_char_buffer on a channel's own buffer and status. */
MAVLINK_HELPER uint8_t mavlink_frame_char(uint8_t chan, uint8_t c, mavlink_message_t *r_message,
                                          mavlink_status_t *r_mavlink_status)
{
    mavlink_message_t *rxmsg = mavlink_get_channel_buffer(chan);
    mavlink_status_t *status = mavlink_get_channel_status(chan);
    if (rxmsg == NULL || status == NULL)
        return MAVLINK_FRAMING_INCOMPLETE;
    return mavlink_frame_char_buffer(rxmsg, status, c, r_message, r_mavlink_status);
}

/*
 * mavlink_parse_char on a given buffer and status, for a caller that feeds many bytes of one channel and
 * looks the channel's buffer and status up once.
 */
MAVLINK_ALWAYS_INLINE MAVLINK_HELPER uint8_t mavlink_parse_char_buffer(mavlink_message_t *rxmsg,
                                                                       mavlink_status_t *status, uint8_t c,
                                                                       mavlink_message_t *r_message,
                                                                       mavlink_status_t *r_mavlink_status)
{
    const uint8_t result = mavlink_frame_char_buffer(rxmsg, status, c, r_message, r_mavlink_status);
    if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
        if (c == MAVLINK_STX)
            mavlink_start_frame(rxmsg, status, c);
        if (r_mavlink_status && r_mavlink_status != status)
            mavlink_copy_status(r_mavlink_status, status);
        return MAVLINK_FRAMING_INCOMPLETE;
    }
    return result;
}

/*
 * Feeds one byte of a channel's stream. Returns MAVLINK_FRAMING_OK (1) with the frame in r_message when c
 * completes a good frame, otherwise 0. After a rejected frame the parser starts again, taking c as a new
 * start marker when it is MAVLINK_STX.
 */
MAVLINK_ALWAYS_INLINE MAVLINK_HELPER uint8_t mavlink_parse_char(uint8_t chan, uint8_t c, mavlink_message_t *r_message,
                                          mavlink_status_t *r_mavlink_status)
{
    mavlink_message_t *rxmsg = mavlink_get_channel_buffer(chan);
    mavlink_status_t *status = mavlink_get_channel_status(chan);
    if (rxmsg == NULL || status == NULL)
        return MAVLINK_FRAMING_INCOMPLETE;
    return mavlink_parse_char_buffer(rxmsg, status, c, r_message, r_mavlink_status);
}

/* Helpers of the generated message functions. */

MAVLINK_HELPER void mav_array_memcpy(void *dest, const void *src, size_t n)
{
    if (src == NULL)
        memset(dest, 0, n);
    else
        memcpy(dest, src, n);
}

/* Copies a text into a char array field: stops at the terminator, zero-fills the rest, needs none when full. */
MAVLINK_HELPER void mav_array_assign_char(char *dest, const char *src, size_t n)
{
    size_t i = 0;
    if (src != NULL)
        for (; i < n && src[i] != '\0'; i++)
            dest[i] = src[i];
    for (; i < n; i++)
        dest[i] = '\0';
}

/* Copies a message structure out of a payload, zero-filling what a short payload lacks. */
MAVLINK_HELPER void mavlink_payload_decode(const mavlink_message_t *msg, void *dest, uint8_t length)
{
    const uint8_t n = msg->len < length ? msg->len : length;
    memcpy(dest, _MAV_PAYLOAD(msg), n);
    memset((char *)dest + n, 0, (size_t)(length - n));
}

MAVLINK_HELPER uint16_t mavlink_payload_get_array(const mavlink_message_t *msg, uint8_t offset, void *dest,
                                                  uint16_t count, size_t element_size)
{
    memcpy(dest, _MAV_PAYLOAD(msg) + offset, count * element_size);
    return count;
}

#define MAVLINK_PAYLOAD_GETTER(TYPE)                                                        \
    MAVLINK_HELPER TYPE mavlink_payload_get_##TYPE(const mavlink_message_t *msg, uint8_t offset) \
    {                                                                                       \
        TYPE value;                                                                         \
        memcpy(&value, _MAV_PAYLOAD(msg) + offset, sizeof(value));                          \
        return value;                                                                       \
    }
MAVLINK_PAYLOAD_GETTER(char)
MAVLINK_PAYLOAD_GETTER(uint8_t)
MAVLINK_PAYLOAD_GETTER(int8_t)
MAVLINK_PAYLOAD_GETTER(uint16_t)
MAVLINK_PAYLOAD_GETTER(int16_t)
MAVLINK_PAYLOAD_GETTER(uint32_t)
MAVLINK_PAYLOAD_GETTER(int32_t)
MAVLINK_PAYLOAD_GETTER(uint64_t)
MAVLINK_PAYLOAD_GETTER(int64_t)
MAVLINK_PAYLOAD_GETTER(float)
MAVLINK_PAYLOAD_GETTER(double)
#undef MAVLINK_PAYLOAD_GETTER
