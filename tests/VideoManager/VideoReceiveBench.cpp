// Frame rate and latency of a 1280x720 RTP H.264 stream from a sender on 127.0.0.1 into the receiver's video sink,
// drawn in a real window under software GL. Not a test: run by hand, e.g.
//   tests/support/xvfb-run-test build/tests/VideoManager/video_receive_bench [seconds]
// Every 15th frame of the sender's black picture carries a white band; the latency is the time from that frame
// leaving the picture source to its decoded frame reaching the sink (encoding, sending, jitter buffer, decoding).
#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoTestSupport.h"
#include "VideoTestWindow.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// At 30 frames a second a band leaves every 15 / 30 = 0.5 s. Measure holds one sending time, so a
// band must reach the sink within that half second for its latency to be its own.
constexpr int kMarkerEvery = 15;
constexpr int kBandRows = 32;

// Shared by the sender's streaming thread (markSent), the receiver's streaming thread
// (noteReceived) and the main thread. The atomics stand alone, the mutex guards latenciesMs, and
// sent needs neither because markSent alone touches it.
struct Measure
{
    QElapsedTimer clock;
    // -1 while no band is under way; noteReceived puts it back, so that a sending time is used
    // once.
    std::atomic<qint64> markerSentNs{-1};
    std::atomic<int> sinkFrames{0};
    std::atomic<bool> lastWasMarker{false};
    std::mutex mutex;
    QList<double> latenciesMs;
    int sent = 0;
};

// On the sender's picture: paints the band into every kMarkerEvery-th frame and notes when it left.
GstPadProbeReturn markSent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *measure = static_cast<Measure *>(data);
    // The count is taken before the increment, so frames 0, 15, 30 and so on get the band.
    if (measure->sent++ % kMarkerEvery != 0) {
        return GST_PAD_PROBE_OK;
    }
    // Making the buffer writable uses up the old reference and may return a copy, so the probe
    // info must carry the returned pointer on to the encoder.
    GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        // 1280 * 32 = 40960 bytes, held to the mapped size so that a smaller buffer is not
        // overrun.
        memset(map.data, 235, qMin<gsize>(map.size, gsize(kWidth) * kBandRows)); // the top rows of the Y plane
        gst_buffer_unmap(buffer, &map);
    }
    // Taken after the painting, which therefore does not count as latency.
    measure->markerSentNs = measure->clock.nsecsElapsed();
    return GST_PAD_PROBE_OK;
}

// On the sink's pad: counts frames and takes the latency of the first frame of each band.
GstPadProbeReturn noteReceived(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *measure = static_cast<Measure *>(data);
    measure->sinkFrames++;
    GstMapInfo map;
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return GST_PAD_PROBE_OK;
    }
    // The middle of the band, away from edges that the encoder blurs: 1280 * 16 + 640 = byte
    // 21120. This holds for a buffer that starts with the Y plane in rows of kWidth bytes.
    const gsize at = gsize(kWidth) * (kBandRows / 2) + kWidth / 2;
    const bool marker = map.size > at && map.data[at] > 128;
    gst_buffer_unmap(buffer, &map);
    // exchange() returns the previous state, so of several bright frames in a row only the first
    // is timed. A dark frame arms the check again.
    if (marker && !measure->lastWasMarker.exchange(true)) {
        const qint64 sent = measure->markerSentNs.exchange(-1);
        if (sent >= 0) {
            std::lock_guard<std::mutex> lock(measure->mutex);
            measure->latenciesMs.append((measure->clock.nsecsElapsed() - sent) / 1e6);
        }
    } else if (!marker) {
        measure->lastWasMarker = false;
    }
    return GST_PAD_PROBE_OK;
}

// Nearest rank on a sorted copy. For 20 values and p = 0.95 the index is int(0.95 * 19 + 0.5) =
// 18, the second largest; p = 1 gives the maximum and an empty list 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[qMin(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char *argv[])
{
    // A value the caller has set is kept. It must be in the environment before the application and
    // its GL context exist.
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE")) {
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    SettingsTest::useTemporaryHome();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    ZvtTestApplication app(argc, argv);
    // At least two seconds: an argument that is no number parses as 0 and is raised to 2.
    const double seconds = argc > 1 ? std::max(2.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 10.0;
    SettingsManager::instance()->init();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!GStreamer::setUp()) {
        err << "GStreamer did not set up\n";
        return 1;
    }

    VideoTest::VideoWindow window;
    QQuickItem *item = window.show(kWidth, kHeight);
    if (!item) {
        err << "the video window did not come up\n";
        return 1;
    }
    int swapped = 0;
    // With the item as context the lambda runs on the item's thread even when the render thread
    // emits the signal, so a plain int is enough.
    QObject::connect(window.view(), &QQuickWindow::frameSwapped, item, [&swapped]() { ++swapped; });

    // Declared before the receiver and so destroyed after it: the probes keep a bare pointer to
    // it.
    Measure measure;
    measure.clock.start();
    const quint16 port = VideoTest::freeUdpPort();
    GstVideoReceiver receiver;
    receiver.setUri(QStringLiteral("udp://127.0.0.1:%1").arg(port));
    receiver.setWidget(item);
    auto *sink = static_cast<GstElement *>(GStreamer::createVideoSink(item, nullptr));
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    // Added before the receiver starts, so that the first decoded frame is counted too.
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, noteReceived, &measure, nullptr);
    gst_object_unref(sinkPad);
    receiver.start(5);
    receiver.startDecoding(sink);

    // The live source paces itself at 30 frames a second. A key frame at least every 30 frames and
    // the parameter sets repeated each second let the receiver begin decoding in mid-stream.
    const QByteArray description =
        QStringLiteral("videotestsrc name=picture is-live=true pattern=solid-color foreground-color=0xff000000 "
                       "! video/x-raw,format=I420,width=%1,height=%2,framerate=30/1 "
                       "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30 "
                       "! rtph264pay config-interval=1 ! udpsink host=127.0.0.1 port=%3")
            .arg(kWidth)
            .arg(kHeight)
            .arg(port)
            .toUtf8();
    GError *error = nullptr;
    GstElement *sender = gst_parse_launch(description.constData(), &error);
    if (!sender) {
        err << "the sender did not build: " << (error ? error->message : "") << "\n";
        g_clear_error(&error);
        return 1;
    }
    GstElement *picture = gst_bin_get_by_name(GST_BIN(sender), "picture");
    GstPad *picturePad = gst_element_get_static_pad(picture, "src");
    gst_pad_add_probe(picturePad, GST_PAD_PROBE_TYPE_BUFFER, markSent, &measure, nullptr);
    gst_object_unref(picturePad);
    gst_object_unref(picture);
    gst_element_set_state(sender, GST_STATE_PLAYING);

    // Measured from the first decoded frame on.
    if (!QTest::qWaitFor([&measure]() { return measure.sinkFrames > 0; }, 20000)) {
        err << "no frame reached the sink\n";
        return 1;
    }
    {
        // Drops what was measured while the stream settled; the streaming thread may be appending
        // at this moment, hence the lock.
        std::lock_guard<std::mutex> lock(measure.mutex);
        measure.latenciesMs.clear();
    }
    const int firstFrames = measure.sinkFrames;
    const int firstSwapped = swapped;
    QElapsedTimer timer;
    timer.start();
    // qWait keeps the event loop running, which the window needs to draw and the swap counter to
    // be called. It may overrun, so the rates divide by the measured time.
    QTest::qWait(int(seconds * 1000));
    const double elapsed = timer.elapsed() / 1000.0;
    const int frames = measure.sinkFrames - firstFrames;
    const int drawn = swapped - firstSwapped;

    gst_element_set_state(sender, GST_STATE_NULL);
    gst_object_unref(sender);
    // The spy exists before stop() is called, so a completion that comes at once is not missed.
    QSignalSpy stopped(&receiver, &VideoReceiver::onStopComplete);
    receiver.stop();
    stopped.wait(5000);

    QList<double> latencies;
    {
        std::lock_guard<std::mutex> lock(measure.mutex);
        latencies = measure.latenciesMs;
    }
    out << QStringLiteral("%1x%2 RTP H.264 at 30 fps for %3 s, software GL\n").arg(kWidth).arg(kHeight).arg(elapsed, 0, 'f', 1);
    out << QStringLiteral("frames into the sink: %1 per second\n").arg(frames / elapsed, 0, 'f', 1);
    out << QStringLiteral("frames drawn by the window: %1 per second\n").arg(drawn / elapsed, 0, 'f', 1);
    out << QStringLiteral("latency to the sink (%1 marked frames): median %2 ms, 95th percentile %3 ms, max %4 ms\n")
               .arg(latencies.size())
               .arg(percentile(latencies, 0.5), 0, 'f', 1)
               .arg(percentile(latencies, 0.95), 0, 'f', 1)
               .arg(percentile(latencies, 1.0), 0, 'f', 1);
    out.flush();
    // Only after the receiver's stop has been waited for, as the receiver decodes into this sink.
    GStreamer::releaseVideoSink(sink);
    // A run in which no band was timed counts as failed.
    return latencies.isEmpty() ? 1 : 0;
}
