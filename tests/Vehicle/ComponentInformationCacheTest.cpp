/*
 * Runs ComponentInformationCache on a temporary directory and checks the files it leaves there as
 * well as its answers. A case writes a download beside the cache directory, and insert() moves it
 * in as a .cache file with a 16-byte .meta record next to it. The record carries an access counter
 * that orders the entries by last use, and a cache constructed on an existing directory takes its
 * entries and next counter from these records. The helpers build and read the records byte by
 * byte, so a change of the on-disk format shows up here.
 */
#include "ComponentInformationCache.h"
#include "ZvtMessageLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

// The on-disk store of component metadata: entry files, eviction of the least recently used, and the scan that
// rebuilds it at start and throws out what does not belong.
class ComponentInformationCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void insertAndLookup();
    void evictsLeastRecentlyUsed();
    void lookupRefreshes();
    void scanRemovesForeignFiles();
    void countersContinue();
    void insertExisting();
    void lookupWithoutCacheFile();
    void insertMissingFile();
    void defaultDirectory();

private:
    QString _download(const QByteArray &content);
    QString _path(const QString &name) const { return _dir->filePath(QStringLiteral("cache/") + name); }

    std::unique_ptr<QTemporaryDir> _dir;
    // Numbers the download files, so that several downloads of one case do not overwrite each
    // other.
    int _downloads = 0;
};

namespace {

// Layout of a .meta file: magic at offset 0, version at 4 and counter at 8, all little-endian
// whatever the host's byte order.
QByteArray record(quint32 magic, quint32 version, quint64 counter)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint32>(magic, bytes.data());
    qToLittleEndian<quint32>(version, bytes.data() + 4);
    qToLittleEndian<quint64>(counter, bytes.data() + 8);
    return bytes;
}

// A short write counts as failure, so a case never goes on with a half-written file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file or one of the wrong size gives the largest 64-bit value, which cannot be mistaken
// for the small counters expected in the cases.
quint64 counterOf(const QString &metaPath)
{
    const QByteArray bytes = readFile(metaPath);
    return bytes.size() == 16 ? qFromLittleEndian<quint64>(bytes.constData() + 8) : ~quint64(0);
}

} // namespace

void ComponentInformationCacheTest::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir and deletes its tree, so no case
    // sees the entries of another.
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

// Returns an empty path when the file could not be written.
QString ComponentInformationCacheTest::_download(const QByteArray &content)
{
    const QString path = _dir->filePath(QStringLiteral("download-%1.json").arg(_downloads++));
    return writeFile(path, content) ? path : QString();
}

void ComponentInformationCacheTest::insertAndLookup()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")));
    // The directory did not exist before: the constructor has to create it.
    QVERIFY(QFileInfo(cache.directory()).isDir());
    QCOMPARE(cache.lookup(QStringLiteral("1234_1")), QString());

    const QString download = _download("{\"version\": 1}");
    const QString cached = cache.insert(QStringLiteral("1234_1"), download);
    QCOMPARE(cached, _path(QStringLiteral("1234_1.cache")));
    // insert() consumes the download: the file is moved into the cache and not copied.
    QVERIFY(!QFile::exists(download));
    QCOMPARE(readFile(cached), QByteArray("{\"version\": 1}"));
    QCOMPARE(readFile(_path(QStringLiteral("1234_1.meta"))), record(0x9a9cad0e, 0, 0));
    QCOMPARE(cache.entryCount(), 1);

    QCOMPARE(cache.lookup(QStringLiteral("1234_1")), cached);
    // The insert used counter 0. The lookup writes 1 into the record on disk, so the refreshed
    // order survives a restart, and 2 is next.
    QCOMPARE(counterOf(_path(QStringLiteral("1234_1.meta"))), quint64(1));
    QCOMPARE(cache.nextAccessCounter(), quint64(2));
    QCOMPARE(cache.entryCount(), 1);
}

void ComponentInformationCacheTest::evictsLeastRecentlyUsed()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")));
    // The inserts get counters 0 to 50. The default limit is 50 entries, so the last insert pushes
    // out tag0, which has the lowest counter.
    for (int i = 0; i < 51; i++) {
        QVERIFY(!cache.insert(QStringLiteral("tag%1").arg(i), _download(QByteArray::number(i))).isEmpty());
    }
    QCOMPARE(cache.entryCount(), 50);
    QVERIFY(!QFile::exists(_path(QStringLiteral("tag0.cache"))));
    QVERIFY(!QFile::exists(_path(QStringLiteral("tag0.meta"))));
    QVERIFY(QFile::exists(_path(QStringLiteral("tag1.cache"))));
    // 50 entries of two files each: eviction leaves no .cache or .meta behind.
    QCOMPARE(QDir(cache.directory()).entryList(QDir::Files).size(), 100);

    // The same again after a restart.
    ComponentInformationCache again(cache.directory());
    QCOMPARE(again.entryCount(), 50);
    // The highest counter left on disk is 50, that of the last insert, so counting goes on at 51.
    QCOMPARE(again.nextAccessCounter(), quint64(51));
}

void ComponentInformationCacheTest::lookupRefreshes()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")), 3);
    for (int i = 0; i < 3; i++) {
        cache.insert(QStringLiteral("tag%1").arg(i), _download("x"));
    }
    // The inserts gave tag0 to tag2 the counters 0, 1 and 2. This lookup raises tag0 to 3, which
    // leaves tag1 as the oldest when tag3 needs room.
    QVERIFY(!cache.lookup(QStringLiteral("tag0")).isEmpty());
    cache.insert(QStringLiteral("tag3"), _download("y"));
    QVERIFY(QFile::exists(_path(QStringLiteral("tag0.cache"))));
    QVERIFY(!QFile::exists(_path(QStringLiteral("tag1.cache"))));
    QCOMPARE(cache.entryCount(), 3);
}

void ComponentInformationCacheTest::scanRemovesForeignFiles()
{
    const QString dir = _dir->filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeFile(_path(QStringLiteral("notes.txt")), "hello"));
    // The magic is wrong, so the record is rejected and its .cache file has to go with it.
    QVERIFY(writeFile(_path(QStringLiteral("bad.meta")), record(0, 0, 3)));
    QVERIFY(writeFile(_path(QStringLiteral("bad.cache")), "data"));
    // Correct magic, but cut to 10 of the 16 bytes.
    QVERIFY(writeFile(_path(QStringLiteral("short.meta")), record(0x9a9cad0e, 0, 4).left(10)));
    QVERIFY(writeFile(_path(QStringLiteral("short.cache")), "data"));
    QVERIFY(writeFile(_path(QStringLiteral("version.meta")), record(0x9a9cad0e, 1, 5)));
    // A valid record without its .cache file is of no use and is removed too.
    QVERIFY(writeFile(_path(QStringLiteral("alone.meta")), record(0x9a9cad0e, 0, 6)));
    QVERIFY(writeFile(_path(QStringLiteral("orphan.cache")), "kept"));
    QVERIFY(writeFile(_path(QStringLiteral("good.meta")), record(0x9a9cad0e, 0, 2)));
    QVERIFY(writeFile(_path(QStringLiteral("good.cache")), "good"));
    // A directory with a matching name must be left alone.
    QVERIFY(QDir().mkpath(_path(QStringLiteral("sub.meta"))));

    // The log has to exist before the cache, because the scan runs in the constructor.
    ZvtTest::MessageLog log;
    ComponentInformationCache cache(dir);
    // One warning each for bad, short, version and alone; notes.txt is removed without this one.
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("Validation failed, removing cache files")).size(), 4);
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, QStringList({"good.cache", "good.meta", "orphan.cache", "sub.meta"}));
    QCOMPARE(cache.entryCount(), 1);
    // Only the accepted record with counter 2 counts; the higher counters of the rejected ones are
    // ignored.
    QCOMPARE(cache.nextAccessCounter(), quint64(3));
    // A .cache file without a record survives the scan but is not an entry.
    QCOMPARE(cache.lookup(QStringLiteral("orphan")), QString());
    // An insert under the orphan's tag keeps the old file.
    const QString download = _download("new");
    QCOMPARE(cache.insert(QStringLiteral("orphan"), download), _path(QStringLiteral("orphan.cache")));
    QVERIFY(!QFile::exists(download));
    QCOMPARE(readFile(_path(QStringLiteral("orphan.cache"))), QByteArray("kept"));
}

void ComponentInformationCacheTest::countersContinue()
{
    const QString dir = _dir->filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(dir));
    for (const auto &[tag, counter] : {std::pair<const char *, int>{"five", 5}, {"nine", 9}}) {
        QVERIFY(writeFile(_path(QString::fromLatin1(tag) + ".meta"), record(0x9a9cad0e, 0, counter)));
        QVERIFY(writeFile(_path(QString::fromLatin1(tag) + ".cache"), "x"));
    }
    ComponentInformationCache cache(dir);
    QCOMPARE(cache.entryCount(), 2);
    cache.insert(QStringLiteral("next"), _download("x"));
    // Continues after the highest counter found, 9, and not after the number of entries.
    QCOMPARE(counterOf(_path(QStringLiteral("next.meta"))), quint64(10));
}

void ComponentInformationCacheTest::insertExisting()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")));
    const QString first = cache.insert(QStringLiteral("same"), _download("first"));
    const QString download = _download("second");
    // A tag that is already stored keeps its first content. The second download is still deleted,
    // so the caller never has to clean up.
    QCOMPARE(cache.insert(QStringLiteral("same"), download), first);
    QVERIFY(!QFile::exists(download));
    QCOMPARE(readFile(first), QByteArray("first"));
    QCOMPARE(cache.entryCount(), 1);
}

void ComponentInformationCacheTest::lookupWithoutCacheFile()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")));
    const QString cached = cache.insert(QStringLiteral("gone"), _download("x"));
    // Only the .cache file goes; its record stays. The lookup must notice that and not return a
    // path to nothing.
    QVERIFY(QFile::remove(cached));
    QCOMPARE(cache.lookup(QStringLiteral("gone")), QString());
}

void ComponentInformationCacheTest::insertMissingFile()
{
    ComponentInformationCache cache(_dir->filePath(QStringLiteral("cache")));
    ZvtTest::MessageLog log;
    // The rename fails, and the failed insert must leave no entry behind.
    QCOMPARE(cache.insert(QStringLiteral("none"), _dir->filePath(QStringLiteral("never-downloaded.json"))), QString());
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("File rename failed from:to")).size(), 1);
    QCOMPARE(cache.entryCount(), 0);
}

void ComponentInformationCacheTest::defaultDirectory()
{
    QVERIFY(ComponentInformationCache::defaultDirectory().endsWith(QStringLiteral("/ZvtCompInfoCache")));
    // Comparing the addresses shows that each call gives the same object.
    QCOMPARE(&ComponentInformationCache::instance(), &ComponentInformationCache::instance());
    QVERIFY(QFileInfo(ComponentInformationCache::instance().directory()).isDir());
}

int main(int argc, char *argv[])
{
    // Set before any standard path is asked for, so that defaultDirectory() works on Qt's test
    // locations and not on the user's own cache.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ComponentInformationCacheTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ComponentInformationCacheTest.moc"
