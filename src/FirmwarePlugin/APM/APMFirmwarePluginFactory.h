#pragma once

#include "FirmwarePluginFactory.h"

class APMFirmwarePlugin;

// The factory of the ArduPilot plug-ins (autopilot 3): one plug-in per family, picked by the vehicle's MAV_TYPE,
// with separate plane objects for fixed-wing and VTOL types. Any other ArduPilot vehicle gets the generic
// plug-in. The plug-ins are made on first request and kept.
class APMFirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    APMFirmwarePluginFactory();
    ~APMFirmwarePluginFactory() override;

    FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType) override;
    QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses() const override;

private:
    APMFirmwarePlugin *_copterPlugin = nullptr;
    APMFirmwarePlugin *_planePlugin = nullptr;
    APMFirmwarePlugin *_vtolPlugin = nullptr;
    APMFirmwarePlugin *_roverPlugin = nullptr;
    APMFirmwarePlugin *_subPlugin = nullptr;
};
