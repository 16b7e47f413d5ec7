// MAVLink FTP replies into the vehicle's FTP manager in the middle of a download, a listing or an upload.
#include "FTPManager.h"
#include "FuzzInput.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "VehicleTestSupport.h"
#include "ZvtFuzz.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cstring>

namespace {

/// The number the next reply carries: the last request's plus one, as a vehicle answers.
uint16_t nextReplyNumber(VehicleTestPeer *peer)
{
    (void)peer->sync(2000);
    const QList<mavlink_message_t> requests = peer->received(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL);
    peer->clearReceived();
    static uint16_t s_last = 0;
    if (!requests.isEmpty()) {
        mavlink_file_transfer_protocol_t frame;
        mavlink_msg_file_transfer_protocol_decode(&requests.last(), &frame);
        std::memcpy(&s_last, frame.payload, sizeof(s_last));
    }
    return uint16_t(s_last + 1);
}

void start(FTPManager *ftp, uint8_t which)
{
    switch (which % 4) {
    case 0:
        (void)ftp->download(1, QStringLiteral("mftp://[;comp=1]/fs/microsd/params.bin"), ZvtFuzz::filePath(QString()));
        break;
    case 1:
        (void)ftp->listDirectory(1, QStringLiteral("/fs/microsd"));
        break;
    case 2:
        (void)ftp->upload(1, QStringLiteral("/fs/microsd/up.bin"),
                          ZvtFuzz::writeFile(QStringLiteral("up.bin"), QByteArrayLiteral("0123456789")));
        break;
    default:
        (void)ftp->calcFileCRC32(1, QStringLiteral("/fs/microsd/params.bin"));
        break;
    }
}

} // namespace

// The first byte picks the operation; then records: a flags byte (bit 0: keep the input's sequence number),
// the length of the FTP payload, the payload (from its sequence number on).
static void feed(VehicleFuzzRig &rig, Vehicle *vehicle, FuzzInput &input)
{
    FTPManager *ftp = vehicle->ftpManager();
    const uint8_t operation = input.u8();
    // What the last input left running is cancelled, or runs out on its (shortened) time-outs.
    ftp->cancelDownload();
    ftp->cancelUpload();
    ftp->cancelListDirectory();
    QElapsedTimer timer;
    timer.start();
    while (ftp->busy() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    start(ftp, operation);
    while (!input.atEnd() && ftp->busy()) {
        const uint8_t flags = input.u8();
        QByteArray reply = input.bytes(input.u8());
        if (!(flags & 1)) {
            const uint16_t number = nextReplyNumber(rig.peer());
            reply = QByteArray(reinterpret_cast<const char *>(&number), 2) + reply.mid(2);
        }
        // target network, system and component, then the FTP payload.
        const QByteArray frame = QByteArray(1, '\0') + QByteArray(1, char(MAVLinkProtocol::getSystemId()))
                                 + QByteArray(1, char(MAVLinkProtocol::getComponentId())) + reply;
        rig.deliver(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, 1, frame);
        ZvtFuzz::processEvents();
    }
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
