// The plan view's files and defaults in a real window: a plan from a template is saved by a bare name into the
// mission folder, a second Save As lands there too, "New file" leaves the saved plan alone, an overwrite names the
// file it clears; against a simulated ArduPilot vehicle the planned home and a new rally point take the vehicle's
// and the default altitude, and every altitude reaches the vehicle and comes back.
#include "AppSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VisualMissionItem.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Qt Test runs the private slots in the order they are declared, and the cases build on each other
// through one window and one mission folder. saveByBareName() writes walk1.plan and
// saveAsStaysInMissionFolder() writes walk2.plan; later cases load, overwrite or copy these two.
// vehicleAltitudes() connects the simulated vehicle and leaves one rally point, which
// groundedRallyPointRefused() then sets to 0 m. A case that is moved, dropped or run alone
// therefore lacks the state its neighbours expect.
class PlanFilesScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void saveByBareName();
    void saveAsStaysInMissionFolder();
    void newFileLeavesSavedPlan();
    void overwriteNamesTheFile();
    void saveByNameEndingInExtension();
    void folderWithUrlCharacters();
    void typedPathsAndLastFolder();
    void startCameraActionNumbered();
    void vehicleAltitudes();
    void groundedRallyPointRefused();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    QQuickItem *_planView() const { return find(_window(), QStringLiteral("planView")); }
    // Null as long as the plan view cannot be found. _mission() dereferences the result without a
    // check, so both are for use after initTestCase() has waited for the view.
    PlanMasterController *_controller() const
    {
        return _planView() ? _planView()->property("planMasterController").value<PlanMasterController *>() : nullptr;
    }
    MissionController *_mission() const { return _controller()->missionController(); }
    QString _folder() const { return SettingsManager::instance()->appSettings()->missionSavePath(); }
    // Only joins the names: the file need not exist, and subfolders such as "typed" work as well.
    // The result is compared as plain text with currentPlanFile() and the list's filePath, so
    // those must spell the path the same way.
    QString _path(const QString &name) const { return QDir(_folder()).filePath(name); }
    // SHA-256 of the whole content, so an unchanged file is told by its bytes and not by its time
    // or size. A file that cannot be opened gives an empty array, so two missing files would
    // compare equal; hash a file only where an earlier step has shown that it exists.
    static QByteArray _hash(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    // A missing item gives "<no name>" instead of an empty string, so a comparison with an empty
    // text cannot pass just because the item is absent, and the failure message names what was
    // sought.
    QString _text(const QString &name) const
    {
        QQuickItem *item = find(_window(), name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool _listShows(const QString &fileName) const;
    /// Opens Save As and checks the dialog as it opens: the mission folder, no name, "Save".
    void _openSaveAs();
    void _shoot(const QString &tag);
    /// The open plan prompt's text, then its answer.
    bool _answerPrompt(bool accept, QString *text = nullptr);
    // The two numbers are the place within the map item that scenePoint() turns into a window
    // position. False means that there was no map or that a frame was not drawn, before or after
    // the click.
    bool _clickMap(double fx, double fy);
    /// A takeoff, its launch point and waypoints by map clicks, up to count visual items; complete.
    void _plan(int count);
    // The received MISSION_ITEM_INT messages of one MAVLink mission type: 0 is the mission itself,
    // 2 the rally points. The list covers everything the simulator has recorded, so a caller
    // interested in one upload must note the size beforehand and skip that many.
    QList<ZvtSimVehicle::Message> _items(int missionType) const;

    ZvtSimVehicle _sim;
    // Empty until vehicleAltitudes() connects the simulator; cleanupTestCase() relies on that to
    // know whether there is a link to remove.
    SharedLinkConfigurationPtr _config;
};

bool PlanFilesScreenTest::_listShows(const QString &fileName) const
{
    QmlObjectListModel *list = _controller()->planListModel();
    // The null check sits in the loop condition, so a missing list ends as "not shown" and a
    // QTRY_VERIFY around the call simply goes on polling.
    for (int i = 0; list && i < list->count(); i++) {
        if (list->get(i)->property("filePath").toString() == _path(fileName)) {
            return true;
        }
    }
    return false;
}

// The Qt Test macros leave a function with a plain return, so this helper has to be void. By
// default a failed check ends only the helper: the case is marked as failed, yet its next line
// still runs.
void PlanFilesScreenTest::_openSaveAs()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planSaveAs"))));
    QQuickItem *accept = nullptr;
    // The assignment is part of the polled expression, so the pointer is looked up afresh on every
    // try and is set once the check passes. The extra parentheses keep the assignment a single
    // macro argument and mark it as intended.
    QTRY_VERIFY((accept = findVisible(_window(), QStringLiteral("fileDialogAccept"))));
    QCOMPARE(accept->property("text").toString(), QStringLiteral("Save"));
    // Canonical paths resolve links and "..", so two spellings of the same folder compare equal.
    // They are empty for a folder that does not exist, which is why initTestCase() creates the
    // mission folder first.
    QCOMPARE(QDir(_text(QStringLiteral("fileDialogFolder"))).canonicalPath(), QDir(_folder()).canonicalPath());
    QCOMPARE(_text(QStringLiteral("fileDialogName")), QString());
    _shoot(QStringLiteral("save-dialog"));
}

void PlanFilesScreenTest::_shoot(const QString &tag)
{
    QVERIFY(shootSizesAndPalettes(_window(), tag));
}

// Returns a bool, so the QTRY macros cannot be used here: qWaitFor() does the waiting, and each
// way to fail leaves a note that says which stage was not reached. False can also mean that the
// answer was given but the question did not close in time.
bool PlanFilesScreenTest::_answerPrompt(bool accept, QString *text)
{
    // The question once it has opened and laid out its buttons; answered, it closes once what the answer does is
    // done (a template written to a file, on a loaded machine).
    QQuickItem *button = nullptr;
    // The button is looked up only once the popup reports "opened", since an item can be visible
    // while its popup is still opening. The lambda sets the outer pointer, which the click below
    // uses.
    if (!QTest::qWaitFor([&]() {
            QObject *prompt = shownPopup(_window(), QStringLiteral("planPrompt"));
            button = prompt && prompt->property("opened").toBool()
                         ? findVisible(_window(), accept ? "planPromptAccept" : "planPromptReject") : nullptr;
            return button != nullptr;
        }, ZvtTest::scaledMs(5000))) {
        ZvtTest::note(QStringLiteral("no opened question with its button; over the content: ") + describeOverlays(_window()));
        return false;
    }
    if (!waitForFrame(_window())) {
        ZvtTest::note(QStringLiteral("the window drew no frame once the question had opened"));
        return false;
    }
    // Read before the click, because the answer closes the question and its text goes with it.
    if (text) {
        *text = _text(QStringLiteral("planPromptText"));
    }
    if (!click(_window(), button)) {
        ZvtTest::note(QStringLiteral("the question's button could not be clicked"));
        return false;
    }
    if (!QTest::qWaitFor([this]() { return !shownPopup(_window(), QStringLiteral("planPrompt")); }, ZvtTest::scaledMs(15000))) {
        ZvtTest::note(QStringLiteral("the question stayed after its answer: ") + describeOverlays(_window()));
        return false;
    }
    return true;
}

bool PlanFilesScreenTest::_clickMap(double fx, double fy)
{
    QQuickItem *map = find(_window(), QStringLiteral("planMap"));
    if (!map || !waitForFrame(_window())) {
        return false;
    }
    // The frame awaited before the click brings the map's layout up to date, so the computed point
    // is the right one; the frame after it lets the click take effect on screen before the caller
    // looks.
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(map, fx, fy));
    return waitForFrame(_window());
}

void PlanFilesScreenTest::_plan(int count)
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolTakeoff"))));
    QTRY_COMPARE(int(_mission()->visualItems()->count()), 2);
    QVERIFY(_clickMap(0.35, 0.6));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));
    for (int i = 2; i < count; i++) {
        QVERIFY(_clickMap(0.3 + 0.05 * i, 0.4));
        // Waiting for the count after each click keeps the clicks apart: the next one is sent only
        // when the item before it exists, and each lands 0.05 further right, so that it does not
        // hit the last waypoint.
        QTRY_COMPARE(int(_mission()->visualItems()->count()), i + 1);
    }
    // The same button that started adding is clicked again to end it, so that later clicks on the
    // map add nothing more.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));
    QTRY_COMPARE(_mission()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
}

QList<ZvtSimVehicle::Message> PlanFilesScreenTest::_items(int missionType) const
{
    QList<ZvtSimVehicle::Message> items;
    for (const ZvtSimVehicle::Message &message : _sim.received(QStringLiteral("MISSION_ITEM_INT"))) {
        if (int(message.number(QStringLiteral("mission_type"))) == missionType) {
            items.append(message);
        }
    }
    return items;
}

void PlanFilesScreenTest::initTestCase()
{
    QVERIFY(startStation());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
    // The view may not exist yet on the first tries, so the null check must come before
    // isVisible().
    QTRY_VERIFY(_planView() && _planView()->isVisible());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));
    QVERIFY(QDir().mkpath(_folder()));
}

void PlanFilesScreenTest::saveByBareName()
{
    // A plan from the empty template, planned by clicks.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planCreator_0"))));
    // The file panel is put away while the map is clicked and brought back before Save As is
    // looked up. The button toggles the panel, so each click is followed by a wait for the state
    // it should lead to.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("planFilePanel")));
    _plan(3);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));

    // Names that cannot be files are refused with the reason; the dialog stays. "." names the folder shown, which
    // stays shown.
    _openSaveAs();
    // Each entry pairs a typed name with the error expected for it. "a/b" is read as a file "b" in
    // a folder "a" that does not exist, so the reason quotes that folder's full path; "." is no
    // error at all, so its reason is empty.
    const QList<std::pair<QString, QString>> refused = {
        {QString(), QStringLiteral("Type a file name.")},
        {QStringLiteral("a/b"), QStringLiteral("There is no folder \"%1\".").arg(_path(QStringLiteral("a")))},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".plan"), QStringLiteral("A plan's name cannot begin with \".\": the file would be hidden, and the plan library does not list it.")},
        {QStringLiteral(".walk"), QStringLiteral("A plan's name cannot begin with \".\": the file would be hidden, and the plan library does not list it.")},
    };
    for (const auto &[name, reason] : refused) {
        QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("fileDialogName")), name));
        // The reason of the name before may still be showing, so this waits for the new text. For
        // ".", that means waiting until the message about "a/b" has gone.
        QTRY_COMPARE(_text(QStringLiteral("fileDialogError")), reason);
        QVERIFY(findVisible(_window(), QStringLiteral("fileDialogAccept")));
        QCOMPARE(QDir(_text(QStringLiteral("fileDialogFolder"))).canonicalPath(), QDir(_folder()).canonicalPath());
    }
    // "." with the extension would be the hidden file "..plan"; none of the hidden names was written.
    QVERIFY(!QFileInfo::exists(_path(QStringLiteral("..plan"))));
    QVERIFY(!QFileInfo::exists(_path(QStringLiteral(".plan"))));
    QVERIFY(!QFileInfo::exists(_path(QStringLiteral(".walk.plan"))));
    // A bare name, with Enter: saved with the extension, in the mission folder, and listed.
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("fileDialogName")), QStringLiteral("walk1")));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
    QTRY_VERIFY(QFileInfo::exists(_path(QStringLiteral("walk1.plan"))));
    QCOMPARE(_controller()->currentPlanFile(), _path(QStringLiteral("walk1.plan")));
    QTRY_VERIFY(_listShows(QStringLiteral("walk1.plan")));
    // The planned home is saved with the planned altitude (a number), though the launch click gave it none.
    QFile saved(_path(QStringLiteral("walk1.plan")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // A missing key or a value of another type yields an empty object or array here, so a
    // malformed file fails at the size check below and does not crash. The array holds latitude,
    // longitude and altitude, in that order.
    const QJsonArray home = QJsonDocument::fromJson(saved.readAll()).object()["mission"].toObject()["plannedHomePosition"].toArray();
    QCOMPARE(home.size(), 3);
    QVERIFY(home.at(2).isDouble());
    QCOMPARE(home.at(2).toDouble(), _mission()->settingsItem()->plannedHomePositionAltitude()->rawValue().toDouble());
}

void PlanFilesScreenTest::saveAsStaysInMissionFolder()
{
    const QByteArray first = _hash(_path(QStringLiteral("walk1.plan")));
    // The second Save As opens where the first saved, with no name to append to; the accept button saves.
    _openSaveAs();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogName"))));
    // Single key presses are sent instead of typeInto(), which would submit the name itself; this
    // way the file can only come from the click on the accept button.
    for (const QChar c : QStringLiteral("walk2")) {
        QTest::keyClick(_window(), c.toLatin1());
    }
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogAccept"))));
    QTRY_VERIFY(QFileInfo::exists(_path(QStringLiteral("walk2.plan"))));
    QTRY_VERIFY(_listShows(QStringLiteral("walk2.plan")));
    QCOMPARE(_hash(_path(QStringLiteral("walk1.plan"))), first);
    // Each card of the list holds its own buttons, at both window sizes.
    const QSize kept = _window()->size();
    for (const QSize &size : {QSize(1280, 720), QSize(1600, 1000)}) {
        _window()->resize(size);
        QVERIFY(waitForFrame(_window()));
        QList<QQuickItem *> cards;
        QList<QQuickItem *> pending{_window()->contentItem()};
        // Walks the whole item tree breadth first, and anew for each size, since the list may have
        // rebuilt its cards on resizing. The underscore in the prefix matters: without it, the
        // "planListCardButtons" items inside the cards would be collected as cards.
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName().startsWith(QStringLiteral("planListCard_")) && item->isVisible()) {
                cards.append(item);
            }
            pending += item->childItems();
        }
        QVERIFY(cards.size() >= 2);
        for (QQuickItem *card : cards) {
            QQuickItem *buttons = find(card, QStringLiteral("planListCardButtons"));
            QVERIFY(buttons);
            // childrenRect() spans the buttons as they are really laid out, so one that sticks out
            // is noticed even if its container is no wider than the card. Both rectangles are
            // taken to scene coordinates, the common ground for comparing them, and the check is
            // retried while the layout settles.
            QTRY_VERIFY2(card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))
                             .contains(buttons->mapRectToScene(buttons->childrenRect())),
                         qPrintable(card->objectName()));
        }
    }
    _window()->resize(kept);
    QVERIFY(waitForFrame(_window()));
    _shoot(QStringLiteral("plan-list"));

    // Saving over a file asks first; declined, the file stays as it was.
    _openSaveAs();
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("fileDialogName")), QStringLiteral("walk1")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("fileDialogReplaceText")));
    QCOMPARE(_text(QStringLiteral("fileDialogReplaceText")), QStringLiteral("\"walk1.plan\" already exists. Do you want to replace it?"));
    // Declining only takes back the question; the dialog beneath stays open and has to be
    // cancelled separately.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogReplaceNo"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogCancel"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
    QCOMPARE(_hash(_path(QStringLiteral("walk1.plan"))), first);
    // The declined save must not switch the open plan either: walk2.plan, from the save before, is
    // still the current file.
    QCOMPARE(_controller()->currentPlanFile(), _path(QStringLiteral("walk2.plan")));
}

void PlanFilesScreenTest::newFileLeavesSavedPlan()
{
    const QByteArray first = _hash(_path(QStringLiteral("walk1.plan")));
    const QByteArray second = _hash(_path(QStringLiteral("walk2.plan")));
    // "New file" chosen reads as chosen, and a template then makes a new file.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("createPlanNewFile"))));
    QTRY_VERIFY(!_controller()->createPlanOverwriteDefault());
    QVERIFY(findVisible(_window(), QStringLiteral("createPlanNewFile"))->property("checked").toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("createPlanOverwrite"))->property("checked").toBool());
    QCOMPARE(_text(QStringLiteral("createPlanTarget")), QStringLiteral("A template starts a new plan file."));
    _shoot(QStringLiteral("template-panel"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planCreator_1"))));
    QString question;
    QVERIFY(_answerPrompt(true, &question));
    QCOMPARE(question, QStringLiteral("Create a new plan file with this template. Current unsaved edits will be discarded. Continue?"));
    // The new file's name is left open; the case asks only that it is no longer walk2.plan and
    // that it lies in the mission folder.
    QTRY_VERIFY(_controller()->currentPlanFile() != _path(QStringLiteral("walk2.plan")));
    // "x" stands for any file in the mission folder and need not exist, since absolutePath() only
    // works on the text. Taking both sides through it gives them the same spelling.
    QCOMPARE(QFileInfo(_controller()->currentPlanFile()).absolutePath(), QFileInfo(_path(QStringLiteral("x"))).absolutePath());
    QCOMPARE(_hash(_path(QStringLiteral("walk1.plan"))), first);
    QCOMPARE(_hash(_path(QStringLiteral("walk2.plan"))), second);
}

void PlanFilesScreenTest::overwriteNamesTheFile()
{
    // The case before left a freshly made plan open, so walk1.plan has to be loaded first: the
    // overwrite acts on the current file, and both the panel and the question are expected to name
    // it.
    _controller()->loadPlanFromList(_path(QStringLiteral("walk1.plan")));
    QTRY_COMPARE(_controller()->currentPlanFile(), _path(QStringLiteral("walk1.plan")));
    const QByteArray first = _hash(_path(QStringLiteral("walk1.plan")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("createPlanOverwrite"))));
    QTRY_VERIFY(_controller()->createPlanOverwriteDefault());
    QTRY_COMPARE(_text(QStringLiteral("createPlanTarget")), QStringLiteral("A template replaces all items of walk1.plan."));

    // The question names the file; declined, nothing changes.
    const QString expected = QStringLiteral("The current operation will clear all nodes in the schedule file. Do you want to continue?\n\nwalk1.plan");
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planCreator_2"))));
    QString question;
    QVERIFY(_answerPrompt(false, &question));
    QCOMPARE(question, expected);
    QCOMPARE(_hash(_path(QStringLiteral("walk1.plan"))), first);
    // Confirmed: that file, and only it, takes the template.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planCreator_2"))));
    QVERIFY(_answerPrompt(true, &question));
    QCOMPARE(question, expected);
    // The template reaches the file some time after the question closes, so the hash is polled.
    // From here on walk1.plan no longer holds the plan made by clicks; the later cases that need a
    // full plan use walk2.plan.
    QTRY_VERIFY(_hash(_path(QStringLiteral("walk1.plan"))) != first);
    QCOMPARE(_controller()->currentPlanFile(), _path(QStringLiteral("walk1.plan")));
    // Puts the choice back to "New file", so that no later case starts in overwrite mode.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("createPlanNewFile"))));
    QTRY_VERIFY(!_controller()->createPlanOverwriteDefault());
}

/// The text of the shown item of this name: several file dialogs hold items of the same names.
static QString _shownText(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findVisible(window, name);
    return item ? item->property("text").toString() : QStringLiteral("<no shown %1>").arg(name);
}

void PlanFilesScreenTest::saveByNameEndingInExtension()
{
    // The plan saved whole before, saved by names that end in the extension's letters: those are bare names,
    // saved with the extension, and asked about when that file exists; declined, the file stays as it was.
    _controller()->loadPlanFromList(_path(QStringLiteral("walk2.plan")));
    QTRY_COMPARE(_controller()->currentPlanFile(), _path(QStringLiteral("walk2.plan")));
    // One round of the loop: the button that opens the dialog, the name typed and the file that
    // should result. "flightplan" ends in "plan" but has no dot before it, so it counts as a bare
    // name and becomes flightplan.plan; likewise "mykml" becomes mykml.kml.
    struct Save {
        QString button;
        QString name;
        QString file;
    };
    const QList<Save> saves = {
        {QStringLiteral("planSaveAs"), QStringLiteral("flightplan"), QStringLiteral("flightplan.plan")},
        {QStringLiteral("planSaveAs"), QStringLiteral("testplan"), QStringLiteral("testplan.plan")},
        {QStringLiteral("planSaveAsKml"), QStringLiteral("mykml"), QStringLiteral("mykml.kml")},
    };
    for (const Save &save : saves) {
        // The first save must meet no existing file, otherwise the dialog would ask about
        // replacing it and not close. The second save, by the same name, is there to bring up that
        // question.
        QVERIFY(!QFileInfo::exists(_path(save.file)));
        QVERIFY(click(_window(), findVisible(_window(), save.button)));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findVisible(_window(), QStringLiteral("fileDialogName"))));
        QVERIFY(typeInto(_window(), name, save.name));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
        QTRY_VERIFY2(QFileInfo::exists(_path(save.file)), qPrintable(save.file));
        // Guards against the ending being taken for an extension, which would leave a file called
        // just "flightplan".
        QVERIFY(!QFileInfo::exists(_path(save.name)));
        const QByteArray saved = _hash(_path(save.file));

        QVERIFY(click(_window(), findVisible(_window(), save.button)));
        // The name field is looked up again, because the pointer from the first opening belongs to
        // a dialog that has been closed since.
        QTRY_VERIFY((name = findVisible(_window(), QStringLiteral("fileDialogName"))));
        QVERIFY(typeInto(_window(), name, save.name));
        QTRY_VERIFY2(findVisible(_window(), QStringLiteral("fileDialogReplaceText")), qPrintable(save.name));
        QCOMPARE(_shownText(_window(), QStringLiteral("fileDialogReplaceText")),
                 QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(save.file));
        if (save.name == QLatin1String("flightplan")) {
            _shoot(QStringLiteral("replace-question"));
        }
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogReplaceNo"))));
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogCancel"))));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
        QCOMPARE(_hash(_path(save.file)), saved);
    }
}

void PlanFilesScreenTest::folderWithUrlCharacters()
{
    // A folder whose name holds "#" and "%" lists its files; one chosen there is imported.
    const QString folder = _path(QStringLiteral("field #2 100%25"));
    QVERIFY(QDir().mkpath(folder));
    // QFile::copy() does not replace an existing file and returns false then, so the target folder
    // must not hold a north.plan yet.
    QVERIFY(QFile::copy(_path(QStringLiteral("walk2.plan")), QDir(folder).filePath(QStringLiteral("north.plan"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planImport"))));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = findVisible(_window(), QStringLiteral("fileDialogEntry_field #2 100%25"))));
    QVERIFY(waitForFrame(_window()));
    // A double click enters the folder, while the file below is only selected by a single click
    // and then taken with the accept button. The frame awaited before it makes the entry's
    // position current.
    QTest::mouseDClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(entry));
    QTRY_COMPARE(_shownText(_window(), QStringLiteral("fileDialogFolder")), folder);
    QTRY_VERIFY((entry = findVisible(_window(), QStringLiteral("fileDialogEntry_north.plan"))));
    _shoot(QStringLiteral("folder-url-characters"));
    QVERIFY(click(_window(), entry));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogAccept"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
    // The import puts a copy under the same name into the mission folder. north.plan was itself
    // copied from walk2.plan, so equal hashes show that the content came through unchanged.
    QTRY_VERIFY(QFileInfo::exists(_path(QStringLiteral("north.plan"))));
    QCOMPARE(_hash(_path(QStringLiteral("north.plan"))), _hash(_path(QStringLiteral("walk2.plan"))));
}

void PlanFilesScreenTest::typedPathsAndLastFolder()
{
    // Save As takes a path relative to the folder shown or an absolute one, and opens next where it saved last.
    const QString sub = _path(QStringLiteral("typed"));
    QVERIFY(QDir().mkpath(sub));
    // Saves once by the typed path and returns what went wrong, or an empty string on success. It
    // returns a value, so it cannot use the QVERIFY macros; the caller checks the text, which then
    // appears in the failure message. It also compares the folder the dialog opens in, before
    // typing can change it.
    const auto saveAs = [this](const QString &typed, const QString &opensIn) -> QString {
        if (!click(_window(), findVisible(_window(), QStringLiteral("planSaveAs")))) {
            return QStringLiteral("no Save As");
        }
        QQuickItem *name = nullptr;
        if (!QTest::qWaitFor([&]() { return (name = findVisible(_window(), QStringLiteral("fileDialogName"))); }, ZvtTest::scaledMs(5000))) {
            return QStringLiteral("no dialog");
        }
        const QString shown = _shownText(_window(), QStringLiteral("fileDialogFolder"));
        if (shown != opensIn) {
            return QStringLiteral("opened in %1, not %2").arg(shown, opensIn);
        }
        // The dialog closing is the sign that the name was accepted. If it stays open, the error
        // it shows is put into the result.
        if (!typeInto(_window(), name, typed)
            || !QTest::qWaitFor([this]() { return !findVisible(_window(), QStringLiteral("fileDialogAccept")); }, ZvtTest::scaledMs(5000))) {
            return QStringLiteral("%1 stayed: %2").arg(typed, _shownText(_window(), QStringLiteral("fileDialogError")));
        }
        return QString();
    };
    // The detour through ".." has to vanish: the current file is compared below with the plain
    // path typed/walk3.plan. The next call expects the dialog to open in "typed", because that is
    // where this one saved, although it then types an absolute path to the mission folder.
    QString failed = saveAs(QStringLiteral("typed/../typed/walk3"), _folder());
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_VERIFY(QFileInfo::exists(QDir(sub).filePath(QStringLiteral("walk3.plan"))));
    QCOMPARE(_controller()->currentPlanFile(), QDir(sub).filePath(QStringLiteral("walk3.plan")));
    failed = saveAs(_path(QStringLiteral("walk4")), sub);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_VERIFY(QFileInfo::exists(_path(QStringLiteral("walk4.plan"))));
    // A typed folder is shown to choose in; the dialog opened again is back where the last plan went.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planSaveAs"))));
    QQuickItem *name = nullptr;
    QTRY_VERIFY((name = findVisible(_window(), QStringLiteral("fileDialogName"))));
    QCOMPARE(_shownText(_window(), QStringLiteral("fileDialogFolder")), _folder());
    // The name matches an existing folder, so it is opened and not saved as typed.plan. The name
    // field is empty afterwards, ready for a file name.
    QVERIFY(typeInto(_window(), name, QStringLiteral("typed")));
    QTRY_COMPARE(_shownText(_window(), QStringLiteral("fileDialogFolder")), sub);
    QVERIFY(findVisible(_window(), QStringLiteral("fileDialogEntry_walk3.plan")));
    QCOMPARE(_shownText(_window(), QStringLiteral("fileDialogName")), QString());
    _shoot(QStringLiteral("typed-folder"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogCancel"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("fileDialogAccept")));
}

void PlanFilesScreenTest::startCameraActionNumbered()
{
    // A start that takes photos sends that command after home: the list numbers it, and counts on from it.
    const QJsonObject capture{{"type", "SimpleItem"}, {"autoContinue", true}, {"command", 2000}, {"doJumpId", 1}, {"frame", 2},
                              {"params", QJsonArray{0, 5, 0, QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}}};
    const QJsonObject waypoint{{"type", "SimpleItem"}, {"autoContinue", true}, {"command", 16}, {"doJumpId", 2}, {"frame", 3},
                               {"params", QJsonArray{0, 0, 0, QJsonValue(), 47.002, 8.0, 30}}, {"Altitude", 30}, {"AltitudeMode", 1},
                               {"AMSLAltAboveTerrain", QJsonValue()}};
    const QJsonObject mission{{"version", 2}, {"firmwareType", 12}, {"vehicleType", 2}, {"cruiseSpeed", 15}, {"hoverSpeed", 5},
                              {"globalPlanAltitudeMode", 1}, {"items", QJsonArray{capture, waypoint}},
                              {"plannedHomePosition", QJsonArray{47.0, 8.0, 400}}};
    const QJsonObject plan{{"fileType", "Plan"}, {"version", 1}, {"groundStation", "Zavolta"}, {"mission", mission},
                           {"geoFence", QJsonObject{{"version", 2}, {"circles", QJsonArray()}, {"polygons", QJsonArray()}}},
                           {"rallyPoints", QJsonObject{{"version", 2}, {"points", QJsonArray()}}}};
    QFile file(_path(QStringLiteral("camstart.plan")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QJsonDocument(plan).toJson()) > 0);
    // Closing writes out what is still buffered; the controller opens the file by its name on the
    // next line and must find it complete.
    file.close();
    _controller()->loadPlanFromList(file.fileName());
    // If the plan does not load, the failure shows the text of the message on screen, which is
    // more telling than the file comparison.
    QTRY_VERIFY2(_controller()->currentPlanFile() == file.fileName(), qPrintable(_shownText(_window(), QStringLiteral("messageText"))));
    QTRY_COMPARE(_mission()->visualItems()->count(), 2);
    // The plan has two items in the file and still only two visual ones: the photo command is
    // taken into the settings item at index 0, and the waypoint is at index 1. The sequence
    // numbers count what is sent: home 0, photo command 1, waypoint 2.
    QCOMPARE(_mission()->visualItems()->value<VisualMissionItem *>(1)->sequenceNumber(), 2);
    // The button toggles the panel, so it is clicked only if the panel is showing; otherwise the
    // click would open it.
    if (findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    }
    QTRY_COMPARE(_shownText(_window(), QStringLiteral("planStartCommand_0")), QStringLiteral("1 Start image capture: Take photos (time)"));
    QVERIFY(!findVisible(_window(), QStringLiteral("planStartCommand_1")));
    // The space after the digit is part of the check: without it, a title numbered 20 would pass
    // as well.
    QVERIFY(_shownText(_window(), QStringLiteral("planItemTitle_1")).startsWith(QStringLiteral("2 ")));
    _shoot(QStringLiteral("start-camera-action"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("planFilePanel")));
}

void PlanFilesScreenTest::vehicleAltitudes()
{
    _config = VehicleTest::connectSimVehicle(_sim, {"--autopilot", "ardupilot", "--rate", "10", "--with", "mission"});
    QVERIFY(_config);
    Vehicle *vehicle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((vehicle = MultiVehicleManager::instance()->activeVehicle()), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->homePosition().isValid(), ZvtTest::scaledMs(10000));
    (void)dismissMessages(_window());
    // The vehicle's plan replaces the offline one.
    QVERIFY(_answerPrompt(false));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->offline(), ZvtTest::scaledMs(10000));
    // The exchange with the vehicle must be over before the plan is cleared, or items still
    // arriving could fill it again. _plan() needs it empty, since it expects exactly 2 items after
    // the takeoff.
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), ZvtTest::scaledMs(15000));
    _controller()->removeAll();

    // A plan made by clicks: the planned home stands at the vehicle's altitude, not 0.
    const double homeAltitude = vehicle->homePosition().altitude();
    // Only a home clearly above 0 can tell the vehicle's altitude from one that was never set.
    QVERIFY(homeAltitude > 100);
    if (findVisible(_window(), QStringLiteral("planFilePanel"))) {
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    }
    _plan(3);
    auto *settings = _mission()->visualItems()->value<MissionSettingsItem *>(0);
    QVERIFY(settings);
    QTRY_COMPARE(settings->coordinate().altitude(), homeAltitude);
    QCOMPARE(settings->plannedHomePositionAltitude()->rawValue().toDouble(), homeAltitude);

    // A new rally point flies at the altitude the waypoints get.
    const double defaultAltitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    QVERIFY(defaultAltitude > 0);
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("layerRally")), ZvtTest::scaledMs(10000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("layerRally"))));
    // The same add button as for waypoints; with the rally layer chosen, the map click creates a
    // rally point. It is clicked again further down to end adding.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));
    QVERIFY(_clickMap(0.4, 0.6));
    RallyPointController *rally = _controller()->rallyPointController();
    QTRY_COMPARE(rally->points()->count(), 1);
    QCOMPARE(rally->points()->value<RallyPoint *>(0)->coordinate().altitude(), defaultAltitude);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolAdd"))));
    (void)closeLeftOvers(_window());

    // Uploaded, every altitude as planned; home first, at the vehicle's altitude.
    const qsizetype sentBefore = _items(0).size();
    QTRY_VERIFY(_mission()->readyForSaveState() == VisualMissionItem::ReadyForSave);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    // The plan was begun offline, for another vehicle type: the operator confirms it.
    QVERIFY(_answerPrompt(true));
    // Seeing a rally item shows that the upload is really under way. Waiting for syncInProgress()
    // alone could pass at once, before the transfer has begun.
    QTRY_VERIFY_WITH_TIMEOUT(_items(2).size() >= 1, ZvtTest::scaledMs(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), ZvtTest::scaledMs(20000));
    const QList<ZvtSimVehicle::Message> mission = _items(0).mid(sentBefore);
    QVERIFY(mission.size() >= 3);
    QCOMPARE(mission.at(0).number(QStringLiteral("seq")), 0.0);
    // MAVLink carries z as a 32-bit float, so both sides are narrowed before comparing. A double
    // of 0.1, for example, comes back as about 0.1000000015, which QCOMPARE would not accept as
    // equal to the original.
    QCOMPARE(float(mission.at(0).number(QStringLiteral("z"))), float(homeAltitude));
    for (int i = 1; i < mission.size(); i++) {
        QVERIFY2(mission.at(i).number(QStringLiteral("z")) > 0, qPrintable(QString::number(i)));
    }
    QCOMPARE(float(_items(2).last().number(QStringLiteral("z"))), float(defaultAltitude));

    // Read back: the same altitudes.
    QList<double> planned;
    for (int i = 0; i < _mission()->visualItems()->count(); i++) {
        planned.append(_mission()->visualItems()->value<VisualMissionItem *>(i)->coordinate().altitude());
    }
    // The altitudes were noted above because this clears the plan. With the items gone, what is
    // compared after the download can only have come from the vehicle.
    _controller()->removeAll();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("toolFile"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planDownloadMission"))));
    QTRY_VERIFY_WITH_TIMEOUT(_mission()->visualItems()->count() == planned.size(), ZvtTest::scaledMs(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!_controller()->syncInProgress(), ZvtTest::scaledMs(20000));
    for (int i = 0; i < planned.size(); i++) {
        QCOMPARE(float(_mission()->visualItems()->value<VisualMissionItem *>(i)->coordinate().altitude()), float(planned.at(i)));
    }
    QTRY_COMPARE(rally->points()->count(), 1);
    QCOMPARE(float(rally->points()->value<RallyPoint *>(0)->coordinate().altitude()), float(defaultAltitude));
}

void PlanFilesScreenTest::groundedRallyPointRefused()
{
    // A rally point at 0 m keeps the plan off the wire, with the reason.
    RallyPointController *rally = _controller()->rallyPointController();
    auto *point = rally->points()->value<RallyPoint *>(0);
    QVERIFY(point);
    // coordinate() gives a value, so the altitude is changed on a copy and the whole coordinate
    // set again; changing the copy alone would leave the point as it was.
    QGeoCoordinate grounded = point->coordinate();
    grounded.setAltitude(0);
    point->setCoordinate(grounded);
    QVERIFY(rally->altitudeRefusal().startsWith(QStringLiteral("Rally point 1 is at 0 m")));
    // In the MAVLink mission protocol an upload starts with MISSION_COUNT, so if this number is
    // the same after the click, no transfer was begun.
    const qsizetype counts = _sim.received(QStringLiteral("MISSION_COUNT")).size();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("planToolbarUpload"))));
    QTRY_VERIFY(_planView()->property("shownMessages").toStringList().contains(
        QStringLiteral("Unable to Upload: Rally point 1 is at 0 m: an aircraft would rally into the ground. Give it an altitude above home.")));
    // The message has to be answered, because cleanup() fails a case that leaves something open.
    QVERIFY(answerDialog(_window(), QStringLiteral("planMessageDialog"), QStringLiteral("OK")));
    // The second count is taken only after this exchange with the simulator; read straight after
    // the click, it could miss a message still on its way.
    QVERIFY(VehicleTest::syncSimVehicle(_sim, _config->link()) >= 0);
    QCOMPARE(_sim.received(QStringLiteral("MISSION_COUNT")).size(), counts);
}

void PlanFilesScreenTest::cleanupTestCase()
{
    if (_config) {
        // The link configuration is removed while the simulator is still running, and the shared
        // pointer is let go only after the call that uses it. Without a connection there is
        // nothing to remove, but the simulator is told to stop in either case.
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

// Qt Test calls this after every case, including one that failed halfway, so a forgotten dialog is
// closed here and cannot block the next case. It is still reported as a failure: each case has to
// close what it opened.
void PlanFilesScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(PlanFilesScreenTest)

#include "PlanFilesScreenTest.moc"
