#include "ZvtServiceUrls.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>

ZVT_LOGGING_CATEGORY(ZvtServiceUrlsLog, "zvt.utilities.zvtserviceurls")

namespace {

constexpr const char *kEnvironmentVariable = "ZVT_SERVICE_HOST";

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QUrl &storedOverride()
{
    static QUrl url;
    return url;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// The override of the environment: its scheme, host and port; empty when the variable is unset, empty or refused.
QUrl environmentOverride()
{
    static const QUrl base = [] {
        const QString value = qEnvironmentVariable(kEnvironmentVariable);
        if (value.isEmpty()) {
            return QUrl();
        }
        const QUrl url(value, QUrl::StrictMode);
        const bool accepted = url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty()
                              && isLoopback(url) && url.userInfo().isEmpty()
                              && (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery()
                              && !url.hasFragment();
        if (!accepted) {
            qCWarning(ZvtServiceUrlsLog).noquote() << kEnvironmentVariable << "ignored, not an http URL to a loopback address:"
                                                   << ZvtServiceUrls::redactedText(value);
            return QUrl();
        }
        QUrl hostOnly;
        hostOnly.setScheme(url.scheme());
        hostOnly.setHost(url.host());
        hostOnly.setPort(url.port());
        return hostOnly;
    }();
    return base;
}

} // namespace

void ZvtServiceUrls::setHostOverride(const QUrl &base)
{
    const QMutexLocker locker(&overrideMutex());
    storedOverride() = base;
}

QUrl ZvtServiceUrls::hostOverride()
{
    const QMutexLocker locker(&overrideMutex());
    return storedOverride();
}

QUrl ZvtServiceUrls::redirect(const QUrl &url)
{
    QUrl base = environmentOverride();
    {
        const QMutexLocker locker(&overrideMutex());
        if (!storedOverride().isEmpty()) {
            base = storedOverride();
        }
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

QString ZvtServiceUrls::redactedText(const QString &text, const QString &mask)
{
    if (!text.contains(QLatin1Char('=')) && !text.contains(QLatin1String("://"))) {
        return text;
    }
    // The user information of scheme://user:password@host: the authority ends at the first "/", "?", "#" or
    // blank, and the user information at its last "@", so that a raw "@" in the password goes with it.
    static const QRegularExpression userInfo(QStringLiteral("\\b([a-zA-Z][a-zA-Z0-9+.-]*://)([^/?#\\s\"'<>]*)@"));
    // Query items that carry credentials (tile services use "tk" and "api" too).
    static const QRegularExpression secretItem(
        QStringLiteral("([?&;](?:access[_-]?token|auth[_-]?token|token|api[_-]?key|apikey|key|client[_-]?secret|secret|"
                       "password|passwd|pass|pwd|signature|sig|auth|authorization|tk|api)=)[^&#\\s\"'<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    // An RTMP address's stream key: the path after the application's name.
    static const QRegularExpression streamKey(QStringLiteral("\\b(rtmp[a-z]*://[^/\\s\"'<>]*/[^/?#\\s\"'<>]+/)[^\\s\"'<>]+"),
                                              QRegularExpression::CaseInsensitiveOption);

    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = userInfo.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString info = match.captured(2);
        const qsizetype colon = info.indexOf(QLatin1Char(':'));
        result += QStringView(text).mid(from, match.capturedStart(2) - from);
        // A user name alone is no secret.
        result += colon < 0 ? info : info.left(colon + 1) + mask;
        result += QLatin1Char('@');
        from = match.capturedEnd(0);
    }
    result += QStringView(text).mid(from);
    result.replace(secretItem, QStringLiteral("\\1") + mask);
    result.replace(streamKey, QStringLiteral("\\1") + mask);
    return result;
}
