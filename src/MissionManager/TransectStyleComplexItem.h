#pragma once

#include "CameraCalc.h"
#include "ComplexMissionItem.h"
#include "SettingsFact.h"
#include "TransectCoord.h"
#include "ZvtMapPolygon.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>

// The engine of the patterns that cover an area with straight camera passes. A pattern computes its transects
// (phase 1) and its photo count; this base keeps the shared settings, the camera calculator, the flight path in
// every altitude mode, terrain following, the mission items with camera triggering, the pattern's segments and
// the "TransectStyleComplexItem" JSON object.
class TransectStyleComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(ZvtMapPolygon *surveyAreaPolygon READ surveyAreaPolygon CONSTANT)
    Q_PROPERTY(CameraCalc *cameraCalc READ cameraCalc CONSTANT)
    Q_PROPERTY(Fact *turnAroundDistance READ turnAroundDistance CONSTANT)
    Q_PROPERTY(Fact *cameraTriggerInTurnAround READ cameraTriggerInTurnAround CONSTANT)
    Q_PROPERTY(Fact *hoverAndCapture READ hoverAndCapture CONSTANT)
    Q_PROPERTY(Fact *refly90Degrees READ refly90Degrees CONSTANT)
    Q_PROPERTY(Fact *terrainAdjustTolerance READ terrainAdjustTolerance CONSTANT)
    Q_PROPERTY(Fact *terrainAdjustMaxDescentRate READ terrainAdjustMaxDescentRate CONSTANT)
    Q_PROPERTY(Fact *terrainAdjustMaxClimbRate READ terrainAdjustMaxClimbRate CONSTANT)
    Q_PROPERTY(int cameraShots READ cameraShots NOTIFY cameraShotsChanged)
    Q_PROPERTY(double timeBetweenShots READ timeBetweenShots NOTIFY timeBetweenShotsChanged)
    Q_PROPERTY(double coveredArea READ coveredArea NOTIFY coveredAreaChanged)
    Q_PROPERTY(bool hoverAndCaptureAllowed READ hoverAndCaptureAllowed CONSTANT)
    Q_PROPERTY(QVariantList visualTransectPoints READ visualTransectPoints NOTIFY visualTransectPointsChanged)

public:
    /// settingsGroup: the pattern's settings group ("Survey", "CorridorScan"); its facts persist under it.
    TransectStyleComplexItem(PlanMasterController *masterController, bool flyView, const QString &settingsGroup);
    ~TransectStyleComplexItem() override;

    // Fact names and JSON keys of the "TransectStyleComplexItem" object.
    static constexpr const char *turnAroundDistanceName = "TurnAroundDistance";
    static constexpr const char *turnAroundDistanceMultiRotorName = "TurnAroundDistanceMultiRotor";
    static constexpr const char *cameraTriggerInTurnAroundName = "CameraTriggerInTurnAround";
    static constexpr const char *hoverAndCaptureName = "HoverAndCapture";
    static constexpr const char *refly90DegreesName = "Refly90Degrees";
    static constexpr const char *terrainAdjustToleranceName = "TerrainAdjustTolerance";
    static constexpr const char *terrainAdjustMaxClimbRateName = "TerrainAdjustMaxClimbRate";
    static constexpr const char *terrainAdjustMaxDescentRateName = "TerrainAdjustMaxDescentRate";
    static constexpr const char *terrainFlightSpeedName = "TerrainFlightSpeed";
    static constexpr const char *jsonObjectKey = "TransectStyleComplexItem";
    static constexpr const char *cameraCalcKey = "CameraCalc";
    static constexpr const char *visualTransectPointsKey = "VisualTransectPoints";
    static constexpr const char *itemsKey = "Items";
    static constexpr const char *cameraShotsKey = "CameraShots";
    static constexpr const char *followTerrainKey = "FollowTerrain";
    static constexpr int jsonVersion = 2;
    /// Hold time in seconds at every hover-and-capture point.
    static constexpr double hoverAndCaptureDelaySeconds = 4;
    /// Delay between the last rebuild and the terrain-profile query.
    static constexpr int terrainQueryDelayMs = 1000;

    /// Terrain heights in metres AMSL along one leg, from its start to its end (at least these two).
    using LegHeights = QList<double>;
    /// The answer of a terrain profile query: one profile per leg of the path, in order.
    using PolyPathCallback = std::function<void(bool success, const QList<LegHeights> &legHeights)>;
    /// Starts a terrain profile query along path whose answer goes to callback (possibly inside the call) while
    /// context lives; returns the self-deleting query, nullptr when there is no terrain service.
    using PolyPathQueryFactory = std::function<QObject *(const QList<QGeoCoordinate> &path, QObject *context,
                                                         const PolyPathCallback &callback)>;
    /// The answer of a coordinate query: one height in metres AMSL per coordinate.
    using CoordinateHeightsCallback = std::function<void(bool success, const QList<double> &heights)>;
    using CoordinateQueryFactory = std::function<QObject *(const QList<QGeoCoordinate> &coordinates,
                                                           QObject *context, const CoordinateHeightsCallback &callback)>;
    /// Installed at start-up by the layer that owns the terrain queries; none means no terrain requests.
    static void setTerrainQueryFactories(const PolyPathQueryFactory &polyPathFactory,
                                         const CoordinateQueryFactory &coordinateFactory);

    ZvtMapPolygon *surveyAreaPolygon() { return &_surveyAreaPolygon; }
    CameraCalc *cameraCalc() { return &_cameraCalc; }
    Fact *turnAroundDistance() { return _turnAroundDistanceFact.get(); }
    Fact *cameraTriggerInTurnAround() { return _cameraTriggerInTurnAroundFact.get(); }
    Fact *hoverAndCapture() { return _hoverAndCaptureFact.get(); }
    Fact *refly90Degrees() { return _refly90DegreesFact.get(); }
    Fact *terrainAdjustTolerance() { return _terrainAdjustToleranceFact.get(); }
    Fact *terrainAdjustMaxClimbRate() { return _terrainAdjustMaxClimbRateFact.get(); }
    Fact *terrainAdjustMaxDescentRate() { return _terrainAdjustMaxDescentRateFact.get(); }

    int cameraShots() const { return _cameraShots; }
    double coveredArea() const { return _surveyAreaPolygon.area(); }
    bool hoverAndCaptureAllowed() const;
    QVariantList visualTransectPoints() const { return _visualTransectPoints; }
    /// The points actually flown, with their AMSL altitudes where the mode gives them.
    const QList<TransectCoord> &flightPath() const { return _rgFlightPathCoordInfo; }
    /// The transects of the last phase 1, in flight order.
    const QList<QList<TransectCoord>> &transects() const { return _transects; }
    /// True while the pattern emits the mission items read from a plan file.
    bool hasLoadedMissionItems() const { return !_loadedMissionItems.isEmpty(); }
    /// Vehicle speed in m/s used for photo intervals and climb rates.
    double flightSpeed() const { return _vehicleSpeed; }

    /// Seconds between photos; 0 here, the patterns compute it from the trigger distance and the flight speed.
    virtual double timeBetweenShots() const { return 0; }

    /// Adds "TransectStyleComplexItem" to the pattern's object; the pattern writers call it first.
    void writeTransectStyleJson(QJsonObject &complexObject);
    /// Reads "TransectStyleComplexItem"; forPresets reads only the settings. The pattern readers call it with
    /// their load guard set.
    bool readTransectStyleJson(const QJsonObject &complexObject, bool forPresets, QString &errorString);

    // ComplexMissionItem
    double complexDistance() const override { return _complexDistance; }
    double greatestDistanceTo(const QGeoCoordinate &other) const override;
    double minAMSLAltitude() const override;
    double maxAMSLAltitude() const override;
    void addKmlPlacemarks(KMLDomDocument &document) override;

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    bool isSimpleItem() const override { return false; }
    bool isTakeoffItem() const override { return false; }
    bool isLandCommand() const override { return false; }
    bool isSurveyItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesAltitudeOnly() const override { return false; }
    bool exitCoordinateSameAsEntry() const override { return false; }
    QString commandDescription() const override { return tr("Transect"); }
    QString commandName() const override { return tr("Transect"); }
    QString abbreviation() const override { return tr("T"); }
    QGeoCoordinate coordinate() const override { return _coordinate; }
    QGeoCoordinate exitCoordinate() const override { return _exitCoordinate; }
    double amslEntryAlt() const override;
    double amslExitAlt() const override;
    int sequenceNumber() const override { return _sequenceNumber; }
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    double specifiedVehicleYaw() const override { return qQNaN(); }
    void setCoordinate(const QGeoCoordinate &) override {}
    void setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus) override;
    ReadyForSaveState readyForSaveState() const override;
    void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    double additionalTimeDelay() const override { return 0; }

signals:
    void cameraShotsChanged();
    void timeBetweenShotsChanged();
    void coveredAreaChanged();
    void visualTransectPointsChanged();
    /// Asks for a rebuild of the segments; queued and compressed, so many requests make one rebuild.
    void _updateFlightPathSegmentsSignal();

public slots:
    void _segmentTerrainCollisionChanged(bool collision) override;

protected slots:
    void _setDirty();
    void _setIfDirty(bool dirty);
    void _updateCoordinateAltitudes();
    void _rebuildTransects();
    void _updateFlightPathSegmentsDontCallDirectly();
    void _distanceModeChanged(int distanceMode);
    void _handleHoverAndCaptureEnabled(const QVariant &enabled);
    void _reallyQueryTransectsPathHeightInfo();
    void _polyPathTerrainData(bool success, const QList<LegHeights> &rgPathHeightInfo);
    void _missionItemCoordTerrainData(bool success, QList<double> heights);

protected:
    /// Fills _transects from the pattern's shape. Does nothing while _ignoreRecalc is set; outside loading it
    /// first drops the loaded mission items (_clearLoadedMissionItems).
    virtual void _rebuildTransectsPhase1() = 0;
    /// Recomputes _cameraShots and emits cameraShotsChanged.
    virtual void _recalcCameraShots() = 0;

    /// True when the turnaround distance is greater than 0.
    bool _hasTurnaround() const;
    /// Metres between photos along a transect (the camera calculator's adjusted frontal footprint).
    double _triggerDistance() const;
    /// The camera calculator's distance to surface, metres.
    double _distanceToSurface() const;
    /// Drops the mission items read from a file; from then on the items are generated.
    void _clearLoadedMissionItems();
    /// Recomputes complexDistance from the visual transect points and emits complexDistanceChanged.
    void _recalcComplexDistance();

    ZvtMapPolygon _surveyAreaPolygon;
    CameraCalc _cameraCalc;
    QVariantList _visualTransectPoints;
    /// Written by phase 1: each transect in flight order.
    QList<QList<TransectCoord>> _transects;
    /// Load guard: while set, rebuilds and phase 1 do nothing.
    bool _ignoreRecalc = false;
    int _cameraShots = 0;
    double _vehicleSpeed = 5.0;
    QObject *_loadedMissionItemsParent = nullptr;
    QList<MissionItem *> _loadedMissionItems;

    std::unique_ptr<SettingsFact> _turnAroundDistanceFact;
    std::unique_ptr<SettingsFact> _cameraTriggerInTurnAroundFact;
    std::unique_ptr<SettingsFact> _hoverAndCaptureFact;
    std::unique_ptr<SettingsFact> _refly90DegreesFact;
    std::unique_ptr<SettingsFact> _terrainAdjustToleranceFact;
    std::unique_ptr<SettingsFact> _terrainAdjustMaxClimbRateFact;
    std::unique_ptr<SettingsFact> _terrainAdjustMaxDescentRateFact;

private:
    // Mission items (camera triggering)
    void _appendLoadedMissionItems(QList<MissionItem *> &items, QObject *missionItemParent);
    void _buildAndAppendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent);
    int _mavFrame() const;
    /// Loaded items that fly to a coordinate, in order.
    QList<const MissionItem *> _loadedCoordinateItems() const;

    // Terrain following
    void _adjustForAvailableTerrainData();
    void _buildFlightPathCoordInfoFromPathHeightInfo();
    void _buildFlightPathCoordInfoFromPathHeightInfoForTerrainFrame();
    void _buildFlightPathCoordInfoFromMissionItems();
    /// Both builders from the profiles; the terrain frame takes only the transect points.
    void _buildFlightPathFromProfiles(bool withTerrainPoints);
    /// Stores a terrain reply and derives the flight path from it; a failed one leaves no profile.
    void _applyTerrainReply(bool success, const std::function<void()> &storeReply);
    void _adjustForMaxRates();
    void _adjustForTolerance();
    void _queryMissionItemCoordHeights();
    /// True when the reply has a profile of at least two heights for every leg of the transects.
    bool _pathHeightInfoMatchesTransects(const QList<LegHeights> &rgPathHeightInfo) const;
    void _abandonTerrainQueries();

    void _buildFlightPathAtConstantAltitude();
    /// Entry (or exit) AMSL altitude in the two terrain modes.
    double _terrainModeEndAlt(bool entry) const;
    void _updateVisualTransectPointsAndCube();
    QString _distanceModeName() const;

    int _sequenceNumber = 0;
    bool _dirty = false;
    QGeoCoordinate _coordinate;
    QGeoCoordinate _exitCoordinate;
    QList<LegHeights> _rgPathHeightInfo;
    QList<QGeoCoordinate> _rgFlyThroughMissionItemCoords;
    QList<double> _rgFlyThroughMissionItemCoordsTerrainHeights;
    QList<TransectCoord> _rgFlightPathCoordInfo;
    double _complexDistance = qQNaN();
    double _minAMSLAltitude = qQNaN();
    double _maxAMSLAltitude = qQNaN();
    /// The pending queries; a reply counts only while its serial is the current one.
    QPointer<QObject> _currentTerrainPolyPathQuery;
    QPointer<QObject> _currentTerrainAtCoordinateQuery;
    int _polyPathQuerySerial = 0;
    int _coordinateQuerySerial = 0;
    QTimer _terrainQueryTimer;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
