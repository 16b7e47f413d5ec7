#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtNetwork/QAbstractSocket>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(TCPLinkLog)

class QTcpSocket;

// Owns the TCP socket of a TCPLink on the link's thread; reached only by queued invocations by name. It never
// reads the link's configuration: each connect brings the host and port to use.
class TCPWorker : public QObject
{
    Q_OBJECT

public:
    explicit TCPWorker(QObject *parent = nullptr);
    ~TCPWorker() override;

    static constexpr int connectWaitMsecs = 1000;
    static constexpr int typeOfService = 32;

    /// Safe from any thread.
    bool isConnected() const { return _connected.load(); }

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString &errorString);
    void dataReceived(const QByteArray &data);
    void dataSent(const QByteArray &data);

public slots:
    void setupSocket();
    void connectToHost(const QString &host, quint16 port);
    void disconnectFromHost();
    void writeData(const QByteArray &data);

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onSocketReadyRead();
    void _onSocketBytesWritten(qint64 bytes);
    void _onSocketErrorOccurred(QAbstractSocket::SocketError error);

private:
    /// The socket's own state; the worker's thread only.
    bool _socketConnected() const;

    /// Of the last connect.
    QString _host;
    quint16 _port = 0;
    QTcpSocket *_socket = nullptr;
    bool _errorEmitted = false;
    std::atomic_bool _connected = false;
};
