#include "ZvtMapEngineManager.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(ZvtMapEngineManagerLog, "zvt.qtlocation.qmlcontrol.zvtmapenginemanagerlog")

ZvtMapEngineManager::ZvtMapEngineManager()
    : QObject(QCoreApplication::instance())
{
}

ZvtMapEngineManager *ZvtMapEngineManager::instance()
{
    static QMutex mutex;
    static QPointer<ZvtMapEngineManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new ZvtMapEngineManager();
    }
    return s_instance;
}
