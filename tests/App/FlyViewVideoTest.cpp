// Live video in the station's fly view, in a real window: a UDP H.264 sender on 127.0.0.1 shows in the
// "videoContent" item once the source settings name it, a screenshot saves a JPEG of that item, and a recording
// gives an MP4 that ffprobe reads, with its subtitle file beside it. The simulated camera records through the
// video manager and times only what the manager records.
#include "AppSettings.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "SimulatedCameraControl.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "VideoTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

using namespace ScreenTest;

namespace {

bool magenta(const QColor &colour)
{
    return colour.red() > 180 && colour.blue() > 180 && colour.green() < 80;
}

} // namespace

class FlyViewVideoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void liveVideo();
    void simulatedCameraRecording();
    void cleanupTestCase();

private:
    QQuickWindow *_window = nullptr;
    QTemporaryDir _save;
    std::unique_ptr<QProcess> _sender;
};

void FlyViewVideoTest::initTestCase()
{
    QVERIFY(_save.isValid());
    _window = startStation(QSize(1280, 800));
    QVERIFY(_window);
    QVERIFY(VideoManager::instance()->initialized());
    QCOMPARE(VideoManager::instance()->receivers().size(), 2);
    QVERIFY(VideoManager::instance()->receivers().at(0)->widget());
    QVERIFY(VideoManager::instance()->receivers().at(1)->widget());
}

void FlyViewVideoTest::liveVideo()
{
    VideoManager *manager = VideoManager::instance();
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    video->recordingFormat()->setRawValue(2);
    video->streamEnabled()->setRawValue(true);
    // A free port of its own, so that copies of the test (another build tree's, another clone's) run side by side:
    // two senders on one port would mix their streams.
    const quint16 port = VideoTest::freeUdpPort();
    QVERIFY(port != 0);
    video->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:%1").arg(port));
    video->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    QCOMPARE(manager->receivers().at(0)->uri(), QStringLiteral("udp://127.0.0.1:%1").arg(port));
    QVERIFY(manager->hasVideo());

    _sender = std::make_unique<QProcess>();
    _sender->start(QStringLiteral("gst-launch-1.0"),
                   QProcess::splitCommand(QStringLiteral(
                       "-q videotestsrc is-live=true pattern=solid-color foreground-color=0xffff00ff "
                       "! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
                       "! x264enc tune=zerolatency key-int-max=10 ! rtph264pay config-interval=1 "
                       "! udpsink host=127.0.0.1 port=%1").arg(port)));
    QVERIFY(_sender->waitForStarted(ZvtTest::scaledMs(5000)));

    // The encoder beside the station takes much of a small machine: the first decoded frame may take long.
    QTRY_VERIFY_WITH_TIMEOUT(manager->decoding(), ZvtTest::scaledMs(45000));
    QTRY_COMPARE_WITH_TIMEOUT(manager->videoSize(), QSize(320, 240), ZvtTest::scaledMs(5000));
    QQuickItem *item = findVisible(_window, QStringLiteral("videoContent"));
    QVERIFY(item);
    const QPoint centre = scenePoint(item);
    QTRY_VERIFY_WITH_TIMEOUT(magenta(_window->grabWindow().pixelColor(centre)), ZvtTest::scaledMs(5000));
    QVERIFY(!findVisible(_window, QStringLiteral("thermalVideo")));

    // A screenshot: the fly view saves the video item under the announced name.
    QSignalSpy announced(manager, &VideoManager::imageFileChanged);
    manager->grabImage();
    QCOMPARE(announced.size(), 1);
    const QString shot = announced.first().first().toString();
    QVERIFY(shot.startsWith(SettingsManager::instance()->appSettings()->photoSavePath() + "/"));
    QVERIFY(shot.endsWith(QLatin1String(".jpg")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shot).size() > 0, ZvtTest::scaledMs(5000));
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QVERIFY(magenta(image.pixelColor(image.width() / 2, image.height() / 2)));

    // A recording under the base "b": the main stream only (the thermal one has no source).
    manager->startRecording(QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(manager->recording(), ZvtTest::scaledMs(5000));
    const QString videoDir = SettingsManager::instance()->appSettings()->videoSavePath();
    const QString movie = videoDir + QStringLiteral("/b.mp4");
    // A second of recording: the subtitle file has its first second of lines. The recording (and its subtitles)
    // starts at the stream's next key frame, which the encoder beside a loaded machine may be slow to send.
    auto subtitleLines = [&videoDir]() {
        QFile file(videoDir + QStringLiteral("/b.ass"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("Dialogue:") : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(subtitleLines() >= 7, ZvtTest::scaledMs(20000));
    manager->stopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->recording(), ZvtTest::scaledMs(10000));
    QVERIFY(!QFileInfo::exists(videoDir + QStringLiteral("/b.thermalVideo.mp4")));

    QByteArray out;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                  QStringLiteral("json"), QStringLiteral("-show_streams"), movie},
                                 &out, nullptr, 30000),
             0);
    const QJsonObject stream = QJsonDocument::fromJson(out).object().value("streams").toArray().first().toObject();
    QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(stream.value("width").toInt(), 320);
    QCOMPARE(stream.value("height").toInt(), 240);
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                             videoDir + QStringLiteral("/b.ass")},
                                 nullptr, nullptr, 30000),
             0);

    // The disarm rule's stop, through the vehicles' hook, holds: the stream stays down although the sender goes on.
    ZvtVehicleHooks::instance()->stopVideo();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->decoding(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->receivers().at(0)->started(), ZvtTest::scaledMs(5000));
    // Past the restart delay (a timer of the same delay started after the stop fires after it).
    bool passed = false;
    QTimer::singleShot(1001, [&passed]() { passed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(passed, ZvtTest::scaledMs(5000));
    QVERIFY(!manager->receivers().at(0)->started());
    QVERIFY(!manager->decoding());
}

void FlyViewVideoTest::simulatedCameraRecording()
{
    VideoManager *manager = VideoManager::instance();
    AppSettings *app = SettingsManager::instance()->appSettings();
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    VideoReceiver *receiver = manager->receivers().at(0);
    const auto restoreSavePath = qScopeGuard([app, this]() { app->savePath()->setRawValue(_save.path()); });
    QTemporaryDir save;
    QVERIFY(save.isValid());
    // A sender of its own on a free port, so that copies of the test can run side by side. The port is held until
    // the sender's packets arrive, so that the receiver starts on a flowing stream.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    QProcess sender;
    const auto stopSender = qScopeGuard([&sender]() {
        sender.kill();
        sender.waitForFinished(5000);
    });
    sender.start(QStringLiteral("gst-launch-1.0"),
                 QProcess::splitCommand(QStringLiteral(
                     "-q videotestsrc is-live=true ! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
                     "! x264enc tune=zerolatency key-int-max=10 ! rtph264pay config-interval=1 "
                     "! udpsink host=127.0.0.1 port=%1").arg(port)));
    QVERIFY(sender.waitForStarted(ZvtTest::scaledMs(5000)));
    QTRY_VERIFY_WITH_TIMEOUT(probe.hasPendingDatagrams(), ZvtTest::scaledMs(15000));
    probe.close();
    app->savePath()->setRawValue(QString());
    video->recordingFormat()->setRawValue(2);
    video->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:%1").arg(port));
    video->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    video->streamEnabled()->setRawValue(true);
    QTRY_COMPARE_WITH_TIMEOUT(receiver->uri(), QStringLiteral("udp://127.0.0.1:%1").arg(port),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(receiver->started() && manager->decoding(), ZvtTest::scaledMs(15000));

    SimulatedCameraControl camera(nullptr);
    QVERIFY(camera.capturesVideo());
    QCOMPARE(camera.cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    int managerRecordings = 0;
    (void)connect(manager, &VideoManager::recordingChanged, &camera,
                  [manager, &managerRecordings]() { managerRecordings += manager->recording() ? 1 : 0; });

    // No save path: the manager refuses and says why, so the camera shows no recording and has nothing to stop.
    QVERIFY(camera.startVideoRecording());
    QVERIFY(!manager->recording());
    QVERIFY(acknowledgeMessage(_window, QStringLiteral("Video save path must be specified in Settings.")));
    QCOMPARE(camera.captureVideoState(), MavlinkCameraControl::CaptureVideoStateIdle);
    QCOMPARE(camera.recordTime(), 0u);
    QVERIFY(!camera.stopVideoRecording());

    // A save path but no started receiver: nothing records either.
    app->savePath()->setRawValue(save.path());
    const QString videoDir = app->videoSavePath();
    QVERIFY(QFileInfo(videoDir).isDir());
    manager->stopVideo();
    QTRY_VERIFY_WITH_TIMEOUT(!receiver->started() && !manager->decoding(), ZvtTest::scaledMs(10000));
    // Time has passed since the refused start, and the clock still shows none.
    QCOMPARE(camera.recordTime(), 0u);
    QVERIFY(camera.startVideoRecording());
    QVERIFY(!manager->recording());
    QCOMPARE(camera.recordTime(), 0u);
    QVERIFY(!camera.stopVideoRecording());
    QCOMPARE(managerRecordings, 0);

    // With the stream back the manager records, and the camera's clock runs while it does.
    manager->startVideo();
    QTRY_VERIFY_WITH_TIMEOUT(receiver->started() && manager->decoding(), ZvtTest::scaledMs(15000));
    QCOMPARE(managerRecordings, 0);
    QCOMPARE(camera.recordTime(), 0u);
    QVERIFY(QDir(videoDir).isEmpty());
    QSignalSpy ticks(&camera, &MavlinkCameraControl::recordTimeChanged);
    QVERIFY(camera.startVideoRecording());
    QTRY_VERIFY_WITH_TIMEOUT(manager->recording(), ZvtTest::scaledMs(10000));
    QCOMPARE(camera.captureVideoState(), MavlinkCameraControl::CaptureVideoStateCapturing);
    QVERIFY(!camera.startVideoRecording());
    const auto movies = [&videoDir]() { return QDir(videoDir).entryList({QStringLiteral("*.mp4")}, QDir::Files); };
    QTRY_COMPARE_WITH_TIMEOUT(movies().size(), 1, ZvtTest::scaledMs(5000));
    const QString movie = videoDir + "/" + movies().first();
    // The recording's start, then the clock's updates while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2 && camera.recordTime() >= 1000, ZvtTest::scaledMs(5000));
    QVERIFY(manager->recording());
    QCOMPARE(managerRecordings, 1);

    QVERIFY(camera.stopVideoRecording());
    QCOMPARE(camera.recordTime(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->recording(), ZvtTest::scaledMs(10000));
    QCOMPARE(camera.captureVideoState(), MavlinkCameraControl::CaptureVideoStateIdle);
    QCOMPARE(camera.recordTime(), 0u);
    QVERIFY(!camera.stopVideoRecording());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(movie).size() > 0, ZvtTest::scaledMs(5000));
    QCOMPARE(movies(), QStringList{QFileInfo(movie).fileName()});
}

void FlyViewVideoTest::cleanupTestCase()
{
    if (_sender) {
        _sender->kill();
        _sender->waitForFinished(5000);
    }
    if (VideoManager::instance()) {
        VideoManager::instance()->stopVideo();
    }
}

void FlyViewVideoTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

int main(int argc, char *argv[])
{
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    ZvtTest::shareGStreamerRegistry();
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    FlyViewVideoTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "FlyViewVideoTest.moc"
