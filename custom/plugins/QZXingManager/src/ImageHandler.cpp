#include "ImageHandler.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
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
    if (!item || !item->window() || !item->window()->isVisible()) {
        qCWarning(ImageHandlerLog) << "ImageHandler: item is NULL";
        return QImage();
    }
    QElapsedTimer timer;
    timer.start();
    QImage picture;
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (result) {
        {
            QWriteLocker locker(&_lock);
            _pendingGrabbers.insert(result.data());
        }
        (void)connect(result.data(), &QQuickItemGrabResult::ready, this, [this, grab = result.data()]() {
            QWriteLocker locker(&_lock);
            _pendingGrabbers.remove(grab);
        });
        for (;;) {
            {
                QReadLocker locker(&_lock);
                if (timer.elapsed() >= 1000 || !_pendingGrabbers.contains(result.data())) {
                    break;
                }
            }
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        {
            QWriteLocker locker(&_lock);
            _pendingGrabbers.remove(result.data());
        }
        picture = result->image();
    }
    if (offsetX > 0 || offsetY > 0 || width > 0 || height > 0) {
        return picture.copy(std::max(offsetX, 0), std::max(offsetY, 0), std::max(width, 0), std::max(height, 0));
    }
    return picture;
}

void ImageHandler::save(QObject *imageObj, const QString &path, int offsetX, int offsetY, int width, int height)
{
    (void)extractQImage(imageObj, offsetX, offsetY, width, height).save(path);
}
