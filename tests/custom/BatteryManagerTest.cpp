// The battery managers of the edition's battery plug-in against the simulated ArduPilot vehicle over UDP on
// 127.0.0.1, with the vehicle's settings file on its card (a real folder served by its FTP module, written and read
// with python3-cbor2): what a connection finds stored, what a chosen module writes and stores, the reboot hold and
// the second stage after a reboot. What the station sent is read from the vehicle's record.
#include "BatterySettingsManager.h"
#include "MrvAPMBatteryGroup.h"
#include "MrvAPMBatteryManager.h"
#include "MrvBattery.h"
#include "ParamSetLog.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RebootManager.h"
#include "Rebooter.h"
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
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

namespace {

// Runs the plug-in against one simulated vehicle per case. `_connect()` writes the card, starts
// the vehicle and waits for both managers to stop running; the case then compares active rows,
// states, banners, the PARAM_SETs received and the stored "powers". The fixture and the plug-in
// object are shared by the cases, with `init()` resetting the fixture and `cleanup()` closing it.
// Where a case counts parameter writes from a mark, it syncs with the vehicle first, so that
// traffic from connecting lies before the mark. Modules are named by their row in the supported
// list, whose order `catalogue()` fixes.
const QString kMissing = QStringLiteral("Vehicle [1]: Power [1] Configuration: Parameters may be missing or modified");
const QString kFailed = QStringLiteral("Vehicle [1]: Power [1]: Configuration failed, please try again");
// Looked up with `contains()` on the list of message texts, so the whole sentence has to match to
// the letter.
const QString kRefused = QStringLiteral("A settings operation is currently in progress. Restart is not allowed. Please "
                                        "try again later.");
// The card file as it was: not written by the case.
const QString kUnchanged = QStringLiteral("unchanged");

} // namespace

class BatteryManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productValues();
    void catalogue();
    void px4VehicleGetsNoGroup();
    void storedConfiguration_data();
    void storedConfiguration();
    void chosenModule_data();
    void chosenModule();
    void resetClearsEntry();
    void rebootHoldWhileWriting();
    void secondStageAfterReboot();
    void secondStageOnNextConnection();

private:
    /// Writes the card (unless empty), starts the vehicle with these parameters and options, and waits until its
    /// battery group has settled both batteries (unless settle is false).
    MrvAPMBatteryGroup *_connect(const QStringList &parameters, const QByteArray &card, const QStringList &options = {},
                                 bool settle = true);
    bool _settled(MrvAPMBatteryGroup *group) const;
    /// Whether the vehicle started with these options leaves the station to give up on its settings: no card,
    /// or no serial to keep them under. Such a case connects it under the short factor.
    static bool _leftToGiveUp(const QStringList &options)
    {
        // Each name is matched against a whole list element, so an option and its value must be
        // passed as two separate strings.
        return options.contains(QStringLiteral("--ftp-fault"))
               || options.contains(QStringLiteral("--no-autopilot-version"));
    }
    /// The vehicle's "powers" in the card; undefined when there is no file or no such key.
    QJsonValue _powers() const;
    /// The names of the PARAM_SETs the vehicle received since the mark, in order.
    QStringList _sets(int from) const;
    // Takes no mark, unlike `_sets()`, so a case checks the names since its mark as well before it
    // relies on the value.
    double _lastSetValue(const QString &name) const;

    SimVehicleFixture _fx;
    BatterySettingsManager *_plugin = nullptr;
};

void BatteryManagerTest::initTestCase()
{
    // Comes first because the cases depend on the card. A failure in `initTestCase()` makes Qt
    // Test skip the test functions instead of failing them one by one.
    QVERIFY(_fx.cardAvailable());
    _plugin = SimVehicleFixture::startPlugins<BatterySettingsManager>(this);
    QCOMPARE(BatterySettingsManager::instance(), _plugin);
}

void BatteryManagerTest::init()
{
    // A failed check here keeps Qt Test from running the case on top of what the previous one left
    // behind.
    QVERIFY(_fx.reset());
}

void BatteryManagerTest::cleanup()
{
    // Qt Test calls this after a failed case too, so a check that returns early still gets its
    // vehicle closed.
    QVERIFY(_fx.close());
}

// Gives null for each way of failing, since QVERIFY expands to a plain return and cannot stand in
// a function with a result. The caller therefore has to verify the group before using it.
MrvAPMBatteryGroup *BatteryManagerTest::_connect(const QStringList &parameters, const QByteArray &card,
                                                 const QStringList &options, bool settle)
{
    // The card is written before the vehicle starts, so the station's first read already finds it.
    // The parameters go in as NAME=value, optionally with a type as in "BATT_MONITOR=4:INT8", and
    // the case's own options follow them.
    if (!_fx.writeCard(card)
        || !_fx.connect(_fx.cardArguments(SimVehicleFixture::paramArguments(parameters) + options), 60000)) {
        return nullptr;
    }
    MrvAPMBatteryGroup *group = _plugin->getBatteryGroup(_fx.vehicle);
    // The null check comes before the wait because `_settled()` dereferences the group. With
    // settle false the group is returned at once, which lets a case look at it while a manager is
    // still running.
    if (!group || (settle && !QTest::qWaitFor([this, group]() { return _settled(group); }, ZvtTest::scaledMs(30000)))) {
        return nullptr;
    }
    return group;
}

// Settled means not running, not successful: a manager that ended in SetupStateError counts too,
// as the row without CAN_P2_DRIVER needs. The group's own flag is asked as well, so the panels'
// lock has to be gone.
bool BatteryManagerTest::_settled(MrvAPMBatteryGroup *group) const
{
    return group->battery1()->state() != MrvAPMBatteryManager::SetupStateRunning
           && group->battery2()->state() != MrvAPMBatteryManager::SetupStateRunning && !group->running();
}

// Reads the file again at each call, so a case can poll it until a save has arrived.
QJsonValue BatteryManagerTest::_powers() const
{
    return SettingsCardFile::storedGroup(_fx.vehicle, _fx.cardFile(), QStringLiteral("powers"));
}

// Syncing first lets the PARAM_SETs already on their way reach the vehicle's record before the
// names are taken from it.
QStringList BatteryManagerTest::_sets(int from) const
{
    (void)VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle);
    return ParamSetLog::names(*_fx.sim, from);
}

double BatteryManagerTest::_lastSetValue(const QString &name) const
{
    return ParamSetLog::lastValue(*_fx.sim, name);
}

// Pins the names under which configurations are stored. A renamed key would no longer find the
// entries in cards written before, and the time limit is also what the waits in this test are
// computed from.
void BatteryManagerTest::productValues()
{
    QCOMPARE(MrvAPMBatteryManager::setupTimeoutMs, 20000);
    QCOMPARE(QString::fromLatin1(MrvAPMBatteryManager::powersKey), QStringLiteral("powers"));
    QCOMPARE(QString::fromLatin1(MrvAPMBatteryManager::nameKey), QStringLiteral("name"));
    QCOMPARE(QString::fromLatin1(MrvAPMBatteryManager::rebootKey), QStringLiteral("reboot"));
}

void BatteryManagerTest::catalogue()
{
    // Both monitors are off and the card is empty, so nothing is active and only the offered
    // modules are looked at.
    MrvAPMBatteryGroup *group = _connect({"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8"}, {});
    QVERIFY(group);
    QCOMPARE(group->parent(), _plugin);
    // A second request for the same vehicle must hand back the same group, not build another one
    // with managers of its own.
    QCOMPARE(_plugin->getBatteryGroup(_fx.vehicle), group);
    for (MrvAPMBatteryManager *manager : {group->battery1(), group->battery2()}) {
        QmlObjectListModel *list = manager->supportedBatteryList();
        QStringList names;
        QStringList images;
        QList<bool> can;
        for (int i = 0; i < list->count(); i++) {
            auto *battery = qobject_cast<MrvBattery *>(list->get(i));
            QVERIFY(battery);
            names << battery->remoteName();
            // Keeps the part after the last slash. "other" has no picture, so its empty path stays
            // an empty text.
            images << battery->image().section(QLatin1Char('/'), -1);
            can << battery->isCAN();
            QCOMPARE(battery->instance(), manager->instance());
        }
        // The order is a contract with the tables below, which use row numbers: 4 is Wrenlow, 6 is
        // Zephrin and 8 is "other". Inserting a module in the middle shifts those expectations.
        QCOMPARE(names, (QStringList{"Corvent", "Selvik", "Tessaly", "Vandor", "Wrenlow", "Pellory", "Zephrin",
                                     "Halcyra", "other"}));
        QCOMPARE(images, (QStringList{"Corvent.png", "Selvik.png", "Tessaly.png", "Vandor.png", "Wrenlow.png",
                                      "Pellory.png", "Zephrin.png", "Halcyra.png", ""}));
        // Rows 0 to 3 are CAN modules and rows 4 to 8 are not. This decides which monitor type a
        // stored row fits and which parameters a choice writes.
        QCOMPARE(can, (QList<bool>{true, true, true, true, false, false, false, false, false}));
        // The stored name "other" and the displayed "Other" are separate values; only the first
        // one goes to the card.
        QCOMPARE(qobject_cast<MrvBattery *>(list->get(8))->name(), QStringLiteral("Other"));
        QCOMPARE(manager->noneBattery()->name(), QStringLiteral("None"));
        // "None" exists as an object but is no row of the list, which agrees with the active index
        // of -1 expected when no module is set.
        QCOMPARE(list->indexOf(manager->noneBattery()), -1);
        // Drops the leading "qrc" of the resource URL, because QFile takes resource paths in the
        // form ":/...".
        QVERIFY(QFile::exists(qobject_cast<MrvBattery *>(list->get(0))->image().mid(3)));
    }
    QCOMPARE(group->battery1()->instance(), 1);
    QCOMPARE(group->battery2()->instance(), 2);
    // These look the plug-in's resources up by path, so a file left out of the resource list fails
    // here and not first in the interface.
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/BatterySettingsManager/img/battery.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/BatterySettingsManager/img/battery_black.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/BatterySettingsManager/qml/MrvAPMPowerComponent.qml")));
}

void BatteryManagerTest::px4VehicleGetsNoGroup()
{
    // Connects directly, without card arguments, as no settings are needed to find that this
    // autopilot gets no group.
    QVERIFY(_fx.connect({"--rate", "0", "--autopilot", "px4"}, 30000));
    QVERIFY(!_plugin->getBatteryGroup(_fx.vehicle));
    QVERIFY(!_plugin->getBatteryGroup(nullptr));
}

void BatteryManagerTest::storedConfiguration_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("card");      // in the older layout (no serial level); empty: no file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("active1");
    QTest::addColumn<int>("active2");
    QTest::addColumn<QStringList>("banners");
    QTest::addColumn<QString>("powersAfter"); // the stored "powers", kUnchanged, or "" for no file

    // Battery 1 has an analog monitor and battery 2 is off, so expectations for these rows differ
    // in battery 1 while battery 2 stays at -1.
    const QStringList monitor4{"BATT_MONITOR=4:INT8", "BATT2_MONITOR=0:INT8"};
    // The board number sits in the upper 16 bits of the version: 7000 << 16 is 458752000. The
    // unsigned literal keeps the shift in unsigned arithmetic.
    const QStringList kelbin{"--set", QStringLiteral("autopilotVersion.boardVersion=%1").arg(7000u << 16)};
    // Names are matched without regard to case: "WRENLOW" still gives row 4, and the entry keeps
    // its spelling.
    QTest::newRow("stored name in capitals") << monitor4 << QByteArray(R"({"powers": [{"name": "WRENLOW", "reboot": false}]})")
                                             << QStringList() << 4 << -1 << QStringList() << kUnchanged;
    // Corvent is a CAN module, which an analog monitor contradicts. The vehicle's parameters win:
    // the active row becomes 8, "other", with a banner, and the stored entry is left alone.
    QTest::newRow("stored CAN row while the monitor is analog")
        << monitor4 << QByteArray(R"({"powers": [{"name": "Corvent", "reboot": false}]})") << QStringList() << 8 << -1
        << QStringList{kMissing} << kUnchanged;
    // With the monitor off there is no module to show, so the entry is replaced by null and the
    // banner tells the user that a known module was dropped.
    QTest::newRow("stored row while the monitor is off")
        << QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8"}
        << QByteArray(R"({"powers": [{"name": "Wrenlow", "reboot": false}]})")
        << QStringList() << -1 << -1 << QStringList{kMissing} << "[null]";
    // Cleared like the row before but without a banner, since the name belongs to no module in the
    // list.
    QTest::newRow("unknown stored name while the monitor is off")
        << QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8"} << QByteArray(R"({"powers": [{"name": "Nobody"}]})")
        << QStringList() << -1
        << -1 << QStringList() << "[null]";
    // Nothing is stored, so the module is derived from board and monitor: 7002 with monitor 8
    // gives row 0, Corvent. What was found this way is not written to the card, hence no file.
    QTest::newRow("CAN module found from board 7002")
        << QStringList{"BATT_MONITOR=8:INT8", "BATT2_MONITOR=0:INT8", "CAN_P1_DRIVER=0:INT8", "CAN_P2_DRIVER=1:INT8"}
        << QByteArray()
        << QStringList{"--set", QStringLiteral("autopilotVersion.boardVersion=%1").arg(7002u << 16)} << 0 << -1
        << QStringList() << "";
    // The same derivation with board 7000 and an analog monitor gives row 6, Zephrin, again
    // without storing it.
    QTest::newRow("analog module found on board 7000") << monitor4 << QByteArray() << kelbin << 6 << -1 << QStringList()
                                                       << "";
    // The same board and monitor type that give battery 1 row 6 give battery 2 only row 8,
    // "other": the board says nothing about a second module.
    QTest::newRow("battery 2 never found from the board")
        << QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=4:INT8"} << QByteArray() << kelbin << -1 << 8
        << QStringList() << "";
    // Without a monitor parameter neither manager can tell what is fitted, so both report it, in a
    // wording that differs slightly from `kMissing`.
    QTest::newRow("monitor parameter missing")
        << QStringList() << QByteArray() << QStringList() << -1 << -1
        << QStringList{"Vehicle [1]: Power [1]: Configuration may be missing or modified",
                       "Vehicle [1]: Power [2]: Configuration may be missing or modified"}
        << "";
    // Bad input: the value counts as missing, nothing else in the document is overwritten.
    QTest::newRow("\"powers\" not an array")
        << monitor4 << QByteArray(R"({"powers": "Wrenlow", "Gimbal": {"port": 2}})") << QStringList() << 8 << -1
        << QStringList() << kUnchanged;
    // Here an entry exists but its name is unusable, so a banner appears, unlike the row above,
    // where there is no list of entries at all. Both end at row 8.
    QTest::newRow("\"name\" not a text") << monitor4 << QByteArray(R"({"powers": [{"name": 7}], "Gimbal": {"port": 2}})")
                                         << QStringList() << 8 << -1 << QStringList{kMissing} << kUnchanged;
    // Anything but a true boolean counts as no pending second stage, so Wrenlow is taken as it is
    // and no parameter is written.
    QTest::newRow("\"reboot\" not a boolean")
        << monitor4 << QByteArray(R"({"powers": [{"name": "Wrenlow", "reboot": "yes"}]})") << QStringList() << 4 << -1
        << QStringList() << kUnchanged;
    // The vehicle refuses the file to be opened. Battery setup still completes, from the
    // parameters alone: monitor 4 without a stored name gives row 8.
    QTest::newRow("no card") << monitor4 << QByteArray() << QStringList{"--ftp-fault", "open=nak=1"} << 8 << -1
                             << QStringList() << "";
    // The card does name Wrenlow, but without a serial the settings cannot be assigned to this
    // vehicle. The entry is ignored, giving row 8, and not touched.
    QTest::newRow("no serial, so no vehicle settings")
        << monitor4 << QByteArray(R"({"powers": [{"name": "Wrenlow", "reboot": false}]})")
        << QStringList{"--no-autopilot-version"} << 8 << -1 << QStringList() << kUnchanged;
}

void BatteryManagerTest::storedConfiguration()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, card);
    QFETCH(QStringList, options);
    QFETCH(int, active1);
    QFETCH(int, active2);
    QFETCH(QStringList, banners);
    QFETCH(QString, powersAfter);

    // The scale lasts as long as the object, so the optional lets only the cases that wait for a
    // timeout shorten it. It has to exist before `_connect()`, where that waiting happens.
    std::optional<ScopedTimerScale> shorter;
    if (_leftToGiveUp(options)) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    MrvAPMBatteryGroup *group = _connect(parameters, card, options);
    QVERIFY(group);
    const QByteArray before = card.isEmpty() ? QByteArray() : _fx.cardBytes();
    QCOMPARE(group->battery1()->activeIndex(), active1);
    QCOMPARE(group->battery2()->activeIndex(), active2);
    QCOMPARE(group->battery1()->state(), MrvAPMBatteryManager::SetupStateNone);
    QCOMPARE(group->battery2()->state(), MrvAPMBatteryManager::SetupStateNone);
    // Joined into one text so that a mismatch prints the banners together, and so that order and
    // number count too.
    QCOMPARE(_fx.app()->bannerMessages().join(QStringLiteral(" | ")), banners.join(QStringLiteral(" | ")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Counted from the start of the vehicle's record: working out what is fitted must not write a
    // single parameter.
    QCOMPARE(_sets(0), QStringList());
    // The marker has to be tested first, because "unchanged" is no JSON and would be parsed into
    // an empty array. The other two forms are an empty text for no file and an array such as
    // "[null]".
    if (powersAfter == kUnchanged) {
        QCOMPARE(_fx.cardBytes(), before);
    } else if (powersAfter.isEmpty()) {
        QVERIFY(!QFile::exists(_fx.cardFile()));
    } else {
        QCOMPARE(_powers(), QJsonValue(QJsonDocument::fromJson(powersAfter.toUtf8()).array()));
    }
}

void BatteryManagerTest::chosenModule_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("battery");
    QTest::addColumn<int>("row");    // -1: setCustomBattery
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("banners");
    QTest::addColumn<QString>("powersAfter"); // the whole "powers" as stored, or "" for no file

    // Both capacities exist on the vehicle but appear in none of the expected writes, so a choice
    // that changed them would fail the comparison.
    const QStringList withCapacity{"BATT_CAPACITY=5000", "BATT2_CAPACITY=5000"};
    // The multipliers do not exist while the monitor is 8, so only the monitor type can be
    // written. "reboot": true records that the rest is still to be done after a restart.
    QTest::newRow("analog module while the monitor is DroneCAN")
        << (withCapacity + QStringList{"BATT_MONITOR=8:INT8", "BATT2_MONITOR=0:INT8", "CAN_P1_DRIVER=1:INT8",
                                       "CAN_P2_DRIVER=1:INT8"})
        << QByteArray() << QStringList() << 1 << 4 << QStringList{"BATT_MONITOR"} << 4
        << int(MrvAPMBatteryManager::SetupStateNone) << QStringList() << R"([{"name": "Wrenlow", "reboot": true}])";
    // The monitor is already analog, so it is not written again and the multipliers can be set at
    // once. Nothing is left for a second stage, hence "reboot": false.
    QTest::newRow("analog module while the monitor is analog")
        << (withCapacity + QStringList{"BATT_MONITOR=4:INT8", "BATT2_MONITOR=0:INT8", "BATT_VOLT_MULT=10",
                                       "BATT_AMP_PERVLT=17"})
        << QByteArray() << QStringList() << 1 << 7 << QStringList{"BATT_VOLT_MULT", "BATT_AMP_PERVLT"} << 7
        << int(MrvAPMBatteryManager::SetupStateNone) << QStringList() << R"([{"name": "Halcyra", "reboot": false}])";
    // CAN_P1_DRIVER and the monitor are still written, but the absent CAN_P2_DRIVER makes the
    // setup fail: error state, no active row, one banner and nothing stored.
    QTest::newRow("CAN module without CAN_P2_DRIVER")
        << (withCapacity + QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8", "CAN_P1_DRIVER=0:INT8"})
        << QByteArray() << QStringList() << 1 << 0 << QStringList{"CAN_P1_DRIVER", "BATT_MONITOR"} << -1
        << int(MrvAPMBatteryManager::SetupStateError) << QStringList{kFailed} << "";
    // The position in "powers" is the battery number less one, so battery 2 goes to index 1 and
    // index 0 is filled with null.
    QTest::newRow("battery 2 into a document without powers")
        << (withCapacity + QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8"})
        << QByteArray(R"({"Gimbal": {"port": 2}})") << QStringList() << 2 << 5 << QStringList{"BATT2_MONITOR"} << 5
        << int(MrvAPMBatteryManager::SetupStateNone) << QStringList() << R"([null, {"name": "Pellory", "reboot": true}])";
    // A custom module has no values of its own to write. Even with the monitor off the choice
    // sends nothing and is only stored, with row 8 active.
    QTest::newRow("other module") << (withCapacity + QStringList{"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8"})
                                  << QByteArray() << QStringList() << 1 << -1 << QStringList() << 8
                                  << int(MrvAPMBatteryManager::SetupStateNone) << QStringList()
                                  << R"([{"name": "other", "reboot": false}])";
    // Failing to store is no setup error: the parameter was written, so the state is none, the row
    // is active and no banner appears.
    QTest::newRow("no card: written, not stored")
        << (withCapacity + QStringList{"BATT_MONITOR=8:INT8", "BATT2_MONITOR=0:INT8"}) << QByteArray()
        << QStringList{"--ftp-fault", "open=nak=1"} << 1 << 4 << QStringList{"BATT_MONITOR"} << 4
        << int(MrvAPMBatteryManager::SetupStateNone) << QStringList() << "";
}

void BatteryManagerTest::chosenModule()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, card);
    QFETCH(QStringList, options);
    QFETCH(int, battery);
    QFETCH(int, row);
    QFETCH(QStringList, sets);
    QFETCH(int, active);
    QFETCH(int, state);
    QFETCH(QStringList, banners);
    QFETCH(QString, powersAfter);

    std::optional<ScopedTimerScale> shorter;
    if (_leftToGiveUp(options)) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    MrvAPMBatteryGroup *group = _connect(parameters, card, options);
    QVERIFY(group);
    // The choice's parameter writes at product length: one echoed later than a shortened wait is sent again.
    shorter.reset();
    MrvAPMBatteryManager *manager = battery == 1 ? group->battery1() : group->battery2();
    // Removes what connecting may have announced, so that only banners caused by the choice are
    // compared.
    _fx.app()->clearBannerMessages();
    // The sync lets traffic from connecting arrive before the mark is set; otherwise a late
    // message would count as part of the choice.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    if (row < 0) {
        manager->setCustomBattery();
    } else {
        manager->setBattery(qobject_cast<MrvBattery *>(manager->supportedBatteryList()->get(row)));
    }
    // The limit is derived from the manager's own timeout, so a setup that runs into it can still
    // end in its error state before the test gives up.
    QTRY_VERIFY_WITH_TIMEOUT(_settled(group), VehicleTest::protocolDeadline(MrvAPMBatteryManager::setupTimeoutMs));
    QCOMPARE(int(manager->state()), state);
    QCOMPARE(manager->activeIndex(), active);
    QCOMPARE(_sets(mark), sets);
    QCOMPARE(_fx.app()->bannerMessages().join(QStringLiteral(" | ")), banners.join(QStringLiteral(" | ")));
    if (powersAfter.isEmpty()) {
        QVERIFY(!QFile::exists(_fx.cardFile()));
    } else {
        QCOMPARE(_powers(), QJsonValue(QJsonDocument::fromJson(powersAfter.toUtf8()).array()));
        // The card was written without a serial level but is read back under the serial, so saving
        // must carry the other settings over. A new row with a card needs this Gimbal port too, or
        // its check fails.
        if (!card.isEmpty()) {
            // The rest of the vehicle's settings stays.
            const QJsonObject settings = SettingsCardFile::read(_fx.cardFile()).value(_fx.vehicle->sn()).toObject();
            QCOMPARE(settings.value("Gimbal").toObject().value("port").toInt(), 2);
        }
    }
    // Only Halcyra's row uses 7. Its values start at 10 and 17 and must end at 31 and 24, which
    // the names alone would not show.
    if (row == 7) {
        QCOMPARE(_lastSetValue(QStringLiteral("BATT_VOLT_MULT")), 31.0);
        QCOMPARE(_lastSetValue(QStringLiteral("BATT_AMP_PERVLT")), 24.0);
    }
}

void BatteryManagerTest::resetClearsEntry()
{
    MrvAPMBatteryGroup *group = _connect({"BATT_MONITOR=4:INT8", "BATT2_MONITOR=0:INT8", "BATT_CAPACITY=5000"},
                                         R"({"powers": [{"name": "Wrenlow", "reboot": false}]})");
    QVERIFY(group);
    MrvAPMBatteryManager *manager = group->battery1();
    QCOMPARE(manager->activeIndex(), 4);
    // Attached before the reset starts, so a signal raised during the call would be counted as
    // well.
    QSignalSpy resetDone(manager, &MrvAPMBatteryManager::resetCompleted);

    // Nothing to reset on battery 2.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    // Battery 2 has its monitor off, so the call returns without entering the running state. It
    // comes after the mark, so a parameter sent for it would show up in the list below.
    group->battery2()->reset();
    QCOMPARE(group->battery2()->state(), MrvAPMBatteryManager::SetupStateNone);

    manager->reset();
    // A second choice while the first runs is ignored without a message.
    manager->setBattery(qobject_cast<MrvBattery *>(manager->supportedBatteryList()->get(5)));
    // Waits for the signal and not for `_settled()`, because the signal is what a caller of
    // `reset()` can act on. It must come exactly once.
    QTRY_VERIFY_WITH_TIMEOUT(!resetDone.isEmpty(), VehicleTest::protocolDeadline(5000));
    QCOMPARE(resetDone.size(), 1);
    QVERIFY(_settled(group));
    // -1 also shows that the ignored choice of row 5 was not queued and applied after the reset.
    QCOMPARE(manager->activeIndex(), -1);
    QCOMPARE(_sets(mark), QStringList{"BATT_MONITOR"});
    QCOMPARE(_lastSetValue(QStringLiteral("BATT_MONITOR")), 0.0);
    // The entry becomes null instead of being removed, which would move battery 2's entry into
    // battery 1's place.
    QCOMPARE(_powers(), QJsonValue(QJsonArray{QJsonValue::Null}));
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
}

void BatteryManagerTest::rebootHoldWhileWriting()
{
    MrvAPMBatteryGroup *group = _connect({"BATT_MONITOR=0:INT8", "BATT2_MONITOR=0:INT8", "BATT2_CAPACITY=5000"}, {});
    QVERIFY(group);
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_fx.vehicle);
    QVERIFY(rebooter);
    // The starting point for the counts below: from enabled, one hold and one release make exactly
    // two changes.
    QVERIFY(rebooter->enabled());
    QSignalSpy enabledChanged(rebooter, &Rebooter::enabledChanged);
    QSignalSpy groupRunning(group, &MrvAPMBatteryGroup::runningChanged);

    MrvAPMBatteryManager *manager = group->battery2();
    // The running state is entered within this call. The checks that follow depend on that, as no
    // event is processed in between.
    manager->setBattery(qobject_cast<MrvBattery *>(manager->supportedBatteryList()->get(4)));
    // Battery 2 writes: the panels are locked and the vehicle is not rebooted.
    QVERIFY(manager->running());
    QVERIFY(group->running());
    QVERIFY(!rebooter->enabled());
    QVERIFY(!rebooter->reboot());
    QVERIFY(_fx.app()->appMessageTexts().contains(kRefused));
    // The settings read again meanwhile (another page's save): the write keeps its lock and its row.
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_fx.vehicle);
    QVERIFY(settings);
    // The row shown during a write is not fixed here; it only has to be the same after the
    // settings were read.
    const int writingIndex = manager->activeIndex();
    // Emitting the signal by hand runs the manager's handler at this exact moment of the write. A
    // real load could finish only after the write was over.
    emit settings->loadCompleted(0);
    QCOMPARE(manager->state(), MrvAPMBatteryManager::SetupStateRunning);
    QVERIFY(manager->running());
    QVERIFY(!rebooter->enabled());
    QCOMPARE(manager->activeIndex(), writingIndex);

    QTRY_VERIFY_WITH_TIMEOUT(_settled(group), VehicleTest::protocolDeadline(MrvAPMBatteryManager::setupTimeoutMs));
    QVERIFY(rebooter->enabled());
    // One change to disabled and one back. More would mean that the lock was dropped and taken
    // again during the write, for instance by the settings signal above.
    QCOMPARE(enabledChanged.size(), 2);
    QCOMPARE(groupRunning.size(), 2);
    QCOMPARE(manager->activeIndex(), 4);
    // The hold was released once: a request of someone else still counts.
    rebooter->addDisableRequest();
    QVERIFY(!rebooter->enabled());
    rebooter->removeDisableRequest();
    QVERIFY(rebooter->enabled());
}

void BatteryManagerTest::secondStageAfterReboot()
{
    // The first stage: only the monitor type, and "reboot": true.
    MrvAPMBatteryGroup *group = _connect(
        {"BATT_MONITOR=8:INT8", "BATT2_MONITOR=0:INT8", "BATT_CAPACITY=5000", "CAN_P1_DRIVER=1:INT8"}, {});
    QVERIFY(group);
    MrvAPMBatteryManager *manager = group->battery1();
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    int mark = _fx.sim->receivedCount();
    // Row 6 is Zephrin, an analog module, while the monitor is still 8, so the setup has to be
    // split around a reboot.
    manager->setBattery(qobject_cast<MrvBattery *>(manager->supportedBatteryList()->get(6)));
    QTRY_VERIFY_WITH_TIMEOUT(_settled(group), VehicleTest::protocolDeadline(MrvAPMBatteryManager::setupTimeoutMs));
    QCOMPARE(_sets(mark), QStringList{"BATT_MONITOR"});
    QCOMPARE(_powers(), QJsonValue(QJsonArray{QJsonObject{{"name", "Zephrin"}, {"reboot", true}}}));

    // The vehicle reboots with the analog monitor and has its multipliers now; its settings are read again.
    const int events = int(_fx.sim->events().size());
    QVERIFY(_fx.sim->reboot(200));
    // Searching from the event count taken before the reboot keeps the boot of the vehicle's first
    // start from being mistaken for this one.
    QVERIFY(_fx.sim->waitForEvent(QStringLiteral("boot"), ZvtTest::scaledMs(10000), events));
    // Added only after the boot, and the station learns of them only through the refresh below.
    // The wait is for the second one added, before the settings are read.
    QVERIFY(_fx.sim->command(QStringLiteral("param-add BATT_VOLT_MULT 10.5")));
    QVERIFY(_fx.sim->command(QStringLiteral("param-add BATT_AMP_PERVLT 17")));
    _fx.vehicle->parameterManager()->refreshAllParameters();
    QTRY_VERIFY_WITH_TIMEOUT(_fx.vehicle->parameterManager()->parameterExists(-1, QStringLiteral("BATT_AMP_PERVLT")),
                             ZvtTest::scaledMs(5000));
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_fx.vehicle);
    QVERIFY(settings);
    // Set after the refresh, so that the list compared below holds only what the second stage
    // writes.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    mark = _fx.sim->receivedCount();
    QVERIFY(settings->load());
    // Both conditions are needed: the managers act on the settings after the load, and before it
    // ends they look settled already.
    QTRY_VERIFY_WITH_TIMEOUT(!settings->loading() && _settled(group), VehicleTest::protocolDeadline(5000));
    // A second stage started by a later read runs outside the manager's running state: it is done once its record
    // is stored.
    QTRY_COMPARE_WITH_TIMEOUT(_powers(), QJsonValue(QJsonArray{QJsonObject{{"name", "Zephrin"}, {"reboot", false}}}),
                              VehicleTest::protocolDeadline(5000));
    QCOMPARE(manager->activeIndex(), 6);
    // The monitor is analog by now, so only the two multipliers are written, in this order; 10.5
    // becomes 31.
    QCOMPARE(_sets(mark), (QStringList{"BATT_VOLT_MULT", "BATT_AMP_PERVLT"}));
    QCOMPARE(_lastSetValue(QStringLiteral("BATT_VOLT_MULT")), 31.0);

    // Read once more: the second stage is done.
    mark = _fx.sim->receivedCount();
    QVERIFY(settings->load());
    QTRY_VERIFY_WITH_TIMEOUT(!settings->loading() && _settled(group), VehicleTest::protocolDeadline(5000));
    // The entry now says "reboot": false, so another read must send nothing. If the flag were not
    // stored, the multipliers would be written again on each load.
    QCOMPARE(_sets(mark), QStringList());
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
}

// Starts with what a first stage leaves behind: an analog monitor, existing multipliers and an
// entry with "reboot": true. The last argument keeps `_connect()` from waiting, as the hold could
// otherwise be over before it is checked.
void BatteryManagerTest::secondStageOnNextConnection()
{
    // A group built for the reconnected vehicle runs the second stage while it holds the reboot.
    MrvAPMBatteryGroup *group =
        _connect({"BATT_MONITOR=4:INT8", "BATT2_MONITOR=0:INT8", "BATT_CAPACITY=5000", "BATT_VOLT_MULT=10.5",
                  "BATT_AMP_PERVLT=17"},
                 R"({"powers": [{"name": "Pellory", "reboot": true}]})", {}, false);
    QVERIFY(group);
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_fx.vehicle);
    // Has to come straight after `_connect()`, before events are processed again and the setup can
    // finish.
    QVERIFY(!rebooter->enabled());
    QTRY_VERIFY_WITH_TIMEOUT(_settled(group), VehicleTest::protocolDeadline(MrvAPMBatteryManager::setupTimeoutMs));
    QVERIFY(rebooter->enabled());
    QCOMPARE(group->battery1()->activeIndex(), 5);
    // Counted from the start of the connection: the monitor is already 4, so it is not among the
    // writes.
    QCOMPARE(_sets(0), (QStringList{"BATT_VOLT_MULT", "BATT_AMP_PERVLT"}));
    // Pellory has 18 where Halcyra and Zephrin have 31, so this also shows that the values belong
    // to the stored module.
    QCOMPARE(_lastSetValue(QStringLiteral("BATT_VOLT_MULT")), 18.0);
    QCOMPARE(_lastSetValue(QStringLiteral("BATT_AMP_PERVLT")), 24.0);
    QCOMPARE(_powers(), QJsonValue(QJsonArray{QJsonObject{{"name", "Pellory"}, {"reboot", false}}}));
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
ZVT_VEHICLE_TEST_MAIN(BatteryManagerTest)
#include "BatteryManagerTest.moc"
