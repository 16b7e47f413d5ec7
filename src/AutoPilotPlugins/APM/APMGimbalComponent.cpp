/*
 * Hands VehicleComponent the gimbal page's title, description, icon and QML page; the empty last
 * URL leaves it without a summary.
 */
#include "APMGimbalComponent.h"

#include "APMPageUrl.h"

APMGimbalComponent::APMGimbalComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
        { tr("Gimbal"), tr("Gimbal Setup"), QStringLiteral("/res/CameraGimbal.png"),
            apmPageUrl("APMGimbalComponent.qml"), QUrl(), false },
        parent)
{
}
