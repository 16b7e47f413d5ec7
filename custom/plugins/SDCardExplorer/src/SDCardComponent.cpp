/*
 * Hands the base class the page's fixed data: a texts pair translated once at construction, an
 * icon and the QML page from the resources.
 */
#include "SDCardComponent.h"

SDCardComponent::SDCardComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("SD Card"), tr("Provides access to onboard SDCard management."), QStringLiteral("/InstrumentValueIcons/folder-outline.svg"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/SDCardExplorer/qml/SDCardComponent.qml"), QString()), QUrl(), false},
                       parent)
{
}
