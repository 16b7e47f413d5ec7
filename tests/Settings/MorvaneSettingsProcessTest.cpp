/*
 * Starts the built station once per data row with a different --system-id argument, waits for it
 * to exit, then reads the ini file and the directories it left. A fresh temporary home per row,
 * passed to the child through HOME and the XDG variables, keeps one row's settings from reaching
 * the next. The process has to end before the ini file is opened, because its final contents are
 * what the test compares.
 */
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The station started as a process in a temporary home, its outside hosts served by the test (ZvtLocalServices):
// what it leaves in the settings file and the save directory.
class MorvaneSettingsProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void systemIdAndSaveDirectory_data();
    void systemIdAndSaveDirectory();

private:
    const ZvtLocalServices _services;
};

void MorvaneSettingsProcessTest::systemIdAndSaveDirectory_data()
{
    // An invalid QVariant in systemId means that the key must be missing from the ini file, not
    // that it holds an empty value.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariant>("systemId");

    QTest::newRow("valid") << QStringList{"--system-id:200"} << QVariant(200);
    QTest::newRow("lowest") << QStringList{"--system-id:1"} << QVariant(1);
    // The default already: setting it changes nothing, so nothing is written.
    QTest::newRow("highest") << QStringList{"--system-id:255"} << QVariant();
    // 0 and 256 lie just outside the accepted 1 to 255. The station must still boot and exit with
    // 0; the refused value merely leaves no key.
    QTest::newRow("zero") << QStringList{"--system-id:0"} << QVariant();
    QTest::newRow("too large") << QStringList{"--system-id:256"} << QVariant();
    QTest::newRow("not a number") << QStringList{"--system-id:abc"} << QVariant();
    QTest::newRow("absent") << QStringList{} << QVariant();
}

void MorvaneSettingsProcessTest::systemIdAndSaveDirectory()
{
    QFETCH(QStringList, args);
    QFETCH(QVariant, systemId);

    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("run")));
    // XDG_RUNTIME_DIR is expected to be accessible to its owner alone, hence mode 0700.
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    // An address with no bus behind it keeps the child away from the session bus of whoever runs
    // the test.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZVT_SERVICE_HOST"), _services.server().base());

    QProcess process;
    process.setProcessEnvironment(env);
    // Waited for in the event loop, so that the local services answer the station meanwhile.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(ZvtTest::inBuildTree(QStringLiteral(MORVANE_EXECUTABLE)), QStringList{QStringLiteral("--simple-boot-test")} + args);
    QVERIFY(finished.wait(120000));
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QString appName = QStringLiteral("Morvane_unittest");
    const QString iniPath = home.filePath(QStringLiteral(".local/share/Telkaro/%1/%1.ini").arg(appName));
    QVERIFY2(QFile::exists(iniPath), qPrintable(iniPath));
    QSettings ini(iniPath, QSettings::IniFormat);
    // An ini file gives its values back as strings, so 200 is compared as "200". A missing key
    // reads as an invalid QVariant, which equals QVariant().
    QCOMPARE(ini.value(QStringLiteral("gcsMavlinkSystemID")), systemId.isValid() ? QVariant(systemId.toString()) : QVariant());
    QVERIFY(!ini.childGroups().contains(QStringLiteral("Mavlink")));

    const QString savePath = home.filePath(QStringLiteral("Documents/Telkaro/") + appName);
    QCOMPARE(ini.value(QStringLiteral("savePath")).toString(), savePath);
    // isDir() is false both for a missing path and for a plain file of that name.
    for (const char *name : {"Parameters", "Telemetry", "Missions", "Logs", "Video", "Photo", "CrashLogs", "MavlinkActions",
                             "ConsoleLogs", "Scripts"}) {
        QVERIFY2(QFileInfo(QDir(savePath).filePath(QString::fromLatin1(name))).isDir(), name);
    }
}

// The GUI runs in the child, so the test itself needs just a core application with an event loop.
QTEST_GUILESS_MAIN(MorvaneSettingsProcessTest)

#include "MorvaneSettingsProcessTest.moc"
