/*
 * Reads station positions out of RTCM 3 frames and turns earth-centred coordinates into latitude,
 * longitude and height. The message classes decode through _decodeStationPosition, which takes
 * three fields from readSigned38, itself built on readBits. A field that does not fit in the frame
 * comes back as nullopt and fails the whole decode, leaving _ecef as it was.
 */
#include "RTCMMessage.h"

#include <cmath>

int RTCMMessage::messageType(const QByteArray &frame)
{
    if (frame.size() < 5) {
        return 0;
    }
    // Message 1005 is 0x3ED: bytes 0x3E and 0xD0 give 0x3E0 | 0xD.
    return (uchar(frame[3]) << 4) | (uchar(frame[4]) >> 4);
}

std::optional<quint64> RTCMMessage::readBits(const QByteArray &frame, int start, int width)
{
    const qint64 bits = qint64(frame.size()) * 8;
    if (start < 0 || width <= 0 || width > 64 || start >= bits || start + width >= bits) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (int i = start; i < start + width; ++i) {
        value = (value << 1) | ((uchar(frame[i / 8]) >> (7 - i % 8)) & 1);
    }
    return value;
}

std::optional<double> RTCMMessage::readSigned38(const QByteArray &frame, int start)
{
    const auto high = readBits(frame, start, 32);
    const auto low = readBits(frame, start + 32, 6);
    if (!high || !low) {
        return std::nullopt;
    }
    // The upper 32 bits carry the sign and count in units of 64: 38 one-bits give -1 * 64 + 63 =
    // -1.
    return double(qint32(quint32(*high))) * 64.0 + double(*low);
}

bool RTCMMessage::_decodeStationPosition(const QByteArray &frame)
{
    // The 38-bit fields start 40 bits apart, as 2 bits not read here follow X and Y. Raw values
    // count 0.1 mm.
    const auto x = readSigned38(frame, 58);
    const auto y = readSigned38(frame, 98);
    const auto z = readSigned38(frame, 138);
    if (!x || !y || !z) {
        return false;
    }
    _ecef = {*x * 0.0001, *y * 0.0001, *z * 0.0001};
    return true;
}

RTCMMessage::Geodetic RTCMMessage::ecefToGeodetic(double x, double y, double z)
{
    constexpr double a = 6378137.0;
    constexpr double e2 = 0.0066943799901413165;
    const double p2 = x * x + y * y;
    double zi = z;
    double n = a;
    double previous = 0;
    double r = 0;
    for (int pass = 0; pass < 100; ++pass) {
        r = std::sqrt(zi * zi + p2);
        if (std::fabs(zi - previous) < 0.0001) {
            break;
        }
        // With z = 0 the loop has already ended, so r is above 0 in this division.
        const double s = zi / r;
        n = a / std::sqrt(1 - e2 * s * s);
        previous = zi;
        zi = n * e2 * s + z;
    }
    Geodetic result;
    if (p2 <= 1e-12) {
        result.latitudeRad = z > 0 ? M_PI / 2 : -M_PI / 2;
        result.longitudeRad = 0;
    } else {
        result.latitudeRad = std::atan(zi / std::sqrt(p2));
        result.longitudeRad = std::atan2(y, x);
    }
    result.height = r - n;
    return result;
}
