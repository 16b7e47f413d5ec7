#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>

class Vehicle;

namespace Mrv {
class FlightController;
}

// The edition's FlightControllerManager plug-in: one Mrv::FlightController per connected vehicle, whatever its
// autopilot, in the order the vehicles appeared.
class FlightControllerManager : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlightController.h")
    Q_MOC_INCLUDE("Vehicle.h")

public:
    explicit FlightControllerManager(QObject *parent = nullptr);
    ~FlightControllerManager() override;

    /// The first manager constructed; null before one exists and after it is gone.
    static FlightControllerManager *instance();

    QString pluginName() const override { return QStringLiteral("FlightControllerManager"); }
    QString displayName() const override;
    QString description() const override;

    /// The vehicle's flight controller; null for a vehicle the manager does not hold.
    Q_INVOKABLE Mrv::FlightController *getFlightController(Vehicle *vehicle) const;

signals:
    void flightControllerAdded(Mrv::FlightController *flightController);
    void flightControllerRemoved(Mrv::FlightController *flightController);

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);

private:
    QList<Mrv::FlightController *> _flightControllers;
    static FlightControllerManager *_instance;
};
