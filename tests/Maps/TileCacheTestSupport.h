#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ZvtCacheWorker;
class ZvtCachedTileSet;
class ZvtMapTask;

// Helpers of the tile cache tests: the sqlite3 command-line tool on a cache file, and tasks run to their end.
namespace TileCacheTest {

/// Runs sql through the sqlite3 tool on the file; the output with its last line break removed. A failure of
/// the tool gives "sqlite3 failed: " and its error output.
QString sqlite(const QString &databasePath, const QString &sql);
/// The rows of a query, one text per row with the columns joined by "|".
QStringList sqliteRows(const QString &databasePath, const QString &sql);
/// A number from a one-value query, -1 when the output is no number.
qint64 sqliteNumber(const QString &databasePath, const QString &sql);

/// Hands the task to the worker and waits (events running) until the worker has disposed of it, so that all of
/// its signals have arrived. False when that did not happen within timeoutMs.
bool runTask(ZvtCacheWorker *worker, ZvtMapTask *task, int timeoutMs = 30000);

/// Reloads the offline-map manager's list and waits until it holds count sets.
bool loadTileSets(int count);
/// The set of that name in the manager's list, nullptr when none.
ZvtCachedTileSet *listedSet(const QString &name);

/// Bytes of the given size that differ from tile to tile.
QByteArray tileBytes(int size, int seed);

/// The five schema statements as the sqlite3 tool's ".schema" prints them.
QStringList expectedSchema();

} // namespace TileCacheTest
