// Simulator connections with a fake simulator program: its command line and working directory, port choice,
// the TCP links and the vehicles behind them, the VTOL defaults, the restarts after an exit or a lost link, the
// stop by the user, the one-at-a-time start-up, the refusal of unverified builds and the clean-up of leftover
// simulator processes.
#include "AppSettings.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SITLConnection.h"
#include "SITLEnvExecutor.h"
#include "SITLPortProbe.h"
#include "SITLProcessCleaner.h"
#include "SITLSettings.h"
#include "SITLTestSupport.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SimulationDownloader.h"
#include "Simulator.h"
#include "TCPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using Mrv::SITLConnection;
using Mrv::Simulator;

namespace {

// A record with no "argv", such as the empty one _record() returns after a timeout, gives an empty
// list, so callers fail in a comparison and not in a crash.
QStringList argvOf(const QJsonObject &record)
{
    QStringList args;
    for (const QJsonValue &value : record.value(QStringLiteral("argv")).toArray()) {
        args << value.toString();
    }
    return args;
}

// Returns the word after the first occurrence of the option. With {"-I", "2"} the index is 0, 1 <
// 2 holds, and the result is "2". A missing option and an option that ends the list both give an
// empty string, so neither can match an expected value.
QString argument(const QStringList &args, const QString &name)
{
    const qsizetype index = args.indexOf(name);
    return index >= 0 && index + 1 < args.size() ? args.at(index + 1) : QString();
}

// Goes through the links the link manager holds now, so the size of the result is the number of
// links and not of saved configurations. The order is the manager's own, which separateGroup()
// relies on when it compares ports.
QList<SharedLinkConfigurationPtr> linksNamed(const QString &name)
{
    QList<SharedLinkConfigurationPtr> found;
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (link->linkConfiguration() && link->linkConfiguration()->name() == name) {
            found << link->linkConfiguration();
        }
    }
    return found;
}

// Callers pass the product's own delays unscaled and add up those that follow one another, such as
// the link check, the restart and the TCP start.
int deadline(int productMs)
{
    return VehicleTest::protocolDeadline(productMs, 10000);
}

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each test. The ports lock and
// the save folder last for the whole run, while the simulator manager and the contents of its
// folder are new for each test.
class SITLConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLaunch();
    void busyPortTakesNextGroup();
    void chainedGroup();
    void separateGroup();
    void vtolDefaults();
    void exitedSimulatorRelaunches();
    void lostLinkRestartsGroup();
    void connectingLinkIsNotLost();
    void userStopNeverRestarts();
    void startsOneAtATime();
    void unverifiedBuildNotStarted();
    void buildThatCannotRunEndsInError();
    void leftoverProcessesEnded();
    void portsLockIsMachineWide();
    void portLeftWithConnectionsIsFree();

private:
    // _folder ends with a slash, so ("quad", 1) gives "<folder>quad_1". The number is the vehicle
    // id and not the instance number, so a relaunch with a new instance number writes to the same
    // directory.
    QString _dir(const QString &frame, int id) const { return _folder + frame + QLatin1Char('_') + QString::number(id); }
    /// The fake's n-th record (from 1) in that working directory, waited for.
    QJsonObject _record(const QString &dir, int n = 1);
    SITLConnection *_connection(int index) const { return _simulator->connections()->value<SITLConnection *>(index); }
    bool _waitState(SITLConnection *connection, SITLConnection::ConnectionState state, int ms);

    // Declared before _simulator and therefore destroyed after it, so the directories a simulator
    // works in outlast the manager.
    QTemporaryDir _save;
    QString _folder;
    std::unique_ptr<Simulator> _simulator;
    // Holding this object is what holds the lock. It has to stay set until the last test has
    // ended, and portsLockIsMachineWide() needs it held.
    std::unique_ptr<QLockFile> _portsLock;
};

void SITLConnectionTest::initTestCase()
{
    // Comes first because the tests expect fixed ports such as 12770 and 12780, which two test
    // programs can't share. When the lock isn't obtained the pointer is null, initTestCase() fails
    // and Qt Test runs none of the tests.
    QVERIFY((_portsLock = SITLTest::lockPorts(ZvtTest::scaledMs(120000))));
    QVERIFY(_save.isValid());
    // Must be set before init() makes the first Simulator, since the tests look for programs,
    // parameters and working directories under this path.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    _folder = QDir(_save.path()).absolutePath() + QStringLiteral("/SITL/");
}

void SITLConnectionTest::init()
{
    // Records are counted per working directory, so one left by an earlier test would make
    // _record(dir, 1) return too early and break the checks for exactly one launch. This also
    // takes away the altered programs some tests install.
    QDir(_folder).removeRecursively();
    QVERIFY(QDir().mkpath(_folder));
    // The digest belongs to the set just installed. A test that installs another set has to store
    // the new digest as well, as buildThatCannotRunEndsInError() does.
    const QString digest = SITLTest::installSet(_folder, ZvtTest::inBuildTree(QStringLiteral(MRV_FAKE_SITL)));
    QVERIFY(!digest.isEmpty());
    _simulator = std::make_unique<Simulator>();
    _simulator->settings()->manifestDigest()->setRawValue(digest);
    // The tests expect the ids they ask for, for example id 2 with no vehicle 1 present, and build
    // directory and link names from them.
    _simulator->settings()->autoFindId()->setRawValue(false);
    // The next instance number is static and would carry over from the test before. Starting at 1
    // makes the first launch use -I 1 and base port 12770, when that port is free.
    SITLConnection::setNextInstance(1);
    // Some tests compare the whole list of banners or its length, so messages from earlier tests
    // must be gone.
    static_cast<ZvtTestApplication *>(qApp)->clearBannerMessages();
}

void SITLConnectionTest::cleanup()
{
    // Takes index 0 each time because the list shrinks with each removal. The null check covers a
    // test that ends without a manager.
    while (_simulator && _simulator->connections()->count() > 0) {
        _simulator->removeConnection(_connection(0));
    }
    _simulator.reset();
    // Vehicles may go away later than their links. One left over with id 1 would satisfy the next
    // test's waitForVehicle(1) before its own simulator had connected.
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
}

QJsonObject SITLConnectionTest::_record(const QString &dir, int n)
{
    // Reads the records again at each poll while the event loop runs, which the launch itself
    // needs. The result of the wait is dropped: after a timeout value(n - 1) is out of range and
    // gives an empty object, and the caller's check fails on that.
    QList<QJsonObject> records;
    (void)QTest::qWaitFor([&]() { return (records = SITLTest::records(dir)).size() >= n; }, ZvtTest::scaledMs(10000));
    return records.value(n - 1);
}

bool SITLConnectionTest::_waitState(SITLConnection *connection, SITLConnection::ConnectionState state, int ms)
{
    // Looks at the present state only, so it returns at once when the state already holds. After a
    // restart has been provoked, wait for Disconnected or for the second record first, or the old
    // Connected state is taken for the new one.
    return QTest::qWaitFor([=]() { return connection->state() == state; }, ms);
}

void SITLConnectionTest::firstLaunch()
{
    // A named variable, so it lasts until the test returns. The deadlines below are worked out
    // while it is in force.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The lock only keeps out programs that ask for it. Another program may still hold the port,
    // and the exact command line below would then differ.
    if (Mrv::SITLPortProbe::isPortInUse(12770)) {
        QSKIP("port 12770 is taken on this machine");
    }
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    const QJsonObject record = _record(_dir("quad", 1));
    // Compares the whole list, so the order of the arguments counts too. The invalid coordinate
    // passed above ends up as the default home, and a lone simulator gets no --serial2.
    QCOMPARE(argvOf(record), QStringList({"--model", "quad", "-I", "1", "-s", "1", "--home", "-35.363262,149.165237,584.000000,0",
                                          "--serial0", "tcp:0", "--base-port", "12770", "--sysid", "1", "--defaults",
                                          _folder + "default_params/quad_merged.parm"}));
    QCOMPARE(record.value("cwd").toString(), _dir("quad", 1));

    SITLConnection *connection = _connection(0);
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    // The link is named after the vehicle ids: "Simulator:1" for one vehicle, "Simulator:1-3" for
    // a group from 1 to 3.
    const QList<SharedLinkConfigurationPtr> links = linksNamed(QStringLiteral("Simulator:1"));
    QCOMPARE(links.size(), 1);
    auto *tcp = qobject_cast<TCPConfiguration *>(links.first().data());
    QVERIFY(tcp);
    QCOMPARE(tcp->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(tcp->port(), quint16(12770));
    QVERIFY(tcp->isSimulation());
    QCOMPARE(tcp->simulationStartTime(), connection->createdAt().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QVERIFY(vehicle->isSimulation());
    QCOMPARE(_simulator->numOfRunningConn(), 1);

    // Removing the simulator ends it and takes its working directory.
    _simulator->removeConnection(connection);
    // The connection has been removed at this point, so its pointer must not be used from here on.
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
    QVERIFY(!QFileInfo::exists(_dir("quad", 1)));
    QCOMPARE(_simulator->numOfRunningConn(), 0);
}

void SITLConnectionTest::busyPortTakesNextGroup()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QTcpServer listener;
    // The listener has to get 12770 itself, and 12780 has to be free for the next group. If
    // listen() fails, the second port isn't probed.
    if (!listener.listen(QHostAddress::LocalHost, 12770) || Mrv::SITLPortProbe::isPortInUse(12780)) {
        QSKIP("ports 12770 and 12780 are not ours on this machine");
    }
    QVERIFY(Mrv::SITLPortProbe::isPortInUse(12770));
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    const QStringList args = argvOf(_record(_dir("quad", 1)));
    // Instance 1 would need the busy port 12770, so the launch moves on to instance 2 with 12780.
    // The directory is still quad_1 and the vehicle id still 1.
    QCOMPARE(argument(args, "-I"), QStringLiteral("2"));
    QCOMPARE(argument(args, "--base-port"), QStringLiteral("12780"));
    QVERIFY(_waitState(_connection(0), SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    // The link has to follow the port really chosen, while its name keeps the vehicle id.
    QCOMPARE(qobject_cast<TCPConfiguration *>(linksNamed("Simulator:1").value(0).data())->port(), quint16(12780));
}

void SITLConnectionTest::chainedGroup()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::HexarotorStructure, 3, 1, Simulator::NoneVersion, false));
    QList<QStringList> args;
    for (int id = 1; id <= 3; ++id) {
        args << argvOf(_record(_dir("hexa", id)));
        QCOMPARE(argument(args.last(), "--sysid"), QString::number(id));
    }
    // The first simulator of the chain has none before it to connect to.
    QVERIFY(!args.at(0).contains("--serial2"));
    for (int i = 1; i < 3; ++i) {
        const int previous = argument(args.at(i - 1), "--base-port").toInt();
        // Each later simulator is a client of the one before, two ports above its base: if that
        // base is 12770, the argument ends in 12772. It is worked out from the previous command
        // line, so the test also holds when busy ports have moved the group.
        QCOMPARE(argument(args.at(i), "--serial2"), QStringLiteral("tcpclient:127.0.0.1:%1").arg(previous + 2));
        // The order of the list: --serial2 right before --base-port.
        QCOMPARE(args.at(i).indexOf("--serial2") + 2, args.at(i).indexOf("--base-port"));
    }
    // The second row of homes: 200 m south of the first.
    const QGeoCoordinate second = Mrv::sitlInstancePositions(QGeoCoordinate(-35.363262, 149.165237, 584), 3, 200).at(1);
    // Six decimals, as on the command line; text of another precision would not compare equal.
    // Altitude and the last value stay as for the first vehicle.
    QCOMPARE(argument(args.at(1), "--home"), QStringLiteral("%1,%2,584.000000,0").arg(second.latitude(), 0, 'f', 6).arg(second.longitude(), 0, 'f', 6));
    QVERIFY(_waitState(_connection(0), SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    const QList<SharedLinkConfigurationPtr> links = linksNamed(QStringLiteral("Simulator:1-3"));
    // Three simulators share a single link, which goes to the base port of the first.
    QCOMPARE(links.size(), 1);
    QCOMPARE(QString::number(qobject_cast<TCPConfiguration *>(links.first().data())->port()), argument(args.at(0), "--base-port"));
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::separateGroup()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Built directly and not through addConnection(), so this test deletes it itself at the end.
    auto *connection = new SITLConnection(_simulator->executor(), _simulator->downloader(), _simulator.get());
    connection->setCount(3);
    connection->setStartID(7);
    connection->setSeperate(true);
    connection->setStructureType(Simulator::QuadrotorStructure);
    // Count, first id, separation and structure have to be set by now, since the launch works from
    // them.
    connection->connectTo();
    QStringList ports;
    for (int id = 7; id <= 9; ++id) {
        const QStringList args = argvOf(_record(_dir("quad", id)));
        QVERIFY(!args.contains("--serial2"));
        ports << argument(args, "--base-port");
    }
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    QStringList linked;
    for (const SharedLinkConfigurationPtr &config : linksNamed(QStringLiteral("Simulator:7-9"))) {
        linked << QString::number(qobject_cast<TCPConfiguration *>(config.data())->port());
    }
    // Each simulator has its own link here. Both lists are in order of vehicle id, so this also
    // checks that the links were opened in that order.
    QCOMPARE(linked, ports);
    for (int id = 7; id <= 9; ++id) {
        QVERIFY(VehicleTest::waitForVehicle(id, ZvtTest::scaledMs(10000)));
    }
    // Deleted while the manager whose executor and downloader it was given still exists. The wait
    // that follows shows that deleting the connection alone is enough to end its three vehicles.
    delete connection;
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::vtolDefaults()
{
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::VTOLStructure, 1, 4, Simulator::NoneVersion, false));
    const QStringList args = argvOf(_record(_dir("quadplane", 4)));
    QCOMPARE(argument(args, "--model"), QStringLiteral("quadplane"));
    // Unlike the quad, which reads its file from default_params, a VTOL gets a generated file in
    // its own working directory.
    const QString vtol = _dir("quadplane", 4) + QStringLiteral("/vtol_defaults.parm");
    QCOMPARE(argument(args, "--defaults"), vtol);
    // The generated file is the source text with two Q_ settings added, each on a line of its own.
    QCOMPARE(SITLTest::readFile(vtol), QByteArray("quadplane params\nSIM_SPEEDUP,1\nQ_MAV_TYPE,20\nQ_RTL_MODE,1\n"));

    // A source that ends with a line feed gets none more; a missing source is refused.
    QTemporaryDir dir;
    QVERIFY(SITLTest::writeFile(dir.filePath("in.parm"), "A,1\n"));
    QVERIFY(SITLConnection::generateVtolDefaults(dir.filePath("in.parm"), dir.filePath("out.parm")));
    QCOMPARE(SITLTest::readFile(dir.filePath("out.parm")), QByteArray("A,1\nQ_MAV_TYPE,20\nQ_RTL_MODE,1\n"));
    // Has to be announced before the call that logs it. Qt Test fails the test if the message
    // never comes, so the warning is required here and not merely tolerated.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not open source param file"));
    QVERIFY(!SITLConnection::generateVtolDefaults(dir.filePath("missing.parm"), dir.filePath("out2.parm")));
}

void SITLConnectionTest::exitedSimulatorRelaunches()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    // Kept from before the exit, to compare with the number of the relaunch.
    const QString first = argument(argvOf(_record(_dir("quad", 1))), "-I");
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    QSignalSpy states(connection, &SITLConnection::stateChanged);
    // The fake simulator ends when it finds this file in its working directory.
    QVERIFY(SITLTest::writeFile(_dir("quad", 1) + QStringLiteral("/exit"), QByteArray()));
    // This state lasts only until the relaunch, so it has to be waited for before the second
    // record.
    QVERIFY(_waitState(connection, SITLConnection::DisconnectedState, ZvtTest::scaledMs(10000)));
    // Relaunched with a new instance number, on new ports.
    const QStringList again = argvOf(_record(_dir("quad", 1), 2));
    QVERIFY(argument(again, "-I") != first);
    // The port must belong to the new number: if that is 2, the base port is 12780.
    QCOMPARE(argument(again, "--base-port"), QString::number(SITLConnection::basePortOf(quint16(argument(again, "-I").toUInt()))));
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs + 2 * SITLConnection::restartDelayMs)));
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::lostLinkRestartsGroup()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 2, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    (void)_record(_dir("quad", 2));
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    QVERIFY(VehicleTest::waitForVehicle(2, ZvtTest::scaledMs(10000)));
    // The simulator drops its link and stops listening, but keeps running: the watchdog restarts the group.
    QVERIFY(SITLTest::writeFile(_dir("quad", 2) + QStringLiteral("/drop"), QByteArray()));
    // Waits for the second launch before looking at the state, which may still be Connected from
    // the first one.
    const QJsonObject second = _record(_dir("quad", 2), 2);
    QVERIFY(!second.isEmpty());
    // The time allowed covers the watchdog noticing the loss, the restart and the new TCP start,
    // one after another.
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState,
                       deadline(SITLConnection::linkCheckIntervalMs + SITLConnection::tcpStartDelayMs + 2 * SITLConnection::restartDelayMs)));
    QVERIFY(VehicleTest::waitForVehicle(2, ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::connectingLinkIsNotLost()
{
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    // The watchdog's tick right after the link was made, before it has connected (as on a loaded machine).
    (void)connect(connection, &SITLConnection::stateChanged, connection, [connection]() {
        // Runs the watchdog's check from within the state signal, so it comes at the earliest
        // moment after the change and doesn't depend on when its timer fires.
        if (connection->state() == SITLConnection::ConnectedState) {
            connection->onCheckSimulationLinks();
        }
    });
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));
    // Covers a full watchdog interval and two restart delays, so a restart begun by mistake would
    // show by now.
    QTest::qWait(ZvtTimerScale::ms(SITLConnection::linkCheckIntervalMs + 2 * SITLConnection::restartDelayMs));
    QCOMPARE(connection->state(), SITLConnection::ConnectedState);
    // The state alone can't prove this, as a restarted group may be Connected again; a second
    // record would give it away.
    QCOMPARE(SITLTest::records(_dir("quad", 1)).size(), 1);
}

void SITLConnectionTest::userStopNeverRestarts()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    // Created before the stop, so that no signal is missed.
    QSignalSpy idle(_simulator.get(), &Simulator::idle);
    connection->disconnectFrom();
    // Checked with no event loop in between: disconnectFrom() itself changes the state, and the
    // end of the process is waited for afterwards.
    QCOMPARE(connection->state(), SITLConnection::DisconnectingState);
    QVERIFY(_waitState(connection, SITLConnection::DisconnectedState, ZvtTest::scaledMs(10000)));
    QCOMPARE(idle.size(), 1);
    // Longer than a restart and a link check would take: nothing starts again.
    QTest::qWait(ZvtTimerScale::ms(SITLConnection::linkCheckIntervalMs + 2 * SITLConnection::restartDelayMs));
    QCOMPARE(connection->state(), SITLConnection::DisconnectedState);
    // The directory and its record survive a stop by the user, unlike a removal. This is why the
    // next start below shows up as record 2.
    QCOMPARE(SITLTest::records(_dir("quad", 1)).size(), 1);

    // A new start takes new instance numbers and ports.
    connection->connectTo();
    QCOMPARE(argument(argvOf(_record(_dir("quad", 1), 2)), "-I"), QStringLiteral("2"));
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
}

void SITLConnectionTest::startsOneAtATime()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::RoverStructure, 1, 2, Simulator::NoneVersion, false));
    // Even the first start is queued, and no event has been handled since the two calls, so both
    // still wait.
    QCOMPARE(_simulator->executor()->waitingCount(), 2);
    SITLConnection *first = _connection(0);
    SITLConnection *second = _connection(1);
    bool secondStartedEarly = false;
    QVERIFY(QTest::qWaitFor([&]() {
        const bool connected = first->state() == SITLConnection::ConnectedState;
        // The rover's working directory is the sign that its start has begun. Once true the flag
        // stays true, so a later poll that finds the first one connected can't hide an early
        // start.
        secondStartedEarly = secondStartedEarly || (!connected && QFileInfo::exists(_dir("rover", 2)));
        return connected;
    }, deadline(SITLConnection::tcpStartDelayMs)));
    QVERIFY(!secondStartedEarly);
    // The executor has to be ready as soon as the first simulator is connected; this is what lets
    // the later start below skip the queue.
    QVERIFY(_simulator->executor()->isReady());
    QCOMPARE(argument(argvOf(_record(_dir("rover", 2))), "--model"), QStringLiteral("rover"));
    QVERIFY(_waitState(second, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    // Once one has connected, a start goes ahead at once.
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 3, Simulator::NoneVersion, false));
    // Nothing runs the event loop after addConnection(), so this and the directory check below
    // prove that the start happened inside that call.
    QCOMPARE(_simulator->executor()->waitingCount(), 0);
    QVERIFY(QFileInfo::exists(_dir("quad", 3)));
}

void SITLConnectionTest::unverifiedBuildNotStarted()
{
    // Replaces one program after init() stored the digest, so its content no longer matches the
    // manifest.
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("ArduCopter"), "#!/bin/sh\necho tampered > tampered\n"));
    // Made executable so that the refusal can only come from the digest and not from a missing
    // permission.
    QVERIFY(QFile::setPermissions(_folder + QStringLiteral("ArduCopter"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("simulator build not verified"));
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    // No wait is needed, since the refusal is decided before addConnection() returns.
    QCOMPARE(connection->state(), SITLConnection::ErrorState);
    QCOMPARE(static_cast<ZvtTestApplication *>(qApp)->bannerMessages(),
             QStringList{"SITL: Simulator not started: ArduCopter: SHA-256 digest does not match the manifest"});
    // The check comes before any preparation, so not even the working directory is made.
    QVERIFY(!QFileInfo::exists(_dir("quad", 1)));
    QCOMPARE(_simulator->numOfRunningConn(), 0);
}

void SITLConnectionTest::buildThatCannotRunEndsInError()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // A build that verifies but is no program this machine can execute.
    const QString notAProgram = _save.filePath(QStringLiteral("not-a-program"));
    // 64 equal bytes form no executable. Installed as a set with its own digest they pass the
    // check, and the failure comes only when the process is started.
    QVERIFY(SITLTest::writeFile(notAProgram, QByteArray(64, '\x7f')));
    const QString digest = SITLTest::installSet(_folder, notAProgram);
    QVERIFY(!digest.isEmpty());
    QVERIFY(QFile::setPermissions(_folder + QStringLiteral("ArduCopter"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Without the new digest the start would already be refused as unverified, and the process
    // error would never be reached.
    _simulator->settings()->manifestDigest()->setRawValue(digest);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SITL process error"));
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::NoneVersion, false));
    SITLConnection *connection = _connection(0);
    QVERIFY(_waitState(connection, SITLConnection::ErrorState, ZvtTest::scaledMs(10000)));
    const QStringList banners = static_cast<ZvtTestApplication *>(qApp)->bannerMessages();
    QCOMPARE(banners.size(), 1);
    // The reason after the prefix depends on the system, so only its presence is checked: the
    // prefix has 29 characters, so a size above 30 means at least two more.
    QVERIFY2(banners.first().startsWith(QLatin1String("SITL: Simulator not started: ")) && banners.first().size() > 30,
             qPrintable(banners.first()));
    // Nothing is left waiting: no link, no process, and the state stays.
    QTest::qWait(ZvtTimerScale::ms(SITLConnection::tcpStartDelayMs + SITLConnection::restartDelayMs) * 2);
    // Twice the start and restart delays have passed, so a timer left over from the failed start
    // would have fired and changed this.
    QCOMPARE(connection->state(), SITLConnection::ErrorState);
    QVERIFY(linksNamed(QStringLiteral("Simulator:1")).isEmpty());
    QCOMPARE(_simulator->numOfRunningConn(), 0);

    // With a build that runs, Connect starts it.
    const QString goodDigest = SITLTest::installSet(_folder, ZvtTest::inBuildTree(QStringLiteral(MRV_FAKE_SITL)));
    _simulator->settings()->manifestDigest()->setRawValue(goodDigest);
    // An error doesn't block the connection: the same object can be started again without being
    // removed.
    connection->connectTo();
    QVERIFY(_waitState(connection, SITLConnection::ConnectedState, deadline(SITLConnection::tcpStartDelayMs)));
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));

    // A stop now ends in the disconnected state.
    connection->disconnectFrom();
    // The earlier error must not come back here, so the state is Disconnected and not Error.
    QVERIFY(_waitState(connection, SITLConnection::DisconnectedState, ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::leftoverProcessesEnded()
{
    QTemporaryDir elsewhere;
    // Same file name as the simulator's program but in another folder, which shows that the
    // clean-up goes by the full path.
    const QString other = elsewhere.filePath(QStringLiteral("ArduPlane"));
    QVERIFY(QFile::copy(ZvtTest::inBuildTree(QStringLiteral(MRV_FAKE_SITL)), other));
    auto start = [&](const QString &program, QProcess &process) {
        // Listening on port 0 lets the system pick a free one. The probe is closed before the
        // launch so that the fake can listen there.
        QTcpServer probe;
        (void)probe.listen(QHostAddress::LocalHost, 0);
        const QString port = QString::number(probe.serverPort());
        probe.close();
        // Both processes work in this folder, so only the path of the program tells them apart.
        process.setWorkingDirectory(elsewhere.path());
        process.start(program, {"--base-port", port, "--sysid", "9"});
        // The first output shows that the program is really running; a timeout returns false and
        // fails the test.
        return process.waitForReadyRead(ZvtTest::scaledMs(10000));
    };
    // Declared after the temporary folder, so both processes are destroyed, and thereby killed if
    // still running, before the folder is removed.
    QProcess stale;
    QProcess sameName;
    QVERIFY(start(_folder + QStringLiteral("ArduPlane"), stale));
    QVERIFY(start(other, sameName));
    // A new manager ends what runs from the simulator folder's programs, and nothing else.
    _simulator.reset();
    // The old manager is gone before the new one is made, so it is creating a manager that has to
    // start the clean-up.
    _simulator = std::make_unique<Simulator>();
    QVERIFY(stale.waitForFinished(ZvtTest::scaledMs(10000)));
    // Asked once the stale process has ended, when the clean-up is known to have run.
    QCOMPARE(sameName.state(), QProcess::Running);
    QVERIFY(Mrv::SITLProcessCleaner::instance()->paths().contains(_folder + QStringLiteral("ArduPlane")));
    sameName.kill();
    QVERIFY(sameName.waitForFinished(ZvtTest::scaledMs(10000)));
}

void SITLConnectionTest::portsLockIsMachineWide()
{
    // Another program, with a temporary folder of its own, waits for the ports this one holds.
    const QByteArray own = qgetenv("TMPDIR");
    QTemporaryDir other;
    qputenv("TMPDIR", other.path().toLocal8Bit());
    // A wait of 0 makes this a single attempt. If it did get a lock, the temporary would release
    // it at the end of the statement.
    const bool taken = SITLTest::lockPorts(0) != nullptr;
    // Restored before the check, because a failing QVERIFY returns from the function and later
    // tests would keep the changed folder.
    qputenv("TMPDIR", own);
    QVERIFY(!taken);
}

void SITLConnectionTest::portLeftWithConnectionsIsFree()
{
    // A listener that ended, its connection still open (as a killed simulator's while the station closes its
    // side): the port takes a new listener.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    QVERIFY(Mrv::SITLPortProbe::isPortInUse(port));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(ZvtTest::scaledMs(5000)));
    QVERIFY(server.waitForNewConnection(ZvtTest::scaledMs(5000)));
    // Keeps the server's end of the connection open after the listener closes. As it is declared
    // after the server it is destroyed first, so the server, its parent, doesn't delete it a
    // second time.
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    QVERIFY(accepted);
    server.close();
    // Only the established connection still uses the port now. If the probe counted that as in
    // use, a relaunch would pass over ports it could have.
    QVERIFY(!Mrv::SITLPortProbe::isPortInUse(port));
    QTcpServer next;
    // Really listening confirms the probe's answer, which on its own could be free for a port that
    // can't be taken.
    QVERIFY(next.listen(QHostAddress::LocalHost, port));
}

ZVT_VEHICLE_TEST_MAIN(SITLConnectionTest)
#include "SITLConnectionTest.moc"
