/*
 * Passes the base class a fixed description of the flight-mode page: translated title and text, an
 * icon path without the qrc scheme, and full qrc URLs for the page and its summary.
 */
#include "FlightModesComponent.h"

FlightModesComponent::FlightModesComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
          vehicle, autopilot, AutoPilotPlugin::KnownFlightModesVehicleComponent,
          {tr("Flight Modes"),
           tr("Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes."),
           QStringLiteral("/qmlimages/FlightModesComponentIcon.png"),
           QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4FlightModes.qml")),
           QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/FlightModesComponentSummary.qml")), false},
          parent)
{
}
