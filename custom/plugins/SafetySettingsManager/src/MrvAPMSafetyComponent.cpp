#include "MrvAPMSafetyComponent.h"

#include "Vehicle.h"

namespace {

QUrl safetyPage(const char *url)
{
    return QUrl::fromUserInput(QString::fromLatin1(url), QString());
}

} // namespace

MrvAPMSafetyComponent::MrvAPMSafetyComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSafetyVehicleComponent,
                       {tr("Safety"), QString(), QStringLiteral("/qmlimages/SafetyComponentIcon.png"), QUrl(), QUrl(), false},
                       parent)
{
}

bool MrvAPMSafetyComponent::supportedType(int mavType)
{
    switch (mavType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 13:
    case 14:
    case 15:
    case 29:
    case 35:
        return true;
    default:
        return mavType >= 19 && mavType <= 25;
    }
}

bool MrvAPMSafetyComponent::summaryType(int mavType)
{
    return supportedType(mavType) && !(mavType >= 19 && mavType <= 25);
}

bool MrvAPMSafetyComponent::submarineType(int mavType)
{
    return mavType == 12;
}

int MrvAPMSafetyComponent::_type() const
{
    return _vehicle ? _vehicle->vehicleType() : -1;
}

QString MrvAPMSafetyComponent::description() const
{
    return submarineType(_type())
               ? tr("Safety Setup is used to setup failsafe actions, leak detection, and arming checks.")
               : tr("Safety Setup is used to setup triggers for Return to Land as well as the settings for Return to Land itself.");
}

QUrl MrvAPMSafetyComponent::setupSource() const
{
    if (supportedType(_type())) {
        return safetyPage("qrc:/Plugins/SafetySettingsManager/qml/MrvAPMSafetyComponent.qml");
    }
    return submarineType(_type()) ? safetyPage("qrc:/qml/APMSafetyComponentSub.qml") : safetyPage("qrc:/qml/APMNotSupported.qml");
}

QUrl MrvAPMSafetyComponent::summaryQmlSource() const
{
    if (summaryType(_type())) {
        return safetyPage("qrc:/qml/APMSafetyComponentSummary.qml");
    }
    return submarineType(_type()) ? safetyPage("qrc:/qml/APMSafetyComponentSummarySub.qml")
                                  : safetyPage("qrc:/qml/APMNotSupported.qml");
}
