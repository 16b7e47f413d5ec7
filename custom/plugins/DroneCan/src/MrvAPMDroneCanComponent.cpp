#include "MrvAPMDroneCanComponent.h"

MrvAPMDroneCanComponent::MrvAPMDroneCanComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("DroneCAN"), tr("Parameter Acquisition and Modification for DroneCan Devices"), QStringLiteral("qrc:/Plugins/DroneCan/img/droneCanComponentIcon.svg"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/DroneCan/qml/APMDroneCanComponent.qml"), QString()), QUrl(), false},
                       parent)
{
}
