/*
 * Holds an editable geofence as two shape lists and a return point, whose altitude is edited in a
 * separate Fact. Edits reach one dirty flag through signals: the first one sets it, and later ones
 * are only announced. Code that fills the section from a file or from the vehicle triggers the
 * same signals, so it has to end with setDirty(false). Vehicle transfers are asynchronous: a
 * request goes to the fence manager, and its completion signal returns to a slot here that decides
 * whether to take the result. start() binds the section to the current manager vehicle, and a
 * vehicle change rebinds it.
 */
#include "GeoFenceController.h"

#include "AppSettings.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "GeoFenceManager.h"
#include "JsonHelper.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QScopedValueRollback>

ZVT_LOGGING_CATEGORY(GeoFenceControllerLog, "GeoFenceControllerLog")

QMap<QString, FactMetaData *> GeoFenceController::_metaDataMap;

namespace {
// load() spells these key names again as literals in its validation table, so a renamed key has to
// change in both places.
const QString kVersionKey = QStringLiteral("version");
const QString kPolygonsKey = QStringLiteral("polygons");
const QString kCirclesKey = QStringLiteral("circles");
const QString kBreachReturnKey = QStringLiteral("breachReturn");
// Serves both as the Fact's name and as the key of its entry in the metadata map.
const QString kAltitudeFactName = QStringLiteral("Altitude");
constexpr double kMaxHalfSide = 3000; // metres
} // namespace

// The member order in the class matters here: _managerVehicle is declared before _fenceManager,
// whose initializer reads it. Without a master controller both stay null.
GeoFenceController::GeoFenceController(PlanMasterController *masterController, QObject *parent)
    : PlanElementController(masterController, parent)
    , _managerVehicle(masterController ? masterController->managerVehicle() : nullptr)
    , _fenceManager(_managerVehicle ? qobject_cast<GeoFenceManager *>(_managerVehicle->geoFenceManager()) : nullptr)
    , _polygons(new QmlObjectListModel(this))
    , _circles(new QmlObjectListModel(this))
    , _breachReturnAltitudeFact(new Fact(0, kAltitudeFactName, FactMetaData::valueTypeDouble, this))
    , _defaultBreachAltitude(
          SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble())
{
    if (_metaDataMap.isEmpty()) {
        // Shared by every controller for the life of the process.
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/BreachReturn.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    _breachReturnAltitudeFact->setMetaData(_metaDataMap.value(kAltitudeFactName), false /* setDefaultFromMetaData */);
    // Set before the connections below exist, so the starting value does not mark a new section
    // dirty.
    _breachReturnAltitudeFact->setRawValue(_defaultBreachAltitude);

    (void)connect(_polygons, &QmlObjectListModel::countChanged, this, &GeoFenceController::_updateContainsItems);
    (void)connect(_circles, &QmlObjectListModel::countChanged, this, &GeoFenceController::_updateContainsItems);
    (void)connect(this, &GeoFenceController::breachReturnPointChanged, this, &GeoFenceController::_setDirty);
    (void)connect(_breachReturnAltitudeFact, &Fact::rawValueChanged, this, &GeoFenceController::_setDirty);
    (void)connect(_polygons, &QmlObjectListModel::dirtyChanged, this, &GeoFenceController::_setDirty);
    (void)connect(_circles, &QmlObjectListModel::dirtyChanged, this, &GeoFenceController::_setDirty);
    // The lists and shapes signal their dirty state only when it changes; while the fence is dirty already,
    // every further edit is announced from their change signals.
    for (QmlObjectListModel *list : {_polygons, _circles}) {
        (void)connect(list, &QmlObjectListModel::countChanged, this, &GeoFenceController::_shapeEdited);
        (void)connect(list, &QAbstractItemModel::rowsInserted, this, [this, list](const QModelIndex &, int first, int last) {
            // The row range includes last. Connecting at insertion covers shapes that are drawn,
            // loaded from a file or copied from the manager, so none of those methods has to
            // connect anything itself.
            for (int row = first; row <= last; row++) {
                _watchShape(list->get(row));
            }
        });
    }
}

void GeoFenceController::_shapeEdited()
{
    // Does not set _dirty itself. The flag keeps out signals that come from clearing the shapes or
    // from destroying the section.
    if (!_clearingDirty) {
        _announceEditWhileDirty();
    }
}

// Connects the signals that stand for a real edit of a polygon or a circle; other object types are
// ignored. A circle's radius is a Fact of its own, so it is watched separately from the centre. Qt
// drops the connections when the shape or its Fact is destroyed, so no bookkeeping is needed.
void GeoFenceController::_watchShape(QObject *shape)
{
    if (auto *polygon = qobject_cast<ZvtFencePolygon *>(shape)) {
        (void)connect(polygon, &ZvtMapPolygon::pathChanged, this, &GeoFenceController::_shapeEdited);
        (void)connect(polygon, &ZvtFencePolygon::inclusionChanged, this, &GeoFenceController::_shapeEdited);
    } else if (auto *circle = qobject_cast<ZvtFenceCircle *>(shape)) {
        (void)connect(circle, &ZvtMapCircle::centerChanged, this, &GeoFenceController::_shapeEdited);
        (void)connect(circle->radius(), &Fact::rawValueChanged, this, &GeoFenceController::_shapeEdited);
        (void)connect(circle, &ZvtFenceCircle::inclusionChanged, this, &GeoFenceController::_shapeEdited);
    }
}


GeoFenceController::~GeoFenceController()
{
    // The shapes go with the lists; nothing may mark a section being destroyed.
    _clearingDirty = true;
}

// ---- Dirty state and contents

void GeoFenceController::_setDirty()
{
    // The lists' dirtyChanged signals are connected here without their argument, so a list that
    // turns clean calls this slot too. Without this guard, setDirty(false) would make the section
    // dirty again while clearing it.
    if (_clearingDirty) {
        return;
    }
    // dirtyChanged(true) goes out only on the change from clean to dirty; further edits take the
    // other branch.
    if (!_dirty) {
        _dirty = true;
        emit dirtyChanged(true);
    } else {
        _announceEditWhileDirty();
    }
}

void GeoFenceController::_polygonDirtyChanged(bool dirty)
{
    if (dirty) {
        _setDirty();
    }
}

void GeoFenceController::setDirty(bool dirty)
{
    // When the state already matches, neither the shapes' flags nor the signal are touched.
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    // Only clearing reaches down to the lists and shapes. Setting the section dirty leaves their
    // flags as they are.
    if (!dirty) {
        // Clearing the shapes' flags makes the lists signal; that is no edit.
        const QScopedValueRollback<bool> clearing(_clearingDirty, true);
        _polygons->setDirty(false);
        _circles->setDirty(false);
        for (QmlObjectListModel *list : {_polygons, _circles}) {
            for (int i = 0; i < list->count(); i++) {
                QObject *shape = list->get(i);
                // setProperty() on an undeclared name would create a dynamic property on the
                // object, so the property is looked up first.
                if (shape->property("dirty").isValid()) {
                    shape->setProperty("dirty", false);
                }
            }
        }
    }
    // The rollback has already ended here, so an edit made by a directly connected slot counts as
    // a new edit and marks the section dirty again.
    emit dirtyChanged(dirty);
}

// Counts shapes only. A section with nothing but a return point reports false, which is why
// _managerLoadComplete() tests the point separately.
bool GeoFenceController::containsItems() const
{
    return _polygons->count() > 0 || _circles->count() > 0;
}

void GeoFenceController::_updateContainsItems()
{
    // Sent at each count change, so the value can repeat: going from one polygon to two emits true
    // again.
    emit containsItemsChanged(containsItems());
}

bool GeoFenceController::syncInProgress() const
{
    return _fenceManager && _fenceManager->inProgress();
}

// Needs both the fence capability bit and a protocol version of at least 200. Without a manager
// vehicle the answer is false.
bool GeoFenceController::supported() const
{
    return _managerVehicle && (_managerVehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_FENCE)
        && _managerVehicle->maxProtoVersion() >= 200;
}

// Leaves the altitude Fact alone, so the altitude inside the stored point can differ from the
// edited one. save() and sendToVehicle() therefore take the altitude from the Fact.
void GeoFenceController::setBreachReturnPoint(const QGeoCoordinate &breachReturnPoint)
{
    if (breachReturnPoint != _breachReturnPoint) {
        _breachReturnPoint = breachReturnPoint;
        emit breachReturnPointChanged(breachReturnPoint); // marks dirty
    }
}

// A changed value fires rawValueChanged and so marks the section dirty. Callers that load data
// have to clear the flag afterwards.
void GeoFenceController::_setAltitudeFromPoint()
{
    _breachReturnAltitudeFact->setRawValue(_breachReturnPoint.isValid() ? _breachReturnPoint.altitude()
                                                                        : _defaultBreachAltitude);
}

// Empties the section here and sends nothing to the vehicle. The altitude Fact keeps its value,
// and the removals may leave the section dirty.
void GeoFenceController::removeAll()
{
    setBreachReturnPoint(QGeoCoordinate());
    _polygons->clearAndDeleteContents();
    _circles->clearAndDeleteContents();
}

// ---- Shapes from a rectangle of the map

void GeoFenceController::_rectangle(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight,
                                    QGeoCoordinate &center, double &width, double &height)
{
    // The width is measured along the top edge and the height along the left edge. Both are plain
    // distances without a direction, while the centre is found by going south and east, so topLeft
    // has to be the north-west corner. For a rectangle 400 m wide and 200 m high, the centre lies
    // 100 m south and 200 m east of it.
    width = topLeft.distanceTo(QGeoCoordinate(topLeft.latitude(), bottomRight.longitude()));
    height = topLeft.distanceTo(QGeoCoordinate(bottomRight.latitude(), topLeft.longitude()));
    center = QGeoCoordinate(topLeft.atDistanceAndAzimuth(height / 2, 180).latitude(),
                            topLeft.atDistanceAndAzimuth(width / 2, 90).longitude());
}

void GeoFenceController::_makeOnlyInteractive(QObject *shape)
{
    // The callers have already put the shape in its list, so clearing has to come first; the other
    // way round would switch the new shape off as well.
    clearAllInteractive();
    shape->setProperty("interactive", true);
}

void GeoFenceController::addInclusionPolygon(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight)
{
    QGeoCoordinate center;
    double width = 0;
    double height = 0;
    _rectangle(topLeft, bottomRight, center, width, height);
    // A quarter of the rectangle on each side of the centre gives a polygon half as wide and half
    // as high. A 2000 m by 1000 m rectangle yields a = 500 and b = 250, a polygon of 1000 m by 500
    // m. At a width of 20000 m the quarter would be 5000, so the cap of 3000 applies and the
    // polygon is 6000 m wide.
    const double a = qMin(width / 4, kMaxHalfSide);
    const double b = qMin(height / 4, kMaxHalfSide);
    const QGeoCoordinate west = center.atDistanceAndAzimuth(a, -90);
    const QGeoCoordinate east = center.atDistanceAndAzimuth(a, 90);

    auto *polygon = new ZvtFencePolygon(false /* inclusion */, this);
    // The vertices run clockwise from the north-west corner, so consecutive ones form the edges of
    // a rectangle and do not cross.
    polygon->appendVertex(west.atDistanceAndAzimuth(b, 0));
    polygon->appendVertex(east.atDistanceAndAzimuth(b, 0));
    polygon->appendVertex(east.atDistanceAndAzimuth(b, 180));
    polygon->appendVertex(west.atDistanceAndAzimuth(b, 180));
    _polygons->append(polygon);
    _makeOnlyInteractive(polygon);
}

void GeoFenceController::addInclusionCircle(const QGeoCoordinate &topLeft, const QGeoCoordinate &bottomRight)
{
    QGeoCoordinate center;
    double width = 0;
    double height = 0;
    _rectangle(topLeft, bottomRight, center, width, height);
    // The shorter side decides, so the circle fits inside the rectangle: 2000 m by 1000 m gives
    // min(1000, 500) / 2 = 250 m. The cap is the one used for polygons.
    const double radius = qMin(qMin(width / 2, height / 2) / 2, kMaxHalfSide);
    auto *circle = new ZvtFenceCircle(center, radius, false /* inclusion */, this);
    _circles->append(circle);
    _makeOnlyInteractive(circle);
}

void GeoFenceController::deletePolygon(int index)
{
    // An index out of range is ignored. Deletion waits for the event loop, so code still handling
    // a signal of the shape does not lose it midway.
    if (index >= 0 && index < _polygons->count()) {
        _polygons->removeAt(index)->deleteLater();
    }
}

void GeoFenceController::deleteCircle(int index)
{
    if (index >= 0 && index < _circles->count()) {
        _circles->removeAt(index)->deleteLater();
    }
}

qint64 GeoFenceController::vehicleItemCount() const
{
    // Two circles and a valid return point give 3; a polygon with four vertices then brings the
    // total to 7.
    qint64 count = _circles->count() + (_breachReturnPoint.isValid() ? 1 : 0);
    for (int i = 0; i < _polygons->count(); i++) {
        if (const auto *polygon = qobject_cast<const ZvtFencePolygon *>(_polygons->get(i))) {
            count += polygon->count();
        }
    }
    return count;
}

void GeoFenceController::clearAllInteractive()
{
    for (QmlObjectListModel *list : {_polygons, _circles}) {
        for (int i = 0; i < list->count(); i++) {
            list->get(i)->setProperty("interactive", false);
        }
    }
}

// ---- The geoFence section of a plan file

void GeoFenceController::save(QJsonObject &json)
{
    json[kVersionKey] = jsonCurrentVersion;
    QJsonArray polygons;
    for (int i = 0; i < _polygons->count(); i++) {
        if (auto *polygon = qobject_cast<ZvtFencePolygon *>(_polygons->get(i))) {
            QJsonObject object;
            polygon->saveToJson(object);
            polygons.append(object);
        }
    }
    // Written even when empty, because load() requires both arrays.
    json[kPolygonsKey] = polygons;
    QJsonArray circles;
    for (int i = 0; i < _circles->count(); i++) {
        if (const auto *circle = qobject_cast<const ZvtFenceCircle *>(_circles->get(i))) {
            QJsonObject object;
            circle->saveToJson(object);
            circles.append(object);
        }
    }
    json[kCirclesKey] = circles;
    // Without a valid point the key is left out, and load() accepts that.
    if (_breachReturnPoint.isValid()) {
        // Brings the edited altitude into the point before it is written. Changing the member
        // directly emits no signal, so saving does not mark the section dirty.
        _breachReturnPoint.setAltitude(_breachReturnAltitudeFact->rawValue().toDouble());
        QJsonValue point;
        JsonHelper::saveGeoCoordinate(_breachReturnPoint, true /* writeAltitude */, point);
        json[kBreachReturnKey] = point;
    }
}

// The previous fence is removed before anything is checked, so a failed load does not bring it
// back. Shapes read before the failing entry stay in the lists, and errorString says what went
// wrong.
bool GeoFenceController::load(const QJsonObject &json, QString &errorString)
{
    removeAll();
    errorString.clear();
    // A missing version counts as the first format. The result is success with no shapes, so such
    // a section does not stop the rest of the plan from loading.
    if (!json.contains(kVersionKey) || json[kVersionKey].toInt() == 1) {
        // The first format is dropped.
        return true;
    }
    if (!JsonHelper::validateKeys(json, {{"version", QJsonValue::Double, true},
                                         {"circles", QJsonValue::Array, true},
                                         {"polygons", QJsonValue::Array, true},
                                         {"breachReturn", QJsonValue::Array, false}},
                                  errorString)) {
        return false;
    }
    if (json[kVersionKey].toInt() != jsonCurrentVersion) {
        errorString = tr("GeoFence supports version %1").arg(jsonCurrentVersion);
        return false;
    }
    for (const QJsonValue &value : json[kPolygonsKey].toArray()) {
        if (!value.isObject()) {
            errorString = tr("GeoFence polygon not stored as object");
            return false;
        }
        auto *polygon = new ZvtFencePolygon(false /* inclusion */, this);
        if (!polygon->loadFromJson(value.toObject(), true /* required */, errorString)) {
            // The polygon is not in the list yet, so it has to be deleted here; otherwise it would
            // live on as a child of the controller.
            delete polygon;
            return false;
        }
        _polygons->append(polygon);
    }
    for (const QJsonValue &value : json[kCirclesKey].toArray()) {
        if (!value.isObject()) {
            errorString = tr("GeoFence circle not stored as object");
            return false;
        }
        auto *circle = new ZvtFenceCircle(this);
        if (!circle->loadFromJson(value.toObject(), errorString)) {
            delete circle;
            return false;
        }
        _circles->append(circle);
    }
    if (json.contains(kBreachReturnKey)) {
        QGeoCoordinate point;
        if (!JsonHelper::loadGeoCoordinate(json[kBreachReturnKey], true /* altitudeRequired */, point, errorString)) {
            return false;
        }
        // Assigned directly instead of through the setter, so that the signal below goes out only
        // once the altitude Fact matches the point. Without the key the point is still invalid
        // from removeAll(), and the Fact gets the default altitude.
        _breachReturnPoint = point;
    }
    _setAltitudeFromPoint();
    emit breachReturnPointChanged(_breachReturnPoint);
    // Has to come last, because the appended shapes, the altitude and the signal above each can
    // mark the section dirty.
    setDirty(false);
    return true;
}

// ---- Transfers

void GeoFenceController::start(bool flyView)
{
    qCDebug(GeoFenceControllerLog) << "start flyView" << flyView;
    // Called directly because the signal connected below reports only later changes. The unique
    // connection keeps a repeated start() from handling each change twice.
    _managerVehicleChanged(_masterController ? _masterController->managerVehicle() : nullptr);
    if (_masterController) {
        (void)connect(_masterController, &PlanMasterController::managerVehicleChanged, this,
                      &GeoFenceController::_managerVehicleChanged, Qt::UniqueConnection);
    }
    PlanElementController::start(flyView);
}

void GeoFenceController::loadFromVehicle()
{
    if (_masterController->offline()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::loadFromVehicle called while offline";
    } else if (syncInProgress()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::loadFromVehicle called while syncInProgress";
    } else if (_fenceManager) {
        // Tells _managerLoadComplete() that the coming answer was asked for and may replace a
        // fence that is being edited.
        _itemsRequested = true;
        _fenceManager->loadFromVehicle();
    }
}

void GeoFenceController::sendToVehicle()
{
    if (_masterController->offline()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::sendToVehicle called while offline";
        return;
    }
    if (syncInProgress()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::sendToVehicle called while syncInProgress";
        return;
    }
    if (!_fenceManager) {
        return;
    }
    qCDebug(GeoFenceControllerLog) << "GeoFenceController::sendToVehicle";
    // The vehicle gets the altitude as edited, as a saved plan does.
    QGeoCoordinate breachReturn = _breachReturnPoint;
    // Only the local copy gets the altitude, so sending leaves the stored point unchanged.
    if (breachReturn.isValid()) {
        breachReturn.setAltitude(_breachReturnAltitudeFact->rawValue().toDouble());
    }
    // The section turns clean when the vehicle has taken the fence (_managerSendComplete), not before.
    _beginSend();
    _fenceManager->sendToVehicle(breachReturn, *_polygons, *_circles);
}

void GeoFenceController::removeAllFromVehicle()
{
    if (_masterController->offline()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::removeAllFromVehicle called while offline";
    } else if (syncInProgress()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::removeAllFromVehicle called while syncInProgress";
    } else if (_fenceManager) {
        // Clears the fence on the vehicle; the lists here are not changed by this call.
        _fenceManager->removeAll();
    }
}

// Returns true when the plan is not shown yet, either because a signal is still awaited or because
// the vehicle is offline, and false when it was taken over at once. The request is noted before
// the waiting cases, so the later load signal is accepted in the Plan view too.
bool GeoFenceController::showPlanFromManagerVehicle()
{
    qCDebug(GeoFenceControllerLog) << "showPlanFromManagerVehicle _flyView" << _flyView;
    if (_masterController->offline()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    _itemsRequested = true;
    if (!_managerVehicle || !_managerVehicle->initialPlanRequestComplete()) {
        qCDebug(GeoFenceControllerLog) << "showPlanFromManagerVehicle: !initialPlanRequestComplete, wait for signal";
        return true;
    }
    if (syncInProgress()) {
        qCDebug(GeoFenceControllerLog) << "showPlanFromManagerVehicle: syncInProgress wait for signal";
        return true;
    }
    qCDebug(GeoFenceControllerLog) << "showPlanFromManagerVehicle: sync complete simulate signal";
    // The manager already holds the fence and no further signal is due, so its handler is run by
    // hand.
    _managerLoadComplete();
    return false;
}

void GeoFenceController::_setFenceFromManager(const QList<ZvtFencePolygon> &polygons,
                                              const QList<ZvtFenceCircle> &circles)
{
    // Appends copies owned by this controller, so the manager's own lists stay independent of
    // later edits. The return point is not touched here.
    _polygons->clearAndDeleteContents();
    _circles->clearAndDeleteContents();
    for (const ZvtFencePolygon &polygon : polygons) {
        _polygons->append(new ZvtFencePolygon(polygon, this));
    }
    for (const ZvtFenceCircle &circle : circles) {
        _circles->append(new ZvtFenceCircle(circle, this));
    }
    setDirty(false);
}

void GeoFenceController::_setReturnPointFromManager(const QGeoCoordinate &breachReturnPoint)
{
    _breachReturnPoint = breachReturnPoint;
    emit breachReturnPointChanged(_breachReturnPoint);
    _setAltitudeFromPoint();
}

void GeoFenceController::_managerLoadComplete()
{
    // Taken before anything is replaced. A lone return point counts as content, so an unrequested
    // answer does not overwrite it.
    const bool empty = !containsItems() && !_breachReturnPoint.isValid();
    // A fence that arrives on its own never replaces one being edited in the Plan view.
    if (_fenceManager && (_flyView || _itemsRequested || empty)) {
        // The return point goes first because its signal and its altitude can mark the section
        // dirty, and _setFenceFromManager() ends by clearing that. Listeners may therefore see
        // dirtyChanged go to true and back to false during a load.
        _setReturnPointFromManager(_fenceManager->breachReturnPoint());
        _setFenceFromManager(_fenceManager->polygons(), _fenceManager->circles());
        setDirty(false);
        emit loadComplete();
    }
    // Reset even when the answer was not taken, so one request covers one completion.
    _itemsRequested = false;
}

void GeoFenceController::_managerSendComplete(bool error)
{
    _sectionSendComplete(error);
}

void GeoFenceController::_managerRemoveAllComplete(bool error)
{
    _sectionRemoveAllComplete(error);
}

void GeoFenceController::_managerVehicleChanged(Vehicle *managerVehicle)
{
    // The old vehicle's signals are cut first, so a late answer from it cannot fill or clean a
    // section that now belongs to another vehicle.
    _dropConnections(_managerConnections);
    _fenceManager = nullptr;
    // A send begun with the previous vehicle no longer counts for the new one.
    _sendRequested = false;

    _managerVehicle = managerVehicle;
    if (!managerVehicle) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::managerVehicleChanged managerVehicle=nullptr";
        return;
    }
    _fenceManager = qobject_cast<GeoFenceManager *>(managerVehicle->geoFenceManager());
    if (GeoFenceManager *manager = _fenceManager) {
        _managerConnections = {
            connect(manager, &GeoFenceManager::loadComplete, this, &GeoFenceController::_managerLoadComplete),
            connect(manager, &GeoFenceManager::sendComplete, this, &GeoFenceController::_managerSendComplete),
            connect(manager, &GeoFenceManager::removeAllComplete, this, &GeoFenceController::_managerRemoveAllComplete),
            connect(manager, &GeoFenceManager::inProgressChanged, this, &PlanElementController::syncInProgressChanged),
        };
    }
    _followSupported(managerVehicle, _managerConnections);
    if (ParameterManager *parameters = managerVehicle->parameterManager()) {
        // Kept with the manager connections, so the next vehicle change drops it as well.
        _managerConnections.append(
            connect(parameters, &ParameterManager::parametersReadyChanged, this, &GeoFenceController::_parametersReady));
    }
    // Parameters may have been ready before this connection existed, in which case no signal would
    // follow.
    _parametersReady();
    emit supportedChanged(supported());
}

// ---- The autopilot's own circular fence

Fact *GeoFenceController::_parameter(const QString &name) const
{
    // Returns null when the vehicle, its parameter manager or the parameter itself is missing, so
    // callers have to test the result.
    ParameterManager *parameters = _managerVehicle ? _managerVehicle->parameterManager() : nullptr;
    if (!parameters || !parameters->parameterExists(parameters->defaultComponentId(), name)) {
        return nullptr;
    }
    return parameters->getParameter(parameters->defaultComponentId(), name);
}

void GeoFenceController::_parametersReady()
{
    // This slot runs again whenever the ready state changes. Without the disconnect, one parameter
    // change would be announced several times.
    for (const QMetaObject::Connection &connection : std::as_const(_parameterConnections)) {
        disconnect(connection);
    }
    _parameterConnections.clear();
    _px4ParamCircularFenceFact = nullptr;
    _apmParamCircularFenceRadiusFact = nullptr;
    _apmParamCircularFenceEnabledFact = nullptr;
    _apmParamCircularFenceTypeFact = nullptr;

    if (_managerVehicle && !_managerVehicle->isOfflineEditingVehicle()) {
        QList<Fact *> facts;
        if (_managerVehicle->firmwareType() == MAV_AUTOPILOT_PX4) {
            _px4ParamCircularFenceFact = _parameter(QStringLiteral("GF_MAX_HOR_DIST"));
            facts = {_px4ParamCircularFenceFact};
        } else if (_managerVehicle->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA) {
            Fact *radius = _parameter(QStringLiteral("FENCE_RADIUS"));
            Fact *enabled = _parameter(QStringLiteral("FENCE_ENABLE"));
            Fact *type = _parameter(QStringLiteral("FENCE_TYPE"));
            // The three parameters describe the fence only together, so with one missing none of
            // them is followed.
            if (radius && enabled && type) {
                _apmParamCircularFenceRadiusFact = radius;
                _apmParamCircularFenceEnabledFact = enabled;
                _apmParamCircularFenceTypeFact = type;
                facts = {radius, enabled, type};
            }
        }
        for (Fact *fact : std::as_const(facts)) {
            // On PX4 the list can hold a null entry, when the parameter does not exist.
            if (fact) {
                _parameterConnections.append(
                    connect(fact, &Fact::rawValueChanged, this, &GeoFenceController::paramCircularFenceChanged));
            }
        }
    }
    // Sent even when no parameter was found, because the radius may just have dropped to 0.
    emit paramCircularFenceChanged();
}

// Looks the parameters up at each read. The result is 0 when no circular fence applies: no
// vehicle, an offline editing vehicle, another firmware, a missing parameter or a fence that is
// switched off.
double GeoFenceController::paramCircularFence() const
{
    if (!_managerVehicle || _managerVehicle->isOfflineEditingVehicle()) {
        return 0;
    }
    if (_managerVehicle->firmwareType() == MAV_AUTOPILOT_PX4) {
        const Fact *distance = _parameter(QStringLiteral("GF_MAX_HOR_DIST"));
        return distance ? distance->rawValue().toDouble() : 0;
    }
    if (_managerVehicle->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA) {
        const Fact *radius = _parameter(QStringLiteral("FENCE_RADIUS"));
        const Fact *enabled = _parameter(QStringLiteral("FENCE_ENABLE"));
        const Fact *type = _parameter(QStringLiteral("FENCE_TYPE"));
        // FENCE_TYPE is a bit mask, so the test is for one bit and not for equality: 7 & 2 is 2
        // and the radius counts, while 4 & 2 is 0 and the result stays 0. FENCE_ENABLE has to be
        // set as well.
        if (radius && enabled && type && enabled->rawValue().toBool() && (type->rawValue().toUInt() & 2)) {
            return radius->rawValue().toDouble();
        }
    }
    return 0;
}
