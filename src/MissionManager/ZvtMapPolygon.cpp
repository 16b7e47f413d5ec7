#include "ZvtMapPolygon.h"

#include "JsonHelper.h"
#include "KMLDomDocument.h"
#include "ShapeFileHelper.h"
#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonValue>
#include <QtCore/QLineF>
#include <QtCore/QTimer>
#include <QtGui/QPolygonF>

#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtMapPolygonLog, "ZvtMapPolygonLog")

ZvtMapPolygon::ZvtMapPolygon(QObject *parent)
    : QObject(parent)
{
    _init();
}

ZvtMapPolygon::ZvtMapPolygon(const ZvtMapPolygon &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
    _init();
}

ZvtMapPolygon &ZvtMapPolygon::operator=(const ZvtMapPolygon &other)
{
    if (this == &other) {
        return *this;
    }
    clear();
    appendVertices(other.coordinateList());
    setDirty(true);
    return *this;
}

void ZvtMapPolygon::_init()
{
    (void)connect(&_polygonModel, &QmlObjectListModel::dirtyChanged, this, &ZvtMapPolygon::_polygonModelDirtyChanged);
    (void)connect(&_polygonModel, &QmlObjectListModel::countChanged, this, &ZvtMapPolygon::_polygonModelCountChanged);
    (void)connect(&_polygonModel, &QmlObjectListModel::modelReset, this, [this]() {
        emit pathChanged();
        emit centerChanged(_center);
    });
    (void)connect(this, &ZvtMapPolygon::pathChanged, this, &ZvtMapPolygon::_updateCenter);
    (void)connect(this, &ZvtMapPolygon::countChanged, this, &ZvtMapPolygon::isValidChanged);
    (void)connect(this, &ZvtMapPolygon::countChanged, this, &ZvtMapPolygon::isEmptyChanged);
}

void ZvtMapPolygon::_polygonModelCountChanged(int count)
{
    emit countChanged(count);
}

void ZvtMapPolygon::_polygonModelDirtyChanged(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}

void ZvtMapPolygon::_scheduleDeferredPathChanged()
{
    if (_deferredPathChanged) {
        return;
    }
    _deferredPathChanged = true;
    // The timer belongs to the polygon: a polygon destroyed first drops it.
    QTimer::singleShot(0, this, [this]() {
        emit pathChanged();
        _deferredPathChanged = false;
    });
}

void ZvtMapPolygon::clear()
{
    // The first vertex stays until the first pathChanged, as the map items expect.
    while (_polygonPath.count() > 1) {
        _polygonPath.removeLast();
    }
    emit pathChanged();
    _polygonPath.clear();
    _polygonModel.clearAndDeleteContents();
    emit cleared();
    setDirty(true);
}

void ZvtMapPolygon::appendVertex(const QGeoCoordinate &coordinate)
{
    _polygonPath.append(QVariant::fromValue(coordinate));
    _polygonModel.append(new ZvtQGeoCoordinate(coordinate, this));
    _scheduleDeferredPathChanged();
}

void ZvtMapPolygon::appendVertices(const QList<QGeoCoordinate> &coordinates)
{
    QList<QObject *> objects;
    objects.reserve(coordinates.count());
    _polygonModel.beginResetModel();
    for (const QGeoCoordinate &coordinate : coordinates) {
        objects.append(new ZvtQGeoCoordinate(coordinate, this));
        _polygonPath.append(QVariant::fromValue(coordinate));
    }
    _polygonModel.append(objects);
    _polygonModel.endResetModel();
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
    if (vertexIndex < 0 || vertexIndex >= count()) {
        qCWarning(ZvtMapPolygonLog) << "Call to removePolygonCoordinate with bad vertexIndex:count" << vertexIndex
                                    << count();
        return;
    }
    if (count() <= 3) {
        return;
    }
    if (QObject *removed = _polygonModel.removeAt(vertexIndex)) {
        removed->deleteLater();
    }
    if (vertexIndex == _selectedVertex) {
        setSelectedVertex(-1);
    } else if (vertexIndex < _selectedVertex) {
        setSelectedVertex(_selectedVertex - 1);
    }
    _polygonPath.removeAt(vertexIndex);
    emit pathChanged();
}

void ZvtMapPolygon::adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate)
{
    if (vertexIndex < 0 || vertexIndex >= count()) {
        qCWarning(ZvtMapPolygonLog) << "adjustVertex bad vertex:count" << vertexIndex << count();
        return;
    }
    _polygonPath[vertexIndex] = QVariant::fromValue(coordinate);
    if (auto *vertex = _polygonModel.value<ZvtQGeoCoordinate *>(vertexIndex)) {
        vertex->setCoordinate(coordinate);
    }
    if (!_centerDrag) {
        _scheduleDeferredPathChanged();
    }
    setDirty(true);
}

void ZvtMapPolygon::splitPolygonSegment(int vertexIndex)
{
    if (vertexIndex < 0 || vertexIndex >= count()) {
        qCWarning(ZvtMapPolygonLog) << "splitPolygonSegment bad vertex:count" << vertexIndex << count();
        return;
    }
    const int nextIndex = (vertexIndex + 1 >= count()) ? 0 : vertexIndex + 1;
    const QGeoCoordinate first = vertexCoordinate(vertexIndex);
    const QGeoCoordinate next = vertexCoordinate(nextIndex);
    const QGeoCoordinate middle = first.atDistanceAndAzimuth(first.distanceTo(next) * 0.5, first.azimuthTo(next));
    if (nextIndex == 0) {
        appendVertex(middle);
        return;
    }
    _polygonModel.insert(nextIndex, new ZvtQGeoCoordinate(middle, this));
    _polygonPath.insert(nextIndex, QVariant::fromValue(middle));
    emit pathChanged();
    if (_selectedVertex >= 0 && vertexIndex < _selectedVertex) {
        setSelectedVertex(_selectedVertex + 1);
    }
}

QGeoCoordinate ZvtMapPolygon::vertexCoordinate(int vertex) const
{
    if (vertex < 0 || vertex >= count()) {
        qCWarning(ZvtMapPolygonLog) << "ZvtMapPolygon::vertexCoordinate bad vertex requested:count" << vertex << count();
        return QGeoCoordinate();
    }
    return _polygonPath[vertex].value<QGeoCoordinate>();
}

QList<QGeoCoordinate> ZvtMapPolygon::coordinateList() const
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(_polygonPath.count());
    for (const QVariant &var : _polygonPath) {
        coordinates.append(var.value<QGeoCoordinate>());
    }
    return coordinates;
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
        points.append(QPointF(east, north));
    }
    return points;
}

bool ZvtMapPolygon::checkCoordinateRanges(const QList<QGeoCoordinate> &coordinates, QString &errorString)
{
    for (const QGeoCoordinate &coordinate : coordinates) {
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
        return !required || JsonHelper::validateRequiredKeys(json, {key}, errorString);
    }
    if (!JsonHelper::loadGeoCoordinateArray(json[key], false /* altitudeRequired */, coordinates, errorString) ||
        !checkCoordinateRanges(coordinates, errorString)) {
        coordinates.clear();
        return false;
    }
    return true;
}

QLineF ZvtMapPolygon::offsetSegment(const QPointF &from, const QPointF &to, double distance)
{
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
    if (_polygonPath.isEmpty()) {
        return {};
    }
    QList<QPointF> points = planePoints(coordinateList(), vertexCoordinate(0));
    points[0] = QPointF(0, 0);
    return points;
}

double ZvtMapPolygon::area() const
{
    if (_polygonPath.count() < 3) {
        return 0;
    }
    const QList<QPointF> points = nedPolygon();
    double sum = 0;
    for (qsizetype i = 0; i < points.count(); i++) {
        const QPointF &previous = points[i == 0 ? points.count() - 1 : i - 1];
        const QPointF &current = points[i];
        sum += previous.x() * current.y() - current.x() * previous.y();
    }
    return std::fabs(sum) * 0.5;
}

bool ZvtMapPolygon::containsCoordinate(const QGeoCoordinate &coordinate) const
{
    if (_polygonPath.count() < 3) {
        return false;
    }
    const QPolygonF polygon(nedPolygon());
    const QPointF point = planePoints({coordinate}, vertexCoordinate(0)).constFirst();
    return polygon.containsPoint(point, Qt::OddEvenFill);
}

void ZvtMapPolygon::_updateCenter()
{
    if (_ignoreCenterUpdates) {
        return;
    }
    QGeoCoordinate newCenter;
    if (_polygonPath.count() > 2) {
        const QGeoCoordinate origin = vertexCoordinate(0);
        const QList<QPointF> points = nedPolygon();
        double sumEast = 0;
        double sumNorth = 0;
        for (const QPointF &point : points) {
            sumEast += point.x();
            sumNorth += point.y();
        }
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
        emit pathChanged();
        emit centerChanged(_center);
    } else if (!_deferredPathChanged) {
        _deferredPathChanged = true;
        QTimer::singleShot(0, this, [this, newCenter]() {
            emit pathChanged();
            emit centerChanged(newCenter);
            _deferredPathChanged = false;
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
            const QLineF &previous = offsetEdges[i == 0 ? offsetEdges.count() - 1 : i - 1];
            QPointF intersection;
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
    _replaceVertices(vertices);
    return true;
}

void ZvtMapPolygon::beginReset()
{
    _polygonModel.beginResetModel();
}

void ZvtMapPolygon::endReset()
{
    _polygonModel.endResetModel();
}

void ZvtMapPolygon::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        _polygonModel.setDirty(false);
    }
    emit dirtyChanged(dirty);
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
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void ZvtMapPolygon::setTraceMode(bool traceMode)
{
    if (traceMode != _traceMode) {
        _traceMode = traceMode;
        emit traceModeChanged(traceMode);
    }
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
    if (index == _selectedVertex) {
        return;
    }
    if (index < -1 || index >= count()) {
        qCWarning(ZvtMapPolygonLog).noquote()
            << QStringLiteral("ZvtMapPolygon: Selected vertex index (%1) is out of bounds! "
                              "Polygon vertices indexes range is [%2..%3].")
                   .arg(index)
                   .arg(0)
                   .arg(count() - 1);
        index = -1;
    }
    _selectedVertex = index;
    emit selectedVertexChanged(_selectedVertex);
}

bool ZvtMapPolygon::loadFromJson(const QJsonObject &json, bool required, QString &errorString)
{
    errorString.clear();
    clear();
    // Read into a list of its own: a refused array leaves path and model both empty.
    QList<QGeoCoordinate> coordinates;
    if (!loadVertexArray(json, QLatin1String(jsonPolygonKey), required, coordinates, errorString)) {
        return false;
    }
    if (!json.contains(QLatin1String(jsonPolygonKey))) {
        return true;
    }
    QList<QObject *> objects;
    for (const QGeoCoordinate &coordinate : std::as_const(coordinates)) {
        _polygonPath.append(QVariant::fromValue(coordinate));
        objects.append(new ZvtQGeoCoordinate(coordinate, this));
    }
    _polygonModel.append(objects);
    setDirty(false);
    emit pathChanged();
    return true;
}

void ZvtMapPolygon::saveToJson(QJsonObject &json)
{
    QJsonValue jsonValue;
    JsonHelper::saveGeoCoordinateArray(_polygonPath, false /* writeAltitude */, jsonValue);
    json.insert(QLatin1String(jsonPolygonKey), jsonValue);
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
    for (const QVariant &var : _polygonPath) {
        coordinatesText += QStringLiteral("%1\n").arg(KMLDomDocument::kmlCoordString(var.value<QGeoCoordinate>()));
    }
    if (!_polygonPath.isEmpty()) {
        coordinatesText += QStringLiteral("%1\n").arg(KMLDomDocument::kmlCoordString(vertexCoordinate(0)));
    }
    coordinatesElement.appendChild(kmlDoc.createTextNode(coordinatesText));
    linearRingElement.appendChild(coordinatesElement);
    outerBoundaryElement.appendChild(linearRingElement);
    polygonElement.appendChild(outerBoundaryElement);
    return polygonElement;
}
