/*
 * Describes the "Position" setup page by its title, icon and QML sources, and hides both sources
 * for a simulated vehicle by returning an empty URL in place of the one the base class holds.
 */
#include "APMGPSComponent.h"

#include "Vehicle.h"

APMGPSComponent::APMGPSComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownGPSVehicleComponent,
                       {tr("Position"), QString(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/img/gps.png"),
                        QUrl(QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponent.qml")),
                        QUrl(QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponentSummary.qml")),
                        false},
                       parent)
{
}

bool APMGPSComponent::_simulated() const
{
    // Without a vehicle the answer is false, so the pages stay available.
    return _vehicle && _vehicle->isSimulation();
}

QUrl APMGPSComponent::setupSource() const
{
    return _simulated() ? QUrl() : VehicleComponent::setupSource();
}

QUrl APMGPSComponent::summaryQmlSource() const
{
    return _simulated() ? QUrl() : VehicleComponent::summaryQmlSource();
}
