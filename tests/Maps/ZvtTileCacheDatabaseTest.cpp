/*
 * Runs the tile cache worker on real database files and checks the result by the signals its tasks
 * emit and by the rows that the sqlite3 tool reads from the same file. Test functions make their
 * own cache in a temporary folder, so no row passes from one to the next. Work goes in as task
 * objects through runTask(), and results are read right after it returns. A true result says that
 * the task ran; a refused save, fetch or rename shows up in signals or rows instead. A cache has
 * to be opened before other tasks are given to it.
 */
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtCacheWorker.h"
#include "ZvtCachedTileSet.h"
#include "ZvtCreateTileSetTask.h"
#include "ZvtDeleteTileSetTask.h"
#include "ZvtFetchTileSetTask.h"
#include "ZvtFetchTileTask.h"
#include "ZvtGetTileDownloadListTask.h"
#include "ZvtMapTask.h"
#include "ZvtRenameTileSetTask.h"
#include "ZvtResetTask.h"
#include "ZvtSaveTileTask.h"
#include "ZvtTestApplication.h"
#include "ZvtUpdateTileDownloadStateTask.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace TileCacheTest;

namespace {

// One map type serves saving, hashing and set creation, so a tile saved by x, y and zoom gets the
// same hash as the matching tile of a set's rectangle.
const QString kType = QStringLiteral("Bing Road");

// A worker on its own cache file in a temporary folder.
struct Cache
{
    QObject context; // receives the tasks' signals on the test's thread
    // Members are built in this order and destroyed in reverse: path needs dir to exist, and the
    // worker goes before the folder with its file is removed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("zvtMapCache.db"));
    std::unique_ptr<ZvtCacheWorker> worker = std::make_unique<ZvtCacheWorker>();

    // Sets the file first, as the init task works on it, and asks isValid() once init has run.
    // After the worker was replaced, a second call opens the same path and finds the rows already
    // stored there.
    bool open()
    {
        worker->setDatabaseFile(path);
        return runTask(worker.get(), new ZvtMapTask(ZvtMapTask::taskInit)) && worker->isValid();
    }
    // Without a set, the tile goes to the default set. True does not prove that a row was added:
    // an already cached hash and a tile for a missing set give true as well.
    bool save(const QString &hash, const QByteArray &bytes, quint64 set = ZvtCacheTile::noTileSet,
              const QString &format = QStringLiteral("png"), const QString &type = kType)
    {
        return runTask(worker.get(), new ZvtSaveTileTask(new ZvtCacheTile{set, hash, bytes, format, type}));
    }
    // These three read the file from outside the worker, so they see what it has committed, not
    // what it holds in memory.
    QString sql(const QString &statement) const { return sqlite(path, statement); }
    qint64 number(const QString &statement) const { return sqliteNumber(path, statement); }
    QStringList rows(const QString &statement) const { return sqliteRows(path, statement); }

    /// Creates a set over the rectangle; its id, 0 on failure.
    quint64 createSet(const QString &name, double left, double top, double right, double bottom, int minZoom, int maxZoom,
                      QString *error = nullptr)
    {
        auto *set = new ZvtCachedTileSet(name);
        set->setType(kType);
        set->setMapTypeStr(QStringLiteral("Bing Road"));
        set->setTopleftLon(left);
        set->setTopleftLat(top);
        set->setBottomRightLon(right);
        set->setBottomRightLat(bottom);
        set->setMinZoom(minZoom);
        set->setMaxZoom(maxZoom);
        // The total is the sum over the zoom levels, both ends included: zooms 11 to 12 add two
        // counts. With minZoom above maxZoom it stays 0.
        quint64 count = 0;
        for (int z = minZoom; z <= maxZoom; z++) {
            count += UrlFactory::getTileCount(z, left, top, right, bottom, kType).tileCount;
        }
        set->setTotalTileCount(uint(count));
        auto *task = new ZvtCreateTileSetTask(set);
        // Stays 0 unless the saved signal arrives, so a refused creation gives 0 even when the
        // task itself ran to its end.
        quint64 id = 0;
        std::unique_ptr<ZvtCachedTileSet> saved;
        // The slot takes ownership of the set. The lambdas refer to locals of this call, so the
        // signals have to arrive before runTask() returns.
        QObject::connect(task, &ZvtCreateTileSetTask::tileSetSaved, &context, [&](ZvtCachedTileSet *s) {
            saved.reset(s);
            id = s->id();
        });
        QObject::connect(task, &ZvtMapTask::error, &context, [&](ZvtMapTask::TaskType, const QString &text) {
            if (error) *error = text;
        });
        return runTask(worker.get(), task) ? id : 0;
    }
    // Collects one set per signal, in order of arrival; the shared pointers own them. A task that
    // reports no sets leaves the list empty.
    QList<std::shared_ptr<ZvtCachedTileSet>> fetchSets()
    {
        QList<std::shared_ptr<ZvtCachedTileSet>> sets;
        auto *task = new ZvtFetchTileSetTask;
        QObject::connect(task, &ZvtFetchTileSetTask::tileSetFetched, &context, [&](ZvtCachedTileSet *set) { sets.append(std::shared_ptr<ZvtCachedTileSet>(set)); });
        (void)runTask(worker.get(), task);
        return sets;
    }
    // Asks for up to count pending tiles of the set. answered tells an empty list from no reply:
    // both return no hashes, but the flag is true for the first alone. The tiles arrive as raw
    // pointers and are deleted once their hash is copied.
    QStringList downloadList(quint64 set, int count, bool *answered = nullptr)
    {
        QStringList hashes;
        auto *task = new ZvtGetTileDownloadListTask(set, count);
        bool got = false;
        QObject::connect(task, &ZvtGetTileDownloadListTask::tileListFetched, &context, [&](QQueue<ZvtTile *> tiles) {
            got = true;
            for (ZvtTile *tile : tiles) {
                hashes << tile->hash;
                delete tile;
            }
        });
        (void)runTask(worker.get(), task);
        if (answered) *answered = got;
        return hashes;
    }
};

QString hashOf(int x, int y, int z)
{
    return UrlFactory::getTileHash(kType, x, y, z);
}

} // namespace

// The tile cache database through its worker, checked on the file with the sqlite3 tool.
class ZvtTileCacheDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() first and then the other slots in the order declared. Those
    // build their own Cache, so they can be reordered or run singly.
    void initTestCase();
    void schemaAndDefaultSet();
    void existingCacheIsReopened();
    void savingTwiceKeepsOneRow();
    void savedTileJoinsItsSet();
    void fetchTile();
    void tileSetsListedDefaultFirstThenByName();
    void tileSetTotals();
    void newSetLinksCachedTilesAndQueuesTheRest();
    void pendingTileIsNotQueuedForASecondSet();
    void downloadListsNeverRepeat();
    void downloadStates();
    void deletingASetKeepsSharedTiles();
    void renameTileSet();
    void resetLeavesEmptyTablesAndDefaultSet();
    void valuesAreBoundNotSpliced();
};

// Qt Test skips the other functions if this one fails; they read the database through the sqlite3
// tool.
void ZvtTileCacheDatabaseTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "sqlite3 is missing: run tools/setup");
}

void ZvtTileCacheDatabaseTest::schemaAndDefaultSet()
{
    Cache cache;
    QVERIFY(cache.open());
    QCOMPARE(cache.rows(QStringLiteral(".schema")), expectedSchema());
    QCOMPARE(cache.rows(QStringLiteral("SELECT name, defaultSet FROM TileSets")), QStringList{QStringLiteral("Default Tile Set|1")});
    // The date is in seconds since the epoch: milliseconds would be about a thousand times too
    // large and miss the 600 second window.
    const qint64 created = cache.number(QStringLiteral("SELECT date FROM TileSets"));
    QVERIFY(qAbs(created - QDateTime::currentSecsSinceEpoch()) < 600);
}

void ZvtTileCacheDatabaseTest::existingCacheIsReopened()
{
    Cache cache;
    QVERIFY(cache.open());
    QVERIFY(cache.save(hashOf(1, 2, 3), tileBytes(50, 1)));
    // The new worker is built before the old one is destroyed, but is given the file later, in
    // open(). Opening again must keep the tile and must not add a second default set.
    cache.worker = std::make_unique<ZvtCacheWorker>();
    QVERIFY(cache.open());
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TileSets")), 1);
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM Tiles")), 1);
}

void ZvtTileCacheDatabaseTest::savingTwiceKeepsOneRow()
{
    Cache cache;
    QVERIFY(cache.open());
    const QString hash = hashOf(10, 20, 5);
    QVERIFY(cache.save(hash, tileBytes(100, 1)));
    // Same hash, other bytes and format: the first save wins. The row keeps png and 100 rather
    // than jpg and 200, and the link to set 1 is not doubled.
    QVERIFY(cache.save(hash, tileBytes(200, 2), ZvtCacheTile::noTileSet, QStringLiteral("jpg")));
    QCOMPARE(cache.rows(QStringLiteral("SELECT hash, format, size, type FROM Tiles")),
             QStringList{hash + QStringLiteral("|png|100|") + kType});
    QCOMPARE(cache.rows(QStringLiteral("SELECT setID, tileID FROM SetTiles")), QStringList{QStringLiteral("1|1")});
}

void ZvtTileCacheDatabaseTest::savedTileJoinsItsSet()
{
    Cache cache;
    QVERIFY(cache.open());
    // The row is added from outside while the worker is open. An insert prints nothing, hence the
    // empty string.
    QCOMPARE(cache.sql(QStringLiteral("INSERT INTO TileSets(setID, name) VALUES (7, 'Seven')")), QString());
    QVERIFY(cache.save(hashOf(1, 1, 1), tileBytes(10, 1), 7));
    // Naming a set replaces the default one: the tile is linked to 7 and not to 1 as well.
    QCOMPARE(cache.rows(QStringLiteral("SELECT setID FROM SetTiles")), QStringList{QStringLiteral("7")});
    // A tile for a set that is not there (deleted while its download ran) is not kept.
    QVERIFY(cache.save(hashOf(1, 1, 2), tileBytes(10, 3), 8));
    // The save returned true although the tile was dropped, so the rows have to show it: still one
    // tile and one link.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM Tiles")), 1);
    QCOMPARE(cache.rows(QStringLiteral("SELECT setID FROM SetTiles")), QStringList{QStringLiteral("7")});

    // Without a default set row the tile is filed under set 1.
    Cache bare;
    QVERIFY(bare.open());
    // Clears the flag and moves the single row from id 1 to 5, so neither leads to it. A fresh
    // worker then opens the file, so nothing the earlier one held about the default set can play a
    // part.
    QCOMPARE(bare.sql(QStringLiteral("UPDATE TileSets SET defaultSet = 0, setID = 5")), QString());
    bare.worker = std::make_unique<ZvtCacheWorker>();
    QVERIFY(bare.open());
    QVERIFY(bare.save(hashOf(2, 2, 2), tileBytes(10, 2)));
    QCOMPARE(bare.rows(QStringLiteral("SELECT setID FROM SetTiles")), QStringList{QStringLiteral("1")});

    // The first cache, open all along beside the second, still saves into its own file.
    QVERIFY(cache.save(hashOf(1, 1, 3), tileBytes(10, 4), 7));
    // Two rows: the first tile saved and this one. The tile for set 8 stayed out.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM Tiles")), 2);
}

void ZvtTileCacheDatabaseTest::fetchTile()
{
    Cache cache;
    QVERIFY(cache.open());
    const QString hash = hashOf(3, 4, 5);
    const QByteArray bytes = tileBytes(300, 3);
    // jpg differs from the default format of save(), so a match below shows that the stored format
    // comes back.
    QVERIFY(cache.save(hash, bytes, ZvtCacheTile::noTileSet, QStringLiteral("jpg")));

    auto *found = new ZvtFetchTileTask(hash);
    std::unique_ptr<ZvtCacheTile> tile;
    connect(found, &ZvtFetchTileTask::tileFetched, this, [&](ZvtCacheTile *t) { tile.reset(t); });
    QVERIFY(runTask(cache.worker.get(), found));
    QVERIFY(tile);
    QCOMPARE(tile->hash, hash);
    QCOMPARE(tile->img, bytes);
    QCOMPARE(tile->format, QStringLiteral("jpg"));
    QCOMPARE(tile->type, kType);
    // The file links this tile to the default set, yet a fetch reports no set.
    QCOMPARE(tile->tileSet, ZvtCacheTile::noTileSet);

    // A miss still counts as a task that ran: runTask() is true, no tile arrives, and one error
    // signal carries the task type and the text, in that order. The spy is attached before the run
    // because it records just what is emitted afterwards.
    auto *missing = new ZvtFetchTileTask(hashOf(9, 9, 9));
    QSignalSpy errors(missing, &ZvtMapTask::error);
    bool fetched = false;
    connect(missing, &ZvtFetchTileTask::tileFetched, this, [&](ZvtCacheTile *t) { fetched = true; delete t; });
    QVERIFY(runTask(cache.worker.get(), missing));
    QVERIFY(!fetched);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][0].value<ZvtMapTask::TaskType>(), ZvtMapTask::taskFetchTile);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("Tile not in cache database"));
}

void ZvtTileCacheDatabaseTest::tileSetsListedDefaultFirstThenByName()
{
    Cache cache;
    QVERIFY(cache.open());
    // Created out of order, so the sorted list cannot come from the order of insertion.
    for (const char *name : {"Zulu", "alpha", "Mike", "Bravo"}) {
        QVERIFY(cache.createSet(QString::fromLatin1(name), 10.0, 10.001, 10.001, 10.0, 5, 5) != 0);
    }
    QStringList names;
    const auto sets = cache.fetchSets();
    for (const auto &set : sets) {
        names << set->name();
        // A QObject belongs to one thread. The sets have to arrive on the application's thread,
        // where the shared pointers delete them.
        QCOMPARE(set->thread(), QCoreApplication::instance()->thread());
    }
    // After the default set, names compare by character code, so capitals come before small
    // letters: Zulu precedes alpha because Z is 90 and a is 97.
    QCOMPARE(names, (QStringList{QStringLiteral("Default Tile Set"), QStringLiteral("Bravo"), QStringLiteral("Mike"),
                                 QStringLiteral("Zulu"), QStringLiteral("alpha")}));
    QVERIFY(sets[0]->defaultSet());
    QVERIFY(!sets[1]->defaultSet());
    QCOMPARE(sets[1]->type(), kType);
    QCOMPARE(sets[1]->minZoom(), 5);
    QCOMPARE(sets[1]->topleftLon(), 10.0);
    QCOMPARE(sets[1]->topleftLat(), 10.001);
    QVERIFY(qAbs(sets[1]->creationDate().toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch()) < 600);
}

void ZvtTileCacheDatabaseTest::tileSetTotals()
{
    Cache cache;
    QVERIFY(cache.open());
    // 4 x 4 tiles at zoom 12; 12 of them cached beforehand at 1000 bytes, one more only in the default set.
    const double left = 10.0, top = 50.05, right = 10.3, bottom = 49.9;
    const ZvtTileSet range = UrlFactory::getTileCount(12, left, top, right, bottom, kType);
    // More than 12 tiles are needed so that the loops reach 12 and at least one tile stays
    // missing; otherwise the set would be complete.
    QVERIFY(range.tileCount > 12);
    int cached = 0;
    // Both loops test the counter: the inner one stops within a column at 12, the outer one keeps
    // the next column from starting.
    for (int x = range.tileX0; x <= range.tileX1 && cached < 12; x++) {
        for (int y = range.tileY0; y <= range.tileY1 && cached < 12; y++) {
            QVERIFY(cache.save(hashOf(x, y, 12), tileBytes(1000, cached), ZvtCacheTile::noTileSet));
            cached++;
        }
    }
    QVERIFY(cache.save(hashOf(0, 0, 1), tileBytes(500, 99)));
    // Created after the saves, because cached tiles are linked when a set is made: 12 tiles now
    // belong to two sets, the one at zoom 1 to the default set alone.
    const quint64 id = cache.createSet(QStringLiteral("Area"), left, top, right, bottom, 12, 12);
    QVERIFY(id != 0);

    const auto sets = cache.fetchSets();
    QCOMPARE(sets.size(), 2);
    const ZvtCachedTileSet *defaultSet = sets[0].get();
    // Saved figures count shared tiles too: 12 x 1000 + 500 = 12500 bytes in 13 tiles. The totals
    // below leave out the 12 shared ones, and the status text follows the remaining 500 bytes.
    QCOMPARE(defaultSet->savedTileCount(), 13u);
    QCOMPARE(defaultSet->savedTileSize(), 12500u);
    // Only the tile outside the area is the default set's own.
    QCOMPARE(defaultSet->totalTileCount(), 1u);
    QCOMPARE(defaultSet->totalTilesSize(), 500u);
    QCOMPARE(defaultSet->downloadStatus(), ZvtAppServices::instance()->byteSizeToString(500));

    const ZvtCachedTileSet *area = sets[1].get();
    QCOMPARE(area->id(), id);
    QCOMPARE(area->totalTileCount(), uint(range.tileCount));
    QCOMPARE(area->savedTileCount(), 12u);
    QCOMPARE(area->savedTileSize(), 12000u);
    // More than 10 saved: the expected size comes from their average.
    QCOMPARE(area->totalTilesSize(), range.tileCount * 1000);
    // No tile is this set's own yet: the missing ones count, at the average size.
    QCOMPARE(area->uniqueTileCount(), uint(range.tileCount - 12));
    // The average is 12000 / 12 = 1000. A range of 15 tiles, for example, would leave 3 missing,
    // counted as 3000 bytes.
    QCOMPARE(area->uniqueTileSize(), (range.tileCount - 12) * 1000);
    QVERIFY(!area->complete());
}

void ZvtTileCacheDatabaseTest::newSetLinksCachedTilesAndQueuesTheRest()
{
    Cache cache;
    QVERIFY(cache.open());
    const double left = 10.0, top = 50.05, right = 10.1, bottom = 50.0;
    QList<QString> all;
    // Lists the hashes the set should cover, using the same range function with which createSet()
    // counts its total.
    for (int z = 11; z <= 12; z++) {
        const ZvtTileSet range = UrlFactory::getTileCount(z, left, top, right, bottom, kType);
        for (int x = range.tileX0; x <= range.tileX1; x++) {
            for (int y = range.tileY0; y <= range.tileY1; y++) {
                all << hashOf(x, y, z);
            }
        }
    }
    // Two tiles get cached, so a third is needed or there would be nothing left to queue.
    QVERIFY(all.size() >= 3);
    QVERIFY(cache.save(all[0], tileBytes(100, 0)));
    QVERIFY(cache.save(all[1], tileBytes(100, 1)));

    const quint64 id = cache.createSet(QStringLiteral("Area"), left, top, right, bottom, 11, 12);
    // 1 is the default set's id, so a new set has to get a higher one.
    QVERIFY(id > 1);
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(id)), 2);
    QCOMPARE(cache.rows(QStringLiteral("SELECT B.hash FROM SetTiles A JOIN Tiles B ON A.tileID = B.tileID WHERE A.setID = %1 ORDER BY B.tileID").arg(id)),
             (QStringList{all[0], all[1]}));
    // State 0 marks a tile that waits to be handed out. Both lists are sorted, as the order of the
    // queue is not what is checked.
    QStringList queued = cache.rows(QStringLiteral("SELECT hash FROM TilesDownload WHERE setID = %1 AND state = 0 ORDER BY hash").arg(id));
    QStringList expected = all.mid(2);
    expected.sort();
    QCOMPARE(queued, expected);
    // The queue and the set store the map type as a number, whereas Tiles keeps its name. With no
    // filter by set, the count also shows that no further tiles of this type were queued.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE type = %1").arg(UrlFactory::getQtMapIdFromProviderType(kType))),
             qint64(expected.size()));
    QCOMPARE(cache.rows(QStringLiteral("SELECT name, numTiles, minZoom, maxZoom, type FROM TileSets WHERE setID = %1").arg(id)),
             QStringList{QStringLiteral("Area|%1|11|12|%2").arg(all.size()).arg(UrlFactory::getQtMapIdFromProviderType(kType))});

    // A second set of the same name is refused and leaves nothing behind.
    QString error;
    QCOMPARE(cache.createSet(QStringLiteral("Area"), left, top, right, bottom, 11, 12, &error), 0u);
    QCOMPARE(error, QStringLiteral("Error saving tile set"));
    // The two rows are the default set and the first Area.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TileSets")), 2);
}

void ZvtTileCacheDatabaseTest::pendingTileIsNotQueuedForASecondSet()
{
    Cache cache;
    QVERIFY(cache.open());
    const quint64 first = cache.createSet(QStringLiteral("First"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    // Same rectangle and zoom: the hashes already wait in the queue for the first set, so the
    // second gets no rows of its own.
    const quint64 second = cache.createSet(QStringLiteral("Second"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    QVERIFY(first && second);
    QVERIFY(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(first)) > 0);
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(second)), 0);
}

void ZvtTileCacheDatabaseTest::downloadListsNeverRepeat()
{
    Cache cache;
    QVERIFY(cache.open());
    const quint64 id = cache.createSet(QStringLiteral("Area"), 10.0, 50.05, 10.3, 49.9, 12, 12);
    const int total = int(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")));
    // It takes more than one batch of 5 for a tile to be able to repeat between calls.
    QVERIFY(total > 6);

    QSet<QString> seen;
    int batches = 0;
    // Draws batches until one comes back empty: 15 queued tiles, for example, would give 5, 5, 5
    // and 0. The bound of 100 ends the test if the list does not run dry.
    forever {
        bool answered = false;
        const QStringList batch = cache.downloadList(id, 5, &answered);
        QVERIFY(answered);
        QVERIFY(batch.size() <= 5);
        for (const QString &hash : batch) {
            QVERIFY2(!seen.contains(hash), qPrintable(hash));
            seen.insert(hash);
        }
        batches++;
        if (batch.isEmpty()) {
            break;
        }
        QVERIFY(batches < 100);
    }
    QCOMPARE(seen.size(), total);
    // Handed-out tiles stay in the queue with state 1, and later lists skip them.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE state = 1")), total);
    // A set without pending tiles still gets its (empty) list.
    bool answered = false;
    QVERIFY(cache.downloadList(999, 10, &answered).isEmpty());
    QVERIFY(answered);
}

void ZvtTileCacheDatabaseTest::downloadStates()
{
    Cache cache;
    QVERIFY(cache.open());
    const quint64 id = cache.createSet(QStringLiteral("Area"), 10.0, 50.05, 10.3, 49.9, 12, 12);
    const QStringList batch = cache.downloadList(id, 3);
    QCOMPARE(batch.size(), 3);
    // The three tiles start in state 1. An error sets state 2 and keeps the row, completion
    // deletes the row, and the third tile stays at 1.
    QVERIFY(runTask(cache.worker.get(), new ZvtUpdateTileDownloadStateTask(id, ZvtUpdateTileDownloadStateTask::StateError, batch[0])));
    QCOMPARE(cache.number(QStringLiteral("SELECT state FROM TilesDownload WHERE hash = '%1'").arg(batch[0])), 2);
    QVERIFY(runTask(cache.worker.get(), new ZvtUpdateTileDownloadStateTask(id, ZvtUpdateTileDownloadStateTask::StateComplete, batch[1])));
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE hash = '%1'").arg(batch[1])), 0);

    // Completion took one row, so 15 queued tiles would leave 14. The hash * covers the whole set
    // and returns both the failed and the handed-out tile to state 0.
    const qint64 left = cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload"));
    QVERIFY(runTask(cache.worker.get(), new ZvtUpdateTileDownloadStateTask(id, ZvtUpdateTileDownloadStateTask::StatePending, QStringLiteral("*"))));
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 0").arg(id)), left);
    // Another set's rows are not touched.
    QVERIFY(runTask(cache.worker.get(), new ZvtUpdateTileDownloadStateTask(id + 1, ZvtUpdateTileDownloadStateTask::StateError, QStringLiteral("*"))));
    // The set id + 1 has no queue rows. Had the id been ignored, these rows would be in state 2
    // and the count 0.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE state = 0")), left);
}

void ZvtTileCacheDatabaseTest::deletingASetKeepsSharedTiles()
{
    Cache cache;
    QVERIFY(cache.open());
    // Both sets cover one rectangle, so the queued tiles belong to the first set and have to go
    // with it.
    const quint64 a = cache.createSet(QStringLiteral("A"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    const quint64 b = cache.createSet(QStringLiteral("B"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    QVERIFY(a && b);
    const QString shared = hashOf(1, 1, 1);
    const QString onlyA = hashOf(2, 2, 2);
    QVERIFY(cache.save(shared, tileBytes(10, 1), a));
    QVERIFY(cache.save(onlyA, tileBytes(10, 2), a));
    // save() links a tile to one set, so the second link is written directly.
    QCOMPARE(cache.sql(QStringLiteral("INSERT INTO SetTiles(setID, tileID) SELECT %1, tileID FROM Tiles WHERE hash = '%2'").arg(b).arg(shared)), QString());

    auto *task = new ZvtDeleteTileSetTask(a);
    QSignalSpy deleted(task, &ZvtDeleteTileSetTask::tileSetDeleted);
    QVERIFY(runTask(cache.worker.get(), task));
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0][0].toULongLong(), a);
    // The links, queue and row of the deleted set go; a tile goes with them if no other set links
    // to it.
    QCOMPARE(cache.rows(QStringLiteral("SELECT hash FROM Tiles")), QStringList{shared});
    QCOMPARE(cache.rows(QStringLiteral("SELECT setID FROM SetTiles")), QStringList{QString::number(b)});
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE setID = %1").arg(a)), 0);
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(a)), 0);
}

void ZvtTileCacheDatabaseTest::renameTileSet()
{
    Cache cache;
    QVERIFY(cache.open());
    const quint64 a = cache.createSet(QStringLiteral("A"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    const quint64 b = cache.createSet(QStringLiteral("B"), 10.0, 50.05, 10.1, 50.0, 13, 13);

    auto *rename = new ZvtRenameTileSetTask(a, QStringLiteral("Lake shore"));
    QSignalSpy renameErrors(rename, &ZvtMapTask::error);
    QVERIFY(runTask(cache.worker.get(), rename));
    QCOMPARE(renameErrors.size(), 0);
    QCOMPARE(cache.sql(QStringLiteral("SELECT name FROM TileSets WHERE setID = %1").arg(a)), QStringLiteral("Lake shore"));

    // Set names are unique. The refusal comes as an error signal while runTask() still returns
    // true, and the old name stays.
    auto *clash = new ZvtRenameTileSetTask(b, QStringLiteral("Lake shore"));
    QSignalSpy clashErrors(clash, &ZvtMapTask::error);
    QVERIFY(runTask(cache.worker.get(), clash));
    QCOMPARE(clashErrors.size(), 1);
    QCOMPARE(clashErrors[0][1].toString(), QStringLiteral("Error renaming tile set"));
    QCOMPARE(cache.sql(QStringLiteral("SELECT name FROM TileSets WHERE setID = %1").arg(b)), QStringLiteral("B"));
}

void ZvtTileCacheDatabaseTest::resetLeavesEmptyTablesAndDefaultSet()
{
    Cache cache;
    QVERIFY(cache.open());
    QVERIFY(cache.createSet(QStringLiteral("A"), 10.0, 50.05, 10.1, 50.0, 12, 12));
    QVERIFY(cache.save(hashOf(1, 1, 1), tileBytes(10, 1)));
    // Runs on a filled cache: a set, its queue, a tile and its link. Afterwards the worker must be
    // valid without another open().
    auto *reset = new ZvtResetTask;
    QSignalSpy completed(reset, &ZvtResetTask::resetCompleted);
    QVERIFY(runTask(cache.worker.get(), reset));
    QCOMPARE(completed.size(), 1);
    QVERIFY(cache.worker->isValid());
    QCOMPARE(cache.rows(QStringLiteral(".schema")), expectedSchema());
    // Sorted by character code, TileSets comes before Tiles: S is 83, s is 115.
    QCOMPARE(cache.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
             (QStringList{QStringLiteral("SetTiles"), QStringLiteral("TileSets"), QStringLiteral("Tiles"), QStringLiteral("TilesDownload")}));
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    QCOMPARE(cache.sql(QStringLiteral("SELECT (SELECT COUNT(*) FROM Tiles) + (SELECT COUNT(*) FROM SetTiles) + (SELECT COUNT(*) FROM TilesDownload)")),
             QStringLiteral("0"));
    QCOMPARE(cache.rows(QStringLiteral("SELECT name, defaultSet FROM TileSets")), QStringList{QStringLiteral("Default Tile Set|1")});
}

void ZvtTileCacheDatabaseTest::valuesAreBoundNotSpliced()
{
    Cache cache;
    QVERIFY(cache.open());
    // Quotes and statement text in hashes and names stay data.
    const QString hostileHash = QStringLiteral("x\"; DROP TABLE Tiles; --'");
    QVERIFY(cache.save(hostileHash, tileBytes(10, 1)));
    // This statement is put together as text, so the single quote in the hash is doubled, as SQL
    // requires inside a literal.
    QCOMPARE(cache.sql(QStringLiteral("SELECT COUNT(*) FROM Tiles WHERE hash = '%1'").arg(QString(hostileHash).replace(QLatin1Char('\''), QStringLiteral("''")))),
             QStringLiteral("1"));
    auto *fetch = new ZvtFetchTileTask(hostileHash);
    std::unique_ptr<ZvtCacheTile> tile;
    connect(fetch, &ZvtFetchTileTask::tileFetched, this, [&](ZvtCacheTile *t) { tile.reset(t); });
    QVERIFY(runTask(cache.worker.get(), fetch));
    QVERIFY(tile);
    const quint64 id = cache.createSet(QStringLiteral("A"), 10.0, 50.05, 10.1, 50.0, 12, 12);
    const QString hostileName = QStringLiteral("Lake'); DELETE FROM TileSets; --");
    QVERIFY(runTask(cache.worker.get(), new ZvtRenameTileSetTask(id, hostileName)));
    // The default set and A are both there, so the DELETE inside the name was not run.
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TileSets")), 2);
    QCOMPARE(cache.sql(QStringLiteral("SELECT name FROM TileSets WHERE setID = %1").arg(id)), hostileName);
    // The hash matches no queued tile, so the queue must stay whole. None of the set's tiles was
    // cached, hence its size equals numTiles.
    QVERIFY(runTask(cache.worker.get(), new ZvtUpdateTileDownloadStateTask(id, 3, hostileHash)));
    QCOMPARE(cache.number(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), cache.number(QStringLiteral("SELECT numTiles FROM TileSets WHERE setID = %1").arg(id)));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that settings paths resolved from there on lead to
    // the temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtTileCacheDatabaseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtTileCacheDatabaseTest.moc"
