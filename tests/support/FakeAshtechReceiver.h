#pragma once

#include "FakeGnssReceiver.h"

namespace ZvtTest {

// An Ashtech/Trimble receiver: "$PASHR" replies to "$PASHQ" queries and "$PASHS" commands, then NMEA.
class FakeAshtechReceiver : public FakeGnssReceiver
{
public:
    /// The configuration as the driver runs it with automatic rate detection against a receiver heard only at
    /// rate on port letter port, of type receiverType ("MB2" runs the base path); dualAntenna adds the heading
    /// commands (a navigation MB2); rateGiven: the driver is told the rate and asks only at it.
    void scriptConfigure(int rate = 115200, char port = 'A', const QByteArray &receiverType = "MB2",
                         bool dualAntenna = false, bool rateGiven = false);
    /// A command answered with "$PASHR,ACK".
    void expectAcked(const QByteArray &command);
    /// The RTCM output commands for port (from the position row when withPosition).
    void expectRtcmOutput(char port, bool withPosition);

    static QByteArray ack();
    static QByteArray prtReply(char port);
    static QByteArray ridReply(const QByteArray &receiverType);
};

} // namespace ZvtTest
