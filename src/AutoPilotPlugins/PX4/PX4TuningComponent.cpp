/*
 * Describes the PID tuning page and picks its QML file by vehicle type each time setupSource is
 * called.
 */
#include "PX4TuningComponent.h"

#include "PX4VehicleClass.h"
#include "Vehicle.h"

PX4TuningComponent::PX4TuningComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("PID Tuning"), tr("Tuning Setup is used to tune the flight controllers."),
                        QStringLiteral("/qmlimages/TuningComponentIcon.png"), QUrl(), QUrl(), false},
                       parent)
{
}

QUrl PX4TuningComponent::setupSource() const
{
    // A missing vehicle is treated as type 0, which belongs to none of the groups and so gets an
    // empty URL.
    const int type = _vehicle ? _vehicle->vehicleType() : 0;
    QString page;
    // The groups share no type, so the order of these tests doesn't matter: 1 gives the plane
    // page, 2 the copter page and 19 the VTOL page.
    if (PX4VehicleClass::isFixedWing(type)) {
        page = QStringLiteral("PX4TuningComponentPlane.qml");
    } else if (PX4VehicleClass::isMultiRotor(type)) {
        page = QStringLiteral("PX4TuningComponentCopter.qml");
    } else if (PX4VehicleClass::isVtol(type)) {
        page = QStringLiteral("PX4TuningComponentVTOL.qml");
    } else {
        return QUrl();
    }
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/") + page);
}
