#include "BadInputRunner.h"
#include "ImageProtocolManager.h"
#include "LogReplayConfiguration.h"
#include "LogReplayWorker.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// Damaged copies of small inputs through the readers of the comms layer: telemetry logs through the replay
// worker, board tables through the table loader, and image transfers through the image handler. Each ends in
// an error or a sane result, within a bound.
class CommsBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void telemetryLog_data();
    void telemetryLog();
    void seekIntoStartMarkers_data();
    void seekIntoStartMarkers();
    void seekMatchesSearchFromEachMarker_data();
    void seekMatchesSearchFromEachMarker();
    void boardTable_data();
    void boardTable();
    void imageTransfer_data();
    void imageTransfer();
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- Telemetry logs

// The first records of the recorded log (MAVLink 1 frames), cut at a record's end.
QByteArray recordedLogStart(int records)
{
    const QByteArray log = readFile(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    qsizetype end = 0;
    for (int i = 0; i < records && end + 10 <= log.size(); i++) {
        const uint8_t magic = uint8_t(log[end + 8]);
        const int length = uint8_t(log[end + 9]);
        end += 8 + (magic == MAVLINK_STX_MAVLINK1 ? length + 8 : length + 12);
    }
    return log.left(end);
}

// Records a second apart as the station writes them: MAVLink 2 frames, with start markers inside payloads.
QByteArray stationLog()
{
    QByteArray log;
    const quint64 start = quint64(1700000000000LL) * 1000;
    for (uint8_t i = 0; i < 6; i++) {
        mavlink_message_t message;
        if (i % 3 == 0) {
            mavlink_msg_heartbeat_pack_chan(1, 1, MAVLINK_COMM_1, &message, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 0, 0,
                                            MAV_STATE_ACTIVE);
        } else {
            mavlink_msg_system_time_pack_chan(1, 1, MAVLINK_COMM_1, &message, 0xfdfefdfeull, 0xfefdfe00u | i);
        }
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
        char time[8];
        qToBigEndian<quint64>(start + quint64(i) * 1000000, time);
        log += QByteArray(time, 8) + QByteArray(reinterpret_cast<const char *>(buffer), length);
    }
    return log;
}

enum class Framing { MAVLink1, MAVLink2, Signed };

// The message framed again as MAVLink 1, MAVLink 2 or signed MAVLink 2 (the replay holds no key: it takes any
// signature), with the sequence number given.
QByteArray framed(mavlink_message_t message, Framing framing, uint8_t sequence)
{
    const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(message.msgid);
    mavlink_signing_t signing = {};
    signing.flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
    signing.link_id = 1;
    signing.timestamp = 0xfdfefd;
    memset(signing.secret_key, 0xfd, sizeof(signing.secret_key));
    mavlink_status_t status = {};
    status.flags = framing == Framing::MAVLink1 ? MAVLINK_STATUS_FLAG_OUT_MAVLINK1 : 0;
    status.signing = framing == Framing::Signed ? &signing : nullptr;
    status.current_tx_seq = sequence;
    mavlink_finalize_message_buffer(&message, message.sysid, message.compid, &status, entry->min_msg_len,
                                    entry->max_msg_len, entry->crc_extra);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    return QByteArray(reinterpret_cast<const char *>(buffer), mavlink_msg_to_send_buffer(buffer, &message));
}

// A log of a few parts, each after a stretch of zeros longer than the chunks the search after a seek reads,
// and the moves that end the first chunk at each byte of a part: the search then crosses from one chunk to
// the next within each frame, false frame and signature there.
QPair<QByteArray, QList<double>> chunkBoundaryLog()
{
    quint64 time = quint64(1700000000000LL) * 1000;
    const auto record = [&time](const QByteArray &frame) {
        char stamp[8];
        qToBigEndian<quint64>(time, stamp);
        time += 1000000;
        return QByteArray(stamp, 8) + frame;
    };
    // Every frame differs from the others.
    uint8_t sequence = 0;
    const auto frame = [&sequence](const mavlink_message_t &message, Framing framing) {
        return framed(message, framing, sequence++);
    };
    mavlink_message_t heartbeat;
    mavlink_msg_heartbeat_pack_chan(1, 1, MAVLINK_COMM_1, &heartbeat, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 0, 0,
                                    MAV_STATE_ACTIVE);
    mavlink_message_t systemTime;
    mavlink_msg_system_time_pack_chan(1, 1, MAVLINK_COMM_1, &systemTime, 0xfdfefdfeull, 0xfefdfe00u);
    uint8_t data[MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN];
    for (size_t i = 0; i < sizeof(data); i++) {
        data[i] = uint8_t(i * 7);
    }
    mavlink_message_t encapsulated;
    mavlink_msg_encapsulated_data_pack_chan(1, 1, MAVLINK_COMM_1, &encapsulated, 9, data);
    QByteArray log = record(frame(heartbeat, Framing::MAVLink2));
    QList<QByteArray> parts;
    // A long payload, MAVLink 1, a payload holding start markers.
    QByteArray part = record(frame(encapsulated, Framing::MAVLink2));
    part += record(frame(heartbeat, Framing::MAVLink1));
    part += record(frame(systemTime, Framing::MAVLink2));
    parts << part;
    // A false MAVLink 2 frame (of no known message) whose payload holds the starts of two frames. Its checksum
    // ends on the last byte of the next frame's time stamp, or on the next frame's start marker: a parser
    // begun at the false frame then completes the next frame.
    for (const int overlap : {0, 1}) {
        part = record(QByteArray::fromHex("fd0000000101010000ee"));
        const qsizetype payloadStart = part.size();
        part += record(frame(heartbeat, Framing::MAVLink2));
        part += record(frame(systemTime, Framing::MAVLink1));
        const qsizetype nextStart = part.size() + 8;
        part += record(frame(heartbeat, Framing::MAVLink2));
        part[payloadStart - 9] = char(nextStart + overlap - payloadStart - MAVLINK_NUM_CHECKSUM_BYTES);
        parts << part;
    }
    part = record(frame(systemTime, Framing::Signed));
    part += record(frame(heartbeat, Framing::Signed));
    parts << part;

    QList<qsizetype> boundaries;
    for (const QByteArray &bytes : std::as_const(parts)) {
        log += QByteArray(LogReplayWorker::scanChunkSize + 16, '\0');
        for (qsizetype i = 0; i < bytes.size(); i++) {
            boundaries << log.size() + i;
        }
        log += bytes;
    }
    QList<double> percents;
    for (const qsizetype boundary : boundaries) {
        const qsizetype from = boundary - LogReplayWorker::scanChunkSize;
        percents << (double(from) + 0.5) / double(log.size()) * 100.0;
    }
    return {log, percents};
}

bool isOneFrame(const QByteArray &bytes)
{
    mavlink_message_t message = {};
    mavlink_status_t status = {};
    for (qsizetype i = 0; i < bytes.size(); i++) {
        if (mavlink_frame_char_buffer(&message, &status, uint8_t(bytes[i]), nullptr, nullptr) == MAVLINK_FRAMING_OK) {
            return i == bytes.size() - 1;
        }
    }
    return false;
}

// What a replay told while it played.
struct Replay
{
    QStringList errors;
    bool connected = false;
    int stats = 0;
    uint durationSecs = 0;
    int ends = 0;
    QList<QByteArray> data;
    QList<double> percents;
    QList<uint> seconds;
};

QString checkPlayed(const Replay &replay, qsizetype dataFrom)
{
    for (const double percent : replay.percents) {
        if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0) return QStringLiteral("progress %1 %").arg(percent);
    }
    for (const uint secs : replay.seconds) {
        if (secs > replay.durationSecs) return QStringLiteral("log time %1 s of %2 s").arg(secs).arg(replay.durationSecs);
    }
    // Every piece but the last (which may be what is left at the end of the file) is one whole frame.
    for (qsizetype i = dataFrom; i + 1 < replay.data.size(); i++) {
        if (!isOneFrame(replay.data[i])) return QStringLiteral("piece %1 sent is no single frame: %2").arg(i).arg(QString::fromLatin1(replay.data[i].toHex()));
    }
    return {};
}

// The frame a seek to from should land on, found the slow way: a parser begun at from, then, while none
// completes a frame before the end, a new one begun just after the first start marker the last one met. The
// first frame completed gives the result: its start and the position after its last byte; -1 for none.
QPair<qsizetype, qsizetype> searchFromEachMarker(const QByteArray &log, qsizetype from)
{
    for (qsizetype begin = from;;) {
        mavlink_message_t message = {};
        mavlink_status_t status = {};
        qsizetype firstStart = -1;
        qsizetype frameStart = -1;
        for (qsizetype i = begin; i < log.size(); i++) {
            const auto byte = uint8_t(log[i]);
            const mavlink_parse_state_t before = status.parse_state;
            uint8_t result = mavlink_frame_char_buffer(&message, &status, byte, nullptr, nullptr);
            if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
                if (byte == MAVLINK_STX) {
                    mavlink_start_frame(&message, &status, byte);
                }
                result = MAVLINK_FRAMING_INCOMPLETE;
            }
            if (result == MAVLINK_FRAMING_OK) {
                if (frameStart >= 0) {
                    return {frameStart, i + 1};
                }
            } else if (status.parse_state == MAVLINK_PARSE_STATE_GOT_STX && before != MAVLINK_PARSE_STATE_GOT_STX) {
                frameStart = i;
                if (firstStart < 0) {
                    firstStart = i;
                }
            }
        }
        if (firstStart < 0) {
            return {-1, -1};
        }
        begin = firstStart + 1;
    }
}

// A record's time stamp as the replay reads it: big-endian, or little-endian when that would lie in the future.
quint64 timestampAt(const QByteArray &log, qsizetype position)
{
    const quint64 bigEndian = qFromBigEndian<quint64>(log.constData() + position);
    const quint64 nowUs = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    return bigEndian > nowUs ? qFromLittleEndian<quint64>(log.constData() + position) : bigEndian;
}

// Moves the playhead of a worker on the log to each percentage and compares where it lands with the slow
// search: the frame sent next is the one that search finds, or the move ends the log when it finds none.
QString compareSeeks(const QString &path, const QByteArray &log, const QList<double> &percents, bool &accepted)
{
    LogReplayConfiguration config(QStringLiteral("seek"));
    config.setLogFilename(path);
    LogReplayWorker worker(&config);
    worker.setup();
    QByteArray sent;
    bool anySent = false;
    int ends = 0;
    QObject::connect(&worker, &LogReplayWorker::dataReceived, &worker, [&](const QByteArray &data) {
        if (!anySent) {
            sent = data;
            anySent = true;
        }
    });
    QObject::connect(&worker, &LogReplayWorker::playbackAtEnd, &worker, [&]() { ends++; });
    worker.connectToLog();
    accepted = worker.isConnected();
    if (!accepted) {
        return {};
    }
    for (const double percent : percents) {
        const auto position = qsizetype(percent / 100.0 * double(log.size()));
        const auto [start, end] = searchFromEachMarker(log, position);
        const bool none = start < 8 || timestampAt(log, start - 8) == 0;
        const int endsBefore = ends;
        worker.movePlayhead(percent);
        if (none) {
            if (ends != endsBefore + 1) return QStringLiteral("a move to %1 % did not end the log").arg(percent);
            continue;
        }
        if (ends != endsBefore) return QStringLiteral("a move to %1 % ended the log; frame at %2 expected").arg(percent).arg(start);
        anySent = false;
        QMetaObject::invokeMethod(&worker, "_readNextLogEntry");
        const QByteArray expected = log.mid(start, end - start);
        if (!anySent || sent != expected) {
            return QStringLiteral("after a move to %1 %: sent %2, expected %3")
                .arg(percent)
                .arg(QString::fromLatin1(sent.toHex()), QString::fromLatin1(expected.toHex()));
        }
    }
    worker.disconnectFromLog();
    return {};
}

// Opens the log in a replay worker at the highest speed, plays it to its end, moves the playhead and plays on
// to the end again. Every wait the pacing would make is cut short (a change of speed anchors the pacing anew),
// so that a jump in the time stamps does not hold the test up.
QString replayLog(const QString &path, double seekPercent, bool &accepted)
{
    LogReplayConfiguration config(QStringLiteral("bad input"));
    config.setLogFilename(path);
    LogReplayWorker worker(&config);
    worker.setup();
    worker.setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed);

    Replay replay;
    QEventLoop loop;
    QObject::connect(&worker, &LogReplayWorker::errorOccurred, &worker, [&](const QString &error) { replay.errors << error; });
    QObject::connect(&worker, &LogReplayWorker::connected, &worker, [&]() { replay.connected = true; });
    QObject::connect(&worker, &LogReplayWorker::logFileStats, &worker, [&](uint32_t secs) {
        replay.stats++;
        replay.durationSecs = secs;
    });
    QObject::connect(&worker, &LogReplayWorker::dataReceived, &worker, [&](const QByteArray &data) { replay.data << data; });
    QObject::connect(&worker, &LogReplayWorker::playbackPercentCompleteChanged, &worker, [&](double percent) { replay.percents << percent; });
    QObject::connect(&worker, &LogReplayWorker::currentLogTimeSecs, &worker, [&](uint32_t secs) {
        replay.seconds << secs;
        QMetaObject::invokeMethod(&worker, [&worker]() { worker.setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed); },
                                  Qt::QueuedConnection);
    });
    QObject::connect(&worker, &LogReplayWorker::playbackAtEnd, &worker, [&]() {
        replay.ends++;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto playToEnd = [&](int ends) {
        if (replay.ends < ends) {
            deadline.start(1500);
            loop.exec();
        }
        return replay.ends >= ends;
    };

    worker.connectToLog();
    accepted = replay.connected;
    if (!replay.connected) {
        if (replay.errors.isEmpty() || replay.errors.first().isEmpty()) return QStringLiteral("refused without an error");
        return {};
    }
    if (replay.stats != 1 || !replay.errors.isEmpty()) {
        return QStringLiteral("opened with %1 statistics and the errors '%2'").arg(replay.stats).arg(replay.errors.join(QStringLiteral("', '")));
    }
    if (!playToEnd(1)) return QStringLiteral("the replay did not reach its end");
    QString problem = checkPlayed(replay, 0);
    if (!problem.isEmpty()) return problem;

    const qsizetype played = replay.data.size();
    worker.movePlayhead(seekPercent);
    if (replay.ends < 2) {
        worker.play();
    }
    if (!playToEnd(2)) return QStringLiteral("the replay did not reach its end after a move to %1 %").arg(seekPercent);
    problem = checkPlayed(replay, played);
    worker.disconnectFromLog();
    return problem;
}

// ---- Board tables

const QByteArray kSmallBoardTable = R"({"fileType": "USBBoardInfo", "version": 1, "comment": "c",
    "boardInfo": [{"vendorID": 1, "productID": 0, "boardClass": "RTK GPS", "name": "One", "comment": "c"},
                  {"vendorID": 9900, "productID": 50, "boardClass": "Pixhawk", "name": "PX4 FMU V5"}],
    "boardDescriptionFallback": [{"regExp": "^a", "boardClass": "SiK Radio", "androidOnly": true},
                                 {"regExp": "(px4|pixhawk)\\s+fmu", "boardClass": "Pixhawk"}],
    "boardManufacturerFallback": [{"regExp": "b$", "boardClass": "OpenPilot"}]})";

QString loadBoardTable(const QString &path, const ZvtTest::BadInputRunner &runner, bool &accepted)
{
    ZvtSerialPortInfo::BoardTable table;
    accepted = table.load(path);
    if (!accepted) {
        for (const QString &message : runner.messages()) {
            if (message.startsWith(QLatin1String("zvt.comms.zvtserialportinfo: "))) return {};
        }
        return QStringLiteral("refused without a warning");
    }
    for (const ZvtSerialPortInfo::BoardTable::Board &board : std::as_const(table.boards)) {
        if (board.boardType == ZvtSerialPortInfo::BoardTypeUnknown) return QStringLiteral("board '%1' of no class").arg(board.name);
    }
    // Each expression is matched against texts of ports, as recognition does.
    static const QStringList texts = {QStringLiteral("PX4 FMU v5.x"), QStringLiteral("FT231X USB UART"), QString(),
                                      QString(200, QLatin1Char('a')) + QStringLiteral("!")};
    for (const auto *list : {&table.descriptionFallbacks, &table.manufacturerFallbacks}) {
        for (const ZvtSerialPortInfo::BoardTable::Fallback &fallback : *list) {
            if (!fallback.regExp.isValid()) return QStringLiteral("the broken expression '%1'").arg(fallback.regExp.pattern());
            if (fallback.boardType == ZvtSerialPortInfo::BoardTypeUnknown) return QStringLiteral("a fallback of no class");
            for (const QString &text : texts) {
                (void)fallback.regExp.match(text).hasMatch();
            }
        }
    }
    return {};
}

// ---- Image transfers

// A transfer as records of [message id][payload length][payload]: the handler's input without the framing,
// so that damage reaches the handler instead of failing a checksum.
QByteArray record(const mavlink_message_t &message)
{
    return QByteArray(1, char(message.msgid)) + QByteArray(1, char(message.len))
           + QByteArray(_MAV_PAYLOAD(&message), message.len);
}

QList<mavlink_message_t> messagesOf(const QByteArray &records)
{
    QList<mavlink_message_t> messages;
    for (qsizetype i = 0; i + 2 <= records.size();) {
        mavlink_message_t message = {};
        message.msgid = uint8_t(records[i]);
        const QByteArray payload = records.mid(i + 2, uint8_t(records[i + 1]));
        message.len = uint8_t(payload.size());
        memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload.constData(), size_t(payload.size()));
        messages.append(message);
        i += 2 + payload.size();
    }
    return messages;
}

QByteArray transfer(const QByteArray &image, uint8_t type, uint16_t width, uint16_t height, int payload)
{
    const int packets = int((image.size() + payload - 1) / payload);
    mavlink_message_t message;
    mavlink_msg_data_transmission_handshake_pack_chan(1, 1, MAVLINK_COMM_6, &message, type, uint32_t(image.size()), width,
                                                      height, uint16_t(packets), uint8_t(payload), 0);
    QByteArray records = record(message);
    for (int seq = 0; seq < packets; seq++) {
        uint8_t field[MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN] = {};
        const QByteArray bytes = image.mid(seq * payload, payload);
        memcpy(field, bytes.constData(), size_t(bytes.size()));
        mavlink_msg_encapsulated_data_pack_chan(1, 1, MAVLINK_COMM_6, &message, uint16_t(seq), field);
        records += record(message);
    }
    return records;
}

QByteArray pngTransfer()
{
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            image.setPixel(x, y, qRgb(x * 30, y * 50, 99));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return transfer(png, 5, 7, 5, 40);
}

QByteArray rawTransfer()
{
    return transfer(QByteArray("\x00\x10\x20\x30\x40\x50\x60\xff\x01\x02\x03\x04", 12), 2, 4, 3, 5);
}

QString sendTransfer(const QByteArray &records, bool &accepted)
{
    ImageProtocolManager manager;
    QList<QImage> images;
    QList<uint32_t> indexes;
    QObject::connect(&manager, &ImageProtocolManager::imageReady, &manager, [&](const QImage &image) { images << image; });
    QObject::connect(&manager, &ImageProtocolManager::flowImageIndexChanged, &manager, [&](uint32_t index) { indexes << index; });
    for (const mavlink_message_t &message : messagesOf(records)) {
        manager.mavlinkMessageReceived(message);
    }
    accepted = false;
    if (images.size() != indexes.size() || manager.flowImageIndex() != uint32_t(images.size())) {
        return QStringLiteral("%1 images, %2 index changes, index %3").arg(images.size()).arg(indexes.size()).arg(manager.flowImageIndex());
    }
    for (qsizetype i = 0; i < indexes.size(); i++) {
        if (indexes[i] != uint32_t(i + 1)) return QStringLiteral("index %1 for image %2").arg(indexes[i]).arg(i + 1);
    }
    for (const QImage &image : std::as_const(images)) {
        if (image.isNull()) continue;
        accepted = true;
        if (image.width() <= 0 || image.height() <= 0 || image.width() > 65535 || image.height() > 65535) {
            return QStringLiteral("an image of %1 x %2").arg(image.width()).arg(image.height());
        }
    }
    return {};
}

} // namespace

void CommsBadInputTest::telemetryLog_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("recorded MAVLink 1 log") << recordedLogStart(40) << 2000 << 0x544c4f01u;
    QTest::newRow("station MAVLink 2 log") << stationLog() << 1000 << 0x544c4f02u;
}

void CommsBadInputTest::telemetryLog()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    QVERIFY(seed.size() > 100);
    // The replay's pacing waits, which the highest speed leaves between records a second apart.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());

    ZvtTest::BadInputRunner runner(QStringLiteral("tlog-%1").arg(randomSeed, 0, 16));
    const QString path = runner.filePath(QStringLiteral("input.tlog"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, seed));
    bool accepted = false;
    QCOMPARE(replayLog(path, 50.0, accepted), QString());
    QVERIFY(accepted);

    const QList<QByteArray> inputs = ZvtTest::mutations(seed, count, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        const QString problem = replayLog(path, (i * 37) % 101, accepted);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void CommsBadInputTest::seekIntoStartMarkers_data()
{
    // A few records followed by 131 kB of MAVLink 1 start markers, each with the largest length: every marker
    // begins a false frame, and no frame completes after the records.
    const QByteArray fixture = readFile(QStringLiteral(":/badinput/seek-into-start-markers.tlog"));
    QByteArray grown = fixture;
    while (grown.size() <= 4 * 1024 * 1024 + 512 * 1024) {
        grown += fixture.right(65536);
    }

    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<double>("percent");
    QTest::newRow("start") << fixture << 0.0;
    QTest::newRow("in the records") << fixture << 0.5;
    QTest::newRow("where the markers begin") << fixture << 1.2;
    QTest::newRow("among the markers") << fixture << 30.0;
    QTest::newRow("middle") << fixture << 50.0;
    QTest::newRow("near the end") << fixture << 99.9;
    QTest::newRow("end") << fixture << 100.0;
    // Over 4 MiB the end is looked for from a frame in the last 4 MiB: opening searches the markers too.
    QTest::newRow("over 4 MiB, start") << grown << 0.0;
    QTest::newRow("over 4 MiB, middle") << grown << 50.0;
}

// Opening and seeking search the start markers for a frame in one pass: each ends, and playing on from the
// playhead reaches the end of the log. A hang is caught by the test's time limit.
void CommsBadInputTest::seekIntoStartMarkers()
{
    QFETCH(QByteArray, log);
    QFETCH(double, percent);
    QVERIFY(log.size() > 100000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("markers.tlog"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, log));
    LogReplayConfiguration config(QStringLiteral("start markers"));
    config.setLogFilename(path);
    LogReplayWorker worker(&config);
    worker.setup();
    worker.setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed);
    QSignalSpy errors(&worker, &LogReplayWorker::errorOccurred);
    QSignalSpy stats(&worker, &LogReplayWorker::logFileStats);
    QSignalSpy seconds(&worker, &LogReplayWorker::currentLogTimeSecs);
    QSignalSpy percents(&worker, &LogReplayWorker::playbackPercentCompleteChanged);
    QSignalSpy atEnd(&worker, &LogReplayWorker::playbackAtEnd);
    // Waits the pacing would make are cut short.
    QObject::connect(&worker, &LogReplayWorker::currentLogTimeSecs, &worker, [&worker]() {
        QMetaObject::invokeMethod(&worker, [&worker]() { worker.setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed); },
                                  Qt::QueuedConnection);
    });
    Replay replay;
    QObject::connect(&worker, &LogReplayWorker::dataReceived, &worker, [&replay](const QByteArray &data) { replay.data << data; });

    worker.connectToLog();
    QVERIFY(worker.isConnected());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(stats.count(), 1);
    replay.durationSecs = stats.first().first().toUInt();

    worker.movePlayhead(percent);
    QCOMPARE(errors.count(), 0);
    if (atEnd.isEmpty()) {
        worker.play();
        QEventLoop loop;
        QObject::connect(&worker, &LogReplayWorker::playbackAtEnd, &loop, &QEventLoop::quit);
        if (atEnd.isEmpty()) {
            loop.exec();
        }
    }
    QCOMPARE(atEnd.count(), 1);
    for (const QList<QVariant> &args : std::as_const(seconds)) {
        replay.seconds << args.first().toUInt();
    }
    for (const QList<QVariant> &args : std::as_const(percents)) {
        replay.percents << args.first().toDouble();
    }
    QCOMPARE(checkPlayed(replay, 0), QString());
    worker.disconnectFromLog();
}

void CommsBadInputTest::seekMatchesSearchFromEachMarker_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<uint>("randomSeed");
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<int>("count");
    const QList<double> percents = {0.0, 3.0, 13.0, 37.0, 50.0, 71.0, 96.0, 100.0};
    QTest::newRow("recorded MAVLink 1 log") << recordedLogStart(40) << 0x5345ee01u << percents << 300;
    QTest::newRow("station MAVLink 2 log") << stationLog() << 0x5345ee02u << percents << 300;
    QTest::newRow("records before start markers")
        << readFile(QStringLiteral(":/badinput/seek-into-start-markers.tlog")).left(2400) << 0x5345ee03u << percents
        << 300;
    // Every byte of each part as the first of a new chunk; no damaged copies, each part is where it is meant to be.
    const auto [log, boundaries] = chunkBoundaryLog();
    QTest::newRow("frames across the search's chunks") << log << 0x5345ee04u << boundaries << 0;
}

// Where a seek lands, on the log and on damaged copies of it, is where a search begun anew after each
// start marker would land.
void CommsBadInputTest::seekMatchesSearchFromEachMarker()
{
    QFETCH(QByteArray, seed);
    QFETCH(uint, randomSeed);
    QFETCH(QList<double>, percents);
    QFETCH(int, count);
    QVERIFY(seed.size() > 100);

    // Bounded only against a hang: the slow search is the one that takes its time here.
    ZvtTest::BadInputRunner runner(QStringLiteral("seek-%1").arg(randomSeed, 0, 16), 30000);
    const QString path = runner.filePath(QStringLiteral("input.tlog"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, seed));
    bool accepted = false;
    QCOMPARE(compareSeeks(path, seed, percents, accepted), QString());
    QVERIFY(accepted);

    const QList<QByteArray> inputs = ZvtTest::mutations(seed, count, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        const QString problem = compareSeeks(path, inputs[i], percents, accepted);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void CommsBadInputTest::boardTable_data()
{
    // Recognising a port loads the compiled-in table; its text is a seed.
    ZvtSerialPortInfo::BoardType type;
    QString name;
    (void)ZvtSerialPortInfo(ZvtSerialPortInfo::Details{}).getBoardInfo(type, name);

    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("compiled-in table") << readFile(QLatin1String(ZvtSerialPortInfo::boardTableResource)) << 1500 << 0x55534201u;
    QTest::newRow("small table") << kSmallBoardTable << 1500 << 0x55534202u;
}

void CommsBadInputTest::boardTable()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    QVERIFY(!seed.isEmpty());

    ZvtTest::BadInputRunner runner(QStringLiteral("boards-%1").arg(randomSeed, 0, 16));
    const QString path = runner.filePath(QStringLiteral("USBBoardInfo.json"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, seed));
    bool accepted = false;
    QCOMPARE(loadBoardTable(path, runner, accepted), QString());
    QVERIFY(accepted);

    const QList<QByteArray> inputs = ZvtTest::mutations(seed, count, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        const QString problem = loadBoardTable(path, runner, accepted);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void CommsBadInputTest::imageTransfer_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("PNG image") << pngTransfer() << 2000 << 0x494d4701u;
    QTest::newRow("raw image") << rawTransfer() << 1000 << 0x494d4702u;
    QTest::newRow("raw image, then PNG image") << rawTransfer() + pngTransfer() << 1000 << 0x494d4703u;
}

void CommsBadInputTest::imageTransfer()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("image-%1").arg(randomSeed, 0, 16));
    bool accepted = false;
    QCOMPARE(sendTransfer(seed, accepted), QString());
    QVERIFY(accepted);

    const QList<QByteArray> inputs = ZvtTest::mutations(seed, count, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        const QString problem = sendTransfer(inputs[i], accepted);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    CommsBadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommsBadInputTest.moc"
