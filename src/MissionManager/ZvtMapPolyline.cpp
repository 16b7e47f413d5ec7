/*
 * Carries out vertex edits, length, sideways offset, loading and saving for an open map path.
 * Edits go into _vertices and are announced by pathChanged, which adjustVertex() defers and the
 * other edits emit at once; a model reset raises it too. Offsetting converts to metres around
 * vertex 0, moves each segment, joins the neighbours and converts back. A file import replaces the
 * path only after a successful read, whereas loadFromJson() clears it first.
 */
#include "ZvtMapPolyline.h"

#include "ShapeFileHelper.h"
#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapPolygon.h"

#include <QtCore/QLineF>
#include <QtCore/QMetaMethod>

ZVT_LOGGING_CATEGORY(ZvtMapPolylineLog, "ZvtMapPolylineLog")

ZvtMapPolyline::ZvtMapPolyline(QObject *parent)
    : QObject(parent)
    , _vertices(this, ZvtMapPolylineLog, "ZvtMapPolyline", "Polyline")
{
    _init();
}

ZvtMapPolyline::ZvtMapPolyline(const ZvtMapPolyline &other, QObject *parent)
    : QObject(parent)
    , _vertices(this, ZvtMapPolylineLog, "ZvtMapPolyline", "Polyline")
{
    *this = other;
    _init();
}

ZvtMapPolyline &ZvtMapPolyline::operator=(const ZvtMapPolyline &other)
{
    // Assigning to itself would otherwise clear the list about to be copied.
    if (this == &other) {
        return *this;
    }
    clear();
    for (const QGeoCoordinate &coordinate : other.coordinateList()) {
        appendVertex(coordinate);
    }
    setDirty(true);
    return *this;
}

void ZvtMapPolyline::_init()
{
    _vertices.connectShape(this, &ZvtMapPolyline::_polylineModelCountChanged,
                           &ZvtMapPolyline::_polylineModelDirtyChanged);
    (void)connect(&_vertices.model(), &QmlObjectListModel::modelReset, this, &ZvtMapPolyline::pathChanged);
    // Registered for the class: it stays while any polyline may still be queued.
    ZvtAppServices::instance()->addCompressedSignal(QMetaMethod::fromSignal(&ZvtMapPolyline::pathChanged));
}

void ZvtMapPolyline::_polylineModelCountChanged(int count)
{
    emit countChanged(count);
}

void ZvtMapPolyline::_polylineModelDirtyChanged(bool dirty)
{
    // Only the dirty state is passed on, so a model turning clean cannot hide other unsaved
    // changes of the path.
    if (dirty) {
        setDirty(true);
    }
}

void ZvtMapPolyline::clear()
{
    // No vertex is held back for this pathChanged, unlike in ZvtMapPolygon::clear().
    _vertices.trimPath(0);
    emit pathChanged();
    _vertices.clear();
    emit cleared();
    setDirty(true);
}

void ZvtMapPolyline::appendVertex(const QGeoCoordinate &coordinate)
{
    _vertices.append(coordinate);
    emit pathChanged();
}

void ZvtMapPolyline::appendVertices(const QList<QGeoCoordinate> &coordinates)
{
    beginReset();
    _vertices.append(coordinates);
    endReset();
    emit pathChanged();
}

void ZvtMapPolyline::removeVertex(int vertexIndex)
{
    // A path keeps at least two vertices; with two left the call changes nothing.
    if (!_vertices.checkIndex(vertexIndex, "Call to removeVertex with bad vertexIndex:count") || count() <= 2) {
        return;
    }
    _vertices.remove(vertexIndex);
    emit pathChanged();
}

void ZvtMapPolyline::adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate)
{
    if (!_vertices.checkIndex(vertexIndex, "adjustVertex bad vertex:count")) {
        return;
    }
    _vertices.replace(vertexIndex, coordinate);
    // Dragging calls this repeatedly, so the signal is deferred instead of being sent for each
    // step.
    _vertices.deferPathChanged([this]() { emit pathChanged(); });
    setDirty(true);
}

void ZvtMapPolyline::splitSegment(int vertexIndex)
{
    const int nextIndex = vertexIndex + 1;
    // The last vertex starts no segment: with 3 vertices only 0 and 1 can be split. Other indexes
    // are ignored without a warning.
    if (vertexIndex < 0 || nextIndex >= count()) {
        return;
    }
    // The midpoint takes the index of the segment's end: splitting at 0 makes it vertex 1 and the
    // old vertex 1 becomes 2.
    _vertices.insert(nextIndex, _vertices.midpoint(vertexIndex, nextIndex));
    emit pathChanged();
}

QGeoCoordinate ZvtMapPolyline::vertexCoordinate(int vertex) const
{
    if (vertex < 0 || vertex >= count()) {
        qCWarning(ZvtMapPolylineLog) << "ZvtMapPolyline::vertexCoordinate bad vertex requested";
        return QGeoCoordinate();
    }
    return _vertices.at(vertex);
}

QList<QGeoCoordinate> ZvtMapPolyline::coordinateList() const
{
    return _vertices.coordinateList();
}

double ZvtMapPolyline::length() const
{
    const QList<QGeoCoordinate> coordinates = coordinateList();
    double total = 0;
    // Starting at the second vertex gives 0 for an empty path or a single vertex.
    for (qsizetype i = 1; i < coordinates.count(); i++) {
        total += coordinates[i - 1].distanceTo(coordinates[i]);
    }
    return total;
}

QList<QPointF> ZvtMapPolyline::nedPolyline() const
{
    return _vertices.planePath();
}

QList<QGeoCoordinate> ZvtMapPolyline::offsetPolyline(double distance) const
{
    if (count() < 2) {
        return {};
    }
    const QList<QPointF> points = nedPolyline();
    // Has to be the origin nedPolyline() used, or the converted result would be shifted on the
    // map.
    const QGeoCoordinate origin = vertexCoordinate(0);
    QList<QLineF> offsetSegments;
    for (qsizetype i = 0; i + 1 < points.count(); i++) {
        offsetSegments.append(ZvtMapPolygon::offsetSegment(points[i], points[i + 1], distance));
    }

    // The ends have no neighbour to meet, so they are the outer ends of the first and last moved
    // segments; with one joint per inner vertex, the result has as many points as the path.
    QList<QPointF> planeResult = {offsetSegments.first().p1()};
    for (qsizetype k = 1; k < offsetSegments.count(); k++) {
        QPointF intersection;
        // Segments are treated as endless lines, so a joint is found on either side of a bend. For
        // (0, 0), (10, 0), (10, 10) and distance 2 the moved segments lie at y = 2 and x = 8 and
        // meet at (8, 2); the result is (0, 2), (8, 2), (8, 10).
        if (offsetSegments[k - 1].intersects(offsetSegments[k], &intersection) == QLineF::NoIntersection) {
            intersection = offsetSegments[k].p2();
        }
        planeResult.append(intersection);
    }
    planeResult.append(offsetSegments.last().p2());

    QList<QGeoCoordinate> result;
    for (const QPointF &point : std::as_const(planeResult)) {
        QGeoCoordinate coordinate;
        // North comes first in this call, hence y before x.
        ZvtGeo::convertNedToGeo(point.y(), point.x(), 0, origin, coordinate);
        result.append(coordinate);
    }
    return result;
}

bool ZvtMapPolyline::loadKMLOrSHPFile(const QString &file)
{
    QString errorString;
    QList<QGeoCoordinate> vertices;
    if (!ShapeFileHelper::loadPolylineFromFile(file, vertices, errorString)) {
        ZvtAppServices::instance()->showAppMessage(errorString, QString());
        return false;
    }
    // appendVertices() opens its own reset inside this one, so the two pairs nest.
    beginReset();
    clear();
    appendVertices(vertices);
    endReset();
    return true;
}

void ZvtMapPolyline::beginReset()
{
    _vertices.model().beginResetModel();
}

void ZvtMapPolyline::endReset()
{
    _vertices.model().endResetModel();
}

void ZvtMapPolyline::setDirty(bool dirty)
{
    _vertices.setDirty(dirty);
}

void ZvtMapPolyline::setInteractive(bool interactive)
{
    _vertices.setInteractive(interactive);
}

void ZvtMapPolyline::setTraceMode(bool traceMode)
{
    _vertices.setTraceMode(traceMode);
}

void ZvtMapPolyline::setSelectedVertex(int index)
{
    _vertices.setSelectedVertex(index);
}

bool ZvtMapPolyline::loadFromJson(const QJsonObject &json, bool required, QString &errorString)
{
    // Drops the old path before anything is read and marks the polyline dirty.
    clear();
    const QString key = QLatin1String(jsonPolylineKey);
    if (!_vertices.loadFromJson(json, key, required, errorString)) {
        return false;
    }
    if (json.contains(key)) {
        // Cleared before pathChanged goes out, so its receivers already find the loaded path
        // unmodified. Without the optional key this is skipped and the empty path stays dirty.
        setDirty(false);
        emit pathChanged();
    }
    return true;
}

void ZvtMapPolyline::saveToJson(QJsonObject &json)
{
    _vertices.saveToJson(json, QLatin1String(jsonPolylineKey));
    setDirty(false);
}
