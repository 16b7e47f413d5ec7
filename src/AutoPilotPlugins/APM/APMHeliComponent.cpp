/*
 * Hands VehicleComponent the helicopter page's title, description, icon and QML page, with an
 * empty URL where a summary page would go.
 */
#include "APMHeliComponent.h"

#include "APMPageUrl.h"

APMHeliComponent::APMHeliComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
        { tr("Heli"), tr("Heli Setup is used to setup parameters which are specific to a helicopter."),
            QStringLiteral("/res/helicoptericon.svg"), apmPageUrl("APMHeliComponent.qml"), QUrl(), false },
        parent)
{
}
