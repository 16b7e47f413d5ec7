// The fly view's tool strip with the pre-flight checklist and the properties panel, and the airspeed page of the
// sensors page, in the assembled station's window against the simulated ArduPilot vehicle: the list a vehicle
// class gets, its pop-up checks driven with the mouse until the vehicle's checklist state passes, the motor and
// fail-safe pages' writes, the in-flight airspeed calibration and the way from the airspeed page to it.
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QScopeGuard>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Runs the station's window with real mouse and keyboard input and checks two sides of each step:
// what the QML items show and which MAVLink messages the simulated vehicle receives. A case begins
// with _connect, which starts a simulator, opens its link and waits for parameters and telemetry;
// the helpers then open panels and pages by object name. Traffic checks take the simulator's
// received count as a mark before the input and look only at messages from that index on. The
// three connection members are shared by the helpers, and cleanup closes them after a case, so the
// next one can again expect vehicle 1.
class FlyViewChecksScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void vtolChecklistPasses();
    void listPerVehicleClass();
    void multirotorPages();
    void propertiesAndAirspeedPage();
    void propertiesLoiterRadiusAndHeightLimit();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    // Fills _sim, _config and _vehicle. On false some of them may already be set, so the case must
    // end there and leave the closing to cleanup.
    bool _connect(const QStringList &options);
    /// Opens the checklist from the tool strip; its panel.
    QQuickItem *_openChecklist();
    /// Clicks the check and waits for its pop-up page (by object name); null when none opens.
    QObject *_openPage(const QString &check, const QString &page);
    // True only once the page object is destroyed; the caller's pointer is dead from then on and
    // the page has to be fetched again through _openPage.
    bool _closePage(QObject *page);
    // Looks the check up afresh on each call, so no pointer is kept across a change of list or
    // vehicle.
    QQuickItem *_check(const QString &name) const { return find<QQuickItem>(_window(), name); }
    // A check that is not in the window counts as not passed.
    bool _passed(const QString &name) const { return _check(name) && _check(name)->property("passed").toBool(); }
    // The text of the shown banner, or an empty string while it is absent, hidden or without
    // children.
    QString _banner() const;
    /// An item of a pop-up page, looked up in its visual tree.
    static QQuickItem *_pageItem(QObject *page, const QString &name)
    {
        // A Qt Quick popup is a QObject and not an item, so the search has to start from its
        // contentItem.
        auto *content = page ? page->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? find<QQuickItem>(content, name) : nullptr;
    }
    // Messages of one name from index from on, in order of arrival; it syncs with the simulator
    // first.
    QList<ZvtSimVehicle::Message> _received(const QString &name, int from) const;

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // A plain pointer to the station's vehicle. It is cleared before the link is closed, so that
    // nothing reaches through it afterwards.
    Vehicle *_vehicle = nullptr;
};

// Qt Test runs this once before the cases. It leaves the station without links or vehicles,
// because _connect waits for a vehicle with the id 1.
void FlyViewChecksScreenTest::initTestCase()
{
    QVERIFY(startStation());
    // This comes before the links are removed; with it still on, a UDP link could appear by itself
    // and break the waits for an empty station.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        // A link may have no configuration any more, in which case there is nothing to remove.
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
    // The cases reach the checklist through its tool strip button, so its use is switched on for
    // the whole run.
    SettingsManager::instance()->appSettings()->useChecklist()->setRawValue(true);
}

// Qt Test calls this after each case, including one that failed halfway. A failing QVERIFY returns
// from the function, which is why the order of the steps matters here.
void FlyViewChecksScreenTest::cleanup()
{
    // Open popups are collected and closed while the vehicle still exists, but judged only at the
    // end, after the link has been taken down.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    // The case's own vehicle is gone with its link, and no other came.
    _vehicle = nullptr;
    // After listPerVehicleClass has run through, its last vehicle is already closed, so this is
    // then a second call with the same members.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
    QVERIFY2(VehicleTest::waitForNoVehicles(), "a vehicle or link stayed after the case");
    // Checked last: failing earlier would skip closing the vehicle and carry the trouble into the
    // next case.
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

bool FlyViewChecksScreenTest::_connect(const QStringList &options)
{
    // Telemetry a passing checklist needs: a charged battery, twelve satellites and the receiver's signal.
    QStringList arguments{"--autopilot", "ardupilot", "--rate", "5", "--telemetry", "SYS_STATUS,GPS_RAW_INT,BATTERY_STATUS,RC_CHANNELS,VFR_HUD",
                          "--set", "state.gps.satellites=12", "--set", "state.rcRssi=80", "--set", "state.battery.remaining=90"};
    // The member is overwritten here, so an earlier simulator must have gone through
    // closeSimVehicle before the next _connect, as listPerVehicleClass does for each row.
    _sim = new ZvtSimVehicle;
    // The case's own options follow the common ones on the simulator's command line.
    _config = VehicleTest::connectSimVehicle(*_sim, arguments + options);
    if (!_config) {
        return false;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    // The null check comes first, since the wait reads through _vehicle. Parameters get the longer
    // limit of 30 s before scaling.
    if (!_vehicle || !QTest::qWaitFor([this]() { return _vehicle->parameterManager()->parametersReady(); },
                                      ZvtTest::scaledMs(30000))) {
        return false;
    }
    // The messages of the connection (missing parameters and the like) are acknowledged.
    QTest::qWait(600);
    (void)dismissMessages(_window());
    // Waits for values that arrive with the telemetry. The signal has to lie in 1 to 100: 0 means
    // none, and MAVLink's 255 for an unknown strength must not count as a good one.
    const bool ready = QTest::qWaitFor([this]() { return _vehicle->allSensorsHealthy() && _vehicle->rcRSSI() > 0 && _vehicle->rcRSSI() <= 100; },
                                       ZvtTest::scaledMs(10000));
    if (!ready) {
        // The wait covers two conditions, so the log tells which of them was missing.
        qWarning() << "telemetry not ready: sensors healthy" << _vehicle->allSensorsHealthy() << "rc rssi"
                   << _vehicle->rcRSSI();
    }
    return ready;
}

// Returns null when the button does not show up, when it cannot be clicked or when the panel stays
// hidden.
QQuickItem *FlyViewChecksScreenTest::_openChecklist()
{
    QQuickItem *button = nullptr;
    // The assignment inside the condition is intended: each poll stores the latest lookup, and a
    // non-null button ends the wait.
    if (!QTest::qWaitFor([&]() { return (button = findVisible(_window(), "toolStripButton_PreFlightCheckList")); },
                         ZvtTest::scaledMs(5000))
        || !click(_window(), button)) {
        return nullptr;
    }
    // The result of the wait can be dropped, because the last poll leaves null here when the panel
    // was not visible.
    QQuickItem *panel = nullptr;
    (void)QTest::qWaitFor([&]() { return (panel = findVisible(_window(), "preFlightCheckListPanel")); },
                          ZvtTest::scaledMs(5000));
    return panel;
}

QObject *FlyViewChecksScreenTest::_openPage(const QString &check, const QString &page)
{
    if (!click(_window(), _check(check))) {
        return nullptr;
    }
    QObject *popup = nullptr;
    (void)QTest::qWaitFor([&]() {
        // Searched again in each poll, since the page may be created only after the click.
        popup = _window()->findChild<QObject *>(page);
        // In Qt Quick Controls opened turns true when the enter transition is over, so later
        // clicks do not aim at items still moving.
        return popup && popup->property("opened").toBool();
    }, ZvtTest::scaledMs(5000));
    return popup;
}

bool FlyViewChecksScreenTest::_closePage(QObject *page)
{
    // QPointer turns null when the object is deleted, which is how the end of the page is seen.
    // Without waiting for that, the next _openPage could find the old page under the same name.
    QPointer<QObject> guard(page);
    auto *close = page ? _pageItem(page, "popupClose") : nullptr;
    return click(_window(), close) && QTest::qWaitFor([&]() { return !guard; }, ZvtTest::scaledMs(5000));
}

QString FlyViewChecksScreenTest::_banner() const
{
    auto *banner = find<QQuickItem>(_window(), "banner");
    if (!banner || !banner->isVisible() || banner->childItems().isEmpty()) {
        return QString();
    }
    // The text belongs to the banner's first child item, not to the banner itself.
    return banner->childItems().first()->property("text").toString();
}

QList<ZvtSimVehicle::Message> FlyViewChecksScreenTest::_received(const QString &name, int from) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QList<ZvtSimVehicle::Message> found;
    // The mark is a count and so the index of the first new message: with 40 messages received
    // before, 0 to 39 are skipped and the search starts at 40.
    for (int i = from; i < _sim->receivedCount(); i++) {
        if (_sim->received().at(i).name == name) {
            found.append(_sim->received().at(i));
        }
    }
    return found;
}

// Walks the whole list in its order: the initial group, then the extension group, then the final
// one. A later group is used only after it has become enabled.
void FlyViewChecksScreenTest::vtolChecklistPasses()
{
    // A plane with Q_ENABLE counts as VTOL.
    QVERIFY(_connect({"--type", "fixedwing", "--param", "Q_ENABLE=1:INT8", "--custom-mode", "10"}));
    QVERIFY(_vehicle->vtol());
    QQuickItem *panel = _openChecklist();
    QVERIFY(panel);
    QVERIFY(panel->property("checklistUrl").toString().endsWith("/PrecheckList/qml/checklists/MrvVTOLChecklist.qml"));
    QCOMPARE(find<QQuickItem>(_window(), "initialChecks")->property("name").toString(), QStringLiteral("VTOL Initial Checks"));
    QCOMPARE(find<QQuickItem>(_window(), "extensionChecks")->property("name").toString(), QStringLiteral("VTOL Extension Check"));
    // The state before any click; the Passed further down is therefore a change made by this case.
    QCOMPARE(int(_vehicle->checkListState()), int(Vehicle::CheckListFailed));

    // The initial group: the hardware and battery confirmations; the other telemetry checks pass by themselves.
    QVERIFY(click(_window(), _check("hardwareCheck")));
    QVERIFY(click(_window(), _check("batteryCheck")));
    // The result is not asserted at once, so that a failure first logs the state and text of each
    // initial check; the assertion follows after the block.
    if (!QTest::qWaitFor([this]() { return find<QQuickItem>(_window(), "initialChecks")->property("passed").toBool(); },
                         ZvtTest::scaledMs(5000))) {
        for (const char *name : {"hardwareCheck", "batteryCheck", "sensorsCheck", "gpsCheck", "rcCheck"}) {
            qWarning() << name << _check(name)->property("passed") << _check(name)->property("text");
        }
    }
    QVERIFY(find<QQuickItem>(_window(), "initialChecks")->property("passed").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(find<QQuickItem>(_window(), "extensionChecks")->isEnabled(), ZvtTest::scaledMs(5000));

    // The airspeed check: closing the page does not pass it; zeroing and blowing do.
    QObject *page = _openPage("extensionCheck_0", "airspeedMeterTest");
    QVERIFY(page);
    QCOMPARE(page->property("title").toString(), QStringLiteral("Airspeed Check"));
    QVERIFY(_closePage(page));
    // Tells a page that was merely closed from one whose steps were carried out.
    QVERIFY(!_passed("extensionCheck_0"));
    page = _openPage("extensionCheck_0", "airspeedMeterTest");
    QVERIFY(click(_window(), _pageItem(page, "zeroAirspeedButton")));
    QQuickItem *start = nullptr;
    // The start button is awaited because it shows only after the zeroing. The lookup is stored in
    // each try, so start is valid for the click below.
    QTRY_VERIFY_WITH_TIMEOUT((start = _pageItem(page, "startAirspeedButton")) && start->isVisible(),
                             ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), start));
    // Stands for blowing into the sensor: the simulated airspeed rises to 22 after the start, and
    // VFR_HUD, which is among the requested telemetry, carries it to the station.
    QVERIFY(_sim->setState({{"airspeed", 22.0}}));
    QTRY_VERIFY_WITH_TIMEOUT(_passed("extensionCheck_0"), ZvtTest::scaledMs(5000));

    // The rudder check: closing does not pass; the first step switches to Manual, the next ones pass.
    page = _openPage("extensionCheck_1", "rudderTest");
    QVERIFY(page);
    QVERIFY(_closePage(page));
    QVERIFY(!_passed("extensionCheck_1"));
    page = _openPage("extensionCheck_1", "rudderTest");
    QVERIFY(click(_window(), _pageItem(page, "rudderStepButton")));
    // The mode is read from the vehicle, so it changes only when the simulator reports it back;
    // hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Manual"), ZvtTest::scaledMs(5000));
    QCOMPARE(_pageItem(page, "rudderStepButton")->property("text").toString(), QStringLiteral("Confirm"));
    // The action is a plain object and not an item, so it is found with findChild and its
    // remaining steps are called directly instead of clicked.
    QObject *action = page->findChild<QObject *>("rudderAction");
    QVERIFY(action);
    bool result = false;
    QVERIFY(QMetaObject::invokeMethod(action, "next", Q_RETURN_ARG(bool, result)));
    QVERIFY(result);
    // Compared without waiting: when next returns true, the vehicle must already report the new
    // mode.
    QCOMPARE(_vehicle->flightMode(), QStringLiteral("FBW A"));
    QVERIFY(QMetaObject::invokeMethod(action, "next", Q_RETURN_ARG(bool, result)));
    QTRY_VERIFY_WITH_TIMEOUT(_passed("extensionCheck_1"), ZvtTest::scaledMs(5000));

    // Motors, radio, fail-safes and flight mode pass when their pages close.
    const QStringList closing{"motorTest", "radioConfirm", "safeProtection", "flightModeSelector"};
    // Airspeed and rudder hold the numbers 0 and 1, so the pages start at 2: motorTest is
    // extensionCheck_2 and flightModeSelector is extensionCheck_5.
    for (int i = 0; i < closing.size(); i++) {
        page = _openPage(QStringLiteral("extensionCheck_%1").arg(i + 2), closing.at(i));
        QVERIFY2(page, qPrintable(closing.at(i)));
        QVERIFY(_closePage(page));
        QTRY_VERIFY_WITH_TIMEOUT(_passed(QStringLiteral("extensionCheck_%1").arg(i + 2)), ZvtTest::scaledMs(5000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(find<QQuickItem>(_window(), "finalChecks")->isEnabled(), ZvtTest::scaledMs(5000));

    // The camera: one trigger, held off for 500 ms; closing passes.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Taken after the sync, so messages still on their way from earlier steps fall before the
    // mark.
    const int mark = _sim->receivedCount();
    page = _openPage("cameraTriggerCheck", "triggerCamera");
    QVERIFY(page);
    QCOMPARE(_pageItem(page, "triggerCounter")->property("text").toString(), QStringLiteral("Number of triggers:00000"));
    QQuickItem *trigger = _pageItem(page, "triggerButton");
    QVERIFY(click(_window(), trigger));
    // No wait here: the button has to be off as soon as the click is handled, or a quick second
    // click would trigger again.
    QVERIFY(!trigger->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(trigger->isEnabled(), 3000);
    // The command may have arrived while the button was held off, so the search starts at the mark
    // and not at the present end of the list.
    const auto shot = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("command") == 203;
    }, mark);
    QVERIFY(shot);
    QCOMPARE(shot->number("param5"), 1.0);
    QVERIFY(_closePage(page));
    QVERIFY(click(_window(), _check("windCheck")));
    QVERIFY(click(_window(), _check("areaCheck")));
    // Wind and area are confirmed by a plain click. With them the last open checks are done, and
    // only then may the vehicle's state turn to Passed.
    QTRY_COMPARE_WITH_TIMEOUT(int(_vehicle->checkListState()), int(Vehicle::CheckListPassed), ZvtTest::scaledMs(5000));
    QTRY_VERIFY(findVisible(_window(), "checklistHeader")->property("text").toString().contains("(Passed)"));

    // The reset puts every check back.
    QVERIFY(click(_window(), findVisible(_window(), "checklistReset")));
    // The vehicle's state has to fall back along with the checks in the panel.
    QTRY_COMPARE_WITH_TIMEOUT(int(_vehicle->checkListState()), int(Vehicle::CheckListFailed), ZvtTest::scaledMs(5000));
    QVERIFY(!_passed("hardwareCheck"));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("checklistPopup")));
}

void FlyViewChecksScreenTest::listPerVehicleClass()
{
    // One vehicle after the other: each opening of the panel picks the list of the vehicle then active, and the
    // change of vehicle starts the checks over.
    struct Row
    {
        QStringList options;
        // File name only; the comparison puts the resource folder in front of it.
        QString list;
        QString initialGroup;
    };
    const QList<Row> rows{
        {{"--type", "rover"}, "MrvRoverChecklist.qml", "Rover Initial Checks"},
        // The same list again: only the change of vehicle started its checks over.
        {{"--type", "boat"}, "MrvRoverChecklist.qml", "Rover Initial Checks"},
        {{"--type", "fixedwing"}, "MrvFixedWingChecklist.qml", "Fixed Wing Initial Checks"},
        {{"--type", "sub"}, "MrvSubChecklist.qml", "Submarine Initial Checks"},
        {{"--type", "vtol"}, "MrvVTOLChecklist.qml", "VTOL Initial Checks"},
    };
    // All rows use the vehicle id 1, so each vehicle must be gone before the next one connects.
    for (const Row &row : rows) {
        QVERIFY2(_connect(row.options), qPrintable(row.list));
        QQuickItem *panel = _openChecklist();
        QVERIFY(panel);
        QCOMPARE(panel->property("checklistUrl").toString(), QStringLiteral("qrc:/Plugins/PrecheckList/qml/checklists/") + row.list);
        QCOMPARE(find<QQuickItem>(_window(), "initialChecks")->property("name").toString(), row.initialGroup);
        // The row before left this check passed. For the boat, which gets the rover's list again,
        // a list that was merely kept would still show it as passed.
        QVERIFY2(!_passed("hardwareCheck"), qPrintable(row.list));
        QVERIFY(click(_window(), _check("hardwareCheck")));
        QTRY_VERIFY_WITH_TIMEOUT(_passed("hardwareCheck"), ZvtTest::scaledMs(5000));
        QVERIFY(closeByPressOutside(_window(), QStringLiteral("checklistPopup")));
        _vehicle = nullptr;
        // Closed inside the loop, as cleanup runs only once after all five rows.
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
        QVERIFY(VehicleTest::waitForNoVehicles());
    }
}

void FlyViewChecksScreenTest::multirotorPages()
{
    // RTL_LOIT_TIME starts at 0, so the 60000 expected later is a real change that has to be
    // written.
    QVERIFY(_connect({"--type", "quadrotor", "--param", "RTL_LOIT_TIME=0:INT32", "--param", "RTL_ALT=1500:INT32"}));
    QQuickItem *panel = _openChecklist();
    QVERIFY(panel);
    QVERIFY(panel->property("checklistUrl").toString().endsWith("MrvMultiRotorChecklist.qml"));
    QCOMPARE(find<QQuickItem>(_window(), "initialChecks")->property("name").toString(), QStringLiteral("Multirotor Initial Checks"));
    QVERIFY(click(_window(), _check("hardwareCheck")));
    QVERIFY(click(_window(), _check("batteryCheck")));
    QTRY_VERIFY_WITH_TIMEOUT(find<QQuickItem>(_window(), "extensionChecks")->isEnabled(), ZvtTest::scaledMs(5000));
    // This list has no airspeed or rudder check in front, so the motor page is number 0 here,
    // while it is number 2 for the VTOL.
    QCOMPARE(_check("extensionCheck_0")->property("name").toString(), QStringLiteral("Motor Test"));

    // The motor page: text that is no number gives 15 % and 2 s; a motor test with them.
    QObject *page = _openPage("extensionCheck_0", "motorTest");
    QVERIFY(page);
    QVERIFY(click(_window(), _pageItem(page, "testConfirm")));
    QVERIFY(typeInto(_window(), _pageItem(page, "throttleField"), "abc"));
    QVERIFY(typeInto(_window(), _pageItem(page, "durationField"), "abc"));
    // The fields hold "abc" at this point, so these are the fallback values and not something
    // typed.
    QCOMPARE(page->property("throttle").toInt(), 15);
    QCOMPARE(page->property("duration").toInt(), 2);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    int mark = _sim->receivedCount();
    QVERIFY(click(_window(), _pageItem(page, "motorTest_B")));
    const auto test = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number("command") == 209;
    }, mark);
    QVERIFY(test);
    // Parameters 1 to 7 in order: the leading 2 goes with the button of motor B, the third is the
    // throttle of 15 and the fourth the duration of 2 seconds.
    const QList<double> expected{2, 0, 15, 2, 0, 2, 0};
    for (int i = 0; i < 7; i++) {
        QCOMPARE(test->number(QStringLiteral("param%1").arg(i + 1)), expected.at(i));
    }
    QVERIFY(_closePage(page));
    QTRY_VERIFY_WITH_TIMEOUT(_passed("extensionCheck_0"), ZvtTest::scaledMs(5000));

    // The fail-safe page: loitering above home writes one minute in milliseconds.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Taken before the page opens, so a write caused by the opening alone would come first in the
    // list and fail the name check below.
    mark = _sim->receivedCount();
    page = _openPage("extensionCheck_2", "safeProtection");
    QVERIFY(page);
    QQuickItem *loiter = _pageItem(page, "loiterAboveHome");
    QVERIFY(loiter);
    QVERIFY(click(_window(), loiter));
    QList<ZvtSimVehicle::Message> sets;
    // Each try syncs and collects anew; sets keeps the result of the last one.
    QTRY_VERIFY_WITH_TIMEOUT(!(sets = _received("PARAM_SET", mark)).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(sets.first().text("param_id"), QStringLiteral("RTL_LOIT_TIME"));
    // One minute is 60 s times 1000, so 60000 ms.
    QCOMPARE(sets.first().number("param_value"), 60000.0);
    QVERIFY(_closePage(page));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("checklistPopup")));
}

void FlyViewChecksScreenTest::propertiesAndAirspeedPage()
{
    // The simulator is told to accept command 241, the calibration request counted below; the
    // success banner depends on that answer.
    QVERIFY(_connect({"--type", "fixedwing", "--command", "241=accepted", "--param", "ARSPD_TYPE=0:INT8",
                      "--param", "ARSPD_USE=0:INT8"}));
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), "toolStripButton_MrvFlyProperties")), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), button));
    QQuickItem *panel = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((panel = findVisible(_window(), "mrvFlyProperties")), ZvtTest::scaledMs(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // The sync before it keeps commands sent during the connection out of the calibration count.
    const int mark = _sim->receivedCount();
    QVERIFY(click(_window(), find<QQuickItem>(panel, "asCalibrate")));
    QTRY_COMPARE_WITH_TIMEOUT(_banner(), QStringLiteral("Vehicle[1]: Sensor calibration succeed"), ZvtTest::scaledMs(5000));
    int calibrations = 0;
    for (const ZvtSimVehicle::Message &m : _received("COMMAND_LONG", mark)) {
        calibrations += m.number("command") == 241 ? 1 : 0;
    }
    // Exactly one: the click must not send the request twice.
    QCOMPARE(calibrations, 1);

    // Values for the flying vehicle: below home, an endless speed or no number are refused with a reason and
    // nothing goes out; a sound one is asked about first, and only then sent.
    const auto speedCommands = [this](int from) {
        // Counting goes through _received, which syncs first, so a result of 0 covers what the
        // station has sent up to this call.
        int count = 0;
        for (const ZvtSimVehicle::Message &m : _received("COMMAND_LONG", from)) {
            count += int(m.number("command")) == MAV_CMD_DO_CHANGE_SPEED ? 1 : 0;
        }
        return count;
    };
    // Stays the mark for the whole block, so the zero counts further down cover all the refused
    // values together.
    const int beforeValues = _sim->receivedCount();
    // "1e6" is a valid number but too high an altitude, while "1O0" has the letter O in the middle
    // and is no number at all.
    const QList<std::pair<const char *, QString>> refused{
        {"altField", QStringLiteral("-100")}, {"altField", QStringLiteral("1e6")}, {"speedField", QStringLiteral("Infinity")},
        {"speedField", QStringLiteral("-3")}, {"altField", QStringLiteral("1O0")}};
    for (const auto &[field, text] : refused) {
        QVERIFY(typeInto(_window(), find<QQuickItem>(panel, field), text));
        QVERIFY(click(_window(), find<QQuickItem>(panel, QString::fromLatin1(field) == QLatin1String("altField") ? "altSave" : "speedSave")));
        QTRY_VERIFY2(findVisible(_window(), "flyPropertiesError"), qPrintable(text));
        // A refused value must stop at its reason and never reach the question.
        QVERIFY(!shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    }
    QVERIFY(saveLookShots(_window(), QStringLiteral("FlyViewChecksScreenTest-refused")));
    QVERIFY(typeInto(_window(), find<QQuickItem>(panel, "altField"), QStringLiteral("120")));
    QVERIFY(click(_window(), find<QQuickItem>(panel, "altSave")));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Altitude goes out as MISSION_ITEM and speed as COMMAND_LONG, so both are counted. The open
    // question alone must not have sent either.
    QCOMPARE(_received("MISSION_ITEM", beforeValues).size(), 0);
    QCOMPARE(speedCommands(beforeValues), 0);
    QVERIFY(answerDialog(_window(), QStringLiteral("flyPropertiesConfirm"), QStringLiteral("OK")));
    QList<ZvtSimVehicle::Message> items;
    QTRY_VERIFY_WITH_TIMEOUT(!(items = _received("MISSION_ITEM", beforeValues)).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(items.first().number("z"), 120.0);
    QCOMPARE(items.first().number("current"), 3.0);
    // Accepting a value also takes away the reason left by the refused ones.
    QVERIFY(!findVisible(_window(), "flyPropertiesError"));

    QVERIFY(closeByPressOutside(_window(), QStringLiteral("toolStripDropPanel")));
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), "mrvFlyProperties"), ZvtTest::scaledMs(5000));

    // The airspeed page in the sensors page; its button leads to the fly view's panel.
    QVERIFY(click(_window(), findVisible(_window(), "viewButton_setup")));
    QQuickItem *sensors = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sensors = findVisible(_window(), "setupButton_Sensors")), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), sensors));
    QQuickItem *airspeedButton = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((airspeedButton = findVisible(_window(), "pressureButton")), ZvtTest::scaledMs(5000));
    // The object name says pressure, but the label for this vehicle has to read Airspeed.
    QCOMPARE(airspeedButton->property("text").toString(), QStringLiteral("Airspeed"));
    QVERIFY(click(_window(), airspeedButton));
    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = findVisible(_window(), "airspeedSettings")), ZvtTest::scaledMs(5000));
    // The tiles are numbered 0 to 4.
    for (int i = 0; i < 5; i++) {
        QVERIFY(findVisible(_window(), QStringLiteral("airspeedTile_%1").arg(i)));
    }
    QVERIFY(findVisible(_window(), "useAirspeedSwitch"));
    // With ARSPD_TYPE and ARSPD_USE at 0, as connected above, the page offers the switch for use
    // but not this one.
    QVERIFY(!findVisible(_window(), "autoCalSwitch"));
    QVERIFY(click(_window(), findVisible(_window(), "gotoAirspeedCalibration")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), "mrvFlyProperties"), ZvtTest::scaledMs(5000));
    // The button has to leave the setup view as well as open the panel.
    QCOMPARE(_window()->property("currentView").toString(), QStringLiteral("fly"));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("toolStripDropPanel")));
}

void FlyViewChecksScreenTest::propertiesLoiterRadiusAndHeightLimit()
{
    QVERIFY(_connect({"--type", "fixedwing", "--param", "WP_LOITER_RAD=60:INT16"}));
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), "toolStripButton_MrvFlyProperties")), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), button));
    QQuickItem *panel = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((panel = findVisible(_window(), "mrvFlyProperties")), ZvtTest::scaledMs(5000));
    // The field is filled from the vehicle's parameter, 60 as connected; waiting for it keeps a
    // late fill from overwriting typed text.
    QTRY_COMPARE(find<QQuickItem>(panel, "loiterField")->property("text").toString(), QStringLiteral("60"));
    // Empty when no reason is visible, so it serves both to test for a reason and to read it.
    const auto errorText = [this]() {
        QQuickItem *error = findVisible(_window(), "flyPropertiesError");
        return error ? error->property("text").toString() : QString();
    };
    // Counts writes of this one parameter, so other parameter traffic does not disturb the result.
    const auto loiterWrites = [this](int from) {
        int count = 0;
        for (const ZvtSimVehicle::Message &m : _received("PARAM_SET", from)) {
            count += m.text("param_id") == QLatin1String("WP_LOITER_RAD") ? 1 : 0;
        }
        return count;
    };
    // Types and then clicks save; the click is left out when the typing fails.
    const auto enter = [&](const char *field, const char *save, const QString &text) {
        return typeInto(_window(), find<QQuickItem>(panel, field), text) && click(_window(), find<QQuickItem>(panel, save));
    };

    // A loiter radius outside the parameter's range, endless, no number or, for this integer parameter, with a
    // fraction is refused with its reason.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Kept through the refused, the cancelled and the confirmed values, so the single write at the
    // end is the only one of them all.
    const int beforeLoiter = _sim->receivedCount();
    // An INT16 holds -32768 to 32767, so 1e6 and -40000 fall outside; "8O" ends in a letter, and
    // 12.7 would be rounded to 13.
    for (const QString &text : {QStringLiteral("Infinity"), QStringLiteral("1e6"), QStringLiteral("-40000"), QStringLiteral("8O"),
                                QStringLiteral("12.7")}) {
        QVERIFY(enter("loiterField", "loiterSave", text));
        QTRY_VERIFY2(!errorText().isEmpty(), qPrintable(text));
        if (text == QLatin1String("12.7")) {
            QCOMPARE(errorText(), QStringLiteral("The loiter radius must be a whole number: the vehicle keeps 12.7 as 13"));
        }
        QVERIFY2(!shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")), qPrintable(text));
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
        QCOMPARE(loiterWrites(beforeLoiter), 0);
        // The next value's reason is its own.
        QVERIFY(enter("speedField", "speedSave", QStringLiteral("x")));
        // The refusal quotes the entry, so "x" in the text shows that the loiter field's reason
        // has been replaced.
        QTRY_VERIFY(errorText().contains(QLatin1String("\"x\"")));
    }
    // A sound one is asked about: cancelled it goes nowhere, confirmed it is written.
    QVERIFY(enter("loiterField", "loiterSave", QStringLiteral("-100")));
    // A negative radius within the range is a valid entry and gets the question, not a refusal.
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    QVERIFY(errorText().isEmpty());
    QVERIFY(answerDialog(_window(), QStringLiteral("flyPropertiesConfirm"), QStringLiteral("Cancel")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(loiterWrites(beforeLoiter), 0);
    QVERIFY(enter("loiterField", "loiterSave", QStringLiteral("80")));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    QVERIFY(saveLookShots(_window(), QStringLiteral("FlyViewChecksScreenTest-loiter-confirm")));
    QVERIFY(answerDialog(_window(), QStringLiteral("flyPropertiesConfirm"), QStringLiteral("OK")));
    // Waits for exactly one write: the confirmed 80, with nothing from the cancelled -100.
    QTRY_COMPARE_WITH_TIMEOUT(loiterWrites(beforeLoiter), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(_received("PARAM_SET", beforeLoiter).first().number("param_value"), 80.0);

    // The edition's height limit bounds the altitude as it bounds the guided bar's.
    NoFlyZoneManager *zones = NoFlyZoneManager::instance();
    QVERIFY(zones);
    NoFlyZoneSettings *limits = zones->noFlyZoneSettings();
    const float height = limits->globalMaxHeight();
    const bool enabled = limits->enabledOverGlobalMaxHeightWarningInMission();
    // Runs when the function is left, also through a failing QVERIFY, so the lowered limit does
    // not stay for later use of these settings. It captures by reference, which works because the
    // saved values are declared before it and outlive it.
    const auto restore = qScopeGuard([&]() {
        limits->setGlobalMaxHeight(height);
        limits->setEnabledOverGlobalMaxHeightWarningInMission(enabled);
    });
    limits->setGlobalMaxHeight(60);
    limits->setEnabledOverGlobalMaxHeightWarningInMission(true);
    // The manager's limit may follow the two settings with a delay; typing an altitude earlier
    // could be judged by the old one.
    QTRY_COMPARE_WITH_TIMEOUT(zones->getCurrentLimitHeight(), 60.0f, ZvtTest::scaledMs(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int beforeAltitude = _sim->receivedCount();
    QVERIFY(enter("altField", "altSave", QStringLiteral("80")));
    // 80 is above the limit of 60, and the reason has to name that limit.
    QTRY_VERIFY(errorText().contains(QLatin1String("60")));
    QVERIFY(!shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    QVERIFY(saveLookShots(_window(), QStringLiteral("FlyViewChecksScreenTest-height-limit")));
    QVERIFY(enter("altField", "altSave", QStringLiteral("55")));
    // 55 lies under the same limit, so it goes on to the question.
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("flyPropertiesConfirm")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Covers both the refused 80 and the 55 that is still waiting for its answer.
    QCOMPARE(_received("MISSION_ITEM", beforeAltitude).size(), 0);
    QVERIFY(answerDialog(_window(), QStringLiteral("flyPropertiesConfirm"), QStringLiteral("OK")));
    QList<ZvtSimVehicle::Message> items;
    QTRY_VERIFY_WITH_TIMEOUT(!(items = _received("MISSION_ITEM", beforeAltitude)).isEmpty(), ZvtTest::scaledMs(5000));
    // One item only, so confirming sends the altitude once and the refused 80 did not follow late.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().number("z"), 55.0);

    QVERIFY(closeByPressOutside(_window(), QStringLiteral("toolStripDropPanel")));
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), "mrvFlyProperties"), ZvtTest::scaledMs(5000));
}

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
ZVT_SCREEN_TEST_MAIN(FlyViewChecksScreenTest)
#include "FlyViewChecksScreenTest.moc"
