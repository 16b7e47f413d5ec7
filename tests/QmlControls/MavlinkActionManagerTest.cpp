// The MAVLink action buttons: the actions file named by a settings fact, read from the save directory, and the
// commands the buttons put on the wire to the simulated vehicle over UDP on 127.0.0.1.
#include "AppSettings.h"
#include "Fact.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "MavlinkActionsSettings.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// One simulated vehicle and one save directory serve the whole run. Each case writes JSON files
// into that directory with _write and then points the shared settings fact at one of them. The
// managers are built on the stack over the same fact, so a change of its value is what makes them
// load. The cases then compare the action list, the app messages or the messages _sim has
// received.
class MavlinkActionManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void twoActionsInOrder();
    void badFiles_data();
    void badFiles();
    void emptyNameAndMissingFile();
    void buttonPutsCommandOnTheWire();
    void sendToNullSendsNothing();
    void defaultConstructed();

private:
    // The callers dereference the result unchecked, so the running application object has to be a
    // ZvtTestApplication.
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    QString _write(const QString &name, const QByteArray &json);
    static Fact *_fileFact() { return SettingsManager::instance()->mavlinkActionsSettings()->flyViewActionsFile(); }
    static QStringList _labels(MavlinkActionManager &manager);

    // Lives as long as the test object, so files written by one case are still there for the next;
    // the directory is removed on destruction.
    QTemporaryDir _saveDir;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

// Lights leaves out compId and most parameters on purpose of the checks below: they read 1 and 0
// for the missing keys. Camera sets compId, so both paths are covered.
static const QByteArray twoActions = R"({"fileType": "MavlinkActions", "version": 1, "actions": [
    {"label": "Lights", "description": "Lights on", "mavCmd": 31010, "param3": 1.5, "param7": -2},
    {"label": "Camera", "description": "Trigger", "mavCmd": 203, "compId": 100, "param1": 1}]})";

void MavlinkActionManagerTest::initTestCase()
{
    QVERIFY(_saveDir.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir.path());
    // QFile does not create directories, so without this step _write could not open a file there.
    QVERIFY(QDir(_saveDir.path()).mkpath(QStringLiteral("MavlinkActions")));
    QCOMPARE(SettingsManager::instance()->appSettings()->mavlinkActionsSavePath(),
             QDir(_saveDir.path()).filePath(QStringLiteral("MavlinkActions")));

    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--autopilot", "px4"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
}

void MavlinkActionManagerTest::cleanupTestCase()
{
    // The fact belongs to a singleton that outlives this object; emptying it leaves no name behind
    // that refers to the temporary directory.
    _fileFact()->setRawValue(QString());
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void MavlinkActionManagerTest::init()
{
    // Qt Test runs this before each case and each data row. The fact is emptied before the
    // messages are cleared, so a message raised by the reset would not count in the case that
    // follows.
    _fileFact()->setRawValue(QString());
    _app()->clearAppMessages();
}

// Returns the full path of the written file, or an empty string if it could not be opened or was
// written only in part.
QString MavlinkActionManagerTest::_write(const QString &name, const QByteArray &json)
{
    const QString path = QDir(SettingsManager::instance()->appSettings()->mavlinkActionsSavePath()).filePath(name);
    QFile::remove(path);
    // The local QFile flushes and closes on return, so the content is complete on disk before the
    // caller puts the name into the fact.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        return {};
    }
    return path;
}

// Keeps the list order, so one comparison covers the count, the order and the labels.
QStringList MavlinkActionManagerTest::_labels(MavlinkActionManager &manager)
{
    QStringList labels;
    for (int i = 0; i < manager.actions()->count(); i++) {
        labels << manager.actions()->value<MavlinkAction *>(i)->label();
    }
    return labels;
}

void MavlinkActionManagerTest::twoActionsInOrder()
{
    // The file has to exist before the fact names it, because the value change itself triggers the
    // load.
    QVERIFY(!_write(QStringLiteral("two.json"), twoActions).isEmpty());
    MavlinkActionManager manager(_fileFact());
    QVERIFY(_labels(manager).isEmpty());
    _fileFact()->setRawValue(QStringLiteral("two.json"));
    // Compared without a wait: the load has finished when setRawValue returns.
    QCOMPARE(_labels(manager), (QStringList{"Lights", "Camera"}));
    auto *lights = manager.actions()->value<MavlinkAction *>(0);
    QCOMPARE(lights->description(), QStringLiteral("Lights on"));
    QCOMPARE(lights->mavCmd(), 31010);
    QCOMPARE(lights->compId(), 1);
    // The keys count from 1 and param() from 0, so param3 is param(2) and param7 is param(6).
    QCOMPARE(lights->param(2), 1.5f);
    QCOMPARE(lights->param(6), -2.0f);
    // The manager as parent deletes the action, and CppOwnership keeps the QML engine's garbage
    // collector from deleting it as well.
    QCOMPARE(lights->parent(), &manager);
    QCOMPARE(QJSEngine::objectOwnership(lights), QJSEngine::CppOwnership);
    QCOMPARE(manager.actions()->value<MavlinkAction *>(1)->compId(), 100);

    // A second manager made from QML starts empty and loads when given the fact.
    MavlinkActionManager fromQml;
    QVERIFY(_labels(fromQml).isEmpty());
    fromQml.setProperty("actionFileNameFact", QVariant::fromValue(_fileFact()));
    QCOMPARE(_labels(fromQml), (QStringList{"Lights", "Camera"}));

    // Another name reloads at once; "" empties without a message.
    QVERIFY(!_write(QStringLiteral("one.json"),
                    R"({"fileType":"MavlinkActions","version":1,"actions":[{"label":"Only","description":"",
                        "mavCmd":400.7,"compId":2.5}]})")
                 .isEmpty());
    _fileFact()->setRawValue(QStringLiteral("one.json"));
    // The new file replaces the two earlier actions; nothing is appended.
    QCOMPARE(_labels(manager), QStringList{"Only"});
    // Numbers that are not whole are not cut off: 400.7 reads as 0 rather than 400, and 2.5 gives
    // the default component 1 rather than 2.
    QCOMPARE(manager.actions()->value<MavlinkAction *>(0)->mavCmd(), 0);
    QCOMPARE(manager.actions()->value<MavlinkAction *>(0)->compId(), 1);
    _fileFact()->setRawValue(QString());
    QVERIFY(_labels(manager).isEmpty());
    QVERIFY(_app()->appMessageTexts().isEmpty());
}

// Each row pairs a file's content with the exact message it must raise. An empty message makes
// badFiles compare only the beginning of the text.
void MavlinkActionManagerTest::badFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message"); // %1 is the file's path
    QTest::newRow("version 2") << QByteArray(R"({"fileType":"MavlinkActions","version":2,"actions":[]})")
                               << "Failed to load custom actions file: `%1` error: `Json file: '%1'. File version 2 "
                                  "is newer than current supported version 1`";
    // The first action is valid here and in the next row. Since badFiles expects no actions at
    // all, one bad entry rejects the whole file.
    QTest::newRow("second action without mavCmd")
        << QByteArray(R"({"fileType":"MavlinkActions","version":1,"actions":[
               {"label":"a","description":"b","mavCmd":1},{"label":"c","description":"d"}]})")
        << "Custom actions file - incorrect format: The following required keys are missing: mavCmd";
    QTest::newRow("number in actions")
        << QByteArray(R"({"fileType":"MavlinkActions","version":1,"actions":[{"label":"a","description":"b",
               "mavCmd":1},5]})")
        << "Custom actions file - incorrect format: JsonValue not an object";
    // The message lists the key, the type found and the type expected, in that order.
    QTest::newRow("actions not an array")
        << QByteArray(R"({"fileType":"MavlinkActions","version":1,"actions":{}})")
        << "Custom actions file - incorrect format: Incorrect value type - key:type:expected actions:Object:Array";
    QTest::newRow("label a number")
        << QByteArray(R"({"fileType":"MavlinkActions","version":1,"actions":[{"label":1,"description":"b",
               "mavCmd":1}]})")
        << "Custom actions file - incorrect format: Incorrect value type - key:type:expected label:Double:String";
    QTest::newRow("wrong file type") << QByteArray(R"({"fileType":"Plan","version":1,"actions":[]})")
                                     << "Failed to load custom actions file: `%1` error: `Json file: '%1'. "
                                        "Incorrect file type key expected:MavlinkActions actual:Plan`";
    QTest::newRow("not json") << QByteArray("{\"fileType\": ") << "";
}

void MavlinkActionManagerTest::badFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QVERIFY(!_write(QStringLiteral("two.json"), twoActions).isEmpty());
    // Starts from a loaded file, so that a count of 0 later shows the bad file emptied the list.
    _fileFact()->setRawValue(QStringLiteral("two.json"));
    MavlinkActionManager manager(_fileFact());
    QCOMPARE(manager.actions()->count(), 2);

    const QString path = _write(QStringLiteral("bad.json"), json);
    QVERIFY(!path.isEmpty());
    _fileFact()->setRawValue(QStringLiteral("bad.json"));
    QCOMPARE(manager.actions()->count(), 0);
    const QStringList messages = _app()->appMessageTexts();
    QCOMPARE(messages.size(), 1);
    if (message.isEmpty()) {
        QVERIFY2(messages.first().startsWith(QStringLiteral("Failed to load custom actions file: `%1` error: `")
                                                 .arg(path)),
                 qPrintable(messages.first()));
    } else {
        // QString::arg fills both %1 marks with the path, but warns when the text has none, hence
        // the test first.
        QCOMPARE(messages.first(), message.contains(QLatin1String("%1")) ? message.arg(path) : message);
    }
    QVERIFY(_app()->appMessages().first().first.isEmpty());
}

// A name without a file behind it gives an empty list and no message, unlike a file with bad
// content.
void MavlinkActionManagerTest::emptyNameAndMissingFile()
{
    MavlinkActionManager manager(_fileFact());
    _fileFact()->setRawValue(QStringLiteral("does-not-exist.json"));
    QCOMPARE(manager.actions()->count(), 0);
    QVERIFY(_app()->appMessageTexts().isEmpty());
    // An absolute name is used as it stands.
    QTemporaryDir elsewhere;
    const QString path = QDir(elsewhere.path()).filePath(QStringLiteral("abs.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(twoActions) == twoActions.size());
    // Closed by hand because the next line loads the file at once, and buffered bytes would not be
    // on disk yet.
    file.close();
    _fileFact()->setRawValue(path);
    QCOMPARE(manager.actions()->count(), 2);
}

void MavlinkActionManagerTest::buttonPutsCommandOnTheWire()
{
    QVERIFY(!_write(QStringLiteral("two.json"), twoActions).isEmpty());
    _fileFact()->setRawValue(QStringLiteral("two.json"));
    MavlinkActionManager manager(_fileFact());
    QCOMPARE(manager.actions()->count(), 2);
    const int from = int(_sim->received().size());
    // Calls by name through the meta-object, as QML does; it returns false if sendTo is not
    // invokable with a Vehicle pointer.
    QVERIFY(QMetaObject::invokeMethod(manager.actions()->get(0), "sendTo", Q_ARG(Vehicle *, _vehicle)));
    // Selecting by command number keeps other COMMAND_LONG traffic from ending the wait.
    const auto command = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 5000,
                                              [](const ZvtSimVehicle::Message &m) {
                                                  return m.number("command") == 31010;
                                              });
    QVERIFY(command);
    QCOMPARE(command->number("target_system"), 1.0);
    QCOMPARE(command->number("target_component"), 1.0);
    // The file has no param1 for Lights, so the wire carries 0.
    QCOMPARE(command->number("param1"), 0.0);
    QCOMPARE(command->number("param3"), 1.5);
    QCOMPARE(command->number("param7"), -2.0);
    QVERIFY(int(_sim->received().size()) > from);

    manager.actions()->value<MavlinkAction *>(1)->sendTo(_vehicle);
    const auto camera = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 5000,
                                             [](const ZvtSimVehicle::Message &m) { return m.number("command") == 203; });
    QVERIFY(camera);
    // The action's compId becomes the target component, here 100 in place of the default 1.
    QCOMPARE(camera->number("target_component"), 100.0);
    QCOMPARE(camera->number("param1"), 1.0);
}

void MavlinkActionManagerTest::sendToNullSendsNothing()
{
    // 31011 appears in no other case, so commands left in the simulator's log cannot match.
    MavlinkAction action(QStringLiteral("x"), QString(), 31011, 1, 0, 0, 0, 0, 0, 0, 0);
    action.sendTo(nullptr);
    // An absent message can only be judged after some time, as anything sent would arrive over UDP
    // a little later.
    QTest::qWait(300);
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        QVERIFY(m.number("command") != 31011);
    }
}

// An action made without arguments has other defaults than one loaded from a file: its compId is
// 251, while a file without that key gives 1.
void MavlinkActionManagerTest::defaultConstructed()
{
    MavlinkAction action;
    QCOMPARE(action.label(), QString());
    QCOMPARE(action.mavCmd(), 60073);
    QCOMPARE(action.compId(), 251);
    for (int i = 0; i < 7; i++) {
        QCOMPARE(action.param(i), 0.0f);
    }
}

ZVT_VEHICLE_TEST_MAIN(MavlinkActionManagerTest)
#include "MavlinkActionManagerTest.moc"
