#pragma once

#include "TransectStyleComplexItem.h"
#include "ZvtMapPolyline.h"

#include <memory>

class SettingsFact;

// A scan along a centre line: transects parallel to the polyline, side by side across the corridor width and
// spaced by the camera footprint, flown as a lawnmower. The corridor polygon around the line is the area shape.
class CorridorScanComplexItem : public TransectStyleComplexItem
{
    Q_OBJECT
    Q_PROPERTY(ZvtMapPolyline *corridorPolyline READ corridorPolyline CONSTANT)
    Q_PROPERTY(Fact *corridorWidth READ corridorWidth CONSTANT)

public:
    CorridorScanComplexItem(PlanMasterController *masterController, bool flyView, const QString &kmlOrShpFile);
    ~CorridorScanComplexItem() override;

    static constexpr const char *jsonComplexItemTypeValue = "CorridorScan";
    static constexpr const char *settingsGroup = "CorridorScan";
    static constexpr int jsonVersion = 2;
    /// The most transects a corridor is given, however wide it is.
    static constexpr int maxTransectCount = 1000;

    ZvtMapPolyline *corridorPolyline() { return &_corridorPolyline; }
    Fact *corridorWidth();
    int entryPoint() const { return _entryPoint; }

    QString patternName() const override;
    QString commandName() const override { return tr("Corridor Scan"); }
    QString commandDescription() const override { return tr("Corridor Scan"); }
    QString abbreviation() const override { return tr("C"); }
    QString mapVisualQML() const override { return QStringLiteral("CorridorScanMapVisual.qml"); }
    QString presetGroupName() const override { return QString::fromLatin1(settingsGroup); }
    bool specifiesCoordinate() const override { return _specifiesCoordinate; }
    double timeBetweenShots() const override;
    void save(QJsonArray &planItems) override;
    bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) override;
    void savePreset(const QString &name) override;
    void loadPreset(const QString &name) override;

    /// Moves the start to the next of the four corners; the choice is saved, so the item becomes dirty.
    Q_INVOKABLE void rotateEntryPoint();

public slots:
    void _polylineDirtyChanged(bool dirty);
    void _rebuildCorridorPolygon();
    void _updateWizardMode();
    void _updateSpecifiesCoordinate();

protected:
    void _rebuildTransectsPhase1() override;
    void _recalcCameraShots() override;

private:
    /// Spacing between transects; a spacing below 0.5 m stands for one transect.
    double _transectSpacing() const;
    int _transectCount() const;
    QJsonObject _saveToJson();
    bool _load(const QJsonObject &complexObject, int sequenceNumber, bool forPresets, QString &errorString);

    ZvtMapPolyline _corridorPolyline;
    int _entryPoint = 0;
    std::unique_ptr<SettingsFact> _corridorWidthFact;
    bool _specifiesCoordinate = false;
};
