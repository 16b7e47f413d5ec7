#pragma once

#include <QtCore/QObject>

class QmlObjectListModel;
class Vehicle;

// The process-wide owner of the vehicles. So far only what the settings and the value grid call: no vehicle
// connects yet.
class MultiVehicleManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(Vehicle *activeVehicle READ activeVehicle WRITE setActiveVehicle NOTIFY activeVehicleChanged)

public:
    static MultiVehicleManager *instance();
    static void registerQmlTypes();

    /// Creates the offline-editing vehicle. Heartbeat handling comes with the vehicle core.
    void init();

    /// The vehicle the user works with; nullptr when none is connected.
    Vehicle *activeVehicle() const { return _activeVehicle; }
    void setActiveVehicle(Vehicle *vehicle);
    /// The vehicle used for planning without a connection; always present.
    Vehicle *offlineEditingVehicle();
    /// The connected vehicles.
    QmlObjectListModel *vehicles();

signals:
    void activeVehicleChanged(Vehicle *activeVehicle);
    void vehicleRemoved(Vehicle *vehicle);

private:
    MultiVehicleManager();

    Vehicle *_activeVehicle = nullptr;
    Vehicle *_offlineEditingVehicle = nullptr;
    QmlObjectListModel *_vehicles = nullptr;
};
