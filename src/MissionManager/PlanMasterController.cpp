/*
 * Keeps one plan, made of a mission, a geofence and rally points, in step with its file on disk
 * and with the vehicle currently bound. Three section controllers hold the content; the code here
 * joins their dirty, sync and item states, writes them as one JSON document and reads them back. A
 * vehicle change enters through _activeVehicleChanged, which rebinds the connections and then
 * decides whether the plan shown is kept, cleared, replaced or left to the user. Loading and
 * saving both settle the current file path, the edit context and the dirty state, and later
 * automatic saves depend on that path. A controller has to be started, by start() or
 * startStaticActiveVehicle(), before it follows a vehicle.
 */
#include "PlanMasterController.h"

#include "CameraCalc.h"
#include "CameraSection.h"
#include "GeoFenceController.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "PlanLibraryHooks.h"
#include "PlanThumbnailJobGuard.h"
#include "PlanKmlDocument.h"
#include "QmlObjectListModel.h"
#include "RallyPointController.h"
#include "SpeedSection.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(PlanMasterControllerLog, "PlanMasterControllerLog")

const QString PlanMasterController::planFileType = QStringLiteral("Plan");

namespace {

// These keys are used to write the sections and to fetch them on load. _loadFromFile spells the
// same names again as literals for validateKeys, so a change here has to be made there too.
const QString kMissionKey = QStringLiteral("mission");
const QString kGeoFenceKey = QStringLiteral("geoFence");
const QString kRallyPointsKey = QStringLiteral("rallyPoints");

// The plan file a mission file of another kind binds the editor to: X.plan beside it, or the first free
// X(N).plan when X.plan exists, so that saving never overwrites a plan the user did not open. Also for a plan
// file loaded without some of its content: the original stays as it is.
QString freePlanPathBeside(const QFileInfo &info)
{
    // With day.waypoints as input and both day.plan and day(1).plan present, the loop tries n = 1,
    // finds it taken, and returns day(2).plan. completeBaseName cuts only the last suffix, so
    // a.b.mission leads to a.b.plan. The name is only chosen here; no file is created to reserve
    // it.
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    QString candidate = dir.filePath(QStringLiteral("%1.plan").arg(base));
    for (int n = 1; QFileInfo::exists(candidate); n++) {
        candidate = dir.filePath(QStringLiteral("%1(%2).plan").arg(base).arg(n));
    }
    return QDir::cleanPath(candidate);
}

} // namespace

// Creates its own vehicle for offline editing, as a child object that goes when the controller
// goes. QML uses this constructor, as it can be called without arguments.
PlanMasterController::PlanMasterController(QObject *parent)
    : QObject(parent)
    , _controllerVehicle(new Vehicle(MAV_AUTOPILOT(Vehicle::offlineEditingFirmwareType),
                                     MAV_TYPE(Vehicle::offlineEditingVehicleType), this))
{
    _init();
}

// Works on a vehicle supplied by the caller. No parent is set on it here, so the controller does
// not become its owner.
PlanMasterController::PlanMasterController(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _controllerVehicle(vehicle)
{
    _init();
}

// Shared tail of both constructors. It needs _controllerVehicle to be set already, and builds the
// sections before anything that connects to them.
void PlanMasterController::_init()
{
    // While the manager vehicle equals the controller vehicle, no real vehicle is bound;
    // _realManagerVehicle relies on exactly this comparison.
    _managerVehicle = _controllerVehicle;
    _missionController = new MissionController(this);
    _geoFenceController = new GeoFenceController(this);
    _rallyPointController = new RallyPointController(this);
    // Taken from the new sections before their signals are connected, so the first dirtyChanged is
    // compared with the real starting state.
    _overallDirty = dirty();
    for (PlanElementController *section : _sections()) {
        (void)connect(section, &PlanElementController::dirtyChanged, this, &PlanMasterController::_updateOverallDirty);
        (void)connect(section, &PlanElementController::containsItemsChanged, this,
                      &PlanMasterController::containsItemsChanged);
        (void)connect(section, &PlanElementController::syncInProgressChanged, this,
                      &PlanMasterController::syncInProgressChanged);
    }
    (void)connect(_missionController, &MissionController::newItemsFromVehicle, this,
                  &PlanMasterController::_onMissionNewItemsFromVehicle);
    (void)connect(_missionController, &MissionController::removeAllFromVehicleComplete, this,
                  &PlanMasterController::_onRemoveAllFromVehicleComplete);
    (void)connect(_controllerVehicle, &Vehicle::vehicleTypeChanged, this, &PlanMasterController::_updatePlanCreatorsList);
    (void)connect(_controllerVehicle, &Vehicle::firmwareTypeChanged, this, &PlanMasterController::_updatePlanCreatorsList);
    _planListModel = new QmlObjectListModel(this);
    emit planListModelChanged();
    _autoSaveTimer = new QTimer(this);
    // Single shot: starting the timer again while it runs restarts the delay, so a burst of
    // changes ends in one timeout.
    _autoSaveTimer->setSingleShot(true);
    _autoSaveTimer->setInterval(ZvtTimerScale::ms(autoSaveDelayMs));
    (void)connect(_autoSaveTimer, &QTimer::timeout, this, &PlanMasterController::_autoSaveTimeout);
    // After _updateOverallDirty: autosave sees the overall state of the same change.
    for (PlanElementController *section : _sections()) {
        (void)connect(section, &PlanElementController::dirtyChanged, this, &PlanMasterController::_onSectionDirtyChanged);
    }
    // An autosave that fell due while a transfer ran was skipped: it follows once the transfer is over.
    (void)connect(this, &PlanMasterController::syncInProgressChanged, this, [this]() {
        // The signal also arrives when a transfer begins, hence the syncInProgress test. Without a
        // current file there is nowhere to save, and a clean plan needs no save.
        if (!_flyView && !syncInProgress() && !_currentPlanFile.isEmpty() && dirty()) {
            _autoSaveTimer->start();
        }
    });
    _editorMatchTimer = new QTimer(this);
    // Named, so that a test can wait for an evaluation that changes nothing.
    _editorMatchTimer->setObjectName(QStringLiteral("editorMatchTimer"));
    // Repeated starts within the delay collapse into one evaluation, made after the last of them.
    _editorMatchTimer->setSingleShot(true);
    _editorMatchTimer->setInterval(editorMatchDelayMs);
    (void)connect(_editorMatchTimer, &QTimer::timeout, this, &PlanMasterController::_updateEditorMatchesVehicle);
    _thumbnailGuard = std::make_shared<PlanThumbnailJobGuard>(this);
}

// The sections are children and would be deleted by the QObject base destructor anyway, but only
// after this class's own members are gone. Deleting them here keeps the controller usable while
// they shut down; each removes itself from the child list, so nothing is deleted twice.
PlanMasterController::~PlanMasterController()
{
    // Running thumbnail jobs drop their results from here on.
    _thumbnailGuard->release();
    _thumbnailTimers.clear();
    _thumbnailGenerations.clear();
    // Rally, geofence, then mission: the items of the mission refer back to this controller.
    delete _rallyPointController;
    delete _geoFenceController;
    delete _missionController;
}

// The order matters to callers that walk the list: mission first, then geofence, then rally
// points. It is also the order in which the sections are started, cleared and marked clean.
QList<PlanElementController *> PlanMasterController::_sections() const
{
    return {_missionController, _geoFenceController, _rallyPointController};
}

// May be called again: the sections start once and the signal is connected once, while the active
// vehicle is looked up each time. That lookup is needed because activeVehicleChanged reports only
// later changes, not the vehicle that is already there.
void PlanMasterController::start()
{
    if (!_started) {
        for (PlanElementController *section : _sections()) {
            section->start(_flyView);
        }
        _started = true;
    }
    _activeVehicleChanged(MultiVehicleManager::instance()->activeVehicle());
    if (!_followingActiveVehicle) {
        (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this,
                      &PlanMasterController::_activeVehicleChanged);
        _followingActiveVehicle = true;
    }
    _updatePlanCreatorsList();
}

// Binds to the given vehicle without connecting to the MultiVehicleManager, so a later change of
// the active vehicle does not move it. _flyView has to be set first, since _activeVehicleChanged
// chooses its branch by it.
void PlanMasterController::startStaticActiveVehicle(Vehicle *vehicle, bool deleteWhenSendCompleted)
{
    _flyView = true;
    _deleteWhenSendCompleted = deleteWhenSendCompleted;
    if (!_started) {
        for (PlanElementController *section : _sections()) {
            section->start(true);
        }
        _started = true;
    }
    _activeVehicleChanged(vehicle);
}

void PlanMasterController::_activeVehicleChanged(Vehicle *activeVehicle)
{
    // A null argument does not stop here even when already offline, because the manager vehicle is
    // then the controller vehicle and not null. A start() with no vehicle connected therefore
    // still runs the offline path and sends the signals.
    if (activeVehicle == _managerVehicle) {
        return;
    }
    qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged" << activeVehicle;
    // Remembered before the member is overwritten; _leaveVehicleTempPlan further down needs the
    // vehicle that was left.
    Vehicle *previousVehicle = _managerVehicle;
    // Connections to the old vehicle are dropped before the new ones are made. Otherwise a late
    // signal from the old vehicle would be handled as if it came from the new one.
    for (const QMetaObject::Connection &connection : std::as_const(_managerConnections)) {
        disconnect(connection);
    }
    _managerConnections.clear();
    // A transfer with the previous vehicle can no longer complete.
    _loadGeoFencePending = _loadRallyPointsPending = _sendGeoFencePending = _sendRallyPointsPending = false;
    _sendRunning = _sendError = false;

    if (activeVehicle) {
        _managerVehicle = activeVehicle;
        _connectManagers(activeVehicle);
        _offline = false;
    } else {
        _managerVehicle = _controllerVehicle;
        _offline = true;
    }
    // The vehicle and the offline flag are already updated here, but the plan is not: a slot on
    // these signals still sees the previous plan's items.
    emit offlineChanged(_offline);
    emit managerVehicleChanged(_managerVehicle);
    if (!_flyView) {
        _bumpAircraftPlanSlotPreviewRevision();
    }

    if (_flyView) {
        if (_offline) {
            qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged: Fly View - No active vehicle, clearing stale plan";
            _clearPlanAndFile();
        } else {
            qCDebug(PlanMasterControllerLog)
                << "_activeVehicleChanged: Fly View - New active vehicle, loading new plan from manager vehicle";
            _showManagerVehiclePlan();
        }
    } else {
        const bool newVehicle = _realManagerVehicle();
        // Done before the edit context is read, and with the new manager vehicle already in place.
        _leaveVehicleTempPlan(previousVehicle);
        // The context decides who owns the plan shown. A plan from another file stays in the
        // editor and is only checked against a new vehicle; a vehicle's temporary plan goes with
        // its vehicle, so it is cleared or replaced; otherwise the choice depends on content and
        // dirty state.
        switch (_planEditContext) {
        case PlanEditOtherFile:
            if (newVehicle) {
                _checkPlanSwitchToActiveVehicle();
            }
            break;
        case PlanEditVehicleTemp:
            if (_offline) {
                _clearPlanAndFile();
            } else {
                _switchToManagerVehiclePlan();
            }
            break;
        default:
            // Tested first, so that unsaved edits are never replaced in this branch. With a dirty
            // plan, connecting or losing a vehicle only sends the prompt signal; the same plan
            // when clean is reloaded from the new vehicle or cleared.
            if (containsItems() && dirty()) {
                qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged: Plan View - Previous dirty plan exists, "
                                                    "sending promptForPlanUsageOnVehicleChange signal";
                emit promptForPlanUsageOnVehicleChange();
            } else if (containsItems() && newVehicle) {
                qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged: Plan View - Previous clean plan exists, new "
                                                    "active vehicle, loading from new manager vehicle";
                _switchToManagerVehiclePlan();
            } else if (containsItems()) {
                qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged: Plan View - Previous clean plan exists, no "
                                                    "new active vehicle, clear stale plan";
                _clearPlanAndFile();
            } else if (newVehicle) {
                _switchToManagerVehiclePlan();
            } else {
                qCDebug(PlanMasterControllerLog) << "_activeVehicleChanged: Plan View - No previous plan, no longer "
                                                    "connected to vehicle, nothing to do";
            }
            break;
        }
    }
    // Sent without comparing with the old values: a change of vehicle can alter all three states
    // at once, and listeners have to read them again.
    emit containsItemsChanged(containsItems());
    emit syncInProgressChanged();
    emit dirtyChanged(dirty());
    _updatePlanCreatorsList();
    _rebuildPlanList();
}

// removeAll already updates the edit context, but with the old path still set. The second update,
// after the path is emptied, is the one that sees the final state.
void PlanMasterController::_clearPlanAndFile()
{
    removeAll();
    _setCurrentPlanFile(QString());
    emit currentPlanFileChanged();
    _updatePlanEditContext();
}

void PlanMasterController::_showManagerVehiclePlan()
{
    // The initial request is marked complete only when no section is transferring, so a running
    // first download is not declared finished early.
    if (_managerVehicle && !_managerVehicle->initialPlanRequestComplete() && !syncInProgress()) {
        _managerVehicle->markInitialPlanRequestComplete();
    }
    // Falls through in order: the geofence is asked only when the mission returned false, and the
    // rally points only when the geofence did too.
    if (!_missionController->showPlanFromManagerVehicle()) {
        if (!_geoFenceController->showPlanFromManagerVehicle()) {
            (void)_rallyPointController->showPlanFromManagerVehicle();
        }
    }
}

void PlanMasterController::showPlanFromManagerVehicle()
{
    if (_offline) {
        qCDebug(PlanMasterControllerLog)
            << "showPlanFromManagerVehicle: Plan View - No new vehicle, clear any previous plan";
        _clearPlanAndFile();
        _rebuildPlanList();
        return;
    }
    qCDebug(PlanMasterControllerLog)
        << "showPlanFromManagerVehicle: Plan View - New vehicle available, show plan from new manager vehicle";
    const QString tempPlan = _managerVehicleTempPlanPath();
    // The temporary plan on disk takes precedence over the vehicle's own list, but only when the
    // file exists and belongs to this vehicle. Without the ownership check, another vehicle's plan
    // could be shown as this one's.
    if (!tempPlan.isEmpty() && QFileInfo(tempPlan).isFile() && _tempPlanBelongsToVehicle(tempPlan, _managerVehicle)) {
        loadFromFile(tempPlan);
        // Needed although loading also rebuilds the list: a file that cannot be opened or parsed
        // makes _loadFromFile return before its own rebuild.
        _rebuildPlanList();
    } else {
        _showManagerVehiclePlan();
    }
}

void PlanMasterController::removeAll()
{
    // Has to come before the sections are emptied, since pending pictures are drawn from the items
    // still in them.
    _flushPendingThumbnails();
    for (PlanElementController *section : _sections()) {
        section->removeAll();
    }
    // Offline, an emptied plan has no vehicle left to be sent to, so it counts as clean. With a
    // vehicle bound, the dirty state stays as the sections set it.
    if (_offline) {
        for (PlanElementController *section : _sections()) {
            section->setDirty(false);
        }
    }
    _updatePlanEditContext();
    _rebuildPlanList();
}

// Only the mission decides this; geofence and rally points are not asked.
int PlanMasterController::readyForSaveState() const
{
    return _missionController->readyForSaveState();
}

bool PlanMasterController::containsItems() const
{
    return _missionController->containsItems() || _geoFenceController->containsItems()
        || _rallyPointController->containsItems();
}

bool PlanMasterController::syncInProgress() const
{
    return _missionController->syncInProgress() || _geoFenceController->syncInProgress()
        || _rallyPointController->syncInProgress();
}

bool PlanMasterController::dirty() const
{
    return _missionController->dirty() || _geoFenceController->dirty() || _rallyPointController->dirty();
}

void PlanMasterController::setDirty(bool dirty)
{
    for (PlanElementController *section : _sections()) {
        section->setDirty(dirty);
    }
}

// Emits only when the combined state flips. If the mission turns dirty and then the fence, one
// signal goes out; if the mission then turns clean while the fence is still dirty, none does. The
// part below still runs for every report while the plan is dirty.
void PlanMasterController::_updateOverallDirty()
{
    const bool state = dirty();
    if (state != _overallDirty) {
        _overallDirty = state;
        emit dirtyChanged(state);
    }
    if (_overallDirty) {
        _setEditorMatchesVehicle(false);
        // Once the change is complete: a section that turns dirty and clean again within one change (showing
        // or downloading the vehicle's plan) is no edit.
        QTimer::singleShot(0, this, &PlanMasterController::_markVehicleTempPlanEdited);
    }
}

bool PlanMasterController::_realManagerVehicle() const
{
    return _managerVehicle && _managerVehicle != _controllerVehicle;
}

void PlanMasterController::_bumpPlanPreviewRevision()
{
    // A rising counter gives listeners a new value on every call, even when the plan's path has
    // not changed.
    _planPreviewRevision++;
    emit planPreviewRevisionChanged();
}

void PlanMasterController::_bumpAircraftPlanSlotPreviewRevision()
{
    _aircraftPlanSlotPreviewRevision++;
    emit aircraftPlanSlotPreviewRevisionChanged();
}

// ---- Plan files

QStringList PlanMasterController::loadNameFilters()
{
    // The named suffixes match those _loadFromFile knows. A file picked through the second filter
    // with some other suffix is read as a JSON plan and, if accepted, bound to a free .plan name
    // beside it.
    return {tr("Supported types (*.%1 *.%2 *.%3 *.%4)")
                .arg(fileExtension(), QStringLiteral("mission"), QStringLiteral("waypoints"), QStringLiteral("txt")),
            tr("All Files (*)")};
}

QStringList PlanMasterController::saveNameFilters()
{
    return {tr("Plan Files (*.%1)").arg(fileExtension()), tr("All Files (*)")};
}

QString PlanMasterController::hiddenNameRefusal()
{
    return tr("A plan's name cannot begin with \".\": the file would be hidden, and the plan library does not list it.");
}

// Sets the path without a signal. Callers emit currentPlanFileChanged themselves, once the state
// that belongs to the path is ready.
void PlanMasterController::_setCurrentPlanFile(const QString &path)
{
    _currentPlanFile = path;
}

// Every section writes into its own object, so their keys cannot collide. All three objects are
// always present, even for an empty section, because loading requires them.
QJsonDocument PlanMasterController::buildPlanJson()
{
    QJsonObject plan;
    JsonHelper::saveFileHeader(plan, planFileType, planFileVersion);
    QJsonObject mission;
    QJsonObject fence;
    QJsonObject rally;
    _missionController->save(mission);
    _geoFenceController->save(fence);
    _rallyPointController->save(rally);
    plan[kMissionKey] = mission;
    plan[kGeoFenceKey] = fence;
    plan[kRallyPointsKey] = rally;
    return QJsonDocument(plan);
}

bool PlanMasterController::_writePlanJson(const QString &path, QString &errorString)
{
    // errorString stays untouched here; _writePlanFile and saveToFile turn an empty path away
    // before they call.
    if (path.isEmpty()) {
        return false;
    }
    // Through a temporary file: a failed write leaves the old plan as it was.
    QSaveFile file(path);
    const QByteArray bytes = buildPlanJson().toJson(QJsonDocument::Indented);
    // The conditions run in order, so commit replaces the target only after every byte was
    // accepted. The error text is read before cancelWriting, which would put its own message in
    // its place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        errorString = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// Unlike saveToFile, a failure here keeps the current file, and success leaves the dirty state and
// edit context alone.
bool PlanMasterController::_writePlanFile(const QString &path, bool makeCurrent, bool composeThumbnail)
{
    if (path.isEmpty()) {
        return false;
    }
    QString error;
    if (!_writePlanJson(path, error)) {
        ZvtAppServices::instance()->showAppMessage(tr("Plan save error %1 : %2").arg(path, error));
        return false;
    }
    if (makeCurrent && path != _currentPlanFile) {
        _setCurrentPlanFile(path);
        emit currentPlanFileChanged();
    }
    if (composeThumbnail && !_flyView) {
        _schedulePlanThumbnailOf(path);
        _bumpPlanPreviewRevision();
    }
    return true;
}

void PlanMasterController::saveToFile(const QString &filename)
{
    if (filename.isEmpty()) {
        return;
    }
    QString path = filename;
    // The extension is added only to a name without a dot: "survey" gets it, "survey.json" stays
    // as typed.
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        path += QStringLiteral(".%1").arg(fileExtension());
    }
    // Checked after the extension is added, which also catches a path ending in a slash: its file
    // name is empty, so it becomes just a dot and the extension, and is refused.
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) {
        ZvtAppServices::instance()->showAppMessage(tr("Plan save error %1 : %2").arg(filename, hiddenNameRefusal()));
        return;
    }
    QString error;
    const bool written = _writePlanJson(path, error);
    if (!written) {
        ZvtAppServices::instance()->showAppMessage(tr("Plan save error %1 : %2").arg(filename, error));
        // After a failed write the editor is bound to no file, so saveToCurrent does nothing until
        // a path is set again. The plan itself stays in the sections.
        _setCurrentPlanFile(QString());
        emit currentPlanFileChanged();
    } else {
        if (path != _currentPlanFile) {
            _setCurrentPlanFile(path);
            emit currentPlanFileChanged();
        }
        if (!_flyView) {
            _schedulePlanThumbnailOf(path);
        }
        _bumpPlanPreviewRevision();
        if (_offline) {
            // While a vehicle is bound the plan stays dirty: the vehicle does not have it yet.
            setDirty(false);
        }
    }
    _updatePlanEditContext();
    _rebuildPlanList();
}

void PlanMasterController::saveToCurrent()
{
    if (!_currentPlanFile.isEmpty()) {
        _markVehicleTempPlanEdited();
        saveToFile(_currentPlanFile);
    }
}

// Exports the mission alone; geofence and rally points are not part of the KML. The current file
// and dirty state stay as they are, since this is an export and not a save of the plan.
void PlanMasterController::saveToKml(const QString &filename)
{
    if (filename.isEmpty()) {
        return;
    }
    QString path = filename;
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        path += QStringLiteral(".%1").arg(kmlFileExtension());
    }
    QFile file(path);
    // Writes straight into the target, so an existing file is emptied as soon as it opens and a
    // later error does not bring it back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ZvtAppServices::instance()->showAppMessage(tr("KML save error %1 : %2").arg(filename, file.errorString()));
        return;
    }
    PlanKmlDocument planKml;
    _missionController->appendToPlanKml(planKml);
    QTextStream stream(&file);
    stream << planKml.toString(1);
    // The stream buffers its text, so a write error may show only once it is flushed. The file has
    // a buffer of its own and is flushed next, before the result is judged.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.flush()) {
        ZvtAppServices::instance()->showAppMessage(tr("KML save error %1 : %2").arg(filename, file.errorString()));
    }
    file.close();
}

void PlanMasterController::_showLoadError(const QString &filename, const QString &error)
{
    ZvtAppServices::instance()->showAppMessage(tr("Error loading Plan file (%1). %2").arg(filename, error));
}

void PlanMasterController::loadFromFile(const QString &filename)
{
    (void)_loadFromFile(filename);
}

// Returns true only when all sections were loaded. A file that cannot be opened or parsed, or has
// a wrong header or keys, returns early and leaves plan, path and dirty state alone; a refusal
// after that point also clears the current path.
bool PlanMasterController::_loadFromFile(const QString &filename)
{
    if (filename.isEmpty()) {
        return false;
    }
    _loadingFromFile = true;
    // Resets the flag on every way out, early returns included.
    const auto done = qScopeGuard([this]() { _loadingFromFile = false; });

    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        _showLoadError(filename, QStringLiteral("%1 %2").arg(file.errorString(), filename));
        return false;
    }
    const QFileInfo info(filename);
    const QString suffix = info.suffix();
    const bool legacy = suffix == QLatin1String("mission") || suffix == QLatin1String("waypoints")
        || suffix == QLatin1String("txt");
    // Pictures still due are drawn from the plan they were saved for, before another replaces it.
    _flushPendingThumbnails();
    QString error;
    // What the mission section held that could not be read; empty when it loaded whole.
    QString skipped;
    bool success = false;
    if (suffix == QLatin1String("mission")) {
        // On success the error text has a second meaning: it names what was left out, and is empty
        // when everything was read.
        success = _missionController->loadMissionFile(file, error);
        skipped = success ? error : QString();
    } else if (legacy) {
        success = _missionController->loadWaypointsFile(file, error);
    } else {
        QJsonDocument document;
        if (!JsonHelper::parseJsonBytes(file.readAll(), document, error)) {
            _showLoadError(filename, error);
            return false;
        }
        const QJsonObject json = document.object();
        int version = 0;
        // The same version is passed as lowest and highest, so exactly one is accepted. Raising
        // planFileVersion alone would refuse all plans saved before.
        if (!JsonHelper::validateFileHeader(json, planFileType, planFileVersion, planFileVersion, version, error)
            || !JsonHelper::validateKeys(json, {{"mission", QJsonValue::Object, true},
                                                {"geoFence", QJsonValue::Object, true},
                                                {"rallyPoints", QJsonValue::Object, true}},
                                         error)) {
            _showLoadError(filename, error);
            return false;
        }
        // The fence and rally sections are read into scratch sections first: a file refused for either must
        // leave the plan as it was, mission included.
        GeoFenceController fenceProbe(this);
        RallyPointController rallyProbe(this);
        // Stops at the first failure, so the error belongs to the section that refused. The
        // mission goes last because it is loaded straight into the live section, by which time
        // fence and rally points are known to be readable.
        success = fenceProbe.load(json[kGeoFenceKey].toObject(), error)
            && rallyProbe.load(json[kRallyPointsKey].toObject(), error)
            && _missionController->load(json[kMissionKey].toObject(), error);
        if (success) {
            // The text left by the mission load is moved out before the next loads use the same
            // variable; otherwise it could be mistaken for their error.
            skipped = error;
            error.clear();
            success = _geoFenceController->load(json[kGeoFenceKey].toObject(), error)
                && _rallyPointController->load(json[kRallyPointsKey].toObject(), error);
        }
    }

    if (success) {
        // Only a plan file read whole is saved back to itself.
        const bool ownFile = suffix == fileExtension() && skipped.isEmpty();
        // A plan read whole keeps its own path. If day.plan was read only in part, day.plan exists
        // and the editor is bound to day(1).plan instead; nothing is written to that path here.
        _setCurrentPlanFile(ownFile ? QDir::cleanPath(info.absoluteFilePath()) : freePlanPathBeside(info));
        if (!skipped.isEmpty()) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Plan file (%1) loaded without what this version cannot read (%2). The file is kept as it was; "
                   "the plan is saved as %3.")
                    .arg(filename, skipped, QFileInfo(_currentPlanFile).fileName()));
        }
    } else {
        _showLoadError(filename, error);
        _setCurrentPlanFile(QString());
    }
    emit currentPlanFileChanged();
    if (success) {
        // Filling the sections can mark them dirty although the user changed nothing. Cleared
        // before the edit context is worked out.
        setDirty(false);
        _updatePlanEditContext();
        if (!_flyView) {
            if (_planEditContext == PlanEditVehicleTemp) {
                _editorMatchTimer->start();
            }
            const QString thumbnail = PlanLibraryHooks::instance()->thumbnailPath(_currentPlanFile);
            // Only a missing picture is drawn; an existing one is kept. The work is put off to the
            // event loop, so it starts after this load has finished, and the path is copied
            // because the local is gone by then.
            if (!_currentPlanFile.isEmpty() && !thumbnail.isEmpty() && !QFileInfo::exists(thumbnail)) {
                QTimer::singleShot(0, this, [this, thumbnail]() { _schedulePlanThumbnail(thumbnail); });
            }
        }
    } else {
        _updatePlanEditContext();
    }
    _rebuildPlanList();
    return success;
}

// Has to run before any QML that imports these modules is loaded. The uncreatable types can be
// named in QML, for their enums or as property types, but only C++ makes them;
// PlanMasterController is the one type QML can create itself.
void registerPlanQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    (void)qmlRegisterUncreatableType<MissionItem>("Zavolta", 1, 0, "MissionItem", reason);
    (void)qmlRegisterUncreatableType<VisualMissionItem>("Zavolta", 1, 0, "VisualMissionItem", reason);
    (void)qmlRegisterUncreatableType<SimpleMissionItem>("Zavolta", 1, 0, "SimpleMissionItem", reason);
    (void)qmlRegisterUncreatableType<TakeoffMissionItem>("Zavolta", 1, 0, "TakeoffMissionItem", reason);
    (void)qmlRegisterUncreatableType<MissionSettingsItem>("Zavolta", 1, 0, "MissionSettingsItem", reason);
    (void)qmlRegisterUncreatableType<Section>("Zavolta", 1, 0, "Section", reason);
    (void)qmlRegisterUncreatableType<CameraSection>("Zavolta", 1, 0, "CameraSection", reason);
    (void)qmlRegisterUncreatableType<CameraCalc>("Zavolta", 1, 0, "CameraCalc", reason);
    (void)qmlRegisterUncreatableType<SpeedSection>("Zavolta", 1, 0, "SpeedSection", reason);
    (void)qmlRegisterUncreatableType<MissionManager>("Zavolta.Vehicle", 1, 0, "MissionManager", reason);
    (void)qmlRegisterUncreatableType<MissionController>("Zavolta.Controllers", 1, 0, "MissionController", reason);
    (void)qmlRegisterUncreatableType<GeoFenceController>("Zavolta.Controllers", 1, 0, "GeoFenceController", reason);
    (void)qmlRegisterUncreatableType<RallyPointController>("Zavolta.Controllers", 1, 0, "RallyPointController",
                                                           reason);
    (void)qmlRegisterType<PlanMasterController>("Zavolta.Controllers", 1, 0, "PlanMasterController");
}
