#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

// A small HTTP/1.1 server on 127.0.0.1 for tile and elevation tests: answers requests by path (the query is kept
// in the log), 404 for unknown paths, and logs each request with its headers. ZvtTestHttpsServer is the same over
// TLS.
class ZvtTestHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;  ///< without the query
        QByteArray query; ///< after "?", percent-encoded as sent
        QMap<QByteArray, QByteArray> headers; ///< names in lower case
        QByteArray body; ///< as long as its Content-Length
    };

    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; ///< sent after Content-Length
        bool silent = false;                          ///< no answer at all; the connection stays open
        int delayMs = -1;                             ///< this answer's delay, in place of setAnswerDelayMs
        int trickleMs = -1;                           ///< the headers at once, then one byte of the body this often
    };

    ZvtTestHttpServer()
        : ZvtTestHttpServer(std::make_unique<QTcpServer>(), QStringLiteral("http"))
    {
    }
    virtual ~ZvtTestHttpServer() = default;
    ZvtTestHttpServer(const ZvtTestHttpServer &) = delete;
    ZvtTestHttpServer &operator=(const ZvtTestHttpServer &) = delete;

    /// On a free port, or on port (the one of an earlier listen, after close()).
    bool listen(quint16 port = 0)
    {
        const bool listening = _server->listen(QHostAddress::LocalHost, port);
        _port = listening ? _server->serverPort() : _port;
        return listening;
    }
    /// Down: stops listening and drops every open connection; the port and base stay for a later listen(port()).
    void close()
    {
        _server->close();
        for (QTcpSocket *socket : _server->findChildren<QTcpSocket *>()) {
            socket->abort();
        }
    }
    bool isListening() const { return _server->isListening(); }
    quint16 port() const { return _port; }
    QString base() const { return QStringLiteral("%1://127.0.0.1:%2").arg(_scheme).arg(_port); }

    void setRoute(const QByteArray &path, const Route &route) { _routes[path] = route; }
    void setRoute(const QByteArray &path, const QByteArray &body) { _routes[path] = Route{200, "OK", body}; }
    void clearRoutes() { _routes.clear(); }
    /// Answers every path without a route of its own.
    void setHandler(const std::function<Route(const Request &)> &handler) { _handler = handler; }

    /// Holds every answer back this long, so that requests overlap and can be counted in flight.
    void setAnswerDelayMs(int ms) { _delayMs = ms; }
    /// Requests received and not yet answered: now, and the most at any time since the last clearRequests.
    int inFlight() const { return _inFlight; }
    int maxInFlight() const { return _maxInFlight; }
    /// While held, answers whose delay has passed wait; release() sends them in order.
    void hold() { _held = true; }
    void release()
    {
        _held = false;
        for (const auto &[socket, bytes] : std::exchange(_heldAnswers, {})) {
            _inFlight--;
            if (socket) {
                socket->write(bytes);
            }
        }
    }

    const QList<Request> &requests() const { return _requests; }
    void clearRequests()
    {
        _requests.clear();
        _maxInFlight = _inFlight;
    }
    int count(const QByteArray &path) const
    {
        int n = 0;
        for (const Request &request : _requests) {
            n += (request.path == path) ? 1 : 0;
        }
        return n;
    }

protected:
    ZvtTestHttpServer(std::unique_ptr<QTcpServer> server, const QString &scheme)
        : _server(std::move(server))
        , _scheme(scheme)
    {
        // Emitted for a TLS connection once it is encrypted.
        QObject::connect(_server.get(), &QTcpServer::pendingConnectionAvailable, _server.get(), [this] { _newConnection(); });
    }
    QTcpServer *server() const { return _server.get(); }

private:
    void _newConnection()
    {
        while (QTcpSocket *socket = _server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A TLS connection's request may be in already.
            if (socket->bytesAvailable() > 0) {
                _read(socket);
            }
        }
    }

    void _read(QTcpSocket *socket)
    {
        QByteArray &buffer = _buffers[socket];
        buffer += socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            Request request;
            request.method = lines.value(0).split(' ').value(0);
            const QByteArray target = lines.value(0).split(' ').value(1);
            const qsizetype mark = target.indexOf('?');
            request.path = (mark < 0) ? target : target.left(mark);
            request.query = (mark < 0) ? QByteArray() : target.mid(mark + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) {
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
            }
            // A request with a body is answered once all of it is in.
            const qsizetype bodySize = request.headers.value("content-length", "0").toLongLong();
            if (buffer.size() < end + 4 + bodySize) {
                return;
            }
            request.body = buffer.mid(end + 4, bodySize);
            buffer.remove(0, end + 4 + bodySize);
            _requests.append(request);
            const Route route = _routes.contains(request.path) ? _routes.value(request.path)
                                : _handler ? _handler(request)
                                           : Route{404, "Not Found", QByteArray()};
            if (route.silent) {
                continue;
            }
            QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
            for (const auto &[name, value] : route.headers) {
                response += name + ": " + value + "\r\n";
            }
            response += "Cache-Control: no-store\r\n\r\n";
            if (route.trickleMs > 0) {
                socket->write(response);
                _trickle(socket, route.body, route.trickleMs);
                continue;
            }
            _answer(socket, response + route.body, route.delayMs >= 0 ? route.delayMs : _delayMs);
        }
        // Nothing left of a request: the entry goes with its buffer's capacity, so that a long run of
        // connections does not keep one each.
        if (buffer.isEmpty()) {
            _buffers.remove(socket);
        }
    }

    void _trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
    {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent]() {
            if (*sent >= body.size()) {
                timer->stop();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(intervalMs);
    }

    void _answer(QTcpSocket *socket, const QByteArray &bytes, int delayMs)
    {
        if (delayMs <= 0 && !_held) {
            socket->write(bytes);
            return;
        }
        _maxInFlight = qMax(_maxInFlight, ++_inFlight);
        QTimer::singleShot(qMax(delayMs, 0), _server.get(), [this, guard = QPointer<QTcpSocket>(socket), bytes] {
            if (_held) {
                _heldAnswers.append({guard, bytes});
                return;
            }
            _inFlight--;
            if (guard) {
                guard->write(bytes);
            }
        });
    }

    std::unique_ptr<QTcpServer> _server;
    quint16 _port = 0;
    QString _scheme;
    QHash<QByteArray, Route> _routes;
    std::function<Route(const Request &)> _handler;
    QHash<QTcpSocket *, QByteArray> _buffers;
    QList<Request> _requests;
    int _delayMs = 0;
    bool _held = false;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> _heldAnswers;
    int _inFlight = 0;
    int _maxInFlight = 0;
};
