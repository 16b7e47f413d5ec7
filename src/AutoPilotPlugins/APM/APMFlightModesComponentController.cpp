/*
 * Turns live RC channel values and the vehicle's mode parameters into the state the flight modes
 * page shows. The constructor picks the parameter names, reads the simple and super-simple
 * bitmasks and only then connects the signals, so loading the state writes nothing back. After
 * that, an RC update recomputes the active slot and the switch options, while a change of the
 * overall simple mode rewrites both masks. Edits of a single slot go straight to the parameter
 * through _setBit().
 */
#include "APMFlightModesComponentController.h"
#include "VehicleComponent.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <iterator>

ZVT_LOGGING_CATEGORY(APMFlightModesComponentControllerLog,
                     "zvt.autopilotplugins.apm.apmflightmodescomponentcontroller")

namespace {

constexpr int kModeSlots = 6;
// Eleven channels from index 5 end at index 15, so the options cover channels 6 to 16.
constexpr int kOptionChannels = 11;
// The first option channel is channel 6 (array index 5).
constexpr int kFirstOptionIndex = 5;
constexpr int kOptionHighPwm = 1800;
// One bit for each of the six slots, bits 0 to 5: 1+2+4+8+16+32 = 63. It has to change together
// with kModeSlots.
constexpr int kAllSlotsMask = 63;
// Upper PWM bounds of the mode slots 1..5; above the last is slot 6.
constexpr int kSlotBounds[] = {1230, 1360, 1490, 1620, 1749};

} // namespace

APMFlightModesComponentController::APMFlightModesComponentController(QObject *parent)
    : FactPanelController(parent)
    , _simpleModeNames{tr("Off"), tr("Simple"), tr("Super-Simple"), tr("Custom")}
{
    // MODE1 decides the naming for the whole object: if it exists, the slots are MODE1 to MODE6
    // with MODE_CH, otherwise FLTMODE1 to FLTMODE6 with FLTMODE_CH.
    const bool modeParams = parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("MODE1"));
    _modeParamPrefix = modeParams ? QStringLiteral("MODE") : QStringLiteral("FLTMODE");
    _modeChannelParam = modeParams ? QStringLiteral("MODE_CH") : QStringLiteral("FLTMODE_CH");
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("SIMPLE"))) {
        _simpleModeFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("SIMPLE"));
    }
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("SUPER_SIMPLE"))) {
        _superSimpleModeFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("SUPER_SIMPLE"));
    }
    // Both masks are needed; with only one present the feature counts as unsupported and the mode
    // signal below stays unconnected.
    _simpleModesSupported = _simpleModeFact && _superSimpleModeFact;

    // The lists get their six entries before _setupSimpleModeEnabled() runs, because it assigns by
    // index and cannot extend them.
    for (int i = 0; i < kModeSlots; ++i) {
        _simpleModeEnabled.append(false);
        _superSimpleModeEnabled.append(false);
    }
    if (_simpleModesSupported) {
        _setupSimpleModeEnabled();
        const uint simple = _simpleModeFact->rawValue().toUInt() & 0xFF;
        const uint superSimple = _superSimpleModeFact->rawValue().toUInt() & 0xFF;
        // The overall mode is derived from the masks: 0 and 0 is Standard, 63 and 0 is Simple, 0
        // and 63 is Super-Simple. Anything else, such as 5 and 0, is Custom. _simpleMode is set
        // directly, without its signal.
        if (simple == 0 && superSimple == 0) {
            _simpleMode = SimpleModeStandard;
        } else if (simple == 0 && superSimple == kAllSlotsMask) {
            _simpleMode = SimpleModeSuperSimple;
        } else if (simple == kAllSlotsMask && superSimple == 0) {
            _simpleMode = SimpleModeSimple;
        } else {
            _simpleMode = SimpleModeCustom;
        }
        (void)connect(this, &APMFlightModesComponentController::simpleModeChanged, this,
                      &APMFlightModesComponentController::_updateSimpleParamsFromSimpleMode);
    }

    QStringList modeNames;
    for (int i = 1; i <= kModeSlots; ++i) {
        modeNames << _modeParamPrefix + QString::number(i);
    }
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    // RC updates are followed only when all six slot parameters exist. Otherwise the option list
    // stays empty and the active slot stays 0. The list is filled before connecting because the
    // handler writes its entries by index.
    if (vehicle && _allParametersExists(VehicleComponent::kDefaultComponentId, modeNames)) {
        for (int i = 0; i < kOptionChannels; ++i) {
            _channelOptionEnabled.append(false);
        }
        (void)connect(vehicle, &Vehicle::rcChannelsChanged, this,
                      &APMFlightModesComponentController::_rcChannelsChanged);
    }
}

// The bounds are inclusive and ascending, so the first one not exceeded gives the slot: 1360 is
// slot 2, 1361 is slot 3, and 1750 passes every bound and becomes slot 6.
int APMFlightModesComponentController::modeSlot(int pwm)
{
    if (pwm == -1) {
        return 0;
    }
    for (int slot = 0; slot < int(std::size(kSlotBounds)); ++slot) {
        if (pwm <= kSlotBounds[slot]) {
            return slot + 1;
        }
    }
    return kModeSlots;
}

void APMFlightModesComponentController::_rcChannelsChanged(int channelCount, int *pwmValues)
{
    // Index 4, channel 5, is used when the vehicle has no mode channel parameter. The parameter
    // counts from 1, so a value of 5 also gives index 4, and 0 gives -1, which the range check
    // rejects.
    int channelIndex = 4;
    if (parameterExists(VehicleComponent::kDefaultComponentId, _modeChannelParam)) {
        channelIndex = getParameterFact(VehicleComponent::kDefaultComponentId, _modeChannelParam)->rawValue().toInt() - 1;
    }
    // Leaving here keeps the previous active slot and also the previous switch options.
    if (channelIndex < 0 || channelIndex >= channelCount || channelIndex >= Vehicle::maxRcChannels) {
        return;
    }
    _activeFlightMode = modeSlot(pwmValues[channelIndex]);
    emit activeFlightModeChanged(_activeFlightMode);

    for (int i = 0; i < kOptionChannels; ++i) {
        // The comparison is strict: 1800 is still off, 1801 is on.
        _channelOptionEnabled[i] = pwmValues[i + kFirstOptionIndex] > kOptionHighPwm;
    }
    emit channelOptionEnabledChanged();
}

void APMFlightModesComponentController::setSimpleModeValue(int simpleMode)
{
    // The check stops repeated writes: where simple modes are supported, simpleModeChanged leads
    // to _updateSimpleParamsFromSimpleMode(), which sets both parameters.
    if (simpleMode != _simpleMode) {
        _simpleMode = simpleMode;
        emit simpleModeChanged(_simpleMode);
    }
}

void APMFlightModesComponentController::setSimpleModeEnabled(const QVariantList &enabled)
{
    // Replaces only the cached list; the SIMPLE parameter is written elsewhere, by setSimpleMode()
    // or a change of the overall mode.
    _simpleModeEnabled = enabled;
    emit simpleModeEnabledChanged();
}

void APMFlightModesComponentController::setSuperSimpleModeEnabled(const QVariantList &enabled)
{
    _superSimpleModeEnabled = enabled;
    emit superSimpleModeEnabledChanged();
}

void APMFlightModesComponentController::_setupSimpleModeEnabled()
{
    if (!_simpleModesSupported) {
        return;
    }
    const uint simple = _simpleModeFact->rawValue().toUInt();
    const uint superSimple = _superSimpleModeFact->rawValue().toUInt();
    for (int i = 0; i < kModeSlots; ++i) {
        // Bit i belongs to slot i+1, so a mask of 5 (binary 101) switches on slots 1 and 3.
        _simpleModeEnabled[i] = bool(simple & (1U << i));
        _superSimpleModeEnabled[i] = bool(superSimple & (1U << i));
    }
    emit simpleModeEnabledChanged();
    emit superSimpleModeEnabledChanged();
}

void APMFlightModesComponentController::_updateSimpleParamsFromSimpleMode()
{
    for (int i = 0; i < kModeSlots; ++i) {
        _simpleModeEnabled[i] = false;
        _superSimpleModeEnabled[i] = false;
    }
    emit simpleModeEnabledChanged();
    emit superSimpleModeEnabledChanged();
    // At most one mask becomes 63: Simple gives 63 and 0, Super-Simple gives 0 and 63. Standard
    // and Custom both write 0 to the two parameters.
    _simpleModeFact->setRawValue(_simpleMode == SimpleModeSimple ? kAllSlotsMask : 0);
    _superSimpleModeFact->setRawValue(_simpleMode == SimpleModeSuperSimple ? kAllSlotsMask : 0);
}

void APMFlightModesComponentController::setSimpleMode(int fltModeIndex, bool enabled)
{
    _setBit(_simpleModeFact, fltModeIndex, enabled);
}

void APMFlightModesComponentController::setSuperSimpleMode(int fltModeIndex, bool enabled)
{
    _setBit(_superSimpleModeFact, fltModeIndex, enabled);
}

void APMFlightModesComponentController::_setBit(Fact *fact, int index, bool enabled)
{
    // The fact is null on a vehicle without the parameter, so the call then does nothing.
    if (!fact || index < 0 || index >= kModeSlots) {
        return;
    }
    uint value = fact->rawValue().toUInt();
    // The other slots' bits are kept: from 5, setting index 1 gives 7, and clearing index 0 gives
    // 4.
    if (enabled) {
        value |= 1U << index;
    } else {
        value &= ~(1U << index);
    }
    // The cast keeps the low eight bits, so higher bits in the old value are dropped on writing.
    fact->setRawValue(int(uint8_t(value)));
}

QString APMFlightModesComponentController::flightModeName(int modeNumber) const
{
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    // Negative numbers are turned away before the unsigned comparison below, where -1 would become
    // 4294967295.
    if (!vehicle || !vehicle->firmwarePlugin() || modeNumber < 0) {
        return QString();
    }
    for (const FirmwareFlightMode &mode : vehicle->firmwarePlugin()->flightModeList()) {
        if (mode.custom_mode == uint32_t(modeNumber)) {
            return mode.mode_name;
        }
    }
    return QString();
}
