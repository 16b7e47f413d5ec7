/*
 * Declares the object through which QML watches and steers one log replay link. Property writes go
 * to the link or to the text held here, while the private slots take in the link's signals and
 * keep the cached state current. The controller does not own the link.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "LogReplayLink.h"

// The QML side of one log replay link: its state as properties, play/pause, playhead and speed as writes.
class LogReplayLinkController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LogReplayLink *link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double percentComplete READ percentComplete WRITE setPercentComplete NOTIFY percentCompleteChanged)
    Q_PROPERTY(QString totalTime READ totalTime WRITE setTotalTime NOTIFY totalTimeChanged)
    Q_PROPERTY(QString playheadTime READ playheadTime WRITE setPlayheadTime NOTIFY playheadTimeChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed WRITE setPlaybackSpeed NOTIFY playbackSpeedChanged)

public:
    explicit LogReplayLinkController(QObject *parent = nullptr);

    LogReplayLink *link() const { return _link; }
    bool isPlaying() const { return _isPlaying; }
    double percentComplete() const { return _percentComplete; }
    QString totalTime() const { return _totalTime; }
    QString playheadTime() const { return _playheadTime; }
    double playbackSpeed() const { return _playbackSpeed; }

    void setLink(LogReplayLink *link);
    void setIsPlaying(bool playing);
    // Asks the link to move the playhead; percentComplete keeps its old value until the link
    // reports a new one.
    void setPercentComplete(double percentComplete);
    void setTotalTime(const QString &totalTime);
    // Changes the shown text only and does not move the playhead; the next new second from the
    // link overwrites it.
    void setPlayheadTime(const QString &playheadTime);
    void setPlaybackSpeed(double playbackSpeed);

    /// "01m:15s", with "01h:" in front once there are whole hours.
    static QString secondsToHMS(uint32_t seconds);

signals:
    void linkChanged(LogReplayLink *link);
    void isPlayingChanged(bool isPlaying);
    void percentCompleteChanged(double percentComplete);
    void totalTimeChanged(QString totalTime);
    void playheadTimeChanged(QString playheadTime);
    void playbackSpeedChanged(double playbackSpeed);
    void playbackAtEnd();

private slots:
    void _logFileStats(uint32_t logDurationSecs);
    void _playbackStarted();
    void _playbackPaused();
    void _playbackAtEnd();
    void _playbackPercentCompleteChanged(double percentComplete);
    void _currentLogTimeSecs(uint32_t secs);
    void _linkDisconnected();

private:
    // Stands for "no second shown yet"; it is the largest uint32_t, about 136 years in seconds, so
    // no real log position meets it.
    static constexpr uint32_t _noPlayheadSecond = 0xffffffffu;

    // Becomes null by itself when the link is destroyed, so the null checks in the setters also
    // cover a link deleted elsewhere.
    QPointer<LogReplayLink> _link;
    bool _isPlaying = false;
    double _percentComplete = 0;
    // The second that _playheadTime was last made from, kept to skip repeated reports.
    uint32_t _playheadSecs = _noPlayheadSecond;
    QString _playheadTime;
    QString _totalTime;
    // Outlives a change of link, unlike the other state here.
    double _playbackSpeed = 1.0;
};
