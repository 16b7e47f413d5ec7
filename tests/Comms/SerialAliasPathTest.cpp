// A serial port named by an alias (a link such as /dev/serial/by-id/...) is the port the system lists under its
// own device path: the link keeps it open, the saved link finds it and auto-connect does not open it twice.
#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "SerialPtyPair.h"
#include "SerialWorker.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

class TestSerialLink : public SerialLink
{
public:
    using SerialLink::SerialLink;
    bool connectLink() { return _connect(); }
};

constexpr quint16 px4Vid = 9900;
constexpr quint16 px4FmuV2Pid = 17;

} // namespace

// The system lists a port by its device path; the user picked it by an alias that links to that path.
class SerialAliasPathTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkKeepsPortOpenedByAlias();
    void savedLinkByAliasAutoConnects();
    void boardOpenedByAliasIsNotOpenedTwice();

private:
    SharedLinkConfigurationPtr _savedConfig(bool autoConnect);

    SerialPtyPair *_pty = nullptr;
    QTemporaryDir _aliases;
    QString _alias;
    QString _device;
    // Read by the link's worker thread too.
    QMutex _portsMutex;
    QList<ZvtSerialPortInfo> _ports;
};

void SerialAliasPathTest::init()
{
    SettingsTest::resetSettingsFile();
    AutoConnectSettings *settings = SettingsManager::instance()->autoConnectSettings();
    settings->autoConnectUDP()->setRawValue(false);
    settings->autoConnectPixhawk()->setRawValue(true);

    _pty = new SerialPtyPair();
    QVERIFY2(_pty->start(), qPrintable(_pty->errorString()));
    _device = QFileInfo(_pty->locationA()).canonicalFilePath();
    QVERIFY(_device.startsWith(QStringLiteral("/dev/")));

    QVERIFY(QDir(_aliases.path()).mkpath(QStringLiteral("by-id")));
    _alias = _aliases.filePath(QStringLiteral("by-id/usb-Test_Board_SN1-if00"));
    QFile::remove(_alias);
    QVERIFY(QFile::link(_device, _alias));

    ZvtSerialPortInfo::Details details;
    details.portName = QFileInfo(_device).fileName();
    details.systemLocation = _device;
    details.description = QStringLiteral("board");
    details.serialNumber = QStringLiteral("SN1");
    details.vendorIdentifier = px4Vid;
    details.productIdentifier = px4FmuV2Pid;
    details.hasVendorIdentifier = true;
    details.hasProductIdentifier = true;
    {
        QMutexLocker locker(&_portsMutex);
        _ports = {ZvtSerialPortInfo(details)};
    }
    ZvtSerialPortInfo::setPortEnumerator([this]() {
        QMutexLocker locker(&_portsMutex);
        return _ports;
    });
}

void SerialAliasPathTest::cleanup()
{
    LinkManager *manager = LinkManager::instance();
    for (const SharedLinkInterfacePtr &link : manager->links()) {
        QSignalSpy gone(link.get(), &LinkInterface::disconnected);
        link->disconnect();
        (void)gone.wait(3000);
    }
    for (const SharedLinkConfigurationPtr &config : manager->linkConfigurations()) {
        manager->removeConfiguration(config.get());
    }
    ZvtSerialPortInfo::setPortEnumerator({});
    delete _pty;
    _pty = nullptr;
}

SharedLinkConfigurationPtr SerialAliasPathTest::_savedConfig(bool autoConnect)
{
    auto *config = new SerialConfiguration(QStringLiteral("board by alias"));
    config->setPortName(_alias);
    config->setBaud(115200);
    config->setAutoConnect(autoConnect);
    return LinkManager::instance()->_appendConfiguration(config);
}

void SerialAliasPathTest::linkKeepsPortOpenedByAlias()
{
    auto config = QSharedPointer<SerialConfiguration>::create(QStringLiteral("alias"));
    config->setPortName(_alias);
    QCOMPARE(config->portName(), _alias);

    TestSerialLink link(config);
    QSignalSpy connected(&link, &LinkInterface::connected);
    QSignalSpy disconnected(&link, &LinkInterface::disconnected);
    QVERIFY(link.connectLink());
    QVERIFY(connected.wait(5000));

    // Two and a half availability checks pass with the port still listed: it stays open.
    QVERIFY(!disconnected.wait(SerialWorker::portAvailabilityIntervalMs * 5 / 2));
    QVERIFY(link.isConnected());
    // The display name is the listed port's.
    QCOMPARE(config->portDisplayName(), QFileInfo(_device).fileName());

    // Unplugged: the port leaves the list and the device goes (its reads fail), and the link closes.
    {
        QMutexLocker locker(&_portsMutex);
        _ports.clear();
    }
    delete _pty;
    _pty = nullptr;
    QVERIFY(disconnected.wait(SerialWorker::portAvailabilityIntervalMs * 3));
    QVERIFY(!link.isConnected());
}

void SerialAliasPathTest::savedLinkByAliasAutoConnects()
{
    SharedLinkConfigurationPtr config = _savedConfig(true);
    LinkManager::instance()->connectSavedAutoConnectLinks();
    QVERIFY(config->link());
    QSignalSpy connected(config->link(), &LinkInterface::connected);
    QVERIFY(connected.wait(5000));
}

void SerialAliasPathTest::boardOpenedByAliasIsNotOpenedTwice()
{
    SharedLinkConfigurationPtr config = _savedConfig(false);
    LinkManager *manager = LinkManager::instance();
    QVERIFY(manager->createConnectedLink(config, false));
    QSignalSpy connected(config->link(), &LinkInterface::connected);
    QVERIFY(connected.wait(5000));

    // More passes than a board needs to settle: the flight controller on the device path is the open one.
    for (int pass = 0; pass < 1 + LinkManager::autoConnectSettleMsecs / LinkManager::autoConnectIntervalMsecs + 2; ++pass) {
        QVERIFY(QMetaObject::invokeMethod(manager, "_runAutoConnectPass"));
    }
    QCOMPARE(manager->links().size(), 1);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    SerialAliasPathTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SerialAliasPathTest.moc"
