/*
 * Ties the actuator page to the vehicle's actuator model: the constructor looks the model up and
 * forwards its signal, and setupComplete() asks it on demand. The geometry image provider is
 * shared by the whole process and is registered by the first page that succeeds.
 */
#include "ActuatorComponent.h"

#include "Actuators.h"
#include "SetupHooks.h"
#include "Vehicle.h"
#include "VehicleGeometryImageProvider.h"

namespace {

bool s_providerRegistered = false;

} // namespace

ActuatorComponent::ActuatorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
        vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
        {tr("Actuators"), QString(), QStringLiteral("/qmlimages/MotorComponentIcon.svg"),
         QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/ActuatorComponent.qml")), QUrl(),
         true},
        parent)
    , _actuators(vehicle ? qobject_cast<Actuators *>(vehicle->actuators()) : nullptr)
{
    if (!s_providerRegistered) {
        // Keeps the result of the attempt, so after a failure the next page built tries again.
        s_providerRegistered = SetupHooks::instance()->addImageProvider(
            QStringLiteral("actuators"), GeometryImage::VehicleGeometryImageProvider::instance());
    }
    if (_actuators) {
        (void)connect(_actuators, &Actuators::hasUnsetRequiredFunctionsChanged, this,
                      &VehicleComponent::setupCompleteChanged);
    }
}

bool ActuatorComponent::setupComplete() const
{
    // A vehicle without an actuator model has nothing left to assign and counts as set up.
    return !_actuators || !_actuators->hasUnsetRequiredFunctions();
}

bool ActuatorComponent::imageProviderRegistered()
{
    return s_providerRegistered;
}
