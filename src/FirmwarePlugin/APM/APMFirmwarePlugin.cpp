#include "APMFirmwarePlugin.h"

#include "Vehicle.h"

namespace {

const QString kStabilize = QStringLiteral("Stabilize");
const QString kAuto = QStringLiteral("Auto");
const QString kGuided = QStringLiteral("Guided");
const QString kRtl = QStringLiteral("RTL");
const QString kLand = QStringLiteral("Land");
const QString kBrake = QStringLiteral("Brake");
const QString kSmartRtl = QStringLiteral("Smart RTL");
const QString kFollow = QStringLiteral("Follow");

constexpr uint32_t kCapabilities = FirmwarePlugin::SetFlightModeCapability | FirmwarePlugin::PauseVehicleCapability |
                                   FirmwarePlugin::GuidedModeCapability | FirmwarePlugin::TakeoffVehicleCapability |
                                   FirmwarePlugin::ROIModeCapability | FirmwarePlugin::ChangeHeadingCapability |
                                   FirmwarePlugin::GuidedTakeoffCapability;

} // namespace

APMFirmwarePlugin::APMFirmwarePlugin(QObject *parent)
    : FirmwarePlugin(parent)
{
    // The copter's mode numbers; name, standard mode, custom mode, canBeSet, advanced, fixedWing, multiRotor
    _updateFlightModeList({
        {kStabilize, 0, 0, true, false, false, true},
        {QStringLiteral("Acro"), 0, 1, true, true, false, true},
        {QStringLiteral("Altitude Hold"), 0, 2, true, false, false, true},
        {kAuto, 0, 3, true, false, false, true},
        {kGuided, 0, 4, true, false, false, true},
        {QStringLiteral("Loiter"), 0, 5, true, false, false, true},
        {kRtl, 0, 6, true, false, false, true},
        {QStringLiteral("Circle"), 0, 7, true, false, false, true},
        {kLand, 0, 9, true, false, false, true},
        {QStringLiteral("Drift"), 0, 11, true, true, false, true},
        {QStringLiteral("Sport"), 0, 13, true, true, false, true},
        {QStringLiteral("Position Hold"), 0, 16, true, false, false, true},
        {kBrake, 0, 17, true, false, false, true},
        {kSmartRtl, 0, 21, true, false, false, true},
        {kFollow, 0, 23, true, false, false, true},
    });
}

bool APMFirmwarePlugin::hasCapabilities(const Vehicle * /*vehicle*/, uint32_t capabilities) const
{
    return (capabilities & kCapabilities) == capabilities;
}

QStringList APMFirmwarePlugin::flightModes(Vehicle * /*vehicle*/) const
{
    QStringList names;
    for (const FirmwareFlightMode &mode : _flightModeList) {
        if (mode.canBeSet) {
            names << mode.mode_name;
        }
    }
    return names;
}

bool APMFirmwarePlugin::setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const
{
    return _setFlightModeFromTable(flightMode, baseMode, customMode);
}

QString APMFirmwarePlugin::pauseFlightMode() const
{
    return kBrake;
}

QString APMFirmwarePlugin::missionFlightMode() const
{
    return kAuto;
}

QString APMFirmwarePlugin::rtlFlightMode() const
{
    return kRtl;
}

QString APMFirmwarePlugin::smartRTLFlightMode() const
{
    return kSmartRtl;
}

QString APMFirmwarePlugin::landFlightMode() const
{
    return kLand;
}

QString APMFirmwarePlugin::takeoffFlightMode() const
{
    return kGuided;
}

QString APMFirmwarePlugin::stabilizedFlightMode() const
{
    return kStabilize;
}

QString APMFirmwarePlugin::gotoFlightMode() const
{
    return kGuided;
}

QString APMFirmwarePlugin::followFlightMode() const
{
    return kFollow;
}

bool APMFirmwarePlugin::isGuidedMode(const Vehicle *vehicle) const
{
    return vehicle->flightMode() == kGuided;
}

void APMFirmwarePlugin::pauseVehicle(Vehicle *vehicle)
{
    vehicle->setFlightMode(pauseFlightMode());
}

void APMFirmwarePlugin::guidedModeRTL(Vehicle *vehicle, bool smartRTL)
{
    vehicle->setFlightMode(smartRTL ? smartRTLFlightMode() : rtlFlightMode());
}

void APMFirmwarePlugin::guidedModeLand(Vehicle *vehicle)
{
    vehicle->setFlightMode(landFlightMode());
}
