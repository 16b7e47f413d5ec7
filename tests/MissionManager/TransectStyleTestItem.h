/*
 * Lets tests choose the inputs of a transect item: a rebuild copies fixedTransects into the base
 * class's _transects, and a shot recalculation takes its count from shots. Loading and saving go
 * through the base class's transect JSON and add the survey polygon. The flag _ignoreRecalc turns
 * phase 1 into a no-op, both while load runs and when a test sets it.
 */
#pragma once

#include "TransectStyleComplexItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

// A transect pattern for the tests: its phase 1 copies the transects set in `fixedTransects`, and it stores
// itself as {"complexItemType":"testTransect", "TransectStyleComplexItem":{...}}.
class TransectStyleTestItem : public TransectStyleComplexItem
{
public:
    static inline const QString settingsGroup = QStringLiteral("TransectStyleTest");

    explicit TransectStyleTestItem(PlanMasterController *master)
        : TransectStyleComplexItem(master, false, settingsGroup)
    {
    }

    QList<QList<TransectCoord>> fixedTransects;
    int phase1Calls = 0;
    int shots = 7;

    void rebuild() { _rebuildTransects(); }
    void setLoadGuard(bool guard) { _ignoreRecalc = guard; }
    int flightSegmentCount() { return flightPathSegments()->count(); }

    QString patternName() const override { return QStringLiteral("Test Transect"); }
    bool specifiesCoordinate() const override { return true; }
    QString mapVisualQML() const override { return {}; }
    double timeBetweenShots() const override
    {
        // Speed 0 gives 0 instead of a division by zero; a footprint of 20 at speed 5 gives 4.
        return flightSpeed() == 0 ? 0 : _cameraCalc.adjustedFootprintFrontal()->rawValue().toDouble() / flightSpeed();
    }
    bool load(const QJsonObject &json, int sequenceNumber, QString &errorString) override
    {
        _ignoreRecalc = true;
        bool ok = readTransectStyleJson(json, false, errorString);
        // A missing polygon is accepted, and a failed transect part skips this step, so its error
        // text stays.
        if (ok && json.contains(QStringLiteral("polygon"))) {
            ok = _surveyAreaPolygon.loadFromJson(json, true, errorString);
        }
        // Reached after a failure too, so phase 1 works again.
        _ignoreRecalc = false;
        setSequenceNumber(sequenceNumber);
        _recalcComplexDistance();
        return ok;
    }
    void save(QJsonArray &items) override
    {
        QJsonObject json;
        writeTransectStyleJson(json);
        _surveyAreaPolygon.saveToJson(json);
        json[QStringLiteral("complexItemType")] = QStringLiteral("testTransect");
        items.append(json);
    }

protected:
    void _rebuildTransectsPhase1() override
    {
        // Returns before the counter, so phase1Calls counts only the rebuilds that ran.
        if (_ignoreRecalc) {
            return;
        }
        _clearLoadedMissionItems();
        phase1Calls++;
        _transects = fixedTransects;
    }
    void _recalcCameraShots() override
    {
        _cameraShots = shots;
        emit cameraShotsChanged();
    }
};
