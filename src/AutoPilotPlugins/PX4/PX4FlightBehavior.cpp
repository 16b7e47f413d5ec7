/*
 * Describes the flight behavior page; the constructor leaves the page URL empty because
 * setupSource chooses it from the vehicle type.
 */
#include "PX4FlightBehavior.h"

#include "PX4VehicleClass.h"
#include "Vehicle.h"

PX4FlightBehavior::PX4FlightBehavior(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Flight Behavior"), tr("Flight Behavior is used to configure flight characteristics."),
                        QStringLiteral("/qmlimages/TuningComponentIcon.png"), QUrl(), QUrl(), false},
                       parent)
{
}

// A missing vehicle or a type outside the multirotor group gives an empty URL, so there is no page
// to open.
QUrl PX4FlightBehavior::setupSource() const
{
    if (!_vehicle || !PX4VehicleClass::isMultiRotor(_vehicle->vehicleType())) {
        return QUrl();
    }
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4FlightBehaviorCopter.qml"));
}
