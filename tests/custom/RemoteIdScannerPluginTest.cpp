// The remote-ID scanner plug-in and its settings: the keys written on the first start, values read back and
// stored values that are not what they should be, the own-aircraft list operations, the QML registration, and
// the identification number of a connected vehicle's remote-ID module (the simulated vehicle's DroneCAN node)
// joining and leaving the connected list.
#include "BluetoothAdvertisementSource.h"
#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "OpenDroneID.h"
#include "OpenDroneIDManager.h"
#include "ParameterManager.h"
#include "RemoteIdScanner.h"
#include "RemoteIdScannerSettings.h"
#include "RemoteIdTestFrames.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WiFiScanBackend.h"
#include "ZvtAppServices.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace Mrv::remote_id;

namespace {

// Kept in sorted order, because firstStartWritesEveryKey sorts the keys it finds before comparing.
// A key added to the settings has to go in at its sorted place.
const QStringList storedKeys = {"alarmDis", "bluetoothEnabled", "closeDisAlarmEnabled", "myUAVs", "operatorExpanded",
                                "otherInfoExpanded", "selfExpanded", "showAtMapEnabled", "startTiming", "stopTiming",
                                "uasIdExpanded", "uasLocationExpanded", "uasTypeExpanded", "wifiBeaconEnabled",
                                "wifiNaNEnabled"};

// The group as the settings file holds it, read with a settings object of its own.
QVariantMap storedGroup()
{
    // Reading through a separate QSettings shows what was written to storage, not what a
    // RemoteIdScannerSettings object holds in memory. Only keys directly in the group are listed.
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("RemoteIdScanner"));
    QVariantMap values;
    for (const QString &key : file.childKeys()) {
        values.insert(key, file.value(key));
    }
    return values;
}

// Removing the group name takes all its keys along, so a RemoteIdScannerSettings constructed
// afterwards meets the state of a first start.
void clearGroup()
{
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    file.remove(QStringLiteral("RemoteIdScanner"));
}

// Goes past the setters: no signal is emitted, and a living settings object keeps its old value.
// Tests that want the value loaded call this before constructing the object.
void writeRaw(const QString &key, const QVariant &value)
{
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    file.setValue(QStringLiteral("RemoteIdScanner/") + key, value);
}

// Builds the JSON for the simulator's --dronecan option: one node, 30 on bus 1, whose UPIC
// parameter carries the given number. connectedModuleUpic later looks that parameter up by the
// same name.
QString moduleNode(const QString &upic)
{
    const QJsonArray nodes{QJsonObject{
        {"id", 30}, {"bus", 1}, {"name", "net.telkaro.vexa.gb"},
        {"params", QJsonArray{QJsonObject{{"name", "UPIC"}, {"type", "string"}, {"value", upic}},
                              QJsonObject{{"name", "UAS_CATEGORY"}, {"type", "int"}, {"value", 1}},
                              QJsonObject{{"name", "UAS_CLASS"}, {"type", "int"}, {"value", 2}}}}}};
    return QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact));
}

} // namespace

// The tests share one settings file. Those that depend on particular stored values call clearGroup
// first, so they do not rely on what an earlier slot left behind.
class RemoteIdScannerPluginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartWritesEveryKey();
    void valuesReadBack();
    void badStoredValues_data();
    void badStoredValues();
    void settersWriteOneKey();
    void ownAircraftList();
    void pluginAndQml();
    void connectedModuleUpic();
};

// Qt Test runs this once before the other slots. The factories have to be in place before a
// plug-in is constructed, and they stay in force for the whole run.
void RemoteIdScannerPluginTest::initTestCase()
{
    // No radio of this machine is touched.
    BluetoothAdvertisementSource::setFactory([]() { return new FakeAdvertisementSource; });
    WiFiScanBackend::setFactory([]() { return new FakeWiFiBackend; });
}

void RemoteIdScannerPluginTest::firstStartWritesEveryKey()
{
    clearGroup();
    // Constructing the object is enough to write the defaults; no setter is called before the file
    // is read.
    RemoteIdScannerSettings settings;
    const QVariantMap stored = storedGroup();
    QStringList keys = stored.keys();
    keys.sort();
    // The whole list is compared, so a missing key fails the test and so does an additional one.
    QCOMPARE(keys, storedKeys);
    QCOMPARE(stored.value("alarmDis").toInt(), 10);
    QCOMPARE(stored.value("startTiming").toInt(), 0);
    // Timings are stored as the number of the enum value; 2 is ScannerTiming_Manual, as
    // pluginAndQml checks through QML.
    QCOMPARE(stored.value("stopTiming").toInt(), 2);
    QCOMPARE(stored.value("closeDisAlarmEnabled").toBool(), false);
    for (const char *key : {"bluetoothEnabled", "wifiBeaconEnabled", "wifiNaNEnabled", "showAtMapEnabled", "uasIdExpanded",
                            "uasLocationExpanded", "operatorExpanded", "selfExpanded", "uasTypeExpanded", "otherInfoExpanded"}) {
        // The key is passed as the message, so a failure inside the loop tells which setting was
        // off.
        QVERIFY2(stored.value(key).toBool(), key);
    }
    QVERIFY(stored.value("myUAVs").toStringList().isEmpty());
    QVERIFY(settings.myConnectedUAVs().isEmpty());
}

void RemoteIdScannerPluginTest::valuesReadBack()
{
    clearGroup();
    writeRaw("alarmDis", 25);
    writeRaw("myUAVs", QStringList{"A-1", "B-2"});
    writeRaw("startTiming", 1);
    writeRaw("selfExpanded", false);
    RemoteIdScannerSettings settings;
    QCOMPARE(settings.alarmDis(), 25);
    QCOMPARE(settings.myUAVs(), (QStringList{"A-1", "B-2"}));
    QCOMPARE(settings.startTiming(), RemoteIdScannerSettings::ScannerTiming_EnterView);
    QVERIFY(!settings.selfExpanded());

    // A list of one is stored as a single text.
    settings.setMyUAVs({QStringLiteral("ONLY")});
    // A second object has to load the list from storage, where the first would answer from memory.
    // It proves that the single text comes back as a list of one.
    RemoteIdScannerSettings again;
    QCOMPARE(again.myUAVs(), QStringList{"ONLY"});
}

// Each row names one key and a value that cannot be converted to the type that key needs: a string
// list for myUAVs, a number for alarmDis.
void RemoteIdScannerPluginTest::badStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("myUAVs as a rectangle") << "myUAVs" << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("myUAVs as a map") << "myUAVs" << QVariant(QVariantMap{{"a", 1}});
    QTest::newRow("alarmDis as text") << "alarmDis" << QVariant(QStringLiteral("ten metres"));
}

void RemoteIdScannerPluginTest::badStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    clearGroup();
    writeRaw("myUAVs", QStringList{"A-1", "B-2"});
    writeRaw("alarmDis", 25);
    writeRaw("bluetoothEnabled", false);
    writeRaw("stopTiming", 3);
    // Written last, so it replaces the good value of its own key while the other keys keep theirs.
    // In the alarmDis row the 25 becomes a text and the aircraft list stays A-1, B-2.
    writeRaw(key, value);
    // Registered before the settings are constructed, since a message is only matched from here
    // on. The test also fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the stored %1 is no").arg(key)));
    RemoteIdScannerSettings settings;
    if (key == QLatin1String("myUAVs")) {
        QVERIFY(settings.myUAVs().isEmpty());
        QCOMPARE(settings.alarmDis(), 25);
    } else {
        // An unreadable distance becomes 0, not the 10 that a first start writes.
        QCOMPARE(settings.alarmDis(), 0);
        QCOMPARE(settings.myUAVs(), (QStringList{"A-1", "B-2"}));
    }
    // Nothing else in the group changes.
    const QVariantMap stored = storedGroup();
    // The file and the object are both checked: one bad value must neither reset the neighbouring
    // keys in storage nor hide them from the getters.
    QCOMPARE(stored.value("bluetoothEnabled").toBool(), false);
    QCOMPARE(stored.value("stopTiming").toInt(), 3);
    QVERIFY(!settings.bluetoothEnabled());
    QCOMPARE(settings.stopTiming(), RemoteIdScannerSettings::ScannerTiming_ExitView);

    // An alarm distance of 0 keeps the alarm silent.
    OpenDroneIDManager manager(&settings);
    settings.setCloseDisAlarmEnabled(true);
    manager.onLocationChanged();
    QVERIFY(!manager.alarmRaised());
}

void RemoteIdScannerPluginTest::settersWriteOneKey()
{
    clearGroup();
    RemoteIdScannerSettings settings;
    QSignalSpy changed(&settings, &RemoteIdScannerSettings::alarmDisChanged);
    writeRaw("uasTypeExpanded", false); // behind the object's back: only the changed key is written
    // 10 is already the value after a first start, so the setter emits nothing. The following 42
    // differs and gives exactly one signal.
    settings.setAlarmDis(10);
    QCOMPARE(changed.count(), 0);
    settings.setAlarmDis(42);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(storedGroup().value("alarmDis").toInt(), 42);
    // The object still held the first-start value true for this key. Had setAlarmDis written the
    // whole group, the false put there by writeRaw would be gone.
    QCOMPARE(storedGroup().value("uasTypeExpanded").toBool(), false);
    settings.setStopTiming(RemoteIdScannerSettings::ScannerTiming_ExitView);
    QCOMPARE(storedGroup().value("stopTiming").toInt(), 3);
    // Takes a key that has no property of its own and stores it in the same group, leaving the
    // known values alone.
    settings.onSettingsChanged(QStringLiteral("extra"), 5);
    QCOMPARE(storedGroup().value("extra").toInt(), 5);
    QCOMPARE(settings.alarmDis(), 42);
}

void RemoteIdScannerPluginTest::ownAircraftList()
{
    clearGroup();
    RemoteIdScannerSettings settings;
    QSignalSpy added(&settings, &RemoteIdScannerSettings::myUAVAdded);
    QSignalSpy removed(&settings, &RemoteIdScannerSettings::myUAVRemoved);
    QSignalSpy listChanged(&settings, &RemoteIdScannerSettings::myUAVsChanged);

    // An empty number and a repeated one are both refused: three calls give one myUAVAdded.
    settings.appendMyUAV(QString());
    settings.appendMyUAV(QStringLiteral("N-1"));
    settings.appendMyUAV(QStringLiteral("N-1"));
    QCOMPARE(added.count(), 1);
    // Repeats inside the argument and numbers already held are dropped. Of N-2, N-2, N-1 only N-2
    // is new, and the one signal carries just that.
    settings.appendMyUAVs({QStringLiteral("N-2"), QStringLiteral("N-2"), QStringLiteral("N-1")});
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.last().first().toStringList(), QStringList{"N-2"});
    QCOMPARE(settings.myUAVs(), (QStringList{"N-1", "N-2"}));
    QCOMPARE(storedGroup().value("myUAVs").toStringList(), (QStringList{"N-1", "N-2"}));

    // A marker in the file: removing numbers that are not in the list must not write, so the text
    // has to survive the call.
    writeRaw("myUAVs", QStringLiteral("untouched"));
    settings.removeMyUAVs({QStringLiteral("X"), QStringLiteral("Y")});
    QCOMPARE(removed.count(), 0);
    QCOMPARE(storedGroup().value("myUAVs").toString(), QStringLiteral("untouched"));
    settings.removeOneMyUAV(QStringLiteral("N-1"));
    QCOMPARE(removed.count(), 1);
    // The removal works on the list in memory, N-1 and N-2, and not on the marker text now in the
    // file.
    QCOMPARE(settings.myUAVs(), QStringList{"N-2"});

    const int before = int(listChanged.count());
    settings.setMyUAVs({QStringLiteral("B"), QStringLiteral("A")});
    settings.setMyUAVs({QStringLiteral("A"), QStringLiteral("B")});
    // Order counts: B, A followed by A, B is a second change. Replacing the list does not emit
    // myUAVAdded, whose count stays at 2.
    QCOMPARE(listChanged.count(), before + 2);
    QCOMPARE(added.count(), 2);
}

void RemoteIdScannerPluginTest::pluginAndQml()
{
    RemoteIdScanner plugin;
    QCOMPARE(RemoteIdScanner::instance(), &plugin);
    QCOMPARE(plugin.pluginName(), QStringLiteral("RemoteIdScanner"));
    QCOMPARE(plugin.displayName(), QStringLiteral("远程ID扫描器插件"));
    QCOMPARE(plugin.description(), QStringLiteral("这是一个远程ID扫描器插件"));
    QCOMPARE(plugin.version(), QStringLiteral("1.0.0"));
    QVERIFY(plugin.settings());
    // The manager is a QObject child of the plug-in and is deleted with it.
    QCOMPARE(plugin.openDroneIDMgr()->parent(), &plugin);

    QQmlEngine engine;
    // Has to come before the components are given their text, because their import of
    // Morvane.Plugins.QmlModes needs the registered types.
    QVERIFY(plugin.registerQmlTypes(&engine, QString(), 1, 0, QString()));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Morvane.Plugins.QmlModes\nQtObject {\n"
                      "  property int distance: RemoteIdScanner.settings.alarmDis\n"
                      "  property int count: RemoteIdScanner.openDroneIDMgr.openDroneIDList.count\n"
                      "  property int timing: RemoteIdScannerSettings.ScannerTiming_Manual\n}",
                      QUrl(QStringLiteral("qrc:/rid.qml")));
    // create() hands the object to the caller. Declared after the engine, the pointer is destroyed
    // first, while the engine still exists.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Compared with the live setting instead of a fixed number, because this test does not clear
    // the group first.
    QCOMPARE(object->property("distance").toInt(), plugin.settings()->alarmDis());
    QCOMPARE(object->property("count").toInt(), 0);
    QCOMPARE(object->property("timing").toInt(), 2);
    QQmlComponent create(&engine);
    // OpenDroneID is known to QML as a type but cannot be created there. The error text is matched
    // letter for letter, so its spelling matters.
    create.setData("import Morvane.Plugins.QmlModes\nOpenDroneID {}", QUrl(QStringLiteral("qrc:/create.qml")));
    QVERIFY(create.isError());
    QVERIFY(create.errorString().contains(QLatin1String("refrence only")));
    QVERIFY(!plugin.registerQmlTypes(nullptr, QString(), 1, 0, QString()));
}

void RemoteIdScannerPluginTest::connectedModuleUpic()
{
    clearGroup();
    DroneCan droneCan;
    // Called by name through the meta-object, in place of the application's start. The result is
    // false if no such invokable method exists.
    QVERIFY(QMetaObject::invokeMethod(&droneCan, "_onAppInitialized"));
    RemoteIdScanner plugin;
    QVERIFY(QMetaObject::invokeMethod(&plugin, "_onApplicationInit"));
    RemoteIdScannerSettings *settings = plugin.settings();

    ZvtSimVehicle *sim = new ZvtSimVehicle;
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, {"--autopilot", "ardupilot", "--with", "dronecan", "--dronecan", moduleNode("UPIC-0001"), "--param",
               "DID_ENABLE=1:UINT8", "--param", "CAN_P1_DRIVER=1:UINT8"});
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    // The number arrives from the simulated module some time after the vehicle does, so the list
    // is polled until the deadline.
    QTRY_COMPARE_WITH_TIMEOUT(settings->myConnectedUAVs(), QStringList{"UPIC-0001"}, VehicleTest::protocolDeadline(20000));
    // Numbers of connected modules are kept apart from the list the operator maintains and do not
    // enter it.
    QVERIFY(settings->myUAVs().isEmpty());

    // The module's number marks a received aircraft as the operator's own.
    plugin.openDroneIDMgr()->onReceiveData(RemoteIdTestFrames::frame(RemoteIdTestFrames::basicId(1, 2, "UPIC-0001")),
                                           qulonglong(QDateTime::currentMSecsSinceEpoch()), "0a:0b:0c:0d:0e:0f", 0, 0,
                                           QStringLiteral("BT"));
    // The operator's list is empty here, so the match can only come from the connected number
    // UPIC-0001.
    QVERIFY(plugin.openDroneIDMgr()->record(0)->isMy());

    // A new number joins the old one; only the current one leaves with the vehicle.
    DroneCanFact *upic = droneCan.monitor(vehicle)->droneCANManager()->getFact(QStringLiteral("UPIC"));
    QVERIFY(upic);
    QVERIFY(upic->setValue(QStringLiteral("UPIC-0002")));
    // Checked without waiting: the list has to follow the parameter's change within setValue.
    QCOMPARE(settings->myConnectedUAVs(), (QStringList{"UPIC-0001", "UPIC-0002"}));
    QVERIFY(VehicleTest::closeSimVehicle(config, sim));
    QCOMPARE(settings->myConnectedUAVs(), QStringList{"UPIC-0001"});
}

ZVT_VEHICLE_TEST_MAIN(RemoteIdScannerPluginTest)

#include "RemoteIdScannerPluginTest.moc"
