/*
 * Small logs are built in memory, saved to a temporary directory and read back through the
 * parser's two entry points: parseFile, which returns its verdict, and parseFileAsync, which
 * reports through the parseFileFinished signal. sampleLog() supplies the bytes, write() turns them
 * into a file and returns its path, and the test slots then query the parser. Parsers are local to
 * the slots, so the directory is all that they share. The background cases need an event loop to
 * receive the signal, which QSignalSpy::wait and processEvents run.
 */
#include "APMDataFlashLogParser.h"
#include "DataFlashTestWriter.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <cmath>

// The DataFlash parser element: synchronous and background reads, replaced reads, ERR descriptions, failures and
// the look-ups over a written log.
class APMDataFlashLogParserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void errorDescription_data();
    void errorDescription();
    void syncRead();
    void backgroundReads();
    void clearDoesNotStop();
    void failures_data();
    void failures();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir _dir;
};

namespace {

using ZvtTest::DataFlashTestWriter;

// Times are in microseconds, so the log runs from the parameter at 0.5 s to the last VAL sample at
// 3.0 s. The second mode change and the ERR record share the time 2.0 s on purpose: syncRead()
// looks up both the boundary between two modes and two events at one instant.
QByteArray sampleLog()
{
    DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(129, "PARM", "QNf", "TimeUS,Name,Value")
        .fmt(130, "MODE", "QMB", "TimeUS,Mode,ModeNum")
        .fmt(131, "MSG", "QZ", "TimeUS,Message")
        .fmt(133, "ERR", "QBB", "TimeUS,Subsys,ECode")
        .fmt(140, "VAL", "Qd", "TimeUS,V");
    w.values(129, {500000ull, "ANGLE_MAX", 3000.0}).values(131, {1000000ull, "ArduCopter V4.5.1"});
    w.values(130, {1000000ull, 5, 5}).values(130, {2000000ull, 3, 3});
    w.values(133, {2000000ull, 3, 4});
    w.values(140, {1000000ull, 10.0}).values(140, {2000000ull, 20.0}).values(140, {3000000ull, 30.0});
    return w.bytes();
}

} // namespace

void APMDataFlashLogParserTest::initTestCase()
{
    QVERIFY(_dir.isValid());
}

// Returns an empty path when the file can't be opened or is written short, so the caller's parse
// fails instead of reading a partial log. The QFile closes on return, which flushes the bytes
// before a parser opens the path.
QString APMDataFlashLogParserTest::write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

// The meaning of a code depends on its subsystem: code 1 is a triggered failsafe for subsystem 17
// but has no text of its own for subsystem 4. Unknown numbers fall back to "Subsystem n" and "Code
// n", and the raw number follows in brackets either way.
void APMDataFlashLogParserTest::errorDescription_data()
{
    QTest::addColumn<int>("subsystem");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("compass") << 3 << 4 << "Compass (3): Unhealthy (4)";
    QTest::newRow("optflow") << 4 << 1 << "Optflow (4): Code 1 (1)";
    QTest::newRow("unknown") << 40 << 2 << "Subsystem 40 (40): Code 2 (2)";
    QTest::newRow("failsafe pair") << 17 << 1 << "EKF Failsafe (17): Failsafe Triggered (1)";
}

void APMDataFlashLogParserTest::errorDescription()
{
    QFETCH(int, subsystem);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(arduPilotErrorDescription(subsystem, code), text);
}

void APMDataFlashLogParserTest::syncRead()
{
    APMDataFlashLogParser parser;
    QSignalSpy finished(&parser, &APMDataFlashLogParser::parseFileFinished);
    QVERIFY(parser.parseFile(write("sync.bin", sampleLog())));
    // A synchronous read answers through its return value alone; the signal is kept for background
    // reads.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(parser.detectedVehicleType(), QStringLiteral("ArduCopter"));
    QCOMPARE(parser.parameters(), (QVariantList {QVariantMap {{"name", "ANGLE_MAX"}, {"value", 3000.0}}}));
    // Mode 3 is recorded at exactly 2.0 s, yet the earlier mode is still expected there; the new
    // one shows from just after the change.
    QCOMPARE(parser.modeAt(2.0), QStringLiteral("Loiter"));
    QCOMPARE(parser.modeAt(2.5), QStringLiteral("Auto"));
    // A look-up holds the latest sample at or before the time: 1.5 s lies between 10.0 at 1 s and
    // 20.0 at 2 s and gives 10.0, with no interpolation. Past the end the last value stays, and an
    // unknown field gives NaN.
    QCOMPARE(parser.fieldValueAt("VAL.V", 1.5), 10.0);
    QCOMPARE(parser.fieldValueAt("VAL.V", 99), 30.0);
    QVERIFY(std::isnan(parser.fieldValueAt("VAL.X", 1)));
    QCOMPARE(parser.fieldSamples("VAL.V").size(), 3);
    // Even a negative window must return the events at the requested time itself.
    const QVariantList near = parser.eventsNear(2.0, -5);
    QStringList descriptions;
    for (const QVariant &e : near) {
        descriptions << e.toMap().value("description").toString();
    }
    QVERIFY(descriptions.contains("Compass (3): Unhealthy (4)"));
    QVERIFY(descriptions.contains("Mode: Auto"));
    QCOMPARE(parser.minTimestamp(), 0.5);
    QCOMPARE(parser.maxTimestamp(), 3.0);
}

void APMDataFlashLogParserTest::backgroundReads()
{
    const QString first = write("first.bin", sampleLog());
    DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89).fmt(140, "VAL", "Qd", "TimeUS,V").values(140, {1ull, 1.0});
    const QString second = write("second.bin", w.bytes());
    APMDataFlashLogParser parser;
    QSignalSpy finished(&parser, &APMDataFlashLogParser::parseFileFinished);
    parser.parseFileAsync(first);
    parser.parseFileAsync(second);
    QVERIFY(finished.wait(ZvtTest::scaledMs(5000)));
    // The first signal alone proves little, as the replaced read may still be running. Waiting for
    // the pool and then delivering queued events gives a stray second signal its chance to arrive
    // before the count.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0), (QVariantList {second, true, QString()}));
    // Every numeric column of a timed record is plottable, the time column included.
    QCOMPARE(parser.plottableFields(), (QStringList {"VAL.TimeUS", "VAL.V"}));

    parser.parseFileAsync(first);
    QVERIFY(parser.parseFile(second)); // a synchronous read discards the background one
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
}

// Clearing right after the start empties what the parser holds but does not cancel the pending
// read, which still completes and fills in its results.
void APMDataFlashLogParserTest::clearDoesNotStop()
{
    APMDataFlashLogParser parser;
    QSignalSpy finished(&parser, &APMDataFlashLogParser::parseFileFinished);
    parser.parseFileAsync(write("clear.bin", sampleLog()));
    parser.clear();
    QVERIFY(finished.wait(ZvtTest::scaledMs(5000)));
    QVERIFY(parser.parseComplete());
    QCOMPARE(parser.fieldSamples("VAL.V").size(), 3);
}

void APMDataFlashLogParserTest::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray() << false << "Failed to open DataFlash file";
    QTest::newRow("empty") << QByteArray() << true << "DataFlash file is empty";
    QTest::newRow("not DataFlash") << QByteArray("PK\x03\x04 some archive") << true << "No valid FMT messages were found";
}

void APMDataFlashLogParserTest::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, error);
    const QString path = exists ? write("bad.bin", bytes) : _dir.filePath("missing.bin");
    APMDataFlashLogParser parser;
    // A good log is read first, so that the checks below show a failed read dropping the earlier
    // fields, parameters and samples.
    QVERIFY(parser.parseFile(write("good.bin", sampleLog())));
    // An expected message has to be announced before the call that logs it, and each announcement
    // covers one message, hence the repeat before the background read.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(error)));
    QVERIFY(!parser.parseFile(path));
    QCOMPARE(parser.parseError(), error);
    QVERIFY(!parser.parseComplete());
    QVERIFY(parser.availableFields().isEmpty() && parser.parameters().isEmpty());
    QCOMPARE(parser.sampleCount(), 0);
    // The spy is created after the synchronous reads; the same failure must now arrive as a signal
    // carrying the path, false and the error text.
    QSignalSpy finished(&parser, &APMDataFlashLogParser::parseFileFinished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(error)));
    parser.parseFileAsync(path);
    QVERIFY(finished.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(finished.at(0), (QVariantList {path, false, error}));
}

QTEST_GUILESS_MAIN(APMDataFlashLogParserTest)
#include "APMDataFlashLogParserTest.moc"
