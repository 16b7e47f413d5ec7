/*
 * Plays a receiver's side of a configuration dialogue and builds SBF blocks with chosen field
 * values. scriptConfigure queues the exchanges through expectCommand and the base class's expect,
 * in the order the driver must write them. The static builders do not touch the script: they fill
 * a zeroed buffer at offsets counted from the start of the block and leave sync, CRC, ID and
 * length to sbfBlock.
 */
#include "FakeSeptentrioReceiver.h"

#include "GnssFamilyFrames.h"

namespace ZvtTest {

using namespace GnssFrames;

// The reply ends in the prompt of _port, which scriptConfigure sets. With COM2, "sr3i, all, 0.2\n"
// is answered by "$R: sr3i, all, 0.2\r\n  done\r\nCOM2>"; the newline is trimmed from the echo and
// the label but stays in the bytes the driver must write.
void FakeSeptentrioReceiver::expectCommand(const QByteArray &command, bool replied)
{
    QByteArray reply;
    if (replied) {
        reply = "$R: " + command.trimmed() + "\r\n  done\r\n" + _port + ">";
    }
    expect(command, reply, 0, QString::fromLatin1(command.trimmed()));
}

void FakeSeptentrioReceiver::scriptConfigure(const QByteArray &port, bool base, const QByteArray &fixedPosition)
{
    // Must come before the expectCommand calls, since each builds its reply from _port at once.
    _port = port;
    expect("SSSSSSSSSS\n", {}, 0, QStringLiteral("wake-up"));
    expect("\n\r", port + ">", 0, QStringLiteral("prompt"));
    expectCommand("setDataInOut, " + port + ", Auto, RTCMv3+SBF\n");
    expectCommand("sr3o, " + port + ", +MSM4+MSM7\n");
    expectCommand("sr3i, all, 0.2\n");
    if (!base) {
        return;
    }
    if (fixedPosition.isEmpty()) {
        expectCommand("setPVTMode, Static, All, auto\n");
    } else {
        expectCommand("setStaticPosGeodetic, Geodetic1, " + fixedPosition + ", WGS84\n");
        expectCommand("setAntennaOffset, Main, 0.000000, 0.000000, 0.000000\n");
        expectCommand("setReceiverDynamics, Low, Static\n");
        expectCommand("setPVTMode, Static, , Geodetic1\n");
    }
    expectCommand("setSBFOutput, Stream10, " + port + ", +PVTGeodetic, msec500\n");
}

QByteArray FakeSeptentrioReceiver::pvtGeodetic(const Pvt &pvt)
{
    // The buffer's size becomes the block's length field, and bytes not set below stay zero.
    QByteArray b(96, '\0');
    put<uint32_t>(b, 8, pvt.towMs);
    put<uint16_t>(b, 12, pvt.week);
    b[14] = char(pvt.mode);
    b[15] = char(pvt.error);
    put<double>(b, 16, pvt.latitudeRad);
    put<double>(b, 24, pvt.longitudeRad);
    put<double>(b, 32, pvt.height);
    put<float>(b, 40, pvt.undulation);
    put<float>(b, 44, pvt.vn);
    put<float>(b, 48, pvt.ve);
    put<float>(b, 52, pvt.vu);
    put<float>(b, 56, pvt.cog);
    b[74] = char(pvt.satellites);
    put<uint16_t>(b, 90, pvt.hAccuracy);
    put<uint16_t>(b, 92, pvt.vAccuracy);
    // Revision 2 goes into the ID's top three bits: 4007 | (2 << 13) = 20391.
    return sbfBlock(4007, b, 2);
}

QByteArray FakeSeptentrioReceiver::dop(uint16_t hdop, uint16_t vdop)
{
    QByteArray b(32, '\0');
    put<uint16_t>(b, 20, hdop);
    put<uint16_t>(b, 22, vdop);
    return sbfBlock(4001, b);
}

QByteArray FakeSeptentrioReceiver::velCovGeodetic(float vnvn, float veve, float vuvu)
{
    QByteArray b(48, '\0');
    put<float>(b, 16, vnvn);
    put<float>(b, 20, veve);
    put<float>(b, 24, vuvu);
    return sbfBlock(5908, b);
}

QByteArray FakeSeptentrioReceiver::attEuler(uint8_t error, float headingDeg)
{
    QByteArray b(44, '\0');
    b[15] = char(error);
    put<float>(b, 20, headingDeg);
    return sbfBlock(5938, b);
}

QByteArray FakeSeptentrioReceiver::attCovEuler(uint8_t error, float covHeadHead)
{
    QByteArray b(44, '\0');
    b[15] = char(error);
    put<float>(b, 16, covHeadHead);
    return sbfBlock(5939, b);
}

} // namespace ZvtTest
