/*
 * Rebuilds an image from numbered packets and decodes it to a QImage. A handshake resets the
 * buffer and the bit map and sets the packet count; each accepted data packet is then copied to
 * the place its sequence number gives, in whatever order they come. _imageHandshake.packets serves
 * as the countdown of packets still to come, and zero also means that no transfer is under way.
 * When the countdown reaches zero, the image is decoded and emitted and the index goes up.
 */
#include "ImageProtocolManager.h"

#include "ZvtLoggingCategory.h"

#include <cstring>

ZVT_LOGGING_CATEGORY(ImageProtocolManagerLog, "zvt.mavlink.imageprotocolmanager")

namespace {

constexpr uint8_t kImageTypeRaw8U = 2;    // MAVLINK_DATA_STREAM_IMG_RAW8U
constexpr uint8_t kImageTypeRaw32U = 3;   // MAVLINK_DATA_STREAM_IMG_RAW32U
constexpr uint8_t kLastImageType = 5;     // MAVLINK_DATA_STREAM_IMG_PNG
constexpr int kDataFieldLength = 253;

} // namespace

ImageProtocolManager::ImageProtocolManager(QObject *parent)
    : QObject(parent)
{
}

void ImageProtocolManager::mavlinkMessageReceived(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_DATA_TRANSMISSION_HANDSHAKE:
        _handleHandshake(message);
        break;
    case MAVLINK_MSG_ID_ENCAPSULATED_DATA:
        _handleData(message);
        break;
    default:
        break;
    }
}

void ImageProtocolManager::_handleHandshake(const mavlink_message_t &message)
{
    // A count above zero means packets of the last image never came; that image is dropped and the
    // new one takes over.
    if (_imageHandshake.packets > 0) {
        qCWarning(ImageProtocolManagerLog) << "DATA_TRANSMISSION_HANDSHAKE: Previous image transmission incomplete.";
    }
    _imageBytes.clear();
    mavlink_msg_data_transmission_handshake_decode(&message, &_imageHandshake);
    _packetsReceived = QBitArray(_imageHandshake.packets);
    qCDebug(ImageProtocolManagerLog) << QStringLiteral("DATA_TRANSMISSION_HANDSHAKE: type(%1) width(%2) height (%3)")
                                            .arg(_imageHandshake.type)
                                            .arg(_imageHandshake.width)
                                            .arg(_imageHandshake.height);
}

void ImageProtocolManager::_handleData(const mavlink_message_t &message)
{
    if (_imageHandshake.packets == 0) {
        qCWarning(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: received with no prior DATA_TRANSMISSION_HANDSHAKE.";
        return;
    }

    mavlink_encapsulated_data_t data;
    mavlink_msg_encapsulated_data_decode(&message, &data);

    const uint32_t payload = _imageHandshake.payload;
    // With a payload of 253, packet 3 starts at 3 * 253 = 759. The product fits easily: at most
    // 255 * 65535 = 16711425.
    const uint32_t offset = payload * data.seqnr;
    if (offset >= _imageHandshake.size) {
        qCWarning(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: seqnr is past end of image size. seqnr:" << data.seqnr
                                           << "_imageHandshake.size:" << _imageHandshake.size;
        return;
    }
    // Keeps testBit() and setBit() in range: with 4 packets announced, 0 to 3 are accepted.
    if (data.seqnr >= _packetsReceived.size()) {
        qCWarning(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: seqnr is past the announced packet count. seqnr:"
                                           << data.seqnr << "packets announced:" << _packetsReceived.size();
        return;
    }
    // A repeat would lower the countdown twice and finish the image with a packet still missing.
    if (_packetsReceived.testBit(data.seqnr)) {
        qCDebug(ImageProtocolManagerLog) << "ENCAPSULATED_DATA: repeated packet ignored. seqnr:" << data.seqnr;
        return;
    }

    const qsizetype end = static_cast<qsizetype>(offset) + static_cast<qsizetype>(payload);
    // Grows to the end of the highest packet so far, so a packet that overtakes others leaves
    // zeros where they belong. The last packet counts in full: size 1000 with payload 253 makes 4
    // packets and 1012 bytes.
    if (_imageBytes.size() < end) {
        _imageBytes.resize(end, '\0');
    }
    // The data field holds 253 bytes, though payload can announce up to 255; the two extra bytes
    // are then zeroed.
    const uint32_t copied = qMin<uint32_t>(payload, kDataFieldLength);
    memcpy(_imageBytes.data() + offset, data.data, copied);
    if (copied < payload) {
        memset(_imageBytes.data() + offset + copied, 0, payload - copied);
    }

    _packetsReceived.setBit(data.seqnr);
    _imageHandshake.packets--;
    if (_imageHandshake.packets == 0) {
        // The signal goes out and the index advances even when decoding failed; the image is null
        // then.
        const QImage image = _getImage();
        emit imageReady(image);
        _flowImageIndex++;
        emit flowImageIndexChanged(_flowImageIndex);
    }
}

QImage ImageProtocolManager::_getImage()
{
    if (_imageBytes.isEmpty()) {
        qCWarning(ImageProtocolManagerLog) << Q_FUNC_INFO << "Called when no image available";
        return QImage();
    }
    if (_imageHandshake.packets > 0) {
        qCWarning(ImageProtocolManagerLog) << Q_FUNC_INFO << "Called when image is imcomplete. _imageHandshake.packets:"
                                           << _imageHandshake.packets;
        return QImage();
    }
    if (_imageHandshake.type > kLastImageType) {
        qCWarning(ImageProtocolManagerLog) << Q_FUNC_INFO << "Unsupported image type:" << _imageHandshake.type;
        return QImage();
    }

    QImage image;
    // Raw pixels carry no header, so a binary PGM header is put in front for Qt to decode: an
    // image of 64 by 48 gets the size line "64 48", and 255 as the largest grey value.
    if (_imageHandshake.type == kImageTypeRaw8U || _imageHandshake.type == kImageTypeRaw32U) {
        const QByteArray pgm = QStringLiteral("P5\n%1 %2\n255\n").arg(_imageHandshake.width).arg(_imageHandshake.height).toLatin1()
                               + _imageBytes;
        if (!image.loadFromData(pgm, "PGM")) {
            qCWarning(ImageProtocolManagerLog) << Q_FUNC_INFO << "IMG_RAW8U QImage::loadFromData failed";
            return QImage();
        }
    } else if (!image.loadFromData(_imageBytes)) {
        qCWarning(ImageProtocolManagerLog) << Q_FUNC_INFO << "Known header QImage::loadFromData failed";
        return QImage();
    }
    return image;
}
