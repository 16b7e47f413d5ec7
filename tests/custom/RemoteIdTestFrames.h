#pragma once

#include "BluetoothAdvertisementSource.h"
#include "WiFiScanBackend.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtEndian>

// Remote-ID broadcasts as the tests build them, and the scanners' sources fed by the tests instead of radios.
namespace RemoteIdTestFrames {

/// An ASTM message of 25 bytes: header (type, protocol version 2), then body, zero-filled.
inline QByteArray astm(int type, const QByteArray &body)
{
    QByteArray message(1, char((type << 4) | 0x02));
    message.append(body.left(24));
    message.append(25 - message.size(), '\0');
    return message;
}

inline QByteArray basicId(int idType, int uaType, const QByteArray &uasId)
{
    QByteArray body(1, char((idType << 4) | uaType));
    body.append(uasId.leftJustified(20, '\0', true));
    return astm(0, body);
}

template<typename T>
void putLE(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

/// A Location message; altitudes in metres.
inline QByteArray location(int status, double latitude, double longitude, double altitudeGeodetic = 100,
                           quint8 direction = 0, quint8 flags = 0, quint8 speed = 0)
{
    QByteArray body(24, '\0');
    body[0] = char((status << 4) | flags);
    body[1] = char(direction);
    body[2] = char(speed);
    putLE(body, 4, qint32(qRound(latitude * 1e7)));
    putLE(body, 8, qint32(qRound(longitude * 1e7)));
    putLE(body, 12, quint16(2000));
    putLE(body, 14, quint16(qRound((altitudeGeodetic + 1000) * 2)));
    putLE(body, 16, quint16(2000));
    return astm(1, body);
}

inline QByteArray selfId(int descriptionType, const QByteArray &description)
{
    QByteArray body(1, char(descriptionType));
    body.append(description.leftJustified(23, '\0', true));
    return astm(3, body);
}

/// A message pack of the messages; count and size as declared (the real ones by default).
inline QByteArray pack(const QList<QByteArray> &messages, int count = -1, int size = 25)
{
    QByteArray bytes(1, char(0xF2));
    bytes.append(char(size));
    bytes.append(char(count < 0 ? messages.size() : count));
    for (const QByteArray &m : messages) {
        bytes.append(m);
    }
    return bytes;
}

/// A frame as a receiver hands it over: the transport's message counter, then the payload.
inline QByteArray frame(const QByteArray &payload, quint8 counter = 7)
{
    return QByteArray(1, char(counter)) + payload;
}

/// A GB 46750 message: 0xFF, a byte not interpreted, the data length, the flag bytes and the fields.
inline QByteArray gb(const QByteArray &flags, const QByteArray &fields, int dataLength = -1)
{
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(0x01));
    bytes.append(char(dataLength < 0 ? fields.size() : dataLength));
    bytes.append(flags);
    bytes.append(fields);
    return bytes;
}

/// A GB message with sn (flag 1 bit 7), uasId (bit 6), vehicle position (flag 2 bit 7) and geoid altitude (bit 2).
inline QByteArray gbAircraft(const QByteArray &sn, const QByteArray &uasId, double latitude, double longitude, double geoidAlt)
{
    QByteArray fields = sn.leftJustified(20, '\0', true) + uasId.leftJustified(8, '\0', true);
    QByteArray position(10, '\0');
    putLE(position, 0, qint32(qRound(longitude * 1e7)));
    putLE(position, 4, qint32(qRound(latitude * 1e7)));
    putLE(position, 8, qint16(qRound((geoidAlt + 1000) * 2)));
    fields.append(position);
    return gb(QByteArray::fromHex("c184"), fields);
}

/// One advertisement data section.
inline QByteArray section(quint8 type, const QByteArray &data)
{
    return QByteArray(1, char(data.size() + 1)) + char(type) + data;
}

/// Service data of UUID 0xFFFA: the UUID, the application code and the frame.
inline QByteArray remoteIdServiceData(const QByteArray &frameBytes)
{
    return section(0x16, QByteArray::fromHex("faff0d") + frameBytes);
}

/// A vendor-specific information element of the remote-ID organisation, type 0x0D unless given.
inline QByteArray vendorElement(const QByteArray &frameBytes, quint8 vendorType = 0x0D)
{
    const QByteArray body = QByteArray::fromHex("fa0bbc") + char(vendorType) + frameBytes;
    return QByteArray(1, char(221)) + char(body.size()) + body;
}

} // namespace RemoteIdTestFrames

// Bluetooth advertisements and the radio as the test sets them.
class FakeAdvertisementSource : public BluetoothAdvertisementSource
{
    Q_OBJECT

public:
    using BluetoothAdvertisementSource::BluetoothAdvertisementSource;

    Status status() const override { return _status; }
    bool start(QString *error) override
    {
        starts++;
        if (!startError.isNull()) {
            *error = startError;
            _status = Status::Aborted;
            return false;
        }
        _status = Status::Started;
        return true;
    }
    void stop() override { _status = stopSticks ? Status::Started : Status::Stopped; }
    bool isRadioOn() override { return hasRadio && radioOn; }
    bool setRadioState(bool on) override
    {
        if (!hasRadio || !switchAllowed) {
            return false;
        }
        radioOn = on;
        return true;
    }

    void advertise(quint64 address, const QByteArray &sections, int rssi = -60)
    {
        emit advertisementReceived(address, rssi, sections);
    }
    void watcherStopped()
    {
        _status = Status::Stopped;
        emit stopped();
    }

    bool hasRadio = true;
    bool radioOn = true;
    bool switchAllowed = true;
    bool stopSticks = false;
    QString startError;  ///< null: start succeeds
    int starts = 0;

private:
    Status _status = Status::Created;
};

// A wireless service whose answers the test sets; notifications come when the test calls notify.
class FakeWiFiBackend : public WiFiScanBackend
{
    Q_OBJECT

public:
    using WiFiScanBackend::WiFiScanBackend;

    int open() override
    {
        opened = openResult == 0;
        return openResult;
    }
    void close() override
    {
        opened = false;
        callback = nullptr;
        closes++;
    }
    int interfaces(QList<Interface> *out) override
    {
        *out = interfaceResult == 0 ? interfaceList : QList<Interface>{};
        return interfaceResult;
    }
    int phyCount(const Interface &, int *count) override
    {
        *count = phys;
        return capabilityResult;
    }
    int setRadioState(const Interface &, int phy, bool on) override
    {
        radioCalls << qMakePair(phy, on);
        return radioResult;
    }
    int registerNotifications(const Callback &cb) override
    {
        if (registerResult == 0) {
            callback = cb;
        }
        return registerResult;
    }
    int scan(const Interface &) override
    {
        scans++;
        return scanResult;
    }
    int bssList(const Interface &, QList<Bss> *out) override
    {
        *out = bssListResult == 0 ? networks : QList<Bss>{};
        return bssListResult;
    }

    /// The service's notification, as its callback thread would deliver it.
    void notify(int code)
    {
        if (callback) {
            const Callback cb = callback;
            cb(code);
        }
    }

    int openResult = 0;
    int interfaceResult = 0;
    QList<Interface> interfaceList{{3, QStringLiteral("wlan0"), 0}};
    int phys = 2;
    int capabilityResult = 0;
    int radioResult = 0;
    QList<QPair<int, bool>> radioCalls;
    int registerResult = 0;
    int scanResult = 0;
    int bssListResult = 0;
    QList<Bss> networks;
    Callback callback;
    bool opened = false;
    int scans = 0;
    int closes = 0;
};
