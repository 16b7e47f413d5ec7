/*
 * Takes frames from a video sink, turns each accepted one into an image and decodes it on the
 * thread pool. The image, capture rectangle and orientation are copied into the task, so a setter
 * called meanwhile affects the next frame, not the running one. Results come back through the
 * decoder's signals to handlers on the filter's own thread, which update the state and emit the
 * filter's signals.
 */
#include "QZXingFilter.h"

#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QTransform>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

ZVT_LOGGING_CATEGORY(QZXingFilterLog, "gcs.plugins.qzxingmanager.qzxingfilter")

QZXingFilter::QZXingFilter(QObject *parent)
    : QObject(parent), _decoder(QZXing::DecoderFormat_QR_CODE)
{
    (void)connect(&_decoder, &QZXing::decodingStarted, this, &QZXingFilter::handleDecodingStarted);
    // The time is read where the decode ends: by the time a queued signal arrives the next decode may run.
    (void)connect(&_decoder, &QZXing::decodingFinished, this, [this](bool succeeded) {
        const int time = _decoder.getProcessTimeOfLastDecoding();
        (void)QMetaObject::invokeMethod(this, [this, succeeded, time]() {
            // Stored just before the handler emits it, so the finished signal carries the time of
            // the decode it reports.
            _lastDecodeTime = time;
            handleDecodingFinished(succeeded);
        }, Qt::AutoConnection);
    }, Qt::DirectConnection);
}

QZXingFilter::~QZXingFilter()
{
    // The task uses this object and its decoder, so it must end before they are destroyed.
    // Cancelling cannot stop a function that already runs, hence the wait. A filter that took no
    // frame holds a default future, which counts as finished.
    if (!_task.isFinished()) {
        _task.cancel();
        _task.waitForFinished();
    }
}

void QZXingFilter::setCaptureRect(const QRectF &rect)
{
    if (rect != _captureRect) {
        _captureRect = rect;
        emit captureRectChanged();
    }
}

void QZXingFilter::setVideoSink(QObject *sink)
{
    if (auto *videoSink = qobject_cast<QVideoSink *>(sink)) {
        (void)connect(videoSink, &QVideoSink::videoFrameChanged, this, &QZXingFilter::processFrame);
    }
}

void QZXingFilter::setOrientation(int orientation)
{
    if (orientation != _orientation) {
        _orientation = orientation;
        emit orientationChanged(orientation);
    }
}

void QZXingFilter::handleDecodingStarted()
{
    _decoding = true;
    emit decodingStarted();
    emit isDecodingChanged();
}

void QZXingFilter::handleDecodingFinished(bool succeeded)
{
    _decoding = false;
    emit decodingFinished(succeeded, _lastDecodeTime);
    emit isDecodingChanged();
}

void QZXingFilter::processFrame(const QVideoFrame &frame)
{
    // Both tests are needed: the first decode's finished handler can clear _decoding while the
    // second decode still runs, and the task can end before its queued handlers have.
    if (_decoding || !_task.isFinished()) {
        return;
    }
    _decoding = true;
    const QImage image = frame.toImage();
    _task = QtConcurrent::run([this, image, rect = _captureRect, orientation = _orientation]() {
        ZvtThreadStartHook::run();
        _decode(image, rect, orientation);
    });
}

// On the pool's thread; the decoder's signals reach the handlers queued.
void QZXingFilter::_decode(const QImage &image, const QRectF &captureRect, int orientation)
{
    if (image.isNull()) {
        // No decode follows, so no finished signal would clear the flag set by processFrame, and
        // later frames would be dropped for good.
        qCDebug(QZXingFilterLog) << "QZXingFilter error: Cant create image file to process.";
        (void)QMetaObject::invokeMethod(this, [this]() { _decoding = false; }, Qt::QueuedConnection);
        return;
    }
    QImage picture = image;
    // A default rectangle is not valid and leaves the image whole. A 200 by 200 rectangle on a 640
    // by 480 frame gives a 200 by 200 copy.
    if (captureRect.isValid() && captureRect.toRect().size() != image.size()) {
        picture = image.copy(captureRect.toRect());
    }
    if (orientation != 0) {
        QTransform turn;
        turn.translate(picture.width() / 2.0, picture.height() / 2.0);
        turn.rotate(-orientation);
        (void)_decoder.decodeImage(picture.transformed(turn, Qt::FastTransformation), -1, -1, false);
    } else {
        (void)_decoder.decodeImage(picture, -1, -1, false);
    }
    (void)_decoder.decodeImage(picture, picture.width(), picture.height(), false);
}
