#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// SM3 (GB/T 32905-2016) and HMAC-SM3 (RFC 2104, 64-byte blocks). Pure functions, safe on any thread.

/// The 32-byte SM3 digest of data.
QByteArray sm3Hash(const QByteArray &data);
/// HMAC-SM3 of message under key: a key over 64 bytes is hashed first, a shorter one zero-extended.
QByteArray hmacSm3(const QByteArray &key, const QByteArray &message);
/// Two lower-case hexadecimal digits per byte.
QString hexLower(const QByteArray &bytes);
/// The MAC of the UTF-8 message under the UTF-8 key as 64 lower-case hexadecimal digits; empty when the key
/// or the message is empty.
QString hmacSm3Hex(const QString &message, const QString &key);
