#include "VideoManager.h"

#include "GStreamer.h"
#include "VideoReceiver.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

ZVT_LOGGING_CATEGORY(VideoManagerLog, "zvt.videomanager.videomanager")

VideoManager::VideoManager()
    : QObject(QCoreApplication::instance())
{
    if (!GStreamer::setUp()) {
        qCCritical(VideoManagerLog) << "Failed to initialize GStreamer";
    }
}

VideoManager *VideoManager::instance()
{
    static QMutex mutex;
    static QPointer<VideoManager> s_instance;
    static bool s_created = false;
    QMutexLocker locker(&mutex);
    // Made once: after the application object has deleted it, the pointer stays null.
    if (!s_created) {
        s_created = true;
        s_instance = new VideoManager();
    }
    return s_instance;
}

void VideoManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<VideoManager>("Zavolta.VideoManager", 1, 0, "VideoManager",
                                             QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<VideoReceiver>("Zavolta", 1, 0, "VideoReceiver", QStringLiteral("Reference only"));
}

void VideoManager::init(QQuickWindow *mainWindow)
{
    if (_initialized) {
        return;
    }
    _mainWindow = mainWindow;
    _initialized = true;
    qCDebug(VideoManagerLog) << "Video manager bound to the main window";
}

void VideoManager::stopVideo()
{
}

void VideoManager::_cleanupSinks()
{
}
