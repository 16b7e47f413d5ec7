#include "ZvtFileHelper.h"
#include "ZvtTemporaryFile.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kPrintTempDirVariable = "ZVT_TEST_PRINT_TEMP_DIR";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// Lowers the file-size limit of this process so that writes beyond it fail with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        _previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = _saved;
        limit.rlim_cur = bytes;
        _ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _previousSignal);
    }
    bool ok() const { return _ok; }

private:
    struct rlimit _saved = {};
    void (*_previousSignal)(int) = nullptr;
    bool _ok = false;
};

} // namespace

class ZvtFileHelperTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void atomicWriteCreatesDirectories();
    void atomicWriteReplaces();
    void atomicWriteFailurePartWayKeepsOldFile();
    void atomicWriteOpenFailureKeepsOldFile();
    void atomicWriteEmptyPath();
    void ensureParentExists();

    void diskSpace();
    void diskSpaceMarginMessage();

    void exists_data();
    void exists();
    void isQtResource_data();
    void isQtResource();
    void joinPath_data();
    void joinPath();
    void readFile();
    void toLocalPath_data();
    void toLocalPath();
    void toLocalPathFromUrl();

    void tempDirIsPrivate();
    void tempDirIsPerProcess();
    void tempDirFromManyThreads();
    void tempDirRecreatedOwnerOnly();
    void temporaryFileNames_data();
    void temporaryFileNames();
    void temporaryFileIsOwnerOnlyAndNewEachOpen();
    void temporaryFileStaysAfterDestruction();

private:
    QStringList _entries(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> _dir;
};

void ZvtFileHelperTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void ZvtFileHelperTest::atomicWriteCreatesDirectories()
{
    const QString path = _dir->filePath(QStringLiteral("a/b/c/data.bin"));
    QVERIFY(ZvtFileHelper::atomicWrite(path, QByteArrayLiteral("hello")));
    QCOMPARE(readAll(path), QByteArrayLiteral("hello"));
    QCOMPARE(_entries(_dir->filePath(QStringLiteral("a/b/c"))), QStringList{QStringLiteral("data.bin")});
}

void ZvtFileHelperTest::atomicWriteReplaces()
{
    const QString path = _dir->filePath(QStringLiteral("data.bin"));
    QVERIFY(writeAll(path, QByteArray(1000, 'o')));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(ZvtFileHelper::atomicWrite(path, QByteArrayLiteral("new")));
    QCOMPARE(readAll(path), QByteArrayLiteral("new"));
    QCOMPARE(modeOf(path), mode_t(0600)); // the replaced file keeps its mode
    QCOMPARE(_entries(_dir->path()), QStringList{QStringLiteral("data.bin")});
    QVERIFY(ZvtFileHelper::atomicWrite(path, QByteArray()));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void ZvtFileHelperTest::atomicWriteFailurePartWayKeepsOldFile()
{
    const QString path = _dir->filePath(QStringLiteral("data.bin"));
    QByteArray old(3000, Qt::Uninitialized);
    for (int i = 0; i < old.size(); ++i) {
        old[i] = static_cast<char>(i * 7);
    }
    QVERIFY(writeAll(path, old));

    bool result = true;
    {
        // The new content cannot be written beyond 4 KiB: the write fails part-way.
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^atomicWrite: (write|commit) failed:")));
        result = ZvtFileHelper::atomicWrite(path, QByteArray(64 * 1024, 'n'));
    }
    QVERIFY(!result);
    QCOMPARE(readAll(path), old);
    QCOMPARE(_entries(_dir->path()), QStringList{QStringLiteral("data.bin")});
}

void ZvtFileHelperTest::atomicWriteOpenFailureKeepsOldFile()
{
    // The parent "directory" is a plain file: nothing can be created there.
    const QString blocker = _dir->filePath(QStringLiteral("blocker"));
    QVERIFY(writeAll(blocker, QByteArrayLiteral("keep")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^atomicWrite: failed to create parent directory for:")));
    QVERIFY(!ZvtFileHelper::atomicWrite(blocker + QStringLiteral("/inner.bin"), QByteArrayLiteral("x")));
    QCOMPARE(readAll(blocker), QByteArrayLiteral("keep"));

    // The target is a directory.
    const QString dirTarget = _dir->filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(dirTarget));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^atomicWrite: (failed to open:|commit failed:)")));
    QVERIFY(!ZvtFileHelper::atomicWrite(dirTarget, QByteArrayLiteral("x")));
    QVERIFY(QFileInfo(dirTarget).isDir());
    QCOMPARE(_entries(_dir->path()), (QStringList{QStringLiteral("blocker"), QStringLiteral("target")}));
}

void ZvtFileHelperTest::atomicWriteEmptyPath()
{
    QTest::ignoreMessage(QtWarningMsg, "atomicWrite: file path is empty");
    QVERIFY(!ZvtFileHelper::atomicWrite(QString(), QByteArrayLiteral("x")));
}

void ZvtFileHelperTest::ensureParentExists()
{
    const QString file = _dir->filePath(QStringLiteral("x/y/z.txt"));
    QVERIFY(ZvtFileHelper::ensureParentExists(file));
    QVERIFY(QFileInfo(_dir->filePath(QStringLiteral("x/y"))).isDir());
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(ZvtFileHelper::ensureDirectoryExists(_dir->filePath(QStringLiteral("p/q"))));
    QVERIFY(ZvtFileHelper::ensureDirectoryExists(_dir->filePath(QStringLiteral("p/q"))));
    QVERIFY(!ZvtFileHelper::ensureDirectoryExists(QString()));
}

void ZvtFileHelperTest::diskSpace()
{
    QVERIFY(ZvtFileHelper::hasSufficientDiskSpace(_dir->path(), 0, 1.1));
    QVERIFY(ZvtFileHelper::hasSufficientDiskSpace(_dir->path(), -5, 1.1));
    QVERIFY(ZvtFileHelper::hasSufficientDiskSpace(QString(), 1LL << 60, 1.1)); // undetermined: proceed
    QVERIFY(ZvtFileHelper::hasSufficientDiskSpace(_dir->path(), 1000, 1.1));

    // A file that does not exist yet is judged by its directory's volume.
    const QString future = _dir->filePath(QStringLiteral("future.bin"));
    const qint64 volumeFree = QStorageInfo(_dir->path()).bytesAvailable();
    QVERIFY(std::abs(ZvtFileHelper::availableDiskSpace(future) - volumeFree) < (qint64(1) << 30)); // others write too
    QVERIFY(ZvtFileHelper::hasSufficientDiskSpace(future, 1000, 1.1));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Insufficient disk space:")));
    QVERIFY(!ZvtFileHelper::hasSufficientDiskSpace(future, 1LL << 60, 1.0));
}

void ZvtFileHelperTest::diskSpaceMarginMessage()
{
    // Exactly the free bytes are required: a 10 % margin makes it too little.
    const qint64 available = QStorageInfo(_dir->path()).bytesAvailable();
    QVERIFY(available > 0);
    const qint64 needed = static_cast<qint64>(static_cast<double>(available) * 1.1);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Insufficient disk space: required %1 bytes \\( %2 \\+ 10 % margin\\) "
                                                           "available \\d+ bytes$")
                                                .arg(needed)
                                                .arg(available)));
    QVERIFY(!ZvtFileHelper::hasSufficientDiskSpace(_dir->path(), available, 1.1));
}

void ZvtFileHelperTest::exists_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing resource") << QStringLiteral(":/missing.json") << true;
    QTest::newRow("qrc in capitals") << QStringLiteral("QRC:/missing.json") << true;
    QTest::newRow("temp dir") << QDir::tempPath() << true;
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/zvt/file") << false;
    QTest::newRow("empty") << QString() << false;
}

void ZvtFileHelperTest::exists()
{
    QFETCH(QString, path);
    QTEST(ZvtFileHelper::exists(path), "exists");
}

void ZvtFileHelperTest::isQtResource_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("resource");
    QTest::newRow(":/") << QStringLiteral(":/json/a.json") << true;
    QTest::newRow("qrc:/") << QStringLiteral("qrc:/json/a.json") << true;
    QTest::newRow("Qrc:/") << QStringLiteral("Qrc:/json/a.json") << true;
    QTest::newRow("qrc: without slash") << QStringLiteral("qrc:json/a.json") << false;
    QTest::newRow("colon only") << QStringLiteral(":json") << false;
    QTest::newRow("file") << QStringLiteral("/tmp/a.json") << false;
}

void ZvtFileHelperTest::isQtResource()
{
    QFETCH(QString, path);
    QTEST(ZvtFileHelper::isQtResource(path), "resource");
}

void ZvtFileHelperTest::joinPath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    QTest::newRow("empty dir") << QString() << QStringLiteral("a.txt") << QStringLiteral("a.txt");
    QTest::newRow("trailing slash") << QStringLiteral("logs/") << QStringLiteral("a.txt") << QStringLiteral("logs/a.txt");
    QTest::newRow("no slash") << QStringLiteral("logs") << QStringLiteral("a.txt") << QStringLiteral("logs/a.txt");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("a.txt") << QStringLiteral("/a.txt");
}

void ZvtFileHelperTest::joinPath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QTEST(ZvtFileHelper::joinPath(dir, name), "joined");
}

void ZvtFileHelperTest::readFile()
{
    const QString path = _dir->filePath(QStringLiteral("data.txt"));
    const QByteArray content = QByteArrayLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    QVERIFY(writeAll(path, content));

    QCOMPARE(ZvtFileHelper::readFile(path, nullptr, 16), content.left(16));
    QCOMPARE(ZvtFileHelper::readFile(path), content);
    QCOMPARE(ZvtFileHelper::readFile(path, nullptr, -1), content);

    QString error;
    QVERIFY(ZvtFileHelper::readFile(QString(), &error).isEmpty());
    QCOMPARE(error, QStringLiteral("File path is empty"));

    const QString missing = _dir->filePath(QStringLiteral("missing.txt"));
    QVERIFY(ZvtFileHelper::readFile(missing, &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("Failed to open file: %1 - ").arg(missing)), qPrintable(error));
    QVERIFY(ZvtFileHelper::readFile(missing, nullptr).isEmpty());
}

void ZvtFileHelperTest::toLocalPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("local");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("resource path") << QStringLiteral(":/json/a.json") << QStringLiteral(":/json/a.json");
    QTest::newRow("qrc without slash") << QStringLiteral("qrc:json/a.json") << QStringLiteral(":/json/a.json");
    QTest::newRow("qrc with slash") << QStringLiteral("qrc:/json/a.json") << QStringLiteral(":/json/a.json");
    QTest::newRow("QRC capitals") << QStringLiteral("QRC:/json/a.json") << QStringLiteral(":/json/a.json");
    QTest::newRow("file URL") << QStringLiteral("file:///tmp/some%20dir/a.log") << QStringLiteral("/tmp/some dir/a.log");
    QTest::newRow("plain path") << QStringLiteral("/tmp/a.log") << QStringLiteral("/tmp/a.log");
    QTest::newRow("relative path") << QStringLiteral("logs/a.log") << QStringLiteral("logs/a.log");
    QTest::newRow("ftp URL") << QStringLiteral("ftp://example.com/a.log") << QStringLiteral("ftp://example.com/a.log");
    QTest::newRow("drive letter") << QStringLiteral("C:/data/a.log") << QStringLiteral("c:/data/a.log");
}

void ZvtFileHelperTest::toLocalPath()
{
    QFETCH(QString, input);
    QTEST(ZvtFileHelper::toLocalPath(input), "local");
}

void ZvtFileHelperTest::toLocalPathFromUrl()
{
    QCOMPARE(ZvtFileHelper::toLocalPath(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.log"))), QStringLiteral("/tmp/a b.log"));
    QCOMPARE(ZvtFileHelper::toLocalPath(QUrl(QStringLiteral("qrc:json/a.json"))), QStringLiteral(":/json/a.json"));
    QCOMPARE(ZvtFileHelper::toLocalPath(QUrl(QStringLiteral("some/relative%20path"))), QStringLiteral("some/relative path"));
    QCOMPARE(ZvtFileHelper::toLocalPath(QUrl()), QString());
}

void ZvtFileHelperTest::tempDirIsPrivate()
{
    const QString path = sharedTempDirPath();
    QVERIFY(!path.isEmpty());
    QCOMPARE(sharedTempDirPath(), path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QFileInfo(path).canonicalFilePath() != QFileInfo(QDir::tempPath()).canonicalFilePath());
    QCOMPARE(modeOf(path), mode_t(0700));
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, ::getuid());
}

// Another process gets another directory, removed when that process ends.
void ZvtFileHelperTest::tempDirIsPerProcess()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPrintTempDirVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString childDir = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    QVERIFY(!childDir.isEmpty());
    QVERIFY(childDir != sharedTempDirPath());
    QVERIFY(!QFileInfo::exists(childDir));
}

void ZvtFileHelperTest::tempDirFromManyThreads()
{
    QList<QThread *> threads;
    QStringList paths(8);
    for (int i = 0; i < 8; ++i) {
        threads << QThread::create([&paths, i]() { paths[i] = sharedTempDirPath(); });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(10000));
        delete thread;
    }
    for (const QString &path : paths) {
        QCOMPARE(path, sharedTempDirPath());
    }
}

// Removed behind the process's back (a temp cleaner), the directory comes back under the same name, owner-only
// even where the process's file mode mask would let others in.
void ZvtFileHelperTest::tempDirRecreatedOwnerOnly()
{
    const QString path = sharedTempDirPath();
    QVERIFY(!path.isEmpty());
    // Only the process's own directory inside the system's temporary directory is removed.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QFileInfo(path).fileName().size() > 0);
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(!QFileInfo::exists(path));

    const mode_t previousMask = ::umask(0);
    const QString again = sharedTempDirPath();
    ZvtTemporaryFile file(QStringLiteral("againXXXXXX"));
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(previousMask);

    QCOMPARE(again, path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(modeOf(path), mode_t(0700));
    QVERIFY(opened);
    QCOMPARE(QFileInfo(file.fileName()).absolutePath(), path);
    QCOMPARE(modeOf(file.fileName()), mode_t(0600));
    file.close();
    QVERIFY(QFile::remove(file.fileName()));
}

void ZvtFileHelperTest::temporaryFileNames_data()
{
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("placeholder") << QStringLiteral("FlightDataXXXXXX.tlog") << QStringLiteral("^FlightData\\d{6}\\.tlog$");
    QTest::newRow("no placeholder") << QStringLiteral("mission.plan") << QStringLiteral("^mission\\.plan\\d{6}$");
    QTest::newRow("two placeholders") << QStringLiteral("aXXXXXX-bXXXXXX") << QStringLiteral("^a(\\d{6})-b\\1$");
    QTest::newRow("lower case is no placeholder") << QStringLiteral("xxxxxx") << QStringLiteral("^xxxxxx\\d{6}$");
}

void ZvtFileHelperTest::temporaryFileNames()
{
    QFETCH(QString, nameTemplate);
    QFETCH(QString, pattern);
    const QString path = ZvtTemporaryFile::uniqueTempFilePath(nameTemplate);
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), sharedTempDirPath());
    QVERIFY2(QRegularExpression(pattern).match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QVERIFY(!info.exists());
}

void ZvtFileHelperTest::temporaryFileIsOwnerOnlyAndNewEachOpen()
{
    ZvtTemporaryFile file(QStringLiteral("FlightDataXXXXXX.tlog"));
    QVERIFY(file.fileName().isEmpty());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QString first = file.fileName();
    QCOMPARE(QFileInfo(first).absolutePath(), sharedTempDirPath());
    QCOMPARE(modeOf(first), mode_t(0600));
    QCOMPARE(file.write("abc"), 3);
    file.close();

    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString second = file.fileName();
    QVERIFY(second != first);
    QCOMPARE(modeOf(second), mode_t(0600));
    file.close();
    QCOMPARE(readAll(first), QByteArrayLiteral("abc"));
    QFile::remove(first);
    QFile::remove(second);
}

void ZvtFileHelperTest::temporaryFileStaysAfterDestruction()
{
    QString path;
    {
        ZvtTemporaryFile file(QStringLiteral("keepXXXXXX"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        path = file.fileName();
    }
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(QFile::remove(path));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kPrintTempDirVariable)) {
        QCoreApplication app(argc, argv);
        const QByteArray path = QFile::encodeName(sharedTempDirPath());
        std::fwrite(path.constData(), 1, path.size(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    ZvtFileHelperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtFileHelperTest.moc"
