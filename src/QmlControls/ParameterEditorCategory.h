/*
 * Keeps the same groups twice: a list model for display order and a map for lookup by name.
 */
#pragma once

#include "QmlObjectListModel.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class ParameterEditorGroup;

// One parameter category with its groups, in the order the editor shows them.
class ParameterEditorCategory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QmlObjectListModel *groups READ groups CONSTANT)

public:
    ParameterEditorCategory(const QString &name, QObject *parent);

    QString name() const { return _name; }
    QmlObjectListModel *groups() { return &_groups; }
    // Null when the category has no group of that name, which is how the controller knows to
    // create one.
    ParameterEditorGroup *group(const QString &name) const { return _groupMap.value(name); }
    void addGroup(ParameterEditorGroup *group, int index);

private:
    QString _name;
    QmlObjectListModel _groups;
    QMap<QString, ParameterEditorGroup *> _groupMap;
};
