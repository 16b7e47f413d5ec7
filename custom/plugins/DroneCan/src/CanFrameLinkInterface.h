#pragma once

struct CanFrame;

// The CAN driver a DroneCAN node hands its frames to.
class CanFrameLinkInterface
{
public:
    virtual ~CanFrameLinkInterface() = default;

    /// 0 when sent, a negative number when the frame was not sent.
    virtual int writeCanFrame(const CanFrame *frame) = 0;
};
