#include "LinkManager.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(LinkManagerLog, "zvt.comms.linkmanager")

LinkManager::LinkManager()
    : QObject(QCoreApplication::instance())
{
}

LinkManager *LinkManager::instance()
{
    static QMutex mutex;
    static QPointer<LinkManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new LinkManager();
    }
    return s_instance;
}

void LinkManager::resetMavlinkSigning()
{
    qCDebug(LinkManagerLog) << "Signing set-up: no live links";
}
