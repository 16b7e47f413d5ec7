// Remote-ID broadcasts heard by the station's scanners, into the registry the scanner view shows: Bluetooth LE
// advertisements (raw data sections, or a device's service and manufacturer data as Qt Bluetooth reports them)
// and Wi-Fi beacons (nl80211 scan-result messages, or a beacon's information elements) through the scanners'
// payload cutting and queued hand-over, the ASTM and GB 46750 decoding, the records and their merging, the
// status tick and the proximity alarm. No radio is touched: the Bluetooth source is the station's own one of a
// machine without radios, whose advertisements come from the input, and the Wi-Fi service is a backend fed here.
#include "BluetoothAdvertisementSource.h"
#include "FlyViewSettings.h"
#include "Fact.h"
#include "FuzzInput.h"
#include "Nl80211ScanBackend.h"
#include "OpenDroneIDManager.h"
#include "QtBluetoothAdvertisementSource.h"
#include "RemoteIdScannerInterface.h"
#include "RemoteIdScannerSettings.h"
#include "SettingsManager.h"
#include "VehicleFuzzRig.h"
#include "WiFiScanBackend.h"
#include "ZvtFuzz.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QEvent>

using Mrv::remote_id::OpenDroneIDManager;
using Mrv::remote_id::RemoteIdScannerSettings;

namespace {

// A wireless service with one interface whose scans find the networks the input holds.
class FuzzWiFiBackend : public WiFiScanBackend
{
public:
    int open() override { return 0; }
    void close() override { _callback = nullptr; }
    int interfaces(QList<Interface> *interfaces) override
    {
        *interfaces = {Interface{3, QStringLiteral("wlan0"), 0}};
        return 0;
    }
    int phyCount(const Interface &, int *count) override
    {
        *count = 1;
        return 0;
    }
    int setRadioState(const Interface &, int, bool) override { return 0; }
    int registerNotifications(const Callback &callback) override
    {
        _callback = callback;
        return 0;
    }
    int scan(const Interface &) override { return 0; }
    int bssList(const Interface &, QList<Bss> *list) override
    {
        *list = networks;
        return 0;
    }

    /// A scan has ended, as the service tells it.
    void notify(int notification)
    {
        if (_callback) {
            const Callback callback = _callback;
            callback(notification);
        }
    }

    QList<Bss> networks;

private:
    Callback _callback;
};

RemoteIdScannerSettings *s_settings = nullptr;
OpenDroneIDManager *s_manager = nullptr;
BluetoothAdvertisementSource *s_bluetooth = nullptr;
FuzzWiFiBackend *s_wifi = nullptr;

// An own aircraft's identification, so that the own-aircraft and alarm paths meet the input's aircraft.
const QString kOwnId = QStringLiteral("OWN-1");

// A few transmitters, so that records are found again and merged.
quint64 addressOf(uint8_t pick)
{
    return 0x0A1B2C3D4E00ull | (pick & 0x0F);
}

QByteArray addressBytes(uint8_t pick)
{
    const quint64 address = addressOf(pick);
    QByteArray bytes(6, '\0');
    for (int i = 0; i < 6; ++i) {
        bytes[i] = char(address >> (8 * (5 - i)));
    }
    return bytes;
}

// One device of Qt Bluetooth from the record: a 16-bit service UUID, then its data (a set bit 4 of the pick:
// manufacturer data of that id instead).
QBluetoothDeviceInfo deviceOf(uint8_t pick, const QByteArray &record)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(addressOf(pick)), QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    info.setRssi(qint16(-40 - (pick >> 4)));
    const QByteArray head = record.left(2).leftJustified(2, '\0');
    const quint16 id = quint16(uint8_t(head.at(0)) | uint8_t(head.at(1)) << 8);
    if (pick & 0x10) {
        info.setManufacturerData(id, record.mid(2));
    } else {
        info.setServiceData(QBluetoothUuid(id), record.mid(2));
    }
    return info;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    SettingsManager::instance()->flyViewSettings()->remoteIdScannerDisplay()->setRawValue(true);
    WiFiScanBackend::setFactory([]() { return s_wifi = new FuzzWiFiBackend; });
    s_settings = new RemoteIdScannerSettings;
    s_settings->setStartTiming(RemoteIdScannerSettings::ScannerTiming_Manual);
    s_settings->setBluetoothEnabled(true);
    s_settings->setWifiBeaconEnabled(true);
    s_settings->setCloseDisAlarmEnabled(true);
    s_settings->setAlarmDis(500);
    s_settings->setMyUAVs({kOwnId});
    s_manager = new OpenDroneIDManager(s_settings);
    s_manager->setupScanners();
    // The Bluetooth scanner keeps the station's own source of a machine without radios; the input is what it hears.
    for (RemoteIdScannerInterface *scanner : s_manager->scanners()) {
        if (scanner->scannerType() == RemoteIdScannerInterface::Bluetooth) {
            s_bluetooth = scanner->findChild<BluetoothAdvertisementSource *>();
        }
    }
    // As the operator starts the scan in the scanner view.
    (void)s_manager->start();
    return 0;
}

// The first byte picks the transport (0 Bluetooth sections, 1 a Qt Bluetooth device, 2 nl80211 scan results,
// 3 beacon elements); then records until the end, each a transmitter pick, a 16-bit length and the bytes. The
// Wi-Fi records are the networks of one scan; the first nl80211 message is also the event that ends the scan.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_manager || !s_bluetooth || !s_wifi) {
        return 0;
    }
    FuzzInput input(data, size);
    const uint8_t transport = input.u8() % 4;
    s_wifi->networks.clear();
    int notification = WiFiScanBackend::ScanComplete;
    bool first = true;
    while (!input.atEnd()) {
        const uint8_t pick = input.u8();
        const QByteArray record = input.bytes(input.u16());
        switch (transport) {
        case 0:
            emit s_bluetooth->advertisementReceived(addressOf(pick), -50 - (pick >> 4), record);
            break;
        case 1: {
            const QByteArray sections = QtBluetoothAdvertisementSource::sections(deviceOf(pick, record));
            if (!sections.isEmpty()) {
                emit s_bluetooth->advertisementReceived(addressOf(pick), -50, sections);
            }
            break;
        }
        case 2:
            // The first message is the scan group's event as well.
            if (first) {
                notification = Nl80211ScanBackend::notificationOf(record);
            }
            if (const auto bss = Nl80211ScanBackend::parseScanResult(record)) {
                s_wifi->networks.append(*bss);
            }
            break;
        default:
            s_wifi->networks.append(WiFiScanBackend::Bss{addressBytes(pick), record});
            break;
        }
        first = false;
        ZvtFuzz::processEvents();
    }
    if (transport >= 2) {
        s_wifi->notify(notification);
    }
    ZvtFuzz::processEvents();
    // The registry's tick, then the operator clears the list; the own aircraft stay as they were.
    s_manager->onTimerout();
    s_manager->removeOld();
    s_manager->removeAll();
    s_settings->setMyUAVs({kOwnId});
    // The removed records go as they would on the event loop's return (the list deletes them later).
    ZvtFuzz::processEvents();
    return 0;
}
