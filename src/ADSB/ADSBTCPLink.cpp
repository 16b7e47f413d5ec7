/*
 * Reads SBS-1 text lines from a TCP feed and emits a vehicle update for each one that yields
 * usable values. Reading and parsing are decoupled: _readBytes moves complete lines from the
 * socket to the bounded queue _lines, and a timer lets _processLines parse a limited number per
 * tick, so a burst does not hold up the event loop. The timer runs only while lines wait. Each
 * update carries just the fields of its own line, marked in availableFlags.
 */
#include "ADSBTCPLink.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <cmath>

ZVT_LOGGING_CATEGORY(ADSBTCPLinkLog, "zvt.adsb.adsbtcplink")

namespace {

constexpr double kFeetToMeters = 0.3048;
constexpr double kKnotsToMetersPerSecond = 0.514444;
constexpr double kFeetPerMinuteToMetersPerSecond = 0.00508;

} // namespace

ADSBTCPLink::ADSBTCPLink(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
    , _address(address)
    , _port(port)
    , _socket(new QTcpSocket(this))
    , _drainTimer(new QTimer(this))
{
    // Checked once, at construction: enabling debug output later does not add the state messages
    // for this link.
    if (ADSBTCPLinkLog().isDebugEnabled()) {
        connect(_socket, &QTcpSocket::stateChanged, this, &ADSBTCPLink::_socketStateChanged);
    }
    connect(_socket, &QTcpSocket::errorOccurred, this, &ADSBTCPLink::_socketError);
    connect(_socket, &QTcpSocket::readyRead, this, &ADSBTCPLink::_readBytes);
    _drainTimer->setInterval(tickMs);
    connect(_drainTimer, &QTimer::timeout, this, &ADSBTCPLink::_processLines);
}

// True means only that the attempt has begun; a failure to connect arrives later through
// errorOccurred.
bool ADSBTCPLink::connectToFeed()
{
    if (_address.isNull()) {
        return false;
    }
    _socket->connectToHost(_address, _port, QIODevice::ReadWrite);
    return true;
}

// Loops until the socket holds no complete line, as readyRead is not repeated for bytes already
// buffered. A short unfinished line stays in the socket until more data comes.
void ADSBTCPLink::_readBytes()
{
    while (true) {
        if (_socket->canReadLine()) {
            const QByteArray bytes = _socket->readLine(maxLineLength);
            if (!bytes.endsWith('\n')) {
                // The start of an overlong line: it goes, up to and with its terminator.
                _discarding = true;
            } else if (_discarding) {
                _discarding = false;
            } else {
                _queueLine(bytes);
            }
        } else if (_socket->bytesAvailable() >= maxLineLength) {
            (void)_socket->readAll();
            // No terminator within the limit: the buffered part is dropped at once to bound
            // memory, and the flag makes the rest of that line go too when it arrives.
            _discarding = true;
        } else {
            break;
        }
    }
    if (!_lines.isEmpty() && !_drainTimer->isActive()) {
        _drainTimer->start();
    }
}

void ADSBTCPLink::_queueLine(const QByteArray &bytes)
{
    _lines.append(QString::fromLocal8Bit(bytes));
    if (_lines.size() > maxQueuedLines) {
        _lines.removeFirst();
        // Warns on the first drop only; the count is reported and reset when the queue has been
        // emptied.
        if (_droppedLines++ == 0) {
            qCWarning(ADSBTCPLinkLog) << "ADSB feed faster than it is read: dropping the oldest lines";
        }
    }
}

void ADSBTCPLink::_processLines()
{
    for (int parsed = 0;; parsed++) {
        // Tested before the limit, so a queue of exactly linesPerTick lines stops the timer in
        // this tick instead of needing another.
        if (_lines.isEmpty()) {
            _drainTimer->stop();
            if (_droppedLines > 0) {
                qCWarning(ADSBTCPLinkLog) << "ADSB feed lines dropped:" << _droppedLines;
                _droppedLines = 0;
            }
            return;
        }
        if (parsed == linesPerTick) {
            return;
        }
        _parseLine(_lines.takeFirst());
    }
}

void ADSBTCPLink::_parseLine(const QString &line)
{
    if (line.size() <= 4 || !line.startsWith(QStringLiteral("MSG"))) {
        return;
    }
    // Index 4 is the character after "MSG,", so "MSG,3,..." gives '3'. Only this one digit is read
    // as the type.
    const QChar typeChar = line.at(4);
    if (typeChar < QLatin1Char('0') || typeChar > QLatin1Char('9')) {
        qCDebug(ADSBTCPLinkLog) << "ADSB Invalid message type" << -1;
        return;
    }
    const int type = typeChar.unicode() - '0';
    if (type == 2 || type > 6) {
        return;
    }
    qCDebug(ADSBTCPLinkLog) << "ADSB SBS-1" << line;

    const QStringList values = line.split(QLatin1Char(','));
    if (values.size() <= 4) {
        return;
    }
    bool ok = false;
    // The address is hexadecimal text: "A1B2C3" gives 0xA1B2C3. An empty field, a non-hex
    // character or a value beyond 32 bits drops the line.
    const quint32 icaoAddress = values.at(4).toUInt(&ok, 16);
    if (!ok) {
        return;
    }
    ADSB::VehicleInfo_t info;
    info.icaoAddress = icaoAddress;

    switch (type) {
    case 1:
    case 5:
    case 6:
        if (values.size() > 10) {
            // SBS-1 carries at most 8 characters of callsign.
            const QString callsign = values.at(10).trimmed().left(callsignLength).trimmed();
            // A blank callsign sends no update, so it is never announced as an available value.
            if (!callsign.isEmpty()) {
                info.callsign = callsign;
                info.availableFlags |= ADSB::CallsignAvailable;
                emit adsbVehicleUpdate(info);
            }
        }
        break;
    case 3:
        _parsePosition(values, info);
        break;
    case 4:
        if (values.size() >= 14) {
            bool headingOk = false;
            bool speedOk = false;
            const double heading = values.at(13).toDouble(&headingOk);
            const double speed = values.at(12).toDouble(&speedOk);
            // Heading and speed are taken together or not at all, while the vertical rate is
            // optional. A speed of 100 knots becomes 51.4444 m/s, and a rate of -1000 ft/min
            // becomes -5.08 m/s, negative for descent.
            if (headingOk && speedOk) {
                info.heading = heading;
                info.velocity = speed * kKnotsToMetersPerSecond;
                info.availableFlags |= ADSB::HeadingAvailable | ADSB::VelocityAvailable;
                if (values.size() > 16) {
                    bool rateOk = false;
                    const double rate = values.at(16).toDouble(&rateOk);
                    if (rateOk) {
                        info.verticalVel = rate * kFeetPerMinuteToMetersPerSecond;
                        info.availableFlags |= ADSB::VerticalVelAvailable;
                    }
                }
                emit adsbVehicleUpdate(info);
            }
        }
        break;
    default:
        break;
    }
}

void ADSBTCPLink::_parsePosition(const QStringList &values, ADSB::VehicleInfo_t &info)
{
    // Index 19, the alert, is the highest one read below. A line lacking one of the four values is
    // dropped whole, so no partial position is sent.
    if (values.size() <= 19) {
        return;
    }
    QString altitudeText = values.at(11);
    // The suffix has to go before toInt, which would reject it: "35000H" becomes 35000 feet, or
    // 10668 m.
    if (altitudeText.endsWith(QLatin1Char('H'))) {
        altitudeText.chop(1);
    }
    bool altitudeOk = false;
    bool latitudeOk = false;
    bool longitudeOk = false;
    bool alertOk = false;
    const int altitude = altitudeText.toInt(&altitudeOk);
    const double latitude = values.at(14).toDouble(&latitudeOk);
    const double longitude = values.at(15).toDouble(&longitudeOk);
    const int alert = values.at(19).toInt(&alertOk);
    if (!altitudeOk || !latitudeOk || !longitudeOk || !alertOk) {
        return;
    }
    // Latitude and longitude both at zero count as no position. One of them alone may be zero, as
    // on the equator.
    if (std::abs(latitude) < 1e-12 && std::abs(longitude) < 1e-12) {
        return;
    }
    info.location = QGeoCoordinate(latitude, longitude, altitude * kFeetToMeters);
    info.alert = (alert == 1);
    // AlertAvailable is set for a false alert too, so a receiver can tell "no alert" from "not
    // reported".
    info.availableFlags |= ADSB::LocationAvailable | ADSB::AltitudeAvailable | ADSB::AlertAvailable;
    emit adsbVehicleUpdate(info);
}

void ADSBTCPLink::_socketStateChanged(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        qCDebug(ADSBTCPLinkLog) << "ADSB Socket disconnected";
        break;
    case QAbstractSocket::ConnectingState:
        qCDebug(ADSBTCPLinkLog) << "ADSB Socket connecting...";
        break;
    case QAbstractSocket::ConnectedState:
        qCDebug(ADSBTCPLinkLog) << "ADSB Socket connected";
        break;
    case QAbstractSocket::ClosingState:
        qCDebug(ADSBTCPLinkLog) << "ADSB Socket closing...";
        break;
    default:
        break;
    }
}

// Leaves the queue and the timer alone, so lines received before the error are still parsed.
void ADSBTCPLink::_socketError(QAbstractSocket::SocketError error)
{
    qCDebug(ADSBTCPLinkLog) << "ADSB Socket error" << error << _socket->errorString();
    emit errorOccurred(_socket->errorString(), false);
}
