/*
 * Exercises LogFileParser against small DataFlash logs that the tests build record by record with
 * DataFlashTestWriter, and against real ULog files from the shared data directory. The synchronous
 * tests write a log, call parseFile and then query the parser. The asynchronous ones call
 * startParsingAsync and need the event loop, run by QSignalSpy::wait or processEvents, before a
 * result can arrive. Each test function makes its own parser, so the temporary directory is the
 * only state they share. Several queries depend on an earlier call: GPS lookups stay empty until
 * gpsPath has been called.
 */
#include "DataFlashTestWriter.h"
#include "LogFileParser.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <cmath>

// The log viewer's parser element: choosing the reader, background parses with progress, replacement and
// cancellation, and the queries the charts, the map and the event list ask.
class LogFileParserTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test itself: it fills the rows for the test of the same name, which then runs once per row.
    void initTestCase();
    void asyncRealULog();
    void asyncDataFlashUpperCase();
    void secondStartReplacesFirst();
    void clearStopsParse();
    void unsupportedType_data();
    void unsupportedType();
    void failedParseReplacesError();
    void modeNamesAndColors();
    void filtered_data();
    void filtered();
    void valueAt_data();
    void valueAt();
    void eventsNear_data();
    void eventsNear();
    void gpsFallback();
    void gpsCoordAt();
    void gpsIntegerDegrees();
    void backwardsTimeAndNaN();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Lives as long as the test object and deletes its files with it. Rows of one data-driven test
    // reuse the same file name, each overwriting the file of the row before.
    QTemporaryDir _dir;
};

namespace {

using ZvtTest::DataFlashTestWriter;

// Turns seconds into the whole microseconds that the TimeUS columns hold, so us(0.5) is 500000.
// Rounding matters because a product such as (1.0 + i * 0.01) * 1e6 can land just below the whole
// number, and truncation would then lose a microsecond. Seconds must not be negative, as the
// result is unsigned.
constexpr qulonglong us(double seconds)
{
    return qulonglong(std::llround(seconds * 1e6));
}

// Declares the record types the tests write; the numbers here are the ones passed to values()
// later. A test must call this before it adds records. It returns the same writer, so values() can
// be chained straight on. Adding or removing a definition changes the FMT count that
// asyncDataFlashUpperCase expects in sampleCount.
DataFlashTestWriter &baseDefinitions(DataFlashTestWriter &w)
{
    return w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(130, "MODE", "QMB", "TimeUS,Mode,ModeNum")
        .fmt(131, "MSG", "QZ", "TimeUS,Message")
        .fmt(133, "ERR", "QBB", "TimeUS,Subsys,ECode")
        .fmt(140, "VAL", "Qd", "TimeUS,V")
        .fmt(141, "GPS", "QBdd", "TimeUS,Status,Lat,Lng")
        .fmt(142, "GPS2", "QBdd", "TimeUS,Status,Lat,Lng")
        .fmt(143, "POS", "Qddf", "TimeUS,Lat,Lng,Alt");
}

// Unpacks the parser's variant list in its given order, so that it can be compared with lists of
// QPointF.
QList<QPointF> points(const QVariantList &list)
{
    QList<QPointF> out;
    for (const QVariant &v : list) {
        out.append(v.toPointF());
    }
    return out;
}

} // namespace

// Runs before the first test; if it fails, Qt Test skips the others, which nearly all need the
// directory.
void LogFileParserTest::initTestCase()
{
    QVERIFY(_dir.isValid());
}

// Returns the full path, or an empty string when the file can't be opened or is written short, so
// the failure shows up in the caller's parse check. An existing file of that name is truncated.
// The file is closed and flushed on return, before the parser opens it.
QString LogFileParserTest::write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

void LogFileParserTest::asyncRealULog()
{
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_log_small.ulg");
    QByteArray out;
    // The Python script reads the same log independently and prints JSON; its counts and times are
    // the expected values below, so none are written into this test.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("python3"), {ZvtTest::supportDir() + QStringLiteral("/ulog-oracle.py"), path}, &out), 0);
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();

    LogFileParser parser;
    QStringList order;
    const std::pair<void (LogFileParser::*)(), const char *> watched[] = {
        {&LogFileParser::parsingChanged, "parsing"},       {&LogFileParser::availableFieldsChanged, "available"},
        {&LogFileParser::plottableFieldsChanged, "plottable"}, {&LogFileParser::parametersChanged, "parameters"},
        {&LogFileParser::timeRangeChanged, "timeRange"},   {&LogFileParser::sampleCountChanged, "sampleCount"},
        {&LogFileParser::parseCompleteChanged, "complete"}};
    for (const auto &[signal, name] : watched) {
        // The lambda takes its own copy of the text, since the connection outlives this pass of
        // the loop; order is captured by reference so that all the signals append to one list.
        const QString text = QString::fromLatin1(name);
        connect(&parser, signal, &parser, [&order, text]() { order.append(text); });
    }
    QSignalSpy finished(&parser, &LogFileParser::parseFileFinished);
    QSignalSpy progress(&parser, &LogFileParser::parseProgressChanged);
    parser.startParsingAsync(path);
    // The flag has to be set before startParsingAsync returns, as no event has been processed yet.
    QVERIFY(parser.parsing());
    QVERIFY(finished.wait(ZvtTest::scaledMs(8000)));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0), (QVariantList {path, true, QString()}));
    QVERIFY(progress.size() >= 2);
    QCOMPARE(parser.parseProgress(), 1.0f);
    QVERIFY(!parser.parsing());
    QVERIFY(parser.parseComplete());
    QVERIFY(parser.parseError().isEmpty());
    // "parsing" appears twice, once for the start and once for the end. The data signals follow,
    // and "complete" comes last, so a handler of parseCompleteChanged can rely on the fields,
    // parameters and time range having been announced.
    QCOMPARE(order, (QStringList {"parsing", "parsing", "available", "plottable", "parameters", "timeRange",
                                  "sampleCount", "complete"}));
    QCOMPARE(parser.sampleCount(), oracle.value("dataCount").toInt());
    QCOMPARE(parser.minTimestamp(), oracle.value("minTime").toDouble());
    QCOMPARE(parser.maxTimestamp(), oracle.value("maxTime").toDouble());
    QCOMPARE(parser.parameters().size(), oracle.value("parameters").toArray().size());
    // PX4 documentation completes the records.
    QVERIFY(parser.parameters().constFirst().toMap().contains("shortDescription"));
    QTRY_COMPARE(finished.size(), 1);
}

void LogFileParserTest::asyncDataFlashUpperCase()
{
    DataFlashTestWriter w;
    baseDefinitions(w).values(131, {us(0.5), "ArduCopter V4.5.1"});
    for (int i = 0; i < 2500; i++) {
        w.values(140, {us(1.0 + i * 0.01), double(i)});
    }
    // The upper-case suffix is the point of this name: the reader has to be chosen without regard
    // to case.
    const QString path = write("upper.BIN", w.bytes());
    LogFileParser parser;
    QSignalSpy finished(&parser, &LogFileParser::parseFileFinished);
    QSignalSpy progress(&parser, &LogFileParser::parseProgressChanged);
    parser.startParsingAsync(path);
    QVERIFY(finished.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(finished.at(0), (QVariantList {path, true, QString()}));
    QVERIFY(progress.size() >= 3); // two reports of the walk, then 1.0
    // Every record counts: the file defines type 128 itself, so its 8 FMT records reach the walk too.
    QCOMPARE(parser.sampleCount(), 8 + 1 + 2500);
    QCOMPARE(parser.detectedVehicleType(), QStringLiteral("ArduCopter"));
    QCOMPARE(parser.fieldSamples("VAL.V").size(), 2500);
    // The earliest record is the MSG at 0.5 s, not the first VAL at 1.0 s, so messages count
    // towards the time range too.
    QCOMPARE(parser.minTimestamp(), 0.5);
}

void LogFileParserTest::secondStartReplacesFirst()
{
    const QString ulog = ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_log_small.ulg");
    DataFlashTestWriter w;
    baseDefinitions(w).values(140, {us(1), 1.0});
    const QString bin = write("second.bin", w.bytes());
    LogFileParser parser;
    QSignalSpy finished(&parser, &LogFileParser::parseFileFinished);
    parser.startParsingAsync(ulog);
    // Started with no event processed in between, so the first parse can't have delivered its
    // result yet and has to be dropped.
    parser.startParsingAsync(bin);
    QVERIFY(finished.wait(ZvtTest::scaledMs(5000)));
    // Waits for the pool's remaining work and then delivers queued events, so a late result of the
    // first parse would be counted by the spy. Checking the size straight after wait() could miss
    // it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), bin);
    // Every numeric column of a timed record is plottable, the time column included.
    QCOMPARE(parser.plottableFields(), (QStringList {"VAL.TimeUS", "VAL.V"}));
}

void LogFileParserTest::clearStopsParse()
{
    LogFileParser parser;
    QSignalSpy finished(&parser, &LogFileParser::parseFileFinished);
    QSignalSpy parsing(&parser, &LogFileParser::parsingChanged);
    parser.startParsingAsync(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_log_small.ulg"));
    parser.clear();
    QVERIFY(!parser.parsing());
    // One change from the start and one from clear(), both emitted before any event is processed.
    QCOMPARE(parsing.size(), 2);
    // Lets the abandoned parse end and any event it queued arrive; only then does a count of 0
    // finished signals mean something.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 0);
    QVERIFY(!parser.parseComplete());
    QCOMPARE(parser.parseProgress(), 0.0f);
    QVERIFY(parser.availableFields().isEmpty());
}

void LogFileParserTest::unsupportedType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The suffix is reported in lower case whatever the file name uses, while the path in the
    // message keeps its own case.
    QTest::newRow("txt") << "notes.TXT" << ".txt";
    QTest::newRow("no extension") << "flight" << "no extension";
}

void LogFileParserTest::unsupportedType()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString path = write(name, "text");
    // Passing both values in one arg() call replaces them together, so a percent sign in the
    // temporary path is not taken for a placeholder.
    const QString expected = QStringLiteral("Unsupported file type (%1) for file '%2'. Expected .bin, .log, or .ulg.").arg(shown, path);
    LogFileParser parser;
    QVERIFY(!parser.parseFile(path));
    QCOMPARE(parser.parseError(), expected);
    QSignalSpy finished(&parser, &LogFileParser::parseFileFinished);
    // The asynchronous route reports the same text through parseFileFinished, with false as its
    // second value, instead of through a return value.
    parser.startParsingAsync(path);
    QVERIFY(finished.wait(ZvtTest::scaledMs(3000)));
    QCOMPARE(finished.at(0), (QVariantList {path, false, expected}));
    QVERIFY(!parser.parsing());
}

void LogFileParserTest::failedParseReplacesError()
{
    LogFileParser parser;
    QVERIFY(!parser.parseFile(write("a.txt", "x")));
    QSignalSpy errors(&parser, &LogFileParser::parseErrorChanged);
    QVERIFY(!parser.parseFile(write("empty.bin", QByteArray())));
    // The spy is created after the first failure, so both changes belong to the second parse,
    // which must end with its own message and not the one about the file type.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(parser.parseError(), QStringLiteral("File is empty"));
}

void LogFileParserTest::modeNamesAndColors()
{
    DataFlashTestWriter w;
    // The message names the vehicle, which the numeric modes below need in order to become Copter
    // names.
    baseDefinitions(w).values(131, {us(0.5), "ArduCopter V4.5.1"});
    // Copter modes 5 Loiter, 3 Auto, then 5 again; then twelve more distinct names.
    w.values(130, {us(1), 5, 5}).values(130, {us(2), 3, 3}).values(130, {us(3), 5, 5});
    w.values(140, {us(4), 1.0});
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("modes.bin", w.bytes())));
    // Names are listed once each, in order of first appearance: the return to Loiter at 3 s adds
    // nothing. Colours follow the position in this list, so Loiter gets the first and Auto the
    // second. A name not in the list gets the first colour too.
    QCOMPARE(parser.modeNames(), (QStringList {"Loiter", "Auto"}));
    QCOMPARE(parser.modeColor("Loiter"), QStringLiteral("#E53935"));
    QCOMPARE(parser.modeColor("Auto"), QStringLiteral("#FB8C00"));
    QCOMPARE(parser.modeColor("Unknown mode"), QStringLiteral("#E53935"));
    QCOMPARE(parser.modeAt(2.0), QStringLiteral("Loiter")); // the boundary belongs to the earlier segment
    QCOMPARE(parser.modeAt(2.5), QStringLiteral("Auto"));
    QCOMPARE(parser.modeAt(0.1), QString());

    DataFlashTestWriter many;
    // A second MODE type whose Mode column is text, so each name is taken from the record and
    // needs no vehicle table.
    baseDefinitions(many).fmt(150, "MODE", "QNB", "TimeUS,Mode,ModeNum");
    for (int i = 0; i < 13; i++) {
        many.values(150, {us(1 + i), QStringLiteral("M%1").arg(i).toLatin1(), i});
    }
    QVERIFY(parser.parseFile(write("many.bin", many.bytes())));
    // Thirteen and not fifteen: the same parser is used again, and the new file's modes replace
    // Loiter and Auto.
    QCOMPARE(parser.modeNames().size(), 13);
    // The palette has twelve colours and starts again after the last: M11 at index 11 gets the
    // twelfth, and M12 at index 12 wraps to index 0, the colour Loiter had above.
    QCOMPARE(parser.modeColor("M12"), QStringLiteral("#E53935"));
    QCOMPARE(parser.modeColor("M11"), QStringLiteral("#546E7A"));
}

void LogFileParserTest::filtered_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected"); // -1: thinned
    // Forty points against a limit of 4 * 10 = 40: a window exactly at the limit is still returned
    // whole.
    QTest::newRow("fits: returned unchanged") << 40 << 0.0 << 100.0 << 10 << 40;
    QTest::newRow("edges inside") << 40 << 1.0 << 5.0 << 1 << 4; // points at 1, 2, 3, 4, 5 s: 5 > 4, thinned
    QTest::newRow("thinned") << 1000 << 0.0 << 1000.0 << 10 << -1;
    QTest::newRow("width 0") << 40 << 0.0 << 100.0 << 0 << 0;
    QTest::newRow("minX = maxX") << 40 << 5.0 << 5.0 << 10 << 0;
    QTest::newRow("empty window") << 40 << 500.0 << 600.0 << 10 << 0;
}

void LogFileParserTest::filtered()
{
    QFETCH(int, count);
    QFETCH(double, minX);
    QFETCH(double, maxX);
    QFETCH(int, width);
    QFETCH(int, expected);
    DataFlashTestWriter w;
    baseDefinitions(w);
    QList<QPointF> all;
    for (int i = 0; i < count; i++) {
        // The sine plus a sawtooth that drops every seventh point puts many extremes inside a
        // column instead of at its ends, so keeping only first and last points would fail.
        const double y = std::sin(i * 0.7) * 10 + (i % 7);
        w.values(140, {us(i), y});
        all.append(QPointF(i, y));
    }
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("filtered.bin", w.bytes())));
    const QList<QPointF> got = points(parser.fieldSamplesFiltered("VAL.V", minX, maxX, width));
    QVERIFY(parser.fieldSamplesFiltered("NONE", minX, maxX, width).isEmpty());
    // Leaving here also keeps the rows with width 0 or minX = maxX away from the column formula
    // below, which divides by the span and clamps to width - 1.
    if (expected == 0) {
        QVERIFY(got.isEmpty());
        return;
    }
    QList<QPointF> window;
    for (const QPointF &p : all) {
        if (p.x() >= minX && p.x() <= maxX) {
            window.append(p);
        }
    }
    if (expected > 0 && window.size() <= 4 * width) {
        QCOMPARE(got, window);
        return;
    }
    QVERIFY(got.size() <= 4 * width);
    // Per column: at most four points, in time order, holding its first, last, smallest and largest.
    QMap<int, QList<QPointF>> columns;
    for (const QPointF &p : window) {
        // The clamp puts a point at maxX into the last column. With minX 1, maxX 5 and width 1,
        // the point at 5 s gives (5 - 1) / 4 * 1 = 1, which becomes column 0. Columns without
        // points never enter the map.
        columns[std::clamp(int((p.x() - minX) / (maxX - minX) * width), 0, width - 1)].append(p);
    }
    for (qsizetype i = 1; i < got.size(); i++) {
        // Strictly increasing, so a point that is both first and smallest in its column must be
        // returned once, not twice.
        QVERIFY(got.at(i).x() > got.at(i - 1).x());
    }
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const QList<QPointF> &c = *it;
        QList<QPointF> kept;
        for (const QPointF &p : got) {
            if (c.contains(p)) {
                kept.append(p);
            }
        }
        QVERIFY(kept.size() >= 1 && kept.size() <= 4);
        QVERIFY(kept.contains(c.constFirst()) && kept.contains(c.constLast()));
        auto byY = [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); };
        QCOMPARE(std::min_element(kept.cbegin(), kept.cend(), byY)->y(), std::min_element(c.cbegin(), c.cend(), byY)->y());
        QCOMPARE(std::max_element(kept.cbegin(), kept.cend(), byY)->y(), std::max_element(c.cbegin(), c.cend(), byY)->y());
    }
}

void LogFileParserTest::valueAt_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("expected");
    // The nearest sample wins, without interpolation. At 1.5 s both neighbours are 0.5 s away and
    // the earlier value, 10, is taken; at 1.6 s the sample at 2 s is only 0.4 s away. Times
    // outside the log take the first or last value.
    QTest::newRow("halfway takes the earlier") << 1.5 << 10.0;
    QTest::newRow("nearer later") << 1.6 << 20.0;
    QTest::newRow("before the first") << 0.0 << 10.0;
    QTest::newRow("after the last") << 9.0 << 30.0;
    QTest::newRow("exact") << 3.0 << 30.0;
}

void LogFileParserTest::valueAt()
{
    QFETCH(double, time);
    QFETCH(double, expected);
    DataFlashTestWriter w;
    baseDefinitions(w).values(140, {us(1), 10.0}).values(140, {us(2), 20.0}).values(140, {us(3), 30.0});
    LogFileParser parser;
    // Before a parse, as for an unknown field later, the answer is NaN, so callers must test with
    // isnan and not compare.
    QVERIFY(std::isnan(parser.fieldValueAt("VAL.V", time)));
    QVERIFY(parser.parseFile(write("value.bin", w.bytes())));
    QCOMPARE(parser.fieldValueAt("VAL.V", time), expected);
    QVERIFY(std::isnan(parser.fieldValueAt("VAL.X", time)));
    QCOMPARE(parser.fieldMinMax("VAL.V"), (QVariantMap {{"min", 10.0}, {"max", 30.0}}));
    QVERIFY(parser.fieldMinMax("VAL.X").isEmpty());
}

void LogFileParserTest::eventsNear_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("expected");
    // A negative threshold acts as 0 instead of matching nothing: the event at exactly 2 s is
    // found.
    QTest::newRow("negative threshold: exact only") << 2.0 << -5.0 << 1;
    QTest::newRow("negative threshold between events") << 2.5 << -5.0 << 0;
    // Both ends are inclusive: 2.5 ± 0.5 covers 2 to 3 and finds the events at 2 s and 3 s.
    QTest::newRow("window") << 2.5 << 0.5 << 2;
    QTest::newRow("wide") << 2.0 << 10.0 << 3;
}

void LogFileParserTest::eventsNear()
{
    QFETCH(double, time);
    QFETCH(double, threshold);
    QFETCH(int, expected);
    DataFlashTestWriter w;
    baseDefinitions(w).values(133, {us(1), 3, 4}).values(133, {us(2), 3, 4}).values(133, {us(3), 3, 0});
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("events.bin", w.bytes())));
    QCOMPARE(parser.eventsNear(time, threshold).size(), expected);
}

void LogFileParserTest::gpsFallback()
{
    DataFlashTestWriter w;
    baseDefinitions(w);
    for (int i = 0; i < 5; i++) {
        // Status 2 is below the 3 used for GPS2, so the first receiver yields no point and the
        // second is tried.
        w.values(141, {us(1 + i), 2, -35.0, 149.0});                    // never a 3D fix
        w.values(142, {us(1 + i), 3, i == 0 ? 0.0 : -36.0, i == 0 ? 0.0 : 150.0});
    }
    w.values(142, {us(7), 3, 91.0, 150.0}).values(142, {us(8), 3, -36.0, -181.0});
    // A valid POS record that must not be used, since GPS2 already gives a track.
    w.values(143, {us(1), -37.0, 151.0, 10.0f});
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("gps.bin", w.bytes())));
    QVERIFY(parser.gpsCoordAt(2.0).isEmpty()); // before any track
    const QVariantList track = parser.gpsPath();
    // GPS2 has seven records: the one at (0, 0) and the two out of range are dropped, which leaves
    // those of i = 1 to 4.
    QCOMPARE(track.size(), 4); // GPS2 without (0, 0), latitude 91 and longitude -181
    QCOMPARE(track.constFirst().toMap(), (QVariantMap {{"latitude", -36.0}, {"longitude", 150.0}}));
    QVERIFY(parser.gpsAltitudeFieldName().isEmpty()); // GPS2 has no altitude here

    DataFlashTestWriter pos;
    baseDefinitions(pos).values(141, {us(1), 1, -35.0, 149.0}).values(143, {us(1), -37.0, 151.0, 10.0f});
    QVERIFY(parser.parseFile(write("pos.bin", pos.bytes())));
    // The altitude field is chosen together with the track, so it is empty until the gpsPath()
    // call on the next line and POS.Alt after it.
    QVERIFY(parser.gpsAltitudeFieldName().isEmpty());
    QCOMPARE(parser.gpsPath(), (QVariantList {QVariantMap {{"latitude", -37.0}, {"longitude", 151.0}}}));
    QCOMPARE(parser.gpsAltitudeFieldName(), QStringLiteral("POS.Alt"));
}

void LogFileParserTest::gpsCoordAt()
{
    DataFlashTestWriter w;
    baseDefinitions(w).values(143, {us(1), -37.0, 151.0, 1.0f}).values(143, {us(2), -38.0, 152.0, 1.0f});
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("coord.bin", w.bytes())));
    QVERIFY(parser.gpsCoordAt(1.5).isEmpty());
    QCOMPARE(parser.gpsPath().size(), 2);
    // A tie goes to the later point here, whereas fieldValueAt gives a tie to the earlier sample.
    // Times past the end take the last point.
    QCOMPARE(parser.gpsCoordAt(1.5), (QVariantMap {{"latitude", -38.0}, {"longitude", 152.0}})); // halfway: later
    QCOMPARE(parser.gpsCoordAt(1.4).value("latitude").toDouble(), -37.0);
    QCOMPARE(parser.gpsCoordAt(9.0).value("latitude").toDouble(), -38.0);
    parser.clear();
    QVERIFY(parser.gpsCoordAt(1.5).isEmpty());
    QVERIFY(parser.gpsAltitudeFieldName().isEmpty());
}

// Time running backwards, NaN values and empty fields: every query stays inside its lists.
void LogFileParserTest::gpsIntegerDegrees()
{
    // A real PX4 log whose positions are integers of 1e-7 degrees gives its track in degrees.
    LogFileParser parser;
    QVERIFY(parser.parseFile(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_logging_tagged_and_default_params.ulg")));
    const QVariantList track = parser.gpsPath();
    QVERIFY(track.size() > 10);
    const QVariantList raw = parser.fieldSamples(QStringLiteral("vehicle_gps_position.lat"));
    QVERIFY(!raw.isEmpty());
    // Only the track is scaled; fieldSamples keeps the logged integers. A raw 473977420, for
    // example, becomes 47.397742 degrees.
    QCOMPARE(track.constFirst().toMap().value("latitude").toDouble(), raw.constFirst().toPointF().y() * 1e-7);
    for (const QVariant &point : track) {
        QVERIFY(qAbs(point.toMap().value("latitude").toDouble()) <= 90);
    }
    QCOMPARE(parser.gpsAltitudeFieldName(), QStringLiteral("vehicle_gps_position.alt"));
    const QVariantMap at = parser.gpsCoordAt(raw.constFirst().toPointF().x());
    QCOMPARE(at.value("latitude").toDouble(), raw.constFirst().toPointF().y() * 1e-7);
}

void LogFileParserTest::backwardsTimeAndNaN()
{
    DataFlashTestWriter w;
    baseDefinitions(w);
    // Deliberately out of order, so a search that assumes sorted times gets lists that aren't.
    // Which entry it finds is left open; the checks below only bound the sizes by the seven
    // records written.
    const double times[] = {5, 4, 9, 1, 3, 8, 2};
    for (double t : times) {
        w.values(140, {us(t), std::nan("")}).values(133, {us(t), 3, 4}).values(130, {us(t), 1, 1});
        w.values(143, {us(t), std::nan(""), 151.0, 1.0f});
    }
    LogFileParser parser;
    QVERIFY(parser.parseFile(write("backwards.bin", w.bytes())));
    for (double t : {-1.0, 0.0, 2.5, 4.0, 10.0, std::nan("")}) {
        // Every stored value is NaN, so the answer is NaN whichever sample the lookup lands on,
        // even for a NaN time.
        QVERIFY(std::isnan(parser.fieldValueAt("VAL.V", t)));
        (void)parser.modeAt(t);
        QVERIFY(parser.eventsNear(t, 1.0).size() <= 7);
        QVERIFY(parser.eventsNear(t, std::nan("")).size() <= 7);
        QVERIFY(parser.fieldSamplesFiltered("VAL.V", t, t + 3, 1).size() <= 7);
    }
    QVERIFY(parser.fieldSamplesFiltered("VAL.V", 0, 10, 1).size() <= 4);
    QVERIFY(parser.fieldSamplesFiltered("VAL.V", 0, std::nan(""), 1).isEmpty());
    const QVariantMap range = parser.fieldMinMax("VAL.V");
    // The field has samples, so both keys are present even though no value is a number; what they
    // hold is not checked.
    QCOMPARE(range.size(), 2);
    // A NaN latitude has to be rejected explicitly, because comparisons with it are false and a
    // plain out-of-range test would let it through.
    QVERIFY(parser.gpsPath().isEmpty());
    QVERIFY(parser.gpsCoordAt(3).isEmpty());
}

// Supplies a main() with a QCoreApplication, enough for the event loop that the asynchronous tests
// need, without a display.
QTEST_GUILESS_MAIN(LogFileParserTest)
#include "LogFileParserTest.moc"
