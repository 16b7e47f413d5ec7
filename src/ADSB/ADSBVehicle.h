/*
 * Holds the last known state of one aircraft and offers it to QML as read-only properties. The
 * getters read from one stored record, which only update changes after construction, and each
 * signal announces a change of the property it is named for. The address has no signal because it
 * stays the same.
 */
#pragma once

#include "ADSB.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// One aircraft seen through ADS-B, updated field by field from the records of its ICAO address.
class ADSBVehicle : public QObject
{
    Q_OBJECT

    Q_PROPERTY(uint icaoAddress READ icaoAddress CONSTANT)
    Q_PROPERTY(QString callsign READ callsign NOTIFY callsignChanged)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate NOTIFY coordinateChanged)
    Q_PROPERTY(double altitude READ altitude NOTIFY altitudeChanged)
    Q_PROPERTY(double heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(double velocity READ velocity NOTIFY velocityChanged)
    Q_PROPERTY(double verticalVel READ verticalVel NOTIFY verticalVelChanged)
    Q_PROPERTY(uint16_t squawk READ squawk NOTIFY squawkChanged)
    Q_PROPERTY(bool alert READ alert NOTIFY alertChanged)

public:
    ADSBVehicle(const ADSB::VehicleInfo_t &vehicleInfo, QObject *parent = nullptr);

    uint icaoAddress() const { return _icaoAddress; }
    QString callsign() const { return _info.callsign; }
    // Carries the altitude too: it is the same object that altitude() reads from.
    QGeoCoordinate coordinate() const { return _info.location; }
    double altitude() const { return _info.location.altitude(); }
    double heading() const { return _info.heading; }
    double velocity() const { return _info.velocity; }
    double verticalVel() const { return _info.verticalVel; }
    uint16_t squawk() const { return _info.squawk; }
    bool alert() const { return _info.alert; }

    /// Takes the fields the record has; a record of another address changes nothing.
    void update(const ADSB::VehicleInfo_t &vehicleInfo);
    /// Milliseconds since the last update taken.
    qint64 msecsSinceUpdate() const { return _lastUpdate.elapsed(); }

signals:
    void callsignChanged();
    void coordinateChanged();
    void altitudeChanged();
    void headingChanged();
    void velocityChanged();
    void verticalVelChanged();
    void squawkChanged();
    void alertChanged();

private:
    // ADSBVehicleManager keys its map by this address, so it must not change during the object's
    // life.
    const uint _icaoAddress;
    ADSB::VehicleInfo_t _info;
    // Restarted by update and read by the manager's expiry check; the constructor calls update, so
    // there is a time to measure from at once.
    QElapsedTimer _lastUpdate;
};
