// The plan library of the plan view: the list of plan files in the mission save folder, loading, uploading,
// importing, renaming and deleting them, new files from templates, the plan switch reminder, and the
// composition of plan thumbnails (drawn over map tiles on the thread pool).
#include "PlanMasterController.h"

#include "AppSettings.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MultiVehicleManager.h"
#include "PlanElementController.h"
#include "PlanLibraryHooks.h"
#include "PlanMasterControllerConstants.h"
#include "PlanThumbnailJobGuard.h"
#include "QmlObjectListModel.h"
#include "RallyPointController.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VisualMissionItem.h"
#include "ZvtAppServices.h"
#include "ZvtMAVLink.h"
#include "ZvtThreadStartHook.h"
#include "ZvtWorkerPool.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(PlanMasterControllerLog)

namespace {

// Dynamic property in which a debounce timer carries its thumbnail path, the same string as its
// key in _thumbnailTimers.
const char *const kThumbPathProperty = "thumbPath";
// Delay of the second start of the editor match timer in clearCurrentPlanFile().
constexpr int kClearFollowUpMs = 500;
constexpr double kMapSpanDegrees = 2.0;

// A path handed in by QML: a plain path or a file URL.
QString localPathOf(const QVariant &value)
{
    // A plain path makes a URL without the file scheme, so it falls through and is returned as
    // text. A QUrl that is not a local file gives an empty string, which the import skips.
    const QUrl url = value.toUrl();
    if (value.metaType().id() == QMetaType::QUrl || (url.isValid() && url.isLocalFile())) {
        return url.toLocalFile();
    }
    return value.toString();
}

QDateTime listTime(const QFileInfo &info)
{
    // Not every file system records a creation time; without one the last change counts.
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

// The vehicle and firmware types in a plan file's mission section; -1 for what cannot be read.
void readPlanTypes(const QString &path, int &vehicleType, int &firmwareType)
{
    // Set before anything can fail, so that each early return leaves both types unknown.
    vehicleType = firmwareType = -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QJsonDocument document;
    QString error;
    if (!JsonHelper::parseJsonBytes(file.readAll(), document, error) || !document.isObject()) {
        return;
    }
    const QJsonObject mission = document.object().value(QStringLiteral("mission")).toObject();
    if (mission.contains(QStringLiteral("vehicleType"))) {
        // The default also covers a value that is there but is no whole number.
        vehicleType = mission.value(QStringLiteral("vehicleType")).toInt(-1);
    }
    if (mission.contains(QStringLiteral("firmwareType"))) {
        firmwareType = mission.value(QStringLiteral("firmwareType")).toInt(-1);
    }
}

// The types of the plan files listed so far, with the size and time of the file they were read from: a list
// rebuilt after a save or a thumbnail reads only the files that changed, not the whole library.
struct PlanTypes {
    // No file has this size, so a new entry always differs from its file and is read on first use.
    qint64 size = -1;
    qint64 modified = 0;
    int vehicleType = -1;
    int firmwareType = -1;
};

// Keyed by absolute path and without a lock: it is reached only through _rebuildPlanList(), so
// that method must stay on one thread.
QHash<QString, PlanTypes> &planTypesCache()
{
    static QHash<QString, PlanTypes> cache;
    return cache;
}

PlanTypes cachedPlanTypes(const QFileInfo &info)
{
    PlanTypes &entry = planTypesCache()[info.absoluteFilePath()];
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // Either difference causes a new read. The stamp is stored whether or not the read succeeds,
    // so an unreadable file keeps its -1 types until its size or time changes.
    if (entry.size != info.size() || entry.modified != modified) {
        entry.size = info.size();
        entry.modified = modified;
        readPlanTypes(info.absoluteFilePath(), entry.vehicleType, entry.firmwareType);
    }
    return entry;
}

// Thumbnail files are written one at a time: a save on the GUI thread and a job's save of the same picture
// must not write it at once. stillWanted is asked under the lock.
bool saveThumbnailExclusive(const QImage &image, const QString &thumbnailPath,
                            const std::function<bool()> &stillWanted = {})
{
    // One lock for all controllers and jobs of the process. The stillWanted of a job takes the
    // guard's mutex while this one is held, so nobody may call this function with the guard's
    // mutex locked: the two orders could deadlock.
    static QMutex mutex;
    const QMutexLocker locker(&mutex);
    // A job may have waited here while a newer picture was written; asking now keeps the older one
    // from replacing it. The caller gets false, as for a failed save, and announces nothing.
    if (stillWanted && !stillWanted()) {
        return false;
    }
    return PlanLibraryHooks::instance()->saveThumbnail(image, thumbnailPath);
}

} // namespace

// ---- The plan list

void PlanMasterController::refreshPlanList()
{
    _rebuildPlanList();
}

void PlanMasterController::setPlanListShowAllVehicleTypes(bool show)
{
    if (show != _planListShowAllVehicleTypes) {
        _planListShowAllVehicleTypes = show;
        emit planListShowAllVehicleTypesChanged();
        _rebuildPlanList();
    }
}

void PlanMasterController::setPlanListShowExpanded(bool expanded)
{
    if (expanded != _planListShowExpanded) {
        _planListShowExpanded = expanded;
        emit planListShowExpandedChanged();
        _rebuildPlanList();
    }
}

void PlanMasterController::_rebuildPlanList()
{
    // The fly view keeps no list, so callers need not check before asking for a rebuild.
    if (_flyView || !_planListModel) {
        return;
    }
    _planListModel->clearAndDeleteContents();
    const QString folder = PlanMasterControllerConstants::missionSavePath();
    // Without a save folder the list is left empty, and the change is still announced.
    if (folder.isEmpty()) {
        emit planListModelChanged();
        return;
    }
    // -1 means no vehicle; the type filter below is then off and plans for every vehicle type are
    // listed.
    const int managerFirmwareType = _managerVehicle ? _managerVehicle->firmwareType() : -1;
    const int managerVehicleType = _managerVehicle ? _managerVehicle->vehicleType() : -1;

    // Each file's time is asked of the file system once, not at every comparison of the sort.
    QList<QPair<qint64, QFileInfo>> files;
    for (const QFileInfo &info :
         QDir(folder).entryInfoList({QStringLiteral("*.%1").arg(fileExtension())}, QDir::Files, QDir::Name)) {
        files.append({listTime(info).toMSecsSinceEpoch(), info});
    }
    // Newest first. The files arrive in name order and the sort is stable, so files with equal
    // times stay in name order.
    std::stable_sort(files.begin(), files.end(),
                     [](const QPair<qint64, QFileInfo> &a, const QPair<qint64, QFileInfo> &b) { return a.first > b.first; });

    // Empty when no plan file is open or the file does not exist; the isEditing test below checks
    // for that, or two unresolvable paths would count as equal.
    const QString currentCanonical = QFileInfo(_currentPlanFile).canonicalFilePath();
    // The shorter or longer limit depends on whether a real vehicle is connected, and applies only
    // to the collapsed list.
    const int limit = (_offline || !_realManagerVehicle()) ? planListLimitOffline : planListLimitWithVehicle;
    QList<QObject *> items;
    for (const QPair<qint64, QFileInfo> &file : std::as_const(files)) {
        const QFileInfo &info = file.second;
        // Collapsed, the entries past the limit are not shown: none is made for them.
        if (!_planListShowExpanded && items.count() >= limit) {
            break;
        }
        // Temporary plans of vehicles are not library entries. They are skipped after the limit
        // check, which counts made rows, so they use up none of it.
        if (isVehicleTempPlanName(info.completeBaseName())) {
            continue;
        }
        const PlanTypes types = cachedPlanTypes(info);
        const int vehicleType = types.vehicleType;
        const int firmwareType = types.firmwareType;
        // A type missing from the file (-1) matches any vehicle. With a vehicle of type 2 and
        // firmware 12, a file with 2 and -1 is listed, while one with 1 and 12 is not.
        if (!_planListShowAllVehicleTypes && managerVehicleType >= 0
            && !((vehicleType < 0 || vehicleType == managerVehicleType)
                 && (firmwareType < 0 || firmwareType == managerFirmwareType))) {
            continue;
        }
        PlanLibraryHooks::ListEntry entry;
        entry.filePath = info.absoluteFilePath();
        entry.fileName = info.fileName();
        entry.displayName = info.completeBaseName();
        entry.vehicleTypeName =
            vehicleType < 0 ? tr("Unknown type") : ZvtMAVLink::mavTypeToString(static_cast<MAV_TYPE>(vehicleType));
        entry.vehicleMavType = vehicleType;
        entry.firmwareType = firmwareType;
        entry.isEditing = !currentCanonical.isEmpty() && currentCanonical == info.canonicalFilePath();
        // The hook may decline to make a row; the file is then left out.
        if (QObject *item = PlanLibraryHooks::instance()->createListItem(entry, _planListModel)) {
            items.append(item);
        }
    }
    // The rows are handed over in one call, after the loop, so the model is not changed once for
    // each file.
    _planListModel->append(items);
    emit planListModelChanged();
}

// ---- Loading and uploading from the list

void PlanMasterController::loadPlanFromList(const QString &path)
{
    loadFromFile(path);
}

void PlanMasterController::uploadPlanFileToCurrentVehicle(const QString &path)
{
    // Only a plan that loaded completely, and that the checks of an upload let through, replaces the vehicle's.
    if (!_loadFromFile(path)) {
        return;
    }
    // Asked after the load, since the checks look at the plan now held by the controllers. A
    // refused plan stays open in the editor.
    const QString refusal = uploadRefusal();
    if (!refusal.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(tr("Plan %1 not sent: %2").arg(QFileInfo(path).fileName(), refusal));
        return;
    }
    sendToVehicle();
}

void PlanMasterController::uploadPlanFileToVehicle(int vehicleId, const QString &path)
{
    // An id that belongs to no connected vehicle is ignored.
    if (Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(vehicleId)) {
        sendPlanToVehicle(vehicle, path, this);
    }
}

PlanMasterController *PlanMasterController::preparePlanUpload(int vehicleId, const QString &path)
{
    Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(vehicleId);
    // Parented to this controller: QML holds it only until it is sent or discarded.
    return vehicle ? _loadOneShotUpload(vehicle, path, this, this) : nullptr;
}

void PlanMasterController::discardPlanUpload(PlanMasterController *upload)
{
    // Only an upload made by preparePlanUpload() qualifies: a child of this controller with the
    // one-shot flag. One that is already sending is left alone, since deleting it would cut the
    // transfer off. The deletion is deferred, so the caller's current use of the object can
    // finish.
    if (upload && upload->parent() == this && upload->_deleteWhenSendCompleted && !upload->_sendRunning) {
        upload->deleteLater();
    }
}

namespace {
PlanMasterController::UploadGuard &uploadGuard()
{
    // One guard for all controllers, made on first use, which avoids any dependence on the start
    // order of globals.
    static PlanMasterController::UploadGuard guard;
    return guard;
}
} // namespace

void PlanMasterController::setUploadGuard(UploadGuard guard)
{
    uploadGuard() = std::move(guard);
}

QString PlanMasterController::guardRefusal() const
{
    // With no guard set nothing is refused; an empty string means the upload may go on.
    return uploadGuard() ? uploadGuard()(this) : QString();
}

// Returns the first reason against an upload, or an empty string if there is none. The guard is
// asked first, then whether the plan is complete, then whether the vehicle can take it, so a user
// sees one reason at a time.
QString PlanMasterController::uploadRefusal() const
{
    const QString guarded = guardRefusal();
    if (!guarded.isEmpty()) {
        return guarded;
    }
    const QString verb = tr("Upload");
    switch (_missionController->readyForSaveState()) {
    case VisualMissionItem::NotReadyForSaveTerrain:
        return tr("Plan is waiting on terrain data from server for correct altitude values.");
    case VisualMissionItem::NotReadyForSaveData:
        return tr("Plan has incomplete items. Complete all items and %1 again.").arg(verb);
    default:
        break;
    }
    switch (_missionController->sendToVehiclePreCheck()) {
    case MissionController::SendToVehiclePreCheckStateOk:
        // The mission passes; the rally points can still refuse, and their answer, empty or not,
        // is the result.
        return _rallyPointController->altitudeRefusal();
    case MissionController::SendToVehiclePreCheckStateActiveMission:
        return tr("Current mission must be paused prior to uploading a new Plan");
    case MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch:
        return tr("This plan does not match the current vehicle type, forced upload may cause errors or abnormal behavior.");
    // Any remaining state is reported as having no vehicle, so a new state added to the pre-check
    // needs its own case here.
    default:
        return tr("No vehicle to upload to.");
    }
}

// ---- Import, rename, delete

QStringList PlanMasterController::planImportCheckConflicts(const QVariantList &paths) const
{
    const QString folder = PlanMasterControllerConstants::missionSavePath();
    if (folder.isEmpty()) {
        return {};
    }
    QStringList conflicts;
    for (const QVariant &value : paths) {
        // Only the file name counts, since an import puts each source directly into the save
        // folder whatever folder it came from.
        const QString name = QFileInfo(localPathOf(value)).fileName();
        if (!name.isEmpty() && QFileInfo::exists(QDir(folder).filePath(name))) {
            conflicts.append(name);
        }
    }
    return conflicts;
}

void PlanMasterController::importPlanFiles(const QVariantList &paths, bool overwriteAll, bool autoRename)
{
    const QString folder = PlanMasterControllerConstants::missionSavePath();
    if (folder.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(tr("Cannot import: mission save folder is not set."));
        return;
    }
    const QDir dir(folder);
    for (const QVariant &value : paths) {
        const QString source = localPathOf(value);
        if (source.isEmpty()) {
            continue;
        }
        const QFileInfo sourceInfo(source);
        QString destination = dir.filePath(sourceInfo.fileName());
        // Recorded before the write, because afterwards the destination exists in either case.
        const bool replacing = QFileInfo::exists(destination) && overwriteAll;
        // Tested anew for each source. If two sources from different folders are both called
        // a.plan, the second meets the copy of the first and is overwritten onto it, renamed or
        // skipped like any other conflict.
        if (QFileInfo::exists(destination) && !overwriteAll) {
            // With neither option set the existing file wins and the source is passed over without
            // a message.
            if (!autoRename) {
                continue;
            }
            const QString base = sourceInfo.completeBaseName();
            const QString suffix = sourceInfo.suffix();
            // Counts up to the first free name: with a.plan and a(2).plan present, the copy
            // becomes a(3).plan. Only the last suffix is split off, so x.y.plan becomes
            // x.y(2).plan.
            for (int n = 2; QFileInfo::exists(destination); n++) {
                destination = dir.filePath(suffix.isEmpty() ? QStringLiteral("%1(%2)").arg(base).arg(n)
                                                            : QStringLiteral("%1(%2).%3").arg(base).arg(n).arg(suffix));
            }
        }
        // Written beside the destination and renamed over it: a failed copy leaves the old file in place.
        QFile in(source);
        QSaveFile out(destination);
        QString error;
        if (!in.open(QIODevice::ReadOnly)) {
            error = in.errorString();
        } else {
            // Read completely before the output is opened, so nothing is written for a source that
            // cannot be opened.
            const QByteArray bytes = in.readAll();
            // A short write or a failed commit counts as an error too. Without a commit, QSaveFile
            // discards what it wrote when it goes out of scope.
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
                error = out.errorString();
            }
        }
        // One failed file is reported and the rest are still imported.
        if (!error.isEmpty()) {
            ZvtAppServices::instance()->showAppMessage(tr("Plan import error %1 : %2").arg(source, error));
            continue;
        }
        // The old picture shows the replaced plan. It goes before the copy, so that it cannot
        // remain beside the new plan if the source brings no picture.
        if (replacing) {
            PlanLibraryHooks::instance()->removeThumbnail(destination);
        }
        PlanLibraryHooks::instance()->copyThumbnail(source, destination);
    }
    // Once for the whole batch, which also covers files that were skipped or failed.
    _rebuildPlanList();
}

bool PlanMasterController::renamePlanFile(const QString &path, const QString &newBaseName)
{
    // A name, not a path: the file stays in its folder; and not a hidden file, which the library would not list.
    if (path.isEmpty() || newBaseName.isEmpty() || newBaseName.contains(QLatin1Char('/'))
        || newBaseName.contains(QLatin1Char('\\')) || newBaseName.startsWith(QLatin1Char('.'))) {
        return false;
    }
    const QFileInfo source(path);
    // The extension is always added, so the new name is expected without one: "field.old" keeps
    // its dot and gets the plan extension behind it.
    const QString target = source.absoluteDir().filePath(QStringLiteral("%1.%2").arg(newBaseName, fileExtension()));
    // An existing file is never replaced, and renaming a plan to its present name fails here as
    // well.
    if (QFileInfo::exists(target)) {
        return false;
    }
    // Resolved before the rename: afterwards the old path leads to no file and has no canonical
    // form to compare.
    const QString sourceCanonical = source.canonicalFilePath();
    const bool wasCurrent =
        !sourceCanonical.isEmpty() && sourceCanonical == QFileInfo(_currentPlanFile).canonicalFilePath();
    if (!QFile::rename(path, target)) {
        return false;
    }
    // Timers and jobs are keyed by the old thumbnail path. They are stopped before the picture
    // moves, so that no late job writes one under the old name.
    _cancelPlanThumbnail(path);
    PlanLibraryHooks::instance()->renameThumbnail(path, target);
    if (wasCurrent) {
        // The editor keeps its plan and follows the file, so the next save goes to the new name.
        _setCurrentPlanFile(target);
        emit currentPlanFileChanged();
    }
    _rebuildPlanList();
    return true;
}

bool PlanMasterController::deletePlanFile(const QString &path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QString base = QFileInfo(path).completeBaseName();
    // Refused only while that vehicle is connected. Offline, or when the name carries the id of
    // another vehicle, a temporary plan can be deleted like any other.
    if (!_offline && _realManagerVehicle() && isVehicleTempPlanName(base)
        && vehicleTempPlanId(base) == _managerVehicle->id()) {
        // The connected vehicle's own plan.
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    // Paths differ by case on this file system: only the very file is the current one.
    const bool isCurrent = !_currentPlanFile.isEmpty() && _samePlanPath(path, _currentPlanFile);
    // The comparison with the current file has to come before this, since a canonical path can
    // only be had while the file exists.
    if (!QFile::remove(path)) {
        return false;
    }
    _cancelPlanThumbnail(path);
    PlanLibraryHooks::instance()->removeThumbnail(path);
    if (isCurrent) {
        // The plan on screen goes with its file. It is emptied first, then unbound from the path,
        // and only then is the edit context worked out, from a state without a file.
        removeAll();
        _setCurrentPlanFile(QString());
        emit currentPlanFileChanged();
        // Bound to nothing now, so that the vehicle's plan may take the editor.
        _updatePlanEditContext();
        // With a real vehicle connected the editor moves on to its plan; otherwise nothing is
        // being edited.
        if (!_flyView && !_offline && _realManagerVehicle()) {
            _switchToManagerVehiclePlan();
        } else {
            _setPlanEditContext(PlanEditNone);
        }
    }
    _rebuildPlanList();
    return true;
}

// ---- New files and templates

QString PlanMasterController::newTimestampedPlanFilePath() const
{
    // Empty without a save folder, which both callers below take as a reason to write nothing.
    const QString folder = PlanMasterControllerConstants::missionSavePath();
    if (folder.isEmpty()) {
        return {};
    }
    // Local time to the second, year first, so that names sort by age. Two calls within the same
    // second give the same path.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_HHmmss"));
    return QDir(folder).filePath(QStringLiteral("%1.%2").arg(stamp, fileExtension()));
}

// Leaves the editor without a file, and empties the vehicle's temporary plan on disk if there is
// one. The plan items on screen are not removed here.
void PlanMasterController::clearCurrentPlanFile()
{
    if (_realManagerVehicle()) {
        const QString tempPlan = _managerVehicleTempPlanPath();
        // Only an existing file is emptied; clearing does not create one.
        if (!tempPlan.isEmpty() && QFileInfo::exists(tempPlan)) {
            // An empty plan of the vehicle with sections that load again (empty section objects would not):
            // started, so that its mission holds the settings item the mission section is written from.
            PlanMasterController empty(_managerVehicle);
            empty._missionController->start(true);
            QString error;
            // Written by a short-lived controller, so the plan of this one does not get into the
            // file. A failure is only logged and the clearing goes on.
            if (!empty._writePlanJson(tempPlan, error)) {
                qCWarning(PlanMasterControllerLog) << "Vehicle temp plan not cleared:" << tempPlan << error;
            }
        }
    }
    if (!_currentPlanFile.isEmpty()) {
        _setCurrentPlanFile(QString());
        emit currentPlanFileChanged();
    }
    _setPlanEditContext(PlanEditNone);
    // Starts the match timer a second time, 500 ms after the start below. Passing this as context
    // drops the call if the controller is destroyed in the meantime.
    QTimer::singleShot(kClearFollowUpMs, this, [this]() {
        if (!_flyView) {
            _editorMatchTimer->start();
        }
    });
    // Comes after the temporary file was emptied, so that anything read from it here is the
    // cleared plan.
    if (_realManagerVehicle()) {
        _mirrorManagerVehicleOffline();
    }
    if (!_flyView) {
        _editorMatchTimer->start();
    }
}

void PlanMasterController::_createTimestampedFileFromTemplate()
{
    const QString path = newTimestampedPlanFilePath();
    // A plan that could not be written stays dirty.
    if (!path.isEmpty() && _writePlanFile(path, true, true)) {
        setDirty(false);
        _setPlanEditContext(PlanEditOtherFile);
    }
    // Runs after a failed write too, so the list shows what is really in the folder.
    _rebuildPlanList();
}

void PlanMasterController::applyCreateNewOtherFileAfterClear()
{
    // Without a folder, or if the write fails, the plan stays dirty, the context is unchanged and
    // the list is not rebuilt.
    const QString path = newTimestampedPlanFilePath();
    if (!path.isEmpty() && _writePlanFile(path, true, true)) {
        setDirty(false);
        _setPlanEditContext(PlanEditOtherFile);
        _rebuildPlanList();
    }
}

// Decides where a plan made from a template goes. With overwrite set, it replaces what is being
// edited: the vehicle's temporary plan or the open file. In all other cases, including
// another-file context without a path, it gets a new timestamped file.
void PlanMasterController::finalizeCreatePlanFromTemplate(bool overwriteCurrentOtherFile)
{
    if (_planEditContext == PlanEditVehicleTemp) {
        if (overwriteCurrentOtherFile) {
            _saveManagerVehicleTempPlan();
            _rebuildPlanList();
        } else {
            _createTimestampedFileFromTemplate();
        }
    } else if (_planEditContext == PlanEditOtherFile && !_currentPlanFile.isEmpty() && overwriteCurrentOtherFile) {
        // Removed before the save, so that the picture of the former content is not shown for the
        // new plan.
        PlanLibraryHooks::instance()->removeThumbnail(_currentPlanFile);
        saveToCurrent();
        _rebuildPlanList();
    } else {
        _createTimestampedFileFromTemplate();
    }
}

// ---- Plan view session and the plan switch reminder

void PlanMasterController::planViewSessionStart()
{
    _rebuildPlanList();
    // The stored choice is read before the signal, so that QML finds the new value when it reacts.
    _createPlanOverwriteDefault = _readPlanSession();
    emit createPlanOverwriteDefaultChanged();
    // The reminder matters only when a file other than the vehicle's plan is being edited while
    // online.
    if (!_flyView && !_offline && _planEditContext == PlanEditOtherFile) {
        _checkPlanSwitchToActiveVehicle();
    }
}

void PlanMasterController::_checkPlanSwitchToActiveVehicle()
{
    // With no snooze the end is 0, which any current time has passed, so the question is asked.
    // During a snooze the user is not asked, and the remembered choice decides.
    if (QDateTime::currentMSecsSinceEpoch() >= _planSwitchSnoozeEnd) {
        emit promptPlanSwitchToActiveVehicle();
        return;
    }
    // Choice 1 switches without asking and clears the snooze, so it works once and the next check
    // asks again. Choice 2 does nothing here and stays in force until the snooze ends.
    if (_planSwitchChoice == 1) {
        _planSwitchSnoozeEnd = 0;
        _planSwitchChoice = 0;
        _performPlanSwitch();
    }
}

void PlanMasterController::applyPlanSwitchReminder(bool switchToVehicle, bool snooze3Min)
{
    if (snooze3Min) {
        _planSwitchSnoozeEnd = QDateTime::currentMSecsSinceEpoch() + planSwitchSnoozeMs;
        // 1 stands for switching and 2 for staying with the file; 0 means nothing is remembered.
        // _checkPlanSwitchToActiveVehicle() relies on these values.
        _planSwitchChoice = switchToVehicle ? 1 : 2;
    } else {
        _planSwitchSnoozeEnd = 0;
        _planSwitchChoice = 0;
    }
    // The choice takes effect now in any case; the snooze only governs later checks.
    if (switchToVehicle) {
        _performPlanSwitch();
    }
}

void PlanMasterController::_performPlanSwitch()
{
    removeAll();
    // Stopped before control returns to the event loop, so that a pending automatic save does not
    // fire on the plan just emptied.
    _autoSaveTimer->stop();
    if (!_currentPlanFile.isEmpty()) {
        _setCurrentPlanFile(QString());
        emit currentPlanFileChanged();
        _updatePlanEditContext();
    }
    // Emptying the plan is not an edit to be saved. The flag is cleared, and the file unbound,
    // before the vehicle's plan takes over.
    setDirty(false);
    _switchToManagerVehiclePlan();
}

// ---- Preview URLs

QString PlanMasterController::currentPlanPreviewUrl() const
{
    return PlanLibraryHooks::instance()->previewUrl(_currentPlanFile);
}

QString PlanMasterController::aircraftPlanSlotPreviewUrl() const
{
    if (_flyView || _offline || !_realManagerVehicle()) {
        return {};
    }
    const QString tempPlan = _managerVehicleTempPlanPath();
    if (tempPlan.isEmpty()) {
        return {};
    }
    // An edited copy takes precedence over the temporary plan, since it holds the user's later
    // changes.
    const QString edited = vehicleTempEditedPath(tempPlan);
    QString plan;
    if (!edited.isEmpty() && QFileInfo::exists(edited)) {
        plan = edited;
    } else if (QFileInfo::exists(tempPlan)) {
        plan = tempPlan;
    } else {
        return {};
    }
    const QString thumbnail = PlanLibraryHooks::instance()->thumbnailPath(plan);
    if (thumbnail.isEmpty()) {
        return {};
    }
    const QFileInfo thumbnailInfo(thumbnail);
    // The time in the query changes whenever the picture is rewritten, so QML sees a new URL and
    // does not show its cached image. A picture modified 5000 ms after the epoch ends in
    // "?t=5000". Without a picture the plan's own time is used.
    const QDateTime time = thumbnailInfo.exists() ? thumbnailInfo.lastModified() : QFileInfo(plan).lastModified();
    return QUrl::fromLocalFile(thumbnailInfo.absoluteFilePath()).toString()
        + QStringLiteral("?t=%1").arg(time.toMSecsSinceEpoch());
}

// ---- Thumbnails

void PlanMasterController::_schedulePlanThumbnailOf(const QString &planPath)
{
    _schedulePlanThumbnail(PlanLibraryHooks::instance()->thumbnailPath(planPath));
}

// Debounces per picture: starting a running timer begins its interval again. Calls at 0 and at t,
// with t below thumbnailDebounceMs, lead to one composition at t + thumbnailDebounceMs.
void PlanMasterController::_schedulePlanThumbnail(const QString &thumbnailPath)
{
    if (_flyView || thumbnailPath.isEmpty()) {
        return;
    }
    // Timers and generation counters share this absolute form of the path as key;
    // _cancelPlanThumbnail() has to build it the same way to find them.
    const QString key = QFileInfo(thumbnailPath).absoluteFilePath();
    QTimer *timer = _thumbnailTimers.value(key);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(thumbnailDebounceMs);
        timer->setProperty(kThumbPathProperty, key);
        _thumbnailTimers.insert(key, timer);
        (void)connect(timer, &QTimer::timeout, this, &PlanMasterController::_thumbnailTimerTimeout);
    }
    timer->start();
}

void PlanMasterController::_thumbnailTimerTimeout()
{
    // The timer is known only through the signal, so a direct call of this slot does nothing.
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer) {
        return;
    }
    const QString path = timer->property(kThumbPathProperty).toString();
    // Taken out before composing, so that a request arriving from here on gets a timer of its own
    // instead of this finished one.
    _thumbnailTimers.remove(path);
    _composeAndSavePlanThumbnailNow(path);
    // Deferred, because the timer is still emitting the signal that led here.
    timer->deleteLater();
}

void PlanMasterController::_composeAndSavePlanThumbnailNow(const QString &thumbnailPath)
{
    if (_flyView || thumbnailPath.isEmpty()) {
        return;
    }
    const QString path = QFileInfo(thumbnailPath).absoluteFilePath();
    PlanLibraryHooks *hooks = PlanLibraryHooks::instance();
    // The picture is drawn from the plan on screen: only the thumbnail of that plan's file.
    if (_currentPlanFile.isEmpty() || !_samePlanPath(path, hooks->thumbnailPath(_currentPlanFile))) {
        return;
    }
    if (!_offline && _realManagerVehicle()) {
        // The vehicle's tile shows the vehicle's plan only.
        const QString tempPlan = _managerVehicleTempPlanPath();
        // Gets this far only when the open file and the temporary plan share one thumbnail path;
        // the picture is then left to the temporary plan itself.
        if (_samePlanPath(path, hooks->thumbnailPath(tempPlan)) && !_samePlanPath(_currentPlanFile, tempPlan)) {
            return;
        }
    }
    const PlanLibraryHooks::ThumbnailDraft draft = hooks->draftThumbnail(_missionController);
    // A plan with nothing to draw keeps its present picture, and running jobs stay valid.
    if (!draft.hasContent) {
        return;
    }
    // A newer composition makes every older job of the picture drop its result, before anything is written.
    std::shared_ptr<std::atomic<qint64>> &counter = _thumbnailGenerations[path];
    // The counter is shared with the jobs, which keep it alive after its entry here is removed.
    if (!counter) {
        counter = std::make_shared<std::atomic<qint64>>(0);
    }
    // If a running job holds 3, this makes the counter 4 and the job drops its image at its next
    // check. Raising it after the save below would let that job write over the newer picture.
    const qint64 generation = ++(*counter);

    // The route alone is saved at once on this thread, so there is a picture while the map is
    // loading or if it never arrives.
    if (!draft.routeOnly.isNull() && saveThumbnailExclusive(draft.routeOnly, path)) {
        _notifyPlanThumbnailSaved(path);
    }
    // Without a render function, or when the plan spans too much for a map, the route picture is
    // the final one.
    if (draft.exceedsMapSpan || !draft.renderWithMap) {
        return;
    }
    _startPlanThumbnailJob(path, draft.renderWithMap, generation, false);
}

void PlanMasterController::_startPlanThumbnailJob(const QString &thumbnailPath, const MapRender &render,
                                                  qint64 generation, bool retry)
{
    const std::shared_ptr<std::atomic<qint64>> counter = _thumbnailGenerations.value(thumbnailPath);
    // Matters for the retry, which starts after a delay: by then the picture may be cancelled,
    // leaving no counter, or composed anew with a higher number.
    if (!counter || counter->load() != generation) {
        return;
    }
    // The job holds the guard and not this controller, which may be destroyed while it runs. It
    // reads the controller pointer only under the guard's mutex, and null means the controller is
    // gone.
    const std::shared_ptr<PlanThumbnailJobGuard> guard = _thumbnailGuard;
    // Off the global pool: the render waits on the map's servers.
    ZvtWorkerPool::instance()->start([guard, counter, render, thumbnailPath, generation, retry]() {
        ZvtThreadStartHook::run();
        const auto current = [&]() { return counter->load() == generation; };
        {
            // The lock covers the check alone. Held through the render, it would block everyone
            // else who needs the guard for as long as the download takes.
            const QMutexLocker locker(&guard->mutex);
            if (!guard->controller || !current()) {
                return;
            }
        }
        // Gives up the download once the controller is gone or a newer picture is due.
        const auto cancelled = [&]() {
            const QMutexLocker locker(&guard->mutex);
            return !guard->controller || !current();
        };
        const QImage image = render(cancelled);
        // Null after a failed or cancelled render. The first attempt asks for one more, provided
        // the picture is still wanted; the second gives up, and the route picture stays.
        if (image.isNull()) {
            if (retry) {
                return;
            }
            // The request is queued under the lock and runs on the controller's thread, because
            // timers and the generation map belong there. Qt drops it if the controller is
            // destroyed first.
            const QMutexLocker locker(&guard->mutex);
            if (PlanMasterController *controller = guard->controller; controller && current()) {
                (void)QMetaObject::invokeMethod(
                    controller,
                    [controller, thumbnailPath, render, generation]() {
                        controller->_retryPlanThumbnail(thumbnailPath, render, generation);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        const auto wanted = [&]() {
            const QMutexLocker locker(&guard->mutex);
            return guard->controller && current();
        };
        // wanted is called with the file lock held, right before the write, so a result that was
        // overtaken while waiting is not saved.
        if (!saveThumbnailExclusive(image, thumbnailPath, wanted)) {
            return;
        }
        // Checked again, since the controller may have gone or a newer composition begun during
        // the write. The method is called by name, so the string must follow any renaming, and the
        // method must stay known to the meta-object system.
        const QMutexLocker locker(&guard->mutex);
        if (guard->controller && current()) {
            (void)QMetaObject::invokeMethod(guard->controller, "_notifyPlanThumbnailSaved", Qt::QueuedConnection,
                                            Q_ARG(QString, thumbnailPath));
        }
    });
}

void PlanMasterController::_retryPlanThumbnail(const QString &thumbnailPath, const MapRender &render,
                                               qint64 generation)
{
    // Passes true for retry, so a failed picture is rendered at most twice for one generation. The
    // delay ends with the controller, which is the timer's context.
    QTimer::singleShot(thumbnailRetryMs, this, [this, thumbnailPath, render, generation]() {
        _startPlanThumbnailJob(thumbnailPath, render, generation, true);
    });
}

void PlanMasterController::_notifyPlanThumbnailSaved(const QString &savedThumbnailPath)
{
    _bumpPlanPreviewRevision();
    if (!_flyView && !_offline && _realManagerVehicle()) {
        const QString tempPlan = _managerVehicleTempPlanPath();
        if (!tempPlan.isEmpty()) {
            // Compared in canonical form, which is empty for a missing file. The vehicle's tile is
            // refreshed only when the saved picture is really its own, not at every save.
            const QString slot = QFileInfo(PlanLibraryHooks::instance()->thumbnailPath(tempPlan)).canonicalFilePath();
            const QString saved = QFileInfo(savedThumbnailPath).canonicalFilePath();
            if (!slot.isEmpty() && slot == saved) {
                _bumpAircraftPlanSlotPreviewRevision();
            }
        }
    }
    _rebuildPlanList();
}

void PlanMasterController::_flushPendingThumbnails()
{
    // A copy of the keys, because the loop removes entries from the map it came from.
    const QStringList pending = _thumbnailTimers.keys();
    for (const QString &path : pending) {
        if (QTimer *timer = _thumbnailTimers.take(path)) {
            timer->stop();
            timer->deleteLater();
        }
        // The route picture is written before this returns; the version with the map is only
        // started and finishes later on the worker pool.
        _composeAndSavePlanThumbnailNow(path);
    }
}

void PlanMasterController::_cancelPlanThumbnail(const QString &planPath)
{
    if (planPath.isEmpty()) {
        return;
    }
    const QString thumbnail = PlanLibraryHooks::instance()->thumbnailPath(planPath);
    if (thumbnail.isEmpty()) {
        return;
    }
    const QString key = QFileInfo(thumbnail).absoluteFilePath();
    // Taking the timer out of the map lets a later request for the same path make a new one.
    if (QTimer *timer = _thumbnailTimers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
    // A running job of the old name drops its result rather than write a picture of a plan that is gone.
    if (const std::shared_ptr<std::atomic<qint64>> counter = _thumbnailGenerations.take(key)) {
        // A running job still shares this counter and sees the change. A later composition of the
        // same path starts a new counter at 0, so its first generation, 1, cannot make a job
        // holding the old counter valid again.
        ++(*counter);
    }
}

bool PlanMasterController::_samePlanPath(const QString &a, const QString &b)
{
    // Two empty paths are not the same plan: no open file never matches a missing path.
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // Canonical paths resolve links and ".." but exist only for existing files. If either is
    // missing, the absolute paths are compared as text, so a link is then not recognised as its
    // target.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty()) {
        return canonicalA == canonicalB;
    }
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
