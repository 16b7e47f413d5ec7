/*
 * Hands the base class the failsafe page's fixed description, with its icon and the QML sources of
 * the page and its summary; the constructor body stays empty because the class adds no state.
 */
#include "SafetyComponent.h"

SafetyComponent::SafetyComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
        vehicle, autopilot, AutoPilotPlugin::KnownSafetyVehicleComponent,
        {tr("Safety"), QString(), QStringLiteral("/qmlimages/SafetyComponentIcon.png"),
         QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SafetyComponent.qml")),
         QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SafetyComponentSummary.qml")),
         false},
        parent)
{}
