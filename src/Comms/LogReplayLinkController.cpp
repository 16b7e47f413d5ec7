/*
 * Mirrors one replay link as properties for QML and passes the user's writes on to it. Play, pause
 * and playhead writes only send a request; the matching property changes when the link's signal
 * reports back. Times arrive as seconds and are kept as text, and repeated values are dropped so
 * that bindings update only on a real change. Changing the link first resets the state shown, then
 * connects the new one.
 */
#include "LogReplayLinkController.h"

#include <cmath>

LogReplayLinkController::LogReplayLinkController(QObject *parent)
    : QObject(parent)
{
}

// Each call resets fully, even for the link already set, and reports linkChanged(nullptr) before
// the new link. The playback speed is kept. Null just detaches.
void LogReplayLinkController::setLink(LogReplayLink *link)
{
    if (_link) {
        (void)disconnect(_link, nullptr, this, nullptr);
        (void)disconnect(this, nullptr, _link, nullptr);
    }

    _isPlaying = false;
    emit isPlayingChanged(false);
    _percentComplete = 0;
    emit percentCompleteChanged(0);
    // No second is shown now, so the next link's first report gets through even if it is second 0.
    _playheadSecs = _noPlayheadSecond;
    _playheadTime.clear();
    emit playheadTimeChanged(_playheadTime);
    _totalTime.clear();
    emit totalTimeChanged(_totalTime);
    _link = nullptr;
    emit linkChanged(nullptr);

    if (!link) {
        return;
    }

    _link = link;
    (void)connect(link, &LogReplayLink::logFileStats, this, &LogReplayLinkController::_logFileStats);
    (void)connect(link, &LogReplayLink::playbackStarted, this, &LogReplayLinkController::_playbackStarted);
    (void)connect(link, &LogReplayLink::playbackPaused, this, &LogReplayLinkController::_playbackPaused);
    (void)connect(link, &LogReplayLink::playbackAtEnd, this, &LogReplayLinkController::_playbackAtEnd);
    (void)connect(link, &LogReplayLink::playbackPercentCompleteChanged, this,
                  &LogReplayLinkController::_playbackPercentCompleteChanged);
    (void)connect(link, &LogReplayLink::currentLogTimeSecs, this, &LogReplayLinkController::_currentLogTimeSecs);
    (void)connect(link, &LogReplayLink::disconnected, this, &LogReplayLinkController::_linkDisconnected);
    (void)connect(this, &LogReplayLinkController::playbackSpeedChanged, link, &LogReplayLink::setPlaybackSpeed);
    // Emitted after the connections are made, so a handler that starts playback at once misses no
    // reply.
    emit linkChanged(link);
}

void LogReplayLinkController::setIsPlaying(bool playing)
{
    if (!_link) {
        return;
    }
    // _isPlaying is left alone here: it follows playbackStarted and playbackPaused, so it shows
    // what the worker did, not what was asked.
    if (playing) {
        _link->play();
    } else {
        _link->pause();
    }
}

void LogReplayLinkController::setPercentComplete(double percentComplete)
{
    if (_link) {
        _link->movePlayhead(percentComplete);
    }
}

void LogReplayLinkController::setTotalTime(const QString &totalTime)
{
    if (totalTime != _totalTime) {
        _totalTime = totalTime;
        emit totalTimeChanged(_totalTime);
    }
}

void LogReplayLinkController::setPlayheadTime(const QString &playheadTime)
{
    if (playheadTime != _playheadTime) {
        _playheadTime = playheadTime;
        emit playheadTimeChanged(_playheadTime);
    }
}

void LogReplayLinkController::setPlaybackSpeed(double playbackSpeed)
{
    // The signal also carries the speed to the link, so an unchanged value sends nothing.
    if (playbackSpeed != _playbackSpeed) {
        _playbackSpeed = playbackSpeed;
        emit playbackSpeedChanged(_playbackSpeed);
    }
}

QString LogReplayLinkController::secondsToHMS(uint32_t seconds)
{
    const uint32_t hours = seconds / 3600u;
    // arg fills the lowest-numbered marker left, so %2 takes the minutes and %3 the seconds. 75
    // gives "01m:15s"; 3675 has one whole hour and gives "01h:01m:15s".
    const QString minutesSeconds = QStringLiteral("%2m:%3s")
                                       .arg((seconds / 60u) % 60u, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60u, 2, 10, QLatin1Char('0'));
    if (hours == 0) {
        return minutesSeconds;
    }
    return QStringLiteral("%1h:").arg(hours, 2, 10, QLatin1Char('0')) + minutesSeconds;
}

void LogReplayLinkController::_logFileStats(uint32_t logDurationSecs)
{
    setTotalTime(secondsToHMS(logDurationSecs));
}

void LogReplayLinkController::_playbackStarted()
{
    if (!_isPlaying) {
        _isPlaying = true;
        emit isPlayingChanged(true);
    }
}

void LogReplayLinkController::_playbackPaused()
{
    if (_isPlaying) {
        _isPlaying = false;
        emit isPlayingChanged(false);
    }
}

void LogReplayLinkController::_playbackAtEnd()
{
    // Clears the playing state first, so handlers of playbackAtEnd already read isPlaying as
    // false.
    _playbackPaused();
    emit playbackAtEnd();
}

void LogReplayLinkController::_playbackPercentCompleteChanged(double percentComplete)
{
    // NaN is passed on each time, as it never equals the value held.
    if (std::isnan(percentComplete) || percentComplete != _percentComplete) {
        _percentComplete = percentComplete;
        emit percentCompleteChanged(_percentComplete);
    }
}

void LogReplayLinkController::_currentLogTimeSecs(uint32_t secs)
{
    // Compares seconds rather than text, so several reports within one second format and emit
    // once.
    if (secs != _playheadSecs) {
        _playheadSecs = secs;
        _playheadTime = secondsToHMS(secs);
        emit playheadTimeChanged(_playheadTime);
    }
}

void LogReplayLinkController::_linkDisconnected()
{
    // Detaches and blanks the times and progress; the link itself is not deleted here.
    setLink(nullptr);
}
