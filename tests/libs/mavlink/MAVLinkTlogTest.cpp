// A real recorded telemetry log (records of an 8-byte big-endian time in microseconds and one MAVLink
// frame) parses completely: every frame is found, none fails its checksum, every one decodes.

#include "MAVLinkLib.h"

#include "MAVLinkTestValues.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

#include <map>

// Qt Test runs the private slot below as the test. The class holds no state of its own, but the
// parser keeps its state per channel outside the class.
class MAVLinkTlogTest : public QObject
{
    Q_OBJECT

private slots:
    void vtolLog();
};

void MAVLinkTlogTest::vtolLog()
{
    QFile file(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray log = file.readAll();
    const auto *bytes = reinterpret_cast<const uint8_t *>(log.constData());

    // The parser state belongs to the channel and outlives calls, so the whole status is zeroed
    // here, including the drop counter compared with 0 at the end.
    constexpr uint8_t channel = 0;
    *mavlink_get_channel_status(channel) = mavlink_status_t{};
    int frames = 0, badFrames = 0;
    std::map<uint32_t, int> perMessage;
    uint64_t firstTime = 0, lastTime = 0;
    qsizetype at = 0;
    while (at < log.size()) {
        // The comparison is strict because a record needs at least one frame byte after its time:
        // with exactly 8 bytes left, the record counts as one without a frame.
        QVERIFY2(at + 8 < log.size(), qPrintable(QStringLiteral("record at %1 has no frame").arg(at)));
        uint64_t time = 0;
        // The first byte ends up highest: the last two bytes 01 02 after six zero bytes give
        // 0x0102, or 258.
        for (int i = 0; i < 8; i++) time = (time << 8) | bytes[at + i];
        if (!firstTime) firstTime = time;
        // Equal times are allowed, only a step back fails.
        QVERIFY2(time >= lastTime, qPrintable(QStringLiteral("time goes back at %1").arg(at)));
        lastTime = time;
        at += 8;
        QCOMPARE(int(bytes[at]), int(MAVLINK_STX_MAVLINK1));
        // Puts the parser back to idle so that leftovers of the previous record can't join this
        // frame. The drop counter survives this call and adds up over the whole log.
        mavlink_reset_channel_status(channel);
        bool complete = false;
        // The record stores no frame length, so the parser decides where the frame ends, and at is
        // then on the next record's time.
        while (at < log.size() && !complete) {
            mavlink_message_t msg;
            mavlink_status_t status;
            const uint8_t result = mavlink_frame_char(channel, bytes[at++], &msg, &status);
            // A bad frame also ends the record. Otherwise the loop would go on into the time bytes
            // of the next record.
            if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
                badFrames++;
                complete = true;
            } else if (result == MAVLINK_FRAMING_OK) {
                complete = true;
                frames++;
                perMessage[msg.msgid]++;
                QCOMPARE(int(msg.sysid), 1);
                QCOMPARE(int(msg.compid), 1);
                const mavlink_test_thunk_t *t = MAVLinkTest::thunk(msg.msgid);
                QVERIFY(t);
                // Both structures start zeroed, so a byte that neither way of decoding writes
                // still compares equal.
                QByteArray decoded(t->struct_size, '\0'), viaGetters(t->struct_size, '\0');
                t->decode(&msg, decoded.data());
                t->get_fields(&msg, viaGetters.data());
                QCOMPARE(decoded, viaGetters);
            }
        }
        // Reached with complete still false only when the bytes ran out before the parser reported
        // a frame, good or bad.
        QVERIFY2(complete, "log ends inside a frame");
    }
    // node-mavlink's tlog splitter finds the same number (MAVLinkInteropTest::tlogFrameCount).
    QCOMPARE(frames, 23894);
    QCOMPARE(badFrames, 0);
    QCOMPARE(int(mavlink_get_channel_status(channel)->packet_rx_drop_count), 0);
    QVERIFY(perMessage[MAVLINK_MSG_ID_HEARTBEAT] > 0);
    QVERIFY(perMessage[MAVLINK_MSG_ID_ATTITUDE] > 0);
    // The log counts microseconds and Qt wants milliseconds. The wide year range catches a wrong
    // byte order or unit without tying the test to one date.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(firstTime / 1000), QTimeZone::utc());
    QVERIFY2(start.date().year() >= 2010 && start.date().year() < 2100, qPrintable(start.toString(Qt::ISODate)));
    qInfo("%d frames of %d message types over %.0f s", frames, int(perMessage.size()), double(lastTime - firstTime) / 1e6);
}

QTEST_GUILESS_MAIN(MAVLinkTlogTest)
#include "MAVLinkTlogTest.moc"
