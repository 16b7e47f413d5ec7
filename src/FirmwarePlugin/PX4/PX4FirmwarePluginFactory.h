#pragma once

#include "FirmwarePluginFactory.h"

class PX4FirmwarePlugin;

// The factory of the PX4 plug-in (autopilot 12): one plug-in for every PX4 airframe.
class PX4FirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    PX4FirmwarePluginFactory();
    ~PX4FirmwarePluginFactory() override;

    FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType) override;
    QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses() const override;

private:
    PX4FirmwarePlugin *_pluginInstance = nullptr;
};
