#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

class MissionController;
class PlanMasterController;
class VisualMissionItem;

// A plan template offered for a new plan: replaces the plan with its items around the map centre.
class PlanCreator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource CONSTANT)

public:
    PlanCreator(PlanMasterController *planMasterController, const QString &name, const QString &imageResource,
                QObject *parent = nullptr);

    QString name() const { return _name; }
    QString imageResource() const { return _imageResource; }

    Q_INVOKABLE virtual void createPlan(const QGeoCoordinate &mapCenterCoord) = 0;

protected:
    /// Takeoff, the pattern of this creator's name and land, all at the centre, with the takeoff current.
    /// Returns the pattern item (null when the pattern could not be made).
    VisualMissionItem *_createPatternPlan(const QGeoCoordinate &mapCenterCoord);

    PlanMasterController *_planMasterController = nullptr;
    MissionController *_missionController = nullptr;
    QString _name;
    QString _imageResource;
};
