// An ADS-B receiver's SBS-1 text feed, over TCP on 127.0.0.1 into the station's feed client and on into the
// traffic list, as when the operator switches the feed on.
#include "ADSBTCPLink.h"
#include "ADSBVehicleManager.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QMetaObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

QTcpServer *s_server = nullptr;
QTcpSocket *s_feed = nullptr;
ADSBTCPLink *s_link = nullptr;
bool s_endSeen = false;

// The line after every input: its aircraft marks that the client has read the input through.
constexpr quint32 kEndAddress = 0xFFFFFE;
const QByteArray kEndLine = "\nMSG,1,1,1,FFFFFE,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,ENDOFIN\r\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    s_server = new QTcpServer;
    if (!s_server->listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    s_link = new ADSBTCPLink(QHostAddress::LocalHost, s_server->serverPort());
    QObject::connect(s_link, &ADSBTCPLink::adsbVehicleUpdate, [](const ADSB::VehicleInfo_t &info) {
        if (info.icaoAddress == kEndAddress) {
            s_endSeen = true;
        } else {
            ADSBVehicleManager::instance()->adsbVehicleUpdate(info);
        }
    });
    (void)s_link->connectToFeed();
    if (ZvtFuzz::waitFor([]() { return s_server->hasPendingConnections(); })) {
        s_feed = s_server->nextPendingConnection();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_feed) {
        return 0;
    }
    s_endSeen = false;
    (void)s_feed->write(reinterpret_cast<const char *>(data), qint64(size));
    (void)s_feed->write(kEndLine);
    // The client parses its queue on a 50 ms tick; the drain is run here as that tick would.
    (void)ZvtFuzz::waitFor([]() {
        (void)QMetaObject::invokeMethod(s_link, "_processLines", Qt::DirectConnection);
        return s_endSeen;
    });
    ZvtFuzz::processEvents();
    return 0;
}
