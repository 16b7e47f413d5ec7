/*
 * Tests the Ashtech driver against a fake receiver that plays a script of expected commands and
 * replies. configure runs the search for baud rate and port and sets up the output; receiveAll
 * then feeds sentences, and the decoded position, satellites, clock and base status are read from
 * the harness. Base mode needs both steps in this order, because the base commands are sent in
 * answer to the first complete position and not by configure. After scripted steps, an empty
 * failure() and a true scriptDone() together show that the driver sent what was expected and left
 * nothing out.
 */
#include "BadInputRunner.h"
#include "FakeAshtechReceiver.h"
#include "GPSDriverAshtech.h"
#include "GnssDriverHarness.h"
#include "GnssFamilyFrames.h"
#include "GnssTestFrames.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

#include <cmath>
#include <ctime>

using ZvtTest::FakeAshtechReceiver;
using ZvtTest::GnssFrames::nmea;
using Mode = DriverConfig::OutputMode;
using AshtechHarness = GnssDriverHarness<GPSDriverAshtech, FakeAshtechReceiver>;

namespace {

// A POS sentence with course 90, speed 10 and climb 0.5, placed at 8.5 degrees west. Latitude and
// altitude can be replaced, and an empty altitude leaves its field blank.
QByteArray posSentence(int mode, const QByteArray &latitude = "4730.5", const QByteArray &altitude = "500.0")
{
    return nmea("PASHR,POS," + QByteArray::number(mode) + ",20,120000.00," + latitude + ",N,00830.0000,W," + altitude
                + ",,90.0,10.0,0.5,1.2,0.8,1.0,1.1,0001");
}

} // namespace

// The Ashtech/Trimble driver against a scripted receiver: rate and port search, the MB2 base, NMEA decoding.
class GPSDriverAshtechTest : public QObject
{
    Q_OBJECT

private slots:
    void findsRateAndPort_data();
    void findsRateAndPort();
    void silentReceiverFails();
    void posModes_data();
    void posModes();
    void ggaUntilPos();
    void gsvCountsSatellites();
    void gstZdaHdt();
    void surveyInBase();
    void fixedBase();
    void notMb2NeverBase();
    void badInput();
};

// A requested rate of 0 makes the driver search. rate is the one at which the fake answers, and
// rates lists each rate the driver sets, in order.
void GPSDriverAshtechTest::findsRateAndPort_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("rate");
    QTest::addColumn<char>("port");
    QTest::addColumn<QList<int>>("rates");
    // 9600 gets no answer and 38400 does, after which the driver moves the receiver up to 115200.
    QTest::newRow("38400 on A") << 0 << 38400 << 'A' << QList<int>{9600, 38400, 115200};
    // 115200 is the last rate tried, so no further switch follows it.
    QTest::newRow("already 115200 on B") << 0 << 115200 << 'B' << QList<int>{9600, 38400, 19200, 57600, 115200};
    QTest::newRow("115200 requested") << 115200 << 115200 << 'C' << QList<int>{115200};
}

void GPSDriverAshtechTest::findsRateAndPort()
{
    QFETCH(int, requested);
    QFETCH(int, rate);
    QFETCH(char, port);
    QFETCH(QList<int>, rates);
    AshtechHarness h;
    if (requested) {
        h.fake.expect("$PASHQ,PRT\r\n", FakeAshtechReceiver::prtReply(port), rate);
        h.fake.expect("$PASHQ,RID\r\n", FakeAshtechReceiver::ridReply("MB2"));
        h.fake.expectAcked("$PASHS,POP,20\r\n");
        h.fake.expectAcked("$PASHS,SNS,DUO,2\r\n");
        // The port letter from the PRT reply goes into every output command; a wrong letter would
        // direct the output to another port.
        for (const char *format : {"$PASHS,NME,ALL,%1,OFF\r\n", "$PASHS,ATM,ALL,%1,OFF\r\n", "$PASHS,OUT,%1,ON\r\n",
                                   "$PASHS,NME,ZDA,%1,ON,3\r\n", "$PASHS,NME,GST,%1,ON,3\r\n",
                                   "$PASHS,NME,POS,%1,ON,0.05\r\n", "$PASHS,NME,GSV,%1,ON,1\r\n",
                                   "$PASHS,NME,HDT,%1,ON,0.05\r\n"}) {
            h.fake.expectAcked(QString::fromLatin1(format).arg(QLatin1Char(port)).toLatin1());
        }
    } else {
        h.fake.scriptConfigure(rate, port, "MB2", true);
    }
    QCOMPARE(h.configure(Mode::Navigation, unsigned(requested)), 0);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY2(h.fake.scriptDone(), qPrintable(h.fake.nextExchangeLabel()));
    QCOMPARE(h.configuredRate, 115200u);
    QCOMPARE(h.fake.baudRates(), rates);
    QCOMPARE(h.fake.baudRate(), 115200);
    // The command that changes the speed is sent just when the receiver was found at a rate other
    // than 115200.
    QCOMPARE(h.fake.written().contains(QByteArray("$PASHS,SPD,") + port + ",9\r\n"), rate != 115200);
}

void GPSDriverAshtechTest::silentReceiverFails()
{
    AshtechHarness h;
    // No replies are scripted here, so the driver's writes must not be checked against a script.
    h.fake.setCheckWrites(false);
    QCOMPARE(h.configure(Mode::BaseStation), -1);
    QCOMPARE(h.fake.baudRates(), (QList<int>{9600, 38400, 19200, 57600, 115200}));
    // Ten queries over five rates: two tries at each before the driver gives up.
    QCOMPARE(h.fake.written(), QByteArray("$PASHQ,PRT\r\n").repeated(10));
}

// Maps the mode field of POS to the reported fix type. Modes 9 and 10 give the same type as 1,
// modes 12 and 22 the same as 2, and mode 23 the same as 13.
void GPSDriverAshtechTest::posModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fixType");
    QTest::newRow("0") << 0 << 3;
    QTest::newRow("1") << 1 << 4;
    QTest::newRow("2") << 2 << 5;
    QTest::newRow("9") << 9 << 4;
    QTest::newRow("10") << 10 << 4;
    QTest::newRow("12") << 12 << 5;
    QTest::newRow("13") << 13 << 6;
    QTest::newRow("22") << 22 << 5;
    QTest::newRow("23") << 23 << 6;
}

void GPSDriverAshtechTest::posModes()
{
    QFETCH(int, mode);
    QFETCH(int, fixType);
    AshtechHarness h;
    QCOMPARE(h.receiveAll(posSentence(mode)), 1);
    QCOMPARE(int(h.gps.fix_type), fixType);
    // 4730.5 means 47 degrees and 30.5 minutes: 47 + 30.5 / 60 = 47.508333.
    QVERIFY(std::fabs(h.gps.latitude - 47.508333) < 1e-6);
    QCOMPARE(h.gps.longitude, -8.5);
    QCOMPARE(h.gps.altitude_msl, 500.0);
    QCOMPARE(h.gps.hdop, 0.8f);
    QCOMPARE(h.gps.vdop, 1.0f);
    // Speed arrives in knots: 10 / 1.9438446 is about 5.144 m/s. With course 90 all of it goes
    // east.
    QVERIFY(std::fabs(h.gps.speed - 10.0f / 1.9438446f) < 1e-5f);
    QVERIFY(std::fabs(h.gps.vel_east - h.gps.speed) < 1e-5f);
    // The sentence gives a climb of 0.5 and vel_down counts downwards, hence the minus sign.
    QCOMPARE(h.gps.vel_down, -0.5f);
    QVERIFY(h.gps.vel_valid);
    // A position without its altitude is no fix.
    QCOMPARE(h.receiveAll(posSentence(mode, "4730.5", "")), 1);
    // The sentence still counts as a report, so the loss of the fix reaches the user of the
    // driver.
    QCOMPARE(int(h.gps.fix_type), 0);
}

void GPSDriverAshtechTest::ggaUntilPos()
{
    AshtechHarness h;
    QCOMPARE(h.receiveAll(nmea("GNGGA,120000.00,4730.5000,S,00830.0000,E,4,12,0.9,432.1,M,48.0,M,1.0,0001")), 1);
    // GGA quality 4 gives fix type 6, the same as POS modes 13 and 23.
    QCOMPARE(int(h.gps.fix_type), 6);
    QVERIFY(std::fabs(h.gps.latitude + 47.508333) < 1e-6);
    QCOMPARE(h.gps.altitude_msl, 432.1);
    QCOMPARE(h.receiveAll(posSentence(13)), 1);
    // After a POS the GGA no longer moves the position; the POS behind it is the next report.
    QCOMPARE(h.receiveAll(nmea("GPGGA,120001.00,1000.0000,N,01000.0000,E,1,12,0.9,1.0,M,48.0,M,1.0,0001") + posSentence(12)), 1);
    QCOMPARE(int(h.gps.fix_type), 5);
    // The GGA in between lay at 10 degrees north, so a latitude above 47.5 must come from the POS.
    QVERIFY(h.gps.latitude > 47.5);
}

void GPSDriverAshtechTest::gsvCountsSatellites()
{
    AshtechHarness h;
    QByteArray stream;
    // 25 satellites at four per message fill six messages and leave one satellite for the seventh.
    for (int message = 1; message <= 7; message++) {
        QByteArray body = "GPGSV,7," + QByteArray::number(message) + ",25";
        for (int i = 0; i < 4 && 4 * (message - 1) + i < 25; i++) {
            const int n = 4 * (message - 1) + i;
            // The satellite at index 3 has an empty signal field, which the check of used[3]
            // relies on.
            body += "," + QByteArray::number(n + 1) + "," + QByteArray::number(10 + n) + "," + QByteArray::number(300 + n) + ","
                    + (n == 3 ? QByteArray() : QByteArray::number(20 + n));
        }
        stream += nmea(body);
    }
    // Other talkers' satellites are not counted.
    stream.prepend(nmea("GLGSV,1,1,02,70,10,100,30,71,20,200,40"));
    // A finished satellite list returns 2, where a position returns 1.
    QCOMPARE(h.receiveAll(stream), 2);
    // The total of 25 comes from the sentences, while the list keeps the first 20 satellites.
    QCOMPARE(int(h.gps.satellites_used), 25);
    QCOMPARE(int(h.satellites.count), 20);
    QCOMPARE(int(h.satellites.svid[0]), 1);
    QCOMPARE(int(h.satellites.svid[19]), 20);
    QCOMPARE(int(h.satellites.elevation[5]), 15);
    // The azimuth is kept in eight bits: 305 & 0xFF is 49.
    QCOMPARE(int(h.satellites.azimuth[5]), (300 + 5) & 0xFF);
    QCOMPARE(int(h.satellites.snr[5]), 25);
    QCOMPARE(int(h.satellites.used[5]), 1);
    QCOMPARE(int(h.satellites.used[3]), 0);
}

void GPSDriverAshtechTest::gstZdaHdt()
{
    // A zone one hour off UTC in December: a time conversion that used local time would be an hour
    // out and fail below.
    qputenv("TZ", "Europe/Zurich");
    tzset();
    AshtechHarness h;
    QCOMPARE(h.receiveAll(nmea("GPGST,120000.00,1.0,2.0,1.0,30.0,0.3,0.4,0.7") + nmea("GPZDA,121314.50,18,12,2026,00,00")
                          + nmea("GPHDT,270.0,T") + posSentence(13)), 1);
    // Horizontal error from the two axes 0.3 and 0.4: the root of 0.09 + 0.16 is 0.5.
    QCOMPARE(h.gps.eph, 0.5f);
    QCOMPARE(h.gps.epv, 0.7f);
    const qint64 utc = QDateTime(QDate(2026, 12, 18), QTime(12, 13, 14), Qt::UTC).toSecsSinceEpoch();
    // Microseconds, so the .50 of the sentence adds 500000; the clock callback gets whole seconds.
    QCOMPARE(h.gps.time_utc, quint64(utc) * 1000000 + 500000);
    QCOMPARE(h.clocks.size(), 1);
    QCOMPARE(h.clocks[0].seconds, utc);
    // Headings are in radians from -pi to pi: 270 degrees becomes -90 degrees, or -pi / 2.
    QVERIFY(std::fabs(h.gps.heading + float(M_PI / 2)) < 1e-6f);
    QVERIFY(h.gps.time_relative <= 0);
    // A 1970 date is not trusted.
    QCOMPARE(h.receiveAll(nmea("GPZDA,000001.00,01,01,1970,00,00") + posSentence(13)), 1);
    QCOMPARE(h.gps.time_utc, quint64(0));
    QCOMPARE(h.clocks.size(), 1);
    // The zone applies to the whole process, so it is removed for the tests that follow.
    qunsetenv("TZ");
    tzset();
}

void GPSDriverAshtechTest::surveyInBase()
{
    AshtechHarness h;
    // The 120 is the averaging time and returns in the POS,AVG command below.
    h.driver.setSurveyInSpecs(20000, 120);
    h.fake.scriptConfigure(115200, 'A', "MB2");
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    // configure already reports an active survey, with no position yet: the latitude is NaN.
    QCOMPARE(h.statuses.size(), 1);
    QCOMPARE(h.statuses[0].flags, uint8_t(SurveyInStatus::Active));
    QVERIFY(std::isnan(h.statuses[0].latitude));

    // The first complete POS starts the receiver's averaging.
    h.fake.expect("$PASHS,POS,AVG,120\r\n", nmea("PASHR,RECEIPT,POS,AVG,STARTED"));
    h.fake.expectAcked("$PASHS,ANP,OWN,TRM55971.00\r\n");
    h.fake.expectAcked("$PASHS,STI,0001\r\n");
    QCOMPARE(h.receiveAll(posSentence(1)), 1);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY2(h.fake.scriptDone(), qPrintable(h.fake.nextExchangeLabel()));
    QCOMPARE(h.statuses.size(), 2);
    QCOMPARE(h.statuses[1].flags, uint8_t(SurveyInStatus::Active));
    QCOMPARE(h.statuses[1].duration, 0u);
    // Later positions do not start it again.
    QCOMPARE(h.receiveAll(posSentence(1)), 1);
    // Nothing is scripted at this point, so a second start command would be an unexpected write.
    QCOMPARE(h.fake.failure(), QString());

    // The receipt of the finished averaging makes the base valid and turns RTCM on.
    h.fake.expectRtcmOutput('A', true);
    // (The replies are awaited inside receive, which therefore runs out of time with nothing of its own.)
    h.fake.feed(nmea("PASHR,RECEIPT,POS,AVG,FINISHED,120,OK,4730.5000,N,00830.0000,E,512.345"));
    h.driver.receive(20);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY2(h.fake.scriptDone(), qPrintable(h.fake.nextExchangeLabel()));
    // The flags equal Valid alone, so the survey is no longer marked as active.
    const SurveyInStatus done = h.statuses.last();
    QCOMPARE(done.flags, uint8_t(SurveyInStatus::Valid));
    QVERIFY(std::fabs(done.latitude - 47.508333) < 1e-6);
    QCOMPARE(done.longitude, 8.5);
    QCOMPARE(done.altitude, 512.345f);

    // RTCM frames on the port are forwarded whole.
    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(400, 3));
    QCOMPARE(h.receiveAll(rtcm + posSentence(1)), 1);
    // The frame arrives unchanged and is not counted as a report; the 1 above comes from the
    // position behind it.
    QCOMPARE(h.fake.rtcmFrames(), QList<QByteArray>{rtcm});
}

void GPSDriverAshtechTest::fixedBase()
{
    AshtechHarness h;
    h.driver.setBasePosition(-47.5, 8.25, 400.5f, 10.0f);
    h.fake.scriptConfigure(115200, 'B', "MB2");
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    // Degrees are joined with minutes and the sign becomes a letter: -47.5 is 4730 S, and 8.25 is
    // 815 E because 0.25 * 60 = 15. The degrees are not padded with zeros.
    h.fake.expectAcked("$PASHS,POS,4730.00000000,S,815.00000000,E,400.50000,PC1\r\n");
    h.fake.expectRtcmOutput('B', true);
    QCOMPARE(h.receiveAll(posSentence(1)), 1);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY2(h.fake.scriptDone(), qPrintable(h.fake.nextExchangeLabel()));
    // With a given position there is no averaging, so the base is valid right after the first POS.
    QCOMPARE(h.statuses.last().flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(h.statuses.last().latitude, -47.5);
}

void GPSDriverAshtechTest::notMb2NeverBase()
{
    AshtechHarness h;
    h.fake.scriptConfigure(115200, 'A', "MB1");
    QCOMPARE(h.configure(Mode::BaseStation), 0);
    QCOMPARE(h.receiveAll(posSentence(1)), 1);
    QCOMPARE(h.fake.failure(), QString());
    QVERIFY(h.fake.scriptDone());
    QCOMPARE(h.statuses.size(), 0);
    // Nine commands come from configure, one fewer than the ten that findsRateAndPort lists for an
    // MB2. Any base command after the position would raise the count.
    QCOMPARE(h.fake.written().count("$PASHS"), 9);
}

void GPSDriverAshtechTest::badInput()
{
    AshtechHarness h;
    h.fake.scriptConfigure(115200, 'A', "MB1");
    QCOMPARE(h.configure(Mode::NavigationAndRtcm), 0);
    // Changed input can make the driver write commands that no script foresees.
    h.fake.setCheckWrites(false);
    // The seed joins position, error, time, heading, satellite, acknowledgement and receipt
    // sentences with an RTCM frame, so mutations reach each of their decoders. The GSV and the
    // receipt are irregular from the start.
    QByteArray seed = posSentence(13) + nmea("GPGGA,120000.00,4730.5000,N,00830.0000,E,4,12,0.9,432.1,M,48.0,M,1.0,0001")
                      + nmea("GPGST,120000.00,1.0,2.0,1.0,30.0,0.3,0.4,0.7") + nmea("GPZDA,121314.50,18,12,2026,00,00")
                      + nmea("GPHDT,270.0,T") + nmea("GPGSV,2,2,05,1,2,3,4") + FakeAshtechReceiver::ack()
                      + nmea("PASHR,RECEIPT,POS,AVG,FINISHED,ERR,4730.5000,N,00830.0000,E,512.345")
                      + ZvtTest::rtcmFrame(ZvtTest::patternBytes(20, 3));
    ZvtTest::BadInputRunner runner(QStringLiteral("ashtech"), 500);
    const QString failure = runner.runMutations(seed, 400, 72, [&](const QByteArray &input, bool &accepted) {
        h.fake.feed(input);
        // receive can run out of time while bytes are still waiting, so the loop ends when both
        // are done; otherwise one input would run into the next.
        while (h.driver.receive(1) >= 0 || h.fake.hasUnreadBytes()) {
        }
        // The callback accepts every input and returns no error of its own, so the decoded values
        // are not judged here.
        accepted = true;
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(GPSDriverAshtechTest)
#include "GPSDriverAshtechTest.moc"
