/*
 * Drives the Septentrio driver through a scripted dialogue and then feeds it SBF blocks and RTCM
 * frames, checking the fields, clock settings and survey-in reports that come out. In the results
 * of receiveAll, 1 stands for a position, 2 for satellite data and 4 for an RTCM frame or, on a
 * base, a survey-in report. Blocks that yield no result of their own are followed by an RTCM
 * frame, so a 4 shows that the stream was read past them. Some tests go beyond this driver: they
 * pin the wait times of three drivers, compare checksums and call the shared read function
 * directly.
 */
#include "BadInputRunner.h"
#include "FakeSeptentrioReceiver.h"
#include "GPSDriverAshtech.h"
#include "GPSDriverFemto.h"
#include "GPSDriverSBF.h"
#include "GnssDriverHarness.h"
#include "GnssFamilyFrames.h"
#include "GnssTestFrames.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>
#include <ctime>

using ZvtTest::FakeSeptentrioReceiver;
using Mode = DriverConfig::OutputMode;
using SbfHarness = GnssDriverHarness<GPSDriverSBF, FakeSeptentrioReceiver>;

// The Septentrio driver against a scripted receiver: port from the prompt, full-second command waits, SBF blocks.
class GPSDriverSBFTest : public QObject
{
    Q_OBJECT

private slots:
    void productWaits_data();
    void productWaits();
    void checksumsOfTheFakes();
    void configureFindsPortAndWaitsEachCommand_data();
    void configureFindsPortAndWaitsEachCommand();
    void noPromptFails();
    void pvtModes_data();
    void pvtModes();
    void pvtFillsPositionAndUtcTime();
    void invalidSatellitesAndRtcm();
    void badBlocksIgnored_data();
    void badBlocksIgnored();
    void baseReportsSurveyIn_data();
    void baseReportsSurveyIn();
    void attitude();
    void resetKinds();
    void longReplyStaysInItsBuffer_data();
    void longReplyStaysInItsBuffer();
    void readLeavesBytesPastItsRoom();
    void badInput();
};

void GPSDriverSBFTest::productWaits_data()
{
    // The second number is a copy of the driver's constant, so a changed wait time fails here
    // until it is changed in both places.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("product");
    QTest::newRow("Septentrio command reply") << GPSDriverSBF::CommandTimeoutMs << 1000;
    QTest::newRow("Septentrio prompt") << GPSDriverSBF::PromptTimeoutMs << 1000;
    QTest::newRow("Ashtech reply") << GPSDriverAshtech::ReplyTimeoutMs << 200;
    QTest::newRow("Femtomes command") << GPSDriverFemto::CommandTimeoutMs << 400;
    QTest::newRow("Femtomes command read") << GPSDriverFemto::CommandReadTimeoutMs << 200;
}

void GPSDriverSBFTest::productWaits()
{
    QFETCH(int, value);
    QFETCH(int, product);
    QCOMPARE(value, product);
}

void GPSDriverSBFTest::checksumsOfTheFakes()
{
    // The fakes' checksums against their published check values.
    QCOMPARE(ZvtTest::GnssFrames::crc16Ccitt("123456789"), uint16_t(0x31C3));
    // The driver's CRC must agree with the one the fake uses to build its frames; otherwise good
    // test frames would be dropped. The length 9 leaves out the terminating zero.
    QCOMPARE(GPSDriverFemto::crc32(reinterpret_cast<const uint8_t *>("123456789"), 9),
             ZvtTest::GnssFrames::crc32Reflected("123456789"));
    // Initial 0 and no final inversion: the standard CRC-32 (0xCBF43926) with both inversions undone.
    QCOMPARE(ZvtTest::GnssFrames::crc32Reflected("123456789"), uint32_t(0x2DFD2D88));
}

void GPSDriverSBFTest::configureFindsPortAndWaitsEachCommand_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fixed");
    // Counts the commands sent after the port is known. The two writes that look for the prompt
    // are not included.
    QTest::addColumn<int>("commands");
    QTest::newRow("navigation") << int(Mode::NavigationAndRtcm) << false << 3;
    QTest::newRow("survey-in base") << int(Mode::BaseStation) << false << 5;
    QTest::newRow("fixed base") << int(Mode::BaseStation) << true << 8;
}

void GPSDriverSBFTest::configureFindsPortAndWaitsEachCommand()
{
    QFETCH(int, mode);
    QFETCH(bool, fixed);
    QFETCH(int, commands);
    SbfHarness h;
    const bool base = Mode(mode) == Mode::BaseStation;
    if (fixed) {
        // Must come before configure, which turns the position into commands: the fixed base needs
        // 8 where the survey-in base needs 5.
        h.driver.setBasePosition(47.123456789, 8.5, 500.25f, 10.0f);
    }
    // The position is expected as text with nine decimals for the angles and four for the height,
    // so 8.5 becomes 8.500000000 and 500.25 becomes 500.2500.
    h.fake.scriptConfigure("COM2", base, fixed ? QByteArray("47.123456789, 8.500000000, 500.2500") : QByteArray());
    // The 9600 passed in is not used on the port: the one rate set is 115200, and that is also the
    // rate handed back.
    QCOMPARE(h.configure(Mode(mode), 9600), 0);
    QCOMPARE(h.fake.failure(), QString());
    // On failure this names the exchange the driver did not reach.
    QVERIFY2(h.fake.scriptDone(), qPrintable(h.fake.nextExchangeLabel()));
    QCOMPARE(h.configuredRate, 115200u);
    QCOMPARE(h.fake.baudRates(), QList<int>{115200});
    // Every command waits out its reply time even though the reply came at once.
    const QList<qint64> times = h.fake.writeTimesMs();
    // The first two writes are the ones noPromptFails lists, a row of S and then a line end.
    QCOMPARE(times.size(), 2 + commands);
    const qint64 wait = ZvtTimerScale::ms(qint64(GPSDriverSBF::CommandTimeoutMs));
    // Index 2 is the first command, so 3 is the first write with a command before it. Navigation
    // has 5 writes and checks the gaps 2 to 3 and 3 to 4.
    for (int i = 3; i < times.size(); i++) {
        // The times are whole milliseconds, so a full wait can read 1 ms short.
        QVERIFY2(times[i] - times[i - 1] >= wait - 1, qPrintable(QStringLiteral("command %1 after %2 ms").arg(i).arg(times[i] - times[i - 1])));
    }
    // Configure makes no survey-in report, not even for a base; those come with the PVT blocks.
    QCOMPARE(h.statuses.size(), 0);
}

void GPSDriverSBFTest::noPromptFails()
{
    SbfHarness h;
    h.fake.expect("SSSSSSSSSS\n");
    // The reply has text but no port name followed by ">", so the driver has to wait for the rest
    // of the prompt time.
    h.fake.expect("\n\r", "no prompt here");
    QTest::ignoreMessage(QtWarningMsg, "No COM port detected");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(h.configure(Mode::BaseStation), -1);
    // Failing must take the whole prompt time, since a slow receiver could still answer within it.
    QVERIFY(clock.elapsed() >= ZvtTimerScale::ms(qint64(GPSDriverSBF::PromptTimeoutMs)));
    // The search is not repeated and no command follows it.
    QCOMPARE(h.fake.written(), QByteArray("SSSSSSSSSS\n\n\r"));
}

void GPSDriverSBFTest::pvtModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fixType");
    QTest::newRow("no solution") << 0 << 1;
    QTest::newRow("stand-alone") << 1 << 3;
    QTest::newRow("RTK fixed") << 4 << 6;
    QTest::newRow("RTK float") << 5 << 5;
    QTest::newRow("SBAS aided") << 6 << 4;
    QTest::newRow("moving-base RTK fixed") << 7 << 6;
    QTest::newRow("moving-base RTK float") << 8 << 5;
    // 0x43 is 0x40 + 3. The upper bit is a flag and must be masked off before the mode is looked
    // up, which leaves mode 3 and fix type 3.
    QTest::newRow("fixed location, flags above") << 0x43 << 3;
}

void GPSDriverSBFTest::pvtModes()
{
    QFETCH(int, mode);
    QFETCH(int, fixType);
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::Navigation), 0);
    FakeSeptentrioReceiver::Pvt pvt;
    pvt.mode = uint8_t(mode);
    // DOP and velocity covariance go ahead of the PVT block, and the three together give 1 + 2 =
    // 3. In baseReportsSurveyIn a PVT block without them sets no position bit.
    const QByteArray stream = FakeSeptentrioReceiver::dop(120, 180) + FakeSeptentrioReceiver::velCovGeodetic(0.1f, 0.3f, 0.2f)
                              + FakeSeptentrioReceiver::pvtGeodetic(pvt);
    QCOMPARE(h.receiveAll(stream), 3);
    QCOMPARE(int(h.gps.fix_type), fixType);
}

void GPSDriverSBFTest::pvtFillsPositionAndUtcTime()
{
    // A zone away from UTC shows up any conversion that goes through local time, as the result
    // would be hours off. The C library takes over the new value with tzset.
    qputenv("TZ", "America/New_York");
    tzset();
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::Navigation), 0);
    FakeSeptentrioReceiver::Pvt pvt;
    const QByteArray stream = FakeSeptentrioReceiver::dop(120, 180) + FakeSeptentrioReceiver::velCovGeodetic(0.1f, 0.3f, 0.2f)
                              + FakeSeptentrioReceiver::pvtGeodetic(pvt);
    QCOMPARE(h.receiveAll(stream), 3);
    QVERIFY(std::fabs(h.gps.latitude - 47.5) < 1e-9);
    QVERIFY(std::fabs(h.gps.longitude - 8.5) < 1e-9);
    QCOMPARE(h.gps.altitude_ellipsoid, 500.0);
    QCOMPARE(h.gps.altitude_msl, 452.0);
    QCOMPARE(h.gps.eph, 0.75f);
    QCOMPARE(h.gps.epv, 1.25f);
    // DOP values arrive in hundredths: 120 becomes 1.2 and 180 becomes 1.8.
    QCOMPARE(h.gps.hdop, 1.2f);
    QCOMPARE(h.gps.vdop, 1.8f);
    // Of the three variances sent, 0.1, 0.3 and 0.2, the expected value is the largest.
    QCOMPARE(h.gps.speed_variance, 0.3f);
    QCOMPARE(h.gps.vel_down, -0.5f);
    QCOMPARE(h.gps.speed, std::sqrt(5.0f));
    QVERIFY(std::fabs(h.gps.course - float(M_PI / 2)) < 1e-6f);
    QVERIFY(h.gps.vel_valid);
    QCOMPARE(int(h.gps.satellites_used), 17);
    QCOMPARE(int(h.satellites.count), 17);
    // GPS week 2400, 345600.5 s into it, less the 18 leap seconds.
    const QDateTime gpsEpoch(QDate(1980, 1, 6), QTime(0, 0), Qt::UTC);
    // 2400 weeks are 16800 days. From the GPS epoch that gives 1767484800 s in Unix time, and
    // adding 345600 - 18 gives 1767830382.
    const qint64 utc = gpsEpoch.addDays(7 * 2400).addSecs(345600 - 18).toSecsSinceEpoch();
    // The half second must survive: microseconds end in 500000 here, and the clock setting below
    // has 500000000 ns.
    QCOMPARE(h.gps.time_utc, quint64(utc) * 1000000 + 500000);
    QCOMPARE(h.clocks.size(), 1);
    QCOMPARE(h.clocks[0].seconds, utc);
    QCOMPARE(h.clocks[0].nanoseconds, 500000000);

    // Do-not-use values and fast velocities.
    pvt.vn = 700.0f;
    pvt.latitudeRad = -2e10;
    // The result is still 3: the block is delivered, but with the velocity marked invalid and fix
    // type 0.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::dop(1, 1) + FakeSeptentrioReceiver::pvtGeodetic(pvt)), 3);
    QVERIFY(!h.gps.vel_valid);
    QCOMPARE(int(h.gps.fix_type), 0);

    // A receiver date before 2009 is not trusted.
    pvt = FakeSeptentrioReceiver::Pvt();
    // Week 10 after the GPS epoch falls in 1980.
    pvt.week = 10;
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::pvtGeodetic(pvt)), 3);
    QCOMPARE(h.gps.time_utc, quint64(0));
    // The first two blocks each set the clock; the one with the old date must not, so the count
    // stays at 2.
    QCOMPARE(h.clocks.size(), 2);
    // Takes the zone back out of the process, so that later tests do not run with it.
    qunsetenv("TZ");
    tzset();
}

void GPSDriverSBFTest::invalidSatellitesAndRtcm()
{
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::NavigationAndRtcm), 0);
    FakeSeptentrioReceiver::Pvt pvt;
    pvt.satellites = 255;
    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(40, 3));
    // The block yields nothing of its own; the frame behind it makes the result 4.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::pvtGeodetic(pvt) + rtcm), 4);
    // 255 means that the count is not known, so it must become 0 and not be passed on as 255
    // satellites.
    QCOMPARE(int(h.gps.satellites_used), 0);
    QCOMPARE(int(h.satellites.count), 0);
    QCOMPARE(h.fake.rtcmFrames(), QList<QByteArray>{rtcm});
}

void GPSDriverSBFTest::badBlocksIgnored_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("CRC") << 0;
    QTest::newRow("body byte") << 1;
    QTest::newRow("length beyond the buffer") << 2;
    QTest::newRow("length too short for the block") << 3;
}

void GPSDriverSBFTest::badBlocksIgnored()
{
    QFETCH(int, damage);
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::NavigationAndRtcm), 0);
    QByteArray pvt = FakeSeptentrioReceiver::pvtGeodetic(FakeSeptentrioReceiver::Pvt());
    switch (damage) {
    // An SBF block starts with two sync bytes and then the CRC, so byte 2 is part of the checksum.
    // Byte 20 in the next case lies in the data the CRC covers.
    case 0: pvt[2] = char(pvt[2] ^ 0x01); break;
    case 1: pvt[20] = char(pvt[20] ^ 0x40); break;
    case 2: {
        // A 120-byte block with a good CRC does not fit the driver's block buffer.
        QByteArray body = pvt;
        body.resize(120);
        pvt = ZvtTest::GnssFrames::sbfBlock(4007, body, 2);
        break;
    }
    default:
        // Cutting the data to 60 bytes gives a block that is well formed but too short to hold all
        // the PVT fields.
        pvt = ZvtTest::GnssFrames::sbfBlock(4007, pvt.left(60), 2);
        break;
    }
    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(12, 3));
    // DOP and covariance are good, so the bad PVT block alone is to blame for the missing 1 and 2.
    // The 4 comes from the RTCM frame and shows that the parser got back in step.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::dop(100, 100) + FakeSeptentrioReceiver::velCovGeodetic(1, 1, 1) + pvt + rtcm), 4);
    QCOMPARE(h.gps.latitude, 0.0);
    QCOMPARE(int(h.gps.satellites_used), 0);
    QCOMPARE(h.fake.rtcmFrames().size(), 1);
}

void GPSDriverSBFTest::baseReportsSurveyIn_data()
{
    QTest::addColumn<int>("mode");
    // Mode 3 counts as a valid base position only without the 0x40 flag: 0x03 is valid, 0x43 is
    // not yet. An RTK fix, 0x04, is a good position but not a fixed location.
    QTest::addColumn<bool>("valid");
    QTest::newRow("fixed location") << 0x03 << true;
    QTest::newRow("position being determined") << 0x43 << false;
    QTest::newRow("RTK fixed") << 0x04 << false;
}

void GPSDriverSBFTest::baseReportsSurveyIn()
{
    QFETCH(int, mode);
    QFETCH(bool, valid);
    SbfHarness h;
    h.fake.scriptConfigure("COM1", true);
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    FakeSeptentrioReceiver::Pvt pvt;
    pvt.mode = uint8_t(mode);
    // Satellites give the 2 and the survey-in report the 4. No position bit is set, as no DOP or
    // covariance was sent.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::pvtGeodetic(pvt)), 2 | 4);
    QCOMPARE(h.statuses.size(), 1);
    const SurveyInStatus status = h.statuses[0];
    QVERIFY(std::fabs(status.latitude - 47.5) < 1e-9);
    QCOMPARE(status.altitude, 500.0f);
    QCOMPARE(bool(status.flags & SurveyInStatus::Valid), valid);
    // Active stays off in all three rows, even while the position is still being determined.
    QCOMPARE(bool(status.flags & SurveyInStatus::Active), false);
    // Millimetres on the scale of eph (0.75 m) and epv (1.25 m).
    QCOMPARE(status.mean_accuracy, 1000u);
    QVERIFY(status.duration <= 1);
}

void GPSDriverSBFTest::attitude()
{
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::NavigationAndRtcm), 0);
    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(3, 3));
    // Attitude blocks add nothing to the result, so the RTCM frame behind them supplies the 4.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::attEuler(0, 270.0f) + FakeSeptentrioReceiver::attCovEuler(0, 2.0f) + rtcm), 4);
    // 270 degrees is brought into the range from -pi to pi as -90 degrees, so adding pi / 2 must
    // give about zero.
    QVERIFY(std::fabs(h.gps.heading + float(M_PI / 2)) < 1e-5f);
    // The factor is one degree in radians: 2 degrees become about 0.0349.
    QVERIFY(std::fabs(h.gps.heading_accuracy - 2.0f * 0.017453292f) < 1e-7f);
    // An attitude with an error leaves the heading alone.
    QCOMPARE(h.receiveAll(FakeSeptentrioReceiver::attEuler(0x81, 10.0f) + FakeSeptentrioReceiver::attEuler(0x02, 10.0f) + rtcm), 4);
    QVERIFY(std::fabs(h.gps.heading + float(M_PI / 2)) < 1e-5f);
}

void GPSDriverSBFTest::resetKinds()
{
    SbfHarness h;
    // An unknown kind is refused before anything is written.
    QCOMPARE(h.driver.reset(4), -2);
    QCOMPARE(h.fake.written(), QByteArray());
    h.fake.expect("SSSSSSSSSS\nExeResetReceiver, soft, none\n", "$R: ExeResetReceiver\r\nCOM1>");
    QCOMPARE(h.driver.reset(1), 0);
    // No reply is queued here, so the command is sent but the reset returns -2, the same code as
    // for an unknown kind.
    h.fake.expect("SSSSSSSSSS\nExeResetReceiver, hard, SatData\n");
    QCOMPARE(h.driver.reset(3), -2);
    QCOMPARE(h.fake.failure(), QString());
}

void GPSDriverSBFTest::longReplyStaysInItsBuffer_data()
{
    // Read a byte at a time, the reply fills the 150-byte text: the last reads have 3, 2 and 1 bytes of room.
    QTest::addColumn<int>("replyStart");
    // The mark "$R: " is 4 bytes long: 146 + 4 = 150 ends exactly with the text, 145 + 4 = 149
    // leaves one byte behind it.
    QTest::newRow("reply ends the 150 bytes") << 146;
    QTest::newRow("reply ends at byte 149") << 145;
    QTest::newRow("reply at the start") << 0;
}

void GPSDriverSBFTest::longReplyStaysInItsBuffer()
{
    QFETCH(int, replyStart);
    SbfHarness h;
    // Filler on both sides of the mark makes the reply as long as the read buffer, wherever the
    // mark starts.
    QByteArray reply(GPSHelper::ReadBufferSize, 'x');
    reply.replace(replyStart, 4, "$R: ");
    h.fake.expect("setPVTMode, Static, All, auto\n", reply);
    // With one byte per read the free room shrinks in steps of one, which brings the driver to the
    // smallest rooms at the end.
    h.fake.setChunkSize(1);
    // Time enough to read the reply a byte at a time on a loaded machine (the command waits all of it).
    QVERIFY(h.driver.sendCommand("setPVTMode, Static, All, auto\n", 500));
    QCOMPARE(h.fake.failure(), QString());
    // The whole reply must be taken, also when the mark is at the start and thus found early;
    // bytes left over would be read as the answer to the next command.
    QVERIFY(!h.fake.hasUnreadBytes());
}

void GPSDriverSBFTest::readLeavesBytesPastItsRoom()
{
    // The time-out the read hands to the owner never lands beyond the room the caller gave.
    struct Reader : GPSHelper
    {
        using GPSHelper::GPSHelper;
        using GPSHelper::readDevice;
        // Both overrides are stubs that make the type usable as an object; the test calls nothing
        // but readDevice, which the using line above makes public.
        int configure(unsigned &, const DriverConfig &) override { return 0; }
        int receive(unsigned) override { return 0; }
    };
    ZvtTest::FakeGnssReceiver fake;
    Reader reader(&GnssDriverHarness<GPSDriverSBF, FakeSeptentrioReceiver>::callback, &fake);
    // Rooms of 0 to 5 bytes run from too small for a four-byte value to larger than one, with no
    // room at all as the lowest case.
    for (int room = 0; room <= 5; ++room) {
        fake.feed("abcdefgh");
        uint8_t bytes[16];
        // The fill value does not occur in the fed letters, so any stray write changes a byte
        // visibly.
        std::memset(bytes, 0xA5, sizeof(bytes));
        // Starting at byte 4 leaves guard bytes on both sides: with a room of 5, bytes 0 to 3 and
        // 9 to 15 must stay untouched.
        const int read = reader.readDevice(bytes + 4, room, 1);
        QCOMPARE(read, room);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes + 4), read), QByteArray("abcdefgh").left(room));
        for (int i = 0; i < int(sizeof(bytes)); ++i) {
            if (i < 4 || i >= 4 + room) {
                // The message counts from the start of the room, so a negative number is a write
                // in front of it.
                QVERIFY2(bytes[i] == 0xA5, qPrintable(QStringLiteral("room %1: byte %2 written").arg(room).arg(i - 4)));
            }
        }
        // The letters that did not fit, 3 of 8 for a room of 5, are read away here; otherwise the
        // next round would start with them.
        while (fake.hasUnreadBytes()) {
            uint8_t rest[16];
            (void)reader.readDevice(rest, sizeof(rest), 1);
        }
    }
}

void GPSDriverSBFTest::badInput()
{
    SbfHarness h;
    h.fake.scriptConfigure();
    QCOMPARE(h.configure(Mode::NavigationAndRtcm), 0);
    h.fake.setCheckWrites(false);
    FakeSeptentrioReceiver::Pvt pvt;
    // One seed holds all the block types used in these tests plus an RTCM frame, so a damaged
    // block also has a good neighbour to disturb.
    const QByteArray seed = FakeSeptentrioReceiver::dop(120, 180) + FakeSeptentrioReceiver::velCovGeodetic(0.1f, 0.3f, 0.2f)
                            + FakeSeptentrioReceiver::pvtGeodetic(pvt) + FakeSeptentrioReceiver::attEuler(0, 12.0f)
                            + FakeSeptentrioReceiver::attCovEuler(0, 1.0f) + ZvtTest::rtcmFrame(ZvtTest::patternBytes(30, 3));
    ZvtTest::BadInputRunner runner(QStringLiteral("sbf"), 500);
    const QString failure = runner.runMutations(seed, 400, 71, [&](const QByteArray &input, bool &accepted) {
        h.fake.feed(input);
        // Runs until the input is used up and ignores the results, since a damaged block can give
        // none while more bytes wait. A driver that stopped reading would hang here.
        while (h.fake.hasUnreadBytes()) {
            h.driver.receive(1);
        }
        accepted = true;
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(GPSDriverSBFTest)
#include "GPSDriverSBFTest.moc"
