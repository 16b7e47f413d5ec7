#include "AppSettings.h"
#include "FakePlanLibraryHooks.h"
#include "Fact.h"
#include "GeoFenceController.h"
#include "MissionController.h"
#include "RallyPointController.h"
#include "MultiVehicleManager.h"
#include "PlanLibraryTestSupport.h"
#include "PlanMasterController.h"
#include "PlanSimTestSupport.h"
#include "PlanTestHooks.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "ComplexMissionItemNames.h"
#include "SurveyComplexItem.h"
#include "PlanManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VisualMissionItem.h"
#include "ZvtFencePolygon.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtWorkerPool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const int kWaitMs = ZvtTest::scaledMs(60000);

// The vehicles' calls into the plan controllers, as the core plug-in makes them.
class TempPlanHooks : public PlanTestHooks
{
public:
    void removeVehicleTempPlansInSync(Vehicle *vehicle) override
    {
        PlanMasterController::removeVehicleTempPlansInSync(vehicle);
    }
    void sendPlanToVehicle(Vehicle *vehicle, const QString &planFile) override
    {
        PlanMasterController::sendPlanToVehicle(vehicle, planFile);
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Vehicle temp plans and the plan library with the simulated vehicle: the names of the temp plans, the edited
// marker through uploads, a vehicle going away, one-shot uploads of plan files, the library's limits and
// deletions while a vehicle is bound, and the plan switch reminder.
class PlanTempPlansSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tempPlanNames_data();
    void tempPlanNames();
    void editedMarkerFollowsUploads();
    void refusedUploadsWriteNoTempPlan();
    void removingVehicleKeepsEdits();
    void oneShotUploadNeedsLoadedPlan();
    void libraryWithVehicle();
    void planSwitchReminder();
    void clearedTempPlanLoadsAgain();
    void editsDuringUploadStayDirty();
    void oneShotUploadKeepsTheGuards();

private:
    Vehicle *_start(int sysid = 1, const QStringList &options = {});
    QString _tempFolder() const { return QDir(PlanLibraryFiles::missionFolder()).filePath(".Mrv_VTEMP"); }
    QStringList _tempFiles() const { return QDir(_tempFolder()).entryList({"*.plan"}, QDir::Files, QDir::Name); }
    QJsonArray _vehicleMission() const;
    /// Uploads of this plan type the vehicle saw start since `from`.
    int _uploads(int from, int type = MAV_MISSION_TYPE_MISSION) const;
    bool _waitForUploadEnd(PlanMasterController *plan, int from);

    PlanTestHooks *_vehicleHooks = nullptr;
    FakePlanLibraryHooks *_libraryHooks = nullptr;
    std::unique_ptr<QTemporaryDir> _dir;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void PlanTempPlansSimTest::initTestCase()
{
    _vehicleHooks = new TempPlanHooks;
    ZvtVehicleHooks::setInstance(_vehicleHooks);
    _libraryHooks = new FakePlanLibraryHooks;
    PlanLibraryHooks::setInstance(_libraryHooks);
}

void PlanTempPlansSimTest::cleanupTestCase()
{
    PlanLibraryHooks::setInstance(nullptr);
    delete _libraryHooks;
    ZvtVehicleHooks::setInstance(nullptr);
    delete _vehicleHooks;
}

void PlanTempPlansSimTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_dir->path());
}

void PlanTempPlansSimTest::cleanup()
{
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    PlanMasterController::unregisterVehicleTempPlanLabel(2);
    _dir.reset();
}

Vehicle *PlanTempPlansSimTest::_start(int sysid, const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--rate", "0", "--with", "mission", "--sysid", QString::number(sysid)} + options,
        QStringLiteral("TempPlanLink"));
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(sysid, 10000);
    return _vehicle && PlanSimTest::waitForInitialPlans(_vehicle) ? _vehicle : nullptr;
}

QJsonArray PlanTempPlansSimTest::_vehicleMission() const
{
    return _sim->control(QStringLiteral("plan mission")).value(QStringLiteral("result")).toArray();
}

int PlanTempPlansSimTest::_uploads(int from, int type) const
{
    int count = 0;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (int i = from; i < received.count(); i++) {
        if (received[i].name == QLatin1String("MISSION_COUNT") && !received[i].dropped
            && int(received[i].number(QStringLiteral("mission_type"))) == type) {
            count++;
        }
    }
    return count;
}

bool PlanTempPlansSimTest::_waitForUploadEnd(PlanMasterController *plan, int from)
{
    // The geofence and rally sections follow the mission: the rally points end it.
    return QTest::qWaitFor(
        [&]() {
            return _uploads(from) > 0 && _uploads(from, MAV_MISSION_TYPE_FENCE) > 0
                   && _uploads(from, MAV_MISSION_TYPE_RALLY) > 0 && !plan->syncInProgress();
        },
        kWaitMs);
}

void PlanTempPlansSimTest::tempPlanNames_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("expected");

    QTest::newRow("serial number with a space") << 1 << false << "" << "AB 12" << "vehicle_AB 12_1.plan";
    QTest::newRow("no serial number") << 1 << false << "" << "" << "vehicle_1.plan";
    QTest::newRow("simulator with label") << 2 << true << "2025-01-01 12:00:00" << "" << "sitl_20250101_120000_2.plan";
    QTest::newRow("simulator without label") << 2 << true << "" << "" << "sitl_2.plan";
}

void PlanTempPlansSimTest::tempPlanNames()
{
    QFETCH(int, sysid);
    QFETCH(bool, simulation);
    QFETCH(QString, label);
    QFETCH(QString, sn);
    QFETCH(QString, expected);

    QVERIFY(_start(sysid));
    _config->setSimulation(simulation);
    _vehicle->setSn(sn);
    if (!label.isEmpty()) {
        PlanMasterController::registerVehicleTempPlanLabel(sysid, label);
    }
    auto plan = PlanLibraryFiles::startedPlanView();
    QTRY_COMPARE_WITH_TIMEOUT(_tempFiles(), QStringList{expected}, kWaitMs);
    QCOMPARE(plan->currentPlanFile(), QDir(_tempFolder()).filePath(expected));
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditVehicleTemp));
    QVERIFY(plan->aircraftPlanSlotPreviewUrl().isEmpty() || plan->aircraftPlanSlotPreviewUrl().contains("?t="));

    // A simulator's files go with its connection.
    if (!label.isEmpty()) {
        QVERIFY(writeFile(QDir(_tempFolder()).filePath(expected).replace(".plan", "-editor.plan"), "{}"));
        PlanMasterController::deleteVehicleTempPlanFiles(sysid, label);
        QCOMPARE(_tempFiles(), QStringList());
    }
}

void PlanTempPlansSimTest::editedMarkerFollowsUploads()
{
    // The autosave delay runs out; the vehicle is connected at the same factor.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_start());
    _vehicle->setSn(QString());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString plain = QDir(_tempFolder()).filePath("vehicle_1.plan");
    const QString edited = QDir(_tempFolder()).filePath("vehicle_1-editor.plan");
    QCOMPARE(plan->currentPlanFile(), plain);

    // The first edit moves the file to its edited name.
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    QTRY_COMPARE_WITH_TIMEOUT(plan->currentPlanFile(), edited, kWaitMs);
    QCOMPARE(_tempFiles(), QStringList{"vehicle_1-editor.plan"});
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditVehicleTemp));

    // Autosave writes the edits there.
    QTRY_VERIFY_WITH_TIMEOUT(QJsonDocument::fromJson([&] {
                                 QFile f(edited);
                                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                             }()).object()["mission"].toObject()["items"].toArray().count() == 1,
                             kWaitMs);

    // A refused upload keeps the edited name.
    QVERIFY(_sim->setConfig(QJsonObject{{"mission", QJsonObject{{"nacks", QJsonObject{{"0", 1}}}}}}));
    int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(plan->currentPlanFile(), edited);
    QCOMPARE(_tempFiles(), QStringList{"vehicle_1-editor.plan"});

    // A clean one moves it back.
    QVERIFY(_sim->setConfig(QJsonObject{{"mission", QJsonObject{{"nacks", QJsonObject{{"0", 0}}}}}}));
    from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(plan->currentPlanFile(), plain);
    QCOMPARE(_tempFiles(), QStringList{"vehicle_1.plan"});
    QVERIFY(plan->editorMatchesVehicle());
    QCOMPARE(_vehicleMission().count(), 1);
}

void PlanTempPlansSimTest::refusedUploadsWriteNoTempPlan()
{
    QVERIFY(_start());
    _vehicle->setSn(QString());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString tempPlan = plan->currentPlanFile();
    QCOMPARE(QFileInfo(tempPlan).fileName(), QStringLiteral("vehicle_1.plan"));
    const QByteArray before = readFile(tempPlan);
    QVERIFY(!before.isEmpty());
    const QJsonArray vehicleBefore = _vehicleMission();
    QVERIFY(_sim->setConfig(QJsonObject{{"mission", QJsonObject{{"nacks", QJsonObject{{"0", 1}}}}}}));

    // A refused upload of another file from the editor: the editor stays on that file.
    const QString other = PlanLibraryFiles::writeWaypointPlan("other.plan", 2);
    plan->loadPlanFromList(other);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(plan->currentPlanFile(), other);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    QCOMPARE(readFile(tempPlan), before);

    // A refused one-shot upload from the library.
    QSignalSpy listChanged(plan.get(), &PlanMasterController::planListModelChanged);
    from = _sim->receivedCount();
    plan->uploadPlanFileToVehicle(_vehicle->id(), other);
    QTRY_VERIFY_WITH_TIMEOUT(_uploads(from) > 0 && listChanged.count() > 0, kWaitMs);
    QCOMPARE(readFile(tempPlan), before);
    QCOMPARE(_vehicleMission(), vehicleBefore);
}

void PlanTempPlansSimTest::removingVehicleKeepsEdits()
{
    QVERIFY(_start());
    _vehicle->setSn(QString());
    auto plan = PlanLibraryFiles::startedPlanView();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    QTRY_COMPARE_WITH_TIMEOUT(_tempFiles(), QStringList{"vehicle_1-editor.plan"}, kWaitMs);
    // Another station's plain copy of the same vehicle, and another vehicle's.
    QVERIFY(writeFile(QDir(_tempFolder()).filePath("vehicle_XY_1.plan"), "{}"));
    QVERIFY(writeFile(QDir(_tempFolder()).filePath("vehicle_3.plan"), "{}"));

    PlanMasterController::removeVehicleTempPlansInSync(nullptr);
    QCOMPARE(_tempFiles().count(), 3);
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _vehicle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(plan->offline(), kWaitMs);
    QCOMPARE(_tempFiles(), (QStringList{"vehicle_1-editor.plan", "vehicle_3.plan"}));
    // The edits stay in the edited file; the editor lets go of it.
    QVERIFY(plan->currentPlanFile().isEmpty());

    PlanMasterController::removeAllVehicleTempPlansInSync();
    QCOMPARE(_tempFiles(), QStringList{"vehicle_1-editor.plan"});
}

void PlanTempPlansSimTest::oneShotUploadNeedsLoadedPlan()
{
    QVERIFY(_start());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString good = PlanLibraryFiles::writeWaypointPlan("good.plan", 3);
    const QString broken = QDir(PlanLibraryFiles::missionFolder()).filePath("broken.plan");
    QVERIFY(writeFile(broken, "{ \"fileType\": \"Plan\", \"version\": 1, \"groundStation\": \"x\", \"mission\": {"));
    const QJsonArray before = _vehicleMission();

    // A plan file that does not load sends nothing, from the library and from the vehicle.
    int from = _sim->receivedCount();
    plan->uploadPlanFileToVehicle(_vehicle->id(), broken);
    _vehicle->sendPlan(broken);
    plan->uploadPlanFileToCurrentVehicle(broken);
    QVERIFY(!plan->syncInProgress());
    QVERIFY(!qobject_cast<PlanManager *>(_vehicle->missionManager())->inProgress());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_uploads(from), 0);
    QCOMPARE(_vehicleMission(), before);

    // A good one goes to the vehicle and becomes its temp plan; the editor stays as it was.
    const QString editorFile = plan->currentPlanFile();
    QSignalSpy listChanged(plan.get(), &PlanMasterController::planListModelChanged);
    from = _sim->receivedCount();
    plan->uploadPlanFileToVehicle(_vehicle->id(), good);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicleMission().count(), 3, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(listChanged.count() > 0, kWaitMs);
    QCOMPARE(plan->currentPlanFile(), editorFile);
}

void PlanTempPlansSimTest::libraryWithVehicle()
{
    QVERIFY(_start());
    _vehicle->setSn(QString());
    for (int i = 0; i < 10; i++) {
        (void)PlanLibraryFiles::writeWaypointPlan(QStringLiteral("p%1.plan").arg(i), 1);
    }
    auto plan = PlanLibraryFiles::startedPlanView();
    QCOMPARE(plan->planListModel()->count(), PlanMasterController::planListLimitWithVehicle);
    plan->setPlanListShowExpanded(true);
    QCOMPARE(plan->planListModel()->count(), 10);

    // The vehicle's own temp plan cannot be deleted from the library.
    const QString tempPlan = plan->currentPlanFile();
    QCOMPARE(QFileInfo(tempPlan).fileName(), QStringLiteral("vehicle_1.plan"));
    QVERIFY(!plan->deletePlanFile(tempPlan));
    QVERIFY(QFileInfo::exists(tempPlan));

    // Deleting the file being edited goes back to the vehicle's plan.
    const QString other = QDir(PlanLibraryFiles::missionFolder()).filePath("p3.plan");
    plan->loadPlanFromList(other);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    QSignalSpy switched(plan.get(), &PlanMasterController::planFileSwitched);
    QVERIFY(plan->deletePlanFile(other));
    QVERIFY(switched.count() >= 1);
    QCOMPARE(plan->currentPlanFile(), tempPlan);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditVehicleTemp));
    QCOMPARE(plan->planListModel()->count(), 9);

    // Uploading another file makes it the vehicle's temp plan.
    plan->loadPlanFromList(QDir(PlanLibraryFiles::missionFolder()).filePath("p5.plan"));
    const int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(plan->currentPlanFile(), tempPlan);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditVehicleTemp));
    QCOMPARE(_vehicleMission().count(), 1);
}

void PlanTempPlansSimTest::planSwitchReminder()
{
    QVERIFY(_start());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString tempPlan = plan->currentPlanFile();
    const QString other = PlanLibraryFiles::writeWaypointPlan("other.plan", 2);
    QSignalSpy prompt(plan.get(), &PlanMasterController::promptPlanSwitchToActiveVehicle);

    plan->loadPlanFromList(other);
    plan->planViewSessionStart();
    QCOMPARE(prompt.count(), 1);

    // "Continue the current plan" with the snooze: no more prompts for three minutes.
    plan->applyPlanSwitchReminder(false, true);
    QCOMPARE(plan->currentPlanFile(), other);
    plan->planViewSessionStart();
    QCOMPARE(prompt.count(), 1);

    // Without the snooze the next check asks again.
    plan->applyPlanSwitchReminder(false, false);
    plan->planViewSessionStart();
    QCOMPARE(prompt.count(), 2);

    // "Switch to vehicle" with the snooze switches now, and the next check within the snooze switches unasked.
    plan->applyPlanSwitchReminder(true, true);
    QCOMPARE(plan->currentPlanFile(), tempPlan);
    plan->loadPlanFromList(other);
    QCOMPARE(plan->currentPlanFile(), other);
    plan->planViewSessionStart();
    QCOMPARE(prompt.count(), 2);
    QCOMPARE(plan->currentPlanFile(), tempPlan);
    QVERIFY(QFileInfo::exists(other));
}

void PlanTempPlansSimTest::clearedTempPlanLoadsAgain()
{
    QVERIFY(_start());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString tempPlan = plan->currentPlanFile();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(plan->currentPlanFile(), tempPlan);

    auto *app = static_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    plan->removeAllFromVehicle();
    plan->clearCurrentPlanFile();
    QVERIFY(plan->currentPlanFile().isEmpty());
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditNone));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicleMission().count(), 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!plan->syncInProgress(), kWaitMs);

    // The emptied temp plan has sections the mission reader takes (empty section objects it refuses).
    QFile file(tempPlan);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject mission = QJsonDocument::fromJson(file.readAll()).object().value("mission").toObject();
    QVERIFY(mission.value("items").isArray());
    QCOMPARE(mission.value("items").toArray().count(), 0);
    QVERIFY(mission.value("firmwareType").isDouble());
    file.close();
    // And it loads as a plan again.
    plan->loadFromFile(tempPlan);
    QCOMPARE(plan->currentPlanFile(), tempPlan);
    QVERIFY2(!app->appMessageTexts().join('\n').contains("Error loading Plan file"), qPrintable(app->appMessageTexts().join('\n')));
}

void PlanTempPlansSimTest::editsDuringUploadStayDirty()
{
    // The autosave delay runs out, again and again; the vehicle is connected at the same factor.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_start());
    _vehicle->setSn(QString());
    auto plan = PlanLibraryFiles::startedPlanView();
    const QString edited = QDir(_tempFolder()).filePath("vehicle_1-editor.plan");
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    QTRY_COMPARE_WITH_TIMEOUT(plan->currentPlanFile(), edited, kWaitMs);

    // The waypoint moves while the upload of its old place runs.
    const int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(plan->syncInProgress());
    auto *waypoint = plan->missionController()->visualItems()->value<VisualMissionItem *>(1);
    waypoint->setCoordinate(QGeoCoordinate(46.53, 6.58, waypoint->coordinate().altitude()));
    QVERIFY(_waitForUploadEnd(plan.get(), from));
    QCOMPARE(_vehicleMission().count(), 1);

    // The editor neither turns clean nor claims the vehicle's plan; the edited file keeps its name and gets the
    // new place once the upload is over.
    QVERIFY(plan->dirty());
    QVERIFY(!plan->editorMatchesVehicle());
    QCOMPARE(plan->currentPlanFile(), edited);
    QTRY_VERIFY_WITH_TIMEOUT(
        QJsonDocument::fromJson(readFile(edited)).object()["mission"].toObject()["items"].toArray().at(0)
                .toObject()["params"].toArray().at(4).toDouble() == 46.53,
        kWaitMs);

    // Later edits of rally points and fences, while the plan stays dirty, are autosaved too.
    const auto saved = [&](const char *section, const char *list) {
        return int(QJsonDocument::fromJson(readFile(edited)).object()[section].toObject()[list].toArray().count());
    };
    for (int i = 0; i < 2; i++) {
        const QGeoCoordinate at(46.52 + i * 0.01, 6.57);
        plan->rallyPointController()->addPoint(at);
        plan->geoFenceController()->addInclusionPolygon(at, at.atDistanceAndAzimuth(400, 135));
        QTRY_COMPARE_WITH_TIMEOUT(saved("rallyPoints", "points"), i + 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(saved("geoFence", "polygons"), i + 1, kWaitMs);
    }
    QVERIFY(plan->dirty());
    // So is a moved vertex of a fence.
    plan->geoFenceController()->polygons()->value<ZvtFencePolygon *>(1)->adjustVertex(0, QGeoCoordinate(46.6, 6.6));
    QTRY_VERIFY_WITH_TIMEOUT(QJsonDocument::fromJson(readFile(edited)).object()["geoFence"].toObject()["polygons"]
                                     .toArray().at(1).toObject()["polygon"].toArray().at(0).toArray().at(0)
                                     .toDouble() == 46.6,
                             kWaitMs);

    // And every later edit of a pattern's settings, each one restarting the wait.
    auto *survey = qobject_cast<SurveyComplexItem *>(plan->missionController()->insertComplexMissionItem(
        ComplexMissionItemNames::survey, QGeoCoordinate(46.525, 6.575), -1));
    QVERIFY(survey);
    const auto savedAngle = [&]() {
        for (const QJsonValue &item : QJsonDocument::fromJson(readFile(edited)).object()["mission"].toObject()["items"].toArray()) {
            if (item.toObject().contains("angle")) {
                return item.toObject()["angle"].toDouble();
            }
        }
        return -1.0;
    };
    for (const double angle : {30.0, 60.0}) {
        QTRY_VERIFY_WITH_TIMEOUT(plan->dirty() && !plan->syncInProgress(), kWaitMs);
        survey->gridAngle()->setRawValue(angle);
        QTRY_COMPARE_WITH_TIMEOUT(savedAngle(), angle, kWaitMs);
    }
}

void PlanTempPlansSimTest::oneShotUploadKeepsTheGuards()
{
    QVERIFY(_start());
    auto plan = PlanLibraryFiles::startedPlanView();
    // A plan made for another autopilot: the plan view would ask first; without anyone to ask it is not sent.
    const QString path = PlanLibraryFiles::writeWaypointPlan("other-autopilot.plan", 2);
    QJsonObject json = QJsonDocument::fromJson(readFile(path)).object();
    QJsonObject mission = json["mission"].toObject();
    mission["firmwareType"] = mission["firmwareType"].toInt() == MAV_AUTOPILOT_PX4 ? MAV_AUTOPILOT_ARDUPILOTMEGA
                                                                                  : MAV_AUTOPILOT_PX4;
    json["mission"] = mission;
    QVERIFY(writeFile(path, QJsonDocument(json).toJson()));
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    const QJsonArray before = _vehicleMission();
    const int from = _sim->receivedCount();
    plan->uploadPlanFileToVehicle(_vehicle->id(), path);
    _vehicle->sendPlan(path);
    plan->uploadPlanFileToCurrentVehicle(path);
    QVERIFY(!qobject_cast<PlanManager *>(_vehicle->missionManager())->inProgress());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_uploads(from), 0);
    QCOMPARE(_vehicleMission(), before);
    QCOMPARE(app->appMessageTexts().filter("This plan does not match the current vehicle type").count(), 3);

    // The view's own checks run on a prepared upload, which the view then sends or discards.
    PlanMasterController *upload = plan->preparePlanUpload(_vehicle->id(), path);
    QVERIFY(upload);
    QCOMPARE(upload->missionController()->sendToVehiclePreCheck(),
             MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
    QPointer<PlanMasterController> discarded(upload);
    plan->discardPlanUpload(upload);
    QTRY_VERIFY_WITH_TIMEOUT(!discarded, kWaitMs);
    QCOMPARE(_uploads(from), 0);
    QVERIFY(!plan->preparePlanUpload(_vehicle->id() + 40, path));
}

ZVT_VEHICLE_TEST_MAIN(PlanTempPlansSimTest)
#include "PlanTempPlansSimTest.moc"
