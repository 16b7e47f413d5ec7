/*
 * Scripts the receiver's side of an Ashtech dialogue as a queue of expected commands and their
 * replies. scriptConfigure queues the rate search, the identification and the output setup;
 * expectRtcmOutput adds the RTCM messages. The base class compares written bytes with the queue in
 * order, so the order of calls here is the order the driver must write in.
 */
#include "FakeAshtechReceiver.h"

#include "GnssFamilyFrames.h"

namespace ZvtTest {

using namespace GnssFrames;

QByteArray FakeAshtechReceiver::ack()
{
    return nmea("PASHR,ACK");
}

QByteArray FakeAshtechReceiver::prtReply(char port)
{
    return nmea(QByteArray("PASHR,PRT,") + port + ",9");
}

QByteArray FakeAshtechReceiver::ridReply(const QByteArray &receiverType)
{
    return nmea("PASHR,RID," + receiverType + ",30,V1.2,SO,_,W");
}

void FakeAshtechReceiver::expectAcked(const QByteArray &command)
{
    // Rate 0 makes the reply independent of the baud rate; the trimmed command is the label in a
    // failure text.
    expect(command, ack(), 0, QString::fromLatin1(command.trimmed()));
}

void FakeAshtechReceiver::scriptConfigure(int rate, char port, const QByteArray &receiverType, bool dualAntenna,
                                          bool rateGiven)
{
    static const int candidates[] = {9600, 38400, 19200, 57600, 115200};
    for (const int candidate : candidates) {
        if (rateGiven || candidate == rate) {
            expect("$PASHQ,PRT\r\n", prtReply(port), rate, QStringLiteral("PRT at %1").arg(rate));
            break;
        }
        // Both queries name the true rate as reply rate, so at another rate they are consumed
        // unanswered: for 19200 the script holds two at 9600, two at 38400, then one that is
        // answered.
        for (int attempt = 0; attempt < 2; attempt++) {
            expect("$PASHQ,PRT\r\n", prtReply(port), rate, QStringLiteral("PRT at %1").arg(candidate));
        }
    }
    if (rate != 115200) {
        // The empty reply leaves this command unanswered; the next PRT is answered only once the
        // driver has switched to 115200 itself.
        expect(QByteArray("$PASHS,SPD,") + port + ",9\r\n", {}, 0, QStringLiteral("SPD"));
        expect("$PASHQ,PRT\r\n", prtReply(port), 115200, QStringLiteral("PRT at 115200"));
    }
    expect("$PASHQ,RID\r\n", ridReply(receiverType), 0, QStringLiteral("RID"));
    expectAcked("$PASHS,POP,20\r\n");
    expectAcked(dualAntenna ? "$PASHS,SNS,DUO,2\r\n" : "$PASHS,SNS,SOL\r\n");
    for (const char *format : {"$PASHS,NME,ALL,%1,OFF\r\n", "$PASHS,ATM,ALL,%1,OFF\r\n", "$PASHS,OUT,%1,ON\r\n",
                               "$PASHS,NME,ZDA,%1,ON,3\r\n", "$PASHS,NME,GST,%1,ON,3\r\n",
                               "$PASHS,NME,POS,%1,ON,0.05\r\n", "$PASHS,NME,GSV,%1,ON,1\r\n"}) {
        expectAcked(QString::fromLatin1(format).arg(QLatin1Char(port)).toLatin1());
    }
    if (dualAntenna) {
        expectAcked(QByteArray("$PASHS,NME,HDT,") + port + ",ON,0.05\r\n");
    }
}

void FakeAshtechReceiver::expectRtcmOutput(char port, bool withPosition)
{
    if (withPosition) {
        expectAcked(QByteArray("$PASHS,NME,POS,") + port + ",ON,0.2\r\n");
    }
    for (const char *message : {"1074", "1084", "1094", "1114", "1124", "1006"}) {
        expectAcked(QByteArray("$PASHS,RT3,") + message + "," + port + ",ON,1\r\n");
    }
    expectAcked(QByteArray("$PASHS,RT3,1033,") + port + ",ON,31\r\n");
    expectAcked(QByteArray("$PASHS,RT3,1013,") + port + ",ON,1\r\n");
    expectAcked(QByteArray("$PASHS,RT3,1029,") + port + ",ON,1\r\n");
    expectAcked(QByteArray("$PASHS,RT3,1230,") + port + ",ON\r\n");
    // Moving these into the first loop would change the expected order and fail the match.
    for (const char *message : {"1005", "1077", "1087"}) {
        expectAcked(QByteArray("$PASHS,RT3,") + message + "," + port + ",ON,1\r\n");
    }
}

} // namespace ZvtTest
