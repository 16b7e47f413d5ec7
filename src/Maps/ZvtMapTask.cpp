/*
 * Stores a task's type and names it by its enum key, with an empty name for unknown values.
 */
#include "ZvtMapTask.h"

#include <QtCore/QMetaEnum>

ZvtMapTask::ZvtMapTask(TaskType type, QObject *parent)
    : QObject(parent)
    , _type(type)
{
}

QString ZvtMapTask::typeName(TaskType type)
{
    return QString::fromLatin1(QMetaEnum::fromType<TaskType>().valueToKey(type));
}
