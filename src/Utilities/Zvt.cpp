#include "Zvt.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<quint32, 256> makeCrc32Table()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : (crc >> 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrc32Table = makeCrc32Table();

// Single-precision pi, the smallest float above pi, and single-precision 2 pi.
constexpr double kPiFloatAbove = 3.1415929794311523;
constexpr double kTwoPiFloat = 6.2831854820251465;
constexpr double kTwentyPi = 62.83185307179586;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

namespace Zvt {

quint32 crc32(const quint8 *src, unsigned len, unsigned state)
{
    quint32 crc = state;
    for (unsigned i = 0; i < len; ++i) {
        crc = (crc >> 8) ^ kCrc32Table[(src[i] ^ crc) & 0xFFu];
    }
    return crc;
}

bool fuzzyCompare(double value1, double value2)
{
    const bool nan1 = std::isnan(value1);
    const bool nan2 = std::isnan(value2);
    if (nan1 && nan2) {
        return true;
    }
    if (nan1 || nan2) {
        return false;
    }
    if (value1 == value2) {
        return true;
    }
    // Unequal infinities, or an infinity against a finite value, are never close.
    if (std::isinf(value1) || std::isinf(value2)) {
        return false;
    }
    return std::abs(value1 - value2) * 1e12 <= std::min(std::abs(value1), std::abs(value2));
}

float limitAngleToPlusMinusPi(double angle)
{
    if (std::isnan(angle)) {
        return static_cast<float>(angle);
    }
    // Far outside: remove whole turns first (exact in double), then the same wrapping as near angles.
    if (!(angle > -kTwentyPi && angle < kTwentyPi)) {
        angle = std::remainder(angle, kTwoPi);
    }
    while (angle > kPiFloatAbove) {
        angle -= kTwoPiFloat;
    }
    while (angle <= -kPiFloatAbove) {
        angle += kTwoPiFloat;
    }
    return static_cast<float>(angle);
}

void ignoreSslErrorsIfNeeded(QNetworkReply * /*reply*/)
{
}

} // namespace Zvt
