#include "FollowMe.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(FollowMeLog, "zvt.followme")

FollowMe::FollowMe()
    : QObject(QCoreApplication::instance())
{
}

FollowMe *FollowMe::instance()
{
    static QMutex mutex;
    static QPointer<FollowMe> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new FollowMe();
    }
    return s_instance;
}

void FollowMe::init()
{
    qCDebug(FollowMeLog) << "Follow-me reports not set up yet";
}
