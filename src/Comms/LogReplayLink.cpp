/*
 * Runs a log replay as a link by passing requests and results between the link and a worker on a
 * thread of its own. Requests such as play or pause are queued to the worker by method name, and
 * its signals come back queued, so the link's slots run on the link's thread. Log data leaves
 * through bytesReceived. The constructor starts the thread, _connect asks for the log to be
 * opened, and the destructor ends the thread.
 */
#include "LogReplayLink.h"

#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "LogReplayWorker.h"
#include "MAVLinkProtocol.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>

ZVT_LOGGING_CATEGORY(LogReplayLinkLog, "zvt.comms.logreplaylink")

LogReplayLink::LogReplayLink(SharedLinkConfigurationPtr &config, QObject *parent)
    : LinkInterface(config, parent)
    , _replayConfig(qobject_cast<const LogReplayConfiguration *>(config.get()))
    , _worker(new LogReplayWorker(_replayConfig))
    , _workerThread(new QThread(this))
{
    Q_ASSERT(_replayConfig);
    // The worker reaches these from its thread: they must exist, made on this one.
    (void)LinkManager::instance();
    (void)MAVLinkProtocol::instance();

    _workerThread->setObjectName(QStringLiteral("LogReplay_%1").arg(_replayConfig->name()));
    // Qt moves only objects without a parent, so the worker must be created without one.
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);

    (void)connect(_workerThread, &QThread::started, _worker, &LogReplayWorker::setup);
    // Deleted on its own thread as that ends: a deferred delete posted there was never run.
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);

    (void)connect(_worker, &LogReplayWorker::connected, this, &LogReplayLink::connected, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::disconnected, this, &LogReplayLink::disconnected, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::errorOccurred, this, &LogReplayLink::_onErrorOccurred, Qt::QueuedConnection);
    // Posted just before its frame: the frame is parsed while the link holds its time.
    (void)connect(_worker, &LogReplayWorker::recordTimeUs, this, &LogReplayLink::_onRecordTime, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::dataReceived, this, &LogReplayLink::_onDataReceived, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::logFileStats, this, &LogReplayLink::logFileStats, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::playbackStarted, this, &LogReplayLink::playbackStarted, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::playbackPaused, this, &LogReplayLink::playbackPaused, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::playbackAtEnd, this, &LogReplayLink::playbackAtEnd, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::playbackPercentCompleteChanged, this,
                  &LogReplayLink::playbackPercentCompleteChanged, Qt::QueuedConnection);
    (void)connect(_worker, &LogReplayWorker::currentLogTimeSecs, this, &LogReplayLink::currentLogTimeSecs,
                  Qt::QueuedConnection);

    // Started last, so that setup and whatever the worker emits find the connections made.
    _workerThread->start();
}

// Queues the disconnect before asking the event loop to end, then blocks the caller for up to 3 s,
// and up to 1 s more after a forced termination. The worker is deleted by the handler of the
// thread's finished signal, not here.
LogReplayLink::~LogReplayLink()
{
    (void)QMetaObject::invokeMethod(_worker, "disconnectFromLog", Qt::QueuedConnection);
    _workerThread->quit();
    if (!_workerThread->wait(3000)) {
        qCWarning(LogReplayLinkLog) << "LogReplay thread did not exit within 3s, terminating";
        _workerThread->terminate();
        (void)_workerThread->wait(1000);
    }
}

void LogReplayLink::disconnect()
{
    (void)QMetaObject::invokeMethod(_worker, "disconnectFromLog", Qt::QueuedConnection);
}

bool LogReplayLink::isConnected() const
{
    return _worker->isConnected();
}

namespace {

LogReplayLink::ActiveVehicleProbe &activeVehicleProbe()
{
    // Built on first use, so a probe can be registered at any point of start-up; all replay links
    // share it.
    static LogReplayLink::ActiveVehicleProbe s_probe;
    return s_probe;
}

} // namespace

void LogReplayLink::setActiveVehicleProbe(ActiveVehicleProbe probe)
{
    activeVehicleProbe() = std::move(probe);
}

// True means only that the request was queued; the outcome arrives later through the worker's
// signals.
bool LogReplayLink::_connect()
{
    const ActiveVehicleProbe &probe = activeVehicleProbe();
    // Asked on the caller's thread and stored before connectToLog is queued, so the worker has the
    // answer when that runs. With no probe registered, no vehicle counts as active.
    _worker->setActiveVehiclePresent(probe && probe());
    return QMetaObject::invokeMethod(_worker, "connectToLog", Qt::QueuedConnection);
}

void LogReplayLink::_writeBytes(const QByteArray &bytes)
{
    Q_UNUSED(bytes) // a replay sends nothing anywhere
}

void LogReplayLink::play()
{
    (void)QMetaObject::invokeMethod(_worker, "play", Qt::QueuedConnection);
}

void LogReplayLink::pause()
{
    (void)QMetaObject::invokeMethod(_worker, "pause", Qt::QueuedConnection);
}

// The worker's method is looked up by name and argument type at run time: renaming it there still
// compiles, but this call would then fail.
void LogReplayLink::setPlaybackSpeed(double playbackSpeed)
{
    (void)QMetaObject::invokeMethod(_worker, "setPlaybackSpeed", Qt::QueuedConnection, Q_ARG(double, playbackSpeed));
}

void LogReplayLink::movePlayhead(double percentComplete)
{
    (void)QMetaObject::invokeMethod(_worker, "movePlayhead", Qt::QueuedConnection, Q_ARG(double, percentComplete));
}

void LogReplayLink::_onErrorOccurred(const QString &errorString)
{
    qCWarning(LogReplayLinkLog) << "Error:" << errorString;
    emit communicationError(tr("Log Replay Link Error"), tr("Link: %1, %2.").arg(_replayConfig->name(), errorString));
}

void LogReplayLink::_onDataReceived(const QByteArray &data)
{
    emit bytesReceived(this, data);
}

void LogReplayLink::_onRecordTime(quint64 timeUs)
{
    _recordTimeUs = timeUs;
}

QDateTime LogReplayLink::recordTime() const
{
    // Zero means no time has come yet and gives an invalid QDateTime. Microseconds are cut to
    // whole milliseconds: 1234567 becomes 1234 ms, 1.234 s after the epoch.
    return _recordTimeUs ? QDateTime::fromMSecsSinceEpoch(qint64(_recordTimeUs / 1000u), Qt::UTC) : QDateTime();
}
