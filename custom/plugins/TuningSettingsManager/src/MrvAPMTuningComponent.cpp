/*
 * Chooses the title, description and QML page of the tuning setup entry from the vehicle's
 * MAV_TYPE. The choice is made anew at each call through the static type tests, so nothing is
 * cached here. The tests accept separate sets of numbers, so a type matches at most one of them.
 */
#include "MrvAPMTuningComponent.h"

#include "Vehicle.h"

MrvAPMTuningComponent::MrvAPMTuningComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Tuning"), QString(), QStringLiteral("/qmlimages/TuningComponentIcon.png"), QUrl(), QUrl(),
                        false},
                       parent)
{
}

bool MrvAPMTuningComponent::fixedWingOrVtolType(int mavType)
{
    // Two separate ranges: 1 alone, and 19 to 25 with both ends included.
    return mavType == 1 || (mavType >= 19 && mavType <= 25);
}

bool MrvAPMTuningComponent::multirotorType(int mavType)
{
    switch (mavType) {
    case 2:
    case 3:
    case 4:
    case 13:
    case 14:
    case 15:
    case 29:
    case 35:
        return true;
    default:
        return false;
    }
}

bool MrvAPMTuningComponent::submarineType(int mavType)
{
    return mavType == 12;
}

bool MrvAPMTuningComponent::_fixedWingKind() const
{
    // False without a vehicle, so the title and description then fall back to the general ones.
    return _vehicle && fixedWingOrVtolType(_vehicle->vehicleType());
}

QString MrvAPMTuningComponent::name() const
{
    return _fixedWingKind() ? tr("FW Tuning") : VehicleComponent::name();
}

QString MrvAPMTuningComponent::description() const
{
    return _fixedWingKind()
               ? tr("Set the basic flight parameters and performance tuning parameters of the fixed-wing.")
               : tr("By adjusting the PID parameters, the flight stability of the aircraft can be enhanced.");
}

QUrl MrvAPMTuningComponent::setupSource() const
{
    // Tested before the type, so a simulated vehicle gets no page whatever its kind. An empty URL
    // stands for "no page".
    if (!_vehicle || _vehicle->isSimulation()) {
        return QUrl();
    }
    const int type = _vehicle->vehicleType();
    if (fixedWingOrVtolType(type)) {
        return QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/MrvAPMTuningComponentFixedWing.qml"));
    }
    if (multirotorType(type)) {
        return QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/MrvAPMTuningComponentCopter.qml"));
    }
    if (submarineType(type)) {
        return QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMTuningComponentSub.qml"));
    }
    // A type that none of the tests accepts, such as 10, ends here without a page.
    return QUrl();
}
