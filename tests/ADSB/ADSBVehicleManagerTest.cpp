/*
 * Feeds the one ADSBVehicleManager from both of its sources, ADSB_VEHICLE messages of a simulated
 * vehicle and SBS-1 text over TCP, and checks the aircraft it lists. The simulated vehicle is
 * connected once in initTestCase() and shared by the cases, and a hook hands its messages to the
 * manager. _sendAdsb() returns only when a message has been handled, so _aircraft() can look up
 * the outcome straight away. Aircraft can stay listed from one case to the next, so each case uses
 * addresses of its own.
 */
#include "ADSBTestSupport.h"
#include "ADSBVehicle.h"
#include "ADSBVehicleManager.h"
#include "ADSBVehicleManagerSettings.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The traffic list against the simulated vehicle's ADSB_VEHICLE messages and an SBS-1 server of the test:
// which records add or update an aircraft, what each field becomes, expiry with the feed on or off, switching
// the feed off, and what the operator is told when the feed cannot start or its connection fails.
class ADSBVehicleManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each case and each data row, while the vehicle link stays up throughout.
    void init();

    void vehicleMessages_data();
    void vehicleMessages();
    void shortPayloadReadZeroFilled();
    void positionNeededToAdd();
    void updatesChangeOnlyWhatDiffers();
    void expiryWithTheFeedOff();
    void feedAddsAndSwitchingOffClears();
    void refusedConnectionShown();
    void unusableAddressShown_data();
    void unusableAddressShown();

private:
    bool _sendAdsb(const QJsonObject &fields);
    QJsonObject _fields(uint icao, int flags, int tslc = 1) const;
    ADSBVehicle *_aircraft(uint icao) const;
    // The cast is unchecked, so this is valid only while the running application is a
    // ZvtTestApplication.
    ZvtTestApplication *_app() const { return static_cast<ZvtTestApplication *>(QCoreApplication::instance()); }

    // The way from the vehicle to the manager in this test: each ADSB_VEHICLE message the hook
    // gets is passed on unchanged.
    class Hooks : public ZvtVehicleHooks
    {
    public:
        void adsbVehicleMessageReceived(const mavlink_message_t &message) override
        {
            ADSBVehicleManager::instance()->mavlinkMessageReceived(message);
        }
    };

    // Registered by address, so it has to outlive its registration, which lasts from
    // initTestCase() to cleanupTestCase().
    Hooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    ADSBVehicleManager *_manager = nullptr;
    ADSBVehicleManagerSettings *_settings = nullptr;
};

namespace {

// The bits that declare a field valid. ADSB_FLAGS_SIMULATED is left out, since it describes the
// source and not a field.
constexpr int kAllFlags = ADSB_FLAGS_VALID_COORDS | ADSB_FLAGS_VALID_ALTITUDE | ADSB_FLAGS_VALID_HEADING
                          | ADSB_FLAGS_VALID_VELOCITY | ADSB_FLAGS_VALID_CALLSIGN | ADSB_FLAGS_VALID_SQUAWK
                          | ADSB_FLAGS_VERTICAL_VELOCITY_VALID | ADSB_FLAGS_BARO_VALID;

} // namespace

void ADSBVehicleManagerTest::initTestCase()
{
    // Installed before the vehicle connects, so no message of it can arrive without the hook.
    ZvtVehicleHooks::setInstance(&_hooks);
    _manager = ADSBVehicleManager::instance();
    _settings = SettingsManager::instance()->adsbVehicleManagerSettings();
    QVERIFY(_manager && _settings);
    _sim = new ZvtSimVehicle();
    {
        // Its heartbeats come at the short scale's rate, so that the case that runs short keeps the link.
        const ScopedTimerScale heartbeats(ScopedTimerScale::shortFactor());
        _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0"});
    }
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
}

void ADSBVehicleManagerTest::cleanupTestCase()
{
    // The link closes before the hook is unregistered, so the hook is in place for as long as
    // messages can come.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    ZvtVehicleHooks::unregister(&_hooks);
}

void ADSBVehicleManagerTest::init()
{
    // Off comes first, so that address and port change while no feed is running. It also ends a
    // feed that the case before left on.
    _settings->adsbServerConnectEnabled()->setRawValue(false);
    _settings->adsbServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    _settings->adsbServerPort()->setRawValue(QStringLiteral("30003"));
    // Cases compare the full list of messages, so one left from an earlier case would make them
    // fail.
    _app()->clearAppMessages();
}

QJsonObject ADSBVehicleManagerTest::_fields(uint icao, int flags, int tslc) const
{
    // Integers in MAVLink units: degrees x 1e7, millimetres, hundredths of a degree and cm/s. So
    // 473977420 is 47.397742 degrees, 488250 is 488.25 m, 27050 is 270.5 degrees and 2500 is 25
    // m/s. All fields are filled whatever the flags say, so that reading one whose bit is clear
    // shows up as a wrong value. The cast is there because QJsonValue has no constructor for
    // unsigned int.
    return QJsonObject{{"ICAO_address", qint64(icao)}, {"lat", 473977420}, {"lon", 85455940}, {"altitude", 488250},
                       {"heading", 27050}, {"hor_velocity", 2500}, {"ver_velocity", -250}, {"flags", flags},
                       {"squawk", 7000}, {"callsign", "ABCD"}, {"emitter_type", 1}, {"tslc", tslc}};
}

// Sends one ADSB_VEHICLE and waits until the vehicle has handled it.
bool ADSBVehicleManagerTest::_sendAdsb(const QJsonObject &fields)
{
    // Waiting for the vehicle also makes "no aircraft" a real result: without it, a lookup could
    // simply be too early. Nothing is waited for if sending fails.
    return _sim->send(QStringLiteral("ADSB_VEHICLE"), fields)
           && VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000));
}

// Null when the address is not listed. The pointer is good only while the aircraft stays listed,
// so cases that let time pass look it up again or hold a QPointer.
ADSBVehicle *ADSBVehicleManagerTest::_aircraft(uint icao) const
{
    for (QObject *object : _manager->adsbVehicles()->objectList()) {
        auto *aircraft = qobject_cast<ADSBVehicle *>(object);
        if (aircraft && aircraft->icaoAddress() == icao) {
            return aircraft;
        }
    }
    return nullptr;
}

void ADSBVehicleManagerTest::vehicleMessages_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("tslc");
    QTest::addColumn<bool>("added");

    // With the next row this pins the limit: 15 s since last contact is still taken, 16 s is not.
    QTest::newRow("every field, last seen 15 s ago") << kAllFlags << 15 << true;
    QTest::newRow("last seen 16 s ago") << kAllFlags << 16 << false;
    QTest::newRow("coordinates only") << int(ADSB_FLAGS_VALID_COORDS) << 0 << true;
    QTest::newRow("everything but coordinates") << (kAllFlags & ~ADSB_FLAGS_VALID_COORDS) << 0 << false;
    QTest::newRow("no valid field") << 0 << 0 << false;
}

void ADSBVehicleManagerTest::vehicleMessages()
{
    QFETCH(int, flags);
    QFETCH(int, tslc);
    QFETCH(bool, added);

    // Gives each row an address of its own, since an aircraft left by an earlier row would hide a
    // refusal. The first letter of the row's name and tslc make the difference: 'e' is 101, so the
    // first row gets 101 x 16 + 15 = 0x65F, and the other row starting with 'e' has tslc 0 and
    // gets 0x650.
    const uint icao = 0xA00000 + uint(QTest::currentDataTag()[0]) * 16 + uint(tslc);
    QVERIFY(_sendAdsb(_fields(icao, flags, tslc)));
    ADSBVehicle *aircraft = _aircraft(icao);
    QCOMPARE(aircraft != nullptr, added);
    if (!aircraft) {
        return;
    }
    QVERIFY(std::abs(aircraft->coordinate().latitude() - 47.397742) < 1e-9);
    QVERIFY(std::abs(aircraft->coordinate().longitude() - 8.545594) < 1e-9);
    const auto valid = [&](int flag) { return (flags & flag) != 0; };
    // An unknown altitude is NaN, while the other numbers below stay 0 when their flag is missing.
    QCOMPARE(std::isnan(aircraft->altitude()), !valid(ADSB_FLAGS_VALID_ALTITUDE));
    if (valid(ADSB_FLAGS_VALID_ALTITUDE)) {
        QCOMPARE(aircraft->altitude(), 488.25);
    }
    QCOMPARE(aircraft->heading(), valid(ADSB_FLAGS_VALID_HEADING) ? 270.5 : 0.0);
    QCOMPARE(aircraft->velocity(), valid(ADSB_FLAGS_VALID_VELOCITY) ? 25.0 : 0.0);
    QCOMPARE(aircraft->verticalVel(), valid(ADSB_FLAGS_VERTICAL_VELOCITY_VALID) ? -2.5 : 0.0);
    QCOMPARE(aircraft->squawk(), uint16_t(valid(ADSB_FLAGS_VALID_SQUAWK) ? 7000 : 0));
    QCOMPARE(aircraft->callsign(), valid(ADSB_FLAGS_VALID_CALLSIGN) ? QStringLiteral("ABCD") : QString());
    QCOMPARE(aircraft->alert(), false);
}

void ADSBVehicleManagerTest::shortPayloadReadZeroFilled()
{
    // First a full message whose last bytes are not zero (and too old to use), then one that ends early:
    // MAVLink 2 leaves its trailing zero bytes out, and they read as zero, not as what came before.
    QJsonObject full = _fields(0xB00001, kAllFlags, 16);
    // Fills all eight characters, so that bytes left over from this message would be visible in
    // the callsign of the next.
    full["callsign"] = "XXXXXXXX";
    full["emitter_type"] = 255;
    QVERIFY(_sendAdsb(full));
    // Its age of 16 s keeps it off the list, so the aircraft checked below can only come from the
    // second message.
    QVERIFY(!_aircraft(0xB00001));

    QList<uint8_t> lengths;
    auto connection = connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
                              [&](LinkInterface *, const mavlink_message_t &message) {
                                  if (message.msgid == MAVLINK_MSG_ID_ADSB_VEHICLE) {
                                      lengths.append(message.len);
                                  }
                              });
    // The callsign starts at byte 27 of the payload. With "ABC" in bytes 27 to 29 and only zeros
    // behind it, emitter type and tslc included, 30 bytes are sent.
    QJsonObject shortened = _fields(0xB00001, ADSB_FLAGS_VALID_COORDS | ADSB_FLAGS_VALID_CALLSIGN, 0);
    shortened["callsign"] = "ABC";
    shortened["emitter_type"] = 0;
    QVERIFY(_sendAdsb(shortened));
    // The lambda holds a reference to the local lengths, so it may not stay connected beyond this
    // function.
    disconnect(connection);
    // Shows that the payload really was cut, without which the callsign check would prove nothing,
    // and that just one message came.
    QCOMPARE(lengths, QList<uint8_t>{30});
    ADSBVehicle *aircraft = _aircraft(0xB00001);
    QVERIFY(aircraft);
    // Bytes kept from the first message would make this ABCXXXXX.
    QCOMPARE(aircraft->callsign(), QStringLiteral("ABC"));
}

void ADSBVehicleManagerTest::positionNeededToAdd()
{
    // Other cases may have left aircraft in the list, so only the difference counts.
    const int count = _manager->adsbVehicles()->count();
    QVERIFY(_sendAdsb(_fields(0xB00002, ADSB_FLAGS_VALID_CALLSIGN)));
    QCOMPARE(_manager->adsbVehicles()->count(), count);
    QVERIFY(_sendAdsb(_fields(0xB00002, ADSB_FLAGS_VALID_COORDS)));
    ADSBVehicle *aircraft = _aircraft(0xB00002);
    QVERIFY(aircraft);
    QCOMPARE(_manager->adsbVehicles()->count(), count + 1);
    // The callsign sent before the aircraft was listed is not kept for later.
    QCOMPARE(aircraft->callsign(), QString());
    QSignalSpy callsign(aircraft, &ADSBVehicle::callsignChanged);
    // Once the aircraft is listed, a message without coordinates is enough to update it.
    QVERIFY(_sendAdsb(_fields(0xB00002, ADSB_FLAGS_VALID_CALLSIGN)));
    QCOMPARE(callsign.count(), 1);
    QCOMPARE(aircraft->callsign(), QStringLiteral("ABCD"));
    QCOMPARE(_manager->adsbVehicles()->count(), count + 1);
}

void ADSBVehicleManagerTest::updatesChangeOnlyWhatDiffers()
{
    ADSB::VehicleInfo_t info;
    info.icaoAddress = 0xC00001;
    info.availableFlags = ADSB::LocationAvailable | ADSB::AltitudeAvailable | ADSB::SquawkAvailable;
    info.location = QGeoCoordinate(47.1, 8.1, 500);
    info.squawk = 1200;
    // Goes straight to the manager, without vehicle or feed, so that each record holds exactly the
    // fields set here.
    _manager->adsbVehicleUpdate(info);
    ADSBVehicle *aircraft = _aircraft(0xC00001);
    QVERIFY(aircraft);

    QSignalSpy coordinate(aircraft, &ADSBVehicle::coordinateChanged);
    QSignalSpy altitude(aircraft, &ADSBVehicle::altitudeChanged);
    QSignalSpy squawk(aircraft, &ADSBVehicle::squawkChanged);
    QSignalSpy heading(aircraft, &ADSBVehicle::headingChanged);
    // The same values again: no change signal.
    _manager->adsbVehicleUpdate(info);
    QCOMPARE(coordinate.count() + altitude.count() + squawk.count() + heading.count(), 0);

    ADSB::VehicleInfo_t climb;
    climb.icaoAddress = 0xC00001;
    climb.availableFlags = ADSB::AltitudeAvailable;
    // Latitude and longitude of this record stay NaN. Only the flags keep them from being copied,
    // which the check of latitude 47.1 below confirms.
    climb.location.setAltitude(650);
    _manager->adsbVehicleUpdate(climb);
    QCOMPARE(altitude.count(), 1);
    QCOMPARE(coordinate.count(), 0);
    QCOMPARE(aircraft->altitude(), 650.0);
    QCOMPARE(aircraft->coordinate().latitude(), 47.1);

    // Set to what the aircraft already has, so that the squawk is the only difference left in the
    // record.
    info.location.setAltitude(650);
    info.squawk = 7700;
    _manager->adsbVehicleUpdate(info);
    QCOMPARE(squawk.count(), 1);
    QCOMPARE(aircraft->squawk(), uint16_t(7700));
    _manager->adsbVehicleUpdate(info);
    QCOMPARE(squawk.count(), 1);
    // The one signal counted here is the altitude change from climb; neither later record added
    // another.
    QCOMPARE(coordinate.count() + altitude.count() + heading.count(), 1);

    // A record of another address changes nothing of this aircraft.
    ADSB::VehicleInfo_t other = info;
    other.icaoAddress = 0xC00002;
    other.squawk = 1;
    // Called on the aircraft itself, because the manager would look for 0xC00002 and not hand this
    // record to 0xC00001.
    aircraft->update(other);
    QCOMPARE(aircraft->squawk(), uint16_t(7700));
}

void ADSBVehicleManagerTest::expiryWithTheFeedOff()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Read after the short scale is set, so that it is the shortened time the manager is measured
    // against.
    const qint64 expiry = ZvtTimerScale::ms(qint64(ADSBVehicleManager::expiryMs));
    QVERIFY(!_settings->adsbServerConnectEnabled()->rawValue().toBool());
    const QJsonObject fields = _fields(0xD00001, kAllFlags);
    QVERIFY(_sendAdsb(fields));
    // Turns null when the object is deleted, which the last check waits for; a plain pointer would
    // dangle.
    QPointer<ADSBVehicle> aircraft = _aircraft(0xD00001);
    QVERIFY(aircraft);
    QSignalSpy changes(aircraft, &ADSBVehicle::coordinateChanged);

    // Identical records keep it listed past the expiry time.
    QElapsedTimer listed;
    listed.start();
    QElapsedTimer lastUpdate;
    // Runs a quarter longer than the expiry time with a record about every fifth of it. For 1000
    // ms that is 1250 ms with pauses of 200 ms, so without renewal the aircraft would be gone
    // before the end.
    while (listed.elapsed() < expiry * 5 / 4) {
        // Started before the station takes the record, so that it never counts less than the station's clock.
        lastUpdate.start();
        QVERIFY(_sendAdsb(fields));
        QVERIFY(_aircraft(0xD00001));
        QTest::qWait(int(expiry / 5));
    }
    // A repeated record renews the expiry time without any change signal.
    QCOMPARE(changes.count(), 0);

    // Then, not heard of, it goes after the expiry time and is deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!_aircraft(0xD00001), int(expiry) + ZvtTest::scaledMs(3000));
    // The lower bound shows that the aircraft went by expiry and not early; a tenth is left for
    // timers that fire ahead of time.
    QVERIFY2(lastUpdate.elapsed() >= expiry * 9 / 10, qPrintable(QString::number(lastUpdate.elapsed())));
    // Waited for separately, as the object may outlive its place in the list by a turn of the
    // event loop.
    QTRY_VERIFY(aircraft.isNull());
}

void ADSBVehicleManagerTest::feedAddsAndSwitchingOffClears()
{
    // An aircraft from the vehicle, there to show that switching the feed off clears more than the
    // feed's own.
    QVERIFY(_sendAdsb(_fields(0xE00001, kAllFlags)));
    QVERIFY(_aircraft(0xE00001));

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The port has to be set before the feed is enabled, since enabling is what starts the
    // connection.
    _settings->adsbServerPort()->setRawValue(QString::number(server.serverPort()));
    _settings->adsbServerConnectEnabled()->setRawValue(true);
    QVERIFY(server.waitForNewConnection(ZvtTest::scaledMs(5000)));
    QTcpSocket *peer = server.nextPendingConnection();
    QVERIFY(peer);
    peer->write(ADSBTest::positionLine("4CA2D6", "35000H", "53.3498", "-6.2603")
                + "MSG,1,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,RYR12AB,,,,,,,,,,,0\r\n"
                + "MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,450,90.5,,,-640,,,,,0\r\n");
    // The velocity line is the last of the three, so a speed above 0 means that position and
    // callsign have been applied too.
    QTRY_VERIFY_WITH_TIMEOUT(_aircraft(0x4CA2D6) && _aircraft(0x4CA2D6)->velocity() > 0, ZvtTest::scaledMs(5000));
    ADSBVehicle *aircraft = _aircraft(0x4CA2D6);
    QCOMPARE(aircraft->callsign(), QStringLiteral("RYR12AB"));
    QVERIFY(std::abs(aircraft->altitude() - 10668) < 1e-6);
    QVERIFY(std::abs(aircraft->coordinate().latitude() - 53.3498) < 1e-9);
    QCOMPARE(aircraft->heading(), 90.5);
    QVERIFY(std::abs(aircraft->velocity() - 450 * 0.514444) < 1e-9);
    // The expected rate is -640 x 0.00508 = -3.2512 m/s, so adding the same amount has to give
    // about zero.
    QVERIFY(std::abs(aircraft->verticalVel() + 640 * 0.00508) < 1e-9);
    QVERIFY(_app()->appMessageTexts().isEmpty());

    // Off: every aircraft goes, the vehicle's too, and the connection closes.
    QSignalSpy closed(peer, &QTcpSocket::disconnected);
    _settings->adsbServerConnectEnabled()->setRawValue(false);
    // Checked without running the event loop: the list is emptied before setRawValue() returns.
    // The closing of the connection reaches the peer only through the loop, hence the wait after
    // it.
    QCOMPARE(_manager->adsbVehicles()->count(), 0);
    QVERIFY(closed.wait(ZvtTest::scaledMs(5000)));
}

void ADSBVehicleManagerTest::refusedConnectionShown()
{
    QString refused;
    const quint16 port = ADSBTest::refusedPort(&refused);
    QVERIFY(port);

    _settings->adsbServerPort()->setRawValue(QString::number(port));
    _settings->adsbServerConnectEnabled()->setRawValue(true);
    // The refusal arrives later, so this has to wait; comparing the whole list also rules out a
    // second message.
    QTRY_COMPARE_WITH_TIMEOUT(_app()->appMessageTexts(), QStringList{"ADSB Server Error: " + refused},
                              ZvtTest::scaledMs(5000));
    // A failed connection leaves the operator's setting switched on.
    QVERIFY(_settings->adsbServerConnectEnabled()->rawValue().toBool());
}

void ADSBVehicleManagerTest::unusableAddressShown_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("host name") << "localhost" << "30003"
        << "ADSB Server Error: Failed to Initialize TCP Link at: localhost:30003 (the host must be a numeric IPv4 or IPv6 address)";
    QTest::newRow("empty host") << "" << "30003"
        << "ADSB Server Error: Failed to Initialize TCP Link at: :30003 (the host must be a numeric IPv4 or IPv6 address)";
    // Does not fit 16 bits: cut down silently it would be 70000 - 65536 = 4464, a valid but wrong
    // port.
    QTest::newRow("port too large") << "127.0.0.1" << "70000"
        << "ADSB Server Error: Failed to Initialize TCP Link at: 127.0.0.1:70000 (the port must be a number from 1 to 65535)";
    // The whole text has to be a number; the digits before the x are not taken on their own.
    QTest::newRow("port not a number") << "127.0.0.1" << "3000x"
        << "ADSB Server Error: Failed to Initialize TCP Link at: 127.0.0.1:3000x (the port must be a number from 1 to 65535)";
}

void ADSBVehicleManagerTest::unusableAddressShown()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, message);

    _settings->adsbServerHostAddress()->setRawValue(host);
    _settings->adsbServerPort()->setRawValue(port);
    _settings->adsbServerConnectEnabled()->setRawValue(true);
    // No waiting, unlike a refused connection: an unusable address is reported before
    // setRawValue() returns.
    QCOMPARE(_app()->appMessageTexts(), QStringList{message});
    QVERIFY(_settings->adsbServerConnectEnabled()->rawValue().toBool());

    // Aircraft of the vehicles still come, expire and go when the feed is switched off.
    QVERIFY(_sendAdsb(_fields(0xF00001, kAllFlags)));
    QVERIFY(_aircraft(0xF00001));
    // Clears the list even though no connection was ever started, so the clearing follows the
    // setting and not the link.
    _settings->adsbServerConnectEnabled()->setRawValue(false);
    QCOMPARE(_manager->adsbVehicles()->count(), 0);
}

ZVT_VEHICLE_TEST_MAIN(ADSBVehicleManagerTest)
#include "ADSBVehicleManagerTest.moc"
