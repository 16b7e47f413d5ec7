/*
 * Keeps one vertex sequence in two parallel stores: _path, which supplies the count and
 * coordinates, and _model, which holds an object per vertex. Each edit has to reach both at the
 * same index, or a handle would move a different vertex from the one drawn; trimPath alone touches
 * only _path. The edit methods do not test their index, so it must be checked beforehand with
 * checkIndex. None of them emits a path signal: that is left to the shape, directly or through
 * deferPathChanged.
 */
#include "ZvtMapVertexPath.h"

#include "JsonHelper.h"
#include "ZvtMapPolygon.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonValue>
#include <QtCore/QTimer>

ZvtMapVertexPath::ZvtMapVertexPath(QObject *shape, Category log, const char *className, const char *shapeName)
    : _shape(shape)
    , _log(log)
    , _className(className)
    , _shapeName(shapeName)
{
}

// Clearing is passed down to the model, setting is not: a dirty model reports upward through the
// connection made in connectShape. _dirty changes first, so a slot run while the model is cleaned
// already reads the new value.
void ZvtMapVertexPath::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        _model.setDirty(false);
    }
    emit dirtyChanged(dirty);
}

void ZvtMapVertexPath::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void ZvtMapVertexPath::setTraceMode(bool traceMode)
{
    if (traceMode != _traceMode) {
        _traceMode = traceMode;
        emit traceModeChanged(traceMode);
    }
}

// -1 means no selection. With 4 vertices, -1 to 3 are stored as given, while 4 is warned about and
// stored as -1.
void ZvtMapVertexPath::setSelectedVertex(int index)
{
    if (index == _selectedVertex) {
        return;
    }
    if (index < -1 || index >= count()) {
        qCWarning(_log).noquote() << QStringLiteral("%1: Selected vertex index (%2) is out of bounds! "
                                                    "%3 vertices indexes range is [%4..%5].")
                                         .arg(QLatin1String(_className))
                                         .arg(index)
                                         .arg(QLatin1String(_shapeName))
                                         .arg(0)
                                         .arg(count() - 1);
        index = -1;
    }
    _selectedVertex = index;
    emit selectedVertexChanged(_selectedVertex);
}

bool ZvtMapVertexPath::checkIndex(int index, const char *what) const
{
    if (index < 0 || index >= count()) {
        qCWarning(_log) << what << index << count();
        return false;
    }
    return true;
}

QList<QGeoCoordinate> ZvtMapVertexPath::coordinateList() const
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(_path.count());
    for (const QVariant &var : _path) {
        coordinates.append(var.value<QGeoCoordinate>());
    }
    return coordinates;
}

QList<QPointF> ZvtMapVertexPath::planePath() const
{
    // Both at(0) and points[0] below need at least one vertex.
    if (_path.isEmpty()) {
        return {};
    }
    QList<QPointF> points = ZvtMapPolygon::planePoints(coordinateList(), at(0));
    points[0] = QPointF(0, 0);
    return points;
}

// Goes half the distance along the starting bearing, which also works across the 180 degree
// meridian, where averaging longitudes 179 and -179 would give 0. The altitude is that of the
// first vertex.
QGeoCoordinate ZvtMapVertexPath::midpoint(int index, int next) const
{
    const QGeoCoordinate first = at(index);
    const QGeoCoordinate last = at(next);
    return first.atDistanceAndAzimuth(first.distanceTo(last) * 0.5, first.azimuthTo(last));
}

void ZvtMapVertexPath::append(const QGeoCoordinate &coordinate)
{
    _path.append(QVariant::fromValue(coordinate));
    _model.append(new ZvtQGeoCoordinate(coordinate, _shape));
}

void ZvtMapVertexPath::append(const QList<QGeoCoordinate> &coordinates)
{
    QList<QObject *> objects;
    objects.reserve(coordinates.count());
    for (const QGeoCoordinate &coordinate : coordinates) {
        objects.append(new ZvtQGeoCoordinate(coordinate, _shape));
        _path.append(QVariant::fromValue(coordinate));
    }
    // _path is complete by now, so a slot on the model's count change reads a matching count().
    _model.append(objects);
}

void ZvtMapVertexPath::insert(int index, const QGeoCoordinate &coordinate)
{
    _model.insert(index, new ZvtQGeoCoordinate(coordinate, _shape));
    _path.insert(index, QVariant::fromValue(coordinate));
}

void ZvtMapVertexPath::remove(int index)
{
    if (QObject *removed = _model.removeAt(index)) {
        // Deferred, because a handle or a running signal may still use the object during this
        // event-loop turn.
        removed->deleteLater();
    }
    // Keeps the same vertex selected: with 3 selected, removing 1 selects 2, removing 3 selects
    // nothing and removing 4 changes nothing.
    if (index == _selectedVertex) {
        setSelectedVertex(-1);
    } else if (index < _selectedVertex) {
        setSelectedVertex(_selectedVertex - 1);
    }
    _path.removeAt(index);
}

// Updates the existing object instead of swapping it, so handles stay bound to it; a differing
// coordinate marks it dirty.
void ZvtMapVertexPath::replace(int index, const QGeoCoordinate &coordinate)
{
    _path[index] = QVariant::fromValue(coordinate);
    if (auto *vertex = _model.value<ZvtQGeoCoordinate *>(index)) {
        vertex->setCoordinate(coordinate);
    }
}

void ZvtMapVertexPath::deferPathChanged(const std::function<void()> &emitPathChanged)
{
    if (_deferredPathChanged) {
        return;
    }
    _deferredPathChanged = true;
    QTimer::singleShot(0, _shape, [this, emitPathChanged]() {
        // The flag falls only after the call, so a request made while emitPathChanged runs is
        // absorbed too.
        emitPathChanged();
        _deferredPathChanged = false;
    });
}

// keep must be 0 or more; at or above the count it changes nothing.
void ZvtMapVertexPath::trimPath(int keep)
{
    while (_path.count() > keep) {
        _path.removeLast();
    }
}

void ZvtMapVertexPath::clear()
{
    _path.clear();
    _model.clearAndDeleteContents();
}

bool ZvtMapVertexPath::loadFromJson(const QJsonObject &json, const QString &key, bool required, QString &errorString)
{
    errorString.clear();
    // Read into a list of its own: a refused array adds no vertex.
    QList<QGeoCoordinate> coordinates;
    if (!ZvtMapPolygon::loadVertexArray(json, key, required, coordinates, errorString)) {
        return false;
    }
    // Loaded vertices follow those already present, so replacing them takes a clear() first.
    // Without the key, a successful load changes nothing.
    if (json.contains(key)) {
        append(coordinates);
    }
    return true;
}

void ZvtMapVertexPath::saveToJson(QJsonObject &json, const QString &key) const
{
    // Altitudes are left out, so they do not survive a save and load.
    QJsonValue jsonValue;
    JsonHelper::saveGeoCoordinateArray(_path, false /* writeAltitude */, jsonValue);
    json.insert(key, jsonValue);
}
