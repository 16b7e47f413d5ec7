#include "CommsTestSupport.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "UDPWorker.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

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
    void readsAreHeldOnlyWhileNoAnswerIsAwaited_data();
    void readsAreHeldOnlyWhileNoAnswerIsAwaited();
    void burstsLoseNoMoreThanAnUnheldLink_data();
    void burstsLoseNoMoreThanAnUnheldLink();
    void eachSenderIsParsedOnItsOwn_data();
    void eachSenderIsParsedOnItsOwn();
    void writesFromAnotherThreadKeepTheirOrder();
    void bindFailureIsReportedOnce();
    void closingEndsTheThreadQuickly();

private:
    static QList<QByteArray> _receive(QUdpSocket &socket, int count);
    SharedLinkInterfacePtr _open(UDPConfiguration *config);
    SharedLinkInterfacePtr _openOnFreePort(UDPConfiguration *config, quint16 *port = nullptr);
    /// Binds peer on 127.0.0.1 and opens a link on a free port that targets it.
    SharedLinkInterfacePtr _openToPeer(QUdpSocket &peer, const QString &name, quint16 *port);
    /// Datagrams of a burst the link handed on: the link held or, with a waiter, read as they came.
    qint64 _burstReceived(bool held, int count, qint64 size);
    /// Collects into bySender the bytes link hands on, each sender's apart, as its blocks tell them apart.
    static void _collectBySender(LinkInterface *link, const QObject *context, QMap<quint64, QByteArray> &bySender);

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

void UDPLinkTest::_collectBySender(LinkInterface *link, const QObject *context, QMap<quint64, QByteArray> &bySender)
{
    (void)connect(link, &LinkInterface::bytesReceived, context, [&bySender](LinkInterface *from, const QByteArray &data) {
        qsizetype begin = 0;
        for (const LinkInterface::ReceivedPart &part : from->receivedParts()) {
            bySender[part.sender] += data.mid(begin, part.end - begin);
            begin = part.end;
        }
    });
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
    // Another sender's datagram, in the same read as the tested one or not, changes nothing for it.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));

    // Each sender's bytes: the link's port, like any, may also hear datagrams from elsewhere.
    QMap<quint64, QByteArray> bySender;
    const QObject context;
    _collectBySender(link.get(), &context, bySender);
    const auto came = [&bySender](const QByteArray &bytes) { return bySender.values().contains(bytes); };
    const auto whatCame = [&bySender]() {
        QStringList senders;
        for (auto it = bySender.cbegin(); it != bySender.cend(); ++it) {
            senders << QString::number(it.key(), 16) + QLatin1Char(' ') + QString::fromLatin1(it.value().toHex());
        }
        return senders.join(QLatin1String(", ")).toLocal8Bit();
    };
    const QByteArray witnessFrame = CommsTest::heartbeatFrame(2, 1, key.toUtf8());
    witness.writeDatagram(witnessFrame, QHostAddress::LocalHost, port);
    QTRY_VERIFY2_WITH_TIMEOUT(came(witnessFrame), whatCame().constData(), ZvtTest::scaledMs(5000));

    const QByteArray noise("noise");
    const QByteArray payload = frame ? CommsTest::heartbeatFrame(1, 1, senderKey.toUtf8()) : QByteArray("hello");
    stranger.writeDatagram(noise, QHostAddress::LocalHost, port);
    sender.writeDatagram(payload, QHostAddress::LocalHost, port);
    QTRY_VERIFY2_WITH_TIMEOUT(came(payload) && came(noise), whatCame().constData(), ZvtTest::scaledMs(5000));
    // Each sender's datagram came whole and once.
    QVERIFY2(came(witnessFrame), whatCame().constData());

    link->writeBytesThreadSafe("one", 3);
    link->writeBytesThreadSafe("two", 3);
    QCOMPARE(_receive(witness, 2), (QList<QByteArray>{"one", "two"}));
    // Every peer had the first write before the witness had the second: the stranger is none.
    QVERIFY(!stranger.hasPendingDatagrams());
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

void UDPLinkTest::readsAreHeldOnlyWhileNoAnswerIsAwaited_data()
{
    QTest::addColumn<bool>("waitBegins");
    QTest::addColumn<bool>("waitEnds");

    QTest::newRow("nothing waits") << false << false;
    QTest::newRow("a vehicle waits for an answer") << true << false;
    QTest::newRow("the answer came") << true << true;
}

void UDPLinkTest::readsAreHeldOnlyWhileNoAnswerIsAwaited()
{
    QFETCH(bool, waitBegins);
    QFETCH(bool, waitEnds);

    QUdpSocket peer;
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openToPeer(peer, QStringLiteral("udp waits"), &port);
    QVERIFY(link);
    auto *udp = qobject_cast<UDPLink *>(link.get());
    QVERIFY(udp);

    {
        const QObject waiter;
        if (waitBegins) {
            link->setAwaitingReply(&waiter, true);
            QVERIFY(link->awaitingReply());
        }
        if (waitEnds) {
            link->setAwaitingReply(&waiter, false);
        }
        QCOMPARE(link->awaitingReply(), waitBegins && !waitEnds);
        // The worker has taken what the link told it before the block it sends.
        link->writeBytesThreadSafe("w", 1);
        QCOMPARE(_receive(peer, 1), QList<QByteArray>{"w"});

        // Each read that finds datagrams leaves the next ones to wait, unless an answer is awaited.
        const bool held = !waitBegins || waitEnds;
        qint64 got = 0;
        const QObject context;
        (void)connect(link.get(), &LinkInterface::bytesReceived, &context,
                      [&got](LinkInterface *, const QByteArray &data) { got += data.size(); });
        qint64 sent = 0;
        for (int i = 0; i < 5; ++i) {
            const quint64 holdsBefore = udp->holdCount();
            sent += peer.writeDatagram(CommsTest::heartbeatFrame(1, 1, {}, uint8_t(i)), QHostAddress::LocalHost, port);
            QTRY_COMPARE_WITH_TIMEOUT(got, sent, 5000);
            QCOMPARE(udp->holdCount() > holdsBefore, held);
        }
    }
    // A waiter that goes waits no more.
    QVERIFY(!link->awaitingReply());
}

void UDPLinkTest::burstsLoseNoMoreThanAnUnheldLink_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");

    const qint64 frame = CommsTest::heartbeatFrame().size();
    QTest::newRow("280 frames") << 280 << frame;
    QTest::newRow("320 frames") << 320 << frame;
    QTest::newRow("400 frames") << 400 << frame;
    QTest::newRow("six of the largest datagrams") << 6 << qint64(65507);
}

qint64 UDPLinkTest::_burstReceived(bool held, int count, qint64 size)
{
    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp burst")), &port);
    if (!link) {
        return -1;
    }
    const QObject waiter;
    if (!held) {
        link->setAwaitingReply(&waiter, true);
    }
    qint64 got = 0;
    const QObject context;
    (void)connect(link.get(), &LinkInterface::bytesReceived, &context,
                  [&got](LinkInterface *, const QByteArray &data) { got += data.size(); });

    // Peers whose streams the link holds, then quiet, then one peer's burst.
    std::vector<std::unique_ptr<QUdpSocket>> peers;
    for (int i = 0; i < 20; ++i) {
        peers.push_back(std::make_unique<QUdpSocket>());
        (void)peers.back()->bind(QHostAddress::LocalHost, 0);
    }
    qint64 streamed = 0;
    for (int round = 0; round < 5; ++round) {
        for (const auto &peer : peers) {
            streamed += peer->writeDatagram(CommsTest::heartbeatFrame(1, 1, {}, uint8_t(round)), QHostAddress::LocalHost, port);
        }
        QTest::qWait(20);
    }
    if (!QTest::qWaitFor([&]() { return got == streamed; }, 5000)) {
        return -1;
    }
    QTest::qWait(300);

    const QByteArray datagram = size == CommsTest::heartbeatFrame().size() ? CommsTest::heartbeatFrame()
                                                                          : QByteArray(size, 'b');
    qint64 sent = 0;
    for (int i = 0; i < count; ++i) {
        sent += std::max<qint64>(peers.front()->writeDatagram(datagram, QHostAddress::LocalHost, port), 0);
    }
    // Until all came or nothing more comes.
    qint64 last = -1;
    while (got != streamed + sent && got != last) {
        last = got;
        QTest::qWait(500);
    }
    const qint64 received = (got - streamed) / size;

    QSignalSpy gone(link.get(), &LinkInterface::disconnected);
    link->disconnect();
    (void)gone.wait(5000);
    LinkManager::instance()->removeConfiguration(_config.get());
    _config.reset();
    return received;
}

void UDPLinkTest::burstsLoseNoMoreThanAnUnheldLink()
{
    QFETCH(int, count);
    QFETCH(qint64, size);

    const qint64 unheld = _burstReceived(false, count, size);
    QVERIFY(unheld >= 0);
    const qint64 held = _burstReceived(true, count, size);
    QVERIFY(held >= 0);
    qInfo() << "of" << count << "datagrams the held link handed on" << held << "and the unheld one" << unheld;

    // Where the system grants the buffer a link asks for, a burst of this size fits in it whole.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    probe.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, UDPWorker::receiveBufferBytes);
    if (probe.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt() >= UDPWorker::receiveBufferBytes) {
        QCOMPARE(held, qint64(count));
    } else {
        QVERIFY(held >= unheld - count / 20);
    }
}

void UDPLinkTest::eachSenderIsParsedOnItsOwn_data()
{
    QTest::addColumn<bool>("splitting");

    // A sender whose datagrams hold the start of a frame alone, among other senders' whole frames.
    QTest::newRow("broken datagrams of one sender") << false;
    // A sender that cuts its byte stream into datagrams anywhere, as a serial-to-UDP bridge does.
    QTest::newRow("a sender that splits frames") << true;
}

void UDPLinkTest::eachSenderIsParsedOnItsOwn()
{
    QFETCH(bool, splitting);

    quint16 port = 0;
    const SharedLinkInterfacePtr link = _openOnFreePort(new UDPConfiguration(QStringLiteral("udp senders")), &port);
    QVERIFY(link);

    constexpr int senders = 10;
    constexpr int rounds = 30;
    constexpr uint8_t oddSysid = senders + 1;
    QHash<int, QList<int>> sequences;
    const QObject context;
    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, &context,
                  [&](LinkInterface *from, const mavlink_message_t &message) {
                      if (from == link.get()) {
                          sequences[message.sysid].append(message.seq);
                      }
                  });

    std::vector<std::unique_ptr<QUdpSocket>> peers;
    for (int i = 0; i <= senders; ++i) {
        peers.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(peers.back()->bind(QHostAddress::LocalHost, 0));
    }
    QUdpSocket &odd = *peers.back();
    QList<int> expected;
    QRandomGenerator random(151);
    for (int round = 0; round < rounds; ++round) {
        expected.append(round);
        const QByteArray oddFrame = CommsTest::heartbeatFrame(oddSysid, 1, {}, uint8_t(round));
        qsizetype at = 0;
        for (int i = 0; i < senders; ++i) {
            const QByteArray frame = CommsTest::heartbeatFrame(uint8_t(i + 1), 1, {}, uint8_t(round));
            QCOMPARE(peers[size_t(i)]->writeDatagram(frame, QHostAddress::LocalHost, port), qint64(frame.size()));
            if (!splitting) {
                (void)odd.writeDatagram(oddFrame.left(10), QHostAddress::LocalHost, port);
            } else if (at < oddFrame.size()) {
                const qsizetype piece = i == senders - 1 ? oddFrame.size() - at : random.bounded(1, 7);
                (void)odd.writeDatagram(oddFrame.mid(at, piece), QHostAddress::LocalHost, port);
                at += piece;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(sequences.value(senders).size() == round + 1, 5000);
    }

    // Every other sender's frames came, in their order; the splitting sender's too.
    for (int sysid = 1; sysid <= senders; ++sysid) {
        QCOMPARE(sequences.value(sysid), expected);
    }
    QTRY_COMPARE_WITH_TIMEOUT(sequences.value(oddSysid), splitting ? expected : QList<int>(), 5000);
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
    // The thread ends within the link's wait: one let go would outlive the link.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Failed to wait for UDP Thread to close")));
    link.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, ZvtTest::scaledMs(5000));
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
