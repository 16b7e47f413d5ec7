#pragma once

#include "PlanManager.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"

#include <QtPositioning/QGeoCoordinate>

class QmlObjectListModel;

// The transfer engine of a vehicle's geofence: polygons, circles and the breach return point to and from the
// MAVLink fence items.
class GeoFenceManager : public PlanManager
{
    Q_OBJECT

public:
    explicit GeoFenceManager(Vehicle *vehicle);
    ~GeoFenceManager() override;

    enum ErrorCode_t {
        FenceErrorIncompletePolygon = 3,
        FenceErrorUnsupportedCommand,
        FenceErrorBadPolygonItem,
    };

    /// The vehicle reports the plan type among its capabilities and speaks MAVLink 2.
    Q_INVOKABLE bool supported() const;

    /// Writes the fence: polygons lists ZvtFencePolygon objects, circles ZvtFenceCircle objects.
    void sendToVehicle(const QGeoCoordinate &breachReturn, QmlObjectListModel &polygons, QmlObjectListModel &circles);
    void sendToVehicle(const QGeoCoordinate &breachReturn, const QList<ZvtFencePolygon> &polygons,
                       const QList<ZvtFenceCircle> &circles);
    void removeAll() override;

    const QList<ZvtFencePolygon> &polygons() const { return _polygons; }
    const QList<ZvtFenceCircle> &circles() const { return _circles; }
    QGeoCoordinate breachReturnPoint() const { return _breachReturnPoint; }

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
    bool _loadItems();

    QList<ZvtFencePolygon> _polygons;
    QList<ZvtFenceCircle> _circles;
    QGeoCoordinate _breachReturnPoint;
    QList<ZvtFencePolygon> _sendPolygons;
    QList<ZvtFenceCircle> _sendCircles;
};
