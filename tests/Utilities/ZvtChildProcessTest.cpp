// A program started with the child set-up inherits no descriptor the starting process holds open without
// close-on-exec (as GLib's spawn pipes are while another thread starts a program): it would keep such a pipe's
// end open for as long as it runs.
#include "ZvtChildProcess.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLatin1String>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

class ZvtChildProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void inheritedPipe_data();
    void inheritedPipe();
};

void ZvtChildProcessTest::inheritedPipe_data()
{
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<bool>("held");
    QTest::newRow("without the set-up: the pipe is inherited") << false << true;
    QTest::newRow("with the set-up: it is not") << true << false;
}

void ZvtChildProcessTest::inheritedPipe()
{
    QFETCH(bool, setUp);
    QFETCH(bool, held);
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    struct stat pipeStat{};
    QCOMPARE(::fstat(ends[1], &pipeStat), 0);
    const QString pipeName = QStringLiteral("pipe:[%1]").arg(pipeStat.st_ino);

    QProcess child;
    if (setUp) {
        child.setChildProcessModifier([] { ZvtChildProcess::inheritNoDescriptors(); });
    }
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    const bool started = child.waitForStarted(10000);
    ::close(ends[0]);
    ::close(ends[1]);
    QVERIFY(started);

    // The descriptors of the program as it runs, after its exec.
    bool found = false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(child.processId()));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        found = found || (length > 0 && pipeName == QLatin1String(target, length));
    }
    child.kill();
    (void)child.waitForFinished(10000);
    QCOMPARE(found, held);
}

QTEST_GUILESS_MAIN(ZvtChildProcessTest)

#include "ZvtChildProcessTest.moc"
