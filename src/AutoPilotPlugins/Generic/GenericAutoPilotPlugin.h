#pragma once

#include "AutoPilotPlugin.h"

// The set-up plug-in of a vehicle whose autopilot has no firmware plug-in of its own: no pages.
class GenericAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    GenericAutoPilotPlugin(Vehicle *vehicle, QObject *parent = nullptr);

    /// One empty list shared by every generic plug-in.
    const QVariantList &vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent *component) const override;
};
