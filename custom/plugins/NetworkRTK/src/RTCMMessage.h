#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <optional>

// A decoded RTCM 3 reference-station message (1005, 1006): the station's earth-centred position.
class RTCMMessage
{
public:
    struct Geodetic
    {
        double latitudeRad = 0;
        double longitudeRad = 0;
        double height = 0;
    };

    virtual ~RTCMMessage() = default;

    virtual int messageId() const = 0;
    /// frame: preamble to CRC. True when every field could be read; nothing is stored otherwise.
    virtual bool decode(const QByteArray &frame) = 0;
    /// ECEF X, Y, Z in metres.
    const std::array<double, 3> &ecef() const { return _ecef; }

    /// The 12-bit message number of a frame; 0 for fewer than 5 bytes.
    static int messageType(const QByteArray &frame);
    /// WGS-84 latitude and longitude (radians) and ellipsoidal height of an ECEF position.
    static Geodetic ecefToGeodetic(double x, double y, double z);

    static constexpr double kRadToDeg = 57.29577951308232;

protected:
    /// width bits from frame bit start (bit 0: the preamble's top bit), most significant first.
    static std::optional<quint64> readBits(const QByteArray &frame, int start, int width);
    static std::optional<double> readSigned38(const QByteArray &frame, int start);
    /// The station position fields of 1005 and 1006.
    bool _decodeStationPosition(const QByteArray &frame);

    std::array<double, 3> _ecef{};
};
