/*
 * Tests the controllers of the WiFi bridge and Syslink pages against one simulated vehicle that
 * also answers for a bridge component. A test writes through a controller, waits until the
 * parameter manager has no pending writes, and then reads the simulator's own table, so it checks
 * what arrived and not just the local copy. The connection is made once and parameter values carry
 * over from test to test and from row to row, so some expected values depend on the rows before
 * them.
 */
#include "ESP8266Component.h"
#include "ESP8266ComponentController.h"
#include "FirmwarePluginHooks.h"
#include "MotorComponent.h"
#include "PX4AutoPilotPlugin.h"
#include "ParameterManager.h"
#include "SyslinkComponent.h"
#include "SyslinkComponentController.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace RadioBridgeSetup {

// Gives each vehicle the real PX4 plugin whatever kind is asked for, so that pages sees its true
// page list.
class PX4Hooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::PX4AutoPilotPlugin(vehicle, vehicle);
    }
};

// The component id under which the simulator lists the bridge's parameters. bridgeValues checks
// that the controller uses the same number.
constexpr int kBridge = 240;

// Builds one parameter table for two components, since both kinds of page are tested over the same
// connection.
QString params()
{
    QJsonArray table;
    // Entries without a component number belong to component 1, the vehicle itself.
    const auto add = [&table](const QString &name, const QString &type, double value, int component = 1) {
        table.append(QJsonObject{{"name", name}, {"type", type}, {"value", value}, {"component", component}});
    };
    // The highest byte is the major number, the next one the minor and the lower half the build,
    // so 0x01020003 is shown as 1.2.3.
    add("SW_VER", "UINT32", 0x01020003, kBridge);
    add("UART_BAUDRATE", "UINT32", 9600, kBridge);
    // The address is stored with its first part in the lowest byte: 0x7F, 0, 0, 1.
    add("WIFI_IPADDRESS", "UINT32", 0x0100007F, kBridge);
    // Each text is spread over four words of four bytes, which limits it to 16 bytes.
    for (const char *prefix : {"WIFI_SSID", "WIFI_PASSWORD", "WIFI_SSIDSTA", "WIFI_PWDSTA"}) {
        for (int i = 1; i <= 4; ++i) {
            add(QString("%1%2").arg(prefix).arg(i), "UINT32", 0, kBridge);
        }
    }
    // The vehicle's own list after the bridge's: the page list is made once the vehicle's list is complete.
    add("SLNK_RADIO_CHAN", "INT32", 80);
    // The rate is an index into the controller's list of rates, so the tests start at 2Mb/s.
    add("SLNK_RADIO_RATE", "INT32", 2);
    add("SLNK_RADIO_ADDR1", "INT32", 0);
    add("SLNK_RADIO_ADDR2", "INT32", 0);
    return QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact));
}

} // namespace RadioBridgeSetup

// The WiFi bridge and Syslink radio pages on the simulated PX4 vehicle with a bridge as component 240: the
// parameters their controllers write and read, and the bridge's restart and restore commands.
class RadioBridgeSetupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pages();
    void bridgeText_data();
    void bridgeText();
    void bridgeValues();
    void bridgeCommands();
    void syslink_data();
    void syslink();

private:
    QHash<QString, double> _simParams(int component);
    int _paramSets(int from) const;

    RadioBridgeSetup::PX4Hooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

// Connects once for the whole class. The bridge's restart command is set to be denied and its
// restore command to be accepted, and bridgeCommands relies on both answers.
void RadioBridgeSetupTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--params", RadioBridgeSetup::params(), "--command",
                                                     "246=denied", "--command", "245=accepted"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(10000));
}

void RadioBridgeSetupTest::cleanupTestCase()
{
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    FirmwarePluginHooks::setInstance(nullptr);
}

// Asks the simulator for its table and returns the values of one component. A name that is missing
// reads as 0 through QHash::value, so a comparison with 0 does not prove that the parameter
// exists. A double holds a 32-bit integer exactly.
QHash<QString, double> RadioBridgeSetupTest::_simParams(int component)
{
    QHash<QString, double> values;
    for (const QJsonValue &param : _sim->control("params").value("result").toArray()) {
        if (param.toObject().value("component").toInt() == component) {
            values.insert(param.toObject().value("name").toString(), param.toObject().value("value").toDouble());
        }
    }
    return values;
}

// Counts the parameter writes of any name and component from log index from on. Writes sent
// earlier have to have arrived before from is taken, or they are counted too.
int RadioBridgeSetupTest::_paramSets(int from) const
{
    int count = 0;
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        count += _sim->received().at(i).name == QLatin1String("PARAM_SET") ? 1 : 0;
    }
    return count;
}

// Fixes the order of the pages; the positions 5, 8 and 9 used below follow from the list of names.
void RadioBridgeSetupTest::pages()
{
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    QStringList names;
    for (const QVariant &entry : autopilot->vehicleComponents()) {
        names << entry.value<VehicleComponent *>()->name();
    }
    QCOMPARE(names, (QStringList{"Airframe", "Sensors", "Radio", "Flight Modes", "Power", "Motors", "Safety",
                                 "PID Tuning", "WiFi Bridge", "Syslink"}));
    const QVariantList &list = autopilot->vehicleComponents();
    QVERIFY(qobject_cast<MotorComponent *>(list.at(5).value<VehicleComponent *>()));
    QCOMPARE(list.at(8).value<VehicleComponent *>()->setupSource(),
             QUrl("qrc:/qml/Zavolta/AutoPilotPlugins/Common/ESP8266Component.qml"));
    QVERIFY(qobject_cast<SyslinkComponent *>(list.at(9).value<VehicleComponent *>()));
    // The Motors page asks for no other page first, even though this vehicle's table has no
    // SYS_AUTOSTART.
    QVERIFY(autopilot->prerequisiteSetup(list.at(5).value<VehicleComponent *>()).isEmpty());
}

void RadioBridgeSetupTest::bridgeText_data()
{
    // The text written; the four words the bridge holds; the text read back.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("words");
    QTest::addColumn<QString>("read");
    using W = QList<double>;
    // The first character goes into the lowest byte: 0x61, 0x62 and 0x63 make 0x00636261.
    QTest::newRow("abc") << "abc" << W{0x00636261, 0, 0, 0} << "abc";
    // Sixteen bytes fill the four words completely, with no room for a closing zero, and must
    // still be read back whole.
    QTest::newRow("16 bytes") << "abcdefghijklmnop" << W{0x64636261, 0x68676665, 0x6c6b6a69, 0x706f6e6d}
                              << "abcdefghijklmnop";
    QTest::newRow("17 bytes cut") << "abcdefghijklmnopq" << W{0x64636261, 0x68676665, 0x6c6b6a69, 0x706f6e6d}
                                  << "abcdefghijklmnop";
    // Fifteen letters and one two-byte character make 17 bytes. Cutting at 16 would leave half a
    // character, so the text ends after 15 and the top byte of the last word is 0.
    QTest::newRow("no character split") << QString::fromUtf8("abcdefghijklmno\xc3\xa9")
                                        << W{0x64636261, 0x68676665, 0x6c6b6a69, 0x006f6e6d} << "abcdefghijklmno";
    // Nine characters take 18 bytes, of which eight characters fit exactly.
    QTest::newRow("two-byte characters") << QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")
                                         << W{0xa9c3a9c3, 0xa9c3a9c3, 0xa9c3a9c3, 0xa9c3a9c3}
                                         << QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    // The row before filled the four words, so this one shows that a shorter text also clears what
    // was there.
    QTest::newRow("empty") << "" << W{0, 0, 0, 0} << "";
}

// Writes the same text to two different fields, which also shows that each goes to its own set of
// parameters.
void RadioBridgeSetupTest::bridgeText()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, words);
    QFETCH(QString, read);
    ESP8266ComponentController controller;
    QSignalSpy changed(&controller, &ESP8266ComponentController::wifiSSIDChanged);
    controller.setWifiSSID(text);
    controller.setWifiPasswordSta(text);
    // The controller gives back the shortened text at once, before the vehicle has confirmed it.
    QCOMPARE(controller.wifiSSID(), read);
    QCOMPARE(controller.wifiPasswordSta(), read);
    // The simulator's table is only worth comparing once the writes are through.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), ZvtTest::scaledMs(10000));
    const auto values = _simParams(RadioBridgeSetup::kBridge);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(values.value(QString("WIFI_SSID%1").arg(i + 1)), words.at(i));
        QCOMPARE(values.value(QString("WIFI_PWDSTA%1").arg(i + 1)), words.at(i));
    }
}

void RadioBridgeSetupTest::bridgeValues()
{
    ESP8266ComponentController controller;
    QCOMPARE(controller.componentID(), 240);
    QCOMPARE(controller.version(), QString("1.2.3"));
    QCOMPARE(controller.wifiIPAddress(), QString("127.0.0.1"));
    QCOMPARE(controller.property("wifiChannels").toStringList().size(), 11);
    // 9600 is no choice of the page: shown as the last one, which is not written again.
    QCOMPARE(controller.baudIndex(), 4);
    int from = _sim->receivedCount();
    // Neither the index already shown nor a negative one may write. The first matters because
    // otherwise a page that merely sets its selection would replace the 9600 it cannot show.
    controller.setBaudIndex(4);
    controller.setBaudIndex(-1);
    // The count of 0 means something only after messages already sent have reached the simulator.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(_paramSets(from), 0);
    controller.setBaudIndex(1);
    QCOMPARE(controller.baudIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), ZvtTest::scaledMs(10000));
    QCOMPARE(_simParams(RadioBridgeSetup::kBridge).value("UART_BAUDRATE"), 115200.0);
    // An index past the last choice is not ignored like -1 but writes 921600.
    controller.setBaudIndex(7);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), ZvtTest::scaledMs(10000));
    QCOMPARE(_simParams(RadioBridgeSetup::kBridge).value("UART_BAUDRATE"), 921600.0);
    // Bytes that are not UTF-8 read back as some text.
    _vehicle->parameterManager()->getParameter(RadioBridgeSetup::kBridge, "WIFI_PASSWORD1")->setRawValue(0xfffefdfcu);
    // The word holds the bytes 0xFC to 0xFF, none of which can occur in UTF-8. Reading them must
    // still give text and not an empty string.
    QVERIFY(!controller.wifiPassword().isEmpty());
}

// Follows the busy flag through one refused and one accepted command. Both must end with the flag
// cleared, or the page would stay blocked.
void RadioBridgeSetupTest::bridgeCommands()
{
    ESP8266ComponentController controller;
    QSignalSpy busy(&controller, &ESP8266ComponentController::busyChanged);
    // A refused restart still ends the wait.
    int from = _sim->receivedCount();
    // Announced before the command is sent, since the simulator denies 246 and the controller logs
    // a warning for it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ESP8266ComponentController command 246 rejected"));
    controller.reboot();
    QVERIFY(controller.busy());
    auto sent = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
                                     [](const ZvtSimVehicle::Message &m) { return m.number("command") == 246; }, from);
    QVERIFY(sent);
    // The restart must go to the bridge; sent to the vehicle's own component it would restart the
    // autopilot.
    QCOMPARE(sent->number("target_component"), 240.0);
    QCOMPARE(sent->number("param1"), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), ZvtTest::scaledMs(5000));
    // Two changes: on when the command is sent, off when the refusal comes back.
    QCOMPARE(busy.count(), 2);
    // Restore: 245 to the bridge, then the bridge's parameters read again.
    from = _sim->receivedCount();
    controller.restoreDefaults();
    QVERIFY(controller.busy());
    sent = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
                                [](const ZvtSimVehicle::Message &m) { return m.number("command") == 245; }, from);
    QVERIFY(sent);
    QCOMPARE(sent->number("target_component"), 240.0);
    // Command 245 is the MAVLink storage command, and a first parameter of 2 resets the parameters
    // to their defaults.
    QCOMPARE(sent->number("param1"), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), ZvtTest::scaledMs(5000));
    // Searches from the same index as the command above, so a request that has already arrived is
    // found as well. The list has to be read again because the restored values differ from the
    // local copies.
    const auto reread = _sim->waitForMessage("PARAM_REQUEST_LIST", ZvtTest::scaledMs(5000), {}, from);
    QVERIFY(reread);
    QCOMPARE(reread->number("target_component"), 240.0);
}

void RadioBridgeSetupTest::syslink_data()
{
    // The address and rate written; ADDR1, ADDR2 and the rate the vehicle holds then; the address read back.
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("read");
    using V = QList<double>;
    // Ten hex digits are 40 bits: the upper 8 go to ADDR1 and the lower 32 to ADDR2. ADDR2 is a
    // signed INT32, so 0xE7E7E7E7 is held as -404232217.
    QTest::newRow("default address") << "E7E7E7E7E7" << 1 << V{0xE7, double(qint32(0xE7E7E7E7u)), 1} << "e7e7e7e7e7";
    // The expected rate of 1 was written by the first row, so this row and the next one depend on
    // it having run.
    QTest::newRow("rate 3 ignored") << "1" << 3 << V{0, 1, 1} << "1";
    // Text that is no hex number is written as address 0.
    QTest::newRow("rate -1 ignored, bad text") << "zz" << -1 << V{0, 0, 1} << "0";
    // ADDR2 becomes -1 here. Reading it back must treat it as unsigned, or its sign would spill
    // into the bits above the low 32.
    QTest::newRow("top bits") << "FFFFFFFFFF" << 0 << V{0xFF, -1, 0} << "ffffffffff";
}

// Writes the address and the rate one after the other and checks the vehicle's values and the text
// read back.
void RadioBridgeSetupTest::syslink()
{
    QFETCH(QString, address);
    QFETCH(int, rate);
    QFETCH(QList<double>, values);
    QFETCH(QString, read);
    SyslinkComponentController controller;
    QSignalSpy rateChanged(&controller, &SyslinkComponentController::radioRateChanged);
    const int before = controller.radioRate();
    controller.setRadioAddress(address);
    // Lets the address writes arrive before the log index is taken, so that only the rate can add
    // to the count.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    const int from = _sim->receivedCount();
    controller.setRadioRate(rate);
    QCOMPARE(controller.radioAddress(), read);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), ZvtTest::scaledMs(10000));
    const auto held = _simParams(1);
    QCOMPARE(held.value("SLNK_RADIO_ADDR1"), values.at(0));
    QCOMPARE(held.value("SLNK_RADIO_ADDR2"), values.at(1));
    QCOMPARE(held.value("SLNK_RADIO_RATE"), values.at(2));
    // A rate outside 0 to 2, or one equal to the current rate, must neither be written nor
    // announced.
    if (rate < 0 || rate > 2 || rate == before) {
        QCOMPARE(_paramSets(from), 0);
        QCOMPARE(rateChanged.count(), 0);
    }
    // The channel is not written in this class, so it keeps the 80 from the parameter table.
    QCOMPARE(controller.radioChannel(), 80);
    QCOMPARE(controller.property("radioRates").toStringList(), (QStringList{"750Kb/s", "1Mb/s", "2Mb/s"}));
}

// The class is declared in this source file, so its moc output is included right after the main
// function.
ZVT_VEHICLE_TEST_MAIN(RadioBridgeSetupTest)
#include "RadioBridgeSetupTest.moc"
