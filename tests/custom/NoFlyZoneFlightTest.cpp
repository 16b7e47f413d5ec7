// The once-a-second in-flight processing against the simulated ArduPilot vehicle: flying into a no-fly zone and
// out again (one smart return-to-launch, one enter and one leave line), the height banner, two vehicles in one
// zone, and the banners going with the last vehicle.
#include "AppSettings.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "ScopedTimerScale.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WarmingMsg.h"
#include "ZvtCorePlugin.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

// Origin for the zone outline on disk and for the targets the cases compute, which are all metre
// offsets from here, so changing it shifts them together.
const QGeoCoordinate kHome(46.5191, 6.5668, 402.0);
// A 400 m square. On the east axis (0, 0) lies 300 m short of its west border, (500, 0) at its
// centre and (1000, 0) 300 m past its east border.
const QList<QPointF> kZoneX{{300, -200}, {700, -200}, {700, 200}, {300, 200}};
constexpr int kSmartRtl = 21;

// Upper bound for polling waits, which end as soon as their condition holds. To show that
// something does not happen, use _waitCycles, which waits its full length.
int cycles(int count)
{
    return VehicleTest::protocolDeadline(NoFlyZoneManager::flyIntervalMs * count);
}

} // namespace

class NoFlyZoneFlightTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flyingIntoZone();
    void onTheGroundInsideZone();
    void aboveGlobalHeight_data();
    void aboveGlobalHeight();
    void twoVehiclesInOneZone();

private:
    // Returns null if any stage of the connection times out. The vehicles argument must match the
    // number the options make the simulator fly, as with "--swarm 2".
    Vehicle *_connect(const QStringList &options, int vehicles = 1);
    bool _moveTo(double east, double north, double relativeAltitude = 10);
    int _smartRtlRequests() const;
    /// Waits for this many in-flight cycles to have run.
    void _waitCycles(int count);
    NoFlyZoneSettings *_settings() const { return _manager->noFlyZoneSettings(); }

    QTemporaryDir _save;
    // One manager serves all the cases, so its settings and banners carry over from one to the
    // next; init() puts back what the cases change.
    NoFlyZoneManager *_manager = nullptr;
    int _cycleMs = 0; ///< the manager's in-flight cycle
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void NoFlyZoneFlightTest::initTestCase()
{
    (void)ZvtCorePlugin::instance();
    QVERIFY(_save.isValid());
    // Set before the manager exists. No case here loads zones explicitly, so both the save path
    // and the zone file have to be in place before the manager initialises.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    // The base name x becomes the zone name quoted in the banners and log lines below.
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_00ff00_50/x.kml"),
                                         offsets(kHome, kZoneX)));
    {
        // Every case waits for in-flight cycles: the manager's cycle is short, the rest keeps product length.
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        _manager = new NoFlyZoneManager(this);
        _manager->_onApplicationInit();
        // Read while the shorter scale is still in force. After the closing brace the same call
        // would give the unshortened interval, and _waitCycles would no longer match the manager's
        // timer.
        _cycleMs = ZvtTimerScale::ms(NoFlyZoneManager::flyIntervalMs);
    }
}

void NoFlyZoneFlightTest::init()
{
    // Switching off first makes the next call a real change of value whatever the last case left;
    // onTheGroundInsideZone, for one, ends with it off.
    _settings()->setEnabledControlForNoFly(false);
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledOverGlobalMaxHeightWarningInFly(false);
    _settings()->setGlobalMaxHeight(120);
    // Entering the zone in flight leaves this banner showing until someone closes it, so it would
    // otherwise still be up in the next case.
    _manager->warmingMsg4()->setVisible(false);
}

void NoFlyZoneFlightTest::cleanup()
{
    // Dropped before the link closes, since the vehicle goes away with it and the pointer would
    // dangle.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

Vehicle *NoFlyZoneFlightTest::_connect(const QStringList &options, int vehicles)
{
    // Stored in the member before anything can fail, so cleanup() can close the simulator even
    // when this method returns null.
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--autopilot", "ardupilot", "--type", "quadrotor", "--rate", "10"}
                                                        + options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    // Vehicle 1 is the one returned, but with a swarm the wait goes on until the others are
    // registered too.
    if (!_vehicle || !QTest::qWaitFor([&]() { return MultiVehicleManager::instance()->vehicles()->count() == vehicles; },
                                      ZvtTest::scaledMs(10000))) {
        return nullptr;
    }
    return QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete() && _vehicle->coordinate().isValid(); },
                           ZvtTest::scaledMs(30000))
               ? _vehicle
               : nullptr;
}

// Sets the simulated state, then waits until the station's own vehicle reports it. Without that
// wait a case could judge a cycle that still saw the old position.
bool NoFlyZoneFlightTest::_moveTo(double east, double north, double relativeAltitude)
{
    const QGeoCoordinate target = offset(kHome, east, north);
    if (!_sim->setState(QJsonObject{{"lat", target.latitude()}, {"lon", target.longitude()}, {"relativeAlt", relativeAltitude}})) {
        return false;
    }
    return QTest::qWaitFor(
        [&]() {
            // The tight height tolerance matters to aboveGlobalHeight, whose rows differ by only
            // 0.5 m: a reading of 120.0 must not pass for 120.5.
            return _vehicle->coordinate().distanceTo(target) < 1.0
                   && qAbs(_vehicle->altitudeRelative()->rawValue().toDouble() - relativeAltitude) < 0.01;
        },
        ZvtTest::scaledMs(10000));
}

// Counts mode commands that reached the simulator since it was created, not mode changes seen, so
// a repeated request shows even if the vehicle is already in that mode.
int NoFlyZoneFlightTest::_smartRtlRequests() const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        // Command 176 is MAVLink's DO_SET_MODE, which carries the autopilot's own mode number in
        // param2.
        if (int(m.number("command")) == 176 && int(m.number("param2")) == kSmartRtl) {
            ++count;
        }
    }
    return count;
}

void NoFlyZoneFlightTest::_waitCycles(int count)
{
    // The extra 50 ms lets the last cycle finish. qWait keeps the event loop running, so the
    // manager's timer goes on firing meanwhile.
    QTest::qWait(_cycleMs * count + 50);
}

void NoFlyZoneFlightTest::flyingIntoZone()
{
    QVERIFY(_connect({"--armed"}));
    QVERIFY(_manager->flyTimerActive());
    // Flight is a precondition: a vehicle on the ground in the zone gets only the glow, as
    // onTheGroundInsideZone shows.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->flying(), ZvtTest::scaledMs(5000));
    // Starts outside the zone, so that the move to (500, 0) is an entry.
    QVERIFY(_moveTo(0, 0));
    WarmingMsg *banner = _manager->warmingMsg1();
    ZvtTest::MessageLog log;
    QVERIFY(_moveTo(500, 0));
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), cycles(2));
    QCOMPARE(banner->msg(), QStringLiteral("Detectedvehicle has entered No-Fly zone \"x\", please leave immediately!"));
    QVERIFY(banner->flashing());
    QVERIFY(banner->msgVisible());
    QCOMPARE(banner->backgroundSize(), 0.1f);
    QTRY_COMPARE_WITH_TIMEOUT(_smartRtlRequests(), 1, cycles(2));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _vehicle->smartRTLFlightMode(), VehicleTest::protocolDeadline(3000));
    QCOMPARE(_manager->warmingMsg4()->msg(),
             QStringLiteral("Detectedvehicle has enteredNo-Fly zone(x),It will automatically switch to the SmartRTL mode for "
                            "you. Please pay attention to and take over the vehicle."));
    // The operator takes over: the vehicle stays in the zone in another mode and is not switched again.
    _vehicle->setFlightMode(QStringLiteral("Loiter"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Loiter"), VehicleTest::protocolDeadline(3000));
    // Three full cycles with the vehicle still inside give a second request time to appear;
    // comparing at once would prove nothing.
    _waitCycles(3);
    QCOMPARE(_smartRtlRequests(), 1);

    QVERIFY(_moveTo(1000, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!banner->visible(), cycles(2));
    QVERIFY(banner->msg().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ZvtTest::matching(log.messages(), QStringLiteral("Leave no-fly-zone")).size(), 1, cycles(2));
    const QStringList entered = ZvtTest::matching(log.messages(), QStringLiteral("Enter no-fly-zone"));
    QCOMPARE(ZvtTest::matching(entered, QStringLiteral("changed flight mode to smartRTL")).size(), 1);
    QStringList lines = entered;
    // Two lines match the enter text, one of them about the mode change. Removing that one must
    // leave exactly one; value(0) gives an empty string rather than failing if there is none.
    lines.removeAll(ZvtTest::matching(entered, QStringLiteral("changed flight mode")).value(0));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("zoneName:x Vehicle id: 1 coordinate:")), qPrintable(lines.first()));
    QVERIFY(lines.first().contains(QStringLiteral("flightMode:")));
    QVERIFY(ZvtTest::matching(log.messages(), QStringLiteral("Leave no-fly-zone")).first().contains(QStringLiteral("zoneName:x")));
    QCOMPARE(_smartRtlRequests(), 1);
    // The notice stays on banner 4 until the user closes it.
    QVERIFY(_manager->warmingMsg4()->visible());
}

void NoFlyZoneFlightTest::onTheGroundInsideZone()
{
    QVERIFY(_connect({}));
    QVERIFY(_moveTo(500, 0, 0));
    WarmingMsg *banner = _manager->warmingMsg1();
    QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), cycles(2));
    // Red glow, not flashing, no popup; no switch of a vehicle on the ground.
    QVERIFY(banner->msg().isEmpty());
    QVERIFY(!banner->msgVisible());
    QVERIFY(!banner->flashing());
    QCOMPARE(_smartRtlRequests(), 0);
    // Only shown: the glow goes.
    _settings()->setEnabledControlForNoFly(false);
    QTRY_VERIFY_WITH_TIMEOUT(!banner->visible(), cycles(2));
    QVERIFY(!_manager->warmingMsg2()->visible());
}

void NoFlyZoneFlightTest::aboveGlobalHeight_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("warned");

    // The two rows straddle the 120 m limit set in init(): exactly 120 m is not yet above it.
    QTest::newRow("120.5 m") << 120.5 << true;
    QTest::newRow("120 m") << 120.0 << false;
}

void NoFlyZoneFlightTest::aboveGlobalHeight()
{
    QFETCH(double, altitude);
    QFETCH(bool, warned);
    QVERIFY(_connect({"--armed"}));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->flying(), ZvtTest::scaledMs(5000));
    _settings()->setEnabledOverGlobalMaxHeightWarningInFly(true);
    ZvtTest::MessageLog log;
    // 800 m west of the zone's near border, so only the height can raise a banner.
    QVERIFY(_moveTo(-500, 0, altitude));
    WarmingMsg *banner = _manager->warmingMsg2();
    if (warned) {
        QTRY_VERIFY_WITH_TIMEOUT(banner->visible(), cycles(3));
    } else {
        // The banner is hidden from the start, so its absence counts only after the cycles have
        // run.
        _waitCycles(3);
        QVERIFY(!banner->visible());
    }
    QTRY_COMPARE_WITH_TIMEOUT(ZvtTest::matching(log.messages(), QStringLiteral("Trigger over global limit height")).size(),
                              warned ? 1 : 0, cycles(1));
    if (warned) {
        QCOMPARE(banner->msg(), QStringLiteral("Detectedvehicle flight altitude has been exceeded(120meter), please reduce altitude!"));
        QVERIFY(banner->flashing());
        QVERIFY(_moveTo(-500, 0, 100));
        QTRY_VERIFY_WITH_TIMEOUT(!banner->visible(), cycles(2));
        QTRY_COMPARE_WITH_TIMEOUT(ZvtTest::matching(log.messages(), QStringLiteral("Cancel over global limit height")).size(), 1,
                                  cycles(2));
    }
}

void NoFlyZoneFlightTest::twoVehiclesInOneZone()
{
    const QGeoCoordinate inside = offset(kHome, 500, 0);
    // Both vehicles start inside the zone, because _moveTo would watch only the first. Eight
    // decimals of a degree keep the position to about a millimetre.
    QVERIFY(_connect({"--armed", "--swarm", "2", "--set", QStringLiteral("state.lat=%1").arg(inside.latitude(), 0, 'f', 8), "--set",
                      QStringLiteral("state.lon=%1").arg(inside.longitude(), 0, 'f', 8), "--set", "state.relativeAlt=10"},
                     2));
    Vehicle *second = MultiVehicleManager::instance()->getVehicleById(2);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->flying() && second->flying(), ZvtTest::scaledMs(10000));
    WarmingMsg *banner = _manager->warmingMsg1();
    // One banner names both vehicles. If the manager notices them in different cycles, a text with
    // just one may come first, and the polling rides over it.
    QTRY_COMPARE_WITH_TIMEOUT(banner->msg(), QStringLiteral("Detected[vehicle1、2] has entered No-Fly zone \"x\", please leave immediately!"),
                              cycles(3));
    // The last vehicle gone takes every banner and the timer with it.
    _manager->warmingMsg4()->setVisible(true);
    // cleanup() calls this again with the same members, so it has to accept a simulator that is
    // already closed.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    // Checked without polling: the banners must be hidden and the timer stopped by the time
    // closeSimVehicle returns.
    for (WarmingMsg *b : {_manager->warmingMsg1(), _manager->warmingMsg2(), _manager->warmingMsg3(), _manager->warmingMsg4()}) {
        QVERIFY(!b->visible());
    }
    QVERIFY(!_manager->flyTimerActive());
}

ZVT_VEHICLE_TEST_MAIN(NoFlyZoneFlightTest)

#include "NoFlyZoneFlightTest.moc"
