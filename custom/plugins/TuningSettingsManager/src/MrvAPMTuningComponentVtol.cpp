/*
 * Describes the VTOL tuning page as a setup component and decides, on each call of setupSource,
 * whether the vehicle gets it.
 */
#include "MrvAPMTuningComponentVtol.h"

#include "Fact.h"
#include "MrvAPMTuningComponent.h"
#include "ParameterManager.h"
#include "Vehicle.h"

MrvAPMTuningComponentVtol::MrvAPMTuningComponentVtol(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("VTOL Tuning"),
                        tr("By adjusting the PID parameters, the flight stability of the aircraft can be enhanced."),
                        QStringLiteral("/qmlimages/TuningComponentIcon.png"),
                        QUrl::fromUserInput(QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/MrvAPMTuningComponentVtol.qml")),
                        QUrl(), false},
                       parent)
{
    // The page's URL depends on this value, so a change must announce a new source. The connection
    // is made only here: a Q_ENABLE absent at construction is not watched later.
    if (_parameterExists(QStringLiteral("Q_ENABLE"))) {
        Fact *quadPlane = _vehicle->parameterManager()->getParameter(kDefaultComponentId, QStringLiteral("Q_ENABLE"));
        (void)connect(quadPlane, &Fact::valueChanged, this, &VehicleComponent::setupSourceChanged);
    }
}

QUrl MrvAPMTuningComponentVtol::setupSource() const
{
    // The null test comes first because the later ones dereference the vehicle.
    if (!_vehicle || _vehicle->isSimulation() || !MrvAPMTuningComponent::fixedWingOrVtolType(_vehicle->vehicleType())) {
        return QUrl();
    }
    // A missing Q_ENABLE counts as 0 and is never read; 0 gives an empty URL, 1 the page.
    const bool quadPlane = _parameterExists(QStringLiteral("Q_ENABLE")) && _parameterValue(QStringLiteral("Q_ENABLE")).toInt() > 0;
    return quadPlane ? VehicleComponent::setupSource() : QUrl();
}
