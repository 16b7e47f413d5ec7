/*
 * Declares six facts for local position and velocity, and a protected setter through which a
 * derived class can fill them from another message.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// Position and velocity in the local north-east-down frame (LOCAL_POSITION_NED).
class VehicleLocalPositionFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *x READ x CONSTANT)
    Q_PROPERTY(Fact *y READ y CONSTANT)
    Q_PROPERTY(Fact *z READ z CONSTANT)
    Q_PROPERTY(Fact *vx READ vx CONSTANT)
    Q_PROPERTY(Fact *vy READ vy CONSTANT)
    Q_PROPERTY(Fact *vz READ vz CONSTANT)

public:
    explicit VehicleLocalPositionFactGroup(QObject *parent = nullptr);

    // The pointers are set once in the constructor, so the CONSTANT properties hold while the
    // values change.
    Fact *x() { return _xFact; }
    Fact *y() { return _yFact; }
    Fact *z() { return _zFact; }
    Fact *vx() { return _vxFact; }
    Fact *vy() { return _vyFact; }
    Fact *vz() { return _vzFact; }

    // The setpoint group overrides this to listen for a different message, so each group reacts to
    // one message id only.
    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

protected:
    /// Writes the six facts and marks telemetry as available.
    void _setPositionAndVelocity(double x, double y, double z, double vx, double vy, double vz);

private:
    Fact *_xFact = nullptr;
    Fact *_yFact = nullptr;
    Fact *_zFact = nullptr;
    Fact *_vxFact = nullptr;
    Fact *_vyFact = nullptr;
    Fact *_vzFact = nullptr;
};
