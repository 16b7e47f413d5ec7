/*
 * Provides the default behaviour for an autopilot family: most questions get a neutral answer such
 * as false, empty or NaN, and guided operations just tell the user they are not supported.
 * Subclasses override what their firmware can do. The shared working parts are the flight-mode
 * table, which translates between mode numbers and names, and the wait helpers, which send a
 * request and check the vehicle until the change shows. Mode table and indicator lists belong to
 * the plugin object, not to a single vehicle.
 */
#include "FirmwarePlugin.h"

#include "Autotune.h"
#include "Fact.h"
#include "FirmwarePluginConstants.h"
#include "FirmwarePluginHooks.h"
#include "GCSMotionReport.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleGatedAction.h"
#include "VehicleLinkManager.h"
#include "VehicleStateWaiter.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QtNumeric>
#include <QtCore/QUrl>
#include <QtPositioning/QGeoCoordinate>

ZVT_LOGGING_CATEGORY(FirmwarePluginLog, "zvt.firmwareplugin.firmwareplugin")

namespace {

// The arming wait: 15 checks 100 ms apart; the mode wait: 3 requests, each followed by 13 checks.
constexpr int kArmChecks = 15;
// In all up to 3 x 13 = 39 checks before a mode change counts as failed.
constexpr int kFlightModeAttempts = 3;
constexpr int kFlightModeChecks = 13;

} // namespace

// Runs for every plugin object, subclasses included, so the same three type names are handed to
// the hooks again with each one.
FirmwarePlugin::FirmwarePlugin(QObject *parent)
    : QObject(parent)
{
    // The pages every autopilot family can show: radio calibration, WiFi bridge and Syslink radio.
    for (const char *type : {"RadioComponentController", "ESP8266ComponentController", "SyslinkComponentController"}) {
        FirmwarePluginHooks::instance()->registerControllerQmlType(QString::fromLatin1(type));
    }
}

FirmwarePlugin::~FirmwarePlugin() = default;

QObject *FirmwarePlugin::autopilotPlugin(Vehicle *vehicle)
{
    return FirmwarePluginHooks::instance()->createAutoPilotPlugin(FirmwarePluginHooks::GenericAutoPilotPlugin,
                                                                  vehicle);
}

void FirmwarePlugin::prepareVehicle(Vehicle * /*vehicle*/)
{
}

bool FirmwarePlugin::hasCapabilities(const Vehicle * /*vehicle*/, uint32_t /*capabilities*/) const
{
    // Refuses even a request of 0, so a subclass must override this to offer anything.
    return false;
}

QStringList FirmwarePlugin::flightModes(Vehicle * /*vehicle*/) const
{
    return {};
}

// Turns the two mode fields of a heartbeat into a name. Order matters: a base mode of 0 is
// answered first, then the custom flag hands over to the table, and only without that flag is the
// name put together from the remaining bits.
QString FirmwarePlugin::flightMode(uint8_t baseMode, uint32_t customMode) const
{
    if (baseMode == 0) {
        return QStringLiteral("PreFlight");
    }
    if (baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED) {
        // A number missing from the table still gets a readable name, in hexadecimal: 31 becomes
        // Custom:0x1f.
        return _modeNameByCustomMode.value(customMode, QStringLiteral("Custom:0x%1").arg(customMode, 0, 16));
    }
    // Every word but the first takes a blank before it, whether or not a word precedes it.
    QString name;
    if (baseMode & MAV_MODE_FLAG_MANUAL_INPUT_ENABLED) {
        name += QStringLiteral("Manual");
    }
    if (baseMode & MAV_MODE_FLAG_STABILIZE_ENABLED) {
        name += QStringLiteral(" Stabilize");
    }
    if (baseMode & MAV_MODE_FLAG_GUIDED_ENABLED) {
        name += QStringLiteral(" Guided");
    }
    if (baseMode & MAV_MODE_FLAG_AUTO_ENABLED) {
        name += QStringLiteral(" Auto");
    }
    if (baseMode & MAV_MODE_FLAG_TEST_ENABLED) {
        name += QStringLiteral(" Test");
    }
    // Stays empty if none of the tested bits is set, for example when the armed flag stands alone.
    return name;
}

// Leaves both outputs untouched and reports failure. Subclasses with a mode table can answer
// through _setFlightModeFromTable instead.
bool FirmwarePlugin::setFlightMode(const QString & /*flightMode*/, uint8_t * /*baseMode*/, uint32_t * /*customMode*/) const
{
    qCWarning(FirmwarePluginLog) << "FirmwarePlugin::setFlightMode called on base class, not supported";
    return false;
}

// Finds the numbers to send for a mode name. Both outputs are zeroed first, so after a failure
// they hold 0 and not leftovers; neither pointer may be null.
bool FirmwarePlugin::_setFlightModeFromTable(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    *baseMode = 0;
    *customMode = 0;
    for (const FirmwareFlightMode &mode : _flightModeList) {
        // Upper and lower case are treated alike, and the first matching row wins.
        if (mode.mode_name.compare(flightMode, Qt::CaseInsensitive) == 0) {
            *baseMode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED;
            *customMode = mode.custom_mode;
            return true;
        }
    }
    qCWarning(FirmwarePluginLog) << "Unknown flight Mode" << flightMode;
    return false;
}

bool FirmwarePlugin::isGuidedMode(const Vehicle * /*vehicle*/) const
{
    return false;
}

// ---- Guided operations of the base: none

void FirmwarePlugin::_guidedModeNotSupported()
{
    // Common end point of the guided operations below: the user sees a message and no command goes
    // to the vehicle.
    ZvtAppServices::instance()->showAppMessage(FirmwarePluginConstants::guidedModeNotSupportedText);
}

void FirmwarePlugin::setGuidedMode(Vehicle * /*vehicle*/, bool /*guidedMode*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::pauseVehicle(Vehicle * /*vehicle*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeRTL(Vehicle * /*vehicle*/, bool /*smartRTL*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeLand(Vehicle * /*vehicle*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeTakeoff(Vehicle * /*vehicle*/, double /*altitudeRelative*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeHeading(Vehicle * /*vehicle*/, const QGeoCoordinate & /*headingCoord*/)
{
    _guidedModeNotSupported();
}

double FirmwarePlugin::minimumTakeoffAltitudeMeters(Vehicle * /*vehicle*/) const
{
    return 3.048;
}

double FirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle * /*vehicle*/) const
{
    // NaN stands for an unknown limit. It compares unequal to everything, itself included, so
    // callers have to test with qIsNaN and not with ==.
    return qQNaN();
}

double FirmwarePlugin::maximumEquivalentAirspeed(Vehicle * /*vehicle*/) const
{
    return qQNaN();
}

double FirmwarePlugin::minimumEquivalentAirspeed(Vehicle * /*vehicle*/) const
{
    return qQNaN();
}

bool FirmwarePlugin::hasGripper(const Vehicle * /*vehicle*/) const
{
    return false;
}

bool FirmwarePlugin::haveMRSpeedLimits(Vehicle * /*vehicle*/) const
{
    return false;
}

bool FirmwarePlugin::haveFWSpeedLimits(Vehicle * /*vehicle*/) const
{
    return false;
}

void FirmwarePlugin::startTakeoff(Vehicle * /*vehicle*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::startMission(Vehicle * /*vehicle*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeGotoLocation(Vehicle * /*vehicle*/, const QGeoCoordinate & /*gotoCoord*/,
                                            double /*forwardFlightLoiterRadius*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeAltitude(Vehicle * /*vehicle*/, double /*altitudeChange*/, bool /*pauseVehicle*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle * /*vehicle*/, double /*groundspeed*/)
{
    _guidedModeNotSupported();
}

void FirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle * /*vehicle*/, double /*airspeed*/)
{
    _guidedModeNotSupported();
}

bool FirmwarePlugin::supportsNegativeThrust(Vehicle * /*vehicle*/) const
{
    return false;
}

bool FirmwarePlugin::adjustIncomingMessage(Vehicle * /*vehicle*/, mavlink_message_t * /*message*/)
{
    return true;
}

void FirmwarePlugin::adjustOutgoingMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, mavlink_message_t * /*message*/)
{
}

// ---- Parameter metadata, mission commands and parameter names

void FirmwarePlugin::parameterMetaDataVersion(const QString & /*metaDataFile*/, int &majorVersion, int &minorVersion)
{
    // -1 marks the version as unknown; both outputs are always written.
    majorVersion = -1;
    minorVersion = -1;
}

QString FirmwarePlugin::_internalParameterMetaDataFile(const Vehicle * /*vehicle*/) const
{
    return QString();
}

QObject *FirmwarePlugin::loadParameterMetaData(const QString & /*metaDataFile*/)
{
    return nullptr;
}

FactMetaData *FirmwarePlugin::getMetaDataForFact(QObject * /*parameterMetaData*/, const QString & /*name*/,
                                                 FactMetaData::ValueType_t /*type*/, MAV_TYPE /*vehicleType*/)
{
    return nullptr;
}

QList<MAV_CMD> FirmwarePlugin::supportedMissionCommands(ZvtMAVLink::VehicleClass_t /*vehicleClass*/) const
{
    return {};
}

QString FirmwarePlugin::missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    // The helper reports an unknown class as an empty path, which is passed on to the caller after
    // the warning.
    const QString file = _missionCommandOverrideFile(vehicleClass, QString());
    if (file.isEmpty()) {
        qCWarning(FirmwarePluginLog) << "FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:"
                                     << int(vehicleClass);
    }
    return file;
}

// Builds the resource path from class and prefix. The Sub class with the prefix APM/ gives
// :/json/APM/MavCmdInfoSub.json.
QString FirmwarePlugin::_missionCommandOverrideFile(ZvtMAVLink::VehicleClass_t vehicleClass, const QString &prefix)
{
    QString name;
    switch (vehicleClass) {
    case ZvtMAVLink::VehicleClassGeneric:
        name = QStringLiteral("Common");
        break;
    case ZvtMAVLink::VehicleClassFixedWing:
        name = QStringLiteral("FixedWing");
        break;
    case ZvtMAVLink::VehicleClassMultiRotor:
        name = QStringLiteral("MultiRotor");
        break;
    case ZvtMAVLink::VehicleClassRoverBoat:
        name = QStringLiteral("Rover");
        break;
    case ZvtMAVLink::VehicleClassSub:
        name = QStringLiteral("Sub");
        break;
    case ZvtMAVLink::VehicleClassVTOL:
        name = QStringLiteral("VTOL");
        break;
    default:
        return QString();
    }
    // The two-argument form of arg fills both places in one pass, so a percent sign in the prefix
    // is not taken for a place marker.
    return QStringLiteral(":/json/%1MavCmdInfo%2.json").arg(prefix, name);
}

const FirmwarePlugin::ParameterRenameTable &FirmwarePlugin::parameterRenameTable() const
{
    // Static because a reference is returned; a local table would be gone when the caller reads
    // it.
    static const ParameterRenameTable s_empty;
    return s_empty;
}

int FirmwarePlugin::parameterRenameLastMinor(int /*majorVersion*/) const
{
    return 0;
}

bool FirmwarePlugin::coaxialMotors(Vehicle * /*vehicle*/) const
{
    return false;
}

bool FirmwarePlugin::xConfigMotors(Vehicle * /*vehicle*/) const
{
    return false;
}

QString FirmwarePlugin::offlineEditingParameterFile(Vehicle * /*vehicle*/) const
{
    return QString();
}

// ---- Images and indicators

QString FirmwarePlugin::brandImageIndoor(const Vehicle * /*vehicle*/) const
{
    return QString();
}

QString FirmwarePlugin::brandImageOutdoor(const Vehicle * /*vehicle*/) const
{
    return QString();
}

QString FirmwarePlugin::vehicleImageOpaque(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOpaque.svg");
}

QString FirmwarePlugin::vehicleImageOutline(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOutline.svg");
}

QVariant FirmwarePlugin::mainStatusIndicatorContentItem(const Vehicle * /*vehicle*/) const
{
    return QVariant();
}

// Fills the list on the first call and returns the stored one afterwards, so changes made by
// _replaceFirstToolIndicator last. The order of the addresses is the order of the list.
const QVariantList &FirmwarePlugin::toolIndicators(const Vehicle * /*vehicle*/)
{
    if (_toolIndicatorList.isEmpty()) {
        for (const char *url : {"qrc:/qml/Zavolta/Controls/FlightModeIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/VehicleGPSIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/GPSResilienceIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/TelemetryRSSIIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/RCRSSIIndicator.qml",
                                "qrc:/qml/Zavolta/Controls/BatteryIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/RemoteIDIndicator.qml",
                                "qrc:/qml/Zavolta/Toolbar/GimbalIndicator.qml"}) {
            _toolIndicatorList.append(QVariant::fromValue(QUrl::fromUserInput(QString::fromLatin1(url))));
        }
    }
    return _toolIndicatorList;
}

const QVariantList &FirmwarePlugin::modeIndicators(const Vehicle * /*vehicle*/)
{
    if (_modeIndicatorList.isEmpty()) {
        for (const char *url : {"qrc:/qml/Zavolta/Toolbar/MultiVehicleSelector.qml",
                                "qrc:/qml/Zavolta/Toolbar/LinkIndicator.qml"}) {
            _modeIndicatorList.append(QVariant::fromValue(QUrl::fromUserInput(QString::fromLatin1(url))));
        }
    }
    return _modeIndicatorList;
}

// ---- Objects made for the vehicle

QObject *FirmwarePlugin::createCameraManager(Vehicle *vehicle)
{
    return FirmwarePluginHooks::instance()->createCameraManager(vehicle);
}

MavlinkCameraControl *FirmwarePlugin::createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                                          int compID, QObject *parent)
{
    return FirmwarePluginHooks::instance()->createCameraControl(info, vehicle, compID, parent);
}

QMap<QString, FactGroup *> FirmwarePlugin::firmwareFactGroups(Vehicle * /*vehicle*/)
{
    return {};
}

void FirmwarePlugin::batteryUseEstimates(Vehicle * /*vehicle*/, int &mAhBattery, double &hoverAmps,
                                         double &cruiseAmps) const
{
    // Zero means no estimate; all outputs are set so that a caller never reads uninitialised
    // values.
    mAhBattery = 0;
    hoverAmps = 0;
    cruiseAmps = 0;
}

QString FirmwarePlugin::autoDisarmParameter(Vehicle * /*vehicle*/)
{
    return QString();
}

bool FirmwarePlugin::gimbalAxes(Vehicle * /*vehicle*/, bool &rollSupported, bool &pitchSupported,
                                bool &yawSupported) const
{
    // The axis flags are cleared even though the result is already false, for callers that look at
    // them without testing the result.
    rollSupported = false;
    pitchSupported = false;
    yawSupported = false;
    return false;
}

uint32_t FirmwarePlugin::customModeFromHighLatency(uint16_t highLatencyCustomMode) const
{
    // Widens the 16-bit number unchanged, so 6 stays 6. A firmware whose custom modes need more
    // than 16 bits has to override this and rebuild the full value.
    return highLatencyCustomMode;
}

void FirmwarePlugin::adjustParameterMetaData(MAV_TYPE /*vehicleType*/, FactMetaData * /*metaData*/)
{
}

// Sends the ground station's position and horizontal velocity as a FOLLOW_TARGET message on the
// primary link. The capabilities value tells the receiver which estimates count, so it should not
// claim acceleration or attitude, which go out as zeros here.
void FirmwarePlugin::sendGCSMotionReport(Vehicle *vehicle, const GCSMotionReport &motionReport,
                                         uint8_t estimationCapabilities)
{
    // The shared pointer is held until the end of the method, so the link cannot be destroyed
    // between packing and sending.
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    // Without a primary link the report is dropped silently; it is neither queued nor repeated.
    if (!link) {
        return;
    }
    const float vel[3] = {float(motionReport.vxMetersPerSec), float(motionReport.vyMetersPerSec), 0.0f};
    const float acc[3] = {0.0f, 0.0f, 0.0f};
    const float attitudeQ[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float rates[3] = {0.0f, 0.0f, 0.0f};
    const float positionCov[3] = {float(motionReport.pos_std_dev[0]), 0.0f, float(motionReport.pos_std_dev[2])};

    mavlink_message_t message;
    (void)mavlink_msg_follow_target_pack_chan(
        static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
        link->mavlinkChannel(), &message, static_cast<uint64_t>(ZvtAppServices::instance()->msecsSinceStart()),
        estimationCapabilities, motionReport.lat_int, motionReport.lon_int, float(motionReport.altMetersAMSL), vel,
        acc, attitudeQ, rates, positionCov, 0);
    (void)vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

QString FirmwarePlugin::hobbsMeter(Vehicle * /*vehicle*/) const
{
    return QStringLiteral("Not Supported");
}

// Formats seconds as hours, minutes and seconds: 3725 becomes 0001:02:05. Four digits are the
// minimum for the hours, so from 10000 hours on the text grows longer instead of being cut.
QString FirmwarePlugin::_hobbsMeterText(uint64_t seconds)
{
    const QString text = QString::asprintf("%04d:%02d:%02d", int(seconds / 3600), int((seconds % 3600) / 60),
                                           int(seconds % 60));
    qCDebug(FirmwarePluginLog) << "Hobbs Meter string:" << text;
    return text;
}

// Swaps the first entry whose address contains the given text and leaves the rest alone. The list
// must have been filled through toolIndicators() beforehand, as an empty list has nothing to match
// and the call then changes nothing.
void FirmwarePlugin::_replaceFirstToolIndicator(const QString &contained, const QString &replacement)
{
    // Iterates by reference, since assigning to a copy would leave the stored list as it was.
    for (QVariant &indicator : _toolIndicatorList) {
        if (indicator.toUrl().toString().contains(contained)) {
            indicator = QVariant::fromValue(QUrl::fromUserInput(replacement));
            return;
        }
    }
}

Autotune *FirmwarePlugin::createAutotune(Vehicle *vehicle)
{
    return new Autotune(vehicle);
}

// ---- Flight-mode table

void FirmwarePlugin::setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList)
{
    _updateFlightModeList(modeList);
}

// Rebuilds both views of the modes: the list for looking up a number by name, and the map for
// looking up a name by number. Both are cleared first, so modes of an earlier table do not linger.
void FirmwarePlugin::_updateFlightModeList(const QList<FirmwareFlightMode> &modeList)
{
    _flightModeList.clear();
    _modeNameByCustomMode.clear();
    for (const FirmwareFlightMode &mode : modeList) {
        // The map is written for every row, so with a repeated number the last name is shown,
        // while the list below keeps the first row.
        _modeNameByCustomMode[mode.custom_mode] = mode.mode_name;
        _addNewFlightMode(mode);
    }
    // Tested once up front, so the loop is skipped entirely when debug output is off.
    if (FirmwarePluginLog().isDebugEnabled()) {
        for (const FirmwareFlightMode &mode : std::as_const(_flightModeList)) {
            qCDebug(FirmwarePluginLog) << "Flight Mode:" << mode.mode_name << " Custom Mode:" << mode.custom_mode;
        }
    }
}

void FirmwarePlugin::_addNewFlightMode(const FirmwareFlightMode &mode)
{
    // as_const keeps the range loop from detaching, and so copying, the list when its data is
    // shared.
    for (const FirmwareFlightMode &existing : std::as_const(_flightModeList)) {
        if (existing.custom_mode == mode.custom_mode) {
            qCDebug(FirmwarePluginLog) << "Flight Mode:" << mode.mode_name << " Custom Mode:" << mode.custom_mode
                                       << " already exists, not adding again.";
            return;
        }
    }
    _flightModeList.append(mode);
}

uint32_t FirmwarePlugin::customModeFor(uint32_t code) const
{
    return code;
}

// ---- How the autopilot reads a command

int FirmwarePlugin::commandLongFrame(int /*command*/) const
{
    // COMMAND_LONG carries no frame field, so the meaning of its coordinates has to come from the
    // firmware; this default reads altitudes as above mean sea level.
    return MAV_FRAME_GLOBAL;
}

// Tells which mode a set-mode command asks for, with three outcomes: nullopt if a parameter is not
// usable as a number, an empty text if the custom flag is not set, and otherwise the mode name.
// With param1 = 1 and param2 = 6, the result is flightMode(1, 6).
std::optional<QString> FirmwarePlugin::flightModeOfSetModeCommand(double param1, double param2, double /*param3*/) const
{
    // The limits match the casts at the end; without them 256 would wrap to base mode 0 and name a
    // different mode.
    const std::optional<long long> baseMode = VehicleGatedAction::wholeNumber(param1, 0, 255);
    const std::optional<long long> customMode = VehicleGatedAction::wholeNumber(param2, 0, UINT32_MAX);
    if (!baseMode || !customMode) {
        return std::nullopt;
    }
    if (!(*baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED)) {
        return QString();
    }
    return flightMode(uint8_t(*baseMode), uint32_t(*customMode));
}

double FirmwarePlugin::defaultOrbitRadius(const Vehicle * /*vehicle*/) const
{
    return qQNaN();
}

// ---- Vehicle state helpers

double FirmwarePlugin::_vehicleAltitudeAMSL(Vehicle *vehicle)
{
    return vehicle->altitudeAMSL()->rawValue().toDouble();
}

double FirmwarePlugin::_vehicleAltitudeRelative(Vehicle *vehicle)
{
    return vehicle->altitudeRelative()->rawValue().toDouble();
}

// Requests arming once and checks up to 15 times, about 1.5 seconds in all. The method does not
// block: the result arrives through done, which may be empty.
void FirmwarePlugin::armAndWait(Vehicle *vehicle, const WaitDone &done)
{
    // For a vehicle already armed, done runs before this method returns, so callers must be ready
    // for an immediate callback.
    if (vehicle->armed()) {
        if (done) {
            done(true);
        }
        return;
    }
    (void)VehicleStateWaiter::start(
        vehicle, [vehicle]() { return vehicle->armed(); }, [vehicle]() { vehicle->setArmed(true, false); }, 1,
        kArmChecks, done);
}

// Requests the mode up to three times and reports through done, at once if the mode is already
// active. Names are compared exactly here, unlike in the table lookup, so the text must be spelled
// as the vehicle reports it; a difference in case would never count as reached.
void FirmwarePlugin::setFlightModeAndWait(Vehicle *vehicle, const QString &flightMode, const WaitDone &done)
{
    if (vehicle->flightMode() == flightMode) {
        if (done) {
            done(true);
        }
        return;
    }
    (void)VehicleStateWaiter::start(
        vehicle, [vehicle, flightMode]() { return vehicle->flightMode() == flightMode; },
        [vehicle, flightMode]() { vehicle->setFlightMode(flightMode); }, kFlightModeAttempts, kFlightModeChecks,
        done);
}

// Drops the waits pending for a vehicle and then lets the subclass drop its own follow-up steps
// through _cancelGuidedSteps. A null vehicle is ignored.
void FirmwarePlugin::cancelGuidedWaits(Vehicle *vehicle)
{
    // Nothing is cancelled while an attempt is running, so that a request sent by a wait itself
    // does not end that same wait.
    if (!vehicle || VehicleStateWaiter::attemptRunning()) {
        return;
    }
    // Waits go first, so none of them is still pending when the subclass clears its steps.
    VehicleStateWaiter::cancelAll(vehicle);
    _cancelGuidedSteps(vehicle);
}

void FirmwarePlugin::_cancelGuidedSteps(Vehicle * /*vehicle*/)
{
}

uint32_t FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    // Same plain widening as in customModeFromHighLatency; a firmware that packs its modes
    // differently must override both to keep them in agreement.
    return highLatencyCustomMode;
}
