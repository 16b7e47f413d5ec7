// The remote-ID data upload on the wire while the simulated ArduPilot vehicle is armed, against the service's
// stand-in (the tests' HTTPS server of a test CA): a post at once on arming and then one per period with the signed
// headers, the period's record file read back by python3, records queued while the service is down or silent and
// delivered in order afterwards, the period kept open by pending records, sending switched off, answers of every
// kind, record files and folders that cannot be written, and the hour budget of a vehicle folder.
#include "RemoteIDSettings.h"
#include "RidDataWorker.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UomServiceStandIn.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kAppKey = QStringLiteral("app-key-9f3c");

QMutex s_logMutex;
QStringList s_log;
QtMessageHandler s_previousHandler = nullptr;
void collectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&s_logMutex);
        s_log << message;
    }
    if (type != QtDebugMsg) {
        s_previousHandler(type, context, message);
    }
}
int logCount(const QString &text)
{
    QMutexLocker locker(&s_logMutex);
    int n = 0;
    for (const QString &line : std::as_const(s_log)) {
        n += line.contains(text) ? 1 : 0;
    }
    return n;
}

int logSize()
{
    QMutexLocker locker(&s_logMutex);
    return int(s_log.size());
}
/// The messages since the first count ones, one a line: what a failure shows.
QString logSince(int count)
{
    QMutexLocker locker(&s_logMutex);
    return s_log.mid(count).join(QLatin1Char('\n'));
}

// The texts of a file of data stream strings (version 19), read independently.
const char *kStreamReader = R"(
import json, struct, sys
d = open(sys.argv[1], 'rb').read()
i = 0
out = []
while i < len(d):
    (n,) = struct.unpack('>I', d[i:i + 4])
    i += 4
    if n == 0xFFFFFFFF:
        out.append(None)
        continue
    out.append(d[i:i + n].decode('utf-16-be'))
    i += n
print(json.dumps(out))
)";

QStringList readStreamStrings(const QString &path)
{
    QByteArray out;
    if (ZvtTest::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kStreamReader), path}, &out,
                            nullptr, 20000)
        != 0) {
        return {QStringLiteral("<unreadable>")};
    }
    QStringList texts;
    for (const QJsonValue &value : QJsonDocument::fromJson(out).array()) {
        texts << value.toString();
    }
    return texts;
}

QString opensslHmacSm3(const QByteArray &message, const QString &key)
{
    QByteArray out;
    (void)ZvtTest::runProgram(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sm3"), QStringLiteral("-hmac"), key},
                              &out, nullptr, 20000, message);
    const QString text = QString::fromLatin1(out).trimmed();
    return text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
}

quint64 stampOf(const QByteArray &body)
{
    return qFromLittleEndian<quint32>(body.constData() + 69) | quint64(qFromLittleEndian<quint16>(body.constData() + 73)) << 32;
}

} // namespace

class UomRidUploadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void armingPostsAtOnceThenPeriodically();
    void downQueuesAndDrainsInOrder();
    void silentServiceLosesNothing();
    void disarmKeepsPeriodUntilDrained();
    void sendingOffDropsQueueAndSendsNothing();
    void answersOfAnyKind_data();
    void answersOfAnyKind();
    void recordFileCannotBeOpened();
    void recordFolderCannotBeMade();
    void hourBudget();
    void linkedVehicleFolderRefused();

private:
    bool _waitFor(const std::function<bool()> &done, int ms = 15000) { return QTest::qWaitFor(done, ZvtTest::scaledMs(ms)); }
    bool _arm(bool armed);
    bool _waitPosts(int more);
    QList<QByteArray> _postedBodies() const;
    QString _folder() const { return TimerWorkerInterface::recordRootPath() + QLatin1Char('/') + RidDataWorker::vehicleFolderName(_vehicle->sn()); }
    QString _recordFile() const { return _folder() + QLatin1Char('/') + _worker->periodCode(); }
    /// The bodies of a record file, checking the six texts of every step.
    QList<QByteArray> _fileBodies(const QString &path);
    /// Every record of the file reaches the service (posts at once may still be on their way).
    bool _allDelivered(const QString &path);

    std::unique_ptr<UomServiceStandIn> _service;
    UomSpecification *_plugin = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    UomSettings *_uom = nullptr;
    RidDataWorker *_worker = nullptr;
};

void UomRidUploadTest::initTestCase()
{
    s_previousHandler = qInstallMessageHandler(collectMessage);
    QLoggingCategory::setFilterRules(QStringLiteral("gcs.plugins.uom*.debug=true"));
    _service = std::make_unique<UomServiceStandIn>(QStringLiteral("00112233445566778899aabbccddeeff"));
    QVERIFY(_service->listen());
    QVariantMap keys = _service->settingsKeys();
    keys.insert(QStringLiteral("UomSpecification/needToActive"), false);
    SettingsTest::resetSettingsFile(keys);
    _plugin = new UomSpecification(this);
    QVERIFY(QMetaObject::invokeMethod(_plugin, "_onApplicationInit"));
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
    QVERIFY(_plugin->settings());
    QCOMPARE(_plugin->settings()->ridDataSendUrl(), _service->url(UomServiceStandIn::ridPath));

    {
        // Every case waits for the upload worker's steps. Its period and its client's time-out are taken when the
        // vehicle's settings are made, at connect: the vehicle connects under the short scale.
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        _sim = new ZvtSimVehicle();
        _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--rate", "10"});
        _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
        QVERIFY(_vehicle);
        QVERIFY(_waitFor([this] { return _vehicle->isInitialConnectComplete() && !_vehicle->sn().isEmpty(); }));
        _uom = _plugin->settings()->obtainUomSettings(_vehicle);
        QVERIFY(_uom);
        _worker = _uom->worker();
        QVERIFY(_worker);
        QVERIFY(_worker->isRunning());
        QCOMPARE(_worker->timerInterval(), ZvtTimerScale::ms(800));
    }
    _uom->setSn(QStringLiteral("UPIC-UPLOAD-01"));
    _uom->setUasID(QStringLiteral("UAS00001111"));
    _uom->setUasModel(QStringLiteral("MX-4"));
    _uom->setManufacturerID(QStringLiteral("91350100MA2Y"));
    _uom->setAppId(QStringLiteral("APP-7"));
    _uom->setAppKey(kAppKey);
    QVERIFY(_uom->isValid());
}

void UomRidUploadTest::init()
{
    QVERIFY(_service->setDown(false));
    _service->setAnswer(UomServiceStandIn::ridPath, R"({"code":200,"msg":"ok"})");
    _plugin->settings()->setEnabledSend(true);
    QVERIFY(_worker->isRunning());
}

void UomRidUploadTest::cleanup()
{
    QVERIFY(_service->setDown(false));
    _service->setAnswer(UomServiceStandIn::ridPath, R"({"code":200,"msg":"ok"})");
    _plugin->settings()->setEnabledSend(true);
    QVERIFY(_arm(false));
    QVERIFY2(_waitFor([this] { return _worker->pending().isEmpty() && _worker->orderId().isEmpty(); }, 20000),
             qPrintable(QString::number(_worker->pending().size())));
    _service->clear();
}

void UomRidUploadTest::cleanupTestCase()
{
    // Nothing of the application key reached the log, at any level.
    QCOMPARE(logCount(kAppKey), 0);
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    qInstallMessageHandler(s_previousHandler);
}

bool UomRidUploadTest::_arm(bool armed)
{
    return _sim->setState(QJsonObject{{"armed", armed}})
           && _waitFor([this, armed] { return _vehicle->armed() == armed && _vehicle->flying() == armed; });
}

bool UomRidUploadTest::_waitPosts(int more)
{
    const int target = _service->count(UomServiceStandIn::ridPath) + more;
    return _waitFor([this, target] { return _service->count(UomServiceStandIn::ridPath) >= target; });
}

QList<QByteArray> UomRidUploadTest::_postedBodies() const
{
    QList<QByteArray> bodies;
    for (const UomServiceStandIn::Received &post : _service->received(UomServiceStandIn::ridPath)) {
        bodies << post.raw;
    }
    return bodies;
}

QList<QByteArray> UomRidUploadTest::_fileBodies(const QString &path)
{
    const QStringList texts = readStreamStrings(path);
    [&] { QVERIFY2(!texts.isEmpty() && texts.size() % 6 == 0, qPrintable(texts.join(QLatin1Char('|')))); }();
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n$"));
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{152}$"));
    QList<QByteArray> bodies;
    for (qsizetype i = 0; i + 5 < texts.size(); i += 6) {
        [&] {
            QVERIFY2(stamp.match(texts.at(i)).hasMatch(), qPrintable(texts.at(i)));
            QCOMPARE(texts.at(i + 1), QStringLiteral("headers:\r\n"));
            QVERIFY(texts.at(i + 2).startsWith(QStringLiteral("appId:APP-7\r\ncomm:0\r\norderId:")));
            QVERIFY(texts.at(i + 2).endsWith(QStringLiteral("\r\nuasModel:MX-4\r\nuscCode:91350100MA2Y\r\n")));
            QCOMPARE(texts.at(i + 3), QStringLiteral("body:\r\n"));
            QVERIFY2(hex.match(texts.at(i + 4)).hasMatch(), qPrintable(texts.at(i + 4)));
            QCOMPARE(texts.at(i + 5), QStringLiteral("\r\n"));
            const QByteArray body = QByteArray::fromHex(texts.at(i + 4).toLatin1());
            // The sign in the file covers the body's text as written.
            const QString sign = QRegularExpression(QStringLiteral("sign:([0-9a-f]{64})\r\n")).match(texts.at(i + 2)).captured(1);
            QCOMPARE(sign, opensslHmacSm3(texts.at(i + 4).toLatin1(), kAppKey));
            bodies << body;
        }();
    }
    return bodies;
}

bool UomRidUploadTest::_allDelivered(const QString &path)
{
    const QList<QByteArray> written = _fileBodies(path);
    return !written.isEmpty() && _waitFor([&] {
        const QList<QByteArray> posted = _postedBodies();
        return std::all_of(written.cbegin(), written.cend(), [&](const QByteArray &body) { return posted.contains(body); });
    });
}

void UomRidUploadTest::armingPostsAtOnceThenPeriodically()
{
    QDir(_folder()).removeRecursively();
    _service->clear();
    // What the worker did by the time the vehicle reported arming, before any timer step.
    QString orderAtArm;
    bool fileAtArm = false;
    QByteArray currentAtArm;
    const int logAtStart = logSize();
    const QMetaObject::Connection probe = connect(_vehicle, &Vehicle::armedChanged, this, [&](bool armed) {
        if (armed) {
            orderAtArm = _worker->orderId();
            currentAtArm = _worker->current().body;
            fileAtArm = QFile::exists(_recordFile());
        }
    });
    QVERIFY(_arm(true));
    disconnect(probe);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-[0-9A-Za-z]{8}$")).match(orderAtArm).hasMatch());
    QVERIFY(orderAtArm.startsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
            || orderAtArm.startsWith(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"))));
    QCOMPARE(orderAtArm.mid(9), _worker->periodCode());
    QVERIFY(fileAtArm);
    QCOMPARE(currentAtArm.size(), 76);
    QVERIFY(_waitPosts(4));

    // Posted at once. Posts travel side by side and one that fails is sent again, so it is not always among
    // the first to arrive.
    QVERIFY2(_waitFor([&] { return _postedBodies().contains(currentAtArm); }), qPrintable(logSince(logAtStart)));
    const QList<UomServiceStandIn::Received> posts = _service->received(UomServiceStandIn::ridPath);
    for (const UomServiceStandIn::Received &post : posts) {
        QCOMPARE(post.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(post.raw.size(), 76);
        QCOMPARE(post.raw.left(6), QByteArray::fromHex("FF2046FFFDFE"));
        QCOMPARE(post.headers.value("appid"), QByteArray("APP-7"));
        QCOMPARE(post.headers.value("source"), QByteArray("1"));
        QCOMPARE(post.headers.value("uasmodel"), QByteArray("MX-4"));
        QCOMPARE(post.headers.value("usccode"), QByteArray("91350100MA2Y"));
        QCOMPARE(post.headers.value("platform"), QByteArray("Mrv"));
        QCOMPARE(post.headers.value("comm"), QByteArray("0"));
        QCOMPARE(QString::fromLatin1(post.headers.value("orderid")), orderAtArm);
        QCOMPARE(QString::fromLatin1(post.headers.value("sign")), opensslHmacSm3(post.raw.toHex().toUpper(), kAppKey));
    }
    // The service has the posts; the station reads "Submitting" once it has taken an answer.
    QTRY_COMPARE_WITH_TIMEOUT(_uom->submitErrorMsg(), QStringLiteral("Submitting"), ZvtTest::scaledMs(5000));

    // The period's file: one step per record, the first the record posted at arming.
    const QString file = _recordFile();
    QCOMPARE(QFileInfo(file).fileName(), orderAtArm.mid(9));
    const QList<QByteArray> written = _fileBodies(file);
    QVERIFY(written.size() >= 4);
    QCOMPARE(written.first(), currentAtArm);
    for (const QByteArray &body : _postedBodies()) {
        QVERIFY(written.contains(body));
    }
    QVERIFY(_allDelivered(file));
}

void UomRidUploadTest::downQueuesAndDrainsInOrder()
{
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(1));
    QVERIFY(_service->setDown(true));
    // A late answer to a post made before the service went down clears the error until the next failure.
    QVERIFY(_waitFor([this] { return _worker->pending().size() >= 4 && _uom->errorType() == UomSettings::NetworkError; }));
    QVERIFY2(_uom->submitErrorMsg().startsWith(QStringLiteral("Network Error:")), qPrintable(_uom->submitErrorMsg()));
    const QString file = _recordFile();
    QList<QByteArray> queued;
    for (const RidData &data : _worker->pending()) {
        queued << data.body;
    }
    for (qsizetype i = 1; i < queued.size(); ++i) {
        QVERIFY(stampOf(queued.at(i - 1)) < stampOf(queued.at(i)));
    }
    // The head's post may be on its way still, made before an older record that failed later went back in front of
    // it: reaching the service once it is up, it is the one queued record that can come before older ones.
    const QByteArray onItsWay = _worker->current().body;
    const int before = _service->count(UomServiceStandIn::ridPath);
    QVERIFY(_service->setDown(false));
    QVERIFY(_waitFor([this] { return _uom->errorType() == UomSettings::NoError; }));
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty(); }));
    // Every record written was delivered, and the queue went out oldest first.
    QVERIFY(_allDelivered(file));
    const QList<QByteArray> posted = _postedBodies();
    QList<QByteArray> arrived;
    for (const QByteArray &body : posted.mid(before)) {
        if (queued.contains(body) && !arrived.contains(body)) {
            arrived << body;
        }
    }
    // The record in flight when the service went down may still have been taken before it did: it is the only
    // queued one that need not come again.
    QVERIFY2(arrived.size() >= queued.size() - 1, qPrintable(QStringLiteral("%1 of %2").arg(arrived.size()).arg(queued.size())));
    QList<QByteArray> expected;
    for (const QByteArray &body : queued) {
        if (arrived.contains(body) && body != onItsWay) {
            expected << body;
        }
    }
    (void)arrived.removeAll(onItsWay);
    QCOMPARE(arrived, expected);
}

void UomRidUploadTest::silentServiceLosesNothing()
{
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(1));
    // Posts at once stay unanswered until the client's time-out; those records are queued again then.
    _service->setSilent(UomServiceStandIn::ridPath);
    QVERIFY(_waitPosts(3));
    QVERIFY(_waitFor([this] { return _uom->errorType() == UomSettings::NetworkError && _worker->pending().size() >= 3; }));
    const QString file = _recordFile();
    _service->setAnswer(UomServiceStandIn::ridPath, R"({"code":200})");
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty() && _worker->orderId().isEmpty(); }, 30000));
    QVERIFY(_allDelivered(file));
}

void UomRidUploadTest::disarmKeepsPeriodUntilDrained()
{
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(1));
    QVERIFY(_service->setDown(true));
    QVERIFY(_waitFor([this] { return _worker->pending().size() >= 3; }));
    const QString order = _worker->orderId();
    const QString file = _recordFile();
    QVERIFY(_arm(false));
    const int written = int(_fileBodies(file).size());
    const qsizetype pending = _worker->pending().size();
    // Disarmed steps post the first pending record again, and record nothing new.
    QSignalSpy next(_worker, &RidDataWorker::sendNext);
    QVERIFY(_waitFor([&] { return next.count() >= 3; }));
    QCOMPARE(_worker->orderId(), order);
    QCOMPARE(_worker->pending().size(), pending);
    QCOMPARE(int(_fileBodies(file).size()), written);
    QVERIFY(_worker->sending());
    QVERIFY(_service->setDown(false));
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty(); }));
    QVERIFY(_waitFor([this] { return _worker->orderId().isEmpty() && !_worker->sending(); }));
    QCOMPARE(int(_fileBodies(file).size()), written);
    QVERIFY(_allDelivered(file));
}

void UomRidUploadTest::sendingOffDropsQueueAndSendsNothing()
{
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(1));
    QVERIFY(_service->setDown(true));
    QVERIFY(_waitFor([this] { return _worker->pending().size() >= 2; }));
    const QString order = _worker->orderId();
    QSignalSpy stopped(_worker, &TimerWorkerInterface::stopWorkChanged);
    _plugin->settings()->setEnabledSend(false);
    QVERIFY(!_uom->enabled());
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!_worker->isRunning());
    QVERIFY(_worker->pending().isEmpty());
    QVERIFY(_worker->orderId().isEmpty());
    QVERIFY(_worker->lastError().isEmpty());

    // Off: arming and take-off write and send nothing.
    QVERIFY(_arm(false));
    QVERIFY(_service->setDown(false));
    _service->clear();
    const QStringList files = QDir(_folder()).entryList(QDir::Files);
    const QByteArray current = _worker->current().body;
    QStringList seen;
    const auto probe = [&]() { seen << _worker->orderId() + QLatin1Char('|') + QString::fromLatin1(_worker->current().body.toHex()); };
    const QMetaObject::Connection a = connect(_vehicle, &Vehicle::armedChanged, this, probe);
    const QMetaObject::Connection f = connect(_vehicle, &Vehicle::flyingChanged, this, probe);
    QVERIFY(_arm(true));
    disconnect(a);
    disconnect(f);
    QCOMPARE(seen.size(), 2);
    for (const QString &state : seen) {
        QCOMPARE(state, QStringLiteral("|") + QString::fromLatin1(current.toHex()));
    }
    QCOMPARE(QDir(_folder()).entryList(QDir::Files), files);
    QVERIFY(_worker->pending().isEmpty());
    QCOMPARE(_service->count(UomServiceStandIn::ridPath), 0);

    // On again while armed: a new period with a new file.
    _plugin->settings()->setEnabledSend(true);
    QVERIFY(_worker->isRunning());
    QVERIFY(_waitPosts(1));
    QVERIFY(!_worker->orderId().isEmpty());
    QVERIFY(_worker->orderId() != order);
    QVERIFY(QFile::exists(_recordFile()));
    QVERIFY(!files.contains(_worker->periodCode()));
}

void UomRidUploadTest::answersOfAnyKind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorType");
    QTest::addColumn<QString>("message"); // the start of submitErrorMsg
    QTest::addColumn<bool>("delivered"); // false: the records wait for a new attempt

    QTest::newRow("200 code 200") << 200 << QByteArray(R"({"code":200})") << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("200 code 500 with msg") << 200 << QByteArray(R"({"code":500,"msg":"rejected"})")
                                           << int(UomSettings::ResponseError) << "rejected" << true;
    QTest::newRow("200 code as text, result") << 200 << QByteArray(R"({"code":"200","result":"r1","msg":"m1"})")
                                              << int(UomSettings::ResponseError) << "r1" << true;
    QTest::newRow("200 without code") << 200 << QByteArray(R"({"msg":"m"})") << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>busy</html>") << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("200 empty") << 200 << QByteArray() << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("202 empty object") << 202 << QByteArray("{}") << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("200 JSON array") << 200 << QByteArray("[1,2]") << int(UomSettings::NoError) << "Submitting" << true;
    QTest::newRow("404") << 404 << QByteArray(R"({"msg":"no"})") << int(UomSettings::NetworkError) << "Network Error:" << false;
    QTest::newRow("500") << 500 << QByteArray("oops") << int(UomSettings::NetworkError) << "Network Error:" << false;
    QTest::newRow("503") << 503 << QByteArray() << int(UomSettings::NetworkError) << "Network Error:" << false;
}

void UomRidUploadTest::answersOfAnyKind()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, errorType);
    QFETCH(QString, message);
    QFETCH(bool, delivered);
    QVERIFY(_arm(true));
    QVERIFY(_waitFor([this] { return _uom->submitErrorMsg() == QStringLiteral("Submitting"); }));
    if (status == 200) {
        _service->setAnswer(UomServiceStandIn::ridPath, body);
    } else {
        _service->setHttpStatus(UomServiceStandIn::ridPath, status, body);
    }
    _service->clear();
    QVERIFY(_waitPosts(4));
    QVERIFY(_waitFor([&] { return int(_uom->errorType()) == errorType && _uom->submitErrorMsg().startsWith(message); }));
    QVERIFY(_arm(false));
    if (!delivered) {
        // An HTTP error status delivers nothing: the records wait and go out once the service takes them.
        QVERIFY(_waitPosts(3));
        QVERIFY(!_worker->pending().isEmpty());
        QVERIFY(!_worker->orderId().isEmpty());
        _service->setAnswer(UomServiceStandIn::ridPath, QByteArray(R"({"code":200})"));
    }
    // An answer counts as delivered: what waits goes out, the worker goes on.
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty() && _worker->orderId().isEmpty(); }));
    QVERIFY(_worker->isRunning());
    QSet<QByteArray> distinct;
    for (const QByteArray &posted : _postedBodies()) {
        distinct.insert(posted);
    }
    QVERIFY(distinct.size() >= 3);
}

void UomRidUploadTest::recordFileCannotBeOpened()
{
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(1));
    const QString file = _recordFile();
    // A folder in the file's place: no one can open it for writing.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    const int before = logCount(QStringLiteral("无法打开文件：") + file);
    QVERIFY(_waitFor([&] { return logCount(QStringLiteral("无法打开文件：") + file) >= before + 2; }));
    QVERIFY(_waitPosts(2));
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty() && _worker->orderId().isEmpty(); }));
    QVERIFY(QDir().rmdir(file));
}

void UomRidUploadTest::recordFolderCannotBeMade()
{
    const QString folder = _folder();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(TimerWorkerInterface::recordRootPath()));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString warning = QStringLiteral("record folder cannot be made");
    const int before = logCount(warning);
    const int unopened = logCount(QStringLiteral("无法打开文件："));
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(3));
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->orderId().isEmpty(); }));
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(2));
    QCOMPARE(logCount(warning), before + 1);
    QCOMPARE(logCount(QStringLiteral("无法打开文件：")), unopened);
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->pending().isEmpty() && _worker->orderId().isEmpty(); }));
    QVERIFY(QFile::remove(folder));
}

void UomRidUploadTest::hourBudget()
{
    const QString folder = _folder();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    QTemporaryDir outside;
    // Newest first: 50, 50 and 30 recorded hours (born now, modified that much later); a link to a file outside.
    const QDateTime now = QDateTime::currentDateTime();
    const QList<QPair<QString, QDateTime>> files{{folder + "/A", now.addSecs(50 * 3600)},
                                                 {folder + "/B", now.addSecs(50 * 3600 - 1)},
                                                 {folder + "/C", now.addSecs(30 * 3600)},
                                                 {outside.filePath("OUT"), now.addSecs(500 * 3600)}};
    for (const auto &[path, modified] : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::link(outside.filePath("OUT"), folder + "/LINK"));
    QVERIFY(QFileInfo(folder + "/A").birthTime().isValid());
    QVERIFY(_arm(true));
    QVERIFY(QFile::exists(_recordFile()));
    QVERIFY(QFile::exists(folder + "/A"));
    QVERIFY(QFile::exists(folder + "/B"));
    QVERIFY(!QFile::exists(folder + "/C"));
    QVERIFY(QFile::exists(outside.filePath("OUT")));
}

void UomRidUploadTest::linkedVehicleFolderRefused()
{
    // The vehicle folder a link to a folder elsewhere: nothing written or removed there, records still sent.
    const QString folder = _folder();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(TimerWorkerInterface::recordRootPath()));
    QTemporaryDir outside;
    {
        QFile file(outside.filePath("OLD"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(500 * 3600), QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::link(outside.path(), folder));
    const int before = logCount(QStringLiteral("leads out of the record folder"));
    QVERIFY(_arm(true));
    QVERIFY(_waitPosts(2));
    QCOMPARE(logCount(QStringLiteral("leads out of the record folder")), before + 1);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{"OLD"});
    QVERIFY(_arm(false));
    QVERIFY(_waitFor([this] { return _worker->orderId().isEmpty(); }));
    QVERIFY(QFile::remove(folder));
}

ZVT_VEHICLE_TEST_MAIN(UomRidUploadTest)

#include "UomRidUploadTest.moc"
