#pragma once

#include <QtCore/QByteArray>
#include <QtNetwork/QUdpSocket>

// A UDP socket read like a text stream: every datagram received on the bound port, from any sender, is joined
// into one byte stream that is read line by line (NMEA sentences).
class UdpIODevice : public QUdpSocket
{
    Q_OBJECT

public:
    explicit UdpIODevice(QObject *parent = nullptr);
    ~UdpIODevice() override;

    bool canReadLine() const override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    /// Most bytes kept unread; beyond it the oldest are dropped, up to the next line start.
    static constexpr qsizetype maxBufferSize = 1024 * 1024;

protected:
    qint64 readLineData(char *data, qint64 maxSize) override;
    qint64 readData(char *data, qint64 maxSize) override;

private slots:
    void _readAvailableData();

private:
    QByteArray _buffer;
};
