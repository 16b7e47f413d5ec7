#pragma once

#include "ComplexMissionItem.h"
#include "Fact.h"

#include <QtCore/QMap>

class CameraSection;
class FactMetaData;
class SpeedSection;

// The first item of every mission: the planned home (launch) position with its altitude, and the camera and
// speed settings that apply from the start. Generated as the home entry followed by the section items.
class MissionSettingsItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("CameraSection.h")
    Q_MOC_INCLUDE("SpeedSection.h")
    Q_PROPERTY(Fact *plannedHomePositionAltitude READ plannedHomePositionAltitude CONSTANT)
    Q_PROPERTY(QObject *cameraSection READ cameraSection CONSTANT)
    Q_PROPERTY(QObject *speedSection READ speedSection CONSTANT)

public:
    MissionSettingsItem(PlanMasterController *masterController, bool flyView);
    ~MissionSettingsItem() override;

    Fact *plannedHomePositionAltitude() { return &_plannedHomePositionAltitudeFact; }
    CameraSection *cameraSection() const { return _cameraSection; }
    SpeedSection *speedSection() const { return _speedSection; }
    Vehicle *managerVehicle() const { return _managerVehicle; }

    /// Moves the planned home from a mission built from the vehicle: the vehicle's home may move it again.
    void setInitialHomePosition(const QGeoCoordinate &coordinate);
    /// Moves the planned home from a file or the user: it stays where it is put.
    void setInitialHomePositionFromUser(const QGeoCoordinate &coordinate);
    /// Takes the section items that follow the settings item at scanIndex of a loaded list.
    bool scanForMissionSettings(QmlObjectListModel *visualItems, int scanIndex);

    // ComplexMissionItem
    QString patternName() const override { return QString(); }
    double complexDistance() const override { return 0; }
    double greatestDistanceTo(const QGeoCoordinate & /*other*/) const override { return 0; }
    double minAMSLAltitude() const override { return amslEntryAlt(); }
    double maxAMSLAltitude() const override { return amslEntryAlt(); }
    bool isSingleItem() const override { return true; }
    bool load(const QJsonObject & /*complexObject*/, int /*sequenceNumber*/, QString & /*errorString*/) override
    {
        return true;
    }

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override { return tr("Mission Start"); }
    QString commandName() const override { return tr("Mission Start"); }
    QString abbreviation() const override;
    QGeoCoordinate coordinate() const override { return _plannedHomePositionCoordinate; }
    QGeoCoordinate exitCoordinate() const override { return _plannedHomePositionCoordinate; }
    double amslEntryAlt() const override;
    /// The planned home as heights are measured from it and as it is saved: with the planned altitude when it was
    /// placed without one.
    QGeoCoordinate homeWithAltitude() const;
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _sequenceNumber; }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate &coordinate) override;
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    void save(QJsonArray &missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("SimpleItemMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) override;
    void applyNewAltitude(double /*newAltitude*/) override {}
    double additionalTimeDelay() const override { return 0; }

signals:
    void specifyMissionFlightSpeedChanged(bool specifyMissionFlightSpeed);

private slots:
    void _setDirtyAndUpdateLastSequenceNumber();
    void _setDirty();
    void _sectionDirtyChanged(bool dirty);
    void _updateAltitudeInCoordinate(const QVariant &value);
    void _setHomeAltFromTerrain(double terrainAltitude);
    void _setCoordinateWorker(const QGeoCoordinate &coordinate);
    void _updateHomePosition(const QGeoCoordinate &homePosition);
    void _sendAmslEntryAltChanged();
    void _sendAmslRangeChanged();

private:
    Vehicle *_managerVehicle = nullptr;
    QGeoCoordinate _plannedHomePositionCoordinate;
    Fact _plannedHomePositionAltitudeFact;
    int _sequenceNumber = 0;
    bool _plannedHomePositionFixed = false;
    bool _dirty = false;
    CameraSection *_cameraSection = nullptr;
    SpeedSection *_speedSection = nullptr;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
