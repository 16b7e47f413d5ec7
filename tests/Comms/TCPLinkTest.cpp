/*
 * Runs TCP links against sockets on the local machine and checks data flow, error reports, timed
 * retries and the secure flag. Most tests append a configuration to the LinkManager, let it create
 * the link and then follow the link's signals; two build a TCPLink directly to look at one that
 * never connects. The LinkManager is a singleton and outlives each test, so cleanup() has to take
 * out the configuration kept in _config. main() sets up the home directory, application and
 * settings before any test runs.
 */
#include "LinkManager.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TCPConfiguration.h"
#include "TCPLink.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

// A TCP link against a Qt server started by the test on 127.0.0.1.
class TCPLinkTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so settings written by one
    // can't reach the next.
    void init() { SettingsTest::resetSettingsFile(); }
    void cleanup();

    void bytesFlowBothWays_data();
    void bytesFlowBothWays();
    void failedConnectReportsOneError_data();
    void failedConnectReportsOneError();
    void writeErrors();
    void savedAutoConnectRetriesKeepTheInterval();
    void onlyLoopbackIsSecure_data();
    void onlyLoopbackIsSecure();

private:
    quint16 _closedPort();
    // A member and not a local, so that cleanup() can still find it after a failed check has left
    // the test early.
    SharedLinkConfigurationPtr _config;
    QTcpSocket _closedPortHolder;
};

// A port bound by the test but not listening: a connection to it is refused, and until the test ends nobody
// else can take the number and listen on it.
quint16 TCPLinkTest::_closedPort()
{
    // Frees the port of an earlier call, as a socket that is still bound can't be bound again.
    _closedPortHolder.abort();
    // Port 0 lets the system choose a free one. A return value of 0 tells the caller that binding
    // failed.
    if (!_closedPortHolder.bind(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return _closedPortHolder.localPort();
}

// Also runs after a failed check, so there may be no configuration or no link.
void TCPLinkTest::cleanup()
{
    _closedPortHolder.abort();
    if (!_config) {
        return;
    }
    // A link still up goes down first; one the test saw go down already sends nothing more.
    if (LinkInterface *link = _config->link(); link && link->isConnected()) {
        QSignalSpy gone(link, &LinkInterface::disconnected);
        link->disconnect();
        (void)gone.wait(ZvtTest::scaledMs(3000));
    }
    // The manager gets a plain pointer, so _config must hold the object until this call is over.
    LinkManager::instance()->removeConfiguration(_config.get());
    _config.reset();
}

void TCPLinkTest::bytesFlowBothWays_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << "127.0.0.1";
    QTest::newRow("host name, resolved off the GUI thread") << "localhost";
}

void TCPLinkTest::bytesFlowBothWays()
{
    QFETCH(QString, host);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    auto *config = new TCPConfiguration(QStringLiteral("tcp test"));
    QVERIFY(config->setHost(host));
    config->setPort(server.serverPort());
    // The configuration is handed over here and kept through the shared pointer that comes back,
    // so the test never deletes it.
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    LinkInterface *link = _config->link();
    QCOMPARE(_config->tryAutoConnectFrequency(), 60000);

    QSignalSpy connected(link, &LinkInterface::connected);
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *peer = server.nextPendingConnection();
    // wait() only sees signals that arrive during the call. If the signal came earlier, the size
    // check decides.
    QVERIFY(connected.wait(5000) || connected.size() == 1);
    QVERIFY(link->isConnected());

    QSignalSpy received(link, &LinkInterface::bytesReceived);
    peer->write("from server");
    peer->flush();
    QByteArray in;
    // TCP is a byte stream and may deliver the text in pieces. The condition runs again on every
    // poll, so the pieces are added up and the spy is emptied to keep any from being added twice.
    QTRY_VERIFY_WITH_TIMEOUT(([&]() {
        for (const auto &args : std::as_const(received)) {
            in += args.at(1).toByteArray();
        }
        received.clear();
        return in == "from server";
    })(), 5000);

    QSignalSpy sent(link, &LinkInterface::bytesSent);
    link->writeBytesThreadSafe("from link", 9);
    QByteArray out;
    // The comma expression reads what has arrived, then compares, on each poll.
    QTRY_VERIFY_WITH_TIMEOUT((out += peer->readAll(), out == "from link"), 5000);
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(1).toByteArray(), QByteArray("from link"));

    // The server closing is seen as a disconnect, not retried by the link.
    QSignalSpy gone(link, &LinkInterface::disconnected);
    peer->close();
    QVERIFY(gone.wait(5000));
}

void TCPLinkTest::failedConnectReportsOneError_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("error");
    QTest::newRow("closed port") << "127.0.0.1" << "Connection refused";
    // Without a host there is nothing to connect to, but the failure must take the same path: one
    // error, then disconnected.
    QTest::newRow("no host") << "" << "Connection Failed: No host address set";
}

void TCPLinkTest::failedConnectReportsOneError()
{
    QFETCH(QString, host);
    QFETCH(QString, error);

    const quint16 port = _closedPort();
    QVERIFY(port != 0);
    auto *config = new TCPConfiguration(QStringLiteral("tcp closed"));
    config->setHost(host);
    config->setPort(port);
    _config = LinkManager::instance()->_appendConfiguration(config);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Communication error:")));
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    // Holds the link while the manager lets go of it, so that the spies and the containsLink()
    // check below still have a live object.
    SharedLinkInterfacePtr link = _config->sharedLink();
    QSignalSpy errors(link.get(), &LinkInterface::communicationError);
    QSignalSpy gone(link.get(), &LinkInterface::disconnected);
    QVERIFY(gone.wait(5000));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("TCP Link Error"));
    QCOMPARE(errors.first().at(1).toString(),
             QStringLiteral("Link tcp closed: (Host: %1 Port: %2) %3").arg(host).arg(port).arg(error));
    // Gives a second error another 300 ms to show up.
    QVERIFY(!errors.wait(300));
    QVERIFY(!LinkManager::instance()->containsLink(link.get()));
    // This was the last reference the test held. The configuration must not keep the link alive,
    // so its link() becomes null.
    link.reset();
    QTRY_VERIFY(!_config->link());
}

void TCPLinkTest::writeErrors()
{
    auto *config = new TCPConfiguration(QStringLiteral("tcp idle"));
    config->setHost(QStringLiteral("127.0.0.1"));
    config->setPort(_closedPort());
    _config = LinkManager::instance()->_appendConfiguration(config);
    // Made without the manager and never connected, so every write has to fail.
    SharedLinkInterfacePtr link(new TCPLink(_config));
    QSignalSpy errors(link.get(), &LinkInterface::communicationError);
    // One call covers one message, and each of the three writes logs a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Communication error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Communication error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Communication error:")));
    // Data is checked before the connection: this write fails for being empty although the socket
    // isn't connected either.
    link->writeBytesThreadSafe("", 0);
    link->writeBytesThreadSafe("x", 1);
    link->writeBytesThreadSafe("y", 1);
    // The errors may arrive after the calls return, so they are polled for; their order still
    // matches the writes.
    QTRY_COMPARE(errors.size(), 3);
    QVERIFY(errors.at(0).at(1).toString().endsWith(QStringLiteral(") Data to Send is Empty")));
    QVERIFY(errors.at(1).at(1).toString().endsWith(QStringLiteral(") Socket is not connected")));
    QVERIFY(errors.at(2).at(1).toString().endsWith(QStringLiteral(") Socket is not connected")));
}

void TCPLinkTest::savedAutoConnectRetriesKeepTheInterval()
{
    auto *config = new TCPConfiguration(QStringLiteral("tcp saved"));
    config->setHost(QStringLiteral("127.0.0.1"));
    config->setPort(_closedPort());
    config->setAutoConnect(true);
    _config = LinkManager::instance()->_appendConfiguration(config);
    LinkManager *manager = LinkManager::instance();

    // No attempt has been made yet, so the first pass connects without waiting for the interval.
    manager->connectSavedAutoConnectLinks();
    const quint64 firstTry = _config->lastTryAutoConnectTimestamp();
    QVERIFY(firstTry > 0);
    QVERIFY(_config->link());
    QCOMPARE(_config->tryAutoConnectFrequency(), 60000);
    QSignalSpy gone(_config->link(), &LinkInterface::disconnected);
    QVERIFY(gone.wait(5000));
    QTRY_VERIFY(!_config->link());

    // Within the interval nothing is tried.
    manager->connectSavedAutoConnectLinks();
    // An unchanged time stamp shows that no attempt was made, not just that one failed quickly.
    QCOMPARE(_config->lastTryAutoConnectTimestamp(), firstTry);
    QVERIFY(!_config->link());

    // Once it has passed, the next pass tries again.
    _config->setLastTryAutoConnectTimestamp(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) - 60001);
    manager->connectSavedAutoConnectLinks();
    QVERIFY(_config->link());
    QSignalSpy goneAgain(_config->link(), &LinkInterface::disconnected);
    QVERIFY(goneAgain.wait(5000));
}

void TCPLinkTest::onlyLoopbackIsSecure_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("secure");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("LAN address") << "192.168.1.10" << false;
    // Only a literal loopback address counts. A name gives false, even this one.
    QTest::newRow("host name") << "localhost" << false;
}

void TCPLinkTest::onlyLoopbackIsSecure()
{
    QFETCH(QString, host);
    QFETCH(bool, secure);
    auto *config = new TCPConfiguration(QStringLiteral("tcp secure"));
    config->setHost(host);
    _config = LinkManager::instance()->_appendConfiguration(config);
    SharedLinkInterfacePtr link(new TCPLink(_config));
    QCOMPARE(link->isSecureConnection(), secure);
}

// Written out because the order matters: the temporary home must be in place before the
// application and the settings look for their files, and the settings are initialised before any
// link is made.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    TCPLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TCPLinkTest.moc"
