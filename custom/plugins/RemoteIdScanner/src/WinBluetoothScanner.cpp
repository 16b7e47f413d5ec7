/*
 * Turns Bluetooth LE advertisements into remote-ID payload signals. start switches the radio on if
 * needed and starts the source; after that, advertisements arrive in a slot, are cut into payloads
 * and emitted with time, address and signal strength. The running flag follows the source, through
 * start, stop, incoming advertisements and the stopped signal, whereas the opened flag follows the
 * radio and is refreshed by a timer.
 */
#include "WinBluetoothScanner.h"

#include "BluetoothAdvertisementSource.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDateTime>

ZVT_LOGGING_CATEGORY(WinBluetoothScannerLog, "WinBluetoothScannerLog")

namespace {

constexpr quint8 bleServiceData16 = 0x16;
// The UUID 0xFFFA in little-endian order, as it is sent. The array has no terminating NUL, so its
// length of 2 must be given when a QByteArray is made from it.
constexpr char bleRemoteIdUuid[] = {char(0xFA), char(0xFF)};
// Skips the two UUID bytes and the one byte after them; with the minimum of 28 data bytes, at
// least 25 remain.
constexpr int blePayloadOffset = 3;

} // namespace

WinBluetoothScanner::WinBluetoothScanner(QObject *parent, BluetoothAdvertisementSource *source)
    : RemoteIdScannerInterface(Bluetooth, parent)
    , _source(source ? source : BluetoothAdvertisementSource::create())
{
    // Takes ownership, even of a source passed in by the caller.
    _source->setParent(this);
    (void)connect(_source, &BluetoothAdvertisementSource::advertisementReceived, this,
                  &WinBluetoothScanner::_onAdvertisementReceived);
    (void)connect(_source, &BluetoothAdvertisementSource::stopped, this, &WinBluetoothScanner::_onAdvertisementWatcherStopped);
    (void)connect(&_timer, &QTimer::timeout, this, &WinBluetoothScanner::onTimerout);
    _timer.setInterval(radioPollMs);
    _timer.start();
}

WinBluetoothScanner::~WinBluetoothScanner()
{
    _timer.stop();
    (void)stop();
    // The source is a child and outlives this destructor body, so its signals must be cut off
    // before the members go.
    _source->disconnect(this);
}

bool WinBluetoothScanner::start()
{
    if (isRunning()) {
        return false;
    }
    if (!_source->isRadioOn()) {
        const bool allowed = _source->setRadioState(true);
        setIsOpened(allowed);
        if (!allowed) {
            qCWarning(WinBluetoothScannerLog) << "Con't open bluetooth.";
            return false;
        }
    }
    QString error;
    if (!_source->start(&error)) {
        if (error.isEmpty()) {
            qCWarning(WinBluetoothScannerLog) << "exception some unknown error.";
        } else {
            qCWarning(WinBluetoothScannerLog).noquote() << error;
        }
        return false;
    }
    if (_source->status() != BluetoothAdvertisementSource::Status::Started) {
        return false;
    }
    setRunning(true);
    return true;
}

bool WinBluetoothScanner::stop()
{
    if (!isRunning()) {
        return false;
    }
    _source->stop();
    if (_source->status() == BluetoothAdvertisementSource::Status::Started) {
        return false;
    }
    setRunning(false);
    return true;
}

void WinBluetoothScanner::onTimerout()
{
    setIsOpened(_source->isRadioOn());
}

void WinBluetoothScanner::_onAdvertisementWatcherStopped()
{
    qCDebug(WinBluetoothScannerLog) << Q_FUNC_INFO << "stoped";
    setRunning(false);
}

QList<QByteArray> WinBluetoothScanner::remoteIdPayloads(const QByteArray &sections)
{
    QList<QByteArray> payloads;
    qsizetype offset = 0;
    // Each section: a length byte (counting type and data), the type, the data. A length of 0 ends the data.
    while (offset < sections.size()) {
        const int length = quint8(sections.at(offset));
        if (length == 0 || offset + 1 + length > sections.size()) {
            break;
        }
        const quint8 type = quint8(sections.at(offset + 1));
        // The length counts the type byte, so the data is one shorter: length 29 gives 28 data
        // bytes and moves the offset on by 30.
        const QByteArray data = sections.mid(offset + 2, length - 1);
        if (type == bleServiceData16 && data.size() >= minimumServiceDataSize && data.startsWith(QByteArray(bleRemoteIdUuid, 2))) {
            payloads.append(data.mid(blePayloadOffset));
        }
        offset += 1 + length;
    }
    return payloads;
}

void WinBluetoothScanner::_onAdvertisementReceived(quint64 address, int rssi, const QByteArray &sections)
{
    // The status check keeps an advertisement delivered after the source has stopped from marking
    // the scanner as running again.
    if (_source->status() == BluetoothAdvertisementSource::Status::Started) {
        setRunning(true);
    }
    QByteArray addressBytes(6, '\0');
    for (int i = 0; i < 6; i++) {
        // Puts the highest of the six bytes first: 0x112233445566 becomes 11 22 33 44 55 66.
        addressBytes[i] = char((address >> (8 * (5 - i))) & 0xFF);
    }
    const QString text = addressText(addressBytes);
    const quint64 number = addressNumber(text);
    for (const QByteArray &payload : remoteIdPayloads(sections)) {
        emit receiveData(payload, qulonglong(QDateTime::currentMSecsSinceEpoch()), text, number, rssi, QStringLiteral("BT"));
    }
}
