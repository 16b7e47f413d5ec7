// The edition's plan view in a real window against a simulated vehicle: items are planned with the tool strip and
// map clicks, an incomplete plan or a no-fly answer keeps the plan off the wire, a complete one is uploaded, the
// quick-deletion box stops the confirmations, the KML export wants an item and the toolbar asks for an upload
// while the plan differs.
#include "LinkManager.h"
#include "MissionController.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VisualMissionItem.h"
#include "ZvtMapPolygon.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// The no-fly-zone manager the view asks before an upload.
class FakeNoFlyZone : public QObject
{
    Q_OBJECT

public:
    bool inZone = false;
    QObject *planViewController = nullptr;
    int asked = 0;

    QList<QObject *> askedAbout;

    Q_INVOKABLE bool isInNoFlyZone()
    {
        asked++;
        askedAbout.append(planViewController);
        return inZone;
    }
    Q_INVOKABLE void setPlanMasterControllerPlanView(QObject *controller) { planViewController = controller; }
};

class PlanViewScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void kmlExportWantsAnItem();
    void takeoffAndWaypointsByMapClicks();
    void incompletePlanIsNotUploaded();
    void noFlyZoneKeepsPlanOffTheWire();
    void completePlanIsUploaded();
    void flyingMissionIsNotReplaced();
    void deletionConfirmsTheItemAsked();
    void quickDeletionSkipsConfirmations();
    void surveyAreaFromShapeTools();
    void switchReminderWaitsUntilShown();
    void closeWithUnsavedPlanAsks();
    void closeAfterAutosaveAsksNothingOfThePlan();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    QQuickItem *_planView() const { return find(_window(), QStringLiteral("planView")); }
    PlanMasterController *_controller() const
    {
        return _planView() ? _planView()->property("planMasterController").value<PlanMasterController *>() : nullptr;
    }
    MissionController *_mission() const { return _controller()->missionController(); }
    QStringList _messages() const { return _planView()->property("shownMessages").toStringList(); }
    QString _text(const QString &name) const
    {
        QQuickItem *item = find(_window(), name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    /// Accepts (or rejects) the open plan prompt, ticking its check box first when asked to.
    bool _answerPrompt(bool accept, bool tick = false);
    bool _clickMap(double fx, double fy);
    void _closeMessage();
    int _missionCounts() const { return int(_sim.received(QStringLiteral("MISSION_COUNT")).size()); }

    FakeNoFlyZone _noFlyZone;
    QTemporaryDir _files;
    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

bool PlanViewScreenTest::_answerPrompt(bool accept, bool tick)
{
    QQuickItem *button = nullptr;
    if (!QTest::qWaitFor([&]() { return (button = findVisible(_window(), accept ? "planPromptAccept" : "planPromptReject")); }, 5000)) {
        return false;
    }
    if (tick && !click(_window(), findVisible(_window(), QStringLiteral("planPromptCheck")))) {
        return false;
    }
    QTest::qWait(200);
    return click(_window(), button) && QTest::qWaitFor([this]() { return !findVisible(_window(), "planPromptAccept"); }, 5000);
}

bool PlanViewScreenTest::_clickMap(double fx, double fy)
{
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    if (!map) {
        return false;
    }
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(map, fx, fy));
    QTest::qWait(300);
    return true;
}

void PlanViewScreenTest::_closeMessage()
{
    QObject *dialog = _planView()->findChild<QObject *>(QStringLiteral("planMessageDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void PlanViewScreenTest::initTestCase()
{
    qmlRegisterSingletonInstance("Zavolta", 1, 0, "NoFlyZone", &_noFlyZone);
    QVERIFY(startStation());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
    QTRY_VERIFY(_planView() && _planView()->isVisible());
    QVERIFY(_controller());
    QCOMPARE(_noFlyZone.planViewController, _controller());
    // A plan without items opens the file panel.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));
    // The mission start's label fits beside its editor.
    QQuickItem *label = nullptr;
    QTRY_VERIFY((label = findVisible(_window(), QStringLiteral("plannedHomeAltitudeLabel"))));
    QVERIFY2(label->property("contentWidth").toReal() <= label->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(label->property("contentWidth").toReal()).arg(label->width())));
}

void PlanViewScreenTest::kmlExportWantsAnItem()
{
    QCOMPARE(_mission()->visualItems()->count(), 1);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planSaveAsKml"))));
    QTRY_VERIFY(_messages().contains(QStringLiteral("KML: You need at least one item to create a KML.")));
    _closeMessage();
    QVERIFY(!_planView()->findChild<QObject *>(QStringLiteral("planKmlDialog"))->property("visible").toBool());
    // The panel closes from its tool button.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planFilePanel")));
}

void PlanViewScreenTest::takeoffAndWaypointsByMapClicks()
{
    // A multirotor plan starts with its takeoff; waypoints wait until it exists.
    QQuickItem *add = findVisible(_window(), QStringLiteral("toolAdd"));
    QVERIFY(add);
    QVERIFY(!add->isEnabled());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolTakeoff"))));
    QTRY_COMPARE(_mission()->visualItems()->count(), 2);
    QTRY_VERIFY(add->isEnabled());
    // Without a checked "Waypoint" a click adds nothing; with it every click adds one.
    QVERIFY(_clickMap(0.4, 0.4));
    QCOMPARE(_mission()->visualItems()->count(), 2);
    QVERIFY(click(_window(), add));
    QTRY_VERIFY(add->property("checked").toBool());
    QVERIFY(_clickMap(0.45, 0.5));
    QVERIFY(_clickMap(0.5, 0.6));
    QTRY_COMPARE(_mission()->visualItems()->count(), 4);
    auto *second = _mission()->visualItems()->value<VisualMissionItem *>(3);
    QVERIFY(second->coordinate().isValid());
    // Map clicks are rounded to 8 decimals.
    QCOMPARE(second->coordinate().latitude(), std::round(second->coordinate().latitude() * 1e8) / 1e8);
    QVERIFY(click(_window(), add));
    QTRY_VERIFY(!add->property("checked").toBool());
}

void PlanViewScreenTest::incompletePlanIsNotUploaded()
{
    // Its airframe set and sticks mapped: the set-up summary would report them missing in a message dialog.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--with", "mission", "--param", "SYS_AUTOSTART=4001:INT32",
                                                    "--param", "SYS_AUTOCONFIG=0:INT32", "--param", "RC_MAP_ROLL=1:INT32",
                                                    "--param", "RC_MAP_PITCH=2:INT32", "--param", "RC_MAP_YAW=4:INT32",
                                                    "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->isInitialConnectComplete(), 30000);
    QTest::qWait(1000);
    (void)dismissMessages(_window());
    // The offline plan is not the vehicle's: the view asks what to do with it.
    QVERIFY(_answerPrompt(false));
    // The vehicle's plan replaces the offline one: plan again, with the takeoff left waiting for its position.
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->offline(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), 15000);
    _controller()->removeAll();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolTakeoff"))));
    QTRY_COMPARE(_mission()->visualItems()->count(), 2);
    QCOMPARE(_mission()->readyForSaveState(), int(VisualMissionItem::NotReadyForSaveData));

    // The toolbar asks for an upload while the plan differs from the vehicle's.
    QQuickItem *upload = nullptr;
    QTRY_VERIFY((upload = findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QTRY_COMPARE(upload->property("text").toString(), QStringLiteral("Upload Required"));
    const int before = _missionCounts();
    QVERIFY(click(_window(), upload));
    QTRY_VERIFY(_messages().contains(
        QStringLiteral("Unable to Upload: Plan has incomplete items. Complete all items and Upload again.")));
    _closeMessage();
    QTest::qWait(1000);
    QCOMPARE(_missionCounts(), before);
}

void PlanViewScreenTest::noFlyZoneKeepsPlanOffTheWire()
{
    // The vehicle's position becomes the launch position: the plan is complete.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("takeoffLaunchAtCentre"))));
    QTRY_COMPARE(_mission()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    _noFlyZone.inZone = true;
    const int asked = _noFlyZone.asked;
    const int before = _missionCounts();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QTRY_VERIFY(_messages().contains(QStringLiteral(
        "Waypoints Upload: The flight route includes a no-fly zone; uploading is prohibited. Please exit the no-fly zone and replan the route.")));
    QCOMPARE(_noFlyZone.asked, asked + 1);
    _closeMessage();

    // A plan of the library goes through the same question, about its own route, and is dropped.
    const QString file = QDir(_files.path()).filePath(QStringLiteral("library.plan"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(_controller()->buildPlanJson().toJson());
    }
    const int shown = int(_messages().count());
    QVERIFY(QMetaObject::invokeMethod(_planView(), "uploadPlanFile", Q_ARG(QVariant, _vehicle()->id()),
                                      Q_ARG(QVariant, file)));
    QTRY_COMPARE(int(_messages().count()), shown + 1);
    QVERIFY(_messages().last().startsWith(QStringLiteral("Waypoints Upload: The flight route includes a no-fly zone")));
    QCOMPARE(_noFlyZone.asked, asked + 2);
    QVERIFY(_noFlyZone.askedAbout.last() != _controller());
    QVERIFY(qobject_cast<PlanMasterController *>(_noFlyZone.askedAbout.last()));
    QCOMPARE(_noFlyZone.planViewController, _controller());
    QTRY_VERIFY(_controller()->findChildren<PlanMasterController *>().isEmpty());
    _closeMessage();
    QTest::qWait(1000);
    QCOMPARE(_missionCounts(), before);
}

void PlanViewScreenTest::completePlanIsUploaded()
{
    _noFlyZone.inZone = false;
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QVERIFY(_sim.waitForMessage(QStringLiteral("MISSION_ITEM_INT"), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->dirty(), 5000);
    QTRY_COMPARE(findVisible(_window(), QStringLiteral("planToolbarUpload"))->property("text").toString(),
                 QStringLiteral("Upload"));
}

void PlanViewScreenTest::flyingMissionIsNotReplaced()
{
    // The vehicle flies its mission: an edited plan is not sent over it, from the toolbar or from the library.
    constexpr int px4Mission = (4 << 16) | (4 << 24);
    constexpr int px4Manual = 1 << 16;
    QVERIFY(_sim.setState({{"armed", true}, {"customMode", px4Mission}}));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->armed() && _vehicle()->flightMode() == _vehicle()->missionFlightMode(),
                             ZvtTest::scaledMs(10000));
    (void)dismissMessages(_window());
    const QGeoCoordinate at = _vehicle()->coordinate();
    const int count = int(_mission()->visualItems()->count());
    _mission()->insertSimpleMissionItem(QGeoCoordinate(at.latitude() + 0.002, at.longitude()), -1);
    QTRY_VERIFY(_controller()->dirty());
    const int before = _missionCounts();
    const QString refusal = QStringLiteral("Send To Vehicle: Current mission must be paused prior to uploading a new Plan");
    const int shown = int(_messages().count(refusal));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QTRY_COMPARE(int(_messages().count(refusal)), shown + 1);
    _closeMessage();

    const QString file = QDir(_files.path()).filePath(QStringLiteral("flying.plan"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(_controller()->buildPlanJson().toJson());
    }
    QVERIFY(QMetaObject::invokeMethod(_planView(), "uploadPlanFile", Q_ARG(QVariant, _vehicle()->id()), Q_ARG(QVariant, file)));
    QTRY_COMPARE(int(_messages().count(refusal)), shown + 2);
    _closeMessage();
    QTRY_VERIFY(_controller()->findChildren<PlanMasterController *>().isEmpty());
    QVERIFY(VehicleTest::syncSimVehicle(_sim, _config->link()) >= 0);
    QCOMPARE(_missionCounts(), before);
    QVERIFY(_controller()->dirty());

    // Landed again, the plan goes (without the added waypoint: the later cases count the items).
    _mission()->removeVisualItem(count);
    QVERIFY(_sim.setState({{"armed", false}, {"customMode", px4Manual}}));
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle()->armed() && _vehicle()->flightMode() != _vehicle()->missionFlightMode(),
                             ZvtTest::scaledMs(10000));
    (void)dismissMessages(_window());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QTRY_VERIFY_WITH_TIMEOUT(_missionCounts() > before, ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), ZvtTest::scaledMs(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->dirty(), ZvtTest::scaledMs(5000));
}

void PlanViewScreenTest::deletionConfirmsTheItemAsked()
{
    const int count = int(_mission()->visualItems()->count());
    for (int i = 0; i < 3; i++) {
        _mission()->insertSimpleMissionItem(QGeoCoordinate(_vehicle()->coordinate().latitude() + 0.001 * (i + 1),
                                                           _vehicle()->coordinate().longitude()), -1);
    }
    QTRY_COMPARE(int(_mission()->visualItems()->count()), count + 3);
    QPointer<QObject> asked = _mission()->visualItems()->get(count + 1);
    QObject *last = _mission()->visualItems()->get(count + 2);
    QQuickItem *deleteButton = nullptr;
    QTRY_VERIFY((deleteButton = findVisible(_window(), QStringLiteral("planItemDelete_%1").arg(count + 1))));
    QVERIFY(click(_window(), deleteButton));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planPromptAccept")));
    // The list changes while the question is open (a download, an edit elsewhere).
    _mission()->removeVisualItem(count);
    QVERIFY(_answerPrompt(true));
    // The item asked about goes, wherever it stands now; the one after it stays.
    QTRY_VERIFY(!asked);
    QCOMPARE(int(_mission()->visualItems()->count()), count + 1);
    QCOMPARE(_mission()->visualItems()->indexOf(last), count);
    _mission()->removeVisualItem(count);
    QTRY_COMPARE(int(_mission()->visualItems()->count()), count);
}

void PlanViewScreenTest::quickDeletionSkipsConfirmations()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));
    for (double fx : {0.40, 0.45, 0.55}) {
        QVERIFY(_clickMap(fx, 0.35));
    }
    QTRY_COMPARE(_mission()->visualItems()->count(), 5);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));

    // Declined: the item stays. Confirmed without the box: asked again next time.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planItemDelete_4"))));
    QVERIFY(_answerPrompt(false));
    QCOMPARE(_mission()->visualItems()->count(), 5);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planItemDelete_4"))));
    QVERIFY(_answerPrompt(true));
    QTRY_COMPARE(_mission()->visualItems()->count(), 4);

    // With the box ticked the next deletions within 3 minutes go at once.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planItemDelete_3"))));
    QVERIFY(_answerPrompt(true, true));
    QTRY_COMPARE(_mission()->visualItems()->count(), 3);
    const double until = _planView()->property("quickDeletionUntil").toDouble();
    QVERIFY(until - QDateTime::currentMSecsSinceEpoch() > 170000);
    QVERIFY(until - QDateTime::currentMSecsSinceEpoch() <= 180000);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planItemDelete_2"))));
    QTRY_COMPARE(_mission()->visualItems()->count(), 2);
    QVERIFY(!findVisible(_window(), QStringLiteral("planPromptAccept")));
}

void PlanViewScreenTest::surveyAreaFromShapeTools()
{
    // A new survey has no area yet: the shape tools offer a starting polygon around the free map's centre.
    auto *map = find(_window(), QStringLiteral("planMap"));
    QVERIFY(map);
    QVERIFY(map->setProperty("center", QVariant::fromValue(_vehicle()->coordinate())));
    QVERIFY(map->setProperty("zoomLevel", 16.0));
    const int before = _mission()->visualItems()->count();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolPattern"))));
    QQuickItem *surveyEntry = nullptr;
    QTRY_VERIFY((surveyEntry = findVisible(_window(), QStringLiteral("patternMenu_0"))));
    QCOMPARE(surveyEntry->property("text").toString(), QStringLiteral("Survey"));
    QVERIFY(click(_window(), surveyEntry));
    QTRY_COMPARE(_mission()->visualItems()->count(), before + 1);
    auto *survey = _mission()->visualItems()->value<VisualMissionItem *>(before);
    // The camera mode the survey adds to the start is listed with its number: the list counts on from it.
    QQuickItem *cameraMode = nullptr;
    QTRY_VERIFY((cameraMode = findVisible(_window(), QStringLiteral("planStartCommand_0"))));
    QCOMPARE(cameraMode->property("text").toString(), QStringLiteral("1 Set camera modes: Survey"));
    QCOMPARE(_mission()->visualItems()->value<VisualMissionItem *>(1)->sequenceNumber(), 2);
    QVERIFY(_text(QStringLiteral("planItemTitle_1")).startsWith(QStringLiteral("2 ")));
    auto *polygon = survey->property("surveyAreaPolygon").value<ZvtMapPolygon *>();
    QVERIFY(polygon);
    QCOMPARE(polygon->count(), 0);
    QQuickItem *basic = nullptr;
    QTRY_VERIFY((basic = findVisible(_window(), QStringLiteral("shapeToolBasic"))));
    QCOMPARE(basic->property("text").toString(), QStringLiteral("Basic polygon"));
    QVERIFY(click(_window(), basic));
    QTRY_COMPARE(polygon->count(), 4);
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planShapeTools")));

    // The polygon lies around the centre of the part of the map the panels leave free, inside what the map shows.
    const QRectF free = _planView()->property("freeMapArea").toRectF();
    QVERIFY(!free.isEmpty());
    const QPointF centre = map->mapToScene(free.center());
    QVERIFY(polygon->center().isValid());
    QPointF sum;
    for (int i = 0; i < polygon->count(); i++) {
        QPointF point;
        QVERIFY(QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                          Q_ARG(QGeoCoordinate, polygon->vertexCoordinate(i)), Q_ARG(bool, false)));
        QVERIFY(point.x() > 0 && point.x() < map->width() && point.y() > 0 && point.y() < map->height());
        sum += point;
    }
    const QPointF mean = map->mapToScene(sum / polygon->count());
    QVERIFY(qAbs(mean.x() - centre.x()) < 3 && qAbs(mean.y() - centre.y()) < 3);
    // Transects follow from the area.
    QTRY_VERIFY(survey->property("lastSequenceNumber").toInt() > survey->property("sequenceNumber").toInt());
    // The editor's options stand above the camera's heading, not under it.
    QQuickItem *lastOption = nullptr;
    QQuickItem *cameraHeading = nullptr;
    QTRY_VERIFY((lastOption = findVisible(_window(), QStringLiteral("turnaroundImagesCheck")))
                && (cameraHeading = findVisible(_window(), QStringLiteral("cameraHeading"))));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(QMetaObject::invokeMethod(find(_window(), QStringLiteral("planMissionList")), "positionViewAtEnd"));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("survey-editor")));
    QTRY_VERIFY2(lastOption->mapToScene(QPointF(0, lastOption->height())).y() <= cameraHeading->mapToScene(QPointF(0, 0)).y(),
                 qPrintable(QStringLiteral("option bottom %1, heading top %2")
                                .arg(lastOption->mapToScene(QPointF(0, lastOption->height())).y())
                                .arg(cameraHeading->mapToScene(QPointF(0, 0)).y())));
    _mission()->removeVisualItem(before);
    QTRY_COMPARE(_mission()->visualItems()->count(), before);
}

void PlanViewScreenTest::switchReminderWaitsUntilShown()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
    QTRY_VERIFY(!_planView()->isVisible());
    // Asked for while the view is hidden: nothing opens until it is shown, then it opens once.
    QVERIFY(QMetaObject::invokeMethod(_controller(), "promptPlanSwitchToActiveVehicle"));
    QVERIFY(QMetaObject::invokeMethod(_controller(), "promptPlanSwitchToActiveVehicle"));
    QTest::qWait(500);
    QVERIFY(!findVisible(_window(), QStringLiteral("planPromptAccept")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
    QTRY_VERIFY(_planView()->isVisible());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planPromptAccept")));
    QCOMPARE(items(_window(), QStringLiteral("planPromptAccept")).size(), 1);
    QCOMPARE(findVisible(_window(), QStringLiteral("planPromptText"))->property("text").toString(),
             QStringLiteral("The plan you are editing does not belong to the current vehicle. Do you want to switch to it?"));
    QVERIFY(_answerPrompt(false));
    // Shown again without a new request: no reminder while the vehicle's own plan is edited.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
    QTest::qWait(1000);
    QVERIFY(!findVisible(_window(), QStringLiteral("planPromptAccept")));
}

void PlanViewScreenTest::closeWithUnsavedPlanAsks()
{
    // An edit neither saved nor sent: closing asks first (before the autosave makes it a saved one).
    _mission()->insertSimpleMissionItem(QGeoCoordinate(_vehicle()->coordinate().latitude() + 0.001,
                                                       _vehicle()->coordinate().longitude()), -1);
    QVERIFY(_controller()->dirty());
    _window()->close();
    QQuickItem *question = nullptr;
    QTRY_VERIFY((question = findVisible(_window(), QStringLiteral("closeConfirmText"))));
    // It says what would be lost, and where it is not yet.
    const QString file = QFileInfo(_controller()->currentPlanFile()).completeBaseName();
    QVERIFY(!file.isEmpty());
    QCOMPARE(question->property("text").toString(),
             QStringLiteral("Your latest edits of the mission are not saved to %1 yet. If you close you will lose them. "
                            "Are you sure you want to close?").arg(file));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("close-unsaved-plan")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("closeConfirmNo"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("closeConfirmText")));
    QTest::qWait(300);
    QVERIFY(_window()->isVisible());
    QVERIFY(!_window()->property("_forceClose").toBool());
}

void PlanViewScreenTest::closeAfterAutosaveAsksNothingOfThePlan()
{
    // A waypoint added on the map, the plan auto-saved to its file (not sent): closing loses nothing of it, and the
    // only question is about the connected vehicle.
    if (!findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
        QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));
    }
    QQuickItem *add = findVisible(_window(), QStringLiteral("toolAdd"));
    QVERIFY(add && add->isEnabled());
    QVERIFY(click(_window(), add));
    QTRY_VERIFY(add->property("checked").toBool());
    const int count = _mission()->visualItems()->count();
    QVERIFY(_clickMap(0.55, 0.45));
    QTRY_COMPARE(_mission()->visualItems()->count(), count + 1);
    QVERIFY(click(_window(), add));
    QTRY_VERIFY(!add->property("checked").toBool());
    QVERIFY(_controller()->dirty());
    QGeoCoordinate added;
    for (int i = 0; i < _mission()->visualItems()->count(); ++i) {
        auto *item = _mission()->visualItems()->value<VisualMissionItem *>(i);
        if (item->sequenceNumber() == _mission()->currentPlanViewSeqNum()) {
            added = item->coordinate();
        }
    }
    QVERIFY(added.isValid());
    // The new waypoint in the plan's file.
    const auto saved = [this, added]() {
        QFile file(_controller()->currentPlanFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QJsonArray items = QJsonDocument::fromJson(file.readAll()).object().value("mission").toObject().value("items").toArray();
        for (const QJsonValue &item : items) {
            const QJsonArray params = item.toObject().value("params").toArray();
            if (params.size() >= 6 && qAbs(params.at(4).toDouble() - added.latitude()) < 1e-7
                && qAbs(params.at(5).toDouble() - added.longitude()) < 1e-7) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(saved(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("currentPlanAutoSaved")));
    QVERIFY(_controller()->dirty());

    _window()->close();
    QQuickItem *question = nullptr;
    QTRY_VERIFY((question = findVisible(_window(), QStringLiteral("closeConfirmText"))));
    QCOMPARE(question->property("text").toString(),
             QStringLiteral("There are still active connections to vehicles. Are you sure you want to exit?"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("closeConfirmNo"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("closeConfirmText")));
    QVERIFY(_window()->isVisible());
    QVERIFY(!_window()->property("_forceClose").toBool());
}

void PlanViewScreenTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

void PlanViewScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(PlanViewScreenTest)

#include "PlanViewScreenTest.moc"
