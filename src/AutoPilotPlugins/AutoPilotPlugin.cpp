#include "AutoPilotPlugin.h"

#include "Vehicle.h"
#include "VehicleComponent.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AutoPilotPluginLog, "zvt.autopilotplugin.autopilotplugin")

namespace {

VehicleComponent *componentOf(const QVariant &entry)
{
    return qobject_cast<VehicleComponent *>(entry.value<QObject *>());
}

} // namespace

AutoPilotPlugin::AutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _firmwarePlugin(vehicle ? vehicle->firmwarePlugin() : nullptr)
{
}

AutoPilotPlugin::~AutoPilotPlugin() = default;

void AutoPilotPlugin::registerQmlTypes()
{
    qRegisterMetaType<VehicleComponent *>("VehicleComponent*");
    qmlRegisterUncreatableType<AutoPilotPlugin>("Zavolta.AutoPilotPlugin", 1, 0, "AutoPilotPlugin",
                                                QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<VehicleComponent>("Zavolta.AutoPilotPlugin", 1, 0, "VehicleComponent",
                                                 QStringLiteral("Reference only"));
}

void AutoPilotPlugin::parametersReadyPreChecks()
{
    _recalcSetupComplete();
    for (const QVariant &entry : vehicleComponents()) {
        VehicleComponent *component = componentOf(entry);
        if (!component) {
            qCWarning(AutoPilotPluginLog) << "Incorrectly typed VehicleComponent";
            continue;
        }
        (void)connect(component, &VehicleComponent::setupCompleteChanged, this,
                      &AutoPilotPlugin::_recalcSetupComplete, Qt::UniqueConnection);
    }
}

void AutoPilotPlugin::_recalcSetupComplete()
{
    bool complete = true;
    for (const QVariant &entry : vehicleComponents()) {
        VehicleComponent *component = componentOf(entry);
        if (!component) {
            qCWarning(AutoPilotPluginLog) << "Incorrectly typed VehicleComponent";
            continue;
        }
        if (!component->setupComplete()) {
            complete = false;
            break;
        }
    }
    if (complete != _setupComplete) {
        _setupComplete = complete;
        emit setupCompleteChanged();
    }
}

VehicleComponent *AutoPilotPlugin::findKnownVehicleComponent(KnownVehicleComponent knownVehicleComponent)
{
    if (knownVehicleComponent == UnknownVehicleComponent) {
        return nullptr;
    }
    for (const QVariant &entry : vehicleComponents()) {
        VehicleComponent *component = componentOf(entry);
        if (component && component->KnownVehicleComponent() == knownVehicleComponent) {
            return component;
        }
    }
    return nullptr;
}
