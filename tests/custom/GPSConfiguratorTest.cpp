// The GPS slot configurator of the edition's GPS plug-in with its receiver catalogue, against the simulated
// ArduPilot vehicle over UDP on 127.0.0.1 with the vehicle's settings file on its card (a real folder served by its
// FTP module, written and read with python3-cbor2): the catalogue rows, a receiver set up on the wire and
// recorded, changes between rows, the record check on reopening, failures and the primary-GPS switch.
#include "FlightController.h"
#include "FlightControllerManager.h"
#include "GPSSettingsManager.h"
#include "GPSTestVehicle.h"
#include "MrvAPMAutoGPS.h"
#include "MrvGPS.h"
#include "MrvGPSConfigurator.h"
#include "MrvGPSSettings.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

using GPSTestVehicle::sets;
using GPSTestVehicle::table;

namespace {

using Overrides = QMap<QString, double>;
using Behaviour = QMap<QString, QJsonObject>;

// Banner text for slot 1 of vehicle 1. recordCheck_data() uses it bare or appends a suffix that
// tells the cases apart, so the wording and punctuation must match exactly.
const QString kTampered = QStringLiteral("Vehicle[1]: Positioning[1]: Configuration has been tampered");
const QString kMissing = QStringLiteral("Vehicle[1]: Positioning[1]: configuration failed: due to failure to set "
                                        "some parameters, the parameters may not exist");

} // namespace

// Each test, or each data row of one, gets a fresh vehicle. _connect() brings it up with a
// prepared card, _mark() notes the position in the received traffic, _select() changes the row,
// and then writes, card content, banners and state are compared. The fixture and the plug-in
// pointer are shared by all tests, so a test has to start from init() and end in cleanup().
class GPSConfiguratorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productValues();
    void catalogue();
    void secondPortWiring();
    void setupOnTheWire_data();
    void setupOnTheWire();
    void rowChanges_data();
    void rowChanges();
    void recordCheck_data();
    void recordCheck();
    void failures_data();
    void failures();
    void primary_data();
    void primary();

private:
    /// Writes the card (unless empty), starts the vehicle and waits for its settings to be read; then the slot's
    /// configurator of the vehicle's GPS settings, once it has looked at the stored record.
    MrvGPSConfigurator *_connect(int id, const QString &params, const QByteArray &card = {},
                                 const QStringList &options = {});
    /// Sets the row up and waits until the change has ended.
    bool _select(MrvGPSConfigurator *configurator, int row);
    // The sync comes first so that messages still under way are counted before the mark. Passing
    // the mark to sets() then yields only what was written afterwards. The result is -1 if the
    // sync fails.
    int _mark() { return VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle) ? _fx.sim->receivedCount() : -1; }
    /// The vehicle's settings in the card once no transfer runs; empty when there is no file.
    QJsonObject _cardSettings() const;

    SimVehicleFixture _fx;
    // Set by _connect() and not owned here. While it is null, _cardSettings() reads the file
    // without waiting for transfers.
    Mrv::RemoteSettings *_settings = nullptr;
    // Started once for the whole run. The per-vehicle settings are looked up through it each time,
    // because every test brings its own vehicle.
    GPSSettingsManager *_plugin = nullptr;
};

void GPSConfiguratorTest::initTestCase()
{
    // A failure here makes QtTest skip all the tests, which could not prepare a card anyway.
    QVERIFY(_fx.cardAvailable());
    _plugin = SimVehicleFixture::startPlugins<GPSSettingsManager>(this, false);
}

void GPSConfiguratorTest::init()
{
    QVERIFY(_fx.reset(false));
}

void GPSConfiguratorTest::cleanup()
{
    // Cleared before the check below, which returns from the function on failure. The next test
    // therefore never starts with the previous vehicle's pointer.
    _settings = nullptr;
    QVERIFY(_fx.close());
}

// Returns null as soon as one step fails or times out, so callers check the pointer before
// anything else. Any id other than 1 means slot 2.
MrvGPSConfigurator *GPSConfiguratorTest::_connect(int id, const QString &params, const QByteArray &card,
                                                  const QStringList &options)
{
    // The card is written before the vehicle starts, since the station reads the stored record
    // while connecting. The short-circuit also keeps a vehicle from starting when the card could
    // not be written.
    if (!_fx.writeCard(card)
        || !_fx.connect(_fx.cardArguments({"--flight-sw-version", "4.6.0", "--params", params}) + options, 0)) {
        return nullptr;
    }
    if (!QTest::qWaitFor([this]() { return _plugin->getGPSSettings(_fx.vehicle) != nullptr; }, ZvtTest::scaledMs(60000))) {
        return nullptr;
    }
    _settings = RemoteSettingsManager::instance()->getRemoteSettings(_fx.vehicle);
    // Being loaded is not enough: a transfer may still be running, and a test that acted during it
    // could mix its own save with the one from connecting.
    if (!_settings || !QTest::qWaitFor([this]() { return _settings->isLoaded() && !_settings->loading() && !_settings->saving(); },
                                       ZvtTest::scaledMs(20000))) {
        return nullptr;
    }
    // The slot of the vehicle's own GPS settings, once it has looked at the stored record.
    MrvGPSSettings *gpsSettings = _plugin->getGPSSettings(_fx.vehicle);
    MrvGPSConfigurator *configurator = id == 1 ? gpsSettings->gps1() : gpsSettings->gps2();
    const bool ready = QTest::qWaitFor(
        [configurator]() {
            // Both conditions are needed: an initialized configurator may still be running, and a
            // row chosen then could be turned down, as primary() shows for a running switch.
            return configurator->initialized() && configurator->setupState() != MrvGPSConfigurator::SetupStateRunning;
        },
        ZvtTest::scaledMs(10000));
    return ready ? configurator : nullptr;
}

// True only means that the change is over, not that it worked: error and time-out also leave the
// running state. Callers compare setupState() themselves.
bool GPSConfiguratorTest::_select(MrvGPSConfigurator *configurator, int row)
{
    configurator->setCurrentIndex(row);
    // qWaitFor tests the condition before it waits, so this relies on setCurrentIndex() entering
    // the running state at once. The deadline is derived from the configurator's own time-out,
    // which lets that time-out show up as a state instead of ending the wait here.
    return QTest::qWaitFor([configurator]() { return configurator->setupState() != MrvGPSConfigurator::SetupStateRunning; },
                           VehicleTest::protocolDeadline(MrvGPSConfigurator::setupTimeoutMs));
}

QJsonObject GPSConfiguratorTest::_cardSettings() const
{
    if (_settings && !QTest::qWaitFor([this]() { return !_settings->saving() && !_settings->loading(); },
                                      ZvtTest::scaledMs(10000))) {
        // A transfer that does not end gives the same empty object as a missing file. Tests that
        // expect a key to be absent therefore also check one that must be present.
        return {};
    }
    if (!QFile::exists(_fx.cardFile())) {
        return {};
    }
    // A card the station has not written yet keeps the layout the test wrote (no serial level).
    const QJsonObject document = SettingsCardFile::read(_fx.cardFile());
    // Two layouts are accepted. A document with the vehicle's serial number as key yields the
    // object below it, while a flat one such as {"gps": [...]} is returned whole.
    return document.contains(_fx.vehicle->sn()) ? document.value(_fx.vehicle->sn()).toObject() : document;
}

void GPSConfiguratorTest::productValues()
{
    // Time-outs are in unscaled milliseconds. The deadlines in this class are computed from the
    // same constants, so only these literal numbers notice a changed value.
    QCOMPARE(MrvGPSConfigurator::setupTimeoutMs, 20000);
    QCOMPARE(MrvGPSConfigurator::primaryTimeoutMs, 5000);
    // The two keys are part of the card's format: the test cards spell them out as {"gps":
    // [{"name": ...}]}. Under another key, records already stored would no longer be found.
    QCOMPARE(QString::fromLatin1(MrvGPSConfigurator::gpsKey), QStringLiteral("gps"));
    QCOMPARE(QString::fromLatin1(MrvGPSConfigurator::nameKey), QStringLiteral("name"));
}

// Compares every row for both slots. The position in the table matters as much as its content,
// because the other tests choose receivers by row number, for example 3 for Tarn Gum and 13 for
// RTK Maple UART4.
void GPSConfiguratorTest::catalogue()
{
    struct Row
    {
        const char *kind;
        const char *name;
        const char *product;
        const char *image;
        const char *wiring;
        bool tarn, led, buzz, can, dual, singleModule;
        int serialIndex; // -1: not a serial-port kind
    };
    // Expected rows in list order. The last two share product and image and differ in name, wiring
    // picture and serial index: 0 for row 12 and 1 for row 13.
    const Row rows[] = {
        {"MrvAPMNoneGPS", "", "", "", "", false, false, false, false, false, false, -1},
        {"MrvAPMUAVCANGPS", "Tarn Elm", "Tarn Elm", "tarn_elm.svg", "wiring_tarn_elm.svg", true, true, true, true, false, false, -1},
        {"MrvAPMUAVCANGPS", "Tarn Fir", "Tarn Fir", "tarn_fir.svg", "wiring_tarn_fir.svg", true, true, true, true, false, false, -1},
        {"MrvAPMAutoGPS", "Tarn Gum", "Tarn Gum", "tarn_gum.svg", "wiring_tarn_serial.svg", true, true, true, false, false, false, 0},
        {"MrvAPMUAVCANGPS", "Tarn Hazel", "Tarn Hazel", "tarn_hazel.svg", "wiring_tarn_can.svg", true, true, true, true, false, false, -1},
        {"MrvAPMUAVCANGPS", "Tarn Ivy", "Tarn Ivy", "tarn_ivy.svg", "wiring_tarn_ivy.svg", true, true, true, true, false, false, -1},
        {"MrvAPMAutoGPS", "Tarn Juniper", "Tarn Juniper", "tarn_juniper.svg", "wiring_tarn_serial.svg", true, true, true, false, false, false, 0},
        {"MrvAPMUAVCANGPS", "Tarn Kauri", "Tarn Kauri", "tarn_kauri.svg", "wiring_tarn_can.svg", true, true, true, true, false, false, -1},
        {"MrvAPMRtkDamson", "RTK Damson", "RTK Damson", "rtk_damson.svg", "wiring_rtk_can.svg", false, false, false, true, true, false, -1},
        {"MrvAPMRtkBirch", "RTK Birch", "RTK Birch", "rtk_birch.svg", "wiring_rtk_can.svg", false, false, false, true, false, true, -1},
        {"MrvAPMRtkAlder", "RTK Alder", "RTK-Alder", "rtk_alder.svg", "wiring_rtk_alder.svg", false, false, false, true, false, true, -1},
        {"MrvAPMUAVCANGPS", "RTK Larch", "RTK Larch", "rtk_larch.svg", "wiring_rtk_larch.svg", false, false, false, true, false, false, -1},
        {"MrvAPMDualableAutoGPS", "RTK Maple", "RTK Maple", "rtk_maple.svg", "wiring_rtk_maple.svg", false, false, false, false, true, false, 0},
        {"MrvAPMDualableAutoGPS", "RTK Maple UART4", "RTK Maple", "rtk_maple.svg", "wiring_rtk_maple_uart4.svg", false, false, false, false, true, false, 1},
    };
    MrvGPSConfigurator *first = _connect(1, table(true));
    QVERIFY(first);
    MrvGPSConfigurator *second = _plugin->getGPSSettings(_fx.vehicle)->gps2();
    // _connect() waited for slot 1 only, so this also requires slot 2 to be ready by then.
    QVERIFY(second->initialized());
    for (MrvGPSConfigurator *configurator : {first, second}) {
        QCOMPARE(configurator->gpsList()->count(), int(std::size(rows)));
        // Without a record no row is current. That is -1 and not 0, since row 0 is a real entry,
        // the one for no receiver.
        QCOMPARE(configurator->currentIndex(), -1);
        QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateNone);
        QCOMPARE(configurator->noneGPS(), configurator->getGPS(0));
        QCOMPARE(configurator->secondPortGPS(), configurator->getGPS(13));
        // One past the end and -1 both give null, so the "no row" index can be passed to getGPS()
        // without a check beforehand.
        QVERIFY(!configurator->getGPS(14));
        QVERIFY(!configurator->getGPS(-1));
        for (int i = 0; i < int(std::size(rows)); i++) {
            const Row &row = rows[i];
            MrvGPS *gps = configurator->getGPS(i);
            const QString label = QStringLiteral("row %1").arg(i);
            QVERIFY2(gps, qPrintable(label));
            // The exact class name is compared, because a cast would also accept a derived class.
            QCOMPARE(QString::fromLatin1(gps->metaObject()->className()), QString::fromLatin1(row.kind));
            QCOMPARE(gps->name(), QString::fromLatin1(row.name));
            QCOMPARE(gps->productName(), QString::fromLatin1(row.product));
            // Only the file name after the last slash is compared. Whether the full path leads to
            // a picture is checked further down.
            QCOMPARE(gps->image().section(QLatin1Char('/'), -1), QString::fromLatin1(row.image));
            QCOMPARE(gps->wiringDiagram().section(QLatin1Char('/'), -1), QString::fromLatin1(row.wiring));
            QCOMPARE(gps->isTarn(), row.tarn);
            QCOMPARE(gps->hasLed(), row.led);
            QCOMPARE(gps->hasBuzz(), row.buzz);
            QCOMPARE(gps->isCAN(), row.can);
            QCOMPARE(gps->isDualAntennaSupported(), row.dual);
            QCOMPARE(gps->isSingleModuleDualAntennaSupported(), row.singleModule);
            QCOMPARE(gps->instance(), configurator->id());
            // The list is the QObject parent of its rows and so deletes them with itself.
            QCOMPARE(gps->parent(), configurator->gpsList());
            // The cast also succeeds for the dualable rows 12 and 13, which expect a serial index
            // of 0 and 1. For every other kind it gives null and the expected -1.
            auto *serial = qobject_cast<MrvAPMAutoGPS *>(gps);
            QCOMPARE(serial ? serial->serialIndex() : -1, row.serialIndex);
            if (!gps->image().isEmpty()) {
                // Dropping three characters turns a "qrc:/..." address into the ":/..." form that
                // QFile understands. Row 0 has no image and is left out.
                QVERIFY2(QFile::exists(gps->image().mid(3)), qPrintable(gps->image()));
                QVERIFY2(QFile::exists(gps->wiringDiagram().mid(3)), qPrintable(gps->wiringDiagram()));
            }
            // Names must be unique, or the lookup would return an earlier row. The empty name
            // finds row 0, which is why recordCheck() has a case for a stored empty name.
            QCOMPARE(configurator->findGPS(QString::fromLatin1(row.name)), i == 0 ? configurator->getGPS(0) : gps);
        }
        QCOMPARE(configurator->getGPS(13)->wiringDevices(),
                 QStringLiteral("Jorra+、Jorra+Pro、Cadrel+、Fylan、Iblon+、Lorth、Obrin、Yarrel"));
        QVERIFY(configurator->getGPS(12)->wiringDevices().isEmpty());
    }
    // The slots do not share row objects: each row carries the instance number of its own
    // configurator.
    QVERIFY(first->getGPS(3) != second->getGPS(3));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/GPSSettingsManager/img/gps.png")));
}

// The second-port row starts with its ordinary wiring while the board is unknown, changes once
// when a matching board reports itself, and keeps that picture whatever is reported later.
void GPSConfiguratorTest::secondPortWiring()
{
    // The board id stays 0 until the vehicle reports another one.
    MrvGPSConfigurator *configurator = _connect(1, table(true));
    QVERIFY(configurator);
    Mrv::FlightController *controller = FlightControllerManager::instance()->getFlightController(_fx.vehicle);
    QVERIFY(controller);
    QCOMPARE(controller->boardID(), 0u);
    MrvGPS *row = configurator->getGPS(13);
    QSignalSpy wiringChanged(row, &MrvGPS::wiringDiagramChanged);
    // The board id travels in the upper 16 bits of board_version: 7000 << 16 is 458752000. The
    // value is passed as a double, the number type of JSON, which holds any 32-bit integer
    // exactly.
    const auto report = [this](quint32 board) {
        return _fx.sim->send(QStringLiteral("AUTOPILOT_VERSION"),
                          QJsonObject{{"capabilities", 0}, {"flight_sw_version", 0}, {"middleware_sw_version", 0},
                                      {"os_sw_version", 0}, {"board_version", double(board << 16)}, {"vendor_id", 0},
                                      {"product_id", 0}, {"uid", 0}});
    };
    // A Kelbin board (product 7) reported after the list was built: the second-GPS picture and devices.
    QVERIFY(report(7000));
    // The report arrives asynchronously, so the product id is polled. The row is compared right
    // after without another wait, so it must have followed the controller by then.
    QTRY_COMPARE_WITH_TIMEOUT(controller->productID(), quint32(Mrv::FlightController::ProductIDKelbin),
                              ZvtTest::scaledMs(5000));
    QCOMPARE(row->wiringDiagram().section(QLatin1Char('/'), -1), QStringLiteral("wiring_rtk_maple_gps2.svg"));
    QCOMPARE(row->wiringDevices(), QStringLiteral("Dobrek、Kelbin"));
    QCOMPARE(wiringChanged.size(), 1);
    QVERIFY(QFile::exists(row->wiringDiagram().mid(3)));
    // Another board later: never back.
    QVERIFY(report(Mrv::FlightController::BoardIDCadrel));
    QTRY_COMPARE_WITH_TIMEOUT(controller->boardID(), quint32(Mrv::FlightController::BoardIDCadrel),
                              ZvtTest::scaledMs(5000));
    // Makes sure that the new board really is one without the second-GPS wiring. Otherwise the
    // unchanged device list below would prove nothing.
    QVERIFY(!controller->isGps2WiringBoard());
    QCOMPARE(row->wiringDevices(), QStringLiteral("Dobrek、Kelbin"));
    // Still one signal in total: the second report must not announce a change that did not happen.
    QCOMPARE(wiringChanged.size(), 1);
}

void GPSConfiguratorTest::setupOnTheWire_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QByteArray>("card");
    // Expected traffic in exact order. The "refresh" entry has no "=" because it is not a write.
    // It fixes which writes come before that point and which after.
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("stored"); // the "gps" array afterwards

    QTest::newRow("Tarn Gum in slot 1")
        << 1 << QStringList() << QByteArray()
        << QStringList{"GPS1_TYPE=1", "EK3_SRC1_YAW=1", "GPS1_MB_TYPE=0", "refresh", "GPS1_POS_X=0", "GPS1_POS_Y=0",
                       "GPS1_POS_Z=0", "SERIAL3_PROTOCOL=5", "GPS1_CAN_OVRIDE=0"}
        << R"([{"name": "Tarn Gum"}])";
    // These two parameters are optional: their writes drop out, the rest keeps its order and the
    // setup still completes. A missing GPS1_TYPE is an error instead, see failures_data().
    QTest::newRow("yaw source and moving baseline missing")
        << 1 << QStringList{"EK3_SRC1_YAW", "GPS1_MB_TYPE"} << QByteArray()
        << QStringList{"GPS1_TYPE=1", "refresh", "GPS1_POS_X=0", "GPS1_POS_Y=0", "GPS1_POS_Z=0", "SERIAL3_PROTOCOL=5",
                       "GPS1_CAN_OVRIDE=0"}
        << R"([{"name": "Tarn Gum"}])";
    // The array index is the slot number minus one, so slot 2 goes to element 1 and the unknown
    // receiver in element 0 stays as it is. The port is still SERIAL3, as it follows from the row
    // and not from the slot.
    QTest::newRow("slot 2 beside a stored slot 1")
        << 2 << QStringList() << QByteArray(R"({"gps": [{"name": "Nobody"}], "Gimbal": {"port": 2}})")
        << QStringList{"GPS2_TYPE=1", "EK3_SRC1_YAW=1", "GPS2_MB_TYPE=0", "refresh", "GPS2_POS_X=0", "GPS2_POS_Y=0",
                       "GPS2_POS_Z=0", "SERIAL3_PROTOCOL=5", "GPS2_CAN_OVRIDE=0"}
        << R"([{"name": "Nobody"}, {"name": "Tarn Gum"}])";
}

void GPSConfiguratorTest::setupOnTheWire()
{
    QFETCH(int, id);
    QFETCH(QStringList, missing);
    QFETCH(QByteArray, card);
    QFETCH(QStringList, sets);
    QFETCH(QString, stored);

    MrvGPSConfigurator *configurator = _connect(id, table(true, {}, missing), card);
    QVERIFY(configurator);
    QCOMPARE(configurator->currentIndex(), -1);
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
    // When the setup is reported complete, the record is on the card.
    QStringList onCard;
    // The handler reads the card while the signal is delivered, after waiting for any running
    // transfer. The last element belongs to the slot under test. With no records, at(-1) is
    // undefined, the name is empty and the comparison below fails.
    connect(configurator, &MrvGPSConfigurator::gpsSetupCompleted, this, [this, &onCard]() {
        const QJsonArray records = _cardSettings().value("gps").toArray();
        onCard << records.at(records.size() - 1).toObject().value("name").toString();
    });

    const int mark = _mark();
    QVERIFY(_select(configurator, 3));
    QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateNone);
    QCOMPARE(configurator->currentIndex(), 3);
    QCOMPARE(GPSTestVehicle::sets(*_fx.sim, mark), sets);
    // One entry also means that the signal came exactly once.
    QCOMPARE(onCard, QStringList{"Tarn Gum"});
    const QJsonObject settings = _cardSettings();
    // Comparing the whole array shows that the neighbouring slot's element survived and that none
    // was added.
    QCOMPARE(settings.value("gps"), QJsonValue(QJsonDocument::fromJson(stored.toUtf8()).array()));
    if (!card.isEmpty()) {
        // The file is shared with other settings, so storing a receiver must keep keys that are
        // not its own.
        QCOMPARE(settings.value("Gimbal").toObject().value("port").toInt(), 2);
    }
    // The port table holds the id of the owning slot, or -1 for a free port as in
    // rowChanges_data().
    QCOMPARE(_plugin->getGPSSettings(_fx.vehicle)->portOwner(0), id);
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
}

void GPSConfiguratorTest::rowChanges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("firstPorts");  // the serial-port writes of the first setup
    QTest::addColumn<QStringList>("secondStart"); // the first two writes of the change
    QTest::addColumn<QList<int>>("owners");       // the port table after the change

    // The old port is released before the new type is written: SERIAL3_PROTOCOL=-1 comes first,
    // and both ports end up without an owner.
    QTest::newRow("serial to CAN") << 3 << 4 << QStringList{"SERIAL3_PROTOCOL=5"}
                                   << QStringList{"SERIAL3_PROTOCOL=-1", "GPS1_TYPE=9"} << QList<int>{-1, -1};
    QTest::newRow("CAN to CAN") << 4 << 7 << QStringList() << QStringList{"GPS1_TYPE=9", "EK3_SRC1_YAW=1"}
                                << QList<int>{-1, -1};
    // Both receivers use port 0, so there is nothing to release. The change starts with the type
    // at once and the port stays with slot 1.
    QTest::newRow("serial to serial") << 3 << 6 << QStringList{"SERIAL3_PROTOCOL=5"}
                                      << QStringList{"GPS1_TYPE=1", "EK3_SRC1_YAW=1"} << QList<int>{1, -1};
    // Row 13 sits on port 1, which is SERIAL4. Its setup first switches SERIAL3 off, and the later
    // change releases only SERIAL4.
    QTest::newRow("port-1 receiver to CAN") << 13 << 4 << QStringList{"SERIAL3_PROTOCOL=-1", "SERIAL4_PROTOCOL=5"}
                                            << QStringList{"SERIAL4_PROTOCOL=-1", "GPS1_TYPE=9"} << QList<int>{-1, -1};
}

void GPSConfiguratorTest::rowChanges()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, firstPorts);
    QFETCH(QStringList, secondStart);
    QFETCH(QList<int>, owners);

    MrvGPSConfigurator *configurator = _connect(1, table(true));
    QVERIFY(configurator);
    MrvGPSSettings *settings = _plugin->getGPSSettings(_fx.vehicle);
    int mark = _mark();
    QVERIFY(_select(configurator, from));
    QCOMPARE(configurator->currentIndex(), from);
    QStringList ports;
    for (const QString &set : GPSTestVehicle::sets(*_fx.sim, mark)) {
        // Only the port writes matter for the first setup; setupOnTheWire() covers a full
        // sequence.
        if (set.startsWith(QLatin1String("SERIAL"))) {
            ports << set;
        }
    }
    QCOMPARE(ports, firstPorts);

    // A new mark, so that the first setup's writes do not count towards the change.
    mark = _mark();
    QVERIFY(_select(configurator, to));
    QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateNone);
    QCOMPARE(configurator->currentIndex(), to);
    const QStringList written = GPSTestVehicle::sets(*_fx.sim, mark);
    // Two writes are enough to show whether a port release comes before the new type.
    QCOMPARE(written.mid(0, 2), secondStart);
    QCOMPARE((QList<int>{settings->portOwner(0), settings->portOwner(1)}), owners);
    // The new receiver replaces the old one in element 0, it is not added after it.
    QCOMPARE(_cardSettings().value("gps").toArray().at(0).toObject().value("name").toString(),
             configurator->getGPS(to)->name());
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
}

void GPSConfiguratorTest::recordCheck_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<int>("type"); // GPS1_TYPE of the vehicle
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("banner");

    const QByteArray gum = R"({"gps": [{"name": "Tarn Gum"}], "Gimbal": {"port": 2}})";
    // Tarn Gum writes GPS1_TYPE=1, so a vehicle that reports 1 matches and row 3 becomes current.
    // The next case reports 9, the type of the CAN rows, and the record is rejected with the last
    // name in the banner.
    QTest::newRow("matching record") << 1 << gum << 1 << 3 << QString();
    QTest::newRow("changed parameters") << 1 << gum << 9 << -1
                                        << kTampered + ", the last configured was [Tarn Gum]";
    // A null element has its own suffix. Elements of a wrong type, and names that are not text,
    // get the bare message.
    QTest::newRow("null element") << 1 << QByteArray(R"({"gps": [null]})") << 1 << -1 << kTampered + ",object is empty";
    QTest::newRow("element not an object") << 1 << QByteArray(R"({"gps": [5], "Gimbal": {"port": 2}})") << 1 << -1
                                           << kTampered;
    QTest::newRow("name not a text") << 1 << QByteArray(R"({"gps": [{"name": 7}], "Gimbal": {"port": 2}})") << 1
                                     << -1 << kTampered;
    // Here the array itself is absent, which counts as no record: no row and no banner.
    QTest::newRow("\"gps\" not an array") << 1 << QByteArray(R"({"gps": "Tarn Gum", "Gimbal": {"port": 2}})") << 1
                                          << -1 << QString();
    // The hardest case for this rule: the empty name would find row 0 and type 0 would fit it, yet
    // no row may become current.
    QTest::newRow("the none row never matches") << 1 << QByteArray(R"({"gps": [{"name": ""}]})") << 0 << -1
                                                << QString();
    QTest::newRow("unknown model") << 1 << QByteArray(R"({"gps": [{"name": "Nobody"}]})") << 1 << -1 << QString();
    // The array ends before element 1, so slot 2 has nothing to check and says nothing about slot
    // 1's record.
    QTest::newRow("slot 2 with one element") << 2 << gum << 1 << -1 << QString();
}

void GPSConfiguratorTest::recordCheck()
{
    QFETCH(int, id);
    QFETCH(QByteArray, card);
    QFETCH(int, type);
    QFETCH(int, current);
    QFETCH(QString, banner);

    MrvGPSConfigurator *configurator = _connect(id, table(true, {{"GPS1_TYPE", type}}), card);
    QVERIFY(configurator);
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QCOMPARE(configurator->currentIndex(), current);
    QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateNone);
    QCOMPARE(_fx.app()->bannerMessages(), banner.isEmpty() ? QStringList() : QStringList{banner});
    // Only reported: nothing written, nothing stored.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Counting from 0 takes in everything since the vehicle started, connecting included. The
    // filter keeps the writes, which contain "=", and drops refreshes.
    QCOMPARE(GPSTestVehicle::sets(*_fx.sim, 0).filter(QStringLiteral("=")), QStringList());
    QCOMPARE(saved.size(), 0);
    const QJsonObject settings = _cardSettings();
    if (card.contains("Gimbal")) {
        QCOMPARE(settings.value("Gimbal").toObject().value("port").toInt(), 2);
    }

    // Read again while idle: checked again.
    QSignalSpy loaded(configurator, &MrvGPSConfigurator::gpsLoadCompleted);
    // The spy above is created before the load, so that the completion signal cannot be missed.
    QVERIFY(_settings->load());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ZvtTest::scaledMs(10000));
    QCOMPARE(configurator->currentIndex(), current);
    QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateNone);
    // The banner is expected twice, once per check: a mismatch reported earlier does not silence
    // the next one.
    QCOMPARE(_fx.app()->bannerMessages(), banner.isEmpty() ? QStringList() : (QStringList{banner, banner}));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(GPSTestVehicle::sets(*_fx.sim, 0).filter(QStringLiteral("=")), QStringList());
}

void GPSConfiguratorTest::failures_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("cardRefuses");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("stored");

    QTest::newRow("required parameter missing") << QStringList{"GPS1_TYPE"} << Behaviour() << false
                                                << int(MrvGPSConfigurator::SetupStateError) << -1 << kMissing << false;
    // The vehicle drops every attempt to set GPS1_TYPE, so the setup ends only through its own
    // time-out.
    QTest::newRow("silent vehicle") << QStringList() << Behaviour{{"GPS1_TYPE", QJsonObject{{"dropSets", 1000}}}}
                                    << false << int(MrvGPSConfigurator::SetupStateTimeout) << -1
                                    << "Vehicle[1]: Positioning[1]: Configuration failed, timeout" << false;
    // Row 3 stays current here, unlike in the other two cases: the vehicle accepted the whole
    // setup and only storing the record failed.
    QTest::newRow("card refuses the file") << QStringList() << Behaviour() << true
                                           << int(MrvGPSConfigurator::SetupStateError) << 3
                                           << "Vehicle[1]: Positioning[1]: Save Failed – Check SD/TF Card" << false;
}

void GPSConfiguratorTest::failures()
{
    QFETCH(QStringList, missing);
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, cardRefuses);
    QFETCH(int, state);
    QFETCH(int, current);
    QFETCH(QString, banner);
    QFETCH(bool, stored);

    const bool timesOut = state == int(MrvGPSConfigurator::SetupStateTimeout);
    // Heartbeats at the short scale's rate, so that the link holds while the setup's time-out runs short.
    MrvGPSConfigurator *configurator =
        _connect(1, table(true, {}, missing, behaviour), R"({"Gimbal": {"port": 2}})",
                 QStringList{"--heartbeat-rate", QString::number(1 / ScopedTimerScale::shortFactor())});
    QVERIFY(configurator);
    if (cardRefuses) {
        // Injected only after _connect(), so that connecting runs undisturbed. The faults hit
        // creating a file and opening one for writing.
        QVERIFY(_fx.sim->command(QStringLiteral(R"(ftp-reset {"faults": {"create": "nak=1", "openwo": "nak=1"}})")));
    }
    QSignalSpy completed(configurator, &MrvGPSConfigurator::gpsSetupCompleted);
    {
        // The optional lets the shorter scale exist for the time-out case alone, and the block
        // ends it. The waits after the block run at the normal scale again.
        std::optional<ScopedTimerScale> shorter;
        if (timesOut) {
            shorter.emplace(ScopedTimerScale::shortFactor());
        }
        QVERIFY(_select(configurator, 3));
    }
    QCOMPARE(int(configurator->setupState()), state);
    QCOMPARE(configurator->currentIndex(), current);
    QCOMPARE(_fx.app()->bannerMessages(), QStringList{banner});
    // Completion is not signalled on any failure, not even when the card refuses and the receiver
    // itself is set up.
    QCOMPARE(completed.size(), 0);
    if (cardRefuses) {
        QVERIFY(_fx.sim->command(QStringLiteral("ftp-reset {}")));
    }
    const QJsonObject settings = _cardSettings();
    QCOMPARE(settings.contains("gps"), stored);
    // Shows that the earlier content is intact, and also that the card was really read: an empty
    // object would pass the check above but give 0 here.
    QCOMPARE(settings.value("Gimbal").toObject().value("port").toInt(), 2);
}

void GPSConfiguratorTest::primary_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("banners");
    QTest::newRow("echoed") << Behaviour() << int(MrvGPSConfigurator::SetupStateNone) << QStringList();
    // The parameter counts from 0 and the slots from 1: slot 2 is GPS_PRIMARY=1, while the banner
    // names it [2].
    QTest::newRow("no echo") << Behaviour{{"GPS_PRIMARY", QJsonObject{{"dropSets", 1000}}}}
                             << int(MrvGPSConfigurator::SetupStateTimeout)
                             << QStringList{"Vehicle[1]: Failed to switch primary GPS to [2]: Operation timed out"};
}

void GPSConfiguratorTest::primary()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(int, state);
    QFETCH(QStringList, banners);

    // The switch's time-out runs short where it runs out; the configurator takes it as the vehicle comes.
    std::optional<ScopedTimerScale> shorter;
    // Unlike in failures(), the shorter scale is set before connecting and lasts to the end of the
    // test.
    if (state == int(MrvGPSConfigurator::SetupStateTimeout)) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    // The vehicle's primary is slot 2 already: the switch is sent all the same.
    MrvGPSConfigurator *configurator = _connect(2, table(true, {{"GPS_PRIMARY", 1}}, {}, behaviour));
    QVERIFY(configurator);
    QVERIFY(configurator->isPrimary());
    const int mark = _mark();
    configurator->setPrimary();
    // The state changes within the call itself. The wait below depends on it, or it would end
    // before the switch had begun.
    QCOMPARE(configurator->setupState(), MrvGPSConfigurator::SetupStateRunning);
    // No other change while it runs.
    configurator->setCurrentIndex(3);
    QVERIFY(QTest::qWaitFor([configurator]() { return configurator->setupState() != MrvGPSConfigurator::SetupStateRunning; },
                            VehicleTest::protocolDeadline(MrvGPSConfigurator::primaryTimeoutMs)));
    QCOMPARE(int(configurator->setupState()), state);
    QStringList written = GPSTestVehicle::sets(*_fx.sim, mark);
    written.removeDuplicates(); // repeated by the parameter protocol while unanswered
    QCOMPARE(written, QStringList{"GPS_PRIMARY=1"});
    QCOMPARE(configurator->currentIndex(), -1);
    QCOMPARE(_fx.app()->bannerMessages(), banners);
    // Holds after the time-out too, since the vehicle had GPS_PRIMARY=1 from the start and the
    // dropped write changed nothing.
    QVERIFY(configurator->isPrimary());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end.
ZVT_VEHICLE_TEST_MAIN(GPSConfiguratorTest)
#include "GPSConfiguratorTest.moc"
