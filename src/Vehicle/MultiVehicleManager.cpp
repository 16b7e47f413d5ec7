#include "MultiVehicleManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

MultiVehicleManager::MultiVehicleManager()
    : QObject(QCoreApplication::instance())
{
}

MultiVehicleManager *MultiVehicleManager::instance()
{
    static QMutex mutex;
    static QPointer<MultiVehicleManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new MultiVehicleManager();
    }
    return s_instance;
}
