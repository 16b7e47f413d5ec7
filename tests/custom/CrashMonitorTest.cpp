#include "CrashMonitor.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>

namespace {

QString markerText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The state letter of /proc/<pid>/stat; 0 when there is no such process.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text.at(end + 2) : 0;
}

} // namespace

// The crash handling from outside: a child program that crashes or exits runs its cleaners once and leaves its
// dump; processes ended by executable path; the dump path and a directory too long for it.
class CrashMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void childEnds_data();
    void childEnds();
    void dumpFilePath_data();
    void dumpFilePath();
    void tooLongDirectory();
    void killProcessesByPath_data();
    void killProcessesByPath();
};

void CrashMonitorTest::childEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("withDirectory");
    QTest::addColumn<int>("dumpSignal");
    QTest::newRow("fault") << "segv" << int(SIGSEGV) << true << int(SIGSEGV);
    QTest::newRow("abort") << "abort" << int(SIGABRT) << true << int(SIGABRT);
    QTest::newRow("floating point") << "fpe" << int(SIGFPE) << true << int(SIGFPE);
    QTest::newRow("bus error, no directory") << "bus" << int(SIGBUS) << false << 0;
    // The first signal's dump; the fault in the cleaner then ends the process by its own signal.
    QTest::newRow("fault inside a cleaner") << "segv-in-cleaner" << int(SIGSEGV) << true << int(SIGILL);
    // The handler runs on a stack of its own: an overflowed stack still gets its dump and its clean-up.
    QTest::newRow("stack overflow") << "stack-overflow" << int(SIGSEGV) << true << int(SIGSEGV);
    // So does each thread the station starts.
    QTest::newRow("stack overflow, link worker") << "stack-overflow-link-worker" << int(SIGSEGV) << true << int(SIGSEGV);
    QTest::newRow("stack overflow, 3D parser") << "stack-overflow-3d-parser" << int(SIGSEGV) << true << int(SIGSEGV);
    QTest::newRow("normal exit") << "exit" << 0 << true << 0;
    // A fatal signal after the monitor is gone still writes its dump; the exit ran the cleaner already.
    QTest::newRow("abort after exit") << "abort-after-exit" << int(SIGABRT) << true << int(SIGABRT);
}

void CrashMonitorTest::childEnds()
{
    QFETCH(QString, mode);
    QFETCH(int, signalNumber);
    QFETCH(bool, withDirectory);
    QFETCH(int, dumpSignal);

    QTemporaryDir dir;
    const QString crashDir = dir.filePath(QStringLiteral("CrashLogs"));
    QVERIFY(QDir().mkpath(crashDir));
    const QString markerFile = dir.filePath(QStringLiteral("marker"));
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    QProcess child;
    child.start(ZvtTest::inBuildTree(QStringLiteral(MRV_CRASH_CHILD)), {mode, withDirectory ? crashDir : QString(), markerFile});
    QVERIFY(child.waitForStarted(ZvtTest::scaledMs(5000)));
    QVERIFY(child.waitForFinished(ZvtTest::scaledMs(10000)));
    if (signalNumber == 0) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), signalNumber);
    }
    // The handler itself made no memory fault (the C library's or the sanitizer's report of one).
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(!errors.contains("free(): ") && !errors.contains("ERROR: AddressSanitizer"), errors.constData());
    // The cleaner ran exactly once.
    QCOMPARE(markerText(markerFile), QStringLiteral("cleaned\n"));

    const QStringList dumps = QDir(crashDir).entryList(QDir::Files);
    const bool dumped = dumpSignal != 0;
    QCOMPARE(dumps.size(), dumped ? 1 : 0);
    // Nothing at the root of the temporary directory either.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("Morvane_*")}, QDir::Files).size(), 0);
    if (dumped) {
        const QRegularExpression name(QStringLiteral("^Morvane_(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})\\.dmp$"));
        const QRegularExpressionMatch match = name.match(dumps.constFirst());
        QVERIFY2(match.hasMatch(), qPrintable(dumps.constFirst()));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
        QVERIFY(stamp >= started && stamp <= QDateTime::currentDateTime().addSecs(1));
        QFile dump(QDir(crashDir).filePath(dumps.constFirst()));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray text = dump.readAll();
        QVERIFY(text.contains("signal: " + QByteArray::number(dumpSignal) + '\n'));
        QVERIFY(text.contains("address: 0x"));
        QVERIFY(text.contains("backtrace:\n"));
        QVERIFY(text.count('\n') > 5);
    }
}

void CrashMonitorTest::dumpFilePath_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing separator") << "/data/CrashLogs/" << "/data/CrashLogs/Morvane_2026_03_01_14_05_09.dmp";
    QTest::newRow("plain") << "/data/CrashLogs" << "/data/CrashLogs/Morvane_2026_03_01_14_05_09.dmp";
}

void CrashMonitorTest::dumpFilePath()
{
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    QCOMPARE(CrashMonitor::dumpFilePath(directory, QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9))), expected);
}

void CrashMonitorTest::tooLongDirectory()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too long for a dump path")));
    QVERIFY(!CrashMonitor::setCrashDirectory(QStringLiteral("/tmp/") + QString(CrashMonitor::maxDumpPathLength, QLatin1Char('d'))));
    QVERIFY(CrashMonitor::setCrashDirectory(QStringLiteral("/tmp/CrashLogs")));
    QVERIFY(CrashMonitor::setCrashDirectory(QString()));
}

void CrashMonitorTest::killProcessesByPath_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("waits") << ZvtTest::scaledMs(5000);
    QTest::newRow("no wait") << 0;
    QTest::newRow("no limit") << -1;
}

void CrashMonitorTest::killProcessesByPath()
{
    QFETCH(int, timeoutMs);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
    const QString target = dir.filePath(QStringLiteral("a/sleeper"));
    const QString elsewhere = dir.filePath(QStringLiteral("b/sleeper"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), target));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), elsewhere));

    QProcess targets[2];
    QProcess survivor;
    for (QProcess &process : targets) {
        process.start(target, {QStringLiteral("60")});
        QVERIFY(process.waitForStarted(ZvtTest::scaledMs(5000)));
    }
    survivor.start(elsewhere, {QStringLiteral("60")});
    QVERIFY(survivor.waitForStarted(ZvtTest::scaledMs(5000)));

    CrashMonitor::killProcessesByPath(target, timeoutMs);
    if (timeoutMs != 0) {
        // Waited for: both have ended by the time it returns (a zombie until reaped, or gone).
        for (QProcess &process : targets) {
            const char state = processState(process.processId());
            QVERIFY2(state == 'Z' || state == 0, qPrintable(QStringLiteral("state %1").arg(QLatin1Char(state))));
        }
    }
    for (QProcess &process : targets) {
        QVERIFY(process.waitForFinished(ZvtTest::scaledMs(5000)));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGKILL));
    }
    QCOMPARE(survivor.state(), QProcess::Running);
    survivor.kill();
    QVERIFY(survivor.waitForFinished(ZvtTest::scaledMs(5000)));
}

QTEST_GUILESS_MAIN(CrashMonitorTest)

#include "CrashMonitorTest.moc"
