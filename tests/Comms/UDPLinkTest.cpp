#include "CommsTestSupport.h"
#include "LinkManager.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "UDPWorker.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

// A UDP link on 127.0.0.1 against peers that are plain sockets of the test.
class UDPLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void senderOfMavlinkBecomesPeer_data();
    void senderOfMavlinkBecomesPeer();
    void configuredTargetThatAlsoSendsGetsEachBlockOnce();
    void peersAreForgottenOnDisconnect();
    void blockLargerThanTheLimitIsHandedOnAlone();
    void heldDatagramsArriveWholeAndInOrder_data();
    void heldDatagramsArriveWholeAndInOrder();
    void streamBesideSendsNeverStalls();
    void writesFromAnotherThreadKeepTheirOrder();
    void bindFailureIsReportedOnce();
    void closingEndsTheThreadQuickly();

private:
    static QList<QByteArray> _receive(QUdpSocket &socket, int count);
    SharedLinkInterfacePtr _open(UDPConfiguration *config);
    SharedLinkInterfacePtr _openOnFreePort(UDPConfiguration *config, quint16 *port = nullptr);
    /// Binds peer on 127.0.0.1 and opens a link on a free port that targets it.
    SharedLinkInterfacePtr _openToPeer(QUdpSocket &peer, const QString &name, quint16 *port);

    SharedLinkConfigurationPtr _config;
};

QList<QByteArray> UDPLinkTest::_receive(QUdpSocket &socket, int count)
{
    QList<QByteArray> datagrams;
    QElapsedTimer timer;
    timer.start();
    while (datagrams.size() < count && timer.elapsed() < 5000) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(100)) {
            continue;
        }
        while (socket.hasPendingDatagrams()) {
            datagrams << socket.receiveDatagram().data();
        }
    }
    return datagrams;
}

void UDPLinkTest::init()
{
    SettingsTest::resetSettingsFile();
}

void UDPLinkTest::cleanup()
{
    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(QString());
    if (_config) {
        if (LinkInterface *link = _config->link()) {
            QSignalSpy gone(link, &LinkInterface::disconnected);
            link->disconnect();
            QVERIFY(gone.wait(5000));
        }
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
}

SharedLinkInterfacePtr UDPLinkTest::_open(UDPConfiguration *config)
{
    _config = LinkManager::instance()->_appendConfiguration(config);
    if (!LinkManager::instance()->createConnectedLink(_config, false)) {
        return nullptr;
    }
    SharedLinkInterfacePtr link = _config->sharedLink();
    if (!QTest::qWaitFor([&]() { return link->isConnected(); }, 5000)) {
        return nullptr;
    }
    return link;
}

SharedLinkInterfacePtr UDPLinkTest::_openOnFreePort(UDPConfiguration *config, quint16 *port)
{
    // Held until the link has bound it: no other test can take the number in between.
    QUdpSocket holder;
    if (!CommsTest::holdUdpPort(holder)) {
        delete config;
        return nullptr;
    }
    config->setLocalPort(holder.localPort());
    if (port) {
        *port = holder.localPort();
    }
    return _open(config);
}

SharedLinkInterfacePtr UDPLinkTest::_openToPeer(QUdpSocket &peer, const QString &name, quint16 *port)
{
    if (!peer.bind(QHostAddress::LocalHost, 0)) {
        return nullptr;
    }
    auto *config = new UDPConfiguration(name);
    config->addHost(QStringLiteral("127.0.0.1:%1").arg(peer.localPort()));
    return _openOnFreePort(config, port);
}

void UDPLinkTest::senderOfMavlinkBecomesPeer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("senderKey");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("peer");

    QTest::newRow("MAVLink frame") << QString() << QString() << true << true;
    QTest::newRow("not MAVLink") << QString() << QString() << false << false;
    QTest::newRow("key set, signed frame") << "secret" << "secret" << true << true;
    QTest::newRow("key set, unsigned frame") << "secret" << QString() << true << false;
    QTest::newRow("key set, other key") << "secret" << "other" << true << false;
}

void UDPLinkTest::senderOfMavlinkBecomesPeer()
{
    QFETCH(QString, key);
    QFETCH(QString, senderKey);
    QFETCH(bool, frame);
    QFETCH(bool, peer);

    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(key);

    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp test")), &port);
    QVERIFY(link);
    QVERIFY(!link->isSecureConnection());

    // A second, valid peer proves that writes went out before the tested sender is checked.
    QUdpSocket witness;
    QVERIFY(witness.bind(QHostAddress::LocalHost, 0));
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress::LocalHost, 0));

    QSignalSpy received(link.get(), &LinkInterface::bytesReceived);
    const QByteArray witnessFrame = CommsTest::heartbeatFrame(2, 1, key.toUtf8());
    witness.writeDatagram(witnessFrame, QHostAddress::LocalHost, port);
    QVERIFY(received.wait(5000));

    const QByteArray payload = frame ? CommsTest::heartbeatFrame(1, 1, senderKey.toUtf8()) : QByteArray("hello");
    sender.writeDatagram(payload, QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 2, 5000);
    QCOMPARE(received.last().at(1).toByteArray(), payload);

    link->writeBytesThreadSafe("one", 3);
    link->writeBytesThreadSafe("two", 3);
    QCOMPARE(_receive(witness, 2), (QList<QByteArray>{"one", "two"}));
    if (peer) {
        QCOMPARE(_receive(sender, 2), (QList<QByteArray>{"one", "two"}));
    } else {
        QVERIFY(!sender.hasPendingDatagrams());
        QVERIFY(!sender.waitForReadyRead(200));
    }
}

void UDPLinkTest::configuredTargetThatAlsoSendsGetsEachBlockOnce()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    quint16 port = 0;
    auto *config = new UDPConfiguration(QStringLiteral("udp target"));
    config->addHost(QStringLiteral("127.0.0.1:%1").arg(peer.localPort()));
    const SharedLinkInterfacePtr link = _openOnFreePort(config, &port);
    QVERIFY(link);

    // As a configured target only.
    link->writeBytesThreadSafe("a", 1);
    QCOMPARE(_receive(peer, 1), QList<QByteArray>{"a"});

    // Then also as a learnt peer: still once per block.
    QSignalSpy received(link.get(), &LinkInterface::bytesReceived);
    peer.writeDatagram(CommsTest::heartbeatFrame(), QHostAddress::LocalHost, port);
    QVERIFY(received.wait(5000));
    link->writeBytesThreadSafe("b", 1);
    link->writeBytesThreadSafe("c", 1);
    QCOMPARE(_receive(peer, 3), (QList<QByteArray>{"b", "c"}));
}

void UDPLinkTest::peersAreForgottenOnDisconnect()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp forget")), &port);
    QVERIFY(link);

    QSignalSpy received(link.get(), &LinkInterface::bytesReceived);
    peer.writeDatagram(CommsTest::heartbeatFrame(), QHostAddress::LocalHost, port);
    QVERIFY(received.wait(5000));

    // The port is held again while the link is away and binds it anew.
    QUdpSocket holder;
    QVERIFY(CommsTest::holdUdpPort(holder, port));
    QSignalSpy gone(link.get(), &LinkInterface::disconnected);
    link->disconnect();
    QVERIFY(gone.wait(5000));
    QVERIFY(!LinkManager::instance()->containsLink(link.get()));

    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    const SharedLinkInterfacePtr again = _config->sharedLink();
    QTRY_VERIFY(again->isConnected());
    holder.close();
    again->writeBytesThreadSafe("x", 1);
    QVERIFY(!peer.waitForReadyRead(300));
}

void UDPLinkTest::blockLargerThanTheLimitIsHandedOnAlone()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp large")), &port);
    QVERIFY(link);

    // The datagram alone passes the block limit: it is handed on at once, and nothing empty follows it.
    QSignalSpy received(link.get(), &LinkInterface::bytesReceived);
    const QByteArray large(UDPWorker::receiveBlockSize + 1, 'x');
    peer.writeDatagram(large, QHostAddress::LocalHost, port);
    QVERIFY(received.wait(5000));
    peer.writeDatagram("small", QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 2, 5000);
    QCOMPARE(received.at(0).at(1).toByteArray(), large);
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("small"));
}

void UDPLinkTest::heldDatagramsArriveWholeAndInOrder_data()
{
    QTest::addColumn<int>("bursts");
    QTest::addColumn<int>("perBurst");
    QTest::addColumn<QByteArray>("stationWrites");

    // A datagram that comes soon after a read waits for the next one; the last of a stream is not left behind.
    QTest::newRow("one soon after a read") << 2 << 1 << QByteArray();
    QTest::newRow("bursts larger than a hold") << 20 << int(UDPWorker::holdDatagrams) + 8 << QByteArray();
    QTest::newRow("station writes while one waits") << 2 << 1 << QByteArray("w");
    QTest::newRow("station sends a heartbeat while one waits") << 2 << 1 << CommsTest::heartbeatFrame(255, 190);
}

void UDPLinkTest::heldDatagramsArriveWholeAndInOrder()
{
    QFETCH(int, bursts);
    QFETCH(int, perBurst);
    QFETCH(QByteArray, stationWrites);

    QUdpSocket peer;
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openToPeer(peer, QStringLiteral("udp held"), &port);
    QVERIFY(link);

    QByteArray got;
    // Goes before got: a failed check leaves no connection to it.
    const QObject context;
    (void)connect(link.get(), &LinkInterface::bytesReceived, &context,
                  [&got](LinkInterface *, const QByteArray &data) { got.append(data); });
    QByteArray sent;
    for (int burst = 0; burst < bursts; ++burst) {
        for (int i = 0; i < perBurst; ++i) {
            const QByteArray datagram = QByteArray::number(burst * perBurst + i) + ';';
            QCOMPARE(peer.writeDatagram(datagram, QHostAddress::LocalHost, port), qint64(datagram.size()));
            sent.append(datagram);
        }
        if (!stationWrites.isEmpty() && burst == bursts - 1) {
            link->writeBytesThreadSafe(stationWrites.constData(), stationWrites.size());
            QCOMPARE(_receive(peer, 1), QList<QByteArray>{stationWrites});
        }
        // Each burst after the first comes while the read of the one before is recent.
        QTRY_VERIFY_WITH_TIMEOUT(got.size() == sent.size(), 5000);
    }
    QCOMPARE(got, sent);
}

void UDPLinkTest::streamBesideSendsNeverStalls()
{
    QUdpSocket peer;
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openToPeer(peer, QStringLiteral("udp stream and sends"), &port);
    QVERIFY(link);
    qint64 got = 0;
    const QObject context;
    (void)connect(link.get(), &LinkInterface::bytesReceived, &context,
                  [&got](LinkInterface *, const QByteArray &data) { got += data.size(); });

    // Datagrams in small bursts at irregular short gaps, the station sending now and then: reads happen on the
    // socket's signal, at the end of a wait and at a send, in every order. A read outside the signal can leave a
    // signal for a datagram read already; left without a read it kept the socket from ever signalling again.
    QRandomGenerator random(7);
    const QByteArray heartbeat = CommsTest::heartbeatFrame(255, 190);
    qint64 sent = 0;
    for (int i = 0; i < 800; ++i) {
        for (int n = random.bounded(1, 4); n > 0; --n) {
            sent += peer.writeDatagram("0123456789", QHostAddress::LocalHost, port);
        }
        // A heartbeat leaves a wait running; anything else ends it.
        if (random.bounded(12) == 0) {
            link->writeBytesThreadSafe("w", 1);
        } else if (random.bounded(12) == 0) {
            link->writeBytesThreadSafe(heartbeat.constData(), heartbeat.size());
        }
        while (peer.hasPendingDatagrams()) {
            (void)peer.receiveDatagram();
        }
        QTest::qWait(random.bounded(12));
    }
    QTRY_COMPARE_WITH_TIMEOUT(got, sent, 5000);
}

void UDPLinkTest::writesFromAnotherThreadKeepTheirOrder()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    auto *config = new UDPConfiguration(QStringLiteral("udp order"));
    config->addHost(QStringLiteral("127.0.0.1:%1").arg(peer.localPort()));
    const SharedLinkInterfacePtr link = _openOnFreePort(config);
    QVERIFY(link);

    constexpr int count = 200;
    QThread *writer = QThread::create([link]() {
        for (int i = 0; i < count; ++i) {
            const QByteArray block = QByteArray::number(i);
            link->writeBytesThreadSafe(block.constData(), static_cast<int>(block.size()));
        }
    });
    writer->start();
    QList<QByteArray> expected;
    for (int i = 0; i < count; ++i) {
        expected << QByteArray::number(i);
    }
    QList<QByteArray> got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        while (peer.hasPendingDatagrams()) {
            got << peer.receiveDatagram().data();
        }
    }
    QVERIFY(writer->wait(5000));
    delete writer;
    QCOMPARE(got, expected);
}

void UDPLinkTest::bindFailureIsReportedOnce()
{
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0));   // exclusive: the link cannot share it
    auto *config = new UDPConfiguration(QStringLiteral("udp busy"));
    config->setLocalPort(holder.localPort());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Communication error:")));
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    QSignalSpy errors(_config->link(), &LinkInterface::communicationError);
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("UDP Link Error"));
    // The socket's own error text, or ours when the socket gave none: one message either way.
    QVERIFY2(errors.first().at(1).toString().startsWith(QStringLiteral("Link udp busy: ")),
             qPrintable(errors.first().at(1).toString()));
    QVERIFY(!_config->link()->isConnected());
    QVERIFY(!errors.wait(200));
}

void UDPLinkTest::closingEndsTheThreadQuickly()
{
    SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp close")));
    QVERIFY(link);
    QThread *thread = link->findChild<QThread *>();
    QVERIFY(thread);
    QCOMPARE(thread->objectName(), QStringLiteral("UDP_udp close"));

    QSignalSpy gone(link.get(), &LinkInterface::disconnected);
    link->disconnect();
    QVERIFY(gone.wait(5000));
    QPointer<QThread> watched(thread);
    QElapsedTimer timer;
    timer.start();
    link.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 2000);
    QVERIFY2(timer.elapsed() < 2000, QByteArray::number(timer.elapsed()).constData());
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    UDPLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UDPLinkTest.moc"
