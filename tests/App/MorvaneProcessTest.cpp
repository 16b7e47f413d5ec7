// Starts the station's executable as a user would: its boot test, settings and command line.
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "MorvaneStation.h"

using namespace MorvaneTest;

// Each test, and each data row, works in a temporary home of its own, so no settings or cache pass
// from one to the next. The usual path is: seed files, start, wait for a log line, terminate, then
// read the output and the files left behind.
class MorvaneProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void simpleBootTest();
    void settingsVersionPolicy_data();
    void settingsVersionPolicy();
    void systemId_data();
    void systemId();
    void firstLogArgumentReplayed();
    void editionPluginsBootAndQuit();
};

void MorvaneProcessTest::simpleBootTest()
{
    QTemporaryDir home;
    Station station(home.path());
    station.start({QStringLiteral("--simple-boot-test")});
    // Nothing terminates the station here: the boot test has to end by itself.
    QCOMPARE(station.finish(), 0);
    // The test boot writes only its own settings file, never the user's.
    QVERIFY(QFile::exists(station.settingsFile(QStringLiteral("Morvane_unittest"))));
    QVERIFY(!QFile::exists(station.settingsFile()));
}

// Version 9 is the current one. A missing version counts as a first start and keeps the keys; an
// older one drops them with a message but keeps the cache; a deletion asked for by key or argument
// drops both without a message.
void MorvaneProcessTest::settingsVersionPolicy_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("keysKept");
    QTest::addColumn<bool>("cacheKept");
    QTest::addColumn<bool>("resetMessage");

    QTest::newRow("first start") << QVariantMap{{"someKey", "kept"}} << QStringList{} << true << true << false;
    QTest::newRow("same version") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}} << QStringList{} << true << true << false;
    QTest::newRow("old version") << QVariantMap{{"SettingsVersion", 8}, {"someKey", "kept"}} << QStringList{} << false << true << true;
    QTest::newRow("delete next boot") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}, {"DeleteAllSettingsNextBoot", true}}
                                      << QStringList{} << false << false << false;
    QTest::newRow("clear settings") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}}
                                    << QStringList{"--clear-settings"} << false << false << false;
}

void MorvaneProcessTest::settingsVersionPolicy()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, args);
    QFETCH(bool, keysKept);
    QFETCH(bool, cacheKept);
    QFETCH(bool, resetMessage);

    QTemporaryDir home;
    Station station(home.path());
    {
        // The inner scope ends the QSettings object, which writes the values to disk before the
        // station starts.
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) settings.setValue(it.key(), it.value());
    }
    QDir().mkpath(station.paramCacheDir());
    QFile cached(station.paramCacheDir() + QStringLiteral("/1_1.v2"));
    QVERIFY(cached.open(QIODevice::WriteOnly));
    cached.write("params");
    cached.close();

    station.start(args + kLogging);
    const QString resetText = QStringLiteral("The format for Morvane saved settings has been modified. "
                                             "Your saved settings have been reset to defaults.");
    // Waits for the message itself where one is due; after the station has ended the whole output
    // is checked again, so the other rows prove that it never came.
    if (resetMessage) {
        QVERIFY2(station.waitForOutput(resetText), qPrintable(station.stderrText()));
    } else {
        QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
    }
    // The station has to be gone before its files are read, as it may still write settings while
    // closing.
    QCOMPARE(station.terminate(), 0);
    QCOMPARE(station.stderrText().contains(resetText), resetMessage);

    QSettings settings(station.settingsFile(), QSettings::IniFormat);
    // Holds for all rows: version 8 and a missing version both end up as 9.
    QCOMPARE(settings.value(QStringLiteral("SettingsVersion")).toInt(), 9);
    QCOMPARE(settings.value(QStringLiteral("someKey")).toString() == QStringLiteral("kept"), keysKept);
    QVERIFY(!settings.contains(QStringLiteral("DeleteAllSettingsNextBoot")));
    QVERIFY(QFileInfo(station.paramCacheDir()).isDir());
    QCOMPARE(QFile::exists(cached.fileName()), cacheKept);
}

// 42 is the ID stored beforehand, so it stands for a refused argument. 17, 200 and 255 are taken;
// 0, 256, text and a missing value are not.
void MorvaneProcessTest::systemId_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("stored");
    QTest::newRow("200") << "--system-id:200" << 200;
    QTest::newRow("upper case") << "--SYSTEM-ID:17" << 17;
    QTest::newRow("255") << "--system-id:255" << 255;
    QTest::newRow("0") << "--system-id:0" << 42;
    QTest::newRow("256") << "--system-id:256" << 42;
    QTest::newRow("text") << "--system-id:abc" << 42;
    QTest::newRow("bare") << "--system-id" << 42;
}

void MorvaneProcessTest::systemId()
{
    QFETCH(QString, arg);
    QFETCH(int, stored);
    QTemporaryDir home;
    Station station(home.path());
    {
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        // With the current version stored, the settings policy leaves the seeded ID alone.
        settings.setValue(QStringLiteral("SettingsVersion"), 9);
        settings.setValue(QStringLiteral("gcsMavlinkSystemID"), 42);
    }
    station.start(QStringList{arg} + kLogging);
    QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
    QCOMPARE(station.terminate(), 0);
    if (stored == 42) {
        QVERIFY(station.stderrText().contains(QStringLiteral("Not setting MAVLink System ID. It must be between 0 and 255.")));
    }
    QSettings settings(station.settingsFile(), QSettings::IniFormat);
    // Read from the file after the exit, so an accepted ID must have been saved, not just used for
    // that run.
    QCOMPARE(settings.value(QStringLiteral("gcsMavlinkSystemID")).toInt(), stored);
}

void MorvaneProcessTest::firstLogArgumentReplayed()
{
    QTemporaryDir home;
    // Empty files will do; the first also shows that an upper-case ending is accepted.
    for (const char *name : {"first.TLOG", "second.tlog"}) {
        QFile log(home.path() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(log.open(QIODevice::WriteOnly));
    }
    Station station(home.path());
    station.start(kLogging + QStringList{QStringLiteral("first.TLOG"), QStringLiteral("second.tlog")});
    QVERIFY2(station.waitForOutput(QStringLiteral("Log replay requested: ") + home.path() + QStringLiteral("/first.TLOG")),
             qPrintable(station.stderrText()));
    // The replay starts once the event loop runs, after the main window exists.
    const QString text = station.stderrText();
    QVERIFY(text.indexOf(QStringLiteral("Main window ready")) < text.indexOf(QStringLiteral("Log replay requested")));
    // Only the first log counts: the second name must not turn up in the output so far.
    QVERIFY(!text.contains(QStringLiteral("second.tlog")));
    QCOMPARE(station.terminate(), 0);
    QVERIFY(station.stderrText().contains(QStringLiteral("Exit")));
}

// The edition's plug-ins: all registered in their order, then initialised, before the main window; at quit
// cleaned up in reverse order by the core plug-in and once more by the registry, and the exit stays 0.
void MorvaneProcessTest::editionPluginsBootAndQuit()
{
    QTemporaryDir home;
    Station station(home.path());
    // The checks below read the registry's own log lines, so its category is switched on too.
    station.start({QStringLiteral("--logging:zvt.zvtapplication,gcs.plugins.registry")});
    QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
    // The clean-up lines are written while quitting, so the output is taken only afterwards.
    QCOMPARE(station.terminate(), 0);

    const QString text = station.stderrText();
    // Collects, in order of output, the quoted name after each occurrence of the given text. The
    // text goes into the pattern unescaped, so it must hold no special regular expression
    // characters.
    const auto names = [&text](const char *what) {
        QStringList found;
        const QRegularExpression line(QStringLiteral("%1 \"([^\"]+)\"").arg(QLatin1String(what)));
        for (auto it = line.globalMatch(text); it.hasNext();) {
            found << it.next().captured(1);
        }
        return found;
    };
    // Every plug-in of the build, in the factory's order (the build's table, from the plug-ins' declarations).
    const QStringList registered = names("Plugin registered:");
    const QStringList table = qEnvironmentVariable("ZVT_EDITION_PLUGINS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Without this, an unset variable and an output without plug-ins would compare as equal.
    QVERIFY(!table.isEmpty());
    QCOMPARE(registered, table);
    QCOMPARE(names("Initializing plugin:"), registered);
    QStringList reversed(registered.crbegin(), registered.crend());
    // For plug-ins A, B this expects B, A, B, A: two full reverse rounds.
    QCOMPARE(names("Cleaning up plugin:"), reversed + reversed);
    // Last against first: every registration comes before any initialisation, so the two phases
    // never mix.
    QVERIFY(text.lastIndexOf(QStringLiteral("Plugin registered:")) < text.indexOf(QStringLiteral("Initializing plugin:")));
    QVERIFY(text.lastIndexOf(QStringLiteral("Initializing plugin:")) < text.indexOf(QStringLiteral("Main window ready")));
}

QTEST_GUILESS_MAIN(MorvaneProcessTest)
#include "MorvaneProcessTest.moc"
