/*
 * Sends datagrams over loopback and checks how the device joins them into one byte stream and cuts
 * that stream into lines. A fresh device is bound to a free port before each test function or data
 * row, so no unread bytes carry over. Tests push data with the two send helpers, and the waiting
 * one runs the event loop until the byte count has grown. Only then do the read calls have a known
 * buffer to work on.
 */
#include "UdpIODevice.h"

#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Datagrams sent from real sockets on 127.0.0.1 to a bound UdpIODevice.
class UdpIODeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void lineLongerThanMaxSize();
    void sendersInterleaved();
    void readDataTakesPartialLine();
    void unreadBytesAreBounded();

private:
    void _send(QUdpSocket &sender, const QByteArray &datagram);
    void _sendAndWait(QUdpSocket &sender, const QByteArray &datagram);

    UdpIODevice *_device = nullptr;
};

void UdpIODeviceTest::init()
{
    // The parent is only a second owner: deleting the device in cleanup() also takes it off this
    // object's child list, so it is not deleted twice.
    _device = new UdpIODevice(this);
    // Port 0 lets the system pick a free port, which _send() reads back through localPort(), so
    // parallel runs do not collide.
    QVERIFY(_device->bind(QHostAddress::LocalHost, 0));
}

void UdpIODeviceTest::cleanup()
{
    delete _device;
    _device = nullptr;
}

void UdpIODeviceTest::_send(QUdpSocket &sender, const QByteArray &datagram)
{
    QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, _device->localPort()), datagram.size());
}

void UdpIODeviceTest::_sendAndWait(QUdpSocket &sender, const QByteArray &datagram)
{
    const qint64 before = _device->bytesAvailable();
    _send(sender, datagram);
    // Polling keeps the event loop turning, which the socket needs to report arrivals. The target
    // is relative to what was already unread: with 7 bytes waiting, a 5-byte datagram must bring
    // the count to 12.
    QTRY_COMPARE_WITH_TIMEOUT(_device->bytesAvailable(), before + datagram.size(), 5000);
}

void UdpIODeviceTest::lines_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("one sentence") << QList<QByteArray>{"$GPGGA,1*00\n"} << QList<QByteArray>{"$GPGGA,1*00\n"}
                                  << QByteArray();
    QTest::newRow("split over two datagrams")
        << QList<QByteArray>{"$GPGGA,", "1*00\n"} << QList<QByteArray>{"$GPGGA,1*00\n"} << QByteArray();
    QTest::newRow("two sentences in one datagram")
        << QList<QByteArray>{"$GPGGA,1*00\n$GPRMC,2*00\n"} << QList<QByteArray>{"$GPGGA,1*00\n", "$GPRMC,2*00\n"}
        << QByteArray();
    QTest::newRow("carriage return stays") << QList<QByteArray>{"$GPGGA,1*00\r\n"}
                                           << QList<QByteArray>{"$GPGGA,1*00\r\n"} << QByteArray();
    QTest::newRow("no line feed yet") << QList<QByteArray>{"$GPGGA,1*00"} << QList<QByteArray>{}
                                      << QByteArray("$GPGGA,1*00");
    QTest::newRow("partial after a line") << QList<QByteArray>{"$A*00\n$B"} << QList<QByteArray>{"$A*00\n"}
                                          << QByteArray("$B");
}

void UdpIODeviceTest::lines()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, rest);

    QUdpSocket sender;
    for (const QByteArray &datagram : datagrams) {
        // Checked before each datagram, so a data row may complete a line only in its last
        // datagram. The empty readLine() must also leave a partial line in place: "$GPGGA," has to
        // survive it to be joined with "1*00\n".
        QVERIFY(!_device->canReadLine());
        QCOMPARE(_device->readLine(), QByteArray());
        _sendAndWait(sender, datagram);
    }
    for (const QByteArray &line : lines) {
        QVERIFY(_device->canReadLine());
        QCOMPARE(_device->readLine(), line);
    }
    QVERIFY(!_device->canReadLine());
    QCOMPARE(_device->readLine(), QByteArray());
    // Unlike readLine(), readAll() hands over bytes that have no line feed yet.
    QCOMPARE(_device->readAll(), rest);
}

void UdpIODeviceTest::lineLongerThanMaxSize()
{
    QUdpSocket sender;
    _sendAndWait(sender, "0123456789\n");

    // readLine(data, n) leaves room for a terminating zero: pieces of n - 1 bytes.
    char piece[5];
    QCOMPARE(_device->readLine(piece, sizeof(piece)), 4);
    QCOMPARE(QByteArray(piece), QByteArray("0123"));
    QVERIFY(_device->canReadLine());
    QCOMPARE(_device->readLine(piece, sizeof(piece)), 4);
    QCOMPARE(QByteArray(piece), QByteArray("4567"));
    // The 11 bytes come out as 4, 4 and 3. The terminating zero now lands on index 3, where the
    // '7' of the previous piece stood, so the comparison below would fail without it.
    QCOMPARE(_device->readLine(piece, sizeof(piece)), 3);
    QCOMPARE(QByteArray(piece), QByteArray("89\n"));
    QVERIFY(!_device->canReadLine());
}

void UdpIODeviceTest::sendersInterleaved()
{
    QUdpSocket first;
    QUdpSocket second;
    // Waiting after each send fixes the arrival order. The device keeps one buffer for all
    // senders, so the second sender's text lands inside the first one's unfinished sentence.
    _sendAndWait(first, "$A,");
    _sendAndWait(second, "$B*00\n");
    _sendAndWait(first, "1*00\n");

    QCOMPARE(_device->readLine(), QByteArray("$A,$B*00\n"));
    QCOMPARE(_device->readLine(), QByteArray("1*00\n"));
}

void UdpIODeviceTest::readDataTakesPartialLine()
{
    QUdpSocket sender;
    _sendAndWait(sender, "abc");
    char data[2];
    // read() does not wait for a line feed. It adds no terminating zero either, hence the explicit
    // length below, and an emptied buffer gives 0, not an error.
    QCOMPARE(_device->read(data, sizeof(data)), 2);
    QCOMPARE(QByteArray(data, 2), QByteArray("ab"));
    QCOMPARE(_device->read(data, sizeof(data)), 1);
    QCOMPARE(data[0], 'c');
    QCOMPARE(_device->read(data, sizeof(data)), 0);
}

void UdpIODeviceTest::unreadBytesAreBounded()
{
    QUdpSocket sender;
    const QByteArray noLineFeed(60000, 'x');
    // One datagram less than this count just passes the bound. With a bound of 150000, for
    // example, the division gives 2 and the count is 4: three blocks make 180000 bytes, and the
    // short sentence is the fourth.
    const int datagrams = static_cast<int>(UdpIODevice::maxBufferSize / noLineFeed.size()) + 2;
    const QRegularExpression dropping(QStringLiteral("^Dropping \\d+ unread bytes$"));
    // Each call covers one message, and a message that never comes fails the test. The first drop
    // comes with the last block of the loop, the second with the closing sentence.
    QTest::ignoreMessage(QtWarningMsg, dropping);
    QTest::ignoreMessage(QtWarningMsg, dropping);
    for (int i = 0; i < datagrams - 1; ++i) {
        _send(sender, noLineFeed);
        // Without a line feed the oldest bytes go: the buffer stays at its bound.
        QTRY_COMPARE_WITH_TIMEOUT(_device->bytesAvailable(),
                                  qMin<qint64>(UdpIODevice::maxBufferSize, qint64(i + 1) * noLineFeed.size()), 5000);
    }
    // The last datagram starts a fresh sentence: what is kept begins with it.
    _send(sender, "\n$GPGGA,1*00\n");
    QTRY_VERIFY_WITH_TIMEOUT(_device->canReadLine(), 5000);
    QVERIFY(_device->bytesAvailable() <= UdpIODevice::maxBufferSize);
    // Neither an x nor the leading line feed may show up here, so dropping has to run on past the
    // end of the cut line instead of stopping at the bound.
    QCOMPARE(_device->readLine(), QByteArray("$GPGGA,1*00\n"));
}

// Supplies the application object that socket notifications need, without a display. The include
// below it holds the meta-object code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(UdpIODeviceTest)
#include "UdpIODeviceTest.moc"
