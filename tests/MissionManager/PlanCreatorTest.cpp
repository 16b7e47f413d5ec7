/*
 * Starts plan controllers in plan view or fly view mode and checks which PlanCreator objects they
 * offer and what a plan holds after createPlan(). Most cases take the vehicle from a TestPlan;
 * followsOfflineVehicleType() gives none, so that the offline editing setting decides. The mode is
 * set before start() in each case, because start() is what builds the list. names() and
 * creatorNamed() read that list, which stays null until then.
 */
#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "GeoFenceController.h"
#include "MissionController.h"
#include "PlanCreator.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "RallyPointController.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Fact.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The plan templates of a plan view: which are offered for which vehicle, and the plans they make.
class PlanCreatorTest : public QObject
{
    Q_OBJECT

private slots:
    void offeredForVehicle_data();
    void offeredForVehicle();
    void followsOfflineVehicleType();
    void flyViewOffersNone();
    void emptyPlanClearsAllSections();
    void patternTemplates_data();
    void patternTemplates();

private:
    static QStringList names(QmlObjectListModel *creators);
    static PlanCreator *creatorNamed(PlanMasterController *controller, const QString &name);
};

// Keeps the list's order, so a comparison also checks the order on offer. A null list gives the
// same empty result as an empty one, so cases that care about the difference test the pointer
// itself.
QStringList PlanCreatorTest::names(QmlObjectListModel *creators)
{
    QStringList result;
    for (int i = 0; creators && i < creators->count(); i++) {
        result << creators->value<PlanCreator *>(i)->name();
    }
    return result;
}

// Returns the first exact match, or null when the list is null or holds no such name. The
// controller stays the owner of what is returned.
PlanCreator *PlanCreatorTest::creatorNamed(PlanMasterController *controller, const QString &name)
{
    QmlObjectListModel *creators = controller->planCreators();
    for (int i = 0; creators && i < creators->count(); i++) {
        if (creators->value<PlanCreator *>(i)->name() == name) {
            return creators->value<PlanCreator *>(i);
        }
    }
    return nullptr;
}

void PlanCreatorTest::offeredForVehicle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expected");
    const QStringList three{"Empty Plan", "Survey", "Corridor Scan"};
    // The sum makes a new list of four names and leaves the shared three unchanged for the fixed
    // wing row.
    QTest::newRow("multirotor") << int(MAV_TYPE_QUADROTOR) << (three + QStringList{"Structure Scan"});
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << (three + QStringList{"Structure Scan"});
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << three;
}

void PlanCreatorTest::offeredForVehicle()
{
    QFETCH(int, type);
    QFETCH(QStringList, expected);
    // The braces matter: with parentheses this line would declare a function taking a MAV_TYPE
    // called type.
    TestPlan plan{MAV_TYPE(type)};
    plan.controller->setFlyView(false);
    // The spy is attached before start(), or the one signal of the list's creation would be
    // missed.
    QSignalSpy created(plan.controller.get(), &PlanMasterController::planCreatorsChanged);
    QVERIFY(!plan.controller->planCreators());
    plan.controller->start();
    QCOMPARE(names(plan.controller->planCreators()), expected);
    QCOMPARE(created.count(), 1);

    // Each picture is in the resources; a second start keeps the list.
    QmlObjectListModel *creators = plan.controller->planCreators();
    for (int i = 0; i < creators->count(); i++) {
        const QString image = creators->value<PlanCreator *>(i)->imageResource();
        QVERIFY2(image.startsWith(QLatin1String("/qmlimages/PlanCreator/")), qPrintable(image));
        // A leading colon turns the path that QML uses into the resource path that QFile
        // understands.
        QVERIFY2(QFile::exists(QLatin1Char(':') + image), qPrintable(image));
        QCOMPARE(creators->value<PlanCreator *>(i)->parent(), plan.controller.get());
    }
    plan.controller->start();
    // The same pointer shows that the list object was kept, and the names show that it was not
    // filled twice, which would give eight entries instead of four for a multirotor.
    QCOMPARE(plan.controller->planCreators(), creators);
    QCOMPARE(names(creators), expected);
}

void PlanCreatorTest::followsOfflineVehicleType()
{
    Fact *vehicleClass = SettingsManager::instance()->appSettings()->offlineEditingVehicleClass();
    // The setting belongs to the shared SettingsManager, so its value is kept here and put back at
    // the end.
    const QVariant saved = vehicleClass->rawValue();
    vehicleClass->setRawValue(int(MAV_TYPE_FIXED_WING));
    PlanMasterController controller;
    controller.setFlyView(false);
    controller.start();
    QVERIFY(controller.managerVehicle()->fixedWing());
    QCOMPARE(controller.planCreators()->count(), 3);

    // No second start() follows: the change of the setting alone must update the list, and before
    // setRawValue() returns, as no event loop runs in between.
    vehicleClass->setRawValue(int(MAV_TYPE_QUADROTOR));
    // value(3) gives an empty string when the list is too short, so the comparison fails instead
    // of reading past the end.
    QCOMPARE(names(controller.planCreators()).value(3), QStringLiteral("Structure Scan"));
    QCOMPARE(controller.planCreators()->count(), 4);
    vehicleClass->setRawValue(int(MAV_TYPE_FIXED_WING));
    QCOMPARE(controller.planCreators()->count(), 3);
    vehicleClass->setRawValue(saved);
}

void PlanCreatorTest::flyViewOffersNone()
{
    // The default quadrotor is offered four templates in a plan view, so a null list here comes
    // from the fly view mode alone.
    TestPlan plan;
    plan.controller->setFlyView(true);
    plan.controller->start();
    QVERIFY(!plan.controller->planCreators());
}

void PlanCreatorTest::emptyPlanClearsAllSections()
{
    TestPlan plan;
    plan.controller->setFlyView(false);
    plan.controller->start();
    MissionController *mission = plan.controller->missionController();
    mission->insertSimpleMissionItem(QGeoCoordinate(47.0, 8.0), -1);
    mission->insertSimpleMissionItem(QGeoCoordinate(47.001, 8.0), -1);
    plan.controller->geoFenceController()->addInclusionPolygon(QGeoCoordinate(47.01, 7.99), QGeoCoordinate(46.99, 8.01));
    plan.controller->rallyPointController()->addPoint(QGeoCoordinate(47.002, 8.002));
    // Each section must hold something first, or finding it empty later would prove nothing.
    QVERIFY(mission->containsItems());
    QVERIFY(plan.controller->geoFenceController()->containsItems());
    QVERIFY(plan.controller->rallyPointController()->containsItems());

    PlanCreator *empty = creatorNamed(plan.controller.get(), QStringLiteral("Empty Plan"));
    QVERIFY(empty);
    // Called by name through the meta-object system, as QML does; the result is false when
    // createPlan is not invokable with a QGeoCoordinate.
    QVERIFY(QMetaObject::invokeMethod(empty, "createPlan", Q_ARG(QGeoCoordinate, QGeoCoordinate(10, 10))));
    // The one remaining visual item is the settings item, which containsItems() does not count.
    QCOMPARE(mission->visualItems()->count(), 1);
    QVERIFY(!mission->containsItems());
    QVERIFY(!plan.controller->geoFenceController()->containsItems());
    QVERIFY(!plan.controller->rallyPointController()->containsItems());
    QVERIFY(!plan.controller->containsItems());
}

void PlanCreatorTest::patternTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wizard");
    QTest::newRow("survey") << "Survey" << false;
    QTest::newRow("corridor scan") << "Corridor Scan" << false;
    QTest::newRow("structure scan") << "Structure Scan" << true;
}

void PlanCreatorTest::patternTemplates()
{
    QFETCH(QString, name);
    QFETCH(bool, wizard);
    TestPlan plan;
    plan.controller->setFlyView(false);
    plan.controller->start();
    MissionController *mission = plan.controller->missionController();
    // The old waypoint and rally point show that a template replaces the plan: a waypoint left
    // behind would upset the item count and positions checked below.
    mission->insertSimpleMissionItem(QGeoCoordinate(10.0, 10.0), -1);
    plan.controller->rallyPointController()->addPoint(QGeoCoordinate(10.002, 10.002));

    PlanCreator *creator = creatorNamed(plan.controller.get(), name);
    QVERIFY(creator);
    const QGeoCoordinate centre(47.3, 8.5);
    creator->createPlan(centre);
    QVERIFY(!plan.controller->rallyPointController()->containsItems());

    // Settings, takeoff, [pattern], land; the pattern only where this build has it.
    QmlObjectListModel *items = mission->visualItems();
    const bool havePattern = items->count() == 4;
    QVERIFY2(havePattern || items->count() == 3, qPrintable(QString::number(items->count())));
    // Index 0 is the settings item, so the takeoff is at 1 and a pattern at 2. The landing item is
    // last, at 3 with a pattern and at 2 without.
    auto *takeoff = items->value<TakeoffMissionItem *>(1);
    QVERIFY(takeoff);
    QCOMPARE(mission->currentPlanViewSeqNum(), takeoff->sequenceNumber());
    QVERIFY(takeoff->isCurrentItem());
    auto *land = items->value<SimpleMissionItem *>(items->count() - 1);
    QVERIFY(land);
    QVERIFY(!land->isCurrentItem());
    if (havePattern) {
        auto *pattern = items->value<ComplexMissionItem *>(2);
        QVERIFY(pattern);
        QCOMPARE(pattern->patternName(), name);
        QVERIFY(!pattern->isCurrentItem());
        // Only a true value is checked; for the other patterns the wizard mode is left open.
        if (wizard) {
            QVERIFY(pattern->wizardMode());
        }
    } else {
        qInfo().noquote() << name << "is not built here: the template holds takeoff and land only";
    }
}

ZVT_VEHICLE_TEST_MAIN(PlanCreatorTest)
#include "PlanCreatorTest.moc"
