#pragma once

#include <QtCore/QObject>

class ADSBVehicleManagerSettings;
class APMMavlinkStreamRateSettings;
class AppSettings;
class BrandImageSettings;
class FirmwareUpgradeSettings;
class FlightMapSettings;
class MavlinkSettings;
class UnitsSettings;

// Owns the application's settings groups. Code reaches a setting as
//     SettingsManager::instance()->appSettings()->savePath()
// and QML through the group properties below.
//
// Adding a group:
//   1. json/<Name>.SettingsGroup.json with the group's metadata, listed in src/Settings/CMakeLists.txt;
//   2. the class (src/Settings/<Class>.h/.cpp, listed there too) deriving from SettingsGroup: its constructor
//      calls SettingsGroup(name, settings group, parent) and _registerQmlType<Class>("Class"), then migrates
//      old keys; one Fact* property and accessor per setting;
//   3. here: a forward declaration, the property, the accessor, the member, and its line in init() at the
//      group's place in the creation order.
class SettingsManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("ADSBVehicleManagerSettings.h")
    Q_MOC_INCLUDE("APMMavlinkStreamRateSettings.h")
    Q_MOC_INCLUDE("AppSettings.h")
    Q_MOC_INCLUDE("BrandImageSettings.h")
    Q_MOC_INCLUDE("FirmwareUpgradeSettings.h")
    Q_MOC_INCLUDE("FlightMapSettings.h")
    Q_MOC_INCLUDE("MavlinkSettings.h")
    Q_MOC_INCLUDE("UnitsSettings.h")


    Q_PROPERTY(ADSBVehicleManagerSettings *adsbVehicleManagerSettings READ adsbVehicleManagerSettings CONSTANT)
    Q_PROPERTY(APMMavlinkStreamRateSettings *apmMavlinkStreamRateSettings READ apmMavlinkStreamRateSettings CONSTANT)
    Q_PROPERTY(AppSettings *appSettings READ appSettings CONSTANT)
    Q_PROPERTY(BrandImageSettings *brandImageSettings READ brandImageSettings CONSTANT)
    Q_PROPERTY(FirmwareUpgradeSettings *firmwareUpgradeSettings READ firmwareUpgradeSettings CONSTANT)
    Q_PROPERTY(FlightMapSettings *flightMapSettings READ flightMapSettings CONSTANT)
    Q_PROPERTY(UnitsSettings *unitsSettings READ unitsSettings CONSTANT)
    Q_PROPERTY(MavlinkSettings *mavlinkSettings READ mavlinkSettings CONSTANT)

public:
    /// The one manager, created on the first call; destroyed with the application object (a later call then
    /// makes a fresh, empty manager) and gone for good at process exit (nullptr then).
    static SettingsManager *instance();
    static void registerQmlTypes();

    /// Creates the groups, in their fixed order. Called once, first thing in the application's initialisation.
    void init();

    // Each nullptr before init().
    ADSBVehicleManagerSettings *adsbVehicleManagerSettings() const { return _adsbVehicleManagerSettings; }
    APMMavlinkStreamRateSettings *apmMavlinkStreamRateSettings() const { return _apmMavlinkStreamRateSettings; }
    AppSettings *appSettings() const { return _appSettings; }
    BrandImageSettings *brandImageSettings() const { return _brandImageSettings; }
    FirmwareUpgradeSettings *firmwareUpgradeSettings() const { return _firmwareUpgradeSettings; }
    FlightMapSettings *flightMapSettings() const { return _flightMapSettings; }
    UnitsSettings *unitsSettings() const { return _unitsSettings; }
    MavlinkSettings *mavlinkSettings() const { return _mavlinkSettings; }

private:
    SettingsManager();
    ~SettingsManager() override;

    friend class SettingsManagerHolder;

    void _installUnitsOptionProvider();

    ADSBVehicleManagerSettings *_adsbVehicleManagerSettings = nullptr;
    APMMavlinkStreamRateSettings *_apmMavlinkStreamRateSettings = nullptr;
    AppSettings *_appSettings = nullptr;
    BrandImageSettings *_brandImageSettings = nullptr;
    FirmwareUpgradeSettings *_firmwareUpgradeSettings = nullptr;
    FlightMapSettings *_flightMapSettings = nullptr;
    UnitsSettings *_unitsSettings = nullptr;
    MavlinkSettings *_mavlinkSettings = nullptr;
};
