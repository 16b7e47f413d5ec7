/*
 * MAVLink wire-protocol types: frames, per-channel parser state, signing state and message tables.
 * Part of the station's own MAVLink C library; the dialect headers are generated from the message
 * definitions at build time and include this file through mavlink_protocol.h.
 */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "This MAVLink library keeps message structures in wire order and needs a little-endian host"
#endif

#ifndef MAVLINK_COMM_NUM_BUFFERS
#define MAVLINK_COMM_NUM_BUFFERS 16
#endif
#ifndef MAVLINK_MAX_SIGNING_STREAMS
#define MAVLINK_MAX_SIGNING_STREAMS 16
#endif

#define MAVLINK_STX 0xFD           /* start marker of a MAVLink 2 frame */
#define MAVLINK_STX_MAVLINK1 0xFE  /* start marker of a MAVLink 1 frame */

#define MAVLINK_MAX_PAYLOAD_LEN 255
#define MAVLINK_CORE_HEADER_LEN 9           /* MAVLink 2 header after the start marker */
#define MAVLINK_CORE_HEADER_MAVLINK1_LEN 5  /* MAVLink 1 header after the start marker */
#define MAVLINK_NUM_HEADER_BYTES (MAVLINK_CORE_HEADER_LEN + 1)
#define MAVLINK_NUM_CHECKSUM_BYTES 2
#define MAVLINK_NUM_NON_PAYLOAD_BYTES (MAVLINK_NUM_HEADER_BYTES + MAVLINK_NUM_CHECKSUM_BYTES)
#define MAVLINK_SIGNATURE_BLOCK_LEN 13      /* link id (1), time stamp (6), signature (6) */
#define MAVLINK_MAX_PACKET_LEN (MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_NON_PAYLOAD_BYTES + MAVLINK_SIGNATURE_BLOCK_LEN)

/* Incompatibility flags of a MAVLink 2 header; a frame with any other bit set is dropped. */
#define MAVLINK_IFLAG_SIGNED 0x01
#define MAVLINK_IFLAG_MASK 0x01

/* mavlink_status_t.flags */
#define MAVLINK_STATUS_FLAG_IN_MAVLINK1 0x01   /* the last frame parsed on the channel was MAVLink 1 */
#define MAVLINK_STATUS_FLAG_OUT_MAVLINK1 0x02  /* frames finalised on the channel are MAVLink 1 */
#define MAVLINK_STATUS_FLAG_IN_SIGNED 0x04     /* the last frame parsed on the channel was signed */
#define MAVLINK_STATUS_FLAG_IN_BADSIG 0x08     /* the last signed frame failed its check */

/* mavlink_signing_t.flags */
#define MAVLINK_SIGNING_FLAG_SIGN_OUTGOING 0x01

/* Signature time stamps count 10 microsecond units since 2015-01-01 00:00 UTC. */
#define MAVLINK_SIGNING_EPOCH_UNIX_SECONDS 1420070400ULL
/* A new signing stream is refused when its time stamp lies more than this behind ours (one minute). */
#define MAVLINK_SIGNING_MAX_STREAM_AGE 6000000ULL

typedef enum {
    MAVLINK_COMM_0, MAVLINK_COMM_1, MAVLINK_COMM_2, MAVLINK_COMM_3,
    MAVLINK_COMM_4, MAVLINK_COMM_5, MAVLINK_COMM_6, MAVLINK_COMM_7,
    MAVLINK_COMM_8, MAVLINK_COMM_9, MAVLINK_COMM_10, MAVLINK_COMM_11,
    MAVLINK_COMM_12, MAVLINK_COMM_13, MAVLINK_COMM_14, MAVLINK_COMM_15
} mavlink_channel_t;

typedef enum {
    MAVLINK_PARSE_STATE_UNINIT = 0,
    MAVLINK_PARSE_STATE_IDLE,
    MAVLINK_PARSE_STATE_GOT_STX,
    MAVLINK_PARSE_STATE_GOT_LENGTH,
    MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_SEQ,
    MAVLINK_PARSE_STATE_GOT_SYSID,
    MAVLINK_PARSE_STATE_GOT_COMPID,
    MAVLINK_PARSE_STATE_GOT_MSGID1,
    MAVLINK_PARSE_STATE_GOT_MSGID2,
    MAVLINK_PARSE_STATE_GOT_MSGID3,
    MAVLINK_PARSE_STATE_GOT_PAYLOAD,
    MAVLINK_PARSE_STATE_GOT_CRC1,
    MAVLINK_PARSE_STATE_GOT_BAD_CRC1,
    MAVLINK_PARSE_STATE_SIGNATURE_WAIT
} mavlink_parse_state_t;

typedef enum {
    MAVLINK_FRAMING_INCOMPLETE = 0,
    MAVLINK_FRAMING_OK = 1,
    MAVLINK_FRAMING_BAD_CRC = 2,
    MAVLINK_FRAMING_BAD_SIGNATURE = 3
} mavlink_framing_t;

/* Field types of mavlink_field_info_t. */
typedef enum {
    MAVLINK_TYPE_CHAR = 0,
    MAVLINK_TYPE_UINT8_T = 1,
    MAVLINK_TYPE_INT8_T = 2,
    MAVLINK_TYPE_UINT16_T = 3,
    MAVLINK_TYPE_INT16_T = 4,
    MAVLINK_TYPE_UINT32_T = 5,
    MAVLINK_TYPE_INT32_T = 6,
    MAVLINK_TYPE_UINT64_T = 7,
    MAVLINK_TYPE_INT64_T = 8,
    MAVLINK_TYPE_FLOAT = 9,
    MAVLINK_TYPE_DOUBLE = 10
} mavlink_message_type_t;

/*
 * One frame, MAVLink 1 or 2. The payload is kept 8-byte aligned and, after parsing, zero-filled up to
 * the message's full length, so that truncated MAVLink 2 payloads read back as zeros.
 */
typedef struct __mavlink_message {
    uint16_t checksum;      /* CRC-16/MCRF4XX of header, payload and CRC_EXTRA */
    uint8_t magic;          /* MAVLINK_STX or MAVLINK_STX_MAVLINK1 */
    uint8_t len;            /* payload length on the wire */
    uint8_t incompat_flags;
    uint8_t compat_flags;
    uint8_t seq;
    uint8_t sysid;
    uint8_t compid;
    uint32_t msgid;         /* 24 bits on the wire (8 in MAVLink 1) */
    uint64_t payload64[(MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_CHECKSUM_BYTES + 7) / 8];
    uint8_t ck[2];          /* checksum bytes as sent: low, high */
    uint8_t signature[MAVLINK_SIGNATURE_BLOCK_LEN];
} mavlink_message_t;

struct __mavlink_status;

/* Decides whether an unsigned (or badly signed) frame is accepted on a channel that has signing on. */
typedef bool (*mavlink_accept_unsigned_t)(const struct __mavlink_status *status, uint32_t msgid);

/* Signing state of one channel. */
typedef struct __mavlink_signing {
    uint8_t flags;          /* MAVLINK_SIGNING_FLAG_* */
    uint8_t link_id;        /* written into every signature made on the channel */
    uint64_t timestamp;     /* 10 us units since 2015-01-01; advanced per signed frame and by newer frames received */
    uint8_t secret_key[32];
    mavlink_accept_unsigned_t accept_unsigned_callback;
} mavlink_signing_t;

/* The last time stamp seen from each (link id, system, component); shared by channels for replay protection. */
typedef struct __mavlink_signing_streams {
    uint16_t num_signing_streams;
    struct __mavlink_signing_stream {
        uint8_t link_id;
        uint8_t sysid;
        uint8_t compid;
        uint64_t timestamp;
    } stream[MAVLINK_MAX_SIGNING_STREAMS];
} mavlink_signing_streams_t;

/* Parser and sender state of one channel. */
typedef struct __mavlink_status {
    uint8_t msg_received;           /* mavlink_framing_t result of the last byte */
    uint8_t buffer_overrun;
    uint8_t parse_error;            /* frames rejected (bad CRC, bad signature, unknown id or flags); wraps */
    mavlink_parse_state_t parse_state;
    uint8_t packet_idx;             /* payload bytes received of the current frame */
    uint8_t current_rx_seq;         /* sequence number of the last good frame */
    uint8_t current_tx_seq;         /* sequence number of the next frame finalised on the channel */
    uint16_t packet_rx_success_count;
    uint16_t packet_rx_drop_count;  /* frames rejected, as parse_error but 16 bits */
    uint8_t flags;                  /* MAVLINK_STATUS_FLAG_* */
    uint8_t signature_wait;         /* signature bytes still expected */
    mavlink_signing_t *signing;     /* null: signing off */
    mavlink_signing_streams_t *signing_streams;
} mavlink_status_t;

/* Per-message constants the framing code needs, sorted by id (MAVLINK_MESSAGE_CRCS). */
#define MAV_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM 0x01
#define MAV_MSG_ENTRY_FLAG_HAVE_TARGET_COMPONENT 0x02
typedef struct __mavlink_msg_entry {
    uint32_t msgid;
    uint8_t crc_extra;
    uint8_t min_msg_len;        /* length without extension fields: the MAVLink 1 payload */
    uint8_t max_msg_len;        /* full length with extension fields */
    uint8_t flags;              /* MAV_MSG_ENTRY_FLAG_* */
    uint8_t target_system_ofs;
    uint8_t target_component_ofs;
} mavlink_msg_entry_t;

/* Field description for inspectors and log tools (mavlink_get_message_info_by_id). */
#define MAVLINK_FIELD_FLAG_EXTENSION 0x01
#define MAVLINK_FIELD_FLAG_BITMASK 0x02   /* displayed as a bit mask */
#define MAVLINK_FIELD_FLAG_INSTANCE 0x04  /* tells instances of the message apart */
typedef struct __mavlink_field_info {
    const char *name;
    const char *units;       /* "" when the field has none */
    const char *enum_name;   /* "" when the field uses no enum */
    mavlink_message_type_t type;
    uint16_t array_length;   /* 0 for a single value */
    uint16_t wire_offset;    /* offset in the payload, equal to the offset in the message structure */
    uint8_t flags;           /* MAVLINK_FIELD_FLAG_* */
} mavlink_field_info_t;

typedef struct __mavlink_message_info {
    uint32_t msgid;
    const char *name;
    uint8_t crc_extra;
    uint8_t min_length;
    uint8_t max_length;
    uint8_t num_fields;
    const mavlink_field_info_t *fields;  /* in wire order */
} mavlink_message_info_t;
