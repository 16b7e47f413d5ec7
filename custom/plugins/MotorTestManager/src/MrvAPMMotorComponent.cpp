#include "MrvAPMMotorComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

constexpr int kMavTypeSubmarine = 12;

} // namespace

MrvAPMMotorComponent::MrvAPMMotorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : MotorComponent(vehicle, autopilot, parent)
    , _motorName(tr("Motor"))
{
    if (_parameterExists(QStringLiteral("Q_ENABLE"))) {
        Fact *quadPlane = _vehicle->parameterManager()->getParameter(kDefaultComponentId, QStringLiteral("Q_ENABLE"));
        (void)connect(quadPlane, &Fact::valueChanged, this, &VehicleComponent::setupSourceChanged);
    }
}

QUrl MrvAPMMotorComponent::setupSource() const
{
    if (!_vehicle || _vehicle->isSimulation()) {
        return QUrl();
    }
    if (_vehicle->vehicleType() == kMavTypeSubmarine) {
        return QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMSubMotorComponent.qml"));
    }
    if (_parameterExists(QStringLiteral("Q_ENABLE")) && _parameterValue(QStringLiteral("Q_ENABLE")).toInt() == 0) {
        return QUrl();
    }
    return QUrl(QStringLiteral("qrc:/Plugins/MotorTestManager/qml/MrvAPMMotorComponent.qml"));
}

QString MrvAPMMotorComponent::motorIndexToLetter(int index)
{
    return QString(QChar(u'A' + index));
}
