/*
 * Runs the map cache's tasks against one SQLite file. Tiles holds every tile once, by its hash;
 * SetTiles links tiles to sets, so that sets can share them; TilesDownload queues what a set still
 * lacks. open and then createSchema come before any task, as the task methods take an open
 * connection for granted. runTask hands a task to its method, which answers through the task's
 * signals. Whoever deletes a tile must delete its rows in SetTiles too, because SQLite may give
 * the same id to a later tile.
 */
#include "ZvtTileCacheDatabase.h"

#include "UrlFactory.h"
#include "ZvtAppServices.h"
#include "ZvtCacheTile.h"
#include "ZvtCachedTileSet.h"
#include "ZvtCreateTileSetTask.h"
#include "ZvtDeleteTileSetTask.h"
#include "ZvtExportTileTask.h"
#include "ZvtFetchTileSetTask.h"
#include "ZvtFetchTileTask.h"
#include "ZvtGetTileDownloadListTask.h"
#include "ZvtImportTileTask.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPruneCacheTask.h"
#include "ZvtRenameTileSetTask.h"
#include "ZvtSaveTileTask.h"
#include "ZvtUpdateTileDownloadStateTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QQueue>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <atomic>
#include <initializer_list>

// The cache worker's category: this is its SQL side.
ZVT_LOGGING_CATEGORY(ZvtTileCacheDatabaseLog, "zvt.qtlocationplugin.zvttilecacheworker")

namespace {

// The tiles of one set that no other set uses (their one membership row is that set's); its one parameter is the
// set id. One pass over SetTiles, which has no index.
const QString kUniqueTilesOfSet = QStringLiteral(
    "SELECT tileID FROM SetTiles GROUP BY tileID HAVING COUNT(tileID) = 1 AND MAX(setID) = ?");

} // namespace

// Looks texts up in the context ZvtCacheWorker, not under this class's name, so translations of
// these messages must be filed there.
QString ZvtTileCacheDatabase::workerText(const char *text)
{
    return QCoreApplication::translate("ZvtCacheWorker", text);
}

// Prepares and runs a statement, binding the values to its question marks in order. Preparing
// discards the query's earlier result, so one query can serve several statements in turn, but not
// while its rows are still being read.
bool ZvtTileCacheDatabase::execBound(QSqlQuery &query, const QString &sql, std::initializer_list<QVariant> values)
{
    if (!query.prepare(sql)) {
        return false;
    }
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    return query.exec();
}

// For a statement that is prepared once and run many times: binding by position replaces the
// values of the last run, and the SQL is not parsed again.
bool ZvtTileCacheDatabase::execPrepared(QSqlQuery &query, std::initializer_list<QVariant> values)
{
    int index = 0;
    for (const QVariant &value : values) {
        query.bindValue(index++, value);
    }
    return query.exec();
}

// SQLite integers are signed 64-bit numbers, so the id is bound as one; an id with all bits set
// becomes -1.
QVariant ZvtTileCacheDatabase::idValue(quint64 id)
{
    return QVariant(static_cast<qint64>(id));
}

qint64 ZvtTileCacheDatabase::nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

ZvtTileCacheDatabase::ZvtTileCacheDatabase(TotalsListener listener)
    : _listener(std::move(listener))
{
}

// A Qt database connection belongs to the thread that made it, so the object has to be destroyed
// in the thread that opened it.
ZvtTileCacheDatabase::~ZvtTileCacheDatabase()
{
    close();
}

bool ZvtTileCacheDatabase::open(const QString &path)
{
    close();
    // Kept for createSchema, which may have to remove the file.
    _path = path;
    // Adding a connection under a name already in use would replace the other one, hence a new
    // name for each opening.
    _db = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueConnectionName(connectionName)));
    _db->setDatabaseName(path);
    // Connection options count only when they are set before open().
    _db->setConnectOptions(QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE"));
    return _db->open();
}

void ZvtTileCacheDatabase::close()
{
    if (!_db) {
        return;
    }
    // The name is saved first because removeDatabase comes last: Qt wants no QSqlDatabase object
    // or query left on a connection it removes.
    const QString name = _db->connectionName();
    _db->close();
    _db.reset();
    QSqlDatabase::removeDatabase(name);
}

QString ZvtTileCacheDatabase::uniqueConnectionName(const char *prefix)
{
    // Shared by all instances and atomic, so databases opened in different threads still get
    // different names, such as prefix-0 and prefix-1.
    static std::atomic<quint64> next{0};
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(next++);
}

bool ZvtTileCacheDatabase::isOpen() const
{
    return _db && _db->isOpen();
}

QString ZvtTileCacheDatabase::lastErrorText() const
{
    return _db ? _db->lastError().text() : QStringLiteral("no connection");
}

// Creates the tables that are lacking and leaves existing ones alone, so it can run on a new file
// and on one in use. The connection is a parameter, so it need not be the cache's own.
bool ZvtTileCacheDatabase::writeSchema(QSqlDatabase &db, bool withDefaultSet)
{
    struct Statement
    {
        const char *sql;
        const char *failure; // nullptr: the result does not count
    };
    static const Statement statements[] = {
        {"CREATE TABLE IF NOT EXISTS Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL UNIQUE, "
         "format TEXT NOT NULL, tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0)",
         "Map Cache SQL error (create Tiles db):"},
        {"CREATE INDEX IF NOT EXISTS hash ON Tiles ( hash, size, type ) ", nullptr},
        {"CREATE TABLE IF NOT EXISTS TileSets (setID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL UNIQUE, "
         "typeStr TEXT, topleftLat REAL DEFAULT 0.0, topleftLon REAL DEFAULT 0.0, bottomRightLat REAL DEFAULT 0.0, "
         "bottomRightLon REAL DEFAULT 0.0, minZoom INTEGER DEFAULT 3, maxZoom INTEGER DEFAULT 3, type INTEGER DEFAULT -1, "
         "numTiles INTEGER DEFAULT 0, defaultSet INTEGER DEFAULT 0, date INTEGER DEFAULT 0)",
         "Map Cache SQL error (create TileSets db):"},
        {"CREATE TABLE IF NOT EXISTS SetTiles (setID INTEGER, tileID INTEGER)", "Map Cache SQL error (create SetTiles db):"},
        {"CREATE TABLE IF NOT EXISTS TilesDownload (setID INTEGER, hash TEXT NOT NULL UNIQUE, type INTEGER, x INTEGER, "
         "y INTEGER, z INTEGER, state INTEGER DEFAULT 0)",
         "Map Cache SQL error (create TilesDownload db):"},
    };

    bool ok = db.isOpen();
    {
        QSqlQuery query(db);
        for (const Statement &statement : statements) {
            if (!ok) {
                break;
            }
            // The index has no failure text and may fail, as it only speeds up queries. A table
            // that cannot be made ends the loop at its next round.
            if (!query.exec(QLatin1String(statement.sql)) && statement.failure) {
                qCWarning(ZvtTileCacheDatabaseLog) << statement.failure << query.lastError().text();
                ok = false;
            }
        }
        if (ok && withDefaultSet) {
            if (!execBound(query, QStringLiteral("SELECT name FROM TileSets WHERE name = ?"), {QLatin1String(defaultSetName)})) {
                qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (Looking for default tile set):" << db.lastError().text();
            } else if (!query.next()) {
                // Reached only when no set has the default name, so a second run adds no second
                // default set.
                if (!execBound(query, QStringLiteral("INSERT INTO TileSets(name, defaultSet, date) VALUES(?, ?, ?)"),
                               {QLatin1String(defaultSetName), 1, nowSeconds()})) {
                    qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (Creating default tile set):" << db.lastError().text();
                    ok = false;
                }
            }
        }
    }
    return ok;
}

// createdNow decides what a failure costs: with true the file is deleted, so it must be passed
// only for a file that did not exist before this run. With false the file is kept and the failure
// is logged as critical.
bool ZvtTileCacheDatabase::createSchema(bool withDefaultSet, bool createdNow)
{
    const bool ok = isOpen() && writeSchema(*_db, withDefaultSet);
    if (ok) {
        return true;
    }
    if (createdNow) {
        // Nothing but what this run just wrote is in it.
        close();
        // The connection has to be closed by now, since Windows does not remove a file that is
        // open.
        if (QFile::exists(_path) && !QFile::remove(_path)) {
            qCWarning(ZvtTileCacheDatabaseLog) << "Could not remove the new cache database" << _path;
        }
    } else {
        qCCritical(ZvtTileCacheDatabaseLog) << "The map cache database" << _path
                                          << "cannot be used; it is kept as it is and the map cache stays off";
    }
    return false;
}

// Between beginBatch and endBatch many saved tiles share one commit, which is far quicker than a
// commit for each. SQLite does not nest transactions, so tasks that begin and commit their own do
// not belong in a batch.
bool ZvtTileCacheDatabase::beginBatch()
{
    return isOpen() && _db->transaction();
}

// A failed commit can leave the transaction open. The rollback gives up the batch's tiles and lets
// a later batch begin.
void ZvtTileCacheDatabase::endBatch()
{
    if (isOpen() && !_db->commit()) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (commit saved tiles):" << _db->lastError().text();
        (void)_db->rollback();
    }
}

// Each cast relies on type() naming the task's real class, so a new kind of task needs its own
// branch here. The methods emit their answers before this call returns. A reset has no branch: it
// is done by calling reset(), and a reset task given here is only logged.
void ZvtTileCacheDatabase::runTask(ZvtMapTask *task)
{
    switch (task->type()) {
    // Opening the file and making the tables are done by open and createSchema, which leaves
    // nothing to do for this task.
    case ZvtMapTask::taskInit:
        break;
    case ZvtMapTask::taskCacheTile:
        _saveTile(static_cast<ZvtSaveTileTask *>(task));
        break;
    case ZvtMapTask::taskFetchTile:
        _fetchTile(static_cast<ZvtFetchTileTask *>(task));
        break;
    case ZvtMapTask::taskFetchTileSets:
        _fetchTileSets(static_cast<ZvtFetchTileSetTask *>(task));
        break;
    case ZvtMapTask::taskCreateTileSet:
        _createTileSet(static_cast<ZvtCreateTileSetTask *>(task));
        break;
    case ZvtMapTask::taskGetTileDownloadList:
        _getTileDownloadList(static_cast<ZvtGetTileDownloadListTask *>(task));
        break;
    case ZvtMapTask::taskUpdateTileDownloadState:
        _updateTileDownloadState(static_cast<ZvtUpdateTileDownloadStateTask *>(task));
        break;
    case ZvtMapTask::taskDeleteTileSet:
        _deleteTileSet(static_cast<ZvtDeleteTileSetTask *>(task));
        break;
    case ZvtMapTask::taskRenameTileSet:
        _renameTileSet(static_cast<ZvtRenameTileSetTask *>(task));
        break;
    case ZvtMapTask::taskPruneCache:
        _pruneCache(static_cast<ZvtPruneCacheTask *>(task));
        break;
    case ZvtMapTask::taskExport:
        _exportSets(static_cast<ZvtExportTileTask *>(task));
        break;
    case ZvtMapTask::taskImport:
        _importSets(static_cast<ZvtImportTileTask *>(task));
        break;
    default:
        qCWarning(ZvtTileCacheDatabaseLog) << "given unhandled task type" << ZvtMapTask::typeName(task->type());
        break;
    }
}

// Takes one more than the larger of the remembered id and the highest id in the table: with 7
// remembered and 5 the highest set left, the next is 8. The table counts too, as a file may carry
// no remembered id yet. A query that fails counts as 0.
quint64 ZvtTileCacheDatabase::nextSetId()
{
    // The file remembers the highest id it ever gave (SQLite would give a deleted set's id again): a late
    // reply for a deleted set can never be taken for a newer one.
    QSqlQuery query(*_db);
    const qint64 given = query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toLongLong() : 0;
    const qint64 highest = query.exec(QStringLiteral("SELECT MAX(setID) FROM TileSets")) && query.next() ? query.value(0).toLongLong() : 0;
    return static_cast<quint64>(qMax(given, highest)) + 1;
}

void ZvtTileCacheDatabase::noteSetId(quint64 setID)
{
    QSqlQuery query(*_db);
    const qint64 given = query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toLongLong() : 0;
    // user_version is a 32-bit field; a set id beyond it (never made here) is not remembered.
    if (static_cast<qint64>(setID) > given && setID <= quint64(std::numeric_limits<qint32>::max())) {
        // A number of our own, not text from a file.
        (void)query.exec(QStringLiteral("PRAGMA user_version = %1").arg(setID));
    }
}

// Asks the database once and keeps the answer until reset() forgets it; all bits set means not
// known yet. When no default set is found the answer is 1, but that is not kept, so the next call
// looks again.
quint64 ZvtTileCacheDatabase::defaultSetId()
{
    if (_defaultSetId != std::numeric_limits<quint64>::max()) {
        return _defaultSetId;
    }
    QSqlQuery query(*_db);
    if (query.exec(QStringLiteral("SELECT setID FROM TileSets WHERE defaultSet = 1")) && query.next()) {
        _defaultSetId = query.value(0).toULongLong();
        return _defaultSetId;
    }
    return 1;
}

// Stores a tile and links it to one set. The UNIQUE hash column does the check for duplicates:
// inserting a stored hash again fails, and the method ends there without a message.
void ZvtTileCacheDatabase::_saveTile(ZvtSaveTileTask *task)
{
    const ZvtCacheTile *tile = task->tile();
    QSqlQuery query(*_db);
    // A download's tile that comes after its set was deleted is not kept for it.
    if (tile->tileSet != ZvtCacheTile::noTileSet
        && !(execBound(query, QStringLiteral("SELECT 1 FROM TileSets WHERE setID = ?"), {idValue(tile->tileSet)}) && query.next())) {
        qCDebug(ZvtTileCacheDatabaseLog) << "No tile set" << tile->tileSet << "for HASH:" << tile->hash;
        return;
    }
    query.finish();
    if (!execBound(query, QStringLiteral("INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)"),
                   {tile->hash, tile->format, tile->img, static_cast<qint64>(tile->img.size()), tile->type, nowSeconds()})) {
        // Already stored under this hash.
        return;
    }
    // Has to be read before the query runs the next INSERT, which would replace it.
    const qint64 tileID = query.lastInsertId().toLongLong();
    // A tile that names no set goes to the default set, from which _pruneCache may later take it.
    const quint64 setID = tile->tileSet == ZvtCacheTile::noTileSet ? defaultSetId() : tile->tileSet;
    if (!execBound(query, QStringLiteral("INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)"), {tileID, idValue(setID)})) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (add tile into SetTiles):" << query.lastError().text();
    }
    qCDebug(ZvtTileCacheDatabaseLog) << "HASH:" << tile->hash;
}

// A hit is copied into a new tile that goes out with tileFetched. Nothing here deletes it, so
// without a receiver none is made. A miss is an ordinary answer, sent as an error; a query that
// fails looks the same to the receiver.
void ZvtTileCacheDatabase::_fetchTile(ZvtFetchTileTask *task)
{
    QSqlQuery query(*_db);
    if (execBound(query, QStringLiteral("SELECT tile, format, type FROM Tiles WHERE hash = ?"), {task->hash()}) && query.next()) {
        if (!task->hasTileReceiver()) {
            return;
        }
        auto *tile = new ZvtCacheTile;
        tile->hash = task->hash();
        tile->img = query.value(0).toByteArray();
        tile->format = query.value(1).toString();
        tile->type = query.value(2).toString();
        qCDebug(ZvtTileCacheDatabaseLog) << "(Found in DB) HASH:" << task->hash();
        emit task->tileFetched(tile);
        return;
    }
    qCDebug(ZvtTileCacheDatabaseLog) << "(NOT in DB) HASH:" << task->hash();
    emit task->error(task->type(), workerText("Tile not in cache database"));
}

// Sends one signal per set, the default set first and the others by name. Each set gets its totals
// before it is handed over, as this thread must not touch it afterwards.
void ZvtTileCacheDatabase::_fetchTileSets(ZvtFetchTileSetTask *task)
{
    QSqlQuery query(*_db);
    const QString sql = QStringLiteral("SELECT * FROM TileSets ORDER BY defaultSet DESC, name ASC");
    qCDebug(ZvtTileCacheDatabaseLog) << sql;
    if (!query.exec(sql)) {
        emit task->error(task->type(), workerText("No tile set in database"));
        return;
    }
    QThread *const guiThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    while (query.next()) {
        auto *set = new ZvtCachedTileSet(query.value(QStringLiteral("name")).toString());
        set->setId(query.value(QStringLiteral("setID")).toULongLong());
        set->setMapTypeStr(query.value(QStringLiteral("typeStr")).toString());
        set->setTopleftLat(query.value(QStringLiteral("topleftLat")).toDouble());
        set->setTopleftLon(query.value(QStringLiteral("topleftLon")).toDouble());
        set->setBottomRightLat(query.value(QStringLiteral("bottomRightLat")).toDouble());
        set->setBottomRightLon(query.value(QStringLiteral("bottomRightLon")).toDouble());
        set->setMinZoom(query.value(QStringLiteral("minZoom")).toInt());
        set->setMaxZoom(query.value(QStringLiteral("maxZoom")).toInt());
        // The default set holds tiles of every type: its type stays "Invalid".
        const QString type = UrlFactory::getProviderTypeFromQtMapId(query.value(QStringLiteral("type")).toInt());
        if (!type.isEmpty()) {
            set->setType(type);
        }
        set->setTotalTileCount(query.value(QStringLiteral("numTiles")).toUInt());
        set->setDefaultSet(query.value(QStringLiteral("defaultSet")).toInt() != 0);
        set->setCreationDate(QDateTime::fromSecsSinceEpoch(query.value(QStringLiteral("date")).toUInt()));
        _updateSetTotals(set);
        // An object can be moved only from the thread it lives in, so this happens here, after the
        // last setter and before the signal.
        if (guiThread) {
            set->moveToThread(guiThread);
        }
        emit task->tileSetFetched(set);
    }
}

// Works out how much of a set is saved, how large it will be when complete and how much of it no
// other set uses. For the default set the saved figures cover the whole cache, and the totals
// cover the tiles that only it uses.
void ZvtTileCacheDatabase::_updateSetTotals(ZvtCachedTileSet *set)
{
    if (set->defaultSet()) {
        refreshTotals();
        set->setSavedTileCount(_totals.totalCount);
        set->setSavedTileSize(_totals.totalSize);
        set->setTotalTileCount(_totals.defaultCount);
        set->setTotalTileSize(_totals.defaultSize);
        return;
    }
    QSqlQuery query(*_db);
    // The unary + keeps SQLite from fetching the tiles one by one through their key. It scans
    // instead, and the index on hash, size and type can serve that scan without reading the tile
    // images, as it holds the size and the row id.
    const QString savedSql = QStringLiteral(
        "SELECT COUNT(size), SUM(size) FROM Tiles WHERE +tileID IN (SELECT tileID FROM SetTiles WHERE setID = ?)");
    qCDebug(ZvtTileCacheDatabaseLog) << savedSql << set->id();
    if (!execBound(query, savedSql, {idValue(set->id())}) || !query.next()) {
        return;
    }
    set->setSavedTileCount(query.value(0).toUInt());
    set->setSavedTileSize(query.value(1).toULongLong());
    const quint64 expected = set->totalTileCount();
    const quint64 saved = set->savedTileCount();
    qCDebug(ZvtTileCacheDatabaseLog) << "Set" << set->id() << "Totals:" << saved << set->savedTileSize()
                                   << "Expected: " << expected << set->totalTilesSize();

    // The provider's typical size serves as the estimate until more than 10 tiles are saved; then
    // the set's own average does. With 1000 tiles expected and 20 saved in 400000 bytes, the
    // average is 20000 and the whole set is put at 20000000 bytes. A negative typical size becomes
    // 0 before the unsigned cast.
    quint64 average = static_cast<quint64>(qMax(UrlFactory::averageSizeForType(set->type()), 0));
    if (saved < expected) {
        if (saved > 10 && set->savedTileSize() != 0) {
            average = set->savedTileSize() / saved;
        }
        set->setTotalTileSize(expected * average);
    } else {
        // Nothing is left to estimate, so the real size is the total.
        set->setTotalTileSize(set->savedTileSize());
    }

    quint32 uniqueCount = 0;
    quint64 uniqueSize = 0;
    if (execBound(query, QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE +tileID IN (%1)").arg(kUniqueTilesOfSet),
                  {idValue(set->id())})
        && query.next()) {
        uniqueCount = query.value(0).toUInt();
        uniqueSize = query.value(1).toULongLong();
    }
    // When no saved tile is the set's alone, the figures tell what is still to come: 100 expected
    // and 30 saved give 70 tiles of average size. The comparison keeps the unsigned subtraction
    // from wrapping when more tiles are saved than expected.
    if (uniqueCount == 0) {
        const quint64 missing = expected > saved ? expected - saved : 0;
        set->setUniqueTileCount(static_cast<uint>(missing));
        set->setUniqueTileSize(average * missing);
    } else {
        set->setUniqueTileCount(uniqueCount);
        set->setUniqueTileSize(uniqueSize);
    }
}

// Writes the set's own row, then walks every tile of its area at every zoom level: a tile already
// cached is linked to the set, any other is queued for download. The row is written before the
// transaction starts, so undoing a failure takes both the rollback and _abandonTileSet. On success
// the set goes back with its id and totals filled in.
void ZvtTileCacheDatabase::_createTileSet(ZvtCreateTileSetTask *task)
{
    ZvtCachedTileSet *set = task->tileSet();
    const int mapId = UrlFactory::getQtMapIdFromProviderType(set->type());
    QSqlQuery query(*_db);
    const quint64 newID = nextSetId();
    if (!execBound(query,
                   QStringLiteral("INSERT INTO TileSets(setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, "
                                  "minZoom, maxZoom, type, numTiles, date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {idValue(newID), set->name(), set->mapTypeStr(), set->topleftLat(), set->topleftLon(), set->bottomRightLat(),
                    set->bottomRightLon(), set->minZoom(), set->maxZoom(), mapId, set->totalTileCount(), nowSeconds()})) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (add tileSet into TileSets):" << query.lastError().text();
        emit task->error(task->type(), workerText("Error saving tile set"));
        return;
    }
    const quint64 setID = query.lastInsertId().toULongLong();
    // Noted before the transaction begins, as a rollback would also take back the remembered id.
    noteSetId(setID);
    set->setId(setID);

    (void)_db->transaction();
    // Three statements prepared once and a single transaction keep large areas workable; otherwise
    // each tile would cost its own parsing and its own commit.
    QSqlQuery lookup(*_db);
    QSqlQuery link(*_db);
    QSqlQuery queue(*_db);
    const bool prepared = lookup.prepare(QStringLiteral("SELECT tileID FROM Tiles WHERE hash = ?"))
                          && link.prepare(QStringLiteral("INSERT OR IGNORE INTO SetTiles(tileID, setID) VALUES(?, ?)"))
                          && queue.prepare(QStringLiteral("INSERT OR IGNORE INTO TilesDownload(setID, hash, type, x, y, z, state) "
                                                          "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    bool ok = prepared;
    for (int z = set->minZoom(); ok && z <= set->maxZoom(); z++) {
        // Both ends of a range belong to it: columns 4 to 5 and rows 7 to 9 make 2 x 3 = 6 tiles.
        const ZvtTileSet range = UrlFactory::getTileCount(z, set->topleftLon(), set->topleftLat(), set->bottomRightLon(),
                                                          set->bottomRightLat(), set->type());
        for (int x = range.tileX0; ok && x <= range.tileX1; x++) {
            for (int y = range.tileY0; ok && y <= range.tileY1; y++) {
                // The hash under which the map looks the tile up: rectified for the GCJ-02 providers.
                const QString hash = mapId > 0 ? UrlFactory::getTileHash(mapId, x, y, z) : UrlFactory::getTileHash(set->type(), x, y, z);
                lookup.bindValue(0, hash);
                // 0 stands for not cached, as the ids SQLite hands out start at 1.
                const qint64 tileID = lookup.exec() && lookup.next() ? lookup.value(0).toLongLong() : 0;
                lookup.finish();
                // The tile is already stored, so the set only gains a membership and nothing is
                // downloaded again.
                if (tileID != 0) {
                    if (!execPrepared(link, {tileID, idValue(setID)})) {
                        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (add tile into SetTiles):" << link.lastError().text();
                    }
                    qCDebug(ZvtTileCacheDatabaseLog) << "Already Cached HASH:" << hash;
                } else if (!execPrepared(queue, {idValue(setID), hash, mapId, x, y, z, 0})) {
                    qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (add tile into TilesDownload):" << queue.lastError().text();
                    ok = false;
                }
            }
        }
    }
    if (!ok) {
        if (!prepared) {
            qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (add tile into TilesDownload):" << _db->lastError().text();
        }
        // Leaves no half-made set behind.
        lookup.finish();
        (void)_db->rollback();
        // The rollback took back the links and the queue, but the set's row was committed earlier
        // and has to be deleted separately.
        _abandonTileSet(setID);
        emit task->error(task->type(), workerText("Error creating tile set download list"));
        return;
    }
    (void)_db->commit();
    // Tiles linked above count as saved, so a set over an area already seen starts out partly
    // filled.
    _updateSetTotals(set);
    task->setTileSetSaved();
    emit task->tileSetSaved(set);
}

// Called with no transaction open, so each DELETE takes effect by itself. A failure is logged and
// the other tables are still cleaned. Tiles is left alone, as creating a set stores no tiles.
void ZvtTileCacheDatabase::_abandonTileSet(quint64 setID)
{
    QSqlQuery query(*_db);
    for (const char *sql : {"DELETE FROM SetTiles WHERE setID = ?", "DELETE FROM TilesDownload WHERE setID = ?",
                            "DELETE FROM TileSets WHERE setID = ?"}) {
        if (!execBound(query, QLatin1String(sql), {idValue(setID)})) {
            qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (remove failed tile set):" << query.lastError().text();
        }
    }
}

// Hands out up to count waiting tiles, those in state 0, and marks them as downloading so that the
// next call gives others: with 50 waiting and a count of 20, three calls give 20, 20 and 10. The
// list is sent even when it is empty. The tiles are allocated here and not deleted here, so they
// pass to the receiver.
void ZvtTileCacheDatabase::_getTileDownloadList(ZvtGetTileDownloadListTask *task)
{
    QQueue<ZvtTile *> tiles;
    QSqlQuery query(*_db);
    if (execBound(query, QStringLiteral("SELECT hash, type, x, y, z FROM TilesDownload WHERE setID = ? AND state = 0 LIMIT ?"),
                  {idValue(task->setID()), task->count()})) {
        while (query.next()) {
            auto *tile = new ZvtTile;
            tile->hash = query.value(0).toString();
            tile->type = UrlFactory::getProviderTypeFromQtMapId(query.value(1).toInt());
            tile->x = query.value(2).toInt();
            tile->y = query.value(3).toInt();
            tile->zoom = query.value(4).toInt();
            tiles.enqueue(tile);
        }
        // All rows have been read by now; the updates reuse this query, which would have ended the
        // SELECT early.
        query.finish();
        (void)_db->transaction();
        for (const ZvtTile *tile : std::as_const(tiles)) {
            if (!execBound(query, QStringLiteral("UPDATE TilesDownload SET state = ? WHERE setID = ? and hash = ?"),
                           {static_cast<int>(ZvtUpdateTileDownloadStateTask::StateDownloading), idValue(task->setID()), tile->hash})) {
                qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (set TilesDownload state):" << query.lastError().text();
            }
        }
        (void)_db->commit();
    }
    emit task->tileListFetched(tiles);
}

// A completed tile leaves the queue, so TilesDownload holds only what is not finished. For other
// states the hash "*" means all queued tiles of the set, for instance to put them back to waiting
// in one step. Completion is tested first, and there the hash is taken literally.
void ZvtTileCacheDatabase::_updateTileDownloadState(ZvtUpdateTileDownloadStateTask *task)
{
    QSqlQuery query(*_db);
    bool ok = false;
    if (task->state() == ZvtUpdateTileDownloadStateTask::StateComplete) {
        ok = execBound(query, QStringLiteral("DELETE FROM TilesDownload WHERE setID = ? AND hash = ?"),
                       {idValue(task->setID()), task->hash()});
    } else if (task->hash() == QLatin1String("*")) {
        ok = execBound(query, QStringLiteral("UPDATE TilesDownload SET state = ? WHERE setID = ?"),
                       {task->state(), idValue(task->setID())});
    } else {
        ok = execBound(query, QStringLiteral("UPDATE TilesDownload SET state = ? WHERE setID = ? AND hash = ?"),
                       {task->state(), idValue(task->setID()), task->hash()});
    }
    if (!ok) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Error:" << query.lastError().text();
    }
}

void ZvtTileCacheDatabase::_deleteTileSet(ZvtDeleteTileSetTask *task)
{
    _removeTileSet(task->setID());
    // Counted again before the signal, so the listener has the new figures by the time the set is
    // reported gone.
    refreshTotals();
    emit task->tileSetDeleted(task->setID());
}

// The order matters: SetTiles tells which tiles are this set's alone, so the tiles go first and
// the memberships last. A tile in sets 2 and 5 survives the removal of set 2 and from then on is
// unique to set 5.
void ZvtTileCacheDatabase::_removeTileSet(quint64 id)
{
    QSqlQuery query(*_db);
    const QVariant setID = idValue(id);
    (void)_db->transaction();
    (void)execBound(query, QStringLiteral("DELETE FROM Tiles WHERE tileID IN (%1)").arg(kUniqueTilesOfSet), {setID});
    (void)execBound(query, QStringLiteral("DELETE FROM TilesDownload WHERE setID = ?"), {setID});
    (void)execBound(query, QStringLiteral("DELETE FROM TileSets WHERE setID = ?"), {setID});
    (void)execBound(query, QStringLiteral("DELETE FROM SetTiles WHERE setID = ?"), {setID});
    (void)_db->commit();
}

// Names are UNIQUE, so a name that another set has makes the update fail and is answered with an
// error. Success sends no signal from here.
void ZvtTileCacheDatabase::_renameTileSet(ZvtRenameTileSetTask *task)
{
    QSqlQuery query(*_db);
    if (!execBound(query, QStringLiteral("UPDATE TileSets SET name = ? WHERE setID = ?"), {task->newName(), idValue(task->setID())})) {
        emit task->error(task->type(), workerText("Error renaming tile set"));
    }
}

// Frees roughly the task's amount of bytes by deleting the oldest tiles that only the default set
// uses; a tile that any other set uses is left alone. One task takes at most maxTilesPerTask
// tiles, so a large amount can need several.
void ZvtTileCacheDatabase::_pruneCache(ZvtPruneCacheTask *task)
{
    QSqlQuery query(*_db);
    if (!execBound(query,
                   QStringLiteral("SELECT tileID, size, hash FROM Tiles WHERE tileID IN (%1) ORDER BY date ASC, tileID ASC LIMIT ?")
                       .arg(kUniqueTilesOfSet),
                   {idValue(defaultSetId()), ZvtPruneCacheTask::maxTilesPerTask})) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (select tiles to prune):" << query.lastError().text();
        return;
    }
    QList<qint64> tileIDs;
    // Capped before the cast: a huge unsigned amount would turn negative, and the loop below would
    // then take nothing.
    qint64 remaining = static_cast<qint64>(qMin<quint64>(task->amount(), std::numeric_limits<qint64>::max()));
    // Takes tiles until the amount is exceeded. For 1000 bytes and tiles of 400 the rest goes 600,
    // 200, -200, so three tiles are taken and 1200 bytes freed. A rest of exactly 0 still takes
    // one more tile.
    while (remaining >= 0 && query.next()) {
        tileIDs.append(query.value(0).toLongLong());
        remaining -= query.value(1).toLongLong();
        qCDebug(ZvtTileCacheDatabaseLog) << "HASH:" << query.value(2).toString();
    }
    query.finish();

    // A tile and its memberships go together, so a later tile with a reused id starts in no set.
    bool ok = _db->transaction();
    // Stops at the first failure, and the rollback below then brings back the tiles deleted before
    // it.
    for (qsizetype i = 0; ok && i < tileIDs.size(); i++) {
        ok = execBound(query, QStringLiteral("DELETE FROM SetTiles WHERE tileID = ?"), {tileIDs[i]})
             && execBound(query, QStringLiteral("DELETE FROM Tiles WHERE tileID = ?"), {tileIDs[i]});
    }
    if (ok) {
        ok = _db->commit();
    }
    if (!ok) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Map Cache SQL error (prune tiles):" << _db->lastError().text() << query.lastError().text();
        (void)_db->rollback();
    }
    emit task->pruned();
}

// Drops the tables and makes them again with a fresh default set. user_version is no table and
// survives, so nextSetId goes on above the ids given before.
bool ZvtTileCacheDatabase::reset()
{
    // Forgotten first, because the new default set may get another id than the old one.
    _defaultSetId = std::numeric_limits<quint64>::max();
    {
        QSqlQuery query(*_db);
        for (const char *sql : {"DROP TABLE Tiles", "DROP TABLE TileSets", "DROP TABLE SetTiles", "DROP TABLE TilesDownload"}) {
            (void)query.exec(QLatin1String(sql));
        }
    }
    // The file was there before this call, so createdNow is false and a failure does not delete
    // it.
    return createSchema(true, false);
}

// Counts the whole cache and the part only the default set uses, then calls the listener in the
// same thread. A query that fails leaves the earlier figures in place. For an empty table SUM
// gives NULL, which reads as 0.
void ZvtTileCacheDatabase::refreshTotals()
{
    QSqlQuery query(*_db);
    const QString totalSql = QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles");
    qCDebug(ZvtTileCacheDatabaseLog) << totalSql;
    if (query.exec(totalSql) && query.next()) {
        _totals.totalCount = query.value(0).toUInt();
        _totals.totalSize = query.value(1).toULongLong();
    }
    const QString defaultSql = QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE +tileID IN (%1)").arg(kUniqueTilesOfSet);
    qCDebug(ZvtTileCacheDatabaseLog) << defaultSql;
    if (execBound(query, defaultSql, {idValue(defaultSetId())}) && query.next()) {
        _totals.defaultCount = query.value(0).toUInt();
        _totals.defaultSize = query.value(1).toULongLong();
    }
    if (_listener) {
        _listener(_totals);
    }
}

// Deletes cached tiles whose bytes equal the image stored in the resource. The settings key is
// written before the work starts, so the cleanup is tried once per settings store, whatever comes
// of it.
void ZvtTileCacheDatabase::deleteBingNoTileTiles()
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    if (settings->value(QLatin1String(deleteBingNoTileTilesKey), false).toBool()) {
        return;
    }
    settings->setValue(QLatin1String(deleteBingNoTileTilesKey), true);

    QFile file{QString::fromLatin1(bingNoTileResource)};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(ZvtTileCacheDatabaseLog) << "Failed to Open File" << file.fileName() << ":" << file.errorString();
        return;
    }
    const QByteArray noTileBytes = file.readAll();
    file.close();

    QSqlQuery query(*_db);
    // The length check in SQL means that only images of the right size are loaded, and just those
    // are compared byte by byte.
    if (!execBound(query, QStringLiteral("SELECT tileID, tile, hash FROM Tiles WHERE LENGTH(tile) = ?"),
                   {static_cast<qint64>(noTileBytes.size())})) {
        qCWarning(ZvtTileCacheDatabaseLog) << "query failed";
        return;
    }
    // The ids are collected first because the deletes below reuse the query that is reading the
    // rows.
    QList<qint64> tileIDs;
    while (query.next()) {
        if (query.value(1).toByteArray() == noTileBytes) {
            tileIDs.append(query.value(0).toLongLong());
            qCDebug(ZvtTileCacheDatabaseLog) << "HASH:" << query.value(2).toString();
        }
    }
    query.finish();
    for (const qint64 tileID : std::as_const(tileIDs)) {
        // Memberships go with the tile, as in pruning.
        if (!execBound(query, QStringLiteral("DELETE FROM Tiles WHERE tileID = ?"), {tileID})
            || !execBound(query, QStringLiteral("DELETE FROM SetTiles WHERE tileID = ?"), {tileID})) {
            qCWarning(ZvtTileCacheDatabaseLog) << "Delete failed";
        }
    }
}
