/*
 * Exercises the APMDataFlashUtility functions on log bytes that DataFlashTestWriter assembles in
 * memory. The record tests follow the order a reader needs: parseFmtMessages first scans the whole
 * file and fills a FormatMap, iterateMessages then walks the records with that map, and
 * parseMessage turns one payload into named fields. The decode tests call the per-character value
 * functions directly, without a file. The remaining slots check the vehicle, mode, error and event
 * names, and how timestamps and events are picked.
 */
#include "APMDataFlashUtility.h"
#include "DataFlashTestWriter.h"

#include <QtTest/QtTest>

#include <cmath>

// The DataFlash format utility: value decoding per format character, the format scan and the record walk over
// damaged files, and the ArduPilot name tables.
class APMDataFlashUtilityTest : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void halfSignedZero();
    void walk_data();
    void walk();
    void handlerStops();
    void fieldsInsideRecord_data();
    void fieldsInsideRecord();
    void names();
    void timestampAndEvents();
};

namespace {

using namespace APMDataFlashUtility;
using ZvtTest::DataFlashTestWriter;

// The pointer borrows the array's buffer. A temporary passed here lives until the end of the full
// expression, which is long enough for a nested decode call but not for storing the pointer.
const uint8_t *u8(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

} // namespace

void APMDataFlashUtilityTest::decode_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("size");

    using W = DataFlashTestWriter;
    QTest::newRow("b") << QChar('b') << W::le<int8_t>(-5) << QVariant(int(-5)) << 1;
    QTest::newRow("B") << QChar('B') << W::le<uint8_t>(250) << QVariant(int(250)) << 1;
    QTest::newRow("M") << QChar('M') << W::le<uint8_t>(5) << QVariant(int(5)) << 1;
    QTest::newRow("h") << QChar('h') << W::le<int16_t>(-300) << QVariant(int(-300)) << 2;
    QTest::newRow("H") << QChar('H') << W::le<uint16_t>(65000) << QVariant(int(65000)) << 2;
    QTest::newRow("i") << QChar('i') << W::le<int32_t>(-70000) << QVariant(int(-70000)) << 4;
    // 4000000000 exceeds the largest int, so this character has to yield an unsigned value.
    QTest::newRow("I") << QChar('I') << W::le<uint32_t>(4000000000u) << QVariant(uint(4000000000u)) << 4;
    QTest::newRow("q") << QChar('q') << W::le<int64_t>(-5000000000ll) << QVariant(qlonglong(-5000000000ll)) << 8;
    QTest::newRow("Q") << QChar('Q') << W::le<uint64_t>(18000000000000000000ull) << QVariant(qulonglong(18000000000000000000ull)) << 8;
    QTest::newRow("f") << QChar('f') << W::le<float>(1.5f) << QVariant(1.5) << 4;
    QTest::newRow("d") << QChar('d') << W::le<double>(-2.25) << QVariant(-2.25) << 8;
    // Half precision: the exponent bits of 0x3C00 hold 15, which is the bias, so the value is 1.0.
    // 0xC000 has the sign bit set and exponent 16, which gives -2.0.
    QTest::newRow("g 1.0") << QChar('g') << W::le<uint16_t>(0x3C00) << QVariant(1.0) << 2;
    QTest::newRow("g -2.0") << QChar('g') << W::le<uint16_t>(0xC000) << QVariant(-2.0) << 2;
    QTest::newRow("g 0.5") << QChar('g') << W::le<uint16_t>(0x3800) << QVariant(0.5) << 2;
    QTest::newRow("g infinity") << QChar('g') << W::le<uint16_t>(0x7C00) << QVariant(double(INFINITY)) << 2;
    // Subnormal halves are flushed to zero instead of being scaled to their tiny value.
    QTest::newRow("g subnormal") << QChar('g') << W::le<uint16_t>(0x0001) << QVariant(0.0) << 2;
    // c, C, e and E hold hundredths: -1234 stands for -12.34.
    QTest::newRow("c") << QChar('c') << W::le<int16_t>(-1234) << QVariant(-12.34) << 2;
    QTest::newRow("C") << QChar('C') << W::le<uint16_t>(4321) << QVariant(43.21) << 2;
    QTest::newRow("e") << QChar('e') << W::le<int32_t>(-123456) << QVariant(-1234.56) << 4;
    QTest::newRow("E") << QChar('E') << W::le<uint32_t>(123456) << QVariant(1234.56) << 4;
    // L holds degrees times 10^7.
    QTest::newRow("L") << QChar('L') << W::le<int32_t>(-338765432) << QVariant(-33.8765432) << 4;
    // The explicit length 4 keeps the terminating zero in the array, and decoding has to stop at
    // it.
    QTest::newRow("n") << QChar('n') << QByteArray("GPS\0", 4) << QVariant(QStringLiteral("GPS")) << 4;
    // All four bytes are text and no zero follows, so decoding has to stop at the field size.
    QTest::newRow("n full") << QChar('n') << QByteArray("PARM") << QVariant(QStringLiteral("PARM")) << 4;
    QTest::newRow("N latin1") << QChar('N') << W::fixed("caf\xe9", 16) << QVariant(QStringLiteral("caf\u00e9")) << 16;
    QTest::newRow("Z") << QChar('Z') << W::fixed("ArduCopter V4.5.1", 64) << QVariant(QStringLiteral("ArduCopter V4.5.1")) << 64;
    // Unlike the text characters, this one returns its 64 bytes as they are, padding included.
    QTest::newRow("a") << QChar('a') << W::fixed("ab", 64) << QVariant(W::fixed("ab", 64)) << 64;
    // An unknown character gives an invalid QVariant and takes no bytes.
    QTest::newRow("unknown") << QChar('x') << QByteArray(8, 1) << QVariant() << 0;
}

void APMDataFlashUtilityTest::decode()
{
    QFETCH(QChar, character);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    const char c = character.toLatin1();
    QTEST(typeSize(c), "size");
    const QVariant value = decodeValue(u8(bytes), c);
    // The type is compared on its own because QVariant's equality converts between numeric types,
    // so an int and a uint of equal value could pass as the same.
    QCOMPARE(value.typeId(), expected.typeId());
    if (expected.typeId() == QMetaType::Double) {
        // QCOMPARE is tolerant for doubles, which the scaled values need.
        QCOMPARE(value.toDouble(), expected.toDouble());
    } else {
        QCOMPARE(value, expected);
    }
    // The readers' number path gives the same double, bit for bit, and knows which characters are numbers.
    const double number = decodeNumber(u8(bytes), c);
    const double viaVariant = value.toDouble();
    // Comparing the bytes also tells -0.0 from 0.0. The text rows take part too: "GPS" converts to
    // 0.0, so decodeNumber has to return 0.0 for it.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&number), 8), QByteArray(reinterpret_cast<const char *>(&viaVariant), 8));
    const QList<int> numberTypes {QMetaType::Int, QMetaType::UInt, QMetaType::LongLong, QMetaType::ULongLong,
                                  QMetaType::Double};
    QCOMPARE(isNumericType(c), numberTypes.contains(value.typeId()));
}

// Flushing a subnormal half to zero must keep its sign. Since -0.0 equals 0.0, the sign needs its
// own signbit check.
void APMDataFlashUtilityTest::halfSignedZero()
{
    QVERIFY(std::signbit(decodeValue(u8(DataFlashTestWriter::le<uint16_t>(0x8001)), 'g').toDouble()));
    QCOMPARE(decodeValue(u8(DataFlashTestWriter::le<uint16_t>(0x8001)), 'g').toDouble(), 0.0);
    QVERIFY(!std::signbit(decodeValue(u8(DataFlashTestWriter::le<uint16_t>(0x0200)), 'g').toDouble()));
    // All exponent bits set with a non-zero fraction is NaN; with a zero fraction it would be
    // infinity.
    QVERIFY(std::isnan(decodeValue(u8(DataFlashTestWriter::le<uint16_t>(0x7E00)), 'g').toDouble()));
}

// Each file is given with the records the walk should visit, in order. An entry without a colon is
// a record whose payload yields no fields.
void APMDataFlashUtilityTest::walk_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("records"); // name:first value
    QTest::addColumn<bool>("hasFormats");

    DataFlashTestWriter late;
    late.fmt(129, "GPS", "QL", "TimeUS,Lat");
    DataFlashTestWriter lateFile;
    // The record comes first and its definition last. It can only be read because the format scan
    // covers the whole file before the walk starts.
    lateFile.record(129, DataFlashTestWriter::le<uint64_t>(1) + DataFlashTestWriter::le<int32_t>(10)).raw(late.bytes());
    QTest::newRow("definition after its record") << lateFile.bytes() << QStringList {"GPS:1", "FMT"} << true;

    DataFlashTestWriter garbage;
    // The first garbage ends in a lone 0xA3 right before a real record, so after a failed match
    // the search may move on by one byte only. The second is a complete record header of type 7,
    // which has no definition and therefore no known length to skip.
    garbage.fmt(130, "ATT", "Qh", "TimeUS,Roll").raw("xx\xa3").values(130, {5, 7}).raw("\xa3\x95\x07zz")
        .values(130, {6, 8});
    QTest::newRow("garbage and an undefined type") << garbage.bytes() << QStringList {"FMT", "ATT:5", "ATT:6"} << true;

    DataFlashTestWriter cut;
    cut.fmt(130, "ATT", "Qh", "TimeUS,Roll").values(130, {5, 7}).values(130, {6, 8});
    // One missing byte is enough to drop the last record whole.
    QTest::newRow("cut last record") << cut.bytes().chopped(1) << QStringList {"FMT", "ATT:5"} << true;

    DataFlashTestWriter cutFmt;
    cutFmt.fmt(130, "ATT", "Qh", "TimeUS,Roll").values(130, {5, 7}).fmt(131, "BAT", "Q", "TimeUS");
    // The second FMT record is cut short, so it is neither visited nor used as a definition.
    QTest::newRow("cut FMT") << cutFmt.bytes().chopped(10) << QStringList {"FMT", "ATT:5"} << true;

    DataFlashTestWriter redefined;
    redefined.fmt(130, "ATT", "Qh", "TimeUS,Roll").values(130, {5, 7}).fmt(130, "ATX", "Qh", "TimeUS,Yaw")
        .values(130, {6, 8});
    // The map keeps one format per type, so the later definition also names the record written
    // before it: ATX:5, not ATT:5.
    QTest::newRow("later definition wins") << redefined.bytes() << QStringList {"FMT", "ATX:5", "FMT", "ATX:6"} << true;

    DataFlashTestWriter shortDefinition;
    // The declared lengths 1 and 0 are below the 3 bytes of a record header. The walk must still
    // move forward past each such record, and it reads no fields from it, not even the TimeUS that
    // BAD2 declares.
    shortDefinition.fmt(131, "BAD", "", "", 1).record(131, {}).record(131, {}).fmt(132, "BAD2", "Q", "TimeUS", 0)
        .record(132, {});
    QTest::newRow("length below 3") << shortDefinition.bytes() << QStringList {"FMT", "BAD", "BAD", "FMT", "BAD2"} << true;

    QTest::newRow("no FMT") << QByteArray("\xa3\x95\x10\x00\x00\x00", 6) << QStringList {} << false;
    QTest::newRow("two bytes") << QByteArray("\xa3\x95", 2) << QStringList {} << false;
    // A text log contains no binary record header, so the scan finds no definitions.
    QTest::newRow("text log") << QByteArray("FMT, 128, 89, FMT, BBnNZ, Type,Length,Name,Format,Columns\n") << QStringList {} << false;
}

void APMDataFlashUtilityTest::walk()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, records);
    FormatMap formats;
    QTEST(parseFmtMessages(u8(file), file.size(), formats), "hasFormats");
    // The format record describes itself so that FMT records reach the walk too.
    if (!formats.isEmpty()) {
        // This entry has a length but no format string or columns, so the walk can step over an
        // FMT record while parseMessage returns no fields for it. The map stays empty when the
        // scan found nothing, which keeps those rows free of records.
        MessageFormat fmt;
        fmt.type = kFmtType;
        fmt.length = kFmtLength;
        fmt.name = QStringLiteral("FMT");
        formats.insert(kFmtType, fmt);
    }
    QStringList seen;
    const int count = iterateMessages(u8(file), file.size(), formats, [&](uint8_t, const uint8_t *payload, int length, const MessageFormat &format) {
        // QVERIFY returns without a value on failure, which a handler returning bool does not
        // allow, so it sits in a lambda of its own. A failure is recorded, but the walk goes on.
        [&]() { QVERIFY(length >= 0); }();
        const QVariantMap fields = parseMessage(payload, format);
        seen << (fields.isEmpty() ? format.name : format.name + QLatin1Char(':') + fields.value(QStringLiteral("TimeUS")).toString());
        return true;
    });
    QCOMPARE(seen, records);
    QCOMPARE(count, records.size());
}

void APMDataFlashUtilityTest::handlerStops()
{
    DataFlashTestWriter writer;
    writer.fmt(130, "ATT", "Qh", "TimeUS,Roll").values(130, {5, 7}).values(130, {6, 8}).values(130, {7, 9});
    FormatMap formats;
    QVERIFY(parseFmtMessages(u8(writer.bytes()), writer.bytes().size(), formats));
    int calls = 0;
    QList<float> progress;
    // The handler returns true once and then false. The record at which it stops still counts, so
    // the result is 2 although the file holds more.
    QCOMPARE(iterateMessages(u8(writer.bytes()), writer.bytes().size(), formats,
                             [&](uint8_t, const uint8_t *, int, const MessageFormat &) { return ++calls < 2; },
                             [&](float p) { progress << p; }),
             2);
    QCOMPARE(calls, 2);
    // A short walk that the handler ends early reports no progress.
    QVERIFY(progress.isEmpty());
}

// The length column includes the 3 header bytes, so a length of 6 leaves 3 payload bytes. The
// payload starts 01 02 03, and B=770 is the little-endian pair 02 03: 3 * 256 + 2.
void APMDataFlashUtilityTest::fieldsInsideRecord_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("unknown character takes no bytes") << "BxH" << "A,X,B" << 6 << QStringList {"A=1", "B=770"};
    QTest::newRow("format longer than the record") << "BHI" << "A,B,C" << 6 << QStringList {"A=1", "B=770"};
    QTest::newRow("more columns than characters") << "B" << "A,B" << 4 << QStringList {"A=1"};
    QTest::newRow("repeated column keeps the later") << "BB" << "A,A" << 5 << QStringList {"A=2"};
    // Only the ends of the whole column string are trimmed, so the second name keeps its leading
    // space. It is listed first because the map is sorted and a space sorts before a letter.
    QTest::newRow("columns trimmed as a whole") << "BB" << " A, B " << 5 << QStringList {" B=2", "A=1"};
}

void APMDataFlashUtilityTest::fieldsInsideRecord()
{
    QFETCH(QString, format);
    QFETCH(QString, columns);
    QFETCH(int, length);
    DataFlashTestWriter writer;
    // Nine payload bytes are written whatever length is declared. A read past the declared end
    // would therefore find plausible values and show up as an extra field.
    writer.fmt(140, "TST", format.toLatin1(), columns.toLatin1(), length).record(140, QByteArray::fromHex("010203040506070809"));
    FormatMap formats;
    QVERIFY(parseFmtMessages(u8(writer.bytes()), writer.bytes().size(), formats));
    QStringList fields;
    iterateMessages(u8(writer.bytes()), writer.bytes().size(), formats, [&](uint8_t, const uint8_t *payload, int, const MessageFormat &f) {
        const QVariantMap map = parseMessage(payload, f);
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            fields << it.key() + QLatin1Char('=') + it.value().toString();
        }
        return true;
    });
    QTEST(fields, "fields");
}

void APMDataFlashUtilityTest::names()
{
    // ArduCopter wins although ArduPlane stands first in the text, so the order of the checks
    // decides and not the position. Matching ignores case, and a text with no known name gives an
    // empty string.
    QCOMPARE(detectVehicleType(QStringLiteral("ArduPlane and ArduCopter")), QStringLiteral("ArduCopter"));
    QCOMPARE(detectVehicleType(QStringLiteral("ARDUROVER v4")), QStringLiteral("ArduRover"));
    QCOMPARE(detectVehicleType(QStringLiteral("ardusub")), QStringLiteral("ArduSub"));
    QCOMPARE(detectVehicleType(QStringLiteral("PX4")), QString());
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduCopter"), 5), QStringLiteral("Loiter"));
    // A number without a name for the vehicle falls back to "Mode" and the number. An unknown
    // vehicle does the same for every mode tried here.
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduCopter"), 8), QStringLiteral("Mode 8"));
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduCopter"), 27), QStringLiteral("Auto RTL"));
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduPlane"), 25), QStringLiteral("Loiter to QLand"));
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduPlane"), 9), QStringLiteral("Mode 9"));
    QCOMPARE(arduPilotModeName(QStringLiteral("ArduSub"), 0), QStringLiteral("Mode 0"));
    QCOMPARE(arduPilotModeName(QString(), 5), QStringLiteral("Mode 5"));
    QCOMPARE(arduPilotErrorText(3, 4), QStringLiteral("Compass (3): Code 4"));
    QCOMPARE(arduPilotErrorText(31, 1), QStringLiteral("Deadreckon Failsafe (31): Code 1"));
    // The subsystem number is shown even when it has no name; only the name part falls back.
    QCOMPARE(arduPilotErrorText(99, 2), QStringLiteral("Subsystem 99 (99): Code 2"));
    QCOMPARE(arduPilotEventName(10), QStringLiteral("Armed"));
    QCOMPARE(arduPilotEventName(166), QStringLiteral("Not Bottomed"));
    QCOMPARE(arduPilotEventName(12), QStringLiteral("Event 12"));
}

void APMDataFlashUtilityTest::timestampAndEvents()
{
    // TimeUS is preferred to TimeMS, and TimeMS to Time. The result is in seconds: 2500000
    // microseconds give 2.5, and Time is read as milliseconds.
    QCOMPARE(messageTimestamp({{"TimeUS", 2500000}, {"TimeMS", 7}}), 2.5);
    QCOMPARE(messageTimestamp({{"TimeMS", 1500}, {"Time", 7}}), 1.5);
    QCOMPARE(messageTimestamp({{"Time", 250}}), 0.25);
    // -1.0 reports that none of the known time fields is present.
    QCOMPARE(messageTimestamp({{"T", 250}}), -1.0);
    QVariantList events;
    // Events with a negative time or an empty description are dropped, so of the three only the
    // last is kept.
    addEvent(events, -0.5, QStringLiteral("event"), QStringLiteral("x"));
    addEvent(events, 1.0, QStringLiteral("event"), QString());
    addEvent(events, 2.0, QStringLiteral("error"), QStringLiteral("y"));
    QCOMPARE(events, (QVariantList {QVariantMap {{"time", 2.0}, {"type", "error"}, {"description", "y"}}}));
}

QTEST_GUILESS_MAIN(APMDataFlashUtilityTest)
#include "APMDataFlashUtilityTest.moc"
