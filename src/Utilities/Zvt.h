#pragma once

#include <QtCore/QtGlobal>

class QNetworkReply;

// Small numeric functions shared across the station.
namespace Zvt {

/// Table-driven reflected CRC-32 (0xEDB88320) without initial value or final inversion.
quint32 crc32(const quint8 *src, unsigned len, unsigned state);
/// Equal when both are NaN, or they agree to a relative 1e-12.
bool fuzzyCompare(double value1, double value2);
/// Wraps an angle in radians into (-pi, pi], by whole turns for any finite input; NaN stays NaN.
float limitAngleToPlusMinusPi(double angle);
/// Called on every tile and elevation reply right after its request: certificate checks stay in force, so
/// certificate errors reach the reply's own error handling.
void ignoreSslErrorsIfNeeded(QNetworkReply *reply);

} // namespace Zvt
