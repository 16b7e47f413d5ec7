#include "RunGuard.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtTest/QtTest>

#include <csignal>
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

private:
    QString _key;
    QTemporaryDir _runtimeDir;
};

void RunGuardTest::initTestCase()
{
    QFile::setPermissions(_runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", _runtimeDir.path().toUtf8());
    _key = QStringLiteral("RunGuardTest %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void RunGuardTest::hashKey()
{
    // sha1("abc" + "def") = sha1("abcdef")
    QCOMPARE(RunGuard::hashKey(QStringLiteral("abc"), QStringLiteral("def")),
             QStringLiteral("1f8ac10f23c5b5bc1167bda84b833e5c057a77d2"));
    QCOMPARE(RunGuard::hashKey(QStringLiteral("Morvane RunGuardKey"), QStringLiteral("_memLockKey")).size(), 40);
}

void RunGuardTest::claimAndRelease()
{
    RunGuard first(_key);
    QVERIFY(first.claim());
    QVERIFY(first.claim()); // the holder may ask again

    {
        RunGuard second(_key);
        QVERIFY(!second.claim());
    }

    first.release();
    RunGuard third(_key);
    QVERIFY(third.claim());
}

void RunGuardTest::crashedInstanceIsReplaced()
{
    const QString key = _key + QStringLiteral(" crash");
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        RunGuard guard(key);
        const char ok = guard.claim() ? 1 : 0;
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        pause(); // holds the claim until killed, as a crashing instance would
        _exit(0);
    }
    char ok = 0;
    QCOMPARE(read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, char(1));
    {
        RunGuard whileRunning(key);
        QVERIFY(!whileRunning.claim());
    }
    kill(child, SIGKILL);
    int status = 0;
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
    QCOMPARE(dir.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(RunGuardTest)
#include "RunGuardTest.moc"
