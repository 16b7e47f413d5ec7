/*
 * Turns calls from QML into tasks for the map engine and keeps the list of tile sets in step with
 * the answers. A call builds a task, connects its result signals to slots here and passes it to
 * _submit, which routes failures to taskError. A reload is the intricate path: running downloads
 * are set aside, the fetched sets arrive from another thread through a list under a mutex, and
 * queued calls list them here, tagged with a load number so that a newer reload wins.
 * startDownload uses the area, zoom range and estimates that updateForCurrentView stored, so that
 * call has to come first.
 */
#include "ZvtMapEngineManager.h"

#include "FlightMapSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "ZvtAppServices.h"
#include "ZvtCachedTileSet.h"
#include "ZvtCreateTileSetTask.h"
#include "ZvtDeleteTileSetTask.h"
#include "ZvtExportTileTask.h"
#include "ZvtFetchTileSetTask.h"
#include "ZvtImportTileTask.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapEngine.h"
#include "ZvtRenameTileSetTask.h"
#include "ZvtResetTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(ZvtMapEngineManagerLog, "zvt.qtlocation.qmlcontrol.zvtmapenginemanagerlog")

ZvtMapEngineManager::ZvtMapEngineManager()
    : QObject(QCoreApplication::instance())
    , _tileSets(new QmlObjectListModel(this))
{
    // Uncreatable, so QML can name the type to reach its ImportAction values but cannot make a
    // second manager.
    qmlRegisterUncreatableType<ZvtMapEngineManager>("Zavolta.ZvtMapEngineManager", 1, 0, "ZvtMapEngineManager",
                                                    QStringLiteral("Reference only"));
    (void)connect(ZvtMapEngine::instance(), &ZvtMapEngine::updateTotals, this, &ZvtMapEngineManager::_updateTotals);
}

ZvtMapEngineManager::~ZvtMapEngineManager()
{
    // No deferred deletion may come any more: the sets go now, with those still on their way here.
    QMutexLocker locker(&_arrivalsMutex);
    // The exchange empties the shared list under the lock; the sets are then deleted with the
    // mutex free.
    const QList<std::pair<quint64, ZvtCachedTileSet *>> arrivals = std::exchange(_arrivals, {});
    locker.unlock();
    for (const auto &arrival : arrivals) {
        delete arrival.second;
    }
    _clearTileSets(true);
    _endReload(true);
}

namespace {

// Guards the creation and the reading of s_manager.
QMutex s_managerMutex;
// A QPointer turns null when the manager is destroyed, so if the application object deletes it as
// its child, deleteManager finds null and does nothing.
QPointer<ZvtMapEngineManager> s_manager;

// Runs while the application object is still whole: the sets' network threads must end before it goes, not
// among its children after it (a thread's last events then crashed the process).
void deleteManager()
{
    QMutexLocker locker(&s_managerMutex);
    ZvtMapEngineManager *manager = s_manager.data();
    // Released before the delete because QMutex is not recursive: a call to instance() during the
    // destruction would otherwise block on this same thread.
    locker.unlock();
    delete manager;
}

} // namespace

ZvtMapEngineManager *ZvtMapEngineManager::instance()
{
    // Held while the constructor runs, so two threads cannot both make a manager; in turn, nothing
    // the constructor reaches may call instance().
    QMutexLocker locker(&s_managerMutex);
    if (!s_manager) {
        s_manager = new ZvtMapEngineManager();
        // Qt runs the post routine from the destructor of the application object, before QObject's
        // own destructor deletes the children.
        qAddPostRoutine(deleteManager);
    }
    return s_manager;
}

QString ZvtMapEngineManager::tileCountStr() const
{
    return ZvtAppServices::instance()->numberToString(tileCount());
}

QString ZvtMapEngineManager::tileSizeStr() const
{
    return ZvtAppServices::instance()->byteSizeToString(tileSize());
}

QString ZvtMapEngineManager::_elevationProviderType()
{
    SettingsManager *manager = SettingsManager::instance();
    FlightMapSettings *settings = manager ? manager->flightMapSettings() : nullptr;
    // Without a settings manager or map settings the name falls back to a fixed provider, so the
    // caller still gets a usable type.
    return settings ? settings->elevationMapProvider()->rawValue().toString() : QStringLiteral("Copernicus");
}

// The corners come longitude first: lon0/lat0 is the top left, lon1/lat1 the bottom right. Both
// zoom ends count: 3 to 5 adds up levels 3, 4 and 5. With minZoom above maxZoom the loop does not
// run, the image estimate stays zero and startDownload makes no image set.
void ZvtMapEngineManager::updateForCurrentView(double lon0, double lat0, double lon1, double lat1, int minZoom, int maxZoom,
                                               const QString &mapType)
{
    _topleftLat = lat0;
    _topleftLon = lon0;
    _bottomRightLat = lat1;
    _bottomRightLon = lon1;
    _minZoom = minZoom;
    _maxZoom = maxZoom;
    // Both estimates start from zero because the loop adds to them, and because the elevation one
    // must read zero while elevation is switched off.
    _imageSet = {};
    _elevationSet = {};
    for (int z = minZoom; z <= maxZoom; z++) {
        const ZvtTileSet set = UrlFactory::getTileCount(z, lon0, lat0, lon1, lat1, mapType);
        _imageSet.count += set.tileCount;
        _imageSet.size += set.tileSize;
    }
    if (_fetchElevation) {
        // Elevation is counted at the single level 1, the same level that startDownload gives to
        // the elevation set.
        const ZvtTileSet set = UrlFactory::getTileCount(1, lon0, lat0, lon1, lat1, _elevationProviderType());
        _elevationSet = {set.tileCount, set.tileSize};
    }
    emit tileCountChanged();
    emit tileSizeChanged();
    qCDebug(ZvtMapEngineManagerLog) << Q_FUNC_INFO << lat0 << lon0 << lat1 << lon1 << minZoom << maxZoom << mapType;
}

// The error signal is connected before the task is handed over, so a failure that comes at once is
// still reported.
bool ZvtMapEngineManager::_submit(ZvtMapTask *task)
{
    (void)connect(task, &ZvtMapTask::error, this, &ZvtMapEngineManager::taskError);
    return ZvtMapEngine::instance()->submitTask(task);
}

// The area comes from the stored view while zoom range and estimate are parameters: this lets the
// image set and the elevation set share one area but differ in levels and totals.
void ZvtMapEngineManager::_createTileSet(const QString &name, const QString &type, int minZoom, int maxZoom,
                                         const Estimate &estimate)
{
    // Made without a parent and handed to the task; it enters the list only when the task gives it
    // back through tileSetSaved.
    auto *set = new ZvtCachedTileSet(name);
    set->setType(type);
    set->setMapTypeStr(type);
    set->setTopleftLat(_topleftLat);
    set->setTopleftLon(_topleftLon);
    set->setBottomRightLat(_bottomRightLat);
    set->setBottomRightLon(_bottomRightLon);
    set->setMinZoom(minZoom);
    set->setMaxZoom(maxZoom);
    set->setTotalTileCount(static_cast<uint>(estimate.count));
    set->setTotalTileSize(estimate.size);
    auto *task = new ZvtCreateTileSetTask(set);
    (void)connect(task, &ZvtCreateTileSetTask::tileSetSaved, this, &ZvtMapEngineManager::_tileSetSaved);
    (void)_submit(task);
}

// Can queue two independent sets. With elevation on, the name "Area" gives "Area" for the images
// and "Area Elevation" for the heights; an empty image estimate does not stop the second one.
void ZvtMapEngineManager::startDownload(const QString &name, const QString &mapType)
{
    if (_imageSet.size > 0) {
        _createTileSet(name, mapType, _minZoom, _maxZoom, _imageSet);
    } else {
        qCWarning(ZvtMapEngineManagerLog) << Q_FUNC_INFO << "No Tiles to save";
    }
    // A map type that is itself an elevation provider gets no companion set.
    if (_fetchElevation && !UrlFactory::isElevation(UrlFactory::getQtMapIdFromProviderType(mapType))) {
        _createTileSet(name + QStringLiteral(" Elevation"), _elevationProviderType(), 1, 1, _elevationSet);
    }
}

void ZvtMapEngineManager::_tileSetSaved(ZvtCachedTileSet *tileSet)
{
    qCDebug(ZvtMapEngineManagerLog) << "New tile set saved (" << tileSet->name() << "). Starting download...";
    // The manager and the list entry are in place before the download starts, so a reload that
    // comes during the download finds the set in the list and can keep it.
    tileSet->setManager(this);
    _tileSets->append(tileSet);
    emit tileSetsChanged();
    tileSet->createDownloadTask();
}

// Empties the list and asks the cache for all sets again. Sets that are downloading are kept aside
// and matched by id when their stored copies arrive. A second call may come while the first is
// still running: with _loadCount raised from 1 to 2, the arrivals tagged 1 are thrown away and the
// end of load 1 leaves the kept sets to load 2.
void ZvtMapEngineManager::loadTileSets()
{
    if (!_tileSets->isEmpty()) {
        // Has to come before _clearTileSets, which cancels the download of whatever is still in
        // the list.
        _keepDownloads();
        _clearTileSets();
        emit tileSetsChanged();
    }
    // Sets of an earlier load still on their way would be listed twice.
    const quint64 load = ++_loadCount;
    auto *task = new ZvtFetchTileSetTask();
    // The sets wait in the arrivals, owned here, until this thread takes them: none on its way is lost at exit.
    (void)connect(task, &ZvtFetchTileSetTask::tileSetFetched, this, [this, load](ZvtCachedTileSet *tileSet) {
        {
            // This runs on the thread that emits the signal, so it touches nothing but the guarded
            // list. The inner block frees the mutex before the call to _takeArrivals is posted.
            QMutexLocker locker(&_arrivalsMutex);
            _arrivals.append({load, tileSet});
        }
        (void)QMetaObject::invokeMethod(this, &ZvtMapEngineManager::_takeArrivals, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // The worker disposes of the task after it has posted its last set, but a flush of deferred deletions (any
    // nested event loop) can take the task before those sets arrive: the reload ends behind them in the queue.
    (void)connect(task, &QObject::destroyed, this, [this, load] {
        (void)QMetaObject::invokeMethod(
            this,
            [this, load] {
                // Takes anything still waiting, so that the sets left in _keptDownloads afterwards
                // are those the cache did not return.
                _takeArrivals();
                // If a newer load has begun, the kept sets are waiting for its answers; ending
                // them here would stop downloads that are about to be listed again.
                if (load == _loadCount) {
                    _endReload();
                }
            },
            Qt::QueuedConnection);
    });
    (void)_submit(task);
}

void ZvtMapEngineManager::_keepDownloads()
{
    // A copy of the list, because removeAt changes the model's own list during the loop.
    const QList<QObject *> sets = _tileSets->objectList();
    for (QObject *object : sets) {
        auto *set = qobject_cast<ZvtCachedTileSet *>(object);
        // A set being deleted and the default set stay in the list and are disposed of by
        // _clearTileSets.
        if (set && set->downloading() && !set->deleting() && !set->defaultSet()) {
            (void)_tileSets->removeAt(_tileSets->indexOf(set));
            // Keyed by id, since the reload brings a new object for the same stored set and the id
            // is what the two share.
            _keptDownloads.insert(set->id(), set);
        }
    }
}

// Each arrival posts one call, but the first call to run takes everything that is waiting; the
// later ones then find an empty list and do nothing.
void ZvtMapEngineManager::_takeArrivals()
{
    QMutexLocker locker(&_arrivalsMutex);
    const QList<std::pair<quint64, ZvtCachedTileSet *>> arrivals = std::exchange(_arrivals, {});
    locker.unlock();
    for (auto [load, tileSet] : arrivals) {
        // A fetched set is known nowhere else yet: it can go at once.
        if (load != _loadCount) {
            delete tileSet;
            continue;
        }
        // A set downloading when the list was reloaded goes on: its object is listed again.
        if (ZvtCachedTileSet *kept = _keptDownloads.take(tileSet->id())) {
            // The fetched copy goes and the live object with its running download takes its place.
            // take() has also removed the entry, so what remains in the hash is still unmatched.
            delete tileSet;
            tileSet = kept;
        }
        _tileSetFetched(tileSet);
    }
}

void ZvtMapEngineManager::_endReload(bool now)
{
    // Copied and cleared first, so the hash no longer holds pointers to sets that are on their way
    // out.
    const QList<ZvtCachedTileSet *> gone = _keptDownloads.values();
    _keptDownloads.clear();
    for (ZvtCachedTileSet *set : gone) {
        set->setDeleting(true);
        set->setManager(nullptr);
        if (now) {
            delete set;
        } else {
            set->deleteLater();
        }
    }
}

void ZvtMapEngineManager::_clearTileSets(bool now)
{
    // The model is emptied before any set is touched, so it no longer lists objects that are being
    // cancelled and deleted.
    const QList<QObject *> sets = _tileSets->swapObjectList({});
    for (QObject *object : sets) {
        auto *set = qobject_cast<ZvtCachedTileSet *>(object);
        if (set) {
            set->cancelDownloadTask();
            // With deleteLater the set lives on until the event loop runs; without a manager it
            // has no way back to this object in that time.
            set->setManager(nullptr);
        }
        // Direct deletion is for the destructor, where no later event loop can be relied on.
        // Otherwise the deletion is deferred, as QML may still be using the object in the current
        // event.
        if (now) {
            delete object;
        } else {
            object->deleteLater();
        }
    }
}

// Also reached by kept sets that are listed again after a reload. The signal goes out once for
// each set, so the list fills step by step.
void ZvtMapEngineManager::_tileSetFetched(ZvtCachedTileSet *tileSet)
{
    if (tileSet->type() == QLatin1String("Invalid")) {
        tileSet->setMapTypeStr(QStringLiteral("Various"));
    }
    tileSet->setManager(this);
    _tileSets->append(tileSet);
    emit tileSetsChanged();
}

// Looks for the default set and stops at the first one. It shows the overall totals as its saved
// figures and the default figures as its own totals. If it is not listed, as during a reload, the
// numbers are dropped.
void ZvtMapEngineManager::_updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize)
{
    for (QObject *object : _tileSets->objectList()) {
        auto *set = qobject_cast<ZvtCachedTileSet *>(object);
        if (set && set->defaultSet()) {
            set->setSavedTileSize(totalsize);
            set->setSavedTileCount(totaltiles);
            set->setTotalTileCount(defaulttiles);
            set->setTotalTileSize(defaultsize);
            return;
        }
    }
}

// An exact, case-sensitive comparison with the listed sets; one that is still being saved or is
// kept aside during a reload is not seen.
bool ZvtMapEngineManager::findName(const QString &name) const
{
    for (const QObject *object : _tileSets->objectList()) {
        const auto *set = qobject_cast<const ZvtCachedTileSet *>(object);
        if (set && set->name() == name) {
            return true;
        }
    }
    return false;
}

// Returns the first free number, so gaps are filled: with 001 and 003 listed the answer is "Tile
// Set 003" minus one, "Tile Set 002". Three digits are a minimum width, so 1000 follows 999.
// Nothing is reserved: until a new set is saved and listed, a second call gives the same name.
QString ZvtMapEngineManager::getUniqueName() const
{
    for (int n = 1;; n++) {
        const QString name = QStringLiteral("Tile Set %1").arg(n, 3, 10, QLatin1Char('0'));
        if (!findName(name)) {
            return name;
        }
    }
}

// Deleting the default set resets the whole cache; any other set is deleted alone. In both cases
// the list changes only when the task answers, through _resetCompleted or _tileSetDeleted.
void ZvtMapEngineManager::deleteTileSet(ZvtCachedTileSet *tileSet)
{
    if (!tileSet) {
        return;
    }
    qCDebug(ZvtMapEngineManagerLog) << "Deleting tile set" << tileSet->name();
    if (tileSet->defaultSet()) {
        for (QObject *object : _tileSets->objectList()) {
            if (auto *set = qobject_cast<ZvtCachedTileSet *>(object)) {
                // The mark also makes _keepDownloads pass over these sets, so the reload after the
                // reset does not carry them into the new list.
                set->setDeleting(true);
            }
        }
        auto *task = new ZvtResetTask();
        (void)connect(task, &ZvtResetTask::resetCompleted, this, &ZvtMapEngineManager::_resetCompleted);
        (void)_submit(task);
        return;
    }
    // Marked before the task is queued, so a reload in the meantime does not keep this set as a
    // running download.
    tileSet->setDeleting(true);
    tileSet->cancelDownloadTask();
    // The task gets the id, not the pointer: the object may be replaced by a reload before the
    // answer comes, and _tileSetDeleted looks the set up again by id.
    auto *task = new ZvtDeleteTileSetTask(tileSet->id());
    (void)connect(task, &ZvtDeleteTileSetTask::tileSetDeleted, this, &ZvtMapEngineManager::_tileSetDeleted);
    (void)_submit(task);
}

// An id that is no longer listed is ignored. The loop ends right after the removal, because the
// indexes behind the removed entry have shifted.
void ZvtMapEngineManager::_tileSetDeleted(qulonglong setID)
{
    for (int i = 0; i < _tileSets->count(); i++) {
        auto *set = _tileSets->value<ZvtCachedTileSet *>(i);
        if (set && set->id() == setID) {
            (void)_tileSets->removeAt(i);
            set->setManager(nullptr);
            set->deleteLater();
            emit tileSetsChanged();
            return;
        }
    }
}

// A name already in the list gets a number: "Field" becomes "Field (1)", and if that is taken too,
// "Field (2)". The suffix is put on newName each time, so suffixes do not pile up.
void ZvtMapEngineManager::renameTileSet(ZvtCachedTileSet *tileSet, const QString &newName)
{
    if (!tileSet) {
        return;
    }
    QString name = newName;
    for (int n = 1; findName(name); n++) {
        name = QStringLiteral("%1 (%2)").arg(newName).arg(n);
    }
    qCDebug(ZvtMapEngineManagerLog) << "Renaming tile set" << tileSet->name() << "to" << name;
    // The listed name changes at once, without waiting for the task; of the task's signals only
    // error is connected here.
    tileSet->setName(name);
    (void)_submit(new ZvtRenameTileSetTask(tileSet->id(), name));
}

void ZvtMapEngineManager::selectAll()
{
    for (QObject *object : _tileSets->objectList()) {
        if (auto *set = qobject_cast<ZvtCachedTileSet *>(object)) {
            set->setSelected(true);
        }
    }
}

void ZvtMapEngineManager::selectNone()
{
    for (QObject *object : _tileSets->objectList()) {
        if (auto *set = qobject_cast<ZvtCachedTileSet *>(object)) {
            set->setSelected(false);
        }
    }
}

// Counted afresh on each call, so there is no counter to keep in step when sets are selected,
// deleted or reloaded.
int ZvtMapEngineManager::selectedCount() const
{
    int count = 0;
    for (const QObject *object : _tileSets->objectList()) {
        const auto *set = qobject_cast<const ZvtCachedTileSet *>(object);
        count += (set && set->selected()) ? 1 : 0;
    }
    return count;
}

// True means that the export was started, not that it is finished; the end is shown by ActionDone.
// An empty path or an empty selection gives false and leaves the action at ActionNone.
bool ZvtMapEngineManager::exportSets(const QString &path)
{
    setImportAction(ActionNone);
    if (path.isEmpty()) {
        return false;
    }
    QList<ZvtCachedTileSet *> sets;
    for (QObject *object : _tileSets->objectList()) {
        auto *set = qobject_cast<ZvtCachedTileSet *>(object);
        if (set && set->selected()) {
            sets.append(set);
        }
    }
    if (sets.isEmpty()) {
        return false;
    }
    // Set before the task is submitted, so that _actionCompleted finds out which action has ended.
    setImportAction(ActionExporting);
    auto *task = new ZvtExportTileTask(sets, path);
    (void)connect(task, &ZvtExportTileTask::actionCompleted, this, &ZvtMapEngineManager::_actionCompleted);
    (void)connect(task, &ZvtExportTileTask::actionProgress, this, &ZvtMapEngineManager::_actionProgressHandler);
    (void)_submit(task);
    return true;
}

// Returns true once the import is started; the new sets appear later, when _actionCompleted
// reloads the list. Without replacement, running downloads go on and survive that reload.
bool ZvtMapEngineManager::importSets(const QString &path)
{
    setImportAction(ActionNone);
    if (path.isEmpty()) {
        return false;
    }
    if (_importReplace) {
        // The sets of the cache go with it: their downloads end here, before the new file takes their place,
        // so that none of their tiles is saved into a set of the new file that happens to have the same id.
        for (QObject *object : _tileSets->objectList()) {
            auto *set = qobject_cast<ZvtCachedTileSet *>(object);
            if (set && set->downloading()) {
                // The mark also keeps the set out of _keepDownloads, so the reload after the
                // import cannot match it with an imported set by id.
                set->setDeleting(true);
            }
        }
    }
    setImportAction(ActionImporting);
    auto *task = new ZvtImportTileTask(path, _importReplace);
    (void)connect(task, &ZvtImportTileTask::actionCompleted, this, &ZvtMapEngineManager::_actionCompleted);
    (void)connect(task, &ZvtImportTileTask::actionProgress, this, &ZvtMapEngineManager::_actionProgressHandler);
    (void)_submit(task);
    return true;
}

void ZvtMapEngineManager::_actionProgressHandler(int percentage)
{
    if (percentage != _actionProgress) {
        _actionProgress = percentage;
        emit actionProgressChanged();
    }
}

void ZvtMapEngineManager::_actionCompleted()
{
    // Remembered because setImportAction overwrites it, and the reload below depends on which
    // action has ended.
    const ImportAction finished = _importAction;
    // A repeated completion stops here, so it does not start another reload.
    if (finished == ActionDone) {
        return;
    }
    setImportAction(ActionDone);
    // An export leaves the cache's list of sets as it was, so only an import needs the reload.
    if (finished == ActionImporting) {
        loadTileSets();
    }
}

// Puts the failure into errorMessage for QML and into the log. The import action is not changed
// here.
void ZvtMapEngineManager::taskError(ZvtMapTask::TaskType type, const QString &errorString)
{
    QString task;
    switch (type) {
    case ZvtMapTask::taskFetchTileSets:
        task = QStringLiteral("Fetch Tile Set");
        break;
    case ZvtMapTask::taskCreateTileSet:
        task = QStringLiteral("Create Tile Set");
        break;
    case ZvtMapTask::taskGetTileDownloadList:
        task = QStringLiteral("Get Tile Download List");
        break;
    case ZvtMapTask::taskUpdateTileDownloadState:
        task = QStringLiteral("Update Tile Download Status");
        break;
    case ZvtMapTask::taskDeleteTileSet:
        task = QStringLiteral("Delete Tile Set");
        break;
    case ZvtMapTask::taskReset:
        task = QStringLiteral("Reset Tile Sets");
        break;
    case ZvtMapTask::taskExport:
        task = QStringLiteral("Export Tile Sets");
        break;
    // Types without a case of their own, such as taskImport and taskRenameTileSet, get this
    // general name.
    default:
        task = QStringLiteral("Database Error");
        break;
    }
    // Both values go in with a single arg() call, so a "%1" or "%2" inside the error text is not
    // taken for a placeholder.
    const QString text = QStringLiteral("Error in task: %1\nError description:\n%2").arg(task, errorString);
    // The same text twice in a row gives no second signal, though it is logged again.
    if (text != _errorMessage) {
        _errorMessage = text;
        emit errorMessageChanged();
    }
    qCWarning(ZvtMapEngineManagerLog) << text;
}

void ZvtMapEngineManager::setImportAction(ImportAction action)
{
    if (action != _importAction) {
        _importAction = action;
        emit importActionChanged();
    }
}

// The estimate is not computed anew here: tileCount and tileSize follow at the next
// updateForCurrentView.
void ZvtMapEngineManager::setFetchElevation(bool fetchElevation)
{
    if (fetchElevation != _fetchElevation) {
        _fetchElevation = fetchElevation;
        emit fetchElevationChanged();
    }
}

void ZvtMapEngineManager::setImportReplace(bool importReplace)
{
    if (importReplace != _importReplace) {
        _importReplace = importReplace;
        emit importReplaceChanged();
    }
}

QString ZvtMapEngineManager::loadSetting(const QString &key, const QString &defaultValue)
{
    // The settings object is owned here and deleted on return.
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(settingsGroup));
    return settings->value(key, defaultValue).toString();
}

// The value is written out at the latest when the QSettings object is destroyed on return, so no
// sync() is needed.
void ZvtMapEngineManager::saveSetting(const QString &key, const QString &value)
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(settingsGroup));
    settings->setValue(key, value);
}

QStringList ZvtMapEngineManager::mapList()
{
    return UrlFactory::getProviderTypes();
}

QStringList ZvtMapEngineManager::elevationProviderList()
{
    return UrlFactory::getElevationProviderTypes();
}

// Takes the part before the first space, so "Bing Hybrid" gives "Bing"; a type without a space
// does not match the pattern and stays whole. Each provider appears once, in the order of its
// first type.
QStringList ZvtMapEngineManager::mapProviderList()
{
    static const QRegularExpression firstWord(QStringLiteral("^([^\\ ]*) (.*)$"));
    const QStringList elevation = UrlFactory::getElevationProviderTypes();
    QStringList providers;
    for (const QString &type : UrlFactory::getProviderTypes()) {
        // Elevation types are skipped here because elevationProviderList offers them separately.
        if (elevation.contains(type)) {
            continue;
        }
        const QString provider = QString(type).replace(firstWord, QStringLiteral("\\1"));
        if (!providers.contains(provider)) {
            providers.append(provider);
        }
    }
    return providers;
}

int ZvtMapEngineManager::maximumTileZoom(const QString &mapType)
{
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(mapType);
    return provider ? provider->maximumZoomLevel() : -1;
}

// The counterpart of mapProviderList: it gives the part after the first space, so "Bing Hybrid"
// gives "Hybrid". The provider is used as a regular expression found anywhere in the type: an
// empty one matches every type, an invalid one gives an empty list.
QStringList ZvtMapEngineManager::mapTypeList(const QString &provider)
{
    static const QRegularExpression typeWords(QStringLiteral("^([^\\ ]*) (.*)$"));
    const QRegularExpression match(provider);
    QStringList types;
    for (const QString &type : UrlFactory::getProviderTypes()) {
        if (!match.isValid() || !type.contains(match)) {
            continue;
        }
        const QString mapType = QString(type).replace(typeWords, QStringLiteral("\\2"));
        if (!types.contains(mapType)) {
            types.append(mapType);
        }
    }
    return types;
}
