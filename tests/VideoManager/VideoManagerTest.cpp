// The video manager's rules with scripted receivers: the URI and start time-out of every source, restarts after
// stops and failed starts, a requested stop that holds, the thermal stream, full screen with and without a
// vehicle, recording names and refusals, the storage clean-up, screenshots and subtitles.
#include "AppSettings.h"
#include "FactValueGrid.h"
#include "FlyViewSettings.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "VideoForwardingHooks.h"
#include "VideoManager.h"
#include "VideoManagerTestSupport.h"
#include "VideoSettings.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using ScriptedVideo::ScriptedHooks;
using ScriptedVideo::ScriptedReceiver;

class VideoManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sources_data();
    void sources();
    void restarts_data();
    void restarts();
    void requestedStopHolds();
    void streamDisabled();
    void fullScreen();
    void streamErrorToldOnce();
    void streamErrorHidesPassword_data();
    void streamErrorHidesPassword();
    void failedForwardingSaysSo_data();
    void failedForwardingSaysSo();
    void recording_data();
    void recording();
    void storageLimit_data();
    void storageLimit();
    void screenshots();
    void subtitles();
    void subtitleClockWithoutVehicle();
    void usbCamera();

private:
    /// A manager bound to the window, with the video settings of the row given before.
    VideoManager *_makeManager();
    ScriptedReceiver *_main() const { return _hooks->receivers.value(0); }
    ScriptedReceiver *_thermal() const { return _hooks->receivers.value(1); }
    VideoSettings *_video() const { return SettingsManager::instance()->videoSettings(); }
    AppSettings *_app() const { return SettingsManager::instance()->appSettings(); }
    void _setSource(const QString &source, bool enabled = true);
    static ZvtTestApplication *_testApp() { return static_cast<ZvtTestApplication *>(qApp); }

    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<ScriptedHooks> _hooks;
    std::unique_ptr<VideoManager> _manager;
    QTemporaryDir _saveDir;
};

void VideoManagerTest::initTestCase()
{
    VehicleTest::initStation();
    _window = std::make_unique<QQuickWindow>();
    for (const char *name : {VideoManager::mainStreamName, VideoManager::thermalStreamName}) {
        auto *item = new QQuickItem(_window->contentItem());
        item->setObjectName(QString::fromLatin1(name));
    }
    QVERIFY(_saveDir.isValid());
}

void VideoManagerTest::init()
{
    _hooks = std::make_unique<ScriptedHooks>();
    _app()->savePath()->setRawValue(_saveDir.path());
    _video()->enableStorageLimit()->setRawValue(false);
    _video()->recordingFormat()->setRawValue(0);
    _video()->udpUrl()->setRawValue(QStringLiteral("0.0.0.0:5600"));
    _testApp()->clearAppMessages();
}

void VideoManagerTest::cleanup()
{
    _manager.reset();
    _hooks.reset();
}

void VideoManagerTest::_setSource(const QString &source, bool enabled)
{
    _video()->streamEnabled()->setRawValue(enabled);
    _video()->videoSource()->setRawValue(source);
}

VideoManager *VideoManagerTest::_makeManager()
{
    _manager = std::make_unique<VideoManager>();
    _manager->init(_window.get());
    return _manager.get();
}

void VideoManagerTest::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("timeout");

    QTest::newRow("udp h.264, default address") << "UDP h.264 Video Stream" << "udpUrl" << "0.0.0.0:5600" << true
                                                << "udp://0.0.0.0:5600" << 3;
    QTest::newRow("udp h.265") << "UDP h.265 Video Stream" << "udpUrl" << "127.0.0.1:5611" << true
                               << "udp265://127.0.0.1:5611" << 3;
    QTest::newRow("mpeg-ts") << "MPEG-TS Video Stream" << "udpUrl" << "127.0.0.1:5612" << true
                             << "mpegts://127.0.0.1:5612" << 3;
    QTest::newRow("rtsp, its own time-out") << "RTSP Video Stream" << "rtspUrl" << "rtsp://127.0.0.1:5613/live"
                                            << true << "rtsp://127.0.0.1:5613/live" << 8;
    QTest::newRow("tcp") << "TCP-MPEG2 Video Stream" << "tcpUrl" << "127.0.0.1:5614" << true
                         << "tcp://127.0.0.1:5614" << 3;
    // Device sources: their fixed addresses, never started here.
    QTest::newRow("parrot") << "Parrot Discovery" << "" << "" << false << "udp://0.0.0.0:8888" << -1;
    QTest::newRow("herelink hotspot") << "Herelink Hotspot" << "" << "" << false
                                      << "rtsp://192.168.43.1:8554/fpv_stream" << -1;
    QTest::newRow("rtsp named in lower case") << "rtsp video stream" << "" << "" << true << "" << -1;
    QTest::newRow("disabled") << "Video Stream Disabled" << "" << "" << true << "" << -1;
}

void VideoManagerTest::sources()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QFETCH(QString, source);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QFETCH(QString, uri);
    QFETCH(int, timeout);

    if (!setting.isEmpty()) {
        _video()->property(setting.toLatin1().constData()).value<Fact *>()->setRawValue(value);
    }
    _setSource(source, enabled);
    const bool unsupported = source == QLatin1String("rtsp video stream");
    if (unsupported) {
        QTest::ignoreMessage(QtCriticalMsg,
                             "Video source URI \"rtsp video stream\" is not supported. Please add support!");
    }
    VideoManager *manager = _makeManager();
    QCOMPARE(_hooks->receivers.size(), 2);
    QCOMPARE(_main()->name(), QStringLiteral("videoContent"));
    QCOMPARE(_main()->uri(), uri);
    QCOMPARE(_main()->starts, timeout < 0 ? QList<uint32_t>{} : QList<uint32_t>{uint32_t(timeout)});
    QCOMPARE(_main()->started(), timeout >= 0);
    QCOMPARE(manager->isStreamSource(), !unsupported && source != QLatin1String("Video Stream Disabled"));
    // The thermal stream has no URI of the settings and never starts.
    QVERIFY(_thermal()->uri().isEmpty());
    QVERIFY(_thermal()->starts.isEmpty());

    // Disabling the source stops the stream, and nothing restarts it.
    if (timeout >= 0) {
        _video()->videoSource()->setRawValue(QStringLiteral("Video Stream Disabled"));
        QCOMPARE(_main()->stops, 1);
        QCOMPARE(_main()->uri(), QString());
        ScriptedVideo::passTimers(ZvtTimerScale::ms(1000));
        QCOMPARE(_main()->starts.size(), 1);
        QVERIFY(!manager->hasVideo());
    }
}

void VideoManagerTest::restarts_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("starts");

    enum { Stop, Start };
    QTest::newRow("stop ok: restarted a second later") << int(Stop) << int(VideoReceiver::STATUS_OK) << 2;
    QTest::newRow("stop failed: restarted") << int(Stop) << int(VideoReceiver::STATUS_FAIL) << 2;
    QTest::newRow("stop invalid url: not restarted") << int(Stop) << int(VideoReceiver::STATUS_INVALID_URL) << 1;
    QTest::newRow("start failed: retried at once") << int(Start) << int(VideoReceiver::STATUS_FAIL) << 2;
    QTest::newRow("start not implemented: retried") << int(Start) << int(VideoReceiver::STATUS_NOT_IMPLEMENTED) << 2;
    QTest::newRow("start invalid url: not retried") << int(Start) << int(VideoReceiver::STATUS_INVALID_URL) << 1;
    QTest::newRow("start invalid state: not retried") << int(Start) << int(VideoReceiver::STATUS_INVALID_STATE) << 1;
}

void VideoManagerTest::restarts()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QFETCH(int, event);
    QFETCH(int, status);
    QFETCH(int, starts);

    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    if (event == 1) {
        // The main receiver (made first) answers its first start with the row's status.
        struct FirstAnswer : ScriptedHooks
        {
            VideoReceiver::STATUS answer = VideoReceiver::STATUS_OK;
            VideoReceiver *createVideoReceiver(QObject *parent) override
            {
                auto *receiver = static_cast<ScriptedReceiver *>(ScriptedHooks::createVideoReceiver(parent));
                if (receivers.size() == 1) {
                    receiver->startAnswers = {answer};
                }
                return receiver;
            }
        };
        auto hooks = std::make_unique<FirstAnswer>();
        hooks->answer = VideoReceiver::STATUS(status);
        _hooks = std::move(hooks);
    }
    _manager = std::make_unique<VideoManager>();
    _manager->init(_window.get());
    ScriptedReceiver *receiver = _main();
    QVERIFY(receiver);
    if (event == 0) {
        QCOMPARE(receiver->starts.size(), 1);
        // The receiver's own watchdog stops it.
        emit receiver->onStopComplete(VideoReceiver::STATUS(status));
        QVERIFY(!receiver->started());
        QCOMPARE(receiver->starts.size(), 1);
    }
    ScriptedVideo::passTimers(ZvtTimerScale::ms(1000));
    QCOMPARE(receiver->starts.size(), starts);
    QCOMPARE(receiver->started(), starts == 2 || status == VideoReceiver::STATUS_OK);
}

void VideoManagerTest::requestedStopHolds()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    VideoManager *manager = _makeManager();
    ScriptedReceiver *receiver = _main();
    QCOMPARE(receiver->starts.size(), 1);

    // The user's stop (and the disarm rule's) keeps the video stopped.
    manager->stopVideo();
    QCOMPARE(receiver->stops, 1);
    ScriptedVideo::passTimers(ZvtTimerScale::ms(1000) * 2);
    QCOMPARE(receiver->starts.size(), 1);
    QVERIFY(!receiver->started());

    // Starting the video again, or a new source, lifts it.
    manager->startVideo();
    QCOMPARE(receiver->starts.size(), 2);
    manager->stopVideo();
    _video()->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:5621"));
    QCOMPARE(receiver->uri(), QStringLiteral("udp://127.0.0.1:5621"));
    QCOMPARE(receiver->starts.size(), 3);

    // A restart stops first and starts a second later.
    manager->startVideo();
    QCOMPARE(receiver->stops, 3);
    QTRY_COMPARE_WITH_TIMEOUT(receiver->starts.size(), 4, ZvtTimerScale::ms(1000) + ZvtTest::scaledMs(5000));
}

void VideoManagerTest::streamDisabled()
{
    _setSource(QStringLiteral("UDP h.264 Video Stream"), false);
    ZvtTest::MessageLog log(QStringLiteral("zvt.videomanager.videomanager"));
    VideoManager *manager = _makeManager();
    QCOMPARE(_hooks->receivers.size(), 2);
    QCOMPARE(_main()->uri(), QStringLiteral("udp://0.0.0.0:5600"));
    QVERIFY(_main()->starts.isEmpty());
    QVERIFY(_thermal()->starts.isEmpty());
    QVERIFY(!manager->hasVideo());
    manager->startVideo();
    QVERIFY(_main()->starts.isEmpty());
    QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("Stream not enabled/configured")).size(), 1);

    // Without a stream information the fallbacks differ: the aspect ratio setting, and 1.0 for the field of view.
    QCOMPARE(manager->hfov(), 1.0);
    QCOMPARE(manager->thermalHfov(), _video()->aspectRatio()->rawValue().toDouble());
    QCOMPARE(manager->aspectRatio(), _video()->aspectRatio()->rawValue().toDouble());
    QCOMPARE(manager->thermalAspectRatio(), 1.0);

    // The sinks go back at shut-down.
    manager->_cleanupSinks();
    QCOMPARE(_hooks->released.size(), 2);
    QVERIFY(!_main()->sink());
}

// A stream that cannot be shown is told once, not at every retry, and again once it showed in between.
void VideoManagerTest::streamErrorToldOnce()
{
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    (void)_makeManager();
    _testApp()->clearAppMessages();
    const QString reason = QStringLiteral("its picture format is not supported for display");
    const auto told = [this]() {
        int n = 0;
        for (const auto &message : _testApp()->appMessages()) {
            n += message.second.contains(QStringLiteral("cannot be shown: its picture format")) ? 1 : 0;
        }
        return n;
    };
    emit _main()->streamError(reason);
    emit _main()->streamError(reason);
    QCOMPARE(told(), 1);
    QVERIFY(_testApp()->appMessages().last().second.contains(_main()->uri()));
    emit _main()->decodingChanged(true);
    emit _main()->decodingChanged(false);
    emit _main()->streamError(reason);
    QCOMPARE(told(), 2);
}

// The address of a stream that cannot be shown, and a reason that repeats it, lose their password on screen and
// in the log.
void VideoManagerTest::streamErrorHidesPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shownAddress");
    QTest::addColumn<QStringList>("secrets");
    QTest::newRow("password") << "rtsp://pilot:s3cret@127.0.0.1:8554/cam" << "rtsp://pilot:***@127.0.0.1:8554/cam"
                              << QStringList{"s3cret"};
    QTest::newRow("raw @ in the password") << "rtsp://pilot:s3c@ret77@127.0.0.1:8554/cam"
                                           << "rtsp://pilot:***@127.0.0.1:8554/cam" << QStringList{"s3c", "ret77"};
    QTest::newRow("password in the query") << "rtsp://127.0.0.1:8554/cam?user=pilot&password=hunter22"
                                           << "rtsp://127.0.0.1:8554/cam?user=pilot&password=***" << QStringList{"hunter22"};
}

void VideoManagerTest::streamErrorHidesPassword()
{
    QFETCH(QString, address);
    QFETCH(QString, shownAddress);
    QFETCH(QStringList, secrets);
    _video()->rtspUrl()->setRawValue(address);
    _setSource(QStringLiteral("RTSP Video Stream"));
    (void)_makeManager();
    QCOMPARE(_main()->uri(), address);
    _testApp()->clearAppMessages();
    ZvtTest::MessageLog log;
    emit _main()->streamError(QStringLiteral("Could not open %1").arg(address));
    QCOMPARE(_testApp()->appMessages().size(), 1);
    const QString shown = _testApp()->appMessages().last().second;
    QVERIFY2(shown.contains(shownAddress + QStringLiteral(" cannot be shown")), qPrintable(shown));
    QVERIFY(!log.messages().isEmpty());
    for (const QString &secret : secrets) {
        QVERIFY2(!shown.contains(secret), qPrintable(shown));
        QVERIFY2(!log.messages().join('\n').contains(secret), qPrintable(log.messages().join('\n')));
    }
    _video()->rtspUrl()->setRawValue(QString());
}

namespace {

// Forwarding switched on for an address with a password; what the video manager says back is kept.
class ForwardingOn : public VideoForwardingHooks
{
public:
    ForwardingOn() { setInstance(this); }
    ~ForwardingOn() override { unregister(this); }
    bool forwardEnabled() const override { return enabled; }
    QString forwardUri() const override { return uri; }
    void forwardingFailed(const QString &reason) override
    {
        failures.append(reason);
        enabled = false;
    }
    bool enabled = false;
    QString uri = QStringLiteral("rtmps://pilot:s3cret@127.0.0.1:1935/live");
    QStringList failures;
};

} // namespace

void VideoManagerTest::failedForwardingSaysSo_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shownAddress"); // empty: nothing told
    const QString password = QStringLiteral("rtmps://pilot:s3cret@127.0.0.1:1935/live");
    QTest::newRow("started") << int(VideoReceiver::STATUS_OK) << password << QString();
    QTest::newRow("failed") << int(VideoReceiver::STATUS_FAIL) << password << "rtmps://pilot:***@127.0.0.1:1935/live";
    QTest::newRow("not implemented") << int(VideoReceiver::STATUS_NOT_IMPLEMENTED) << password
                                     << "rtmps://pilot:***@127.0.0.1:1935/live";
    QTest::newRow("stream key") << int(VideoReceiver::STATUS_FAIL) << "rtmp://127.0.0.1:1935/live/s3cret-key"
                                << "rtmp://127.0.0.1:1935/live/***";
}

// A forwarding start that fails switches forwarding off and says so, without the address's password or stream key.
void VideoManagerTest::failedForwardingSaysSo()
{
    QFETCH(int, answer);
    QFETCH(QString, address);
    QFETCH(QString, shownAddress);
    const bool told = !shownAddress.isEmpty();
    ForwardingOn forwarding;
    forwarding.uri = address;
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    VideoManager *manager = _makeManager();
    _main()->forwardAnswer = static_cast<VideoReceiver::STATUS>(answer);
    QTRY_VERIFY(_main()->started());
    _testApp()->clearAppMessages();
    ZvtTest::MessageLog log;
    forwarding.enabled = true;
    manager->startForwarding(forwarding.forwardUri());
    QCOMPARE(_main()->forwards.size(), 1);
    QCOMPARE(forwarding.failures.size(), told ? 1 : 0);
    QCOMPARE(forwarding.enabled, !told);
    QCOMPARE(_testApp()->appMessages().size(), told ? 1 : 0);
    if (told) {
        const QString shown = _testApp()->appMessages().last().second;
        QVERIFY2(shown.startsWith(QStringLiteral("The video cannot be forwarded to %1: ").arg(shownAddress)), qPrintable(shown));
        QVERIFY(shown.contains(forwarding.failures.first()));
        QVERIFY2(!log.messages().join('\n').contains(QStringLiteral("s3cret")), qPrintable(log.messages().join('\n')));
    }
}

void VideoManagerTest::fullScreen()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _setSource(QStringLiteral("Video Stream Disabled"));
    VideoManager *manager = _makeManager();
    QSignalSpy changes(manager, &VideoManager::fullScreenChanged);
    manager->setFullScreen(true);
    QVERIFY(!manager->fullScreen());
    QCOMPARE(changes.size(), 0);

    // A vehicle that sends one heartbeat: full screen until its communication is lost.
    VehicleTestPeer peer;
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    if (!vehicle->vehicleLinkManager()->communicationLost()) {
        manager->setFullScreen(true);
        QVERIFY(manager->fullScreen());
    }
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->vehicleLinkManager()->communicationLost(),
                             VehicleTest::protocolDeadline(3500));
    QVERIFY(!manager->fullScreen());
    manager->setFullScreen(true);
    QVERIFY(!manager->fullScreen());
    peer.closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void VideoManagerTest::recording_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("files");

    const QString refused = QStringLiteral("Unabled to record video. Video save path must be specified in Settings.");
    QTest::newRow("no save path") << "" << 0 << "b" << refused << QStringList{};
    QTest::newRow("format 5") << "dir" << 5 << "b" << "Invalid video format defined." << QStringList{};
    QTest::newRow("base b, mp4") << "dir" << 2 << "b" << ""
                                 << QStringList{"<Video>/b.mp4", "<Video>/b.thermalVideo.mp4"};
    QTest::newRow("default base, mkv") << "dir" << 0 << "" << ""
                                       << QStringList{"<Video>/<now>.mkv", "<Video>/<now>.thermalVideo.mkv"};
    QTest::newRow("save path is a file") << "file" << 1 << "b"
                                         << "Unable to record video. The video save path <Video> is not a writable directory."
                                         << QStringList{};
}

void VideoManagerTest::recording()
{
    QFETCH(QString, savePath);
    QFETCH(int, format);
    QFETCH(QString, base);
    QFETCH(QString, message);
    QFETCH(QStringList, files);

    QTemporaryDir fileSaveDir;
    if (savePath == QLatin1String("file")) {
        // A save folder whose "Video" is a file.
        QFile blocker(fileSaveDir.filePath(QStringLiteral("Video")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        _app()->savePath()->setRawValue(fileSaveDir.path());
    } else {
        _app()->savePath()->setRawValue(savePath.isEmpty() ? QString() : _saveDir.path());
    }
    _video()->recordingFormat()->setRawValue(format);
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    VideoManager *manager = _makeManager();
    _thermal()->setStarted(true);
    const QString videoDir = _app()->videoSavePath();
    _testApp()->clearAppMessages();

    manager->startRecording(base);
    QCOMPARE(_testApp()->appMessageTexts(),
             message.isEmpty() ? QStringList{} : QStringList{QString(message).replace("<Video>", videoDir)});
    const QStringList recorded = _main()->recordings + _thermal()->recordings;
    QCOMPARE(recorded.size(), files.size());
    const QRegularExpression now(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}$"));
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo info(recorded.at(i));
        QCOMPARE(info.path(), videoDir);
        QString expected = QString(files.at(i)).replace("<Video>/", QString());
        if (expected.startsWith(QLatin1String("<now>"))) {
            const QString stamp = info.fileName().section('.', 0, 2);
            QVERIFY2(now.match(stamp).hasMatch(), qPrintable(info.fileName()));
            expected.replace(QStringLiteral("<now>"), stamp);
        }
        QCOMPARE(info.fileName(), expected);
    }
    if (!files.isEmpty()) {
        QCOMPARE(_main()->formats.first(), format);
    }
}

void VideoManagerTest::storageLimit_data()
{
    // Files as name:MiB, oldest first; the names that remain.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withSavePath");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("150 MiB over 100: oldest go") << QStringList{"a.mkv:50", "b.mov:50", "c.mp4:50"} << true
                                                 << QStringList{"c.mp4"};
    QTest::newRow("exactly the limit triggers") << QStringList{"a.mp4:60", "b.mp4:40"} << true << QStringList{"b.mp4"};
    QTest::newRow("below the limit") << QStringList{"a.mp4:60", "b.mkv:39"} << true << QStringList{"a.mp4", "b.mkv"};
    QTest::newRow("subtitles, others and links stay")
        << QStringList{"a.ass:200", "a.mp4:70", "notes.txt:200", "link.mov:->outside.mov", "b.mp4:70"} << true
        << QStringList{"a.ass", "b.mp4", "link.mov", "notes.txt"};
    QTest::newRow("no save path: nothing examined") << QStringList{"a.mp4:150"} << false << QStringList{"a.mp4"};
}

void VideoManagerTest::storageLimit()
{
    QFETCH(QStringList, files);
    QFETCH(bool, withSavePath);
    QFETCH(QStringList, remaining);

    QTemporaryDir save;
    QTemporaryDir outside;
    QVERIFY(QDir(save.path()).mkdir(QStringLiteral("Video")));
    const QString videoDir = save.filePath(QStringLiteral("Video"));
    // Without a save path the working directory holds the recordings that must stay.
    const QString dir = withSavePath ? videoDir : outside.path();
    QDateTime when = QDateTime::currentDateTime().addDays(-1);
    for (const QString &entry : files) {
        const QString name = entry.section(':', 0, 0);
        const QString size = entry.section(':', 1);
        const QString path = dir + "/" + name;
        if (size.startsWith(QLatin1String("->"))) {
            QFile target(outside.filePath(size.mid(2)));
            QVERIFY(target.open(QIODevice::WriteOnly));
            QVERIFY(target.resize(qint64(300) << 20));
            target.close();
            QVERIFY(QFile::link(target.fileName(), path));
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size.toLongLong() << 20));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        when = when.addSecs(60);
    }

    _app()->savePath()->setRawValue(withSavePath ? save.path() : QString());
    _video()->enableStorageLimit()->setRawValue(true);
    _video()->maxVideoSize()->setRawValue(100);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(outside.path()));
    _setSource(QStringLiteral("Video Stream Disabled"));
    VideoManager *manager = _makeManager();
    manager->startRecording(QStringLiteral("next"));
    QVERIFY(QDir::setCurrent(previous));

    QStringList left = QDir(dir).entryList(QDir::Files | QDir::System, QDir::Name);
    left.removeAll(QStringLiteral("outside.mov"));
    QCOMPARE(left, remaining);
}

void VideoManagerTest::screenshots()
{
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    VideoManager *manager = _makeManager();
    QSignalSpy announced(manager, &VideoManager::imageFileChanged);
    ZvtTest::MessageLog log;

    manager->grabImage();
    QCOMPARE(announced.size(), 1);
    const QString path = announced.first().first().toString();
    QCOMPARE(manager->imageFile(), path);
    QCOMPARE(QFileInfo(path).path(), _app()->photoSavePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{3}\\.jpg$"))
                 .match(QFileInfo(path).fileName())
                 .hasMatch(),
             qPrintable(path));
    // Every receiver, started or not, is asked; the GStreamer answer is a failure in the log.
    QCOMPARE(_main()->screenshots, QStringList{path});
    QCOMPARE(_thermal()->screenshots, QStringList{path});
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("screenshot failed")).size(), 2);

    manager->grabImage(QStringLiteral("/somewhere/given.jpg"));
    QCOMPARE(manager->imageFile(), QStringLiteral("/somewhere/given.jpg"));

    // No photo folder: refused with a message, nothing named.
    _app()->savePath()->setRawValue(QString());
    manager->grabImage();
    QCOMPARE(announced.size(), 2);
    QCOMPARE(_testApp()->appMessageTexts().size(), 1);
    QVERIFY(_testApp()->appMessageTexts().first().contains(QStringLiteral("Photo save path must be specified")));
}

void VideoManagerTest::subtitles()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleTestPeer peer;
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    // Seven values in the active vehicle's telemetry bar (the operator's own first page, shown without presets),
    // in three columns of three rows.
    Fact *presets = SettingsManager::instance()->flyViewSettings()->telemetryPresetEnabled();
    presets->setRawValue(false);
    const auto presetsBack = qScopeGuard([presets]() { presets->setRawValue(true); });
    SettingsManager::instance()->flyViewSettings()->telemetryCurrentPage()->setRawValue(0);
    {
        FactValueGrid grid;
        grid.setSettingsGroup(QStringLiteral("TelemetryBarUserSettings_%1").arg(vehicle->id()));
        grid.componentComplete();
        while (grid.columns()->count() < 3) {
            (void)grid.appendColumn();
        }
        while (grid.columns()->count() > 3) {
            grid.deleteLastColumn();
        }
        while (grid.rowCount() < 3) {
            grid.appendRow();
        }
        while (grid.rowCount() > 3) {
            grid.deleteLastRow();
        }
        const QStringList names = {"altitudeRelative", "altitudeAMSL", "groundSpeed", "airSpeed", "climbRate",
                                   "heading", "flightDistance"};
        for (int column = 0; column < 3; ++column) {
            auto *cells = qobject_cast<QmlObjectListModel *>(grid.columns()->get(column));
            QCOMPARE(cells->count(), 3);
            for (int row = 0; row < 3; ++row) {
                auto *cell = qobject_cast<InstrumentValueData *>(cells->get(row));
                const int index = column * 3 + row;
                if (index < names.size()) {
                    cell->setFact(QStringLiteral("Vehicle"), names.at(index));
                    QVERIFY(cell->fact());
                } else {
                    cell->clearFact();
                }
            }
        }
        grid.saveSettings();
    }

    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    _makeManager();
    ScriptedReceiver *receiver = _main();
    emit receiver->videoSizeChanged(QSize(1920, 1080));
    QCOMPARE(_manager->videoSize(), QSize(1920, 1080));
    const QString video = _app()->videoSavePath() + QStringLiteral("/flight.one.mkv");
    emit receiver->recordingStarted(video);
    emit receiver->recordingChanged(true);
    QVERIFY(_manager->recording());

    const QString subtitlePath = _app()->videoSavePath() + QStringLiteral("/flight.one.ass");
    auto lines = [&subtitlePath]() {
        QFile file(subtitlePath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines().size() >= 15 + 14 + 1, ZvtTimerScale::ms(2000) + ZvtTest::scaledMs(5000));
    emit receiver->recordingChanged(false);
    QVERIFY(!_manager->recording());
    peer.closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles());

    const QStringList all = lines();
    QCOMPARE(all.mid(0, 9), (QStringList{"[Script Info]", "Title: Zavolta Subtitle Telemetry file", "ScriptType: v4.00+",
                                         "WrapStyle: 0", "ScaledBorderAndShadow: yes", "YCbCr Matrix: TV.601",
                                         "PlayResX: 1920", "PlayResY: 1080", ""}));
    QVERIFY(all.at(11).startsWith(QLatin1String("Style: Default,Monospace,36,&H00FFFFFF,")));
    QCOMPARE(all.at(13), QStringLiteral("[Events]"));
    QCOMPARE(all.at(14), QStringLiteral("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"));

    // The first second: labels right-aligned at 445, 950, 1455, values at 455, 960, 1465, split 3/3/1.
    const QStringList first = all.mid(15, 7);
    const QList<int> xs = {445, 455, 950, 960, 1455, 1465};
    const QList<int> counts = {3, 3, 3, 3, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const QString prefix = i % 2 == 0 ? QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\an3\\pos(%1,1050)}")
                                          : QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(%1,1050)}");
        QVERIFY2(first.at(i).startsWith(prefix.arg(xs.at(i))), qPrintable(first.at(i)));
        QCOMPARE(first.at(i).mid(prefix.arg(xs.at(i)).size()).split(QStringLiteral("\\N")).size(), counts.at(i));
    }
    QVERIFY(first.at(0).contains(QLatin1String(":\\N")));
    QVERIFY2(first.at(6).startsWith(QLatin1String("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(10,35)}")),
             qPrintable(first.at(6)));
    QVERIFY(all.at(22).startsWith(QLatin1String("Dialogue: 0,0:00:01.0,0:00:02.0,")));

    // ffprobe reads the file as subtitles.
    QByteArray out;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                  QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                  subtitlePath},
                                 &out, nullptr, 30000),
             0);
    QCOMPARE(out.trimmed(), QByteArray("ass"));

    // A subtitle file that cannot be made: a warning, and the recording goes on.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to write subtitle data to file")));
    emit receiver->recordingStarted(QStringLiteral("/proc/none/flight.mkv"));
    emit receiver->recordingChanged(true);
    QVERIFY(_manager->recording());
    emit receiver->recordingChanged(false);
}

void VideoManagerTest::subtitleClockWithoutVehicle()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Seconds without an active vehicle still advance the subtitle clock, so lines stay on the video's time.
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(5000));
    _setSource(QStringLiteral("UDP h.264 Video Stream"));
    _makeManager();
    ScriptedReceiver *receiver = _main();
    emit receiver->videoSizeChanged(QSize(1280, 720));
    const QString subtitlePath = _app()->videoSavePath() + QStringLiteral("/alone.ass");
    auto lines = [&subtitlePath]() {
        QFile file(subtitlePath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
    };
    {
        ZvtTest::MessageLog log;
        emit receiver->recordingStarted(_app()->videoSavePath() + QStringLiteral("/alone.mp4"));
        emit receiver->recordingChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() >= 15 + 14 + 1, ZvtTimerScale::ms(2000) + ZvtTest::scaledMs(5000));
        emit receiver->recordingChanged(false);
        QVERIFY(ZvtTest::matching(log.warnings(), QStringLiteral("Attempting to capture fact data with no active vehicle!"))
                    .size() >= 2);
    }
    const QStringList all = lines();
    QVERIFY(all.at(11).startsWith(QLatin1String("Style: Default,Monospace,24,")));
    // Empty values in the same columns of a 1280 wide picture: (1280 + 100) / 4 = 345.
    QCOMPARE(all.at(15), QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\an3\\pos(285,690)}"));
    QCOMPARE(all.at(16), QStringLiteral("Dialogue: 0,0:00:00.0,0:00:01.0,Default,,0,0,0,,{\\pos(295,690)}"));
    QVERIFY2(all.at(22).startsWith(QLatin1String("Dialogue: 0,0:00:01.0,0:00:02.0,Default,,0,0,0,,{\\an3\\pos(285,690)}")),
             qPrintable(all.at(22)));
}

void VideoManagerTest::usbCamera()
{
    // A source naming an attached camera: the USB camera is shown instead of a stream, without complaint.
    VideoSettings::setVideoInputNamesProvider([]() { return QStringList{"Cam A", "Cam B"}; });
    const auto restore = qScopeGuard([]() { VideoSettings::setVideoInputNamesProvider({}); });
    _setSource(QStringLiteral("Cam B"));
    ZvtTest::MessageLog log;
    VideoManager *manager = _makeManager();
    QVERIFY(manager->uvcEnabled());
    QVERIFY(manager->hasVideo());
    QVERIFY(!manager->isStreamSource());
    QCOMPARE(manager->uvcVideoSourceID(), QStringLiteral("Cam B"));
    QVERIFY(manager->isUvc());
    QCOMPARE(_main()->uri(), QString());
    QVERIFY(_main()->starts.isEmpty());
    QVERIFY(ZvtTest::matching(log.warnings(), QStringLiteral("is not supported")).isEmpty());

    // Back to a stream: no camera.
    _video()->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    QCOMPARE(manager->uvcVideoSourceID(), QString());
    QVERIFY(!manager->isUvc());
    QCOMPARE(_main()->starts.size(), 1);
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    ZvtTest::shareGStreamerRegistry();
    ZvtTestApplication app(argc, argv);
    VideoManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VideoManagerTest.moc"
