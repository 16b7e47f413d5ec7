#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtQml/QQmlListProperty>

// The actions of one QML tool strip, declared inline in QML. The list does not own the actions.
class ToolStripActionList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QObject> model READ model NOTIFY modelChanged)

public:
    explicit ToolStripActionList(QObject *parent = nullptr);

    QQmlListProperty<QObject> model();

signals:
    void modelChanged();

private:
    QList<QObject *> _objectList;
};
