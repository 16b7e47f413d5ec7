/*
 * Checks which parameter description file is picked for a vehicle and version, and what is then
 * written into a list of parameter records. The file choice is tested twice: through the search
 * function's return value, and through the debug message logged when a file is really loaded. The
 * remaining tests pass small record lists through applyAPMMetaData or applyPX4MetaData, which
 * change the list in place, and read the added keys back. Expected texts and versions come from
 * the resources built into the program, so replacing those files can change the results.
 */
#include "LogViewerParamMetaData.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// The log viewer's parameter documentation: the file chosen per family and version from the built-in resources,
// and the keys written into the parameter records of ArduPilot and PX4 logs.
class LogViewerParamMetaDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs each function with the one of the same name ending in _data and runs it once
    // per row.
    void fileChoice_data();
    void fileChoice();
    void loadedFile_data();
    void loadedFile();
    void unknownVehicleType();
    void familySection_data();
    void familySection();
    void px4();
    void integerWithoutIsFloat();
};

namespace {

// Makes a record with its type stated; integerWithoutIsFloat builds its maps by hand because it
// needs records that lack the "isFloat" key.
QVariantMap parameter(const QString &name, const QVariant &value, bool isFloat)
{
    return {{"name", name}, {"value", value}, {"isFloat", isFloat}};
}

QString apmFile(const QString &family, const QString &version)
{
    return QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.%2.xml").arg(family, version);
}

} // namespace

void LogViewerParamMetaDataTest::initTestCase()
{
    // Must run before the other tests: loadedFile and unknownVehicleType expect debug messages,
    // and an expected message that never arrives fails the test. With the category switched off,
    // both would fail.
    QLoggingCategory::setFilterRules(QStringLiteral("AnalyzeView.LogViewerParamMetaData.debug=true"));
}

void LogViewerParamMetaDataTest::fileChoice_data()
{
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("expected");
    // A version with its own file gets that file. Otherwise the search goes down: sub 4.4 ends at
    // 4.1, although a 4.8 file exists. When the search drops to a lower major, the minor may be
    // higher than the one asked for, so sub 5.1 gives 4.8.
    QTest::newRow("copter 4.5") << "ArduCopter" << 4 << 5 << apmFile("Copter", "4.5");
    QTest::newRow("copter 4.9 -> 4.8") << "ArduCopter" << 4 << 9 << apmFile("Copter", "4.8");
    QTest::newRow("rover 4.3 -> 4.2") << "ArduRover" << 4 << 3 << apmFile("Rover", "4.2");
    QTest::newRow("sub 4.4 -> 4.1") << "ArduSub" << 4 << 4 << apmFile("Sub", "4.1");
    QTest::newRow("sub 5.1 -> 4.8") << "ArduSub" << 5 << 1 << apmFile("Sub", "4.8");
    QTest::newRow("plane 4.0") << "ArduPlane" << 4 << 0 << apmFile("Plane", "4.0");
    QTest::newRow("plane 5.0 -> 4.0") << "ArduPlane" << 5 << 0 << apmFile("Plane", "4.0");
    QTest::newRow("copter 9.99 -> 4.8") << "ArduCopter" << 9 << 99 << apmFile("Copter", "4.8");
}

void LogViewerParamMetaDataTest::fileChoice()
{
    QFETCH(QString, vehicle);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, expected);
    // The prefix links the vehicle name of the log, such as "ArduCopter", to the family name in
    // the file name, such as "Copter".
    const QString prefix = LogViewerParamMetaData::apmFilePrefix(vehicle);
    QCOMPARE(LogViewerParamMetaData::findAPMMetaDataFile(prefix, major, minor), expected);
    // A family without files gives an empty string for every version in the table, not the file of
    // another family.
    QVERIFY(LogViewerParamMetaData::findAPMMetaDataFile(QStringLiteral("Tracker"), major, minor).isEmpty());
}

void LogViewerParamMetaDataTest::loadedFile_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("4.5") << 4 << 5 << apmFile("Copter", "4.5");
    // Without a version, given as -1 and -1, the newest file is taken.
    QTest::newRow("no version") << -1 << -1 << apmFile("Copter", "4.8");
    // Below 4.0 the search starts at 9.6 and walks down to the newest 4.x file; 3.x files are never chosen.
    QTest::newRow("3.6 is searched from 9") << 3 << 6 << apmFile("Copter", "4.8");
}

void LogViewerParamMetaDataTest::loadedFile()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, expected);
    QVariantList parameters {parameter("ANGLE_MAX", 3000.0, true)};
    // The expectation has to be registered before the call that logs. The path is escaped because
    // its dots would otherwise match any character, and the anchors rule out a longer message.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Loading APM metadata: \"%1\"$")
                                                            .arg(QRegularExpression::escape(expected))));
    LogViewerParamMetaData::applyAPMMetaData(parameters, QStringLiteral("ArduCopter"), major, minor);
    // The message alone only shows that loading began; the added key shows that the file's content
    // reached the record.
    QVERIFY(parameters.constFirst().toMap().contains("shortDescription"));
}

void LogViewerParamMetaDataTest::unknownVehicleType()
{
    const QVariantList original {parameter("ANGLE_MAX", 3000.0, true)};
    QVariantList parameters = original;
    QTest::ignoreMessage(QtDebugMsg, "Unknown APM vehicle type: \"\"");
    // An empty vehicle name is reported with empty quotes and leaves the records exactly as they
    // were, with no keys added.
    LogViewerParamMetaData::applyAPMMetaData(parameters, QString(), 4, 5);
    QCOMPARE(parameters, original);

    // An empty list has to stay empty for both kinds of log, even with a valid vehicle name.
    QVariantList empty;
    LogViewerParamMetaData::applyAPMMetaData(empty, QStringLiteral("ArduCopter"), 4, 5);
    LogViewerParamMetaData::applyPX4MetaData(empty);
    QVERIFY(empty.isEmpty());
}

void LogViewerParamMetaDataTest::familySection_data()
{
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("units");
    QTest::newRow("plane") << "ArduPlane" << "AIRSPEED_MIN" << "Minimum Airspeed" << "m/s";
    QTest::newRow("copter") << "ArduCopter" << "SYSID_THISMAV" << "MAVLink system ID of this vehicle" << "";
}

// Each family's own section answers its vehicle-specific parameters.
void LogViewerParamMetaDataTest::familySection()
{
    QFETCH(QString, vehicle);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, units);
    // The second record is a name the metadata does not know, to show that it stays in place
    // behind the known one and is filled in as well.
    QVariantList parameters {parameter(name, 10.0, true), parameter("NOT_A_PARAMETER", 1, false)};
    LogViewerParamMetaData::applyAPMMetaData(parameters, vehicle, 4, 5);
    QCOMPARE(parameters.size(), 2);
    const QVariantMap known = parameters.at(0).toMap();
    QCOMPARE(known.value("name").toString(), name);
    QCOMPARE(known.value("value").toDouble(), 10.0);
    QCOMPARE(known.value("shortDescription").toString(), description);
    QCOMPARE(known.value("units").toString(), units);
    const QVariantMap unknown = parameters.at(1).toMap();
    QCOMPARE(unknown.value("name").toString(), QStringLiteral("NOT_A_PARAMETER"));
    // Reading a missing key also gives an empty string, so the empty units expected for the copter
    // row prove nothing by themselves. This loop tells an empty entry from an absent one, for the
    // known and the unknown name alike.
    for (const char *key : {"decimalPlaces", "units", "shortDescription", "enumStrings", "enumValues"}) {
        QVERIFY2(known.contains(key) && unknown.contains(key), key);
    }
}

void LogViewerParamMetaDataTest::px4()
{
    QVariantList parameters {parameter("MAV_SYS_ID", 1, false), parameter("MAV_COMP_ID", 1, false)};
    // PX4 records need neither a vehicle name nor a version.
    LogViewerParamMetaData::applyPX4MetaData(parameters);
    QCOMPARE(parameters.at(0).toMap().value("shortDescription").toString(), QStringLiteral("MAVLink system ID"));
    QCOMPARE(parameters.at(1).toMap().value("shortDescription").toString(), QStringLiteral("MAVLink component ID"));
}

// An entry without "isFloat" is looked up as a 32-bit integer, so its enumeration values are integers; a float
// entry gets doubles. Decimal places do not depend on the type: metadata without increment or decimal places
// gives 3 either way.
void LogViewerParamMetaDataTest::integerWithoutIsFloat()
{
    QVariantList parameters {QVariantMap {{"name", "FS_THR_ENABLE"}, {"value", 1}}, parameter("FS_THR_ENABLE", 1.0, true),
                             QVariantMap {{"name", "NOT_A_PARAMETER"}, {"value", 2}}};
    LogViewerParamMetaData::applyAPMMetaData(parameters, QStringLiteral("ArduCopter"), 4, 5);
    // Pairs of record index and expected value type: record 0 has no "isFloat", record 1 has it
    // set to true.
    const QList<std::pair<int, QMetaType::Type>> expected {{0, QMetaType::Int}, {1, QMetaType::Double}};
    for (const auto &[index, type] : expected) {
        const QVariantMap entry = parameters.at(index).toMap();
        QCOMPARE(entry.value("enumStrings").toStringList(),
                 (QStringList {"Disabled", "Enabled always RTL", "Enabled always Land"}));
        const QVariantList values = entry.value("enumValues").toList();
        QCOMPARE(values.size(), 3);
        for (const QVariant &value : values) {
            // The stored type is compared, not just the number, since an integer 3 and a double
            // 3.0 would pass a comparison by value.
            QCOMPARE(value.typeId(), int(type));
        }
        // The third label has value 3, not 2, so a label's position in the list must not be taken
        // for its value.
        QCOMPARE(values.at(2).toDouble(), 3.0);
    }
    QCOMPARE(parameters.at(2).toMap().value("decimalPlaces").toInt(), 3);
}

QTEST_GUILESS_MAIN(LogViewerParamMetaDataTest)
#include "LogViewerParamMetaDataTest.moc"
