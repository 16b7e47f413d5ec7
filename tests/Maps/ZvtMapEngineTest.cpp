/*
 * Drives the map engine's cache pruning with totals at and over the disk limit, then checks its
 * in-progress flag and the rows left in the tile table. Some totals come from real tiles saved
 * through the worker, others are made up and handed straight to _updateTotals. One signal spy
 * serves the whole run, and later cases count on the tiles that earlier ones left in the database.
 */
#include "MapsSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtCacheWorker.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"
#include "ZvtSaveTileTask.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace TileCacheTest;

namespace {

constexpr quint64 kLimit = 1024 * 1024; // maxCacheDiskSize 1 MB
// Sixteen of these fill the limit exactly: 16 * 65536 = 1048576 bytes.
constexpr int kTileSize = 64 * 1024;

// The index serves as both tile coordinates and as the seed of the content, so a caller needs a
// new index for each tile it wants to add.
void save(int i, int size)
{
    auto *tile = new ZvtCacheTile{ZvtCacheTile::noTileSet, UrlFactory::getTileHash(u"Bing Road", i, i, 12), tileBytes(size, i),
                                  QStringLiteral("png"), QStringLiteral("Bing Road")};
    QVERIFY(ZvtMapEngine::instance()->submitTask(new ZvtSaveTileTask(tile)));
}

} // namespace

// The map engine keeps the default set's own tiles under the disk-cache limit, one prune at a time. The cases
// run in order on one cache.
class ZvtMapEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedPruneEndsThePrune();
    void defaultSetAtTheLimitIsNotPruned();
    void oneByteOverPrunes();
    void secondReportWhilePruningStartsNoPrune();
    void failedPruneSelectionEndsThePrune();

private:
    bool _waitForDefaultTotals(uint tiles, quint64 size);
    qint64 _tileCount() const { return sqliteNumber(_path, QStringLiteral("SELECT COUNT(*) FROM Tiles")); }

    QTemporaryDir _dir;
    // Built from _dir, so _dir must stay declared before it.
    QString _path = _dir.filePath(QStringLiteral("zvtMapCache.db"));
    std::unique_ptr<QSignalSpy> _totals;
};

void ZvtMapEngineTest::initTestCase()
{
    SettingsManager::instance()->init();
    SettingsManager::instance()->mapsSettings()->maxCacheDiskSize()->setRawValue(1);
    _totals = std::make_unique<QSignalSpy>(ZvtMapEngine::instance(), &ZvtMapEngine::updateTotals);
}

// Compares the newest signal only, so totals that were passed through on the way to the final
// state do not satisfy the wait for long.
bool ZvtMapEngineTest::_waitForDefaultTotals(uint tiles, quint64 size)
{
    QDeadlineTimer deadline(ZvtTest::scaledMs(30000));
    while (!deadline.hasExpired()) {
        // Arguments 2 and 3 are the default set's tile count and size; 0 and 1 are not looked at.
        if (!_totals->isEmpty() && _totals->last()[2].toUInt() == tiles && _totals->last()[3].toULongLong() == size) {
            return true;
        }
        // Runs the event loop, without which signals queued from the worker would not reach the
        // spy.
        QTest::qWait(10);
    }
    return false;
}

void ZvtMapEngineTest::refusedPruneEndsThePrune()
{
    // Before the cache is open every prune is refused; the next totals may try again.
    ZvtMapEngine *engine = ZvtMapEngine::instance();
    // Reports 2 MB against the 1 MB limit. The signal and the flag are checked before events run,
    // so both must be set within the call.
    engine->_updateTotals(1, 2 * kLimit, 1, 2 * kLimit);
    QCOMPARE(_totals->size(), 1);
    QVERIFY(engine->pruneInProgress());
    QTRY_VERIFY(!engine->pruneInProgress());
    engine->_updateTotals(1, 2 * kLimit, 1, 2 * kLimit);
    QVERIFY(engine->pruneInProgress());
    QTRY_VERIFY(!engine->pruneInProgress());
}

void ZvtMapEngineTest::defaultSetAtTheLimitIsNotPruned()
{
    ZvtMapEngine *engine = ZvtMapEngine::instance();
    QVERIFY(engine->openCache(_path));
    for (int i = 0; i < int(kLimit / kTileSize); i++) {
        save(i, kTileSize);
    }
    QVERIFY(_waitForDefaultTotals(16, kLimit));
    // The engine decides on a prune as the totals arrive; a task queued behind the saves shows the worker has
    // run everything they started.
    QVERIFY(!engine->pruneInProgress());
    // No tile is saved at 999, 999. The QPointer turns null when the task is deleted, which marks
    // the end of its turn in the queue.
    QPointer<ZvtMapTask> probe = new ZvtFetchTileTask(UrlFactory::getTileHash(u"Bing Road", 999, 999, 12));
    QVERIFY(engine->submitTask(probe));
    QTRY_VERIFY_WITH_TIMEOUT(probe.isNull(), ZvtTest::scaledMs(30000));
    QVERIFY(!engine->pruneInProgress());
    QCOMPARE(_tileCount(), 16);
}

void ZvtMapEngineTest::oneByteOverPrunes()
{
    // Brings the total to 1048577 bytes. Dropping one 65536-byte tile leaves 16 tiles and 983041
    // bytes.
    save(100, 1);
    // The prune of one byte takes the oldest tile, and ends. (The tile count alone would also read 16 before the
    // save is stored.)
    if (!_waitForDefaultTotals(16, kLimit - kTileSize + 1)) {
        QStringList totals;
        for (const QList<QVariant> &row : std::as_const(*_totals)) {
            totals.append(QStringLiteral("%1/%2").arg(row[2].toUInt()).arg(row[3].toULongLong()));
        }
        ZvtTest::note(QStringLiteral("prune in progress: %1; default totals seen: %2")
                          .arg(ZvtMapEngine::instance()->pruneInProgress()).arg(totals.mid(qMax(0, int(totals.size()) - 6)).join(QLatin1String(", "))));
        QFAIL("no totals after the prune");
    }
    QTRY_VERIFY(!ZvtMapEngine::instance()->pruneInProgress());
    QCOMPARE(_tileCount(), 16);
    // Tile 1 was stored first, so a lowest id of 2 shows that the oldest one went.
    QCOMPARE(sqliteNumber(_path, QStringLiteral("SELECT MIN(tileID) FROM Tiles")), 2);
}

void ZvtMapEngineTest::secondReportWhilePruningStartsNoPrune()
{
    ZvtMapEngine *engine = ZvtMapEngine::instance();
    // The cache really holds 983041 bytes; the made-up total asks for one byte to be freed, which
    // costs one whole tile.
    engine->_updateTotals(16, kLimit + 1, 16, kLimit + 1);
    QVERIFY(engine->pruneInProgress());
    engine->_updateTotals(16, kLimit + 1, 16, kLimit + 1);
    QTRY_VERIFY(!engine->pruneInProgress());
    // 1048576 - 131072 + 1 = 917505 bytes in 15 tiles. A second prune would have taken another
    // tile.
    QVERIFY(_waitForDefaultTotals(15, kLimit - 2 * kTileSize + 1));
    QCOMPARE(_tileCount(), 15);
}

void ZvtMapEngineTest::failedPruneSelectionEndsThePrune()
{
    ZvtMapEngine *engine = ZvtMapEngine::instance();
    QCOMPARE(sqlite(_path, QStringLiteral("ALTER TABLE SetTiles RENAME TO SetTilesAway")), QString());
    // Has to be registered before the prune starts; Qt Test also fails the case if the warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("select tiles to prune")));
    engine->_updateTotals(15, kLimit + 1, 15, kLimit + 1);
    QVERIFY(engine->pruneInProgress());
    QTRY_VERIFY(!engine->pruneInProgress());
    QCOMPARE(_tileCount(), 15);

    // Once the table is back, the next totals prune again.
    QCOMPARE(sqlite(_path, QStringLiteral("ALTER TABLE SetTilesAway RENAME TO SetTiles")), QString());
    engine->_updateTotals(15, kLimit + 1, 15, kLimit + 1);
    QTRY_COMPARE_WITH_TIMEOUT(_tileCount(), 14, 30000);
    QTRY_VERIFY(!engine->pruneInProgress());
}

int main(int argc, char *argv[])
{
    // Comes before the application object and before initTestCase loads the settings, so the run
    // works on a temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtMapEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtMapEngineTest.moc"
