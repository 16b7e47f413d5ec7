// The Qt Multimedia receiver playing an MP4 that gst-launch-1.0 made, its refusals, and the USB camera helpers
// with the station's device list (none here) and an injected one.
#include "QtMultimediaReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UVCReceiver.h"
#include "VideoSettings.h"
#include "VideoTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoSink>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class QtMultimediaReceiverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsFile();
    void refusals_data();
    void refusals();
    void usbCameras_data();
    void usbCameras();

private:
    QTemporaryDir _dir;
    QString _movie;
};

void QtMultimediaReceiverTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _movie = _dir.filePath(QStringLiteral("clip.mp4"));
    const auto maker = VideoTest::launch(VideoTest::pictureSource(320, 240, QStringLiteral("0xff0000ff"), 45)
                                         + QStringLiteral("! x264enc ! h264parse ! mp4mux ! filesink location=%1").arg(_movie));
    QVERIFY(maker->started());
    QVERIFY(maker->process().waitForFinished(ZvtTest::scaledMs(15000)));
    QCOMPARE(maker->process().exitCode(), 0);
    QVERIFY(QFileInfo(_movie).size() > 0);
}

void QtMultimediaReceiverTest::playsFile()
{
    QtMultimediaReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    QVideoSink sink;
    receiver.setUri(_movie);
    receiver.startDecoding(&sink);
    receiver.start(3);
    QTRY_VERIFY_WITH_TIMEOUT(log.streaming.contains(true), ZvtTest::scaledMs(10000));
    // Started twice while playing: refused.
    receiver.start(3);
    QTRY_COMPARE(log.starts, (QList<VideoReceiver::STATUS>{VideoReceiver::STATUS_OK, VideoReceiver::STATUS_INVALID_STATE}));
    QTRY_COMPARE(log.decodingStarts, QList<VideoReceiver::STATUS>{VideoReceiver::STATUS_OK});
    QTRY_VERIFY_WITH_TIMEOUT(log.decoding.contains(true), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(log.sizes.contains(QSize(320, 240)), ZvtTest::scaledMs(10000));
    // The 1.5 s clip plays out; a time-out counted in seconds never fired between its frames.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.player()->mediaStatus() == QMediaPlayer::EndOfMedia, ZvtTest::scaledMs(15000));
    QCOMPARE(log.timeouts, 0);
    QTRY_COMPARE(log.streaming.last(), false);

    receiver.stopDecoding();
    receiver.stopDecoding();
    QTRY_COMPARE(log.decodingStops,
                 (QList<VideoReceiver::STATUS>{VideoReceiver::STATUS_OK, VideoReceiver::STATUS_INVALID_STATE}));
}

void QtMultimediaReceiverTest::refusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("status");

    QTest::newRow("start without a URI") << "start" << "" << int(VideoReceiver::STATUS_INVALID_URL);
    QTest::newRow("stop before playing") << "stop" << "file:///none.mp4" << int(VideoReceiver::STATUS_INVALID_STATE);
    QTest::newRow("stop decoding without a sink") << "stopDecoding" << "" << int(VideoReceiver::STATUS_INVALID_STATE);
    QTest::newRow("start decoding without a sink") << "startDecoding" << "" << int(VideoReceiver::STATUS_FAIL);
    QTest::newRow("screenshot without a sink") << "takeScreenshot" << "" << int(VideoReceiver::STATUS_FAIL);
    QTest::newRow("forwarding") << "startForwarding" << "" << int(VideoReceiver::STATUS_NOT_IMPLEMENTED);
    QTest::newRow("stop forwarding") << "stopForwarding" << "" << int(VideoReceiver::STATUS_NOT_IMPLEMENTED);
}

void QtMultimediaReceiverTest::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, uri);
    QFETCH(int, status);

    QtMultimediaReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    receiver.setUri(uri);
    QList<VideoReceiver::STATUS> *completions = nullptr;
    if (operation == QLatin1String("start")) {
        receiver.start(3);
        completions = &log.starts;
    } else if (operation == QLatin1String("stop")) {
        receiver.stop();
        completions = &log.stops;
    } else if (operation == QLatin1String("stopDecoding")) {
        receiver.stopDecoding();
        completions = &log.decodingStops;
    } else if (operation == QLatin1String("startDecoding")) {
        receiver.startDecoding(nullptr);
        completions = &log.decodingStarts;
    } else if (operation == QLatin1String("takeScreenshot")) {
        receiver.takeScreenshot(_dir.filePath(QStringLiteral("shot.jpg")));
        completions = &log.screenshots;
    } else if (operation == QLatin1String("startForwarding")) {
        receiver.startForwarding(QStringLiteral("rtmp://127.0.0.1:5791/live/key"));
        completions = &log.forwardingStarts;
    } else {
        receiver.stopForwarding();
        completions = &log.forwardingStops;
    }
    QCOMPARE(VideoTest::firstStatus(*completions), status);
    QCOMPARE(completions->size(), 1);
    QVERIFY(log.streaming.isEmpty());
}

void QtMultimediaReceiverTest::usbCameras_data()
{
    QTest::addColumn<bool>("injected");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");

    // No video input exists on this machine.
    QTest::newRow("the station's list") << false << QStringList{} << "USB Camera" << -1;
    QTest::newRow("first of two with one description") << true << QStringList{"Cam A", "Cam B", "Cam A"} << "Cam A" << 0;
    QTest::newRow("the second name") << true << QStringList{"Cam A", "Cam B", "Cam A"} << "Cam B" << 1;
    QTest::newRow("letter case differs") << true << QStringList{"Cam A", "Cam B"} << "cam b" << -1;
}

void QtMultimediaReceiverTest::usbCameras()
{
    QFETCH(bool, injected);
    QFETCH(QStringList, inputs);
    QFETCH(QString, id);
    QFETCH(int, index);

    if (injected) {
        VideoSettings::setVideoInputNamesProvider([inputs]() { return inputs; });
    } else {
        VideoSettings::setVideoInputNamesProvider({});
        QCOMPARE(QMediaDevices::videoInputs().size(), 0);
    }
    const auto restore = qScopeGuard([]() { VideoSettings::setVideoInputNamesProvider({}); });

    QCOMPARE(UVCReceiver::enabled(), !inputs.isEmpty());
    QCOMPARE(UVCReceiver::getDeviceNameList(), inputs);
    QCOMPARE(UVCReceiver::findCameraIndex(id), index);
    QCOMPARE(UVCReceiver::deviceExists(id), index >= 0);
    // Only a real input gives a device.
    QVERIFY(UVCReceiver::findCameraDevice(id).isNull());

    Fact *source = SettingsManager::instance()->videoSettings()->videoSource();
    source->setRawValue(id);
    QCOMPARE(UVCReceiver::getSourceId(), index >= 0 ? id : QString());
    source->setRawValue(QStringLiteral("Video Stream Disabled"));
}

int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    ZvtTest::shareGStreamerRegistry();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    QtMultimediaReceiverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtMultimediaReceiverTest.moc"
