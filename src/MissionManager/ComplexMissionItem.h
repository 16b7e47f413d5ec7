#pragma once

#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

// The base of the pattern items. So far what the mission settings item builds on: the incomplete flag, the
// pattern answers with their defaults, the AMSL range signals and the pattern's own flight-path segments.
class ComplexMissionItem : public VisualMissionItem
{
    Q_OBJECT
    Q_PROPERTY(bool isIncomplete MEMBER _isIncomplete NOTIFY isIncompleteChanged)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(QmlObjectListModel *flightPathSegments READ flightPathSegments CONSTANT)

public:
    ComplexMissionItem(PlanMasterController *masterController, bool flyView);

    virtual QString patternName() const = 0;
    virtual double complexDistance() const = 0;
    virtual double greatestDistanceTo(const QGeoCoordinate &other) const = 0;
    virtual double minAMSLAltitude() const = 0;
    virtual double maxAMSLAltitude() const = 0;
    virtual bool isSingleItem() const = 0;
    virtual bool terrainCollision() const = 0;
    /// Reads a complex-item object of the plan file.
    virtual bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) = 0;
    virtual QString presetsSettingsName() const = 0;
    /// No presets without a settings name.
    virtual QStringList presetNames() const { return {}; }

    bool isIncomplete() const { return _isIncomplete; }
    /// The pattern's segments in flight order; each is a child of the item.
    QmlObjectListModel *flightPathSegments() { return &_flightPathSegments; }

signals:
    void isIncompleteChanged();
    void minAMSLAltitudeChanged(double minAMSLAltitude);
    void maxAMSLAltitudeChanged(double maxAMSLAltitude);

protected:
    bool _isIncomplete = true;
    QmlObjectListModel _flightPathSegments;
};
