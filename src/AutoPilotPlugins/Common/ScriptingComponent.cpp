/*
 * Fills in the fixed title, description and icon of the scripting entry and passes default-built
 * QUrl values where other components name their QML pages.
 */
#include "ScriptingComponent.h"

ScriptingComponent::ScriptingComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Scripting"), tr("Provides access to onboard script management."),
                        QStringLiteral("/InstrumentValueIcons/folder-outline.svg"), QUrl(), QUrl(), false},
                       parent)
{
}
