/*
 * Answers for ArduPilot vehicles what the program asks about modes, parameters, metadata and
 * mission commands. Mode names go from a generic code through customModeFor to the family's
 * number, then to the installed table, with a translated name as fallback. Speeds, heights and
 * radii are read from the vehicle's parameters on each call, and a missing parameter travels as
 * NaN. Metadata goes from vehicle class to family word to resource file to a loaded object, which
 * getMetaDataForFact then queries fact by fact. Mode tables and the indicator list belong to the
 * plugin object, not to a single vehicle.
 */
#include "APMFirmwarePlugin.h"

#include "APMParameterMetaData.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VideoSettings.h"
#include "ZvtAppServices.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QtNumeric>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <cmath>

Q_LOGGING_CATEGORY(APMFirmwarePluginLog, "APMFirmwarePluginLog")

namespace {

// Filled with family, major and minor version: Copter, 4 and 6 give a name ending in
// APMParameterFactMetaData.Copter.4.6.xml.
const QString kMetaDataTemplate = QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.%2.%3.xml");
// Compared letter for letter with the stored video source, so other wording here would keep the
// Solo link from opening.
const QString kSoloVideoSource = QStringLiteral("3DR Solo (requires restart)");
// The Solo controller's own address on its Wi-Fi network, and its video control port.
const QString kSoloControllerAddress = QStringLiteral("10.1.1.1");
constexpr quint16 kSoloControllerPort = 5502;
const QString kFirmwareServer = QStringLiteral("https://firmware.ardupilot.org");

// Metres; used when the takeoff parameter is missing or zero.
constexpr double kDefaultTakeoffAltitude = 3.048;
// The vehicle's default component in parameter look-ups.
constexpr int kDefaultComponent = -1;

// Capability masks by vehicle class; orbit is never offered.
constexpr uint32_t kFixedWingCapabilities = 0x37;
constexpr uint32_t kMultiRotorCapabilities = 0xF7;
constexpr uint32_t kVTOLCapabilities = 0xB7;
constexpr uint32_t kSubCapabilities = 0x67;
constexpr uint32_t kOtherCapabilities = 0x27;

} // namespace

// The four fallback names are translated once, here, and are const, so a later language change
// does not reach them.
APMFirmwarePlugin::APMFirmwarePlugin(QObject *parent)
    : FirmwarePlugin(parent)
    , _guidedName(tr("Guided"))
    , _rtlName(tr("RTL"))
    , _smartRtlName(tr("Smart RTL"))
    , _autoName(tr("Auto"))
{
    // The controllers are named only as text, so this code has no compile-time tie to their
    // classes.
    FirmwarePluginHooks *hooks = FirmwarePluginHooks::instance();
    for (const char *type : {"APMFlightModesComponentController", "APMAirframeComponentController",
                             "APMSensorsComponentController", "APMFollowComponentController",
                             "APMSubMotorComponentController", "APMGimbalComponentController"}) {
        hooks->registerControllerQmlType(QString::fromLatin1(type));
    }
}

APMFirmwarePlugin::~APMFirmwarePlugin() = default;

QObject *APMFirmwarePlugin::autopilotPlugin(Vehicle *vehicle)
{
    return FirmwarePluginHooks::instance()->createAutoPilotPlugin(FirmwarePluginHooks::APMAutoPilotPlugin, vehicle);
}

void APMFirmwarePlugin::prepareVehicle(Vehicle *vehicle)
{
    // No firmware reports a version for an offline vehicle, so its class gets a fixed one.
    // _internalParameterMetaDataFile reads it later: a multirotor starts its metadata search at
    // Copter 3.6.
    if (vehicle->isOfflineEditingVehicle()) {
        switch (ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(vehicle->vehicleType()))) {
        case ZvtMAVLink::VehicleClassFixedWing:
        case ZvtMAVLink::VehicleClassVTOL:
            vehicle->setFirmwareVersion(3, 9, 0);
            break;
        case ZvtMAVLink::VehicleClassMultiRotor:
            vehicle->setFirmwareVersion(3, 6, 0);
            break;
        case ZvtMAVLink::VehicleClassRoverBoat:
            vehicle->setFirmwareVersion(3, 5, 0);
            break;
        case ZvtMAVLink::VehicleClassSub:
            vehicle->setFirmwareVersion(3, 4, 0);
            break;
        // Other classes keep the version they already have.
        default:
            break;
        }
    } else {
        // The same call also makes the vehicle's instance data, so live vehicles must pass through
        // here.
        requestDataStreams(vehicle);
    }

    VideoSettings *video = SettingsManager::instance()->videoSettings();
    if (video && video->videoSource()->rawValue().toString() == kSoloVideoSource) {
        auto *socket = new QTcpSocket(this);
        (void)connect(socket, &QAbstractSocket::errorOccurred, this,
                      [this](QAbstractSocket::SocketError error) { _artooSocketError(int(error)); });
        // Comes after the error handler is connected, so an early failure is still reported. The
        // call returns at once and the result arrives by signal.
        socket->connectToHost(QHostAddress(kSoloControllerAddress), kSoloControllerPort);
    }
}

void APMFirmwarePlugin::_artooSocketError(int socketError)
{
    // The number shown is Qt's SocketError value, for example 0 for a refused connection.
    ZvtAppServices::instance()->showAppMessage(tr("Error during Solo video link setup: %1").arg(socketError));
}

bool APMFirmwarePlugin::hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const
{
    const auto type = static_cast<MAV_TYPE>(vehicle->vehicleType());
    // Classes that match none of the tests below, such as rovers, keep this mask.
    uint32_t available = kOtherCapabilities;
    if (ZvtMAVLink::isFixedWing(type)) {
        available = kFixedWingCapabilities;
    } else if (ZvtMAVLink::isMultiRotor(type)) {
        available = kMultiRotorCapabilities;
    } else if (ZvtMAVLink::isVTOL(type)) {
        available = kVTOLCapabilities;
    } else if (ZvtMAVLink::isSub(type)) {
        available = kSubCapabilities;
    }
    // Every requested bit must be available. Asking for 0x30 succeeds on a fixed wing (0x37) but
    // fails on a sub (0x67), which lacks 0x10. A request of 0 is true for all classes.
    return (capabilities & available) == capabilities;
}

// ---- Flight modes

QStringList APMFirmwarePlugin::flightModes(Vehicle * /*vehicle*/) const
{
    QStringList names;
    for (const FirmwareFlightMode &mode : _flightModeList) {
        // Only modes the user may choose are listed, in table order.
        if (mode.canBeSet) {
            names << mode.mode_name;
        }
    }
    return names;
}

QString APMFirmwarePlugin::flightMode(uint8_t baseMode, uint32_t customMode) const
{
    // The custom mode number has a meaning only when this flag is set; without it, or with a
    // number not in the table, the answer is "Unknown".
    if (baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED) {
        const auto it = _modeNameByCustomMode.constFind(customMode);
        if (it != _modeNameByCustomMode.constEnd()) {
            return it.value();
        }
    }
    return QStringLiteral("Unknown");
}

bool APMFirmwarePlugin::setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    return _setFlightModeFromTable(flightMode, baseMode, customMode);
}

QString APMFirmwarePlugin::_modeNameOr(uint32_t customMode, const QString &fallback) const
{
    return _modeNameByCustomMode.value(customMode, fallback);
}

QList<FirmwareFlightMode> APMFirmwarePlugin::_modeTable(const QList<QPair<uint32_t, QString>> &table)
{
    QList<FirmwareFlightMode> modes;
    for (const auto &[customMode, name] : table) {
        // The values are positional and must follow the member order of FirmwareFlightMode. The
        // fixedWing and multiRotor flags are overwritten for each row in _installFlightModes.
        modes.append({name, 0, customMode, true, true, false, false});
    }
    return modes;
}

void APMFirmwarePlugin::_installFlightModes(QList<FirmwareFlightMode> modeList, bool fixedWing, bool multiRotor)
{
    // Remembered so that setAvailableFlightModes can put the same flags on modes reported later.
    _familyFixedWing = fixedWing;
    _familyMultiRotor = multiRotor;
    // Changes this method's own copy; the caller's list keeps its flags.
    for (FirmwareFlightMode &mode : modeList) {
        mode.fixedWing = fixedWing;
        mode.multiRotor = multiRotor;
    }
    _updateFlightModeList(modeList);
}

void APMFirmwarePlugin::setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList)
{
    // Until a family table has been installed, the flags are the defaults: fixedWing false,
    // multiRotor true.
    _installFlightModes(modeList, _familyFixedWing, _familyMultiRotor);
}

uint32_t APMFirmwarePlugin::customModeFor(uint32_t code) const
{
    // A family without SMART_RTL gets UINT32_MAX here; with no table row of that number,
    // _modeNameOr then answers with the translated fallback name.
    return _genericModes.value(code, APMCustomMode::None);
}

int APMFirmwarePlugin::parameterRenameLastMinor(int majorVersion) const
{
    const auto it = parameterRenameTable().constFind(majorVersion);
    // QMap keeps its keys sorted, so lastKey is the highest minor: renames under 4 for minors 2
    // and 5 give 5. lastKey needs a non-empty map, hence the isEmpty test first. Comparing with
    // constEnd is valid only while both calls refer to the same map.
    return (it == parameterRenameTable().constEnd() || it->isEmpty()) ? -1 : it->lastKey();
}

QString APMFirmwarePlugin::guidedFlightMode() const
{
    return _modeNameOr(customModeFor(APMCustomMode::GUIDED), _guidedName);
}

QString APMFirmwarePlugin::missionFlightMode() const
{
    return _modeNameOr(customModeFor(APMCustomMode::AUTO), _autoName);
}

QString APMFirmwarePlugin::rtlFlightMode() const
{
    return _modeNameOr(customModeFor(APMCustomMode::RTL), _rtlName);
}

QString APMFirmwarePlugin::smartRTLFlightMode() const
{
    return _modeNameOr(customModeFor(APMCustomMode::SMART_RTL), _smartRtlName);
}

bool APMFirmwarePlugin::isGuidedMode(const Vehicle *vehicle) const
{
    // Compares names, not mode numbers, so the vehicle's mode text and this table must spell the
    // guided mode alike.
    return vehicle->flightMode() == guidedFlightMode();
}

// ---- Answers from parameters

bool APMFirmwarePlugin::_parameterExists(const Vehicle *vehicle, const QString &name)
{
    return vehicle->parameterManager()->parameterExists(kDefaultComponent, name);
}

double APMFirmwarePlugin::_parameterDouble(const Vehicle *vehicle, const QString &name)
{
    if (!_parameterExists(vehicle, name)) {
        // NaN survives the scaling done by callers, so a missing parameter can't pass for a real
        // zero.
        return qQNaN();
    }
    return vehicle->parameterManager()->getParameter(kDefaultComponent, name)->rawValue().toDouble();
}

double APMFirmwarePlugin::defaultOrbitRadius(const Vehicle *vehicle) const
{
    // A plane's loiter radius in metres; a copter's circle radius in centimetres.
    const QString loiter = QStringLiteral("WP_LOITER_RAD");
    if (_parameterExists(vehicle, loiter)) {
        // ArduPilot uses the sign for the circling direction; only the size counts here, so -80
        // gives 80 m.
        return std::fabs(_parameterDouble(vehicle, loiter));
    }
    // A value of 1000 gives 10 m. With neither parameter present the result is NaN.
    return std::fabs(_parameterDouble(vehicle, QStringLiteral("CIRCLE_RADIUS"))) / 100.0;
}

double APMFirmwarePlugin::minimumTakeoffAltitudeMeters(Vehicle *vehicle) const
{
    double altitude = 0;
    // The two parameters differ in unit: Q_RTL_ALT is taken as metres, PILOT_TKOFF_ALT as
    // centimetres, so 250 becomes 2.5 m.
    if (ZvtMAVLink::isVTOL(static_cast<MAV_TYPE>(vehicle->vehicleType()))) {
        altitude = _parameterDouble(vehicle, QStringLiteral("Q_RTL_ALT"));
    } else {
        altitude = _parameterDouble(vehicle, QStringLiteral("PILOT_TKOFF_ALT")) / 100.0;
    }
    // NaN needs its own test because it never equals 0. A vehicle with no such parameter therefore
    // also gets the default height.
    return (qIsNaN(altitude) || altitude == 0) ? kDefaultTakeoffAltitude : altitude;
}

double APMFirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const
{
    // Centimetres per second to metres per second: 500 gives 5. The result is NaN without the
    // parameter, so ask haveMRSpeedLimits first.
    return _parameterDouble(vehicle, QStringLiteral("WPNAV_SPEED")) * 0.01;
}

double APMFirmwarePlugin::maximumEquivalentAirspeed(Vehicle *vehicle) const
{
    // The name, prefix included, must stay the same as in haveFWSpeedLimits, which tells callers
    // whether this will be a number.
    return _parameterDouble(vehicle, QStringLiteral("r.AIRSPEED_MAX"));
}

double APMFirmwarePlugin::minimumEquivalentAirspeed(Vehicle *vehicle) const
{
    return _parameterDouble(vehicle, QStringLiteral("r.AIRSPEED_MIN"));
}

bool APMFirmwarePlugin::hasGripper(const Vehicle *vehicle) const
{
    const QString name = QStringLiteral("GRIP_ENABLE");
    // The value is fetched only once the parameter is known to exist; any value but 1 counts as no
    // gripper.
    return _parameterExists(vehicle, name) &&
           vehicle->parameterManager()->getParameter(kDefaultComponent, name)->rawValue().toInt() == 1;
}

bool APMFirmwarePlugin::haveMRSpeedLimits(Vehicle *vehicle) const
{
    return _parameterExists(vehicle, QStringLiteral("WPNAV_SPEED"));
}

bool APMFirmwarePlugin::haveFWSpeedLimits(Vehicle *vehicle) const
{
    // Both limits are needed; a vehicle with only one of them reports no fixed-wing limits.
    return _parameterExists(vehicle, QStringLiteral("r.AIRSPEED_MIN")) &&
           _parameterExists(vehicle, QStringLiteral("r.AIRSPEED_MAX"));
}

QString APMFirmwarePlugin::hobbsMeter(Vehicle *vehicle) const
{
    const QString name = QStringLiteral("STAT_FLTTIME");
    // Stays 0 when the vehicle has no flight-time counter, so the text is then made from zero
    // seconds.
    uint64_t seconds = 0;
    if (_parameterExists(vehicle, name)) {
        seconds = vehicle->parameterManager()->getParameter(kDefaultComponent, name)->rawValue().toUInt();
        qCDebug(APMFirmwarePluginLog) << "Hobbs Meter raw Ardupilot(s):" << "(" << seconds << ")";
    }
    return _hobbsMeterText(seconds);
}

bool APMFirmwarePlugin::supportsNegativeThrust(Vehicle * /*vehicle*/) const
{
    return false;
}

// ---- Parameter metadata

QString APMFirmwarePlugin::_vehicleClassToString(ZvtMAVLink::VehicleClass_t vehicleClass)
{
    // VTOLs run ArduPlane, so they share the Plane metadata. The empty result for other classes
    // tells callers to stop.
    switch (vehicleClass) {
    case ZvtMAVLink::VehicleClassFixedWing:
    case ZvtMAVLink::VehicleClassVTOL:
        return QStringLiteral("Plane");
    case ZvtMAVLink::VehicleClassMultiRotor:
        return QStringLiteral("Copter");
    case ZvtMAVLink::VehicleClassRoverBoat:
        return QStringLiteral("Rover");
    case ZvtMAVLink::VehicleClassSub:
        return QStringLiteral("Sub");
    default:
        qCWarning(APMFirmwarePluginLog) << Q_FUNC_INFO << "called with bad VehicleClass_t:" << vehicleClass;
        return QString();
    }
}

// Asks for files only through the callback, so the choice can be made against any set of names;
// _internalParameterMetaDataFile passes QFile::exists.
QString APMFirmwarePlugin::metaDataFileFor(const QString &family, int majorVersion, int minorVersion,
                                           const QString &versionType,
                                           const std::function<bool(const QString &)> &exists)
{
    // A 4.7 development build starts its search at 4.6, while any other 4.7 build starts at 4.7.
    if (majorVersion == 4 && minorVersion == 7 && versionType.compare(QLatin1String("dev"), Qt::CaseInsensitive) == 0) {
        minorVersion = 6;
    }
    // Newest first within a major version; minor 0 wraps to 10 of the major version below.
    while (majorVersion >= 3 && minorVersion >= 1) {
        const QString file = kMetaDataTemplate.arg(family).arg(majorVersion).arg(minorVersion);
        if (exists(file)) {
            return file;
        }
        // Firmware 4.2 with only a 3.10 file tries 4.2, 4.1, then 3.10. After 3.1 the major
        // version drops to 2 and the loop ends.
        if (--minorVersion == 0) {
            minorVersion = 10;
            --majorVersion;
        }
    }
    // Nothing at or below the version was found, so take the oldest 3.x file. Firmware 3.4 with
    // only 3.5 and 3.6 files fails above and gets 3.5.
    for (int minor = 0; minor <= 9; ++minor) {
        const QString file = kMetaDataTemplate.arg(family).arg(3).arg(minor);
        if (exists(file)) {
            return file;
        }
    }
    qCWarning(APMFirmwarePluginLog) << Q_FUNC_INFO << "Meta Data File Not Found";
    return QString();
}

QString APMFirmwarePlugin::_internalParameterMetaDataFile(const Vehicle *vehicle) const
{
    const QString family = _vehicleClassToString(ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(vehicle->vehicleType())));
    // Without a family word no file name can be formed, so stop before the search.
    if (family.isEmpty()) {
        qCWarning(APMFirmwarePluginLog) << Q_FUNC_INFO << "called with bad VehicleClass_t:"
                                        << ZvtMAVLink::vehicleClass(vehicle->vehicleType());
        return QString();
    }
    return metaDataFileFor(family, vehicle->firmwareMajorVersion(), vehicle->firmwareMinorVersion(),
                           vehicle->firmwareVersionTypeString(), [](const QString &file) { return QFile::exists(file); });
}

void APMFirmwarePlugin::parameterMetaDataVersion(const QString &metaDataFile, int &majorVersion, int &minorVersion)
{
    APMParameterMetaData::metaDataVersionFromFileName(metaDataFile, majorVersion, minorVersion);
}

QObject *APMFirmwarePlugin::loadParameterMetaData(const QString &metaDataFile)
{
    // Each call makes a new object with the plugin as parent, so it lives until the plugin goes
    // unless it is deleted earlier.
    auto *metaData = new APMParameterMetaData(this);
    metaData->loadParameterFactMetaDataFile(metaDataFile);
    return metaData;
}

FactMetaData *APMFirmwarePlugin::getMetaDataForFact(QObject *parameterMetaData, const QString &name,
                                                    FactMetaData::ValueType_t type, MAV_TYPE vehicleType)
{
    // The cast gives null for a null pointer as well as for another plugin's metadata object;
    // callers must expect a null result.
    auto *apmMetaData = qobject_cast<APMParameterMetaData *>(parameterMetaData);
    if (!apmMetaData) {
        qCWarning(APMFirmwarePluginLog)
            << "Internal error: pointer passed to APMFirmwarePlugin::addMetaDataToFact not APMParameterMetaData";
        return nullptr;
    }
    return apmMetaData->metaDataForFact(name, vehicleType, type);
}

// ---- Mission commands

QList<MAV_CMD> APMFirmwarePlugin::supportedMissionCommands(ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    QList<MAV_CMD> commands;
    // The 34 commands offered to every class, by MAV_CMD number. Plain takeoff and landing are not
    // among them, because they depend on the class below.
    for (int command : {16, 17, 18, 19, 20, 30, 31, 82, 92, 93, 112, 114, 115, 176, 177, 178, 179, 181, 182,
                        183, 184, 189, 201, 202, 203, 205, 1000, 206, 207, 208, 210, 211, 222, 212}) {
        commands.append(static_cast<MAV_CMD>(command));
    }
    const bool generic = vehicleClass == ZvtMAVLink::VehicleClassGeneric;
    const bool vtol = vehicleClass == ZvtMAVLink::VehicleClassVTOL;
    if (generic || vtol) {
        commands << MAV_CMD_NAV_VTOL_TAKEOFF << MAV_CMD_NAV_VTOL_LAND << MAV_CMD_DO_VTOL_TRANSITION;
    }
    // A multirotor ends with 36 commands and a VTOL, which gets the plain and the VTOL variants,
    // with 39. Rovers and subs keep the common 34.
    if (generic || vtol || vehicleClass == ZvtMAVLink::VehicleClassFixedWing ||
        vehicleClass == ZvtMAVLink::VehicleClassMultiRotor) {
        commands << MAV_CMD_NAV_LAND << MAV_CMD_NAV_TAKEOFF;
    }
    // Read on each call, so a changed setting shows in the next list.
    PlanViewSettings *planView = SettingsManager::instance()->planViewSettings();
    if (planView && planView->useConditionGate()->rawValue().toBool()) {
        commands << MAV_CMD_CONDITION_GATE;
    }
    return commands;
}

// ---- Images, indicators, versions

QString APMFirmwarePlugin::brandImageIndoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/APM/BrandImage");
}

QString APMFirmwarePlugin::brandImageOutdoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/APM/BrandImage");
}

QVariant APMFirmwarePlugin::mainStatusIndicatorContentItem(const Vehicle * /*vehicle*/) const
{
    return QVariant::fromValue(
        QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/Toolbar/APMMainStatusIndicatorContentItem.qml")));
}

const QVariantList &APMFirmwarePlugin::toolIndicators(const Vehicle *vehicle)
{
    // Built on the first call and then kept, so the vehicle passed later has no influence. The
    // returned reference points to this member.
    if (_toolIndicatorList.isEmpty()) {
        _toolIndicatorList = FirmwarePlugin::toolIndicators(vehicle);
        // Swaps the general indicators for ArduPilot's own before the extra one is appended at the
        // end.
        _replaceFirstToolIndicator(QStringLiteral("FlightModeIndicator.qml"),
                                   QStringLiteral("qrc:/qml/Zavolta/Toolbar/APMFlightModeIndicator.qml"));
        _replaceFirstToolIndicator(QStringLiteral("BatteryIndicator.qml"),
                                   QStringLiteral("qrc:/qml/Zavolta/Toolbar/APMBatteryIndicator.qml"));
        _toolIndicatorList.append(QVariant::fromValue(
            QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/Toolbar/APMSupportForwardingIndicator.qml"))));
    }
    return _toolIndicatorList;
}

QString APMFirmwarePlugin::_getLatestVersionFileUrl(Vehicle *vehicle)
{
    QString family;
    // The meta-object gives the name of the actual subclass even from this base method. It relies
    // on Q_OBJECT in each subclass, and a renamed subclass must be renamed here too.
    const QString className = QString::fromLatin1(metaObject()->className());
    if (className == QLatin1String("ArduPlaneFirmwarePlugin")) {
        family = QStringLiteral("Plane");
    } else if (className == QLatin1String("ArduRoverFirmwarePlugin")) {
        family = QStringLiteral("Rover");
    } else if (className == QLatin1String("ArduSubFirmwarePlugin")) {
        family = QStringLiteral("Sub");
    } else if (className == QLatin1String("ArduCopterFirmwarePlugin")) {
        family = QStringLiteral("Copter");
    } else {
        qCWarning(APMFirmwarePluginLog) << "APMFirmwarePlugin::_getLatestVersionFileUrl Unknown vehicle firmware type"
                                        << vehicle->vehicleType();
        return QString();
    }
    return kFirmwareServer + QStringLiteral("/%1/stable/Pixhawk1/git-version.txt").arg(family);
}

QString APMFirmwarePlugin::versionRegex() const
{
    // Captures digits, commas and dots after " V" at the end of the text: "ArduCopter V4.5.7"
    // gives "4.5.7".
    return QStringLiteral(" V([0-9,\\.]*)$");
}

QString APMFirmwarePlugin::missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    const QString file = _missionCommandOverrideFile(vehicleClass, QStringLiteral("APM-"));
    // A class with no override file is only logged; the empty name still goes back to the caller.
    if (file.isEmpty()) {
        qCWarning(FirmwarePluginLog) << "APMFirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:"
                                     << int(vehicleClass);
    }
    return file;
}
