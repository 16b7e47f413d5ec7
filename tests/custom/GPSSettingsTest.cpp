// The per-vehicle GPS settings of the edition's GPS plug-in against the simulated ArduPilot vehicle over UDP on
// 127.0.0.1, with the vehicle's settings file on its card (python3-cbor2): both slots set up in a chain with the
// yaw source, the serial-port conflict rule, slot 2 switched off, reboots refused while anything writes, and the
// dual-antenna state and yaw source followed on the vehicle.
#include "APMGPSComponent.h"
#include "AutoPilotPlugin.h"
#include "GPSSettingsFixture.h"
#include "ParameterManager.h"
#include "MrvAPMAutoGPS.h"
#include "MrvGPS.h"
#include "Rebooter.h"

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>

namespace {

using Yaw = MrvGPSSettings::SourceYaw;

/// A serial-port receiver's writes; the vehicle lists the antenna positions after its first refresh, so slot 2
/// refreshes no more.
QStringList slotSets(int slot, const QString &type, const QString &port)
{
    const QString n = QString::number(slot);
    // The order is part of the expectation, since chain() and slotTwoOff() compare the whole list.
    // Each slot writes EK3_SRC1_YAW=1 early on, so a GPS yaw source can only come from a later
    // write, which the data rows append themselves.
    QStringList sets{"GPS" + n + "_TYPE=" + type, "EK3_SRC1_YAW=1", "GPS" + n + "_MB_TYPE=0", "GPS" + n + "_POS_X=0",
                     "GPS" + n + "_POS_Y=0", "GPS" + n + "_POS_Z=0", port, "GPS" + n + "_CAN_OVRIDE=0"};
    // Index 3 lies between GPS1_MB_TYPE=0 and GPS1_POS_X=0, so slot 1 yields nine entries and slot
    // 2 eight.
    if (slot == 1) {
        sets.insert(3, QStringLiteral("refresh"));
    }
    return sets;
}

// Compared word for word with the message the application shows when chain() tries to reboot
// during a setup.
const QString kReboot = QStringLiteral("A settings operation is currently in progress. Restart is not allowed. "
                                       "Please try again later.");

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row gets its own vehicle and
// card, while the plug-ins from initTestCase() serve the whole program. Row indexes such as 3, 12
// or 13 are positions in the receiver list that getGPS() reads; reordering that list changes what
// the rows test.
class GPSSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // When this fails, for instance because no card is available, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(_fixture.start(this)); }
    void init() { QVERIFY(_fixture.reset()); }
    // Also runs after a failed check, and after oneObjectPerArduPilotVehicle(), which has already
    // closed the fixture, so close() has to succeed a second time in a row.
    void cleanup() { QVERIFY(_fixture.close()); }

    void productValues();
    void oneObjectPerArduPilotVehicle();
    void noneForPX4();
    void chain_data();
    void chain();
    void conflict_data();
    void conflict();
    void slotTwoOff();
    void tamperedDualAntenna();
    void yawSource_data();
    void yawSource();

private:
    GPSSettingsFixture _fixture;
};

void GPSSettingsTest::productValues()
{
    // Pins the constants to literals, because chain_data() and tamperedDualAntenna() spell out 17
    // and 18 rather than use the names.
    QCOMPARE(MrvGPSSettings::yawWriteTimeoutMs, 10000);
    QCOMPARE(MrvGPSSettings::movingBaselineBaseType, 17);
    QCOMPARE(MrvGPSSettings::movingBaselineRoverType, 18);
}

void GPSSettingsTest::oneObjectPerArduPilotVehicle()
{
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true));
    QVERIFY(settings);
    // Counts direct children only, so the check depends on the plug-in being the parent of its
    // settings objects.
    const auto count = [this]() { return _fixture.plugin->findChildren<MrvGPSSettings *>(Qt::FindDirectChildrenOnly).size(); };
    QCOMPARE(count(), 1);
    QCOMPARE(settings->vehicle(), _fixture.vehicle);
    QCOMPARE(settings->productNames(), QStringLiteral("Unknown"));
    // Parameters ready a second time: still one.
    emit _fixture.vehicle->parameterManager()->parametersReadyChanged(true);
    QCOMPARE(count(), 1);
    // The count alone would not notice an old object being swapped for a new one; the pointer
    // comparison does.
    QCOMPARE(_fixture.plugin->getGPSSettings(_fixture.vehicle), settings);

    // The Position page and its summary, but none on a simulated link.
    auto *component = new APMGPSComponent(_fixture.vehicle, qobject_cast<AutoPilotPlugin *>(_fixture.vehicle->autopilotPlugin()),
                                          this);
    _fixture.plugin->registerGPSComponent(_fixture.vehicle, component);
    QCOMPARE(_fixture.plugin->gpsComponent(_fixture.vehicle), component);
    QCOMPARE(component->name(), QStringLiteral("Position"));
    QVERIFY(component->description().isEmpty());
    QCOMPARE(component->iconResource(), QStringLiteral("qrc:/Plugins/GPSSettingsManager/img/gps.png"));
    QVERIFY(!component->requiresSetup());
    QVERIFY(component->setupComplete());
    QVERIFY(component->allowSetupWhileArmed());
    QVERIFY(component->allowSetupWhileFlying());
    QCOMPARE(component->setupSource(), QUrl("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponent.qml"));
    QCOMPARE(component->summaryQmlSource(), QUrl("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponentSummary.qml"));
    QVERIFY(QFile::exists(":/Plugins/GPSSettingsManager/qml/GPSSettingsComponent.qml"));
    QVERIFY(QFile::exists(":/Plugins/GPSSettingsManager/qml/GPSSettingsComponentSummary.qml"));
    // Flips the flag on the live link: the same component has to answer with empty pages at once,
    // without being made again.
    _fixture.card.config->setSimulation(true);
    QVERIFY(_fixture.vehicle->isSimulation());
    QVERIFY(component->setupSource().isEmpty());
    QVERIFY(component->summaryQmlSource().isEmpty());
    _fixture.card.config->setSimulation(false);
    // The component's parent is the test object, which outlives this function, so it is deleted by
    // hand. The plug-in must then stop returning it.
    delete component;
    QVERIFY(!_fixture.plugin->gpsComponent(_fixture.vehicle));

    // Gone with its vehicle.
    const QPointer<MrvGPSSettings> guarded(settings);
    // close() clears the fixture's pointer, so the address is kept here; afterwards it serves only
    // as a lookup key.
    Vehicle *vehicle = _fixture.vehicle;
    QVERIFY(_fixture.close());
    // Polled rather than checked once, as the settings object need not be gone by the time close()
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(guarded.isNull(), ZvtTest::scaledMs(5000));
    QVERIFY(!_fixture.plugin->getGPSSettings(vehicle));
}

void GPSSettingsTest::noneForPX4()
{
    // Goes past the fixture's own connect(), which waits for GPS settings to appear and would run
    // into its timeout here.
    QVERIFY((_fixture.vehicle = _fixture.card.connect({"--rate", "0", "--autopilot", "px4"}, 30000)));
    QVERIFY(!_fixture.plugin->getGPSSettings(_fixture.vehicle));
    QVERIFY(_fixture.plugin->findChildren<MrvGPSSettings *>(Qt::FindDirectChildrenOnly).isEmpty());
}

void GPSSettingsTest::chain_data()
{
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<int>("yaw");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<bool>("dualAntenna");

    // With a GPS yaw source the types become 17 and 18 and the source is written last: 9 entries
    // for slot 1, 8 for slot 2 and 1 for the yaw make 18. Without one, both types are 1 and the
    // list ends after 17.
    QTest::newRow("Maple pair, yaw from GPS")
        << 12 << 13 << int(MrvGPSSettings::SourceYawGPSOnly)
        << slotSets(1, "17", "SERIAL3_PROTOCOL=5") + slotSets(2, "18", "SERIAL4_PROTOCOL=5") + QStringList{"EK3_SRC1_YAW=2"}
        << true;
    QTest::newRow("Maple pair, compass fallback")
        << 12 << 13 << int(MrvGPSSettings::SourceYawGPSWithCompass)
        << slotSets(1, "17", "SERIAL3_PROTOCOL=5") + slotSets(2, "18", "SERIAL4_PROTOCOL=5") + QStringList{"EK3_SRC1_YAW=3"}
        << true;
    QTest::newRow("Maple pair, no yaw source")
        << 12 << 13 << int(MrvGPSSettings::SourceYawUnknow)
        << slotSets(1, "1", "SERIAL3_PROTOCOL=5") + slotSets(2, "1", "SERIAL4_PROTOCOL=5") << false;
    // Port 0 stays with slot 1.
    QTest::newRow("Tarn Gum and Maple UART4")
        << 3 << 13 << int(MrvGPSSettings::SourceYawUnknow)
        << slotSets(1, "1", "SERIAL3_PROTOCOL=5") + slotSets(2, "1", "SERIAL4_PROTOCOL=5") << false;
}

void GPSSettingsTest::chain()
{
    QFETCH(int, row1);
    QFETCH(int, row2);
    QFETCH(int, yaw);
    QFETCH(QStringList, sets);
    QFETCH(bool, dualAntenna);

    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true));
    QVERIFY(settings);
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_fixture.vehicle);
    QVERIFY(rebooter);
    QVERIFY(rebooter->enabled());
    QCOMPARE(settings->configState(), MrvGPSSettings::ConfigStateNone);
    QList<bool> refused;
    // Tries the reboot from inside the signal, at the first moment running() is true. The
    // isEmpty() test limits it to one attempt, which the count of one application message further
    // down relies on.
    connect(settings, &MrvGPSSettings::runningChanged, this, [&]() {
        if (settings->running() && refused.isEmpty()) {
            refused << rebooter->reboot();
        }
    });
    QSignalSpy completed(settings, &MrvGPSSettings::configCompleted);
    const int mark = _fixture.mark();
    settings->setupGPS(settings->gps1()->getGPS(row1), settings->gps2()->getGPS(row2), Yaw(yaw));
    // wait() only sees signals that arrive while it waits, so completion has to come from the
    // event loop and not from within setupGPS().
    QVERIFY(completed.wait(VehicleTest::protocolDeadline(3 * MrvGPSConfigurator::setupTimeoutMs)));
    // The completion signal alone does not show that both slots have left their running state; the
    // write list is compared only after that.
    QVERIFY(GPSSettingsFixture::waitIdle(settings));
    QCOMPARE(completed.size(), 1);
    // sets() first lets the station's sends arrive, so a late write is part of the comparison too.
    QCOMPARE(_fixture.sets(mark), sets);
    QCOMPARE(settings->gps1()->currentIndex(), row1);
    QCOMPARE(settings->gps2()->currentIndex(), row2);
    QCOMPARE(settings->dualAntennaEnabled(), dualAntenna);
    QCOMPARE(settings->configState(), MrvGPSSettings::ConfigStateConfigured);
    // The argument is a port counted from 0 and the result a slot counted from 1: port 0 goes with
    // SERIAL3 and slot 1, port 1 with SERIAL4 and slot 2.
    QCOMPARE(settings->portOwner(0), 1);
    QCOMPARE(settings->portOwner(1), 2);
    QCOMPARE(settings->productNames(), settings->gps1()->getGPS(row1)->productName() + ","
                                           + settings->gps2()->getGPS(row2)->productName());

    // Slot 2 starts only once slot 1's record went to the card.
    int slot1End = -1;
    int slot2Start = -1;
    bool stored = false;
    // Walks the raw messages because sets() leaves out file transfers. With GPS1_CAN_OVRIDE at 40,
    // a transfer at 45 and GPS2_TYPE at 60, stored becomes true; a transfer at 30 or 65 would not
    // count.
    for (int i = mark; i < _fixture.card.sim->receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = _fixture.card.sim->received().at(i);
        const QString name = m.name == QLatin1String("PARAM_SET") ? m.text(QStringLiteral("param_id")) : QString();
        if (name == QLatin1String("GPS1_CAN_OVRIDE")) {
            // Overwritten on each match, so it ends as slot 1's last write, while slot2Start keeps
            // the first match.
            slot1End = i;
        } else if (name == QLatin1String("GPS2_TYPE") && slot2Start < 0) {
            slot2Start = i;
        } else if (m.name == QLatin1String("FILE_TRANSFER_PROTOCOL") && slot1End >= 0 && slot2Start < 0) {
            stored = true;
        }
    }
    // Both start at -1, so a write that never came fails here as well as a wrong order.
    QVERIFY(slot1End >= 0 && slot2Start > slot1End);
    QVERIFY(stored);
    const QJsonArray records = _fixture.cardSettings().value("gps").toArray();
    // Records are stored in slot order; index 1 is slot 2.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).toObject().value("name").toString(), settings->gps2()->getGPS(row2)->name());

    // Refused while writing, allowed again after.
    QCOMPARE(refused, QList<bool>{false});
    QVERIFY(_fixture.app()->bannerMessages().isEmpty());
    QCOMPARE(_fixture.app()->appMessages().size(), 1);
    QCOMPARE(_fixture.app()->appMessages().at(0).second, kReboot);
    QVERIFY(rebooter->enabled());
}

void GPSSettingsTest::conflict_data()
{
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<bool>("conflicting");
    QTest::newRow("two port-0 rows") << 3 << 6 << true;
    QTest::newRow("port-0 Maple twice") << 12 << 12 << true;
    // Slot order matters, not just different ports: 13 then 3 conflicts, while 3 then 13 in the
    // next row is accepted.
    QTest::newRow("port-1 row in slot 1") << 13 << 3 << true;
    QTest::newRow("port 0 then port 1") << 3 << 13 << false;
    QTest::newRow("serial and CAN") << 3 << 4 << false;
    QTest::newRow("serial and none") << 3 << -1 << false;
}

void GPSSettingsTest::conflict()
{
    QFETCH(int, row1);
    QFETCH(int, row2);
    QFETCH(bool, conflicting);

    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true));
    QVERIFY(settings);
    MrvGPS *gps1 = settings->gps1()->getGPS(row1);
    MrvGPS *gps2 = settings->gps2()->getGPS(row2);
    QCOMPARE(settings->isGPSConflicting(gps1, gps2), conflicting);
    // Accepted pairs end here, so only refused ones go on to setupGPS().
    if (!conflicting) {
        return;
    }
    QSignalSpy completed(settings, &MrvGPSSettings::configCompleted);
    const int mark = _fixture.mark();
    settings->setupGPS(gps1, gps2, MrvGPSSettings::SourceYawUnknow);
    // Checked without waiting: the refusal has to happen inside the call, before anything starts.
    QVERIFY(!settings->running());
    QCOMPARE(_fixture.app()->bannerMessages(),
             QStringList{"Vehicle[1]: Positioning Configuration: Interface Conflict \u2014 Only Maple Supports "
                         "Coexistence With Non-CAN GPS"});
    // An empty list means nothing was sent, not that it is still on its way, because sets() syncs
    // with the simulator first.
    QCOMPARE(_fixture.sets(mark), QStringList());
    QCOMPARE(completed.size(), 0);
    QCOMPARE(settings->configState(), MrvGPSSettings::ConfigStateNone);
}

void GPSSettingsTest::slotTwoOff()
{
    // The primary starts as 1, so making slot 1 primary takes a real write of 0.
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true, {{"GPS_PRIMARY", 1}}));
    QVERIFY(settings);
    QSignalSpy completed(settings, &MrvGPSSettings::configCompleted);
    const int mark = _fixture.mark();
    settings->setupGPS(settings->gps1()->getGPS(3), nullptr, MrvGPSSettings::SourceYawUnknow);
    QVERIFY(completed.wait(VehicleTest::protocolDeadline(3 * MrvGPSConfigurator::setupTimeoutMs)));
    QVERIFY(GPSSettingsFixture::waitIdle(settings, MrvGPSConfigurator::primaryTimeoutMs));
    // Slot 2 as no receiver, then slot 1 becomes the primary GPS.
    const QStringList expected =
        slotSets(1, "1", "SERIAL3_PROTOCOL=5") + QStringList{"GPS2_TYPE=0", "GPS2_MB_TYPE=0", "GPS_PRIMARY=0"};
    // Twelve entries: nine for slot 1, two that clear slot 2 without touching its positions or
    // port, and the primary.
    QCOMPARE(_fixture.sets(mark), expected);
    // The null receiver passed above shows up as row 0, not as -1.
    QCOMPARE(settings->gps2()->currentIndex(), 0);
    QVERIFY(settings->gps1()->isPrimary());
    QCOMPARE(settings->gps1()->setupState(), MrvGPSConfigurator::SetupStateNone);
    QVERIFY(!settings->gps2Enabled());
    QCOMPARE(settings->productNames(), QStringLiteral("Tarn Gum"));
    QVERIFY(_fixture.app()->bannerMessages().isEmpty());
    QVERIFY(RebootManager::instance()->getRebooter(_fixture.vehicle)->enabled());
}

void GPSSettingsTest::tamperedDualAntenna()
{
    // A stored pair of RTK Damson receivers that the vehicle still holds.
    const QMap<QString, double> held{{"GPS1_TYPE", 9},     {"GPS2_TYPE", 9},     {"CAN_P1_DRIVER", 1},
                                     {"CAN_P2_DRIVER", 1}, {"GPS1_MB_TYPE", 1}, {"GPS2_MB_TYPE", 1}};
    // The parameters match the stored records, so both slots are recognised on connecting, without
    // any setupGPS() call.
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true, held),
                                                R"({"gps": [{"name": "RTK Damson"}, {"name": "RTK Damson"}]})");
    QVERIFY(settings);
    QCOMPARE(settings->gps1()->currentIndex(), 8);
    QCOMPARE(settings->gps2()->currentIndex(), 8);
    QVERIFY(settings->dualAntennaSupported());
    QCOMPARE(settings->configState(), MrvGPSSettings::ConfigStateConfigured);
    QVERIFY(settings->gps2Enabled());
    QVERIFY(settings->showGPS2());
    // Supported is not enabled: both types are 9 here, not the 17 and 18 of a base and rover.
    QVERIFY(!settings->dualAntennaEnabled());
    QVERIFY(_fixture.app()->bannerMessages().isEmpty());

    // Another tool makes the pair base and rover while the station is idle: reported once.
    QSignalSpy enabled(settings, &MrvGPSSettings::dualAntennaEnableChanged);
    // Changes the value inside the simulator, so it does not count as a PARAM_SET from the
    // station. After this first change the pair is 17 and 9; only the second completes it, hence
    // one signal.
    QVERIFY(_fixture.card.sim->command(QStringLiteral("param GPS1_TYPE 17")));
    QVERIFY(_fixture.card.sim->command(QStringLiteral("param GPS2_TYPE 18")));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fixture.card.sim, _fixture.vehicle));
    QTRY_VERIFY_WITH_TIMEOUT(settings->dualAntennaEnabled(), ZvtTest::scaledMs(5000));
    QCOMPARE(enabled.size(), 1);
    QCOMPARE(_fixture.app()->bannerMessages(),
             QStringList{"Vehicle[1]: Positioning Configuration: Detected that the dual-antenna orientation was "
                         "tampered with externally, please reconfigure"});
    // Counts from the very first message and drops the refreshes, which have no "=": the station
    // wrote no parameter on connecting, nor in answer to the change.
    QVERIFY(_fixture.sets(0).filter("=").isEmpty());
}

void GPSSettingsTest::yawSource_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("yaw");
    QTest::newRow("GPS") << "2" << int(MrvGPSSettings::SourceYawGPSOnly);
    QTest::newRow("GPS with compass fallback") << "3" << int(MrvGPSSettings::SourceYawGPSWithCompass);
    QTest::newRow("5 is not one of them") << "5" << int(MrvGPSSettings::SourceYawUnknow);
    QTest::newRow("compass") << "1" << int(MrvGPSSettings::SourceYawUnknow);
}

void GPSSettingsTest::yawSource()
{
    QFETCH(QString, value);
    QFETCH(int, yaw);

    // Starts from 2, so the rows with 3, 5 and 1 need the change to be noticed, while the row with
    // 2 checks that the source stays.
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true, {{"EK3_SRC1_YAW", 2}}));
    QVERIFY(settings);
    QCOMPARE(settings->dualAntennaSrcYaw(), MrvGPSSettings::SourceYawGPSOnly);
    // A GPS yaw source by itself does not bring up slot 2.
    QVERIFY(!settings->showGPS2());
    QVERIFY(_fixture.card.sim->command(QStringLiteral("param EK3_SRC1_YAW ") + value));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fixture.card.sim, _fixture.vehicle));
    QTRY_COMPARE_WITH_TIMEOUT(int(settings->dualAntennaSrcYaw()), yaw, ZvtTest::scaledMs(5000));
}

ZVT_VEHICLE_TEST_MAIN(GPSSettingsTest)
#include "GPSSettingsTest.moc"
