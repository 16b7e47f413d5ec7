// The vehicles' temp plans in the mission save folder and their edited markers, the plan session file,
// autosave, and one-shot uploads of plan files.
#include "PlanMasterController.h"

#include "AppSettings.h"
#include "MultiVehicleManager.h"
#include "PlanElementController.h"
#include "PlanLibraryHooks.h"
#include "PlanMasterControllerConstants.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtMAVLink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(PlanMasterControllerLog)

using namespace PlanMasterControllerConstants;

namespace {

// The dot is part of the suffix, so its full size is what the edited and plain path helpers chop
// off the end of a path. Code that builds a name from fileExtension() has to add the dot itself.
const QString kPlanSuffix = QStringLiteral(".plan");
const QString kSessionFileName = QStringLiteral("mrv_plan_session.ini");
const QString kSessionGroup = QStringLiteral("PlanSession");
const QString kCreatePlanOverwriteKey = QStringLiteral("createPlanOverwrite");

// Vehicle id to the label of its simulator connection; GUI thread only.
QHash<int, QString> &labelTable()
{
    // A function-local static is built on first use, so a label can be registered at any point of
    // start-up. The table is shared by every controller instance, which fits the static register
    // and unregister methods.
    static QHash<int, QString> table;
    return table;
}

// Makes a simulator label fit for a file name: "TCP 10:5760-a" loses the dash and the colon, then
// the space turns into an underscore, giving "TCP_105760a". Naming and deletion must both go
// through here, or deleteVehicleTempPlanFiles would look for a file that was written under another
// name.
QString sanitisedLabel(QString label)
{
    return label.remove(QLatin1Char('-')).remove(QLatin1Char(':')).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Gives the path without creating the folder, so listing and deleting leave the disk as it is;
// vehicleTempPlanFolder is the variant that creates it. Empty when no mission folder is set, which
// callers must check before they build a file path from it.
QString tempFolderPath()
{
    const QString missions = PlanMasterControllerConstants::missionSavePath();
    return missions.isEmpty() ? QString() : QDir(missions).filePath(vehicleTempDirectory);
}

// Leaves a name without the suffix unchanged, so callers can pass plain and edited names alike.
QString withoutEditorSuffix(const QString &baseName)
{
    return baseName.endsWith(editorSuffix) ? baseName.chopped(editorSuffix.size()) : baseName;
}

// The complete base name of a vehicle's temp plan; empty for no vehicle.
QString tempPlanBaseName(Vehicle *vehicle)
{
    if (!vehicle) {
        return {};
    }
    // The id goes last in every form of the name because vehicleTempPlanId reads it back from the
    // trailing digits. The serial number or label in the middle keeps apart vehicles that use the
    // same id at different times.
    const QString id = QString::number(vehicle->id());
    if (vehicle->isSimulation()) {
        // Without a registered label the name falls back to prefix and id.
        // _switchToManagerVehiclePlan looks for exactly that short form and discards the file, so
        // the two formats must stay alike.
        const QString label = labelTable().value(vehicle->id());
        return label.isEmpty() ? QStringLiteral("%1_%2").arg(sitlTempPrefix, id)
                               : QStringLiteral("%1_%2_%3").arg(sitlTempPrefix, sanitisedLabel(label), id);
    }
    const QString sn = vehicle->sn();
    return sn.isEmpty() ? QStringLiteral("%1_%2").arg(vehicleTempPrefix, id)
                        : QStringLiteral("%1_%2_%3").arg(vehicleTempPrefix, sn, id);
}

// Keeps a plan and its thumbnail together, so that no thumbnail outlives its plan. The result of
// the removal is ignored: a path with no file behind it is a normal case, for example when
// deleteVehicleTempPlanFiles tries both names of a vehicle.
void deletePlanAndThumbnail(const QString &path)
{
    PlanLibraryHooks::instance()->removeThumbnail(path);
    (void)QFile::remove(path);
}

// The temp plans of the folder; of one vehicle id when vehicleId is not std::nullopt.
QStringList tempPlanListing(std::optional<int> vehicleId = std::nullopt)
{
    const QString folder = tempFolderPath();
    // A negative id has to stop here. vehicleTempPlanId answers -1 for names without a usable id,
    // so asking for vehicle -1 would otherwise match all of those files, and the callers delete
    // what they get.
    if (folder.isEmpty() || (vehicleId && *vehicleId < 0)) {
        return {};
    }
    QStringList paths;
    // A folder that does not exist gives an empty list, so no check is needed first. The paths are
    // collected before the callers start to delete, which means that no directory is being walked
    // while its files go away.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.%1").arg(PlanMasterController::fileExtension())},
                                   QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        const QString base = info.completeBaseName();
        // The name test comes first because the id test alone is too weak: a user's plan called
        // "survey_7" also ends in an id, yet it is no temp plan.
        if (PlanMasterController::isVehicleTempPlanName(base)
            && (!vehicleId || PlanMasterController::vehicleTempPlanId(base) == *vehicleId)) {
            paths.append(info.absoluteFilePath());
        }
    }
    return paths;
}

} // namespace

// An empty result stands for "no settings available" as well as "no folder set". The temp plan and
// session code treats both alike and then neither reads nor writes files.
QString PlanMasterControllerConstants::missionSavePath()
{
    AppSettings *settings = SettingsManager::instance()->appSettings();
    return settings ? settings->missionSavePath() : QString();
}

// ---- Names

QString PlanMasterController::vehicleTempPlanFolder()
{
    // Callers that are about to write use this method, since it creates the folder on demand. If
    // creation fails the path is still returned after the warning, so a non-empty result does not
    // prove that the folder exists.
    const QString folder = tempFolderPath();
    if (folder.isEmpty()) {
        return {};
    }
    // The leading dot of the folder's name hides it here.
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        qCWarning(PlanMasterControllerLog) << "Unable to create vehicle temp plan folder" << folder;
    }
    return folder;
}

// Expects the name without folder and extension. At least one character must follow the prefix:
// "vehicle_3" matches, "vehicle_" does not. The prefixes are spelled out in the pattern, so they
// have to agree with the constants that tempPlanBaseName uses.
bool PlanMasterController::isVehicleTempPlanName(const QString &completeBaseName)
{
    static const QRegularExpression pattern(QStringLiteral("^(vehicle_|sitl_).+$"));
    return pattern.match(completeBaseName).hasMatch();
}

// Reads the id from the digits after the last underscore, once the edited suffix is gone:
// "vehicle_AB12_7" gives 7, and so does its edited form. The result is -1 if there are no such
// digits or if they overflow an int, as in "vehicle_99999999999".
int PlanMasterController::vehicleTempPlanId(const QString &completeBaseName)
{
    static const QRegularExpression pattern(QStringLiteral("_(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(withoutEditorSuffix(completeBaseName));
    if (!match.hasMatch()) {
        return -1;
    }
    bool ok = false;
    const int id = match.captured(1).toInt(&ok);
    return ok ? id : -1;
}

// Maps a plain temp plan path to its edited twin in the same folder. Paths that are already
// edited, are no temp plans or lack the plan suffix give an empty string, so the suffix cannot be
// added twice and an empty result means there is nothing to rename.
QString PlanMasterController::vehicleTempEditedPath(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName();
    if (path.isEmpty() || !isVehicleTempPlanName(base) || base.endsWith(editorSuffix) || !path.endsWith(kPlanSuffix)) {
        return {};
    }
    return path.chopped(kPlanSuffix.size()) + editorSuffix + kPlanSuffix;
}

// The inverse of vehicleTempEditedPath. It chops both suffixes in one step and puts the plan
// suffix back; a path without the edited suffix gives an empty string, which
// _clearVehicleTempPlanEditedMarker takes as "no marker to clear".
QString PlanMasterController::vehicleTempPlainPath(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName();
    if (!isVehicleTempPlanName(base) || !base.endsWith(editorSuffix) || !path.endsWith(kPlanSuffix)) {
        return {};
    }
    return path.chopped(kPlanSuffix.size() + editorSuffix.size()) + kPlanSuffix;
}

// Gives the plain name, not the edited one, and creates the folder as a side effect. An empty
// result means that there is no mission folder; a null vehicle still gets a path, built from the
// prefix and 0.
QString PlanMasterController::_vehicleTempPlanPath(Vehicle *vehicle) const
{
    const QString folder = vehicleTempPlanFolder();
    if (folder.isEmpty()) {
        return {};
    }
    const QString base = tempPlanBaseName(vehicle);
    const QString name = base.isEmpty() ? QStringLiteral("%1%2.%3").arg(vehicleTempPrefix).arg(0).arg(fileExtension())
                                        : base + kPlanSuffix;
    return QDir(folder).filePath(name);
}

QString PlanMasterController::_managerVehicleTempPlanPath() const
{
    // The vehicle is looked up again by id, so the name is built from the vehicle the manager has
    // registered now. If none is registered under that id, the null result leads to the name for
    // no vehicle.
    Vehicle *vehicle = _managerVehicle ? MultiVehicleManager::instance()->getVehicleById(_managerVehicle->id()) : nullptr;
    return _vehicleTempPlanPath(vehicle);
}

// Compares the whole name and not just the id: a file with the same id but another serial number
// or label belongs to a different vehicle and gives false. With no vehicle, or with the controller
// vehicle, there is no identity to compare and the file is accepted.
bool PlanMasterController::_tempPlanBelongsToVehicle(const QString &path, Vehicle *vehicle) const
{
    if (!vehicle || vehicle == _controllerVehicle) {
        return true;
    }
    return withoutEditorSuffix(QFileInfo(path).completeBaseName()) == tempPlanBaseName(vehicle);
}

// ---- Labels of simulated vehicles, and deletions of whole sets of temp plans

void PlanMasterController::registerVehicleTempPlanLabel(int vehicleId, const QString &label)
{
    // Registering an id again replaces its label. From then on the temp plan paths of that
    // simulated vehicle change, so files written under the earlier name are no longer found by
    // path, though a listing by id still finds them.
    labelTable().insert(vehicleId, label);
}

void PlanMasterController::unregisterVehicleTempPlanLabel(int vehicleId)
{
    labelTable().remove(vehicleId);
}

// The label comes from the caller and not from the table, so the files can be deleted after the
// label was unregistered. An empty label does nothing, because the name without a label does not
// tell simulators apart.
void PlanMasterController::deleteVehicleTempPlanFiles(int vehicleId, const QString &label)
{
    const QString folder = tempFolderPath();
    if (label.isEmpty() || folder.isEmpty()) {
        return;
    }
    const QString base = QStringLiteral("%1_%2_%3").arg(sitlTempPrefix, sanitisedLabel(label)).arg(vehicleId);
    deletePlanAndThumbnail(QDir(folder).filePath(base + kPlanSuffix));
    deletePlanAndThumbnail(QDir(folder).filePath(base + editorSuffix + kPlanSuffix));
}

// A temp plan without the edited suffix counts as a copy of what the vehicle holds and can be
// fetched again. Edited files are spared because they carry changes that exist nowhere else.
void PlanMasterController::removeAllVehicleTempPlansInSync()
{
    for (const QString &path : tempPlanListing()) {
        if (!QFileInfo(path).completeBaseName().endsWith(editorSuffix)) {
            qCDebug(PlanMasterControllerLog) << "Removing local vehicle temp plan in sync with vehicle" << path;
            deletePlanAndThumbnail(path);
        }
    }
}

void PlanMasterController::removeVehicleTempPlansInSync(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // The listing goes by id alone, so plain files left under another serial number or label with
    // this id are removed too.
    for (const QString &path : tempPlanListing(vehicle->id())) {
        if (!QFileInfo(path).completeBaseName().endsWith(editorSuffix)) {
            qCDebug(PlanMasterControllerLog)
                << "Removing local vehicle temp plan in sync with vehicle" << vehicle->id() << path;
            deletePlanAndThumbnail(path);
        }
    }
}

// The counterpart of removeVehicleTempPlansInSync: it deletes the edited files and leaves the
// plain ones. Callers use it once the vehicle has reported its own plan; if an edited file stayed,
// _switchToManagerVehiclePlan would prefer it and bring the old edits back.
void PlanMasterController::_removeStaleEditedVehicleTempPlans(int vehicleId)
{
    for (const QString &path : tempPlanListing(vehicleId)) {
        if (QFileInfo(path).completeBaseName().endsWith(editorSuffix)) {
            qCDebug(PlanMasterControllerLog) << "Removing stale edited vehicle temp plan" << vehicleId << path;
            deletePlanAndThumbnail(path);
        }
    }
}

// ---- The editor and the manager vehicle's temp plan

void PlanMasterController::_setPlanEditContext(int context)
{
    if (context != _planEditContext) {
        _planEditContext = context;
        emit planEditContextChanged();
    }
}

// Derives the context from the file name alone, so it must run after _currentPlanFile has changed.
// With "vehicle_AB_3" open, manager vehicle 3 gives PlanEditVehicleTemp, while manager vehicle 4
// gives PlanEditOtherFile, just as a user's own plan does.
void PlanMasterController::_updatePlanEditContext()
{
    int context = PlanEditOtherFile;
    if (_currentPlanFile.isEmpty()) {
        context = PlanEditNone;
    } else {
        const QString base = QFileInfo(_currentPlanFile).completeBaseName();
        const int id = vehicleTempPlanId(base);
        if (isVehicleTempPlanName(base) && id >= 0 && _managerVehicle && id == _managerVehicle->id()) {
            context = PlanEditVehicleTemp;
        }
    }
    _setPlanEditContext(context);
}

// Needs a manager vehicle; _switchToManagerVehiclePlan checks that before the call. The settings
// take the firmware and vehicle class, whereas the controller vehicle is given the types
// themselves.
void PlanMasterController::_mirrorManagerVehicleOffline()
{
    if (AppSettings *settings = SettingsManager::instance()->appSettings()) {
        settings->offlineEditingFirmwareClass()->setRawValue(ZvtMAVLink::firmwareClass(_managerVehicle->firmwareType()));
        settings->offlineEditingVehicleClass()->setRawValue(ZvtMAVLink::vehicleClass(_managerVehicle->vehicleType()));
    }
    _controllerVehicle->_offlineFirmwareTypeSettingChanged(_managerVehicle->firmwareType());
    _controllerVehicle->_offlineVehicleTypeSettingChanged(_managerVehicle->vehicleType());
}

void PlanMasterController::_switchToManagerVehiclePlan()
{
    if (_offline || !_realManagerVehicle()) {
        _rebuildPlanList();
        return;
    }
    _mirrorManagerVehicleOffline();
    // Plain copies go before a file is chosen, so after this step it is the edited twin that can
    // bring back an earlier state. A vehicle without unsent edits is shown from what it reports
    // and not from an old copy.
    removeAllVehicleTempPlansInSync();

    const QString tempPlan = _managerVehicleTempPlanPath();
    if (tempPlan.isEmpty()) {
        _showManagerVehiclePlanAndCache();
        _setEditorMatchesVehicle(true);
        _rebuildPlanList();
        emit planFileSwitched();
        return;
    }
    const QString edited = vehicleTempEditedPath(tempPlan);
    // The edited twin wins because it holds work that has not been sent.
    const QString file = !edited.isEmpty() && QFileInfo::exists(edited) ? edited : tempPlan;
    if (_managerVehicle->isSimulation()
        && QFileInfo(file).completeBaseName() == QStringLiteral("%1_%2").arg(sitlTempPrefix).arg(_managerVehicle->id())) {
        // A name from before the simulator's label was known: it cannot be told from another simulator's.
        deletePlanAndThumbnail(file);
    }
    if (QFileInfo::exists(file)) {
        // A loaded file leaves the match flag untouched, since edits in it may differ from the
        // vehicle. Below, where the vehicle's own plan is used, the flag is set to true.
        if (_tempPlanBelongsToVehicle(file, _managerVehicle)) {
            loadFromFile(file);
        } else {
            deletePlanAndThumbnail(file);
            _showManagerVehiclePlanAndCache();
        }
    } else {
        if (_managerVehicle->isSimulation() && (syncInProgress() || !_managerVehicle->initialPlanRequestComplete())) {
            _saveManagerVehicleTempPlan();
        } else {
            _showManagerVehiclePlanAndCache();
        }
        _setEditorMatchesVehicle(true);
    }
    _rebuildPlanList();
    emit planFileSwitched();
}

void PlanMasterController::_showManagerVehiclePlanAndCache()
{
    _showManagerVehiclePlan();
    if (_offline || !_realManagerVehicle()) {
        return;
    }
    const QString tempPlan = _managerVehicleTempPlanPath();
    // The copy is written if neither name exists. Writing a plain file next to an edited one would
    // leave two candidates for the same vehicle.
    if (!tempPlan.isEmpty() && !QFileInfo::exists(tempPlan) && !QFileInfo::exists(vehicleTempEditedPath(tempPlan))) {
        _saveManagerVehicleTempPlan();
    }
}

// Does nothing while another file is open, because the editor then holds the user's plan and
// storing it here would pass it off as the vehicle's. The thumbnail goes first since it shows the
// content that is about to be replaced, and the context is worked out again after the write.
void PlanMasterController::_saveManagerVehicleTempPlan()
{
    if (_flyView || _offline || !_realManagerVehicle() || _planEditContext == PlanEditOtherFile) {
        return;
    }
    const QString tempPlan = _managerVehicleTempPlanPath();
    if (tempPlan.isEmpty()) {
        return;
    }
    PlanLibraryHooks::instance()->removeThumbnail(tempPlan);
    (void)_writePlanFile(tempPlan, true, true);
    _updatePlanEditContext();
    _bumpAircraftPlanSlotPreviewRevision();
}

// Moves the open temp plan to its edited name at the first unsent change. Later calls stop early,
// because vehicleTempEditedPath gives an empty string for a name that is already edited.
void PlanMasterController::_markVehicleTempPlanEdited()
{
    if (_flyView || _loadingFromFile || !dirty() || _planEditContext != PlanEditVehicleTemp || _currentPlanFile.isEmpty()) {
        return;
    }
    const QString edited = vehicleTempEditedPath(_currentPlanFile);
    if (edited.isEmpty() || edited == _currentPlanFile) {
        return;
    }
    // QFile::rename does not overwrite, so an older edited file has to go first or the rename
    // below would fail.
    if (QFileInfo::exists(edited)) {
        deletePlanAndThumbnail(edited);
    }
    if (QFileInfo::exists(_currentPlanFile)) {
        // On failure the method returns before the current path changes, so the controller keeps
        // pointing at the file that is really there. The thumbnail follows after the plan itself
        // was renamed.
        if (!QFile::rename(_currentPlanFile, edited)) {
            qCWarning(PlanMasterControllerLog) << "Failed to mark vehicle temp plan as edited:" << _currentPlanFile;
            return;
        }
        PlanLibraryHooks::instance()->renameThumbnail(_currentPlanFile, edited);
    }
    _setCurrentPlanFile(edited);
    emit currentPlanFileChanged();
    _bumpAircraftPlanSlotPreviewRevision();
}

// The way back from _markVehicleTempPlanEdited, used when an upload has completed without error or
// further edits. A file that carries no marker is left alone, and as above the target is deleted
// first because the rename does not overwrite.
void PlanMasterController::_clearVehicleTempPlanEditedMarker()
{
    if (_flyView || _currentPlanFile.isEmpty()) {
        return;
    }
    const QString plain = vehicleTempPlainPath(_currentPlanFile);
    if (plain.isEmpty() || plain == _currentPlanFile) {
        return;
    }
    if (QFileInfo::exists(plain)) {
        deletePlanAndThumbnail(plain);
    }
    if (QFileInfo::exists(_currentPlanFile)) {
        if (!QFile::rename(_currentPlanFile, plain)) {
            qCWarning(PlanMasterControllerLog) << "Failed to clear edited marker on vehicle temp plan:" << _currentPlanFile;
            return;
        }
        PlanLibraryHooks::instance()->renameThumbnail(_currentPlanFile, plain);
    }
    _setCurrentPlanFile(plain);
    emit currentPlanFileChanged();
    _bumpAircraftPlanSlotPreviewRevision();
}

void PlanMasterController::_leaveVehicleTempPlan(Vehicle *previousVehicle)
{
    // Unsent edits of the vehicle that goes stay on disk under its edited name.
    if (!previousVehicle || previousVehicle == _controllerVehicle || _planEditContext != PlanEditVehicleTemp
        || !dirty()) {
        return;
    }
    // The path is built from the vehicle that goes, not from _managerVehicle, which may already be
    // the next one. The editor must still hold the old plan at this point, because that is what
    // gets written.
    const QString tempPlan = _vehicleTempPlanPath(previousVehicle);
    const QString edited = vehicleTempEditedPath(tempPlan);
    const QString target = edited.isEmpty() ? tempPlan : edited;
    // The plain copy is deleted so that the edited file alone stands for this vehicle when it is
    // selected again.
    if (target != tempPlan && QFileInfo::exists(tempPlan)) {
        deletePlanAndThumbnail(tempPlan);
    }
    if (!target.isEmpty()) {
        PlanLibraryHooks::instance()->removeThumbnail(target);
        (void)_writePlanFile(target, true, false);
    }
}

void PlanMasterController::loadActiveVehicleTempOrFromVehicle()
{
    if (_offline || !_realManagerVehicle()) {
        return;
    }
    const QString tempPlan = _managerVehicleTempPlanPath();
    // Just the plain name is tested. If only an edited file exists, _switchToManagerVehiclePlan
    // finds it, as it looks for that name first.
    if (tempPlan.isEmpty() || !QFileInfo::exists(tempPlan)) {
        if (_planEditContext == PlanEditOtherFile) {
            // The open file has to be let go before the switch: _saveManagerVehicleTempPlan
            // refuses to write while the context is PlanEditOtherFile. The context is updated
            // after the path is cleared, because it is derived from that path.
            _setCurrentPlanFile(QString());
            emit currentPlanFileChanged();
            _updatePlanEditContext();
            setDirty(false);
        }
        _switchToManagerVehiclePlan();
        return;
    }
    _setPlanEditContext(PlanEditVehicleTemp);
    loadFromFile(tempPlan);
}

// ---- One-shot uploads

PlanMasterController *PlanMasterController::_loadOneShotUpload(Vehicle *vehicle, const QString &filename,
                                                              PlanMasterController *requester, QObject *parent)
{
    // Ownership: the controller deletes itself when the upload completes or sendToVehicle refuses
    // it. Until sendToVehicle is called, the caller has to delete it on every early exit, as
    // sendPlanToVehicle does. A null result means it is already scheduled for deletion.
    auto *controller = new PlanMasterController(parent);
    controller->_requestingController = requester;
    controller->startStaticActiveVehicle(vehicle, true /* deleteWhenSendCompleted */);
    // A file that did not load would send an empty or half-loaded plan in place of the vehicle's.
    if (!controller->_loadFromFile(filename)) {
        qCWarning(PlanMasterControllerLog) << "sendPlanToVehicle: plan file not loaded, nothing sent" << filename;
        controller->deleteLater();
        return nullptr;
    }
    return controller;
}

void PlanMasterController::sendPlanToVehicle(Vehicle *vehicle, const QString &filename, PlanMasterController *requester)
{
    PlanMasterController *controller = _loadOneShotUpload(vehicle, filename, requester, nullptr);
    if (!controller) {
        return;
    }
    // No one is asked here: a plan the plan view would refuse, or ask about, is not sent.
    const QString refusal = controller->uploadRefusal();
    if (!refusal.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(tr("Plan %1 not sent: %2").arg(QFileInfo(filename).fileName(), refusal));
        controller->deleteLater();
        return;
    }
    controller->sendToVehicle();
}

// ---- Autosave

void PlanMasterController::_onSectionDirtyChanged()
{
    // Without an autosave timer there is nothing to schedule. Changes made by loading a file are
    // skipped too, since they come from the file and are no edits.
    if (_flyView || _loadingFromFile || !_autoSaveTimer) {
        return;
    }
    if (_currentPlanFile.isEmpty()) {
        // Once the change is complete: showing the vehicle's plan turns sections dirty and clean again in one go.
        QTimer::singleShot(0, this, &PlanMasterController::_bindUnsavedPlanToNewFile);
        return;
    }
    // Starting a running timer restarts it, so a series of edits leads to one save after the last
    // of them.
    _autoSaveTimer->start();
}

void PlanMasterController::_bindUnsavedPlanToNewFile()
{
    // Every condition is tested here because the call arrives later through the event loop and
    // things may have changed. If several calls are queued, the first one sets _currentPlanFile
    // and the rest return, so one new plan gets one file.
    if (_flyView || _loadingFromFile || !_currentPlanFile.isEmpty() || !containsItems() || !dirty()) {
        return;
    }
    const QString path = newTimestampedPlanFilePath();
    if (path.isEmpty()) {
        return;
    }
    _setCurrentPlanFile(path);
    emit currentPlanFileChanged();
    _updatePlanEditContext();
    (void)_writePlanFile(path, false, true);
    _rebuildPlanList();
    _autoSaveTimer->start();
}

void PlanMasterController::_autoSaveTimeout()
{
    // A transfer handles the sections one after another, so a save in the middle of a download
    // could store a mix of the old and the new plan.
    if (_loadingFromFile || _flyView || syncInProgress()) {
        return;
    }
    if (!_currentPlanFile.isEmpty() && dirty()) {
        saveToCurrent();
    }
}

// ---- Plan session file

QString PlanMasterController::_planSessionPath()
{
    const QString missions = PlanMasterControllerConstants::missionSavePath();
    return missions.isEmpty() ? QString() : QDir(missions).filePath(kSessionFileName);
}

// Falls back to false when there is no mission folder, no session file or no stored value, so a
// first start needs no special case.
bool PlanMasterController::_readPlanSession()
{
    const QString path = _planSessionPath();
    if (path.isEmpty()) {
        return false;
    }
    QSettings session(path, QSettings::IniFormat);
    session.beginGroup(kSessionGroup);
    return session.value(kCreatePlanOverwriteKey, false).toBool();
}

void PlanMasterController::setCreatePlanOverwriteDefault(bool overwrite)
{
    if (overwrite == _createPlanOverwriteDefault) {
        return;
    }
    _createPlanOverwriteDefault = overwrite;
    const QString path = _planSessionPath();
    // In the fly view the value changes in memory and the signal is still emitted, but the session
    // file stays as it is. The sync call writes the value at once instead of leaving that to a
    // later moment.
    if (!_flyView && !path.isEmpty()) {
        QSettings session(path, QSettings::IniFormat);
        session.beginGroup(kSessionGroup);
        session.setValue(kCreatePlanOverwriteKey, overwrite);
        session.endGroup();
        session.sync();
    }
    emit createPlanOverwriteDefaultChanged();
}
