#include "APMAutoPilotPlugin.h"

#include "APMSensorsComponent.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(APMAutoPilotPluginLog, "zvt.autopilotplugins.apm.apmautopilotplugin")

APMAutoPilotPlugin::APMAutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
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
        auto *sensors = new APMSensorsComponent(_vehicle, this, this);
        sensors->connectTriggerParameters();
        _components.append(QVariant::fromValue<VehicleComponent *>(sensors));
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
