#include "PX4FirmwarePlugin.h"

#include "Vehicle.h"

namespace {

// PX4's custom mode: main mode in the third byte, sub mode of the auto modes in the fourth.
constexpr uint32_t px4Mode(uint32_t mainMode, uint32_t subMode = 0)
{
    return (mainMode << 16) | (subMode << 24);
}

const QString kManual = QStringLiteral("Manual");
const QString kStabilized = QStringLiteral("Stabilized");
const QString kAcro = QStringLiteral("Acro");
const QString kAltitude = QStringLiteral("Altitude");
const QString kOffboard = QStringLiteral("Offboard");
const QString kPosition = QStringLiteral("Position");
const QString kReady = QStringLiteral("Ready");
const QString kTakeoff = QStringLiteral("Takeoff");
const QString kHold = QStringLiteral("Hold");
const QString kMission = QStringLiteral("Mission");
const QString kReturn = QStringLiteral("Return");
const QString kLand = QStringLiteral("Land");
const QString kFollowMe = QStringLiteral("Follow Me");
const QString kPrecisionLand = QStringLiteral("Precision Land");

constexpr uint32_t kCapabilities = FirmwarePlugin::SetFlightModeCapability | FirmwarePlugin::PauseVehicleCapability |
                                   FirmwarePlugin::GuidedModeCapability | FirmwarePlugin::OrbitModeCapability |
                                   FirmwarePlugin::TakeoffVehicleCapability | FirmwarePlugin::ROIModeCapability |
                                   FirmwarePlugin::ChangeHeadingCapability;

} // namespace

PX4FirmwarePlugin::PX4FirmwarePlugin(QObject *parent)
    : FirmwarePlugin(parent)
{
    // name, standard mode, custom mode, canBeSet, advanced, fixedWing, multiRotor
    _updateFlightModeList({
        {kManual, 0, px4Mode(1), true, false, true, true},
        {kStabilized, 0, px4Mode(7), true, false, true, true},
        {kAcro, 0, px4Mode(5), true, true, true, true},
        {kAltitude, 0, px4Mode(2), true, false, true, true},
        {kOffboard, 0, px4Mode(6), true, true, true, true},
        {kPosition, 0, px4Mode(3), true, false, true, true},
        {kReady, 0, px4Mode(4, 1), false, false, true, true},
        {kTakeoff, 0, px4Mode(4, 2), true, false, true, true},
        {kHold, 0, px4Mode(4, 3), true, false, true, true},
        {kMission, 0, px4Mode(4, 4), true, false, true, true},
        {kReturn, 0, px4Mode(4, 5), true, false, true, true},
        {kLand, 0, px4Mode(4, 6), true, false, true, true},
        {kFollowMe, 0, px4Mode(4, 8), true, false, false, true},
        {kPrecisionLand, 0, px4Mode(4, 9), true, false, false, true},
    });
}

bool PX4FirmwarePlugin::hasCapabilities(const Vehicle * /*vehicle*/, uint32_t capabilities) const
{
    return (capabilities & kCapabilities) == capabilities;
}

QStringList PX4FirmwarePlugin::flightModes(Vehicle * /*vehicle*/) const
{
    return _flightModesFromTable();
}

bool PX4FirmwarePlugin::setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    return _setFlightModeFromTable(flightMode, baseMode, customMode);
}

QString PX4FirmwarePlugin::pauseFlightMode() const
{
    return kHold;
}

QString PX4FirmwarePlugin::missionFlightMode() const
{
    return kMission;
}

QString PX4FirmwarePlugin::rtlFlightMode() const
{
    return kReturn;
}

QString PX4FirmwarePlugin::landFlightMode() const
{
    return kLand;
}

QString PX4FirmwarePlugin::takeoffFlightMode() const
{
    return kTakeoff;
}

QString PX4FirmwarePlugin::stabilizedFlightMode() const
{
    return kStabilized;
}

QString PX4FirmwarePlugin::takeControlFlightMode() const
{
    return kPosition;
}

QString PX4FirmwarePlugin::gotoFlightMode() const
{
    return kHold;
}

QString PX4FirmwarePlugin::followFlightMode() const
{
    return kFollowMe;
}

bool PX4FirmwarePlugin::isGuidedMode(const Vehicle *vehicle) const
{
    const QString mode = vehicle->flightMode();
    return mode == kHold || mode == kTakeoff || mode == kLand;
}

// PX4 sends the main and sub mode, the upper half of the heartbeat's custom mode.
uint32_t PX4FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    return uint32_t(highLatencyCustomMode) << 16;
}

void PX4FirmwarePlugin::pauseVehicle(Vehicle *vehicle)
{
    vehicle->setFlightMode(pauseFlightMode());
}

void PX4FirmwarePlugin::guidedModeRTL(Vehicle *vehicle, bool /*smartRTL*/)
{
    vehicle->setFlightMode(rtlFlightMode());
}

void PX4FirmwarePlugin::guidedModeLand(Vehicle *vehicle)
{
    vehicle->setFlightMode(landFlightMode());
}

void PX4FirmwarePlugin::startMission(Vehicle *vehicle)
{
    vehicle->setFlightMode(missionFlightMode());
}
