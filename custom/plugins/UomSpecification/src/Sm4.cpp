/*
 * Enciphers and deciphers with SM4 in CBC mode and turns a request text into hexadecimal cipher
 * text. A key is expanded once into 32 round keys, which sm4Crypt then applies to one block at a
 * time; the CBC functions do the chaining and padding around it. sm4CbcEncryptHex joins the steps:
 * key from text, service IV, encryption, hexadecimal. The block helpers check no sizes, so their
 * callers must pass full 16-byte blocks and keys, as the two CBC functions make sure of.
 */
#include "Sm4.h"

#include "Sm3.h"
#include "UomDeployment.h"

namespace {

constexpr int kSm4BlockSize = 16;

// Indexed by a single byte, so 256 entries cover every index and tau needs no range check.
constexpr uint8_t kSbox[256] = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

constexpr uint32_t kFk[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

// Valid for n from 1 to 31 only, since n = 0 would shift by 32; the callers here use fixed counts
// from 2 to 24.
constexpr uint32_t sm4Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t tau(uint32_t a)
{
    return (uint32_t(kSbox[(a >> 24) & 0xff]) << 24) | (uint32_t(kSbox[(a >> 16) & 0xff]) << 16)
           | (uint32_t(kSbox[(a >> 8) & 0xff]) << 8) | uint32_t(kSbox[a & 0xff]);
}

uint32_t roundTransform(uint32_t x)
{
    const uint32_t b = tau(x);
    return b ^ sm4Rotl(b, 2) ^ sm4Rotl(b, 10) ^ sm4Rotl(b, 18) ^ sm4Rotl(b, 24);
}

// Same substitution as roundTransform but with other rotations; the key schedule and the data
// rounds must not swap them.
uint32_t keyTransform(uint32_t x)
{
    const uint32_t b = tau(x);
    return b ^ sm4Rotl(b, 13) ^ sm4Rotl(b, 23);
}

// CK: byte j of word i is (4i + j) * 7 mod 256.
uint32_t ck(int i)
{
    // Word 0 has the bytes 0, 7, 14 and 21, that is 0x00070e15. The mask does the mod 256: for i =
    // 9, j = 1 the product 37 * 7 = 259 becomes 3.
    uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
        word = (word << 8) | uint32_t(((4 * i + j) * 7) & 0xff);
    }
    return word;
}

uint32_t readWord(const QByteArray &bytes, int offset)
{
    // Each byte goes through uint8_t first; a char from 0x80 up could otherwise be sign-extended
    // and set the higher bits of the word.
    return (uint32_t(uint8_t(bytes[offset])) << 24) | (uint32_t(uint8_t(bytes[offset + 1])) << 16)
           | (uint32_t(uint8_t(bytes[offset + 2])) << 8) | uint32_t(uint8_t(bytes[offset + 3]));
}

void writeWord(QByteArray &bytes, int offset, uint32_t word)
{
    for (int k = 0; k < 4; ++k) {
        bytes[offset + k] = char(uint8_t(word >> (24 - 8 * k)));
    }
}

// Deciphering is the same 32 rounds with the round keys taken backwards. This works because the
// last four words are written in reverse order, x[35] first and x[32] last, which undoes itself on
// the second pass.
QByteArray sm4Crypt(const Sm4RoundKeys &roundKeys, const QByteArray &block, bool decrypt)
{
    uint32_t x[36];
    for (int i = 0; i < 4; ++i) {
        x[i] = readWord(block, 4 * i);
    }
    for (int i = 0; i < 32; ++i) {
        const uint32_t rk = roundKeys[decrypt ? 31 - i : i];
        x[i + 4] = x[i] ^ roundTransform(x[i + 1] ^ x[i + 2] ^ x[i + 3] ^ rk);
    }
    QByteArray out(kSm4BlockSize, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        writeWord(out, 4 * i, x[35 - i]);
    }
    return out;
}

QByteArray sm4DecryptBlock(const Sm4RoundKeys &roundKeys, const QByteArray &block)
{
    return sm4Crypt(roundKeys, block, true);
}

QByteArray xorBlock(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(kSm4BlockSize, Qt::Uninitialized);
    for (int i = 0; i < kSm4BlockSize; ++i) {
        out[i] = char(a[i] ^ b[i]);
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// The first 16 bytes written in hexadecimal in the text, other characters skipped; empty when there are fewer.
QByteArray keyFromText(const QString &keyText)
{
    // Digits are paired across whatever is skipped, so "1-2 ab" gives the bytes 0x12 and 0xab. The
    // high variable holds the first digit of a pair, or -1 when none is waiting. The 0 of a "0x"
    // prefix would count as a digit, so the text must come without one.
    QByteArray key;
    int high = -1;
    for (const QChar c : keyText) {
        const int value = hexValue(c);
        if (value < 0) {
            continue;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        key.append(char((high << 4) | value));
        high = -1;
        if (key.size() == kSm4BlockSize) {
            return key;
        }
    }
    return QByteArray();
}

} // namespace

// The key must have 16 bytes; its length is not checked here. Each new word depends on the four
// before it, so the round keys can only be made in ascending order, also for deciphering.
Sm4RoundKeys sm4ExpandKey(const QByteArray &key)
{
    uint32_t k[36];
    for (int i = 0; i < 4; ++i) {
        k[i] = readWord(key, 4 * i) ^ kFk[i];
    }
    Sm4RoundKeys roundKeys{};
    for (int i = 0; i < 32; ++i) {
        k[i + 4] = k[i] ^ keyTransform(k[i + 1] ^ k[i + 2] ^ k[i + 3] ^ ck(i));
        roundKeys[i] = k[i + 4];
    }
    return roundKeys;
}

QByteArray sm4EncryptBlock(const Sm4RoundKeys &roundKeys, const QByteArray &block)
{
    return sm4Crypt(roundKeys, block, false);
}

QByteArray sm4Cbc(const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    if (key.size() != kSm4BlockSize || iv.size() != kSm4BlockSize) {
        return QByteArray();
    }
    const Sm4RoundKeys roundKeys = sm4ExpandKey(key);
    // The padding is 1 to 16 bytes and never 0: 20 bytes of input get 12 bytes of value 12, and 16
    // bytes get a whole extra block. The output is therefore never empty, and an empty result can
    // only mean a wrong key or IV length.
    const int pad = kSm4BlockSize - int(input.size() % kSm4BlockSize);
    const QByteArray padded = input + QByteArray(pad, char(pad));
    QByteArray out;
    out.reserve(padded.size());
    // Each block is XORed with the cipher block before it, the first with the IV, so blocks must
    // be processed in order.
    QByteArray chain = iv;
    for (qsizetype offset = 0; offset < padded.size(); offset += kSm4BlockSize) {
        chain = sm4EncryptBlock(roundKeys, xorBlock(padded.mid(offset, kSm4BlockSize), chain));
        out.append(chain);
    }
    return out;
}

bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher, QByteArray *plain)
{
    if (key.size() != kSm4BlockSize || iv.size() != kSm4BlockSize || cipher.isEmpty() || cipher.size() % kSm4BlockSize != 0) {
        return false;
    }
    const Sm4RoundKeys roundKeys = sm4ExpandKey(key);
    QByteArray out;
    out.reserve(cipher.size());
    QByteArray chain = iv;
    for (qsizetype offset = 0; offset < cipher.size(); offset += kSm4BlockSize) {
        const QByteArray block = cipher.mid(offset, kSm4BlockSize);
        out.append(xorBlock(sm4DecryptBlock(roundKeys, block), chain));
        // The chain takes the cipher block, not the deciphered one, to mirror what sm4Cbc fed
        // forward.
        chain = block;
    }
    // The last byte tells the padding length, and all of the padding bytes must repeat it. The
    // range check comes first so that the loop and chop stay within the last block.
    const int pad = uint8_t(out.back());
    if (pad < 1 || pad > kSm4BlockSize) {
        return false;
    }
    for (qsizetype i = out.size() - pad; i < out.size(); ++i) {
        if (uint8_t(out[i]) != pad) {
            return false;
        }
    }
    out.chop(pad);
    // The caller's plain is written only after all checks pass; with a null pointer the call just
    // gives its verdict.
    if (plain) {
        *plain = out;
    }
    return true;
}

QByteArray sm4ServiceIv()
{
    // Built at run time from the deployment's text, cut or zero-filled to one block.
    QByteArray iv = QByteArray(MRV_UOM_SM4_IV_TEXT).left(kSm4BlockSize);
    // left() has capped the length at 16, so the fill count can't be negative; it is 0 for a text
    // of 16 bytes or more.
    iv.append(QByteArray(kSm4BlockSize - iv.size(), '\0'));
    return iv;
}

QString sm4CbcEncryptHex(const QString &text, const QString &keyText)
{
    // Empty output always means an unusable key text: an empty text still enciphers to one padding
    // block, 32 digits. The IV is not part of the output, so the receiver must hold the same one.
    const QByteArray key = keyFromText(keyText);
    if (key.isEmpty()) {
        return QString();
    }
    return hexLower(sm4Cbc(key, sm4ServiceIv(), text.toUtf8()));
}
