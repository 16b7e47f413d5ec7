#include "PX4AutoPilotPlugin.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "PowerComponent.h"
#include "SensorsComponent.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PX4AutoPilotPluginLog, "zvt.autopilotplugins.px4.px4autopilotplugin")

PX4AutoPilotPlugin::PX4AutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (!vehicle) {
        qCWarning(PX4AutoPilotPluginLog) << "Internal error";
    }
}

PX4AutoPilotPlugin::~PX4AutoPilotPlugin() = default;

void PX4AutoPilotPlugin::parametersReadyPreChecks()
{
    AutoPilotPlugin::parametersReadyPreChecks();
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    const QString hitl = QStringLiteral("SYS_HITL");
    if (parameters && parameters->parameterExists(-1, hitl) && parameters->getParameter(-1, hitl)->rawValue().toBool()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle."));
    }
}

const QVariantList &PX4AutoPilotPlugin::vehicleComponents()
{
    if (!_components.isEmpty()) {
        return _components;
    }
    if (!_vehicle) {
        qCWarning(PX4AutoPilotPluginLog) << "Internal error";
        return _components;
    }
    if (!_vehicle->parameterManager()->parametersReady()) {
        qCWarning(PX4AutoPilotPluginLog) << "Call to vehicleCompenents prior to parametersReady";
        return _components;
    }
    // The pages (airframe, sensors, radio, flight modes, power, actuators or motors, safety, tuning, flight
    // behaviour, WiFi bridge, Syslink) join this list in that order as they are built.
    constexpr int kHilEnabled = 32;
    if (!(_vehicle->baseMode() & kHilEnabled)) {
        _sensorsComponent = new SensorsComponent(_vehicle, this, this);
        _append(_sensorsComponent);
    }
    _powerComponent = new PowerComponent(_vehicle, this, this);
    _append(_powerComponent);
    return _components;
}

void PX4AutoPilotPlugin::_append(VehicleComponent *component)
{
    component->connectTriggerParameters();
    _components.append(QVariant::fromValue(component));
}

QString PX4AutoPilotPlugin::prerequisiteSetup(VehicleComponent * /*component*/) const
{
    // Every prerequisite names the airframe or radio page, neither of which is built yet.
    return QString();
}
