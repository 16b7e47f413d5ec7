/*
 * Checks the PX4 parameter metadata reader against the built-in file, a fixture, short XML texts
 * written to a temporary directory, and the file of a firmware build. initTestCase() loads the
 * fixture and the build file once and keeps their messages; the table-driven tests on these two
 * share the loaded objects, while the others make a reader of their own, because a reader takes
 * only one load. Expected values stand in the data tables, except for buildFileWhole(), which
 * compares with a second, simpler parse by readBuildFile(). Tests that write an override file
 * change what the built-in path yields, so cleanup() has to remove it before the next test.
 */
#include "FactMetaDataChecks.h"
#include "PX4ParameterMetaData.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QScopedPointer>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// The PX4 parameter metadata reader on the built-in file, on fixtures that hold every element and the ways they
// go wrong, and on the file that replaces the built-in one.
using SpotValues = QList<std::pair<int, QString>>;
// Lets the list travel in a QVariant, as a test data column needs. The macro gets the alias
// because the comma inside std::pair<int, QString> would split it into two macro arguments.
Q_DECLARE_METATYPE(SpotValues)

class PX4ParameterMetaDataTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, and skips the tests if it fails.
    void initTestCase();
    // Runs after each test function and, for tests with data, after each row.
    void cleanup();

    void builtInFile();
    void builtInFileCoversStation_data();
    void builtInFileCoversStation();

    void fixtureParameters_data();
    void fixtureParameters();
    void fixtureMessages_data();
    void fixtureMessages();

    void structure_data();
    void structure();
    void fileProblems();
    void loadTwice();
    void genericMetaData();

    void versionInfo_data();
    void versionInfo();

    void overrideFile();
    void malformedOverrideFile();

    void buildFileWhole();
    void buildFileParameters_data();
    void buildFileParameters();

private:
    // Returns the path of the written file, or an empty string if it could not be written whole.
    QString _writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir _dir;
    // Shared by the fixture tests, which must not ask it for an unknown name: metaDataForFact()
    // adds an entry for such a name, and fixtureParameters() expects an exact number of entries.
    PX4ParameterMetaData _fixture;
    // Messages of all levels from loading the fixture, since fixtureMessages() looks for more than
    // warnings.
    QStringList _fixtureMessages;
    // Shared like the fixture. buildFileWhole() compares its full list of names, so an entry added
    // on request for an unknown name would make that test fail.
    PX4ParameterMetaData _buildFile;
    QStringList _buildFileWarnings;
};

namespace {

// Leaves the parameters element open: whoever uses it appends the groups and the closing tag. The
// version element is the stamp of the file format, which structure() tests for age; the major and
// minor numbers below it are what readVersionInfo() returns.
const QByteArray kHeader = "<?xml version=\"1.0\"?>\n<parameters>\n<version>3</version>\n"
                           "<parameter_version_major>1</parameter_version_major>\n"
                           "<parameter_version_minor>2</parameter_version_minor>\n";

// The parameter metadata a PX4 firmware build published.
QString buildFile()
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/px4/parameters.xml");
}

// Values and descriptions of an enumeration or a bit mask, as the spot checks name them.
using Values = SpotValues;

// What the file says of one parameter, read on its own.
struct BuildFileParameter
{
    QString group;
    QString type;
    QString defaultValue;
    // Limits stay as text so that an empty string can mean "no limit"; as a number, that could not
    // be told from a limit of 0.
    QString min;
    QString max;
    // The codes of the value elements in file order, including those outside the limits.
    QList<double> values;
    // Only the number of bit elements is kept, as buildFileWhole() compares counts and leaves the
    // masks to the spot checks.
    int bits = 0;
    bool boolean = false;

    /// The values within the parameter's own limits: the others are left out.
    int valuesWithinLimits() const
    {
        int count = 0;
        for (double value : values) {
            // Both limits are inclusive and a missing one lets everything through. With min "0",
            // no max and the values -1, 0 and 7, the count is 2.
            count += (min.isEmpty() || value >= min.toDouble()) && (max.isEmpty() || value <= max.toDouble()) ? 1 : 0;
        }
        return count;
    }
};

// Walks the file once, remembering the group and parameter it is in, and takes over attributes and
// text without judging them. A file that cannot be opened gives an empty map, and an XML error
// ends the loop with what was read so far; the fixed parameter count in buildFileWhole() catches
// either.
QMap<QString, BuildFileParameter> readBuildFile()
{
    QMap<QString, BuildFileParameter> parameters;
    QFile file(buildFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return parameters;
    }
    QXmlStreamReader xml(&file);
    QString group;
    // Null until the first parameter element, so that details standing before it are passed over.
    // It points into the map and is set anew by each parameter, so nothing is inserted between
    // setting it and the last use of it.
    BuildFileParameter *current = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("group")) {
            // Kept for the parameters that follow, since a parameter element does not name its own
            // group.
            group = attributes.value("name").toString();
        } else if (xml.name() == QLatin1String("parameter")) {
            // Creates the entry when the name is new. A repeated name leads to the same entry, so
            // the size of the map counts distinct names.
            current = &parameters[attributes.value("name").toString()];
            current->group = group;
            current->type = attributes.value("type").toString();
            current->defaultValue = attributes.value("default").toString();
        } else if (current && xml.name() == QLatin1String("value")) {
            current->values.append(attributes.value("code").toDouble());
        } else if (current && xml.name() == QLatin1String("min")) {
            // Reads on to the closing tag of the element, so the loop goes on behind it. A child
            // element inside would raise a reader error and end the loop.
            current->min = xml.readElementText();
        } else if (current && xml.name() == QLatin1String("max")) {
            current->max = xml.readElementText();
        } else if (current && xml.name() == QLatin1String("bit")) {
            current->bits++;
        } else if (current && xml.name() == QLatin1String("boolean")) {
            // The element carries no values of its own here; buildFileWhole() adds the two entries
            // that the metadata reader makes of it.
            current->boolean = true;
        }
    }
    return parameters;
}

} // namespace

void PX4ParameterMetaDataTest::initTestCase()
{
    // _writeFile() and the missing file paths of later tests depend on this directory.
    QVERIFY(_dir.isValid());
    // The reader logs both under its own category and under default, so both are recorded.
    // Recorded messages begin with the name of their category, and several expected texts include
    // that prefix.
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    _fixture.loadParameterFactMetaDataFile(QStringLiteral(":/unittest/PX4/Parameters.xml"));
    // Copied before the build file is loaded, so that nothing this second load logs can enter the
    // counts in fixtureMessages().
    _fixtureMessages = log.messages();

    ZvtTest::MessageLog buildLog;
    _buildFile.loadParameterFactMetaDataFile(buildFile());
    _buildFileWarnings = buildLog.warnings();
}

void PX4ParameterMetaDataTest::cleanup()
{
    // An override left behind would replace the built-in file in each later load of it, and
    // builtInFile() would then check the wrong content. Where no such file exists the call just
    // returns false, so tests that write none need no special case.
    QFile::remove(PX4ParameterMetaData::overrideMetaDataFile());
}

// Replaces an earlier file of the same name, which lets each row of structure() use one name. A
// short write counts as failure like a failed open. The QFile is closed by its destructor on
// return, so the content is flushed before the caller loads the path.
QString PX4ParameterMetaDataTest::_writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return QString();
    }
    return path;
}

// Spot checks one parameter for each feature that the built-in file uses: limits, enumerations,
// units and decimals, volatile values, bit masks and booleans.
void PX4ParameterMetaDataTest::builtInFile()
{
    PX4ParameterMetaData metaData;
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    metaData.loadParameterFactMetaDataFile(QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile));
    QVERIFY(metaData.loaded());
    QCOMPARE(log.warnings(), QStringList());
    // A lower bound, so that parameters can be added to the file without a change here.
    QVERIFY(metaData.metaDataByName().size() > 100);

    int major = 0;
    int minor = 0;
    PX4ParameterMetaData::readVersionInfo(QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile), major, minor);
    // Major and minor are separate integers, so 1.15 is later than 1.9. versionInfo_data() expects
    // the same pair, and both places have to follow a change of the file's version.
    QCOMPARE(major, 1);
    QCOMPARE(minor, 15);

    const auto &map = metaData.metaDataByName();
    const FactMetaData *autostart = map.value(QStringLiteral("SYS_AUTOSTART"));
    QVERIFY(autostart);
    QCOMPARE(autostart->type(), FactMetaData::valueTypeInt32);
    QCOMPARE(autostart->group(), QStringLiteral("System"));
    QCOMPARE(autostart->category(), QStringLiteral("System"));
    QVERIFY(autostart->vehicleRebootRequired());

    const FactMetaData *sysId = map.value(QStringLiteral("MAV_SYS_ID"));
    // QVERIFY leaves the function when it fails, so the lines after it may use the pointer.
    QVERIFY(sysId);
    QCOMPARE(sysId->rawMin().toInt(), 1);
    QCOMPARE(sysId->rawMax().toInt(), 250);
    QCOMPARE(sysId->rawDefaultValue().toInt(), 1);

    const FactMetaData *rcInMode = map.value(QStringLiteral("COM_RC_IN_MODE"));
    QVERIFY(rcInMode);
    QCOMPARE(rcInMode->enumValues().size(), 5);
    QCOMPARE(rcInMode->enumStrings().constFirst(), QStringLiteral("RC only"));

    const FactMetaData *emptyCell = map.value(QStringLiteral("BAT1_V_EMPTY"));
    QVERIFY(emptyCell);
    QCOMPARE(emptyCell->type(), FactMetaData::valueTypeFloat);
    QCOMPARE(emptyCell->rawUnits(), QStringLiteral("V"));
    QCOMPARE(emptyCell->decimalPlaces(), 2);
    // 3.6 has no exact binary form: held as a float it is about 3.5999999, which differs from the
    // double written here. The comparison therefore goes through sameNumber().
    QVERIFY(ZvtTest::sameNumber(emptyCell->rawDefaultValue(), 3.6));

    const FactMetaData *flightTime = map.value(QStringLiteral("LND_FLIGHT_T_HI"));
    QVERIFY(flightTime);
    QVERIFY(flightTime->volatileValue());
    QVERIFY(flightTime->readOnly());

    const FactMetaData *profile = map.value(QStringLiteral("SDLOG_PROFILE"));
    QVERIFY(profile);
    QCOMPARE(profile->bitmaskValues().size(), 10);
    // The list holds masks and not bit numbers: ten bits, 0 to 9, end with 1 << 9 = 512.
    QCOMPARE(profile->bitmaskValues().constLast().toInt(), 1 << 9);

    const FactMetaData *hasGps = map.value(QStringLiteral("SYS_HAS_GPS"));
    QVERIFY(hasGps);
    // A boolean becomes an enumeration with Enabled in front of Disabled; the fixture row for the
    // boolean element shows the values 1 and 0 behind them.
    QCOMPARE(hasGps->enumStrings(), QStringList({QStringLiteral("Enabled"), QStringLiteral("Disabled")}));
}

void PX4ParameterMetaDataTest::builtInFileCoversStation_data()
{
    QTest::addColumn<QString>("name");
    // The type travels as an int, and the test casts the type of the entry to match.
    QTest::addColumn<int>("type");
    // Read by the station's pages and the vehicle, and published by the simulated PX4 vehicle.
    const QList<std::pair<const char *, FactMetaData::ValueType_t>> names = {
        {"MAV_SYS_ID", FactMetaData::valueTypeInt32},       {"SYS_AUTOSTART", FactMetaData::valueTypeInt32},
        {"SYS_AUTOCONFIG", FactMetaData::valueTypeInt32},   {"COM_RC_IN_MODE", FactMetaData::valueTypeInt32},
        {"COM_FLTMODE1", FactMetaData::valueTypeInt32},     {"COM_FLTMODE6", FactMetaData::valueTypeInt32},
        {"RC_MAP_FLTMODE", FactMetaData::valueTypeInt32},   {"RC_MAP_MODE_SW", FactMetaData::valueTypeInt32},
        {"RC_CHAN_CNT", FactMetaData::valueTypeInt32},      {"RC1_MIN", FactMetaData::valueTypeFloat},
        {"LND_FLIGHT_T_HI", FactMetaData::valueTypeInt32},  {"LND_FLIGHT_T_LO", FactMetaData::valueTypeInt32},
        {"BAT1_N_CELLS", FactMetaData::valueTypeInt32},     {"BAT_LOW_THR", FactMetaData::valueTypeFloat},
        {"CAL_MAG0_ID", FactMetaData::valueTypeInt32},      {"CAL_ACC0_ID", FactMetaData::valueTypeInt32},
        {"CAL_GYRO0_ID", FactMetaData::valueTypeInt32},     {"SENS_DPRES_OFF", FactMetaData::valueTypeFloat},
        {"CBRK_AIRSPD_CHK", FactMetaData::valueTypeInt32},  {"FW_ARSP_MODE", FactMetaData::valueTypeInt32},
        {"RTL_RETURN_ALT", FactMetaData::valueTypeFloat},   {"GF_ACTION", FactMetaData::valueTypeInt32},
        {"NAV_DLL_ACT", FactMetaData::valueTypeInt32},      {"MPC_XY_VEL_MAX", FactMetaData::valueTypeFloat},
        {"BAT_CELLS", FactMetaData::valueTypeUint8},        {"TRIM_OFFSET", FactMetaData::valueTypeInt8},
        {"RTL_ALT_M", FactMetaData::valueTypeInt16},        {"LOG_MASK", FactMetaData::valueTypeUint32},
        {"FAILSAFE_ACT", FactMetaData::valueTypeInt32},     {"NAV_SPEED", FactMetaData::valueTypeFloat},
    };
    // One row for each name, so that a missing parameter is reported by its name and does not hide
    // the others.
    for (const auto &[name, type] : names) {
        QTest::newRow(name) << QString::fromLatin1(name) << int(type);
    }
}

void PX4ParameterMetaDataTest::builtInFileCoversStation()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    // Each row loads the file into a reader of its own, so rows do not depend on each other.
    PX4ParameterMetaData metaData;
    metaData.loadParameterFactMetaDataFile(QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile));
    const FactMetaData *entry = metaData.metaDataByName().value(name);
    QVERIFY2(entry, qPrintable(name));
    QCOMPARE(int(entry->type()), type);
    QCOMPARE(entry->name(), name);
    QVERIFY(!entry->shortDescription().isEmpty());
    // Stricter than the reader, which also accepts parameters without a default; the names listed
    // here must have one.
    QVERIFY(entry->defaultValueAvailable());
}

void PX4ParameterMetaDataTest::fixtureParameters_data()
{
    // The values of a row are matched to the columns by position, and Qt Test asserts on a wrong
    // type. A new column therefore needs a value in each row, at the same place.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QString>("longDesc");
    QTest::addColumn<QVariant>("min");          // invalid: the type's own limit
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("defaultValue"); // invalid: no default
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("decimals");          // as set, -1 when not
    QTest::addColumn<double>("increment");      // NaN when not set
    QTest::addColumn<QString>("flags");         // r reboot, o read-only, v volatile
    QTest::addColumn<QStringList>("enumStrings");
    QTest::addColumn<QVariantList>("enumValues");
    QTest::addColumn<QStringList>("bitmaskStrings");
    QTest::addColumn<QVariantList>("bitmaskValues");

    // Plain int constants, because the type column is int and the enumerator itself would not
    // match it.
    const int i32 = FactMetaData::valueTypeInt32;
    const int f32 = FactMetaData::valueTypeFloat;
    // Marks an increment that is not set. NaN is unequal to itself, so the test has to ask
    // std::isnan() instead of comparing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A default-constructed QVariant is invalid, which is how the rows say "not given" for a limit
    // or default. A 0 would be a real value.
    const QVariant none;
    const QString standard = QStringLiteral("Standard");

    // The name occurs twice in the fixture. The first occurrence wins whole, and the second leaves
    // only the duplicate message that fixtureMessages() counts.
    QTest::newRow("first parameter keeps its elements, a later duplicate changes nothing")
        << "FIRST_PARAM" << i32 << "First" << standard << "First parameter" << "" << QVariant(1) << QVariant(10)
        << QVariant(7) << "m" << -1 << nan << "r" << QStringList({"One", "Seven"}) << QVariantList({1, 7})
        << QStringList() << QVariantList();
    // Line feeds in the long description come out as single spaces, so the text reads as one line.
    QTest::newRow("every detail, line feeds in descriptions")
        << "RANGE_FLOAT" << f32 << "First" << "Developer" << "Short description" << "Line one line two line three"
        << QVariant(-1.5) << QVariant(2.5) << QVariant(0.5) << "m/s" << 3 << 0.25 << "r" << QStringList()
        << QVariantList() << QStringList() << QVariantList();
    QTest::newRow("reboot_required false") << "REBOOT_FALSE" << i32 << "First" << standard << "" << "" << none << none
                                           << QVariant(0) << "" << -1 << nan << "" << QStringList() << QVariantList()
                                           << QStringList() << QVariantList();
    // The word yes leaves the flag off just as false does: both rows expect no flags.
    QTest::newRow("reboot_required yes") << "REBOOT_YES" << i32 << "First" << standard << "" << "" << none << none
                                         << QVariant(0) << "" << -1 << nan << "" << QStringList() << QVariantList()
                                         << QStringList() << QVariantList();
    // The default 5 lies below the limits 10 to 20, yet it is kept as it is and not moved to 10.
    // The conflict shows only as a message, which has its own row in fixtureMessages_data().
    QTest::newRow("default below a later min stays") << "DEFAULT_BELOW_MIN" << i32 << "First" << standard << "" << ""
                                                     << QVariant(10) << QVariant(20) << QVariant(5) << "" << -1 << nan
                                                     << "" << QStringList() << QVariantList() << QStringList()
                                                     << QVariantList();
    // Min, max, default, decimals and increment are all unreadable here, and each falls back to
    // its unset state without affecting the others. Of the enumeration only the entry with code 1
    // is left.
    QTest::newRow("bad items are left out, unknown elements skipped whole")
        << "BAD_DETAILS" << i32 << "First" << standard << "Bad details" << "" << none << none << none << "" << -1 << nan
        << "" << QStringList({"One"}) << QVariantList({1}) << QStringList() << QVariantList();
    // The limits are 0 to 5 and inclusive: the value 5 stays, while 6 is dropped and reported.
    QTest::newRow("enum value outside the limits") << "ENUM_OUTSIDE" << i32 << "First" << standard << "" << ""
                                                   << QVariant(0) << QVariant(5) << none << "" << -1 << nan << ""
                                                   << QStringList({"Five"}) << QVariantList({5}) << QStringList()
                                                   << QVariantList();
    QTest::newRow("boolean element") << "BOOL_CHILD" << i32 << "Second" << standard << "Boolean element" << "" << none
                                     << none << QVariant(1) << "" << -1 << nan << ""
                                     << QStringList({"Enabled", "Disabled"}) << QVariantList({1, 0}) << QStringList()
                                     << QVariantList();
    // Only the boolean element makes Enabled and Disabled entries; the attribute alone leaves the
    // enumeration empty.
    QTest::newRow("boolean attribute adds nothing")
        << "BOOL_ATTR" << i32 << "Second" << standard << "Boolean attribute only" << "" << none << none << QVariant(1)
        << "" << -1 << nan << "" << QStringList() << QVariantList() << QStringList() << QVariantList();
    // Bits 0, 3 and 30 give the masks 1, 8 and 1073741824. Bit 31 would already be the sign bit of
    // an INT32; it and bit 256 are dropped with a message each.
    QTest::newRow("bits 0 to 30, larger ones left out")
        << "BITS" << i32 << "Second" << standard << "" << "" << none << none << QVariant(0) << "" << -1 << nan << ""
        << QStringList() << QVariantList() << QStringList({"Bit zero", "Bit three", "Bit thirty"})
        << QVariantList({1, 8, 1 << 30});
    // An empty category falls back to Standard. The order of the letters in the flags does not
    // matter, as the test looks for each one separately.
    QTest::newRow("volatile, empty category") << "CAL_VOLATILE" << i32 << "Second" << standard << "Set by the vehicle"
                                              << "" << none << none << QVariant(0) << "" << -1 << nan << "ov"
                                              << QStringList() << QVariantList() << QStringList() << QVariantList();
    // Read-only without volatile is a valid combination, while a volatile entry is expected to be
    // read-only as well.
    QTest::newRow("read-only") << "READ_ONLY" << f32 << "Second" << standard << "" << "" << none << none
                               << QVariant(1.5) << "" << -1 << nan << "o" << QStringList() << QVariantList()
                               << QStringList() << QVariantList();
    QTest::newRow("flags in other letter case are off")
        << "FLAG_CASE" << i32 << "Second" << standard << "" << "" << none << none << none << "" << -1 << nan << ""
        << QStringList() << QVariantList() << QStringList() << QVariantList();
    // While a duplicate is skipped its details are ignored; this parameter proves that reading
    // them resumes afterwards. Its max of 3 must therefore arrive.
    QTest::newRow("details read again after a duplicate, type in lower case")
        << "AFTER_DUPLICATE" << f32 << "Second" << standard << "After the duplicate" << "" << none << QVariant(3.0)
        << none << "" << -1 << nan << "" << QStringList() << QVariantList() << QStringList() << QVariantList();
}

void PX4ParameterMetaDataTest::fixtureParameters()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, group);
    QFETCH(QString, category);
    QFETCH(QString, shortDesc);
    QFETCH(QString, longDesc);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, units);
    QFETCH(int, decimals);
    QFETCH(double, increment);
    QFETCH(QString, flags);
    QFETCH(QStringList, enumStrings);
    QFETCH(QVariantList, enumValues);
    QFETCH(QStringList, bitmaskStrings);
    QFETCH(QVariantList, bitmaskValues);

    // The number of distinct names in the fixture, equal to the number of rows here. A parameter
    // added to the fixture changes it and needs a row of its own; an entry made on request for an
    // unknown name would change it too.
    QCOMPARE(_fixture.metaDataByName().size(), 14);
    const FactMetaData *metaData = _fixture.metaDataByName().value(name);
    QVERIFY(metaData);
    // The reader owns its entries as QObject children and deletes them with itself, so a pointer
    // to one must not outlive the reader.
    QCOMPARE(metaData->parent(), &_fixture);
    QCOMPARE(metaData->name(), name);
    QCOMPARE(int(metaData->type()), type);
    QCOMPARE(metaData->group(), group);
    QCOMPARE(metaData->category(), category);
    QCOMPARE(metaData->shortDescription(), shortDesc);
    QCOMPARE(metaData->longDescription(), longDesc);
    const auto valueType = FactMetaData::ValueType_t(type);
    // An invalid expected limit stands for the widest one of the type, so the reader must fill in
    // limits the file leaves out.
    QVERIFY2(ZvtTest::sameNumber(min.isValid() ? min : FactMetaData::minForType(valueType), metaData->rawMin()),
             qPrintable(metaData->rawMin().toString()));
    QVERIFY2(ZvtTest::sameNumber(max.isValid() ? max : FactMetaData::maxForType(valueType), metaData->rawMax()),
             qPrintable(metaData->rawMax().toString()));
    QCOMPARE(metaData->defaultValueAvailable(), defaultValue.isValid());
    // The default is compared only where one exists; without one, rawDefaultValue() is not looked
    // at.
    if (defaultValue.isValid()) {
        QVERIFY(ZvtTest::sameNumber(defaultValue, metaData->rawDefaultValue()));
    }
    QCOMPARE(metaData->rawUnits(), units);
    QCOMPARE(metaData->rawDecimalPlaces(), decimals);
    if (std::isnan(increment)) {
        QVERIFY(std::isnan(metaData->rawIncrement()));
    } else {
        QCOMPARE(metaData->rawIncrement(), increment);
    }
    QCOMPARE(metaData->vehicleRebootRequired(), flags.contains(QLatin1Char('r')));
    QCOMPARE(metaData->readOnly(), flags.contains(QLatin1Char('o')));
    QCOMPARE(metaData->volatileValue(), flags.contains(QLatin1Char('v')));
    QCOMPARE(metaData->enumStrings(), enumStrings);
    // Comes before the loop because the loop indexes both lists: on a difference QCOMPARE leaves
    // the function.
    QCOMPARE(metaData->enumValues().size(), enumValues.size());
    for (qsizetype i = 0; i < enumValues.size(); i++) {
        QVERIFY(ZvtTest::sameNumber(enumValues[i], metaData->enumValues()[i]));
        // Equal numbers are not enough: the enumeration value must also have the same type as the
        // limits, so an integer stored for a float parameter would fail.
        QCOMPARE(metaData->enumValues()[i].metaType(), metaData->rawMax().metaType());
    }
    QCOMPARE(metaData->bitmaskStrings(), bitmaskStrings);
    QCOMPARE(metaData->bitmaskValues().size(), bitmaskValues.size());
    for (qsizetype i = 0; i < bitmaskValues.size(); i++) {
        QVERIFY(ZvtTest::sameNumber(bitmaskValues[i], metaData->bitmaskValues()[i]));
    }
}

// Each row asks how many fixture messages contain both text and about. The count is exact, so a
// message logged twice fails as much as one that is absent.
void PX4ParameterMetaDataTest::fixtureMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("about");
    QTest::addColumn<int>("count");

    QTest::newRow("default outside the limits at the end of its parameter")
        << "PX4ParameterMetaDataLog: Invalid default value, name: \"DEFAULT_BELOW_MIN\"" << "" << 1;
    QTest::newRow("default that is no number") << "Invalid default value, name: \"BAD_DETAILS\"" << "abc" << 1;
    QTest::newRow("min") << "Invalid min value, name: \"BAD_DETAILS\"" << " min: \"x\"" << 1;
    // 1e99 is a readable number but far above 2147483647, the largest INT32, so it is refused like
    // text that is no number.
    QTest::newRow("max beyond the type") << "Invalid max value, name: \"BAD_DETAILS\"" << "1e99" << 1;
    QTest::newRow("decimals") << "Invalid decimals value, name: \"BAD_DETAILS\"" << "error: invalid number" << 1;
    QTest::newRow("increment") << "Invalid value for increment, name: \"BAD_DETAILS\"" << "fast" << 1;
    // Two entries of this parameter have an unusable code and each is reported, hence 2.
    QTest::newRow("enum codes") << "Invalid enum value, name: \"BAD_DETAILS\"" << "" << 2;
    QTest::newRow("enum outside the limits") << "Invalid enum value, name: \"ENUM_OUTSIDE\"" << "\"6\"" << 1;
    QTest::newRow("bit 31") << "Invalid value for bitmask, bit: 31" << "" << 1;
    QTest::newRow("bit 256") << "Invalid value for bitmask, bit: 256" << "" << 1;
    QTest::newRow("duplicate") << "PX4ParameterMetaDataLog: Duplicate parameter found: \"FIRST_PARAM\"" << "" << 1;
    QTest::newRow("unknown element") << "Unknown element in XML:" << "unknown_thing" << 1;
    // Bad values must not count as bad XML: this message ends a load, whereas the fixture has to
    // be read to its end.
    QTest::newRow("nothing badly formed") << "Badly formed XML" << "" << 0;
    // Logged for a min of 1 as it is read. A count of 1 means that the first parameter's elements
    // were reached.
    QTest::newRow("the first parameter's elements are read") << "Min: \"1\"" << "" << 1;
}

void PX4ParameterMetaDataTest::fixtureMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, about);
    QFETCH(int, count);
    // The second filter works on the result of the first, so both texts have to occur in the same
    // message.
    const QStringList found = ZvtTest::matching(ZvtTest::matching(_fixtureMessages, text), about);
    QVERIFY2(found.size() == count, qPrintable(found.join(QLatin1Char('\n'))));
}

void PX4ParameterMetaDataTest::structure_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Compared with the keys of a QMap, which come sorted, so the names have to be listed in
    // ascending order.
    QTest::addColumn<QStringList>("names");

    const QByteArray paramA = "<parameter name=\"A\" type=\"INT32\"><short_desc>a</short_desc></parameter>\n";
    const QByteArray paramB = "<parameter name=\"B\" type=\"FLOAT\"><min>0</min></parameter>\n";
    const QByteArray groupAB = "<group name=\"G\">" + paramA + paramB + "</group>\n";

    QTest::newRow("whole file") << kHeader + groupAB + "</parameters>" << "" << QStringList({"A", "B"});
    // The stamp has to be at least 3. An older one ends the load before any parameter is read.
    QTest::newRow("version stamp 2")
        << "<parameters><version>2</version>" + groupAB + "</parameters>"
        << "default: Parameter version stamp too old, skipping load. Found: 2" << QStringList();
    QTest::newRow("version stamp with a two-digit minor")
        << "<parameters><version>3.10</version>" + groupAB + "</parameters>" << "" << QStringList({"A", "B"});
    // The message reports 2 for a stamp of 2.10: only the part before the point counts, which is
    // also why 3.10 passes above.
    QTest::newRow("version stamp 2.10 is older than 3")
        << "<parameters><version>2.10</version>" + groupAB + "</parameters>"
        << "Parameter version stamp too old, skipping load. Found: 2" << QStringList();
    QTest::newRow("version stamp not a number")
        << "<parameters><version>three</version>" + groupAB + "</parameters>" << "default: Badly formed XML"
        << QStringList();
    // The stamp has to come before the first group, and its absence has a message of its own
    // rather than the one for bad XML.
    QTest::newRow("no version stamp") << "<parameters>" + groupAB + "</parameters>"
                                      << "default: Parameter version stamp not found, skipping load" << QStringList();
    QTest::newRow("version outside parameters") << QByteArray("<version>3</version>") << "Badly formed XML" << QStringList();
    QTest::newRow("parameters twice") << kHeader + "<parameters>" + groupAB + "</parameters></parameters>"
                                      << "Badly formed XML" << QStringList();
    QTest::newRow("parameter outside a group") << kHeader + paramA + "</parameters>" << "Badly formed XML"
                                               << QStringList();
    // An element in the wrong place ends the load at that point: A, read before it, stays, and B
    // behind it is never reached. The other rows that expect only A follow the same rule.
    QTest::newRow("short_desc outside a parameter")
        << kHeader + "<group name=\"G\">" + paramA + "<short_desc>x</short_desc>" + paramB + "</group></parameters>"
        << "Badly formed XML" << QStringList({"A"});
    QTest::newRow("group without a name") << kHeader + "<group>" + paramA + "</group></parameters>"
                                          << "Badly formed XML" << QStringList();
    QTest::newRow("parameter without a type")
        << kHeader + "<group name=\"G\">" + paramA + "<parameter name=\"C\"/>" + paramB + "</group></parameters>"
        << "Badly formed XML" << QStringList({"A"});
    // The load ends as it does for a missing type, but the message names the type and the
    // parameter. C gets no entry.
    QTest::newRow("unknown type stops the load")
        << kHeader + "<group name=\"G\">" + paramA + "<parameter name=\"C\" type=\"INT99\"/>" + paramB
               + "</group></parameters>"
        << "default: Parameter meta data with bad type: \"INT99\"  name: \"C\"" << QStringList({"A"});
    // B is in the result although its min is cut off: the entry exists once the start tag has been
    // read, before its details.
    QTest::newRow("truncated keeps what was read")
        << kHeader + "<group name=\"G\">" + paramA + "<parameter name=\"B\" type=\"FLOAT\"><min>0</mi"
        << "default: Badly formed XML" << QStringList({"A", "B"});
    QTest::newRow("mismatched tags") << kHeader + "<group name=\"G\">" + paramA + "</grop></parameters>"
                                     << "Badly formed XML" << QStringList({"A"});
    QTest::newRow("not XML") << QByteArray("PARAM A 1\n") << "Badly formed XML" << QStringList();
    QTest::newRow("empty file") << QByteArray() << "Badly formed XML" << QStringList();
    // Each entity repeats the one before it 16 times, starting from 16 characters, so the last
    // would expand to 16^6 = 16777216 characters. The XML reader's expansion limit has to stop
    // that with an error. A stays, as its start tag was read before. The declaration line is cut
    // from the common header because this text already begins with one.
    QTest::newRow("entity expansion bomb")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>\n")
               + kHeader.mid(kHeader.indexOf('\n') + 1)
               + "<group name=\"G\"><parameter name=\"A\" type=\"INT32\"><short_desc>&f;</short_desc>"
               + "</parameter></group></parameters>"
        << "Badly formed XML" << QStringList({"A"});
}

void PX4ParameterMetaDataTest::structure()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    QFETCH(QStringList, names);

    const QString path = _writeFile(QStringLiteral("structure.xml"), xml);
    QVERIFY(!path.isEmpty());
    // A fresh reader for each row, since a second load into the same one is refused.
    PX4ParameterMetaData metaData;
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    metaData.loadParameterFactMetaDataFile(path);
    // Compares the exact list, so both a missing name and one too many fail; the messages of the
    // load are printed as the likely explanation.
    QVERIFY2(metaData.metaDataByName().keys() == names, qPrintable(log.messages().join(QLatin1Char('\n'))));
    // A row without a message demands a load free of warnings. Otherwise the text is looked for
    // among messages of all levels, and others may accompany it.
    if (message.isEmpty()) {
        QCOMPARE(log.warnings(), QStringList());
    } else {
        QVERIFY2(!ZvtTest::matching(log.messages(), message).isEmpty(), qPrintable(log.messages().join(QLatin1Char('\n'))));
    }
    // A parameter the load did not reach still gets metadata.
    FactMetaData *generic = metaData.metaDataForFact(QStringLiteral("NOT_LOADED"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeInt32);
    QVERIFY(generic);
    QCOMPARE(generic->type(), FactMetaData::valueTypeInt32);
}

void PX4ParameterMetaDataTest::fileProblems()
{
    {
        PX4ParameterMetaData metaData;
        ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
        // This name must not be written by any test that shares the directory; versionInfo()
        // relies on its absence too.
        metaData.loadParameterFactMetaDataFile(_dir.filePath(QStringLiteral("missing.xml")));
        QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("default: Internal error: metaDataFile mission")).size(), 1);
        QVERIFY(metaData.metaDataByName().isEmpty());
    }
    {
        // A directory exists but does not open as a file, so it gets past the check for a missing
        // file and reaches the second error.
        const QString directory = _dir.filePath(QStringLiteral("a-directory.xml"));
        QVERIFY(QDir().mkpath(directory));
        PX4ParameterMetaData metaData;
        ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
        metaData.loadParameterFactMetaDataFile(directory);
        QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("default: Internal error: Unable to open parameter file:")).size(), 1);
        QVERIFY(metaData.metaDataByName().isEmpty());
    }
}

void PX4ParameterMetaDataTest::loadTwice()
{
    // A failed write needs no check of its own here: without the file there is no entry A, and the
    // test stops at the check of that pointer.
    const QString path = _writeFile(QStringLiteral("twice.xml"),
                                    kHeader + "<group name=\"G\"><parameter name=\"A\" type=\"INT32\"/></group></parameters>");
    PX4ParameterMetaData metaData;
    QVERIFY(!metaData.loaded());
    metaData.loadParameterFactMetaDataFile(path);
    QVERIFY(metaData.loaded());
    const FactMetaData *first = metaData.metaDataByName().value(QStringLiteral("A"));
    QVERIFY(first);

    // Starts after the first load, so the list holds only what the second attempt logs.
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    metaData.loadParameterFactMetaDataFile(QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile));
    QCOMPARE(log.warnings(), QStringList({QStringLiteral("default: Internal error: parameter meta data loaded more than once")}));
    QCOMPARE(metaData.metaDataByName().keys(), QStringList({QStringLiteral("A")}));
    // The same pointer and not merely an equal entry: a refused load must leave the entries alone,
    // as others may already hold pointers to them.
    QCOMPARE(metaData.metaDataByName().value(QStringLiteral("A")), first);
}

void PX4ParameterMetaDataTest::genericMetaData()
{
    // The caller asks for a double, but a name that the file describes keeps the type from the
    // file, here INT32.
    FactMetaData *known = _fixture.metaDataForFact(QStringLiteral("FIRST_PARAM"), MAV_TYPE_FIXED_WING, FactMetaData::valueTypeDouble);
    QCOMPARE(known, _fixture.metaDataByName().value(QStringLiteral("FIRST_PARAM")));
    QCOMPARE(known->type(), FactMetaData::valueTypeInt32);

    PX4ParameterMetaData metaData;
    FactMetaData *generic = metaData.metaDataForFact(QStringLiteral("MOT_SPIN_MIN"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat);
    QVERIFY(generic);
    QCOMPARE(generic->parent(), &metaData);
    QCOMPARE(generic->type(), FactMetaData::valueTypeFloat);
    // The first request settles the type: asking again with INT8 returns the float entry made
    // before. Generic entries go into the same map as loaded ones, as the size of 1 below shows.
    QCOMPARE(metaData.metaDataForFact(QStringLiteral("MOT_SPIN_MIN"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeInt8), generic);
    QCOMPARE(metaData.metaDataByName().size(), 1);
}

void PX4ParameterMetaDataTest::versionInfo_data()
{
    QTest::addColumn<QString>("file"); // a resource, or a file of the bytes below
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QStringList>("problems");

    // The path of the built-in resource is given, so an override file from another test would
    // change the result; cleanup() prevents that.
    QTest::newRow("built-in file") << QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile) << QByteArray() << 1
                                   << 15 << QStringList();
    // The minor number is the integer 10. Read as a decimal fraction, 1.10 would turn into 1.1.
    QTest::newRow("two-digit minor") << ":/unittest/PX4/Parameters.xml" << QByteArray() << 1 << 10 << QStringList();
    // The two elements may come in either order, and white space around a number is ignored.
    QTest::newRow("minor first, white space")
        << "" << QByteArray("<parameters><parameter_version_minor> 12\n</parameter_version_minor>"
                            "<parameter_version_major>2</parameter_version_major></parameters>")
        << 2 << 12 << QStringList();
    QTest::newRow("missing file") << "missing" << QByteArray() << -1 << -1 << QStringList({"Does not exist. error: "});
    // The text 1.15 is no XML, so neither element is found. Three warnings are expected in exactly
    // this order: the XML error, then the missing major, then the missing minor.
    QTest::newRow("not XML") << "" << QByteArray("1.15") << -1 << -1
                             << QStringList({"Badly formed XML. error: ", "parameter_version_major is missing",
                                             "parameter_version_minor tag is missing"});
    QTest::newRow("no major") << "" << QByteArray("<parameters><parameter_version_minor>3</parameter_version_minor></parameters>")
                              << -1 << 3 << QStringList({"parameter_version_major is missing"});
    // 1.5 is no integer and gives 0, while an element that is not there gives -1. Callers can tell
    // the two cases apart.
    QTest::newRow("minor not a number")
        << "" << QByteArray("<parameters><parameter_version_major>1</parameter_version_major>"
                            "<parameter_version_minor>1.5</parameter_version_minor></parameters>")
        << 1 << 0 << QStringList({"Unable to convert parameter_version_minor value to int. error: "});
    // The minor stays at -1 with no warning that it is missing: an unreadable major ends the read
    // before that check.
    QTest::newRow("major not a number")
        << "" << QByteArray("<parameters><parameter_version_major>one</parameter_version_major></parameters>") << 0 << -1
        << QStringList({"Unable to convert parameter_version_major value to int. error: "});
}

void PX4ParameterMetaDataTest::versionInfo()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, xml);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QStringList, problems);

    // Chooses the input: no name means the bytes of the row, the word missing means a path where
    // nothing exists, and anything else is used as a path directly.
    if (file.isEmpty()) {
        file = _writeFile(QStringLiteral("version.xml"), xml);
    } else if (file == QLatin1String("missing")) {
        file = _dir.filePath(QStringLiteral("missing.xml"));
    }
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    // 99 is not expected in any row, so a number the reader fails to set shows up.
    int foundMajor = 99;
    int foundMinor = 99;
    PX4ParameterMetaData::readVersionInfo(file, foundMajor, foundMinor);
    QCOMPARE(foundMajor, major);
    QCOMPARE(foundMinor, minor);
    const QStringList warnings = log.warnings();
    // The number of warnings is checked first, so the loop below can index both lists.
    QCOMPARE(warnings.size(), problems.size());
    for (qsizetype i = 0; i < problems.size(); i++) {
        // Warnings are compared in order and by their beginning only, since the text after it may
        // hold details of the error. Both arguments go in with one arg() call, so a percent sign
        // in the path is not taken for a place marker.
        QVERIFY2(warnings[i].startsWith(QStringLiteral("default: Internal Error: Parameter meta data file '%1'. %2").arg(file, problems[i])),
                 qPrintable(warnings[i]));
    }
}

void PX4ParameterMetaDataTest::overrideFile()
{
    const QString builtIn = QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile);
    const QString overridePath = PX4ParameterMetaData::overrideMetaDataFile();
    // The override belongs in the same directory as the settings file, under a fixed name.
    QCOMPARE(QFileInfo(overridePath).dir(), QFileInfo(ZvtAppServices::settingsFilePath()).dir());
    QCOMPARE(QFileInfo(overridePath).fileName(), QStringLiteral("PX4ParameterFactMetaData.xml"));

    // The test runs with a new home directory, where the settings directory may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(overridePath).path()));
    QFile file(overridePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Minor 16 and the name FROM_BUILD differ from the built-in content, which has minor 15, so
    // the results show which of the two files was read.
    file.write("<parameters><version>3</version><parameter_version_major>1</parameter_version_major>"
               "<parameter_version_minor>16</parameter_version_minor><group name=\"Built\">"
               "<parameter name=\"FROM_BUILD\" default=\"3\" type=\"INT32\"><max>9</max></parameter>"
               "</group></parameters>");
    // Closed before the reader opens it, as buffered bytes might otherwise not have reached the
    // disk.
    file.close();

    int major = 0;
    int minor = 0;
    PX4ParameterMetaData::readVersionInfo(builtIn, major, minor);
    QCOMPARE(major, 1);
    QCOMPARE(minor, 16);

    PX4ParameterMetaData metaData;
    // The caller still passes the built-in path; the reader itself turns to the override. The
    // built-in parameters are replaced and not merged, so FROM_BUILD is the only name.
    metaData.loadParameterFactMetaDataFile(builtIn);
    QCOMPARE(metaData.metaDataByName().keys(), QStringList({QStringLiteral("FROM_BUILD")}));
    QCOMPARE(metaData.metaDataByName().value(QStringLiteral("FROM_BUILD"))->rawMax().toInt(), 9);

    // Another file by name is read as it is.
    PX4ParameterMetaData fixture;
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    fixture.loadParameterFactMetaDataFile(QStringLiteral(":/unittest/PX4/Parameters.xml"));
    QVERIFY(fixture.metaDataByName().contains(QStringLiteral("FIRST_PARAM")));
}

void PX4ParameterMetaDataTest::malformedOverrideFile()
{
    const QString overridePath = PX4ParameterMetaData::overrideMetaDataFile();
    QVERIFY(QDir().mkpath(QFileInfo(overridePath).path()));
    QFile file(overridePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text ends inside the start tag of CUT, so that parameter gets no entry, while FROM_BUILD
    // is complete and stays. There is no parameter version either, and the override is used all
    // the same.
    file.write("<parameters><version>3</version><group name=\"Built\"><parameter name=\"FROM_BUILD\" type=\"INT32\">"
               "<min>0</min></parameter><parameter name=\"CUT\" ty");
    file.close();

    PX4ParameterMetaData metaData;
    ZvtTest::MessageLog log(QStringLiteral("PX4ParameterMetaDataLog,default"));
    metaData.loadParameterFactMetaDataFile(QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile));
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("default: Badly formed XML")).size(), 1);
    // A damaged override does not bring the built-in file back: none of its names appear.
    QCOMPARE(metaData.metaDataByName().keys(), QStringList({QStringLiteral("FROM_BUILD")}));

    // The parameters run on generic metadata.
    FactMetaData *sysId = metaData.metaDataForFact(QStringLiteral("MAV_SYS_ID"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeInt32);
    QVERIFY(sysId);
    QCOMPARE(sysId->type(), FactMetaData::valueTypeInt32);
    // Tells the generic entry from the built-in one, which has a default of 1 according to
    // builtInFile().
    QVERIFY(!sysId->defaultValueAvailable());
}

// Every parameter of the file, with its group, type, default and all its values (but those outside the
// parameter's own limits) and bits.
void PX4ParameterMetaDataTest::buildFileWhole()
{
    // Uses the reader that initTestCase() loaded and judges it against an independent parse of the
    // same file.
    QVERIFY(_buildFile.loaded());
    QCOMPARE(_buildFileWarnings, QStringList());
    const QMap<QString, BuildFileParameter> expected = readBuildFile();
    // Also protects the comparisons below: if the file could not be opened, both sides might be
    // empty and agree.
    QCOMPARE(expected.size(), 969);
    QCOMPARE(_buildFile.metaDataByName().keys(), expected.keys());
    QSet<QString> groups;
    int leftOut = 0;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const FactMetaData *metaData = _buildFile.metaDataByName().value(it.key());
        QVERIFY2(metaData, qPrintable(it.key()));
        QCOMPARE(metaData->name(), it.key());
        QCOMPARE(metaData->group(), it->group);
        // Starts as true, so the check passes only if stringToType() clears it for a type it
        // knows.
        bool unknownType = true;
        QCOMPARE(metaData->type(), FactMetaData::stringToType(it->type, unknownType));
        QVERIFY(!unknownType);
        QVERIFY2(ZvtTest::sameNumber(metaData->rawDefaultValue(), QVariant(it->defaultValue.toDouble())), qPrintable(it.key()));
        // A boolean adds two entries to the values within the limits. BAT_N_CELLS has 16 values
        // and no limits, which gives 16; COM_ARM_WO_GPS has no values but is a boolean, which
        // gives 0 + 2 = 2.
        QCOMPARE(metaData->enumValues().size(), it->valuesWithinLimits() + (it->boolean ? 2 : 0));
        // Sums up the values dropped in the whole file, so that the loss is a known number and not
        // just accepted for each parameter.
        leftOut += int(it->values.size()) - it->valuesWithinLimits();
        QCOMPARE(metaData->bitmaskValues().size(), it->bits);
        groups.insert(it->group);
    }
    QCOMPARE(groups.size(), 36);
    // SENS_EN_SF0X and SYS_COMPANION each name a value beyond their own maximum.
    QCOMPARE(leftOut, 2);
}

void PX4ParameterMetaDataTest::buildFileParameters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QVariant>("min"); // invalid: the type's own limit
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("decimals"); // as set, -1 when not
    QTest::addColumn<double>("increment"); // NaN when not set
    QTest::addColumn<bool>("rebootRequired");
    QTest::addColumn<Values>("someValues"); // value and description, of enum or bitmask
    QTest::addColumn<int>("enumCount");
    QTest::addColumn<int>("bitCount");

    const int i32 = FactMetaData::valueTypeInt32;
    const int f32 = FactMetaData::valueTypeFloat;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant none;
    // The values are out of order on purpose of the lookup: the test finds each by its text, so a
    // row may name a few of the 16 in any order.
    QTest::newRow("BAT_N_CELLS values") << "BAT_N_CELLS" << i32 << "Battery Calibration" << "Number of cells" << none << none
                                        << QVariant(0) << "S" << -1 << nan << true
                                        << Values{{11, "11S Battery"}, {0, "Unconfigured"}, {8, "8S Battery"}} << 16 << 0;
    QTest::newRow("BAT_V_EMPTY reboot required")
        << "BAT_V_EMPTY" << f32 << "Battery Calibration" << "Empty cell voltage (5C load)" << none << none
        << QVariant(3.4) << "V" << 2 << 0.01 << true << Values{} << 0 << 0;
    QTest::newRow("TRIG_INTERVAL unit and decimals")
        << "TRIG_INTERVAL" << f32 << "Camera trigger" << "Camera trigger interval" << QVariant(4.0) << QVariant(10000.0)
        << QVariant(40.0) << "ms" << 1 << nan << false << Values{} << 0 << 0;
    // Nine bits, 0 to 8, give masks from 1 to 256 and together the max of 511. The default 21 is
    // 16 + 4 + 1, so bits 0, 2 and 4 are set.
    QTest::newRow("EKF2_GPS_CHECK bitmask")
        << "EKF2_GPS_CHECK" << i32 << "EKF2" << "Integer bitmask controlling GPS checks" << QVariant(0) << QVariant(511)
        << QVariant(21) << "" << -1 << nan << false
        << Values{{1, "Min sat count (EKF2_REQ_NSATS)"}, {1 << 8, "Max vertical velocity discrepancy (EKF2_REQ_VDRIFT)"}}
        << 0 << 9;
    // No value elements are named for a boolean; the two entries expected here are the ones the
    // reader makes for it.
    QTest::newRow("COM_ARM_WO_GPS boolean")
        << "COM_ARM_WO_GPS" << i32 << "Commander" << "Allow arming without GPS" << none << none << QVariant(1) << "" << -1
        << nan << false << Values{{1, "Enabled"}, {0, "Disabled"}} << 2 << 0;
    QTest::newRow("first parameter of the file")
        << "ctl_bw" << i32 << "UAVCAN Motor Parameters" << "Speed controller bandwidth" << QVariant(10) << QVariant(250)
        << QVariant(75) << "Hertz" << -1 << nan << false << Values{} << 0 << 0;
}

// Spot checks of the file as the parameter editor shows it.
void PX4ParameterMetaDataTest::buildFileParameters()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, group);
    QFETCH(QString, shortDesc);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, units);
    QFETCH(int, decimals);
    QFETCH(double, increment);
    QFETCH(bool, rebootRequired);
    QFETCH(Values, someValues);
    QFETCH(int, enumCount);
    QFETCH(int, bitCount);

    // For a name the file describes, this returns the loaded entry and adds nothing to the shared
    // reader; the next line checks that it is the same object.
    FactMetaData *metaData = _buildFile.metaDataForFact(name, MAV_TYPE_QUADROTOR, FactMetaData::ValueType_t(type));
    QCOMPARE(_buildFile.metaDataByName().value(name), metaData);
    const auto valueType = FactMetaData::ValueType_t(type);
    QCOMPARE(metaData->type(), valueType);
    QCOMPARE(metaData->group(), group);
    QCOMPARE(metaData->category(), QStringLiteral("Standard"));
    QCOMPARE(metaData->shortDescription(), shortDesc);
    QVERIFY(!metaData->longDescription().isEmpty());
    QVERIFY2(ZvtTest::sameNumber(min.isValid() ? min : FactMetaData::minForType(valueType), metaData->rawMin()),
             qPrintable(metaData->rawMin().toString()));
    QVERIFY2(ZvtTest::sameNumber(max.isValid() ? max : FactMetaData::maxForType(valueType), metaData->rawMax()),
             qPrintable(metaData->rawMax().toString()));
    QVERIFY(ZvtTest::sameNumber(defaultValue, metaData->rawDefaultValue()));
    QCOMPARE(metaData->rawUnits(), units);
    QCOMPARE(metaData->rawDecimalPlaces(), decimals);
    if (std::isnan(increment)) {
        QVERIFY(std::isnan(metaData->rawIncrement()));
    } else {
        // Differences below 1e-9 pass, as an increment such as 0.01 has no exact binary form.
        QVERIFY(std::fabs(metaData->rawIncrement() - increment) < 1e-9);
    }
    QCOMPARE(metaData->vehicleRebootRequired(), rebootRequired);
    QVERIFY(!metaData->readOnly());
    QCOMPARE(metaData->enumValues().size(), enumCount);
    QCOMPARE(metaData->bitmaskValues().size(), bitCount);
    for (const auto &[value, text] : someValues) {
        // A row describes either an enumeration or a bit mask, and a bit count above 0 selects the
        // mask lists. Rows without values skip the loop.
        const QStringList &texts = bitCount > 0 ? metaData->bitmaskStrings() : metaData->enumStrings();
        const QVariantList &values = bitCount > 0 ? metaData->bitmaskValues() : metaData->enumValues();
        const qsizetype index = texts.indexOf(text);
        QVERIFY2(index >= 0, qPrintable(text));
        // Texts and values are parallel lists: the position of a text is also the position of its
        // value.
        QCOMPARE(values[index].toInt(), value);
    }
}

int main(int argc, char *argv[])
{
    // Declared first and therefore destroyed last, so the directory outlives the application and
    // the test that use it.
    QTemporaryDir home;
    // Home directory and test mode are set before the application is constructed, so that paths
    // settled at that time already lie in the test's own area. Set later, the override file could
    // be written to, and removed from, the real settings directory.
    ZvtTest::useHome(home.path());
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    PX4ParameterMetaDataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PX4ParameterMetaDataTest.moc"
