/*
 * Keeps the camera of the map item and turns property writes, drags, wheel turns and pinches into
 * changes of it. Until the plugin yields an engine, camera and map type are pending members;
 * _attach copies them into the engine's map, which holds them from then on. Camera changes go
 * through _changeCamera, which compares the camera before and after, asks for tiles and emits the
 * signals, viewChanged last, so that items inside can follow. Painting is left to the tile node
 * that updatePaintNode keeps.
 */
#include "ZvtQuickMap.h"
#include "ZvtQuickMapItemBase.h"

#include "ZvtGeoServiceProvider.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtGeoTiledMappingManagerEngine.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapTileNode.h"
#include "ZvtQuickGeoServiceProvider.h"
#include "ZvtQuickMapGesture.h"

#include <QtPositioning/QGeoPolygon>
#include <QtPositioning/QGeoRectangle>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtQuickMapLog, "zvt.maps.zvtquickmap")

namespace {

// Without an engine yet: the widest zoom range a map takes.
constexpr double kNoEngineMinimumZoom = 0.0;
constexpr double kNoEngineMaximumZoom = 30.0;

// The edges count as inside; a NaN coordinate fails the comparisons and so is outside.
bool inside(const QSizeF &size, const QPointF &point)
{
    return point.x() >= 0.0 && point.y() >= 0.0 && point.x() <= size.width() && point.y() <= size.height();
}

} // namespace

ZvtQuickMap::ZvtQuickMap(QQuickItem *parent)
    : QQuickItem(parent)
    , _gesture(new ZvtQuickMapGesture(this))
{
    setFlag(ItemHasContents, true);
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
}

ZvtQuickMap::~ZvtQuickMap()
{
    // The items inside look for their map again when the item base unparents them, after this part is gone.
    QList<QQuickItem *> pending = childItems();
    // The list serves as a stack: map items can sit inside plain items at any depth, so the
    // children of each item taken are added in turn.
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (auto *mapItem = qobject_cast<ZvtQuickMapItemBase *>(item)) {
            mapItem->detachFromMap();
        }
        pending.append(item->childItems());
    }
    delete _map.data();
}

const ZvtMapCamera &ZvtQuickMap::camera() const
{
    // The reference switches to the map's camera when _attach succeeds, so call camera() again
    // instead of keeping it.
    return _map ? _map->camera() : _pendingCamera;
}

void ZvtQuickMap::setPlugin(ZvtQuickGeoServiceProvider *plugin)
{
    // Setting null leaves _plugin empty, so a real plugin can still follow; once one is held,
    // further calls are refused.
    if (_plugin) {
        qCWarning(ZvtQuickMapLog) << "a map's plugin is set once";
        return;
    }
    _plugin = plugin;
    emit pluginChanged();
    if (!_plugin) {
        return;
    }
    // The plugin may attach before or after this call; in the second case its signal runs _attach.
    if (_plugin->isAttached()) {
        _attach();
    } else {
        (void)connect(_plugin, &ZvtQuickGeoServiceProvider::attached, this, &ZvtQuickMap::_attach,
                      Qt::SingleShotConnection);
    }
}

void ZvtQuickMap::_attach()
{
    ZvtGeoServiceProvider *provider = _plugin ? _plugin->provider() : nullptr;
    ZvtGeoTiledMappingManagerEngine *engine = provider ? provider->mappingManager() : nullptr;
    if (!engine) {
        qCWarning(ZvtQuickMapLog) << "no mapping engine:" << (provider ? provider->errorString() : QString());
        return;
    }
    // Inside _changeCamera the pending camera is compared with the new map's, so only values that
    // came out different are signalled: a pending zoom of 25 on an engine that stops at 20 emits
    // zoomLevelChanged(20).
    _changeCamera([this, engine] {
        _map = engine->createMap();
        _map->setViewportSize(_pendingCamera.viewportSize());
        _map->setCenter(_pendingCamera.center());
        _map->setBearing(_pendingCamera.bearing());
        const QList<ZvtGeoMapType> types = engine->supportedMapTypes();
        // A map ID above 0 marks a type chosen before the engine was there; otherwise the engine's
        // first type is taken, if it has one.
        _map->setActiveMapType((_pendingMapType.mapId() > 0 || types.isEmpty()) ? _pendingMapType : types.first());
        // Needs _map to be set already, because _clampZoom then reads the engine's limits instead
        // of 0 to 30.
        _map->setZoomLevel(_clampZoom(_pendingCamera.zoomLevel()));
    });
    (void)connect(_map, &ZvtGeoTiledMap::tilesChanged, this, &QQuickItem::update);
    (void)connect(_map, &ZvtGeoTiledMap::tileProblemChanged, this, &ZvtQuickMap::tileProblemChanged);
    (void)connect(_map, &ZvtGeoTiledMap::activeMapTypeChanged, this, &ZvtQuickMap::activeMapTypeChanged);
    // With _map set, these getters answer from the map instead of the pending values, so they are
    // announced whether or not the answer differs.
    emit supportedMapTypesChanged();
    emit activeMapTypeChanged();
    emit minimumZoomLevelChanged();
    emit maximumZoomLevelChanged();
    emit mapReadyChanged(true);
    // _changeCamera returns early if the hand-over changed nothing, so tiles are asked for here in
    // any case.
    _map->updateTiles();
    update();
}

template<typename Fn>
void ZvtQuickMap::_changeCamera(Fn fn)
{
    // A copy, because fn changes the camera in place. camera() is asked again afterwards, since in
    // _attach fn also switches which camera is current.
    const ZvtMapCamera before = camera();
    fn();
    const ZvtMapCamera &after = camera();
    const bool centerMoved = after.center() != before.center();
    const bool zoomed = after.zoomLevel() != before.zoomLevel();
    const bool turned = after.bearing() != before.bearing();
    const bool resized = after.viewportSize() != before.viewportSize();
    // A write that changes nothing emits nothing, which lets two-way bindings settle.
    if (!centerMoved && !zoomed && !turned && !resized) {
        return;
    }
    if (_map) {
        _map->updateTiles();
    }
    update();
    // The whole change is applied before the first signal, so a slot for the centre already reads
    // the new zoom. viewChanged comes once, however many values changed.
    if (centerMoved) {
        emit centerChanged(after.center());
    }
    if (zoomed) {
        emit zoomLevelChanged(after.zoomLevel());
    }
    if (turned) {
        emit bearingChanged(after.bearing());
    }
    emit visibleRegionChanged();
    emit viewChanged();
}

QVariantList ZvtQuickMap::supportedMapTypes() const
{
    QVariantList list;
    if (_map && _map->engine()) {
        for (const ZvtGeoMapType &type : _map->engine()->supportedMapTypes()) {
            list.append(QVariant::fromValue(type));
        }
    }
    return list;
}

ZvtGeoMapType ZvtQuickMap::activeMapType() const
{
    return _map ? _map->activeMapType() : _pendingMapType;
}

void ZvtQuickMap::setActiveMapType(const ZvtGeoMapType &type)
{
    // Without a map the type is only remembered for _attach. With one, the signal comes from the
    // map through the connection made there.
    if (!_map) {
        if (type != _pendingMapType) {
            _pendingMapType = type;
            emit activeMapTypeChanged();
        }
        return;
    }
    _map->setActiveMapType(type);
    update();
}

bool ZvtQuickMap::setActiveMapTypeByName(const QString &name)
{
    // A name given before the map is ready is not remembered; the caller has to try again after
    // mapReadyChanged.
    if (!_map || !_map->engine()) {
        return false;
    }
    for (const ZvtGeoMapType &type : _map->engine()->supportedMapTypes()) {
        if (type.name() == name) {
            setActiveMapType(type);
            return true;
        }
    }
    return false;
}

void ZvtQuickMap::setCenter(const QGeoCoordinate &center)
{
    _changeCamera([this, &center] {
        if (_map) {
            _map->setCenter(center);
        } else {
            _pendingCamera.setCenter(center);
        }
    });
}

double ZvtQuickMap::minimumZoomLevel() const
{
    const double floor = _map ? _map->cameraCapabilities().minimumZoomLevel() : kNoEngineMinimumZoom;
    // The user's limit can only narrow the engine's range: with a floor of 2, a user minimum of 1
    // gives 2 and one of 5 gives 5.
    return std::max(floor, _userMinimumZoom);
}

double ZvtQuickMap::maximumZoomLevel() const
{
    const double ceiling = _map ? _map->cameraCapabilities().maximumZoomLevel() : kNoEngineMaximumZoom;
    // A negative user maximum means that none is set.
    return (_userMaximumZoom < 0.0) ? ceiling : std::min(ceiling, _userMaximumZoom);
}

void ZvtQuickMap::setMinimumZoomLevel(double zoom)
{
    if (zoom == _userMinimumZoom) {
        return;
    }
    _userMinimumZoom = zoom;
    emit minimumZoomLevelChanged();
    // Brings the present zoom into the new range: at zoom 3, a minimum of 5 moves the map to 5 if
    // the maximum allows it.
    setZoomLevel(zoomLevel());
}

void ZvtQuickMap::setMaximumZoomLevel(double zoom)
{
    if (zoom == _userMaximumZoom) {
        return;
    }
    _userMaximumZoom = zoom;
    emit maximumZoomLevelChanged();
    setZoomLevel(zoomLevel());
}

double ZvtQuickMap::_clampZoom(double zoom) const
{
    // NaN compares false with everything, so std::clamp could not bring it into range.
    if (std::isnan(zoom)) {
        return minimumZoomLevel();
    }
    // std::clamp needs its low bound not above its high one. With a minimum of 12 and a maximum of
    // 8 the upper bound is raised to 12, so the minimum wins.
    return std::clamp(zoom, minimumZoomLevel(), std::max(minimumZoomLevel(), maximumZoomLevel()));
}

void ZvtQuickMap::setZoomLevel(double zoom)
{
    _changeCamera([this, zoom] {
        if (_map) {
            _map->setZoomLevel(_clampZoom(zoom));
        } else {
            _pendingCamera.setZoomLevel(_clampZoom(zoom));
        }
    });
}

void ZvtQuickMap::setBearing(double bearing)
{
    _changeCamera([this, bearing] {
        if (_map) {
            _map->setBearing(bearing);
        } else {
            _pendingCamera.setBearing(bearing);
        }
    });
}

QGeoShape ZvtQuickMap::visibleRegion() const
{
    const QSizeF size = camera().viewportSize();
    if (size.isEmpty()) {
        return QGeoShape();
    }
    // The corners run round the item from the top left and form a ring. A polygon is needed
    // because a bearing turns the view against the meridians.
    QGeoPolygon polygon;
    for (const QPointF &corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                                  QPointF(0, size.height())}) {
        // Corners beyond the poles take the nearest edge of the world.
        QPointF world = camera().toWorld(corner);
        world.setY(std::clamp(world.y(), 0.0, 1.0));
        polygon.addCoordinate(ZvtMapCamera::inverseMercator(world));
    }
    return polygon;
}

QPointF ZvtQuickMap::fromCoordinate(const QGeoCoordinate &coordinate, bool clip) const
{
    const QPointF point = camera().fromCoordinate(coordinate);
    if (clip && !inside(camera().viewportSize(), point)) {
        return QPointF(qQNaN(), qQNaN());
    }
    return point;
}

QGeoCoordinate ZvtQuickMap::toCoordinate(const QPointF &point, bool clip) const
{
    if (clip && !inside(camera().viewportSize(), point)) {
        return QGeoCoordinate();
    }
    return camera().toCoordinate(point);
}

void ZvtQuickMap::alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point)
{
    _changeCamera([this, &coordinate, &point] {
        if (_map) {
            _map->alignCoordinateToPoint(coordinate, point);
        } else {
            _pendingCamera.alignCoordinateToPoint(coordinate, point);
        }
    });
}

void ZvtQuickMap::pan(double dx, double dy)
{
    const QSizeF size = camera().viewportSize();
    const QPointF middle(size.width() / 2.0, size.height() / 2.0);
    // The ground at this offset from the middle becomes the new centre: in an 800 by 600 item,
    // pan(100, 0) centres what was at (500, 300), so the tiles shift left.
    const QPointF world = camera().toWorld(middle + QPointF(dx, dy));
    const double y = std::clamp(world.y(), 0.0, 1.0);
    setCenter(ZvtMapCamera::inverseMercator(QPointF(world.x(), y)));
}

void ZvtQuickMap::fitViewportToGeoShape(const QGeoShape &shape, double margin)
{
    const QGeoRectangle box = shape.boundingGeoRectangle();
    const QSizeF size = camera().viewportSize();
    if (!box.isValid() || size.isEmpty()) {
        return;
    }
    const QPointF topLeft = ZvtMapCamera::mercator(box.topLeft());
    QPointF bottomRight = ZvtMapCamera::mercator(box.bottomRight());
    // A box from x 0.95 to 0.05 becomes 0.95 to 1.05, with width 0.1 and middle 1.0.
    if (bottomRight.x() < topLeft.x()) {
        bottomRight.rx() += 1.0; // crosses the antimeridian
    }
    // A single point has no extent; the tiny floor avoids a division by zero and lets _clampZoom
    // cut the huge zoom to the maximum.
    const double width = std::max(bottomRight.x() - topLeft.x(), 1e-12);
    const double height = std::max(bottomRight.y() - topLeft.y(), 1e-12);
    // Pixels per world unit on the tighter axis. A margin that eats up the item still leaves one
    // pixel, so log2 gets a positive number.
    const double room = std::min(std::max(size.width() - 2.0 * margin, 1.0) / width,
                                 std::max(size.height() - 2.0 * margin, 1.0) / height);
    const QGeoCoordinate middle = ZvtMapCamera::inverseMercator((topLeft + bottomRight) / 2.0);
    _changeCamera([this, &middle, room] {
        // At zoom z the world is tileSize * 2^z pixels wide. A box 0.25 wide in 1024 pixels gives
        // room 4096, and with 256-pixel tiles log2(16) = 4.
        const double zoom = _clampZoom(std::log2(room / camera().tileSize()));
        if (_map) {
            // The box was measured along the world's axes, so the fit holds only without a
            // bearing.
            _map->setBearing(0.0);
            _map->setZoomLevel(zoom);
            _map->setCenter(middle);
        } else {
            _pendingCamera.setBearing(0.0);
            _pendingCamera.setZoomLevel(zoom);
            _pendingCamera.setCenter(middle);
        }
    });
}

void ZvtQuickMap::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The camera counts in item pixels, so its viewport has to follow the item's size.
    _changeCamera([this, &newGeometry] {
        if (_map) {
            _map->setViewportSize(newGeometry.size());
        } else {
            _pendingCamera.setViewportSize(newGeometry.size());
        }
    });
}

QSGNode *ZvtQuickMap::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (!_map) {
        delete oldNode;
        return nullptr;
    }
    // The scene graph hands back the node returned last time, and this method makes no other kind,
    // so the cast holds.
    auto *node = static_cast<ZvtMapTileNode *>(oldNode);
    if (!node) {
        node = new ZvtMapTileNode();
    }
    node->update(*_map, window());
    return node;
}

void ZvtQuickMap::releaseResources()
{
    // The node and its textures go with the scene graph.
}

void ZvtQuickMap::mousePressEvent(QMouseEvent *event)
{
    if (!_gesture->accepts(ZvtQuickMapGesture::PanGesture)) {
        event->ignore();
        return;
    }
    _dragging = true;
    _lastDragPoint = event->position();
    event->accept();
}

void ZvtQuickMap::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // The ground under the pointer stays under it.
    alignCoordinateToPoint(camera().toCoordinate(_lastDragPoint), point);
    _lastDragPoint = point;
    event->accept();
}

void ZvtQuickMap::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragging) {
        event->ignore();
        return;
    }
    // Runs while _dragging is still set, so the last stretch up to the release point is panned
    // too.
    mouseMoveEvent(event);
    _dragging = false;
}

void ZvtQuickMap::wheelEvent(QWheelEvent *event)
{
    // PinchGesture also switches wheel zooming; a purely sideways turn is passed on.
    if (!_gesture->accepts(ZvtQuickMapGesture::PinchGesture) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // Read before the zoom changes, since afterwards another coordinate lies under the cursor.
    const QGeoCoordinate under = camera().toCoordinate(point);
    // A usual wheel notch is 120: a delta of 240 gives 2 steps, which at a wheelZoomStep of 0.5 is
    // one zoom level.
    const double steps = event->angleDelta().y() / 120.0;
    _changeCamera([this, &under, &point, steps] {
        const double zoom = _clampZoom(zoomLevel() + steps * _gesture->wheelZoomStep());
        if (_map) {
            _map->setZoomLevel(zoom);
            _map->alignCoordinateToPoint(under, point);
        } else {
            _pendingCamera.setZoomLevel(zoom);
            _pendingCamera.alignCoordinateToPoint(under, point);
        }
    });
    event->accept();
}

void ZvtQuickMap::touchEvent(QTouchEvent *event)
{
    const QList<QEventPoint> &points = event->points();
    if (points.size() < 2 || !_gesture->accepts(ZvtQuickMapGesture::PinchGesture)) {
        _pinching = false;
        // One finger drags like the mouse.
        if (points.size() == 1 && _gesture->accepts(ZvtQuickMapGesture::PanGesture)) {
            const QEventPoint &p = points.first();
            // Only a fresh press starts a drag, so a finger left over from a pinch does not pan.
            if (p.state() == QEventPoint::Pressed) {
                _dragging = true;
            } else if (_dragging) {
                alignCoordinateToPoint(camera().toCoordinate(_lastDragPoint), p.position());
            }
            _lastDragPoint = p.position();
            if (p.state() == QEventPoint::Released) {
                _dragging = false;
            }
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    _dragging = false;
    const QPointF a = points.at(0).position();
    const QPointF b = points.at(1).position();
    const QPointF middle = (a + b) / 2.0;
    // At least one pixel, so the ratio below neither divides by zero nor reaches log2(0).
    const double distance = std::max(QLineF(a, b).length(), 1.0);
    // The first two-finger event fixes the distance, zoom and ground coordinate that the rest of
    // the pinch refers to.
    if (!_pinching) {
        _pinching = true;
        _pinchStartDistance = distance;
        _pinchStartZoom = zoomLevel();
        _pinchCoordinate = camera().toCoordinate(middle);
    }
    // Counted from the start of the pinch, so clamping does not add up: fingers going from 100 to
    // 200 pixels apart add one level, and back at 100 the starting zoom returns.
    const double zoom = _clampZoom(_pinchStartZoom + std::log2(distance / _pinchStartDistance));
    _changeCamera([this, zoom, &middle] {
        if (_map) {
            _map->setZoomLevel(zoom);
            _map->alignCoordinateToPoint(_pinchCoordinate, middle);
        }
    });
    if (event->type() == QEvent::TouchEnd) {
        _pinching = false;
    }
    event->accept();
}
