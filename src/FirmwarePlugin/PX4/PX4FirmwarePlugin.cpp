/*
 * Translates between the station's general notion of a firmware and PX4's own modes, parameters,
 * mission commands and resources. The constructor loads a built-in mode table, which
 * setAvailableFlightModes can later replace; the mode getters look up names in the current table
 * by custom mode number. Speed limits, gripper, orbit radius and flight time are read from the
 * vehicle's parameters at each call. Since the object is shared between vehicles, state that
 * belongs to one vehicle sits in the instance data attached by prepareVehicle, which the
 * old-firmware warning depends on.
 */
#include "PX4FirmwarePlugin.h"

#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "PX4FirmwarePluginInstanceData.h"
#include "PX4ParameterMetaData.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleGatedAction.h"
#include "ZvtAppServices.h"

#include <QtCore/QUrl>
#include <QtCore/QtNumeric>

#include <cmath>

namespace {

// PX4's custom mode: the main mode in bits 16-23, the sub mode of the auto modes in bits 24-31.
constexpr uint32_t px4Mode(uint32_t mainMode, uint32_t subMode = 0)
{
    // Hold, px4Mode(4, 3), becomes 0x03040000, which is 50593792. The low 16 bits stay zero, which
    // is why the high-latency form can leave them out.
    return (mainMode << 16) | (subMode << 24);
}

constexpr uint32_t kManual = px4Mode(1);
constexpr uint32_t kAltitude = px4Mode(2);
constexpr uint32_t kPosition = px4Mode(3);
// Shares main mode 3 with Position and differs only in the sub mode, so code that decodes main
// mode 3 must read the sub mode too.
constexpr uint32_t kOrbit = px4Mode(3, 1);
constexpr uint32_t kAcro = px4Mode(5);
constexpr uint32_t kOffboard = px4Mode(6);
constexpr uint32_t kStabilized = px4Mode(7);
constexpr uint32_t kRattitude = px4Mode(8);
constexpr uint32_t kSimple = px4Mode(9);
constexpr uint32_t kReady = px4Mode(4, 1);
constexpr uint32_t kTakeoff = px4Mode(4, 2);
constexpr uint32_t kHold = px4Mode(4, 3);
constexpr uint32_t kMission = px4Mode(4, 4);
constexpr uint32_t kReturn = px4Mode(4, 5);
constexpr uint32_t kLand = px4Mode(4, 6);
constexpr uint32_t kReturnToGroundStation = px4Mode(4, 7);
constexpr uint32_t kFollowTarget = px4Mode(4, 8);
constexpr uint32_t kPrecisionLand = px4Mode(4, 9);

// The oldest firmware the station supports, without the version type byte.
constexpr uint32_t kSupportedMajor = 1;
constexpr uint32_t kSupportedMinor = 4;
constexpr uint32_t kSupportedPatch = 1;

constexpr uint8_t kCameraComponentId = MAV_COMP_ID_CAMERA;

} // namespace

PX4FirmwarePlugin::PX4FirmwarePlugin(QObject *parent)
    : FirmwarePlugin(parent)
{
    FirmwarePluginHooks *hooks = FirmwarePluginHooks::instance();
    for (const char *type : {"PX4SimpleFlightModesController", "AirframeComponentController",
                             "SensorsComponentController", "PowerComponentController"}) {
        hooks->registerControllerQmlType(QString::fromLatin1(type));
    }
    // Runs in the constructor so that mode names can be looked up before any vehicle has reported
    // a mode list of its own.
    _updateFlightModeList(builtInFlightModes());
}

PX4FirmwarePlugin::~PX4FirmwarePlugin() = default;

const QList<FirmwareFlightMode> &PX4FirmwarePlugin::builtInFlightModes()
{
    // The lambda runs once, on the first call, and all later calls share the result. The tr()
    // names therefore keep the language that was active at that moment.
    static const QList<FirmwareFlightMode> s_modes = [] {
        // name, standard mode, custom mode, canBeSet, advanced; the airframe rule fills fixedWing and multiRotor.
        QList<FirmwareFlightMode> modes = {
            {tr("Manual"), 0, kManual, true, true},
            {tr("Stabilized"), 0, kStabilized, true, true},
            {tr("Acro"), 0, kAcro, true, true},
            {tr("Rattitude"), 0, kRattitude, true, false},
            {tr("Altitude"), 0, kAltitude, true, false},
            {tr("Offboard"), 0, kOffboard, true, true},
            {tr("Simple"), 0, kSimple, false, false},
            {tr("Position"), 0, kPosition, true, false},
            {tr("Orbit"), 0, kOrbit, false, true},
            {tr("Hold"), 0, kHold, true, true},
            {tr("Mission"), 0, kMission, true, true},
            {tr("Return"), 0, kReturn, true, true},
            {tr("Land"), 0, kLand, false, true},
            {tr("Precision Land"), 0, kPrecisionLand, true, true},
            {tr("Ready"), 0, kReady, false, false},
            {tr("Return to Groundstation"), 0, kReturnToGroundStation, false, false},
            {tr("Takeoff"), 0, kTakeoff, false, false},
        };
        // The rows above leave fixedWing and multiRotor unset, so without this step flightModes
        // would offer none of them to a plain fixed wing or multirotor.
        applyAirframeRule(modes);
        return modes;
    }();
    return s_modes;
}

// Goes by the custom mode number alone, so names play no part. It overwrites whatever flags a
// known row came with, which makes it fine to run on a list reported by a vehicle as well as on
// the built-in one.
void PX4FirmwarePlugin::applyAirframeRule(QList<FirmwareFlightMode> &modeList)
{
    for (FirmwareFlightMode &mode : modeList) {
        switch (mode.custom_mode) {
        case kManual:
        case kAltitude:
        case kPosition:
        case kAcro:
        case kStabilized:
        case kRattitude:
        case kReady:
        case kTakeoff:
        case kHold:
        case kMission:
        case kReturn:
        case kLand:
        case kReturnToGroundStation:
            mode.multiRotor = true;
            mode.fixedWing = true;
            break;
        case kOffboard:
        case kSimple:
        case kFollowTarget:
        case kPrecisionLand:
            mode.multiRotor = true;
            mode.fixedWing = false;
            break;
        // With both flags false the mode is not offered to a fixed wing or a multirotor, even if a
        // reported list marks it as settable.
        case kOrbit:
            mode.multiRotor = false;
            mode.fixedWing = false;
            break;
        // A custom mode that is not listed above keeps the flags it came with.
        default:
            break;
        }
    }
}

QObject *PX4FirmwarePlugin::autopilotPlugin(Vehicle *vehicle)
{
    return FirmwarePluginHooks::instance()->createAutoPilotPlugin(FirmwarePluginHooks::PX4AutoPilotPlugin, vehicle);
}

void PX4FirmwarePlugin::prepareVehicle(Vehicle *vehicle)
{
    // The data records per vehicle whether the old-firmware warning was shown.
    // _handleAutopilotVersion does nothing for a vehicle that has none, so this has to run before
    // its version message arrives.
    vehicle->setFirmwarePluginInstanceData(new PX4FirmwarePluginInstanceData());
}

bool PX4FirmwarePlugin::hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const
{
    const auto type = static_cast<MAV_TYPE>(vehicle->vehicleType());
    const bool multiRotor = ZvtMAVLink::isMultiRotor(type);
    // Every vehicle type gets these three; the blocks below only add bits, so their order does not
    // matter.
    uint32_t available = SetFlightModeCapability | PauseVehicleCapability | GuidedModeCapability;
    if (multiRotor) {
        available |= ROIModeCapability | ChangeHeadingCapability;
    }
    if (multiRotor || ZvtMAVLink::isVTOL(type)) {
        available |= TakeoffVehicleCapability | OrbitModeCapability | GuidedTakeoffCapability;
    }
    if (ZvtMAVLink::isFixedWing(type)) {
        available |= TakeoffVehicleCapability | OrbitModeCapability;
    }
    // True only if all requested bits are available. A fixed wing has take-off but not guided
    // take-off, so asking for both at once gives false. Asking for 0 gives true.
    return (capabilities & available) == capabilities;
}

QStringList PX4FirmwarePlugin::flightModes(Vehicle *vehicle) const
{
    const auto type = static_cast<MAV_TYPE>(vehicle->vehicleType());
    const bool fixedWing = ZvtMAVLink::isFixedWing(type);
    const bool multiRotor = ZvtMAVLink::isMultiRotor(type);
    QStringList names;
    for (const FirmwareFlightMode &mode : _flightModeList) {
        // Modes that cannot be set stay in the table so that flightMode can still name them when
        // the vehicle reports them, for example Takeoff or Land.
        if (!mode.canBeSet) {
            continue;
        }
        // A type that is neither fixed wing nor multirotor gets every settable mode, whatever the
        // airframe flags say. Names keep the order of the table.
        if ((fixedWing && mode.fixedWing) || (multiRotor && mode.multiRotor) || (!fixedWing && !multiRotor)) {
            names << mode.mode_name;
        }
    }
    return names;
}

QString PX4FirmwarePlugin::flightMode(uint8_t baseMode, uint32_t customMode) const
{
    // The custom mode number only has a meaning when the base mode has this flag set.
    if (!(baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED)) {
        return QStringLiteral("Unknown");
    }
    const auto it = _modeNameByCustomMode.constFind(customMode);
    if (it != _modeNameByCustomMode.constEnd()) {
        return it.value();
    }
    // Keeps both numbers visible for a mode the table lacks: base mode 81 with custom mode 655360,
    // main mode 10, reads "Unknown 81:655360".
    return tr("Unknown %1:%2").arg(baseMode).arg(customMode);
}

bool PX4FirmwarePlugin::setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    return _setFlightModeFromTable(flightMode, baseMode, customMode);
}

std::optional<QString> PX4FirmwarePlugin::flightModeOfSetModeCommand(double param1, double param2, double param3) const
{
    // The base mode in param1; with the custom flag the main mode in param2 and the sub mode in param3.
    const std::optional<long long> baseMode = VehicleGatedAction::wholeNumber(param1, 0, 255);
    // No value means that a parameter needed for the answer could not be read as a whole number
    // from 0 to 255. That differs from an empty name, which means the command was readable but
    // asks for no mode known here.
    if (!baseMode) {
        return std::nullopt;
    }
    if (!(*baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED)) {
        // Without it the auto flag alone asks for the mission.
        return (*baseMode & MAV_MODE_FLAG_AUTO_ENABLED) ? missionFlightMode() : QString();
    }
    const std::optional<long long> mainMode = VehicleGatedAction::wholeNumber(param2, 0, 255);
    if (!mainMode) {
        return std::nullopt;
    }
    constexpr long long kAutoMain = 4;
    constexpr long long kPositionMain = 3;
    long long subMode = 0;
    // Only these two main modes have sub modes in the table above. For the others param3 is
    // ignored, so an unusable value there does not spoil the result, and the sub mode stays 0 to
    // match their table entries.
    if (*mainMode == kAutoMain || *mainMode == kPositionMain) {
        const std::optional<long long> sub = VehicleGatedAction::wholeNumber(param3, 0, 255);
        if (!sub) {
            return std::nullopt;
        }
        subMode = *sub;
    }
    if (*mainMode == kAutoMain && subMode == 0) {
        return missionFlightMode(); // auto without a sub mode flies the mission
    }
    // Parameters 1, 4, 5 give px4Mode(4, 5) and so "Return"; 1, 3, 0 give "Position". A pair
    // without a row in the table comes back as the "Unknown" text of flightMode, not as a missing
    // value.
    return flightMode(uint8_t(*baseMode), px4Mode(uint32_t(*mainMode), uint32_t(subMode)));
}

double PX4FirmwarePlugin::defaultOrbitRadius(const Vehicle *vehicle) const
{
    const QString name = QStringLiteral("NAV_LOITER_RAD");
    // The parameter's sign gives the loiter direction, so it is dropped: -80 yields a radius of
    // 80. NaN stands for a vehicle without the parameter.
    return _parameterExists(vehicle, name) ? std::fabs(_parameterDouble(vehicle, name)) : qQNaN();
}

QString PX4FirmwarePlugin::_modeName(uint32_t customMode) const
{
    // QHash and QMap value() return a default-built QString for a missing key, and looking up adds
    // no entry.
    return _modeNameByCustomMode.value(customMode);
}

QString PX4FirmwarePlugin::pauseFlightMode() const
{
    return _modeName(kHold);
}

QString PX4FirmwarePlugin::missionFlightMode() const
{
    return _modeName(kMission);
}

QString PX4FirmwarePlugin::rtlFlightMode() const
{
    return _modeName(kReturn);
}

QString PX4FirmwarePlugin::landFlightMode() const
{
    return _modeName(kLand);
}

QString PX4FirmwarePlugin::takeoffFlightMode() const
{
    return _modeName(kTakeoff);
}

QString PX4FirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(kStabilized);
}

QString PX4FirmwarePlugin::takeControlFlightMode() const
{
    return _modeName(kManual);
}

bool PX4FirmwarePlugin::isGuidedMode(const Vehicle *vehicle) const
{
    const QString mode = vehicle->flightMode();
    // Compares names, not numbers, and both sides come from the mode table, so a renamed row must
    // be renamed in one place only. Mission and Return do not count as guided, although they too
    // are auto modes.
    return mode == pauseFlightMode() || mode == takeoffFlightMode() || mode == landFlightMode();
}

QString PX4FirmwarePlugin::gotoFlightMode() const
{
    // The same mode as for pausing: PX4 carries out a reposition command in Hold, so going to a
    // place and waiting there are one mode.
    return _modeName(kHold);
}

QString PX4FirmwarePlugin::followFlightMode() const
{
    // The built-in table has no row for this mode. The name can only come from a list passed to
    // setAvailableFlightModes.
    return _modeName(kFollowTarget);
}

// ---- Parameters

bool PX4FirmwarePlugin::_parameterExists(const Vehicle *vehicle, const QString &name)
{
    // Looks at the default component only; a parameter of the same name on another component, such
    // as a camera, does not count.
    return vehicle->parameterManager()->parameterExists(vehicle->defaultComponentId(), name);
}

double PX4FirmwarePlugin::_parameterDouble(const Vehicle *vehicle, const QString &name)
{
    // Callers get NaN for a missing parameter. NaN compares false with every limit, so they should
    // test for it, or ask haveMRSpeedLimits or haveFWSpeedLimits first.
    if (!_parameterExists(vehicle, name)) {
        return qQNaN();
    }
    return vehicle->parameterManager()->getParameter(vehicle->defaultComponentId(), name)->rawValue().toDouble();
}

double PX4FirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const
{
    return _parameterDouble(vehicle, QStringLiteral("MPC_XY_VEL_MAX"));
}

double PX4FirmwarePlugin::maximumEquivalentAirspeed(Vehicle *vehicle) const
{
    return _parameterDouble(vehicle, QStringLiteral("FW_AIRSPD_MAX"));
}

double PX4FirmwarePlugin::minimumEquivalentAirspeed(Vehicle *vehicle) const
{
    return _parameterDouble(vehicle, QStringLiteral("FW_AIRSPD_MIN"));
}

bool PX4FirmwarePlugin::hasGripper(const Vehicle *vehicle) const
{
    const QString name = QStringLiteral("PD_GRIPPER_EN");
    // A missing parameter means no gripper, and the existence test must come first because the
    // right side dereferences the parameter.
    return _parameterExists(vehicle, name) &&
           vehicle->parameterManager()->getParameter(vehicle->defaultComponentId(), name)->rawValue().toInt() != 0;
}

bool PX4FirmwarePlugin::haveMRSpeedLimits(Vehicle *vehicle) const
{
    return _parameterExists(vehicle, QStringLiteral("MPC_XY_VEL_MAX"));
}

bool PX4FirmwarePlugin::haveFWSpeedLimits(Vehicle *vehicle) const
{
    // Both ends are needed, since minimumEquivalentAirspeed and maximumEquivalentAirspeed each
    // read one of them and would return NaN for the missing one.
    return _parameterExists(vehicle, QStringLiteral("FW_AIRSPD_MIN")) &&
           _parameterExists(vehicle, QStringLiteral("FW_AIRSPD_MAX"));
}

bool PX4FirmwarePlugin::supportsNegativeThrust(Vehicle *vehicle) const
{
    const int type = vehicle->vehicleType();
    return type == MAV_TYPE_GROUND_ROVER || type == MAV_TYPE_SUBMARINE;
}

// ---- Messages

bool PX4FirmwarePlugin::adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message)
{
    // A camera can send the same message with its own firmware version, which must not be measured
    // against the oldest supported PX4 version.
    if (message->msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION && message->compid != kCameraComponentId) {
        _handleAutopilotVersion(vehicle, message);
    }
    return true;
}

void PX4FirmwarePlugin::_handleAutopilotVersion(Vehicle *vehicle, const mavlink_message_t *message)
{
    auto *instanceData = qobject_cast<PX4FirmwarePluginInstanceData *>(vehicle->firmwarePluginInstanceData());
    // Stops when there is no instance data or the warning was already given, so a vehicle that
    // repeats the message causes one warning at most.
    if (!instanceData || instanceData->versionNotified()) {
        return;
    }
    // Decoding zero-fills a short payload.
    mavlink_autopilot_version_t version;
    mavlink_msg_autopilot_version_decode(message, &version);
    // The lowest byte holds the release type; dropping it leaves major, minor and patch in one
    // byte each, in the same layout as the limit below. Version 1.4.1 becomes 0x010401, and 1.3.9
    // becomes 0x010309, which is lower and triggers the warning. One integer comparison is enough
    // because major sits in the highest byte.
    const uint32_t withoutType = version.flight_sw_version >> 8;
    const uint32_t supported = (kSupportedMajor << 16) | (kSupportedMinor << 8) | kSupportedPatch;
    if (withoutType >= supported) {
        return;
    }
    // Set before the message is shown, so that a further version message handled in the meantime
    // does not warn again.
    instanceData->setVersionNotified();
    ZvtAppServices::instance()->showAppMessage(
        tr("Zavolta supports PX4 Pro firmware Version %1.%2.%3 and above. You are using a version prior to that "
           "which will lead to unpredictable results. Please upgrade your firmware.")
            .arg(kSupportedMajor)
            .arg(kSupportedMinor)
            .arg(kSupportedPatch));
}

// ---- Parameter metadata

void PX4FirmwarePlugin::parameterMetaDataVersion(const QString &metaDataFile, int &majorVersion, int &minorVersion)
{
    PX4ParameterMetaData::readVersionInfo(metaDataFile, majorVersion, minorVersion);
}

QString PX4FirmwarePlugin::_internalParameterMetaDataFile(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml");
}

QObject *PX4FirmwarePlugin::loadParameterMetaData(const QString &metaDataFile)
{
    // The plug-in is the parent, so the metadata object lives no longer than the plug-in. With an
    // empty file name the object is still returned, just with nothing loaded into it.
    auto *metaData = new PX4ParameterMetaData(this);
    if (!metaDataFile.isEmpty()) {
        metaData->loadParameterFactMetaDataFile(metaDataFile);
    }
    return metaData;
}

FactMetaData *PX4FirmwarePlugin::getMetaDataForFact(QObject *parameterMetaData, const QString &name,
                                                    FactMetaData::ValueType_t type, MAV_TYPE vehicleType)
{
    // The metadata travels through the general interface as a plain QObject. The cast turns a null
    // pointer or an object of another class into nullptr, which is reported and passed on, so
    // callers must expect a null result.
    auto *px4MetaData = qobject_cast<PX4ParameterMetaData *>(parameterMetaData);
    if (!px4MetaData) {
        qWarning() << "Internal error: pointer passed to PX4FirmwarePlugin::getMetaDataForFact not PX4ParameterMetaData";
        return nullptr;
    }
    // The vehicle type and value type swap places here compared with this method's own parameters.
    return px4MetaData->metaDataForFact(name, vehicleType, type);
}

// ---- Mission commands

QList<MAV_CMD> PX4FirmwarePlugin::supportedMissionCommands(ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    QList<MAV_CMD> commands = {
        MAV_CMD_NAV_WAYPOINT, MAV_CMD_NAV_LOITER_UNLIM, MAV_CMD_NAV_LOITER_TIME, MAV_CMD_NAV_RETURN_TO_LAUNCH,
        MAV_CMD_DO_JUMP, MAV_CMD_DO_DIGICAM_CONTROL, MAV_CMD_DO_SET_CAM_TRIGG_DIST, MAV_CMD_DO_SET_SERVO,
        MAV_CMD_DO_SET_ACTUATOR, MAV_CMD_DO_CHANGE_SPEED, MAV_CMD_DO_SET_HOME, MAV_CMD_DO_LAND_START,
        MAV_CMD_DO_SET_ROI_LOCATION, MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET, MAV_CMD_DO_SET_ROI_NONE,
        MAV_CMD_DO_MOUNT_CONFIGURE, MAV_CMD_DO_MOUNT_CONTROL, MAV_CMD_SET_CAMERA_MODE, MAV_CMD_IMAGE_START_CAPTURE,
        MAV_CMD_IMAGE_STOP_CAPTURE, MAV_CMD_VIDEO_START_CAPTURE, MAV_CMD_VIDEO_STOP_CAPTURE, MAV_CMD_NAV_DELAY,
        MAV_CMD_CONDITION_YAW, MAV_CMD_NAV_LOITER_TO_ALT, MAV_CMD_DO_GRIPPER,
    };
    // These commands are shared by all classes; the switch adds take-off and landing. The generic
    // class gets the VTOL set, the widest one, because it is not tied to one airframe. Classes
    // that reach the default branch get neither take-off nor landing commands.
    switch (vehicleClass) {
    case ZvtMAVLink::VehicleClassGeneric:
    case ZvtMAVLink::VehicleClassVTOL:
        commands << MAV_CMD_DO_VTOL_TRANSITION << MAV_CMD_NAV_VTOL_TAKEOFF << MAV_CMD_NAV_VTOL_LAND
                 << MAV_CMD_NAV_LAND << MAV_CMD_NAV_TAKEOFF;
        break;
    case ZvtMAVLink::VehicleClassFixedWing:
    case ZvtMAVLink::VehicleClassMultiRotor:
        commands << MAV_CMD_NAV_LAND << MAV_CMD_NAV_TAKEOFF;
        break;
    default:
        break;
    }
    PlanViewSettings *planView = SettingsManager::instance()->planViewSettings();
    // The setting is read at each call, so a list kept by a caller does not follow a later change
    // of it.
    if (planView && planView->useConditionGate()->rawValue().toBool()) {
        commands << MAV_CMD_CONDITION_GATE;
    }
    return commands;
}

QString PX4FirmwarePlugin::missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    const QString file = _missionCommandOverrideFile(vehicleClass, QStringLiteral("PX4-"));
    // An empty name means there is no override file for this class. It is logged and still
    // returned, so the caller has to cope with it.
    if (file.isEmpty()) {
        qCWarning(FirmwarePluginLog) << "PX4FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:" << int(vehicleClass);
    }
    return file;
}

// ---- Files, images and indicators

QString PX4FirmwarePlugin::offlineEditingParameterFile(Vehicle * /*vehicle*/) const
{
    return QStringLiteral(":/FirmwarePlugin/PX4/PX4.OfflineEditing.params");
}

QString PX4FirmwarePlugin::brandImageIndoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/PX4/BrandImage");
}

QString PX4FirmwarePlugin::brandImageOutdoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/PX4/BrandImage");
}

QVariant PX4FirmwarePlugin::mainStatusIndicatorContentItem(const Vehicle * /*vehicle*/) const
{
    return QVariant::fromValue(QUrl::fromUserInput(QStringLiteral("qrc:/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml")));
}

const QVariantList &PX4FirmwarePlugin::toolIndicators(const Vehicle *vehicle)
{
    // An empty list means it was not built yet. The vehicle only matters for the call that builds
    // it; later calls return the same list for whichever vehicle is passed.
    if (_toolIndicatorList.isEmpty()) {
        _toolIndicatorList = FirmwarePlugin::toolIndicators(vehicle);
        // The PX4 indicators take the places of the general ones, so the toolbar order set by the
        // base class stays as it is. This has to follow the base class call, which supplies the
        // entries to replace.
        _replaceFirstToolIndicator(QStringLiteral("FlightModeIndicator.qml"),
                     QStringLiteral("qrc:/PX4/Indicators/PX4FlightModeIndicator.qml"));
        _replaceFirstToolIndicator(QStringLiteral("BatteryIndicator.qml"),
                                   QStringLiteral("qrc:/PX4/Indicators/PX4BatteryIndicator.qml"));
    }
    return _toolIndicatorList;
}

QString PX4FirmwarePlugin::autoDisarmParameter(Vehicle * /*vehicle*/)
{
    return QStringLiteral("COM_DISARM_LAND");
}

uint32_t PX4FirmwarePlugin::customModeFromHighLatency(uint16_t highLatencyCustomMode) const
{
    // The high-latency message has room for 16 bits only, which hold the upper half of the custom
    // mode. 0x0304 becomes 0x03040000, Hold. Must give the same result as
    // highLatencyCustomModeTo32Bits.
    return uint32_t(highLatencyCustomMode & 0xFFFF) << 16;
}

QString PX4FirmwarePlugin::hobbsMeter(Vehicle *vehicle) const
{
    const QString hiName = QStringLiteral("LND_FLIGHT_T_HI");
    const QString loName = QStringLiteral("LND_FLIGHT_T_LO");
    uint64_t seconds = 0;
    // Both halves are required; if either is missing the count stays at 0 seconds.
    if (_parameterExists(vehicle, hiName) && _parameterExists(vehicle, loName)) {
        ParameterManager *parameters = vehicle->parameterManager();
        const QVariant hi = parameters->getParameter(vehicle->defaultComponentId(), hiName)->rawValue();
        const QVariant lo = parameters->getParameter(vehicle->defaultComponentId(), loName)->rawValue();
        // Both halves are the bits of one microsecond count, whatever the parameters' own sign.
        const uint64_t total = (uint64_t(uint32_t(hi.toLongLong())) << 32) | uint64_t(uint32_t(lo.toLongLong()));
        // Microseconds to whole seconds, rounded down. A high half of 1 and a low half of 0 make
        // 4294967296 microseconds, hence 4294 seconds. A low half stored as -1 counts as
        // 4294967295; without the cast to 32 bits its sign would spill over the high half.
        seconds = total / 1000000;
        qCDebug(VehicleLog) << "Hobbs Meter raw PX4:" << "(" << hi << lo << ")";
    }
    return _hobbsMeterText(seconds);
}

void PX4FirmwarePlugin::setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList)
{
    QList<FirmwareFlightMode> modes = modeList;
    // A standard mode the firmware's own table knows keeps the firmware's name: the operator chose "Return",
    // not the standard "Safe Recovery".
    for (FirmwareFlightMode &mode : modes) {
        // A row with standard mode 0 is not a standard mode and keeps the name it was reported
        // with, even if its custom mode is in the built-in table.
        if (mode.standard_mode == 0) {
            continue;
        }
        for (const FirmwareFlightMode &builtIn : builtInFlightModes()) {
            if (builtIn.custom_mode == mode.custom_mode) {
                mode.mode_name = builtIn.mode_name;
                break;
            }
        }
    }
    // Has to come before the table is replaced, as flightModes filters on these flags. The new
    // table then holds for every vehicle that uses this object.
    applyAirframeRule(modes);
    _updateFlightModeList(modes);
}

QString PX4FirmwarePlugin::_getLatestVersionFileUrl(Vehicle * /*vehicle*/)
{
    // The reply is a text listing releases; versionFileDownloaded searches it with the pattern
    // below and does not parse its structure.
    return QStringLiteral("https://api.github.com/repos/PX4/Firmware/releases");
}

QString PX4FirmwarePlugin::versionRegex() const
{
    // From "v1.15.4 Stable" the group captures "1.15.4"; a version not followed by " Stable" is
    // passed over. The group would also accept commas or nothing at all, so the check for three
    // numbers in versionFileDownloaded is still needed.
    return QStringLiteral("v([0-9,\\.]*) Stable");
}

uint32_t PX4FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    // The cast comes before the shift so that the work is done in unsigned 32 bits. A 16-bit value
    // would first be promoted to int, where a sub mode of 128 or more would reach the sign bit.
    return uint32_t(highLatencyCustomMode) << 16;
}
