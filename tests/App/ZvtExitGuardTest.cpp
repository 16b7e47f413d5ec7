// exit() while the application runs ends the process with its status before any exit handler runs, those made
// after the guard's among them; without the guard the exit handlers run as usual.
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

class ZvtExitGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void exitRunsNoLaterHandler_data();
    void exitRunsNoLaterHandler();
};

void ZvtExitGuardTest::exitRunsNoLaterHandler_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("handlerRuns");
    QTest::newRow("guard installed") << QStringList() << false;
    QTest::newRow("no guard") << QStringList{QStringLiteral("--no-guard")} << true;
}

void ZvtExitGuardTest::exitRunsNoLaterHandler()
{
    QFETCH(QStringList, args);
    QFETCH(bool, handlerRuns);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(ZvtTest::inBuildTree(QStringLiteral(ZVT_EXIT_GUARD_CHILD)), args);
    QVERIFY2(child.waitForFinished(ZvtTest::scaledMs(30000)), qPrintable(child.errorString()));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(output.contains(QStringLiteral("later exit handler ran")), handlerRuns);
    QCOMPARE(errors.contains(QStringLiteral("The process ends while the application runs, with status 3")), !handlerRuns);
}

QTEST_GUILESS_MAIN(ZvtExitGuardTest)
#include "ZvtExitGuardTest.moc"
