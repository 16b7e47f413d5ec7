/*
 * Supplies the answers for ground and surface vehicles: their mode numbers, the names for pause,
 * stabilized and follow, and older parameter names. The constructor hands the mode table to the
 * base class, and the name methods go by number afterwards. Altitude changes end in a message to
 * the user instead of a command.
 */
#include "ArduRoverFirmwarePlugin.h"

#include "ZvtAppServices.h"

namespace {
namespace RoverMode {

// Rover numbering, not to be mixed with the other classes: 4 is Hold here but Guided on a copter.
constexpr uint32_t kManual = 0;
constexpr uint32_t kHold = 4;
constexpr uint32_t kFollow = 6;
constexpr uint32_t kAuto = 10;
constexpr uint32_t kRtl = 11;
constexpr uint32_t kSmartRtl = 12;
constexpr uint32_t kGuided = 15;

} // namespace RoverMode
} // namespace

ArduRoverFirmwarePlugin::ArduRoverFirmwarePlugin(QObject *parent)
    : APMFirmwarePlugin(parent)
{
    // Numbers 13 and 14 have no row; the list need not be contiguous, since entries carry their
    // number.
    static const QList<FirmwareFlightMode> s_modes = _modeTable({
        {0, tr("Manual")},
        {1, tr("Acro")},
        {2, tr("Learning")},
        {3, tr("Steering")},
        {4, tr("Hold")},
        {5, tr("Loiter")},
        {6, tr("Follow")},
        {7, tr("Simple")},
        {8, tr("Dock")},
        {9, tr("Circle")},
        {10, tr("Auto")},
        {11, tr("RTL")},
        {12, tr("Smart RTL")},
        {15, tr("Guided")},
        {16, tr("Initializing")},
    });
    _installFlightModes(s_modes, false, true);
    _setGenericModes({
        {APMCustomMode::AUTO, RoverMode::kAuto},
        {APMCustomMode::GUIDED, RoverMode::kGuided},
        {APMCustomMode::RTL, RoverMode::kRtl},
        {APMCustomMode::SMART_RTL, RoverMode::kSmartRtl},
    });
}

QString ArduRoverFirmwarePlugin::pauseFlightMode() const
{
    // Pausing means Hold, although the table also has a Loiter row.
    return _modeNameOr(RoverMode::kHold, tr("Hold"));
}

QString ArduRoverFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeNameOr(RoverMode::kManual, tr("Manual"));
}

QString ArduRoverFirmwarePlugin::followFlightMode() const
{
    return _modeNameOr(RoverMode::kFollow, tr("Follow"));
}

bool ArduRoverFirmwarePlugin::supportsNegativeThrust(Vehicle * /*vehicle*/) const
{
    // Overrides the base answer of false, as these vehicles can drive backwards.
    return true;
}

void ArduRoverFirmwarePlugin::guidedModeChangeAltitude(Vehicle * /*vehicle*/, double /*altitudeChange*/,
                                                       bool /*pauseVehicle*/)
{
    // Nothing is sent to the vehicle, and all three arguments are ignored.
    ZvtAppServices::instance()->showAppMessage(tr("Change altitude not supported."));
}

QString ArduRoverFirmwarePlugin::offlineEditingParameterFile(Vehicle * /*vehicle*/) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Rover.OfflineEditing.params");
}

const FirmwarePlugin::ParameterRenameTable &ArduRoverFirmwarePlugin::parameterRenameTable() const
{
    static const ParameterRenameTable s_table = [] {
        ParameterRenameTable table;
        // Major 3, minor 5: the newer BATT_ARM_VOLT leads to the older ARMING_VOLT_MIN.
        table[3][5][QStringLiteral("BATT_ARM_VOLT")] = QStringLiteral("ARMING_VOLT_MIN");
        table[3][5][QStringLiteral("BATT2_ARM_VOLT")] = QStringLiteral("ARMING_VOLT2_MIN");
        return table;
    }();
    return s_table;
}
