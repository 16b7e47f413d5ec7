#pragma once

#include "PluginsBase.h"
#include "VehicleGatedAction.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickItem>

Q_DECLARE_LOGGING_CATEGORY(NoFlyZoneManagerLog)

class LinkInterface;
class NoFlyZoneData;
class NoFlyZoneRemoteParamManager;
class NoFlyZoneSettings;
class PlanMasterController;
class QmlObjectListModel;
class Vehicle;
class WarmingMsg;

// What the in-flight processing last reported of one vehicle.
struct VehicleStatus_t
{
    bool inNoFlyZone = false;
    bool overGlobalMaxHeight = false;
    bool outsideLicenseZone = false;
    QString zoneName;
};

// The edition's no-fly-zone manager: the catalogue of no-fly zones (built in and the user's) and of the user's
// authorised flight areas, the tests of positions, legs and missions against them and against the global
// height limit, the gate on guided actions and mission start, the once-a-second in-flight enforcement with its
// warning banners, the hooks of the plan and fly views, and the rudder-arming block on the vehicles.
// Optional: callers test instance() for null first.
class NoFlyZoneManager : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("NoFlyZoneSettings.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("WarmingMsg.h")
    Q_MOC_INCLUDE("LinkInterface.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *noFlyZoneList READ noFlyZoneList CONSTANT)
    Q_PROPERTY(QmlObjectListModel *flyZoneList READ flyZoneList CONSTANT)
    Q_PROPERTY(NoFlyZoneSettings *noFlyZoneSettings READ noFlyZoneSettings CONSTANT)
    Q_PROPERTY(WarmingMsg *warmingMsg1 READ warmingMsg1 CONSTANT)
    Q_PROPERTY(WarmingMsg *warmingMsg2 READ warmingMsg2 CONSTANT)
    Q_PROPERTY(WarmingMsg *warmingMsg3 READ warmingMsg3 CONSTANT)
    Q_PROPERTY(WarmingMsg *warmingMsg4 READ warmingMsg4 CONSTANT)
    Q_PROPERTY(bool terrainStatusVisible READ terrainStatusVisible WRITE setTerrainStatusVisible NOTIFY terrainStatusVisibleChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)

public:
    // Product values.
    static constexpr int flyIntervalMs = 1000;
    static constexpr int taskDelayMs = 100;
    static constexpr int rebootResumeDelayMs = 200;
    static constexpr double nearbyDistanceMeters = 200000.0;
    /// A point this close to a place the nearby list was built around is covered by it.
    static constexpr double nearbyCoverMeters = nearbyDistanceMeters / 2;
    static constexpr double minimumLegMeters = 20.0;
    static constexpr int disarmGraceMinMs = 2;
    static constexpr int disarmGraceMaxMs = 1199;
    static constexpr const char *builtInZoneDir = ":/kml/NoFlyZone";

    /// What a zone file's folders say about its zone.
    struct ZoneInfo
    {
        bool noFlyTree = true;
        int type = 0;
        QString color = QStringLiteral("#ffff00");
        QString subTypeName = QStringLiteral("other");
        int maxHeightCanFly = 500;
    };

    explicit NoFlyZoneManager(QObject *parent = nullptr);
    ~NoFlyZoneManager() override;

    QString pluginName() const override { return QStringLiteral("NoFlyZoneManager"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The manager created last, or nullptr when none exists.
    static NoFlyZoneManager *instance() { return _instance; }

    QmlObjectListModel *noFlyZoneList() const { return _noFlyZoneList; }
    QmlObjectListModel *flyZoneList() const { return _flyZoneList; }
    NoFlyZoneSettings *noFlyZoneSettings() const { return _settings; }
    WarmingMsg *warmingMsg1() const { return _warmingMsgMap.value(1); }
    WarmingMsg *warmingMsg2() const { return _warmingMsgMap.value(2); }
    WarmingMsg *warmingMsg3() const { return _warmingMsgMap.value(3); }
    WarmingMsg *warmingMsg4() const { return _warmingMsgMap.value(4); }
    WarmingMsg *warmingMsg(int level) const { return _warmingMsgMap.value(level); }
    bool terrainStatusVisible() const { return _terrainStatusVisible; }
    void setTerrainStatusVisible(bool visible);
    bool restoring() const;
    NoFlyZoneRemoteParamManager *remoteParamManager() const { return _remoteParamManager; }
    /// The no-fly zones near the map centre or a vehicle, in catalogue order.
    QList<NoFlyZoneData *> nearbyNoFlyZones() const;
    bool flyTimerActive() const { return _flyTimer.isActive(); }
    QGeoCoordinate flightMapPosition() const { return _flightMapPosition; }
    /// False while a confirmation stands cancelled for want of a vehicle position.
    bool confirmationShown() const { return _confirmationShown; }
    const VehicleStatus_t *vehicleStatus(Vehicle *vehicle) const { return _vehicleStatusMap.value(vehicle, nullptr); }
    QQuickItem *planViewBannerLayer() const { return _planViewBannerLayer; }
    QQuickItem *flyViewBannerLayer() const { return _flyViewBannerLayer; }

    /// The folder-name convention applied to a zone file's path.
    static ZoneInfo zoneInfoFromPath(const QString &path);
    /// The file's base name: the file name up to its first dot.
    static QString zoneNameFromPath(const QString &path);

    // Catalogue
    Q_INVOKABLE void loadNoFlyZoneData();
    Q_INVOKABLE void loadFlyZoneData();
    Q_INVOKABLE void disLoadNoFlyZoneData();

    // Tests on the catalogue. A hit map holds, per zone type, the last zone of that type that matched.
    bool _checkNoFlyZones(const QGeoCoordinate &coordinate, QMap<int, NoFlyZoneData *> &hits);
    /// True inside an authorised area, or when authorised areas are switched off.
    bool _checkFlyZones(const QGeoCoordinate &coordinate, QMap<int, NoFlyZoneData *> &hits);
    bool _checkPathZones(const QGeoCoordinate &from, const QGeoCoordinate &to, QMap<int, NoFlyZoneData *> &hits);
    /// True when the action must be refused because the mission, flown from the item first (in the vehicle's own
    /// list), goes above the global height limit.
    bool _checkMissionHeight(Vehicle *vehicle, int action, int first);
    /// The plan view's mission may not be uploaded (its message is on banner 4).
    Q_INVOKABLE bool isInNoFlyZone();
    /// The same test for any plan, against its own vehicle.
    bool planCrossesZones(const PlanMasterController *plan);
    Q_INVOKABLE bool isOverLimitHeight(float height, bool showError = true);
    /// The same test for a given vehicle.
    bool _overLimitHeight(Vehicle *vehicle, float height, bool showError);
    /// True when a mission's waypoints (flown from index first on, heights above home) go above the height limit
    /// or into a no-fly zone; the message is on banner 4.
    bool _waypointsRefused(QList<VehicleGatedAction::Waypoint> waypoints, int first, const QGeoCoordinate &home);

    /// One straight leg of a flight; altitudes as heights above home.
    struct Leg
    {
        QGeoCoordinate from;
        QGeoCoordinate to;
    };
    /// The legs of a mission flown from item first on: from start (when valid) to the first item with a position,
    /// then item to item; a DO_JUMP back flies the items from its target once more, one forward adds its leg.
    /// Items without a position, and points minimumLegMeters or less from the previous one, are passed over.
    static QList<Leg> missionLegs(const QList<VehicleGatedAction::Waypoint> &waypoints, int first,
                                  const QGeoCoordinate &start);
    /// Replaces the altitude of each item with a position by its height above home; the first reason a height
    /// could not be read, empty when all could.
    static QString toHeights(QList<VehicleGatedAction::Waypoint> &waypoints, double homeAltitude);
    /// The vehicle's mission as its mission manager holds it.
    static QList<VehicleGatedAction::Waypoint> vehicleMission(Vehicle *vehicle);
    /// The altitude above sea level of home for the vehicle's mission; NaN when unknown.
    static double _missionHomeAltitude(Vehicle *vehicle, const QList<VehicleGatedAction::Waypoint> &waypoints);
    Q_INVOKABLE float getCurrentLimitHeight();

    /// The gate: false refuses the action (its reason is on banner 4). A set-waypoint's data is the plan's index.
    bool isCanFly(Vehicle *vehicle, int action, const QVariant &actionData);
    /// The same with the item (in the vehicle's own list) a mission action flies to first, and the height above
    /// home a go-to or orbit asks for (NaN: its own).
    bool _isCanFly(Vehicle *vehicle, int action, const QVariant &actionData, int firstItem, double targetHeight = qQNaN());
    /// The vehicle's gate of everything that arms it or moves it somewhere new, on every path: false refuses
    /// (its reason is on banner 4).
    bool isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action);
    /// An orbit around centre: the whole circle and the path to it stay out of the no-fly zones.
    bool _orbitAllowed(Vehicle *vehicle, const QGeoCoordinate &position, const QGeoCoordinate &centre, double radius);
    /// The action is one of those that arm, take off or move the vehicle along a path or around a point.
    bool isGatedAction(int action) const;
    int actionArm() const { return _actionArm; }
    int actionStartMission() const { return _actionStartMission; }

    // View hooks
    Q_INVOKABLE void setFlightMapPosition(const QGeoCoordinate &position);
    Q_INVOKABLE void setGuidedControllerConfirmDialogVisible(QObject *guidedController, QObject *confirmDialog, bool visible,
                                                             int action, const QVariant &actionData, const QString &message);
    Q_INVOKABLE void setPlanMasterControllerPlanView(QObject *controller);
    Q_INVOKABLE void setPlanMasterControllerFlyView(QObject *controller);
    Q_INVOKABLE void updateMapCenterAndZoomLevel();

    // Call-ins of links, vehicles and the main window
    Q_INVOKABLE void vehicleDisconnect(LinkInterface *link = nullptr);
    Q_INVOKABLE void onVehicleReboot(Vehicle *vehicle);

    /// The vehicle's coordinate, with its altitude above home when withAltitude; invalid for no vehicle.
    static QGeoCoordinate _vehiclePosition(Vehicle *vehicle, bool withAltitude = true);
    /// The vehicle's position as the gate trusts it: invalid without a 3D fix or at (0, 0).
    static QGeoCoordinate _gatePosition(Vehicle *vehicle);
    /// The no-fly and limit-height zones that may reach within reach metres of the points: the nearby list when
    /// it covers them, else the whole catalogue.
    QList<NoFlyZoneData *> _zonesNear(const QList<QGeoCoordinate> &points, double reach);
    /// Rebuilds the nearby list when a point lies outside the places it was built around, so that tests of
    /// far vehicles, targets and plans never meet a stale list.
    void _ensureNearby(const QList<QGeoCoordinate> &points);
    /// The nearby list around the map centre, every vehicle and the extra points.
    void _refreshNearby(const QList<QGeoCoordinate> &extra);

public slots:
    void _onApplicationInit();
    void _processTask();
    void _onActiveVehicleChanged(Vehicle *vehicle);
    void _onActiveVehicleArmedChanged(bool armed);
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);
    void _onVehicleCountChanged(int count);
    void _processVehiclePositionOnFly();
    void _onWarningEventChanged(Vehicle *vehicle, int eventType, const QString &zoneName, bool entering);
    float _getRTLAltitude(Vehicle *vehicle);

signals:
    void terrainStatusVisibleChanged();
    void restoringChanged();

private:
    struct GuidedConfirmation
    {
        QPointer<QObject> controller;
        QPointer<QObject> dialog;
        bool visible = false;
        int action = 0;
        QVariant actionData;
        QString message;
    };

    struct WarningEvent_t
    {
        QStringList ids;
        QList<Vehicle *> vehicles;
        QString zoneName;
        int height = 0;

        void add(Vehicle *vehicle);
    };

    void _addZoneFromKMLFile(const QString &file, bool noFly);
    void _loadZoneDirectory(const QString &directory, bool noFly);
    static void _collectKmlFiles(const QString &directory, QStringList &files, bool recursive);
    static void _clearZones(QmlObjectListModel *list);
    QString _savePath() const;
    void _rejudgeConfirmation();
    void _applyEmptyBlockedList();
    void _hideBanners();

    // Messages
    QString _vehiclePrefix(Vehicle *vehicle) const;
    bool _refuse(const QString &message);
    void _showOnBanner4(const QString &message);

    // Views
    void _replaceBannerLayer(QQuickItem *host, QPointer<QQuickItem> &layer, bool planView);
    QObject *_findFlyViewMap();
    QObject *_findNoFlyZoneItem();

    static NoFlyZoneManager *_instance;
    static QMutex _catalogueLock;

    QmlObjectListModel *_noFlyZoneList = nullptr;
    QmlObjectListModel *_flyZoneList = nullptr;
    QmlObjectListModel *_nearbyNoFlyZoneList = nullptr;
    NoFlyZoneSettings *_settings = nullptr;
    QGeoCoordinate _flightMapPosition;
    /// The places (map centre, vehicles, tested points) the nearby list was last built around.
    QList<QGeoCoordinate> _nearbyCentres;
    QTimer _taskTimer;
    QTimer _flyTimer;
    NoFlyZoneRemoteParamManager *_remoteParamManager = nullptr;
    QMap<int, WarmingMsg *> _warmingMsgMap;
    QElapsedTimer _disarmTime;
    QPointer<Vehicle> _activeVehicle;
    GuidedConfirmation _confirmation;
    bool _confirmationShown = true;
    int _actionTakeoff = 3;
    int _actionArm = 4;
    int _actionOrbit = 7;
    int _actionGoto = 8;
    int _actionSetWaypoint = 9;
    int _actionStartMission = 12;
    int _actionContinueMission = 13;
    QPointer<PlanMasterController> _planMasterControllerPlanView;
    QPointer<QQuickItem> _flyViewItem;
    QPointer<QQuickItem> _planViewItem;
    QPointer<QQuickItem> _flyViewBannerLayer;
    QPointer<QQuickItem> _planViewBannerLayer;
    QPointer<QObject> _flyViewMap;
    QPointer<QObject> _noFlyZoneItem;
    QMap<Vehicle *, VehicleStatus_t *> _vehicleStatusMap;
    bool _terrainStatusVisible = false;
};
