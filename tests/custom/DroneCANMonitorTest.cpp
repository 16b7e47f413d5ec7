// The remote-ID module monitor and the DroneCan plug-in against the simulated ArduPilot vehicle's DroneCAN bus:
// which buses are scanned, the module found by its exact name with its parameters read and forwarding ended, the
// scan that finds nothing, and the plug-in's monitors following the vehicles.
#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

namespace {

// scan() reads the first parameter of this command as the bus to forward, with 0 as the request to
// stop.
constexpr int kForwardCommand = 32000;

// Builds the simulator's node list. Node 20 on bus 1 gets the name under test and two parameters,
// the count scan() expects after a find. Node 41 on bus 2 has an unrelated name, so a scan of that
// bus meets a node and still finds no target.
QString moduleNodes(const QString &name)
{
    const QJsonArray nodes{QJsonObject{{"id", 20}, {"bus", 1}, {"name", name},
                                       {"params", QJsonArray{QJsonObject{{"name", "UAS_ID"}, {"type", "string"}, {"value", "X1"}},
                                                             QJsonObject{{"name", "LOCK"}, {"type", "int"}, {"value", 0}}}}},
                           QJsonObject{{"id", 41}, {"bus", 2}, {"name", "org.example.other"}}};
    return QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact));
}

} // namespace

class DroneCANMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void productValues();
    void scan_data();
    void scan();
    void vehicleRemoved();
    // Stays the last slot: Qt Test runs the slots in the order declared, and this one deletes the
    // plug-in that the others use.
    void instance();

private:
    bool _connect(const QStringList &options);
    QList<int> _forwardRequests() const;

    // One plug-in serves all test functions. It is created in initTestCase() and deleted by
    // instance().
    DroneCan *_plugin = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Set by _connect() and cleared by cleanup(), so that no test starts with a pointer to the
    // vehicle of an earlier one.
    Vehicle *_vehicle = nullptr;
};

void DroneCANMonitorTest::initTestCase()
{
    _plugin = new DroneCan(this);
    QVERIFY(_plugin->initialize());
    // Called by name because no application start-up drives the plug-in here. invokeMethod()
    // returns false when no such invokable method exists, so renaming it fails the test at this
    // point.
    QVERIFY(QMetaObject::invokeMethod(_plugin, "_onAppInitialized"));
}

// Runs after every test function and every data row, also after a failed one, so a row that stops
// half way still has its simulated vehicle closed. Tests that never connect leave both members
// null and skip the closing.
void DroneCANMonitorTest::cleanup()
{
    if (_sim || _config) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    _vehicle = nullptr;
}

// Starts a simulated vehicle with the common options followed by the caller's, and waits in two
// stages: for vehicle 1 to appear, then for its parameters to be ready. The second wait matters
// because the rows of scan() steer the monitor by parameters. Returns false when either stage
// fails; a null configuration skips both waits.
bool DroneCANMonitorTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--autopilot", "ardupilot", "--with", "dronecan"} + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    return _vehicle && QTest::qWaitFor([this]() { return _vehicle->parameterManager()->parametersReady(); },
                                       ZvtTest::scaledMs(15000));
}

// Lists the bus numbers of the forwarding requests in the order the simulator received them,
// repeats included. Callers synchronise with the simulator first, otherwise a request still on its
// way would be missing from the list.
QList<int> DroneCANMonitorTest::_forwardRequests() const
{
    QList<int> params;
    for (const auto &m : _sim->received("COMMAND_LONG")) {
        if (m.number("command") == kForwardCommand) {
            params << int(m.number("param1"));
        }
    }
    return params;
}

void DroneCANMonitorTest::productValues()
{
    // scan() builds its deadline for a fruitless scan on this value, 10000 ms for each bus.
    QCOMPARE(DroneCANMonitor::scanIntervalMs, 10000);
    QCOMPARE(DroneCan::targetNames, (QStringList{"net.telkaro.vexa.gb", "net.telkaro.vexa-pro"}));
    QCOMPARE(DroneCan::requiredParameters, QStringList{"DID_ENABLE"});
    QCOMPARE(_plugin->pluginName(), QStringLiteral("DroneCan"));
    QCOMPARE(_plugin->displayName(), QStringLiteral("DroneCan"));
    QCOMPARE(_plugin->description(), QStringLiteral("DroneCan 设备管理插件"));
}

void DroneCANMonitorTest::scan_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("scans");
    QTest::addColumn<QList<int>>("buses"); // the buses forwarded, in order
    QTest::addColumn<bool>("found");

    const QString module = QStringLiteral("net.telkaro.vexa-pro");
    // The first port has a driver here, so the disabled DID_ENABLE alone must keep the scan from
    // starting.
    QTest::newRow("DID_ENABLE 0: no scan") << QStringList{"DID_ENABLE=0:UINT8", "CAN_P1_DRIVER=1:UINT8"} << module << false
                                           << QList<int>{} << false;
    // The module sits on bus 1, whose driver is 0, so that bus is passed over. Bus 2 is scanned
    // and holds only the node with the other name.
    QTest::newRow("bus 2 only, nothing found")
        << QStringList{"CAN_P1_DRIVER=0:UINT8", "CAN_P2_DRIVER=1:UINT8"} << module << true << QList<int>{2} << false;
    // Both buses have a driver, but the find on bus 1 ends the scan, so bus 2 is never forwarded.
    QTest::newRow("module on bus 1")
        << QStringList{"DID_ENABLE=1:UINT8", "CAN_P1_DRIVER=1:UINT8", "CAN_P2_DRIVER=1:UINT8"} << module << true
        << QList<int>{1} << true;
    // The same parameters as the row above, with only the case of the name changed: the scan must
    // go past bus 1 and finish bus 2 without a match.
    QTest::newRow("the name in capitals is not the module")
        << QStringList{"DID_ENABLE=1:UINT8", "CAN_P1_DRIVER=1:UINT8", "CAN_P2_DRIVER=1:UINT8"} << module.toUpper() << true
        << QList<int>{1, 2} << false;
    QTest::newRow("no driver: no scan") << QStringList{"CAN_P1_DRIVER=0:UINT8"} << module << false << QList<int>{} << false;
}

// Each row takes one of three ways: no scan, which returns early; a module found, with its
// parameters read; or a scan that runs out on every bus. The last two share the check of the
// forwarding requests at the end.
void DroneCANMonitorTest::scan()
{
    QFETCH(QStringList, params);
    QFETCH(QString, name);
    QFETCH(bool, scans);
    QFETCH(QList<int>, buses);
    QFETCH(bool, found);
    QStringList options{"--dronecan", moduleNodes(name)};
    for (const QString &p : params) {
        options << "--param" << p;
    }
    // A scan that finds nothing ends with each bus's scan interval; the monitor takes it as the vehicle comes.
    std::optional<ScopedTimerScale> shorter;
    // Only the fruitless scans are shortened, since a find does not wait for the interval to run
    // out. The optional keeps the factor in force until the function returns, and it has to be set
    // before _connect() brings the vehicle up.
    if (scans && !found) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    QVERIFY(_connect(options));
    DroneCANMonitor *monitor = _plugin->monitor(_vehicle);
    QVERIFY(monitor);
    if (!scans) {
        // Absence is checked only after a synchronisation. Without it, an empty list of requests
        // could just mean that they had not arrived yet.
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
        QVERIFY(!monitor->droneCANManager());
        QVERIFY(!monitor->scanning());
        QVERIFY(_forwardRequests().isEmpty());
        return;
    }
    QVERIFY(monitor->droneCANManager());
    if (found) {
        QTRY_VERIFY_WITH_TIMEOUT(monitor->isFindedTargetDevice(), VehicleTest::protocolDeadline(5000));
        QVERIFY(!monitor->scanning());
        QCOMPARE(monitor->findedTargetNames(), QStringList{name});
        QTRY_VERIFY_WITH_TIMEOUT(monitor->isParameterReady(), VehicleTest::protocolDeadline(5000));
        DroneCANManager *manager = monitor->droneCANManager();
        QCOMPARE(manager->parameters()->count(), 2);
        QCOMPARE(manager->getFact("UAS_ID")->value(), QVariant(QStringLiteral("X1")));
        // The manager stops by itself once the parameters are read. Waiting for that lets the stop
        // request go out before the requests are counted below.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->running(), ZvtTest::scaledMs(5000));
    } else {
        // The buses are scanned one after the other, so the deadline grows with their number:
        // 10000 for one bus, 20000 for two.
        QTRY_VERIFY_WITH_TIMEOUT(!monitor->scanning(), VehicleTest::protocolDeadline(10000 * int(buses.size())));
        QVERIFY(!monitor->isFindedTargetDevice());
        QVERIFY(monitor->findedTargetNames().isEmpty());
        QVERIFY(!monitor->droneCANManager()->running());
    }
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Forwarding of each bus scanned, in order, and a stop at the end.
    QList<int> forwarded;
    // Folds neighbouring repeats, so a request sent again for the same bus does not count as
    // another bus. For example 1, 1, 2, 2, 0 becomes 1, 2, 0, which is what the row with buses 1
    // and 2 expects.
    for (const int bus : _forwardRequests()) {
        if (forwarded.isEmpty() || forwarded.last() != bus) {
            forwarded << bus;
        }
    }
    QCOMPARE(forwarded, buses + QList<int>{0});
}

// Checks the order of the removal: the signal comes first, with the monitor still alive and still
// found under its vehicle, and the monitor is destroyed afterwards. Receivers of the signal may
// therefore still use the monitor.
void DroneCANMonitorTest::vehicleRemoved()
{
    QVERIFY(_connect({"--param", "CAN_P1_DRIVER=1:UINT8", "--dronecan", moduleNodes("x")}));
    // A QPointer becomes null when its object is destroyed, which is how the test sees the end of
    // the monitor.
    QPointer<DroneCANMonitor> monitor = _plugin->monitor(_vehicle);
    QVERIFY(monitor);
    bool alive = false;
    Vehicle *vehicle = _vehicle;
    // The lambda refers to local variables while its context object outlives this function, hence
    // the disconnect at the end.
    const auto connection = connect(_plugin, &DroneCan::ridMonitorRemoved, this, [&](Vehicle *removed) {
        alive = removed == vehicle && _plugin->monitor(removed) == monitor && !monitor.isNull();
    });
    QSignalSpy removed(_plugin, &DroneCan::ridMonitorRemoved);
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QCOMPARE(removed.count(), 1);
    QVERIFY(alive);
    // The monitor was alive during the signal and may be deleted only when the event loop runs
    // again, so this check waits.
    QTRY_VERIFY(monitor.isNull());
    disconnect(connection);
}

// The first plug-in created remains the instance: later ones neither replace it when they are
// built nor clear it when they go. Deleting the first leaves no instance at all, even though
// another object is still alive.
void DroneCANMonitorTest::instance()
{
    QCOMPARE(DroneCan::instance(), _plugin);
    {
        DroneCan second;
        QCOMPARE(DroneCan::instance(), _plugin);
    }
    QCOMPARE(DroneCan::instance(), _plugin);
    auto *other = new DroneCan;
    delete _plugin;
    // The destructor has already taken the object out of its parent's children, so the test object
    // will not delete it again.
    _plugin = nullptr;
    QCOMPARE(DroneCan::instance(), nullptr);
    delete other;
}

ZVT_VEHICLE_TEST_MAIN(DroneCANMonitorTest)

#include "DroneCANMonitorTest.moc"
