#include "MrvAPMSafetyComponent.h"

MrvAPMSafetyComponent::MrvAPMSafetyComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSafetyVehicleComponent,
                       {tr("Safety"), tr("Safety Setup is used to setup triggers for Return to Land as well as the settings for Return to Land itself."), QStringLiteral("/qmlimages/SafetyComponentIcon.png"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/SafetySettingsManager/qml/MrvAPMSafetyComponent.qml"), QString()), QUrl(), false},
                       parent)
{
}
