/*
 * Hands packed MAVLink frames straight to an inspector and reads back the model it builds: systems
 * by id, in each a list of messages sorted by name, and in each message its fields as text. A
 * message is decoded into texts only while it is selected, so many checks depend on which one that
 * is. Every test starts with a new inspector from init(). The tests that bring up a vehicle, by
 * test peer, simulated vehicle or log replay, also wait until it is gone, because the vehicle and
 * link managers are shared by all tests.
 */
#include "BadInputRunner.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MAVLinkMessageInfo.h"
#include "MAVLinkInspectorController.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "TlogFrames.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtMAVLinkMessage.h"
#include "ZvtMAVLinkMessageField.h"
#include "ZvtMAVLinkSystem.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

// The inspector's model: systems, kinds of message and their selection, rates, the decoded field texts, the
// rate chooser against the simulated vehicle, a recorded flight replayed into it, and mutated messages.
class MAVLinkInspectorControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void systemsAndSelection();
    void componentsOfOneMessage();
    void arrivalRates();
    void fieldTexts_data();
    void fieldTexts();
    void systemTime();
    void unknownMessage();
    void selection();
    void rateChooser();
    void rateChooserNeedsVehicleAndComponent();
    void vehicleAddedAndRemoved();
    void replayedFlight();
    void mutatedMessagesStayInBounds();

private:
    ZvtMAVLinkMessage *_message(int sysid, uint32_t msgid, int compid = 1) const;
    static QString _fieldValue(ZvtMAVLinkMessage *message, const QString &name);
    static mavlink_test_types_t _testTypes();

    // Replaced for each test; arrivalRates() replaces it once more in its body.
    std::unique_ptr<MAVLinkInspectorController> _inspector;
};

void MAVLinkInspectorControllerTest::init()
{
    _inspector = std::make_unique<MAVLinkInspectorController>();
}

void MAVLinkInspectorControllerTest::cleanup()
{
    _inspector.reset();
}

// Null when either the system or the message is not listed, so it can be polled until a message
// arrives. The component is part of the key: the same message id from components 1 and 191 gives
// two entries.
ZvtMAVLinkMessage *MAVLinkInspectorControllerTest::_message(int sysid, uint32_t msgid, int compid) const
{
    ZvtMAVLinkSystem *system = _inspector->findSystem(sysid);
    return system ? system->findMessage(msgid, uint8_t(compid)) : nullptr;
}

// The message must not be null. A name that is not there gives a visible marker, which keeps it
// apart from a field that exists but has not been decoded and so has an empty text.
QString MAVLinkInspectorControllerTest::_fieldValue(ZvtMAVLinkMessage *message, const QString &name)
{
    for (int i = 0; i < message->fields()->count(); i++) {
        auto *field = message->fields()->value<ZvtMAVLinkMessageField *>(i);
        if (field->name() == name) {
            return field->value();
        }
    }
    return QStringLiteral("<no field %1>").arg(name);
}

// Values at or near the limits of their types, to show a wrong sign or width in the texts. Members
// not set here, such as u16_array, stay zero.
mavlink_test_types_t MAVLinkInspectorControllerTest::_testTypes()
{
    mavlink_test_types_t types{};
    types.c = 'A';
    // Ten characters fill the field, so no zero byte ends the text.
    memcpy(types.s, "0123456789", 10);
    types.u8 = 200;
    types.u16 = 65535;
    types.u32 = 4000000000u;
    types.u64 = 18446744073709551615ull;
    // Writes the byte 255 directly; read as int8_t it is -1, the text fieldTexts() expects.
    memset(&types.s8, 255, 1);
    types.s16 = -32768;
    types.s32 = -2000000000;
    types.s64 = -9000000000000000000ll;
    types.f = 1234567.0f;
    types.d = 0.1;
    const uint8_t u8s[3] = {1, 2, 3};
    memcpy(types.u8_array, u8s, 3);
    const int8_t s8s[3] = {-1, 0, 127};
    memcpy(types.s8_array, s8s, 3);
    const float fs[3] = {0.1f, 1234567.0f, -2.5f};
    memcpy(types.f_array, fs, sizeof(fs));
    const int64_t s64s[3] = {-1, 0, 1};
    memcpy(types.s64_array, s64s, sizeof(s64s));
    return types;
}

void MAVLinkInspectorControllerTest::systemsAndSelection()
{
    QSignalSpy systems(_inspector.get(), &MAVLinkInspectorController::systemsChanged);
    QSignalSpy active(_inspector.get(), &MAVLinkInspectorController::activeSystemChanged);
    const mavlink_vfr_hud_t hud{};
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 41));
    QCOMPARE(_inspector->systemNames(), QStringList{QStringLiteral("Vehicle 41")});
    QCOMPARE(systems.count(), 1);
    QCOMPARE(active.count(), 1);
    ZvtMAVLinkSystem *system = _inspector->activeSystem();
    QVERIFY(system);
    QCOMPARE(int(system->id()), 41);
    // The first message of a new system is selected by itself and therefore decoded at once, which
    // is why airspeed below reads 0 and not an empty text.
    QCOMPARE(system->selected(), 0);
    ZvtMAVLinkMessage *vfr = _message(41, MAVLINK_MSG_ID_VFR_HUD);
    QVERIFY(vfr && vfr->selected());
    QCOMPARE(vfr->name(), QStringLiteral("VFR_HUD"));
    QCOMPARE(_fieldValue(vfr, QStringLiteral("airspeed")), QStringLiteral("0"));

    // ATTITUDE sorts first: the selection moves with VFR_HUD to index 1.
    QSignalSpy selected(system, &ZvtMAVLinkSystem::selectedChanged);
    const mavlink_attitude_t attitude{};
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 41));
    QCOMPARE(system->messages()->value<ZvtMAVLinkMessage *>(0)->name(), QStringLiteral("ATTITUDE"));
    // The index changed from 0 to 1 while the selected message stayed the same, and this too is
    // signalled once.
    QCOMPARE(system->selected(), 1);
    QCOMPARE(selected.count(), 1);
    QVERIFY(vfr->selected());
    QVERIFY(!_message(41, MAVLINK_MSG_ID_ATTITUDE)->selected());

    // A second system does not take the active one's place.
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 42));
    QCOMPARE(_inspector->systemNames(), (QStringList{QStringLiteral("Vehicle 41"), QStringLiteral("Vehicle 42")}));
    QCOMPARE(_inspector->activeSystem(), system);
    _inspector->setActiveSystem(42);
    QCOMPARE(int(_inspector->activeSystem()->id()), 42);
    QCOMPARE(active.count(), 2);
    // Choosing the system that is already active gives no second signal.
    _inspector->setActiveSystem(42);
    QCOMPARE(active.count(), 2);
    // An id that is not listed leaves no active system; the previous one does not stay.
    _inspector->setActiveSystem(99);
    QVERIFY(!_inspector->activeSystem());
}

void MAVLinkInspectorControllerTest::componentsOfOneMessage()
{
    const mavlink_attitude_t attitude{};
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 1, 1));
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 1, 191));
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 1, 191));
    ZvtMAVLinkSystem *system = _inspector->findSystem(1);
    QCOMPARE(_inspector->systemNames(), QStringList{QStringLiteral("Vehicle 1")});
    QCOMPARE(system->messages()->count(), 2);
    // The names start with an entry for all components that the plain ids lack, so positions
    // differ by one: component 191 is at index 2 here and at index 1 in compIDs().
    QCOMPARE(system->compIDsStr(), (QStringList{QStringLiteral("Comp All"), QStringLiteral("Comp 1"), QStringLiteral("Comp 191")}));
    QCOMPARE(system->compIDs(), (QList<int>{1, 191}));
    QCOMPARE(_message(1, MAVLINK_MSG_ID_ATTITUDE, 1)->count(), quint64(1));
    QCOMPARE(_message(1, MAVLINK_MSG_ID_ATTITUDE, 191)->count(), quint64(2));
    QCOMPARE(_message(1, MAVLINK_MSG_ID_ATTITUDE, 191)->name(), QStringLiteral("ATTITUDE"));
}

void MAVLinkInspectorControllerTest::arrivalRates()
{
    // The refresh period runs out, on the timer of an inspector made at the short factor.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _inspector = std::make_unique<MAVLinkInspectorController>();
    // Ten messages between two refreshes, three times, then none: the filtered rate in each refresh.
    const mavlink_attitude_t attitude{};
    const mavlink_message_t frame = VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 3);
    // This message creates the entry the spy needs; the nine in the loop make it ten before the
    // first refresh.
    _inspector->_receiveMessage(nullptr, frame);
    ZvtMAVLinkMessage *message = _message(3, MAVLINK_MSG_ID_ATTITUDE);
    QSignalSpy changed(message, &ZvtMAVLinkMessage::actualRateHzChanged);
    for (int i = 1; i < 10; i++) {
        _inspector->_receiveMessage(nullptr, frame);
    }
    // Each refresh keeps a fifth of the old rate and adds four fifths of the new count: 0.8 * 10 =
    // 8, then 0.2 * 8 + 8 = 9.6, then 0.2 * 9.6 + 8 = 9.92. Without messages only the fifth
    // remains: 1.984, then 0.3968.
    const QList<double> expected{8, 9.6, 9.92, 1.984, 0.3968};
    for (int second = 0; second < expected.size(); second++) {
        QVERIFY(changed.wait(ZvtTest::scaledMs(5000)));
        QVERIFY2(qFuzzyCompare(message->actualRateHz(), expected[second]),
                 qPrintable(QStringLiteral("second %1: %2 Hz").arg(second).arg(message->actualRateHz())));
        // Sent only after the first two refreshes, so the last two count nothing. No events are
        // handled inside this loop, so a refresh cannot split a batch.
        for (int i = 0; i < 10 && second < 2; i++) {
            _inspector->_receiveMessage(nullptr, frame);
        }
    }
    QCOMPARE(message->count(), quint64(30));
}

void MAVLinkInspectorControllerTest::fieldTexts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("char") << "c" << "char" << "A";
    QTest::newRow("full char[10]") << "s" << "char" << "0123456789";
    QTest::newRow("uint8") << "u8" << "uint8_t" << "200";
    QTest::newRow("uint16") << "u16" << "uint16_t" << "65535";
    QTest::newRow("uint32") << "u32" << "uint32_t" << "4000000000";
    QTest::newRow("uint64") << "u64" << "uint64_t" << "18446744073709551615";
    QTest::newRow("int8 255") << "s8" << "int8_t" << "-1";
    QTest::newRow("int16") << "s16" << "int16_t" << "-32768";
    QTest::newRow("int32") << "s32" << "int32_t" << "-2000000000";
    QTest::newRow("int64") << "s64" << "int64_t" << "-9000000000000000000";
    // Floating point texts have six significant digits, so 1234567 is rounded and gets an
    // exponent.
    QTest::newRow("float 1234567") << "f" << "float" << "1.23457e+06";
    QTest::newRow("double 0.1") << "d" << "double" << "0.1";
    QTest::newRow("uint8[3]") << "u8_array" << "uint8_t" << "1, 2, 3";
    QTest::newRow("uint16[3] zeros") << "u16_array" << "uint16_t" << "0, 0, 0";
    QTest::newRow("int8[3]") << "s8_array" << "int8_t" << "-1, 0, 127";
    QTest::newRow("int64[3]") << "s64_array" << "int64_t" << "-1, 0, 1";
    // An array shows each element as a single value would be shown, joined by a comma and a space.
    // Its type is the element's, without the length.
    QTest::newRow("float[3]") << "f_array" << "float" << "0.1, 1.23457e+06, -2.5";
}

void MAVLinkInspectorControllerTest::fieldTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QString, text);

    const mavlink_message_t frame = VehicleTest::pack(MAVLINK_MSG_ID_TEST_TYPES, _testTypes(), 5);
    _inspector->_receiveMessage(nullptr, frame);
    ZvtMAVLinkMessage *message = _message(5, MAVLINK_MSG_ID_TEST_TYPES);
    // It is the only message of system 5 and so the selected one; without the selection the texts
    // would be empty.
    QVERIFY(message && message->selected());
    QCOMPARE(_fieldValue(message, field), text);
    for (int i = 0; i < message->fields()->count(); i++) {
        auto *item = message->fields()->value<ZvtMAVLinkMessageField *>(i);
        if (item->name() == field) {
            // Type, label and selectable are compared only for the field of this data row. The two
            // char rows are the ones that expect it not to be selectable.
            QCOMPARE(item->type(), type);
            QCOMPARE(item->label(), QStringLiteral("TEST_TYPES: ") + field);
            QCOMPARE(item->selectable(), type != QStringLiteral("char"));
        }
    }
    // Decoding leaves the stored copy as it came.
    QCOMPARE(QByteArray(_MAV_PAYLOAD(&message->message()), message->message().len),
             QByteArray(_MAV_PAYLOAD(&frame), frame.len));

    // A shorter text ends at its zero byte.
    mavlink_test_types_t types = _testTypes();
    // Three letters, six zero bytes and an x make up the ten bytes. The x lies behind the first
    // zero and must not show.
    memcpy(types.s, "abc\0\0\0\0\0\0x", 10);
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_TEST_TYPES, types, 5));
    QCOMPARE(_fieldValue(message, QStringLiteral("s")), QStringLiteral("abc"));
}

void MAVLinkInspectorControllerTest::systemTime()
{
    mavlink_system_time_t time{};
    // 3723000 ms are 3723 s: one hour, two minutes and three seconds.
    time.time_boot_ms = 3723000;
    // Microseconds since 1970. The text is in UTC and drops the fraction of .123456 s.
    time.time_unix_usec = 1700000000123456ull;
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_SYSTEM_TIME, time, 6));
    ZvtMAVLinkMessage *message = _message(6, MAVLINK_MSG_ID_SYSTEM_TIME);
    QCOMPARE(_fieldValue(message, QStringLiteral("time_boot_ms")), QStringLiteral("01:02:03"));
    QCOMPARE(_fieldValue(message, QStringLiteral("time_unix_usec")), QStringLiteral("2023 11 14 22:13:20"));
}

void MAVLinkInspectorControllerTest::unknownMessage()
{
    mavlink_message_t frame = VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, mavlink_attitude_t{}, 7);
    // Packed as a known message so that the payload is well formed; only the id is then changed to
    // one the MAVLink library has no description for.
    frame.msgid = 0xfffffe;
    QVERIFY(!mavlink_get_message_info_by_id(frame.msgid));
    _inspector->_receiveMessage(nullptr, frame);
    _inspector->_receiveMessage(nullptr, frame);
    ZvtMAVLinkMessage *message = _message(7, frame.msgid);
    QVERIFY(message);
    // Without a description there is no name and there are no fields, but the message is still
    // listed and counted.
    QCOMPARE(message->name(), QString());
    QCOMPARE(message->fields()->count(), 0);
    QCOMPARE(message->count(), quint64(2));
    // Nothing is compared after this: decoding a message without a description just has to return.
    message->update();
}

void MAVLinkInspectorControllerTest::selection()
{
    mavlink_attitude_t attitude{};
    // ATTITUDE comes first and takes the selection, so VFR_HUD, at index 1, arrives unselected.
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 8));
    mavlink_vfr_hud_t hud{};
    hud.groundspeed = 12.5f;
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 8));
    ZvtMAVLinkSystem *system = _inspector->findSystem(8);
    ZvtMAVLinkMessage *vfr = _message(8, MAVLINK_MSG_ID_VFR_HUD);
    // Not selected: not decoded.
    QCOMPARE(_fieldValue(vfr, QStringLiteral("groundspeed")), QString());

    QSignalSpy selected(system, &ZvtMAVLinkSystem::selectedChanged);
    // With two messages the valid indexes are 0 and 1. Others are ignored: no signal, and the
    // selection stays.
    system->setSelected(2);
    system->setSelected(-1);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(system->selected(), 0);
    system->setSelected(1);
    QCOMPARE(selected.count(), 1);
    QVERIFY(vfr->selected());
    QVERIFY(!_message(8, MAVLINK_MSG_ID_ATTITUDE)->selected());
    // Selecting decodes the copy already stored, so the value shows without waiting for another
    // message.
    QCOMPARE(_fieldValue(vfr, QStringLiteral("groundspeed")), QStringLiteral("12.5"));
    hud.groundspeed = 0.1f;
    // While the message stays selected, a new arrival is decoded as it comes in.
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 8));
    QCOMPARE(_fieldValue(vfr, QStringLiteral("groundspeed")), QStringLiteral("0.1"));
}

void MAVLinkInspectorControllerTest::rateChooser()
{
    ZvtSimVehicle sim;
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(sim, {"--sysid", "12", "--rate", "2"});
    QVERIFY(config);
    // Declared after sim, so it runs before sim is destroyed, also when a failed check leaves the
    // test early. The link is closed while the simulated vehicle still exists.
    const auto closeSim = qScopeGuard([&]() {
        config->link()->disconnect();
        LinkManager::instance()->removeConfiguration(config.get());
        QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(12), ZvtTest::scaledMs(10000));
    });
    Vehicle *vehicle = VehicleTest::waitForVehicle(12, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    // The read-back of a rate is a message request: one of the connection sequence's, still unanswered, would
    // refuse it as a duplicate.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(_message(12, MAVLINK_MSG_ID_ATTITUDE), ZvtTest::scaledMs(10000));
    ZvtMAVLinkSystem *system = _inspector->findSystem(12);
    _inspector->setActiveSystem(12);
    // The index is looked up because messages that sort before ATTITUDE may have arrived and moved
    // it.
    system->setSelected(system->messages()->indexOf(_message(12, MAVLINK_MSG_ID_ATTITUDE)));
    ZvtMAVLinkMessage *attitude = _message(12, MAVLINK_MSG_ID_ATTITUDE);
    QVERIFY(attitude->selected());

    // A positive rate becomes an interval in microseconds, 1000000 / 5 = 200000, while -1 and 0
    // are passed on as they are.
    const struct
    {
        int rate;
        double interval;
    } cases[] = {{5, 200000}, {-1, -1}, {0, 0}};
    // The commands are found by what they ask: the vehicle's own start-up requests of other messages, and a late
    // repeat of an earlier case's command, may arrive among them.
    for (const auto &c : cases) {
        // Taken before the rate is set, so that neither command can slip past the searches below.
        const int from = sim.receivedCount();
        _inspector->setMessageInterval(c.rate);
        const auto set = sim.waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
                                            [&c](const ZvtSimVehicle::Message &m) {
                                                return m.number("command") == double(MAV_CMD_SET_MESSAGE_INTERVAL)
                                                       && m.number("param1") == MAVLINK_MSG_ID_ATTITUDE
                                                       && m.number("param2") == c.interval;
                                            },
                                            from);
        QVERIFY2(set, qPrintable(QStringLiteral("no interval %1 set for ATTITUDE").arg(c.interval)));
        // The command goes to the component that sends the selected message, here 1.
        QCOMPARE(set->number("target_component"), 1.0);
        // This search also starts at from, so the order of the two commands is not checked.
        const auto request = sim.waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
                                                [](const ZvtSimVehicle::Message &m) {
                                                    return m.number("command") == double(MAV_CMD_REQUEST_MESSAGE)
                                                           && m.number("param1") == MAVLINK_MSG_ID_MESSAGE_INTERVAL
                                                           && m.number("param2") == MAVLINK_MSG_ID_ATTITUDE;
                                                },
                                                from);
        QVERIFY2(request, "no MESSAGE_INTERVAL of ATTITUDE requested");
        QCOMPARE(request->number("target_component"), 1.0);
        // The vehicle's default rate is the one it was started with.
        const int reported = c.rate == 0 ? 2 : c.rate;
        // The chooser shows what the vehicle reports: 5 and -1 come back unchanged, while 0 comes
        // back as 2, from the --rate option above.
        QTRY_COMPARE_WITH_TIMEOUT(attitude->targetRateHz(), reported, ZvtTest::scaledMs(5000));
    }
}

void MAVLinkInspectorControllerTest::rateChooserNeedsVehicleAndComponent()
{
    VehicleTestPeer peer;
    QVERIFY(peer.isOpen());
    peer.setRefuseCommands(true);
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer, 13);
    QVERIFY(vehicle);
    // Runs before peer is destroyed and waits for vehicle 13 to go, so that later tests do not
    // find it.
    const auto close = qScopeGuard([&]() {
        peer.closeLink();
        QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(13), 10000);
    });
    // A message of component 0 of the vehicle, and one of a system without a vehicle.
    const mavlink_attitude_t attitude{};
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 13, 0));
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 14, 1));
    // Lets commands already on their way arrive, so that they are part of the count taken before.
    QVERIFY(peer.sync());
    const int before = VehicleTest::countCommands(peer.received(), MAV_CMD_SET_MESSAGE_INTERVAL);
    _inspector->setActiveSystem(13);
    ZvtMAVLinkSystem *system = _inspector->activeSystem();
    system->setSelected(system->messages()->indexOf(_message(13, MAVLINK_MSG_ID_ATTITUDE, 0)));
    QCOMPARE(system->selectedMessage()->compId(), 0u);
    // Three calls that must send nothing: a message of component 0, system 14 without a vehicle,
    // and system 15, which is not listed and leaves no active system.
    _inspector->setMessageInterval(5);
    _inspector->setActiveSystem(14);
    _inspector->setMessageInterval(5);
    _inspector->setActiveSystem(15);
    _inspector->setMessageInterval(5);
    // The test is for something that does not arrive. Without this sync a wrongly sent command
    // could still be under way when the count is compared.
    QVERIFY(peer.sync());
    QCOMPARE(VehicleTest::countCommands(peer.received(), MAV_CMD_SET_MESSAGE_INTERVAL), before);
}

void MAVLinkInspectorControllerTest::vehicleAddedAndRemoved()
{
    // Messages of system 16 come before its vehicle: its arrival empties the list, and the selection starts
    // again with the first message that comes after.
    const mavlink_attitude_t attitude{};
    const mavlink_vfr_hud_t hud{};
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 16));
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 16));
    ZvtMAVLinkSystem *system = _inspector->findSystem(16);
    // Moves the selection off index 0, so that an index kept by mistake when the list is emptied
    // would show in the checks below.
    system->setSelected(1);
    QCOMPARE(_inspector->activeSystem(), system);

    VehicleTestPeer peer;
    QVERIFY(peer.isOpen());
    peer.setRefuseCommands(true);
    QSignalSpy systems(_inspector.get(), &MAVLinkInspectorController::systemsChanged);
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer, 16);
    QVERIFY(vehicle);
    QVERIFY(systems.count() >= 1);
    // The system object itself is kept; only its messages were dropped.
    QCOMPARE(_inspector->findSystem(16), system);
    QTRY_VERIFY_WITH_TIMEOUT(!system->messages()->isEmpty(), ZvtTest::scaledMs(5000));
    // The selection points at the one message that has the selected flag.
    QVERIFY(system->selectedMessage() && system->selectedMessage()->selected());
    // Counted over the whole list, as a flag left on a second message would not show through
    // selectedMessage().
    int flagged = 0;
    for (QObject *object : system->messages()->objectList()) {
        flagged += static_cast<ZvtMAVLinkMessage *>(object)->selected() ? 1 : 0;
    }
    QCOMPARE(flagged, 1);
    QCOMPARE(system->compIDsStr(), (QStringList{QStringLiteral("Comp All"), QStringLiteral("Comp 1")}));

    // The rates the vehicle reports reach the system that was there before it.
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 16));
    QTRY_VERIFY_WITH_TIMEOUT(_message(16, MAVLINK_MSG_ID_ATTITUDE), ZvtTest::scaledMs(5000));
    mavlink_message_interval_t interval{};
    interval.message_id = MAVLINK_MSG_ID_ATTITUDE;
    // An interval of 100000 microseconds is 1000000 / 100000 = 10 messages per second.
    interval.interval_us = 100000;
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_MESSAGE_INTERVAL, interval, 16));
    QTRY_COMPARE_WITH_TIMEOUT(_message(16, MAVLINK_MSG_ID_ATTITUDE)->targetRateHz(), 10, ZvtTest::scaledMs(5000));

    // The vehicle goes: so does its system, and it is no longer the active one.
    _inspector->setActiveSystem(16);
    QCOMPARE(_inspector->activeSystem(), system);
    QSignalSpy active(_inspector.get(), &MAVLinkInspectorController::activeSystemChanged);
    // Becomes null when the system is destroyed. The plain pointer must not be used once the link
    // is closed.
    QPointer<ZvtMAVLinkSystem> gone = system;
    peer.closeLink();
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(16), 10000);
    QVERIFY(!_inspector->findSystem(16));
    QVERIFY(!_inspector->activeSystem());
    QVERIFY(active.count() >= 1);
    QVERIFY(!_inspector->systemNames().contains(QStringLiteral("Vehicle 16")));
    // The system leaves the list first and may be deleted a little later, so this check waits.
    QTRY_VERIFY(gone.isNull());
}

void MAVLinkInspectorControllerTest::replayedFlight()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The recorded flight, frame by frame: every kind of message after the vehicle appeared, counted.
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog");
    QMap<uint32_t, quint64> counts;
    bool vehicleSeen = false;
    for (const mavlink_message_t &frame : ZvtTest::tlogFrames(path)) {
        // The inspector's list of the vehicle's system starts afresh when the vehicle is made.
        if (frame.msgid == MAVLINK_MSG_ID_HEARTBEAT && !vehicleSeen) {
            vehicleSeen = true;
            // Drops what was counted before the first heartbeat; that heartbeat is then counted as
            // the first message.
            counts.clear();
        }
        counts[frame.msgid]++;
    }
    // Without a heartbeat the counts would never have been cleared, and the comparison with the
    // inspector would mean nothing.
    QVERIFY(vehicleSeen);

    // A replay needs the vehicles of the tests before it gone.
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->activeVehicle(), 10000);
    LogReplayLink *replay = LinkManager::instance()->startLogReplay(path);
    QVERIFY(replay);
    replay->setPlaybackSpeed(100);
    QSignalSpy atEnd(replay, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(ZvtTest::scaledMs(15000)));
    ZvtMAVLinkSystem *system = _inspector->findSystem(1);
    QVERIFY(system);
    QCOMPARE(_inspector->systemNames(), QStringList{QStringLiteral("Vehicle 1")});
    // The last frames may still be on their way when the end is signalled, so the count is polled.
    // An entry that is not there yet counts as 0.
    QTRY_COMPARE_WITH_TIMEOUT(_message(1, MAVLINK_MSG_ID_ATTITUDE) ? _message(1, MAVLINK_MSG_ID_ATTITUDE)->count() : 0,
                              counts.value(MAVLINK_MSG_ID_ATTITUDE), 5000);
    QMap<uint32_t, quint64> listed;
    QString previous;
    for (QObject *object : system->messages()->objectList()) {
        auto *message = static_cast<ZvtMAVLinkMessage *>(object);
        // Keyed by message id alone, which is enough because the flight has one component, as the
        // check of compIDsStr() below confirms. With two, one count would overwrite the other.
        listed[message->id()] = message->count();
        QVERIFY2(previous <= message->name(), qPrintable(previous + " before " + message->name()));
        previous = message->name();
    }
    QCOMPARE(listed, counts);
    QCOMPARE(system->compIDsStr(), (QStringList{QStringLiteral("Comp All"), QStringLiteral("Comp 1")}));
    ZvtMAVLinkMessage *time = _message(1, MAVLINK_MSG_ID_SYSTEM_TIME);
    // SYSTEM_TIME has to be selected before its texts can be read. The recorded time is not fixed
    // here, only its form.
    system->setSelected(system->messages()->indexOf(time));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(_fieldValue(time, "time_boot_ms")).hasMatch());

    LinkManager::instance()->closeLogReplay(replay);
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(1), 10000);
    QVERIFY(!_inspector->findSystem(1));
}

void MAVLinkInspectorControllerTest::mutatedMessagesStayInBounds()
{
    // Mutated frames straight into the inspector: any id, any length, any bytes. Every kind is decoded and
    // its stored copy stays as it came; bytes past the length read as zeros.
    mavlink_message_t seedFrame = VehicleTest::pack(MAVLINK_MSG_ID_TEST_TYPES, _testTypes(), 20);
    // The seed is the message structure as it lies in memory, not the bytes on the wire, so
    // mutations also reach the ids and the length.
    QByteArray seed(reinterpret_cast<const char *>(&seedFrame), sizeof(seedFrame));
    ZvtTest::BadInputRunner runner(QStringLiteral("inspector"));
    const QString failure = runner.runMutations(seed, 3000, 66, [this](const QByteArray &input, bool &accepted) {
        mavlink_message_t frame{};
        // An input may be shorter or longer than the structure: at most its size is copied, and
        // whatever is not covered stays zero.
        memcpy(&frame, input.constData(), size_t(qMin(input.size(), qsizetype(sizeof(frame)))));
        frame.len = qMin<uint8_t>(frame.len, MAVLINK_MAX_PAYLOAD_LEN);
        const mavlink_message_t copy = frame;
        _inspector->_receiveMessage(nullptr, frame);
        // Looked up by the mutated ids: even an id without a description has to be listed.
        ZvtMAVLinkMessage *message = _message(frame.sysid, frame.msgid, frame.compid);
        if (!message) {
            return QStringLiteral("not listed");
        }
        // Called directly because arrival decodes only the selected message, and most inputs need
        // not be that one.
        message->update();
        // An earlier input may have had the same ids. The entry must now hold this frame,
        // unchanged by the decoding.
        if (memcmp(&message->message(), &copy, sizeof(copy)) != 0) {
            return QStringLiteral("the stored copy changed");
        }
        accepted = true;
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

ZVT_VEHICLE_TEST_MAIN(MAVLinkInspectorControllerTest)
#include "MAVLinkInspectorControllerTest.moc"
