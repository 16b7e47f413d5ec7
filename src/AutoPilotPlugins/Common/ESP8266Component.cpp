#include "ESP8266Component.h"

ESP8266Component::ESP8266Component(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("WiFi Bridge"), tr("The ESP8266 WiFi Bridge Component is used to setup the WiFi link."),
                        QStringLiteral("/qmlimages/wifi.svg"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/ESP8266Component.qml")),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/ESP8266ComponentSummary.qml")),
                        false},
                       parent)
{
}
