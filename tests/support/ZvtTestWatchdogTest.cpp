// A test program that hangs outside its test functions, where Qt Test's function time-out does not reach, is
// ended before ctest's time-out with a note of where it hung and the stacks of its threads
// (ZvtTestWatchdog.cpp), as tools/test's failure digest shows them.
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

class ZvtTestWatchdogTest : public QObject
{
    Q_OBJECT

private slots:
    void hang_data();
    void hang();
};

void ZvtTestWatchdogTest::hang_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("note");
    QTest::newRow("at the start") << QStringLiteral("start")
                                  << QStringLiteral("ZvtTestWatchdog: hung outside the test functions (at the start or the exit)");
    QTest::newRow("in initTestCase") << QStringLiteral("initTestCase")
                                     << QStringLiteral("ZvtTestWatchdog: hung in initTestCase");
}

void ZvtTestWatchdogTest::hang()
{
    QFETCH(QString, where);
    QFETCH(QString, note);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZVT_TEST_DEADLINE"), QStringLiteral("2"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(ZvtTest::inBuildTree(QStringLiteral(ZVT_WATCHDOG_HANG)), {where});
    // The debugger's attach takes its time on a loaded machine: the watchdog gives it a minute.
    const bool ended = program.waitForFinished(ZvtTest::scaledMs(120000));
    if (!ended) {
        program.kill();
        (void)program.waitForFinished(10000);
    }
    const QString output = QString::fromUtf8(program.readAll());
    QVERIFY2(ended, qPrintable(output));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 124);
    QVERIFY2(output.contains(note + QStringLiteral(": no end 2 s after the program's start")), qPrintable(output));
    // The main thread's stack names the function it hung in.
    QVERIFY2(output.contains(QRegularExpression(QStringLiteral("^Thread 1 .*\\n#0 [^\\n]*\\n(#[^\\n]*\\n)*#[0-9]+ [^\\n]*zvtHangHere"),
                                                QRegularExpression::MultilineOption)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("ZvtTestWatchdog: the program is ended")), qPrintable(output));
}

QTEST_GUILESS_MAIN(ZvtTestWatchdogTest)

#include "ZvtTestWatchdogTest.moc"
