/*
 * Fills in the setup page entry for motor testing: title, description, icon and QML page go to the
 * base class, and the translated name is kept for name().
 */
#include "MotorComponent.h"

MotorComponent::MotorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Motors"), tr("Motors Setup is used to manually test motor control and direction."),
                        QStringLiteral("/qmlimages/MotorComponentIcon.svg"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/MotorComponent.qml")), QUrl(),
                        false},
                       parent)
    , _name(tr("Motors"))
{
}
