/*
 * Gives checks a vehicle property that QML can bind and subclasses read through vehicle().
 */
#pragma once

#include "PrecheckAction.h"

#include <QtCore/QPointer>

class Vehicle;

// A check that runs against a vehicle (not owned).
class PrecheckVehicleBaseAction : public PrecheckAction
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(Vehicle *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)

public:
    explicit PrecheckVehicleBaseAction(QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    void setVehicle(Vehicle *vehicle);

signals:
    void vehicleChanged();

private:
    // Becomes null by itself when the vehicle is destroyed, without vehicleChanged() being
    // emitted, so users test it on each use.
    QPointer<Vehicle> _vehicle;
};
