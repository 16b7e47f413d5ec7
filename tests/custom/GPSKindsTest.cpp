// The GPS receiver kinds of the edition's GPS plug-in against the simulated ArduPilot vehicle over UDP on
// 127.0.0.1, offering the parameter names of firmware 4.5, 4.6 or of a vehicle that reported no version: the names
// each kind writes, the antenna position read back, the yaw source, the node-id override, the serial ports with
// the vehicle's port table, and the comparisons. What the station sent is read from the vehicle's record.
#include "FlightControllerManager.h"
#include "GPSSettingsManager.h"
#include "GPSTestVehicle.h"
#include "MrvAPMAutoGPS.h"
#include "MrvAPMDualableAutoGPS.h"
#include "MrvAPMNoneGPS.h"
#include "MrvAPMRtkAlder.h"
#include "MrvAPMRtkBirch.h"
#include "MrvAPMRtkDamson.h"
#include "MrvAPMUAVCANGPS.h"
#include "MrvGPSSettings.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include "MrvGPSConfigurator.h"
#include "ZvtPalette.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

using GPSTestVehicle::sets;
using GPSTestVehicle::table;

// Cases that need a vehicle start a simulated one with _connect(), whose options and parameter
// table decide which names the vehicle offers. A kind is then built on that vehicle, _mark() notes
// how far the vehicle's record has come, _run() drives a setup or teardown to its outcome, and
// sets() gives what arrived after the mark. The plug-in is shared by all cases, while the vehicle
// and its link last for one case and go in cleanup(). Kinds built with a null vehicle cover what
// needs no link.
class GPSKindsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void names_data();
    void names();
    void rtkSetupOnTheWire();
    void noneKind();
    void readPosition_data();
    void readPosition();
    void yawSource_data();
    void yawSource();
    void nodeOverride();
    void serialPorts_data();
    void serialPorts();
    void portTable();
    void dualableMatch_data();
    void dualableMatch();
    void copyAndSwap();
    void settingsPages_data();
    void settingsPages();
    void withoutPlugins();
    void settingsGoWithVehicle();

private:
    bool _connect(const QStringList &options, const QString &params);
    /// Runs the setup (or teardown) and waits for its outcome: 1 completed, 0 failed, -1 no outcome.
    int _run(MrvGPS *gps, bool setup);
    bool _setVehicleParameter(const QString &name, double value);
    // The mark is a position in the vehicle's record, so it must be taken after the preparations
    // of a case and before the run whose writes are compared.
    int _mark();

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Borrowed from the station, not owned. It is set to null before the link closes, because the
    // vehicle does not outlive its link.
    Vehicle *_vehicle = nullptr;
    GPSSettingsManager *_plugin = nullptr;
};

// Both managers exist before either is initialised, and the plug-in must already be the one
// instance() returns. The test object is their parent, so they stay for all cases; only
// withoutPlugins() takes one away and puts a new one back.
void GPSKindsTest::initTestCase()
{
    auto *flightControllers = new FlightControllerManager(this);
    _plugin = new GPSSettingsManager(this);
    QCOMPARE(GPSSettingsManager::instance(), _plugin);
    _plugin->_onAppInitialized();
    flightControllers->_onAppInitialized();
}

// Runs after every case, also after those that connected nothing and after
// settingsGoWithVehicle(), which has closed its link itself. Closing must therefore succeed with
// nothing left to close.
void GPSKindsTest::cleanup()
{
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Waiting for the vehicle is not enough: the plug-in makes the GPS settings only once the
// vehicle's parameters are ready, and the kinds read those parameters as soon as they are built.
// The result is false when the link, the vehicle or the settings do not come. A case's own options
// follow the common ones on the simulator's command line.
bool GPSKindsTest::_connect(const QStringList &options, const QString &params)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0", "--autopilot", "ardupilot", "--params",
                                                                params} + options);
    if (!_config) {
        return false;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    return _vehicle && QTest::qWaitFor([this]() { return _plugin->getGPSSettings(_vehicle) != nullptr; },
                                       ZvtTest::scaledMs(60000));
}

// The sync makes sure that everything the station sent before this point is already in the record.
// Without it a late message of an earlier step could be counted as part of the next run. A failed
// sync gives -1.
int GPSKindsTest::_mark()
{
    return VehicleTest::syncToSimVehicle(*_sim, _vehicle) ? _sim->receivedCount() : -1;
}

int GPSKindsTest::_run(MrvGPS *gps, bool setup)
{
    // The spies are set up before the run starts, so an outcome signalled from within setup() or
    // teardown() itself is not missed. A teardown with nothing to undo may end that early.
    QSignalSpy completed(gps, setup ? &MrvPeripheral::setupCompleted : &MrvPeripheral::teardownCompleted);
    QSignalSpy failed(gps, setup ? &MrvPeripheral::setupFailed : &MrvPeripheral::teardownFailed);
    // The two calls report a start differently: setup() returns 0 when it has started and -1 when
    // it refuses, teardown() returns a bool.
    const bool started = setup ? gps->setup(20000) == 0 : gps->teardown(20000);
    if (!started || !QTest::qWaitFor([&]() { return !completed.isEmpty() || !failed.isEmpty(); },
                                     VehicleTest::protocolDeadline(5000))) {
        return -1;
    }
    return completed.isEmpty() ? 0 : 1;
}

// Changes the value on the vehicle's side and returns true only when the station's own copy has
// followed, so that a readParamToVar() or updateNodeID() right after it sees the new value. Nine
// significant digits are enough to carry any float32 unchanged.
bool GPSKindsTest::_setVehicleParameter(const QString &name, double value)
{
    Fact *fact = _vehicle->parameterManager()->getParameter(-1, name);
    return _sim->command(QStringLiteral("param %1 %2").arg(name).arg(value, 0, 'g', 9))
           && QTest::qWaitFor([fact, value]() { return qAbs(fact->rawValue().toDouble() - value) < 1e-6; },
                              ZvtTest::scaledMs(5000));
}

void GPSKindsTest::names_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("slotFirst");
    QTest::addColumn<QStringList>("extra"); // parameters a vehicle without a version also offers
    QTest::addColumn<int>("instance");
    QTest::addColumn<QStringList>("names"); // type, position X, moving-baseline type, offset X

    QTest::newRow("4.5.3 slot 1") << QStringList{"--flight-sw-version", "4.5.3"} << false << QStringList() << 1
                                  << QStringList{"GPS_TYPE", "GPS_POS1_X", "GPS_MB1_TYPE", "GPS_MB1_OFS_X"};
    QTest::newRow("4.5.3 slot 2") << QStringList{"--flight-sw-version", "4.5.3"} << false << QStringList() << 2
                                  << QStringList{"GPS_TYPE2", "GPS_POS2_X", "GPS_MB2_TYPE", "GPS_MB2_OFS_X"};
    QTest::newRow("4.6.0 slot 1") << QStringList{"--flight-sw-version", "4.6.0"} << true << QStringList() << 1
                                  << QStringList{"GPS1_TYPE", "GPS1_POS_X", "GPS1_MB_TYPE", "GPS1_MB_OFS_X"};
    QTest::newRow("4.6.0 slot 2") << QStringList{"--flight-sw-version", "4.6.0"} << true << QStringList() << 2
                                  << QStringList{"GPS2_TYPE", "GPS2_POS_X", "GPS2_MB_TYPE", "GPS2_MB_OFS_X"};
    // A mixed vehicle: the table has the old names plus GPS1_TYPE. With no version to go by, the
    // type takes the new name that the vehicle offers, while position and moving baseline keep the
    // old ones.
    QTest::newRow("no version reported") << QStringList{"--no-autopilot-version"} << false << QStringList{"GPS1_TYPE"}
                                         << 1
                                         << QStringList{"GPS1_TYPE", "GPS_POS1_X", "GPS_MB1_TYPE", "GPS_MB1_OFS_X"};
}

void GPSKindsTest::names()
{
    QFETCH(QStringList, options);
    QFETCH(bool, slotFirst);
    QFETCH(QStringList, extra);
    QFETCH(int, instance);
    QFETCH(QStringList, names);

    QMap<QString, double> overrides;
    for (const QString &name : extra) {
        overrides.insert(name, 0);
    }
    // The station gives up asking for the version that never comes.
    std::optional<ScopedTimerScale> shorter;
    // The scale has to change before _connect(), where the version is asked for. The optional
    // lives in the method's scope, so the shorter times hold to the end of this row and are undone
    // when it returns.
    if (options.contains(QStringLiteral("--no-autopilot-version"))) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    QVERIFY(_connect(options, table(slotFirst, overrides)));
    QCOMPARE(MrvAPMGPS::typeParameterName(instance, _vehicle), names.at(0));
    QCOMPARE(MrvAPMGPS::movingBaselineTypeName(instance, _vehicle), names.at(2));
    // Without a vehicle there is no version and no parameter to look at, and the name falls back
    // to the newer style, for example GPS2_TYPE for slot 2.
    QCOMPARE(MrvAPMGPS::typeParameterName(instance, nullptr), QStringLiteral("GPS%1_TYPE").arg(instance));

    // On the wire: an RTK kind writes all four kinds of name.
    MrvAPMRtkAlder rtk(QStringLiteral("RTK Alder"), QString(), instance, _vehicle);
    const int mark = _mark();
    QCOMPARE(_run(&rtk, true), 1);
    // With false as the last argument sets() gives bare names; the other cases leave it out and
    // get entries such as GPS_TYPE=0.
    const QStringList written = sets(*_sim, mark, false);
    for (const QString &name : names) {
        QVERIFY2(written.contains(name), qPrintable(name + " not in " + written.join(',')));
    }
    // The receiver type stands in the group's first list and the moving-baseline type in the one
    // for after the refresh. The split matches the order on the wire in rtkSetupOnTheWire(), where
    // GPS2_TYPE goes before the refresh and GPS2_MB_TYPE after it.
    MrvParameterGroup *reboot = rtk.rebootRequiredParams();
    QVERIFY(reboot);
    QCOMPARE(reboot->parameters().size(), 1);
    QCOMPARE(reboot->parameters().at(0)->name(), names.at(0));
    QCOMPARE(reboot->parameters().at(0)->value().toInt(), 9);
    QCOMPARE(reboot->postRefreshParameters().size(), 1);
    QCOMPARE(reboot->postRefreshParameters().at(0)->name(), names.at(2));
    QCOMPARE(reboot->postRefreshParameters().at(0)->value().toInt(), 1);
}

// Compares the complete list of writes, so a missing, extra or reordered one fails. The receiver
// type and the estimator switches must come before the refresh, and position, CAN and
// moving-baseline values after it. The kind holds centimetres and the vehicle metres: 10 goes out
// as 0.1 and -1.5 as -0.015.
void GPSKindsTest::rtkSetupOnTheWire()
{
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"},
                     table(true, {{"EK3_ENABLE", 0}, {"AHRS_EKF_TYPE", 2}, {"EK3_SRC1_YAW", 2}})));
    MrvAPMRtkAlder rtk(QStringLiteral("RTK Alder"), QString(), 2, _vehicle);
    QVERIFY(rtk.ek3GPSOnly());
    rtk.setPos(QVector3D(10, -20, 5));
    rtk.setMbOff(QVector3D(50, 0, -1.5f));
    const int mark = _mark();
    QCOMPARE(_run(&rtk, true), 1);
    // EK2_ENABLE is missing and ignored; the compass yaw reset and the moving-baseline reset are not written.
    QCOMPARE(sets(*_sim, mark),
             (QStringList{"GPS2_TYPE=9", "EK3_ENABLE=1", "AHRS_EKF_TYPE=3", "refresh", "GPS2_POS_X=0.1",
                          "GPS2_POS_Y=-0.2", "GPS2_POS_Z=0.05", "CAN_P1_DRIVER=1", "CAN_P2_DRIVER=1",
                          "GPS2_CAN_OVRIDE=0", "EK3_SRC1_YAW=2", "GPS2_MB_TYPE=1", "GPS2_MB_OFS_X=0.5",
                          "GPS2_MB_OFS_Y=0", "GPS2_MB_OFS_Z=-0.015"}));
    QVERIFY(rtk.isMatch());
    QCOMPARE(rtk.nodeID(), 0);
}

void GPSKindsTest::noneKind()
{
    // GPS_MB1_TYPE is left out of the vehicle's parameters. The setup must still complete, with
    // the type as its only write.
    QVERIFY(_connect({"--flight-sw-version", "4.5.0"}, table(false, {{"GPS_TYPE", 1}}, {"GPS_MB1_TYPE"})));
    MrvAPMNoneGPS none(1, _vehicle);
    QVERIFY(none.name().isEmpty());
    QCOMPARE(none.settingsURL(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSExtraParams.qml"));
    QCOMPARE(none.defaultGPSType(), 0);
    QVERIFY(!none.isMatch());
    const int mark = _mark();
    QCOMPARE(_run(&none, true), 1);
    QCOMPARE(sets(*_sim, mark), QStringList{"GPS_TYPE=0"});
    QVERIFY(none.isMatch());
}

void GPSKindsTest::readPosition_data()
{
    QTest::addColumn<QVector3D>("metres");    // as the vehicle holds them (float32)
    QTest::addColumn<QVector3D>("centimetres");
    // The float32 nearest to 0.11 is about 0.1099999994. Cutting that straight to whole
    // millimetres would give 109 mm, or 10.9 cm, so the reading has to allow for the float's error
    // before it truncates.
    QTest::newRow("11 cm as a float32 holds it") << QVector3D(0.11f, 0.29f, -0.57f) << QVector3D(11.0f, 29.0f, -57.0f);
    // Truncation goes downwards, not towards zero: 123.9 mm becomes 123 mm, shown as 12.3 cm,
    // while -0.5 mm becomes -1 mm, shown as -0.1 cm.
    QTest::newRow("truncated to millimetres") << QVector3D(0.1239f, -0.0005f, 1.2f) << QVector3D(12.3f, -0.1f, 120.0f);
    QTest::newRow("zero") << QVector3D(0, 0, 0) << QVector3D(0, 0, 0);
}

void GPSKindsTest::readPosition()
{
    QFETCH(QVector3D, metres);
    QFETCH(QVector3D, centimetres);
    const QJsonObject early{{"listAfter", 0}};
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"},
                     table(true, {{"GPS1_POS_X", metres.x()}, {"GPS1_POS_Y", metres.y()}, {"GPS1_POS_Z", metres.z()}},
                           {"GPS2_POS_Z"},
                           {{"GPS1_POS_X", early}, {"GPS1_POS_Y", early}, {"GPS1_POS_Z", early},
                            {"GPS2_POS_X", early}, {"GPS2_POS_Y", early}})));
    MrvAPMAutoGPS gps(QStringLiteral("Tarn Gum"), QString(), 1, _vehicle);
    QCOMPARE(gps.units(), QStringLiteral("cm"));
    QSignalSpy posChanged(&gps, &MrvAPMGPS::posChanged);
    gps.readParamToVar();
    for (int i = 0; i < 3; i++) {
        // qFuzzyCompare() compares relatively and is of no use when one side is zero, hence the 1
        // added to both.
        QVERIFY2(qFuzzyCompare(1 + gps.pos()[i], 1 + centimetres[i]), qPrintable(QString::number(gps.pos()[i])));
        // Negative values are left out because floor() would move them a step too far: -0.1 as a
        // float lies just below -0.1, so the formula would give -0.2. For positive values the
        // check catches a float slightly too small, which would show 12.3 as 12.2.
        if (centimetres[i] >= 0) {
            // As the pages show it: one decimal, truncated.
            QCOMPARE(std::floor(double(gps.pos()[i]) * 10) / 10, std::round(double(centimetres[i]) * 10) / 10);
        }
    }
    // One signal for the whole position, not one for each component. The zero row expects none,
    // since a new kind already stands at zero and reading zero changes nothing.
    QCOMPARE(posChanged.size(), centimetres.isNull() ? 0 : 1);

    // Written back and read again: no drift.
    QCOMPARE(_run(&gps, true), 1);
    gps.readParamToVar();
    for (int i = 0; i < 3; i++) {
        QVERIFY(qFuzzyCompare(1 + gps.pos()[i], 1 + centimetres[i]));
    }
    // Setting the same position emits nothing but still sets the values written.
    posChanged.clear();
    gps.setPos(gps.pos());
    QCOMPARE(posChanged.size(), 0);

    // Slot 2 lacks one component: its position stays.
    MrvAPMAutoGPS second(QStringLiteral("Tarn Gum"), QString(), 2, _vehicle);
    second.setPos(QVector3D(1, 2, 3));
    second.readParamToVar();
    QCOMPARE(second.pos(), QVector3D(1, 2, 3));
}

void GPSKindsTest::yawSource_data()
{
    QTest::addColumn<double>("yaw");
    QTest::addColumn<bool>("gpsOnly");
    QTest::newRow("2: GPS") << 2.0 << true;
    // A value this close to 2 counts as 2, whereas 1.99 in the last row is too far away and counts
    // as the compass fallback.
    QTest::newRow("2.00001: GPS") << 2.00001 << true;
    QTest::newRow("3: with compass fallback") << 3.0 << false;
    QTest::newRow("1.99") << 1.99 << false;
}

void GPSKindsTest::yawSource()
{
    QFETCH(double, yaw);
    QFETCH(bool, gpsOnly);
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"}, table(true, {{"EK3_SRC1_YAW", yaw}})));
    MrvAPMRtkDamson rtk(QStringLiteral("RTK Damson"), QString(), 1, _vehicle);
    // Nothing has been read explicitly yet, so the constructor itself must have taken the yaw
    // source from the vehicle.
    QCOMPARE(rtk.ek3GPSOnly(), gpsOnly);
    QVERIFY(rtk.isDualAntennaSupported());
    QVERIFY(rtk.isCAN());

    // The same value again: no signal, the written yaw source follows all the same.
    QSignalSpy changed(&rtk, &MrvAPMRtkAlder::ek3GPSOnlyChanged);
    rtk.setEk3GPSOnly(gpsOnly);
    QCOMPARE(changed.size(), 0);
    const int mark = _mark();
    QCOMPARE(_run(&rtk, true), 1);
    // The write is one of two exact values and not the number that was read: a vehicle holding
    // 2.00001 gets 2, one holding 1.99 gets 3.
    QVERIFY(sets(*_sim, mark).contains(gpsOnly ? QStringLiteral("EK3_SRC1_YAW=2") : QStringLiteral("EK3_SRC1_YAW=3")));
    rtk.setEk3GPSOnly(!gpsOnly);
    QCOMPARE(changed.size(), 1);

    // Offsets are read only when all three exist.
    QVERIFY(_setVehicleParameter(QStringLiteral("GPS1_MB_OFS_X"), 0.25));
    rtk.readParamToVar();
    // 0.25 m on the vehicle reads as 25 cm. The other two components are zero on the vehicle, and
    // zero must count as present.
    QCOMPARE(rtk.mbOff(), QVector3D(25, 0, 0));
    // The choice was flipped above but not written by a setup, so reading the parameters again
    // brings back what the vehicle holds.
    QCOMPARE(rtk.ek3GPSOnly(), gpsOnly);
}

void GPSKindsTest::nodeOverride()
{
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"}, table(true)));
    MrvAPMUAVCANGPS gps(QStringLiteral("Tarn Hazel"), QString(), 1, _vehicle);
    // -1 stands for no node id chosen; the 0 found after a setup is a real value that the next
    // setup writes.
    QCOMPARE(gps.nodeID(), -1);
    gps.setNodeID(25);
    int mark = _mark();
    QCOMPARE(_run(&gps, true), 1);
    QVERIFY(sets(*_sim, mark).contains(QStringLiteral("GPS1_CAN_OVRIDE=25")));
    // A chosen id serves one setup. Once 25 is written the kind goes back to 0, and that is why
    // the following setup clears the override on the vehicle.
    QCOMPARE(gps.nodeID(), 0);

    // The next setup clears the override; one that keeps the vehicle's override writes it again.
    mark = _mark();
    QCOMPARE(_run(&gps, true), 1);
    QVERIFY(sets(*_sim, mark).contains(QStringLiteral("GPS1_CAN_OVRIDE=0")));
    QVERIFY(_setVehicleParameter(QStringLiteral("GPS1_CAN_OVRIDE"), 42));
    // Takes the 42 from the vehicle into the kind. Without this call the setup would write 0, as
    // the one before it did.
    gps.updateNodeID();
    mark = _mark();
    QCOMPARE(_run(&gps, true), 1);
    QVERIFY(sets(*_sim, mark).contains(QStringLiteral("GPS1_CAN_OVRIDE=42")));
}

// Port index 0 is SERIAL3 and index 1 is SERIAL4. Protocol 5 gives a port to the receiver and -1
// releases it. In the owners list the position is the port and the value the slot that holds it,
// with -1 for a free port.
void GPSKindsTest::serialPorts_data()
{
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("serialIndex");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QStringList>("setupPorts");
    QTest::addColumn<QStringList>("teardownPorts");
    QTest::addColumn<QList<int>>("owners"); // the port table after the setup

    QTest::newRow("port 0") << 1 << 0 << false << QStringList{"SERIAL3_PROTOCOL=5"}
                            << QStringList{"SERIAL3_PROTOCOL=-1"} << QList<int>{1, -1};
    // A receiver on the second port that does not share the first one also releases SERIAL3, so
    // two writes are expected, the release first.
    QTest::newRow("port 1 alone") << 1 << 1 << false << QStringList{"SERIAL3_PROTOCOL=-1", "SERIAL4_PROTOCOL=5"}
                                  << QStringList{"SERIAL4_PROTOCOL=-1"} << QList<int>{-1, 1};
    // Sharing means that slot 1 uses the first port, so SERIAL3 must not be touched by either the
    // setup or the teardown. Its owner is still -1 here because no slot-1 receiver was set up in
    // this case.
    QTest::newRow("port 1 beside a slot-1 serial receiver")
        << 2 << 1 << true << QStringList{"SERIAL4_PROTOCOL=5"} << QStringList{"SERIAL4_PROTOCOL=-1"}
        << QList<int>{-1, 2};
}

void GPSKindsTest::serialPorts()
{
    QFETCH(int, instance);
    QFETCH(int, serialIndex);
    QFETCH(bool, shared);
    QFETCH(QStringList, setupPorts);
    QFETCH(QStringList, teardownPorts);
    QFETCH(QList<int>, owners);

    // SERIAL4_PROTOCOL echoes another value: it is written but verified only for a receiver on port 1.
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"}, table(true, {{"SERIAL3_PROTOCOL", 2}, {"SERIAL4_PROTOCOL", 2}})));
    MrvGPSSettings *settings = _plugin->getGPSSettings(_vehicle);
    QVERIFY(settings);
    MrvAPMDualableAutoGPS gps(QStringLiteral("RTK Maple"), QString(), instance, _vehicle);
    QCOMPARE(gps.supportedSerialNames(), (QStringList{"GPS&Safety", "UART4"}));
    gps.setSerialIndex(serialIndex);
    gps.setFirstPortShared(shared);

    // A teardown before any setup writes nothing.
    int mark = _mark();
    QCOMPARE(_run(&gps, false), 1);
    QCOMPARE(sets(*_sim, mark), QStringList());

    mark = _mark();
    QCOMPARE(_run(&gps, true), 1);
    QStringList ports;
    // A setup also writes the type, the position and more, so only the port writes are picked out,
    // in their order. The teardown further down is compared unfiltered: releasing the port is all
    // it may write.
    for (const QString &set : sets(*_sim, mark)) {
        if (set.startsWith(QLatin1String("SERIAL"))) {
            ports << set;
        }
    }
    QCOMPARE(ports, setupPorts);
    // The kind remembers the port of its last setup apart from the port now selected, so that a
    // teardown can release the right one. The teardown sets it back to -1.
    QCOMPARE(gps.setupSerialIndex(), serialIndex);
    QCOMPARE((QList<int>{settings->portOwner(0), settings->portOwner(1)}), owners);

    mark = _mark();
    QCOMPARE(_run(&gps, false), 1);
    QCOMPARE(sets(*_sim, mark), teardownPorts);
    QCOMPARE(gps.setupSerialIndex(), -1);
    QCOMPARE((QList<int>{settings->portOwner(0), settings->portOwner(1)}), (QList<int>{-1, -1}));
}

void GPSKindsTest::portTable()
{
    MrvGPSSettings settings(nullptr);
    // The slot comes first and the port second: slot 2 takes port 1. A slot of -1 frees the port
    // again.
    settings.setPortOwner(2, 1);
    QCOMPARE(settings.portOwner(1), 2);
    settings.setPortOwner(-1, 1);
    // Ports 2 and -1 do not exist. Both calls must leave the table as it is, with ports 0 and 1
    // still free.
    settings.setPortOwner(1, 2);
    settings.setPortOwner(1, -1);
    QCOMPARE((QList<int>{settings.portOwner(0), settings.portOwner(1)}), (QList<int>{-1, -1}));

    // Without GPS settings for its vehicle a serial kind refuses to start; only ports 0 and 1 exist.
    MrvAPMAutoGPS gps(QStringLiteral("Tarn Gum"), QString(), 1, nullptr);
    QVERIFY(!gps.isSetupAllowed(nullptr));
    QCOMPARE(gps.setup(1000), -1);
    QSignalSpy changed(&gps, &MrvAPMAutoGPS::serialIndexChanged);
    // This does more than hide the message: Qt Test fails the case when the announced warning does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, "serial index 2 refused: only ports 0 and 1 exist");
    gps.setSerialIndex(2);
    QCOMPARE(gps.serialIndex(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(gps.settingsURL(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSAutoGPSExtraParams.qml"));
    QCOMPARE(gps.productName(), QStringLiteral("Tarn Gum"));
    QCOMPARE(_plugin->getGPSSettings(nullptr), nullptr);
}

// Type 1 fits either slot, the base type 17 only slot 1 and the rover type 18 only slot 2. Type 9,
// which the RTK kinds on CAN write, fits neither.
void GPSKindsTest::dualableMatch_data()
{
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("match");
    QTest::newRow("auto in slot 1") << 1 << 1 << true;
    QTest::newRow("auto in slot 2") << 2 << 1 << true;
    QTest::newRow("base in slot 1") << 1 << 17 << true;
    QTest::newRow("base in slot 2") << 2 << 17 << false;
    QTest::newRow("rover in slot 1") << 1 << 18 << false;
    QTest::newRow("rover in slot 2") << 2 << 18 << true;
    QTest::newRow("CAN in slot 1") << 1 << 9 << false;
}

void GPSKindsTest::dualableMatch()
{
    QFETCH(int, instance);
    QFETCH(int, type);
    QFETCH(bool, match);
    // The serial port already has protocol 5, the value a setup on port 0 writes, so the rows
    // differ only in the receiver type and the slot.
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"},
                     table(true, {{QStringLiteral("GPS%1_TYPE").arg(instance), type}, {"SERIAL3_PROTOCOL", 5}})));
    MrvAPMDualableAutoGPS gps(QStringLiteral("RTK Maple"), QString(), instance, _vehicle);
    QCOMPARE(gps.baseGPSType(), 17);
    QCOMPARE(gps.roverGPSType(), 18);
    QCOMPARE(gps.isMatch(), match);
    // The other entries compare relatively.
    QVERIFY(MrvAPMDualableAutoGPS::nearlyEqual(5.00004, 5));
    // A relative comparison has no tolerance around zero: 5.00004 passes against 5, but even a
    // millionth is not near 0. Only zero itself equals zero.
    QVERIFY(!MrvAPMDualableAutoGPS::nearlyEqual(0.000001, 0));
    QVERIFY(MrvAPMDualableAutoGPS::nearlyEqual(0, 0));
}

void GPSKindsTest::copyAndSwap()
{
    MrvAPMAutoGPS serial(QStringLiteral("Tarn Gum"), QString(), 1, nullptr);
    MrvAPMRtkAlder rtk(QStringLiteral("RTK Alder"), QString(), 2, nullptr);
    MrvAPMRtkAlder other(QStringLiteral("RTK Alder"), QString(), 1, nullptr);
    serial.setPos(QVector3D(1, 2, 3));
    rtk.setPos(QVector3D(4, 5, 6));
    rtk.setMbOff(QVector3D(7, 8, 9));
    rtk.setEk3GPSOnly(true);

    // An RTK kind does not copy from a plain serial one and must keep its own position when it
    // refuses. The other direction works and carries the position over.
    QVERIFY(!rtk.copyFrom(&serial));
    QCOMPARE(rtk.pos(), QVector3D(4, 5, 6));
    QVERIFY(serial.copyFrom(&rtk));
    QCOMPARE(serial.pos(), QVector3D(4, 5, 6));
    // The swap goes both ways: the untouched receiver gets all the values, and the first one is
    // left with the other's defaults, zero and false.
    QVERIFY(other.swapWith(&rtk));
    QCOMPARE(other.mbOff(), QVector3D(7, 8, 9));
    QVERIFY(other.ek3GPSOnly());
    QVERIFY(!rtk.ek3GPSOnly());
    QCOMPARE(rtk.pos(), QVector3D(0, 0, 0));
    QCOMPARE(other.pos(), QVector3D(4, 5, 6));
    QVERIFY(!rtk.swapWith(&serial));
    QCOMPARE(rtk.settingsURL(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/AlderRtkPage.qml"));
}

void GPSKindsTest::settingsPages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("packed"); // pack() of the page for the kind's values, empty: the page has none
    QTest::newRow("position page") << "MrvAPMUAVCANGPS" << R"({"checked": false, "pos": [12.3, -0.1, 0]})";
    QTest::newRow("serial-port position page") << "MrvAPMAutoGPS" << QString();
    QTest::newRow("RTK page") << "MrvAPMRtkAlder" << R"({"pos": [12.3, -0.1, 0], "off": [50, 0, -1.5], "ek3": true})";
    QTest::newRow("RTK Birch page") << "MrvAPMRtkBirch" << R"({"pos": [12.3, -0.1, 0], "off": [50, 0, -1.5], "ek3": true})";
    // This kind has offsets and a yaw choice like the other RTK kinds, but its page handles only
    // the position, so neither of them is in the packed state.
    QTest::newRow("RTK Damson: the position page") << "MrvAPMRtkDamson" << R"({"checked": false, "pos": [12.3, -0.1, 0]})";
}

void GPSKindsTest::settingsPages()
{
    QFETCH(QString, kind);
    QFETCH(QString, packed);

    // The kind as the catalogue makes it, read back as the vehicle would hold it (float32 centimetres).
    std::unique_ptr<MrvAPMGPS> gps;
    if (kind == QLatin1String("MrvAPMUAVCANGPS")) {
        gps = std::make_unique<MrvAPMUAVCANGPS>(QStringLiteral("Tarn Hazel"), QString(), 1, nullptr);
    } else if (kind == QLatin1String("MrvAPMAutoGPS")) {
        gps = std::make_unique<MrvAPMAutoGPS>(QStringLiteral("Tarn Gum"), QString(), 1, nullptr);
    } else if (kind == QLatin1String("MrvAPMRtkAlder")) {
        gps = std::make_unique<MrvAPMRtkAlder>(QStringLiteral("RTK Alder"), QString(), 1, nullptr);
    } else if (kind == QLatin1String("MrvAPMRtkBirch")) {
        gps = std::make_unique<MrvAPMRtkBirch>(QStringLiteral("RTK Birch"), QString(), 1, nullptr);
    } else {
        gps = std::make_unique<MrvAPMRtkDamson>(QStringLiteral("RTK Damson"), QString(), 1, nullptr);
    }
    gps->setPos(QVector3D(12.3f, -0.1f, 0));
    // The cast also succeeds for the RTK kinds derived from MrvAPMRtkAlder and gives null for the
    // two plain ones.
    auto *rtk = qobject_cast<MrvAPMRtkAlder *>(gps.get());
    if (rtk) {
        rtk->setMbOff(QVector3D(50, 0, -1.5f));
        rtk->setEk3GPSOnly(true);
    }

    // The type has to be registered before the component is loaded, or a page that imports it
    // cannot be created.
    qmlRegisterType<ZvtPalette>("Zavolta.Palette", 1, 0, "ZvtPalette");
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(gps->settingsURL()));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // gpsItem is passed as an initial property so that the page's bindings find the kind from the
    // start. The page is declared after the kind, the engine and the component, and is therefore
    // destroyed before them.
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"gpsItem", QVariant::fromValue<QObject *>(gps.get())}}));
    QVERIFY2(page, qPrintable(component.errorString()));

    QVariant result;
    if (packed.isEmpty()) {
        // A page without pack() has no state to store. Its update() takes no argument and must
        // leave the position of the kind alone.
        QVERIFY(page->metaObject()->indexOfMethod("pack()") < 0);
        QVERIFY(QMetaObject::invokeMethod(page.get(), "update"));
        QVERIFY(qFuzzyCompare(gps->pos().x(), 12.3f));
        return;
    }
    QVERIFY(QMetaObject::invokeMethod(page.get(), "pack", Q_RETURN_ARG(QVariant, result)));
    // JSON numbers are compared exactly, so the page has to give 12.3 and not the float's
    // 12.3000001907.
    const QJsonObject expected = QJsonDocument::fromJson(packed.toUtf8()).object();
    QCOMPARE(QJsonObject::fromVariantMap(result.toMap()), expected);

    // Back from a stored page state: the page's values go to the kind.
    QVariantMap other = expected.toVariantMap();
    other.insert("pos", QVariantList{1.5, 2, -3});
    // These keys are added for every page, including those whose own state has no such entry, so
    // unpack() must cope with keys it does not use. The offsets stay as packed.
    other.insert("checked", false);
    other.insert("ek3", false);
    QVERIFY(QMetaObject::invokeMethod(page.get(), "unpack", Q_ARG(QVariant, other)));
    QVERIFY(QMetaObject::invokeMethod(page.get(), "update", Q_ARG(QVariant, false)));
    QCOMPARE(gps->pos(), QVector3D(1.5f, 2, -3));
    // Asks the expected state and not the rtk pointer, because the RTK Damson is an RTK kind whose
    // page does not touch the yaw choice.
    if (expected.contains("ek3")) {
        QVERIFY(!rtk->ek3GPSOnly());
        QCOMPARE(rtk->mbOff(), QVector3D(50, 0, -1.5f));
    }
}

void GPSKindsTest::withoutPlugins()
{
    // No remote settings and no board facts in this station: the configurator is usable with the general wiring
    // and keeps no record.
    delete FlightControllerManager::instance();
    // The manager must be gone before the vehicle connects, so that the vehicle is never known to
    // it. A new one is made at the end of the case for the cases that follow.
    QVERIFY(!FlightControllerManager::instance());
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"}, table(true)));
    MrvGPSConfigurator configurator(1, _vehicle, _plugin->getGPSSettings(_vehicle));
    QVERIFY(configurator.initialized());
    QCOMPARE(configurator.setupState(), MrvGPSConfigurator::SetupStateNone);
    QCOMPARE(configurator.getGPS(13)->wiringDiagram().section(QLatin1Char('/'), -1),
             QStringLiteral("wiring_rtk_maple_uart4.svg"));
    QSignalSpy completed(&configurator, &MrvGPSConfigurator::gpsSetupCompleted);
    // Selecting an entry starts a setup that runs on in the background, so the state has to leave
    // Running before anything is checked.
    configurator.setCurrentIndex(3);
    QVERIFY(QTest::qWaitFor([&configurator]() { return configurator.setupState() != MrvGPSConfigurator::SetupStateRunning; },
                            VehicleTest::protocolDeadline(MrvGPSConfigurator::setupTimeoutMs)));
    // Success shows as state None with the index still at 3 and port 0 held by slot 1. The
    // completed signal is not given in this station.
    QCOMPARE(configurator.setupState(), MrvGPSConfigurator::SetupStateNone);
    QCOMPARE(configurator.currentIndex(), 3);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(_plugin->getGPSSettings(_vehicle)->portOwner(0), 1);

    // Switching to no receiver.
    QSignalSpy disabled(&configurator, &MrvGPSConfigurator::gpsDisabled);
    configurator.selectNone();
    QVERIFY(QTest::qWaitFor([&configurator]() { return configurator.setupState() != MrvGPSConfigurator::SetupStateRunning; },
                            VehicleTest::protocolDeadline(MrvGPSConfigurator::setupTimeoutMs)));
    QCOMPARE(configurator.currentIndex(), 0);
    QCOMPARE(disabled.size(), 1);
    (new FlightControllerManager(this))->_onAppInitialized();
}

void GPSKindsTest::settingsGoWithVehicle()
{
    QVERIFY(_connect({"--flight-sw-version", "4.6.0"}, table(true)));
    // A QPointer turns null when its object is deleted, which is what the end of the case waits
    // for.
    QPointer<MrvGPSSettings> settings = _plugin->getGPSSettings(_vehicle);
    QVERIFY(settings);
    QCOMPARE(settings->vehicle(), _vehicle);
    // The plug-in is the parent, not the vehicle, so Qt does not delete the settings together with
    // the vehicle; the plug-in has to see to it.
    QCOMPARE(settings->parent(), _plugin);
    // Parameters ready again: still one settings object.
    _plugin->onVehicleAdded(_vehicle);
    QCOMPARE(_plugin->getGPSSettings(_vehicle), settings.data());
    // Kept only as an address to look up. The vehicle is gone by the time it is used, so it must
    // not be dereferenced, and the lookup must answer null for it.
    const Vehicle *gone = _vehicle;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QTRY_VERIFY_WITH_TIMEOUT(settings.isNull(), ZvtTest::scaledMs(5000));
    QCOMPARE(_plugin->getGPSSettings(const_cast<Vehicle *>(gone)), nullptr);
}

ZVT_VEHICLE_TEST_MAIN(GPSKindsTest)
#include "GPSKindsTest.moc"
