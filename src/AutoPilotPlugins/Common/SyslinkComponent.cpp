/*
 * Describes the Syslink entry to the base class: its title, icon and the QML page to open, with a
 * default-built QUrl in place of a summary page.
 */
#include "SyslinkComponent.h"

SyslinkComponent::SyslinkComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Syslink"), tr("The Syslink Component is used to setup the radio connection on Crazyflies."),
                        QStringLiteral("/qmlimages/wifi.svg"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/SyslinkComponent.qml")), QUrl(),
                        false},
                       parent)
{
}
