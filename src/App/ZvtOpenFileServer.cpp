/*
 * Takes a log path that another start of the station sends as one line over a local socket. The
 * constructor moves the socket server to a thread with its own event loop, listen() opens the name
 * there while the caller blocks, and refusal() decides the answer. An accepted path is announced
 * after its answer is written.
 */
#include "ZvtOpenFileServer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

Q_DECLARE_LOGGING_CATEGORY(ZvtApplicationLog)

ZvtOpenFileServer::ZvtOpenFileServer(QObject *parent)
    : QObject(parent)
{
    _thread.setObjectName(QStringLiteral("ZvtOpenFileServer"));
    // No parent, because Qt refuses to move an object that has one to another thread.
    _server = new QLocalServer;
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    _server->moveToThread(&_thread);
    // Deleted in its thread as the thread ends: a deferred delete posted then would never be run.
    (void)connect(&_thread, &QThread::finished, &_thread, [this]() {
        delete _server;
        _server = nullptr;
    }, Qt::DirectConnection);
    (void)connect(_server, &QLocalServer::newConnection, _server, [this]() { _onNewConnection(); });
    _thread.start();
}

ZvtOpenFileServer::~ZvtOpenFileServer()
{
    // Ends the event loop, then blocks until the finished handler has deleted the server; a
    // QThread must not be destroyed while it runs.
    _thread.quit();
    _thread.wait();
}

bool ZvtOpenFileServer::listen(const QString &name, QString *error)
{
    bool listening = false;
    // Blocks until the lambda has run, so its references to locals stay valid; a call from the
    // server's own thread would deadlock.
    QMetaObject::invokeMethod(
        _server,
        [&]() {
            QLocalServer::removeServer(name);
            listening = _server->listen(name);
            if (!listening && error) {
                *error = _server->errorString();
            }
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

QString ZvtOpenFileServer::refusal(const QString &logPath)
{
    if (logPath.isEmpty()) {
        return QStringLiteral("empty request");
    }
    if (!logPath.endsWith(QStringLiteral(".tlog"), Qt::CaseInsensitive)) {
        qCWarning(ZvtApplicationLog).noquote() << "Open-file request refused: not a telemetry log:" << logPath;
        return QStringLiteral("not a telemetry log");
    }
    const QFileInfo info(logPath);
    if (!info.exists() || !info.isFile()) {
        qCWarning(ZvtApplicationLog).noquote() << "Open-file request refused: no such file:" << logPath;
        return QStringLiteral("no such file");
    }
    return QString();
}

void ZvtOpenFileServer::_onNewConnection()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        // Only one bounded line is read from a connection; anything longer is refused.
        socket->setReadBufferSize(maxLineLength + 1);
        (void)connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        (void)connect(socket, &QLocalSocket::readyRead, socket, [this, socket]() {
            QString line;
            QString refused;
            if (socket->canReadLine()) {
                // 4096 bytes and their line feed just fit the read buffer of 4097; 4097 bytes
                // without a line feed fall to the next branch.
                line = QString::fromUtf8(socket->readLine(maxLineLength + 1)).trimmed();
                refused = refusal(line);
            } else if (socket->bytesAvailable() > maxLineLength) {
                qCWarning(ZvtApplicationLog) << "Open-file request refused: line too long";
                refused = QStringLiteral("line too long");
            } else {
                // The line is incomplete but within the limit: stay connected and look again when
                // more bytes arrive.
                return;
            }
            // The second instance waits for the answer: it ends with an error when the file is refused.
            (void)disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
            socket->write(refused.isEmpty() ? QByteArray(acceptedAnswer) + '\n'
                                            : QByteArray(refusedAnswer) + ' ' + refused.toUtf8() + '\n');
            // Closes only once the written answer has gone out; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromServer();
            if (refused.isEmpty()) {
                emit logFileTaken(line);
            }
        });
    }
}
