// The DroneCAN bus manager against the simulated ArduPilot vehicle's DroneCAN bus: forwarding requests and filters
// on the wire, the station's frames and NodeStatus, the node list from NodeStatus and GetNodeInfo with its queries,
// ignored nodes and foreign frames, the parameter read, writes (answers never written back) and re-reads, and a bus
// change.
#include "CanardInterface.h"
#include "DroneCANManager.h"
#include "DroneCanFact.h"
#include "DroneCanNodeInfo.h"
#include "NodeInfoTableDataModel.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "TableDataModel.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int kForwardCommand = 32000;

QJsonObject param(const QString &name, const QString &type, const QJsonValue &value)
{
    return {{"name", name}, {"type", type}, {"value", value}};
}

// Node 20 answers and has parameters, 21 answers nothing, 22 answers, 10 is the autopilot's own node, 40 sits on
// bus 2.
QJsonArray busNodes()
{
    QJsonObject big = param("BIG", "int", 5);
    QJsonObject rate = param("BRD_RATE", "real", 2.5);
    rate["min"] = 0;
    rate["max"] = 10;
    rate["default"] = 1;
    return QJsonArray{
        QJsonObject{{"id", 20}, {"bus", 1}, {"name", "net.telkaro.vexa-pro"}, {"uptime", 3725}, {"health", 1},
                    {"mode", 0}, {"swMajor", 2}, {"swMinor", 7}, {"vcsCommit", 0xbeef}, {"imageCrc", 2882400018.0},
                    {"hwMajor", 3}, {"hwMinor", 1},
                    {"params", QJsonArray{param("GNSS_MODE", "int", 5), rate, param("ENABLE", "bool", true),
                                          param("TEXT", "string", "abc"), big}}},
        QJsonObject{{"id", 21}, {"bus", 1}, {"name", "org.example.silent"}, {"silent", true}, {"mode", 1}},
        QJsonObject{{"id", 22}, {"bus", 1}, {"name", "org.example.other"}, {"mode", 2}, {"health", 3}},
        QJsonObject{{"id", 10}, {"bus", 1}, {"name", "autopilot"}},
        QJsonObject{{"id", 40}, {"bus", 2}, {"name", "org.example.bus2"}},
    };
}

QString json(const QJsonValue &value)
{
    return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

DroneCanNodeInfo *nodeOf(DroneCANManager *manager, int nodeId)
{
    const int index = manager->nodeInfoIndex(nodeId);
    return index < 0 ? nullptr : manager->nodeInfos()->value<DroneCanNodeInfo *>(index);
}

} // namespace

class DroneCANManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void productValues_data();
    void productValues();
    void forwarding();
    void secondBus();
    void nodes();
    void parameters();
    void unansweredParameters();

private:
    /// The commands MAV_CMD_CAN_FORWARD from record index `from`, as their param1.
    QList<int> _forwardRequests(int from = 0) const;
    QList<QJsonObject> _requests(int type, int node) const;
    /// Waits until the manager has handed every queued frame to the link, then until the vehicle has them.
    bool _flush(DroneCANManager *manager);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    std::unique_ptr<DroneCANManager> _manager;
    qsizetype _eventsFrom = 0; ///< the simulated vehicle's events before this are of earlier test functions
};

void DroneCANManagerTest::initTestCase()
{
    _sim = new ZvtSimVehicle;
    // Heartbeats at the short scale's rate, so that the cases that run short keep the link.
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--autopilot", "ardupilot", "--with", "dronecan", "--dronecan", json(busNodes()), "--param",
                "CAN_D1_UC_NODE=0:UINT8", "--param", "CAN_D2_UC_NODE=200:UINT8", "--heartbeat-rate",
                QString::number(1 / ScopedTimerScale::shortFactor())});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(15000));
}

void DroneCANManagerTest::cleanupTestCase()
{
    _manager.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void DroneCANManagerTest::cleanup()
{
    _manager.reset();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    _eventsFrom = _sim->events().size();
}

QList<int> DroneCANManagerTest::_forwardRequests(int from) const
{
    QList<int> params;
    const auto &all = _sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("COMMAND_LONG") && all[i].number("command") == kForwardCommand) {
            params << int(all[i].number("param1"));
        }
    }
    return params;
}

QList<QJsonObject> DroneCANManagerTest::_requests(int type, int node) const
{
    QList<QJsonObject> found;
    const QList<QJsonObject> &events = _sim->events();
    for (qsizetype i = _eventsFrom; i < events.size(); ++i) {
        const QJsonObject &event = events[i];
        if (event["event"] == QLatin1String("dronecan-request") && event["type"].toInt() == type
            && event["node"].toInt() == node) {
            found << event;
        }
    }
    return found;
}

bool DroneCANManagerTest::_flush(DroneCANManager *manager)
{
    return QTest::qWaitFor([manager]() { return manager->canardInterface()->node().peekTxFrame() == nullptr; },
                           ZvtTest::scaledMs(2000))
           && VehicleTest::syncToSimVehicle(*_sim, _vehicle);
}

void DroneCANManagerTest::productValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("forwarding request, ms") << DroneCANManager::forwardIntervalMs << 1000;
    QTest::newRow("node information wait, ms") << DroneCANManager::nodeInfoTimeoutMs << 5000;
    QTest::newRow("bus change, ms") << DroneCANManager::busChangeDelayMs << 1000;
    QTest::newRow("sender component") << DroneCANManager::stationComponentId << 190;
    QTest::newRow("NodeStatus, ms") << CanardInterface::nodeStatusIntervalMs << 1000;
    QTest::newRow("queue drain, ms") << CanardInterface::drainIntervalMs << 5;
    QTest::newRow("parameter retry, ms") << CanardInterface::parameterRetryIntervalMs << 2000;
    QTest::newRow("parameter retries") << CanardInterface::parameterRetries << 3;
    QTest::newRow("station node id") << int(CanardInterface::stationNodeId) << 127;
    QTest::newRow("arena, bytes") << CanardInterface::arenaSize << 2048;
}

void DroneCANManagerTest::productValues()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(value, expected);
}

void DroneCANManagerTest::forwarding()
{
    const int mark = _sim->receivedCount();
    QElapsedTimer sinceMade;
    sinceMade.start();
    // The forwarding interval at its product length: it must not run out before the count after the starts.
    _manager = std::make_unique<DroneCANManager>(_vehicle);
    QVERIFY(!_manager->running());
    _manager->start(true);
    _manager->start(true);
    // The second start sent nothing.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_forwardRequests(mark).size(), 1);

    const auto filter = _sim->waitForMessage("CAN_FILTER_MODIFY", ZvtTest::scaledMs(5000), {}, mark);
    QVERIFY(filter);
    QCOMPARE(filter->sysid, 255);
    QCOMPARE(filter->compid, 190);
    QCOMPARE(int(filter->number("bus")), 0);
    QCOMPARE(int(filter->number("operation")), 0);
    QCOMPARE(int(filter->number("num_ids")), 4);
    QCOMPARE(filter->fields["ids"].toArray().toVariantList().mid(0, 5), (QVariantList{1, 341, 11, 11, 0}));

    // Three requests, one a forwarding interval.
    QTRY_VERIFY_WITH_TIMEOUT(_forwardRequests(mark).size() >= 3,
                             3 * DroneCANManager::forwardIntervalMs + ZvtTest::scaledMs(5000));
    const auto &all = _sim->received();
    for (qsizetype i = mark; i < all.size(); ++i) {
        const ZvtSimVehicle::Message &m = all[i];
        if (m.name == QLatin1String("COMMAND_LONG") && m.number("command") == kForwardCommand) {
            QCOMPARE(m.sysid, 255);
            QCOMPARE(m.compid, 190);
            QCOMPARE(int(m.number("param1")), 1);
            QCOMPARE(int(m.number("target_component")), 1);
        }
    }

    // The station's NodeStatus: node 127, priority 24, as an extended CAN_FRAME on bus 0 to component 0.
    const auto isStatus = [](const ZvtSimVehicle::Message &m) {
        return quint32(m.number("id")) == ((1u << 31) | (24u << 24) | (341u << 8) | 127u);
    };
    const auto status = _sim->waitForMessage("CAN_FRAME", VehicleTest::protocolDeadline(1000), isStatus, mark);
    QVERIFY(status);
    QCOMPARE(quint32(status->number("id")), (1u << 31) | (24u << 24) | (341u << 8) | 127u);
    QCOMPARE(int(status->number("target_component")), 0);
    QCOMPARE(int(status->number("target_system")), 1);
    QCOMPARE(int(status->number("bus")), 0);
    QCOMPARE(int(status->number("len")), 8);
    QCOMPARE(status->compid, 190);
    // Once a second (the product's second, as the manager was made): by this test's clock, never by the vehicle's
    // arrival times, which a loaded machine bunches.
    int after = 0;
    while (_sim->received()[after].n != status->n) {
        ++after;
    }
    const auto next = _sim->waitForMessage("CAN_FRAME", CanardInterface::nodeStatusIntervalMs + ZvtTest::scaledMs(5000),
                                           isStatus, after + 1);
    QVERIFY(next);
    qsizetype statuses = 0;
    for (qsizetype i = mark; i < _sim->received().size(); ++i) {
        statuses += _sim->received()[i].name == QLatin1String("CAN_FRAME") && isStatus(_sim->received()[i]) ? 1 : 0;
    }
    // A timer may run out a twentieth early.
    QVERIFY2(statuses <= 1 + sinceMade.elapsed() / (0.95 * CanardInterface::nodeStatusIntervalMs),
             qPrintable(QStringLiteral("%1 in %2 ms").arg(statuses).arg(sinceMade.elapsed())));

    // Stopping twice sends one stop.
    _manager->start(false);
    _manager->start(false);
    QVERIFY(!_manager->running());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const QList<int> requests = _forwardRequests(mark);
    QCOMPARE(requests.count(0), 1);
    QCOMPARE(requests.last(), 0);
    // A start right after a stop, the start before it still unanswered, reaches the vehicle: it forwards again.
    const int restart = _sim->receivedCount();
    _manager->start(true);
    _manager->start(false);
    _manager->start(true);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_forwardRequests(restart).mid(0, 3), (QList<int>{1, 0, 1}));
    _manager->start(false);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));

    const int stopped = _sim->receivedCount();
    _manager.reset(); // a stopped manager sends nothing more as it goes
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(_forwardRequests(stopped).isEmpty());
}

void DroneCANManagerTest::secondBus()
{
    // The list emptied a bus change's delay after the bus was set.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _manager = std::make_unique<DroneCANManager>(_vehicle);
    _manager->setBusNumber(2);
    const int mark = _sim->receivedCount();
    _manager->start(true);
    const auto filter = _sim->waitForMessage("CAN_FILTER_MODIFY", ZvtTest::scaledMs(5000), {}, mark);
    QVERIFY(filter);
    QCOMPARE(int(filter->number("bus")), 1);
    QCOMPARE(_forwardRequests(mark).first(), 2);
    const auto frame = _sim->waitForMessage("CAN_FRAME", VehicleTest::protocolDeadline(1000), {}, mark);
    QVERIFY(frame);
    QCOMPARE(int(frame->number("bus")), 1);
    // The node of bus 2 is heard; those of bus 1 are not.
    // (The list is emptied once more a moment after the bus was set.)
    DroneCANManager *manager = _manager.get();
    QTRY_VERIFY_WITH_TIMEOUT(nodeOf(manager, 40) && nodeOf(manager, 40)->name() == QLatin1String("org.example.bus2"),
                             VehicleTest::protocolDeadline(3000));
    QVERIFY(!nodeOf(manager, 20));
    QVERIFY(!nodeOf(manager, 22));
}

void DroneCANManagerTest::nodes()
{
    // The silent node's information wait runs out.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QElapsedTimer clock; // started before the first request to the silent node
    clock.start();
    _manager = std::make_unique<DroneCANManager>(_vehicle);
    QCOMPARE(_manager->canardInterface()->ignoredNodeIds(), QList<uint8_t>{10});
    QSignalSpy added(_manager.get(), &DroneCANManager::nodeInfoAdded);
    _manager->start(true);
    QTRY_VERIFY_WITH_TIMEOUT(nodeOf(_manager.get(), 20) && nodeOf(_manager.get(), 21) && nodeOf(_manager.get(), 22),
                             VehicleTest::protocolDeadline(3000));
    DroneCanNodeInfo *node = nodeOf(_manager.get(), 20);
    QCOMPARE(node->mode(), QStringLiteral("OPERATIONAL"));
    QCOMPARE(node->health(), QStringLiteral("WARNING"));
    QCOMPARE(node->upTimeSec(), QStringLiteral("01:02:05"));
    QCOMPARE(nodeOf(_manager.get(), 22)->health(), QStringLiteral("CRITICAL"));
    QCOMPARE(nodeOf(_manager.get(), 22)->mode(), QStringLiteral("MAINTENANCE"));
    QTRY_COMPARE_WITH_TIMEOUT(node->name(), QStringLiteral("net.telkaro.vexa-pro"), VehicleTest::protocolDeadline(3000));
    QCOMPARE(node->softwareVersion(), QStringLiteral("2.7.BEEF"));
    QCOMPARE(node->hardwareVersion(), QStringLiteral("3.1"));
    QCOMPARE(node->softwareImageCRC(), QStringLiteral("ABCDEF12"));
    QTRY_COMPARE_WITH_TIMEOUT(nodeOf(_manager.get(), 22)->name(), QStringLiteral("org.example.other"),
                              VehicleTest::protocolDeadline(8000));
    QVERIFY(added.count() >= 2);

    // The table shows the rows.
    NodeInfoTableDataModel *table = _manager->nodeInfoTableModel();
    QCOMPARE(table->rowCount(), _manager->nodeInfos()->count());
    const int row = _manager->nodeInfoIndex(20);
    QCOMPARE(table->data(table->index(row, 1)).toString(), QStringLiteral("net.telkaro.vexa-pro"));
    QCOMPARE(table->data(table->index(row, 4)).toString(), QStringLiteral("01:02:05"));

    // The silent node is asked again once its wait is over; an answer lets the next nameless node be asked at once.
    QTRY_VERIFY_WITH_TIMEOUT(_requests(1, 21).size() >= 2, VehicleTest::protocolDeadline(12000));
    QVERIFY2(clock.elapsed() >= ZvtTimerScale::ms(5000) * 0.9, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(nodeOf(_manager.get(), 21)->name().isEmpty());
    const QList<QJsonObject> first = _requests(1, 20);
    const QList<QJsonObject> other = _requests(1, 22);
    QVERIFY(!first.isEmpty() && !other.isEmpty());

    // The autopilot's own node, and frames of another bus or longer than 8 bytes, change nothing.
    QVERIFY(!nodeOf(_manager.get(), 10));
    const QJsonArray status{0x8d, 0x0e, 0, 0, 0, 0, 0, 0xc0};
    const double id = double((1u << 31) | (16u << 24) | (341u << 8) | 30u);
    QVERIFY(_sim->send("CAN_FRAME", {{"bus", 1}, {"len", 8}, {"id", id}, {"data", status}}));
    QVERIFY(_sim->send("CAN_FRAME", {{"bus", 0}, {"len", 9}, {"id", id}, {"data", status}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(!nodeOf(_manager.get(), 30));
    QVERIFY(_sim->send("CAN_FRAME", {{"bus", 0}, {"len", 8}, {"id", id}, {"data", status}}));
    QTRY_VERIFY_WITH_TIMEOUT(nodeOf(_manager.get(), 30), ZvtTest::scaledMs(5000));
    QCOMPARE(nodeOf(_manager.get(), 30)->upTimeSec(), QStringLiteral("01:02:05"));

    // A change of bus empties the list a moment later and the selection with it.
    _manager->setCurrentNodeInfoIndex(0);
    QSignalSpy selection(_manager.get(), &DroneCANManager::currentNodeInfoIndexChanged);
    _manager->setBusNumber(2);
    QCOMPARE(_manager->nodeInfos()->count() > 0, true);
    QTRY_COMPARE_WITH_TIMEOUT(_manager->currentNodeInfoIndex(), -1, VehicleTest::protocolDeadline(1000));
    QTRY_VERIFY_WITH_TIMEOUT(!nodeOf(_manager.get(), 20), VehicleTest::protocolDeadline(1000));
    QCOMPARE(selection.count(), 1);
}

void DroneCANManagerTest::parameters()
{
    _manager = std::make_unique<DroneCANManager>(_vehicle);
    _manager->start(true);
    QTRY_VERIFY_WITH_TIMEOUT(nodeOf(_manager.get(), 20), VehicleTest::protocolDeadline(3000));
    _manager->setCurrentNodeInfoIndex(_manager->nodeInfoIndex(20));
    QSignalSpy ready(_manager.get(), &DroneCANManager::parameterReadyChanged);
    _manager->requestAllParameters();
    QTRY_VERIFY_WITH_TIMEOUT(_manager->parameterReady(), VehicleTest::protocolDeadline(5000));
    QCOMPARE(_manager->parameters()->count(), 5);
    QCOMPARE(_manager->tableDataModel()->rowCount(), 5);

    // Read by index until the empty name at index 5.
    QList<int> indexes;
    for (const QJsonObject &r : _requests(11, 20)) {
        indexes << r["index"].toInt();
    }
    QCOMPARE(indexes, (QList<int>{0, 1, 2, 3, 4, 5}));

    DroneCanFact *gnss = _manager->getFact("GNSS_MODE");
    QVERIFY(gnss);
    QCOMPARE(gnss->value(), QVariant::fromValue<qint64>(5));
    DroneCanFact *rate = _manager->getFact("BRD_RATE");
    QCOMPARE(rate->value().toFloat(), 2.5f);
    QCOMPARE(rate->min(), QVariant::fromValue<float>(0));
    QCOMPARE(rate->max(), QVariant::fromValue<float>(10));
    QCOMPARE(rate->defaultValue(), QVariant::fromValue<float>(1));
    QCOMPARE(_manager->getFact("ENABLE")->value(), QVariant(1));
    QCOMPARE(_manager->getFact("TEXT")->value(), QVariant(QStringLiteral("abc")));
    QVERIFY(!_manager->getFact("NONE"));

    // "12" into the integer holding 5 writes 12; "12" again writes nothing.
    DroneCanFact *big = _manager->getFact("BIG");
    const int before = int(_requests(11, 20).size());
    QVERIFY(big->setValue("12"));
    QTRY_COMPARE_WITH_TIMEOUT(int(_requests(11, 20).size()), before + 1, ZvtTest::scaledMs(5000));
    QJsonObject write = _requests(11, 20).last();
    QCOMPARE(write["name"].toString(), QStringLiteral("BIG"));
    QCOMPARE(write["value"].toInt(), 12);
    // The node's answer to the write keeps the list (index 5, the last read).
    QVERIFY(_flush(_manager.get()));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(big->setValue("12"));
    QVERIFY(_flush(_manager.get()));
    QCOMPARE(int(_requests(11, 20).size()), before + 1);
    QCOMPARE(_manager->getFact("BIG"), big);

    // 64 bits from the editor to the wire.
    QVERIFY(big->setValue("3000000000"));
    QTRY_COMPARE_WITH_TIMEOUT(int(_requests(11, 20).size()), before + 2, ZvtTest::scaledMs(5000));
    QCOMPARE(_requests(11, 20).last()["value"].toDouble(), 3000000000.0);
    QVERIFY(!big->setValue("9223372036854775808"));
    QVERIFY(_flush(_manager.get()));
    QCOMPARE(int(_requests(11, 20).size()), before + 2);

    // A read by name, answered, keeps every fact.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    _manager->requestOneParameter("GNSS_MODE");
    QTRY_COMPARE_WITH_TIMEOUT(int(_requests(11, 20).size()), before + 3, ZvtTest::scaledMs(5000));
    QCOMPARE(_requests(11, 20).last()["name"].toString(), QStringLiteral("GNSS_MODE"));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(_manager->getFact("GNSS_MODE"), gnss);
    QCOMPARE(_manager->parameters()->count(), 5);

    // A new read starts afresh at index 0; the old facts go later, their holders see them go.
    QPointer<DroneCanFact> held(gnss);
    _manager->requestAllParameters();
    QCOMPARE(_manager->parameterReady(), false);
    QTRY_VERIFY_WITH_TIMEOUT(_manager->parameterReady(), VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY(held.isNull());
    QCOMPARE(_manager->parameters()->count(), 5);
    QCOMPARE(_manager->getFact("BIG")->value(), QVariant::fromValue<qint64>(3000000000LL));

    // Two writes before the node answers: each answer is shown as it comes, and neither is written back.
    const int writesBefore = int(_requests(11, 20).size());
    QVERIFY(_manager->getFact("BIG")->setValue("7"));
    QVERIFY(_manager->getFact("BIG")->setValue("8"));
    QVERIFY(_flush(_manager.get()));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(_flush(_manager.get()));
    QList<int> written;
    for (const QJsonObject &r : _requests(11, 20).mid(writesBefore)) {
        written << r["value"].toInt();
    }
    QCOMPARE(written, (QList<int>{7, 8}));
    QCOMPARE(_manager->getFact("BIG")->value(), QVariant::fromValue<qint64>(8));

    // The save opcode goes to the node read last.
    _manager->saveAllParameters();
    QTRY_COMPARE_WITH_TIMEOUT(int(_requests(10, 20).size()), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(_requests(10, 20).first()["value"].toInt(), 0);

    // Another selection empties the list.
    _manager->setCurrentNodeInfoIndex(-1);
    QCOMPARE(_manager->parameters()->count(), 0);
    QCOMPARE(_manager->tableDataModel()->rowCount(), 0);

    // With no node selected a read clears the ready flag and asks nothing.
    const int reads = int(_requests(11, 20).size());
    QVERIFY(_manager->parameterReady());
    _manager->requestAllParameters();
    QVERIFY(!_manager->parameterReady());
    QVERIFY(_flush(_manager.get()));
    QCOMPARE(int(_requests(11, 20).size()), reads);
}

void DroneCANManagerTest::unansweredParameters()
{
    // Index 0 of the silent node: sent at 0, 2, 4, 6 and 8 s, the read ready at 10 s.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _manager = std::make_unique<DroneCANManager>(_vehicle);
    _manager->start(true);
    QTRY_VERIFY_WITH_TIMEOUT(nodeOf(_manager.get(), 21), VehicleTest::protocolDeadline(3000));
    _manager->setCurrentNodeInfoIndex(_manager->nodeInfoIndex(21));
    QElapsedTimer clock;
    clock.start();
    _manager->requestAllParameters();
    // Each send seen by this clock, started before the first: seen no earlier than sent, every 2 s at the earliest
    // (a timer may run out a twentieth early).
    for (int sent = 1; sent <= 5; ++sent) {
        QTRY_VERIFY_WITH_TIMEOUT(_requests(11, 21).size() >= sent, VehicleTest::protocolDeadline(2000 * sent + 2000));
        QVERIFY2(clock.elapsed() >= ZvtTimerScale::ms(2000) * (sent - 1) * 0.95,
                 qPrintable(QStringLiteral("send %1 at %2 ms").arg(sent).arg(clock.elapsed())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(_manager->parameterReady(), VehicleTest::protocolDeadline(10000));
    QVERIFY(clock.elapsed() >= ZvtTimerScale::ms(10000) * 0.9);
    QList<QJsonObject> reads;
    for (const QJsonObject &r : _requests(11, 21)) {
        reads << r;
        QCOMPARE(r["index"].toInt(), 0);
    }
    QCOMPARE(reads.size(), 5);
    QCOMPARE(_manager->parameters()->count(), 0);
}

ZVT_VEHICLE_TEST_MAIN(DroneCANManagerTest)

#include "DroneCANManagerTest.moc"
