/*
 * Describes the battery page to VehicleComponent and withholds its setup page from simulated
 * vehicles.
 */
#include "APMPowerComponent.h"

#include "APMPageUrl.h"
#include "Vehicle.h"

APMPowerComponent::APMPowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownPowerVehicleComponent,
                       {tr("Power"), tr("The Power Component is used to setup battery parameters."),
                        QStringLiteral("/qmlimages/PowerComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/Plugins/BatterySettingsManager/qml/MrvAPMPowerComponent.qml")),
                        apmPageUrl("APMPowerComponentSummary.qml"), false},
                       parent)
{
}

QUrl APMPowerComponent::setupSource() const
{
    // The empty URL stands for no setup page. A null _vehicle counts as not simulated and gets the
    // URL passed to the base.
    return (_vehicle && _vehicle->isSimulation()) ? QUrl() : VehicleComponent::setupSource();
}
