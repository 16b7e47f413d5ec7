// The pre-flight check actions of the checklist plug-in against the simulated vehicle over UDP on 127.0.0.1: the
// airspeed zeroing with the vehicle's acknowledgements (its --command policies), the blowing test on the streamed
// airspeed, the control-surface test's mode switches, the motor sequence command, the prototype lists and the
// checklist settings rule. What the station sent is read from the vehicle's record.
#include "AppSettings.h"
#include "Fact.h"
#include "PrecheckAirspeedAction.h"
#include "PrecheckFlightModeAction.h"
#include "PrecheckList.h"
#include "ParameterManager.h"
#include "LinkInterface.h"
#include "PrecheckMotorAction.h"
#include "PrecheckRadioAction.h"
#include "PrecheckRudderAction.h"
#include "PrecheckSafeAction.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

namespace {

// The main window's critical vehicle messages, as the core plug-in would show them.
class CriticalMessages : public ZvtVehicleHooks
{
public:
    // Appends instead of replacing, so a test compares the whole list and notices a message shown
    // twice as well as one that is missing.
    void showCriticalVehicleMessage(const QString &message) override { messages.append(message); }
    QStringList messages;
};

} // namespace

// One plug-in and one message recorder serve the whole run, while each test connects its own
// simulated vehicle with the options it needs. Qt Test runs init() and cleanup() around each data
// row too, so a row never inherits the vehicle or the messages of the row before it.
class PrecheckActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void productValues();
    void prototypeLists();
    void cloneIsFresh();
    void checklistSettings();
    void clearAirspeed_data();
    void clearAirspeed();
    void clearAirspeedIgnoresOtherAcks();
    void airspeedTest();
    void rudder_data();
    void rudder();
    void rudderVehicleGoneWhileSwitching();
    void rudderCheckGoneWhileSwitching();
    void motorTestAll_data();
    void motorTestAll();

private:
    // Callers wrap the result in QVERIFY, so a failed connection ends the test before _fx.vehicle
    // or _fx.sim is used.
    Vehicle *_connect(const QStringList &options) { return _fx.connect(options, 30000); }
    /// The COMMAND_LONGs with this command the vehicle received since the mark.
    QList<ZvtSimVehicle::Message> _commands(int command, int from = 0) const;

    SimVehicleFixture _fx;
    // Child of the test object, which deletes it. The lists it hands out are only read here.
    PrecheckList *_plugin = nullptr;
    // The hook keeps a pointer to this member, so cleanupTestCase() takes the hook away before the
    // member goes.
    CriticalMessages _critical;
};

void PrecheckActionsTest::initTestCase()
{
    // Installed before the first vehicle is connected, so no critical message can come before the
    // recorder is in place.
    ZvtVehicleHooks::setInstance(&_critical);
    _plugin = new PrecheckList(this);
}

void PrecheckActionsTest::cleanupTestCase()
{
    ZvtVehicleHooks::setInstance(nullptr);
}

void PrecheckActionsTest::init()
{
    // clearAirspeed() compares the complete list with the expected one, so messages left from an
    // earlier row would make it fail.
    _critical.messages.clear();
}

void PrecheckActionsTest::cleanup()
{
    // Also runs after tests that connect nothing, such as productValues(), so close() has to
    // succeed without a connection as well.
    QVERIFY(_fx.close());
}

// Synchronises with the simulator first, so that commands sent just before the call are already in
// its record. The start index is a receivedCount() taken earlier: with a mark of 12 and 15
// messages recorded, entries 12, 13 and 14 are searched. The result of the synchronisation is
// dropped, so a failed one shows up only as commands not found.
QList<ZvtSimVehicle::Message> PrecheckActionsTest::_commands(int command, int from) const
{
    (void)VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle);
    QList<ZvtSimVehicle::Message> found;
    for (int i = from; i < _fx.sim->receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = _fx.sim->received().at(i);
        if (m.name == QLatin1String("COMMAND_LONG") && int(m.number(QStringLiteral("command"))) == command) {
            found.append(m);
        }
    }
    return found;
}

void PrecheckActionsTest::productValues()
{
    // Pins the values that the other tests build on: their deadlines come from resetTimeoutMs, and
    // the pass tests count on 20.0 as the default. The three mode values multiply to 4 × 10 × 100
    // ms = 4000 ms.
    QCOMPARE(PrecheckAirspeedAction::resetTimeoutMs, 5000);
    QCOMPARE(PrecheckAirspeedAction::defaultPassValue, 20.0);
    QCOMPARE(PrecheckRudderAction::modeAttempts, 4);
    QCOMPARE(PrecheckRudderAction::modePolls, 10);
    QCOMPARE(PrecheckRudderAction::modePollMs, 100);
    QCOMPARE(_plugin->pluginName(), QStringLiteral("PrecheckList"));
    QCOMPARE(_plugin->displayName(), QStringLiteral("预检查清单"));
    QCOMPARE(_plugin->description(), QStringLiteral("提供飞行前预检查清单功能"));
    // Without an engine the registration has to report failure instead of using the null pointer.
    QVERIFY(!_plugin->registerQmlTypes(nullptr, QString(), 1, 0, QString()));
}

void PrecheckActionsTest::prototypeLists()
{
    // Flattens each action into one "name|manual text|page" string and adds an extra row for each
    // thing that is wrong. One comparison of string lists then covers order, texts, pages and
    // parents, and a mismatch names its cause.
    const auto rows = [](QmlObjectListModel *list) {
        QStringList out;
        for (int i = 0; i < list->count(); i++) {
            auto *action = qobject_cast<PrecheckAction *>(list->get(i));
            out << QStringLiteral("%1|%2|%3").arg(action->name(), action->manualText(),
                                                 action->actionURL().section(QLatin1Char('/'), -1));
            // Dropping the first three characters turns "qrc:/Plugins/..." into ":/Plugins/...",
            // the form in which QFile opens Qt resources. A page left out of the resource file is
            // found here and not first when the user opens it.
            if (!QFile::exists(action->actionURL().mid(3))) {
                out << QStringLiteral("missing page ") + action->actionURL();
            }
            if (action->parent() != list->parent()) {
                out << QStringLiteral("not the plug-in's child");
            }
        }
        return out;
    };
    const QString airspeed = "Airspeed Indicator check|Click Start to perform the airspeed indicator check|MrvAirspeedMeterTest.qml";
    const QString rudder = "Rudder Test|Click to check the control rudder status|MrvRudderTest.qml";
    const QString motor = "Motor Test|Click to test the propellers and motors.|MrvMotorTest.qml";
    const QString radio = "Radio Control Confirmation|Click to confirm the radio control mode|MrvRadioConfirm.qml";
    const QString safe = "Fault Protection|Click to enter fault protection settings confirmation|MrvSafeProtection.qml";
    const QString mode = "Flight Mode|Tap to select Flight Mode|MrvFlightModeSelector.qml";
    // The order is part of the check, and the index look-ups below rely on it. The fixed-wing list
    // is the common list with the airspeed and rudder checks put in front.
    QCOMPARE(rows(_plugin->fixedWingActionList()), (QStringList{airspeed, rudder, motor, radio, safe, mode}));
    QCOMPARE(rows(_plugin->commonActionList()), (QStringList{motor, radio, safe, mode}));
    // The rows compare only texts, so the class of an entry is checked separately at one position
    // in each list.
    QVERIFY(qobject_cast<PrecheckAirspeedAction *>(_plugin->fixedWingActionList()->get(0)));
    QVERIFY(qobject_cast<PrecheckFlightModeAction *>(_plugin->commonActionList()->get(3)));
    // rows() keeps only the last part of the address, so the full path is compared once here.
    QCOMPARE(qobject_cast<PrecheckAction *>(_plugin->fixedWingActionList()->get(0))->actionURL(),
             QStringLiteral("qrc:/Plugins/PrecheckList/qml/PopupCheckLists/MrvAirspeedMeterTest.qml"));
    QCOMPARE(qobject_cast<PrecheckRudderAction *>(_plugin->fixedWingActionList()->get(1))->currentTips(),
             QStringLiteral("Click the \u201cStart\u201d button to check the control rudder."));

    QSignalSpy hide(_plugin, &PrecheckList::hidePlanCompleteDialogChanged);
    QVERIFY(!_plugin->hidePlanCompleteDialog());
    // Setting true twice must signal once: true, true, false gives two signals, not three.
    _plugin->setHidePlanCompleteDialog(true);
    _plugin->setHidePlanCompleteDialog(true);
    _plugin->setHidePlanCompleteDialog(false);
    QCOMPARE(hide.size(), 2);
}

void PrecheckActionsTest::cloneIsFresh()
{
    // The policy "241=failed" makes the vehicle refuse the calibration command, so the source ends
    // in a state that is clearly not the initial one.
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--command", "241=failed"}));
    PrecheckAirspeedAction source;
    source.setVehicle(_fx.vehicle);
    // Differs from the default of 20.0, so a clone that copied the value would be noticed.
    source.setAirspeedPassValue(12.5);
    source.clearAirspeed();
    // Clones only after the failure has arrived. By then the source differs from a new action in
    // status, pass value and vehicle, and the copy must show none of the three.
    QTRY_COMPARE_WITH_TIMEOUT(source.status(), PrecheckAirspeedAction::AirspeedClearErrorStatus, ZvtTest::scaledMs(5000));
    QObject parent;
    PrecheckAction *copy = source.clone(&parent);
    auto *airspeed = qobject_cast<PrecheckAirspeedAction *>(copy);
    QVERIFY(airspeed);
    // A clone made with a parent belongs to that parent, so this test does not delete it.
    QCOMPARE(airspeed->parent(), &parent);
    QCOMPARE(airspeed->status(), PrecheckAirspeedAction::NoneStatus);
    QCOMPARE(airspeed->airspeedPassValue(), 20.0);
    QVERIFY(!airspeed->vehicle());
    // Without a parent the caller owns the clone, hence the unique_ptr. The source is a temporary
    // that is gone at the end of this statement, so the clone must not depend on it afterwards.
    std::unique_ptr<PrecheckAction> orphan(PrecheckRudderAction().clone());
    QVERIFY(qobject_cast<PrecheckRudderAction *>(orphan.get()));
    QVERIFY(!orphan->parent());
    std::unique_ptr<PrecheckAction> safe(PrecheckSafeAction().clone());
    QVERIFY(qobject_cast<PrecheckSafeAction *>(safe.get()));
}

void PrecheckActionsTest::checklistSettings()
{
    AppSettings *app = SettingsManager::instance()->appSettings();
    // Starts from a pair that breaks the rule, with the checklist used but not enforced.
    // initialize() must put that right at once, not only when the setting changes next.
    app->useChecklist()->setRawValue(true);
    app->enforceChecklist()->setRawValue(false);
    PrecheckList plugin;
    QVERIFY(plugin.initialize());
    QCOMPARE(app->enforceChecklist()->rawValue().toBool(), true);
    // From here on the enforce setting has to follow the use setting in both directions while the
    // plug-in is initialised.
    app->useChecklist()->setRawValue(false);
    QCOMPARE(app->enforceChecklist()->rawValue().toBool(), false);
    app->useChecklist()->setRawValue(true);
    QCOMPARE(app->enforceChecklist()->rawValue().toBool(), true);
    plugin.cleanup();
    // Leaves the checklist switched off for the tests that follow.
    app->useChecklist()->setRawValue(false);
}

void PrecheckActionsTest::clearAirspeed_data()
{
    QTest::addColumn<QString>("autopilot");
    // The part after "241=" in the simulator's --command option.
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("critical");
    QTest::addColumn<bool>("waitTimeout"); // the status holds after the reset time-out

    QTest::newRow("ArduPilot accepted") << "ardupilot" << "accepted" << int(PrecheckAirspeedAction::AirspeedClearedStatus)
                                        << QStringList() << false;
    QTest::newRow("PX4 accepted") << "px4" << "accepted" << int(PrecheckAirspeedAction::AirspeedClearedStatus)
                                  << QStringList() << false;
    // Denied and failed are different MAVLink results, but both must lead to the same status and
    // the same message.
    QTest::newRow("denied") << "ardupilot" << "denied" << int(PrecheckAirspeedAction::AirspeedClearErrorStatus)
                            << QStringList{"Airspeed reset failed"} << false;
    QTest::newRow("failed") << "px4" << "failed" << int(PrecheckAirspeedAction::AirspeedClearErrorStatus)
                            << QStringList{"Airspeed reset failed"} << false;
    // With no acknowledgement at all, only the action's own time-out can end the clearing, and it
    // has a message of its own.
    QTest::newRow("no answer") << "ardupilot" << "drop=1" << int(PrecheckAirspeedAction::AirspeedClearErrorStatus)
                               << QStringList{"Airspeed Reset Timeout"} << false;
    // In progress stops the time-out; the check waits for the final answer.
    QTest::newRow("in progress, then nothing") << "ardupilot" << "never,progress=1"
                                               << int(PrecheckAirspeedAction::AirspeedClearingStatus) << QStringList()
                                               << true;
    // The status is checked after the reset time-out has passed, so a time-out that kept running
    // beside the progress report would show here as an error.
    QTest::newRow("in progress, then accepted") << "px4" << "accepted,progress=1,delay=300"
                                                << int(PrecheckAirspeedAction::AirspeedClearedStatus) << QStringList()
                                                << true;
}

void PrecheckActionsTest::clearAirspeed()
{
    QFETCH(QString, autopilot);
    QFETCH(QString, policy);
    QFETCH(int, status);
    QFETCH(QStringList, critical);
    QFETCH(bool, waitTimeout);

    QVERIFY(_connect({"--rate", "0", "--autopilot", autopilot, "--type", "fixedwing", "--command", "241=" + policy}));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Taken after the synchronisation, so whatever the station sent while connecting lies before
    // the mark and is not counted.
    const int mark = _fx.sim->receivedCount();
    PrecheckAirspeedAction action;
    action.setVehicle(_fx.vehicle);
    std::optional<ScopedTimerScale> shorter;
    // Only the time-out row shortens the timers, because it has to sit the time-out out. In the
    // other rows a shorter time-out would leave less time for the answer. The optional keeps the
    // shorter scale in force until the function ends.
    if (critical.contains(QStringLiteral("Airspeed Reset Timeout"))) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    action.clearAirspeed();
    // Compared straight after the call, so clearAirspeed() must set the status itself and not
    // leave it to the acknowledgement.
    QCOMPARE(action.status(), PrecheckAirspeedAction::AirspeedClearingStatus);
    // A second request while one runs sends nothing.
    action.clearAirspeed();
    if (waitTimeout) {
        // Waits a little beyond the reset time-out, so the comparison below shows a status that
        // outlived it and not one about to change.
        QTest::qWait(VehicleTest::protocolDeadline(PrecheckAirspeedAction::resetTimeoutMs, 200));
    }
    // The deadline is derived from the product's time-out, because the row without an answer
    // reaches its status only after that time.
    QTRY_COMPARE_WITH_TIMEOUT(int(action.status()), status,
                              VehicleTest::protocolDeadline(PrecheckAirspeedAction::resetTimeoutMs));
    const QList<ZvtSimVehicle::Message> sent = _commands(MAV_CMD_PREFLIGHT_CALIBRATION, mark);
    // Proves two things: the second clearAirspeed() sent nothing, and no row repeats the command,
    // not even the one whose command gets no answer.
    QCOMPARE(sent.size(), 1);
    const bool apm = autopilot == QLatin1String("ardupilot");
    // The autopilots take the airspeed request in different parameters: ArduPilot gets param3 = 1
    // and param6 = 0, PX4 gets param3 = 0 and param6 = 1. A stray value elsewhere in this command
    // could ask for another calibration, so the remaining parameters must be zero.
    QCOMPARE(sent.first().number("param3"), apm ? 1.0 : 0.0);
    QCOMPARE(sent.first().number("param6"), apm ? 0.0 : 1.0);
    for (const char *other : {"param1", "param2", "param4", "param5", "param7"}) {
        QCOMPARE(sent.first().number(QString::fromLatin1(other)), 0.0);
    }
    QCOMPARE(int(sent.first().number("confirmation")), 0);
    // For accepted and in-progress rows the expected list is empty, so a message shown without
    // need fails too.
    QCOMPARE(_critical.messages, critical);
}

void PrecheckActionsTest::clearAirspeedIgnoresOtherAcks()
{
    // The simulator never answers command 241 by itself here, so the acknowledgements sent by hand
    // below are the only ones the action can see.
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--command", "241=never"}));
    PrecheckAirspeedAction action;
    action.setVehicle(_fx.vehicle);
    // Not clearing: a calibration acknowledgement changes nothing.
    QVERIFY(_fx.sim->send("COMMAND_ACK", {{"command", 241}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    // The test expects no change, so it must first make sure that the station has handled the
    // message. Without this step the check would pass simply because the acknowledgement had not
    // arrived.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(action.status(), PrecheckAirspeedAction::NoneStatus);
    action.clearAirspeed();
    // Another command's acknowledgement changes nothing.
    QVERIFY(_fx.sim->send("COMMAND_ACK", {{"command", 400}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle));
    // Still clearing, although the acknowledgement for command 400 reported success.
    QCOMPARE(action.status(), PrecheckAirspeedAction::AirspeedClearingStatus);
    // A truncated MAVLink 2 payload: result 0 cut off, reads as accepted.
    QVERIFY(_fx.sim->send("COMMAND_ACK", {{"command", 241}, {"result", 0}, {"target_system", 0}, {"target_component", 0}}));
    // This result can come only from the acknowledgement sent just above, as the two before it
    // left the status alone.
    QTRY_COMPARE_WITH_TIMEOUT(action.status(), PrecheckAirspeedAction::AirspeedClearedStatus, ZvtTest::scaledMs(5000));
    QVERIFY(_critical.messages.isEmpty());
}

void PrecheckActionsTest::airspeedTest()
{
    // Streams VFR_HUD, the MAVLink message that carries the airspeed, so a changed simulator state
    // reaches the vehicle without a request.
    QVERIFY(_connect({"--rate", "20", "--telemetry", "VFR_HUD", "--autopilot", "ardupilot", "--type", "fixedwing"}));
    // Without a vehicle the test ends at once.
    PrecheckAirspeedAction unbound;
    unbound.airspeedTest();
    QCOMPARE(unbound.status(), PrecheckAirspeedAction::AirspeedTestErrorStatus);

    PrecheckAirspeedAction action;
    action.setVehicle(_fx.vehicle);
    QSignalSpy passed(&action, &PrecheckAction::passed);
    QSignalSpy passValue(&action, &PrecheckAirspeedAction::airspeedPassValueChanged);
    // Equal to the default value, so no change signal may follow.
    action.setAirspeedPassValue(20.0);
    QCOMPARE(passValue.size(), 0);
    action.airspeedTest();
    // The second call comes while the test runs. If it subscribed again, the pass below could be
    // signalled twice.
    action.airspeedTest();
    QCOMPARE(action.status(), PrecheckAirspeedAction::AirspeedTestingStatus);
    QVERIFY(_fx.sim->setState({{"airspeed", 19.5}}));
    // Waits until the vehicle itself holds 19.5, just below the limit of 20.0, so the missing pass
    // below is not merely a late value.
    QTRY_COMPARE_WITH_TIMEOUT(_fx.vehicle->airSpeed()->rawValue().toDouble(), 19.5, ZvtTest::scaledMs(5000));
    QCOMPARE(passed.size(), 0);
    // The pass value counts as reached.
    QVERIFY(_fx.sim->setState({{"airspeed", 20.0}}));
    QTRY_COMPARE_WITH_TIMEOUT(passed.size(), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(action.status(), PrecheckAirspeedAction::AirspeedTestDoneStatus);
    // The test is done by now, so a higher airspeed must not signal a second pass.
    QVERIFY(_fx.sim->setState({{"airspeed", 25.0}}));
    QTRY_COMPARE_WITH_TIMEOUT(_fx.vehicle->airSpeed()->rawValue().toDouble(), 25.0, ZvtTest::scaledMs(5000));
    QCOMPARE(passed.size(), 1);

    // A new vehicle drops the subscriptions: the old vehicle's airspeed no longer counts.
    action.setVehicle(nullptr);
    action.airspeedTest();
    QCOMPARE(action.status(), PrecheckAirspeedAction::AirspeedTestErrorStatus);
}

void PrecheckActionsTest::rudder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("startFirst");
    // What start() returns, read only in rows that call it.
    QTest::addColumn<bool>("started");
    QTest::addColumn<QList<bool>>("nexts");   // what each next() returns
    QTest::addColumn<int>("passes");
    // The flight mode at the end of the row. An empty text means the mode is not compared.
    QTest::addColumn<QString>("modeAfter");

    // Custom mode 10 is Auto on ArduPlane, so a mode the check did not change is easy to tell from
    // Manual and FBW A.
    const QStringList plane{"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--custom-mode", "10"};
    QTest::newRow("ArduPlane: Manual, FBW A, passed")
        << plane << true << true << QList<bool>{true, true} << 1 << "FBW A";
    // next() answers true although nothing is running, so its result does not tell that a step was
    // taken. The unchanged mode and the missing pass do.
    QTest::newRow("ArduPlane: next before start does nothing")
        << plane << false << false << QList<bool>{true, true} << 0 << "Auto";
    QTest::newRow("ArduPlane ignoring mode changes")
        << (QStringList(plane) << "--ignore-set-mode") << true << false << QList<bool>{true} << 0 << "Auto";
    QTest::newRow("QuadPlane") << (QStringList(plane) << "--param" << "Q_ENABLE=1:INT8") << true << true
                               << QList<bool>{true, true} << 1 << "FBW A";
    // One next() without start() is enough here: it returns true and signals the pass.
    QTest::newRow("PX4 VTOL passes at once, not started")
        << QStringList{"--rate", "0", "--autopilot", "px4", "--type", "vtol"} << false << false << QList<bool>{true}
        << 1 << "";
    // For a multicopter both start() and next() return false, unlike the plane that has not been
    // started.
    QTest::newRow("ArduCopter: no test")
        << QStringList{"--rate", "0", "--autopilot", "ardupilot", "--type", "quadrotor"} << true << false
        << QList<bool>{false} << 0 << "";
}

void PrecheckActionsTest::rudder()
{
    QFETCH(QStringList, options);
    QFETCH(bool, startFirst);
    QFETCH(bool, started);
    QFETCH(QList<bool>, nexts);
    QFETCH(int, passes);
    QFETCH(QString, modeAfter);

    QVERIFY(_connect(options));
    PrecheckRudderAction action;
    // Before a vehicle is set, both calls must refuse and leave the action usable for the rest of
    // the row.
    QVERIFY(!action.start());
    QVERIFY(!action.next());
    action.setVehicle(_fx.vehicle);
    QSignalSpy passed(&action, &PrecheckAction::passed);
    const QString initialTips = action.currentTips();
    // A vehicle that keeps its mode: the switch's attempts run out.
    std::optional<ScopedTimerScale> shorter;
    if (options.contains(QStringLiteral("--ignore-set-mode"))) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    if (startFirst) {
        QCOMPARE(action.start(), started);
        QCOMPARE(action.step(), started ? 1 : 0);
        // The tips change exactly when the test has started, so a failed start leaves the opening
        // text in place.
        QCOMPARE(action.currentTips() != initialTips, started);
        if (started) {
            // Compared without another wait, so start() may return only once the vehicle reports
            // the new mode.
            QCOMPARE(_fx.vehicle->flightMode(), QStringLiteral("Manual"));
            QCOMPARE(action.currentTips(), QStringLiteral("Please move the control stick to check whether the control "
                                                          "surfaces respond correctly to the control stick\u2019s direction."));
        }
    }
    for (bool expected : nexts) {
        QCOMPARE(action.next(), expected);
    }
    QCOMPARE(passed.size(), passes);
    if (!modeAfter.isEmpty()) {
        QCOMPARE(_fx.vehicle->flightMode(), modeAfter);
    }
    if (modeAfter == QLatin1String("FBW A")) {
        QCOMPARE(action.currentTips(), QStringLiteral("Please swing the drone to simulate flight conditions and check "
                                                      "whether the control rudder can correct the drone\u2019s swinging "
                                                      "motion with the proper attitude."));
    }
}

void PrecheckActionsTest::rudderVehicleGoneWhileSwitching()
{
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--custom-mode", "10",
                      "--ignore-set-mode"}));
    PrecheckRudderAction action;
    // Becomes null when the vehicle is destroyed, which shows below that the removal really
    // happened during start().
    action.setVehicle(_fx.vehicle);
    // The link goes while the check waits for the mode: the vehicle is removed meanwhile.
    QPointer<Vehicle> vehicle(_fx.vehicle);
    LinkInterface *link = _fx.config->link();
    QVERIFY(link);
    // Fires inside start(), which keeps waiting because this vehicle ignores mode changes. With
    // the link as context object, the timer is dropped if the link goes first.
    QTimer::singleShot(ZvtTest::scaledMs(50), link, [link]() { link->disconnect(); });
    // start() must notice on its way out that the vehicle is gone, return false and leave the step
    // at 0.
    QVERIFY(!action.start());
    QVERIFY(!vehicle);
    QCOMPARE(action.step(), 0);
    QVERIFY(!action.vehicle());
    QVERIFY(!action.next());
    // The fixture still holds the address of the removed vehicle, so it is cleared before
    // cleanup() closes the connection.
    _fx.vehicle = nullptr;
}

void PrecheckActionsTest::rudderCheckGoneWhileSwitching()
{
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--custom-mode", "10",
                      "--ignore-set-mode"}));
    // The page closes while its check waits: the check goes, the wait ends without touching it.
    auto *action = new PrecheckRudderAction();
    action->setVehicle(_fx.vehicle);
    QPointer<PrecheckRudderAction> guard(action);
    // Deletes the action while its own start() is still on the call stack. After its wait, start()
    // therefore must not read a member before it knows that the object still exists.
    QTimer::singleShot(ZvtTest::scaledMs(100), this, [action]() { delete action; });
    // Only the returned value is used here, as the pointer is no longer valid once start() is
    // back. The guard confirms the deletion.
    QVERIFY(!action->start());
    QVERIFY(!guard);
}

void PrecheckActionsTest::motorTestAll_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("numOfMotors");
    QTest::addColumn<int>("result");
    // Without a given count and without one known for the type, the result is 0 and no command
    // goes out.
    QTest::newRow("plane, count unknown") << "fixedwing" << -1 << 0;
    QTest::newRow("plane, three given") << "fixedwing" << 3 << 3;
    QTest::newRow("quadrotor, its count") << "quadrotor" << -1 << 4;
    // Negative numbers other than -1 also mean that no count was given, so the vehicle's own six
    // motors are used.
    QTest::newRow("hexarotor, its count") << "hexarotor" << -5 << 6;
}

void PrecheckActionsTest::motorTestAll()
{
    QFETCH(QString, type);
    QFETCH(int, numOfMotors);
    QFETCH(int, result);

    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", type}));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    PrecheckMotorAction action;
    QCOMPARE(action.motorTestAll(nullptr, 15, 5, 3), 0);
    QCOMPARE(action.motorTestAll(_fx.vehicle, 15, 5, numOfMotors), result);
    // A result of 0 must also mean that the vehicle was told nothing, so the record is checked as
    // well.
    if (result == 0) {
        QVERIFY(_fx.sim->silence());
        QVERIFY(_commands(MAV_CMD_DO_MOTOR_TEST, mark).isEmpty());
        return;
    }
    // Searches from the mark on and waits, because the command travels over UDP and may arrive
    // after the call has returned.
    const auto sent = _fx.sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == MAV_CMD_DO_MOTOR_TEST;
    }, mark);
    QVERIFY(sent);
    // The given 15 and 5 pass through unchanged, and the fifth parameter repeats the returned
    // motor count: a quadrotor gets 1, 0, 15, 5, 4, 2, 0.
    const QList<double> expected{1, 0, 15, 5, double(result), 2, 0};
    for (int i = 0; i < 7; i++) {
        QCOMPARE(sent->number(QStringLiteral("param%1").arg(i + 1)), expected.at(i));
    }
    QCOMPARE(int(sent->number("target_component")), _fx.vehicle->defaultComponentId());
}

ZVT_VEHICLE_TEST_MAIN(PrecheckActionsTest)
#include "PrecheckActionsTest.moc"
