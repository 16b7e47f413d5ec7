#pragma once

#include "RTCMMessage.h"

// Reference-station position with antenna height; the height is not read.
class RTCMMessage1006 : public RTCMMessage
{
public:
    int messageId() const override { return 1006; }
    bool decode(const QByteArray &frame) override { return _decodeStationPosition(frame); }
};
