/*
 * Decides whether the radio page still needs work. COM_RC_IN_MODE comes first: at 1 the page
 * requires no setup and counts as complete, otherwise the four stick mappings decide.
 */
#include "PX4RadioComponent.h"

PX4RadioComponent::PX4RadioComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownRadioVehicleComponent,
                       {tr("Radio"),
                        tr("Radio Setup is used to calibrate your transmitter. It also assign channels for Roll, Pitch, "
                           "Yaw and Throttle vehicle control as well as determining whether they are reversed."),
                        QStringLiteral("/qmlimages/RadioComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/RadioComponent.qml")),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4RadioComponentSummary.qml")),
                        true},
                       parent)
{
}

bool PX4RadioComponent::_noRcInput() const
{
    return _parameterValue(QStringLiteral("COM_RC_IN_MODE")).toInt() == 1;
}

bool PX4RadioComponent::requiresSetup() const
{
    return !_noRcInput();
}

bool PX4RadioComponent::setupComplete() const
{
    if (_noRcInput()) {
        return true;
    }
    // A mapping of 0 means no channel is assigned, and one such stick is enough to fail: roll 1,
    // pitch 2, yaw 4 and throttle 0 give false.
    for (const char *name : {"RC_MAP_ROLL", "RC_MAP_PITCH", "RC_MAP_YAW", "RC_MAP_THROTTLE"}) {
        if (_parameterValue(QLatin1String(name)).toInt() == 0) {
            return false;
        }
    }
    return true;
}

// Keep this in step with setupComplete: it names each parameter read there, including the RC mode
// that can bypass the stick check.
QStringList PX4RadioComponent::triggerParameterNames() const
{
    return {QStringLiteral("COM_RC_IN_MODE"), QStringLiteral("RC_MAP_ROLL"), QStringLiteral("RC_MAP_PITCH"),
            QStringLiteral("RC_MAP_YAW"), QStringLiteral("RC_MAP_THROTTLE")};
}
