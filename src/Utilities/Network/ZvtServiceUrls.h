#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// The outside services' addresses as the station uses them: a test can point every tile and elevation host at
// a local server, and URLs that go into logs or error texts lose their token values and passwords first.
// A station process started by a test takes its override from the environment: ZVT_SERVICE_HOST, read once, at
// the first redirect, and used while no override is set. It is accepted only as an http URL to a loopback address
// (localhost, 127.0.0.0/8 or ::1) with nothing after the port; any other value is refused with a warning and
// ignored.
class ZvtServiceUrls
{
public:
    ZvtServiceUrls() = delete;

    /// Scheme, host and port that replace those of every service URL; an empty URL ends this redirection (the
    /// environment's, if any, applies again).
    static void setHostOverride(const QUrl &base);
    /// The override set with setHostOverride; empty when none is.
    static QUrl hostOverride();
    /// The URL with the override's scheme, host and port when one is set; the URL itself otherwise, and for a
    /// URL to this machine (localhost or a loopback address).
    static QUrl redirect(const QUrl &url);
    /// The URL as text with its secrets replaced by "***": the password of its user information (everything
    /// after the user name up to the last "@" before the host), the values of secret query items (tokens, keys,
    /// passwords, signatures) and an RTMP address's stream key (its path after the application).
    static QString redacted(const QUrl &url);
    /// Every URL in the text redacted as above, the secrets replaced by mask.
    static QString redactedText(const QString &text, const QString &mask = QStringLiteral("***"));
};
