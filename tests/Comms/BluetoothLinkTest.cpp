/*
 * Exercises Bluetooth configurations and links without needing a real device. Devices are fed
 * straight into a configuration's discovery slot, after which setDevice() selects one by name and
 * the tests follow it through saving, loading, copying and linking. The link tests start
 * operations whose failures come back as signals, so they wait on signal spies while the event
 * loop runs. Tests that depend on a missing adapter skip themselves where one is present.
 */
#include "BluetoothConfiguration.h"
#include "BluetoothLink.h"
#include "ZvtDeviceInfo.h"

#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Makes _connect() callable from the tests and passes its result through; the inherited
// constructors keep creation the same as for the base class.
class TestBluetoothLink : public BluetoothLink
{
public:
    using BluetoothLink::BluetoothLink;
    bool connectLink() { return _connect(); }
};

// Stands in for a scan result. The slot is looked up by name at run time, so renaming it or
// changing its parameter type makes invokeMethod return false instead of breaking the build. The
// direct connection runs the slot before this returns, so callers can select the device at once.
void discover(BluetoothConfiguration &config, const QString &name, const QString &address)
{
    const QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    QVERIFY(QMetaObject::invokeMethod(&config, "_deviceDiscovered", Qt::DirectConnection,
                                      Q_ARG(QBluetoothDeviceInfo, info)));
}

} // namespace

// Bluetooth configurations and links on a machine that may have no adapter: everything must report, never crash.
class BluetoothLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaults();
    void saveAndLoad();
    void missingKeysKeepEmptyDevice();
    void copyTakesDevice();
    void discoveredDevices();
    void scanWithoutAdapterReports();
    void linkWithoutAdapter();
    void writeErrors_data();
    void writeErrors();
    void closingEndsThread();
};

void BluetoothLinkTest::initTestCase()
{
    // Discovery, socket and permission lines are not failures here.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.bluetooth*=false"));
}

void BluetoothLinkTest::defaults()
{
    const BluetoothConfiguration config(QStringLiteral("bt"));
    QCOMPARE(config.type(), LinkConfiguration::TypeBluetooth);
    QVERIFY(config.deviceName().isEmpty());
    QCOMPARE(config.address(), QStringLiteral("00:00:00:00:00:00"));
    QVERIFY(config.nameList().isEmpty());
    QVERIFY(!config.scanning());
    QCOMPARE(config.settingsURL(), QStringLiteral("BluetoothSettings.qml"));
    // The title depends on the machine, so the expected text is chosen with the same availability
    // query.
    QCOMPARE(config.settingsTitle(), ZvtDeviceInfo::isBluetoothAvailable() ? QStringLiteral("Bluetooth Link Settings")
                                                                           : QStringLiteral("Bluetooth Not Available"));
}

void BluetoothLinkTest::saveAndLoad()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    BluetoothConfiguration saved(QStringLiteral("bt"));
    discover(saved, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:66"));
    // Selection works by name among the discovered devices, so discover() has to come first.
    saved.setDevice(QStringLiteral("Radio"));
    saved.saveSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(settings.value(QStringLiteral("LinkConfigurations/Link0/deviceName")).toString(), QStringLiteral("Radio"));
    QCOMPARE(settings.value(QStringLiteral("LinkConfigurations/Link0/address")).toString(),
             QStringLiteral("11:22:33:44:55:66"));

    BluetoothConfiguration loaded(QStringLiteral("bt"));
    // The spy is attached before loading, because it records only emissions made after its
    // creation.
    QSignalSpy deviceSpy(&loaded, &BluetoothConfiguration::deviceChanged);
    loaded.loadSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    QCOMPARE(deviceSpy.count(), 1);
    QCOMPARE(loaded.deviceName(), QStringLiteral("Radio"));
    QCOMPARE(loaded.address(), QStringLiteral("11:22:33:44:55:66"));
}

void BluetoothLinkTest::missingKeysKeepEmptyDevice()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // An unrelated key makes the group exist while both device keys are absent, so loading must
    // leave the device empty and stay silent.
    settings.setValue(QStringLiteral("L/other"), 1);
    BluetoothConfiguration loaded(QStringLiteral("bt"));
    QSignalSpy deviceSpy(&loaded, &BluetoothConfiguration::deviceChanged);
    loaded.loadSettings(settings, QStringLiteral("L"));
    QCOMPARE(deviceSpy.count(), 0);
    QVERIFY(loaded.deviceName().isEmpty());
    QVERIFY(loaded.device().address.isNull());
}

void BluetoothLinkTest::copyTakesDevice()
{
    BluetoothConfiguration source(QStringLiteral("bt"));
    discover(source, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:66"));
    source.setDevice(QStringLiteral("Radio"));

    const BluetoothConfiguration copy(&source);
    QCOMPARE(copy.deviceName(), QStringLiteral("Radio"));
    QCOMPARE(copy.address(), QStringLiteral("11:22:33:44:55:66"));
    // Only the selected device is copied; the source's list, which holds Radio, is not.
    QVERIFY(copy.nameList().isEmpty());

    BluetoothConfiguration target(QStringLiteral("t"));
    QSignalSpy deviceSpy(&target, &BluetoothConfiguration::deviceChanged);
    // Copying into an existing object must announce the new device, which the constructor above
    // has no listener for.
    target.copyFrom(&source);
    QCOMPARE(deviceSpy.count(), 1);
    QCOMPARE(target.address(), QStringLiteral("11:22:33:44:55:66"));
}

void BluetoothLinkTest::discoveredDevices()
{
    BluetoothConfiguration config(QStringLiteral("bt"));
    QSignalSpy namesSpy(&config, &BluetoothConfiguration::nameListChanged);
    discover(config, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:01"));
    discover(config, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:02"));
    // Devices are told apart by address, not name: this repeat of 01 is dropped, while 02 was kept
    // as a second Radio. The nameless device that follows is dropped too, so five discoveries give
    // three names and three signals.
    discover(config, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:01"));
    discover(config, QString(), QStringLiteral("11:22:33:44:55:03"));
    discover(config, QStringLiteral("Other"), QStringLiteral("11:22:33:44:55:04"));
    QCOMPARE(config.nameList(), (QStringList{QStringLiteral("Radio"), QStringLiteral("Radio"), QStringLiteral("Other")}));
    QCOMPARE(namesSpy.count(), 3);

    QSignalSpy deviceSpy(&config, &BluetoothConfiguration::deviceChanged);
    config.setDevice(QStringLiteral("Radio"));
    // Two devices are called Radio, and the one found first wins.
    QCOMPARE(config.address(), QStringLiteral("11:22:33:44:55:01"));
    // The name match is case-sensitive, and an unknown name keeps the current device. Neither call
    // emits, so the count stays at 1.
    config.setDevice(QStringLiteral("radio"));
    config.setDevice(QStringLiteral("Missing"));
    QCOMPARE(deviceSpy.count(), 1);
    QCOMPARE(config.address(), QStringLiteral("11:22:33:44:55:01"));
}

void BluetoothLinkTest::scanWithoutAdapterReports()
{
    if (ZvtDeviceInfo::isBluetoothAvailable()) {
        QSKIP("This machine has a Bluetooth adapter");
    }
    BluetoothConfiguration config(QStringLiteral("bt"));
    QVERIFY(!config.isBluetoothEnabled());
    config.enableBluetooth(); // no adapter: nothing to switch on
    QVERIFY(!config.scanPending());

    QSignalSpy errorSpy(&config, &BluetoothConfiguration::errorOccurred);
    // An expected message must actually arrive, since Qt Test fails a test whose ignored message
    // never appears. It has to be registered before the call that triggers it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Bluetooth Configuration error:")));
    config.startScan();
    // The error may arrive during startScan() or later, and more than once, so this polls for at
    // least one.
    QTRY_VERIFY_WITH_TIMEOUT(errorSpy.count() >= 1, 5000);
    QVERIFY(!errorSpy.first().at(0).toString().isEmpty());
    QTRY_VERIFY(!config.scanning());
    QVERIFY(!config.scanPending());
}

void BluetoothLinkTest::linkWithoutAdapter()
{
    if (ZvtDeviceInfo::isBluetoothAvailable()) {
        QSKIP("This machine has a Bluetooth adapter");
    }
    auto config = QSharedPointer<BluetoothConfiguration>::create(QStringLiteral("bt"));
    discover(*config, QStringLiteral("Radio"), QStringLiteral("11:22:33:44:55:66"));
    config->setDevice(QStringLiteral("Radio"));

    TestBluetoothLink link(config);
    // The link owns its thread as a child object and names it after the configuration, here bt.
    QCOMPARE(link.findChild<QThread *>()->objectName(), QStringLiteral("Bluetooth_bt"));
    QVERIFY(!link.isSecureConnection());
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Socket error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:")));
    // True means only that the attempt was started; its failure arrives later through
    // communicationError.
    QVERIFY(link.connectLink());
    QVERIFY(errorSpy.wait(10000));
    // The failed attempt ends as a disconnect.
    QTRY_COMPARE(disconnectedSpy.count(), 1);
    QCOMPARE(errorSpy.first().at(0).toString(), QStringLiteral("Bluetooth Link Error"));
    QVERIFY2(errorSpy.first().at(1).toString().startsWith(QStringLiteral("Link bt: (Device: Radio) ")),
             qPrintable(errorSpy.first().at(1).toString()));
    QCOMPARE(connectedSpy.count(), 0);
    QVERIFY(!link.isConnected());
}

void BluetoothLinkTest::writeErrors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // Each error text is the part after the link prefix, which writeErrors() adds.
    QTest::newRow("empty") << QByteArray() << "Data to Send is Empty";
    QTest::newRow("not connected") << QByteArray("x") << "Socket is not connected";
}

void BluetoothLinkTest::writeErrors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);

    // No device is selected and no connection is attempted, so the result does not depend on an
    // adapter and the device part of the prefix is empty.
    TestBluetoothLink link(QSharedPointer<BluetoothConfiguration>::create(QStringLiteral("bt")));
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy sentSpy(&link, &LinkInterface::bytesSent);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:")));
    link.writeBytesThreadSafe(data.constData(), static_cast<int>(data.size()));
    QVERIFY(errorSpy.wait(5000));
    QCOMPARE(errorSpy.first().at(1).toString(), QStringLiteral("Link bt: (Device: ) ") + error);
    // A rejected write must not be reported as sent.
    QCOMPARE(sentSpy.count(), 0);
}

void BluetoothLinkTest::closingEndsThread()
{
    auto *link = new TestBluetoothLink(QSharedPointer<BluetoothConfiguration>::create(QStringLiteral("bt")));
    // QPointer turns null when the thread object is destroyed, so it can be checked after the link
    // is gone.
    QPointer<QThread> thread = link->findChild<QThread *>();
    // Waiting for the thread to run makes the deletion below shut down a live thread, not one that
    // never started.
    QTRY_VERIFY(thread->isRunning());
    // Within the wait limit: a thread let go outlives the link.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Failed to wait for Bluetooth Thread to close")));
    // Destruction has to stop the thread and delete it before returning, as the next check does
    // not wait.
    delete link;
    QVERIFY(thread.isNull());
}

// Creates a QCoreApplication, whose event loop the signal waits need, without requiring a display.
QTEST_GUILESS_MAIN(BluetoothLinkTest)
#include "BluetoothLinkTest.moc"
