#pragma once

#include "Fact.h"
#include "MissionItem.h"
#include "VisualMissionItem.h"

class CameraSection;
class FactMetaData;
class MissionCmdParamInfo;
class MissionCommandUIInfo;
class QTextStream;
class SpeedSection;

// One editable MAVLink command of a plan. Wraps a MissionItem and adds the command's description from the
// catalogue, parameter facts for the editor, an altitude with an altitude mode that picks the frame,
// terrain-relative altitudes, dirty tracking, and the camera and speed sections that follow the item.
class SimpleMissionItem : public VisualMissionItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("CameraSection.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("SpeedSection.h")
    Q_PROPERTY(QString category READ category NOTIFY commandChanged)
    Q_PROPERTY(bool friendlyEditAllowed READ friendlyEditAllowed NOTIFY friendlyEditAllowedChanged)
    Q_PROPERTY(bool rawEdit READ rawEdit WRITE setRawEdit NOTIFY rawEditChanged)
    Q_PROPERTY(bool specifiesAltitude READ specifiesAltitude NOTIFY commandChanged)
    Q_PROPERTY(Fact *altitude READ altitude CONSTANT)
    Q_PROPERTY(int altitudeMode READ altitudeMode WRITE setAltitudeMode NOTIFY altitudeModeChanged)
    Q_PROPERTY(Fact *amslAltAboveTerrain READ amslAltAboveTerrain CONSTANT)
    Q_PROPERTY(Fact *commandFact READ commandFact CONSTANT)
    Q_PROPERTY(Fact *frameFact READ frameFact CONSTANT)
    Q_PROPERTY(Fact *param1Fact READ param1Fact CONSTANT)
    Q_PROPERTY(Fact *param2Fact READ param2Fact CONSTANT)
    Q_PROPERTY(Fact *param3Fact READ param3Fact CONSTANT)
    Q_PROPERTY(Fact *param4Fact READ param4Fact CONSTANT)
    Q_PROPERTY(Fact *param5Fact READ param5Fact CONSTANT)
    Q_PROPERTY(Fact *param6Fact READ param6Fact CONSTANT)
    Q_PROPERTY(int command READ command WRITE setCommand NOTIFY commandChanged)
    Q_PROPERTY(bool isLoiterItem READ isLoiterItem NOTIFY isLoiterItemChanged)
    Q_PROPERTY(bool showLoiterRadius READ showLoiterRadius NOTIFY showLoiterRadiusChanged)
    Q_PROPERTY(double loiterRadius READ loiterRadius WRITE setLoiterRadius NOTIFY loiterRadiusChanged)
    Q_PROPERTY(CameraSection *cameraSection READ cameraSection NOTIFY cameraSectionChanged)
    Q_PROPERTY(SpeedSection *speedSection READ speedSection NOTIFY speedSectionChanged)
    Q_PROPERTY(QmlObjectListModel *textFieldFacts READ textFieldFacts CONSTANT)
    Q_PROPERTY(QmlObjectListModel *nanFacts READ nanFacts CONSTANT)
    Q_PROPERTY(QmlObjectListModel *comboboxFacts READ comboboxFacts CONSTANT)

public:
    /// A new waypoint; made for load it waits for load or loadFromText.
    SimpleMissionItem(PlanMasterController *masterController, bool flyView, bool forLoad);
    /// Wraps a copy of an item received from a vehicle or read from a plan.
    SimpleMissionItem(PlanMasterController *masterController, bool flyView, const MissionItem &missionItem);
    ~SimpleMissionItem() override;

    static constexpr const char *altitudeModeKey = "AltitudeMode";
    static constexpr const char *altitudeKey = "Altitude";
    static constexpr const char *amslAltAboveTerrainKey = "AMSLAltAboveTerrain";

    QString category() const;
    bool friendlyEditAllowed() const;
    bool rawEdit() const;
    bool specifiesAltitude() const;
    Fact *altitude() { return &_altitudeFact; }
    int altitudeMode() const { return _altitudeMode; }
    Fact *amslAltAboveTerrain() { return &_amslAltAboveTerrainFact; }
    Fact *commandFact() { return &_missionItem.commandFact(); }
    Fact *frameFact() { return &_missionItem.frameFact(); }
    Fact *param1Fact() { return &_missionItem.param1Fact(); }
    Fact *param2Fact() { return &_missionItem.param2Fact(); }
    Fact *param3Fact() { return &_missionItem.param3Fact(); }
    Fact *param4Fact() { return &_missionItem.param4Fact(); }
    Fact *param5Fact() { return &_missionItem.param5Fact(); }
    Fact *param6Fact() { return &_missionItem.param6Fact(); }
    int command() const { return int(_missionItem.command()); }
    bool isLoiterItem() const;
    bool showLoiterRadius() const;
    double loiterRadius() const;
    CameraSection *cameraSection() const { return _cameraSection; }
    SpeedSection *speedSection() const { return _speedSection; }
    QmlObjectListModel *textFieldFacts() const { return _textFieldFacts; }
    QmlObjectListModel *nanFacts() const { return _nanFacts; }
    QmlObjectListModel *comboboxFacts() const { return _comboboxFacts; }

    /// The wrapped item, for the plan code and the section scanners.
    MissionItem &missionItem() { return _missionItem; }
    const MissionItem &missionItem() const { return _missionItem; }

    void setCommand(int command);
    void setAltitudeMode(int altitudeMode);
    void setRawEdit(bool rawEdit);
    void setLoiterRadius(double loiterRadius);
    /// Takes the items of the camera and speed sections that follow this item at index of a loaded list.
    bool scanForSections(QmlObjectListModel *visualItems, int scanIndex);

    /// Reads a "SimpleItem" plan-file object; false with errorString set.
    virtual bool load(const QJsonObject &json, int sequenceNumber, QString &errorString);
    /// Reads one line of the text form; false for a line that is not a mission item.
    virtual bool loadFromText(QTextStream &stream);

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return true; }
    bool isLandCommand() const override;
    bool isStandaloneCoordinate() const override;
    bool specifiesCoordinate() const override;
    bool specifiesAltitudeOnly() const override;
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QGeoCoordinate coordinate() const override;
    QGeoCoordinate exitCoordinate() const override { return coordinate(); }
    double amslEntryAlt() const override;
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _missionItem.sequenceNumber(); }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    double specifiedVehicleYaw() const override;
    void setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus) override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate &coordinate) override;
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    ReadyForSaveState readyForSaveState() const override;
    void save(QJsonArray &missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("SimpleItemMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    double additionalTimeDelay() const override;

public slots:
    void setMapCenterHintForCommandChange(const QGeoCoordinate &mapCenter) { _mapCenterHint = mapCenter; }

signals:
    void commandChanged(int command);
    void friendlyEditAllowedChanged(bool friendlyEditAllowed);
    void rawEditChanged(bool rawEdit);
    void cameraSectionChanged(QObject *cameraSection);
    void speedSectionChanged(QObject *speedSection);
    void altitudeModeChanged();
    void isLoiterItemChanged();
    void showLoiterRadiusChanged();
    void loiterRadiusChanged(double loiterRadius);

private slots:
    void _setDirty();
    void _sectionDirtyChanged(bool dirty);
    void _sendCommandChanged();
    void _sendCoordinateChanged();
    void _sendFriendlyEditAllowedChanged();
    void _commandValueChanged();
    void _rebuildFacts();
    void _setDefaultsForCommand();
    void _altitudeModeChanged();
    void _altitudeChanged();
    void _terrainAltChanged();
    void _updateLastSequenceNumber();
    void _possibleAdditionalTimeDelayChanged();
    void _possibleVehicleYawChanged();
    void _possibleRadiusChanged();
    void _signalIfVTOLTransitionCommand();
    void _sendCameraGimbalChanged();

private:
    void _setupMetaData();
    void _connectSignals();
    void _updateOptionalSections();
    void _rebuildTextFieldFacts();
    void _rebuildNaNFacts();
    void _rebuildComboBoxFacts();
    /// Appends the shown parameters that belong to the list, with their metadata from the catalogue.
    void _rebuildParamList(QmlObjectListModel *list, bool (*belongs)(const MissionCmdParamInfo *paramInfo));
    bool _infoFlag(bool (MissionCommandUIInfo::*flag)() const) const;
    /// The keyless altitude of a loaded item: mode from the frame, altitude from param7.
    void _altitudeFromFrame();
    void _finishLoad();
    MissionCommandUIInfo *_uiInfo() const;
    /// The description the fact lists are built from: the home pseudo-command for the home position.
    MissionCommandUIInfo *_listUIInfo() const;
    Fact *_paramFact(int index);
    void _fillParamMetaData(int index, const MissionCmdParamInfo *paramInfo);

    MissionItem _missionItem;
    bool _rawEdit = false;
    bool _dirty = false;
    bool _ignoreDirtyChangeSignals = false;
    QGeoCoordinate _mapCenterHint;
    SpeedSection *_speedSection = nullptr;
    CameraSection *_cameraSection = nullptr;
    int _altitudeMode = 1; // AltitudeModeRelative
    Fact _altitudeFact;
    Fact _amslAltAboveTerrainFact;
    QmlObjectListModel *_textFieldFacts = nullptr;
    QmlObjectListModel *_nanFacts = nullptr;
    QmlObjectListModel *_comboboxFacts = nullptr;
    FactMetaData *_paramMetaData[7] = {};
    bool _signalsConnected = false;
    bool _settingCoordinate = false;

    static FactMetaData *_altitudeMetaData;
    static FactMetaData *_commandMetaData;
    static FactMetaData *_frameMetaData;
    static FactMetaData *_rawParamMetaData;
};
