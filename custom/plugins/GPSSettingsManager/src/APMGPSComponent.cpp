#include "APMGPSComponent.h"

#include "Vehicle.h"

APMGPSComponent::APMGPSComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownGPSVehicleComponent,
                       {tr("Position"), QString(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/img/gps.png"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponent.qml"), QString()), QUrl(), false},
                       parent)
{
}

QUrl APMGPSComponent::setupSource() const
{
    return (_vehicle && _vehicle->isSimulation()) ? QUrl() : VehicleComponent::setupSource();
}
