/*
 * Checks how the vehicle manager creates, activates, selects and removes vehicles, sends the
 * station's heartbeat and brings a rebooting vehicle back. A test makes peers with _peer(), and
 * _addVehicle() sends a heartbeat from one and waits for the vehicle it creates. Manager, settings
 * and link manager are singletons that outlive a test, so init() and cleanup() bring them back to
 * a known state. Much of the work runs through the event loop: signal spies are set up before the
 * step they watch, and results that come later are polled.
 */
#include "FirmwareUpgradeSettings.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The vehicle manager behind real UDP links: heartbeats come from sockets of the test, as a vehicle sends
// them, or are handed to the manager's slot with the link they came on.
class MultiVehicleManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and also around each data row,
    // so every row of ignoredHeartbeats() starts without vehicles.
    void init();
    void cleanup();

    void heartbeatCreatesOneVehicle();
    void gcsHeartbeatAtOnceAndEverySecond();
    void gcsHeartbeatSwitchedOff();
    void noGcsHeartbeatOnHighLatencyLink();
    void ignoredHeartbeats_data();
    void ignoredHeartbeats();
    void arduPilotGenericIsQuadrotor();
    void knownSystemIdChangesNothing();
    void ownSystemIdWarns();
    void firstVehicleBecomesActive();
    void setActiveVehicleInTwoPhases();
    void removingAnotherVehicleMakesTheFirstActive();
    void removingTheActiveVehicle();
    void deletingUnknownVehicleOnlyWarns();
    void vehicleOnItsWayOutTakesNoNewLink();
    void selection();
    void protocolVersionPerLink();
    void autoReconnect();
    void autoReconnectRetriesALinkThatDidNotOpen();
    void autoReconnectTimeout();
    void shutdownWaitsForVehicles();

private:
    VehicleTestPeer *_peer(const QString &name = QStringLiteral("VehicleTestLink"), bool highLatency = false);
    Vehicle *_addVehicle(VehicleTestPeer *peer, int vehicleId);
    // Null if the running application is of another class; the tests use the result without a
    // check.
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static MultiVehicleManager *_manager() { return MultiVehicleManager::instance(); }

    // Owned here. A check that fails returns from the test at once, so the peers are deleted in
    // cleanup() and not at the end of the test functions.
    QList<VehicleTestPeer *> _peers;
};

VehicleTestPeer *MultiVehicleManagerTest::_peer(const QString &name, bool highLatency)
{
    auto *peer = new VehicleTestPeer(name, highLatency);
    _peers.append(peer);
    return peer;
}

// Returns what waitForVehicle() gives, which the callers check before use. The id travels in one
// byte of the heartbeat, so it must lie within 0 to 255. One peer may be used for several ids,
// which puts several vehicles on one link.
Vehicle *MultiVehicleManagerTest::_addVehicle(VehicleTestPeer *peer, int vehicleId)
{
    peer->send(VehicleTest::heartbeat(static_cast<uint8_t>(vehicleId)));
    return VehicleTest::waitForVehicle(vehicleId);
}

void MultiVehicleManagerTest::init()
{
    // gcsHeartbeatSwitchedOff() leaves this setting off, and the tests that count heartbeats need
    // it on.
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    // Messages gathered by an earlier test could otherwise satisfy the search in
    // ownSystemIdWarns().
    _app()->clearAppMessages();
}

void MultiVehicleManagerTest::cleanup()
{
    // The peers go first, because the vehicles disappear as a result of losing their links;
    // waiting for no vehicles before this would wait in vain.
    qDeleteAll(_peers);
    _peers.clear();
    QVERIFY(VehicleTest::waitForNoVehicles());
    QTRY_VERIFY(!_manager()->activeVehicle());
    // Ends a wait that a test left running and also takes down the dialog that stays after a
    // timeout.
    _manager()->cancelAutoReconnect();
    _manager()->deselectAllVehicles();
    // Takes back the switch to version 200 that protocolVersionPerLink() makes on the shared
    // protocol object.
    MAVLinkProtocol::instance()->setVersion(100);
}

void MultiVehicleManagerTest::heartbeatCreatesOneVehicle()
{
    VehicleTestPeer *peer = _peer();
    QVERIFY(peer->isOpen());
    QSignalSpy added(_manager(), &MultiVehicleManager::vehicleAdded);
    for (int i = 0; i < 3; ++i) {
        peer->send(VehicleTest::heartbeat(1, 1));
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1);
    QVERIFY(vehicle);
    // The vehicle exists after the first heartbeat. Waiting for three messages gives the later
    // ones time to be handled, so that the count of one below means they added nothing.
    QTRY_VERIFY(vehicle->messagesReceived() >= 3);
    QCOMPARE(added.count(), 1);
    QCOMPARE(_manager()->vehicles()->count(), 1);
    QCOMPARE(vehicle->id(), 1);
    QCOMPARE(vehicle->defaultComponentId(), 1);
    QCOMPARE(vehicle->firmwareType(), int(MAV_AUTOPILOT_PX4));
    QCOMPARE(vehicle->vehicleType(), int(MAV_TYPE_QUADROTOR));
    QVERIFY(vehicle->vehicleLinkManager()->containsLink(peer->link()));
    // As a child of the manager in Qt's object tree, the vehicle is deleted with it at the latest.
    QCOMPARE(vehicle->parent(), _manager());
    // The firmware kind goes to the firmware upgrade's default.
    QCOMPARE(SettingsManager::instance()->firmwareUpgradeSettings()->defaultFirmwareType()->rawValue().toInt(),
             int(MAV_AUTOPILOT_PX4));
}

void MultiVehicleManagerTest::gcsHeartbeatAtOnceAndEverySecond()
{
    VehicleTestPeer *peer = _peer();
    QVERIFY(_addVehicle(peer, 1));
    // The vehicle's first requests and the heartbeat are written in one go: nothing comes between them.
    QVERIFY(peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_COMMAND_LONG; }));
    // waitFor() returns the message and not its place, so the index is searched for separately. It
    // can't stay -1, since the wait above has already seen such a message.
    int firstRequest = -1;
    for (int i = 0; i < peer->received().size(); ++i) {
        if (peer->received().at(i).msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
            firstRequest = i;
            break;
        }
    }
    // The search starts at the first request, so a heartbeat received before it would not count.
    const auto immediate = peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_HEARTBEAT; },
                                         2000, firstRequest);
    QVERIFY(immediate);
    int heartbeatIndex = -1;
    for (int i = firstRequest; i < peer->received().size(); ++i) {
        if (peer->received().at(i).msgid == MAVLINK_MSG_ID_HEARTBEAT) {
            heartbeatIndex = i;
            break;
        }
    }
    for (int i = firstRequest; i < heartbeatIndex; ++i) {
        QCOMPARE(peer->received().at(i).msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_LONG));
    }
    // At most two requests may come before the heartbeat: with the first request at index 4, the
    // heartbeat has to be at 5 or 6.
    QVERIFY(heartbeatIndex - firstRequest <= 2);

    mavlink_heartbeat_t heartbeat;
    mavlink_msg_heartbeat_decode(&*immediate, &heartbeat);
    QCOMPARE(immediate->sysid, uint8_t(255));
    QCOMPARE(immediate->compid, uint8_t(MAV_COMP_ID_MISSIONPLANNER));
    QCOMPARE(heartbeat.type, uint8_t(MAV_TYPE_GCS));
    QCOMPARE(heartbeat.autopilot, uint8_t(MAV_AUTOPILOT_INVALID));
    QCOMPARE(heartbeat.base_mode, uint8_t(192));
    QCOMPARE(heartbeat.custom_mode, 0u);
    QCOMPARE(heartbeat.system_status, uint8_t(MAV_STATE_ACTIVE));
    QCOMPARE(heartbeat.mavlink_version, uint8_t(3));

    // Then from a repeating one-second timer, one heartbeat at each of its beats: counted between two markers
    // on the link, which arrive in order with the heartbeats written before them.
    const QTimer *timer = _manager()->gcsHeartbeatTimer();
    QCOMPARE(timer->interval(), MultiVehicleManager::gcsHeartbeatRateMSecs);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->isActive());
    // The lambda connected below holds a reference to this local, hence the disconnect as the last
    // step of the test.
    int beats = 0;
    (void)connect(timer, &QTimer::timeout, this, [&beats]() { ++beats; });
    // Keeps the heartbeat count as it stood at the latest DEBUG message, the marker that sync()
    // sends. For heartbeat, heartbeat, marker, heartbeat it returns 2; with one more marker at the
    // end it returns 3. Without a marker it returns 0.
    const auto heartbeatsBeforeLastMarker = [peer]() {
        int heartbeats = 0;
        int counted = 0;
        for (const mavlink_message_t &message : peer->received()) {
            if (message.msgid == MAVLINK_MSG_ID_HEARTBEAT) {
                ++heartbeats;
            } else if (message.msgid == MAVLINK_MSG_ID_DEBUG) {
                counted = heartbeats;
            }
        }
        return counted;
    };
    // No event loop runs between reading the beats and calling sync(), so no beat can slip in
    // between the two.
    const int beatsAtFirst = beats;
    QVERIFY(peer->sync());
    const int heartbeatsAtFirst = heartbeatsBeforeLastMarker();
    QTRY_VERIFY_WITH_TIMEOUT(beats >= beatsAtFirst + 3, VehicleTest::protocolDeadline(3 * MultiVehicleManager::gcsHeartbeatRateMSecs));
    const int beatsAtSecond = beats;
    QVERIFY(peer->sync());
    // Differences are compared because the heartbeat sent at once belongs to no beat. With 0 beats
    // and 1 heartbeat at the first marker, 3 beats must go with 4 heartbeats at the second: 4 - 1
    // equals 3 - 0.
    QCOMPARE(heartbeatsBeforeLastMarker() - heartbeatsAtFirst, beatsAtSecond - beatsAtFirst);
    (void)disconnect(timer, &QTimer::timeout, this, nullptr);
}

void MultiVehicleManagerTest::gcsHeartbeatSwitchedOff()
{
    // Has to be off before the vehicle appears, since the first heartbeat goes out at that moment
    // and not at the next beat.
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(false);
    VehicleTestPeer *peer = _peer();
    QVERIFY(_addVehicle(peer, 1));
    // Two beats of the timer, and what the station wrote until then.
    QTest::qWait(2 * MultiVehicleManager::gcsHeartbeatRateMSecs + 500);
    // Anything written to the link before the marker has arrived once the marker has, so an empty
    // list means that nothing was sent and not that it is still on its way.
    QVERIFY(peer->sync());
    QVERIFY(peer->received(MAVLINK_MSG_ID_HEARTBEAT).isEmpty());
    QVERIFY(!peer->received(MAVLINK_MSG_ID_COMMAND_LONG).isEmpty()); // the link works
}

void MultiVehicleManagerTest::noGcsHeartbeatOnHighLatencyLink()
{
    // This peer makes no vehicle of its own. The normal peer supplies the vehicle and shows that
    // heartbeats do go out in the meantime.
    VehicleTestPeer *highLatency = _peer(QStringLiteral("HighLatency"), true);
    VehicleTestPeer *normal = _peer(QStringLiteral("Normal"));
    QVERIFY(_addVehicle(normal, 1));
    // The heartbeat at once and the next beat of the timer, which go to every link at the same time.
    QTRY_VERIFY_WITH_TIMEOUT(normal->received(MAVLINK_MSG_ID_HEARTBEAT).size() >= 2,
                             ZvtTest::scaledMs(3 * MultiVehicleManager::gcsHeartbeatRateMSecs));
    // The two links deliver independently, so what the normal peer has received says nothing about
    // this one; it needs a marker of its own.
    QVERIFY(highLatency->sync());
    QVERIFY(highLatency->received(MAVLINK_MSG_ID_HEARTBEAT).isEmpty());
}

void MultiVehicleManagerTest::ignoredHeartbeats_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<int>("type");

    // In the rows with system 1 and component 1 the type alone is the reason to ignore the
    // heartbeat. The first row has an accepted type, which leaves the component as the reason, and
    // the last row does the same for the system id.
    QTest::newRow("component 2") << 1 << 2 << int(MAV_TYPE_QUADROTOR);
    QTest::newRow("gimbal component") << 1 << int(MAV_COMP_ID_GIMBAL) << int(MAV_TYPE_GIMBAL);
    QTest::newRow("ground station") << 1 << 1 << int(MAV_TYPE_GCS);
    QTest::newRow("onboard controller") << 1 << 1 << int(MAV_TYPE_ONBOARD_CONTROLLER);
    QTest::newRow("gimbal") << 1 << 1 << int(MAV_TYPE_GIMBAL);
    QTest::newRow("ADS-B receiver") << 1 << 1 << int(MAV_TYPE_ADSB);
    QTest::newRow("system 0") << 0 << 1 << int(MAV_TYPE_QUADROTOR);
}

void MultiVehicleManagerTest::ignoredHeartbeats()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(int, type);

    VehicleTestPeer *peer = _peer();
    QSignalSpy added(_manager(), &MultiVehicleManager::vehicleAdded);
    // Over the wire, and straight to the manager.
    peer->send(VehicleTest::heartbeat(static_cast<uint8_t>(sysid), static_cast<uint8_t>(compid),
                                      static_cast<uint8_t>(type)));
    // Calling the slot directly checks the manager's own filter, whatever happens to the message
    // on its way through the link.
    _manager()->_vehicleHeartbeatInfo(peer->link(), sysid, compid, MAV_AUTOPILOT_PX4, type);
    // A heartbeat that counts follows on the same link: once it made its vehicle, the first one was seen too.
    peer->send(VehicleTest::heartbeat(42, 1));
    QVERIFY(VehicleTest::waitForVehicle(42));
    // The id 42 appears in no row, so one added vehicle in total means that the ignored heartbeat
    // made none, neither over the wire nor through the slot.
    QCOMPARE(added.count(), 1);
    QCOMPARE(_manager()->vehicles()->count(), 1);
}

void MultiVehicleManagerTest::arduPilotGenericIsQuadrotor()
{
    VehicleTestPeer *peer = _peer();
    // The heartbeat says generic, yet the vehicle has to report a quadrotor: the type is replaced
    // for this autopilot when the vehicle is made.
    peer->send(VehicleTest::heartbeat(3, 1, MAV_TYPE_GENERIC, MAV_AUTOPILOT_ARDUPILOTMEGA));
    Vehicle *vehicle = VehicleTest::waitForVehicle(3);
    QVERIFY(vehicle);
    QCOMPARE(vehicle->vehicleType(), int(MAV_TYPE_QUADROTOR));
    QVERIFY(vehicle->apmFirmware());
}

void MultiVehicleManagerTest::knownSystemIdChangesNothing()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    Vehicle *vehicle = _addVehicle(first, 1);
    QVERIFY(vehicle);
    // Set up after the vehicle exists, so the expected count of 0 covers just the heartbeat on the
    // second link.
    QSignalSpy added(_manager(), &MultiVehicleManager::vehicleAdded);
    second->send(VehicleTest::heartbeat(1, 1));
    // The vehicle link manager takes the second link on.
    QTRY_VERIFY(vehicle->vehicleLinkManager()->containsLink(second->link()));
    QCOMPARE(added.count(), 0);
    QCOMPARE(_manager()->vehicles()->count(), 1);
    QCOMPARE(vehicle->vehicleLinkManager()->linkNames(), (QStringList{"First", "Second"}));
}

void MultiVehicleManagerTest::ownSystemIdWarns()
{
    VehicleTestPeer *peer = _peer();
    // 255 is the system id that the station's own heartbeats carry, as
    // gcsHeartbeatAtOnceAndEverySecond() checks. The vehicle is still created; the clash leads
    // only to a message.
    QVERIFY(_addVehicle(peer, 255));
    const QString expected = QStringLiteral("Warning: A vehicle is using the same system id as %1: 255")
                                 .arg(QCoreApplication::applicationName());
    QVERIFY(_app()->appMessages().contains(qMakePair(QString(), expected)));
}

void MultiVehicleManagerTest::firstVehicleBecomesActive()
{
    VehicleTestPeer *peer = _peer();
    QSignalSpy activeChanged(_manager(), &MultiVehicleManager::activeVehicleChanged);
    QSignalSpy available(_manager(), &MultiVehicleManager::activeVehicleAvailableChanged);
    Vehicle *first = _addVehicle(peer, 1);
    QVERIFY(first);
    // Polled, since a vehicle can be found by its id before it has become the active one.
    QTRY_COMPARE(_manager()->activeVehicle(), first);
    QVERIFY(_manager()->activeVehicleAvailable());
    QCOMPARE(activeChanged.count(), 1);
    QCOMPARE(available.count(), 1);

    Vehicle *second = _addVehicle(peer, 2);
    QVERIFY(second);
    // A change that must not happen can't be polled for, so the test gives a wrong switch time to
    // show itself before it compares.
    QTest::qWait(100);
    QCOMPARE(_manager()->activeVehicle(), first);
    QCOMPARE(activeChanged.count(), 1);
    QCOMPARE(_manager()->vehicles()->count(), 2);
    QCOMPARE(_manager()->vehicles()->get(0), first);
    QCOMPARE(_manager()->vehicles()->get(1), second);
}

void MultiVehicleManagerTest::setActiveVehicleInTwoPhases()
{
    VehicleTestPeer *peer = _peer();
    peer->setRefuseCommands(true);
    Vehicle *first = _addVehicle(peer, 1);
    Vehicle *second = _addVehicle(peer, 2);
    QVERIFY(first && second);
    QTRY_COMPARE(_manager()->activeVehicle(), first);
    // The parameter store reports ready during the connection sequence.
    QTRY_VERIFY(_manager()->parameterReadyVehicleAvailable());

    QSignalSpy activeChanged(_manager(), &MultiVehicleManager::activeVehicleChanged);
    QSignalSpy available(_manager(), &MultiVehicleManager::activeVehicleAvailableChanged);
    // Setting the vehicle that is already active must do nothing: no signal and no short spell of
    // being unavailable, not even after the delay.
    _manager()->setActiveVehicle(first);
    QTest::qWait(60);
    QCOMPARE(activeChanged.count(), 0);
    QCOMPARE(available.count(), 0);

    // The switch has two phases. Within this call the availability flags drop while
    // activeVehicle() still returns the old vehicle; the new one is set later from the event loop.
    // The three checks that follow must therefore run before anything lets events through.
    _manager()->setActiveVehicle(second);
    QVERIFY(!_manager()->activeVehicleAvailable());
    QVERIFY(!_manager()->parameterReadyVehicleAvailable());
    QCOMPARE(_manager()->activeVehicle(), first);
    QVERIFY(activeChanged.wait(1000));
    QCOMPARE(activeChanged.at(0).at(0).value<Vehicle *>(), second);
    QVERIFY(_manager()->activeVehicleAvailable());
    // Becomes true again for the second vehicle, after having been dropped in the first phase.
    QTRY_VERIFY(_manager()->parameterReadyVehicleAvailable());
}

void MultiVehicleManagerTest::removingAnotherVehicleMakesTheFirstActive()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    VehicleTestPeer *third = _peer(QStringLiteral("Third"));
    Vehicle *one = _addVehicle(first, 1);
    QVERIFY(one);
    QTRY_COMPARE(_manager()->activeVehicle(), one);
    Vehicle *two = _addVehicle(second, 2);
    QVERIFY(two && _addVehicle(third, 3));
    // Vehicle 2 is made active so that the removal of vehicle 3 can be seen to move the active
    // role to vehicle 1, although the active vehicle is not the one that leaves.
    _manager()->setActiveVehicle(two);
    QTRY_COMPARE(_manager()->activeVehicle(), two);
    QTRY_VERIFY(_manager()->activeVehicleAvailable());

    // Whichever vehicle goes, QML first sees no vehicle available, then the first one as the active one.
    QSignalSpy activeChanged(_manager(), &MultiVehicleManager::activeVehicleChanged);
    // Set up after the switch to vehicle 2 has finished, so the two signals counted later, false
    // and then true, belong to the removal.
    QSignalSpy available(_manager(), &MultiVehicleManager::activeVehicleAvailableChanged);
    QSignalSpy removed(_manager(), &MultiVehicleManager::vehicleRemoved);
    (void)connect(_manager(), &MultiVehicleManager::vehicleRemoved, this,
                  [this]() { QVERIFY(!_manager()->activeVehicleAvailable()); });
    // The vehicle is removed by losing its only link; the other two have links of their own and
    // stay.
    third->closeLink();
    QTRY_COMPARE(removed.count(), 1);
    QTRY_COMPARE(activeChanged.count(), 1);
    QCOMPARE(activeChanged.at(0).at(0).value<Vehicle *>(), one);
    QCOMPARE(_manager()->activeVehicle(), one);
    QTRY_COMPARE(available.count(), 2);
    QCOMPARE(available.at(0).at(0).toBool(), false);
    QCOMPARE(available.at(1).at(0).toBool(), true);
    QVERIFY(!_manager()->getVehicleById(3));
    (void)disconnect(_manager(), &MultiVehicleManager::vehicleRemoved, this, nullptr);
}

void MultiVehicleManagerTest::removingTheActiveVehicle()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    Vehicle *one = _addVehicle(first, 1);
    QVERIFY(one);
    QTRY_COMPARE(_manager()->activeVehicle(), one);
    Vehicle *two = _addVehicle(second, 2);
    QVERIFY(two);
    // Selected so that the test can see a removed vehicle leave the selection as well, where its
    // pointer would otherwise outlive it.
    _manager()->selectVehicle(1);

    QSignalSpy available(_manager(), &MultiVehicleManager::activeVehicleAvailableChanged);
    // Becomes null when the object is destroyed, which may be later than its removal from the
    // list; hence the polling below.
    const QPointer<Vehicle> gone(one);
    first->closeLink();
    QTRY_COMPARE(_manager()->activeVehicle(), two);
    QCOMPARE(available.count(), 2); // false at once, true with the new active vehicle
    QCOMPARE(_manager()->selectedVehicles()->count(), 0);
    QTRY_VERIFY(gone.isNull());

    // With no vehicle left to take over, the active vehicle has to become null and both flags have
    // to stay false.
    second->closeLink();
    QTRY_VERIFY(!_manager()->activeVehicle());
    QVERIFY(!_manager()->activeVehicleAvailable());
    QVERIFY(!_manager()->parameterReadyVehicleAvailable());
}

void MultiVehicleManagerTest::vehicleOnItsWayOutTakesNoNewLink()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    // The heartbeat is later emitted with this link as its source, so the link must exist before
    // the old vehicle goes.
    QVERIFY(second->isOpen());
    Vehicle *old = _addVehicle(first, 1);
    QVERIFY(old);

    // The same system id speaks on another link once the old vehicle has been taken off the list, while its
    // object is still there (the second phase of its deletion comes later).
    const QPointer<Vehicle> gone(old);
    // -1 means the attempt has not run, 0 that the link was refused and 1 that it was taken. If
    // the old object were already destroyed when the timer fires, the value would stay -1 and the
    // wait below would fail, so the test can't pass without having tried.
    int tookLink = -1;
    QObject scope; // the locals below are used only while this function runs
    (void)connect(_manager(), &MultiVehicleManager::vehicleRemoved, &scope, [&](Vehicle *vehicle) {
        if (vehicle != old) {
            return;
        }
        // Runs from the event loop, after the handlers of vehicleRemoved have returned, and so
        // falls between the two phases of the deletion.
        QTimer::singleShot(0, this, [&] {
            if (gone) {
                // Emitted directly because a datagram through the socket might arrive only after
                // the second phase, when there is no old object left to take the link.
                emit MAVLinkProtocol::instance()->messageReceived(second->link(), VehicleTest::heartbeat(1));
                tookLink = gone->vehicleLinkManager()->containsLink(second->link()) ? 1 : 0;
            }
        });
    });
    first->closeLink();
    QTRY_VERIFY(tookLink >= 0);
    (void)disconnect(_manager(), &MultiVehicleManager::vehicleRemoved, &scope, nullptr);
    QCOMPARE(tookLink, 0);
    QTRY_VERIFY(gone.isNull());
    // A heartbeat on that link makes the vehicle anew.
    Vehicle *fresh = _addVehicle(second, 1);
    QVERIFY(fresh);
    QVERIFY(fresh->vehicleLinkManager()->containsLink(second->link()));
}

void MultiVehicleManagerTest::deletingUnknownVehicleOnlyWarns()
{
    QSignalSpy removed(_manager(), &MultiVehicleManager::vehicleRemoved);
    QTest::ignoreMessage(QtWarningMsg, "Vehicle not found in map!");
    // The offline editing vehicle is a real object that is not on the manager's list, which makes
    // it a fitting unknown vehicle. It must survive the call.
    _manager()->_deleteVehiclePhase1(_manager()->offlineEditingVehicle());
    // Leaves time for a second phase, which would run later from the event loop if the first had
    // wrongly started it.
    QTest::qWait(60);
    QCOMPARE(removed.count(), 0);
    QVERIFY(_manager()->offlineEditingVehicle());
    QCOMPARE(_manager()->offlineEditingVehicle()->isOfflineEditingVehicle(), true);
}

void MultiVehicleManagerTest::selection()
{
    VehicleTestPeer *peer = _peer();
    QVERIFY(_addVehicle(peer, 1));
    QVERIFY(_addVehicle(peer, 2));
    QmlObjectListModel *selected = _manager()->selectedVehicles();
    // No vehicle has id 7, so the selection stays empty.
    _manager()->selectVehicle(7);
    QCOMPARE(selected->count(), 0);
    _manager()->selectVehicle(2);
    // Selecting twice adds one entry. After the calls with 2, 2 and 1 the list holds vehicles 2
    // and 1, in the order of selection and not of creation.
    _manager()->selectVehicle(2);
    _manager()->selectVehicle(1);
    QCOMPARE(selected->count(), 2);
    QCOMPARE(selected->value<Vehicle *>(0)->id(), 2);
    // Deselecting an id that isn't selected changes nothing.
    _manager()->deselectVehicle(5);
    QCOMPARE(selected->count(), 2);
    _manager()->deselectVehicle(2);
    QCOMPARE(selected->count(), 1);
    _manager()->deselectAllVehicles();
    QCOMPARE(selected->count(), 0);
    // Selection is a separate list; emptying it leaves the vehicles themselves in place.
    QCOMPARE(_manager()->vehicles()->count(), 2);
}

void MultiVehicleManagerTest::protocolVersionPerLink()
{
    VehicleTestPeer *oldPeer = _peer(QStringLiteral("Old"));
    VehicleTestPeer *newPeer = _peer(QStringLiteral("New"));
    Vehicle *oldVehicle = _addVehicle(oldPeer, 1);
    Vehicle *newVehicle = _addVehicle(newPeer, 2);
    QVERIFY(oldVehicle && newVehicle);

    // One vehicle speaks only MAVLink 1, the other MAVLink 2.
    oldVehicle->setCapabilities(0);
    oldVehicle->setProtocolVersionResult(100);
    newVehicle->setCapabilities(MAV_PROTOCOL_CAPABILITY_MAVLINK2);
    newVehicle->setProtocolVersionResult(200);
    QCOMPARE(oldVehicle->maxProtoVersion(), 100);
    QCOMPARE(newVehicle->maxProtoVersion(), 200);

    // MAVLink keeps the outgoing format as a flag on the status of each channel. With the flag
    // set, messages packed for that channel go out as MAVLink 1, so two links can differ at the
    // same time.
    const auto sendsMavlink1 = [](VehicleTestPeer *peer) {
        return bool(mavlink_get_channel_status(peer->link()->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    };
    QVERIFY(sendsMavlink1(oldPeer));
    QVERIFY(!sendsMavlink1(newPeer));

    // A switch of every link (a new link, a first MAVLink 2 frame) is narrowed again.
    MAVLinkProtocol::instance()->setVersion(200);
    QVERIFY(sendsMavlink1(oldPeer));
    QVERIFY(!sendsMavlink1(newPeer));

    // On the wire: the third heartbeat from now (on a busy machine the next two may have been packed before),
    // counted on both links from the same moment.
    const int oldFrom = int(oldPeer->received().size());
    const int newFrom = int(newPeer->received().size());
    // Finds a heartbeat, moves next to its index, steps past it and repeats. With from = 4 and
    // heartbeats at 5, 8 and 9, next goes to 6, then 9, then 10, and the message at 9 is returned.
    // A wait that runs out gives nullopt.
    const auto thirdHeartbeat = [](VehicleTestPeer *peer, int from) -> std::optional<mavlink_message_t> {
        const auto isHeartbeat = [](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_HEARTBEAT; };
        int next = from;
        std::optional<mavlink_message_t> heartbeat;
        for (int count = 0; count < 3; ++count) {
            if (!(heartbeat = peer->waitFor(isHeartbeat, 3000, next))) {
                return std::nullopt;
            }
            // Can't run past the end of the list, because waitFor() has just found a heartbeat at
            // or after next.
            while (!isHeartbeat(peer->received().at(next))) {
                ++next;
            }
            ++next;
        }
        return heartbeat;
    };
    const auto oldHeartbeat = thirdHeartbeat(oldPeer, oldFrom);
    const auto newHeartbeat = thirdHeartbeat(newPeer, newFrom);
    QVERIFY(oldHeartbeat && newHeartbeat);
    // The first byte of a frame names its protocol version, so this checks what was really sent
    // and not just the flag.
    QCOMPARE(oldHeartbeat->magic, uint8_t(MAVLINK_STX_MAVLINK1));
    QCOMPARE(newHeartbeat->magic, uint8_t(MAVLINK_STX));
}

void MultiVehicleManagerTest::autoReconnect()
{
    // Another vehicle is there and active from the start, so the test can tell that the rebooted
    // one is made active on purpose and not for being the only one.
    VehicleTestPeer *other = _peer(QStringLiteral("Other"));
    VehicleTestPeer *peer = _peer(QStringLiteral("Rebooting"));
    Vehicle *first = _addVehicle(other, 1);
    QVERIFY(first);
    QTRY_COMPARE(_manager()->activeVehicle(), first);
    Vehicle *vehicle = _addVehicle(peer, 5);
    QVERIFY(vehicle);

    QSignalSpy state(_manager(), &MultiVehicleManager::reconnectStateChanged);
    // The attempts' timer is to fire.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Called while the vehicle is still connected, so the manager already expects the loss of the
    // link that follows.
    _manager()->startAutoReconnect(vehicle);
    QCOMPARE(state.count(), 1);
    QVERIFY(_manager()->reconnectInProgress());
    QVERIFY(_manager()->reconnectDialogVisible());
    QCOMPARE(_manager()->reconnectDialogTitle(), QStringLiteral("Wait for reconnect"));
    QCOMPARE(_manager()->reconnectDialogMessage(),
             QStringLiteral("Waiting for the vehicle to restart, it will connect automatically once done."));

    // The vehicle goes away with its link; the manager opens the link again by itself.
    SharedLinkInterfacePtr closing = peer->configuration()->sharedLink();
    QVERIFY(closing);
    vehicle->vehicleLinkManager()->closeVehicle();
    QTRY_VERIFY(!_manager()->getVehicleById(5));
    // A heartbeat read from the link before it went down makes no vehicle and keeps the wait going.
    QTRY_VERIFY(!closing->isConnected());
    _manager()->_vehicleHeartbeatInfo(closing.get(), 5, 1, MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QVERIFY(!_manager()->getVehicleById(5));
    QVERIFY(_manager()->reconnectInProgress());
    // (An attempt may open the new link before the test lets the old one go.)
    const QPointer<LinkInterface> old(closing.get());
    // Drops the test's reference. The wait that follows requires the old object to be destroyed
    // and the configuration to hold a connected link, which must then be a new one.
    closing.reset();
    QTRY_VERIFY_WITH_TIMEOUT(old.isNull() && peer->configuration()->sharedLink() &&
                                 peer->configuration()->sharedLink()->isConnected(),
                             VehicleTest::protocolDeadline(MultiVehicleManager::autoReconnectAttemptMSecs));

    // Its first heartbeat after the reboot makes it active, though another vehicle exists.
    peer->send(VehicleTest::heartbeat(5, 1));
    Vehicle *rebooted = VehicleTest::waitForVehicle(5);
    QVERIFY(rebooted);
    // The reconnected vehicle takes over from vehicle 1, whereas in firstVehicleBecomesActive() a
    // second vehicle does not. This heartbeat is also what ends the wait and hides the dialog.
    QTRY_COMPARE(_manager()->activeVehicle(), rebooted);
    QVERIFY(!_manager()->reconnectInProgress());
    QVERIFY(!_manager()->reconnectDialogVisible());
    rebooted->vehicleLinkManager()->closeVehicle();
}

void MultiVehicleManagerTest::autoReconnectRetriesALinkThatDidNotOpen()
{
    VehicleTestPeer *peer = _peer(QStringLiteral("Rebooting"));
    Vehicle *vehicle = _addVehicle(peer, 7);
    QVERIFY(vehicle);

    // The port the link opens again is held by another program while the vehicle restarts.
    const quint16 port = VehicleTest::freePort();
    QUdpSocket holder;
    // Without address sharing the link's own bind to the same port fails for as long as this
    // socket is open.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress));
    auto *config = qobject_cast<UDPConfiguration *>(peer->configuration().get());
    QVERIFY(config);
    // Changed in the configuration while the link is up, so that it counts when the link is opened
    // again.
    config->setLocalPort(port);

    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _manager()->startAutoReconnect(vehicle);
    vehicle->vehicleLinkManager()->closeVehicle();
    QTRY_VERIFY(!_manager()->getVehicleById(7));
    // Several attempts fail to open it.
    QSignalSpy links(config, &LinkConfiguration::linkChanged);
    QTRY_VERIFY_WITH_TIMEOUT(links.count() >= 4, VehicleTest::protocolDeadline(3 * MultiVehicleManager::autoReconnectAttemptMSecs));
    QVERIFY(!config->sharedLink() || !config->sharedLink()->isConnected());
    // Failed attempts must not end the wait; the manager has to go on trying.
    QVERIFY(_manager()->reconnectInProgress());

    // Once the port is free an attempt opens it.
    holder.close();
    QTRY_VERIFY_WITH_TIMEOUT(config->sharedLink() && config->sharedLink()->isConnected(),
                             VehicleTest::protocolDeadline(2 * MultiVehicleManager::autoReconnectAttemptMSecs));
    // An open link is not enough to finish the reconnect. As autoReconnect() shows, that takes a
    // heartbeat from the vehicle, and none is sent here.
    QVERIFY(_manager()->reconnectInProgress());
    // Cancelled before the link is closed, so that no further attempt opens it again.
    _manager()->cancelAutoReconnect();
    config->sharedLink()->disconnect();
}

void MultiVehicleManagerTest::autoReconnectTimeout()
{
    VehicleTestPeer *peer = _peer();
    Vehicle *vehicle = _addVehicle(peer, 6);
    QVERIFY(vehicle);
    _manager()->startAutoReconnect(vehicle);
    // Set up after the start, which emits the signal once itself, so the count of 1 below belongs
    // to the timeout alone.
    QSignalSpy state(_manager(), &MultiVehicleManager::reconnectStateChanged);
    // Called directly to avoid sitting through the real time limit.
    _manager()->_handleAutoReconnectTimeout();
    QCOMPARE(state.count(), 1);
    QVERIFY(!_manager()->reconnectInProgress());
    QVERIFY(_manager()->reconnectTimedOut());
    // After a timeout the wait is over but the dialog stays, now with the failure text, until
    // cancelAutoReconnect() takes it down.
    QVERIFY(_manager()->reconnectDialogVisible());
    QCOMPARE(_manager()->reconnectDialogTitle(), QStringLiteral("Reconnect Failed"));
    QCOMPARE(_manager()->reconnectDialogMessage(), QStringLiteral("Vehicle reconnection timed out, please check."));

    _manager()->cancelAutoReconnect();
    QCOMPARE(state.count(), 2);
    QVERIFY(!_manager()->reconnectDialogVisible());
}

void MultiVehicleManagerTest::shutdownWaitsForVehicles()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    QVERIFY(_addVehicle(first, 1));
    QVERIFY(_addVehicle(second, 2));
    // The links are asked to go, and shutdown returns once the vehicles have gone with them.
    LinkManager::instance()->shutdown();
    // Compared at once and not polled: shutdown() itself has to wait, so no vehicle may be left
    // when it returns.
    QCOMPARE(_manager()->vehicles()->count(), 0);
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    // Shutdown leaves connections suspended on the shared link manager, and cleanup() does not
    // lift that, so the test does it here.
    LinkManager::instance()->allowConnections();
}

ZVT_VEHICLE_TEST_MAIN(MultiVehicleManagerTest)

#include "MultiVehicleManagerTest.moc"
