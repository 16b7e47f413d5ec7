#pragma once

#include "FirmwarePluginFactory.h"

class APMFirmwarePlugin;

// The factory of the ArduPilot plug-ins (autopilot 3). It serves the copter, plane, rover, submarine and VTOL
// airframe types; any other ArduPilot vehicle gets the generic plug-in. So far every one of them is served by
// one ArduPilot plug-in.
class APMFirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    APMFirmwarePluginFactory();
    ~APMFirmwarePluginFactory() override;

    FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType) override;
    QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses() const override;

private:
    APMFirmwarePlugin *_plugin = nullptr;
};
