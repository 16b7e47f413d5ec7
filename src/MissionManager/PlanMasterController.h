#pragma once

#include <QtCore/QObject>

class MissionController;
class Vehicle;

// The plan of one vehicle. So far what the start-up and shut-down call and what the plan items read: the
// vehicle the plan is edited for, the vehicle whose plan managers it uses, and the mission list.
class PlanMasterController : public QObject
{
    Q_OBJECT

public:
    /// A plan of the offline-editing vehicle.
    explicit PlanMasterController(QObject *parent = nullptr);
    /// A plan edited for and managed by this vehicle.
    explicit PlanMasterController(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *controllerVehicle() const { return _controllerVehicle; }
    Vehicle *managerVehicle() const { return _managerVehicle; }
    MissionController *missionController() const { return _missionController; }

    /// Deletes the temporary plan files of the vehicles whose plans are in sync.
    static void removeAllVehicleTempPlansInSync();
    /// Deletes the vehicle's temporary plan files that carry no edited marker.
    static void removeVehicleTempPlansInSync(Vehicle *vehicle);
    /// Loads a plan file into a temporary controller and sends it to the vehicle.
    static void sendPlanToVehicle(Vehicle *vehicle, const QString &filename);

private:
    Vehicle *_controllerVehicle = nullptr;
    Vehicle *_managerVehicle = nullptr;
    MissionController *_missionController = nullptr;
};

/// Registers the plan types for QML.
void registerPlanQmlTypes();
