/*
 * Damages two PX4 parameter metadata files in many ways and checks what the reader makes of each
 * result. A data row names the seed resource, the number of mutations and the random seed;
 * metaDataFile() hands these to the runner with a callback that gets the path of a file. The
 * callback goes through loadParameters(), which returns an empty string when all holds, or a
 * sentence on the first problem, and that sentence becomes the test's failure text.
 */
#include "BadInputRunner.h"
#include "Fact.h"
#include "FactMetaDataChecks.h"
#include "PX4ParameterMetaData.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

// Damaged copies of PX4 parameter metadata files through the reader and the version reader: each gives
// metadata that holds together, within a bound, and never a crash.
class PX4ParameterMetaDataBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void metaDataFile_data();
    void metaDataFile();
};

namespace {

// A resource that cannot be opened gives an empty array, which metaDataFile() rejects, so a wrong
// name cannot pass as a run on nothing.
QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads the file and uses every entry the way a parameter and its editors do.
QString loadParameters(const QString &path, bool &accepted)
{
    int major = 0;
    int minor = 0;
    PX4ParameterMetaData::readVersionInfo(path, major, minor);
    // -1 stands for a version number that was not found, which a damaged file may well cause; only
    // lower numbers are a problem.
    if (major < -1 || minor < -1) {
        return QStringLiteral("version %1.%2").arg(major).arg(minor);
    }

    PX4ParameterMetaData metaData;
    metaData.loadParameterFactMetaDataFile(path);
    const QMap<QString, FactMetaData *> map = metaData.metaDataByName();
    // An empty map is no failure: it only tells the runner that this input was not accepted.
    accepted = !map.isEmpty();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        FactMetaData *entry = it.value();
        if (const QString problem = ZvtTest::checkFactMetaData(it.key(), entry, &metaData); !problem.isEmpty()) {
            return problem;
        }
        // Volatile must imply read-only; the reverse need not hold.
        if (entry->volatileValue() && !entry->readOnly()) {
            return QStringLiteral("entry '%1' is volatile and writable").arg(it.key());
        }
        if (entry->rawDecimalPlaces() < -1 || entry->rawDecimalPlaces() > 20) {
            return QStringLiteral("entry '%1' has %2 decimal places").arg(it.key()).arg(entry->rawDecimalPlaces());
        }

        // The strings are thrown away: the calls are there to run the conversions on damaged
        // limits, enumerations and bit masks.
        Fact fact(1, it.key(), entry->type());
        fact.setMetaData(entry, entry->defaultValueAvailable());
        (void)fact.cookedValueString();
        (void)fact.cookedMinString();
        (void)fact.cookedMaxString();
        (void)fact.enumOrValueString();
        (void)fact.selectedBitmaskStrings();
    }
    // The two requests differ only in type and must give the same pointer, whichever of them runs
    // first.
    if (metaData.metaDataForFact(QStringLiteral("NOT_IN_ANY_FILE"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat) !=
        metaData.metaDataForFact(QStringLiteral("NOT_IN_ANY_FILE"), MAV_TYPE_QUADROTOR, FactMetaData::valueTypeInt8)) {
        return QStringLiteral("an unknown name got two entries");
    }
    return {};
}

} // namespace

void PX4ParameterMetaDataBadInputTest::metaDataFile_data()
{
    QTest::addColumn<QString>("seedName");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("fixture") << ":/unittest/PX4/Parameters.xml" << 2500 << 0x50583401u;
    QTest::newRow("built-in") << QString::fromLatin1(PX4ParameterMetaData::kBuiltInMetaDataFile) << 1000 << 0x50583402u;
}

void PX4ParameterMetaDataBadInputTest::metaDataFile()
{
    QFETCH(QString, seedName);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    const QByteArray seed = resource(seedName);
    QVERIFY(!seed.isEmpty());

    ZvtTest::BadInputRunner runner(QStringLiteral("px4parametermetadata-%1").arg(QTest::currentDataTag()));
    const QString failure = runner.runFileMutations(QStringLiteral("input.xml"), seed, count, randomSeed, [](const QString &path, bool &accepted) {
        return loadParameters(path, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    // Set before the application exists, so that paths looked up during its construction are test
    // paths too.
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    PX4ParameterMetaDataBadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PX4ParameterMetaDataBadInputTest.moc"
