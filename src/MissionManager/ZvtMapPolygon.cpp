/*
 * Carries out vertex edits, planar geometry, loading and saving for a map polygon. Edits go into
 * _vertices and are announced by pathChanged, at once or deferred, and pathChanged runs
 * _updateCenter(), so the center follows the vertices. setCenter() works the other way round: it
 * shifts the vertices by one distance and azimuth and blocks _updateCenter() meanwhile. The
 * geometry methods work in metres around vertex 0 and convert back with that same origin. Winding,
 * offset and file import finish their new list first and then swap it in through
 * _replaceVertices().
 */
#include "ZvtMapPolygon.h"

#include "JsonHelper.h"
#include "KMLDomDocument.h"
#include "ShapeFileHelper.h"
#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QLineF>
#include <QtGui/QPolygonF>

#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtMapPolygonLog, "ZvtMapPolygonLog")

ZvtMapPolygon::ZvtMapPolygon(QObject *parent)
    : QObject(parent)
    , _vertices(this, ZvtMapPolygonLog, "ZvtMapPolygon", "Polygon")
{
    _init();
}

ZvtMapPolygon::ZvtMapPolygon(const ZvtMapPolygon &other, QObject *parent)
    : QObject(parent)
    , _vertices(this, ZvtMapPolygonLog, "ZvtMapPolygon", "Polygon")
{
    *this = other;
    _init();
}

ZvtMapPolygon &ZvtMapPolygon::operator=(const ZvtMapPolygon &other)
{
    // Without this check clear() would empty the source before it is read.
    if (this == &other) {
        return *this;
    }
    // Only the vertices are copied; flags such as centerDrag and showAltColor keep this object's
    // values.
    clear();
    appendVertices(other.coordinateList());
    setDirty(true);
    return *this;
}

void ZvtMapPolygon::_init()
{
    _vertices.connectShape(this, &ZvtMapPolygon::_polygonModelCountChanged, &ZvtMapPolygon::_polygonModelDirtyChanged);
    (void)connect(&_vertices.model(), &QmlObjectListModel::modelReset, this, [this]() {
        // pathChanged runs _updateCenter() first, so the centerChanged after it carries the
        // current center; it goes out even when the center has not moved.
        emit pathChanged();
        emit centerChanged(_center);
    });
    (void)connect(this, &ZvtMapPolygon::pathChanged, this, &ZvtMapPolygon::_updateCenter);
}

void ZvtMapPolygon::_polygonModelCountChanged(int count)
{
    emit countChanged(count);
}

void ZvtMapPolygon::_polygonModelDirtyChanged(bool dirty)
{
    // A model turning clean does not clean the polygon; that takes setDirty(false), as after a
    // load or save.
    if (dirty) {
        setDirty(true);
    }
}

void ZvtMapPolygon::_scheduleDeferredPathChanged()
{
    _vertices.deferPathChanged([this]() { emit pathChanged(); });
}

void ZvtMapPolygon::clear()
{
    // The first vertex stays until the first pathChanged, as the map items expect.
    _vertices.trimPath(1);
    emit pathChanged();
    _vertices.clear();
    emit cleared();
    setDirty(true);
}

void ZvtMapPolygon::appendVertex(const QGeoCoordinate &coordinate)
{
    _vertices.append(coordinate);
    _scheduleDeferredPathChanged();
}

void ZvtMapPolygon::appendVertices(const QList<QGeoCoordinate> &coordinates)
{
    beginReset();
    _vertices.append(coordinates);
    endReset();
    emit pathChanged();
}

void ZvtMapPolygon::appendVertices(const QVariantList &varCoordinates)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(varCoordinates.count());
    for (const QVariant &var : varCoordinates) {
        coordinates.append(var.value<QGeoCoordinate>());
    }
    appendVertices(coordinates);
}

void ZvtMapPolygon::removeVertex(int vertexIndex)
{
    // At least three vertices are kept: with three left, even a valid index is refused and no
    // signal is sent.
    if (!_vertices.checkIndex(vertexIndex, "Call to removePolygonCoordinate with bad vertexIndex:count") ||
        count() <= 3) {
        return;
    }
    _vertices.remove(vertexIndex);
    emit pathChanged();
}

void ZvtMapPolygon::adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate)
{
    if (!_vertices.checkIndex(vertexIndex, "adjustVertex bad vertex:count")) {
        return;
    }
    _vertices.replace(vertexIndex, coordinate);
    // During a center drag setCenter() emits pathChanged itself, once all vertices have moved, so
    // nothing is queued per vertex.
    if (!_centerDrag) {
        _scheduleDeferredPathChanged();
    }
    setDirty(true);
}

void ZvtMapPolygon::splitPolygonSegment(int vertexIndex)
{
    if (!_vertices.checkIndex(vertexIndex, "splitPolygonSegment bad vertex:count")) {
        return;
    }
    const int nextIndex = (vertexIndex + 1 >= count()) ? 0 : vertexIndex + 1;
    const QGeoCoordinate middle = _vertices.midpoint(vertexIndex, nextIndex);
    // With 4 vertices, index 3 names the closing segment back to vertex 0. Its midpoint is
    // appended as index 4 rather than inserted at 0, so vertex 0, the origin of the planar
    // geometry, stays the same.
    if (nextIndex == 0) {
        appendVertex(middle);
        return;
    }
    _vertices.insert(nextIndex, middle);
    emit pathChanged();
    const int selected = selectedVertex();
    // Vertices behind the split move up one index and the selection goes with them: splitting at 1
    // puts the new vertex at 2 and turns a selected 2 into 3, while a selected 1 stays.
    if (selected >= 0 && vertexIndex < selected) {
        setSelectedVertex(selected + 1);
    }
}

QGeoCoordinate ZvtMapPolygon::vertexCoordinate(int vertex) const
{
    if (!_vertices.checkIndex(vertex, "ZvtMapPolygon::vertexCoordinate bad vertex requested:count")) {
        return QGeoCoordinate();
    }
    return _vertices.at(vertex);
}

QList<QGeoCoordinate> ZvtMapPolygon::coordinateList() const
{
    return _vertices.coordinateList();
}

QList<QPointF> ZvtMapPolygon::planePoints(const QList<QGeoCoordinate> &coordinates, const QGeoCoordinate &origin)
{
    QList<QPointF> points;
    points.reserve(coordinates.count());
    for (const QGeoCoordinate &coordinate : coordinates) {
        double north = 0;
        double east = 0;
        double down = 0;
        ZvtGeo::convertGeoToNed(coordinate, origin, north, east, down);
        // Height is dropped and east becomes x, so code converting back has to pass y before x to
        // convertNedToGeo().
        points.append(QPointF(east, north));
    }
    return points;
}

bool ZvtMapPolygon::checkCoordinateRanges(const QList<QGeoCoordinate> &coordinates, QString &errorString)
{
    for (const QGeoCoordinate &coordinate : coordinates) {
        // isValid() wants a latitude within -90..90 and a longitude within -180..180, so latitude
        // 91 or a NaN fails. An empty list passes.
        if (!coordinate.isValid()) {
            errorString = tr("Coordinate out of range");
            return false;
        }
    }
    return true;
}

bool ZvtMapPolygon::loadVertexArray(const QJsonObject &json, const QString &key, bool required,
                                    QList<QGeoCoordinate> &coordinates, QString &errorString)
{
    coordinates.clear();
    if (!json.contains(key)) {
        // The key is known to be absent here: an optional one succeeds with an empty list, and for
        // a required one the helper supplies the error text.
        return !required || JsonHelper::validateRequiredKeys(json, {key}, errorString);
    }
    if (!JsonHelper::loadGeoCoordinateArray(json[key], false /* altitudeRequired */, coordinates, errorString) ||
        !checkCoordinateRanges(coordinates, errorString)) {
        // The range check runs after the array has been read, so the list is emptied again and a
        // failed call hands out no coordinates.
        coordinates.clear();
        return false;
    }
    return true;
}

QLineF ZvtMapPolygon::offsetSegment(const QPointF &from, const QPointF &to, double distance)
{
    // QLineF measures angles for a y axis pointing down, so with y north, subtracting 90 degrees
    // turns left. From (0, 0) to (10, 0) with distance 2, the shortened line is turned to end at
    // (0, 2). The second line runs backwards from the other end, so it needs + 90 to reach the
    // same side, at (10, 2). A negative distance makes setLength() flip the line first, which puts
    // the result on the right.
    QLineF worker(from, to);
    worker.setLength(distance);
    worker.setAngle(worker.angle() - 90.0);
    const QPointF start = worker.p2();
    worker = QLineF(to, from);
    worker.setLength(distance);
    worker.setAngle(worker.angle() + 90.0);
    return QLineF(start, worker.p2());
}

QList<QPointF> ZvtMapPolygon::nedPolygon() const
{
    return _vertices.planePath();
}

double ZvtMapPolygon::area() const
{
    if (count() < 3) {
        return 0;
    }
    const QList<QPointF> points = nedPolygon();
    double sum = 0;
    for (qsizetype i = 0; i < points.count(); i++) {
        const QPointF &previous = points[i == 0 ? points.count() - 1 : i - 1];
        const QPointF &current = points[i];
        // Shoelace formula, starting with the pair of last vertex and vertex 0. The square (0, 0),
        // (10, 0), (10, 10), (0, 10) sums to 200, which gives 100 square metres. The sign depends
        // on the winding, so fabs() drops it.
        sum += previous.x() * current.y() - current.x() * previous.y();
    }
    return std::fabs(sum) * 0.5;
}

bool ZvtMapPolygon::containsCoordinate(const QGeoCoordinate &coordinate) const
{
    if (count() < 3) {
        return false;
    }
    const QPolygonF polygon(nedPolygon());
    // The point has to be projected around vertex 0, the origin of nedPolygon(), or the two could
    // not be compared.
    const QPointF point = planePoints({coordinate}, vertexCoordinate(0)).constFirst();
    // With the odd-even rule, an area that a self-crossing outline covers twice counts as outside.
    return polygon.containsPoint(point, Qt::OddEvenFill);
}

void ZvtMapPolygon::_updateCenter()
{
    if (_ignoreCenterUpdates) {
        return;
    }
    // Stays invalid with fewer than three vertices, and centerChanged then reports that invalid
    // coordinate.
    QGeoCoordinate newCenter;
    if (count() > 2) {
        const QGeoCoordinate origin = vertexCoordinate(0);
        const QList<QPointF> points = nedPolygon();
        double sumEast = 0;
        double sumNorth = 0;
        for (const QPointF &point : points) {
            sumEast += point.x();
            sumNorth += point.y();
        }
        // This is the mean of the vertices, not the centroid of the area: the square from (0, 0)
        // to (10, 10) gives (5, 5), but an extra vertex at (10, 5) pulls the center to (6, 5).
        ZvtGeo::convertNedToGeo(sumNorth / points.count(), sumEast / points.count(), 0, origin, newCenter);
    }
    if (newCenter != _center) {
        _center = newCenter;
        emit centerChanged(_center);
    }
}

void ZvtMapPolygon::setCenter(const QGeoCoordinate &newCenter)
{
    if (newCenter == _center) {
        return;
    }
    // A center computed halfway through the loop would mix moved and unmoved vertices. Distance
    // and azimuth are measured from the old center, so _center is replaced only after the loop.
    _ignoreCenterUpdates = true;
    const double distance = _center.distanceTo(newCenter);
    const double azimuth = _center.azimuthTo(newCenter);
    for (int i = 0; i < count(); i++) {
        const QGeoCoordinate vertex = vertexCoordinate(i);
        adjustVertex(i, vertex.atDistanceAndAzimuth(distance, azimuth));
    }
    _ignoreCenterUpdates = false;
    _center = newCenter;

    if (_centerDrag) {
        // Updates are allowed again, so this signal recomputes _center from the moved vertices
        // before centerChanged reports it.
        emit pathChanged();
        emit centerChanged(_center);
    } else {
        _vertices.deferPathChanged([this, newCenter]() {
            emit pathChanged();
            emit centerChanged(newCenter);
        });
    }
}

void ZvtMapPolygon::verifyClockwiseWinding()
{
    if (count() <= 2) {
        return;
    }
    const QList<QGeoCoordinate> coordinates = coordinateList();
    double sum = 0;
    for (qsizetype i = 0; i < coordinates.count(); i++) {
        const QGeoCoordinate &current = coordinates[i];
        const QGeoCoordinate &next = coordinates[(i + 1) % coordinates.count()];
        // Sums to twice the signed area in square degrees, positive for clockwise. The ring
        // (longitude, latitude) (0, 0), (1, 0), (1, 1), (0, 1) gives -2 and is reversed, which
        // also makes the former last vertex the new vertex 0.
        sum += (next.longitude() - current.longitude()) * (next.latitude() + current.latitude());
    }
    if (sum < 0) {
        QList<QGeoCoordinate> reversed(coordinates.crbegin(), coordinates.crend());
        _replaceVertices(reversed);
    }
}

void ZvtMapPolygon::offset(double distance)
{
    QList<QGeoCoordinate> newVertices;
    if (count() > 2) {
        const QList<QPointF> points = nedPolygon();
        const QGeoCoordinate origin = vertexCoordinate(0);
        QList<QLineF> offsetEdges;
        for (qsizetype i = 0; i < points.count(); i++) {
            offsetEdges.append(offsetSegment(points[i], points[(i + 1) % points.count()], distance));
        }
        for (qsizetype i = 0; i < offsetEdges.count(); i++) {
            // New vertex i lies where the moved edge ending at vertex i meets the one starting
            // there. For the clockwise square (0, 0), (0, 10), (10, 10), (10, 0) and distance 2,
            // the last edge moves to y = -2 and the first to x = -2, so vertex 0 becomes (-2, -2).
            const QLineF &previous = offsetEdges[i == 0 ? offsetEdges.count() - 1 : i - 1];
            QPointF intersection;
            // Crossings beyond the segment ends count too, since edges moved outward no longer
            // touch. Exactly parallel neighbours, as around a vertex in the middle of a straight
            // side, have none; returning here keeps the old vertices.
            if (previous.intersects(offsetEdges[i], &intersection) == QLineF::NoIntersection) {
                qCWarning(ZvtMapPolygonLog) << "Intersection failed";
                return;
            }
            QGeoCoordinate vertex;
            ZvtGeo::convertNedToGeo(intersection.y(), intersection.x(), 0, origin, vertex);
            newVertices.append(vertex);
        }
    }
    _replaceVertices(newVertices);
}

void ZvtMapPolygon::_replaceVertices(const QList<QGeoCoordinate> &coordinates)
{
    // This pair encloses the one inside appendVertices(), so the model has to accept nested
    // resets.
    beginReset();
    clear();
    appendVertices(coordinates);
    endReset();
}

bool ZvtMapPolygon::loadKMLOrSHPFile(const QString &file)
{
    QString errorString;
    QList<QGeoCoordinate> vertices;
    if (!ShapeFileHelper::loadPolygonFromFile(file, vertices, errorString)) {
        ZvtAppServices::instance()->showAppMessage(errorString, QString());
        return false;
    }
    // Reached only after a successful read, so an unreadable file leaves the current vertices
    // alone.
    _replaceVertices(vertices);
    return true;
}

void ZvtMapPolygon::beginReset()
{
    _vertices.model().beginResetModel();
}

void ZvtMapPolygon::endReset()
{
    _vertices.model().endResetModel();
}

void ZvtMapPolygon::setDirty(bool dirty)
{
    _vertices.setDirty(dirty);
}

void ZvtMapPolygon::setCenterDrag(bool centerDrag)
{
    if (centerDrag != _centerDrag) {
        _centerDrag = centerDrag;
        emit centerDragChanged(centerDrag);
    }
}

void ZvtMapPolygon::setInteractive(bool interactive)
{
    _vertices.setInteractive(interactive);
}

void ZvtMapPolygon::setTraceMode(bool traceMode)
{
    _vertices.setTraceMode(traceMode);
}

void ZvtMapPolygon::setShowAltColor(bool showAltColor)
{
    if (showAltColor != _showAltColor) {
        _showAltColor = showAltColor;
        emit showAltColorChanged(showAltColor);
    }
}

void ZvtMapPolygon::setSelectedVertex(int index)
{
    _vertices.setSelectedVertex(index);
}

bool ZvtMapPolygon::loadFromJson(const QJsonObject &json, bool required, QString &errorString)
{
    // The old vertices are gone even if loading fails afterwards.
    clear();
    const QString key = QLatin1String(jsonPolygonKey);
    if (!_vertices.loadFromJson(json, key, required, errorString)) {
        return false;
    }
    // Without the optional key the polygon stays empty and keeps the dirty mark set by clear().
    if (json.contains(key)) {
        setDirty(false);
        emit pathChanged();
    }
    return true;
}

void ZvtMapPolygon::saveToJson(QJsonObject &json)
{
    _vertices.saveToJson(json, QLatin1String(jsonPolygonKey));
    setDirty(false);
}

QDomElement ZvtMapPolygon::toPolygonKML(KMLDomDocument &kmlDoc) const
{
    QDomElement polygonElement = kmlDoc.createElement(QStringLiteral("Polygon"));
    kmlDoc.addTextElement(polygonElement, QStringLiteral("altitudeMode"), QStringLiteral("clampToGround"));

    QDomElement outerBoundaryElement = kmlDoc.createElement(QStringLiteral("outerBoundaryIs"));
    QDomElement linearRingElement = kmlDoc.createElement(QStringLiteral("LinearRing"));
    QDomElement coordinatesElement = kmlDoc.createElement(QStringLiteral("coordinates"));

    QString coordinatesText;
    for (const QVariant &var : _vertices.path()) {
        coordinatesText += QStringLiteral("%1\n").arg(KMLDomDocument::kmlCoordString(var.value<QGeoCoordinate>()));
    }
    // A KML LinearRing ends with its first point, which the vertex list does not repeat: 3
    // vertices give 4 lines. An empty polygon has no point to repeat.
    if (count() > 0) {
        coordinatesText += QStringLiteral("%1\n").arg(KMLDomDocument::kmlCoordString(vertexCoordinate(0)));
    }
    coordinatesElement.appendChild(kmlDoc.createTextNode(coordinatesText));
    linearRingElement.appendChild(coordinatesElement);
    outerBoundaryElement.appendChild(linearRingElement);
    polygonElement.appendChild(outerBoundaryElement);
    return polygonElement;
}
