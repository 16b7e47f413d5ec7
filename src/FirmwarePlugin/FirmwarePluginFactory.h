#pragma once

#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePlugin;

// Makes the firmware plug-ins of one autopilot family. A factory registers itself with the factory register
// when it is constructed and keeps the plug-ins it makes for the rest of the program.
class FirmwarePluginFactory : public QObject
{
    Q_OBJECT

public:
    FirmwarePluginFactory();
    ~FirmwarePluginFactory() override;

    /// The plug-in for the autopilot and vehicle type, made on first request; nullptr when the factory declines.
    virtual FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType) = 0;
    /// The firmware classes (MAV_AUTOPILOT values) the factory serves.
    virtual QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses() const = 0;
    /// The vehicle classes the factory serves: every class unless a factory says otherwise.
    virtual QList<ZvtMAVLink::VehicleClass_t> supportedVehicleClasses() const;
};
