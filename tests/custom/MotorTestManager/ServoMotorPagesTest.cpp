// The Servo and Motor setup pages in the station's window against simulated ArduPilot vehicles: GPIO check boxes
// writing SERVO_GPIO_MASK, the live pulse widths, the motor columns of a copter with six motor outputs, single
// tests, tests in sequence and emergency stops as the vehicle receives them, the safety switch check, the test
// fields' ranges, and the Motor page of a plane that becomes a QuadPlane.
#include "Fact.h"
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace SetupPageSupport;

namespace {

// Command numbers of the MAVLink standard, as they arrive in the command field of COMMAND_LONG:
// 209 tests a motor, 400 arms or disarms the vehicle.
constexpr int kMotorTest = 209;
constexpr int kArmDisarm = 400;

// Builds NAME=value:TYPE entries for sixteen outputs. The leading outputs get motor functions from
// 33 upwards and the rest get 0: with motors = 6, output 1 has 33, output 6 has 38 and output 7
// has 0.
QStringList servoOutputs(int motors)
{
    // 5 is binary 101 with one bit per output, lowest bit first, so outputs 1 and 3 start as GPIO.
    // servoGpioAndValues() builds on this value.
    QStringList entries{"SERVO_GPIO_MASK=5:INT32"};
    for (int n = 1; n <= 16; ++n) {
        entries << QStringLiteral("SERVO%1_FUNCTION=%2:INT16").arg(n).arg(n <= motors ? 32 + n : 0)
                << QStringLiteral("SERVO%1_MIN=1100:INT16").arg(n) << QStringLiteral("SERVO%1_MAX=1900:INT16").arg(n)
                << QStringLiteral("SERVO%1_TRIM=1500:INT16").arg(n) << QStringLiteral("SERVO%1_REVERSED=0:INT8").arg(n);
    }
    return entries;
}

/// A quad X copter whose outputs 1 to 6 have motor functions.
QStringList copter()
{
    QStringList entries = TuningTestVehicles::common() + servoOutputs(6);
    // The frame is a quad while six outputs carry motor functions. This mismatch is what
    // motorColumns() and the stop counts in sequenceAndStop() rest on, so keep the two numbers
    // different.
    entries << "FRAME_CLASS=1:INT8" << "FRAME_TYPE=1:INT8" << "MOT_PWM_MAX=2000:INT16" << "MOT_PWM_MIN=1000:INT16"
            << "MOT_SPIN_ARM=0.1" << "MOT_SPIN_MIN=0.15" << "MOT_SPIN_MAX=0.95";
    return TuningTestVehicles::paramsOption(entries) + QStringList{"--type", "quadrotor"};
}

/// A plane with the QuadPlane option as given, four lift motors on outputs 1 to 4.
QStringList quadPlane(int enabled)
{
    QStringList entries = TuningTestVehicles::quadPlane() + servoOutputs(4);
    // Replaced in place, so that the list names Q_ENABLE once. The text must match the base list's
    // entry to the letter: otherwise indexOf() gives -1, which is no valid position for replace().
    entries.replace(entries.indexOf(QStringLiteral("Q_ENABLE=1:INT8")), QStringLiteral("Q_ENABLE=%1:INT8").arg(enabled));
    entries << "Q_FRAME_TYPE=1:INT8" << "Q_M_PWM_MAX=2000:INT16" << "Q_M_PWM_MIN=1000:INT16" << "Q_M_SPIN_ARM=0.1"
            << "Q_M_SPIN_MIN=0.15" << "Q_M_SPIN_MAX=0.95";
    return TuningTestVehicles::paramsOption(entries) + QStringList{"--type", "1"};
}

// Text of the critical banner, or an empty string while no banner is visible. The empty result
// lets a caller poll it with QTRY_COMPARE until the banner appears.
QString criticalMessage()
{
    QQuickItem *banner = findVisible(window(), QStringLiteral("criticalBanner"));
    if (!banner) {
        return QString();
    }
    // Looks at direct children only and takes the first that has a text property; an item without
    // one returns an invalid QVariant and is passed over.
    for (QQuickItem *child : banner->childItems()) {
        const QVariant text = child->property("text");
        if (text.isValid()) {
            return text.toString();
        }
    }
    return QString();
}

} // namespace

// Each case connects a simulated vehicle with the parameters it needs, opens a setup page and
// finds its items by object name. It then clicks or types as a user would and compares both the
// page and the messages the vehicle received. Cases that look at messages first note
// receivedCount() as a mark, act, and then search from that mark on, so earlier traffic cannot
// satisfy them. To show that nothing was sent, they first synchronise with the vehicle and only
// then look.
class ServoMotorPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void servoGpioAndValues();
    void motorColumns();
    void singleTests();
    void testFields_data();
    void testFields();
    void safetySwitch();
    void sequenceAndStop();
    void vtolEmergencyStop();
    void planeBecomesQuadPlane();

private:
    QQuickItem *_openMotor();
    QQuickItem *_item(QQuickItem *page, const QString &name) const;
    QList<ZvtSimVehicle::Message> _commands(int command, int from) const;
    bool _switchOn(QQuickItem *page, bool on);
    bool _motorOutputs(const QString &kind, const QString &status);

    // Shared by the cases: each one calls connect() with its own options before it touches a page,
    // and cleanupTestCase() closes the connection at the end.
    Connection _vehicle;
};

void ServoMotorPagesTest::initTestCase()
{
    // Comes before the station's start, so that the collector is already in place when the first
    // pages load.
    installWarningCollector();
    QVERIFY(SetupPageSupport::startStation());
}

void ServoMotorPagesTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

// Qt Test runs this after every case and every data row, failed ones included. Leftover dialogs
// are closed before the first check, because a failing QVERIFY2 returns at once and would leave
// them open over the next case.
void ServoMotorPagesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

QQuickItem *ServoMotorPagesTest::_openMotor()
{
    return openPage(QStringLiteral("Motor"), QStringLiteral("motorSetupPage"));
}

QQuickItem *ServoMotorPagesTest::_item(QQuickItem *page, const QString &name) const
{
    return find(page, name);
}

// Received COMMAND_LONG messages with this command number, in order of arrival, starting at index
// from. With a mark of 40, indices 0 to 39 are old and the search begins at the first message
// after the mark. A mark equal to the size gives an empty list.
QList<ZvtSimVehicle::Message> ServoMotorPagesTest::_commands(int command, int from) const
{
    QList<ZvtSimVehicle::Message> found;
    const auto &all = _vehicle.sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("COMMAND_LONG") && all[i].number("command") == command) {
            found << all[i];
        }
    }
    return found;
}

// Brings the motor test switch to the wanted state and returns false if it is missing, cannot be
// clicked or does not follow in time.
bool ServoMotorPagesTest::_switchOn(QQuickItem *page, bool on)
{
    QQuickItem *toggle = _item(page, QStringLiteral("motorTestSwitch"));
    if (!toggle) {
        return false;
    }
    // A click toggles, so it is made only when the state differs; clicking a switch that is
    // already on would turn it off.
    if (toggle->property("checked").toBool() != on && !clickScrolled(toggle)) {
        return false;
    }
    return QTest::qWaitFor([toggle, on] { return toggle->property("checked").toBool() == on; }, ZvtTest::scaledMs(3000));
}

/// Sets the vehicle's motor-output sensor and waits until the station shows its status.
bool ServoMotorPagesTest::_motorOutputs(const QString &kind, const QString &status)
{
    // The vehicle is told to send SYS_STATUS at a rate of 20, so that the new state reaches the
    // station soon. The rate stays raised afterwards; safetySwitch() sets it back to 0.
    if (!_vehicle.sim->setState(QJsonObject{{"motorOutputs", kind}})
        || !_vehicle.sim->command(QStringLiteral("rate SYS_STATUS 20"))) {
        return false;
    }
    QObject *info = _vehicle.vehicle->sysStatusSensorInfo();
    // Names and statuses are parallel lists: the position found in one is read in the other. The
    // sensor must be listed for this to succeed, so the helper cannot wait for a sensor to
    // disappear.
    return QTest::qWaitFor([info, status] {
        const QStringList names = info->property("sensorNames").toStringList();
        const qsizetype at = names.indexOf(QStringLiteral("Motor outputs / control"));
        return at >= 0 && info->property("sensorStatus").toStringList().value(at) == status;
    }, ZvtTest::scaledMs(5000));
}

// Uses one copter for two paths: check boxes that write a parameter to the vehicle, and pulse
// widths that the vehicle sends to the page.
void ServoMotorPagesTest::servoGpioAndValues()
{
    QVERIFY(_vehicle.connect(copter()));
    QQuickItem *page = openPage(QStringLiteral("Servo"), QStringLiteral("servoSetupPage"));
    QVERIFY(page);
    QList<bool> gpio;
    for (int n = 1; n <= 16; ++n) {
        QQuickItem *row = _item(page, QStringLiteral("servoRow_%1").arg(n));
        QVERIFY(row);
        gpio << find(row, QStringLiteral("servoGpio"))->property("checked").toBool();
    }
    // Mask 5 has bits 0 and 2 set, which are rows 1 and 3 of the page and indices 0 and 2 here.
    QList<bool> expected(16, false);
    expected[0] = expected[2] = true;
    QCOMPARE(gpio, expected);
    QCOMPARE(find(_item(page, QStringLiteral("servoRow_3")), QStringLiteral("servoName"))->property("text").toString(),
             QStringLiteral("Servo3"));

    // Checking row 2 writes 7, then unchecking row 1 writes 6.
    QVERIFY(clickScrolled(find(_item(page, QStringLiteral("servoRow_2")), QStringLiteral("servoGpio"))));
    // Row 2 stands for bit value 2, so 5 becomes 7; row 1 stands for 1, so 7 then becomes 6. The
    // first value must be reached before the second click, since each step starts from the mask
    // the previous one left.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("SERVO_GPIO_MASK")).toInt(), 7,
                              VehicleTest::protocolDeadline(3000));
    QQuickItem *row1 = _item(page, QStringLiteral("servoRow_1"));
    QVERIFY(clickScrolled(find(row1, QStringLiteral("servoGpio"))));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("SERVO_GPIO_MASK")).toInt(), 6,
                              VehicleTest::protocolDeadline(3000));
    // The clicked row is the highlighted one.
    QVERIFY(row1->property("highlighted").toBool());
    // Row 2 was clicked earlier, so this shows that the highlight moves and does not add up.
    QVERIFY(!_item(page, QStringLiteral("servoRow_2"))->property("highlighted").toBool());

    // Live values; the short form clears outputs 9 to 16.
    QJsonArray widths;
    for (int n = 1; n <= 16; ++n) {
        // Gives each output a width of its own, so a value shown in the wrong row is noticed:
        // output 2 gets 1100 and output 9 gets 1450.
        widths.append(1000 + 50 * n);
    }
    QQuickItem *value9 = find(_item(page, QStringLiteral("servoRow_9")), QStringLiteral("servoValue"));
    QQuickItem *value2 = find(_item(page, QStringLiteral("servoRow_2")), QStringLiteral("servoValue"));
    // The command is one line of text followed by JSON; the compact form keeps line breaks out of
    // it.
    QVERIFY(_vehicle.sim->command(QStringLiteral("servo-output ")
                                  + QJsonDocument(QJsonObject{{"servos", widths}}).toJson(QJsonDocument::Compact)));
    QTRY_COMPARE(value9->property("text").toString(), QStringLiteral("1450"));
    QCOMPARE(value2->property("text").toString(), QStringLiteral("1100"));
    // In MAVLink's SERVO_OUTPUT_RAW, 21 bytes hold the time (4), the first eight widths (16) and
    // the port (1). Widths 9 to 16 are extension fields, which read as 0 when they are cut off.
    QVERIFY(_vehicle.sim->command(QStringLiteral("servo-output ")
                                  + QJsonDocument(QJsonObject{{"servos", widths}, {"length", 21}}).toJson(QJsonDocument::Compact)));
    // Row 9 is waited for because it changes, which shows that the short message has arrived. Row
    // 2 keeps 1100 throughout and would prove nothing if it were read first.
    QTRY_COMPARE(value9->property("text").toString(), QStringLiteral("0"));
    QCOMPARE(value2->property("text").toString(), QStringLiteral("1100"));
}

// Checks that the columns follow the outputs with motor functions while title and picture follow
// the frame, and which controls the test switch opens.
void ServoMotorPagesTest::motorColumns()
{
    QVERIFY(_vehicle.connect(copter()));
    // The frame gives four motors, yet six columns are expected below.
    QCOMPARE(_vehicle.vehicle->motorCount(), 4);
    QQuickItem *page = _openMotor();
    QVERIFY(page);
    QStringList letters;
    // Goes past the sixth column on purpose: a visible seventh or eighth would add its letter and
    // fail the comparison.
    for (int i = 0; i < 8; ++i) {
        if (QQuickItem *column = visibleIn(page, QStringLiteral("motorColumn_%1").arg(i))) {
            letters << find(column, QStringLiteral("motorLetter"))->property("text").toString();
        }
    }
    QCOMPARE(letters, (QStringList{"A", "B", "C", "D", "E", "F"}));
    QVERIFY(!visibleIn(page, QStringLiteral("motorCountWarning")));
    QCOMPARE(_item(page, QStringLiteral("motorFrameTitle"))->property("text").toString(), QStringLiteral("Quad-X"));
    QCOMPARE(_item(page, QStringLiteral("motorFramePicture"))->property("source").toUrl(),
             QUrl(QStringLiteral("qrc:/qmlimages/Airframe/QuadRotorX.svg")));
    QVERIFY(visibleIn(page, QStringLiteral("motorField_MOT_PWM_MAX")));
    // Off: no test, and the fields wait.
    QCOMPARE(_item(page, QStringLiteral("motorTestState"))->property("text").toString(), QStringLiteral("Disabled"));
    QVERIFY(!_item(page, QStringLiteral("motorTest_0"))->isEnabled());
    QVERIFY(!_item(page, QStringLiteral("motorTestSequence"))->isEnabled());
    QVERIFY(!_item(page, QStringLiteral("motorThrottleField"))->isEnabled());
    QVERIFY(_switchOn(page, true));
    QCOMPARE(_item(page, QStringLiteral("motorTestState"))->property("text").toString(),
             QStringLiteral("Now, you can start the test."));
    // Columns count from 0, so index 5 is motor F, the last of the six.
    QVERIFY(_item(page, QStringLiteral("motorTest_5"))->isEnabled());
}

// Reads the command a single motor's button sends, first with the fields as the page opens them,
// then with throttle 0.
void ServoMotorPagesTest::singleTests()
{
    QVERIFY(_vehicle.connect(copter()));
    QQuickItem *page = _openMotor();
    QVERIFY(page && _switchOn(page, true));
    // Taken before the click, so the wait below cannot be answered by a motor test from before it.
    int mark = _vehicle.sim->receivedCount();
    QQuickItem *second = _item(page, QStringLiteral("motorTest_1"));
    QVERIFY(clickScrolled(second));
    auto test = _vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                             [](const ZvtSimVehicle::Message &m) { return m.number("command") == kMotorTest; },
                                             mark);
    QVERIFY(test);
    const QList<double> params{test->number("param1"), test->number("param2"), test->number("param3"),
                               test->number("param4"), test->number("param5"), test->number("param6"),
                               test->number("param7")};
    // Button index 1 sends motor number 2 in param1. The 9 in param3 is the throttle and the 5 in
    // param4 the seconds, the values the page shows before anything is typed.
    QCOMPARE(params, (QList<double>{2, 0, 9, 5, 0, 2, 0}));
    // Busy for its duration.
    QTRY_VERIFY(!second->isEnabled());
    // Only the running motor's own button and the sequence are blocked; the other motors can still
    // be started.
    QVERIFY(_item(page, QStringLiteral("motorTest_0"))->isEnabled());
    QVERIFY(!_item(page, QStringLiteral("motorTestSequence"))->isEnabled());

    // Throttle 0 sends time 0.
    QVERIFY(typeScrolled(_item(page, QStringLiteral("motorThrottleField")), QStringLiteral("0")));
    mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTest_3"))));
    test = _vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                        [](const ZvtSimVehicle::Message &m) { return m.number("command") == kMotorTest; },
                                        mark);
    QVERIFY(test);
    QCOMPARE(test->number("param1"), 4.0);
    // The duration field still holds 5, so the time of 0 below comes from the throttle alone.
    QCOMPARE(test->number("param3"), 0.0);
    QCOMPARE(test->number("param4"), 0.0);
    QVERIFY(_switchOn(page, false));
}

// Throttle takes 0 to 100 and duration takes up to 200. The rows try values at and just past the
// limits as well as text that is no number; a refused entry ends as 9 for throttle and 5 for
// duration.
void ServoMotorPagesTest::testFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("throttle 100") << "motorThrottleField" << "100" << "100";
    QTest::newRow("throttle 0") << "motorThrottleField" << "0" << "0";
    QTest::newRow("throttle 101") << "motorThrottleField" << "101" << "9";
    QTest::newRow("throttle -1") << "motorThrottleField" << "-1" << "9";
    QTest::newRow("throttle abc") << "motorThrottleField" << "abc" << "9";
    QTest::newRow("duration 200") << "motorDurationField" << "200" << "200";
    QTest::newRow("duration 201") << "motorDurationField" << "201" << "5";
    QTest::newRow("duration x") << "motorDurationField" << "x" << "5";
}

void ServoMotorPagesTest::testFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QVERIFY(_vehicle.connect(copter()));
    // Static, so the page opened for one row serves the following ones. QPointer turns null when
    // the page is destroyed, and the next row then opens a new one.
    static QPointer<QQuickItem> page;
    if (!page) {
        page = _openMotor();
    }
    QVERIFY(page && _switchOn(page, true));
    QQuickItem *item = _item(page, field);
    QVERIFY(typeScrolled(item, typed));
    QTRY_COMPARE(item->property("text").toString(), kept);
}

// Steps the motor-output sensor through error, disabled, absent and normal, and checks when a
// click on the page leads to a motor test command.
void ServoMotorPagesTest::safetySwitch()
{
    QVERIFY(_vehicle.connect(copter()));
    QQuickItem *page = _openMotor();
    QVERIFY(page && _switchOn(page, true));
    QVERIFY(_motorOutputs(QStringLiteral("error"), QStringLiteral("Error")));
    // One mark serves the whole case: up to the absent sensor no motor test may be sent, so the
    // first match after it belongs to the last click.
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTest_0"))));
    QTRY_COMPARE(criticalMessage(), QStringLiteral("Motor test failed. Please check the safety switch."));
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTestSequence"))));
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorEmergencyStop"))));
    // The round trip comes after the three clicks. Commands they had caused would be in the
    // vehicle's log by then, so the empty lists below mean that none was sent.
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    QVERIFY(_commands(kMotorTest, mark).isEmpty());
    QVERIFY(_commands(kArmDisarm, mark).isEmpty());
    // The refused sequence must not leave its timer running, or it would go on to later motors by
    // itself.
    QVERIFY(!page->findChild<QObject *>(QStringLiteral("motorSequenceTimer"))->property("running").toBool());
    // A disabled sensor fails as well; with none the test goes.
    QVERIFY(_motorOutputs(QStringLiteral("disabled"), QStringLiteral("Disabled")));
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTest_0"))));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    QVERIFY(_commands(kMotorTest, mark).isEmpty());
    // Set directly and not through _motorOutputs(), which waits for a listed sensor and would
    // return false for one that is gone.
    QVERIFY(_vehicle.sim->setState(QJsonObject{{"motorOutputs", "absent"}}));
    QObject *info = _vehicle.vehicle->sysStatusSensorInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!info->property("sensorNames").toStringList().contains(QStringLiteral("Motor outputs / control")),
                             ZvtTest::scaledMs(5000));
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTest_0"))));
    QVERIFY(_vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                         [](const ZvtSimVehicle::Message &m) { return m.number("command") == kMotorTest; },
                                         mark));
    // Puts back the sensor state and the status rate that this case changed.
    QVERIFY(_motorOutputs(QStringLiteral("normal"), QStringLiteral("Normal")));
    QVERIFY(_vehicle.sim->command(QStringLiteral("rate SYS_STATUS 0")));
    QVERIFY(_switchOn(page, false));
}

// Covers the three ways a sequence ends or motors are stopped: the emergency stop, the last
// motor's turn and switching the test off.
void ServoMotorPagesTest::sequenceAndStop()
{
    QVERIFY(_vehicle.connect(copter()));
    QQuickItem *page = _openMotor();
    QVERIFY(page && _switchOn(page, true));
    QObject *timer = page->findChild<QObject *>(QStringLiteral("motorSequenceTimer"));
    QVERIFY(timer);
    // One motor every duration × 1000 + 1000 ms: with 5 s, 6000 ms.
    int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTestSequence"))));
    QCOMPARE(timer->property("interval").toInt(), 6000);
    QVERIFY(timer->property("running").toBool());
    // While the sequence runs, single tests are closed; they open again after the stop.
    QVERIFY(!_item(page, QStringLiteral("motorTest_2"))->isEnabled());
    auto first = _vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                              [](const ZvtSimVehicle::Message &m) { return m.number("command") == kMotorTest; },
                                              mark);
    QVERIFY(first);
    QCOMPARE(first->number("param1"), 1.0);
    QCOMPARE(first->number("param4"), 5.0);
    // The emergency stop ends it: every motor at 0 for 0 s.
    mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorEmergencyStop"))));
    // Checked without waiting: the timer must have stopped by the time the click returns, or
    // another motor could still be started.
    QVERIFY(!timer->property("running").toBool());
    // Six commands, one for each column shown, and not four as the frame's motor count would give.
    QTRY_COMPARE_WITH_TIMEOUT(_commands(kMotorTest, mark).size(), 6, ZvtTest::scaledMs(5000));
    QList<int> motors;
    for (const ZvtSimVehicle::Message &m : _commands(kMotorTest, mark)) {
        QCOMPARE(m.number("param3"), 0.0);
        QCOMPARE(m.number("param4"), 0.0);
        motors << int(m.number("param1"));
    }
    QCOMPARE(motors, (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(_item(page, QStringLiteral("motorTest_2"))->isEnabled());

    // With 0 s each motor follows a second after the one before, all six, then the sequence ends.
    QVERIFY(typeScrolled(_item(page, QStringLiteral("motorDurationField")), QStringLiteral("0")));
    mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorTestSequence"))));
    // 0 × 1000 + 1000 ms gives one second between motors, so six motors fit well inside the 12
    // seconds allowed below.
    QCOMPARE(timer->property("interval").toInt(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!timer->property("running").toBool(), ZvtTest::scaledMs(12000));
    motors.clear();
    for (const ZvtSimVehicle::Message &m : _commands(kMotorTest, mark)) {
        // Each command carries the throttle field's 9. A stop sent at the end of the sequence
        // would arrive with throttle 0 and fail here.
        QCOMPARE(m.number("param3"), 9.0);
        motors << int(m.number("param1"));
    }
    QCOMPARE(motors, (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(_item(page, QStringLiteral("motorTestSequence"))->isEnabled());
    // Turning the switch off stops the motors as well.
    mark = _vehicle.sim->receivedCount();
    QVERIFY(_switchOn(page, false));
    QTRY_COMPARE_WITH_TIMEOUT(_commands(kMotorTest, mark).size(), 6, ZvtTest::scaledMs(5000));
}

// On a QuadPlane the page uses the Q_M_ parameters and shows the four lift motors. Its emergency
// stop goes out as a disarm command, where the copter gets motor tests at 0.
void ServoMotorPagesTest::vtolEmergencyStop()
{
    QVERIFY(_vehicle.connect(quadPlane(1)));
    QQuickItem *page = _openMotor();
    QVERIFY(page);
    QVERIFY(visibleIn(page, QStringLiteral("motorField_Q_M_PWM_MAX")));
    QVERIFY(!visibleIn(page, QStringLiteral("motorField_MOT_PWM_MAX")));
    QVERIFY(visibleIn(page, QStringLiteral("motorMultiRotorLink")));
    QVERIFY(visibleIn(page, QStringLiteral("motorColumn_3")));
    QVERIFY(!visibleIn(page, QStringLiteral("motorColumn_4")));
    QVERIFY(_switchOn(page, true));
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_item(page, QStringLiteral("motorEmergencyStop"))));
    auto stop = _vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                             [](const ZvtSimVehicle::Message &m) { return m.number("command") == kArmDisarm; },
                                             mark);
    QVERIFY(stop);
    // In MAVLink's arm/disarm command, 0 in param1 disarms and 21196 in param2 forces it, even in
    // flight.
    QCOMPARE(stop->number("param1"), 0.0);
    QCOMPARE(stop->number("param2"), 21196.0);
    // Needed before the empty check: a motor test sent along with the disarm would have arrived by
    // now.
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    QVERIFY(_commands(kMotorTest, mark).isEmpty());
}

// Starts with Q_ENABLE 0, where Motor has no button, and sets it to 1 while the station runs.
void ServoMotorPagesTest::planeBecomesQuadPlane()
{
    QVERIFY(_vehicle.connect(quadPlane(0)));
    QVERIFY(click(window(), findVisible(window(), QStringLiteral("viewButton_setup"))));
    // The Servo button shows that the list of setup pages has been filled; only then does the
    // missing Motor button mean anything.
    QTRY_VERIFY(findVisible(window(), QStringLiteral("setupButton_Servo")));
    QVERIFY(!findVisible(window(), QStringLiteral("setupButton_Motor")));
    Fact *quadPlaneFact = _vehicle.vehicle->parameterManager()->getParameter(-1, QStringLiteral("Q_ENABLE"));
    // The spy must exist before the value is set, or the vehicle's confirmation could pass unseen.
    QSignalSpy updated(quadPlaneFact, &Fact::vehicleUpdated);
    quadPlaneFact->setRawValue(1);
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
    QTRY_VERIFY(findVisible(window(), QStringLiteral("setupButton_Motor")));
    // Q_ENABLE takes effect after a reboot: the station offers one; later.
    QQuickItem *later = nullptr;
    // The offer may fail to appear without failing the case, so the wait is a condition and not a
    // check. The lambda stores the button it found in later for the click.
    if (QTest::qWaitFor([&later] { return (later = findVisible(window(), QStringLiteral("rebootLaterButton"))) != nullptr; },
                        ZvtTest::scaledMs(3000))) {
        QVERIFY(click(window(), later));
    }
    QVERIFY(_openMotor());
    // The vehicle was started with Q_ENABLE 0 and now holds 1, so these options no longer describe
    // it.
    _vehicle.options.clear();
}

ZVT_SCREEN_TEST_MAIN(ServoMotorPagesTest)

#include "ServoMotorPagesTest.moc"
