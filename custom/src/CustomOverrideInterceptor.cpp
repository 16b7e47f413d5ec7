/*
 * Sends a qrc URL to its copy under /Custom when that resource exists, and returns other URLs
 * unchanged.
 */
#include "CustomOverrideInterceptor.h"

#include <QtCore/QFile>

QUrl CustomOverrideInterceptor::intercept(const QUrl &url, QQmlAbstractUrlInterceptor::DataType type)
{
    // JavaScript and qmldir files always come from the core.
    if (type != QQmlAbstractUrlInterceptor::QmlFile && type != QQmlAbstractUrlInterceptor::UrlString) {
        return url;
    }
    if (url.scheme() != QLatin1String("qrc")) {
        return url;
    }
    const QString overrideName = QStringLiteral(":/Custom%1").arg(url.path(QUrl::FullyDecoded));
    if (!QFile::exists(overrideName)) {
        return url;
    }
    QUrl result;
    result.setScheme(QStringLiteral("qrc"));
    // Dropping ":/" turns ":/Custom/qml/A.qml" into the path "/Custom/qml/A.qml", giving
    // "qrc:/Custom/qml/A.qml".
    result.setPath(QLatin1Char('/') + overrideName.mid(2));
    return result;
}
