#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

class FlightPathSegment;
class MissionController;
class MissionItem;
class PlanMasterController;
class QmlObjectListModel;
class Vehicle;
class ZvtGeoBoundingCube;
struct MissionFlightStatus;

// The base of every item the plan view shows and edits: sequence numbers, coordinates and AMSL altitudes,
// dirty state, its share of the mission and of the plan file, the values the mission controller computes
// along the path, and the terrain height under its coordinate.
class VisualMissionItem : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlightPathSegment.h")
    Q_MOC_INCLUDE("PlanMasterController.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ZvtGeoBoundingCube.h")
    Q_PROPERTY(bool homePosition READ homePosition CONSTANT)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(double amslEntryAlt READ amslEntryAlt NOTIFY amslEntryAltChanged)
    Q_PROPERTY(double terrainAltitude READ terrainAltitude NOTIFY terrainAltitudeChanged)
    Q_PROPERTY(QGeoCoordinate exitCoordinate READ exitCoordinate NOTIFY exitCoordinateChanged)
    Q_PROPERTY(double amslExitAlt READ amslExitAlt NOTIFY amslExitAltChanged)
    Q_PROPERTY(bool exitCoordinateSameAsEntry READ exitCoordinateSameAsEntry NOTIFY exitCoordinateSameAsEntryChanged)
    Q_PROPERTY(QString commandDescription READ commandDescription NOTIFY commandDescriptionChanged)
    Q_PROPERTY(QString commandName READ commandName NOTIFY commandNameChanged)
    Q_PROPERTY(QString abbreviation READ abbreviation NOTIFY abbreviationChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool isCurrentItem READ isCurrentItem WRITE setIsCurrentItem NOTIFY isCurrentItemChanged)
    Q_PROPERTY(bool hasCurrentChildItem READ hasCurrentChildItem WRITE setHasCurrentChildItem
                   NOTIFY hasCurrentChildItemChanged)
    Q_PROPERTY(int sequenceNumber READ sequenceNumber WRITE setSequenceNumber NOTIFY sequenceNumberChanged)
    Q_PROPERTY(int lastSequenceNumber READ lastSequenceNumber NOTIFY lastSequenceNumberChanged)
    Q_PROPERTY(bool specifiesCoordinate READ specifiesCoordinate NOTIFY specifiesCoordinateChanged)
    Q_PROPERTY(bool isStandaloneCoordinate READ isStandaloneCoordinate NOTIFY isStandaloneCoordinateChanged)
    Q_PROPERTY(bool specifiesAltitudeOnly READ specifiesAltitudeOnly NOTIFY specifiesAltitudeOnlyChanged)
    Q_PROPERTY(bool isSimpleItem READ isSimpleItem NOTIFY isSimpleItemChanged)
    Q_PROPERTY(bool isTakeoffItem READ isTakeoffItem NOTIFY isTakeoffItemChanged)
    Q_PROPERTY(bool isLandCommand READ isLandCommand NOTIFY isLandCommandChanged)
    Q_PROPERTY(bool isSurveyItem READ isSurveyItem CONSTANT)
    Q_PROPERTY(QString editorQml MEMBER _editorQml CONSTANT)
    Q_PROPERTY(QString mapVisualQML READ mapVisualQML CONSTANT)
    Q_PROPERTY(double specifiedFlightSpeed READ specifiedFlightSpeed NOTIFY specifiedFlightSpeedChanged)
    Q_PROPERTY(double specifiedGimbalYaw READ specifiedGimbalYaw NOTIFY specifiedGimbalYawChanged)
    Q_PROPERTY(double specifiedGimbalPitch READ specifiedGimbalPitch NOTIFY specifiedGimbalPitchChanged)
    Q_PROPERTY(double specifiedVehicleYaw READ specifiedVehicleYaw NOTIFY specifiedVehicleYawChanged)
    Q_PROPERTY(double missionGimbalYaw READ missionGimbalYaw NOTIFY missionGimbalYawChanged)
    Q_PROPERTY(double missionVehicleYaw READ missionVehicleYaw NOTIFY missionVehicleYawChanged)
    Q_PROPERTY(bool flyView READ flyView CONSTANT)
    Q_PROPERTY(bool wizardMode READ wizardMode WRITE setWizardMode NOTIFY wizardModeChanged)
    Q_PROPERTY(int previousVTOLMode READ previousVTOLMode WRITE setPreviousVTOLMode NOTIFY previousVTOLModeChanged)
    Q_PROPERTY(PlanMasterController *masterController READ masterController CONSTANT)
    Q_PROPERTY(ReadyForSaveState readyForSaveState READ readyForSaveState NOTIFY readyForSaveStateChanged)
    Q_PROPERTY(VisualMissionItem *parentItem READ parentItem WRITE setParentItem NOTIFY parentItemChanged)
    Q_PROPERTY(QmlObjectListModel *childItems READ childItems CONSTANT)
    Q_PROPERTY(ZvtGeoBoundingCube *boundingCube READ boundingCube NOTIFY boundingCubeChanged)
    Q_PROPERTY(double altDifference READ altDifference WRITE setAltDifference NOTIFY altDifferenceChanged)
    Q_PROPERTY(double altPercent READ altPercent WRITE setAltPercent NOTIFY altPercentChanged)
    Q_PROPERTY(double terrainPercent READ terrainPercent WRITE setTerrainPercent NOTIFY terrainPercentChanged)
    Q_PROPERTY(bool terrainCollision READ terrainCollision WRITE setTerrainCollision NOTIFY terrainCollisionChanged)
    Q_PROPERTY(double azimuth READ azimuth WRITE setAzimuth NOTIFY azimuthChanged)
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)
    Q_PROPERTY(double distanceFromStart READ distanceFromStart WRITE setDistanceFromStart
                   NOTIFY distanceFromStartChanged)
    Q_PROPERTY(FlightPathSegment *simpleFlightPathSegment READ simpleFlightPathSegment NOTIFY
                   simpleFlightPathSegmentChanged)

public:
    VisualMissionItem(PlanMasterController *masterController, bool flyView);
    ~VisualMissionItem() override;

    enum ReadyForSaveState {
        ReadyForSave = 0,
        NotReadyForSaveTerrain = 1,
        NotReadyForSaveData = 2,
    };
    Q_ENUM(ReadyForSaveState)

    /// How long after the last move the terrain height is asked for.
    static constexpr int terrainQueryDelayMs = 500;

    virtual bool dirty() const = 0;
    virtual bool isSimpleItem() const = 0;
    virtual bool isTakeoffItem() const { return false; }
    virtual bool isLandCommand() const { return false; }
    virtual bool isSurveyItem() const { return false; }
    virtual bool isStandaloneCoordinate() const = 0;
    virtual bool specifiesCoordinate() const = 0;
    virtual bool specifiesAltitudeOnly() const = 0;
    virtual QString commandDescription() const = 0;
    virtual QString commandName() const = 0;
    virtual QString abbreviation() const = 0;
    virtual QGeoCoordinate coordinate() const = 0;
    virtual QGeoCoordinate exitCoordinate() const = 0;
    virtual double amslEntryAlt() const = 0;
    virtual double amslExitAlt() const = 0;
    virtual int sequenceNumber() const = 0;
    virtual double specifiedFlightSpeed() const = 0;
    virtual double specifiedGimbalYaw() const = 0;
    virtual double specifiedGimbalPitch() const = 0;
    virtual double specifiedVehicleYaw() const { return qQNaN(); }
    virtual ZvtGeoBoundingCube *boundingCube() { return _boundingCube; }
    virtual void setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus);
    virtual bool exitCoordinateSameAsEntry() const = 0;
    virtual void setDirty(bool dirty) = 0;
    virtual void setCoordinate(const QGeoCoordinate &coordinate) = 0;
    virtual void setSequenceNumber(int sequenceNumber) = 0;
    virtual int lastSequenceNumber() const = 0;
    virtual ReadyForSaveState readyForSaveState() const { return ReadyForSave; }
    /// Appends the item's plan-file objects.
    virtual void save(QJsonArray &missionItems) = 0;
    virtual QString mapVisualQML() const = 0;
    /// Appends the item's MissionItems, made with parent as their QObject parent.
    virtual void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) = 0;
    virtual void applyNewAltitude(double newAltitude) = 0;
    /// Seconds the vehicle waits at the item.
    virtual double additionalTimeDelay() const = 0;

    bool homePosition() const { return _homePositionSpecialCase; }
    void setHomePositionSpecialCase(bool homePosition) { _homePositionSpecialCase = homePosition; }
    double terrainAltitude() const { return _terrainAltitude; }
    bool isCurrentItem() const { return _isCurrentItem; }
    bool hasCurrentChildItem() const { return _hasCurrentChildItem; }
    bool flyView() const { return _flyView; }
    bool wizardMode() const { return _wizardMode; }
    int previousVTOLMode() const { return _previousVTOLMode; }
    PlanMasterController *masterController() const { return _masterController; }
    MissionController *missionController() const { return _missionController; }
    Vehicle *controllerVehicle() const { return _controllerVehicle; }
    VisualMissionItem *parentItem() const { return _parentItem; }
    QmlObjectListModel *childItems() const { return _childItems; }
    double missionGimbalYaw() const { return _missionGimbalYaw; }
    double missionVehicleYaw() const { return _missionVehicleYaw; }
    double altDifference() const { return _altDifference; }
    double altPercent() const { return _altPercent; }
    double terrainPercent() const { return _terrainPercent; }
    bool terrainCollision() const { return _terrainCollision; }
    double azimuth() const { return _azimuth; }
    double distance() const { return _distance; }
    double distanceFromStart() const { return _distanceFromStart; }
    QString editorQml() const { return _editorQml; }
    /// The simple segment to the next item, set by the mission controller; null when the item starts none.
    FlightPathSegment *simpleFlightPathSegment() const;

    void setIsCurrentItem(bool isCurrentItem);
    void setHasCurrentChildItem(bool hasCurrentChildItem);
    void setWizardMode(bool wizardMode);
    void setTerrainCollision(bool terrainCollision);
    void setParentItem(VisualMissionItem *parentItem);
    void setPreviousVTOLMode(int previousVTOLMode);
    void setAltDifference(double altDifference);
    void setAltPercent(double altPercent);
    void setTerrainPercent(double terrainPercent);
    void setAzimuth(double azimuth);
    void setDistance(double distance);
    void setDistanceFromStart(double distanceFromStart);
    void setMissionVehicleYaw(double missionVehicleYaw);
    void setSimpleFlightPathSegment(FlightPathSegment *segment);
    /// Emits boundingCubeChanged when a corner differs.
    void setBoundingCube(const ZvtGeoBoundingCube &boundingCube);

signals:
    void altDifferenceChanged(double altDifference);
    void altPercentChanged(double altPercent);
    void terrainPercentChanged(double terrainPercent);
    void terrainCollisionChanged(bool terrainCollision);
    void azimuthChanged(double azimuth);
    void commandDescriptionChanged();
    void commandNameChanged();
    void abbreviationChanged();
    void coordinateChanged(const QGeoCoordinate &coordinate);
    void exitCoordinateChanged(const QGeoCoordinate &exitCoordinate);
    void dirtyChanged(bool dirty);
    void distanceChanged(double distance);
    void distanceFromStartChanged(double distanceFromStart);
    void isCurrentItemChanged(bool isCurrentItem);
    void hasCurrentChildItemChanged(bool hasCurrentChildItem);
    void sequenceNumberChanged(int sequenceNumber);
    void isSimpleItemChanged(bool isSimpleItem);
    void isTakeoffItemChanged(bool isTakeoffItem);
    void isLandCommandChanged();
    void specifiesCoordinateChanged();
    void isStandaloneCoordinateChanged();
    void specifiesAltitudeOnlyChanged();
    void specifiedFlightSpeedChanged();
    void specifiedGimbalYawChanged();
    void specifiedGimbalPitchChanged();
    void specifiedVehicleYawChanged();
    void lastSequenceNumberChanged(int sequenceNumber);
    void missionGimbalYawChanged(double missionGimbalYaw);
    void missionVehicleYawChanged(double missionVehicleYaw);
    void terrainAltitudeChanged(double terrainAltitude);
    void additionalTimeDelayChanged();
    void boundingCubeChanged();
    void readyForSaveStateChanged();
    void wizardModeChanged(bool wizardMode);
    void parentItemChanged(VisualMissionItem *parentItem);
    void amslEntryAltChanged(double alt);
    void amslExitAltChanged(double alt);
    void previousVTOLModeChanged();
    void currentVTOLModeChanged();
    void exitCoordinateSameAsEntryChanged(bool exitCoordinateSameAsEntry);
    void simpleFlightPathSegmentChanged();

protected slots:
    void _amslEntryAltChanged();
    void _amslExitAltChanged();

private slots:
    void _updateTerrainAltitude();
    void _reallyUpdateTerrainAltitude();
    void _terrainDataReceived(bool success, QList<double> heights);

protected:
    /// Stores wizard mode without a signal.
    void _setWizardModeQuiet(bool wizardMode) { _wizardMode = wizardMode; }

    QString _editorQml;

private:
    const bool _flyView;
    PlanMasterController *_masterController = nullptr;
    MissionController *_missionController = nullptr;
    Vehicle *_controllerVehicle = nullptr;
    bool _isCurrentItem = false;
    bool _hasCurrentChildItem = false;
    bool _homePositionSpecialCase = false;
    bool _wizardMode = false;
    double _terrainAltitude = qQNaN();
    double _altDifference = 0;
    double _altPercent = 0;
    double _terrainPercent = qQNaN();
    bool _terrainCollision = false;
    double _azimuth = 0;
    double _distance = 0;
    double _distanceFromStart = 0;
    double _missionGimbalYaw = qQNaN();
    double _missionVehicleYaw = qQNaN();
    int _previousVTOLMode = 0;
    VisualMissionItem *_parentItem = nullptr;
    QmlObjectListModel *_childItems = nullptr;
    ZvtGeoBoundingCube *_boundingCube = nullptr;
    QPointer<FlightPathSegment> _simpleFlightPathSegment;
    QTimer _updateTerrainTimer;
    QPointer<QObject> _currentTerrainAtCoordinateQuery;
    double _lastLatTerrainQuery = 0;
    double _lastLonTerrainQuery = 0;
};
