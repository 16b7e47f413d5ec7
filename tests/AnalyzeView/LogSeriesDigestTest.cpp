/*
 * Guards the log readers against unnoticed changes in their output. Each data row names a log and
 * a stored digest; digests() parses the log, digestLines() turns the result into text lines, and
 * the two lists must match exactly, order included. An empty path selects a DataFlash log
 * generated on the spot, any other path goes to parseULogFile. On a mismatch the run's own digest
 * is saved to the temporary directory for comparison.
 */
#include "DataFlashParser.h"
#include "DataFlashTestWriter.h"
#include "ULogParser.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>

// What the log viewer's readers make of a generated 100 MB DataFlash log and of the real PX4 logs, held against
// digests stored beside the test: one line per field (its point count and a hash of its points' bits) and one
// for every other member of the result.
class LogSeriesDigestTest : public QObject
{
    Q_OBJECT

private slots:
    void digests_data();
    void digests();
};

namespace {

QString digestPath(const QString &name)
{
    return ZvtTest::supportDir() + QStringLiteral("/../AnalyzeView/digests/") + name;
}

QString sharedLog(const QString &name)
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + name;
}

// "name<TAB>points<TAB>hash" per field in name order, then "(records)<TAB>hash".
QStringList digestLines(const LogParseResult &result)
{
    // Sorting makes the line order independent of the order in which the container returns its
    // keys.
    QStringList names = result.samples.keys();
    std::sort(names.begin(), names.end());
    QStringList lines;
    for (const QString &name : std::as_const(names)) {
        const QList<QPointF> &points = result.samples.value(name);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QPointF &point : points) {
            // Hashes the raw 16 bytes of x and y, so a difference in the last bit counts, and so
            // does 0.0 against -0.0. The bytes are in the machine's own order, so the stored
            // digests hold for machines that share it.
            const double xy[2] = {point.x(), point.y()};
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(xy), sizeof(xy)));
        }
        lines << QStringLiteral("%1\t%2\t%3").arg(name).arg(points.size()).arg(QString::fromLatin1(hash.result().toHex()));
    }
    QByteArray records;
    QDataStream stream(&records, QIODevice::WriteOnly);
    // Pins the serialisation format, so that a newer Qt does not change the bytes and with them
    // the hash.
    stream.setVersion(QDataStream::Qt_6_4);
    // All these members share one hash, so a mismatch doesn't tell which of them changed. Adding,
    // removing or reordering one changes the "(records)" line of every stored digest.
    stream << result.success << result.errorMessage << result.availableFields << result.plottableFields
           << result.parameters << result.events << result.messages << result.modeSegments << result.dropouts
           << result.minTimestamp << result.maxTimestamp << result.sampleCount << result.detectedVehicleType
           << result.firmwareType << result.firmwareVersionMajor << result.firmwareVersionMinor << result.startTime;
    lines << QStringLiteral("(records)\t%1")
                 .arg(QString::fromLatin1(QCryptographicHash::hash(records, QCryptographicHash::Sha1).toHex()));
    return lines;
}

} // namespace

void LogSeriesDigestTest::digests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("digest");
    QTest::newRow("generated DataFlash") << QString() << QStringLiteral("generated-100mb.txt");
    QTest::newRow("sample_log_small") << sharedLog(QStringLiteral("sample_log_small.ulg"))
                                      << QStringLiteral("sample_log_small.txt");
    QTest::newRow("tagged_and_default_params")
        << sharedLog(QStringLiteral("sample_logging_tagged_and_default_params.ulg"))
        << QStringLiteral("sample_logging_tagged_and_default_params.txt");
}

void LogSeriesDigestTest::digests()
{
    QFETCH(QString, path);
    QFETCH(QString, digest);
    LogParseResult result;
    if (path.isEmpty()) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString generated = dir.filePath(QStringLiteral("generated.bin"));
        {
            // The inner block closes and flushes the file before it is parsed, and also frees the
            // 100 MB buffer.
            QFile file(generated);
            // The stored digest can only match if the generator yields the same bytes on each run.
            const QByteArray log = ZvtTest::DataFlashTestWriter::generatedLog(100 * 1048576);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(log), log.size());
        }
        // Must happen inside this block, since the directory and the log are deleted at its end.
        result = DataFlashParser::parseFile(generated);
    } else {
        result = parseULogFile(path);
    }
    QVERIFY2(result.success, qPrintable(result.errorMessage));

    QFile stored(digestPath(digest));
    QVERIFY2(stored.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(stored.fileName()));
    // Skipping empty parts drops the one after the final newline, which digestLines() doesn't
    // produce.
    const QStringList expected = QString::fromUtf8(stored.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList actual = digestLines(result);
    if (actual != expected) {
        const QString written = QDir::temp().filePath(digest);
        QFile out(written);
        if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
            // Written in the layout of the stored file, final newline included, so the two can be
            // compared directly.
            out.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        for (const QString &line : actual) {
            // Notes the lines this run produced that aren't stored. A field that has disappeared
            // shows only when the two files are compared.
            if (!expected.contains(line)) {
                ZvtTest::note(QStringLiteral("not stored: ") + line);
            }
        }
        QFAIL(qPrintable(QStringLiteral("the result differs from %1; this run's digest is in %2")
                             .arg(stored.fileName(), written)));
    }
}

QTEST_GUILESS_MAIN(LogSeriesDigestTest)
#include "LogSeriesDigestTest.moc"
