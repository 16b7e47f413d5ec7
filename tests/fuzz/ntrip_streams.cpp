// An NTRIP caster's answers over TCP on 127.0.0.1: the source table the caster list reads, and a mount point's
// stream (status line, then RTCM 3) into the stream connection's worker thread, as the network RTK reads them.
#include "FuzzInput.h"
#include "NtripConnect.h"
#include "NtripSourceTableRequest.h"
#include "RtcmTestFrames.h"
#include "ZvtFuzz.h"
#include "ZvtTimerScale.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <memory>

namespace {

QTcpServer *s_caster = nullptr;

// After every stream: zeros that close any frame the input began (a frame is at most 1029 bytes), then a frame
// whose arrival marks that the connection has read the input through.
const QByteArray kEndFrame = RtcmTestFrames::frame(20, 1230, 99);

// The caster's side of the next client, once its request (up to the empty line) has come.
std::unique_ptr<QTcpSocket> acceptClient()
{
    if (!ZvtFuzz::waitFor([]() { return s_caster->hasPendingConnections(); })) {
        return nullptr;
    }
    std::unique_ptr<QTcpSocket> client(s_caster->nextPendingConnection());
    QByteArray request;
    (void)ZvtFuzz::waitFor([&]() {
        request += client->readAll();
        return request.contains("\r\n\r\n") || client->state() != QAbstractSocket::ConnectedState;
    });
    return client;
}

void answerAndClose(QTcpSocket &client, const QByteArray &answer)
{
    (void)client.write(answer);
    client.disconnectFromHost();
    (void)ZvtFuzz::waitFor([&]() { return client.state() == QAbstractSocket::UnconnectedState; });
}

QUrl casterUrl(const QString &path)
{
    QUrl url(QStringLiteral("http://user:pw@127.0.0.1") + path);
    url.setPort(s_caster->serverPort());
    return url;
}

void sourceTable(const QByteArray &answer)
{
    NtripSourceTableRequest request;
    bool done = false;
    QObject::connect(&request, &NtripSourceTableRequest::endSourceTable, [&done]() { done = true; });
    QObject::connect(&request, &NtripSourceTableRequest::errorOccurred, [&done]() { done = true; });
    if (!request.start(casterUrl(QStringLiteral("/")))) {
        return;
    }
    if (std::unique_ptr<QTcpSocket> client = acceptClient()) {
        answerAndClose(*client, answer);
        (void)ZvtFuzz::waitFor([&done]() { return done; });
    }
    (void)request.close();
}

void stream(const QByteArray &answer)
{
    NtripConnectConfig config;
    config.url = casterUrl(QStringLiteral("/MP"));
    config.source.mountPoint = QStringLiteral("MP");
    NtripConnect connection(config);
    std::atomic<bool> done = false;
    // Emitted on the connection's thread.
    QObject::connect(&connection, &NtripConnect::RTCMDataUpdate, &connection, [&done](const QByteArray &frame) {
        if (frame == kEndFrame) {
            done = true;
        }
    }, Qt::DirectConnection);
    QObject::connect(&connection, &NtripConnect::errorOccurred, &connection, [&done]() { done = true; },
                     Qt::DirectConnection);
    QObject::connect(&connection, &NtripConnect::connectionStateChanged, &connection,
                     [&done](NtripConnect::ConnectionState state) {
                         if (state != NtripConnect::ConnectingState && state != NtripConnect::ConnectedState) {
                             done = true;
                         }
                     }, Qt::DirectConnection);
    connection.start();
    if (std::unique_ptr<QTcpSocket> client = acceptClient()) {
        (void)client->write(answer + QByteArray(1030, '\0') + kEndFrame);
        (void)ZvtFuzz::waitFor([&done]() { return done.load(); });
        client->abort();
    }
    connection.stopAndWait();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    // The reconnection and read-watchdog intervals run out within an input.
    ZvtTimerScale::setFactor(0.05);
    s_caster = new QTcpServer;
    (void)s_caster->listen(QHostAddress::LocalHost, 0);
    return 0;
}

// The first byte picks the source table (0) or a mount point's stream (1); the rest is the caster's answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_caster->isListening()) {
        return 0;
    }
    FuzzInput input(data, size);
    if (input.u8() % 2 == 0) {
        sourceTable(input.rest());
    } else {
        stream(input.rest());
    }
    ZvtFuzz::processEvents();
    return 0;
}
