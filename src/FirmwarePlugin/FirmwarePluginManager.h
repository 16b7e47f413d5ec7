#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePlugin;

// Picks the firmware plug-in of a vehicle. No factory is registered yet: PX4 and ArduPilot vehicles get the
// built-in plug-ins of their kind, every other autopilot the generic plug-in, and only the generic class is
// listed as supported.
class FirmwarePluginManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object.
    static FirmwarePluginManager *instance();

    /// The firmware classes of every registered factory, in register order, then the generic class 0.
    QList<int> supportedFirmwareClasses();
    /// The vehicle classes of a firmware class: for the generic class every class but generic; else empty.
    QList<int> supportedVehicleClasses(int firmwareClass);
    /// The plug-in for that autopilot and vehicle type: the generic plug-in (owned by the manager) for any
    /// autopilot that no factory claims.
    FirmwarePlugin *firmwarePluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType);

private:
    FirmwarePluginManager();

    QList<int> _supportedFirmwareClasses;
    FirmwarePlugin *_genericFirmwarePlugin = nullptr;
    FirmwarePlugin *_px4FirmwarePlugin = nullptr;
    FirmwarePlugin *_apmFirmwarePlugin = nullptr;
};
