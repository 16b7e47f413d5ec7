/*
 * Checks the ArduPilot parameter metadata reader by what it stores, what it hands out for a fact
 * and what it logs. initTestCase() loads the fixture and the project file once into two shared
 * readers and keeps the log text of both loads, and later tests only query these. Tests that need
 * another document build their own reader, because a reader takes one load only. Loading files raw
 * records by block and name, while metaDataForFact() converts a record to the value type asked
 * for, so conversion complaints appear at lookup and not at load.
 */
#include "APMFactMetaDataRaw.h"
#include "APMParameterMetaData.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "FactMetaDataChecks.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// The ArduPilot parameter metadata reader on a fixture of every field and the ways they go wrong, on damaged
// documents, and on the metadata files built into the station.
class APMParameterMetaDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test runs the private slots in the order they are declared, and calls a slot ending in
    // _data first to fill the table for the slot of the same name, which then runs once per row. A
    // renamed slot needs its _data partner renamed too, or it runs without rows.
    void fixtureParameters_data();
    void fixtureParameters();
    void duplicateParameter();
    void blocks();
    void genericMetaData();
    void fixtureMessages_data();
    void fixtureMessages();

    void structure_data();
    void structure();
    void loadOnce();

    void groupFromParameterName_data();
    void groupFromParameterName();
    void vehicleGroupName_data();
    void vehicleGroupName();
    void versionFromFileName_data();
    void versionFromFileName();

    void builtInFiles_data();
    void builtInFiles();

    void projectFileWhole();
    void projectFileParameters_data();
    void projectFileParameters();

private:
    QString _writeFile(const QString &name, const QByteArray &bytes);

    // Holds the documents written by structure() and is removed with the test object.
    QTemporaryDir _dir;
    // Shared by the fixture tests. Metadata handed out is parented to it, so the returned pointers
    // stay owned by this member and the tests must not delete them.
    APMParameterMetaData _fixture;
    // Copied during initTestCase(), since the load happens once and its messages can't be provoked
    // again later.
    QStringList _fixtureMessages;
    APMParameterMetaData _projectFile;
    QStringList _projectFileWarnings;
};

namespace {

// The trailing star takes in every category that begins with this name.
const QString kCategories = QStringLiteral("zvt.firmwareplugin.apm.apmparametermetadata*");
const QString kFixture = QStringLiteral(":/unittest/APM/Parameters.xml");

// The parameter documentation an ArduPilot source tree generated (vehicles and libraries blocks).
QString projectFile()
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/ardupilot/apm.pdef.xml");
}

// The parameter names of each block of the file, read on their own: the vehicle blocks by name, every library
// block as "libraries".
QMap<QString, QSet<QString>> parameterNamesByBlock(const QString &path)
{
    QMap<QString, QSet<QString>> blocks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives an empty map, which projectFileWhole() catches when it compares
        // the block names.
        return blocks;
    }
    QXmlStreamReader xml(&file);
    QString block;
    bool inLibraries = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("libraries")) {
            // Never reset, which relies on the libraries element coming after the vehicles in the
            // file. A vehicle block behind it would be counted as a library.
            inLibraries = true;
        } else if (xml.name() == QLatin1String("parameters")) {
            block = inLibraries ? QStringLiteral("libraries") : xml.attributes().value("name").toString();
        } else if (xml.name() == QLatin1String("param")) {
            // Takes what follows the last colon, so a name written as "ArduCopter:RTL_ALT" becomes
            // "RTL_ALT", and a name without a colon stays whole.
            blocks[block].insert(xml.attributes().value("name").toString().section(QLatin1Char(':'), -1));
        }
    }
    return blocks;
}

// Splits the version at its dot to fill the three places of the template: "3.10" gives "3" and
// "10". Keeping the parts as text avoids reading the version as a decimal number, where 3.10 and
// 3.1 would be the same.
QString builtInFile(const QString &family, const QString &version)
{
    return QString::fromLatin1(APMParameterMetaData::kMetaDataFileTemplate).arg(family, version.section('.', 0, 0), version.section('.', 1, 1));
}

} // namespace

// Runs before all other slots, and a failed check here makes Qt Test skip them, so they may take
// the fixture as loaded.
void APMParameterMetaDataTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // The log has to exist before the load starts, or the messages of the load are lost.
    ZvtTest::MessageLog log(kCategories);
    _fixture.loadParameterFactMetaDataFile(kFixture);
    _fixtureMessages = log.messages();
    QVERIFY(_fixture.loaded());

    ZvtTest::MessageLog projectLog(kCategories);
    // Not checked here: projectFileWhole() does that, so a project file that can't be read doesn't
    // stop the fixture tests.
    _projectFile.loadParameterFactMetaDataFile(projectFile());
    _projectFileWarnings = projectLog.warnings();
}

// Returns the full path, or an empty string when writing failed, which the caller has to check
// before it loads the file.
QString APMParameterMetaDataTest::_writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    return ZvtTest::BadInputRunner::writeFile(path, bytes) ? path : QString();
}

void APMParameterMetaDataTest::fixtureParameters_data()
{
    // Values in each row must follow the column order, and their types must match the column types
    // exactly. That is why the value types below are held as plain int and converted back in
    // fixtureParameters().
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("category");     // empty: the FactMetaData default
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QVariant>("min");         // invalid: the type's own limit
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("increment");     // NaN when not set
    QTest::addColumn<int>("decimals");         // as set, -1 when not
    QTest::addColumn<QString>("flags");        // o read-only, r reboot required, u user limits set
    QTest::addColumn<QStringList>("enumStrings");
    QTest::addColumn<QVariantList>("enumValues");
    QTest::addColumn<QStringList>("bitmaskStrings");
    QTest::addColumn<QVariantList>("bitmaskValues");

    const int i8 = FactMetaData::valueTypeInt8;
    const int i16 = FactMetaData::valueTypeInt16;
    const int i32 = FactMetaData::valueTypeInt32;
    const int u16 = FactMetaData::valueTypeUint16;
    const int f32 = FactMetaData::valueTypeFloat;
    const int f64 = FactMetaData::valueTypeDouble;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant none;
    const QStringList noStrings;
    const QVariantList noValues;

    // Shortens the rows that differ only in their limits. All use a float fact in group RANGE with
    // nothing else set, and by default expect the user limits to be set as well.
    auto range = [&](const char *row, const char *name, QVariant min, QVariant max, const char *flags = "u") {
        QTest::newRow(row) << name << f32 << "RANGE" << "" << "" << min << max << "" << nan << -1 << flags << noStrings
                           << noValues << noStrings << noValues;
    };
    range("range by space", "RANGE_SPACE", 0, 10);
    range("range by to", "RANGE_TO", 0, 10);
    range("range by hyphen", "RANGE_HYPHEN", 0, 10);
    range("negative range by to", "RANGE_NEGATIVE", -10, 10);
    range("range with a unit word, padded", "RANGE_UNITS", 0, 10);
    // Splitting must give exactly two parts. With three words no range is recorded at all, so the
    // user limits stay unset too, unlike the row with two words that are no numbers.
    range("three words give no range", "RANGE_THREE", none, none, "");
    range("a later range widens", "RANGE_WIDENED", -5, 20);
    // Two words do count as a range, so conversion is tried and fails for both ends. The limits
    // stay those of the float type, yet the user limits are set, to these same values.
    range("words that are no numbers", "RANGE_WORDS", none, none, "u");

    QTest::newRow("first parameter gets its fields")
        << "FIRST_PARAM" << i32 << "Misc" << "Advanced" << "First parameter" << QVariant(1) << QVariant(9) << "" << nan
        << -1 << "ou" << noStrings << noValues << noStrings << noValues;
    QTest::newRow("read-only in capitals") << "READONLY_UPPER" << i32 << "READONLY" << "" << "" << none << none << ""
                                           << nan << -1 << "o" << noStrings << noValues << noStrings << noValues;
    // Together with the row above this fixes how the flag is read: the case of the letters doesn't
    // matter, but "yes" doesn't count as true.
    QTest::newRow("read-only yes is not") << "READONLY_YES" << i32 << "READONLY" << "" << "" << none << none << ""
                                          << nan << -1 << "" << noStrings << noValues << noStrings << noValues;
    QTest::newRow("reboot required, padded") << "REBOOT_TRUE" << i32 << "Misc" << "" << "" << none << none << "" << nan
                                             << -1 << "r" << noStrings << noValues << noStrings << noValues;
    // Bits 0, 1 and 7 are named in the record. Bit 7 would be 128, which int8 can't hold, so the
    // expected value is -128, the same bit pattern read as a signed number.
    QTest::newRow("bitmask on int8: bit 7 is the sign")
        << "MASK_GOOD" << i8 << "MASK" << "" << "" << none << none << "" << nan << -1 << "" << noStrings << noValues
        << QStringList({"Feedback from mid stick", "High throttle cancels landing", "Top"}) << QVariantList({1, 2, -128});
    // The same record as above for an unsigned type: bit 7 is now 128. One raw record serves
    // several types because the conversion is done per lookup.
    QTest::newRow("bitmask on uint16") << "MASK_GOOD" << u16 << "MASK" << "" << "" << none << none << "" << nan << -1
                                       << "" << noStrings << noValues
                                       << QStringList({"Feedback from mid stick", "High throttle cancels landing", "Top"})
                                       << QVariantList({1, 2, 128});
    // One malformed item costs the whole mask, not just that item, so an editor never shows a mask
    // with some of its bits missing.
    QTest::newRow("bitmask item without colon drops the mask")
        << "MASK_NO_COLON" << i32 << "MASK" << "" << "" << none << none << "" << nan << -1 << "" << noStrings << noValues
        << noStrings << noValues;
    QTest::newRow("bitmask bit not a number drops the mask")
        << "MASK_NOT_NUMBER" << i32 << "MASK" << "" << "" << none << none << "" << nan << -1 << "" << noStrings
        << noValues << noStrings << noValues;
    // A float has no bits to name, so the mask that worked for int8 and uint16 is left out while
    // the rest of the metadata is still delivered.
    QTest::newRow("bitmask on a float fact is dropped")
        << "MASK_GOOD" << f32 << "MASK" << "" << "" << none << none << "" << nan << -1 << "" << noStrings << noValues
        << noStrings << noValues;
    QTest::newRow("enumeration, units, increment")
        << "ENUM_GOOD" << i32 << "ENUM" << "Standard" << "Enumerated" << none << none << "m/s" << 0.5 << -1 << ""
        << QStringList({"Off", "Slow", "Fast"}) << QVariantList({0, 1, 2}) << noStrings << noValues;
    QTest::newRow("one code not a number drops the enumeration")
        << "ENUM_NOT_NUMBER" << i32 << "ENUM" << "" << "" << none << none << "" << nan << -1 << "" << noStrings
        << noValues << noStrings << noValues;
    // Only the enumeration goes: the limits 0 and 5 stay in force. The codes are therefore checked
    // against the range, and a single one beyond it drops the full list.
    QTest::newRow("a code outside the range drops the enumeration")
        << "ENUM_OUTSIDE" << i32 << "ENUM" << "" << "" << QVariant(0) << QVariant(5) << "" << nan << -1 << "u"
        << noStrings << noValues << noStrings << noValues;
    // The expected 6 places come from the name of the parameter, as its range of 0.01 to 0.5 has
    // only two. The rows for double and int32 show that this holds for floating point types alone.
    QTest::newRow("float gain gets 6 decimals") << "ATC_RAT_RLL_P" << f32 << "Misc" << "" << "" << QVariant(0.01)
                                                << QVariant(0.5) << "" << nan << 6 << "u" << noStrings << noValues
                                                << noStrings << noValues;
    QTest::newRow("double gain gets 6 decimals") << "ATC_RAT_RLL_P" << f64 << "Misc" << "" << "" << QVariant(0.01)
                                                 << QVariant(0.5) << "" << nan << 6 << "u" << noStrings << noValues
                                                 << noStrings << noValues;
    // Neither 0.01 nor 0.5 is a whole number, so both are refused instead of being rounded to 0 or
    // 1, and the limits stay those of int32. The user limits still count as set.
    QTest::newRow("int32 gain gets none, its fractional range is refused")
        << "ATC_RAT_RLL_P" << i32 << "Misc" << "" << "" << none << none << "" << nan << -1 << "u" << noStrings
        << noValues << noStrings << noValues;
    QTest::newRow("increment not a number") << "INCREMENT_BAD" << f32 << "Misc" << "" << "" << none << none << ""
                                            << nan << -1 << "" << noStrings << noValues << noStrings << noValues;
    // The two ends are converted separately: the unusable minimum falls back to the int32 limit
    // while the maximum of 5 is kept.
    QTest::newRow("bad minimum keeps the type's limit") << "MIN_BAD" << i32 << "Misc" << "" << "" << none
                                                        << QVariant(5) << "" << nan << -1 << "u" << noStrings
                                                        << noValues << noStrings << noValues;
    QTest::newRow("unknown fields are skipped") << "SKIPPED_FIELDS" << i32 << "Misc" << "" << "" << none << none << ""
                                                << nan << -1 << "" << noStrings << noValues << noStrings << noValues;
    QTest::newRow("unknown element, later fields read")
        << "UNKNOWN_CHILD" << f32 << "Misc" << "" << "" << none << none << "m" << nan << -1 << "" << noStrings
        << noValues << noStrings << noValues;
    // The group is the name up to the underscore without its trailing digits, "SERVO1" becoming
    // "SERVO". It is kept because SERVO2_FUNCTION in the same block shares it.
    QTest::newRow("library parameter, group kept")
        << "SERVO1_FUNCTION" << i16 << "SERVO" << "Standard" << "Servo function" << none << none << "" << nan << -1
        << "" << QStringList({"Disabled", "Motor1"}) << QVariantList({0, 33}) << noStrings << noValues;
    // No other library parameter begins with LONE, and a group of one is folded into Misc.
    QTest::newRow("lone library parameter goes to Misc")
        << "LONE_PARAM" << f32 << "Misc" << "Advanced" << "Alone" << none << none << "" << nan << -1 << "" << noStrings
        << noValues << noStrings << noValues;
}

void APMParameterMetaDataTest::fixtureParameters()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, group);
    QFETCH(QString, category);
    QFETCH(QString, shortDesc);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QString, units);
    QFETCH(double, increment);
    QFETCH(int, decimals);
    QFETCH(QString, flags);
    QFETCH(QStringList, enumStrings);
    QFETCH(QVariantList, enumValues);
    QFETCH(QStringList, bitmaskStrings);
    QFETCH(QVariantList, bitmaskValues);

    const auto valueType = FactMetaData::ValueType_t(type);
    const FactMetaData *metaData = _fixture.metaDataForFact(name, MAV_TYPE_QUADROTOR, valueType);
    QVERIFY(metaData);
    // The reader is the parent, which makes it the owner: the metadata lives as long as the reader
    // does.
    QCOMPARE(metaData->parent(), &_fixture);
    QCOMPARE(metaData->name(), name);
    QCOMPARE(metaData->type(), valueType);
    QCOMPARE(metaData->group(), group);
    // The default is taken from a new FactMetaData and not written out here, so this test doesn't
    // break when that default changes.
    QCOMPARE(metaData->category(), category.isEmpty() ? FactMetaData(valueType).category() : category);
    QCOMPARE(metaData->shortDescription(), shortDesc);
    // Expected values are written as int or double while the metadata holds the value type of the
    // fact, so they are compared as numbers and not as variants. An invalid expected value stands
    // for the limit of the type.
    QVERIFY2(ZvtTest::sameNumber(min.isValid() ? min : FactMetaData::minForType(valueType), metaData->rawMin()),
             qPrintable(metaData->rawMin().toString()));
    QVERIFY2(ZvtTest::sameNumber(max.isValid() ? max : FactMetaData::maxForType(valueType), metaData->rawMax()),
             qPrintable(metaData->rawMax().toString()));
    if (flags.contains(QLatin1Char('u'))) {
        QVERIFY(ZvtTest::sameNumber(metaData->rawMin(), metaData->rawUserMin()));
        QVERIFY(ZvtTest::sameNumber(metaData->rawMax(), metaData->rawUserMax()));
    } else {
        // Unset user limits are invalid variants, which keeps "no range given" apart from a range
        // equal to the limits of the type.
        QVERIFY(!metaData->rawUserMin().isValid());
        QVERIFY(!metaData->rawUserMax().isValid());
    }
    QCOMPARE(metaData->rawUnits(), units);
    if (std::isnan(increment)) {
        QVERIFY(std::isnan(metaData->rawIncrement()));
    } else {
        QCOMPARE(metaData->rawIncrement(), increment);
    }
    // The raw value is read to tell "not set", -1, from a number of places that was set.
    QCOMPARE(metaData->rawDecimalPlaces(), decimals);
    QCOMPARE(metaData->readOnly(), flags.contains(QLatin1Char('o')));
    QCOMPARE(metaData->vehicleRebootRequired(), flags.contains(QLatin1Char('r')));
    QCOMPARE(metaData->enumStrings(), enumStrings);
    // A failed QCOMPARE returns from the test, so comparing the sizes first keeps the indexes in
    // the loop below within both lists.
    QCOMPARE(metaData->enumValues().size(), enumValues.size());
    for (qsizetype i = 0; i < enumValues.size(); i++) {
        QVERIFY(ZvtTest::sameNumber(enumValues[i], metaData->enumValues()[i]));
    }
    QCOMPARE(metaData->bitmaskStrings(), bitmaskStrings);
    QCOMPARE(metaData->bitmaskValues().size(), bitmaskValues.size());
    for (qsizetype i = 0; i < bitmaskValues.size(); i++) {
        // Compared as signed 64-bit numbers, so that -128 for int8 and 128 for uint16 stay
        // different although they are the same bit.
        QCOMPARE(metaData->bitmaskValues()[i].toLongLong(), bitmaskValues[i].toLongLong());
    }
}

// A parameter that occurs twice in a block leads to a single record. The raw fields are checked
// first, then the metadata made from them, since limits, bitmask and enumeration could be merged
// well and still be lost in the conversion.
void APMParameterMetaDataTest::duplicateParameter()
{
    const APMFactMetaDataRaw *raw = _fixture.parametersByCategory().value(QStringLiteral("ArduCopter")).value(QStringLiteral("DUPLICATE"));
    // A missing block or name gives a null pointer here, because both value() calls fall back to a
    // default. The check has to stay ahead of the reads below.
    QVERIFY(raw);
    QCOMPARE(raw->shortDescription, QStringLiteral("After"));
    QCOMPARE(raw->longDescription, QStringLiteral("Later"));
    QCOMPARE(raw->category, QStringLiteral("Standard"));
    QCOMPARE(raw->group, QStringLiteral("Misc"));

    // A hexarotor is served from the ArduCopter block just as a quadrotor is, so the lookup also
    // covers a second type of that vehicle family.
    const FactMetaData *metaData = _fixture.metaDataForFact(QStringLiteral("DUPLICATE"), MAV_TYPE_HEXAROTOR, FactMetaData::valueTypeInt32);
    QCOMPARE(metaData->rawMin().toInt(), -5);
    QCOMPARE(metaData->rawMax().toInt(), 10);
    QCOMPARE(metaData->bitmaskStrings(), QStringList({"A", "B"}));
    QCOMPARE(metaData->enumStrings(), QStringList({"One"}));
}

void APMParameterMetaDataTest::blocks()
{
    const auto &blocks = _fixture.parametersByCategory();
    // The keys come sorted and by character code, hence "APMrover2" before "ArduCopter". All
    // library blocks are gathered under the one key "libraries", whatever their own names were.
    QCOMPARE(blocks.keys(), QStringList({"APMrover2", "ArduCopter", "libraries"}));
    QCOMPARE(blocks.value(QStringLiteral("libraries")).keys(),
             QStringList({"LONE_PARAM", "SCR_ENABLE", "SCR_HEAP_SIZE", "SERVO1_FUNCTION", "SERVO2_FUNCTION"}));
    for (const auto &block : blocks) {
        for (auto it = block.constBegin(); it != block.constEnd(); ++it) {
            // Key and name inside the record must agree, since the map is searched by key while
            // the record carries its name on into the metadata.
            QCOMPARE(it.value()->name, it.key());
            QCOMPARE(it.value()->parent(), &_fixture);
        }
    }

    // Library parameters for every vehicle type, vehicle parameters only for their own.
    const QList<MAV_TYPE> types = {MAV_TYPE_FIXED_WING, MAV_TYPE_QUADROTOR, MAV_TYPE_GROUND_ROVER, MAV_TYPE_SUBMARINE,
                                   MAV_TYPE_ANTENNA_TRACKER, MAV_TYPE_GENERIC, MAV_TYPE_VTOL_TILTROTOR};
    for (MAV_TYPE type : types) {
        const FactMetaData *library = _fixture.metaDataForFact(QStringLiteral("SCR_ENABLE"), type, FactMetaData::valueTypeInt8);
        QCOMPARE(library->shortDescription(), QStringLiteral("Script enable"));
        QVERIFY(library->vehicleRebootRequired());
        const FactMetaData *copter = _fixture.metaDataForFact(QStringLiteral("ENUM_GOOD"), type, FactMetaData::valueTypeInt32);
        // Of the seven types only the quadrotor uses the ArduCopter block. The others still get an
        // object, but a generic one whose short description is empty, so an empty text is what
        // tells the two cases apart.
        QCOMPARE(copter->shortDescription().isEmpty(), type != MAV_TYPE_QUADROTOR);
    }
    // The fixture has its rover block under "APMrover2", while vehicleGroupName() answers "Rover"
    // for both rover and boat. These two lookups pass only if the older block name is tried as
    // well.
    QCOMPARE(_fixture.metaDataForFact(QStringLiteral("CRUISE_SPEED"), MAV_TYPE_GROUND_ROVER, FactMetaData::valueTypeFloat)->rawUnits(),
             QStringLiteral("m/s"));
    QCOMPARE(_fixture.metaDataForFact(QStringLiteral("CRUISE_SPEED"), MAV_TYPE_SURFACE_BOAT, FactMetaData::valueTypeFloat)->rawUnits(),
             QStringLiteral("m/s"));
    // The same name asked for by a copter must not find the rover record, so no units are
    // expected.
    QVERIFY(_fixture.metaDataForFact(QStringLiteral("CRUISE_SPEED"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat)->rawUnits().isEmpty());
    // The block of another vehicle program is skipped whole.
    QCOMPARE(_fixture.metaDataForFact(QStringLiteral("BLIMP_ONLY"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat)->category(),
             QStringLiteral("Advanced"));
}

// A parameter the file doesn't describe still gets usable metadata: category Advanced, and a group
// worked out from its name, "BATT2" becoming "BATT". Callers therefore get an object to work with
// for a name the reader has never met.
void APMParameterMetaDataTest::genericMetaData()
{
    FactMetaData *first = _fixture.metaDataForFact(QStringLiteral("BATT2_MONITOR"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeUint8);
    FactMetaData *second = _fixture.metaDataForFact(QStringLiteral("BATT2_MONITOR"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat);
    // The two requests differ in type, so one object can't serve both. Handing out the first again
    // would give the float fact the type and limits of uint8.
    QVERIFY(first != second);
    QCOMPARE(first->parent(), &_fixture);
    QCOMPARE(first->type(), FactMetaData::valueTypeUint8);
    QCOMPARE(second->type(), FactMetaData::valueTypeFloat);
    QCOMPARE(first->name(), QStringLiteral("BATT2_MONITOR"));
    QCOMPARE(first->category(), QStringLiteral("Advanced"));
    QCOMPARE(first->group(), QStringLiteral("BATT"));

    Fact fact(1, QStringLiteral("BATT2_MONITOR"), FactMetaData::valueTypeUint8);
    fact.setMetaData(first, false);
    QVERIFY(!fact.cookedValueString().isEmpty());
}

void APMParameterMetaDataTest::fixtureMessages_data()
{
    // Each row gives two pieces of text that belong to one message: the fixed wording and the
    // detail that shows which parameter or block it was about.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("about");
    QTest::newRow("loading") << "Loading parameter meta data:" << kFixture;
    QTest::newRow("range") << "something wrong with range, all three separators have failed" << "low middle high";
    QTest::newRow("bitmask pair") << "parse error: bitmask:" << "pair count: 1";
    QTest::newRow("unknown element") << "Unknown parameter element in XML: " << "unknown";
    QTest::newRow("duplicate") << "Duplicate parameter found:" << "DUPLICATE";
    QTest::newRow("skipped block") << "not interested in this block of parameters, skipping:" << "Blimp";
    QTest::newRow("end of block") << "end of parameters for category: " << "ArduCopter";
    QTest::newRow("vehicles end") << "vehicles end here, libraries will follow" << "";
}

void APMParameterMetaDataTest::fixtureMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, about);
    // The second search runs on the results of the first, so both texts have to be in the same
    // message. Two separate searches would also pass if the wording and the name came from
    // different messages.
    QVERIFY2(!ZvtTest::matching(ZvtTest::matching(_fixtureMessages, text), about).isEmpty(),
             qPrintable(_fixtureMessages.join(QLatin1Char('\n'))));
    // The faults in the fixture lie in its values and unknown names, not in its structure. A
    // message about bad structure would mean that reading broke off early and other rows were
    // tested on part of the file.
    QVERIFY(ZvtTest::matching(_fixtureMessages, QStringLiteral("Badly formed")).isEmpty());
}

void APMParameterMetaDataTest::structure_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("warning");         // empty: none
    QTest::addColumn<QStringList>("kept");        // "block/name" records read
    QTest::addColumn<QStringList>("missing");

    // Leaves the vehicles and parameters elements open, so that a row can go on inside the block
    // or close it. A_ONE is already complete at that point and shows whether earlier records
    // outlive a later error.
    const QByteArray head = "<paramfile><vehicles><parameters name=\"ArduCopter\"><param name=\"A_ONE\"/>";
    QTest::newRow("whole") << head + "</parameters></vehicles><libraries><parameters name=\"X\"><param name=\"L_ONE\"/></parameters></libraries></paramfile>"
                           << "" << QStringList({"ArduCopter/A_ONE", "libraries/L_ONE"}) << QStringList();
    // A_TWO is expected although its end tag never comes: the record is filed once the param
    // element opens, and a break afterwards doesn't take it back.
    QTest::newRow("truncated document keeps what was read")
        << head + "<param name=\"A_TWO\"><field name=\"Range\">0 1" << "Badly formed XML" << QStringList({"ArduCopter/A_ONE", "ArduCopter/A_TWO"})
        << QStringList();
    // An error in structure ends the reading but doesn't undo it: A_ONE from before the fault
    // stays, while A_THREE behind it is never reached, although it is well formed itself.
    QTest::newRow("param without name stops")
        << head + "<param humanName=\"x\"/><param name=\"A_THREE\"/></parameters></vehicles></paramfile>"
        << "Badly formed XML, parameter attribute name missing" << QStringList({"ArduCopter/A_ONE"})
        << QStringList({"ArduCopter/A_THREE"});
    QTest::newRow("param outside parameters stops")
        << QByteArray("<paramfile><vehicles><param name=\"A_ONE\"/></vehicles></paramfile>")
        << "Badly formed XML, element param matched" << QStringList() << QStringList({"ArduCopter/A_ONE"});
    QTest::newRow("vehicles outside paramfile stops")
        << QByteArray("<vehicles><parameters name=\"ArduCopter\"><param name=\"A_ONE\"/></parameters></vehicles>")
        << "Badly formed XML, vehicles matched" << QStringList() << QStringList({"ArduCopter/A_ONE"});
    QTest::newRow("libraries inside vehicles stops")
        << head + "</parameters><libraries/></vehicles></paramfile>" << "Badly formed XML, libraries matched"
        << QStringList({"ArduCopter/A_ONE"}) << QStringList();
    QTest::newRow("parameters outside a block stops")
        << QByteArray("<paramfile><parameters name=\"ArduCopter\"><param name=\"A_ONE\"/></parameters></paramfile>")
        << "Badly formed XML, parameters matched" << QStringList() << QStringList({"ArduCopter/A_ONE"});
    QTest::newRow("a field outside a param stops")
        << head + "<field name=\"Range\">0 1</field><param name=\"A_TWO\"/></parameters></vehicles></paramfile>"
        << "Badly formed XML, while reading parameter fields wrong state" << QStringList({"ArduCopter/A_ONE"})
        << QStringList({"ArduCopter/A_TWO"});
    // The one misplaced element in this table that is reported and then tolerated: S_ONE behind it
    // is still read.
    QTest::newRow("a second paramfile goes on")
        << QByteArray("<paramfile><paramfile><vehicles><parameters name=\"ArduSub\"><param name=\"S_ONE\"/></parameters></vehicles></paramfile></paramfile>")
        << "Badly formed XML, paramfile matched" << QStringList({"ArduSub/S_ONE"}) << QStringList();
    // No warning is expected for a block without a name. N_ONE must turn up neither under an empty
    // block name nor in the ArduPlane block that follows, which is read as usual.
    QTest::newRow("parameters without name are passed over")
        << QByteArray("<paramfile><vehicles><parameters><param name=\"N_ONE\"/></parameters><parameters name=\"ArduPlane\"><param name=\"P_ONE\"/></parameters></vehicles></paramfile>")
        << "" << QStringList({"ArduPlane/P_ONE"}) << QStringList({"/N_ONE", "ArduPlane/N_ONE"});
    // Skipping a block that belongs to another vehicle program means reading on to its end tag.
    // Here the document ends first, which has to be reported and not waited for.
    QTest::newRow("unfinished skipped block")
        << QByteArray("<paramfile><vehicles><parameters name=\"Blimp\"><param name=\"B_ONE\">")
        << "something wrong with the xml, skip of the xml failed" << QStringList() << QStringList({"Blimp/B_ONE"});
    // Inside libraries the block name plays no part in the filing, so a name that begins like a
    // vehicle block must not send the record there.
    QTest::newRow("library named like a vehicle stays a library")
        << QByteArray("<paramfile><libraries><parameters name=\"ArduCopter_extras\"><param name=\"L_TWO\"/></parameters></libraries></paramfile>")
        << "" << QStringList({"libraries/L_TWO"}) << QStringList({"ArduCopter/L_TWO"});
    // A document without a root element is no valid XML, so an empty file is reported as badly
    // formed and not taken for a file without parameters.
    QTest::newRow("empty file") << QByteArray() << "Badly formed XML" << QStringList() << QStringList();
}

void APMParameterMetaDataTest::structure()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, warning);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, missing);

    const QString path = _writeFile(QStringLiteral("structure.xml"), xml);
    QVERIFY(!path.isEmpty());
    // A new reader for each row, because a reader that was loaded before ignores the next file.
    APMParameterMetaData metaData;
    ZvtTest::MessageLog log(kCategories);
    metaData.loadParameterFactMetaDataFile(path);
    if (warning.isEmpty()) {
        // The lists are compared, not just their emptiness, so a failure prints the unexpected
        // warning.
        QCOMPARE(log.warnings(), QStringList());
    } else {
        QVERIFY2(!ZvtTest::matching(log.warnings(), warning).isEmpty(), qPrintable(log.warnings().join('\n')));
    }
    for (const QString &entry : kept) {
        // The entry is cut at the slash: "ArduCopter/A_ONE" is looked up as A_ONE in block
        // ArduCopter.
        QVERIFY2(metaData.parametersByCategory().value(entry.section('/', 0, 0)).contains(entry.section('/', 1)), qPrintable(entry));
    }
    for (const QString &entry : missing) {
        // An absent block gives an empty map, so this holds as well when the whole block was never
        // filed, as with "Blimp/B_ONE".
        QVERIFY2(!metaData.parametersByCategory().value(entry.section('/', 0, 0)).contains(entry.section('/', 1)), qPrintable(entry));
    }
}

// The first load settles the state even when the file can't be opened: the reader then counts as
// loaded and stays empty, and a later load of a good file changes nothing. To try another file, a
// caller needs a new reader.
void APMParameterMetaDataTest::loadOnce()
{
    APMParameterMetaData missingFile;
    missingFile.loadParameterFactMetaDataFile(_dir.filePath(QStringLiteral("does-not-exist.xml")));
    QVERIFY(missingFile.loaded());
    QVERIFY(missingFile.parametersByCategory().isEmpty());
    missingFile.loadParameterFactMetaDataFile(kFixture);
    QVERIFY(missingFile.parametersByCategory().isEmpty());
}

// The rule has two steps: cut the name at the first underscore, then drop digits from the end
// only. "SERVO14_REVERSED" goes by "SERVO14" to "SERVO", while in "Q2X" the digit is followed by a
// letter and stays. A name without an underscore is used whole.
void APMParameterMetaDataTest::groupFromParameterName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::newRow("digits before the underscore") << "SERVO1_FUNCTION" << "SERVO";
    QTest::newRow("two digits") << "SERVO14_REVERSED" << "SERVO";
    QTest::newRow("battery") << "BATT2_MONITOR" << "BATT";
    QTest::newRow("plain") << "FORMAT_VERSION" << "FORMAT";
    QTest::newRow("no underscore") << "SYSID" << "SYSID";
    QTest::newRow("digits inside stay") << "Q2X_THING" << "Q2X";
}

void APMParameterMetaDataTest::groupFromParameterName()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QCOMPARE(APMParameterMetaData::groupFromParameterName(name), group);
}

void APMParameterMetaDataTest::vehicleGroupName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("block");
    // The types are written as the numbers sent in MAVLink, 1 being a fixed wing and 2 a
    // quadrotor. The last line lists types that have no vehicle block, for which the answer is an
    // empty name and only library parameters can be found.
    const QList<std::pair<QList<int>, const char *>> table = {
        {{1, 19, 20, 21, 22, 23, 24, 25}, "ArduPlane"},
        {{2, 3, 4, 13, 14, 15, 29, 35}, "ArduCopter"},
        {{5}, "AntennaTracker"},
        {{10, 11}, "Rover"},
        {{12}, "ArduSub"},
        {{0, 6, 7, 8, 9, 16, 17, 18, 26, 27, 28, 30, 36, 255}, ""},
    };
    for (const auto &[types, block] : table) {
        for (int type : types) {
            // The number becomes the row name, so a number entered under two blocks would show up
            // as a duplicate tag.
            QTest::addRow("%d", type) << type << QString::fromLatin1(block);
        }
    }
}

void APMParameterMetaDataTest::vehicleGroupName()
{
    QFETCH(int, type);
    QFETCH(QString, block);
    QCOMPARE(APMParameterMetaData::vehicleGroupName(MAV_TYPE(type)), block);
}

// The reader recognises a version only with one digit on each side of the dot: "3.10" gives -1 and
// -1, just like a name without a version or with a suffix other than xml.
void APMParameterMetaDataTest::versionFromFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::newRow("4.5") << ":/FirmwarePlugin/APM/APMParameterFactMetaData.Copter.4.5.xml" << 4 << 5;
    QTest::newRow("3.10") << ":/FirmwarePlugin/APM/APMParameterFactMetaData.Plane.3.10.xml" << -1 << -1;
    QTest::newRow("no version") << "/tmp/params.xml" << -1 << -1;
    QTest::newRow("other suffix") << "/tmp/params.4.5.json" << -1 << -1;
}

void APMParameterMetaDataTest::versionFromFileName()
{
    QFETCH(QString, path);
    QFETCH(int, major);
    QFETCH(int, minor);
    // Starts at 0, a value no row expects, so that a function leaving its outputs untouched can't
    // pass for one that reports -1.
    int foundMajor = 0;
    int foundMinor = 0;
    APMParameterMetaData::metaDataVersionFromFileName(path, foundMajor, foundMinor);
    QCOMPARE(foundMajor, major);
    QCOMPARE(foundMinor, minor);
}

void APMParameterMetaDataTest::builtInFiles_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("block");
    // One line per vehicle family and block name, with its versions separated by spaces, each of
    // which becomes a row. Rover has two lines because its block is called "APMrover2" up to 3.6
    // and "Rover" from 4.0. The second also asks as a boat, to cover the other type served by that
    // block.
    const QList<std::tuple<const char *, const char *, int, const char *>> families = {
        {"Copter", "3.5 3.6 3.7 4.0 4.1 4.2 4.3 4.4 4.5 4.6 4.7 4.8", MAV_TYPE_QUADROTOR, "ArduCopter"},
        {"Plane", "3.8 3.9 3.10 4.0 4.1 4.2 4.3 4.4 4.5 4.6 4.7 4.8", MAV_TYPE_FIXED_WING, "ArduPlane"},
        {"Rover", "3.4 3.5 3.6", MAV_TYPE_GROUND_ROVER, "APMrover2"},
        {"Rover", "4.0 4.1 4.2 4.4 4.5 4.6 4.7 4.8", MAV_TYPE_SURFACE_BOAT, "Rover"},
        {"Sub", "3.4 3.5 3.6 4.0 4.1 4.5 4.7 4.8", MAV_TYPE_SUBMARINE, "ArduSub"},
    };
    for (const auto &[family, versions, type, block] : families) {
        for (const QString &version : QString::fromLatin1(versions).split(' ')) {
            QTest::addRow("%s %s", family, qPrintable(version)) << family << version << type << block;
        }
    }
}

void APMParameterMetaDataTest::builtInFiles()
{
    QFETCH(QString, family);
    QFETCH(QString, version);
    QFETCH(int, vehicleType);
    QFETCH(QString, block);

    const QString path = builtInFile(family, version);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    APMParameterMetaData metaData;
    // Created without a category, unlike the other logs here, so the check below isn't narrowed to
    // the messages of the reader.
    ZvtTest::MessageLog log;
    metaData.loadParameterFactMetaDataFile(path);
    QCOMPARE(log.warnings(), QStringList());
    // Looked for in the raw block and not through metaDataForFact(), which would also answer with
    // generic metadata if the block were missing.
    QVERIFY(metaData.parametersByCategory().value(block).contains(QStringLiteral("FORMAT_VERSION")));

    const auto type = MAV_TYPE(vehicleType);
    QVERIFY(metaData.metaDataForFact(QStringLiteral("FORMAT_VERSION"), type, FactMetaData::valueTypeInt32)->readOnly());
    const FactMetaData *sysId = metaData.metaDataForFact(QStringLiteral("SYSID_THISMAV"), type, FactMetaData::valueTypeInt16);
    QCOMPARE(sysId->rawMin().toInt(), 1);
    QCOMPARE(sysId->rawMax().toInt(), 255);

    // The parameters of the simulated vehicle, with the types it sends them in.
    const QList<std::pair<const char *, FactMetaData::ValueType_t>> simulated = {
        {"BAT_CELLS", FactMetaData::valueTypeUint8}, {"TRIM_OFFSET", FactMetaData::valueTypeInt8},
        {"RTL_ALT_M", FactMetaData::valueTypeInt16}, {"LOG_MASK", FactMetaData::valueTypeUint32},
        {"FAILSAFE_ACT", FactMetaData::valueTypeInt32}, {"NAV_SPEED", FactMetaData::valueTypeFloat},
    };
    for (const auto &[name, valueType] : simulated) {
        // A new log for each parameter, opened ahead of the lookup, because values are converted
        // there and not while the file is loaded. The warning check above can't see these
        // messages.
        ZvtTest::MessageLog conversions(kCategories);
        const FactMetaData *entry = metaData.metaDataForFact(QString::fromLatin1(name), type, valueType);
        // Generic metadata has an empty short description, so a text here proves that the file
        // really describes the parameter.
        QVERIFY2(!entry->shortDescription().isEmpty(), name);
        QVERIFY2(ZvtTest::matching(conversions.messages(), QStringLiteral("Invalid")).isEmpty(),
                 qPrintable(conversions.messages().join('\n')));
    }
    const FactMetaData *logMask = metaData.metaDataForFact(QStringLiteral("LOG_MASK"), type, FactMetaData::valueTypeUint32);
    // The highest named bit is 15, so the last value has to be 32768, that is 1 shifted left by
    // 15.
    QCOMPARE(logMask->bitmaskValues().constLast().toUInt(), 1u << 15);
    const FactMetaData *failsafe = metaData.metaDataForFact(QStringLiteral("FAILSAFE_ACT"), type, FactMetaData::valueTypeInt32);
    // The first code is negative and has to come through the conversion with its sign.
    QCOMPARE(failsafe->enumValues().constFirst().toInt(), -1);
    const FactMetaData *speed = metaData.metaDataForFact(QStringLiteral("NAV_SPEED"), type, FactMetaData::valueTypeFloat);
    QVERIFY(ZvtTest::sameNumber(0.5, speed->rawMin()));
    QVERIFY(ZvtTest::sameNumber(20, speed->rawMax()));
    QCOMPARE(speed->rawUnits(), QStringLiteral("m/s"));
    const FactMetaData *gain = metaData.metaDataForFact(QStringLiteral("ATC_RAT_RLL_P"), type, FactMetaData::valueTypeFloat);
    // Asks for the effective number of places, whereas the fixture rows compare the raw setting.
    QCOMPARE(gain->decimalPlaces(), 6);
}

// Every parameter of every block of the file is read, and the only complaints are about the texts in it that do
// not fit its own rules.
void APMParameterMetaDataTest::projectFileWhole()
{
    QVERIFY(_projectFile.loaded());
    const QMap<QString, QSet<QString>> expected = parameterNamesByBlock(projectFile());
    // Fixes the five block names by hand. Otherwise a block overlooked by both ways of reading
    // would go unnoticed.
    QCOMPARE(expected.keys(), QStringList({"APMrover2", "AntennaTracker", "ArduCopter", "ArduPlane", "libraries"}));
    int count = 0;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QStringList read = _projectFile.parametersByCategory().value(it.key()).keys();
        // Comparing as sets finds parameters that were lost as well as ones filed in the wrong
        // block.
        QCOMPARE(QSet<QString>(read.cbegin(), read.cend()), it.value());
        count += int(read.size());
    }
    // Guards against both readings stopping early at the same place, which would leave equal but
    // short sets.
    QVERIFY2(count > 780, qPrintable(QString::number(count)));
    QCOMPARE(ZvtTest::matching(_projectFileWarnings, QStringLiteral("Badly formed XML")), QStringList());
    QCOMPARE(ZvtTest::matching(_projectFileWarnings, QStringLiteral("Unknown parameter element")), QStringList());
}

void APMParameterMetaDataTest::projectFileParameters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QVariant>("min"); // invalid: the type's own limit
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("increment"); // NaN when not set
    QTest::addColumn<int>("decimals");
    // Only the two ends and the number of entries are compared, which is enough to notice a list
    // that was cut short or put in another order at its ends.
    QTest::addColumn<QStringList>("enumEnds"); // the first and the last description
    // A count of -1 doesn't mean a size: it marks a row whose range text can't be converted, and
    // projectFileParameters() then expects messages about it.
    QTest::addColumn<int>("enumCount");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant none;
    const int i8 = FactMetaData::valueTypeInt8;
    const int i16 = FactMetaData::valueTypeInt16;
    const int i32 = FactMetaData::valueTypeInt32;
    const int f32 = FactMetaData::valueTypeFloat;
    QTest::newRow("plane system id") << "SYSID_THISMAV" << int(MAV_TYPE_FIXED_WING) << i16 << "SYSID" << "Advanced"
                                     << "MAVLink system ID" << QVariant(1) << QVariant(255) << "" << nan << -1
                                     << QStringList() << 0;
    QTest::newRow("copter take-off altitude")
        << "PILOT_TKOFF_ALT" << int(MAV_TYPE_QUADROTOR) << f32 << "PILOT" << "Standard" << "Pilot takeoff altitude"
        << QVariant(0.0) << QVariant(1000.0) << "Centimeters" << 10.0 << -1 << QStringList() << 0;
    QTest::newRow("rover block for a rover") << "CRUISE_SPEED" << int(MAV_TYPE_GROUND_ROVER) << f32 << "CRUISE" << "Standard"
                                             << "Target cruise speed in auto modes" << QVariant(0.0) << QVariant(100.0)
                                             << "m/s" << 0.1 << -1 << QStringList() << 0;
    QTest::newRow("tracker block") << "YAW_SLEW_TIME" << int(MAV_TYPE_ANTENNA_TRACKER) << f32 << "YAW" << "Standard"
                                   << "Time for yaw to slew through its full range" << QVariant(0.0) << QVariant(20.0)
                                   << "seconds" << 0.1 << -1 << QStringList() << 0;
    QTest::newRow("library values for a copter")
        << "BATT_MONITOR" << int(MAV_TYPE_QUADROTOR) << i8 << "BATT" << "Standard" << "Battery monitoring" << none << none
        << "" << nan << -1 << QStringList({"Disabled", "SMBus"}) << 4;
    QTest::newRow("library values for a plane")
        << "SERIAL0_BAUD" << int(MAV_TYPE_FIXED_WING) << i32 << "SERIAL" << "Standard" << "Serial0 baud rate" << none
        << none << "" << nan << -1 << QStringList({"1200", "1500000"}) << 12;
    QTest::newRow("range with to") << "TECS_LAND_THR" << int(MAV_TYPE_FIXED_WING) << f32 << "TECS" << "User"
                                   << "Cruise throttle during landing approach (percentage)" << QVariant(-1.0)
                                   << QVariant(100.0) << "" << 0.1 << -1 << QStringList() << 0;
    // The group keeps its 2, because the digit stands inside "RLL2SRV" and not at the end.
    QTest::newRow("gain with six decimals") << "RLL2SRV_P" << int(MAV_TYPE_FIXED_WING) << f32 << "RLL2SRV" << "User"
                                            << "Proportional Gain" << QVariant(0.1) << QVariant(4.0) << "" << 0.1 << 6
                                            << QStringList() << 0;
    QTest::newRow("range that is no range") << "H_FLYBAR_MODE" << int(MAV_TYPE_HELICOPTER) << i8 << "H" << "Standard"
                                            << "Flybar Mode Selector" << none << none << "" << nan << -1 << QStringList() << -1;
}

// Spot checks of the file through the reader's rules, for the vehicle types that use each block.
void APMParameterMetaDataTest::projectFileParameters()
{
    QFETCH(QString, name);
    QFETCH(int, vehicleType);
    QFETCH(int, type);
    QFETCH(QString, group);
    QFETCH(QString, category);
    QFETCH(QString, shortDesc);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QString, units);
    QFETCH(double, increment);
    QFETCH(int, decimals);
    QFETCH(QStringList, enumEnds);
    QFETCH(int, enumCount);

    const auto valueType = FactMetaData::ValueType_t(type);
    // Opened per row and before the lookup, so that it catches only the conversion messages of
    // this one parameter.
    ZvtTest::MessageLog log(kCategories);
    const FactMetaData *metaData = _projectFile.metaDataForFact(name, MAV_TYPE(vehicleType), valueType);
    QCOMPARE(metaData->name(), name);
    if (enumCount < 0) {
        // "0:NoFlybar 1:Flybar" is no range of numbers: the limits stay the type's, and the reader says so.
        QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("Invalid min value, name:")).size(), 1);
        QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("Invalid max value, name:")).size(), 1);
        // Turns the marker into the real expectation, no enumeration, for the size comparison
        // further down.
        enumCount = 0;
    } else {
        QCOMPARE(log.warnings(), QStringList());
    }
    QCOMPARE(metaData->category(), category);
    QCOMPARE(metaData->shortDescription(), shortDesc);
    QCOMPARE(metaData->group(), group);
    QVERIFY2(ZvtTest::sameNumber(min.isValid() ? min : FactMetaData::minForType(valueType), metaData->rawMin()),
             qPrintable(metaData->rawMin().toString()));
    QVERIFY2(ZvtTest::sameNumber(max.isValid() ? max : FactMetaData::maxForType(valueType), metaData->rawMax()),
             qPrintable(metaData->rawMax().toString()));
    QCOMPARE(metaData->rawUnits(), units);
    if (std::isnan(increment)) {
        QVERIFY(std::isnan(metaData->rawIncrement()));
    } else {
        // The tolerance is tight: 0.1 held in single precision is off by about 1.5e-9 and would
        // fail, so the increment has to be kept as a double.
        QVERIFY(std::fabs(metaData->rawIncrement() - increment) < 1e-9);
    }
    QCOMPARE(metaData->rawDecimalPlaces(), decimals);
    QCOMPARE(metaData->enumStrings().size(), enumCount);
    if (enumCount > 0) {
        // The extra parentheses are needed, as the macro would otherwise split its arguments at
        // the comma inside the braces. Taking the first and last entry is allowed only on a list
        // that isn't empty, which the size check and the condition ensure.
        QCOMPARE((QStringList{metaData->enumStrings().constFirst(), metaData->enumStrings().constLast()}), enumEnds);
    }
    QVERIFY(!metaData->readOnly());
    QVERIFY(!metaData->vehicleRebootRequired());
}

int main(int argc, char *argv[])
{
    // Set before the application is built, so that paths resolved while it starts are the test
    // ones and not those of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    APMParameterMetaDataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "APMParameterMetaDataTest.moc"
