#include "LogDownloadController.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

LogDownloadController::LogDownloadController(QObject *parent)
    : QObject(parent)
{
}

LogDownloadController::~LogDownloadController() = default;

LogDownloadController *LogDownloadController::instance()
{
    static QMutex mutex;
    static QPointer<LogDownloadController> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new LogDownloadController(QCoreApplication::instance());
    }
    return s_instance;
}
