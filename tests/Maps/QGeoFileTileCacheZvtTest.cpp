/*
 * Tests the tile cache front in one executable that plays two roles. Run normally, main executes
 * the test class; started again as a child with the "location" scenario, it builds two caches
 * under a prepared cache folder and home and prints the outcome as JSON. The location tests go
 * through such children because each needs a fresh process with its own environment. The save and
 * fetch tests stay in this process and share one database, opened through the map engine, whose
 * tasks are queued and answer by signals, so these tests run the event loop while they wait.
 */
#include "AppSettings.h"
#include "MapsSettings.h"
#include "QGeoFileTileCacheZvt.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstdio>
#include <memory>

using namespace TileCacheTest;

namespace {

// The type matters for the test table below: Qt Test expects each value streamed into a row to
// have exactly the type of its column, here qint64.
constexpr qint64 kMiB = 1024 * 1024;

// In a child process: makes two caches and prints where the first put the map cache, and the messages shown.
int locationScenario(int argc, char *argv[])
{
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    // Two caches in one process show whether a message comes once or once per cache.
    QGeoFileTileCacheZvt first({});
    QGeoFileTileCacheZvt second({});
    QJsonArray messages;
    for (const auto &[title, message] : app.appMessages()) {
        messages.append(QJsonArray{title, message});
    }
    const QJsonObject result{{QStringLiteral("cacheRoot"), QGeoFileTileCacheZvt::cacheRoot()},
                             {QStringLiteral("databasePath"), QGeoFileTileCacheZvt::databasePath()},
                             {QStringLiteral("directory"), first.directory()},
                             {QStringLiteral("messages"), messages}};
    // Compact JSON holds no line break, so the result is a single line that _location can pick
    // from the end of the output.
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

// The tile cache front: its memory budget, where the map cache lives, old caches removed, and its save and fetch
// tasks through the offline cache.
class QGeoFileTileCacheZvtTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots in the order of declaration. saveAndFetchThroughOfflineCache
    // expects exactly one row in the whole Tiles table, so a test that stores tiles in the shared
    // database must not run before it.
    void initTestCase();
    void memoryLimit_data();
    void memoryLimit();
    void baseConfiguration();
    void memoryCacheDropsLeastUsedOverBudget();
    void freshLocation();
    void oldCachesRemovedAndUserToldOnce();
    void unwritableLocationFallsBackToHome();
    void saveAndFetchThroughOfflineCache();
    void persistenceDisabledQueuesNoSave();
    void emptyHashMakesNoFetchTask();

private:
    /// Runs the location scenario with this cache folder and home; its printed result.
    QJsonObject _location(const QString &cacheHome, const QString &home);
};

void QGeoFileTileCacheZvtTest::initTestCase()
{
    SettingsManager::instance()->init();
}

void QGeoFileTileCacheZvtTest::memoryLimit_data()
{
    QTest::addColumn<QVariant>("parameter"); // invalid: no parameter
    QTest::addColumn<uint>("settingMB");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("setting 128 MB") << QVariant() << 128u << 134217728ll;
    // The setting is held between two bounds: 0 is raised to 3 MiB, and 4096 in the next row is
    // cut to 1024 MiB.
    QTest::newRow("setting 0") << QVariant() << 0u << 3 * kMiB;
    QTest::newRow("setting over 1 GiB") << QVariant() << 4096u << 1024 * kMiB;
    // A parameter of zero, one that is no number and a negative one all count as not given, so the
    // 64 MB setting decides in these three rows.
    QTest::newRow("parameter 0 uses the setting") << QVariant(QStringLiteral("0")) << 64u << 64 * kMiB;
    QTest::newRow("parameter not a number") << QVariant(QStringLiteral("lots")) << 64u << 64 * kMiB;
    QTest::newRow("parameter negative") << QVariant(QStringLiteral("-5")) << 64u << 64 * kMiB;
    // 2147483648 is one more than a 32-bit int can hold, so it must be parsed in a wider type
    // before it is cut to 1 GiB.
    QTest::newRow("parameter 2 GiB") << QVariant(QStringLiteral("2147483648")) << 64u << 1024 * kMiB;
    // A usable parameter has a lower floor than the setting: 1000 bytes become 1 MiB, not 3 MiB.
    QTest::newRow("parameter 1000 bytes") << QVariant(QStringLiteral("1000")) << 64u << kMiB;
    QTest::newRow("parameter as a number") << QVariant(50 * kMiB) << 64u << 50 * kMiB;
}

void QGeoFileTileCacheZvtTest::memoryLimit()
{
    QFETCH(QVariant, parameter);
    QFETCH(uint, settingMB);
    QFETCH(qint64, expected);
    SettingsManager::instance()->mapsSettings()->maxCacheMemorySize()->setRawValue(settingMB);
    QVariantMap parameters;
    // An invalid variant stands for a missing key, so nothing is inserted for it; the map then
    // looks as it does when the caller gave no parameter.
    if (parameter.isValid()) {
        parameters.insert(QStringLiteral("mapping.cache.memory.size"), parameter);
    }
    // The limit is checked twice, as the static function computes it and as a cache built from the
    // same parameters reports it.
    QCOMPARE(qint64(QGeoFileTileCacheZvt::memoryLimitBytes(parameters)), expected);
    QGeoFileTileCacheZvt cache(parameters);
    QCOMPARE(qint64(cache.maxMemoryUsage()), expected);
}

void QGeoFileTileCacheZvtTest::baseConfiguration()
{
    QTemporaryDir dir;
    // Neither "own" nor "tiles" exists yet, so the isDir check at the end shows that the
    // constructor makes the whole path.
    const QString own = dir.filePath(QStringLiteral("own/tiles"));
    QGeoFileTileCacheZvt cache({{QStringLiteral("mapping.cache.directory"), own}});
    QCOMPARE(cache.costStrategyDisk(), ZvtGeoFileTileCache::ByteSize);
    QCOMPARE(cache.costStrategyMemory(), ZvtGeoFileTileCache::ByteSize);
    QCOMPARE(cache.costStrategyTexture(), ZvtGeoFileTileCache::ByteSize);
    QCOMPARE(cache.maxDiskUsage(), 0);
    QCOMPARE(cache.minTextureUsage(), 0);
    QCOMPARE(cache.extraTextureUsage(), int(6 * kMiB));
    QCOMPARE(cache.directory(), own);
    QVERIFY(QFileInfo(own).isDir());
}

void QGeoFileTileCacheZvtTest::memoryCacheDropsLeastUsedOverBudget()
{
    // Uses the base class directly, so the budget is the one set here and not one derived from the
    // settings.
    ZvtGeoFileTileCache cache;
    cache.setMaxMemoryUsage(int(kMiB));
    const ZvtGeoTileSpec a(QStringLiteral("zvt-maps"), 1, 10, 1, 1);
    const ZvtGeoTileSpec b(QStringLiteral("zvt-maps"), 1, 10, 2, 1);
    const ZvtGeoTileSpec c(QStringLiteral("zvt-maps"), 1, 10, 3, 1);
    cache.insert(a, tileBytes(400 * 1024, 1), QStringLiteral("png"));
    cache.insert(b, tileBytes(400 * 1024, 2), QStringLiteral("jpg"));
    QByteArray bytes;
    QString format;
    QVERIFY(cache.get(a, &bytes, &format)); // a is now the most recently used
    QCOMPARE(format, QStringLiteral("png"));
    // a and b take 819200 of 1048576 bytes. With c the sum would be 1228800, so one tile has to
    // go, and that is b, because the get above made a the more recent one.
    cache.insert(c, tileBytes(400 * 1024, 3), QStringLiteral("png"));
    QVERIFY(cache.contains(a));
    QVERIFY(!cache.contains(b));
    QVERIFY(cache.contains(c));
    // Usage is counted in bytes of tile data: the two tiles left make exactly 2 * 400 * 1024.
    QCOMPARE(cache.memoryUsage(), 800 * 1024);
    // A tile over the whole budget is not kept.
    cache.insert(b, tileBytes(int(kMiB) + 1, 4), QStringLiteral("png"));
    QVERIFY(!cache.contains(b));
}

QJsonObject QGeoFileTileCacheZvtTest::_location(const QString &cacheHome, const QString &home)
{
    QProcessEnvironment env = SettingsTest::childEnvironment();
    // Both variables are set for the child only; this process keeps its own cache folder and home.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    env.insert(QStringLiteral("HOME"), home);
    QByteArray out;
    QByteArray err;
    // The name must match the one main registers with addScenario, since the child goes through
    // the same main.
    const int code = SettingsTest::runChild(QStringLiteral("location"), env, &out, &err);
    if (code != 0) {
        qWarning() << "child failed" << code << err.right(2000);
        // The empty object makes the path comparisons in the callers fail, as its missing keys
        // read as empty strings.
        return {};
    }
    // Other output may come before the result, so only the last line is parsed. Without trimmed,
    // the final line break would leave an empty last part.
    return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

void QGeoFileTileCacheZvtTest::freshLocation()
{
    QTemporaryDir dir;
    // Neither this folder nor the home exists before the child starts, so the directory found
    // below is one the child made.
    const QString cacheHome = dir.filePath(QStringLiteral("cache"));
    const QJsonObject result = _location(cacheHome, dir.filePath(QStringLiteral("home")));
    const QString root = cacheHome + QStringLiteral("/ZvtMapCache300");
    QCOMPARE(result[QStringLiteral("cacheRoot")].toString(), root);
    QCOMPARE(result[QStringLiteral("databasePath")].toString(), root + QStringLiteral("/zvtMapCache.db"));
    QCOMPARE(result[QStringLiteral("directory")].toString(), root + QStringLiteral("/providers"));
    QVERIFY(QFileInfo(root + QStringLiteral("/providers")).isDir());
    QCOMPARE(result[QStringLiteral("messages")].toArray().size(), 0);
}

void QGeoFileTileCacheZvtTest::oldCachesRemovedAndUserToldOnce()
{
    QTemporaryDir dir;
    const QString cacheHome = dir.filePath(QStringLiteral("cache"));
    const QString old100 = cacheHome + QStringLiteral("/ZvtMapCache100");
    const QString old55 = cacheHome + QStringLiteral("/ZvtMapCache55");
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString outside55 = dir.filePath(QStringLiteral("outside55"));
    QVERIFY(QDir().mkpath(old100 + QStringLiteral("/sets/deep")));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(outside55));
    // The files cover the cases a removal has to handle: a plain file, a hidden one and one
    // several folders deep. The two keep.txt files lie outside the cache and must survive.
    for (const QString &file : {old100 + QStringLiteral("/qgcMapCache.db"), old100 + QStringLiteral("/.hidden"),
                                old100 + QStringLiteral("/sets/deep/tile.png"), outside + QStringLiteral("/keep.txt"),
                                outside55 + QStringLiteral("/keep.txt")}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    // Links inside the old cache, and an old cache that is itself a link: only the links go.
    QVERIFY(QFile::link(outside, old100 + QStringLiteral("/linkedDir")));
    QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), old100 + QStringLiteral("/sets/linkedFile")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), old100 + QStringLiteral("/dangling")));
    QVERIFY(QFile::link(outside55, old55));

    const QJsonObject result = _location(cacheHome, dir.filePath(QStringLiteral("home")));
    // A folder can go only when it is empty, so this also shows that the hidden file and the
    // dangling link inside were removed.
    QVERIFY(!QFileInfo::exists(old100));
    // Both checks are needed: exists follows a link, so it would also be false for a link that
    // stayed behind after its target was deleted.
    QVERIFY(!QFileInfo(old55).isSymLink() && !QFileInfo::exists(old55));
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo::exists(outside55 + QStringLiteral("/keep.txt")));
    QCOMPARE(result[QStringLiteral("cacheRoot")].toString(), cacheHome + QStringLiteral("/ZvtMapCache300"));
    const QJsonArray messages = result[QStringLiteral("messages")].toArray();
    // Two old caches were removed and two cache objects were made, yet a single message is
    // expected.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].toArray()[0].toString(), QString());
    QCOMPARE(messages[0].toArray()[1].toString(),
             QStringLiteral("The Offline Map Cache database has been upgraded. Your old map cache sets have been reset."));

    // The next start finds nothing old and says nothing.
    QCOMPARE(_location(cacheHome, dir.filePath(QStringLiteral("home")))[QStringLiteral("messages")].toArray().size(), 0);
}

void QGeoFileTileCacheZvtTest::unwritableLocationFallsBackToHome()
{
    QTemporaryDir dir;
    // A path under a plain file cannot be made, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString home = dir.filePath(QStringLiteral("home"));
    const QJsonObject result = _location(dir.filePath(QStringLiteral("blocker/cache")), home);
    // This root ends in a slash, unlike the usual one, so the paths expected below contain "//".
    // They are compared as text, and the doubled slash is part of the match.
    const QString root = home + QStringLiteral("/.zvtmapscache/");
    QCOMPARE(result[QStringLiteral("cacheRoot")].toString(), root);
    QCOMPARE(result[QStringLiteral("databasePath")].toString(), root + QStringLiteral("/zvtMapCache.db"));
    QVERIFY(QFileInfo(root).isDir());
    QCOMPARE(result[QStringLiteral("directory")].toString(), root + QStringLiteral("/providers"));
}

void QGeoFileTileCacheZvtTest::saveAndFetchThroughOfflineCache()
{
    QGeoFileTileCacheZvt cache({});
    const QString dbPath = QGeoFileTileCacheZvt::databasePath();
    // Makes sure the database lies under the cache folder of this process's environment before
    // anything is written to it.
    QVERIFY(dbPath.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/ZvtMapCache300/")));
    QVERIFY(ZvtMapEngine::instance()->openCache(dbPath));

    const QByteArray bytes = tileBytes(321, 7);
    QGeoFileTileCacheZvt::saveTileToCache(QStringLiteral("Bing Road"), 5, 6, 7, bytes, QStringLiteral("png"), ZvtCacheTile::noTileSet);
    ZvtFetchTileTask *fetch = QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("Bing Road"), 5, 6, 7);
    QVERIFY(fetch);
    QCOMPARE(fetch->hash(), UrlFactory::getTileHash(u"Bing Road", 5, 6, 7));
    std::unique_ptr<ZvtCacheTile> tile;
    // The receiver takes ownership of the tile, hence the unique_ptr. The connection is made
    // before submitTask so that the signal cannot be missed.
    connect(fetch, &ZvtFetchTileTask::tileFetched, this, [&](ZvtCacheTile *t) { tile.reset(t); });
    QVERIFY(ZvtMapEngine::instance()->submitTask(fetch));
    // The macro runs the event loop while it waits, which lets a signal from another thread arrive
    // here.
    QTRY_VERIFY_WITH_TIMEOUT(tile != nullptr, 30000);
    QCOMPARE(tile->img, bytes);
    // Reads the database file directly, past the engine. The query has no WHERE, so the comparison
    // also fails if any other tile is stored.
    QCOMPARE(sqliteRows(dbPath, QStringLiteral("SELECT hash, type, format FROM Tiles")),
             QStringList{UrlFactory::getTileHash(u"Bing Road", 5, 6, 7) + QStringLiteral("|Bing Road|png")});
}

void QGeoFileTileCacheZvtTest::persistenceDisabledQueuesNoSave()
{
    QGeoFileTileCacheZvt cache({});
    QVERIFY(ZvtMapEngine::instance()->openCache(QGeoFileTileCacheZvt::databasePath()));
    Fact *disable = SettingsManager::instance()->appSettings()->disableAllPersistence();
    // No check that could return early stands between here and the reset, so the setting cannot
    // stay on for later tests.
    disable->setRawValue(true);
    const QString hash = UrlFactory::getTileHash(u"Bing Road", 50, 60, 9);
    QGeoFileTileCacheZvt::saveTileToCache(QStringLiteral("Bing Road"), hash, "bytes", QStringLiteral("png"), ZvtCacheTile::noTileSet);
    // The first call passes a ready hash and this one coordinates, so both overloads are covered,
    // each with its own tile.
    QGeoFileTileCacheZvt::saveTileToCache(QStringLiteral("Bing Road"), 50, 61, 9, "bytes", QStringLiteral("png"), ZvtCacheTile::noTileSet);
    disable->setRawValue(false);

    // Tasks run in order: had a save been queued, this fetch would find its tile.
    QPointer<ZvtFetchTileTask> fetch = QGeoFileTileCacheZvt::makeFetchTileTask(hash);
    // The spy is attached before the task is submitted, since the task can fail and be gone soon
    // after.
    QSignalSpy errors(fetch.data(), &ZvtMapTask::error);
    QVERIFY(ZvtMapEngine::instance()->submitTask(fetch));
    // The task is deleted once it is done, which clears the QPointer; that serves as the sign that
    // it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(fetch.isNull(), 30000);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("Tile not in cache database"));
    // The fetch asked for the first hash only; counting both in the table covers the save made by
    // coordinates as well.
    QCOMPARE(sqliteNumber(QGeoFileTileCacheZvt::databasePath(),
                          QStringLiteral("SELECT COUNT(*) FROM Tiles WHERE hash IN ('%1', '%2')")
                              .arg(hash, UrlFactory::getTileHash(u"Bing Road", 50, 61, 9))),
             0);
}

void QGeoFileTileCacheZvtTest::emptyHashMakesNoFetchTask()
{
    // A null result means there is nothing to submit, so callers that may hold an empty hash have
    // to test for it.
    QCOMPARE(QGeoFileTileCacheZvt::makeFetchTileTask(QString()), nullptr);
}

int main(int argc, char *argv[])
{
    // Comes before any application or settings object, so that nothing reads the real home first.
    SettingsTest::useTemporaryHome();
    SettingsTest::addScenario(QStringLiteral("location"), locationScenario);
    int exitCode = 0;
    // Has to be asked before the application below is made: the scenario creates its own, and a
    // process can hold only one at a time. In a child the scenario's exit code ends the run here.
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    QGeoFileTileCacheZvtTest test;
    // qExec returns the number of failed tests, so the process exits with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "QGeoFileTileCacheZvtTest.moc"
