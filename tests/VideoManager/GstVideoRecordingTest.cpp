#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>

// The receiver's recording and forwarding against real senders, without a window.
class GstVideoRecordingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recording_data();
    void recording();
    void stopRightAfterRecording_data();
    void stopRightAfterRecording();
    void badRecordingFormat();
    void forwarding();

private:
    void _startStreaming(GstVideoReceiver &receiver, VideoTest::ReceiverLog &log,
                         std::unique_ptr<VideoTest::Peer> &sender, const QString &picture);

    QString _picture;
    QString _longPicture;
};


void GstVideoRecordingTest::initTestCase()
{
    QVERIFY(GStreamer::setUp());
    _picture = VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 150);
    _longPicture = VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 1800);
}

// Starts the receiver on a free UDP port and a sender of the picture to it, and waits until it streams.
void GstVideoRecordingTest::_startStreaming(GstVideoReceiver &receiver, VideoTest::ReceiverLog &log,
                                            std::unique_ptr<VideoTest::Peer> &sender, const QString &picture)
{
    const quint16 port = VideoTest::freeUdpPort();
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    sender = VideoTest::rtpSender(picture, port);
    QTRY_COMPARE_WITH_TIMEOUT(log.streaming, QList<bool>{true}, ZvtTest::scaledMs(10000));
}

void GstVideoRecordingTest::recording_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("container");
    QTest::newRow("mkv") << int(VideoReceiver::FILE_FORMAT_MKV) << "mkv" << "matroska";
    QTest::newRow("mov") << int(VideoReceiver::FILE_FORMAT_MOV) << "mov" << "mov";
    QTest::newRow("mp4") << int(VideoReceiver::FILE_FORMAT_MP4) << "mp4" << "mp4";
}

void GstVideoRecordingTest::recording()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QString, container);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("video.") + suffix);

    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    std::unique_ptr<VideoTest::Peer> sender;
    _startStreaming(receiver, log, sender, _picture);
    if (QTest::currentTestFailed()) {
        return;
    }

    receiver.startRecording(path, static_cast<VideoReceiver::FILE_FORMAT>(format));
    QCOMPARE(VideoTest::firstStatus(log.recordingStarts), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.recordingFiles, QStringList{path}, ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(log.recording, QList<bool>{true}, ZvtTest::scaledMs(5000));
    QTest::qWait(500); // a few frames into the file

    receiver.stopRecording();
    receiver.stopRecording();
    QTRY_COMPARE_WITH_TIMEOUT(log.recordingStops.size(), 2, ZvtTest::scaledMs(5000));
    // The branch is torn down on a streaming thread: the second stop meets it still going (STATUS_FAIL) or, on a
    // slow machine, already gone (STATUS_INVALID_STATE).
    QCOMPARE(log.recordingStops.first(), VideoReceiver::STATUS_OK);
    QVERIFY2(log.recordingStops.at(1) == VideoReceiver::STATUS_FAIL || log.recordingStops.at(1) == VideoReceiver::STATUS_INVALID_STATE,
             qPrintable(QString::number(log.recordingStops.at(1))));
    QTRY_COMPARE_WITH_TIMEOUT(log.recording, (QList<bool>{true, false}), ZvtTest::scaledMs(5000));
    receiver.stopRecording();
    QTRY_COMPARE_WITH_TIMEOUT(log.recordingStops.size(), 3, ZvtTest::scaledMs(5000));
    QCOMPARE(log.recordingStops.last(), VideoReceiver::STATUS_INVALID_STATE);
    // The stream goes on.
    QCOMPARE(log.streaming, QList<bool>{true});

    const QJsonObject report = VideoTest::probe(path);
    QVERIFY2(!report.isEmpty(), qPrintable(path));
    QVERIFY(report["format"].toObject()["format_name"].toString().contains(container));
    const QJsonObject stream = report["streams"].toArray().first().toObject();
    QCOMPARE(stream["codec_name"].toString(), QStringLiteral("h264"));
    QCOMPARE(stream["width"].toInt(), 160);
    const QJsonObject packet = report["packets"].toArray().first().toObject();
    QVERIFY(packet["flags"].toString().startsWith(QLatin1Char('K')));
    QVERIFY(qAbs(packet["pts_time"].toString().toDouble()) < 0.05);

    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
}

void GstVideoRecordingTest::stopRightAfterRecording_data()
{
    recording_data();
}

// The stream stopped at once after the recording: the file is finished first, so that its index is written.
void GstVideoRecordingTest::stopRightAfterRecording()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QString, container);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("video.") + suffix);

    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    std::unique_ptr<VideoTest::Peer> sender;
    _startStreaming(receiver, log, sender, _picture);
    if (QTest::currentTestFailed()) {
        return;
    }
    receiver.startRecording(path, static_cast<VideoReceiver::FILE_FORMAT>(format));
    QTRY_COMPARE_WITH_TIMEOUT(log.recording, QList<bool>{true}, ZvtTest::scaledMs(5000));
    QTest::qWait(500); // a few frames into the file

    receiver.stopRecording();
    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
    const QJsonObject report = VideoTest::probe(path);
    QVERIFY2(!report.isEmpty(), qPrintable(path));
    QVERIFY(report["format"].toObject()["format_name"].toString().contains(container));
    QCOMPARE(report["streams"].toArray().first().toObject()["codec_name"].toString(), QStringLiteral("h264"));
    QVERIFY(!report["packets"].toArray().isEmpty());
}

void GstVideoRecordingTest::badRecordingFormat()
{
    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(VideoTest::freeUdpPort()));
    receiver.start(5);
    QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
    QTest::ignoreMessage(QtCriticalMsg, "Unsupported file format");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("_makeFileSink\\(\\) failed"));
    receiver.startRecording(QStringLiteral("/tmp/never.bin"), static_cast<VideoReceiver::FILE_FORMAT>(3));
    QCOMPARE(VideoTest::firstStatus(log.recordingStarts), int(VideoReceiver::STATUS_FAIL));
    QTest::ignoreMessage(QtCriticalMsg, "Unsupported forward format");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("_makeForwardSink\\(\\) failed"));
    receiver.startForwarding(QStringLiteral("udp://127.0.0.1:5600"));
    QCOMPARE(VideoTest::firstStatus(log.forwardingStarts), int(VideoReceiver::STATUS_FAIL));
    // Nor to rtmps://, which the settings page refuses for that reason.
    log.forwardingStarts.clear();
    QTest::ignoreMessage(QtCriticalMsg, "Unsupported forward format");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("_makeForwardSink\\(\\) failed"));
    receiver.startForwarding(QStringLiteral("rtmps://127.0.0.1:1935/live"));
    QCOMPARE(VideoTest::firstStatus(log.forwardingStarts), int(VideoReceiver::STATUS_FAIL));
    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
}

void GstVideoRecordingTest::forwarding()
{
    QTemporaryDir dir;
    const QString flv = dir.filePath(QStringLiteral("forwarded.flv"));
    // An RTMP listener on a free port (another one when the port was taken meanwhile).
    std::unique_ptr<VideoTest::Peer> listener;
    quint16 rtmpPort = 0;
    for (int attempt = 0; attempt < 3 && !rtmpPort; ++attempt) {
        const quint16 port = VideoTest::freeTcpPort();
        listener = std::make_unique<VideoTest::Peer>(
            QStringLiteral("ffmpeg"),
            QStringList{"-loglevel", "error", "-listen", "1", "-i", QStringLiteral("rtmp://127.0.0.1:%1/live/test").arg(port),
                        "-c", "copy", "-flush_packets", "1", "-f", "flv", "-y", flv});
        QVERIFY(listener->started());
        const qint64 pid = listener->process().processId();
        if (QTest::qWaitFor([port, pid]() { return VideoTest::tcpListening(port, pid); }, ZvtTest::scaledMs(5000))) {
            rtmpPort = port;
        }
    }
    QVERIFY(rtmpPort);

    GstVideoReceiver receiver;
    VideoTest::ReceiverLog log(&receiver);
    std::unique_ptr<VideoTest::Peer> sender;
    _startStreaming(receiver, log, sender, _longPicture);
    if (QTest::currentTestFailed()) {
        return;
    }

    receiver.startForwarding(QStringLiteral("rtmp://127.0.0.1:%1/live/test").arg(rtmpPort));
    QCOMPARE(VideoTest::firstStatus(log.forwardingStarts), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.forwarding, QList<bool>{true}, ZvtTest::scaledMs(5000));
    // The sink connects with its first frame: a stop before it would leave the listener waiting for a publisher.
    QVERIFY2(QTest::qWaitFor([&flv]() {
                 return QFileInfo(flv).size() > 0 && VideoTest::probe(flv)["packets"].toArray().size() >= 3;
             }, ZvtTest::scaledMs(20000)),
             "No forwarded frames reached the listener");
    receiver.stop();
    QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
    QTRY_COMPARE_WITH_TIMEOUT(log.forwarding, (QList<bool>{true, false}), ZvtTest::scaledMs(5000));
    // (It may have ended already while the checks above ran the event loop: waitForFinished then says false.)
    QVERIFY(listener->process().state() == QProcess::NotRunning
            || listener->process().waitForFinished(ZvtTest::scaledMs(10000)));
    QCOMPARE(listener->process().exitStatus(), QProcess::NormalExit);

    const QJsonObject report = VideoTest::probe(flv);
    if (report.isEmpty()) {
        qWarning().noquote() << "The RTMP listener said:" << listener->process().readAllStandardError();
    }
    QVERIFY(report["format"].toObject()["format_name"].toString().contains(QLatin1String("flv")));
    QCOMPARE(report["streams"].toArray().first().toObject()["codec_name"].toString(), QStringLiteral("h264"));
}

int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    ZvtTest::shareGStreamerRegistry();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    GstVideoRecordingTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "GstVideoRecordingTest.moc"
