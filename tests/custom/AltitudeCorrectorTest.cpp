// The mission altitude corrector on offline plans whose flight-path segments get their terrain heights from the
// test (answered on the next turn of the event loop, or held back): colliding legs raised by the worked rules,
// legs under sea level, the smoothing pass, legs that wait for their heights, a plan whose path is built later,
// and the time limit.
#include "AltitudeCorrector.h"
#include "Counter.h"
#include "FlightPathSegment.h"
#include "MissionAltitudeCorrector.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

const QGeoCoordinate kHome(47.0, 8.0, 0);

// The heights of one leg: from its start, distanceBetween apart, the last two finalDistanceBetween apart.
struct Profile
{
    double distanceBetween = 50;
    double finalDistanceBetween = 50;
    QList<double> heights;
};

// Nine samples over 400 m.
Profile profile(const QList<double> &heights)
{
    return Profile{400.0 / (heights.size() - 1), 400.0 / (heights.size() - 1), heights};
}

class CriticalMessages : public ZvtVehicleHooks
{
public:
    CriticalMessages() { ZvtVehicleHooks::setInstance(this); }
    ~CriticalMessages() override { ZvtVehicleHooks::unregister(this); }
    void showCriticalVehicleMessage(const QString &message) override { messages.append(message); }
    QStringList messages;
};

// A plan of an offline multirotor with home at kHome and waypoints north of it.
struct Plan
{
    Plan()
        : vehicle(new Vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR))
        , controller(new PlanMasterController(vehicle.get()))
    {
        controller->start();
        mission()->setPlannedHomePosition(kHome);
        mission()->settingsItem()->plannedHomePositionAltitude()->setRawValue(0);
    }
    ~Plan() { controller.reset(); }
    MissionController *mission() const { return controller->missionController(); }
    SimpleMissionItem *waypoint(double north, double altitude)
    {
        auto *item = qobject_cast<SimpleMissionItem *>(mission()->insertSimpleMissionItem(kHome.atDistanceAndAzimuth(north, 0), -1));
        item->altitude()->setRawValue(altitude);
        return item;
    }
    bool allHeights() const
    {
        for (QObject *object : mission()->simpleFlightPathSegments()->objectList()) {
            if (qobject_cast<FlightPathSegment *>(object)->amslTerrainHeights().isEmpty()) {
                return false;
            }
        }
        return mission()->simpleFlightPathSegments()->count() > 0;
    }

    std::unique_ptr<Vehicle> vehicle;
    std::unique_ptr<PlanMasterController> controller;
};

double altitudeOf(SimpleMissionItem *item)
{
    return item->altitude()->rawValue().toDouble();
}

} // namespace

class AltitudeCorrectorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productValues();
    void settersCompareRelatively_data();
    void settersCompareRelatively();
    void pluginGivesCorrector();
    void leg_data();
    void leg();
    void ignoredEnds_data();
    void ignoredEnds();
    void smoothing_data();
    void smoothing();
    void legsWaitForTheirHeights();
    void pathBuiltLater();
    void timeLimit();
    void secondCorrectionRefused();

private:
    /// Answers every terrain query of a leg ending at `to` with its profile (flat 0 when none is set); held
    /// queries wait for _release().
    void _installTerrain();
    void _release();
    bool _waitIdle(const MissionAltitudeCorrector &corrector) const
    {
        return QTest::qWaitFor([&corrector]() { return !corrector.running(); }, ZvtTest::scaledMs(10000));
    }

    QList<QPair<QGeoCoordinate, Profile>> _profiles;
    bool _hold = false;
    QList<std::function<void()>> _held;
    std::unique_ptr<CriticalMessages> _critical;
};

void AltitudeCorrectorTest::initTestCase()
{
    _installTerrain();
}

void AltitudeCorrectorTest::init()
{
    _profiles.clear();
    _hold = false;
    _held.clear();
    _critical = std::make_unique<CriticalMessages>();
}

void AltitudeCorrectorTest::cleanup()
{
    _held.clear();
    _critical.reset();
}

void AltitudeCorrectorTest::_installTerrain()
{
    FlightPathSegment::setTerrainPathQueryFactory(
        [this](const QGeoCoordinate & /*from*/, const QGeoCoordinate &to, QObject *context,
               const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            Profile answer = profile(QList<double>(9, 0));
            for (const auto &entry : std::as_const(_profiles)) {
                if (entry.first.distanceTo(to) < 0.01) {
                    answer = entry.second;
                }
            }
            // Owned here too: a held answer that is never sent does not leave its query behind.
            auto *query = new QObject(this);
            const QPointer<QObject> guard(context);
            auto send = [query, guard, answer, callback]() {
                if (guard) {
                    callback(true, answer.distanceBetween, answer.finalDistanceBetween, answer.heights);
                }
                query->deleteLater();
            };
            if (_hold) {
                _held.append(send);
            } else {
                QTimer::singleShot(0, query, send);
            }
            return query;
        });
}

void AltitudeCorrectorTest::_release()
{
    const QList<std::function<void()>> held = std::exchange(_held, {});
    for (const auto &send : held) {
        send();
    }
}

void AltitudeCorrectorTest::productValues()
{
    const MissionAltitudeCorrector corrector;
    QCOMPARE(corrector.altOffset(), 30.0);
    QCOMPARE(corrector.timeout(), 20000);
    QVERIFY(corrector.smoothed());
    QCOMPARE(corrector.smoothMinDiff(), 20.0);
    QVERIFY(!corrector.running());
    QCOMPARE(MissionAltitudeCorrector::endIgnoreDistance, 10.0);
}

void AltitudeCorrectorTest::settersCompareRelatively_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("changed");
    QTest::newRow("equal") << 30.0 << false;
    QTest::newRow("within 1e-12 relative") << 30.0 * (1 + 1e-14) << false;
    QTest::newRow("different") << 30.001 << true;
    // As code may set them: no number, or an endless one, is refused and the old value kept.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << false;
}

void AltitudeCorrectorTest::settersCompareRelatively()
{
    QFETCH(double, value);
    QFETCH(bool, changed);
    MissionAltitudeCorrector corrector;
    corrector.setSmoothMinDiff(30);
    QSignalSpy offset(&corrector, &MissionAltitudeCorrector::altOffsetChanged);
    QSignalSpy minDiff(&corrector, &MissionAltitudeCorrector::smoothMinDiffChanged);
    corrector.setAltOffset(value);
    corrector.setSmoothMinDiff(value);
    QCOMPARE(offset.size(), changed ? 1 : 0);
    QCOMPARE(minDiff.size(), changed ? 1 : 0);
    QCOMPARE(corrector.altOffset(), changed ? value : 30.0);
    QCOMPARE(corrector.smoothMinDiff(), changed ? value : 30.0);
}

void AltitudeCorrectorTest::pluginGivesCorrector()
{
    AltitudeCorrector plugin;
    QCOMPARE(plugin.pluginName(), QStringLiteral("AltitudeCorrector"));
    QVERIFY(!plugin.missionAltitudeCorrector());
    QVERIFY(plugin.initialize());
    QVERIFY(plugin.missionAltitudeCorrector());
    QCOMPARE(plugin.missionAltitudeCorrector()->parent(), &plugin);
}

void AltitudeCorrectorTest::leg_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<double>("raisedFrom");
    QTest::addColumn<double>("raisedTo");
    // 400 m, highest 120 m at 200 m, last 110 m: d1 = 100, d2 = 50, c = 150 is not below 150.
    QTest::newRow("worked leg") << 50.0 << 100.0 << QList<double>{40, 60, 80, 100, 120, 115, 112, 111, 110} << 150.0 << 150.0;
    QTest::newRow("highest at the start") << 50.0 << 100.0 << QList<double>{120, 60, 80, 100, 110, 105, 100, 90, 80}
                                          << 50.0 << 150.0;
    QTest::newRow("no collision") << 50.0 << 100.0 << QList<double>{10, 20, 30, 20, 10, 0, 0, 0, 0} << 50.0 << 100.0;
    // d1 = 130, d2 = 30, k = 130 / 300, c = 130 * 4 / 3 - 100: the end alone climbs by c.
    QTest::newRow("climb to a high end") << 50.0 << 150.0 << QList<double>{0, 0, 0, 0, 0, 0, 150, 120, 100}
                                         << 50.0 << 150.0 + 130.0 * 4 / 3 - 100;
    // Terrain under sea level is the highest point too: the end is raised to 30 m above it.
    QTest::newRow("under sea level") << -380.0 << -380.0 << QList<double>(9, -350) << -380.0 << -320.0;
}

void AltitudeCorrectorTest::leg()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QList<double>, heights);
    QFETCH(double, raisedFrom);
    QFETCH(double, raisedTo);
    Plan plan;
    _profiles.append({kHome.atDistanceAndAzimuth(400, 0), profile(heights)});
    SimpleMissionItem *first = plan.waypoint(0, from);
    SimpleMissionItem *last = plan.waypoint(400, to);
    QTRY_VERIFY_WITH_TIMEOUT(plan.allHeights(), ZvtTest::scaledMs(5000));

    MissionAltitudeCorrector corrector;
    corrector.setSmoothed(false);
    QSignalSpy running(&corrector, &MissionAltitudeCorrector::runningChanged);
    QVERIFY(corrector.correct(plan.controller.get()));
    QVERIFY(_waitIdle(corrector));
    QCOMPARE(running.size(), 2);
    QVERIFY2(qAbs(altitudeOf(first) - raisedFrom) < 1e-6, qPrintable(QString::number(altitudeOf(first))));
    QVERIFY2(qAbs(altitudeOf(last) - raisedTo) < 1e-6, qPrintable(QString::number(altitudeOf(last))));
    QVERIFY(_critical->messages.isEmpty());
}

void AltitudeCorrectorTest::ignoredEnds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("highestDistance");
    QTest::addColumn<double>("last");
    // Samples 5 m apart at the ends: 0, 5, ... with 200 at 5 m and 150 at 395 m.
    QTest::newRow("generic") << int(FlightPathSegment::SegmentTypeGeneric) << false << 200.0 << 5.0 << 100.0;
    QTest::newRow("take-off ignores its first 10 m") << int(FlightPathSegment::SegmentTypeTakeoff) << false << 150.0 << 395.0 << 100.0;
    QTest::newRow("landing ignores its last 10 m") << int(FlightPathSegment::SegmentTypeLand) << false << 200.0 << 5.0 << 0.0;
    QTest::newRow("terrain frame") << int(FlightPathSegment::SegmentTypeTerrainFrame) << true << 0.0 << 0.0 << 0.0;
}

void AltitudeCorrectorTest::ignoredEnds()
{
    QFETCH(int, type);
    QFETCH(bool, refused);
    QFETCH(double, highest);
    QFETCH(double, highestDistance);
    QFETCH(double, last);
    // 81 samples 5 m apart over 400 m.
    QList<double> heights(81, 50);
    heights[1] = 200;
    heights[79] = 150;
    heights[80] = 100;
    _profiles.append({kHome.atDistanceAndAzimuth(400, 0), Profile{5, 5, heights}});
    FlightPathSegment segment(FlightPathSegment::SegmentType(type), kHome, 10, kHome.atDistanceAndAzimuth(400, 0), 10,
                              true, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!segment.amslTerrainHeights().isEmpty(), ZvtTest::scaledMs(5000));
    MissionAltitudeCorrector::TerrainExtremes extremes;
    QCOMPARE(MissionAltitudeCorrector::terrainExtremes(&segment, extremes), !refused);
    if (!refused) {
        QCOMPARE(extremes.highest, highest);
        QCOMPARE(extremes.highestDistance, highestDistance);
        QCOMPARE(extremes.lowest, 50.0);
        QCOMPARE(extremes.last, last);
    }
}

void AltitudeCorrectorTest::smoothing_data()
{
    QTest::addColumn<double>("middle");
    QTest::addColumn<bool>("smoothed");
    QTest::addColumn<double>("result");
    QTest::newRow("valley of 60 m") << 40.0 << true << 100.0;
    QTest::newRow("valley of 10 m") << 90.0 << true << 90.0;
    QTest::newRow("smoothing off") << 40.0 << false << 40.0;
}

void AltitudeCorrectorTest::smoothing()
{
    QFETCH(double, middle);
    QFETCH(bool, smoothed);
    QFETCH(double, result);
    Plan plan;
    SimpleMissionItem *q = plan.waypoint(0, 100);
    SimpleMissionItem *p = plan.waypoint(200, middle);
    SimpleMissionItem *c = plan.waypoint(400, 100);
    QTRY_VERIFY_WITH_TIMEOUT(plan.allHeights(), ZvtTest::scaledMs(5000));
    MissionAltitudeCorrector corrector;
    corrector.setSmoothed(smoothed);
    QVERIFY(corrector.correct(plan.controller.get()));
    QVERIFY(_waitIdle(corrector));
    QCOMPARE(altitudeOf(q), 100.0);
    QVERIFY2(qAbs(altitudeOf(p) - result) < 1e-6, qPrintable(QString::number(altitudeOf(p))));
    QCOMPARE(altitudeOf(c), 100.0);
}

void AltitudeCorrectorTest::legsWaitForTheirHeights()
{
    Plan plan;
    _profiles.append({kHome.atDistanceAndAzimuth(400, 0), profile({40, 60, 80, 100, 120, 115, 112, 111, 110})});
    _profiles.append({kHome.atDistanceAndAzimuth(800, 0), profile({150, 150, 160, 170, 180, 170, 160, 150, 140})});
    _hold = true;
    SimpleMissionItem *first = plan.waypoint(0, 50);
    SimpleMissionItem *second = plan.waypoint(400, 100);
    SimpleMissionItem *third = plan.waypoint(800, 200);
    // The recalculation has run; no leg has its heights.
    QTRY_VERIFY_WITH_TIMEOUT(!_held.isEmpty() && plan.mission()->simpleFlightPathSegments()->count() == 2, ZvtTest::scaledMs(5000));
    QVERIFY(!plan.allHeights());

    MissionAltitudeCorrector corrector;
    corrector.setSmoothed(false);
    QVERIFY(corrector.correct(plan.controller.get()));
    QCoreApplication::processEvents();
    QVERIFY(corrector.running());
    QCOMPARE(altitudeOf(first), 50.0);
    _release();
    QVERIFY(_waitIdle(corrector));
    // Each leg against its own heights, in turn: the first as the worked leg (first +100, second +50); then the
    // second (now 150 m) to the third (200 m) under 180 m at 200 m: d1 = 60, d2 = 10, k = 0.3, c = 0.3 * 400 - 50
    // = 70 is below 60 + 50, so the third alone climbs by 70 and the leg clears the peak by 30 m.
    QCOMPARE(altitudeOf(first), 150.0);
    QCOMPARE(altitudeOf(second), 150.0);
    QVERIFY2(qAbs(altitudeOf(third) - 270.0) < 1e-6, qPrintable(QString::number(altitudeOf(third))));
}

void AltitudeCorrectorTest::pathBuiltLater()
{
    Plan plan;
    QCOMPARE(plan.mission()->simpleFlightPathSegments()->count(), 0);
    MissionAltitudeCorrector corrector;
    corrector.setSmoothed(false);
    QVERIFY(corrector.correct(plan.controller.get()));
    QVERIFY(corrector.running());
    // The path comes with the waypoints; its legs then wait for their heights.
    _profiles.append({kHome.atDistanceAndAzimuth(400, 0), profile({40, 60, 80, 100, 120, 115, 112, 111, 110})});
    SimpleMissionItem *first = plan.waypoint(0, 50);
    SimpleMissionItem *last = plan.waypoint(400, 100);
    QVERIFY(_waitIdle(corrector));
    QCOMPARE(altitudeOf(first), 150.0);
    QCOMPARE(altitudeOf(last), 150.0);
}

void AltitudeCorrectorTest::timeLimit()
{
    Plan plan;
    _profiles.append({kHome.atDistanceAndAzimuth(400, 0), profile({40, 60, 80, 100, 120, 115, 112, 111, 110})});
    SimpleMissionItem *first = plan.waypoint(0, 50);
    SimpleMissionItem *second = plan.waypoint(400, 100);
    QTRY_VERIFY_WITH_TIMEOUT(plan.allHeights(), ZvtTest::scaledMs(5000));
    // A third waypoint whose leg never gets its heights; between the second and it a 60 m valley would be
    // smoothed.
    _hold = true;
    SimpleMissionItem *third = plan.waypoint(800, 100);
    QTRY_VERIFY_WITH_TIMEOUT(!_held.isEmpty(), ZvtTest::scaledMs(5000));

    MissionAltitudeCorrector corrector;
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(corrector.correct(plan.controller.get()));
    QVERIFY(QTest::qWaitFor([&corrector]() { return !corrector.running(); },
                            VehicleTest::protocolDeadline(corrector.timeout())));
    QCOMPARE(_critical->messages,
             QStringList{QStringLiteral("Altitude Correction Timeout, Terrain data may not have been successfully retrieved yet.")});
    // The raises made stay; no smoothing ran.
    QCOMPARE(altitudeOf(first), 150.0);
    QCOMPARE(altitudeOf(second), 150.0);
    QCOMPARE(altitudeOf(third), 100.0);
    // Heights arriving afterwards change nothing.
    _release();
    QCoreApplication::processEvents();
    QCOMPARE(altitudeOf(third), 100.0);
}

void AltitudeCorrectorTest::secondCorrectionRefused()
{
    Plan plan;
    _hold = true;
    (void)plan.waypoint(0, 50);
    (void)plan.waypoint(400, 100);
    QTRY_VERIFY_WITH_TIMEOUT(!_held.isEmpty(), ZvtTest::scaledMs(5000));
    MissionAltitudeCorrector corrector;
    QVERIFY(!corrector.correct(nullptr));
    QVERIFY(corrector.correct(plan.controller.get()));
    QVERIFY(!corrector.correct(plan.controller.get()));
    QVERIFY(corrector.running());
    // The plan going away ends its correction.
    plan.controller.reset();
    QVERIFY(!corrector.running());
}

ZVT_VEHICLE_TEST_MAIN(AltitudeCorrectorTest)
#include "AltitudeCorrectorTest.moc"
