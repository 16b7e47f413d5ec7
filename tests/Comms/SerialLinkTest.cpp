/*
 * Exercises the serial configuration and link classes over a pseudo-terminal pair: the link opens
 * one end and a QSerialPort in the test plays the vehicle at the other. Before each test a fresh
 * pair is started and an enumerator is installed that answers from _ports, which decides the
 * display names and board descriptions the classes get to see. Opening, reading and writing happen
 * on the link's worker thread, so outcomes are awaited through signal spies instead of being read
 * from return values. The port list and its counter are shared with that thread and are touched
 * only under _portsMutex.
 */
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "SerialPtyPair.h"
#include "ZvtSerialPortInfo.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

class TestSerialLink : public SerialLink
{
public:
    using SerialLink::SerialLink;
    // Makes _connect() callable without a link manager. True means only that opening has begun: a
    // missing device also returns true here and fails later through signals.
    bool connectLink() { return _connect(); }
};

ZvtSerialPortInfo fakePort(const QString &location, const QString &description = QStringLiteral("USB Serial"),
                           quint16 vid = 0, quint16 pid = 0)
{
    ZvtSerialPortInfo::Details details;
    // The listed name differs from the path on purpose: a location ending in /a is listed as
    // ttyFAKE_a, so a test can tell that a display name came from the list and was not cut from
    // the path.
    details.portName = QStringLiteral("ttyFAKE_") + QFileInfo(location).fileName();
    details.systemLocation = location;
    details.description = description;
    details.vendorIdentifier = vid;
    details.productIdentifier = pid;
    // An id of 0 stands for a port that reports none, which is the default for plain ports.
    details.hasVendorIdentifier = vid != 0;
    details.hasProductIdentifier = pid != 0;
    return ZvtSerialPortInfo(details);
}

} // namespace

// Serial links over socat pseudo-terminal pairs; the ports are listed by a fake enumerator because the system
// does not list pseudo terminals.
class SerialLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void configurationDefaults();
    void setPortName_data();
    void setPortName();
    void saveAndLoad();
    void loadKeepsStoredDisplayNameOfAbsentDevice();
    void copyLeavesBoardClass();
    void supportedBaudRates();

    void bytesFlowBothWays();
    void writesFromAnotherThreadKeepOrder();
    void missingDeviceReportsOnce();
    void bootloaderIsRefused();
    void writeErrors();
    void unpluggedDeviceDisconnects();
    void secureOnlyWhenUsbDirect();
    void closingEndsThread();
    void hungThreadDoesNotHangDestruction();

private:
    QSharedPointer<SerialConfiguration> _config(const QString &location);
    bool _connectAndOpenPeer(TestSerialLink &link, QSerialPort &peer);
    /// Replaces the listed ports; returns the number of enumerations made before the change.
    int _setPorts(const QList<ZvtSerialPortInfo> &ports);
    int _enumerations();

    SerialPtyPair *_pty = nullptr;
    // Read by the links' worker threads through the enumerator.
    QMutex _portsMutex;
    QList<ZvtSerialPortInfo> _ports;
    int _enumerationCount = 0;
};

void SerialLinkTest::init()
{
    _pty = new SerialPtyPair();
    QVERIFY2(_pty->start(), qPrintable(_pty->errorString()));
    // The pair has to be running before this, since its location is what gets listed.
    _setPorts({fakePort(_pty->locationA())});
    ZvtSerialPortInfo::setPortEnumerator([this]() {
        // Runs on whichever thread asks for the ports, hence the lock. The list is returned by
        // value, so callers keep their copy when a test swaps the ports.
        QMutexLocker locker(&_portsMutex);
        ++_enumerationCount;
        return _ports;
    });
}

int SerialLinkTest::_setPorts(const QList<ZvtSerialPortInfo> &ports)
{
    // The swap and the reading of the counter share one lock. If the counter later still equals
    // the returned value, nobody has listed the ports since the change.
    QMutexLocker locker(&_portsMutex);
    _ports = ports;
    return _enumerationCount;
}

int SerialLinkTest::_enumerations()
{
    QMutexLocker locker(&_portsMutex);
    return _enumerationCount;
}

void SerialLinkTest::cleanup()
{
    // The enumerator captures this object and is removed before anything else goes. Tests that
    // unplug the device have already deleted the pair and set _pty to null, which makes the delete
    // below do nothing.
    ZvtSerialPortInfo::setPortEnumerator({});
    delete _pty;
    _pty = nullptr;
}

QSharedPointer<SerialConfiguration> SerialLinkTest::_config(const QString &location)
{
    // The name is not arbitrary: tests look for it in the error text "Link pty: ..." and in the
    // thread name Serial_pty.
    auto config = QSharedPointer<SerialConfiguration>::create(QStringLiteral("pty"));
    config->setPortName(location);
    config->setBaud(115200);
    return config;
}

bool SerialLinkTest::_connectAndOpenPeer(TestSerialLink &link, QSerialPort &peer)
{
    // The spy exists before the connect starts, so a quick connected signal can't be missed. The
    // peer is opened only after the link reports itself connected.
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    if (!link.connectLink() || !connectedSpy.wait(5000) || !link.isConnected()) {
        return false;
    }
    peer.setPortName(_pty->locationB());
    return peer.open(QIODevice::ReadWrite);
}

void SerialLinkTest::configurationDefaults()
{
    const SerialConfiguration config(QStringLiteral("c"));
    QCOMPARE(config.type(), LinkConfiguration::TypeSerial);
    QCOMPARE(config.baud(), 57600);
    QCOMPARE(config.dataBits(), 8);
    QCOMPARE(config.flowControl(), 0);
    QCOMPARE(config.stopBits(), 1);
    QCOMPARE(config.parity(), 0);
    QVERIFY(config.portName().isEmpty());
    QVERIFY(config.portDisplayName().isEmpty());
    QVERIFY(!config.usbDirect());
    QCOMPARE(config.settingsURL(), QStringLiteral("SerialSettings.qml"));
    QCOMPARE(config.settingsTitle(), QStringLiteral("Serial Link Settings"));
}

void SerialLinkTest::setPortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<bool>("displayNameSet");

    QTest::newRow("spaces change nothing") << "   " << false << "/dev/before" << true;
    // Qt Test builds the table before init() runs, when there is no pair yet, so %A stands for its
    // path and the test fills it in. The blanks around it must be trimmed away.
    QTest::newRow("present port sets both") << " %A " << true << "%A" << true;
    QTest::newRow("absent device clears display name") << "/dev/ttyGone" << false << "/dev/ttyGone" << false;
}

void SerialLinkTest::setPortName()
{
    QFETCH(QString, name);
    QFETCH(QString, portName);
    QFETCH(bool, displayNameSet);

    name.replace(QStringLiteral("%A"), _pty->locationA());
    portName.replace(QStringLiteral("%A"), _pty->locationA());
    {
        QMutexLocker locker(&_portsMutex);
        // Listed so that the first setPortName() finds a display name. Without one, the rows could
        // not show that blanks keep it and that an absent device clears it.
        _ports.append(fakePort(QStringLiteral("/dev/before")));
    }

    SerialConfiguration config(QStringLiteral("c"));
    config.setPortName(QStringLiteral("/dev/before"));
    QCOMPARE(config.portDisplayName(), QStringLiteral("ttyFAKE_before"));

    QSignalSpy nameSpy(&config, &SerialConfiguration::portNameChanged);
    config.setPortName(name);
    QCOMPARE(config.portName(), portName);
    // In the blanks row the name stays /dev/before and no signal may come; the other rows change
    // it and must signal exactly once.
    QCOMPARE(nameSpy.count(), portName == QStringLiteral("/dev/before") ? 0 : 1);
    QCOMPARE(!config.portDisplayName().isEmpty(), displayNameSet);
    if (portName == _pty->locationA()) {
        QCOMPARE(config.portDisplayName(), QStringLiteral("ttyFAKE_a"));
    }
}

void SerialLinkTest::saveAndLoad()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    SerialConfiguration saved(QStringLiteral("c"));
    // Each number differs from its default (57600, 8, 0, 1, 0), so a value that was not stored or
    // not loaded can't pass unnoticed.
    saved.setBaud(921600);
    saved.setDataBits(7);
    saved.setFlowControl(1);
    saved.setStopBits(2);
    saved.setParity(3);
    saved.setPortName(_pty->locationA());
    saved.setUsbDirect(true);
    saved.setBoardClass(QStringLiteral("Pixhawk"));
    saved.saveSettings(settings, QStringLiteral("LinkConfigurations/Link0"));

    settings.beginGroup(QStringLiteral("LinkConfigurations/Link0"));
    // Five line parameters plus the port name and its display name make 7. The USB flag and board
    // class set above are not stored, and the loaded copy below has neither.
    QCOMPARE(settings.childKeys().size(), 7);
    QCOMPARE(settings.value(QStringLiteral("portDisplayName")).toString(), QStringLiteral("ttyFAKE_a"));
    settings.endGroup();

    SerialConfiguration loaded(QStringLiteral("c"));
    QSignalSpy baudSpy(&loaded, &SerialConfiguration::baudChanged);
    loaded.loadSettings(settings, QStringLiteral("LinkConfigurations/Link0"));
    // Going from the default 57600 to 921600 is one change, so one signal.
    QCOMPARE(baudSpy.count(), 1);
    QCOMPARE(loaded.baud(), 921600);
    QCOMPARE(loaded.dataBits(), 7);
    QCOMPARE(loaded.flowControl(), 1);
    QCOMPARE(loaded.stopBits(), 2);
    QCOMPARE(loaded.parity(), 3);
    QCOMPARE(loaded.portName(), _pty->locationA());
    QCOMPARE(loaded.portDisplayName(), QStringLiteral("ttyFAKE_a"));
    QVERIFY(!loaded.usbDirect());
    QVERIFY(loaded.boardClass().isEmpty());
}

void SerialLinkTest::loadKeepsStoredDisplayNameOfAbsentDevice()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // This device is not in the fake list, so its display name can't be looked up. Loading must
    // then keep the stored one, whereas setPortName() clears it for an absent device.
    settings.setValue(QStringLiteral("L/portName"), QStringLiteral("/dev/ttyUSB9"));
    settings.setValue(QStringLiteral("L/portDisplayName"), QStringLiteral("ttyUSB9"));

    SerialConfiguration loaded(QStringLiteral("c"));
    loaded.loadSettings(settings, QStringLiteral("L"));
    QCOMPARE(loaded.portName(), QStringLiteral("/dev/ttyUSB9"));
    QCOMPARE(loaded.portDisplayName(), QStringLiteral("ttyUSB9"));
    // No baud key was written, so the default remains.
    QCOMPARE(loaded.baud(), 57600);
}

void SerialLinkTest::copyLeavesBoardClass()
{
    SerialConfiguration source(QStringLiteral("src"));
    source.setBaud(115200);
    source.setPortName(_pty->locationA());
    source.setUsbDirect(true);
    source.setBoardClass(QStringLiteral("Pixhawk"));
    source.setAutoConnect(true);

    const SerialConfiguration copy(&source);
    QCOMPARE(copy.name(), QStringLiteral("src"));
    QCOMPARE(copy.baud(), 115200);
    QCOMPARE(copy.portName(), _pty->locationA());
    QCOMPARE(copy.portDisplayName(), QStringLiteral("ttyFAKE_a"));
    QVERIFY(copy.usbDirect());
    QVERIFY(copy.isAutoConnect());
    // The board class is the one property set above that a copy does not take over; the USB and
    // auto-connect flags do come along.
    QVERIFY(copy.boardClass().isEmpty());

    SerialConfiguration target(QStringLiteral("t"));
    target.copyFrom(&source);
    QCOMPARE(target.baud(), 115200);
    QVERIFY(target.usbDirect());
    QVERIFY(target.boardClass().isEmpty());
    // Attached after the first copy, so it sees only the second, which brings equal values and
    // must not signal.
    QSignalSpy baudSpy(&target, &SerialConfiguration::baudChanged);
    target.copyFrom(&source);
    QCOMPARE(baudSpy.count(), 0);
}

void SerialLinkTest::supportedBaudRates()
{
    const QStringList rates = SerialConfiguration::supportedBaudRates();
    QCOMPARE(rates.count(QStringLiteral("57600")), 1);
    QCOMPARE(rates.count(QStringLiteral("921600")), 1);
    QVERIFY(rates.contains(QStringLiteral("110")));
    // Compared as numbers, because as text 9600 would sort after 57600. Strictly rising order also
    // rules out duplicates.
    for (int i = 1; i < rates.size(); ++i) {
        QVERIFY2(rates.at(i - 1).toInt() < rates.at(i).toInt(), qPrintable(rates.at(i)));
    }
}

void SerialLinkTest::bytesFlowBothWays()
{
    TestSerialLink link(_config(_pty->locationA()));
    QSerialPort peer;
    QVERIFY(_connectAndOpenPeer(link, peer));

    QSignalSpy sentSpy(&link, &LinkInterface::bytesSent);
    // The length is given because the data holds zero bytes; without it the array would end after
    // the first two. It counts five escaped bytes and the five letters of hello.
    const QByteArray toPeer("\xfd\x09\x00\x00\x01hello", 10);
    link.writeBytesThreadSafe(toPeer.constData(), static_cast<int>(toPeer.size()));
    QByteArray atPeer;
    // Bytes may arrive in several pieces, so each poll appends what is there. QTRY keeps the event
    // loop running meanwhile, which the peer needs in order to receive.
    QTRY_VERIFY_WITH_TIMEOUT((atPeer += peer.readAll()).size() >= toPeer.size(), 5000);
    QCOMPARE(atPeer, toPeer);
    QTRY_COMPARE(sentSpy.count(), 1);
    QCOMPARE(sentSpy.first().at(1).toByteArray(), toPeer);

    QSignalSpy receivedSpy(&link, &LinkInterface::bytesReceived);
    const QByteArray fromPeer("from the vehicle");
    QCOMPARE(peer.write(fromPeer), fromPeer.size());
    QVERIFY(peer.waitForBytesWritten(2000));
    QByteArray atLink;
    bool otherLink = false;
    // Empties the spy on each poll and joins the pieces, since the 16 bytes may come in any number
    // of signals. It also notes whether one of them named a different link as its sender.
    const auto collect = [&]() {
        while (!receivedSpy.isEmpty()) {
            const QList<QVariant> args = receivedSpy.takeFirst();
            otherLink |= args.at(0).value<LinkInterface *>() != &link;
            atLink += args.at(1).toByteArray();
        }
        return atLink.size() >= fromPeer.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(collect(), 5000);
    QCOMPARE(atLink, fromPeer);
    QVERIFY(!otherLink);

    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.disconnect();
    QVERIFY(disconnectedSpy.wait(5000));
    QVERIFY(!link.isConnected());
}

void SerialLinkTest::writesFromAnotherThreadKeepOrder()
{
    TestSerialLink link(_config(_pty->locationA()));
    QSerialPort peer;
    QVERIFY(_connectAndOpenPeer(link, peer));

    // Chunks run from 0000; to 0299;, five bytes each and 1500 in all. The fixed width makes a
    // lost, doubled or swapped chunk show up in the final comparison.
    constexpr int count = 300;
    QByteArray expected;
    for (int i = 0; i < count; ++i) {
        expected += QByteArray::number(i).rightJustified(4, '0') + ';';
    }
    QThread *writer = QThread::create([&link]() {
        for (int i = 0; i < count; ++i) {
            const QByteArray chunk = QByteArray::number(i).rightJustified(4, '0') + ';';
            link.writeBytesThreadSafe(chunk.constData(), static_cast<int>(chunk.size()));
        }
    });
    writer->start();
    QByteArray atPeer;
    // Reading goes on while the writer still runs; joining it comes afterwards. The writer uses
    // link by reference, so it must have finished before the link goes out of scope.
    QTRY_VERIFY_WITH_TIMEOUT((atPeer += peer.readAll()).size() >= expected.size(), 10000);
    QVERIFY(writer->wait(5000));
    delete writer;
    QCOMPARE(atPeer, expected);
}

void SerialLinkTest::missingDeviceReportsOnce()
{
    TestSerialLink link(_config(QStringLiteral("/nonexistent/ttyNothing")));
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    // An expected message that never arrives fails the test, so these three lines also require
    // each warning to be logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Opening port .* failed:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Port error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:")));
    QVERIFY(link.connectLink());
    QVERIFY(disconnectedSpy.wait(5000));
    // Polled, because the disconnected signal just seen does not promise that the error has been
    // delivered already.
    QTRY_COMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().at(0).toString(), QStringLiteral("Serial Link Error"));
    const QString text = errorSpy.first().at(1).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Link pty: (Port: /nonexistent/ttyNothing) Could not open port: ")),
             qPrintable(text));
    QVERIFY(!link.isConnected());
    // Nothing more follows the single report: a write's error, queued behind anything the open left, comes next.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:.*Port is not Connected")));
    link.writeBytesThreadSafe("x", 1);
    QTRY_COMPARE_WITH_TIMEOUT(errorSpy.count(), 2, 10000);
    QVERIFY2(errorSpy.last().at(1).toString().endsWith(QStringLiteral(") Port is not Connected")),
             qPrintable(errorSpy.last().at(1).toString()));
}

void SerialLinkTest::bootloaderIsRefused()
{
    // The device behind this entry is the same pseudo-terminal that opens fine in other tests.
    // Only its listing differs, so the refusal has to come from looking the port up in the list.
    _setPorts({fakePort(_pty->locationA(), QStringLiteral("PX4 BL FMU v5.x"), 9900, 50)});
    TestSerialLink link(_config(_pty->locationA()));
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not connecting to bootloader")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:")));
    QVERIFY(link.connectLink());
    QVERIFY(disconnectedSpy.wait(5000));
    QTRY_COMPARE(errorSpy.count(), 1);
    QVERIFY(errorSpy.first().at(1).toString().endsWith(QStringLiteral(") Not connecting to a bootloader")));
    // A refused port still ends in disconnected, but must never have announced itself as
    // connected.
    QCOMPARE(connectedSpy.count(), 0);
    QVERIFY(!link.isConnected());
}

void SerialLinkTest::writeErrors()
{
    TestSerialLink link(_config(_pty->locationA()));
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:.*Port is not Connected")));
    // Written before any connect: the call returns nothing, and the failure arrives as a signal.
    // The same spy serves both halves of the test, which is why last() is checked.
    link.writeBytesThreadSafe("x", 1);
    QVERIFY(errorSpy.wait(5000));
    QVERIFY(errorSpy.last().at(1).toString().endsWith(QStringLiteral(") Port is not Connected")));

    QSerialPort peer;
    QVERIFY(_connectAndOpenPeer(link, peer));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:.*Data to Send is Empty")));
    link.writeBytesThreadSafe("", 0);
    QVERIFY(errorSpy.wait(5000));
    QVERIFY(errorSpy.last().at(1).toString().endsWith(QStringLiteral(") Data to Send is Empty")));
}

void SerialLinkTest::unpluggedDeviceDisconnects()
{
    TestSerialLink link(_config(_pty->locationA()));
    QSerialPort peer;
    QVERIFY(_connectAndOpenPeer(link, peer));

    // The system's port list has no say (it never lists pseudo-terminals; the simulated vehicle on one keeps
    // its link: SerialPtyVehicleTest). The device going closes the link, and no check asks the list.
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    // Remembers the count at the moment the list becomes empty, for the comparison at the end.
    const int enumerations = _setPorts({});
    peer.close();
    // Ending the pair takes the device away under the open link. The pointer is cleared so that
    // cleanup() does not delete it again.
    delete _pty;
    _pty = nullptr;
    QVERIFY(disconnectedSpy.wait(10000));
    QVERIFY(!link.isConnected());
    QCOMPARE(_enumerations(), enumerations);
}

void SerialLinkTest::secureOnlyWhenUsbDirect()
{
    const auto config = _config(_pty->locationA());
    const TestSerialLink link(config);
    QVERIFY(!link.isSecureConnection());
    // The link shares this configuration object, so a flag set after the link was built counts at
    // once.
    config->setUsbDirect(true);
    QVERIFY(link.isSecureConnection());
}

void SerialLinkTest::closingEndsThread()
{
    auto *link = new TestSerialLink(_config(_pty->locationA()));
    QSerialPort peer;
    QVERIFY(_connectAndOpenPeer(*link, peer));
    // The thread is a child of the link. QPointer turns null when the thread object is destroyed,
    // so it can still be asked after the link is gone.
    QPointer<QThread> thread = link->findChild<QThread *>();
    QVERIFY(thread);
    QCOMPARE(thread->objectName(), QStringLiteral("Serial_pty"));

    // The thread ends on its own: destruction neither runs into the wait limit (a thread let go outlives the link)
    // nor leaves the thread behind.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Failed to wait for Serial Thread to close")));
    delete link;
    QVERIFY(thread.isNull());

    // The port was closed: it can be opened again at once.
    TestSerialLink again(_config(_pty->locationA()));
    QSignalSpy connectedSpy(&again, &LinkInterface::connected);
    QVERIFY(again.connectLink());
    QVERIFY(connectedSpy.wait(5000));
}

void SerialLinkTest::hungThreadDoesNotHangDestruction()
{
    auto *link = new TestSerialLink(_config(_pty->locationA()));
    QThread *thread = link->findChild<QThread *>();
    QVERIFY(thread);
    // The thread runs from construction on; no connect is needed to have something to block.
    QTRY_VERIFY(thread->isRunning());

    QSemaphore blocked;
    QSemaphore release;
    QObject *blocker = new QObject();
    // A queued call runs on the thread its context object lives in, so the object has to move
    // there before the call below. It is deleted inside the call, on that same thread.
    blocker->moveToThread(thread);
    QVERIFY(QMetaObject::invokeMethod(blocker, [&blocked, &release, blocker]() {
        blocked.release();
        release.acquire();
        delete blocker;
    }, Qt::QueuedConnection));
    // Waits until the worker is really stuck, otherwise the link could be deleted before the block
    // begins and close normally.
    QVERIFY(blocked.tryAcquire(1, 5000));

    QPointer<QThread> detached = thread;
    QTest::ignoreMessage(QtWarningMsg, "Failed to wait for Serial Thread to close");
    QElapsedTimer elapsed;
    elapsed.start();
    delete link;
    const qint64 took = elapsed.elapsed();
    // The whole wait limit, and then no more than a loaded machine adds.
    QVERIFY2(took >= SerialLink::threadWaitMs - 100 && took < SerialLink::threadWaitMs + 7000, qPrintable(QString::number(took)));

    // Once it is free the thread ends and deletes itself.
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(detached.isNull(), 5000);
}

// Supplies a main() with a core application and no GUI, which gives the spies and QTRY macros
// their event loop.
QTEST_GUILESS_MAIN(SerialLinkTest)
#include "SerialLinkTest.moc"
