#include "GB46750Message.h"

#include <QtCore/QDataStream>
#include <QtCore/QtEndian>

namespace {

constexpr int gbHeaderSize = 3;

// The fields of the first three flag bytes: flag byte (0-based), bit and width in bytes, in the order they
// follow the flags. Further flag bytes announce nothing that is decoded.
struct GbFieldLayout
{
    int flagByte;
    int bit;
    int width;
};

constexpr GbFieldLayout gbFieldLayout[] = {
    {0, 7, 20}, {0, 6, 8}, {0, 5, 1}, {0, 4, 1}, {0, 3, 1}, {0, 2, 8}, {0, 1, 2},
    {1, 7, 8}, {1, 6, 2}, {1, 5, 2}, {1, 4, 2}, {1, 3, 1}, {1, 2, 2}, {1, 1, 2},
    {2, 7, 1}, {2, 6, 1}, {2, 5, 1}, {2, 4, 1}, {2, 3, 1}, {2, 2, 6}, {2, 1, 1},
};

double gbDegreesOf(qint32 raw)
{
    return raw == -1 ? 0.0 : raw * 1e-7;
}

float gbTenthsOrZero(quint16 raw)
{
    return raw == 0xFFFF ? 0.0f : float(qint16(raw)) / 10.0f;
}

} // namespace

// The field bytes after the flags; every read lies inside them (the widths are checked before decoding).
class GB46750Message::Fields
{
public:
    Fields(const QByteArray &flags, const char *data)
        : _flags(flags)
        , _data(data)
    {
    }

    bool has(int flagByte, int bit) const
    {
        return flagByte < _flags.size() && (quint8(_flags.at(flagByte)) >> bit) & 0x01;
    }
    const char *take(int width)
    {
        const char *at = _data + _offset;
        _offset += width;
        return at;
    }
    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    qint16 s16() { return qFromLittleEndian<qint16>(take(2)); }
    qint32 s32() { return qFromLittleEndian<qint32>(take(4)); }
    QString text(int width) { return Mrv::remote_id::Message::trimmedText(QByteArray(take(width), width)); }

private:
    const QByteArray &_flags;
    const char *_data;
    int _offset = 0;
};

GB46750Message::GB46750Message(QObject *parent)
    : Mrv::remote_id::Message(parent)
{
}

bool GB46750Message::parse(QDataStream &stream)
{
    QByteArray bytes;
    char chunk[256];
    int read = 0;
    while ((read = stream.readRawData(chunk, sizeof(chunk))) > 0) {
        bytes.append(chunk, read);
    }
    return parseBytes(bytes);
}

bool GB46750Message::parseBytes(const QByteArray &bytes)
{
    if (bytes.size() < gbHeaderSize) {
        return false;
    }
    _dataLength = quint8(bytes.at(2));
    QByteArray flags;
    qsizetype offset = gbHeaderSize;
    while (offset < bytes.size()) {
        const char flag = bytes.at(offset++);
        flags.append(flag);
        if ((flag & 0x01) == 0) {
            break;
        }
    }
    _presenceFlags = flags;
    const qsizetype available = bytes.size() - offset;
    if (available < _dataLength) {
        return false;
    }
    int needed = 0;
    for (const GbFieldLayout &field : gbFieldLayout) {
        if (field.flagByte < flags.size() && (quint8(flags.at(field.flagByte)) >> field.bit) & 0x01) {
            needed += field.width;
        }
    }
    // The data length does not bound the announced fields: one past the end fails the message.
    if (needed > available) {
        return false;
    }
    Fields fields(flags, bytes.constData() + offset);
    _decode(fields);
    return true;
}

void GB46750Message::_decode(Fields &fields)
{
    if (fields.has(0, 7)) {
        _store(_sn, fields.text(20), [this]() { emit snChanged(); });
    }
    if (fields.has(0, 6)) {
        const QString id = fields.text(8);
        _store(_uasId, id.isEmpty() ? id : QStringLiteral("UAS") + id, [this]() { emit uasIdChanged(); });
    }
    if (fields.has(0, 5)) {
        _store(_category, int(fields.u8()), [this]() { emit categoryChanged(); });
    }
    if (fields.has(0, 4)) {
        _store(_aircraftClass, int(fields.u8()), [this]() { emit aircraftClassChanged(); });
    }
    if (fields.has(0, 3)) {
        _store(_gcsPosType, int(fields.u8()), [this]() { emit gcsPosTypeChanged(); });
    }
    if (fields.has(0, 2)) {
        const double longitude = gbDegreesOf(fields.s32());
        const double latitude = gbDegreesOf(fields.s32());
        QGeoCoordinate position = _gcsPos;
        position.setLatitude(latitude);
        position.setLongitude(longitude);
        _store(_gcsPos, position, [this]() { emit gcsPosChanged(); });
    }
    if (fields.has(0, 1)) {
        QGeoCoordinate position = _gcsPos;
        position.setAltitude(fields.s16() * 0.5 - 1000.0);
        _store(_gcsPos, position, [this]() { emit gcsPosChanged(); });
    }
    if (fields.has(1, 7)) {
        const double longitude = gbDegreesOf(fields.s32());
        const double latitude = gbDegreesOf(fields.s32());
        _store(_vehiclePos, QGeoCoordinate(latitude, longitude), [this]() { emit vehiclePosChanged(); });
    }
    if (fields.has(1, 6)) {
        _store(_yaw, gbTenthsOrZero(fields.u16()), [this]() { emit yawChanged(); });
    }
    if (fields.has(1, 5)) {
        _store(_groundSpeed, gbTenthsOrZero(fields.u16()), [this]() { emit groundSpeedChanged(); });
    }
    if (fields.has(1, 4)) {
        const quint16 raw = fields.u16();
        _store(_relAlt, raw == 0xFFFF ? 0.0f : float(qint16(raw) * 0.5 - 9000.0), [this]() { emit relAltChanged(); });
    }
    if (fields.has(1, 3)) {
        const quint8 raw = fields.u8();
        const float speed = float((raw & 0x7F) * 0.5);
        _store(_verticalVelocity, (raw & 0x80) ? -speed : speed, [this]() { emit verticalVelocityChanged(); });
    }
    if (fields.has(1, 2)) {
        _store(_geoidAlt, float(fields.s16() * 0.5 - 1000.0), [this]() { emit geoidAltChanged(); });
    }
    if (fields.has(1, 1)) {
        _store(_pressureAlt, float(fields.s16() * 0.5 - 1000.0), [this]() { emit pressureAltChanged(); });
    }
    if (fields.has(2, 7)) {
        _store(_aircraftState, int(fields.u8()), [this]() { emit aircraftStateChanged(); });
    }
    if (fields.has(2, 6)) {
        _store(_coordinateType, int(fields.u8()), [this]() { emit coordinateTypeChanged(); });
    }
    if (fields.has(2, 5)) {
        _store(_hdop, int(fields.u8()), [this]() { emit hdopChanged(); });
    }
    if (fields.has(2, 4)) {
        _store(_vdop, int(fields.u8()), [this]() { emit vdopChanged(); });
    }
    if (fields.has(2, 3)) {
        _store(_speedAccuracy, int(fields.u8()), [this]() { emit speedAccuracyChanged(); });
    }
    if (fields.has(2, 2)) {
        const quint64 low = qFromLittleEndian<quint32>(fields.take(4));
        const quint64 high = fields.u16();
        _store(_timestampOnSend, (high << 32) | low, [this]() { emit timestampOnSendChanged(); });
    }
    if (fields.has(2, 1)) {
        _store(_timestampAccuracy, int(fields.u8()), [this]() { emit timestampAccuracyChanged(); });
    }
}
