#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

class QTcpSocket;

// The caster connection of the stream and the source-table request: TCP, or TLS 1.2 or later with the TLS
// library's own certificate checks when the scheme is "https".
class NtripSocket
{
public:
    /// Connects (and for TLS finishes the handshake) within timeoutMs. Returns the socket, or nullptr with the
    /// socket's error number and its own error string filled in.
    static QTcpSocket *connectTo(const QUrl &url, int timeoutMs, int &errorNumber, QString &errorString);
    /// A socket for url that is not connected yet: start() begins the connection without waiting for it.
    static QTcpSocket *create(const QUrl &url);
    /// Begins connecting socket (made by create) to url; it emits readySignal() once usable, or errorOccurred.
    static void start(QTcpSocket *socket, const QUrl &url);
    /// The signal that says the socket is usable: encrypted for TLS, connected otherwise.
    static const char *readySignal(const QUrl &url);
    /// The operator's text of a socket error number; empty for numbers outside the table.
    static QString errorText(int errorNumber);
    /// Temporary socket errors are not failures.
    static constexpr int kTemporaryError = 22;
};
