/*
 * Drives the station's actuator code against one simulated vehicle and checks the commands that
 * reach it. A typical case notes receivedCount() as its starting index, acts on the slider,
 * assignment or action objects, lets the event loop run in a wait, and then examines only commands
 * received from that index on. The connection, the vehicle's parameters and the simulator's
 * scripted answers are shared between cases, so init() and cleanup() reset messages, pending
 * commands and answers, while _restoreMotors() resets the output functions. Command order is
 * judged by timestamps, comparing received commands with the acknowledgements the simulator sent.
 */
#include "ActuatorActions.h"
#include "ActuatorOutputs.h"
#include "ActuatorTesting.h"
#include "ActuatorsTestSupport.h"
#include "MotorAssignment.h"
#include "VehicleGeometryImageProvider.h"
#include "ZvtTestApplication.h"
#include "ScopedTimerScale.h"
#include "ZvtTimerScale.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace ActuatorCommands {

// JSON has no number for NaN, so a stop value can arrive as null or as the text "nan"; both count
// here, in any letter case. The default of 0 makes a value of another type, such as an undefined
// one, read as an ordinary number and not as a stop.
bool isNan(const ZvtSimVehicle::Message &m, const QString &field)
{
    const QJsonValue value = m.fields.value(field);
    return value.isNull() || (value.isString() && value.toString().compare("nan", Qt::CaseInsensitive) == 0)
           || std::isnan(value.toDouble(0));
}

// param5 carries the output function plus 1000, so function 101 arrives as 1101 and 105 as 1105.
// Rounding, unlike truncation, keeps a value slightly below the integer from turning into its
// lower neighbour.
int function(const ZvtSimVehicle::Message &m)
{
    return int(std::lround(m.number("param5")));
}

} // namespace ActuatorCommands

// What the actuator page sends through the vehicle's command queue to the simulated PX4 vehicle: test sliders
// (MAV_CMD_ACTUATOR_TEST), motor identification and assignment, and actuator actions (MAV_CMD_CONFIGURE_ACTUATOR),
// with the vehicle's scripted refusals.
class ActuatorCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void productValues();
    void twoSlidersAlternate();
    void switchOffStopsAll();
    void firstRefusalOnly_data();
    void firstRefusalOnly();
    void assignByClicks();
    void automaticAssignment();
    void assignmentRefused_data();
    void assignmentRefused();
    void refusedSpinAborts();
    void actions();

private:
    void _setParam(const QString &name, const QVariant &value);
    int _param(const QString &name);
    // Scripts how the simulator answers one command number; the setting stays until it is
    // replaced, which cleanup() does for 310 and 311.
    void _setCommand(int command, const QString &behaviour);
    /// Every two neighbouring commands of the list had the vehicle's answer to the first in between.
    bool _inTurn(const QList<ZvtSimVehicle::Message> &commands, int command) const;
    /// A point of the drawn image that hits only this highlighted motor.
    QPointF _clickPoint(int motor);
    void _restoreMotors();

    // Registered by address with three global hook setters, so it has to outlive the connection;
    // cleanupTestCase() clears the pointers before this object goes away.
    ActuatorsSim::StationHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    ActuatorsSim::MetadataTree _tree;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Taken from _vehicle and not deleted here. The cases use it without a null check because
    // initTestCase() verifies it first.
    Actuators *_actuators = nullptr;
};

// The hooks go in before the connection is made, so they are already in place while the vehicle is
// being set up. A failed check here makes Qt Test skip the test functions, which is why they can
// rely on _vehicle and _actuators.
void ActuatorCommandsTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    ZvtVehicleHooks::setInstance(&_hooks);
    SetupHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle;
    _vehicle = ActuatorsSim::connect(*_sim, _tree, _config, ActuatorsSim::readFile(ActuatorsSim::exampleFile()),
                                     ActuatorsSim::vehicleParams(), {"--log-tx"});
    QVERIFY(_vehicle);
    _actuators = qobject_cast<Actuators *>(_vehicle->actuators());
    QVERIFY(_actuators && _actuators->initialized());
}

// Teardown runs in the reverse order of setup: the simulated vehicle is closed while the hooks are
// still installed, and only then are the hook pointers cleared. The null check covers a setup that
// never got as far as creating the simulator.
void ActuatorCommandsTest::cleanupTestCase()
{
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    SetupHooks::setInstance(nullptr);
    ZvtVehicleHooks::setInstance(nullptr);
    FirmwarePluginHooks::setInstance(nullptr);
}

// Several cases compare the complete list of shown messages, so a text left over from the previous
// case would fail them. The cast relies on the application object really being a
// ZvtTestApplication.
void ActuatorCommandsTest::init()
{
    static_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

// Qt Test runs this after a failed case too, so a case may leave a test active, an assignment
// running or a refusal scripted. Activity is ended first because that can itself queue stop
// commands, then the queue drains, and only afterwards are the answers set back to accepted.
void ActuatorCommandsTest::cleanup()
{
    _actuators->actuatorTest()->setActive(false);
    if (_actuators->motorAssignmentActive()) {
        _actuators->abortMotorAssignment();
    }
    // A command still queued would make the next case's first one a duplicate.
    QVERIFY(QTest::qWaitFor(
        [this] {
            return !_vehicle->isMavCommandPending(1, MAV_CMD_ACTUATOR_TEST)
                   && !_vehicle->isMavCommandPending(1, MAV_CMD_CONFIGURE_ACTUATOR);
        },
        ZvtTest::scaledMs(5000)));
    _setCommand(310, "accepted");
    _setCommand(311, "accepted");
}

// The parameter is looked up by name and dereferenced at once, so the name must exist on the
// simulated vehicle.
void ActuatorCommandsTest::_setParam(const QString &name, const QVariant &value)
{
    _vehicle->parameterManager()->getParameter(-1, name)->setRawValue(value);
}

// Reads the value held by the station's parameter manager, not the simulator's copy. A case that
// needs proof of the write has to look for the PARAM_SET message as well.
int ActuatorCommandsTest::_param(const QString &name)
{
    return _vehicle->parameterManager()->getParameter(-1, name)->rawValue().toInt();
}

// A failed QVERIFY in a helper returns from the helper only: the case is marked as failed but its
// remaining lines still run.
void ActuatorCommandsTest::_setCommand(int command, const QString &behaviour)
{
    QVERIFY(_sim->setConfig({{"commands", QJsonObject{{QString::number(command), behaviour}}}}));
}

// Looks at each neighbouring pair and searches the simulator's sent messages for an
// acknowledgement of this command dated between the two. Three commands therefore need two
// answers, and the answer to the last one is not asked for. An empty list or a single command
// passes, so callers check the number of commands separately. Both time limits are inclusive,
// which lets an answer with the same timestamp as a command count.
bool ActuatorCommandsTest::_inTurn(const QList<ZvtSimVehicle::Message> &commands, int command) const
{
    for (qsizetype i = 0; i + 1 < commands.size(); ++i) {
        const bool answered =
            std::any_of(_sim->sent().cbegin(), _sim->sent().cend(), [&](const ZvtSimVehicle::Message &m) {
                return m.name == QLatin1String("COMMAND_ACK") && int(m.number("command")) == command
                       && m.t >= commands.at(i).t && m.t <= commands.at(i + 1).t;
            });
        if (!answered) {
            return false;
        }
    }
    return true;
}

// Asks for the image at 400 by 400 and discards the pixmap, then probes the same area row by row
// every 4 pixels and returns the first point that hits the motor. Motor indices start at 0, so
// index 1 is the second motor. The result (-1, -1) means no probed point hit it, which the cases
// use as the sign that the motor is not highlighted.
QPointF ActuatorCommandsTest::_clickPoint(int motor)
{
    auto *provider = GeometryImage::VehicleGeometryImageProvider::instance();
    QSize size;
    (void)provider->requestPixmap(QStringLiteral("geometry"), &size, QSize(400, 400));
    for (int y = 0; y < 400; y += 4) {
        for (int x = 0; x < 400; x += 4) {
            if (provider->motorIndexAt(QSizeF(400, 400), QPointF(x, y)) == motor) {
                return QPointF(x, y);
            }
        }
    }
    return QPointF(-1, -1);
}

// Puts motors 1 to 4 on MAIN 1 to 4 (functions 101 to 104), clears the eight AUX channels and
// selects output 0. Cases that change functions call it at the start as well as at the end, since
// a failed check returns before the closing call.
void ActuatorCommandsTest::_restoreMotors()
{
    for (int i = 1; i <= 4; ++i) {
        _setParam(QStringLiteral("PWM_MAIN_FUNC%1").arg(i), 100 + i);
    }
    for (int i = 1; i <= 8; ++i) {
        _setParam(QStringLiteral("PWM_AUX_FUNC%1").arg(i), 0);
    }
    _actuators->selectActuatorOutput(0);
}

// Pins the constants that later cases rely on: 0.15f and 0.5 are expected again as spin
// parameters, and the 1000 and 3000 ms delays return in scaled form as pending spin times.
void ActuatorCommandsTest::productValues()
{
    QCOMPARE(ActuatorTesting::ActuatorTest::kTimeoutMs, 100);
    QCOMPARE(MotorAssignment::kFirstSpinAfterAssignMs, 3000);
    QCOMPARE(MotorAssignment::kSpinAfterClickMs, 1000);
    QCOMPARE(MotorAssignment::kSpinThrust, 0.15f);
    QCOMPARE(MotorAssignment::kSpinSeconds, 0.5f);
}

// Holds two sliders at once and expects their commands to take turns, then lets go and expects
// exactly one stop for each.
void ActuatorCommandsTest::twoSlidersAlternate()
{
    ActuatorTesting::ActuatorTest *test = _actuators->actuatorTest();
    QCOMPARE(test->actuators()->count(), 4);
    const int from = _sim->receivedCount();
    test->setChannelTo(0, 0.3f); // inactive: nothing
    test->setActive(true);
    // The page resends a held slider's value every 50 ms.
    QTimer hold;
    (void)connect(&hold, &QTimer::timeout, this, [test] {
        test->setChannelTo(0, 0.3f);
        test->setChannelTo(1, 0.6f);
    });
    // A 50 ms period stays below the 100 ms of kTimeoutMs, so the watchdog does not see the
    // sliders as released while the timer runs.
    hold.start(50);
    QVERIFY(
        QTest::qWaitFor([&] { return ActuatorsSim::commands(*_sim, 310, from).size() >= 6; }, ZvtTest::scaledMs(5000)));
    hold.stop();
    // More than six commands may have arrived by the time the wait ends; cutting the list to six
    // keeps the stops that follow the release out of this check.
    const QList<ZvtSimVehicle::Message> held = ActuatorsSim::commands(*_sim, 310, from).mid(0, 6);
    for (int i = 0; i < held.size(); ++i) {
        const ZvtSimVehicle::Message &m = held.at(i);
        QCOMPARE(ActuatorCommands::function(m), i % 2 ? 1102 : 1101);
        // The value travels as a float, so the expected number is a float widened to double.
        // Comparing with the double 0.3 would fail, because 0.3f widens to about 0.30000001.
        QCOMPARE(m.number("param1"), double(i % 2 ? 0.6f : 0.3f));
        QCOMPARE(m.number("param2"), 1.0);
        QCOMPARE(m.number("target_component"), 1.0);
        QCOMPARE(m.number("target_system"), 1.0);
    }
    QVERIFY(_inTurn(held, 310));

    // Released: after the watchdog each gets one stop, NaN with timeout 0.
    const auto stops = [&](int function) {
        int count = 0;
        for (const ZvtSimVehicle::Message &m : ActuatorsSim::commands(*_sim, 310, from)) {
            count += ActuatorCommands::isNan(m, "param1") && ActuatorCommands::function(m) == function ? 1 : 0;
        }
        return count;
    };
    QVERIFY(QTest::qWaitFor([&] { return stops(1101) >= 1 && stops(1102) >= 1; }, ZvtTest::scaledMs(5000)));
    for (const ZvtSimVehicle::Message &m : ActuatorsSim::commands(*_sim, 310, from)) {
        if (ActuatorCommands::isNan(m, "param1")) {
            QCOMPARE(m.number("param2"), 0.0);
        }
    }
    // The wait above is content with one or more stops per motor. After this exchange with the
    // simulator the counts are compared exactly, so a repeated stop fails the case.
    QVERIFY(_sim->command("ping"));
    QCOMPARE(stops(1101), 1);
    QCOMPARE(stops(1102), 1);
}

// The three values and the switch-off are issued without returning to the event loop in between,
// so the stops are requested while slider commands may still be waiting. A stop must still go out
// for each of the three motors, one at a time.
void ActuatorCommandsTest::switchOffStopsAll()
{
    ActuatorTesting::ActuatorTest *test = _actuators->actuatorTest();
    const int from = _sim->receivedCount();
    test->setActive(true);
    test->setChannelTo(0, 0.2f);
    test->setChannelTo(1, 0.2f);
    test->setChannelTo(2, 0.2f);
    test->setActive(false);
    const auto nans = [&] {
        QList<ZvtSimVehicle::Message> found;
        for (const ZvtSimVehicle::Message &m : ActuatorsSim::commands(*_sim, 310, from)) {
            if (ActuatorCommands::isNan(m, "param1")) {
                found.append(m);
            }
        }
        return found;
    };
    QVERIFY(QTest::qWaitFor([&] { return nans().size() >= 3; }, ZvtTest::scaledMs(5000)));
    QVERIFY(_sim->command("ping"));
    const QList<ZvtSimVehicle::Message> stops = nans();
    // Serves only the failure text: it lists the commands as function:value in order of arrival,
    // which shows whether a stop was lost or doubled.
    QStringList sequence;
    for (const ZvtSimVehicle::Message &m : ActuatorsSim::commands(*_sim, 310, from)) {
        sequence
            << QString("%1:%2").arg(ActuatorCommands::function(m)).arg(m.fields.value("param1").toVariant().toString());
    }
    QVERIFY2(stops.size() == 3, qPrintable(sequence.join(' ')));
    QSet<int> functions;
    for (const ZvtSimVehicle::Message &m : stops) {
        functions.insert(ActuatorCommands::function(m));
    }
    // Three stops with three different functions mean exactly one stop each for 1101, 1102 and
    // 1103. The fourth motor was never moved and must not get one.
    QCOMPARE(functions, (QSet<int>{1101, 1102, 1103}));
    QVERIFY(_inTurn(ActuatorsSim::commands(*_sim, 310, from), 310));
}

// Each row pairs a scripted answer with the exact text the user sees, so the four kinds of refusal
// must stay distinguishable.
void ActuatorCommandsTest::firstRefusalOnly_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("message");
    QTest::newRow("temporarily rejected") << "temporarily-rejected"
                                          << "Actuator test command temporarily rejected";
    QTest::newRow("denied") << "denied"
                            << "Actuator test command denied";
    QTest::newRow("unsupported") << "unsupported"
                                 << "Actuator test command not supported";
    QTest::newRow("failed") << "failed"
                            << "Actuator test command failed";
}

// Uses its own ActuatorTest instead of the page's, so hadFailure() cannot reflect an earlier case,
// and with it a motor and a servo whose functions are 101 and 201.
void ActuatorCommandsTest::firstRefusalOnly()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, message);
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    _setCommand(310, behaviour);
    ActuatorTesting::ActuatorTest test(_vehicle);
    test.setActuators({new ActuatorTesting::Actuator(nullptr, "Motor 1", 0, 1, NAN, 101, true),
                       new ActuatorTesting::Actuator(nullptr, "Servo 1", -1, 1, 0, 201, false)});
    QVERIFY(test.allMotorsActuator());
    QCOMPARE(test.allMotorsActuator()->function(), 101);
    test.setActive(true);
    const int from = _sim->receivedCount();
    test.setChannelTo(0, 0.5f);
    QVERIFY(QTest::qWaitFor([&] { return test.hadFailure(); }, ZvtTest::scaledMs(5000)));
    // Compares the whole list, so an additional message fails as much as a wrong one.
    QCOMPARE(app->appMessageTexts(), QStringList{message});
    // A later refusal shows nothing: the next command goes out only once the refusal before it was handled.
    QVERIFY(QTest::qWaitFor(
        [&] {
            test.setChannelTo(1, 0.5f);
            return ActuatorsSim::commands(*_sim, 310, from).size() >= 3;
        },
        ZvtTest::scaledMs(5000)));
    QCOMPARE(app->appMessageTexts(), QStringList{message});
    test.setActive(false);
}

// The spin order is fixed at functions 101, 102, 103, 104, while each click names the position
// where the motor really turned. The first spin is answered by a click on index 1, so MAIN 2, the
// channel that held 102, ends up with 101; carried through the four clicks, MAIN 1 to 4 read 102,
// 101, 104, 103.
void ActuatorCommandsTest::assignByClicks()
{
    // At product length: a spin is sent once, and an acknowledgement later than its (shortened) wait would leave
    // the motor unshown.
    // Four motors on MAIN in the order 1 to 4, clicked as 2, 1, 4, 3.
    _restoreMotors();
    QVERIFY(_actuators->motorAssignmentEnabled());
    QVERIFY(_actuators->initMotorAssignment());
    QVERIFY(_actuators->motorAssignmentMessage().startsWith(
        "This will automatically spin individual motors at 15% thrust."));
    QVERIFY(!_actuators->motorAssignmentMessage().contains("No motors are assigned yet."));
    const int from = _sim->receivedCount();
    _actuators->startMotorAssignment();
    QVERIFY(_actuators->motorAssignmentActive());
    // Motors that already have outputs need no fresh assignment, so the first spin is due after
    // the 1000 ms delay and not the 3000 ms one that automaticAssignment() sees.
    QCOMPARE(_actuators->motorAssignment()->pendingSpinMs(), ZvtTimerScale::ms(1000));

    // A click before the first spin places nothing and keeps the motor highlighted.
    const QPointF stray = _clickPoint(1);
    QVERIFY(stray.x() >= 0);
    _actuators->imageClicked(QSizeF(400, 400), float(stray.x()), float(stray.y()));
    QVERIFY(_clickPoint(1).x() >= 0);

    const QList<int> clicks{1, 0, 3, 2};
    for (int k = 0; k < clicks.size(); ++k) {
        // The search may begin at the same index in each round because the function differs per
        // round: 1101 for k = 0 up to 1104 for k = 3.
        const std::optional<ZvtSimVehicle::Message> spin = _sim->waitForMessage(
            "COMMAND_LONG", ZvtTest::scaledMs(5000),
            [k](const ZvtSimVehicle::Message &m) {
                return int(m.number("command")) == 310 && ActuatorCommands::function(m) == 1101 + k;
            },
            from);
        QVERIFY2(spin, qPrintable(QString("spin %1").arg(k)));
        QCOMPARE(spin->number("param1"), double(0.15f));
        QCOMPARE(spin->number("param2"), 0.5);
        QCOMPARE(spin->number("target_component"), 1.0);
        // The command reaching the simulator does not yet mean its acknowledgement is back at the
        // station. A click is only accepted once expectsClick() is true, so clicking right after
        // the message would place nothing.
        QVERIFY(
            QTest::qWaitFor([this] { return _actuators->motorAssignment()->expectsClick(); }, ZvtTest::scaledMs(5000)));
        const QPointF point = _clickPoint(clicks.at(k));
        QVERIFY2(point.x() >= 0, qPrintable(QString("motor %1 is not highlighted").arg(clicks.at(k))));
        _actuators->imageClicked(QSizeF(400, 400), float(point.x()), float(point.y()));
        // After the fourth click there is no further spin to schedule: the assignment ends, which
        // the check after the loop confirms.
        if (k < 3) {
            QCOMPARE(_actuators->motorAssignment()->pendingSpinMs(), ZvtTimerScale::ms(1000));
            QCOMPARE(_clickPoint(clicks.at(k)), QPointF(-1, -1)); // no longer highlighted
        }
    }
    QVERIFY(!_actuators->motorAssignmentActive());
    QCOMPARE((QList<int>{_param("PWM_MAIN_FUNC1"), _param("PWM_MAIN_FUNC2"), _param("PWM_MAIN_FUNC3"),
                         _param("PWM_MAIN_FUNC4")}),
             (QList<int>{102, 101, 104, 103}));
    // The comparison above reads the station's own values; this message shows that a changed
    // function was also written to the vehicle.
    QVERIFY(_sim->waitForMessage(
        "PARAM_SET", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.text("param_id") == QLatin1String("PWM_MAIN_FUNC3"); }, from));
    _restoreMotors();
}

// Starts with no motor on any output and AUX selected, so starting the assignment first has to
// fill in the functions itself.
void ActuatorCommandsTest::automaticAssignment()
{
    // The spins follow the assignment's delays.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // No motor assigned anywhere; the AUX output has eight channels, the fifth drives the landing gear.
    _restoreMotors();
    for (int i = 1; i <= 4; ++i) {
        _setParam(QStringLiteral("PWM_MAIN_FUNC%1").arg(i), 0);
    }
    _setParam("PWM_AUX_FUNC5", 400);
    _actuators->selectActuatorOutput(1);
    QCOMPARE(_actuators->selectedActuatorOutput()->label(), QStringLiteral("AUX"));
    QVERIFY(_actuators->initMotorAssignment());
    QVERIFY(
        _actuators->motorAssignmentMessage().contains("No motors are assigned yet.\nBy saying yes, all motors will be "
                                                      "assigned to the first 4 channels of the selected output (AUX)"));
    const int from = _sim->receivedCount();
    _actuators->startMotorAssignment();
    QList<int> aux;
    for (int i = 1; i <= 8; ++i) {
        aux << _param(QStringLiteral("PWM_AUX_FUNC%1").arg(i));
    }
    // The first four channels get functions 101 to 104, while channel 5 keeps its 400 and channels
    // 6 to 8 stay at 0. The values are read directly after the start, with no wait in between.
    QCOMPARE(aux, (QList<int>{101, 102, 103, 104, 400, 0, 0, 0}));
    QCOMPARE(_actuators->motorAssignment()->pendingSpinMs(), ZvtTimerScale::ms(3000));
    QVERIFY(_sim->waitForMessage(
        "COMMAND_LONG", ZvtTest::scaledMs(8000),
        [](const ZvtSimVehicle::Message &m) {
            return int(m.number("command")) == 310 && ActuatorCommands::function(m) == 1101;
        },
        from));
    // The spy is attached before the abort and checked right after it, so the signal has to be
    // emitted within the call, and just once.
    QSignalSpy aborted(_actuators->motorAssignment(), &MotorAssignment::onAbort);
    _actuators->abortMotorAssignment();
    QCOMPARE(aborted.count(), 1);
    QVERIFY(!_actuators->motorAssignmentActive());
    QCOMPARE(_clickPoint(0), QPointF(-1, -1)); // the highlights are off
    _restoreMotors();
}

// The prepared column is the expected return value of initMotorAssignment(). Only a partial
// assignment on the selected output is turned down; motors sitting on another output still lead to
// the Prepared state, with a message that says so.
void ActuatorCommandsTest::assignmentRefused_data()
{
    QTest::addColumn<QList<int>>("main");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<QString>("message");
    QTest::newRow("partly assigned") << QList<int>{101, 0, 0, 0} << 0 << false
                                     << "Not all motors are assigned yet. Either clear all existing assignments or "
                                        "assign all motors to an output.";
    QTest::newRow("partly assigned, other output")
        << QList<int>{101, 102, 0, 0} << 1 << true << "Motors are currently assigned to a different output.";
    QTest::newRow("all on another output") << QList<int>{101, 102, 103, 104} << 1 << true
                                           << "Motors are currently assigned to a different output.\nBy saying yes, "
                                              "all motors will be reassigned to the first 4 channels of the selected "
                                              "output (AUX).";
}

void ActuatorCommandsTest::assignmentRefused()
{
    QFETCH(QList<int>, main);
    QFETCH(int, selected);
    QFETCH(bool, prepared);
    QFETCH(QString, message);
    _restoreMotors();
    for (int i = 0; i < 4; ++i) {
        _setParam(QStringLiteral("PWM_MAIN_FUNC%1").arg(i + 1), main.at(i));
    }
    _actuators->selectActuatorOutput(selected);
    QCOMPARE(_actuators->initMotorAssignment(), prepared);
    // Matches a part of the message, because a row may give only its beginning: the text of the
    // second row is also the opening sentence of the third.
    QVERIFY2(_actuators->motorAssignmentMessage().contains(message), qPrintable(_actuators->motorAssignmentMessage()));
    QCOMPARE(_actuators->motorAssignment()->state(),
             prepared ? MotorAssignment::State::Prepared : MotorAssignment::State::Idle);
    if (prepared) {
        // Qt Test wants the expected warning announced before the call, and fails the case if it
        // never appears. The second call still returns true, and the abort then frees the
        // assignment for the next row.
        QTest::ignoreMessage(QtWarningMsg, "Already init/running");
        QVERIFY(_actuators->initMotorAssignment());
        _actuators->abortMotorAssignment();
    }
    _restoreMotors();
}

// A denied spin ends the whole assignment. The shown text is the general "failed" one even though
// the answer was "denied", unlike the slider test in firstRefusalOnly(), which words each refusal
// differently.
void ActuatorCommandsTest::refusedSpinAborts()
{
    // At product length: the refusal must come within the spin's one wait for its answer.
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    _restoreMotors();
    _setCommand(310, "denied");
    QVERIFY(_actuators->initMotorAssignment());
    // Attached before the start so that no early abort signal can be missed by the spy.
    QSignalSpy aborted(_actuators->motorAssignment(), &MotorAssignment::onAbort);
    _actuators->startMotorAssignment();
    QVERIFY(aborted.wait(ZvtTest::scaledMs(5000)));
    QVERIFY(!_actuators->motorAssignmentActive());
    QCOMPARE(app->appMessageTexts(), QStringList{"Actuator test command failed"});
    QCOMPARE(_clickPoint(0), QPointF(-1, -1));
}

// Follows an action from its creation by parameters, through sending and refusal, to its removal
// when the parameters no longer call for it.
void ActuatorCommandsTest::actions()
{
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    _restoreMotors();
    // Motor 5 on AUX 1 with DShot: the spin direction actions of the AUX 1-4 subgroup apply.
    _setParam("PWM_AUX_TIM0", -5);
    _setParam("PWM_AUX_FUNC1", 105);
    QmlObjectListModel *groups = _actuators->actuatorActions();
    QCOMPARE(groups->count(), 2);
    auto *spin1 = groups->value<ActuatorActions::ActionGroup *>(0);
    QCOMPARE(spin1->label(), QStringLiteral("Set Spin Direction 1"));
    QCOMPARE(groups->value<ActuatorActions::ActionGroup *>(1)->label(), QStringLiteral("Set Spin Direction 2"));
    QCOMPARE(spin1->actions()->count(), 1);
    auto *action = spin1->actions()->value<ActuatorActions::Action *>(0);
    QCOMPARE(action->label(), QStringLiteral("Motor 5"));

    // Two quick triggers send one command.
    int from = _sim->receivedCount();
    action->trigger();
    action->trigger();
    const std::optional<ZvtSimVehicle::Message> sent = _sim->waitForMessage(
        "COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == 311; }, from);
    QVERIFY(sent);
    QCOMPARE(sent->number("param1"), 4.0);
    QCOMPARE(ActuatorCommands::function(*sent), 1105);
    QCOMPARE(sent->number("target_component"), 1.0);
    // A trigger while the previous command is unanswered sends nothing, so the trigger is repeated
    // until a second command arrives. _inTurn() then confirms that it left only after the first
    // was acknowledged.
    QVERIFY(QTest::qWaitFor(
        [&] {
            action->trigger();
            return ActuatorsSim::commands(*_sim, 311, from).size() >= 2;
        },
        ZvtTest::scaledMs(5000)));
    QVERIFY(_inTurn(ActuatorsSim::commands(*_sim, 311, from), 311));

    // A parameter update deletes the actions while a command is in flight; its answer finds the action gone.
    _setCommand(311, "delay=300");
    const QList<ZvtSimVehicle::Message> before = ActuatorsSim::commands(*_sim, 311, from);
    QVERIFY(QTest::qWaitFor(
        [&] {
            action->trigger();
            return ActuatorsSim::commands(*_sim, 311, from).size() > before.size();
        },
        ZvtTest::scaledMs(5000)));
    // The QPointer turns null when the object is deleted, which makes the deletion observable.
    // From then on the plain pointers action and spin1 must not be used, so the replacement is
    // fetched anew from _actuators.
    QPointer<ActuatorActions::Action> old(action);
    _setParam("PWM_AUX_TIM0", -6);
    QVERIFY(QTest::qWaitFor([&] { return old.isNull(); }, ZvtTest::scaledMs(5000)));
    _setCommand(311, "temporarily-rejected");
    auto *fresh = _actuators->actuatorActions()
                      ->value<ActuatorActions::ActionGroup *>(0)
                      ->actions()
                      ->value<ActuatorActions::Action *>(0);
    // The new action's command can go once the old one was answered.
    QVERIFY(QTest::qWaitFor(
        [&] {
            fresh->trigger();
            return app->appMessageTexts().contains("Actuator action command failed");
        },
        ZvtTest::scaledMs(8000)));
    // With this value in place of the DShot setting no action group is left, although motor 5 is
    // still assigned to AUX 1 until _restoreMotors() clears it.
    _setParam("PWM_AUX_TIM0", 400);
    QCOMPARE(_actuators->actuatorActions()->count(), 0);
    _restoreMotors();
}

// The class is declared with Q_OBJECT in a .cpp file, so its generated moc code has to be included
// here for the signal and slot data to be linked.
ZVT_VEHICLE_TEST_MAIN(ActuatorCommandsTest)
#include "ActuatorCommandsTest.moc"
