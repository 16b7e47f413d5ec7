#pragma once

#include "APMFirmwarePlugin.h"

// ArduPilot rovers and boats: their mode table, mode names, reverse thrust, the parameter renames of rover 3.x
// and the offline-editing parameters; no altitude changes.
class ArduRoverFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    explicit ArduRoverFirmwarePlugin(QObject *parent = nullptr);

    QString pauseFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString followFlightMode() const override;
    bool supportsSmartRTL() const override { return true; }
    bool supportsNegativeThrust(Vehicle *vehicle) const override;
    void guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle) override;
    QString offlineEditingParameterFile(Vehicle *vehicle) const override;
    const ParameterRenameTable &parameterRenameTable() const override;
};
