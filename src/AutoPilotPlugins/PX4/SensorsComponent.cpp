#include "SensorsComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(SensorsComponentLog, "zvt.autopilotplugins.px4.sensorscomponent")

namespace {

constexpr int kAirspeedCircuitBreaker = 162128;

bool newerThan(const Vehicle *vehicle, int major, int minor)
{
    return vehicle->firmwareMajorVersion() > major
           || (vehicle->firmwareMajorVersion() == major && vehicle->firmwareMinorVersion() > minor);
}

} // namespace

SensorsComponent::SensorsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSensorsVehicleComponent, parent)
    , _name(tr("Sensors"))
    , _deviceIds({QStringLiteral("CAL_GYRO0_ID"), QStringLiteral("CAL_ACC0_ID")})
{
    if (_wingBorne()) {
        _airspeedTriggers << QStringLiteral("SENS_DPRES_OFF");
        if (newerThan(vehicle, 1, 13)) {
            _airspeedTriggers << QStringLiteral("SYS_HAS_NUM_ASPD");
        } else {
            _airspeedTriggers << QStringLiteral("FW_ARSP_MODE") << QStringLiteral("CBRK_AIRSPD_CHK");
        }
    }
}

QString SensorsComponent::description() const
{
    return tr("Sensors Setup is used to calibrate the sensors within your vehicle.");
}

QString SensorsComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/SensorsComponentIcon.png");
}

QUrl SensorsComponent::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponent.qml"));
}

QUrl SensorsComponent::summaryQmlSource() const
{
    return QUrl::fromUserInput(_wingBorne()
                                   ? QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponentSummaryFixedWing.qml")
                                   : QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponentSummary.qml"));
}

QStringList SensorsComponent::triggerParameterNames() const
{
    return _deviceIds + QStringList{QStringLiteral("CAL_MAG0_ID"), QStringLiteral("SYS_HAS_MAG")} + _airspeedTriggers;
}

bool SensorsComponent::setupComplete() const
{
    for (const QString &id : _deviceIds) {
        if (_value(id).toDouble() == 0) {
            return false;
        }
    }
    const QString hasMag = QStringLiteral("SYS_HAS_MAG");
    const bool magExpected = _hasParameter(hasMag) ? _value(hasMag).toBool() : true;
    if (magExpected && _value(QStringLiteral("CAL_MAG0_ID")).toDouble() == 0) {
        return false;
    }
    if (!_wingBorne()) {
        return true;
    }
    return !airspeedCalRequired();
}

bool SensorsComponent::airspeedCalSupported() const
{
    if (!_wingBorne()) {
        return false;
    }
    if (newerThan(_vehicle, 1, 14)) {
        return _value(QStringLiteral("SYS_HAS_NUM_ASPD")).toBool();
    }
    if (_value(QStringLiteral("FW_ARSP_MODE")).toBool()) {
        return false;
    }
    return _value(QStringLiteral("CBRK_AIRSPD_CHK")).toInt() != kAirspeedCircuitBreaker;
}

bool SensorsComponent::airspeedCalRequired() const
{
    return airspeedCalSupported() && _value(QStringLiteral("SENS_DPRES_OFF")).toDouble() == 0;
}

bool SensorsComponent::_wingBorne() const
{
    return _vehicle && (_vehicle->fixedWing() || _vehicle->vtol() || _vehicle->airship());
}

bool SensorsComponent::_hasParameter(const QString &name) const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(kDefaultComponentId, name);
}

QVariant SensorsComponent::_value(const QString &name) const
{
    if (!_vehicle || !_vehicle->parameterManager()) {
        qCWarning(SensorsComponentLog) << "Internal error";
        return QVariant();
    }
    // A parameter the vehicle lacks reads as unset, without the missing-parameter report.
    if (!_hasParameter(name)) {
        return QVariant();
    }
    Fact *fact = _vehicle->parameterManager()->getParameter(kDefaultComponentId, name);
    return fact ? fact->rawValue() : QVariant();
}
