/*
 * Holds a fixed title and addresses, and signals a change of visibility only when the value really
 * differs.
 */
#include "QmlComponentInfo.h"

QmlComponentInfo::QmlComponentInfo(const QString &title, const QUrl &url, const QUrl &icon, QObject *parent)
    : QObject(parent)
    , _title(title)
    , _url(url)
    , _icon(icon)
{
}

void QmlComponentInfo::setVisible(bool visible)
{
    if (visible != _visible) {
        _visible = visible;
        emit visibleChanged();
    }
}
