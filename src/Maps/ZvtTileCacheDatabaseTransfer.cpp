// Tile-set files of ZvtTileCacheDatabase: export into a new file of the cache's schema, merge of such a file
// into the cache, and replacement of the cache by one. Every value read from a file is bound, never put into
// the SQL text.

#include "ZvtTileCacheDatabase.h"

#include "UrlFactory.h"
#include "ZvtExportTileTask.h"
#include "ZvtImportTileTask.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <cstdio>

ZVT_LOGGING_CATEGORY(ZvtTileCacheTransferLog, "zvt.qtlocationplugin.zvttilecacheworker")

namespace {

// Leaves setID out, so the export file numbers its sets itself; _exportInto() reads the number
// back and links the tiles to it.
const QString kInsertSet = QStringLiteral(
    "INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, type, "
    "numTiles, defaultSet, date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// Names setID, because the merge takes the number from nextSetId(). Values are bound by position,
// so the column order here and the value list in _mergeFrom() must change together.
const QString kInsertSetWithId = QStringLiteral(
    "INSERT INTO TileSets(setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, type, "
    "numTiles, defaultSet, date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertTile = QStringLiteral("INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)");
const QString kFindTile = QStringLiteral("SELECT tileID FROM Tiles WHERE hash = ?");
const QString kLinkTile = QStringLiteral("INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
// Every tile of one set, its type as stored (provider text or number).
const QString kTilesOfSet = QStringLiteral(
    "SELECT A.hash, A.format, A.tile, A.type FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID WHERE B.setID = ?");

// Compares canonical paths, so links and relative spellings of one file are recognised. A file
// that does not exist has an empty canonical path; without the isEmpty() test two missing files
// would count as the same one.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The tile statements of one receiving database, prepared once per set.
struct TileWriter
{
    explicit TileWriter(QSqlDatabase &db)
        : insert(db)
        , find(db)
        , link(db)
        , held(db)
    {
        // The chain stops at the first statement that fails to prepare. Callers test prepared in
        // their loop condition, so a receiving database that lacks one of the tables gets no tiles
        // instead of one failing statement per tile.
        prepared = insert.prepare(kInsertTile) && find.prepare(kFindTile) && link.prepare(kLinkTile)
                   && held.prepare(QStringLiteral("SELECT 1 FROM SetTiles WHERE tileID = ? AND setID NOT IN (?, ?) LIMIT 1"));
    }

    /// True when a set other than these two holds the tile.
    bool heldElsewhere(qint64 tileID, const QVariant &setA, const QVariant &setB)
    {
        // A failed query also gives false, so the tile then counts as not held by another set.
        const bool found = ZvtTileCacheDatabase::execPrepared(held, {tileID, setA, setB}) && held.next();
        // Resets the statement after its one row is read, so no open SELECT lingers on the
        // receiving database while the caller goes on writing and commits.
        held.finish();
        return found;
    }

    /// Inserts the tile; 0 when its hash is already there.
    qint64 insertTile(const QSqlQuery &from, qint64 now)
    {
        // Columns follow the order of kTilesOfSet: hash, format, tile, type. The size is taken
        // from the bytes actually read and not from the source's size column, and the date becomes
        // that of the transfer.
        const QByteArray bytes = from.value(2).toByteArray();
        if (!ZvtTileCacheDatabase::execPrepared(
                insert, {from.value(0), from.value(1), bytes, static_cast<qint64>(bytes.size()), from.value(3), now})) {
            // The unique hash makes a duplicate fail here, but any other failed insert gives 0
            // too. Callers therefore look the hash up with findTile() and skip the tile when that
            // gives 0 as well.
            return 0;
        }
        return insert.lastInsertId().toLongLong();
    }

    qint64 findTile(const QVariant &hash)
    {
        // Gives 0 both for an unknown hash and for a failed query.
        const qint64 id = ZvtTileCacheDatabase::execPrepared(find, {hash}) && find.next() ? find.value(0).toLongLong() : 0;
        find.finish();
        return id;
    }

    void linkTile(qint64 tileID, const QVariant &setID)
    {
        // A failed link is logged and the transfer goes on; the tile itself stays in the Tiles
        // table.
        if (!ZvtTileCacheDatabase::execPrepared(link, {tileID, setID})) {
            qCWarning(ZvtTileCacheTransferLog) << "Map Cache SQL error (link tile into set):" << link.lastError().text();
        }
    }

    QSqlQuery insert;
    QSqlQuery find;
    QSqlQuery link;
    QSqlQuery held;
    bool prepared = false;
};

// Emits a percentage when its integer value moved.
template <typename Task>
struct Progress
{
    void report(qint64 done, qint64 expected)
    {
        // Integer division rounds down: 1 of 3 gives 33. The result is capped at 100 because the
        // expected number is an estimate that the real count may exceed, and an expected number of
        // 0 reports 100 instead of dividing by zero.
        const int percent = expected > 0 ? static_cast<int>(qMin<qint64>(100, done * 100 / expected)) : 100;
        if (percent != last) {
            last = percent;
            emit task->actionProgress(percent);
        }
    }
    Task *task;
    // Starts outside the range 0 to 100, so the first report is emitted even when it is 0.
    int last = -1;
};

} // namespace

// Returns an empty string for a usable file, otherwise a phrase that callers put after the file
// name in a log line. It says nothing about the tables; checkCacheTables() looks at those.
QString ZvtTileCacheDatabase::checkImportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot be read: ") + file.errorString();
    }
    // The length is given because the signature ends in a zero byte, at which a plain string
    // constructor would stop. A file shorter than 16 bytes differs as well, which also turns away
    // an empty file that SQLite would accept as a new database.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16)) {
        return QStringLiteral("not an SQLite database");
    }
    file.close();

    QString problem;
    const QString connection = uniqueConnectionName(transferConnectionName);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = QStringLiteral("does not open: ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            // SQLite answers with the single row "ok" for an intact file and with one row per
            // problem otherwise, so a second row counts as failure too.
            if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next()
                || query.value(0).toString() != QLatin1String("ok") || query.next()) {
                problem = QStringLiteral("fails its integrity check");
            } else if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"))
                       || !query.next() || query.value(0).toLongLong() != 0) {
                // Triggers in a file that replaces the cache would run on the cache's own later
                // writes, and a view could stand under a name expected to be a table.
                problem = QStringLiteral("holds triggers or views");
            }
        }
        db.close();
    }
    // Qt requires that no QSqlDatabase or QSqlQuery of a connection is alive when it is removed.
    // The inner block ends their lifetime first; moving this call into it would leave the
    // connection in use.
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

// Returns an empty string when each listed table has its columns, key and unique column, otherwise
// the first mismatch. Additional tables and columns are accepted.
QString ZvtTileCacheDatabase::checkCacheTables(QSqlDatabase &db)
{
    struct Table
    {
        const char *name;
        const char *key;                 // the INTEGER PRIMARY KEY column, nullptr for none
        const char *unique;              // a column that must be unique, nullptr for none
        std::initializer_list<const char *> columns;
    };
    static const Table tables[] = {
        {"Tiles", "tileID", "hash", {"tileID", "hash", "format", "tile", "size", "type", "date"}},
        {"TileSets", "setID", "name",
         {"setID", "name", "typeStr", "topleftLat", "topleftLon", "bottomRightLat", "bottomRightLon", "minZoom", "maxZoom", "type",
          "numTiles", "defaultSet", "date"}},
        {"SetTiles", nullptr, nullptr, {"setID", "tileID"}},
        {"TilesDownload", nullptr, "hash", {"setID", "hash", "type", "x", "y", "z", "state"}},
    };
    QSqlQuery query(db);
    for (const Table &table : tables) {
        const QString name = QLatin1String(table.name);
        // Table names come from the list above, never from the file.
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name))) {
            return QStringLiteral("table %1 cannot be read").arg(name);
        }
        QHash<QString, QPair<QString, int>> columns; // lower-case name: declared type, key position
        // In a table_info row, value 1 is the column name, 2 the declared type and 5 the position
        // in the primary key, counted from 1 and 0 outside the key. A missing table yields no
        // rows, so the loop below reports its first column as absent.
        while (query.next()) {
            columns.insert(query.value(1).toString().toLower(), {query.value(2).toString().toUpper(), query.value(5).toInt()});
        }
        for (const char *column : table.columns) {
            if (!columns.contains(QString::fromLatin1(column).toLower())) {
                return QStringLiteral("table %1 has no column %2").arg(name, QLatin1String(column));
            }
        }
        if (table.key) {
            const QPair<QString, int> key = columns.value(QString::fromLatin1(table.key).toLower());
            int keyColumns = 0;
            // Counts the key's columns, since a column in first position may still be part of a
            // composite key.
            for (const QPair<QString, int> &column : std::as_const(columns)) {
                keyColumns += column.second > 0 ? 1 : 0;
            }
            // Only a single-column key declared exactly INTEGER is SQLite's alias for the row ID.
            // With INT or a composite key, an insert without tileID would not number the row, and
            // lastInsertId() would not be the tile's ID.
            if (key.first != QLatin1String("INTEGER") || key.second != 1 || keyColumns != 1) {
                return QStringLiteral("table %1 is not keyed by %2").arg(name, QLatin1String(table.key));
            }
        }
        // insertTile() relies on the unique hash to detect a tile that is already there; without
        // it, each import would add the same tiles again.
        if (table.unique && !_hasUniqueIndex(db, name, QLatin1String(table.unique))) {
            return QStringLiteral("column %2 of table %1 is not unique").arg(name, QLatin1String(table.unique));
        }
    }
    return {};
}

bool ZvtTileCacheDatabase::_hasUniqueIndex(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery indexes(db);
    if (!indexes.exec(QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
        return false;
    }
    QStringList unique;
    while (indexes.next()) {
        // In an index_list row, value 1 is the index name and value 2 its unique flag.
        if (indexes.value(2).toInt() != 0) {
            unique << indexes.value(1).toString();
        }
    }
    QSqlQuery info(db);
    for (const QString &index : std::as_const(unique)) {
        // Index names come from the file: bound as a value of the table-valued pragma function.
        if (!execBound(info, QStringLiteral("SELECT name FROM pragma_index_info(?)"), {index})) {
            continue;
        }
        QStringList names;
        while (info.next()) {
            names << info.value(0).toString();
        }
        // An index over several columns only makes their combination unique: one on (hash, type)
        // would still admit the same hash twice, so it does not count.
        if (names.size() == 1 && names.first().compare(column, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Gives 0 for an unknown name and for a failed query, so callers treat 0 as "name is free".
quint64 ZvtTileCacheDatabase::_findTileSet(const QString &name)
{
    QSqlQuery query(*_db);
    if (execBound(query, QStringLiteral("SELECT setID FROM TileSets WHERE name = ?"), {name}) && query.next()) {
        return query.value(0).toULongLong();
    }
    return 0;
}

void ZvtTileCacheDatabase::_exportSets(ZvtExportTileTask *task)
{
    const QString path = task->path();
    // Must come before the removal below, which would otherwise delete the cache's own file when
    // the user picks it as the target.
    if (sameFile(path, _path)) {
        qCWarning(ZvtTileCacheTransferLog) << "Export refused: the file is the cache itself" << path;
        emit task->error(task->type(), workerText("Error opening export database"));
        emit task->actionCompleted();
        return;
    }
    // Starts from an empty file, so sets and tiles of an earlier export do not mix with the new
    // ones.
    if (QFile::exists(path)) {
        (void)QFile::remove(path);
    }
    const QString connection = uniqueConnectionName(transferConnectionName);
    {
        QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        out.setDatabaseName(path);
        out.setConnectOptions(QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE"));
        if (!out.open()) {
            qCCritical(ZvtTileCacheTransferLog) << "Map Cache SQL error (create export database):" << out.lastError().text();
            emit task->error(task->type(), workerText("Error opening export database"));
        } else if (!writeSchema(out, false)) {
            // Closed before the file is removed, so that no half-made export stays behind and no
            // connection holds the deleted file.
            out.close();
            (void)QFile::remove(path);
            emit task->error(task->type(), workerText("Error creating export database"));
        } else {
            _exportInto(out, task);
        }
        out.close();
    }
    // The queries on this connection live inside _exportInto() and are gone by now, as is the
    // database handle of the block above.
    QSqlDatabase::removeDatabase(connection);
    emit task->actionCompleted();
}

void ZvtTileCacheDatabase::_exportInto(QSqlDatabase &out, ZvtExportTileTask *task)
{
    qint64 expected = 0;
    for (const ZvtExportTileTask::SetRecord &set : task->sets()) {
        // The default set counts with all its tiles and the others with their unique ones, as
        // shared tiles are written only once. A default set of 500 tiles and sets with 120 and 80
        // unique ones give 700.
        expected += set.defaultSet ? set.totalTileCount : set.uniqueTileCount;
    }
    expected = qMax<qint64>(expected, 1);
    qint64 done = 0;
    Progress<ZvtExportTileTask> progress{task};
    const qint64 now = nowSeconds();

    for (const ZvtExportTileTask::SetRecord &set : task->sets()) {
        QSqlQuery query(out);
        if (!execBound(query, kInsertSet,
                       {set.name, set.mapTypeStr, set.topleftLat, set.topleftLon, set.bottomRightLat, set.bottomRightLon,
                        set.minZoom, set.maxZoom, set.defaultSet ? -1 : UrlFactory::getQtMapIdFromProviderType(set.type), set.totalTileCount,
                        set.defaultSet ? 1 : 0, now})) {
            qCWarning(ZvtTileCacheTransferLog) << "Map Cache SQL error (add tile set into export):" << query.lastError().text();
            emit task->error(task->type(), workerText("Error adding tile set to exported database"));
            return;
        }
        // The ID in the new file, which may differ from set.id. Tiles are read by set.id from the
        // cache and linked by this one in the file.
        const QVariant exportedID = query.lastInsertId();
        QSqlQuery tiles(*_db);
        if (!execBound(tiles, kTilesOfSet, {idValue(set.id)})) {
            continue;
        }
        (void)out.transaction();
        // Declared after the transaction starts, so the set's inserts and links are committed
        // together. Without a transaction SQLite would commit, and sync to disk, after each
        // statement.
        TileWriter writer(out);
        while (writer.prepared && tiles.next()) {
            qint64 tileID = writer.insertTile(tiles, now);
            if (tileID != 0) {
                // Only tiles newly written count as progress, matching how the expected number was
                // summed up.
                progress.report(++done, expected);
            } else {
                // Written for an earlier set of this file: this set shares it.
                tileID = writer.findTile(tiles.value(0));
            }
            if (tileID != 0) {
                writer.linkTile(tileID, exportedID);
            }
        }
        (void)out.commit();
    }
    // Brings the progress to 100 when the estimate was higher than the number of tiles written;
    // nothing is emitted if 100 was reported already.
    progress.report(1, 1);
}

void ZvtTileCacheDatabase::_importSets(ZvtImportTileTask *task)
{
    // The checks use a connection of their own, closed again before the file is opened below for
    // the merge.
    const QString problem = checkImportFile(task->path());
    if (!problem.isEmpty()) {
        qCWarning(ZvtTileCacheTransferLog) << "Import file" << task->path() << problem;
        emit task->error(task->type(), workerText("Error opening import database"));
        emit task->actionCompleted();
        return;
    }
    const QString connection = uniqueConnectionName(transferConnectionName);
    {
        QSqlDatabase in = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        in.setDatabaseName(task->path());
        in.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_ENABLE_SHARED_CACHE"));
        if (!in.open()) {
            // An import that brings nothing new is reported as an error too. Both outcomes run on
            // to the clean-up and to actionCompleted().
            emit task->error(task->type(), workerText("Error opening import database"));
        } else if (_mergeFrom(in, task) == 0) {
            emit task->error(task->type(), workerText("No unique tiles in imported database"));
        }
        in.close();
    }
    QSqlDatabase::removeDatabase(connection);
    emit task->actionCompleted();
}

// Returns the number of tiles added to the cache plus those that an imported set newly keeps; 0
// means the import changed nothing worth keeping. The cache's default set takes the tiles of the
// file's default set, while each other set gets a new row.
qint64 ZvtTileCacheDatabase::_mergeFrom(QSqlDatabase &in, ZvtImportTileTask *task)
{
    QSqlQuery sets(in);
    const qint64 tileTotal = sets.exec(QStringLiteral("SELECT COUNT(tileID) FROM Tiles")) && sets.next() ? sets.value(0).toLongLong() : 0;
    const qint64 links = sets.exec(QStringLiteral("SELECT COUNT(*) FROM SetTiles")) && sets.next() ? sets.value(0).toLongLong() : 0;
    if (tileTotal == 0) {
        return 0;
    }
    // The default set comes first, so its tiles are already in importedHashes when the other sets
    // of the file refer to them.
    if (!sets.exec(QStringLiteral("SELECT * FROM TileSets ORDER BY defaultSet DESC, name ASC"))) {
        emit task->error(task->type(), workerText("No tile set in database"));
        return 0;
    }
    Progress<ZvtImportTileTask> progress{task};
    qint64 processed = 0;
    qint64 inserted = 0;
    qint64 kept = 0; // cached tiles that only the default set held, now kept by an imported set
    // Take an empty cache and a file whose default set has tiles a, b, c and whose set S has a, b.
    // The default set inserts three; both inserts for S fail, but the hashes are found here, so S
    // counts 2 tiles and stays.
    QSet<QString> importedHashes; // tiles this import brought, which later sets of the file may share
    const qint64 now = nowSeconds();

    while (sets.next()) {
        QString name = sets.value(QStringLiteral("name")).toString();
        const bool intoDefault = sets.value(QStringLiteral("defaultSet")).toInt() != 0;
        quint64 target = 0;
        if (intoDefault) {
            target = defaultSetId();
        } else {
            // A taken name gets a two-digit suffix: "Lake" becomes "Lake 01", or "Lake 02" when
            // that exists as well. The search ends after 100 attempts.
            if (_findTileSet(name) != 0) {
                const QString base = name;
                for (int n = 1; n <= 100; n++) {
                    name = QStringLiteral("%1 %2").arg(base).arg(n, 2, 10, QLatin1Char('0'));
                    if (_findTileSet(name) == 0) {
                        break;
                    }
                }
            }
            QSqlQuery insertSet(*_db);
            if (!execBound(insertSet, kInsertSetWithId,
                           {idValue(nextSetId()), name, sets.value(QStringLiteral("typeStr")), sets.value(QStringLiteral("topleftLat")),
                            sets.value(QStringLiteral("topleftLon")), sets.value(QStringLiteral("bottomRightLat")),
                            sets.value(QStringLiteral("bottomRightLon")), sets.value(QStringLiteral("minZoom")),
                            sets.value(QStringLiteral("maxZoom")), sets.value(QStringLiteral("type")),
                            sets.value(QStringLiteral("numTiles")), 0, now})) {
                qCWarning(ZvtTileCacheTransferLog) << "Map Cache SQL error (add imported tile set):" << insertSet.lastError().text();
                emit task->error(task->type(), workerText("Error adding imported tile set to database"));
                break;
            }
            // noteSetId() gets the ID only after the insert succeeded, read back from the
            // database.
            target = insertSet.lastInsertId().toULongLong();
            noteSetId(target);
        }

        QSqlQuery tiles(in);
        if (!execBound(tiles, kTilesOfSet, {sets.value(QStringLiteral("setID"))})) {
            continue;
        }
        // Decides below whether the set stays. It is counted per set, unlike inserted and kept,
        // which run over the whole import.
        qint64 setTiles = 0; // tiles of the set that came with this import
        (void)_db->transaction();
        TileWriter writer(*_db);
        while (writer.prepared && tiles.next()) {
            const QString hash = tiles.value(0).toString();
            qint64 tileID = writer.insertTile(tiles, now);
            if (tileID != 0) {
                inserted++;
                setTiles++;
                importedHashes.insert(hash);
            } else if (!intoDefault) {
                // Already cached: a new set still holds it. The default set holds every cached tile anyway. A tile
                // that only the default set held is now kept by the new set, so the set is worth keeping; one
                // that another set keeps already (the same file imported again) is not.
                tileID = writer.findTile(hash);
                // The default set and the set being filled are left out of the search, as neither
                // shows that the tile had a keeper before. When the same file is imported again,
                // the set from the first import holds each tile, so the new set counts 0 and is
                // removed.
                if (tileID != 0 && !importedHashes.contains(hash)
                    && !writer.heldElsewhere(tileID, idValue(defaultSetId()), idValue(target))) {
                    kept++;
                    setTiles++;
                } else {
                    setTiles += importedHashes.contains(hash) ? 1 : 0;
                }
            }
            if (tileID != 0) {
                writer.linkTile(tileID, idValue(target));
            }
            // Counts links and not tiles: a tile shared by two sets is processed twice, which
            // matches the total taken from SetTiles.
            progress.report(++processed, links);
        }
        (void)_db->commit();

        if (setTiles > 0) {
            QSqlQuery count(*_db);
            if (execBound(count, QStringLiteral("SELECT COUNT(size) FROM Tiles A INNER JOIN SetTiles B on A.tileID = B.tileID "
                                                "WHERE B.setID = ?"),
                          {idValue(target)})
                && count.next()) {
                // Read before finish(), which discards the row, and before the query object is
                // reused. The count replaces the numTiles copied from the file, which may not
                // match the tiles linked here.
                const QVariant numTiles = count.value(0);
                count.finish();
                (void)execBound(count, QStringLiteral("UPDATE TileSets SET numTiles = ? WHERE setID = ?"), {numTiles, idValue(target)});
            }
        } else if (!intoDefault) {
            // The row and its links were written before it was known whether the set brings
            // anything, so they are taken out again. The default set is never removed here.
            qCDebug(ZvtTileCacheTransferLog) << "No unique tiles in" << name << "Removing it.";
            _removeTileSet(target);
        }
    }
    if (inserted + kept > 0) {
        progress.report(1, 1);
    }
    return inserted + kept;
}

// Returns whether a cache is open afterwards, not whether the replacement worked; failures are
// told through the task's error signal. All preparation happens on a copy, so a failure there
// leaves the cache's file untouched.
bool ZvtTileCacheDatabase::replaceWith(ZvtImportTileTask *task)
{
    const QString source = task->path();
    QString problem = checkImportFile(source);
    if (problem.isEmpty() && sameFile(source, _path)) {
        problem = QStringLiteral("is the cache itself");
    }
    if (!problem.isEmpty()) {
        qCWarning(ZvtTileCacheTransferLog) << "Import file" << source << problem << "- the cache stays as it is";
        emit task->error(task->type(), workerText("Error opening import database") + QStringLiteral(": ") + problem);
        emit task->actionCompleted();
        return isOpen();
    }

    // The copy gets the cache's schema beside the cache, then takes its place in one rename.
    const QString cachePath = _path;
    // Placed beside the cache so that the rename stays within one file system. A leftover of the
    // same name has to go first, because QFile::copy() does not overwrite.
    const QString staged = cachePath + QStringLiteral(".import");
    (void)QFile::remove(staged);
    // The copy inherits the source's permissions. A write-protected source would give a copy to
    // which the schema could not be written, hence the explicit owner rights.
    bool ok = QFile::copy(source, staged)
              && QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok) {
        const QString connection = uniqueConnectionName(transferConnectionName);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(staged);
            ok = db.open() && writeSchema(db, true);
            // Tables of the cache's names but another shape (an MBTiles file has one) would pass the schema
            // statements untouched and leave a cache in which nothing is ever found.
            if (ok) {
                problem = checkCacheTables(db);
                ok = problem.isEmpty();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    if (ok) {
        emit task->actionProgress(25);
        // The cache must be closed before its file is exchanged; an open connection would go on
        // using the old file.
        close();
        // QFile::rename() refuses an existing target, while the POSIX rename replaces it in one
        // step, so no moment exists without a cache file.
        ok = std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(cachePath).constData()) == 0;
        // The remembered ID belongs to the old file; the default set of the new one may have
        // another.
        _defaultSetId = std::numeric_limits<quint64>::max();
        // Runs after a failed rename too, in which case the path still names the old cache.
        const bool reopened = open(cachePath);
        if (ok && reopened) {
            emit task->actionProgress(50);
        }
    }
    // Reached when copying, the schema, the table check or the rename failed. The cache was closed
    // only if the rename was tried, so it is reopened only when it is not open.
    if (!ok) {
        (void)QFile::remove(staged);
        if (!isOpen()) {
            (void)open(cachePath);
        }
        // A problem text exists only if the table check refused the file; the other failures get
        // the general message.
        if (!problem.isEmpty()) {
            qCWarning(ZvtTileCacheTransferLog) << "Import file" << source << problem << "- the cache stays as it is";
            emit task->error(task->type(), workerText("Error opening import database") + QStringLiteral(": ") + problem);
        } else {
            qCWarning(ZvtTileCacheTransferLog) << "Could not put" << source << "in place of the cache - the cache stays as it is";
            emit task->error(task->type(), workerText("Error replacing the map cache"));
        }
    }
    emit task->actionProgress(100);
    emit task->actionCompleted();
    return isOpen();
}
