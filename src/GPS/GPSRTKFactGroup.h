/*
 * Exposes the base station's status to QML as a set of Fact pointers. The group computes nothing
 * itself: GPSRtk writes new values into the facts through the same accessors, and a reader follows
 * the change on the fact, not on the group.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// What the operator sees of the RTK base station: connection and port, survey-in progress, satellites, the
// constellations in the corrections and the correction bandwidth.
class GPSRTKFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *connected READ connected CONSTANT)
    Q_PROPERTY(Fact *currentDuration READ currentDuration CONSTANT)
    Q_PROPERTY(Fact *currentAccuracy READ currentAccuracy CONSTANT)
    Q_PROPERTY(Fact *currentLatitude READ currentLatitude CONSTANT)
    Q_PROPERTY(Fact *currentLongitude READ currentLongitude CONSTANT)
    Q_PROPERTY(Fact *currentAltitude READ currentAltitude CONSTANT)
    Q_PROPERTY(Fact *valid READ valid CONSTANT)
    Q_PROPERTY(Fact *active READ active CONSTANT)
    Q_PROPERTY(Fact *numSatellites READ numSatellites CONSTANT)
    Q_PROPERTY(Fact *portName READ portName CONSTANT)
    Q_PROPERTY(Fact *bandwidth READ bandwidth CONSTANT)
    Q_PROPERTY(Fact *gnss READ gnss CONSTANT)

public:
    explicit GPSRTKFactGroup(QObject *parent = nullptr);
    ~GPSRTKFactGroup() override;

    // The accessors are const but return a Fact that can be written: GPSRtk calls setRawValue
    // through them.
    Fact *connected() const { return _connected; }
    Fact *currentDuration() const { return _currentDuration; }
    // In metres, although the receiver reports millimetres.
    Fact *currentAccuracy() const { return _currentAccuracy; }
    Fact *currentLatitude() const { return _currentLatitude; }
    Fact *currentLongitude() const { return _currentLongitude; }
    Fact *currentAltitude() const { return _currentAltitude; }
    Fact *valid() const { return _valid; }
    Fact *active() const { return _active; }
    Fact *numSatellites() const { return _numSatellites; }
    Fact *portName() const { return _portName; }
    // In units of 1024 bytes per second, renewed by a one-second timer while the base station runs
    // and 0 otherwise.
    Fact *bandwidth() const { return _bandwidth; }
    // Names joined by "+", such as "BeiDou+GPS"; "Base" can be among them.
    Fact *gnss() const { return _gnss; }

private:
    Fact *_connected = nullptr;
    Fact *_currentDuration = nullptr;
    Fact *_currentAccuracy = nullptr;
    Fact *_currentLatitude = nullptr;
    Fact *_currentLongitude = nullptr;
    Fact *_currentAltitude = nullptr;
    Fact *_valid = nullptr;
    Fact *_active = nullptr;
    Fact *_numSatellites = nullptr;
    Fact *_portName = nullptr;
    Fact *_bandwidth = nullptr;
    Fact *_gnss = nullptr;
};
