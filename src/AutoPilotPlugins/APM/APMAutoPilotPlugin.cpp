/*
 * Decides which set-up pages an ArduPilot vehicle gets, in what order they appear and which page
 * must be completed before another. Pages are built lazily on the first request after the
 * parameters are ready, because the choice depends on vehicle type, firmware version and
 * parameters. Each page goes through _add(), which also records those without a parent for
 * deletion. The airframe and radio pages are remembered separately, as they are the prerequisites
 * of others. Independently of the pages, a check runs when parameter readiness changes and may
 * warn about the flight board.
 */
#include "APMAutoPilotPlugin.h"

#include "APMFlightModesComponent.h"
#include "APMGimbalComponent.h"
#include "APMHeliComponent.h"
#include "APMLightsComponent.h"
#include "APMPowerComponent.h"
#include "APMRadioComponent.h"
#include "APMSensorsComponent.h"
#include "APMSubFrameComponent.h"
#include "ESP8266Component.h"
#include "Fact.h"
#include "LinkConfiguration.h"
#include "ParameterManager.h"
#include "ScriptingComponent.h"
#include "SerialLink.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtSetupHooks.h"

#include <optional>

ZVT_LOGGING_CATEGORY(APMAutoPilotPluginLog, "zvt.autopilotplugins.apm.apmautopilotplugin")

namespace {

constexpr int kDefaultComponentId = -1;
// The WiFi bridge answers as its own component.
constexpr int kBridgeComponentId = 240;
constexpr int kMavTypeHelicopter = 4;

} // namespace

APMAutoPilotPlugin::APMAutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (_vehicle) {
        (void)connect(_vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
                      &APMAutoPilotPlugin::_checkForBadCubeBlack);
    }
}

APMAutoPilotPlugin::~APMAutoPilotPlugin()
{
    // The list holds plain pointers, so it is emptied before the pages behind them are deleted.
    _components.clear();
    // A page destroyed elsewhere has become null in its QPointer, and deleting null does nothing.
    // Pages with a parent are left to that parent.
    for (const QPointer<VehicleComponent> &component : std::as_const(_unparented)) {
        delete component.data();
    }
}

const QVariantList &APMAutoPilotPlugin::vehicleComponents()
{
    // An early call returns the empty list and builds nothing, so a later call can still build the
    // full set. Once filled, the list is not rebuilt, even if parameters change.
    if (_components.isEmpty()) {
        if (!_vehicle || !_vehicle->parameterManager()->parametersReady()) {
            qCWarning(APMAutoPilotPluginLog) << "Call to vehicleComponents prior to parametersReady";
            return _components;
        }
        _createComponents();
    }
    _components = orderedComponents(_components);
    return _components;
}

VehicleComponent *APMAutoPilotPlugin::_add(VehicleComponent *component)
{
    if (!component) {
        return nullptr;
    }
    // Without this record, nothing would own a page that came without a parent.
    if (!component->parent()) {
        _unparented.append(component);
    }
    component->connectTriggerParameters();
    _components.append(QVariant::fromValue(component));
    return component;
}

void APMAutoPilotPlugin::_createComponents()
{
    ZvtSetupHooks *edition = ZvtSetupHooks::instance();
    // With the default null parent, a page normally ends up in _unparented. The result may be null
    // when the edition has no such page.
    const auto editionPage = [this, edition](ZvtSetupHooks::EditionComponent kind, QObject *parent = nullptr) {
        return _add(edition->createComponent(kind, _vehicle, this, parent));
    };
    const bool sub = _vehicle->sub();
    _airframeComponent = editionPage(ZvtSetupHooks::AirframeComponent);
    // Without radio support _radioComponent stays null, which prerequisiteSetup() treats as
    // nothing left to do.
    if (_vehicle->supportsRadio()) {
        _radioComponent = _add(new APMRadioComponent(_vehicle, this));
    }
    // Submarines get this page only before 3.5.0, and the motor page below only from 3.5.3. A
    // submarine on 3.5.1 therefore has neither, but does get the sub frame page.
    if (!sub || _vehicle->versionCompare(3, 5, 0) < 0) {
        (void)_add(new APMFlightModesComponent(_vehicle, this));
    }
    (void)editionPage(ZvtSetupHooks::ServoComponent);
    (void)_add(new APMSensorsComponent(_vehicle, this));
    (void)editionPage(ZvtSetupHooks::GPSComponent);
    (void)_add(new APMPowerComponent(_vehicle, this));
    if (!sub || _vehicle->versionCompare(3, 5, 3) >= 0) {
        (void)editionPage(ZvtSetupHooks::MotorComponent);
    }
    (void)editionPage(ZvtSetupHooks::SafetyComponent);
    if (_vehicle->vehicleType() == kMavTypeHelicopter && _vehicle->versionCompare(4, 0, 0) >= 0) {
        (void)_add(new APMHeliComponent(_vehicle, this));
    }
    (void)editionPage(ZvtSetupHooks::TuningComponent);
    (void)editionPage(ZvtSetupHooks::TuningComponentVtol);
    (void)_add(new APMGimbalComponent(_vehicle, this));
    if (sub) {
        (void)_add(new APMLightsComponent(_vehicle, this));
        if (_vehicle->versionCompare(3, 5, 0) >= 0) {
            (void)_add(new APMSubFrameComponent(_vehicle, this));
        }
    }
    // A parameter stored under the bridge's component id shows that a bridge has answered.
    if (_vehicle->parameterManager()->parameterExists(kBridgeComponentId, QStringLiteral("SW_VER"))) {
        (void)_add(new ESP8266Component(_vehicle, this));
    }
    (void)editionPage(ZvtSetupHooks::SDCardComponent, this);
    (void)editionPage(ZvtSetupHooks::DroneCanComponent);
    (void)_add(new ScriptingComponent(_vehicle, this, this));
}

QVariantList APMAutoPilotPlugin::orderedComponents(const QVariantList &components)
{
    static const char *const order[] = {
        "APMAirframeComponent", "APMSensorsComponent",  "APMGPSComponent",        "APMPowerComponent",
        "APMRadioComponent",    "APMFlightModesComponent", "APMMotorComponent",   "MrvAPMServoComponent",
        "APMSafetyComponent",   "APMTuningComponent",   "APMTuningComponentVtol", "APMGimbalComponent",
    };
    // Works on a copy from which matches are taken, so what remains at the end is exactly the
    // entries no name claimed.
    QVariantList rest = components;
    QVariantList ordered;
    // Each name claims at most one entry. For the entries Power, Lights, Airframe the result is
    // Airframe, Power, Lights: the first two by name, the last as a leftover.
    for (const char *name : order) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QObject *object = rest.at(i).value<QObject *>();
            // A substring match lets a prefixed class such as MrvAPMSafetyComponent match
            // "APMSafetyComponent". "APMTuningComponent" also matches the Vtol class, so the plain
            // tuning page has to be created first to keep its place ahead of it.
            if (object && QLatin1String(object->metaObject()->className()).contains(QLatin1String(name))) {
                ordered.append(rest.takeAt(i));
                // takeAt() has shifted the remaining indexes, so the scan ends here and starts
                // afresh for the next name.
                break;
            }
        }
    }
    ordered.append(rest);
    return ordered;
}

// Returns the name of the page to complete first, or an empty string when nothing stands in the
// way.
QString APMAutoPilotPlugin::prerequisiteSetup(VehicleComponent *component) const
{
    if (!component) {
        return QString();
    }
    // A page that was not built cannot be completed by the user, so null counts as met.
    const auto pending = [](const VehicleComponent *prerequisite) {
        return prerequisite && !prerequisite->setupComplete();
    };
    const QLatin1String className(component->metaObject()->className());
    if (className == QLatin1String("APMFlightModesComponent")) {
        // The airframe comes before the radio: if both are incomplete, only the airframe is named,
        // and the radio follows once that is done.
        if (pending(_airframeComponent)) {
            return _airframeComponent->name();
        }
        return pending(_radioComponent) ? _radioComponent->name() : QString();
    }
    // Compared with the whole class name, unlike the page order, so prefixed classes are listed
    // with their prefix. A renamed class would lose its prerequisite without any error.
    static const char *const needAirframe[] = {
        "APMRadioComponent",    "APMGimbalComponent",    "APMPowerComponent",         "MrvAPMSafetyComponent",
        "MrvAPMTuningComponent", "MrvAPMTuningComponentVtol", "APMSensorsComponent",
    };
    for (const char *name : needAirframe) {
        if (className == QLatin1String(name)) {
            return pending(_airframeComponent) ? _airframeComponent->name() : QString();
        }
    }
    return QString();
}

void APMAutoPilotPlugin::_checkForBadCubeBlack(bool parametersReady)
{
    // The signal also fires when the parameters stop being ready, and their values cannot be
    // relied on then.
    if (!parametersReady || !_vehicle) {
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    // Only a serial link can identify the board, through its port information. A vehicle whose
    // primary link is of another type is not checked.
    if (!link || !link->linkConfiguration() || link->linkConfiguration()->type() != LinkConfiguration::TypeSerial) {
        return;
    }
    const auto *serialLink = qobject_cast<const SerialLink *>(link.get());
    if (!serialLink || !serialLink->portInfo().isBlackCube()) {
        return;
    }
    ParameterManager *parameters = _vehicle->parameterManager();
    // Keeps a missing parameter apart from one that is 0. That matters because 0 is the suspicious
    // value for the two sensor ids, while a missing parameter must not lead to a warning.
    const auto intValue = [parameters](const char *name) -> std::optional<int> {
        const QString parameter = QString::fromLatin1(name);
        if (!parameters->parameterExists(kDefaultComponentId, parameter)) {
            return std::nullopt;
        }
        return parameters->getParameter(kDefaultComponentId, parameter)->rawValue().toInt();
    };
    // In this order, stopping at the first that does not hold.
    const std::optional<int> accel3 = intValue("INS_ACC3_ID");
    if (!accel3 || *accel3 != 0) {
        return;
    }
    const std::optional<int> gyro3 = intValue("INS_GYR3_ID");
    if (!gyro3 || *gyro3 != 0) {
        return;
    }
    const std::optional<int> enableMask = intValue("INS_ENABLE_MASK");
    // A mask of 7 leads to the warning, while 6 or less does not.
    if (!enableMask || *enableMask <= 6) {
        return;
    }
    // The address is appended outside tr(), so translations do not contain it and it can change
    // without touching them.
    ZvtAppServices::instance()->showAppMessage(
        tr("WARNING: The flight board you are using has a critical service bulletin against it which advises "
           "against flying. For details see: ")
            + QLatin1String(serviceBulletinUrl),
        QString());
}
