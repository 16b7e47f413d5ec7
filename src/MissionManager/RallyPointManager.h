#pragma once

#include "PlanManager.h"

#include <QtPositioning/QGeoCoordinate>

// The transfer engine of a vehicle's rally points: coordinates to and from MAVLink rally items.
class RallyPointManager : public PlanManager
{
    Q_OBJECT

public:
    explicit RallyPointManager(Vehicle *vehicle);
    ~RallyPointManager() override;

    /// The vehicle reports the plan type among its capabilities and speaks MAVLink 2.
    Q_INVOKABLE bool supported() const;

    void sendToVehicle(const QList<QGeoCoordinate> &rallyPoints);
    void removeAll() override;
    const QList<QGeoCoordinate> &points() const { return _rallyPoints; }

signals:
    void loadComplete();
    void inProgressChanged(bool inProgress);
    void error(int errorCode, const QString &errorMsg);
    void removeAllComplete(bool error);
    void sendComplete(bool error);

private slots:
    void _sendComplete(bool error);
    void _planManagerLoadComplete(bool removeAllRequested);

private:
    QList<QGeoCoordinate> _rallyPoints;
    QList<QGeoCoordinate> _sendRallyPoints;
};
