/*
 * Translates between rally coordinates and mission items, leaving the transfer itself to
 * PlanManager. The constructor passes some base signals straight on, while load and send
 * completions go through private slots that update the cached points before announcing the result.
 * A listener can therefore read points() as soon as loadComplete or sendComplete arrives.
 */
#include "RallyPointManager.h"

#include "MissionItem.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(RallyPointManagerLog, "RallyPointManagerLog")

RallyPointManager::RallyPointManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_RALLY)
{
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::inProgressChanged, this,
                  &RallyPointManager::inProgressChanged);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::error, this, &RallyPointManager::error);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::removeAllComplete, this,
                  &RallyPointManager::removeAllComplete);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::sendComplete, this,
                  &RallyPointManager::_sendComplete);
    (void)connect(static_cast<PlanManager *>(this), &PlanManager::newMissionItemsAvailable, this,
                  &RallyPointManager::_planManagerLoadComplete);
}

RallyPointManager::~RallyPointManager() = default;

bool RallyPointManager::supported() const
{
    return (_vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_RALLY) && _vehicle->maxProtoVersion() >= 200;
}

void RallyPointManager::sendToVehicle(const QList<QGeoCoordinate> &rallyPoints)
{
    // Held apart until the vehicle answers, so points() keeps its earlier content during the
    // transfer. A second call before the answer would overwrite this list, so callers check
    // inProgress() first.
    _sendRallyPoints = rallyPoints;
    QList<MissionItem *> items;
    for (const QGeoCoordinate &point : rallyPoints) {
        items.append(new MissionItem(0, MAV_CMD_NAV_RALLY_POINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0,
                                     point.latitude(), point.longitude(), point.altitude(), false, false, this));
    }
    writeMissionItems(items);
}

void RallyPointManager::removeAll()
{
    // Emptied at once, without waiting for removeAllComplete.
    _rallyPoints.clear();
    PlanManager::removeAll();
}

void RallyPointManager::_sendComplete(bool error)
{
    // After a failed send the cache is emptied rather than left showing the earlier points.
    if (error) {
        _rallyPoints.clear();
    } else {
        _rallyPoints = _sendRallyPoints;
    }
    // Cleared before the signal, so a listener that starts another send from it does not lose its
    // new list.
    _sendRallyPoints.clear();
    emit sendComplete(error);
}

void RallyPointManager::_planManagerLoadComplete(bool /*removeAllRequested*/)
{
    _rallyPoints.clear();
    for (const MissionItem *item : missionItems()) {
        if (item->command() != MAV_CMD_NAV_RALLY_POINT) {
            // The points read before it are kept; the user is not told.
            qCDebug(RallyPointManagerLog) << "RallyPointManager load: Unsupported command %1" << item->command();
            // Two rally items, another command and a third rally item give two points, and
            // loadComplete is still raised.
            break;
        }
        _rallyPoints.append(QGeoCoordinate(item->param5(), item->param6(), item->param7()));
    }
    emit loadComplete();
}
