/*
 * Looks at a tile cache from two sides: at the file, by running the sqlite3 tool as a separate
 * process, and at the application, by running its tasks while events are handled. The row and
 * number helpers parse the text that the tool's runner returns, so a tool failure reaches them as
 * text too. The waiting helpers poll against a deadline and report a timeout as false. The rest is
 * fixed data to store or compare with.
 */
#include "TileCacheTestSupport.h"

#include "QmlObjectListModel.h"
#include "ZvtCacheWorker.h"
#include "ZvtCachedTileSet.h"
#include "ZvtMapEngineManager.h"
#include "ZvtMapTask.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtTest/QTest>

namespace TileCacheTest {

QString sqlite(const QString &databasePath, const QString &sql)
{
    QByteArray out;
    QByteArray err;
    // The .timeout command lets the tool wait up to 10 seconds for a lock held by the application
    // instead of failing at once with a busy database.
    const int code = ZvtTest::runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), databasePath, sql},
                                          &out, &err, 60000);
    if (code != 0) {
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(err);
    }
    QString text = QString::fromUtf8(out);
    // Takes off one line break, the one that ends the last row: "a\nb\n" becomes "a\nb".
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

QStringList sqliteRows(const QString &databasePath, const QString &sql)
{
    const QString text = sqlite(databasePath, sql);
    // Splitting an empty text would give a list with one empty entry, so no output is turned into
    // no rows here.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

qint64 sqliteNumber(const QString &databasePath, const QString &sql)
{
    bool ok = false;
    const qint64 value = sqlite(databasePath, sql).toLongLong(&ok);
    // The "sqlite3 failed: " text, an empty result and several rows are no number either, so they
    // give -1 and cannot pass for a count of 0.
    return ok ? value : -1;
}

bool runTask(ZvtCacheWorker *worker, ZvtMapTask *task, int timeoutMs)
{
    // Set before the task is handed over, because afterwards the worker decides when it is
    // deleted.
    QPointer<ZvtMapTask> guard(task);
    (void)worker->enqueueTask(task);
    const QDeadlineTimer deadline(timeoutMs);
    while (guard && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(5);
    }
    return !guard;
}

bool loadTileSets(int count)
{
    ZvtMapEngineManager *manager = ZvtMapEngineManager::instance();
    manager->loadTileSets();
    const QDeadlineTimer deadline(ZvtTest::scaledMs(30000));
    while (!deadline.hasExpired()) {
        QTest::qWait(10);
        // The list may pass through count on its way to more. The second look after 50 ms catches
        // that and gives false without waiting further.
        if (manager->tileSets()->count() == count) {
            QTest::qWait(50); // no more coming
            return manager->tileSets()->count() == count;
        }
    }
    return false;
}

ZvtCachedTileSet *listedSet(const QString &name)
{
    for (QObject *object : ZvtMapEngineManager::instance()->tileSets()->objectList()) {
        auto *set = qobject_cast<ZvtCachedTileSet *>(object);
        if (set && set->name() == name) {
            return set;
        }
    }
    return nullptr;
}

QByteArray tileBytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    // The same size and seed give the same bytes on each run. The unsigned arithmetic wraps at 32
    // bits, and the top byte is taken because the low bits of such a generator repeat after few
    // steps. Seeds 0 and 1 already differ in the first byte.
    quint32 state = 2166136261u ^ quint32(seed);
    for (int i = 0; i < size; i++) {
        state = state * 16777619u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

QStringList expectedSchema()
{
    // Compared as text, so spacing counts, such as the blank before the semicolon of the index.
    // SQLite keeps the wording of the statement that made a table, so a reworded statement in the
    // worker needs the same change here.
    return {
        QStringLiteral("CREATE TABLE Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL UNIQUE, format TEXT NOT NULL, "
                       "tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0);"),
        QStringLiteral("CREATE INDEX hash ON Tiles ( hash, size, type ) ;"),
        QStringLiteral("CREATE TABLE TileSets (setID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL UNIQUE, typeStr TEXT, "
                       "topleftLat REAL DEFAULT 0.0, topleftLon REAL DEFAULT 0.0, bottomRightLat REAL DEFAULT 0.0, "
                       "bottomRightLon REAL DEFAULT 0.0, minZoom INTEGER DEFAULT 3, maxZoom INTEGER DEFAULT 3, "
                       "type INTEGER DEFAULT -1, numTiles INTEGER DEFAULT 0, defaultSet INTEGER DEFAULT 0, date INTEGER DEFAULT 0);"),
        QStringLiteral("CREATE TABLE SetTiles (setID INTEGER, tileID INTEGER);"),
        QStringLiteral("CREATE TABLE TilesDownload (setID INTEGER, hash TEXT NOT NULL UNIQUE, type INTEGER, x INTEGER, y INTEGER, "
                       "z INTEGER, state INTEGER DEFAULT 0);"),
    };
}

} // namespace TileCacheTest
