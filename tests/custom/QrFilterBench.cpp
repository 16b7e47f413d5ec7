// QR decodes per second of a 1920x1080 video frame through the video-frame filter: the frame is handed to the
// filter's sink again as soon as the filter takes frames, for a while, and the decodes are counted.
//   qr_filter_bench [--seconds 5]

#include "QZXing.h"
#include "QZXingFilter.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdio>
#include <cstring>

namespace {

// Paints one still picture with a QR code in it, wraps it in two video frames and drives them
// through a QZXingFilter from a zero-interval timer on the main event loop. The timer's handler
// offers a frame only while the filter is idle, so the decoding sets the pace and not the timer.
// Signal handlers count the decodes and the codes found, and once the time is up the last decode
// is drained before the totals are printed. The exit code is 0 only if at least one code was
// found.
QImage frameWithCode()
{
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(L"https://example.org/landing-pad/7", 400, 400);
    QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            code.setPixel(x, y, matrix.get(x, y) ? 0xff000000 : 0xffffffff);
        }
    }
    QImage frame(1920, 1080, QImage::Format_ARGB32);
    frame.fill(QColor(90, 110, 80));
    QPainter painter(&frame);
    // Centres a code of 400 by 400 pixels: (1920 - 400) / 2 = 760 and (1080 - 400) / 2 = 340.
    painter.drawImage(QPoint(760, 340), code);
    return frame;
}

QVideoFrame videoFrame(const QImage &image)
{
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        // Copied row by row because the mapped frame may pad its rows: a row of 1920 pixels takes
        // 7680 bytes, but bytesPerLine() can be larger.
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), image.constScanLine(y),
                        size_t(image.width()) * 4);
        }
        frame.unmap();
    }
    return frame;
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set before the QGuiApplication is made, since its constructor picks the platform
        // plug-in.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"seconds", "How long to run.", "seconds", "5"});
    parser.process(app);
    // Text that is not a number becomes 0, so the first timeout ends the run without a frame and
    // the exit code is 1.
    const double seconds = parser.value("seconds").toDouble();

    // Two frames of the same picture: the sink signals only a frame other than the one it holds.
    const QImage picture = frameWithCode();
    const QVideoFrame frames2[2] = {videoFrame(picture), videoFrame(picture)};
    QZXingFilter filter;
    QVideoSink sink;
    filter.setProperty("videoSink", QVariant::fromValue<QObject *>(&sink));
    int decodes = 0;
    int found = 0;
    int frames = 0;
    // Queued, so the counter changes on the main thread even when the signal comes from a worker
    // thread.
    QObject::connect(filter.decoder(), &QZXing::tagFound, &app, [&found] { ++found; }, Qt::QueuedConnection);
    QElapsedTimer timer;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&filter, &QZXingFilter::decodingFinished, &app, [&decodes] { ++decodes; });
    QObject::connect(&pump, &QTimer::timeout, &app, [&] {
        if (timer.elapsed() >= qint64(seconds * 1000)) {
            pump.stop();
            // Waits for a decode still running and then delivers its queued signals, so that it is
            // counted before the loop quits.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            app.quit();
            return;
        }
        if (!filter.isDecoding() && QThreadPool::globalInstance()->activeThreadCount() == 0) {
            // Alternates between index 0 and 1, so the sink is never handed the frame it was given
            // last.
            sink.setVideoFrame(frames2[frames % 2]);
            ++frames;
        }
    });
    timer.start();
    pump.start();
    app.exec();
    const double elapsed = double(timer.elapsed()) / 1000.0;
    std::printf("1920x1080 frames: %d in %.2f s, %.1f frames/s; decodes: %d, %.1f decodes/s; codes found: %d\n",
                frames, elapsed, frames / elapsed, decodes, decodes / elapsed, found);
    return found > 0 ? 0 : 1;
}
