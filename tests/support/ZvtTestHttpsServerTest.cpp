// The tests' HTTPS server against clients that do not finish their handshake, with a short handshake time-out:
// the server closed during a handshake, a client that closes during one, and one that stays silent; after the
// time-out has passed the server is still there and serves a request.
#include "ZvtTestHttpsServer.h"
#include "ZvtTestSupport.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

/// Calls back when an object gets a child: the server, when it makes a connection's socket.
class ChildAddedWatch : public QObject
{
public:
    explicit ChildAddedWatch(std::function<void()> added)
        : _added(std::move(added))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            _added();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _added;
};

} // namespace

class ZvtTestHttpsServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unfinishedHandshake_data();
    void unfinishedHandshake();
};

void ZvtTestHttpsServerTest::initTestCase()
{
    QVERIFY(ZvtTestHttpsServer::trustTestCa());
}

void ZvtTestHttpsServerTest::unfinishedHandshake_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("clientCloses");
    QTest::addColumn<bool>("serverCloses");
    QTest::addColumn<bool>("dropped");

    const QByteArray helloStart = QByteArray::fromHex("1603010200");
    QTest::newRow("silent, server closed") << QByteArray() << false << true << false;
    QTest::newRow("hello begun, server closed") << helloStart << false << true << false;
    QTest::newRow("hello begun, client closes") << helloStart << true << false << false;
    QTest::newRow("silent, dropped at the time-out") << QByteArray() << false << false << true;
}

void ZvtTestHttpsServerTest::unfinishedHandshake()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, clientCloses);
    QFETCH(bool, serverCloses);
    QFETCH(bool, dropped);

    const int timeoutMs = 200;
    ZvtTestHttpsServer server;
    server.setHandshakeTimeout(timeoutMs);
    QVERIFY(server.listen());
    server.setRoute("/up", "yes");

    // The closing is done in the first turn of the event loop after the server took the connection, so that its
    // handshake time-out is still to come however slow the machine.
    QTcpSocket client;
    bool acted = false;
    ChildAddedWatch watch([&] {
        if (std::exchange(acted, true)) {
            return;
        }
        QMetaObject::invokeMethod(
            &client,
            [&] {
                if (clientCloses) {
                    client.abort();
                }
                if (serverCloses) {
                    server.close();
                }
            },
            Qt::QueuedConnection);
    });
    server.watchConnections(&watch);
    client.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(client.waitForConnected(ZvtTest::scaledMs(5000)));
    client.write(sent);
    QTRY_VERIFY_WITH_TIMEOUT(acted, ZvtTest::scaledMs(5000));
    if (dropped) {
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, ZvtTest::scaledMs(5000));
    }
    // Well past the handshake's time-out.
    QTest::qWait(timeoutMs * 3);
    QTRY_COMPARE_WITH_TIMEOUT(server.handshaking(), 0, ZvtTest::scaledMs(5000));

    QVERIFY(server.isListening() || server.listen(server.port()));
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(server.base() + QStringLiteral("/up")))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), ZvtTest::scaledMs(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("yes"));
}

QTEST_GUILESS_MAIN(ZvtTestHttpsServerTest)

#include "ZvtTestHttpsServerTest.moc"
