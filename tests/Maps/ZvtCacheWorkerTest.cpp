/*
 * Drives a tile cache worker from the test thread and checks what it leaves in its SQLite file.
 * Every test queues an init task first, then hands over heap-allocated tasks that answer through
 * signals or simply disappear when done. Because the worker takes tasks in order, waiting for a
 * late task also proves that the earlier ones have run, and only then do the tests read or change
 * the tables directly. Spies and receivers are connected before a task is queued, since an answer
 * can come during the call itself.
 */
#include "BadInputRunner.h"
#include "ScopedTimerScale.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtCacheWorker.h"
#include "ZvtCachedTileSet.h"
#include "ZvtCreateTileSetTask.h"
#include "ZvtFetchTileSetTask.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapTask.h"
#include "ZvtPruneCacheTask.h"
#include "ZvtSaveTileTask.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace TileCacheTest;

namespace {

// One map type serves all hashes here, so tiles differ only by their numbers.
const QString kType = QStringLiteral("Bing Road");

// Gives a distinct, repeatable hash for each index: the last argument is fixed at 10, so i = 3
// uses 3, 4 and 10. The prune test relies on these hashes ending in 010 to tell them from the user
// set's own tiles, which use 15.
QString hashOf(int i)
{
    return UrlFactory::getTileHash(kType, i, i + 1, 10);
}

// The tile goes to the task and is not deleted by the tests. Without a set the tile ends up in set
// 1, the default one, as the membership test checks.
ZvtSaveTileTask *saveTask(const QString &hash, const QByteArray &bytes, quint64 set = ZvtCacheTile::noTileSet)
{
    return new ZvtSaveTileTask(new ZvtCacheTile{set, hash, bytes, QStringLiteral("png"), kType});
}

// Its sets go once they arrive, on the worker's thread: no receiver here takes them.
ZvtFetchTileSetTask *fetchSetsTask()
{
    auto *task = new ZvtFetchTileSetTask;
    // The direct connection runs the lambda on the emitting thread, so nothing depends on the test
    // thread's event loop to take the sets. Several tests run this task only as a barrier: once it
    // has ended, the saves queued before it are in the file.
    QObject::connect(task, &ZvtFetchTileSetTask::tileSetFetched, task, [](ZvtCachedTileSet *set) { set->deleteLater(); },
                     Qt::DirectConnection);
    return task;
}

// A file that can't be opened gives the same empty result as an empty file, so callers compare the
// content or check its size.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The worker thread: order, idle end and restart, refused tasks, failed set-up, pruning and damaged cache files.
class ZvtCacheWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees tiles or ids
    // from another. Replacing the pointer removes the previous folder.
    void init();
    void tasksRunInArrivalOrderOnOneThread();
    void burstOfSavesKeepsOneRowPerHash();
    void threadEndsWhenIdleAndStartsAgain();
    void taskQueuedWhileThreadEndsStillRuns();
    void emptyPathRefusesTasks();
    void failedSchemaKeepsExistingFile();
    void pruneTakesOldestDefaultOnlyTiles();
    void pruneStopsOnceAmountIsFreed_data();
    void pruneStopsOnceAmountIsFreed();
    void prunedTileLeavesNoMembership();
    void damagedCacheFiles();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString _path;
};

void ZvtCacheWorkerTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _path = _dir->filePath(QStringLiteral("zvtMapCache.db"));
}

// Saves and fetches alternate: an odd i fetches the tile that i - 1 has just saved. A fetch that
// overtook its save would find no tile and its number would be missing from the order.
void ZvtCacheWorkerTest::tasksRunInArrivalOrderOnOneThread()
{
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    // The tasks follow the init task at once: they wait for it rather than being refused.
    QVERIFY(worker.enqueueTask(new ZvtMapTask(ZvtMapTask::taskInit)));

    QMutex mutex;
    QList<int> order;
    QSet<QThread *> threads;
    constexpr int count = 60;
    // The pointers turn null as the tasks are deleted, which is how the test learns that a save,
    // having no signal, is done.
    QList<QPointer<ZvtMapTask>> tasks;
    for (int i = 0; i < count; i++) {
        ZvtMapTask *task = nullptr;
        if (i % 2 == 0) {
            task = saveTask(hashOf(i), tileBytes(20, i));
            // A save has no signal of its own: its order shows in the tile ids.
        } else {
            auto *fetch = new ZvtFetchTileTask(hashOf(i - 1));
            // With the test object as context, a signal from the worker's thread is delivered on
            // the test thread. This receiver owns the tile and deletes it.
            connect(fetch, &ZvtFetchTileTask::tileFetched, this, [&, i](ZvtCacheTile *tile) {
                delete tile;
                QMutexLocker locker(&mutex);
                order << i;
            });
            // Runs on the emitting thread, or currentThread() would name the test thread instead.
            // It must leave the tile alone, since the other receiver deletes it.
            connect(fetch, &ZvtFetchTileTask::tileFetched, fetch, [&](ZvtCacheTile *) {
                QMutexLocker locker(&mutex);
                threads.insert(QThread::currentThread());
            }, Qt::DirectConnection);
            task = fetch;
        }
        tasks << task;
        QVERIFY(worker.enqueueTask(task));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(tasks.cbegin(), tasks.cend(), [](const auto &t) { return t.isNull(); }), 60000);
    QList<int> expected;
    for (int i = 1; i < count; i += 2) {
        expected << i;
    }
    QCOMPARE(order, expected);
    QCOMPARE(threads.size(), 1);
    QVERIFY(!threads.contains(QThread::currentThread()));
    QStringList hashes;
    for (int i = 0; i < count; i += 2) {
        hashes << hashOf(i);
    }
    // Ids grow with each insert, so sorting by tileID gives back the order of the saves: 0, 2, 4
    // up to 58.
    QCOMPARE(sqliteRows(_path, QStringLiteral("SELECT hash FROM Tiles ORDER BY tileID")), hashes);
}

void ZvtCacheWorkerTest::burstOfSavesKeepsOneRowPerHash()
{
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QVERIFY(worker.enqueueTask(new ZvtMapTask(ZvtMapTask::taskInit)));
    QPointer<ZvtMapTask> last;
    for (int i = 0; i < 300; i++) {
        // Each hash is saved three times with different bytes: hash 7 gets the bytes made for 7,
        // 107 and 207. Only that difference lets the last check tell which save was kept.
        last = saveTask(hashOf(i % 100), tileBytes(50, i));
        QVERIFY(worker.enqueueTask(last));
    }
    QTRY_VERIFY_WITH_TIMEOUT(last.isNull(), 60000);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(DISTINCT hash) FROM Tiles")), 100);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 100);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM SetTiles")), 100);
    // The first save of each hash is the one kept.
    QCOMPARE(sqlite(_path, QStringLiteral("SELECT hex(tile) FROM Tiles WHERE hash = '%1'").arg(hashOf(7))),
             QString::fromLatin1(tileBytes(50, 7).toHex().toUpper()));
}

void ZvtCacheWorkerTest::threadEndsWhenIdleAndStartsAgain()
{
    // Shortens the timers before the worker exists, so the idle end comes soon; the expected
    // minimum below is scaled in the same way.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QSignalSpy finished(&worker, &QThread::finished);
    QElapsedTimer sinceLastTask;
    // Started before the init task, so the measured time includes the task itself and can only be
    // longer than the idle wait. That suits a lower bound; the 50 ms allow for coarse timers.
    sinceLastTask.start();
    QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));
    QVERIFY(worker.isRunning());
    QVERIFY(finished.wait(60000));
    QVERIFY2(sinceLastTask.elapsed() >= ZvtTimerScale::ms(ZvtCacheWorker::idleTimeoutMs) - 50,
             qPrintable(QString::number(sinceLastTask.elapsed())));
    QVERIFY(!worker.isRunning());

    // The next task starts it again, on a fresh connection.
    auto *fetch = new ZvtFetchTileTask(hashOf(1));
    QSignalSpy errors(fetch, &ZvtMapTask::error);
    QVERIFY(runTask(&worker, fetch));
    // The tile was never saved, so this exact error shows that the restarted thread really looked
    // in the database rather than refusing the task.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("Tile not in cache database"));
    QVERIFY(worker.isRunning());
}

void ZvtCacheWorkerTest::taskQueuedWhileThreadEndsStillRuns()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));

    // Queued from the thread itself once its loop has ended, when nobody waits on the queue any more.
    QPointer<ZvtFetchTileTask> late = new ZvtFetchTileTask(hashOf(2));
    QSignalSpy errors(late.data(), &ZvtMapTask::error);
    // Atomic because the hook counts on the worker's thread while the test thread reads it.
    std::atomic_int hookCalls = 0;
    worker.setLoopEndedHook([&] {
        // Only the first call queues the task; queueing on every call would keep the thread from
        // ever ending.
        if (hookCalls++ == 0) {
            (void)worker.enqueueTask(late);
        }
    });
    QSignalSpy finished(&worker, &QThread::finished);
    QTRY_VERIFY_WITH_TIMEOUT(late.isNull(), 60000);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("Tile not in cache database"));
    QVERIFY(finished.wait(60000));
    // The first call came when the idle loop ended and queued the late task, the second when the
    // loop ended again after running it. A count of 1 would mean that the task was answered
    // without another loop.
    QCOMPARE(hookCalls.load(), 2);
}

void ZvtCacheWorkerTest::emptyPathRefusesTasks()
{
    // No database file is set, which is what makes the init task fail.
    ZvtCacheWorker worker;
    QSignalSpy finished(&worker, &QThread::finished);
    // Qt Test fails the test if an expected message never appears, so these two lines also demand
    // the messages.
    QTest::ignoreMessage(QtCriticalMsg, "Could not find suitable cache directory.");
    QTest::ignoreMessage(QtWarningMsg, "Failed To Init Database");
    // Queueing succeeds even though init will fail: the failure only shows once the thread runs
    // the task.
    QVERIFY(worker.enqueueTask(new ZvtMapTask(ZvtMapTask::taskInit)));
    // Queued behind the init task, or refused once it failed: answered either way.
    auto *early = new ZvtFetchTileTask(hashOf(1));
    QSignalSpy earlyErrors(early, &ZvtMapTask::error);
    (void)worker.enqueueTask(early);
    // The thread may end before a wait would start listening.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QTRY_COMPARE(earlyErrors.size(), 1);
    // Which text arrives depends on whether the failure was already known when the task was
    // queued. A refusal after it gives the second one, as the loop below checks.
    QVERIFY2(QStringList({QStringLiteral("No Cache Database"), QStringLiteral("Database Not Initialized")}).contains(earlyErrors[0][1].toString()),
             qPrintable(earlyErrors[0][1].toString()));
    QVERIFY(worker.hasFailed());
    QVERIFY(!worker.isValid());

    const QList<ZvtMapTask *> tasks = {new ZvtFetchTileTask(hashOf(1)), saveTask(hashOf(1), "x"), fetchSetsTask(),
                                       new ZvtPruneCacheTask(10)};
    for (ZvtMapTask *task : tasks) {
        QPointer<ZvtMapTask> guard(task);
        QSignalSpy errors(task, &ZvtMapTask::error);
        QVERIFY(!worker.enqueueTask(task));
        // No event loop runs between the call and this check, so a refused task must report its
        // error before enqueueTask returns.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0][0].value<ZvtMapTask::TaskType>(), task->type());
        QCOMPARE(errors[0][1].toString(), QStringLiteral("Database Not Initialized"));
        // The task's type was still read after the refusal, so the task must outlive the call and
        // go only later, once events are processed.
        QTRY_VERIFY(guard.isNull());
    }
    // Refusing a task must not start the thread again.
    QVERIFY(!worker.isRunning());
}

void ZvtCacheWorkerTest::failedSchemaKeepsExistingFile()
{
    // Not a database: the user's file stays as it is and the cache stays off.
    const QByteArray garbage = QByteArray("not a tile cache ").repeated(300);
    QVERIFY(ZvtTest::BadInputRunner::writeFile(_path, garbage));
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QSignalSpy finished(&worker, &QThread::finished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("create Tiles db")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("kept as it is")));
    QTest::ignoreMessage(QtWarningMsg, "Failed To Init Database");
    QVERIFY(worker.enqueueTask(new ZvtMapTask(ZvtMapTask::taskInit)));
    // The thread may end before a wait would start listening.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY(worker.hasFailed());
    QCOMPARE(fileBytes(_path), garbage);
    auto *fetch = new ZvtFetchTileTask(hashOf(1));
    QSignalSpy errors(fetch, &ZvtMapTask::error);
    QVERIFY(!worker.enqueueTask(fetch));
    QCOMPARE(errors.size(), 1);
}

void ZvtCacheWorkerTest::pruneTakesOldestDefaultOnlyTiles()
{
    // Ids follow the saves: the default tiles get 1 to 200, the user set's own 201 to 205. Tile
    // 200 is then shared, which leaves 1 to 199 in the default set alone.
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));
    for (int i = 0; i < 200; i++) {
        QVERIFY(worker.enqueueTask(saveTask(hashOf(i), tileBytes(100, i))));
    }
    // A user set holds tiles of its own and shares one of the default set's.
    auto *set = new ZvtCachedTileSet(QStringLiteral("Mine"));
    set->setType(kType);
    set->setMinZoom(12);
    set->setMaxZoom(12);
    set->setTopleftLon(10.0);
    set->setTopleftLat(50.01);
    set->setBottomRightLon(10.01);
    set->setBottomRightLat(50.0);
    auto *create = new ZvtCreateTileSetTask(set);
    quint64 setID = 0;
    connect(create, &ZvtCreateTileSetTask::tileSetSaved, this, [&](ZvtCachedTileSet *saved) {
        setID = saved->id();
        delete saved;
    });
    QVERIFY(runTask(&worker, create));
    // Id 1 belongs to the default set, so a larger id proves that a new set was made and that its
    // signal arrived.
    QVERIFY(setID > 1);
    for (int i = 0; i < 5; i++) {
        QVERIFY(worker.enqueueTask(saveTask(UrlFactory::getTileHash(kType, i, 0, 15), tileBytes(100, 1000 + i), setID)));
    }
    // The direct SQL below needs the rows of all queued saves, so this waits for them.
    QVERIFY(runTask(&worker, fetchSetsTask()));
    QCOMPARE(sqlite(_path, QStringLiteral("INSERT INTO SetTiles(setID, tileID) SELECT %1, tileID FROM Tiles WHERE hash = '%2'").arg(setID).arg(hashOf(199))), QString());
    // The newer the row, the older its date: the order is by date, not by id.
    QCOMPARE(sqlite(_path, QStringLiteral("UPDATE Tiles SET date = 1000000 - tileID")), QString());

    // Far more than the 19900 bytes the 199 tiles hold, so the amount can't be what stops this
    // prune; the number of tiles taken in one go does.
    auto *prune = new ZvtPruneCacheTask(1000000);
    QSignalSpy pruned(prune, &ZvtPruneCacheTask::pruned);
    QVERIFY(runTask(&worker, prune));
    QCOMPARE(pruned.size(), 1);
    // 128 of the 199 default-only tiles went, oldest first: the highest ids.
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 205 - 128);
    // Tile 199 has the oldest date among the candidates, so ids 199 down to 72 go and 71 is the
    // highest left. The filter leaves out the shared tile 200 and the user set's own tiles.
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT MAX(tileID) FROM Tiles WHERE hash LIKE '%010' AND tileID < 200")), 199 - 128);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles WHERE hash = '%1'").arg(hashOf(199))), 1);
    // Five tiles of its own plus the shared one.
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(setID)), 6);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles)")), 0);

    // The next prune takes the rest of the default set's own tiles and nothing of the user's.
    QVERIFY(runTask(&worker, new ZvtPruneCacheTask(1000000)));
    // 77 tiles were left, 71 of them only in the default set; that is below 128, so one more prune
    // takes them all.
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 6);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(setID)), 6);
}

void ZvtCacheWorkerTest::pruneStopsOnceAmountIsFreed_data()
{
    QTest::addColumn<quint64>("amount");
    QTest::addColumn<int>("removed");
    // 100-byte tiles; tiles are taken while the amount left is not negative.
    QTest::newRow("one byte") << quint64(1) << 1;
    QTest::newRow("just under one tile") << quint64(99) << 1;
    // 150 leaves 50 after the first tile, so a second is taken, which brings it to -50 and ends
    // the prune.
    QTest::newRow("one and a half tiles") << quint64(150) << 2;
    // Zero is not negative yet, so even this amount costs one tile.
    QTest::newRow("zero") << quint64(0) << 1;
}

void ZvtCacheWorkerTest::pruneStopsOnceAmountIsFreed()
{
    QFETCH(quint64, amount);
    QFETCH(int, removed);
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));
    for (int i = 0; i < 10; i++) {
        QVERIFY(worker.enqueueTask(saveTask(hashOf(i), tileBytes(100, i))));
    }
    QVERIFY(runTask(&worker, fetchSetsTask()));
    // Here lower ids are older, so the tiles go from id 1 upwards. With two removed, 8 rows remain
    // and the smallest id is 3.
    QCOMPARE(sqlite(_path, QStringLiteral("UPDATE Tiles SET date = 5000 + tileID")), QString());
    QVERIFY(runTask(&worker, new ZvtPruneCacheTask(amount)));
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 10 - removed);
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT MIN(tileID) FROM Tiles")), removed + 1);
}

void ZvtCacheWorkerTest::prunedTileLeavesNoMembership()
{
    ZvtCacheWorker worker;
    worker.setDatabaseFile(_path);
    QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));
    for (int i = 0; i < 3; i++) {
        QVERIFY(worker.enqueueTask(saveTask(hashOf(i), tileBytes(100, i))));
    }
    // Needs no barrier before it: the prune waits in the queue behind the three saves.
    QVERIFY(runTask(&worker, new ZvtPruneCacheTask(1000000)));
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 0);
    // The next tile may get a pruned tile's id; it belongs to its own set only.
    QVERIFY(runTask(&worker, saveTask(hashOf(50), tileBytes(100, 50))));
    // Compares the whole list, so a leftover row fails the test even if it also names set 1.
    QCOMPARE(sqliteRows(_path, QStringLiteral("SELECT setID FROM SetTiles")), QStringList{QStringLiteral("1")});
}

void ZvtCacheWorkerTest::damagedCacheFiles()
{
    // A small real cache to damage.
    {
        ZvtCacheWorker worker;
        worker.setDatabaseFile(_path);
        QVERIFY(runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit)));
        for (int i = 0; i < 20; i++) {
            QVERIFY(worker.enqueueTask(saveTask(hashOf(i), tileBytes(60, i))));
        }
        QVERIFY(runTask(&worker, fetchSetsTask()));
    }
    // Read only after the block has destroyed the worker, so the thread no longer writes to the
    // file. The size check keeps a failed read from passing as a seed.
    const QByteArray seed = fileBytes(_path);
    QVERIFY(seed.size() > 4096);

    ZvtTest::BadInputRunner runner(QStringLiteral("tilecache"), 20000);
    const QString path = runner.filePath(QStringLiteral("zvtMapCache.db"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 40, 0x7c0de);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        QString problem;
        bool accepted = false;
        {
            ZvtCacheWorker worker;
            worker.setDatabaseFile(path);
            if (!runTask(&worker, new ZvtMapTask(ZvtMapTask::taskInit))) {
                problem = QStringLiteral("init did not end");
            }
            // Either outcome is allowed: a damaged file may be accepted or rejected. What counts
            // is that each task ends and the file still exists.
            accepted = worker.isValid();
            // Hash 3 is in the undamaged cache and 77 is not, so the list covers reading a stored
            // tile, adding a new one and pruning.
            QList<ZvtMapTask *> tasks = {new ZvtFetchTileSetTask, new ZvtFetchTileTask(hashOf(3)), saveTask(hashOf(77), "tile"),
                                         new ZvtPruneCacheTask(200)};
            for (ZvtMapTask *task : tasks) {
                // Only the two fetch tasks hand objects to their receiver, which has to delete
                // them.
                if (auto *sets = qobject_cast<ZvtFetchTileSetTask *>(task)) {
                    connect(sets, &ZvtFetchTileSetTask::tileSetFetched, this, [](ZvtCachedTileSet *set) { delete set; });
                } else if (auto *fetch = qobject_cast<ZvtFetchTileTask *>(task)) {
                    connect(fetch, &ZvtFetchTileTask::tileFetched, this, [](ZvtCacheTile *tile) { delete tile; });
                }
                // The first problem is kept and stops further tasks, so the report names the step
                // that hung rather than a later one.
                if (problem.isEmpty() && !runTask(&worker, task)) {
                    problem = QStringLiteral("task %1 did not end").arg(ZvtMapTask::typeName(task->type()));
                }
            }
        }
        if (problem.isEmpty() && !QFile::exists(path)) {
            problem = QStringLiteral("the cache file was deleted");
        }
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that the application already starts with the
    // temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtCacheWorkerTest test;
    // Returns the number of failed tests as the exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtCacheWorkerTest.moc"
