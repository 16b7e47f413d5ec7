/*
 * Describes the setup page to the base class: title, description, icon and the QML page to load.
 * The class keeps no state of its own, so the constructor body is empty.
 */
#include "MrvAPMDroneCanComponent.h"

MrvAPMDroneCanComponent::MrvAPMDroneCanComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("DroneCAN"), tr("Parameter Acquisition and Modification for DroneCan Devices"),
                        QStringLiteral("qrc:/Plugins/DroneCan/img/droneCanComponentIcon.svg"),
                        QUrl(QStringLiteral("qrc:/Plugins/DroneCan/qml/APMDroneCanComponent.qml")), QUrl(), false},
                       parent)
{
}
