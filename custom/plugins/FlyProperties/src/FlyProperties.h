#pragma once

#include "PluginsBase.h"

#include <QtCore/QHash>

class Fact;
class FlyCalibration;
class Vehicle;

// The edition's FlyProperties plug-in: commands that change a fixed-wing or VTOL vehicle's target airspeed,
// altitude, loiter radius and home in flight, and one airspeed calibration object per vehicle. QML reaches it as
// the singleton FlyPropertiesPlugin.
class FlyProperties : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlyCalibration.h")
    Q_MOC_INCLUDE("Vehicle.h")

public:
    explicit FlyProperties(QObject *parent = nullptr);
    ~FlyProperties() override;

    static FlyProperties *instance();

    QString pluginName() const override { return QStringLiteral("FlyProperties"); }
    QString displayName() const override;
    QString description() const override;

    /// Why a target airspeed (m/s) cannot go to the vehicle: not a finite number, or outside the vehicle's speed
    /// range; empty when it can.
    Q_INVOKABLE QString speedError(Vehicle *vehicle, double value) const;
    /// Why a target altitude (m above home) cannot: below home, above the guided maximum or above the edition's
    /// height limit now in force; empty when it can.
    Q_INVOKABLE QString altitudeError(Vehicle *vehicle, double value) const;
    /// Why a loiter radius (raw units of WP_LOITER_RAD) cannot: not a finite number, no such parameter,
    /// outside the parameter's range, or a fraction for an integer parameter; empty when it can.
    Q_INVOKABLE QString loiterRadiusError(Vehicle *vehicle, double value) const;
    /// Target airspeed in metres per second; refused (nothing sent) when speedError has a reason.
    Q_INVOKABLE void setSpeed(Vehicle *vehicle, double value);
    /// The cruise speed parameter, raw.
    Q_INVOKABLE void setCruiseSpeed(Vehicle *vehicle, double value);
    /// Target altitude in metres above home; refused (nothing sent) when altitudeError has a reason.
    Q_INVOKABLE void setAltitude(Vehicle *vehicle, double value);
    /// The loiter radius parameter, raw; refused (nothing written) when loiterRadiusError has a reason.
    Q_INVOKABLE void setLoiterRadius(Vehicle *vehicle, double value);
    Q_INVOKABLE FlyCalibration *getCalibration(Vehicle *vehicle) const;
    /// Home to the vehicle's current position.
    Q_INVOKABLE void updateHome(Vehicle *vehicle);

public slots:
    void _onAppInitialized();
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);

private:
    void _setParameter(Vehicle *vehicle, const QString &name, const QVariant &value);
    /// The default component's parameter, or null when the vehicle has none of that name.
    static Fact *_parameter(Vehicle *vehicle, const QString &name);

    QHash<Vehicle *, FlyCalibration *> _calibrations;
    static FlyProperties *_instance;
};
