#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <atomic>
#include <functional>
#include <memory>

class GeoFenceController;
class MissionController;
class PlanElementController;
struct PlanThumbnailJobGuard;
class QImage;
class QmlObjectListModel;
class QTimer;
class RallyPointController;
class Vehicle;

// The plan of one view: its mission, geofence and rally sections, the vehicle it is bound to (or the
// offline-editing vehicle), the plan file it is bound to, and the transfers of the whole plan.
class PlanMasterController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("GeoFenceController.h")
    Q_MOC_INCLUDE("MissionController.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("RallyPointController.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool flyView MEMBER _flyView)
    Q_PROPERTY(Vehicle *controllerVehicle READ controllerVehicle CONSTANT)
    Q_PROPERTY(Vehicle *managerVehicle READ managerVehicle NOTIFY managerVehicleChanged)
    Q_PROPERTY(MissionController *missionController READ missionController CONSTANT)
    Q_PROPERTY(GeoFenceController *geoFenceController READ geoFenceController CONSTANT)
    Q_PROPERTY(RallyPointController *rallyPointController READ rallyPointController CONSTANT)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool containsItems READ containsItems NOTIFY containsItemsChanged)
    Q_PROPERTY(bool syncInProgress READ syncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QString fileExtension READ fileExtension CONSTANT)
    Q_PROPERTY(QString kmlFileExtension READ kmlFileExtension CONSTANT)
    Q_PROPERTY(QString currentPlanFile READ currentPlanFile NOTIFY currentPlanFileChanged)
    Q_PROPERTY(QStringList loadNameFilters READ loadNameFilters CONSTANT)
    Q_PROPERTY(QStringList saveNameFilters READ saveNameFilters CONSTANT)
    Q_PROPERTY(QString hiddenNameRefusal READ hiddenNameRefusal CONSTANT)
    Q_PROPERTY(int planEditContext READ planEditContext NOTIFY planEditContextChanged)
    Q_PROPERTY(bool editorMatchesVehicle READ editorMatchesVehicle NOTIFY editorMatchesVehicleChanged)
    Q_PROPERTY(QmlObjectListModel *planCreators READ planCreators WRITE setPlanCreators NOTIFY planCreatorsChanged)
    Q_PROPERTY(QmlObjectListModel *planListModel READ planListModel NOTIFY planListModelChanged)
    Q_PROPERTY(bool planListShowAllVehicleTypes READ planListShowAllVehicleTypes WRITE setPlanListShowAllVehicleTypes
                   NOTIFY planListShowAllVehicleTypesChanged)
    Q_PROPERTY(bool planListShowExpanded READ planListShowExpanded WRITE setPlanListShowExpanded
                   NOTIFY planListShowExpandedChanged)
    Q_PROPERTY(QString currentPlanPreviewUrl READ currentPlanPreviewUrl NOTIFY planPreviewRevisionChanged)
    Q_PROPERTY(quint64 planPreviewRevision READ planPreviewRevision NOTIFY planPreviewRevisionChanged)
    Q_PROPERTY(QString aircraftPlanSlotPreviewUrl READ aircraftPlanSlotPreviewUrl
                   NOTIFY aircraftPlanSlotPreviewRevisionChanged)
    Q_PROPERTY(quint64 aircraftPlanSlotPreviewRevision READ aircraftPlanSlotPreviewRevision
                   NOTIFY aircraftPlanSlotPreviewRevisionChanged)
    Q_PROPERTY(bool createPlanOverwriteDefault READ createPlanOverwriteDefault WRITE setCreatePlanOverwriteDefault
                   NOTIFY createPlanOverwriteDefaultChanged)

public:
    /// A plan of its own offline-editing vehicle.
    explicit PlanMasterController(QObject *parent = nullptr);
    /// A plan edited for this vehicle while offline (the vehicle stays the caller's).
    explicit PlanMasterController(Vehicle *vehicle, QObject *parent = nullptr);
    ~PlanMasterController() override;

    enum PlanEditContextEnum {
        PlanEditNone = 0,
        PlanEditOtherFile = 1,
        PlanEditVehicleTemp = 2,
    };
    Q_ENUM(PlanEditContextEnum)

    static const QString planFileType;
    static constexpr int planFileVersion = 1;

    Q_INVOKABLE void start();
    Q_INVOKABLE void startStaticActiveVehicle(Vehicle *vehicle, bool deleteWhenSendCompleted = false);
    Q_INVOKABLE void showPlanFromManagerVehicle();
    Q_INVOKABLE void removeAll();
    Q_INVOKABLE int readyForSaveState() const;
    Q_INVOKABLE void loadFromVehicle();
    Q_INVOKABLE void sendToVehicle();
    Q_INVOKABLE void removeAllFromVehicle();
    Q_INVOKABLE void loadFromFile(const QString &filename);
    Q_INVOKABLE void saveToFile(const QString &filename);
    Q_INVOKABLE void saveToCurrent();
    /// Writes the mission as KML; the plan file and the dirty state stay as they are.
    Q_INVOKABLE void saveToKml(const QString &filename);

    // Vehicle temp plans
    Q_INVOKABLE void loadActiveVehicleTempOrFromVehicle();

    // Plan library
    Q_INVOKABLE void refreshPlanList();
    Q_INVOKABLE void loadPlanFromList(const QString &path);
    Q_INVOKABLE void uploadPlanFileToCurrentVehicle(const QString &path);
    Q_INVOKABLE void uploadPlanFileToVehicle(int vehicleId, const QString &path);
    /// A plan file loaded into a one-shot controller for the vehicle, not sent: the view puts it through its
    /// upload checks, then calls its sendToVehicle() or discardPlanUpload(). Null when there is no such vehicle
    /// or the file does not load.
    Q_INVOKABLE PlanMasterController *preparePlanUpload(int vehicleId, const QString &path);
    Q_INVOKABLE void discardPlanUpload(PlanMasterController *upload);
    /// Why the plan may not be sent to its manager vehicle without asking anyone, as the user is told; empty
    /// when it may. A plan made for another vehicle type is refused too: no one confirmed it.
    QString uploadRefusal() const;
    /// A check every upload passes besides the plan's own (the edition's no-fly zones): the refusal text, or
    /// empty to let the plan go. One at a time; an empty function removes it.
    using UploadGuard = std::function<QString(const PlanMasterController *)>;
    static void setUploadGuard(UploadGuard guard);
    /// The guard's answer for this plan; empty without a guard.
    QString guardRefusal() const;
    Q_INVOKABLE void importPlanFiles(const QVariantList &paths, bool overwriteAll, bool autoRename);
    Q_INVOKABLE QStringList planImportCheckConflicts(const QVariantList &paths) const;
    Q_INVOKABLE bool renamePlanFile(const QString &path, const QString &newBaseName);
    Q_INVOKABLE bool deletePlanFile(const QString &path);
    Q_INVOKABLE QString newTimestampedPlanFilePath() const;
    Q_INVOKABLE void clearCurrentPlanFile();
    Q_INVOKABLE void applyCreateNewOtherFileAfterClear();
    Q_INVOKABLE void finalizeCreatePlanFromTemplate(bool overwriteCurrentOtherFile);
    Q_INVOKABLE void planViewSessionStart();
    Q_INVOKABLE void applyPlanSwitchReminder(bool switchToVehicle, bool snooze3Min);

    bool flyView() const { return _flyView; }
    void setFlyView(bool flyView) { _flyView = flyView; }
    Vehicle *controllerVehicle() const { return _controllerVehicle; }
    Vehicle *managerVehicle() const { return _managerVehicle; }
    MissionController *missionController() const { return _missionController; }
    GeoFenceController *geoFenceController() const { return _geoFenceController; }
    RallyPointController *rallyPointController() const { return _rallyPointController; }
    bool offline() const { return _offline; }
    bool containsItems() const;
    bool syncInProgress() const;
    bool dirty() const;
    void setDirty(bool dirty);
    static QString fileExtension() { return QStringLiteral("plan"); }
    static QString kmlFileExtension() { return QStringLiteral("kml"); }
    QString currentPlanFile() const { return _currentPlanFile; }
    static QStringList loadNameFilters();
    static QStringList saveNameFilters();
    /// Why a plan's file name may not begin with "." (the plan library does not list hidden files).
    static QString hiddenNameRefusal();
    int planEditContext() const { return _planEditContext; }
    /// The plan in the editor is the plan the vehicle holds.
    bool editorMatchesVehicle() const { return _editorMatchesVehicle; }
    /// The plan templates offered for a new plan (plan view only; null until the plan is started).
    QmlObjectListModel *planCreators() const { return _planCreators; }
    void setPlanCreators(QmlObjectListModel *planCreators);
    QmlObjectListModel *planListModel() const { return _planListModel; }
    bool planListShowAllVehicleTypes() const { return _planListShowAllVehicleTypes; }
    void setPlanListShowAllVehicleTypes(bool show);
    bool planListShowExpanded() const { return _planListShowExpanded; }
    void setPlanListShowExpanded(bool expanded);
    QString currentPlanPreviewUrl() const;
    quint64 planPreviewRevision() const { return _planPreviewRevision; }
    QString aircraftPlanSlotPreviewUrl() const;
    quint64 aircraftPlanSlotPreviewRevision() const { return _aircraftPlanSlotPreviewRevision; }
    bool createPlanOverwriteDefault() const { return _createPlanOverwriteDefault; }
    void setCreatePlanOverwriteDefault(bool overwrite);

    /// How long after its triggers editorMatchesVehicle is evaluated.
    static constexpr int editorMatchDelayMs = 100;
    /// How long after the plan turned dirty it is saved to its file.
    static constexpr int autoSaveDelayMs = 1500;
    /// Saves of one plan within this time compose its thumbnail once.
    static constexpr int thumbnailDebounceMs = 300;
    /// Delay of the one retry of a thumbnail drawn over map tiles.
    static constexpr int thumbnailRetryMs = 350;
    /// How long the answer of the plan switch reminder holds when it is asked to.
    static constexpr qint64 planSwitchSnoozeMs = 180000;
    /// The plan list entries shown collapsed: with a vehicle one place goes to the vehicle's own plan.
    static constexpr int planListLimitOffline = 8;
    static constexpr int planListLimitWithVehicle = 7;

    /// The whole plan as the plan file holds it.
    QJsonDocument buildPlanJson();

    /// Deletes the temporary plan files of the vehicles whose plans are in sync.
    static void removeAllVehicleTempPlansInSync();
    /// Deletes the vehicle's temporary plan files that carry no edited marker.
    static void removeVehicleTempPlansInSync(Vehicle *vehicle);
    /// Loads a plan file into a temporary controller and sends it to the vehicle; requester's plan list is
    /// rebuilt once the upload has gone through. Nothing is sent when the file cannot be loaded.
    static void sendPlanToVehicle(Vehicle *vehicle, const QString &filename, PlanMasterController *requester = nullptr);
    /// The label of a simulated vehicle's temp plan names (its simulator connection's start time).
    static void registerVehicleTempPlanLabel(int vehicleId, const QString &label);
    static void unregisterVehicleTempPlanLabel(int vehicleId);
    /// Deletes both temp plan files of a simulated vehicle with this label.
    static void deleteVehicleTempPlanFiles(int vehicleId, const QString &label);

    /// The folder of the vehicle temp plans (made and hidden when missing); empty without a mission save folder.
    static QString vehicleTempPlanFolder();
    /// A complete base name of a vehicle temp plan, with or without the edited marker.
    static bool isVehicleTempPlanName(const QString &completeBaseName);
    /// The vehicle id of a temp plan name; -1 when it carries none.
    static int vehicleTempPlanId(const QString &completeBaseName);
    /// The edited-marker path of a plain temp plan path, and back; empty when the path is not of that kind.
    static QString vehicleTempEditedPath(const QString &path);
    static QString vehicleTempPlainPath(const QString &path);

signals:
    void containsItemsChanged(bool containsItems);
    void syncInProgressChanged();
    void dirtyChanged(bool dirty);
    void offlineChanged(bool offlineEditing);
    void currentPlanFileChanged();
    void planEditContextChanged();
    void managerVehicleChanged(Vehicle *managerVehicle);
    void promptForPlanUsageOnVehicleChange();
    void editorMatchesVehicleChanged();
    void planCreatorsChanged(QmlObjectListModel *planCreators);
    void planListModelChanged();
    void planListShowAllVehicleTypesChanged();
    void planListShowExpandedChanged();
    void promptPlanSwitchToActiveVehicle();
    void planFileSwitched();
    void planPreviewRevisionChanged();
    void aircraftPlanSlotPreviewRevisionChanged();
    void createPlanOverwriteDefaultChanged();

private slots:
    void _activeVehicleChanged(Vehicle *activeVehicle);
    void _updateOverallDirty();
    void _loadMissionComplete();
    void _loadGeoFenceComplete();
    void _loadRallyPointsComplete();
    void _sendMissionComplete(bool error);
    void _sendGeoFenceComplete(bool error);
    void _sendRallyPointsComplete(bool error);
    void _onMissionNewItemsFromVehicle();
    void _onRemoveAllFromVehicleComplete(bool error);
    void _updateEditorMatchesVehicle();
    void _updatePlanCreatorsList();
    void _autoSaveTimeout();
    void _onSectionDirtyChanged();
    void _notifyPlanThumbnailSaved(const QString &savedThumbnailPath);
    void _thumbnailTimerTimeout();
    void _markVehicleTempPlanEdited();
    void _bindUnsavedPlanToNewFile();

private:
    QList<PlanElementController *> _sections() const;
    void _init();
    void _showManagerVehiclePlan();
    void _clearPlanAndFile();
    void _setCurrentPlanFile(const QString &path);
    void _updatePlanEditContext();
    void _setPlanEditContext(int context);
    /// Writes the plan; false with the error when the file could not be written.
    bool _writePlanJson(const QString &path, QString &errorString);
    /// Writes the plan, telling the user when it could not.
    bool _writePlanFile(const QString &path, bool makeCurrent, bool composeThumbnail);
    bool _loadFromFile(const QString &filename);
    void _showLoadError(const QString &filename, const QString &error);
    void _connectManagers(Vehicle *vehicle);
    /// The checks common to a whole-plan download and upload; false when the transfer must not start.
    bool _transferAllowed(bool upload) const;
    /// Whether every section the vehicle takes fits in its item count; otherwise the user is told and false.
    bool _planFitsVehicle() const;
    void _setEditorMatchesVehicle(bool matches);
    bool _missionMatchesVehicle() const;
    bool _geoFenceMatchesVehicle() const;
    bool _rallyPointsMatchVehicle() const;
    bool _realManagerVehicle() const;
    void _bumpPlanPreviewRevision();
    void _bumpAircraftPlanSlotPreviewRevision();

    // Vehicle temp plans
    QString _vehicleTempPlanPath(Vehicle *vehicle) const;
    /// The temp plan path of the vehicle list's vehicle with the manager vehicle's id.
    QString _managerVehicleTempPlanPath() const;
    bool _tempPlanBelongsToVehicle(const QString &path, Vehicle *vehicle) const;
    void _mirrorManagerVehicleOffline();
    void _switchToManagerVehiclePlan();
    void _showManagerVehiclePlanAndCache();
    void _saveManagerVehicleTempPlan();
    void _clearVehicleTempPlanEditedMarker();
    void _removeStaleEditedVehicleTempPlans(int vehicleId);
    void _leaveVehicleTempPlan(Vehicle *previousVehicle);
    /// The one-shot controller of sendPlanToVehicle with the plan loaded; null when the file does not load.
    static PlanMasterController *_loadOneShotUpload(Vehicle *vehicle, const QString &filename,
                                                    PlanMasterController *requester, QObject *parent);
    static QString _planSessionPath();
    static bool _readPlanSession();

    // Plan library
    void _rebuildPlanList();
    void _checkPlanSwitchToActiveVehicle();
    void _performPlanSwitch();
    void _createTimestampedFileFromTemplate();
    void _schedulePlanThumbnail(const QString &thumbnailPath);
    void _composeAndSavePlanThumbnailNow(const QString &thumbnailPath);
    /// Draws a thumbnail over map tiles on a worker; gives up once its argument returns true.
    using MapRender = std::function<QImage(const std::function<bool()> &cancelled)>;
    void _startPlanThumbnailJob(const QString &thumbnailPath, const MapRender &render, qint64 generation, bool retry);
    void _retryPlanThumbnail(const QString &thumbnailPath, const MapRender &render, qint64 generation);
    void _cancelPlanThumbnail(const QString &planPath);
    /// Composes now every thumbnail still waiting for its timer: the plan shown is about to change.
    void _flushPendingThumbnails();
    void _schedulePlanThumbnailOf(const QString &planPath);
    static bool _samePlanPath(const QString &a, const QString &b);

    Vehicle *_controllerVehicle = nullptr;
    Vehicle *_managerVehicle = nullptr;
    QmlObjectListModel *_planCreators = nullptr;
    bool _flyView = true;
    bool _offline = true;
    MissionController *_missionController = nullptr;
    GeoFenceController *_geoFenceController = nullptr;
    RallyPointController *_rallyPointController = nullptr;
    bool _loadGeoFencePending = false;
    bool _loadRallyPointsPending = false;
    bool _sendGeoFencePending = false;
    bool _sendRallyPointsPending = false;
    bool _sendError = false;
    /// This instance started the upload that is running.
    bool _sendRunning = false;
    QString _currentPlanFile;
    bool _deleteWhenSendCompleted = false;
    bool _overallDirty = false;
    int _planEditContext = PlanEditNone;
    bool _started = false;
    bool _followingActiveVehicle = false;
    bool _loadingFromFile = false;
    bool _editorMatchesVehicle = false;
    QTimer *_editorMatchTimer = nullptr;
    QList<QMetaObject::Connection> _managerConnections;

    QPointer<PlanMasterController> _requestingController;
    QmlObjectListModel *_planListModel = nullptr;
    bool _planListShowAllVehicleTypes = false;
    bool _planListShowExpanded = false;
    bool _saveTempPlanAfterLoad = false;
    QTimer *_autoSaveTimer = nullptr;
    int _planSwitchChoice = 0;
    qint64 _planSwitchSnoozeEnd = 0;
    quint64 _planPreviewRevision = 0;
    quint64 _aircraftPlanSlotPreviewRevision = 0;
    QHash<QString, std::shared_ptr<std::atomic<qint64>>> _thumbnailGenerations;
    QHash<QString, QPointer<QTimer>> _thumbnailTimers;
    bool _createPlanOverwriteDefault = false;
    /// What the thumbnail jobs on the thread pool hold of this controller.
    std::shared_ptr<PlanThumbnailJobGuard> _thumbnailGuard;
};

/// Registers the plan types for QML.
void registerPlanQmlTypes();
