#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoTestSupport.h"
#include "VideoTestWindow.h"
#include "ZvtTestApplication.h"

// The receiver against real senders, decoding into the program's sink in a real window.
class GstVideoReceiverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void liveStream_data();
    void liveStream();

private:
    VideoTest::VideoWindow _window;
    QQuickView *_view = nullptr;
    QQuickItem *_videoItem = nullptr;
};

void GstVideoReceiverTest::initTestCase()
{
    QVERIFY(GStreamer::setUp());
    _videoItem = _window.show(160, 120);
    QVERIFY(_videoItem);
    _view = _window.view();
}

void GstVideoReceiverTest::liveStream_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("kind");

    const QString picture = VideoTest::pictureSource(160, 120, QStringLiteral("0xff00ff00"), 150);
    const QString h264 = QStringLiteral("! x264enc tune=zerolatency key-int-max=10 ");
    QTest::newRow("h.264 over udp") << "udp://127.0.0.1:%1"
                                    << picture + h264 + "! rtph264pay config-interval=1 ! udpsink host=127.0.0.1 port=%1"
                                    << "udp";
    QTest::newRow("h.265 over udp") << "udp265://127.0.0.1:%1"
                                    << picture + "! x265enc tune=zerolatency key-int-max=10 "
                                                 "! rtph265pay config-interval=1 ! udpsink host=127.0.0.1 port=%1"
                                    << "udp";
    QTest::newRow("mpeg-ts over udp") << "mpegts://127.0.0.1:%1"
                                      << picture + h264 + "! h264parse ! mpegtsmux ! udpsink host=127.0.0.1 port=%1"
                                      << "udp";
    // This sender listens before the receiver is made, so it sends until the case ends: a fixed run of frames could
    // be over, or end before the receiver's first frame, by the time a slow machine connects the receiver.
    const QString endless = VideoTest::pictureSource(160, 120, QStringLiteral("0xff00ff00"), -1);
    QTest::newRow("mpeg-ts over tcp") << "tcp://127.0.0.1:%1"
                                      << endless + h264 + "! h264parse ! mpegtsmux ! tcpserversink host=127.0.0.1 port=%1"
                                      << "tcp";
    QTest::newRow("rtsp") << "rtsp://127.0.0.1:%1/test" << QString() << "rtsp";
}

void GstVideoReceiverTest::liveStream()
{
    QFETCH(QString, uri);
    QFETCH(QString, sender);
    QFETCH(QString, kind);

    std::unique_ptr<VideoTest::Peer> peer;
    quint16 port = 0;
    if (kind == QLatin1String("rtsp")) {
        peer = std::make_unique<VideoTest::Peer>(QStringLiteral("/usr/bin/python3"),
                                                 QStringList{ZvtTest::supportDir() + QStringLiteral("/rtsp-server.py")});
        QVERIFY(peer->started());
        QVERIFY(peer->process().waitForReadyRead(ZvtTest::scaledMs(10000)));
        port = peer->process().readLine().trimmed().toUShort();
        QVERIFY(port);
    } else if (kind == QLatin1String("tcp")) {
        port = VideoTest::freeTcpPort();
        peer = VideoTest::launch(sender.arg(port));
        QVERIFY(peer->started());
        QTRY_VERIFY_WITH_TIMEOUT(VideoTest::tcpListening(port, peer->process().processId()), ZvtTest::scaledMs(10000));
    } else {
        port = VideoTest::freeUdpPort();
    }

    auto *receiver = new GstVideoReceiver;
    VideoTest::ReceiverLog log(receiver);
    receiver->setUri(uri.arg(port));
    receiver->setWidget(_videoItem);
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    QVERIFY(sink);
    receiver->start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    receiver->startDecoding(sink);
    QCOMPARE(VideoTest::firstStatus(log.decodingStarts), int(VideoReceiver::STATUS_OK));
    if (!peer) {
        peer = VideoTest::launch(sender.arg(port));
        QVERIFY(peer->started());
    }

    QTRY_COMPARE_WITH_TIMEOUT(log.streaming, QList<bool>{true}, ZvtTest::scaledMs(10000));
    QTRY_COMPARE_WITH_TIMEOUT(log.decoding, QList<bool>{true}, ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!log.sizes.isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(log.sizes.first(), QSize(160, 120));

    // The sender's colour fills the video item.
    auto green = [this]() {
        const QImage image = _view->grabWindow();
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        return centre.green() > 180 && centre.red() < 80 && centre.blue() < 80;
    };
    QTRY_VERIFY_WITH_TIMEOUT(green(), ZvtTest::scaledMs(5000));

    receiver->stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.decoding, (QList<bool>{true, false}), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(log.streaming, (QList<bool>{true, false}), ZvtTest::scaledMs(5000));
    delete receiver;
    GStreamer::releaseVideoSink(sink);
}

int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    ZvtTest::shareGStreamerRegistry();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    GstVideoReceiverTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "GstVideoReceiverTest.moc"
