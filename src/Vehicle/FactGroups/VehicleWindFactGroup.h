/*
 * Declares a fact group with the wind's direction, speed and vertical speed, which QML reads
 * through constant properties. handleMessage updates the facts in place.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// The wind the vehicle estimates: WIND, WIND_COV and HIGH_LATENCY2.
class VehicleWindFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *direction READ direction CONSTANT)
    Q_PROPERTY(Fact *speed READ speed CONSTANT)
    Q_PROPERTY(Fact *verticalSpeed READ verticalSpeed CONSTANT)

public:
    explicit VehicleWindFactGroup(QObject *parent = nullptr);

    Fact *direction() { return _directionFact; }
    Fact *speed() { return _speedFact; }
    Fact *verticalSpeed() { return _verticalSpeedFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // Assigned once in the constructor; later updates change the facts' values, not these
    // pointers.
    Fact *_directionFact = nullptr;
    Fact *_speedFact = nullptr;
    Fact *_verticalSpeedFact = nullptr;
};
