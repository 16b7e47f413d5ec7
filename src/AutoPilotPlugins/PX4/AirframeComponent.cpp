/*
 * Supplies the airframe page with its texts and QML pages and derives its set-up state from a
 * single parameter, read anew at each call.
 */
#include "AirframeComponent.h"

AirframeComponent::AirframeComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Airframe"),
                        tr("Airframe Setup is used to select the airframe that matches your vehicle. This will in turn "
                           "set up the various tuning values for flight parameters."),
                        QStringLiteral("/qmlimages/AirframeComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/AirframeComponent.qml")),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/AirframeComponentSummary.qml")),
                        true},
                       parent)
{
}

bool AirframeComponent::setupComplete() const
{
    // Any id other than 0 counts, including one that matches no stock airframe. A value that
    // cannot be converted becomes 0 in toInt() and so reads as not set up.
    return _parameterValue(QStringLiteral("SYS_AUTOSTART")).toInt() != 0;
}
