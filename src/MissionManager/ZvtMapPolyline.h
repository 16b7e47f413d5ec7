#pragma once

#include "QmlObjectListModel.h"
#include "ZvtMapVertexPath.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

// An editable open path on the map, kept as a coordinate list for drawing and as a model of ZvtQGeoCoordinate
// objects for the per-vertex handles. Vertex drags coalesce their pathChanged into one per event-loop turn.
// Planar geometry works in the tangent plane around vertex 0 (x east, y north, metres).
class ZvtMapPolyline : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)
    Q_PROPERTY(QmlObjectListModel *pathModel READ qmlPathModel CONSTANT)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool traceMode READ traceMode WRITE setTraceMode NOTIFY traceModeChanged)
    Q_PROPERTY(int selectedVertex READ selectedVertex WRITE setSelectedVertex NOTIFY selectedVertexChanged)

public:
    explicit ZvtMapPolyline(QObject *parent = nullptr);
    ZvtMapPolyline(const ZvtMapPolyline &other, QObject *parent = nullptr);
    ZvtMapPolyline &operator=(const ZvtMapPolyline &other);

    static constexpr const char *jsonPolylineKey = "polyline";

    int count() const { return _vertices.count(); }
    QVariantList path() const { return _vertices.path(); }
    QmlObjectListModel *qmlPathModel() { return &_vertices.model(); }
    QmlObjectListModel &pathModel() { return _vertices.model(); }
    bool dirty() const { return _vertices.dirty(); }
    void setDirty(bool dirty);
    bool interactive() const { return _vertices.interactive(); }
    void setInteractive(bool interactive);
    bool isValid() const { return _vertices.model().count() > 1; }
    bool isEmpty() const { return _vertices.model().count() == 0; }
    bool traceMode() const { return _vertices.traceMode(); }
    void setTraceMode(bool traceMode);
    int selectedVertex() const { return _vertices.selectedVertex(); }
    void setSelectedVertex(int index);

    QList<QGeoCoordinate> coordinateList() const;
    /// Great-circle metres from the first vertex to the last.
    double length() const;
    /// Vertex 0 at (0, 0); the others around it, x east and y north in metres.
    QList<QPointF> nedPolyline() const;
    /// The path moved sideways: left of the direction of travel for a positive distance, right for a negative.
    QList<QGeoCoordinate> offsetPolyline(double distance) const;

    bool loadFromJson(const QJsonObject &json, bool required, QString &errorString);
    /// Writes "polyline" and clears dirty.
    void saveToJson(QJsonObject &json);

signals:
    void countChanged(int count);
    void pathChanged();
    void dirtyChanged(bool dirty);
    void cleared();
    void interactiveChanged(bool interactive);
    void isValidChanged();
    void isEmptyChanged();
    void traceModeChanged(bool traceMode);
    void selectedVertexChanged(int index);

public slots:
    void _polylineModelCountChanged(int count);
    void _polylineModelDirtyChanged(bool dirty);

public:
    Q_INVOKABLE void clear();
    Q_INVOKABLE void appendVertex(const QGeoCoordinate &coordinate);
    Q_INVOKABLE void removeVertex(int vertexIndex);
    Q_INVOKABLE void appendVertices(const QList<QGeoCoordinate> &coordinates);
    Q_INVOKABLE void adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate);
    Q_INVOKABLE void splitSegment(int vertexIndex);
    Q_INVOKABLE bool loadKMLOrSHPFile(const QString &file);
    Q_INVOKABLE void beginReset();
    Q_INVOKABLE void endReset();
    Q_INVOKABLE QGeoCoordinate vertexCoordinate(int vertex) const;

private:
    void _init();

    ZvtMapVertexPath _vertices;
};
