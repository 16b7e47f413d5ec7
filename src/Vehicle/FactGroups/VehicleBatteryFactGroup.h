#pragma once

#include "FactGroup.h"

class Fact;

// One battery of a vehicle, made the first time a message names its id; the vehicle's battery list holds
// them sorted by id, each also registered on the vehicle as "battery<id>".
class VehicleBatteryFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *id READ id CONSTANT)
    Q_PROPERTY(Fact *function READ function CONSTANT)
    Q_PROPERTY(Fact *type READ type CONSTANT)
    Q_PROPERTY(Fact *temperature READ temperature CONSTANT)
    Q_PROPERTY(Fact *voltage READ voltage CONSTANT)
    Q_PROPERTY(Fact *current READ current CONSTANT)
    Q_PROPERTY(Fact *mahConsumed READ mahConsumed CONSTANT)
    Q_PROPERTY(Fact *percentRemaining READ percentRemaining CONSTANT)
    Q_PROPERTY(Fact *timeRemaining READ timeRemaining CONSTANT)
    Q_PROPERTY(Fact *timeRemainingStr READ timeRemainingStr CONSTANT)
    Q_PROPERTY(Fact *chargeState READ chargeState CONSTANT)
    Q_PROPERTY(Fact *instantPower READ instantPower CONSTANT)

public:
    VehicleBatteryFactGroup(uint8_t batteryId, QObject *parent = nullptr);

    Fact *id() { return _idFact; }
    Fact *function() { return _batteryFunctionFact; }
    Fact *type() { return _batteryTypeFact; }
    Fact *temperature() { return _temperatureFact; }
    Fact *voltage() { return _voltageFact; }
    Fact *current() { return _currentFact; }
    Fact *mahConsumed() { return _mahConsumedFact; }
    Fact *percentRemaining() { return _percentRemainingFact; }
    Fact *timeRemaining() { return _timeRemainingFact; }
    Fact *timeRemainingStr() { return _timeRemainingStrFact; }
    Fact *chargeState() { return _chargeStateFact; }
    Fact *instantPower() { return _instantPowerFact; }

    /// Makes sure the battery a message names has its group; called for every message before the groups.
    static void ensureBatteryGroupForMessage(Vehicle *vehicle, const mavlink_message_t &message);
    /// The vehicle's group of that battery, made (in id order) when missing.
    static VehicleBatteryFactGroup *batteryGroupForId(Vehicle *vehicle, uint8_t batteryId);

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private slots:
    void _timeRemainingChanged(const QVariant &value);

private:
    Fact *_makeFact(const char *name);
    static void _handleBatteryStatus(Vehicle *vehicle, const mavlink_message_t &message);
    static void _handleHighLatency(Vehicle *vehicle, const mavlink_message_t &message);
    static void _handleHighLatency2(Vehicle *vehicle, const mavlink_message_t &message);

    Fact *_idFact = nullptr;
    Fact *_batteryFunctionFact = nullptr;
    Fact *_batteryTypeFact = nullptr;
    Fact *_voltageFact = nullptr;
    Fact *_currentFact = nullptr;
    Fact *_mahConsumedFact = nullptr;
    Fact *_temperatureFact = nullptr;
    Fact *_percentRemainingFact = nullptr;
    Fact *_timeRemainingFact = nullptr;
    Fact *_timeRemainingStrFact = nullptr;
    Fact *_chargeStateFact = nullptr;
    Fact *_instantPowerFact = nullptr;
};
