#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>

class FirmwarePlugin;
class Vehicle;
class VehicleComponent;

// The set-up plug-in of one vehicle: owns the vehicle's set-up pages (components) and answers whether the
// whole vehicle is set up. The concrete plug-in of the vehicle's autopilot decides which pages exist.
class AutoPilotPlugin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList vehicleComponents READ vehicleComponentsProperty NOTIFY vehicleComponentsChanged)
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)

public:
    enum KnownVehicleComponent {
        KnownRadioVehicleComponent,
        KnownFlightModesVehicleComponent,
        KnownSensorsVehicleComponent,
        KnownSafetyVehicleComponent,
        KnownPowerVehicleComponent,
        KnownGPSVehicleComponent,
        UnknownVehicleComponent,
    };
    Q_ENUM(KnownVehicleComponent)

    AutoPilotPlugin(Vehicle *vehicle, QObject *parent);
    ~AutoPilotPlugin() override;

    /// Called by the vehicle's parameter store once the initial load is complete, before it reports the
    /// parameters ready: the page list is first built here.
    Q_INVOKABLE virtual void parametersReadyPreChecks();
    /// The pages, each entry a VehicleComponent pointer.
    virtual const QVariantList &vehicleComponents() = 0;
    /// The name of the page that must be set up before this one, or an empty string.
    Q_INVOKABLE virtual QString prerequisiteSetup(VehicleComponent *component) const = 0;

    Q_INVOKABLE bool knownVehicleComponentAvailable(AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent)
    {
        return findKnownVehicleComponent(knownVehicleComponent) != nullptr;
    }
    /// The first page of that kind; nullptr for none and for UnknownVehicleComponent.
    Q_INVOKABLE VehicleComponent *findKnownVehicleComponent(AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent);

    bool setupComplete() const { return _setupComplete; }
    Vehicle *vehicle() const { return _vehicle; }

    static void registerQmlTypes();

signals:
    void setupCompleteChanged();
    void vehicleComponentsChanged();

public slots:
    void _recalcSetupComplete();

protected:
    Vehicle *_vehicle = nullptr;
    /// The vehicle's firmware plug-in at construction.
    FirmwarePlugin *_firmwarePlugin = nullptr;

private:
    QVariantList vehicleComponentsProperty() { return vehicleComponents(); }

    bool _setupComplete = false;
};
