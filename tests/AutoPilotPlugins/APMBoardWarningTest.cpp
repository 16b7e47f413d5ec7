/*
 * Connects a simulated ArduPilot vehicle for each data row and compares the service bulletin
 * messages the application collected with those the row expects. The hooks and the serial port
 * enumerator are installed once for the whole run, while the simulator, the link, the pseudo
 * terminal and the listed port are made anew for each row. On a serial row the port entry carrying
 * the board description has to be listed before the link connects, and the parameters have to be
 * ready before the messages are read. The port list is shared with the link's worker thread and is
 * touched only under its mutex.
 */
#include "APMAutoPilotPlugin.h"
#include "FirmwarePluginHooks.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "ParameterManager.h"
#include "SerialConfiguration.h"
#include "ScopedTimerScale.h"
#include "SerialPtyPair.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QMutex>
#include <QtTest/QtTest>

#include <memory>

namespace {

class BoardWarningHooks : public FirmwarePluginHooks
{
public:
    // The kind is ignored: every vehicle in this test is an ArduPilot one, so the answer is the
    // same plugin class each time.
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// Only the start of the text, to pick the bulletin out of other messages. A message with a changed
// ending is still collected and then fails the full comparison, instead of passing as no warning.
const QString kWarningStart = QStringLiteral("WARNING: The flight board you are using has a critical service bulletin");

} // namespace

// The ArduPilot bad-board warning, each time a vehicle's parameters are ready: the simulated ArduPilot vehicle
// behind a pseudo terminal bridged to its TCP server by socat, the terminal listed with the row's description.
class APMBoardWarningTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void boardWarning_data();
    void boardWarning();

private:
    /// The simulated vehicle with these parameters, reached over the row's link kind.
    bool _connect(bool serial, const QString &description, const QStringList &params);
    QStringList _warnings() const;

    BoardWarningHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    std::unique_ptr<SerialPtyPair> _pty;
    SharedLinkConfigurationPtr _config;
    // Read by the serial link's worker thread through the enumerator.
    mutable QMutex _portsMutex;
    QList<ZvtSerialPortInfo> _ports;
};

void APMBoardWarningTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    // The system lists no pseudo terminals: the test lists its own.
    ZvtSerialPortInfo::setPortEnumerator([this]() {
        // The returned copy is made before the locker goes out of scope, so the caller works on a
        // list of its own while the test is free to change the member.
        QMutexLocker locker(&_portsMutex);
        return _ports;
    });
}

void APMBoardWarningTest::cleanupTestCase()
{
    // The enumerator captured this object and the hooks are a member of it, so both are taken out
    // before the object is destroyed.
    ZvtSerialPortInfo::setPortEnumerator({});
    FirmwarePluginHooks::setInstance(nullptr);
}

void APMBoardWarningTest::cleanup()
{
    // Runs after every row, including one that failed halfway, where this call does the closing.
    // After a passing row it is the second call on the same members. The link is closed before the
    // terminal under it is removed.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _pty.reset();
    QMutexLocker locker(&_portsMutex);
    _ports.clear();
}

// Returns false as soon as a step fails and leaves what was started in the members, where
// cleanup() finds it.
bool APMBoardWarningTest::_connect(bool serial, const QString &description, const QStringList &params)
{
    _sim = new ZvtSimVehicle();
    QStringList options{"--autopilot", "ardupilot", "--rate", "0"};
    for (const QString &param : params) {
        // Each parameter needs its own option in front, so a row with three parameters adds six
        // arguments, for instance --param and then INS_ENABLE_MASK=127:INT8.
        options << "--param" << param;
    }
    if (!serial) {
        _config = VehicleTest::connectSimVehicle(*_sim, options);
        return bool(_config);
    }
    if (!_sim->start(QStringList{"--tcp", "0"} + options)) {
        qWarning() << "simulated vehicle did not start" << _sim->standardError();
        return false;
    }
    _pty = std::make_unique<SerialPtyPair>();
    // The simulator is started with TCP port 0, so the number to bridge to is known only from
    // port() after a successful start. That is why the bridge comes second.
    if (!_pty->startBridge(QStringLiteral("tcp:127.0.0.1:%1").arg(_sim->port()))) {
        qWarning() << _pty->errorString();
        return false;
    }
    ZvtSerialPortInfo::Details details;
    details.portName = QStringLiteral("ttyACM7");
    // The listed entry and the link's configuration below must name the same terminal, since the
    // board description is attached to this entry. The port name above is only a label.
    details.systemLocation = _pty->locationA();
    details.description = description;
    {
        // The lock ends with this block. Held across connectLink(), it would block the worker
        // thread when that asks the enumerator for the ports.
        QMutexLocker locker(&_portsMutex);
        _ports = {ZvtSerialPortInfo(details)};
    }
    auto *config = new SerialConfiguration(QStringLiteral("BoardLink"));
    config->setPortName(_pty->locationA());
    config->setBaud(115200);
    _config = VehicleTest::connectLink(config);
    return bool(_config);
}

QStringList APMBoardWarningTest::_warnings() const
{
    const auto *app = static_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QStringList warnings;
    for (const auto &[title, text] : app->appMessages()) {
        if (text.startsWith(kWarningStart)) {
            // Title and text are joined so that one string comparison covers both. A message with
            // an empty title becomes "|WARNING: ...", the form boardWarning() expects.
            warnings << title + QLatin1Char('|') + text;
        }
    }
    return warnings;
}

void APMBoardWarningTest::boardWarning_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("warned");
    // The set that leads to a warning on a CubeBlack. The rows that expect none each change one
    // condition: the board name, one of the two IDs, the mask or the link.
    const QString bad = QStringLiteral("INS_ACC3_ID=0:INT32 INS_GYR3_ID=0:INT32 INS_ENABLE_MASK=127:INT8");
    QTest::newRow("CubeBlack, third sensors missing, more asked") << true << "CubeBlack" << bad << true;
    QTest::newRow("board name inside the description") << true << "Hex CubeBlack Mk2" << bad << true;
    QTest::newRow("board name in lower case") << true << "cubeblack" << bad << false;
    QTest::newRow("another board") << true << "CubeOrange" << bad << false;
    QTest::newRow("third accelerometer present") << true << "CubeBlack"
                                                 << "INS_ACC3_ID=2753028:INT32 INS_GYR3_ID=0:INT32 INS_ENABLE_MASK=127:INT8"
                                                 << false;
    QTest::newRow("third gyro present") << true << "CubeBlack"
                                        << "INS_ACC3_ID=0:INT32 INS_GYR3_ID=2752772:INT32 INS_ENABLE_MASK=127:INT8"
                                        << false;
    // Both IDs are still 0 and only the mask differs from the first row: 6 is binary 110, with two
    // bits set, where 127 has seven.
    QTest::newRow("mask of two sensors") << true << "CubeBlack"
                                         << "INS_ACC3_ID=0:INT32 INS_GYR3_ID=0:INT32 INS_ENABLE_MASK=6:INT8" << false;
    QTest::newRow("no mask parameter") << true << "CubeBlack" << "INS_ACC3_ID=0:INT32 INS_GYR3_ID=0:INT32" << false;
    QTest::newRow("UDP link") << false << "" << bad << false;
}

void APMBoardWarningTest::boardWarning()
{
    QFETCH(bool, serial);
    QFETCH(QString, description);
    QFETCH(QString, params);
    QFETCH(bool, warned);
    // The list belongs to the application and outlives a row. Without this, the warning of the
    // second row would still be there in the third, which expects none.
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearAppMessages();
    // The connection's request for the available modes, which the vehicle leaves unanswered, runs out before the
    // parameters are asked for; the parameter download runs short with it.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());

    QVERIFY(_connect(serial, description, params.split(QLatin1Char(' '))));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    // Makes sure that the row ran over the link it names; a row that expects no warning could
    // otherwise pass on the wrong kind of link.
    QCOMPARE(vehicle->vehicleLinkManager()->primaryLink()->linkConfiguration()->type(),
             serial ? LinkConfiguration::TypeSerial : LinkConfiguration::TypeUdp);
    // The warning is decided while the parameters are reported ready.
    QVERIFY(QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000)));
    const QStringList expected{
        QStringLiteral("|WARNING: The flight board you are using has a critical service bulletin against it which "
                       "advises against flying. For details see: ") + QLatin1String(APMAutoPilotPlugin::serviceBulletinUrl)};
    // Compares whole lists, so a warning shown twice fails just as a missing one does.
    QCOMPARE(_warnings(), warned ? expected : QStringList());
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Supplies main(). The casts above rely on the application object it creates being a
// ZvtTestApplication.
ZVT_VEHICLE_TEST_MAIN(APMBoardWarningTest)

#include "APMBoardWarningTest.moc"
