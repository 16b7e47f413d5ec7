// The remote-ID receivers with their sources fed by the test, never the machine's radios: the Bluetooth LE
// scanner's service data, address and radio handling, the Wi-Fi beacon scanner's vendor elements, scan chain and
// failures (shown as banners by the registry), the nl80211 scan results built with libnl, and both platform
// layers on a machine without a radio.
#include "BluetoothAdvertisementSource.h"
#include "Nl80211ScanBackend.h"
#include "OpenDroneIDManager.h"
#include "QtBluetoothAdvertisementSource.h"
#include "RemoteIdScannerSettings.h"
#include "RemoteIdTestFrames.h"
#include "VehicleTestSupport.h"
#include "WinBluetoothScanner.h"
#include "WinWiFiScanner.h"
#include "ZvtTestApplication.h"

#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <netlink/genl/genl.h>
#include <netlink/msg.h>

#include <linux/nl80211.h>

using namespace RemoteIdTestFrames;

namespace {

// The numeric form of 0a:1b:2c:3d:4e:5f, highest byte first. Tests compare both forms, and the
// leading 0a shows whether the text keeps its zero.
const quint64 testAddress = 0x0A1B2C3D4E5Full;

// Counts up from 1, so a payload cut at the wrong place differs in content and not only in length:
// payloadOf(25) holds the bytes 1 to 25.
QByteArray payloadOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; i++) {
        bytes[i] = char(i + 1);
    }
    return bytes;
}

/// A netlink scan-result message built with libnl, as the kernel sends it.
QByteArray scanResult(const QByteArray &bssid, const QByteArray &elements, const QByteArray &beaconElements,
                      int command = NL80211_CMD_NEW_SCAN_RESULTS)
{
    nl_msg *message = nlmsg_alloc();
    // The arguments after port and sequence are family 28, no user header, no flags, the command
    // and version 0. The command is what notificationOf tells messages apart by.
    genlmsg_put(message, NL_AUTO_PORT, NL_AUTO_SEQ, 28, 0, 0, quint8(command), 0);
    nla_put_u32(message, NL80211_ATTR_IFINDEX, 3);
    // Attributes put between nla_nest_start and nla_nest_end become children of the BSS attribute;
    // the end call fills in its length.
    nlattr *bss = nla_nest_start(message, NL80211_ATTR_BSS);
    // A null array leaves the attribute out altogether, while an empty one that is not null would
    // still be written with length 0. Callers pass QByteArray() or {} to omit it.
    if (!bssid.isNull()) {
        nla_put(message, NL80211_BSS_BSSID, int(bssid.size()), bssid.constData());
    }
    if (!elements.isNull()) {
        nla_put(message, NL80211_BSS_INFORMATION_ELEMENTS, int(elements.size()), elements.constData());
    }
    if (!beaconElements.isNull()) {
        nla_put(message, NL80211_BSS_BEACON_IES, int(beaconElements.size()), beaconElements.constData());
    }
    nla_nest_end(message, bss);
    const nlmsghdr *header = nlmsg_hdr(message);
    // Copies the whole message, header included, before nlmsg_free releases the buffer the header
    // points into.
    const QByteArray bytes(reinterpret_cast<const char *>(header), int(header->nlmsg_len));
    nlmsg_free(message);
    return bytes;
}

} // namespace

// The scanner tests hand a source or backend to the constructor and keep the raw pointer to steer
// and inspect it, without deleting it themselves. Only noInterfaceToldOnce goes through the
// factories.
class RemoteIdScannersTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void bluetoothServiceData_data();
    void bluetoothServiceData();
    void bluetoothReceiveData();
    void bluetoothStartStop();
    void bluetoothRadio();
    void bluetoothStartFailures_data();
    void bluetoothStartFailures();
    void beaconElements_data();
    void beaconElements();
    void wifiScanChain();
    void wifiStartFailures_data();
    void wifiStartFailures();
    void wifiFailedScansEndTheChain();
    void noInterfaceToldOnce();
    void nl80211ScanResults();
    void platformLayersWithoutRadio();
};

// Runs after each test function and data row, failed ones too. Factories and banners outlive a
// single test, so without this the backend without interfaces from noInterfaceToldOnce would reach
// later tests.
void RemoteIdScannersTest::cleanup()
{
    BluetoothAdvertisementSource::setFactory({});
    WiFiScanBackend::setFactory({});
    qobject_cast<ZvtTestApplication *>(qApp)->clearBannerMessages();
}

void RemoteIdScannersTest::bluetoothServiceData_data()
{
    QTest::addColumn<QByteArray>("sections");
    QTest::addColumn<QList<int>>("sizes");

    // An unrelated section, put before or between the remote-ID ones to show that the walk steps
    // over what it does not want.
    const QByteArray flags = section(0x01, QByteArray::fromHex("06"));
    QTest::newRow("FA FF, application byte, 25 bytes: 25") << flags + remoteIdServiceData(payloadOf(25)) << QList<int>{25};
    // Two UUID bytes, one application byte and 24 payload bytes make 27, one short of the 28 that
    // a 25-byte payload needs.
    QTest::newRow("27 bytes: nothing") << remoteIdServiceData(payloadOf(24)) << QList<int>{};
    // A 16-bit UUID is sent low byte first, so 0xFFFA appears as FA FF. The swapped bytes belong
    // to another service.
    QTest::newRow("UUID bytes FF FA: nothing") << section(0x16, QByteArray::fromHex("fffa0d") + payloadOf(25)) << QList<int>{};
    // The content is the same as in a valid section, but type 0x21 announces a 128-bit UUID. The
    // section type has to match as well as the bytes behind it.
    QTest::newRow("128-bit service data: nothing") << section(0x21, QByteArray::fromHex("faff0d") + payloadOf(25)) << QList<int>{};
    QTest::newRow("two sections: two payloads")
        << remoteIdServiceData(payloadOf(25)) + flags + remoteIdServiceData(payloadOf(26)) << QList<int>{25, 26};
    // The valid section behind the zero byte must not be found: a zero length ends the walk and is
    // not skipped.
    QTest::newRow("a length of 0 ends the data") << QByteArray(1, '\0') + remoteIdServiceData(payloadOf(25)) << QList<int>{};
    // The second section lacks its last byte, so its length points past the end. It is dropped
    // whole, not returned as 24 bytes, and the payload found before it is kept.
    QTest::newRow("a section past the end ends the walk")
        << remoteIdServiceData(payloadOf(25)) + remoteIdServiceData(payloadOf(25)).chopped(1) << QList<int>{25};
}

void RemoteIdScannersTest::bluetoothServiceData()
{
    QFETCH(QByteArray, sections);
    QFETCH(QList<int>, sizes);
    QList<int> found;
    // The parser is static and needs neither a scanner nor a source. Only sizes are compared here;
    // bluetoothReceiveData checks the bytes.
    for (const QByteArray &payload : WinBluetoothScanner::remoteIdPayloads(sections)) {
        found << int(payload.size());
    }
    QCOMPARE(found, sizes);
}

void RemoteIdScannersTest::bluetoothReceiveData()
{
    auto *source = new FakeAdvertisementSource;
    WinBluetoothScanner scanner(nullptr, source);
    QCOMPARE(scanner.scannerType(), RemoteIdScannerInterface::Bluetooth);
    QSignalSpy received(&scanner, &RemoteIdScannerInterface::receiveData);
    QVERIFY(scanner.start());
    // Taken before the advertisement, as a lower bound for the receive time in the signal.
    const qulonglong before = qulonglong(QDateTime::currentMSecsSinceEpoch());
    source->advertise(testAddress, remoteIdServiceData(payloadOf(25)), -71);
    QCOMPARE(received.count(), 1);
    const QList<QVariant> args = received.takeFirst();
    // The service UUID and the application byte are stripped; only the 25 payload bytes are handed
    // on.
    QCOMPARE(args.at(0).toByteArray(), payloadOf(25));
    QVERIFY(args.at(1).toULongLong() >= before);
    QCOMPARE(args.at(2).toString(), QStringLiteral("0a:1b:2c:3d:4e:5f"));
    QCOMPARE(args.at(3).toULongLong(), qulonglong(testAddress));
    QCOMPARE(args.at(4).toInt(), -71);
    QCOMPARE(args.at(5).toString(), QStringLiteral("BT"));
}

void RemoteIdScannersTest::bluetoothStartStop()
{
    auto *source = new FakeAdvertisementSource;
    WinBluetoothScanner scanner(nullptr, source);
    QSignalSpy running(&scanner, &RemoteIdScannerInterface::runningChanged);
    QVERIFY(scanner.start());
    QVERIFY(scanner.isRunning());
    // A start while running returns false and does not reach the source, whose count stays at 1.
    QVERIFY(!scanner.start());
    QCOMPARE(source->starts, 1);
    QVERIFY(scanner.stop());
    QVERIFY(!scanner.isRunning());
    QVERIFY(!scanner.stop());
    // One change to running and one back. The refused start and the refused stop emit nothing.
    QCOMPARE(running.count(), 2);

    // The watcher stopping by itself ends running; an advertisement while it is started brings it back.
    QVERIFY(scanner.start());
    source->watcherStopped();
    QVERIFY(!scanner.isRunning());
    QVERIFY(scanner.start());
    // Clears the scanner's flag while the source is still started. The advertisement that follows
    // carries no sections, yet its arrival alone marks the scanner as running again.
    scanner.setRunning(false);
    source->advertise(testAddress, QByteArray());
    QVERIFY(scanner.isRunning());

    // A stop the watcher does not follow keeps the scanner running.
    source->stopSticks = true;
    // The return value tells whether scanning really ended, so a caller must not take a stop for
    // granted.
    QVERIFY(!scanner.stop());
    QVERIFY(scanner.isRunning());
}

void RemoteIdScannersTest::bluetoothRadio()
{
    auto *source = new FakeAdvertisementSource;
    source->radioOn = false;
    WinBluetoothScanner scanner(nullptr, source);
    QSignalSpy opened(&scanner, &RemoteIdScannerInterface::isOpenedChanged);
    QCOMPARE(WinBluetoothScanner::radioPollMs, 3000);

    // Switched on by the start, never off by the stop.
    QVERIFY(scanner.start());
    QVERIFY(source->radioOn);
    QVERIFY(scanner.isOpened());
    QVERIFY(scanner.stop());
    QVERIFY(source->radioOn);

    source->radioOn = false;
    scanner.onTimerout();
    // onTimerout is called directly instead of waiting for the 3000 ms poll. Each call takes over
    // the radio state the source has at that moment.
    QVERIFY(!scanner.isOpened());
    source->radioOn = true;
    scanner.onTimerout();
    QVERIFY(scanner.isOpened());
    QCOMPARE(opened.count(), 2);
}

void RemoteIdScannersTest::bluetoothStartFailures_data()
{
    QTest::addColumn<bool>("hasRadio");
    QTest::addColumn<bool>("switchAllowed");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("opened");

    // The radio starts switched off. In the first two rows it cannot be switched on, so the
    // scanner is not opened; in the last two it comes on before the start fails, so opened stays
    // true.
    QTest::newRow("no adapter") << false << true << QString() << "Con't open bluetooth." << false;
    QTest::newRow("switching refused") << true << false << QString() << "Con't open bluetooth." << false;
    QTest::newRow("platform error") << true << true << "org.bluez.Error.NotReady" << "org.bluez.Error.NotReady" << true;
    QTest::newRow("failure without a text") << true << true << "" << "exception some unknown error." << true;
}

void RemoteIdScannersTest::bluetoothStartFailures()
{
    QFETCH(bool, hasRadio);
    QFETCH(bool, switchAllowed);
    QFETCH(QString, startError);
    QFETCH(QString, warning);
    QFETCH(bool, opened);
    auto *source = new FakeAdvertisementSource;
    source->hasRadio = hasRadio;
    source->radioOn = false;
    source->switchAllowed = switchAllowed;
    source->startError = startError;
    WinBluetoothScanner scanner(nullptr, source);
    QSignalSpy errors(&scanner, &RemoteIdScannerInterface::errorOccurred);
    // The text has to match the whole warning, and the test fails if that warning is not logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!scanner.start());
    QVERIFY(!scanner.isRunning());
    QCOMPARE(scanner.isOpened(), opened);
    // These failures only reach the log. The Wi-Fi scanner differs: its failed starts emit
    // errorOccurred.
    QVERIFY(errors.isEmpty());
}

void RemoteIdScannersTest::beaconElements_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<QList<int>>("sizes");

    // A complete network-name element: identifier 0, length 4, then four characters. The walk has
    // to step over it to reach the vendor elements.
    const QByteArray ssid = QByteArray::fromHex("0004") + "RID1";
    // The element's length counts three vendor identifier bytes and one type byte ahead of the
    // payload: 4 + 26 = 30. The next row has 4 + 25 = 29 and is too short.
    QTest::newRow("length 30: a 26-byte payload") << ssid + vendorElement(payloadOf(26)) << QList<int>{26};
    QTest::newRow("length 29: nothing") << vendorElement(payloadOf(25)) << QList<int>{};
    QTest::newRow("vendor type 0x0E: nothing") << vendorElement(payloadOf(26), 0x0E) << QList<int>{};
    QTest::newRow("two elements: two payloads") << vendorElement(payloadOf(26)) + ssid + vendorElement(payloadOf(40))
                                                << QList<int>{26, 40};
    // The second element announces 30 bytes but only 27 are left after the cut. It is dropped, and
    // the first payload stays.
    QTest::newRow("an element past the end ends the walk")
        << vendorElement(payloadOf(26)) + vendorElement(payloadOf(26)).chopped(3) << QList<int>{26};
    // A lone 221, the identifier of a vendor element, with no length byte behind it. The walk has
    // to stop before reading the length.
    QTest::newRow("a header cut short") << vendorElement(payloadOf(26)) + QByteArray(1, char(221)) << QList<int>{26};
}

void RemoteIdScannersTest::beaconElements()
{
    QFETCH(QByteArray, elements);
    QFETCH(QList<int>, sizes);
    QList<int> found;
    for (const QByteArray &payload : Mrv::WinWiFiScanner::remoteIdPayloads(elements)) {
        found << int(payload.size());
    }
    QCOMPARE(found, sizes);
}

void RemoteIdScannersTest::wifiScanChain()
{
    auto *backend = new FakeWiFiBackend;
    // One network with two payloads and one without elements: a completed scan should give two
    // signals, both with the first network's address.
    backend->networks = {{QByteArray::fromHex("0a1b2c3d4e5f"), vendorElement(payloadOf(26)) + vendorElement(payloadOf(30))},
                         {QByteArray::fromHex("001122334455"), QByteArray()}};
    Mrv::WinWiFiScanner scanner(nullptr, backend);
    QCOMPARE(scanner.scannerType(), RemoteIdScannerInterface::WiFiBeacon);
    QSignalSpy received(&scanner, &RemoteIdScannerInterface::receiveData);
    QVERIFY(scanner.start());
    QVERIFY(scanner.isRunning());
    // Both radios, 0 and 1, are switched on during the start, once each.
    QCOMPARE(backend->radioCalls, (QList<QPair<int, bool>>{{0, true}, {1, true}}));
    QCOMPARE(backend->scans, 1);
    QVERIFY(!scanner.start());
    // The refused second start must not request another scan, or two chains would run side by
    // side.
    QCOMPARE(backend->scans, 1);

    // Each completed scan hands on the payloads and asks for the next scan; other notifications only mark running.
    backend->notify(WiFiScanBackend::OtherNotification);
    QCOMPARE(backend->scans, 1);
    backend->notify(WiFiScanBackend::ScanComplete);
    // The next request is made while the completion is being handled, which keeps scanning going
    // without a timer: the count goes from 1 to 2.
    QCOMPARE(backend->scans, 2);
    QCOMPARE(received.count(), 2);
    const QList<QVariant> first = received.at(0);
    QCOMPARE(first.at(0).toByteArray(), payloadOf(26));
    QCOMPARE(first.at(2).toString(), QStringLiteral("0a:1b:2c:3d:4e:5f"));
    QCOMPARE(first.at(3).toULongLong(), qulonglong(testAddress));
    // The fake's networks hold only an address and elements, so the signal strength arrives as 0.
    QCOMPARE(first.at(4).toInt(), 0);
    QCOMPARE(first.at(5).toString(), QStringLiteral("WiFi-Beacon"));
    QCOMPARE(received.at(1).at(2).toString(), QStringLiteral("0a:1b:2c:3d:4e:5f"));

    QVERIFY(scanner.stop());
    QVERIFY(!scanner.isRunning());
    QVERIFY(!backend->opened);
    // A completion that comes in after the stop is ignored: no payloads are handed on, and the
    // count stays at 2.
    backend->notify(WiFiScanBackend::ScanComplete);
    QCOMPARE(received.count(), 2);
    QVERIFY(!scanner.stop());
}

// Each row lets one step of the start fail. The text is what errorOccurred carries to the user,
// the warning is what goes to the log; several steps share a text, but the warnings tell them
// apart.
void RemoteIdScannersTest::wifiStartFailures_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");

    QTest::newRow("open") << "open" << Mrv::WinWiFiScanner::scanFailureText() << "coult not open wlan handle, error:";
    QTest::newRow("interfaces") << "interfaces" << Mrv::WinWiFiScanner::scanFailureText()
                                << "could not enum wlan interface, error:";
    QTest::newRow("no interface") << "none" << Mrv::WinWiFiScanner::noInterfaceText() << "";
    QTest::newRow("capabilities") << "capabilities" << Mrv::WinWiFiScanner::radioFailureText()
                                  << "could not get wlan interface cap, error:";
    QTest::newRow("radio") << "radio" << Mrv::WinWiFiScanner::radioFailureText()
                           << "could not enable background scan wlan interface, error:";
    QTest::newRow("notifications") << "register" << Mrv::WinWiFiScanner::scanFailureText()
                                   << "could not register wlan scan notification, error:";
}

void RemoteIdScannersTest::wifiStartFailures()
{
    QFETCH(QString, failing);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    auto *backend = new FakeWiFiBackend;
    // 0 means success for these results. Each failing step gets its own code, and the other steps
    // succeed, so exactly one thing goes wrong per row.
    backend->openResult = failing == QLatin1String("open") ? 5 : 0;
    backend->interfaceResult = failing == QLatin1String("interfaces") ? 6 : 0;
    if (failing == QLatin1String("none")) {
        backend->interfaceList.clear();
    }
    backend->capabilityResult = failing == QLatin1String("capabilities") ? 7 : 0;
    backend->radioResult = failing == QLatin1String("radio") ? 8 : 0;
    backend->registerResult = failing == QLatin1String("register") ? 9 : 0;
    Mrv::WinWiFiScanner scanner(nullptr, backend);
    QSignalSpy errors(&scanner, &RemoteIdScannerInterface::errorOccurred);
    // ignoreMessage fails a test whose message never comes, so it is only set up for rows that
    // expect a warning.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    QVERIFY(!scanner.start());
    QVERIFY(!scanner.isRunning());
    // A start that fails after opening has to close the handle again, and no scan may have been
    // requested by then.
    QVERIFY(!backend->opened);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), text);
    QCOMPARE(backend->scans, 0);
    // Closed again: the next start opens afresh.
    backend->openResult = backend->interfaceResult = backend->capabilityResult = backend->radioResult = 0;
    backend->registerResult = 0;
    // The row without an interface emptied this list, so it is filled again before the second
    // start.
    backend->interfaceList = {{3, QStringLiteral("wlan0"), 0}};
    QVERIFY(scanner.start());
}

void RemoteIdScannersTest::wifiFailedScansEndTheChain()
{
    auto *backend = new FakeWiFiBackend;
    Mrv::WinWiFiScanner scanner(nullptr, backend);
    QSignalSpy errors(&scanner, &RemoteIdScannerInterface::errorOccurred);

    // A refused scan request: an error, the handle open and running unchanged.
    backend->scanResult = 11;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not scan wlan, error:")));
    QVERIFY(!scanner.start());
    // Here start() returns false while the scanner counts as running, because the setup succeeded
    // and only the scan request was refused. Callers cannot read the return value as the running
    // state.
    QVERIFY(scanner.isRunning());
    QVERIFY(backend->opened);
    QCOMPARE(errors.count(), 1);

    // A failed BSS list read requests no new scan; a scan the platform reports as failed neither.
    backend->scanResult = 0;
    backend->bssListResult = 12;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("get wlan network bss list failed with error:")));
    backend->notify(WiFiScanBackend::ScanComplete);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.last().first().toString(), Mrv::WinWiFiScanner::scanFailureText());
    backend->notify(WiFiScanBackend::ScanFailed);
    // The one request is the refused one from the start. Neither the failed list read nor the
    // failed scan added another, so the chain stands still although running stays true.
    QCOMPARE(backend->scans, 1);
    QVERIFY(scanner.isRunning());
}

void RemoteIdScannersTest::noInterfaceToldOnce()
{
    // The factories have to be set before setupScanners, which creates the scanners through them.
    // Each Wi-Fi backend made here reports no interface.
    WiFiScanBackend::setFactory([]() {
        auto *backend = new FakeWiFiBackend;
        backend->interfaceList.clear();
        return backend;
    });
    BluetoothAdvertisementSource::setFactory([]() { return new FakeAdvertisementSource; });
    Mrv::remote_id::RemoteIdScannerSettings settings;
    Mrv::remote_id::OpenDroneIDManager manager(&settings);
    // A precondition: with this timing setupScanners starts the scanners itself, which is why
    // Bluetooth is running below without a call to start().
    QCOMPARE(settings.startTiming(), Mrv::remote_id::RemoteIdScannerSettings::ScannerTiming_StartApp);
    manager.setupScanners();
    QCOMPARE(manager.scanners().size(), 2);
    RemoteIdScannerInterface *wifi = manager.scanners().at(0);
    QCOMPARE(wifi->scannerType(), RemoteIdScannerInterface::WiFiBeacon);
    QCOMPARE(manager.scanners().at(1)->scannerType(), RemoteIdScannerInterface::Bluetooth);
    // Kept for the scanner's view, with no banner over the screens.
    const QStringList told{QStringLiteral("查找不到有效的WLAN网卡，请检查设备是否支持。")};
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    QTRY_COMPARE(manager.scanErrors(), told);
    QCOMPARE(app->bannerMessages(), QStringList());
    QVERIFY(!wifi->isRunning());
    QVERIFY(manager.scanners().at(1)->isRunning());
    // One running scanner is enough for the manager to count as running, even though Wi-Fi failed.
    QVERIFY(manager.running());
    // Told once: a scan started again finds the same lack and says nothing more.
    QVERIFY(manager.stop());
    QSignalSpy failed(wifi, &RemoteIdScannerInterface::errorOccurred);
    (void)manager.start();
    // The scanner does report its error again. It is the manager that does not record the repeated
    // text.
    QTRY_VERIFY(!failed.isEmpty());
    // Gives queued deliveries a chance to arrive, so the unchanged list is not merely one that was
    // read too early.
    QCoreApplication::processEvents();
    QCOMPARE(manager.scanErrors(), told);
    QCOMPARE(app->bannerMessages(), QStringList());
}

void RemoteIdScannersTest::nl80211ScanResults()
{
    const QByteArray bssid = QByteArray::fromHex("0a1b2c3d4e5f");
    // Same length as the beacon elements but with another vendor type, so the comparisons show
    // which of the two attributes was taken.
    const QByteArray probe = vendorElement(payloadOf(26), 0x0E);
    const QByteArray beacon = vendorElement(payloadOf(26));

    auto bss = Nl80211ScanBackend::parseScanResult(scanResult(bssid, probe, beacon));
    QVERIFY(bss);
    QCOMPARE(bss->bssid, bssid);
    // With both attributes present the beacon's elements win; the general ones are only used when
    // the beacon's are absent, as the next call shows.
    QCOMPARE(bss->informationElements, beacon);
    bss = Nl80211ScanBackend::parseScanResult(scanResult(bssid, probe, QByteArray()));
    QVERIFY(bss);
    QCOMPARE(bss->informationElements, probe);
    QVERIFY(!Nl80211ScanBackend::parseScanResult(scanResult(QByteArray(), probe, beacon)));
    // An address must be there and be six bytes long. A result without one, or with five bytes, is
    // rejected as a whole.
    QVERIFY(!Nl80211ScanBackend::parseScanResult(scanResult(bssid.left(5), probe, beacon)));

    // Cut anywhere, a message yields nothing or what it holds, never more.
    const QByteArray whole = scanResult(bssid, probe, beacon);
    // Tries every shorter length from 0 up, so cuts fall inside headers, lengths and contents
    // alike. A result is accepted only with the full address and with elements that occur in the
    // whole message.
    for (int size = 0; size < whole.size(); size++) {
        const auto cut = Nl80211ScanBackend::parseScanResult(whole.left(size));
        QVERIFY(!cut || (cut->bssid == bssid && whole.contains(cut->informationElements)));
    }

    QCOMPARE(Nl80211ScanBackend::notificationOf(scanResult(bssid, {}, {}, NL80211_CMD_NEW_SCAN_RESULTS)),
             int(WiFiScanBackend::ScanComplete));
    QCOMPARE(Nl80211ScanBackend::notificationOf(scanResult(bssid, {}, {}, NL80211_CMD_SCAN_ABORTED)),
             int(WiFiScanBackend::ScanFailed));
    QCOMPARE(Nl80211ScanBackend::notificationOf(scanResult(bssid, {}, {}, NL80211_CMD_TRIGGER_SCAN)),
             int(WiFiScanBackend::OtherNotification));
    // Three bytes are too few even for a netlink header. Such input counts as another
    // notification, which does not continue the scan chain.
    QCOMPARE(Nl80211ScanBackend::notificationOf(QByteArray(3, '\0')), int(WiFiScanBackend::OtherNotification));
}

void RemoteIdScannersTest::platformLayersWithoutRadio()
{
    // Only on a machine without a Bluetooth adapter and a wireless interface: a radio is never touched.
    Nl80211ScanBackend probe;
    QList<WiFiScanBackend::Interface> interfaces;
    // If opening fails, the list stays empty and the machine counts as having no wireless
    // interface.
    if (probe.open() == 0) {
        (void)probe.interfaces(&interfaces);
    }
    probe.close();
    // Either kind of radio is enough to skip, because the code below starts both real platform
    // layers.
    if (!QBluetoothLocalDevice::allDevices().isEmpty() || !interfaces.isEmpty()) {
        QSKIP("this machine has a radio");
    }
    WinBluetoothScanner bluetooth(nullptr, new QtBluetoothAdvertisementSource);
    QTest::ignoreMessage(QtWarningMsg, "Con't open bluetooth.");
    QVERIFY(!bluetooth.start());
    QVERIFY(!bluetooth.isRunning());
    QVERIFY(!bluetooth.isOpened());

    Mrv::WinWiFiScanner wifi(nullptr, new Nl80211ScanBackend);
    QSignalSpy errors(&wifi, &RemoteIdScannerInterface::errorOccurred);
    QVERIFY(!wifi.start());
    QVERIFY(!wifi.isRunning());
    QCOMPARE(errors.count(), 1);
    // The real backend has to end in the same message as the fake with an empty interface list,
    // and with a single error.
    QCOMPARE(errors.first().first().toString(), Mrv::WinWiFiScanner::noInterfaceText());
    QVERIFY(!wifi.stop());
}

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZVT_VEHICLE_TEST_MAIN(RemoteIdScannersTest)

#include "RemoteIdScannersTest.moc"
