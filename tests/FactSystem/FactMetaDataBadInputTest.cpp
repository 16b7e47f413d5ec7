#include "BadInputRunner.h"
#include "FactMetaDataChecks.h"
#include "FactMetaData.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

// Damaged copies of the metadata test files through the metadata file loader (which the JSON helper opens and
// checks): each gives facts that hold together, or none, within a bound.
class FactMetaDataBadInputTest : public QObject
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

// Loads the file and uses every fact the way a fact and its editors do.
QString loadFacts(const QString &path, bool &accepted)
{
    QObject parent;
    const QMap<QString, FactMetaData *> map = FactMetaData::createMapFromJsonFile(path, &parent);
    accepted = !map.isEmpty();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (const QString problem = ZvtTest::checkFactMetaData(it.key(), it.value(), &parent); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

} // namespace

void FactMetaDataBadInputTest::metaDataFile_data()
{
    QTest::addColumn<QString>("seedName");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("defines") << ":/unittest/Defines.FactMetaData.json" << 1000 << 0x464d4401u;
    QTest::newRow("good and bad facts") << ":/unittest/GoodAndBad.FactMetaData.json" << 1000 << 0x464d4402u;
    QTest::newRow("translated") << ":/unittest/Translated.FactMetaData.json" << 1000 << 0x464d4403u;
}

void FactMetaDataBadInputTest::metaDataFile()
{
    QFETCH(QString, seedName);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    const QByteArray seed = resource(seedName);
    QVERIFY(!seed.isEmpty());

    ZvtTest::BadInputRunner runner(QStringLiteral("factmetadata-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const QString failure = runner.runFileMutations(QStringLiteral("input.FactMetaData.json"), seed, count, randomSeed, [](const QString &path, bool &accepted) {
        return loadFacts(path, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    FactMetaDataBadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FactMetaDataBadInputTest.moc"
