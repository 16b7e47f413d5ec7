/*
 * Plays the receiver's side of the Femtomes protocol from a script and checks what the driver
 * writes, which baud rate it sets and what data it delivers. A driver test queues the expected
 * commands with their replies, runs configure, then pushes logs, sentences or RTCM frames through
 * receiveAll, whose result holds 1 for a position and 2 for satellite data. The harness keeps the
 * driver's output, so the position, satellite list and survey-in reports can be read afterwards. A
 * reply has to be queued before the call that makes the driver send its command.
 */
#include "BadInputRunner.h"
#include "FakeFemtoReceiver.h"
#include "GPSDriverFemto.h"
#include "GPSSurveyInClock.h"
#include "GnssDriverHarness.h"
#include "GnssFamilyFrames.h"
#include "GnssTestFrames.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <cmath>

using ZvtTest::FakeFemtoReceiver;
using ZvtTest::GnssFrames::nmea;
using Mode = DriverConfig::OutputMode;
using FemtoHarness = GnssDriverHarness<GPSDriverFemto, FakeFemtoReceiver>;

namespace {

// Place, time and height are the same in all sentences; the quality steers the base tests, where 7
// ends the survey-in and 4 does not.
QByteArray gga(int quality, int satellites = 14)
{
    // NMEA packs degrees and minutes together: 4730.5000 is 47 + 30.5 / 60 = 47.508333 degrees and
    // 00830.0000 is 8.5 degrees. The height is 432.1 m, followed by a geoid separation of 48.0 m.
    return nmea("GPGGA,120000.00,4730.5000,N,00830.0000,E," + QByteArray::number(quality) + ","
                + QByteArray::number(satellites) + ",0.9,432.1,M,48.0,M,1.0,0001");
}

} // namespace

// The Femtomes driver against a scripted receiver: the two-step search, binary logs, the GGA-driven base.
class GPSDriverFemtoTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once per row
    // added there.
    void findsReceiver_data();
    void findsReceiver();
    void otherRateOrModeFails();
    void positionLog_data();
    void positionLog();
    void badFramesDropped_data();
    void badFramesDropped();
    void satelliteLog();
    void surveyInBase();
    void refusedRtcmRetried();
    void fixedBase();
    void surveyInClock();
    void badInput_data();
    void badInput();
};

void GPSDriverFemtoTest::findsReceiver_data()
{
    QTest::addColumn<bool>("unlogallAnswered");
    QTest::addColumn<bool>("versionAnswered");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("written");
    // These are the bytes of the search alone; findsReceiver appends the LOG commands that follow
    // a successful one.
    const QByteArray both = "UNLOGALL THISPORT\r\nVERSION\r\n";
    QTest::newRow("both answered") << true << true << 0 << both;
    // A failed search is made twice, so the pair of commands appears two times. In the silent row
    // VERSION is missing, as the driver does not go on to it without an answer to UNLOGALL.
    QTest::newRow("no version") << true << false << -1 << both + both;
    QTest::newRow("silent") << false << false << -1 << QByteArray("UNLOGALL THISPORT\r\n").repeated(2);
}

void GPSDriverFemtoTest::findsReceiver()
{
    QFETCH(bool, unlogallAnswered);
    QFETCH(bool, versionAnswered);
    QFETCH(int, result);
    QFETCH(QByteArray, written);
    FemtoHarness h;
    // The script needs as many passes as the driver makes: one when the receiver is found, two
    // when it is not.
    for (int attempt = 0; attempt < (result == 0 ? 1 : 2); attempt++) {
        h.fake.expectCommand("UNLOGALL THISPORT\r\n", unlogallAnswered ? "<UNLOGALL OK" : "");
        if (unlogallAnswered) {
            h.fake.expectCommand("VERSION\r\n", versionAnswered ? "<VERSION OK" : "<ERROR");
        }
    }
    if (result == 0) {
        h.fake.expectCommand("LOG UAVGPSB 0.1\r\n", "<LOG OK");
        // A refusal of this faster log is tolerated: the driver warns, goes on to UAVSTATUSB and
        // configure still returns 0.
        h.fake.expectCommand("LOG UAVGPSB 0.05\r\n", "<LOG FAILED");
        h.fake.expectCommand("LOG UAVSTATUSB 1\r\n", "<LOG OK");
        written += "LOG UAVGPSB 0.1\r\nLOG UAVGPSB 0.05\r\nLOG UAVSTATUSB 1\r\n";
        // Has to be set before configure runs, and the test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "Femto: command LOG UAVGPSB 0.05 failed,maybe no authorization");
    }
    QCOMPARE(h.configure(Mode::Navigation), result);
    QCOMPARE(h.fake.failure(), QString());
    QCOMPARE(h.fake.written(), written);
    // One entry even in the failing rows: the second search does not set the rate again.
    QCOMPARE(h.fake.baudRates(), QList<int>{115200});
    if (result == 0) {
        QCOMPARE(h.configuredRate, 115200u);
    }
}

void GPSDriverFemtoTest::otherRateOrModeFails()
{
    // Each call has one thing wrong, first the rate and then the mode. The empty write and baud
    // lists show that configure gives up before it touches the port.
    FemtoHarness h;
    QCOMPARE(h.configure(Mode::Navigation, 57600), -1);
    QCOMPARE(h.configure(Mode::NavigationAndRtcm, 115200), -1);
    QCOMPARE(h.fake.written(), QByteArray());
    QCOMPARE(h.fake.baudRates(), QList<int>());
}

void GPSDriverFemtoTest::positionLog_data()
{
    QTest::addColumn<int>("headingType");
    QTest::addColumn<float>("headingDeg");
    QTest::addColumn<float>("heading");
    // Headings are expected in radians from -pi to pi: 200 degrees is 3.4907, less 2 pi gives
    // -2.7925, while 90 degrees stays at 1.5708. With heading type 5 the same 200 degrees must
    // come out as NaN.
    QTest::newRow("heading valid") << 6 << 200.0f << float(200.0 * M_PI / 180.0 - 2 * M_PI);
    QTest::newRow("heading east") << 6 << 90.0f << float(M_PI / 2);
    QTest::newRow("heading type 5") << 5 << 200.0f << float(NAN);
}

void GPSDriverFemtoTest::positionLog()
{
    QFETCH(int, headingType);
    QFETCH(float, headingDeg);
    QFETCH(float, heading);
    FemtoHarness h;
    // The argument picks the scripted dialogue: false for navigation, true for a base.
    h.fake.scriptConfigure(false);
    QCOMPARE(h.configure(Mode::Navigation), 0);
    FakeFemtoReceiver::Position position;
    position.headingType = quint8(headingType);
    position.headingDeg = headingDeg;
    QCOMPARE(h.receiveAll(FakeFemtoReceiver::positionLog(position)), 1);
    QCOMPARE(h.gps.time_utc, position.timeUtcUs);
    QCOMPARE(h.gps.latitude, 47.5);
    QCOMPARE(h.gps.longitude, 8.5);
    QCOMPARE(h.gps.altitude_msl, 452.0);
    QCOMPARE(h.gps.altitude_ellipsoid, 500.0);
    QCOMPARE(h.gps.eph, 0.02f);
    QCOMPARE(h.gps.speed, 1.5f);
    QCOMPARE(int(h.gps.fix_type), 6);
    QCOMPARE(int(h.gps.satellites_used), 23);
    QVERIFY(h.gps.vel_valid);
    // NaN fails any "less than" test, so the tolerance check below could not pass for it and it
    // needs its own branch.
    if (std::isnan(heading)) {
        QVERIFY(std::isnan(h.gps.heading));
    } else {
        QVERIFY(std::fabs(h.gps.heading - heading) < 1e-5f);
    }
}

void GPSDriverFemtoTest::badFramesDropped_data()
{
    // The numbers select a case of the switch in badFramesDropped; 4 ends up in its default
    // branch.
    QTest::addColumn<int>("damage");
    QTest::newRow("CRC") << 0;
    QTest::newRow("body") << 1;
    QTest::newRow("header length 30") << 2;
    QTest::newRow("frame over 256 bytes") << 3;
    QTest::newRow("short body") << 4;
}

void GPSDriverFemtoTest::badFramesDropped()
{
    QFETCH(int, damage);
    FemtoHarness h;
    h.fake.scriptConfigure(false);
    QCOMPARE(h.configure(Mode::Navigation), 0);
    QByteArray frame = FakeFemtoReceiver::positionLog(FakeFemtoReceiver::Position());
    switch (damage) {
    // The CRC is at the end of the frame, so this damages the checksum and leaves the body whole;
    // the next case does the opposite.
    case 0: frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x80); break;
    case 1: frame[40] = char(frame[40] ^ 0x01); break;
    case 2: frame = FakeFemtoReceiver::positionLog(FakeFemtoReceiver::Position(), 30); break;
    // 240 body bytes fit in 256 by themselves, but not once the header and CRC are added.
    case 3: frame = ZvtTest::GnssFrames::femtoFrame(8001, QByteArray(240, 'x')); break;
    default: frame = ZvtTest::GnssFrames::femtoFrame(8001, QByteArray(40, 'x')); break;
    }
    // A good satellite log behind the bad frame still gets through.
    QCOMPARE(h.receiveAll(frame + FakeFemtoReceiver::satelliteLog(3, 3)), 2);
    // Latitude still has its starting value, so nothing of the bad frame was stored, and the 3
    // satellites show that the parser found the start of the next frame.
    QCOMPARE(h.gps.latitude, 0.0);
    QCOMPARE(int(h.satellites.count), 3);
}

void GPSDriverFemtoTest::satelliteLog()
{
    FemtoHarness h;
    h.fake.scriptConfigure(false);
    QCOMPARE(h.configure(Mode::Navigation), 0);
    QCOMPARE(h.receiveAll(FakeFemtoReceiver::satelliteLog(32, 23)), 2);
    // The log carries 32 satellites but the list stops at 20, which makes index 19 the last one to
    // check. There svid is index + 1 = 20 and prn is 120.
    QCOMPARE(int(h.satellites.count), 20);
    QCOMPARE(int(h.satellites.svid[19]), 20);
    QCOMPARE(int(h.satellites.prn[19]), 120);
    QCOMPARE(int(h.satellites.snr[0]), 30);
    QCOMPARE(int(h.satellites.elevation[2]), 12);
    QCOMPARE(int(h.satellites.azimuth[2]), 22);
    QCOMPARE(int(h.satellites.used[7]), 1);
}

void GPSDriverFemtoTest::surveyInBase()
{
    FemtoHarness h;
    h.fake.scriptConfigure(true);
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    // Configure itself makes the first report, with the survey-in active and no time passed,
    // before any sentence has arrived.
    QCOMPARE(h.statuses.size(), 1);
    QCOMPARE(h.statuses[0].flags, uint8_t(SurveyInStatus::Active));
    QCOMPARE(h.statuses[0].duration, 0u);

    // A GGA of a base still averaging gives only the satellite count.
    QCOMPARE(h.receiveAll(gga(4, 11)), 2);
    QCOMPARE(int(h.satellites.count), 11);
    QCOMPARE(h.fake.written().count("LOG RTCM"), 0);

    // The driver sends this command from inside receive when it sees quality 7, so the reply must
    // be queued before that sentence is fed.
    h.fake.expectCommand("LOG RTCM 1\r\n", "<LOG OK");
    QCOMPARE(h.receiveAll(gga(7)), 2);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    const SurveyInStatus done = h.statuses.last();
    QCOMPARE(done.flags, uint8_t(SurveyInStatus::Valid));
    // 47 + 30.5 / 60 has no end in decimals and the constant is rounded to six places, hence the
    // tolerance.
    QVERIFY(std::fabs(done.latitude - 47.508333) < 1e-6);
    QCOMPARE(done.longitude, 8.5);
    // The report takes the height field as it is; the geoid separation of 48.0 m is not added.
    QCOMPARE(done.altitude, 432.1f);
    // Remembered so that the next quality 7 sentence can be shown to add no report.
    const int reports = int(h.statuses.size());

    // Later fixed positions report nothing more and RTCM is asked for once.
    QCOMPARE(h.receiveAll(gga(7)), 2);
    QCOMPARE(int(h.statuses.size()), reports);
    QCOMPARE(h.fake.written().count("LOG RTCM 1\r\n"), 1);

    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(300, 3));
    // The RTCM frame is handed on whole, but it adds nothing to the result, which is still 2 from
    // the sentence behind it.
    QCOMPARE(h.receiveAll(rtcm + gga(7)), 2);
    QCOMPARE(h.fake.rtcmFrames(), QList<QByteArray>{rtcm});
}

void GPSDriverFemtoTest::refusedRtcmRetried()
{
    FemtoHarness h;
    h.fake.scriptConfigure(true);
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    // A refusal must not count as done: the next quality 7 sentence asks again, and after the
    // accepted request a third sentence asks for nothing. That makes two requests for three
    // sentences.
    h.fake.expectCommand("LOG RTCM 1\r\n", "<LOG FAILED");
    QTest::ignoreMessage(QtWarningMsg, "Femto: command LOG RTCM failed");
    QCOMPARE(h.receiveAll(gga(7)), 2);
    h.fake.expectCommand("LOG RTCM 1\r\n", "<LOG OK");
    QCOMPARE(h.receiveAll(gga(7)), 2);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    QCOMPARE(h.fake.written().count("LOG RTCM 1\r\n"), 2);
    QCOMPARE(h.receiveAll(gga(7)), 2);
    QCOMPARE(h.fake.written().count("LOG RTCM 1\r\n"), 2);
}

void GPSDriverFemtoTest::fixedBase()
{
    FemtoHarness h;
    // Must come before configure, which then sends FIX POSITION and reports a valid base at once
    // instead of starting a survey-in.
    h.driver.setBasePosition(47.25, -8.125, 432.5f, 20.0f);
    h.fake.expectCommand("UNLOGALL THISPORT\r\n", "<UNLOGALL OK");
    h.fake.expectCommand("VERSION\r\n", "<VERSION OK");
    // The text has eight decimals for the angles and five for the height. All three values are
    // exact in binary, so the comparisons below need no tolerance.
    h.fake.expectCommand("FIX POSITION 47.25000000 -8.12500000 432.50000\r\n", "<FIX OK");
    h.fake.expectCommand("LOG RTCM 1\r\n", "<LOG OK");
    // The space before the line end is part of the bytes the script expects.
    h.fake.expectCommand("LOG GPGGA 1 \r\n", "<LOG OK");
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    QCOMPARE(h.statuses.size(), 1);
    QCOMPARE(h.statuses[0].flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(h.statuses[0].longitude, -8.125);
    QCOMPARE(h.statuses[0].altitude, 432.5f);
    // RTCM is on: a fixed GGA asks for nothing more.
    QCOMPARE(h.receiveAll(gga(7)), 2);
    QCOMPARE(h.fake.written().count("LOG RTCM"), 1);
}

void GPSDriverFemtoTest::surveyInClock()
{
    GPSSurveyInClock clock;
    // A clock that was not started never ticks, whatever the time; the last check shows the same
    // after stop.
    QVERIFY(!clock.tick(5000000));
    clock.start(1000000);
    QVERIFY(clock.running());
    // Times are in microseconds: 1900000 is 0.9 s after the start and too early, 2000000 is a full
    // second.
    QVERIFY(!clock.tick(1900000));
    QVERIFY(clock.tick(2000000));
    QCOMPARE(clock.duration(), 1u);
    QVERIFY(!clock.tick(2500000));
    // 4200000 is 3.2 s after the start, so the duration is 3 whole seconds, although this is just
    // the second tick that returned true.
    QVERIFY(clock.tick(4200000));
    QCOMPARE(clock.duration(), 3u);
    const SurveyInStatus status = clock.status(true, false, NAN, NAN, NAN);
    QCOMPARE(status.duration, 3u);
    QCOMPARE(status.flags, uint8_t(SurveyInStatus::Active));
    clock.stop();
    QVERIFY(!clock.tick(9000000));
}

void GPSDriverFemtoTest::badInput_data()
{
    QTest::addColumn<bool>("base");
    QTest::newRow("binary logs") << false;
    QTest::newRow("text sentences") << true;
}

void GPSDriverFemtoTest::badInput()
{
    QFETCH(bool, base);
    FemtoHarness h;
    h.fake.scriptConfigure(base);
    QCOMPARE(h.configure(base ? Mode::BaseStation : Mode::Navigation), 0);
    // Changed input can make the driver send commands the script does not hold, as a quality 7
    // sentence does with LOG RTCM.
    h.fake.setCheckWrites(false);
    const QByteArray seed = base ? gga(4) + gga(1) + nmea("GPGSV,1,1,01,1,2,3,4") + ZvtTest::rtcmFrame(ZvtTest::patternBytes(25, 3))
                                 : FakeFemtoReceiver::positionLog(FakeFemtoReceiver::Position())
                                       + FakeFemtoReceiver::satelliteLog(5, 5);
    ZvtTest::BadInputRunner runner(base ? QStringLiteral("femto-text") : QStringLiteral("femto-binary"), 500);
    const QString failure = runner.runMutations(seed, 400, base ? 73 : 74, [&](const QByteArray &input, bool &accepted) {
        h.fake.feed(input);
        // A negative result alone does not end the loop, because damaged bytes can yield nothing
        // while more are waiting. The work is done in the condition, so the body is empty.
        while (h.driver.receive(1) >= 0 || h.fake.hasUnreadBytes()) {
        }
        // Any outcome of the parsing is accepted, and the empty string reports no failure; the
        // test is about getting through the input, not about the values read.
        accepted = true;
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Creates a main with no GUI. The moc file has to be included here because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(GPSDriverFemtoTest)
#include "GPSDriverFemtoTest.moc"
