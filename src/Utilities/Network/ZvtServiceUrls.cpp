#include "ZvtServiceUrls.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>

namespace {

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QUrl &hostOverride()
{
    static QUrl url;
    return url;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace

void ZvtServiceUrls::setHostOverride(const QUrl &base)
{
    const QMutexLocker locker(&overrideMutex());
    hostOverride() = base;
}

QUrl ZvtServiceUrls::redirect(const QUrl &url)
{
    QUrl base;
    {
        const QMutexLocker locker(&overrideMutex());
        base = hostOverride();
    }
    // A URL to this machine already names the test's own server.
    if (base.isEmpty() || url.isEmpty() || isLoopback(url)) {
        return url;
    }
    QUrl redirected(url);
    redirected.setScheme(base.scheme());
    redirected.setHost(base.host());
    redirected.setPort(base.port());
    return redirected;
}

QString ZvtServiceUrls::redacted(const QUrl &url)
{
    return redactedText(url.toString());
}

QString ZvtServiceUrls::redactedText(const QString &text)
{
    // Any key=value pair of a token key, wherever it stands in the text.
    static const QRegularExpression tokenItem(QStringLiteral("([?&](?:access_token|tk)=)[^&\\s\"']*"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The password of a URL's user information: scheme://user:password@host.
    static const QRegularExpression userPassword(QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://[^/@\\s:]*:)[^/@\\s]*@"));
    QString result(text);
    result.replace(tokenItem, QStringLiteral("\\1***"));
    result.replace(userPassword, QStringLiteral("\\1***@"));
    return result;
}
