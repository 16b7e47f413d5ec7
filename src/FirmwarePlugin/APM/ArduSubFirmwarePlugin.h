#pragma once

#include "APMFirmwarePlugin.h"

#include <QtCore/QMap>

// ArduPilot submarines: their mode table, a narrow capability set, fixed telemetry rates, joystick-oriented
// answers, depth and dive-time labels, the parameter renames of sub 3.x, and the submarine fact group of each
// vehicle ("apmSubInfo").
class ArduSubFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    explicit ArduSubFirmwarePlugin(QObject *parent = nullptr);

    bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const override;
    QString motorDetectionFlightMode() const override;
    QString stabilizedFlightMode() const override;
    void requestDataStreams(Vehicle *vehicle) override;
    void adjustParameterMetaData(MAV_TYPE vehicleType, FactMetaData *metaData) override;
    QMap<QString, FactGroup *> firmwareFactGroups(Vehicle *vehicle) override;
    QString brandImageIndoor(const Vehicle *vehicle) const override;
    QString brandImageOutdoor(const Vehicle *vehicle) const override;
    QString vehicleImageOpaque(const Vehicle *vehicle) const override;
    QString vehicleImageOutline(const Vehicle *vehicle) const override;
    const QVariantList &toolIndicators(const Vehicle *vehicle) override;
    const QVariantList &modeIndicators(const Vehicle *vehicle) override;
    int defaultJoystickMode() const override { return 3; }
    bool supportsThrottleModeCenterZero() const override { return false; }
    bool supportsRadio() const override { return false; }
    bool supportsJSButton() const override { return true; }
    bool supportsMotorInterference() const override { return false; }
    const ParameterRenameTable &parameterRenameTable() const override;

private:
    QMap<QString, QString> _labelRenames;
};
