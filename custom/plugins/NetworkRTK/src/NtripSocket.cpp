/*
 * Creates and connects caster sockets, plain or TLS, in two ways: connectTo() blocks until the
 * socket is usable, while create(), readySignal() and start() let an event loop do the waiting.
 * The url's scheme chooses the class in create(), and later steps recognise TLS by that class, so
 * both ways share the same set-up. No state is kept between calls.
 */
#include "NtripSocket.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

// The socket has no parent, so the caller owns it.
QTcpSocket *NtripSocket::create(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https")) {
        auto *tls = new QSslSocket;
        tls->setProtocol(QSsl::TlsV1_2OrLater);
        return tls;
    }
    return new QTcpSocket;
}

void NtripSocket::start(QTcpSocket *socket, const QUrl &url)
{
    // The url has to name its port; QUrl does not fill in a default one for the scheme.
    const quint16 port = quint16(url.port());
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        tls->connectToHostEncrypted(url.host(QUrl::FullyDecoded), port, QIODevice::ReadWrite,
                                    QAbstractSocket::AnyIPProtocol);
    } else {
        socket->connectToHost(url.host(QUrl::FullyDecoded), port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
}

const char *NtripSocket::readySignal(const QUrl &url)
{
    // A TLS socket also emits connected, but before its handshake, when data should not count on
    // the encryption yet. The signal is given in string form because encrypted() does not exist in
    // QTcpSocket, the type callers hold.
    return url.scheme() == QLatin1String("https") ? SIGNAL(encrypted()) : SIGNAL(connected());
}

QTcpSocket *NtripSocket::connectTo(const QUrl &url, int timeoutMs, int &errorNumber, QString &errorString)
{
    QTcpSocket *socket = create(url);
    start(socket, url);
    auto *tls = qobject_cast<QSslSocket *>(socket);
    const bool up = tls ? tls->waitForEncrypted(timeoutMs) : socket->waitForConnected(timeoutMs);
    if (up) {
        return socket;
    }
    // Both values are read before the socket is deleted. On success they are left untouched.
    errorNumber = int(socket->error());
    errorString = socket->errorString();
    delete socket;
    return nullptr;
}

QString NtripSocket::errorText(int errorNumber)
{
    // The position in the table is the QAbstractSocket::SocketError value, so the order must not
    // change: 5 gives "Socket timeout". The 22 entries cover 0 to 21, which leaves out -1 for an
    // unknown error and kTemporaryError.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("NtripConnect", "Connection refused"),
        QT_TRANSLATE_NOOP("NtripConnect", "Remote host closed"),
        QT_TRANSLATE_NOOP("NtripConnect", "Host not found"),
        QT_TRANSLATE_NOOP("NtripConnect", "Socket access error"),
        QT_TRANSLATE_NOOP("NtripConnect", "Socket resource error"),
        QT_TRANSLATE_NOOP("NtripConnect", "Socket timeout"),
        QT_TRANSLATE_NOOP("NtripConnect", "Datagram too large"),
        QT_TRANSLATE_NOOP("NtripConnect", "Network error"),
        QT_TRANSLATE_NOOP("NtripConnect", "Address in use"),
        QT_TRANSLATE_NOOP("NtripConnect", "Socket address not available"),
        QT_TRANSLATE_NOOP("NtripConnect", "Unsupported socket operation"),
        QT_TRANSLATE_NOOP("NtripConnect", "Unfinished socket operation"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy auth required"),
        QT_TRANSLATE_NOOP("NtripConnect", "SSL handshake failed"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy connection refused"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy connection closed"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy connection timeout"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy not found"),
        QT_TRANSLATE_NOOP("NtripConnect", "Proxy protocol error"),
        QT_TRANSLATE_NOOP("NtripConnect", "Operation error"),
        QT_TRANSLATE_NOOP("NtripConnect", "SSL internal error"),
        QT_TRANSLATE_NOOP("NtripConnect", "SSL invalid user data"),
    };
    if (errorNumber < 0 || errorNumber >= int(std::size(texts))) {
        return QString();
    }
    // The context has to match the one in the table's macros, or the translation is not found.
    return QCoreApplication::translate("NtripConnect", texts[errorNumber]);
}
