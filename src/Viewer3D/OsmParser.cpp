/*
 * Passes load requests to the worker and accepts a result only if it belongs to the latest
 * request. On acceptance it stores the reference point and region and then announces the map.
 * buildingToMesh is a separate step that the caller starts: it walks the worker's building table
 * under the worker's lock and writes plain triangles without an index list.
 */
#include "OsmParser.h"

#include "EarClipTriangulator.h"
#include "OsmParserThread.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"
#include "ZvtLoggingCategory.h"

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(OsmParserLog, "zvt.viewer3d.osmparser")

namespace {

// buildingToMesh copies whole QVector3D arrays as raw bytes; padding in the type would end up
// between the vertices.
static_assert(sizeof(QVector3D) == 3 * sizeof(float), "the mesh is written as packed floats");

// Rejects NaN and both infinities. An empty list passes, so a building without an inner ring is
// not refused.
bool allFinite(const QList<QVector2D> &points)
{
    return std::all_of(points.cbegin(), points.cend(),
                       [](const QVector2D &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

/// Each segment of ring (the last point back to the first included) as a wall from 0 to height, facing one way
/// or, reversed, the other.
void appendWalls(QList<QVector3D> &mesh, const QList<QVector2D> &ring, float height, bool reversed)
{
    for (qsizetype i = 0; i < ring.size(); i++) {
        QVector2D p = ring[i];
        // The modulo closes the ring: with 4 points, the segment from index 3 ends at index 0. If
        // the last point repeats the first, that segment has no length and its two triangles have
        // no area.
        QVector2D q = ring[(i + 1) % ring.size()];
        if (reversed) {
            std::swap(p, q);
        }
        const QVector3D a(p, 0);
        const QVector3D b(q, 0);
        const QVector3D c(q, height);
        const QVector3D d(p, height);
        mesh << a << b << d << b << c << d;
    }
}

} // namespace

OsmParser::OsmParser(QObject *parent)
    : QObject(parent)
    , _osmParserThread(new OsmParserThread())
    , _viewer3DSettings(SettingsManager::instance()->viewer3DSettings())
{
    Fact *levelHeight = _viewer3DSettings->buildingLevelHeight();
    setBuildingLevelHeight(levelHeight->rawValue());
    connect(levelHeight, &Fact::rawValueChanged, this, &OsmParser::setBuildingLevelHeight);
    // fileParsed is emitted on the worker thread, so this connection is queued and
    // osmParserFinished runs on the thread of this object.
    connect(_osmParserThread, &OsmParserThread::fileParsed, this, &OsmParser::osmParserFinished);
}

OsmParser::~OsmParser()
{
    delete _osmParserThread;
}

void OsmParser::setBuildingLevelHeight(QVariant value)
{
    _buildingLevelHeight = value.toFloat();
    emit buildingLevelHeightChanged();
}

void OsmParser::parseOsmFile(const QString &filePath)
{
    _gpsRefSet = false;
    _mapLoaded = false;
    _gpsRef = QGeoCoordinate(0, 0, 0);
    emit gpsRefChanged(_gpsRef, false);
    _osmParserThread->parseOsmFile(filePath);
}

void OsmParser::osmParserFinished(bool isValid)
{
    Q_UNUSED(isValid)
    // The answer of an older request may still be queued behind a newer one: only the tables of the latest
    // request count, once, and only when their load gave a map.
    const quint64 request = _osmParserThread->tablesRequest();
    // Suppose files 1 and 2 are requested quickly. If answer 1 arrives while 2 is loading, the
    // tables already carry number 2 but no map is loaded, so it is ignored. If both loads are done
    // first, answer 1 publishes the tables of request 2, and answer 2 is then stopped by
    // _finishedRequest.
    if (request != _osmParserThread->requestCount() || request == _finishedRequest || !_osmParserThread->mapLoaded()) {
        return;
    }
    _finishedRequest = request;
    if (!_gpsRefSet) {
        _gpsRef = _osmParserThread->gpsRef();
        _gpsRefSet = true;
        emit gpsRefChanged(_gpsRef, true);
        _roiMin = _osmParserThread->roiMin();
        _roiMax = _osmParserThread->roiMax();
    }
    // Comes after the reference and region are stored, so a slot on mapChanged reads the new
    // values.
    _mapLoaded = true;
    emit mapChanged();
    qCDebug(OsmParserLog) << _osmParserThread->buildingCount() << " Buildings loaded!!!";
}

QByteArray OsmParser::buildingToMesh()
{
    QByteArray result;
    int skipped = 0;
    const float levelHeight = _buildingLevelHeight;
    // The worker cannot hand over new tables until this walk has ended, so the outlines stay the
    // same throughout.
    _osmParserThread->visitBuildings([&](qint64, OsmParserThread::BuildingInfo_t &building) {
        float height = 0;
        // A given height wins over storeys: 4 levels and a height of 12.5 give 12.5, while 2
        // levels alone give 6 at a storey height of 3. Outlines with neither, such as roads, add
        // nothing.
        if (building.height > 0) {
            height = building.height;
        } else if (building.levels > 0) {
            height = building.levels * levelHeight;
        } else {
            return;
        }
        // An outline placed before the file's bounds (or with a broken number) has no place in the scene.
        if (!std::isfinite(height) || !allFinite(building.pointsLocal) || !allFinite(building.pointsLocalInner)) {
            building.triangulatedMesh.clear();
            skipped++;
            return;
        }

        QList<QVector2D> vertices = building.pointsLocal;
        QList<QList<QVector2D>> holes;
        if (!building.pointsLocalInner.isEmpty()) {
            // The indices count through the outer ring and then the hole: with 4 outer points,
            // index 5 is the hole's second point. The order of the two lists must therefore stay
            // as it is.
            vertices += building.pointsLocalInner;
            holes.append(building.pointsLocalInner);
        }
        const QList<quint32> indices = EarClipTriangulator::triangulate(building.pointsLocal, holes);

        QList<QVector3D> mesh;
        // Each index is used for roof and floor, and each ring segment takes 6 vertices per side.
        // A square with a two-triangle roof needs 6 * 2 + 4 * 12 = 60 vertices, or 720 bytes.
        mesh.reserve(indices.size() * 2 + (vertices.size() * 12));
        for (qsizetype i = 0; i + 2 < indices.size(); i += 3) {
            const QVector2D &v0 = vertices[indices[i]];
            const QVector2D &v1 = vertices[indices[i + 1]];
            const QVector2D &v2 = vertices[indices[i + 2]];
            mesh << QVector3D(v0, height) << QVector3D(v1, height) << QVector3D(v2, height);
            // The reversed order makes the floor face away from the roof.
            mesh << QVector3D(v2, 0) << QVector3D(v1, 0) << QVector3D(v0, 0);
        }
        // A storey height of 0 in the settings gives a flat building here, which needs no walls.
        if (height > 0) {
            for (const QList<QVector2D> *ring : {&building.pointsLocal, &building.pointsLocalInner}) {
                appendWalls(mesh, *ring, height, false);
                appendWalls(mesh, *ring, height, true);
            }
        }
        building.triangulatedMesh = mesh;
        result.append(reinterpret_cast<const char *>(mesh.constData()), mesh.size() * qsizetype(sizeof(QVector3D)));
    });
    if (skipped > 0) {
        qCDebug(OsmParserLog) << skipped << "outlines with points that are not numbers left out of the mesh";
    }
    return result;
}
