/*
 * Supplies the values by which the user interface and the core adapt to an edition. The values are
 * virtual getters with defaults, exposed to QML as properties, so an edition derives from either
 * class and overrides what differs. The base stores no switch and emits none of the change
 * signals; a subclass whose answer can vary has to emit them itself. ZvtOptions owns one default
 * fly view object, which points back to it, and hands it out through flyView() unless that is
 * overridden.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class ZvtOptions;

// Options of the fly view that an edition may change.
class ZvtFlyViewOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showMultiVehicleList READ showMultiVehicleList CONSTANT)
    Q_PROPERTY(bool showInstrumentPanel READ showInstrumentPanel CONSTANT)
    Q_PROPERTY(bool showMapScale READ showMapScale CONSTANT)
    Q_PROPERTY(bool guidedBarShowEmergencyStop READ guidedBarShowEmergencyStop NOTIFY guidedBarShowEmergencyStopChanged)
    Q_PROPERTY(bool guidedBarShowOrbit READ guidedBarShowOrbit NOTIFY guidedBarShowOrbitChanged)
    Q_PROPERTY(bool guidedBarShowROI READ guidedBarShowROI NOTIFY guidedBarShowROIChanged)

public:
    // Only stores the pointer. The ZvtOptions constructor calls this while it is still running
    // itself, so a virtual call on options from here would reach the base getters, not an
    // edition's.
    ZvtFlyViewOptions(ZvtOptions *options, QObject *parent = nullptr);

    // This getter and the next two back CONSTANT properties: QML bindings do not follow a later
    // change, so an override has to give the same answer for the object's whole life.
    virtual bool showMultiVehicleList() const { return true; }
    virtual bool showMapScale() const { return true; }
    virtual bool showInstrumentPanel() const { return true; }
    virtual bool guidedBarShowEmergencyStop() const { return true; }
    virtual bool guidedBarShowOrbit() const { return true; }
    virtual bool guidedBarShowROI() const { return true; }

signals:
    // When an override's answer turns from true to false, the getter has to return false before
    // the signal is emitted: bindings call the getter again and do not use the argument.
    void guidedBarShowEmergencyStopChanged(bool show);
    void guidedBarShowOrbitChanged(bool show);
    void guidedBarShowROIChanged(bool show);

protected:
    // Not owned. Subclasses can read it to make a fly view answer depend on the general options;
    // it is null if the constructor was given null.
    ZvtOptions *_options = nullptr;
};

// Switches and values of the user interface that an edition may change without touching the screens.
class ZvtOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool allowJoystickSelection READ allowJoystickSelection NOTIFY allowJoystickSelectionChanged)
    Q_PROPERTY(bool checkFirmwareVersion READ checkFirmwareVersion CONSTANT)
    Q_PROPERTY(bool combineSettingsAndSetup READ combineSettingsAndSetup CONSTANT)
    Q_PROPERTY(bool disableVehicleConnection READ disableVehicleConnection CONSTANT)
    Q_PROPERTY(bool enablePlanViewSelector READ enablePlanViewSelector CONSTANT)
    Q_PROPERTY(bool enableSaveMainWindowPosition READ enableSaveMainWindowPosition CONSTANT)
    Q_PROPERTY(bool guidedActionsRequireRCRSSI READ guidedActionsRequireRCRSSI CONSTANT)
    Q_PROPERTY(bool missionWaypointsOnly READ missionWaypointsOnly NOTIFY missionWaypointsOnlyChanged)
    Q_PROPERTY(bool multiVehicleEnabled READ multiVehicleEnabled NOTIFY multiVehicleEnabledChanged)
    Q_PROPERTY(bool sensorsHaveFixedOrientation READ sensorsHaveFixedOrientation CONSTANT)
    Q_PROPERTY(bool showFirmwareUpgrade READ showFirmwareUpgrade NOTIFY showFirmwareUpgradeChanged)
    Q_PROPERTY(bool showMissionAbsoluteAltitude READ showMissionAbsoluteAltitude NOTIFY showMissionAbsoluteAltitudeChanged)
    Q_PROPERTY(bool showMissionStatus READ showMissionStatus CONSTANT)
    Q_PROPERTY(bool showOfflineMapExport READ showOfflineMapExport NOTIFY showOfflineMapExportChanged)
    Q_PROPERTY(bool showOfflineMapImport READ showOfflineMapImport NOTIFY showOfflineMapImportChanged)
    Q_PROPERTY(bool showPX4LogTransferOptions READ showPX4LogTransferOptions CONSTANT)
    Q_PROPERTY(bool showSensorCalibrationAccel READ showSensorCalibrationAccel NOTIFY showSensorCalibrationAccelChanged)
    Q_PROPERTY(bool showSensorCalibrationAirspeed READ showSensorCalibrationAirspeed NOTIFY showSensorCalibrationAirspeedChanged)
    Q_PROPERTY(bool showSensorCalibrationCompass READ showSensorCalibrationCompass NOTIFY showSensorCalibrationCompassChanged)
    Q_PROPERTY(bool showSensorCalibrationGyro READ showSensorCalibrationGyro NOTIFY showSensorCalibrationGyroChanged)
    Q_PROPERTY(bool showSensorCalibrationLevel READ showSensorCalibrationLevel NOTIFY showSensorCalibrationLevelChanged)
    Q_PROPERTY(bool showSimpleMissionStart READ showSimpleMissionStart NOTIFY showSimpleMissionStartChanged)
    Q_PROPERTY(bool useMobileFileDialog READ useMobileFileDialog CONSTANT)
    Q_PROPERTY(bool wifiReliableForCalibration READ wifiReliableForCalibration CONSTANT)
    Q_PROPERTY(double toolbarHeightMultiplier READ toolbarHeightMultiplier CONSTANT)
    Q_PROPERTY(float devicePixelDensity READ devicePixelDensity NOTIFY devicePixelDensityChanged)
    Q_PROPERTY(float devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(ZvtFlyViewOptions *flyView READ flyView CONSTANT)
    Q_PROPERTY(QString firmwareUpgradeSingleURL READ firmwareUpgradeSingleURL CONSTANT)
    Q_PROPERTY(QStringList surveyBuiltInPresetNames READ surveyBuiltInPresetNames CONSTANT)
    Q_PROPERTY(QUrl preFlightChecklistUrl READ preFlightChecklistUrl CONSTANT)

public:
    explicit ZvtOptions(QObject *parent = nullptr);
    // Deletes the default fly view object, so a pointer to it obtained from flyView() must not be
    // used after this.
    ~ZvtOptions() override;

    virtual bool combineSettingsAndSetup() const { return false; }
    virtual double toolbarHeightMultiplier() const { return 1.0; }
    virtual bool enablePlanViewSelector() const { return true; }
    virtual bool showMissionStatus() const { return true; }
    virtual QUrl preFlightChecklistUrl() const;
    // The five calibration switches are independent and have a signal each, so an edition that
    // hides two of them at run time emits two signals.
    virtual bool showSensorCalibrationAccel() const { return true; }
    virtual bool showSensorCalibrationAirspeed() const { return true; }
    virtual bool showSensorCalibrationCompass() const { return true; }
    virtual bool showSensorCalibrationGyro() const { return true; }
    virtual bool showSensorCalibrationLevel() const { return true; }
    virtual bool allowJoystickSelection() const { return true; }
    virtual bool checkFirmwareVersion() const { return true; }
    // Negative sense: the default false leaves vehicle connection enabled, whereas
    // multiVehicleEnabled() below enables with true.
    virtual bool disableVehicleConnection() const { return false; }
    virtual bool guidedActionsRequireRCRSSI() const { return false; }
    virtual bool missionWaypointsOnly() const { return false; }
    virtual bool multiVehicleEnabled() const { return true; }
    virtual bool sensorsHaveFixedOrientation() const { return false; }
    virtual bool showFirmwareUpgrade() const { return true; }
    virtual bool showMissionAbsoluteAltitude() const { return true; }
    virtual bool showOfflineMapExport() const { return true; }
    virtual bool showOfflineMapImport() const { return true; }
    virtual bool showPX4LogTransferOptions() const { return true; }
    virtual bool showSimpleMissionStart() const { return false; }
    virtual bool wifiReliableForCalibration() const { return false; }
    virtual bool enableSaveMainWindowPosition() const { return true; }
    virtual QStringList surveyBuiltInPresetNames() const { return QStringList(); }
    virtual bool useMobileFileDialog() const { return false; }
    virtual QString firmwareUpgradeSingleURL() const { return QString(); }
    // The ratio and the density are zero by default, so a reader has to test for zero before
    // dividing by either.
    virtual float devicePixelRatio() const { return 0.0f; }
    virtual float devicePixelDensity() const { return 0.0f; }
    // Ownership does not pass to the caller. The property is CONSTANT, so an override has to
    // return the same object on each call and keep it alive as long as QML can reach it.
    virtual ZvtFlyViewOptions *flyView() const { return _defaultFlyViewOptions; }

signals:
    // Some of these signals carry the new value and some carry nothing; Qt accepts both for a
    // property, since QML reads the getter again.
    void allowJoystickSelectionChanged(bool allow);
    void missionWaypointsOnlyChanged(bool missionWaypointsOnly);
    void multiVehicleEnabledChanged(bool multiVehicleEnabled);
    void showFirmwareUpgradeChanged(bool show);
    void showMissionAbsoluteAltitudeChanged();
    void showOfflineMapExportChanged();
    void showOfflineMapImportChanged();
    void showSensorCalibrationAccelChanged(bool show);
    void showSensorCalibrationAirspeedChanged(bool show);
    void showSensorCalibrationCompassChanged(bool show);
    void showSensorCalibrationGyroChanged(bool show);
    void showSensorCalibrationLevelChanged(bool show);
    void showSimpleMissionStartChanged();
    void devicePixelDensityChanged();
    void devicePixelRatioChanged();

private:
    // Made in the constructor and never replaced, even when a subclass overrides flyView(). It has
    // no QObject parent, hence the explicit delete in the destructor.
    ZvtFlyViewOptions *_defaultFlyViewOptions = nullptr;
};
