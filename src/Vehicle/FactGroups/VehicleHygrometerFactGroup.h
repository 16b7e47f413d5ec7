/*
 * Declares the facts for the latest hygrometer report, which handleMessage overwrites each time.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// The last HYGROMETER_SENSOR report.
class VehicleHygrometerFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *hygroTemp READ hygroTemp CONSTANT)
    Q_PROPERTY(Fact *hygroHumi READ hygroHumi CONSTANT)
    Q_PROPERTY(Fact *hygroID READ hygroID CONSTANT)

public:
    explicit VehicleHygrometerFactGroup(QObject *parent = nullptr);

    // The property names differ from the fact names: hygroTemp is registered as "temperature",
    // hygroHumi as "humidity" and hygroID as "hygrometerid". A lookup by name needs the latter.
    Fact *hygroTemp() { return _temperatureFact; }
    Fact *hygroHumi() { return _humidityFact; }
    Fact *hygroID() { return _hygrometeridFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    Fact *_temperatureFact = nullptr;
    Fact *_humidityFact = nullptr;
    Fact *_hygrometeridFact = nullptr;
};
