/*
 * Checks that building a settings group carries values stored under older keys over to the keys in
 * use today, and that leftovers of the older custom actions are reported to the user. A test seeds
 * the settings file through SettingsTest, constructs the group, whose constructor does the
 * migration, and then compares the file or the group's facts with the expected result. The tests
 * share one settings file and the application object's list of messages, so init() empties both
 * beforehand. main() switches to a temporary home before the application object exists, which
 * keeps the user's own settings out of the tests.
 */
#include "AutoConnectSettings.h"
#include "GimbalControllerSettings.h"
#include "MapsSettings.h"
#include "MavlinkActionsSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The messages the settings showed the user, from the tests' application object.
QStringList appMessages()
{
    QStringList messages;
    // The unchecked cast relies on main() having created a ZvtTestApplication. Each entry is a
    // pair, of which only the message text is kept.
    for (const auto &[title, message] : static_cast<ZvtTestApplication *>(qApp)->appMessages()) {
        messages << message;
    }
    return messages;
}

// Messages add up until they are cleared, so a test that counts them after a second start has to
// call this in between.
void clearAppMessages()
{
    static_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

// Builds the group the test names, running its constructor's migration.
std::unique_ptr<SettingsGroup> makeGroup(const QString &name)
{
    if (name == QLatin1String("AutoConnect")) {
        return std::make_unique<AutoConnectSettings>();
    }
    if (name == QLatin1String("Maps")) {
        return std::make_unique<MapsSettings>();
    }
    if (name == QLatin1String("GimbalController")) {
        return std::make_unique<GimbalControllerSettings>();
    }
    // An unknown name gives null, which migrations() reports as a failed check.
    return nullptr;
}

// The settings file as text per key, so that tables can compare what an INI file holds.
QVariantMap fileAsText()
{
    QVariantMap contents = SettingsTest::settingsFileContents();
    // A number or bool may come back from the file as a string, so 14551 and "14551", or false and
    // "false", have to compare as equal.
    for (auto it = contents.begin(); it != contents.end(); ++it) {
        it.value() = it.value().toString();
    }
    return contents;
}

// Applies the rule of fileAsText() to the expected values, so that both sides of a comparison hold
// text.
QVariantMap asText(const QVariantMap &values)
{
    QVariantMap text;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        text.insert(it.key(), it.value().toString());
    }
    return text;
}

} // namespace

// Qt Test pairs each function ending in _data with the test of the same name, so the two must be
// renamed together.
class SettingsMigrationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void migrations_data();
    void migrations();
    void migratedValuesReachTheFacts_data();
    void migratedValuesReachTheFacts();
    void migrationRunsOnce();
    void legacyFlyViewActions();
    void legacyJoystickActionsFile();
    void noLegacyActions();
};

// Qt Test calls this before each test function and each data row, so no row sees keys or messages
// of the one before.
void SettingsMigrationTest::init()
{
    SettingsTest::resetSettingsFile();
    clearAppMessages();
}

// The "after" column is the whole file, not only the moved keys. A row therefore also fails when
// an old key is left behind or an unexpected one appears.
void SettingsMigrationTest::migrations_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QVariantMap>("after");

    // Auto-connect: the whole old group moves, sub-groups and unknown keys too.
    QTest::newRow("auto-connect moves")
        << "AutoConnect"
        << QVariantMap{{"LinkManager/autoConnectUDP", false}, {"LinkManager/udpListenPort", 14551}}
        << QVariantMap{{"AutoConnect/autoConnectUDP", false}, {"AutoConnect/udpListenPort", 14551}};
    // The path below the group is kept at any depth: LinkManager/Nested/Deeper/key becomes
    // AutoConnect/Nested/Deeper/key.
    QTest::newRow("auto-connect keeps every key")
        << "AutoConnect"
        << QVariantMap{{"LinkManager/somethingElse", "x"}, {"LinkManager/Nested/key", 3},
                       {"LinkManager/Nested/Deeper/key", "deep"}}
        << QVariantMap{{"AutoConnect/somethingElse", "x"}, {"AutoConnect/Nested/key", 3},
                       {"AutoConnect/Nested/Deeper/key", "deep"}};
    // Conflicts are settled key by key. udpListenPort exists in both groups, so 14600 stays and
    // the old 14551 remains where it was, while autoConnectUDP has no counterpart and still moves.
    QTest::newRow("auto-connect never overwrites")
        << "AutoConnect"
        << QVariantMap{{"LinkManager/udpListenPort", 14551}, {"LinkManager/autoConnectUDP", false},
                       {"AutoConnect/udpListenPort", 14600}}
        << QVariantMap{{"LinkManager/udpListenPort", 14551}, {"AutoConnect/autoConnectUDP", false},
                       {"AutoConnect/udpListenPort", 14600}};
    QTest::newRow("auto-connect group name is case-sensitive")
        << "AutoConnect" << QVariantMap{{"linkmanager/udpListenPort", 1}}
        << QVariantMap{{"linkmanager/udpListenPort", 1}};
    // With nothing to migrate, current keys and those of other groups stay as they are.
    QTest::newRow("auto-connect without old group")
        << "AutoConnect" << QVariantMap{{"AutoConnect/udpListenPort", 14600}, {"Other/key", 1}}
        << QVariantMap{{"AutoConnect/udpListenPort", 14600}, {"Other/key", 1}};

    // Maps: the two top-level cache limits.
    QTest::newRow("maps disk cache")
        << "Maps" << QVariantMap{{"MaxDiskCache", 2048}} << QVariantMap{{"Maps/maxCacheDiskSize", 2048}};
    QTest::newRow("maps both")
        << "Maps" << QVariantMap{{"MaxDiskCache", 2048}, {"MaxMemoryCache", 256}}
        << QVariantMap{{"Maps/maxCacheDiskSize", 2048}, {"Maps/maxCacheMemorySize", 256}};
    QTest::newRow("maps never overwrites")
        << "Maps" << QVariantMap{{"MaxDiskCache", 2048}, {"Maps/maxCacheDiskSize", 4096}}
        << QVariantMap{{"MaxDiskCache", 2048}, {"Maps/maxCacheDiskSize", 4096}};
    // Text that is not a number is neither moved nor deleted, so the old key is still there
    // afterwards.
    QTest::newRow("maps keeps a value that is no number")
        << "Maps" << QVariantMap{{"MaxMemoryCache", "lots"}} << QVariantMap{{"MaxMemoryCache", "lots"}};
    // The move does not clamp: 0 arrives under the new key as 0.
    QTest::newRow("maps out-of-range moves unchanged")
        << "Maps" << QVariantMap{{"MaxDiskCache", 0}} << QVariantMap{{"Maps/maxCacheDiskSize", 0}};

    // Gimbal: five older names inside the group.
    QTest::newRow("gimbal control type")
        << "GimbalController" << QVariantMap{{"GimbalController/ControlType", true}}
        << QVariantMap{{"GimbalController/clickAndDrag", true}};
    // Old and new names differ only in the case of the first letter, so the migration has to
    // compare keys case-sensitively for one to vanish and the other to appear.
    QTest::newRow("gimbal case-only renames")
        << "GimbalController"
        << QVariantMap{{"GimbalController/EnableOnScreenControl", true}, {"GimbalController/CameraVFov", 70},
                       {"GimbalController/CameraHFov", 60}, {"GimbalController/CameraSlideSpeed", 10}}
        << QVariantMap{{"GimbalController/enableOnScreenControl", true}, {"GimbalController/cameraVFov", 70},
                       {"GimbalController/cameraHFov", 60}, {"GimbalController/cameraSlideSpeed", 10}};
    // The stored clickAndDrag of false wins over the old ControlType of true, and the old key
    // stays. cameraHFov already has its current spelling and is not touched.
    QTest::newRow("gimbal never overwrites")
        << "GimbalController"
        << QVariantMap{{"GimbalController/ControlType", true}, {"GimbalController/clickAndDrag", false},
                       {"GimbalController/cameraHFov", 60}}
        << QVariantMap{{"GimbalController/ControlType", true}, {"GimbalController/clickAndDrag", false},
                       {"GimbalController/cameraHFov", 60}};
    QTest::newRow("gimbal old names outside the group stay")
        << "GimbalController" << QVariantMap{{"ControlType", true}} << QVariantMap{{"ControlType", true}};
}

void SettingsMigrationTest::migrations()
{
    QFETCH(QString, group);
    QFETCH(QVariantMap, before);
    QFETCH(QVariantMap, after);

    // The file has to be filled before the group is built, because the constructor reads the old
    // keys.
    SettingsTest::resetSettingsFile(before);
    const std::unique_ptr<SettingsGroup> settings = makeGroup(group);
    QVERIFY(settings);
    // The group is still alive here, so the moved keys must already be visible to a separately
    // created settings object.
    QCOMPARE(fileAsText(), asText(after));
}

void SettingsMigrationTest::migratedValuesReachTheFacts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("udp") << "AutoConnect" << QVariantMap{{"LinkManager/autoConnectUDP", false}} << "autoConnectUDP"
                         << QVariant(false);
    QTest::newRow("port") << "AutoConnect" << QVariantMap{{"LinkManager/udpListenPort", 14551}} << "udpListenPort"
                          << QVariant(14551u);
    QTest::newRow("disk cache") << "Maps" << QVariantMap{{"MaxDiskCache", 2048}} << "maxCacheDiskSize"
                                << QVariant(2048u);
    QTest::newRow("memory cache") << "Maps" << QVariantMap{{"MaxMemoryCache", 64}} << "maxCacheMemorySize"
                                  << QVariant(64u);
    QTest::newRow("click and drag") << "GimbalController" << QVariantMap{{"GimbalController/ControlType", true}}
                                    << "clickAndDrag" << QVariant(true);
    // This key already has its current name: the row checks that construction leaves the stored 60
    // in force.
    QTest::newRow("user's field of view kept") << "GimbalController"
                                               << QVariantMap{{"GimbalController/cameraHFov", 60}} << "cameraHFov"
                                               << QVariant(60u);
}

void SettingsMigrationTest::migratedValuesReachTheFacts()
{
    QFETCH(QString, group);
    QFETCH(QVariantMap, before);
    QFETCH(QString, setting);
    QFETCH(QVariant, value);

    SettingsTest::resetSettingsFile(before);
    const std::unique_ptr<SettingsGroup> settings = makeGroup(group);
    // The fact is found by its property name. A name the group does not have gives an invalid
    // QVariant and so a null pointer, which the next line catches.
    Fact *fact = settings->property(setting.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    QCOMPARE(fact->rawValue(), value);
}

void SettingsMigrationTest::migrationRunsOnce()
{
    SettingsTest::resetSettingsFile({{"LinkManager/udpListenPort", 14551}, {"MaxDiskCache", 2048}});
    {
        // settingsFileText() reads the file itself, not a settings object, so the changes of both
        // groups must have reached the disk by the end of this scope.
        AutoConnectSettings autoConnect;
        MapsSettings maps;
    }
    // These bytes are the reference: a second construction that changed or reordered anything
    // would show up as a difference.
    const QByteArray once = SettingsTest::settingsFileText();
    {
        AutoConnectSettings autoConnect;
        MapsSettings maps;
    }
    QCOMPARE(SettingsTest::settingsFileText(), once);
    // Equal bytes would also result if nothing had been migrated at all, so the old names must be
    // gone as well.
    QVERIFY(!once.contains("LinkManager"));
    QVERIFY(!once.contains("MaxDiskCache"));
}

// The old key is removed rather than converted, with a single message to the user, while the
// unrelated key in the same group survives.
void SettingsMigrationTest::legacyFlyViewActions()
{
    SettingsTest::resetSettingsFile({{"FlyView/customActionsDefinitions", "old.json"}, {"FlyView/keep", 1}});
    {
        MavlinkActionsSettings settings;
    }
    QCOMPARE(appMessages().size(), 1);
    QVERIFY(appMessages().first().contains(QStringLiteral("Support for Fly View custom actions has changed.")));
    QCOMPARE(fileAsText(), asText({{"FlyView/keep", 1}}));

    // Shown once: the next start finds nothing.
    clearAppMessages();
    {
        MavlinkActionsSettings settings;
    }
    QVERIFY(appMessages().isEmpty());
}

void SettingsMigrationTest::legacyJoystickActionsFile()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // An empty directory ensures that only the file created below can be found. The current
    // directory belongs to the whole process, so the previous one is restored last.
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile file(QString::fromLatin1(MavlinkActionsSettings::legacyJoystickFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since its presence triggers the message and not its content.
    file.close();

    // Each pass stands for one start of the program. Unlike the Fly View key, the file is left in
    // place by the settings, so the second start has to warn again.
    for (int start = 0; start < 2; start++) {
        clearAppMessages();
        MavlinkActionsSettings settings;
        QCOMPARE(appMessages().size(), 1);
        QVERIFY(appMessages().first().contains(
            QStringLiteral("Delete the JoystickMavCommands.json file to disable this warning")));
    }
    QVERIFY(file.exists());
    QVERIFY(QDir::setCurrent(previous));
}

void SettingsMigrationTest::noLegacyActions()
{
    // One unrelated key gives the file some content, so that comparing its bytes shows that
    // construction changes nothing.
    SettingsTest::resetSettingsFile({{"FlyView/keep", 1}});
    const QByteArray before = SettingsTest::settingsFileText();
    MavlinkActionsSettings settings;
    QVERIFY(appMessages().isEmpty());
    QCOMPARE(SettingsTest::settingsFileText(), before);
    // A null and an empty QString compare as equal, so either passes here.
    QCOMPARE(settings.flyViewActionsFile()->rawValue().toString(), QString());
    QCOMPARE(settings.joystickActionsFile()->rawValue().toString(), QString());
}

int main(int argc, char *argv[])
{
    // The settings location follows from the environment, so this must come before anything that
    // opens the settings.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsMigrationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsMigrationTest.moc"
