/*
 * Exercises the plan transfer code of a connected vehicle against a simulated one, so the frames
 * of both sides can be counted and the stored plan inspected. Each case calls _start() with
 * simulator options, which builds the simulator, link and vehicle that the helpers then share
 * through the members; cleanup() closes them after every case. _write() and _read() turn the
 * managers' signals into a bool, while _plan() and _setPlan() look at or replace the vehicle's own
 * list behind the station's back. Reads go through _settle() first, because a frame left over from
 * an earlier transfer can end the new one.
 */
#include "FirmwarePlugin.h"
#include "GeoFenceManager.h"
#include "MAVLinkProtocol.h"
#include "MissionCommandTree.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "PlanTestHooks.h"
#include "QmlObjectListModel.h"
#include "RallyPointManager.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Deadlines: a transfer takes a fraction of them, also with the retries of a lossy link.
const int kWaitMs = ZvtTest::scaledMs(30000);
// For the transfer of 500 waypoints under loss, where many single waits for a lost item add up.
const int kLongWaitMs = ZvtTest::scaledMs(120000);
const int kSyncMs = 30000; // scaled by the sync helpers

// Each value derives from the index, so a lost, doubled or swapped item shows up in the
// comparison. Item 4, for example, has param1 4, latitude 47.0004, longitude 7.9996 and altitude
// 14. param1 starts over after 7 items and the altitude after 40, whereas the position is
// different for every item. Item 0 takes the place of the planned home.
QList<MissionItem *> waypointList(int count, QObject *parent)
{
    QList<MissionItem *> items;
    for (int i = 0; i < count; i++) {
        items.append(new MissionItem(i, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, i % 7, 0, 0, qQNaN(),
                                     47.0 + i * 1e-4, 8.0 - i * 1e-4, 10 + (i % 40), true, false, parent));
    }
    return items;
}

} // namespace

// The plan transfer engines against the simulated vehicle: mission, geofence and rally lists moved both ways,
// with loss and reordering, rejections, resends and the retry limit, and the mission's current item.
class PlanManagerSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void emptyRead();
    void missionRoundTripPx4();
    void missionRoundTripArduPilot();
    void largeMissionWithLossAndReordering();
    void vehicleRejection();
    void requestListRetryLimit();
    void itemRetryLimit();
    void countRetryLimit();
    void finalAckMissing();
    void refusedStartsAndRemoveAll();
    void coordinatesOnTheWire();
    void repliesFromOthersIgnored();
    void fenceRoundTrip();
    void fenceLoadErrors_data();
    void fenceLoadErrors();
    void rallyRoundTrip();
    void currentIndexAndResume();
    void guidedItem_data();
    void guidedItem();

private:
    /// Runs the protocol timers shortened, for a case whose transfer waits for them to run out.
    void _shortTimers() { _shorter.emplace(ScopedTimerScale::shortFactor()); }
    Vehicle *_start(const QStringList &options);
    QJsonArray _plan(const QString &type);
    bool _setPlan(const QString &type, const QJsonArray &items);
    // True only if the write finished without error; a timeout and a reported failure both give
    // false, so a case that expects a failure also checks the error signal.
    bool _write(PlanManager *manager, const QList<MissionItem *> &items, int timeoutMs = kWaitMs);
    // True once the read has ended, even if it ended by giving up: the retry limit cases get true
    // here and find the failure in the error signal.
    bool _read(PlanManager *manager, int timeoutMs = kWaitMs);
    bool _settle();
    // The value -1 for missionType or seq leaves that field out of the comparison.
    int _received(const QString &name, int missionType = -1, int seq = -1) const;

    // Created once for the whole run and shared by the cases, unlike the simulator, link and
    // vehicle below, which _start() sets anew for each case.
    PlanTestHooks *_hooks = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    std::optional<ScopedTimerScale> _shorter; ///< for the case, and the vehicles started in it
};

// Runs once before the first case, so the hooks are in place before any vehicle is created.
void PlanManagerSimTest::initTestCase()
{
    _hooks = new PlanTestHooks;
    ZvtVehicleHooks::setInstance(_hooks);
}

void PlanManagerSimTest::cleanupTestCase()
{
    // The hooks are taken out before the object is deleted, so the global pointer never refers to
    // freed memory.
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

void PlanManagerSimTest::cleanup()
{
    // Dropped first, since closing the link below ends the vehicle's life and the pointer must not
    // outlast it into the next case.
    _vehicle = nullptr;
    // QVERIFY returns from the function when it fails, so the reset sits in a scope guard that
    // runs on both paths. It runs after the close, which therefore still has the case's timer
    // scale. For a case that never called _shortTimers() the reset does nothing.
    const auto productTimers = qScopeGuard([this]() { _shorter.reset(); });
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Returns null if the link, the vehicle or the end of the connection sequence doesn't come in
// time, and callers check that before anything else. What was created up to then stays in the
// members for cleanup(). A case that wants short timers calls _shortTimers() before this, so that
// the vehicle is started with them.
Vehicle *PlanManagerSimTest::_start(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options, QStringLiteral("PlanSimLink"));
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!_vehicle) {
        return nullptr;
    }
    // The connection sequence reads the plans first; the tests start after it.
    if (!_vehicle->isInitialConnectComplete()) {
        // The signal comes once, so it is waited for only while the flag is still unset; waiting
        // after the sequence has ended would run into the timeout.
        QSignalSpy complete(_vehicle, &Vehicle::initialConnectComplete);
        if (!complete.wait(ZvtTest::scaledMs(60000))) {
            return nullptr;
        }
    }
    return _vehicle;
}

QJsonArray PlanManagerSimTest::_plan(const QString &type)
{
    // Asks the simulator for the list it holds, not the manager for its copy, so a write is
    // checked at its destination. A reply without a result array reads as an empty list.
    return _sim->control(QStringLiteral("plan ") + type).value(QStringLiteral("result")).toArray();
}

bool PlanManagerSimTest::_setPlan(const QString &type, const QJsonArray &items)
{
    // The compact form has no line breaks, which keeps the whole list in one command line. Passing
    // both values to a single arg() call replaces the two markers in one pass, so a percent sign
    // inside the JSON isn't taken for another marker.
    return _sim->command(QStringLiteral("set-plan %1 %2").arg(type, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
}

bool PlanManagerSimTest::_write(PlanManager *manager, const QList<MissionItem *> &items, int timeoutMs)
{
    // The spy exists before the write starts because a refused list can be reported from inside
    // writeMissionItems(). wait() sees only signals that come after it is called, hence the look
    // at isEmpty() first. The signal's argument is true on an error, so it is negated for the
    // result.
    QSignalSpy done(manager, &PlanManager::sendComplete);
    manager->writeMissionItems(items);
    if (done.isEmpty() && !done.wait(timeoutMs)) {
        return false;
    }
    return !done.first().first().toBool();
}

bool PlanManagerSimTest::_read(PlanManager *manager, int timeoutMs)
{
    // Settling comes before the spy and the load, so that nothing from an earlier transfer counts
    // as the end of this one.
    if (!_settle()) {
        return false;
    }
    QSignalSpy done(manager, &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    return !done.isEmpty() || done.wait(timeoutMs);
}

// A read starts once the vehicle has had every frame the station sent and the station every answer to them: on a
// busy machine the vehicle asks again for an upload's items and acknowledges each repeated last one, and such an
// acknowledgement, or an item repeated for an earlier read, that arrives during the read ends it or joins its list.
bool PlanManagerSimTest::_settle()
{
    // The order matters: the first call makes sure the vehicle has taken in the station's frames,
    // and only then can the second one cover the answers to them. The other way round, an answer
    // could still be under way when the read starts. If the first sync fails the second isn't
    // tried.
    return VehicleTest::syncToSimVehicle(*_sim, _vehicle, kSyncMs)
           && VehicleTest::syncFromSimVehicle(*_sim, _vehicle, kSyncMs);
}

int PlanManagerSimTest::_received(const QString &name, int missionType, int seq) const
{
    int count = 0;
    // Messages the simulator marked as dropped are left out, so a count covers just those that
    // took effect on the vehicle.
    for (const ZvtSimVehicle::Message &m : _sim->received(name)) {
        if (!m.dropped && (missionType < 0 || int(m.number(QStringLiteral("mission_type"))) == missionType) &&
            (seq < 0 || int(m.number(QStringLiteral("seq"))) == seq)) {
            count++;
        }
    }
    return count;
}

// ---- Mission

void PlanManagerSimTest::emptyRead()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QVERIFY(manager);
    QSignalSpy progress(manager, &PlanManager::progressPctChanged);
    // The connection sequence has read the mission already, so the acknowledgement of this read is
    // counted from here and not from zero.
    const int acksBefore = _received(QStringLiteral("MISSION_ACK"), 0);
    QVERIFY(_read(manager));
    QVERIFY(manager->missionItems().isEmpty());
    QCOMPARE(progress.last().first().toDouble(), 1.0);
    // The station reports the read as finished when it sends its acknowledgement, which may reach
    // the vehicle's record a little later; the count is therefore polled.
    QTRY_COMPARE_WITH_TIMEOUT(_received(QStringLiteral("MISSION_ACK"), 0), acksBefore + 1, kWaitMs);
    QVERIFY(!manager->inProgress());
}

void PlanManagerSimTest::missionRoundTripPx4()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    QVERIFY(!vehicle->firmwarePlugin()->missionIncludesHome());
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());

    // Home, takeoff, a jump back to the takeoff (item 1 of our list), a waypoint.
    QList<MissionItem *> items = {
        new MissionItem(0, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 0, 0, 0, 0, 46.5, 6.5, 400, true, false),
        new MissionItem(1, MAV_CMD_NAV_TAKEOFF, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, qQNaN(), 46.51, 6.51, 30, true, false),
        new MissionItem(2, MAV_CMD_DO_JUMP, MAV_FRAME_MISSION, 1, 3, 0, 0, 0, 0, 0, true, false),
        new MissionItem(3, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 2, 0, 0, 90, 46.52, 6.52, 35, true, false),
    };
    // The write is expected to announce -1, no current item, because an index into the replaced
    // mission means nothing for the new one.
    QSignalSpy current(manager, &PlanManager::currentIndexChanged);
    QVERIFY(_write(manager, items));
    QCOMPARE(current.last().first().toInt(), -1);

    const QJsonArray stored = _plan(QStringLiteral("mission"));
    // This firmware doesn't keep the home item in the mission, so of four items three travel and
    // each moves down by one. The takeoff, our item 1, is stored as item 0 and carries the current
    // flag, and the jump's target goes from 1 to 0 with it.
    QCOMPARE(stored.count(), 3);
    QCOMPARE(stored[0].toObject()[QStringLiteral("command")].toInt(), int(MAV_CMD_NAV_TAKEOFF));
    QCOMPARE(stored[0].toObject()[QStringLiteral("current")].toInt(), 1);
    QCOMPARE(stored[1].toObject()[QStringLiteral("param1")].toDouble(), 0.0); // jump target shifted down
    QCOMPARE(stored[2].toObject()[QStringLiteral("x")].toInt(), 465200000);
    QCOMPARE(manager->missionItems().count(), 3);

    // Reading back undoes the shift of the jump target, from 0 on the wire to 1. The NaN of the
    // takeoff's param4 has to survive both ways as NaN, not turn into 0, which is why it is tested
    // with isnan and not with a comparison.
    QVERIFY(_read(manager));
    const QList<MissionItem *> &read = manager->missionItems();
    QCOMPARE(read.count(), 3);
    QCOMPARE(read[1]->command(), MAV_CMD_DO_JUMP);
    QCOMPARE(read[1]->param1(), 1.0); // back to our numbering
    QCOMPARE(read[1]->frame(), MAV_FRAME_MISSION);
    QVERIFY(std::isnan(read[0]->param4()));
    QCOMPARE(read[2]->frame(), MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QCOMPARE(read[2]->coordinate(), QGeoCoordinate(46.52, 6.52, 35));
    QCOMPARE(read[2]->param4(), 90.0);
}

void PlanManagerSimTest::missionRoundTripArduPilot()
{
    Vehicle *vehicle = _start({"--autopilot", "ardupilot", "--with", "mission", "--mission-ardupilot-home"});
    QVERIFY(vehicle);
    QVERIFY(vehicle->firmwarePlugin()->missionIncludesHome());
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QList<MissionItem *> items = waypointList(3, nullptr);
    items.append(new MissionItem(3, MAV_CMD_DO_JUMP, MAV_FRAME_MISSION, 1, 2, 0, 0, 0, 0, 0, true, false));
    // Watching starts before the upload, since the home position in question arrives while the
    // upload runs.
    QSignalSpy homes(vehicle, &Vehicle::homePositionChanged);
    QVERIFY(_write(manager, items));
    const QJsonArray stored = _plan(QStringLiteral("mission"));
    QCOMPARE(stored.count(), 4); // the home item travels too
    // With home included the numbering is the same on both sides, so the jump target stays 1
    // instead of being shifted as for PX4.
    QCOMPARE(stored[3].toObject()[QStringLiteral("param1")].toDouble(), 1.0);

    // The vehicle's unsolicited item 0 during the upload was its home position, not an answer. Its streamed home
    // position (once a second) may have set it back since.
    const auto itemHomeSeen = [&homes] {
        // The whole record of home positions is searched, not just the vehicle's present one. The
        // tolerance of 1e-6 degrees is wide enough for the rounding of a transmitted coordinate.
        return std::any_of(homes.cbegin(), homes.cend(), [](const QList<QVariant> &args) {
            return std::abs(args.at(0).value<QGeoCoordinate>().latitude() - 46.5201) < 1e-6;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(itemHomeSeen(), kWaitMs);
    QVERIFY(!manager->inProgress());

    QVERIFY(_read(manager));
    QCOMPARE(manager->missionItems().count(), 4);
    QCOMPARE(manager->missionItems()[3]->param1(), 1.0);
}

void PlanManagerSimTest::largeMissionWithLossAndReordering()
{
    // At product length: the vehicle asks again for a lost upload item at its own pace, and the read's retries
    // wait 250 ms each. Shortened, the waits (150 ms for the next request, which an upload does not retry, and
    // 7 x 25 ms for an item) are shorter than a busy machine keeps the vehicle's process waiting.
    Vehicle *vehicle = _start({"--with", "mission", "--mission-loss", "0.1", "--mission-reorder", "0.1",
                               "--mission-ack-repeat", "3", "--seed", "7"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QSignalSpy errors(manager, &PlanManager::error);
    // Our list: the planned home item and 500 waypoints.
    QList<MissionItem *> items = waypointList(501, nullptr);
    // The number of events so far is noted before the write and handed to waitForEvent() below, so
    // that it looks for the acknowledgements of this upload.
    const int events = int(_sim->events().size());
    QVERIFY(_write(manager, items, kLongWaitMs));
    const QJsonArray stored = _plan(QStringLiteral("mission"));
    QCOMPARE(stored.count(), 500);
    for (int i = 0; i < stored.count(); i++) {
        const QJsonObject item = stored[i].toObject();
        // Stored item i is our item i + 1, as home was left out: stored item 0 has x 470001000 and
        // param1 1, stored item 6 has x 470007000 and param1 0. lround is needed because the
        // product in floating point can lie just below the whole number.
        QCOMPARE(item[QStringLiteral("x")].toInt(), int(std::lround((47.0 + (i + 1) * 1e-4) * 1e7)));
        QCOMPARE(item[QStringLiteral("param1")].toDouble(), double((i + 1) % 7));
    }

    // The vehicle repeats its final acknowledgement; a repeat arriving during the read would end it. The read
    // starts once the station has taken in the last one.
    QVERIFY(_sim->waitForEvent(QStringLiteral("mission-acks-sent"), kWaitMs, events));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, vehicle));
    QVERIFY(!manager->inProgress());
    QVERIFY(_read(manager, kLongWaitMs));
    const QList<MissionItem *> &read = manager->missionItems();
    QCOMPARE(read.count(), 500);
    for (int i = 0; i < read.count(); i++) {
        // The items come back numbered from 0 without gaps although some arrived late or twice.
        // Longitude and altitude follow the same offset of one: item 0 has 7.9999 and 11, item 39
        // is our item 40 and has altitude 10 again. The tolerance of 1e-7 degrees is one step of
        // the wire format.
        QCOMPARE(read[i]->sequenceNumber(), i);
        QVERIFY(std::abs(read[i]->param6() - (8.0 - (i + 1) * 1e-4)) < 1e-7);
        QCOMPARE(read[i]->param7(), double(10 + ((i + 1) % 40)));
    }
    // The message argument may be evaluated even when the check passes, so it tests isEmpty()
    // itself before calling first().
    QVERIFY2(errors.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().at(1).toString()));
}

void PlanManagerSimTest::vehicleRejection()
{
    // MAV_MISSION_INVALID_PARAM5_X for the upload.
    Vehicle *vehicle = _start({"--with", "mission", "--mission-result", "10"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QSignalSpy errors(manager, &PlanManager::error);
    // Of the five items four are sent, numbered 0 to 3. The error names item 3, the last one sent,
    // which is our item 4; its latitude of 47.0004 is the value the text has to quote.
    QVERIFY(!_write(manager, waypointList(5, nullptr)));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), int(PlanManager::PlanErrorVehicleAck));
    QCOMPARE(errors.first().at(1).toString(),
             QStringLiteral("Param 5 invalid value. Item #3 Command: Waypoint Value: %1").arg(47.0 + 4 * 1e-4, 0, 'g',
                                                                                             QLocale::FloatingPointShortest));
    // After a rejected write the manager keeps none of the items it tried to send.
    QVERIFY(manager->missionItems().isEmpty());
}

void PlanManagerSimTest::requestListRetryLimit()
{
    _shortTimers();
    // Every count the vehicle sends from now on is lost (not yet for the connection sequence's own reads).
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    QVERIFY(_sim->setConfig(QJsonObject{{"loss", 1}, {"lossMessages", QJsonArray{"MISSION_COUNT"}}}));
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    // Taken after the connection sequence, whose own request for the mission is thus left out of
    // the difference.
    const int before = _received(QStringLiteral("MISSION_REQUEST_LIST"), 0);
    QSignalSpy errors(manager, &PlanManager::error);
    QVERIFY(_read(manager));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), int(PlanManager::PlanErrorMaxRetries));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Mission request list failed, maximum retries exceeded."));
    // Seven requests are the first one and six repeats. The last may still be on its way when the
    // station gives up, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(_received(QStringLiteral("MISSION_REQUEST_LIST"), 0) - before, 7, kWaitMs);
}

void PlanManagerSimTest::itemRetryLimit()
{
    // At product length: items 0 and 1 are answered, and at the short factor a loaded machine's late answers
    // would use up their retries too (item 2's take a second and a half).
    // Every answer to item 2 is lost from now on: it is asked for the first time and once per retry, then the
    // read gives up; item 3 is never asked for.
    Vehicle *vehicle = _start({"--with", "mission", "--mission-items", "4"});
    QVERIFY(vehicle);
    QVERIFY(_sim->setConfig(QJsonObject{{"mission", QJsonObject{{"loseItem", 2}}}}));
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    const auto requestsFor = [this](int seq) { return _received(QStringLiteral("MISSION_REQUEST_INT"), 0, seq); };
    // The connection sequence has already read all four items, so the requests for items 2 and 3
    // are counted from here.
    const int before = requestsFor(2);
    const int beforeNext = requestsFor(3);
    QSignalSpy errors(manager, &PlanManager::error);
    QVERIFY(_read(manager));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), int(PlanManager::PlanErrorMaxRetries));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Mission read failed, maximum retries exceeded."));
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(2) - before, 7, kWaitMs);
    // Compared at once, without polling: the requests for item 2 have all arrived by now, and a
    // request for item 3 could only have followed an answer to one of them.
    QCOMPARE(requestsFor(3), beforeNext);
    // Items 0 and 1 did arrive, yet an unfinished list isn't kept, and the four items from the
    // connection sequence are gone as well.
    QVERIFY(manager->missionItems().isEmpty());
}

void PlanManagerSimTest::countRetryLimit()
{
    _shortTimers();
    // The loss can be on from the start here. With no items on the vehicle the connection sequence
    // has no item to request, so the lost message matters only to the upload. The station hears no
    // request after its count and sends the count again.
    Vehicle *vehicle = _start({"--with", "mission", "--loss", "1", "--loss-messages", "MISSION_REQUEST_INT"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QSignalSpy errors(manager, &PlanManager::error);
    QVERIFY(!_write(manager, waypointList(3, nullptr)));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Mission write mission count failed, maximum retries exceeded."));
    // The last count may still be on its way to the vehicle's record.
    QTRY_COMPARE_WITH_TIMEOUT(_received(QStringLiteral("MISSION_COUNT"), 0), 7, kWaitMs);
}

void PlanManagerSimTest::finalAckMissing()
{
    _shortTimers();
    Vehicle *vehicle = _start({"--with", "mission", "--loss", "1", "--loss-messages", "MISSION_ACK"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QSignalSpy errors(manager, &PlanManager::error);
    // Only the planned home item: an empty list goes out.
    QVERIFY(!_write(manager, waypointList(1, nullptr)));
    QCOMPARE(errors.first().at(0).toInt(), int(PlanManager::PlanErrorProtocol));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Mission write failed, vehicle failed to send final ack."));
    // Unlike a count that is waiting for the first item request, a count for an empty list isn't
    // repeated: one message, then the protocol error.
    QCOMPARE(_received(QStringLiteral("MISSION_COUNT"), 0), 1);
}

void PlanManagerSimTest::refusedStartsAndRemoveAll()
{
    Vehicle *vehicle = _start({"--with", "mission", "--mission-items", "4"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QCOMPARE(manager->missionItems().count(), 4); // read by the connection sequence

    QSignalSpy sent(manager, &PlanManager::sendComplete);
    QSignalSpy read(manager, &PlanManager::newMissionItemsAvailable);
    manager->writeMissionItems(waypointList(3, nullptr));
    // No events are handled between the two calls, so the write is certainly still running when
    // the load is tried.
    QVERIFY(manager->inProgress());
    manager->loadFromVehicle(); // refused, the write goes on
    QVERIFY(sent.wait(kWaitMs));
    QCOMPARE(sent.first().first().toBool(), false);
    // Shows that the refused load neither ran later nor reported an end of its own.
    QCOMPARE(read.count(), 0);

    QSignalSpy removed(manager, &PlanManager::removeAllComplete);
    manager->removeAll();
    // The manager's list is emptied by the call itself, before the vehicle has confirmed; the
    // vehicle's list is checked only after removeAllComplete.
    QVERIFY(manager->missionItems().isEmpty());
    QVERIFY(removed.wait(kWaitMs));
    QCOMPARE(removed.first().first().toBool(), false);
    QCOMPARE(_plan(QStringLiteral("mission")).count(), 0);
}

void PlanManagerSimTest::coordinatesOnTheWire()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());

    // 1e7 scaling rounds to the nearest step.
    QList<MissionItem *> items = waypointList(1, nullptr);
    // Both values tell rounding from cutting off. 46.99999999 scales to 469999999.9, which must
    // become 470000000 and not 469999999; -7.00000006 scales to -70000000.6, which must become
    // -70000001 and not -70000000.
    items.append(new MissionItem(1, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 0, 0, 0, 0, 46.99999999, -7.00000006, 5,
                                 true, false));
    QVERIFY(_write(manager, items));
    QJsonObject stored = _plan(QStringLiteral("mission"))[0].toObject();
    QCOMPARE(stored[QStringLiteral("x")].toInt(), 470000000);
    QCOMPARE(stored[QStringLiteral("y")].toInt(), -70000001);

    // A position that has no wire form is refused, not sent as INT32_MIN; the vehicle keeps its mission.
    const QList<QPair<double, double>> bad = {{qQNaN(), 8.0}, {47.0, qInf()}, {300.0, 8.0}};
    // NaN and infinity have no integer value, and 300 degrees scales to 3000000000, above the 32
    // bit limit of 2147483647. One such item has to stop the whole list before its count goes out.
    // The error calls it item 0 because home isn't counted.
    for (const auto &position : bad) {
        QList<MissionItem *> faulty = waypointList(1, nullptr);
        faulty.append(new MissionItem(1, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 0, 0, 0, 0, position.first,
                                      position.second, 5, true, false));
        QSignalSpy errors(manager, &PlanManager::error);
        const int counts = _received(QStringLiteral("MISSION_COUNT"), 0);
        QVERIFY(!_write(manager, faulty));
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().at(1).toString().contains(QStringLiteral("Item #0 Command: Waypoint")));
        QVERIFY(!manager->inProgress());
        // A count sent by mistake could still be under way, so the vehicle must have taken in all
        // the station's frames before the numbers are compared.
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
        QCOMPARE(_received(QStringLiteral("MISSION_COUNT"), 0), counts);
    }
    // One item on both sides is the valid one written before the loop: a refused list replaces
    // neither the vehicle's mission nor the manager's copy.
    QCOMPARE(_plan(QStringLiteral("mission")).count(), 1);
    QCOMPARE(manager->missionItems().count(), 1);
}

void PlanManagerSimTest::repliesFromOthersIgnored()
{
    // No plan module: the test answers itself. The vehicle has no geofence and rally lists, which the connection
    // sequence would wait out too.
    _shortTimers(); // the connection sequence waits out the mission read nobody answers yet
    Vehicle *vehicle = _start({"--without", "mission-empty", "--no-fence", "--no-rally"});
    QVERIFY(vehicle);
    // The scale is changed directly while _shorter stays set; cleanup() resets it as in the other
    // cases.
    ZvtTimerScale::setFactor(1); // the read below must not give up while the answers of others come in
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    const int station = MAVLinkProtocol::getSystemId();
    QSignalSpy read(manager, &PlanManager::newMissionItemsAvailable);
    QSignalSpy errors(manager, &PlanManager::error);
    manager->loadFromVehicle();
    // Sends a count of 0, which would complete the read at once if the station accepted it. A
    // wrongly accepted reply therefore shows immediately as a finished read.
    const auto countFrom = [this](int compid, int targetSystem, int targetComponent) {
        QJsonObject message{{"name", "MISSION_COUNT"}, {"compid", compid},
                            {"fields", QJsonObject{{"target_system", targetSystem}, {"target_component", targetComponent},
                                                   {"count", 0}, {"mission_type", 0}}}};
        return _sim->command(QStringLiteral("send ") + QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    };
    // Another component of the vehicle, and answers addressed to another station or another component.
    QVERIFY(countFrom(100, station, 190));
    // Each of the three replies differs from the right one in a single field: sender component,
    // target system, target component. That way every check in the station is tested by itself.
    QVERIFY(countFrom(1, station - 1, 190));
    QVERIFY(countFrom(1, station, 191));
    // Without this sync the checks below could pass merely because the replies had not arrived
    // yet.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, vehicle));
    QVERIFY(manager->inProgress());
    QCOMPARE(read.count(), 0);
    // The autopilot's own answer completes the read.
    QVERIFY(countFrom(1, station, 190));
    QVERIFY(!read.isEmpty() || read.wait(kWaitMs));
    QVERIFY(errors.isEmpty());
}

// ---- Geofence

void PlanManagerSimTest::fenceRoundTrip()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<GeoFenceManager *>(vehicle->geoFenceManager());
    QVERIFY(manager);

    auto *triangle = new ZvtFencePolygon(true, this);
    triangle->appendVertex(QGeoCoordinate(46.50, 6.50));
    triangle->appendVertex(QGeoCoordinate(46.51, 6.50));
    triangle->appendVertex(QGeoCoordinate(46.51, 6.52));
    auto *square = new ZvtFencePolygon(false, this);
    for (const auto &v : {QGeoCoordinate(46.505, 6.505), QGeoCoordinate(46.506, 6.505), QGeoCoordinate(46.506, 6.506),
                          QGeoCoordinate(46.505, 6.506)}) {
        square->appendVertex(v);
    }
    // The order of the lists decides the order on the wire: the inclusion triangle before the
    // exclusion square, then the exclusion circle before the inclusion circle.
    QmlObjectListModel polygons;
    polygons.append(triangle);
    polygons.append(square);
    QmlObjectListModel circles;
    circles.append(new ZvtFenceCircle(QGeoCoordinate(46.52, 6.53), 50, false, this));
    circles.append(new ZvtFenceCircle(QGeoCoordinate(46.50, 6.50), 500, true, this));
    const QGeoCoordinate breachReturn(46.501, 6.501, 25);

    QSignalSpy sent(manager, &GeoFenceManager::sendComplete);
    manager->sendToVehicle(breachReturn, polygons, circles);
    QVERIFY(sent.wait(kWaitMs));
    QCOMPARE(sent.first().first().toBool(), false);

    const QJsonArray stored = _plan(QStringLiteral("fence"));
    QList<int> commands;
    for (const QJsonValue &v : stored) {
        commands << v.toObject()[QStringLiteral("command")].toInt();
    }
    // Ten items: three vertices of the triangle (5001), four of the square (5002), the exclusion
    // circle (5004), the inclusion circle (5003) and last the return point (5000). Each vertex
    // carries the vertex count of its polygon in param1, here 3, and a circle carries its radius
    // there, here 50 for item 7.
    QCOMPARE(commands, (QList<int>{5001, 5001, 5001, 5002, 5002, 5002, 5002, 5004, 5003, 5000}));
    QCOMPARE(stored[0].toObject()[QStringLiteral("param1")].toDouble(), 3.0);
    QCOMPARE(stored[7].toObject()[QStringLiteral("param1")].toDouble(), 50.0);
    QCOMPARE(stored[9].toObject()[QStringLiteral("frame")].toInt(), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    QCOMPARE(manager->polygons().count(), 2);

    QSignalSpy loaded(manager, &GeoFenceManager::loadComplete);
    // loadFromVehicle() is called directly here, not through _read(), so the case has to settle by
    // itself before each load.
    QVERIFY(_settle());
    manager->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(manager->polygons().count(), 2);
    QVERIFY(manager->polygons()[0].inclusion());
    QCOMPARE(manager->polygons()[0].count(), 3);
    QVERIFY(!manager->polygons()[1].inclusion());
    QCOMPARE(manager->polygons()[1].coordinateList()[2].latitude(), 46.506);
    QCOMPARE(manager->circles().count(), 2);
    QVERIFY(!manager->circles()[0].inclusion());
    QCOMPARE(manager->circles()[0].radius()->rawValue().toDouble(), 50.0);
    QCOMPARE(manager->circles()[1].center(), QGeoCoordinate(46.50, 6.50));
    QVERIFY(std::abs(manager->breachReturnPoint().latitude() - 46.501) < 1e-7);
    QCOMPARE(manager->breachReturnPoint().altitude(), 25.0);

    // Without a return point in the next read the earlier one stays.
    QVERIFY(_setPlan(QStringLiteral("fence"), QJsonArray{QJsonObject{{"command", 5003}, {"frame", 0}, {"param1", 20},
                                                                     {"x", 465000000}, {"y", 65000000}}}));
    QVERIFY(_settle());
    manager->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    // Polygons and circles are replaced by what the read brought, here none and one; only the
    // return point outlives a read that has none.
    QCOMPARE(manager->polygons().count(), 0);
    QCOMPARE(manager->circles().count(), 1);
    QVERIFY(manager->breachReturnPoint().isValid());

    QSignalSpy removed(manager, &GeoFenceManager::removeAllComplete);
    manager->removeAll();
    // Checked before the wait: the return point is cleared by the call itself, not by the
    // vehicle's answer.
    QVERIFY(!manager->breachReturnPoint().isValid());
    QVERIFY(removed.wait(kWaitMs));
    QCOMPARE(_plan(QStringLiteral("fence")).count(), 0);
}

void PlanManagerSimTest::fenceLoadErrors_data()
{
    QTest::addColumn<QList<QList<int>>>("items"); // command, param1
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Number of polygons still kept after the load, which counts those completed before the error.
    QTest::addColumn<int>("polygons");

    // The vertices announce four but only two come before the circle, so neither the polygon nor
    // the circle is kept.
    QTest::newRow("incomplete polygon before circle") << QList<QList<int>>{{5001, 4}, {5001, 4}, {5003, 10}} << 3
                                                      << QStringLiteral("GeoFence load: Incomplete polygon loaded") << 0;
    // The second vertex announces 4 where the first said 3; the text gives the actual number
    // before the expected one.
    QTest::newRow("vertex count change") << QList<QList<int>>{{5001, 3}, {5001, 4}} << 5
                                         << QStringLiteral("GeoFence load: Vertex count change mid-polygon - actual:expected 4:3")
                                         << 0;
    QTest::newRow("type change") << QList<QList<int>>{{5001, 3}, {5002, 3}} << 5
                                 << QStringLiteral("GeoFence load: Polygon type changed before last load complete - actual:expected 5002:5001")
                                 << 0;
    // Two vertices that announce two make a complete polygon, so it is kept although the next
    // item, a rally point command in a fence list, ends the load with an error.
    QTest::newRow("unsupported command") << QList<QList<int>>{{5002, 2}, {5002, 2}, {5100, 0}} << 4
                                         << QStringLiteral("GeoFence load: Unsupported command 5100") << 1;
    // Code -1 marks the row without an error.
    QTest::newRow("exclusion polygon") << QList<QList<int>>{{5002, 4}, {5002, 4}, {5002, 4}, {5002, 4}} << -1
                                       << QString() << 1;
}

void PlanManagerSimTest::fenceLoadErrors()
{
    QFETCH(QList<QList<int>>, items);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, polygons);

    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<GeoFenceManager *>(vehicle->geoFenceManager());
    QJsonArray plan;
    for (int i = 0; i < items.count(); i++) {
        // The latitude grows by 1000 steps, or 0.0001 degrees, per item, so that no two vertices
        // coincide.
        plan.append(QJsonObject{{"command", items[i][0]}, {"frame", 0}, {"param1", items[i][1]},
                                {"x", 465000000 + i * 1000}, {"y", 65000000}});
    }
    QVERIFY(_setPlan(QStringLiteral("fence"), plan));
    QSignalSpy errors(manager, &GeoFenceManager::error);
    QSignalSpy loaded(manager, &GeoFenceManager::loadComplete);
    QVERIFY(_settle());
    manager->loadFromVehicle();
    // The load reports its end after an error too, so this wait holds for every row.
    QVERIFY(loaded.wait(kWaitMs));
    if (code < 0) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toInt(), code);
        QCOMPARE(errors.first().at(1).toString(), text);
    }
    QCOMPARE(manager->polygons().count(), polygons);
    QCOMPARE(manager->circles().count(), 0);
}

// ---- Rally points

void PlanManagerSimTest::rallyRoundTrip()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<RallyPointManager *>(vehicle->rallyPointManager());
    QVERIFY(manager);
    const QList<QGeoCoordinate> points = {QGeoCoordinate(46.51, 6.51, 30), QGeoCoordinate(46.52, 6.52, 40)};
    QSignalSpy sent(manager, &RallyPointManager::sendComplete);
    manager->sendToVehicle(points);
    QVERIFY(sent.wait(kWaitMs));
    QCOMPARE(sent.first().first().toBool(), false);
    // Compared exactly, since after sending the manager holds the very points it was given. After
    // the read below the latitude has been through the integer wire format and is compared with a
    // tolerance.
    QCOMPARE(manager->points(), points);
    const QJsonArray stored = _plan(QStringLiteral("rally"));
    QCOMPARE(stored.count(), 2);
    QCOMPARE(stored[1].toObject()[QStringLiteral("command")].toInt(), 5100);
    QCOMPARE(stored[1].toObject()[QStringLiteral("frame")].toInt(), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));

    QSignalSpy loaded(manager, &RallyPointManager::loadComplete);
    QVERIFY(_settle());
    manager->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(manager->points().count(), 2);
    QVERIFY(std::abs(manager->points()[1].latitude() - 46.52) < 1e-7);
    QCOMPARE(manager->points()[1].altitude(), 40.0);

    // An item that is not a rally point ends the reading quietly: the points before it are kept, no error.
    QVERIFY(_setPlan(QStringLiteral("rally"),
                     QJsonArray{QJsonObject{{"command", 5100}, {"frame", 3}, {"x", 465000000}, {"y", 65000000}, {"z", 30}},
                                QJsonObject{{"command", 5000}, {"frame", 3}, {"x", 465000000}, {"y", 65000000}},
                                QJsonObject{{"command", 5100}, {"frame", 3}, {"x", 466000000}, {"y", 65000000}, {"z", 30}}}));
    QSignalSpy errors(manager, &RallyPointManager::error);
    QVERIFY(_settle());
    manager->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    QVERIFY(errors.isEmpty());
    // The list on the vehicle is point, return point, point. Reading stops at the second item, so
    // the third is not taken although it is a valid rally point.
    QCOMPARE(manager->points().count(), 1);
    QVERIFY(std::abs(manager->points()[0].latitude() - 46.5) < 1e-7);
    QCOMPARE(manager->points()[0].altitude(), 30.0);
}

// ---- Current item and resume

void PlanManagerSimTest::currentIndexAndResume()
{
    Vehicle *vehicle = _start({"--with", "mission"});
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());

    // Home, takeoff, waypoint A, ROI, waypoint B, ROI, waypoint C.
    QList<MissionItem *> items = waypointList(1, nullptr);
    items << new MissionItem(1, MAV_CMD_NAV_TAKEOFF, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.5, 6.5, 20, true, false)
          << new MissionItem(2, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.51, 6.5, 20, true, false)
          << new MissionItem(3, MAV_CMD_DO_SET_ROI, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.6, 6.6, 0, true, false)
          << new MissionItem(4, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.52, 6.5, 20, true, false)
          << new MissionItem(5, MAV_CMD_DO_SET_ROI, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.7, 6.7, 0, true, false)
          << new MissionItem(6, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 46.53, 6.5, 20, true, false);
    QVERIFY(_write(manager, items));
    QCOMPARE(manager->missionItems().count(), 6);

    // Created after the write, so the index change that a write itself announces isn't counted
    // here.
    QSignalSpy current(manager, &PlanManager::currentIndexChanged);
    QSignalSpy last(manager, &PlanManager::lastCurrentIndexChanged);
    // The send waits for the simulated vehicle's answer, and the station may take the frame in meanwhile.
    QVERIFY(_sim->send(QStringLiteral("MISSION_CURRENT"), QJsonObject{{"seq", 5}}));
    QVERIFY(!current.isEmpty() || current.wait(kWaitMs));
    QCOMPARE(manager->currentIndex(), 5);
    QVERIFY(_sim->send(QStringLiteral("MISSION_CURRENT"), QJsonObject{{"seq", 5}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, vehicle));
    // The same index sent again gives no second signal. The sync before makes sure the repeat was
    // taken in and not just delayed.
    QCOMPARE(current.count(), 1);

    QSignalSpy ready(manager, &PlanManager::resumeMissionReady);
    // On the vehicle the items are 0 takeoff, 1 A, 2 ROI, 3 B, 4 ROI, 5 C, so 5 means resuming at
    // C. The new mission keeps the takeoff, the later ROI at latitude 46.7, which is the one in
    // force at C, and C itself at 46.53. A, B and the earlier ROI are left out.
    manager->generateResumeMission(5);
    QVERIFY(ready.wait(kWaitMs));
    const QJsonArray resumed = _plan(QStringLiteral("mission"));
    QCOMPARE(resumed.count(), 3);
    QCOMPARE(resumed[0].toObject()[QStringLiteral("command")].toInt(), int(MAV_CMD_NAV_TAKEOFF));
    QCOMPARE(resumed[0].toObject()[QStringLiteral("current")].toInt(), 1);
    QCOMPARE(resumed[1].toObject()[QStringLiteral("command")].toInt(), int(MAV_CMD_DO_SET_ROI));
    QCOMPARE(resumed[1].toObject()[QStringLiteral("x")].toInt(), 467000000);
    QCOMPARE(resumed[2].toObject()[QStringLiteral("x")].toInt(), 465300000);
    QCOMPARE(last.count(), 1); // reset to -1 by the successful write
}

void PlanManagerSimTest::guidedItem_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::newRow("accepted") << QStringList{} << QString();
    QTest::newRow("no answer") << QStringList{"--loss", "1", "--loss-messages", "MISSION_ACK"}
                               << QStringLiteral("Vehicle did not respond to mission item communication: Guided Mode Item");
}

void PlanManagerSimTest::guidedItem()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    // Only the row that waits for a missing answer needs short timers, and they must be set before
    // the vehicle is started.
    if (!error.isEmpty()) {
        _shortTimers();
    }
    Vehicle *vehicle = _start(QStringList{"--autopilot", "ardupilot", "--with", "mission"} + options);
    QVERIFY(vehicle);
    auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager());
    QSignalSpy progress(manager, &PlanManager::inProgressChanged);
    QSignalSpy errors(manager, &PlanManager::error);
    QSignalSpy sent(manager, &PlanManager::sendComplete);
    manager->writeArduPilotGuidedMissionItem(QGeoCoordinate(46.52, 6.57, 30), true);
    QVERIFY(manager->inProgress());
    // Called while the first item still waits for its answer. That it is refused shows below,
    // where just one MISSION_ITEM arrives, with the latitude of the first call.
    manager->writeArduPilotGuidedMissionItem(QGeoCoordinate(46.53, 6.57, 30), false); // refused
    QTRY_VERIFY_WITH_TIMEOUT(!manager->inProgress(), kWaitMs);
    // Polled until the item is in the vehicle's record, which also makes the call of first() on
    // that record valid.
    QTRY_COMPARE_WITH_TIMEOUT(_received(QStringLiteral("MISSION_ITEM")), 1, kWaitMs);
    const ZvtSimVehicle::Message item = _sim->received(QStringLiteral("MISSION_ITEM")).first();
    QCOMPARE(int(item.number(QStringLiteral("current"))), 3);
    QCOMPARE(int(item.number(QStringLiteral("frame"))), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    // MISSION_ITEM carries its position as 32 bit floats, whose steps near 46 are about 4e-6
    // degrees, so the tolerance is wider than for the integer messages.
    QVERIFY(std::abs(item.number(QStringLiteral("x")) - 46.52) < 1e-5);
    if (error.isEmpty()) {
        QVERIFY(errors.isEmpty());
        // An accepted guided item ends without sendComplete; only the failed one reports it, with
        // its error flag true. The end of a successful one is seen from inProgress alone.
        QVERIFY(sent.isEmpty());
    } else {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toInt(), int(PlanManager::PlanErrorAckTimeout));
        QCOMPARE(errors.first().at(1).toString(), error);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toBool(), true);
    }
    QCOMPARE(progress.first().first().toBool(), true);
    QCOMPARE(progress.last().first().toBool(), false);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
ZVT_VEHICLE_TEST_MAIN(PlanManagerSimTest)
#include "PlanManagerSimTest.moc"
