/*
 * Exercises the remote-ID manager in two ways. The first half feeds arm status messages from a
 * test socket, or uses an offline vehicle without a link, and reads the manager's properties and
 * the settings back. The second half runs the simulated vehicle and checks which messages arrive
 * in each round of the send timer. Settings, hooks and the position source are shared by all
 * tests, so init resets them before a vehicle is made, while cleanup removes the socket or the
 * simulator afterwards.
 */
#include "FakeGcsPositionSource.h"
#include "Fact.h"
#include "RemoteIDManager.h"
#include "RemoteIDSettings.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

// The edition's CAN remote-ID monitor of a vehicle.
class FakeCanMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFindedTargetDevice READ isFindedTargetDevice NOTIFY isFindedTargetDeviceChanged)

public:
    bool isFindedTargetDevice() const { return _found; }
    // Signals even when the value stays the same, so that canRemoteIDModule can check that the
    // manager itself drops repeats.
    void setFound(bool found)
    {
        _found = found;
        emit isFindedTargetDeviceChanged();
    }

signals:
    void isFindedTargetDeviceChanged();

private:
    bool _found = false;
};

// Stands in for the application's hooks. The objects it hands out are its own members, so they
// live as long as the test object and nobody else may delete them.
class RemoteIDTestHooks : public ZvtVehicleHooks
{
public:
    QObject *gcsPositionSource() override { return &position; }
    // Null tells the manager that there is no monitor, which is the normal case for the tests;
    // only canRemoteIDModule switches it on.
    QObject *canRemoteIDMonitor(Vehicle * /*vehicle*/) override { return withCanMonitor ? &canMonitor : nullptr; }

    FakeGcsPositionSource position;
    FakeCanMonitor canMonitor;
    bool withCanMonitor = false;
};

// A full EU operator ID (public part, "-", private part) whose check character is right.
const QString kEuOperatorID = QStringLiteral("FIN87astrdge12k8-xyz");
// The first 16 characters, up to the "-". Only this part may go on the wire; the three characters
// after it are private.
const QString kEuPublicPart = QStringLiteral("FIN87astrdge12k8");

RemoteIDSettings *settings()
{
    return SettingsManager::instance()->remoteIDSettings();
}

// Finds a fact by its property name, so that test rows can list settings as text. An unknown name
// gives null, which the caller has to check.
Fact *setting(const QString &name)
{
    return settings()->property(qPrintable(name)).value<Fact *>();
}

// The settings are shared by the whole process, so a region or operator ID set by one test would
// otherwise change what the next one sends. A setting that a test changes has to be in this list.
void resetSettings()
{
    RemoteIDSettings *s = settings();
    for (Fact *fact : {s->operatorID(), s->operatorIDValid(), s->operatorIDType(), s->sendOperatorID(), s->selfIDFree(),
                       s->selfIDEmergency(), s->selfIDExtended(), s->selfIDType(), s->sendSelfID(), s->region(),
                       s->locationType(), s->latitudeFixed(), s->longitudeFixed(), s->altitudeFixed(),
                       s->classificationType(), s->categoryEU(), s->classEU(), s->categoryCN(), s->classCN()}) {
        fact->setRawValue(fact->rawDefaultValue());
    }
}

mavlink_message_t armStatus(uint8_t status, const char *error, uint8_t sysid = 1, uint8_t compid = MAV_COMP_ID_ODID_TXRX_1)
{
    mavlink_open_drone_id_arm_status_t payload{};
    payload.status = status;
    // strncpy fills the rest of the field with zeros. A text as long as the field ends without a
    // zero, which MAVLink allows for character arrays.
    std::strncpy(payload.error, error, sizeof(payload.error));
    return VehicleTest::pack(MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS, payload, sysid, compid);
}

// Remote ID counts seconds from its own epoch, so the offset is taken from the Unix time before
// comparing.
qint64 odidNow()
{
    return QDateTime::currentSecsSinceEpoch() - RemoteIDManager::odidEpochSecs;
}

} // namespace

// The remote-ID manager: its reading of the transmitter's arm status and the operator ID check with a test
// socket as the vehicle, and what it sends per region against the simulated vehicle's remote-ID transmitter.
class RemoteIDManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Arm status and the operator ID, with a test socket as the vehicle.
    void armStatusFromTransmitterOnly_data();
    void armStatusFromTransmitterOnly();
    void goodToArmSignalledOnce();
    void failureNames_data();
    void failureNames();
    void operatorIDChecksum_data();
    void operatorIDChecksum();
    void euOperatorIDStoredWhole();
    void faaOperatorIDFailsTheCheckLater();
    void sendOperatorIDSwitchedOn();
    void emergencyDeclaredAndCleared();
    void cnLocationType_data();
    void cnLocationType();
    void canRemoteIDModule();

    // On the wire, against the simulated vehicle's transmitter.
    void messagesPerRegion_data();
    void messagesPerRegion();
    void liveGnss_data();
    void liveGnss();
    void emergencyForcesSelfID();
    void silentTransmitterStopsTheMessages();

private:
    // Connects a vehicle played by a test socket; cleanup deletes the socket. Used where the test
    // itself chooses each message the vehicle sends.
    Vehicle *_connectPeer();
    /// Starts the simulated vehicle with its remote-ID transmitter and waits for the station's first messages.
    Vehicle *_connectSim(const QStringList &options = {});
    /// Sends message as the vehicle and waits until the vehicle has taken it and a heartbeat after it.
    bool _deliver(const mavlink_message_t &message);
    /// The frames called name that the simulated vehicle received from index from on, before index to.
    QList<ZvtSimVehicle::Message> _received(const QString &name, int from, int to = -1) const;
    /// Waits until the record holds count frames called name from index from on; their places, or none.
    QList<int> _waitForIndexes(const QString &name, int count, int from) const;
    /// The record's index after everything the station sent to the simulated vehicle until now.
    int _sync() const { return VehicleTest::syncSimVehicle(*_sim, _config ? _config->link() : nullptr); }
    static void _verifyHeader(const ZvtSimVehicle::Message &message);

    RemoteIDTestHooks _hooks;
    VehicleTestPeer *_peer = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void RemoteIDManagerTest::initTestCase()
{
    QVERIFY(settings());
    // Has to happen before the first vehicle is made, because managers get their position source
    // and monitor through the hooks.
    ZvtVehicleHooks::setInstance(&_hooks);
}

void RemoteIDManagerTest::init()
{
    resetSettings();
    _hooks.withCanMonitor = false;
    // An invalid coordinate without an update time wipes the fix of the test before.
    _hooks.position.setPositionOnly(QGeoCoordinate());
}

void RemoteIDManagerTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    // Runs for each test, also for those that never started a simulator and leave _sim and _config
    // null.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

Vehicle *RemoteIDManagerTest::_connectPeer()
{
    _peer = new VehicleTestPeer();
    // Commands are refused instead of left unanswered, so the station need not wait for replies
    // that the socket does not give.
    _peer->setRefuseCommands(true);
    return _peer->isOpen() ? VehicleTest::connectVehicle(_peer) : nullptr;
}

Vehicle *RemoteIDManagerTest::_connectSim(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    // The home position sent here is what the rows of messagesPerRegion expect back: 47.5 and 8.25
    // degrees and 400 m. Options from the caller are added at the end.
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--with", "remote-id", "--telemetry", "HOME_POSITION", "--rate", "2", "--home", "47.5,8.25,400"} +
                   options);
    if (!_config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    // commsGood turns true once the transmitter has been heard. Only then does the manager send,
    // so the tests that count messages may start from here.
    if (!vehicle || !QTest::qWaitFor([vehicle]() { return vehicle->remoteIDManager()->commsGood(); }, 10000)) {
        return nullptr;
    }
    return vehicle;
}

bool RemoteIDManagerTest::_deliver(const mavlink_message_t &message)
{
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 1000);
    if (!vehicle) {
        return false;
    }
    // The spy has to exist before the sends, or a quick heartbeat could pass unseen.
    QSignalSpy passed(vehicle, &Vehicle::mavlinkMessageReceived);
    _peer->send(message);
    // The heartbeat follows the message on the same socket, so once it has come through, the
    // message has been dealt with. Waiting for the message itself would not do for those that the
    // vehicle is expected to ignore, such as one from another system.
    _peer->send(VehicleTest::heartbeat());
    return QTest::qWaitFor([&passed]() {
        for (const QList<QVariant> &arguments : std::as_const(passed)) {
            if (arguments.first().value<mavlink_message_t>().msgid == MAVLINK_MSG_ID_HEARTBEAT) {
                return true;
            }
        }
        return false;
    }, 5000);
}

QList<ZvtSimVehicle::Message> RemoteIDManagerTest::_received(const QString &name, int from, int to) const
{
    QList<ZvtSimVehicle::Message> frames;
    // The end is fixed before the loop. It is exclusive, so two places of the same message enclose
    // whole rounds without counting the last one twice.
    const int end = to < 0 ? int(_sim->received().size()) : to;
    for (int i = from; i < end; ++i) {
        if (_sim->received().at(i).name == name) {
            frames.append(_sim->received().at(i));
        }
    }
    return frames;
}

// Gives places in the record instead of messages, so that callers can cut the record into rounds.
// On a timeout the list is empty, never partly filled, and callers check its size.
QList<int> RemoteIDManagerTest::_waitForIndexes(const QString &name, int count, int from) const
{
    const auto indexes = [&]() {
        QList<int> found;
        for (int i = from; i < _sim->received().size(); ++i) {
            if (_sim->received().at(i).name == name) {
                found.append(i);
            }
        }
        return found;
    };
    // One interval more than the count, because the wait may begin just after a round: four
    // messages may take up to five intervals.
    const int deadline = VehicleTest::protocolDeadline((count + 1) * RemoteIDManager::sendIntervalMsecs);
    if (!QTest::qWaitFor([&]() { return indexes().size() >= count; }, deadline)) {
        return {};
    }
    return indexes().mid(0, count);
}

// A failed check returns from this helper only. The test is still marked as failed, but its caller
// goes on.
void RemoteIDManagerTest::_verifyHeader(const ZvtSimVehicle::Message &message)
{
    // The sender is the station's own system and component; the target is the vehicle with its
    // autopilot component, also when the transmitter is another component.
    QCOMPARE(message.sysid, 255);
    QCOMPARE(message.compid, 190);
    QCOMPARE(int(message.number("target_system")), 1);
    QCOMPARE(int(message.number("target_component")), 1);
    const QJsonArray idOrMac = message.fields.value("id_or_mac").toArray();
    QCOMPARE(idOrMac.size(), 20);
    for (const QJsonValue &byte : idOrMac) {
        // The 20 bytes for the aircraft's ID stay zero in each message that the station sends.
        QCOMPARE(byte.toInt(), 0);
    }
}

// ---- Arm status and operator ID

void RemoteIDManagerTest::armStatusFromTransmitterOnly_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("autopilot") << 1 << 1 << true;
    QTest::newRow("transmitter 1") << 1 << 236 << true;
    QTest::newRow("transmitter 3") << 1 << 238 << true;
    QTest::newRow("component 2") << 1 << 2 << false;
    // 235 and 239 are the neighbours of the transmitter range 236 to 238, so an error of one at
    // either end of the range shows up.
    QTest::newRow("component 235") << 1 << 235 << false;
    QTest::newRow("component 239") << 1 << 239 << false;
    // The component number is right here, but the system is not the vehicle's, so the message must
    // not count.
    QTest::newRow("other system") << 2 << 236 << false;
}

void RemoteIDManagerTest::armStatusFromTransmitterOnly()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(bool, accepted);
    // The wait is for a round of the send schedule.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connectPeer();
    QVERIFY(vehicle);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    // Before the first arm status the transmitter counts as absent, so a later true can only come
    // from the message.
    QVERIFY(!manager->available());
    QSignalSpy good(manager, &RemoteIDManager::armStatusGoodChanged);

    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_GOOD_TO_ARM, "", uint8_t(sysid), uint8_t(compid))));
    QCOMPARE(manager->available(), accepted);
    QCOMPARE(manager->commsGood(), accepted);
    QCOMPARE(manager->armStatusGood(), accepted);
    QCOMPARE(good.count(), accepted ? 1 : 0);
    // Only a transmitter that is heard gets the station's messages.
    const auto system = _peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM; },
                                       accepted ? VehicleTest::protocolDeadline(RemoteIDManager::sendIntervalMsecs)
                                                : ZvtTimerScale::ms(3 * RemoteIDManager::sendIntervalMsecs / 2));
    // For a sender that is not accepted the wait lasts one and a half intervals, in which a
    // running send timer would have fired at least once. The accepted rows end as soon as the
    // message arrives.
    QCOMPARE(bool(system), accepted);
}

void RemoteIDManagerTest::goodToArmSignalledOnce()
{
    Vehicle *vehicle = _connectPeer();
    QVERIFY(vehicle);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    QSignalSpy good(manager, &RemoteIDManager::armStatusGoodChanged);
    QSignalSpy comms(manager, &RemoteIDManager::commsGoodChanged);
    QSignalSpy available(manager, &RemoteIDManager::availableChanged);
    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_GOOD_TO_ARM, "")));
    // The same status a second time must leave all three signals at one, since listeners would
    // otherwise react to each message of a steady stream.
    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_GOOD_TO_ARM, "")));
    QCOMPARE(good.count(), 1);
    QCOMPARE(comms.count(), 1);
    QCOMPARE(available.count(), 1);
    QVERIFY(manager->basicIDGood());

    // A failure and then good again: each change is signalled.
    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_PRE_ARM_FAIL_GENERIC, "SYS")));
    QVERIFY(!manager->armStatusGood());
    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_GOOD_TO_ARM, "")));
    QVERIFY(manager->armStatusGood());
    // One signal from the start, one for the failure and one for the recovery make three.
    QCOMPARE(good.count(), 3);
    // An unknown status changes nothing.
    QVERIFY(_deliver(armStatus(7, "LOC")));
    QVERIFY(manager->armStatusGood());
    // Status 7 came with an error text. It must neither end the good state nor signal.
    QCOMPARE(good.count(), 3);
}

void RemoteIDManagerTest::failureNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("basicIDGood");

    // The names follow the alphabetical order of the tags, not their order in the text: LOC,
    // OP_LOC, SYS.
    QTest::newRow("tags sorted") << "SYS OP_LOC LOC" << "Aircraft position error Operator position error System error"
                                 << true;
    QTest::newRow("repeated tags once") << "LOC SYS  LOC" << "Aircraft position error System error" << true;
    // Between "bad" and "data" a word that is not in the table is passed over: "foo" goes and
    // OP_ID stays. SYS after it is read as a tag outside.
    QTest::newRow("bad ... data part") << "bad OP_ID foo data SYS" << "Operator ID error System error" << true;
    // The part runs to the last "data". If it ended at the first, ID_2 would lie outside, where
    // such a tag gives no name, as the row with ID_1 alone shows.
    QTest::newRow("greedy bad ... data") << "bad ID_1 data ID_2 data" << "Aircraft ID 1 error Aircraft ID 2 error" << true;
    // Outside a "bad ... data" part a single unknown word empties the whole result, even though
    // LOC is known. This keeps free text from being read as tags by chance.
    QTest::newRow("unlisted word outside") << "LOC unknown" << "" << true;
    QTest::newRow("ID_1 only inside bad ... data") << "ID_1" << "" << true;
    QTest::newRow("free text") << "Remote ID not ready" << "" << true;
    QTest::newRow("missing basic ID") << "missing basic_id message" << "" << false;
    // The test for the basic ID ignores upper and lower case, while the table of names does not:
    // "upic" makes the basic ID bad but yields no name.
    QTest::newRow("UPIC in any case") << "bad upic data" << "" << false;
    QTest::newRow("UPIC tag") << "UPIC RNR" << "Registration Marks error UPIC/SN error" << false;
    // Sorting by tag shows here: ID comes after GCS_ARMABLE, so "Aircraft ID error" follows "GCS
    // Armable error" although its own text would sort first.
    QTest::newRow("the rest") << "ACT GCS_ARMABLE SELF_ID ID" << "Activation error GCS Armable error Aircraft ID error Self error"
                              << true;
}

void RemoteIDManagerTest::failureNames()
{
    QFETCH(QString, text);
    QFETCH(QString, names);
    QFETCH(bool, basicIDGood);
    Vehicle *vehicle = _connectPeer();
    QVERIFY(vehicle);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    QSignalSpy error(manager, &RemoteIDManager::armStatusErrorChanged);

    QVERIFY(_deliver(armStatus(MAV_ODID_ARM_STATUS_PRE_ARM_FAIL_GENERIC, qPrintable(text))));
    // The vehicle starts without an error text, so the first failure is one change and gives one
    // signal.
    QCOMPARE(error.count(), 1);
    QVERIFY(!manager->armStatusGood());
    // The transmitter's text is kept word for word; the readable names are a separate property and
    // may be empty while the text is not.
    QCOMPARE(manager->armStatusError(), text);
    QCOMPARE(manager->armStatusCVError(), names);
    QCOMPARE(manager->basicIDGood(), basicIDGood);
}

void RemoteIDManagerTest::operatorIDChecksum_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("operatorID");
    QTest::addColumn<bool>("valid");

    // The check character covers the 12 characters after the country code and the private part, by
    // the Luhn method with base 36. For 87astrdge12k and xyz the sum is 316, which leaves 28 when
    // divided by 36, and 36 - 28 = 8 is the character in the ID.
    QTest::newRow("with private part") << int(RemoteIDManager::EU) << kEuOperatorID << true;
    QTest::newRow("without -") << int(RemoteIDManager::EU) << "FIN87astrdge12k8xyz" << true;
    QTest::newRow("wrong check character") << int(RemoteIDManager::EU) << "FIN87astrdge12k9-xyz" << false;
    // The private part enters the sum, so a wrong last letter is found although the public part is
    // unchanged.
    QTest::newRow("wrong private part") << int(RemoteIDManager::EU) << "FIN87astrdge12k8-xyy" << false;
    QTest::newRow("country code in lower case") << int(RemoteIDManager::EU) << "fin87astrdge12k8-xyz" << false;
    // A whole ID has 19 characters without the "-" and 20 with it. This row and the next two each
    // miss that by one, in length or by the "-".
    QTest::newRow("18 characters") << int(RemoteIDManager::EU) << "FIN87astrdge12k8xy" << false;
    QTest::newRow("19 characters with -") << int(RemoteIDManager::EU) << "FIN87astrdge12k8-xy" << false;
    QTest::newRow("20 characters without -") << int(RemoteIDManager::EU) << "FIN87astrdge12k8xyz0" << false;
    QTest::newRow("public part only") << int(RemoteIDManager::EU) << kEuPublicPart << false;
    // Upper-case letters count as -1 in the sum; the check character itself is always lower case.
    QTest::newRow("upper case inside") << int(RemoteIDManager::EU) << "FIN87ASTRDGE12Kp-XYZ" << true;
    // All 15 letters count as -1 and every second one is doubled, which gives -23. The check value
    // is then (36 + 23) mod 36 = 23, the letter n; in the row above, the digits bring the sum to
    // 11, and 36 - 11 = 25 is p.
    QTest::newRow("upper case, negative sum") << int(RemoteIDManager::EU) << "FINABCDEFGHIJKLn-XYZ" << true;
    QTest::newRow("upper-case check character") << int(RemoteIDManager::EU) << "FIN87ASTRDGE12KP-XYZ" << false;
    // An ordinary FAA ID does not have the EU form and fails here. faaOperatorIDFailsTheCheckLater
    // shows what follows from that.
    QTest::newRow("FAA checks the same") << int(RemoteIDManager::FAA) << "UAS12345678" << false;
    QTest::newRow("CN takes any") << int(RemoteIDManager::CN) << "anything" << true;
}

void RemoteIDManagerTest::operatorIDChecksum()
{
    QFETCH(int, region);
    QFETCH(QString, operatorID);
    QFETCH(bool, valid);
    // The region is set before the vehicle is made, so the manager starts with the rules that the
    // row is about.
    settings()->region()->setRawValue(region);
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    RemoteIDManager *manager = offline.remoteIDManager();
    QSignalSpy good(manager, &RemoteIDManager::operatorIDGoodChanged);
    manager->checkOperatorID(operatorID);
    QCOMPARE(settings()->operatorIDValid()->rawValue().toBool(), valid);
    // checkOperatorID only records whether the text is valid. The good state and its signal change
    // in setOperatorID, which the user's confirmation stands for.
    QCOMPARE(good.count(), 0);
}

void RemoteIDManagerTest::euOperatorIDStoredWhole()
{
    settings()->region()->setRawValue(int(RemoteIDManager::EU));
    settings()->operatorID()->setRawValue(kEuOperatorID);
    {
        Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
        RemoteIDManager *manager = offline.remoteIDManager();
        // The check has to come first, since setOperatorID in the EU region goes by the validity
        // that the check stored.
        manager->checkOperatorID(kEuOperatorID);
        QSignalSpy good(manager, &RemoteIDManager::operatorIDGoodChanged);
        manager->setOperatorID();
        QCOMPARE(good.count(), 1);
        QVERIFY(manager->operatorIDGood());
        // The private part is left off only in the message. If it were cut from the setting, the
        // next check would fail for a public part alone.
        QCOMPARE(settings()->operatorID()->rawValue().toString(), kEuOperatorID);
    }
    // The next manager and a region change still find the whole ID valid.
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    // No check or confirmation by the user happens here: the new manager works out the good state
    // from the stored ID.
    QVERIFY(offline.remoteIDManager()->operatorIDGood());
    settings()->region()->setRawValue(int(RemoteIDManager::FAA));
    settings()->region()->setRawValue(int(RemoteIDManager::EU));
    // Under FAA and back under EU the ID is judged anew, and must end valid again.
    QVERIFY(offline.remoteIDManager()->operatorIDGood());
    QVERIFY(settings()->operatorIDValid()->rawValue().toBool());

    // An invalid ID is not good in the EU region.
    offline.remoteIDManager()->checkOperatorID(QStringLiteral("FIN87astrdge12k9-xyz"));
    offline.remoteIDManager()->setOperatorID();
    // The stored text is still the right one; only the argument of the check was wrong. The result
    // shows that setOperatorID uses the recorded validity and does not check the stored text
    // again.
    QVERIFY(!offline.remoteIDManager()->operatorIDGood());
}

void RemoteIDManagerTest::faaOperatorIDFailsTheCheckLater()
{
    // No region is set, so the test relies on the default that init restored, which is FAA.
    settings()->operatorID()->setRawValue(QStringLiteral("UAS12345678"));
    {
        Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
        QVERIFY(!offline.remoteIDManager()->operatorIDGood());
        offline.remoteIDManager()->setOperatorID();
        // With this region a text that is not empty is enough for setOperatorID, whatever the
        // check said.
        QVERIFY(offline.remoteIDManager()->operatorIDGood());
    }
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    // A new manager goes by the check, which an FAA ID fails, so the user has to confirm the ID
    // again for each vehicle.
    QVERIFY(!offline.remoteIDManager()->operatorIDGood());
    // An empty ID is never good in the FAA region.
    settings()->operatorID()->setRawValue(QString());
    offline.remoteIDManager()->setOperatorID();
    QVERIFY(!offline.remoteIDManager()->operatorIDGood());
}

void RemoteIDManagerTest::sendOperatorIDSwitchedOn()
{
    // Each new manager switches the operator ID on, also after the user switched it off.
    settings()->sendOperatorID()->setRawValue(false);
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QCOMPARE(settings()->sendOperatorID()->rawValue().toBool(), true);
    settings()->sendOperatorID()->setRawValue(false);
    // The same holds for a vehicle with a link, not just for an offline one.
    QVERIFY(_connectPeer());
    QCOMPARE(settings()->sendOperatorID()->rawValue().toBool(), true);
}

void RemoteIDManagerTest::emergencyDeclaredAndCleared()
{
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    RemoteIDManager *manager = offline.remoteIDManager();
    QSignalSpy declared(manager, &RemoteIDManager::emergencyDeclaredChanged);
    manager->setEmergency(true);
    QVERIFY(manager->emergencyDeclared());
    manager->setEmergency(true);
    // Declaring the emergency again signals again, unlike the arm status. Listeners therefore have
    // to read the property and must not count signals.
    QCOMPARE(declared.count(), 2);
    manager->setEmergency(false);
    QVERIFY(!manager->emergencyDeclared());
    QCOMPARE(declared.count(), 3);
}

void RemoteIDManagerTest::cnLocationType_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("fixKind"); // 0 none, 2 without altitude, 3 with altitude
    QTest::addColumn<int>("ageMsecs"); // -1: a position without an update of its source
    QTest::addColumn<bool>("home");
    QTest::addColumn<int>("locationType");

    QTest::newRow("fresh fix") << 2 << 3 << 0 << true << 1;
    QTest::newRow("fix 4 s old") << 2 << 3 << 4000 << true << 1;
    // The limit for the age of a fix lies between these two rows: 4 s still counts as live, 6 s
    // falls back to the takeoff position.
    QTest::newRow("fix 6 s old") << 2 << 3 << 6000 << true << 0;
    QTest::newRow("fix without time") << 2 << 3 << -1 << true << 0;
    QTest::newRow("fix without altitude") << 2 << 2 << 0 << true << 0;
    // Without a home position there is no takeoff position to fall back to, so the live type is
    // chosen even when there is no usable fix.
    QTest::newRow("no fix, no home") << 2 << 0 << -1 << false << 1;
    QTest::newRow("old fix, no home") << 2 << 3 << 6000 << false << 1;
    // In another region the setting keeps the 2 that the test put there.
    QTest::newRow("other regions untouched") << 1 << 3 << 0 << true << 2;
}

void RemoteIDManagerTest::cnLocationType()
{
    QFETCH(int, region);
    QFETCH(int, fixKind);
    QFETCH(int, ageMsecs);
    QFETCH(bool, home);
    QFETCH(int, locationType);

    // None of the rows for region 2 expects Fixed, so a manager that changed nothing would fail
    // each of them.
    settings()->locationType()->setRawValue(int(RemoteIDManager::Fixed));
    Vehicle *vehicle = _connectPeer();
    QVERIFY(vehicle);
    if (home) {
        mavlink_home_position_t position{};
        // MAVLink gives the position in 1e-7 degrees and the altitude in millimetres: 475000000 is
        // 47.5 degrees and 400000 is 400 m.
        position.latitude = 475000000;
        position.longitude = 82500000;
        position.altitude = 400000;
        position.q[0] = 1;
        // Home has to be known before the fix comes, because the choice of the type depends on it.
        QSignalSpy homeChanged(vehicle, &Vehicle::homePositionChanged);
        _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, position));
        QVERIFY(homeChanged.wait(5000));
    }
    // The region follows the connection and the home position, so the only thing still to come is
    // the position update that the row is about.
    settings()->region()->setRawValue(region);

    QGeoCoordinate fix;
    if (fixKind == 3) {
        fix = QGeoCoordinate(47.51, 8.26, 420);
    } else if (fixKind == 2) {
        // A coordinate without an altitude is a valid two-dimensional one whose altitude is not a
        // number.
        fix = QGeoCoordinate(47.51, 8.26);
    }
    if (ageMsecs >= 0) {
        _hooks.position.setFix(fix, ageMsecs);
    } else {
        _hooks.position.setPositionOnly(fix);
    }
    // There is no wait: the manager changes the setting while the position source's update is
    // being handled.
    QCOMPARE(settings()->locationType()->rawValue().toInt(), locationType);
}

void RemoteIDManagerTest::canRemoteIDModule()
{
    // The monitor has to be switched on before the vehicle is made, because the manager looks for
    // it then and connects to its signal.
    _hooks.withCanMonitor = true;
    _hooks.canMonitor.setFound(false);
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    RemoteIDManager *manager = offline.remoteIDManager();
    QVERIFY(!manager->commsGoodForCN());
    QSignalSpy found(manager, &RemoteIDManager::commsGoodForCNChanged);
    _hooks.canMonitor.setFound(true);
    QVERIFY(manager->commsGoodForCN());
    _hooks.canMonitor.setFound(true);
    // The monitor signalled twice, and the manager passed on only the real change.
    QCOMPARE(found.count(), 1);
}

// ---- On the wire

void RemoteIDManagerTest::messagesPerRegion_data()
{
    // Keys are property names of the settings, applied before the vehicle connects. A setting that
    // is not named keeps its default, so rows without a region are FAA rows.
    QTest::addColumn<QVariantMap>("configuration");
    QTest::addColumn<bool>("setOperatorID");
    QTest::addColumn<QVariantMap>("system");   // expected OPEN_DRONE_ID_SYSTEM fields
    QTest::addColumn<QVariantMap>("selfID");   // empty: none sent
    QTest::addColumn<QString>("operatorID");   // empty: none sent

    const QVariantMap home{{"operator_latitude", 475000000}, {"operator_longitude", 82500000},
                           {"operator_altitude_geo", 400.0}, {"operator_location_type", 0}};
    // Returns a changed copy and leaves the shared map alone. Where both maps hold a key, the
    // second one wins.
    auto with = [](QVariantMap map, const QVariantMap &more) {
        for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
            map.insert(it.key(), it.value());
        }
        return map;
    };
    const QVariantMap unclassified{{"classification_type", 0}, {"category_eu", 0}, {"class_eu", 0}};

    // The manager switches the operator ID on when it is made, also where the user had not chosen it.
    QTest::newRow("FAA: takeoff position, self ID, operator ID switched on by the manager")
        << QVariantMap{{"locationType", 0}, {"sendSelfID", true}, {"selfIDFree", "Survey flight"},
                       {"sendOperatorID", false}, {"operatorID", "UAS12345678"}}
        << true << with(home, unclassified)
        << QVariantMap{{"description_type", 0}, {"description", "Survey flight"}} << QStringLiteral("12345678");
    // The leading "UAS" is taken off for the wire only: "UAS12345678" goes out as "12345678", and
    // the setting keeps the full text.
    QTest::newRow("FAA: operator ID chosen, sent without uas")
        << QVariantMap{{"locationType", 0}, {"sendOperatorID", true}, {"operatorID", "UAS12345678"}, {"operatorIDType", 0}}
        << true << with(home, unclassified) << QVariantMap{} << QStringLiteral("12345678");
    // Choosing to send is not enough: without setOperatorID the ID is not good, so no operator ID
    // message goes out.
    QTest::newRow("FAA: operator ID chosen but not confirmed")
        << QVariantMap{{"locationType", 0}, {"sendOperatorID", true}, {"operatorID", "UAS12345678"}}
        << false << with(home, unclassified) << QVariantMap{} << QString();
    // The type chooses which text is sent: type 2 takes selfIDExtended, where type 0 in the first
    // row takes selfIDFree.
    QTest::newRow("FAA: extended status text")
        << QVariantMap{{"locationType", 0}, {"sendSelfID", true}, {"selfIDType", 2}, {"selfIDExtended", "Low battery"}}
        << false << with(home, unclassified)
        << QVariantMap{{"description_type", 2}, {"description", "Low battery"}} << QString();
    // The entered degrees are scaled by 1e7: 10.5 becomes 105000000 and -20.25 becomes -202500000.
    QTest::newRow("FAA: fixed position")
        << QVariantMap{{"locationType", 2}, {"latitudeFixed", 10.5}, {"longitudeFixed", -20.25}, {"altitudeFixed", 33.0}}
        << false
        << with(unclassified, {{"operator_latitude", 105000000}, {"operator_longitude", -202500000},
                               {"operator_altitude_geo", 33.0}, {"operator_location_type", 2}})
        << QVariantMap{} << QString();
    QTest::newRow("EU: public part only, sent whatever the choice")
        << QVariantMap{{"region", 1}, {"locationType", 0}, {"operatorID", kEuOperatorID}, {"classificationType", 1},
                       {"categoryEU", 1}, {"classEU", 2}}
        << true << with(home, {{"classification_type", 1}, {"category_eu", 1}, {"class_eu", 2}}) << QVariantMap{}
        << kEuPublicPart;
    // Self ID and operator ID are both switched on, yet neither is sent. The category and class
    // travel in the fields named for the EU, and the classification type is 2 whatever the setting
    // says, here 1.
    QTest::newRow("CN: the system message only")
        << QVariantMap{{"region", 2}, {"locationType", 0}, {"sendSelfID", true}, {"sendOperatorID", true},
                       {"operatorID", "anything"}, {"categoryCN", 2}, {"classCN", 3}, {"classificationType", 1}}
        << true << with(home, {{"classification_type", 2}, {"category_eu", 2}, {"class_eu", 3}}) << QVariantMap{}
        << QString();
}

void RemoteIDManagerTest::messagesPerRegion()
{
    QFETCH(QVariantMap, configuration);
    QFETCH(bool, setOperatorID);
    QFETCH(QVariantMap, system);
    QFETCH(QVariantMap, selfID);
    QFETCH(QString, operatorID);

    // The settings are in place before the vehicle exists, because the manager reads and changes
    // some of them when it is made. A misspelt name in a row fails here with that name.
    for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it) {
        QVERIFY2(setting(it.key()), qPrintable(it.key()));
        setting(it.key())->setRawValue(it.value());
    }
    // The waits are for rounds of the send schedule.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connectSim();
    QVERIFY(vehicle);
    // The takeoff location is taken from home, so a round sent before it is known would not carry
    // the expected position.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->homePosition().isValid(), 10000);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    if (setOperatorID) {
        // Checking first and confirming after is the order the manager needs, since the
        // confirmation goes by the recorded result.
        manager->checkOperatorID(settings()->operatorID()->rawValue().toString());
        manager->setOperatorID();
    }

    // One round per run-out of the send timer, which repeats at the send interval (at the tests' timer scale):
    // counted against its run-outs, not timed by the vehicle's receive times, which a loaded machine bunches.
    const auto *sendTimer = manager->findChild<QTimer *>(QStringLiteral("sendTimer"));
    QVERIFY(sendTimer);
    QVERIFY(!sendTimer->isSingleShot());
    QCOMPARE(sendTimer->interval(), ZvtTimerScale::ms(RemoteIDManager::sendIntervalMsecs));
    // The spy starts before the place in the record is taken. It may therefore count a run-out too
    // many but never one too few, which the later comparison depends on.
    QSignalSpy ranOut(sendTimer, &QTimer::timeout);

    // Three whole rounds sent from now on, each from its system message to the next one.
    const int now = _sync();
    QVERIFY(now >= 0);
    // Four system messages enclose three rounds. The range starts at the first and stops just
    // before the fourth, so exactly three system messages lie inside.
    const QList<int> starts = _waitForIndexes(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), 4, now);
    QCOMPARE(starts.size(), 4);
    const int from = starts.first();
    const int to = starts.last();
    const QList<ZvtSimVehicle::Message> systems = _received(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), from, to);
    QCOMPARE(systems.size(), 3);

    for (const ZvtSimVehicle::Message &message : systems) {
        _verifyHeader(message);
        for (auto it = system.constBegin(); it != system.constEnd(); ++it) {
            // The altitudes are floats, so a small difference is allowed; the scaled degrees are
            // whole numbers and far coarser than the limit.
            QVERIFY2(qAbs(message.number(it.key()) - it.value().toDouble()) < 1e-3,
                     qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(message.number(it.key()))));
        }
        QCOMPARE(message.number("area_count"), 1.0);
        QCOMPARE(message.number("area_radius"), 0.0);
        // -1000 m is the MAVLink value for an altitude that is not known.
        QCOMPARE(message.number("area_ceiling"), -1000.0);
        QCOMPARE(message.number("area_floor"), -1000.0);
        QVERIFY(qAbs(message.number("timestamp") - double(odidNow())) < 10);
    }
    QVERIFY(manager->gcsGPSGood());
    // No round without a run-out: every system message since the spy began followed one.
    QVERIFY(_sync() >= 0);
    const qsizetype rounds = _received(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), now).size();
    // Fewer rounds than run-outs are allowed, as the last one may still be on its way. More would
    // mean that something other than the timer sends.
    QVERIFY2(rounds <= ranOut.count(),
             qPrintable(QStringLiteral("%1 rounds, %2 run-outs").arg(rounds).arg(ranOut.count())));
    QVERIFY(sendTimer->isActive());

    const QList<ZvtSimVehicle::Message> selfIDs = _received(QStringLiteral("OPEN_DRONE_ID_SELF_ID"), from, to);
    if (selfID.isEmpty()) {
        QVERIFY(selfIDs.isEmpty());
    } else {
        // One self ID per system message shows that it belongs to each round and is not sent only
        // when it changes.
        QCOMPARE(selfIDs.size(), systems.size());
        for (const ZvtSimVehicle::Message &message : selfIDs) {
            _verifyHeader(message);
            QCOMPARE(int(message.number("description_type")), selfID.value("description_type").toInt());
            QCOMPARE(message.text("description"), selfID.value("description").toString());
        }
    }

    const QList<ZvtSimVehicle::Message> operatorIDs = _received(QStringLiteral("OPEN_DRONE_ID_OPERATOR_ID"), from, to);
    if (operatorID.isEmpty()) {
        QVERIFY(operatorIDs.isEmpty());
    } else {
        QCOMPARE(operatorIDs.size(), systems.size());
        for (const ZvtSimVehicle::Message &message : operatorIDs) {
            _verifyHeader(message);
            QCOMPARE(message.text("operator_id"), operatorID);
            QCOMPARE(int(message.number("operator_id_type")), 0);
        }
    }
    // This looks at the whole record from the start: the aircraft's own ID is for its transmitter
    // to send, not for the station.
    QCOMPARE(_received(QStringLiteral("OPEN_DRONE_ID_BASIC_ID"), 0).size(), 0);
    // The stored operator ID stays as the operator entered it.
    if (configuration.contains("operatorID")) {
        // Taking off "UAS" or the private part happens on the way to the message and must not find
        // its way back into the setting.
        QCOMPARE(settings()->operatorID()->rawValue().toString(), configuration.value("operatorID").toString());
    }
}

void RemoteIDManagerTest::liveGnss_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<bool>("withAltitude");
    QTest::addColumn<int>("ageMsecs");
    QTest::addColumn<bool>("systemSent");
    QTest::addColumn<bool>("gcsGPSGood");

    QTest::newRow("FAA, current fix") << 0 << true << 0 << true << true;
    // The FAA region needs an altitude, so the whole system message is withheld, while the EU
    // region in the next row sends it with the altitude marked as missing.
    QTest::newRow("FAA, no altitude: nothing sent") << 0 << false << 0 << false << false;
    QTest::newRow("EU, no altitude: sent without it") << 1 << false << 0 << true << true;
    // An old fix does not stop the message. It goes out without a position, and gcsGPSGood tells
    // the user that the fix is not current.
    QTest::newRow("EU, fix older than 5 s") << 1 << true << 8000 << true << false;
}

void RemoteIDManagerTest::liveGnss()
{
    QFETCH(int, region);
    QFETCH(bool, withAltitude);
    QFETCH(int, ageMsecs);
    QFETCH(bool, systemSent);
    QFETCH(bool, gcsGPSGood);

    settings()->region()->setRawValue(region);
    settings()->locationType()->setRawValue(int(RemoteIDManager::LiveGNSS));
    // Gives each round a message that arrives in all four rows. Without it, the row that sends no
    // system message would have nothing to show that rounds have passed.
    settings()->sendSelfID()->setRawValue(true);
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connectSim();
    QVERIFY(vehicle);
    const QGeoCoordinate fix = withAltitude ? QGeoCoordinate(46.25, 7.125, 512) : QGeoCoordinate(46.25, 7.125);
    // The fix is given after the connection, and the sync below then puts the rounds with no fix
    // before the part that is looked at.
    _hooks.position.setFix(fix, ageMsecs);

    // Three whole rounds sent after the fix: the self ID ends each round, whether a system message began it or not.
    const int from = _sync();
    QVERIFY(from >= 0);
    const QList<int> ends = _waitForIndexes(QStringLiteral("OPEN_DRONE_ID_SELF_ID"), 3, from);
    QCOMPARE(ends.size(), 3);
    // The range ends at the third self ID, so it holds the system messages of three rounds, or
    // none if they are withheld.
    const QList<ZvtSimVehicle::Message> systems = _received(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), from, ends.last());
    QCOMPARE(vehicle->remoteIDManager()->gcsGPSGood(), gcsGPSGood);
    if (!systemSent) {
        QVERIFY(systems.isEmpty());
        return;
    }
    QCOMPARE(systems.size(), 3);
    const ZvtSimVehicle::Message &last = systems.last();
    QCOMPARE(int(last.number("operator_location_type")), 1);
    if (gcsGPSGood) {
        // The fix in 1e-7 degrees: 46.25 becomes 462500000 and 7.125 becomes 71250000.
        QCOMPARE(int(last.number("operator_latitude")), 462500000);
        QCOMPARE(int(last.number("operator_longitude")), 71250000);
        if (withAltitude) {
            QCOMPARE(last.number("operator_altitude_geo"), 512.0);
        } else {
            // Not a number: node-mavlink reads it as null.
            QVERIFY(last.fields.value("operator_altitude_geo").isNull());
        }
    } else {
        // A fix that is too old is replaced by zeros and the unknown altitude, so the old place is
        // not given out as the current one.
        QCOMPARE(int(last.number("operator_latitude")), 0);
        QCOMPARE(int(last.number("operator_longitude")), 0);
        QCOMPARE(last.number("operator_altitude_geo"), -1000.0);
    }
}

void RemoteIDManagerTest::emergencyForcesSelfID()
{
    // The waits are for rounds of the send schedule.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The text is set but sending the self ID stays off, so a self ID on the wire can only be due
    // to the emergency.
    settings()->selfIDFree()->setRawValue(QStringLiteral("Inspection"));
    Vehicle *vehicle = _connectSim();
    QVERIFY(vehicle);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    const int deadline = VehicleTest::protocolDeadline(2 * RemoteIDManager::sendIntervalMsecs);
    int from = _sim->receivedCount();
    // Two system messages prove that rounds have run; without them the missing self ID below would
    // prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(_received(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), from).size() >= 2, deadline);
    QVERIFY(_received(QStringLiteral("OPEN_DRONE_ID_SELF_ID"), from).isEmpty());

    manager->setEmergency(true);
    // Everything sent before this point is left out of the search, so the message found was built
    // after the emergency was declared.
    from = _sync();
    QVERIFY(from >= 0);
    const auto emergency = _sim->waitForMessage(QStringLiteral("OPEN_DRONE_ID_SELF_ID"), deadline, {}, from);
    QVERIFY(emergency);
    QCOMPARE(int(emergency->number("description_type")), int(MAV_ODID_DESC_TYPE_EMERGENCY));
    QCOMPARE(emergency->text("description"), QStringLiteral("Pilot Emergency Status"));

    // Cleared: the self ID keeps coming, with the chosen text again.
    manager->setEmergency(false);
    // Self IDs with the emergency text may still have been under way when the emergency was
    // cleared. The search starts after them.
    from = _sync();
    QVERIFY(from >= 0);
    const auto after = _sim->waitForMessage(QStringLiteral("OPEN_DRONE_ID_SELF_ID"), deadline, {}, from);
    QVERIFY(after);
    QCOMPARE(int(after->number("description_type")), 0);
    QCOMPARE(after->text("description"), QStringLiteral("Inspection"));
}

void RemoteIDManagerTest::silentTransmitterStopsTheMessages()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connectSim();
    QVERIFY(vehicle);
    RemoteIDManager *manager = vehicle->remoteIDManager();
    // Rate 0 stops the arm status messages while the vehicle itself stays connected, so only the
    // timeout for the transmitter can run out.
    QVERIFY(_sim->command(QStringLiteral(R"(rid-status {"rate": 0})")));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->commsGood(), VehicleTest::protocolDeadline(RemoteIDManager::odidTimeoutMsecs));
    // available means that a transmitter has been heard at some time, so it stays true through the
    // silence, while commsGood follows the current state.
    QVERIFY(manager->available());
    // Past the last round: two and a half intervals of the send schedule without a message.
    const int from = _sync();
    QVERIFY(from >= 0);
    // At least two run-outs would fall into this time if the timer were still running, so an empty
    // record shows that sending has stopped.
    QTest::qWait(ZvtTimerScale::ms(5 * RemoteIDManager::sendIntervalMsecs / 2));
    QVERIFY(_received(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), from).isEmpty());

    QVERIFY(_sim->command(QStringLiteral(R"(rid-status {"rate": 1})")));
    QTRY_VERIFY_WITH_TIMEOUT(manager->commsGood(), ZvtTest::scaledMs(5000));
    // No system message was recorded between this starting point and the restart, so the one found
    // is the first of the resumed rounds.
    QVERIFY(_sim->waitForMessage(QStringLiteral("OPEN_DRONE_ID_SYSTEM"), ZvtTest::scaledMs(5000), {}, from));
}

ZVT_VEHICLE_TEST_MAIN(RemoteIDManagerTest)

#include "RemoteIDManagerTest.moc"
