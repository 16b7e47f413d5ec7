/*
 * Supplies the submarine-specific answers: mode table, capability check, telemetry rates, labels,
 * pictures, toolbar lists and older parameter names. The constructor sets up the modes and the
 * label map, which adjustParameterMetaData later applies to each fact description it is given. The
 * indicator lists are filled on first request into lists held by the object and returned by
 * reference from then on. The rename table is built once for the whole class.
 */
#include "ArduSubFirmwarePlugin.h"

#include "APMSubmarineFactGroup.h"
#include "Vehicle.h"

#include <QtCore/QUrl>

namespace {
namespace SubMode {

constexpr uint32_t kStabilize = 0;
constexpr uint32_t kAuto = 3;
constexpr uint32_t kGuided = 4;
constexpr uint32_t kMotorDetection = 20;
// Bit mask of what hasCapabilities grants; a request with a bit outside it is refused as a whole.
constexpr uint32_t kSubCapabilities = 0x07;

} // namespace SubMode

// Wraps each address as a QUrl inside a QVariant, so that toUrl() on an entry gives the address
// back. The input texts must be Latin-1.
QVariantList urlList(std::initializer_list<const char *> urls)
{
    QVariantList list;
    for (const char *url : urls) {
        list.append(QVariant::fromValue(QUrl::fromUserInput(QString::fromLatin1(url))));
    }
    return list;
}

} // namespace

// The label map is keyed by fact name, not by the text shown. Entries with QString() are
// replacements too: they blank the description of facts such as airSpeed.
ArduSubFirmwarePlugin::ArduSubFirmwarePlugin(QObject *parent)
    : APMFirmwarePlugin(parent)
    , _labelRenames({
          {QStringLiteral("altitudeRelative"), QStringLiteral("Depth")},
          {QStringLiteral("flightTime"), QStringLiteral("Dive Time")},
          {QStringLiteral("altitudeAMSL"), QString()},
          {QStringLiteral("hobbs"), QString()},
          {QStringLiteral("airSpeed"), QString()},
      })
{
    // Manual comes first despite its number 19; rows need no numeric order, because each carries
    // its own number.
    static const QList<FirmwareFlightMode> s_modes = _modeTable({
        {19, tr("Manual")},
        {0, tr("Stabilize")},
        {1, tr("Acro")},
        {2, tr("Depth Hold")},
        {3, tr("Auto")},
        {4, tr("Guided")},
        {7, tr("Circle")},
        {9, tr("Surface")},
        {16, tr("Position Hold")},
        {20, tr("Motor Detection")},
        {21, tr("Surftrak")},
    });
    _installFlightModes(s_modes, false, true);
    // Only Auto and Guided are linked, as the table above has no RTL or Smart RTL row.
    _setGenericModes({
        {APMCustomMode::AUTO, SubMode::kAuto},
        {APMCustomMode::GUIDED, SubMode::kGuided},
    });
}

bool ArduSubFirmwarePlugin::hasCapabilities(const Vehicle * /*vehicle*/, uint32_t capabilities) const
{
    // True only if every requested bit lies in the mask. With 0x07, a request of 0x03 passes, 0x09
    // fails because 0x09 & 0x07 is 0x01, and a request of 0 passes.
    return (capabilities & SubMode::kSubCapabilities) == capabilities;
}

QString ArduSubFirmwarePlugin::motorDetectionFlightMode() const
{
    return _modeNameOr(SubMode::kMotorDetection, tr("Motor Detection"));
}

QString ArduSubFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeNameOr(SubMode::kStabilize, tr("Stabilize"));
}

void ArduSubFirmwarePlugin::requestDataStreams(Vehicle *vehicle)
{
    // Fixed rates, whatever the stream settings say; no watchdog.
    const QList<QPair<int, quint16>> streams = {
        {MAV_DATA_STREAM_RAW_SENSORS, 2}, {MAV_DATA_STREAM_EXTENDED_STATUS, 2}, {MAV_DATA_STREAM_RC_CHANNELS, 2},
        {MAV_DATA_STREAM_POSITION, 3},    {MAV_DATA_STREAM_EXTRA1, 20},         {MAV_DATA_STREAM_EXTRA2, 10},
        {MAV_DATA_STREAM_EXTRA3, 3},
    };
    // One request goes out per stream, in list order, so changing a rate means editing the list
    // above.
    for (const auto &[stream, rate] : streams) {
        vehicle->requestDataStream(stream, rate);
    }
}

void ArduSubFirmwarePlugin::adjustParameterMetaData(MAV_TYPE /*vehicleType*/, FactMetaData *metaData)
{
    if (!metaData) {
        return;
    }
    // The lookup uses the fact's name, so flightTime gets the label Dive Time, while a name not in
    // the map keeps its description. The vehicle type plays no part.
    const auto it = _labelRenames.constFind(metaData->name());
    if (it != _labelRenames.constEnd()) {
        metaData->setShortDescription(it.value());
    }
}

QMap<QString, FactGroup *> ArduSubFirmwarePlugin::firmwareFactGroups(Vehicle *vehicle)
{
    // Each call creates a new group, so a caller should keep the one it received rather than ask
    // again.
    return {{QStringLiteral("apmSubInfo"), new APMSubmarineFactGroup(vehicle)}};
}

QString ArduSubFirmwarePlugin::brandImageIndoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/APM/BrandImageSub");
}

QString ArduSubFirmwarePlugin::brandImageOutdoor(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/APM/BrandImageSub");
}

QString ArduSubFirmwarePlugin::vehicleImageOpaque(const Vehicle * /*vehicle*/) const
{
    return QStringLiteral("/qmlimages/subVehicleArrowOpaque.png");
}

QString ArduSubFirmwarePlugin::vehicleImageOutline(const Vehicle * /*vehicle*/) const
{
    // The same picture serves as opaque and outline version.
    return QStringLiteral("/qmlimages/subVehicleArrowOpaque.png");
}

const QVariantList &ArduSubFirmwarePlugin::toolIndicators(const Vehicle * /*vehicle*/)
{
    // An empty list marks the first call. The base list is not built first, so the sub shows just
    // these two indicators and none for GPS or RC signal.
    if (_toolIndicatorList.isEmpty()) {
        _toolIndicatorList = urlList({"qrc:/qml/Zavolta/Controls/BatteryIndicator.qml",
                                      "qrc:/qml/Zavolta/Toolbar/JoystickIndicator.qml"});
    }
    return _toolIndicatorList;
}

const QVariantList &ArduSubFirmwarePlugin::modeIndicators(const Vehicle * /*vehicle*/)
{
    if (_modeIndicatorList.isEmpty()) {
        _modeIndicatorList = urlList({"qrc:/qml/Zavolta/Toolbar/ModeIndicator.qml",
                                      "qrc:/qml/Zavolta/Toolbar/ArmedIndicator.qml",
                                      "qrc:/qml/Zavolta/Toolbar/MultiVehicleSelector.qml"});
    }
    return _modeIndicatorList;
}

const FirmwarePlugin::ParameterRenameTable &ArduSubFirmwarePlugin::parameterRenameTable() const
{
    static const ParameterRenameTable s_table = [] {
        ParameterRenameTable table;
        QMap<QString, QString> &minor5 = table[3][5];
        // Ten channels with four suffixes give 40 entries; channel 5 with MIN maps SERVO5_MIN to
        // RC5_MIN.
        for (int channel = 5; channel <= 14; ++channel) {
            for (const char *suffix : {"FUNCTION", "MIN", "MAX", "REVERSED"}) {
                minor5[QStringLiteral("SERVO%1_%2").arg(channel).arg(QLatin1String(suffix))] =
                    QStringLiteral("RC%1_%2").arg(channel).arg(QLatin1String(suffix));
            }
        }
        minor5[QStringLiteral("FENCE_ALT_MIN")] = QStringLiteral("FENCE_DEPTH_MAX");
        QMap<QString, QString> &minor6 = table[3][6];
        const QList<QPair<const char *, const char *>> renames = {
            {"BATT_ARM_VOLT", "ARMING_MIN_VOLT"},    {"BATT2_ARM_VOLT", "ARMING_MIN_VOLT2"},
            {"BATT_AMP_PERVLT", "BATT_AMP_PERVOLT"}, {"BATT2_AMP_PERVLT", "BATT2_AMP_PERVOL"},
            {"BATT_LOW_MAH", "FS_BATT_MAH"},         {"BATT_LOW_VOLT", "FS_BATT_VOLTAGE"},
            {"BATT_FS_LOW_ACT", "FS_BATT_ENABLE"},   {"PSC_POSXY_P", "POS_XY_P"},
            {"PSC_POSZ_P", "POS_Z_P"},               {"PSC_VELXY_P", "VEL_XY_P"},
            {"PSC_VELXY_I", "VEL_XY_I"},             {"PSC_VELXY_IMAX", "VEL_XY_IMAX"},
            {"PSC_VELZ_P", "VEL_Z_P"},               {"PSC_ACCZ_I", "ACCEL_Z_I"},
            {"PSC_ACCZ_D", "ACCEL_Z_D"},             {"PSC_ACCZ_P", "ACCEL_Z_P"},
            {"PSC_ACCZ_IMAX", "ACCEL_Z_IMAX"},       {"PSC_ACCZ_FILT", "ACCEL_Z_FILT"},
        };
        // QStringLiteral accepts literals only, so the pairs held as char pointers are converted
        // with fromLatin1.
        for (const auto &[newest, older] : renames) {
            minor6[QString::fromLatin1(newest)] = QString::fromLatin1(older);
        }
        return table;
    }();
    return s_table;
}
