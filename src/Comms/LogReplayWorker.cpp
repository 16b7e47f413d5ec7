#include "LogReplayWorker.h"

#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "MAVLinkProtocol.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

ZVT_LOGGING_CATEGORY(LogReplayWorkerLog, "zvt.comms.logreplayworker")

namespace {

constexpr qint64 kTailSize = 4 * 1024 * 1024;
constexpr qint64 kMinDelayMs = 3;

void suspendConnections()
{
    // The link manager lives on the GUI thread: the reason is handed over there.
    LinkManager *manager = LinkManager::instance();
    const QString reason = LogReplayWorker::tr("Connect not allowed during Flight Data replay.");
    (void)QMetaObject::invokeMethod(manager, [manager, reason]() { manager->suspendConnections(reason); },
                                    Qt::QueuedConnection);
}

void allowConnections()
{
    LinkManager *manager = LinkManager::instance();
    (void)QMetaObject::invokeMethod(manager, [manager]() { manager->allowConnections(); }, Qt::QueuedConnection);
}

void setReplayActive(bool active)
{
    // Queued to the GUI thread in line with the frames, so that every replayed frame meets the flag set and
    // a pause followed by play cannot leave it cleared.
    if (MAVLinkProtocol *protocol = MAVLinkProtocol::instance()) {
        (void)QMetaObject::invokeMethod(protocol, [protocol, active]() { protocol->setReplayActive(active); },
                                        Qt::QueuedConnection);
    }
}

quint64 timestampFrom(const char *bytes)
{
    const quint64 bigEndian = qFromBigEndian<quint64>(bytes);
    const quint64 nowUs = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    // A time stamp in the future was written little-endian.
    return bigEndian > nowUs ? qFromLittleEndian<quint64>(bytes) : bigEndian;
}

} // namespace

LogReplayWorker::LogReplayWorker(const LogReplayConfiguration *config)
    : _config(config)
{
}

LogReplayWorker::~LogReplayWorker()
{
    disconnectFromLog();
    _file.close();
}

void LogReplayWorker::setup()
{
    _readTimer = new QTimer(this);
    _readTimer->setSingleShot(true);
    (void)connect(_readTimer, &QTimer::timeout, this, &LogReplayWorker::_readNextLogEntry);
}

// -------------------------------------------------------------------------------------------------
// Parsing

void LogReplayWorker::_resetParser()
{
    _rxStatus.parse_state = MAVLINK_PARSE_STATE_IDLE;
    _rxStatus.packet_idx = 0;
}

LogReplayWorker::Byte LogReplayWorker::_parseByte(uint8_t byte)
{
    return _parse(_rxMessage, _rxStatus, byte);
}

LogReplayWorker::Byte LogReplayWorker::_parse(mavlink_message_t &message, mavlink_status_t &status, uint8_t byte)
{
    const mavlink_parse_state_t before = status.parse_state;
    uint8_t result = mavlink_frame_char_buffer(&message, &status, byte, nullptr, nullptr);
    if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
        // As the library's parse_char: a rejected frame's last byte may start the next one.
        if (byte == MAVLINK_STX) {
            mavlink_start_frame(&message, &status, byte);
        }
        result = MAVLINK_FRAMING_INCOMPLETE;
    }
    if (result == MAVLINK_FRAMING_OK) {
        return Byte::FrameComplete;
    }
    if (status.parse_state == MAVLINK_PARSE_STATE_GOT_STX && before != MAVLINK_PARSE_STATE_GOT_STX) {
        return Byte::FrameStart;
    }
    return Byte::None;
}

quint64 LogReplayWorker::_readTimestamp()
{
    char bytes[MAVLinkProtocol::logTimestampSize];
    if (_file.read(bytes, MAVLinkProtocol::logTimestampSize) != MAVLinkProtocol::logTimestampSize) {
        return 0;
    }
    return timestampFrom(bytes);
}

bool LogReplayWorker::_rewind()
{
    if (!_file.seek(0)) {
        qCWarning(LogReplayWorkerLog) << "failed to reset log file:" << _file.error() << _file.errorString();
        return false;
    }
    return true;
}

// -------------------------------------------------------------------------------------------------
// Opening

void LogReplayWorker::connectToLog()
{
    if (_connected) {
        qCWarning(LogReplayWorkerLog) << "Already connected";
        return;
    }
    // A refused log ends as a disconnect, so that the link manager drops the link and its channel.
    if (_activeVehiclePresent) {
        emit errorOccurred(tr("You must close all connections prior to replaying a log."));
        emit disconnected();
        return;
    }
    if (!_openLog()) {
        emit disconnected();
        return;
    }
    _connected = true;
    emit connected();
    play();
}

quint64 LogReplayWorker::_logOffsetUs(quint64 timeUs) const
{
    // A record stamped before the first or after the last (clock jumps in a log) counts as start or end.
    return qBound(_logStartUs, timeUs, _logEndUs) - _logStartUs;
}

bool LogReplayWorker::_openLog()
{
    if (_file.isOpen()) {
        _file.close();
        emit errorOccurred(tr("Attempt to load new log while log being played"));
        return false;
    }
    _file.setFileName(_config->logFilename());
    if (!_file.open(QIODevice::ReadOnly)) {
        emit errorOccurred(tr("Unable to open log file: '%1', error: %2").arg(_file.fileName(), _file.errorString()));
        return false;
    }
    _fileSize = _file.size();
    const quint64 start = _readTimestamp();
    const quint64 end = _findLastTimestamp();
    if (start != 0 && start < end) {
        _logStartUs = start;
        _logEndUs = end;
        _logDurationUs = end - start;
        _currentTimeUs = start;
        (void)_rewind();
        emit logFileStats(static_cast<uint32_t>(_logDurationUs / 1000000u));
        return true;
    }
    _file.close();
    emit errorOccurred(tr("The log file '%1' is corrupt or empty.").arg(_config->logFilename()));
    return false;
}

quint64 LogReplayWorker::_findLastTimestamp()
{
    if (_fileSize <= MAVLinkProtocol::logTimestampSize) {
        return 0;
    }
    const qint64 tailStart = _fileSize <= kTailSize ? 0 : _fileSize - kTailSize;
    if (!_file.seek(tailStart)) {
        qCWarning(LogReplayWorkerLog) << "_findLastTimestamp: seek failed" << _file.error();
        return 0;
    }
    // The tail is read record by record from a record's start, so that no time stamp byte is taken for a
    // start marker: a false frame begun there would swallow the real one. In a large file the first
    // complete frame after the tail start gives that record start.
    quint64 result = 0;
    if (tailStart > 0 && (_nextFrameTimestamp() == 0 || !_file.seek(_file.pos() - MAVLinkProtocol::logTimestampSize))) {
        qCWarning(LogReplayWorkerLog) << "No complete MAVLink message in tail region, falling back to full scan";
        return _scanAllTimestamps();
    }
    const QByteArray tail = _file.readAll();
    if (tail.size() < MAVLinkProtocol::logTimestampSize + 1) {
        return 0;
    }

    _resetParser();
    qsizetype i = 0;
    while (tail.size() - i >= MAVLinkProtocol::logTimestampSize) {
        const quint64 timestamp = timestampFrom(tail.constData() + i);
        i += MAVLinkProtocol::logTimestampSize;
        bool started = false;
        bool complete = false;
        while (!complete && i < tail.size()) {
            const Byte byte = _parseByte(static_cast<uint8_t>(tail[i++]));
            started = started || byte == Byte::FrameStart;
            complete = byte == Byte::FrameComplete;
        }
        if (complete) {
            result = timestamp;
        } else if (started) {
            // A truncated last record counts when its frame started after the last complete one.
            result = qMax(result, timestamp);
        }
    }
    if (result == 0) {
        qCWarning(LogReplayWorkerLog) << "No complete MAVLink message in tail region, falling back to full scan";
        return _scanAllTimestamps();
    }
    return result;
}

quint64 LogReplayWorker::_scanAllTimestamps()
{
    (void)_rewind();
    _resetParser();
    quint64 last = 0;
    if (_file.bytesAvailable() < MAVLinkProtocol::logTimestampSize) {
        return 0;
    }
    while (true) {
        const quint64 timestamp = _readTimestamp();
        bool complete = false;
        char c;
        while (!complete && _file.getChar(&c)) {
            complete = _parseByte(static_cast<uint8_t>(c)) == Byte::FrameComplete;
        }
        if (complete) {
            last = timestamp;
            if (_file.bytesAvailable() < MAVLinkProtocol::logTimestampSize) {
                return last;
            }
            continue;
        }
        if (last != 0) {
            qCWarning(LogReplayWorkerLog)
                << "Ignoring trailing bytes at end of log file which do not form a complete MAVLink message";
            return last;
        }
        qCWarning(LogReplayWorkerLog) << "No complete MAVLink message found in log file";
        return 0;
    }
}

// -------------------------------------------------------------------------------------------------
// Playing

void LogReplayWorker::play()
{
    if (!_file.isOpen()) {
        return;
    }
    suspendConnections();
    setReplayActive(true);

    if (_file.atEnd()) {
        (void)_rewind();
        _currentTimeUs = _logStartUs;
    }
    if (_file.pos() == 0) {
        // The first record's time is known already: its bytes are not parsed as frame data.
        (void)_file.seek(MAVLinkProtocol::logTimestampSize);
        _resetParser();
    }
    _playStartWallMs = QDateTime::currentMSecsSinceEpoch();
    _playStartLogUs = _currentTimeUs;
    _readTimer->start(1);
    emit playbackStarted();
}

void LogReplayWorker::_readNextLogEntry()
{
    while (true) {
        QByteArray buffer;
        quint64 next = 0;
        char c;
        while (_file.getChar(&c)) {
            const Byte byte = _parseByte(static_cast<uint8_t>(c));
            if (byte == Byte::FrameStart) {
                buffer.clear();
            }
            buffer.append(c);
            if (byte == Byte::FrameComplete) {
                next = _readTimestamp();
                break;
            }
        }

        emit recordTimeUs(_currentTimeUs);
        emit dataReceived(buffer);
        const float percent = _logDurationUs ? static_cast<float>(_logOffsetUs(_currentTimeUs)) /
                                                   static_cast<float>(_logDurationUs) * 100.0f
                                             : 100.0f;
        emit playbackPercentCompleteChanged(percent);

        if (_file.atEnd() || next == 0) {
            _endOfLog();
            return;
        }

        _currentTimeUs = next;
        const quint64 logElapsedMs = next >= _playStartLogUs ? (next - _playStartLogUs) / 1000u : 0u;
        // The log's pace, scaled as the protocol timers are (ZvtTimerScale: 1 in the product).
        const qint64 due = _playStartWallMs + static_cast<qint64>(static_cast<double>(logElapsedMs) *
                                                                  ZvtTimerScale::factor() / _speed);
        const qint64 delay = due - QDateTime::currentMSecsSinceEpoch();
        if (delay < kMinDelayMs) {
            continue;
        }
        emit currentLogTimeSecs(static_cast<uint32_t>(_logOffsetUs(_currentTimeUs) / 1000000u));
        _readTimer->start(static_cast<int>(qMin<qint64>(delay, std::numeric_limits<int>::max())));
        return;
    }
}

void LogReplayWorker::_stopPlaying()
{
    allowConnections();
    setReplayActive(false);
    if (_readTimer) {
        _readTimer->stop();
    }
}

void LogReplayWorker::_endOfLog()
{
    _stopPlaying();
    emit playbackPaused();
    emit playbackAtEnd();
}

void LogReplayWorker::pause()
{
    _stopPlaying();
    emit playbackPaused();
}

void LogReplayWorker::setPlaybackSpeed(double playbackSpeed)
{
    // A sane range: no division by zero, no runaway.
    _speed = std::isfinite(playbackSpeed) ? qBound(minPlaybackSpeed, playbackSpeed, maxPlaybackSpeed) : 1.0;
    if (_readTimer && _readTimer->isActive()) {
        _playStartWallMs = QDateTime::currentMSecsSinceEpoch();
        _playStartLogUs = _currentTimeUs;
        _readTimer->start(1);
    }
}

void LogReplayWorker::movePlayhead(double percentComplete)
{
    if (!_file.isOpen()) {
        return;
    }
    if (_readTimer && _readTimer->isActive()) {
        pause();
    }
    const double percent = std::isnan(percentComplete) ? 0.0 : qBound(0.0, percentComplete, 100.0);
    const qint64 position = static_cast<qint64>(percent / 100.0 * static_cast<double>(_fileSize));
    if (!_file.seek(position)) {
        emit errorOccurred(tr("Unable to seek to new position"));
        return;
    }

    // The file ends up at the first byte of the first complete frame at or after the position; its record's
    // time is the playhead. No further correction towards the target time: a frame is never skipped.
    const quint64 found = _nextFrameTimestamp();
    if (found == 0 || _file.atEnd()) {
        _currentTimeUs = _logEndUs;
        emit currentLogTimeSecs(static_cast<uint32_t>((_logEndUs - _logStartUs) / 1000000u));
        emit playbackPercentCompleteChanged(100.0);
        _endOfLog();
        return;
    }
    _currentTimeUs = found;
    emit currentLogTimeSecs(static_cast<uint32_t>(_logOffsetUs(found) / 1000000u));
    emit playbackPercentCompleteChanged(static_cast<double>(_logOffsetUs(found)) / static_cast<double>(_logDurationUs) *
                                        100.0);
}

quint64 LogReplayWorker::_nextFrameTimestamp()
{
    // A start marker inside a payload can begin a false frame that swallows the real ones behind it. The frame
    // looked for is the first one completed by a parser begun at the earliest start marker from which a
    // parser completes any frame at all. Instead of searching anew from each marker, one pass over the bytes
    // runs a parser from every marker: parsers that begin a frame at the same byte, or are idle at the same
    // byte, go on alike and are kept once, so no more than one per byte of the longest frame is ever alive.
    // A parser within a payload can do nothing but take the payload's bytes: it takes them all at once and
    // waits for the byte after them. So each byte meets only the parsers it can change the outcome of.
    struct Candidate
    {
        qint64 start = -1; ///< position of the current frame's start marker; -1 while idle
        quint64 order = 0; ///< when the parser began: the earlier one wins
        qint64 wake = 0;   ///< position of the next byte it takes
        mavlink_message_t message;
        mavlink_status_t status;
    };
    std::vector<std::unique_ptr<Candidate>> store;
    std::vector<Candidate *> spare;
    qsizetype alive = 0;
    quint64 begun = 0;
    const auto fresh = [&]() {
        if (spare.empty()) {
            store.push_back(std::make_unique<Candidate>());
            spare.push_back(store.back().get());
        }
        Candidate *candidate = spare.back();
        spare.pop_back();
        candidate->start = -1;
        candidate->order = begun++;
        candidate->message = {};
        candidate->status = {};
        candidate->status.parse_state = MAVLINK_PARSE_STATE_IDLE;
        alive++;
        return candidate;
    };
    const auto drop = [&](Candidate *candidate) {
        spare.push_back(candidate);
        alive--;
    };

    // The parsers by the position of the next byte they take, modulo the wheel's size: none waits longer than
    // a payload.
    constexpr qint64 kWheelSize = 512;
    static_assert(kWheelSize > MAVLINK_MAX_PAYLOAD_LEN + 1);
    std::vector<std::vector<Candidate *>> wheel(kWheelSize);
    const auto wait = [&wheel](Candidate *candidate) {
        wheel[static_cast<size_t>(candidate->wake % kWheelSize)].push_back(candidate);
    };
    std::vector<Candidate *> due;

    qint64 found = -1;    // start of the frame found
    qint64 foundEnd = -1; // position after its last byte
    qint64 position = _file.pos();
    bool settled = false;
    while (!settled) {
        const QByteArray chunk = _file.read(scanChunkSize);
        if (chunk.isEmpty()) {
            break;
        }
        const auto *bytes = reinterpret_cast<const uint8_t *>(chunk.constData());
        const auto size = static_cast<size_t>(chunk.size());
        for (size_t i = 0; i < size && !settled; ++i, ++position) {
            const uint8_t byte = bytes[i];
            Candidate *startHere = nullptr;
            std::vector<Candidate *> &slot = wheel[static_cast<size_t>(position % kWheelSize)];
            if (!slot.empty()) {
                due.swap(slot);
                // In the order they began: few at a time, and mostly in order already.
                for (size_t k = 1; k < due.size(); ++k) {
                    Candidate *const candidate = due[k];
                    size_t at = k;
                    for (; at > 0 && due[at - 1]->order > candidate->order; --at) {
                        due[at] = due[at - 1];
                    }
                    due[at] = candidate;
                }
                Candidate *idle = nullptr;
                for (size_t k = 0; k < due.size(); ++k) {
                    Candidate &candidate = *due[k];
                    // The rest of a payload begun in the chunk before.
                    if (const size_t taken = mavlink_frame_payload_buffer(&candidate.message, &candidate.status,
                                                                          bytes + i, size - i)) {
                        candidate.wake = position + static_cast<qint64>(taken);
                        wait(&candidate);
                        continue;
                    }
                    const Byte result = _parse(candidate.message, candidate.status, byte);
                    if (result == Byte::FrameComplete) {
                        // The parsers begun later can only give a later result.
                        found = candidate.start;
                        foundEnd = position + 1;
                        for (size_t later = k; later < due.size(); ++later) {
                            drop(due[later]);
                        }
                        for (std::vector<Candidate *> &waiting : wheel) {
                            const auto dropped = std::partition(waiting.begin(), waiting.end(),
                                                                [&candidate](const Candidate *other) {
                                                                    return other->order < candidate.order;
                                                                });
                            std::for_each(dropped, waiting.end(), drop);
                            waiting.erase(dropped, waiting.end());
                        }
                        break;
                    }
                    // Of the parsers now alike, the one begun earliest stands for all.
                    if (result == Byte::FrameStart) {
                        candidate.start = position;
                        if (startHere) {
                            drop(&candidate);
                            continue;
                        }
                        startHere = &candidate;
                    } else if (candidate.status.parse_state == MAVLINK_PARSE_STATE_IDLE) {
                        candidate.start = -1;
                        if (idle) {
                            drop(&candidate);
                            continue;
                        }
                        idle = &candidate;
                    }
                    const size_t taken = mavlink_frame_payload_buffer(&candidate.message, &candidate.status,
                                                                      bytes + i + 1, size - i - 1);
                    candidate.wake = position + 1 + static_cast<qint64>(taken);
                    wait(&candidate);
                }
                due.clear();
            }
            if (found < 0 && !startHere && (byte == MAVLINK_STX || byte == MAVLINK_STX_MAVLINK1)) {
                // A parser begun here, unless one of the others begins a frame here as well.
                Candidate *candidate = fresh();
                (void)_parse(candidate->message, candidate->status, byte);
                candidate->start = position;
                candidate->wake = position + 1;
                wait(candidate);
            }
            settled = found >= 0 && alive == 0;
        }
    }

    _resetParser();
    if (found < 0) {
        return 0;
    }
    if (found < MAVLinkProtocol::logTimestampSize) {
        (void)_file.seek(foundEnd);
        qCWarning(LogReplayWorkerLog) << "Failed to seek next message:" << _file.error() << _file.errorString();
        return 0;
    }
    if (!_file.seek(found - MAVLinkProtocol::logTimestampSize)) {
        qCWarning(LogReplayWorkerLog) << "Failed to seek next message:" << _file.error() << _file.errorString();
        return 0;
    }
    return _readTimestamp();
}

void LogReplayWorker::disconnectFromLog()
{
    if (!_connected) {
        qCDebug(LogReplayWorkerLog) << "Already disconnected";
        return;
    }
    _stopPlaying();
    _connected = false;
    emit disconnected();
}
