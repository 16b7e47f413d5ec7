/*
 * SHA-256 (FIPS 180-4), small and portable, for MAVLink 2 frame signatures: a signature is the
 * first 48 bits of SHA-256(secret key, header, payload, checksum, link id, time stamp).
 */
#pragma once

#include <stdint.h>
#include <string.h>

#ifndef MAVLINK_HELPER
#ifdef __cplusplus
#define MAVLINK_HELPER inline
#else
#define MAVLINK_HELPER static inline
#endif
#endif

/* Call order is init, then update as often as needed, then one of the final functions. Between
   calls used stays within 0 to 63, because update compresses a block as soon as it is full. */
typedef struct {
    uint32_t state[8];
    uint64_t length;        /* bytes hashed so far */
    uint8_t block[64];
    uint32_t used;          /* bytes waiting in block */
} mavlink_sha256_ctx;

/* n must lie in 1 to 31, since a shift by 32 is undefined for a 32-bit value. x is evaluated
   twice, so it must have no side effects. */
#define MAVLINK_SHA256_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))

/* Needed before the first update and again before a context is reused after a final, which leaves
   the old state behind. The block needs no clearing, because its bytes are written before they are
   read. */
MAVLINK_HELPER void mavlink_sha256_init(mavlink_sha256_ctx *ctx)
{
    static const uint32_t initial[8] = {
        0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
        0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u
    };
    memcpy(ctx->state, initial, sizeof(initial));
    ctx->length = 0;
    ctx->used = 0;
}

/* Folds exactly 64 bytes into the state; length and used are left to the caller. */
MAVLINK_HELPER void mavlink_sha256_block(mavlink_sha256_ctx *ctx, const uint8_t *data)
{
    static const uint32_t k[64] = {
        0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
        0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
        0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
        0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
        0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
        0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
        0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
        0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u
    };
    uint32_t w[64];
    for (int i = 0; i < 16; i++) {
        /* Words are read big-endian whatever the host order. The cast comes before the shift
           because a byte of 0x80 or more, promoted to int, would overflow when shifted by 24. */
        w[i] = ((uint32_t)data[4 * i] << 24) | ((uint32_t)data[4 * i + 1] << 16) |
               ((uint32_t)data[4 * i + 2] << 8) | (uint32_t)data[4 * i + 3];
    }
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = MAVLINK_SHA256_ROTR(w[i - 15], 7) ^ MAVLINK_SHA256_ROTR(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = MAVLINK_SHA256_ROTR(w[i - 2], 17) ^ MAVLINK_SHA256_ROTR(w[i - 2], 19) ^ (w[i - 2] >> 10);
        /* Each word depends on earlier ones, so the loop must run upwards: w[16] comes from w[0],
           w[1], w[9] and w[14]. Sums wrap modulo 2^32, as the algorithm requires. */
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
    uint32_t e = ctx->state[4], f = ctx->state[5], g = ctx->state[6], h = ctx->state[7];
    for (int i = 0; i < 64; i++) {
        uint32_t t1 = h + (MAVLINK_SHA256_ROTR(e, 6) ^ MAVLINK_SHA256_ROTR(e, 11) ^ MAVLINK_SHA256_ROTR(e, 25)) +
                      ((e & f) ^ (~e & g)) + k[i] + w[i];
        uint32_t t2 = (MAVLINK_SHA256_ROTR(a, 2) ^ MAVLINK_SHA256_ROTR(a, 13) ^ MAVLINK_SHA256_ROTR(a, 22)) +
                      ((a & b) ^ (a & c) ^ (b & c));
        /* The order matters: each variable is copied before it is overwritten, and e must take d
           before d becomes c. */
        h = g; g = f; f = e; e = d + t1;
        d = c; c = b; b = a; a = t1 + t2;
    }
    /* Added to the old state, not assigned, so that every earlier block still influences the
       result. */
    ctx->state[0] += a; ctx->state[1] += b; ctx->state[2] += c; ctx->state[3] += d;
    ctx->state[4] += e; ctx->state[5] += f; ctx->state[6] += g; ctx->state[7] += h;
}

MAVLINK_HELPER void mavlink_sha256_update(mavlink_sha256_ctx *ctx, const void *data, uint32_t length)
{
    const uint8_t *p = (const uint8_t *)data;
    /* Padding passes through here too, so this count goes beyond the message during a final. */
    ctx->length += length;
    while (length > 0) {
        /* With 60 bytes waiting and 10 new ones, the first pass takes 4 and compresses the block,
           and the second leaves 6 waiting. */
        uint32_t take = 64 - ctx->used;
        if (take > length)
            take = length;
        memcpy(ctx->block + ctx->used, p, take);
        ctx->used += take;
        p += take;
        length -= take;
        if (ctx->used == 64) {
            mavlink_sha256_block(ctx, ctx->block);
            ctx->used = 0;
        }
    }
}

/* Writes the 32-byte digest. */
MAVLINK_HELPER void mavlink_sha256_final_32(mavlink_sha256_ctx *ctx, uint8_t digest[32])
{
    /* Taken before any padding, which would otherwise be counted as message bits. */
    uint64_t bits = ctx->length * 8;
    uint8_t pad = 0x80;
    uint8_t zero = 0;
    uint8_t length_be[8];
    mavlink_sha256_update(ctx, &pad, 1);
    /* Leaves exactly 8 bytes for the length. A 3-byte message has used at 4 after the marker and
       gets 52 zeros; if used is 60, four zeros complete that block and 56 more go into the next. */
    while (ctx->used != 56)
        mavlink_sha256_update(ctx, &zero, 1);
    for (int i = 0; i < 8; i++)
        length_be[i] = (uint8_t)(bits >> (56 - 8 * i));
    /* Fills the block to 64 bytes, which makes update compress it; only then does state hold the
       digest. */
    mavlink_sha256_update(ctx, length_be, 8);
    for (int i = 0; i < 8; i++) {
        digest[4 * i] = (uint8_t)(ctx->state[i] >> 24);
        digest[4 * i + 1] = (uint8_t)(ctx->state[i] >> 16);
        digest[4 * i + 2] = (uint8_t)(ctx->state[i] >> 8);
        digest[4 * i + 3] = (uint8_t)ctx->state[i];
    }
}

/* Writes the first 48 bits of the digest, the MAVLink signature. */
MAVLINK_HELPER void mavlink_sha256_final_48(mavlink_sha256_ctx *ctx, uint8_t result[6])
{
    uint8_t digest[32];
    mavlink_sha256_final_32(ctx, digest);
    /* These are the four bytes of state[0] and the upper two of state[1]. */
    memcpy(result, digest, 6);
}
