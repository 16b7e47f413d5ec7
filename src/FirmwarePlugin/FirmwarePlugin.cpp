#include "FirmwarePlugin.h"

#include "Vehicle.h"
#include "Autotune.h"
#include "ZvtAppServices.h"

#include <QtCore/QUrl>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(FirmwarePluginLog, "zvt.firmwareplugin.firmwareplugin")

FirmwarePlugin::FirmwarePlugin(QObject *parent)
    : QObject(parent)
{
}

FirmwarePlugin::~FirmwarePlugin() = default;

void FirmwarePlugin::prepareVehicle(Vehicle * /*vehicle*/)
{
}

QString FirmwarePlugin::flightMode(uint8_t baseMode, uint32_t customMode) const
{
    if (baseMode == 0) {
        return QStringLiteral("PreFlight");
    }
    if (baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED) {
        return _modeNameByCustomMode.value(customMode, QStringLiteral("Custom:0x%1").arg(customMode, 0, 16));
    }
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
    return name;
}

bool FirmwarePlugin::adjustIncomingMessage(Vehicle * /*vehicle*/, mavlink_message_t * /*message*/)
{
    return true;
}

void FirmwarePlugin::adjustOutgoingMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, mavlink_message_t * /*message*/)
{
}

bool FirmwarePlugin::haveMRSpeedLimits(Vehicle * /*vehicle*/) const
{
    return false;
}

bool FirmwarePlugin::haveFWSpeedLimits(Vehicle * /*vehicle*/) const
{
    return false;
}

uint32_t FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    return highLatencyCustomMode;
}

Autotune *FirmwarePlugin::createAutotune(Vehicle *vehicle)
{
    return new Autotune(vehicle);
}

const QMap<QString, FactGroup *> *FirmwarePlugin::firmwareFactGroups()
{
    return nullptr;
}

QString FirmwarePlugin::autoDisarmParameter(Vehicle * /*vehicle*/)
{
    return QString();
}

void FirmwarePlugin::checkLatestStableVersion(Vehicle *vehicle)
{
    if (ZvtAppServices::instance()->runningUnitTests()) {
        qCDebug(FirmwarePluginLog) << "Skipping version check";
        return;
    }
    const QString url = _getLatestVersionFileUrl(vehicle);
    qCDebug(FirmwarePluginLog) << "Downloading" << url;
    if (url.isEmpty()) {
        // Nothing to download: no newer version can be found.
        return;
    }
}

void FirmwarePlugin::adjustParameterMetaData(MAV_TYPE /*vehicleType*/, FactMetaData * /*metaData*/)
{
}

void FirmwarePlugin::setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList)
{
    _updateFlightModeList(modeList);
}

QString FirmwarePlugin::_getLatestVersionFileUrl(Vehicle * /*vehicle*/)
{
    return QString();
}

void FirmwarePlugin::_updateFlightModeList(const QList<FirmwareFlightMode> &modeList)
{
    _flightModeList.clear();
    _modeNameByCustomMode.clear();
    for (const FirmwareFlightMode &mode : modeList) {
        _modeNameByCustomMode[mode.custom_mode] = mode.mode_name;
        _addNewFlightMode(mode);
    }
    if (FirmwarePluginLog().isDebugEnabled()) {
        for (const FirmwareFlightMode &mode : std::as_const(_flightModeList)) {
            qCDebug(FirmwarePluginLog) << "Flight Mode:" << mode.mode_name << " Custom Mode:" << mode.custom_mode;
        }
    }
}

void FirmwarePlugin::_addNewFlightMode(const FirmwareFlightMode &mode)
{
    for (const FirmwareFlightMode &existing : std::as_const(_flightModeList)) {
        if (existing.custom_mode == mode.custom_mode) {
            qCDebug(FirmwarePluginLog) << "Flight Mode:" << mode.mode_name << " Custom Mode:" << mode.custom_mode
                                       << " already exists, not adding again.";
            return;
        }
    }
    _flightModeList.append(mode);
}

// ---- Modes and capabilities

bool FirmwarePlugin::hasCapabilities(const Vehicle * /*vehicle*/, uint32_t /*capabilities*/) const
{
    return false;
}

QStringList FirmwarePlugin::flightModes(Vehicle * /*vehicle*/) const
{
    return {};
}

QStringList FirmwarePlugin::_flightModesFromTable() const
{
    QStringList names;
    for (const FirmwareFlightMode &mode : _flightModeList) {
        if (mode.canBeSet) {
            names << mode.mode_name;
        }
    }
    return names;
}

bool FirmwarePlugin::setFlightMode(const QString & /*flightMode*/, uint8_t * /*baseMode*/, uint32_t * /*customMode*/) const
{
    qCWarning(FirmwarePluginLog) << "FirmwarePlugin::setFlightMode called on base class, not supported";
    return false;
}

bool FirmwarePlugin::_setFlightModeFromTable(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    for (auto it = _modeNameByCustomMode.constBegin(); it != _modeNameByCustomMode.constEnd(); ++it) {
        if (it.value().compare(flightMode, Qt::CaseInsensitive) == 0) {
            *baseMode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED;
            *customMode = it.key();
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

// ---- Guided operations

void FirmwarePlugin::_guidedModeNotSupported()
{
    ZvtAppServices::instance()->showAppMessage(QStringLiteral("Guided mode not supported by Vehicle."));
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

double FirmwarePlugin::minimumTakeoffAltitudeMeters(Vehicle * /*vehicle*/) const
{
    return 3.048;
}

double FirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle * /*vehicle*/) const
{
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

QList<MAV_CMD> FirmwarePlugin::supportedMissionCommands(int /*vehicleClass*/) const
{
    return {};
}

QString FirmwarePlugin::hobbsMeter(Vehicle * /*vehicle*/) const
{
    return QStringLiteral("Not Supported");
}

// ---- Per-vehicle answers and presentation

QString FirmwarePlugin::vehicleImageOpaque(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOpaque.svg");
}

QString FirmwarePlugin::vehicleImageOutline(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/vehicleArrowOutline.svg");
}

namespace {

void fillIndicatorList(QVariantList &list, std::initializer_list<const char *> urls)
{
    if (list.isEmpty()) {
        for (const char *url : urls) {
            list.append(QVariant::fromValue(QUrl::fromUserInput(QString::fromLatin1(url))));
        }
    }
}

} // namespace

const QVariantList &FirmwarePlugin::toolIndicators(const Vehicle * /*vehicle*/)
{
    fillIndicatorList(_toolIndicatorList, {
        "qrc:/qml/Zavolta/Controls/FlightModeIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/VehicleGPSIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/GPSResilienceIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/TelemetryRSSIIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/RCRSSIIndicator.qml",
        "qrc:/qml/Zavolta/Controls/BatteryIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/RemoteIDIndicator.qml",
        "qrc:/qml/Zavolta/Toolbar/GimbalIndicator.qml",
    });
    return _toolIndicatorList;
}

const QVariantList &FirmwarePlugin::modeIndicators(const Vehicle * /*vehicle*/)
{
    fillIndicatorList(_modeIndicatorList, {
        "qrc:/qml/Zavolta/Toolbar/MultiVehicleSelector.qml",
        "qrc:/qml/Zavolta/Toolbar/LinkIndicator.qml",
    });
    return _modeIndicatorList;
}

int FirmwarePlugin::versionCompare(const Vehicle *vehicle, int major, int minor, int patch) const
{
    const int own[] = {vehicle->firmwareMajorVersion(), vehicle->firmwareMinorVersion(),
                       vehicle->firmwarePatchVersion()};
    const int other[] = {major, minor, patch};
    for (int i = 0; i < 3; ++i) {
        if (own[i] != other[i]) {
            return own[i] > other[i] ? 1 : -1;
        }
    }
    return 0;
}

int FirmwarePlugin::versionCompare(const Vehicle *vehicle, const QString &compare) const
{
    const QStringList parts = compare.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        qCWarning(FirmwarePluginLog) << "Error parsing version number: wrong format";
        return -1;
    }
    // A part that is not a number counts as 0.
    return versionCompare(vehicle, parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}
