#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtQuick/QQuickItem>

// The receiver's states and its watchdog, without a window.
class GstVideoReceiverStatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startStates();
    void failedStartTakesASecond();
    void stopThenStartInOrder();
    void stopWithEmptyUriTearsDown();
    void silentSenderTimesOut();

private:
    QString _picture;
};

void GstVideoReceiverStatesTest::initTestCase()
{
    QVERIFY(GStreamer::setUp());
    _picture = VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 150);
}


void GstVideoReceiverStatesTest::startStates()
{
    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_INVALID_URL));
    log.starts.clear();

    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(VideoTest::freeUdpPort()));
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    receiver.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(log.starts.size(), 2, ZvtTest::scaledMs(5000));
    QCOMPARE(log.starts.last(), VideoReceiver::STATUS_INVALID_STATE);

    // A sink attached before any frame: not decoding yet.
    QQuickItem item;
    receiver.setWidget(&item);
    void *sink = GStreamer::createVideoSink(nullptr, nullptr);
    receiver.startDecoding(sink);
    QCOMPARE(VideoTest::firstStatus(log.decodingStarts), int(VideoReceiver::STATUS_OK));
    receiver.stopDecoding();
    QCOMPARE(VideoTest::firstStatus(log.decodingStops), int(VideoReceiver::STATUS_INVALID_STATE));
    receiver.takeScreenshot(QStringLiteral("/tmp/unused.jpg"));
    QCOMPARE(VideoTest::firstStatus(log.screenshots), int(VideoReceiver::STATUS_NOT_IMPLEMENTED));
    receiver.stopRecording();
    QCOMPARE(VideoTest::firstStatus(log.recordingStops), int(VideoReceiver::STATUS_INVALID_STATE));

    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
    GStreamer::releaseVideoSink(sink);
}


void GstVideoReceiverStatesTest::failedStartTakesASecond()
{
    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    receiver.setUri(QStringLiteral("http://127.0.0.1:1/video"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("for data source failed"));
    QTest::ignoreMessage(QtCriticalMsg, "_makeSource() failed");
    QTest::ignoreMessage(QtCriticalMsg, "Failed");
    QElapsedTimer timer;
    timer.start();
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_FAIL));
    QVERIFY(timer.elapsed() >= 1000);
}


void GstVideoReceiverStatesTest::stopThenStartInOrder()
{
    QStringList order;
    QObject context; // goes before the list, with what it has not delivered
    GstVideoReceiver receiver;
    connect(&receiver, &VideoReceiver::onStopComplete, &context, [&order]() { order << "stop"; }, Qt::QueuedConnection);
    connect(&receiver, &VideoReceiver::onStartComplete, &context, [&order]() { order << "start"; },
            Qt::QueuedConnection);
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(VideoTest::freeUdpPort()));
    receiver.stop();
    receiver.start(5);
    receiver.stop();
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"stop", "start", "stop"}), ZvtTest::scaledMs(5000));
}


void GstVideoReceiverStatesTest::stopWithEmptyUriTearsDown()
{
    // The video manager empties the URI before it stops a stream.
    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    const quint16 port = VideoTest::freeUdpPort();
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    auto sender = VideoTest::rtpSender(_picture, port);
    QTRY_COMPARE_WITH_TIMEOUT(log.streaming, QList<bool>{true}, ZvtTest::scaledMs(10000));
    receiver.setUri(QString());
    QTest::ignoreMessage(QtWarningMsg, "Stop called on empty URI");
    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.streaming, (QList<bool>{true, false}), ZvtTest::scaledMs(5000));
}


void GstVideoReceiverStatesTest::silentSenderTimesOut()
{
    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(VideoTest::freeUdpPort()));
    receiver.start(1);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.timeouts, 1, ZvtTest::scaledMs(6000));
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
}


int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    ZvtTest::shareGStreamerRegistry();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    GstVideoReceiverStatesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "GstVideoReceiverStatesTest.moc"
