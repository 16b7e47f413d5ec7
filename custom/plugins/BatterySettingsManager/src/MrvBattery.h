#pragma once

#include "MrvBasicPeripheral.h"

#include <QtCore/QString>

class MrvParameterGroup;

// A battery monitor kind of one of the vehicle's two battery monitors (the instance, 1 or 2): the monitor type it
// writes and the parameter group that configures the monitor for one family of power modules. Tear-down has
// nothing to write. The battery manager marks whether the vehicle must reboot first and whether the monitor's own
// parameters exist yet.
class MrvBattery : public MrvBasicPeripheral
{
    Q_OBJECT
    Q_PROPERTY(bool isCAN READ isCAN CONSTANT)

public:
    MrvBattery(const QString &image, int instance, Vehicle *vehicle, QObject *parent = nullptr);

    QString image() const override { return _image; }
    MrvParameterGroup *setupGroup() override { return parameterGroup(); }
    MrvParameterGroup *teardownGroup() override { return nullptr; }

    /// The key under which the kind is stored in the vehicle's settings.
    virtual QString remoteName() const { return name(); }
    /// The battery monitor type the kind writes.
    virtual int monitorType() const = 0;
    /// The kind has parameters that the autopilot creates only after a reboot with the new monitor type.
    virtual bool hasRebootStage() const { return false; }
    virtual bool isCAN() const { return false; }
    virtual MrvParameterGroup *parameterGroup() { return _group; }

    bool rebootRequired() const { return _rebootRequired; }
    void setRebootRequired(bool required) { _rebootRequired = required; }
    bool monitorReady() const { return _monitorReady; }
    void setMonitorReady(bool ready) { _monitorReady = ready; }

    /// The parameter of this battery: "BATT_<suffix>" for instance 1 (and below), "BATT<n>_<suffix>" above.
    static QString parameterName(int instance, const QString &suffix);
    QString parameterName(const QString &suffix) const { return parameterName(instance(), suffix); }

private:
    QString _image;
    bool _rebootRequired = false;
    bool _monitorReady = false;
    MrvParameterGroup *_group;
};
