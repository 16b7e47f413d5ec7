#pragma once

#include "QmlObjectListModel.h"
#include "ZvtMapVertexPath.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>
#include <QtXml/QDomElement>

class KMLDomDocument;

// An editable polygon on the map. The vertices are kept twice: as a coordinate list for drawing (path) and as a
// model of ZvtQGeoCoordinate objects for the per-vertex editing handles. Single-vertex edits coalesce their
// pathChanged into one per event-loop turn. Planar geometry works in the tangent plane around vertex 0
// (x east, y north, metres). The ring is closed implicitly: the first vertex is not repeated.
class ZvtMapPolygon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)
    Q_PROPERTY(double area READ area NOTIFY pathChanged)
    Q_PROPERTY(QmlObjectListModel *pathModel READ qmlPathModel CONSTANT)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(bool centerDrag READ centerDrag WRITE setCenterDrag NOTIFY centerDragChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool traceMode READ traceMode WRITE setTraceMode NOTIFY traceModeChanged)
    Q_PROPERTY(bool showAltColor READ showAltColor WRITE setShowAltColor NOTIFY showAltColorChanged)
    Q_PROPERTY(int selectedVertex READ selectedVertex WRITE setSelectedVertex NOTIFY selectedVertexChanged)

public:
    explicit ZvtMapPolygon(QObject *parent = nullptr);
    ZvtMapPolygon(const ZvtMapPolygon &other, QObject *parent = nullptr);
    ZvtMapPolygon &operator=(const ZvtMapPolygon &other);

    static constexpr const char *jsonPolygonKey = "polygon";

    int count() const { return _vertices.count(); }
    QVariantList path() const { return _vertices.path(); }
    double area() const;
    QmlObjectListModel *qmlPathModel() { return &_vertices.model(); }
    QmlObjectListModel &pathModel() { return _vertices.model(); }
    bool dirty() const { return _vertices.dirty(); }
    void setDirty(bool dirty);
    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate &newCenter);
    bool centerDrag() const { return _centerDrag; }
    void setCenterDrag(bool centerDrag);
    bool interactive() const { return _vertices.interactive(); }
    void setInteractive(bool interactive);
    bool isValid() const { return _vertices.model().count() > 2; }
    bool isEmpty() const { return _vertices.model().count() == 0; }
    bool traceMode() const { return _vertices.traceMode(); }
    void setTraceMode(bool traceMode);
    bool showAltColor() const { return _showAltColor; }
    void setShowAltColor(bool showAltColor);
    int selectedVertex() const { return _vertices.selectedVertex(); }
    void setSelectedVertex(int index);

    void appendVertices(const QList<QGeoCoordinate> &coordinates);
    QList<QGeoCoordinate> coordinateList() const;
    /// Vertex 0 at (0, 0); the others around it, x east and y north in metres.
    QList<QPointF> nedPolygon() const;

    bool loadFromJson(const QJsonObject &json, bool required, QString &errorString);
    /// Writes "polygon" and clears dirty.
    void saveToJson(QJsonObject &json);
    /// The unattached "Polygon" element, its ring closed by repeating vertex 0.
    QDomElement toPolygonKML(KMLDomDocument &kmlDoc) const;

    /// The coordinates in the tangent plane around origin, x east and y north in metres.
    static QList<QPointF> planePoints(const QList<QGeoCoordinate> &coordinates, const QGeoCoordinate &origin);
    /// False, with errorString set, when a coordinate lies outside the valid ranges.
    static bool checkCoordinateRanges(const QList<QGeoCoordinate> &coordinates, QString &errorString);
    /// Reads the [latitude, longitude] array under key; a missing key is an error only when required (and then
    /// gives no coordinates).
    static bool loadVertexArray(const QJsonObject &json, const QString &key, bool required,
                                QList<QGeoCoordinate> &coordinates, QString &errorString);
    /// The segment from -> to moved distance metres to the left of its direction of travel.
    static QLineF offsetSegment(const QPointF &from, const QPointF &to, double distance);

signals:
    void countChanged(int count);
    void pathChanged();
    void dirtyChanged(bool dirty);
    void cleared();
    void centerChanged(QGeoCoordinate center);
    void centerDragChanged(bool centerDrag);
    void interactiveChanged(bool interactive);
    void isValidChanged();
    void isEmptyChanged();
    void traceModeChanged(bool traceMode);
    void showAltColorChanged(bool showAltColor);
    void selectedVertexChanged(int index);

public slots:
    void _polygonModelCountChanged(int count);
    void _polygonModelDirtyChanged(bool dirty);
    void _updateCenter();

public:
    Q_INVOKABLE void clear();
    Q_INVOKABLE void appendVertex(const QGeoCoordinate &coordinate);
    Q_INVOKABLE void removeVertex(int vertexIndex);
    Q_INVOKABLE void appendVertices(const QVariantList &varCoordinates);
    Q_INVOKABLE void adjustVertex(int vertexIndex, const QGeoCoordinate &coordinate);
    Q_INVOKABLE void splitPolygonSegment(int vertexIndex);
    Q_INVOKABLE bool containsCoordinate(const QGeoCoordinate &coordinate) const;
    /// Moves every edge outward (inward for a negative distance) on a clockwise polygon.
    Q_INVOKABLE void offset(double distance);
    Q_INVOKABLE bool loadKMLOrSHPFile(const QString &file);
    Q_INVOKABLE QGeoCoordinate vertexCoordinate(int vertex) const;
    /// Reverses a counter-clockwise (north up) polygon.
    Q_INVOKABLE void verifyClockwiseWinding();
    Q_INVOKABLE void beginReset();
    Q_INVOKABLE void endReset();

private:
    void _init();
    void _scheduleDeferredPathChanged();
    void _replaceVertices(const QList<QGeoCoordinate> &coordinates);

    ZvtMapVertexPath _vertices;
    QGeoCoordinate _center;
    bool _centerDrag = false;
    bool _ignoreCenterUpdates = false;
    bool _showAltColor = false;
};
