/*
 * Logs are assembled record by record with DataFlashTestWriter, saved by write() and passed to the
 * static DataFlashParser::parseFile, whose LogParseResult holds everything the tests check. No
 * parser state survives between calls in these tests, and the slots share just the temporary
 * directory. content() covers one rich log with damage in it, and the slots after it each take a
 * narrower rule: records without time, clashing columns, rejected files, bad lengths and
 * cancellation. Expected values are worked out from the written bytes, so a change to a record
 * usually means changing several expectations.
 */
#include "DataFlashParser.h"
#include "DataFlashTestWriter.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The log viewer's DataFlash reader over written logs: series, parameters, messages, modes, events, vehicle,
// version and start time, damaged records, and the failures it reports.
class DataFlashParserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void content();
    void untimedRecords();
    void columnsAsTheFieldMapHasThem();
    void failures_data();
    void failures();
    void malformedDefinitions();
    void cancel();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir _dir;
};

namespace {

using ZvtTest::DataFlashTestWriter;

// Seconds to the microseconds of a TimeUS column, cut to a whole number: s(0.5) is 500000.
constexpr qulonglong s(double seconds)
{
    return qulonglong(seconds * 1e6);
}

// Adds six definitions and returns the same writer, so that calls can be chained onto it. Type 132
// is left out because content() defines it only after its records.
DataFlashTestWriter &definitions(DataFlashTestWriter &w)
{
    return w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(129, "PARM", "QNf", "TimeUS,Name,Value")
        .fmt(130, "MODE", "QMB", "TimeUS,Mode,ModeNum")
        .fmt(131, "MSG", "QZ", "TimeUS,Message")
        .fmt(133, "ERR", "QBB", "TimeUS,Subsys,ECode")
        .fmt(134, "EV", "QB", "TimeUS,Id");
}

// Collects one key of each record as text, in record order. Numbers go through QVariant as well,
// which is why a start of 1.0 s is compared as "1".
QStringList names(const QVariantList &records, const QString &key)
{
    QStringList out;
    for (const QVariant &record : records) {
        out << record.toMap().value(key).toString();
    }
    return out;
}

} // namespace

void DataFlashParserTest::initTestCase()
{
    QVERIFY(_dir.isValid());
}

QString DataFlashParserTest::write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

// One log with the usual record types, stray bytes between records, a definition that comes late
// and a cut last record. The order of the records matters to the expected mode names, events and
// start time.
void DataFlashParserTest::content()
{
    DataFlashTestWriter w;
    definitions(w)
        .values(129, {s(0.5), "ANGLE_MAX", 3000.0})
        .values(130, {s(1.0), 5, 5})
        .values(131, {s(1.5), "ArduCopter V4.5.1 (abcdef)"})
        .record(132, DataFlashTestWriter::le<uint64_t>(uint64_t(s(2.0))) + DataFlashTestWriter::le<uint8_t>(3) + DataFlashTestWriter::le<uint32_t>(1000)
                         + DataFlashTestWriter::le<uint16_t>(2000) + DataFlashTestWriter::le<int32_t>(-353000000)
                         + DataFlashTestWriter::le<int32_t>(1491000000) + DataFlashTestWriter::le<int32_t>(5000))
        .raw("zz\xa3")
        .values(130, {s(3.0), 5, 5})
        .record(132, DataFlashTestWriter::le<uint64_t>(uint64_t(s(4.0))) + DataFlashTestWriter::le<uint8_t>(3) + DataFlashTestWriter::le<uint32_t>(123456000)
                         + DataFlashTestWriter::le<uint16_t>(2300) + DataFlashTestWriter::le<int32_t>(-353000100)
                         + DataFlashTestWriter::le<int32_t>(1491000100) + DataFlashTestWriter::le<int32_t>(5100))
        .raw("\xa3\x95\x99junk")
        .values(133, {s(5.0), 3, 4})
        .values(134, {s(6.0), 10})
        .values(130, {s(7.0), 6, 6})
        .record(132, DataFlashTestWriter::le<uint64_t>(uint64_t(s(8.0))) + QByteArray(23, 0))
        .fmt(132, "GPS", "QBIHLLe", "TimeUS,Status,GMS,GWk,Lat,Lng,Alt") // after its records
        .values(130, {s(9.0), 9, 9});
    // A MODE record takes 13 bytes: 3 of header, 8 of time and two of one byte each. With two
    // missing it must add no sample, no segment and no event, and the end time stays 8.0.
    const QString path = write(QStringLiteral("content.bin"), w.bytes().chopped(2)); // the last MODE is cut
    const LogParseResult r = DataFlashParser::parseFile(path);
    QVERIFY2(r.success, qPrintable(r.errorMessage));
    QCOMPARE(r.errorMessage, QString());
    QCOMPARE(r.firmwareType, 2);
    QCOMPARE(r.sampleCount, 7 + 10); // seven FMT records (FMT defines itself) and ten others, not the cut one
    QCOMPARE(r.detectedVehicleType, QStringLiteral("ArduCopter"));
    QCOMPARE(r.firmwareVersionMajor, 4);
    QCOMPARE(r.firmwareVersionMinor, 5);
    QCOMPARE(r.minTimestamp, 0.5);
    QCOMPARE(r.maxTimestamp, 8.0);

    // GPS weeks and seconds turned into Unix time: 604800 s a week, counted from 1980-01-06, which
    // is 315964800. The values are those of the GPS record at 4 s; neither the one at 2 s with
    // week 2000 nor the zero one at 8 s sets the start.
    const double gps = 2300 * 604800.0 + 315964800.0 + 123456.0;
    QCOMPARE(r.startTime, QDateTime::fromMSecsSinceEpoch(qint64((gps - 18 - 4.0) * 1000), QTimeZone::utc()));
    // GPS week 2300 began on 2024-02-04; 123456 s into it, less 18 leap seconds and the 4 s of log time.
    QCOMPARE(r.startTime, QDateTime(QDate(2024, 2, 5), QTime(10, 17, 14), QTimeZone::utc()));

    // The same mode number 5 gets two names because the vehicle is known only from the MSG at 1.5
    // s. The change at 1 s comes before it and stays "Mode 5", while the one at 3 s reads Loiter.
    QCOMPARE(names(r.modeSegments, "mode"), (QStringList {"Mode 5", "Loiter", "RTL"}));
    QCOMPARE(names(r.modeSegments, "start"), (QStringList {"1", "3", "7"}));
    // A segment ends where the next one starts, and the last one ends at the final timestamp of
    // the log, 8.0.
    QCOMPARE(names(r.modeSegments, "end"), (QStringList {"3", "7", "8"}));
    QCOMPARE(names(r.events, "description"),
             (QStringList {"Mode: Mode 5", "Mode: Loiter", "Compass (3): Code 4", "Armed", "Mode: RTL"}));
    QCOMPARE(names(r.events, "type"), (QStringList {"mode", "mode", "error", "event", "mode"}));
    QCOMPARE(names(r.messages, "text"), (QStringList {"ArduCopter V4.5.1 (abcdef)"}));
    QCOMPARE(r.messages.first().toMap().value("time").toDouble(), 1.5);
    // The PARM definition has no column for a default, so the default entries say that there is
    // none.
    QCOMPARE(r.parameters, (QVariantList {QVariantMap {{"name", "ANGLE_MAX"}, {"value", 3000.0}, {"isFloat", true},
                                                       {"hasDefault", false}, {"defaultValue", QVariant()}, {"isDefault", false}}}));

    QVERIFY(r.availableFields.contains("GPS.Lat"));
    QVERIFY(r.availableFields.contains("MSG.Message"));
    QVERIFY(r.availableFields.contains("FMT.Columns"));
    QVERIFY(std::is_sorted(r.availableFields.cbegin(), r.availableFields.cend()));
    QVERIFY(std::is_sorted(r.plottableFields.cbegin(), r.plottableFields.cend()));
    QVERIFY(!r.plottableFields.contains("MSG.Message"));
    QVERIFY(!r.plottableFields.contains("FMT.Type")); // no time
    // Each plottable field must have a series and each series must be listed, so neither side can
    // offer an empty plot.
    QCOMPARE(QSet<QString>(r.plottableFields.cbegin(), r.plottableFields.cend()),
             QSet<QString>(r.samples.keyBegin(), r.samples.keyEnd()));
    // Latitudes are stored in 1e-7 degrees: -353000100 becomes -35.30001. The zero record still
    // gives a point, as samples are not filtered by GPS status.
    QCOMPARE(r.samples.value("GPS.Lat"), (QList<QPointF> {{2.0, -35.3}, {4.0, -35.30001}, {8.0, 0.0}}));
    QCOMPARE(r.samples.value("MODE.Mode").size(), 3);
}

// Without a time column, values have no place on a time axis: no series, events or mode segments
// come out, and both limits stay at -1. Parameters and messages are still collected, a message
// with the time -1, while an empty parameter name or message text is dropped. FMT is not defined
// in this log, so it contributes no fields.
void DataFlashParserTest::untimedRecords()
{
    DataFlashTestWriter w;
    w.fmt(129, "PARM", "Nf", "Name,Val").fmt(131, "MSG", "Z", "Message").fmt(130, "MODE", "B", "Mode")
        .values(129, {"RATE", 2.5}).values(129, {"", 1.0}).values(131, {"hello"}).values(131, {""}).values(130, {3});
    const LogParseResult r = DataFlashParser::parseFile(write(QStringLiteral("untimed.bin"), w.bytes()));
    QVERIFY(r.success);
    QCOMPARE(r.minTimestamp, -1.0);
    QCOMPARE(r.maxTimestamp, -1.0);
    QVERIFY(r.samples.isEmpty());
    QVERIFY(r.plottableFields.isEmpty());
    QVERIFY(r.events.isEmpty());
    QVERIFY(r.modeSegments.isEmpty());
    QCOMPARE(r.availableFields, (QStringList {"MODE.Mode", "MSG.Message", "PARM.Name", "PARM.Val"}));
    QCOMPARE(names(r.parameters, "name"), QStringList {"RATE"});
    QCOMPARE(r.parameters.first().toMap().value("value"), QVariant(2.5));
    QCOMPARE(r.messages, (QVariantList {QVariantMap {{"time", -1.0}, {"text", "hello"}}}));
}

void DataFlashParserTest::columnsAsTheFieldMapHasThem()
{
    // A repeated column is its later one (a text there gives no points); two types of one name share their
    // series in file order; TimeMS counts only without TimeUS, and a column that does not fit the length is left out.
    DataFlashTestWriter w;
    w.fmt(140, "REP", "QfN", "TimeUS,V,V")
        .fmt(141, "TWO", "Qhf", "TimeUS,V,V")
        .fmt(142, "SHR", "Qf", "TimeUS,X")
        .fmt(143, "SHR", "If", "TimeMS,X")
        .fmt(144, "CUT", "QIf", "TimeMS,TimeUS,Y", 3 + 8 + 4)
        .values(140, {s(1.0), 1.5, "text"})
        .values(141, {s(2.0), 7, 2.5})
        .values(142, {s(3.0), 3.5})
        .values(143, {4000u, 4.5})
        .values(142, {s(5.0), 5.5})
        .record(144, DataFlashTestWriter::le<uint64_t>(7000) + DataFlashTestWriter::le<uint32_t>(uint32_t(s(6.0))));
    const LogParseResult r = DataFlashParser::parseFile(write(QStringLiteral("columns.bin"), w.bytes()));
    QVERIFY(r.success);
    QCOMPARE(r.plottableFields, (QStringList {"CUT.TimeMS", "CUT.TimeUS", "REP.TimeUS", "SHR.TimeMS", "SHR.TimeUS",
                                             "SHR.X", "TWO.TimeUS", "TWO.V"}));
    QCOMPARE(r.availableFields, (QStringList {"CUT.TimeMS", "CUT.TimeUS", "REP.TimeUS", "REP.V", "SHR.TimeMS",
                                             "SHR.TimeUS", "SHR.X", "TWO.TimeUS", "TWO.V"}));
    QCOMPARE(r.samples.value("TWO.V"), (QList<QPointF> {{2.0, 2.5}}));
    QCOMPARE(r.samples.value("SHR.X"), (QList<QPointF> {{3.0, 3.5}, {4.0, 4.5}, {5.0, 5.5}}));
    QCOMPARE(r.samples.value("CUT.TimeMS"), (QList<QPointF> {{6.0, 7000.0}}));
    QCOMPARE(r.samples.value("CUT.TimeUS"), (QList<QPointF> {{6.0, 6e6}}));
    QCOMPARE(r.minTimestamp, 1.0);
    QCOMPARE(r.maxTimestamp, 6.0);
}

void DataFlashParserTest::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing") << "missing.bin" << QByteArray() << "Failed to open file";
    QTest::newRow("empty") << "empty.bin" << QByteArray("") << "File is empty";
    QTest::newRow("two header bytes") << "two.bin" << QByteArray("\xa3\x95", 2)
                                      << "File does not appear to be a DataFlash log (invalid header)";
    QTest::newRow("text log") << "text.log" << QByteArray("FMT, 128, 89, FMT, BBnNZ, Type,Length,Name,Format,Columns\n")
                              << "File does not appear to be a DataFlash log (invalid header)";
    // The header is valid but type 0x81 has no definition. The file passes the header check and
    // fails later, with a different message.
    QTest::newRow("no FMT") << "nofmt.bin" << QByteArray("\xa3\x95\x81\x01\x02\x03\x04", 7) << "No valid FMT messages were found";
}

void DataFlashParserTest::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = name == QLatin1String("missing.bin") ? _dir.filePath(name) : write(name, bytes);
    const LogParseResult r = DataFlashParser::parseFile(path);
    QVERIFY(!r.success);
    QTEST(r.errorMessage, "error");
    // The firmware type is set even when the read fails; the other fields keep their "nothing
    // read" values.
    QCOMPARE(r.firmwareType, 2);
    QCOMPARE(r.minTimestamp, -1.0);
    QVERIFY(r.startTime.isNull());
    QVERIFY(r.availableFields.isEmpty());
}

// Lengths of 0 and 2 are shorter than the 3-byte header. Moving on by such a length would repeat
// the same record or land inside it, so the call returning at all is part of what is tested.
void DataFlashParserTest::malformedDefinitions()
{
    // Lengths below the header and formats that need more bytes than the record: the read ends, within the file.
    DataFlashTestWriter w;
    w.fmt(129, "BAD", "Q", "TimeUS", 0).fmt(130, "BIG", "QQQQ", "TimeUS,A,B,C", 12).fmt(131, "ONE", "QB", "TimeUS,V", 2)
        .record(129, {}).record(130, DataFlashTestWriter::le<uint64_t>(uint64_t(s(1.0))) + "x").record(131, {})
        .record(130, DataFlashTestWriter::le<uint64_t>(uint64_t(s(2.0))) + "y");
    const LogParseResult r = DataFlashParser::parseFile(write(QStringLiteral("malformed.bin"), w.bytes()));
    QVERIFY(r.success);
    // BAD, ONE and the two BIG records count, the first two with no columns to decode. The FMT
    // records don't, as FMT itself is not defined here.
    QCOMPARE(r.sampleCount, 4);
    // A BIG record has 12 - 3 = 9 bytes of data: TimeUS takes 8, and the one left over is too
    // short for A.
    QCOMPARE(r.samples.value("BIG.TimeUS"), (QList<QPointF> {{1.0, 1e6}, {2.0, 2e6}}));
    QVERIFY(!r.availableFields.contains("BIG.A"));
    QCOMPARE(r.maxTimestamp, 2.0);
}

void DataFlashParserTest::cancel()
{
    DataFlashTestWriter w;
    definitions(w).values(130, {s(1.0), 5, 5}).values(130, {s(2.0), 6, 6});
    // The flag is set before the read starts. One record is still counted before the reader stops,
    // and the empty error text tells a cancelled read from a failed one.
    auto flag = std::make_shared<std::atomic_bool>(true);
    const LogParseResult r = DataFlashParser::parseFile(write(QStringLiteral("cancel.bin"), w.bytes()), {}, flag);
    QVERIFY(!r.success);
    QCOMPARE(r.errorMessage, QString());
    QCOMPARE(r.sampleCount, 1);
}

QTEST_GUILESS_MAIN(DataFlashParserTest)
#include "DataFlashParserTest.moc"
