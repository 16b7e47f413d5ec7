/*
 * Builds the ground as a plain triangle list without an index buffer. The setters only store and
 * signal; a change of the reference coordinate is what starts updateEarthData, so the counts and
 * the region have to be set before it, or updateEarthData called afterwards. That method lets
 * _buildTerrainMesh fill three parallel lists and then interleaves them into one vertex buffer. A
 * change of the OSM file path empties everything again.
 */
#include "Viewer3DTerrainGeometry.h"

#include "SettingsManager.h"
#include "Viewer3DSettings.h"
#include "Viewer3DUtils.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QByteArray>

#include <cmath>
#include <cstring>

ZVT_LOGGING_CATEGORY(Viewer3DTerrainGeometryLog, "zvt.viewer3d.viewer3dterraingeometry")

namespace {

constexpr float kTerrainPiF = 3.14159265358979323846f;
constexpr float degToRadF = 0.01745329238474369f;
// Latitude in degrees where the square Web Mercator map ends. Beyond it the projection runs off
// towards infinity at the poles.
constexpr double kTerrainMercatorLimit = 85.05112878;

} // namespace

Viewer3DTerrainGeometry::Viewer3DTerrainGeometry(QQuick3DObject *parent)
    : QQuick3DGeometry(parent)
{
    SettingsManager *settings = SettingsManager::instance();
    _viewer3DSettings = settings ? settings->viewer3DSettings() : nullptr;
    if (_viewer3DSettings) {
        connect(_viewer3DSettings->osmFilePath(), &Fact::rawValueChanged, this, &Viewer3DTerrainGeometry::_clearScene);
    }
    connect(this, &Viewer3DTerrainGeometry::refCoordinateChanged, this, &Viewer3DTerrainGeometry::updateEarthData);
    _clearGeometry();
}

void Viewer3DTerrainGeometry::_clearGeometry()
{
    // The scene divides by the stride even when there is no data: it is never left at 0.
    clear();
    setStride(vertexStride);
    setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
}

void Viewer3DTerrainGeometry::setSectorCount(int value)
{
    if (value != _sectorCount) {
        _sectorCount = value;
        emit sectorCountChanged();
    }
}

void Viewer3DTerrainGeometry::setStackCount(int value)
{
    if (value != _stackCount) {
        _stackCount = value;
        emit stackCountChanged();
    }
}

void Viewer3DTerrainGeometry::setRadius(int value)
{
    if (value != _radius) {
        _radius = value;
        emit radiusChanged();
    }
}

void Viewer3DTerrainGeometry::setRoiMin(const QGeoCoordinate &value)
{
    if (value != _roiMin) {
        _roiMin = value;
        emit roiMinChanged();
    }
}

void Viewer3DTerrainGeometry::setRoiMax(const QGeoCoordinate &value)
{
    if (value != _roiMax) {
        _roiMax = value;
        emit roiMaxChanged();
    }
}

void Viewer3DTerrainGeometry::setRefCoordinate(const QGeoCoordinate &value)
{
    if (value != _refCoordinate) {
        _refCoordinate = value;
        emit refCoordinateChanged();
    }
}

void Viewer3DTerrainGeometry::updateEarthData()
{
    _clearGeometry();
    // With a count of 0 there is no mesh. The geometry has been cleared by then, and update()
    // makes the scene show that.
    if (!_buildTerrainMesh(_roiMin, _roiMax, _refCoordinate, true)) {
        update();
        return;
    }

    // The buffer can start uninitialised because the loop writes every byte: 8 floats of 4 bytes
    // are the 32 of vertexStride. A grid of 2 by 2 cells away from the poles has 8 triangles, so
    // 24 vertices and 768 bytes.
    QByteArray data(_vertices.size() * vertexStride, Qt::Uninitialized);
    float *out = reinterpret_cast<float *>(data.data());
    for (qsizetype i = 0; i < _vertices.size(); ++i) {
        // The order position, normal, texture coordinate has to match the attribute offsets given
        // below.
        const float vertex[8] = {_vertices[i].x(), _vertices[i].y(), _vertices[i].z(),
                                 _normals[i].x(),  _normals[i].y(),  _normals[i].z(),
                                 _texCoords[i].x(), _texCoords[i].y()};
        std::memcpy(out, vertex, sizeof(vertex));
        out += 8;
    }
    setVertexData(data);
    setStride(vertexStride);
    setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    // Offsets are in bytes: the normal follows 3 floats (12), the texture coordinate 6 floats
    // (24). The clear() at the start removed the earlier attributes, so they do not pile up over
    // rebuilds.
    addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, 12, QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::TexCoord0Semantic, 24, QQuick3DGeometry::Attribute::F32Type);
    update();
}

void Viewer3DTerrainGeometry::_clearScene()
{
    _clearGeometry();
    // With both counts at 0, a later change of the reference coordinate builds nothing until new
    // counts are set.
    setSectorCount(0);
    setStackCount(0);
    _vertices.clear();
    _normals.clear();
    _texCoords.clear();
    update();
}

bool Viewer3DTerrainGeometry::_buildTerrainMesh(const QGeoCoordinate &roiMin, const QGeoCoordinate &roiMax,
                                                const QGeoCoordinate &ref, bool normalise)
{
    // Both counts are divisors below.
    if (_sectorCount == 0 || _stackCount == 0) {
        return false;
    }

    // Cell size in degrees: a region from longitude 10 to 12 with 4 sectors gives 0.5.
    const float dLon = std::fabs(float(roiMax.longitude()) - float(roiMin.longitude())) / float(_sectorCount);
    const float dLat = std::fabs(float(roiMax.latitude()) - float(roiMin.latitude())) / float(_stackCount);
    const float latTop = float(roiMax.latitude());
    const float lonLeft = float(roiMin.longitude());

    QList<QVector3D> points;
    QList<QVector2D> texPoints;
    // Counts are cells, and points are their corners: 2 stacks of 3 sectors need 3 * 4 = 12
    // points.
    points.reserve((_stackCount + 1) * (_sectorCount + 1));
    texPoints.reserve(points.capacity());
    // Start values outside the range of u and v, so the first point replaces them all.
    float minU = 10.0f;
    float maxU = -10.0f;
    float minV = 10.0f;
    float maxV = -10.0f;
    for (int i = 0; i <= _stackCount; ++i) {
        // Rows run from north to south and columns from west to east, so v grows with i and u with
        // j.
        const float latitude = latTop - float(i) * dLat;
        for (int j = 0; j <= _sectorCount; ++j) {
            const float longitude = float(j) * dLon + lonLeft;
            const QVector3D local = mapGpsToLocalPoint(QGeoCoordinate(latitude, longitude, 0.0), ref);
            // The local height is dropped. It would fall away from the reference point with the
            // Earth's curvature, and the ground is meant to be flat at z = 0.
            points.append(QVector3D(local.x(), local.y(), 0.0f));

            // Share of the full world map from west to east: longitude -180 gives 0, 0 gives 0.5
            // and 90 gives 0.75.
            const float u = (longitude + 180.0f) / 360.0f;
            float v;
            if (std::fabs(latitude) < kTerrainMercatorLimit) {
                const float s = std::sin(latitude * degToRadF);
                // Web Mercator share from north to south. The equator has s = 0 and gives 0.5;
                // latitude 30 has s = 0.5, so ln(3) / (4 * pi) = 0.087 and v is about 0.413.
                v = 0.5f - std::log((1.0f + s) / (1.0f - s)) / (4.0f * kTerrainPiF);
            } else {
                // At a pole s is 1 or -1 and the logarithm has no finite value, so a share linear
                // in latitude is used out here.
                v = (latTop - latitude) / 180.0f;
            }
            minU = qMin(minU, u);
            maxU = qMax(maxU, u);
            minV = qMin(minV, v);
            maxV = qMax(maxV, v);
            texPoints.append(QVector2D(u, v));
        }
    }

    if (normalise) {
        // Stretches the world shares to 0..1 over the region, since the image covers only the
        // region: with u from 0.5 to 0.75, a point at 0.625 lands at 0.5. Rows evenly spaced in
        // latitude keep their uneven Mercator steps in v.
        const float spanU = maxU - minU;
        const float spanV = maxV - minV;
        for (QVector2D &t : texPoints) {
            t = QVector2D((t.x() - minU) / spanU, (t.y() - minV) / spanV);
        }
    }

    _vertices.clear();
    _normals.clear();
    _texCoords.clear();
    for (int i = 0; i < _stackCount; ++i) {
        const float rowLatitude = latTop - float(i) * dLat;
        for (int j = 0; j < _sectorCount; ++j) {
            // k1 is the cell's north-west corner and k2 the point south of it, one row of
            // _sectorCount + 1 points further on. With 2 sectors, the cell i = 1, j = 0 has k1 = 3
            // and k2 = 6.
            const int k1 = i * (_sectorCount + 1) + j;
            const int k2 = k1 + _sectorCount + 1;
            // In a row that starts at the north pole, k1 and k1 + 1 are the same place and this
            // triangle would have no area. The corner order is counter-clockwise seen from above,
            // which makes the normal point up.
            if (rowLatitude < 90.0f) {
                _appendTriangle(points[k1], points[k2], points[k1 + 1], texPoints[k1], texPoints[k2], texPoints[k1 + 1]);
            }
            if (rowLatitude > -90.0f) {
                _appendTriangle(points[k1 + 1], points[k2], points[k2 + 1], texPoints[k1 + 1], texPoints[k2],
                                texPoints[k2 + 1]);
            }
        }
    }
    qCDebug(Viewer3DTerrainGeometryLog) << _vertices.size() << "ground vertices";
    return true;
}

void Viewer3DTerrainGeometry::_appendTriangle(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2,
                                              const QVector2D &t0, const QVector2D &t1, const QVector2D &t2)
{
    // The cross product's length is twice the triangle's area. For a triangle with next to none,
    // its direction is rounding noise, so the normal is left at zero.
    const QVector3D cross = QVector3D::crossProduct(p1 - p0, p2 - p0);
    const QVector3D normal = (cross.length() > 1e-6f) ? cross.normalized() : QVector3D();
    // Corners are not shared between triangles. The three lists grow in step, and updateEarthData
    // reads them with one index.
    _vertices << p0 << p1 << p2;
    _normals << normal << normal << normal;
    _texCoords << t0 << t1 << t2;
}
