#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QObject>

#include <cstdint>

// Sends each RTCM 3 message of the base receiver to every vehicle as GPS_RTCM_DATA, cut into 180-byte fragments
// when it does not fit one message; a fragmented message whose last fragment is full ends with an empty one.
class RTCMMavlink : public QObject
{
    Q_OBJECT

public:
    explicit RTCMMavlink(QObject *parent = nullptr);

    static constexpr int kFragmentBytes = 180;
    /// Two bits number the fragments of one message.
    static constexpr int kMaxFragments = 4;

public slots:
    /// One complete RTCM 3 frame.
    void RTCMDataUpdate(QByteArrayView message);

private:
    void _sendToVehicles(uint8_t flags, QByteArrayView data);

    uint8_t _sequenceId = 0;
};
