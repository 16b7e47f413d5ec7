#pragma once

#include <QtCore/QJsonDocument>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class GeoFenceController;
class MissionController;
class PlanElementController;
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
    Q_PROPERTY(int planEditContext READ planEditContext NOTIFY planEditContextChanged)
    Q_PROPERTY(bool editorMatchesVehicle READ editorMatchesVehicle NOTIFY editorMatchesVehicleChanged)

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
    int planEditContext() const { return _planEditContext; }
    /// The plan in the editor is the plan the vehicle holds.
    bool editorMatchesVehicle() const { return _editorMatchesVehicle; }

    /// How long after its triggers editorMatchesVehicle is evaluated.
    static constexpr int editorMatchDelayMs = 100;

    /// The whole plan as the plan file holds it.
    QJsonDocument buildPlanJson();

    /// Deletes the temporary plan files of the vehicles whose plans are in sync.
    static void removeAllVehicleTempPlansInSync();
    /// Deletes the vehicle's temporary plan files that carry no edited marker.
    static void removeVehicleTempPlansInSync(Vehicle *vehicle);
    /// Loads a plan file into a temporary controller and sends it to the vehicle.
    static void sendPlanToVehicle(Vehicle *vehicle, const QString &filename);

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

private:
    QList<PlanElementController *> _sections() const;
    void _init();
    void _showManagerVehiclePlan();
    void _clearPlanAndFile();
    void _setCurrentPlanFile(const QString &path);
    void _updatePlanEditContext();
    bool _writePlanFile(const QString &path, bool makeCurrent, QString &errorString);
    void _showLoadError(const QString &filename, const QString &error);
    void _connectManagers(Vehicle *vehicle);
    /// The checks common to a whole-plan download and upload; false when the transfer must not start.
    bool _transferAllowed(bool upload) const;
    void _setEditorMatchesVehicle(bool matches);
    bool _missionMatchesVehicle() const;
    bool _geoFenceMatchesVehicle() const;
    bool _rallyPointsMatchVehicle() const;

    Vehicle *_controllerVehicle = nullptr;
    Vehicle *_managerVehicle = nullptr;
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
};

/// Registers the plan types for QML.
void registerPlanQmlTypes();
