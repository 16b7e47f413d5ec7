#include "ZvtMapPolyline.h"

#include "JsonHelper.h"
#include "ShapeFileHelper.h"
#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapPolygon.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonValue>
#include <QtCore/QLineF>
#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(ZvtMapPolylineLog, "ZvtMapPolylineLog")

ZvtMapPolyline::ZvtMapPolyline(QObject *parent)
    : QObject(parent)
{
    _init();
}

ZvtMapPolyline::ZvtMapPolyline(const ZvtMapPolyline &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
    _init();
}

ZvtMapPolyline &ZvtMapPolyline::operator=(const ZvtMapPolyline &other)
{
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
    (void)connect(&_polylineModel, &QmlObjectListModel::dirtyChanged, this, &ZvtMapPolyline::_polylineModelDirtyChanged);
    (void)connect(&_polylineModel, &QmlObjectListModel::countChanged, this, &ZvtMapPolyline::_polylineModelCountChanged);
    (void)connect(&_polylineModel, &QmlObjectListModel::modelReset, this, &ZvtMapPolyline::pathChanged);
    (void)connect(this, &ZvtMapPolyline::countChanged, this, &ZvtMapPolyline::isValidChanged);
    (void)connect(this, &ZvtMapPolyline::countChanged, this, &ZvtMapPolyline::isEmptyChanged);
    // Registered for the class: it stays while any polyline may still be queued.
    ZvtAppServices::instance()->addCompressedSignal(QMetaMethod::fromSignal(&ZvtMapPolyline::pathChanged));
}

void ZvtMapPolyline::_polylineModelCountChanged(int count)
{
    emit countChanged(count);
}

void ZvtMapPolyline::_polylineModelDirtyChanged(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}

void ZvtMapPolyline::clear()
{
    _polylinePath.clear();
    emit pathChanged();
    _polylineModel.clearAndDeleteContents();
    emit cleared();
    setDirty(true);
}

void ZvtMapPolyline::appendVertex(const QGeoCoordinate &coordinate)
{
    _polylinePath.append(QVariant::fromValue(coordinate));
    _polylineModel.append(new ZvtQGeoCoordinate(coordinate, this));
    emit pathChanged();
}

void ZvtMapPolyline::appendVertices(const QList<QGeoCoordinate> &coordinates)
{
    QList<QObject *> objects;
    objects.reserve(coordinates.count());
    _polylineModel.beginResetModel();
    for (const QGeoCoordinate &coordinate : coordinates) {
        objects.append(new ZvtQGeoCoordinate(coordinate, this));
        _polylinePath.append(QVariant::fromValue(coordinate));
    }
    _polylineModel.append(objects);
    _polylineModel.endResetModel();
    emit pathChanged();
}

void ZvtMapPolyline::removeVertex(int vertexIndex)
{
    if (vertexIndex < 0 || vertexIndex >= count()) {
        qCWarning(ZvtMapPolylineLog) << "Call to removeVertex with bad vertexIndex:count" << vertexIndex << count();
        return;
    }
    if (count() <= 2) {
        return;
    }
    if (QObject *removed = _polylineModel.removeAt(vertexIndex)) {
        removed->deleteLater();
    }
    if (vertexIndex == _selectedVertex) {
        setSelectedVertex(-1);
    } else if (vertexIndex < _selectedVertex) {
        setSelectedVertex(_selectedVertex - 1);
    }
    _polylinePath.removeAt(vertexIndex);
    emit pathChanged();
}

void ZvtMapPolyline::adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate)
{
    if (vertexIndex < 0 || vertexIndex >= count()) {
        qCWarning(ZvtMapPolylineLog) << "adjustVertex bad vertex:count" << vertexIndex << count();
        return;
    }
    _polylinePath[vertexIndex] = QVariant::fromValue(coordinate);
    if (auto *vertex = _polylineModel.value<ZvtQGeoCoordinate *>(vertexIndex)) {
        vertex->setCoordinate(coordinate);
    }
    if (!_deferredPathChanged) {
        _deferredPathChanged = true;
        // The timer belongs to the polyline: a polyline destroyed first drops it.
        QTimer::singleShot(0, this, [this]() {
            emit pathChanged();
            _deferredPathChanged = false;
        });
    }
    setDirty(true);
}

void ZvtMapPolyline::splitSegment(int vertexIndex)
{
    const int nextIndex = vertexIndex + 1;
    if (vertexIndex < 0 || nextIndex >= count()) {
        return;
    }
    const QGeoCoordinate first = vertexCoordinate(vertexIndex);
    const QGeoCoordinate next = vertexCoordinate(nextIndex);
    const QGeoCoordinate middle = first.atDistanceAndAzimuth(first.distanceTo(next) * 0.5, first.azimuthTo(next));
    _polylineModel.insert(nextIndex, new ZvtQGeoCoordinate(middle, this));
    _polylinePath.insert(nextIndex, QVariant::fromValue(middle));
    emit pathChanged();
}

QGeoCoordinate ZvtMapPolyline::vertexCoordinate(int vertex) const
{
    if (vertex < 0 || vertex >= count()) {
        qCWarning(ZvtMapPolylineLog) << "ZvtMapPolyline::vertexCoordinate bad vertex requested";
        return QGeoCoordinate();
    }
    return _polylinePath[vertex].value<QGeoCoordinate>();
}

QList<QGeoCoordinate> ZvtMapPolyline::coordinateList() const
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(_polylinePath.count());
    for (const QVariant &var : _polylinePath) {
        coordinates.append(var.value<QGeoCoordinate>());
    }
    return coordinates;
}

double ZvtMapPolyline::length() const
{
    const QList<QGeoCoordinate> coordinates = coordinateList();
    double total = 0;
    for (qsizetype i = 1; i < coordinates.count(); i++) {
        total += coordinates[i - 1].distanceTo(coordinates[i]);
    }
    return total;
}

QList<QPointF> ZvtMapPolyline::nedPolyline() const
{
    if (_polylinePath.isEmpty()) {
        return {};
    }
    QList<QPointF> points = ZvtMapPolygon::planePoints(coordinateList(), vertexCoordinate(0));
    points[0] = QPointF(0, 0);
    return points;
}

QList<QGeoCoordinate> ZvtMapPolyline::offsetPolyline(double distance) const
{
    if (count() < 2) {
        return {};
    }
    const QList<QPointF> points = nedPolyline();
    const QGeoCoordinate origin = vertexCoordinate(0);
    QList<QLineF> offsetSegments;
    for (qsizetype i = 0; i + 1 < points.count(); i++) {
        offsetSegments.append(ZvtMapPolygon::offsetSegment(points[i], points[i + 1], distance));
    }

    QList<QPointF> planeResult = {offsetSegments.first().p1()};
    for (qsizetype k = 1; k < offsetSegments.count(); k++) {
        QPointF intersection;
        if (offsetSegments[k - 1].intersects(offsetSegments[k], &intersection) == QLineF::NoIntersection) {
            intersection = offsetSegments[k].p2();
        }
        planeResult.append(intersection);
    }
    planeResult.append(offsetSegments.last().p2());

    QList<QGeoCoordinate> result;
    for (const QPointF &point : std::as_const(planeResult)) {
        QGeoCoordinate coordinate;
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
    beginReset();
    clear();
    appendVertices(vertices);
    endReset();
    return true;
}

void ZvtMapPolyline::beginReset()
{
    _polylineModel.beginResetModel();
}

void ZvtMapPolyline::endReset()
{
    _polylineModel.endResetModel();
}

void ZvtMapPolyline::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        _polylineModel.setDirty(false);
    }
    emit dirtyChanged(dirty);
}

void ZvtMapPolyline::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void ZvtMapPolyline::setTraceMode(bool traceMode)
{
    if (traceMode != _traceMode) {
        _traceMode = traceMode;
        emit traceModeChanged(traceMode);
    }
}

void ZvtMapPolyline::setSelectedVertex(int index)
{
    if (index == _selectedVertex) {
        return;
    }
    if (index < -1 || index >= count()) {
        qCWarning(ZvtMapPolylineLog).noquote()
            << QStringLiteral("ZvtMapPolyline: Selected vertex index (%1) is out of bounds! "
                              "Polyline vertices indexes range is [%2..%3].")
                   .arg(index)
                   .arg(0)
                   .arg(count() - 1);
        index = -1;
    }
    _selectedVertex = index;
    emit selectedVertexChanged(_selectedVertex);
}

bool ZvtMapPolyline::loadFromJson(const QJsonObject &json, bool required, QString &errorString)
{
    errorString.clear();
    clear();
    // Read into a list of its own: a refused array leaves path and model both empty.
    QList<QGeoCoordinate> coordinates;
    if (!ZvtMapPolygon::loadVertexArray(json, QLatin1String(jsonPolylineKey), required, coordinates, errorString)) {
        return false;
    }
    if (!json.contains(QLatin1String(jsonPolylineKey))) {
        return true;
    }
    QList<QObject *> objects;
    for (const QGeoCoordinate &coordinate : std::as_const(coordinates)) {
        _polylinePath.append(QVariant::fromValue(coordinate));
        objects.append(new ZvtQGeoCoordinate(coordinate, this));
    }
    _polylineModel.append(objects);
    setDirty(false);
    emit pathChanged();
    return true;
}

void ZvtMapPolyline::saveToJson(QJsonObject &json)
{
    QJsonValue jsonValue;
    JsonHelper::saveGeoCoordinateArray(_polylinePath, false /* writeAltitude */, jsonValue);
    json.insert(QLatin1String(jsonPolylineKey), jsonValue);
    setDirty(false);
}
