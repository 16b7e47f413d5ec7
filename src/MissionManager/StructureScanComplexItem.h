#pragma once

#include "CameraCalc.h"
#include "ComplexMissionItem.h"
#include "MissionItem.h"
#include "SettingsFact.h"
#include "ZvtMapPolygon.h"

#include <QtCore/QMap>

#include <memory>

class FactMetaData;

// The pattern that photographs the sides of a structure: the operator's outline of the structure is offset
// outward by the camera's distance to the surface, and that flight polygon is flown once per layer, from the
// top down or the bottom up, with the gimbal turned towards the structure and the camera triggered by distance.
// All altitudes are relative to the planned home position.
class StructureScanComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(CameraCalc *cameraCalc READ cameraCalc CONSTANT)
    Q_PROPERTY(Fact *entranceAlt READ entranceAlt CONSTANT)
    Q_PROPERTY(Fact *structureHeight READ structureHeight CONSTANT)
    Q_PROPERTY(Fact *scanBottomAlt READ scanBottomAlt CONSTANT)
    Q_PROPERTY(Fact *layers READ layers CONSTANT)
    Q_PROPERTY(Fact *gimbalPitch READ gimbalPitch CONSTANT)
    Q_PROPERTY(Fact *startFromTop READ startFromTop CONSTANT)
    Q_PROPERTY(double bottomFlightAlt READ bottomFlightAlt NOTIFY bottomFlightAltChanged)
    Q_PROPERTY(double topFlightAlt READ topFlightAlt NOTIFY topFlightAltChanged)
    Q_PROPERTY(int cameraShots READ cameraShots NOTIFY cameraShotsChanged)
    Q_PROPERTY(double timeBetweenShots READ timeBetweenShots NOTIFY timeBetweenShotsChanged)
    Q_PROPERTY(ZvtMapPolygon *structurePolygon READ structurePolygon CONSTANT)
    Q_PROPERTY(ZvtMapPolygon *flightPolygon READ flightPolygon CONSTANT)

public:
    /// An empty kmlOrShpFile gives an empty structure outline; otherwise the outline is read from that file.
    StructureScanComplexItem(PlanMasterController *masterController, bool flyView, const QString &kmlOrShpFile);
    ~StructureScanComplexItem() override;

    static constexpr const char *settingsGroup = "StructureScan";
    static constexpr const char *jsonComplexItemTypeValue = "StructureScan";
    static constexpr int jsonVersion = 3;
    /// The fewest layers no mission can hold: a layer around an outline of at least 3 vertices takes at least
    /// 6 items, besides the 4 of the item itself. A count at the cap is refused at upload, never flown short.
    static constexpr int maxLayers = (MissionItem::maxListCount - 4) / 6 + 1;

    static constexpr const char *entranceAltName = "EntranceAltitude";
    static constexpr const char *scanBottomAltName = "ScanBottomAlt";
    static constexpr const char *structureHeightName = "StructureHeight";
    static constexpr const char *layersName = "Layers";
    static constexpr const char *gimbalPitchName = "GimbalPitch";
    static constexpr const char *startFromTopName = "StartFromTop";
    static constexpr const char *jsonCameraCalcKey = "CameraCalc";

    CameraCalc *cameraCalc() { return _cameraCalc; }
    Fact *entranceAlt() const { return _entranceAltFact.get(); }
    Fact *structureHeight() const { return _structureHeightFact.get(); }
    Fact *scanBottomAlt() const { return _scanBottomAltFact.get(); }
    Fact *layers() const { return _layersFact.get(); }
    Fact *gimbalPitch() const { return _gimbalPitchFact.get(); }
    Fact *startFromTop() const { return _startFromTopFact.get(); }
    ZvtMapPolygon *structurePolygon() { return &_structurePolygon; }
    ZvtMapPolygon *flightPolygon() { return &_flightPolygon; }

    double bottomFlightAlt() const;
    double topFlightAlt() const;
    int cameraShots() const { return _cameraShots; }
    double timeBetweenShots() const;

    /// Starts the scan at the next vertex of the flight polygon, after the last one at vertex 0.
    Q_INVOKABLE void rotateEntryPoint();

    // ComplexMissionItem
    QString patternName() const override;
    double complexDistance() const override { return _scanDistance; }
    double greatestDistanceTo(const QGeoCoordinate &other) const override;
    double minAMSLAltitude() const override;
    double maxAMSLAltitude() const override;
    bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) override;

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override { return QStringLiteral("S"); }
    QGeoCoordinate coordinate() const override;
    QGeoCoordinate exitCoordinate() const override { return coordinate(); }
    double amslEntryAlt() const override;
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _sequenceNumber; }
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    double specifiedVehicleYaw() const override { return qQNaN(); }
    void setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus) override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate & /*coordinate*/) override {}
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    ReadyForSaveState readyForSaveState() const override;
    void save(QJsonArray &missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("StructureScanMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    double additionalTimeDelay() const override { return 0; }

signals:
    void cameraShotsChanged(int cameraShots);
    void timeBetweenShotsChanged();
    void bottomFlightAltChanged();
    void topFlightAltChanged();
    void _updateFlightPathSegmentsSignal();

public slots:
    void _segmentTerrainCollisionChanged(bool terrainCollision) override;

private slots:
    void _setDirty();
    void _polygonDirtyChanged(bool dirty);
    void _flightPathChanged();
    void _clearInternal();
    void _updateCoordinateAltitudes();
    void _rebuildFlightPolygon();
    void _recalcCameraShots();
    void _recalcLayerInfo();
    void _updateLastSequenceNumber();
    void _updateGimbalPitch();
    void _signalTopBottomAltChanged();
    void _recalcScanDistance();
    void _updateWizardMode();
    void _updateFlightPathSegmentsDontCallDirectly();

private:
    double _plannedHomeAltitude() const;
    /// Altitude relative to home of the layer flown layerIndex-th.
    double _layerAltitude(int layerIndex) const;
    int _layerCount() const;
    double _surfaceHeight() const;
    /// Sum of the flight polygon's edges, the closing one included.
    double _perimeter() const;
    QGeoCoordinate _flightVertex(int index) const;

    int _sequenceNumber = 0;
    bool _dirty = false;
    ZvtMapPolygon _structurePolygon;
    ZvtMapPolygon _flightPolygon;
    int _entryVertex = 0;
    double _scanDistance = 0;
    int _cameraShots = 0;
    double _vehicleSpeed = 5;
    CameraCalc *_cameraCalc = nullptr;

    std::unique_ptr<SettingsFact> _scanBottomAltFact;
    std::unique_ptr<SettingsFact> _structureHeightFact;
    std::unique_ptr<SettingsFact> _layersFact;
    std::unique_ptr<SettingsFact> _gimbalPitchFact;
    std::unique_ptr<SettingsFact> _startFromTopFact;
    std::unique_ptr<SettingsFact> _entranceAltFact;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
