#pragma once

#include "VehicleComponent.h"

class Fact;

// The edition's frame page of ArduPilot vehicles: set up once the frame class is chosen (FRAME_CLASS, or
// Q_FRAME_CLASS of a QuadPlane); no page for helicopters and planes without the QuadPlane option.
class MrvAPMAirframeComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMAirframeComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString description() const override;
    bool requiresSetup() const override { return _requiresSetup; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList triggerParameterNames() const override;

private:
    bool _pageShown() const;

    bool _requiresSetup = false;
    Fact *_frameClassFact = nullptr;
};
