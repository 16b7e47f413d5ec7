#pragma once

#include "VideoReceiver.h"

#include <QtCore/QMetaObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QTimer>

class QMediaCaptureSession;
class QMediaPlayer;
class QMediaRecorder;
class QQuickItem;
class QQuickItemGrabResult;
class QVideoSink;

// A video receiver on Qt Multimedia: a media player plays the URI into the QVideoSink given to startDecoding,
// a recorder on a capture session records, and a screenshot is grabbed from the player's video output item.
// Forwarding is not offered. Every operation completes at once, on the receiver's thread.
class QtMultimediaReceiver : public VideoReceiver
{
    Q_OBJECT

public:
    explicit QtMultimediaReceiver(QObject *parent = nullptr);
    ~QtMultimediaReceiver() override;

    QMediaPlayer *player() const { return _mediaPlayer; }
    qint64 recordedMs() const override;

public slots:
    void start(uint32_t timeout) override;
    void stop() override;
    void startDecoding(void *sink) override;
    void stopDecoding() override;
    void startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format) override;
    void stopRecording() override;
    void takeScreenshot(const QString &imageFile) override;
    void startForwarding(const QString &uri) override;
    void stopForwarding() override;

protected:
    QTimer _frameTimer;
    QMediaPlayer *_mediaPlayer = nullptr;
    QVideoSink *_videoSink = nullptr;
    QMediaCaptureSession *_captureSession = nullptr;
    QMediaRecorder *_mediaRecorder = nullptr;
    QMetaObject::Connection _videoSizeUpdatedConnection;
    QMetaObject::Connection _videoFrameUpdatedConnection;
    QQuickItem *_videoOutput = nullptr;
    /// The last screenshot's grab, kept until it has been saved.
    QSharedPointer<QQuickItemGrabResult> _grab;
};
