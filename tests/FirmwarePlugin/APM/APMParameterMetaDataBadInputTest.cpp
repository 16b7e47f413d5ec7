/*
 * Runs the parameter metadata reader over mutated XML made from two intact seed files. Each data
 * row names a resource, and metaDataFile() reads its bytes and hands them to BadInputRunner, which
 * calls loadParameters() with the path of a file to try. That helper answers in two ways: the
 * returned text names the first broken rule and is empty if all held, and accepted tells whether
 * the reader kept a record. A new reader is built in each call, so nothing carries over from one
 * file to the next.
 */
#include "APMFactMetaDataRaw.h"
#include "APMParameterMetaData.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "FactMetaDataChecks.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

// Damaged copies of ArduPilot parameter metadata files through the reader: each gives metadata that holds
// together for facts of every type, within a bound, and never a crash.
class APMParameterMetaDataBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void metaDataFile_data();
    void metaDataFile();
};

namespace {

QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picks a vehicle type whose lookup reaches the given block, so that a record is asked for the way
// its own vehicle would. Rover has two block names. Other names, "libraries" among them, fall
// through to the quadrotor.
MAV_TYPE vehicleTypeFor(const QString &block)
{
    if (block == QLatin1String("ArduPlane")) return MAV_TYPE_FIXED_WING;
    if (block == QLatin1String("Rover") || block == QLatin1String("APMrover2")) return MAV_TYPE_GROUND_ROVER;
    if (block == QLatin1String("ArduSub")) return MAV_TYPE_SUBMARINE;
    if (block == QLatin1String("AntennaTracker")) return MAV_TYPE_ANTENNA_TRACKER;
    return MAV_TYPE_QUADROTOR;
}

// Loads the file and builds every record as facts of a few types, used the way a parameter and its editors do.
QString loadParameters(const QString &path, bool &accepted)
{
    static const FactMetaData::ValueType_t types[] = {FactMetaData::valueTypeInt8, FactMetaData::valueTypeUint16,
                                                      FactMetaData::valueTypeInt32, FactMetaData::valueTypeUint32,
                                                      FactMetaData::valueTypeFloat};
    APMParameterMetaData metaData;
    metaData.loadParameterFactMetaDataFile(path);
    // Stays false when no record was read, so a file that yields nothing is reported apart from
    // one whose records passed the checks.
    accepted = false;
    const auto &blocks = metaData.parametersByCategory();
    for (auto block = blocks.constBegin(); block != blocks.constEnd(); ++block) {
        for (auto it = block.value().constBegin(); it != block.value().constEnd(); ++it) {
            accepted = true;
            // The null test comes first because the name is read through the same pointer.
            if (!it.value() || it.value()->name != it.key()) {
                return QStringLiteral("record '%1' in '%2' is filed wrongly").arg(it.key(), block.key());
            }
            for (FactMetaData::ValueType_t type : types) {
                FactMetaData *entry = metaData.metaDataForFact(it.key(), vehicleTypeFor(block.key()), type);
                if (entry->type() != type) {
                    return QStringLiteral("record '%1' came back of another type").arg(it.key());
                }
                if (const QString problem = ZvtTest::checkFactMetaData(it.key(), entry, &metaData); !problem.isEmpty()) {
                    return problem;
                }
                Fact fact(1, it.key(), type);
                // The string calls below are made only for their effect: limits, enumeration and
                // bitmask from a damaged file have to survive being formatted, whatever text comes
                // out.
                fact.setMetaData(entry, false);
                (void)fact.cookedValueString();
                (void)fact.cookedMinString();
                (void)fact.cookedMaxString();
                (void)fact.enumOrValueString();
                (void)fact.selectedBitmaskStrings();
            }
        }
    }
    return {};
}

} // namespace

void APMParameterMetaDataBadInputTest::metaDataFile_data()
{
    QTest::addColumn<QString>("seedName");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("fixture") << ":/unittest/APM/Parameters.xml" << 2500 << 0x41504d01u;
    QTest::newRow("built-in") << QString::fromLatin1(APMParameterMetaData::kMetaDataFileTemplate).arg("Copter").arg(4).arg(5)
                              << 1000 << 0x41504d02u;
}

void APMParameterMetaDataBadInputTest::metaDataFile()
{
    QFETCH(QString, seedName);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    const QByteArray seed = resource(seedName);
    // Without this check a missing resource would turn into mutations of an empty document, and
    // the test could pass without exercising the reader.
    QVERIFY(!seed.isEmpty());

    ZvtTest::BadInputRunner runner(QStringLiteral("apmparametermetadata-%1").arg(QTest::currentDataTag()));
    const QString failure = runner.runFileMutations(QStringLiteral("input.xml"), seed, count, randomSeed, [](const QString &path, bool &accepted) {
        return loadParameters(path, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    // Has to precede the application object, so that standard paths looked up during its
    // construction already point to the test locations.
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    APMParameterMetaDataBadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "APMParameterMetaDataBadInputTest.moc"
