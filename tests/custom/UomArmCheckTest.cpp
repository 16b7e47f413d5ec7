// The arming check of the CN region through the edition's core plug-in, as the assembled station asks it before
// every arm command: the simulated ArduPilot vehicle and the service's stand-in (an HTTPS server of a test CA).
// A refused arm sends no COMMAND_LONG 400 to the vehicle and shows why in the banner; incomplete reporting settings
// only add a banner; rovers and submarines are never checked.
#include "CustomPlugin.h"
#include "Fact.h"
#include "FlightController.h"
#include "FlightControllerManager.h"
#include "RemoteIDSettings.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UomServiceStandIn.h"
#include "UomSpecificationHttpClient.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtCorePlugin.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

const QString kKeyId = QStringLiteral("0123456789abcdeffedcba9876543210");
// The banner texts are compared whole and character for character, so any change of wording in the
// plug-in has to be repeated here.
const QString kNotRegistered = QStringLiteral(
    "It has been detected that the drone has not undergone real-name registration. Please log in to the UOM system to "
    "complete the real-name registration first.");
const QString kNotActivated = QStringLiteral("It has been detected that the drone is not activated. Please activate the drone first.");
const QString kNetwork = QStringLiteral(
    "Network abnormality detected. The real-name registration status of the drone is unknown. Please check the network.");
// The missing space after the comma belongs to the text that is compared.
const QString kIncomplete = QStringLiteral("Network (UOM): Incomplete information,Not yet submitted");
// Value 0 is the verdict that leads to RegisteredStatus; the rows with 3 and 99 both end in the
// banner of a missing registration.
const QByteArray kRegistered = R"({"code":200,"body":{"value":0}})";

// The cast is unchecked: the application object must be a ZvtTestApplication, which collects the
// banners that the cases read.
ZvtTestApplication *testApp()
{
    return static_cast<ZvtTestApplication *>(QCoreApplication::instance());
}

} // namespace

class UomArmCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void armCheck_data();
    void armCheck();
    void simulationOnHardware();
    void neverChecked_data();
    void neverChecked();

private:
    bool _connect(const QStringList &options);
    void _close();
    // The number of arm commands since the present vehicle connected, not since the last call.
    int _armCommands() const;
    UomVerifyManager *_identify();
    /// Runs the manager's periodic check of the request limits itself rather than wait for its period.
    static bool _waitVerifyEnabled(UomVerifyManager *manager);

    std::unique_ptr<UomServiceStandIn> _service;
    UomSpecification *_plugin = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void UomArmCheckTest::initTestCase()
{
    // The edition's core plug-in answers the vehicles' hooks, as in the assembled station.
    QVERIFY(dynamic_cast<CustomPlugin *>(ZvtCorePlugin::instance()));
    // Both singletons must be the same object; otherwise the vehicle's arming hook would be
    // answered by something other than the plug-in under test.
    QCOMPARE(dynamic_cast<CustomPlugin *>(ZvtVehicleHooks::instance()), CustomPlugin::instance());
    _service = std::make_unique<UomServiceStandIn>(kKeyId);
    QVERIFY(_service->listen());
    QVariantMap keys = _service->settingsKeys();
    // Without a minimum interval between requests the rows can follow each other quickly. The
    // manager still has to allow each request, which _waitVerifyEnabled sees to.
    keys.insert(QStringLiteral("UomSpecification/RequestApiTime/minInterval"), 0);
    SettingsTest::resetSettingsFile(keys);
    auto *flightControllers = new FlightControllerManager(this);
    flightControllers->_onAppInitialized();
    _plugin = new UomSpecification(this);
    // Called by name, so QVERIFY also fails if the method is renamed or is no longer invokable.
    QVERIFY(QMetaObject::invokeMethod(_plugin, "_onApplicationInit"));
    // Raw value 2 is the CN region. It is set before the first vehicle connects, and armCheck sets
    // it again at the end of a row.
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
    QVERIFY(_plugin->settings());
    QVERIFY(_connect({}));
}

void UomArmCheckTest::cleanupTestCase()
{
    _close();
}

// Gives false, not a null vehicle to trip over, when the link, the vehicle or its initial connect
// does not come in time: a null _config skips the wait for the vehicle, and a null _vehicle skips
// the wait for the connect. The options are appended after the fixed ones.
bool UomArmCheckTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--autopilot", "ardupilot", "--rate", "0"} + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    return _vehicle && QTest::qWaitFor([this] { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000));
}

void UomArmCheckTest::_close()
{
    // Cleared first, so that nothing here can reach the vehicle while its link is closed.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Synchronises with the simulator before counting, so that a command sent just before the call is
// in the list. This matters most where none is expected: without it a late arm command would look
// like a refused one.
int UomArmCheckTest::_armCommands() const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        // Command 400 both arms and disarms: param1 is 1 for an arm and 0 for a disarm, so the
        // disarm at the end of a row adds nothing.
        count += m.number(QStringLiteral("command")) == 400 && m.number(QStringLiteral("param1")) == 1 ? 1 : 0;
    }
    return count;
}

// Gives the vehicle's manager and, the first time, its identity. A manager that has a serial
// number already is returned as it is, so later rows on the same vehicle pay for no second
// registration. The wait's outcome is dropped: callers only learn whether there is a manager, and
// a row that depends on a registration asks for it with registeredFirst.
UomVerifyManager *UomArmCheckTest::_identify()
{
    UomVerifyManager *manager = _plugin->settings()->obtainUomVerifyManager(_vehicle);
    if (manager && manager->sn().isEmpty()) {
        // Set before the identity: no query is made here by hand, so the setters below must start
        // the one whose answer is waited for.
        _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":0}})");
        manager->setProducerId(QStringLiteral("P-1"));
        manager->setKeyId(kKeyId);
        manager->setSn(QStringLiteral("UPIC-ARM"));
        (void)QTest::qWaitFor([&] { return manager->registerStatus() == UomVerifyManager::RegisteredStatus; },
                              ZvtTest::scaledMs(10000));
    }
    return manager;
}

bool UomArmCheckTest::_waitVerifyEnabled(UomVerifyManager *manager)
{
    // Each poll runs the manager's check and then reads the flag, so the wait ends as soon as a
    // request is allowed. Two check intervals are only the upper limit.
    return QTest::qWaitFor([manager] {
        QMetaObject::invokeMethod(manager, "_onCheckRequestApiEnabledTimeout");
        return manager->verifyRegisterApiEnabled();
    }, VehicleTest::protocolDeadline(UomVerifyManager::checkIntervalMs * 2));
}

// The answer column also selects the kind of reply: empty makes the service silent, exactly "404"
// sets an HTTP status, and anything else is sent as the body. In the switches only the presence of
// registeredFirst, needToActive and enabledSend counts, not their value; the value of region is
// written to the setting.
void UomArmCheckTest::armCheck_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: none at all
    QTest::addColumn<bool>("actived");
    QTest::addColumn<bool>("reporting");    // complete reporting settings
    QTest::addColumn<QVariantMap>("switches");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QString>("banner");    // "-": none

    const QByteArray registered = kRegistered;
    QTest::newRow("unregistered") << QByteArray(R"({"code":200,"body":{"value":99}})") << true << true << QVariantMap{}
                                  << false << kNotRegistered;
    QTest::newRow("deactivated counts as unregistered") << QByteArray(R"({"code":200,"body":{"value":3}})") << true << true
                                                        << QVariantMap{} << false << kNotRegistered;
    QTest::newRow("registered, not activated") << registered << false << true << QVariantMap{} << false << kNotActivated;
    QTest::newRow("registered and activated") << registered << true << true << QVariantMap{} << true << "-";
    // The row leaves the application key empty. That makes the reporting settings invalid, which
    // is worth a banner but does not stop the arm.
    QTest::newRow("incomplete reporting: a banner, still armed") << registered << true << false << QVariantMap{} << true
                                                                 << kIncomplete;
    QTest::newRow("incomplete reporting, sending off") << registered << true << false
                                                       << QVariantMap{{"enabledSend", false}} << true << "-";
    // The reason follows the exclamation mark without a space, as the banner shows it.
    QTest::newRow("silent service") << QByteArray() << true << true << QVariantMap{} << false
                                    << "Registration verification failed!Timeout.";
    // An HTTP error is reported as a network problem, unlike the rows below, where a reply came
    // but gave no usable verdict.
    QTest::newRow("HTTP error") << QByteArray("404") << true << true << QVariantMap{} << false << kNetwork;
    QTest::newRow("refusal without message") << QByteArray(R"({"code":500,"msg":""})") << true << true << QVariantMap{}
                                             << false << "Registration verification failed!";
    // After a registered answer: a proxy's error page or a cut body refuses, never keeps that registration.
    QTest::newRow("proxy error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << true << true
                                      << QVariantMap{{"registeredFirst", true}} << false << "Registration verification failed!";
    QTest::newRow("cut answer") << QByteArray(R"({"code":200,"bo)") << true << true << QVariantMap{{"registeredFirst", true}}
                                << false << "Registration verification failed!";
    // A 200 without a verdict is no answer: it refuses, never keeps an earlier registration.
    QTest::newRow("no body") << QByteArray(R"({"code":200})") << true << true << QVariantMap{{"registeredFirst", true}}
                             << false << "Registration verification failed!";
    QTest::newRow("body without value") << QByteArray(R"({"code":200,"body":{}})") << true << true
                                        << QVariantMap{{"registeredFirst", true}} << false << "Registration verification failed!";
    // Both value 99 and the missing activation would refuse this arm, so it can only go through if
    // neither is looked at. The row for another region works the same way.
    QTest::newRow("no check wanted") << QByteArray(R"({"code":200,"body":{"value":99}})") << false << true
                                     << QVariantMap{{"needToActive", false}} << true << "-";
    QTest::newRow("not the CN region") << QByteArray(R"({"code":200,"body":{"value":99}})") << false << true
                                       << QVariantMap{{"region", 0}} << true << "-";
}

void UomArmCheckTest::armCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, actived);
    QFETCH(bool, reporting);
    QFETCH(QVariantMap, switches);
    QFETCH(bool, armed);
    QFETCH(QString, banner);
    // The silent service's row waits for the check's wait and the client's time-out of its request to run out. The
    // client's time-out is taken when the vehicle's manager is made: the row connects a vehicle of its own under the
    // short scale.
    std::optional<ScopedTimerScale> shorter;
    if (answer.isEmpty()) {
        _close();
        // The scale is shortened between closing and connecting, so the new vehicle's manager is
        // made under it. That manager has no serial number yet, so _identify registers it afresh.
        shorter.emplace(ScopedTimerScale::shortFactor());
        QVERIFY(_connect({}));
    }
    UomVerifyManager *manager = _identify();
    QVERIFY(manager);
    UomSpecificationSettings *settings = _plugin->settings();
    UomSettings *uom = settings->obtainUomSettings(_vehicle);
    QVERIFY(uom);
    // Pairs of member function and value, applied in a loop. Only the application key depends on
    // the row: with it empty, isValid() has to be false, which is compared right after.
    for (auto [setter, value] : std::initializer_list<std::pair<void (UomSettings::*)(const QString &), QString>>{
             {&UomSettings::setSn, QStringLiteral("UPIC-ARM")}, {&UomSettings::setUasModel, QStringLiteral("M")},
             {&UomSettings::setUasID, QStringLiteral("UAS12345678")}, {&UomSettings::setManufacturerID, QStringLiteral("913501")},
             {&UomSettings::setAppId, QStringLiteral("A")}, {&UomSettings::setAppKey, reporting ? QStringLiteral("K") : QString()}}) {
        (uom->*setter)(value);
    }
    QCOMPARE(uom->isValid(), reporting);
    manager->setActived(actived);
    if (switches.contains("registeredFirst")) {
        // The row starts from a registered answer, whatever the row before left.
        _service->setAnswer(UomServiceStandIn::verifyPath, kRegistered);
        // The query below needs the manager's permission, which an earlier request may have used
        // up.
        QVERIFY(_waitVerifyEnabled(manager));
        manager->queryRegisterStatus();
        QTRY_COMPARE_WITH_TIMEOUT(manager->registerStatus(), UomVerifyManager::RegisteredStatus, ZvtTest::scaledMs(10000));
    }
    // Only now is the row's own answer set: a registeredFirst row has just needed the good one,
    // and the arm must meet this one.
    if (answer.isEmpty()) {
        _service->setSilent(UomServiceStandIn::verifyPath);
    } else if (answer == "404") {
        _service->setHttpStatus(UomServiceStandIn::verifyPath, 404);
    } else {
        _service->setAnswer(UomServiceStandIn::verifyPath, answer);
    }
    Fact *region = SettingsManager::instance()->remoteIDSettings()->region();
    if (switches.contains("region")) {
        region->setRawValue(switches.value("region"));
    }
    if (switches.contains("needToActive")) {
        settings->setNeedToActive(false);
    }
    if (switches.contains("enabledSend")) {
        settings->setEnabledSend(false);
    }
    // Waited for once more, since a registeredFirst row has just made a request. The arm is
    // expected to send exactly one of its own.
    QVERIFY(_waitVerifyEnabled(manager));
    // The disarm of the row before answered: an arm behind it would be dropped as a duplicate before the check.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    // Starts the request count at zero; the reply chosen above has to stay in force for the arm.
    _service->clear();
    testApp()->clearBannerMessages();
    const int before = _armCommands();
    if (switches.contains("registeredFirst")) {
        // Confirms the starting point directly before the arm: a refusal then comes from the new
        // answer and not from a registration that was lost earlier.
        QCOMPARE(manager->registerStatus(), UomVerifyManager::RegisteredStatus);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // The comparisons below do not wait for a verdict, so the check has to be finished when this
    // call returns.
    _vehicle->setArmed(true, false);
    QCOMPARE(_armCommands() - before, armed ? 1 : 0);
    // The whole list is compared, so a second banner fails the row as well as a wrong one.
    QCOMPARE(testApp()->bannerMessages(), banner == QLatin1String("-") ? QStringList() : QStringList{banner});
    // Outside the CN region, or with the check switched off, the service must not be asked at all.
    // Every other row costs exactly one request, even where the arm is refused for the activation.
    const bool checked = !switches.contains("region") && !switches.contains("needToActive");
    QCOMPARE(_service->count(UomServiceStandIn::verifyPath), checked ? 1 : 0);
    if (answer.isEmpty()) {
        // Proves that the arm really waited for the answer. A tenth is left for timer tolerance: a
        // scaled wait of 1000 ms passes from 900 ms on.
        QVERIFY(elapsed.elapsed() >= ZvtTimerScale::ms(UomVerifyManager::waitResultMs) * 9 / 10);
        // The request the check gave up on ends at the client's time-out, within this row: a later row gets no
        // failure of it.
        QTRY_VERIFY_WITH_TIMEOUT(manager->errorType() == UomVerifyManager::NetworkError
                                     && manager->submitErrorMsg().contains(QStringLiteral("Request timeout")),
                                 VehicleTest::protocolDeadline(UomSpecificationHttpClient::defaultTimeoutMs));
    }

    // Back as it was: disarmed, switches on, the CN region.
    if (armed) {
        // The armed state must be seen first. Otherwise the wait for the disarmed state below
        // could succeed at once on the old state, with the arm still to come.
        QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), ZvtTest::scaledMs(10000));
    }
    _vehicle->setArmed(false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), ZvtTest::scaledMs(10000));
    region->setRawValue(2);
    _plugin->settings()->setNeedToActive(true);
    _plugin->settings()->setEnabledSend(true);
    // Close, restore the scale, then connect: the next rows get a vehicle whose manager has the
    // normal time-out.
    if (shorter) {
        _close();
        shorter.reset();
        QVERIFY(_connect({}));
    }
}

// The service's objects are first made to exist, then the vehicle reports itself as a simulation,
// and all of them must be gone. The arm that follows must neither ask the service nor show a
// banner. The vehicle stays a simulation and armed afterwards.
void UomArmCheckTest::simulationOnHardware()
{
    // A vehicle that turns out to be a simulation on real hardware leaves the service; its arming is not checked.
    UomSpecificationSettings *settings = _plugin->settings();
    // Manager, settings and data store have to exist before the message, or finding them null
    // later would prove nothing.
    QVERIFY(_identify());
    QVERIFY(settings->obtainUomSettings(_vehicle));
    QVERIFY(settings->getDataBaseManager(_vehicle));
    Mrv::FlightController *controller = FlightControllerManager::instance()->getFlightController(_vehicle);
    QVERIFY(controller);
    QVERIFY(!settings->vehicleIsSimulator(_vehicle));
    QSignalSpy settingsCount(settings, &UomSpecificationSettings::uomSettingsCountChanged);
    QSignalSpy verifyCount(settings, &UomSpecificationSettings::uomVerifyCountChanged);
    // The vehicle learns of it only through this status text, which the flight controller object
    // picks up.
    QVERIFY(_sim->send(QStringLiteral("STATUSTEXT"), {{"severity", 6}, {"text", "SimOnHardWare enabled"}}));
    QTRY_VERIFY_WITH_TIMEOUT(controller->isSimOnHardWare(), ZvtTest::scaledMs(10000));
    QVERIFY(settings->vehicleIsSimulator(_vehicle));
    QCOMPARE(settings->getUomVerifyManager(_vehicle), nullptr);
    QCOMPARE(settings->getUomSettings(_vehicle), nullptr);
    QCOMPARE(settings->getDataBaseManager(_vehicle), nullptr);
    // One change straight to 0; of the manager count only the first report is looked at.
    QCOMPARE(settingsCount.size(), 1);
    QCOMPARE(settingsCount.at(0).at(0).toInt(), 0);
    QCOMPARE(verifyCount.at(0).at(0).toInt(), 0);
    QVERIFY(_plugin->vehicles().isEmpty());
    // An answer that would refuse the arm if the service were asked.
    _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":99}})");
    _service->clear();
    testApp()->clearBannerMessages();
    const int before = _armCommands();
    _vehicle->setArmed(true, false);
    QCOMPARE(_armCommands(), before + 1);
    QCOMPARE(_service->count(), 0);
    QVERIFY(testApp()->bannerMessages().isEmpty());
    // The obtain call gave a manager in _identify; now it gives null too, so asking again does not
    // bring the vehicle back to the service.
    QCOMPARE(settings->obtainUomVerifyManager(_vehicle), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), ZvtTest::scaledMs(10000));
}

void UomArmCheckTest::neverChecked_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("rover") << "rover";
    QTest::newRow("submarine") << "sub";
}

// Arms a fresh vehicle of the row's type while the service stands ready to refuse.
void UomArmCheckTest::neverChecked()
{
    QFETCH(QString, type);
    _close();
    QVERIFY(_connect({"--type", type}));
    // Makes sure that the option took effect; with another type the rest would test the wrong
    // rule.
    QVERIFY(_vehicle->rover() || _vehicle->sub());
    _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":99}})");
    _service->clear();
    testApp()->clearBannerMessages();
    _vehicle->setArmed(true, false);
    // The connection is new, so the count needs no value from before the arm.
    QCOMPARE(_armCommands(), 1);
    QCOMPARE(_service->count(), 0);
    QVERIFY(testApp()->bannerMessages().isEmpty());
    // Read with the get calls, not the obtain call that _identify uses: the question is whether
    // connecting and arming made these objects.
    QCOMPARE(_plugin->settings()->getUomVerifyManager(_vehicle), nullptr);
    QCOMPARE(_plugin->settings()->getUomSettings(_vehicle), nullptr);
}

ZVT_VEHICLE_TEST_MAIN(UomArmCheckTest)

#include "UomArmCheckTest.moc"
