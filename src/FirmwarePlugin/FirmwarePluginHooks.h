#pragma once

#include "MAVLinkLib.h"
#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>

class AutoPilotPlugin;
class MavlinkCameraControl;
class QObject;
class Vehicle;
class ZvtCameraManager;

// What the firmware plug-ins ask of the layers above them: the vehicle set-up (its per-vehicle plug-ins and the
// QML controller types of its pages) and the camera subsystem. Those layers register an implementation at
// start-up (setInstance); without one nothing is made and no type is registered.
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

    /// A new set-up plug-in of that kind for the vehicle, parented to it; nullptr when none is built in.
    virtual AutoPilotPlugin *createAutoPilotPlugin(AutoPilotPluginKind kind, Vehicle *vehicle);
    /// Registers the set-up controller class of that name in the QML module "Zavolta.Controllers" 1.0.
    virtual void registerControllerQmlType(const QString &className);
    /// The vehicle's camera manager; nullptr when none is built in.
    virtual ZvtCameraManager *createCameraManager(Vehicle *vehicle);
    /// The control of one MAVLink camera of the vehicle; nullptr when none is built in.
    virtual MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                                      int compID, QObject *parent);
};
