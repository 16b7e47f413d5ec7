/*
 * Hands VehicleComponent the lights page's title, description and icon, together with two QML
 * pages, one for the setup and one for the summary.
 */
#include "APMLightsComponent.h"

#include "APMPageUrl.h"

APMLightsComponent::APMLightsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
        { tr("Lights"), tr("Lights setup is used to adjust light output channels."),
            QStringLiteral("/qmlimages/LightsComponentIcon.png"), apmPageUrl("APMLightsComponent.qml"),
            apmPageUrl("APMLightsComponentSummary.qml"), false },
        parent)
{
}
