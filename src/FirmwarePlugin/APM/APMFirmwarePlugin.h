#pragma once

#include "FirmwarePlugin.h"

// The ArduPilot autopilot: so far the copter flight-mode table and names, its capabilities, mode changes by
// MAV_CMD_DO_SET_MODE and mission sequence numbers that count the home item.
class APMFirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    explicit APMFirmwarePlugin(QObject *parent = nullptr);

    bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const override;
    QStringList flightModes(Vehicle *vehicle) const override;
    bool setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const override;
    bool setModeWithCommand() const override { return true; }
    QString pauseFlightMode() const override;
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString smartRTLFlightMode() const override;
    bool supportsSmartRTL() const override { return true; }
    QString landFlightMode() const override;
    QString takeoffFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString gotoFlightMode() const override;
    QString followFlightMode() const override;
    bool isGuidedMode(const Vehicle *vehicle) const override;
    bool missionIncludesHome() const override { return true; }

    void pauseVehicle(Vehicle *vehicle) override;
    void guidedModeRTL(Vehicle *vehicle, bool smartRTL) override;
    void guidedModeLand(Vehicle *vehicle) override;
};
