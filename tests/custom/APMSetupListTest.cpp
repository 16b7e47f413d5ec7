/*
 * Connects a simulated ArduPilot vehicle for each test and compares the set-up pages its plug-in
 * lists with fixed expectations. initTestCase() installs the hook and makes the page managers
 * before the first vehicle connects, because the plug-in is made through the hook. _connect() then
 * fills _sim, _config and _vehicle and returns once the parameters are loaded; the tests reach the
 * plug-in through _autopilot(). cleanup() closes the vehicle after each test and data row, so no
 * parameter or page carries over to the next.
 */
#include "APMAutoPilotPlugin.h"
#include "APMGPSComponent.h"
#include "AirframeSettingsManager.h"
#include "DroneCan.h"
#include "FirmwarePluginHooks.h"
#include "GPSSettingsManager.h"
#include "MotorTestManager.h"
#include "MrvAPMAirframeComponent.h"
#include "MrvSetupHooks.h"
#include "ParameterManager.h"
#include "SDCardExplorer.h"
#include "SafetySettingsManager.h"
#include "ServoSettingsManager.h"
#include "TuningSettingsManager.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <memory>
#include <vector>

namespace {

// Answers with the ArduPilot plug-in whatever kind is asked for. The vehicle is passed for both
// constructor arguments, and pagesGoWithThePlugin() relies on the plug-in going when the vehicle
// goes.
class ListHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// The radio's four mapped channels at their defaults, the frame chosen.
const QStringList kRadioParams = {
    "RCMAP_ROLL=1:INT8",    "RCMAP_PITCH=2:INT8",  "RCMAP_THROTTLE=3:INT8", "RCMAP_YAW=4:INT8",
    "RC1_MIN=1100:INT16",   "RC1_MAX=1900:INT16",  "RC1_TRIM=1500:INT16",   "RC2_MIN=1100:INT16",
    "RC2_MAX=1900:INT16",   "RC2_TRIM=1500:INT16", "RC3_MIN=1100:INT16",    "RC3_MAX=1900:INT16",
    "RC3_TRIM=1500:INT16",  "RC4_MIN=1100:INT16",  "RC4_MAX=1900:INT16",    "RC4_TRIM=1500:INT16",
    "RC5_MIN=1100:INT16",   "RC5_MAX=1900:INT16",  "RC5_TRIM=1500:INT16",   "FRAME_CLASS=1:INT8",
};

} // namespace

// The ArduPilot page list with the edition's pages, on the simulated ArduPilot vehicle of each kind: which pages
// exist, their order, the prerequisites, and that the pages go with the plug-in.
class APMSetupListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pageList_data();
    void pageList();
    void repeatedCallsCreateNothing();
    void prerequisites();
    void pagesGoWithThePlugin();

private:
    Vehicle *_connect(const QStringList &options, const QStringList &params);
    static QStringList _classNames(const QVariantList &components);
    // Dereferences _vehicle, so it may be called only after _connect() has succeeded. The cast
    // gives null for a plug-in of another type.
    APMAutoPilotPlugin *_autopilot() const { return qobject_cast<APMAutoPilotPlugin *>(_vehicle->autopilotPlugin()); }

    // Registered by address, so it has to stay alive until cleanupTestCase() takes it out again.
    ListHooks _hooks;
    MrvSetupHooks _setupHooks;
    std::unique_ptr<AirframeSettingsManager> _airframeManager;
    std::unique_ptr<GPSSettingsManager> _gpsManager;
    // The other plug-ins whose pages the list holds, made as the station makes them.
    std::vector<std::unique_ptr<PluginsBase>> _pagePlugins;
    // Made by _connect() and given up through closeSimVehicle(). pagesGoWithThePlugin() closes
    // early, so cleanup() then makes the same call a second time on these members.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Borrowed, not owned: it is reset to null once the vehicle has been closed.
    Vehicle *_vehicle = nullptr;
};

void APMSetupListTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    _airframeManager = std::make_unique<AirframeSettingsManager>();
    _gpsManager = std::make_unique<GPSSettingsManager>();
    _pagePlugins.push_back(std::make_unique<ServoSettingsManager>());
    _pagePlugins.push_back(std::make_unique<MotorTestManager>());
    _pagePlugins.push_back(std::make_unique<SafetySettingsManager>());
    _pagePlugins.push_back(std::make_unique<TuningSettingsManager>());
    _pagePlugins.push_back(std::make_unique<SDCardExplorer>());
    _pagePlugins.push_back(std::make_unique<DroneCan>());
}

void APMSetupListTest::cleanupTestCase()
{
    // The hook is a member of this object, so the registered pointer must not outlast it.
    FirmwarePluginHooks::setInstance(nullptr);
}

void APMSetupListTest::cleanup()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _vehicle = nullptr;
}

// Starts a simulator and waits until its vehicle can be tested. Each entry of params becomes two
// arguments: "RCMAP_YAW=4:INT8" is passed as --param followed by that text. On failure it returns
// null but leaves the members as far as they were set, so that cleanup() can close what was
// started.
Vehicle *APMSetupListTest::_connect(const QStringList &options, const QStringList &params)
{
    _sim = new ZvtSimVehicle();
    QStringList all{"--autopilot", "ardupilot", "--rate", "0"};
    all << options;
    for (const QString &param : params) {
        all << "--param" << param;
    }
    _config = VehicleTest::connectSimVehicle(*_sim, all);
    if (!_config) {
        return nullptr;
    }
    // The caller's options hold no system id, so the vehicle is expected under id 1.
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    // The null check comes first, as the lambda dereferences _vehicle. The wait for the parameters
    // is needed because the prerequisites depend on their values.
    if (!_vehicle
        || !QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); },
                            ZvtTest::scaledMs(15000))) {
        return nullptr;
    }
    return _vehicle;
}

// Gives the run-time class name of each page in list order. An entry without an object becomes the
// word "null", so it shows up as a difference in the compared text instead of crashing.
QStringList APMSetupListTest::_classNames(const QVariantList &components)
{
    QStringList names;
    for (const QVariant &entry : components) {
        const QObject *object = entry.value<QObject *>();
        names << (object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("null"));
    }
    return names;
}

// The expected pages are one text with single blanks between the names. Each row starts with front
// and ends with back; the parts before back end in a blank and back does not, so they can simply
// be joined.
void APMSetupListTest::pageList_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    const QString front = QStringLiteral("MrvAPMAirframeComponent APMSensorsComponent APMGPSComponent APMPowerComponent ");
    const QString back = QStringLiteral("SDCardComponent MrvAPMDroneCanComponent ScriptingComponent");
    QTest::newRow("multirotor with radio")
        << QStringList{"--type", "quadrotor"}
        << front + "APMRadioComponent APMFlightModesComponent MrvAPMMotorComponent MrvAPMServoComponent "
                   "MrvAPMSafetyComponent MrvAPMTuningComponent MrvAPMTuningComponentVtol APMGimbalComponent " + back;
    // The Sub rows have no radio page, and a lights page follows the gimbal page.
    const QString subTail = QStringLiteral("MrvAPMServoComponent MrvAPMSafetyComponent MrvAPMTuningComponent "
                                           "MrvAPMTuningComponentVtol APMGimbalComponent APMLightsComponent ");
    // The flight modes page is expected for 3.4 but not from 3.5.0 on, where the sub frame page
    // appears instead.
    QTest::newRow("Sub 3.4") << QStringList{"--type", "sub", "--flight-sw-version", "3.4.0"}
                             << front + "APMFlightModesComponent " + subTail + back;
    QTest::newRow("Sub 3.5.0") << QStringList{"--type", "sub", "--flight-sw-version", "3.5.0"}
                               << front + subTail + "APMSubFrameComponent " + back;
    QTest::newRow("Sub 3.5.2") << QStringList{"--type", "sub", "--flight-sw-version", "3.5.2"}
                               << front + subTail + "APMSubFrameComponent " + back;
    // 3.5.2 and 3.5.3 enclose the version limit of the motor page: it is absent in the row before
    // and present here.
    QTest::newRow("Sub 3.5.3") << QStringList{"--type", "sub", "--flight-sw-version", "3.5.3"}
                               << front + "MrvAPMMotorComponent " + subTail + "APMSubFrameComponent " + back;
    const QString heli = front + "APMRadioComponent APMFlightModesComponent MrvAPMMotorComponent MrvAPMServoComponent "
                                 "MrvAPMSafetyComponent MrvAPMTuningComponent MrvAPMTuningComponentVtol "
                                 "APMGimbalComponent ";
    QTest::newRow("helicopter 3.6") << QStringList{"--type", "helicopter", "--flight-sw-version", "3.6.0"}
                                    << heli + back;
    // Differs from the 3.6 row by the helicopter page alone.
    QTest::newRow("helicopter 4.0.0") << QStringList{"--type", "helicopter", "--flight-sw-version", "4.0.0"}
                                      << heli + "APMHeliComponent " + back;
}

void APMSetupListTest::pageList()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QVERIFY(_connect(options, kRadioParams));
    const QVariantList components = _autopilot()->vehicleComponents();
    QCOMPARE(_classNames(components).join(QLatin1Char(' ')), expected);
    // Scripting is listed without a page of its own.
    auto *scripting = components.constLast().value<VehicleComponent *>();
    QVERIFY(scripting->setupSource().isEmpty());
    // The edition's managers follow the pages made for the vehicle.
    QCOMPARE(static_cast<VehicleComponent *>(_airframeManager->currentAirframeComponent()),
             components.constFirst().value<VehicleComponent *>());
    // Index 2 fits every row, since each list starts with front: airframe 0, sensors 1, GPS 2.
    // Both sides are cast to the same base pointer, so this compares identity and not just type.
    QCOMPARE(static_cast<VehicleComponent *>(_gpsManager->gpsComponent(_vehicle)), components.at(2).value<VehicleComponent *>());
}

// The variants hold object pointers, so equal lists mean the very same pages. The child count also
// catches objects that would be made without being listed.
void APMSetupListTest::repeatedCallsCreateNothing()
{
    QVERIFY(_connect({"--type", "quadrotor"}, kRadioParams));
    const QVariantList first = _autopilot()->vehicleComponents();
    // Counted after the first call, since that call may itself create the pages.
    const qsizetype children = _autopilot()->children().size();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(_autopilot()->vehicleComponents(), first);
    }
    QCOMPARE(_autopilot()->children().size(), children);
}

void APMSetupListTest::prerequisites()
{
    QStringList params = kRadioParams;
    // The text must match the entry in kRadioParams exactly: indexOf() gives -1 when nothing
    // matches, and replace() needs a valid index.
    params.replace(params.indexOf("FRAME_CLASS=1:INT8"), "FRAME_CLASS=0:INT8");
    QVERIFY(_connect({"--type", "quadrotor"}, params));
    APMAutoPilotPlugin *autopilot = _autopilot();
    // Looks a page up by its exact class name and returns null when the list has none.
    const auto find = [autopilot](const char *className) -> VehicleComponent * {
        for (const QVariant &entry : autopilot->vehicleComponents()) {
            auto *component = entry.value<VehicleComponent *>();
            if (QLatin1String(component->metaObject()->className()) == QLatin1String(className)) {
                return component;
            }
        }
        return nullptr;
    };
    VehicleComponent *flightModes = find("APMFlightModesComponent");
    QVERIFY(flightModes);
    // The frame is not chosen: it comes first for the pages that need it.
    QCOMPARE(autopilot->prerequisiteSetup(flightModes), QStringLiteral("Frame"));
    for (const char *name : {"APMRadioComponent", "APMGimbalComponent", "APMPowerComponent", "MrvAPMSafetyComponent",
                             "MrvAPMTuningComponent", "MrvAPMTuningComponentVtol", "APMSensorsComponent"}) {
        QCOMPARE(autopilot->prerequisiteSetup(find(name)), QStringLiteral("Frame"));
    }
    // These two pages have no prerequisite even while the frame is unset.
    QCOMPARE(autopilot->prerequisiteSetup(find("MrvAPMServoComponent")), QString());
    QCOMPARE(autopilot->prerequisiteSetup(find("SDCardComponent")), QString());

    // Frame chosen, radio at its defaults: the radio comes first for the flight modes.
    Fact *frameClass = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME_CLASS"));
    // Checked without waiting for the vehicle: the prerequisite follows the value held by the
    // station at the time of the call.
    frameClass->setRawValue(1);
    QCOMPARE(autopilot->prerequisiteSetup(flightModes), QStringLiteral("Radio"));
    QCOMPARE(autopilot->prerequisiteSetup(find("APMRadioComponent")), QString());
    // One trim moved from 1500 to 1510 is enough for the radio to count as set up, which leaves
    // the flight modes without a prerequisite.
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("RC3_TRIM"))->setRawValue(1510);
    QCOMPARE(autopilot->prerequisiteSetup(flightModes), QString());
}

void APMSetupListTest::pagesGoWithThePlugin()
{
    QVERIFY(_connect({"--type", "quadrotor"}, kRadioParams));
    // A QPointer turns null when its object is destroyed, so the pages can be checked after they
    // are gone.
    QList<QPointer<QObject>> pages;
    for (const QVariant &entry : _autopilot()->vehicleComponents()) {
        pages.append(entry.value<QObject *>());
    }
    // Shows that the manager knew a page for this vehicle, so that the null at the end means
    // something.
    QVERIFY(_gpsManager->gpsComponent(_vehicle));
    // A copy of the address, used below merely as the argument of the lookup; this function does
    // not dereference it after the close.
    Vehicle *vehicle = _vehicle;
    // The vehicle goes, and its set-up plug-in with it.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _vehicle = nullptr;
    const auto allGone = [&pages]() {
        return std::all_of(pages.cbegin(), pages.cend(), [](const QPointer<QObject> &page) { return page.isNull(); });
    };
    // Waiting runs the event loop, so deletions that were put off can still happen.
    QVERIFY(QTest::qWaitFor(allGone, ZvtTest::scaledMs(5000)));
    QVERIFY(!_airframeManager->currentAirframeComponent());
    QVERIFY(!_gpsManager->gpsComponent(vehicle));
}

ZVT_VEHICLE_TEST_MAIN(APMSetupListTest)

#include "APMSetupListTest.moc"
