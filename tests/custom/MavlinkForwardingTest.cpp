/*
 * Sends messages from simulated vehicles and judges the station's MavlinkForwarding by what the
 * other simulators received. Most routing checks go through sendFrom, which marks an ATTITUDE with
 * a time of its own, waits for the station to handle it and counts the copies at each simulator.
 * The forwarding object, its white list and the connected vehicles are shared between the tests,
 * so those that depend on the pairs first empty the list left by the one before. The declared
 * order matters too, because vehicle 3 is closed near the end and not connected again.
 */
#include "AppSettings.h"
#include "Fact.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "MAVLinkMessageInfo.h"
#include "MavlinkForwarding.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtCorePlugin.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

namespace {

// Three is the least that can tell forwarding to one chosen vehicle from forwarding to every other
// vehicle.
constexpr int kVehicles = 3;
// Pairs of 1-based vehicles, 0 for All.
using PairList = QList<QPair<int, int>>;

// The angles are fixed and play no part in the checks; the boot time alone tells one test frame
// from another.
QJsonObject attitude(int timeBootMs)
{
    return QJsonObject{{"time_boot_ms", timeBootMs}, {"roll", 0.25}, {"pitch", -0.5}, {"yaw", 1.0}};
}

bool isAttitude(const ZvtSimVehicle::Message &message, int timeBootMs)
{
    return message.name == QLatin1String("ATTITUDE") && int(message.number("time_boot_ms")) == timeBootMs;
}

// Returns a count and not a yes or no, so that a frame delivered twice to the same vehicle shows
// up as 2.
int countAttitudes(const QList<ZvtSimVehicle::Message> &messages, int timeBootMs)
{
    int count = 0;
    for (const ZvtSimVehicle::Message &message : messages) {
        count += isAttitude(message, timeBootMs) ? 1 : 0;
    }
    return count;
}

// The simulated vehicles' position; a no-fly zone 200 m wide around it.
const QGeoCoordinate kHome(46.5191, 6.5668, 402.0);
// The corners are metres from home, so the zone's edge is 100 m away on each side. A vehicle at 0
// is inside, and one at -500 is 400 m clear of the western edge.
const QList<QPointF> kZoneHome{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
// PX4's custom modes: main mode AUTO, sub-modes MISSION and LOITER (Hold).
constexpr qint64 kPx4Mission = (4 << 16) | (4 << 24);
// The main mode sits in bits 16 to 23 and the sub-mode in bits 24 to 31. Hold is therefore 262144
// + 50331648 = 50593792, and differs from the mission mode in the sub-mode alone.
constexpr qint64 kPx4Hold = (4 << 16) | (3 << 24);

// For the arm and disarm command, param1 is 1 to arm and 0 to disarm. Target system 0 addresses
// all systems.
QJsonObject commandLong(int target, int command, double param1)
{
    return QJsonObject{{"target_system", target}, {"target_component", 1}, {"command", command}, {"param1", param1}};
}

// Builds a target at home's latitude, the given metres east of it, addressed to vehicle 2. The
// message carries degrees times 1e7 as integers, so a latitude of 46.5191 is sent as 465191000. A
// set bit in typeMask tells the receiver to ignore that field.
QJsonObject positionTarget(int typeMask, int frame, double east)
{
    const QGeoCoordinate at = NoFlyZoneTestFiles::offset(kHome, east, 0);
    return QJsonObject{{"target_system", 2}, {"target_component", 1}, {"coordinate_frame", frame}, {"type_mask", typeMask},
                       {"lat_int", qRound(at.latitude() * 1e7)}, {"lon_int", qRound(at.longitude() * 1e7)}, {"alt", 30}};
}

} // namespace

// MAVLink forwarding between three simulated vehicles, each on its own UDP link: which vehicles get a
// white-listed frame under each set of pairs, the frame's bytes, the switch, and a removed vehicle's pairs.
class MavlinkForwardingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void messageNamesInByteOrder();
    void whiteListAndPairsRefuseDuplicates();
    void forwardsAlongPairs_data();
    void forwardsAlongPairs();
    void switchStopsAndResumes();
    void relayedCommandsMeetTheGate_data();
    void relayedCommandsMeetTheGate();
    // Qt Test runs the slots in the order declared here. This one closes vehicle 3 for good, so a
    // test that needs all three vehicles has to stand above it.
    void removedVehiclesPairsGo();
    // Last: the station hands frames of system id 0 to every vehicle, which then counts that link as its own.
    void onlyIdentifiedSendersAreForwarded_data();
    void onlyIdentifiedSendersAreForwarded();

private:
    /// Sends ATTITUDE with this time from vehicle `from` (0-based) and returns, per vehicle, how many copies
    /// arrived, once the station has handled the frame and everything it wrote since has arrived.
    QList<int> sendFrom(int from, int timeBootMs, const QJsonObject &extra = {});
    // The list keeps its entry for vehicle 3 after that vehicle is closed, so the tests that run
    // later use indexes 0 and 1 only.
    Vehicle *vehicle(int index) const { return _vehicles.at(index); }
    /// Moves vehicle 2 (0-based 1) east of home and waits until the station knows it there.
    bool moveSecondVehicle(double east);

    std::unique_ptr<MavlinkForwarding> _forwarding;
    // The simulators are children of the test object. An empty entry means the vehicle was not
    // started or is already closed, and sendFrom and cleanupTestCase check for that.
    ZvtSimVehicle *_sims[kVehicles] = {};
    SharedLinkConfigurationPtr _configs[kVehicles];
    QList<Vehicle *> _vehicles;
    // Raised before each marked ATTITUDE, so copies left in the simulators' logs by earlier tests
    // are not counted again.
    int _nextTime = 100000;
    // Stands in for the station's save folder, from which the no-fly zones are loaded, so the
    // user's own files are not touched.
    QTemporaryDir _save;
    NoFlyZoneManager *_zones = nullptr;
};

// Builds what the tests share: three connected vehicles, the no-fly zone manager that answers
// their gate, and a forwarding object switched on with ATTITUDE on its white list.
void MavlinkForwardingTest::initTestCase()
{
    for (int i = 0; i < kVehicles; ++i) {
        _sims[i] = new ZvtSimVehicle(this);
        // System ids start at 1 while the arrays start at 0, so index 0 is system 1. Each vehicle
        // is awaited before the next is started, which keeps _sims, _configs and _vehicles in the
        // same order.
        _configs[i] = VehicleTest::connectSimVehicle(
            *_sims[i], {"--sysid", QString::number(i + 1), "--log-raw", "--log-tx", "--heartbeat-rate", "2"},
            QStringLiteral("ForwardLink%1").arg(i + 1));
        QVERIFY(_configs[i]);
        Vehicle *v = VehicleTest::waitForVehicle(i + 1, 10000);
        QVERIFY(v);
        _vehicles.append(v);
    }
    // The edition answers the vehicles' gate: the no-fly zones, without any zone for now.
    (void)ZvtCorePlugin::instance();
    QVERIFY(_save.isValid());
    // The save path has to be set before zones are loaded, because relayedCommandsMeetTheGate
    // writes its zone file below this folder.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    _zones = new NoFlyZoneManager(this);
    _zones->_onApplicationInit();
    _forwarding = std::make_unique<MavlinkForwarding>();
    QVERIFY(_forwarding->initialize());
    _forwarding->addWhiteMessageByName(QStringLiteral("ATTITUDE"));
    _forwarding->setTransmitted(true);
}

void MavlinkForwardingTest::cleanupTestCase()
{
    // The forwarding object goes first, so it is no longer there to react while the vehicles are
    // closed one by one.
    _forwarding.reset();
    for (int i = 0; i < kVehicles; ++i) {
        if (_sims[i]) {
            (void)VehicleTest::closeSimVehicle(_configs[i], _sims[i], i + 1);
        }
    }
}

// Passes extra on to the simulator's send; onlyIdentifiedSendersAreForwarded uses it to give the
// frame another system id. If sending or a sync fails, the result is an empty list, which equals
// no expected value, so the calling test fails.
QList<int> MavlinkForwardingTest::sendFrom(int from, int timeBootMs, const QJsonObject &extra)
{
    QList<int> counts;
    // The order of the waits matters. The station must first have handled the sender's frame; only
    // then does a sync with each receiver prove that a copy still missing will not come.
    if (!_sims[from]->send(QStringLiteral("ATTITUDE"), attitude(timeBootMs), extra)
        || !VehicleTest::syncFromSimVehicle(*_sims[from], vehicle(from))) {
        return counts;
    }
    // The loop ends at the first closed vehicle, so the list has three counts while all are
    // connected and two once vehicle 3 is gone.
    for (int i = 0; i < kVehicles && _sims[i]; ++i) {
        if (VehicleTest::syncSimVehicle(*_sims[i], _configs[i]->link()) < 0) {
            return {};
        }
        counts.append(countAttitudes(_sims[i]->received(), timeBootMs));
    }
    return counts;
}

void MavlinkForwardingTest::messageNamesInByteOrder()
{
    uint16_t count = 0;
    (void)mavlink_get_message_info_table(&count);
    const QStringList names = _forwarding->messageNameList();
    QCOMPARE(names.size(), int(count));
    for (int i = 1; i < names.size(); ++i) {
        // Strictly less than also rules out a name listed twice. The comparison is by bytes, so it
        // does not depend on the locale.
        QVERIFY2(std::strcmp(names.at(i - 1).toLatin1().constData(), names.at(i).toLatin1().constData()) < 0,
                 qPrintable(names.at(i)));
    }
    // The library's own table stays in id order.
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    // The library finds a message by id with a binary search of this table, so sorting the names
    // must work on a copy. Sorting the table itself would break those lookups.
    for (uint16_t i = 1; i < count; ++i) {
        QVERIFY(table[i - 1].msgid < table[i].msgid);
    }
}

void MavlinkForwardingTest::whiteListAndPairsRefuseDuplicates()
{
    // A forwarding object of its own keeps these changes away from the white list and pairs the
    // other tests share.
    MavlinkForwarding forwarding;
    QSignalSpy whiteSpy(&forwarding, &MavlinkForwarding::messageNameWhiteListChanged);
    const int attitudeIndex = int(forwarding.messageNameList().indexOf(QStringLiteral("ATTITUDE")));
    QVERIFY(attitudeIndex >= 0);
    forwarding.addWhiteMessageByIndex(attitudeIndex);
    forwarding.addWhiteMessageByName(QStringLiteral("ATTITUDE"));
    forwarding.addWhiteMessageByIndex(attitudeIndex);
    // Refused from here on are an index below the range, one just past its end, a name in the
    // wrong case and an unknown name. With the two duplicates before them, six of the seven calls
    // must leave the list alone and send no signal.
    forwarding.addWhiteMessageByIndex(-1);
    forwarding.addWhiteMessageByIndex(int(forwarding.messageNameList().size()));
    forwarding.addWhiteMessageByName(QStringLiteral("attitude"));
    forwarding.addWhiteMessageByName(QStringLiteral("NO_SUCH_MESSAGE"));
    QCOMPARE(forwarding.messageNameWhiteList(), QStringList{"ATTITUDE"});
    QCOMPARE(whiteSpy.count(), 1);
    // The list has one entry, so index 1 is already out of range.
    forwarding.removeWhiteMessageByIndex(1);
    QCOMPARE(whiteSpy.count(), 1);
    forwarding.removeWhiteMessageByIndex(0);
    QVERIFY(forwarding.messageNameWhiteList().isEmpty());

    QSignalSpy linkSpy(&forwarding, &MavlinkForwarding::vehicleLinkListChanged);
    forwarding.addVehicleLink(vehicle(0), vehicle(1));
    forwarding.addVehicleLink(vehicle(0), vehicle(1));
    // A pair of two nulls stands for All to All and counts as a valid entry, so three calls leave
    // two pairs and two signals.
    forwarding.addVehicleLink(nullptr, nullptr);
    QCOMPARE(forwarding.vehicleLinkList().size(), 2);
    QCOMPARE(linkSpy.count(), 2);
    const QVariantList first = forwarding.vehicleLinkList().at(0).toList();
    QCOMPARE(first.at(0).value<Vehicle *>(), vehicle(0));
    QCOMPARE(first.at(1).value<Vehicle *>(), vehicle(1));
    forwarding.removeVehicleLinkByIndex(2);
    forwarding.removeVehicleLinkByIndex(-1);
    QCOMPARE(linkSpy.count(), 2);
    forwarding.removeVehicleLinkByIndex(0);
    QCOMPARE(forwarding.vehicleLinkList().size(), 1);
    QCOMPARE(forwarding.displayName(), QStringLiteral("Mavlink转发服务"));
}

// Each row names the pairs, the sender and the copies expected at vehicles 1, 2 and 3. An empty
// list forwards to everyone else, but as soon as there is one pair, a sender that no pair names
// reaches nobody.
void MavlinkForwardingTest::forwardsAlongPairs_data()
{
    QTest::addColumn<PairList>("pairs");
    QTest::addColumn<int>("from");                      // 1-based
    QTest::addColumn<QList<int>>("copies");             // per vehicle

    using Pairs = PairList;
    QTest::newRow("no pairs: every other vehicle") << Pairs{} << 1 << QList<int>{0, 1, 1};
    QTest::newRow("1 to 2: from 1") << Pairs{{1, 2}} << 1 << QList<int>{0, 1, 0};
    QTest::newRow("1 to 2: from 3 nowhere") << Pairs{{1, 2}} << 3 << QList<int>{0, 0, 0};
    QTest::newRow("All to 2: from 3") << Pairs{{0, 2}} << 3 << QList<int>{0, 1, 0};
    // Vehicle 2 matches the pair both as sender and as receiver, and must still not get its own
    // frame back.
    QTest::newRow("All to 2: from 2 not back") << Pairs{{0, 2}} << 2 << QList<int>{0, 0, 0};
    QTest::newRow("1 to All: from 1") << Pairs{{1, 0}} << 1 << QList<int>{0, 1, 1};
    // A pair works in one direction: 1 to All does not carry frames from vehicle 2 to vehicle 1.
    QTest::newRow("1 to All: from 2 nowhere") << Pairs{{1, 0}} << 2 << QList<int>{0, 0, 0};
    // For a frame from vehicle 1 the first and the third pair both lead to vehicle 2. The expected
    // count of 1 shows that the receivers are merged before sending.
    QTest::newRow("1 to 2 twice and 1 to 3, All to 2: one copy each")
        << Pairs{{1, 2}, {1, 3}, {0, 2}} << 1 << QList<int>{0, 1, 1};
}

void MavlinkForwardingTest::forwardsAlongPairs()
{
    QFETCH(PairList, pairs);
    QFETCH(int, from);
    QFETCH(QList<int>, copies);

    // Removing an entry moves the rest down, so index 0 is removed until none is left.
    while (!_forwarding->vehicleLinkList().isEmpty()) {
        _forwarding->removeVehicleLinkByIndex(0);
    }
    for (const auto &pair : pairs) {
        // The rows count vehicles from 1 and use 0 for All, which the forwarding object takes as a
        // null vehicle. {0, 2} becomes (null, vehicle(1)).
        _forwarding->addVehicleLink(pair.first ? vehicle(pair.first - 1) : nullptr,
                                    pair.second ? vehicle(pair.second - 1) : nullptr);
    }
    const int time = ++_nextTime;
    QCOMPARE(sendFrom(from - 1, time), copies);

    // A forwarded frame is the sender's frame, byte for byte: ids, sequence, checksum.
    QString sentBytes;
    for (const ZvtSimVehicle::Message &message : _sims[from - 1]->sent()) {
        if (isAttitude(message, time)) {
            sentBytes = message.raw.value("bytes").toString();
        }
    }
    // Without this check, a sender's log lacking the frame would only show up later as a puzzling
    // difference in bytes.
    QVERIFY(!sentBytes.isEmpty());
    for (int i = 0; i < kVehicles; ++i) {
        for (const ZvtSimVehicle::Message &message : _sims[i]->received()) {
            if (isAttitude(message, time)) {
                QCOMPARE(message.raw.value("bytes").toString(), sentBytes);
                // The station must not put its own system id on the frame, or the receiver could
                // not tell which vehicle it came from.
                QCOMPARE(message.sysid, from);
            }
        }
    }
}

void MavlinkForwardingTest::onlyIdentifiedSendersAreForwarded_data()
{
    QTest::addColumn<int>("sysid");
    QTest::newRow("system id 0") << 0;
    QTest::newRow("no vehicle has it") << 77;
}

// Expects two counts, not three, and so relies on removedVehiclesPairsGo having closed vehicle 3
// before it.
void MavlinkForwardingTest::onlyIdentifiedSendersAreForwarded()
{
    QFETCH(int, sysid);
    while (!_forwarding->vehicleLinkList().isEmpty()) {
        _forwarding->removeVehicleLinkByIndex(0);
    }
    // All to 2 is the widest pair that could carry the frame to vehicle 2. If All took in unknown
    // senders, the second count would be 1.
    _forwarding->addVehicleLink(nullptr, vehicle(1));
    // Sent on vehicle 1's link: with All to 2, or with no pair, nobody gets it.
    QCOMPARE(sendFrom(0, ++_nextTime, QJsonObject{{"sysid", sysid}}), (QList<int>{0, 0}));
    _forwarding->removeVehicleLinkByIndex(0);
    QCOMPARE(sendFrom(0, ++_nextTime, QJsonObject{{"sysid", sysid}}), (QList<int>{0, 0}));
}

void MavlinkForwardingTest::switchStopsAndResumes()
{
    while (!_forwarding->vehicleLinkList().isEmpty()) {
        _forwarding->removeVehicleLinkByIndex(0);
    }
    QSignalSpy spy(_forwarding.get(), &MavlinkForwarding::transmittedChanged);
    _forwarding->setTransmitted(false);
    _forwarding->setTransmitted(false);
    // The second call with the same value must not send the signal again.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(sendFrom(0, ++_nextTime), (QList<int>{0, 0, 0}));
    _forwarding->setTransmitted(true);
    // Forwarding is on again here, and has to stay on for the tests that follow.
    QCOMPARE(sendFrom(0, ++_nextTime), (QList<int>{0, 1, 1}));
    // Another white-listed name that is not sent changes nothing; an unlisted message is not forwarded.
    _forwarding->addWhiteMessageByName(QStringLiteral("VFR_HUD"));
    QVERIFY(_sims[0]->send(QStringLiteral("SCALED_PRESSURE"), QJsonObject{{"time_boot_ms", 4242}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sims[0], vehicle(0)));
    // This sync is what gives the empty result below its meaning: anything the station had relayed
    // would have arrived by now.
    QVERIFY(VehicleTest::syncSimVehicle(*_sims[1], _configs[1]->link()) >= 0);
    QCOMPARE(_sims[1]->received(QStringLiteral("SCALED_PRESSURE")).size(), 0);
}

// Returns false if the simulator does not take the position or the station does not show it in
// time. The wait is needed because the gate judges by the position the station knows, which
// follows the simulator with a delay. Within 1 m is close enough for distances of 100 m and more.
bool MavlinkForwardingTest::moveSecondVehicle(double east)
{
    const QGeoCoordinate target = NoFlyZoneTestFiles::offset(kHome, east, 0);
    if (!_sims[1]->setState(QJsonObject{{"lat", target.latitude()}, {"lon", target.longitude()}})) {
        return false;
    }
    return QTest::qWaitFor([&]() { return vehicle(1)->coordinate().distanceTo(target) < 1.0; }, ZvtTest::scaledMs(10000));
}

void MavlinkForwardingTest::relayedCommandsMeetTheGate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<double>("east");      // vehicle 2's position east of home: within 100 m it is in the zone
    QTest::addColumn<QString>("refusal");  // the log's reason; empty: forwarded

    const QString gate = QStringLiteral("refused by the gate");
    const QString command = QStringLiteral("COMMAND_LONG");
    QTest::newRow("arm in a zone") << command << commandLong(2, MAV_CMD_COMPONENT_ARM_DISARM, 1) << 0.0 << gate;
    QTest::newRow("arm outside") << command << commandLong(2, MAV_CMD_COMPONENT_ARM_DISARM, 1) << -500.0 << QString();
    QTest::newRow("arm to all systems in a zone") << command << commandLong(0, MAV_CMD_COMPONENT_ARM_DISARM, 1) << 0.0 << gate;
    // Vehicle 2 is outside the zone here, so the refusal comes from the address alone.
    QTest::newRow("arm addressed to vehicle 3")
        << command << commandLong(3, MAV_CMD_COMPONENT_ARM_DISARM, 1) << -500.0
        << QStringLiteral("the gate cannot judge it is addressed to system 3");
    // The same command with param1 0 goes through inside the zone: what is refused there is
    // arming, not the command as such.
    QTest::newRow("disarm in a zone") << command << commandLong(2, MAV_CMD_COMPONENT_ARM_DISARM, 0) << 0.0 << QString();
    QTest::newRow("message request in a zone") << command << commandLong(2, MAV_CMD_REQUEST_MESSAGE, 1) << 0.0 << QString();
    QTest::newRow("arm by COMMAND_INT in a zone")
        << QStringLiteral("COMMAND_INT")
        << QJsonObject{{"target_system", 2}, {"target_component", 1}, {"command", MAV_CMD_COMPONENT_ARM_DISARM}, {"param1", 1}}
        << 0.0 << gate;
    // A position in a local frame cannot be compared with a zone given in latitude and longitude.
    // MAV_FRAME_LOCAL_NED has the value 1, which is the frame number in the expected reason.
    QTest::newRow("reposition by COMMAND_INT in a local frame")
        << QStringLiteral("COMMAND_INT")
        << QJsonObject{{"target_system", 2}, {"target_component", 1}, {"command", MAV_CMD_DO_REPOSITION},
                       {"frame", MAV_FRAME_LOCAL_NED}, {"param1", -1}, {"x", 10}, {"y", 10}, {"z", 30}}
        << -500.0 << QStringLiteral("the gate cannot judge a command in frame 1");
    QTest::newRow("mission mode in a zone")
        << QStringLiteral("SET_MODE") << QJsonObject{{"target_system", 2}, {"base_mode", 1}, {"custom_mode", kPx4Mission}} << 0.0
        << gate;
    // Same message as the row before, with only the sub-mode changed: holding position is let
    // through in a zone, starting the mission is not.
    QTest::newRow("hold mode in a zone")
        << QStringLiteral("SET_MODE") << QJsonObject{{"target_system", 2}, {"base_mode", 1}, {"custom_mode", kPx4Hold}} << 0.0
        << QString();
    QTest::newRow("current item in a zone")
        << QStringLiteral("MISSION_SET_CURRENT") << QJsonObject{{"target_system", 2}, {"target_component", 1}, {"seq", 1}} << 0.0
        << gate;
    // Position only (velocities, accelerations and yaw ignored), or velocities only.
    const int positionOnly = 0xff8;
    // The lowest three bits ignore the position and the next three the velocity. 0xff8 leaves the
    // first group clear, so the position counts; 0xfc7 leaves the second group clear, so the
    // velocities count.
    const int velocityOnly = 0xfc7;
    const QString target = QStringLiteral("SET_POSITION_TARGET_GLOBAL_INT");
    // Both ends are outside the zone, but the way from 500 m west to 300 m east leads through it,
    // so the path must be judged and not just the target. The next row flies from -500 to -800,
    // away from the zone, and is forwarded.
    QTest::newRow("position target across the zone")
        << target << positionTarget(positionOnly, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT, 300) << -500.0 << gate;
    QTest::newRow("position target beside the zone")
        << target << positionTarget(positionOnly, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT, -800) << -500.0 << QString();
    QTest::newRow("velocity target")
        << target << positionTarget(velocityOnly, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT, -800) << -500.0
        << QStringLiteral("the gate cannot judge a velocity or acceleration target");
    QTest::newRow("local position target")
        << QStringLiteral("SET_POSITION_TARGET_LOCAL_NED")
        << QJsonObject{{"target_system", 2}, {"coordinate_frame", MAV_FRAME_LOCAL_NED}, {"type_mask", positionOnly}, {"x", 10}}
        << -500.0 << QStringLiteral("the gate cannot judge a target in a local frame");
    QTest::newRow("mission item")
        << QStringLiteral("MISSION_ITEM_INT")
        << QJsonObject{{"target_system", 2}, {"command", MAV_CMD_NAV_WAYPOINT}, {"frame", MAV_FRAME_GLOBAL_RELATIVE_ALT_INT},
                       {"mission_type", MAV_MISSION_TYPE_MISSION}}
        << -500.0 << QStringLiteral("the gate cannot judge a mission upload");
    // The same message as the row before; the mission type decides. A geofence item is not part of
    // a flight plan and passes.
    QTest::newRow("geofence item")
        << QStringLiteral("MISSION_ITEM_INT")
        << QJsonObject{{"target_system", 2}, {"command", MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION},
                       {"frame", MAV_FRAME_GLOBAL_INT}, {"mission_type", MAV_MISSION_TYPE_FENCE}}
        << -500.0 << QString();
}

// A message relayed from vehicle 1's link to vehicle 2 meets vehicle 2's gate as the station's own command
// would: what the gate refuses, or cannot judge, is dropped and told in the log.
void MavlinkForwardingTest::relayedCommandsMeetTheGate()
{
    QFETCH(QString, name);
    QFETCH(QJsonObject, fields);
    QFETCH(double, east);
    QFETCH(QString, refusal);

    while (!_forwarding->vehicleLinkList().isEmpty()) {
        _forwarding->removeVehicleLinkByIndex(0);
    }
    _forwarding->addVehicleLink(vehicle(0), vehicle(1));
    _forwarding->addWhiteMessageByName(name);
    NoFlyZoneSettings *settings = _zones->noFlyZoneSettings();
    settings->setEnabledForNoFly(true);
    settings->setEnableLicenseZone(false);
    settings->setEnabledControlForNoFly(true);
    settings->setEnabledArmdForNoFly(false);
    // Any zone files of an earlier row are deleted first, so loading finds the one square around
    // home and nothing else.
    QDir(_save.path() + QStringLiteral("/data")).removeRecursively();
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0/home.kml"),
                                         NoFlyZoneTestFiles::offsets(kHome, kZoneHome)));
    _zones->loadNoFlyZoneData();
    // The vehicle is moved before the message is sent, as the gate answers for where vehicle 2 is
    // at that moment.
    QVERIFY(moveSecondVehicle(east));

    // Several rows send the same message name, so only what arrives after this point counts for
    // the present row.
    const int from = _sims[1]->receivedCount();
    {
        ZvtTest::MessageLog log(QStringLiteral("MavlinkForwardingLog"));
        QVERIFY(_sims[0]->send(name, fields));
        QVERIFY(VehicleTest::syncFromSimVehicle(*_sims[0], vehicle(0)));
        QVERIFY(VehicleTest::syncSimVehicle(*_sims[1], _configs[1]->link()) >= 0);
        int relayed = 0;
        for (qsizetype i = from; i < _sims[1]->received().size(); ++i) {
            // The station may send vehicle 2 messages of the same name itself. Those carry another
            // system id, so asking for sysid 1 counts only what came from vehicle 1.
            relayed += _sims[1]->received().at(i).name == name && _sims[1]->received().at(i).sysid == 1;
        }
        QCOMPARE(relayed, refusal.isEmpty() ? 1 : 0);
        // For the first row this gives "Not forwarded to vehicle 2: COMMAND_LONG from vehicle 1,
        // refused by the gate". The text has to match the whole warning, so a changed wording in
        // the log needs a change here too.
        const QString line = QStringLiteral("MavlinkForwardingLog: Not forwarded to vehicle 2: %1 from vehicle 1, %2").arg(name, refusal);
        QCOMPARE(log.warnings().contains(line), !refusal.isEmpty());
    }

    // Vehicle 2 as it was: disarmed, no zone.
    if (vehicle(1)->armed()) {
        vehicle(1)->setArmed(false, false);
        // Disarming takes effect only when the vehicle reports it, and the next row must not start
        // with an armed vehicle.
        QTRY_VERIFY_WITH_TIMEOUT(!vehicle(1)->armed(), ZvtTest::scaledMs(5000));
    }
    // The index is looked up by name because ATTITUDE and VFR_HUD are on the shared list as well
    // and have to stay there.
    _forwarding->removeWhiteMessageByIndex(int(_forwarding->messageNameWhiteList().indexOf(name)));
    _zones->disLoadNoFlyZoneData();
    QVERIFY(moveSecondVehicle(0));
}

void MavlinkForwardingTest::removedVehiclesPairsGo()
{
    while (!_forwarding->vehicleLinkList().isEmpty()) {
        _forwarding->removeVehicleLinkByIndex(0);
    }
    // Vehicle 3 stands once as sender and once as receiver, so both sides of a pair are covered.
    // The All to All pair names no vehicle and must outlive the removal.
    _forwarding->addVehicleLink(vehicle(2), vehicle(0));
    _forwarding->addVehicleLink(vehicle(0), vehicle(2));
    _forwarding->addVehicleLink(nullptr, nullptr);
    QSignalSpy spy(_forwarding.get(), &MavlinkForwarding::vehicleLinkListChanged);
    QVERIFY(VehicleTest::closeSimVehicle(_configs[2], _sims[2], 3));
    // Two pairs go with the vehicle, but the change is announced once.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(_forwarding->vehicleLinkList().size(), 1);
    const QVariantList left = _forwarding->vehicleLinkList().at(0).toList();
    QCOMPARE(left.at(0).value<Vehicle *>(), nullptr);
    QCOMPARE(left.at(1).value<Vehicle *>(), nullptr);
    _forwarding->removeVehicleLinkByIndex(0);
    // With no pair left, vehicle 1's frames reach vehicle 2 again.
    const int time = ++_nextTime;
    QVERIFY(_sims[0]->send(QStringLiteral("ATTITUDE"), attitude(time)));
    // Waits for the frame with this time instead of counting copies, so an earlier ATTITUDE in the
    // log does not satisfy it.
    QVERIFY(_sims[1]->waitForMessage(QStringLiteral("ATTITUDE"), 5000,
                                     [time](const ZvtSimVehicle::Message &m) { return isAttitude(m, time); }));
}

ZVT_VEHICLE_TEST_MAIN(MavlinkForwardingTest)
#include "MavlinkForwardingTest.moc"
