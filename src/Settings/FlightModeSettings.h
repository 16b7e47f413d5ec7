/*
 * Offers the flight mode settings as Facts, with one list of hidden modes for each pairing of two
 * autopilot families and six vehicle classes. The lists are independent, so hiding a mode for one
 * vehicle class does not hide it for another. The class only hands out the facts: splitting a list
 * into mode names is up to its reader.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The flight modes hidden from the flight-mode menu, per autopilot and vehicle class (keys "px4HiddenFlightModes"
// or "apmHiddenFlightModes" followed by the vehicle class; mode names separated by ","), the mode-change
// confirmation and the display of mode names in Chinese.
class FlightModeSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *px4HiddenFlightModesMultiRotor READ px4HiddenFlightModesMultiRotor CONSTANT)
    Q_PROPERTY(Fact *px4HiddenFlightModesFixedWing READ px4HiddenFlightModesFixedWing CONSTANT)
    Q_PROPERTY(Fact *px4HiddenFlightModesVTOL READ px4HiddenFlightModesVTOL CONSTANT)
    Q_PROPERTY(Fact *px4HiddenFlightModesRoverBoat READ px4HiddenFlightModesRoverBoat CONSTANT)
    Q_PROPERTY(Fact *px4HiddenFlightModesSub READ px4HiddenFlightModesSub CONSTANT)
    Q_PROPERTY(Fact *px4HiddenFlightModesAirship READ px4HiddenFlightModesAirship CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesMultiRotor READ apmHiddenFlightModesMultiRotor CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesFixedWing READ apmHiddenFlightModesFixedWing CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesVTOL READ apmHiddenFlightModesVTOL CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesRoverBoat READ apmHiddenFlightModesRoverBoat CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesSub READ apmHiddenFlightModesSub CONSTANT)
    Q_PROPERTY(Fact *apmHiddenFlightModesAirship READ apmHiddenFlightModesAirship CONSTANT)
    Q_PROPERTY(Fact *requireModeChangeConfirmation READ requireModeChangeConfirmation CONSTANT)
    Q_PROPERTY(Fact *flightModeDisplayMode READ flightModeDisplayMode CONSTANT)

public:
    explicit FlightModeSettings(QObject *parent = nullptr);

    // The name is a prefix plus a vehicle class, here "px4HiddenFlightModes" + "MultiRotor", so
    // code that knows both parts can compose it. The spelling of the suffix is therefore part of
    // the contract. The value is one string: "Hold,Land" means two modes, and a mode name cannot
    // itself contain a comma.
    Fact *px4HiddenFlightModesMultiRotor() { return _settingsFact(QStringLiteral("px4HiddenFlightModesMultiRotor")); }
    Fact *px4HiddenFlightModesFixedWing() { return _settingsFact(QStringLiteral("px4HiddenFlightModesFixedWing")); }
    Fact *px4HiddenFlightModesVTOL() { return _settingsFact(QStringLiteral("px4HiddenFlightModesVTOL")); }
    Fact *px4HiddenFlightModesRoverBoat() { return _settingsFact(QStringLiteral("px4HiddenFlightModesRoverBoat")); }
    Fact *px4HiddenFlightModesSub() { return _settingsFact(QStringLiteral("px4HiddenFlightModesSub")); }
    Fact *px4HiddenFlightModesAirship() { return _settingsFact(QStringLiteral("px4HiddenFlightModesAirship")); }
    // Same six suffixes as the px4 series; a further vehicle class needs a getter and a property
    // in both series.
    Fact *apmHiddenFlightModesMultiRotor() { return _settingsFact(QStringLiteral("apmHiddenFlightModesMultiRotor")); }
    Fact *apmHiddenFlightModesFixedWing() { return _settingsFact(QStringLiteral("apmHiddenFlightModesFixedWing")); }
    Fact *apmHiddenFlightModesVTOL() { return _settingsFact(QStringLiteral("apmHiddenFlightModesVTOL")); }
    Fact *apmHiddenFlightModesRoverBoat() { return _settingsFact(QStringLiteral("apmHiddenFlightModesRoverBoat")); }
    Fact *apmHiddenFlightModesSub() { return _settingsFact(QStringLiteral("apmHiddenFlightModesSub")); }
    Fact *apmHiddenFlightModesAirship() { return _settingsFact(QStringLiteral("apmHiddenFlightModesAirship")); }
    // Unlike the lists above, this and the next setting apply to all autopilots and vehicle
    // classes alike, so their names carry no prefix or suffix.
    Fact *requireModeChangeConfirmation() { return _settingsFact(QStringLiteral("requireModeChangeConfirmation")); }
    Fact *flightModeDisplayMode() { return _settingsFact(QStringLiteral("flightModeDisplayMode")); }
};
