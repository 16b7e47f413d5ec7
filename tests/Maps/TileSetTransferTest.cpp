/*
 * Seeds a cache with four tiles and two sets beside the default one, exports them to two files,
 * then brings those files and altered copies back through merge and replace imports. The exported
 * files link the cases: later ones read or copy them, so the exports have to succeed first. A
 * typical import case empties the cache with _resetCache(), calls _import() and reads the result
 * with the sqlite helpers rather than from the manager. Exports and imports finish in the
 * background, so _waitDone() keeps the event loop running until the manager reports the end.
 */
#include "BadInputRunner.h"
#include "QGeoFileTileCacheZvt.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCachedTileSet.h"
#include "ZvtMapEngine.h"
#include "ZvtMapEngineManager.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace TileCacheTest;

// Tile-set files through the offline-map manager on a real cache: export, merge and replace imports, checked
// with the sqlite3 tool. The cases run in order on one cache.
class TileSetTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls these slots in the order they are declared. Both exports stand before the
    // first _resetCache(), which throws away the seeded sets and h4; moved below it, they would
    // have nothing to export.
    void exportWritesSetsTilesAndLinks();
    void exportDefaultSet();
    void mergeIntoEmptyCacheRestoresSets();
    // Needs the cache exactly as mergeIntoEmptyCacheRestoresSets() leaves it, so no case may come
    // between the two.
    void secondMergeAddsNothing();
    void nameClashGetsCounter();
    void defaultSetMergesIntoDefaultSet();
    void mergeKeepsSetsOfTilesAlreadyCached();
    void replaceImport_data();
    void replaceImport();
    void damagedFiles();

private:
    ZvtMapEngineManager *_manager() const { return ZvtMapEngineManager::instance(); }
    /// Empties the cache through the default set's deletion and waits for the list of the new cache.
    bool _resetCache();
    bool _waitDone();
    /// "name|hash" of every membership in a file, sorted.
    QStringList _memberships(const QString &path) const;
    // Gives an empty string on success, the manager's error text on failure, or "did not end" when
    // the import is refused at once or runs out of time.
    QString _import(const QString &path, bool replace);
    QString _dump() const { return sqlite(_db, QStringLiteral(".dump")); }

    // Declared ahead of the paths below, whose initialisers call _dir.filePath(); members are
    // built in declaration order. The directory goes, with the exported files, when the test
    // object is destroyed.
    QTemporaryDir _dir;
    QString _db;
    QString _twoSets = _dir.filePath(QStringLiteral("two.db"));
    QString _defaultOnly = _dir.filePath(QStringLiteral("default.db"));
};

namespace {

// Tiles and sets are joined by hash and name, so the script doesn't depend on which row ids SQLite
// hands out. It makes five links: h1 and h3 to 'Sätze Ω', h2 and h3 to 'Second', h4 to the default
// set. That gives a shared tile, a non-ASCII name and a tile that neither named set holds. Each
// size matches its blob, such as nine bytes for h1 and four for h3. %1 stands twice, and one arg()
// call fills both places.
const QString kSeed = QStringLiteral(
    "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES"
    " ('h1', 'png', x'89504E470D0A1A0A01', 9, 'CustomURL Custom', 5),"
    " ('h2', 'png', x'89504E470D0A1A0A02', 9, 'CustomURL Custom', 5),"
    " ('h3', 'jpg', x'FFD8FF03', 4, 'CustomURL Custom', 5),"
    " ('h4', 'png', x'89504E470D0A1A0A04', 9, 'Bing Road', 5);"
    "INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, type,"
    " numTiles, defaultSet, date) VALUES"
    " ('Sätze Ω', 'CustomURL Custom', 47.5, 8.0, 47.0, 8.5, 10, 11, %1, 2, 0, 5),"
    " ('Second', 'CustomURL Custom', 46.5, 7.0, 46.0, 7.5, 9, 9, %1, 2, 0, 5);"
    "INSERT INTO SetTiles(tileID, setID) SELECT A.tileID, B.setID FROM Tiles A, TileSets B WHERE"
    " (A.hash IN ('h1', 'h3') AND B.name = 'Sätze Ω') OR (A.hash IN ('h2', 'h3') AND B.name = 'Second')"
    " OR (A.hash = 'h4' AND B.defaultSet = 1);");

// One row for each pair of tile and set, so a shared tile appears once per set. Sorting by the
// joined text lets lists from two databases be compared although their row ids differ.
const QString kMemberships = QStringLiteral(
    "SELECT C.name || '|' || A.hash FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID JOIN TileSets C ON C.setID = B.setID"
    " ORDER BY 1");

} // namespace

void TileSetTransferTest::initTestCase()
{
    SettingsManager::instance()->init();
    QGeoFileTileCacheZvt cache({});
    _db = QGeoFileTileCacheZvt::databasePath();
    QVERIFY(_db.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    QVERIFY(ZvtMapEngine::instance()->openCache(_db));
    // The seed needs the default set to be there already: without a row with defaultSet = 1, h4
    // would get no link. The seed adds two sets to it, hence the three awaited afterwards.
    QVERIFY(loadTileSets(1));
    QCOMPARE(sqlite(_db, kSeed.arg(UrlFactory::getQtMapIdFromProviderType(u"CustomURL Custom"))), QString());
    QVERIFY(loadTileSets(3));
}

bool TileSetTransferTest::_resetCache()
{
    // A reload after an import may still be on its way.
    if (!loadTileSets(int(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets"))))) {
        return false;
    }
    // The default set is expected at index 0. The check keeps this helper from deleting a named
    // set should the order ever differ.
    ZvtCachedTileSet *defaultSet = _manager()->tileSets()->value<ZvtCachedTileSet *>(0);
    if (!defaultSet || !defaultSet->defaultSet()) {
        qWarning() << "no default set listed first";
        return false;
    }
    _manager()->deleteTileSet(defaultSet);
    const QDeadlineTimer deadline(ZvtTest::scaledMs(30000));
    // The deletion runs in the background, so the database is polled until one set is left.
    // qWait() keeps events flowing meanwhile, which a plain sleep would not.
    while (!deadline.hasExpired() && sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets")) != 1) {
        QTest::qWait(20);
    }
    if (!loadTileSets(1)) {
        qWarning() << "reset cache lists" << _manager()->tileSets()->count() << sqlite(_db, QStringLiteral("SELECT * FROM TileSets"));
        return false;
    }
    return sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM Tiles")) == 0;
}

bool TileSetTransferTest::_waitDone()
{
    const QDeadlineTimer deadline(ZvtTest::scaledMs(60000));
    // The previous action leaves ActionDone behind too, so this wait has meaning only if the
    // action has moved on by the time exportSets() or importSets() returns.
    // exportWritesSetsTilesAndLinks() checks that for exports.
    while (!deadline.hasExpired() && _manager()->importAction() != ZvtMapEngineManager::ActionDone) {
        QTest::qWait(10);
    }
    return _manager()->importAction() == ZvtMapEngineManager::ActionDone;
}

QStringList TileSetTransferTest::_memberships(const QString &path) const
{
    return sqliteRows(path, kMemberships);
}

QString TileSetTransferTest::_import(const QString &path, bool replace)
{
    _manager()->setImportReplace(replace);
    // A text of its own first, so that an error the same as the last one still shows.
    static int imports = 0;
    _manager()->taskError(ZvtMapTask::taskInit, QStringLiteral("before import %1").arg(++imports));
    // Read back instead of reusing the planted text, because the manager puts a heading of its own
    // in front, as the errors expected by the cases show.
    const QString before = _manager()->errorMessage();
    if (!_manager()->importSets(path) || !_waitDone()) {
        return QStringLiteral("did not end");
    }
    return _manager()->errorMessage() == before ? QString() : _manager()->errorMessage();
}

void TileSetTransferTest::exportWritesSetsTilesAndLinks()
{
    // The target exists with other content, so the schema check further down also shows that the
    // export replaced the file.
    QFile stale(_twoSets);
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("old content") > 0);
    stale.close();
    QVERIFY(!_manager()->exportSets(_twoSets)); // nothing selected
    QCOMPARE(_manager()->importAction(), ZvtMapEngineManager::ActionNone);

    listedSet(QStringLiteral("Sätze Ω"))->setSelected(true);
    listedSet(QStringLiteral("Second"))->setSelected(true);
    QCOMPARE(_manager()->selectedCount(), 2);
    // Keeps the object pointers, since a reload could bring sets that look the same in new
    // objects.
    const QList<QObject *> listed = _manager()->tileSets()->objectList();
    QVERIFY(_manager()->exportSets(_twoSets));
    QCOMPARE(_manager()->importAction(), ZvtMapEngineManager::ActionExporting);
    QVERIFY(_waitDone());
    QCOMPARE(_manager()->actionProgress(), 100);
    QTest::qWait(100);
    QCOMPARE(_manager()->tileSets()->objectList(), listed); // an export reloads nothing

    QCOMPARE(sqliteRows(_twoSets, QStringLiteral(".schema")), expectedSchema());
    QCOMPARE(sqliteRows(_twoSets, QStringLiteral("SELECT name, typeStr, minZoom, maxZoom, numTiles, defaultSet FROM TileSets ORDER BY name")),
             QStringList({QStringLiteral("Second|CustomURL Custom|9|9|2|0"), QStringLiteral("Sätze Ω|CustomURL Custom|10|11|2|0")}));
    // h4 is left out because it belongs to neither selected set. typeof(type) pins how the
    // provider is stored: as its name, not as a map id.
    QCOMPARE(sqliteRows(_twoSets, QStringLiteral("SELECT hash, format, hex(tile), size, typeof(type), type FROM Tiles ORDER BY hash")),
             QStringList({QStringLiteral("h1|png|89504E470D0A1A0A01|9|text|CustomURL Custom"),
                          QStringLiteral("h2|png|89504E470D0A1A0A02|9|text|CustomURL Custom"),
                          QStringLiteral("h3|jpg|FFD8FF03|4|text|CustomURL Custom")}));
    // The shared tile h3 is in both sets.
    QCOMPARE(_memberships(_twoSets), QStringList({QStringLiteral("Second|h2"), QStringLiteral("Second|h3"),
                                                  QStringLiteral("Sätze Ω|h1"), QStringLiteral("Sätze Ω|h3")}));
    QCOMPARE(sqliteNumber(_twoSets, QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), 0);
    _manager()->selectNone();
    QCOMPARE(_manager()->selectedCount(), 0);
}

void TileSetTransferTest::exportDefaultSet()
{
    _manager()->tileSets()->value<ZvtCachedTileSet *>(0)->setSelected(true);
    QVERIFY(_manager()->exportSets(_defaultOnly));
    QVERIFY(_waitDone());
    QCOMPARE(sqliteRows(_defaultOnly, QStringLiteral("SELECT name, defaultSet FROM TileSets")),
             QStringList({QStringLiteral("Default Tile Set|1")}));
    QCOMPARE(_memberships(_defaultOnly), QStringList({QStringLiteral("Default Tile Set|h4")}));
    _manager()->selectNone();
}

void TileSetTransferTest::mergeIntoEmptyCacheRestoresSets()
{
    QVERIFY(_resetCache());
    QCOMPARE(_import(_twoSets, false), QString());
    QCOMPARE(_manager()->actionProgress(), 100);
    // The list is reloaded after an import.
    QVERIFY(listedSet(QStringLiteral("Second")) || loadTileSets(3));
    QTRY_COMPARE_WITH_TIMEOUT(_manager()->tileSets()->count(), 3, ZvtTest::scaledMs(30000));
    // The lists can be equal in full because the file has no default set and the default set of
    // the emptied cache holds no tiles.
    QCOMPARE(_memberships(_db), _memberships(_twoSets));
    QCOMPARE(sqlite(_db, QStringLiteral("SELECT DISTINCT typeof(type) || '|' || type FROM Tiles")), QStringLiteral("text|CustomURL Custom"));
    QCOMPARE(sqliteRows(_db, QStringLiteral("SELECT name, numTiles, defaultSet FROM TileSets ORDER BY name")),
             QStringList({QStringLiteral("Default Tile Set|0|1"), QStringLiteral("Second|2|0"), QStringLiteral("Sätze Ω|2|0")}));
}

void TileSetTransferTest::secondMergeAddsNothing()
{
    const QString before = _dump();
    // A merge that finds nothing new ends with an error instead of passing quietly, and it must
    // leave the sets and links as they were.
    QCOMPARE(_import(_twoSets, false), QStringLiteral("Error in task: Database Error\nError description:\nNo unique tiles in imported database"));
    QCOMPARE(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets")), 3);
    QCOMPARE(_memberships(_db), _memberships(_twoSets));
    Q_UNUSED(before);
}

void TileSetTransferTest::nameClashGetsCounter()
{
    QVERIFY(_resetCache());
    // An empty set of the same name, written without the manager knowing. The next _resetCache()
    // copes with that, as it takes the number of sets from the database.
    QCOMPARE(sqlite(_db, QStringLiteral("INSERT INTO TileSets(name, defaultSet) VALUES ('Sätze Ω', 0)")), QString());
    QCOMPARE(_import(_twoSets, false), QString());
    QCOMPARE(sqliteRows(_db, QStringLiteral("SELECT name FROM TileSets ORDER BY name")),
             QStringList({QStringLiteral("Default Tile Set"), QStringLiteral("Second"), QStringLiteral("Sätze Ω"),
                          QStringLiteral("Sätze Ω 01")}));
    // Both tiles go to the new 'Sätze Ω 01'. The older set has no row here, so the import neither
    // filled nor merged it. 'Second' clashes with nothing and keeps its name.
    QCOMPARE(_memberships(_db), QStringList({QStringLiteral("Second|h2"), QStringLiteral("Second|h3"),
                                             QStringLiteral("Sätze Ω 01|h1"), QStringLiteral("Sätze Ω 01|h3")}));
}

void TileSetTransferTest::defaultSetMergesIntoDefaultSet()
{
    QVERIFY(_resetCache());
    QCOMPARE(_import(_defaultOnly, false), QString());
    QCOMPARE(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets")), 1);
    QCOMPARE(_memberships(_db), QStringList({QStringLiteral("Default Tile Set|h4")}));
    QCOMPARE(sqlite(_db, QStringLiteral("SELECT type FROM Tiles")), QStringLiteral("Bing Road"));
}

void TileSetTransferTest::mergeKeepsSetsOfTilesAlreadyCached()
{
    QVERIFY(_resetCache());
    // The tiles of both sets came with browsing: the default set alone holds them.
    QCOMPARE(sqlite(_db, QStringLiteral("INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES"
                                        " ('h1', 'png', x'89504E470D0A1A0A01', 9, 'CustomURL Custom', 5),"
                                        " ('h2', 'png', x'89504E470D0A1A0A02', 9, 'CustomURL Custom', 5),"
                                        " ('h3', 'jpg', x'FFD8FF03', 4, 'CustomURL Custom', 5);"
                                        "INSERT INTO SetTiles(tileID, setID) SELECT A.tileID, B.setID FROM Tiles A, TileSets B"
                                        " WHERE B.defaultSet = 1;")),
             QString());
    // No tile is new, yet the merge succeeds, because the cache lacks the two sets. In
    // secondMergeAddsNothing() the sets are there as well, and the same file gives an error.
    QCOMPARE(_import(_twoSets, false), QString());
    QStringList expected = _memberships(_twoSets);
    expected << QStringLiteral("Default Tile Set|h1") << QStringLiteral("Default Tile Set|h2") << QStringLiteral("Default Tile Set|h3");
    // Four memberships from the file and three of the default set make seven. The appended names
    // sort before the others, so the list has to be put in the order that kMemberships gives.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(_memberships(_db), expected);
    QCOMPARE(sqliteRows(_db, QStringLiteral("SELECT name, numTiles FROM TileSets WHERE defaultSet = 0 ORDER BY name")),
             QStringList({QStringLiteral("Second|2"), QStringLiteral("Sätze Ω|2")}));
    QCOMPARE(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 3);
}

void TileSetTransferTest::replaceImport_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("replaced");
    // Just the tail of the message: replaceImport() puts the shared beginning in front of it.
    // Empty for files that are taken.
    QTest::addColumn<QString>("reason");
    QTest::newRow("valid export file") << QByteArray("valid") << true << QString();
    QTest::newRow("SQLite without cache tables") << QByteArray("foreign") << true << QString();
    QTest::newRow("not SQLite") << QByteArray("text") << false << QStringLiteral("not an SQLite database");
    QTest::newRow("corrupt SQLite") << QByteArray("corrupt") << false << QStringLiteral("fails its integrity check");
    QTest::newRow("SQLite with a trigger") << QByteArray("trigger") << false << QStringLiteral("holds triggers or views");
    // Tables of the cache's names in another shape: nothing of the old cache may be given up for them.
    QTest::newRow("MBTiles file") << QByteArray("mbtiles") << false << QStringLiteral("table Tiles has no column tileID");
    QTest::newRow("tiles without a unique hash") << QByteArray("nounique") << false
                                                 << QStringLiteral("column hash of table Tiles is not unique");
    // This file has a TileSets table but no Tiles table. One table in the wrong shape is enough
    // for a refusal, while a missing one is not.
    QTest::newRow("sets keyed by their name") << QByteArray("namekey") << false
                                              << QStringLiteral("table TileSets is not keyed by setID");
}

void TileSetTransferTest::replaceImport()
{
    QFETCH(QByteArray, kind);
    QFETCH(bool, replaced);
    QFETCH(QString, reason);
    const QString path = _dir.filePath(QStringLiteral("replace-%1.db").arg(QString::fromLatin1(kind)));
    QFile::remove(path);
    if (kind == "valid") {
        QVERIFY(QFile::copy(_twoSets, path));
    } else if (kind == "foreign") {
        QCOMPARE(sqlite(path, QStringLiteral("CREATE TABLE foo(x); INSERT INTO foo VALUES (1);")), QString());
    } else if (kind == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hash,format\nh9,png\n") > 0);
    } else if (kind == "corrupt") {
        QVERIFY(QFile::copy(_twoSets, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Overwrites the bytes at 1024, 1031, 1038 and so on. The SQLite header is the first 100
        // bytes and stays whole, so the file still passes as a database and fails at the integrity
        // check instead of being turned away as "not an SQLite database".
        for (qsizetype i = 1024; i < bytes.size(); i += 7) {
            bytes[i] = char(0xA5);
        }
        file.seek(0);
        file.write(bytes);
    } else if (kind == "mbtiles") {
        // SQLite ignores case in table names, so this tiles table is found as Tiles, and the
        // missing tileID column then gives it away.
        QCOMPARE(sqlite(path, QStringLiteral("CREATE TABLE metadata (name text, value text);"
                                             "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                                             "CREATE UNIQUE INDEX tile_index on tiles (zoom_level, tile_column, tile_row);"
                                             "INSERT INTO tiles VALUES (3, 1, 2, x'89504E47');")),
                 QString());
    } else if (kind == "nounique") {
        QCOMPARE(sqlite(path, QStringLiteral("CREATE TABLE Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL, "
                                             "format TEXT NOT NULL, tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0)")),
                 QString());
    } else if (kind == "namekey") {
        QCOMPARE(sqlite(path, QStringLiteral("CREATE TABLE TileSets (setID INTEGER, name TEXT PRIMARY KEY, typeStr TEXT, "
                                             "topleftLat REAL, topleftLon REAL, bottomRightLat REAL, bottomRightLon REAL, minZoom INTEGER, "
                                             "maxZoom INTEGER, type INTEGER, numTiles INTEGER, defaultSet INTEGER, date INTEGER)")),
                 QString());
    } else {
        QVERIFY(QFile::copy(_twoSets, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // If it ever ran, this trigger would delete all tiles as soon as one link was inserted.
        QCOMPARE(sqlite(path, QStringLiteral("CREATE TRIGGER t AFTER INSERT ON SetTiles BEGIN DELETE FROM Tiles; END;")), QString());
    }

    // A cache with something of its own in it.
    QVERIFY(_resetCache());
    // Puts h4 into the default set, so a replace that goes ahead, wholly or in part, has something
    // to lose and the dumps can show it.
    QCOMPARE(_import(_defaultOnly, false), QString());
    const QString before = _dump();

    const QString error = _import(path, true);
    QVERIFY(loadTileSets(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets"))));
    if (!replaced) {
        QCOMPARE(error, QStringLiteral("Error in task: Database Error\nError description:\nError opening import database: ") + reason);
        QCOMPARE(_dump(), before);
        // A refused import must not leave its working file beside the cache. The last line checks
        // the same for imports that succeed.
        QVERIFY(!QFile::exists(_db + QStringLiteral(".import")));
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(_manager()->actionProgress(), 100);
    QCOMPARE(sqlite(_db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Neither accepted file brings a default set: the export has defaultSet 0 in both rows, and
    // the foreign file has no TileSets at all. The import has to supply one, which makes three
    // listed sets for the first and one for the second.
    QCOMPARE(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE defaultSet = 1")), 1);
    if (kind == "valid") {
        QCOMPARE(_memberships(_db), _memberships(_twoSets));
        QCOMPARE(_manager()->tileSets()->count(), 3);
    } else {
        QCOMPARE(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM Tiles")), 0);
        QCOMPARE(_manager()->tileSets()->count(), 1);
    }
    QVERIFY(!QFile::exists(_db + QStringLiteral(".import")));
}

void TileSetTransferTest::damagedFiles()
{
    QFile seedFile(_twoSets);
    QVERIFY(seedFile.open(QIODevice::ReadOnly));
    const QByteArray seed = seedFile.readAll();
    QVERIFY(_resetCache());
    for (const bool replace : {false, true}) {
        ZvtTest::BadInputRunner runner(replace ? QStringLiteral("tile-set replace import") : QStringLiteral("tile-set merge import"), 20000);
        // The callback returns an empty string when an input was handled well and a reason when it
        // was not; accepted tells the runner whether the import took the file.
        const QString failure = runner.runFileMutations(QStringLiteral("sets.db"), seed, replace ? 25 : 50, replace ? 29u : 17u,
                                                        [&](const QString &path, bool &accepted) {
            const qint64 tiles = sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM Tiles"));
            // An error text alone is no failure here, as a damaged file may be refused or taken.
            // What counts is that the import ends and that the cache stays whole with a single
            // default set.
            const QString error = _import(path, replace);
            if (error == QLatin1String("did not end")) {
                return error;
            }
            if (sqlite(_db, QStringLiteral("PRAGMA integrity_check")) != QLatin1String("ok")) {
                return QStringLiteral("the cache is damaged");
            }
            if (sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE defaultSet = 1")) != 1) {
                return QStringLiteral("the cache has no default set");
            }
            // A merge counts as accepted if it added tiles, so a file that ends without an error
            // but brings none does not count. A replace may lower the number of tiles, so there
            // the error text decides.
            accepted = replace ? error.isEmpty() : sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM Tiles")) > tiles;
            if (!replace && accepted) {
                // The next input meets an empty cache again.
                if (!loadTileSets(sqliteNumber(_db, QStringLiteral("SELECT COUNT(*) FROM TileSets"))) || !_resetCache()) {
                    return QStringLiteral("the cache could not be emptied");
                }
            }
            return QString();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

int main(int argc, char *argv[])
{
    // Comes before the application and the test object, so that both already start with the
    // temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    TileSetTransferTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TileSetTransferTest.moc"
