#pragma once

#include "QZXing.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QRectF>

class QVideoFrame;
class QVideoSink;

// Decodes the frames of a video sink with its own QR decoder on the global thread pool, one frame at a time:
// a frame that arrives while a decode runs is dropped. Each taken frame is decoded twice: turned back by
// orientation first (as it is when 0), then unturned at its own size.
class QZXingFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool decoding READ isDecoding NOTIFY isDecodingChanged)
    Q_PROPERTY(QZXing *decoder READ decoder)
    Q_PROPERTY(QRectF captureRect READ captureRect WRITE setCaptureRect NOTIFY captureRectChanged)
    Q_PROPERTY(QObject *videoSink WRITE setVideoSink)
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)

public:
    explicit QZXingFilter(QObject *parent = nullptr);
    ~QZXingFilter() override;

    bool isDecoding() const { return _decoding; }
    QZXing *decoder() { return &_decoder; }
    QRectF captureRect() const { return _captureRect; }
    void setCaptureRect(const QRectF &rect);
    void setVideoSink(QObject *sink);

signals:
    void isDecodingChanged();
    void decodingStarted();
    void decodingFinished(bool succeeded, int decodeTime);
    void captureRectChanged();
    void orientationChanged(int orientation);

private slots:
    void handleDecodingStarted();
    void handleDecodingFinished(bool succeeded);
    void processFrame(const QVideoFrame &frame);
    void setOrientation(int orientation);
    int orientation() const { return _orientation; }

private:
    void _decode(const QImage &image, const QRectF &captureRect, int orientation);

    QZXing _decoder;
    bool _decoding = false;
    QRectF _captureRect;
    int _orientation = 0;
    int _lastDecodeTime = 0;
    QFuture<void> _task;
};
