// Parse throughput of the MAVLink library against node-mavlink on the same byte stream: the frames of the
// recorded log vtol.tlog and a synthetic stream of every message as MAVLink 1 and 2, repeated. Not a test.
//
//   mavlink_parse_bench [megabytes]     (default 16)

#include "mavlink_test_thunks.h"

#include "MAVLinkTestValues.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>

#include <cstdio>

namespace {

// Cuts the recorded log into bare frames by letting the parser on channel 1 find where each one
// ends. A log that cannot be opened gives an empty array.
QByteArray tlogFrames()
{
    QFile file(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray log = file.readAll();
    QByteArray frames;
    mavlink_reset_channel_status(1);
    qsizetype at = 0, start = 0;
    bool inFrame = false;
    while (at < log.size()) {
        if (!inFrame) {
            // Each record has 8 bytes in front of its frame. They are skipped, so that the result
            // holds frames back to back, as on a link.
            at += 8;
            start = at;
            inFrame = true;
            // Every record starts with an idle parser, so nothing left from the record before can
            // leak into this one.
            mavlink_reset_channel_status(1);
        }
        mavlink_message_t msg;
        const uint8_t result = mavlink_frame_char(1, uint8_t(log.at(at++)), &msg, nullptr);
        // Any result other than incomplete ends the record, but only a frame that passed its
        // checks is kept. As at has already moved past the last byte, a 21-byte frame starting at
        // 8 ends with at = 29, and mid(8, 21) copies it whole.
        if (result != MAVLINK_FRAMING_INCOMPLETE) {
            if (result == MAVLINK_FRAMING_OK) frames += log.mid(start, at - start);
            inFrame = false;
        }
    }
    return frames;
}

// Messages node-mavlink knows with the same definition, so that both sides parse the same frames.
QSet<uint32_t> nodeMessages()
{
    QByteArray out, err;
    QSet<uint32_t> ids;
    if (ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("registry")}, &out, &err) != 0) return ids;
    for (const QJsonValue &m : QJsonDocument::fromJson(out).object().value(QLatin1String("messages")).toArray()) {
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(uint32_t(m[QLatin1String("id")].toInt()));
        // The CRC extra byte is computed from a message's name and fields, so a differing value
        // means the two sides define the message differently. An id this library lacks gives a
        // null info and is left out too.
        if (info && m[QLatin1String("crcExtra")].toInt() == info->crc_extra) ids.insert(info->msgid);
    }
    return ids;
}

QByteArray syntheticFrames(const QSet<uint32_t> &known)
{
    QByteArray frames;
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    mavlink_status_t sender{};
    for (int round = 0; round < 2; round++) {
        for (uint16_t i = 0; i < count; i++) {
            if (!known.contains(table[i].msgid)) continue;
            // The second argument differs between the rounds: entry 5 passes 5 first and 1005 in
            // the MAVLink 1 round.
            const QByteArray values = MAVLinkTest::randomStruct(table[i], uint32_t(i + round * 1000));
            mavlink_message_t msg;
            // The thunks are indexed like the message info table, so both must keep the same
            // order.
            mavlink_test_thunks[i].encode_chan(1, 1, 2, &msg, values.constData());
            // MAVLink 1 has a single byte for the message id, so ids from 256 up go out as MAVLink
            // 2 in both rounds.
            sender.flags = (round == 1 && table[i].msgid < 256) ? MAVLINK_STATUS_FLAG_OUT_MAVLINK1 : 0;
            // Finalizing again rewrites header, length and checksum for the version chosen in
            // sender, whose sequence number runs on across all messages.
            mavlink_finalize_message_buffer(&msg, 1, 1, &sender, table[i].min_length, table[i].max_length, table[i].crc_extra);
            frames += MAVLinkTest::frameBytes(msg);
        }
    }
    return frames;
}

// Byte by byte through mavlink_parse_char, as the station feeds a link's data.
int parse(const QByteArray &stream)
{
    // Drops any partial frame, so that each timed run starts from the same state.
    mavlink_reset_channel_status(0);
    int frames = 0;
    mavlink_message_t msg;
    mavlink_status_t status;
    const auto *bytes = reinterpret_cast<const uint8_t *>(stream.constData());
    for (qsizetype i = 0; i < stream.size(); i++)
        if (mavlink_parse_char(0, bytes[i], &msg, &status) == MAVLINK_FRAMING_OK) frames++;
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double megabytes = argc > 1 ? atof(argv[1]) : 16.0;

    const QSet<uint32_t> known = nodeMessages();
    const QByteArray mixed = tlogFrames() + syntheticFrames(known);
    // known is checked on its own because the log's frames alone would make mixed non-empty.
    if (known.isEmpty() || mixed.isEmpty()) {
        fprintf(stderr, "no frames (is node-mavlink installed in tests/support?)\n");
        return 1;
    }
    // Whole copies of mixed are appended, so no frame is cut at the end and the size can
    // overshoot: 3 MB of frames with a target of 16 gives 18 MB.
    QByteArray stream;
    while (stream.size() < qsizetype(megabytes * 1e6)) stream += mixed;

    // Best of three runs, on both sides.
    double best = 1e100;
    int frames = 0;
    for (int run = 0; run < 3; run++) {
        QElapsedTimer timer;
        timer.start();
        frames = parse(stream);
        best = qMin(best, double(timer.nsecsElapsed()) / 1e9);
    }

    QTemporaryFile file;
    if (!file.open() || file.write(stream) != stream.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    // The other process opens the file by name, so buffered bytes must be written out first. The
    // file is removed when the object goes out of scope, after that process has ended.
    file.flush();
    QByteArray out, err;
    const int rc = ZvtTest::runNode(QStringLiteral("mavlink-bench.js"), {file.fileName()}, &out, &err, 600000);
    const QJsonObject node = QJsonDocument::fromJson(out).object();
    if (rc != 0 || node.isEmpty()) {
        fprintf(stderr, "node-mavlink run failed: %s\n", err.constData());
        return 1;
    }
    const double nodeSeconds = node.value(QLatin1String("seconds")).toDouble();
    const int nodeFrames = node.value(QLatin1String("frames")).toInt();

    const double mb = double(stream.size()) / 1e6;
    printf("stream: %.1f MB, %d frames (vtol.tlog frames and every message both know as MAVLink 1 and 2), best of 3 runs\n",
           mb, frames);
    printf("this library (mavlink_parse_char): %10.0f frames/s %8.1f MB/s\n", frames / best, mb / best);
    printf("node-mavlink (splitter + parser): %10.0f frames/s %8.1f MB/s (%d frames)\n", nodeFrames / nodeSeconds,
           mb / nodeSeconds, nodeFrames);
    // Above 1 means this library is faster: 2.0 s against 0.1 s prints 20.0x.
    printf("ratio: %.1fx\n", nodeSeconds / best);
    // The speeds compare only if both sides found the same frames. The figures are printed anyway,
    // and exit code 2 tells this case from the setup failures, which return 1.
    if (nodeFrames != frames) {
        fprintf(stderr, "the two parsers found different numbers of frames\n");
        return 2;
    }
    return 0;
}
