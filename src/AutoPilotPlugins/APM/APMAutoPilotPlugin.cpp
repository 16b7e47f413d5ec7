#include "APMAutoPilotPlugin.h"

#include "APMSensorsComponent.h"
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

#include <optional>

ZVT_LOGGING_CATEGORY(APMAutoPilotPluginLog, "zvt.autopilotplugins.apm.apmautopilotplugin")

namespace {

constexpr int kDefaultComponentId = -1;
// The WiFi bridge answers as its own component.
constexpr int kBridgeComponentId = 240;

} // namespace

APMAutoPilotPlugin::APMAutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (_vehicle) {
        (void)connect(_vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
                      &APMAutoPilotPlugin::_checkForBadCubeBlack);
    }
}

APMAutoPilotPlugin::~APMAutoPilotPlugin() = default;

const QVariantList &APMAutoPilotPlugin::vehicleComponents()
{
    if (_components.isEmpty()) {
        if (!_vehicle || !_vehicle->parameterManager()->parametersReady()) {
            qCWarning(APMAutoPilotPluginLog) << "Call to vehicleComponents prior to parametersReady";
            return _components;
        }
        // The pages join here in their creation order as they are built.
        QList<VehicleComponent *> created{new APMSensorsComponent(_vehicle, this, this)};
        if (_vehicle->parameterManager()->parameterExists(kBridgeComponentId, QStringLiteral("SW_VER"))) {
            created.append(new ESP8266Component(_vehicle, this, this));
        }
        created.append(new ScriptingComponent(_vehicle, this, this));
        for (VehicleComponent *component : created) {
            component->connectTriggerParameters();
            _components.append(QVariant::fromValue(component));
        }
    }
    _components = orderedComponents(_components);
    return _components;
}

QVariantList APMAutoPilotPlugin::orderedComponents(const QVariantList &components)
{
    static const char *const order[] = {
        "APMAirframeComponent", "APMSensorsComponent",  "APMGPSComponent",        "APMPowerComponent",
        "APMRadioComponent",    "APMFlightModesComponent", "APMMotorComponent",   "MrvAPMServoComponent",
        "APMSafetyComponent",   "APMTuningComponent",   "APMTuningComponentVtol", "APMGimbalComponent",
    };
    QVariantList rest = components;
    QVariantList ordered;
    for (const char *name : order) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QObject *object = rest.at(i).value<QObject *>();
            if (object && QLatin1String(object->metaObject()->className()).contains(QLatin1String(name))) {
                ordered.append(rest.takeAt(i));
                break;
            }
        }
    }
    ordered.append(rest);
    return ordered;
}

QString APMAutoPilotPlugin::prerequisiteSetup(VehicleComponent * /*component*/) const
{
    // Every prerequisite names the airframe or radio page, neither of which is built yet.
    return QString();
}

void APMAutoPilotPlugin::_checkForBadCubeBlack(bool parametersReady)
{
    if (!parametersReady || !_vehicle) {
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link || !link->linkConfiguration() || link->linkConfiguration()->type() != LinkConfiguration::TypeSerial) {
        return;
    }
    const auto *serialLink = qobject_cast<const SerialLink *>(link.get());
    if (!serialLink || !serialLink->portInfo().isBlackCube()) {
        return;
    }
    ParameterManager *parameters = _vehicle->parameterManager();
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
    if (!enableMask || *enableMask <= 6) {
        return;
    }
    ZvtAppServices::instance()->showAppMessage(
        tr("WARNING: The flight board you are using has a critical service bulletin against it which advises "
           "against flying. For details see: ")
            + QLatin1String(serviceBulletinUrl),
        QString());
}
