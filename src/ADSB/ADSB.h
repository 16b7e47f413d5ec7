#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

// The ADS-B update record shared by the SBS-1 feed and the MAVLink intake.
namespace ADSB {

/// Which fields of a VehicleInfo_t carry a value.
enum AvailableInfoTypes : quint32 {
    LocationAvailable = 1 << 0,
    AltitudeAvailable = 1 << 1,
    HeadingAvailable = 1 << 2,
    VelocityAvailable = 1 << 3,
    CallsignAvailable = 1 << 4,
    SquawkAvailable = 1 << 5,
    VerticalVelAvailable = 1 << 6,
    AlertAvailable = 1 << 7,
};

struct VehicleInfo_t
{
    quint32 availableFlags = 0;
    quint32 icaoAddress = 0;
    QString callsign;
    QGeoCoordinate location;    ///< degrees, altitude in metres
    double heading = 0;         ///< degrees
    quint16 squawk = 0;
    double velocity = 0;        ///< horizontal, m/s
    double verticalVel = 0;     ///< m/s, positive up
    quint32 lastContact = 0;    ///< seconds since last seen (MAVLink only)
    bool simulated = false;     ///< MAVLink only
    bool baro = false;          ///< barometric altitude (MAVLink only)
    bool alert = false;
};

} // namespace ADSB

Q_DECLARE_METATYPE(ADSB::VehicleInfo_t)
