#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

// SM4 (GB/T 32907-2016) in CBC mode with PKCS#7 padding, and the enciphering of the service's request bodies.
// Pure functions, safe on any thread.

using Sm4RoundKeys = std::array<uint32_t, 32>;

/// The round keys of a 16-byte key.
Sm4RoundKeys sm4ExpandKey(const QByteArray &key);
/// One 16-byte block enciphered.
QByteArray sm4EncryptBlock(const Sm4RoundKeys &roundKeys, const QByteArray &block);
/// SM4-CBC of input with PKCS#7 padding under a 16-byte key and IV; empty when either has another length.
QByteArray sm4Cbc(const QByteArray &key, const QByteArray &iv, const QByteArray &input);
/// Deciphers and strips the padding; false for a wrong length, key, IV or padding.
bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher, QByteArray *plain);

/// The fixed IV of the service's request bodies.
QByteArray sm4ServiceIv();
/// The UTF-8 text enciphered under the key written in hexadecimal (other characters skipped, the first 16 bytes
/// used), with the service's IV, as lower-case hexadecimal. Empty when the key text gives fewer than 16 bytes.
QString sm4CbcEncryptHex(const QString &text, const QString &keyText);
