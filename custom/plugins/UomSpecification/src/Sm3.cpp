/*
 * Computes SM3 digests, and from them HMAC-SM3 codes and their hexadecimal text. An Sm3State takes
 * bytes through sm3Update, which compresses each full 64-byte block, and sm3Final pads the rest
 * and writes out the digest. Since the state lives on the caller's stack, calls share nothing. A
 * state is finished after sm3Final, because padding has gone through it; another message needs a
 * new one.
 */
#include "Sm3.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kBlockSize = 64;
constexpr std::array<uint32_t, 8> kInitialValue = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                                                   0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
constexpr uint32_t kT0 = 0x79cc4519; // rounds 0 to 15
constexpr uint32_t kT16 = 0x7a879d8a; // rounds 16 to 63

// Between calls blockUsed stays within 0 to 63, since a full block is compressed at once; sm3Final
// relies on this to have room for its first padding byte.
struct Sm3State
{
    std::array<uint32_t, 8> v = kInitialValue;
    uint64_t bitLength = 0;
    std::array<uint8_t, kBlockSize> block{};
    int blockUsed = 0;
};

// The count is reduced to 0 to 31, and 0 is handled apart because shifting a 32-bit value by 32 is
// undefined. Round 0 does ask for a rotation by 0.
constexpr uint32_t rotl(uint32_t x, int n)
{
    n &= 31;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

constexpr uint32_t p0(uint32_t x) { return x ^ rotl(x, 9) ^ rotl(x, 17); }
constexpr uint32_t p1(uint32_t x) { return x ^ rotl(x, 15) ^ rotl(x, 23); }

void sm3Compress(Sm3State &state, const uint8_t *block)
{
    // 68 words are needed, not 64, because w1[63] is made from w[63] and w[67].
    std::array<uint32_t, 68> w{};
    std::array<uint32_t, 64> w1{};
    for (int j = 0; j < 16; ++j) {
        w[j] = (uint32_t(block[4 * j]) << 24) | (uint32_t(block[4 * j + 1]) << 16) | (uint32_t(block[4 * j + 2]) << 8)
               | uint32_t(block[4 * j + 3]);
    }
    for (int j = 16; j < 68; ++j) {
        w[j] = p1(w[j - 16] ^ w[j - 9] ^ rotl(w[j - 3], 15)) ^ rotl(w[j - 13], 7) ^ w[j - 6];
    }
    for (int j = 0; j < 64; ++j) {
        w1[j] = w[j] ^ w[j + 4];
    }
    uint32_t a = state.v[0], b = state.v[1], c = state.v[2], d = state.v[3];
    uint32_t e = state.v[4], f = state.v[5], g = state.v[6], h = state.v[7];
    for (int j = 0; j < 64; ++j) {
        const uint32_t t = j < 16 ? kT0 : kT16;
        const uint32_t ss1 = rotl(rotl(a, 12) + e + rotl(t, j % 32), 7);
        const uint32_t ss2 = ss1 ^ rotl(a, 12);
        const uint32_t ff = j < 16 ? (a ^ b ^ c) : ((a & b) | (a & c) | (b & c));
        const uint32_t gg = j < 16 ? (e ^ f ^ g) : ((e & f) | (~e & g));
        const uint32_t tt1 = ff + d + ss2 + w1[j];
        const uint32_t tt2 = gg + h + ss1 + w[j];
        // The order matters: each register takes its neighbour's old value before that neighbour
        // is overwritten.
        d = c;
        c = rotl(b, 9);
        b = a;
        a = tt1;
        h = g;
        g = rotl(f, 19);
        f = e;
        e = p0(tt2);
    }
    // The block's result is XORed into the previous state, not added as in SHA-256.
    state.v[0] ^= a;
    state.v[1] ^= b;
    state.v[2] ^= c;
    state.v[3] ^= d;
    state.v[4] ^= e;
    state.v[5] ^= f;
    state.v[6] ^= g;
    state.v[7] ^= h;
}

void sm3Update(Sm3State &state, const QByteArray &data)
{
    state.bitLength += uint64_t(data.size()) * 8;
    for (const char byte : data) {
        state.block[state.blockUsed++] = uint8_t(byte);
        if (state.blockUsed == kBlockSize) {
            sm3Compress(state, state.block.data());
            state.blockUsed = 0;
        }
    }
}

QByteArray sm3Final(Sm3State &state)
{
    const uint64_t bits = state.bitLength;
    state.block[state.blockUsed++] = 0x80;
    // The last 8 bytes belong to the length. A 55-byte message plus 0x80 fills exactly 56 and fits
    // in one block; a 56-byte message reaches 57, so this block is zero-filled and compressed and
    // the length goes into another.
    if (state.blockUsed > kBlockSize - 8) {
        while (state.blockUsed < kBlockSize) {
            state.block[state.blockUsed++] = 0;
        }
        sm3Compress(state, state.block.data());
        state.blockUsed = 0;
    }
    while (state.blockUsed < kBlockSize - 8) {
        state.block[state.blockUsed++] = 0;
    }
    // The length in bits, highest byte first, taken before padding.
    for (int i = 7; i >= 0; --i) {
        state.block[state.blockUsed++] = uint8_t(bits >> (8 * i));
    }
    sm3Compress(state, state.block.data());
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) {
            digest[4 * i + k] = char(uint8_t(state.v[i] >> (24 - 8 * k)));
        }
    }
    return digest;
}

} // namespace

QByteArray sm3Hash(const QByteArray &data)
{
    Sm3State state;
    sm3Update(state, data);
    return sm3Final(state);
}

QByteArray hmacSm3(const QByteArray &key, const QByteArray &message)
{
    // After this the key fills exactly one block: a 100-byte key becomes 32 digest bytes and 32
    // zeros.
    QByteArray block = key.size() > kBlockSize ? sm3Hash(key) : key;
    block.append(QByteArray(kBlockSize - block.size(), '\0'));
    QByteArray inner(kBlockSize, Qt::Uninitialized);
    QByteArray outer(kBlockSize, Qt::Uninitialized);
    for (int i = 0; i < kBlockSize; ++i) {
        inner[i] = char(block[i] ^ 0x36);
        outer[i] = char(block[i] ^ 0x5c);
    }
    Sm3State innerState;
    sm3Update(innerState, inner);
    sm3Update(innerState, message);
    Sm3State outerState;
    sm3Update(outerState, outer);
    sm3Update(outerState, sm3Final(innerState));
    return sm3Final(outerState);
}

QString hexLower(const QByteArray &bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // The cast to unsigned keeps bytes from 0x80 up from turning negative; 0xa7 gives "a7".
        text.append(QLatin1Char(kDigits[(uint8_t(byte) >> 4) & 0xf]));
        text.append(QLatin1Char(kDigits[uint8_t(byte) & 0xf]));
    }
    return text;
}

QString hmacSm3Hex(const QString &message, const QString &key)
{
    if (key.isEmpty() || message.isEmpty()) {
        return QString();
    }
    return hexLower(hmacSm3(key.toUtf8(), message.toUtf8()));
}
