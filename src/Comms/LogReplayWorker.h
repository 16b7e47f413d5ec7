#pragma once

#include "ZvtMAVLink.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <atomic>

class LogReplayConfiguration;
class QTimer;

// Reads a telemetry log on the replay link's thread and hands its frames out, paced by their time stamps
// and the playback speed. Parses with a parser state of its own, so replays never share one.
class LogReplayWorker : public QObject
{
    Q_OBJECT

public:
    explicit LogReplayWorker(const LogReplayConfiguration *config);
    ~LogReplayWorker() override;

    bool isConnected() const { return _connected; }
    /// Set by the link on the GUI thread before it queues connectToLog.
    void setActiveVehiclePresent(bool present) { _activeVehiclePresent = present; }

    static constexpr double minPlaybackSpeed = 0.01;
    static constexpr double maxPlaybackSpeed = 100.0;
    /// The search for the next frame after a seek reads the log in pieces of this size.
    static constexpr qint64 scanChunkSize = 64 * 1024;

public slots:
    void setup();
    void connectToLog();
    void disconnectFromLog();
    void play();
    void pause();
    void setPlaybackSpeed(double playbackSpeed);
    void movePlayhead(double percentComplete);

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString &errorString);
    void dataReceived(const QByteArray &data);
    /// The log's time of the frame that dataReceived hands on next (microseconds since the epoch).
    void recordTimeUs(quint64 timeUs);
    void logFileStats(uint32_t logDurationSecs);
    void playbackStarted();
    void playbackPaused();
    void playbackAtEnd();
    void playbackPercentCompleteChanged(double percentComplete);
    void currentLogTimeSecs(uint32_t secs);

private slots:
    void _readNextLogEntry();

private:
    enum class Byte { None, FrameStart, FrameComplete };

    bool _openLog();
    /// Time since the first record, held within the log's span.
    quint64 _logOffsetUs(quint64 timeUs) const;
    quint64 _readTimestamp();
    quint64 _findLastTimestamp();
    quint64 _scanAllTimestamps();
    quint64 _nextFrameTimestamp();
    void _resetParser();
    Byte _parseByte(uint8_t byte);
    static Byte _parse(mavlink_message_t &message, mavlink_status_t &status, uint8_t byte);
    bool _rewind();
    void _stopPlaying();
    void _endOfLog();

    const LogReplayConfiguration *_config = nullptr;
    QTimer *_readTimer = nullptr;
    std::atomic<bool> _connected = false;
    std::atomic<bool> _activeVehiclePresent = false;

    QFile _file;
    qint64 _fileSize = 0;
    quint64 _logStartUs = 0;
    quint64 _logEndUs = 0;
    quint64 _logDurationUs = 0;
    quint64 _currentTimeUs = 0;
    double _speed = 1.0;
    qint64 _playStartWallMs = 0;
    quint64 _playStartLogUs = 0;

    mavlink_message_t _rxMessage = {};
    mavlink_status_t _rxStatus = {};
};
