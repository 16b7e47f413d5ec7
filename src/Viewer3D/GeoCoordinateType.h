#pragma once

#include <QtCore/QObject>
#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>

// Converts one coordinate into the 3D scene's local frame for QML: x east and y north of gpsRef in metres,
// z the coordinate's own altitude.
class GeoCoordinateType : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate gpsRef READ gpsRef WRITE setGpsRef NOTIFY gpsRefChanged)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QVector3D localCoordinate READ localCoordinate NOTIFY localCoordinateChanged)

public:
    explicit GeoCoordinateType(QObject *parent = nullptr);

    QGeoCoordinate gpsRef() const { return _gpsRef; }
    QGeoCoordinate coordinate() const { return _coordinate; }
    QVector3D localCoordinate() const { return _localCoordinate; }

    void setGpsRef(const QGeoCoordinate &gpsRef);
    void setCoordinate(const QGeoCoordinate &coordinate);

signals:
    void gpsRefChanged();
    void coordinateChanged();
    void localCoordinateChanged();

protected slots:
    void gpsRefChangedEvent();
    void coordinateChangedEvent();

private:
    void _updateLocalCoordinate();

    QGeoCoordinate _gpsRef;
    QGeoCoordinate _coordinate;
    QVector3D _localCoordinate;
};
