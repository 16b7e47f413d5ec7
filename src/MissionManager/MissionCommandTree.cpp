#include "MissionCommandTree.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(MissionCommandTreeLog, "zvt.missionmanager.missioncommandtree")

MissionCommandTree::MissionCommandTree()
    : QObject(QCoreApplication::instance())
{
}

MissionCommandTree *MissionCommandTree::instance()
{
    static QMutex mutex;
    static QPointer<MissionCommandTree> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new MissionCommandTree();
    }
    return s_instance;
}

QString MissionCommandTree::rawName(MAV_CMD command) const
{
    return QStringLiteral("MAV_CMD(%1)").arg(int(command));
}
