#include "PowerComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

PowerComponent::PowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownPowerVehicleComponent, parent)
    , _name(tr("Power"))
{
}

QString PowerComponent::description() const
{
    return tr("Power Setup is used to setup battery parameters as well as advanced settings for propellers.");
}

QString PowerComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/PowerComponentIcon.png");
}

QUrl PowerComponent::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PowerComponent.qml"));
}

QUrl PowerComponent::summaryQmlSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PowerComponentSummary.qml"));
}

QStringList PowerComponent::triggerParameterNames() const
{
    return {QStringLiteral("BAT1_SOURCE"), QStringLiteral("BAT1_V_CHARGED"), QStringLiteral("BAT1_V_EMPTY"),
            QStringLiteral("BAT1_N_CELLS")};
}

bool PowerComponent::setupComplete() const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters) {
        return true;
    }
    for (const QString &name : triggerParameterNames()) {
        if (!parameters->parameterExists(kDefaultComponentId, name)) {
            return true;
        }
    }
    const auto value = [parameters](const char *name) {
        return parameters->getParameter(kDefaultComponentId, QString::fromLatin1(name))->rawValue();
    };
    if (value("BAT1_SOURCE").toInt() == -1) {
        return true;
    }
    if (value("BAT1_V_CHARGED").toDouble() == 0 || value("BAT1_V_EMPTY").toDouble() == 0) {
        return false;
    }
    return value("BAT1_N_CELLS").toInt() != 0;
}
