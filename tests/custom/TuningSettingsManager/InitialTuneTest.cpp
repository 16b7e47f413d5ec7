// The initial tune of the tuning pages' controller against simulated ArduPilot vehicles (a multicopter with the
// old parameter names, one with the new ones, a QuadPlane): the proposal of one table of cases, the refusal of
// inputs the formulas cannot take, the writing of the checked entries as PARAM_SET, and the inputs kept in the
// vehicle's settings file on its card (read and written with python3-cbor2).
#include "Fact.h"
#include "ModifyFact.h"
#include "ModifyFactGroup.h"
#include "MrvAPMTuningComponentController.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "TuningTestVehicles.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Newer than any copy the station keeps, so that a card written by the test is what a load takes.
const QString kCardTime = QStringLiteral("2099-01-01 00:00:00.000");

using Proposal = QMap<QString, double>;

// One entry per simulated vehicle, filled step by step by _connect, so after a failed start some
// members may still be null. The temporary folder stands in for the vehicle's card and lives as
// long as the entry. The settings pointer is borrowed from the RemoteSettingsManager and must not
// be used once that manager is gone.
struct SimVehicle
{
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
    QTemporaryDir root;
    Mrv::RemoteSettings *settings = nullptr;
    QString cardFile() const { return root.path() + SettingsCardFile::cardPath; }
};

// The cast is unchecked: it relies on the test's main having created a ZvtTestApplication.
ZvtTestApplication *testApp()
{
    return static_cast<ZvtTestApplication *>(QCoreApplication::instance());
}

} // namespace

// The three vehicles connect once and stay connected for the whole run, so the cases share their
// parameters and cards. Qt Test runs the slots in the order they are declared, and that order
// matters here: groupsAndUpdateInPlace expects an arm voltage of 0, which writesCheckedEntries
// later overwrites, and noRemoteSettings destroys the settings manager, so it has to stay last.
class InitialTuneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void proposal_data();
    void proposal();
    void groupsAndUpdateInPlace();
    void refusedInputs_data();
    void refusedInputs();
    void writesCheckedEntries();
    void unconfirmedWrite();
    void storedInputs();
    void storedInputsRestored();
    void wrongTypeStopsReading();
    void notAnObject();
    void saveFailureBanner();
    void batteryConfigDialog();
    void noRemoteSettings();

private:
    // Call this before making a controller, because the controller takes the vehicle that is
    // active then.
    SimVehicle &_use(int index);
    bool _connect(SimVehicle &target, int sysid, const QStringList &options);
    void _loadDocument(SimVehicle &target, const QByteArray &tuningSettings);
    bool _waitSaved(SimVehicle &target, const QSignalSpy &saved) const;
    /// The "TuningSettings" object on the card with each key's Python type name.
    QJsonObject _cardTypes(SimVehicle &target) const;
    static Proposal _proposal(const MrvAPMTuningComponentController &controller);
    static QStringList _groupNames(const MrvAPMTuningComponentController &controller);
    static ModifyFact *_entry(const MrvAPMTuningComponentController &controller, const QString &param);
    static QStringList _paramSets(const ZvtSimVehicle &sim, int from);
    void _setParam(SimVehicle &target, const QString &name, const QVariant &value);

    // Held by pointer so that noRemoteSettings can destroy it in the middle of the run, while the
    // vehicles are still connected.
    std::unique_ptr<RemoteSettingsManager> _manager;
    // Index 0 has the old parameter names, 1 the new ones and 2 is the QuadPlane. The system id is
    // the index plus 1, so index 2 is vehicle 3.
    SimVehicle _vehicles[3];
};

void InitialTuneTest::initTestCase()
{
    QVERIFY(SettingsCardFile::available());
    // Must exist before the first _connect, which ends by asking it for the vehicle's settings.
    _manager = std::make_unique<RemoteSettingsManager>();
    using namespace TuningTestVehicles;
    QVERIFY(_connect(_vehicles[0], 1, paramsOption(copterOldNames()) + QStringList{"--type", "quadrotor"}));
    QStringList newNames = copterNewNames();
    // The plain entry is removed so that the object added below is the sole definition of this
    // parameter. Its dropSets makes the vehicle leave writes of it unanswered, which
    // unconfirmedWrite depends on.
    newNames.removeIf([](const QString &entry) { return entry.startsWith(QLatin1String("ATC_RAT_RLL_FLTE=")); });
    QVERIFY(_connect(_vehicles[1], 2,
                     paramsOption(newNames,
                                  {QJsonObject{{"name", "ATC_RAT_RLL_FLTE"}, {"type", "REAL32"}, {"value", 0}, {"dropSets", 1000}}})
                         + QStringList{"--type", "quadrotor", "--flight-sw-version", "4.7.0"}));
    QVERIFY(_connect(_vehicles[2], 3, paramsOption(quadPlane()) + QStringList{"--type", "1"}));
}

// Works in stages: start the simulator, wait for the vehicle, wait for its initial connect, then
// wait for its settings. It returns false at the first stage that fails and leaves what was
// already made in the target, for cleanupTestCase to close.
bool InitialTuneTest::_connect(SimVehicle &target, int sysid, const QStringList &options)
{
    if (!target.root.isValid()) {
        return false;
    }
    target.sim = new ZvtSimVehicle();
    // Each vehicle serves its own folder, so a settings file written for one never shows up on
    // another's card. The caller's options follow these common ones.
    QStringList all{"--autopilot", "ardupilot", "--rate", "0", "--sysid", QString::number(sysid), "--ftp-root",
                    target.root.path()};
    all << options;
    // The three links are open at the same time, so each gets a name of its own, SimLink1 to
    // SimLink3.
    target.config = VehicleTest::connectSimVehicle(*target.sim, all, QStringLiteral("SimLink%1").arg(sysid));
    // The assignment inside the condition runs only when the link came up, so a failed link does
    // not cost the ten-second wait as well.
    if (!target.config || !(target.vehicle = VehicleTest::waitForVehicle(sysid, ZvtTest::scaledMs(10000)))) {
        return false;
    }
    Vehicle *vehicle = target.vehicle;
    // The cases read parameters straight away through getParameter, so the connect sequence has to
    // be complete before any of them runs.
    if (!QTest::qWaitFor([vehicle] { return vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000))) {
        return false;
    }
    target.settings = _manager->getRemoteSettings(vehicle);
    Mrv::RemoteSettings *settings = target.settings;
    // Being loaded is not enough: a transfer still running could overlap with the first file a
    // case writes to the card.
    return settings
           && QTest::qWaitFor([settings] { return settings->isLoaded() && !settings->loading(); }, ZvtTest::scaledMs(30000));
}

void InitialTuneTest::cleanupTestCase()
{
    // The manager goes before the vehicles whose settings it serves. After noRemoteSettings the
    // pointer is already empty and the reset does nothing.
    _manager.reset();
    for (SimVehicle &target : _vehicles) {
        // A vehicle that never appeared, after a failed initTestCase, is passed as id -1.
        QVERIFY(VehicleTest::closeSimVehicle(target.config, target.sim, target.vehicle ? target.vehicle->id() : -1));
    }
}

// Qt Test calls this before every case and every data row, so the checks on exact banner and
// message lists see nothing left from an earlier one.
void InitialTuneTest::init()
{
    testApp()->clearBannerMessages();
    testApp()->clearAppMessages();
}

SimVehicle &InitialTuneTest::_use(int index)
{
    SimVehicle &target = _vehicles[index];
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    manager->setActiveVehicle(target.vehicle);
    (void)QTest::qWaitFor([&] { return manager->activeVehicle() == target.vehicle; }, ZvtTest::scaledMs(5000));
    return target;
}

// Writes one parameter and returns when the vehicle has confirmed it. A failed check marks the
// case as failed but ends just this helper, and the caller goes on.
void InitialTuneTest::_setParam(SimVehicle &target, const QString &name, const QVariant &value)
{
    Fact *fact = target.vehicle->parameterManager()->getParameter(-1, name);
    // An unchanged value need not be sent, so no confirmation might come and the wait below would
    // run out.
    if (fact->rawValue() == value) {
        return;
    }
    // The spy is set up before the write so that a quick confirmation is not missed.
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(value);
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
}

Proposal InitialTuneTest::_proposal(const MrvAPMTuningComponentController &controller)
{
    Proposal proposal;
    for (int i = 0; i < controller.modifyFactGroupList()->count(); ++i) {
        QmlObjectListModel *entries = controller.modifyFactGroupList()->value<ModifyFactGroup *>(i)->modifyFactList();
        for (int j = 0; j < entries->count(); ++j) {
            const auto *entry = entries->value<ModifyFact *>(j);
            proposal.insert(entry->param(), entry->newValue().toDouble());
        }
    }
    return proposal;
}

QStringList InitialTuneTest::_groupNames(const MrvAPMTuningComponentController &controller)
{
    QStringList names;
    for (int i = 0; i < controller.modifyFactGroupList()->count(); ++i) {
        names << controller.modifyFactGroupList()->value<ModifyFactGroup *>(i)->groupName();
    }
    return names;
}

// Searches the groups in order and gives the first match, or null when the parameter is not
// proposed.
ModifyFact *InitialTuneTest::_entry(const MrvAPMTuningComponentController &controller, const QString &param)
{
    for (int i = 0; i < controller.modifyFactGroupList()->count(); ++i) {
        if (ModifyFact *entry = controller.modifyFactGroupList()->value<ModifyFactGroup *>(i)->find(param)) {
            return entry;
        }
    }
    return nullptr;
}

// Names of the PARAM_SET messages from index "from" on, in order of arrival. Take that index from
// receivedCount() before the write. A message sent again appears again, so callers that compare
// whole lists remove duplicates first.
QStringList InitialTuneTest::_paramSets(const ZvtSimVehicle &sim, int from)
{
    QStringList names;
    const QList<ZvtSimVehicle::Message> &all = sim.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("PARAM_SET")) {
            names << all[i].text("param_id");
        }
    }
    return names;
}

// Puts a known settings file on the card and makes the station load it. The text is pasted in as
// it stands and must be valid JSON: [1,2] gives
// {"<sn>":{"lastUpdateTime":"...","TuningSettings":[1,2]}}. An empty argument leaves the group out
// altogether. Make the controller after this call, since it reads the group when it is
// constructed.
void InitialTuneTest::_loadDocument(SimVehicle &target, const QByteArray &tuningSettings)
{
    // Earlier saves first: an upload would replace the file written here.
    Mrv::RemoteSettings *settings = target.settings;
    QVERIFY(QTest::qWaitFor([settings] { return !settings->saving() && !settings->loading(); }, ZvtTest::scaledMs(30000)));
    const QByteArray card = "{\"" + target.vehicle->sn().toUtf8() + "\":{\"lastUpdateTime\":\"" + kCardTime.toUtf8()
                            + "\"" + (tuningSettings.isEmpty() ? QByteArray() : ",\"TuningSettings\":" + tuningSettings) + "}}";
    // Together with the far-off time in the file this makes the card the source of the load: no
    // copy from an earlier case is left to compete with it.
    QVERIFY(SettingsCardFile::clearLocalCopies());
    QVERIFY(SettingsCardFile::write(target.cardFile(), card));
    // Created before load() so that the completion is counted even if it comes at once. For the
    // same reason the wait below looks at the spy's contents, as QSignalSpy::wait would wait for a
    // further signal.
    QSignalSpy loaded(target.settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(target.settings->load());
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
}

// Several setters in a row can lead to more than one upload, so one completed save is not the end;
// the card is final when no save is running either. The spy must exist before the first setter is
// called.
bool InitialTuneTest::_waitSaved(SimVehicle &target, const QSignalSpy &saved) const
{
    Mrv::RemoteSettings *settings = target.settings;
    return QTest::qWaitFor([settings, &saved] { return !saved.isEmpty() && !settings->saving(); }, ZvtTest::scaledMs(30000));
}

// Gives entries such as "CellCount": ["int", 6]. The Python type name is needed because JSON
// numbers in Qt do not tell a float 1.0 from an integer 1. A group that is not a dictionary comes
// back as a single entry with its own type and value, and a failed script gives an empty object.
QJsonObject InitialTuneTest::_cardTypes(SimVehicle &target) const
{
    Mrv::RemoteSettings *settings = target.settings;
    if (!QTest::qWaitFor([settings] { return !settings->saving() && !settings->loading(); }, ZvtTest::scaledMs(30000))) {
        return {};
    }
    const QByteArray out = SettingsCardFile::python(
        QStringLiteral("import cbor2, json, sys\n"
                       "group = cbor2.loads(open(sys.argv[1], 'rb').read())[sys.argv[2]].get('TuningSettings')\n"
                       "print(json.dumps({k: [type(v).__name__, v] for k, v in group.items()} if isinstance(group, dict) "
                       "else {'': [type(group).__name__, group]}))"),
        {target.cardFile(), target.vehicle->sn()});
    return QJsonDocument::fromJson(out).object();
}

// ---- The proposal

void InitialTuneTest::proposal_data()
{
    // Index into _vehicles. Each row lists just the values it is about; proposed parameters that
    // are in neither "expected" nor "absent" are not checked.
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<double>("propSize");
    QTest::addColumn<int>("powerSystem");
    QTest::addColumn<int>("tiltType");
    QTest::addColumn<Proposal>("expected");
    QTest::addColumn<QStringList>("absent");

    // 6 cells at 4.2 V and 3.3 V throughout.
    const Proposal battery{{"BATT_ARM_VOLT", 22.1}, {"BATT_LOW_VOLT", 21.6}, {"BATT_CRT_VOLT", 21.0}};
    // The expected numbers follow from the cells: 6 × 4.2 = 25.2 and 6 × 3.3 = 19.8 for the motor
    // voltage range. The battery values fit 6 × 3.6 = 21.6 for low, 6 × 3.5 = 21.0 for critical,
    // and 21.6 plus 0.1 for each cell after the first, 22.1, for arming.
    Proposal worked = battery;
    worked.insert({{"MOT_BAT_VOLT_MAX", 25.2}, {"MOT_BAT_VOLT_MIN", 19.8}, {"ATC_ACCEL_Y_MAX", 27000},
                   {"ATC_ACCEL_R_MAX", 116700}, {"ATC_ACCEL_P_MAX", 116700}, {"INS_GYRO_FILTER", 42},
                   {"ATC_RAT_RLL_FLTT", 21}, {"ATC_RAT_RLL_FLTE", 0}, {"ATC_RAT_RLL_FLTD", 21}, {"ATC_RAT_PIT_FLTT", 21},
                   {"ATC_RAT_YAW_FLTT", 21}, {"ATC_RAT_YAW_FLTE", 2}, {"ATC_RAT_YAW_FLTD", 0}, {"MOT_THST_EXPO", 0.65},
                   {"MOT_THST_HOVER", 0.2}, {"ATC_THR_MIX_MAN", 0.1}, {"INS_ACCEL_FILTER", 20}});
    // The absent names are the QuadPlane's and the newer spelling: a proposal must use the names
    // this vehicle has.
    QTest::newRow("worked example") << 0 << 10.0 << 2 << 0 << worked << QStringList{"Q_M_BAT_VOLT_MAX", "ATC_ACC_R_MAX"};
    // A larger propeller lowers the filters and accelerations: the gyro filter falls from 42 to
    // 20, and the roll target filter stays at half of it, 10 instead of 21.
    QTest::newRow("30 inch") << 0 << 30.0 << 2 << 0
                             << Proposal{{"INS_GYRO_FILTER", 20}, {"ATC_RAT_RLL_FLTT", 10}, {"ATC_RAT_YAW_FLTD", 0},
                                         {"ATC_ACCEL_Y_MAX", 9000}, {"ATC_ACCEL_R_MAX", 21800}}
                             << QStringList();
    // With the rows above and below, this pins the thrust curve for each power system: 0 gives
    // 0.0, 1 gives 0.2 and 2 gives 0.65.
    QTest::newRow("low KV power") << 0 << 10.0 << 0 << 0 << Proposal{{"MOT_THST_EXPO", 0.0}} << QStringList();
    QTest::newRow("FOC power") << 0 << 10.0 << 1 << 0 << Proposal{{"MOT_THST_EXPO", 0.2}} << QStringList();
    // The new names take values a hundred times smaller: 116700 becomes 1167 and 27000 becomes
    // 270.
    QTest::newRow("new acceleration names") << 1 << 10.0 << 2 << 0
                                            << Proposal{{"ATC_ACC_R_MAX", 1167}, {"ATC_ACC_P_MAX", 1167}, {"ATC_ACC_Y_MAX", 270}}
                                            << QStringList{"ATC_ACCEL_R_MAX"};
    // The QuadPlane has no arm voltage.
    Proposal quadPlane{{"BATT_LOW_VOLT", 21.6}, {"BATT_CRT_VOLT", 21.0}};
    // Not just the multicopter's values under other names: the yaw acceleration is a quarter,
    // 27000 / 4 = 6750, and the yaw error filter is 2.5 instead of 2.
    quadPlane.insert({{"Q_M_BAT_VOLT_MAX", 25.2}, {"Q_M_BAT_VOLT_MIN", 19.8}, {"Q_A_ACCEL_Y_MAX", 6750},
                      {"Q_A_ACCEL_R_MAX", 116700}, {"Q_A_RAT_YAW_FLTE", 2.5}, {"Q_A_RAT_RLL_FLTT", 21},
                      {"Q_M_THST_EXPO", 0.65}, {"Q_M_THST_HOVER", 0.2}, {"Q_A_THR_MIX_MAN", 0.1}, {"INS_GYRO_FILTER", 42}});
    QTest::newRow("QuadPlane") << 2 << 10.0 << 2 << 0 << quadPlane
                               << QStringList{"BATT_ARM_VOLT", "MOT_BAT_VOLT_MAX", "ATC_ACCEL_Y_MAX", "ATC_THR_MIX_MAN",
                                              "MOT_THST_EXPO"};
    QTest::newRow("QuadPlane tilt type 2") << 2 << 10.0 << 2 << 2 << Proposal{{"Q_A_RAT_YAW_FLTE", 0.0}} << QStringList();
}

void InitialTuneTest::proposal()
{
    QFETCH(int, vehicle);
    QFETCH(double, propSize);
    QFETCH(int, powerSystem);
    QFETCH(int, tiltType);
    QFETCH(Proposal, expected);
    QFETCH(QStringList, absent);
    SimVehicle &target = _use(vehicle);
    // The tilt type is read from the vehicle, not passed to calcValues, so it has to be written
    // first: 0 leads to a Q_A_RAT_YAW_FLTE of 2.5, 2 to 0. Every QuadPlane row sets it, so a row
    // does not inherit the one before. Vehicles without the parameter ignore the column.
    if (target.vehicle->parameterManager()->parameterExists(-1, QStringLiteral("Q_TILT_TYPE"))) {
        _setParam(target, QStringLiteral("Q_TILT_TYPE"), tiltType);
    }
    MrvAPMTuningComponentController controller;
    QCOMPARE(controller.vehicle(), target.vehicle);
    controller.setPowerSystemType(powerSystem);
    controller.calcValues(propSize, 6, 4.2, 3.3);
    QCOMPARE(controller.calcError(), QString());
    const Proposal proposal = _proposal(controller);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Presence is checked on its own because QMap::value gives 0 for a missing key, which
        // would pass for expected zeros such as ATC_RAT_RLL_FLTE.
        QVERIFY2(proposal.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(qAbs(proposal.value(it.key()) - it.value()) < 1e-4,
                 qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(proposal.value(it.key()))));
    }
    for (const QString &name : absent) {
        QVERIFY2(!proposal.contains(name), qPrintable(name));
    }
}

void InitialTuneTest::groupsAndUpdateInPlace()
{
    _use(0);
    MrvAPMTuningComponentController controller;
    controller.calcValues(10, 6, 4.2, 3.3);
    const QStringList groups{"Battery info", "Roll axis rate controller", "Pitch axis rate controller",
                             "Yaw axis rate controller", "Other"};
    QCOMPARE(_groupNames(controller), groups);
    // This pointer is used again after the recalculations below, so the check on its five entries
    // also shows that the group was kept and nothing was added twice.
    auto *battery = controller.modifyFactGroupList()->value<ModifyFactGroup *>(0);
    QStringList batteryOrder;
    for (int i = 0; i < battery->modifyFactList()->count(); ++i) {
        batteryOrder << battery->modifyFactList()->value<ModifyFact *>(i)->param();
    }
    QCOMPARE(batteryOrder, (QStringList{"MOT_BAT_VOLT_MAX", "MOT_BAT_VOLT_MIN", "BATT_ARM_VOLT", "BATT_LOW_VOLT", "BATT_CRT_VOLT"}));
    ModifyFact *arm = _entry(controller, QStringLiteral("BATT_ARM_VOLT"));
    QCOMPARE(arm->name(), QStringLiteral("Arm voltage"));
    // Holds as long as no case has written the arm voltage to this vehicle yet.
    QCOMPARE(arm->oldValue().toDouble(), 0.0);
    // The value types differ by parameter and are checked here because _proposal turns them all
    // into double.
    QCOMPARE(arm->newValue().metaType().id(), QMetaType::Float);
    QCOMPARE(_entry(controller, QStringLiteral("ATC_RAT_RLL_FLTT"))->newValue().metaType().id(), QMetaType::Double);
    QCOMPARE(_entry(controller, QStringLiteral("INS_GYRO_FILTER"))->newValue().metaType().id(), QMetaType::Int);

    // A second calculation updates the same entries.
    QSignalSpy changed(arm, &ModifyFact::newValueChanged);
    // Four cells instead of six: 4 × 3.6 + 3 × 0.1 = 14.7 for arming.
    controller.calcValues(10, 4, 4.2, 3.3);
    QCOMPARE(_groupNames(controller), groups);
    // Compares pointers: the entry must be the same object with a new value, so whatever is bound
    // to it stays valid.
    QCOMPARE(_entry(controller, QStringLiteral("BATT_ARM_VOLT")), arm);
    QCOMPARE(changed.size(), 1);
    QVERIFY(qAbs(arm->newValue().toDouble() - 14.7) < 1e-4);
    QCOMPARE(battery->modifyFactList()->count(), 5);
    // Only the battery group, in place too.
    controller.calcBatteryValues(3, 4.2, 3.3);
    QCOMPARE(_entry(controller, QStringLiteral("BATT_ARM_VOLT")), arm);
    // Three cells: 3 × 3.6 + 2 × 0.1 = 11.0.
    QVERIFY(qAbs(arm->newValue().toDouble() - 11.0) < 1e-4);
    controller.cancel();
    // Retried, since the list may empty after cancel() has returned.
    QTRY_COMPARE(controller.modifyFactGroupList()->count(), 0);
}

void InitialTuneTest::refusedInputs_data()
{
    // NaN compares false with everything, so a plain "not above zero" style of check can let it
    // through; infinity passes such a check too. Both get rows of their own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("propSize");
    QTest::addColumn<int>("cells");
    QTest::addColumn<double>("cellMax");
    QTest::addColumn<double>("cellMin");
    QTest::addColumn<QString>("error");
    QTest::newRow("no cells") << 10.0 << 0 << 4.2 << 3.3 << "The cell count must be at least 1.";
    QTest::newRow("negative cells") << 10.0 << -2 << 4.2 << 3.3 << "The cell count must be at least 1.";
    QTest::newRow("zero voltage") << 10.0 << 6 << 4.2 << 0.0 << "The single-cell voltages must be positive numbers.";
    QTest::newRow("voltage not a number") << 10.0 << 6 << nan << 3.3 << "The single-cell voltages must be positive numbers.";
    QTest::newRow("infinite voltage") << 10.0 << 6 << inf << 3.3 << "The single-cell voltages must be positive numbers.";
    // Equal voltages are refused as well, as they leave no range between empty and full.
    QTest::newRow("min at max") << 10.0 << 6 << 3.3 << 3.3 << "The single-cell min voltage must be below the max voltage.";
    QTest::newRow("min above max") << 10.0 << 6 << 3.3 << 4.2 << "The single-cell min voltage must be below the max voltage.";
    QTest::newRow("no propeller") << 0.0 << 6 << 4.2 << 3.3 << "The propeller size must be a positive number.";
    QTest::newRow("propeller not a number") << nan << 6 << 4.2 << 3.3 << "The propeller size must be a positive number.";
    QTest::newRow("infinite propeller") << inf << 6 << 4.2 << 3.3 << "The propeller size must be a positive number.";
}

void InitialTuneTest::refusedInputs()
{
    QFETCH(double, propSize);
    QFETCH(int, cells);
    QFETCH(double, cellMax);
    QFETCH(double, cellMin);
    QFETCH(QString, error);
    _use(0);
    MrvAPMTuningComponentController controller;
    // An earlier proposal goes: nothing of it stays writable.
    controller.calcValues(10, 6, 4.2, 3.3);
    QVERIFY(controller.modifyFactGroupList()->count() > 0);
    // Also a check: Qt Test fails the case if this exact warning does not appear. The text must
    // match calcError.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(error));
    controller.calcValues(propSize, cells, cellMax, cellMin);
    QCOMPARE(controller.calcError(), error);
    QTRY_COMPARE(controller.modifyFactGroupList()->count(), 0);
    // Rows with a bad propeller are left out because calcBatteryValues does not take one and would
    // accept their good battery values. The exact comparison works because the rows pass the
    // literal 10.0 through unchanged, and NaN compares unequal.
    if (propSize == 10.0) {
        // Each ignoreMessage covers one warning, so the second refusal needs its own.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(error));
        controller.calcBatteryValues(cells, cellMax, cellMin);
        QCOMPARE(controller.modifyFactGroupList()->count(), 0);
    }
    // Good inputs again clear the message.
    controller.calcValues(10, 6, 4.2, 3.3);
    QCOMPARE(controller.calcError(), QString());
}

// ---- Writing

void InitialTuneTest::writesCheckedEntries()
{
    SimVehicle &target = _use(0);
    // A card without the group, so the controller starts with the initial parameters not yet
    // marked as written.
    _loadDocument(target, QByteArray());
    MrvAPMTuningComponentController controller;
    controller.setCellCount(6);
    controller.setCellMax(4.2f);
    controller.setCellMin(3.3f);
    controller.setPropSize(10);
    controller.setPowerSystemType(2);
    controller.setMotorCfg(true);
    // Everything filled in, but the initial parameters were never written.
    QVERIFY(!controller.preTuneReady());
    controller.calcValues(10, 6, 4.2, 3.3);
    // The vehicle already holds these: listed, not checked.
    for (const char *equal : {"INS_ACCEL_FILTER", "ATC_RAT_RLL_FLTE", "MOT_THST_EXPO", "ATC_ACCEL_Y_MAX"}) {
        QVERIFY2(!_entry(controller, QLatin1String(equal))->checked(), equal);
    }
    QVERIFY(_entry(controller, QStringLiteral("INS_GYRO_FILTER"))->checked());
    // The user leaves one out.
    _entry(controller, QStringLiteral("MOT_THST_HOVER"))->setChecked(false);

    // Lets earlier traffic reach the simulator before the mark is taken, so that later PARAM_SET
    // messages belong to this write.
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    int mark = target.sim->receivedCount();
    QSignalSpy finished(&controller, &MrvAPMTuningComponentController::writeFinished);
    QSignalSpy ready(&controller, &MrvAPMTuningComponentController::preTuneReadyChanged);
    controller.writeParams();
    QVERIFY(finished.wait(VehicleTest::protocolDeadline(10000)));
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("initialParams"));
    QVERIFY(finished.at(0).at(1).toBool());
    QVERIFY(controller.paramInited());
    QVERIFY(controller.preTuneReady());
    QVERIFY(!ready.isEmpty());
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    QStringList sent = _paramSets(*target.sim, mark);
    // Keeps the first occurrence of each name, so resends vanish and the order of sending stays
    // comparable.
    sent.removeDuplicates();
    const QStringList checked{"MOT_BAT_VOLT_MAX", "MOT_BAT_VOLT_MIN", "BATT_ARM_VOLT", "BATT_LOW_VOLT", "BATT_CRT_VOLT",
                              "ATC_RAT_RLL_FLTT", "ATC_RAT_RLL_FLTD", "ATC_ACCEL_R_MAX", "ATC_RAT_PIT_FLTT",
                              "ATC_RAT_PIT_FLTD", "ATC_ACCEL_P_MAX", "ATC_RAT_YAW_FLTT", "ATC_RAT_YAW_FLTE",
                              "ATC_RAT_YAW_FLTD", "ATC_THR_MIX_MAN", "INS_GYRO_FILTER"};
    // The order is that of the groups: battery, roll, pitch, yaw, other. MOT_THST_HOVER is missing
    // because it was unticked, and the four equal parameters because they were never ticked.
    QCOMPARE(sent, checked);
    QCOMPARE(target.vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_ARM_VOLT"))->rawValue().toFloat(), 22.1f);
    QCOMPARE(target.vehicle->parameterManager()->getParameter(-1, QStringLiteral("INS_GYRO_FILTER"))->rawValue().toInt(), 42);
    // The proposal stays.
    QCOMPARE(controller.modifyFactGroupList()->count(), 5);

    // "Select all" writes the equal ones too.
    controller.checkAll(true);
    QVERIFY(_entry(controller, QStringLiteral("INS_ACCEL_FILTER"))->checked());
    mark = target.sim->receivedCount();
    // Cleared so that index 0 below is the result of the second write, not the first.
    finished.clear();
    controller.writeParams();
    QVERIFY(finished.wait(VehicleTest::protocolDeadline(10000)));
    QVERIFY(finished.at(0).at(1).toBool());
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    sent = _paramSets(*target.sim, mark);
    for (const char *equal : {"INS_ACCEL_FILTER", "ATC_RAT_RLL_FLTE", "MOT_THST_EXPO", "MOT_THST_HOVER", "ATC_ACCEL_Y_MAX"}) {
        QVERIFY2(sent.contains(QLatin1String(equal)), equal);
    }
    // A successful write is remembered on the card as well as in the controller. _cardTypes waits
    // for the upload before reading.
    QCOMPARE(_cardTypes(target).value(QStringLiteral("ParamInited")).toArray(), (QJsonArray{"bool", true}));
}

void InitialTuneTest::unconfirmedWrite()
{
    // The vehicle never answers a write of ATC_RAT_RLL_FLTE.
    SimVehicle &target = _use(1);
    _loadDocument(target, QByteArray());
    MrvAPMTuningComponentController controller;
    controller.calcValues(10, 6, 4.2, 3.3);
    QVERIFY(_entry(controller, QStringLiteral("ATC_RAT_RLL_FLTE")));
    // Entries equal to the vehicle's value start unticked, so ticking all makes sure the
    // unanswered parameter is part of the write.
    controller.checkAll(true);
    QSignalSpy finished(&controller, &MrvAPMTuningComponentController::writeFinished);
    // Set before writeParams so that the timers started there are shortened too; it lasts until
    // the end of the case.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    controller.writeParams();
    QVERIFY(finished.wait(VehicleTest::protocolDeadline(MrvAPMTuningComponentController::writeTimeoutMs)));
    QVERIFY(!finished.at(0).at(1).toBool());
    // One unconfirmed parameter is enough to keep the whole set from counting as written, in
    // memory and on the card.
    QVERIFY(!controller.paramInited());
    QVERIFY(!_cardTypes(target).contains(QStringLiteral("ParamInited")));
}

// ---- The inputs on the card

void InitialTuneTest::storedInputs()
{
    SimVehicle &target = _use(0);
    _loadDocument(target, QByteArray());
    MrvAPMTuningComponentController controller;
    QSignalSpy saved(target.settings, &Mrv::RemoteSettings::saveCompleted);
    controller.setCellCount(6);
    controller.setCellMax(4.2f);
    controller.setCellMin(3.3f);
    controller.setPropSize(10.5f);
    // The fraction is cut off, not rounded: 1.7 becomes 1, and the card then holds the float 1.0.
    controller.setPowerSystemType(1.7f);
    controller.setMotorCfg(true);
    QCOMPARE(controller.powerSystemType(), 1);
    QVERIFY(_waitSaved(target, saved));
    const QJsonObject types = _cardTypes(target);
    QCOMPARE(types.value(QStringLiteral("CellCount")).toArray(), (QJsonArray{"int", 6}));
    // The card must hold 4.2 itself; the setter's float widened directly to double would read
    // 4.19999980926.
    QCOMPARE(types.value(QStringLiteral("CellMax")).toArray(), (QJsonArray{"float", 4.2}));
    QCOMPARE(types.value(QStringLiteral("CellMin")).toArray(), (QJsonArray{"float", 3.3}));
    QCOMPARE(types.value(QStringLiteral("PropSize")).toArray(), (QJsonArray{"float", 10.5}));
    QCOMPARE(types.value(QStringLiteral("PowerSystemType")).toArray(), (QJsonArray{"float", 1.0}));
    QCOMPARE(types.value(QStringLiteral("MotorCfg")).toArray(), (QJsonArray{"bool", true}));
    QVERIFY(!types.contains(QStringLiteral("ParamInited")));
    QVERIFY(testApp()->bannerMessages().isEmpty());
}

void InitialTuneTest::storedInputsRestored()
{
    SimVehicle &target = _use(0);
    _loadDocument(target, R"({"CellCount":4,"CellMax":4.35,"CellMin":3.5,"PropSize":15.0,"PowerSystemType":0.0,)"
                          R"("MotorCfg":true,"ParamInited":true})");
    MrvAPMTuningComponentController controller;
    QCOMPARE(controller.cellCount(), 4);
    QCOMPARE(controller.cellMax(), 4.35f);
    QCOMPARE(controller.cellMin(), 3.5f);
    QCOMPARE(controller.propSize(), 15.0f);
    // 0 is a real choice here and counts as filled in for preTuneReady; the value for "not chosen"
    // is -1, as the fresh controller below shows.
    QCOMPARE(controller.powerSystemType(), 0);
    QVERIFY(controller.motorCfg());
    QVERIFY(controller.paramInited());
    QVERIFY(controller.preTuneReady());

    // A document without the group leaves the start values, and writes nothing.
    _loadDocument(target, QByteArray());
    QSignalSpy saved(target.settings, &Mrv::RemoteSettings::saveCompleted);
    MrvAPMTuningComponentController fresh;
    QCOMPARE(fresh.cellCount(), 0);
    QCOMPARE(fresh.powerSystemType(), -1);
    QVERIFY(!fresh.paramInited());
    QVERIFY(!target.settings->saving());
    QVERIFY(saved.isEmpty());
}

void InitialTuneTest::wrongTypeStopsReading()
{
    SimVehicle &target = _use(0);
    // CellMin holds a string. The fields before it, 5 and 4.35, are kept, while the valid
    // propeller size and motor flag after it stay at their start values, because reading stops at
    // the first wrong type.
    _loadDocument(target, R"({"CellCount":5,"CellMax":4.35,"CellMin":"x","PropSize":12,"MotorCfg":true})");
    // Set up before the controller is made, as the group is read in its constructor.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^read failed\\. ")));
    MrvAPMTuningComponentController controller;
    QCOMPARE(controller.cellCount(), 5);
    QCOMPARE(controller.cellMax(), 4.35f);
    QCOMPARE(controller.cellMin(), 0.0f);
    QCOMPARE(controller.propSize(), 0.0f);
    QVERIFY(!controller.motorCfg());
}

void InitialTuneTest::notAnObject()
{
    SimVehicle &target = _use(0);
    _loadDocument(target, "[1,2]");
    MrvAPMTuningComponentController controller;
    QCOMPARE(controller.cellCount(), 0);
    // The setter keeps its value in memory; the card keeps what it had.
    QTest::ignoreMessage(QtWarningMsg, "save failed. \"TuningSettings\" is not an object.");
    controller.setCellCount(3);
    QCOMPARE(controller.cellCount(), 3);
    QVERIFY(!target.settings->saving());
    // The list is still on the card as it was: a setter does not replace a group it cannot read as
    // an object.
    QCOMPARE(_cardTypes(target).value(QString()).toArray(), (QJsonArray{"list", QJsonArray{1, 2}}));
}

void InitialTuneTest::saveFailureBanner()
{
    SimVehicle &target = _use(0);
    _loadDocument(target, QByteArray());
    MrvAPMTuningComponentController controller;
    // Sent after the document is loaded, so the fault hits the upload and not the preparation.
    QVERIFY(target.sim->command(QStringLiteral(R"(ftp-reset {"faults":{"create":"nak=1"}})")));
    QSignalSpy saved(target.settings, &Mrv::RemoteSettings::saveCompleted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not save settings: ")));
    controller.setMotorCfg(true);
    // A failed save reports saveCompleted too, so the same wait serves here.
    QVERIFY(_waitSaved(target, saved));
    QCOMPARE(testApp()->bannerMessages(),
             (QStringList{QStringLiteral("Vehicle [1]: Tuning: Save Failed – Check SD/TF Card")}));
    QVERIFY(controller.motorCfg());
    // Lifts the fault again, since later cases use the same simulated vehicle.
    QVERIFY(target.sim->command(QStringLiteral("ftp-reset {}")));
}

void InitialTuneTest::batteryConfigDialog()
{
    // The multicopter has BATT_ARM_VOLT: no question.
    _use(0);
    MrvAPMTuningComponentController copter;
    // Picks out the messages titled "Configure" and writes others to the test's log, so an
    // unrelated late message does not fail the case but can still be seen.
    const auto questions = []() {
        QList<QPair<QString, QString>> found;
        for (const auto &message : testApp()->appMessages()) {
            if (message.first == QLatin1String("Configure")) {
                found.append(message);
            } else {
                ZvtTest::note(QStringLiteral("message \"%1\": %2").arg(message.first, message.second));
            }
        }
        return found;
    };
    copter.checkAndShowBatteryConfig();
    QVERIFY(questions().isEmpty());
    // The QuadPlane has not.
    _use(2);
    MrvAPMTuningComponentController quadPlane;
    quadPlane.checkAndShowBatteryConfig();
    // The question, once; a write of an earlier case that a loaded vehicle answered too late may report here too.
    QCOMPARE(questions(),
             (QList<QPair<QString, QString>>{
                 {QStringLiteral("Configure"),
                  QStringLiteral("The power-related parameters cannot be found. Please configure the power module.")}}));
}

void InitialTuneTest::noRemoteSettings()
{
    _use(0);
    _manager.reset();
    for (SimVehicle &target : _vehicles) {
        // These pointers belonged to the manager just destroyed and would dangle.
        target.settings = nullptr;
    }
    QTest::ignoreMessage(QtWarningMsg, "Error: RemoteSettings is nullptr.");
    MrvAPMTuningComponentController controller;
    // The constructor and the setter each warn in their own way when there are no settings; the
    // setter still keeps the value in memory.
    QTest::ignoreMessage(QtWarningMsg, "save failed. sd card is not ready.");
    controller.setCellCount(4);
    QCOMPARE(controller.cellCount(), 4);
}

ZVT_VEHICLE_TEST_MAIN(InitialTuneTest)

#include "InitialTuneTest.moc"
