#include "UdpIODevice.h"

#include "ZvtLoggingCategory.h"

#include <cstring>

ZVT_LOGGING_CATEGORY(UdpIODeviceLog, "zvt.comms.udpiodevice")

UdpIODevice::UdpIODevice(QObject *parent)
    : QUdpSocket(parent)
{
    // Made before anyone else can connect, so the buffer is filled before other receivers run.
    (void)connect(this, &QUdpSocket::readyRead, this, &UdpIODevice::_readAvailableData);
    // Binding does not open the device for reading as a stream: open it once bound.
    (void)connect(this, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::BoundState && !isOpen()) {
            (void)QIODevice::open(QIODevice::ReadWrite);
        }
    });
    (void)connect(this, &QIODevice::aboutToClose, this, [this]() { _buffer.clear(); });
}

UdpIODevice::~UdpIODevice()
{
    // The socket closes after this object's members are gone: its signals must not reach them.
    (void)QObject::disconnect(this, nullptr, this, nullptr);
}

// QIODevice may hold bytes it took from readData in its own buffer: both count.
bool UdpIODevice::canReadLine() const
{
    return _buffer.contains('\n') || QIODevice::canReadLine();
}

qint64 UdpIODevice::bytesAvailable() const
{
    return _buffer.size() + QIODevice::bytesAvailable();
}

qint64 UdpIODevice::readLineData(char *data, qint64 maxSize)
{
    const qsizetype lineFeed = _buffer.indexOf('\n');
    if (lineFeed < 0 || maxSize <= 0) {
        return 0;
    }
    const qint64 length = qMin<qint64>(lineFeed + 1, maxSize);
    std::memcpy(data, _buffer.constData(), static_cast<size_t>(length));
    _buffer.remove(0, length);
    return length;
}

qint64 UdpIODevice::readData(char *data, qint64 maxSize)
{
    const qint64 length = qMin<qint64>(maxSize, _buffer.size());
    if (length <= 0) {
        return 0;
    }
    std::memcpy(data, _buffer.constData(), static_cast<size_t>(length));
    _buffer.remove(0, length);
    return length;
}

void UdpIODevice::_readAvailableData()
{
    while (hasPendingDatagrams()) {
        const qint64 size = pendingDatagramSize();
        if (size < 0) {
            break;
        }
        const qsizetype oldSize = _buffer.size();
        _buffer.resize(oldSize + size);
        const qint64 read = readDatagram(_buffer.data() + oldSize, size);
        _buffer.resize(oldSize + qMax<qint64>(read, 0));
    }

    if (_buffer.size() > maxBufferSize) {
        // Nobody drains the stream: keep the newest bytes, starting at a line start when one is left.
        qsizetype drop = _buffer.size() - maxBufferSize;
        const qsizetype lineFeed = _buffer.indexOf('\n', drop - 1);
        if (lineFeed >= 0) {
            drop = lineFeed + 1;
        }
        qCWarning(UdpIODeviceLog) << "Dropping" << drop << "unread bytes";
        _buffer.remove(0, drop);
    }
}
