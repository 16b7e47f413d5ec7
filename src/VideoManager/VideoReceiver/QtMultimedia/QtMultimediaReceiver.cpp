/*
 * Implements the receiver interface on Qt Multimedia: a QMediaPlayer plays the URI into a video
 * sink supplied by the caller, and a QMediaRecorder handles recording requests. Each request
 * answers at once with its on...Complete signal, while actual changes of state arrive later
 * through the player's and recorder's signals, connected in the constructor. One single-shot timer
 * watches the stream: it starts with playback, every valid frame restarts it, and its expiry is
 * reported as timeout. start needs _uri to be set, and frames count only after startDecoding has
 * connected a sink.
 */
#include "QtMultimediaReceiver.h"

#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QUrl>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaFormat>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QMediaRecorder>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickItemGrabResult>

ZVT_LOGGING_CATEGORY(QtMultimediaReceiverLog, "zvt.videomanager.videoreceiver.qtmultimedia.qtmultimediareceiver")

QtMultimediaReceiver::QtMultimediaReceiver(QObject *parent)
    : VideoReceiver(parent)
    , _mediaPlayer(new QMediaPlayer(this))
    , _captureSession(new QMediaCaptureSession(this))
    , _mediaRecorder(new QMediaRecorder(this))
{
    _frameTimer.setSingleShot(true);
    _frameTimer.setTimerType(Qt::PreciseTimer);

    _captureSession->setRecorder(_mediaRecorder);
    // A rate of 0 and an empty size leave both choices to the recorder. takeScreenshot also reads
    // this resolution, where an empty size means the item's own size.
    _mediaRecorder->setVideoFrameRate(0);
    _mediaRecorder->setVideoResolution(QSize());

    // Qt 6.4's player has no playingChanged: the playback state stands for it.
    (void)connect(_mediaPlayer, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // Only the playing state counts as streaming, so a paused player reports false.
        emit streamingChanged(state == QMediaPlayer::PlayingState);
        if (state == QMediaPlayer::PlayingState) {
            // Covers the wait for the first frame: a stream that plays but never delivers one
            // still times out.
            _frameTimer.start();
        } else if (state == QMediaPlayer::StoppedState) {
            _frameTimer.stop();
        }
    });
    (void)connect(_mediaPlayer, &QMediaPlayer::hasVideoChanged, this, &VideoReceiver::decodingChanged);
    (void)connect(_mediaPlayer, &QMediaPlayer::bufferProgressChanged, this,
                  [](float progress) { qCDebug(QtMultimediaReceiverLog) << "Buffer Progress:" << progress; });
    (void)connect(_mediaPlayer, &QMediaPlayer::errorOccurred, this,
                  [](QMediaPlayer::Error, const QString &text) { qCDebug(QtMultimediaReceiverLog) << text; });
    (void)connect(_mediaRecorder, &QMediaRecorder::recorderStateChanged, this,
                  [this](QMediaRecorder::RecorderState state) {
                      if (state == QMediaRecorder::RecordingState) {
                          // Sent before recordingChanged, so listeners know the file by the time
                          // they learn that recording is on. The actual location is used because
                          // the recorder may settle on a different one from that requested.
                          emit recordingStarted(_mediaRecorder->actualLocation().toString());
                      }
                      emit recordingChanged(_mediaRecorder->recorderState() == QMediaRecorder::RecordingState);
                  });
    (void)connect(_mediaRecorder, &QMediaRecorder::errorOccurred, this,
                  [](QMediaRecorder::Error, const QString &text) { qCDebug(QtMultimediaReceiverLog) << text; });
    (void)connect(&_frameTimer, &QTimer::timeout, this, &VideoReceiver::timeout);
}

QtMultimediaReceiver::~QtMultimediaReceiver()
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO << this;
}

void QtMultimediaReceiver::start(uint32_t timeout)
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    if (_mediaPlayer->playbackState() == QMediaPlayer::PlayingState) {
        qCDebug(QtMultimediaReceiverLog) << "Already running!";
        emit onStartComplete(STATUS_INVALID_STATE);
        return;
    }
    if (_uri.isEmpty()) {
        qCDebug(QtMultimediaReceiverLog) << "Failed because URI is not specified";
        emit onStartComplete(STATUS_INVALID_URL);
        return;
    }
    // fromUserInput also accepts text without a scheme and completes it to a URL.
    _mediaPlayer->setSource(QUrl::fromUserInput(_uri, QString(), QUrl::UserInputResolutionOptions()));
    // The time-out is in seconds, as for every receiver.
    _timeout = timeout;
    // Set before play(), whose state change starts the timer with this interval. A time-out of 8 s
    // gives 8000 ms; the cap of one day gives 86,400,000 ms, which fits an int, whereas an
    // unbounded value times 1000 could overflow.
    _frameTimer.setInterval(int(qMin<uint32_t>(timeout, 24u * 3600u) * 1000u));
    _mediaPlayer->play();
    qCDebug(QtMultimediaReceiverLog) << "Starting" << ZvtServiceUrls::redactedText(_uri);
    // STATUS_OK means that playback was requested. Whether the stream really plays is told later
    // by streamingChanged, and a player error is only logged.
    emit onStartComplete(STATUS_OK);
}

void QtMultimediaReceiver::stop()
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    if (_mediaPlayer->playbackState() != QMediaPlayer::PlayingState) {
        qCDebug(QtMultimediaReceiverLog) << "Already stopped!";
        emit onStopComplete(STATUS_INVALID_STATE);
        return;
    }
    if (_mediaPlayer->source().isEmpty()) {
        qCWarning(QtMultimediaReceiverLog) << "Stop called on empty URI";
        emit onStopComplete(STATUS_FAIL);
        return;
    }
    // The watchdog is not stopped here: the state handler in the constructor does it when the
    // player reports StoppedState.
    _mediaPlayer->stop();
    qCDebug(QtMultimediaReceiverLog) << "Stopped";
    emit onStopComplete(STATUS_OK);
}

void QtMultimediaReceiver::startDecoding(void *sink)
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    // The cast is unchecked, so the caller must pass a pointer that really came from a QVideoSink;
    // only null is caught.
    auto *videoSink = static_cast<QVideoSink *>(sink);
    if (!videoSink) {
        qCCritical(QtMultimediaReceiverLog) << "VideoSink is NULL";
        emit onStartDecodingComplete(STATUS_FAIL);
        return;
    }
    if (_videoSink) {
        qCWarning(QtMultimediaReceiverLog) << "VideoSink is already set";
    }
    // Starting again without stopDecoding is allowed: the earlier connections are dropped, so that
    // each signal is not handled twice.
    if (_videoSizeUpdatedConnection) {
        qCWarning(QtMultimediaReceiverLog) << "VideoSizeConnection is already set";
        (void)disconnect(_videoSizeUpdatedConnection);
    }
    if (_videoFrameUpdatedConnection) {
        (void)disconnect(_videoFrameUpdatedConnection);
    }
    _videoSink = videoSink;
    // Queued: Qt 6.4's sink signals the size while it holds the lock that videoSize() takes.
    _videoSizeUpdatedConnection = connect(
        _videoSink, &QVideoSink::videoSizeChanged, this,
        [this]() {
            // A queued call can still arrive after stopDecoding has cleared the sink, hence the
            // check.
            if (_videoSink) {
                emit videoSizeChanged(_videoSink->videoSize());
            }
        },
        Qt::QueuedConnection);
    _videoFrameUpdatedConnection = connect(_videoSink, &QVideoSink::videoFrameChanged, this,
                                           [this](const QVideoFrame &frame) {
                                               if (frame.isValid()) {
                                                   // Each valid frame restarts the countdown, so
                                                   // timeout fires only after a full interval without
                                                   // one. With this as context the lambda runs on the
                                                   // receiver's thread, where the timer has to be
                                                   // started.
                                                   _frameTimer.start();
                                               }
                                           });
    _videoSink->setSubtitleText(QString());
    // Attached last, so the connections above are in place before the first frame or size arrives.
    _mediaPlayer->setVideoSink(_videoSink);
    qCDebug(QtMultimediaReceiverLog) << "Decoding";
    emit onStartDecodingComplete(STATUS_OK);
}

void QtMultimediaReceiver::stopDecoding()
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    if (!_videoSink) {
        qCWarning(QtMultimediaReceiverLog) << "VideoSink is NULL";
        emit onStopDecodingComplete(STATUS_INVALID_STATE);
        return;
    }
    (void)disconnect(_videoSizeUpdatedConnection);
    // The player lets go of the sink before the pointer is forgotten. Playback itself goes on,
    // since only stop() ends it.
    _mediaPlayer->setVideoSink(nullptr);
    _videoSink = nullptr;
    qCDebug(QtMultimediaReceiverLog) << "Stopped Decoding";
    emit onStopDecodingComplete(STATUS_OK);
}

qint64 QtMultimediaReceiver::recordedMs() const
{
    // -1 stands for "not recording", which keeps it apart from a recording that has just begun at
    // 0 ms; a paused recorder also gives -1.
    return _mediaRecorder->recorderState() == QMediaRecorder::RecordingState ? _mediaRecorder->duration() : -1;
}

void QtMultimediaReceiver::startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format)
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    if (!_mediaRecorder->isAvailable()) {
        qCWarning(QtMultimediaReceiverLog) << "Recording Unavailable";
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    QMediaFormat::FileFormat fileFormat = QMediaFormat::UnspecifiedFormat;
    switch (format) {
    case FILE_FORMAT_MKV:
        fileFormat = QMediaFormat::Matroska;
        break;
    case FILE_FORMAT_MOV:
        fileFormat = QMediaFormat::QuickTime;
        break;
    case FILE_FORMAT_MP4:
        fileFormat = QMediaFormat::MPEG4;
        break;
    default:
        // Any other format stays unspecified, which leaves the choice of container to Qt.
        break;
    }
    _mediaRecorder->setMediaFormat(QMediaFormat(fileFormat));
    _mediaRecorder->setOutputLocation(QUrl::fromLocalFile(videoFile));
    _videoFile = _mediaRecorder->outputLocation().toLocalFile();
    _mediaRecorder->record();
    qCDebug(QtMultimediaReceiverLog) << "Recording";
    emit onStartRecordingComplete(STATUS_OK);
}

void QtMultimediaReceiver::stopRecording()
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    _mediaRecorder->stop();
    qCDebug(QtMultimediaReceiverLog) << "Stopped Recording";
    emit onStopRecordingComplete(STATUS_OK);
}

void QtMultimediaReceiver::takeScreenshot(const QString &imageFile)
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    if (!_videoSink) {
        qCWarning(QtMultimediaReceiverLog) << "Video Sink is NULL";
        emit onTakeScreenshotComplete(STATUS_FAIL);
        return;
    }
    // The frame only proves that there is a picture to take; the image itself is grabbed from the
    // player's output item.
    const QVideoFrame frame = _videoSink->videoFrame();
    if (!frame.isValid() || !frame.isReadable()) {
        qCWarning(QtMultimediaReceiverLog) << "Screenshot Frame is Invalid";
        emit onTakeScreenshotComplete(STATUS_FAIL);
        return;
    }
    _videoOutput = qobject_cast<QQuickItem *>(_mediaPlayer->videoOutput());
    if (_videoOutput) {
        // The grab finishes later, and _grab keeps its result alive until ready is emitted; a
        // local pointer would destroy it on return and no file would be written. Another
        // screenshot replaces _grab and so drops a grab still under way.
        _grab = _videoOutput->grabToImage(_mediaRecorder->videoResolution());
        if (QQuickItemGrabResult *grab = _grab.data()) {
            (void)connect(grab, &QQuickItemGrabResult::ready, this,
                          [grab, imageFile]() { (void)grab->saveToFile(imageFile); });
        }
    }
    qCDebug(QtMultimediaReceiverLog) << "Screenshot";
    emit onTakeScreenshotComplete(STATUS_NOT_IMPLEMENTED);
}

void QtMultimediaReceiver::startForwarding(const QString &uri)
{
    Q_UNUSED(uri)
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    // Answered at once, so a caller waiting for the completion signal is not left hanging.
    emit onStartForwardingComplete(STATUS_NOT_IMPLEMENTED);
}

void QtMultimediaReceiver::stopForwarding()
{
    qCDebug(QtMultimediaReceiverLog) << Q_FUNC_INFO;
    emit onStopForwardingComplete(STATUS_NOT_IMPLEMENTED);
}
