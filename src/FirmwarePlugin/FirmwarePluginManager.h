#pragma once

#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePlugin;
class FirmwarePluginFactory;

// Picks the firmware plug-in of a vehicle: the first registered factory that claims the autopilot makes it;
// an autopilot that no factory claims, or a vehicle type its factory declines, gets the generic plug-in. Also
// lists the firmware and vehicle classes the station supports.
class FirmwarePluginManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object, nullptr afterwards.
    static FirmwarePluginManager *instance();

    /// The firmware classes of every registered factory, in register order, then the generic class 0. Built on
    /// the first call.
    QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses();
    /// The vehicle classes of a firmware class: its factory's, every class but generic for the generic class,
    /// else empty with a warning.
    QList<ZvtMAVLink::VehicleClass_t> supportedVehicleClasses(ZvtMAVLink::FirmwareClass_t firmwareClass);
    /// The plug-in for the autopilot and vehicle type; never nullptr.
    FirmwarePlugin *firmwarePluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType);

    /// The first registered factory that claims the firmware class, or nullptr.
    FirmwarePluginFactory *_findPluginFactory(ZvtMAVLink::FirmwareClass_t firmwareClass);

private:
    FirmwarePluginManager();

    FirmwarePlugin *_genericFirmwarePlugin = nullptr;
    QList<ZvtMAVLink::FirmwareClass_t> _supportedFirmwareClasses;
};
