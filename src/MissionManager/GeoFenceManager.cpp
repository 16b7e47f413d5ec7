/*
 * Turns fence polygons, circles and the breach return point into MAVLink mission items for
 * PlanManager to write, and rebuilds them from the items PlanManager has read. A write first parks
 * its shapes in _sendPolygons and _sendCircles; _sendComplete moves them to _polygons and _circles
 * once the transfer succeeds, so the getters do not show shapes that are still on their way. A
 * read ends in _planManagerLoadComplete, which has _loadItems parse the items and then emits
 * loadComplete. The constructor passes on PlanManager's progress, error and removal signals
 * unchanged.
 */
#include "GeoFenceManager.h"

#include "Fact.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(GeoFenceManagerLog, "GeoFenceManagerLog")

GeoFenceManager::GeoFenceManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_FENCE)
{
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::inProgressChanged, this,
                  &GeoFenceManager::inProgressChanged);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::error, this, &GeoFenceManager::error);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::removeAllComplete, this,
                  &GeoFenceManager::removeAllComplete);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::sendComplete, this, &GeoFenceManager::_sendComplete);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::newMissionItemsAvailable, this,
                  &GeoFenceManager::_planManagerLoadComplete);
}

GeoFenceManager::~GeoFenceManager() = default;

bool GeoFenceManager::supported() const
{
    // The mission type field that marks items as a fence is a MAVLink 2 extension, so the
    // capability bit alone is not enough.
    return (_vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_FENCE) && _vehicle->maxProtoVersion() >= 200;
}

void GeoFenceManager::sendToVehicle(const QGeoCoordinate &breachReturn, QmlObjectListModel &polygons,
                                    QmlObjectListModel &circles)
{
    QList<ZvtFencePolygon> polygonList;
    for (int i = 0; i < polygons.count(); i++) {
        // Entries of another type give a null cast and are skipped. The shapes are copied, so
        // later edits to the model do not change what is being sent.
        if (const auto *polygon = qobject_cast<const ZvtFencePolygon *>(polygons.get(i))) {
            polygonList.append(*polygon);
        }
    }
    QList<ZvtFenceCircle> circleList;
    for (int i = 0; i < circles.count(); i++) {
        if (const auto *circle = qobject_cast<const ZvtFenceCircle *>(circles.get(i))) {
            circleList.append(*circle);
        }
    }
    sendToVehicle(breachReturn, polygonList, circleList);
}

void GeoFenceManager::sendToVehicle(const QGeoCoordinate &breachReturn, const QList<ZvtFencePolygon> &polygons,
                                    const QList<ZvtFenceCircle> &circles)
{
    _sendPolygons = polygons;
    _sendCircles = circles;
    // The return point has no pending copy: breachReturnPoint() gives the new value from here on,
    // before the transfer has ended. Hence _sendComplete touches it only on error.
    _breachReturnPoint = breachReturn;

    QList<MissionItem *> items;
    for (const ZvtFencePolygon &polygon : _sendPolygons) {
        const MAV_CMD command = polygon.inclusion() ? MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION
                                                    : MAV_CMD_NAV_FENCE_POLYGON_VERTEX_EXCLUSION;
        for (const QGeoCoordinate &vertex : polygon.coordinateList()) {
            // Each vertex carries the vertex total in param1, which is how _loadItems finds the
            // end of a polygon. A triangle becomes three items in a row, each with param1 3, and
            // they must stay together.
            items.append(new MissionItem(0, command, MAV_FRAME_GLOBAL, polygon.count(), 0, 0, 0, vertex.latitude(),
                                         vertex.longitude(), 0, false, false, this));
        }
    }
    for (const ZvtFenceCircle &circle : _sendCircles) {
        const MAV_CMD command = circle.inclusion() ? MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION : MAV_CMD_NAV_FENCE_CIRCLE_EXCLUSION;
        items.append(new MissionItem(0, command, MAV_FRAME_GLOBAL, circle.radius()->rawValue().toDouble(), 0, 0, 0,
                                     circle.center().latitude(), circle.center().longitude(), 0, false, false, this));
    }
    if (_breachReturnPoint.isValid()) {
        items.append(new MissionItem(0, MAV_CMD_NAV_FENCE_RETURN_POINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0,
                                     _breachReturnPoint.latitude(), _breachReturnPoint.longitude(),
                                     _breachReturnPoint.altitude(), false, false, this));
    }
    writeMissionItems(items);
}

void GeoFenceManager::removeAll()
{
    // The local fence is dropped before the request goes out, so the getters do not wait for the
    // vehicle.
    _polygons.clear();
    _circles.clear();
    _breachReturnPoint = QGeoCoordinate();
    PlanManager::removeAll();
}

void GeoFenceManager::_sendComplete(bool error)
{
    if (error) {
        // A failed write keeps neither the old fence nor the new one, since neither is confirmed
        // to be on the vehicle.
        _polygons.clear();
        _circles.clear();
        _breachReturnPoint = QGeoCoordinate();
    } else {
        _polygons = _sendPolygons;
        _circles = _sendCircles;
    }
    _sendPolygons.clear();
    _sendCircles.clear();
    // Emitted last so that listeners reading polygons() and circles() see the settled result.
    emit sendComplete(error);
}

void GeoFenceManager::_planManagerLoadComplete(bool /*removeAllRequested*/)
{
    (void)_loadItems();
    // Goes out after a failed parse as well; the failure itself has been passed to _reportError by
    // then.
    emit loadComplete();
}

bool GeoFenceManager::_loadItems()
{
    _polygons.clear();
    _circles.clear();
    ZvtFencePolygon work(true);
    int expectedVertexCount = 0;
    int expectedCommand = 0;

    for (const MissionItem *item : missionItems()) {
        const MAV_CMD command = item->command();
        switch (command) {
        case MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION:
        case MAV_CMD_NAV_FENCE_POLYGON_VERTEX_EXCLUSION:
            // An empty work polygon means this vertex starts a new one, and it sets the count and
            // type that the following vertices must repeat.
            if (work.count() == 0) {
                expectedVertexCount = int(item->param1());
                expectedCommand = command;
            } else if (item->param1() != double(expectedVertexCount)) {
                _reportError(static_cast<PlanManager::ErrorCode_t>(FenceErrorBadPolygonItem),
                             tr("GeoFence load: Vertex count change mid-polygon - actual:expected") +
                                 QStringLiteral(" %1:%2").arg(item->param1(), 0, 'g').arg(expectedVertexCount));
                return false;
            } else if (int(command) != expectedCommand) {
                _reportError(static_cast<PlanManager::ErrorCode_t>(FenceErrorBadPolygonItem),
                             tr("GeoFence load: Polygon type changed before last load complete - actual:expected") +
                                 QStringLiteral(" %1:%2").arg(int(command)).arg(expectedCommand));
                return false;
            }
            work.appendVertex(QGeoCoordinate(item->param5(), item->param6()));
            // The last vertex closes the polygon. With param1 3 the third append gives count 3,
            // the polygon is stored, and clearing work lets the next vertex start afresh.
            if (work.count() == expectedVertexCount) {
                work.setInclusion(command == MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION);
                _polygons.append(work);
                work.clear();
            }
            break;
        case MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION:
        case MAV_CMD_NAV_FENCE_CIRCLE_EXCLUSION:
            // A circle may not interrupt a polygon; vertices still held in work mean that the
            // previous polygon is short of its count.
            if (work.count() != 0) {
                _reportError(static_cast<PlanManager::ErrorCode_t>(FenceErrorIncompletePolygon),
                             tr("GeoFence load: Incomplete polygon loaded"));
                return false;
            }
            _circles.append(ZvtFenceCircle(QGeoCoordinate(item->param5(), item->param6()), item->param1(),
                                           command == MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION));
            break;
        case MAV_CMD_NAV_FENCE_RETURN_POINT:
            _breachReturnPoint = QGeoCoordinate(item->param5(), item->param6(), item->param7());
            break;
        default:
            _reportError(static_cast<PlanManager::ErrorCode_t>(FenceErrorUnsupportedCommand),
                         tr("GeoFence load: Unsupported command %1").arg(int(command)));
            return false;
        }
    }
    return true;
}
