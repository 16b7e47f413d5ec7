// The vehicle's parameter store against the simulated vehicle over UDP on 127.0.0.1: the load with its
// re-requests, writes with their resends, the PX4 cache and what goes on the wire, read from the vehicle's record.
#include "Fact.h"
#include "LinkManager.h"
#include "MavlinkSettings.h"
#include "../FactSystem/PackedParamFile.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

// Each test starts its own simulated vehicle through _connect, acts on the parameter manager or
// its facts, and then checks both the station's view and the messages that the vehicle recorded.
// cleanup closes the link and the simulator even when a test stops early at a failed check.
class ParameterManagerSimTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadCompletes_data();
    void loadCompletes();
    void missingIndicesReReadInBatches();
    void writeEncodedAndResentUntilEchoed_data();
    void writeEncodedAndResentUntilEchoed();
    void writeFailsAfterResends();
    void rejectedEchoShowsVehicleValue();
    void outOfRangeNeverSent();
    void cacheHitWithoutReads_data();
    void cacheHitWithoutReads();
    void arduPilotPackedFileOverFtp();
    void arduPilotWithoutPackedFileUsesList();
    void wideTypeReadOnly();

private:
    /// Starts the vehicle on UDP with these options and returns the connected vehicle with its parameters ready.
    Vehicle *_connect(const QStringList &options, int readyTimeoutMs = 60000);
    // Has to run between two calls of _connect within one test, because _connect overwrites _sim
    // and _config without closing what they held.
    void _disconnect();
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static QString _paramsJson(const QJsonArray &params)
    {
        return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    }
    // The PARAM_SET messages recorded for one parameter, in the order they arrived, so that
    // first() is the first attempt and the size counts the resends too.
    QList<ZvtSimVehicle::Message> _sets(const QString &name) const;

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

Vehicle *ParameterManagerSimTest::_connect(const QStringList &options, int readyTimeoutMs)
{
    _sim = new ZvtSimVehicle();
    // The test's own options come after the rate, and a null configuration means that the
    // simulator could not be connected. _sim stays set in that case, so cleanup can still close
    // it.
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options);
    if (!_config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager *manager = vehicle->parameterManager();
    // Null stands for a load that did not finish in time as well as for a missing vehicle, so
    // callers check the result before they use it.
    return QTest::qWaitFor([manager]() { return manager->parametersReady(); }, readyTimeoutMs) ? vehicle : nullptr;
}

void ParameterManagerSimTest::_disconnect()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

QList<ZvtSimVehicle::Message> ParameterManagerSimTest::_sets(const QString &name) const
{
    QList<ZvtSimVehicle::Message> sets;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PARAM_SET"))) {
        if (m.text(QStringLiteral("param_id")) == name) {
            sets.append(m);
        }
    }
    return sets;
}

void ParameterManagerSimTest::init()
{
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    // writeFailsAfterResends searches all the messages and outOfRangeNeverSent reads the last one,
    // so texts from an earlier test must not remain.
    _app()->clearAppMessages();
    // A cache file left by an earlier test could match the vehicle's hash. The load would then
    // take its values from disk and send a _HASH_CHECK write, which would upset the tests that
    // count PARAM_SET messages.
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
    // Removing the tree takes the directory itself away too, so it is made again before a vehicle
    // can write its cache.
    QVERIFY(QDir().mkpath(ParameterManager::parameterCacheDir().absolutePath()));
}

void ParameterManagerSimTest::cleanup()
{
    _disconnect();
}

void ParameterManagerSimTest::loadCompletes_data()
{
    QTest::addColumn<QStringList>("options");
    // loadCompletes reads the table size from the second entry of the list, so "--param-table" and
    // its number have to stay in front in each row.
    QTest::newRow("200 parameters") << QStringList{"--param-table", "200"};
    QTest::newRow("200 parameters, 10 % of the values lost")
        << QStringList{"--param-table", "200", "--loss", "0.1", "--loss-messages", "PARAM_VALUE", "--seed", "7"};
    QTest::newRow("no hash, in bursts of 5")
        << QStringList{"--param-table", "60", "--no-param-hash", "--param-burst", "5", "--param-interval", "20"};
}

void ParameterManagerSimTest::loadCompletes()
{
    QFETCH(QStringList, options);
    // The optional keeps the shortened timers in force until the test function returns, and leaves
    // the rows without loss at the normal scale. There a timer that ran out too early would cause
    // re-reads that the test forbids.
    std::optional<ScopedTimerScale> shorter;
    if (options.contains(QStringLiteral("--loss"))) {
        shorter.emplace(ScopedTimerScale::shortFactor()); // the waits for the lost values run out
    }
    Vehicle *vehicle = _connect(options, 120000);
    QVERIFY(vehicle);
    ParameterManager *manager = vehicle->parameterManager();
    QVERIFY(!manager->missingParameters());
    // With "--param-table" alone the vehicle has six named parameters besides the generated ones:
    // 200 gives 206 and 60 gives 66.
    const int total = options.at(1).toInt() + 6;
    QCOMPARE(manager->parameterNames(-1).size(), total);
    // The samples cover a float, negative integers and an unsigned value, so a wrong decoding of
    // one type shows up. 65535 would turn into -1 if it were taken as a signed 16-bit number.
    QCOMPARE(manager->getParameter(-1, QStringLiteral("GEN_0003"))->rawValue(), QVariant(3.25f));
    QCOMPARE(manager->getParameter(-1, QStringLiteral("GEN_0005"))->rawValue(), QVariant(-5));
    QCOMPARE(manager->getParameter(-1, QStringLiteral("TRIM_OFFSET"))->rawValue(), QVariant(-3));
    QCOMPARE(manager->getParameter(-1, QStringLiteral("LOG_MASK"))->rawValue(), QVariant(65535u));
    // Lost values are fetched one by one; the whole list must not be asked for a second time.
    QCOMPARE(_sim->received(QStringLiteral("PARAM_REQUEST_LIST")).size(), 1);

    // Re-reads only for what was lost, never more than 11 at a time before an answer.
    const QList<ZvtSimVehicle::Message> reads = _sim->received(QStringLiteral("PARAM_REQUEST_READ"));
    if (QTest::currentDataTag() == QByteArray("200 parameters, 10 % of the values lost")) {
        QVERIFY(!reads.isEmpty());
    } else {
        QVERIFY(reads.isEmpty());
    }
    for (const ZvtSimVehicle::Message &read : reads) {
        // In MAVLink an index of -1 means that the parameter is looked up by its name. Zero or
        // more shows that the gaps were asked for by index.
        QVERIFY(read.number(QStringLiteral("param_index")) >= 0);
    }
}

void ParameterManagerSimTest::missingIndicesReReadInBatches()
{
    QJsonArray params;
    QSet<int> skipped;
    for (int i = 0; i < 30; ++i) {
        // Names run from P_00 to P_29 and the value is ten times the index. The 15 odd indices are
        // left out of the list but can still be read singly.
        QJsonObject p{{"name", QStringLiteral("P_%1").arg(i, 2, 10, QLatin1Char('0'))}, {"type", "INT32"}, {"value", i * 10}};
        if (i % 2 == 1) {
            p[QStringLiteral("skipInList")] = true;
            skipped.insert(i);
        }
        params.append(p);
    }
    // The wait for the indices the list left out runs out.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connect({"--params", _paramsJson(params), "--no-param-hash"});
    QVERIFY(vehicle);
    ParameterManager *manager = vehicle->parameterManager();
    QVERIFY(!manager->missingParameters());
    QCOMPARE(manager->parameterNames(-1).size(), 30);
    // Index 29 is odd, so its value of 290 can only have come through a re-read.
    QCOMPARE(manager->getParameter(-1, QStringLiteral("P_29"))->rawValue(), QVariant(290));

    const QList<ZvtSimVehicle::Message> reads = _sim->received(QStringLiteral("PARAM_REQUEST_READ"));
    QSet<int> readIndices;
    for (const ZvtSimVehicle::Message &read : reads) {
        readIndices.insert(int(read.number(QStringLiteral("param_index"))));
    }
    // The set shows that exactly the skipped indices were asked for, and the count of 15 below
    // shows that none was asked for twice. Neither check is enough alone, since a set hides
    // repeats.
    QCOMPARE(readIndices, skipped);
    QCOMPARE(reads.size(), skipped.size()); // every re-read answered at once: each index asked once
}

void ParameterManagerSimTest::writeEncodedAndResentUntilEchoed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<double>("vehicleValue");
    QTest::newRow("INT16 -2, echoed at once") << "W_INT16" << "INT16" << QVariant(-2) << 0 << -2.0;
    QTest::newRow("UINT8 200, two sets lost") << "W_UINT8" << "UINT8" << QVariant(200) << 2 << 200.0;
    QTest::newRow("INT8 -100") << "W_INT8" << "INT8" << QVariant(-100) << 0 << -100.0;
    // A 32-bit float cannot hold 4294967295 and would round it to 4294967296. This row therefore
    // passes only if the integer's bytes travel in the message's float field, not its converted
    // value.
    QTest::newRow("UINT32 max") << "W_UINT32" << "UINT32" << QVariant(4294967295u) << 0 << 4294967295.0;
    // The expected number is the float nearest to 0.2 widened to double, about 0.200000003. A
    // plain 0.2 would differ by more than the comparison of doubles allows.
    QTest::newRow("REAL32 0.2, one set lost") << "W_REAL32" << "REAL32" << QVariant(0.2f) << 1 << double(0.2f);
}

void ParameterManagerSimTest::writeEncodedAndResentUntilEchoed()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(int, dropped);
    QFETCH(double, vehicleValue);
    // The parameter starts at 1, which no row writes, so each write is a real change. dropSets
    // makes the vehicle ignore that many writes before it answers.
    const QJsonArray params{QJsonObject{{"name", name}, {"type", type}, {"value", 1}, {"dropSets", dropped}}};
    std::optional<ScopedTimerScale> shorter;
    if (dropped > 0) {
        shorter.emplace(ScopedTimerScale::shortFactor()); // the waits for the lost sets' echoes run out
    }
    Vehicle *vehicle = _connect({"--params", _paramsJson(params)});
    QVERIFY(vehicle);
    Fact *fact = vehicle->parameterManager()->getParameter(-1, name);
    // Only events from here on count, so nothing recorded during the connection can be taken for
    // this write.
    const int events = int(_sim->events().size());
    fact->setRawValue(value);
    // The write is pending as soon as setRawValue returns, before the event loop has run and an
    // echo could arrive.
    QVERIFY(vehicle->parameterManager()->pendingWrites());

    const auto set = _sim->waitForEvent(QStringLiteral("param-set"), 30000, events);
    QVERIFY(set);
    QCOMPARE(set->value(QStringLiteral("name")).toString(), name);
    QCOMPARE(set->value(QStringLiteral("value")).toDouble(), vehicleValue);
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->parameterManager()->pendingWrites(), 10000);
    QVERIFY(!fact->writePending());
    QCOMPARE(fact->rawValue(), value);
    // Two lost writes mean three messages: the two that were dropped and the one that was echoed.
    // More would mean that resending went on after the echo.
    QCOMPARE(_sets(name).size(), dropped + 1);
    QCOMPARE(int(_sets(name).first().number(QStringLiteral("param_type"))),
             ParameterManager::factTypeToMavType(fact->type()));
}

void ParameterManagerSimTest::writeFailsAfterResends()
{
    // 100 dropped writes are far more than the six that are sent, so no echo ever arrives.
    const QJsonArray params{QJsonObject{{"name", "LOST_WRITE"}, {"type", "INT32"}, {"value", 1}, {"dropSets", 100}}};
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connect({"--params", _paramsJson(params)});
    QVERIFY(vehicle);
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("LOST_WRITE"));
    fact->setRawValue(5);
    const QString failure = QStringLiteral("Parameter write failed: veh:1 comp:1 param:LOST_WRITE");
    // The list is searched as a whole because other messages may come before or after the expected
    // one.
    const auto failed = [&]() {
        for (const auto &message : _app()->appMessages()) {
            if (message.second == failure) {
                return true;
            }
        }
        return false;
    };
    // The first send and five resends, each after the re-request wait.
    QTRY_VERIFY_WITH_TIMEOUT(failed(), VehicleTest::protocolDeadline(7 * ParameterManager::waitingParamTimeoutMsecs));
    // The deadline above allows seven waits: six that run out after the six sends, and one to
    // spare. The count then shows that sending stopped there.
    QCOMPARE(_sets(QStringLiteral("LOST_WRITE")).size(), 6);
    // A write that was given up no longer counts as pending, so nothing that waits for pending
    // writes hangs on it.
    QVERIFY(!vehicle->parameterManager()->pendingWrites());
}

void ParameterManagerSimTest::rejectedEchoShowsVehicleValue()
{
    const QJsonArray params{QJsonObject{{"name", "LOCKED"}, {"type", "INT32"}, {"value", 7}, {"readonly", true}}};
    Vehicle *vehicle = _connect({"--params", _paramsJson(params)});
    QVERIFY(vehicle);
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("LOCKED"));
    // The spy is connected before the write, so an echo cannot slip by before it listens.
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(9);
    // The fact shows the new value at once, ahead of the vehicle's answer. The echo then carries 7
    // and takes the fact back to it.
    QCOMPARE(fact->rawValue(), QVariant(9));
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->parameterManager()->pendingWrites(), 10000);
    QCOMPARE(fact->rawValue(), QVariant(7));
    QVERIFY(updated.count() >= 1);
    // An echo with another value still counts as an answer: it ends the write, and the value is
    // not sent again.
    QCOMPARE(_sets(QStringLiteral("LOCKED")).size(), 1);
}

void ParameterManagerSimTest::outOfRangeNeverSent()
{
    Vehicle *vehicle = _connect({});
    QVERIFY(vehicle);
    ParameterManager *manager = vehicle->parameterManager();
    Fact *cells = manager->getParameter(-1, QStringLiteral("BAT_CELLS"));
    // 300 lies above the limit of 255, so the fact keeps its 4 and the user gets a message with
    // the range.
    cells->setRawValue(300);
    QCOMPARE(cells->rawValue(), QVariant(4));
    QCOMPARE(_app()->appMessages().last().second,
             QStringLiteral("Parameter BAT_CELLS was not written: Value must be within 0 and 255"));
    // A valid write after it: the only PARAM_SET on the wire.
    manager->getParameter(-1, QStringLiteral("RTL_ALT_M"))->setRawValue(40);
    // The valid write also marks a point in the stream. Once it has arrived, an earlier message
    // for BAT_CELLS would be in the record too, so a count of one shows that 300 was not sent.
    QVERIFY(_sim->waitForMessage(QStringLiteral("PARAM_SET"), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->pendingWrites(), 10000);
    QCOMPARE(_sim->received(QStringLiteral("PARAM_SET")).size(), 1);
    QCOMPARE(_sim->received(QStringLiteral("PARAM_SET")).first().text(QStringLiteral("param_id")), QStringLiteral("RTL_ALT_M"));
}

void ParameterManagerSimTest::cacheHitWithoutReads_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("again");
    QTest::addColumn<int>("names");
    QTest::addColumn<QList<int>>("components");
    // 40 generated parameters and the six named ones make 46. Both runs use the same options, so
    // the hash matches on the second.
    QTest::newRow("one component") << QStringList{"--param-table", "40"} << QStringList{"--param-table", "40"} << 46
                                   << QList<int>{1};
    // A bridge as component 240, listed ahead of the vehicle's own parameters, matches its cache; the vehicle's
    // own list has changed and comes in full, in slow bursts that the cache's answer for 240 does not end.
    const QString bridge = QStringLiteral(R"([{"name":"B_ONE","type":"INT32","value":1,"component":240},)"
                                          R"({"name":"B_TWO","type":"INT32","value":2,"component":240}])");
    // With "--params" given, the six named parameters are not added, and the count for the default
    // component leaves out the bridge's two. That makes 41 names for a table of 41.
    QTest::newRow("one of two components")
        << QStringList{"--params", bridge, "--param-table", "40"}
        << QStringList{"--params", bridge, "--param-table", "41", "--param-burst", "5", "--param-interval", "20"} << 41
        << QList<int>{1, 240};
}

void ParameterManagerSimTest::cacheHitWithoutReads()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, again);
    QFETCH(int, names);
    QFETCH(QList<int>, components);
    QVERIFY(_connect(first));
    for (int component : components) {
        // The cache files may appear after the parameters are ready. Closing the vehicle before
        // each one exists could leave the second run without a cache to match.
        QTRY_VERIFY(QFile::exists(ParameterManager::parameterCacheFile(1, component)));
    }
    _disconnect();

    // The same vehicle again: a component whose hash matches takes its set from the cache; nothing is read again.
    Vehicle *vehicle = _connect(again);
    QVERIFY(vehicle);
    QCOMPARE(vehicle->parameterManager()->parameterNames(-1).size(), names);
    // Index 39 is the last one that both table sizes share, so this value is there whether it came
    // from the cache or from the new list.
    QCOMPARE(vehicle->parameterManager()->getParameter(-1, QStringLiteral("GEN_0039"))->rawValue(), QVariant(39.25f));
    QVERIFY(_sim->received(QStringLiteral("PARAM_REQUEST_READ")).isEmpty());
    // One _HASH_CHECK write is sent per component taken from its cache. In the second row that is
    // the bridge alone, so both rows expect one.
    QTRY_COMPARE(_sets(QStringLiteral("_HASH_CHECK")).size(), 1);
    QCOMPARE(int(_sets(QStringLiteral("_HASH_CHECK")).first().number(QStringLiteral("param_type"))), 5);
}

void ParameterManagerSimTest::arduPilotPackedFileOverFtp()
{
    // The vehicle's file system holds the packed file: every value comes from it, with no list request.
    QTemporaryDir root;
    // "@PARAM" is made as a plain directory under the served root, so that the path the station
    // asks for leads to a real file.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("@PARAM")));
    QFile file(root.filePath(QStringLiteral("@PARAM/param.pck")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The third entry shares its first three characters with the name before it: "LOG" from
    // LOG_BITMASK and "_SPEED" give LOG_SPEED. The values are little-endian, in two bytes for -2
    // and four for the others.
    file.write(packedFile(0x671B, 3, 3,
                          {{2, 0, "ARMING_CHECK", le(-2, 2), {}},
                           {3, 0, "LOG_BITMASK", le(176126, 4), {}},
                           {4, 3, "_SPEED", leFloat(2.5f), {}}}));
    // Closing flushes the buffered bytes, so the simulator finds the whole file when it starts.
    file.close();
    Vehicle *vehicle = _connect({"--autopilot", "ardupilot", "--param-encoding", "bytewise", "--ftp-root", root.path()});
    QVERIFY(vehicle);
    ParameterManager *manager = vehicle->parameterManager();
    QCOMPARE(manager->getParameter(-1, QStringLiteral("ARMING_CHECK"))->rawValue().toInt(), -2);
    QCOMPARE(manager->getParameter(-1, QStringLiteral("LOG_BITMASK"))->rawValue().toInt(), 176126);
    QCOMPARE(manager->getParameter(-1, QStringLiteral("LOG_SPEED"))->rawValue().toFloat(), 2.5f);
    // File transfer messages with no list request show which way the values came; the values alone
    // could not tell the two ways apart.
    QVERIFY(!_sim->received(QStringLiteral("FILE_TRANSFER_PROTOCOL")).isEmpty());
    QVERIFY(_sim->received(QStringLiteral("PARAM_REQUEST_LIST")).isEmpty());
}

void ParameterManagerSimTest::arduPilotWithoutPackedFileUsesList()
{
    // "File Not Found" from the vehicle: the list request loads it at once.
    Vehicle *vehicle = _connect({"--autopilot", "ardupilot"});
    QVERIFY(vehicle);
    QCOMPARE(vehicle->parameterManager()->getParameter(-1, QStringLiteral("FAILSAFE_ACT"))->rawValue(), QVariant(-1));
    // The file transfer was tried first, and its failure led to a single list request.
    QVERIFY(!_sim->received(QStringLiteral("FILE_TRANSFER_PROTOCOL")).isEmpty());
    QCOMPARE(_sim->received(QStringLiteral("PARAM_REQUEST_LIST")).size(), 1);
}

void ParameterManagerSimTest::wideTypeReadOnly()
{
    const QJsonArray params{QJsonObject{{"name", "BIG_COUNTER"}, {"type", "INT64"}, {"value", -12}},
                            QJsonObject{{"name", "PLAIN"}, {"type", "INT32"}, {"value", 3}}};
    Vehicle *vehicle = _connect({"--params", _paramsJson(params), "--no-param-hash"});
    QVERIFY(vehicle);
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("BIG_COUNTER"));
    // A 64-bit integer does not fit the four bytes of a parameter value, so the fact shows the
    // value but takes no change.
    QCOMPARE(fact->type(), FactMetaData::valueTypeInt64);
    QCOMPARE(fact->rawValue(), QVariant(qlonglong(-12)));
    QVERIFY(fact->readOnly());
    fact->setRawValue(5);
    QCOMPARE(fact->rawValue(), QVariant(qlonglong(-12)));
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("PLAIN"))->setRawValue(4);
    QVERIFY(_sim->waitForMessage(QStringLiteral("PARAM_SET"), 10000));
    // PLAIN is written after the refused change to BIG_COUNTER. When it is the only write in the
    // record, the refused one did not go out.
    QCOMPARE(_sim->received(QStringLiteral("PARAM_SET")).size(), 1);
    QCOMPARE(_sim->received(QStringLiteral("PARAM_SET")).first().text(QStringLiteral("param_id")), QStringLiteral("PLAIN"));
}

ZVT_VEHICLE_TEST_MAIN(ParameterManagerSimTest)

#include "ParameterManagerSimTest.moc"
