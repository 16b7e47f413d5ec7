#pragma once

#include "APMFirmwarePlugin.h"

// ArduPilot planes, fixed wing and VTOL (one object for each): their mode table, mode names, the airspeed
// parameter renames of plane 4.x and the offline-editing parameters.
class ArduPlaneFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    explicit ArduPlaneFirmwarePlugin(QObject *parent = nullptr);

    QString pauseFlightMode() const override;
    QString takeoffFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString offlineEditingParameterFile(Vehicle *vehicle) const override;
    QString autoDisarmParameter(Vehicle *vehicle) override;
    const ParameterRenameTable &parameterRenameTable() const override;
};
