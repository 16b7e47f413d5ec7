#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <initializer_list>

#include <functional>
#include <limits>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class ZvtCachedTileSet;
class ZvtCreateTileSetTask;
class ZvtDeleteTileSetTask;
class ZvtExportTileTask;
class ZvtFetchTileSetTask;
class ZvtFetchTileTask;
class ZvtGetTileDownloadListTask;
class ZvtImportTileTask;
class ZvtMapTask;
class ZvtPruneCacheTask;
class ZvtRenameTileSetTask;
class ZvtSaveTileTask;
class ZvtUpdateTileDownloadStateTask;

// The SQL side of the cache worker: the one connection to the tile cache file, its schema, and the statements of
// every task. Used only on the worker thread. Every value goes into its statement as a bound parameter.
class ZvtTileCacheDatabase
{
public:
    struct Totals
    {
        quint32 totalCount = 0;
        quint64 totalSize = 0;
        quint32 defaultCount = 0;
        quint64 defaultSize = 0;
    };
    using TotalsListener = std::function<void(const Totals &totals)>;

    /// listener hears every totals refresh.
    explicit ZvtTileCacheDatabase(TotalsListener listener);
    ~ZvtTileCacheDatabase();

    /// Opens the worker's connection on the file; true when it opened.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString lastErrorText() const;

    /// Creates what is missing of the schema, with the default set when asked. On failure a file that this run
    /// created (createdNow) is deleted; a file that was there before keeps what it holds.
    bool createSchema(bool withDefaultSet, bool createdNow);

    /// Opens a transaction for a run of tile saves; false when none could be opened (each save then commits alone).
    bool beginBatch();
    void endBatch();

    /// Runs a task's statements and answers through its signals; the connection must be open and valid.
    void runTask(ZvtMapTask *task);
    /// A replace import: checks the file, puts a copy of it in place of the cache file and completes its schema.
    /// On any failure the old cache stays as it was. True when the cache is usable afterwards.
    bool replaceWith(ZvtImportTileTask *task);
    /// Empty when the file is an SQLite database that passes its integrity check and holds no triggers or views;
    /// else why not.
    static QString checkImportFile(const QString &path);
    /// Empty when the four tables of the cache are in db with their columns, keys and unique columns; else
    /// what is wrong.
    static QString checkCacheTables(QSqlDatabase &db);

    /// Drops every table and creates the schema anew; false when the new schema could not be made.
    bool reset();
    /// Counts and sizes of all tiles and of the default set's own tiles; hands them to the listener.
    void refreshTotals();
    /// Once per settings file: removes the tiles that hold the placeholder image served for missing tiles.
    void deleteBingNoTileTiles();

    /// The default set's id: cached once found, 1 when there is none.
    quint64 defaultSetId();
    /// The id for a new set: above every id the file has ever given, so that a deleted set's id is not reused.
    quint64 nextSetId();
    /// Remembers that setID was given.
    void noteSetId(quint64 setID);

    /// The cache's tables (and the default set when asked) in a database, where missing.
    static bool writeSchema(QSqlDatabase &db, bool withDefaultSet);

    /// Prepares sql, binds values in order and runs it.
    static bool execBound(QSqlQuery &query, const QString &sql, std::initializer_list<QVariant> values);
    /// Binds values into an already prepared query and runs it.
    static bool execPrepared(QSqlQuery &query, std::initializer_list<QVariant> values);
    /// SQLite keeps integers signed; set ids never reach the sign bit.
    static QVariant idValue(quint64 id);
    static qint64 nowSeconds();
    /// A text of the worker's, translated.
    static QString workerText(const char *text);

    /// A connection name of its own for each open database: a second cache open at the same time (another
    /// worker, a transfer) must not replace a connection another thread is using.
    static QString uniqueConnectionName(const char *prefix);

    static constexpr const char *connectionName = "QGeoTileWorkerSession";
    static constexpr const char *transferConnectionName = "QGeoTileExportSession";
    static constexpr const char *defaultSetName = "Default Tile Set";
    static constexpr const char *deleteBingNoTileTilesKey = "_deleteBingNoTileTilesDone";
    static constexpr const char *bingNoTileResource = ":/res/BingNoTileBytes.dat";

private:
    void _saveTile(ZvtSaveTileTask *task);
    void _fetchTile(ZvtFetchTileTask *task);
    void _fetchTileSets(ZvtFetchTileSetTask *task);
    void _createTileSet(ZvtCreateTileSetTask *task);
    void _getTileDownloadList(ZvtGetTileDownloadListTask *task);
    void _updateTileDownloadState(ZvtUpdateTileDownloadStateTask *task);
    void _deleteTileSet(ZvtDeleteTileSetTask *task);
    void _renameTileSet(ZvtRenameTileSetTask *task);
    void _pruneCache(ZvtPruneCacheTask *task);
    void _exportSets(ZvtExportTileTask *task);
    void _exportInto(QSqlDatabase &out, ZvtExportTileTask *task);
    /// A merge import; replace imports go through replaceWith.
    void _importSets(ZvtImportTileTask *task);
    /// The number of tiles the file brought into the cache or into the keeping of one of its sets.
    qint64 _mergeFrom(QSqlDatabase &in, ZvtImportTileTask *task);
    static bool _hasUniqueIndex(QSqlDatabase &db, const QString &table, const QString &column);
    /// The id of the set with this name, 0 when there is none.
    quint64 _findTileSet(const QString &name);
    /// Removes a set with its download list and the tiles no other set uses.
    void _removeTileSet(quint64 setID);

    /// Fills the counts and sizes of one set.
    void _updateSetTotals(ZvtCachedTileSet *set);
    /// Removes a TileSets row and whatever the failed creation wrote for it.
    void _abandonTileSet(quint64 setID);

    std::unique_ptr<QSqlDatabase> _db;
    QString _path;
    quint64 _defaultSetId = std::numeric_limits<quint64>::max();
    Totals _totals;
    TotalsListener _listener;
};
