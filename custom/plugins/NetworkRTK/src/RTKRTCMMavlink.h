#pragma once

#include "RTCMMavlink.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>

// The forwarder of one NTRIP mount: the core's GPS_RTCM_DATA wire behaviour with a sequence counter of its own,
// and the incoming rate printed to standard output about once a second.
class RTKRTCMMavlink : public RTCMMavlink
{
    Q_OBJECT

public:
    explicit RTKRTCMMavlink(QObject *parent = nullptr);

    static constexpr int kBandwidthPrintMs = 1000;

public slots:
    /// One complete RTCM 3 frame.
    void RTCMDataUpdate(const QByteArray &message);

private:
    QElapsedTimer _bandwidthClock;
    int _byteCount = 0;
};
