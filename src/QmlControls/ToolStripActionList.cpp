/*
 * Hands QML a list property that works directly on the member list.
 */
#include "ToolStripActionList.h"

ToolStripActionList::ToolStripActionList(QObject *parent)
    : QObject(parent)
{
}

QQmlListProperty<QObject> ToolStripActionList::model()
{
    return QQmlListProperty<QObject>(this, &_objectList);
}
