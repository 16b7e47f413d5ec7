/*
 * Exercises a plan controller's file library on real files and checks the files on disk, the file
 * the editor is bound to, the list model and the messages shown. init() gives each case a new
 * folder through the save path setting, and cleanup() lets the thumbnail workers finish before
 * that folder goes. FakePlanLibraryHooks takes over the drawing of thumbnails: it records the
 * colours saved, counts drafts and map renders, and can fail or hold a render. A thumbnail is
 * saved first with the route only and again once a map render has succeeded, and the thumbnail
 * cases count these steps.
 */
#include "AppSettings.h"
#include "FakePlanLibraryHooks.h"
#include "Fact.h"
#include "MissionController.h"
#include "PlanLibraryTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"
#include "ZvtWorkerPool.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// An upper limit in milliseconds. The waits end as soon as their condition holds, so the size
// costs time only when a test fails.
constexpr int kWaitMs = 20000;

// True only when all bytes were taken. It does not create folders, so callers make the thumbnail
// folder first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that is missing or cannot be opened gives an empty array, which differs from each content
// the cases expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plan file the list can read: only its mission section's types matter there.
QByteArray listedPlan(int vehicleType, int firmwareType)
{
    // The mission section has the two types but no items. Cases that load a plan use
    // writeWaypointPlan() instead.
    QJsonObject plan{{"fileType", "Plan"}, {"version", 1}, {"groundStation", "Zavolta"},
                     {"mission", QJsonObject{{"vehicleType", vehicleType}, {"firmwareType", firmwareType}}},
                     {"geoFence", QJsonObject()}, {"rallyPoints", QJsonObject()}};
    return QJsonDocument(plan).toJson();
}

// Counts in the file and not in the editor, to tell what has really been saved. A missing or
// broken file counts as 0, and the settings item is not among the items.
int missionItemCount(const QString &path)
{
    const QJsonObject plan = QJsonDocument::fromJson(readFile(path)).object();
    return plan.value("mission").toObject().value("items").toArray().count();
}

QStringList listedNames(PlanMasterController *plan)
{
    QStringList names;
    for (int i = 0; i < plan->planListModel()->count(); i++) {
        names << plan->planListModel()->get(i)->property("fileName").toString();
    }
    return names;
}

} // namespace

// The plan library of the plan view without a vehicle: temp plan names, the list, import, rename and delete,
// autosave, the session file, templates and thumbnail composition, on real files in a temporary folder.
class PlanLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tempPlanNames_data();
    void tempPlanNames();
    void planListOrderFilterAndLimit();
    void importConflictsAndAutoRename();
    void importOverwrite();
    void renamePlanFile();
    void hiddenNameNotSaved();
    void deletePlanFile();
    void autosave();
    void planSession();
    void templatesAndClear();
    void thumbnailDebounce();
    void thumbnailRetryAndSpan_data();
    void thumbnailRetryAndSpan();
    void thumbnailNewerCompositionWins();
    void thumbnailDrawnFromItsOwnPlan();
    void noMissionSaveFolder();

private:
    /// A loadable plan file with count waypoints, written by a controller outside the library.
    /// A plan view bound to a loaded one-waypoint plan whose first thumbnail has been composed; the counters
    /// of the hooks start again, baseline is the number of pictures saved so far.
    std::unique_ptr<PlanMasterController> _planWithThumbnail(QString &file, QString &thumbnail, int &baseline);
    /// Waits, with the event loop running, until a blocked render has started.
    bool _renderStarted();
    // The cast is not checked, so the program's application object must be a ZvtTestApplication.
    static ZvtTestApplication *_app() { return static_cast<ZvtTestApplication *>(qApp); }

    // Made once for all cases and deleted in cleanupTestCase(), so its switches and counters carry
    // over unless they are reset.
    FakePlanLibraryHooks *_hooks = nullptr;
    // Replaced for each case; destroying it removes the folder with all that is in it.
    std::unique_ptr<QTemporaryDir> _dir;
};

void PlanLibraryTest::initTestCase()
{
    _hooks = new FakePlanLibraryHooks;
    PlanLibraryHooks::setInstance(_hooks);
}

void PlanLibraryTest::cleanupTestCase()
{
    // Taken out before it is deleted, so that the library is never left with a pointer to a dead
    // object.
    PlanLibraryHooks::setInstance(nullptr);
    delete _hooks;
}

void PlanLibraryTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // The mission folder follows from this setting, so it has to be set before a case asks for
    // missionFolder() or starts a plan view.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_dir->path());
    QVERIFY(QFileInfo(PlanLibraryFiles::missionFolder()).isDir());
    // Normal drawing again: a case that failed halfway may have left a switch on or a counter
    // raised.
    _hooks->exceedsMapSpan = false;
    _hooks->blockMapRender = false;
    _hooks->failingMapRenders = 0;
    _hooks->drafts = 0;
    _hooks->draftItemCounts.clear();
    _hooks->mapRenders = 0;
    _hooks->overlappingSaves = 0;
    _app()->clearAppMessages();
}

void PlanLibraryTest::cleanup()
{
    // Thumbnail jobs still running finish before their folder goes.
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    // Checked once the workers are done, when the count can no longer change, and for every case
    // rather than in one of its own.
    QCOMPARE(int(_hooks->overlappingSaves), 0);
    _dir.reset();
}

void PlanLibraryTest::tempPlanNames_data()
{
    // An empty "edited" or "plain" means that the function has no such path to give, and an id of
    // -1 means that the name carries no usable number.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isTemp");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("plain");

    // The id is the number after the last underscore: "vehicle_AB 12_1" gives 1, although another
    // number comes before it.
    QTest::newRow("vehicle") << "/m/vehicle_AB 12_1.plan" << true << 1 << "/m/vehicle_AB 12_1-editor.plan" << "";
    // The suffix is ignored when the id is read, giving 5. A name that already has it gets no
    // second edited path, only the way back to the plain one.
    QTest::newRow("edited") << "/m/vehicle_5-editor.plan" << true << 5 << "" << "/m/vehicle_5.plan";
    QTest::newRow("sitl labelled") << "/m/sitl_20250101_120000_2.plan" << true << 2
                                   << "/m/sitl_20250101_120000_2-editor.plan" << "";
    // The prefix alone makes a name temporary; an id is not required.
    QTest::newRow("no id") << "/m/vehicle_x.plan" << true << -1 << "/m/vehicle_x-editor.plan" << "";
    QTest::newRow("fallback") << "/m/vehicle0.plan" << false << -1 << "" << "";
    // The id is read from names that are not temporary too, so an id of 0 or more does not by
    // itself mark a vehicle's plan.
    QTest::newRow("other") << "/m/survey_3.plan" << false << 3 << "" << "";
    QTest::newRow("case") << "/m/Vehicle_1.plan" << false << 1 << "" << "";
    // The first two functions see only the base name and accept it. The two path functions also
    // look at the extension and return nothing for ".mission".
    QTest::newRow("not a plan") << "/m/vehicle_1.mission" << true << 1 << "" << "";
    // Too large for a 32-bit int, so it counts as no id instead of being cut to some other number.
    QTest::newRow("id overflow") << "/m/vehicle_99999999999.plan" << true << -1
                                 << "/m/vehicle_99999999999-editor.plan" << "";
}

void PlanLibraryTest::tempPlanNames()
{
    QFETCH(QString, path);
    // Only the last extension is removed. Two of the functions take this base name, the other two
    // the whole path.
    const QString base = QFileInfo(path).completeBaseName();
    QTEST(PlanMasterController::isVehicleTempPlanName(base), "isTemp");
    QTEST(PlanMasterController::vehicleTempPlanId(base), "id");
    QTEST(PlanMasterController::vehicleTempEditedPath(path), "edited");
    QTEST(PlanMasterController::vehicleTempPlainPath(path), "plain");
}

void PlanLibraryTest::planListOrderFilterAndLimit()
{
    auto plan = PlanLibraryFiles::startedPlanView();
    // Taken from the view's own vehicle, so the files match its filter whatever the default type
    // is.
    const int vehicleType = plan->controllerVehicle()->vehicleType();
    const int firmwareType = plan->controllerVehicle()->firmwareType();
    const QDir missions(PlanLibraryFiles::missionFolder());
    // Oldest first: another vehicle type, then nine of this type (one without types) and one that is no plan.
    QVERIFY(writeFile(missions.filePath("other.plan"), listedPlan(vehicleType + 1, firmwareType)));
    QStringList newestFirst;
    for (int i = 0; i < 10; i++) {
        // Spaces the files out in time: the list is ordered by modification time, and equal times
        // would leave the order open.
        QTest::qWait(20);
        const QString name = QStringLiteral("p%1.plan").arg(i);
        // p4 cannot be parsed and p7 has no vehicle type. Both are still expected below, because
        // the filter drops only plans known to be for another type.
        QVERIFY(writeFile(missions.filePath(name), i == 4 ? QByteArray("{ not json") : listedPlan(i == 7 ? -1 : vehicleType, firmwareType)));
        newestFirst.prepend(name);
    }
    // The newest file of all, yet absent from every expected list: a temporary vehicle plan is not
    // shown, and neither is the folder named like a plan.
    QVERIFY(writeFile(missions.filePath("vehicle_1.plan"), listedPlan(vehicleType, firmwareType)));
    QVERIFY(QDir().mkpath(missions.filePath("dir.plan")));

    QSignalSpy changed(plan.get(), &PlanMasterController::planListModelChanged);
    plan->refreshPlanList();
    QCOMPARE(changed.count(), 1);
    // Without expansion the list is cut after the filter has run and keeps the newest entries.
    QCOMPARE(listedNames(plan.get()), newestFirst.mid(0, PlanMasterController::planListLimitOffline));

    // The setter rebuilds the list itself; refreshPlanList() is not called again.
    plan->setPlanListShowExpanded(true);
    QCOMPARE(listedNames(plan.get()), newestFirst);
    // A file that cannot be parsed keeps its row, so that the user can still see it, with
    // placeholder values for its type.
    QObject *broken = plan->planListModel()->get(newestFirst.indexOf("p4.plan"));
    QCOMPARE(broken->property("vehicleTypeName").toString(), QStringLiteral("Unknown type"));
    QCOMPARE(broken->property("vehicleMavType").toInt(), -1);
    QCOMPARE(broken->property("displayName").toString(), QStringLiteral("p4"));
    QCOMPARE(broken->property("filePath").toString(), missions.absoluteFilePath("p4.plan"));

    plan->setPlanListShowAllVehicleTypes(true);
    // The other type's plan comes last because it was written first.
    QCOMPARE(listedNames(plan.get()), newestFirst + QStringList{"other.plan"});

    // A file rewritten since the last list is read again.
    QTest::qWait(20);
    QVERIFY(writeFile(missions.filePath("p9.plan"), listedPlan(-1, firmwareType)));
    plan->refreshPlanList();
    QObject *rewritten = plan->planListModel()->get(listedNames(plan.get()).indexOf("p9.plan"));
    // p9 was listed with a real type before, so -1 shows that its earlier entry was not reused.
    QCOMPARE(rewritten->property("vehicleMavType").toInt(), -1);

    // The file being edited is marked.
    plan->loadFromFile(PlanLibraryFiles::writeWaypointPlan("edited.plan", 1));
    // Loading has updated the list without a refresh from here. The file is first because it was
    // written last.
    QCOMPARE(listedNames(plan.get()).first(), QStringLiteral("edited.plan"));
    QVERIFY(plan->planListModel()->get(0)->property("isEditing").toBool());
    QVERIFY(!plan->planListModel()->get(1)->property("isEditing").toBool());
}

void PlanLibraryTest::importConflictsAndAutoRename()
{
    QTemporaryDir source;
    const QDir missions(PlanLibraryFiles::missionFolder());
    QVERIFY(writeFile(missions.filePath("a.plan"), "old a"));
    // With a.plan and a(2).plan taken, the next free name is a(3).plan.
    QVERIFY(writeFile(missions.filePath("a(2).plan"), "old a2"));
    QVERIFY(writeFile(source.filePath("a.plan"), "new a"));
    QVERIFY(writeFile(source.filePath("b.plan"), "new b"));
    QVERIFY(QDir().mkpath(source.filePath("thumbnail")));
    // The thumbnail beside the source is there to show that an import brings the picture along.
    QVERIFY(writeFile(_hooks->thumbnailPath(source.filePath("a.plan")), "picture"));
    auto plan = PlanLibraryFiles::startedPlanView();

    // One plain path, one file URL and one empty string: the first two forms are both understood
    // and the empty entry is skipped.
    const QVariantList paths{source.filePath("a.plan"), QUrl::fromLocalFile(source.filePath("b.plan")), QString()};
    QCOMPARE(plan->planImportCheckConflicts(paths), QStringList{"a.plan"});

    // Neither overwrite nor rename: only the new name goes in.
    plan->importPlanFiles(paths, false, false);
    // With both flags off, a name that is already taken is left out without stopping the rest of
    // the import.
    QCOMPARE(readFile(missions.filePath("a.plan")), QByteArray("old a"));
    QCOMPARE(readFile(missions.filePath("b.plan")), QByteArray("new b"));
    QVERIFY(!QFileInfo::exists(missions.filePath("a(3).plan")));

    plan->importPlanFiles({source.filePath("a.plan")}, false, true);
    QCOMPARE(readFile(missions.filePath("a(3).plan")), QByteArray("new a"));
    // The picture goes to the name the plan was given, not to the name it had at the source.
    QCOMPARE(readFile(_hooks->thumbnailPath(missions.filePath("a(3).plan"))), QByteArray("picture"));
    QCOMPARE(readFile(missions.filePath("a.plan")), QByteArray("old a"));
    QCOMPARE(readFile(missions.filePath("a(2).plan")), QByteArray("old a2"));
    // Skipping, renaming and the empty entry are ordinary outcomes and show no message.
    QVERIFY(_app()->appMessageTexts().isEmpty());
}

void PlanLibraryTest::importOverwrite()
{
    QTemporaryDir source;
    const QDir missions(PlanLibraryFiles::missionFolder());
    QVERIFY(writeFile(missions.filePath("a.plan"), "old a"));
    QVERIFY(QDir().mkpath(missions.filePath("thumbnail")));
    QVERIFY(writeFile(_hooks->thumbnailPath(missions.filePath("a.plan")), "old picture"));
    QVERIFY(writeFile(source.filePath("a.plan"), "new a"));
    auto plan = PlanLibraryFiles::startedPlanView();

    // With both flags set, overwriting wins over renaming, so no a(2).plan appears.
    plan->importPlanFiles({source.filePath("a.plan")}, true, true);
    QCOMPARE(readFile(missions.filePath("a.plan")), QByteArray("new a"));
    // The source has no thumbnail, and the old one would show a plan that is gone, so it is
    // removed.
    QVERIFY(!QFileInfo::exists(_hooks->thumbnailPath(missions.filePath("a.plan"))));
    QVERIFY(!QFileInfo::exists(missions.filePath("a(2).plan")));

    // A source that cannot be read is reported and the file it would replace stays.
    plan->importPlanFiles({source.filePath("missing.plan")}, true, false);
    QCOMPARE(_app()->appMessageTexts().count(), 1);
    QVERIFY(_app()->appMessageTexts().first().contains("missing.plan"));
    QVERIFY(writeFile(source.filePath("dir.plan"), "file"));
    // A folder in the place of the target cannot be replaced by a file, so the import must report
    // it and leave the folder alone.
    QVERIFY(QDir().mkpath(missions.filePath("dir.plan")));
    plan->importPlanFiles({source.filePath("dir.plan")}, true, false);
    QCOMPARE(_app()->appMessageTexts().count(), 2);
    QVERIFY(QFileInfo(missions.filePath("dir.plan")).isDir());
    QCOMPARE(readFile(missions.filePath("a.plan")), QByteArray("new a"));
    // No temporary copies are left behind.
    QCOMPARE(missions.entryList(QDir::Files), (QStringList{"a.plan"}));
}

void PlanLibraryTest::renamePlanFile()
{
    // This file is loaded into the editor below, while the other one stays on disk only, so that
    // both kinds of rename can be tried.
    const QString current = PlanLibraryFiles::writeWaypointPlan("a.plan", 2);
    const QString other = PlanLibraryFiles::writeWaypointPlan("c.plan", 1);
    auto plan = PlanLibraryFiles::startedPlanView();
    plan->loadFromFile(current);
    QCOMPARE(plan->currentPlanFile(), current);
    QVERIFY(QDir().mkpath(QFileInfo(_hooks->thumbnailPath(current)).absolutePath()));
    QVERIFY(writeFile(_hooks->thumbnailPath(current), "picture"));

    const QDir missions(PlanLibraryFiles::missionFolder());
    QSignalSpy currentChanged(plan.get(), &PlanMasterController::currentPlanFileChanged);
    // The new name is given without its extension, which the rename adds.
    QVERIFY(plan->renamePlanFile(current, "b"));
    QCOMPARE(plan->currentPlanFile(), missions.filePath("b.plan"));
    // Exactly one signal: the binding goes straight from the old path to the new one, with no
    // empty state reported between.
    QCOMPARE(currentChanged.count(), 1);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    QCOMPARE(readFile(_hooks->thumbnailPath(missions.filePath("b.plan"))), QByteArray("picture"));
    QVERIFY(!QFileInfo::exists(current));

    // Renaming a file that is not being edited leaves the binding alone, and the signal count
    // stays at 1.
    QVERIFY(plan->renamePlanFile(other, "d"));
    QCOMPARE(plan->currentPlanFile(), missions.filePath("b.plan"));
    QCOMPARE(currentChanged.count(), 1);

    // Refused: onto an existing name, an empty name, a name that is a path, a missing file.
    QVERIFY(!plan->renamePlanFile(missions.filePath("b.plan"), "d"));
    QVERIFY(!plan->renamePlanFile(missions.filePath("b.plan"), ""));
    // A name with a path in it could move the plan out of the mission folder.
    QVERIFY(!plan->renamePlanFile(missions.filePath("b.plan"), "../b"));
    // A hidden file would leave the library.
    QVERIFY(!plan->renamePlanFile(missions.filePath("b.plan"), ".b"));
    QVERIFY(!QFileInfo::exists(missions.filePath(".b.plan")));
    QVERIFY(!plan->renamePlanFile(missions.filePath("gone.plan"), "e"));
    // Nothing was moved or lost by the refused calls; the list is sorted by name, so it can be
    // compared directly.
    QCOMPARE(missions.entryList({"*.plan"}, QDir::Files), (QStringList{"b.plan", "d.plan"}));
    QCOMPARE(QDir(_dir->path()).entryList({"*.plan"}, QDir::Files), QStringList());
}

void PlanLibraryTest::hiddenNameNotSaved()
{
    // A name beginning with "." would be a hidden file the list never shows: refused with the reason.
    auto plan = PlanLibraryFiles::startedPlanView();
    const QDir missions(PlanLibraryFiles::missionFolder());
    // A bare extension, a hidden name without one and a hidden name with one.
    for (const char *name : {".plan", ".walk", ".walk.plan"}) {
        _app()->clearAppMessages();
        plan->saveToFile(missions.filePath(QLatin1String(name)));
        QCOMPARE(plan->currentPlanFile(), QString());
        QCOMPARE(_app()->appMessages().size(), 1);
        // The message quotes the path as it was passed in: ".walk" appears without an added
        // extension.
        QCOMPARE(_app()->appMessages().first().second,
                 QStringLiteral("Plan save error %1 : A plan's name cannot begin with \".\": the file would be hidden, "
                                "and the plan library does not list it.").arg(missions.filePath(QLatin1String(name))));
    }
    // Hidden files have to be asked for, or a file wrongly written here would not show up in the
    // listing.
    QCOMPARE(missions.entryList(QDir::Files | QDir::Hidden), QStringList());
    _app()->clearAppMessages();
}

void PlanLibraryTest::deletePlanFile()
{
    // The two names differ only by case, so this test needs a file system that tells them apart.
    const QString lower = PlanLibraryFiles::writeWaypointPlan("a.plan", 2);
    const QString upper = PlanLibraryFiles::writeWaypointPlan("A.plan", 1);
    auto plan = PlanLibraryFiles::startedPlanView();
    plan->loadFromFile(lower);
    QVERIFY(QDir().mkpath(QFileInfo(_hooks->thumbnailPath(upper)).absolutePath()));
    QVERIFY(writeFile(_hooks->thumbnailPath(upper), "picture"));

    // Another file that differs by case only: the editor keeps its plan.
    QVERIFY(plan->deletePlanFile(upper));
    QVERIFY(!QFileInfo::exists(upper));
    QVERIFY(!QFileInfo::exists(_hooks->thumbnailPath(upper)));
    QCOMPARE(plan->currentPlanFile(), lower);
    // The settings item and the two waypoints of a.plan: the editor's plan is untouched.
    QCOMPARE(plan->missionController()->visualItems()->count(), 3);

    // An empty path and a file already gone are both refused with false.
    QVERIFY(!plan->deletePlanFile(QString()));
    QVERIFY(!plan->deletePlanFile(upper));

    QSignalSpy currentChanged(plan.get(), &PlanMasterController::currentPlanFileChanged);
    // Deleting the file being edited also empties the editor, so that a later autosave has nothing
    // to write back under the old name.
    QVERIFY(plan->deletePlanFile(lower));
    QVERIFY(!QFileInfo::exists(lower));
    QVERIFY(plan->currentPlanFile().isEmpty());
    // The exact number is left open, since clearing the plan may report more than one change.
    QVERIFY(currentChanged.count() >= 1);
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditNone));
    QVERIFY(!plan->containsItems());
    QCOMPARE(plan->planListModel()->count(), 0);
}

void PlanLibraryTest::autosave()
{
    // Shortens the application's timers while this object lives, so it has to exist before the
    // plan view starts any.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    auto plan = PlanLibraryFiles::startedPlanView();
    QVERIFY(plan->currentPlanFile().isEmpty());
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);

    // The first edit of an unsaved plan names a file and binds the editor to it.
    QTRY_VERIFY_WITH_TIMEOUT(!plan->currentPlanFile().isEmpty(), kWaitMs);
    const QString file = plan->currentPlanFile();
    // Six digits, an underscore and six digits, such as 250101_120000.plan.
    QVERIFY(QRegularExpression("^\\d{6}_\\d{6}\\.plan$").match(QFileInfo(file).fileName()).hasMatch());
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(PlanLibraryFiles::missionFolder()).absolutePath());
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    // Waits for the first save to settle. A save still pending could clear the dirty flag of the
    // next edit and spoil the measurement.
    QTRY_VERIFY_WITH_TIMEOUT(!plan->dirty(), kWaitMs);

    // Started before the edit, so the time measured can be longer than the real delay but not
    // shorter.
    QElapsedTimer sinceEdit;
    sinceEdit.start();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.53, 6.57), -1);
    QVERIFY(plan->dirty());
    // The file still holds one item right after the edit, so the change has not been written at
    // once.
    QCOMPARE(missionItemCount(file), 1);
    // Saved once the delay has passed since the edit, not before.
    QTRY_VERIFY_WITH_TIMEOUT(!plan->dirty(), kWaitMs);
    // Its timer is a coarse one, which may fire up to 5% early.
    QVERIFY2(sinceEdit.elapsed() >= ZvtTimerScale::ms(PlanMasterController::autoSaveDelayMs) * 95 / 100 - 5,
             qPrintable(QString::number(sinceEdit.elapsed())));
    // The later save goes to the file named by the first one instead of making a new file for each
    // edit.
    QCOMPARE(missionItemCount(file), 2);
    QCOMPARE(plan->currentPlanFile(), file);

    // A fly view keeps no files.
    PlanMasterController flyView;
    flyView.setFlyView(true);
    flyView.start();
    flyView.missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    // Gives the event loop a chance to run a save if one had been scheduled.
    QTest::qWait(100);
    QVERIFY(flyView.currentPlanFile().isEmpty());
}

void PlanLibraryTest::planSession()
{
    const QString session = QDir(PlanLibraryFiles::missionFolder()).filePath("mrv_plan_session.ini");
    auto plan = PlanLibraryFiles::startedPlanView();
    QSignalSpy changed(plan.get(), &PlanMasterController::createPlanOverwriteDefaultChanged);
    plan->planViewSessionStart();
    // A folder without a session file yields false, and the start of the session is reported by
    // one signal even so.
    QVERIFY(!plan->createPlanOverwriteDefault());
    QCOMPARE(changed.count(), 1);

    plan->setCreatePlanOverwriteDefault(true);
    QCOMPARE(changed.count(), 2);
    // Setting the same value again sends no signal, so the count stays at 2.
    plan->setCreatePlanOverwriteDefault(true);
    QCOMPARE(changed.count(), 2);
    // The setter writes at once, so the value can be read with the view still open.
    QCOMPARE(QSettings(session, QSettings::IniFormat).value("PlanSession/createPlanOverwrite").toBool(), true);

    // A second plan view picks up the stored choice, but only when its session is started.
    auto next = PlanLibraryFiles::startedPlanView();
    next->planViewSessionStart();
    QVERIFY(next->createPlanOverwriteDefault());

    // A fly view instance never writes the session.
    PlanMasterController flyView;
    flyView.setCreatePlanOverwriteDefault(true);
    // The change back to false is a real one, which a plan view would have written; the stored
    // true shows that nothing was.
    flyView.setCreatePlanOverwriteDefault(false);
    QCOMPARE(QSettings(session, QSettings::IniFormat).value("PlanSession/createPlanOverwrite").toBool(), true);
}

void PlanLibraryTest::templatesAndClear()
{
    auto plan = PlanLibraryFiles::startedPlanView();
    const QDir missions(PlanLibraryFiles::missionFolder());
    // As a plan creator leaves it: items, no file yet (a creator replaces the sections while loading nothing).
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    // False asks for a new file, which is named, written and bound to the editor before the call
    // returns.
    plan->finalizeCreatePlanFromTemplate(false);
    const QString created = plan->currentPlanFile();
    QVERIFY(QFileInfo::exists(created));
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
    QVERIFY(!plan->dirty());

    // Overwriting the current file writes it in place.
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.53, 6.57), -1);
    // True reuses the bound file: one plan file remains, now with two items.
    plan->finalizeCreatePlanFromTemplate(true);
    QCOMPARE(plan->currentPlanFile(), created);
    QCOMPARE(missionItemCount(created), 2);
    QCOMPARE(missions.entryList({"*.plan"}, QDir::Files).count(), 1);

    QSignalSpy contextChanged(plan.get(), &PlanMasterController::planEditContextChanged);
    plan->clearCurrentPlanFile();
    QVERIFY(plan->currentPlanFile().isEmpty());
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditNone));
    QCOMPARE(contextChanged.count(), 1);
    // Clearing only lets go of the file; nothing is deleted from disk.
    QVERIFY(QFileInfo::exists(created));

    plan->applyCreateNewOtherFileAfterClear();
    QVERIFY(!plan->currentPlanFile().isEmpty());
    QCOMPARE(plan->planEditContext(), int(PlanMasterController::PlanEditOtherFile));
}

// Leaves a settled starting point: the first thumbnail is finished and no worker is running, so
// what the caller sees later comes from its own saves. Cases that change the drawing hooks do so
// after this call, so that the first thumbnail is drawn normally.
std::unique_ptr<PlanMasterController> PlanLibraryTest::_planWithThumbnail(QString &file, QString &thumbnail,
                                                                         int &baseline)
{
    file = PlanLibraryFiles::writeWaypointPlan("t.plan", 1);
    thumbnail = _hooks->thumbnailPath(file);
    auto plan = PlanLibraryFiles::startedPlanView();
    // A plan loaded without a thumbnail gets one.
    plan->loadFromFile(file);
    QElapsedTimer timer;
    timer.start();
    // A loop of its own, because the QTRY macros leave the function with a plain return, which one
    // with a result cannot have. The loop runs until two pictures are saved, the route alone and
    // the route over the map.
    while (_hooks->colors(thumbnail).count() < 2 && timer.elapsed() < kWaitMs) {
        QTest::qWait(20);
    }
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    baseline = int(_hooks->colors(thumbnail).count());
    _hooks->drafts = 0;
    _hooks->draftItemCounts.clear();
    // Renders are numbered from this counter, so the caller's first one is number 1 in mapColor()
    // and renderRelease.
    _hooks->mapRenders = 0;
    return plan;
}

// Tries the semaphore without blocking and runs the event loop in between: the timer that starts a
// composition needs that loop, so a blocking wait here would never end well. Each success uses up
// one signal, so a second call waits for the next render.
bool PlanLibraryTest::_renderStarted()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        if (_hooks->renderStarted.tryAcquire()) {
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

void PlanLibraryTest::thumbnailDebounce()
{
    QString file;
    QString thumbnail;
    int baseline = 0;
    auto plan = _planWithThumbnail(file, thumbnail, baseline);
    // The case below relies on a finished first thumbnail, so the usual two pictures are confirmed
    // here.
    QCOMPARE(baseline, 2);
    QSignalSpy revision(plan.get(), &PlanMasterController::planPreviewRevisionChanged);
    plan->saveToFile(file);
    // The second save comes within the debounce time, however busy the machine.
    QCoreApplication::processEvents();
    plan->saveToFile(file);
    QTRY_COMPARE_WITH_TIMEOUT(_hooks->colors(thumbnail).count(), baseline + 2, kWaitMs);
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    // Time enough for a second composition to appear if the two saves had not been merged.
    QTest::qWait(PlanMasterController::thumbnailDebounceMs * 2);
    // One draft for two saves: the second save restarts the wait instead of adding a composition.
    QCOMPARE(int(_hooks->drafts), 1);
    // Route only at once, then the picture over the map.
    QCOMPARE(_hooks->colors(thumbnail).mid(baseline),
             (QList<QRgb>{qRgb(255, 255, 255), FakePlanLibraryHooks::mapColor(1)}));
    QTRY_VERIFY_WITH_TIMEOUT(revision.count() >= 4, kWaitMs);
    // The path stays the same when the picture changes, so the part after "?t=" is what can make
    // the address differ.
    QVERIFY(plan->currentPlanPreviewUrl().startsWith(QUrl::fromLocalFile(thumbnail).toString() + "?t="));
}

void PlanLibraryTest::thumbnailRetryAndSpan_data()
{
    QTest::addColumn<bool>("exceedsSpan");
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("renders");
    QTest::addColumn<int>("saves");

    // One failed render and one good one make two renders. The route-only picture and the final
    // one make two saves.
    QTest::newRow("retried once") << false << 1 << 2 << 2;
    // The second failure ends it: there is no third attempt, and the route-only picture is the one
    // that stays.
    QTest::newRow("fails twice") << false << 2 << 2 << 1;
    // A plan too wide for the map is not sent to the renderer at all, so there is nothing to
    // retry.
    QTest::newRow("wider than the map") << true << 0 << 0 << 1;
}

void PlanLibraryTest::thumbnailRetryAndSpan()
{
    QFETCH(bool, exceedsSpan);
    QFETCH(int, failing);
    QFETCH(int, renders);
    QFETCH(int, saves);
    QString file;
    QString thumbnail;
    int baseline = 0;
    auto plan = _planWithThumbnail(file, thumbnail, baseline);
    // Set only now, as these switches would otherwise affect the first thumbnail made in
    // _planWithThumbnail().
    _hooks->exceedsMapSpan = exceedsSpan;
    _hooks->failingMapRenders = failing;

    plan->saveToFile(file);
    QTRY_COMPARE_WITH_TIMEOUT(_hooks->colors(thumbnail).count(), baseline + saves, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(_hooks->mapRenders), renders, kWaitMs);
    // Nothing more comes.
    QTest::qWait(PlanMasterController::thumbnailRetryMs * 3);
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    // The same two counts again after the wait: the first check shows that enough happened, this
    // one that no more did.
    QCOMPARE(int(_hooks->mapRenders), renders);
    QCOMPARE(_hooks->colors(thumbnail).count(), baseline + saves);
    // White is the route-only picture, which comes first whether or not a map follows.
    QCOMPARE(_hooks->colors(thumbnail).at(baseline), qRgb(255, 255, 255));
}

void PlanLibraryTest::thumbnailNewerCompositionWins()
{
    QString file;
    QString thumbnail;
    int baseline = 0;
    auto plan = _planWithThumbnail(file, thumbnail, baseline);
    // From here on each render stops after it has started and waits for its own release.
    _hooks->blockMapRender = true;
    plan->saveToFile(file);
    // The first render must be under way before the next save, or the debounce would merge both
    // saves into one composition.
    QVERIFY(_renderStarted());
    plan->saveToFile(file);
    QVERIFY(_renderStarted());
    // The two new pictures are the route-only ones; both map renders are still held.
    QCOMPARE(_hooks->colors(thumbnail).count(), baseline + 2);
    // Waiting renders keep off the global pool, whose threads the GUI thread's image code waits for.
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // Each held render occupies a thread, so this pool has to allow two at once for the case to
    // get this far.
    QCOMPARE(ZvtWorkerPool::instance()->activeThreadCount(), 2);

    // The older render finishes first and is dropped; the newer one is kept.
    _hooks->renderRelease[1].release();
    QTest::qWait(200);
    // The older render succeeded, but a newer composition exists, so its picture must not be
    // saved.
    QCOMPARE(_hooks->colors(thumbnail).count(), baseline + 2);
    _hooks->renderRelease[2].release();
    QTRY_COMPARE_WITH_TIMEOUT(_hooks->colors(thumbnail).count(), baseline + 3, kWaitMs);
    // The colour tells which render the picture came from, and that has to be the second.
    QCOMPARE(_hooks->colors(thumbnail).last(), FakePlanLibraryHooks::mapColor(2));

    // A render still running when its controller goes away saves nothing.
    plan->saveToFile(file);
    QVERIFY(_renderStarted());
    // The controller goes while its render is held in a worker, so the worker must be able to
    // finish without it.
    plan.reset();
    // Without this release the worker would stay held and the wait below would run out.
    _hooks->renderRelease[3].release();
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    // One more than before: the route-only picture saved before the controller went. The map
    // picture would have made it 5.
    QCOMPARE(_hooks->colors(thumbnail).count(), baseline + 4);
}

void PlanLibraryTest::thumbnailDrawnFromItsOwnPlan()
{
    QString a;
    QString thumbnailA;
    int baseline = 0;
    auto plan = _planWithThumbnail(a, thumbnailA, baseline);
    // Three waypoints here against two in the first plan after its edit, so the item count tells
    // which plan was drawn.
    const QString b = PlanLibraryFiles::writeWaypointPlan("b.plan", 3);
    _hooks->draftItemCounts.clear();
    // Saved, then another plan loaded before the picture of the first was due.
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.53, 6.57, 50), -1);
    // The next line replaces the editor's plan at once, before the debounce has ended, so the
    // picture must be made from what was saved and not from what the editor holds by then.
    plan->saveToFile(a);
    plan->loadFromFile(b);
    // The counts include the settings item: two waypoints give 3 and three give 4.
    QTRY_VERIFY_WITH_TIMEOUT(_hooks->draftItemCounts.count() >= 2, kWaitMs);
    (void)ZvtWorkerPool::waitForDone(kWaitMs);
    QTest::qWait(PlanMasterController::thumbnailDebounceMs * 2);
    // The first plan's picture from its own two waypoints, the second's from its three; nothing else drawn.
    QCOMPARE(_hooks->draftItemCounts, (QList<int>{3, 4}));
}

void PlanLibraryTest::noMissionSaveFolder()
{
    // Undoes the folder that init() had set, before the plan view starts.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    QVERIFY(PlanLibraryFiles::missionFolder().isEmpty());
    auto plan = PlanLibraryFiles::startedPlanView();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    // With no folder there is nowhere to put a new file, so the edit leaves the plan without one.
    QVERIFY(plan->currentPlanFile().isEmpty());
    QVERIFY(plan->newTimestampedPlanFilePath().isEmpty());
    QVERIFY(PlanMasterController::vehicleTempPlanFolder().isEmpty());
    QCOMPARE(plan->planListModel()->count(), 0);
    // No folder means no names to clash with, so the answer is an empty list and not an error.
    QCOMPARE(plan->planImportCheckConflicts({_dir->filePath("a.plan")}), QStringList());
    plan->importPlanFiles({_dir->filePath("a.plan")}, true, true);
    // The import is refused once as a whole, with one message.
    QCOMPARE(_app()->appMessageTexts(), QStringList{"Cannot import: mission save folder is not set."});
    plan->planViewSessionStart();
    QVERIFY(!plan->createPlanOverwriteDefault());
    // Nothing has been written to the folder set earlier either, so the library did not fall back
    // on a path it remembered.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList());
}

ZVT_VEHICLE_TEST_MAIN(PlanLibraryTest)
#include "PlanLibraryTest.moc"
