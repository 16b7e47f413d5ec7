#pragma once

#include "AppSettings.h"
#include "Fact.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "SettingsManager.h"
#include "VTOLLandingComplexItem.h"
#include "ZvtMAVLink.h"

namespace VTOLLandingTest {

inline const QGeoCoordinate kLanding(47.40, 8.50, 0);

// The offline-editing settings an empty plan's vehicle follows, set for the test and restored after it.
struct OfflineSettings {
    OfflineSettings(MAV_AUTOPILOT autopilot, MAV_TYPE type)
        : firmware(SettingsManager::instance()->appSettings()->offlineEditingFirmwareClass())
        , vehicle(SettingsManager::instance()->appSettings()->offlineEditingVehicleClass())
        , oldFirmware(firmware->rawValue())
        , oldVehicle(vehicle->rawValue())
    {
        firmware->setRawValue(int(autopilot));
        vehicle->setRawValue(int(ZvtMAVLink::vehicleClass(type)));
    }
    ~OfflineSettings()
    {
        firmware->setRawValue(oldFirmware);
        vehicle->setRawValue(oldVehicle);
    }
    Fact *firmware;
    Fact *vehicle;
    QVariant oldFirmware;
    QVariant oldVehicle;
};

// A started plan of an offline VTOL vehicle.
struct VtolPlan {
    explicit VtolPlan(MAV_AUTOPILOT autopilot = MAV_AUTOPILOT_PX4)
        : offline(autopilot, MAV_TYPE_VTOL_TAILSITTER_QUADROTOR)
        , plan(MAV_TYPE_VTOL_TAILSITTER_QUADROTOR, autopilot)
    {
        plan.controller->start();
    }
    MissionController *mission() const { return plan.controller->missionController(); }
    QmlObjectListModel *items() const { return mission()->visualItems(); }
    /// The land item the controller inserts for this vehicle, its landing point set.
    VTOLLandingComplexItem *insertLanding(const QGeoCoordinate &landing = kLanding)
    {
        VTOLLandingComplexItem *item = insertUnset(landing);
        if (item) {
            item->setLandingCoordinate(landing);
        }
        return item;
    }
    /// The land item as the plan view inserts it, its landing point still to be set.
    VTOLLandingComplexItem *insertUnset(const QGeoCoordinate &mapCenter = kLanding)
    {
        return qobject_cast<VTOLLandingComplexItem *>(mission()->insertLandItem(mapCenter, -1));
    }

    OfflineSettings offline;
    TestPlan plan;
};

} // namespace VTOLLandingTest
