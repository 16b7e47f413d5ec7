/*
 * Plays telemetry logs back through a replay link and checks what comes out: frames, their timing,
 * progress signals and errors. A test writes a log into a temporary folder, _open() wraps it in a
 * link and a Replay record, and start() sets it going; frames are collected as the event loop
 * delivers them. Signal spies are attached before start(), because the link answers through
 * signals later on. cleanup() drops the links and waits until the protocol singleton, which the
 * tests share, no longer reports a replay. One test drives such a link through
 * LogReplayLinkController.
 */
#include "LogReplayConfiguration.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "LogReplayWorker.h"
#include "MAVLinkProtocol.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The link with its connect step reachable, as the link manager calls it.
class TestReplayLink : public LogReplayLink
{
public:
    using LogReplayLink::LogReplayLink;
    // Returns true even for a log that is refused: the error arrives later as a signal, so success
    // has to be read from the signals.
    bool start() { return _connect(); }
};

} // namespace

// Telemetry logs written here in the station's format (and one recorded elsewhere) played back through a
// replay link on its own thread.
class LogReplayLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void configuration();
    void refused_data();
    void refused();
    void activeVehicleRefuses();
    void pacing_data();
    void pacing();
    void littleEndianTimestamps();
    void truncatedLastRecordIsEnd();
    void timeStampsOutOfOrder();
    void startMarkerInTimeStamp_data();
    void startMarkerInTimeStamp();
    void movePlayhead();
    void playAfterEndRestarts();
    void speedIsClamped_data();
    void speedIsClamped();
    void writesGoNowhere();
    void recordedLog();
    void controller();
    void controllerTimes_data();
    void controllerTimes();

private:
    // arrivalMs[i] is the time of frames[i]. movePlayhead() clears frames alone, so the indexes no
    // longer match after that.
    struct Replay {
        SharedLinkConfigurationPtr config;
        QSharedPointer<TestReplayLink> link;
        QList<QByteArray> frames;
        QList<qint64> arrivalMs;
    };

    static QByteArray _frame(uint8_t seq, uint32_t msgid = MAVLINK_MSG_ID_SYSTEM_TIME);
    // Returns the path, or an empty string if the file can't be opened for writing. A second call
    // with the same name overwrites the first log.
    QString _writeLog(const QString &name, const QList<QPair<quint64, QByteArray>> &records, bool littleEndian = false);
    QString _evenLog(const QString &name, int count, int spacingMs, QList<QByteArray> *frames = nullptr);
    Replay *_open(const QString &path);

    QTemporaryDir _dir;
    QList<Replay *> _replays;
    // Started once for the whole run, so its readings mean something only as differences.
    QElapsedTimer _clock;
};

void LogReplayLinkTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _clock.start();
}

void LogReplayLinkTest::cleanup()
{
    for (Replay *replay : std::as_const(_replays)) {
        // The link goes while the lists its slot fills still exist. A bare delete would destroy
        // the members in reverse order, the two lists before the link.
        replay->link.reset();
        delete replay;
    }
    _replays.clear();
    // The flag lives in the protocol singleton and may drop only once the event loop runs, so this
    // polls for it; a flag left set would carry over into the next test.
    QTRY_VERIFY(!MAVLinkProtocol::instance()->replayActive());
}

QByteArray LogReplayLinkTest::_frame(uint8_t seq, uint32_t msgid)
{
    mavlink_status_t *status = mavlink_get_channel_status(0);
    // The pack functions take the sequence number from this counter of channel 0 and then advance
    // it. Setting it first makes _frame(5) yield sequence 5 whatever was packed before.
    status->current_tx_seq = seq;
    mavlink_message_t message;
    if (msgid == MAVLINK_MSG_ID_HEARTBEAT) {
        mavlink_msg_heartbeat_pack_chan(1, 1, 0, &message, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 0, 0, MAV_STATE_ACTIVE);
    } else {
        // Bytes that look like start markers inside the payload must not confuse the reader.
        mavlink_msg_system_time_pack_chan(1, 1, 0, &message, 0xfdfefdfeull, 0xfefdfe00u | seq);
    }
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    // mavlink_msg_to_send_buffer() fills buffer and returns the length. Both arguments are
    // evaluated before the constructor copies, so the array holds the finished frame.
    return QByteArray(reinterpret_cast<const char *>(buffer), mavlink_msg_to_send_buffer(buffer, &message));
}

// A record is an 8-byte time stamp in microseconds followed directly by the bytes given, with no
// length or separator. The bytes aren't checked, which lets a test store a cut frame.
QString LogReplayLinkTest::_writeLog(const QString &name, const QList<QPair<quint64, QByteArray>> &records, bool littleEndian)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    for (const auto &[us, bytes] : records) {
        char time[8];
        if (littleEndian) {
            qToLittleEndian<quint64>(us, time);
        } else {
            qToBigEndian<quint64>(us, time);
        }
        file.write(time, 8);
        file.write(bytes);
    }
    return path;
}

// Record 0 is a heartbeat, the rest are SYSTEM_TIME. The log lasts (count - 1) * spacingMs: 6
// records 400 ms apart make 2000 ms. If frames is given, the same bytes are appended there for
// comparison with what the link delivers.
QString LogReplayLinkTest::_evenLog(const QString &name, int count, int spacingMs, QList<QByteArray> *frames)
{
    // A fixed start time: the time stamp bytes, and so what a scan of them finds, are the same on every run.
    const quint64 start = quint64(1700000000000LL) * 1000;
    QList<QPair<quint64, QByteArray>> records;
    for (int i = 0; i < count; i++) {
        const QByteArray frame = _frame(i, i == 0 ? MAVLINK_MSG_ID_HEARTBEAT : MAVLINK_MSG_ID_SYSTEM_TIME);
        records.append({start + quint64(i) * spacingMs * 1000, frame});
        if (frames) {
            frames->append(frame);
        }
    }
    return _writeLog(name, records);
}

LogReplayLinkTest::Replay *LogReplayLinkTest::_open(const QString &path)
{
    auto *replay = new Replay;
    auto *config = new LogReplayConfiguration(QStringLiteral("replay %1").arg(_replays.size()));
    config->setLogFilename(path);
    replay->config = SharedLinkConfigurationPtr(config);
    replay->link.reset(new TestReplayLink(replay->config));
    (void)connect(replay->link.get(), &LinkInterface::bytesReceived, this, [this, replay](LinkInterface *, const QByteArray &data) {
        // With the test object as context, a chunk emitted on another thread is queued and gets
        // here only while the test runs an event loop. Empty chunks are dropped, so the entries
        // can be compared one to one with the frames written.
        if (!data.isEmpty()) {
            replay->frames << data;
            replay->arrivalMs << _clock.elapsed();
        }
    });
    _replays << replay;
    return replay;
}

void LogReplayLinkTest::configuration()
{
    LogReplayConfiguration config(QStringLiteral("saved"));
    QSignalSpy changed(&config, &LogReplayConfiguration::filenameChanged);
    config.setLogFilename(QStringLiteral("/some/dir/flight.tlog"));
    config.setLogFilename(QStringLiteral("/some/dir/flight.tlog"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(config.shortFilename(), QStringLiteral("flight.tlog"));
    QCOMPARE(config.type(), LinkConfiguration::TypeLogReplay);
    QCOMPARE(config.settingsURL(), QStringLiteral("LogReplaySettings.qml"));

    // An INI file in the temporary folder, so this test writes nothing to the user's settings.
    // Writing and reading go through the same QSettings object, so no sync is needed in between.
    QSettings settings(_dir.filePath(QStringLiteral("links.ini")), QSettings::IniFormat);
    config.saveSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(settings.value(QStringLiteral("LinkConfigurations/Link0/logFilename")).toString(),
             QStringLiteral("/some/dir/flight.tlog"));
    LogReplayConfiguration loaded(QStringLiteral("loaded"));
    loaded.loadSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(loaded.logFilename(), config.logFilename());
    LogReplayConfiguration copy(&loaded);
    QCOMPARE(copy.logFilename(), config.logFilename());
}

// The %1 in an expected text stands for the log's path, which refused() puts in. A usable log must
// end later than it starts, so a single record is refused as well.
void LogReplayLinkTest::refused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");

    const QString corrupt = QStringLiteral("The log file '%1' is corrupt or empty.");
    QByteArray oneRecord(8, '\0');
    qToBigEndian<quint64>(quint64(QDateTime::currentMSecsSinceEpoch() - 1000) * 1000, oneRecord.data());
    oneRecord += _frame(0);
    QByteArray sameTime = oneRecord + oneRecord;

    QTest::newRow("empty") << QByteArray() << corrupt;
    QTest::newRow("eight bytes") << QByteArray(8, '\x01') << corrupt;
    QTest::newRow("one record") << oneRecord << corrupt;
    QTest::newRow("last not later than first") << sameTime << corrupt;
    // 0x42 is neither of the MAVLink start markers 0xfe and 0xfd, so a frame can't begin anywhere
    // in these 5000 bytes.
    QTest::newRow("garbage") << QByteArray(5000, '\x42') << corrupt;
    // The contents only tell refused() to use a path with no file. The text stops before the
    // reason for the failure, so it is compared as a prefix.
    QTest::newRow("missing file") << QByteArray("<missing>") << QStringLiteral("Unable to open log file: '%1', error: ");
}

void LogReplayLinkTest::refused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);

    QString path = _dir.filePath(QStringLiteral("refused.tlog"));
    if (contents == "<missing>") {
        path = _dir.filePath(QStringLiteral("does-not-exist.tlog"));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    Replay *replay = _open(path);
    QSignalSpy errors(replay->link.get(), &LinkInterface::communicationError);
    QSignalSpy connected(replay->link.get(), &LinkInterface::connected);
    QSignalSpy disconnected(replay->link.get(), &LinkInterface::disconnected);
    QVERIFY(replay->link->start());
    QVERIFY(errors.wait(5000));
    // The refusal ends as a disconnect, after the error.
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(errors[0][0].toString(), QStringLiteral("Log Replay Link Error"));
    // The path goes into the error first. The outer two-argument arg() then fills both places in
    // one pass, so a percent sign in the path isn't taken for a placeholder.
    const QString expected = QStringLiteral("Link: %1, %2").arg(replay->config->name(), error.arg(path));
    QVERIFY2(errors[0][1].toString().startsWith(expected), qPrintable(errors[0][1].toString()));
    QVERIFY(errors[0][1].toString().endsWith(QLatin1Char('.')));
    QCOMPARE(connected.count(), 0);
    QVERIFY(!replay->link->isConnected());
}

void LogReplayLinkTest::activeVehicleRefuses()
{
    // The vehicle manager's probe, as with an active vehicle.
    LogReplayLink::setActiveVehicleProbe([]() { return true; });
    Replay *replay = _open(_evenLog(QStringLiteral("vehicle.tlog"), 3, 10));
    QSignalSpy errors(replay->link.get(), &LinkInterface::communicationError);
    QSignalSpy disconnected(replay->link.get(), &LinkInterface::disconnected);
    QVERIFY(replay->link->start());
    QVERIFY(errors.wait(5000));
    // The probe is static and would refuse the replays of later tests too. It stays in place until
    // the error has arrived, because the refusal is reported after start() has returned.
    LogReplayLink::setActiveVehicleProbe(nullptr);
    QTRY_COMPARE(disconnected.count(), 1);
    QVERIFY(errors[0][1].toString().contains(QStringLiteral("You must close all connections prior to replaying a log.")));
    QVERIFY(!replay->link->isConnected());
}

void LogReplayLinkTest::pacing_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("x1") << 1.0;
    QTest::newRow("x10") << 10.0;
}

// The log has 5 gaps of 400 ms, which is 2000 ms at x1 and 200 ms at x10.
void LogReplayLinkTest::pacing()
{
    QFETCH(double, speed);
    constexpr int count = 6;
    constexpr int spacingMs = 400;
    QList<QByteArray> frames;
    Replay *replay = _open(_evenLog(QStringLiteral("paced.tlog"), count, spacingMs, &frames));
    QSignalSpy stats(replay->link.get(), &LogReplayLink::logFileStats);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    QSignalSpy started(replay->link.get(), &LogReplayLink::playbackStarted);
    // At x1 no speed is set at all, so that row tests the link's default.
    if (speed != 1.0) {
        replay->link->setPlaybackSpeed(speed); // queued ahead of the start
    }
    const qint64 startedAt = _clock.elapsed();
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(10000));
    QCOMPARE(started.count(), 1);
    QCOMPARE(stats.count(), 1);
    QCOMPARE(stats[0][0].toUInt(), 2u); // 2 s of log
    QCOMPARE(replay->frames, frames);

    // Never early; late by no more than a loaded machine adds, which still tells x10 (200 ms) from x1 (2 s).
    const qint64 span = replay->arrivalMs.last() - replay->arrivalMs.first();
    const qint64 expected = qint64((count - 1) * spacingMs / speed);
    // At x10 the last frame must come at least 180 ms after the start, and the span may reach 1200
    // ms, still under the 2000 ms of x1. The lower limit counts from the start, the upper one from
    // the first frame.
    QVERIFY2(replay->arrivalMs.last() - startedAt >= expected - 20 && span <= expected + 1000,
             qPrintable(QStringLiteral("span %1 ms, expected %2 ms").arg(span).arg(expected)));
    // No frame before its time; measured from the start, since a loaded machine may deliver one frame late and
    // the next on time.
    for (int i = 1; i < count; i++) {
        const qint64 at = replay->arrivalMs[i] - startedAt;
        // Frame 3 at x10 is due after 3 * 400 / 10 = 120 ms; with the slack of 25 ms, 95 ms is
        // accepted.
        QVERIFY2(at >= i * spacingMs / speed - 25, qPrintable(QStringLiteral("frame %1 at %2 ms").arg(i).arg(at)));
    }
    QVERIFY(replay->link->isConnected());
}

// Nothing tells the link which byte order the file has, so it must work this out from the data.
// The last stamp is 3 * 1.5 = 4.5 s after the first, and the length is reported in whole seconds,
// cut to 4.
void LogReplayLinkTest::littleEndianTimestamps()
{
    const quint64 start = quint64(1700000000000LL - 7200000) * 1000;
    QList<QPair<quint64, QByteArray>> records;
    for (int i = 0; i < 4; i++) {
        records.append({start + quint64(i) * 1500000, _frame(i)});
    }
    Replay *replay = _open(_writeLog(QStringLiteral("le.tlog"), records, true));
    QSignalSpy stats(replay->link.get(), &LogReplayLink::logFileStats);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    replay->link->setPlaybackSpeed(100);
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(10000));
    QCOMPARE(stats[0][0].toUInt(), 4u); // 4.5 s
    QCOMPARE(replay->frames.size(), 4);
}

// The last record has its whole time stamp but only 6 bytes of its frame. Its time still sets the
// length: 9 s, where the last complete record would give 2 s.
void LogReplayLinkTest::truncatedLastRecordIsEnd()
{
    const quint64 start = quint64(1700000000000LL - 7200000) * 1000;
    QList<QPair<quint64, QByteArray>> records{{start, _frame(0)}, {start + 2000000, _frame(1)},
                                               {start + 9000000, _frame(2).left(6)}};
    Replay *replay = _open(_writeLog(QStringLiteral("truncated.tlog"), records));
    QSignalSpy stats(replay->link.get(), &LogReplayLink::logFileStats);
    QVERIFY(replay->link->start());
    QVERIFY(stats.wait(5000));
    QCOMPARE(stats[0][0].toUInt(), 9u);
}

// The first and last stamps are 4 s apart, so the span is 4 s whatever lies between. All five
// frames must come out, also those stamped outside the span.
void LogReplayLinkTest::timeStampsOutOfOrder()
{
    // The clock jumped back before the start and ahead past the end: progress stays within the log's span.
    const quint64 start = quint64(1700000000000LL) * 1000;
    QList<QPair<quint64, QByteArray>> records{{start, _frame(0)},
                                               {start - 3000000, _frame(1)},
                                               {start + 60000000, _frame(2)},
                                               {start + 2000000, _frame(3)},
                                               {start + 4000000, _frame(4)}};
    Replay *replay = _open(_writeLog(QStringLiteral("jumps.tlog"), records));
    QSignalSpy percent(replay->link.get(), &LogReplayLink::playbackPercentCompleteChanged);
    QSignalSpy seconds(replay->link.get(), &LogReplayLink::currentLogTimeSecs);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    replay->link->setPlaybackSpeed(100);
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(10000));
    QCOMPARE(replay->frames.size(), 5);
    QVERIFY(!percent.isEmpty());
    for (const QList<QVariant> &args : std::as_const(percent)) {
        const double value = args[0].toDouble();
        QVERIFY2(value >= 0.0 && value <= 100.0, qPrintable(QString::number(value)));
    }
    for (const QList<QVariant> &args : std::as_const(seconds)) {
        QVERIFY2(args[0].toUInt() <= 4u, qPrintable(args[0].toString()));
    }

    // A seek that lands on the record stamped before the start shows the start, not a wrapped time.
    seconds.clear();
    percent.clear();
    // The five records have the same size, so 20 % of the file is exactly where the second one,
    // stamped 3 s early, begins.
    replay->link->movePlayhead(20);
    QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty() && !percent.isEmpty(), 5000);
    QVERIFY(seconds.last()[0].toUInt() <= 4u);
    QVERIFY(percent.last()[0].toDouble() >= 0.0 && percent.last()[0].toDouble() <= 100.0);
}

namespace {

// The first time from fromUs on, in whole milliseconds, whose big-endian bytes hold a MAVLink 1 start marker
// followed by a large length: read as frame data, it begins a frame that runs past the end of a small log.
quint64 timeWithStartMarker(quint64 fromUs)
{
    // The search ends soon: steps of 1000 bring the lowest 16 bits through each value with the
    // same remainder by 8 within 8192 steps, and the range 0xfec0 to 0xfeff holds such values. The
    // result is thus less than 8.2 s after fromUs.
    for (quint64 us = fromUs;; us += 1000) {
        char bytes[8];
        qToBigEndian<quint64>(us, bytes);
        // Marker and length must both lie inside the stamp, so k stops at 6. Byte 0 is left out;
        // it stays 0 for the times used here.
        for (int k = 1; k < 7; k++) {
            if (uint8_t(bytes[k]) == MAVLINK_STX_MAVLINK1 && uint8_t(bytes[k + 1]) >= 0xc0) {
                return us;
            }
        }
    }
}

} // namespace

// A record takes 8 bytes of time and 24 of MAVLink 2 frame, so 140000 of them come to 4,480,000
// bytes, past the 4,194,304 of 4 MiB.
void LogReplayLinkTest::startMarkerInTimeStamp_data()
{
    QTest::addColumn<int>("leadingRecords"); // before the two records whose times give the duration
    QTest::addColumn<bool>("markerInFirst");
    QTest::newRow("first time stamp") << 0 << true;
    QTest::newRow("last time stamp") << 0 << false;
    QTest::newRow("last time stamp, file over 4 MiB") << 140000 << false;
}

// The reported length tells whether a stamp byte was taken for the start of a frame. With the
// marker in the first stamp it must be exactly 7 s.
void LogReplayLinkTest::startMarkerInTimeStamp()
{
    QFETCH(int, leadingRecords);
    QFETCH(bool, markerInFirst);

    const quint64 base = quint64(1600000000000LL) * 1000;
    const QByteArray frame = _frame(0);
    QList<QPair<quint64, QByteArray>> records;
    for (int i = 0; i < leadingRecords; i++) {
        records.append({base + quint64(i) * 1000000, frame});
    }
    // 1 s apart at least: no leading record is sent before the duration is known.
    const quint64 first = markerInFirst ? timeWithStartMarker(base + quint64(leadingRecords) * 1000000)
                                        : base + quint64(leadingRecords) * 1000000;
    // With the marker in the last stamp the gap isn't fixed: the search may move on by up to 8.2 s
    // more, so the expected length is computed from the stamps.
    const quint64 last = markerInFirst ? first + 7000000 : timeWithStartMarker(first + 7000000);
    records.append({first, frame});
    records.append({last, _frame(1)});
    const quint64 logStart = records.first().first;

    Replay *replay = _open(_writeLog(QStringLiteral("marker.tlog"), records));
    QSignalSpy stats(replay->link.get(), &LogReplayLink::logFileStats);
    QVERIFY(replay->link->start());
    QVERIFY(stats.wait(10000));
    QCOMPARE(stats[0][0].toUInt(), uint((last - logStart) / 1000000));
}

void LogReplayLinkTest::movePlayhead()
{
    // 11 records 1 s apart: 10 s of log.
    QList<QByteArray> frames;
    Replay *replay = _open(_evenLog(QStringLiteral("seek.tlog"), 11, 1000, &frames));
    QSignalSpy started(replay->link.get(), &LogReplayLink::playbackStarted);
    QSignalSpy paused(replay->link.get(), &LogReplayLink::playbackPaused);
    QSignalSpy percent(replay->link.get(), &LogReplayLink::playbackPercentCompleteChanged);
    QSignalSpy seconds(replay->link.get(), &LogReplayLink::currentLogTimeSecs);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    QVERIFY(replay->link->start());
    QVERIFY(started.wait(5000));

    // Moving while playing pauses; the playhead lands on a record near the middle.
    replay->link->movePlayhead(50);
    QVERIFY(paused.wait(5000));
    // Time and percentage arrive as separate queued signals: wait until both tell of the record found.
    const auto landed = [&] {
        if (seconds.isEmpty() || percent.isEmpty()) return false;
        const uint secs = seconds.last()[0].toUInt();
        // In a 10 s log one second is 10 %, so a record at 5 s must come with 50 %. While only one
        // of the two signals is in, the pair doesn't match and the wait goes on.
        return secs >= 4 && secs <= 6 && qAbs(percent.last()[0].toDouble() - secs * 10.0) < 1e-6;
    };
    QTRY_VERIFY_WITH_TIMEOUT(landed(), 5000);
    const uint secs = seconds.last()[0].toUInt();
    QCOMPARE(atEnd.count(), 0);

    // Playing on from there delivers the rest of the log, starting with the record found.
    replay->frames.clear();
    replay->link->setPlaybackSpeed(50);
    replay->link->play();
    QVERIFY(atEnd.wait(10000));
    // With one record a second, the time is also the record's index: found at 5 s, the rest is
    // frames 5 to 10. Frames sent before the pause were cleared above.
    QCOMPARE(replay->frames, frames.mid(int(secs)));

    // NaN counts as 0: back to the start.
    seconds.clear();
    replay->link->movePlayhead(qQNaN());
    QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty(), 5000);
    QCOMPARE(seconds.last()[0].toUInt(), 0u);

    // 100 % ends the log.
    percent.clear();
    atEnd.clear();
    replay->link->movePlayhead(100);
    QVERIFY(atEnd.wait(5000));
    QCOMPARE(percent.last()[0].toDouble(), 100.0);
    QCOMPARE(seconds.last()[0].toUInt(), 10u);
}

void LogReplayLinkTest::playAfterEndRestarts()
{
    QList<QByteArray> frames;
    Replay *replay = _open(_evenLog(QStringLiteral("again.tlog"), 4, 20, &frames));
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(5000));
    replay->link->play();
    // wait() counts only a signal that comes after the call, so this one needs a second end.
    QVERIFY(atEnd.wait(5000));
    QCOMPARE(replay->frames, frames + frames);
}

void LogReplayLinkTest::speedIsClamped_data()
{
    // Each speed alone ahead of the start, with a log whose length tells the speed used from the others:
    // the span expected at the speed used, and a wait that a wrong speed (none, the other limit, 1x) misses.
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("spacingMs");
    QTest::addColumn<int>("expectedSpanMs");
    QTest::addColumn<int>("waitMs");
    // 10 ms at 0.01x last 1000 ms; at 1x they would be over far below the span required.
    QTest::newRow("zero: 0.01x") << 0.0 << 10 << 1000 << 30000;
    QTest::newRow("negative: 0.01x") << -5.0 << 10 << 1000 << 30000;
    // 200 ms stay 200 ms at 1x; at 0.01x they would take 20 s and miss the wait, at 100x only 2
    // ms.
    QTest::newRow("NaN: 1x") << double(qQNaN()) << 200 << 200 << 10000;
    // 20000 ms at 100x last 200 ms; at 1x the wait of 10 s would run out.
    QTest::newRow("huge: 100x") << 1e9 << 20000 << 200 << 10000;
}

void LogReplayLinkTest::speedIsClamped()
{
    QFETCH(double, speed);
    QFETCH(int, spacingMs);
    QFETCH(int, expectedSpanMs);
    QFETCH(int, waitMs);

    Replay *replay = _open(_evenLog(QStringLiteral("speed.tlog"), 2, spacingMs));
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    replay->link->setPlaybackSpeed(speed);
    // Measured from the start, not the first arrival: a loaded machine may deliver the first frame late.
    const qint64 startedAt = _clock.elapsed();
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(waitMs));
    QCOMPARE(replay->frames.size(), 2);
    const qint64 span = replay->arrivalMs.last() - startedAt;
    // Only a lower limit, with 20 % of slack: 800 ms for 1000, 160 ms for 200. Too slow a speed
    // shows up earlier, in the wait.
    QVERIFY2(span >= expectedSpanMs * 8 / 10,
             qPrintable(QStringLiteral("span %1 ms, expected %2 ms").arg(span).arg(expectedSpanMs)));
}

void LogReplayLinkTest::writesGoNowhere()
{
    Replay *replay = _open(_evenLog(QStringLiteral("write.tlog"), 3, 10));
    QSignalSpy sent(replay->link.get(), &LinkInterface::bytesSent);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    QVERIFY(replay->link->start());
    replay->link->writeBytesThreadSafe("abc", 3);
    QVERIFY(atEnd.wait(5000));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(replay->frames.size(), 3);
}

void LogReplayLinkTest::recordedLog()
{
    // A log recorded by other software: every frame node-mavlink's tlog splitter finds comes out.
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog");
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("tlog"), path}, &out, &err), 0);
    const int nodeFrames = QJsonDocument::fromJson(out.trimmed()).object().value(QStringLiteral("frames")).toInt();
    // toInt() gives 0 when the output can't be parsed or lacks the value. This limit keeps such a
    // 0 from matching a replay that delivered nothing.
    QVERIFY(nodeFrames > 20000);

    Replay *replay = _open(path);
    QSignalSpy stats(replay->link.get(), &LogReplayLink::logFileStats);
    QSignalSpy atEnd(replay->link.get(), &LogReplayLink::playbackAtEnd);
    replay->link->setPlaybackSpeed(100);
    QVERIFY(replay->link->start());
    QVERIFY(atEnd.wait(30000));
    QCOMPARE(stats[0][0].toUInt(), 207u);
    QCOMPARE(replay->frames.size(), nodeFrames);
}

// Takes one link through the stages a controller sees: no link, link set, playing, seek, end and
// link gone. The steps build on each other, so their order matters.
void LogReplayLinkTest::controller()
{
    Replay *replay = _open(_evenLog(QStringLiteral("controller.tlog"), 11, 1000));
    LogReplayLinkController controller;
    QSignalSpy playing(&controller, &LogReplayLinkController::isPlayingChanged);
    QSignalSpy total(&controller, &LogReplayLinkController::totalTimeChanged);
    QSignalSpy end(&controller, &LogReplayLinkController::playbackAtEnd);
    QSignalSpy link(&controller, &LogReplayLinkController::linkChanged);

    // Writes without a link do nothing.
    controller.setIsPlaying(true);
    controller.setPercentComplete(30);
    QCOMPARE(playing.count(), 0);

    controller.setLink(replay->link.get());
    QCOMPARE(link.count(), 2); // null first, then the link
    QCOMPARE(link.last()[0].value<LogReplayLink *>(), replay->link.get());
    playing.clear();
    QVERIFY(replay->link->start());
    QTRY_VERIFY_WITH_TIMEOUT(controller.isPlaying(), 5000);
    QCOMPARE(controller.totalTime(), QStringLiteral("00m:10s"));
    QTRY_COMPARE_WITH_TIMEOUT(controller.playheadTime(), QStringLiteral("00m:01s"), 5000);

    // Dragging the playhead pauses.
    controller.setPercentComplete(50);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isPlaying(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(controller.percentComplete() >= 40 && controller.percentComplete() <= 60, 5000);

    // The speed goes to the link; 100 % ends the log.
    controller.setPlaybackSpeed(20);
    controller.setIsPlaying(true);
    QTRY_VERIFY_WITH_TIMEOUT(controller.isPlaying(), 5000);
    controller.setPercentComplete(100);
    QVERIFY(end.wait(5000));
    // Checked without waiting: the state must already be off when playbackAtEnd arrives.
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.percentComplete(), 100.0);

    // The link going away resets everything but the speed.
    replay->link->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(controller.link(), nullptr, 5000);
    QCOMPARE(controller.totalTime(), QString());
    QCOMPARE(controller.percentComplete(), 0.0);
    QCOMPARE(controller.playbackSpeed(), 20.0);
}

// Hours appear only when there are some, and they aren't turned into days: 360000 / 3600 = 100.
// 3725 is 3600 + 2 * 60 + 5.
void LogReplayLinkTest::controllerTimes_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "00m:00s";
    QTest::newRow("59") << 59u << "00m:59s";
    QTest::newRow("75") << 75u << "01m:15s";
    QTest::newRow("3725") << 3725u << "01h:02m:05s";
    QTest::newRow("100 hours") << 360000u << "100h:00m:00s";
}

void LogReplayLinkTest::controllerTimes()
{
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    QCOMPARE(LogReplayLinkController::secondsToHMS(seconds), text);
}

// The order counts: the home folder and TMPDIR are replaced before the application object and the
// settings are set up, so that they find the private places.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // Created while TMPDIR still has its old value, and destroyed after test and app because it is
    // declared before them.
    QTemporaryDir tempDir;
    qputenv("TMPDIR", tempDir.path().toLocal8Bit());
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    LogReplayLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LogReplayLinkTest.moc"
