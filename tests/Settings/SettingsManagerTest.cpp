/*
 * Tests the settings manager and the groups it owns, mostly by walking the kGroups table and
 * reading groups and facts through Qt properties. The main process initialises one manager in
 * initTestCase and shares it among the tests, so a value changed by one test is seen by the next.
 * Checks that need an untouched manager, or the end of the application, run in a child process:
 * the test starts a named scenario through runChild, main dispatches to it before creating its own
 * application, and the parent judges exit code and output.
 */
#include "APMMavlinkStreamRateSettings.h"
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "FactMetaData.h"
#include "MavlinkSettings.h"
#include "SettingsFact.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UnitsSettings.h"
#include "ZvtTestApplication.h"
#include "ZvtLogging.h"
#include "ZvtSecretStore.h"

#include <QtCore/QDir>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Every group of the manager with the part of the settings file it stores in.
const QList<QPair<const char *, QString>> kGroups = {
    {"unitsSettings", QStringLiteral("Units/")},
    {"adsbVehicleManagerSettings", QStringLiteral("ADSBVehicleManager/")},
    {"apmMavlinkStreamRateSettings", QStringLiteral("APMMavlinkStreamRate/")},
    {"appSettings", QString()},
    {"autoConnectSettings", QStringLiteral("AutoConnect/")},
    {"batteryIndicatorSettings", QStringLiteral("BatteryIndicator/")},
    {"brandImageSettings", QStringLiteral("Branding/")},
    {"mavlinkActionsSettings", QStringLiteral("MavlinkActions/")},
    {"firmwareUpgradeSettings", QStringLiteral("FirmwareUpgrade/")},
    {"flightMapSettings", QStringLiteral("FlightMap/")},
    {"flightModeSettings", QStringLiteral("FlightMode/")},
    {"flyViewSettings", QStringLiteral("FlyView/")},
    {"gimbalControllerSettings", QStringLiteral("GimbalController/")},
    {"mapsSettings", QStringLiteral("Maps/")},
    {"offlineMapsSettings", QStringLiteral("OfflineMaps/")},
    {"planViewSettings", QStringLiteral("PlanView/")},
    {"remoteIDSettings", QStringLiteral("RemoteID/")},
    {"rtkSettings", QStringLiteral("RTK/")},
    {"videoSettings", QStringLiteral("Video/")},
    {"mavlinkSettings", QString()},
    {"logViewerSettings", QStringLiteral("LogViewer/")},
    {"viewer3DSettings", QStringLiteral("Viewer3D/")},
};

// Null when the group doesn't exist yet, when the name is unknown, or when the property holds an
// object that isn't a SettingsGroup.
SettingsGroup *groupOf(const char *property)
{
    return qobject_cast<SettingsGroup *>(SettingsManager::instance()->property(property).value<QObject *>());
}

// Starts at propertyOffset to leave out inherited properties such as objectName. The type must be
// exactly Fact *, so plain values are skipped, and so would be a property declared with a subclass
// of Fact.
QList<QMetaProperty> factProperties(const QObject *object)
{
    QList<QMetaProperty> properties;
    const QMetaObject *metaObject = object->metaObject();
    for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); i++) {
        const QMetaProperty property = metaObject->property(i);
        if (property.metaType() == QMetaType::fromType<Fact *>()) {
            properties.append(property);
        }
    }
    return properties;
}

} // namespace

// What a manager looks like before and right after its init: each function runs in a fresh child process,
// where nothing has touched the manager yet.
class FreshManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsNullBeforeInit();
    void initCreatesGroups();
};

// Runs in the main process. The first two tests merely pass their name on to a child, where
// FreshManagerTest has a slot of the same name that does the checking.
class SettingsManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void groupsNullBeforeInit() { _runFresh("groupsNullBeforeInit"); }
    void initCreatesGroups() { _runFresh("initCreatesGroups"); }
    void everyAccessorReachesItsSetting_data();
    void everyAccessorReachesItsSetting();
    void everySettingStoredInItsPlace_data();
    void everySettingStoredInItsPlace();
    void metaDataFilesMatchAccessors();
    void groupVisibility();
    void unitTranslatorsFollowUnitsSettings();
    void loggingFollowsAppSettings();
    void destroyedWithApplication();

private:
    static void _runFresh(const char *function);
};

// Qt Test runs this first and skips the other tests if it fails, so they can rely on the groups
// being there.
void SettingsManagerTest::initTestCase()
{
    SettingsManager::instance()->init();
    QVERIFY(SettingsManager::instance()->appSettings());
}

// Runs one FreshManagerTest function in a child process, because the manager of this process is
// already initialised and can't show its earlier state.
void SettingsManagerTest::_runFresh(const char *function)
{
    // A home of its own, so that the child's cleared settings file is not this process's.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("run")));
    // A runtime directory is expected to be accessible to its owner alone, and Qt checks this.
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment env = SettingsTest::childEnvironment();
    // insert replaces a value that is already set, so the child doesn't inherit this process's
    // home through the environment.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("ZVT_SETTINGS_TEST_HOME"), home.path());
    QByteArray out;
    QByteArray err;
    const int exitCode = SettingsTest::runChild(QStringLiteral("fresh"), env, &out, &err, {QString::fromLatin1(function)});
    QVERIFY2(exitCode == 0, (out + err).constData());
    // Qt Test counts initTestCase and cleanupTestCase as well, so one function makes 3. The exact
    // total shows that it ran, which exit code 0 alone would not. A function with two data rows
    // would give 4.
    QVERIFY2(out.contains("Totals: 3 passed, 0 failed"), (out + err).constData());
}

// Reads the properties as QObject and not through groupOf, which would also give null for an
// object of another type. A misspelled name passes here but fails in initCreatesGroups.
void FreshManagerTest::groupsNullBeforeInit()
{
    SettingsManager *manager = SettingsManager::instance();
    QVERIFY(manager);
    QCOMPARE(SettingsManager::instance(), manager);
    for (const auto &[property, prefix] : kGroups) {
        QVERIFY2(!manager->property(property).value<QObject *>(), property);
    }
    QVERIFY(!manager->appSettings());
}

void FreshManagerTest::initCreatesGroups()
{
    SettingsManager *manager = SettingsManager::instance();
    manager->init();
    QSet<QObject *> seen;
    for (const auto &[property, prefix] : kGroups) {
        SettingsGroup *group = groupOf(property);
        QVERIFY2(group, property);
        QCOMPARE(group->parent(), manager);
        // Catches two properties that return the same group.
        QVERIFY(!seen.contains(group));
        seen.insert(group);
    }
    QCOMPARE(manager->appSettings(), groupOf("appSettings"));
    QCOMPARE(manager->unitsSettings(), groupOf("unitsSettings"));
    // The stream-rate group makes its facts at once; most others only when asked.
    QVERIFY(manager->flightMapSettings()->findChildren<SettingsFact *>().isEmpty());
    // Facts are children of their group, so counting children shows which exist. It works because
    // nothing in this process has read a fact property yet.
    QCOMPARE(manager->apmMavlinkStreamRateSettings()->findChildren<SettingsFact *>().size(), 7);
}

void SettingsManagerTest::everyAccessorReachesItsSetting_data()
{
    QTest::addColumn<QString>("group");
    for (const auto &[property, prefix] : kGroups) {
        QTest::newRow(property) << QString::fromLatin1(property);
    }
}

// Reads each fact property twice: the name must match the property, and the second read must
// return the same object, since a fact is made once and then kept.
void SettingsManagerTest::everyAccessorReachesItsSetting()
{
    QFETCH(QString, group);
    SettingsGroup *settingsGroup = groupOf(group.toLatin1().constData());
    QVERIFY(settingsGroup);
    const QList<QMetaProperty> properties = factProperties(settingsGroup);
    // With an empty list the loop would check nothing and the test would pass.
    QVERIFY(!properties.isEmpty());
    for (const QMetaProperty &property : properties) {
        // A name without metadata would end the process here.
        Fact *fact = property.read(settingsGroup).value<Fact *>();
        QVERIFY2(fact, property.name());
        QCOMPARE(fact->name(), QString::fromLatin1(property.name()));
        QCOMPARE(property.read(settingsGroup).value<Fact *>(), fact);
        QVERIFY(property.isConstant());
        QVERIFY(qobject_cast<SettingsFact *>(fact));
        QCOMPARE(fact->parent(), settingsGroup);
    }
}

void SettingsManagerTest::everySettingStoredInItsPlace_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("prefix");
    for (const auto &[property, prefix] : kGroups) {
        QTest::newRow(property) << QString::fromLatin1(property) << prefix;
    }
}

// Writes each setting's present value back and looks for its key in the file, so the values stay
// as they were for later tests. Secret settings must not appear in the file at all.
void SettingsManagerTest::everySettingStoredInItsPlace()
{
    QFETCH(QString, group);
    QFETCH(QString, prefix);
    SettingsGroup *settingsGroup = groupOf(group.toLatin1().constData());
    for (const QMetaProperty &property : factProperties(settingsGroup)) {
        auto *fact = qobject_cast<SettingsFact *>(property.read(settingsGroup).value<Fact *>());
        if (fact->name() == QLatin1String("savePath")) {
            continue; // writing it would move the save directory
        }
        // The table's prefix ends in a slash while the group name has none: "Units" becomes
        // "Units/". An empty name stays empty, for groups stored at the top level.
        QCOMPARE(fact->settingsGroup() + (fact->settingsGroup().isEmpty() ? QString() : QStringLiteral("/")), prefix);
        const QVariant before = fact->rawValue();
        fact->forceSetRawValue(before);
        const QVariantMap contents = SettingsTest::settingsFileContents();
        if (fact->secret()) {
            QVERIFY2(!contents.contains(prefix + fact->name()), qPrintable(fact->name()));
        } else {
            QVERIFY2(contents.contains(prefix + fact->name()), qPrintable(prefix + fact->name()));
            // Compared as text, since a value read back from the file need not have the type of
            // the fact's value.
            QCOMPARE(contents.value(prefix + fact->name()).toString(), before.toString());
        }
    }
    // Writing a secret may still be in progress here, so this waits until the store has nothing
    // pending.
    QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0);
}

// Compares both ways: an accessor without metadata fails, and so does metadata without an
// accessor. Both lists are sorted because their own orders don't matter.
void SettingsManagerTest::metaDataFilesMatchAccessors()
{
    // Every setting of a metadata file has its accessor (the units group builds its facts in code).
    for (const auto &[property, prefix] : kGroups) {
        SettingsGroup *group = groupOf(property);
        QStringList accessors;
        for (const QMetaProperty &factProperty : factProperties(group)) {
            accessors << QString::fromLatin1(factProperty.name());
        }
        QStringList metaDataNames = group->metaDataMap().keys();
        // In the metadata only; nothing reads it.
        metaDataNames.removeAll(QStringLiteral("px4HiddenFlightModes"));
        accessors.sort();
        metaDataNames.sort();
        if (group == SettingsManager::instance()->unitsSettings()) {
            QVERIFY(metaDataNames.isEmpty());
        } else {
            QCOMPARE(accessors, metaDataNames);
        }
    }
    QCOMPARE(MavlinkSettings::staticMetaObject.indexOfProperty("requireMatchingMavlinkVersions"), -1);
}

void SettingsManagerTest::groupVisibility()
{
    for (const auto &[property, prefix] : kGroups) {
        // qstrcmp gives 0 for equal names, so brandImageSettings is expected to be hidden and the
        // rest visible.
        QCOMPARE(groupOf(property)->visible(), qstrcmp(property, "brandImageSettings") != 0);
    }
}

// The conversions are static functions of FactMetaData, yet they must follow a changed setting at
// once, with no event loop in between.
void SettingsManagerTest::unitTranslatorsFollowUnitsSettings()
{
    UnitsSettings *units = SettingsManager::instance()->unitsSettings();
    units->speedUnits()->setRawValue(UnitsSettings::SpeedUnitsKnots);
    units->horizontalDistanceUnits()->setRawValue(UnitsSettings::HorizontalDistanceUnitsFeet);
    QCOMPARE(FactMetaData::unitsOption(FactMetaData::UnitsKind::Speed), 4u);
    QCOMPARE(FactMetaData::appSettingsSpeedUnitsString(), QStringLiteral("kn"));
    QCOMPARE(FactMetaData::appSettingsHorizontalDistanceUnitsString(), QStringLiteral("ft"));
    // One foot is 0.3048 m, so the result is 1.
    QCOMPARE(FactMetaData::metersToAppSettingsHorizontalDistanceUnits(0.3048).toDouble(), 1.0);

    // Switching back shows that the translators follow more than the first change.
    units->speedUnits()->setRawValue(UnitsSettings::SpeedUnitsMetersPerSecond);
    units->horizontalDistanceUnits()->setRawValue(UnitsSettings::HorizontalDistanceUnitsMeters);
    QCOMPARE(FactMetaData::appSettingsSpeedUnitsString(), QStringLiteral("m/s"));
    QCOMPARE(FactMetaData::metersToAppSettingsHorizontalDistanceUnits(1.0).toDouble(), 1.0);
}

void SettingsManagerTest::loggingFollowsAppSettings()
{
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    appSettings->log2FileLevel()->setRawValue(QStringLiteral("error"));
    appSettings->log2File()->setRawValue(false);

    ZvtLogging *logging = ZvtLogging::instance();
    QVERIFY(logging);
    // The first check polls for up to ten seconds; the later ones expect the change at once.
    QTRY_COMPARE_WITH_TIMEOUT(logging->log2FileLevel(), QStringLiteral("error"), 10000);
    QCOMPARE(logging->log2FileEnabled(), false);
    appSettings->log2FileLevel()->setRawValue(QStringLiteral("debug"));
    QCOMPARE(logging->log2FileLevel(), QStringLiteral("debug"));
    appSettings->log2File()->setRawValue(true);
    QCOMPARE(logging->log2FileEnabled(), true);

    QCOMPARE(ZvtLogging::consoleSavePath(), appSettings->consoleSavePath());
    QTemporaryDir other;
    appSettings->savePath()->setRawValue(other.path());
    QCOMPARE(ZvtLogging::consoleSavePath(), QDir(other.path()).filePath(QStringLiteral("ConsoleLogs")));
    QVERIFY(QFileInfo(ZvtLogging::consoleSavePath()).isDir());
    // Moves the save path away from the temporary directory, which is deleted when this function
    // returns.
    appSettings->savePath()->setRawValue(AppSettings::defaultSavePath());
}

void SettingsManagerTest::destroyedWithApplication()
{
    QByteArray out;
    QByteArray err;
    // The child returns 1, 2 or 3 for the step that failed, and 0 when it reached the end.
    QCOMPARE(SettingsTest::runChild(QStringLiteral("destroyedWithApplication"), SettingsTest::childEnvironment(), &out, &err), 0);
    QVERIFY2(out.contains("manager destroyed with the application"), out + err);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    SettingsTest::addScenario(QStringLiteral("destroyedWithApplication"), [](int argc, char *argv[]) {
        // A QPointer turns null when its object is destroyed, so both can be tested after the
        // application is gone. They are declared outside the inner block to outlive it.
        QPointer<SettingsManager> first;
        QPointer<AppSettings> appSettings;
        {
            ZvtTestApplication app(argc, argv);
            first = SettingsManager::instance();
            first->init();
            appSettings = first->appSettings();
            if (!appSettings) {
                return 1;
            }
        }
        if (first || appSettings) {
            return 2;
        }
        // A later call makes a fresh, empty manager.
        SettingsManager *second = SettingsManager::instance();
        if (!second || second->appSettings()) {
            return 3;
        }
        std::printf("manager destroyed with the application\n");
        return 0;
    });
    SettingsTest::addScenario(QStringLiteral("fresh"), [](int argc, char *argv[]) {
        ZvtTestApplication app(argc, argv);
        // The test function named after "-scenario fresh".
        QStringList args{QString::fromLocal8Bit(argv[0])};
        // Leaves out the scenario option and its name: "test -scenario fresh initCreatesGroups"
        // becomes "test initCreatesGroups", which makes Qt Test run that function alone.
        for (int i = 3; i < argc; i++) {
            args << QString::fromLocal8Bit(argv[i]);
        }
        FreshManagerTest test;
        return QTest::qExec(&test, args);
    });
    int exitCode = 0;
    // Must come after the scenarios are registered and before the application below is created,
    // because a scenario builds its own and Qt allows one at a time.
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    SettingsManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsManagerTest.moc"
