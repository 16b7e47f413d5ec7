#pragma once

#include "QmlObjectListModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

// The vertex editing a map polygon and a map polyline share. The vertices are kept twice: as a coordinate list for
// drawing and as a model of ZvtQGeoCoordinate objects (children of the shape) for the per-vertex handles. The
// shape forwards the signals below as its own and emits pathChanged itself; count is the drawn list's.
class ZvtMapVertexPath : public QObject
{
    Q_OBJECT

public:
    using Category = const QLoggingCategory &(*)();

    /// shape owns the vertex objects; log, className and shapeName word the shape's warnings.
    ZvtMapVertexPath(QObject *shape, Category log, const char *className, const char *shapeName);

    /// Connects the model's count and dirty to the shape's slots, the shape's countChanged to its isValidChanged
    /// and isEmptyChanged, and the signals below to the shape's own.
    template <typename Shape>
    void connectShape(Shape *shape, void (Shape::*modelCountChanged)(int), void (Shape::*modelDirtyChanged)(bool))
    {
        (void)connect(&_model, &QmlObjectListModel::dirtyChanged, shape, modelDirtyChanged);
        (void)connect(&_model, &QmlObjectListModel::countChanged, shape, modelCountChanged);
        (void)connect(shape, &Shape::countChanged, shape, &Shape::isValidChanged);
        (void)connect(shape, &Shape::countChanged, shape, &Shape::isEmptyChanged);
        (void)connect(this, &ZvtMapVertexPath::dirtyChanged, shape, &Shape::dirtyChanged);
        (void)connect(this, &ZvtMapVertexPath::interactiveChanged, shape, &Shape::interactiveChanged);
        (void)connect(this, &ZvtMapVertexPath::traceModeChanged, shape, &Shape::traceModeChanged);
        (void)connect(this, &ZvtMapVertexPath::selectedVertexChanged, shape, &Shape::selectedVertexChanged);
    }

    int count() const { return int(_path.count()); }
    const QVariantList &path() const { return _path; }
    QmlObjectListModel &model() { return _model; }
    const QmlObjectListModel &model() const { return _model; }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool traceMode() const { return _traceMode; }
    void setTraceMode(bool traceMode);
    int selectedVertex() const { return _selectedVertex; }
    /// An index outside [-1, count) is warned about and selects nothing.
    void setSelectedVertex(int index);

    /// False, with a warning of what and the index and count, for an index outside [0, count).
    bool checkIndex(int index, const char *what) const;
    /// The coordinate of a valid index.
    QGeoCoordinate at(int index) const { return _path[index].value<QGeoCoordinate>(); }
    QList<QGeoCoordinate> coordinateList() const;
    /// Vertex 0 at (0, 0); the others around it, x east and y north in metres.
    QList<QPointF> planePath() const;
    /// The point halfway along the great circle from vertex index to vertex next.
    QGeoCoordinate midpoint(int index, int next) const;

    void append(const QGeoCoordinate &coordinate);
    /// Adds the vertices to the model in one step.
    void append(const QList<QGeoCoordinate> &coordinates);
    void insert(int index, const QGeoCoordinate &coordinate);
    /// Removes a valid index; a selection at or after it follows.
    void remove(int index);
    void replace(int index, const QGeoCoordinate &coordinate);
    /// Calls emitPathChanged on the next event-loop turn, once however often it is asked before then. The timer
    /// belongs to the shape: a shape destroyed first drops it.
    void deferPathChanged(const std::function<void()> &emitPathChanged);
    /// Shortens the drawn list only; clear() empties both.
    void trimPath(int keep);
    void clear();

    /// Appends the [latitude, longitude] array under key (see ZvtMapPolygon::loadVertexArray); a refused array
    /// appends nothing.
    bool loadFromJson(const QJsonObject &json, const QString &key, bool required, QString &errorString);
    void saveToJson(QJsonObject &json, const QString &key) const;

signals:
    void dirtyChanged(bool dirty);
    void interactiveChanged(bool interactive);
    void traceModeChanged(bool traceMode);
    void selectedVertexChanged(int index);

private:
    QObject *_shape;
    Category _log;
    const char *_className;
    const char *_shapeName;
    QVariantList _path;
    QmlObjectListModel _model;
    bool _dirty = false;
    bool _interactive = false;
    bool _traceMode = false;
    int _selectedVertex = -1;
    bool _deferredPathChanged = false;
};
