/*
 * Judges from four battery parameters whether the power page is complete; triggerParameterNames
 * supplies both the trigger list and the names for the existence check.
 */
#include "PowerComponent.h"

PowerComponent::PowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownPowerVehicleComponent,
                       {tr("Power"),
                        tr("Power Setup is used to setup battery parameters as well as advanced settings for propellers."),
                        QStringLiteral("/qmlimages/PowerComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PowerComponent.qml")),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PowerComponentSummary.qml")), true},
                       parent)
{
}

QStringList PowerComponent::triggerParameterNames() const
{
    return {QStringLiteral("BAT1_SOURCE"), QStringLiteral("BAT1_V_CHARGED"), QStringLiteral("BAT1_V_EMPTY"),
            QStringLiteral("BAT1_N_CELLS")};
}

bool PowerComponent::setupComplete() const
{
    // If even one of these is missing the page counts as complete. The loop also covers each name
    // read below, so a parameter added there belongs in the list too.
    for (const QString &name : triggerParameterNames()) {
        if (!_parameterExists(name)) {
            return true;
        }
    }
    // A source of -1 is taken as battery not in use, so voltages and cells aren't looked at.
    if (_parameterValue(QStringLiteral("BAT1_SOURCE")).toInt() == -1) {
        return true;
    }
    // Zero means not set: voltages of 4.05 and 3.6 with 0 cells still give false.
    if (_parameterValue(QStringLiteral("BAT1_V_CHARGED")).toDouble() == 0
        || _parameterValue(QStringLiteral("BAT1_V_EMPTY")).toDouble() == 0) {
        return false;
    }
    return _parameterValue(QStringLiteral("BAT1_N_CELLS")).toInt() != 0;
}
