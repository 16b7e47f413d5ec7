// The registry of received aircraft: records made only from frames that decode, merged by their identification
// numbers across transports, the GB 46750 mapping, "last seen" and the status icons, the removal of old records,
// the active index, the own aircraft, the proximity alarm against a connected vehicle on a real link, the display
// setting, and a frame from a fed Bluetooth source through the queued scanner connections.
#include "BluetoothAdvertisementSource.h"
#include "Fact.h"
#include "AppSettings.h"
#include "FlyViewSettings.h"
#include "OpenDroneID.h"
#include "OpenDroneIDManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIdScannerSettings.h"
#include "RemoteIdTestFrames.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WiFiScanBackend.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace Mrv::remote_id;
using namespace RemoteIdTestFrames;

namespace {

// The addresses are in lower case on purpose: the registry keeps them in upper case, so the tests
// compare with toUpper().
const QString addressA = QStringLiteral("0a:1b:2c:3d:4e:5f");
const QString addressB = QStringLiteral("11:22:33:44:55:66");

// The filled and empty status icons come in one version per palette, so the expected icon has to
// be looked up with the palette in force.
bool indoor()
{
    return SettingsManager::instance()->appSettings()->indoorPalette()->rawValue().toBool();
}

qulonglong now()
{
    return qulonglong(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// Qt Test calls init() and cleanup() around each slot and around each data row, so every case
// starts with its own manager and an empty list.
class RemoteIdRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneAircraftOverTwoTransports();
    void recordsOnlyFromDecodedFrames();
    void aircraftWithoutIdStayApart();
    void twoBasicIdsOverWiFi();
    void gb46750Record();
    void lastSeen_data();
    void lastSeen();
    void statusIcons();
    void removeOld();
    void notHeardRecordsExpire();
    void rotatingAddressesStayBounded();
    void oneTransmitterRotatingKeepsLatestAddresses();
    void activeIndex();
    void ownAircraft();
    void proximityAlarm_data();
    void proximityAlarm();
    void alarmSound();
    void displaySetting();
    void fedScannerEndToEnd();

private:
    // Feeds the manager directly with the present time, bypassing the scanners and their queued
    // connections, so the result can be checked on the next line.
    void _receive(const QByteArray &payload, const QString &address, const QString &transport = QStringLiteral("BT"))
    {
        _manager->onReceiveData(frame(payload), now(), address, 0, -50, transport);
    }
    // The pointer belongs to the manager and is only good while the record stays in the list.
    // After a removal the same index means another record.
    OpenDroneID *_record(int index) const { return _manager->record(index); }

    // The manager holds a plain pointer to the settings. They are declared first so that they are
    // destroyed last.
    std::unique_ptr<RemoteIdScannerSettings> _settings;
    std::unique_ptr<OpenDroneIDManager> _manager;
};

void RemoteIdRegistryTest::init()
{
    // Set before the manager exists, because displaySetting() switches this application-wide value
    // and a manager with the display off refuses to start.
    SettingsManager::instance()->flyViewSettings()->remoteIdScannerDisplay()->setRawValue(true);
    _settings = std::make_unique<RemoteIdScannerSettings>();
    _settings->setMyUAVs({});
    _settings->setCloseDisAlarmEnabled(false);
    _settings->setAlarmDis(10);
    // With manual timing setupScanners() makes its connections but starts nothing, so the tests
    // that only feed frames never open a real scanner.
    _settings->setStartTiming(RemoteIdScannerSettings::ScannerTiming_Manual);
    _manager = std::make_unique<OpenDroneIDManager>(_settings.get());
}

void RemoteIdRegistryTest::cleanup()
{
    // The manager goes first, while the settings it points to still exist. The factories are
    // cleared afterwards, since the one in fedScannerEndToEnd() refers to a local variable of that
    // test.
    _manager.reset();
    _settings.reset();
    BluetoothAdvertisementSource::setFactory({});
    WiFiScanBackend::setFactory({});
}

void RemoteIdRegistryTest::oneAircraftOverTwoTransports()
{
    _receive(pack({basicId(1, 2, "SN-1"), location(2, 30, 120)}), addressA, QStringLiteral("BT"));
    // The second frame comes from another address over another transport, so only the number SN-1
    // can join it to the first record.
    _receive(pack({basicId(1, 2, "SN-1")}), addressB, QStringLiteral("WiFi-Beacon"));
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    OpenDroneID *record = _record(0);
    // Addresses and transports are collected in the order heard, joined with an ampersand, while
    // bssidWiFiBeacon() and bssidBT() give the one for their own transport.
    QCOMPARE(record->bssid(), addressA.toUpper() + QLatin1Char('&') + addressB.toUpper());
    QCOMPARE(record->transportType(), QStringLiteral("BT&WiFi-Beacon"));
    QCOMPARE(record->bssidWiFiBeacon(), addressB.toUpper());
    QCOMPARE(record->basicID()->uasID(), QStringLiteral("SN-1"));

    // Heard again at either address, it stays one record.
    _receive(pack({basicId(1, 2, "SN-1")}), addressA, QStringLiteral("BT"));
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    QCOMPARE(_record(0)->bssidBT(), addressA.toUpper());
}

void RemoteIdRegistryTest::recordsOnlyFromDecodedFrames()
{
    // A stray advertisement on the remote-ID UUID makes no empty record.
    _manager->onReceiveData(QByteArray::fromHex("07"), now(), addressA, 0, 0, QStringLiteral("BT"));
    // This frame is well formed, but an authentication message decodes to nothing. A record made
    // before decoding would stay in the list empty.
    _manager->onReceiveData(frame(astm(2, "auth")), now(), addressA, 0, 0, QStringLiteral("BT"));
    QCOMPARE(_manager->openDroneIDList()->count(), 0);
    _receive(location(2, 30, 120), addressA);
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    QVERIFY(_record(0)->lastUpdateTime() > 0);
}

void RemoteIdRegistryTest::aircraftWithoutIdStayApart()
{
    _receive(location(2, 30, 120), addressA);
    // Both frames lack an identification number. Two empty numbers must not count as equal, or
    // these aircraft would be merged and one position would overwrite the other.
    _receive(location(2, 31, 121), addressB);
    QCOMPARE(_manager->openDroneIDList()->count(), 2);
    QCOMPARE(_record(0)->location()->latitude(), 30.0);
    QCOMPARE(_record(1)->location()->latitude(), 31.0);
}

void RemoteIdRegistryTest::twoBasicIdsOverWiFi()
{
    _receive(pack({basicId(1, 2, "ZZ-SERIAL"), basicId(2, 2, "AA-REG")}), addressB, QStringLiteral("WiFi-Beacon"));
    OpenDroneID *record = _record(0);
    QCOMPARE(record->basicID()->uasID(), QStringLiteral("ZZ-SERIAL"));
    QCOMPARE(record->basicID2()->uasID(), QStringLiteral("AA-REG"));
    // The serial number came first in the pack, yet the key starts with the registration: the key
    // is in alphabetical order and does not depend on which number was heard first. basicID() and
    // basicID2() keep the order of reception.
    QCOMPARE(record->idKey(), QStringLiteral("AA-REGZZ-SERIAL"));
    QCOMPARE(record->bssidWiFiBeacon(), addressB.toUpper());
    QCOMPARE(record->bssidBT(), QString());
}

void RemoteIdRegistryTest::gb46750Record()
{
    // One GB message fills several parts of the record that ASTM sends as separate messages:
    // identification, location, operator and system. The rest of the code can then read both kinds
    // in the same way.
    _receive(gbAircraft("GB-0042", "87654321", 30.5, 120.25, 88), addressA);
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    OpenDroneID *record = _record(0);
    QCOMPARE(record->basicID()->uasID(), QStringLiteral("GB-0042"));
    QVERIFY(record->basicID()->isChinese());
    QCOMPARE(record->basicID()->idType(), QStringLiteral("SerialNumber/UPIC"));
    QCOMPARE(record->basicID()->uaType(), QStringLiteral("Undeclared"));
    QCOMPARE(record->location()->latitude(), 30.5);
    QCOMPARE(record->location()->longitude(), 120.25);
    QCOMPARE(record->location()->altitudeGeodetic(), 88.0);
    QCOMPARE(record->operatorID()->id(), QStringLiteral("UAS87654321"));
    QCOMPARE(record->system()->classificationType(), QStringLiteral("CN"));
    QVERIFY(record->system()->isChinese());
    // Without the station's position in the message it stays unknown.
    QCOMPARE(record->system()->operatorLatitude(), 0.0);
    // Unknown is a different number for each quantity: 0 for the latitude but -1000 for the
    // altitude, since 0 m is a real altitude.
    QCOMPARE(record->system()->operatorAltitudeGeo(), -1000.0);
    // Spreading the message over the parts must count as a single reception, or the rate would
    // come out too high.
    QCOMPARE(record->location()->count(), 1u);
    QVERIFY(!record->lastSeen().isEmpty());
}

void RemoteIdRegistryTest::lastSeen_data()
{
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<QString>("text");

    // The text changes its form with age: exact seconds up to about 10 s, then a coarse upper
    // bound, then whole minutes rounded down, so 130 s is 2 minutes. The ages keep clear of the
    // limits because the clock runs on between making the record and checking it.
    QTest::newRow("10 s") << 10000 << "10 second ago";
    QTest::newRow("12 s") << 12000 << "1 minutes(No more than)";
    QTest::newRow("61 s") << 61000 << "1 minutes ago";
    QTest::newRow("130 s") << 130000 << "2 minutes ago";
}

void RemoteIdRegistryTest::lastSeen()
{
    QFETCH(int, ageMs);
    OpenDroneID record;
    record.setUpdateTime(now() - qulonglong(ageMs));
    // The text is worked out by the status check and not by setUpdateTime(), so the check has to
    // run before the comparison.
    record.updateStatus();
    QTEST(record.lastSeen(), "text");
}

void RemoteIdRegistryTest::statusIcons()
{
    OpenDroneID record;
    Location airborne;
    airborne.setStatus(2);
    // The location needs a reception time of now; the icon depends on how fresh the data is as
    // well as on the status.
    airborne.update(now());
    record.setLocation(&airborne);
    QCOMPARE(record.statusIconSource(), OpenDroneID::airborneIcon());
    QVERIFY(record.flashing());

    OpenDroneID stale;
    stale.location()->setStatus(2);
    // 301000 ms is one second over five minutes. The status is still airborne, but the record is
    // too old for that, so the icon falls back to the plain filled one and stops flashing.
    stale.setUpdateTime(now() - 301000);
    stale.updateStatus();
    QCOMPARE(stale.statusIconSource(), OpenDroneID::filledIcon(indoor()));
    QVERIFY(!stale.flashing());

    // An emergency Self ID heard once is not believed: its first status check clears it.
    OpenDroneID once;
    SelfID emergency;
    emergency.setDescriptionType(1);
    emergency.setDescription(QStringLiteral("engine out"));
    emergency.update(now());
    once.setSelfID(&emergency);
    // Type and text are both cleared, so no other view can show the emergency that the icon leaves
    // out.
    QCOMPARE(once.selfID()->descriptionTypeInt(), SelfID::DescriptionType::Invalid);
    QCOMPARE(once.selfID()->description(), QString());
    QCOMPARE(once.statusIconSource(), OpenDroneID::emptyIcon(indoor()));

    // Heard at its rate, it shows the warning.
    OpenDroneID repeated;
    SelfID earlier;
    earlier.setDescriptionType(1);
    // The two copies lie one second apart and are handed over one after the other, as two received
    // frames would be. It is the second one that makes the emergency count.
    earlier.update(now() - 1000);
    repeated.setSelfID(&earlier);
    SelfID latest;
    latest.setDescriptionType(1);
    latest.update(now());
    repeated.setSelfID(&latest);
    QCOMPARE(repeated.statusIconSource(), OpenDroneID::warningIcon());
}

void RemoteIdRegistryTest::removeOld()
{
    auto *old = new OpenDroneID(_manager.get());
    auto *recent = new OpenDroneID(_manager.get());
    // One second past the five-minute limit, and the other record one second short of it. That
    // second is also the time the test has to reach removeOld() before the recent record would
    // expire too.
    old->setUpdateTime(now() - (5 * 60 + 1) * 1000);
    recent->setUpdateTime(now() - (4 * 60 + 59) * 1000);
    _manager->openDroneIDList()->append(old);
    _manager->openDroneIDList()->append(recent);
    QPointer<OpenDroneID> gone(old);
    _manager->removeOld();
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    QCOMPARE(_record(0), recent);
    // A QPointer turns null when its object is destroyed. No event loop runs in between, so
    // removal has to delete the record at once and not merely take it off the list.
    QVERIFY(gone.isNull());
    QCOMPARE(OpenDroneIDManager::oldRecordMinutes, 5.0);
}

void RemoteIdRegistryTest::notHeardRecordsExpire()
{
    // At the tick: not heard for longer than the time the scanner view shows, gone; the shown record stays shown.
    const qulonglong limitMs = qulonglong(OpenDroneIDManager::expireRecordMinutes) * 60000;
    _receive(pack({basicId(1, 2, "SN-NEW")}), addressB);
    auto *expired = new OpenDroneID(_manager.get());
    auto *kept = new OpenDroneID(_manager.get());
    expired->setUpdateTime(now() - limitMs - 1000);
    kept->setUpdateTime(now() - limitMs + 60000);
    // The expired record is put in front on purpose: the order is now expired, heard, kept, and
    // removing row 0 moves both others up.
    _manager->openDroneIDList()->insert(0, expired);
    _manager->openDroneIDList()->append(kept);
    OpenDroneID *heard = _record(1);
    _manager->setActiveOpenDroneIDIndex(1);
    QPointer<OpenDroneID> gone(expired);
    _manager->onTimerout();
    QVERIFY(gone.isNull());
    QCOMPARE(_manager->openDroneIDList()->count(), 2);
    QCOMPARE(_record(0), heard);
    QCOMPARE(_record(1), kept);
    // The active index was 1 and pointed to the heard record. That record is now at row 0, so the
    // index must follow it; left at 1 it would silently select the kept record.
    QCOMPARE(_manager->activeOpenDroneIDIndex(), 0);
    QCOMPARE(_manager->expireMinutes(), OpenDroneIDManager::expireRecordMinutes);
    // The heard record's address still finds it.
    _receive(pack({basicId(1, 2, "SN-NEW")}), addressB);
    // A second look-up by address must not add a record: the address index still has to lead to
    // the right one after the rows have shifted.
    QCOMPARE(_manager->openDroneIDList()->count(), 2);
}

void RemoteIdRegistryTest::rotatingAddressesStayBounded()
{
    // A transmitter rotating random addresses: the list stops at its bound, the least recently heard go first,
    // and each address still leads to its own record.
    // The list keeps 256 records.
    const int bound = 256;
    const int extra = 20;
    // The number is spread over the last two bytes of the address in hexadecimal, so 255 ends in
    // 00:ff and 256 in 01:00. Every i gets its own address.
    const auto address = [](int i) { return QStringLiteral("02:00:00:00:%1:%2").arg(i / 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0')); };
    const auto serial = [](int i) { return QStringLiteral("SN-%1").arg(i).toLatin1(); };
    for (int i = 0; i < bound; i++) {
        // The serial differs as well as the address; with a shared number all these frames would
        // merge into one record and the bound would never be reached.
        _receive(pack({basicId(1, 2, serial(i).constData())}), address(i));
    }
    // The 256th is kept with all before it; the 257th replaces the first.
    QCOMPARE(_manager->openDroneIDList()->count(), bound);
    QCOMPARE(_record(0)->basicID()->uasID(), QString::fromLatin1(serial(0)));
    QCOMPARE(_record(bound - 1)->basicID()->uasID(), QString::fromLatin1(serial(bound - 1)));
    _receive(pack({basicId(1, 2, serial(bound).constData())}), address(bound));
    QCOMPARE(_manager->openDroneIDList()->count(), bound);
    // SN-0 was the least recently heard and had to go, so SN-1 moves to the front and the new
    // SN-256 is at the end.
    QCOMPARE(_record(0)->basicID()->uasID(), QString::fromLatin1(serial(1)));
    QCOMPARE(_record(bound - 1)->basicID()->uasID(), QString::fromLatin1(serial(bound)));
    for (int i = bound + 1; i < bound + extra; i++) {
        _receive(pack({basicId(1, 2, serial(i).constData())}), address(i));
    }
    QCOMPARE(_manager->openDroneIDList()->count(), bound);
    // 276 aircraft were heard in all and 256 are kept, so SN-0 to SN-19 are gone. Row 0 is SN-20
    // and the last row SN-275.
    QCOMPARE(_record(0)->basicID()->uasID(), QString::fromLatin1(serial(extra)));
    QCOMPARE(_record(bound - 1)->basicID()->uasID(), QString::fromLatin1(serial(bound + extra - 1)));
    // Heard again at a kept address: the same record, nothing removed.
    OpenDroneID *middle = _record(100);
    _receive(pack({basicId(1, 2, serial(extra + 100).constData())}), address(extra + 100));
    QCOMPARE(_manager->openDroneIDList()->count(), bound);
    // Being heard again does not move the record: it keeps its row, so rows and order of last
    // reception are no longer the same thing from here on.
    QCOMPARE(_record(100), middle);
    QCOMPARE(middle->bssid(), address(extra + 100).toUpper());
    // A removed address makes a new record, in place of the least recently heard.
    _receive(pack({basicId(1, 2, serial(0).constData())}), address(0));
    QCOMPARE(_manager->openDroneIDList()->count(), bound);
    // The address was forgotten together with its record. If the index had kept it, this frame
    // would have reached a deleted record instead of making a new one at the end.
    QCOMPARE(_record(bound - 1)->bssid(), address(0).toUpper());
}

void RemoteIdRegistryTest::oneTransmitterRotatingKeepsLatestAddresses()
{
    // One aircraft at a new address in every frame: one record, its latest addresses kept, the index as small.
    const int frames = 40 * OpenDroneID::maxAddresses;
    const auto address = [](int i) { return QStringLiteral("02:00:00:00:%1:%2").arg(i / 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0')).toUpper(); };
    for (int i = 0; i < frames; i++) {
        // The altitude runs from 100 to 149 and round again, so successive frames also carry
        // changing data and not just a new address.
        _receive(pack({basicId(1, 2, "SN-R"), location(2, 30, 120, 100 + i % 50)}), address(i));
    }
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    OpenDroneID *record = _record(0);
    QStringList latest;
    for (int i = frames - OpenDroneID::maxAddresses; i < frames; i++) {
        latest << address(i);
    }
    // The oldest addresses fall off at the front and the rest stay in the order heard, so the
    // exact text can be compared.
    QCOMPARE(record->bssid(), latest.join(QLatin1Char('&')));
    // Every address dropped from the record must also leave the manager's index, or the index
    // would grow with each frame while the list stays at one record.
    QCOMPARE(_manager->indexedAddressCount(), OpenDroneID::maxAddresses);
    QCOMPARE(record->basicID()->uasID(), QStringLiteral("SN-R"));

    // The record keeps working: heard at a kept address, at a dropped one and at a new one, it stays the one record.
    _receive(pack({basicId(1, 2, "SN-R"), location(2, 31, 121, 200)}), address(frames - 1));
    QCOMPARE(_record(0), record);
    QCOMPARE(record->location()->altitudeGeodetic(), 200.0);
    // This address was dropped long ago, so the record can only be found by its number SN-R. The
    // address then joins again as a new one, at the end.
    _receive(pack({basicId(1, 2, "SN-R"), location(2, 31, 121, 210)}), address(0));
    _receive(pack({basicId(1, 2, "SN-R"), location(2, 31, 121, 220)}), address(frames));
    QCOMPARE(_manager->openDroneIDList()->count(), 1);
    QVERIFY(_record(0)->bssid().endsWith(address(0) + QLatin1Char('&') + address(frames)));
    // One separator fewer than addresses: the number of addresses is still at its limit after two
    // more have come in.
    QCOMPARE(_record(0)->bssid().count(QLatin1Char('&')), OpenDroneID::maxAddresses - 1);
    QCOMPARE(_record(0)->location()->altitudeGeodetic(), 220.0);
    QCOMPARE(_manager->indexedAddressCount(), OpenDroneID::maxAddresses);
}

void RemoteIdRegistryTest::activeIndex()
{
    QSignalSpy index(_manager.get(), &OpenDroneIDManager::activeOpenDroneIDIndexChanged);
    _manager->setupScanners();
    _receive(location(2, 30, 120), addressA);
    // The first record to arrive becomes the active one by itself; the second, below, leaves the
    // choice alone.
    QCOMPARE(_manager->activeOpenDroneIDIndex(), 0);
    _receive(location(2, 31, 121), addressB);
    _manager->setShowIndicator(1);
    QCOMPARE(_manager->activeOpenDroneIDIndex(), 1);
    _manager->removeAll();
    QCOMPARE(_manager->activeOpenDroneIDIndex(), -1);
    QCOMPARE(_manager->openDroneIDList()->count(), 0);
    // The three changes are -1 to 0 with the first record, 0 to 1 from setShowIndicator() and 1 to
    // -1 from removeAll(). The arrival of the second record must not signal.
    QCOMPARE(index.count(), 3);
}

void RemoteIdRegistryTest::ownAircraft()
{
    _settings->appendMyUAV(QStringLiteral("MINE-1"));
    _receive(pack({basicId(1, 2, "MINE-1")}), addressA);
    _receive(pack({basicId(1, 2, "OTHER-9")}), addressB);
    _manager->setupScanners();
    QVERIFY(_record(0)->isMy());
    QVERIFY(!_record(1)->isMy());
    // A foreign aircraft has been looked up and found not to be ours, which isMySet() tells apart
    // from one not looked up yet.
    QVERIFY(_record(1)->isMySet());

    // Marked from the screens: both of its numbers join the list, and leave it again.
    _record(1)->setIsMy(true);
    // Marking a record writes through to the settings, and the removal further down goes the other
    // way, from the settings to the record. Both directions have to stay in step.
    QCOMPARE(_settings->myUAVs(), (QStringList{"MINE-1", "OTHER-9"}));
    _record(1)->setIsMy(false);
    QCOMPARE(_settings->myUAVs(), QStringList{"MINE-1"});
    _settings->removeOneMyUAV(QStringLiteral("MINE-1"));
    QVERIFY(!_record(0)->isMy());
}

void RemoteIdRegistryTest::proximityAlarm_data()
{
    QTest::addColumn<double>("horizontal");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<int>("alarmDis");
    QTest::addColumn<bool>("raised");

    // Horizontal and vertical distance are compared separately: 9 m each is about 12.7 m in a
    // straight line and still raises the alarm. The limit itself is outside, so exactly 10 m above
    // does not, and an alarm distance of 0 can never raise it.
    QTest::newRow("9 m and 9 m from the vehicle") << 9.0 << 9.0 << 10 << true;
    QTest::newRow("10 m above the vehicle") << 9.0 << 10.0 << 10 << false;
    QTest::newRow("10.1 m beside the vehicle") << 10.1 << 0.0 << 10 << false;
    QTest::newRow("an alarm distance of 0") << 0.0 << 0.0 << 0 << false;
}

void RemoteIdRegistryTest::proximityAlarm()
{
    QFETCH(double, horizontal);
    QFETCH(double, vertical);
    QFETCH(int, alarmDis);
    QFETCH(bool, raised);
    VehicleTestPeer peer;
    QVERIFY(peer.isOpen());
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    const QGeoCoordinate home(47.3977419, 8.5455938);
    mavlink_global_position_int_t position{};
    position.lat = qint32(qRound(home.latitude() * 1e7));
    position.lon = qint32(qRound(home.longitude() * 1e7));
    // MAVLink gives this altitude in millimetres, so the vehicle is at 100 m, the base to which
    // the row's vertical distance is added.
    position.alt = 100000;
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position));
    // The position arrives over the link some time later. Without the wait there would be no valid
    // vehicle position to measure from.
    QTRY_VERIFY(vehicle->coordinate().isValid());

    _settings->setCloseDisAlarmEnabled(true);
    _settings->setAlarmDis(alarmDis);
    const QGeoCoordinate near = home.atDistanceAndAzimuth(horizontal, 0);
    // The frame rounds altitudes to half metres and positions to 1e-7 degrees, about a centimetre.
    // 110 m is therefore exact, which the row at the limit needs, and 10.1 m stays beyond 10 m
    // after rounding.
    _receive(pack({basicId(1, 2, "FOREIGN"), location(2, near.latitude(), near.longitude(), 100 + vertical)}), addressA);
    _manager->onLocationChanged();
    QCOMPARE(_manager->alarmRaised(), raised);

    // Switched off, the alarm ends.
    _settings->setCloseDisAlarmEnabled(false);
    // The alarm is worked out again on this call, and with the setting off it has to end even
    // though the aircraft is still as near as before.
    _manager->onLocationChanged();
    QVERIFY(!_manager->alarmRaised());
    peer.closeLink();
    // Vehicles outlive the manager of a single row, so the next row must not begin until this one
    // is gone.
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void RemoteIdRegistryTest::alarmSound()
{
    QSoundEffect *sound = _manager->alarmSound();
    QCOMPARE(sound->source(), QUrl(QStringLiteral("qrc:/Plugins/RemoteIdScanner/sounds/beep-02.wav")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/RemoteIdScanner/sounds/beep-02.wav")));
    QCOMPARE(sound->loopCount(), 10000);
    // The sound file is loaded in the background, so its status is waited for and not read once.
    QTRY_COMPARE(sound->status(), QSoundEffect::Ready);
    // Without an audio output Qt's sink keeps its own volume.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        QCOMPARE(sound->volume(), 0.9f);
    }

    // Between two own aircraft nothing sounds; a foreign one 5 m from an own one does.
    _settings->setCloseDisAlarmEnabled(true);
    _settings->appendMyUAV(QStringLiteral("MINE"));
    const QGeoCoordinate own(30.0, 120.0);
    // The foreign aircraft is 5 m to the east and 2 m higher, inside the limit of 10 both ways. No
    // vehicle is connected here: the own aircraft is known only from its received frames.
    const QGeoCoordinate beside = own.atDistanceAndAzimuth(5, 90);
    _receive(pack({basicId(1, 2, "MINE"), location(2, own.latitude(), own.longitude(), 50)}), addressA);
    _manager->onLocationChanged();
    QVERIFY(!_manager->alarmRaised());
    _receive(pack({basicId(1, 2, "STRANGER"), location(2, beside.latitude(), beside.longitude(), 52)}), addressB);
    _manager->onLocationChanged();
    QVERIFY(_manager->alarmRaised());
}

void RemoteIdRegistryTest::displaySetting()
{
    // The factories must be in place before start(), which would otherwise reach for the real
    // Bluetooth and Wi-Fi adapters of the machine.
    BluetoothAdvertisementSource::setFactory([]() { return new FakeAdvertisementSource; });
    WiFiScanBackend::setFactory([]() { return new FakeWiFiBackend; });
    _manager->setupScanners();
    QVERIFY(_manager->start());
    _receive(location(2, 30, 120), addressA);
    Fact *display = SettingsManager::instance()->flyViewSettings()->remoteIdScannerDisplay();
    // Switching the display off has to do all of this in one go: stop the scanners, drop the
    // active index, empty the list and make start() refuse until it is on again.
    display->setRawValue(false);
    QVERIFY(!_manager->running());
    QCOMPARE(_manager->activeOpenDroneIDIndex(), -1);
    QCOMPARE(_manager->openDroneIDList()->count(), 0);
    QVERIFY(!_manager->start());

    // Turned on again under start-at-launch, the wanted scanners start again.
    display->setRawValue(true);
    QVERIFY(!_manager->running());
    // The change of timing takes effect at once and starts the scanners, without a call to
    // start().
    _settings->setStartTiming(RemoteIdScannerSettings::ScannerTiming_StartApp);
    QVERIFY(_manager->running());

    _settings->setBluetoothEnabled(false);
    _settings->setWifiBeaconEnabled(false);
    _settings->setWifiNaNEnabled(false);
    // With the last of the three transports off there is nothing left to scan for, so the manager
    // stops by itself and start() reports failure.
    QVERIFY(!_manager->running());
    QVERIFY(!_manager->start());
    // init() does not set these three, so the test leaves them switched on.
    _settings->setBluetoothEnabled(true);
    _settings->setWifiBeaconEnabled(true);
    _settings->setWifiNaNEnabled(true);
}

void RemoteIdRegistryTest::fedScannerEndToEnd()
{
    FakeAdvertisementSource *source = nullptr;
    // The factory keeps the pointer for the test while the object itself goes to its caller. It
    // stays null until start() asks for a source.
    BluetoothAdvertisementSource::setFactory([&source]() { return source = new FakeAdvertisementSource; });
    WiFiScanBackend::setFactory([]() { return new FakeWiFiBackend; });
    _manager->setupScanners();
    QVERIFY(_manager->start());
    QVERIFY(source);
    // The number spells out the same address as addressA, so the check below also covers its
    // conversion into text with colons and leading zeros.
    source->advertise(0x0A1B2C3D4E5Full, remoteIdServiceData(frame(pack({basicId(1, 2, "BLE-1")}))));
    // The scanner's signals reach the manager through queued connections, so the record appears
    // only once the event loop has run, which this waiting check does.
    QTRY_COMPARE(_manager->openDroneIDList()->count(), 1);
    QCOMPARE(_record(0)->bssid(), addressA.toUpper());
    QCOMPARE(_record(0)->transportType(), QStringLiteral("BT"));
    QCOMPARE(_record(0)->basicID()->uasID(), QStringLiteral("BLE-1"));
}

ZVT_VEHICLE_TEST_MAIN(RemoteIdRegistryTest)

#include "RemoteIdRegistryTest.moc"
