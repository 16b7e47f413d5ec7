#include "MrvAPMServoComponent.h"

#include "Vehicle.h"

MrvAPMServoComponent::MrvAPMServoComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Servo"), tr("Set the functions of each Servo channel, such as motor, servo, mission load, etc. Test and set the travel volume; Disable PWM as a GPIO."), QStringLiteral("qrc:/Plugins/ServoSettingsManager/img/ServoComponentIcon.svg"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/ServoSettingsManager/qml/MrvAPMServoComponent.qml"), QString()), QUrl(), false},
                       parent)
{
}

QUrl MrvAPMServoComponent::setupSource() const
{
    return (_vehicle && _vehicle->isSimulation()) ? QUrl() : VehicleComponent::setupSource();
}
