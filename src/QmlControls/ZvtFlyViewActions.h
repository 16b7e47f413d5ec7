#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

// The fly view's named tool-strip actions, so that other screens can press one: the tool strip registers each
// action that has an object name with its position, and trigger() calls the strip's simulateClick(position).
class ZvtFlyViewActions : public QObject
{
    Q_OBJECT

public:
    static ZvtFlyViewActions *instance();

    Q_INVOKABLE void registerAction(const QString &name, QObject *toolStrip, int index);
    /// Forgets the action when that strip registered it.
    Q_INVOKABLE void unregisterAction(const QString &name, QObject *toolStrip);
    /// Presses the action; false when no live strip holds it.
    Q_INVOKABLE bool trigger(const QString &name);
    bool hasAction(const QString &name) const;

private:
    explicit ZvtFlyViewActions(QObject *parent = nullptr);

    struct Entry
    {
        QPointer<QObject> toolStrip;
        int index = -1;
    };
    QHash<QString, Entry> _actions;
};
