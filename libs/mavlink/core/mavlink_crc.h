/*
 * CRC-16/MCRF4XX (the X.25 checksum of MAVLink): polynomial 0x1021 reflected, start value 0xFFFF,
 * no final XOR. The frame checksum covers the header after the start marker, the payload and the
 * message's CRC_EXTRA byte.
 */
#pragma once

#include <stdint.h>

#ifndef MAVLINK_HELPER
#ifdef __cplusplus
#define MAVLINK_HELPER inline
#else
#define MAVLINK_HELPER static inline
#endif
#endif

#define X25_INIT_CRC 0xFFFF

/* Runs once per byte of every frame: always inline. */
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
MAVLINK_HELPER void crc_accumulate(uint8_t data, uint16_t *crcAccum)
{
    uint8_t tmp = (uint8_t)(data ^ (uint8_t)(*crcAccum & 0xFF));
    tmp = (uint8_t)(tmp ^ (uint8_t)(tmp << 4));
    *crcAccum = (uint16_t)((*crcAccum >> 8) ^ ((uint16_t)tmp << 8) ^ ((uint16_t)tmp << 3) ^ (tmp >> 4));
}

MAVLINK_HELPER void crc_init(uint16_t *crcAccum)
{
    *crcAccum = X25_INIT_CRC;
}

/* The running value stays in a local: through the pointer it would make a round trip to memory per byte. */
MAVLINK_HELPER void crc_accumulate_buffer(uint16_t *crcAccum, const char *buffer, uint16_t length)
{
    const uint8_t *p = (const uint8_t *)buffer;
    uint16_t crc = *crcAccum;
    while (length--)
        crc_accumulate(*p++, &crc);
    *crcAccum = crc;
}

MAVLINK_HELPER uint16_t crc_calculate(const uint8_t *buffer, uint16_t length)
{
    uint16_t crc = X25_INIT_CRC;
    crc_accumulate_buffer(&crc, (const char *)buffer, length);
    return crc;
}
