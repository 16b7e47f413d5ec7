/*
 * Produces damaged or odd logs, parses them and judges each outcome with checkers that return an
 * empty text when all is well and the reason otherwise. BadInputRunner writes each mutated log to
 * a file and calls a lambda with its path; that lambda parses the file, sets accepted and returns
 * the checker's text. ulog() and dataFlash() look at the bare LogParseResult, while the later
 * tests go through LogFileParser and its queries. queriesStayInside() uses hand-built logs
 * instead, which must load despite their strange times and values.
 */
#include "BadInputRunner.h"
#include "DataFlashParser.h"
#include "DataFlashTestWriter.h"
#include "LogFileParser.h"
#include "ULogParser.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// Damaged flight logs through the log viewer's readers: truncations and mutations of the real PX4 logs and of a
// written DataFlash log end in an error text or in a consistent result, within a bound, without a crash. Through
// the parser element too: a failed read leaves only its error, a log that runs backwards in time, holds NaN or
// infinite values or times, or fields without samples, keeps every query inside its lists.
class LogBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void ulog_data();
    void ulog();
    void dataFlash();
    void parserAfterMutation_data();
    void parserAfterMutation();
    void queriesStayInside_data();
    void queriesStayInside();
};

namespace {

using ZvtTest::DataFlashTestWriter;

// A result must be a failure with its reason or a success whose series and lists agree.
QString checkResult(const LogParseResult &r, bool &accepted)
{
    // Tells the runner whether the damaged file was still read; a clean failure is as acceptable
    // as a success.
    accepted = r.success;
    if (!r.success) {
        return r.errorMessage.isEmpty() ? QStringLiteral("failed without a reason") : QString();
    }
    if (!r.errorMessage.isEmpty()) {
        return QStringLiteral("succeeded with the error \"%1\"").arg(r.errorMessage);
    }
    // Compared as sets because only membership counts: each series must be plottable and each
    // plottable field must have a series.
    if (QSet<QString>(r.plottableFields.cbegin(), r.plottableFields.cend()) != QSet<QString>(r.samples.keyBegin(), r.samples.keyEnd())) {
        return QStringLiteral("series and plottable fields differ");
    }
    for (const QString &name : r.plottableFields) {
        if (!r.availableFields.contains(name) || r.samples.value(name).isEmpty()) {
            return QStringLiteral("plottable field %1 without samples or not available").arg(name);
        }
    }
    // The range is only compared when both ends are set, since a negative end such as -1 can mean
    // that there is no time.
    if (r.minTimestamp >= 0 && r.maxTimestamp >= 0 && r.minTimestamp > r.maxTimestamp) {
        return QStringLiteral("time range %1 > %2").arg(r.minTimestamp).arg(r.maxTimestamp);
    }
    // A segment of zero length is allowed; only an end before the start is wrong.
    for (const QVariant &segment : r.modeSegments) {
        if (segment.toMap().value("start").toDouble() > segment.toMap().value("end").toDouble()) {
            return QStringLiteral("a mode segment ends before it starts");
        }
    }
    return {};
}

// Declares the message types the logs of this test share. The type ids are what values() refers to
// later, and the values there must follow the letters of the format. The writer passed in is
// returned, so calls can be chained.
DataFlashTestWriter &definitions(DataFlashTestWriter &w)
{
    return w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(129, "PARM", "QNf", "TimeUS,Name,Value")
        .fmt(130, "MODE", "QMB", "TimeUS,Mode,ModeNum")
        .fmt(131, "MSG", "QZ", "TimeUS,Message")
        .fmt(132, "GPS", "QBIHLLegcCEa", "TimeUS,Status,GMS,GWk,Lat,Lng,Alt,H,C1,C2,E,Raw")
        .fmt(133, "ERR", "QBB", "TimeUS,Subsys,ECode")
        .fmt(134, "EV", "QB", "TimeUS,Id")
        .fmt(140, "VAL", "Qd", "TimeUS,V")
        .fmt(143, "POS", "Qddf", "TimeUS,Lat,Lng,Alt");
}

// A regular log of 60 steps 0.1 s apart, from 0 to 5.9 s, with a parameter and a position in each
// step. Every tenth step (0, 10, ... 50) adds a mode, an error and an event, so mutations can hit
// each of these record kinds.
QByteArray dataFlashSeed()
{
    DataFlashTestWriter w;
    definitions(w);
    w.values(131, {1000, "ArduPlane V4.4.0"});
    for (int i = 0; i < 60; i++) {
        const qulonglong t = 100000ull * i;
        w.values(129, {t, QStringLiteral("P%1").arg(i).toLatin1(), i * 0.5});
        w.values(132, {t, 3, 1000 * i, 2300, -35.3 + i * 1e-5, 149.1, 100.5, 0x3C00, 1.5, 2.5, 3.5, "raw"});
        if (i % 10 == 0) {
            w.values(130, {t, i / 10, i / 10}).values(133, {t, 3, 4}).values(134, {t, 10});
        }
    }
    return w.bytes();
}

// An unreadable file gives an empty array, which parserAfterMutation() turns into a failure before
// it starts.
QByteArray realLogPrefix(const QString &file)
{
    QFile f(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + file);
    // A prefix that ends the definitions and holds the first data keeps each parse short.
    return f.open(QIODevice::ReadOnly) ? f.read(160 * 1024) : QByteArray();
}

// After a failed read the parser holds nothing but the reason.
QString checkCleared(const LogFileParser &p)
{
    if (p.parseError().isEmpty()) {
        return QStringLiteral("failed without a reason");
    }
    // -1 is the time range of a parser without a log, so both ends have to return to it along with
    // the empty lists.
    if (p.parseComplete() || !p.availableFields().isEmpty() || !p.plottableFields().isEmpty() || !p.parameters().isEmpty()
        || !p.events().isEmpty() || !p.messages().isEmpty() || !p.modeSegments().isEmpty() || !p.modeNames().isEmpty()
        || !p.dropouts().isEmpty() || !p.detectedVehicleType().isEmpty() || p.sampleCount() != 0
        || p.minTimestamp() != -1.0 || p.maxTimestamp() != -1.0 || !p.startTime().isNull()
        || !p.gpsAltitudeFieldName().isEmpty()) {
        return QStringLiteral("a failed read left state of the log before: %1").arg(p.parseError());
    }
    return {};
}

// Compares exactly, because an answer must be a stored point and not an interpolated one. NaN
// equals nothing, so callers have to set it aside first.
bool containsY(const QVariantList &points, double y)
{
    for (const QVariant &point : points) {
        if (point.toPointF().y() == y) {
            return true;
        }
    }
    return false;
}

// Every query on every field (and on no field) at times inside, outside and between the log's, against what
// the parser holds: an answer is always one of its own points, events or modes.
QString checkQueries(LogFileParser &p)
{
    // The empty name and the unknown one go through the same queries as real fields and must come
    // back without points.
    QStringList names = p.availableFields();
    names << QString() << QStringLiteral("no.such");
    const double lo = p.minTimestamp();
    const double hi = p.maxTimestamp();
    const double inf = std::numeric_limits<double>::infinity();
    // For a log from 0 to 6 s these are 0, 6, 3, -1, 7, both infinities, NaN, 0 and 2: the edges,
    // the inside and both outsides.
    const QList<double> times {lo, hi, (lo + hi) / 2, lo - 1, hi + 1, -inf, inf, std::nan(""), 0, lo + (hi - lo) / 3};
    // Besides ordinary windows these include one with its ends swapped, one of a single instant
    // and some with NaN or infinite ends.
    const QList<std::pair<double, double>> windows {{lo, hi}, {hi, lo}, {lo - 1, hi + 1}, {(lo + hi) / 2, (lo + hi) / 2},
                                                    {-inf, inf}, {std::nan(""), hi}, {lo, std::nan("")},
                                                    {lo, lo + (hi - lo) / 3}, {hi, inf}};
    QStringList modes;
    for (const QVariant &segment : p.modeSegments()) {
        modes << segment.toMap().value(QStringLiteral("mode")).toString();
    }
    const QVariantList path = p.gpsPath();
    // Every latitude the log holds, in degrees or in integers of 1e-7 degrees.
    QList<double> latitudes;
    for (const QString &name : p.plottableFields()) {
        if (name.endsWith(QLatin1String(".Lat")) || name.endsWith(QLatin1String(".lat"))
            || name.endsWith(QLatin1String("latitude_deg"))) {
            for (const QVariant &point : p.fieldSamples(name)) {
                // Both readings are stored because the field's unit is not known here: a raw
                // -353000000 stands for -35.3 degrees. The lookup further down is exact.
                latitudes << point.toPointF().y() << point.toPointF().y() * 1e-7;
            }
        }
    }
    for (const QString &name : names) {
        const QVariantList all = p.fieldSamples(name);
        for (const auto &[from, to] : windows) {
            // Thinning may drop points but not add any, even when the width of 400 is larger than
            // the number of samples.
            for (int width : {1, 3, 400}) {
                if (p.fieldSamplesFiltered(name, from, to, width).size() > all.size()) {
                    return QStringLiteral("%1: more filtered points than points").arg(name);
                }
            }
        }
        for (double from : times) {
            const double value = p.fieldValueAt(name, from);
            // NaN is accepted as an answer: it can mean that there is no value, or be a logged
            // sample itself.
            if (!std::isnan(value) && !containsY(all, value)) {
                return QStringLiteral("%1: value %2 at %3 is none of its points").arg(name).arg(value).arg(from);
            }
        }
        const QVariantMap range = p.fieldMinMax(name);
        // Both must be empty or both filled, so a field with only NaN samples still needs a range.
        if (all.isEmpty() != range.isEmpty()) {
            return QStringLiteral("%1: range of a field without points, or none of one with points").arg(name);
        }
    }
    for (double t : times) {
        const QString mode = p.modeAt(t);
        // An empty mode name means that no mode applies at that time, which is a valid answer.
        if (!mode.isEmpty() && !modes.contains(mode)) {
            return QStringLiteral("mode %1 at %2 is no segment's").arg(mode).arg(t);
        }
        // Negative, infinite and NaN thresholds may return few or many events, but each one must
        // be in the parser's own list.
        for (double threshold : {-1.0, 0.0, 0.5, 100.0, inf, std::nan("")}) {
            for (const QVariant &event : p.eventsNear(t, threshold)) {
                if (!p.events().contains(event)) {
                    return QStringLiteral("an event near %1 that the log does not hold").arg(t);
                }
            }
        }
        const QVariantMap at = p.gpsCoordAt(t);
        const double latitude = at.value(QStringLiteral("latitude")).toDouble();
        // An empty map is a valid answer. A filled one needs a path to come from, and its latitude
        // must be a logged one unless it is NaN.
        if (!at.isEmpty() && (path.isEmpty() || (!std::isnan(latitude) && !latitudes.contains(latitude)))) {
            return QStringLiteral("position at %1 is none of the log's").arg(t);
        }
    }
    return {};
}

} // namespace

void LogBadInputTest::ulog_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("small") << "sample_log_small.ulg";
    QTest::newRow("tagged, defaults") << "sample_logging_tagged_and_default_params.ulg";
}

void LogBadInputTest::ulog()
{
    QFETCH(QString, file);
    QFile f(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A prefix that ends the definitions and holds the first data keeps each parse short.
    const QByteArray seed = f.read(160 * 1024);
    ZvtTest::BadInputRunner runner(QStringLiteral("ulog"));
    // The lambda runs for each damaged file, and a text it returns becomes the failure reported
    // below.
    const QString failure = runner.runFileMutations(QStringLiteral("log.ulg"), seed, 150, 7, [](const QString &path, bool &accepted) {
        return checkResult(parseULogFile(path), accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void LogBadInputTest::dataFlash()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("dataflash"));
    const QString failure = runner.runFileMutations(QStringLiteral("log.bin"), dataFlashSeed(), 300, 11, [](const QString &path, bool &accepted) {
        const LogParseResult r = DataFlashParser::parseFile(path);
        // Checked before the result itself, so even a failed read has to name the firmware type 2.
        if (r.firmwareType != 2) {
            return QStringLiteral("firmware type %1").arg(r.firmwareType);
        }
        return checkResult(r, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void LogBadInputTest::parserAfterMutation_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    // The DataFlash row runs more mutations than the ULog row, 80 against 30.
    QTest::newRow("ulog") << "log.ulg" << realLogPrefix(QStringLiteral("sample_log_small.ulg")) << 30;
    QTest::newRow("dataflash") << "log.bin" << dataFlashSeed() << 80;
}

void LogBadInputTest::parserAfterMutation()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QVERIFY(!seed.isEmpty());
    ZvtTest::BadInputRunner runner(QStringLiteral("parser-") + fileName);
    // The log loaded beforehand is DataFlash in both rows, so the ULog row also covers switching
    // from one format to the other.
    const QString previous = runner.filePath(QStringLiteral("previous.bin"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(previous, dataFlashSeed()));
    // One parser serves all mutations, since state left over from an earlier log can only show up
    // in a reused object.
    LogFileParser parser;
    const QString failure = runner.runFileMutations(fileName, seed, count, 23, [&](const QString &path, bool &accepted) {
        // A loaded log first: a failed read must leave none of it.
        if (!parser.parseFile(previous) || parser.availableFields().isEmpty()) {
            return QStringLiteral("the log before did not load");
        }
        accepted = parser.parseFile(path);
        if (!accepted) {
            return checkCleared(parser);
        }
        // A successful read must also clear the error that an earlier failed one may have left.
        if (!parser.parseError().isEmpty() || !parser.parseComplete()) {
            return QStringLiteral("succeeded with the error \"%1\"").arg(parser.parseError());
        }
        return checkQueries(parser);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void LogBadInputTest::queriesStayInside_data()
{
    using W = DataFlashTestWriter;
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Returns a fresh writer that already holds the shared definitions, so the rows do not affect
    // each other.
    auto base = []() {
        W w;
        definitions(w);
        return w;
    };
    QTest::addColumn<QByteArray>("log");

    W backwards = base();
    backwards.values(131, {1000, "ArduCopter V4.5.1"});
    // Neither the first nor the last entry is the largest: the range runs from 0.25 to 9.5 s, so
    // taking it from the ends of the series would give 0.25 to 5.
    const double times[] = {5, 4, 9, 1, 3, 8, 2, 7, 6, 0.5, 9.5, 0.25};
    for (int i = 0; i < 12; i++) {
        const qulonglong t = qulonglong(times[i] * 1e6);
        backwards.values(140, {t, i * 1.5}).values(133, {t, 3, 4}).values(130, {t, i % 3, i % 3});
        backwards.values(132, {t, 3, 1000 * i, 2300, -35.0 + i * 1e-4, 149.0 + times[i] * 1e-4, 100.5, 0x3C00, 1.5, 2.5, 3.5, "raw"});
    }
    QTest::newRow("time runs backwards") << backwards.bytes();

    W values = base();
    const double ys[] = {nan, 1, -inf, inf, nan, 2, nan};
    for (int i = 0; i < 7; i++) {
        const qulonglong t = qulonglong(i) * 100000;
        // The shifted indexes move the odd values to other steps: at i = 0 V is NaN, Lat 1 and Lng
        // minus infinity, and at i = 6 V and Lat are NaN and Lng is 1.
        values.values(140, {t, ys[i]}).values(143, {t, ys[(i + 1) % 7], ys[(i + 2) % 7], 1.0f});
        values.values(130, {t, i, i});
    }
    QTest::newRow("NaN and infinite values") << values.bytes();

    W empty = base();
    // Three ways to have no samples: TXT carries only text besides its time, EMP is defined but
    // has no record, and NOT has no time column.
    empty.fmt(150, "TXT", "QZ", "TimeUS,Text").fmt(151, "EMP", "Qf", "TimeUS,V").fmt(152, "NOT", "Z", "Text");
    empty.values(150, {1000, "a text"}).values(152, {"no time"}).values(143, {2000, 10.0, 20.0, 1.0f});
    QTest::newRow("empty fields") << empty.bytes();

    W odd = base();
    // TimeUS is declared as a double here, because the integer letter Q of the other messages
    // cannot hold NaN, infinity or a negative time.
    odd.fmt(160, "ODD", "dd", "TimeUS,V");
    for (double t : {1.0e6, nan, -inf, inf, -5.0e6, 3.0e6, nan}) {
        odd.values(160, {t, t});
    }
    QTest::newRow("NaN and infinite times") << odd.bytes();

    // A log without a single data record must still load and answer each query.
    QTest::newRow("nothing but definitions") << base().bytes();
}

void LogBadInputTest::queriesStayInside()
{
    QFETCH(QByteArray, log);
    // The directory and the log in it are removed when this object goes out of scope, after the
    // queries are done.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, log));
    LogFileParser parser;
    // Unlike the mutated logs, these are well formed, so a refusal to load is a failure here.
    QVERIFY2(parser.parseFile(path), qPrintable(parser.parseError()));
    const QString problem = checkQueries(parser);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(LogBadInputTest)
#include "LogBadInputTest.moc"
