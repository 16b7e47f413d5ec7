/*
 * Gives every accepted client the next index and gathers its bytes under it; tests read and answer
 * by that index. All of this happens in the event loop of the caster's thread, so nothing is
 * accepted or received while the test blocks it. Entries are never removed, so an index keeps its
 * meaning and the client count includes closed connections.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

// A scripted NTRIP caster on 127.0.0.1: records what each client sends, answers with what the test writes.
class NtripTestCaster : public QObject
{
    Q_OBJECT

public:
    explicit NtripTestCaster(QTcpServer *server = nullptr)
        : _server(server ? server : new QTcpServer(this))
    {
        // A server passed in is owned from here on and must therefore be allocated with new.
        if (server) {
            server->setParent(this);
        }
        connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting clients, so the queue is emptied.
            while (QTcpSocket *socket = _server->nextPendingConnection()) {
                _clients.append(socket);
                _received.append(QByteArray());
                const int index = int(_clients.size()) - 1;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
                    _received[index] += socket->readAll();
                    emit dataReceived(index);
                });
                connect(socket, &QTcpSocket::disconnected, this, [this, index] { emit clientGone(index); });
                emit clientConnected(index);
            }
        });
    }

    bool listen(quint16 port = 0) { return _server->listen(QHostAddress::LocalHost, port); }
    void stopListening() { _server->close(); }
    quint16 port() const { return _server->serverPort(); }
    int clientCount() const { return int(_clients.size()); }
    // Null for an unknown index or a deleted socket, which turns send() and drop() into no-ops.
    QTcpSocket *client(int index) const { return _clients.value(index); }
    QByteArray received(int index) const { return _received.value(index); }
    /// Everything the client sent up to its empty line, or empty while incomplete.
    QByteArray request(int index) const
    {
        const QByteArray data = received(index);
        const qsizetype end = data.indexOf("\r\n\r\n");
        // The + 4 keeps the empty line: "GET / HTTP/1.1" ends at 14, so 18 bytes are returned.
        return end < 0 ? QByteArray() : data.left(end + 4);
    }
    void send(int index, const QByteArray &bytes)
    {
        if (QTcpSocket *socket = client(index)) {
            socket->write(bytes);
            // Hands the bytes to the system now instead of at the next event loop turn.
            socket->flush();
        }
    }
    void drop(int index)
    {
        if (QTcpSocket *socket = client(index)) {
            socket->disconnectFromHost();
        }
    }

signals:
    void clientConnected(int index);
    void dataReceived(int index);
    void clientGone(int index);

private:
    QTcpServer *_server = nullptr;
    QList<QPointer<QTcpSocket>> _clients;
    QList<QByteArray> _received;
};
