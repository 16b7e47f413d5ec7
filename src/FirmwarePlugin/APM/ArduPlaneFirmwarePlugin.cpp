/*
 * Supplies the plane-specific answers for fixed wing and VTOL alike: mode numbers, mode names for
 * common actions, and older parameter names. The constructor installs one mode table and links the
 * vehicle-neutral modes to plane numbers, and the mode-name methods go by those same numbers. The
 * tables are built once and shared by the objects of this class.
 */
#include "ArduPlaneFirmwarePlugin.h"

namespace {
namespace PlaneMode {

constexpr uint32_t kStabilize = 2;
constexpr uint32_t kAuto = 10;
constexpr uint32_t kRtl = 11;
constexpr uint32_t kLoiter = 12;
constexpr uint32_t kTakeoff = 13;
constexpr uint32_t kGuided = 15;

} // namespace PlaneMode
} // namespace

ArduPlaneFirmwarePlugin::ArduPlaneFirmwarePlugin(QObject *parent)
    : APMFirmwarePlugin(parent)
{
    // The QuadPlane rows sit in the same list as the fixed-wing ones, so this table does not
    // depend on which kind of plane the object serves.
    static const QList<FirmwareFlightMode> s_modes = _modeTable({
        {0, tr("Manual")},
        {1, tr("Circle")},
        {2, tr("Stabilize")},
        {3, tr("Training")},
        {4, tr("Acro")},
        {5, tr("FBW A")},
        {6, tr("FBW B")},
        {7, tr("Cruise")},
        {8, tr("Autotune")},
        {10, tr("Auto")},
        {11, tr("RTL")},
        {12, tr("Loiter")},
        {13, tr("Takeoff")},
        {14, tr("Avoid ADSB")},
        {15, tr("Guided")},
        {16, tr("Initializing")},
        {17, tr("QuadPlane Stabilize")},
        {18, tr("QuadPlane Hover")},
        {19, tr("QuadPlane Loiter")},
        {20, tr("QuadPlane Land")},
        {21, tr("QuadPlane RTL")},
        {22, tr("QuadPlane AutoTune")},
        {23, tr("QuadPlane Acro")},
        {24, tr("Thermal")},
        {25, tr("Loiter to QLand")},
        {26, tr("Autoland")},
    });
    _installFlightModes(s_modes, true, true);
    // The plane table has no Smart RTL row, so that request is mapped to plain RTL, number 11, and
    // still has a valid target.
    _setGenericModes({
        {APMCustomMode::AUTO, PlaneMode::kAuto},
        {APMCustomMode::GUIDED, PlaneMode::kGuided},
        {APMCustomMode::RTL, PlaneMode::kRtl},
        {APMCustomMode::SMART_RTL, PlaneMode::kRtl},
    });
}

QString ArduPlaneFirmwarePlugin::pauseFlightMode() const
{
    return _modeNameOr(PlaneMode::kLoiter, tr("Loiter"));
}

QString ArduPlaneFirmwarePlugin::takeoffFlightMode() const
{
    // Planes have a takeoff mode of their own, 13, whereas the copter class answers with its
    // guided mode.
    return _modeNameOr(PlaneMode::kTakeoff, tr("Takeoff"));
}

QString ArduPlaneFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeNameOr(PlaneMode::kStabilize, tr("Stabilize"));
}

QString ArduPlaneFirmwarePlugin::offlineEditingParameterFile(Vehicle * /*vehicle*/) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Plane.OfflineEditing.params");
}

QString ArduPlaneFirmwarePlugin::autoDisarmParameter(Vehicle * /*vehicle*/)
{
    return QStringLiteral("LAND_DISARMDELAY");
}

const FirmwarePlugin::ParameterRenameTable &ArduPlaneFirmwarePlugin::parameterRenameTable() const
{
    static const ParameterRenameTable s_table = [] {
        ParameterRenameTable table;
        // Read as major 4, minor 5: the newer AIRSPEED_MIN leads to the older ARSPD_FBW_MIN.
        table[4][5][QStringLiteral("AIRSPEED_MIN")] = QStringLiteral("ARSPD_FBW_MIN");
        table[4][5][QStringLiteral("AIRSPEED_MAX")] = QStringLiteral("ARSPD_FBW_MAX");
        return table;
    }();
    return s_table;
}
