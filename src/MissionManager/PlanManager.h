#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QObject>

class Vehicle;

// Moves one list of mission items (mission, geofence or rally points) between the station and one vehicle.
// So far no transfer is built in: a download finds no plan and completes at once.
class PlanManager : public QObject
{
    Q_OBJECT

public:
    /// A child of the vehicle.
    PlanManager(Vehicle *vehicle, MAV_MISSION_TYPE planType);
    ~PlanManager() override;

    MAV_MISSION_TYPE planType() const { return _planType; }
    bool inProgress() const { return false; }

    /// Reads the vehicle's list; ends with newMissionItemsAvailable.
    Q_INVOKABLE virtual void loadFromVehicle();

signals:
    void newMissionItemsAvailable(bool removeAllRequested);
    void sendComplete(bool error);
    void currentIndexChanged(int currentIndex);
    void progressPctChanged(double progressPercentPct);
    void inProgressChanged(bool inProgress);
    void error(int errorCode, const QString &errorMsg);

protected:
    Vehicle *_vehicle = nullptr;
    MAV_MISSION_TYPE _planType;
};
