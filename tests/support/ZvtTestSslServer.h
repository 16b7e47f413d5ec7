#pragma once

#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

// The tests' TLS server: a QTcpServer that makes each connection's QSslSocket itself and hands it on
// (pendingConnectionAvailable, nextPendingConnection) once it is encrypted. It is not Qt 6.4's QSslServer, whose
// handshake time-out still fires for a connection that close() ended during its handshake, and then crashes; here
// the time-out is the socket's own timer and goes with it. A connection that ends before it is encrypted is deleted.
class ZvtTestSslServer : public QTcpServer
{
public:
    explicit ZvtTestSslServer(QObject *parent = nullptr)
        : QTcpServer(parent)
    {
    }

    void setSslConfiguration(const QSslConfiguration &configuration) { _configuration = configuration; }
    /// A connection not encrypted this long after it came is dropped; 0, the default: never, so that a slow client
    /// on a loaded machine is not.
    void setHandshakeTimeout(int ms) { _handshakeTimeoutMs = ms; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(_configuration);
        const QMetaObject::Connection ended = connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer *timer = nullptr;
        if (_handshakeTimeoutMs > 0) {
            timer = new QTimer(socket);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, socket, &QAbstractSocket::abort);
            timer->start(_handshakeTimeoutMs);
        }
        // From here the connection is its user's, as a plain server's is.
        connect(
            socket, &QSslSocket::encrypted, this,
            [this, socket, ended, timer] {
                disconnect(ended);
                delete timer;
                addPendingConnection(socket);
            },
            Qt::SingleShotConnection);
        socket->startServerEncryption();
    }

private:
    QSslConfiguration _configuration;
    int _handshakeTimeoutMs = 0;
};
