/*
 * Holds six Fact pointers, three angles and three matching rates, and exposes them to QML as
 * properties. The getters only hand out the stored pointers, while handleMessage is the entry
 * point through which telemetry reaches the group. The properties are CONSTANT, so a binding keeps
 * the pointer it first read and follows changes through the Fact itself.
 */
#pragma once

#include "FactGroup.h"

// A forward declaration is enough for the pointers here; Q_MOC_INCLUDE lets the generated
// meta-object code see the full type.
class Fact;

// The attitude and body rates the autopilot aims for (ATTITUDE_TARGET).
class VehicleSetpointFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *roll READ roll CONSTANT)
    Q_PROPERTY(Fact *pitch READ pitch CONSTANT)
    Q_PROPERTY(Fact *yaw READ yaw CONSTANT)
    Q_PROPERTY(Fact *rollRate READ rollRate CONSTANT)
    Q_PROPERTY(Fact *pitchRate READ pitchRate CONSTANT)
    Q_PROPERTY(Fact *yawRate READ yawRate CONSTANT)

public:
    explicit VehicleSetpointFactGroup(QObject *parent = nullptr);

    Fact *roll() { return _rollFact; }
    Fact *pitch() { return _pitchFact; }
    Fact *yaw() { return _yawFact; }
    Fact *rollRate() { return _rollRateFact; }
    Fact *pitchRate() { return _pitchRateFact; }
    Fact *yawRate() { return _yawRateFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    Fact *_rollFact = nullptr;
    Fact *_pitchFact = nullptr;
    Fact *_yawFact = nullptr;
    Fact *_rollRateFact = nullptr;
    Fact *_pitchRateFact = nullptr;
    Fact *_yawRateFact = nullptr;
};
