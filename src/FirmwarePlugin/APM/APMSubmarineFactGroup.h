/*
 * Declares the facts of a submarine and offers them to QML as properties. The constructor creates
 * them, and handleMessage, called with each message, writes new values into them.
 */
#pragma once

#include "FactGroup.h"

// Enough for the pointers used here. The generated meta-object code needs the full type for the
// Fact properties, which Q_MOC_INCLUDE supplies.
class Fact;

// A submarine's camera tilt, tether turns, lights, pilot gain, input hold, roll/pitch toggle and rangefinder,
// from its NAMED_VALUE_FLOAT and RANGEFINDER messages. One per vehicle.
class APMSubmarineFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *camTilt READ camTilt CONSTANT)
    Q_PROPERTY(Fact *tetherTurns READ tetherTurns CONSTANT)
    Q_PROPERTY(Fact *lightsLevel1 READ lightsLevel1 CONSTANT)
    Q_PROPERTY(Fact *lightsLevel2 READ lightsLevel2 CONSTANT)
    Q_PROPERTY(Fact *pilotGain READ pilotGain CONSTANT)
    Q_PROPERTY(Fact *inputHold READ inputHold CONSTANT)
    Q_PROPERTY(Fact *rangefinderDistance READ rangefinderDistance CONSTANT)
    Q_PROPERTY(Fact *rangefinderTarget READ rangefinderTarget CONSTANT)

public:
    explicit APMSubmarineFactGroup(QObject *parent = nullptr);

    // The pointers are set in the constructor and don't change afterwards, which is what CONSTANT
    // promises; bindings follow the value inside the Fact.
    Fact *camTilt() const { return _camTiltFact; }
    Fact *tetherTurns() const { return _tetherTurnsFact; }
    Fact *lightsLevel1() const { return _lightsLevel1Fact; }
    Fact *lightsLevel2() const { return _lightsLevel2Fact; }
    Fact *pilotGain() const { return _pilotGainFact; }
    Fact *inputHold() const { return _inputHoldFact; }
    Fact *rangefinderDistance() const { return _rangefinderDistanceFact; }
    Fact *rangefinderTarget() const { return _rangefinderTargetFact; }

    /// RANGEFINDER and NAMED_VALUE_FLOAT from any component of the vehicle.
    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // Returns a registered fact that is a child of this group, so nobody else deletes it.
    Fact *_addDoubleFact(const QString &name);
    void _handleNamedValueFloat(const mavlink_message_t &message);

    Fact *_camTiltFact = nullptr;
    Fact *_tetherTurnsFact = nullptr;
    Fact *_lightsLevel1Fact = nullptr;
    Fact *_lightsLevel2Fact = nullptr;
    Fact *_pilotGainFact = nullptr;
    Fact *_inputHoldFact = nullptr;
    // Has no getter here, and starts at 2 where the others start at NaN.
    Fact *_rollPitchToggleFact = nullptr;
    Fact *_rangefinderDistanceFact = nullptr;
    Fact *_rangefinderTargetFact = nullptr;
};
