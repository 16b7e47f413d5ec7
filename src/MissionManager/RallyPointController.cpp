/*
 * Holds the editable list of rally points of a plan and moves it between the user, the plan file
 * and the vehicle. Edits go through _markDirty; a successful load of the current file format, or
 * points taken from the vehicle, replaces the whole list and leaves it clean. Vehicle transfers
 * run asynchronously: a request goes to the rally point manager and its signals come back to the
 * _manager slots. Those signals are connected in _managerVehicleChanged, which start() runs, so
 * start() has to come before any transfer whose result matters.
 */
#include "RallyPointController.h"

#include "AppSettings.h"
#include "Fact.h"
#include "JsonHelper.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>

ZVT_LOGGING_CATEGORY(RallyPointControllerLog, "RallyPointControllerLog")

namespace {
const QString kRallyVersionKey = QStringLiteral("version");
const QString kPointsKey = QStringLiteral("points");
} // namespace

// Picks up the vehicle and its manager so that supported() and syncInProgress() can answer at
// once; the manager's signals are not connected yet. The initializers rely on _managerVehicle
// being declared before _rallyManager.
RallyPointController::RallyPointController(PlanMasterController *masterController, QObject *parent)
    : PlanElementController(masterController, parent)
    , _managerVehicle(masterController ? masterController->managerVehicle() : nullptr)
    , _rallyManager(_managerVehicle ? qobject_cast<RallyPointManager *>(_managerVehicle->rallyPointManager())
                                    : nullptr)
    , _points(new QmlObjectListModel(this))
{
    (void)connect(_points, &QmlObjectListModel::countChanged, this, &RallyPointController::_updateContainsItems);
}

RallyPointController::~RallyPointController() = default;

// Edits use this rather than setDirty(true): when the section is already dirty, setDirty stays
// silent, while this still announces the further edit.
void RallyPointController::_markDirty()
{
    if (!_dirty) {
        _dirty = true;
        emit dirtyChanged(true);
    } else {
        _announceEditWhileDirty();
    }
}

void RallyPointController::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

// Null means no selection. The pointer is plain and does not clear itself when its point is
// deleted, so code that drops points has to set a new selection afterwards.
void RallyPointController::setCurrentRallyPoint(QObject *rallyPoint)
{
    if (rallyPoint != _currentRallyPoint) {
        _currentRallyPoint = rallyPoint;
        emit currentRallyPointChanged(rallyPoint);
    }
}

void RallyPointController::_setFirstPointCurrent()
{
    setCurrentRallyPoint(_points->count() > 0 ? _points->get(0) : nullptr);
}

// Runs on every change of the count, so going from 2 to 3 points reports true again.
void RallyPointController::_updateContainsItems()
{
    emit containsItemsChanged(_points->count() > 0);
}

bool RallyPointController::containsItems() const
{
    return _points->count() > 0;
}

bool RallyPointController::syncInProgress() const
{
    return _rallyManager && _rallyManager->inProgress();
}

bool RallyPointController::supported() const
{
    return _managerVehicle && (_managerVehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_RALLY)
        && _managerVehicle->maxProtoVersion() >= 200;
}

// Moving a point or editing its altitude is an edit of the plan: it must be saved and sent like any other.
void RallyPointController::_watchPoint(QObject *rallyPoint)
{
    // Points are watched only after they are built, so the coordinateChanged raised inside the
    // RallyPoint constructor does not mark the plan as edited. Null or an object of another type
    // is ignored.
    if (auto *point = qobject_cast<RallyPoint *>(rallyPoint)) {
        (void)connect(point, &RallyPoint::coordinateChanged, this, &RallyPointController::_markDirty);
    }
}

// Leaves the selection alone; both callers reset it to null afterwards.
void RallyPointController::_clearPoints()
{
    _points->clearAndDeleteContents();
}

// Touches neither the dirty flag nor the selection. The callers follow up with setDirty(false) and
// _setFirstPointCurrent, without which the selection would still name one of the old points.
void RallyPointController::_replacePoints(const QList<QGeoCoordinate> &coordinates)
{
    QList<QObject *> points;
    points.reserve(coordinates.count());
    for (const QGeoCoordinate &coordinate : coordinates) {
        auto *point = new RallyPoint(coordinate, this);
        _watchPoint(point);
        points.append(point);
    }
    // The complete new list goes in at once and the old objects come back to be disposed of here.
    const QList<QObject *> old = _points->swapObjectList(points);
    for (QObject *object : old) {
        // Deferred, because _currentRallyPoint and listeners may still refer to an old point until
        // the caller has moved the selection.
        object->deleteLater();
    }
}

// ---- Plan element operations

void RallyPointController::start(bool flyView)
{
    qCDebug(RallyPointControllerLog) << "start flyView" << flyView;
    // The signal connected below reports later changes only, so the present vehicle is taken over
    // by a direct call.
    _managerVehicleChanged(_masterController ? _masterController->managerVehicle() : nullptr);
    // The unique connection keeps a repeated start() from running the slot twice for one vehicle
    // change.
    if (_masterController) {
        (void)connect(_masterController, &PlanMasterController::managerVehicleChanged, this,
                      &RallyPointController::_managerVehicleChanged, Qt::UniqueConnection);
    }
    PlanElementController::start(flyView);
}

void RallyPointController::save(QJsonObject &json)
{
    // The version is what load() checks first; a plan without points still gets an empty array,
    // since load() requires that key.
    json[kRallyVersionKey] = jsonCurrentVersion;
    QJsonArray points;
    for (int i = 0; i < _points->count(); i++) {
        if (const auto *point = qobject_cast<const RallyPoint *>(_points->get(i))) {
            QJsonValue value;
            JsonHelper::saveGeoCoordinate(point->coordinate(), true /* writeAltitude */, value);
            points.append(value);
        }
    }
    json[kPointsKey] = points;
}

// The old points go before anything is checked, so a load that fails leaves the section empty,
// dirty and without a selection, with the reason in errorString. Only a load that gets through all
// checks ends clean, with its first point selected.
bool RallyPointController::load(const QJsonObject &json, QString &errorString)
{
    _clearPoints();
    _markDirty();
    setCurrentRallyPoint(nullptr);
    errorString.clear();

    // Tested ahead of the key check, so a version 1 section is accepted even when it has no points
    // array. It returns with the list empty and the section dirty.
    if (json.contains(kRallyVersionKey) && json[kRallyVersionKey].toInt() == 1) {
        // The first format held no points worth keeping.
        return true;
    }
    // Makes sure both keys exist with the right type, so a missing version is reported as such and
    // not read as 0 below.
    if (!JsonHelper::validateKeys(json, {{"version", QJsonValue::Double, true}, {"points", QJsonValue::Array, true}},
                                  errorString)) {
        return false;
    }
    if (json[kRallyVersionKey].toInt() != jsonCurrentVersion) {
        errorString = tr("Rally Points supports version %1").arg(jsonCurrentVersion);
        return false;
    }
    // Parsed into a local list first, so a bad coordinate halfway through adds no points to the
    // model.
    QList<QGeoCoordinate> coordinates;
    QString coordinateError;
    if (!JsonHelper::loadGeoCoordinateArray(json[kPointsKey], true /* altitudeRequired */, coordinates,
                                            coordinateError)) {
        errorString = tr("Rally: %1").arg(coordinateError);
        return false;
    }
    _replacePoints(coordinates);
    setDirty(false);
    _setFirstPointCurrent();
    return true;
}

void RallyPointController::loadFromVehicle()
{
    if (_masterController->offline()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::loadFromVehicle called while offline";
    } else if (syncInProgress()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::loadFromVehicle called while syncInProgress";
    } else if (_rallyManager) {
        // Marks the coming answer as asked for; without it _managerLoadComplete would refuse to
        // replace points already in the plan view.
        _itemsRequested = true;
        _rallyManager->loadFromVehicle();
    }
}

void RallyPointController::removeAll()
{
    _clearPoints();
    _markDirty();
    setCurrentRallyPoint(nullptr);
}

// Returns true when nothing was shown, be it offline or still waiting for the vehicle, and false
// once the manager's points have been taken over.
bool RallyPointController::showPlanFromManagerVehicle()
{
    qCDebug(RallyPointControllerLog) << "showPlanFromManagerVehicle _flyView" << _flyView;
    if (_masterController->offline()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    if (!_managerVehicle || !_managerVehicle->initialPlanRequestComplete()) {
        qCDebug(RallyPointControllerLog) << "showPlanFromManagerVehicle: !initialPlanRequestComplete, wait for signal";
        return true;
    }
    if (syncInProgress()) {
        qCDebug(RallyPointControllerLog) << "showPlanFromManagerVehicle: syncInProgress wait for signal";
        return true;
    }
    qCDebug(RallyPointControllerLog) << "showPlanFromManagerVehicle: sync complete";
    // The manager already holds the points, so its completion slot is called directly. The flag
    // lets them replace whatever is being edited.
    _itemsRequested = true;
    _managerLoadComplete();
    return false;
}

void RallyPointController::sendToVehicle()
{
    if (_masterController->offline()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::sendToVehicle called while offline";
        return;
    }
    if (syncInProgress()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::sendToVehicle called while syncInProgress";
        return;
    }
    if (!_rallyManager) {
        return;
    }
    qCDebug(RallyPointControllerLog) << "RallyPointController::sendToVehicle";
    // The coordinates are copied out, so edits made while the transfer runs do not alter what is
    // being sent.
    QList<QGeoCoordinate> coordinates;
    for (int i = 0; i < _points->count(); i++) {
        if (const auto *point = qobject_cast<const RallyPoint *>(_points->get(i))) {
            coordinates.append(point->coordinate());
        }
    }
    // The section turns clean when the vehicle has taken the points (_managerSendComplete), not before.
    _beginSend();
    _rallyManager->sendToVehicle(coordinates);
}

void RallyPointController::removeAllFromVehicle()
{
    if (_masterController->offline()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::removeAllFromVehicle called while offline";
    } else if (syncInProgress()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::removeAllFromVehicle called while syncInProgress";
    } else if (_rallyManager) {
        // Only the vehicle is asked to clear; the points in this list stay, and the outcome
        // arrives in _managerRemoveAllComplete.
        _rallyManager->removeAll();
    }
}

// ---- Editing

void RallyPointController::addPoint(const QGeoCoordinate &point)
{
    // A new point flies where the last one does, the first at the altitude the waypoints get.
    double altitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    if (_points->count() > 0) {
        altitude = qobject_cast<RallyPoint *>(_points->get(_points->count() - 1))->coordinate().altitude();
    }
    // An altitude already carried by the argument is overwritten: with the last point at 40 m, the
    // new one gets 40 m whatever was passed in.
    QGeoCoordinate coordinate = point;
    coordinate.setAltitude(altitude);
    auto *rallyPoint = new RallyPoint(coordinate, this);
    _watchPoint(rallyPoint);
    _points->append(rallyPoint);
    setCurrentRallyPoint(rallyPoint);
    _markDirty();
}

QString RallyPointController::altitudeRefusal() const
{
    Vehicle *vehicle = _masterController ? _masterController->controllerVehicle() : nullptr;
    if (!vehicle || vehicle->rover() || vehicle->sub()) {
        return {};
    }
    // Stops at the first offender and counts from 1 for the user: altitudes of 30, 0 and 50 name
    // point 2 at 0 m. An empty list gives no refusal.
    for (int i = 0; i < _points->count(); i++) {
        const double altitude = qobject_cast<RallyPoint *>(_points->get(i))->coordinate().altitude();
        // Written as a negation so that an altitude that is not a number is refused too; a test
        // for <= 0 would let it pass.
        if (!(altitude > 0)) {
            return tr("Rally point %1 is at %2 m: an aircraft would rally into the ground. Give it an altitude above home.")
                .arg(i + 1)
                .arg(altitude);
        }
    }
    return {};
}

void RallyPointController::removePoint(QObject *rallyPoint)
{
    int index = _points->indexOf(rallyPoint);
    if (index >= 0) {
        // Deletion is deferred because the selection may still point at this object until it is
        // replaced below.
        _points->removeAt(index)->deleteLater();
        // A removed point is an edit like any other.
        _markDirty();
    } else {
        // Past the end on purpose: the clamp below then selects the last point, and nothing is
        // marked as edited.
        index = _points->count();
    }
    if (_points->count() > 0) {
        // The point that moved into the gap is selected, or the new last one. Of three points,
        // removing index 1 gives min(1, 1), the former third; removing index 2 gives min(2, 1),
        // the former second.
        setCurrentRallyPoint(_points->get(qMin(index, _points->count() - 1)));
    } else {
        setCurrentRallyPoint(nullptr);
    }
}

// ---- The manager vehicle and its rally point manager

void RallyPointController::_managerLoadComplete()
{
    // With three points in the plan view, an unrequested load is dropped here. In the fly view,
    // with an empty list or after a request, it goes through.
    if (!_flyView && !_itemsRequested && _points->count() > 0) {
        // Points that arrive on their own never replace the ones being edited.
        _itemsRequested = false;
        return;
    }
    _replacePoints(_rallyManager ? _rallyManager->points() : QList<QGeoCoordinate>());
    setDirty(false);
    _setFirstPointCurrent();
    emit loadComplete();
    _itemsRequested = false;
}

void RallyPointController::_managerSendComplete(bool error)
{
    _sectionSendComplete(error);
}

void RallyPointController::_managerRemoveAllComplete(bool error)
{
    _sectionRemoveAllComplete(error);
}

void RallyPointController::_managerVehicleChanged(Vehicle *managerVehicle)
{
    // The old manager's signals are cut before anything else changes, so a late completion from
    // the previous vehicle cannot act on the new one's state.
    _dropConnections(_managerConnections);
    _rallyManager = nullptr;
    _sendRequested = false;

    _managerVehicle = managerVehicle;
    if (!managerVehicle) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::managerVehicleChanged managerVehicle=NULL";
        return;
    }
    // A manager of another type gives null; the transfer methods then do nothing and
    // syncInProgress() is false.
    _rallyManager = qobject_cast<RallyPointManager *>(managerVehicle->rallyPointManager());
    if (RallyPointManager *manager = _rallyManager) {
        _managerConnections = {
            connect(manager, &RallyPointManager::loadComplete, this, &RallyPointController::_managerLoadComplete),
            connect(manager, &RallyPointManager::sendComplete, this, &RallyPointController::_managerSendComplete),
            connect(manager, &RallyPointManager::removeAllComplete, this,
                    &RallyPointController::_managerRemoveAllComplete),
            connect(manager, &RallyPointManager::inProgressChanged, this,
                    &PlanElementController::syncInProgressChanged),
        };
    }
    _followSupported(managerVehicle, _managerConnections);
    emit supportedChanged(supported());
}
