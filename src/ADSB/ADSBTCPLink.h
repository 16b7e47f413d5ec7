#pragma once

#include "ADSB.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

class QTcpSocket;
class QTimer;

// The client of an ADS-B receiver's SBS-1 text output over TCP: whole lines are queued as they arrive and parsed
// at up to 100 lines every 50 ms; each useful line comes out as one update record.
class ADSBTCPLink : public QObject
{
    Q_OBJECT

public:
    /// A line longer than this (terminator included) is dropped whole.
    static constexpr int maxLineLength = 1024;
    /// Lines waiting to be parsed beyond this push out the oldest ones.
    static constexpr int maxQueuedLines = 2000;
    /// Lines parsed per drain tick, and the tick.
    static constexpr int linesPerTick = 100;
    static constexpr int tickMs = 50;
    /// Characters of callsign an SBS-1 message carries.
    static constexpr int callsignLength = 8;

    ADSBTCPLink(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    /// Starts connecting; false when the address is null (a host name or no address at all).
    bool connectToFeed();

signals:
    void adsbVehicleUpdate(const ADSB::VehicleInfo_t &vehicleInfo);
    /// A socket error; stopped is always false from the link.
    void errorOccurred(const QString &errorMsg, bool stopped = false);

private slots:
    void _readBytes();
    void _processLines();
    void _socketStateChanged(QAbstractSocket::SocketState state);
    void _socketError(QAbstractSocket::SocketError error);

private:
    void _queueLine(const QByteArray &bytes);
    void _parseLine(const QString &line);
    void _parsePosition(const QStringList &values, ADSB::VehicleInfo_t &info);

    const QHostAddress _address;
    const quint16 _port;
    QTcpSocket *_socket = nullptr;
    QTimer *_drainTimer = nullptr;
    QStringList _lines;
    bool _discarding = false;
    qint64 _droppedLines = 0;
};
