#pragma once

#include "FakeGnssReceiver.h"

namespace ZvtTest {

// A Femtomes receiver: "<… OK" replies to text commands, binary logs and GGA.
class FakeFemtoReceiver : public FakeGnssReceiver
{
public:
    struct Position
    {
        quint64 timeUtcUs = 1700000000123456ULL;
        qint32 latitude = 475000000;  // 1e-7 degrees
        qint32 longitude = 85000000;
        qint32 altitudeMslMm = 452000;
        qint32 altitudeEllipsoidMm = 500000;
        float eph = 0.02f;
        float epv = 0.03f;
        float speed = 1.5f;
        float headingDeg = 200.0f;
        quint8 fixType = 6;
        quint8 velValid = 1;
        quint8 satellites = 23;
        quint8 headingType = 6;
    };

    /// Finding the receiver (both replies), then the survey-in base start or the navigation logs.
    void scriptConfigure(bool base);
    void expectCommand(const QByteArray &command, const QByteArray &reply);

    static QByteArray positionLog(const Position &position, int headerLength = 28);
    /// A satellite status log announcing announced satellites with blocks for held of them.
    static QByteArray satelliteLog(quint32 announced, int held);
};

} // namespace ZvtTest
