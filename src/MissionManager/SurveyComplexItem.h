/*
 * Ties the grid settings held here to the polygon, camera and transect handling of the base.
 * Loading takes one of two paths: version 4 and 5 objects bring their transects along, while
 * version 2 and 3 objects bring settings only and the transects are generated afterwards. The
 * version 4 and 5 reader also has a preset mode, which leaves the polygon and the sequence number
 * alone. Saving writes a single format, the one numbered by jsonVersion.
 */
#pragma once

#include "TransectStyleComplexItem.h"

#include <QtCore/QJsonObject>

// The grid survey: parallel transects over a polygon at a chosen angle, spaced by the camera footprint and
// flown as a lawnmower pattern, optionally a second time at 90 degrees.
class SurveyComplexItem : public TransectStyleComplexItem
{
    Q_OBJECT
    Q_PROPERTY(Fact *gridAngle READ gridAngle CONSTANT)
    Q_PROPERTY(Fact *flyAlternateTransects READ flyAlternateTransects CONSTANT)
    Q_PROPERTY(Fact *splitConcavePolygons READ splitConcavePolygons CONSTANT)
    Q_PROPERTY(QGeoCoordinate centerCoordinate READ centerCoordinate WRITE setCenterCoordinate
                   NOTIFY centerCoordinateChanged)

public:
    /// kmlOrShpFile, when not empty, fills the polygon.
    SurveyComplexItem(PlanMasterController *masterController, bool flyView, const QString &kmlOrShpFile);

    static constexpr const char *settingsGroup = "Survey";
    static constexpr const char *jsonComplexItemTypeValue = "survey";
    static constexpr const char *gridAngleName = "GridAngle";
    static constexpr const char *flyAlternateTransectsName = "FlyAlternateTransects";
    static constexpr const char *splitConcavePolygonsName = "SplitConcavePolygons";
    // Written by _saveToJson and also the highest version load accepts. _loadV4V5 compares with
    // exactly 5 when it handles splitConcavePolygons, so raising this number means changing those
    // tests too.
    static constexpr int jsonVersion = 5;

    // The item owns its facts through unique_ptr. Callers get a plain pointer that they must not
    // delete or use after the item is gone.
    Fact *gridAngle() { return _gridAngleFact.get(); }
    Fact *flyAlternateTransects() { return _flyAlternateTransectsFact.get(); }
    Fact *splitConcavePolygons() { return _splitConcavePolygonsFact.get(); }
    // No centre is stored in this class: reading and writing both go to the polygon, so the two
    // cannot drift apart.
    QGeoCoordinate centerCoordinate() const { return _surveyAreaPolygon.center(); }
    void setCenterCoordinate(const QGeoCoordinate &coordinate) { _surveyAreaPolygon.setCenter(coordinate); }
    /// 0..3: the corner the pattern starts from.
    int entryPoint() const { return _entryPoint; }

    Q_INVOKABLE void rotateEntryPoint();

    // TransectStyleComplexItem
    double timeBetweenShots() const override;

    // ComplexMissionItem
    QString patternName() const override;
    bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) override;
    QString presetGroupName() const override { return QString::fromLatin1(settingsGroup); }
    void loadPreset(const QString &name) override;
    void savePreset(const QString &name) override;

    // VisualMissionItem
    QString commandDescription() const override { return tr("Survey"); }
    QString commandName() const override { return tr("Survey"); }
    QString abbreviation() const override { return tr("S"); }
    bool isSurveyItem() const override { return true; }
    bool specifiesCoordinate() const override { return true; }
    void save(QJsonArray &missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("SurveyMapVisual.qml"); }
    double additionalTimeDelay() const override;

signals:
    void centerCoordinateChanged(QGeoCoordinate centerCoordinate);

private slots:
    void _updateWizardMode();

protected:
    void _rebuildTransectsPhase1() override;
    void _recalcCameraShots() override;

private:
    /// Appends one pass of transects (the refly pass when refly is set) to the base's transect list.
    void _rebuildTransectsPhase1Worker(bool refly);
    QJsonObject _saveToJson();
    // With forPresets set, only settings are read, and _ignoreRecalc stays as the caller left it.
    bool _loadV4V5(const QJsonObject &complexObject, int sequenceNumber, QString &errorString, int version,
                   bool forPresets);
    bool _loadV3(const QJsonObject &complexObject, int sequenceNumber, QString &errorString);
    bool _loadV3Camera(const QJsonObject &v3Object, QString &errorString);
    bool _checkItemType(const QJsonObject &complexObject, QString &errorString) const;
    double _shotsFromLoadedItems(double triggerDistance) const;

    std::unique_ptr<SettingsFact> _gridAngleFact;
    std::unique_ptr<SettingsFact> _flyAlternateTransectsFact;
    std::unique_ptr<SettingsFact> _splitConcavePolygonsFact;
    // A plain int rather than a fact, so the JSON code saves and loads it by hand. A version 2 or
    // 3 object without the key gives 1, not this 0.
    int _entryPoint = 0;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
