/*
 * Exercises the settings group base class through a small subclass over test metadata: where facts
 * are stored, how stored text becomes typed values, when a write reaches the file and how a key is
 * renamed. Each test starts from an empty settings file, and those that need stored values write
 * them before building the group. Facts are created on first access and then reused. The test of
 * an unknown fact name needs a process that ends, so main() can also run as a child that plays
 * this one scenario.
 */
#include "SettingsFact.h"
#include "SettingsGroup.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace {

// Names the metadata, and in many tests also the section of the settings file; the constructor of
// TestGroup keeps the two apart.
const QString kGroupName = QStringLiteral("SettingsTest");

// A group over the test metadata, stored under any settings group.
class TestGroup : public SettingsGroup
{
public:
    explicit TestGroup(const QString &settingsGroup, QObject *parent = nullptr)
        : SettingsGroup(kGroupName, settingsGroup, parent)
    {
    }
    // Opens the base class's accessors to the tests. fact() creates the fact on first use and
    // returns the same one afterwards.
    SettingsFact *fact(const QString &name) { return _settingsFact(name); }
    SettingsFact *create(const QString &name) { return _createSettingsFact(name); }
};

// Builds the key as QSettings sees it: "SettingsTest/uintSetting" within a group, and plain
// "uintSetting" at the top level, where a leading slash would be wrong.
QString keyIn(const QString &settingsGroup, const QString &name)
{
    return settingsGroup.isEmpty() ? name : settingsGroup + QLatin1Char('/') + name;
}

} // namespace

class SettingsGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SettingsTest::resetSettingsFile(); }

    void storedUnderSettingsGroup_data();
    void storedUnderSettingsGroup();
    void storedValueLoadsTyped_data();
    void storedValueLoadsTyped();
    void noDefaultIsNotRead();
    void invisibleSettingKeepsDefault();
    void corePluginAdjustsDefault();
    void writes_data();
    void writes();
    void accessorCreatesOnce();
    void missingNameEndsProcess();
    void missingMetaDataFile();
    void visibleSignal();
    void copyConstructor();
    void moveSettingsKey_data();
    void moveSettingsKey();
};

void SettingsGroupTest::storedUnderSettingsGroup_data()
{
    QTest::addColumn<QString>("settingsGroup");
    QTest::addColumn<QByteArray>("section");

    // QSettings writes keys without a group to the [General] section of an ini file, although that
    // name is not part of the key.
    QTest::newRow("top level") << QString() << QByteArray("[General]");
    QTest::newRow("named group") << QStringLiteral("SettingsTest") << QByteArray("[SettingsTest]");
    QTest::newRow("other than the name") << QStringLiteral("Branding") << QByteArray("[Branding]");
}

void SettingsGroupTest::storedUnderSettingsGroup()
{
    QFETCH(QString, settingsGroup);
    QFETCH(QByteArray, section);

    TestGroup group(settingsGroup);
    QCOMPARE(group.name(), kGroupName);
    QCOMPARE(group.settingsGroup(), settingsGroup);
    QCOMPARE(group.metaDataFile(), QStringLiteral(":/json/SettingsTest.SettingsGroup.json"));
    group.fact(QStringLiteral("uintSetting"))->setRawValue(7);

    QCOMPARE(SettingsTest::settingsFileContents().value(keyIn(settingsGroup, QStringLiteral("uintSetting"))).toInt(), 7);
    // The parsed contents do not show the section headers, so the raw text is searched as well.
    const QByteArray text = SettingsTest::settingsFileText();
    const qsizetype sectionAt = text.indexOf(section + '\n');
    QVERIFY2(sectionAt >= 0, text.constData());
    // The leading line break ties the match to the start of a line, so a longer key that ends in
    // the same name is not taken for it.
    const qsizetype keyAt = text.indexOf("\nuintSetting=7", sectionAt);
    QVERIFY2(keyAt > sectionAt, text.constData());
    // No other section starts between the section header and the key.
    QVERIFY2(text.indexOf("\n[", sectionAt + 1) < 0 || text.indexOf("\n[", sectionAt + 1) > keyAt, text.constData());
}

// Values are stored as text, the form an ini file has them in. expected carries the type that the
// metadata gives the fact.
void SettingsGroupTest::storedValueLoadsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("bool true") << "boolSetting" << "true" << QVariant(true);
    QTest::newRow("bool false") << "boolSetting" << "false" << QVariant(false);
    QTest::newRow("uint") << "uintSetting" << "42" << QVariant(42u); // above the maximum: no range check on load
    // Text that cannot be converted ends as 0 and not as the default of 5.
    QTest::newRow("uint not a number") << "uintSetting" << "abc" << QVariant(0u);
    QTest::newRow("int") << "intSetting" << "-12" << QVariant(-12);
    QTest::newRow("double") << "doubleSetting" << "2.25" << QVariant(2.25);
    QTest::newRow("string") << "stringSetting" << "hello, world" << QVariant(QStringLiteral("hello, world"));
}

void SettingsGroupTest::storedValueLoadsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);

    SettingsTest::resetSettingsFile({{keyIn(kGroupName, name), stored}});
    TestGroup group(kGroupName);
    // The call to fact() creates the fact before the spy is attached, so the spy counts signals
    // from then on: reading a value must not announce a change.
    QSignalSpy rawSpy(group.fact(name), &Fact::rawValueChanged);
    const QVariant value = group.fact(name)->rawValue();
    // Compared on its own because QVariant treats numbers of different types as equal: an int 42
    // would pass for the expected uint.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
    QCOMPARE(rawSpy.count(), 0);
    // Nothing is rewritten by loading.
    QCOMPARE(SettingsTest::settingsFileContents().value(keyIn(kGroupName, name)).toString(), stored);
}

// A setting whose metadata has no default starts at 0 even though the file holds 9. Writing is not
// affected, and 4 then replaces the stored value.
void SettingsGroupTest::noDefaultIsNotRead()
{
    const QString key = keyIn(kGroupName, QStringLiteral("noDefaultSetting"));
    SettingsTest::resetSettingsFile({{key, 9}});
    TestGroup group(kGroupName);
    Fact *fact = group.fact(QStringLiteral("noDefaultSetting"));
    QCOMPARE(fact->rawValue().toInt(), 0);
    fact->setRawValue(4);
    QCOMPARE(SettingsTest::settingsFileContents().value(key).toInt(), 4);
}

void SettingsGroupTest::invisibleSettingKeepsDefault()
{
    // The core plug-in hides this setting at the top level of the file.
    SettingsTest::resetSettingsFile({{QStringLiteral("androidSaveToSDCard"), true}});
    // Braces are needed here: with parentheses the line would declare a function named group
    // instead of an object.
    TestGroup group{QString()};
    SettingsFact *fact = group.fact(QStringLiteral("androidSaveToSDCard"));
    QVERIFY(!fact->visible());
    QCOMPARE(fact->rawValue(), QVariant(false));
    // The stored true must not outlast the hidden setting. toBool() is false for a stored false
    // and for a removed key alike, so either passes.
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("androidSaveToSDCard")).toBool(), false);

    // Elsewhere the same name is an ordinary setting.
    SettingsTest::resetSettingsFile({{keyIn(kGroupName, QStringLiteral("androidSaveToSDCard")), true}});
    TestGroup named(kGroupName);
    QVERIFY(named.fact(QStringLiteral("androidSaveToSDCard"))->visible());
    QCOMPARE(named.fact(QStringLiteral("androidSaveToSDCard"))->rawValue(), QVariant(true));
}

// The same metadata gives 1 at the top level and 0 in a named group, since the plug-in's
// adjustment depends on the settings group and not on the fact name alone.
void SettingsGroupTest::corePluginAdjustsDefault()
{
    TestGroup topLevel{QString()};
    QCOMPARE(topLevel.fact(QStringLiteral("indoorPalette"))->rawValue().toUInt(), 1u);
    TestGroup named(kGroupName);
    QCOMPARE(named.fact(QStringLiteral("indoorPalette"))->rawValue().toUInt(), 0u);
}

void SettingsGroupTest::writes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("written");

    QTest::newRow("same value") << QVariant(5) << false << false;
    // "5" is converted to the fact's type before it is compared, so it counts as the same value
    // and nothing is written.
    QTest::newRow("same value as text") << QVariant(QStringLiteral("5")) << false << false;
    // Forcing skips that comparison, which is how a default can get into the file at all.
    QTest::newRow("forced same value") << QVariant(5) << true << true;
    QTest::newRow("new value") << QVariant(6) << false << true;
}

void SettingsGroupTest::writes()
{
    QFETCH(QVariant, value);
    QFETCH(bool, force);
    QFETCH(bool, written);

    TestGroup group(kGroupName);
    Fact *fact = group.fact(QStringLiteral("uintSetting"));
    QCOMPARE(fact->rawValue().toUInt(), 5u);
    const QString key = keyIn(kGroupName, QStringLiteral("uintSetting"));
    // Confirms that creating the fact did not store its default. Otherwise the check for written
    // below would find the key in every row.
    QVERIFY(!SettingsTest::settingsFileContents().contains(key));
    if (force) {
        fact->forceSetRawValue(value);
    } else {
        fact->setRawValue(value);
    }
    QCOMPARE(SettingsTest::settingsFileContents().contains(key), written);
    if (written) {
        QCOMPARE(SettingsTest::settingsFileContents().value(key).toUInt(), value.toUInt());
    }
}

// A second request must return the first fact. The group is its parent and so deletes it; a
// duplicate would give one key two facts with separate values.
void SettingsGroupTest::accessorCreatesOnce()
{
    TestGroup group(kGroupName);
    SettingsFact *first = group.fact(QStringLiteral("stringSetting"));
    QVERIFY(first);
    QCOMPARE(first->parent(), &group);
    QCOMPARE(first->name(), QStringLiteral("stringSetting"));
    QCOMPARE(first->settingsGroup(), kGroupName);
    QCOMPARE(first->componentId(), 0);
    QCOMPARE(first->metaData()->parent(), &group);
    QCOMPARE(group.fact(QStringLiteral("stringSetting")), first);
    // Counts the children after the second access, which shows that no spare fact was created and
    // dropped along the way.
    QCOMPARE(group.findChildren<SettingsFact *>().size(), 1);
}

// Asking for an unknown name ends the process, which would take the test program with it, so the
// request is made in a child that runs the "missingName" scenario.
void SettingsGroupTest::missingNameEndsProcess()
{
    QByteArray err;
    const int code = SettingsTest::runChild(QStringLiteral("missingName"), SettingsTest::childEnvironment(), nullptr, &err);
    // The scenario returns 0 if the lookup comes back, so 255 shows that the process ended inside
    // it.
    QCOMPARE(code, 255);
    QVERIFY2(err.contains("Fact name nope not found in :/json/SettingsTest.SettingsGroup.json"), err.constData());
}

void SettingsGroupTest::missingMetaDataFile()
{
    // Has to be announced before the group is built, since the constructor logs the message.
    // QtTest also fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Internal Error:.*")));
    SettingsGroup group(QStringLiteral("NoSuchGroup"), QString());
    // A missing metadata file leaves an empty group and does not end the process, unlike a missing
    // fact name.
    QVERIFY(group.metaDataMap().isEmpty());
}

void SettingsGroupTest::visibleSignal()
{
    TestGroup group(kGroupName);
    QVERIFY(group.visible());
    QSignalSpy spy(&group, &SettingsGroup::visibleChanged);
    // The group is visible already, yet the signal is expected: the setter emits without comparing
    // old and new.
    group.setVisible(true);
    QCOMPARE(spy.count(), 1);
    // Writing through the property system, as QML does, must reach the same setter and signal.
    group.setProperty("visible", false);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!group.visible());
    // With C++ ownership the QML garbage collector leaves the group alone, even after it was
    // handed to QML.
    QCOMPARE(QQmlEngine::objectOwnership(&group), QQmlEngine::CppOwnership);
}

// A copy takes over the settings group and the name but not the visibility: it is visible although
// its source is hidden. A default-constructed fact has an empty group and is visible too.
void SettingsGroupTest::copyConstructor()
{
    TestGroup group{QString()};
    SettingsFact *hidden = group.fact(QStringLiteral("androidSaveToSDCard"));
    QVERIFY(!hidden->visible());
    SettingsFact copy(*hidden, nullptr);
    QCOMPARE(copy.settingsGroup(), hidden->settingsGroup());
    QCOMPARE(copy.name(), hidden->name());
    QVERIFY(copy.visible());
    SettingsFact empty;
    QVERIFY(empty.settingsGroup().isEmpty());
    QVERIFY(empty.visible());
}

// A move happens when the old key exists and the new one does not. In the other rows the file must
// stay as it was, the old key included.
void SettingsGroupTest::moveSettingsKey_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("oldKey");
    QTest::addColumn<QString>("newKey");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QVariantMap>("after");

    QTest::newRow("move") << QVariantMap{{"old", 1}} << "old" << "new" << true << QVariantMap{{"new", 1}};
    QTest::newRow("nothing to move") << QVariantMap{{"other", 1}} << "old" << "new" << false << QVariantMap{{"other", 1}};
    QTest::newRow("new name holds a value") << QVariantMap{{"old", 1}, {"new", 2}} << "old" << "new" << false
                                            << QVariantMap{{"old", 1}, {"new", 2}};
    // An empty text is still a stored value and blocks the move: existence counts, not content.
    QTest::newRow("new name holds an empty value") << QVariantMap{{"old", 1}, {"new", ""}} << "old" << "new" << false
                                                   << QVariantMap{{"old", 1}, {"new", ""}};
    // Keys that differ in case alone are separate keys here, so the move must leave just the new
    // spelling behind.
    QTest::newRow("case only") << QVariantMap{{"fooBar", 1}} << "fooBar" << "FooBar" << true
                               << QVariantMap{{"FooBar", 1}};
    QTest::newRow("case only, both stored") << QVariantMap{{"fooBar", 1}, {"FooBar", 2}} << "fooBar" << "FooBar" << false
                                            << QVariantMap{{"fooBar", 1}, {"FooBar", 2}};
    QTest::newRow("same key") << QVariantMap{{"key", 1}} << "key" << "key" << false << QVariantMap{{"key", 1}};
    // Only the named key leaves the group; its neighbour Old/other stays.
    QTest::newRow("out of a group") << QVariantMap{{"Old/ID", 200}, {"Old/other", 3}} << "Old/ID" << "id" << true
                                    << QVariantMap{{"id", 200}, {"Old/other", 3}};
    QTest::newRow("into a group") << QVariantMap{{"id", 7}} << "id" << "Group/id" << true << QVariantMap{{"Group/id", 7}};
    QTest::newRow("group case only") << QVariantMap{{"group/key", 4}} << "group/key" << "Group/key" << true
                                     << QVariantMap{{"Group/key", 4}};
}

void SettingsGroupTest::moveSettingsKey()
{
    QFETCH(QVariantMap, before);
    QFETCH(QString, oldKey);
    QFETCH(QString, newKey);
    QFETCH(bool, moved);
    QFETCH(QVariantMap, after);

    SettingsTest::resetSettingsFile(before);
    {
        // The inner scope destroys the QSettings object, which writes its pending changes to the
        // file before the contents are read back.
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        QCOMPARE(SettingsGroup::moveSettingsKey(*settings, oldKey, newKey), moved);
    }
    const QVariantMap contents = SettingsTest::settingsFileContents();
    // QMap returns its keys sorted, so the order in the file does not matter. Comparing the lists
    // also reveals a leftover old key, which the loop over after would miss.
    QCOMPARE(contents.keys(), after.keys());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // Compared as text, because the number 1 comes back from the ini file as "1".
        QCOMPARE(contents.value(it.key()).toString(), it.value().toString());
    }
}

// Runs either as the test program or as a child playing a scenario. Scenarios are registered in
// both cases and looked up before ZvtTestApplication is built, because the scenario makes its own
// QCoreApplication and a process can have just one.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    SettingsTest::addScenario(QStringLiteral("missingName"), [](int argc, char *argv[]) {
        QCoreApplication app(argc, argv);
        SettingsTest::nameLikeTestApplication();
        TestGroup group(kGroupName);
        (void)group.fact(QStringLiteral("nope"));
        // Reached only if the lookup above returns, which the parent then sees as exit code 0 and
        // reports as a failure.
        return 0;
    });
    int exitCode = 0;
    // In the child, exitCode receives the scenario's result and the tests are not run.
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    SettingsGroupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsGroupTest.moc"
