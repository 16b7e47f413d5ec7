/*
 * Exercises the GPS helper layer without hardware: the RTCM 3 checksum and frame parser, the ECEF
 * conversion and the acceptance of a receiver's UTC time. Streams go into a fake receiver, a
 * minimal driver pulls them out through the fake's callback and parses them byte by byte, and the
 * completed frames end up on the fake again, where the tests compare them. The driver must be
 * configured before it reads, since that turns the parser on. Functions ending in _data fill the
 * rows that Qt then runs through the test of the same name.
 */
#include <QtTest/QtTest>

#include "BadInputRunner.h"
#include "FakeGnssReceiver.h"
#include "GPSHelper.h"
#include "GnssTestFrames.h"
#include "Rtcm3FrameParser.h"
#include "ZvtTestSupport.h"

#include <cstdlib>
#include <ctime>

using ZvtTest::FakeGnssReceiver;

namespace {

// The smallest driver: it forwards the RTCM frames of what it reads and trusts a clock it is given.
class RtcmOnlyDriver : public GPSHelper
{
public:
    explicit RtcmOnlyDriver(FakeGnssReceiver *receiver)
        : GPSHelper(reinterpret_cast<GPSCallbackPtr>(&FakeGnssReceiver::callback), receiver)
    {
    }
    int configure(unsigned &, const DriverConfig &) override
    {
        enableRtcmParser();
        return 0;
    }
    // Gives -1 on a failed read, 0 when no byte completed a frame, and BaseStatusOrRtcm otherwise.
    // Two frames in one read set the same bit, so the result says that frames came, not how many.
    int receive(unsigned timeoutMs) override
    {
        uint8_t buffer[ReadBufferSize];
        const int count = readDevice(buffer, sizeof(buffer), int(timeoutMs));
        if (count < 0) {
            return -1;
        }
        int result = 0;
        for (int i = 0; i < count; i++) {
            result |= rtcmByte(buffer[i]) ? BaseStatusOrRtcm : 0;
        }
        return result;
    }
    bool clock(sensor_gps_s &gps, int year, int month, int day, int hour, int minute, int second, int64_t ns)
    {
        return applyUtcTime(gps, year, month, day, hour, minute, second, ns);
    }
};

// Gives a braced list its type: a bare {small} cannot stand to the right of <<.
QList<QByteArray> frames(const QList<QByteArray> &list) { return list; }

} // namespace

class GPSDriversTest : public QObject
{
    Q_OBJECT

private slots:
    void crc24qCheckValue();
    void rtcmStream_data();
    void rtcmStream();
    void rtcmBadInput();
    void ecefKnownPoints();
    void ecefAgainstCartConvert();
    void trustedClock_data();
    void trustedClock();
};

void GPSDriversTest::crc24qCheckValue()
{
    // Both the parser's checksum and the one the test frames are built with must hit the same
    // known value; otherwise a mistake shared by the two would go unseen in the frame tests.
    const QByteArray digits("123456789");
    QCOMPARE(Rtcm3FrameParser::crc24q(reinterpret_cast<const uint8_t *>(digits.constData()), size_t(digits.size())), 0xCDE703u);
    QCOMPARE(ZvtTest::testCrc24q(digits), 0xCDE703u);
}

void GPSDriversTest::rtcmStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray small = ZvtTest::rtcmFrame(ZvtTest::patternBytes(19, 1));
    const QByteArray empty = ZvtTest::rtcmFrame({});
    const QByteArray big = ZvtTest::rtcmFrame(ZvtTest::patternBytes(400, 2));
    const QByteArray biggest = ZvtTest::rtcmFrame(ZvtTest::patternBytes(1023, 3));
    // The second argument fills the six bits above the ten-bit length: 0x3F << 2 is 0xFC, and with
    // 5 payload bytes the header is D3 FC 05. The parser must mask these bits out of the length.
    const QByteArray reserved = ZvtTest::rtcmFrame(ZvtTest::patternBytes(5, 4), 0x3F);
    QByteArray badCrc = ZvtTest::rtcmFrame(ZvtTest::patternBytes(30, 5));
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
    // A stray preamble announcing 40 bytes right before good frames: its false frame ends inside them.
    const QByteArray stray = QByteArray("\xD3\x00\x28", 3);

    QTest::newRow("garbage before a frame") << QByteArray("\x00\x11\xFF garbage \xD4", 14) + small << frames({small});
    QTest::newRow("0-byte payload") << empty << frames({empty});
    QTest::newRow("400- and 1023-byte frames, then a small one") << big + biggest + small << frames({big, biggest, small});
    QTest::newRow("bad CRC then a good frame") << badCrc + small << frames({small});
    QCOMPARE(reserved.left(3), QByteArray("\xD3\xFC\x05", 3));
    QTest::newRow("reserved bits set") << reserved << frames({reserved});
    QTest::newRow("stray preamble before good frames") << stray + small + big + empty << frames({small, big, empty});
    QTest::newRow("only garbage") << QByteArray(500, char(0x55)) << frames({});
}

void GPSDriversTest::rtcmStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);

    FakeGnssReceiver receiver;
    receiver.setCheckWrites(false);
    // Small reads make frames cross read boundaries: at 37 bytes a read, the 406-byte frame takes
    // at least eleven, so parser state has to survive between calls of receive.
    receiver.setChunkSize(37);
    receiver.feed(stream);
    RtcmOnlyDriver driver(&receiver);
    unsigned baud = 0;
    QCOMPARE(driver.configure(baud, DriverConfig()), 0);
    while (receiver.hasUnreadBytes()) {
        QVERIFY(driver.receive(0) >= 0);
    }
    QCOMPARE(receiver.rtcmFrames(), expected);
}

void GPSDriversTest::rtcmBadInput()
{
    // The lone D3 00 takes the next frame's D3 as its low length byte and so announces 211 payload
    // bytes that never arrive.
    QByteArray seed = ZvtTest::rtcmFrame(ZvtTest::patternBytes(12, 6)) + ZvtTest::rtcmFrame(ZvtTest::patternBytes(300, 7))
                      + QByteArray("\xD3\x00", 2) + ZvtTest::rtcmFrame({});
    ZvtTest::BadInputRunner runner(QStringLiteral("rtcm3"), 500);
    const QString failure = runner.runMutations(seed, 3000, 107, [](const QByteArray &input, bool &accepted) {
        // A new receiver and driver for each input, so no parser state carries over from one
        // mutation to the next. An empty string returned means the input was handled; a text names
        // the failure.
        FakeGnssReceiver receiver;
        receiver.setCheckWrites(false);
        receiver.feed(input);
        RtcmOnlyDriver driver(&receiver);
        unsigned baud = 0;
        driver.configure(baud, DriverConfig());
        int reads = 0;
        while (receiver.hasUnreadBytes() && reads++ < 10000) {
            driver.receive(0);
        }
        // Every frame handed out must be whole and carry a good checksum.
        for (const QByteArray &frame : receiver.rtcmFrames()) {
            // Building the frame anew from its payload and reserved bits and comparing the whole
            // covers preamble, header and checksum at once. A 12-byte payload must give 18 bytes.
            const int length = ((uint8_t(frame.at(1)) & 0x03) << 8) | uint8_t(frame.at(2));
            if (frame.size() != length + 6 || ZvtTest::rtcmFrame(frame.mid(3, length), uint8_t(frame.at(1)) >> 2) != frame) {
                return QStringLiteral("a bad frame was forwarded");
            }
        }
        accepted = !receiver.rtcmFrames().isEmpty();
        return receiver.hasUnreadBytes() ? QStringLiteral("input left unread") : QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void GPSDriversTest::ecefKnownPoints()
{
    double lat = 1;
    double lon = 1;
    float alt = 1;
    GPSHelper::ecefToLla(6378137, 0, 0, lat, lon, alt);
    // QCOMPARE's tolerance for doubles is relative and so useless at zero; shifting both sides by
    // 1 allows tiny rounding errors.
    QCOMPARE(lat + 1, 1.0);
    QCOMPARE(lon + 1, 1.0);
    QVERIFY(qAbs(alt) < 1e-3f);
    GPSHelper::ecefToLla(0, 6378137, 0, lat, lon, alt);
    QCOMPARE(lat + 1, 1.0);
    QCOMPARE(lon, 90.0);
    QVERIFY(qAbs(alt) < 1e-3f);
}

void GPSDriversTest::ecefAgainstCartConvert()
{
    // Base stations on every continent, from sea level to the Andes and polar stations.
    const QList<QList<double>> points = {
        {4277554.6346, 642765.6551, 4672165.6717},    {-4646093.4773, 2553229.5358, -3534404.7109},
        {2586866.0405, -1042148.3294, 5716887.3210},  {1362207.3067, -3423597.5858, -5188719.6792},
        {1275678.0941, -6252170.8625, 11.0624},       {-3953099.8463, 3358372.0313, 3699089.4858},
        {1257797.5095, 351815.2869, 6222559.5207},    {-1310451.4748, 310502.1846, -6213443.0059},
        {-955419.1215, -5942828.3511, 2109313.0095},  {3980688.8237, -34.7381, 4966798.9284},
        {6378137.0, 0.0, 0.0},                        {0.0, 6378137.0, 0.0},
    };
    QByteArray input;
    for (const QList<double> &p : points) {
        input += QByteArray::number(p[0], 'f', 4) + ' ' + QByteArray::number(p[1], 'f', 4) + ' ' + QByteArray::number(p[2], 'f', 4) + '\n';
    }
    QByteArray out;
    QByteArray err;
    const int code = ZvtTest::runProgram(QStringLiteral("CartConvert"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9")},
                                         &out, &err, ZvtTest::scaledMs(20000), input);
    QVERIFY2(code == 0, err.constData());
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), points.size());
    for (int i = 0; i < points.size(); i++) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        QCOMPARE(fields.size(), 3);
        double lat = 0;
        double lon = 0;
        float alt = 0;
        GPSHelper::ecefToLla(points[i][0], points[i][1], points[i][2], lat, lon, alt);
        // 1 mm on the ground: 1e-8 degrees is about 1.1 mm.
        const double mmPerDegree = 111319.49 * 1000;
        QVERIFY2(qAbs(lat - fields[0].toDouble()) * mmPerDegree < 1.0, lines[i].constData());
        // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half
        // as long, so twice the angle is the same distance.
        QVERIFY2(qAbs(lon - fields[1].toDouble()) * mmPerDegree * qCos(qDegreesToRadians(lat)) < 1.0, lines[i].constData());
        QVERIFY2(qAbs(double(alt) - fields[2].toDouble()) < 1e-3, lines[i].constData());
    }
}

void GPSDriversTest::trustedClock_data()
{
    QTest::addColumn<QList<int>>("date");
    QTest::addColumn<qint64>("nanoseconds");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("clockNanoseconds");

    // A seconds value of -1 marks a row whose time must be refused. The first accepted second is
    // 1234567891; the row just before it is one second earlier.
    QTest::newRow("1970") << QList<int>{1970, 1, 2, 3, 4, 5} << qint64(0) << qint64(-1) << 0;
    QTest::newRow("just before the limit") << QList<int>{2009, 2, 13, 23, 31, 30} << qint64(0) << qint64(-1) << 0;
    QTest::newRow("the limit") << QList<int>{2009, 2, 13, 23, 31, 31} << qint64(0) << qint64(1234567891) << 0;
    QTest::newRow("summer 2026") << QList<int>{2026, 7, 1, 12, 0, 0} << qint64(250000000) << qint64(1782907200) << 250000000;
    // 12:00:00 minus 1000 ns borrows a second: one second less and 999999000 ns, so the fraction
    // stays non-negative.
    QTest::newRow("negative nanoseconds") << QList<int>{2026, 7, 1, 12, 0, 0} << qint64(-1000) << qint64(1782907199) << 999999000;
}

void GPSDriversTest::trustedClock()
{
    QFETCH(QList<int>, date);
    QFETCH(qint64, nanoseconds);
    QFETCH(qint64, seconds);
    QFETCH(int, clockNanoseconds);

    // Local-time rules must not take part: a zone with summer time, far from UTC.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();

    FakeGnssReceiver receiver;
    QList<GPSClockTime> clocks;
    receiver.onRecord = [&](int kind, const void *data, int) {
        if (kind == FakeGnssReceiver::SetClock) {
            clocks.append(*static_cast<const GPSClockTime *>(data));
        }
    };
    RtcmOnlyDriver driver(&receiver);
    sensor_gps_s gps = {};
    // A marker: a refused time must reset the field to 0, not merely leave it alone.
    gps.time_utc = 42;
    const bool trusted = driver.clock(gps, date[0], date[1], date[2], date[3], date[4], date[5], nanoseconds);

    // Restored before the checks, because a failing QCOMPARE leaves the function at once and would
    // pass the foreign zone on to later rows. A null array means that TZ was not set, which
    // differs from set but empty.
    if (oldTz.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", oldTz);
    }
    tzset();

    QCOMPARE(trusted, seconds >= 0);
    if (seconds < 0) {
        QCOMPARE(gps.time_utc, 0ull);
        QVERIFY(clocks.isEmpty());
        return;
    }
    QCOMPARE(clocks.size(), 1);
    QCOMPARE(clocks[0].seconds, seconds);
    QCOMPARE(clocks[0].nanoseconds, clockNanoseconds);
    QCOMPARE(gps.time_utc, quint64(seconds) * 1000000 + quint64(clockNanoseconds / 1000));
    // The same instant as the C library's UTC conversion gives it.
    struct tm tm = {};
    tm.tm_year = date[0] - 1900;
    tm.tm_mon = date[1] - 1;
    tm.tm_mday = date[2];
    tm.tm_hour = date[3];
    tm.tm_min = date[4];
    tm.tm_sec = date[5];
    QCOMPARE(qint64(timegm(&tm)) + (nanoseconds < 0 ? -1 : 0), seconds);
}

QTEST_GUILESS_MAIN(GPSDriversTest)
#include "GPSDriversTest.moc"
