/*
 * Feeds MAVLink image messages straight into an ImageProtocolManager and watches its signals; no
 * link or parser takes part. A handshake announces size, dimensions, type and packet count, data
 * packets then fill the image by sequence number, and imageReady fires once the last hole is
 * closed. Each test makes its own manager, so what matters is the order of messages inside a test:
 * the handshake has to come before its data. Expected warnings are registered before the message
 * that triggers them, and one that never comes fails the test.
 */
#include "ImageProtocolManager.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Images sent as DATA_TRANSMISSION_HANDSHAKE + ENCAPSULATED_DATA messages packed by the MAVLink library.
class ImageProtocolManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void pngImage();
    void rawImage();
    void packets_data();
    void packets();
    void secondHandshakeDropsImage();
    void unsupportedTypeStillCounts();

private:
    static mavlink_message_t _handshake(uint32_t size, uint16_t width, uint16_t height, uint16_t packets, uint8_t type,
                                        uint8_t payload);
    static mavlink_message_t _data(uint16_t seqnr, const QByteArray &bytes);
    static QList<mavlink_message_t> _split(const QByteArray &image, int payload);
};

// The parameters are not in the order of the library call: size comes first here and type fifth,
// while the message takes type before size.
mavlink_message_t ImageProtocolManagerTest::_handshake(uint32_t size, uint16_t width, uint16_t height, uint16_t packets,
                                                       uint8_t type, uint8_t payload)
{
    mavlink_message_t message;
    mavlink_msg_data_transmission_handshake_pack_chan(1, 1, MAVLINK_COMM_6, &message, type, size, width, height, packets,
                                                      payload, 0);
    return message;
}

mavlink_message_t ImageProtocolManagerTest::_data(uint16_t seqnr, const QByteArray &bytes)
{
    // The library copies the whole 253-byte field whatever the image needs, so shorter data is
    // padded with zeros and longer data is cut.
    uint8_t field[253] = {};
    memcpy(field, bytes.constData(), qMin<qsizetype>(bytes.size(), sizeof(field)));
    mavlink_message_t message;
    mavlink_msg_encapsulated_data_pack_chan(1, 1, MAVLINK_COMM_6, &message, seqnr, field);
    return message;
}

QList<mavlink_message_t> ImageProtocolManagerTest::_split(const QByteArray &image, int payload)
{
    QList<mavlink_message_t> result;
    // Sequence numbers count packets, not bytes, and the last packet may be short: 100 bytes with
    // payload 40 give offsets 0, 40 and 80 as packets 0, 1 and 2, the last with 20 bytes. An empty
    // image gives no packets.
    for (int offset = 0, seq = 0; offset < image.size(); offset += payload, seq++) {
        result << _data(seq, image.mid(offset, payload));
    }
    return result;
}

void ImageProtocolManagerTest::pngImage()
{
    QImage source(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); y++) {
        for (int x = 0; x < source.width(); x++) {
            // Each pixel gets its own colour, so data put in the wrong place shows up in the
            // comparison below. PNG is lossless, which allows an exact match.
            source.setPixel(x, y, qRgb(x * 30, y * 50, 99));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "PNG"));
    const int payload = 40;
    const QList<mavlink_message_t> packets = _split(png, payload);
    QVERIFY(packets.size() > 2);

    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    QSignalSpy index(&manager, &ImageProtocolManager::flowImageIndexChanged);
    manager.mavlinkMessageReceived(_handshake(png.size(), 7, 5, packets.size(), 5, payload));
    // Out of order, with a repeat of the first packet that must not complete the image early.
    for (int i = packets.size() - 1; i >= 1; i--) {
        // Sent twice, so the number of messages reaches the announced count while packet 0 is
        // still lacking: with 3 packets, 2, 2, 1, 1 are already four. A manager that merely
        // counted messages would announce the image too soon.
        manager.mavlinkMessageReceived(packets[i]);
        manager.mavlinkMessageReceived(packets[i]);
    }
    QCOMPARE(ready.count(), 0);
    manager.mavlinkMessageReceived(packets[0]);
    QCOMPARE(ready.count(), 1);
    const QImage image = ready[0][0].value<QImage>();
    QCOMPARE(image.size(), QSize(7, 5));
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), source);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index[0][0].toUInt(), 1u);
    QCOMPARE(manager.flowImageIndex(), 1u);
}

void ImageProtocolManagerTest::rawImage()
{
    // The length is given because the first byte is zero, where a plain C string would end.
    const QByteArray pixels("\x00\x10\x20\x30\x40\x50\x60\xff", 8);
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    manager.mavlinkMessageReceived(_handshake(8, 4, 2, 1, 2, 8));
    manager.mavlinkMessageReceived(_data(0, pixels));
    QCOMPARE(ready.count(), 1);
    const QImage image = ready[0][0].value<QImage>();
    QCOMPARE(image.size(), QSize(4, 2));
    QCOMPARE(qGray(image.pixel(1, 0)), 0x10);
    // Rows follow each other without padding: pixel (3, 1) is byte 1 * 4 + 3 = 7, the last one.
    QCOMPARE(qGray(image.pixel(3, 1)), 0xff);
}

void ImageProtocolManagerTest::packets_data()
{
    // Handshake size 1000, payload 253, 4 packets; the sequence numbers sent and whether the image completes.
    QTest::addColumn<QList<int>>("seqnrs");
    QTest::addColumn<int>("images");

    // Packets start at bytes 0, 253, 506 and 759, the last one filling 241 bytes up to 1000.
    // Number 4 would start at 1012, past the end, and is refused without counting towards the
    // image.
    QTest::newRow("four packets") << QList<int>{0, 1, 2, 3} << 1;
    QTest::newRow("duplicates do not fill holes") << QList<int>{0, 0, 1, 1} << 0;
    QTest::newRow("past the announced size") << QList<int>{0, 1, 2, 4} << 0;
    QTest::newRow("far past the announced size") << QList<int>{0, 1, 2, 65535} << 0;
    QTest::newRow("late packets complete it") << QList<int>{3, 4, 2, 2, 1, 0} << 1;
}

void ImageProtocolManagerTest::packets()
{
    QFETCH(QList<int>, seqnrs);
    QFETCH(int, images);

    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    manager.mavlinkMessageReceived(_handshake(1000, 10, 10, 4, 0, 253));
    // Data after a finished image causes this warning. Forbidding it shows that no row completes
    // before its last packet.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no prior")));
    for (const int seqnr : seqnrs) {
        if (seqnr >= 4) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("seqnr is past end of image size")));
        }
        manager.mavlinkMessageReceived(_data(seqnr, QByteArray(253, 'x')));
    }
    if (images) {
        // Not a real JPEG: decoding fails, the image is null but still announced.
        QCOMPARE(ready.count(), 1);
    } else {
        QCOMPARE(ready.count(), 0);
    }
}

void ImageProtocolManagerTest::secondHandshakeDropsImage()
{
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    manager.mavlinkMessageReceived(_handshake(16, 4, 4, 2, 2, 8));
    manager.mavlinkMessageReceived(_data(0, QByteArray(8, '\x01')));
    QTest::ignoreMessage(QtWarningMsg, "DATA_TRANSMISSION_HANDSHAKE: Previous image transmission incomplete.");
    manager.mavlinkMessageReceived(_handshake(16, 4, 4, 2, 2, 8));
    // Packet 0 of the dropped image must not count here, or this packet would complete the new
    // one.
    manager.mavlinkMessageReceived(_data(1, QByteArray(8, '\x02')));
    QCOMPARE(ready.count(), 0);
    manager.mavlinkMessageReceived(_data(0, QByteArray(8, '\x03')));
    QCOMPARE(ready.count(), 1);
    const QImage image = ready[0][0].value<QImage>();
    QCOMPARE(qGray(image.pixel(0, 0)), 3);
    // Pixel (0, 3) is byte 12 and so comes from packet 1, while pixel (0, 0) shows the 3 of the
    // new packet 0 and not the old 1.
    QCOMPARE(qGray(image.pixel(0, 3)), 2);

    // The finished image also ends its handshake, so further data has nothing to belong to.
    QTest::ignoreMessage(QtWarningMsg, "ENCAPSULATED_DATA: received with no prior DATA_TRANSMISSION_HANDSHAKE.");
    manager.mavlinkMessageReceived(_data(0, QByteArray(8, '\x03')));
}

void ImageProtocolManagerTest::unsupportedTypeStillCounts()
{
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    QSignalSpy index(&manager, &ImageProtocolManager::flowImageIndexChanged);
    manager.mavlinkMessageReceived(_handshake(4, 2, 2, 1, 9, 4));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unsupported image type: 9")));
    manager.mavlinkMessageReceived(_data(0, QByteArray(4, 'x')));
    // The image is announced and counted although it is null, so receivers of imageReady have to
    // check for that.
    QCOMPARE(ready.count(), 1);
    QVERIFY(ready[0][0].value<QImage>().isNull());
    QCOMPARE(index[0][0].toUInt(), 1u);
}

// QImage works without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(ImageProtocolManagerTest)
#include "ImageProtocolManagerTest.moc"
