/*
 * Hands the fixed data of the Sub frame page to the VehicleComponent base: title, description,
 * icon, and the QML files of the page and its summary.
 */
#include "APMSubFrameComponent.h"

#include "APMPageUrl.h"

// The description is one translation key joined from adjacent literals, so each literal must carry
// its own space or <br> at the join.
APMSubFrameComponent::APMSubFrameComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
          vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
          {tr("Frame"),
           tr("Frame setup allows you to choose your vehicle's motor configuration. Install <b>clockwise</b><br>"
              "propellers on the <b>green thrusters</b> and <b>counter-clockwise</b> propellers on the <b>blue "
              "thrusters</b><br>(or vice-versa). The flight controller will need to be rebooted to apply "
              "changes.<br>When selecting a frame, you can choose to load the default parameter set for that "
              "frame configuration if available."),
           QStringLiteral("/qmlimages/SubFrameComponentIcon.png"), apmPageUrl("APMSubFrameComponent.qml"),
           apmPageUrl("APMSubFrameComponentSummary.qml"), false},
          parent)
{
}
