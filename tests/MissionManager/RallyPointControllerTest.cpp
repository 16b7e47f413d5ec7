/*
 * Each test builds its own RallyPlan, which starts a plan controller and reaches the rally
 * controller and its points through it. Calls such as addPoint, removePoint, save and load act on
 * that controller, and the tests then read back the point list, the selected point and the dirty
 * flag. Signal spies are attached just before the steps they count, so their totals depend on the
 * order of those steps. The load tests feed in JSON sections, both fixed rows and mutated input,
 * to check the state left after acceptance or refusal.
 */
#include "AppSettings.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

struct RallyPlan {
    explicit RallyPlan(MAV_TYPE type = MAV_TYPE_QUADROTOR)
        : plan(type)
    {
        plan.controller->setFlyView(false);
        plan.controller->start();
    }
    RallyPointController *rally() const { return plan.controller->rallyPointController(); }
    // Looks the index up in the live list at each call, so the same index can mean another point
    // after a removal.
    RallyPoint *point(int i) const { return rally()->points()->value<RallyPoint *>(i); }

    TestPlan plan;
};

QJsonObject parse(const char *text)
{
    // Text that does not parse gives a null document, whose object() is an empty object rather
    // than an error.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// The rally point section without a vehicle: adding and removing points, the selected point, the dirty flag
// and the "rallyPoints" section of a plan file.
class RallyPointControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to fill the table for the slot of the same name, which
    // then runs once per row.
    void addPointAltitudes_data();
    void addPointAltitudes();
    void removeSelectsNeighbour();
    void editsMarkDirty();
    void saveAndLoad();
    void loadRefusals_data();
    void loadRefusals();
    void badSections();
};

void RallyPointControllerTest::addPointAltitudes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("firstAltitude");
    QTest::newRow("multirotor") << int(MAV_TYPE_QUADROTOR) << 73.0;
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << 73.0;
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << 73.0;
}

void RallyPointControllerTest::addPointAltitudes()
{
    QFETCH(int, type);
    QFETCH(double, firstAltitude);
    Fact *defaultAltitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude();
    // The setting is shared through the SettingsManager singleton, so its value is kept here and
    // put back at the end.
    const QVariant saved = defaultAltitude->rawValue();
    defaultAltitude->setRawValue(73.0);

    RallyPlan plan{MAV_TYPE(type)};
    RallyPointController *rally = plan.rally();
    QSignalSpy contains(rally, &PlanElementController::containsItemsChanged);
    QSignalSpy current(rally, &RallyPointController::currentRallyPointChanged);
    QVERIFY(!rally->containsItems());

    // The coordinate carries 999 but the point must come out at 73, which shows that the first
    // point takes its altitude from the setting.
    rally->addPoint(QGeoCoordinate(47.0, 8.0, 999));
    QCOMPARE(plan.point(0)->coordinate().altitude(), firstAltitude);
    QCOMPARE(plan.point(0)->coordinate().latitude(), 47.0);
    QCOMPARE(rally->currentRallyPoint(), plan.point(0));
    QVERIFY(rally->dirty());
    QVERIFY(rally->containsItems());
    // Read before the second point is added: going from empty to one point signals once, with true
    // as the argument.
    QCOMPARE(contains.count(), 1);
    QCOMPARE(contains.first().first().toBool(), true);

    // Later points take the last point's altitude, whatever the coordinate carried.
    plan.point(0)->setCoordinate(QGeoCoordinate(47.0, 8.0, 35));
    rally->addPoint(QGeoCoordinate(47.1, 8.1, 5));
    QCOMPARE(plan.point(1)->coordinate().altitude(), 35.0);
    QCOMPARE(rally->currentRallyPoint(), plan.point(1));
    // One selection change for each of the two addPoint calls; moving the first point in between
    // adds none.
    QCOMPARE(current.count(), 2);
    defaultAltitude->setRawValue(saved);
}

void RallyPointControllerTest::removeSelectsNeighbour()
{
    RallyPlan plan;
    RallyPointController *rally = plan.rally();
    for (int i = 0; i < 4; i++) {
        rally->addPoint(QGeoCoordinate(47.0 + i * 0.01, 8.0));
    }
    // The pointers are taken before the first removal, because indexes shift afterwards.
    RallyPoint *a = plan.point(0);
    RallyPoint *b = plan.point(1);
    RallyPoint *c = plan.point(2);
    RallyPoint *d = plan.point(3);

    // Removing index 1 from a, b, c, d leaves a, c, d, and the point that moved into index 1, c,
    // is selected.
    rally->removePoint(b);
    QCOMPARE(rally->points()->count(), 3);
    QCOMPARE(rally->currentRallyPoint(), c);
    // d was last, so nothing moves into its place and the selection falls back to the new last
    // point, c.
    rally->removePoint(d);
    QCOMPARE(rally->currentRallyPoint(), c);
    // An object that is not in the list selects the last point and removes nothing.
    rally->setCurrentRallyPoint(a);
    // The selection was just set to a, so finding c afterwards proves that this call moved it.
    rally->removePoint(this);
    QCOMPARE(rally->points()->count(), 2);
    QCOMPARE(rally->currentRallyPoint(), c);
    rally->removePoint(a);
    rally->removePoint(c);
    QCOMPARE(rally->currentRallyPoint(), nullptr);
    QVERIFY(!rally->containsItems());
}

void RallyPointControllerTest::editsMarkDirty()
{
    RallyPlan plan;
    RallyPointController *rally = plan.rally();
    rally->addPoint(QGeoCoordinate(47.0, 8.0));
    rally->addPoint(QGeoCoordinate(47.1, 8.0));
    // Cleared before the spy exists, so this change is not counted below.
    rally->setDirty(false);
    QSignalSpy dirty(rally, &PlanElementController::dirtyChanged);

    // Moving a point.
    plan.point(0)->setCoordinate(QGeoCoordinate(47.05, 8.05, 0));
    QVERIFY(rally->dirty());
    rally->setDirty(false);
    // Editing its altitude fact.
    auto *altitude = plan.point(0)->textFieldFacts().at(2).value<Fact *>();
    // value<Fact *>() gives null if the entry holds another type, so this check must come before
    // the pointer is used.
    QVERIFY(altitude);
    altitude->setRawValue(42.0);
    QVERIFY(rally->dirty());
    QCOMPARE(plan.point(0)->coordinate().altitude(), 42.0);
    rally->setDirty(false);
    // Removing one.
    rally->removePoint(plan.point(1));
    QVERIFY(rally->dirty());
    // Three edits set the flag and two resets between them clear it: true, false, true, false,
    // true.
    QCOMPARE(dirty.count(), 5);
    // The plan as a whole follows.
    QVERIFY(plan.plan.controller->dirty());

    // Cleared again so that the flag left by the earlier removal cannot satisfy the check after
    // removeAll.
    rally->setDirty(false);
    rally->removeAll();
    QVERIFY(rally->dirty());
    QCOMPARE(rally->currentRallyPoint(), nullptr);
}

void RallyPointControllerTest::saveAndLoad()
{
    RallyPlan plan;
    RallyPointController *rally = plan.rally();
    rally->addPoint(QGeoCoordinate(47.0, 8.0));
    // Later points copy the last point's altitude, so 30 set here is also what the next two points
    // get and save.
    plan.point(0)->setCoordinate(QGeoCoordinate(47.0, 8.0, 30));
    rally->addPoint(QGeoCoordinate(47.1, 8.1));
    rally->addPoint(QGeoCoordinate(47.2, 8.2));

    QJsonObject json;
    rally->save(json);
    QCOMPARE(json[QStringLiteral("version")].toInt(), 2);
    const QJsonArray points = json[QStringLiteral("points")].toArray();
    QCOMPARE(points.count(), 3);
    for (const QJsonValue &point : points) {
        QCOMPARE(point.toArray().count(), 3);
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(points[2].toArray(), (QJsonArray{47.2, 8.2, 30}));

    RallyPlan other;
    QSignalSpy current(other.rally(), &RallyPointController::currentRallyPointChanged);
    QString error;
    QVERIFY(other.rally()->load(json, error));
    QVERIFY(error.isEmpty());
    QCOMPARE(other.rally()->points()->count(), 3);
    QCOMPARE(other.point(1)->coordinate(), QGeoCoordinate(47.1, 8.1, 30));
    // Loading selects the first point, whereas addPoint selects the one just added. Three loaded
    // points still give a single selection signal.
    QCOMPARE(other.rally()->currentRallyPoint(), other.point(0));
    QVERIFY(!other.rally()->dirty());
    QVERIFY(other.rally()->containsItems());
    QCOMPARE(current.count(), 1);

    // An empty section saves an empty point list.
    RallyPlan empty;
    QJsonObject emptyJson;
    empty.rally()->save(emptyJson);
    QCOMPARE(emptyJson, parse(R"({"version":2,"points":[]})"));
}

void RallyPointControllerTest::loadRefusals_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("success");
    // Holds the expected start of the message, not necessarily all of it.
    QTest::addColumn<QString>("error");
    // The load succeeds, yet the point in the section is dropped and the list ends up empty.
    QTest::newRow("version 1 loads empty") << QByteArray(R"({"version":1,"points":[[47,8,10]]})") << true << QString();
    QTest::newRow("no version") << QByteArray(R"({"points":[[47,8,10]]})") << false
                                << QStringLiteral("The following required keys are missing: version");
    QTest::newRow("version 3") << QByteArray(R"({"version":3,"points":[]})") << false
                               << QStringLiteral("Rally Points supports version 2");
    // The first point is valid and the second is not, so this row shows that a refusal keeps no
    // part of the section.
    QTest::newRow("two-number point") << QByteArray(R"({"version":2,"points":[[47,8,10],[47.1,8.1]]})") << false
                                      << QStringLiteral("Rally: ");
    QTest::newRow("points not an array") << QByteArray(R"({"version":2,"points":{}})") << false
                                         << QStringLiteral("Incorrect value type - key:type:expected points:Object:Array");
}

void RallyPointControllerTest::loadRefusals()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, success);
    QFETCH(QString, error);

    RallyPlan plan;
    // Gives the load something to clear; without it the zero count below would prove nothing.
    plan.rally()->addPoint(QGeoCoordinate(46.0, 7.0));
    QString message;
    QCOMPARE(plan.rally()->load(QJsonDocument::fromJson(section).object(), message), success);
    QVERIFY2(message.startsWith(error), qPrintable(message));
    // An empty expected prefix matches any message, so this is what makes a successful load stay
    // silent and a refused one explain itself.
    QCOMPARE(message.isEmpty(), success);
    // Every load starts from an empty, dirty section.
    QCOMPARE(plan.rally()->points()->count(), 0);
    QVERIFY(plan.rally()->dirty());
    QCOMPARE(plan.rally()->currentRallyPoint(), nullptr);
}

void RallyPointControllerTest::badSections()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("rally-section"));
    RallyPlan plan;
    const QString failure = runner.runMutations(
        QByteArray(R"({"version":2,"points":[[47.1,8.2,30],[47.2,8.3,null],[-33.5,151.2,12.5]]})"), 1500, 0x4a11u,
        [&plan](const QByteArray &input, bool &accepted) -> QString {
            // Declared per input, so a message from an earlier refusal cannot hide a missing one.
            QString error;
            accepted = plan.rally()->load(QJsonDocument::fromJson(input).object(), error);
            const int count = plan.rally()->points()->count();
            if (!accepted) {
                if (error.isEmpty()) {
                    return QStringLiteral("refused without a message");
                }
                if (count != 0 || plan.rally()->currentRallyPoint()) {
                    return QStringLiteral("a refused section left points behind");
                }
            } else if ((count == 0) != (plan.rally()->currentRallyPoint() == nullptr)) {
                // An accepted section may hold no points, but then nothing may be selected; with
                // one or more points, something must be.
                return QStringLiteral("the selected point does not match the list");
            }
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

ZVT_VEHICLE_TEST_MAIN(RallyPointControllerTest)
#include "RallyPointControllerTest.moc"
