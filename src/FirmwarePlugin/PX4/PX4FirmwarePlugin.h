#pragma once

#include "FirmwarePlugin.h"

// The PX4 autopilot: so far its flight-mode table and names, its capabilities and the guided operations that
// are plain mode changes.
class PX4FirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    explicit PX4FirmwarePlugin(QObject *parent = nullptr);

    bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const override;
    QStringList flightModes(Vehicle *vehicle) const override;
    bool setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const override;
    QString pauseFlightMode() const override;
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString landFlightMode() const override;
    QString takeoffFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString takeControlFlightMode() const override;
    QString gotoFlightMode() const override;
    QString followFlightMode() const override;
    bool isGuidedMode(const Vehicle *vehicle) const override;
    uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const override;

    void pauseVehicle(Vehicle *vehicle) override;
    void guidedModeRTL(Vehicle *vehicle, bool smartRTL) override;
    void guidedModeLand(Vehicle *vehicle) override;
    void startMission(Vehicle *vehicle) override;
};
