#pragma once

#include "AutoPilotPlugin.h"

// The set-up plug-in of an ArduPilot vehicle: its pages, built once the parameters are ready and shown in one
// fixed order of page classes.
class APMAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    APMAutoPilotPlugin(Vehicle *vehicle, QObject *parent = nullptr);
    ~APMAutoPilotPlugin() override;

    /// Builds the list on the first call after the parameters are ready and brings it into the page order.
    const QVariantList &vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent *component) const override;

    /// Entries in the page order: the first entry whose class name contains each name of the fixed list, in
    /// that list's order, then the others as they stand.
    static QVariantList orderedComponents(const QVariantList &components);

private:
    QVariantList _components;
};
