/*
 * Exercises RunGuard's exclusive claim on a key, and its choice of folder, with real processes,
 * folders and permissions. initTestCase() points XDG_RUNTIME_DIR at a temporary folder and makes
 * the key from which the claim cases build theirs, so it must run before any guard is made. The
 * fallback case removes that variable for its own scope through UnsetRuntimeDir, which moves the
 * choice to a folder under TMPDIR. The environment is shared by the whole process, so it is put
 * back before the next case.
 */
#include "RunGuard.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class RunGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hashKey();
    void claimAndRelease();
    void crashedInstanceIsReplaced();
    void userKeyNamesTheUser();
    void fallbackFolder_data();
    void fallbackFolder();
    void folderOfAnotherOwnerIsRefused();

private:
    // Carries a random UUID, so two runs of this test on one machine do not contend for the same
    // claim.
    QString _key;
    // Removed with the test object, hence after the guards that the cases make on their stacks.
    QTemporaryDir _runtimeDir;
};

void RunGuardTest::initTestCase()
{
    // userKeyNamesTheUser() later requires the reported folder to give group and others no read
    // access.
    QFile::setPermissions(_runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", _runtimeDir.path().toUtf8());
    _key = QStringLiteral("RunGuardTest %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void RunGuardTest::hashKey()
{
    // sha1("abc" + "def") = sha1("abcdef")
    QCOMPARE(RunGuard::hashKey(QStringLiteral("abc"), QStringLiteral("def")),
             QStringLiteral("1f8ac10f23c5b5bc1167bda84b833e5c057a77d2"));
    // A SHA-1 digest has 20 bytes, so its hex form has 40 digits whatever the input length.
    QCOMPARE(RunGuard::hashKey(QStringLiteral("Morvane RunGuardKey"), QStringLiteral("_memLockKey")).size(), 40);
}

void RunGuardTest::claimAndRelease()
{
    RunGuard first(_key);
    QVERIFY(first.claim());
    QVERIFY(first.claim()); // the holder may ask again

    {
        // A second guard object is refused even inside the same process, so the claim belongs to
        // the object and not to the process.
        RunGuard second(_key);
        QVERIFY(!second.claim());
    }

    // The first guard is still in scope, so the third one's success depends on release() and not
    // on the destructor.
    first.release();
    RunGuard third(_key);
    QVERIFY(third.claim());
}

void RunGuardTest::crashedInstanceIsReplaced()
{
    const QString key = _key + QStringLiteral(" crash");
    // The child reports through this pipe once it has tried its claim; without it the parent could
    // claim first and the result would depend on timing.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        RunGuard guard(key);
        const char ok = guard.claim() ? 1 : 0;
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        pause(); // holds the claim until killed, as a crashing instance would
        // If pause() ever returned, leaving this way keeps the child from going on with the
        // remaining tests and from running destructors that would delete the parent's temporary
        // folder.
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child's byte arrives; the value 1 then says that its claim succeeded.
    QCOMPARE(read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, char(1));
    {
        RunGuard whileRunning(key);
        QVERIFY(!whileRunning.claim());
    }
    // SIGKILL cannot be caught, so the child's guard gets no chance to run its destructor or
    // release anything.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; a claim tried straight after kill() could still meet
    // the living holder.
    QCOMPARE(waitpid(child, &status, 0), child);

    RunGuard next(key);
    QVERIFY(next.claim());
}

void RunGuardTest::userKeyNamesTheUser()
{
    const QString key = RunGuard::userBaseKey(QStringLiteral("Morvane"));
    QVERIFY(key.startsWith(QStringLiteral("Morvane RunGuardKey")));
    QVERIFY(key.endsWith(QStringLiteral("uid%1").arg(getuid())));
    const QFileInfo dir(RunGuard::runtimeDirectory());
    QVERIFY(dir.isDir());
    // The mask leaves just the three listed bits: 0700 gives none, while 0755 would leave
    // ReadGroup and ReadOther.
    QCOMPARE(dir.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
}

namespace {

// Runs the guard's folder choice with XDG_RUNTIME_DIR unset and the temporary folder at tempDir.
class UnsetRuntimeDir
{
public:
    // The initializers save both variables before the body changes them.
    explicit UnsetRuntimeDir(const QString &tempDir)
        : _runtimeDir(qgetenv("XDG_RUNTIME_DIR"))
        , _tempDir(qgetenv("TMPDIR"))
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tempDir));
    }
    ~UnsetRuntimeDir()
    {
        qputenv("XDG_RUNTIME_DIR", _runtimeDir);
        // qgetenv() gives an empty array for an unset variable, so an empty saved value is
        // restored by unsetting. XDG_RUNTIME_DIR needs no such case, since initTestCase() has set
        // it.
        if (_tempDir.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", _tempDir);
        }
    }

private:
    const QByteArray _runtimeDir;
    const QByteArray _tempDir;
};

} // namespace

void RunGuardTest::fallbackFolder_data()
{
    // What already stands at the fallback folder's place, and whether the guard may use it.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("reason");

    // The first value is either a keyword or an octal mode that fallbackFolder() parses; the last
    // is a piece of text the error must contain, empty where the folder is usable.
    QTest::newRow("nothing: made owner-only") << "none" << true << QString();
    QTest::newRow("own owner-only folder") << "0700" << true << QString();
    QTest::newRow("readable by others") << "0755" << false << "other users";
    QTest::newRow("writable by the group") << "0770" << false << "other users";
    QTest::newRow("open to everyone") << "1777" << false << "other users";
    QTest::newRow("another user's folder") << "other" << false << "owned by another user";
    QTest::newRow("a link to an own folder") << "link" << false << "not a folder";
    QTest::newRow("a file") << "file" << false << "not a folder";
}

void RunGuardTest::fallbackFolder()
{
    QFETCH(QString, existing);
    QFETCH(bool, usable);
    QFETCH(QString, reason);

    QTemporaryDir temp;
    // Must equal the path the guard builds itself, for example "runtime-uid1000" for user 1000, or
    // the prepared obstacle would stand in the wrong place.
    const QString folder = temp.filePath(QStringLiteral("runtime-uid%1").arg(geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (existing == QLatin1String("other")) {
        QVERIFY(mkdir(path.constData(), 0700) == 0);
        if (chown(path.constData(), 65534, 65534) != 0) {
            QSKIP("Only the superuser can give a folder to another user");
        }
    } else if (existing == QLatin1String("link")) {
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("private")));
        // The link's target would pass as a folder of its own, so a refusal can only come from the
        // link.
        QVERIFY(chmod(QFile::encodeName(temp.filePath(QStringLiteral("private"))).constData(), 0700) == 0);
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("private")), folder));
    } else if (existing == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (existing != QLatin1String("none")) {
        QVERIFY(mkdir(path.constData(), 0700) == 0);
        // chmod() sets the exact mode, which mkdir() would cut by the umask: with umask 022, 0770
        // would become 0750. Base 8 reads "1777" with its sticky bit.
        QVERIFY(chmod(path.constData(), mode_t(existing.toUInt(nullptr, 8))) == 0);
    }

    // Declared after temp, so the environment is restored before the folder is deleted, also when
    // a failed check returns early.
    const UnsetRuntimeDir unset(temp.path());
    QString error;
    const QString dir = RunGuard::runtimeDirectory(&error);
    RunGuard guard(_key + QStringLiteral(" fallback"));
    if (usable) {
        QCOMPARE(dir, folder);
        QVERIFY(error.isEmpty());
        struct stat info = {};
        // lstat() does not follow a link, so this looks at the entry itself.
        QCOMPARE(lstat(path.constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QVERIFY(guard.claim());
        QVERIFY(guard.errorString().isEmpty());
    } else {
        QVERIFY(dir.isEmpty());
        QVERIFY2(error.contains(folder) && error.contains(reason), qPrintable(error));
        QVERIFY(!guard.claim());
        QCOMPARE(guard.errorString(), error);
        // Nothing was made in it, and the folder was left as it was.
        if (existing != QLatin1String("file")) {
            // Hidden and System entries are listed too, so a dot file or a socket left by the
            // refused guard would be noticed.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                     QStringList());
        }
        // Only the rows named by a mode start with a digit; their mode must be unchanged, which
        // shows that the guard refuses a folder without tightening it.
        if (existing.startsWith(QLatin1Char('0')) || existing.startsWith(QLatin1Char('1'))) {
            struct stat info = {};
            QCOMPARE(lstat(path.constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(existing.toUInt(nullptr, 8)));
        }
    }
}

void RunGuardTest::folderOfAnotherOwnerIsRefused()
{
    // Any user can run this one: the folder is checked against an owner it does not have.
    QTemporaryDir temp;
    // With the mode fixed at 0700, the expected owner is the one thing that differs between the
    // two calls below.
    QVERIFY(chmod(QFile::encodeName(temp.path()).constData(), 0700) == 0);
    QString error;
    QVERIFY(RunGuard::isPrivateDirectory(temp.path(), geteuid(), &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!RunGuard::isPrivateDirectory(temp.path(), geteuid() + 1, &error));
    QVERIFY2(error.contains(QStringLiteral("owned by another user")), qPrintable(error));
}

QTEST_GUILESS_MAIN(RunGuardTest)
#include "RunGuardTest.moc"
