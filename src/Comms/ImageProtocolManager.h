#pragma once

#include "ZvtMAVLink.h"

#include <QtCore/QBitArray>
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtGui/QImage>

// Receives the images a vehicle sends over MAVLink (DATA_TRANSMISSION_HANDSHAKE, then numbered
// ENCAPSULATED_DATA packets), assembles and decodes them.
class ImageProtocolManager : public QObject
{
    Q_OBJECT

public:
    explicit ImageProtocolManager(QObject *parent = nullptr);

    uint32_t flowImageIndex() const { return _flowImageIndex; }

public slots:
    void mavlinkMessageReceived(const mavlink_message_t &message);

signals:
    void imageReady(const QImage &image);
    void flowImageIndexChanged(uint32_t index);

private:
    void _handleHandshake(const mavlink_message_t &message);
    void _handleData(const mavlink_message_t &message);
    QImage _getImage();

    mavlink_data_transmission_handshake_t _imageHandshake = {};
    QByteArray _imageBytes;
    QBitArray _packetsReceived; ///< one bit per announced packet: a repeated packet counts once
    uint32_t _flowImageIndex = 0;
};
