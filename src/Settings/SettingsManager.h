#pragma once

#include <QtCore/QObject>

class ADSBVehicleManagerSettings;
class APMMavlinkStreamRateSettings;
class AppSettings;
class AutoConnectSettings;
class BatteryIndicatorSettings;
class BrandImageSettings;
class FirmwareUpgradeSettings;
class FlightMapSettings;
class FlightModeSettings;
class FlyViewSettings;
class GimbalControllerSettings;
class LogViewerSettings;
class MapsSettings;
class MavlinkActionsSettings;
class MavlinkSettings;
class OfflineMapsSettings;
class PlanViewSettings;
class RTKSettings;
class RemoteIDSettings;
class UnitsSettings;
class VideoSettings;
class Viewer3DSettings;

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
    Q_MOC_INCLUDE("AutoConnectSettings.h")
    Q_MOC_INCLUDE("BatteryIndicatorSettings.h")
    Q_MOC_INCLUDE("BrandImageSettings.h")
    Q_MOC_INCLUDE("FirmwareUpgradeSettings.h")
    Q_MOC_INCLUDE("FlightMapSettings.h")
    Q_MOC_INCLUDE("FlightModeSettings.h")
    Q_MOC_INCLUDE("FlyViewSettings.h")
    Q_MOC_INCLUDE("GimbalControllerSettings.h")
    Q_MOC_INCLUDE("LogViewerSettings.h")
    Q_MOC_INCLUDE("MapsSettings.h")
    Q_MOC_INCLUDE("MavlinkActionsSettings.h")
    Q_MOC_INCLUDE("MavlinkSettings.h")
    Q_MOC_INCLUDE("OfflineMapsSettings.h")
    Q_MOC_INCLUDE("PlanViewSettings.h")
    Q_MOC_INCLUDE("RTKSettings.h")
    Q_MOC_INCLUDE("RemoteIDSettings.h")
    Q_MOC_INCLUDE("UnitsSettings.h")
    Q_MOC_INCLUDE("VideoSettings.h")
    Q_MOC_INCLUDE("Viewer3DSettings.h")

    Q_PROPERTY(ADSBVehicleManagerSettings *adsbVehicleManagerSettings READ adsbVehicleManagerSettings CONSTANT)
    Q_PROPERTY(APMMavlinkStreamRateSettings *apmMavlinkStreamRateSettings READ apmMavlinkStreamRateSettings CONSTANT)
    Q_PROPERTY(AppSettings *appSettings READ appSettings CONSTANT)
    Q_PROPERTY(AutoConnectSettings *autoConnectSettings READ autoConnectSettings CONSTANT)
    Q_PROPERTY(BatteryIndicatorSettings *batteryIndicatorSettings READ batteryIndicatorSettings CONSTANT)
    Q_PROPERTY(BrandImageSettings *brandImageSettings READ brandImageSettings CONSTANT)
    Q_PROPERTY(MavlinkActionsSettings *mavlinkActionsSettings READ mavlinkActionsSettings CONSTANT)
    Q_PROPERTY(FirmwareUpgradeSettings *firmwareUpgradeSettings READ firmwareUpgradeSettings CONSTANT)
    Q_PROPERTY(FlightMapSettings *flightMapSettings READ flightMapSettings CONSTANT)
    Q_PROPERTY(FlightModeSettings *flightModeSettings READ flightModeSettings CONSTANT)
    Q_PROPERTY(FlyViewSettings *flyViewSettings READ flyViewSettings CONSTANT)
    Q_PROPERTY(GimbalControllerSettings *gimbalControllerSettings READ gimbalControllerSettings CONSTANT)
    Q_PROPERTY(MapsSettings *mapsSettings READ mapsSettings CONSTANT)
    Q_PROPERTY(OfflineMapsSettings *offlineMapsSettings READ offlineMapsSettings CONSTANT)
    Q_PROPERTY(PlanViewSettings *planViewSettings READ planViewSettings CONSTANT)
    Q_PROPERTY(RemoteIDSettings *remoteIDSettings READ remoteIDSettings CONSTANT)
    Q_PROPERTY(RTKSettings *rtkSettings READ rtkSettings CONSTANT)
    Q_PROPERTY(UnitsSettings *unitsSettings READ unitsSettings CONSTANT)
    Q_PROPERTY(VideoSettings *videoSettings READ videoSettings CONSTANT)
    Q_PROPERTY(MavlinkSettings *mavlinkSettings READ mavlinkSettings CONSTANT)
    Q_PROPERTY(LogViewerSettings *logViewerSettings READ logViewerSettings CONSTANT)
    Q_PROPERTY(Viewer3DSettings *viewer3DSettings READ viewer3DSettings CONSTANT)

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
    AutoConnectSettings *autoConnectSettings() const { return _autoConnectSettings; }
    BatteryIndicatorSettings *batteryIndicatorSettings() const { return _batteryIndicatorSettings; }
    BrandImageSettings *brandImageSettings() const { return _brandImageSettings; }
    MavlinkActionsSettings *mavlinkActionsSettings() const { return _mavlinkActionsSettings; }
    FirmwareUpgradeSettings *firmwareUpgradeSettings() const { return _firmwareUpgradeSettings; }
    FlightMapSettings *flightMapSettings() const { return _flightMapSettings; }
    FlightModeSettings *flightModeSettings() const { return _flightModeSettings; }
    FlyViewSettings *flyViewSettings() const { return _flyViewSettings; }
    GimbalControllerSettings *gimbalControllerSettings() const { return _gimbalControllerSettings; }
    MapsSettings *mapsSettings() const { return _mapsSettings; }
    OfflineMapsSettings *offlineMapsSettings() const { return _offlineMapsSettings; }
    PlanViewSettings *planViewSettings() const { return _planViewSettings; }
    RemoteIDSettings *remoteIDSettings() const { return _remoteIDSettings; }
    RTKSettings *rtkSettings() const { return _rtkSettings; }
    UnitsSettings *unitsSettings() const { return _unitsSettings; }
    VideoSettings *videoSettings() const { return _videoSettings; }
    MavlinkSettings *mavlinkSettings() const { return _mavlinkSettings; }
    LogViewerSettings *logViewerSettings() const { return _logViewerSettings; }
    Viewer3DSettings *viewer3DSettings() const { return _viewer3DSettings; }

private:
    SettingsManager();
    ~SettingsManager() override;

    friend class SettingsManagerHolder;

    void _installUnitsOptionProvider();
    /// The console log follows the application settings' save path and file logging switches.
    void _installConsoleLogSettings();

    ADSBVehicleManagerSettings *_adsbVehicleManagerSettings = nullptr;
    APMMavlinkStreamRateSettings *_apmMavlinkStreamRateSettings = nullptr;
    AppSettings *_appSettings = nullptr;
    AutoConnectSettings *_autoConnectSettings = nullptr;
    BatteryIndicatorSettings *_batteryIndicatorSettings = nullptr;
    BrandImageSettings *_brandImageSettings = nullptr;
    MavlinkActionsSettings *_mavlinkActionsSettings = nullptr;
    FirmwareUpgradeSettings *_firmwareUpgradeSettings = nullptr;
    FlightMapSettings *_flightMapSettings = nullptr;
    FlightModeSettings *_flightModeSettings = nullptr;
    FlyViewSettings *_flyViewSettings = nullptr;
    GimbalControllerSettings *_gimbalControllerSettings = nullptr;
    MapsSettings *_mapsSettings = nullptr;
    OfflineMapsSettings *_offlineMapsSettings = nullptr;
    PlanViewSettings *_planViewSettings = nullptr;
    RemoteIDSettings *_remoteIDSettings = nullptr;
    RTKSettings *_rtkSettings = nullptr;
    UnitsSettings *_unitsSettings = nullptr;
    VideoSettings *_videoSettings = nullptr;
    MavlinkSettings *_mavlinkSettings = nullptr;
    LogViewerSettings *_logViewerSettings = nullptr;
    Viewer3DSettings *_viewer3DSettings = nullptr;
};
