/*
 * Declares a fact group with three temperatures that QML reads through constant properties.
 * Incoming messages enter through handleMessage, which updates the facts in place, so the pointers
 * given out by the getters stay the same after construction.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// Up to three temperatures: the pressure sensors' and the air temperature of the high-latency messages.
class VehicleTemperatureFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *temperature1 READ temperature1 CONSTANT)
    Q_PROPERTY(Fact *temperature2 READ temperature2 CONSTANT)
    Q_PROPERTY(Fact *temperature3 READ temperature3 CONSTANT)

public:
    explicit VehicleTemperatureFactGroup(QObject *parent = nullptr);

    Fact *temperature1() { return _temperature1Fact; }
    Fact *temperature2() { return _temperature2Fact; }
    Fact *temperature3() { return _temperature3Fact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // Null only until the constructor body assigns them.
    Fact *_temperature1Fact = nullptr;
    Fact *_temperature2Fact = nullptr;
    Fact *_temperature3Fact = nullptr;
};
