#pragma once

#include "VehicleComponent.h"

// The ArduPilot sensors page: set up once the accelerometer offsets and the offsets of every compass in use
// are stored on the vehicle.
class APMSensorsComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMSensorsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    QStringList triggerParameterNames() const override;

    /// A compass in use (device id and use flag set) has an offset of exactly 0.
    bool compassSetupNeeded() const;
    /// All three accelerometer offsets are exactly 0.
    bool accelSetupNeeded() const;

private:
    /// The parameter's value as float; 0 when the vehicle lacks it.
    float _value(const QString &name) const { return _parameterValue(name).toFloat(); }
};
