/*
 * The index given to addGroup sets only the display position; lookup goes by name, so a second
 * group of the same name would replace the first in the map but not in the list.
 */
#include "ParameterEditorCategory.h"

#include "ParameterEditorGroup.h"

ParameterEditorCategory::ParameterEditorCategory(const QString &name, QObject *parent)
    : QObject(parent)
    , _name(name)
{
}

void ParameterEditorCategory::addGroup(ParameterEditorGroup *group, int index)
{
    _groups.insert(index, group);
    _groupMap.insert(group->name(), group);
}
