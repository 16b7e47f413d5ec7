// Transfers of the whole plan: mission, then geofence, then rally points, each section after the previous one
// has completed; and whether the plan in the editor is the plan the vehicle holds.
#include "PlanMasterController.h"

#include "FirmwarePlugin.h"
#include "GeoFenceController.h"
#include "GeoFenceManager.h"
#include "LinkConfiguration.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "PlanElementController.h"
#include "PlanLibraryHooks.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "RallyPointManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VisualMissionItem.h"
#include "ZvtAppServices.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(PlanMasterControllerLog)

namespace {

// One ten-millionth of a degree is about 1.1 cm of latitude and also the step of MAVLink's scaled
// integer coordinates. A position rounded on its way to the vehicle and back therefore still
// counts as the same.
constexpr double kCoordinateTolerance = 1e-7; // degrees
constexpr double kRadiusTolerance = 0.1;      // metres

// Compares latitude and longitude; altitude plays no part. An invalid coordinate matches nothing,
// not even another invalid one.
bool sameCoordinate(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return a.isValid() && b.isValid() && std::abs(a.latitude() - b.latitude()) <= kCoordinateTolerance
        && std::abs(a.longitude() - b.longitude()) <= kCoordinateTolerance;
}

} // namespace

// The connections are kept in _managerConnections so that they can be cut when the manager vehicle
// changes. The managers belong to the vehicle, so their signals also arrive for transfers that
// this controller did not start; the handlers use the pending flags and _sendRunning to tell these
// apart. The vehicle must not be null.
void PlanMasterController::_connectManagers(Vehicle *vehicle)
{
    if (auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager())) {
        _managerConnections.append(connect(manager, &PlanManager::newMissionItemsAvailable, this,
                                           &PlanMasterController::_loadMissionComplete));
        _managerConnections.append(
            connect(manager, &PlanManager::sendComplete, this, &PlanMasterController::_sendMissionComplete));
    }
    if (auto *manager = qobject_cast<GeoFenceManager *>(vehicle->geoFenceManager())) {
        _managerConnections.append(
            connect(manager, &GeoFenceManager::loadComplete, this, &PlanMasterController::_loadGeoFenceComplete));
        _managerConnections.append(
            connect(manager, &GeoFenceManager::sendComplete, this, &PlanMasterController::_sendGeoFenceComplete));
    }
    if (auto *manager = qobject_cast<RallyPointManager *>(vehicle->rallyPointManager())) {
        _managerConnections.append(connect(manager, &RallyPointManager::loadComplete, this,
                                           &PlanMasterController::_loadRallyPointsComplete));
        _managerConnections.append(connect(manager, &RallyPointManager::sendComplete, this,
                                           &PlanMasterController::_sendRallyPointsComplete));
    }
}

bool PlanMasterController::_transferAllowed(bool upload) const
{
    const char *name = upload ? "sendToVehicle" : "loadFromVehicle";
    const SharedLinkInterfacePtr link =
        _managerVehicle && _managerVehicle->vehicleLinkManager() ? _managerVehicle->vehicleLinkManager()->primaryLink()
                                                                 : SharedLinkInterfacePtr();
    // A missing link is refused without a message, before _offline is looked at. The high-latency
    // case is reported to the user, while the remaining refusals are calls at the wrong time and
    // go to the log.
    if (!link) {
        return false;
    }
    if (link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) {
        ZvtAppServices::instance()->showAppMessage(upload ? tr("Upload not supported on high latency links.")
                                                          : tr("Download not supported on high latency links."));
        return false;
    }
    if (_offline) {
        qCWarning(PlanMasterControllerLog) << QStringLiteral("PlanMasterController::%1 called while offline").arg(QLatin1String(name));
        return false;
    }
    // Only downloads are barred from the fly view. Uploads must pass, since a one-shot upload may
    // run on a fly view controller.
    if (!upload && _flyView) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::loadFromVehicle called from Fly view";
        return false;
    }
    if (syncInProgress()) {
        qCWarning(PlanMasterControllerLog)
            << QStringLiteral("PlanMasterController::%1 called while syncInProgress").arg(QLatin1String(name));
        return false;
    }
    return true;
}

// Checks all sections before the first is sent. Otherwise a plan with a fitting mission and an
// oversized fence would leave the vehicle with the new mission and its old fence. A section the
// vehicle does not support is not counted, because it will not be sent.
bool PlanMasterController::_planFitsVehicle() const
{
    const struct {
        bool sent;
        qint64 count;
        QString name;
    } sections[] = {
        {true, _missionController->vehicleItemCount(), tr("mission")},
        {_geoFenceController->supported(), _geoFenceController->vehicleItemCount(), tr("geofence")},
        {_rallyPointController->supported(), _rallyPointController->points()->count(), tr("rally points")},
    };
    for (const auto &section : sections) {
        // A section with exactly maxListCount items is accepted; one more refuses the whole plan.
        // The first section over the limit ends the check, so the user sees one message.
        if (section.sent && section.count > MissionItem::maxListCount) {
            ZvtAppServices::instance()->showAppMessage(
                tr("The plan's %1 makes %2 items, more than the %3 a vehicle can hold. Nothing was sent.")
                    .arg(section.name)
                    .arg(section.count)
                    .arg(MissionItem::maxListCount));
            return false;
        }
    }
    return true;
}

// ---- Download

void PlanMasterController::loadFromVehicle()
{
    if (!_transferAllowed(false)) {
        return;
    }
    // The flag is set before the mission transfer starts, because _loadMissionComplete ignores a
    // completion that finds it unset and the chain would end after the mission.
    _loadGeoFencePending = true;
    qCDebug(PlanMasterControllerLog) << "PlanMasterController::loadFromVehicle calling _missionController.loadFromVehicle";
    // Tells the end of the chain that this download was asked for, so _loadRallyPointsComplete
    // replaces the temp plan even if one exists.
    _saveTempPlanAfterLoad = true;
    _missionController->loadFromVehicle();
    setDirty(false);
}

// Runs whenever the vehicle's mission manager has new items, not just after loadFromVehicle. The
// pending flag lets through the one completion that belongs to a requested download; clearing it
// keeps a repeated signal from starting the fence again.
void PlanMasterController::_loadMissionComplete()
{
    if (_flyView || !_loadGeoFencePending) {
        return;
    }
    _loadGeoFencePending = false;
    // Has to be set before the fence step: without fence support _loadGeoFenceComplete is called
    // directly below and would return at once if the flag were still unset.
    _loadRallyPointsPending = true;
    if (_geoFenceController->supported()) {
        qCDebug(PlanMasterControllerLog)
            << "PlanMasterController::_loadMissionComplete calling _geoFenceController.loadFromVehicle";
        _geoFenceController->loadFromVehicle();
    } else {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::_loadMissionComplete GeoFence not supported skipping";
        // The old fence is cleared, since the vehicle cannot report one that would replace it. The
        // next step is then called by hand, as no manager signal will come.
        _geoFenceController->removeAll();
        _loadGeoFenceComplete();
    }
    setDirty(false);
}

// Works like _loadMissionComplete, one section further: it consumes its own flag, then either
// loads the rally points or clears them and ends the chain itself.
void PlanMasterController::_loadGeoFenceComplete()
{
    if (_flyView || !_loadRallyPointsPending) {
        return;
    }
    _loadRallyPointsPending = false;
    if (_rallyPointController->supported()) {
        qCDebug(PlanMasterControllerLog)
            << "PlanMasterController::_loadGeoFenceComplete calling _rallyPointController.loadFromVehicle";
        _rallyPointController->loadFromVehicle();
    } else {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::_loadGeoFenceComplete Rally Points not supported skipping";
        _rallyPointController->removeAll();
        _loadRallyPointsComplete();
    }
    setDirty(false);
}

// Has no pending flag to check, so it also runs when rally points arrive without a request from
// this controller. _saveTempPlanAfterLoad separates the two cases.
void PlanMasterController::_loadRallyPointsComplete()
{
    qCDebug(PlanMasterControllerLog) << "PlanMasterController::_loadRallyPointsComplete";
    if (_flyView) {
        return;
    }
    if (!_offline && _realManagerVehicle()) {
        // The vehicle's temp plan follows what the vehicle reported.
        const QString tempPlan = _managerVehicleTempPlanPath();
        const QString edited = vehicleTempEditedPath(tempPlan);
        if (_saveTempPlanAfterLoad) {
            _saveTempPlanAfterLoad = false;
            // The user asked for the vehicle's plan, so edits kept for this vehicle are obsolete.
            // They go before the save, which leaves the fresh plain copy as the one temp plan of
            // this id that later code would pick up.
            _removeStaleEditedVehicleTempPlans(_managerVehicle->id());
            _saveManagerVehicleTempPlan();
        } else if (!tempPlan.isEmpty() && !QFileInfo::exists(tempPlan)
                   && (edited.isEmpty() || !QFileInfo::exists(edited))) {
            _saveManagerVehicleTempPlan();
        }
    }
    // A restart replaces a timeout that is still waiting, so completions in quick succession lead
    // to one.
    _editorMatchTimer->start();
}

// ---- Upload

void PlanMasterController::sendToVehicle()
{
    // The order matters for messages: the size check, which can show one, runs only if the
    // transfer is allowed at all.
    if (!_transferAllowed(true) || !_planFitsVehicle()) {
        if (_deleteWhenSendCompleted) {
            // A one-shot upload refused (no link, a high-latency link, a transfer running): nothing will
            // complete to delete it.
            deleteLater();
        }
        return;
    }
    qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle start mission sendToVehicle";
    // All three flags are set before the mission is handed over, because the completion handlers
    // read them. _sendRunning marks the upload as this controller's own, and _sendError collects
    // failures from all three sections until the end.
    _sendGeoFencePending = true;
    _sendError = false;
    _sendRunning = true;
    // Each section turns clean itself once its manager reports that the vehicle took it.
    _missionController->sendToVehicle();
}

// An error does not stop the chain: it is remembered, and the fence and rally points are still
// sent. The last handler judges the upload as a whole. The flag check ignores completions of
// uploads that other controllers started.
void PlanMasterController::_sendMissionComplete(bool error)
{
    if (error) {
        _sendError = true;
    }
    if (!_sendGeoFencePending) {
        return;
    }
    _sendGeoFencePending = false;
    // Set before the fence step for the same reason as in the download: without fence support the
    // next handler is called directly and would ignore the call.
    _sendRallyPointsPending = true;
    if (_geoFenceController->supported()) {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle start GeoFence sendToVehicle";
        _geoFenceController->sendToVehicle();
    } else {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle GeoFence not supported skipping";
        // Nothing of it can go to this vehicle: there is nothing left to send.
        _geoFenceController->setDirty(false);
        _sendGeoFenceComplete(false);
    }
}

void PlanMasterController::_sendGeoFenceComplete(bool error)
{
    if (error) {
        _sendError = true;
    }
    if (!_sendRallyPointsPending) {
        return;
    }
    _sendRallyPointsPending = false;
    if (_rallyPointController->supported()) {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle start rally sendToVehicle";
        _rallyPointController->sendToVehicle();
    } else {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle Rally Points not support skipping";
        // As with the fence, an unsupported section counts as done. If it stayed dirty, the plan
        // would look unsent after every upload to this vehicle.
        _rallyPointController->setDirty(false);
        _sendRallyPointsComplete(false);
    }
}

// The end of every upload, including one refused by the vehicle. It settles three things in turn:
// the temp plan on disk, the plan list, and whether the editor still matches the vehicle.
void PlanMasterController::_sendRallyPointsComplete(bool error)
{
    if (error) {
        _sendError = true;
    }
    qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle Rally Point send complete";
    if (!_sendRunning) {
        // Another instance's upload: the vehicle may now hold something else than this editor.
        if (!_flyView) {
            _editorMatchTimer->start();
        }
        return;
    }
    _sendRunning = false;
    // A refused upload is not what the vehicle holds: no temp plan is written for it.
    if (_deleteWhenSendCompleted) {
        // In the fly view a completed one-shot upload leaves the sent plan as the vehicle's temp
        // plan. After an error nothing is written, because the vehicle may hold only part of it.
        if (_flyView && !_offline && !_sendError && _realManagerVehicle()) {
            (void)_writePlanFile(_managerVehicleTempPlanPath(), false, false);
        }
        if (_requestingController) {
            // The requester's list is rebuilt after the write above, so that it can show the new
            // temp plan. The pointer is then dropped, as this controller is about to be deleted.
            _requestingController->_rebuildPlanList();
            _requestingController = nullptr;
        }
    }
    // Edits made while the upload ran are not on the vehicle: the sections that carry them stay dirty.
    bool editedDuringSend = false;
    for (PlanElementController *section : _sections()) {
        // The call stands left of the ||, so each section is asked even after one has answered
        // true.
        editedDuringSend = section->holdsUnsentEdits() || editedDuringSend;
    }
    if (!_flyView && !_offline && _realManagerVehicle()) {
        // The move needs both conditions. After an error, or with edits made during the upload,
        // the editor's content is not what the vehicle holds, and writing it as the vehicle's temp
        // plan would hide the difference.
        if (_planEditContext == PlanEditOtherFile && !_sendError && !editedDuringSend) {
            // The uploaded file is now what the vehicle holds: the editor moves to the vehicle's temp plan.
            const QString tempPlan = _managerVehicleTempPlanPath();
            PlanLibraryHooks::instance()->removeThumbnail(tempPlan);
            (void)_writePlanFile(tempPlan, true, true);
            _setPlanEditContext(PlanEditVehicleTemp);
            _bumpAircraftPlanSlotPreviewRevision();
        }
        _rebuildPlanList();
    }
    if (_deleteWhenSendCompleted) {
        // deleteLater waits for the event loop, so the members used below are still valid in this
        // call.
        deleteLater();
    }
    // Three outcomes: an error keeps the edited marker and the last match answer, since it is
    // unclear what the vehicle took; edits during the upload keep the marker and report a
    // mismatch; otherwise the file gets its plain name back and the editor matches.
    if (_sendError) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle completed with error, keeping edited marker";
    } else if (editedDuringSend) {
        qCDebug(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle edited during the upload, keeping edited marker";
        _setEditorMatchesVehicle(false);
    } else {
        _clearVehicleTempPlanEditedMarker();
        _setEditorMatchesVehicle(true);
    }
    _sendError = false;
}

// ---- Removal and new items

void PlanMasterController::removeAllFromVehicle()
{
    if (_offline) {
        qWarning() << "PlanMasterController::removeAllFromVehicle called while offline";
        return;
    }
    _missionController->removeAllFromVehicle();
    // Sections the vehicle does not support are skipped, because there is nothing on the vehicle
    // to remove.
    if (_geoFenceController->supported()) {
        _geoFenceController->removeAllFromVehicle();
    }
    if (_rallyPointController->supported()) {
        _rallyPointController->removeAllFromVehicle();
    }
    setDirty(false);
}

// The result is not looked at: the list is rebuilt after a failure as well.
void PlanMasterController::_onRemoveAllFromVehicleComplete(bool /*error*/)
{
    _rebuildPlanList();
}

void PlanMasterController::_onMissionNewItemsFromVehicle()
{
    _rebuildPlanList();
    // With another file open, the editor does not show the vehicle's plan. Its new items then
    // change neither the temp plans nor the match flag.
    if (_planEditContext == PlanEditOtherFile) {
        return;
    }
    if (!_flyView && _realManagerVehicle() && !_managerVehicleTempPlanPath().isEmpty()) {
        // The vehicle's plan has changed, so edits based on the former one are dropped before the
        // new state is saved under the plain name.
        _removeStaleEditedVehicleTempPlans(_managerVehicle->id());
        _saveManagerVehicleTempPlan();
    }
    _setEditorMatchesVehicle(true);
}

// ---- Editor match

void PlanMasterController::_setEditorMatchesVehicle(bool matches)
{
    // The signal is emitted on a real change only, so the method can be called with the same value
    // after every transfer.
    if (matches != _editorMatchesVehicle) {
        _editorMatchesVehicle = matches;
        emit editorMatchesVehicleChanged();
    }
}

void PlanMasterController::_updateEditorMatchesVehicle()
{
    const bool real = _managerVehicle && _managerVehicle != _controllerVehicle;
    // During a transfer, or before the initial plan request is complete, the managers may hold
    // partial lists, and a comparison would report a mismatch that vanishes moments later. This
    // test also ensures the non-null vehicle that the three compare methods rely on.
    const bool comparable = !_flyView && !_offline && real && !syncInProgress()
        && _managerVehicle->initialPlanRequestComplete() && _managerVehicle->missionManager()
        && _managerVehicle->geoFenceManager() && _managerVehicle->rallyPointManager();
    if (!comparable) {
        // With no vehicle to compare against, the answer is a firm false and not the last known
        // one.
        if (_offline || !real) {
            _setEditorMatchesVehicle(false);
        }
        // A connected vehicle in the middle of a transfer keeps the last answer.
        return;
    }
    const bool mission = _missionMatchesVehicle();
    const bool fence = _geoFenceMatchesVehicle();
    const bool rally = _rallyPointsMatchVehicle();
    _setEditorMatchesVehicle(mission && fence && rally);
}

bool PlanMasterController::_missionMatchesVehicle() const
{
    auto *manager = qobject_cast<MissionManager *>(_managerVehicle->missionManager());
    if (!manager) {
        return false;
    }
    const QList<MissionItem *> &vehicleItems = manager->missionItems();
    QmlObjectListModel *visualItems = _missionController->visualItems();
    // An empty editor matches a vehicle that holds no mission items and nothing else.
    if (!visualItems || visualItems->count() == 0) {
        return vehicleItems.isEmpty();
    }
    // Owns the mission items that the visual items create for the comparison. It lives on the
    // stack, so they are deleted on return, and the pointers in editorItems must not be kept
    // beyond this method. One visual item may add several mission items.
    QObject parent;
    QList<MissionItem *> editorItems;
    for (int i = 0; i < visualItems->count(); i++) {
        auto *item = qobject_cast<VisualMissionItem *>(visualItems->get(i));
        if (!item) {
            return false;
        }
        item->appendMissionItems(editorItems, &parent);
    }
    // Some firmwares keep the home position as the first mission item. The comparison has to know
    // this, or every item would be compared with its neighbour; an empty list has no first item to
    // treat that way.
    const bool startsWithHome = _managerVehicle->firmwarePlugin()
        && _managerVehicle->firmwarePlugin()->missionIncludesHome() && !vehicleItems.isEmpty();
    return MissionController::missionItemsMatch(_managerVehicle, vehicleItems, startsWithHome, editorItems);
}

// Compares by position in the lists, so order counts: a fence with the vertices A, B, C does not
// match one stored as B, C, A, although both enclose the same area.
bool PlanMasterController::_geoFenceMatchesVehicle() const
{
    auto *manager = qobject_cast<GeoFenceManager *>(_managerVehicle->geoFenceManager());
    if (!manager) {
        return false;
    }
    const QList<ZvtFencePolygon> &polygons = manager->polygons();
    QmlObjectListModel *editorPolygons = _geoFenceController->polygons();
    if (polygons.count() != editorPolygons->count()) {
        return false;
    }
    for (int i = 0; i < polygons.count(); i++) {
        const auto *editor = qobject_cast<const ZvtFencePolygon *>(editorPolygons->get(i));
        // The vertex counts are compared here so that the loop below can index both lists with the
        // same v.
        if (!editor || editor->inclusion() != polygons[i].inclusion() || editor->count() != polygons[i].count()) {
            return false;
        }
        const QList<QGeoCoordinate> vehicleVertices = polygons[i].coordinateList();
        const QList<QGeoCoordinate> editorVertices = editor->coordinateList();
        for (int v = 0; v < vehicleVertices.count(); v++) {
            if (!sameCoordinate(vehicleVertices[v], editorVertices[v])) {
                return false;
            }
        }
    }
    const QList<ZvtFenceCircle> &circles = manager->circles();
    QmlObjectListModel *editorCircles = _geoFenceController->circles();
    if (circles.count() != editorCircles->count()) {
        return false;
    }
    for (int i = 0; i < circles.count(); i++) {
        const auto *editor = qobject_cast<const ZvtFenceCircle *>(editorCircles->get(i));
        // The centre uses the coordinate tolerance and the radius its own of 0.1 m: 50.05 m
        // against 50 m still matches, 50.2 m does not.
        if (!editor || editor->inclusion() != circles[i].inclusion()
            || !sameCoordinate(editor->center(), circles[i].center())
            || std::abs(editor->radius()->rawValue().toDouble() - circles[i].radius()->rawValue().toDouble())
                > kRadiusTolerance) {
            return false;
        }
    }
    return true;
}

// Points are compared in list order, like the fence. Two empty lists match, since the counts agree
// and the loop does not run.
bool PlanMasterController::_rallyPointsMatchVehicle() const
{
    auto *manager = qobject_cast<RallyPointManager *>(_managerVehicle->rallyPointManager());
    if (!manager) {
        return false;
    }
    const QList<QGeoCoordinate> &points = manager->points();
    QmlObjectListModel *editorPoints = _rallyPointController->points();
    if (points.count() != editorPoints->count()) {
        return false;
    }
    for (int i = 0; i < points.count(); i++) {
        const auto *editor = qobject_cast<const RallyPoint *>(editorPoints->get(i));
        if (!editor || !sameCoordinate(editor->coordinate(), points[i])) {
            return false;
        }
    }
    return true;
}
