/*
 * Checks two behaviours of the pattern base: a pattern collides with terrain as long as at least
 * one of its segments does, and its presets live in the settings file under its group. Each test
 * starts with new hooks, a new plan, an emptied preset group and a cleared message list, so
 * message counts begin at zero. Presets saved through one pattern are read back through another,
 * or straight from the settings, to show that they outlive the object.
 */
#include "ComplexMissionItem.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "TestPatternItem.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QCborMap>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// A test pattern that keeps presets under "Survey", as the survey does.
class PresetPattern : public TestPatternItem
{
public:
    using TestPatternItem::TestPatternItem;
    using ComplexMissionItem::addFlightPathSegment;
    using ComplexMissionItem::readPresetJson;

    // Saved presets land under Survey/_presets. init clears this group and the tests open the path
    // directly, so a change here has to be made there as well.
    QString presetGroupName() const override { return QStringLiteral("Survey"); }
    void savePreset(const QString &name) override { writePresetJson(name, presetObject); }
    void loadPreset(const QString &name) override { loadedPreset = readPresetJson(name); }

    // Written as it stands at the moment of savePreset; tests change it between calls to tell
    // presets apart.
    QJsonObject presetObject{{"complexItemType", "testPattern"}, {"count", 4}, {"spacing", 12.5}};
    QJsonObject loadedPreset;
};

class BuiltInPresetHooks : public ZvtVehicleHooks
{
public:
    BuiltInPresetHooks() { ZvtVehicleHooks::setInstance(this); }
    ~BuiltInPresetHooks() override { ZvtVehicleHooks::unregister(this); }

    // Returns the list as it is at call time, so a test can fill builtIn after init has registered
    // the hooks and built the plan.
    QStringList surveyBuiltInPresetNames() override { return builtIn; }

    QStringList builtIn;
};

ZvtTestApplication *testApp()
{
    // The cast is unchecked and relies on the application object being a ZvtTestApplication.
    return static_cast<ZvtTestApplication *>(qApp);
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

// The pattern base: terrain collisions of its segments, and presets in the settings file.
class ComplexMissionItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void segmentCollisionsAggregate();
    void presetsStoredAsCborMap();
    void presetReplacedAndDeleted();
    void builtInPresetStays();
    void patternWithoutPresets();
    void badPresetNamesRefused_data();
    void badPresetNamesRefused();

private:
    std::unique_ptr<BuiltInPresetHooks> _hooks;
    std::unique_ptr<TestPlan> _plan;
};

void ComplexMissionItemTest::init()
{
    _hooks = std::make_unique<BuiltInPresetHooks>();
    _plan = std::make_unique<TestPlan>();
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // remove takes everything below the group too, and the settings object writes the change out
    // when it is destroyed at the end of init.
    settings->remove(QStringLiteral("Survey"));
    testApp()->clearAppMessages();
}

void ComplexMissionItemTest::cleanup()
{
    _plan.reset();
    _hooks.reset();
}

void ComplexMissionItemTest::segmentCollisionsAggregate()
{
    PresetPattern pattern(_plan->controller.get(), false);
    QSignalSpy collisionSpy(&pattern, &VisualMissionItem::terrainCollisionChanged);
    QSignalSpy profileSpy(_plan->controller->missionController(), &MissionController::recalcTerrainProfile);
    const QGeoCoordinate a(47.1, 8.1), b(47.101, 8.1), c(47.102, 8.1);
    pattern.addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, a, 100, b, 110);
    pattern.addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, b, 110, c, 120);
    QCOMPARE(pattern.flightPathSegments()->count(), 2);
    auto *first = pattern.flightPathSegments()->value<FlightPathSegment *>(0);
    auto *second = pattern.flightPathSegments()->value<FlightPathSegment *>(1);
    QCOMPARE(first->parent(), &pattern);
    QCOMPARE(first->coord1AMSLAlt(), 100.0);
    QCOMPARE(second->coord2AMSLAlt(), 120.0);
    QVERIFY(!pattern.terrainCollision());

    first->setTerrainCollision(true);
    second->setTerrainCollision(true);
    QVERIFY(pattern.terrainCollision());
    // With both segments colliding, clearing the first leaves the result unchanged, yet a signal
    // is still sent and carries true. Clearing the second sends another with false, so a listener
    // must read the argument and not treat the signal as a toggle.
    collisionSpy.clear();
    first->setTerrainCollision(false);
    QCOMPARE(collisionSpy.count(), 1);
    QCOMPARE(collisionSpy.last().at(0).toBool(), true);
    QVERIFY(pattern.terrainCollision());
    QCOMPARE(pattern.property("terrainCollision").toBool(), true);

    second->setTerrainCollision(false);
    QCOMPARE(collisionSpy.count(), 2);
    QCOMPARE(collisionSpy.last().at(0).toBool(), false);
    QVERIFY(!pattern.terrainCollision());

    // The terrain profile hears of the changes once the event loop runs.
    QCOMPARE(profileSpy.count(), 0);
    // No events have been processed so far, hence the 0 above; QTRY_VERIFY spins the event loop
    // until the signal arrives.
    QTRY_VERIFY(profileSpy.count() > 0);
}

void ComplexMissionItemTest::presetsStoredAsCborMap()
{
    {
        PresetPattern pattern(_plan->controller.get(), false);
        QVERIFY(pattern.presetsSupported());
        QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);
        pattern.savePreset(QStringLiteral("A"));
        // A is already stored with 4, so changing the count to 9 affects only B.
        pattern.presetObject[QStringLiteral("count")] = 9;
        pattern.savePreset(QStringLiteral("B"));
        QCOMPARE(namesSpy.count(), 2);
        QCOMPARE(sorted(pattern.presetNames()), (QStringList{"A", "B"}));
    }

    // A new settings object, as after a restart: the value is the JSON object's CBOR map as a variant map.
    QSettings settings(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    const QVariant stored = settings.value(QStringLiteral("Survey/_presets/A"));
    QCOMPARE(stored.metaType(), QMetaType::fromType<QVariantMap>());
    const QJsonObject expected{{"complexItemType", "testPattern"}, {"count", 4}, {"spacing", 12.5}};
    QCOMPARE(stored.toMap(), QCborMap::fromJsonObject(expected).toVariantMap());
    QFile file(ZvtAppServices::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[Survey]"));
    // The INI format writes the slash in a key as a backslash, so _presets/A in the Survey section
    // appears as _presets\A. @Variant( marks a value that QSettings serialised as binary.
    QVERIFY(text.contains("_presets\\A=@Variant("));

    PresetPattern later(_plan->controller.get(), false);
    QCOMPARE(sorted(later.presetNames()), (QStringList{"A", "B"}));
    later.loadPreset(QStringLiteral("A"));
    QCOMPARE(later.loadedPreset, expected);
    QCOMPARE(later.readPresetJson(QStringLiteral("B"))[QStringLiteral("count")].toInt(), 9);
    // An unknown name gives an empty object.
    QVERIFY(later.readPresetJson(QStringLiteral("missing")).isEmpty());
}

void ComplexMissionItemTest::presetReplacedAndDeleted()
{
    PresetPattern pattern(_plan->controller.get(), false);
    pattern.savePreset(QStringLiteral("A"));
    pattern.savePreset(QStringLiteral("B"));
    // The new object lacks two of the former keys, so the comparison below also shows that saving
    // replaces the preset and does not merge into it.
    pattern.presetObject = QJsonObject{{"count", 2}};
    QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);
    pattern.savePreset(QStringLiteral("A"));
    QCOMPARE(namesSpy.count(), 1);
    QCOMPARE(pattern.readPresetJson(QStringLiteral("A")), (QJsonObject{{"count", 2}}));
    QCOMPARE(pattern.presetNames().count(), 2);

    pattern.deletePreset(QStringLiteral("A"));
    QCOMPARE(pattern.presetNames(), QStringList{"B"});
    // An unknown name changes nothing but still notifies.
    pattern.deletePreset(QStringLiteral("none"));
    // Replacing A, deleting A and deleting the unknown name make three; the spy was attached after
    // the first two saves.
    QCOMPARE(namesSpy.count(), 3);
    QCOMPARE(pattern.presetNames(), QStringList{"B"});
    QVERIFY(testApp()->appMessageTexts().isEmpty());
}

void ComplexMissionItemTest::builtInPresetStays()
{
    _hooks->builtIn = QStringList{"Default"};
    PresetPattern pattern(_plan->controller.get(), false);
    pattern.savePreset(QStringLiteral("Default"));
    // Protection is case-sensitive: only the exact built-in name is covered. Saving under that
    // name is allowed, while deleting it is refused with a message.
    pattern.savePreset(QStringLiteral("default"));

    pattern.deletePreset(QStringLiteral("Default"));
    QCOMPARE(testApp()->appMessageTexts(),
             QStringList{"'Default' is a built-in preset which cannot be deleted."});
    QCOMPARE(testApp()->appMessages().first().first, QString());
    QVERIFY(pattern.presetNames().contains(QStringLiteral("Default")));

    pattern.deletePreset(QStringLiteral("default"));
    QCOMPARE(pattern.presetNames(), QStringList{"Default"});
    // Still 1, because the successful deletion adds no message.
    QCOMPARE(testApp()->appMessageTexts().count(), 1);
}

void ComplexMissionItemTest::patternWithoutPresets()
{
    TestPatternItem pattern(_plan->controller.get(), false);
    QVERIFY(!pattern.presetsSupported());
    QVERIFY(!pattern.property("presetsSupported").toBool());
    QVERIFY(!pattern.isSingleItem());
    QVERIFY(pattern.isIncomplete());
    QVERIFY(pattern.presetNames().isEmpty());
    pattern.savePreset(QStringLiteral("A"));
    pattern.loadPreset(QStringLiteral("A"));
    const QString notSupported = QStringLiteral("This Pattern does not support Presets.");
    // One message each from save and load; asking for presetNames before them adds none.
    QCOMPARE(testApp()->appMessageTexts(), (QStringList{notSupported, notSupported}));
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // With no group open, this lists the top level of the settings, where presets stored without a
    // pattern's group would show up.
    QVERIFY(!settings->childGroups().contains(QStringLiteral("_presets")));
}

void ComplexMissionItemTest::badPresetNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString blank = QStringLiteral("Preset name cannot be blank.");
    const QString slash = QStringLiteral("Preset name cannot include the \"/\" or \"\\\" character.");
    QTest::newRow("empty") << QString() << blank;
    QTest::newRow("spaces") << QStringLiteral("  \t ") << blank;
    // A slash separates groups in QSettings keys, so a/b would otherwise become a key b inside a
    // group a.
    QTest::newRow("slash") << QStringLiteral("a/b") << slash;
    QTest::newRow("leading slash") << QStringLiteral("/A") << slash;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << slash;
}

void ComplexMissionItemTest::badPresetNamesRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    PresetPattern pattern(_plan->controller.get(), false);
    pattern.savePreset(QStringLiteral("A"));
    pattern.savePreset(QStringLiteral("B"));
    QSignalSpy namesSpy(&pattern, &ComplexMissionItem::presetNamesChanged);

    // Both calls refuse the name before changing the settings, which gives one message each and no
    // signal.
    pattern.savePreset(name);
    pattern.deletePreset(name);
    QCOMPARE(testApp()->appMessageTexts(), (QStringList{message, message}));
    QCOMPARE(namesSpy.count(), 0);
    QCOMPARE(sorted(pattern.presetNames()), (QStringList{"A", "B"}));
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QStringLiteral("Survey/_presets"));
    // Presets are keys, not groups; a child group here would mean that a name with a slash had
    // been split.
    QVERIFY(settings->childGroups().isEmpty());
}

ZVT_VEHICLE_TEST_MAIN(ComplexMissionItemTest)
#include "ComplexMissionItemTest.moc"
