#pragma once

#include "PlanElementController.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtPositioning/QGeoCoordinate>

class Fact;
class FactMetaData;
class GeoFenceManager;
class QmlObjectListModel;
class Vehicle;
class ZvtFenceCircle;
class ZvtFencePolygon;

// The geofence section of a plan: fence polygons and circles ("No Entry" or "No Exit"), the breach return point
// with its altitude, the "geoFence" section of a plan file, the transfers through the manager vehicle's fence
// manager, and the radius of the circular fence the autopilot enforces itself.
class GeoFenceController : public PlanElementController
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *polygons READ polygons CONSTANT)
    Q_PROPERTY(QmlObjectListModel *circles READ circles CONSTANT)
    Q_PROPERTY(QGeoCoordinate breachReturnPoint READ breachReturnPoint WRITE setBreachReturnPoint NOTIFY
                   breachReturnPointChanged)
    Q_PROPERTY(Fact *breachReturnAltitude READ breachReturnAltitude CONSTANT)
    Q_PROPERTY(double paramCircularFence READ paramCircularFence NOTIFY paramCircularFenceChanged)

public:
    explicit GeoFenceController(PlanMasterController *masterController, QObject *parent = nullptr);
    ~GeoFenceController() override;

    static constexpr int jsonCurrentVersion = 2;

    Q_INVOKABLE void addInclusionPolygon(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight);
    Q_INVOKABLE void addInclusionCircle(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight);
    Q_INVOKABLE void deletePolygon(int index);
    Q_INVOKABLE void deleteCircle(int index);
    Q_INVOKABLE void clearAllInteractive();

    QmlObjectListModel *polygons() const { return _polygons; }
    QmlObjectListModel *circles() const { return _circles; }
    QGeoCoordinate breachReturnPoint() const { return _breachReturnPoint; }
    void setBreachReturnPoint(const QGeoCoordinate &breachReturnPoint);
    Fact *breachReturnAltitude() const { return _breachReturnAltitudeFact; }
    double paramCircularFence() const;
    /// How many fence items the vehicle gets: one per polygon vertex, per circle and for the return point.
    qint64 vehicleItemCount() const;
    /// Replaces both lists by copies of these shapes and leaves the section clean.
    void _setFenceFromManager(const QList<ZvtFencePolygon> &polygons, const QList<ZvtFenceCircle> &circles);

    void start(bool flyView) override;
    void save(QJsonObject &json) override;
    bool load(const QJsonObject &json, QString &errorString) override;
    void loadFromVehicle() override;
    void removeAll() override;
    bool showPlanFromManagerVehicle() override;
    bool supported() const override;
    bool containsItems() const override;
    bool syncInProgress() const override;
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    void sendToVehicle() override;
    void removeAllFromVehicle() override;

signals:
    void breachReturnPointChanged(const QGeoCoordinate &breachReturnPoint);
    void loadComplete();
    void paramCircularFenceChanged();

public slots:
    void _setDirty();
    void _polygonDirtyChanged(bool dirty);
    /// A shape changed: announced when the fence is dirty already (the first edit marks it through the lists).
    void _shapeEdited();
    void _setReturnPointFromManager(const QGeoCoordinate &breachReturnPoint);
    void _managerLoadComplete();
    void _managerSendComplete(bool error);
    void _managerRemoveAllComplete(bool error);
    void _updateContainsItems();
    void _parametersReady();
    void _managerVehicleChanged(Vehicle *managerVehicle);

private:
    void _watchShape(QObject *shape);
    /// The rectangle's centre, width and height in metres.
    static void _rectangle(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight, QGeoCoordinate &center,
                           double &width, double &height);
    void _makeOnlyInteractive(QObject *shape);
    void _setAltitudeFromPoint();
    Fact *_parameter(const QString &name) const;

    Vehicle *_managerVehicle = nullptr;
    GeoFenceManager *_fenceManager = nullptr;
    bool _dirty = false;
    QmlObjectListModel *_polygons = nullptr;
    QmlObjectListModel *_circles = nullptr;
    QGeoCoordinate _breachReturnPoint;
    Fact *_breachReturnAltitudeFact = nullptr;
    double _defaultBreachAltitude = 0;
    bool _itemsRequested = false;
    /// While setDirty(false) clears the shapes, their signals must not make the section dirty again.
    bool _clearingDirty = false;
    Fact *_px4ParamCircularFenceFact = nullptr;
    Fact *_apmParamCircularFenceRadiusFact = nullptr;
    Fact *_apmParamCircularFenceEnabledFact = nullptr;
    Fact *_apmParamCircularFenceTypeFact = nullptr;
    QList<QMetaObject::Connection> _managerConnections;
    QList<QMetaObject::Connection> _parameterConnections;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
