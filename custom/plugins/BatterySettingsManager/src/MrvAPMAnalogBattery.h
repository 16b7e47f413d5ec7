#pragma once

#include "MrvBasicBattery.h"

class MrvParameter;

// An analog power module: monitor type 4 ("Analog Voltage and Current") with its voltage multiplier and amps per
// volt, which the autopilot creates only once it runs that monitor type (after a reboot).
class MrvAPMAnalogBattery : public MrvBasicBattery
{
    Q_OBJECT

public:
    static constexpr float defaultVoltageMultiplier = 18.0f;
    static constexpr float defaultAmpsPerVolt = 24.0f;

    MrvAPMAnalogBattery(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                        QObject *parent = nullptr);

    QString name() const override { return _name; }
    int monitorType() const override { return 4; }
    bool hasRebootStage() const override { return true; }

    /// Writes the multipliers only when the vehicle already runs the monitor type (monitorReady).
    int setup(int timeoutMs) override;

    void setMultipliers(float voltageMultiplier, float ampsPerVolt);

private:
    QString _name;
    MrvParameter *_monitor;
    MrvParameter *_voltageMultiplier;
    MrvParameter *_ampsPerVolt;
};
