// The parameter store against a vehicle side of the test: PARAM_VALUE messages are handed in as the vehicle
// would, and every message the store sends is packed and read back. Real files for the cache, the packed file
// and the parameter files.
#include "Fact.h"
#include "FactPanelController.h"
#include "MAVLinkLib.h"
#include "PackedParamFile.h"
#include "ParameterLink.h"
#include "ParameterManager.h"
#include "Zvt.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>

namespace {

// The vehicle side: fixed identity, every sent message kept.
class TestLink : public ParameterLink
{
public:
    Vehicle *vehicle() const override { return nullptr; }
    int vehicleId() const override { return id; }
    int defaultComponentId() const override { return defaultComponent; }
    int ownComponentId() const override { return 1; }
    int firmwareType() const override { return autopilot; }
    QString firmwareTypeString() const override { return QStringLiteral("PX4 Pro"); }
    QString vehicleTypeString() const override { return QStringLiteral("Multi-Rotor"); }
    // Setting offlineFile is what turns this link into the offline-editing vehicle. It has to be
    // set before the ParameterManager is constructed, because tabFileRoundTrip() expects the file
    // to be loaded as soon as the constructor returns.
    bool isOfflineEditingVehicle() const override { return !offlineFile.isEmpty(); }
    QString offlineParameterFile() const override { return offlineFile; }
    bool hasPrimaryLink() const override { return true; }
    // Runs the store's pack function at once, as system 255 and component 190 on channel 0, and
    // keeps the finished message in place of sending it. Tests can then decode exactly what would
    // have gone out. It reports success in every case, so a failing link is not covered here.
    bool sendMessage(const PackFunction &pack) override
    {
        mavlink_message_t message;
        mavlink_status_t status{};
        Q_UNUSED(status)
        pack(255, 190, 0, &message);
        sent.append(message);
        return true;
    }
    void sendCommand(int, int command, bool, float, float, float, float, double, double, float) override
    {
        commands.append(command);
    }
    bool fileTransferAvailable() const override { return ftpAvailable; }
    // Stands in for a file transfer. The request is noted at once, but the result comes from a
    // zero timer, so a test has to run the event loop before complete() is called. On success
    // complete() gets the local path and an empty error; on failure it gets an empty path and the
    // error text.
    bool downloadFile(uint8_t, const QString &remotePath, const QString &localDir, const QString &fileName,
                      QObject *context, const ProgressFunction &, const CompleteFunction &complete) override
    {
        downloads.append(remotePath);
        const QString path = localDir + QLatin1Char('/') + fileName;
        // Copied now because the lambda runs later: it delivers what was set when the download was
        // asked for, and it does not need the link to be alive by then.
        const QByteArray bytes = ftpFile;
        const QString error = ftpError;
        // With context as the receiver, Qt drops the call if that object is destroyed before the
        // timer fires, so complete() is not run for a requester that is gone.
        QTimer::singleShot(0, context, [complete, path, bytes, error]() {
            if (error.isEmpty()) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(bytes);
                }
            }
            complete(error.isEmpty() ? path : QString(), error);
        });
        return true;
    }

    // Returns copies of the kept messages with this id, in the order they were sent. The tests
    // rely on that order when they compare the sequence of requested indices.
    QList<mavlink_message_t> sentOf(uint32_t msgid) const
    {
        QList<mavlink_message_t> result;
        for (const mavlink_message_t &m : sent) {
            if (m.msgid == msgid) {
                result.append(m);
            }
        }
        return result;
    }

    int id = 1;
    int defaultComponent = 1;
    int autopilot = MAV_AUTOPILOT_PX4;
    QString offlineFile;
    bool ftpAvailable = false;
    QByteArray ftpFile;
    QString ftpError;
    // Grows until a test clears it. Tests that count messages after a load call sent.clear()
    // first, since the list request of refreshAllParameters() is in here too.
    QList<mavlink_message_t> sent;
    QList<int> commands;
    QStringList downloads;
};

// One row of a test table. The parameter's index and the total count are not stored: feed() takes
// them from the position in the list and the size of the list.
struct Param
{
    QString name;
    int type;
    QVariant value;
};

// Gives the float that carries the value's bytes on the wire. For integer types it is not the
// number itself: the UINT8 value 4 becomes the bytes 04 00 00 00, which read as a float would be a
// tiny number. It goes through the store's own encoder, and encode() checks that one against bytes
// written out by hand.
float bitsOf(int type, const QVariant &value)
{
    float f = 0;
    QString error;
    if (!ParameterManager::encodeParamValue(ParameterManager::mavTypeToFactType(type), value, f, error)) {
        // Wide types on the wire: their low four bytes.
        const quint32 bits = quint32(value.toLongLong());
        std::memcpy(&f, &bits, 4);
    }
    return f;
}

// Builds the message a vehicle with system id 1 would send. Count and index are cut to 16 bits, so
// 65535 is the highest index and the one the tests use for a value sent outside a list.
mavlink_message_t paramValue(const QString &name, int type, const QVariant &value, int count, int index, int compid = 1)
{
    mavlink_message_t message;
    QByteArray id = name.toLatin1().left(16);
    // The message field takes 16 bytes whatever the length of the name, so short names are filled
    // up with zeros: "BAT_CELLS" gets eight of them. A name of 16 characters fills the field and
    // leaves no terminator inside it, which mixedStore() covers with EXACTLY_16_CHARS.
    id.append(QByteArray(17 - id.size(), '\0'));
    mavlink_msg_param_value_pack(1, uint8_t(compid), &message, id.constData(), bitsOf(type, value), uint8_t(type),
                                 uint16_t(count), uint16_t(index));
    return message;
}

// Plays a complete answer to a list request for one component: each entry carries the list size as
// the count and its position as the index. After the last entry the component has no gaps, so the
// store can become ready inside this call without an event loop.
void feed(ParameterManager &manager, const QList<Param> &params, int compid = 1)
{
    for (int i = 0; i < params.size(); ++i) {
        manager.mavlinkMessageReceived(paramValue(params[i].name, params[i].type, params[i].value, int(params.size()), i, compid));
    }
}

// Returns the value field of a PARAM_SET as raw bytes, so that integer values can be compared
// without being read as floats. The whole decoded message is handed out as well when a target is
// given.
QByteArray setBytes(const mavlink_message_t &message, mavlink_param_set_t *decoded = nullptr)
{
    mavlink_param_set_t set;
    mavlink_msg_param_set_decode(&message, &set);
    if (decoded) {
        *decoded = set;
    }
    return QByteArray(reinterpret_cast<const char *>(&set.param_value), 4);
}

// Several tests repeat positions from this table by hand, such as count 6 with index 4 for
// RTL_ALT_M and index 0 for BAT_CELLS, or index 6 of 7 for a parameter added afterwards. Adding or
// moving entries means changing those numbers too.
const QList<Param> kTable = {
    {QStringLiteral("BAT_CELLS"), MAV_PARAM_TYPE_UINT8, 4},
    {QStringLiteral("FAILSAFE_ACT"), MAV_PARAM_TYPE_INT32, -1},
    {QStringLiteral("LOG_MASK"), MAV_PARAM_TYPE_UINT32, 65535u},
    {QStringLiteral("NAV_SPEED"), MAV_PARAM_TYPE_REAL32, 5.5f},
    {QStringLiteral("RTL_ALT_M"), MAV_PARAM_TYPE_INT16, 30},
    {QStringLiteral("TRIM_OFFSET"), MAV_PARAM_TYPE_INT8, -3},
};

// A good file of four records: prefix sharing, padding between and after, a skipped default value.
QByteArray goodPackedFile()
{
    // The second record takes 7 characters from the name before it: "ARMING_" + "MIS" is
    // ARMING_MIS. The fourth takes 3 from LOG_BITMASK and becomes LOG_SPEED. LOG_BITMASK also
    // carries a default of 1 after its value of 176126, which a reader has to step over to find
    // the next record.
    return packedFile(0x671B, 4, 4,
                      {{2, 0, "ARMING_CHECK", le(-2, 2), {}},
                       {1, 7, "MIS", le(-5, 1), {}, 3},
                       {3, 0, "LOG_BITMASK", le(176126, 4), le(1, 4)},
                       {4, 3, "_SPEED", leFloat(2.5f), {}, 1}},
                      5);
}

// The result is null unless the application object is a ZvtTestApplication, which is why main()
// creates one itself. The tests use the pointer without checking it.
ZvtTestApplication *testApp()
{
    return qobject_cast<ZvtTestApplication *>(qApp);
}

} // namespace

// QtTest runs the private slots in the order they are declared and feeds each one from the slot of
// the same name ending in _data, if there is one. _loaded() is declared outside the slots section
// so that it is not run as a test.
class ParameterManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void typeMapping_data();
    void typeMapping();
    void encode_data();
    void encode();
    void decode_data();
    void decode();

    void listLoadCompletes();
    void twoComponentsAndDuplicates();
    void missingReadInRefilledBatches();
    void retriesWhileVehicleAnswers_data();
    void retriesWhileVehicleAnswers();
    void writeSentAndEchoed();
    void writeRejectedEchoShowsVehicleValue();
    void outOfRangeRefused_data();
    void outOfRangeRefused();
    void wideTypesReadOnly_data();
    void wideTypesReadOnly();
    void placeholderAndMissingReport();

    void cacheWrittenThenHit();
    void cacheMismatchLoadsByList();

    void packedFileParse_data();
    void packedFileParse();
    void packedFileOverFtp_data();
    void packedFileOverFtp();

    void tabFileRoundTrip();
    void commaFormFullPrecision();

    void panelControllerReportsMissing();
    void panelControllerWaitsForMissing();

private:
    std::unique_ptr<ParameterManager> _loaded(TestLink *&link, int autopilot = MAV_AUTOPILOT_PX4);
};

// Runs before each test and each data row. Messages and reports kept by the application object
// would otherwise add up across tests, and a cache file left by an earlier test would break the
// check in cacheWrittenThenHit() that no file exists yet.
void ParameterManagerTest::init()
{
    testApp()->clearAppMessages();
    testApp()->clearMissingParameters();
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
}

// Returns a store that has finished loading kTable for component 1. The caller owns the store and
// gets the link through the reference, to look at what was sent. The messages of the load are
// still in link->sent.
std::unique_ptr<ParameterManager> ParameterManagerTest::_loaded(TestLink *&link, int autopilot)
{
    link = new TestLink;
    link->autopilot = autopilot;
    auto manager = std::make_unique<ParameterManager>(link, nullptr);
    manager->refreshAllParameters(0);
    feed(*manager, kTable);
    return manager;
}

// The MAVLink side is written as plain numbers from 1 to 10, so the table pins the values used on
// the wire and not just the names. The test maps each pair in both directions, which shows that no
// two types collapse into one.
void ParameterManagerTest::typeMapping_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<int>("factType");
    QTest::newRow("UINT8") << 1 << int(FactMetaData::valueTypeUint8);
    QTest::newRow("INT8") << 2 << int(FactMetaData::valueTypeInt8);
    QTest::newRow("UINT16") << 3 << int(FactMetaData::valueTypeUint16);
    QTest::newRow("INT16") << 4 << int(FactMetaData::valueTypeInt16);
    QTest::newRow("UINT32") << 5 << int(FactMetaData::valueTypeUint32);
    QTest::newRow("INT32") << 6 << int(FactMetaData::valueTypeInt32);
    QTest::newRow("UINT64") << 7 << int(FactMetaData::valueTypeUint64);
    QTest::newRow("INT64") << 8 << int(FactMetaData::valueTypeInt64);
    QTest::newRow("REAL32") << 9 << int(FactMetaData::valueTypeFloat);
    QTest::newRow("REAL64") << 10 << int(FactMetaData::valueTypeDouble);
}

void ParameterManagerTest::typeMapping()
{
    QFETCH(int, mavType);
    QFETCH(int, factType);
    QCOMPARE(int(ParameterManager::mavTypeToFactType(mavType)), factType);
    QCOMPARE(ParameterManager::factTypeToMavType(FactMetaData::ValueType_t(factType)), mavType);
}

void ParameterManagerTest::encode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    // The expected bytes are little-endian with the value first and zeros behind it: -2 as int16
    // is 0xfffe, so fe ff 00 00. The explicit length of 4 is needed because the literals contain
    // zero bytes.
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("uint8 255") << int(FactMetaData::valueTypeUint8) << QVariant(255) << QByteArray("\xff\0\0\0", 4) << QString();
    QTest::newRow("uint8 300") << int(FactMetaData::valueTypeUint8) << QVariant(300) << QByteArray()
                               << QStringLiteral("Value must be within 0 and 255");
    QTest::newRow("uint8 -1") << int(FactMetaData::valueTypeUint8) << QVariant(-1) << QByteArray()
                              << QStringLiteral("Value must be within 0 and 255");
    QTest::newRow("int8 -128") << int(FactMetaData::valueTypeInt8) << QVariant(-128) << QByteArray("\x80\0\0\0", 4) << QString();
    QTest::newRow("int8 128") << int(FactMetaData::valueTypeInt8) << QVariant(128) << QByteArray()
                              << QStringLiteral("Value must be within -128 and 127");
    QTest::newRow("int16 -2") << int(FactMetaData::valueTypeInt16) << QVariant(-2) << QByteArray("\xfe\xff\0\0", 4) << QString();
    QTest::newRow("uint16 65535") << int(FactMetaData::valueTypeUint16) << QVariant(65535) << QByteArray("\xff\xff\0\0", 4) << QString();
    QTest::newRow("uint16 70000") << int(FactMetaData::valueTypeUint16) << QVariant(70000) << QByteArray()
                                  << QStringLiteral("Value must be within 0 and 65535");
    QTest::newRow("uint32 max") << int(FactMetaData::valueTypeUint32) << QVariant(4294967295u) << QByteArray("\xff\xff\xff\xff", 4) << QString();
    QTest::newRow("int32 -1") << int(FactMetaData::valueTypeInt32) << QVariant(-1) << QByteArray("\xff\xff\xff\xff", 4) << QString();
    // Text that is no number gets its own message and not the range message.
    QTest::newRow("int32 text") << int(FactMetaData::valueTypeInt32) << QVariant(QStringLiteral("abc")) << QByteArray()
                                << QStringLiteral("Invalid number");
    QTest::newRow("float 0.2") << int(FactMetaData::valueTypeFloat) << QVariant(0.2f) << leFloat(0.2f) << QString();
    // The value 5 would fit in four bytes; the refusal depends on the type alone.
    // wideTypesReadOnly() shows the same through a Fact.
    QTest::newRow("int64") << int(FactMetaData::valueTypeInt64) << QVariant(qlonglong(5)) << QByteArray()
                           << QStringLiteral("a valueTypeInt64 value does not fit in the four bytes of the parameter protocol");
    QTest::newRow("uint64") << int(FactMetaData::valueTypeUint64) << QVariant(qulonglong(5)) << QByteArray()
                            << QStringLiteral("a valueTypeUint64 value does not fit in the four bytes of the parameter protocol");
    QTest::newRow("double") << int(FactMetaData::valueTypeDouble) << QVariant(0.5) << QByteArray()
                            << QStringLiteral("a valueTypeDouble value does not fit in the four bytes of the parameter protocol");
}

void ParameterManagerTest::encode()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    float f = 0;
    QString errorString;
    const bool ok = ParameterManager::encodeParamValue(FactMetaData::ValueType_t(type), value, f, errorString);
    QCOMPARE(ok, !bytes.isEmpty());
    QCOMPARE(errorString, error);
    if (ok) {
        // Compared as bytes because many integer patterns are not usable floats: ff ff ff ff is a
        // NaN, and a NaN does not even equal itself.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&f), 4), bytes);
    }
}

void ParameterManagerTest::decode_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("value");
    // Only the low byte counts for an 8-bit type, so the other three hold arbitrary values here
    // and must not change the result of 255.
    QTest::newRow("UINT8") << 1 << QByteArray("\xff\x12\x34\x56", 4) << QVariant(255);
    QTest::newRow("INT8") << 2 << QByteArray("\xfd\0\0\0", 4) << QVariant(-3);
    QTest::newRow("UINT16") << 3 << QByteArray("\xff\xff\x01\x00", 4) << QVariant(65535);
    QTest::newRow("INT16") << 4 << QByteArray("\xfe\xff\0\0", 4) << QVariant(-2);
    QTest::newRow("UINT32") << 5 << QByteArray("\xff\xff\xff\xff", 4) << QVariant(4294967295u);
    QTest::newRow("INT32") << 6 << QByteArray("\xff\xff\xff\xff", 4) << QVariant(-1);
    QTest::newRow("REAL32") << 9 << leFloat(5.5f) << QVariant(5.5f);
    // A wide type arrives as its low four bytes and is widened by its own sign rule: the same ff
    // ff ff ff becomes -1 for INT64 and 4294967295 for UINT64.
    QTest::newRow("INT64 widened") << 8 << QByteArray("\xff\xff\xff\xff", 4) << QVariant(qlonglong(-1));
    QTest::newRow("UINT64 widened") << 7 << QByteArray("\xff\xff\xff\xff", 4) << QVariant(qulonglong(4294967295u));
    // An unknown type number gives an invalid QVariant and not a zero, so a caller can tell it
    // from a real value.
    QTest::newRow("unknown") << 42 << QByteArray("\1\0\0\0", 4) << QVariant();
}

void ParameterManagerTest::decode()
{
    QFETCH(int, mavType);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, value);
    float f;
    std::memcpy(&f, bytes.constData(), 4);
    const QVariant decoded = ParameterManager::decodeParamValue(mavType, f);
    // QVariant compares numbers across types, so an int 255 equals an unsigned 255. The type is
    // checked first because the comparison of the values would let a wrong one through.
    QCOMPARE(decoded.metaType(), value.metaType());
    QCOMPARE(decoded, value);
}

// Follows one plain load from the list request to the ready signal. The six values come in order
// with none missing, so the store has to finish on the last one without sending a single read
// request.
void ParameterManagerTest::listLoadCompletes()
{
    auto *link = new TestLink;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    QSignalSpy missing(&manager, &ParameterManager::missingParametersChanged);
    manager.refreshAllParameters(0);
    QCOMPARE(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).size(), 1);

    // Values streamed before the list is answered are dropped.
    manager.mavlinkMessageReceived(paramValue(QStringLiteral("STREAMED"), MAV_PARAM_TYPE_INT32, 1, 6, 65535));
    QVERIFY(!manager.parameterExists(-1, QStringLiteral("STREAMED")));

    feed(manager, kTable);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(missing.count(), 1);
    QCOMPARE(missing.first().first().toBool(), false);
    QVERIFY(manager.parametersReady());
    // Six names and not seven: the value streamed before the list must not have been stored.
    QCOMPARE(manager.parameterNames(-1).size(), kTable.size());
    QCOMPARE(manager.getParameter(-1, QStringLiteral("TRIM_OFFSET"))->rawValue(), QVariant(-3));
    QCOMPARE(manager.getParameter(-1, QStringLiteral("LOG_MASK"))->rawValue(), QVariant(65535u));
    QCOMPARE(manager.getParameter(-1, QStringLiteral("NAV_SPEED"))->type(), FactMetaData::valueTypeFloat);
    // The progress goes back to 0 when a load is done, so a value of 0 does not mean that nothing
    // has been loaded.
    QCOMPARE(manager.loadProgress(), 0.0);
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ).isEmpty());

    // The same value after the load is processed: index 65535 while no list request waits.
    manager.mavlinkMessageReceived(paramValue(QStringLiteral("STREAMED"), MAV_PARAM_TYPE_INT32, 1, 6, 65535));
    QVERIFY(manager.parameterExists(-1, QStringLiteral("STREAMED")));
}

void ParameterManagerTest::twoComponentsAndDuplicates()
{
    auto *link = new TestLink;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    manager.refreshAllParameters(0);
    const QList<Param> camera = {{QStringLiteral("CAM_MODE"), MAV_PARAM_TYPE_UINT8, 2},
                                 {QStringLiteral("CAM_ZOOM"), MAV_PARAM_TYPE_REAL32, 1.5f}};
    // Component 100 makes itself known with index 0 of 2 before component 1 sends anything. From
    // then on the store has to wait for both, so the complete table of component 1 is not enough.
    manager.mavlinkMessageReceived(paramValue(camera[0].name, camera[0].type, camera[0].value, 2, 0, 100));
    feed(manager, kTable);
    QCOMPARE(ready.count(), 0); // component 100 still waits for index 1
    // The same index again. It must not add a second CAM_MODE, and the two names checked at the
    // end show that it did not.
    manager.mavlinkMessageReceived(paramValue(camera[0].name, camera[0].type, camera[0].value, 2, 0, 100));
    manager.mavlinkMessageReceived(paramValue(camera[1].name, camera[1].type, camera[1].value, 2, 1, 100));
    QCOMPARE(ready.count(), 1);
    QVERIFY(manager.otherComponentIdFactContains());
    QCOMPARE(manager.parameterNames(100), QStringList({"CAM_MODE", "CAM_ZOOM"}));
}

void ParameterManagerTest::missingReadInRefilledBatches()
{
    // A short time-out for this store only: the first re-read batch follows it. Everything after it is handed in
    // without running the event loop, so no further time-out can send anything.
    const double factor = ZvtTimerScale::factor();
    ZvtTimerScale::setFactor(0.01);
    // The factor is global, and a failing QVERIFY or QCOMPARE returns from the function early. The
    // guard puts the old factor back on each way out, so later tests do not run with shortened
    // time-outs.
    const auto restore = qScopeGuard([factor]() { ZvtTimerScale::setFactor(factor); });
    auto *link = new TestLink;
    link->autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    manager.refreshAllParameters(0);

    // Only index 0 of 30 comes with the list: 29 are missing, more than one batch of 11 holds.
    const int count = 30;
    const int batch = 11;
    const auto name = [](int index) { return QStringLiteral("P%1").arg(index); };
    manager.mavlinkMessageReceived(paramValue(name(0), MAV_PARAM_TYPE_INT32, 0, count, 0));
    // Lists the index of each read request sent so far, repeats included, in the order of sending.
    const auto requested = [link]() {
        QList<int> indices;
        for (const mavlink_message_t &m : link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ)) {
            mavlink_param_request_read_t read;
            mavlink_msg_param_request_read_decode(&m, &read);
            indices.append(read.param_index);
        }
        return indices;
    };
    // The time-out may have come more than once before the loop stopped: each time for the same first batch.
    QTRY_VERIFY_WITH_TIMEOUT(requested().size() >= batch, ZvtTest::scaledMs(5000));
    // Starts from what was really sent, since the number of repeated batches depends on timing.
    // The loop below then checks that the list is 1 to 11, over and over: at i = 11 the expected
    // index is 1 + 11 % 11 = 1 again.
    QList<int> expected = requested();
    QCOMPARE(expected.size() % batch, 0);
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(expected.at(i), 1 + i % batch);
    }

    // Each value that comes in makes room for the next missing index, asked for at once.
    for (int index = 1; index < count; ++index) {
        manager.mavlinkMessageReceived(paramValue(name(index), MAV_PARAM_TYPE_INT32, index, count, index));
        // Keeps 11 requests open while there are enough missing indices: the value for index 1
        // brings the request for 12, and the value for 18 brings the last one, for 29. From index
        // 19 on the expected list stays as it is, so a needless extra request would fail the
        // comparison.
        if (index + batch < count) {
            expected.append(index + batch);
        }
        QCOMPARE(requested(), expected);
    }
    QCOMPARE(ready.count(), 1);
    QVERIFY(!manager.missingParameters());
    QCOMPARE(manager.parameterNames(1).size(), count);
}

void ParameterManagerTest::retriesWhileVehicleAnswers_data()
{
    QTest::addColumn<bool>("answering");
    QTest::newRow("one value a period") << true;
    QTest::newRow("silent") << false;
}

void ParameterManagerTest::retriesWhileVehicleAnswers()
{
    // The test ends each waiting period itself (the store's time-out slot) and runs no event loop, so the store's
    // own timer never runs out in between. A vehicle that answers one re-requested value a period, slower than
    // the time-out, keeps the rest asked for until all have come; one that falls silent has each missing index
    // asked for five times, then given up.
    QFETCH(bool, answering);
    auto *link = new TestLink;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    manager.refreshAllParameters(0);
    // Index 0 of 12 comes with the list: 1 to 11 are one batch.
    const int count = 12;
    const auto name = [](int index) { return QStringLiteral("P%1").arg(index); };
    manager.mavlinkMessageReceived(paramValue(name(0), MAV_PARAM_TYPE_INT32, 0, count, 0));
    // Counts how often one index was asked for, over the whole test.
    const auto readsOf = [link](int index) {
        int reads = 0;
        for (const mavlink_message_t &m : link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ)) {
            reads += mavlink_msg_param_request_read_get_param_index(&m) == index ? 1 : 0;
        }
        return reads;
    };
    // Answered from the highest index down, index 11 last.
    QList<int> unanswered{11};
    for (int index = 1; index < count - 1; ++index) {
        unanswered.append(index);
    }
    // The bound of 20 periods ends the loop if the store never becomes ready; the check on ready
    // below then fails and the test does not hang. Eleven answers, one a period, fit well within
    // it.
    for (int period = 0; period < 20 && ready.isEmpty(); ++period) {
        // Called by name, which works while _waitingParamTimeout is known to the meta-object. If
        // it is renamed or is no longer a slot or invokable method, invokeMethod() returns false
        // and the test stops here.
        QVERIFY(QMetaObject::invokeMethod(&manager, "_waitingParamTimeout"));
        if (answering && !unanswered.isEmpty()) {
            const int index = unanswered.takeLast();
            manager.mavlinkMessageReceived(paramValue(name(index), MAV_PARAM_TYPE_INT32, index, count, index));
        }
    }
    QCOMPARE(ready.count(), 1);
    QCOMPARE(manager.missingParameters(), !answering);
    // Becoming ready does not mean complete: a silent vehicle leaves a store that is ready with
    // only P0 in it and reports the rest as missing.
    QCOMPARE(manager.parameterNames(1).size(), answering ? count : 1);
    if (!answering) {
        for (int index = 1; index < count; ++index) {
            QCOMPARE(readsOf(index), 5);
        }
    }
}

void ParameterManagerTest::writeSentAndEchoed()
{
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    // Drops the list request of the load, so that only the write is counted below.
    link->sent.clear();
    QSignalSpy pending(manager.get(), &ParameterManager::pendingWritesChanged);

    Fact *fact = manager->getParameter(-1, QStringLiteral("RTL_ALT_M"));
    fact->setRawValue(-2);
    QCOMPARE(link->sentOf(MAVLINK_MSG_ID_PARAM_SET).size(), 1);
    mavlink_param_set_t set;
    // setBytes() also fills set, so this comparison has to come before the ones that read the
    // type, target and name from it.
    QCOMPARE(setBytes(link->sentOf(MAVLINK_MSG_ID_PARAM_SET).first(), &set), QByteArray("\xfe\xff\0\0", 4));
    QCOMPARE(int(set.param_type), int(MAV_PARAM_TYPE_INT16));
    QCOMPARE(int(set.target_system), 1);
    QCOMPARE(int(set.target_component), 1);
    // All 16 bytes are compared: nine characters of the name and seven zeros. Leftover bytes after
    // the name would show up here.
    QCOMPARE(QByteArray(set.param_id, 16), QByteArray("RTL_ALT_M\0\0\0\0\0\0\0", 16));
    QVERIFY(manager->pendingWrites());
    QVERIFY(fact->writePending());
    QCOMPARE(pending.count(), 1);

    // A second write before the echo: one waiting entry.
    fact->setRawValue(-3);
    QCOMPARE(link->sentOf(MAVLINK_MSG_ID_PARAM_SET).size(), 2);

    // One echo settles both writes, as the second took the place of the first in the waiting list.
    // Count 6 and index 4 are the ones this parameter has in kTable.
    manager->mavlinkMessageReceived(paramValue(QStringLiteral("RTL_ALT_M"), MAV_PARAM_TYPE_INT16, -3, 6, 4));
    QVERIFY(!manager->pendingWrites());
    QVERIFY(!fact->writePending());
    QCOMPARE(pending.last().first().toBool(), false);
    QCOMPARE(fact->rawValue(), QVariant(-3));
}

// An echo ends the waiting write whatever value it carries. The fact was set to 6 here, but the
// vehicle answers with 4, and the vehicle's value is what the fact shows afterwards.
void ParameterManagerTest::writeRejectedEchoShowsVehicleValue()
{
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    Fact *fact = manager->getParameter(-1, QStringLiteral("BAT_CELLS"));
    fact->setRawValue(6);
    QVERIFY(manager->pendingWrites());
    // The vehicle keeps its value and echoes it.
    manager->mavlinkMessageReceived(paramValue(QStringLiteral("BAT_CELLS"), MAV_PARAM_TYPE_UINT8, 4, 6, 0));
    QVERIFY(!manager->pendingWrites());
    QCOMPARE(fact->rawValue(), QVariant(4));
}

void ParameterManagerTest::outOfRangeRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // The value from kTable that the fact has to show again after the refused write.
    QTest::addColumn<QVariant>("kept");
    QTest::addColumn<QString>("range");
    QTest::newRow("uint8 300") << QStringLiteral("BAT_CELLS") << QVariant(300) << QVariant(4) << QStringLiteral("Value must be within 0 and 255");
    QTest::newRow("int8 -129") << QStringLiteral("TRIM_OFFSET") << QVariant(-129) << QVariant(-3) << QStringLiteral("Value must be within -128 and 127");
    QTest::newRow("int16 40000") << QStringLiteral("RTL_ALT_M") << QVariant(40000) << QVariant(30) << QStringLiteral("Value must be within -32768 and 32767");
}

void ParameterManagerTest::outOfRangeRefused()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, kept);
    QFETCH(QString, range);
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    link->sent.clear();
    Fact *fact = manager->getParameter(-1, name);
    fact->setRawValue(value);
    // No message of any kind may go out, not just no PARAM_SET, which is why the whole list is
    // checked and not sentOf().
    QVERIFY(link->sent.isEmpty());
    QVERIFY(!manager->pendingWrites());
    // Setting the raw value does not stick when the write is refused: the fact returns to the
    // vehicle's value, and the user is told once, with the name and the allowed range.
    QCOMPARE(fact->rawValue(), kept);
    QVERIFY(!fact->writePending());
    QCOMPARE(testApp()->appMessages().size(), 1);
    QCOMPARE(testApp()->appMessages().first().second, QStringLiteral("Parameter %1 was not written: %2").arg(name, range));
}

void ParameterManagerTest::wideTypesReadOnly_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("UINT64") << int(MAV_PARAM_TYPE_UINT64) << QVariant(qulonglong(123456));
    QTest::newRow("INT64") << int(MAV_PARAM_TYPE_INT64) << QVariant(qlonglong(-7));
    // The value travels as a float and is widened on arrival, so it is built from a float as well.
    // 0.5 is exact in both types, which allows an exact comparison.
    QTest::newRow("REAL64") << int(MAV_PARAM_TYPE_REAL64) << QVariant(double(0.5f));
}

void ParameterManagerTest::wideTypesReadOnly()
{
    QFETCH(int, mavType);
    QFETCH(QVariant, value);
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    // Puts the value on the wire in four bytes: a REAL64 as a float, a 64-bit integer as its low
    // half. For -7 that is f9 ff ff ff, which the store has to widen back to -7.
    float bits = 0;
    if (mavType == MAV_PARAM_TYPE_REAL64) {
        bits = value.toFloat();
    } else {
        const quint32 low = quint32(value.toLongLong());
        std::memcpy(&bits, &low, 4);
    }
    mavlink_message_t message;
    // A seventh parameter, index 6 of 7, that arrives after the six of kTable are loaded. The
    // zeros fill the name to the 16 bytes that the pack function copies.
    mavlink_msg_param_value_pack(1, 1, &message, "WIDE_PARAM\0\0\0\0\0\0", bits, uint8_t(mavType), 7, 6);
    manager->mavlinkMessageReceived(message);
    Fact *fact = manager->getParameter(-1, QStringLiteral("WIDE_PARAM"));
    QCOMPARE(int(fact->type()), int(ParameterManager::mavTypeToFactType(mavType)));
    QCOMPARE(fact->rawValue(), value);
    QVERIFY(fact->readOnly());

    link->sent.clear();
    // 1 would fit in four bytes, so the write is refused for the type of the fact and not for the
    // value. The fact keeps what the vehicle sent.
    fact->setRawValue(1);
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    QCOMPARE(fact->rawValue(), value);
    QVERIFY(testApp()->appMessages().last().second.contains(QLatin1String("does not fit in the four bytes")));
}

void ParameterManagerTest::placeholderAndMissingReport()
{
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    Fact *placeholder = manager->getParameter(-1, QStringLiteral("NOT_THERE"));
    QVERIFY(placeholder);
    QCOMPARE(testApp()->missingParameters(), (QList<QPair<int, QString>>{{1, QStringLiteral("NOT_THERE")}}));
    link->sent.clear();
    placeholder->setRawValue(5);
    QVERIFY(link->sent.isEmpty());
    QVERIFY(!manager->parameterExists(-1, QStringLiteral("NOT_THERE")));
    QVERIFY(manager->parameterExists(-1, QStringLiteral("r.NAV_SPEED"))); // no firmware version: prefix dropped
}

namespace {

// Works out the table's checksum apart from the store. Names are sorted first, so the order in
// which parameters arrive has no effect. Each one adds its name without a terminator and then its
// value bytes, and the running CRC is passed on from call to call.
quint32 tableHash(const QList<Param> &params)
{
    QList<Param> sorted = params;
    std::sort(sorted.begin(), sorted.end(), [](const Param &a, const Param &b) { return a.name < b.name; });
    quint32 crc = 0;
    for (const Param &p : sorted) {
        const QByteArray name = p.name.toLatin1();
        crc = Zvt::crc32(reinterpret_cast<const quint8 *>(name.constData()), unsigned(name.size()), crc);
        const float bits = bitsOf(p.type, p.value);
        // Only as many bytes as the type is wide go into the sum: BAT_CELLS, a UINT8, adds nine
        // name bytes and the single byte 04. By MAVLink's numbering, types 1 and 2 have one byte,
        // 3 and 4 have two, and 5, 6 and 9 have four.
        const int width = (p.type <= 2) ? 1 : (p.type <= 4) ? 2 : 4;
        crc = Zvt::crc32(reinterpret_cast<const quint8 *>(&bits), unsigned(width), crc);
    }
    return crc;
}

mavlink_message_t hashCheck(quint32 hash)
{
    float bits;
    // The bits are copied and not converted: a numeric cast to float would round a large hash and
    // change it.
    std::memcpy(&bits, &hash, 4);
    mavlink_message_t message;
    mavlink_msg_param_value_pack(1, 1, &message, "_HASH_CHECK\0\0\0\0\0", bits, MAV_PARAM_TYPE_UINT32, 6, 65535);
    return message;
}

} // namespace

void ParameterManagerTest::cacheWrittenThenHit()
{
    const QString cacheFile = ParameterManager::parameterCacheFile(1, 1);
    QVERIFY(cacheFile.endsWith(QLatin1String("/ParamCache/1_1.v2")));
    {
        auto *link = new TestLink;
        ParameterManager manager(link, nullptr);
        manager.refreshAllParameters(0);
        manager.mavlinkMessageReceived(hashCheck(tableHash(kTable)));
        // The hash alone must not create a cache file; there are no values to store yet.
        QVERIFY(!QFile::exists(cacheFile));
        feed(manager, kTable);
        QVERIFY(manager.parametersReady());
    }
    // Checked after the first store has been destroyed, since the file has to be there for the
    // next connection.
    QVERIFY(QFile::exists(cacheFile));
    {
        QFile file(cacheFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream stream(&file);
        // The file is one QMap from name to fact type and value, in QDataStream form. Reading it
        // here fixes that layout: a change to the map's type on the writing side makes the status
        // or the values below fail.
        QMap<QString, QPair<int, QVariant>> map;
        stream >> map;
        QCOMPARE(stream.status(), QDataStream::Ok);
        QCOMPARE(map.size(), kTable.size());
        QCOMPARE(map.value(QStringLiteral("NAV_SPEED")).first, int(FactMetaData::valueTypeFloat));
        QCOMPARE(map.value(QStringLiteral("NAV_SPEED")).second, QVariant(5.5f));
        QCOMPARE(map.value(QStringLiteral("TRIM_OFFSET")).second, QVariant(-3));
    }

    // The next connection: the hash matches, everything comes from the cache without a single read.
    auto *link = new TestLink;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    manager.refreshAllParameters(0);
    // Clears what refreshAllParameters() sent, so that the checks below see just the reaction to
    // the hash.
    link->sent.clear();
    manager.mavlinkMessageReceived(hashCheck(tableHash(kTable)));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(manager.parameterNames(-1).size(), kTable.size());
    QCOMPARE(manager.getParameter(-1, QStringLiteral("LOG_MASK"))->rawValue(), QVariant(65535u));
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ).isEmpty());
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).isEmpty());
    const QList<mavlink_message_t> sets = link->sentOf(MAVLINK_MSG_ID_PARAM_SET);
    // The single PARAM_SET on a cache hit is the hash going back to the vehicle under its own
    // name, with the same four bytes. It is not a write of a parameter.
    QCOMPARE(sets.size(), 1);
    mavlink_param_set_t set;
    const QByteArray bytes = setBytes(sets.first(), &set);
    QCOMPARE(QByteArray(set.param_id, 11), QByteArray("_HASH_CHECK"));
    QCOMPARE(int(set.param_type), int(MAV_PARAM_TYPE_UINT32));
    const quint32 hash = tableHash(kTable);
    QCOMPARE(bytes, QByteArray(reinterpret_cast<const char *>(&hash), 4));
}

void ParameterManagerTest::cacheMismatchLoadsByList()
{
    {
        auto *link = new TestLink;
        ParameterManager manager(link, nullptr);
        manager.refreshAllParameters(0);
        feed(manager, kTable);
    }
    auto *link = new TestLink;
    ParameterManager manager(link, nullptr);
    manager.refreshAllParameters(0);
    // Flipping the lowest bit gives a hash that cannot match the table loaded above. The store
    // must then take over no values and send no hash back, and the normal list has to fill it.
    manager.mavlinkMessageReceived(hashCheck(tableHash(kTable) ^ 1));
    QVERIFY(manager.parameterNames(-1).isEmpty());
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    feed(manager, kTable);
    QVERIFY(manager.parametersReady());
}

void ParameterManagerTest::packedFileParse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::newRow("good, padded") << goodPackedFile() << true;
    // The second accepted magic number, and no zeros after the last record, so the reader must
    // also stop cleanly at the exact end of the file. The second name is "A_" + "B".
    QTest::newRow("good, ends after the last record")
        << packedFile(0x671C, 2, 2, {{3, 0, "A_PARAM", le(7, 4), {}}, {4, 2, "B", leFloat(1.0f), {}}}) << true;
    // A header with both counts at zero is a valid file, not an error.
    QTest::newRow("empty set") << packedFile(0x671B, 0, 0, {}) << true;
    QTest::newRow("no header") << QByteArray("\x1b\x67\x01", 3) << false;
    QTest::newRow("bad magic") << packedFile(0x1234, 1, 1, {{3, 0, "A", le(1, 4), {}}}) << false;
    QTest::newRow("total above num") << packedFile(0x671B, 5, 7, {}) << false;
    QTest::newRow("total below num") << packedFile(0x671B, 2, 1, {{3, 0, "A", le(1, 4), {}}}) << false;
    // The header promises three records and the data ends after two. The next row is the opposite
    // case, with more records than promised; both are refused.
    QTest::newRow("fewer records") << packedFile(0x671B, 3, 3, {{3, 0, "A", le(1, 4), {}}, {3, 0, "B", le(2, 4), {}}})
                                   << false;
    QTest::newRow("more records") << packedFile(0x671B, 1, 1, {{3, 0, "A", le(1, 4), {}}, {3, 0, "B", le(2, 4), {}}})
                                  << false;
    // Takes off the five trailing zeros and three of the four bytes of the last float, so the file
    // ends inside a value.
    QTest::newRow("value cut off") << goodPackedFile().left(goodPackedFile().size() - 5 - 3) << false;
    QTest::newRow("default cut off")
        << packedFile(0x671B, 1, 1, {{3, 0, "A", le(1, 4), {}}}).append(char(0x13)).append(char(0x00)).append("B").append(le(1, 4)).append(le(2, 2))
        << false;
    // The high four bits of 0x50 stand for a name of 5 + 1 = 6 characters, but only two follow.
    QTest::newRow("name cut off") << packedFile(0x671B, 1, 1, {}).append(char(0x03)).append(char(0x50)).append("AB")
                                  << false;
    // 9 shared characters and 8 new ones make 17, one more than a parameter name may have.
    QTest::newRow("lengths over 16") << packedFile(0x671B, 1, 1, {{3, 9, "ABCDEFGH", le(1, 4), {}}}) << false;
    QTest::newRow("bad ptype") << packedFile(0x671B, 1, 1, {{5, 0, "A", le(1, 4), {}}}) << false;
}

void ParameterManagerTest::packedFileParse()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("param.pck"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the buffered bytes; the store opens the same path on its own and has to find
    // the complete file.
    out.close();

    auto *link = new TestLink;
    link->autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    // The parser is called directly, without a refresh or a download, so the result depends on the
    // bytes of the file alone.
    QCOMPARE(manager._parseParamFile(path), ok);
    if (!ok) {
        // A file that fails part-way leaves nothing behind.
        QVERIFY(manager.parameterNames(1).isEmpty());
        QCOMPARE(ready.count(), 0);
        return;
    }
    if (QTest::currentDataTag() == QLatin1String("good, padded")) {
        QCOMPARE(manager.parameterNames(1), QStringList({"ARMING_CHECK", "ARMING_MIS", "LOG_BITMASK", "LOG_SPEED"}));
        QCOMPARE(manager.getParameter(1, QStringLiteral("ARMING_CHECK"))->rawValue(), QVariant(-2));
        QCOMPARE(manager.getParameter(1, QStringLiteral("ARMING_CHECK"))->type(), FactMetaData::valueTypeInt16);
        QCOMPARE(manager.getParameter(1, QStringLiteral("ARMING_MIS"))->rawValue(), QVariant(-5));
        QCOMPARE(manager.getParameter(1, QStringLiteral("ARMING_MIS"))->type(), FactMetaData::valueTypeInt8);
        // 176126 is the value of the record; a reader that mixed it up with the default after it
        // would show 1.
        QCOMPARE(manager.getParameter(1, QStringLiteral("LOG_BITMASK"))->rawValue(), QVariant(176126));
        QCOMPARE(manager.getParameter(1, QStringLiteral("LOG_SPEED"))->rawValue(), QVariant(2.5f));
        QCOMPARE(ready.count(), 1);
    }
}

void ParameterManagerTest::packedFileOverFtp_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("file") << goodPackedFile() << QString() << true;
    QTest::newRow("File Not Found") << QByteArray() << QStringLiteral("File Not Found") << false;
    // 20 bytes are the header of 6, the two lead bytes and the 12 characters of ARMING_CHECK. The
    // file ends just before the first value, so the download succeeds and the parsing fails.
    QTest::newRow("truncated file") << goodPackedFile().left(20) << QString() << false;
}

void ParameterManagerTest::packedFileOverFtp()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(bool, fromFile);
    auto *link = new TestLink;
    link->autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    link->ftpAvailable = true;
    // Set before the refresh, because downloadFile() copies the contents and the error at the
    // moment it is called.
    link->ftpFile = file;
    link->ftpError = error;
    ParameterManager manager(link, nullptr);
    QSignalSpy ready(&manager, &ParameterManager::parametersReadyChanged);
    manager.refreshAllParameters(0);
    // The refresh asks for the file first and holds the list request back. The list is the way out
    // when the download or the parsing fails.
    QCOMPARE(link->downloads, QStringList({"@PARAM/param.pck"}));
    QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).isEmpty());

    if (fromFile) {
        // The download finishes from the event loop, so the result has to be waited for.
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(manager.parameterNames(1).size(), 4);
        QVERIFY(!manager.missingParameters());
        QVERIFY(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).isEmpty());
        return;
    }
    // The list request follows at once, and the file leaves nothing behind.
    QTRY_COMPARE(link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).size(), 1);
    QCOMPARE(ready.count(), 0);
    QVERIFY(manager.parameterNames(1).isEmpty());
    // After a failed file the store loads as if there had been none: the six values of the list
    // complete it, and none of the four names in the file remain.
    feed(manager, kTable);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(manager.parameterNames(1).size(), kTable.size());
}

namespace {

// A store holding a mixed table of two components.
std::unique_ptr<ParameterManager> mixedStore()
{
    auto *link = new TestLink;
    auto manager = std::make_unique<ParameterManager>(link, nullptr);
    manager->refreshAllParameters(0);
    // The values are picked to strain the text forms: 0.2 and 1/3 have no exact binary form, TINY
    // is about the smallest normal float and HUGE is close to the largest, and MAX_U32 does not
    // fit in a signed 32-bit integer.
    const QList<Param> own = {
        {QStringLiteral("ATT_VIBE_THRESH"), MAV_PARAM_TYPE_REAL32, 0.2f},
        {QStringLiteral("BAT_N_CELLS"), MAV_PARAM_TYPE_INT32, 3},
        {QStringLiteral("CAM_FEEDBACK_PIN"), MAV_PARAM_TYPE_INT8, -1},
        {QStringLiteral("EXACTLY_16_CHARS"), MAV_PARAM_TYPE_UINT16, 65535},
        {QStringLiteral("MAX_U32"), MAV_PARAM_TYPE_UINT32, 4294967295u},
        {QStringLiteral("TINY"), MAV_PARAM_TYPE_REAL32, 1.17549435e-38f},
        {QStringLiteral("HUGE"), MAV_PARAM_TYPE_REAL32, 3.4e38f},
        {QStringLiteral("THIRD"), MAV_PARAM_TYPE_REAL32, 1.0f / 3.0f},
    };
    feed(*manager, own);
    // These arrive once all eight values of component 1 are in, so they join a store that has
    // already completed its first component.
    feed(*manager, {{QStringLiteral("GIMBAL_RATE"), MAV_PARAM_TYPE_REAL32, 12.345f},
                    {QStringLiteral("GIMBAL_MODE"), MAV_PARAM_TYPE_UINT8, 200}},
         154);
    return manager;
}

} // namespace

void ParameterManagerTest::tabFileRoundTrip()
{
    auto manager = mixedStore();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.params"));
    {
        // The block ends the stream before the file, which writes out what is still buffered.
        // Without it the reading below could find a short file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        manager->writeParametersToStream(stream);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(0, 8), QStringList({"# Onboard parameters for Vehicle 1", "#", "# Stack: PX4 Pro",
                                           "# Vehicle: Multi-Rotor", "# Version: -1.-1.-1 ", "# Git Revision: ", "#",
                                           "# Vehicle-Id Component-Id Name Value Type"}));
    // The float 0.2f is written with 18 digits. Nine are enough to bring any float back exactly,
    // so the reading below can demand equal values.
    QVERIFY(lines.contains(QStringLiteral("1\t1\tATT_VIBE_THRESH\t0.200000002980232239\t9")));
    QVERIFY(lines.contains(QStringLiteral("1\t1\tBAT_N_CELLS\t3\t6")));
    // Lines of component 154 follow those of component 1. If the GIMBAL_MODE line is absent,
    // indexOf() gives -1 and the comparison fails.
    QVERIFY(lines.indexOf(QStringLiteral("1\t154\tGIMBAL_MODE\t200\t1")) > lines.indexOf(QStringLiteral("1\t1\tTHIRD\t0.333333343267440796\t9")));

    // Read back as the offline-editing vehicle reads its file: every value exactly.
    auto *offlineLink = new TestLink;
    offlineLink->offlineFile = path;
    ParameterManager offline(offlineLink, nullptr);
    QVERIFY(offline.parametersReady());
    for (int component : {1, 154}) {
        QCOMPARE(offline.parameterNames(component), manager->parameterNames(component));
        for (const QString &name : manager->parameterNames(component)) {
            Fact *original = manager->getParameter(component, name);
            Fact *read = offline.getParameter(component, name);
            // The type is restored from the last column of the line. It is compared on its own
            // because equal values of different types would still compare as equal.
            QCOMPARE(read->type(), original->type());
            QCOMPARE(read->rawValue(), original->rawValue());
        }
    }
}

void ParameterManagerTest::commaFormFullPrecision()
{
    auto manager = mixedStore();
    QString text;
    QTextStream stream(&text);
    manager->writeParametersToParmStream(stream);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each parameter of component 1 and nothing else: this form has no heading, and
    // the parameters of component 154 are not written.
    QCOMPARE(lines.size(), manager->parameterNames(1).size());
    QVERIFY(lines.contains(QStringLiteral("ATT_VIBE_THRESH,0.2")));
    QVERIFY(lines.contains(QStringLiteral("MAX_U32,4294967295")));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        QCOMPARE(fields.size(), 2);
        Fact *fact = manager->getParameter(1, fields[0]);
        if (fact->type() == FactMetaData::valueTypeFloat) {
            // Floats are written in a short form, such as 0.2, so they are compared after being
            // read back as a float. Integers have a single spelling and are compared as text.
            QCOMPARE(fields[1].toFloat(), fact->rawValue().toFloat());
        } else {
            QCOMPARE(fields[1], fact->rawValue().toString());
        }
    }
}

void ParameterManagerTest::panelControllerReportsMissing()
{
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    // The provider is shared by the whole program and its lambda holds a plain pointer. It is
    // taken out again at the end, before manager goes out of scope and leaves that pointer
    // dangling.
    ParameterManager *store = manager.get();
    FactPanelController::setParameterManagerProvider([store]() { return store; });
    FactPanelController controller;
    QCOMPARE(controller.getParameterFact(-1, QStringLiteral("BAT_CELLS")), store->getParameter(-1, QStringLiteral("BAT_CELLS")));
    // With false as the last argument a missing parameter is not reported. This lookup comes
    // before the reporting one, so the empty list below proves it.
    QCOMPARE(controller.getParameterFact(-1, QStringLiteral("NOT_THERE"), false), nullptr);
    QVERIFY(testApp()->missingParameters().isEmpty());
    QCOMPARE(controller.getParameterFact(-1, QStringLiteral("NOT_THERE")), nullptr);
    QCOMPARE(testApp()->missingParameters(), (QList<QPair<int, QString>>{{1, QStringLiteral("NOT_THERE")}}));
    FactPanelController::setParameterManagerProvider({});
}

void ParameterManagerTest::panelControllerWaitsForMissing()
{
    TestLink *link = nullptr;
    auto manager = _loaded(link);
    ParameterManager *store = manager.get();
    FactPanelController::setParameterManagerProvider([store]() { return store; });
    FactPanelController controller;
    QSignalSpy available(&controller, &FactPanelController::missingParametersAvailable);
    link->sent.clear();
    controller.getMissingParameters({QStringLiteral("LATE_PARAM"), QStringLiteral("LATE_PARAM")});
    const QList<mavlink_message_t> reads = link->sentOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ);
    // The name is given twice and is asked for twice; repeats are not merged. The single value
    // that arrives later has to settle both.
    QCOMPARE(reads.size(), 2);
    mavlink_param_request_read_t read;
    mavlink_msg_param_request_read_decode(&reads.first(), &read);
    QCOMPARE(QByteArray(read.param_id, 10), QByteArray("LATE_PARAM"));
    // Index -1 tells the vehicle to look the parameter up by its name, as the store has no index
    // for it yet.
    QCOMPARE(int(read.param_index), -1);

    manager->mavlinkMessageReceived(paramValue(QStringLiteral("LATE_PARAM"), MAV_PARAM_TYPE_INT32, 9, 7, 6));
    // wait() sees only a signal that is sent while it runs, so the controller has to announce the
    // parameters from the event loop and not from inside mavlinkMessageReceived().
    QVERIFY(available.wait(5000));
    QCOMPARE(available.count(), 1);
    FactPanelController::setParameterManagerProvider({});
}

int main(int argc, char *argv[])
{
    // Declared first so that it is destroyed last: the directory is removed after the test object
    // and the application are gone. Its path is set before the application object is created. A
    // main() of its own is needed because QTEST_MAIN would create a plain application, which
    // testApp() cannot cast.
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtTestApplication app(argc, argv);
    ParameterManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ParameterManagerTest.moc"
