#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class OsmParser;
class Vehicle;

// The 3D scene's geographic reference point: the centre of the loaded OSM map, or, while no map is loaded, the
// first usable position of the active vehicle.
class Viewer3DQmlBackend : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate gpsRef READ gpsRef NOTIFY gpsRefChanged)

public:
    enum GpsRefSource : quint8 {
        None = 0,
        OsmMap = 1,
        VehicleSource = 2,
    };

    explicit Viewer3DQmlBackend(QObject *parent = nullptr);

    void init(OsmParser *osmParser);

    QGeoCoordinate gpsRef() const { return _gpsRef; }
    GpsRefSource gpsRefSource() const { return _gpsRefSource; }

signals:
    void gpsRefChanged();

protected slots:
    void _gpsRefChangedEvent(QGeoCoordinate newGpsRef, bool isRefSet);
    void _activeVehicleChangedEvent(Vehicle *vehicle);
    void _activeVehicleCoordinateChanged(QGeoCoordinate newCoordinate);

private:
    QGeoCoordinate _gpsRef;
    GpsRefSource _gpsRefSource = None;
    QPointer<Vehicle> _activeVehicle;
    OsmParser *_osmParser = nullptr;
};
