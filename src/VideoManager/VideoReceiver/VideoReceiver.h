#pragma once

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <atomic>

class QQuickItem;
class ZvtVideoStreamInfo;

// The receiver of one video stream. The video manager gives it a URI, a video sink and the QML item that shows
// the video, and drives it through asynchronous operations, each finished by its on...Complete signal with a
// status. Implementations may run the operations on a thread of their own and signal from there.
class VideoReceiver : public QObject
{
    Q_OBJECT

public:
    enum FILE_FORMAT {
        FILE_FORMAT_MIN = 0,
        FILE_FORMAT_MKV = FILE_FORMAT_MIN,
        FILE_FORMAT_MOV,
        FILE_FORMAT_MP4,
        FILE_FORMAT_MAX = FILE_FORMAT_MP4
    };
    Q_ENUM(FILE_FORMAT)

    enum STATUS {
        STATUS_MIN = 0,
        STATUS_OK = STATUS_MIN,
        STATUS_FAIL,
        STATUS_INVALID_STATE,
        STATUS_INVALID_URL,
        STATUS_NOT_IMPLEMENTED,
        STATUS_MAX = STATUS_NOT_IMPLEMENTED
    };
    Q_ENUM(STATUS)

    explicit VideoReceiver(QObject *parent = nullptr);
    ~VideoReceiver() override;

    void *sink() const { return _sink; }
    QQuickItem *widget() const { return _widget; }
    ZvtVideoStreamInfo *videoStreamInfo() const { return _videoStreamInfo; }
    QString name() const { return _name; }
    QString uri() const { return _uri; }
    bool started() const { return _started; }
    bool lowLatency() const { return _lowLatency; }
    /// The recording's length so far, from the file's first frame to the end of its last; -1 before its first.
    virtual qint64 recordedMs() const { return _recordedMs; }

    void setName(const QString &name);
    void setUri(const QString &uri);
    void setStarted(bool started);
    void setLowLatency(bool lowLatency);
    void setVideoStreamInfo(ZvtVideoStreamInfo *videoStreamInfo);

    virtual void setSink(void *sink);
    virtual void setWidget(QQuickItem *widget);

public slots:
    virtual void start(uint32_t timeout) = 0;
    virtual void stop() = 0;
    virtual void startDecoding(void *sink) = 0;
    virtual void stopDecoding() = 0;
    virtual void startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format) = 0;
    virtual void stopRecording() = 0;
    virtual void takeScreenshot(const QString &imageFile) = 0;
    virtual void startForwarding(const QString &uri) = 0;
    virtual void stopForwarding() = 0;

signals:
    void timeout();
    void streamingChanged(bool active);
    void decodingChanged(bool active);
    void recordingChanged(bool active);
    void recordingStarted(const QString &filename);
    void videoSizeChanged(QSize size);
    void forwardingStarted();
    void forwardingChanged(bool active);
    void sinkChanged(void *sink);
    void nameChanged(const QString &name);
    void uriChanged(const QString &uri);
    void startedChanged(bool started);
    void lowLatencyChanged(bool lowLatency);
    void videoStreamInfoChanged();
    void widgetChanged(QQuickItem *widget);
    /// The stream stopped because it cannot be shown; the text says why.
    void streamError(const QString &reason);

    void onStartComplete(VideoReceiver::STATUS status);
    void onStopComplete(VideoReceiver::STATUS status);
    void onStartDecodingComplete(VideoReceiver::STATUS status);
    void onStopDecodingComplete(VideoReceiver::STATUS status);
    void onStartRecordingComplete(VideoReceiver::STATUS status);
    void onStopRecordingComplete(VideoReceiver::STATUS status);
    void onTakeScreenshotComplete(VideoReceiver::STATUS status);
    void onStartForwardingComplete(VideoReceiver::STATUS status);
    void onStopForwardingComplete(VideoReceiver::STATUS status);

protected:
    void *_sink = nullptr;
    QQuickItem *_widget = nullptr;
    ZvtVideoStreamInfo *_videoStreamInfo = nullptr;
    QString _name;
    QString _uri;
    bool _started = false;
    // The flags and frame times below are also written by media streaming threads.
    std::atomic<bool> _decoding = false;
    std::atomic<bool> _recording = false;
    std::atomic<bool> _streaming = false;
    bool _lowLatency = false;
    std::atomic<bool> _endOfStream = false;
    std::atomic<bool> _removingDecoder = false;
    std::atomic<bool> _removingRecorder = false;
    std::atomic<bool> _forwarding = false;
    std::atomic<bool> _removingForwarder = false;
    int _buffer = 0;
    std::atomic<qint64> _lastSourceFrameTime = 0; ///< seconds since the epoch; 0: none yet
    std::atomic<qint64> _lastVideoFrameTime = 0;  ///< seconds since the epoch; 0: none yet
    std::atomic<qint64> _recordedMs = -1;
    QTimer _watchdogTimer;
    uint32_t _timeout = 0;
    QString _videoFile;
};
