#pragma once

#include "ZvtGeoMapType.h"
#include "ZvtMapCamera.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoShape>
#include <QtQuick/QQuickItem>

#include "ZvtGeoTiledMap.h"
#include "ZvtQuickGeoServiceProvider.h"
#include "ZvtQuickMapGesture.h"

// QML "Map": the tiles of the active map type under a centre, zoom and bearing, drawn by the scene graph. Drag pans,
// the wheel zooms about the cursor and a pinch about its centre. Map items placed inside follow the view.
class ZvtQuickMap : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ZvtQuickGeoServiceProvider *plugin READ plugin WRITE setPlugin NOTIFY pluginChanged)
    Q_PROPERTY(QVariantList supportedMapTypes READ supportedMapTypes NOTIFY supportedMapTypesChanged)
    Q_PROPERTY(ZvtGeoMapType activeMapType READ activeMapType WRITE setActiveMapType NOTIFY activeMapTypeChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double minimumZoomLevel READ minimumZoomLevel WRITE setMinimumZoomLevel NOTIFY minimumZoomLevelChanged)
    Q_PROPERTY(double maximumZoomLevel READ maximumZoomLevel WRITE setMaximumZoomLevel NOTIFY maximumZoomLevelChanged)
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY bearingChanged)
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY tiltChanged)
    Q_PROPERTY(QGeoShape visibleRegion READ visibleRegion NOTIFY visibleRegionChanged)
    Q_PROPERTY(ZvtQuickMapGesture *gesture READ gesture CONSTANT)
    Q_PROPERTY(bool mapReady READ mapReady NOTIFY mapReadyChanged)
    /// Why the map shows none of its tiles (the last failure's reason), empty while it shows some or none failed.
    Q_PROPERTY(QString tileProblem READ tileProblem NOTIFY tileProblemChanged)

public:
    explicit ZvtQuickMap(QQuickItem *parent = nullptr);
    ~ZvtQuickMap() override;

    ZvtQuickGeoServiceProvider *plugin() const { return _plugin; }
    void setPlugin(ZvtQuickGeoServiceProvider *plugin);
    QVariantList supportedMapTypes() const;
    ZvtGeoMapType activeMapType() const;
    void setActiveMapType(const ZvtGeoMapType &type);
    /// Chooses the supported map type of that name; false when there is none.
    Q_INVOKABLE bool setActiveMapTypeByName(const QString &name);
    QGeoCoordinate center() const { return camera().center(); }
    void setCenter(const QGeoCoordinate &center);
    double zoomLevel() const { return camera().zoomLevel(); }
    /// Clamped to minimumZoomLevel .. maximumZoomLevel.
    void setZoomLevel(double zoom);
    double minimumZoomLevel() const;
    void setMinimumZoomLevel(double zoom);
    double maximumZoomLevel() const;
    void setMaximumZoomLevel(double zoom);
    double bearing() const { return camera().bearing(); }
    void setBearing(double bearing);
    /// Always 0: the map has no tilt.
    double tilt() const { return 0.0; }
    void setTilt(double) {}
    QGeoShape visibleRegion() const;
    ZvtQuickMapGesture *gesture() const { return _gesture; }
    bool mapReady() const { return _map != nullptr; }
    QString tileProblem() const { return _map ? _map->tileProblem() : QString(); }

    /// The item point of the coordinate; with clip, NaN for a point outside the item.
    Q_INVOKABLE QPointF fromCoordinate(const QGeoCoordinate &coordinate, bool clip = true) const;
    /// The coordinate at the item point; with clip, invalid for a point outside the item.
    Q_INVOKABLE QGeoCoordinate toCoordinate(const QPointF &point, bool clip = true) const;
    Q_INVOKABLE void alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point);
    /// Centres on the shape's bounding rectangle and zooms so that it fills the item less the margin.
    Q_INVOKABLE void fitViewportToGeoShape(const QGeoShape &shape, double margin = 0.0);
    /// Moves the view by (dx, dy) item pixels.
    Q_INVOKABLE void pan(double dx, double dy);

    const ZvtMapCamera &camera() const;
    ZvtGeoTiledMap *tiledMap() const { return _map; }

signals:
    void pluginChanged();
    void supportedMapTypesChanged();
    void activeMapTypeChanged();
    void centerChanged(const QGeoCoordinate &coordinate);
    void zoomLevelChanged(double zoomLevel);
    void minimumZoomLevelChanged();
    void maximumZoomLevelChanged();
    void bearingChanged(double bearing);
    void tiltChanged(double tilt);
    void visibleRegionChanged();
    void mapReadyChanged(bool ready);
    void tileProblemChanged();
    /// Anything that moves a coordinate's place on the item changed.
    void viewChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    void releaseResources() override;

private:
    void _attach();
    /// Applies a change of the camera through fn and emits what changed.
    template<typename Fn>
    void _changeCamera(Fn fn);
    double _clampZoom(double zoom) const;

    QPointer<ZvtQuickGeoServiceProvider> _plugin;
    QPointer<ZvtGeoTiledMap> _map;
    ZvtMapCamera _pendingCamera;
    ZvtGeoMapType _pendingMapType;
    double _userMinimumZoom = -1.0;
    double _userMaximumZoom = -1.0;
    ZvtQuickMapGesture *_gesture = nullptr;
    bool _dragging = false;
    QPointF _lastDragPoint;
    bool _pinching = false;
    double _pinchStartDistance = 0.0;
    double _pinchStartZoom = 0.0;
    QGeoCoordinate _pinchCoordinate;
};
