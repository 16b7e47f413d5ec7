/*
 * Grabs a QML item into an image and optionally cuts out a part. The grab finishes asynchronously,
 * so extractQImage() runs a local event loop until the result is ready or time runs out, and other
 * events are handled meanwhile. save() goes through the same path and writes the result to disk.
 */
#include "ImageHandler.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickItemGrabResult>
#include <QtQuick/QQuickWindow>

#include <algorithm>

ZVT_LOGGING_CATEGORY(ImageHandlerLog, "gcs.plugins.qzxingmanager.imagehandler")

ImageHandler::ImageHandler(QObject *parent)
    : QObject(parent)
{
}

QImage ImageHandler::extractQImage(QObject *imageObj, int offsetX, int offsetY, int width, int height)
{
    auto *item = qobject_cast<QQuickItem *>(imageObj);
    // The grab needs the window to draw a frame, which is why an item in no window or a hidden one
    // is turned away here.
    if (!item || !item->window() || !item->window()->isVisible()) {
        qCWarning(ImageHandlerLog) << "ImageHandler: item is NULL";
        return QImage();
    }
    QImage picture;
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (result) {
        // Ready once the window has drawn its next frame: waited for in an event loop, a second at most.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        (void)connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        (void)connect(result.data(), &QQuickItemGrabResult::ready, &loop, &QEventLoop::quit);
        // Waits only if the image is not there yet. After a timeout the image is still null, and a
        // null picture is returned.
        if (result->image().isNull()) {
            limit.start(1000);
            loop.exec();
        }
        picture = result->image();
    }
    // Four zeros, the defaults, mean the whole picture. Negative values are raised to 0 before the
    // copy.
    if (offsetX > 0 || offsetY > 0 || width > 0 || height > 0) {
        return picture.copy(std::max(offsetX, 0), std::max(offsetY, 0), std::max(width, 0), std::max(height, 0));
    }
    return picture;
}

void ImageHandler::save(QObject *imageObj, const QString &path, int offsetX, int offsetY, int width, int height)
{
    (void)extractQImage(imageObj, offsetX, offsetY, width, height).save(path);
}
