/*
 * Hands the base class the flight modes page's identity, texts, icon and the addresses of its
 * setup and summary pages once, at construction; the constructor body has no work of its own.
 */
#include "APMFlightModesComponent.h"

#include "APMPageUrl.h"

APMFlightModesComponent::APMFlightModesComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
          vehicle, autopilot, AutoPilotPlugin::KnownFlightModesVehicleComponent,
          {tr("Flight Modes"),
           tr("Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes."),
           QStringLiteral("/qmlimages/FlightModesComponentIcon.png"),
           apmPageUrl("APMFlightModesComponent.qml"),
           apmPageUrl("APMFlightModesComponentSummary.qml"), true},
          parent)
{
}
