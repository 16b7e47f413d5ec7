/*
 * Collects proposed changes under one title, with at most one entry per parameter added through
 * addModifyFact. A repeated proposal updates the existing object, so pointers to it held by views
 * stay valid.
 */
#include "ModifyFactGroup.h"

#include "ModifyFact.h"
#include "QmlObjectListModel.h"

ModifyFactGroup::ModifyFactGroup(const QString &groupName, QObject *parent)
    : QObject(parent)
    , _groupName(groupName)
    , _modifyFactList(new QmlObjectListModel(this))
{
}

ModifyFactGroup::~ModifyFactGroup()
{
    // The entries go with the group, not later.
    for (int i = _modifyFactList->count() - 1; i >= 0; --i) {
        delete _modifyFactList->removeAt(i);
    }
}

void ModifyFactGroup::setGroupName(const QString &groupName)
{
    if (groupName != _groupName) {
        _groupName = groupName;
        emit groupNameChanged();
    }
}

ModifyFact *ModifyFactGroup::find(const QString &param) const
{
    // A linear search with an exact, case-sensitive name match; the first hit wins.
    for (int i = 0; i < _modifyFactList->count(); ++i) {
        auto *fact = _modifyFactList->value<ModifyFact *>(i);
        if (fact && fact->param() == param) {
            return fact;
        }
    }
    return nullptr;
}

ModifyFact *ModifyFactGroup::addModifyFact(const QString &param, const QString &name, const QVariant &oldValue,
                                           const QVariant &newValue)
{
    if (ModifyFact *existing = find(param)) {
        // The old value is set first because setNewValue compares against it when it decides the
        // selection. The label of an existing entry is left as it was.
        existing->setOldValue(oldValue);
        existing->setNewValue(newValue);
        existing->setChecked(existing->differs());
        return existing;
    }
    auto *fact = new ModifyFact(param, name, oldValue, newValue, this);
    _modifyFactList->append(fact);
    return fact;
}
