// The flight-controller facts against simulated vehicles over UDP on 127.0.0.1: the version requests until
// AUTOPILOT_VERSION comes, the board table with the coprocessor rule, the simulation rules, and the manager's
// controllers following the vehicles.
#include "FlightController.h"
#include "FlightControllerManager.h"
#include "MAVLinkLib.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The vehicles of the cases, by system id.
enum Board { ArduPilotWithIo = 1, ArduPilotBare = 2, Px4 = 3 };

} // namespace

// Three simulated vehicles are connected once and shared by the cases; the index in the lists is
// the system id minus 1. Cases that check a single controller mostly build their own on a shared
// vehicle, so that nothing learned in an earlier row is left in it. The order of the slots
// matters: managerFollowsVehicles counts the controllers added so far and must run before a fourth
// vehicle comes, and removedVehicleLosesController takes the PX4 vehicle away and so stands last.
class FlightControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void productValues();
    void managerFollowsVehicles();
    void boardFacts_data();
    void boardFacts();
    void simulation_data();
    void simulation();
    void versionRequestsUntilAnswered();
    void removedVehicleLosesController();

private:
    Vehicle *_connect(int sysid, const QStringList &options);
    // value() gives null for an index outside the list, so callers check the result instead of
    // running into an assertion.
    ZvtSimVehicle *_simOf(int sysid) const { return _sims.value(sysid - 1); }
    /// Waits until the vehicle has sent this many more heartbeats.
    bool _waitHeartbeats(Vehicle *vehicle, int count);

    FlightControllerManager *_manager = nullptr;
    // Has no parent, so cleanupTestCase deletes it; the manager is a child of the test object.
    QSignalSpy *_added = nullptr;
    // This list and the two below run in parallel. Entries are set to null and not removed, as
    // removing one would shift the index of the vehicles after it.
    QList<ZvtSimVehicle *> _sims;
    QList<SharedLinkConfigurationPtr> _configs;
    QList<Vehicle *> _vehicles;
};

// Starts a simulator under the given system id, connects it over a link of its own and returns the
// vehicle once its parameters are complete. Returns null if the link, the vehicle or the
// parameters do not come in time.
Vehicle *FlightControllerTest::_connect(int sysid, const QStringList &options)
{
    auto *sim = new ZvtSimVehicle();
    const SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, QStringList{"--rate", "0", "--sysid", QString::number(sysid)} + options, QStringLiteral("FcLink%1").arg(sysid));
    // Stored before the checks, so that cleanupTestCase finds the simulator even when the
    // connection failed.
    _sims.append(sim);
    _configs.append(config);
    if (!config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(sysid, ZvtTest::scaledMs(10000));
    if (!vehicle || !QTest::qWaitFor([vehicle]() { return vehicle->parameterManager()->parametersReady(); },
                                     ZvtTest::scaledMs(30000))) {
        return nullptr;
    }
    return vehicle;
}

// Counts heartbeats that arrive after the call and lets one second for each, as scaled by
// protocolDeadline. Returns false when the time runs out first.
bool FlightControllerTest::_waitHeartbeats(Vehicle *vehicle, int count)
{
    int seen = 0;
    const QMetaObject::Connection connection =
        connect(vehicle, &Vehicle::mavlinkMessageReceived, this, [&seen](const mavlink_message_t &message) {
            seen += message.msgid == MAVLINK_MSG_ID_HEARTBEAT ? 1 : 0;
        });
    const bool done = QTest::qWaitFor([&seen, count]() { return seen >= count; }, VehicleTest::protocolDeadline(1000 * count));
    // The lambda holds a reference to the local counter, so the connection must not outlive this
    // call.
    disconnect(connection);
    return done;
}

void FlightControllerTest::initTestCase()
{
    _manager = new FlightControllerManager(this);
    QCOMPARE(FlightControllerManager::instance(), _manager);
    // The spy stands before the manager starts and before the first vehicle connects, so its entry
    // 0 belongs to vehicle 1.
    _added = new QSignalSpy(_manager, &FlightControllerManager::flightControllerAdded);
    _manager->_onAppInitialized();

    // The order must match the Board values: the entry at index i becomes the vehicle with system
    // id i + 1. Only the first has BRD_IO_ENABLE. The first and the third each have a SIM_
    // parameter, which the simulation case needs.
    const QList<QStringList> options{
        {"--autopilot", "ardupilot", "--param", "BRD_IO_ENABLE=1:UINT8", "--param", "SIM_WIND_SPD=3"},
        {"--autopilot", "ardupilot"},
        {"--autopilot", "px4", "--param", "SIM_WIND_DIR=180"},
    };
    for (int i = 0; i < options.size(); i++) {
        Vehicle *vehicle = _connect(i + 1, options.at(i));
        QVERIFY2(vehicle, qPrintable(QStringLiteral("vehicle %1").arg(i + 1)));
        _vehicles.append(vehicle);
    }
}

void FlightControllerTest::cleanupTestCase()
{
    for (int i = 0; i < _sims.size(); i++) {
        ZvtSimVehicle *sim = _sims.at(i);
        if (sim) {
            (void)VehicleTest::closeSimVehicle(_configs[i], sim, i + 1);
        }
    }
    delete _added;
}

void FlightControllerTest::productValues()
{
    // The deadlines in the cases below spell this pause out as 2000, so a new value has to be
    // carried over to them too.
    QCOMPARE(Mrv::FlightController::versionRequestIntervalMs, 2000);
}

void FlightControllerTest::managerFollowsVehicles()
{
    // One controller per vehicle, whatever its autopilot, in the order the vehicles came.
    QCOMPARE(_added->size(), 3);
    for (int i = 0; i < _vehicles.size(); i++) {
        // The first at() picks the emission, the second its first argument.
        auto *flightController = _added->at(i).at(0).value<Mrv::FlightController *>();
        QCOMPARE(flightController->vehicle(), _vehicles.at(i));
        QCOMPARE(_manager->getFlightController(_vehicles.at(i)), flightController);
        QCOMPARE(flightController->parent(), _manager);
    }
    // Adding a known vehicle again must neither make a second controller nor send the signal, so
    // the count stays at 3.
    _manager->onVehicleAdded(_vehicles.at(0));
    QCOMPARE(_added->size(), 3);
    QVERIFY(!_manager->getFlightController(nullptr));
    // The offline editing vehicle is a Vehicle object too, but gets no controller.
    QVERIFY(!_manager->getFlightController(MultiVehicleManager::instance()->offlineEditingVehicle()));
}

void FlightControllerTest::boardFacts_data()
{
    QTest::addColumn<int>("board");
    // The raw 32-bit number as the vehicle sends it. For ArduPilot the board id is its upper half;
    // for PX4 the whole number is the id.
    QTest::addColumn<uint>("boardVersion");
    QTest::addColumn<int>("ioEnable"); // -1: the vehicle has no BRD_IO_ENABLE or it stays
    QTest::addColumn<uint>("boardID");
    QTest::addColumn<uint>("productID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("pins"); // voltPin, currPin, volt2Pin, curr2Pin
    QTest::addColumn<bool>("telkaro");
    QTest::addColumn<bool>("coprocessor");
    QTest::addColumn<bool>("gps2Wiring");

    const QList<int> none{-1, -1, -1, -1};
    // Puts an id where ArduPilot has it: upper(50) is 3276800.
    const auto upper = [](uint id) { return id << 16; };
    // Board id 50 stands for two products, and the coprocessor decides between them: 2 when
    // BRD_IO_ENABLE is 1, and 3 when it is 0 or the vehicle does not have it. The rows that need
    // the parameter set it themselves, so neither relies on the other having run.
    QTest::newRow("50 with IO coprocessor") << int(ArduPilotWithIo) << upper(50) << 1 << 50u << 2u << "Telkaro Cadrel"
                                            << QList<int>{0, 1, 2, 3} << false << true << false;
    QTest::newRow("50 with BRD_IO_ENABLE 0") << int(ArduPilotWithIo) << upper(50) << 0 << 50u << 3u << "Telkaro Fylan"
                                             << QList<int>{0, 1, 2, 3} << false << false << false;
    QTest::newRow("50 without BRD_IO_ENABLE") << int(ArduPilotBare) << upper(50) << -1 << 50u << 3u << "Telkaro Fylan"
                                              << QList<int>{0, 1, 2, 3} << false << false << false;
    // The raw number is 0x00351234; its upper half 0x0035 is 53, and 0x1234 must not reach the id.
    QTest::newRow("lower 16 bits dropped") << int(ArduPilotBare) << (upper(53) | 0x1234u) << -1 << 53u << 4u
                                           << "Telkaro Dobrek" << QList<int>{12, 13, 12, 13} << false << false << true;
    // The id stays 3276800, which matches no product, although the upper half alone would be 50.
    QTest::newRow("PX4 board version whole") << int(Px4) << upper(50) << -1 << (50u << 16) << 0u << "" << none << false
                                             << false << false;
    // A known product without pins: the name is filled in and the four pins stay at -1.
    QTest::newRow("9") << int(ArduPilotBare) << upper(9) << -1 << 9u << 1u << "Quorl" << none << false << false << false;
    QTest::newRow("1009") << int(ArduPilotBare) << upper(1009) << -1 << 1009u << 5u << "Telkaro Iblon"
                          << QList<int>{16, 17, 16, 17} << false << false << false;
    // Same product, name and pins as 1009, yet only the id 11009 counts as Telkaro. The flag
    // follows the id, not the name.
    QTest::newRow("11009") << int(ArduPilotBare) << upper(11009) << -1 << 11009u << 5u << "Telkaro Iblon"
                           << QList<int>{16, 17, 16, 17} << true << false << false;
    QTest::newRow("1010") << int(ArduPilotBare) << upper(1010) << -1 << 1010u << 6u << "Telkaro Jorra"
                          << QList<int>{16, 17, 16, 17} << false << false << false;
    QTest::newRow("11010") << int(ArduPilotBare) << upper(11010) << -1 << 11010u << 6u << "Telkaro Jorra"
                           << QList<int>{16, 17, 16, 17} << true << false << false;
    QTest::newRow("7000") << int(ArduPilotBare) << upper(7000) << -1 << 7000u << 7u << "Telkaro Kelbin"
                          << QList<int>{9, 8, 9, 8} << true << false << true;
    QTest::newRow("17000") << int(ArduPilotBare) << upper(17000) << -1 << 17000u << 7u << "Telkaro Kelbin"
                           << QList<int>{9, 8, 9, 8} << true << false << true;
    QTest::newRow("7001") << int(ArduPilotBare) << upper(7001) << -1 << 7001u << 8u << "Telkaro Gantor" << none << true
                          << false << true;
    QTest::newRow("17002") << int(ArduPilotBare) << upper(17002) << -1 << 17002u << 9u << "Telkaro Lorth" << none
                           << true << false << false;
    QTest::newRow("7003") << int(ArduPilotBare) << upper(7003) << -1 << 7003u << 10u << "Telkaro Obrin" << none << true
                          << false << false;
    QTest::newRow("17004") << int(ArduPilotBare) << upper(17004) << -1 << 17004u << 11u << "Telkaro Yarrel" << none
                           << true << false << false;
    // An id without a product can still count as Telkaro, so the flag does not come from the
    // product table. 7050 counts and 7100 does not; likewise 17004 counts and 17005 does not.
    QTest::newRow("7050") << int(ArduPilotBare) << upper(7050) << -1 << 7050u << 0u << "" << none << true << false
                          << false;
    QTest::newRow("7100") << int(ArduPilotBare) << upper(7100) << -1 << 7100u << 0u << "" << none << false << false
                          << false;
    QTest::newRow("17005") << int(ArduPilotBare) << upper(17005) << -1 << 17005u << 0u << "" << none << false << false
                           << false;
}

// Sets the vehicle's parameter and board number first, then builds a new controller and waits for
// it to ask and be answered. The manager's own controller is no use here, since it got its board
// facts when the vehicle connected.
void FlightControllerTest::boardFacts()
{
    QFETCH(int, board);
    QFETCH(uint, boardVersion);
    QFETCH(int, ioEnable);
    QFETCH(uint, boardID);
    QFETCH(uint, productID);
    QFETCH(QString, name);
    QFETCH(QList<int>, pins);
    QFETCH(bool, telkaro);
    QFETCH(bool, coprocessor);
    QFETCH(bool, gps2Wiring);

    Vehicle *vehicle = _vehicles.value(board - 1);
    ZvtSimVehicle *sim = _simOf(board);
    QVERIFY(vehicle && sim);
    // The new value must have reached the station before the controller exists, because the
    // coprocessor check reads it when the board id comes.
    if (ioEnable >= 0) {
        QVERIFY(sim->command(QStringLiteral("param BRD_IO_ENABLE %1").arg(ioEnable)));
        Fact *io = vehicle->parameterManager()->getParameter(-1, QStringLiteral("BRD_IO_ENABLE"));
        QTRY_COMPARE_WITH_TIMEOUT(io->rawValue().toInt(), ioEnable, ZvtTest::scaledMs(5000));
    }
    // JSON numbers are doubles, which hold every 32-bit value exactly. The vendor id is the same
    // in each row and is checked below.
    QVERIFY(sim->setConfig(QJsonObject{{"autopilotVersion", QJsonObject{{"boardVersion", double(boardVersion)}, {"vendorId", 4660}}}}));

    // The parameters are complete before the board id comes: the coprocessor check runs when it does.
    auto flightController = std::make_unique<Mrv::FlightController>(vehicle);
    QSignalSpy boardChanged(flightController.get(), &Mrv::FlightController::boardIDChanged);
    // Waiting for the change works because no row expects the id 0, which a controller has before
    // an answer.
    QTRY_VERIFY_WITH_TIMEOUT(!boardChanged.isEmpty(), VehicleTest::protocolDeadline(2000));
    QCOMPARE(flightController->boardID(), boardID);
    QCOMPARE(flightController->vendorID(), 4660u);
    QCOMPARE(flightController->productID(), productID);
    QCOMPARE(flightController->name(), name);
    QCOMPARE((QList<int>{flightController->voltPin(), flightController->currPin(), flightController->volt2Pin(),
                         flightController->curr2Pin()}),
             pins);
    QCOMPARE(flightController->isTelkaro(), telkaro);
    QCOMPARE(flightController->hasCoprocessorIO(), coprocessor);
    QCOMPARE(flightController->isGps2WiringBoard(), gps2Wiring);
    // The static form must give the same answer from the id alone, without a vehicle.
    QCOMPARE(Mrv::FlightController::isTelkaroBoard(boardID), telkaro);
}

void FlightControllerTest::simulation_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("statusText"); // empty: no STATUSTEXT
    QTest::addColumn<int>("frameLength");    // STATUSTEXT payload bytes in the frame; -1: sent by the vehicle
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<bool>("simOnHardware");

    QTest::newRow("ArduPilot with SIM_WIND_SPD") << int(ArduPilotWithIo) << QString() << -1 << true << false;
    QTest::newRow("ArduPilot without SIM_ parameters") << int(ArduPilotBare) << QString() << -1 << false << false;
    // A SIM_ parameter makes only an ArduPilot vehicle a simulation; with PX4 it has no effect.
    QTest::newRow("PX4 with SIM_WIND_DIR") << int(Px4) << QString() << -1 << false << false;
    QTest::newRow("SimOnHardWare") << int(ArduPilotBare) << "Mode: SimOnHardWare active" << -1 << false << true;
    // The word is matched with its exact case.
    QTest::newRow("simonhardware in lower case") << int(ArduPilotBare) << "Mode: simonhardware active" << -1 << false
                                                 << false;
    // 37 filler characters and the 13 of the word fill the 50-byte text field, so no zero byte
    // ends the text. A reader that looks for one would run past the field.
    QTest::newRow("word ends the 50 bytes") << int(ArduPilotBare) << QString(37, QLatin1Char('x')) + "SimOnHardWare" << -1
                                            << false << true;
    QTest::newRow("PX4 SimOnHardWare") << int(Px4) << "SimOnHardWare" << -1 << false << true;
    // The payload starts with one severity byte, so length 10 leaves nine characters, "abcSimOnH",
    // and the word is incomplete. In the row below, 14 is the severity byte and the 13 characters
    // of the word, which is just enough.
    QTest::newRow("word cut by a short frame") << int(ArduPilotBare) << "abcSimOnHardWare" << 10 << false << false;
    QTest::newRow("short frame holding the word") << int(ArduPilotBare) << "SimOnHardWare" << 14 << false << true;
}

void FlightControllerTest::simulation()
{
    QFETCH(int, board);
    QFETCH(QString, statusText);
    QFETCH(int, frameLength);
    QFETCH(bool, simulation);
    QFETCH(bool, simOnHardware);

    Vehicle *vehicle = _vehicles.value(board - 1);
    QVERIFY(vehicle);
    // The manager's controller came with the vehicle and saw its parameters arrive.
    QCOMPARE(_manager->getFlightController(vehicle)->isSimulation(), simulation);
    // Rows without a text check only the parameter rule above.
    if (statusText.isEmpty()) {
        return;
    }
    // A new controller starts with the flag off, so a row that expects false is not upset by a
    // text sent in an earlier one.
    auto flightController = std::make_unique<Mrv::FlightController>(vehicle);
    QSignalSpy changed(flightController.get(), &Mrv::FlightController::isSimOnHardWareChanged);
    if (frameLength < 0) {
        QVERIFY(_simOf(board)->send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", 6}, {"text", statusText}}));
        // Waits until the text has come through the link; without it, the rows that expect no
        // change would pass before the message arrived.
        QVERIFY(VehicleTest::syncFromSimVehicle(*_simOf(board), vehicle));
    } else {
        mavlink_message_t message;
        const QByteArray text = statusText.toLatin1();
        mavlink_msg_statustext_pack_chan(uint8_t(vehicle->id()), 1, MAVLINK_COMM_0, &message, MAV_SEVERITY_INFO,
                                         text.constData(), 0, 0);
        // Shortened only after packing: the rest of the word is still in the message's buffer
        // behind the stated length, so a controller that ignores the length would find it and fail
        // the row.
        message.len = uint8_t(frameLength);
        flightController->onMavlinkMessageReceived(message);
    }
    QCOMPARE(flightController->isSimOnHardWare(), simOnHardware);
    // Exactly one signal when the flag turns on, and none when it stays off.
    QCOMPARE(changed.size(), simOnHardware ? 1 : 0);
}

// A fourth vehicle that keeps silent about its version shows that the requests are repeated, each
// after a pause, and that they end with the answer. It uses the manager's controller, which starts
// asking as the vehicle connects.
void FlightControllerTest::versionRequestsUntilAnswered()
{
    // The version request's pause runs out; the controller takes it as the vehicle comes.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    const int sysid = 4;
    auto *sim = new ZvtSimVehicle();
    // The board number 458752000 is 7000 times 65536, so the id is 7000 once the vehicle is
    // allowed to answer.
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, {"--rate", "0", "--sysid", QString::number(sysid), "--autopilot", "ardupilot", "--no-autopilot-version",
               "--set", "autopilotVersion.boardVersion=458752000"},
        QStringLiteral("FcLinkSilent"));
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(sysid, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    Mrv::FlightController *flightController = _manager->getFlightController(vehicle);
    QVERIFY(flightController);

    // Counts anew over everything received so far, so the result never falls while the vehicle
    // runs. Sender and target are compared too, so that only the station's requests to this
    // vehicle count.
    const auto requests = [sim, sysid]() {
        qsizetype count = 0;
        for (const ZvtSimVehicle::Message &m : sim->received()) {
            count += m.msgid == 183 && m.sysid == 255 && m.compid == 190 && m.number("target_system") == sysid
                             && m.number("target_component") == 1 ? 1 : 0;
        }
        return count;
    };
    // The pause is the controller's one single-shot timer of 2000 ms, at the short scale. What is asserted is that
    // every request after those already sent follows a run-out of it, never the gaps between arrivals, which a
    // loaded machine shortens.
    auto *pause = flightController->findChild<QTimer *>();
    QVERIFY(pause);
    QVERIFY(pause->isSingleShot());
    QCOMPARE(pause->interval(), ZvtTimerScale::ms(Mrv::FlightController::versionRequestIntervalMs));
    QSignalSpy ranOut(pause, &QTimer::timeout);
    // Every request sent before the spy has arrived once this is done.
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    // Counted after the spy is in place. A request sent in between is in this number and its
    // run-out in the spy's, which can only loosen the bound below, never break it.
    const qsizetype before = requests();
    QVERIFY(before >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(requests() >= before + 4, VehicleTest::protocolDeadline(4 * 2000));
    const qsizetype after = requests();
    // With one request before and five after, at least four run-outs must have been seen. Fewer
    // would mean that a request went out without waiting for the pause.
    QVERIFY2(after <= before + ranOut.count(),
             qPrintable(QStringLiteral("%1 requests, %2 before, %3 run-outs")
                            .arg(after).arg(before).arg(ranOut.count())));
    // Still running, so the controller goes on asking as long as no answer comes.
    QVERIFY(pause->isActive());
    // The version is also asked for with a command; two or more show that this is repeated as
    // well.
    int capabilityRequests = 0;
    for (const ZvtSimVehicle::Message &m : sim->received(QStringLiteral("COMMAND_LONG"))) {
        capabilityRequests += m.number("command") == 520 && m.number("param1") == 1 && m.number("target_component") == 1
                                  && m.compid == 190 ? 1 : 0;
    }
    QVERIFY(capabilityRequests >= 2);
    QCOMPARE(flightController->boardID(), 0u);

    // The vehicle answers now: 7000 in the upper half; the requests stop.
    QVERIFY(sim->setConfig(QJsonObject{{"requestMessages", QJsonObject{{"AUTOPILOT_VERSION", "accepted"}}}}));
    // The answer comes only to the next request, so there is time for two pauses.
    QTRY_COMPARE_WITH_TIMEOUT(flightController->boardID(), 7000u, VehicleTest::protocolDeadline(2 * 2000));
    QCOMPARE(flightController->productID(), uint(Mrv::FlightController::ProductIDKelbin));
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    // The sync before this brings in requests that were still on their way, so that they do not
    // look like new ones later.
    const qsizetype answered = requests();
    // Three heartbeats give a request that should no longer come the time to show up, and the
    // second sync makes sure it would be counted.
    QVERIFY(_waitHeartbeats(vehicle, 3));
    QVERIFY(VehicleTest::syncToSimVehicle(*sim, vehicle));
    QCOMPARE(requests(), answered);
    // This vehicle is not in the shared lists, so cleanupTestCase would not close it.
    QVERIFY(VehicleTest::closeSimVehicle(config, sim, sysid));
}

void FlightControllerTest::removedVehicleLosesController()
{
    Vehicle *vehicle = _vehicles.value(Px4 - 1);
    // The QPointer shows when the controller is deleted; the plain address is kept to compare it
    // with the signal's argument.
    QPointer<Mrv::FlightController> flightController = _manager->getFlightController(vehicle);
    QVERIFY(flightController);
    const void *address = flightController.data();
    // Made before the vehicle is closed, because the signal is sent while closeSimVehicle runs.
    QSignalSpy removed(_manager, &FlightControllerManager::flightControllerRemoved);
    QVERIFY(VehicleTest::closeSimVehicle(_configs[Px4 - 1], _sims[Px4 - 1], Px4));
    QCOMPARE(removed.size(), 1);
    // Deleted later: the receivers of the signal could still use it.
    QVERIFY(static_cast<const void *>(removed.at(0).at(0).value<Mrv::FlightController *>()) == address);
    // Deferred deletion needs the event loop, which QTRY_VERIFY keeps running while it waits.
    QTRY_VERIFY(flightController.isNull());
    // The vehicle is gone; null makes the QVERIFY checks of the other cases fail cleanly instead
    // of using a dangling pointer.
    _vehicles[Px4 - 1] = nullptr;
}

ZVT_VEHICLE_TEST_MAIN(FlightControllerTest)
#include "FlightControllerTest.moc"
