/*
 * Keeps a mission as one ordered list of visual items and offers it to QML through properties,
 * invokable edit calls and change signals. The list is filled by inserting items, by reading a
 * plan or older mission file, or from the vehicle's items, with the pattern snapshot as a second
 * source for the last. One visual item can stand for several mission items, so list indexes and
 * sequence numbers are separate scales. Recalculation slots derive the path segments and a flight
 * status record from the list, and the totals shown in QML are read straight from that record.
 * Vehicle transfers end in completion slots, so their state waits in fields until those run.
 */
#pragma once

#include "AltitudeMode.h"
#include "PlanElementController.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

// Pointers and references are all this header needs of these types, so they are only declared. The
// code moc generates for pointer properties needs the full types, which is what the Q_MOC_INCLUDE
// lines in the class supply.
class ComplexMissionItem;
class FTPManager;
class FlightPathSegment;
class MissionItem;
class MissionManager;
class MissionSettingsItem;
class PlanKmlDocument;
class QIODevice;
class QTextStream;
class QmlObjectListModel;
class SimpleMissionItem;
class TakeoffMissionItem;
class Vehicle;
class VisualMissionItem;
class ZvtGeoBoundingCube;

// The running record the mission controller builds along the mission and hands to every visual item.
struct MissionFlightStatus {
    double maxTelemetryDistance = 0; ///< m, greatest distance from the planned home
    double totalDistance = 0;        ///< m, path length
    double plannedDistance = 0;      ///< m, distance given a time
    // Times are in seconds while charge is in A·min, so a time must be divided by 60 before it is
    // multiplied by a current: 90 s at 20 A is 30 A·min.
    double totalTime = 0;            ///< s
    double hoverDistance = 0;        ///< m
    double hoverTime = 0;            ///< s
    double cruiseDistance = 0;       ///< m
    double cruiseTime = 0;           ///< s
    int mAhBattery = 0;              ///< 0: no battery estimate
    double hoverAmps = 0;
    double cruiseAmps = 0;
    // A capacity in mAh converts by 60 / 1000, so a 5000 mAh battery holds 300 A·min before any
    // part is held back as unusable. It has the same unit as the two running totals below and can
    // be compared with their sum directly.
    double ampMinutesAvailable = 0;  ///< usable charge of one battery
    double hoverAmpsTotal = 0;       ///< A·min used hovering so far
    double cruiseAmpsTotal = 0;      ///< A·min used cruising so far
    int batteryChangePoint = -1;     ///< sequence number after which to change; -1 none found yet, 0 none needed
    // Starts at -1 like the change point, so a reader has to tell "no result" apart from a real
    // number of batteries.
    int batteriesRequired = -1;
    // NaN compares unequal to everything, itself included, so test these angles with qIsNaN and
    // not with ==. Zero would not do as the unknown value because it is a valid heading.
    double vehicleYaw = qQNaN();     ///< degrees
    double gimbalYaw = qQNaN();      ///< degrees, NaN when unknown
    double gimbalPitch = qQNaN();    ///< degrees, NaN when unknown
    // The starting 0 is neither of the two modes, so a test for "not 1" is not the same as a test
    // for hover.
    int vtolMode = 0;                ///< 1 fixed-wing (cruise), 2 multirotor (hover)
    double cruiseSpeed = 0;          ///< m/s
    double hoverSpeed = 0;           ///< m/s
    double vehicleSpeed = 0;         ///< m/s, last speed set
};

// The mission section of a plan: the visual item list (settings item first), its editing, the mission section
// of plan files and the older mission files, and the exchange with the vehicle, with the pattern snapshot kept
// on the vehicle's file system.
class MissionController : public PlanElementController
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlightPathSegment.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("TakeoffMissionItem.h")
    Q_MOC_INCLUDE("VisualMissionItem.h")
    Q_MOC_INCLUDE("ZvtGeoBoundingCube.h")
    Q_PROPERTY(QmlObjectListModel *visualItems READ visualItems NOTIFY visualItemsChanged)
    Q_PROPERTY(QStringList complexMissionItemNames READ complexMissionItemNames NOTIFY complexMissionItemNamesChanged)
    Q_PROPERTY(QGeoCoordinate plannedHomePosition READ plannedHomePosition NOTIFY plannedHomePositionChanged)
    Q_PROPERTY(QGeoCoordinate previousCoordinate MEMBER _previousCoordinate NOTIFY previousCoordinateChanged)
    Q_PROPERTY(FlightPathSegment *splitSegment MEMBER _splitSegment NOTIFY splitSegmentChanged)
    Q_PROPERTY(double progressPct READ progressPct NOTIFY progressPctChanged)
    Q_PROPERTY(double snapshotProgressPct READ snapshotProgressPct NOTIFY snapshotProgressPctChanged)
    Q_PROPERTY(bool snapshotTransferInProgress READ snapshotTransferInProgress
                   NOTIFY snapshotTransferInProgressChanged)
    Q_PROPERTY(int missionItemCount READ missionItemCount NOTIFY missionItemCountChanged)
    Q_PROPERTY(int currentMissionIndex READ currentMissionIndex NOTIFY currentMissionIndexChanged)
    Q_PROPERTY(int resumeMissionIndex READ resumeMissionIndex NOTIFY resumeMissionIndexChanged)
    Q_PROPERTY(int currentPlanViewSeqNum READ currentPlanViewSeqNum NOTIFY currentPlanViewSeqNumChanged)
    Q_PROPERTY(int currentPlanViewVIIndex READ currentPlanViewVIIndex NOTIFY currentPlanViewVIIndexChanged)
    Q_PROPERTY(VisualMissionItem *currentPlanViewItem READ currentPlanViewItem NOTIFY currentPlanViewItemChanged)
    Q_PROPERTY(int readyForSaveState READ readyForSaveState NOTIFY readyForSaveStateChanged)
    Q_PROPERTY(TakeoffMissionItem *takeoffMissionItem READ takeoffMissionItem NOTIFY takeoffMissionItemChanged)
    Q_PROPERTY(double missionTotalDistance READ missionTotalDistance NOTIFY missionTotalDistanceChanged)
    Q_PROPERTY(QmlObjectListModel *simpleFlightPathSegments READ simpleFlightPathSegments CONSTANT)
    Q_PROPERTY(QmlObjectListModel *directionArrows READ directionArrows CONSTANT)
    Q_PROPERTY(QmlObjectListModel *incompleteComplexItemLines READ incompleteComplexItemLines CONSTANT)
    Q_PROPERTY(double missionPlannedDistance READ missionPlannedDistance NOTIFY missionPlannedDistanceChanged)
    Q_PROPERTY(double missionTime READ missionTime NOTIFY missionTimeChanged)
    Q_PROPERTY(double missionHoverDistance READ missionHoverDistance NOTIFY missionHoverDistanceChanged)
    Q_PROPERTY(double missionCruiseDistance READ missionCruiseDistance NOTIFY missionCruiseDistanceChanged)
    Q_PROPERTY(double missionHoverTime READ missionHoverTime NOTIFY missionHoverTimeChanged)
    Q_PROPERTY(double missionCruiseTime READ missionCruiseTime NOTIFY missionCruiseTimeChanged)
    Q_PROPERTY(double missionMaxTelemetry READ missionMaxTelemetry NOTIFY missionMaxTelemetryChanged)
    Q_PROPERTY(int batteryChangePoint READ batteryChangePoint NOTIFY batteryChangePointChanged)
    Q_PROPERTY(int batteriesRequired READ batteriesRequired NOTIFY batteriesRequiredChanged)
    Q_PROPERTY(ZvtGeoBoundingCube *travelBoundingCube READ travelBoundingCube NOTIFY missionBoundingCubeChanged)
    Q_PROPERTY(QString surveyComplexItemName READ surveyComplexItemName CONSTANT)
    Q_PROPERTY(QString corridorScanComplexItemName READ corridorScanComplexItemName CONSTANT)
    Q_PROPERTY(QString structureScanComplexItemName READ structureScanComplexItemName CONSTANT)
    Q_PROPERTY(bool onlyInsertTakeoffValid MEMBER _onlyInsertTakeoffValid NOTIFY onlyInsertTakeoffValidChanged)
    Q_PROPERTY(bool isInsertTakeoffValid MEMBER _isInsertTakeoffValid NOTIFY isInsertTakeoffValidChanged)
    Q_PROPERTY(bool isInsertLandValid MEMBER _isInsertLandValid NOTIFY isInsertLandValidChanged)
    Q_PROPERTY(bool hasLandItem MEMBER _hasLandItem NOTIFY hasLandItemChanged)
    Q_PROPERTY(bool isROIActive MEMBER _isROIActive NOTIFY isROIActiveChanged)
    Q_PROPERTY(bool isROIBeginCurrentItem MEMBER _isROIBeginCurrentItem NOTIFY isROIBeginCurrentItemChanged)
    Q_PROPERTY(bool flyThroughCommandsAllowed MEMBER _flyThroughCommandsAllowed
                   NOTIFY flyThroughCommandsAllowedChanged)
    Q_PROPERTY(bool multipleLandPatternsAllowed READ multipleLandPatternsAllowed
                   NOTIFY multipleLandPatternsAllowedChanged)
    Q_PROPERTY(double minAMSLAltitude READ minAMSLAltitude WRITE setMinAMSLAltitude NOTIFY minAMSLAltitudeChanged)
    Q_PROPERTY(double maxAMSLAltitude READ maxAMSLAltitude WRITE setMaxAMSLAltitude NOTIFY maxAMSLAltitudeChanged)
    Q_PROPERTY(int globalAltitudeMode READ globalAltitudeMode WRITE setGlobalAltitudeMode
                   NOTIFY globalAltitudeModeChanged)
    Q_PROPERTY(int globalAltitudeModeDefault READ globalAltitudeModeDefault NOTIFY globalAltitudeModeChanged)

public:
    explicit MissionController(PlanMasterController *masterController, QObject *parent = nullptr);
    ~MissionController() override;

    // Q_ENUM makes these names and numbers visible to QML, so renaming or renumbering an entry
    // changes the interface and not just this class.
    enum SendToVehiclePreCheckState {
        SendToVehiclePreCheckStateOk = 0,
        SendToVehiclePreCheckStateNoActiveVehicle = 1,
        SendToVehiclePreCheckStateFirwmareVehicleMismatch = 2,
        SendToVehiclePreCheckStateActiveMission = 3,
    };
    Q_ENUM(SendToVehiclePreCheckState)

    /// The file the snapshot of a plan with patterns is kept in on the vehicle, and its local name.
    static const QString snapshotVehicleUri;
    static const QString snapshotFileName;

    /// Makes a pattern of one "complexItemType" of the mission section; the pattern kinds register theirs.
    using ComplexItemFactory = std::function<ComplexMissionItem *(PlanMasterController *masterController, bool flyView)>;
    // Registration is static and so holds for every controller in the process. The key is the
    // "complexItemType" text found in files, not the display name used for insertion, and a type
    // has to be registered before a plan that contains it is loaded. Whatever the factory captures
    // must live until the type is unregistered.
    static void registerComplexItemType(const QString &complexItemType, const ComplexItemFactory &factory);
    static void unregisterComplexItemType(const QString &complexItemType);

    // Takes a position in the visual list, not a sequence number. The two drift apart after a
    // pattern: if one at index 2 generates 20 items numbered 2 to 21, the next visual item has
    // index 3 but sequence number 22.
    Q_INVOKABLE void removeVisualItem(int viIndex);
    // Returns the new item to QML. The QML engine takes ownership of a QObject returned from an
    // invokable when it has neither a parent nor an explicit ownership setting, so the item needs
    // one of these before it is returned, or garbage collection could delete it while it is still
    // in the list.
    Q_INVOKABLE VisualMissionItem *insertSimpleMissionItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                           bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem *insertTakeoffItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                     bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem *insertLandItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                  bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem *insertROIMissionItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                        bool makeCurrentItem = false);
    // Takes no coordinate, unlike the other insert calls, as ending a region of interest has no
    // place on the map.
    Q_INVOKABLE VisualMissionItem *insertCancelROIMissionItem(int visualItemIndex, bool makeCurrentItem = false);
    // itemName is the display name, as listed by complexMissionItemNames, and not the
    // "complexItemType" key under which the factories are registered.
    Q_INVOKABLE VisualMissionItem *insertComplexMissionItem(const QString &itemName,
                                                            const QGeoCoordinate &mapCenterCoordinate,
                                                            int visualItemIndex, bool makeCurrentItem = false);
    // The shape comes from the file, which is why no map centre is passed here.
    Q_INVOKABLE VisualMissionItem *insertComplexMissionItemFromKMLOrSHP(const QString &itemName, const QString &file,
                                                                        int visualItemIndex,
                                                                        bool makeCurrentItem = false);
    /// Inserts a pattern made elsewhere; the controller takes it over.
    VisualMissionItem *insertComplexItem(ComplexMissionItem *item, const QGeoCoordinate &mapCenterCoordinate,
                                         int visualItemIndex, bool makeCurrentItem = false);
    // Returns nothing; the outcome is reported through resumeMissionReady or
    // resumeMissionUploadFail, so a caller has to be connected to both before calling.
    Q_INVOKABLE void resumeMission(int resumeIndex);
    Q_INVOKABLE void applyDefaultMissionAltitude();
    // Expects a sequence number, not a list index. Passing an index gives the wrong item as soon
    // as a pattern that generates several items comes before it.
    Q_INVOKABLE void setCurrentPlanViewSeqNum(int sequenceNumber, bool force);
    Q_INVOKABLE SendToVehiclePreCheckState sendToVehiclePreCheck();

    // PlanElementController
    void start(bool flyView) override;
    // Writes into an object the caller owns, and load reads the same mission section back. A key
    // added on one side needs its counterpart on the other, or the value is lost on a round trip.
    void save(QJsonObject &json) override;
    bool load(const QJsonObject &json, QString &errorString) override;
    // Has no result to return because the items come later through
    // _newMissionItemsAvailableFromVehicle. The list must not be read as the vehicle's mission
    // straight after this call.
    void loadFromVehicle() override;
    void removeAll() override;
    bool showPlanFromManagerVehicle() override;
    bool supported() const override { return true; }
    bool containsItems() const override;
    bool syncInProgress() const override;
    bool dirty() const override;
    void setDirty(bool dirty) override;
    // With patterns in the mission there are two transfers, the snapshot file and the mission
    // items. The state between them is kept in _sendAfterUpload, so returning from this call does
    // not mean that anything has arrived.
    void sendToVehicle() override;
    void removeAllFromVehicle() override;

    /// The older mission files: JSON ("mission") and text ("waypoints", "txt").
    bool loadMissionFile(QIODevice &file, QString &errorString);
    // Both loaders take a QIODevice, so a QBuffer serves as well as a file on disk.
    bool loadWaypointsFile(QIODevice &file, QString &errorString);

    /// Whether the vehicle's items are those the reference items give, allowing a home entry, a zero home
    /// waypoint at the start and one item more or less at the end.
    static bool missionItemsMatch(Vehicle *vehicle, const QList<MissionItem *> &vehicleItems,
                                  bool vehicleStartsWithHome, const QList<MissionItem *> &referenceItems);
    /// How many items the mission gives the manager vehicle (less the planned home where its missions leave
    /// that out), counted from the items' sequence numbers without making them.
    qint64 vehicleItemCount() const;
    /// The items the list generates, created under parent.
    static void convertToMissionItems(QmlObjectListModel *visualItems, QList<MissionItem *> &missionItems,
                                      QObject *parent);
    /// The text of the last snapshot file read from a vehicle, shared by every controller.
    static QString sharedSnapshotText();
    /// The folder of this process's snapshot files, removed when the process ends; empty when none could be made.
    static QString snapshotTempFolder();
    /// Adds the mission (the items the list generates) to the plan's KML document.
    void appendToPlanKml(PlanKmlDocument &document);

    // The pointer changes when the whole list is replaced, and the old list is deleted later. Code
    // that keeps it has to fetch it again on visualItemsChanged.
    QmlObjectListModel *visualItems() const { return _visualItems; }
    // Null until a list with a settings item has been set up, so check it before use.
    MissionSettingsItem *settingsItem() const { return _settingsItem; }
    QStringList complexMissionItemNames() const;
    /// The settings item's coordinate; without one, what setPlannedHomePosition gave.
    QGeoCoordinate plannedHomePosition() const;
    // The fallback this can store is read only while there is no settings item; once there is one,
    // its coordinate is what plannedHomePosition returns.
    void setPlannedHomePosition(const QGeoCoordinate &coordinate);
    double progressPct() const { return _progressPct; }
    double snapshotProgressPct() const { return _snapshotProgressPct; }
    // Covers both directions with one flag. If a download ends while an upload is still active the
    // result stays true, so the change signal belongs to a change of the combined value and not of
    // either flag alone.
    bool snapshotTransferInProgress() const { return _downloadActive || _uploadActive; }
    int missionItemCount() const { return _missionItemCount; }
    int currentMissionIndex() const;
    int resumeMissionIndex() const;
    int currentPlanViewSeqNum() const { return _currentPlanViewSeqNum; }
    // Index into the visual list, with -1 for no current item; currentPlanViewSeqNum gives the
    // same selection on the sequence number scale.
    int currentPlanViewVIIndex() const { return _currentPlanViewVIIndex; }
    VisualMissionItem *currentPlanViewItem() const { return _currentPlanViewItem; }
    int readyForSaveState() const;
    TakeoffMissionItem *takeoffMissionItem() const { return _takeoffMissionItem; }
    // This and the other mission totals read the flight status record directly, with no copy in
    // between. While a recalculation is filling the record they return partial sums, so the change
    // signals should come after the pass has ended.
    double missionTotalDistance() const { return _missionFlightStatus.totalDistance; }
    // The property has no WRITE, so the total can be set from C++ but not from QML.
    void setMissionTotalDistance(double missionTotalDistance);
    QmlObjectListModel *simpleFlightPathSegments() const { return _simpleFlightPathSegments; }
    QmlObjectListModel *directionArrows() const { return _directionArrows; }
    QmlObjectListModel *incompleteComplexItemLines() const { return _incompleteComplexItemLines; }
    double missionPlannedDistance() const { return _missionFlightStatus.plannedDistance; }
    double missionTime() const { return _missionFlightStatus.totalTime; }
    double missionHoverDistance() const { return _missionFlightStatus.hoverDistance; }
    double missionCruiseDistance() const { return _missionFlightStatus.cruiseDistance; }
    double missionHoverTime() const { return _missionFlightStatus.hoverTime; }
    double missionCruiseTime() const { return _missionFlightStatus.cruiseTime; }
    double missionMaxTelemetry() const { return _missionFlightStatus.maxTelemetryDistance; }
    int batteryChangePoint() const { return _missionFlightStatus.batteryChangePoint; }
    int batteriesRequired() const { return _missionFlightStatus.batteriesRequired; }
    // Gives a reference to the live record, whose numbers change under the caller at the next
    // recalculation. Copy the struct to compare before and after.
    const MissionFlightStatus &missionFlightStatus() const { return _missionFlightStatus; }
    // The pointer can stay the same while the cube's contents change. missionBoundingCubeChanged
    // is what makes QML bindings evaluate again.
    ZvtGeoBoundingCube *travelBoundingCube() const { return _travelBoundingCube; }
    /// The takeoff coordinate the last bounding cube update found.
    QGeoCoordinate takeoffCoordinate() const { return _takeoffCoordinate; }
    // The three name properties are declared CONSTANT, so QML bindings do not follow a later
    // change of these texts.
    static QString surveyComplexItemName();
    static QString corridorScanComplexItemName();
    static QString structureScanComplexItemName();
    bool onlyInsertTakeoffValid() const { return _onlyInsertTakeoffValid; }
    bool isInsertTakeoffValid() const { return _isInsertTakeoffValid; }
    bool isInsertLandValid() const { return _isInsertLandValid; }
    bool hasLandItem() const { return _hasLandItem; }
    bool isROIActive() const { return _isROIActive; }
    bool isROIBeginCurrentItem() const { return _isROIBeginCurrentItem; }
    bool flyThroughCommandsAllowed() const { return _flyThroughCommandsAllowed; }
    bool multipleLandPatternsAllowed() const;
    double minAMSLAltitude() const { return _minAMSLAltitude; }
    double maxAMSLAltitude() const { return _maxAMSLAltitude; }
    /// Emit when the value changed or was NaN.
    void setMinAMSLAltitude(double minAMSLAltitude);
    // Going from NaN to 120 emits and setting 120 again does not. The NaN case needs its own
    // mention because an ordinary or fuzzy comparison with NaN says nothing useful.
    void setMaxAMSLAltitude(double maxAMSLAltitude);
    int globalAltitudeMode() const { return _globalAltitudeMode; }
    // The mode is an int holding an AltitudeMode value, so the compiler will not catch an
    // unrelated number passed here.
    void setGlobalAltitudeMode(int altitudeMode);
    /// The plan-wide mode for new items: Relative when the global mode is Mixed.
    int globalAltitudeModeDefault() const;
    /// Whether item is the first landing pattern of the list.
    bool isFirstLandingComplexItem(const VisualMissionItem *item) const;

    /// Replaces the item list; the controller takes it over and deletes the old one later.
    void setVisualItems(QmlObjectListModel *visualItems);

signals:
    void visualItemsChanged();
    void complexMissionItemNamesChanged();
    void plannedHomePositionChanged(const QGeoCoordinate &plannedHomePosition);
    void previousCoordinateChanged();
    void splitSegmentChanged();
    void progressPctChanged(double progressPct);
    void snapshotProgressPctChanged(double snapshotProgressPct);
    void snapshotTransferInProgressChanged(bool snapshotTransferInProgress);
    void missionItemCountChanged(int missionItemCount);
    void currentMissionIndexChanged(int currentMissionIndex);
    void resumeMissionIndexChanged();
    void currentPlanViewSeqNumChanged();
    void currentPlanViewVIIndexChanged();
    void currentPlanViewItemChanged();
    void readyForSaveStateChanged();
    void takeoffMissionItemChanged();
    void missionTotalDistanceChanged();
    void missionPlannedDistanceChanged();
    void missionTimeChanged();
    void missionHoverDistanceChanged();
    void missionCruiseDistanceChanged();
    void missionHoverTimeChanged();
    void missionCruiseTimeChanged();
    void missionMaxTelemetryChanged();
    void batteryChangePointChanged();
    void batteriesRequiredChanged();
    void missionBoundingCubeChanged();
    void onlyInsertTakeoffValidChanged();
    void isInsertTakeoffValidChanged();
    void isInsertLandValidChanged();
    void hasLandItemChanged();
    void isROIActiveChanged();
    void isROIBeginCurrentItemChanged();
    void flyThroughCommandsAllowedChanged();
    void multipleLandPatternsAllowedChanged();
    void minAMSLAltitudeChanged(double minAMSLAltitude);
    void maxAMSLAltitudeChanged(double maxAMSLAltitude);
    void globalAltitudeModeChanged();
    void newItemsFromVehicle();
    void resumeMissionReady();
    void resumeMissionUploadFail();
    void removeAllFromVehicleComplete(bool error);
    /// The terrain profile is to be redrawn.
    void recalcTerrainProfile();
    // Being signals, these two ask for a recalculation, and the connection type decides whether it
    // runs at once or from the event loop. Code after an emit should not count on totals or
    // segments being up to date.
    void _recalcMissionFlightStatusSignal();
    void _recalcFlightPathSegmentsSignal();

private slots:
    void _managerVehicleChanged(Vehicle *managerVehicle);
    void _newMissionItemsAvailableFromVehicle(bool removeAllRequested);
    void _startSnapshotPrefetchOnly();
    // The arguments do not tell whether the download was a prefetch or part of a requested load,
    // so that is remembered in _prefetchOnly when the download starts.
    void _complexSnapshotDownloadComplete(const QString &file, const QString &errorMsg);
    void _complexSnapshotUploadComplete(const QString &file, const QString &errorMsg);
    void _snapshotFtpCommandProgress(float progress);
    void _managerSendComplete(bool error);
    void _managerRemoveAllComplete(bool error);
    void _inProgressChanged(bool inProgress);
    void _progressPctChanged(double progressPct);
    void _currentMissionIndexChanged(int sequenceNumber);
    void _recalcAll();
    void _renumberItems();
    void _itemCommandChanged();
    void _updateContainsItems();
    void _updateReadyForSaveState();
    void _forceRecalcOfAllowedBits();
    void _recalcMissionFlightStatus();
    void _recalcFlightPathSegments();
    void _updateTimeout();
    void _homeTerrainCheck();
    // The answer carries heights but no position. It has to be matched with
    // _homeTerrainQueryPosition, since home may have moved while the query was under way.
    void _homeTerrainReceived(bool success, QList<double> heights);

private:
    // Editing
    /// A region of interest starts, or is cancelled, at the item.
    static bool _startsRoi(const SimpleMissionItem *item);
    static bool _cancelsRoi(const SimpleMissionItem *item);
    // The size of the list cannot serve as the next number, because a pattern uses several. With
    // three visual items, the last numbered 2 to 21, the next number is 22 and not 3.
    int _nextSequenceNumber() const;
    void _rebuildChildItems();
    void _attachVisualItems();
    void _detachVisualItems();
    void _connectItemSignals(VisualMissionItem *item);
    void _seedPlannedHome(const QGeoCoordinate &clickCoordinate);
    double _knownVehicleAltitude() const;
    void _insertOrAppend(VisualMissionItem *item, int visualItemIndex);
    // The common last step of the insert methods, so that an item gets the same treatment
    // whichever call made it. A new insert method should end here too.
    VisualMissionItem *_completeInsertion(VisualMissionItem *item, int visualItemIndex,
                                          const QGeoCoordinate &seedCoordinate, bool makeCurrentItem);
    VisualMissionItem *_insertSimpleItem(const QGeoCoordinate &coordinate, int command, int visualItemIndex,
                                         bool makeCurrentItem);
    // The bool tells whether an altitude was found. Read the two reference arguments only after
    // true, and use them together, as an altitude means little without its mode.
    bool _findPreviousAltitude(int insertIndex, double &altitude, int &altitudeMode) const;
    // The pattern kinds (MissionControllerPatterns.cpp): made by display name (with a KML/SHP shape file or
    // none), by "complexItemType" when loaded, and recognised as landing patterns in lists of plain items.
    ComplexMissionItem *_createPatternItem(const QString &itemName, const QString &kmlOrShpFile);
    // Hands out the table itself and not a copy, so registering and unregistering through it
    // affect every controller.
    static QHash<QString, ComplexItemFactory> &_complexItemFactories();
    // Works on lists of plain items, where a landing pattern is no longer marked as such and has
    // to be recognised from the sequence of its commands.
    bool _recognizeLandingPatterns(QmlObjectListModel *visualItems);
    bool _commandSupported(int command) const;
    void _followOfflineSettings(bool follow);
    MissionSettingsItem *_addSettingsItem(QmlObjectListModel *list);

    // Flight path and flight status
    using ItemPair = QPair<VisualMissionItem *, VisualMissionItem *>;
    using SegmentTable = QHash<ItemPair, FlightPathSegment *>;
    // Takes the previous pass's table by reference so that a segment for an unchanged pair can be
    // carried over instead of built anew. The pair is ordered: a segment from A to B is not found
    // under B to A.
    FlightPathSegment *_addFlightPathSegment(SegmentTable &oldTable, const ItemPair &pair, bool terrainFrame);
    FlightPathSegment *_buildFlightPathSegment(const ItemPair &pair, bool terrainFrame);
    void _clearFlightStatus();
    void _updateBatteryEstimate(int sequenceNumber);
    void _recomputeBatteryValues();
    // Takes a time for each way of flying the same leg, with inHover telling which one applies. A
    // 100 m leg at a hover speed of 5 m/s and a cruise speed of 20 m/s has a hoverTime of 20 s and
    // a cruiseTime of 5 s, and counting both would overstate the mission.
    void _accumulateLeg(bool inHover, double hoverTime, double cruiseTime, double extraTime, double distance,
                        int sequenceNumber);
    bool _inHover(bool vtolHover) const;
    void _updateItemAltitudePositions();

    // Files
    /// What a mission load changes besides the items: the altitude mode, the offline-editing settings and
    /// the controller vehicle's types. A load that fails puts them back.
    struct LoadSideState {
        int globalAltitudeMode = 0;
        // The settings are kept as QVariant so they can be put back just as they were read,
        // whatever type each one has.
        QVariant firmwareClass;
        QVariant vehicleClass;
        QVariant cruiseSpeed;
        QVariant hoverSpeed;
        // Saved apart from the settings above because the controller vehicle does not have to
        // follow them; restoring only the settings could leave the vehicle with the types of a
        // file that failed to load.
        int firmwareType = 0;
        int vehicleType = 0;
        bool followsOfflineSettings = false;
    };
    // Has to be called before a reader runs, as readers may change these values while parsing,
    // long before an error shows up.
    LoadSideState _loadSideState() const;
    void _restoreLoadSideState(const LoadSideState &state);
    // The reader fills a separate list, so the current mission stays in place until the whole
    // input has been read. A file that breaks off halfway leaves neither half a mission nor
    // changed settings.
    bool _loadIntoNewList(const std::function<bool(QmlObjectListModel *, QString &)> &reader,
                          QString &errorString);
    static void _discardList(QmlObjectListModel *list);
    // The three readers end in the same list and errorString parameters, so a small lambda that
    // binds the input turns any of them into the reader _loadIntoNewList expects.
    bool _loadJsonMissionFileV2(const QJsonObject &json, QmlObjectListModel *list, QString &errorString);
    bool _loadJsonMissionFileLegacy(const QJsonObject &json, QmlObjectListModel *list, QString &errorString);
    bool _loadWaypointsText(QTextStream &stream, QmlObjectListModel *list, QString &errorString);
    void _setControllerVehicleTypes(int firmwareType, int vehicleType);
    void _setGlobalAltitudeModeMixed();
    VisualMissionItem *_loadSimpleItem(const QJsonObject &json, int sequenceNumber, MissionSettingsItem *settings,
                                       QObject *parent, QString &errorString);
    void _adoptLoadedItems(QmlObjectListModel *list);
    void _repairHomeAndTakeoff(QmlObjectListModel *list, MissionSettingsItem *settings);
    void _scanForAdditionalSettings(QmlObjectListModel *list);
    void _replaceList(QmlObjectListModel *list);

    // Vehicle
    void _writeItemsToVehicle();
    bool _startSnapshotDownload(bool prefetchOnly);
    void _endSnapshotDownloadState();
    void _endSnapshotUploadState();
    void _setSnapshotTransfer(bool active, double progress);
    // The snapshot is a separate file and may belong to another mission than the one on the
    // vehicle, so the vehicle's items are passed in for comparison. If it cannot be used,
    // _rebuildFromVehicleItems still gives a list, but of items without their original pattern
    // definitions.
    bool _restoreFromSnapshot(const QList<MissionItem *> &vehicleItems, bool vehicleStartsWithHome);
    bool _hasPatterns() const;
    void _rebuildFromVehicleItems(const QList<MissionItem *> &vehicleItems, bool vehicleStartsWithHome);
    int _indexOffset() const;
    // Static like missionItemsMatch, so the vehicle is a parameter and the comparison does not
    // depend on any controller's state.
    static bool _itemsMatch(Vehicle *vehicle, const MissionItem *a, const MissionItem *b);
    static QList<int> _matchVehicleOffsets(const QList<MissionItem *> &vehicleItems, int k);
    static void _logItemMismatch(const char *label, const QList<MissionItem *> &vehicleItems,
                                 bool vehicleStartsWithHome, const QList<MissionItem *> &referenceItems);

    Vehicle *_controllerVehicle = nullptr;
    // Held in a QPointer because a vehicle can be deleted while the controller lives on; the
    // pointer then turns null by itself. Check it on each use, above all in slots that run after a
    // transfer.
    QPointer<Vehicle> _managerVehicle;
    QPointer<MissionManager> _missionManager;
    int _missionItemCount = 0;
    // The last state announced, with -1 for none yet, so that the first update counts as a change.
    int _readyForSaveCache = -1;
    QmlObjectListModel *_visualItems = nullptr;
    // Points at an item inside _visualItems. It has to be renewed whenever the list is replaced,
    // or it would outlive the item it refers to.
    MissionSettingsItem *_settingsItem = nullptr;
    QGeoCoordinate _plannedHomeFallback;
    bool _vehicleChangedPending = false;
    bool _itemsRequested = false;
    // Set during a renumbering pass. Giving an item a new sequence number can raise signals that
    // ask for renumbering again, and this flag lets such calls be told apart from fresh ones.
    bool _renumbering = false;
    bool _homeTerrainQueryPending = false;
    QGeoCoordinate _lastHomeTerrainCoordinate;
    // Where home was when the pending terrain query was sent.
    QGeoCoordinate _homeTerrainQueryPosition;
    double _progressPct = 0;
    // This, the index and the item pointer below describe one selection and have to change
    // together: -1, -1 and null mean that nothing is selected.
    int _currentPlanViewSeqNum = -1;
    int _currentPlanViewVIIndex = -1;
    VisualMissionItem *_currentPlanViewItem = nullptr;
    // A plain pointer into the list, like _currentPlanViewItem, so removing the item means
    // clearing it here as well.
    TakeoffMissionItem *_takeoffMissionItem = nullptr;
    // A member and not a heap object, so it stops with the controller and no timeout can arrive
    // after destruction.
    QTimer _updateTimer;
    QGeoCoordinate _previousCoordinate;
    // A plain pointer to one of the path segments. It must be cleared or renewed before segments
    // are deleted in a rebuild, as QML reads it directly.
    FlightPathSegment *_splitSegment = nullptr;
    bool _delayedSplitSegmentUpdate = false;
    // This and the flags below are MEMBER properties. Assigning the field in C++ emits nothing, so
    // the code that changes one has to emit its signal too, or QML keeps showing the old value.
    bool _onlyInsertTakeoffValid = true;
    bool _isInsertTakeoffValid = true;
    bool _isInsertLandValid = false;
    bool _hasLandItem = false;
    bool _isROIActive = false;
    bool _flyThroughCommandsAllowed = false;
    bool _isROIBeginCurrentItem = false;
    // Exposed as CONSTANT together with the two lists below, so QML reads each pointer once.
    // Change the contents, but do not replace the list objects after QML has seen them.
    QmlObjectListModel *_simpleFlightPathSegments = nullptr;
    QmlObjectListModel *_directionArrows = nullptr;
    QmlObjectListModel *_incompleteComplexItemLines = nullptr;
    // Keyed by raw item pointers. Entries of a deleted item must not linger, because a new item
    // can be given the same address and would then match a stale segment.
    SegmentTable _flightPathSegmentTable;
    MissionFlightStatus _missionFlightStatus;
    ZvtGeoBoundingCube *_travelBoundingCube = nullptr;
    QGeoCoordinate _takeoffCoordinate;
    bool _missionContainsVTOLTakeoff = false;
    double _minAMSLAltitude = qQNaN();
    double _maxAMSLAltitude = qQNaN();
    int _globalAltitudeMode = AltitudeMode::AltitudeModeRelative;

    // Snapshot
    bool _snapshotPrefetchAttempted = false;
    bool _snapshotRestored = false;
    // The vehicle a download was started on is kept apart from _managerVehicle, which may change
    // to another one before the file arrives. The upload has its own pair for the same reason.
    QPointer<Vehicle> _downloadVehicle;
    QPointer<FTPManager> _downloadFtp;
    bool _downloadActive = false;
    bool _prefetchOnly = false;
    QPointer<Vehicle> _uploadVehicle;
    QPointer<FTPManager> _uploadFtp;
    bool _uploadActive = false;
    bool _sendAfterUpload = false;
    double _snapshotProgressPct = 0;
    // Connection handles are kept per direction so that ending one transfer disconnects its own
    // slots and leaves the other's in place.
    QList<QMetaObject::Connection> _snapshotDownloadConnections;
    QList<QMetaObject::Connection> _snapshotUploadConnections;
    // Holds the connections to the current manager vehicle and its mission manager, to be dropped
    // when that vehicle changes; otherwise signals from the earlier vehicle would still reach this
    // controller.
    QList<QMetaObject::Connection> _managerConnections;
};
