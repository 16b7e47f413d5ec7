#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "FirmwarePluginHooks.h"
#include "ZvtCameraHooks.h"
#include "ZvtControlsHooks.h"
#include "ZvtSettingsHooks.h"
#include "ZvtJoystickHooks.h"
#include "ZvtVehicleHooks.h"
#include "VideoManagerHooks.h"

class AssignableButtonAction;
class FactMetaData;
class FactValueGrid;
class LinkInterface;
class PlanMasterController;
class QFile;
class QGeoPositionInfoSource;
class QmlObjectListModel;
class QQmlApplicationEngine;
class QQuickItem;
class Vehicle;
class VideoReceiver;
class ZvtOptions;
struct __mavlink_message;

// The interface through which an edition customises the core station. The base implements every
// operation with the core's behaviour; the edition derives from it and registers its factory. The
// process-wide plug-in is also the settings, controls, vehicle and firmware plug-in hooks of the lower layers.
class ZvtCorePlugin : public QObject,
                      public ZvtSettingsHooks,
                      public ZvtControlsHooks,
                      public ZvtVehicleHooks,
                      public ZvtJoystickHooks,
                      public FirmwarePluginHooks,
                      public VideoManagerHooks,
                      public ZvtCameraHooks
{
    Q_OBJECT
    Q_MOC_INCLUDE("ZvtOptions.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(bool showAdvancedUI READ showAdvancedUI WRITE setShowAdvancedUI NOTIFY showAdvancedUIChanged)
    Q_PROPERTY(bool showTouchAreas READ showTouchAreas WRITE setShowTouchAreas NOTIFY showTouchAreasChanged)
    Q_PROPERTY(int defaultSettings READ defaultSettings CONSTANT)
    Q_PROPERTY(int offlineVehicleFirstRunPromptId READ offlineVehicleFirstRunPromptId CONSTANT)
    Q_PROPERTY(int unitsFirstRunPromptId READ unitsFirstRunPromptId CONSTANT)
    Q_PROPERTY(ZvtOptions *options READ options CONSTANT)
    Q_PROPERTY(QmlObjectListModel *customMapItems READ customMapItems CONSTANT)
    Q_PROPERTY(QString brandImageIndoor READ brandImageIndoor CONSTANT)
    Q_PROPERTY(QString brandImageOutdoor READ brandImageOutdoor CONSTANT)
    Q_PROPERTY(QString showAdvancedUIMessage READ showAdvancedUIMessage CONSTANT)
    Q_PROPERTY(QVariantList analyzePages READ analyzePages CONSTANT)
    Q_PROPERTY(QVariantList toolBarIndicators READ toolBarIndicators CONSTANT)
    Q_PROPERTY(QVariantList settingsPages READ settingsPages CONSTANT)

public:
    explicit ZvtCorePlugin(QObject *parent = nullptr);
    ~ZvtCorePlugin() override;

    /// The process-wide plug-in: the edition's when it registered a factory, else the core's; created on
    /// first use, when it also becomes the hooks of the lower layers.
    static ZvtCorePlugin *instance();
    using Factory = ZvtCorePlugin *(*)();
    /// The edition registers the factory of its plug-in before main runs.
    static void setFactory(Factory factory);
    static void registerQmlTypes();

    static constexpr int unitsFirstRunPromptId() { return 1; }
    static constexpr int offlineVehicleFirstRunPromptId() { return 2; }

    bool showAdvancedUI() const { return _showAdvancedUI; }
    bool showTouchAreas() const { return _showTouchAreas; }
    void setShowAdvancedUI(bool show);
    void setShowTouchAreas(bool show);

    Q_INVOKABLE virtual QString firstRunPromptResource(int id) const;
    Q_INVOKABLE QVariantList firstRunPromptsToShow();

    virtual void init() {}
    virtual void cleanup() {}
    virtual QVariantList analyzePages();
    virtual int defaultSettings() { return 0; }
    virtual ZvtOptions *options() { return _defaultOptions; }
    /// Asked once by every settings group when it is created.
    bool overrideSettingsGroupVisibility(const QString &name) override;
    /// May adjust a setting's metadata when its fact is created; returns whether the setting is visible.
    bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData) override;
    virtual QString brandImageIndoor() const { return QString(); }
    virtual QString brandImageOutdoor() const { return QString(); }
    virtual QString showAdvancedUIMessage() const;
    virtual QGeoPositionInfoSource *newPositionSource(QObject * /*parent*/) { return nullptr; }
    /// The palette asks once per colour while it builds its table; the four colours may be replaced in place.
    void adjustPaletteColors(const QString & /*colorName*/, ZvtPalette::ColorSet & /*colors*/) override {}
    /// Builds the default layout into an emptied value grid.
    void factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid) override;
    virtual QQmlApplicationEngine *createQmlApplicationEngine(QObject *parent);
    virtual void createRootWindow(QQmlApplicationEngine *qmlEngine);
    /// The video manager's receivers and sinks: the hooks' GStreamer ones (createVideoReceiver,
    /// createVideoSink, releaseVideoSink), which an edition may override.
    /// The disarm rule's stop of the video, answered by the video manager.
    void stopVideo() override;
    /// A vehicle asks for every incoming message; false drops it.
    bool filterVehicleMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, __mavlink_message & /*message*/) override { return true; }
    /// The options' multiVehicleEnabled and checkFirmwareVersion, for the vehicles.
    bool multiVehicleEnabled() override;
    QObject *advancedUISource() override { return this; }
    bool checkFirmwareVersion() override;
    /// The options' surveyBuiltInPresetNames, for the pattern items.
    QStringList surveyBuiltInPresetNames() override;
    /// The application's dialogs and the later subsystems' services, for the vehicles.
    void showSystemIdConflictDialog() override;
    void showCriticalVehicleMessage(const QString &message) override;
    QString mavCommandName(int command) override;
    QObject *createPlanManager(Vehicle *vehicle, int planType) override;
    void removeVehicleTempPlansInSync(Vehicle *vehicle) override;
    void adsbVehicleMessageReceived(const __mavlink_message &message) override;
    QObject *requestTerrainHeight(const QGeoCoordinate &coordinate) override;
    bool terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                        bool &error) override;
    /// The coordinate of the vehicle's mission item, from its mission manager.
    bool missionItemCoordinate(Vehicle *vehicle, int index, QGeoCoordinate *coordinate) override;
    /// The vehicle's objects of the later subsystems, and what the vehicle asks of them: the set-up plug-in of
    /// the firmware plug-in's kind, and the set-up controllers' QML types.
    QObject *createAutoPilotPlugin(AutoPilotPluginKind kind, Vehicle *vehicle) override;
    void registerControllerQmlType(const QString &className) override;
    QObject *createCameraManager(Vehicle *vehicle) override;
    MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle, int compID,
                                              QObject *parent) override;
    /// The video manager, for the simulated camera's recordings.
    QObject *videoManager() override;
    bool lookupOfflineCameraDefinition(const QString &modelName, QFile &file) override
    {
        return findCameraDefinitionFile(modelName, file);
    }
    QObject *createGimbalController(Vehicle *vehicle) override;
    QObject *joystickManager() override;
    QString activeJoystickName() override;
    int joystickCount() override;
    void startJoystickPolling(Vehicle *vehicle) override;
    QObject *gcsPositionSource() override;
    QObject *createActuators(Vehicle *vehicle) override;
    void loadActuatorMetadata(QObject *actuators, const QString &file) override;
    QVariantList staticCameraList(QObject *cameraManager) override;
    void sendPlanToVehicle(Vehicle *vehicle, const QString &planFile) override;
    void setVehicleImage(int vehicleId, const QImage &image) override;
    QLocale currentLanguage() override;
    QObject *createMapCircle(QObject *parent) override;
    QObject *createCoordinateObject(const QGeoCoordinate &coordinate, QObject *parent) override;
    virtual QmlObjectListModel *customMapItems();
    virtual void beforePlanSave(PlanMasterController * /*controller*/, QJsonObject & /*plan*/) {}
    virtual void afterPlanSave(PlanMasterController * /*controller*/, QJsonObject & /*plan*/) {}
    virtual void beforeMissionSave(PlanMasterController * /*controller*/, QJsonObject & /*mission*/) {}
    virtual void afterMissionSave(PlanMasterController * /*controller*/, QJsonObject & /*mission*/) {}
    virtual void beforePlanLoad(PlanMasterController * /*controller*/, const QJsonObject & /*plan*/) {}
    virtual void afterPlanLoad(PlanMasterController * /*controller*/, const QJsonObject & /*plan*/) {}
    virtual QString versionCheckUrl() const { return QString(); }
    virtual QString newVersionDownloadLocation() const;
    virtual QStringList adjustComplexItemNames(Vehicle * /*vehicle*/, const QStringList &names) { return names; }
    virtual QList<int> standardFirstRunPromptIds() const { return {unitsFirstRunPromptId(), offlineVehicleFirstRunPromptId()}; }
    virtual QList<int> extraFirstRunPromptIds() const { return {}; }
    virtual QVariantList toolBarIndicators();
    /// Extra pages of the settings screen (QmlComponentInfo: title, page URL, icon), after the core's own.
    virtual QVariantList settingsPages() { return {}; }
    virtual bool findCameraDefinitionFile(const QString & /*modelName*/, QFile & /*file*/) { return false; }
    /// Extra joystick button actions; the caller owns the returned objects.
    QList<AssignableButtonAction *> customJoystickActions() override { return {}; }

signals:
    void showAdvancedUIChanged(bool showAdvancedUI);
    void showTouchAreasChanged(bool showTouchAreas);

private:

    bool _showTouchAreas = false;
    bool _showAdvancedUI = true;
    ZvtOptions *_defaultOptions = nullptr;
    QmlObjectListModel *_customMapItems = nullptr;
    QVariantList _analyzePages;
    QVariantList _toolBarIndicators;
};
