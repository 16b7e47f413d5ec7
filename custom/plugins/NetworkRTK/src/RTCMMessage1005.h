#pragma once

#include "RTCMMessage.h"

// Stationary reference-station position (ECEF X, Y, Z).
class RTCMMessage1005 : public RTCMMessage
{
public:
    int messageId() const override { return 1005; }
    bool decode(const QByteArray &frame) override { return _decodeStationPosition(frame); }
};
