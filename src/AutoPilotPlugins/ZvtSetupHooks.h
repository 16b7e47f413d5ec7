#pragma once

#include "ZvtRegisteredInstance.h"

class AutoPilotPlugin;
class QObject;
class Vehicle;
class VehicleComponent;
class VehicleRemoteSettings;

// What the set-up pages ask of the edition above them: its own set-up pages and the per-vehicle settings kept on
// the vehicle. The edition registers itself (setInstance); without it those pages are missing and nothing is
// stored on the vehicle.
class ZvtSetupHooks : public ZvtRegisteredInstance<ZvtSetupHooks>
{
public:
    /// The edition's pages of the ArduPilot list.
    enum EditionComponent {
        AirframeComponent,
        ServoComponent,
        GPSComponent,
        MotorComponent,
        SafetyComponent,
        TuningComponent,
        TuningComponentVtol,
        SDCardComponent,
        DroneCanComponent,
    };

    virtual ~ZvtSetupHooks();

    /// A new page of that kind for the vehicle, with the parent given (none when null); nullptr when the edition
    /// has none. The edition records the pages its managers follow.
    virtual VehicleComponent *createComponent(EditionComponent kind, Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                              QObject *parent);
    /// A handle on the vehicle's settings kept on the vehicle, owned by parent; nullptr when there are none.
    virtual VehicleRemoteSettings *createRemoteSettings(Vehicle *vehicle, QObject *parent);
};
