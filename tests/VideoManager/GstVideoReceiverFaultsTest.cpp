#include "BadInputRunner.h"
#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoForwardingHooks.h"
#include "VideoTestSupport.h"
#include "VideoTestWindow.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>

// The receiver against bad streams: mutated captures, a sender that stops mid-frame and a decoder that stalls.
// Each ends in a clean stop or a time-out.

namespace {

// A decoder that drops its output once told to, and with it the end of stream when told so too: h264parse !
// avdec_h264 in a bin.
std::atomic<bool> s_stalled{false};
std::atomic<bool> s_swallowEos{false};
// When the decoder last let a buffer through, on the steady clock: before the receiver sees that frame.
std::atomic<std::chrono::steady_clock::rep> s_lastPassed{0};

struct StallDecoder
{
    GstBin parent;
};

struct StallDecoderClass
{
    GstBinClass parentClass;
};

G_DEFINE_TYPE(StallDecoder, stall_decoder, GST_TYPE_BIN)

GstPadProbeReturn dropWhenStalled(GstPad *, GstPadProbeInfo *, gpointer)
{
    if (s_stalled) {
        return GST_PAD_PROBE_DROP;
    }
    s_lastPassed = std::chrono::steady_clock::now().time_since_epoch().count();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn swallowEos(GstPad *, GstPadProbeInfo *info, gpointer)
{
    GstEvent *event = gst_pad_probe_info_get_event(info);
    return s_swallowEos && event && GST_EVENT_TYPE(event) == GST_EVENT_EOS ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// Once set, the decoder's next buffer ends in an error quoting a stream address with its secrets, as elements
// that name their location in their errors do.
std::atomic<bool> s_complain{false};
constexpr const char *kComplaint = "Could not read rtsp://pilot:s3c@ret77@127.0.0.1:8554/cam?user=pilot&password=hunter22";

GstPadProbeReturn complainOnce(GstPad *pad, GstPadProbeInfo *, gpointer)
{
    if (s_complain.exchange(false)) {
        GstElement *element = gst_pad_get_parent_element(pad);
        GError *error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, kComplaint);
        gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, kComplaint));
        g_error_free(error);
        gst_object_unref(element);
    }
    return GST_PAD_PROBE_OK;
}

void stall_decoder_class_init(StallDecoderClass *klass)
{
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Stalling decoder", "Codec/Decoder/Video",
                                          "Stops its output on request", "tests");
}

void stall_decoder_init(StallDecoder *self)
{
    GstElement *parser = gst_element_factory_make("h264parse", nullptr);
    GstElement *decoder = gst_element_factory_make("avdec_h264", nullptr);
    gst_bin_add_many(GST_BIN(self), parser, decoder, nullptr);
    gst_element_link(parser, decoder);
    GstPad *sink = gst_element_get_static_pad(parser, "sink");
    GstPad *src = gst_element_get_static_pad(decoder, "src");
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, dropWhenStalled, nullptr, nullptr);
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, swallowEos, nullptr, nullptr);
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, complainOnce, nullptr, nullptr);
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("sink", sink));
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("src", src));
    gst_object_unref(sink);
    gst_object_unref(src);
}

class StallDecoderChoice : public VideoForwardingHooks
{
public:
    QString currentDecoder() const override { return QStringLiteral("zvtteststalldecoder"); }
};

} // namespace

class GstVideoReceiverFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mutatedCaptures_data();
    void mutatedCaptures();
    void senderStopsMidFrame();
    void stalledDecoderIsStopped();
    void unshownFormatSaysWhy();
    void endOfStreamWaitIsBounded();
    void busErrorHidesSecrets();

private:
    QString _picture;
    QString _h264;
    QByteArray _rtpCapture;
    QByteArray _tsCapture;
    VideoTest::VideoWindow _window;
    QQuickItem *_videoItem = nullptr;
};

void GstVideoReceiverFaultsTest::initTestCase()
{
    QVERIFY(GStreamer::setUp());
    QVERIFY(gst_element_register(nullptr, "zvtteststalldecoder", GST_RANK_NONE, stall_decoder_get_type()));
    _videoItem = _window.show(160, 120);
    QVERIFY(_videoItem);
    _picture = VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 20);
    _h264 = QStringLiteral("! x264enc tune=zerolatency key-int-max=10 ");
    _rtpCapture = VideoTest::capture(_picture + _h264 + "! rtph264pay config-interval=1 ! udpsink host=127.0.0.1 port=%1");
    _tsCapture = VideoTest::capture(_picture + _h264 + "! h264parse ! mpegtsmux ! udpsink host=127.0.0.1 port=%1");
    QVERIFY(VideoTest::datagrams(_rtpCapture).size() >= 20);
    QVERIFY(VideoTest::datagrams(_tsCapture).size() >= 10);
}

void GstVideoReceiverFaultsTest::mutatedCaptures_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QByteArray>("capture");
    QTest::newRow("rtp h.264") << "udp://127.0.0.1:%1" << _rtpCapture;
    QTest::newRow("mpeg-ts") << "mpegts://127.0.0.1:%1" << _tsCapture;
}

void GstVideoReceiverFaultsTest::mutatedCaptures()
{
    QFETCH(QString, uri);
    QFETCH(QByteArray, capture);

    // Each input is replayed to a new receiver that decodes it; it then has to stop cleanly.
    auto check = [this, &uri](const QByteArray &input, bool &accepted) -> QString {
        const quint16 port = VideoTest::freeUdpPort();
        void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
        const auto release = qScopeGuard([sink]() { GStreamer::releaseVideoSink(sink); });
        GstVideoReceiver receiver;
        VideoTest::ReceiverLog log(&receiver);
        receiver.setUri(uri.arg(port));
        receiver.setWidget(_videoItem);
        receiver.start(5);
        if (VideoTest::firstStatus(log.starts) != VideoReceiver::STATUS_OK) {
            return QStringLiteral("the receiver did not start");
        }
        receiver.startDecoding(sink);
        if (VideoTest::firstStatus(log.decodingStarts) != VideoReceiver::STATUS_OK) {
            return QStringLiteral("decoding did not start");
        }
        VideoTest::replay(input, port);
        // Decoding starts within a few seconds of the stream on a busy machine; a stream that never comes is not waited for.
        accepted = QTest::qWaitFor([&log]() { return !log.streaming.isEmpty(); }, ZvtTest::scaledMs(1000))
                   && QTest::qWaitFor([&log]() { return !log.decoding.isEmpty(); }, ZvtTest::scaledMs(3000));
        receiver.stop();
        const int stopped = VideoTest::firstStatus(log.stops, 5000);
        return stopped == VideoReceiver::STATUS_OK ? QString() : QStringLiteral("stop ended with %1").arg(stopped);
    };

    ZvtTest::BadInputRunner runner(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), 5000);
    const QString failure = runner.runMutations(capture, 4, 57, check);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void GstVideoReceiverFaultsTest::senderStopsMidFrame()
{
    // Half the stream, its last datagram cut in two, then silence.
    const QList<QByteArray> datagrams = VideoTest::datagrams(_rtpCapture);
    QByteArray cut;
    for (qsizetype i = 0; i <= datagrams.size() / 2; ++i) {
        const QByteArray datagram = i < datagrams.size() / 2 ? datagrams[i] : datagrams[i].left(datagrams[i].size() / 2);
        cut += char(datagram.size() >> 8);
        cut += char(datagram.size() & 0xff);
        cut += datagram;
    }

    const quint16 port = VideoTest::freeUdpPort();
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    {
        GstVideoReceiver receiver;
        VideoTest::ReceiverLog log(&receiver);
        receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
        receiver.setWidget(_videoItem);
        receiver.start(1);
        QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
        receiver.startDecoding(sink);
        QCOMPARE(VideoTest::firstStatus(log.decodingStarts), int(VideoReceiver::STATUS_OK));
        VideoTest::replay(cut, port);
        QTRY_COMPARE_WITH_TIMEOUT(log.streaming.value(0), true, ZvtTest::scaledMs(5000));
        QTRY_COMPARE_WITH_TIMEOUT(log.timeouts, 1, ZvtTest::scaledMs(6000));
        QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
        QTRY_COMPARE_WITH_TIMEOUT(log.streaming.value(1, true), false, ZvtTest::scaledMs(5000));
    }
    GStreamer::releaseVideoSink(sink);
}

void GstVideoReceiverFaultsTest::stalledDecoderIsStopped()
{
    StallDecoderChoice choice;
    VideoForwardingHooks::setInstance(&choice);
    s_stalled = false;
    const auto restore = qScopeGuard([&choice]() {
        VideoForwardingHooks::unregister(&choice);
        s_stalled = false;
    });
    const quint16 port = VideoTest::freeUdpPort();
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    {
        GstVideoReceiver receiver;
        VideoTest::ReceiverLog log(&receiver);
        receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
        receiver.setWidget(_videoItem);
        receiver.start(1);
        QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
        receiver.startDecoding(sink);
        QCOMPARE(VideoTest::firstStatus(log.decodingStarts), int(VideoReceiver::STATUS_OK));
        // A sender that goes on for longer than the test.
        auto sender = VideoTest::rtpSender(VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 600), port);
        QVERIFY(sender->started());
        QTRY_COMPARE_WITH_TIMEOUT(log.decoding.value(0), true, ZvtTest::scaledMs(10000));

        // The stream goes on, the decoder gives nothing: stopped after twice the time-out, not at the time-out.
        // Counted from the last buffer the decoder gave, which the receiver saw no earlier.
        s_stalled = true;
        QTRY_COMPARE_WITH_TIMEOUT(log.timeouts, 1, ZvtTest::scaledMs(8000));
        const auto stalledFor = std::chrono::steady_clock::now()
                                - std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(s_lastPassed.load()));
        const qint64 stalledMs = std::chrono::duration_cast<std::chrono::milliseconds>(stalledFor).count();
        QVERIFY2(stalledMs >= 2000, qPrintable(QString::number(stalledMs)));
        QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
        QCOMPARE(sender->process().state(), QProcess::Running);
    }
    GStreamer::releaseVideoSink(sink);
}

// H.264 High 4:4:4 10-bit decodes but the display takes no such picture: the receiver stops and says why.
void GstVideoReceiverFaultsTest::unshownFormatSaysWhy()
{
    const quint16 port = VideoTest::freeUdpPort();
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    {
        GstVideoReceiver receiver;
        VideoTest::ReceiverLog log(&receiver);
        // Said on a streaming thread: taken queued.
        QStringList reasons;
        (void)connect(&receiver, &VideoReceiver::streamError, this,
                      [&reasons](const QString &reason) { reasons.append(reason); }, Qt::QueuedConnection);
        receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
        receiver.setWidget(_videoItem);
        receiver.start(3);
        QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
        receiver.startDecoding(sink);
        auto sender = VideoTest::launch(
            QStringLiteral("videotestsrc is-live=true num-buffers=300 "
                           "! video/x-raw,format=Y444_10LE,width=160,height=120,framerate=30/1 "
                           "! x264enc tune=zerolatency key-int-max=10 ! rtph264pay config-interval=1 "
                           "! udpsink host=127.0.0.1 port=%1").arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 1, ZvtTest::scaledMs(10000));
        QCOMPARE(reasons.first(), QStringLiteral("its picture format is not supported for display"));
        QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
        QVERIFY(log.decoding.isEmpty() || !log.decoding.last());
    }
    GStreamer::releaseVideoSink(sink);
}

// A stop while recording waits for the end of stream to reach every sink, but not for ever: with the decoder
// swallowing it the stop ends after the bound; a receiver deleted meanwhile waits for its worker to finish.
void GstVideoReceiverFaultsTest::endOfStreamWaitIsBounded()
{
    StallDecoderChoice choice;
    VideoForwardingHooks::setInstance(&choice);
    const auto restore = qScopeGuard([&choice]() {
        VideoForwardingHooks::unregister(&choice);
        s_swallowEos = false;
    });
    QTemporaryDir dir;
    const quint16 port = VideoTest::freeUdpPort();
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    auto sender = VideoTest::rtpSender(VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 600), port);
    for (const bool deleteAtOnce : {false, true}) {
        auto receiver = std::make_unique<GstVideoReceiver>();
        VideoTest::ReceiverLog log(receiver.get());
        receiver->setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
        receiver->setWidget(_videoItem);
        receiver->start(5);
        QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
        receiver->startDecoding(sink);
        QTRY_COMPARE_WITH_TIMEOUT(log.decoding.value(0), true, ZvtTest::scaledMs(10000));
        receiver->startRecording(dir.filePath(QStringLiteral("bounded%1.mkv").arg(deleteAtOnce)), VideoReceiver::FILE_FORMAT_MKV);
        QTRY_COMPARE_WITH_TIMEOUT(log.recording.value(0), true, ZvtTest::scaledMs(5000));

        s_swallowEos = true;
        ZvtTest::MessageLog messages;
        QElapsedTimer stopping;
        stopping.start();
        receiver->stop();
        if (deleteAtOnce) {
            receiver.reset();
            QVERIFY2(stopping.elapsed() >= 2000, qPrintable(QString::number(stopping.elapsed())));
            QVERIFY(!ZvtTest::matching(messages.warnings(), "Worker still busy, waiting for it").isEmpty());
        } else {
            QCOMPARE(VideoTest::firstStatus(log.stops, 15000), int(VideoReceiver::STATUS_OK));
            QVERIFY2(stopping.elapsed() >= 2500, qPrintable(QString::number(stopping.elapsed())));
        }
        QVERIFY2(stopping.elapsed() < ZvtTest::scaledMs(10000), qPrintable(QString::number(stopping.elapsed())));
        s_swallowEos = false;
    }
    GStreamer::releaseVideoSink(sink);
}

// A pipeline error that quotes a stream address loses the address's password, in the log and in the reason the
// receiver gives.
void GstVideoReceiverFaultsTest::busErrorHidesSecrets()
{
    StallDecoderChoice choice;
    VideoForwardingHooks::setInstance(&choice);
    const auto restore = qScopeGuard([&choice]() {
        VideoForwardingHooks::unregister(&choice);
        s_complain = false;
    });
    const quint16 port = VideoTest::freeUdpPort();
    void *sink = GStreamer::createVideoSink(_videoItem, nullptr);
    auto sender = VideoTest::rtpSender(VideoTest::pictureSource(160, 120, QStringLiteral("0xff0000ff"), 300), port);
    {
        GstVideoReceiver receiver;
        VideoTest::ReceiverLog log(&receiver);
        QStringList reasons;
        (void)connect(&receiver, &VideoReceiver::streamError, this,
                      [&reasons](const QString &reason) { reasons.append(reason); }, Qt::QueuedConnection);
        receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
        receiver.setWidget(_videoItem);
        ZvtTest::MessageLog messages;
        s_complain = true;
        receiver.start(5);
        QCOMPARE(VideoTest::firstStatus(log.starts), int(VideoReceiver::STATUS_OK));
        receiver.startDecoding(sink);
        QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 1, ZvtTest::scaledMs(10000));
        QCOMPARE(reasons.first(), QStringLiteral("Could not read rtsp://pilot:***@127.0.0.1:8554/cam?user=pilot&password=***"));
        QCOMPARE(VideoTest::firstStatus(log.stops), int(VideoReceiver::STATUS_OK));
        const QStringList errors = ZvtTest::matching(messages.warnings(), "GStreamer error:");
        QVERIFY2(!errors.isEmpty() && errors.first().contains(QStringLiteral("rtsp://pilot:***@127.0.0.1:8554/cam")),
                 qPrintable(messages.warnings().join('\n')));
        QVERIFY(!ZvtTest::matching(messages.messages(), "GStreamer debug:").isEmpty());
        const QString all = messages.messages().join('\n');
        for (const char *secret : {"s3c", "ret77", "hunter22"}) {
            QVERIFY2(!all.contains(QLatin1String(secret)), qPrintable(all));
        }
    }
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
    GstVideoReceiverFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "GstVideoReceiverFaultsTest.moc"
