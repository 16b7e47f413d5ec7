/*
 * Registers one object as both hook sets for its lifetime, so a vehicle created meanwhile gets a
 * camera manager, from which the list hook then reads the catalogue.
 */
#pragma once

#include "FirmwarePluginHooks.h"
#include "Vehicle.h"
#include "ZvtCameraManager.h"
#include "ZvtVehicleHooks.h"

// Gives every new vehicle a camera manager, so that the plan's vehicle offers the camera catalogue.
class CameraCatalogueHooks : public ZvtVehicleHooks, public FirmwarePluginHooks
{
public:
    CameraCatalogueHooks()
    {
        ZvtVehicleHooks::setInstance(this);
        FirmwarePluginHooks::setInstance(this);
    }
    ~CameraCatalogueHooks() override
    {
        ZvtVehicleHooks::unregister(this);
        FirmwarePluginHooks::unregister(this);
    }

    QObject *createCameraManager(Vehicle *vehicle) override { return new ZvtCameraManager(vehicle); }
    QVariantList staticCameraList(QObject *cameraManager) override
    {
        // The manager arrives as a plain QObject; a null pointer or one of another type yields an
        // empty list.
        auto *manager = qobject_cast<ZvtCameraManager *>(cameraManager);
        return manager ? manager->staticCameraList() : QVariantList();
    }
};
