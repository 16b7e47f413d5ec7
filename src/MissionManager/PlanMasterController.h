#pragma once

#include <QtCore/QObject>

class Vehicle;

// The plan of one vehicle. So far only what the start-up and shut-down call: no plan exists yet.
class PlanMasterController : public QObject
{
    Q_OBJECT

public:
    explicit PlanMasterController(QObject *parent = nullptr);

    /// Deletes the temporary plan files of the vehicles whose plans are in sync.
    static void removeAllVehicleTempPlansInSync();
    /// Deletes the vehicle's temporary plan files that carry no edited marker.
    static void removeVehicleTempPlansInSync(Vehicle *vehicle);
    /// Loads a plan file into a temporary controller and sends it to the vehicle.
    static void sendPlanToVehicle(Vehicle *vehicle, const QString &filename);
};

/// Registers the plan types for QML.
void registerPlanQmlTypes();
