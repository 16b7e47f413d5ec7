/*
 * Fetches a source table without blocking the calling thread. start() opens the socket,
 * _onConnected() writes the request, and _parseSourceTable() reads the answer line by line and
 * emits a source for each usable record. _phase only moves forward: 0 connecting, 1 awaiting the
 * status line, 2 in the header, 3 in the records, 4 after the end line. As it is not set back, an
 * object serves a single fetch.
 */
#include "NtripSourceTableRequest.h"

#include "NtripSocket.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtNetwork/QTcpSocket>

ZVT_LOGGING_CATEGORY(NtripSourceTableRequestLog, "NtripSourceTableRequestLog")

namespace {
constexpr int kConnectWaitMs = 1000;
constexpr qint64 kMaxLine = 8191;
} // namespace

NtripSourceTableRequest::NtripSourceTableRequest(QObject *parent)
    : QObject(parent)
{
}

QString NtripSourceTableRequest::_errorText(QTcpSocket *socket, int errorNumber)
{
    const QString text = NtripSocket::errorText(errorNumber);
    // Numbers outside the table, such as -1 for an unknown error, fall back to the socket's own
    // text.
    return text.isEmpty() && socket ? socket->errorString() : text;
}

bool NtripSourceTableRequest::start(const QUrl &url)
{
    // The connection is waited for by the event loop, never on the GUI thread: a caster that does not answer
    // ends with a time-out.
    _url = url;
    QTcpSocket *socket = NtripSocket::create(url);
    // The request owns its socket, so that one it has not closed goes with it.
    socket->setParent(this);
    _socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &NtripSourceTableRequest::_parseSourceTable);
    connect(socket, &QAbstractSocket::errorOccurred, this, &NtripSourceTableRequest::_parseSourceTableErrorOccurred);
    // The string form of connect is needed because readySignal() returns a signal name; for TLS
    // the timer therefore covers the handshake too.
    connect(socket, NtripSocket::readySignal(url), this, SLOT(_onConnected()));
    _connectTimer.setSingleShot(true);
    _connectTimer.setInterval(ZvtTimerScale::ms(kConnectWaitMs));
    connect(&_connectTimer, &QTimer::timeout, this, &NtripSourceTableRequest::_onConnectTimeout, Qt::UniqueConnection);
    _connectTimer.start();
    // Comes last, so that the signals and the timer are in place before the socket can report
    // anything.
    NtripSocket::start(socket, url);
    return true;
}

void NtripSourceTableRequest::_onConnectTimeout()
{
    if (!_socket || _phase != 0) {
        return;
    }
    qCDebug(NtripSourceTableRequestLog) << "NTRIP Socket failed to connect in time";
    // Detached before the abort, so that the time-out is the only report. _socket stays set, and a
    // later close() still emits closed().
    _socket->disconnect(this);
    _socket->abort();
    emit errorOccurred(NtripSocket::errorText(int(QAbstractSocket::SocketTimeoutError)));
}

void NtripSourceTableRequest::_onConnected()
{
    QTcpSocket *socket = _socket;
    if (!socket || _phase != 0) {
        return;
    }
    _connectTimer.stop();
    const QByteArray request = "GET / HTTP/1.0\r\nUser-Agent: NTRIP Morvane/1.0\r\nNtrip-Version: Ntrip/2.0\r\n\r\n";
    if (socket->write(request) != request.size()) {
        // The text is taken before close() lets go of the socket.
        const QString text = _errorText(socket, int(socket->error()));
        (void)close();
        emit errorOccurred(tr("NTRIP: Could not get source table: ") + text);
        return;
    }
    _phase = 1;
    emit beginSourceTable();
}

bool NtripSourceTableRequest::parseRecord(const QByteArray &line, NtripSource &source)
{
    // The fields are counted from 0, with the record type "STR" first. A record that is too short
    // leaves source unchanged.
    const QList<QByteArray> fields = line.trimmed().split(';');
    if (fields.size() < 19) {
        return false;
    }
    auto text = [&fields](int index) { return QString::fromUtf8(fields.at(index)); };
    source.type = text(0);
    source.mountPoint = text(1);
    source.dataFormat = text(3);
    source.navigationSatelliteSystem = text(6);
    source.country = text(8);
    // Fields that are not numbers give 0, as the caster's table has nothing better to offer.
    source.coordinate = QGeoCoordinate(double(fields.at(9).toFloat()), double(fields.at(10).toFloat()));
    // Anything other than exactly "0" counts as true, an empty field included.
    source.nmea = fields.at(11) != "0";
    return true;
}

void NtripSourceTableRequest::_parseSourceTable()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Signals of a socket that is no longer the current one are ignored. The loop tests _socket
    // again for each line, because a receiver of newSource may call close() in between.
    if (!socket || socket != _socket || !socket->isOpen()) {
        return;
    }
    // A line longer than the limit is cut, so that a caster cannot grow the buffer without end.
    while (_socket && (_socket->canReadLine() || _socket->bytesAvailable() > kMaxLine)) {
        const QByteArray line = _socket->readLine(kMaxLine + 1);
        switch (_phase) {
        case 1:
            // Both words must be in the first line, as in "SOURCETABLE 200 OK".
            if (line.contains("200") && line.contains("SOURCETABLE")) {
                _phase = 2;
                break;
            }
            qCDebug(NtripSourceTableRequestLog) << "NTRIP could not get source table:" << line.trimmed();
            (void)close();
            emit errorOccurred(QStringLiteral("NTRIP could not parse source table response: ")
                               + QString::fromUtf8(line.trimmed()));
            return;
        case 2:
            // An empty line ends the header; records are looked for only after it.
            if (line.startsWith("\r\n")) {
                _phase = 3;
            }
            break;
        case 3:
            // Other record types in the table are passed over.
            if (line.startsWith("STR;")) {
                NtripSource source;
                if (parseRecord(line, source)) {
                    emit newSource(source);
                } else {
                    qCDebug(NtripSourceTableRequestLog) << "Skipping a short STR record";
                }
            } else if (line.startsWith("ENDSOURCETABLE")) {
                _phase = 4;
                emit endSourceTable();
            }
            break;
        default:
            (void)close();
            emit endSourceTable();
            return;
        }
    }
}

void NtripSourceTableRequest::_parseSourceTableErrorOccurred()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Once the end line has been read, the caster closing the connection is the normal end and not
    // an error.
    if (!socket || _phase == 4) {
        return;
    }
    // Without this, a refused connection would be reported a second time by the time-out.
    _connectTimer.stop();
    emit errorOccurred(_errorText(socket, int(socket->error())));
}

bool NtripSourceTableRequest::close()
{
    if (!_socket) {
        return false;
    }
    // Detached first, so that closing raises no further reports here. Deletion is deferred, as the
    // call may come from the socket's own signal, and _socket is cleared before closed() so that a
    // repeated call returns false.
    _socket->disconnect(this);
    _socket->close();
    _socket->deleteLater();
    _socket = nullptr;
    emit closed();
    return true;
}
