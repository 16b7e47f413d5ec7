#pragma once

#include <QtCore/QList>
#include <QtGui/QVector2D>
#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick3D/QQuick3DGeometry>

class Viewer3DSettings;

// The flat ground of the 3D scene: one grid cell per map tile of the ground texture, in the local frame of the
// scene's reference point, with texture coordinates that put each tile of the Mercator image in its place.
class Viewer3DTerrainGeometry : public QQuick3DGeometry
{
    Q_OBJECT

    Q_PROPERTY(int sectorCount READ sectorCount WRITE setSectorCount NOTIFY sectorCountChanged)
    Q_PROPERTY(int stackCount READ stackCount WRITE setStackCount NOTIFY stackCountChanged)
    Q_PROPERTY(int radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QGeoCoordinate roiMin READ roiMin WRITE setRoiMin NOTIFY roiMinChanged)
    Q_PROPERTY(QGeoCoordinate roiMax READ roiMax WRITE setRoiMax NOTIFY roiMaxChanged)
    Q_PROPERTY(QGeoCoordinate refCoordinate READ refCoordinate WRITE setRefCoordinate NOTIFY refCoordinateChanged)

public:
    explicit Viewer3DTerrainGeometry(QQuick3DObject *parent = nullptr);

    int sectorCount() const { return _sectorCount; }
    int stackCount() const { return _stackCount; }
    int radius() const { return _radius; }
    QGeoCoordinate roiMin() const { return _roiMin; }
    QGeoCoordinate roiMax() const { return _roiMax; }
    QGeoCoordinate refCoordinate() const { return _refCoordinate; }

    void setSectorCount(int value);
    void setStackCount(int value);
    void setRadius(int value);
    void setRoiMin(const QGeoCoordinate &value);
    void setRoiMax(const QGeoCoordinate &value);
    void setRefCoordinate(const QGeoCoordinate &value);

    /// Bytes per vertex: position, normal and texture coordinate, all 32-bit floats.
    static constexpr int vertexStride = 32;

    Q_INVOKABLE void updateEarthData();

signals:
    void sectorCountChanged();
    void stackCountChanged();
    void radiusChanged();
    void roiMinChanged();
    void roiMaxChanged();
    void refCoordinateChanged();

private slots:
    void _clearScene();

private:
    void _clearGeometry();
    bool _buildTerrainMesh(const QGeoCoordinate &roiMin, const QGeoCoordinate &roiMax, const QGeoCoordinate &ref,
                           bool normalise);
    void _appendTriangle(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2, const QVector2D &t0,
                         const QVector2D &t1, const QVector2D &t2);

    int _sectorCount = 0;
    int _stackCount = 0;
    int _radius = 6378137;
    QGeoCoordinate _roiMin;
    QGeoCoordinate _roiMax;
    QGeoCoordinate _refCoordinate;
    QList<QVector3D> _vertices;
    QList<QVector3D> _normals;
    QList<QVector2D> _texCoords;
    Viewer3DSettings *_viewer3DSettings = nullptr;
};
