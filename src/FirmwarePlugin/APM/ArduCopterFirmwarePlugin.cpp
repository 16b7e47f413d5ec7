/*
 * Supplies the copter-specific answers that the generic APM code asks for: the mode numbers, which
 * of them serve for pause, landing or follow, and the older names of parameters. The constructor
 * builds the mode table and hands it to the base class, and the mode-name methods then go by
 * number through _modeNameOr. Landing goes one step further and starts a wait for the mode change.
 * Apart from tables built on first use, nothing is stored here.
 */
#include "ArduCopterFirmwarePlugin.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {
namespace CopterMode {

// Each number here has a row in the constructor's table, and the two must stay in step. The
// numbering belongs to copters: 6 is RTL here but Follow on a rover.
constexpr uint32_t kStabilize = 0;
constexpr uint32_t kAuto = 3;
constexpr uint32_t kGuided = 4;
constexpr uint32_t kLoiter = 5;
constexpr uint32_t kRtl = 6;
constexpr uint32_t kLand = 9;
constexpr uint32_t kBrake = 17;
constexpr uint32_t kSmartRtl = 21;
constexpr uint32_t kFollow = 23;

} // namespace CopterMode
} // namespace

ArduCopterFirmwarePlugin::ArduCopterFirmwarePlugin(QObject *parent)
    : APMFirmwarePlugin(parent)
{
    // Built by the first object and shared by later ones, so the translated names keep the
    // language in force at that moment.
    static const QList<FirmwareFlightMode> s_modes = _modeTable({
            {0, tr("Stabilize")},     {1, tr("Acro")},           {2, tr("Altitude Hold")}, {3, tr("Auto")},
            {4, tr("Guided")},        {5, tr("Loiter")},         {6, tr("RTL")},           {7, tr("Circle")},
            {9, tr("Land")},          {11, tr("Drift")},         {13, tr("Sport")},        {14, tr("Flip")},
            {15, tr("Autotune")},     {16, tr("Position Hold")}, {17, tr("Brake")},        {18, tr("Throw")},
            {19, tr("Avoid ADSB")},   {20, tr("Guided No GPS")}, {21, tr("Smart RTL")},    {22, tr("Flow Hold")},
            {23, tr("Follow")},       {24, tr("ZigZag")},        {25, tr("SystemID")},     {26, tr("AutoRotate")},
            {27, tr("AutoRTL")},      {28, tr("Turtle")},
    });
    _installFlightModes(s_modes, false, true);
    // Maps the vehicle-neutral modes to copter numbers; Smart RTL has a number of its own here,
    // 21.
    _setGenericModes({
        {APMCustomMode::AUTO, CopterMode::kAuto},
        {APMCustomMode::GUIDED, CopterMode::kGuided},
        {APMCustomMode::RTL, CopterMode::kRtl},
        {APMCustomMode::SMART_RTL, CopterMode::kSmartRtl},
    });
}

QString ArduCopterFirmwarePlugin::pauseFlightMode() const
{
    return _modeNameOr(CopterMode::kBrake, tr("Brake"));
}

QString ArduCopterFirmwarePlugin::landFlightMode() const
{
    return _modeNameOr(CopterMode::kLand, tr("Land"));
}

QString ArduCopterFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeNameOr(CopterMode::kStabilize, tr("Stabilize"));
}

QString ArduCopterFirmwarePlugin::takeControlFlightMode() const
{
    return _modeNameOr(CopterMode::kLoiter, tr("Loiter"));
}

QString ArduCopterFirmwarePlugin::followFlightMode() const
{
    return _modeNameOr(CopterMode::kFollow, tr("Follow"));
}

void ArduCopterFirmwarePlugin::guidedModeLand(Vehicle *vehicle)
{
    // No callback is passed, so the outcome of the wait is not reported back. A vehicle already in
    // this mode gets no new request.
    setFlightModeAndWait(vehicle, landFlightMode());
}

bool ArduCopterFirmwarePlugin::coaxialMotors(Vehicle * /*vehicle*/) const
{
    return coaxialFrame();
}

bool ArduCopterFirmwarePlugin::xConfigMotors(Vehicle *vehicle) const
{
    // Any non-zero FRAME answers true, so 1 and 3 give the same result. The value is read on each
    // call, so a change shows without a restart.
    return vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME"))->rawValue().toInt() != 0;
}

QString ArduCopterFirmwarePlugin::offlineEditingParameterFile(Vehicle * /*vehicle*/) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Copter.OfflineEditing.params");
}

QString ArduCopterFirmwarePlugin::autoDisarmParameter(Vehicle * /*vehicle*/)
{
    return QStringLiteral("DISARM_DELAY");
}

const FirmwarePlugin::ParameterRenameTable &ArduCopterFirmwarePlugin::parameterRenameTable() const
{
    // Keyed by major version, then minor version, then the newer name, which leads to the older
    // one. The static keeps the returned reference valid after the call.
    static const ParameterRenameTable s_table = [] {
        ParameterRenameTable table;
        QMap<QString, QString> &minor6 = table[3][6];
        minor6[QStringLiteral("BATT_AMP_PERVLT")] = QStringLiteral("BATT_AMP_PERVOL");
        minor6[QStringLiteral("BATT2_AMP_PERVLT")] = QStringLiteral("BATT2_AMP_PERVOL");
        minor6[QStringLiteral("BATT_LOW_MAH")] = QStringLiteral("FS_BATT_MAH");
        minor6[QStringLiteral("BATT_LOW_VOLT")] = QStringLiteral("FS_BATT_VOLTAGE");
        minor6[QStringLiteral("BATT_FS_LOW_ACT")] = QStringLiteral("FS_BATT_ENABLE");
        minor6[QStringLiteral("PSC_ACCZ_P")] = QStringLiteral("ACCEL_Z_P");
        minor6[QStringLiteral("PSC_ACCZ_I")] = QStringLiteral("ACCEL_Z_I");
        QMap<QString, QString> &minor7 = table[3][7];
        minor7[QStringLiteral("BATT_ARM_VOLT")] = QStringLiteral("ARMING_VOLT_MIN");
        minor7[QStringLiteral("BATT2_ARM_VOLT")] = QStringLiteral("ARMING_VOLT2_MIN");
        // Covers channels 7 to 12; channel 7, for example, maps RC7_OPTION to CH7_OPT.
        for (int channel = 7; channel <= 12; ++channel) {
            minor7[QStringLiteral("RC%1_OPTION").arg(channel)] = QStringLiteral("CH%1_OPT").arg(channel);
        }
        minor7[QStringLiteral("TUNE_MAX")] = QStringLiteral("TUNE_LOW");
        return table;
    }();
    return s_table;
}
