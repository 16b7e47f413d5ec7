/*
 * Runs AppSettings and several smaller settings groups against a settings file that a test fills
 * beforehand, then compares the facts, the file and the directories on disk. The order matters:
 * the file is reset first and the settings object is built after it, because stored values are
 * read and old keys converted from what the file holds then. Secrets are stored asynchronously, so
 * tests wait for the secret store to fall idle before they judge the file. The Chinese locale test
 * runs this program's "isChinese" scenario in a child process, which main() serves before it
 * creates the test application.
 */
#include "ADSBVehicleManagerSettings.h"
#include "AppSettings.h"
#include "BrandImageSettings.h"
#include "FirmwareUpgradeSettings.h"
#include "FlightMapSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtSecretStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cstdio>

namespace {

QString documentsSavePath()
{
    return SettingsTest::homePath() + QStringLiteral("/Documents/Telkaro/Morvane_unittest");
}

// Polls while the event loop runs, so queued store operations can finish. On a timeout the macro
// records a failure and returns from this helper only; the calling test function carries on.
void waitForSecrets()
{
    QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0);
}

} // namespace

class AppSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each data row, so a row never sees
    // keys left by the one before it.
    void init() { SettingsTest::resetSettingsFile(); }
    // Lets store operations started by a test end before the next one resets the file.
    void cleanup() { waitForSecrets(); }

    void freshStartCreatesSaveDirectory();
    void storedSavePathIsKept();
    void savePathChange();
    void savePathThatCannotBeCreated();
    void migrations_data();
    void migrations();
    void defaultsFromCorePlugins();
    void firstRunPromptIds_data();
    void firstRunPromptIds();
    void firstRunPromptIdsFromVariant_data();
    void firstRunPromptIdsFromVariant();
    void storedLanguage_data();
    void storedLanguage();
    void languageMenu();
    void isChinese_data();
    void isChinese();
    void fileExtensions();
    void audioMutedFitsAudioOutput();
    void tokensNeverInSettingsFile();
    void smallGroups();
};

void AppSettingsTest::freshStartCreatesSaveDirectory()
{
    // Other tests in the same run also build AppSettings without a stored path and so may have
    // made this tree. Removing it first proves that the directories found below were created by
    // this object.
    QDir(documentsSavePath()).removeRecursively();
    AppSettings settings;
    QCOMPARE(AppSettings::defaultSavePath(), documentsSavePath());
    QCOMPARE(settings.savePath()->rawValue().toString(), documentsSavePath());
    // The default path is also written to the file, not just held by the fact.
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("savePath")).toString(), documentsSavePath());
    const QStringList expected = {"CrashLogs", "ConsoleLogs", "Logs", "MavlinkActions", "Missions", "Parameters",
                                  "Photo", "Scripts", "Telemetry", "Video"};
    QStringList found = QDir(documentsSavePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Both lists are sorted the same way, so the comparison does not depend on the order in which
    // entryList() returns names. Comparing whole lists also catches a directory too many.
    found.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(found, sortedExpected);
    QCOMPARE(settings.missionSavePath(), documentsSavePath() + QStringLiteral("/Missions"));
    QCOMPARE(settings.parameterSavePath(), documentsSavePath() + QStringLiteral("/Parameters"));
    QCOMPARE(settings.telemetrySavePath(), documentsSavePath() + QStringLiteral("/Telemetry"));
    QCOMPARE(settings.logSavePath(), documentsSavePath() + QStringLiteral("/Logs"));
    QCOMPARE(settings.videoSavePath(), documentsSavePath() + QStringLiteral("/Video"));
    QCOMPARE(settings.photoSavePath(), documentsSavePath() + QStringLiteral("/Photo"));
    QCOMPARE(settings.crashSavePath(), documentsSavePath() + QStringLiteral("/CrashLogs"));
    QCOMPARE(settings.mavlinkActionsSavePath(), documentsSavePath() + QStringLiteral("/MavlinkActions"));
    QCOMPARE(settings.consoleSavePath(), documentsSavePath() + QStringLiteral("/ConsoleLogs"));
    QCOMPARE(settings.scriptsSavePath(), documentsSavePath() + QStringLiteral("/Scripts"));
}

void AppSettingsTest::storedSavePathIsKept()
{
    QTemporaryDir dir;
    // The directory "mine" does not exist yet; finding Scripts below it shows that the missing
    // parent was created along with the subdirectory.
    const QString stored = dir.path() + QStringLiteral("/mine");
    SettingsTest::resetSettingsFile({{QStringLiteral("savePath"), stored}});
    AppSettings settings;
    QCOMPARE(settings.savePath()->rawValue().toString(), stored);
    QVERIFY(QFileInfo(stored + QStringLiteral("/Scripts")).isDir());
}

void AppSettingsTest::savePathChange()
{
    AppSettings settings;
    QTemporaryDir dir;
    // The spy is attached after construction, so it counts only the change made by the test and
    // nothing emitted while the object was set up.
    QSignalSpy spy(&settings, &AppSettings::savePathsChanged);
    settings.savePath()->setRawValue(dir.path());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("savePath")).toString(), dir.path());
    // The directories are made at once under the new path, without a restart or a new settings
    // object.
    for (const QString &name : AppSettings::saveSubDirectories()) {
        QVERIFY2(QFileInfo(dir.filePath(name)).isDir(), qPrintable(name));
    }
    QCOMPARE(settings.telemetrySavePath(), dir.filePath(QStringLiteral("Telemetry")));
}

void AppSettingsTest::savePathThatCannotBeCreated()
{
    QTemporaryDir dir;
    // A plain file stands where a directory would be needed. Creating "file/below" therefore fails
    // for every user, whatever the permissions, which a write-protected directory would not
    // ensure.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings;
    settings.savePath()->setRawValue(blocker.fileName() + QStringLiteral("/below"));
    // A save path that cannot be created shows up as empty subdirectory paths, so a caller has to
    // check for an empty string before it builds a file name from one.
    QVERIFY(settings.missionSavePath().isEmpty());
    QVERIFY(settings.consoleSavePath().isEmpty());
    QVERIFY(settings.scriptsSavePath().isEmpty());
}

// Each row gives the file before AppSettings is built and the keys expected afterwards. An old key
// missing from "after" must be gone from the file; one that is listed must still be there.
void AppSettingsTest::migrations_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QVariantMap>("after");

    // Here the numbers stay as they are and just move to the new keys: 3 to the firmware class, 2
    // to the vehicle class.
    QTest::newRow("types to classes")
        << QVariantMap{{"offlineEditingFirmwareType", 3}, {"offlineEditingVehicleType", 2}}
        << QVariantMap{{"offlineEditingFirmwareClass", 3}, {"offlineEditingVehicleClass", 2}};
    // The value is converted as well as moved: type 19 is stored as class 20, and in the next row
    // 11 becomes 10.
    QTest::newRow("VTOL type") << QVariantMap{{"offlineEditingVehicleType", 19}}
                               << QVariantMap{{"offlineEditingVehicleClass", 20}};
    QTest::newRow("PX4 and boat") << QVariantMap{{"offlineEditingFirmwareType", 12}, {"offlineEditingVehicleType", 11}}
                                  << QVariantMap{{"offlineEditingFirmwareClass", 12}, {"offlineEditingVehicleClass", 10}};
    // A firmware type outside the known classes falls back to 0 instead of being carried over: 5
    // becomes 0.
    QTest::newRow("other autopilot") << QVariantMap{{"offlineEditingFirmwareType", 5}}
                                     << QVariantMap{{"offlineEditingFirmwareClass", 0}};
    QTest::newRow("joystick centring") << QVariantMap{{"virtualJoystickCentralized", false}}
                                       << QVariantMap{{"virtualJoystickAutoCenterThrottle", false}};
    // A value under the new name is never overwritten; the old key then stays (converted in place).
    QTest::newRow("new key wins")
        << QVariantMap{{"virtualJoystickCentralized", false}, {"virtualJoystickAutoCenterThrottle", true}}
        << QVariantMap{{"virtualJoystickCentralized", false}, {"virtualJoystickAutoCenterThrottle", true}};
    QTest::newRow("class already stored")
        << QVariantMap{{"offlineEditingFirmwareType", 3}, {"offlineEditingFirmwareClass", 12}}
        << QVariantMap{{"offlineEditingFirmwareType", 3}, {"offlineEditingFirmwareClass", 12}};
    // The conversion comes before the attempt to rename. Type 13 is rewritten as 2 under its old
    // key, and as a class of 1 is already stored, the 2 stays there and the 1 is kept.
    QTest::newRow("type converted in place") << QVariantMap{{"offlineEditingVehicleType", 13}, {"offlineEditingVehicleClass", 1}}
                                             << QVariantMap{{"offlineEditingVehicleType", 2}, {"offlineEditingVehicleClass", 1}};
}

void AppSettingsTest::migrations()
{
    QFETCH(QVariantMap, before);
    QFETCH(QVariantMap, after);

    SettingsTest::resetSettingsFile(before);
    AppSettings settings;
    // Read after construction and before any accessor is called, so the migrations must be
    // finished when the constructor returns.
    const QVariantMap contents = SettingsTest::settingsFileContents();
    for (const QString &oldKey : {QStringLiteral("offlineEditingFirmwareType"), QStringLiteral("offlineEditingVehicleType"),
                                  QStringLiteral("virtualJoystickCentralized")}) {
        // Checks both directions: a migrated key has to disappear, and a key whose new name was
        // already taken has to remain.
        QCOMPARE(contents.contains(oldKey), after.contains(oldKey));
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // Compared as text, so a number or bool that comes back from the file as a string still
        // matches: 20 equals "20".
        QCOMPARE(contents.value(it.key()).toString(), it.value().toString());
        // The facts read the migrated values.
        if (settings.metaDataMap().contains(it.key())) {
            // The properties bear the names of their keys, which lets one loop reach each fact.
            // Keys without metadata, such as old names, are skipped by the condition above.
            Fact *fact = settings.property(it.key().toLatin1().constData()).value<Fact *>();
            QCOMPARE(fact->rawValue().toString(), it.value().toString());
        }
    }
}

void AppSettingsTest::defaultsFromCorePlugins()
{
    AppSettings settings;
    // init() left the file empty, so these values are defaults and not stored choices.
    QCOMPARE(settings.offlineEditingFirmwareClass()->rawValue().toUInt(), 12u);
    QCOMPARE(settings.offlineEditingVehicleClass()->rawValue().toUInt(), 2u);
    QCOMPARE(settings.indoorPalette()->rawValue().toUInt(), 1u);

    // A stored true must not survive on a fact that is hidden: the fact reads false and the file
    // is rewritten to match. A second object is needed because the first was built before this
    // value was stored.
    SettingsTest::resetSettingsFile({{QStringLiteral("androidSaveToSDCard"), true}});
    AppSettings hidden;
    QVERIFY(!qobject_cast<SettingsFact *>(hidden.androidSaveToSDCard())->visible());
    QCOMPARE(hidden.androidSaveToSDCard()->rawValue(), QVariant(false));
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("androidSaveToSDCard")).toBool(), false);
}

void AppSettingsTest::firstRunPromptIds_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    // Tells whether the key is expected back in the file after the test has removed it, which
    // reveals whether marking an id caused a write.
    QTest::addColumn<bool>("written");

    QTest::newRow("append") << "1,2" << 3 << "1,2,3" << true;
    // Id 3 is already in the list, so nothing is appended and nothing is written; the removed key
    // stays absent.
    QTest::newRow("already shown") << "1,2,3" << 3 << "1,2,3" << false;
    QTest::newRow("empty") << "" << 3 << "3" << true;
}

void AppSettingsTest::firstRunPromptIds()
{
    QFETCH(QString, stored);
    QFETCH(int, id);
    QFETCH(QString, expected);
    QFETCH(bool, written);

    SettingsTest::resetSettingsFile({{QStringLiteral("firstRunPromptIdsShown"), stored}});
    // The accessor is called while the key is still stored, so the fact holds the old list, for
    // example "1,2", before the key is removed behind its back.
    AppSettings settings;
    (void)settings.firstRunPromptIdsShown();
    {
        // Gone from the file: a write brings it back.
        QScopedPointer<QSettings> file(ZvtAppServices::createSettings());
        // The QSettings object is destroyed at the end of this block, which writes the removal out
        // before the id is marked.
        file->remove(QStringLiteral("firstRunPromptIdsShown"));
    }
    settings.firstRunPromptIdsMarkIdAsShown(id);
    QCOMPARE(settings.firstRunPromptIdsShown()->rawValue().toString(), expected);
    const QVariantMap contents = SettingsTest::settingsFileContents();
    QCOMPARE(contents.contains(QStringLiteral("firstRunPromptIdsShown")), written);
    if (written) {
        QCOMPARE(contents.value(QStringLiteral("firstRunPromptIdsShown")).toString(), expected);
    }
}

void AppSettingsTest::firstRunPromptIdsFromVariant_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("list") << "4,1,7" << QList<int>{4, 1, 7};
    // Five parts result from splitting at the commas, and the three empty ones are dropped,
    // leaving 1 and 2.
    QTest::newRow("empty parts skipped") << ",1,,2," << QList<int>{1, 2};
    // A part that is not a number is not dropped like an empty one; it becomes 0 and keeps its
    // place in the list.
    QTest::newRow("not a number") << "1,x,2" << QList<int>{1, 0, 2};
}

void AppSettingsTest::firstRunPromptIdsFromVariant()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QCOMPARE(AppSettings::firstRunPromptIdsFromVariant(text), ids);
    // The way back does not use the row's data; the check is simply repeated with each row.
    QCOMPARE(AppSettings::firstRunPromptIdsToVariant({1, 22, 3}).toString(), QStringLiteral("1,22,3"));
}

void AppSettingsTest::storedLanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // What the file should hold after the call. A value of -1 stands for a key that is absent or
    // 0.
    QTest::addColumn<int>("storedAfter");

    QTest::newRow("absent") << QVariant() << 0 << -1;
    QTest::newRow("released") << QVariant(58) << 58 << 58;
    // Code 85 is accepted here because it is in the language table. The menu is stricter:
    // languageMenu() starts from the same 85 and ends with 0.
    QTest::newRow("in the table only") << QVariant(85) << 85 << 85;
    // An unknown code is not just ignored: 0 is returned and also replaces the 99 in the file.
    QTest::newRow("not in the table") << QVariant(99) << 0 << 0;
    QTest::newRow("partial code without a row") << QVariant(303) << 0 << 0;
}

void AppSettingsTest::storedLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(int, storedAfter);

    // An invalid variant means that the key must be missing, so an empty map is written instead of
    // a key without a value.
    SettingsTest::resetSettingsFile(stored.isValid() ? QVariantMap{{QStringLiteral("qLocaleLanguage"), stored}} : QVariantMap{});
    // The function is static and no AppSettings object exists in this test, so it has to read and
    // repair the file by itself.
    QCOMPARE(static_cast<int>(AppSettings::storedLanguage()), expected);
    const QVariantMap contents = SettingsTest::settingsFileContents();
    if (storedAfter < 0) {
        QVERIFY(!contents.contains(QStringLiteral("qLocaleLanguage")) || contents.value(QStringLiteral("qLocaleLanguage")).toInt() == 0);
    } else {
        QCOMPARE(contents.value(QStringLiteral("qLocaleLanguage")).toInt(), storedAfter);
    }
}

void AppSettingsTest::languageMenu()
{
    SettingsTest::resetSettingsFile({{QStringLiteral("qLocaleLanguage"), 85}});
    AppSettings settings;
    Fact *language = settings.qLocaleLanguage();
    const QStringList strings = {"System", "Azerbaijani (Azerbaijani)", "中文 (Chinese)", "English", "日本語 (Japanese)",
                                 "한국어 (Korean)", "Português (Portuguese)", "Pусский (Russian)"};
    QCOMPARE(language->enumStrings(), strings);
    // The values run parallel to the names above: index 4 is 120 here and Japanese there. An entry
    // added to one list needs its partner at the same index in the other.
    QCOMPARE(language->enumValues(), (QVariantList{0u, 25u, 58u, 75u, 120u, 142u, 231u, 239u}));
    // French is in the table but not offered: reset to the system language.
    QCOMPARE(language->rawValue().toUInt(), 0u);
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("qLocaleLanguage")).toInt(), 0);
    // A second call must return the same fact and must not append the languages again, hence the
    // check on the size.
    QCOMPARE(settings.qLocaleLanguage(), language);
    QCOMPARE(language->enumStrings().size(), strings.size());

    // Setting a value selects its name by position: 120 is at index 4, where the Japanese name
    // stands.
    language->setRawValue(120);
    QCOMPARE(language->enumStringValue(), QStringLiteral("日本語 (Japanese)"));
}

void AppSettingsTest::isChinese_data()
{
    QTest::addColumn<QString>("lang");
    // The value 0 leaves the decision to the system locale; other values override it, as the rows
    // with 75 and 58 show.
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("chinese");

    QTest::newRow("system Chinese") << "zh_CN.UTF-8" << 0 << true;
    QTest::newRow("system Chinese, English chosen") << "zh_CN.UTF-8" << 75 << false;
    QTest::newRow("system Taiwanese") << "zh_TW.UTF-8" << 0 << false;
    QTest::newRow("system English, Chinese chosen") << "en_US.UTF-8" << 58 << true;
    QTest::newRow("system English") << "en_US.UTF-8" << 0 << false;
}

// The system locale comes from the environment a process starts with, so each row runs in a child
// with its own LANG instead of changing this process.
void AppSettingsTest::isChinese()
{
    QFETCH(QString, lang);
    QFETCH(int, language);
    QFETCH(bool, chinese);

    SettingsTest::resetSettingsFile({{QStringLiteral("qLocaleLanguage"), language}});
    QProcessEnvironment env = SettingsTest::childEnvironment();
    // These variables take precedence over LANG. Left in place, a setting on the machine that runs
    // the test would decide the result instead of the row.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), lang);
    QByteArray out;
    QByteArray err;
    QCOMPARE(SettingsTest::runChild(QStringLiteral("isChinese"), env, &out, &err), 0);
    // The child prints a line break after the word, which trimmed() removes.
    QCOMPARE(out.trimmed(), QByteArray(chinese ? "true" : "false"));
}

void AppSettingsTest::fileExtensions()
{
    AppSettings settings;
    const QList<QPair<const char *, const char *>> extensions = {
        {"planFileExtension", "plan"},         {"missionFileExtension", "mission"},
        {"waypointsFileExtension", "waypoints"}, {"parameterFileExtension", "params"},
        {"telemetryFileExtension", "tlog"},    {"kmlFileExtension", "kml"},
        {"shpFileExtension", "shp"},           {"logFileExtension", "ulg"},
        {"tilesetFileExtension", "zvttiledb"},
    };
    for (const auto &[property, extension] : extensions) {
        // The extensions are read by property name, and carry no leading dot. A misspelt or
        // missing property gives an invalid variant, whose text is empty and fails the comparison.
        QCOMPARE(settings.property(property).toString(), QString::fromLatin1(extension));
    }
}

void AppSettingsTest::audioMutedFitsAudioOutput()
{
    // The speech output follows any object with a bool "rawValue" and valueChanged(QVariant).
    AppSettings settings;
    Fact *muted = settings.audioMuted();
    // indexOfSignal() returns -1 if no signal has exactly this signature. The string form matters,
    // since the receiver knows the object only through names and not through its C++ type.
    QVERIFY(muted->metaObject()->indexOfSignal("valueChanged(QVariant)") >= 0);
    QCOMPARE(muted->property("rawValue"), QVariant(false));
    QSignalSpy spy(muted, SIGNAL(valueChanged(QVariant)));
    muted->setRawValue(true);
    // The default is false, so setting true is a real change and must be announced exactly once,
    // with the new value as argument.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void AppSettingsTest::tokensNeverInSettingsFile()
{
    AppSettings settings;
    // Store operations still pending from construction end here, so they cannot overlap with the
    // tokens set below.
    waitForSecrets();
    for (Fact *token : {settings.tiandituToken(), settings.mapboxToken(), settings.esriToken(), settings.vworldToken()}) {
        QVERIFY(qobject_cast<SettingsFact *>(token)->secret());
        // The shared prefix lets a single search of the file cover all four tokens.
        token->setRawValue(QStringLiteral("tok-") + token->name());
    }
    QVERIFY(!qobject_cast<SettingsFact *>(settings.mapboxAccount())->secret());
    // The file is read only when the store is idle; a write that came later would otherwise go
    // unnoticed.
    waitForSecrets();
    const QByteArray text = SettingsTest::settingsFileText();
    QVERIFY2(!text.contains("tok-"), text.constData());
    // Not even the key names may appear, so an empty entry left in the file fails too.
    for (const char *name : {"tiandituToken", "mapboxToken", "esriToken", "vworldToken"}) {
        QVERIFY2(!text.contains(name), name);
    }
}

void AppSettingsTest::smallGroups()
{
    // The port is stored as a number on purpose: its fact is a string, so 1234 has to come back as
    // "1234".
    SettingsTest::resetSettingsFile({{QStringLiteral("Branding/userBrandImageIndoor"), QStringLiteral("/images/in.png")},
                                     {QStringLiteral("ADSBVehicleManager/adsbServerPort"), 1234}});
    BrandImageSettings brand;
    // Visibility of the group and of its facts is separate: the group is hidden while the fact
    // inside it stays visible.
    QVERIFY(!brand.visible());
    QVERIFY(qobject_cast<SettingsFact *>(brand.userBrandImageIndoor())->visible());
    QCOMPARE(brand.userBrandImageIndoor()->rawValue().toString(), QStringLiteral("/images/in.png"));
    QCOMPARE(brand.userBrandImageOutdoor()->rawValue().toString(), QString());

    ADSBVehicleManagerSettings adsb;
    QCOMPARE(adsb.adsbServerPort()->rawValue(), QVariant(QStringLiteral("1234")));
    // The default is read apart from the current value, so a stored port must not replace it.
    QCOMPARE(adsb.adsbServerPort()->rawDefaultValue(), QVariant(QStringLiteral("30003")));
    QCOMPARE(adsb.adsbServerHostAddress()->rawValue().toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(adsb.adsbServerConnectEnabled()->rawValue(), QVariant(false));

    FirmwareUpgradeSettings firmware;
    QCOMPARE(firmware.defaultFirmwareType()->rawValue().toUInt(), 12u);
    QCOMPARE(firmware.apmVehicleType()->enumStrings(),
             (QStringList{"Multi-Rotor", "Helicopter", "Plane", "Rover", "Sub"}));
    QCOMPARE(firmware.apmChibiOS()->enumStrings(), (QStringList{"ChibiOS", "NuttX"}));

    FlightMapSettings map;
    QCOMPARE(map.mapProvider()->rawValue().toString() + QLatin1Char(' ') + map.mapType()->rawValue().toString(),
             QStringLiteral("Bing Hybrid"));
    QCOMPARE(map.elevationMapProvider()->rawValue().toString(), QStringLiteral("Copernicus"));
}

// The temporary home is set up first, so that nothing below resolves a path in the real one. A
// requested scenario then returns before ZvtTestApplication exists, because it creates a
// QCoreApplication of its own and Qt allows one application object at a time.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    SettingsTest::addScenario(QStringLiteral("isChinese"), [](int argc, char *argv[]) {
        QCoreApplication app(argc, argv);
        SettingsTest::nameLikeTestApplication();
        AppSettings settings;
        std::printf("%s\n", settings.isChinese() ? "true" : "false");
        return 0;
    });
    int exitCode = 0;
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    AppSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppSettingsTest.moc"
