// A question that ends in a command is bound to the vehicle it was asked for, in a real window against two
// simulated PX4 vehicles on links of their own: a flight mode, a guided take-off or the toolbar's arm asked for
// vehicle 1 and confirmed after vehicle 2 became active goes to vehicle 1 alone; the question names its vehicle
// while two are connected; a calibration asked on vehicle 1's setup page goes nowhere once vehicle 2 is active; a
// photo interval typed for a camera goes to that camera, not to the one shown after the current camera or the active
// vehicle changed; a question whose vehicle goes closes, and nothing is sent to the other.
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "LinkManager.h"
#include "MavlinkCameraControl.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtCameraManager.h"
#include "ZvtServiceUrls.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QScopeGuard>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

// The number of MAV_CMD_NAV_TAKEOFF in MAVLink.
constexpr int kCommandTakeoff = 22;

/// The mode requests a simulated vehicle received: SET_MODE and DO_SET_MODE.
int modeRequests(const ZvtSimVehicle &sim)
{
    // A mode can be asked for by a message of its own or as a command inside COMMAND_LONG, so both
    // are added up. A count of one kind would miss a request sent the other way.
    int count = int(sim.received(QStringLiteral("SET_MODE")).size());
    for (const ZvtSimVehicle::Message &m : sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += int(int(m.number(QStringLiteral("command"))) == MAV_CMD_DO_SET_MODE);
    }
    return count;
}

// Counts what the simulated vehicle received, whether or not it carried the command out. Cases
// that expect no new command take this number before the confirming click and compare it again
// after a sync.
int commands(const ZvtSimVehicle &sim, int command)
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += int(m.number(QStringLiteral("command")) == command);
    }
    return count;
}

} // namespace

// The cases share the two vehicles that initTestCase() connects, and Qt Test runs the slots in the
// order they are declared. questionOfAGoneVehicleCloses() has to stay the last case, since it
// closes vehicle 2 and the others need both. A case that arms vehicle 1 disarms it again for those
// after it.
class BoundQuestionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void modeGoesToItsVehicle();
    void guidedActionGoesToItsVehicle();
    void armGoesToItsVehicle();
    void calibrationGoesNowhereAfterASwitch();
    void typedCameraValueStaysWithItsCamera();
    void questionOfAGoneVehicleCloses();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    // Waits up to five scaled seconds for the vehicle with this system id. The cases check the
    // result against null before they use it.
    Vehicle *_vehicle(int id) const { return VehicleTest::waitForVehicle(id, ZvtTest::scaledMs(5000)); }
    /// Makes the vehicle active and waits until the toolbar shows it.
    bool _activate(Vehicle *vehicle) const;
    /// Opens the flight-mode menu and chooses the mode: the question's text once it shows, empty otherwise.
    QString _askMode(const QString &mode) const;

    ZvtTestHttpServer _server;
    // Counted from 0 while the vehicles count from 1: _sims[0] and _configs[0] belong to vehicle
    // 1, _sims[1] and _configs[1] to vehicle 2.
    ZvtSimVehicle *_sims[2] = {nullptr, nullptr};
    SharedLinkConfigurationPtr _configs[2];
};

bool BoundQuestionsTest::_activate(Vehicle *vehicle) const
{
    MultiVehicleManager::instance()->setActiveVehicle(vehicle);
    QQuickItem *selector = find(_window(), QStringLiteral("vehicleSelector"));
    // The manager's active vehicle alone is not enough: a click made before the toolbar has
    // followed could still meet the window in its old state. Without a selector the condition
    // stays false and the wait times out. The vehicle must not be null, as its id is part of the
    // expected text.
    return QTest::qWaitFor([&]() {
        return MultiVehicleManager::instance()->activeVehicle() == vehicle && selector
               && selector->property("displayText").toString() == QStringLiteral("Vehicle %1").arg(vehicle->id());
    }, ZvtTest::scaledMs(5000));
}

QString BoundQuestionsTest::_askMode(const QString &mode) const
{
    QQuickItem *button = nullptr;
    QQuickItem *question = nullptr;
    // Each step needs the one before it, and the || chain ends at the first that fails. The two
    // predicates store the item they find, so button is set before it is clicked and question
    // before its text is read. The question is left open and unanswered for the caller.
    if (!click(_window(), findVisible(_window(), QStringLiteral("flightModeIndicator")))
        || !QTest::qWaitFor([&]() { return (button = findVisible(_window(), QStringLiteral("flightModeButton_") + mode)); },
                            ZvtTest::scaledMs(5000))
        || !click(_window(), button)
        || !QTest::qWaitFor([&]() { return (question = findVisible(_window(), QStringLiteral("flightModeConfirmText"))); },
                            ZvtTest::scaledMs(5000))) {
        return {};
    }
    return question->property("text").toString();
}

void BoundQuestionsTest::initTestCase()
{
    // Tiles and every other service from a local server.
    QVERIFY(_server.listen());
    MapViewTest::serveTiles(_server);
    // Set before startStation(), so that the station's first requests go to the local server
    // already.
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    QVERIFY(startStation());
    SettingsManager::instance()->flightMapSettings()->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    SettingsManager::instance()->flightMapSettings()->mapType()->setRawValue(QStringLiteral("Custom"));
    // Their airframe set, as on every PX4 vehicle: the set-up summary would report the parameters missing.
    for (int i = 0; i < 2; ++i) {
        // The system id is i + 1, so _sims[0] becomes vehicle 1. The cases and _vehicle() rely on
        // this numbering.
        _sims[i] = new ZvtSimVehicle();
        // Each with a camera; vehicle 1 with a second one beside it.
        QStringList options{"--rate", "10", "--sysid", QString::number(i + 1), "--param", "SYS_AUTOSTART=4001:INT32",
                            "--param", "SYS_AUTOCONFIG=0:INT32", "--with", "camera"};
        if (i == 0) {
            // Gives vehicle 1 two cameras, which typedCameraValueStaysWithItsCamera() waits for
            // and switches between.
            options << "--set" << R"(camera.second={"compid":101,"model":"Second Cam"})";
        }
        _configs[i] = VehicleTest::connectSimVehicle(*_sims[i], options, QStringLiteral("SimLink%1").arg(i + 1));
        QVERIFY(_configs[i]);
        Vehicle *vehicle = _vehicle(i + 1);
        QVERIFY(vehicle);
        // The cases start from vehicles that are fully there: a position first, then the end of
        // the initial connect, which gets the longer time limit.
        QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), ZvtTest::scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    }
    // The texts expected by the cases begin with "Vehicle 1:" or "Vehicle 2:", and a question
    // names its vehicle while two are connected.
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 2);
    QVERIFY(dismissMessages(_window()));
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    // _askMode() needs this setting, as it waits for a question between choosing the mode and the
    // command.
    SettingsManager::instance()->flightModeSettings()->requireModeChangeConfirmation()->setRawValue(true);
}

void BoundQuestionsTest::modeGoesToItsVehicle()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    const QString mode = QStringLiteral("Position");
    // If either vehicle were in this mode already, the checks at the end would prove nothing: the
    // first could pass without a command, and the second could not show a change.
    QVERIFY(first->flightMode() != mode && second->flightMode() != mode);
    const QString secondMode = second->flightMode();
    QVERIFY(_activate(first));

    // Asked for vehicle 1, which the question names: two are connected.
    const QString question = QStringLiteral("Vehicle 1: Change flight mode to %1?").arg(mode);
    QCOMPARE(_askMode(mode), question);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("mode-question")));

    // Vehicle 2 becomes active while the question is open; it still asks for vehicle 1.
    QVERIFY(_activate(second));
    QTRY_COMPARE(find(_window(), QStringLiteral("flightModeConfirmText"))->property("text").toString(), question);
    // Taken before the click, as vehicle 2 may have received mode requests earlier. What counts is
    // that the number does not grow.
    const int toSecond = modeRequests(*_sims[1]);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("flightModeConfirm"))));

    QTRY_VERIFY_WITH_TIMEOUT(first->flightMode() == mode, ZvtTest::scaledMs(10000));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")));
    // A request sent to the wrong vehicle could still be under way when vehicle 1 has changed its
    // mode. The sync comes before the count, so that such a request would have arrived and be
    // seen.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sims[1], second));
    QCOMPARE(modeRequests(*_sims[1]), toSecond);
    QCOMPARE(second->flightMode(), secondMode);
}

void BoundQuestionsTest::guidedActionGoesToItsVehicle()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    QVERIFY(!first->armed() && !second->armed());
    QVERIFY(_activate(first));
    QQuickItem *takeoff = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((takeoff = findVisible(_window(), QStringLiteral("guided_takeoff"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), takeoff));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("guidedConfirmText"))));
    const QString question = QStringLiteral("Vehicle 1: Takeoff from ground and hold position.");
    QCOMPARE(text->property("text").toString(), question);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("guided-question")));

    // The question stays open over the switch. From here on the active vehicle and the vehicle
    // asked for differ, which is what the confirming click below is meant to try.
    QVERIFY(_activate(second));
    QCOMPARE(text->property("text").toString(), question);
    const int toSecond = commands(*_sims[1], kCommandTakeoff);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("guidedConfirm"))));

    // The predicate is needed because COMMAND_LONG carries many commands; another one sent to
    // vehicle 1 must not end the wait.
    QVERIFY(_sims[0]->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(10000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("command")) == kCommandTakeoff;
    }));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("guidedConfirm")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sims[1], second));
    QCOMPARE(commands(*_sims[1], kCommandTakeoff), toSecond);
    QVERIFY(!second->armed());
    // The take-off arms vehicle 1. It is disarmed again without waiting here, and
    // armGoesToItsVehicle() waits for that at its start.
    QTRY_VERIFY_WITH_TIMEOUT(first->armed(), ZvtTest::scaledMs(10000));
    first->setArmed(false, true);
}

void BoundQuestionsTest::armGoesToItsVehicle()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    // Polled rather than checked once, since the disarm at the end of the guided case may still be
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(!first->armed() && !second->armed(), ZvtTest::scaledMs(10000));
    QVERIFY(_activate(first));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("armedIndicator"))));
    QQuickItem *arm = nullptr;
    QTRY_VERIFY((arm = findVisible(_window(), QStringLiteral("armButton"))));
    QVERIFY(click(_window(), arm));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("armQuestionText"))));
    const QString question = QStringLiteral("Vehicle 1: Arm the vehicle?");
    QCOMPARE(text->property("text").toString(), question);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("arm-question")));

    QVERIFY(_activate(second));
    QCOMPARE(text->property("text").toString(), question);
    // Arming and disarming share this command number, so the comparison below also notices a
    // disarm sent to vehicle 2.
    const int toSecond = commands(*_sims[1], MAV_CMD_COMPONENT_ARM_DISARM);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("armConfirm"))));
    QTRY_VERIFY_WITH_TIMEOUT(first->armed(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("armedIndicatorPanel")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sims[1], second));
    QCOMPARE(commands(*_sims[1], MAV_CMD_COMPONENT_ARM_DISARM), toSecond);
    QVERIFY(!second->armed());
    // Waits for the disarm this time, so the cases that follow start with vehicle 1 on the ground
    // state they expect, disarmed.
    first->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!first->armed(), ZvtTest::scaledMs(10000));
}

void BoundQuestionsTest::calibrationGoesNowhereAfterASwitch()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    QVERIFY(_activate(first));
    // Runs on each way out, also when a QVERIFY returns early, so that the next case finds the fly
    // view again.
    const auto back = qScopeGuard([this]() { (void)_window()->setProperty("currentView", QStringLiteral("fly")); });
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *sensors = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sensors = findVisible(_window(), QStringLiteral("setupButton_Sensors"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), sensors));
    QQuickItem *compass = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((compass = findVisible(_window(), QStringLiteral("compassButton"))), ZvtTest::scaledMs(5000));
    // The vehicles are on UDP: the page first warns about calibrating over a wireless link.
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("wifiCalibrationWarning")));
    // The warning has to be answered before the compass button is clicked, as it lies over the
    // page until then.
    QVERIFY(answerDialog(_window(), QStringLiteral("wifiCalibrationWarning"), QStringLiteral("OK")));
    QVERIFY(click(_window(), compass));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("calibrationConfirmText"))));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Vehicle 1: Click Ok to start calibration."));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("calibration-question")));

    // The page and its question go with the vehicle it was opened for: nothing is calibrated.
    QVERIFY(_activate(second));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("calibrationConfirmText")));
    // Both vehicles are looked at, the one asked for and the one now active. The count can be
    // compared with 0 and not with an earlier number, because no case confirms a calibration. The
    // sync first lets a command under way arrive.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(VehicleTest::syncToSimVehicle(*_sims[i], _vehicle(i + 1)));
        QCOMPARE(commands(*_sims[i], MAV_CMD_PREFLIGHT_CALIBRATION), 0);
    }
}

void BoundQuestionsTest::typedCameraValueStaysWithItsCamera()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    auto *firstCameras = qobject_cast<ZvtCameraManager *>(first->cameraManager());
    auto *secondCameras = qobject_cast<ZvtCameraManager *>(second->cameraManager());
    QVERIFY(firstCameras && secondCameras);
    // Cameras are discovered after the vehicle connects, so their number is awaited before they
    // are picked by index.
    QTRY_VERIFY_WITH_TIMEOUT(firstCameras->cameras()->count() == 2 && secondCameras->currentCameraInstance(),
                             ZvtTest::scaledMs(10000));
    firstCameras->setCurrentCamera(0);
    QVERIFY(_activate(first));
    // Index 0 is vehicle 1's first camera, 1 its second and 2 the current one of vehicle 2. The
    // first comes from currentCameraInstance(), which is why camera 0 was made current above.
    MavlinkCameraControl *cameras[3] = {firstCameras->currentCameraInstance(),
                                        qobject_cast<MavlinkCameraControl *>(firstCameras->cameras()->get(1)),
                                        secondCameras->currentCameraInstance()};
    for (MavlinkCameraControl *camera : cameras) {
        QVERIFY(camera);
        // All three start with the same interval of 2, so a 4.5 or 6.5 that lands on the wrong
        // camera stands out.
        camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
        camera->setPhotoLapse(2);
    }
    // Captures by reference, which works because the guard is declared after the locals it uses
    // and so runs before they go.
    const auto restore = qScopeGuard([&]() {
        for (MavlinkCameraControl *camera : cameras) {
            camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_SINGLE);
        }
        firstCameras->setCurrentCamera(0);
    });
    // Types an interval and leaves it without Enter.
    const auto typeInterval = [this](const QString &text) {
        // The field is looked up anew at each poll and not kept between calls, since the dialog
        // may have put another one in its place for another camera.
        QQuickItem *field = nullptr;
        if (!QTest::qWaitFor([&]() { return (field = find(findVisible(_window(), QStringLiteral("photoLapse")), QStringLiteral("field"))); },
                             ZvtTest::scaledMs(5000))
            || !click(_window(), field) || !QTest::qWaitFor([field]() { return field->hasActiveFocus(); }, ZvtTest::scaledMs(5000))) {
            return false;
        }
        // Selecting all and deleting clears the old interval. Otherwise "4.5" would be typed next
        // to the 2 that is there.
        QTest::keyClick(_window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(_window(), Qt::Key_Delete);
        for (const QChar c : text) {
            QTest::keyClick(_window(), c.toLatin1());
        }
        // The focus is still in the field here and the value has not been confirmed. The switch
        // that the caller makes next has to bring it to its camera.
        return true;
    };
    QQuickItem *settings = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((settings = findVisible(_window(), QStringLiteral("cameraSettingsButton"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), settings));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("cameraSettingsDialog")));

    // The current camera changes while an interval is typed for the first: the first gets it.
    QVERIFY(typeInterval(QStringLiteral("4.5")));
    firstCameras->setCurrentCamera(1);
    QTRY_COMPARE(cameras[0]->photoLapse(), 4.5);
    // The field now belongs to the second camera, so it has to show that camera's own 2 and not
    // the 4.5 typed a moment ago.
    QVERIFY(QTest::qWaitFor([&]() { return find(findVisible(_window(), QStringLiteral("photoLapse")), QStringLiteral("field")); },
                            ZvtTest::scaledMs(5000)));
    QCOMPARE(find(findVisible(_window(), QStringLiteral("photoLapse")), QStringLiteral("field"))->property("text").toString(),
             QStringLiteral("2"));
    QCOMPARE(cameras[1]->photoLapse(), 2.0);

    // Vehicle 2 becomes active while one is typed for vehicle 1's second camera: that camera gets it.
    QVERIFY(typeInterval(QStringLiteral("6.5")));
    QVERIFY(_activate(second));
    QTRY_COMPARE(cameras[1]->photoLapse(), 6.5);
    // Closed before the last two checks, so that a value written by closing the dialog would be
    // seen as well: vehicle 2's camera keeps its 2 and the first camera its 4.5.
    QVERIFY(answerDialog(_window(), QStringLiteral("cameraSettingsDialog"), QStringLiteral("Close")));
    QCOMPARE(cameras[2]->photoLapse(), 2.0);
    QCOMPARE(cameras[0]->photoLapse(), 4.5);
}

void BoundQuestionsTest::questionOfAGoneVehicleCloses()
{
    Vehicle *first = _vehicle(1);
    Vehicle *second = _vehicle(2);
    QVERIFY(first && second);
    QVERIFY(_activate(second));
    const QString mode = QStringLiteral("Hold");
    // Has to hold before the question is asked; otherwise the same check at the end could not tell
    // whether vehicle 1 was left alone.
    QVERIFY(first->flightMode() != mode);
    QCOMPARE(_askMode(mode), QStringLiteral("Vehicle 2: Change flight mode to %1?").arg(mode));
    const int toFirst = modeRequests(*_sims[0]);

    // Vehicle 2 goes: its question closes, and vehicle 1, active now, is asked nothing.
    QVERIFY(VehicleTest::closeSimVehicle(_configs[1], _sims[1], 2));
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), first);
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("flightModeConfirm")));
    // With vehicle 2 gone, a request sent by mistake would go to vehicle 1. The sync lets it
    // arrive before the count is compared.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sims[0], first));
    QCOMPARE(modeRequests(*_sims[0]), toFirst);
    QVERIFY(first->flightMode() != mode);
}

void BoundQuestionsTest::cleanup()
{
    // Runs after each case, so the message lists what that case left open and the next one starts
    // from a closed window.
    const QString left = closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void BoundQuestionsTest::cleanupTestCase()
{
    // The last case normally closed vehicle 2 already, so the results are dropped and not checked.
    for (int i = 0; i < 2; ++i) {
        (void)VehicleTest::closeSimVehicle(_configs[i], _sims[i], i + 1);
    }
}

ZVT_SCREEN_TEST_MAIN(BoundQuestionsTest)
#include "BoundQuestionsTest.moc"
