/*
 * Runs the main and the thermal video receiver: chooses their addresses, starts, stops and
 * restarts them, and passes recording, screenshots and forwarding on to them. init() creates the
 * receivers and wires their signals; later a changed address or source setting, camera stream or
 * camera manager leads through _videoSourceChanged() to _applySourceChange(). A restart has two
 * halves: _restartVideo() stops a running receiver and _onStopComplete() starts it again after a
 * delay, unless _stopRequested is set. The streaming, decoding, recording and size state follows
 * the main receiver alone. A camera's stream takes precedence over the user's source settings.
 */
#include "VideoManager.h"

#include "AppSettings.h"
#include "FinishVideoInitialization.h"
#include "GStreamer.h"
#include "MavlinkCameraControl.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "SubtitleWriter.h"
#include "UVCReceiver.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VideoForwardingHooks.h"
#include "VideoManagerHooks.h"
#include "VideoSettings.h"
#include "ZvtAppServices.h"
#include "ZvtCameraManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"
#include "ZvtTimerScale.h"
#include "ZvtVideoStreamInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>

ZVT_LOGGING_CATEGORY(VideoManagerLog, "zvt.videomanager.videomanager")

namespace {

QMutex s_instanceMutex;
// A QPointer, because the application object is the manager's parent and may delete it first; the
// exit guard then finds null and its delete does nothing.
QPointer<VideoManager> s_instance;
bool s_exited = false;

// Destroys an instance still alive at program exit; instance() answers null from then on.
struct InstanceExitGuard
{
    ~InstanceExitGuard()
    {
        QMutexLocker locker(&s_instanceMutex);
        s_exited = true;
        delete s_instance.data();
    }
};
// Defined after the mutex and the pointer, so it is destroyed before them and its destructor can
// still use both.
InstanceExitGuard s_exitGuard;

constexpr int kRestartDelayMs = 1000;
constexpr uint32_t kDefaultStartTimeoutSeconds = 3;

// The device sources' fixed addresses on their private networks.
struct DeviceSource
{
    const char *name;
    const char *uri;
};
// deviceSourceUri() compares whole strings, so each name must equal the text of the video source
// setting exactly.
constexpr DeviceSource kDeviceSources[] = {
    {"3DR Solo (requires restart)", "udp://0.0.0.0:5600"},
    {"Parrot Discovery", "udp://0.0.0.0:8888"},
    {"Yuneec Mantis G", "rtsp://192.168.42.1:554/live"},
    {"Herelink AirUnit", "rtsp://192.168.0.10:8554/H264Video"},
    {"Herelink Hotspot", "rtsp://192.168.43.1:8554/fpv_stream"},
};

const QStringList &streamSourceNames()
{
    // The last five names repeat those of kDeviceSources. A device missing here would make
    // isStreamSource() false while no camera stream is there, and with UVC enabled _updateUVC()
    // would then select a UVC camera beside the network address.
    static const QStringList names = {
        QString::fromLatin1(VideoSettings::udp264VideoSourceText), QString::fromLatin1(VideoSettings::udp265VideoSourceText),
        QString::fromLatin1(VideoSettings::rtspVideoSourceText),   QString::fromLatin1(VideoSettings::tcpVideoSourceText),
        QString::fromLatin1(VideoSettings::mpegtsVideoSourceText), QStringLiteral("3DR Solo (requires restart)"),
        QStringLiteral("Parrot Discovery"),                        QStringLiteral("Yuneec Mantis G"),
        QStringLiteral("Herelink AirUnit"),                        QStringLiteral("Herelink Hotspot"),
    };
    return names;
}

QString loggedUri(const QString &uri)
{
    // Addresses pass through here on their way to the log or a message; the receivers are given
    // the full text.
    return ZvtServiceUrls::redactedText(uri);
}

const char *statusName(VideoReceiver::STATUS status)
{
    return QMetaEnum::fromType<VideoReceiver::STATUS>().valueToKey(status);
}

QString nowText(const char *format)
{
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

} // namespace

VideoManager::VideoManager(QObject *parent)
    : QObject(parent)
    , _subtitleWriter(new SubtitleWriter(this))
    , _videoSettings(SettingsManager::instance()->videoSettings())
{
    // Registered under the short name as well, so that a queued connection whose signature says
    // only STATUS can find the type.
    qRegisterMetaType<VideoReceiver::STATUS>("STATUS");
    qRegisterMetaType<VideoReceiver::STATUS>();
    // A failure is logged and construction goes on, so the manager's settings and properties can
    // still be used.
    if (!GStreamer::setUp()) {
        qCCritical(VideoManagerLog) << "Failed To Initialize GStreamer";
    }
    // The settings reach the manager through this function. While the constructor runs s_instance
    // is still null, so the answer is false until instance() has stored the new object.
    VideoSettings::setAutoStreamConfiguredProvider([]() {
        VideoManager *manager = s_instance.data();
        return manager && manager->autoStreamConfigured();
    });
    _connectForwarder();
    // There are no receivers yet, so this call has nothing to loop over; init() repeats it once
    // they exist.
    _forwardEnableChanged();
}

VideoManager::~VideoManager()
{
    // s_instance is compared directly because the exit guard deletes the manager with the mutex
    // held, and instance() would lock it a second time. The QPointer is still set here, as it is
    // cleared only by the QObject destructor.
    if (s_instance == this) {
        VideoSettings::setAutoStreamConfiguredProvider({});
    }
}

// The manager is built with the mutex held, and a QMutex is not recursive: nothing that runs
// inside the constructor may call instance().
VideoManager *VideoManager::instance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (s_exited) {
        return nullptr;
    }
    if (!s_instance) {
        // Lives with the application object; a call after it has gone makes a new one.
        s_instance = new VideoManager(QCoreApplication::instance());
    }
    return s_instance.data();
}

void VideoManager::beginSetUp()
{
    GStreamer::beginSetUp();
}

void VideoManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<VideoManager>("Zavolta.VideoManager", 1, 0, "VideoManager",
                                             QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<VideoReceiver>("Zavolta", 1, 0, "VideoReceiver", QStringLiteral("Reference only"));
}

void VideoManager::_connectForwarder()
{
    // The edition's forwarder registers during the core plug-in's init: asked again by init.
    if (_forwarderConnected) {
        return;
    }
    // A false result leaves the flag clear, so the next call tries again; a true one stops later
    // calls from watching twice.
    _forwarderConnected = VideoForwardingHooks::instance()->watch(
        this, [this]() { _forwardEnableChanged(); },
        [this]() {
            // A new decoder takes effect when the receivers start again (their stop completion).
            for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
                // Stopping is enough: _onStopComplete() starts the receiver again after its delay.
                if (_isMainReceiver(receiver) && receiver->started()) {
                    receiver->stop();
                }
            }
        });
}

void VideoManager::init(QQuickWindow *window)
{
    // The connections below may be made only once, or each change would be handled twice. A null
    // window leaves the flag unset, so init() can be called again with a real one.
    if (_initialized) {
        return;
    }
    if (!window) {
        qCCritical(VideoManagerLog) << "Failed To Init Video Manager - window is NULL";
        return;
    }

    // These settings share one handler because each of them can change the address that
    // _updateSettings() builds.
    for (Fact *fact : {_videoSettings->videoSource(), _videoSettings->udpUrl(), _videoSettings->rtspUrl(),
                       _videoSettings->tcpUrl()}) {
        (void)connect(fact, &Fact::rawValueChanged, this, &VideoManager::_videoSourceChanged);
    }
    (void)connect(_videoSettings->aspectRatio(), &Fact::rawValueChanged, this, &VideoManager::aspectRatioChanged);
    (void)connect(_videoSettings->lowLatencyMode(), &Fact::rawValueChanged, this, &VideoManager::_restartAllVideos);
    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this,
                  &VideoManager::_setActiveVehicle);
    (void)connect(this, &VideoManager::autoStreamConfiguredChanged, this, &VideoManager::_videoSourceChanged);
    _connectForwarder();

    // The name is given before _initVideoReceiver(), which uses it to find the stream's item and
    // to tell the main receiver from the thermal one. When the hook returns no receiver, that
    // stream is left out.
    for (const char *name : {mainStreamName, thermalStreamName}) {
        VideoReceiver *receiver = VideoManagerHooks::instance()->createVideoReceiver(this);
        if (receiver) {
            receiver->setName(QString::fromLatin1(name));
            _initVideoReceiver(receiver, window);
        }
    }

    // The window takes ownership of the job and runs it when it renders, so the final start waits
    // until the window is drawing.
    window->scheduleRenderJob(new FinishVideoInitialization(this), QQuickWindow::BeforeSynchronizingStage);
    _initialized = true;
    qCDebug(VideoManagerLog) << "Video manager bound to the main window";
    // Forwarding may have been switched on before the receivers existed, so its state is applied
    // once more.
    _forwardEnableChanged();
}

void VideoManager::_finishInitialization()
{
    // A receiver that _initVideoReceiver() has already got running is stopped and started again by
    // this call.
    if (hasVideo()) {
        _restartAllVideos();
    } else {
        qCDebug(VideoManagerLog) << "Stream not enabled/configured";
    }
}

void VideoManager::_cleanupSinks()
{
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        // The pointer is saved and the receiver detached first, so that the receiver no longer
        // refers to the sink when it is released.
        void *sink = receiver->sink();
        receiver->setSink(nullptr);
        VideoManagerHooks::instance()->releaseVideoSink(sink);
    }
}

namespace {

QQuickItem *findStreamItem(QQuickWindow *window, const QString &name)
{
    if (auto *item = window->findChild<QQuickItem *>(name)) {
        return item;
    }
    // Items made by loaders hang below the item tree rather than the object tree.
    QList<QQuickItem *> pending{window->contentItem()};
    // New children join the end of the list, so the search goes level by level and the item
    // nearest the content item wins if a name occurs twice.
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name) {
            return item;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

} // namespace

void VideoManager::_initVideoReceiver(VideoReceiver *receiver, QQuickWindow *window)
{
    if (_videoReceivers.contains(receiver)) {
        qCWarning(VideoManagerLog) << "Receiver already initialized";
    }
    QQuickItem *widget = findStreamItem(window, receiver->name());
    // A missing item or sink is logged but the receiver is kept. Without a sink _onStartComplete()
    // does not start decoding, while recording remains possible.
    if (!widget) {
        qCCritical(VideoManagerLog) << "stream widget not found" << receiver->name();
    }
    receiver->setWidget(widget);
    void *sink = VideoManagerHooks::instance()->createVideoSink(receiver->widget(), receiver);
    if (!sink) {
        qCCritical(VideoManagerLog) << "createVideoSink() failed" << receiver->name();
    }
    receiver->setSink(sink);

    // The order matters: the signals are connected before a start can complete, and the address is
    // set before _startReceiver(), which refuses an empty one.
    _connectReceiver(receiver);
    (void)_updateSettings(receiver);
    _videoReceivers.append(receiver);

    if (_videoSettings->streamEnabled()->rawValue().toBool() && _videoSettings->streamConfigured()) {
        _startReceiver(receiver);
    }
}

// The manager is the context of each connection, so signals sent from another thread are handled
// on the manager's own thread, and the lambdas are dropped when the manager is destroyed.
void VideoManager::_connectReceiver(VideoReceiver *receiver)
{
    const QString name = receiver->name();
    (void)connect(receiver, &VideoReceiver::onStartComplete, this,
                  [this, receiver](VideoReceiver::STATUS status) { _onStartComplete(receiver, status); });
    (void)connect(receiver, &VideoReceiver::onStopComplete, this,
                  [this, receiver](VideoReceiver::STATUS status) { _onStopComplete(receiver, status); });
    (void)connect(receiver, &VideoReceiver::streamingChanged, this,
                  [this, receiver](bool active) { _onActiveChanged(receiver, "streaming", active); });
    (void)connect(receiver, &VideoReceiver::decodingChanged, this, [this, receiver](bool active) {
        if (active) {
            // Once a picture decodes, the remembered error is forgotten, so the same error is told
            // again if the stream fails later.
            _shownStreamErrors.remove(receiver->name());
        }
        _onActiveChanged(receiver, "decoding", active);
    });
    // Why a stream cannot be shown, told once until it shows again (the receiver retries every few seconds).
    (void)connect(receiver, &VideoReceiver::streamError, this, [this, receiver](const QString &reason) {
        // The address is part of the key: the same reason for a new address is a new message,
        // while a repeated attempt at the old one stays quiet.
        const QString told = receiver->uri() + QLatin1Char('\n') + reason;
        if (_shownStreamErrors.value(receiver->name()) == told) {
            return;
        }
        _shownStreamErrors.insert(receiver->name(), told);
        const QString shownReason = ZvtServiceUrls::redactedText(reason);
        qCWarning(VideoManagerLog) << "Video" << receiver->name() << "cannot be shown:" << shownReason;
        ZvtAppServices::instance()->showAppMessage(
            tr("The video from %1 cannot be shown: %2.").arg(loggedUri(receiver->uri()), shownReason));
    });
    // A forwarding start that failed switches forwarding off and says so: nothing would be forwarded.
    (void)connect(receiver, &VideoReceiver::onStartForwardingComplete, this, [this, receiver](VideoReceiver::STATUS status) {
        // Other results, such as success or a wrong state, pass without a message, and so do those
        // of the thermal receiver.
        if (!_isMainReceiver(receiver) || (status != VideoReceiver::STATUS_FAIL && status != VideoReceiver::STATUS_INVALID_URL
                                           && status != VideoReceiver::STATUS_NOT_IMPLEMENTED)) {
            return;
        }
        VideoForwardingHooks *forwarder = VideoForwardingHooks::instance();
        const QString reason = status == VideoReceiver::STATUS_NOT_IMPLEMENTED
                                   ? tr("this video receiver cannot forward")
                                   : tr("the forwarding pipeline could not be built for this address");
        qCWarning(VideoManagerLog) << "Forwarding to" << loggedUri(forwarder->forwardUri()) << "did not start:" << reason;
        ZvtAppServices::instance()->showAppMessage(
            tr("The video cannot be forwarded to %1: %2.").arg(loggedUri(forwarder->forwardUri()), reason));
        forwarder->forwardingFailed(reason);
    });
    (void)connect(receiver, &VideoReceiver::recordingChanged, this,
                  [this, receiver](bool active) { _onActiveChanged(receiver, "recording", active); });
    (void)connect(receiver, &VideoReceiver::recordingStarted, this, [this, receiver, name](const QString &filename) {
        qCDebug(VideoManagerLog) << "Video" << name << "recording started";
        if (_isMainReceiver(receiver)) {
            // The subtitles are laid out for the last size the main receiver reported; a size
            // change during the recording does not alter the running file.
            _subtitleWriter->startCapturingTelemetry(filename, _videoSize);
            // The file's first frame is written: what records it times the recording from here.
            emit recordingStarted(filename);
        }
    });
    (void)connect(receiver, &VideoReceiver::videoSizeChanged, this, [this, receiver, name](QSize size) {
        qCDebug(VideoManagerLog) << "Video" << name << "resized. New resolution:" << size.width() << "x"
                                 << size.height();
        if (_isMainReceiver(receiver)) {
            _videoSize = size;
            emit videoSizeChanged();
        }
    });
    (void)connect(receiver, &VideoReceiver::onTakeScreenshotComplete, this, [name](VideoReceiver::STATUS status) {
        if (status != VideoReceiver::STATUS_OK) {
            qCWarning(VideoManagerLog) << "Video" << name << "screenshot failed";
        } else {
            qCDebug(VideoManagerLog) << "Video" << name << "screenshot taken";
        }
    });
    (void)connect(receiver, &VideoReceiver::videoStreamInfoChanged, this, [this, receiver, name]() {
        // A lost stream record makes _updateAutoStream() return false, so losing it restarts
        // nothing from here.
        qCDebug(VideoManagerLog) << "Video" << name << "stream info:" << (receiver->videoStreamInfo() ? "received" : "lost");
        // The camera's stream is the receiver's address now: the receivers start on it.
        if (_updateAutoStream(receiver)) {
            _applySourceChange();
        }
    });
}

// A receiver counts as started only from this point, and decoding needs a started receiver. Where
// the outcome allows another try, the attempt is repeated through _restartVideo().
void VideoManager::_onStartComplete(VideoReceiver *receiver, VideoReceiver::STATUS status)
{
    qCDebug(VideoManagerLog) << "Video" << receiver->name() << "Start complete, status:" << statusName(status);
    switch (status) {
    case VideoReceiver::STATUS_OK:
        receiver->setStarted(true);
        if (receiver->sink()) {
            receiver->startDecoding(receiver->sink());
        }
        break;
    // Another try with the same state or address would end the same way, so the receiver waits for
    // a new start or a new address.
    case VideoReceiver::STATUS_INVALID_STATE:
    case VideoReceiver::STATUS_INVALID_URL:
        break;
    default:
        // started() is not set after a failed start, so _restartVideo() goes straight to the next
        // attempt, without the delay that follows a stop.
        if (!_stopRequested) {
            _restartVideo(receiver);
        }
        break;
    }
}

// The second half of a restart: unless a stop was requested or the address is invalid, a stopped
// receiver is started again, whether it was stopped on purpose or the stream broke off.
void VideoManager::_onStopComplete(VideoReceiver *receiver, VideoReceiver::STATUS status)
{
    qCDebug(VideoManagerLog) << "Stop complete" << receiver->name() << loggedUri(receiver->uri()) << ", status:"
                             << statusName(status);
    // Cleared before the early returns, because _startReceiver() refuses a receiver that still
    // counts as started.
    receiver->setStarted(false);
    if (status == VideoReceiver::STATUS_INVALID_URL) {
        qCDebug(VideoManagerLog) << "Invalid video URL. Not restarting";
        return;
    }
    if (_stopRequested) {
        qCDebug(VideoManagerLog) << "Video" << receiver->name() << "stopped on request";
        return;
    }
    // The receiver is the timer's context, so a receiver destroyed during the wait is not touched.
    QTimer::singleShot(ZvtTimerScale::ms(kRestartDelayMs), receiver, [this, receiver]() {
        // stopVideo() may have been called during the wait, so the flag is tested again.
        if (_stopRequested) {
            return;
        }
        qCDebug(VideoManagerLog) << "Restarting video receiver" << receiver->name() << loggedUri(receiver->uri());
        _startReceiver(receiver);
    });
}

void VideoManager::_onActiveChanged(VideoReceiver *receiver, const char *what, bool active)
{
    qCDebug(VideoManagerLog).noquote() << "Video" << receiver->name() << what << "changed, active:"
                                       << (active ? "yes" : "no");
    if (!_isMainReceiver(receiver)) {
        return;
    }
    // As a QByteArray the text is compared by content; comparing the bare pointers would depend on
    // how the literals are stored.
    const QByteArray kind(what);
    if (kind == "streaming") {
        _streaming = active;
        emit streamingChanged();
    } else if (kind == "decoding") {
        _decoding = active;
        // The callers pass "streaming", "decoding" or "recording", so the last branch stands for
        // recording. A new kind needs a branch of its own, or it would change the recording state.
        emit decodingChanged();
    } else {
        _recording = active;
        if (!active) {
            // The subtitle file is closed before recordingChanged() goes out, so a listener finds
            // it complete.
            _subtitleWriter->stopCapturingTelemetry();
        }
        emit recordingChanged();
    }
}

qint64 VideoManager::recordedMs() const
{
    for (const VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        if (_isMainReceiver(receiver)) {
            return receiver->recordedMs();
        }
    }
    // -1 tells "no main receiver" apart from a recording of zero length.
    return -1;
}

bool VideoManager::_isMainReceiver(const VideoReceiver *receiver) const
{
    // Any name other than the thermal one counts as main, so a receiver must be named before this
    // is asked. Null is neither.
    return receiver && receiver->name() != QLatin1String(thermalStreamName);
}

// A thermal stream playing on the main receiver is left out, so aspectRatio() then falls back to
// the setting and autoStreamConfigured() is false.
ZvtVideoStreamInfo *VideoManager::_mainStreamInfo() const
{
    for (VideoReceiver *receiver : _videoReceivers) {
        ZvtVideoStreamInfo *info = receiver ? receiver->videoStreamInfo() : nullptr;
        if (_isMainReceiver(receiver) && info && !info->isThermal()) {
            return info;
        }
    }
    return nullptr;
}

ZvtVideoStreamInfo *VideoManager::_thermalStreamInfo() const
{
    for (VideoReceiver *receiver : _videoReceivers) {
        ZvtVideoStreamInfo *info = receiver ? receiver->videoStreamInfo() : nullptr;
        if (receiver && !_isMainReceiver(receiver) && info && info->isThermal()) {
            return info;
        }
    }
    return nullptr;
}

bool VideoManager::uvcEnabled() const
{
    return UVCReceiver::enabled();
}

bool VideoManager::autoStreamConfigured() const
{
    ZvtVideoStreamInfo *info = _mainStreamInfo();
    // A stream record without an address does not count, as there would be nothing to play.
    return info && !info->uri().isEmpty();
}

bool VideoManager::hasThermal() const
{
    return _thermalStreamInfo() != nullptr;
}

bool VideoManager::hasVideo() const
{
    return _videoSettings->streamEnabled()->rawValue().toBool() && _videoSettings->streamConfigured();
}

bool VideoManager::isStreamSource() const
{
    if (streamSourceNames().contains(_videoSettings->videoSource()->rawValue().toString())) {
        return true;
    }
    return autoStreamConfigured();
}

bool VideoManager::isUvc() const
{
    // The id is kept by _updateUVC(), so this follows the last settings update and does not search
    // for a camera itself.
    return !_uvcVideoSourceID.isEmpty() && UVCReceiver::enabled() && hasVideo();
}

double VideoManager::aspectRatio() const
{
    // The camera knows the shape of its picture, so the user's setting is only the fallback.
    if (ZvtVideoStreamInfo *info = _mainStreamInfo()) {
        return info->aspectRatio();
    }
    return _videoSettings->aspectRatio()->rawValue().toDouble();
}

double VideoManager::hfov() const
{
    ZvtVideoStreamInfo *info = _mainStreamInfo();
    return info ? info->hfov() : 1.0;
}

double VideoManager::thermalAspectRatio() const
{
    ZvtVideoStreamInfo *info = _thermalStreamInfo();
    return info ? info->aspectRatio() : 1.0;
}

double VideoManager::thermalHfov() const
{
    if (ZvtVideoStreamInfo *info = _thermalStreamInfo()) {
        return info->hfov();
    }
    return _videoSettings->aspectRatio()->rawValue().toDouble();
}

QString VideoManager::deviceSourceUri(const QString &source)
{
    for (const DeviceSource &device : kDeviceSources) {
        if (source == QLatin1String(device.name)) {
            return QString::fromLatin1(device.uri);
        }
    }
    // _updateSettings() takes the empty result to mean that the source is not a device.
    return QString();
}

bool VideoManager::_updateVideoUri(VideoReceiver *receiver, const QString &uri)
{
    if (!receiver) {
        qCDebug(VideoManagerLog) << "VideoReceiver is NULL";
        return false;
    }
    // Qt treats a null and an empty string as equal, so the null test is what lets a first empty
    // address count as a change. After that, an equal address returns false and causes no restart.
    if (uri == receiver->uri() && !receiver->uri().isNull()) {
        return false;
    }
    qCDebug(VideoManagerLog) << "New Video URI" << loggedUri(uri);
    // A first empty URI is stored as an empty, not a null, string: it has been set.
    receiver->setUri(uri.isNull() ? QStringLiteral("") : uri);
    return true;
}

// Turns the camera's stream record into an address the receiver understands and reports whether
// that address is new. A false result covers both a missing record and an unchanged address.
bool VideoManager::_updateAutoStream(VideoReceiver *receiver)
{
    ZvtVideoStreamInfo *info = receiver ? receiver->videoStreamInfo() : nullptr;
    if (!info) {
        return false;
    }
    const QString infoUri = info->uri();
    qCDebug(VideoManagerLog) << QStringLiteral("Configure stream (%1):").arg(receiver->name()) << loggedUri(infoUri);

    // The camera's stream plays while the camera is there; the user's source settings are left as they are.
    QString uri = infoUri;
    switch (info->type()) {
    case 0:
    case 2:
        break;
    case 1:
        if (info->encoding() == 2) {
            if (!infoUri.contains(QLatin1String("udp265://"))) {
                uri = QStringLiteral("udp265://0.0.0.0:%1").arg(infoUri);
            }
        } else if (!infoUri.contains(QLatin1String("udp://"))) {
            uri = QStringLiteral("udp://0.0.0.0:%1").arg(infoUri);
        }
        break;
    case 3:
        if (!infoUri.contains(QLatin1String("mpegts://"))) {
            uri = QStringLiteral("mpegts://0.0.0.0:%1").arg(infoUri);
        }
        break;
    default:
        qCWarning(VideoManagerLog) << "Unknown VIDEO_STREAM_TYPE" << info->type();
        // The empty address keeps _startReceiver() from trying a stream of unknown kind.
        uri = QStringLiteral("");
        break;
    }

    const bool changed = _updateVideoUri(receiver, uri);
    if (changed) {
        // init() connects this signal to _videoSourceChanged(), which leads back here during the
        // emit. The address is already stored by then, so the second pass finds nothing new and
        // the recursion ends.
        emit autoStreamConfiguredChanged();
    }
    return changed;
}

// A UVC camera is selected only when UVC is enabled, video is configured and the source is not a
// network stream; otherwise the id is emptied. The result tells whether the selection changed.
bool VideoManager::_updateUVC(VideoReceiver *receiver)
{
    Q_UNUSED(receiver)
    const QString id = (UVCReceiver::enabled() && hasVideo() && !isStreamSource()) ? UVCReceiver::getSourceId()
                                                                                    : QString();
    if (id == _uvcVideoSourceID) {
        return false;
    }
    qCDebug(VideoManagerLog) << "UVC changed from [" << _uvcVideoSourceID << "] to [" << id << "]";
    _uvcVideoSourceID = id;
    if (!id.isEmpty()) {
        // Permission matters only once a camera is selected, so clearing the id does not ask for
        // it.
        UVCReceiver::checkPermission();
    }
    emit uvcVideoSourceIDChanged();
    emit isUvcChanged();
    return true;
}

// Brings one receiver in line with the settings and returns true if something changed that calls
// for a restart. It starts and stops nothing itself, so the caller can update all receivers first
// and restart them once.
bool VideoManager::_updateSettings(VideoReceiver *receiver)
{
    if (!receiver) {
        qCDebug(VideoManagerLog) << "VideoReceiver is NULL";
        return false;
    }
    bool changed = false;
    const bool lowLatency = _videoSettings->lowLatencyMode()->rawValue().toBool();
    if (lowLatency != receiver->lowLatency()) {
        receiver->setLowLatency(lowLatency);
        changed = true;
    }
    // The thermal receiver has no address among the user's settings; it gets one from its stream
    // record, through the videoStreamInfoChanged handler.
    if (!_isMainReceiver(receiver)) {
        return changed;
    }
    // The |= operator evaluates its right side even when changed is already true; a
    // short-circuiting || would skip the update.
    changed |= _updateUVC(receiver);
    changed |= _updateAutoStream(receiver);
    // While the camera offers a stream its address is the one shown; the user's addresses stay for later.
    if (receiver->videoStreamInfo()) {
        return changed;
    }

    const QString source = _videoSettings->videoSource()->rawValue().toString();
    const QString udpUrl = _videoSettings->udpUrl()->rawValue().toString();
    QString uri;
    if (source == QLatin1String(VideoSettings::udp264VideoSourceText)) {
        uri = QStringLiteral("udp://%1").arg(udpUrl);
    } else if (source == QLatin1String(VideoSettings::udp265VideoSourceText)) {
        uri = QStringLiteral("udp265://%1").arg(udpUrl);
    } else if (source == QLatin1String(VideoSettings::mpegtsVideoSourceText)) {
        uri = QStringLiteral("mpegts://%1").arg(udpUrl);
    } else if (source == QLatin1String(VideoSettings::rtspVideoSourceText)) {
        uri = _videoSettings->rtspUrl()->rawValue().toString();
    } else if (source == QLatin1String(VideoSettings::tcpVideoSourceText)) {
        uri = QStringLiteral("tcp://%1").arg(_videoSettings->tcpUrl()->rawValue().toString());
    } else if (!deviceSourceUri(source).isEmpty()) {
        uri = deviceSourceUri(source);
    } else if (source == QLatin1String(VideoSettings::disabledVideoSourceText)
               || source == QLatin1String("No Video Available")) {
        uri = QStringLiteral("");
    } else {
        uri = QStringLiteral("");
        // The name of a UVC camera is expected to end up here, since it has no stream address;
        // only other unknown names are reported.
        if (!isUvc()) {
            qCCritical(VideoManagerLog).noquote()
                << "Video source URI \"" + source + "\" is not supported. Please add support!";
        }
    }
    changed |= _updateVideoUri(receiver, uri);
    return changed;
}

ZvtCameraManager *VideoManager::_cameraManager(Vehicle *vehicle)
{
    return vehicle ? qobject_cast<ZvtCameraManager *>(vehicle->cameraManager()) : nullptr;
}

ZvtVideoStreamInfo *VideoManager::_cameraStreamInfo(const VideoReceiver *receiver) const
{
    ZvtCameraManager *manager = _cameraManager(_activeVehicle);
    if (!manager || !receiver) {
        return nullptr;
    }
    // The thermal receiver follows the camera manager's thermal stream; the main one follows
    // whichever stream is current.
    return receiver->name() == QLatin1String(thermalStreamName) ? manager->thermalStreamInstance()
                                                                 : manager->currentStreamInstance();
}

void VideoManager::_updateStreamInfo(VideoReceiver *receiver)
{
    ZvtVideoStreamInfo *info = _cameraStreamInfo(receiver);
    // Setting the record only when it differs avoids handling the same stream as a new one.
    if (receiver && info != receiver->videoStreamInfo()) {
        receiver->setVideoStreamInfo(info);
    }
}

void VideoManager::_videoSourceChanged()
{
    bool changed = false;
    // All receivers are updated before anything restarts, so several changes together lead to one
    // call of _applySourceChange().
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        _updateStreamInfo(receiver);
        changed |= _updateSettings(receiver);
    }
    if (changed) {
        _applySourceChange();
    }
}

void VideoManager::_applySourceChange()
{
    // A new source overrides an earlier stopVideo(); with the flag still set, _onStopComplete()
    // would not bring the receivers back.
    _stopRequested = false;
    emit hasVideoChanged();
    emit isStreamSourceChanged();
    emit isAutoStreamChanged();
    if (hasVideo()) {
        _restartAllVideos();
    } else {
        _stopAllVideos();
    }
    qCDebug(VideoManagerLog) << "New Video Source:" << _videoSettings->videoSource()->rawValue().toString();
}

// Moves the connections and stream records from the old vehicle to the new one. The old camera is
// told to stop streaming before the new one resumes, and the new records are read last, when the
// new vehicle is already stored.
void VideoManager::_setActiveVehicle(Vehicle *vehicle)
{
    qCDebug(VideoManagerLog) << Q_FUNC_INFO << "new vehicle" << vehicle << "old active vehicle" << _activeVehicle.data();
    // A vehicle that has been destroyed reads as null here, and Qt has then removed its
    // connections itself.
    if (_activeVehicle) {
        (void)disconnect(_activeVehicle->vehicleLinkManager(), &VehicleLinkManager::communicationLostChanged, this,
                         &VideoManager::_communicationLostChanged);
        (void)disconnect(_activeVehicle, &Vehicle::cameraManagerChanged, this, &VideoManager::_videoSourceChanged);
        if (ZvtCameraManager *manager = _cameraManager(_activeVehicle)) {
            if (MavlinkCameraControl *camera = manager->currentCameraInstance()) {
                camera->stopStream();
            }
            (void)disconnect(manager, &ZvtCameraManager::streamChanged, this, &VideoManager::_videoSourceChanged);
        }
    }
    // The stream records belong to the old vehicle's cameras: never keep them past it.
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        if (receiver) {
            receiver->setVideoStreamInfo(nullptr);
        }
    }
    _activeVehicle = vehicle;
    // Without a vehicle only full screen ends here; the receivers are not stopped by this method
    // and keep their addresses.
    if (!vehicle) {
        setFullScreen(false);
        return;
    }
    // A new vehicle cancels an earlier stop request, so its stream can start.
    _stopRequested = false;
    (void)connect(vehicle->vehicleLinkManager(), &VehicleLinkManager::communicationLostChanged, this,
                  &VideoManager::_communicationLostChanged);
    (void)connect(vehicle, &Vehicle::cameraManagerChanged, this, &VideoManager::_videoSourceChanged);
    if (ZvtCameraManager *manager = _cameraManager(vehicle)) {
        (void)connect(manager, &ZvtCameraManager::streamChanged, this, &VideoManager::_videoSourceChanged);
        if (MavlinkCameraControl *camera = manager->currentCameraInstance()) {
            camera->resumeStream();
        }
    }
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        // _cameraStreamInfo() reads _activeVehicle, so this has to come after the new vehicle is
        // stored.
        _updateStreamInfo(receiver);
    }
}

void VideoManager::_communicationLostChanged(bool communicationLost)
{
    // Only the loss is acted on: when contact returns, full screen stays off until it is asked for
    // again.
    if (communicationLost && _fullScreen) {
        _fullScreen = false;
        emit fullScreenChanged();
    }
}

void VideoManager::setFullScreen(bool on)
{
    // Full screen needs a vehicle in contact. A refused request becomes "off", so it also ends a
    // full screen that is still on.
    if (on && (!_activeVehicle || _activeVehicle->vehicleLinkManager()->communicationLost())) {
        on = false;
    }
    if (on != _fullScreen) {
        _fullScreen = on;
        emit fullScreenChanged();
    }
}

// Asks for a start only; success or failure arrives in _onStartComplete(). The early returns make
// it harmless to call for a running receiver or one without an address.
void VideoManager::_startReceiver(VideoReceiver *receiver)
{
    if (!receiver) {
        qCDebug(VideoManagerLog) << "VideoReceiver is NULL";
        return;
    }
    if (receiver->started()) {
        qCDebug(VideoManagerLog) << "VideoReceiver is already started" << receiver->name();
        return;
    }
    // This also ends the delayed restart after the source was disabled, as the address is empty by
    // then.
    if (receiver->uri().isEmpty()) {
        qCDebug(VideoManagerLog) << "VideoUri is NULL" << receiver->name();
        return;
    }
    uint32_t timeout = kDefaultStartTimeoutSeconds;
    const ZvtVideoStreamInfo *info = receiver->videoStreamInfo();
    // The camera's stream type decides when there is a record, because the user's source setting
    // may name something else meanwhile. RTSP takes its timeout from the settings; the others use
    // 3 seconds.
    const bool rtsp = info ? info->type() == 0
                           : _videoSettings->videoSource()->rawValue().toString() == QLatin1String(VideoSettings::rtspVideoSourceText);
    if (rtsp) {
        timeout = _videoSettings->rtspTimeout()->rawValue().toUInt();
    }
    receiver->start(timeout);
}

// The first half of a restart: a running receiver is only stopped here and _onStopComplete()
// starts it again. An idle one has no stop to wait for and is started at once.
void VideoManager::_restartVideo(VideoReceiver *receiver)
{
    if (!receiver) {
        qCDebug(VideoManagerLog) << "VideoReceiver is NULL";
        return;
    }
    qCDebug(VideoManagerLog) << "Restart video receiver" << receiver->name();
    if (receiver->started()) {
        receiver->stop();
    } else {
        _startReceiver(receiver);
    }
}

void VideoManager::_restartAllVideos()
{
    // Cleared before the receivers are stopped, since their stop completion reads the flag to
    // decide whether to start again.
    _stopRequested = false;
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        _restartVideo(receiver);
    }
}

void VideoManager::_stopAllVideos()
{
    // Forwarding ends first, while the receivers it runs on are still there.
    stopForwarding();
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        if (!receiver) {
            qCDebug(VideoManagerLog) << "VideoReceiver is NULL";
        } else if (receiver->started()) {
            receiver->stop();
        }
    }
}

void VideoManager::startVideo()
{
    if (hasVideo()) {
        // Running receivers are restarted as well, and an earlier stop request is cleared on the
        // way.
        _restartAllVideos();
    } else {
        qCDebug(VideoManagerLog) << "Stream not enabled/configured";
    }
}

void VideoManager::stopVideo()
{
    // Stays stopped until video is started again, the source changes or a vehicle becomes active.
    _stopRequested = true;
    // The flag has to be set before this call: a stop that completes at once would otherwise
    // schedule a restart.
    _stopAllVideos();
}

// Forwards the main stream only, and only from a receiver that is already running; a receiver that
// is not started is passed over without a later retry from here.
void VideoManager::startForwarding(const QString &uri)
{
    if (!VideoForwardingHooks::instance()->forwardEnabled()) {
        return;
    }
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        if (!_isMainReceiver(receiver)) {
            continue;
        }
        if (!receiver->started()) {
            qCDebug(VideoManagerLog) << "Video receiver is not ready.";
            continue;
        }
        if (uri.isEmpty()) {
            qCWarning(VideoManagerLog) << "Could not forward video, URI is empty";
            break;
        }
        receiver->startForwarding(uri);
    }
}

void VideoManager::stopForwarding()
{
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        receiver->stopForwarding();
    }
}

void VideoManager::_forwardEnableChanged()
{
    VideoForwardingHooks *forwarder = VideoForwardingHooks::instance();
    if (forwarder->forwardEnabled()) {
        startForwarding(forwarder->forwardUri());
    } else {
        stopForwarding();
    }
}

QStringList VideoManager::videoFileExtensions()
{
    // The order is that of VideoReceiver's file formats, because startRecording() uses the format
    // number as index: 0 gives "mkv" and 2 gives "mp4". removeOldVideos() deletes only files with
    // these extensions.
    return {QStringLiteral("mkv"), QStringLiteral("mov"), QStringLiteral("mp4")};
}

void VideoManager::startRecording(const QString &videoFile)
{
    const int format = _videoSettings->recordingFormat()->rawValue().toInt();
    // The number comes from a stored setting and later indexes the list of extensions, so it must
    // be in range before that.
    if (format < VideoReceiver::FILE_FORMAT_MIN || format > VideoReceiver::FILE_FORMAT_MAX) {
        ZvtAppServices::instance()->showAppMessage(tr("Invalid video format defined."));
        return;
    }
    // Runs before the new file is created, so the recording about to start is not among the files
    // that may be deleted.
    _cleanupOldVideos();

    const QString dir = SettingsManager::instance()->appSettings()->videoSavePath();
    if (dir.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Unabled to record video. Video save path must be specified in Settings."));
        return;
    }
    const QFileInfo dirInfo(dir);
    if (!dirInfo.isDir() || !dirInfo.isWritable()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Unable to record video. The video save path %1 is not a writable directory.").arg(dir));
        return;
    }

    // A given name is a bare base name; the save path and the extension are added below.
    const QString base = videoFile.isEmpty() ? nowText("yyyy-MM-dd_hh.mm.ss") : videoFile;
    const QString extension = videoFileExtensions().at(format);
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        if (!receiver->started()) {
            qCDebug(VideoManagerLog) << "Video receiver is not ready.";
            continue;
        }
        // The main stream gets the plain name, "flight.mkv" for the base "flight". Another
        // receiver's name goes between base and extension, so that two recordings started together
        // do not write to one file.
        const QString middle = receiver->name() == QLatin1String(mainStreamName) ? QString() : receiver->name() + ".";
        receiver->startRecording(dir + "/" + base + "." + middle + extension, VideoReceiver::FILE_FORMAT(format));
    }
}

void VideoManager::stopRecording()
{
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        receiver->stopRecording();
    }
}

void VideoManager::_cleanupOldVideos()
{
    if (!_videoSettings->enableStorageLimit()->rawValue().toBool()) {
        return;
    }
    const QString dir = SettingsManager::instance()->appSettings()->videoSavePath();
    if (dir.isEmpty()) {
        return;
    }
    // Widened before multiplying, because a setting of 4096 would make 4294967296 bytes, one more
    // than 32 bits can hold.
    const quint64 limit = quint64(_videoSettings->maxVideoSize()->rawValue().toUInt()) * 1024 * 1024;
    (void)removeOldVideos(dir, limit);
}

// Deletes the oldest videos until the rest is below the limit and returns how many it went
// through. With a limit of 100 and sizes 40, 50 and 30 from newest to oldest, the total of 120
// drops to 90 after one file. A total equal to the limit still removes one, and a limit of 0 goes
// through the whole list.
int VideoManager::removeOldVideos(const QString &dir, quint64 limitBytes)
{
    QStringList filters;
    for (const QString &extension : videoFileExtensions()) {
        filters << QStringLiteral("*.") + extension;
    }
    QDir videoDir(dir);
    videoDir.setNameFilters(filters);
    videoDir.setFilter(QDir::Files | QDir::Readable | QDir::Writable | QDir::NoSymLinks);
    // Sorts the newest first, which is why takeLast() below yields the oldest.
    videoDir.setSorting(QDir::Time);
    QFileInfoList files = videoDir.entryInfoList();
    if (files.isEmpty()) {
        return 0;
    }
    quint64 total = 0;
    for (const QFileInfo &file : std::as_const(files)) {
        total += quint64(file.size());
    }
    int removed = 0;
    while (total >= limitBytes && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        qCDebug(VideoManagerLog) << "Removing old video file:" << oldest.filePath();
        (void)QFile::remove(oldest.filePath());
        // The size may have changed since it was summed; qMin() keeps the unsigned total from
        // wrapping round to a huge number and the loop from deleting on.
        total -= qMin(total, quint64(oldest.size()));
        ++removed;
    }
    return removed;
}

void VideoManager::grabImage(const QString &imageFile)
{
    if (imageFile.isEmpty()) {
        const QString dir = SettingsManager::instance()->appSettings()->photoSavePath();
        if (dir.isEmpty()) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Unable to take a screenshot. Photo save path must be specified in Settings."));
            return;
        }
        // The milliseconds keep two pictures taken within one second from sharing a name.
        _imageFile = dir + "/" + nowText("yyyy-MM-dd_hh.mm.ss.zzz") + ".jpg";
    } else {
        _imageFile = imageFile;
    }
    // Sent before the receivers are asked, so a listener knows the path before the picture is
    // written and must not expect the file to exist yet.
    emit imageFileChanged(_imageFile);
    for (VideoReceiver *receiver : std::as_const(_videoReceivers)) {
        receiver->takeScreenshot(_imageFile);
    }
}
