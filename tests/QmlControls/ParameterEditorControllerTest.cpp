// The parameter editor's model and its parameter files against the simulated vehicle over UDP on 127.0.0.1:
// categories and groups from the vehicle's metadata, the search, the actions on the wire, files written and
// compared with the vehicle, and bad parameter files.
#include "BadInputRunner.h"
#include "Fact.h"
#include "MavlinkSettings.h"
#include "MultiVehicleManager.h"
#include "ParameterEditorCategory.h"
#include "ParameterEditorController.h"
#include "ParameterEditorDiff.h"
#include "ParameterEditorGroup.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// All cases share one connection and one set of parameters, and Qt Test runs them in the order
// declared here. Each case makes its own controller on the stack, works on it, and checks its
// models, its files or the messages in the simulator's log. Parameter values are shared state: the
// searches and diffs expect those set in initTestCase, so a case that changes one has to write it
// back. The log also keeps growing, so cases that count messages first note where it stands.
class ParameterEditorControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void categoriesAndGroups();
    void tableModel();
    void search_data();
    void search();
    void searchBurstRunsOnce();
    void spacesActAsEmpty();
    void laterParameterSortsIn();
    void actionsOnTheWire();

    void saveForms_data();
    void saveForms();
    void savedFileDiffsEmpty();
    void diffCases_data();
    void diffCases();
    void sendDiffSendsCheckedRows();
    void fileErrors();
    void badParameterFiles();

private:
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static QStringList _names(const ParameterTableModel *model);
    static QStringList _objectNames(QmlObjectListModel *list);
    static bool _write(const QString &path, const QByteArray &bytes);
    /// Waits for the search timer to run and the results to change.
    bool _searchFor(ParameterEditorController &controller, const QString &text);
    QList<ZvtSimVehicle::Message> _sets(const QString &name) const;
    void _attachMetaData(Fact *fact);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Holds every file the cases write, apart from those of the bad input runner. No case creates
    // a subdirectory "no" in it, which fileErrors depends on.
    QTemporaryDir _dir;
};

void ParameterEditorControllerTest::initTestCase()
{
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    // Done before connecting, so that no parameters cached by an earlier run are at hand and the
    // names and values come from the simulator.
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
    // Of the parameters with metadata, only SYS_HITL differs from its default (1 against 0), which
    // makes it the one modified parameter for the searches. The TST names get no metadata, and
    // TST[1] supplies a bracket to search for.
    const QString params = QStringLiteral(
        R"([{"name":"TST_CELLS","type":"UINT8","value":4},)"
        R"({"name":"SYS_AUTOCONFIG","type":"INT32","value":0},)"
        R"({"name":"MAV_SYS_ID","type":"INT32","value":1},)"
        R"({"name":"SYS_HITL","type":"INT32","value":1},)"
        R"({"name":"COM_RC_LOSS_T","type":"REAL32","value":0.5},)"
        R"({"name":"TST[1]","type":"INT32","value":3},)"
        R"({"name":"NAV_SPEED","type":"REAL32","value":5.5},)"
        R"({"name":"RO_PARAM","type":"INT32","value":5},)"
        R"({"name":"TST_MASK","type":"INT32","value":1}])");
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--autopilot", "px4", "--params", params});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    ParameterManager *manager = _vehicle->parameterManager();
    // The facts fetched below exist only once the parameters have arrived, and they are
    // dereferenced without a check.
    QVERIFY(QTest::qWaitFor([manager]() { return manager->parametersReady(); }, 60000));
    // The controllers are made without naming a vehicle, so an active one has to be there before
    // the first case.
    QVERIFY(QTest::qWaitFor([]() { return MultiVehicleManager::instance()->activeVehicle() != nullptr; }, 5000));
    QVERIFY(_dir.isValid());

    // The categories, groups and texts the firmware's metadata would give; the others keep the fact system's.
    for (const Fact *fact : {manager->getParameter(-1, "MAV_SYS_ID"), manager->getParameter(-1, "SYS_HITL"),
                             manager->getParameter(-1, "SYS_AUTOCONFIG"), manager->getParameter(-1, "COM_RC_LOSS_T"),
                             manager->getParameter(-1, "NAV_SPEED"), manager->getParameter(-1, "RO_PARAM")}) {
        _attachMetaData(const_cast<Fact *>(fact));
    }
    // A parameter announced later gets its metadata before the editor sees it.
    connect(manager, &ParameterManager::factAdded, this, [this](int, Fact *fact) { _attachMetaData(fact); });
}

// Looks the fact up by name and gives it the table's category, group, texts and default. It serves
// both the facts present at the start and those announced later, such as COM_DL_LOSS_T; a name
// outside the table leaves the fact untouched.
void ParameterEditorControllerTest::_attachMetaData(Fact *fact)
{
    struct Info
    {
        const char *category;
        const char *group;
        const char *shortDescription;
        const char *longDescription;
        QVariant defaultValue;
    };
    static const QMap<QString, Info> infos{
        {"MAV_SYS_ID", {"Standard", "MAVLink", "MAVLink system ID", "The ID on every link", 1}},
        {"SYS_HITL", {"Standard", "System", "Hardware in the loop", "Enables HITL", 0}},
        {"SYS_AUTOCONFIG", {"System", "System", "Automatic configuration", "Resets the airframe", 0}},
        {"COM_RC_LOSS_T", {"Standard", "Commander", "RC loss time-out", "Seconds without RC", 0.5}},
        {"COM_DL_LOSS_T", {"Standard", "Commander", "Data link loss time-out", "Seconds without link", 10}},
        {"NAV_SPEED", {"Standard", "Misc", "Cruise speed", "Speed between waypoints", 5.5}},
        {"RO_PARAM", {"Standard", "System", "Read only", "Never written", 5}},
    };
    // A const lookup of an unknown name would return an empty Info, and the fact would lose its
    // own metadata to blank texts.
    if (!infos.contains(fact->name())) {
        return;
    }
    // The const operator[] of QMap returns a copy; binding it to a const reference keeps that copy
    // alive until the function ends.
    const Info &info = infos[fact->name()];
    // The test object is the parent, so the metadata stays valid through all cases.
    auto *metaData = new FactMetaData(fact->type(), fact->name(), this);
    metaData->setCategory(QString::fromLatin1(info.category));
    metaData->setGroup(QString::fromLatin1(info.group));
    metaData->setShortDescription(QString::fromLatin1(info.shortDescription));
    metaData->setLongDescription(QString::fromLatin1(info.longDescription));
    metaData->setRawDefaultValue(info.defaultValue);
    // Only RO_PARAM is read-only, for the diff row that must leave it out.
    metaData->setReadOnly(fact->name() == QLatin1String("RO_PARAM"));
    fact->setMetaData(metaData, false);
}

void ParameterEditorControllerTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void ParameterEditorControllerTest::init()
{
    _app()->clearAppMessages();
}

// A null model gives an empty list, so a comparison fails with a readable difference instead of a
// crash.
QStringList ParameterEditorControllerTest::_names(const ParameterTableModel *model)
{
    QStringList names;
    for (int row = 0; model && row < model->rowCount(); row++) {
        names << model->factAt(row)->name();
    }
    return names;
}

// Reads the name as a property, so the same helper serves categories and groups. An object without
// that property adds an empty string.
QStringList ParameterEditorControllerTest::_objectNames(QmlObjectListModel *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); i++) {
        names << list->get(i)->property("name").toString();
    }
    return names;
}

bool ParameterEditorControllerTest::_write(const QString &path, const QByteArray &bytes)
{
    return ZvtTest::BadInputRunner::writeFile(path, bytes);
}

bool ParameterEditorControllerTest::_searchFor(ParameterEditorController &controller, const QString &text)
{
    // The spy is connected before the text changes, so the reset cannot be missed. The result is
    // false if none comes within five seconds.
    QSignalSpy resets(controller.searchResults(), &QAbstractItemModel::modelReset);
    controller.setProperty("searchText", text);
    return resets.wait(5000);
}

// Collects from the whole log since the connection, so callers that look for new writes compare
// with a size taken earlier.
QList<ZvtSimVehicle::Message> ParameterEditorControllerTest::_sets(const QString &name) const
{
    QList<ZvtSimVehicle::Message> sets;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PARAM_SET"))) {
        if (m.text(QStringLiteral("param_id")) == name) {
            sets.append(m);
        }
    }
    return sets;
}

void ParameterEditorControllerTest::categoriesAndGroups()
{
    ParameterEditorController controller;
    const QStringList categories = _objectNames(controller.categories());
    QCOMPARE(categories.first(), QStringLiteral("Standard"));
    QCOMPARE(categories.last(), QStringLiteral("Other"));
    QVERIFY(categories.contains(QStringLiteral("System")));
    // A set drops duplicates, so equal sizes mean that no category is listed twice.
    QCOMPARE(categories.size(), QSet<QString>(categories.begin(), categories.end()).size());

    for (int i = 0; i < controller.categories()->count(); i++) {
        auto *category = controller.categories()->value<ParameterEditorCategory *>(i);
        const QStringList groups = _objectNames(category->groups());
        QVERIFY(!groups.isEmpty());
        if (groups.contains(QStringLiteral("Misc"))) {
            QCOMPARE(groups.last(), QStringLiteral("Misc"));
        }
    }

    // Built in name order (Other came first), then Standard to the front, Other and Misc to the end.
    QCOMPARE(categories, (QStringList{"Standard", "System", "Other"}));
    auto *standard = controller.categories()->value<ParameterEditorCategory *>(0);
    // Plain name order would give Commander, MAVLink, Misc, System; Misc is moved behind System.
    QCOMPARE(_objectNames(standard->groups()), (QStringList{"Commander", "MAVLink", "System", "Misc"}));
    // The first category's first group is shown.
    QCOMPARE(controller.currentCategory(), standard);
    auto *first = standard->groups()->value<ParameterEditorGroup *>(0);
    QCOMPARE(controller.currentGroup(), first);
    QCOMPARE(controller.parameters(), first->facts());
    QCOMPARE(first->componentId(), 1);

    // A fact without metadata of its own lands in Other / Misc.
    auto *other = controller.categories()->value<ParameterEditorCategory *>(controller.categories()->count() - 1);
    auto *misc = other->group(QStringLiteral("Misc"));
    QVERIFY(misc);
    QVERIFY(_names(misc->facts()).contains(QStringLiteral("TST_CELLS")));

    // Connected only now, so that the counts cover the category change below and not the initial
    // selection.
    QSignalSpy groupChanged(&controller, &ParameterEditorController::currentGroupChanged);
    QSignalSpy parametersChanged(&controller, &ParameterEditorController::parametersChanged);
    controller.setCurrentCategory(other);
    // Choosing a category also selects its first group, and each signal comes exactly once for
    // that step.
    QCOMPARE(controller.currentGroup(), other->groups()->get(0));
    QCOMPARE(groupChanged.count(), 1);
    QCOMPARE(parametersChanged.count(), 1);
    // The setter takes any QObject. One of another type leaves no current category and no table to
    // show.
    controller.setCurrentCategory(&controller); // not a category
    QCOMPARE(controller.currentCategory(), nullptr);
    QCOMPARE(controller.parameters(), nullptr);
}

void ParameterEditorControllerTest::tableModel()
{
    ParameterEditorController controller;
    auto *model = qobject_cast<ParameterTableModel *>(controller.parameters());
    QVERIFY(model && model->rowCount() > 0);
    QCOMPARE(model->columnCount(), 3);
    Fact *fact = model->factAt(0);
    QVERIFY(fact);
    // FactRole hands out the Fact itself, while DisplayRole gives text: the name in column 0 and
    // the short description in column 2.
    QCOMPARE(model->data(model->index(0, 0), ParameterTableModel::FactRole).value<Fact *>(), fact);
    QCOMPARE(model->data(model->index(0, 2), Qt::DisplayRole).toString(), fact->shortDescription());
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), fact->name());
    QVERIFY(!model->data(model->index(0, 1), Qt::EditRole).isValid());
    // The row equal to rowCount is the first one past the end; it must give an invalid value.
    QVERIFY(!model->data(model->index(model->rowCount(), 0), Qt::DisplayRole).isValid());

    // Has to be announced before the call that logs it. The case also fails if the warning never
    // comes, so this checks the warning too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid row row:rowCount"));
    QCOMPARE(model->factAt(-1), nullptr);

    ParameterTableModel table;
    QSignalSpy counts(&table, &ParameterTableModel::rowCountChanged);
    table.insert(0, fact);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid row row:rowCount"));
    // Row 7 does not exist in a table with one row. The insert warns but still adds the fact, so
    // the count goes to 2.
    table.insert(7, fact);
    QCOMPARE(table.rowCount(), 2);
    // The signal carries the new count as its first argument.
    QCOMPARE(counts.last().at(0).toInt(), 2);
    table.clear();
    QCOMPARE(counts.last().at(0).toInt(), 0);
    QTest::ignoreMessage(QtWarningMsg, "ParameterTableModel::endReset begin not set");
    // A reset that was never begun is only warned about.
    table.endReset();
}

// The expected names must be in sorted order, because search sorts what it finds before comparing.
void ParameterEditorControllerTest::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modifiedOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name part, any case") << "hitl" << false << QStringList{"SYS_HITL"};
    // Each word has to match somewhere in the same parameter: "mav" in the name MAV_SYS_ID,
    // "system" in its description "MAVLink system ID". The double blank must not count as a word
    // of its own.
    QTest::newRow("two words, name and description") << "mav  system" << false << QStringList{"MAV_SYS_ID"};
    QTest::newRow("two words, one never matches") << "mav nowhere" << false << QStringList{};
    // A lone bracket is not a valid regular expression, so it has to be searched for as plain
    // text.
    QTest::newRow("bracket as plain text") << "[" << false << QStringList{"TST[1]"};
    // A valid expression is used as one: the anchor and the choice of a or h pick two of the SYS
    // names.
    QTest::newRow("pattern") << "^sys_(a|h)" << false << QStringList{"SYS_AUTOCONFIG", "SYS_HITL"};
    QTest::newRow("modified only") << "" << true << QStringList{"SYS_HITL"};
    // SYS_AUTOCONFIG matches the text but has its default value 0, so the modified filter drops
    // it.
    QTest::newRow("modified only, no match") << "autoconfig" << true << QStringList{};
}

void ParameterEditorControllerTest::search()
{
    QFETCH(QString, text);
    QFETCH(bool, modifiedOnly);
    QFETCH(QStringList, expected);
    ParameterEditorController controller;
    QSignalSpy resets(controller.searchResults(), &QAbstractItemModel::modelReset);
    // Both properties are set before events are processed, so the reset waited for below reflects
    // the two together.
    controller.setProperty("showModifiedOnly", modifiedOnly);
    controller.setProperty("searchText", text);
    QVERIFY(resets.wait(5000));
    // While a search is active the shown table is the result model, and neither a category nor a
    // group is current.
    QCOMPARE(controller.parameters(), controller.searchResults());
    QCOMPARE(controller.currentCategory(), nullptr);
    QCOMPARE(controller.currentGroup(), nullptr);
    QStringList found = _names(controller.searchResults());
    found.sort();
    QCOMPARE(found, expected);
}

void ParameterEditorControllerTest::searchBurstRunsOnce()
{
    ParameterEditorController controller;
    QSignalSpy resets(controller.searchResults(), &QAbstractItemModel::modelReset);
    controller.setProperty("searchText", "sys");
    // Held, not waiting for events: the first edit's timer cannot run out before the second edit.
    QThread::msleep(100);
    // Started before the edit that restarts the timer, so that it never counts less than the timer ran.
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    controller.setProperty("searchText", "hitl");
    QVERIFY(resets.wait(5000));
    // If the first edit's timer ran on without a restart, the reset would come about 100 ms
    // earlier by this clock.
    QVERIFY2(sinceSecond.elapsed() >= 250, qPrintable(QString::number(sinceSecond.elapsed())));
    // Leaves time for a second search to show up; directly after the first reset the count could
    // not be more than 1 yet.
    QTest::qWait(400);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(_names(controller.searchResults()), QStringList{"SYS_HITL"});
}

void ParameterEditorControllerTest::spacesActAsEmpty()
{
    ParameterEditorController controller;
    QObject *firstCategory = controller.categories()->get(0);
    // A real search first, so that the current category is cleared and its return can be seen.
    QVERIFY(_searchFor(controller, "sys"));
    QVERIFY(controller.searchResults()->rowCount() > 0);
    // Blanks alone end the search: the results are emptied, and the first category and its group
    // are shown again.
    QVERIFY(_searchFor(controller, "   "));
    QCOMPARE(controller.searchResults()->rowCount(), 0);
    QCOMPARE(controller.currentCategory(), firstCategory);
    QVERIFY(controller.currentGroup());
    QCOMPARE(controller.parameters(), qobject_cast<ParameterEditorGroup *>(controller.currentGroup())->facts());
}

void ParameterEditorControllerTest::laterParameterSortsIn()
{
    // Qt calls directly connected slots in the order they were connected. The handler from
    // initTestCase is older than this controller, so the new fact already has its group when the
    // controller receives it.
    ParameterEditorController controller;
    auto *standard = controller.categories()->value<ParameterEditorCategory *>(0);
    auto *commander = standard->group(QStringLiteral("Commander"));
    QVERIFY(commander);
    QCOMPARE(_names(commander->facts()), QStringList{"COM_RC_LOSS_T"});

    ParameterManager *manager = _vehicle->parameterManager();
    QSignalSpy added(manager, &ParameterManager::factAdded);
    // This class does not remove the parameter again, so the cases after this one run with it
    // present.
    QVERIFY(_sim->command(QStringLiteral("param-add COM_DL_LOSS_T 10 INT32")));
    // The signal may arrive while the command is still being handled. The count is tested first,
    // because wait only notices signals that come after it starts.
    QVERIFY(added.count() || added.wait(5000));
    // Sorted in before the greater name, in its existing group.
    QCOMPARE(_names(commander->facts()), (QStringList{"COM_DL_LOSS_T", "COM_RC_LOSS_T"}));
    const QStringList categories = _objectNames(controller.categories());
    QCOMPARE(categories.first(), QStringLiteral("Standard"));
    QCOMPARE(categories.last(), QStringLiteral("Other"));
}

void ParameterEditorControllerTest::actionsOnTheWire()
{
    ParameterEditorController controller;
    // Messages before this index belong to earlier cases and are left out of the counts.
    const int from = int(_sim->received().size());
    // Counts the messages with the given name that also pass the predicate. It reads the log
    // afresh on each call, since the waits below poll it.
    auto countOf = [this, from](const QString &name, const std::function<bool(const ZvtSimVehicle::Message &)> &match) {
        int n = 0;
        const QList<ZvtSimVehicle::Message> all = _sim->received();
        for (int i = from; i < all.size(); i++) {
            if (all.at(i).name == name && match(all.at(i))) {
                n++;
            }
        }
        return n;
    };
    auto any = [](const ZvtSimVehicle::Message &) { return true; };

    controller.refresh();
    // The request counts add up over the case: 1 after the refresh, 2 after the reset to defaults
    // and 3 after the reset to the vehicle configuration. Each reset must therefore ask for the
    // whole list once more.
    QVERIFY(QTest::qWaitFor([&]() { return countOf("PARAM_REQUEST_LIST", any) == 1; }, 5000));

    controller.resetAllToDefaults();
    // The command may be seen more than once, so at least one is enough, while the list requests
    // have to match exactly.
    QVERIFY(QTest::qWaitFor([&]() {
        return countOf("COMMAND_LONG", [](const ZvtSimVehicle::Message &m) {
                   return int(m.number("command")) == MAV_CMD_PREFLIGHT_STORAGE && m.number("param1") == 2 &&
                          m.number("param2") == -1;
               }) >= 1 &&
               countOf("PARAM_REQUEST_LIST", any) == 2;
    }, 10000));

    controller.resetAllToVehicleConfiguration();
    QVERIFY(QTest::qWaitFor([&]() {
        return countOf("PARAM_SET", [](const ZvtSimVehicle::Message &m) {
                   return m.text("param_id") == QLatin1String("SYS_AUTOCONFIG");
               }) >= 1 &&
               countOf("PARAM_REQUEST_LIST", any) == 3;
    }, 10000));
    Fact *autoconfig = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("SYS_AUTOCONFIG"));
    // The value is read only after the write has been settled.
    QVERIFY(QTest::qWaitFor([&]() { return !_vehicle->parameterManager()->pendingWrites(); }, 10000));
    QCOMPARE(autoconfig->rawValue().toInt(), 2);
    // Back to the value the other cases expect.
    autoconfig->setRawValue(0);
    // Waits again, so that the write back to 0 is not still open when the next case starts.
    QVERIFY(QTest::qWaitFor([&]() { return !_vehicle->parameterManager()->pendingWrites(); }, 10000));
}

// ---- Files

void ParameterEditorControllerTest::saveForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("commaForm");
    QTest::newRow("no dot: tab form, .params appended") << "x" << "x.params" << false;
    QTest::newRow(".param: comma form") << "y.param" << "y.param" << true;
    QTest::newRow(".PARM: comma form") << "z.PARM" << "z.PARM" << true;
    QTest::newRow(".txt: tab form") << "w.txt" << "w.txt" << false;
}

void ParameterEditorControllerTest::saveForms()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(bool, commaForm);
    ParameterEditorController controller;
    controller.saveToFile(_dir.filePath(name));
    QFile file(_dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the piece after the last line break, which would fail the checks
    // made on each line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (commaForm) {
        QVERIFY(lines.contains(QStringLiteral("TST_CELLS,4")));
        // One comma a line means just a name and a value, so a header line without a comma would
        // fail here.
        for (const QString &line : lines) {
            QCOMPARE(line.count(QLatin1Char(',')), 1);
        }
        return;
    }
    // There are eight header lines and at least one parameter; this also guards the fixed indexes
    // below.
    QVERIFY(lines.size() > 8);
    QCOMPARE(lines.at(0), QStringLiteral("# Onboard parameters for Vehicle 1"));
    QCOMPARE(lines.at(7), QStringLiteral("# Vehicle-Id Component-Id Name Value Type"));
    for (int i = 0; i < 8; i++) {
        QVERIFY(lines.at(i).startsWith(QLatin1Char('#')));
    }
    // Integers as they are, floats with 18 decimals.
    const QRegularExpression dataLine(QStringLiteral("^1\t1\t[^\t]+\t-?\\d+(\\.\\d{18})?\t\\d+$"));
    for (int i = 8; i < lines.size(); i++) {
        QVERIFY2(dataLine.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
    }
    // The last field is the MAVLink parameter type: 1 for UINT8, 9 for REAL32.
    QVERIFY(lines.contains(QStringLiteral("1\t1\tTST_CELLS\t4\t1")));
    QVERIFY(lines.contains(QStringLiteral("1\t1\tNAV_SPEED\t5.500000000000000000\t9")));
}

// Saves and compares at once in both forms. A value that lost precision in the text would show up
// as a difference.
void ParameterEditorControllerTest::savedFileDiffsEmpty()
{
    for (const QString &name : {QStringLiteral("same.params"), QStringLiteral("same.param")}) {
        ParameterEditorController controller;
        controller.saveToFile(_dir.filePath(name));
        QVERIFY(controller.buildDiffFromFile(_dir.filePath(name)));
        QCOMPARE(controller.diffList()->count(), 0);
        QCOMPARE(controller.property("diffOtherVehicle").toBool(), false);
        QCOMPARE(controller.property("diffMultipleComponents").toBool(), false);
    }
}

// The expected rows rest on the vehicle's values from initTestCase: TST_CELLS 4, SYS_HITL 1,
// NAV_SPEED 5.5 and RO_PARAM 5.
void ParameterEditorControllerTest::diffCases_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows"); // name=fileValue, "!" ahead for a row without vehicle value
    QTest::addColumn<bool>("otherVehicle");
    QTest::addColumn<bool>("multipleComponents");

    // Only the first line makes a row: its blanks are trimmed and its third field is ignored.
    // SYS_HITL equals the vehicle's value, NOPE is not on the vehicle, and the other two lines
    // hold no data.
    QTest::newRow("PARM in capitals, trimmed comma form")
        << "a.PARM" << QByteArray(" TST_CELLS , 6 ,extra\nSYS_HITL,1\n# comment,7\nNOPE,1\nnocomma\n")
        << QStringList{"TST_CELLS=6"} << false << false;
    // A tab line needs exactly five fields; both lines would otherwise differ from the vehicle's
    // 4.
    QTest::newRow("tab form with four or six fields skipped")
        << "b.params" << QByteArray("1\t1\tTST_CELLS\t6\n1\t1\tTST_CELLS\t6\t1\t0\n") << QStringList{} << false
        << false;
    // Vehicle 7 in the file sets the flag even though the value is the same and no row results.
    QTest::newRow("other vehicle without differences")
        << "c.txt" << QByteArray("7\t1\tTST_CELLS\t4\t1\n") << QStringList{} << true << false;
    // The tab form states the type, here 6 for INT32, so a parameter unknown to the vehicle can
    // still be offered. The comma form in the next row has no type, and the line is dropped.
    QTest::newRow("tab line for a parameter the vehicle lacks")
        << "d" << QByteArray("1\t1\tNEW_PARAM\t3\t6\n") << QStringList{"!NEW_PARAM=3"} << false << false;
    QTest::newRow("comma line for a parameter the vehicle lacks")
        << "e.param" << QByteArray("NEW_PARAM,3\n") << QStringList{} << false << false;
    // Component 2 has no such parameter, so the same name gives a second row without a vehicle
    // value and sets the component flag.
    QTest::newRow("second component")
        << "f.params" << QByteArray("1\t1\tTST_CELLS\t5\t1\n1\t2\tTST_CELLS\t5\t1\n")
        << QStringList{"TST_CELLS=5", "!TST_CELLS=5"} << false << true;
    // Only a # in the first column makes a comment, so the value 7 is ignored. The second line
    // starts with a blank and counts as data, its vehicle field does not match, and 7.25 is shown
    // with three decimals.
    QTest::newRow("comment with leading blank is data of another vehicle")
        << "g.params" << QByteArray("#\t1\tNAV_SPEED\t7\t9\n #\t1\tNAV_SPEED\t7.25\t9\n")
        << QStringList{"NAV_SPEED=7.250"} << true << false;
    QTest::newRow("read-only parameter")
        << "j.params" << QByteArray("1\t1\tRO_PARAM\t6\t6\n") << QStringList{} << false << false;
    // A bad value skips its own line only; SYS_HITL after the two bad lines is still compared.
    QTest::newRow("values that do not convert are skipped")
        << "h.params" << QByteArray("1\t1\tTST_CELLS\tabc\t1\n1\t1\tNEW_PARAM\tx\t6\n1\t1\tSYS_HITL\t0\t6\n")
        << QStringList{"SYS_HITL=0"} << false << false;
    QTest::newRow("comma value that does not convert")
        << "i.param" << QByteArray("TST_CELLS,four\n") << QStringList{} << false << false;
}

void ParameterEditorControllerTest::diffCases()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(bool, otherVehicle);
    QFETCH(bool, multipleComponents);
    const QString path = _dir.filePath(fileName);
    QVERIFY(_write(path, content));

    ParameterEditorController controller;
    QSignalSpy otherSpy(&controller, &ParameterEditorController::diffOtherVehicleChanged);
    QVERIFY(controller.buildDiffFromFile(path));
    QStringList found;
    for (int i = 0; i < controller.diffList()->count(); i++) {
        auto *diff = controller.diffList()->value<ParameterEditorDiff *>(i);
        // Rows start out checked, so sendDiff would send them all unless one is cleared.
        QVERIFY(diff->load);
        found << QStringLiteral("%1%2=%3").arg(diff->noVehicleValue ? "!" : "", diff->name, diff->fileValue);
        // The vehicle value is empty exactly when the row is marked as having none.
        QCOMPARE(diff->vehicleValue.isEmpty(), diff->noVehicleValue);
    }
    QCOMPARE(found, rows);
    QCOMPARE(controller.property("diffOtherVehicle").toBool(), otherVehicle);
    QCOMPARE(controller.property("diffMultipleComponents").toBool(), multipleComponents);
    // Reading the last emission needs at least one, so the signal has to come even when the flag
    // is false.
    QCOMPARE(otherSpy.last().at(0).toBool(), otherVehicle);

    controller.clearDiff();
    QCOMPARE(controller.diffList()->count(), 0);
    QCOMPARE(controller.property("diffOtherVehicle").toBool(), false);
}

void ParameterEditorControllerTest::sendDiffSendsCheckedRows()
{
    const QString path = _dir.filePath(QStringLiteral("send.params"));
    QVERIFY(_write(path, "1\t1\tTST_CELLS\t6\t1\n1\t1\tNAV_SPEED\t8.5\t9\n1\t1\tNEW_ONE\t12\t6\n"));
    ParameterEditorController controller;
    QVERIFY(controller.buildDiffFromFile(path));
    QCOMPARE(controller.diffList()->count(), 3);
    // Rows follow the order of the file, so index 1 is NAV_SPEED, the one that must stay unsent.
    controller.diffList()->get(1)->setProperty("load", false);
    const int batSets = int(_sets("TST_CELLS").size());
    const int navSets = int(_sets("NAV_SPEED").size());
    controller.sendDiff();
    // Sending leaves the rows in the list.
    QCOMPARE(controller.diffList()->count(), 3);
    QVERIFY(QTest::qWaitFor([&]() { return _sets("TST_CELLS").size() > batSets && !_sets("NEW_ONE").isEmpty(); },
                            10000));
    // The vehicle does not have NEW_ONE, so its type can only come from the 6 in the file.
    QCOMPARE(_sets("NEW_ONE").first().number("param_type"), double(MAV_PARAM_TYPE_INT32));
    // Gives an unwanted NAV_SPEED write time to arrive before its absence is checked.
    QTest::qWait(500);
    QCOMPARE(int(_sets("NAV_SPEED").size()), navSets);
    ParameterManager *manager = _vehicle->parameterManager();
    QVERIFY(QTest::qWaitFor([&]() {
        return manager->getParameter(-1, QStringLiteral("TST_CELLS"))->rawValue().toInt() == 6;
    }, 10000));
    // Restores the 4 that the other cases work with.
    manager->getParameter(-1, QStringLiteral("TST_CELLS"))->setRawValue(4);
    // The first send already raised the count by one, so only a higher number proves the restoring
    // write. Starting from 0, that means at least 2.
    QVERIFY(QTest::qWaitFor([&]() { return _sets("TST_CELLS").size() > batSets + 1; }, 10000));
    QTest::qWait(200);
}

void ParameterEditorControllerTest::fileErrors()
{
    ParameterEditorController controller;
    const QString good = _dir.filePath(QStringLiteral("one.params"));
    QVERIFY(_write(good, "1\t1\tTST_CELLS\t9\t1\n"));
    QVERIFY(controller.buildDiffFromFile(good));
    QCOMPARE(controller.diffList()->count(), 1);

    // The directory "no" does not exist, so opening must fail whatever rights the user has.
    const QString missing = _dir.filePath(QStringLiteral("no/such.params"));
    QVERIFY(!controller.buildDiffFromFile(missing));
    QCOMPARE(_app()->appMessageTexts(), QStringList{QStringLiteral("Unable to open file: %1").arg(missing)});
    // A failed open keeps the earlier diff; the row from the good file is still there.
    QCOMPARE(controller.diffList()->count(), 1);

    _app()->clearAppMessages();
    const QString unwritable = _dir.filePath(QStringLiteral("no/such"));
    // The message must name the path with .params appended, not the one passed in.
    controller.saveToFile(unwritable);
    QCOMPARE(_app()->appMessageTexts(),
             QStringList{QStringLiteral("Unable to create file: %1.params").arg(unwritable)});
    _app()->clearAppMessages();
    // An empty name does nothing and raises no message.
    controller.saveToFile(QString());
    QVERIFY(_app()->appMessageTexts().isEmpty());
}

// Feeds altered copies of a saved file to the diff. An input may be accepted or refused, but the
// rows it leaves have to be consistent with the vehicle and fit to send.
void ParameterEditorControllerTest::badParameterFiles()
{
    ParameterEditorController controller;
    const QString seedPath = _dir.filePath(QStringLiteral("seed.params"));
    controller.saveToFile(seedPath);
    QFile seedFile(seedPath);
    QVERIFY(seedFile.open(QIODevice::ReadOnly));
    const QByteArray seed = seedFile.readAll();

    // A fixed seed repeats the same inputs in every run, so a failure can be reproduced. It is
    // also part of the runner's name, in hexadecimal: paramfile-9107.
    const quint32 randomSeed = 0x9107u;
    ZvtTest::BadInputRunner runner(QStringLiteral("paramfile-%1").arg(randomSeed, 0, 16));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 300, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        // Odd inputs are read in the tab form and even ones in the comma form. The seed is a tab
        // file, so the even ones also try the wrong form.
        const QString path = runner.filePath(i % 2 ? QStringLiteral("input.params") : QStringLiteral("input.param"));
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        const bool accepted = controller.buildDiffFromFile(path);
        QString problem;
        ParameterManager *manager = _vehicle->parameterManager();
        for (int row = 0; row < controller.diffList()->count(); row++) {
            auto *diff = controller.diffList()->value<ParameterEditorDiff *>(row);
            float paramValue = 0;
            QString error;
            // Every row holds a value that can be sent.
            if (!ParameterManager::encodeParamValue(diff->valueType, diff->fileValueVar, paramValue, error)) {
                // A later problem overwrites an earlier one, so the last bad row is the one
                // reported.
                problem = QStringLiteral("row %1 cannot be sent: %2").arg(diff->name, error);
            }
            // A row that is not marked as lacking a vehicle value must name a parameter the
            // vehicle really has on that component.
            if (!diff->noVehicleValue && !manager->parameterExists(diff->componentId, diff->name)) {
                problem = QStringLiteral("row %1 claims a vehicle value").arg(diff->name);
            }
        }
        const QString failure = runner.end(accepted, problem);
        // Stops at the first input that fails, with the runner's text as the reason.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Bad content must not raise app messages for any of the inputs; in fileErrors they come from
    // files that cannot be opened or created.
    QVERIFY(_app()->appMessageTexts().isEmpty());
}

ZVT_VEHICLE_TEST_MAIN(ParameterEditorControllerTest)
#include "ParameterEditorControllerTest.moc"
