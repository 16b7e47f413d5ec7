/*
 * Stores the group's id and name; its table starts empty.
 */
#include "ParameterEditorGroup.h"

ParameterEditorGroup::ParameterEditorGroup(int componentId, const QString &name, QObject *parent)
    : QObject(parent)
    , _componentId(componentId)
    , _name(name)
{
}
