#pragma once

#include "VideoReceiver.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QQuickItem;
class QQuickWindow;
class SubtitleWriter;
class Vehicle;
class VideoSettings;
class ZvtCameraManager;
class ZvtVideoStreamInfo;

// The station's live video: one receiver for each of the streams "videoContent" (main) and "thermalVideo",
// each with the QML item of that name and a sink. Works out the receivers' URIs from the video settings or the
// camera's stream information, starts, stops and restarts them as settings and vehicles change, records,
// takes screenshots and forwards the stream.
class VideoManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool gstreamerEnabled READ gstreamerEnabled CONSTANT)
    Q_PROPERTY(bool qtmultimediaEnabled READ qtmultimediaEnabled CONSTANT)
    Q_PROPERTY(bool uvcEnabled READ uvcEnabled CONSTANT)
    Q_PROPERTY(bool autoStreamConfigured READ autoStreamConfigured NOTIFY autoStreamConfiguredChanged)
    Q_PROPERTY(bool decoding READ decoding NOTIFY decodingChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool hasThermal READ hasThermal NOTIFY decodingChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool isStreamSource READ isStreamSource NOTIFY isStreamSourceChanged)
    Q_PROPERTY(bool isUvc READ isUvc NOTIFY isUvcChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(qint64 recordedMs READ recordedMs)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(double hfov READ hfov NOTIFY aspectRatioChanged)
    Q_PROPERTY(double thermalAspectRatio READ thermalAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(double thermalHfov READ thermalHfov NOTIFY aspectRatioChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    Q_PROPERTY(QString imageFile READ imageFile NOTIFY imageFileChanged)
    Q_PROPERTY(QString uvcVideoSourceID READ uvcVideoSourceID NOTIFY uvcVideoSourceIDChanged)

public:
    explicit VideoManager(QObject *parent = nullptr);
    ~VideoManager() override;

    /// The application-wide instance, made on first use; null after static destruction.
    static VideoManager *instance();
    static void registerQmlTypes();
    /// Begins the video back end's one-time set-up in a thread of its own, ahead of the manager; its
    /// construction waits for what is left of it. For the start-up, once the settings file is known.
    static void beginSetUp();

    static constexpr const char *mainStreamName = "videoContent";
    static constexpr const char *thermalStreamName = "thermalVideo";

    /// Binds the manager to the window holding the stream items and makes the receivers; once.
    void init(QQuickWindow *window);
    bool initialized() const { return _initialized; }
    /// Hands every receiver's sink back to the core plug-in.
    void _cleanupSinks();
    /// The receivers, in stream order.
    QList<VideoReceiver *> receivers() const { return _videoReceivers; }

    bool gstreamerEnabled() const { return true; }
    bool qtmultimediaEnabled() const { return false; }
    bool uvcEnabled() const;
    bool autoStreamConfigured() const;
    bool decoding() const { return _decoding; }
    bool fullScreen() const { return _fullScreen; }
    void setFullScreen(bool on);
    bool hasThermal() const;
    bool hasVideo() const;
    bool isStreamSource() const;
    bool isUvc() const;
    bool recording() const { return _recording; }
    /// The main stream's recording so far, from the file's first frame to the end of its last; -1 before its first.
    qint64 recordedMs() const;
    bool streaming() const { return _streaming; }
    double aspectRatio() const;
    double hfov() const;
    double thermalAspectRatio() const;
    double thermalHfov() const;
    QSize videoSize() const { return _videoSize; }
    QString imageFile() const { return _imageFile; }
    QString uvcVideoSourceID() const { return _uvcVideoSourceID; }

    Q_INVOKABLE void grabImage(const QString &imageFile = QString());
    Q_INVOKABLE void startRecording(const QString &videoFile = QString());
    Q_INVOKABLE void startVideo();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void stopVideo();
    Q_INVOKABLE void startForwarding(const QString &uri);
    Q_INVOKABLE void stopForwarding();

    /// Deletes the oldest recordings (by the three video extensions, no symbolic links) in dir until their
    /// total is below limitBytes, when it is at or above it. Returns the number of files removed.
    static int removeOldVideos(const QString &dir, quint64 limitBytes);
    /// The file extensions of the recording formats, by VideoReceiver::FILE_FORMAT.
    static QStringList videoFileExtensions();
    /// The fixed addresses of the device sources, by source name; empty for any other source.
    static QString deviceSourceUri(const QString &source);

signals:
    void aspectRatioChanged();
    void autoStreamConfiguredChanged();
    void decodingChanged();
    void fullScreenChanged();
    void hasVideoChanged();
    void imageFileChanged(const QString &filename);
    void isAutoStreamChanged();
    void isStreamSourceChanged();
    void isUvcChanged();
    void recordingChanged();
    void recordingStarted(const QString &filename);
    void streamingChanged();
    void uvcVideoSourceIDChanged();
    void videoSizeChanged();

private slots:
    void _communicationLostChanged(bool communicationLost);
    void _setActiveVehicle(Vehicle *vehicle);
    void _videoSourceChanged();
    /// Announces a changed source and restarts the receivers on it (or stops them without video).
    void _applySourceChange();
    void _forwardEnableChanged();

private:
    friend class FinishVideoInitialization;
    /// Start-up's last step, once the window renders: starts the video when it is enabled and configured.
    void _finishInitialization();
    bool _isMainReceiver(const VideoReceiver *receiver) const;
    ZvtVideoStreamInfo *_mainStreamInfo() const;
    static ZvtCameraManager *_cameraManager(Vehicle *vehicle);
    /// The stream the active vehicle's current camera offers this receiver; null without one.
    ZvtVideoStreamInfo *_cameraStreamInfo(const VideoReceiver *receiver) const;
    void _updateStreamInfo(VideoReceiver *receiver);
    ZvtVideoStreamInfo *_thermalStreamInfo() const;
    void _connectForwarder();
    void _initVideoReceiver(VideoReceiver *receiver, QQuickWindow *window);
    void _connectReceiver(VideoReceiver *receiver);
    void _onStartComplete(VideoReceiver *receiver, VideoReceiver::STATUS status);
    void _onStopComplete(VideoReceiver *receiver, VideoReceiver::STATUS status);
    void _onActiveChanged(VideoReceiver *receiver, const char *what, bool active);
    bool _updateSettings(VideoReceiver *receiver);
    bool _updateAutoStream(VideoReceiver *receiver);
    bool _updateUVC(VideoReceiver *receiver);
    bool _updateVideoUri(VideoReceiver *receiver, const QString &uri);
    void _startReceiver(VideoReceiver *receiver);
    void _restartVideo(VideoReceiver *receiver);
    void _restartAllVideos();
    void _stopAllVideos();
    void _cleanupOldVideos();

    QList<VideoReceiver *> _videoReceivers;
    SubtitleWriter *_subtitleWriter = nullptr;
    VideoSettings *_videoSettings = nullptr;
    bool _initialized = false;
    bool _fullScreen = false;
    bool _decoding = false;
    bool _recording = false;
    bool _streaming = false;
    QSize _videoSize;
    QString _imageFile;
    QString _uvcVideoSourceID;
    QPointer<Vehicle> _activeVehicle;
    /// Per receiver name, the address and reason last told why its stream cannot be shown.
    QHash<QString, QString> _shownStreamErrors;
    /// Video stopped on request: stop completions and failed starts do not restart it until video is started
    /// again, the source changes or a vehicle becomes active.
    bool _stopRequested = false;
    bool _forwarderConnected = false;
};
