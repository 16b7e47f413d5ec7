/*
 * Checks and sends in-flight changes of speed, altitude, loiter radius and home, and keeps a
 * FlyCalibration for each vehicle. The three error methods return a translated reason, or an empty
 * string when the value is acceptable; setSpeed, setAltitude and setLoiterRadius call them again
 * before acting, so a caller that skipped the check is still refused. Values leave by different
 * routes: MAVLink commands, a mission item, or a parameter write through _setParameter. The
 * calibration table is filled once the application is initialized and then follows the vehicle
 * signals.
 */
#include "FlyProperties.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "FlyCalibration.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "ParameterManager.h"
#include "FlyViewSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <QtQml/QQmlEngine>

#include <cmath>

ZVT_LOGGING_CATEGORY(FlyPropertiesLog, "mrv.plugins.flyproperties")

FlyProperties *FlyProperties::_instance = nullptr;

FlyProperties::FlyProperties(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(FlyPropertiesLog(), pluginName());
    // The static initializer runs once per process, so constructing a further plug-in object does
    // not register the type again.
    static const bool s_registered = []() {
        qmlRegisterUncreatableType<FlyCalibration>(defaultModuleUri, 1, 0, "FlyCalibration", QStringLiteral("Reference only"));
        return true;
    }();
    Q_UNUSED(s_registered);
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &FlyProperties::_onAppInitialized);
    }
}

FlyProperties::~FlyProperties()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

FlyProperties *FlyProperties::instance()
{
    return _instance;
}

QString FlyProperties::displayName() const
{
    return QStringLiteral("固定翼/垂起实时属性插件");
}

QString FlyProperties::description() const
{
    return QStringLiteral("这是一个用于垂起或者固定翼调整空速、高度、半径、空速校准、起始点设置的插件");
}

void FlyProperties::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &FlyProperties::_onVehicleAdded, Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &FlyProperties::_onVehicleRemoved, Qt::UniqueConnection);
    QmlObjectListModel *vehicles = manager->vehicles();
    // Vehicles that connected before this slot ran sent their signal unheard, so they are picked
    // up here; _onVehicleAdded ignores null and vehicles already in the table.
    for (int i = 0; vehicles && i < vehicles->count(); i++) {
        _onVehicleAdded(qobject_cast<Vehicle *>(vehicles->get(i)));
    }
}

void FlyProperties::_onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle || _calibrations.contains(vehicle)) {
        return;
    }
    // The vehicle is the parent, so the calibration object cannot outlive it, even if no removal
    // signal arrives.
    _calibrations.insert(vehicle, new FlyCalibration(vehicle, vehicle));
}

void FlyProperties::_onVehicleRemoved(Vehicle *vehicle)
{
    // The entry is taken out before the deferred deletion, so getCalibration stops handing out the
    // object at once. An unknown vehicle yields null and nothing happens.
    if (FlyCalibration *calibration = _calibrations.take(vehicle)) {
        calibration->deleteLater();
    }
}

FlyCalibration *FlyProperties::getCalibration(Vehicle *vehicle) const
{
    return vehicle ? _calibrations.value(vehicle) : nullptr;
}

QString FlyProperties::speedError(Vehicle *vehicle, double value) const
{
    if (!vehicle) {
        return tr("No vehicle");
    }
    // Tested on its own because every comparison with NaN is false, and NaN would slip through the
    // range test below.
    if (!std::isfinite(value)) {
        return tr("The speed is not a number");
    }
    const bool multiRotor = vehicle->multiRotor();
    const double minimum = multiRotor ? 0 : vehicle->minimumEquivalentAirspeed();
    const double maximum = multiRotor ? vehicle->maximumHorizontalSpeedMultirotor() : vehicle->maximumEquivalentAirspeed();
    // A limit that is not above zero counts as unknown and is not applied. With 12 and 25 as
    // limits, 10 and 26 are refused while 12 and 25 pass; a multi-rotor has no minimum, but 0 is
    // still refused.
    if (value <= 0 || (minimum > 0 && value < minimum) || (maximum > 0 && value > maximum)) {
        return maximum > 0 ? tr("The speed must be between %1 and %2 m/s").arg(minimum).arg(maximum)
                           : tr("The speed must be above 0 m/s");
    }
    return QString();
}

QString FlyProperties::altitudeError(Vehicle *vehicle, double value) const
{
    if (!vehicle) {
        return tr("No vehicle");
    }
    const double maximum = SettingsManager::instance()->flyViewSettings()->guidedMaximumAltitude()->rawValue().toDouble();
    // Both ends are allowed: 0 and the maximum itself pass.
    if (!std::isfinite(value) || value < 0 || value > maximum) {
        return tr("The altitude must be between 0 and %1 m above home").arg(maximum);
    }
    // The edition's height limit, as the guided altitude slider ends at it (it answers for the active vehicle).
    NoFlyZoneManager *zones = NoFlyZoneManager::instance();
    // Without a zone manager the limit becomes -1, and a limit of zero or less switches the next
    // check off. With a guided maximum of 120 and a height limit of 100, a target of 110 passes
    // the first test and is refused here.
    const double limit = zones ? double(zones->getCurrentLimitHeight()) : -1;
    if (limit > 0 && value > limit) {
        return tr("The altitude is over the height limit of %1 m").arg(limit);
    }
    return QString();
}

Fact *FlyProperties::_parameter(Vehicle *vehicle, const QString &name)
{
    ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr;
    // The existence check comes first so that asking about a missing parameter gives null without
    // going through getParameter.
    if (!parameters || !parameters->parameterExists(-1, name)) {
        return nullptr;
    }
    return parameters->getParameter(-1, name);
}

QString FlyProperties::loiterRadiusError(Vehicle *vehicle, double value) const
{
    if (!vehicle) {
        return tr("No vehicle");
    }
    if (!std::isfinite(value)) {
        return tr("The loiter radius is not a number");
    }
    Fact *fact = _parameter(vehicle, QStringLiteral("WP_LOITER_RAD"));
    if (!fact || !fact->metaData()) {
        return tr("The vehicle has no loiter radius parameter");
    }
    QVariant typed;
    QString error;
    // The conversion yields in typed the value as the parameter's own type would hold it, which
    // the whole-number test below compares with the request.
    if (!fact->metaData()->convertAndValidateRaw(QVariant(value), false, typed, error)) {
        return tr("Loiter radius: %1").arg(error.isEmpty() ? tr("out of range") : error);
    }
    // An integer parameter would take the value rounded: what the question names would not be what is sent.
    const FactMetaData::ValueType_t type = fact->metaData()->type();
    // For an integer parameter 80.4 becomes 80, which differs, and is refused; 80 passes.
    // Floating-point types are left out because a float seldom equals the double it came from:
    // 80.1 would be refused for its rounding alone.
    if (type != FactMetaData::valueTypeFloat && type != FactMetaData::valueTypeDouble && typed.toDouble() != value) {
        return tr("The loiter radius must be a whole number: the vehicle keeps %1 as %2").arg(value).arg(typed.toString());
    }
    return QString();
}

void FlyProperties::setSpeed(Vehicle *vehicle, double value)
{
    if (!vehicle) {
        return;
    }
    if (const QString error = speedError(vehicle, value); !error.isEmpty()) {
        qCWarning(FlyPropertiesLog) << "Speed refused:" << value << error;
        return;
    }
    // In this MAVLink command the first 0 selects airspeed, value is the speed in m/s and -1
    // leaves the throttle unchanged.
    vehicle->sendCommand(vehicle->defaultComponentId(), MAV_CMD_DO_CHANGE_SPEED, false, 0, value, -1, 0, 0, 0, 0);
}

// The vehicle must not be null: it is used without a check, and the callers here test it
// beforehand.
void FlyProperties::_setParameter(Vehicle *vehicle, const QString &name, const QVariant &value)
{
    ParameterManager *parameters = vehicle->parameterManager();
    if (!parameters) {
        return;
    }
    // A missing parameter is reported by the parameter manager; nothing is written.
    Fact *fact = parameters->getParameter(-1, name);
    if (fact && parameters->parameterExists(-1, name)) {
        fact->setRawValue(value);
    }
}

// The value goes out in the parameter's own unit, not in m/s as for setSpeed. Both ArduPilot
// parameters count in cm/s, so 15 m/s has to be passed as 1500.
void FlyProperties::setCruiseSpeed(Vehicle *vehicle, double value)
{
    if (!vehicle) {
        return;
    }
    // Tested before the multi-rotor case, so a VTOL takes the airspeed parameter whatever
    // multiRotor() says of it.
    if (vehicle->vtol() || vehicle->fixedWing()) {
        _setParameter(vehicle, QStringLiteral("TRIM_ARSPD_CM"), QVariant(float(value)));
    } else if (vehicle->multiRotor()) {
        _setParameter(vehicle, QStringLiteral("WPNAV_SPEED"), QVariant(float(value)));
    }
}

void FlyProperties::setAltitude(Vehicle *vehicle, double value)
{
    if (!vehicle) {
        return;
    }
    if (const QString error = altitudeError(vehicle, value); !error.isEmpty()) {
        qCWarning(FlyPropertiesLog) << "Altitude refused:" << value << error;
        return;
    }
    // The altitude-only item goes around the command senders: it meets the vehicle's gate here.
    VehicleGatedAction action(VehicleGatedAction::ChangeAltitude);
    // The gate judges the action by its contents, so the target altitude has to be filled in
    // before gateAllows is called.
    action.relativeAltitude = value;
    const QPointer<Vehicle> guard(vehicle);
    // The guard is read after the gate has answered, because the vehicle may be deleted while the
    // gate is being asked; past that point the raw pointer would dangle.
    if (!vehicle->gateAllows(action) || !guard) {
        return;
    }
    // The shared pointer keeps the link alive until the message is handed over. With no primary
    // link the item is skipped, but the multi-rotor step below still runs.
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    if (link) {
        mavlink_message_t message;
        // The zeros in the latitude and longitude places are not a destination, since the item
        // changes just the altitude; value is the height above home that the relative frame calls
        // for.
        mavlink_msg_mission_item_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()),
                                           uint8_t(MAVLinkProtocol::getComponentId()),
                                           link->mavlinkChannel(), &message, uint8_t(vehicle->id()),
                                           uint8_t(vehicle->defaultComponentId()), 0, MAV_FRAME_GLOBAL_RELATIVE_ALT,
                                           MAV_CMD_NAV_WAYPOINT, 3 /* change the altitude only */, 1, 0, 0, 0, 0, 0, 0,
                                           float(value), MAV_MISSION_TYPE_MISSION);
        (void)vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    }
    if (vehicle->multiRotor()) {
        // The guided call takes a change, not a target: for 50 m at a current height of 30 m it
        // gets +20, and at 65 m it gets -15.
        const double current = vehicle->altitudeRelative()->rawValue().toDouble();
        vehicle->guidedModeChangeAltitude(value - current, true);
    }
}

void FlyProperties::setLoiterRadius(Vehicle *vehicle, double value)
{
    // Other vehicle types are ignored without a warning, before the value is looked at.
    if (!vehicle || !(vehicle->vtol() || vehicle->fixedWing())) {
        return;
    }
    if (const QString error = loiterRadiusError(vehicle, value); !error.isEmpty()) {
        qCWarning(FlyPropertiesLog) << "Loiter radius refused:" << value << error;
        return;
    }
    _setParameter(vehicle, QStringLiteral("WP_LOITER_RAD"), QVariant(value));
}

void FlyProperties::updateHome(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    const QGeoCoordinate position = vehicle->coordinate();
    // The 1 after the flag tells the vehicle, by the MAVLink definition, to use its own current
    // position; the coordinates sent along are the ones last known here.
    vehicle->sendMavCommandInt(vehicle->defaultComponentId(), MAV_CMD_DO_SET_HOME, MAV_FRAME_GLOBAL, true, 1, 0, 0, 0,
                               position.latitude(), position.longitude(), float(position.altitude()));
}
