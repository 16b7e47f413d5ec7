/*
 * Builds the list of set-up pages for a PX4 vehicle and tells which page has to be finished before
 * another. vehicleComponents creates the pages on the first call after the parameters are ready,
 * passes each through _append and from then on returns the same list. prerequisiteSetup relies on
 * the page pointers stored during that build, so before it there is no unfinished page to report.
 * Some pages are left out, depending on the vehicle's mode, actuators and parameters.
 */
#include "PX4AutoPilotPlugin.h"

#include "ActuatorComponent.h"
#include "Actuators.h"
#include "AirframeComponent.h"
#include "ESP8266Component.h"
#include "Fact.h"
#include "FlightModesComponent.h"
#include "MotorComponent.h"
#include "PX4AirframeLoader.h"
#include "PX4FlightBehavior.h"
#include "PX4RadioComponent.h"
#include "PX4TuningComponent.h"
#include "SyslinkComponent.h"
#include "ParameterManager.h"
#include "PowerComponent.h"
#include "SafetyComponent.h"
#include "SensorsComponent.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PX4AutoPilotPluginLog, "zvt.autopilotplugins.px4.px4autopilotplugin")

namespace {

// The WiFi bridge answers as its own component.
constexpr int kBridgeComponentId = 240;

} // namespace

PX4AutoPilotPlugin::PX4AutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (!vehicle) {
        qCWarning(PX4AutoPilotPluginLog) << "Internal error";
        return;
    }
    // Created without a parent, so the destructor has to delete it. Without a vehicle this is
    // never reached and the pointer stays null, which delete accepts.
    _airframeLoader = new PX4AirframeLoader();
    PX4AirframeLoader::loadAirframeTypes();
}

PX4AutoPilotPlugin::~PX4AutoPilotPlugin()
{
    delete _airframeLoader;
}

void PX4AutoPilotPlugin::parametersReadyPreChecks()
{
    AutoPilotPlugin::parametersReadyPreChecks();
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    const QString hitl = QStringLiteral("SYS_HITL");
    // Existence is tested before the value is read, so a vehicle without SYS_HITL gets no message.
    if (parameters && parameters->parameterExists(-1, hitl) && parameters->getParameter(-1, hitl)->rawValue().toBool()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle."));
    }
}

// A non-empty list marks the pages as built. Calls made too early get the empty list and can be
// repeated later; the reference is to the member itself, so a caller that keeps it sees the pages
// once they are added.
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
    // The order of the _append calls from here on is the order of the pages in the list.
    _airframeComponent = new AirframeComponent(_vehicle, this, this);
    _append(_airframeComponent);
    constexpr int kHilEnabled = 32;
    // With this bit set there is no sensors page and its pointer stays null: a base mode of 81 has
    // the bit clear and gets the page, 113 (81 + 32) doesn't.
    if (!(_vehicle->baseMode() & kHilEnabled)) {
        _sensorsComponent = new SensorsComponent(_vehicle, this, this);
        _append(_sensorsComponent);
    }
    _radioComponent = new PX4RadioComponent(_vehicle, this, this);
    _append(_radioComponent);
    _flightModesComponent = new FlightModesComponent(_vehicle, this, this);
    _append(_flightModesComponent);
    _powerComponent = new PowerComponent(_vehicle, this, this);
    _append(_powerComponent);
    auto *actuators = qobject_cast<Actuators *>(_vehicle->actuators());
    if (actuators) {
        // Has to stay ahead of the actuatorPageEnabled test, so that the question is put to
        // initialised actuators.
        actuators->initFromMetadata();
    }
    // Exactly one of the actuator and motor pages is built; the motor page also serves a vehicle
    // that has no Actuators object.
    if (actuators && actuators->actuatorPageEnabled()) {
        _actuatorComponent = new ActuatorComponent(_vehicle, this, this);
        _append(_actuatorComponent);
    } else {
        _motorComponent = new MotorComponent(_vehicle, this, this);
        _append(_motorComponent);
    }
    _safetyComponent = new SafetyComponent(_vehicle, this, this);
    _append(_safetyComponent);
    _tuningComponent = new PX4TuningComponent(_vehicle, this, this);
    _append(_tuningComponent);
    ParameterManager *parameters = _vehicle->parameterManager();
    // This page and the next two appear only when a parameter tied to them exists. The bridge's
    // parameter is looked up under the bridge's own component id, the other two under the
    // vehicle's.
    if (parameters->parameterExists(_vehicle->compId(), QStringLiteral("SYS_VEHICLE_RESP"))) {
        _flightBehavior = new PX4FlightBehavior(_vehicle, this, this);
        _append(_flightBehavior);
    }
    if (parameters->parameterExists(kBridgeComponentId, QStringLiteral("SW_VER"))) {
        _esp8266Component = new ESP8266Component(_vehicle, this, this);
        _append(_esp8266Component);
    }
    if (parameters->parameterExists(_vehicle->compId(), QStringLiteral("SLNK_RADIO_CHAN"))) {
        _syslinkComponent = new SyslinkComponent(_vehicle, this, this);
        _append(_syslinkComponent);
    }
    return _components;
}

void PX4AutoPilotPlugin::_append(VehicleComponent *component)
{
    // Reached only from vehicleComponents after its parametersReady check, so the parameters have
    // arrived before the triggers are connected.
    component->connectTriggerParameters();
    _components.append(QVariant::fromValue(component));
}

// A value of 1 is taken as no RC input. A missing parameter manager or parameter counts as RC in
// use, which keeps the radio prerequisite in force.
bool PX4AutoPilotPlugin::_noRcInput() const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    const QString name = QStringLiteral("COM_RC_IN_MODE");
    return parameters && parameters->getParameter(-1, name) && parameters->getParameter(-1, name)->rawValue().toInt() == 1;
}

// Empty when the airframe page is complete or hasn't been built yet.
QString PX4AutoPilotPlugin::_airframeRule() const
{
    return _airframeComponent && !_airframeComponent->setupComplete() ? _airframeComponent->name() : QString();
}

// Returns the name of the page to finish first, or an empty string when there is none. Pages of a
// class not tested here, such as the airframe and motor pages, have no prerequisite.
QString PX4AutoPilotPlugin::prerequisiteSetup(VehicleComponent *component) const
{
    if (qobject_cast<FlightModesComponent *>(component)) {
        // Without RC input both the airframe and the radio checks are waived. Otherwise the
        // airframe is named first, and the radio only once the airframe is complete.
        if (_noRcInput()) {
            return QString();
        }
        const QString airframe = _airframeRule();
        if (!airframe.isEmpty()) {
            return airframe;
        }
        return _radioComponent && !_radioComponent->setupComplete() ? _radioComponent->name() : QString();
    }
    if (qobject_cast<PX4RadioComponent *>(component)) {
        return _noRcInput() ? QString() : _airframeRule();
    }
    if (qobject_cast<SensorsComponent *>(component) || qobject_cast<PowerComponent *>(component)
        || qobject_cast<SafetyComponent *>(component) || qobject_cast<PX4TuningComponent *>(component)) {
        return _airframeRule();
    }
    return QString();
}
