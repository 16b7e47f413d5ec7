#include "MrvAPMTuningComponent.h"

#include "Vehicle.h"

MrvAPMTuningComponent::MrvAPMTuningComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Tuning"), QString(), QStringLiteral("/qmlimages/TuningComponentIcon.png"), QUrl(), QUrl(),
                        false},
                       parent)
{
}

bool MrvAPMTuningComponent::_fixedWingKind() const
{
    return _vehicle && (_vehicle->fixedWing() || _vehicle->vtol());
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
    if (!_vehicle || _vehicle->isSimulation()) {
        return QUrl();
    }
    if (_fixedWingKind()) {
        return QUrl(QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/MrvAPMTuningComponentFixedWing.qml"));
    }
    if (_vehicle->multiRotor()) {
        return QUrl(QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/MrvAPMTuningComponentCopter.qml"));
    }
    if (_vehicle->sub()) {
        return QUrl(QStringLiteral("qrc:/qml/APMTuningComponentSub.qml"));
    }
    return QUrl();
}
