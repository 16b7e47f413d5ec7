// The Safety setup page in the station's window against simulated ArduPilot vehicles: the sections a
// multicopter, a QuadPlane and a ground rover get, the multicopter's return altitude and geofence, the arming
// checks with "All", the QuadPlane's return mode with its pure multi-rotor option, and the reboot a battery
// monitor asks for before its failsafe parameters exist.
#include "Fact.h"
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace SetupPageSupport;

namespace {

// MAVLink's number for the preflight reboot command. The rover case also writes it as text in its
// "246=never" option, so both places have to change together.
constexpr int kRebootCommand = 246;

// The object names _visibleSections looks for. Its result follows the order of this list and not
// the layout of the page, so the expected lists in the cases must keep the same order. A section
// whose name is missing here goes unnoticed.
const QStringList kSections{"safetyBATT",          "safetyBATT2",        "safetyPlaneFailsafe", "safetyRoverFailsafe",
                            "safetyCopterFailsafe", "safetyGeoFence",     "safetyCopterRtl",     "safetyCopterLand",
                            "safetyPlaneRtl",       "safetyVtolRtl",      "safetyVtolAssist",    "safetyArming"};

} // namespace

// Qt Test runs the private slots in the order they are declared, and the cases lean on that:
// copterSections connects the copter which the next three cases keep using, quadPlaneSections
// connects the plane for quadPlaneReturnMode, and the rover case connects its own vehicle. A case
// that is moved, or run without the one that connects, finds no vehicle or the wrong one. Values
// written by one case are still there for the next on the same vehicle.
class SafetyPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void copterSections();
    void copterReturnAltitude();
    void copterGeoFence();
    void armingChecksWithAll();
    void quadPlaneSections();
    void quadPlaneReturnMode();
    void roverSectionsAndBatteryReboot();

private:
    QQuickItem *_open();
    QStringList _visibleSections(QQuickItem *page) const;
    void _setParam(const QString &name, const QVariant &value);

    // Shared by all cases. Parameters are read through its vehicle member, and the messages the
    // simulated vehicle received through its sim member.
    Connection _vehicle;
};

void SafetyPageTest::initTestCase()
{
    // The collector goes in before the station starts, so that warnings raised during start-up can
    // be collected too.
    installWarningCollector();
    QVERIFY(SetupPageSupport::startStation());
}

void SafetyPageTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

void SafetyPageTest::cleanup()
{
    // What is left open gets closed before anything is checked: a failing QVERIFY2 returns at
    // once, and the next case would otherwise begin with the old dialog still there.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

QQuickItem *SafetyPageTest::_open()
{
    return openPage(QStringLiteral("Safety"), QStringLiteral("safetySetupPage"));
}

QStringList SafetyPageTest::_visibleSections(QQuickItem *page) const
{
    QStringList shown;
    for (const QString &name : kSections) {
        if (visibleIn(page, name)) {
            shown << name;
        }
    }
    return shown;
}

// Writes a parameter through its Fact and waits for the vehicle's answer. A QVERIFY that fails in
// here marks the case as failed but returns only from this helper, so the calling case goes on.
void SafetyPageTest::_setParam(const QString &name, const QVariant &value)
{
    Fact *fact = _vehicle.vehicle->parameterManager()->getParameter(-1, name);
    // A value that is already set is not written again, so there is no answer to wait for.
    if (fact->rawValue() == value) {
        return;
    }
    // The spy exists before the write, so an answer cannot come while nobody listens.
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(value);
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
}

void SafetyPageTest::copterSections()
{
    QVERIFY(_vehicle.connect(TuningTestVehicles::paramsOption(TuningTestVehicles::copterOldNames())
                             + QStringList{"--type", "quadrotor"}));
    QQuickItem *page = _open();
    QVERIFY(page);
    // The whole list is compared, so a section too many fails just like a missing one, for example
    // a second battery or a plane section on this copter.
    QCOMPARE(_visibleSections(page), (QStringList{"safetyBATT", "safetyCopterFailsafe", "safetyGeoFence", "safetyCopterRtl",
                                                  "safetyCopterLand", "safetyArming"}));
    // No airframe settings for the vehicle here: no reboot reminder.
    QVERIFY(!visibleIn(page, QStringLiteral("airframeRebootTip")));
    QCOMPARE(visibleIn(page, QStringLiteral("safetyCopterThrottleFailsafe"))->property("currentIndex").toInt(), 1);
}

void SafetyPageTest::copterReturnAltitude()
{
    QQuickItem *page = _open();
    // The item is fetched once and followed through all the steps, so "enabled" and "alarmed" are
    // read from the same object after each click.
    QQuickItem *field = find(page, QStringLiteral("safetyField_RTL_ALT"));
    QVERIFY(field);
    QVERIFY(field->isEnabled());
    QVERIFY(!field->property("alarmed").toBool());
    // "Return at current altitude" writes 0 and takes the field away.
    QVERIFY(clickScrolled(visibleIn(page, QStringLiteral("safetyRtlCurrentAltitude"))));
    // The new value travels to the vehicle and back through the event loop, so it is polled up to
    // a deadline; a single read right after the click could still see the old altitude.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("RTL_ALT")).toInt(), 0,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(!field->isEnabled());
    // Choosing a specified altitude again leaves the field at 0, marked until a value is entered.
    QVERIFY(clickScrolled(visibleIn(page, QStringLiteral("safetyRtlSpecifiedAltitude"))));
    QTRY_VERIFY(field->isEnabled());
    // Read once, without polling: RTL_ALT is still 0, so the mark has to be there as soon as the
    // field is enabled.
    QVERIFY(field->property("alarmed").toBool());
    // The number is stored as it is typed: 2000 in the field gives 2000 in RTL_ALT, with no unit
    // conversion in between.
    QVERIFY(typeScrolled(field, QStringLiteral("2000")));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("RTL_ALT")).toInt(), 2000,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(!field->property("alarmed").toBool());
}

void SafetyPageTest::copterGeoFence()
{
    QQuickItem *page = _open();
    QQuickItem *circle = visibleIn(page, QStringLiteral("safetyFenceCircle"));
    QVERIFY(circle);
    // The fence is off: its settings wait.
    QVERIFY(!circle->isEnabled());
    // The fence has to be switched on first, because the circle box takes no click while it is
    // disabled.
    QVERIFY(clickScrolled(visibleIn(page, QStringLiteral("safetyFenceEnable"))));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("FENCE_ENABLE")).toInt(), 1,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(circle->isEnabled());
    QVERIFY(circle->property("checked").toBool());
    QVERIFY(clickScrolled(circle));
    // FENCE_TYPE is a bit mask in which the circle has the value 2. The box was ticked, and the
    // click takes away that bit alone: 5 is 4 + 1, so the other fence types stay selected.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("FENCE_TYPE")).toInt(), 5,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(!circle->property("checked").toBool());
}

// ARMING_CHECK is a bit mask where 1 stands for all checks and 4 for the compass. The case walks
// it through 1, 0, 4 and back to 1, so each step depends on the value the step before has left.
void SafetyPageTest::armingChecksWithAll()
{
    QQuickItem *page = _open();
    QQuickItem *all = visibleIn(page, QStringLiteral("armingCheck_All"));
    QQuickItem *compass = visibleIn(page, QStringLiteral("armingCheck_Compass"));
    QVERIFY(all && compass);
    QVERIFY(visibleIn(page, QStringLiteral("armingCheck_Airspeed")));
    QVERIFY(!visibleIn(page, QStringLiteral("safetySkipNote")));
    // ARMING_CHECK 1: every check, the others disabled.
    QVERIFY(all->property("checked").toBool());
    QVERIFY(!compass->isEnabled());
    QVERIFY(!visibleIn(page, QStringLiteral("safetyArmingWarning")));

    QVERIFY(clickScrolled(all));
    // Clearing "All" does not fall back to the single checks: the mask becomes 0, no check is
    // left, and the warning appears.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("ARMING_CHECK")).toInt(), 0,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(compass->isEnabled());
    QTRY_VERIFY(visibleIn(page, QStringLiteral("safetyArmingWarning")));
    QVERIFY(clickScrolled(compass));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("ARMING_CHECK")).toInt(), 4,
                              VehicleTest::protocolDeadline(3000));
    // "All" again clears the others.
    QVERIFY(clickScrolled(all));
    // The result is 1 and not 5 (4 + 1): "All" replaces the single bits instead of being added to
    // them.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("ARMING_CHECK")).toInt(), 1,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(!compass->property("checked").toBool());

    // "System" explains itself.
    QQuickItem *help = visibleIn(page, QStringLiteral("armingCheckSystemHelp"));
    QVERIFY(help);
    scrollIntoView(help);
    // Scrolling moves the item, so a frame is awaited before its scene position is computed;
    // otherwise the pointer could be aimed at the old place.
    QVERIFY(waitForFrame(window()));
    // The pointer first goes to a spot left of the item and then onto it, so that the second move
    // enters the item and counts as hovering.
    QTest::mouseMove(window(), scenePoint(help, -2.0, 0.5));
    QTest::mouseMove(window(), scenePoint(help));
    QObject *tip = nullptr;
    // The lookup is repeated on each try, since the tip may not exist before the pointer is over
    // the item. The && keeps a null tip from being read.
    QTRY_VERIFY((tip = help->findChild<QObject *>(QStringLiteral("armingCheckSystemTip"))) != nullptr
                && tip->property("visible").toBool());
    QCOMPARE(tip->property("text").toString(),
             QStringLiteral("Storage,Main loop rate,Terrain,LUA Script,ADSB,Internal errors,GPIO,RPM,Relay,Parachute,Button."));
    QCOMPARE(tip->property("timeout").toInt(), 3000);
}

void SafetyPageTest::quadPlaneSections()
{
    // The two replacements need the exact entry text. If the shared list changes a value or a
    // type, indexOf returns -1, which is not a valid position for replace.
    QStringList entries = TuningTestVehicles::quadPlane();
    entries.replace(entries.indexOf(QStringLiteral("Q_RTL_MODE=0:INT8")), QStringLiteral("Q_RTL_MODE=3:INT8"));
    // 65544 is 65536 + 8, that is bit 16 and bit 3. Bit 16 is the one the page switches; bit 3 has
    // to survive its changes in the next case.
    entries.replace(entries.indexOf(QStringLiteral("Q_OPTIONS=0:INT32")), QStringLiteral("Q_OPTIONS=65544:INT32"));
    QVERIFY(_vehicle.connect(TuningTestVehicles::paramsOption(entries) + QStringList{"--type", "1"}));
    QQuickItem *page = _open();
    QVERIFY(page);
    QCOMPARE(_visibleSections(page), (QStringList{"safetyBATT", "safetyPlaneFailsafe", "safetyPlaneRtl", "safetyVtolRtl",
                                                  "safetyVtolAssist", "safetyArming"}));
    QVERIFY(visibleIn(page, QStringLiteral("safetyThrottleFailsafe"))->property("checked").toBool());
    QVERIFY(find(page, QStringLiteral("safetyField_ALT_HOLD_RTL")));
}

// The combo box joins two parameters. Index 2 is Q_RTL_MODE 2, index 3 is mode 3 with bit 16 of
// Q_OPTIONS clear, and index 4 is mode 3 with that bit set.
void SafetyPageTest::quadPlaneReturnMode()
{
    QQuickItem *page = _open();
    QQuickItem *mode = visibleIn(page, QStringLiteral("qrtlModeCombo"));
    QVERIFY(mode);
    // Compared character by character: the third entry contains a full-width comma, which has to
    // stay.
    const QStringList modes{"Fix Wing Always", "FW approach, then QRTL", "FW approach and Loiter down，then QRTL",
                            "QRTL Always", "Pure multi-rotor mode"};
    QCOMPARE(mode->property("model").toStringList(), modes);
    // Q_RTL_MODE 3 with bit 16 of Q_OPTIONS.
    QCOMPARE(mode->property("currentIndex").toInt(), 4);
    QVERIFY(visibleIn(page, QStringLiteral("safetyField_Q_LAND_FINAL_ALT")));
    QVERIFY(!visibleIn(page, QStringLiteral("safetyField_Q_RTL_ALT")));

    // The signal is raised directly with the chosen index, without opening the list.
    QVERIFY(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 3)));
    // 65544 less 65536 leaves 8: only bit 16 goes. Q_RTL_MODE was 3 already, so the next line can
    // read it once without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("Q_OPTIONS")).toInt(), 8,
                              VehicleTest::protocolDeadline(3000));
    QCOMPARE(parameter(_vehicle.vehicle, QStringLiteral("Q_RTL_MODE")).toInt(), 3);
    QTRY_COMPARE(mode->property("currentIndex").toInt(), 3);

    // Mode 2: the loiter descent radius and the QRTL altitude.
    QVERIFY(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("Q_RTL_MODE")).toInt(), 2,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY(visibleIn(page, QStringLiteral("safetyField_Q_RTL_ALT")));
    QVERIFY(visibleIn(page, QStringLiteral("safetySame_Q_FW_LND_APR_RAD")));
    // Choosing pure multi-rotor sets the bit and mode 3.
    QVERIFY(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("Q_RTL_MODE")).toInt(), 3,
                              VehicleTest::protocolDeadline(3000));
    // The bit is added to what was there: 8 + 65536 is 65544 again.
    QTRY_COMPARE(parameter(_vehicle.vehicle, QStringLiteral("Q_OPTIONS")).toInt(), 65544);
    QTRY_COMPARE(mode->property("currentIndex").toInt(), 4);

    // Switched to a plain plane, the VTOL sections go.
    _setParam(QStringLiteral("Q_ENABLE"), 0);
    QTRY_COMPARE(_visibleSections(page), (QStringList{"safetyBATT", "safetyPlaneFailsafe", "safetyPlaneRtl", "safetyArming"}));
    // Q_ENABLE takes effect after a reboot: the station offers one; later.
    QQuickItem *later = nullptr;
    // The lambda stores each lookup in later, so after the wait it points to the button that was
    // found visible.
    QVERIFY(QTest::qWaitFor([&later] { return (later = findVisible(window(), QStringLiteral("rebootLaterButton"))) != nullptr; },
                            ZvtTest::scaledMs(5000)));
    // The offer has to be answered here, or cleanup would report it as left open.
    QVERIFY(click(window(), later));
    QTRY_VERIFY(!findVisible(window(), QStringLiteral("rebootLaterButton")));
}

void SafetyPageTest::roverSectionsAndBatteryReboot()
{
    QStringList entries = TuningTestVehicles::common();
    // The "=" in the prefix limits the removal to this one parameter; longer names that begin the
    // same way stay. Without it the page shows the reboot button in place of the battery's
    // failsafe fields.
    entries.removeIf([](const QString &entry) { return entry.startsWith(QLatin1String("BATT_CAPACITY=")); });
    entries << "MODE1=0:INT8" << "FS_GCS_ENABLE=0:INT8" << "FS_THR_ENABLE=1:INT8" << "FS_THR_VALUE=910:INT16"
            << "FS_CRASH_CHECK=0:INT8";
    QVERIFY(_vehicle.connect(TuningTestVehicles::paramsOption(entries)
                             + QStringList{"--type", "10", "--command", "246=never"}));
    QQuickItem *page = _open();
    QVERIFY(page);
    QCOMPARE(_visibleSections(page), (QStringList{"safetyBATT", "safetyRoverFailsafe", "safetyArming"}));
    QVERIFY(visibleIn(page, QStringLiteral("safetyField_FS_THR_VALUE")));
    // The monitor is on but its failsafe parameters come after a reboot.
    QQuickItem *reboot = visibleIn(page, QStringLiteral("safetyReboot_BATT"));
    QVERIFY(reboot);
    QVERIFY(!visibleIn(page, QStringLiteral("safetyField_BATT_LOW_VOLT")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    // Only messages received after this count can match below, so the mark is taken after the sync
    // and before the click. A reboot command from earlier would otherwise pass for the answer to
    // the click.
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(reboot));
    QVERIFY(_vehicle.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                         [](const ZvtSimVehicle::Message &m) { return m.number("command") == kRebootCommand; },
                                         mark));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the
// class, as the last line does.
ZVT_SCREEN_TEST_MAIN(SafetyPageTest)

#include "SafetyPageTest.moc"
