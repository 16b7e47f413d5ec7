/*
 * Counts the bytes of incoming RTCM frames, prints their rate from time to time and passes each
 * frame on to the base class.
 */
#include "RTKRTCMMavlink.h"

#include "ZvtTimerScale.h"

#include <cstdio>

RTKRTCMMavlink::RTKRTCMMavlink(QObject *parent)
    : RTCMMavlink(parent)
{
    _bandwidthClock.start();
}

void RTKRTCMMavlink::RTCMDataUpdate(const QByteArray &message)
{
    _byteCount += int(message.size());
    const qint64 elapsed = _bandwidthClock.elapsed();
    if (elapsed > ZvtTimerScale::ms(qint64(kBandwidthPrintMs))) {
        // 4096 bytes in 2000 ms print as 2.00, as a kB is 1024 bytes here.
        const float rate = float(_byteCount) / float(elapsed) * 1000.0f / 1024.0f;
        std::printf("RTCM bandwidth: %.2f kB/s\n", double(rate));
        std::fflush(stdout);
        _bandwidthClock.restart();
        _byteCount = 0;
    }
    RTCMMavlink::RTCMDataUpdate(message);
}
