#include "BadInputRunner.h"
#include "RemoteIDManager.h"
#include "TerrainProtocolHandler.h"
#include "Vehicle.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

class CachedTerrainHooks : public ZvtVehicleHooks
{
public:
    bool terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                        bool &error) override
    {
        error = false;
        for (const QGeoCoordinate &coordinate : coordinates) {
            altitudes.append(coordinate.isValid() ? 100.0 : qQNaN());
        }
        return true;
    }
};

template <typename T>
QByteArray payloadOf(const T &payload)
{
    return QByteArray(reinterpret_cast<const char *>(&payload), sizeof(payload));
}

QByteArray terrainRequest()
{
    mavlink_terrain_request_t request{};
    request.lat = 473977420;
    request.lon = 85455940;
    request.grid_spacing = 30;
    request.mask = 0x00ff00ff00ff00ffull;
    return payloadOf(request);
}

QByteArray terrainReport()
{
    mavlink_terrain_report_t report{};
    report.lat = 473977420;
    report.lon = 85455940;
    report.spacing = 30;
    report.pending = 3;
    report.loaded = 53;
    report.terrain_height = 412.5f;
    return payloadOf(report);
}

QByteArray armStatus()
{
    mavlink_open_drone_id_arm_status_t status{};
    status.status = MAV_ODID_ARM_STATUS_PRE_ARM_FAIL_GENERIC;
    std::strncpy(status.error, "bad OP_ID SYS data LOC UPIC", sizeof(status.error));
    return payloadOf(status);
}

QByteArray obstacleDistance()
{
    mavlink_obstacle_distance_t scan{};
    for (int i = 0; i < 72; ++i) {
        scan.distances[i] = static_cast<uint16_t>(i % 3 == 0 ? 65535 : 100 + 10 * i);
    }
    scan.max_distance = 1000;
    scan.min_distance = 20;
    scan.increment = 5;
    scan.increment_f = 5.0f;
    scan.angle_offset = -10.0f;
    return payloadOf(scan);
}

} // namespace

// Damaged payloads of the messages that the terrain handler, the obstacle scan and the remote-ID manager read,
// handed to a vehicle as they would come off a link (a short payload reads as zero in its missing fields).
class VehicleMessagesBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void damagedPayload_data();
    void damagedPayload();

private:
    /// Hands the payload to the vehicle; a problem text when its state is not sane afterwards.
    QString _deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload);

    CachedTerrainHooks _hooks;
    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
};

void VehicleMessagesBadInputTest::initTestCase()
{
    ZvtVehicleHooks::setInstance(&_hooks);
    _peer = new VehicleTestPeer();
    _peer->setRefuseCommands(true);
    QVERIFY(_peer->isOpen());
    _vehicle = VehicleTest::connectVehicle(_peer);
    QVERIFY(_vehicle);
}

void VehicleMessagesBadInputTest::cleanupTestCase()
{
    delete _peer;
    _peer = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    ZvtVehicleHooks::setInstance(nullptr);
}

QString VehicleMessagesBadInputTest::_deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload)
{
    mavlink_message_t message{};
    message.magic = MAVLINK_STX;
    message.msgid = msgid;
    message.sysid = 1;
    message.compid = compid;
    message.len = static_cast<uint8_t>(qMin<qsizetype>(payload.size(), MAVLINK_MAX_PAYLOAD_LEN));
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload.constData(), message.len);
    _vehicle->_mavlinkMessageReceived(_peer->link(), message);

    VehicleObjectAvoidance *avoidance = _vehicle->objectAvoidance();
    if (avoidance->gridSize() > VehicleObjectAvoidance::sectorCount) {
        return QStringLiteral("%1 grid points").arg(avoidance->gridSize());
    }
    for (int i = 0; i < avoidance->gridSize(); ++i) {
        const QPointF point = avoidance->grid(i);
        const double r = avoidance->distance(i);
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !(r >= 0 && r < 1.0)) {
            return QStringLiteral("grid point %1 is (%2, %3) at %4").arg(i).arg(point.x()).arg(point.y()).arg(r);
        }
    }
    // Each character comes from at least one of the field's 50 bytes.
    if (_vehicle->remoteIDManager()->armStatusError().size() > 50) {
        return QStringLiteral("arm status error longer than its field");
    }
    return {};
}

void VehicleMessagesBadInputTest::damagedPayload_data()
{
    QTest::addColumn<uint>("msgid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("TERRAIN_REQUEST") << uint(MAVLINK_MSG_ID_TERRAIN_REQUEST) << 1 << terrainRequest() << 0x54520001u;
    QTest::newRow("TERRAIN_REPORT") << uint(MAVLINK_MSG_ID_TERRAIN_REPORT) << 1 << terrainReport() << 0x54520002u;
    QTest::newRow("OPEN_DRONE_ID_ARM_STATUS") << uint(MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS) << 236 << armStatus()
                                              << 0x4f440001u;
    QTest::newRow("OBSTACLE_DISTANCE") << uint(MAVLINK_MSG_ID_OBSTACLE_DISTANCE) << 1 << obstacleDistance() << 0x4f420001u;
}

void VehicleMessagesBadInputTest::damagedPayload()
{
    QFETCH(uint, msgid);
    QFETCH(int, compid);
    QFETCH(QByteArray, seed);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("payload-%1").arg(msgid));
    QCOMPARE(_deliver(msgid, uint8_t(compid), seed), QString());
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 1500, randomSeed);
    for (int i = 0; i < inputs.size(); ++i) {
        runner.begin(i, inputs[i]);
        const QString problem = _deliver(msgid, uint8_t(compid), inputs[i]);
        const QString failure = runner.end(problem.isEmpty(), problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The terrain handler works through the last request it was given and goes idle.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->terrainProtocolHandler()->isActive(), 10000);
}

ZVT_VEHICLE_TEST_MAIN(VehicleMessagesBadInputTest)

#include "VehicleMessagesBadInputTest.moc"
