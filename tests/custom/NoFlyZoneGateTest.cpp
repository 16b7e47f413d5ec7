// The no-fly-zone gate against the simulated ArduPilot vehicle over UDP: the plan view's upload gate on plans of a
// plan controller, arming and take-off inside a zone, guided moves, mission start and the mission mode (what
// reaches the vehicle read from its record), the moves a height-limit zone refuses, the authorised areas and the
// guided-action confirmations.
#include "AppSettings.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "PlanMasterController.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleTestSupport.h"
#include "WarmingMsg.h"
#include "ZvtCorePlugin.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

// The simulated vehicle's position and home.
const QGeoCoordinate kHome(46.5191, 6.5668, 402.0);
// Zone x lies 300 to 700 m east of home; zone "home" around home.
const QList<QPointF> kZoneX{{300, -200}, {700, -200}, {700, 200}, {300, 200}};
const QList<QPointF> kZoneHome{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
constexpr int kModeCommand = 176;
constexpr int kMissionStart = 300;
constexpr int kArm = 400;

// A guided-actions controller and its confirmation dialog as the fly view has them.
class FakeGuidedController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int actionTakeoff MEMBER actionTakeoff CONSTANT)
    Q_PROPERTY(int actionArm MEMBER actionArm CONSTANT)
    Q_PROPERTY(int actionGoto MEMBER actionGoto CONSTANT)
    Q_PROPERTY(int actionSetWaypoint MEMBER actionSetWaypoint CONSTANT)
    Q_PROPERTY(int actionStartMission MEMBER actionStartMission CONSTANT)
    Q_PROPERTY(int actionContinueMission MEMBER actionContinueMission CONSTANT)

public:
    int actionTakeoff = 3;
    int actionArm = 4;
    int actionGoto = 8;
    int actionSetWaypoint = 9;
    int actionStartMission = 12;
    int actionContinueMission = 13;
};

class FakeConfirmDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible MEMBER visible)

public:
    bool visible = true;
    int cancelled = 0;
    Q_INVOKABLE void confirmCancelled()
    {
        ++cancelled;
        visible = false;
    }
};

} // namespace

class NoFlyZoneGateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void uploadGate_data();
    void uploadGate();
    void codeUploadsMeetZones_data();
    void codeUploadsMeetZones();
    void armAndTakeoffInsideZone();
    void gotoPaths_data();
    void gotoPaths();
    void missionStartKeptOffTheWire();
    void missionHeight_data();
    void missionHeight();
    void heightLimitZone_data();
    void heightLimitZone();
    void authorisedAreas();
    void confirmationWithoutPosition();
    void confirmationsJudged();
    void commandsMeetTheGate_data();
    void commandsMeetTheGate();
    void commandsWithoutPosition();
    void commandsAtNullIsland();
    void farCentredZoneFound();
    void px4MissionFromItsCurrentItem();
    void uploadsMeetTheGate_data();
    void uploadsMeetTheGate();
    void arduPilotAltitudeOffsetJudgedWhereSent();

private:
    void _writeZones(const QList<QPair<QString, QList<QPointF>>> &zones);
    bool _writeMission(const QList<MissionItem *> &items);
    /// A plan file of waypoints (east, north of home) made for the vehicle.
    QString _planFile(const QString &name, const QList<QPointF> &waypoints);
    MissionItem *_waypoint(int seq, double east, double north, double altitude, MAV_FRAME frame = MAV_FRAME_GLOBAL_RELATIVE_ALT);
    bool _moveTo(double east, double north, double relativeAltitude = 0);
    WarmingMsg *_banner() const { return _manager->warmingMsg4(); }
    int _commands(int command, int from, bool commandInt = false) const;
    NoFlyZoneSettings *_settings() const { return _manager->noFlyZoneSettings(); }

    /// The tests that follow talk to the simulated PX4 vehicle (connected on first use) or the ArduPilot one.
    void _use(bool px4);
    QString _neutralMode() const { return _vehicle->px4Firmware() ? QStringLiteral("Hold") : QStringLiteral("Loiter"); }

    QTemporaryDir _save;
    NoFlyZoneManager *_manager = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    Vehicle *_vehicle = nullptr;
    ZvtSimVehicle *_apmSim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_apmVehicle = nullptr;
    ZvtSimVehicle *_px4Sim = nullptr;
    SharedLinkConfigurationPtr _px4Config;
    Vehicle *_px4Vehicle = nullptr;
};

void NoFlyZoneGateTest::initTestCase()
{
    // The core plug-in answers the vehicle's hooks (plan managers, the mission-start gate) as in the station.
    (void)ZvtCorePlugin::instance();
    QVERIFY(_save.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    _manager = new NoFlyZoneManager(this);
    _manager->_onApplicationInit();
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--type", "quadrotor", "--with", "mission",
                                                     "--rate", "10"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->isInitialConnectComplete() && _vehicle->initialPlanRequestComplete(),
                             ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->coordinate().isValid() && _vehicle->coordinate().latitude() != 0, ZvtTest::scaledMs(10000));
    _apmSim = _sim;
    _apmVehicle = _vehicle;
}

void NoFlyZoneGateTest::cleanupTestCase()
{
    if (_px4Sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_px4Config, _px4Sim, 2));
    }
    QVERIFY(VehicleTest::closeSimVehicle(_config, _apmSim));
}

void NoFlyZoneGateTest::_use(bool px4)
{
    if (px4 && !_px4Sim) {
        // A PX4 vehicle beside the ArduPilot one: its mission has no home item, and it reports its current item.
        _px4Sim = new ZvtSimVehicle;
        _px4Config = VehicleTest::connectSimVehicle(*_px4Sim, {"--autopilot", "px4", "--type", "quadrotor", "--sysid", "2",
                                                               "--with", "mission", "--mission-current", "--rate", "10",
                                                               "--telemetry", "GLOBAL_POSITION_INT,GPS_RAW_INT,SYS_STATUS,HOME_POSITION",
                                                               "--param", "NAV_LOITER_RAD=150"},
                                                    QStringLiteral("Px4SimLink"));
        QVERIFY(_px4Config);
        _px4Vehicle = VehicleTest::waitForVehicle(2, ZvtTest::scaledMs(10000));
        QVERIFY(_px4Vehicle);
        QTRY_VERIFY_WITH_TIMEOUT(_px4Vehicle->isInitialConnectComplete() && _px4Vehicle->initialPlanRequestComplete(),
                                 ZvtTest::scaledMs(30000));
        QTRY_VERIFY_WITH_TIMEOUT(_px4Vehicle->coordinate().isValid() && _px4Vehicle->homePosition().isValid(),
                                 ZvtTest::scaledMs(10000));
    }
    _sim = px4 ? _px4Sim : _apmSim;
    _vehicle = px4 ? _px4Vehicle : _apmVehicle;
}

void NoFlyZoneGateTest::init()
{
    _use(false);
    QVERIFY(_moveTo(0, 0));
    _settings()->setEnabledForNoFly(true);
    _settings()->setEnableLicenseZone(false);
    _settings()->setEnabledControlForNoFly(false);
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledControlForLimitHieght(false);
    _settings()->setEnabledMissionAcrosForLimitHieght(false);
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(false);
    _settings()->setGlobalMaxHeight(120);
    _banner()->setVisible(false);
    _banner()->setUpdateMap(false);
}

void NoFlyZoneGateTest::_writeZones(const QList<QPair<QString, QList<QPointF>>> &zones)
{
    QDir(_save.path() + QStringLiteral("/data")).removeRecursively();
    for (const auto &[file, outline] : zones) {
        QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/") + file, offsets(kHome, outline)));
    }
    _manager->loadNoFlyZoneData();
    _manager->loadFlyZoneData();
}

bool NoFlyZoneGateTest::_moveTo(double east, double north, double relativeAltitude)
{
    const QGeoCoordinate target = offset(kHome, east, north);
    const QJsonObject state{{"lat", target.latitude()}, {"lon", target.longitude()}, {"relativeAlt", relativeAltitude}};
    if (!_sim->setState(state)) {
        return false;
    }
    return QTest::qWaitFor([&]() {
        return _vehicle->coordinate().distanceTo(target) < 1.0
               && std::abs(_vehicle->altitudeRelative()->rawValue().toDouble() - relativeAltitude) < 0.5;
    }, ZvtTest::scaledMs(10000));
}

MissionItem *NoFlyZoneGateTest::_waypoint(int seq, double east, double north, double altitude, MAV_FRAME frame)
{
    const QGeoCoordinate c = offset(kHome, east, north);
    return new MissionItem(seq, MAV_CMD_NAV_WAYPOINT, frame, 0, 0, 0, 0, c.latitude(), c.longitude(), altitude, true, false, this);
}

bool NoFlyZoneGateTest::_writeMission(const QList<MissionItem *> &items)
{
    auto *manager = qobject_cast<MissionManager *>(_vehicle->missionManager());
    QSignalSpy sent(manager, &PlanManager::sendComplete);
    manager->writeMissionItems(items);
    // A vehicle whose list has no home item does not get the first one.
    const qsizetype held = items.size() - (_vehicle->firmwarePlugin()->missionIncludesHome() ? 0 : 1);
    return sent.wait(ZvtTest::scaledMs(10000)) && !sent.first().first().toBool() && manager->missionItems().size() == held;
}

int NoFlyZoneGateTest::_commands(int command, int from, bool commandInt) const
{
    int count = 0;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    const QLatin1String name = commandInt ? QLatin1String("COMMAND_INT") : QLatin1String("COMMAND_LONG");
    for (qsizetype i = from; i < received.size(); ++i) {
        if (received.at(i).name == name && int(received.at(i).number("command")) == command) {
            ++count;
        }
    }
    return count;
}

void NoFlyZoneGateTest::uploadGate_data()
{
    QTest::addColumn<QList<QPointF>>("waypoints"); // east, north of home; the altitude column decides the height
    QTest::addColumn<QList<double>>("altitudes");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("rtlAtEnd");
    QTest::addColumn<bool>("heightCheck");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");

    const QString path = QStringLiteral("Detected vehicle flight path will enter No-Fly zone \"x\", cannot upload.");
    const QString height = QStringLiteral("Detected flight path exceeded the altitude limit(120meter),cannot upload.");
    QTest::newRow("across x") << QList<QPointF>{{0, 0}, {1000, 0}} << QList<double>{30, 30} << false << false << false << true << path;
    QTest::newRow("around x") << QList<QPointF>{{0, 0}, {0, 400}, {1000, 400}} << QList<double>{30, 30, 30} << false << false << false
                              << false << QString();
    QTest::newRow("close waypoints straddling the border")
        << QList<QPointF>{{290, 0}, {305, 0}} << QList<double>{30, 30} << false << false << false << false << QString();
    QTest::newRow("return to launch across x")
        << QList<QPointF>{{0, 400}, {1000, 400}} << QList<double>{30, 30} << false << true << false << true << path;
    QTest::newRow("same plan without the return")
        << QList<QPointF>{{0, 400}, {1000, 400}} << QList<double>{30, 30} << false << false << false << false << QString();
    QTest::newRow("too high") << QList<QPointF>{{0, 400}, {-300, 400}} << QList<double>{30, 150} << false << false << true << true
                              << height;
    QTest::newRow("above sea level, below the limit over home")
        << QList<QPointF>{{0, 400}, {-300, 400}} << QList<double>{430, 500} << true << false << true << false << QString();
    QTest::newRow("height check off") << QList<QPointF>{{0, 400}, {-300, 400}} << QList<double>{30, 150} << false << false << false
                                      << false << QString();
}

void NoFlyZoneGateTest::uploadGate()
{
    QFETCH(QList<QPointF>, waypoints);
    QFETCH(QList<double>, altitudes);
    QFETCH(bool, absolute);
    QFETCH(bool, rtlAtEnd);
    QFETCH(bool, heightCheck);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX}});
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(heightCheck);

    // No plan view controller yet: nothing is refused.
    _manager->setPlanMasterControllerPlanView(nullptr);
    QVERIFY(!_manager->isInNoFlyZone());

    PlanMasterController plan;
    plan.start();
    MissionController *mission = plan.missionController();
    mission->setPlannedHomePosition(kHome);
    for (qsizetype i = 0; i < waypoints.size(); ++i) {
        auto *item = qobject_cast<SimpleMissionItem *>(
            mission->insertSimpleMissionItem(offset(kHome, waypoints.at(i).x(), waypoints.at(i).y()), -1));
        QVERIFY(item);
        if (absolute) {
            item->setAltitudeMode(AltitudeMode::AltitudeModeAbsolute);
        }
        item->altitude()->setRawValue(altitudes.at(i));
    }
    if (rtlAtEnd) {
        qobject_cast<SimpleMissionItem *>(mission->insertSimpleMissionItem(QGeoCoordinate(), -1))->setCommand(MAV_CMD_NAV_RETURN_TO_LAUNCH);
    }
    mission->setPlannedHomePosition(kHome);
    mission->settingsItem()->plannedHomePositionAltitude()->setRawValue(kHome.altitude());
    _manager->setPlanMasterControllerPlanView(&plan);
    QCOMPARE(_manager->isInNoFlyZone(), refused);
    QCOMPARE(_banner()->msg(), message);
    QCOMPARE(_banner()->visible(), refused);
    _manager->setPlanMasterControllerPlanView(nullptr);
}

QString NoFlyZoneGateTest::_planFile(const QString &name, const QList<QPointF> &waypoints)
{
    PlanMasterController plan;
    plan.start();
    // Not on top of what the vehicle holds.
    plan.removeAll();
    MissionController *mission = plan.missionController();
    for (const QPointF &waypoint : waypoints) {
        (void)mission->insertSimpleMissionItem(offset(kHome, waypoint.x(), waypoint.y()), -1);
    }
    mission->setPlannedHomePosition(kHome);
    if (mission->visualItems()->count() != waypoints.size() + 1) {
        return {};
    }
    // Made for this vehicle's autopilot and type (the plan's own vehicle is the offline one).
    QJsonObject json = plan.buildPlanJson().object();
    QJsonObject section = json[QStringLiteral("mission")].toObject();
    section[QStringLiteral("firmwareType")] = int(_vehicle->firmwareType());
    section[QStringLiteral("vehicleType")] = int(_vehicle->vehicleType());
    json[QStringLiteral("mission")] = section;
    const QString path = _save.filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(json).toJson()) > 0 ? path : QString();
}

void NoFlyZoneGateTest::codeUploadsMeetZones_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("across");
    const QStringList ways{"Vehicle::sendPlan", "uploadPlanFileToCurrentVehicle", "uploadPlanFileToVehicle"};
    for (int way = 0; way < ways.size(); ++way) {
        QTest::addRow("%s across x", qPrintable(ways.at(way))) << way << true;
        QTest::addRow("%s around x", qPrintable(ways.at(way))) << way << false;
    }
}

void NoFlyZoneGateTest::codeUploadsMeetZones()
{
    // A plan file sent from code meets the zones as the plan view's upload does: across a zone it stays off the
    // wire, with the reason; around it, it reaches the vehicle.
    QFETCH(int, way);
    QFETCH(bool, across);
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX}});
    const QString path = across ? _planFile(QStringLiteral("across.plan"), {{0, 0}, {1000, 0}})
                                : _planFile(QStringLiteral("around.plan"), {{0, 0}, {0, 400}, {1000, 400}});
    QVERIFY(!path.isEmpty());
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    auto *manager = qobject_cast<MissionManager *>(_vehicle->missionManager());
    QSignalSpy sent(manager, &PlanManager::sendComplete);
    const qsizetype from = _sim->received().size();

    PlanMasterController plan;
    plan.start();
    QTRY_VERIFY_WITH_TIMEOUT(!plan.syncInProgress() && !manager->inProgress(), ZvtTest::scaledMs(10000));
    switch (way) {
    case 0:
        _vehicle->sendPlan(path);
        break;
    case 1:
        plan.uploadPlanFileToCurrentVehicle(path);
        break;
    default:
        plan.uploadPlanFileToVehicle(_vehicle->id(), path);
        break;
    }
    if (across) {
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
        QVERIFY(!manager->inProgress());
        const QString refusal = QStringLiteral("Plan %1 not sent: The flight route includes a no-fly zone; uploading is "
                                               "prohibited. Please exit the no-fly zone and replan the route.")
                                    .arg(QFileInfo(path).fileName());
        QVERIFY2(app->appMessageTexts().contains(refusal), qPrintable(app->appMessageTexts().join('\n')));
    } else {
        QVERIFY2(sent.count() > 0 || sent.wait(ZvtTest::scaledMs(20000)), qPrintable(app->appMessageTexts().join('\n')));
        QVERIFY(!sent.first().first().toBool());
        QCOMPARE(manager->missionItems().size(), 4);
        QVERIFY(app->appMessageTexts().filter(QStringLiteral("not sent")).isEmpty());
    }
    qsizetype counts = 0;
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        const ZvtSimVehicle::Message &message = _sim->received().at(i);
        counts += message.name == QLatin1String("MISSION_COUNT") && int(message.number("mission_type")) == MAV_MISSION_TYPE_MISSION;
    }
    QCOMPARE(counts > 0, !across);
    _banner()->setVisible(false);
}

void NoFlyZoneGateTest::armAndTakeoffInsideZone()
{
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/home.kml"), kZoneHome}});
    QVERIFY(!_manager->isCanFly(_vehicle, 4, QVariant()));
    QCOMPARE(_banner()->msg(), QStringLiteral("Detectedvehicle current position in No-Fly zone \"home\",  cannot arm."));
    QVERIFY(_banner()->visible());
    QVERIFY(!_banner()->updateMap());
    QVERIFY(!_manager->isCanFly(_vehicle, 3, QVariant()));
    QCOMPARE(_banner()->msg(), QStringLiteral("Detectedvehicle current position in No-Fly zone \"home\",  cannot arm.\n"
                                              "Detectedvehicle current position in No-Fly zone \"home\",  cannot takeoff."));
    // Return, land and the other actions that go nowhere new pass inside the zone.
    for (const int action : {1, 2, 5, 6, 99}) {
        QVERIFY(_manager->isCanFly(_vehicle, action, QVariant()));
    }
    // Arming allowed inside zones ("No Arming" unticked), or the zones only shown, lets both pass.
    _settings()->setEnabledArmdForNoFly(true);
    QVERIFY(_manager->isCanFly(_vehicle, 4, QVariant()));
    _settings()->setEnabledArmdForNoFly(false);
    _settings()->setEnabledControlForNoFly(false);
    QVERIFY(_manager->isCanFly(_vehicle, 3, QVariant()));
    _settings()->setEnabledControlForNoFly(true);
    _settings()->setEnabledForNoFly(false);
    QVERIFY(_manager->isCanFly(_vehicle, 4, QVariant()));
    // Outside the zone.
    _settings()->setEnabledForNoFly(true);
    QVERIFY(_moveTo(-300, 0));
    QVERIFY(_manager->isCanFly(_vehicle, 4, QVariant()));
}

void NoFlyZoneGateTest::gotoPaths_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("zone");

    QTest::newRow("into x") << QPointF(0, 0) << QPointF(500, 0) << false << "x";
    QTest::newRow("across x") << QPointF(0, 0) << QPointF(1000, 0) << false << "x";
    QTest::newRow("into y across x") << QPointF(0, 0) << QPointF(1500, 0) << false << "y";
    QTest::newRow("out of x") << QPointF(500, 0) << QPointF(1000, 400) << true << QString();
    QTest::newRow("beside x") << QPointF(0, 0) << QPointF(1000, 700) << true << QString();
}

void NoFlyZoneGateTest::gotoPaths()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, allowed);
    QFETCH(QString, zone);
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX},
                 {QStringLiteral("NoFlyZone/noflyzone_00ff00_50/y.kml"), {{1300, -200}, {1700, -200}, {1700, 200}, {1300, 200}}}});
    QVERIFY(_moveTo(from.x(), from.y()));
    const QVariant target = QVariant::fromValue(offset(kHome, to.x(), to.y()));
    // A go-to (8) and an orbit around the point (7) meet the same test.
    for (const int action : {8, 7}) {
        _banner()->setVisible(false);
        QCOMPARE(_manager->isCanFly(_vehicle, action, target), allowed);
        if (!allowed) {
            QCOMPARE(_banner()->msg(),
                     QStringLiteral("Detectedvehicle flight path will enter No-Fly zone \"%1\", please re-specify the location.").arg(zone));
        }
    }
    // Crossing allowed: every goto and orbit passes.
    _settings()->setEnabledMissionAcrosForNoFly(true);
    QVERIFY(_manager->isCanFly(_vehicle, 8, target));
    QVERIFY(_manager->isCanFly(_vehicle, 7, target));
}

void NoFlyZoneGateTest::missionStartKeptOffTheWire()
{
    // The vehicle holds a mission across zone x (written before the zone was known).
    _writeZones({});
    QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL), _waypoint(1, 0, 0, 30), _waypoint(2, 1000, 0, 30)}));
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX}});
    QVERIFY(_moveTo(-100, 0));
    const int from = _sim->receivedCount();
    _vehicle->startMission();
    _vehicle->setFlightMode(_vehicle->missionFlightMode());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_commands(kMissionStart, from), 0);
    QCOMPARE(_commands(kModeCommand, from), 0);
    QCOMPARE(_commands(kArm, from), 0);
    QCOMPARE(_banner()->msg(), QStringLiteral("Detectedvehicle will enter No-Fly zone \"x\", this mission cannot be executed,plan the mission again."));
    // Switching to the waypoint after the zone passes; to the one before it names the waypoint.
    QVERIFY(_manager->isCanFly(_vehicle, 9, 3));
    QVERIFY(!_manager->isCanFly(_vehicle, 9, 1));
    QVERIFY(_banner()->msg().endsWith(QStringLiteral("\"x\", Do not switch to this waypoint.")));

    // Another mode never meets the gate, and with crossing allowed the mission mode goes out.
    _vehicle->setFlightMode(QStringLiteral("Loiter"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Loiter"), VehicleTest::protocolDeadline(3000));
    _settings()->setEnabledMissionAcrosForNoFly(true);
    _vehicle->setFlightMode(_vehicle->missionFlightMode());
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _vehicle->missionFlightMode(), VehicleTest::protocolDeadline(3000));
    // The vehicle's record comes over its own pipe: the mode seen on the link says nothing of it.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_commands(kModeCommand, from), 2);
}

void NoFlyZoneGateTest::missionHeight_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("relative above the limit") << 150.0 << int(MAV_FRAME_GLOBAL_RELATIVE_ALT) << false;
    QTest::newRow("relative (int) above the limit") << 150.0 << int(MAV_FRAME_GLOBAL_RELATIVE_ALT_INT) << false;
    QTest::newRow("relative at the limit") << 120.0 << int(MAV_FRAME_GLOBAL_RELATIVE_ALT) << true;
    QTest::newRow("above sea level, 110 m over home") << 512.0 << int(MAV_FRAME_GLOBAL) << true;
    QTest::newRow("above sea level, 130 m over home") << 532.0 << int(MAV_FRAME_GLOBAL_INT) << false;
}

void NoFlyZoneGateTest::missionHeight()
{
    QFETCH(double, altitude);
    QFETCH(int, frame);
    QFETCH(bool, allowed);
    _writeZones({});
    // The vehicle holds the mission (written before the limit was on).
    QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL), _waypoint(1, -200, 0, altitude, MAV_FRAME(frame))}));
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(true);
    QCOMPARE(_manager->isCanFly(_vehicle, 12, QVariant()), allowed);
    if (!allowed) {
        QCOMPARE(_banner()->msg(), QStringLiteral("Detectedvehicleflight path exceeded the altitude limit(120meter), "
                                                  "this mission cannot be executed,plan the mission again."));
    }
    // Arming and take-off never meet the mission's height.
    QVERIFY(_manager->isCanFly(_vehicle, 3, QVariant()));
}

void NoFlyZoneGateTest::heightLimitZone_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QVariant>("actionData");
    QTest::addColumn<double>("vehicleAltitude"); // above home, while the action is confirmed
    QTest::addColumn<double>("legAltitude");     // of the mission's leg through the zone
    QTest::addColumn<QString>("message");        // the refusal on the banner; none when the action passes

    const QVariant inZone = QVariant::fromValue(offset(kHome, 500, 0));
    const QString limit = QStringLiteral("Detectedvehicle will enter Limit Height \"h\"(height limit50meter), ");
    const QString mission = limit + QStringLiteral("this mission cannot be executed,plan the mission again.");
    QTest::newRow("go-to above the limit") << 8 << inZone << 80.0 << 30.0
                                           << limit + QStringLiteral("please re-specify the location.");
    QTest::newRow("go-to below the limit") << 8 << inZone << 30.0 << 80.0 << QString();
    QTest::newRow("set waypoint before a leg above the limit")
        << 9 << QVariant(1) << 0.0 << 80.0 << limit + QStringLiteral("Do not switch to this waypoint.");
    QTest::newRow("start mission with a leg above the limit") << 12 << QVariant() << 0.0 << 80.0 << mission;
    QTest::newRow("continue mission with a leg above the limit") << 13 << QVariant() << 0.0 << 80.0 << mission;
    QTest::newRow("start mission with the leg below the limit") << 12 << QVariant() << 0.0 << 30.0 << QString();
    QTest::newRow("return with a leg above the limit") << 1 << QVariant() << 80.0 << 80.0 << QString();
    QTest::newRow("land with a leg above the limit") << 2 << QVariant() << 80.0 << 80.0 << QString();
    QTest::newRow("pause with a leg above the limit") << 5 << QVariant() << 80.0 << 80.0 << QString();
}

// A height-limit zone of 50 m east of home: the fly view's confirmations of what would take the vehicle into it
// higher than that are cancelled with the reason on the banner; the others stay open.
void NoFlyZoneGateTest::heightLimitZone()
{
    QFETCH(int, action);
    QFETCH(QVariant, actionData);
    QFETCH(double, vehicleAltitude);
    QFETCH(double, legAltitude);
    QFETCH(QString, message);
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/h.kml"), kZoneX}});
    // Zone files load as no-fly zones; the kind is the zone's own.
    NoFlyZoneData *zone = nullptr;
    for (NoFlyZoneData *nearby : _manager->nearbyNoFlyZones()) {
        zone = nearby->zoneName() == QLatin1String("h") ? nearby : zone;
    }
    QVERIFY(zone);
    zone->setType(NoFlyZoneData::LimitHeight);
    QCOMPARE(zone->maxHeightCanFly(), 50);
    _settings()->setEnabledControlForLimitHieght(true);
    QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL), _waypoint(1, 0, 0, legAltitude),
                           _waypoint(2, 1000, 0, legAltitude)}));
    QVERIFY(_moveTo(-100, 0, vehicleAltitude));
    _banner()->setVisible(false);

    FakeGuidedController controller;
    FakeConfirmDialog dialog;
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &dialog, true, action, actionData,
                                                      QStringLiteral("confirm"));
    QCOMPARE(_banner()->msg(), message);
    QCOMPARE(dialog.cancelled, message.isEmpty() ? 0 : 1);
    QCOMPARE(dialog.visible, message.isEmpty());
}

void NoFlyZoneGateTest::authorisedAreas()
{
    _writeZones({{QStringLiteral("FlyZone/far.kml"), {{5000, 5000}, {6000, 5000}, {6000, 6000}}}});
    _settings()->setEnableLicenseZone(true);
    QVERIFY(!_manager->isCanFly(_vehicle, 3, QVariant()));
    QCOMPARE(_banner()->msg(), QStringLiteral("Detectedvehicle not within the authorized area, cannot arm takeoff, "
                                              "click here to view the authorization area."));
    QVERIFY(_banner()->visible());
    QVERIFY(_banner()->updateMap());
    // Return and land stay possible outside the authorised areas.
    QVERIFY(_manager->isCanFly(_vehicle, 1, QVariant()));
    QVERIFY(_manager->isCanFly(_vehicle, 2, QVariant()));
    // With the no-fly zones switched off the authorised areas still hold.
    _settings()->setEnabledForNoFly(false);
    QVERIFY(!_manager->isCanFly(_vehicle, 12, QVariant()));
    _writeZones({{QStringLiteral("FlyZone/here.kml"), {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}}});
    QVERIFY(_manager->isCanFly(_vehicle, 3, QVariant()));
    _settings()->setEnableLicenseZone(false);
    QVERIFY(_manager->isCanFly(_vehicle, 3, QVariant()));
}

void NoFlyZoneGateTest::confirmationWithoutPosition()
{
    _writeZones({});
    // A second vehicle that has sent no position yet becomes the active one.
    VehicleTestPeer peer(QStringLiteral("NoPositionLink"));
    peer.setRefuseCommands(true);
    Vehicle *blind = VehicleTest::connectVehicle(&peer, 7, MAV_AUTOPILOT_ARDUPILOTMEGA);
    QVERIFY(blind);
    MultiVehicleManager::instance()->setActiveVehicle(blind);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), blind, ZvtTest::scaledMs(5000));
    QVERIFY(!blind->coordinate().isValid());

    FakeGuidedController controller;
    FakeConfirmDialog takeoff;
    FakeConfirmDialog rtl;
    // Without a position the take-off is cancelled; a return passes.
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &rtl, true, 1, QVariant(), QStringLiteral("rtl"));
    QCOMPARE(rtl.cancelled, 0);
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &takeoff, true, 3, QVariant(), QStringLiteral("takeoff"));
    QCOMPARE(takeoff.cancelled, 1);
    QVERIFY(!takeoff.visible);

    // Once the position is known (and above home), the in-flight cycle shows the dialog again.
    mavlink_global_position_int_t position{};
    position.lat = int32_t(kHome.latitude() * 1e7);
    position.lon = int32_t(kHome.longitude() * 1e7);
    position.alt = 407000;
    position.relative_alt = 5000;
    QVERIFY(_manager->flyTimerActive());
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position, 7));
    QTRY_VERIFY_WITH_TIMEOUT(blind->coordinate().isValid(), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(takeoff.visible, VehicleTest::protocolDeadline(NoFlyZoneManager::flyIntervalMs * 3));
    MultiVehicleManager::instance()->setActiveVehicle(_vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), _vehicle, ZvtTest::scaledMs(5000));
    peer.closeLink();
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(7), ZvtTest::scaledMs(10000));
}

void NoFlyZoneGateTest::confirmationsJudged()
{
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/home.kml"), kZoneHome}});
    FakeGuidedController controller;
    controller.actionTakeoff = 30;
    FakeConfirmDialog dialog;
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &dialog, true, 30, QVariant(), QStringLiteral("takeoff"));
    QCOMPARE(dialog.cancelled, 1);
    QVERIFY(_banner()->msg().endsWith(QStringLiteral("cannot takeoff.")));
    // A dialog that closes is not judged; allowing arming in zones judges the recorded one again (it stands
    // cancelled, so nothing changes).
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &dialog, false, 30, QVariant(), QString());
    QCOMPARE(dialog.cancelled, 1);
    FakeConfirmDialog pending;
    _settings()->setEnabledArmdForNoFly(true);
    _manager->setGuidedControllerConfirmDialogVisible(&controller, &pending, true, 30, QVariant(), QStringLiteral("takeoff"));
    QCOMPARE(pending.cancelled, 0);
    _settings()->setEnabledControlForNoFly(false);
    _settings()->setEnabledControlForNoFly(true);
    // Enforcement back on: the recorded take-off is judged again and cancelled.
    QCOMPARE(pending.cancelled, 1);
}

namespace {

struct GatedCommand
{
    const char *name;
    int command;
    float param1;
    float param2;
};

// What an action button or a script sends through the vehicle's command senders.
const GatedCommand kGatedCommands[] = {
    {"arm", MAV_CMD_COMPONENT_ARM_DISARM, 1, 0},
    {"takeoff", MAV_CMD_NAV_TAKEOFF, 0, 0},
    {"reposition", MAV_CMD_DO_REPOSITION, -1, 0},
    {"orbit", MAV_CMD_DO_ORBIT, 50, 0},
    {"change altitude", MAV_CMD_DO_CHANGE_ALTITUDE, 30, MAV_FRAME_GLOBAL_RELATIVE_ALT},
    {"mission start", MAV_CMD_MISSION_START, 0, 0},
    {"continue", MAV_CMD_DO_PAUSE_CONTINUE, 1, 0},
    {"current item", MAV_CMD_DO_SET_MISSION_CURRENT, 1, 0},
};

} // namespace

namespace {

// What a row of the command table prepares on the vehicle first.
enum Setup {
    NoSetup,
    MissionAround,       // the vehicle holds a mission beside zone x
    MissionModeAcross,   // in its mission mode, holding a mission across zone x
    MissionModeAround,   // in its mission mode, holding a mission beside zone x
    No3dFix,             // its GPS has a 2D fix only
};

} // namespace

void NoFlyZoneGateTest::commandsMeetTheGate_data()
{
    QTest::addColumn<bool>("px4");
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<double>>("params"); // param1 to param7; a position in degrees
    QTest::addColumn<bool>("commandInt");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QPointF>("vehicle"); // east, north of home
    QTest::addColumn<bool>("heightLimit"); // the global limit of 120 m on
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("reason"); // in the refusal on the banner; empty: any

    // Zone x lies 300 to 700 m east of home, zone "mid" some 300 km east.
    const QPointF outside(-300, 0);
    const QPointF inside(500, 0);
    const double nan = qQNaN();
    const auto lat = [](double east, double north) { return offset(kHome, east, north).latitude(); };
    const auto lon = [](double east, double north) { return offset(kHome, east, north).longitude(); };
    const QString limit = QStringLiteral("global maximum");
    const QString unjudged = QStringLiteral("command cannot be judged");
    const QString unknownHeight = QStringLiteral("height cannot be judged");
    for (const bool px4 : {false, true}) {
        const char *autopilot = px4 ? "PX4" : "ArduPilot";
        // A COMMAND_LONG's altitude: above sea level for PX4, above home for ArduPilot.
        const auto longAltitude = [px4](double height) { return px4 ? kHome.altitude() + height : height; };
        const auto row = [autopilot](const char *name) -> QTestData & { return QTest::addRow("%s %s", autopilot, name); };
        const auto longRow = [&](const char *name, int command, const QList<double> &params, const QPointF &vehicle,
                                 bool heightLimit, int setup, bool allowed, const QString &reason) {
            row(name) << px4 << command << params << false << int(MAV_FRAME_GLOBAL) << vehicle << heightLimit << setup
                      << allowed << reason;
        };
        const auto intRow = [&](const char *name, int command, int frame, const QList<double> &params,
                                bool heightLimit, bool allowed, const QString &reason) {
            row(name) << px4 << command << params << true << frame << outside << heightLimit << int(NoSetup) << allowed
                      << reason;
        };

        for (const GatedCommand &gated : kGatedCommands) {
            const bool moves = gated.command == MAV_CMD_DO_REPOSITION || gated.command == MAV_CMD_DO_ORBIT;
            const bool changesAltitude = gated.command == MAV_CMD_DO_CHANGE_ALTITUDE;
            const int setup = gated.command == MAV_CMD_MISSION_START || gated.command == MAV_CMD_DO_PAUSE_CONTINUE
                                      || gated.command == MAV_CMD_DO_SET_MISSION_CURRENT
                                  ? MissionAround
                                  : NoSetup;
            const auto params = [&](float param1, const QPointF &target, double altitude) {
                return QList<double>{param1, gated.param2, 0, 0, lat(target.x(), target.y()), lon(target.x(), target.y()),
                                     altitude};
            };
            const QPointF away(-300, 300);
            const double low = kHome.altitude() + 30;
            const double high = kHome.altitude() + 150;
            longRow(qPrintable(QStringLiteral("%1 outside").arg(gated.name)), gated.command, params(gated.param1, away, low),
                    outside, false, setup, true, QString());
            // In a zone nothing may arm, take off or start; a move out of it is allowed, a change of altitude too.
            longRow(qPrintable(QStringLiteral("%1 in a zone").arg(gated.name)), gated.command,
                    params(gated.param1, away, low), inside, false, setup, moves || changesAltitude, QString());
            if (moves) {
                // Into the zone; the orbit's centre (200, 0) lies outside, its 150 m circle reaches into it.
                const bool orbit = gated.command == MAV_CMD_DO_ORBIT;
                longRow(qPrintable(QStringLiteral("%1 into a zone").arg(gated.name)), gated.command,
                        params(orbit ? 150.0f : gated.param1, orbit ? QPointF(200, 0) : inside, low), outside, false,
                        NoSetup, false, QString());
            }
            if (changesAltitude) {
                longRow(qPrintable(QStringLiteral("%1 over the height limit").arg(gated.name)), gated.command,
                        params(150.0f, away, high), outside, true, NoSetup, false, limit);
                longRow(qPrintable(QStringLiteral("%1 at the height limit less a metre").arg(gated.name)), gated.command,
                        params(119.0f, away, high), outside, true, NoSetup, true, QString());
            }
        }
        longRow("reposition without position over the height limit", MAV_CMD_DO_REPOSITION,
                {-1, 0, 0, 0, nan, nan, kHome.altitude() + 150}, outside, true, NoSetup, false, limit);

        // Heights as the autopilot reads them.
        const double awayLat = lat(-300, 300);
        const double awayLon = lon(-300, 300);
        longRow("takeoff over the height limit", MAV_CMD_NAV_TAKEOFF, {0, 0, 0, nan, nan, nan, longAltitude(500)},
                outside, true, NoSetup, false, limit);
        longRow("takeoff below the height limit", MAV_CMD_NAV_TAKEOFF, {0, 0, 0, nan, nan, nan, longAltitude(30)},
                outside, true, NoSetup, true, QString());
        longRow("reposition over the height limit", MAV_CMD_DO_REPOSITION,
                {-1, 0, 0, nan, awayLat, awayLon, longAltitude(800)}, outside, true, NoSetup, false, limit);
        longRow("reposition below the height limit", MAV_CMD_DO_REPOSITION,
                {-1, 0, 0, nan, awayLat, awayLon, longAltitude(30)}, outside, true, NoSetup, true, QString());
        longRow("waypoint over the height limit", MAV_CMD_NAV_WAYPOINT, {0, 0, 0, nan, awayLat, awayLon, longAltitude(800)},
                outside, true, NoSetup, false, limit);
        longRow("loiter over the height limit", MAV_CMD_NAV_LOITER_UNLIM, {0, 0, 0, nan, awayLat, awayLon, longAltitude(800)},
                outside, true, NoSetup, false, limit);
        longRow("loiter to altitude over the height limit", MAV_CMD_NAV_LOITER_TO_ALT,
                {0, 0, 0, nan, awayLat, awayLon, longAltitude(800)}, outside, true, NoSetup, false, limit);
        longRow("guided change of altitude over the height limit", MAV_CMD_GUIDED_CHANGE_ALTITUDE,
                {0, 0, 0, 0, 0, 0, longAltitude(800)}, outside, true, NoSetup, false, limit);
        longRow("guided change of altitude below the height limit", MAV_CMD_GUIDED_CHANGE_ALTITUDE,
                {0, 0, 0, 0, 0, 0, longAltitude(30)}, outside, true, NoSetup, true, QString());
        longRow("change of altitude in a frame it cannot read", MAV_CMD_DO_CHANGE_ALTITUDE,
                {30, MAV_FRAME_LOCAL_NED, 0, 0, 0, 0, 0}, outside, true, NoSetup, false, unknownHeight);
        intRow("reposition above home over the height limit", MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT,
               {-1, 0, 0, nan, awayLat, awayLon, 800}, true, false, limit);
        intRow("reposition above sea level below the height limit", MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL_INT,
               {-1, 0, 0, nan, awayLat, awayLon, kHome.altitude() + 30}, true, true, QString());
        intRow("reposition above sea level over the height limit", MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL_INT,
               {-1, 0, 0, nan, awayLat, awayLon, kHome.altitude() + 150}, true, false, limit);
        intRow("reposition over terrain not known", MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL_TERRAIN_ALT_INT,
               {-1, 0, 0, nan, awayLat, awayLon, 30}, true, false, QStringLiteral("terrain"));
        intRow("reposition in a local frame", MAV_CMD_DO_REPOSITION, MAV_FRAME_LOCAL_NED, {-1, 0, 0, nan, 10, 10, 5},
               false, false, unjudged);

        // Other forms of an arm and of a mode change into the mission.
        for (const double param1 : {2.0, 0.7, 1.4}) {
            longRow(qPrintable(QStringLiteral("arm with param1 %1 outside").arg(param1)), MAV_CMD_COMPONENT_ARM_DISARM,
                    {param1, 0, 0, 0, 0, 0, 0}, outside, false, NoSetup, false, unjudged);
        }
        longRow("arm with param1 2 in a zone", MAV_CMD_COMPONENT_ARM_DISARM, {2, 0, 0, 0, 0, 0, 0}, inside, false, NoSetup,
                false, unjudged);
        const double mission = px4 ? 4 : 3; // PX4's main mode AUTO (sub mode MISSION), ArduPilot's AUTO
        longRow("mode into the mission in a zone", MAV_CMD_DO_SET_MODE, {1, mission, 4, 0, 0, 0, 0}, inside, false,
                NoSetup, false, QString());
        longRow("mode into another mode in a zone", MAV_CMD_DO_SET_MODE, {1, 5, 0, 0, 0, 0, 0}, inside, false, NoSetup,
                true, QString());
        longRow("mode that cannot be read", MAV_CMD_DO_SET_MODE, {1, nan, 0, 0, 0, 0, 0}, outside, false, NoSetup, false,
                unjudged);
        longRow("standard mode into the mission in a zone", MAV_CMD_DO_SET_STANDARD_MODE, {MAV_STANDARD_MODE_MISSION, 0, 0, 0, 0, 0, 0},
                inside, false, NoSetup, false, QString());
        longRow("standard mode position hold in a zone", MAV_CMD_DO_SET_STANDARD_MODE,
                {MAV_STANDARD_MODE_POSITION_HOLD, 0, 0, 0, 0, 0, 0}, inside, false, NoSetup, true, QString());
        if (px4) {
            longRow("mode AUTO without a sub mode in a zone", MAV_CMD_DO_SET_MODE, {1, 4, 0, 0, 0, 0, 0}, inside, false,
                    NoSetup, false, QString());
            longRow("mode AUTO with sub mode Hold in a zone", MAV_CMD_DO_SET_MODE, {1, 4, 3, 0, 0, 0, 0}, inside, false,
                    NoSetup, true, QString());
            longRow("base mode auto in a zone", MAV_CMD_DO_SET_MODE, {MAV_MODE_FLAG_AUTO_ENABLED, 0, 0, 0, 0, 0, 0}, inside,
                    false, NoSetup, false, QString());
        }
        longRow("arm in the mission mode with a mission across a zone", MAV_CMD_COMPONENT_ARM_DISARM,
                {1, 0, 0, 0, 0, 0, 0}, outside, false, MissionModeAcross, false, QStringLiteral("\"x\""));
        longRow("arm in the mission mode with a mission beside a zone", MAV_CMD_COMPONENT_ARM_DISARM,
                {1, 0, 0, 0, 0, 0, 0}, outside, false, MissionModeAround, true, QString());

        // What the gate cannot judge, and zones far along a leg.
        longRow("arm without a 3D fix", MAV_CMD_COMPONENT_ARM_DISARM, {1, 0, 0, 0, 0, 0, 0}, outside, false, No3dFix, false,
                QStringLiteral("position unknown"));
        longRow("orbit without a radius reaching a zone", MAV_CMD_DO_ORBIT,
                {nan, nan, 0, nan, lat(200, 0), lon(200, 0), kHome.altitude() + 30}, outside, false, NoSetup, false,
                px4 ? QStringLiteral("\"x\"") : QStringLiteral("orbit radius not known"));
        longRow("orbit without a radius away from the zones", MAV_CMD_DO_ORBIT,
                {nan, nan, 0, nan, lat(-1000, 0), lon(-1000, 0), kHome.altitude() + 30}, outside, false, NoSetup, px4,
                px4 ? QString() : QStringLiteral("orbit radius not known"));
        // North of zone x, along a line through zone "mid" or beside it.
        longRow("600 km reposition over a zone in the middle", MAV_CMD_DO_REPOSITION,
                {-1, 0, 0, nan, lat(600000, 300), lon(600000, 300), kHome.altitude() + 30}, QPointF(-300, 300), false,
                NoSetup, false, QStringLiteral("\"mid\""));
        longRow("600 km reposition beside the zone in the middle", MAV_CMD_DO_REPOSITION,
                {-1, 0, 0, nan, lat(600000, 5300), lon(600000, 5300), kHome.altitude() + 30}, QPointF(-300, 300), false,
                NoSetup, true, QString());
    }
}

// The vehicle's one gate: each command that arms it or moves it somewhere new, sent through its command senders
// as an action button does, reaches the vehicle only where the zones and the height limit allow it, read as its
// autopilot reads it.
void NoFlyZoneGateTest::commandsMeetTheGate()
{
    QFETCH(bool, px4);
    QFETCH(int, command);
    QFETCH(QList<double>, params);
    QFETCH(bool, commandInt);
    QFETCH(int, frame);
    QFETCH(QPointF, vehicle);
    QFETCH(bool, heightLimit);
    QFETCH(int, setup);
    QFETCH(bool, allowed);
    QFETCH(QString, reason);
    _use(px4);
    const QPair<QString, QList<QPointF>> zoneX{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX};
    const QPair<QString, QList<QPointF>> zoneMid{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/mid.kml"),
                                                 {{299000, -1000}, {301000, -1000}, {301000, 1000}, {299000, 1000}}};
    _writeZones({});
    if (setup == MissionAround) {
        QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL), _waypoint(1, -300, 300, 30)}));
    } else if (setup == MissionModeAcross || setup == MissionModeAround) {
        QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL),
                               setup == MissionModeAcross ? _waypoint(1, 1000, 0, 30) : _waypoint(1, -300, 300, 30)}));
    }
    _writeZones({zoneX, zoneMid});
    // The map looks at home: zone "mid" is far from it and from the vehicle.
    _manager->setFlightMapPosition(kHome);
    _manager->_processTask();
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(heightLimit);
    QVERIFY(_moveTo(vehicle.x(), vehicle.y()));
    // In the mission mode only where the row asks for it: arming there starts the mission.
    const bool missionMode = setup == MissionModeAcross || setup == MissionModeAround;
    const QString mode = missionMode ? _vehicle->missionFlightMode() : _neutralMode();
    if (_vehicle->flightMode() != mode) {
        uint8_t baseMode = 0;
        uint32_t customMode = 0;
        QVERIFY(_vehicle->firmwarePlugin()->setFlightMode(mode, &baseMode, &customMode));
        QVERIFY(_sim->setState({{"customMode", qint64(customMode)}}));
        QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), mode, VehicleTest::protocolDeadline(3000));
    }
    const int fix = setup == No3dFix ? GPS_FIX_TYPE_2D_FIX : GPS_FIX_TYPE_3D_FIX;
    QVERIFY(_sim->setState({{"gps", QJsonObject{{"fix", fix}}}}));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->gpsFactGroup()->lock()->rawValue().toInt(), fix, VehicleTest::protocolDeadline(3000));
    _banner()->setVisible(false);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));

    const int from = _sim->receivedCount();
    if (commandInt) {
        _vehicle->sendMavCommandInt(_vehicle->defaultComponentId(), MAV_CMD(command), MAV_FRAME(frame), false,
                                    float(params[0]), float(params[1]), float(params[2]), float(params[3]), params[4],
                                    params[5], float(params[6]));
    } else {
        _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD(command), false, float(params[0]),
                                 float(params[1]), float(params[2]), float(params[3]), float(params[4]), float(params[5]),
                                 float(params[6]));
    }
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_commands(command, from, commandInt), allowed ? 1 : 0);
    QCOMPARE(_banner()->visible(), !allowed);
    QVERIFY(allowed || !_banner()->msg().isEmpty());
    QVERIFY2(allowed || _banner()->msg().contains(reason), qPrintable(_banner()->msg()));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    if (_vehicle->armed()) {
        _vehicle->setArmed(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), VehicleTest::protocolDeadline(3000));
    }
    QVERIFY(_sim->setState({{"gps", QJsonObject{{"fix", GPS_FIX_TYPE_3D_FIX}}}}));
    if (_vehicle->flightMode() != _neutralMode()) {
        _vehicle->setFlightMode(_neutralMode());
        QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _neutralMode(), VehicleTest::protocolDeadline(3000));
    }
}

// A vehicle whose position is not known yet gets nothing that arms or moves it, whoever sends it; disarm and
// return still go out.
void NoFlyZoneGateTest::commandsWithoutPosition()
{
    _writeZones({});
    VehicleTestPeer peer(QStringLiteral("BlindLink"));
    Vehicle *blind = VehicleTest::connectVehicle(&peer, 8, MAV_AUTOPILOT_ARDUPILOTMEGA);
    QVERIFY(blind);
    QVERIFY(!blind->coordinate().isValid());
    const auto sentOf = [&peer](int command) {
        int count = 0;
        for (const mavlink_message_t &message : peer.received()) {
            count += message.msgid == MAVLINK_MSG_ID_COMMAND_LONG && mavlink_msg_command_long_get_command(&message) == command;
        }
        return count;
    };
    for (const GatedCommand &gated : kGatedCommands) {
        _banner()->setVisible(false);
        blind->sendMavCommand(blind->defaultComponentId(), MAV_CMD(gated.command), false, gated.param1, gated.param2, 0, 0,
                              float(kHome.latitude()), float(kHome.longitude()), 30);
        QVERIFY2(_banner()->visible(), gated.name);
        QVERIFY2(_banner()->msg().contains(QStringLiteral("position unknown")), qPrintable(_banner()->msg()));
    }
    blind->setArmed(false, false);
    blind->sendMavCommand(blind->defaultComponentId(), MAV_CMD_NAV_RETURN_TO_LAUNCH, false);
    QTRY_VERIFY_WITH_TIMEOUT(sentOf(MAV_CMD_NAV_RETURN_TO_LAUNCH) > 0 && sentOf(MAV_CMD_COMPONENT_ARM_DISARM) > 0,
                             ZvtTest::scaledMs(5000));
    for (const GatedCommand &gated : kGatedCommands) {
        if (gated.command != MAV_CMD_COMPONENT_ARM_DISARM) {
            QCOMPARE(sentOf(gated.command), 0);
        }
    }
    // The one ARM_DISARM that went out is the disarm.
    QCOMPARE(sentOf(MAV_CMD_COMPONENT_ARM_DISARM), 1);
    peer.closeLink();
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(8), ZvtTest::scaledMs(10000));
}

// A vehicle whose GPS reports a 3D fix at (0, 0) has no position the gate trusts: nothing arms it.
void NoFlyZoneGateTest::commandsAtNullIsland()
{
    _writeZones({});
    VehicleTestPeer peer(QStringLiteral("NullIslandLink"));
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer, 9, MAV_AUTOPILOT_ARDUPILOTMEGA);
    QVERIFY(vehicle);
    mavlink_gps_raw_int_t gps{};
    gps.fix_type = GPS_FIX_TYPE_3D_FIX;
    gps.satellites_visible = 12;
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps, 9));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), ZvtTest::scaledMs(5000));
    QCOMPARE(vehicle->coordinate().latitude(), 0.0);
    QCOMPARE(vehicle->gpsFactGroup()->lock()->rawValue().toInt(), int(GPS_FIX_TYPE_3D_FIX));
    _banner()->setVisible(false);
    vehicle->setArmed(true, false);
    QVERIFY(_banner()->visible());
    QVERIFY2(_banner()->msg().contains(QStringLiteral("position unknown")), qPrintable(_banner()->msg()));
    QCOMPARE(VehicleTest::countCommands(peer.received(), MAV_CMD_COMPONENT_ARM_DISARM), 0);
    peer.closeLink();
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(9), ZvtTest::scaledMs(10000));
}

// A long corridor that holds the vehicle but whose centre lies 290 km away is found: arming in it is refused.
void NoFlyZoneGateTest::farCentredZoneFound()
{
    // 2 km wide, from 1 km west of home to 580 km east: its centre lies some 290 km east of home.
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/corridor.kml"),
                  {{-1000, -1000}, {580000, -1000}, {580000, 1000}, {-1000, 1000}}}});
    _manager->setFlightMapPosition(kHome);
    _manager->_processTask();
    QVERIFY(_moveTo(0, 0));
    const int from = _sim->receivedCount();
    _vehicle->setArmed(true, false);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_commands(kArm, from), 0);
    QVERIFY(_banner()->msg().contains(QStringLiteral("\"corridor\"")));
}

// PX4's mission list has no home item: the vehicle reporting item 0 current flies the leg to that item first,
// and that leg is judged, whether the mission is started or that item is chosen.
void NoFlyZoneGateTest::px4MissionFromItsCurrentItem()
{
    _use(true);
    _writeZones({});
    // Item 0 lies beyond zone x, item 1 west of the vehicle.
    QVERIFY(_writeMission({_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL), _waypoint(1, 1000, 0, 30), _waypoint(2, -300, 0, 30)}));
    auto *manager = qobject_cast<MissionManager *>(_vehicle->missionManager());
    QTRY_COMPARE_WITH_TIMEOUT(manager->currentIndex(), 0, VehicleTest::protocolDeadline(3000));
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX}});
    QVERIFY(_moveTo(0, 0));
    _banner()->setVisible(false);
    const auto sent = [this](int from) {
        int setModes = 0;
        for (qsizetype i = from; i < _sim->received().size(); ++i) {
            setModes += _sim->received().at(i).name == QLatin1String("SET_MODE");
        }
        return setModes + _commands(kArm, from) + _commands(MAV_CMD_DO_SET_MISSION_CURRENT, from);
    };

    int from = _sim->receivedCount();
    _vehicle->startMission();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(sent(from), 0);
    QVERIFY2(_banner()->msg().contains(QStringLiteral("\"x\", this mission cannot be executed")), qPrintable(_banner()->msg()));
    QVERIFY(!_manager->isCanFly(_vehicle, 12, QVariant()));
    // The plan's item 1 is the vehicle's item 0.
    _vehicle->setCurrentMissionSequence(1);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(sent(from), 0);
    QVERIFY(_banner()->msg().endsWith(QStringLiteral("\"x\", Do not switch to this waypoint.")));

    // From item 1 the mission stays clear of the zone: it is made current, then started and armed.
    _vehicle->setCurrentMissionSequence(2);
    QTRY_COMPARE_WITH_TIMEOUT(manager->currentIndex(), 1, VehicleTest::protocolDeadline(3000));
    from = _sim->receivedCount();
    _vehicle->startMission();
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed() && _vehicle->flightMode() == _vehicle->missionFlightMode(),
                             VehicleTest::protocolDeadline(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_commands(kArm, from), 1);
    _vehicle->setArmed(false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), VehicleTest::protocolDeadline(3000));
    _vehicle->setFlightMode(_neutralMode());
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _neutralMode(), VehicleTest::protocolDeadline(3000));
}

void NoFlyZoneGateTest::uploadsMeetTheGate_data()
{
    QTest::addColumn<bool>("px4");
    QTest::addColumn<QList<QPointF>>("waypoints"); // east, north of home, after home
    QTest::addColumn<int>("jumpTo");               // a final DO_JUMP back to this plan index; -1 none
    QTest::addColumn<bool>("refused");
    for (const bool px4 : {false, true}) {
        const char *autopilot = px4 ? "PX4" : "ArduPilot";
        QTest::addRow("%s across x", autopilot) << px4 << QList<QPointF>{{0, 0}, {1000, 0}} << -1 << true;
        QTest::addRow("%s around x", autopilot) << px4 << QList<QPointF>{{0, 400}, {1000, 400}, {1000, -400}} << -1 << false;
        // The jump from (1000, -400) back to (0, 400) crosses x.
        QTest::addRow("%s jump back across x", autopilot) << px4 << QList<QPointF>{{0, 400}, {1000, 400}, {1000, -400}}
                                                          << 1 << true;
    }
}

// A mission written to the vehicle by any code meets the gate in the plan transfer itself: refused, not a frame
// of it leaves.
void NoFlyZoneGateTest::uploadsMeetTheGate()
{
    QFETCH(bool, px4);
    QFETCH(QList<QPointF>, waypoints);
    QFETCH(int, jumpTo);
    QFETCH(bool, refused);
    _use(px4);
    _writeZones({{QStringLiteral("NoFlyZone/noflyzone_00ff00_50/x.kml"), kZoneX}});
    QList<MissionItem *> items{_waypoint(0, 0, 0, 0, MAV_FRAME_GLOBAL)};
    for (const QPointF &waypoint : waypoints) {
        items.append(_waypoint(int(items.size()), waypoint.x(), waypoint.y(), 30));
    }
    if (jumpTo >= 0) {
        items.append(new MissionItem(int(items.size()), MAV_CMD_DO_JUMP, MAV_FRAME_MISSION, jumpTo, 1, 0, 0, 0, 0, 0, true,
                                     false, this));
    }
    auto *manager = qobject_cast<MissionManager *>(_vehicle->missionManager());
    QSignalSpy done(manager, &PlanManager::sendComplete);
    const int from = _sim->receivedCount();
    manager->writeMissionItems(items);
    QVERIFY(done.count() > 0 || done.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(done.first().first().toBool(), refused);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    int counts = 0;
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        counts += _sim->received().at(i).name == QLatin1String("MISSION_COUNT");
    }
    QCOMPARE(counts > 0, !refused);
    QCOMPARE(_banner()->visible(), refused);
}

// ArduPilot's change of altitude after a pause sends its offset once the vehicle has paused: it is judged then,
// with the limits that hold then.
void NoFlyZoneGateTest::arduPilotAltitudeOffsetJudgedWhereSent()
{
    _writeZones({});
    QVERIFY(_moveTo(-300, 0, 100));
    const int from = _sim->receivedCount();
    _vehicle->guidedModeChangeAltitude(30, true);
    // Asked about with the limit off; by the time the pause is there, it is on.
    _settings()->setEnabledOverGlobalMaxHeightWarningInMission(true);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _vehicle->pauseFlightMode(), VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_banner()->visible(), VehicleTest::protocolDeadline(3000));
    QVERIFY(_banner()->msg().contains(QStringLiteral("global maximum")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    int offsets = 0;
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        offsets += _sim->received().at(i).name == QLatin1String("SET_POSITION_TARGET_LOCAL_NED");
    }
    QCOMPARE(offsets, 0);
    // The change to Guided that went before the offset is answered first: a second mode change while one waits
    // for its answer is refused as a duplicate.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->isMavCommandPending(_vehicle->defaultComponentId(), MAV_CMD_DO_SET_MODE),
                             VehicleTest::protocolDeadline(5000));
    _vehicle->setFlightMode(_neutralMode());
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), _neutralMode(), VehicleTest::protocolDeadline(3000));
}

ZVT_VEHICLE_TEST_MAIN(NoFlyZoneGateTest)

#include "NoFlyZoneGateTest.moc"
