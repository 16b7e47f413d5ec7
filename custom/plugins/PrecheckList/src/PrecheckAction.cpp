/*
 * Creates a fresh action of the caller's own class through its meta-object, so the base class
 * needs no list of concrete actions, and builds page addresses.
 */
#include "PrecheckAction.h"

#include <QtCore/QMetaObject>

PrecheckAction::PrecheckAction(QObject *parent)
    : QObject(parent)
{
}

PrecheckAction *PrecheckAction::clone(QObject *parent) const
{
    // Every concrete action has an invokable (parent) constructor.
    return qobject_cast<PrecheckAction *>(metaObject()->newInstance(Q_ARG(QObject *, parent)));
}

QString PrecheckAction::pageUrl(const QString &fileName)
{
    return QStringLiteral("qrc:/Plugins/PrecheckList/qml/PopupCheckLists/") + fileName;
}
