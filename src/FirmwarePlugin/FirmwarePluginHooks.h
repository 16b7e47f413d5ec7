#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>

class MavlinkCameraControl;
class QObject;
class Vehicle;
typedef struct __mavlink_camera_information_t mavlink_camera_information_t;

// What the firmware plug-ins ask of the layers above them: the vehicle's set-up plug-in and camera manager, the
// QML controller types of the set-up pages and the camera controls. The core plug-in registers itself
// (setInstance); without it nothing is made and no type is registered.
class FirmwarePluginHooks : public ZvtRegisteredInstance<FirmwarePluginHooks>
{
public:
    /// The set-up plug-in a firmware plug-in hands out.
    enum AutoPilotPluginKind {
        GenericAutoPilotPlugin,
        PX4AutoPilotPlugin,
        APMAutoPilotPlugin,
    };

    virtual ~FirmwarePluginHooks();

    /// A new set-up plug-in (an AutoPilotPlugin) of that kind for the vehicle, parented to it; nullptr when none
    /// is built in.
    virtual QObject *createAutoPilotPlugin(AutoPilotPluginKind kind, Vehicle *vehicle);
    /// Registers the set-up controller class of that name in the QML module "Zavolta.Controllers" 1.0, when
    /// that controller is built in.
    virtual void registerControllerQmlType(const QString &className);
    /// The vehicle's camera manager (a ZvtCameraManager), owned by the vehicle; nullptr when none is built in.
    virtual QObject *createCameraManager(Vehicle *vehicle);
    /// The control of one MAVLink camera of the vehicle (a VehicleCameraControl); nullptr when none is built in.
    virtual MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                                      int compID, QObject *parent);
};
