#include "Fact.h"
#include "TerrainFactGroup.h"
#include "TerrainProtocolHandler.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QJsonArray>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The terrain tile cache as the handler sees it: every lookup answers the same 16 heights, unless the
// tile is "not cached yet" or the lookup reports an error.
class TerrainTestHooks : public ZvtVehicleHooks
{
public:
    bool terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                        bool &error) override
    {
        ++calls;
        callTicks.append(ticks);
        lastCoordinates = coordinates;
        error = failing;
        if (!cached) {
            return false;
        }
        if (!failing) {
            for (int i = 0; i < coordinates.size(); ++i) {
                altitudes.append(heights.value(i, 0));
            }
        }
        return true;
    }

    bool cached = true;
    bool failing = false;
    int calls = 0;
    int ticks = 0;        ///< run-outs of the handler's send timer so far
    QList<int> callTicks; ///< the run-outs done before each lookup (the lookup of a run-out comes before its count)
    QList<QGeoCoordinate> lastCoordinates;
    QList<double> heights;
};

// Heights with fractions of both signs, and what the vehicle must receive for them.
const QList<double> kHeights = {123.9, -0.5, 0.4, -7.9, 1000.2, 2.99, -2.99, 450.0,
                                8848.7, -411.6, 0.0, 55.5, 56.5, -100.1, 31.0, 7.7};
const QList<int> kSentHeights = {123, 0, 0, -7, 1000, 2, -2, 450, 8848, -411, 0, 55, 56, -100, 31, 7};

constexpr int kLat = 473977420;
constexpr int kLon = 85455940;
constexpr int kSpacing = 100;

// Counts the handler's lookup-failure warnings.
int s_lookupWarnings = 0;
QtMessageHandler s_previousHandler = nullptr;

void countLookupWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("getAltitudesForCoordinates failed"))) {
        ++s_lookupWarnings;
        return;
    }
    s_previousHandler(type, context, text);
}

} // namespace

// The terrain protocol against the simulated vehicle: its TERRAIN_REQUEST answered block by block with
// TERRAIN_DATA, and its TERRAIN_REPORT shown in the terrain group.
class TerrainProtocolHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void blockGeometry();
    void blocksAnsweredInBitOrderAndSpaced();
    void fullGridOnce();
    void missingTileDelaysTheBlocks();
    void lookupErrorRetriesTheBlock();
    void newRequestReplacesTheOld();
    void heightsOutside16Bits();
    void reportFillsTheTerrainGroupOnly();
    void offlineVehicleHasGroupButNoHandler();

private:
    bool _request(int lat, uint64_t mask);
    QList<ZvtSimVehicle::Message> _terrainData(int from) const;
    /// Checks one TERRAIN_DATA frame against the request and the fake heights.
    static void _verifyBlock(const ZvtSimVehicle::Message &message, int lat, int gridBit);

    TerrainTestHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    int _from = 0;
};

void TerrainProtocolHandlerTest::initTestCase()
{
    ZvtVehicleHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    QVERIFY(_vehicle->terrainProtocolHandler());
    // The blocks are paced by the handler's send timer, 83 ms (never scaled); its run-outs are the test's clock.
    const auto *timer = _vehicle->terrainProtocolHandler()->findChild<QTimer *>(QStringLiteral("sendTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(timer->interval(), TerrainProtocolHandler::sendIntervalMsecs);
    (void)connect(timer, &QTimer::timeout, this, [this]() { ++_hooks.ticks; });
}

void TerrainProtocolHandlerTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    ZvtVehicleHooks::setInstance(nullptr);
}

void TerrainProtocolHandlerTest::init()
{
    if (_vehicle) {
        // Whatever a test left pending is sent (or dropped) before the next one starts.
        QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->terrainProtocolHandler()->isActive(), 10000);
    }
    _hooks.cached = true;
    _hooks.failing = false;
    _hooks.calls = 0;
    _hooks.ticks = 0;
    _hooks.callTicks.clear();
    _hooks.heights = kHeights;
    _from = _sim ? _sim->receivedCount() : 0;
}

bool TerrainProtocolHandlerTest::_request(int lat, uint64_t mask)
{
    return _sim->command(QStringLiteral(R"(terrain-request {"lat": %1, "lon": %2, "grid_spacing": %3, "mask": "%4"})")
                             .arg(lat)
                             .arg(kLon)
                             .arg(kSpacing)
                             .arg(mask));
}

QList<ZvtSimVehicle::Message> TerrainProtocolHandlerTest::_terrainData(int from) const
{
    QList<ZvtSimVehicle::Message> frames;
    const QList<ZvtSimVehicle::Message> &all = _sim->received();
    for (int i = from; i < all.size(); ++i) {
        if (all.at(i).name == QLatin1String("TERRAIN_DATA")) {
            frames.append(all.at(i));
        }
    }
    return frames;
}

void TerrainProtocolHandlerTest::_verifyBlock(const ZvtSimVehicle::Message &message, int lat, int gridBit)
{
    QCOMPARE(message.sysid, 255);
    QCOMPARE(message.compid, 190);
    QCOMPARE(int(message.number("lat")), lat);
    QCOMPARE(int(message.number("lon")), kLon);
    QCOMPARE(int(message.number("grid_spacing")), kSpacing);
    QCOMPARE(int(message.number("gridbit")), gridBit);
    const QJsonArray data = message.fields.value("data").toArray();
    QCOMPARE(data.size(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(data.at(i).toInt(), kSentHeights.at(i));
    }
}

void TerrainProtocolHandlerTest::blockGeometry()
{
    const QGeoCoordinate origin(47.397742, 8.545594);
    // Row 1, column 2 at 100 m: 800 m east and 400 m north of the origin.
    const QGeoCoordinate corner = TerrainProtocolHandler::blockCorner(origin, 1, 2, 100);
    QVERIFY(qAbs(origin.distanceTo(corner) - std::hypot(800.0, 400.0)) < 0.5);
    QVERIFY(qAbs(origin.azimuthTo(corner) - qRadiansToDegrees(std::atan2(800.0, 400.0))) < 0.05);
    QVERIFY(qAbs(origin.distanceTo(QGeoCoordinate(corner.latitude(), origin.longitude())) - 400) < 0.5);

    const QList<QGeoCoordinate> points = TerrainProtocolHandler::blockPointsFrom(corner, 100);
    QCOMPARE(points.size(), 16);
    QCOMPARE(points.first(), corner);
    // Element 5 (row 1, column 1): 100 m east and 100 m north of the corner.
    QVERIFY(qAbs(corner.distanceTo(points.at(5)) - std::hypot(100.0, 100.0)) < 0.2);
    QVERIFY(qAbs(corner.azimuthTo(points.at(5)) - 45.0) < 0.05);
    // Element 3 ends the first row 300 m east; element 12 starts the last row 300 m north.
    QVERIFY(qAbs(corner.distanceTo(points.at(3)) - 300) < 0.2);
    QVERIFY(qAbs(corner.azimuthTo(points.at(3)) - 90.0) < 0.05);
    QVERIFY(qAbs(corner.distanceTo(points.at(12)) - 300) < 0.2);
    QVERIFY(qAbs(corner.azimuthTo(points.at(12))) < 0.05);
}

void TerrainProtocolHandlerTest::blocksAnsweredInBitOrderAndSpaced()
{
    QVERIFY(_request(kLat, (uint64_t(1) << 0) | (uint64_t(1) << 9)));
    QTRY_COMPARE_WITH_TIMEOUT(_terrainData(_from).size(), 2, 5000);
    const QList<ZvtSimVehicle::Message> frames = _terrainData(_from);
    _verifyBlock(frames.at(0), kLat, 0);
    _verifyBlock(frames.at(1), kLat, 9);
    // The first block at once, the next at the following run-out of the send timer.
    QCOMPARE(_hooks.callTicks, (QList<int>{0, 0}));

    // The last lookup was block 9: row 1, column 1, its corner 400 m east and 400 m north of the origin.
    const QGeoCoordinate origin(kLat * 1e-7, kLon * 1e-7);
    QCOMPARE(_hooks.lastCoordinates.size(), 16);
    QVERIFY(qAbs(origin.distanceTo(_hooks.lastCoordinates.first()) - std::hypot(400.0, 400.0)) < 0.5);
    QVERIFY(qAbs(origin.azimuthTo(_hooks.lastCoordinates.first()) - 45.0) < 0.05);

    QTRY_VERIFY(!_vehicle->terrainProtocolHandler()->isActive());
    QTest::qWait(300);
    QCOMPARE(_terrainData(_from).size(), 2);
}

void TerrainProtocolHandlerTest::fullGridOnce()
{
    const uint64_t all = (uint64_t(1) << 56) - 1;
    QVERIFY(_request(kLat, all));
    QTRY_COMPARE_WITH_TIMEOUT(_terrainData(_from).size(), 56, 30000);
    const QList<ZvtSimVehicle::Message> frames = _terrainData(_from);
    for (int bit = 0; bit < 56; ++bit) {
        QCOMPARE(int(frames.at(bit).number("gridbit")), bit);
    }
    // One block per run-out of the send timer, not timed by the vehicle's receive times, which a loaded machine
    // bunches.
    QCOMPARE(_hooks.callTicks.size(), 56);
    QCOMPARE(_hooks.callTicks.first(), 0);
    for (int i = 1; i < 56; ++i) {
        QCOMPARE(_hooks.callTicks.at(i), i - 1);
    }
    const QJsonObject status = _sim->control(QStringLiteral("terrain-status")).value("result").toObject();
    QCOMPARE(status.value("loaded").toArray().size(), 56);
    QTRY_VERIFY(!_vehicle->terrainProtocolHandler()->isActive());
    QCOMPARE(_vehicle->terrainProtocolHandler()->pendingMask(), uint64_t(0));
}

void TerrainProtocolHandlerTest::missingTileDelaysTheBlocks()
{
    _hooks.cached = false;
    QVERIFY(_request(kLat, (uint64_t(1) << 3) | (uint64_t(1) << 4)));
    QTRY_VERIFY_WITH_TIMEOUT(_hooks.calls >= 4, 5000);
    QVERIFY(_terrainData(_from).isEmpty());
    // Always the first pending block (row 0, column 3: 1200 m east) is asked for again.
    const QGeoCoordinate origin(kLat * 1e-7, kLon * 1e-7);
    QVERIFY(qAbs(origin.distanceTo(_hooks.lastCoordinates.first()) - 1200) < 0.5);
    QVERIFY(_vehicle->terrainProtocolHandler()->isActive());

    _hooks.cached = true;
    QTRY_COMPARE_WITH_TIMEOUT(_terrainData(_from).size(), 2, 5000);
    _verifyBlock(_terrainData(_from).at(0), kLat, 3);
    _verifyBlock(_terrainData(_from).at(1), kLat, 4);
}

void TerrainProtocolHandlerTest::lookupErrorRetriesTheBlock()
{
    _hooks.failing = true;
    s_lookupWarnings = 0;
    s_previousHandler = qInstallMessageHandler(countLookupWarnings);
    QVERIFY(_request(kLat, uint64_t(1) << 20));
    QTRY_VERIFY_WITH_TIMEOUT(_hooks.calls >= 4, 5000);
    QVERIFY(_terrainData(_from).isEmpty());
    _hooks.failing = false;
    qInstallMessageHandler(s_previousHandler);
    // One warning per failed attempt.
    QVERIFY(s_lookupWarnings >= 4);
    QTRY_COMPARE_WITH_TIMEOUT(_terrainData(_from).size(), 1, 5000);
    _verifyBlock(_terrainData(_from).first(), kLat, 20);
}

void TerrainProtocolHandlerTest::newRequestReplacesTheOld()
{
    const int otherLat = kLat + 100000;
    QVERIFY(_request(kLat, (uint64_t(1) << 56) - 1));
    QTRY_VERIFY_WITH_TIMEOUT(_terrainData(_from).size() >= 3, 5000);
    // Counted before the second request: its answer may reach the simulator before _request returns.
    const int asked = _sim->receivedCount();
    QVERIFY(_request(otherLat, uint64_t(1) << 7));

    QVERIFY(_sim->waitForMessage(QStringLiteral("TERRAIN_DATA"), 5000, [otherLat](const ZvtSimVehicle::Message &m) {
        return int(m.number("lat")) == otherLat;
    }));
    QTRY_VERIFY(!_vehicle->terrainProtocolHandler()->isActive());
    QTest::qWait(300);

    // The first request's remaining blocks are dropped once the second is answered; at most one was on its way.
    int oldAfter = 0;
    int newBlocks = 0;
    for (const ZvtSimVehicle::Message &m : _terrainData(asked)) {
        if (int(m.number("lat")) == otherLat) {
            ++newBlocks;
            _verifyBlock(m, otherLat, 7);
        } else if (newBlocks > 0) {
            ++oldAfter;
        }
    }
    QCOMPARE(newBlocks, 1);
    QVERIFY2(oldAfter <= 1, qPrintable(QString::number(oldAfter)));
    QVERIFY(_terrainData(_from).size() < 20);
}

void TerrainProtocolHandlerTest::heightsOutside16Bits()
{
    _hooks.heights = {1e9, -1e9, qQNaN(), 32767.9, -32768.9, 32768.0, -32769.0, 0.99};
    QVERIFY(_request(kLat, uint64_t(1) << 55));
    QTRY_COMPARE_WITH_TIMEOUT(_terrainData(_from).size(), 1, 5000);
    const QJsonArray data = _terrainData(_from).first().fields.value("data").toArray();
    const QList<int> expected = {32767, -32768, 0, 32767, -32768, 32767, -32768, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(data.at(i).toInt(), expected.at(i));
    }
}

void TerrainProtocolHandlerTest::reportFillsTheTerrainGroupOnly()
{
    TerrainFactGroup *group = _vehicle->terrainFactGroup();
    QCOMPARE(static_cast<FactGroup *>(group), _vehicle->getFactGroup(QStringLiteral("terrain")));
    QCOMPARE(group->updateRateMsecs(), 1000);
    QCOMPARE(group->blocksPending()->metaData()->shortDescription(), QStringLiteral("Blocks Pending"));
    QCOMPARE(group->blocksLoaded()->metaData()->shortDescription(), QStringLiteral("Blocks Loaded"));

    QSignalSpy passed(_vehicle, &Vehicle::mavlinkMessageReceived);
    QVERIFY(_sim->command(QStringLiteral(R"(terrain-report {"pending": 3, "loaded": 53, "spacing": 100})")));
    QVERIFY(_request(kLat, 0));
    QTRY_COMPARE_WITH_TIMEOUT(group->blocksPending()->rawValue().toInt(), 3, 5000);
    QCOMPARE(group->blocksLoaded()->rawValue().toInt(), 53);
    QVERIFY(!group->telemetryAvailable());

    // Neither terrain message goes past the handler; the heartbeats after them still do.
    QTRY_VERIFY_WITH_TIMEOUT(passed.count() >= 2, 5000);
    for (const QList<QVariant> &arguments : std::as_const(passed)) {
        const auto message = arguments.first().value<mavlink_message_t>();
        QVERIFY(message.msgid != MAVLINK_MSG_ID_TERRAIN_REPORT);
        QVERIFY(message.msgid != MAVLINK_MSG_ID_TERRAIN_REQUEST);
    }
}

void TerrainProtocolHandlerTest::offlineVehicleHasGroupButNoHandler()
{
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QVERIFY(!offline.terrainProtocolHandler());
    QVERIFY(offline.terrainFactGroup());
    QCOMPARE(static_cast<FactGroup *>(offline.terrainFactGroup()), offline.getFactGroup(QStringLiteral("terrain")));
}

ZVT_VEHICLE_TEST_MAIN(TerrainProtocolHandlerTest)

#include "TerrainProtocolHandlerTest.moc"
