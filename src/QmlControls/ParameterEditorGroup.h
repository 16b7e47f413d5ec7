/*
 * Ties a component id and a name, both without setters, to a table that callers fill through
 * facts().
 */
#pragma once

#include "ParameterTableModel.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// One group of a parameter category: its parameters' table.
class ParameterEditorGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QAbstractTableModel *facts READ facts CONSTANT)

public:
    ParameterEditorGroup(int componentId, const QString &name, QObject *parent);

    int componentId() const { return _componentId; }
    QString name() const { return _name; }
    // Points into this object, so it must not be used after the group is destroyed.
    ParameterTableModel *facts() { return &_facts; }

private:
    int _componentId;
    QString _name;
    ParameterTableModel _facts;
};
