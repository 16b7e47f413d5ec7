// The registration data store against the simulated ArduPilot vehicle: its settings document on the card (written
// and read with python3-cbor2) and its remote-ID module on the DroneCAN bus. Debounced saves of all thirteen values
// as texts, values of other types, a failed load that must not be saved over, the module's mark with and without
// its prefix, the mark taken off the module at a cancelled registration, and the per-vehicle settings that take
// the stored values over.
#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "LocalSettings.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "UomDataBaseManager.h"
#include "UomSettings.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The node name the monitor has to recognise as its target; initTestCase expects it as the only
// one found.
const QString kModule = QStringLiteral("net.telkaro.vexa.gb");

QJsonObject param(const char *name, const char *type, const QJsonValue &value)
{
    return QJsonObject{{"name", name}, {"type", type}, {"value", value}};
}

// One node with the values the module starts from, its mark without the UAS prefix. The text
// serves both as a start option and behind the dronecan command in init(), and the compact form
// keeps it on one line.
QString moduleNodes()
{
    const QJsonArray params{param("UPIC", "string", "UPIC-FROM-MODULE"), param("UAS_CATEGORY", "int", 2),
                            param("UAS_CLASS", "int", 3), param("RNR_MARK", "string", "12345678"),
                            param("ACTIVATION", "int", 1)};
    const QJsonArray nodes{QJsonObject{{"id", 20}, {"bus", 1}, {"name", kModule}, {"params", params}}};
    return QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact));
}

// Asks the simulator and not the monitor, so it shows what really reached the module. The
// parameters of all nodes go into one object, which is unambiguous here with a single node.
QJsonObject moduleParameters(ZvtSimVehicle &sim)
{
    QJsonObject values;
    const QJsonObject state = sim.control(QStringLiteral("dronecan-state")).value(QStringLiteral("result")).toObject();
    for (const QJsonValue &node : state.value(QStringLiteral("nodes")).toArray()) {
        for (const QJsonValue &p : node.toObject().value(QStringLiteral("params")).toArray()) {
            values.insert(p.toObject().value(QStringLiteral("name")).toString(), p.toObject().value(QStringLiteral("value")));
        }
    }
    return values;
}

} // namespace

// One vehicle with card and module is connected for all cases, and init() puts card, local copies
// and module back before each of them. A case then writes the card with _loadCard, makes its own
// data store on the loaded document, and looks at the results in the store, in the card file and
// in the simulator.
class UomDataBaseManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void productValues();
    void marks_data();
    void marks();
    void debouncedSave();
    void storedValues_data();
    void storedValues();
    void failedLoadNotSavedOver();
    void moduleValuesAndCancelledMark();
    void settingsTakeStoredValues();

private:
    /// Writes the card and loads it: the vehicle's document then holds it.
    void _loadCard(const QJsonObject &vehicleEntry);
    // Reads the group from the card file itself, not from the loaded document, so it shows what
    // was really saved.
    QJsonObject _cardGroup() const;
    std::unique_ptr<UomDataBaseManager> _store();
    /// A store whose upload and forwarding delays (taken when it is made) run at the short scale.
    std::unique_ptr<UomDataBaseManager> _shortStore();

    // Serves as the vehicle's FTP root, so the tests can write and read the card file directly.
    QTemporaryDir _root;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    RemoteSettingsManager *_remote = nullptr;
    DroneCan *_droneCan = nullptr;
    Mrv::RemoteSettings *_settings = nullptr;
    // The vehicle's serial number, under which its entry stands in the card's document.
    QString _serial;
};

void UomDataBaseManagerTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(SettingsCardFile::available());
    // Both managers are set up before the vehicle connects and are asked for its settings and its
    // monitor afterwards.
    _remote = new RemoteSettingsManager(this);
    _remote->_onAppInitialized();
    _droneCan = new DroneCan(this);
    QVERIFY(_droneCan->initialize());
    QVERIFY(QMetaObject::invokeMethod(_droneCan, "_onAppInitialized"));
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--rate", "0", "--ftp-root", _root.path(),
                                                     "--with", "dronecan", "--dronecan", moduleNodes(), "--param",
                                                     "CAN_P1_DRIVER=1:UINT8", "--param", "DID_ENABLE=1:UINT8"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000)));
    _serial = _vehicle->sn();
    // An empty serial number would leave the card's entry without a usable key.
    QVERIFY(!_serial.isEmpty());
    _settings = _remote->getRemoteSettings(_vehicle);
    QVERIFY(_settings);
    // The load that follows the connect must be over, or _loadCard could take its completion for
    // that of its own load.
    QVERIFY(QTest::qWaitFor([this] { return _settings->isLoaded() && !_settings->loading(); }, ZvtTest::scaledMs(30000)));
    DroneCANMonitor *monitor = _droneCan->monitor(_vehicle);
    QVERIFY(monitor);
    // Ready parameters are not the end of it: the traffic with the bus must have stopped too
    // before the first case starts.
    QTRY_VERIFY_WITH_TIMEOUT(monitor->isParameterReady(), VehicleTest::protocolDeadline(20000));
    QCOMPARE(monitor->findedTargetNames(), QStringList{kModule});
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->droneCANManager()->running(), ZvtTest::scaledMs(5000));
}

void UomDataBaseManagerTest::init()
{
    // Also lifts the fault that failedLoadNotSavedOver sets, even if that case ended early.
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    (void)QFile::remove(_root.path() + SettingsCardFile::cardPath);
    // A local copy from an earlier case could otherwise mix with the card that the next one loads.
    QVERIFY(SettingsCardFile::clearLocalCopies());
    // The module as it was first: an earlier case may have written to it.
    QVERIFY(_sim->command(QStringLiteral("dronecan ") + moduleNodes()));
}

void UomDataBaseManagerTest::cleanupTestCase()
{
    // Both pointers belong to a vehicle that is about to go away.
    _settings = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void UomDataBaseManagerTest::_loadCard(const QJsonObject &vehicleEntry)
{
    QJsonObject entry = vehicleEntry;
    // Replaces a time stamp the caller may have given, so every card written here carries the same
    // one.
    entry.insert(QStringLiteral("lastUpdateTime"), QStringLiteral("2030-01-01 00:00:00.000"));
    // The entry of another vehicle is there to be kept: debouncedSave checks that a save leaves it
    // alone.
    const QJsonObject document{{_serial, entry}, {QStringLiteral("OTHER"), QJsonObject{{"k", 1}}}};
    QVERIFY(SettingsCardFile::write(_root.path() + SettingsCardFile::cardPath, QJsonDocument(document).toJson()));
    // The spy is in place before the load starts, so a quick completion is not missed.
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(_settings->load());
    QVERIFY(loaded.wait(ZvtTest::scaledMs(30000)));
    // The first argument is the result: 0 for a load that worked, otherwise the card's error, such
    // as 9 and 10 in failedLoadNotSavedOver.
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
}

QJsonObject UomDataBaseManagerTest::_cardGroup() const
{
    return SettingsCardFile::read(_root.path() + SettingsCardFile::cardPath).value(_serial).toObject().value("UOMSettings").toObject();
}

// A store that is already set up when the caller gets it. A case that wants to watch the first
// synchronisation has to make its store itself and attach its spy before setUp().
std::unique_ptr<UomDataBaseManager> UomDataBaseManagerTest::_store()
{
    auto store = std::make_unique<UomDataBaseManager>(_vehicle);
    store->setUp();
    return store;
}

std::unique_ptr<UomDataBaseManager> UomDataBaseManagerTest::_shortStore()
{
    // The short scale ends when this function returns. That is enough, because the store has taken
    // its delays by then, and the test's own waits keep the normal scale.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    return _store();
}

// Pins the values that the other cases only use through the constants. The group and key names are
// part of the stored document: with a changed name, values already on a card would no longer be
// found. The order of the keys is compared too.
void UomDataBaseManagerTest::productValues()
{
    QCOMPARE(UomDataBaseManager::uploadDelayMs, 1000);
    QCOMPARE(UomDataBaseManager::forwardStopDelayMs, 1000);
    QCOMPARE(QString::fromLatin1(UomDataBaseManager::groupName), QStringLiteral("UOMSettings"));
    QCOMPARE(UomDataBaseManager::keys,
             (QStringList{"fcsn", "sn", "producerId", "keyId", "registerStatus", "actived", "uasModel", "uasId", "uscCode",
                          "aircraftClass", "category", "appId", "appKey"}));
}

void UomDataBaseManagerTest::marks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("toModule");
    QTest::addColumn<QString>("fromModule");
    QTest::addColumn<QString>("read");

    QTest::newRow("prefix") << "UAS12345678" << "12345678" << "12345678" << "UAS12345678";
    // Taking the prefix off ignores case. Putting it on leaves a mark that already has one in any
    // case as it is, so none is doubled.
    QTest::newRow("lower-case prefix kept") << "uas12345678" << "12345678" << "uas12345678" << "uas12345678";
    // Every occurrence is taken out, not only the leading one: UAS1234UAS5 gives 12345. An empty
    // mark stays empty and does not become a bare prefix.
    QTest::newRow("prefix inside too") << "UAS1234UAS5" << "12345" << "" << "";
    QTest::newRow("mixed case") << "uAs1" << "1" << "UAS1" << "UAS1";
}

void UomDataBaseManagerTest::marks()
{
    QFETCH(QString, stored);
    QFETCH(QString, toModule);
    QFETCH(QString, fromModule);
    QFETCH(QString, read);
    QCOMPARE(UomDataBaseManager::markWithoutPrefix(stored), toModule);
    QCOMPARE(UomDataBaseManager::markWithPrefix(fromModule), read);
}

// Several changes in quick succession must end in a single save, counted from the last change and
// not from the first, which writes the whole group and leaves the rest of the card as it was.
void UomDataBaseManagerTest::debouncedSave()
{
    _loadCard(QJsonObject{{"Gimbal", QJsonObject{{"port", 2}}}});
    std::unique_ptr<UomDataBaseManager> store;
    qsizetype synced = 0;
    int delay = 0;
    {
        // The store takes its delay inside this block, and the expected delay is read under the
        // same scale, so the two agree afterwards.
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        store = std::make_unique<UomDataBaseManager>(_vehicle);
        // Attached between construction and setUp(), since the synchronisation happens during
        // setUp().
        QSignalSpy syncedSpy(store.get(), &UomDataBaseManager::synchrodataFinished);
        store->setUp();
        synced = syncedSpy.size();
        delay = ZvtTimerScale::ms(UomDataBaseManager::uploadDelayMs);
    }
    QCOMPARE(synced, qsizetype(1)); // read at once: the document is loaded
    QSignalSpy changed(store.get(), &UomDataBaseManager::dataBaseChanged);
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QElapsedTimer clock;
    QList<qint64> saving;
    // Owns the connection and the timers below: when the case ends, also early, they go with it
    // and no lambda runs on locals that are gone.
    QObject context;
    connect(_settings, &Mrv::RemoteSettings::savingChanged, &context, [&] {
        // The signal comes at the start and at the end of a save; only the start is timed.
        if (_settings->saving()) {
            saving << clock.elapsed();
        }
    });

    // Five setters over half the delay, and one that repeats a value.
    qint64 last = 0;
    const QList<std::function<void()>> setters = {
        [&] { store->setSn(_serial, QStringLiteral("UPIC-1")); },
        [&] { store->setProducerId(_serial, QStringLiteral("P-1")); },
        [&] { store->setKeyId(_serial, QStringLiteral("01234567-89ab-cdef-fedc-ba9876543210")); },
        [&] { store->setCategory(_serial, 2); },
        [&] { store->setActived(_serial, true); },
        [&] { store->setActived(_serial, true); },
    };
    clock.start();
    for (int i = 0; i < int(setters.size()); ++i) {
        // The calls are a tenth of the delay apart. With a delay of 1000 ms the fifth comes at
        // 400, so the save may start at 1400 at the earliest. A delay that ran from the first
        // change would save at 1000, only 600 after the last, and fail the check below, which
        // demands 900.
        QTimer::singleShot(i * delay / 10, &context, [&, i] {
            setters.at(i)();
            if (i < 5) { // the sixth changes nothing
                last = clock.elapsed();
            }
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, ZvtTest::scaledMs(20000));
    // Five signals for six calls: repeating a value is not a change.
    QCOMPARE(changed.size(), 5);
    QCOMPARE(saving.size(), 1);
    QVERIFY2(saving.first() - last >= delay * 9 / 10, qPrintable(QStringLiteral("%1 ms after the last").arg(saving.first() - last)));
    // The result of a save is read from the second argument, unlike that of a load.
    QCOMPARE(saved.at(0).at(1).toInt(), 0);

    // The card: all thirteen values as texts, the other groups kept.
    const QJsonObject group = _cardGroup();
    // Values that were never set are written as well, as empty texts, as uasModel shows below;
    // numbers and flags become "2" and "1".
    QCOMPARE(QStringList(group.keys()).size(), 13);
    for (const QString &key : UomDataBaseManager::keys) {
        QVERIFY2(group.value(key).isString(), qPrintable(key));
    }
    QCOMPARE(group.value("fcsn").toString(), _serial);
    QCOMPARE(group.value("sn").toString(), QStringLiteral("UPIC-1"));
    QCOMPARE(group.value("category").toString(), QStringLiteral("2"));
    QCOMPARE(group.value("actived").toString(), QStringLiteral("1"));
    QCOMPARE(group.value("uasModel").toString(), QString());
    const QJsonObject card = SettingsCardFile::read(_root.path() + SettingsCardFile::cardPath);
    QCOMPARE(card.value(_serial).toObject().value("Gimbal").toObject().value("port").toInt(), 2);
    QCOMPARE(card.value("OTHER").toObject().value("k").toInt(), 1);
    QVERIFY(!store->uploadPending()); // no second save follows
    QCOMPARE(saved.size(), 1);
}

void UomDataBaseManagerTest::storedValues_data()
{
    QTest::addColumn<QJsonValue>("group");
    QTest::addColumn<QStringList>("expected"); // key=value of the fields that are set

    QTest::newRow("texts") << QJsonValue(QJsonObject{{"sn", "U1"}, {"producerId", "P"}, {"registerStatus", "2"},
                                                      {"actived", "1"}, {"appKey", "k"}, {"unknown", "x"}})
                           << QStringList{"sn=U1", "producerId=P", "registerStatus=2", "actived=1", "appKey=k"};
    // A whole number is written without decimals, 2.0 as "2", while 1.5 keeps its fraction.
    QTest::newRow("numbers read as their text")
        << QJsonValue(QJsonObject{{"registerStatus", 3}, {"category", 1}, {"aircraftClass", 2.0}, {"appId", 1.5}})
        << QStringList{"registerStatus=3", "category=1", "aircraftClass=2", "appId=1.5"};
    // A flag, null, array or object leaves its field empty and does not spoil the others: uasId is
    // still read.
    QTest::newRow("other types ignored")
        << QJsonValue(QJsonObject{{"sn", true}, {"producerId", QJsonValue::Null}, {"keyId", QJsonArray{"k"}},
                                  {"uasModel", QJsonObject{{"m", 1}}}, {"uasId", "UAS12345678"}})
        << QStringList{"uasId=UAS12345678"};
    // A group of the wrong type counts as an empty one.
    QTest::newRow("group not an object") << QJsonValue(QStringLiteral("UOMSettings")) << QStringList{};
}

void UomDataBaseManagerTest::storedValues()
{
    QFETCH(QJsonValue, group);
    QFETCH(QStringList, expected);
    _loadCard(QJsonObject{{"UOMSettings", group}});
    auto store = _store();
    QSignalSpy changed(store.get(), &UomDataBaseManager::dataBaseChanged);
    const UomDataBaseManager::InfoData info = store->info();
    // Names each field by its key on the card, so the rows can be written as key=value. A new
    // field has to be added here too, or no row can see it.
    const QMap<QString, QString> fields = {
        {"fcsn", info.fcsn},       {"sn", info.sn},       {"producerId", info.producerId}, {"keyId", info.keyId},
        {"registerStatus", info.registerStatus}, {"actived", info.actived}, {"uasModel", info.uasModel},
        {"uasId", info.uasId},     {"uscCode", info.uscCode}, {"aircraftClass", info.aircraftClass},
        {"category", info.category}, {"appId", info.appId}, {"appKey", info.appKey}};
    QStringList set;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // An absent value and an empty text look the same here.
        if (!it.value().isEmpty()) {
            set << it.key() + QLatin1Char('=') + it.value();
        }
    }
    // The map yields its keys in alphabetical order while the rows list them freely, so both sides
    // are sorted.
    set.sort();
    expected.sort();
    QCOMPARE(set, expected);
    QCOMPARE(changed.size(), 0); // reading stores nothing
}

// After a failed load the store cannot know what the card holds, so saving would replace content
// it never saw. The case checks that a change is then dropped without a save, and that saving
// works again after a load that merely finds no file.
void UomDataBaseManagerTest::failedLoadNotSavedOver()
{
    _loadCard(QJsonObject{{"Gimbal", QJsonObject{{"port", 2}}}});
    // The raw bytes, so that even a rewrite with equal content would show if it changed a single
    // byte.
    const QByteArray before = [this] {
        QFile file(_root.path() + SettingsCardFile::cardPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto store = _shortStore();
    // The card answers the next open with "File Protected": the document is unknown.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"4":"nak=9"}})")));
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(_settings->load());
    QVERIFY(loaded.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(loaded.at(0).at(0).toInt(), 9);
    QVERIFY(store->loadFailed());

    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QSignalSpy saving(_settings, &Mrv::RemoteSettings::savingChanged);
    store->setSn(_serial, QStringLiteral("UPIC-2"));
    QVERIFY(store->uploadPending());
    // The delay runs out as usual; what is left out is the save behind it.
    QTRY_VERIFY_WITH_TIMEOUT(!store->uploadPending(), ZvtTest::scaledMs(10000));
    QCOMPARE(saving.size(), 0);
    QCOMPARE(saved.size(), 0);
    // Neither the loaded document nor the local copy may take the group, or a later save could
    // carry it to the card.
    QVERIFY(!_settings->vehicleSettings().contains("UOMSettings"));
    QVERIFY(!LocalSettings::instance()->queryJson(_serial).contains("UOMSettings"));
    QFile file(_root.path() + SettingsCardFile::cardPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // A missing file is no failure: the group is saved then.
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    QVERIFY(QFile::remove(_root.path() + SettingsCardFile::cardPath));
    loaded.clear();
    QVERIFY(_settings->load());
    QVERIFY(loaded.wait(ZvtTest::scaledMs(30000)));
    // Result 10 is the FTP error for a file that does not exist. Unlike 9 it tells for certain
    // that nothing can be overwritten, so loadFailed() is false.
    QCOMPARE(loaded.at(0).at(0).toInt(), 10);
    QVERIFY(!store->loadFailed());
    // A value different from the one set above, because setting the same again would start no
    // upload.
    store->setSn(_serial, QStringLiteral("UPIC-3"));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, ZvtTest::scaledMs(20000));
    QCOMPARE(_cardGroup().value("sn").toString(), QStringLiteral("UPIC-3"));
}

void UomDataBaseManagerTest::moduleValuesAndCancelledMark()
{
    // The stored UPIC and mark differ from the module's, so each value below shows where it came
    // from.
    _loadCard(QJsonObject{{"UOMSettings", QJsonObject{{"sn", "STORED"}, {"uasId", "UAS00000000"}, {"registerStatus", "2"}}}});
    auto store = _shortStore();
    QSignalSpy synced(store.get(), &UomDataBaseManager::synchrodataFinished);
    // The module's parameters are read again: its values come as a copy, the record keeps the stored ones.
    DroneCANMonitor *monitor = _droneCan->monitor(_vehicle);
    monitor->refreshParameters();
    QTRY_VERIFY_WITH_TIMEOUT(!synced.isEmpty(), VehicleTest::protocolDeadline(10000));
    // The second argument carries the values just read. The last signal is taken, as there may
    // have been several.
    const auto fromModule = synced.last().at(1).value<UomDataBaseManager::InfoData>();
    QCOMPARE(fromModule.sn, QStringLiteral("UPIC-FROM-MODULE"));
    // The module holds 12345678; the prefix is added on reading. Its numbers come as texts, like
    // those from the card.
    QCOMPARE(fromModule.uasId, QStringLiteral("UAS12345678"));
    QCOMPARE(fromModule.category, QStringLiteral("2"));
    QCOMPARE(fromModule.aircraftClass, QStringLiteral("3"));
    QCOMPARE(fromModule.actived, QStringLiteral("1"));
    QCOMPARE(store->info().sn, QStringLiteral("STORED"));
    // The reading must be finished, so that what reaches the module below comes from the cancelled
    // registration.
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->droneCANManager()->running(), ZvtTest::scaledMs(10000));

    // A cancelled registration takes the mark off the record and the module, and (later) off the card.
    synced.clear();
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    store->setRegisterStatus(_serial, 3);
    // Compared without waiting: the record loses its mark and the signal is sent within the setter
    // itself. Only the module and the card follow later.
    QCOMPARE(synced.size(), 1);
    QCOMPARE(synced.at(0).at(1).value<UomDataBaseManager::InfoData>().uasId, QString());
    QCOMPARE(store->info().uasId, QString());
    // The module started with a mark, so an empty one proves the write.
    QTRY_COMPARE_WITH_TIMEOUT(moduleParameters(*_sim).value("RNR_MARK").toString(), QString(), VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, ZvtTest::scaledMs(20000));
    const QJsonObject group = _cardGroup();
    QCOMPARE(group.value("registerStatus").toString(), QStringLiteral("3"));
    QCOMPARE(group.value("uasId").toString(), QString());
    // The upload wrote the record to the module too; forwarding ends afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(moduleParameters(*_sim).value("UPIC").toString(), QStringLiteral("STORED"),
                              VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->droneCANManager()->running(), VehicleTest::protocolDeadline(5000));
    // The card had no aircraft class, so the record's empty text reached the module as 0 in place
    // of its 3.
    QCOMPARE(moduleParameters(*_sim).value("UAS_CLASS").toInt(), 0);
}

void UomDataBaseManagerTest::settingsTakeStoredValues()
{
    _loadCard(QJsonObject{{"UOMSettings", QJsonObject{{"sn", ""}, {"uasId", "UAS12345678"}, {"uasModel", "M1"},
                                                      {"uscCode", "91350100"}, {"appId", "A"}, {"appKey", "K"},
                                                      {"category", "1"}, {"aircraftClass", "2"}}}});
    // Declared before the settings and so destroyed after them: the settings never hold a store
    // that is gone.
    UomDataBaseManager store(_vehicle);
    UomSettings settings(_vehicle);
    // Connected before setUp(), or the first synchronisation would pass the settings by.
    settings.setDataBaseManager(&store);
    QSignalSpy changed(&store, &UomDataBaseManager::dataBaseChanged);
    QSignalSpy uasID(&settings, &UomSettings::uasIDChanged);
    store.setUp();
    // The first synchronisation takes the values over and writes nothing back.
    QCOMPARE(settings.uasID(), QStringLiteral("UAS12345678"));
    // One signal for the one change, although the values arrive together with seven others.
    QCOMPARE(uasID.size(), 1);
    QVERIFY(settings.uasIdAvailable());
    QCOMPARE(settings.uasModel(), QStringLiteral("M1"));
    // The stored texts become enumeration values: category "1" is the open one, aircraft class "2"
    // the small one.
    QCOMPARE(settings.category(), UomSettings::CategoryType_Open);
    QCOMPARE(settings.aircraftClass(), UomSettings::AircraftClass_Small);
    // The UPIC may be typed in only as long as none is known; the module's value below ends that.
    QVERIFY(settings.snEditable());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!settings.isValid()); // no UPIC yet
    QCOMPARE(settings.errorType(), UomSettings::InvalidError);
    // The module's values come next: a different UPIC is written back.
    _droneCan->monitor(_vehicle)->refreshParameters();
    QTRY_COMPARE_WITH_TIMEOUT(settings.sn(), QStringLiteral("UPIC-FROM-MODULE"), VehicleTest::protocolDeadline(10000));
    QVERIFY(!settings.snEditable());
    // Unlike the first synchronisation this one changes the record, so the store reports it.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(store.info().sn, QStringLiteral("UPIC-FROM-MODULE"));
    // The UPIC was the only thing missing. The message then names the next reason for not
    // reporting, and it disappears once reporting is switched off.
    QVERIFY(settings.isValid());
    QCOMPARE(settings.errorType(), UomSettings::NoError);
    QCOMPARE(settings.submitErrorMsg(), QStringLiteral("Vehicle not flying"));
    settings.setEnabled(false);
    QCOMPARE(settings.submitErrorMsg(), QString());
    QVERIFY(!settings.isFunction3());
    QVERIFY(settings.isFindedTargetDevice());
}

ZVT_VEHICLE_TEST_MAIN(UomDataBaseManagerTest)

#include "UomDataBaseManagerTest.moc"
