#pragma once

#include "LinkInterface.h"

#include <QtCore/QDateTime>

class LogReplayConfiguration;
class LogReplayWorker;
class QThread;

// A link that plays a telemetry log into the station. The file lives in a LogReplayWorker on the thread
// "LogReplay_<name>"; bytes written to the link go nowhere.
class LogReplayLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit LogReplayLink(SharedLinkConfigurationPtr &config, QObject *parent = nullptr);
    ~LogReplayLink() override;

    void disconnect() override;
    bool isConnected() const override;
    bool isLogReplay() const override { return true; }
    bool isSecureConnection() const override { return false; }

    void play();
    void pause();
    void setPlaybackSpeed(double playbackSpeed);
    void movePlayhead(double percentComplete);
    /// When the frame being handed on was logged (UTC); invalid before the first frame.
    QDateTime recordTime() const;

    /// Tells whether a vehicle is active (a replay refuses to start then); the vehicle manager registers it.
    using ActiveVehicleProbe = std::function<bool()>;
    static void setActiveVehicleProbe(ActiveVehicleProbe probe);

signals:
    void logFileStats(uint32_t logDurationSecs);
    void playbackStarted();
    void playbackPaused();
    void playbackAtEnd();
    void playbackPercentCompleteChanged(double percentComplete);
    void currentLogTimeSecs(uint32_t secs);

protected:
    bool _connect() override;

private slots:
    void _writeBytes(const QByteArray &bytes) override;
    void _onErrorOccurred(const QString &errorString);
    void _onDataReceived(const QByteArray &data);
    void _onRecordTime(quint64 timeUs);

private:
    const LogReplayConfiguration *_replayConfig = nullptr;
    LogReplayWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
    quint64 _recordTimeUs = 0;
};
