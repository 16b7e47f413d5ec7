/*
 * Drives the LinkManager singleton with real links: channel allocation and reuse, creating,
 * editing and removing configurations, and connecting boards found on serial ports. Auto-connect
 * is stepped by hand with _runPass(), and a pass sees the ports in _ports through an enumerator
 * installed once, so a test plugs a board in or out by changing that list. Pseudo-terminal pairs
 * take the place of devices that must open. Manager, settings and channel pool are shared by the
 * tests, so init() and cleanup() restore them and a test that takes channels gives them back.
 */
#include "AutoConnectSettings.h"
#include "BluetoothConfiguration.h"
#include "CommsTestSupport.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MavlinkSettings.h"
#include "SerialConfiguration.h"
#include "SerialPtyPair.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "ZvtDeviceInfo.h"
#include "ZvtTestApplication.h"
#include "ZvtSerialPortInfo.h"

#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

#include <algorithm>
#include <functional>

namespace {

// A configuration of no link kind.
class NoKindConfiguration : public LinkConfiguration
{
public:
    NoKindConfiguration() : LinkConfiguration(QStringLiteral("none")) {}
    // TypeLast belongs to no link class, so making a link from this must fail. The empty load and
    // save let it sit in the manager's list without any keys of its own.
    LinkType type() const override { return TypeLast; }
    void loadSettings(QSettings &, const QString &) override {}
    void saveSettings(QSettings &, const QString &) const override {}
    QString settingsURL() const override { return {}; }
    QString settingsTitle() const override { return {}; }
};

// The port name is the last part of the path, so /dev/a becomes a. An id of 0 counts as not
// reported, which is how the bootloader test describes a port that can be told by its description
// alone.
ZvtSerialPortInfo port(const QString &location, quint16 vid, quint16 pid, const QString &description = {},
                       const QString &serialNumber = {})
{
    ZvtSerialPortInfo::Details details;
    details.systemLocation = location;
    details.portName = QFileInfo(location).fileName();
    details.description = description;
    details.serialNumber = serialNumber;
    details.vendorIdentifier = vid;
    details.productIdentifier = pid;
    details.hasVendorIdentifier = vid != 0;
    details.hasProductIdentifier = pid != 0;
    return ZvtSerialPortInfo(details);
}

// Each vendor and product pair has to be recognised as a board, since the kind of board decides
// name, baud rate and USB-direct mode in boardIsConnectedAfterSettling().
constexpr quint16 px4Vid = 9900;
constexpr quint16 px4FmuV2Pid = 17;
constexpr quint16 sikVid = 1027;
constexpr quint16 sikPid = 24597;

// The names of this process's threads (at most 15 characters each).
QStringList threadNames()
{
    QStringList names;
    // Linux lists a process's threads here as directories. One that ends between the listing and
    // the open cannot be read any more and is passed over.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) {
            names << QString::fromUtf8(comm.readAll()).trimmed();
        }
    }
    return names;
}

} // namespace

class LinkManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void channelPool();
    void reusedChannelStartsClean();
    void secureLinkOnReusedChannelAcceptsUnsigned_data();
    void secureLinkOnReusedChannelAcceptsUnsigned();
    void noKindGivesNoLink();
    void noFreeChannelGivesNoLink();
    void fullChannelPoolIsToldAndLeavesNothing();
    void editCancelClearsTheFlag();
    void editResetsLastCntIdOnlyForAnotherPeer_data();
    void editResetsLastCntIdOnlyForAnotherPeer();
    void removeDisconnectsAndSaves();
    void filterCompositePorts_data();
    void filterCompositePorts();
    void boardIsConnectedAfterSettling_data();
    void boardIsConnectedAfterSettling();
    void bootloaderIsNeverConnected();
    void switchedOffBoardIsNotCounted();
    void boardThatComesBackIsCountedAfresh_data();
    void boardThatComesBackIsCountedAfresh();
    void udpAutoConnectListensOn14550();
    void failedConnectLeavesNothing_data();
    void failedConnectLeavesNothing();

private:
    // Calls the method by name. Caller and manager live in the same thread, so the pass has run to
    // its end when this returns. A failed call marks the test as failed but does not leave the
    // calling test.
    void _runPass() { QVERIFY(QMetaObject::invokeMethod(LinkManager::instance(), "_runAutoConnectPass")); }
    void _dropAll();

    QList<ZvtSerialPortInfo> _ports;
};

void LinkManagerTest::initTestCase()
{
    // The list is read anew on each call, so later changes to _ports take effect. The lambda keeps
    // this, which holds because the test object in main() lives until qExec() has returned.
    ZvtSerialPortInfo::setPortEnumerator([this]() { return _ports; });
}

void LinkManagerTest::init()
{
    SettingsTest::resetSettingsFile();
    _ports.clear();
    AutoConnectSettings *settings = SettingsManager::instance()->autoConnectSettings();
    // UDP auto-connect is off so that a pass makes links for boards alone; the test that wants it
    // switches it on.
    settings->autoConnectUDP()->setRawValue(false);
    settings->autoConnectPixhawk()->setRawValue(true);
    settings->autoConnectSiKRadio()->setRawValue(true);
}

void LinkManagerTest::_dropAll()
{
    LinkManager *manager = LinkManager::instance();
    for (const SharedLinkInterfacePtr &link : manager->links()) {
        // Links go before configurations, so that the removal below need not end a running link.
        // The spy is set up before disconnect() because the signal may come from within that call.
        QSignalSpy gone(link.get(), &LinkInterface::disconnected);
        link->disconnect();
        (void)gone.wait(3000);
    }
    for (const SharedLinkConfigurationPtr &config : manager->linkConfigurations()) {
        manager->removeConfiguration(config.get());
    }
}

void LinkManagerTest::cleanup()
{
    _dropAll();
    // Qt Test runs this after a failed test too. Clearing the key keeps the links of the next test
    // from being signed.
    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(QString());
}

void LinkManagerTest::channelPool()
{
    LinkManager *manager = LinkManager::instance();
    QList<int> channels;
    for (int i = 0; i < 15; ++i) {
        // Channel 0 is not handed out, so 15 channels are available. The 16th request gets 255,
        // the value for no channel, together with a warning.
        channels << manager->allocateMavlinkChannel();
    }
    QCOMPARE(channels, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
    QCOMPARE(manager->allocateMavlinkChannel(), uint8_t(255));
    // Channel 7 comes back at once because it is the only free one. Giving back 255 does nothing,
    // so the request after it still fails.
    manager->freeMavlinkChannel(7);
    QCOMPARE(manager->allocateMavlinkChannel(), uint8_t(7));
    manager->freeMavlinkChannel(255);
    QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
    QCOMPARE(manager->allocateMavlinkChannel(), uint8_t(255));
    // The pool outlives this test, so no reservation may be left in it.
    for (int channel = 1; channel <= 15; ++channel) {
        manager->freeMavlinkChannel(static_cast<uint8_t>(channel));
    }
}

void LinkManagerTest::reusedChannelStartsClean()
{
    LinkManager *manager = LinkManager::instance();
    const uint8_t channel = manager->allocateMavlinkChannel();
    QVERIFY(channel != LinkManager::noMavlinkChannel);
    const auto channelType = static_cast<mavlink_channel_t>(channel);

    // Left as a signed radio link leaves it.
    QVERIFY(MAVLinkSigning::initSigning(channelType, "abc", MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(mavlink_get_channel_status(channel)->signing);
    // The next allocation returns the same channel, so the state seen below is what the pool left
    // on it.
    manager->freeMavlinkChannel(channel);

    QCOMPARE(manager->allocateMavlinkChannel(), channel);
    // A failing check returns from the test at once; the guard gives the channel back even then.
    const auto release = qScopeGuard([manager, channel]() { manager->freeMavlinkChannel(channel); });
    const mavlink_status_t *status = mavlink_get_channel_status(channel);
    QCOMPARE(status->signing, nullptr);
    QCOMPARE(status->signing_streams, nullptr);
    mavlink_setup_signing_t setup;
    MAVLinkSigning::createSetupSigning(channelType, 1, 1, setup);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(setup.secret_key), sizeof(setup.secret_key)),
             QByteArray(sizeof(setup.secret_key), '\0'));

    // An unsigned frame of a board parses on it.
    const QByteArray frame = CommsTest::heartbeatFrame(3, 1);
    int parsed = 0;
    // The parser takes one byte at a time and reports a frame at its last byte, so the 21 bytes of
    // the heartbeat must count as one.
    for (const char byte : frame) {
        mavlink_message_t message;
        mavlink_status_t frameStatus;
        if (mavlink_parse_char(channel, static_cast<uint8_t>(byte), &message, &frameStatus) == MAVLINK_FRAMING_OK) {
            ++parsed;
        }
    }
    QCOMPARE(parsed, 1);
}

void LinkManagerTest::secureLinkOnReusedChannelAcceptsUnsigned_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("loopback TCP") << int(LinkConfiguration::TypeTcp);
    QTest::newRow("USB-direct serial") << int(LinkConfiguration::TypeSerial);
}

void LinkManagerTest::secureLinkOnReusedChannelAcceptsUnsigned()
{
    QFETCH(int, type);

    // The station signs: every link that is not secure gets the key.
    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(QStringLiteral("abc"));
    LinkManager *manager = LinkManager::instance();

    // The channel the link is going to get, last used by a signed link.
    const uint8_t channel = manager->allocateMavlinkChannel();
    QVERIFY(channel != LinkManager::noMavlinkChannel);
    const auto channelType = static_cast<mavlink_channel_t>(channel);
    QVERIFY(MAVLinkSigning::initSigning(channelType, "abc", MAVLinkSigning::acceptUnsignedCallback));
    // Given back straight away so that the link below is handed this very channel, which the
    // comparison with mavlinkChannel() confirms.
    manager->freeMavlinkChannel(channel);

    // The board's end: a TCP server, or the far side of a pseudo-terminal pair.
    QTcpServer server;
    SerialPtyPair pty;
    QSerialPort serialPeer;
    QTcpSocket *tcpPeer = nullptr;
    LinkConfiguration *linkConfig = nullptr;
    if (type == LinkConfiguration::TypeTcp) {
        // Port 0 lets the system choose a free port. The loopback address is what makes this TCP
        // link count as secure.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        auto *tcp = new TCPConfiguration(QStringLiteral("loopback"));
        QVERIFY(tcp->setHost(QStringLiteral("127.0.0.1")));
        tcp->setPort(server.serverPort());
        linkConfig = tcp;
    } else {
        QVERIFY2(pty.start(), qPrintable(pty.errorString()));
        auto *serial = new SerialConfiguration(QStringLiteral("usb direct"));
        // The link opens one end of the pair, the test the other. The USB-direct flag makes a
        // serial link count as secure.
        serial->setPortName(pty.locationA());
        serial->setUsbDirect(true);
        linkConfig = serial;
    }
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(linkConfig);
    QVERIFY(manager->createConnectedLink(config, false));
    const SharedLinkInterfacePtr link = config->sharedLink();
    QVERIFY(link->isSecureConnection());
    QCOMPARE(link->mavlinkChannel(), channel);
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(), 5000);

    std::function<void(const QByteArray &)> send;
    if (type == LinkConfiguration::TypeTcp) {
        // The connection may have come in while the event loop ran above. In that case waiting for
        // a new one would time out, so a pending one is looked for first.
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(5000));
        tcpPeer = server.nextPendingConnection();
        send = [tcpPeer](const QByteArray &bytes) { tcpPeer->write(bytes); tcpPeer->flush(); };
    } else {
        serialPeer.setPortName(pty.locationB());
        QVERIFY(serialPeer.open(QIODevice::ReadWrite));
        send = [&serialPeer](const QByteArray &bytes) { serialPeer.write(bytes); serialPeer.flush(); };
    }

    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    // The signal comes from a singleton shared by the links, so both the link and the system id
    // must match.
    const auto heardFrom = [&received, &link](int sysid) {
        return std::any_of(received.cbegin(), received.cend(), [&](const QList<QVariant> &args) {
            return args.at(0).value<LinkInterface *>() == link.get() && args.at(1).toInt() == sysid;
        });
    };
    send(CommsTest::heartbeatFrame(7, 1));
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(7), 5000);

    // Signing left on the channel when the set-up runs again (as for a new key): the secure link switches it off.
    QVERIFY(MAVLinkSigning::initSigning(channelType, "abc", MAVLinkSigning::acceptUnsignedCallback));
    // Runs the signing set-up again for the open link. The system id 8 sent next differs from the
    // earlier 7, so the first heartbeat cannot satisfy the second check.
    manager->resetMavlinkSigning();
    QCOMPARE(mavlink_get_channel_status(channel)->signing, nullptr);
    send(CommsTest::heartbeatFrame(8, 1));
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(8), 5000);
}

void LinkManagerTest::noKindGivesNoLink()
{
    LinkManager *manager = LinkManager::instance();
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(new NoKindConfiguration);
    const qsizetype links = manager->links().size();
    QVERIFY(!manager->createConnectedLink(config));
    QCOMPARE(manager->links().size(), links);
    QVERIFY(!config->link());
}

void LinkManagerTest::noFreeChannelGivesNoLink()
{
    LinkManager *manager = LinkManager::instance();
    QList<uint8_t> taken;
    // The list is captured by reference, so the guard frees whatever it holds when the test ends,
    // on a failed check as well.
    const auto release = qScopeGuard([&taken, manager]() {
        for (const uint8_t channel : std::as_const(taken)) {
            manager->freeMavlinkChannel(channel);
        }
    });
    QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
    // Takes channels until none is left. The last, failing request causes the one warning
    // announced above.
    for (uint8_t channel = manager->allocateMavlinkChannel(); channel != LinkManager::noMavlinkChannel;
         channel = manager->allocateMavlinkChannel()) {
        taken << channel;
    }
    QVERIFY(!taken.isEmpty());

    // Every channel taken: the link is not made.
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(new UDPConfiguration(QStringLiteral("no channel")));
    const qsizetype links = manager->links().size();
    // The failure is reported three times: by the allocation, by the link and by the manager. Each
    // message has to appear, or the test fails.
    QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_allocateMavlinkChannel.*failed")));
    QTest::ignoreMessage(QtWarningMsg, "Link failed to setup mavlink channels");
    QVERIFY(!manager->createConnectedLink(config, false));
    QCOMPARE(manager->links().size(), links);
    QVERIFY(!config->link());

    // With one channel free again the same configuration gets its link on that channel.
    const uint8_t freed = taken.takeLast();
    manager->freeMavlinkChannel(freed);
    QVERIFY(manager->createConnectedLink(config, false));
    QVERIFY(config->link());
    QCOMPARE(config->link()->mavlinkChannel(), freed);
}

void LinkManagerTest::fullChannelPoolIsToldAndLeavesNothing()
{
    LinkManager *manager = LinkManager::instance();
    auto *app = qobject_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QVERIFY(app);

    // As many open links as there are channels for links.
    constexpr int openLinks = LinkManager::mavlinkChannelCount - 1;
    for (int i = 0; i < openLinks; ++i) {
        SharedLinkConfigurationPtr open = manager->_appendConfiguration(new UDPConfiguration(QStringLiteral("open %1").arg(i)));
        QVERIFY2(manager->createConnectedLink(open, false), qPrintable(open->name()));
    }
    QCOMPARE(manager->links().size(), openLinks);

    SharedLinkConfigurationPtr config = manager->_appendConfiguration(new UDPConfiguration(QStringLiteral("one too many")));
    // Linux keeps 15 characters of a thread name. The full name has 16, so the one to look for is
    // "UDP_one too man".
    const QString threadName = QStringLiteral("UDP_one too many").left(15);
    app->clearAppMessages();
    // Repeated to show that a failed attempt leaves nothing behind. With showError false the last
    // one fails without telling the user, which leaves three messages.
    for (const bool showError : {true, true, true, false}) {
        QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_allocateMavlinkChannel.*failed")));
        QTest::ignoreMessage(QtWarningMsg, "Link failed to setup mavlink channels");
        QVERIFY(!manager->createConnectedLink(config, showError));
        QVERIFY(!config->link());
        QCOMPARE(manager->links().size(), openLinks);
    }
    // The made link and its thread are gone again (a joined thread leaves the task list a moment later). A new
    // thread takes its name once it first runs.
    QTRY_VERIFY_WITH_TIMEOUT(threadNames().contains(QStringLiteral("UDP_open 0")), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!threadNames().contains(threadName), ZvtTest::scaledMs(5000));

    // Told once for each attempt that shows errors, with the reason.
    const QList<QPair<QString, QString>> messages = app->appMessages();
    QCOMPARE(messages.size(), 3);
    for (const auto &message : messages) {
        QCOMPARE(message.first, QStringLiteral("Link Error"));
        QVERIFY2(message.second.contains(QStringLiteral("one too many")), qPrintable(message.second));
        QVERIFY2(message.second.contains(QStringLiteral("every MAVLink channel is in use (15 links are open)")),
                 qPrintable(message.second));
    }

    // Once an open link has gone, the same configuration connects.
    const SharedLinkInterfacePtr first = manager->links().first();
    QSignalSpy gone(first.get(), &LinkInterface::disconnected);
    first->disconnect();
    // The signal may already have come during disconnect(), hence the second condition.
    QVERIFY(gone.wait(5000) || !gone.isEmpty());
    QTRY_COMPARE(manager->links().size(), openLinks - 1);
    // first still keeps the old link object alive, so its channel has to be free again without
    // waiting for the object's end.
    QVERIFY(manager->createConnectedLink(config, true));
    QVERIFY(config->link());
}

void LinkManagerTest::editCancelClearsTheFlag()
{
    LinkManager *manager = LinkManager::instance();
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(new UDPConfiguration(QStringLiteral("E")));
    // The guarded pointer turns null when the copy is deleted, which shows that cancelling clears
    // the flag of the original and also disposes of the copy.
    QPointer<LinkConfiguration> copy = manager->startConfigurationEditing(config.get());
    QVERIFY(copy);
    QVERIFY(config->isEditing());
    QVERIFY(copy->isEditing());
    manager->cancelConfigurationEditing(copy);
    QVERIFY(!config->isEditing());
    QVERIFY(!copy);
}

void LinkManagerTest::editResetsLastCntIdOnlyForAnotherPeer_data()
{
    QTest::addColumn<bool>("changePort");
    QTest::newRow("another port") << true;
    QTest::newRow("name only") << false;
}

void LinkManagerTest::editResetsLastCntIdOnlyForAnotherPeer()
{
    QFETCH(bool, changePort);
    LinkManager *manager = LinkManager::instance();
    auto *serial = new SerialConfiguration(QStringLiteral("S"));
    serial->setPortName(QStringLiteral("/dev/ttyS1"));
    serial->setLastCntId(3);
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(serial);

    auto *copy = qobject_cast<SerialConfiguration *>(manager->startConfigurationEditing(config.get()));
    QVERIFY(copy);
    copy->setName(QStringLiteral("S renamed"));
    if (changePort) {
        copy->setPortName(QStringLiteral("/dev/ttyS2"));
    }
    QSignalSpy named(config.get(), &LinkConfiguration::nameChanged);
    manager->endConfigurationEditing(config.get(), copy);
    QCOMPARE(config->name(), QStringLiteral("S renamed"));
    // With another port the peer may be a different one, so the remembered 3 no longer applies and
    // goes back to -1. A new name changes nothing about the peer, so 3 has to survive.
    QCOMPARE(config->lastCntId(), changePort ? -1 : 3);
    QVERIFY(!config->isEditing());
    QVERIFY(!named.isEmpty());
    QCOMPARE(SettingsTest::settingsFileContents().value("LinkConfigurations/Link0/name").toString(),
             QStringLiteral("S renamed"));
}

void LinkManagerTest::removeDisconnectsAndSaves()
{
    LinkManager *manager = LinkManager::instance();
    auto *udp = new UDPConfiguration(QStringLiteral("R"));
    SharedLinkConfigurationPtr config = manager->_appendConfiguration(udp);
    manager->_appendConfiguration(new UDPConfiguration(QStringLiteral("Kept")));
    QVERIFY(manager->createConnectedLink(config, false));
    LinkInterface *link = config->link();
    QTRY_VERIFY(link->isConnected());
    QSignalSpy gone(link, &LinkInterface::disconnected);
    manager->removeConfiguration(config.get());
    QVERIFY(gone.wait(5000));
    const QVariantMap contents = SettingsTest::settingsFileContents();
    // The remaining configuration moves up to Link0, since entries are numbered without gaps.
    QCOMPARE(contents.value("LinkConfigurations/count").toInt(), 1);
    QCOMPARE(contents.value("LinkConfigurations/Link0/name").toString(), QStringLiteral("Kept"));
    QVERIFY(!manager->linkConfigurations().contains(config));
}

void LinkManagerTest::filterCompositePorts_data()
{
    QTest::addColumn<QList<ZvtSerialPortInfo>>("ports");
    QTest::addColumn<QStringList>("kept");

    // Both ports share vendor, product and serial number, so they are one device. Its SLCAN port
    // goes even though it comes first; by order alone a would be kept and b dropped.
    QTest::newRow("SLCAN dropped") << QList<ZvtSerialPortInfo>{port("/dev/a", 1, 2, "CubeOrange SLCAN", "S1"),
                                                               port("/dev/b", 1, 2, "CubeOrange", "S1")}
                                   << QStringList{"b"};
    QTest::newRow("second port of a device") << QList<ZvtSerialPortInfo>{port("/dev/a", 1, 2, "FC", "S1"),
                                                                         port("/dev/b", 1, 2, "FC", "S1")}
                                             << QStringList{"a"};
    // An NMEA description exempts a port from the rule of one port per device.
    QTest::newRow("NMEA port kept") << QList<ZvtSerialPortInfo>{port("/dev/a", 1, 2, "GPS", "S1"),
                                                                port("/dev/b", 1, 2, "GPS NMEA", "S1")}
                                    << QStringList{"a", "b"};
    // A serial number of 0 identifies nothing, so two such ports count as two devices.
    QTest::newRow("serial number 0") << QList<ZvtSerialPortInfo>{port("/dev/a", 1, 2, "X", "0"),
                                                                 port("/dev/b", 1, 2, "X", "0")}
                                     << QStringList{"a", "b"};
    QTest::newRow("other device") << QList<ZvtSerialPortInfo>{port("/dev/a", 1, 2, "X", "S1"),
                                                              port("/dev/b", 1, 3, "X", "S1")}
                                  << QStringList{"a", "b"};
}

void LinkManagerTest::filterCompositePorts()
{
    QFETCH(QList<ZvtSerialPortInfo>, ports);
    QFETCH(QStringList, kept);
    // Filters the list in place and keeps the order of what remains.
    LinkManager::_filterCompositePorts(ports);
    QStringList names;
    for (const ZvtSerialPortInfo &info : ports) {
        names << info.portName();
    }
    QCOMPARE(names, kept);
}

void LinkManagerTest::boardIsConnectedAfterSettling_data()
{
    QTest::addColumn<quint16>("vid");
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QString>("boardName");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("usbDirect");

    // The flight controller is itself the USB device, so its link is USB-direct and secure. Behind
    // the radio's port lies an air link, which is neither.
    QTest::newRow("flight controller") << px4Vid << px4FmuV2Pid << "PX4 FMU V2" << 115200 << true;
    QTest::newRow("SiK radio") << sikVid << sikPid << "SiK Radio" << 57600 << false;
}

void LinkManagerTest::boardIsConnectedAfterSettling()
{
    QFETCH(quint16, vid);
    QFETCH(quint16, pid);
    QFETCH(QString, boardName);
    QFETCH(int, baud);
    QFETCH(bool, usbDirect);

    SerialPtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorString()));
    _ports = {port(pty.locationA(), vid, pid, QStringLiteral("board"), QStringLiteral("SN1"))};

    LinkManager *manager = LinkManager::instance();
    // Six passes merely count the board and the seventh connects it, so a port that shows up
    // briefly gets no link.
    for (int pass = 1; pass <= 6; ++pass) {
        _runPass();
        QVERIFY2(manager->links().isEmpty(), qPrintable(QStringLiteral("pass %1").arg(pass)));
    }
    _runPass();
    QCOMPARE(manager->links().size(), 1);
    const SharedLinkConfigurationPtr config = manager->links().first()->linkConfiguration();
    auto *serial = qobject_cast<SerialConfiguration *>(config.get());
    QVERIFY(serial);
    QCOMPARE(serial->name(), QStringLiteral("%1 on a (AutoConnect)").arg(boardName));
    QCOMPARE(serial->baud(), baud);
    QCOMPARE(serial->usbDirect(), usbDirect);
    QCOMPARE(serial->portName(), pty.locationA());
    QVERIFY(serial->isDynamic());
    QVERIFY(serial->isAutoConnect());
    QCOMPARE(manager->links().first()->isSecureConnection(), usbDirect);
    QCOMPARE(LinkManager::isLinkUSBDirect(manager->links().first().get()), usbDirect);

    // While its link lives the board is not counted again.
    for (int pass = 0; pass < 8; ++pass) {
        _runPass();
    }
    QCOMPARE(manager->links().size(), 1);
}

void LinkManagerTest::bootloaderIsNeverConnected()
{
    // No vendor or product id is given, so the description alone marks the port as a bootloader.
    // Ten passes go beyond the seventh, at which a board would be connected.
    _ports = {port(QStringLiteral("/dev/ttyFake0"), 0, 0, QStringLiteral("PX4 BL FMU v6X.x"))};
    for (int pass = 0; pass < 10; ++pass) {
        _runPass();
    }
    QVERIFY(LinkManager::instance()->links().isEmpty());
}

void LinkManagerTest::switchedOffBoardIsNotCounted()
{
    // A real terminal: once counted, the board's link is made and stays.
    SerialPtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorString()));
    LinkManager *manager = LinkManager::instance();
    SettingsManager::instance()->autoConnectSettings()->autoConnectPixhawk()->setRawValue(false);
    _ports = {port(pty.locationA(), px4Vid, px4FmuV2Pid, QStringLiteral("board"), QStringLiteral("SN1"))};
    // Had these ten passes been counted, the board would connect at the first pass after the
    // setting is switched on.
    for (int pass = 1; pass <= 10; ++pass) {
        _runPass();
        QVERIFY2(manager->links().isEmpty(), qPrintable(QStringLiteral("switched off, pass %1").arg(pass)));
    }

    // Switched on later, it is counted from 1: connected at the 7th pass, not before.
    SettingsManager::instance()->autoConnectSettings()->autoConnectPixhawk()->setRawValue(true);
    for (int pass = 1; pass <= 6; ++pass) {
        _runPass();
        QVERIFY2(manager->links().isEmpty(), qPrintable(QStringLiteral("switched on, pass %1").arg(pass)));
    }
    _runPass();
    QCOMPARE(manager->links().size(), 1);
    auto *serial = qobject_cast<SerialConfiguration *>(manager->links().first()->linkConfiguration().get());
    QVERIFY(serial);
    QCOMPARE(serial->portName(), pty.locationA());
}

void LinkManagerTest::boardThatComesBackIsCountedAfresh_data()
{
    QTest::addColumn<bool>("unplugged"); // else switched off in the settings
    QTest::newRow("switched off in the settings") << false;
    QTest::newRow("unplugged") << true;
}

void LinkManagerTest::boardThatComesBackIsCountedAfresh()
{
    QFETCH(bool, unplugged);
    SerialPtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorString()));
    LinkManager *manager = LinkManager::instance();
    const ZvtSerialPortInfo board = port(pty.locationA(), px4Vid, px4FmuV2Pid, QStringLiteral("board"), QStringLiteral("SN1"));

    // Seen for three passes, then away for a while before the settling time is over.
    _ports = {board};
    // Three passes leave the count unfinished. Had it been kept over the absence, the board would
    // connect at the fourth pass after its return; had the absence been counted as well, 3 + 5 =
    // 8, at the first.
    for (int pass = 1; pass <= 3; ++pass) {
        _runPass();
    }
    if (unplugged) {
        _ports.clear();
    } else {
        SettingsManager::instance()->autoConnectSettings()->autoConnectPixhawk()->setRawValue(false);
    }
    for (int pass = 1; pass <= 5; ++pass) {
        _runPass();
    }
    QVERIFY(manager->links().isEmpty());

    // Back again: it settles the whole time anew, connected at the 7th pass.
    _ports = {board};
    SettingsManager::instance()->autoConnectSettings()->autoConnectPixhawk()->setRawValue(true);
    // Zero stands for no link within ten passes. The loop ends at the first pass with a link, so a
    // failed comparison tells how early or late the connection came.
    int connectedAt = 0;
    for (int pass = 1; pass <= 10 && connectedAt == 0; ++pass) {
        _runPass();
        connectedAt = manager->links().isEmpty() ? 0 : pass;
    }
    QCOMPARE(connectedAt, 7);
}

void LinkManagerTest::udpAutoConnectListensOn14550()
{
    // The real port: another station or test may hold it.
    {
        // Bound without sharing, so the probe fails when another socket holds the port. It is
        // closed at the end of the block, before the link binds the same port.
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::AnyIPv4, 14550, QAbstractSocket::DontShareAddress)) {
            QSKIP(qPrintable(QStringLiteral("UDP port 14550 is in use by another program (%1)").arg(probe.errorString())));
        }
    }
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(true);
    // Unlike a board, the UDP link has no settling time: the first pass makes it.
    _runPass();
    LinkManager *manager = LinkManager::instance();
    QCOMPARE(manager->links().size(), 1);
    const SharedLinkInterfacePtr link = manager->links().first();
    auto *udp = qobject_cast<UDPConfiguration *>(link->linkConfiguration().get());
    QVERIFY(udp);
    QCOMPARE(udp->name(), QStringLiteral("UDP Link (AutoConnect)"));
    QCOMPARE(udp->localPort(), quint16(14550));
    QVERIFY(udp->isDynamic());
    QTRY_VERIFY(link->isConnected());

    // A second pass keeps the one link.
    _runPass();
    QCOMPARE(manager->links().size(), 1);
}

void LinkManagerTest::failedConnectLeavesNothing_data()
{
    // kind selects the way of connecting in the test. title has to match exactly, while error has
    // to be contained in the message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("error");

    QTest::newRow("corrupt log") << "replay" << "Log Replay Link Error" << "is corrupt or empty.";
    QTest::newRow("log with an active vehicle") << "vehicle" << "Log Replay Link Error"
                                                << "You must close all connections prior to replaying a log.";
    QTest::newRow("Bluetooth without adapter") << "bluetooth" << "Bluetooth Link Error" << "Link saved bt: (Device: Radio) ";
}

void LinkManagerTest::failedConnectLeavesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, error);

    if (kind == QStringLiteral("bluetooth") && ZvtDeviceInfo::isBluetoothAvailable()) {
        QSKIP("This machine has a Bluetooth adapter");
    }
    // More attempts than there are channels.
    constexpr int attempts = 20;
    LinkManager *manager = LinkManager::instance();
    auto *app = qobject_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    app->clearAppMessages();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("corrupt.tlog"));
    {
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        // The byte 0x42 is no MAVLink start marker, so no message can be found in the file. The
        // block closes the file before a replay reads it.
        QCOMPARE(log.write(QByteArray(5000, '\x42')), qint64(5000));
    }
    if (kind == QStringLiteral("vehicle")) {
        // The same corrupt file is replayed in this row, so getting the other message shows that
        // the vehicle check comes before the log is judged.
        LogReplayLink::setActiveVehicleProbe([]() { return true; });
    }
    // The probe is not tied to this test and would affect later ones; the guard resets it on an
    // early return too.
    const auto noVehicle = qScopeGuard([]() { LogReplayLink::setActiveVehicleProbe(nullptr); });

    // Saved links: one that stays as it is and, for Bluetooth, the link tried.
    manager->endCreateConfiguration(new UDPConfiguration(QStringLiteral("kept")));
    SharedLinkConfigurationPtr bluetoothConfig;
    if (kind == QStringLiteral("bluetooth")) {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.bluetooth*=false"));
        auto *bluetooth = new BluetoothConfiguration(QStringLiteral("saved bt"));
        const QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("11:22:33:44:55:66")), QStringLiteral("Radio"), 0);
        // Reports a made-up device as discovered, so that setDevice() can pick it by name without
        // a scan.
        QVERIFY(QMetaObject::invokeMethod(bluetooth, "_deviceDiscovered", Qt::DirectConnection,
                                          Q_ARG(QBluetoothDeviceInfo, info)));
        bluetooth->setDevice(QStringLiteral("Radio"));
        manager->endCreateConfiguration(bluetooth);
        bluetoothConfig = manager->linkConfigurations().last();
    }
    const auto savedLinks = []() {
        QVariantMap links;
        const QVariantMap contents = SettingsTest::settingsFileContents();
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            if (it.key().startsWith(QStringLiteral("LinkConfigurations/"))) {
                links.insert(it.key(), it.value());
            }
        }
        return links;
    };
    const QVariantMap savedBefore = savedLinks();
    QVERIFY(!savedBefore.isEmpty());
    const QList<SharedLinkConfigurationPtr> configsBefore = manager->linkConfigurations();
    const qsizetype linksBefore = manager->links().size();

    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QByteArray tag = QByteArray("attempt ") + QByteArray::number(attempt);
        // Turns null when the link is destroyed, which is the end the loop waits for.
        QPointer<LinkInterface> link;
        if (kind == QStringLiteral("bluetooth")) {
            // Success here means that a link was made; the connection itself fails afterwards.
            QVERIFY2(manager->createConnectedLink(bluetoothConfig, true), tag.constData());
            link = bluetoothConfig->link();
        } else {
            link = manager->startLogReplay(logPath);
        }
        QVERIFY2(link, tag.constData());
        // Ends as a disconnect: dropped by the manager and destroyed, its channel given back.
        QTRY_VERIFY2_WITH_TIMEOUT(link.isNull(), tag.constData(), 15000);
        QCOMPARE(manager->links().size(), linksBefore);
        // The replay is started from a path, so a configuration made for it has to be gone again
        // as well.
        QVERIFY2(manager->linkConfigurations() == configsBefore, tag.constData());
    }

    // Every attempt told the user once.
    const QList<QPair<QString, QString>> messages = app->appMessages();
    QCOMPARE(messages.size(), attempts);
    for (const auto &message : messages) {
        QCOMPARE(message.first, title);
        QVERIFY2(message.second.contains(error), qPrintable(message.second));
    }

    // All channels free again, and nothing of the attempts among the saved links.
    QList<uint8_t> channels;
    for (int i = 0; i < 15; ++i) {
        channels << manager->allocateMavlinkChannel();
    }
    // Given back before the check, so that a failure does not leave the next test without
    // channels. Giving back 255 has no effect, as channelPool() shows.
    for (const uint8_t channel : std::as_const(channels)) {
        manager->freeMavlinkChannel(channel);
    }
    QVERIFY(!channels.contains(LinkManager::noMavlinkChannel));
    // Saving now would write a configuration left behind by an attempt, so unchanged entries show
    // that there is none to be saved.
    manager->saveLinkConfigurationList();
    QCOMPARE(savedLinks(), savedBefore);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // Heartbeats open the temporary telemetry log in the system temporary directory: a private one here.
    QTemporaryDir tempDir;
    if (!tempDir.isValid()) {
        qCritical("no private temporary directory: %s", qPrintable(tempDir.errorString()));
        return 1;
    }
    // Has to be set before anything asks for the temporary directory. tempDir is declared before
    // app, so the directory is deleted only once the application object is gone.
    qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    LinkManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LinkManagerTest.moc"
