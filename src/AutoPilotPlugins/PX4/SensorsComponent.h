#pragma once

#include "VehicleComponent.h"

#include <QtCore/QStringList>

// The PX4 sensors page: calibrated when the device ids are set, a compass is calibrated where one is expected,
// and, on vehicles that fly on wings, no airspeed calibration is required.
class SensorsComponent : public VehicleComponent
{
    Q_OBJECT
    Q_PROPERTY(bool airspeedCalSupported READ airspeedCalSupported NOTIFY setupCompleteChanged)
    Q_PROPERTY(bool airspeedCalRequired READ airspeedCalRequired NOTIFY setupCompleteChanged)

public:
    SensorsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    QUrl summaryQmlSource() const override;
    QStringList triggerParameterNames() const override;

    bool airspeedCalSupported() const;
    bool airspeedCalRequired() const;

private:
    bool _wingBorne() const;
    QVariant _value(const QString &name) const { return _parameterValue(name); }

    QStringList _deviceIds;
    QStringList _airspeedTriggers;
};
