#include "GPSManager.h"

#include "GPSRtk.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(GPSManagerLog, "zvt.gps.gpsmanager")

GPSManager::GPSManager()
    : QObject(QCoreApplication::instance())
    , _gpsRtk(new GPSRtk(this))
{
}

GPSManager *GPSManager::instance()
{
    static QMutex mutex;
    static QPointer<GPSManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new GPSManager();
    }
    return s_instance;
}
