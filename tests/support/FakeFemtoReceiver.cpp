/*
 * Scripts the text commands of a Femtomes dialogue and builds binary logs. expectCommand queues a
 * command with its reply for the base class, which matches them in call order, while positionLog
 * and satelliteLog queue nothing and just return framed bytes for the caller to feed.
 */
#include "FakeFemtoReceiver.h"

#include "GnssFamilyFrames.h"

namespace ZvtTest {

using namespace GnssFrames;

void FakeFemtoReceiver::expectCommand(const QByteArray &command, const QByteArray &reply)
{
    // An empty reply stays empty instead of becoming a bare line end, so the command goes
    // unanswered.
    expect(command, reply.isEmpty() ? QByteArray() : reply + "\r\n", 0, QString::fromLatin1(command.trimmed()));
}

void FakeFemtoReceiver::scriptConfigure(bool base)
{
    expectCommand("UNLOGALL THISPORT\r\n", "<UNLOGALL OK");
    expectCommand("VERSION\r\n", "<VERSION OK\r\n#VERSION,FEMTO,1.0");
    if (base) {
        expectCommand("POSAVE ON \r\n", "<POSAVE OK");
        expectCommand("LOG GPGGA 1 \r\n", "<LOG OK");
        return;
    }
    expectCommand("LOG UAVGPSB 0.1\r\n", "<LOG OK");
    expectCommand("LOG UAVGPSB 0.05\r\n", "<LOG OK");
    expectCommand("LOG UAVSTATUSB 1\r\n", "<LOG OK");
}

QByteArray FakeFemtoReceiver::positionLog(const Position &p, int headerLength)
{
    // Offsets not written below, such as 24 to 31, stay zero.
    QByteArray b(88, '\0');
    put<quint64>(b, 0, p.timeUtcUs);
    put<qint32>(b, 8, p.latitude);
    put<qint32>(b, 12, p.longitude);
    put<qint32>(b, 16, p.altitudeMslMm);
    put<qint32>(b, 20, p.altitudeEllipsoidMm);
    put<float>(b, 32, p.eph);
    put<float>(b, 36, p.epv);
    put<float>(b, 56, p.speed);
    put<float>(b, 80, p.headingDeg);
    b[84] = char(p.fixType);
    b[85] = char(p.velValid);
    b[86] = char(p.satellites);
    b[87] = char(p.headingType);
    return femtoFrame(8001, b, headerLength);
}

QByteArray FakeFemtoReceiver::satelliteLog(quint32 announced, int held)
{
    // The length follows held alone, so announced can exceed the blocks present: announced 5 with
    // held 2 gives 56 bytes, with blocks at 40 and 48.
    QByteArray b(40 + 8 * held, '\0');
    put<quint32>(b, 36, announced);
    for (int i = 0; i < held; i++) {
        b[40 + 8 * i] = char(i + 1);
        b[40 + 8 * i + 1] = char(i + 101);
        b[40 + 8 * i + 2] = char(30 + i);
        b[40 + 8 * i + 3] = char(10 + i);
        b[40 + 8 * i + 4] = char(20 + i);
    }
    return femtoFrame(8017, b);
}

} // namespace ZvtTest
