// The two-receiver CAN GPS configuration store and the CAN node listeners of the edition's GPS plug-in against
// the simulated ArduPilot vehicle over UDP on 127.0.0.1, with the settings file on its card (python3-cbor2): the
// stored text, the parameter write and the reboot after it, card and write failures, stored text that cannot be
// used, the node ids the autopilot detects and the node overrides the setup then writes.
#include "GPSSettingsFixture.h"
#include "MrvDBCANGPSProvider.h"
#include "MrvGPS.h"
#include "MrvAPMUAVCANGPS.h"
#include "MrvGPSCANListener.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Rebooter.h"
#include "ScopedTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>

#include <memory>
#include <optional>

namespace {

using Overrides = QMap<QString, double>;

/// The page's text for two slots: the catalogue rows with their kinds' page state.
QString slotsText(int row1, int row2)
{
    const QJsonArray pair{QJsonObject{{"index", row1}, {"args", QJsonObject{{"pos", QJsonArray{1, 2, 3}}, {"off", QJsonArray{0, 0, 0}}, {"ek3", true}}}},
                           QJsonObject{{"index", row2}, {"args", QJsonObject{{"checked", true}, {"pos", QJsonArray{0, 0, 0}}}}}};
    return QString::fromUtf8(QJsonDocument(pair).toJson(QJsonDocument::Compact));
}

QByteArray cardWith(const QJsonValue &entry)
{
    return QJsonDocument(QJsonObject{{"gps", QJsonArray{QJsonObject{{"name", "Nobody"}}}}, {"Gimbal", QJsonObject{{"port", 2}}},
                                     {"gps_can_db", entry}})
        .toJson(QJsonDocument::Compact);
}

const QByteArray kCard = R"({"gps": [{"name": "Nobody"}], "Gimbal": {"port": 2}})";

} // namespace

class GPSCANStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(_fixture.start(this)); }
    void init() { QVERIFY(_fixture.reset()); }
    void cleanup() { QVERIFY(_fixture.close()); }

    void productValues();
    void twoCANReceivers_data();
    void twoCANReceivers();
    void failures_data();
    void failures();
    void clear();
    void storedText_data();
    void storedText();
    void requestOnlyWhileInactive();
    void listener_data();
    void listener();
    void nodeOverrides();

private:
    /// The vehicle's store once it has looked for the stored text.
    MrvDBCANGPSProvider *_store(MrvGPSSettings *settings);

    GPSSettingsFixture _fixture;
};

MrvDBCANGPSProvider *GPSCANStoreTest::_store(MrvGPSSettings *settings)
{
    MrvDBCANGPSProvider *store = settings->dbcanGPSProvider();
    store->load();
    return store->initialized() ? store : nullptr;
}

void GPSCANStoreTest::productValues()
{
    QCOMPARE(QString::fromLatin1(MrvDBCANGPSProvider::configKey), QStringLiteral("gps_can_db"));
    QCOMPARE(MrvDBCANGPSProvider::writeTimeoutMs, 10000);
}

void GPSCANStoreTest::twoCANReceivers_data()
{
    QTest::addColumn<bool>("slotFirst");
    QTest::addColumn<QStringList>("sets");
    QTest::newRow("4.6.0 names") << true
                                 << QStringList{"GPS1_TYPE=9",      "GPS2_TYPE=9",     "GPS1_CAN_OVRIDE=0",
                                                "GPS2_CAN_OVRIDE=0", "CAN_P1_DRIVER=1", "CAN_P2_DRIVER=1",
                                                "GPS1_TYPE=9",      "GPS1_MB_TYPE=1",  "GPS2_TYPE=9",
                                                "GPS2_MB_TYPE=1"};
    QTest::newRow("names before 4.6.0") << false
                                        << QStringList{"GPS_TYPE=9",        "GPS_TYPE2=9",     "GPS1_CAN_OVRIDE=0",
                                                       "GPS2_CAN_OVRIDE=0", "CAN_P1_DRIVER=1", "CAN_P2_DRIVER=1",
                                                       "GPS_TYPE=9",        "GPS_MB1_TYPE=1",  "GPS_TYPE2=9",
                                                       "GPS_MB2_TYPE=1"};
}

void GPSCANStoreTest::twoCANReceivers()
{
    QFETCH(bool, slotFirst);
    QFETCH(QStringList, sets);

    // At product length: the save's parameter writes are listed exactly, and one echoed later than a shortened
    // wait would be sent again.
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(slotFirst), kCard, {"--reboot-time", "300"},
                                                slotFirst ? QStringLiteral("4.6.0") : QStringLiteral("4.5.7"));
    QVERIFY(settings);
    _fixture.app()->clearBannerMessages();
    MrvDBCANGPSProvider *store = _store(settings);
    QVERIFY(store);
    QVERIFY(store->config().isEmpty());
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_fixture.vehicle);
    QList<bool> suppressed;
    connect(rebooter, &Rebooter::suppressChanged, this, [&]() { suppressed << rebooter->suppress(); });

    // RTK Birch in slot 1, RTK Damson in slot 2: the reboot groups of both follow the store's own.
    MrvGPS *birch = settings->gps1()->getGPS(9);
    MrvGPS *damson = settings->gps2()->getGPS(8);
    const QString text = slotsText(9, 8);
    const int mark = _fixture.mark();
    QVERIFY(store->save(text, birch->rebootRequiredParams(), damson->rebootRequiredParams()));
    QCOMPARE(store->state(), MrvDBCANGPSProvider::WriteStateRunning);
    QTRY_COMPARE_WITH_TIMEOUT(_fixture.reboots(mark), 1, VehicleTest::protocolDeadline(MrvDBCANGPSProvider::writeTimeoutMs));
    QCOMPARE(store->state(), MrvDBCANGPSProvider::WriteStateNone);
    QCOMPARE(_fixture.sets(mark).filter("="), sets);
    QCOMPARE(suppressed, (QList<bool>{true, false}));
    QVERIFY(_fixture.app()->bannerMessages().isEmpty());
    QVERIFY(store->config().isEmpty());
    // The settings document is written before the parameters; the vehicle may restart before that write has
    // been read back, so the card is read once it holds the entry (or the deadline passes).
    QJsonObject card;
    QTRY_COMPARE_WITH_TIMEOUT((card = _fixture.cardSettings()).value("gps_can_db").toString(), text, ZvtTest::scaledMs(10000));
    QVERIFY(!card.contains("gps"));
    QCOMPARE(card.value("Gimbal").toObject().value("port").toInt(), 2);

    // The vehicle comes back: its store hands the text to the page.
    QTRY_VERIFY_WITH_TIMEOUT(_fixture.plugin->getGPSSettings(_fixture.vehicle) == nullptr, ZvtTest::scaledMs(20000));
    _fixture.vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(20000));
    QVERIFY(_fixture.vehicle);
    MrvGPSSettings *returned = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((returned = _fixture.plugin->getGPSSettings(_fixture.vehicle)) != nullptr,
                             ZvtTest::scaledMs(30000));
    _fixture.remoteSettings = RemoteSettingsManager::instance()->getRemoteSettings(_fixture.vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_fixture.remoteSettings->isLoaded(), ZvtTest::scaledMs(20000));
    MrvDBCANGPSProvider *restored = _store(returned);
    QVERIFY(restored);
    QCOMPARE(restored->config(), text);
    QVERIFY(MrvDBCANGPSProvider::hasStoredConfig(_fixture.remoteSettings, 14));
}

void GPSCANStoreTest::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Overrides>("overrides");
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("written");

    QTest::newRow("card refuses the file")
        << R"(ftp-reset {"faults": {"create": "nak=1", "openwo": "nak=1"}})" << Overrides() << QJsonObject()
        << int(MrvDBCANGPSProvider::WriteStateError)
        << "Vehicle[1]: Storage configuration failed. Check the integrity and compatibility of the SD/TF card and "
           "ensure proper insertion.\u200c"
        << false;
    QTest::newRow("vehicle does not answer the write")
        << QString() << Overrides() << QJsonObject{{"dropSets", 1000}} << int(MrvDBCANGPSProvider::WriteStateTimeout)
        << "Vehicle[1]: Positioning configuration failed: Parameter write timeout." << true;
}

void GPSCANStoreTest::failures()
{
    QFETCH(QString, fault);
    QFETCH(Overrides, overrides);
    QFETCH(QJsonObject, behaviour);
    QFETCH(int, state);
    QFETCH(QString, banner);
    QFETCH(bool, written);

    QMap<QString, QJsonObject> perParameter;
    if (!behaviour.isEmpty()) {
        perParameter.insert("GPS1_TYPE", behaviour);
    }
    // Heartbeats at the short scale's rate, so that the link holds while the write's time-out runs short.
    MrvGPSSettings *settings =
        _fixture.connect(GPSTestVehicle::table(true, overrides, {}, perParameter), kCard,
                         QStringList{"--heartbeat-rate", QString::number(1 / ScopedTimerScale::shortFactor())});
    QVERIFY(settings);
    _fixture.app()->clearBannerMessages();
    MrvDBCANGPSProvider *store = _store(settings);
    QVERIFY(store);
    if (!fault.isEmpty()) {
        QVERIFY(_fixture.card.sim->command(fault));
    }
    const int mark = _fixture.mark();
    {
        std::optional<ScopedTimerScale> shorter;
        if (state == int(MrvDBCANGPSProvider::WriteStateTimeout)) {
            shorter.emplace(ScopedTimerScale::shortFactor());
        }
        (void)store->save(slotsText(9, 8), settings->gps1()->getGPS(9)->rebootRequiredParams(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(store->state() != MrvDBCANGPSProvider::WriteStateRunning,
                                 VehicleTest::protocolDeadline(MrvDBCANGPSProvider::writeTimeoutMs, 20000));
    }
    QCOMPARE(int(store->state()), state);
    QCOMPARE(_fixture.app()->bannerMessages(), QStringList{banner});
    QCOMPARE(!_fixture.sets(mark).filter("=").isEmpty(), written);
    QCOMPARE(_fixture.reboots(mark), 0);
    QVERIFY(RebootManager::instance()->getRebooter(_fixture.vehicle)->enabled());
    QVERIFY(!RebootManager::instance()->getRebooter(_fixture.vehicle)->suppress());
}

void GPSCANStoreTest::clear()
{
    const QString text = slotsText(4, 7);
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true), cardWith(text));
    QVERIFY(settings);
    MrvDBCANGPSProvider *store = _store(settings);
    QVERIFY(store);
    QCOMPARE(store->config(), text);
    QSignalSpy states(store, &MrvDBCANGPSProvider::stateChanged);
    QSignalSpy configs(store, &MrvDBCANGPSProvider::configChanged);
    QVERIFY(store->clear());
    QVERIFY(store->config().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, ZvtTest::scaledMs(10000));
    QCOMPARE(store->state(), MrvDBCANGPSProvider::WriteStateNone);
    QCOMPARE(configs.size(), 0);
    const QJsonObject card = _fixture.cardSettings();
    QVERIFY(!card.contains("gps_can_db"));
    QCOMPARE(card.value("Gimbal").toObject().value("port").toInt(), 2);

    // Nothing left to clear: true at once, no state change.
    QVERIFY(store->clear());
    QCOMPARE(states.size(), 2);
    QVERIFY(_fixture.sets(0).filter("=").isEmpty());
}

void GPSCANStoreTest::storedText_data()
{
    QTest::addColumn<QJsonValue>("entry");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("warning");

    QTest::newRow("two CAN slots") << QJsonValue(slotsText(4, 7)) << true << QString();
    QTest::newRow("not a text") << QJsonValue(5) << false << "not a text";
    QTest::newRow("an object") << QJsonValue(QJsonObject{{"index", 4}}) << false << "not a text";
    QTest::newRow("not JSON") << QJsonValue("[{\"index\": 4") << false << "not JSON";
    QTest::newRow("one slot") << QJsonValue(R"([{"index": 4, "args": {}}])") << false << "not an array of the two slots";
    QTest::newRow("slot without its page") << QJsonValue(R"([{"index": 4}, {"index": 7, "args": {}}])") << false
                                           << "a slot is not";
    QTest::newRow("row outside the catalogue") << QJsonValue(R"([{"index": 4, "args": {}}, {"index": 14, "args": {}}])")
                                               << false << "row 14 is not in the catalogue";
    QTest::newRow("the none row") << QJsonValue(R"([{"index": 0, "args": {}}, {"index": 7, "args": {}}])") << false
                                  << "row 0 is not in the catalogue";
    QTest::newRow("empty text") << QJsonValue("") << false << QString();
}

void GPSCANStoreTest::storedText()
{
    QFETCH(QJsonValue, entry);
    QFETCH(bool, usable);
    QFETCH(QString, warning);

    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true), cardWith(entry));
    QVERIFY(settings);
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignored the stored gps_can_db entry.*")
                                                              + QRegularExpression::escape(warning)));
    }
    MrvDBCANGPSProvider *store = _store(settings);
    QVERIFY(store);
    QCOMPARE(store->config(), usable ? entry.toString() : QString());
    QCOMPARE(MrvDBCANGPSProvider::hasStoredConfig(_fixture.remoteSettings, settings->gps1()->gpsList()->count()), usable);
    // Never handed on, nothing written, the card keeps its other settings.
    QVERIFY(_fixture.sets(0).filter("=").isEmpty());
    QCOMPARE(_fixture.cardSettings().value("Gimbal").toObject().value("port").toInt(), 2);
    // A save with such a text is refused as well.
    if (!usable && entry.isString()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to store the configuration.*")));
        QVERIFY(!store->save(entry.toString(), nullptr, nullptr));
        QCOMPARE(store->state(), MrvDBCANGPSProvider::WriteStateNone);
    }
}

void GPSCANStoreTest::requestOnlyWhileInactive()
{
    // Each change of the request with whether its vehicle was the active one then.
    QList<std::pair<bool, bool>> changes;
    QSet<QObject *> followed;
    const auto isActive = [](MrvGPSSettings *settings) { return settings->vehicle() == MultiVehicleManager::instance()->activeVehicle(); };
    QMetaObject::Connection added = connect(_fixture.plugin, &GPSSettingsManager::gpsSettingsAdded, this, [&]() {
        for (QObject *child : _fixture.plugin->children()) {
            auto *settings = qobject_cast<MrvGPSSettings *>(child);
            if (settings && !followed.contains(settings)) {
                followed.insert(settings);
                // A card already read raises the request as the settings are made.
                if (settings->requestToSetup()) {
                    changes.append({true, isActive(settings)});
                }
                connect(settings, &MrvGPSSettings::requestToSetupChanged, this,
                        [&changes, isActive, settings]() { changes.append({settings->requestToSetup(), isActive(settings)}); });
            }
        }
        // Another vehicle is being looked at when the card is read (the manager makes a new vehicle active a
        // moment later: it is taken back until the card is in).
        MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    });
    const auto holding = std::make_shared<bool>(true);
    const QMetaObject::Connection keepInactive =
        connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this, [&followed, holding](Vehicle *active) {
            if (active && !followed.isEmpty()) {
                QMetaObject::invokeMethod(MultiVehicleManager::instance(), [holding] {
                    if (*holding) {
                        MultiVehicleManager::instance()->setActiveVehicle(nullptr);
                    }
                }, Qt::QueuedConnection);
            }
        });
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true), cardWith(slotsText(4, 7)));
    *holding = false;
    disconnect(added);
    disconnect(keepInactive);
    QVERIFY(settings);
    // The card raised the request; on a slow machine the manager may have made the vehicle active before the
    // card was in, and then it was cleared at once: never is it left raised on the active vehicle.
    QVERIFY(!changes.isEmpty());
    for (const auto &[raised, active] : std::as_const(changes)) {
        QVERIFY(!(raised && active));
    }

    // Raised while another vehicle is looked at: kept until this one is active.
    MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    QTRY_VERIFY(!MultiVehicleManager::instance()->activeVehicle());
    settings->setRequestToSetup(true);
    QVERIFY(settings->requestToSetup());
    MultiVehicleManager::instance()->setActiveVehicle(_fixture.vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(!settings->requestToSetup(), ZvtTest::scaledMs(5000));

    // Raised while active: cleared at once.
    settings->setRequestToSetup(true);
    QVERIFY(!settings->requestToSetup());
}

void GPSCANStoreTest::listener_data()
{
    QTest::addColumn<bool>("slotFirst");
    QTest::addColumn<int>("held");
    QTest::addColumn<QList<int>>("reported"); // node ids the vehicle reports after the start
    QTest::addColumn<QList<int>>("seen");     // nodeID after each report
    QTest::newRow("follows every value") << true << 0 << QList<int>{42, 0, 43} << QList<int>{42, 0, 43};
    QTest::newRow("names before 4.6.0") << false << 0 << QList<int>{42} << QList<int>{42};
    QTest::newRow("held already") << true << 42 << QList<int>{50} << QList<int>{42};
}

void GPSCANStoreTest::listener()
{
    QFETCH(bool, slotFirst);
    QFETCH(int, held);
    QFETCH(QList<int>, reported);
    QFETCH(QList<int>, seen);

    const QString name = slotFirst ? QStringLiteral("GPS1_CAN_NODEID") : QStringLiteral("GPS_CAN_NODEID1");
    MrvGPSSettings *settings = _fixture.connect(GPSTestVehicle::table(true, {{name, held}}));
    QVERIFY(settings);
    MrvGPSCANListener listener;
    listener.setIndex(1);
    QSignalSpy running(&listener, &MrvGPSCANListener::runningChanged);
    QVERIFY(listener.start(_fixture.vehicle));
    QVERIFY(listener.running());
    QVERIFY(!listener.start(_fixture.vehicle));
    QCOMPARE(listener.nodeID(), held);
    for (int i = 0; i < reported.size(); i++) {
        QVERIFY(_fixture.card.sim->command(QStringLiteral("param %1 %2").arg(name).arg(reported.at(i))));
        QVERIFY(VehicleTest::syncFromSimVehicle(*_fixture.card.sim, _fixture.vehicle));
        QTRY_COMPARE_WITH_TIMEOUT(listener.nodeID(), seen.at(i), ZvtTest::scaledMs(5000));
    }
    listener.stop(_fixture.vehicle);
    QVERIFY(!listener.running());
    QCOMPARE(running.size(), 2);

    // Slot 2 has no node-id parameter here.
    MrvGPSCANListener second;
    second.setIndex(2);
    QVERIFY(!second.start(_fixture.vehicle));
    QVERIFY(!second.running());
    QVERIFY(!second.start(nullptr));
}

void GPSCANStoreTest::nodeOverrides()
{
    MrvGPSSettings *settings =
        _fixture.connect(GPSTestVehicle::table(true, {{"GPS1_CAN_NODEID", 0}, {"GPS2_CAN_NODEID", 0}}));
    QVERIFY(settings);
    MrvGPSCANListener first;
    first.setIndex(1);
    MrvGPSCANListener second;
    second.setIndex(2);
    QVERIFY(first.start(_fixture.vehicle));
    // The receivers plugged in one after the other.
    QVERIFY(_fixture.card.sim->command(QStringLiteral("param GPS1_CAN_NODEID 42")));
    QTRY_COMPARE_WITH_TIMEOUT(first.nodeID(), 42, ZvtTest::scaledMs(5000));
    first.stop(_fixture.vehicle);
    QVERIFY(second.start(_fixture.vehicle));
    QVERIFY(_fixture.card.sim->command(QStringLiteral("param GPS2_CAN_NODEID 43")));
    QTRY_COMPARE_WITH_TIMEOUT(second.nodeID(), 43, ZvtTest::scaledMs(5000));
    second.stop(_fixture.vehicle);

    auto *hazel = qobject_cast<MrvAPMUAVCANGPS *>(settings->gps1()->getGPS(4));
    auto *kauri = qobject_cast<MrvAPMUAVCANGPS *>(settings->gps2()->getGPS(7));
    QVERIFY(hazel && kauri);
    hazel->setNodeID(first.nodeID());
    kauri->setNodeID(second.nodeID());
    QSignalSpy completed(settings, &MrvGPSSettings::configCompleted);
    const int mark = _fixture.mark();
    settings->setupGPS(hazel, kauri, MrvGPSSettings::SourceYawUnknow);
    QVERIFY(completed.wait(VehicleTest::protocolDeadline(3 * MrvGPSConfigurator::setupTimeoutMs)));
    const QStringList sets = _fixture.sets(mark);
    QVERIFY2(sets.contains("GPS1_CAN_OVRIDE=42"), qPrintable(sets.join(' ')));
    QVERIFY2(sets.contains("GPS2_CAN_OVRIDE=43"), qPrintable(sets.join(' ')));
    QCOMPARE(hazel->nodeID(), 0);
    QCOMPARE(kauri->nodeID(), 0);
}

ZVT_VEHICLE_TEST_MAIN(GPSCANStoreTest)
#include "GPSCANStoreTest.moc"
