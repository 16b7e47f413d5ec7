#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "ZvtTestSupport.h"

// What the ADS-B tests share: SBS-1 lines and a port that refuses connections.
namespace ADSBTest {

/// A type 3 (airborne position) SBS-1 line of 22 fields; the emergency field (19) is the alert.
inline QByteArray positionLine(const QByteArray &icao, const QByteArray &altitude, const QByteArray &latitude,
                               const QByteArray &longitude, const QByteArray &emergency = "0", char type = '3')
{
    return QByteArray("MSG,") + type + ",1,1," + icao + ",1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,," + altitude
           + ",,," + latitude + "," + longitude + ",,,0," + emergency + ",0,0\r\n";
}

/// A port of 127.0.0.1 where nothing listens (0 when none was found); errorText gets what a socket says there.
inline quint16 refusedPort(QString *errorText)
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    const quint16 port = closed.serverPort();
    closed.close();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    if (probe.waitForConnected(ZvtTest::scaledMs(5000))) {
        return 0;
    }
    *errorText = probe.errorString();
    return port;
}

} // namespace ADSBTest
