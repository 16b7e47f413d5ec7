/*
 * Feeds log bytes to a StreamReader and compares the handler calls it makes, written down as lines
 * of text, with expected lists. RecordingHandler does the writing, feed() cuts the bytes into
 * chunks, and definitions() gives a valid beginning that several tests extend or damage. Because
 * order, arguments and errors are all in the lines, one list comparison covers a complete run. The
 * real logs are compared with themselves under other chunk sizes and with the output of a Python
 * script, while the written files carry literal expectations.
 */
#include "StreamReader.h"
#include "ULogTestWriter.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

// The ULog stream reader over the real PX4 logs and over written files: the same handler calls whatever the
// chunk sizes, the file's sections, its errors and the recovery from corrupt messages.
class ULogStreamReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void realFileChunking_data();
    void realFileChunking();
    void realFileAgainstOracle_data();
    void realFileAgainstOracle();
    void errors_data();
    void errors();
    void sections();
    void corruption_data();
    void corruption();
    void longFlagBits();
};

namespace {

using ZvtTest::ULogTestWriter;
using namespace ulog_cpp;

// Values are written as hex so that text and numbers look alike in the lists: "abc" becomes
// 616263.
QString hex(const std::vector<uint8_t> &bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex());
}

// Writes every call down as one line.
class RecordingHandler : public DataHandlerInterface
{
public:
    // The order of the lines is the order of the calls, so the tests also fix when "complete" and
    // the errors arrive.
    QStringList calls;
    // Kept as structures besides the lines, for the field by field comparison in
    // realFileAgainstOracle().
    QList<LoggingMessage> logs;
    int parameters = 0;
    int defaults = 0;

    void onHeaderComplete() override { calls << QStringLiteral("complete"); }
    void onError(const std::string &message, bool isRecoverable) override
    {
        // The last number is 1 when the reader can go on after the error and 0 when it can't.
        calls << QStringLiteral("error %1 %2").arg(QString::fromStdString(message)).arg(isRecoverable);
    }
    void onFileHeader(const LogFileHeader &header) override
    {
        // Only the first of the incompatible flag bytes is written down.
        calls << QStringLiteral("header v%1 t%2 flags%3 incompat%4").arg(header.version).arg(header.timestamp)
                     .arg(header.hasFlagBits).arg(header.incompatFlags[0]);
    }
    void onInfo(const InfoMessage &info) override
    {
        calls << QStringLiteral("info %1 %2 %3 %4").arg(QString::fromStdString(info.field->name()), hex(info.value))
                     .arg(info.isMulti).arg(info.isContinued);
    }
    void onFormat(const MessageFormat &format) override
    {
        calls << QStringLiteral("format %1 %2").arg(QString::fromStdString(format.name())).arg(format.fields().size());
    }
    void onParameter(const InfoMessage &parameter) override
    {
        parameters++;
        calls << QStringLiteral("parameter %1 %2").arg(QString::fromStdString(parameter.field->name()), hex(parameter.value));
    }
    void onParameterDefault(const ParameterDefaultMessage &parameter) override
    {
        defaults++;
        calls << QStringLiteral("default %1 %2 %3").arg(QString::fromStdString(parameter.field->name()), hex(parameter.value))
                     .arg(parameter.defaultTypes);
    }
    void onSubscription(const Subscription &subscription) override
    {
        calls << QStringLiteral("subscription %1 %2 %3").arg(subscription.msgId)
                     .arg(QString::fromStdString(subscription.messageName)).arg(subscription.multiId);
    }
    void onLogging(const LoggingMessage &logging) override
    {
        logs << logging;
        // A log without a tag shows -1, which a tagged log with tag 0 can't be mistaken for.
        calls << QStringLiteral("log %1 %2 %3 %4").arg(QChar::fromLatin1(logging.logLevel)).arg(logging.hasTag ? int(logging.tag) : -1)
                     .arg(logging.timestamp).arg(QString::fromStdString(logging.message));
    }
    void onData(const DataMessage &data) override
    {
        // The payload is reduced to a hash to keep the lines short. The fixed seed 0 makes it
        // repeatable, so sections() can compute the same number for its expected line.
        const QByteArrayView bytes(data.data, qsizetype(data.size));
        calls << QStringLiteral("data %1 %2 %3").arg(data.msgId).arg(data.size).arg(qHash(bytes, 0));
    }
    void onDropout(const DropoutMessage &dropout) override { calls << QStringLiteral("dropout %1").arg(dropout.durationMs); }
    void onSync(const SyncMessage &) override { calls << QStringLiteral("sync"); }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives an empty array, which realFileChunking() checks for before
    // it compares anything.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ulogPath(const QString &name)
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + name;
}

// Feeds the first bytes at once (header and flag bits are never assembled across chunks), then chunks of size.
std::shared_ptr<RecordingHandler> feed(const QByteArray &bytes, int chunk, int first = 59)
{
    auto handler = std::make_shared<RecordingHandler>();
    StreamReader reader(handler);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int size = int(bytes.size());
    // The default of 59 bytes covers the 16-byte header and a 43-byte flag bits message. Shorter
    // files are fed whole, and the loop below then has nothing to do.
    int offset = qMin(first, size);
    reader.feed(data, offset);
    while (offset < size) {
        // The last chunk is cut to what is left: 10 remaining bytes with chunks of 7 are fed as 7
        // and 3.
        const int length = qMin(chunk, size - offset);
        reader.feed(data + offset, length);
        offset += length;
    }
    return handler;
}

QByteArray definitions()
{
    // Contains definitions only, so "complete" is not reported for these bytes alone. It comes
    // with the first logged message that a test appends.
    return ULogTestWriter().header(1234).flagBits().format("m:uint64_t timestamp;float x;")
        .info("char[3] sys", "abc").parameter("float P1", ULogTestWriter::le<float>(0.5f)).bytes();
}

} // namespace

void ULogStreamReaderTest::realFileChunking_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("small") << "sample_log_small.ulg";
    QTest::newRow("tagged, defaults") << "sample_logging_tagged_and_default_params.ulg";
}

void ULogStreamReaderTest::realFileChunking()
{
    QFETCH(QString, file);
    const QByteArray bytes = readFile(ulogPath(file));
    QVERIFY(!bytes.isEmpty());
    // The reference run takes two calls, the first 59 bytes and then all the rest.
    const QStringList whole = feed(bytes, int(bytes.size()))->calls;
    // Guards against an empty success: two runs that both stop early would also be equal.
    QVERIFY(whole.size() > 1000);
    QVERIFY(!whole.join(QLatin1Char('\n')).contains(QLatin1String("error")));
    // One byte at a time splits every later message header and payload, 7 shifts the cuts through
    // the messages, and the large sizes put many messages into one chunk.
    for (int chunk : {1, 7, 4096, 65536}) {
        const QStringList calls = feed(bytes, chunk)->calls;
        QCOMPARE(calls.size(), whole.size());
        // The lists are compared as a plain condition, so a failure names the chunk size.
        QVERIFY2(calls == whole, qPrintable(QStringLiteral("chunks of %1").arg(chunk)));
    }
}

void ULogStreamReaderTest::realFileAgainstOracle_data()
{
    // Both tests run over the same two files, so a row added there is used here too.
    realFileChunking_data();
}

void ULogStreamReaderTest::realFileAgainstOracle()
{
    QFETCH(QString, file);
    QByteArray out;
    QByteArray err;
    // The script reads the same file by itself and prints its result as JSON. A start failure or a
    // non-zero exit code ends the test here.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("python3"), {ZvtTest::supportDir() + QStringLiteral("/ulog-oracle.py"), ulogPath(file)},
                                 &out, &err), 0);
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();
    const auto handler = feed(readFile(ulogPath(file)), 65536);
    const QJsonArray messages = oracle.value(QStringLiteral("messages")).toArray();
    // Comes before the loop so that the index is valid in both lists.
    QCOMPARE(handler->logs.size(), messages.size());
    for (int i = 0; i < messages.size(); i++) {
        const QJsonObject expected = messages.at(i).toObject();
        const LoggingMessage &log = handler->logs.at(i);
        QCOMPARE(QString::fromStdString(log.message), expected.value(QStringLiteral("text")).toString());
        QCOMPARE(QString(QChar::fromLatin1(log.logLevel)), expected.value(QStringLiteral("level")).toString());
        // The script gives null as the tag of an untagged message.
        QCOMPARE(log.hasTag, !expected.value(QStringLiteral("tag")).isNull());
        // The reader counts microseconds and the script seconds: 2500000 corresponds to 2.5.
        // QCOMPARE allows doubles a tiny relative difference.
        QCOMPARE(double(log.timestamp) / 1e6, expected.value(QStringLiteral("time")).toDouble());
    }
    // Only the numbers are compared. onParameter() is also called for parameters that follow in
    // the data section, so these are part of the count.
    QCOMPARE(handler->parameters, oracle.value(QStringLiteral("parameters")).toArray().size());
    QCOMPARE(handler->defaults, oracle.value(QStringLiteral("defaults")).toArray().size());
}

void ULogStreamReaderTest::errors_data()
{
    QTest::addColumn<QByteArray>("file");
    // Size of the first chunk. The value 16 makes errors() take a separate path.
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("calls");

    const QByteArray good = definitions();
    // One byte less than the header needs. The rest of the file is fed afterwards, yet no further
    // call is expected: an unrecoverable error silences the reader.
    QTest::newRow("15-byte first chunk") << good << 15 << QStringList {"error Not enough data to read file magic 0"};
    // Changes a copy, because good is used again in the next row.
    QByteArray badMagic = good;
    badMagic[6] = 0x36;
    QTest::newRow("bad magic") << badMagic << 59 << QStringList {"error Invalid file format (incorrect header bytes) 0"};
    // The header arrives complete, but its line is missing from the expected calls, so it is
    // reported only once the flag bits have been read.
    QTest::newRow("flags cut") << good << 16
                               << QStringList {"error Not enough data to read file flags 0"};
    // Flag value 2 in the first byte is unknown and stops the reading, in contrast to value 1 in
    // the later rows.
    QTest::newRow("incompat 2")
        << ULogTestWriter().header().flagBits(QByteArray(1, 2)).format("m:uint8_t x;").bytes() << 59
        << QStringList {"error Unknown incompatible flag set: cannot parse the log 0"};
    // The first byte is 0 here and the bit sits in the fourth, so checking the first byte alone
    // would not be enough.
    QTest::newRow("incompat byte 3")
        << ULogTestWriter().header().flagBits(QByteArray::fromHex("00000001")).format("m:uint8_t x;").bytes() << 59
        << QStringList {"error Unknown incompatible flag set: cannot parse the log 0"};
    // Neither the version 7 nor flag value 1 by itself is an error, and the file is read to its
    // end.
    QTest::newRow("incompat 1, version 7")
        << ULogTestWriter().header(5, 7).flagBits(QByteArray(1, 1)).format("m:uint8_t x;").logging('6', 9, "go").bytes() << 59
        << QStringList {"header v7 t5 flags1 incompat1", "format m 1", "complete", "log 6 -1 9 go"};
    // An offset of 500 with the same flag gives an error that is recoverable: it comes before the
    // header line, and the messages after it are still delivered.
    QTest::newRow("appended offsets")
        << ULogTestWriter().header().flagBits(QByteArray(1, 1), 500).format("m:uint8_t x;").logging('6', 9, "go").bytes() << 59
        << QStringList {"error File contains appended offsets - this is not supported 1", "header v1 t0 flags1 incompat1",
                        "format m 1", "complete", "log 6 -1 9 go"};
}

void ULogStreamReaderTest::errors()
{
    QFETCH(QByteArray, file);
    QFETCH(int, first);
    // "flags cut": after the 16-byte header the next chunk holds only 42 bytes of flag bits.
    auto handler = std::make_shared<RecordingHandler>();
    StreamReader reader(handler);
    const auto *data = reinterpret_cast<const uint8_t *>(file.constData());
    reader.feed(data, first);
    if (first == 16) {
        // Together with the header this makes 58 bytes, one short of the 59 that header and flag
        // bits take.
        reader.feed(data + 16, 42);
    } else if (first < file.size()) {
        // Fed even after an unrecoverable error, to show that the reader then makes no more calls.
        reader.feed(data + first, int(file.size()) - first);
    }
    QTEST(handler->calls, "calls");
}

void ULogStreamReaderTest::sections()
{
    // Some messages leave no trace in the expected calls: data before the end of the definitions,
    // the unknown type R, and a format that comes after the first log. In the M message, byte 1
    // marks a continued value and 0x0a is the length 10 of the key "char[2] mk".
    const QByteArray file = ULogTestWriter()
                                .header(1)
                                .format("m:uint64_t timestamp;float x;") // no flag bits: read as the first definition
                                .data(1, "ignored")
                                .message('R', "xyz")
                                .message('M', QByteArray("\x01\x0a", 2) + "char[2] mk" + "zz")
                                .parameterDefault(1, "float P1", ULogTestWriter::le<float>(0.25f))
                                .logging('6', 100, "first")
                                .format("late:uint8_t y;")
                                .subscription(1, "m", 2)
                                .data(1, ULogTestWriter::le<uint64_t>(5) + ULogTestWriter::le<float>(1))
                                .taggedLogging('x', 3, 200, "tagged")
                                .parameter("int32_t P2", ULogTestWriter::le<int32_t>(4))
                                .dropout(30)
                                .sync()
                                .bytes();
    // "complete" comes right before the first log, which ends the definitions. The data size 12 is
    // 8 + 4 bytes and leaves out the message id. The level x of the tagged log is no digit and is
    // reported as 7, and 0000803e is 0.25 in little-endian order.
    const QStringList expected {"header v1 t1 flags0 incompat0", "format m 2", "info mk 7a7a 1 1",
                                "default P1 0000803e 1", "complete", "log 6 -1 100 first", "subscription 1 m 2",
                                QStringLiteral("data 1 12 %1").arg(qHash(QByteArrayView(ULogTestWriter::le<uint64_t>(5) + ULogTestWriter::le<float>(1)), 0)),
                                "log 7 3 200 tagged", "parameter P2 04000000", "dropout 30", "sync"};
    // The same list must result whether messages arrive in pieces or whole.
    for (int chunk : {1, 3, 1000}) {
        QCOMPARE(feed(file, chunk)->calls, expected);
    }
}

void ULogStreamReaderTest::corruption_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("calls");

    const QByteArray start = definitions();
    // The calls that definitions() causes. "complete" is left out because its place depends on the
    // row: damage among the definitions is reported before it.
    const QStringList startCalls {"header v1 t1234 flags1 incompat0", "format m 2", "info sys 616263 0 0", "parameter P1 0000003f"};
    // The file is damaged in two places, an L message of size 0 and three zero bytes, but the
    // error is expected only once. All four logs must still arrive, also those near the end of the
    // file.
    QTest::newRow("size 0, twice; buffered at the end")
        << ULogTestWriter().raw(start).logging('6', 1, "a").message('L', {}).logging('6', 2, "b")
               .raw(QByteArray(3, 0)).logging('6', 3, "c").logging('4', 4, "d").bytes()
        << startCalls + QStringList {"complete", "log 6 -1 1 a", "error Message corruption detected 1", "log 6 -1 2 b", "log 6 -1 3 c", "log 4 -1 4 d"};
    QTest::newRow("short subscription")
        << ULogTestWriter().raw(start).logging('6', 1, "a").message('A', "\x00\x01\x00").logging('6', 2, "b").bytes()
        << startCalls + QStringList {"complete", "log 6 -1 1 a", "error Message corruption detected 1", "log 6 -1 2 b"};
    // The bytes 10 27 announce an L message of 0x2710 = 10000 bytes, more than the file has left.
    // Taken at its word it would swallow log b, so the reader has to step over it and find the
    // next plausible header.
    QTest::newRow("implausible headers skipped")
        << ULogTestWriter().raw(start).logging('6', 1, "a").message('\0', "xy")
               .raw(QByteArray::fromHex("1027") + "L" + QByteArray::fromHex("0500") + "Z").logging('6', 2, "b").bytes()
        << startCalls + QStringList {"complete", "log 6 -1 1 a", "error Message corruption detected 1", "log 6 -1 2 b"};
    // The key length says 9 but only the 6 bytes of "char x" follow. The later sync message
    // carries wrong bytes: it gives no "sync" line and no second error, and log b after it is
    // still read.
    QTest::newRow("key too long, bad sync")
        << ULogTestWriter().raw(start).message('I', QByteArray("\x09", 1) + "char x").logging('6', 1, "a")
               .message('S', QByteArray(8, 1)).logging('6', 2, "b").bytes()
        << startCalls + QStringList {"error Message corruption detected 1", "complete", "log 6 -1 1 a", "log 6 -1 2 b"};
    // The missing colon makes the format text unparsable. The handler sees this as a corrupt
    // message like the others, and reading continues with the log.
    QTest::newRow("bad format text")
        << ULogTestWriter().raw(start).format("nocolon").logging('6', 1, "a").bytes()
        << startCalls + QStringList {"error Message corruption detected 1", "complete", "log 6 -1 1 a"};
}

void ULogStreamReaderTest::corruption()
{
    QFETCH(QByteArray, file);
    // Recovery must not depend on where a chunk ends, so damage split over several chunks gives
    // the same calls as damage seen at once.
    for (int chunk : {1, 5, 64, 100000}) {
        QTEST(feed(file, chunk)->calls, "calls");
    }
}

void ULogStreamReaderTest::longFlagBits()
{
    // A flag-bits message longer than 43 bytes that ends beyond the first chunk.
    QByteArray flags = QByteArray(8, 0) + QByteArray(8, 0) + QByteArray(24, 0) + QByteArray(20, 'F');
    // The flag bits payload has 8 + 8 + 24 + 20 = 60 bytes, so with its 3-byte header the message
    // ends at 16 + 63 = 79, which is 20 bytes past the first chunk of 59.
    const QByteArray file = ULogTestWriter().header().message('B', flags).logging('6', 1, "a").bytes();
    // The 20 extra bytes arrive one by one and must be skipped as part of the flag bits. Read as
    // messages, they would lead to an error line or lose the log.
    QCOMPARE(feed(file, 1)->calls, (QStringList {"header v1 t0 flags1 incompat0", "complete", "log 6 -1 1 a"}));
    // Here the first chunk is the whole file, so the same skipping has to work within a single
    // call.
    QCOMPARE(feed(file, 1000, int(file.size()))->calls, (QStringList {"header v1 t0 flags1 incompat0", "complete", "log 6 -1 1 a"}));
}

QTEST_GUILESS_MAIN(ULogStreamReaderTest)
#include "ULogStreamReaderTest.moc"
