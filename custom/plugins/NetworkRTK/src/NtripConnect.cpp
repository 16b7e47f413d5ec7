/*
 * Runs one correction stream in a worker thread. start() leads to _run(), which makes the first
 * connection attempt; _connectToHost() opens the socket and writes the request, and _readBytes()
 * judges the status line before it passes bytes to the frame assembler. _phase guides the reading:
 * 0 without a request, 1 while the status line is awaited, 2 for the stream. Failures meet in
 * _handleError(), which either ends the attempt or moves the state on, and
 * _onConnectionStateChanged() does the timer and socket work belonging to each state.
 * stopAndWait() has to be called from a thread other than the worker.
 */
#include "NtripConnect.h"

#include "NtripSocket.h"
#include "RTCMMessage.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <cmath>

ZVT_LOGGING_CATEGORY(NtripConnectLog, "mrv.plugins.networkrtk.ntrip.ntripconnect")

namespace {
constexpr int kMaxStatusLine = 8192;

// Turns degrees into degrees and minutes written as one number, zero-padded to width. Truncation
// goes towards zero and the sign is dropped last, so -33.75 with width 7 gives whole -33, then
// -33.45 and "3345.00"; 8.5 with width 8 gives "00830.00". The caller adds the hemisphere letter.
QString minutesField(float degrees, int width)
{
    const float whole = std::trunc(degrees);
    const float value = std::fabs(((degrees - whole) * 0.6f + whole) * 100.0f);
    return QStringLiteral("%1").arg(double(value), width, 'f', 2, QLatin1Char('0'));
}
} // namespace

NtripConnect::NtripConnect(const NtripConnectConfig &config)
    : _config(config)
    , _thread(std::make_unique<QThread>())
    , _ownerThread(QThread::currentThread())
{
    // The object lives in the worker thread from here on, so the slots connected below run there.
    // It has no parent, which moveToThread() requires.
    moveToThread(_thread.get());
    ZvtThreadStartHook::watch(_thread.get());
    connect(_thread.get(), &QThread::started, this, &NtripConnect::_run);
    connect(this, &NtripConnect::_requestStop, this, &NtripConnect::_onRequestStop, Qt::QueuedConnection);
    // Connected before an outside receiver can be, so the object's own handling of a state comes
    // first. It is a direct call, because states change in the worker thread.
    connect(this, &NtripConnect::connectionStateChanged, this,
            [this](ConnectionState state) { _onConnectionStateChanged(int(state)); });
}

NtripConnect::~NtripConnect()
{
    if (_thread->isRunning()) {
        stopAndWait();
    }
    // After a stop the socket is already gone and this does nothing.
    _unmount();
}

void NtripConnect::start()
{
    _thread->start(QThread::InheritPriority);
}

void NtripConnect::stopAndWait()
{
    if (_thread->isRunning()) {
        // The signal is queued into the worker's event loop. A connection attempt blocks that
        // loop, so the wait below can last until the attempt has succeeded or timed out.
        emit _requestStop();
        _thread->wait();
    }
}

int NtripConnect::nextReconnectDelay(int currentMs, int maximumMs)
{
    // From 0 the lower bound of 500 gives 1000; 1000 gives 2000; 2000 would give 4000 but is held
    // at a maximum of 2000.
    return qMin(2 * qMax(currentMs, 500), maximumMs);
}

QByteArray NtripConnect::httpRequest(const QUrl &url, const QString &mountPoint, bool withAuthorization)
{
    QString request = QStringLiteral("GET %1 HTTP/1.1\r\n").arg(QLatin1Char('/') + mountPoint);
    // QUrl::port() is -1 when the url names no port, so the url has to carry one explicitly.
    request += QStringLiteral("Host: %1:%2\r\n").arg(url.host(QUrl::FullyDecoded)).arg(url.port());
    request += QStringLiteral("Ntrip-Version: Ntrip/2.0\r\n");
    request += QStringLiteral("User-Agent: NTRIP Morvane/1.0\r\n");
    if (withAuthorization) {
        const QByteArray credentials = (url.userName(QUrl::FullyDecoded) + QLatin1Char(':')
                                        + url.password(QUrl::FullyDecoded)).toLatin1();
        request += QStringLiteral("Authorization: Basic %1\r\n").arg(QString::fromLatin1(credentials.toBase64()));
    }
    request += QStringLiteral("Connection: close\r\n\r\n");
    return request.toLatin1();
}

QString NtripConnect::statusLineFailure(const QByteArray &line)
{
    const QString text = QString::fromLatin1(line).trimmed();
    // The order decides the text: "HTTP/1.1 401 Unauthorized" has no 200 and is reported as an
    // authentication failure, before the look for 500. "ICY 200 OK" passes both tests and gives an
    // empty string, while "SOURCETABLE 200 OK" fails further down despite its 200.
    if (!line.contains("200")) {
        if (text.contains(QLatin1String("Bad Password"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("Authorization Invalid"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("Unauthorized"), Qt::CaseInsensitive)) {
            return tr("Authentication failed. Please check the username and password");
        }
        if (line.contains("500")) {
            return tr("Internal Server Error");
        }
        return tr("Bad ntrip response: ") + text;
    }
    if (line.contains("SOURCETABLE")) {
        return tr("Got SOURCETABLE - Bad ntrip response: ") + text;
    }
    return QString();
}

QByteArray NtripConnect::ggaSentence(const QGeoCoordinate &coordinate, const QTime &utc)
{
    const float latitude = float(coordinate.latitude());
    const float longitude = float(coordinate.longitude());
    if (latitude == 0.0f && longitude == 0.0f) {
        return QByteArray();
    }
    // A coordinate without height has NaN as its altitude, which would otherwise be printed into
    // the sentence.
    const double altitude = std::isnan(coordinate.altitude()) ? 0.0 : coordinate.altitude();
    // The calls fill the lowest free place markers: the first takes %1 to %8, the altitude %9 and
    // the last %10 to %14. Adding or moving a field means recounting all three.
    const QString sentence = QStringLiteral("$GPGGA,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14")
                                 .arg(utc.toString(QStringLiteral("hhmmss.z")), minutesField(latitude, 7),
                                      latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"),
                                      minutesField(longitude, 8),
                                      longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"), QStringLiteral("1"),
                                      QStringLiteral("10"), QStringLiteral("1"))
                                 .arg(altitude, 4, 'f', 2, QLatin1Char(' '))
                                 .arg(QStringLiteral("M"), QStringLiteral("0"), QStringLiteral("M"),
                                      QStringLiteral("0.0"), QStringLiteral("0000"));
    QByteArray bytes = sentence.toLatin1();
    // The checksum is the XOR of the characters between '$' and '*', written as two upper-case hex
    // digits; a value of 10 becomes "0A".
    quint8 checksum = 0;
    for (char c : std::as_const(bytes)) {
        if (c != '$' && c != '*') {
            checksum ^= quint8(c);
        }
    }
    bytes += '*';
    bytes += QByteArray::number(checksum, 16).rightJustified(2, '0').toUpper();
    return bytes;
}

void NtripConnect::_run()
{
    // Created here rather than in the constructor so that the timer belongs to the worker thread.
    // It has to exist before the first attempt, since the handling of ConnectedState stops it
    // without a null check.
    _reconnectTimer = new QTimer(this);
    _reconnectTimer->setSingleShot(true);
    _reconnectTimer->setInterval(0);
    connect(_reconnectTimer, &QTimer::timeout, this, &NtripConnect::_onReconnect);
    _setState(ConnectingState);
    _connectToHost();
}

void NtripConnect::_setState(ConnectionState state)
{
    // A repeated state is dropped. Because of this a failed reconnection has to pass through
    // TransmitFailure again: setting ReconnectingState twice in a row would not arm the timer for
    // another attempt.
    if (_state == state) {
        return;
    }
    _state = state;
    emit connectionStateChanged(state);
    // Passed on only after every receiver has seen TransmitFailure, so that they all see the two in order.
    if (state == TransmitFailure) {
        _setState(ReconnectingState);
    }
}

void NtripConnect::_connectToHost()
{
    if (_socket) {
        return;
    }
    int errorNumber = -1;
    QString errorString;
    // Blocks the worker thread for up to the connect timeout. The socket's signals are connected
    // only afterwards, so a failure during the wait is reported once, through the return value.
    _socket = NtripSocket::connectTo(_config.url, ZvtTimerScale::ms(_config.connectTimeoutMs), errorNumber,
                                     errorString);
    if (!_socket) {
        qCDebug(NtripConnectLog) << "NTRIP Socket failed to connect";
        _handleError(errorString, false);
        return;
    }
    connect(_socket, &QTcpSocket::readyRead, this, &NtripConnect::_readBytes);
    connect(_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { _onErrorOccurred(int(error)); });
    connect(_socket, &QTcpSocket::disconnected, this, &NtripConnect::_onDisconnected);
    qCDebug(NtripConnectLog) << "NTRIP Socket connected";
    // Must come before the request: the handling of ConnectedState sets _lastReadMs to 0, and
    // _sendHttpRequest() then starts the read watchdog's clock by storing the current time.
    _setState(ConnectedState);
    _sendHttpRequest();
}

void NtripConnect::_sendHttpRequest()
{
    const QString path = QLatin1Char('/') + _config.source.mountPoint;
    // The log never carries the credentials.
    qCDebug(NtripConnectLog).noquote() << "Sending HTTP request"
                                       << httpRequest(_config.url, _config.source.mountPoint, false);
    const QByteArray request = httpRequest(_config.url, _config.source.mountPoint, true);
    if (_socket->write(request) != request.size()) {
        // A request that cannot be written ends this connection like any transient failure.
        _handleError(_socket->errorString(), false);
        return;
    }
    qCInfo(NtripConnectLog) << "NTRIP mount point is" << path;
    _phase = 1;
    _lastReadMs = QDateTime::currentMSecsSinceEpoch();
}

void NtripConnect::_readBytes()
{
    if (!_socket || !_socket->isOpen()) {
        return;
    }
    _lastReadMs = QDateTime::currentMSecsSinceEpoch();
    if (_phase == 1) {
        QByteArray line;
        // An incomplete status line stays in the socket's buffer until more arrives. Once 8191
        // bytes have come without a line feed, they are judged as the status line, so the wait has
        // an end.
        if (_socket->canReadLine()) {
            line = _socket->readLine(kMaxStatusLine);
        } else if (_socket->bytesAvailable() >= kMaxStatusLine - 1) {
            line = _socket->read(kMaxStatusLine - 1);
        } else {
            return;
        }
        _parseResponse(line);
        // A refused response has closed the socket and set _phase back to 0, so there is nothing
        // left to read.
        if (_phase != 2 || !_socket) {
            return;
        }
    }
    // Bytes that came together with the status line are handled in the same call, as no further
    // readyRead may announce them.
    if (_phase >= 2) {
        _parseRtcm(_socket->readAll());
    }
}

void NtripConnect::_parseResponse(const QByteArray &line)
{
    const QString failure = statusLineFailure(line);
    if (!failure.isEmpty()) {
        if (line.contains("200")) {
            qCWarning(NtripConnectLog) << "Got SOURCETABLE, bad ntrip mount point";
        } else {
            qCWarning(NtripConnectLog) << "Server responded with" << QString::fromLatin1(line).trimmed();
        }
        // Fatal, because a caster that answers with a refusal is not asked again by the reconnect
        // timer.
        _handleError(failure, true);
        return;
    }
    // The header lines that may follow are skipped by the preamble search; dropping a "line" here could eat
    // the first frame's bytes when they hold a line feed.
    _assembler.reset();
    if (_config.source.nmea) {
        // The first position goes out at once; otherwise the caster would wait a whole interval
        // for it, 30000 ms by default. The timer is made once and reused after reconnections.
        _sendNMEA();
        if (!_nmeaTimer) {
            _nmeaTimer = new QTimer(this);
            _nmeaTimer->setInterval(ZvtTimerScale::ms(_config.nmeaIntervalMs));
            connect(_nmeaTimer, &QTimer::timeout, this, &NtripConnect::_onRequestNMEAUpdate);
        }
        _nmeaTimer->start();
    }
    _phase = 2;
}

void NtripConnect::_parseRtcm(const QByteArray &bytes)
{
    // A frame may be spread over several reads; the assembler keeps its state between calls and is
    // reset only when a new response is accepted.
    for (const char byte : bytes) {
        if (!_assembler.addByte(byte)) {
            continue;
        }
        const QByteArray &frame = _assembler.frame();
        const int number = RTCMMessage::messageType(frame);
        // An empty filter lets every message type through.
        if (!_messageFilter.isEmpty() && !_messageFilter.contains(number)) {
            qCDebug(NtripConnectLog) << "Ignoring" << number;
            continue;
        }
        emit RTCMDataUpdate(frame);
        qCDebug(NtripConnectLog) << "Sending" << number << "of size" << frame.size();
    }
    _phase = 2;
}

void NtripConnect::_sendNMEA()
{
    if (!_socket || !_socket->isOpen()) {
        qCWarning(NtripConnectLog) << "NTRIP Socket is closed, failed to send NMEA";
        return;
    }
    const QByteArray sentence = ggaSentence(_config.referenceCoordinate, QDateTime::currentDateTimeUtc().time());
    if (!sentence.isEmpty()) {
        (void)_sendLine(sentence);
    }
}

bool NtripConnect::_sendLine(const QByteArray &line)
{
    if (!_socket || !_socket->isOpen()) {
        qCWarning(NtripConnectLog) << "NTRIP Socket is closed, failed to send NMEA";
        return false;
    }
    const QByteArray bytes = line + "\r\n";
    if (_socket->write(bytes) != bytes.size()) {
        qCWarning(NtripConnectLog) << "NTRIP Socket failed to send message line:" << _socket->errorString();
        return false;
    }
    return true;
}

void NtripConnect::_onRequestNMEAUpdate()
{
    if (_config.source.nmea) {
        _sendNMEA();
    } else if (_nmeaTimer) {
        _nmeaTimer->stop();
    }
}

void NtripConnect::_onCheckReadTimeout()
{
    // A time of 0 means that no request has been written on this connection yet. With the default
    // values, before scaling, silence is noticed after more than 10 s, at the next 2 s check.
    if (_lastReadMs != 0
        && QDateTime::currentMSecsSinceEpoch() - _lastReadMs > ZvtTimerScale::ms(qint64(_config.readTimeoutMs))) {
        _handleError(tr("read is timeout"), false);
    }
}

void NtripConnect::_onDisconnected()
{
    // When the caster closes the connection, Qt emits errorOccurred before disconnected. Handling
    // the error has by then detached the socket, so one loss does not schedule two reconnections.
    _handleError(tr("connection is disconncted"), false);
}

void NtripConnect::_onErrorOccurred(int errorNumber)
{
    if (errorNumber == NtripSocket::kTemporaryError) {
        return;
    }
    _handleError(NtripSocket::errorText(errorNumber), false);
}

void NtripConnect::_handleError(const QString &text, bool fatal)
{
    // A failure of the very first attempt is treated like a fatal one: errorOccurred is emitted
    // and no reconnection follows. The thread keeps running until stopAndWait().
    if (fatal || _state == ConnectingState) {
        _stopTimers();
        _closeSocket();
        emit errorOccurred(text);
        return;
    }
    qCWarning(NtripConnectLog) << "NTRIP error occurred:" << text;
    // By the time this returns, the state is ReconnectingState, the socket is closed and the timer
    // is armed; the warning comes after that.
    _setState(TransmitFailure);
    emit warning(QStringLiteral("NTRIP: ") + text);
}

void NtripConnect::_stopTimers()
{
    for (QTimer *timer : {_reconnectTimer, _readCheckTimer, _nmeaTimer}) {
        if (timer) {
            timer->stop();
        }
    }
}

void NtripConnect::_closeSocket()
{
    if (!_socket) {
        return;
    }
    // Detached first, so that the disconnected signal of this deliberate close does not come back
    // as a new failure. The deletion is deferred because the call can come from one of the
    // socket's own signals.
    _socket->disconnect(this);
    _socket->disconnectFromHost();
    _socket->deleteLater();
    _socket = nullptr;
    _phase = 0;
}

void NtripConnect::_onConnectionStateChanged(int state)
{
    switch (state) {
    case ConnectedState:
        _lastReadMs = 0;
        if (!_readCheckTimer) {
            _readCheckTimer = new QTimer(this);
            _readCheckTimer->setInterval(ZvtTimerScale::ms(_config.readCheckIntervalMs));
            connect(_readCheckTimer, &QTimer::timeout, this, &NtripConnect::_onCheckReadTimeout);
        }
        _readCheckTimer->start();
        _reconnectTimer->stop();
        // The next loss starts again with the shortest delay.
        _reconnectIntervalMs = 0;
        break;
    case TransmitFailure:
        break; // _setState moves on to ReconnectingState
    case ReconnectingState: {
        if (_readCheckTimer) {
            _readCheckTimer->stop();
        }
        if (_nmeaTimer) {
            _nmeaTimer->stop();
        }
        _closeSocket();
        _reconnectIntervalMs = nextReconnectDelay(_reconnectIntervalMs, _config.maxReconnectDelayMs);
        _reconnectTimer->setInterval(ZvtTimerScale::ms(_reconnectIntervalMs));
        _reconnectTimer->start();
        qCInfo(NtripConnectLog) << "NTRIP is disconnected, will reconnect after:"
                                << _reconnectIntervalMs / 1000.0 << "s";
        break;
    }
    case DisconnectingState:
        _stopTimers();
        // The socket belongs to the worker thread and must be closed while this code still runs
        // there. The object can be moved only from the thread it lives in, so the move comes
        // before the event loop is told to quit.
        _unmount();
        // Back to the owner's thread, so that the owner can delete the object and its timers.
        moveToThread(_ownerThread);
        _thread->quit();
        break;
    default:
        break;
    }
}

void NtripConnect::_onReconnect()
{
    // _connectToHost() returns at once while a socket is still set.
    _closeSocket();
    // A failed attempt is a transient failure and waits for the next one.
    _connectToHost();
}

void NtripConnect::_onRequestStop()
{
    _setState(DisconnectingState);
}

void NtripConnect::_unmount()
{
    // closed() is emitted only if a socket was open. A stop during the wait for a reconnection, or
    // after a fatal error, gives no closed().
    if (!_socket) {
        return;
    }
    _closeSocket();
    qCInfo(NtripConnectLog).noquote() << "NTRIP mount point" << QLatin1Char('/') + _config.source.mountPoint
                                      << "is unmounted";
    emit closed();
}
