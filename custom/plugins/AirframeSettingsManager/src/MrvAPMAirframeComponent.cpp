/*
 * Decides from the vehicle's parameters whether a frame class has to be chosen, and answers the
 * setup pages accordingly. The constructor fixes that need and the parameter to watch once, while
 * setupComplete() reads the parameter's current value at each call. Both page URLs depend on
 * _pageShown(), so the page and its summary appear or vanish together.
 */
#include "MrvAPMAirframeComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

constexpr int kMavTypeHelicopter = 4;

} // namespace

MrvAPMAirframeComponent::MrvAPMAirframeComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent,
                       {tr("Frame"), QString(), QStringLiteral("/qmlimages/AirframeComponentIcon.png"), QUrl(), QUrl(),
                        false},
                       parent)
{
    if (!_vehicle) {
        return;
    }
    ParameterManager *parameters = _vehicle->parameterManager();
    if (_parameterExists(QStringLiteral("FRAME_CLASS"))) {
        _frameClassFact = parameters->getParameter(kDefaultComponentId, QStringLiteral("FRAME_CLASS"));
        _requiresSetup = _vehicle->vehicleType() != kMavTypeHelicopter;
    } else {
        // The existence of Q_ENABLE counts, not its value: a plane with Q_ENABLE at 0 still
        // requires setup. While Q_FRAME_CLASS is absent the fact stays null, and setupComplete()
        // then answers true.
        _requiresSetup = _parameterExists(QStringLiteral("Q_ENABLE"));
        if (_parameterExists(QStringLiteral("Q_FRAME_CLASS"))) {
            _frameClassFact = parameters->getParameter(kDefaultComponentId, QStringLiteral("Q_FRAME_CLASS"));
        }
    }
}

QString MrvAPMAirframeComponent::description() const
{
    if (_vehicle && (_vehicle->vtol() || _vehicle->fixedWing())) {
        return QString();
    }
    return tr("Frame Setup is used to select the airframe which matches your vehicle.");
}

bool MrvAPMAirframeComponent::setupComplete() const
{
    if (!_requiresSetup || !_frameClassFact) {
        return true;
    }
    // Class 0 counts as not chosen, so 0 gives false and 1 gives true.
    return _frameClassFact->rawValue().toInt() != 0;
}

bool MrvAPMAirframeComponent::_pageShown() const
{
    // A simulated vehicle gets the page only if it is a multirotor. A simulated plane with
    // Q_ENABLE has no page, although requiresSetup() still answers true.
    return _vehicle && _requiresSetup && !(_vehicle->isSimulation() && !_vehicle->multiRotor());
}

QUrl MrvAPMAirframeComponent::setupSource() const
{
    return _pageShown() ? QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponent.qml"))
                        : QUrl();
}

QUrl MrvAPMAirframeComponent::summaryQmlSource() const
{
    return _pageShown()
               ? QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponentSummary.qml"))
               : QUrl();
}

QStringList MrvAPMAirframeComponent::triggerParameterNames() const
{
    return _requiresSetup ? QStringList{QStringLiteral("FRAME_CLASS")} : QStringList();
}
