/*
 * Merges ADS-B records into the stored state of one aircraft. The constructor fixes the address
 * and sends its first record through update, the same path as later ones. update drops a record of
 * another address, then goes through the availability flags: a field that is flagged and differs
 * is stored first and signalled after, so a slot that reads the getter sees the new value.
 */
#include "ADSBVehicle.h"

#include "Zvt.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ADSBVehicleLog, "zvt.adsb.adsbvehicle")

ADSBVehicle::ADSBVehicle(const ADSB::VehicleInfo_t &vehicleInfo, QObject *parent)
    : QObject(parent)
    , _icaoAddress(vehicleInfo.icaoAddress)
{
    // update never copies the address, so it is set here; the first update then always passes the
    // address check.
    _info.icaoAddress = _icaoAddress;
    update(vehicleInfo);
}

void ADSBVehicle::update(const ADSB::VehicleInfo_t &vehicleInfo)
{
    if (vehicleInfo.icaoAddress != _icaoAddress) {
        qCWarning(ADSBVehicleLog) << "ICAO address mismatch expected:" << _icaoAddress << "actual:" << vehicleInfo.icaoAddress;
        return;
    }
    const quint32 flags = vehicleInfo.availableFlags;
    qCDebug(ADSBVehicleLog) << "Updating" << QStringLiteral("%1 Flags: %2").arg(_icaoAddress, 0, 16).arg(flags, 0, 2);

    // Latitude and longitude go together: a change in either stores both and gives one signal.
    // Altitude has its own flag, so the stored one is left alone here.
    if (flags & ADSB::LocationAvailable) {
        const QGeoCoordinate &to = vehicleInfo.location;
        if (!Zvt::fuzzyCompare(to.latitude(), _info.location.latitude())
            || !Zvt::fuzzyCompare(to.longitude(), _info.location.longitude())) {
            _info.location.setLatitude(to.latitude());
            _info.location.setLongitude(to.longitude());
            emit coordinateChanged();
        }
    }
    if ((flags & ADSB::AltitudeAvailable) && !Zvt::fuzzyCompare(vehicleInfo.location.altitude(), altitude())) {
        _info.location.setAltitude(vehicleInfo.location.altitude());
        emit altitudeChanged();
    }
    // A number the record has and that differs: taken, and its change signal.
    const auto take = [&](quint32 flag, double value, double &field, void (ADSBVehicle::*changed)()) {
        if ((flags & flag) && !Zvt::fuzzyCompare(value, field)) {
            field = value;
            emit(this->*changed)();
        }
    };
    take(ADSB::HeadingAvailable, vehicleInfo.heading, _info.heading, &ADSBVehicle::headingChanged);
    take(ADSB::VelocityAvailable, vehicleInfo.velocity, _info.velocity, &ADSBVehicle::velocityChanged);
    if ((flags & ADSB::CallsignAvailable) && vehicleInfo.callsign != _info.callsign) {
        _info.callsign = vehicleInfo.callsign;
        emit callsignChanged();
    }
    if ((flags & ADSB::SquawkAvailable) && vehicleInfo.squawk != _info.squawk) {
        _info.squawk = vehicleInfo.squawk;
        emit squawkChanged();
    }
    take(ADSB::VerticalVelAvailable, vehicleInfo.verticalVel, _info.verticalVel, &ADSBVehicle::verticalVelChanged);
    if ((flags & ADSB::AlertAvailable) && vehicleInfo.alert != _info.alert) {
        _info.alert = vehicleInfo.alert;
        emit alertChanged();
    }
    // Reached by every record of the right address, even one that changes no field: being heard is
    // what keeps the aircraft from expiring.
    _lastUpdate.restart();
}
