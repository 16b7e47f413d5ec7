/*
 * Decides from parameter values whether the sensors are calibrated and which summary page suits
 * the vehicle. setupComplete() checks gyro and accelerometer ids first, then the compass, then
 * airspeed, and stops at the first one missing. The airspeed answers build on each other:
 * _wingBorne() gates airspeedCalSupported(), which gates airspeedCalRequired(). No result is
 * cached, so each call reads the parameters again.
 */
#include "SensorsComponent.h"

#include "Vehicle.h"

namespace {

constexpr int kAirspeedCircuitBreaker = 162128;

// Strictly newer, by major and minor number only: with 1 and 13, firmware 1.13 gives false, while
// 1.14 and 2.0 give true.
bool newerThan(const Vehicle *vehicle, int major, int minor)
{
    return vehicle->firmwareMajorVersion() > major
           || (vehicle->firmwareMajorVersion() == major && vehicle->firmwareMinorVersion() > minor);
}

} // namespace

SensorsComponent::SensorsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSensorsVehicleComponent,
                       {tr("Sensors"), tr("Sensors Setup is used to calibrate the sensors within your vehicle."),
                        QStringLiteral("/qmlimages/SensorsComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponent.qml")), QUrl(), true},
                       parent)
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

QUrl SensorsComponent::summaryQmlSource() const
{
    return QUrl::fromUserInput(_wingBorne()
                                   ? QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponentSummaryFixedWing.qml")
                                   : QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponentSummary.qml"));
}

QStringList SensorsComponent::triggerParameterNames() const
{
    // Without wings _airspeedTriggers is empty, which leaves the four parameters that
    // setupComplete() reads on such a vehicle.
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
    // Where SYS_HAS_MAG does not exist, a compass is expected, so CAL_MAG0_ID must then be set.
    const bool magExpected = _parameterExists(hasMag) ? _value(hasMag).toBool() : true;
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
    // An offset of exactly 0 stands for never calibrated: 0 asks for a calibration, 12.5 does not.
    return airspeedCalSupported() && _value(QStringLiteral("SENS_DPRES_OFF")).toDouble() == 0;
}

bool SensorsComponent::_wingBorne() const
{
    return _vehicle && (_vehicle->fixedWing() || _vehicle->vtol() || _vehicle->airship());
}
