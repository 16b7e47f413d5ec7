#pragma once

#include "NtripSource.h"
#include "RtcmFrameAssembler.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtPositioning/QGeoCoordinate>

#include <memory>

class QTcpSocket;
class QThread;
class QTimer;

// What one stream connection needs; the setting rows keep their product defaults until the owner fills them in.
struct NtripConnectConfig
{
    int maxReconnectDelayMs = 2000;
    int readCheckIntervalMs = 2000;
    int readTimeoutMs = 10000;
    int connectTimeoutMs = 5000;
    int nmeaIntervalMs = 30000;
    QGeoCoordinate referenceCoordinate;
    NtripSource source;
    QUrl url; ///< "http" or "https", host, port, user, password; path "/" + mount point
};

// One NTRIP 2.0 stream from a caster's mount point, in a worker thread of its own: request with Basic
// authorisation, status line, RTCM 3 frames out, GGA upload, read watchdog and reconnection after transient
// failures. Product intervals run through ZvtTimerScale.
class NtripConnect : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)

public:
    enum ConnectionState {
        NoneState = 0,
        ConnectingState = 1,
        ConnectedState = 2,
        TransmitFailure = 3,
        ReconnectingState = 4,
        DisconnectingState = 5,
        DisconnectedState = 6,
    };
    Q_ENUM(ConnectionState)

    explicit NtripConnect(const NtripConnectConfig &config);
    ~NtripConnect() override;

    ConnectionState connectionState() const { return _state; }

    /// Starts the worker thread (inherited priority).
    void start();
    /// Asks the worker thread to stop and waits for it; afterwards the object lives in the caller's thread.
    void stopAndWait();

    /// The delay before the next attempt after one of currentMs (product milliseconds): 1 s, then 2 s.
    static int nextReconnectDelay(int currentMs, int maximumMs);
    /// The GGA sentence with checksum (no CR LF) for coordinate at utc; empty for latitude and longitude 0.
    static QByteArray ggaSentence(const QGeoCoordinate &coordinate, const QTime &utc);
    /// The request lines; withAuthorization false gives the loggable form.
    static QByteArray httpRequest(const QUrl &url, const QString &mountPoint, bool withAuthorization);
    /// The failure text of a status line, empty when it accepts the stream.
    static QString statusLineFailure(const QByteArray &line);

signals:
    void warning(const QString &message);
    void errorOccurred(const QString &errorMsg);
    void RTCMDataUpdate(const QByteArray &message);
    void closed();
    void connectionStateChanged(NtripConnect::ConnectionState state);
    void _requestStop();

private slots:
    void _run();
    void _readBytes();
    void _onErrorOccurred(int errorNumber);
    void _onRequestStop();
    void _onDisconnected();
    void _onReconnect();
    void _onConnectionStateChanged(int state);
    void _onCheckReadTimeout();
    void _onRequestNMEAUpdate();

private:
    void _setState(ConnectionState state);
    void _connectToHost();
    void _sendHttpRequest();
    void _parseResponse(const QByteArray &line);
    void _parseRtcm(const QByteArray &bytes);
    void _sendNMEA();
    bool _sendLine(const QByteArray &line);
    void _handleError(const QString &text, bool fatal);
    void _closeSocket();
    void _unmount();
    void _stopTimers();

    NtripConnectConfig _config;
    std::unique_ptr<QThread> _thread;
    QThread *_ownerThread = nullptr;
    QTcpSocket *_socket = nullptr;
    int _phase = 0;
    RtcmFrameAssembler _assembler;
    QList<int> _messageFilter;
    QTimer *_reconnectTimer = nullptr;
    QTimer *_readCheckTimer = nullptr;
    QTimer *_nmeaTimer = nullptr;
    ConnectionState _state = NoneState;
    qint64 _lastReadMs = 0;
    int _reconnectIntervalMs = 0; ///< product milliseconds
};
