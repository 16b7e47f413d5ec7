#pragma once

#include "APMFirmwarePlugin.h"

// ArduPilot copters (multi-rotor and helicopter types): their mode table, mode names, parameter renames of
// copter 3.x and the offline-editing parameters.
class ArduCopterFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    explicit ArduCopterFirmwarePlugin(QObject *parent = nullptr);

    QString pauseFlightMode() const override;
    QString landFlightMode() const override;
    QString takeoffFlightMode() const override { return guidedFlightMode(); }
    QString stabilizedFlightMode() const override;
    QString takeControlFlightMode() const override;
    QString followFlightMode() const override;
    bool supportsSmartRTL() const override { return true; }
    void guidedModeLand(Vehicle *vehicle) override;
    bool coaxialMotors(Vehicle *vehicle) const override;
    bool xConfigMotors(Vehicle *vehicle) const override;
    QString offlineEditingParameterFile(Vehicle *vehicle) const override;
    QString autoDisarmParameter(Vehicle *vehicle) override;
    const ParameterRenameTable &parameterRenameTable() const override;
};
