/*
 * Replays timed datagrams through a UDPHoldLimit and compares the limit it then reports with the
 * expected one. Each data row is a list of time and bytes pairs, mostly built from hand-made
 * MAVLink 1 and MAVLink 2 frames, and the test gives them to note() in order before it asks once
 * for limitNsecs(). No socket or event loop takes part: arrival times are plain numbers, so a row
 * can describe seconds of traffic without waiting for them.
 */
#include "CommsTestSupport.h"
#include "MAVLinkLib.h"
#include "UDPHoldLimit.h"

#include <QtTest/QtTest>

// How long a UDP link lets datagrams wait, from the frames it read and when.
class UDPHoldLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void limitFollowsTheFastestStream_data();
    void limitFollowsTheFastestStream();
};

namespace {

using Reads = QList<std::pair<qint64, QByteArray>>;

// A frame of any message id, as a vehicle sends it; the walk looks at headers and lengths only.
QByteArray frame2(quint8 sysid, quint8 compid, quint32 msgid, quint8 payload = 8)
{
    QByteArray bytes;
    bytes.append(char(MAVLINK_STX)).append(char(payload)).append(char(0)).append(char(0)).append(char(0));
    bytes.append(char(sysid)).append(char(compid));
    bytes.append(char(msgid & 0xff)).append(char((msgid >> 8) & 0xff)).append(char((msgid >> 16) & 0xff));
    // Payload and checksum are filler, so a parser that checks the checksum would refuse the
    // frame. With the default payload it has 10 + 8 + 2 = 20 bytes, and the next frame of a
    // datagram must be found from that length.
    bytes.append(QByteArray(payload + MAVLINK_NUM_CHECKSUM_BYTES, '\x5a'));
    return bytes;
}

QByteArray frame1(quint8 sysid, quint8 compid, quint8 msgid, quint8 payload = 8)
{
    QByteArray bytes;
    // The MAVLink 1 header has 6 bytes: no flag bytes, and a message id of one byte instead of
    // three.
    bytes.append(char(MAVLINK_STX_MAVLINK1)).append(char(payload)).append(char(0));
    bytes.append(char(sysid)).append(char(compid)).append(char(msgid));
    bytes.append(QByteArray(payload + MAVLINK_NUM_CHECKSUM_BYTES, '\x5a'));
    return bytes;
}

// One datagram each periodMs from 0 to untilMs.
Reads every(qint64 periodMs, qint64 untilMs, const QByteArray &datagram, qint64 fromMs = 0)
{
    Reads reads;
    // The end is included: every(300, 900, ...) gives reads at 0, 300, 600 and 900 ms. periodMs
    // must be above zero, or the loop would not end.
    for (qint64 t = fromMs; t <= untilMs; t += periodMs) {
        reads.append({t, datagram});
    }
    return reads;
}

} // namespace

void UDPHoldLimitTest::limitFollowsTheFastestStream_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<qint64>("limitMs");

    const qint64 slow = UDPHoldLimit::slowNsecs / 1'000'000;
    const qint64 fast = UDPHoldLimit::fastNsecs / 1'000'000;
    const QByteArray heartbeat = CommsTest::heartbeatFrame(1, 1);

    QTest::newRow("nothing read yet") << Reads{} << slow;
    QTest::newRow("bytes that are no frame") << every(5, 100, QByteArrayLiteral("0;1;2;")) << slow;
    QTest::newRow("a stream at 3.33 Hz") << every(300, 900, heartbeat) << slow;
    // Between the two bounds the limit follows the stream: frames 22 ms apart give half of that,
    // 11 ms.
    QTest::newRow("a stream at 45 Hz") << every(22, 500, frame2(1, 1, 30)) << qint64(11);
    QTest::newRow("a stream at 50 Hz") << every(20, 500, frame2(1, 1, 30)) << fast;
    QTest::newRow("a stream at 50 Hz, MAVLink 1") << every(20, 500, frame1(1, 1, 30)) << fast;
    QTest::newRow("a fast stream behind slow frames") << every(20, 500, frame2(1, 1, 0) + frame2(1, 1, 30, 28))
                                                      << fast;

    // Each system sends two message ids at the same instant, 100 datagrams every 300 ms. Only
    // frames of the same stream may be compared, or the zero gaps between systems would look like
    // a very fast one.
    Reads systems;
    for (qint64 t = 0; t <= 900; t += 300) {
        for (int sysid = 1; sysid <= 50; ++sysid) {
            systems.append({t, CommsTest::heartbeatFrame(sysid, 1)});
            systems.append({t, frame2(sysid, 1, 30)});
        }
    }
    QTest::newRow("fifty systems at 3.33 Hz, read together") << systems << slow;
    QTest::newRow("one system's components in one datagram") << Reads{{0, frame2(1, 1, 30) + frame2(1, 2, 30)}}
                                                             << slow;
    // Unlike two components in one datagram, these frames share system, component and message id,
    // so their gap is zero and the limit drops to the lowest.
    QTest::newRow("two frames of a stream in one datagram") << Reads{{0, heartbeat + heartbeat}} << fast;
    QTest::newRow("a signed frame, then one more of its stream")
        << Reads{{0, CommsTest::heartbeatFrame(1, 1, QByteArrayLiteral("key")) + heartbeat}} << fast;
    QTest::newRow("frames cut short in their payload") << Reads{{0, heartbeat.left(12)}, {100, heartbeat.left(12)}}
                                                     << slow;

    // The last fast frame is at 200 ms. A heartbeat at 1100 ms still finds the short limit; in the
    // next row, at 2300 ms, the fast stream no longer counts.
    QTest::newRow("a fast stream in the window before")
        << every(20, 200, frame2(1, 1, 30)) + Reads{{1100, heartbeat}} << fast;
    QTest::newRow("a fast stream two windows before")
        << every(20, 200, frame2(1, 1, 30)) + Reads{{2300, heartbeat}} << slow;

    QByteArray many;
    // The bound is included, so there is one id more than maxStreams. No stream repeats here, yet
    // the short limit is expected once the table is full.
    for (quint32 msgid = 0; msgid <= UDPHoldLimit::maxStreams; ++msgid) {
        many.append(frame2(1, 1, msgid, 0));
    }
    QTest::newRow("more streams than the table holds") << Reads{{0, many}} << fast;
}

void UDPHoldLimitTest::limitFollowsTheFastestStream()
{
    QFETCH(Reads, reads);
    QFETCH(qint64, limitMs);

    UDPHoldLimit limit;
    // The clock of a station that has run for a while.
    const qint64 start = 3'600'000'000'000;
    for (const auto &[atMs, datagram] : reads) {
        limit.note(datagram.constData(), datagram.size(), start + atMs * 1'000'000);
    }
    // The division drops any part of a millisecond.
    QCOMPARE(limit.limitNsecs() / 1'000'000, limitMs);
}

QTEST_GUILESS_MAIN(UDPHoldLimitTest)
#include "UDPHoldLimitTest.moc"
