/*
 * Maps action names to a tool strip and a position in it, shared process-wide. Registering a name
 * again replaces its entry, and triggering invokes the strip's click method. Strips are held by
 * QPointer, so a deleted strip leaves an entry that counts as absent.
 */
#include "ZvtFlyViewActions.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QMetaObject>

ZVT_LOGGING_CATEGORY(ZvtFlyViewActionsLog, "zvt.qmlcontrols.zvtflyviewactions")

ZvtFlyViewActions::ZvtFlyViewActions(QObject *parent)
    : QObject(parent)
{
}

ZvtFlyViewActions *ZvtFlyViewActions::instance()
{
    static ZvtFlyViewActions s_instance;
    return &s_instance;
}

void ZvtFlyViewActions::registerAction(const QString &name, QObject *toolStrip, int index)
{
    if (name.isEmpty() || !toolStrip || index < 0) {
        return;
    }
    _actions.insert(name, Entry{toolStrip, index});
}

void ZvtFlyViewActions::unregisterAction(const QString &name, QObject *toolStrip)
{
    // Another strip may have taken over the name since; its entry must survive the old strip's
    // cleanup.
    const auto it = _actions.constFind(name);
    if (it != _actions.constEnd() && it->toolStrip == toolStrip) {
        _actions.remove(name);
    }
}

bool ZvtFlyViewActions::hasAction(const QString &name) const
{
    const auto it = _actions.constFind(name);
    return it != _actions.constEnd() && it->toolStrip;
}

bool ZvtFlyViewActions::trigger(const QString &name)
{
    const auto it = _actions.constFind(name);
    if (it == _actions.constEnd() || !it->toolStrip) {
        qCDebug(ZvtFlyViewActionsLog) << "no tool strip holds" << name;
        return false;
    }
    // The method is found by name at run time, with the index wrapped as its QVariant argument; a
    // failed call gives false.
    return QMetaObject::invokeMethod(it->toolStrip.data(), "simulateClick", Q_ARG(QVariant, QVariant(it->index)));
}
