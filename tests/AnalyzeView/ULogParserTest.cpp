/*
 * Checks parseULogFile by comparing the fields of the LogParseResult it returns with known
 * answers. For the two sample logs, the answers come from a Python program's JSON output and from
 * stored message texts. The other cases mostly build a small log in memory with ULogTestWriter,
 * save it through write() into a temporary directory and parse it from there. The values() helper
 * then reduces a list of records to one column of strings, so that a whole list is compared at
 * once. Timestamps are written in microseconds and come back in seconds.
 */
#include "ULogParser.h"
#include "ULogTestWriter.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The log viewer's ULog reader over the real PX4 logs (checked against an independent reader and the texts it
// printed) and over written logs for modes, vehicle type, events, defaults, GPS time, dropouts and failures.
class ULogParserTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, with initTestCase first, and feeds a test from the
    // slot of the same name ending in _data. write() stays out of this section so that it is not
    // taken for a test.
    void initTestCase();
    void realFile_data();
    void realFile();
    void printedMessages();
    void modesAndVehicle();
    void fieldsAndInstances();
    void namesInOrderAndSharedSeries();
    void logTextsAndDropouts();
    void parameterDefaults();
    void gpsStartTime();
    void unresolvableFormat();
    void failures_data();
    void failures();
    void cancel();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Removed with its contents when the test object is destroyed. The written logs all share this
    // directory, so each needs its own file name.
    QTemporaryDir _dir;
};

namespace {

using ZvtTest::ULogTestWriter;

// Callers name the type explicitly because it sets the width of the payload field: le<uint64_t>(5)
// and le<uint32_t>(5) do not give the same number of bytes.
template<typename T>
QByteArray le(T value)
{
    return ULogTestWriter::le<T>(value);
}

QString ulogPath(const QString &name)
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + name;
}

// A key that is absent yields an empty string instead of being skipped, so positions still match
// the records. Numbers and booleans become text, such as 5.0 to "5" and true to "true".
QStringList values(const QVariantList &records, const QString &key)
{
    QStringList out;
    for (const QVariant &record : records) {
        out << record.toMap().value(key).toString();
    }
    return out;
}

// Definitions of a vehicle_status with nav_state and vehicle_type, and a log text at 10 s.
ULogTestWriter statusLog(const QList<QPair<double, int>> &states, int vehicleType = 2)
{
    ULogTestWriter w;
    w.header().flagBits().format("vehicle_status:uint64_t timestamp;uint8_t nav_state;uint8_t vehicle_type;uint8_t[6] _padding0;")
        .subscription(0, "vehicle_status");
    for (const auto &state : states) {
        // The bytes follow the field order of the format above: 8 for the time, 1 for nav_state, 1
        // for vehicle_type and 6 of padding, 16 in all. A state given as {3, 3} is written with
        // timestamp 3000000.
        w.data(0, le<uint64_t>(uint64_t(state.first * 1e6)) + char(state.second) + char(vehicleType) + QByteArray(6, 0));
    }
    w.logging('6', 10000000, "end");
    return w;
}

} // namespace

void ULogParserTest::initTestCase()
{
    QVERIFY(_dir.isValid());
}

QString ULogParserTest::write(const QString &name, const QByteArray &bytes)
{
    // Returns an empty path when the file can't be opened or is written short. QVERIFY can't be
    // used here, as it returns without a value. The file closes on leaving the function, so its
    // bytes are flushed before the caller parses it.
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

void ULogParserTest::realFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("small") << "sample_log_small.ulg";
    QTest::newRow("tagged, defaults") << "sample_logging_tagged_and_default_params.ulg";
}

void ULogParserTest::realFile()
{
    QFETCH(QString, file);
    QByteArray out;
    // Needs python3 on the machine. A non-zero exit code fails the test here, before its output is
    // read as JSON.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("python3"), {ZvtTest::supportDir() + QStringLiteral("/ulog-oracle.py"), ulogPath(file)}, &out), 0);
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();

    QList<float> progress;
    const LogParseResult r = parseULogFile(ulogPath(file), [&](float p) { progress << p; });
    QVERIFY2(r.success, qPrintable(r.errorMessage));
    QCOMPARE(r.firmwareType, 1);
    QCOMPARE(progress.last(), 1.0f);
    // Progress may repeat a value but must not go back, and the last report has to be exactly 1.
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

    QStringList fields;
    for (const QJsonValue &v : oracle.value("fields").toArray()) {
        fields << v.toString();
    }
    QCOMPARE(r.availableFields, fields);
    QCOMPARE(r.sampleCount, oracle.value("dataCount").toInt());
    QCOMPARE(r.minTimestamp, oracle.value("minTime").toDouble());
    QCOMPARE(r.maxTimestamp, oracle.value("maxTime").toDouble());
    // Compared as sets because only membership matters here: each plottable field has a series,
    // and no series exists for a field that is not offered.
    QCOMPARE(QSet<QString>(r.plottableFields.cbegin(), r.plottableFields.cend()),
             QSet<QString>(r.samples.keyBegin(), r.samples.keyEnd()));
    for (const QString &name : r.plottableFields) {
        QVERIFY2(r.availableFields.contains(name) && !name.contains("_padding") && !name.endsWith(".timestamp"), qPrintable(name));
    }
    QVERIFY(r.plottableFields.contains("vehicle_status.nav_state"));

    const QJsonArray parameters = oracle.value("parameters").toArray();
    QCOMPARE(r.parameters.size(), parameters.size());
    QHash<QString, double> defaults;
    for (const QJsonValue &v : oracle.value("defaults").toArray()) {
        // Only defaults with the lowest bit set count. Bits 1 and 3 pass, while 2 is skipped, and
        // the parser must then report no default for that parameter.
        if (v.toObject().value("bits").toInt() & 1) {
            defaults.insert(v.toObject().value("name").toString(), v.toObject().value("value").toDouble());
        }
    }
    int withDefault = 0;
    // Matched by position, not by name, so the order of the parameters and repeated names are
    // checked too.
    for (int i = 0; i < parameters.size(); i++) {
        const QVariantMap p = r.parameters.at(i).toMap();
        const QString name = parameters.at(i).toObject().value("name").toString();
        QCOMPARE(p.value("name").toString(), name);
        QCOMPARE(p.value("value").toDouble(), parameters.at(i).toObject().value("value").toDouble());
        QCOMPARE(p.value("hasDefault").toBool(), defaults.contains(name));
        if (defaults.contains(name)) {
            withDefault++;
            QCOMPARE(p.value("defaultValue").toDouble(), defaults.value(name));
        }
    }
    // Keeps the loop from passing without testing anything: if the program lists defaults, at
    // least one parameter must have met its own. A log without defaults must end at zero.
    QCOMPARE(withDefault > 0, !defaults.isEmpty());
}

void ULogParserTest::printedMessages()
{
    // The texts the independent reader printed: "h:mm:ss LEVEL: text", time cut to the second.
    auto printed = [](const QString &file) {
        QFile f(ulogPath(file));
        // QVERIFY returns without a value, which a lambda that returns a list can't do, so it runs
        // in an inner void one. A failure is still recorded, and the outer lambda goes on with no
        // lines.
        [&]() { QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text)); }();
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        for (QString &line : lines) {
            // Anchored to the line start, so only the leading time and level go; colons later in
            // the text stay.
            line.remove(QRegularExpression(QStringLiteral("^(\\d+:\\d\\d:\\d\\d) [A-Z]+: ")));
        }
        return lines;
    };
    auto ours = [](const LogParseResult &r) {
        QStringList lines;
        for (const QVariant &m : r.messages) {
            lines << m.toMap().value("text").toString();
        }
        return lines;
    };
    auto seconds = [](const LogParseResult &r) {
        QStringList out;
        for (const QVariant &m : r.messages) {
            // The cast cuts the fraction as the printed texts do: 3725.9 becomes 3725, shown as
            // "1:02:05".
            const int s = int(m.toMap().value("time").toDouble());
            out << QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
        }
        return out;
    };

    const LogParseResult small = parseULogFile(ulogPath("sample_log_small.ulg"));
    QCOMPARE(ours(small), printed("sample_log_small_messages.txt"));
    QCOMPARE(seconds(small), (QStringList {"0:00:22", "0:00:23", "0:00:25"}));

    // The older reader's list: its second line is not in the log as written, and it left out the tagged texts.
    const LogParseResult tagged = parseULogFile(ulogPath("sample_logging_tagged_and_default_params.ulg"));
    QStringList expected = printed("sample_logging_tagged_and_default_params_messages.txt");
    QCOMPARE(expected.takeAt(1), QStringLiteral("logging: opening log file 2022-4-29/8_45_27.ulg"));
    // Index 2 counts in the list already shortened by takeAt above. The trailing tab belongs to
    // the logged text, which the parser hands over untrimmed.
    expected.insert(2, QStringLiteral("[logger] [logger] ./log/2022-04-29/08_45_27.ulg\t"));
    expected << "tagged message test" << "tagged message test" << "tagged message test";
    QCOMPARE(ours(tagged), expected);
    QVERIFY(tagged.events.isEmpty());
}

void ULogParserTest::modesAndVehicle()
{
    // States 2, 2, 3, 3, 2 at 1 to 5 s merge into three segments. Each ends where the next begins,
    // and the last ends at the final sample, so it starts and ends at 5.
    const LogParseResult r = parseULogFile(write("modes.ulg", statusLog({{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 2}}).bytes()));
    QVERIFY(r.success);
    QCOMPARE(r.maxTimestamp, 5.0);
    QCOMPARE(r.detectedVehicleType, QStringLiteral("Fixed Wing"));
    QCOMPARE(values(r.modeSegments, "mode"), (QStringList {"Position", "Mission", "Position"}));
    QCOMPARE(values(r.modeSegments, "start"), (QStringList {"1", "3", "5"}));
    QCOMPARE(values(r.modeSegments, "end"), (QStringList {"3", "5", "5"}));

    // The log text at 10 s does not move the data's time range; a later sample does.
    const LogParseResult later = parseULogFile(write("modes10.ulg", statusLog({{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 2}, {10, 2}}, 1).bytes()));
    QCOMPARE(values(later.modeSegments, "end"), (QStringList {"3", "5", "10"}));
    QCOMPARE(later.detectedVehicleType, QStringLiteral("Multirotor/Helicopter"));

    // A state without a name falls back to "Mode" and its number, and an unlisted vehicle type
    // gives an empty string.
    const LogParseResult other = parseULogFile(write("mode7.ulg", statusLog({{1, 7}, {2, 14}}, 9).bytes()));
    QCOMPARE(values(other.modeSegments, "mode"), (QStringList {"Mode 7", "Offboard"}));
    QCOMPARE(other.detectedVehicleType, QString());
}

void ULogParserTest::fieldsAndInstances()
{
    ULogTestWriter w;
    w.header().flagBits()
        .format("sensor_gps:uint64_t timestamp;float x;int16_t[3] arr;char[4] name;bool ok;uint8_t _padding0;")
        .format("untimed:uint32_t count;")
        .subscription(1, "sensor_gps", 0).subscription(2, "sensor_gps", 2).subscription(3, "untimed").subscription(4, "unknown")
        .data(1, le<uint64_t>(1000000) + le<float>(1.5f) + QByteArray(6, 0) + "abcd" + char(1) + char(0))
        .data(2, le<uint64_t>(2000000) + le<float>(2.5f) + QByteArray(6, 0) + "abcd" + char(0) + char(0))
        .data(3, le<uint32_t>(5)).data(4, "whatever").data(9, "no subscription")
        .data(1, le<uint64_t>(3000000) + le<float>(3.5f)); // too short for the array: only warns
    // Must be set up before parsing. It also makes the warning mandatory, as Qt Test fails the
    // test if the expected message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to decode data message:.*Unexpected data type size"));
    const LogParseResult r = parseULogFile(write("fields.ulg", w.bytes()));
    QVERIFY(r.success);
    // Instance 0 keeps the plain message name, while instance 2 gets "[2]". Padding and timestamps
    // are left out.
    QCOMPARE(r.availableFields, (QStringList {"sensor_gps.arr", "sensor_gps.name", "sensor_gps.ok", "sensor_gps.x",
                                              "sensor_gps[2].arr", "sensor_gps[2].name", "sensor_gps[2].ok", "sensor_gps[2].x",
                                              "untimed.count"}));
    // Arrays and text are listed as available but not plottable, and neither is untimed.count,
    // which has no timestamp to plot against. A bool is plotted as 0 or 1.
    QCOMPARE(r.plottableFields, (QStringList {"sensor_gps.ok", "sensor_gps.x", "sensor_gps[2].ok", "sensor_gps[2].x"}));
    // The short message keeps what was read before its first field that does not fit.
    QCOMPARE(r.samples.value("sensor_gps.x"), (QList<QPointF> {{1.0, 1.5}, {3.0, 3.5}}));
    QCOMPARE(r.samples.value("sensor_gps[2].ok"), (QList<QPointF> {{2.0, 0.0}}));
    // Three matches the whole messages with a defined format: two sensor_gps and one untimed. The
    // untimed one does not pull the minimum time below 1.
    QCOMPARE(r.sampleCount, 3);
    QCOMPARE(r.minTimestamp, 1.0);
    QCOMPARE(r.maxTimestamp, 2.0); // the short message is neither counted nor in the time range
}

void ULogParserTest::namesInOrderAndSharedSeries()
{
    // "a." begins "a.b.": the names sort as whole strings. Two fields named v fill one series, in field order.
    ULogTestWriter w;
    w.header().flagBits()
        .format("a:uint64_t timestamp;float z;")
        .format("a.b:uint64_t timestamp;float c;")
        .format("dup:uint64_t timestamp;float v;uint8_t w;int32_t v;")
        .subscription(0, "a").subscription(1, "a.b").subscription(2, "dup")
        .data(0, le<uint64_t>(1000000) + le<float>(1.0f))
        .data(1, le<uint64_t>(1000000) + le<float>(2.0f))
        .data(2, le<uint64_t>(1000000) + le<float>(1.5f) + char(3) + le<int32_t>(7))
        .data(2, le<uint64_t>(2000000) + le<float>(2.5f) + char(4) + le<int32_t>(8));
    const LogParseResult r = parseULogFile(write("names.ulg", w.bytes()));
    QVERIFY(r.success);
    // "a.b.c" comes before "a.z" although message "a" is defined and subscribed first; sorting by
    // message and then by field would reverse them.
    const QStringList names {"a.b.c", "a.z", "dup.v", "dup.w"};
    QCOMPARE(r.availableFields, names);
    QCOMPARE(r.plottableFields, names);
    // Each message adds two points at the same time, the float first and then the int32_t, so a
    // series can hold equal x values.
    QCOMPARE(r.samples.value("dup.v"), (QList<QPointF> {{1.0, 1.5}, {1.0, 7.0}, {2.0, 2.5}, {2.0, 8.0}}));
    QCOMPARE(r.samples.value("dup.w"), (QList<QPointF> {{1.0, 3.0}, {2.0, 4.0}}));
}

void ULogParserTest::logTextsAndDropouts()
{
    ULogTestWriter w;
    // This dropout comes before any data message, so there is no sample time to place it at, and
    // it is missing from the result.
    w.header().flagBits().format("m:uint64_t timestamp;").subscription(0, "m").dropout(50)
        .logging('3', 1000000, "bad").data(0, le<uint64_t>(2000000)).dropout(250).logging('4', 3000000, "careful")
        .taggedLogging('6', 7, 4000000, "info").logging('6', 5000000, "");
    const LogParseResult r = parseULogFile(write("texts.ulg", w.bytes()));
    QVERIFY(r.success);
    // The tagged text is listed with the others, while the empty one at 5 s is dropped.
    QCOMPARE(values(r.messages, "text"), (QStringList {"bad", "careful", "info"}));
    // Level '3' becomes an error event and '4' a warning; '6' gives a message only.
    QCOMPARE(values(r.events, "type"), (QStringList {"error", "warning"}));
    QCOMPARE(values(r.events, "description"), (QStringList {"bad", "careful"}));
    // A dropout starts at the latest data time, here 2 s, and its length is in milliseconds: 2 +
    // 0.250 = 2.25.
    QCOMPARE(r.dropouts, (QVariantList {QVariantMap {{"start", 2.0}, {"end", 2.25}}}));
}

void ULogParserTest::parameterDefaults()
{
    ULogTestWriter w;
    w.header().flagBits()
        .parameter("float A", le<float>(0.1f)).parameter("float B", le<float>(1e-15f)).parameter("int32_t C", le<int32_t>(3))
        .parameter("float D", le<float>(2.0f)).parameter("int32_t E", le<int32_t>(1)).parameter("Nested F", "xx")
        .parameterDefault(1, "float A", le<float>(0.1f)).parameterDefault(3, "float B", le<float>(0.0f))
        .parameterDefault(1, "int32_t C", le<int32_t>(3)).parameterDefault(2, "float D", le<float>(2.0f))
        .parameterDefault(1, "int32_t E", le<int32_t>(1)).parameterDefault(1, "int32_t E", le<int32_t>(4))
        .logging('6', 1, "go").parameter("float A", le<float>(0.5f));
    const LogParseResult r = parseULogFile(write("defaults.ulg", w.bytes()));
    QVERIFY(r.success);
    // Parameter A appears twice because its change after the definitions adds a record instead of
    // replacing the first one.
    QCOMPARE(values(r.parameters, "name"), (QStringList {"A", "B", "C", "D", "E", "F", "A"}));
    QCOMPARE(values(r.parameters, "isFloat"), (QStringList {"true", "true", "false", "true", "false", "false", "true"}));
    // D has no default because its bits are 2, without the lowest one. The later A still finds the
    // default given for its name.
    QCOMPARE(values(r.parameters, "hasDefault"), (QStringList {"true", "true", "true", "false", "true", "false", "true"}));
    // B shows that the comparison has no absolute tolerance that would swallow small values: 1e-15
    // against 0 is not default. The later A is 0.5 against 0.1, so it is not default either.
    QCOMPARE(values(r.parameters, "isDefault"), (QStringList {"true", "false", "true", "false", "false", "false", "false"}));
    // F has a type that is not read as a number, so the record stays but its value is invalid.
    QVERIFY(!r.parameters.at(5).toMap().value("value").isValid());
    // E was given two defaults, 1 and then 4. The later one wins, which is also why its value of 1
    // is not marked as default.
    QCOMPARE(r.parameters.at(4).toMap().value("defaultValue"), QVariant(4.0));
}

void ULogParserTest::gpsStartTime()
{
    const QByteArray format = "vehicle_gps_position:uint64_t timestamp;uint64_t time_utc_usec;";
    ULogTestWriter w;
    w.header().flagBits().format(format).format("sensor_gps:uint64_t timestamp;uint64_t time_utc_usec;")
        .subscription(0, "vehicle_gps_position").subscription(1, "sensor_gps", 1)
        .data(0, le<uint64_t>(1000000) + le<uint64_t>(0))
        .data(1, le<uint64_t>(2000000) + le<uint64_t>(1700000002000000ull))
        .data(0, le<uint64_t>(3000000) + le<uint64_t>(1800000003000000ull));
    const LogParseResult r = parseULogFile(write("gps.ulg", w.bytes()));
    QVERIFY(r.success);
    // The start is the UTC time minus the message's own timestamp: 1700000002 s - 2 s = 1700000000
    // s. The first message is passed over because its UTC time is 0, and the third, which would
    // give 1800000000, comes too late. Another instance of sensor_gps is good enough as a source.
    QCOMPARE(r.startTime, QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
}

void ULogParserTest::unresolvableFormat()
{
    ULogTestWriter w;
    // Type "missing" is not defined anywhere, so "bad" can't be resolved. The log text ends the
    // definitions before the subscriptions, which must still be accepted. The rest of the log
    // stays readable: "good" keeps its sample.
    w.header().flagBits().format("bad:uint64_t timestamp;missing m;").format("good:uint64_t timestamp;float x;")
        .logging('6', 500000, "ends the definitions").subscription(0, "bad").subscription(1, "good")
        .data(0, le<uint64_t>(1000000) + QByteArray(4, 0)).data(1, le<uint64_t>(2000000) + le<float>(4.0f));
    const LogParseResult r = parseULogFile(write("unresolved.ulg", w.bytes()));
    QVERIFY(r.success);
    QCOMPARE(values(r.messages, "text"), QStringList {"ends the definitions"});
    QCOMPARE(r.samples.value("good.x"), (QList<QPointF> {{2.0, 4.0}}));
    QVERIFY(!r.availableFields.contains("bad.m"));
}

void ULogParserTest::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // The bytes are unused in this row, since failures() does not write this file.
    QTest::newRow("missing") << "missing.ulg" << QByteArray() << "Failed to open file";
    QTest::newRow("empty") << "empty.ulg" << QByteArray("") << "File is empty";
    QTest::newRow("not ULog") << "other.ulg" << QByteArray("XLog\x01\x12\x35\x01") << "File does not appear to be a ULog file (invalid header)";
    QTest::newRow("three bytes") << "three.ulg" << QByteArray("ULo") << "File does not appear to be a ULog file (invalid header)";
    // The length is passed because the literal holds zero bytes, and without it the array would
    // stop at the first. Ten bytes get past the check of the opening letters but are fewer than
    // the 16 of a ULog file header.
    QTest::newRow("ten bytes") << "ten.ulg" << QByteArray("ULog\x01\x12\x35\x01\x00\x00", 10) << "Not enough data to read file magic";
    // Only byte 6 is changed, so the opening "ULog" still matches and the later, stricter check
    // has to reject it. The added zeros keep a lack of data from being the cause.
    QTest::newRow("wrong magic") << "magic.ulg" << QByteArray(ULogTestWriter().header().bytes()).replace(6, 1, "\x36") + QByteArray(50, 0)
                                 << "Invalid file format (incorrect header bytes)";
    // Neither a subscription nor a log text follows the format, so the file ends while the reader
    // is still in the definitions.
    QTest::newRow("definitions never end")
        << "noend.ulg" << ULogTestWriter().header().flagBits().format("m:uint64_t timestamp;").bytes()
        << "ULog file header is incomplete or corrupt";
}

void ULogParserTest::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = name == QLatin1String("missing.ulg") ? _dir.filePath(name) : write(name, bytes);
    const LogParseResult r = parseULogFile(path);
    QVERIFY(!r.success);
    QTEST(r.errorMessage, "error");
}

void ULogParserTest::cancel()
{
    // Set before the call, so the parser finds the cancellation without any timing between
    // threads. Cancelling gives no success but also no error text, which tells it apart from the
    // failures above; firmwareType stays 0, where a parsed log has 1.
    auto flag = std::make_shared<std::atomic_bool>(true);
    const LogParseResult r = parseULogFile(ulogPath("sample_log_small.ulg"), {}, flag);
    QVERIFY(!r.success);
    QCOMPARE(r.errorMessage, QString());
    QCOMPARE(r.firmwareType, 0);
}

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(ULogParserTest)
#include "ULogParserTest.moc"
