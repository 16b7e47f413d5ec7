// Registration verification and activation on the wire, against the service's stand-in (the tests' HTTPS server
// of a test CA, deciphering the bodies with openssl): the envelope and the enciphered bodies, the answers and the
// states and texts they give, answers of the wrong form, the follow-up cancellation, answers matched to their
// requests, a time-out and the cancellation after it, refused requests, the request limit across a restart, the
// wait of the arming check, and the operation log read with sqlite3. No secret reaches the log.
#include "LocalSettings.h"
#include "MultiVehicleManager.h"
#include "RemoteIDSettings.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UomDataBaseManager.h"
#include "UomServiceStandIn.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kKeyId = QStringLiteral("01234567-89ab-cdef-FEDC-BA9876543210");
const QString kProducer = QStringLiteral("PRODUCER-01");
// The standing answer to a verification, put back by init(). _manager() waits for
// RegisteredStatus, which value 0 gives, so a test sets a different answer after it has its
// manager, not before.
const QByteArray kRegistered = R"({"code":200,"body":{"value":0}})";

// Every message of the process, debug lines included, for the check that no secret is logged; only warnings and
// above are printed.
QMutex s_logMutex;
// Grows from initTestCase to cleanupTestCase and is not emptied between tests. Access goes through
// s_logMutex.
QStringList s_log;
QtMessageHandler s_previousHandler = nullptr;
// Qt may call a message handler from any thread, hence the mutex. The inner block releases it
// before the previous handler prints, so slow output does not hold up other threads that log.
void collectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&s_logMutex);
        s_log << message;
    }
    if (type != QtDebugMsg && type != QtInfoMsg) {
        s_previousHandler(type, context, message);
    }
}

// Reads the operation log from outside the process, with the sqlite3 program, as "op|result" lines
// in the order they were written, such as "激活状态上报|激活". The serial goes into the SQL text as it is,
// so it must hold no single quote. No output gives an empty list, whatever the reason.
QStringList operateRows(const QString &fcsn)
{
    QByteArray out;
    (void)ZvtTest::runProgram(QStringLiteral("sqlite3"),
                              {LocalSettings::databasePath(),
                               QStringLiteral("select op || '|' || result from operate where fcSn = '%1' order by id").arg(fcsn)},
                              &out, nullptr, 20000);
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class UomVerifyManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs this before each test function and also before each data row.
    void init();
    void cleanupTestCase();
    void productValues();
    void verifyOnTheWire_data();
    void verifyOnTheWire();
    void activationAndCancellation();
    void answersMatchedToRequests();
    void timeoutThenCancellation();
    void refusedRequests_data();
    void refusedRequests();
    void requestLimitAcrossRestart();
    void waitForResult();
    void forceBindWithoutModule();
    // Declared last on purpose of order: QtTest runs the slots as declared, so by then s_log holds
    // the messages of the tests before it.
    void noSecretsLogged();

private:
    /// A manager of the vehicle with a complete identity, its automatic first query answered (and, unless
    /// waitLimits is false, its operations allowed again).
    std::unique_ptr<UomVerifyManager> _manager(const QString &name, bool waitLimits = true);
    bool _waitApiEnabled(UomVerifyManager *manager);
    /// The settings file pointed at the stand-in with this request window, read by new service settings.
    void _restartSettings(int minInterval);

    // Keeps the requests it has received until clear(); the counts in the tests start from the
    // clear() at the end of _manager().
    std::unique_ptr<UomServiceStandIn> _service;
    // A child of the test object, which deletes it.
    UomSpecification *_plugin = nullptr;
    VehicleTestPeer *_peer = nullptr;
    // The managers and stores of the tests are built on this one vehicle; nothing here deletes it.
    Vehicle *_vehicle = nullptr;
    // Owns the store whose raw pointer _manager() hands to the manager. The next call of
    // _manager() replaces it, so work with one manager from there at a time.
    std::unique_ptr<UomDataBaseManager> _store;
    // The serial given to the latest manager and the key by which operateRows() finds its rows.
    QString _serial;
};

void UomVerifyManagerTest::initTestCase()
{
    ZvtTest::useLogRules(QStringLiteral("*.debug=true\n*.info=true\nqt.*.debug=false\nqt.*.info=false\n"));
    s_previousHandler = qInstallMessageHandler(collectMessage);
    _service = std::make_unique<UomServiceStandIn>(kKeyId);
    QVERIFY(_service->listen());
    _restartSettings(0);
    _plugin = new UomSpecification(this);
    // Called by name through the meta-object system, so the compiler does not notice a rename;
    // invokeMethod then returns false and the check stops the run here.
    QVERIFY(QMetaObject::invokeMethod(_plugin, "_onApplicationInit"));
    QVERIFY(_plugin->settings());
    _peer = new VehicleTestPeer();
    _vehicle = VehicleTest::connectVehicle(_peer, 1, MAV_AUTOPILOT_ARDUPILOTMEGA);
    // A failed check in initTestCase makes QtTest skip the test functions, so they may use
    // _vehicle without testing it.
    QVERIFY(_vehicle);
}

void UomVerifyManagerTest::init()
{
    _service->setAnswer(UomServiceStandIn::verifyPath, kRegistered);
    _service->clear();
}

void UomVerifyManagerTest::cleanupTestCase()
{
    // The store was built on the vehicle, so it goes before the peer at the other end of the
    // vehicle's link.
    _store.reset();
    delete _peer;
    _peer = nullptr;
    // From here on messages are no longer collected, and they are printed again as before the
    // tests.
    qInstallMessageHandler(s_previousHandler);
    ZvtTest::useLogRules();
}

// Rewrites the settings file and then moves the region away and back, which makes the plugin read
// the file anew. Call _plugin->settings() again afterwards instead of keeping an earlier pointer.
// Request times stored in the old file are gone; a test that needs them changes the region alone,
// as requestLimitAcrossRestart does.
void UomVerifyManagerTest::_restartSettings(int minInterval)
{
    QVariantMap keys = _service->settingsKeys();
    // In milliseconds. With 0 a limit is lifted at the next periodic check; 60000 outlasts a test.
    keys.insert(QStringLiteral("UomSpecification/RequestApiTime/minInterval"), minInterval);
    SettingsTest::resetSettingsFile(keys);
    Fact *region = SettingsManager::instance()->remoteIDSettings()->region();
    // Going through 0 makes the second write a change even when the region already is 2.
    region->setRawValue(0);
    region->setRawValue(2);
}

// Builds the manager in the order its automatic query depends on: serial and store first, then
// producer, key and UPIC. The query starts once the last of the three is set, so the store has to
// be attached by then for the query to be logged. That row is the first one of the new serial.
std::unique_ptr<UomVerifyManager> UomVerifyManagerTest::_manager(const QString &name, bool waitLimits)
{
    auto manager = std::make_unique<UomVerifyManager>(_vehicle);
    _serial = QStringLiteral("FC ") + name;
    manager->setVehicleSerialNumber(_serial); // refused: nothing complete yet
    _store = std::make_unique<UomDataBaseManager>(_vehicle);
    manager->setDataBaseManager(_store.get());
    // Taken before the identity is complete, so that the automatic query is counted as exactly one
    // more request.
    const int before = _service->count(UomServiceStandIn::verifyPath);
    manager->setProducerId(kProducer);
    manager->setKeyId(kKeyId);
    manager->setSn(QStringLiteral("UPIC-") + name);
    // Tested from left to right: the registered status within ten scaled seconds, exactly one
    // request, then the lifted limits if asked for. A failure gives a warning and the manager is
    // returned all the same, because QVERIFY returns without a value and cannot be used in a
    // function that has a result.
    if (!QTest::qWaitFor([&] { return manager->registerStatus() == UomVerifyManager::RegisteredStatus; }, ZvtTest::scaledMs(10000))
        || _service->count(UomServiceStandIn::verifyPath) != before + 1 || (waitLimits && !_waitApiEnabled(manager.get()))) {
        qWarning("The first query was not answered");
    }
    // Drops the automatic query from the record, so a test that sends one request counts 1 and a
    // refused one counts 0.
    _service->clear();
    return manager;
}

// Succeeds when the three operations are allowed at the same moment. With a long request window
// that does not happen before the deadline, so tests with such a window pass waitLimits as false
// to _manager().
bool UomVerifyManagerTest::_waitApiEnabled(UomVerifyManager *manager)
{
    // The test runs the manager's periodic check of the request limits itself rather than wait for its period.
    return QTest::qWaitFor([manager] {
        // Invoked by name, as the method is not called directly from outside the manager. With a
        // window of 0 one such check lifts the limit of an answered request.
        QMetaObject::invokeMethod(manager, "_onCheckRequestApiEnabledTimeout");
        return manager->verifyRegisterApiEnabled() && manager->reportActiveStateApiEnabled()
               && manager->cancelRegisterApiEnabled();
    }, VehicleTest::protocolDeadline(UomVerifyManager::checkIntervalMs * 2));
}

void UomVerifyManagerTest::productValues()
{
    // Unscaled milliseconds. The tests that measure waitResultMs and cancelRegisterDelayMs pass
    // them through ZvtTimerScale::ms first.
    QCOMPARE(UomVerifyManager::checkIntervalMs, 1000);
    QCOMPARE(UomVerifyManager::waitResultMs, 3000);
    QCOMPARE(UomVerifyManager::cancelRegisterDelayMs, 100);
    // Made directly and not by _manager(), so that the values before any identity or query are
    // seen.
    UomVerifyManager manager(_vehicle);
    QCOMPARE(manager.vehicle(), _vehicle);
    QCOMPARE(manager.enabled(), true);
    QCOMPARE(manager.registerStatus(), UomVerifyManager::UnknownStatus);
    QCOMPARE(manager.cancelType(), 2);
    // The list index is not the code that is sent: index 2 gives 4 and index 1 gives 3, the
    // "TYPE":"3" that activationAndCancellation finds on the wire.
    QCOMPARE(manager.cancelTypeCode(), 4);
    QCOMPARE(manager.availableCancelTypes(),
             (QVariantList{"Exit usage", "Change of ownership (such as sale, transfer or gift, etc.)", "Other reasons"}));
    manager.setCancelType(1);
    QCOMPARE(manager.cancelTypeCode(), 3);
    QCOMPARE(manager.cancelType(), 1);
    // Index 7 lies outside the list of three: the code becomes 0 and the index reads back as 0.
    manager.setCancelType(7);
    QCOMPARE(manager.cancelTypeCode(), 0);
    QCOMPARE(manager.cancelType(), 0);
    // Keeps a QML engine from deleting a manager that C++ code owns, such as this one on the
    // stack.
    QCOMPARE(QQmlEngine::objectOwnership(&manager), QQmlEngine::CppOwnership);
    QVERIFY(manager.verifyRegisterApiEnabled() && manager.reportActiveStateApiEnabled() && manager.cancelRegisterApiEnabled());
}

// Each row gives a raw answer and what must follow from it. A code of 200 with a value yields a
// verdict and no error, even for an unlisted value such as 7, which reads as unknown. Anything
// else is a ResponseError that also resets the status to unknown, although _manager() had just
// reached "registered".
void UomVerifyManagerTest::verifyOnTheWire_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorType");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged"); // the operation log's result; empty: none

    const int unknown = UomVerifyManager::UnknownStatus;
    const int registered = UomVerifyManager::RegisteredStatus;
    const int noError = UomVerifyManager::NoError;
    const int responseError = UomVerifyManager::ResponseError;
    QTest::newRow("0: registered") << kRegistered << registered << noError << QString() << "正常";
    QTest::newRow("3: deactivated") << QByteArray(R"({"code":200,"body":{"value":3}})") << int(UomVerifyManager::Deactivated)
                                    << noError << QString() << "注销";
    QTest::newRow("99: unregistered") << QByteArray(R"({"code":200,"body":{"value":99}})")
                                      << int(UomVerifyManager::UnRegisteredStatus) << noError << QString() << "无记录";
    // A number written as text counts like the number, in contrast to the text "registered" below.
    QTest::newRow("\"99\" as text") << QByteArray(R"({"code":200,"body":{"value":"99"}})")
                                    << int(UomVerifyManager::UnRegisteredStatus) << noError << QString() << "无记录";
    QTest::newRow("another value") << QByteArray(R"({"code":200,"body":{"value":7}})") << unknown << noError << QString() << "未知";
    // Zero means registered, so a careless conversion to an integer could turn null, unreadable
    // text or a truncated 0.5 into a registration. This row and the next two hold the result at
    // unknown.
    QTest::newRow("null value is no registration") << QByteArray(R"({"code":200,"body":{"value":null}})") << unknown << noError
                                                   << QString() << "未知";
    QTest::newRow("text value is no registration") << QByteArray(R"({"code":200,"body":{"value":"registered"}})") << unknown
                                                   << noError << QString() << "未知";
    QTest::newRow("fraction is no registration") << QByteArray(R"({"code":200,"body":{"value":0.5}})") << unknown << noError
                                                 << QString() << "未知";
    // With no code to read, the log shows -1. Answers that are not a JSON object end the same way.
    QTest::newRow("{}") << QByteArray("{}") << unknown << responseError << "Registration verification failed!"
                        << "Error -1:Registration verification failed!";
    // When both texts are present, msg is appended to the message and result is left out; the next
    // row has result alone, which then takes its place.
    QTest::newRow("code 500 with msg") << QByteArray(R"({"code":500,"msg":"busy","result":"r"})") << unknown << responseError
                                       << "Registration verification failed!busy" << "Error 500:Registration verification failed!busy";
    QTest::newRow("result without msg") << QByteArray(R"({"code":401,"result":"no key"})") << unknown << responseError
                                        << "Registration verification failed!no key"
                                        << "Error 401:Registration verification failed!no key";
    // The text "200" is not accepted as a code. It is logged as 0, and the 0 in the body does not
    // count as a registration.
    QTest::newRow("code as text") << QByteArray(R"({"code":"200","body":{"value":0}})") << unknown << responseError
                                  << "Registration verification failed!" << "Error 0:Registration verification failed!";
    // An answer without a verdict fails: an earlier "registered" is not kept.
    QTest::newRow("no body") << QByteArray(R"({"code":200})") << unknown << responseError << "Registration verification failed!"
                             << "Error 200:Registration verification failed!";
    QTest::newRow("body not an object") << QByteArray(R"({"code":200,"body":[0]})") << unknown << responseError
                                        << "Registration verification failed!" << "Error 200:Registration verification failed!";
    QTest::newRow("body without value") << QByteArray(R"({"code":200,"body":{"token":"x"}})") << unknown << responseError
                                        << "Registration verification failed!" << "Error 200:Registration verification failed!";
    // A proxy's error page or a cut body is a failed answer: never the registration of an earlier answer.
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << unknown << responseError
                              << "Registration verification failed!" << "Error -1:Registration verification failed!";
    QTest::newRow("cut body") << QByteArray(R"({"code":200,"body":{"val)") << unknown << responseError
                              << "Registration verification failed!" << "Error -1:Registration verification failed!";
    // The array's element would be a good answer on its own, but the outermost value must be an
    // object.
    QTest::newRow("JSON array") << QByteArray(R"([{"code":200,"body":{"value":0}}])") << unknown << responseError
                                << "Registration verification failed!" << "Error -1:Registration verification failed!";
}

void UomVerifyManagerTest::verifyOnTheWire()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(int, errorType);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    // Numbers the rows wire1, wire2 and so on. The UPIC is part of the request's fingerprint, so a
    // time recorded for one row does not limit the next.
    static int row = 0;
    auto manager = _manager(QStringLiteral("wire%1").arg(++row));
    UomSpecificationSettings *settings = _plugin->settings();
    // The automatic query has already logged a row for this serial; it is cut off below, so the
    // row of this query alone is compared.
    const QStringList rowsBefore = operateRows(_serial);
    _service->setAnswer(UomServiceStandIn::verifyPath, answer);
    // The answer limits the query (until the next check: the window is 0 here).
    QSignalSpy flag(manager.get(), &UomVerifyManager::verifyRegisterApiEnabledChanged);
    manager->queryRegisterStatus();
    QTRY_VERIFY_WITH_TIMEOUT(!flag.isEmpty(), ZvtTest::scaledMs(10000));

    const QList<UomServiceStandIn::Received> requests = _service->received();
    QCOMPARE(requests.size(), 1);
    const UomServiceStandIn::Received &request = requests.first();
    QCOMPARE(request.path, QByteArray(UomServiceStandIn::verifyPath));
    QCOMPARE(request.contentType, QByteArray("application/json;charset=utf-8"));
    // The map returns its keys sorted, so this shows which keys exist; their order on the wire is
    // shown by the raw comparison below.
    QCOMPARE(QStringList(request.envelope.keys()), (QStringList{"body", "id"}));
    QCOMPARE(request.envelope.value("id").toString(), kProducer);
    const QString cipher = request.envelope.value("body").toString();
    QCOMPARE(cipher, cipher.toLower());
    // Rebuilds the whole envelope from its parts: body before id, with no spaces and nothing else.
    QCOMPARE(request.raw, QByteArray(R"({"body":")") + cipher.toLatin1() + R"(","id":")" + kProducer.toLatin1() + "\"}");
    QCOMPARE(request.plain, QByteArray(R"({"UPIC_MSN":")") + manager->sn().toUtf8() + "\"}");

    // Answered: the request's time is recorded under its fingerprint.
    QCOMPARE(int(manager->registerStatus()), status);
    QCOMPARE(int(manager->errorType()), errorType);
    QCOMPARE(manager->submitErrorMsg(), message);
    const QString fingerprint = UomSpecificationSettings::requestFingerprint(settings->verifyRegisterUrl(), kProducer, kKeyId,
                                                                             manager->sn());
    // With a window of 0 the periodic check may already have removed the record and allowed the
    // query again. That is a second change of the flag, so either the record is there or two
    // changes were seen.
    QVERIFY(settings->hasRequestTime(fingerprint) || flag.size() >= 2);
    // Limits are kept per operation: an answered verification does not hold back the activation
    // report.
    QVERIFY(manager->reportActiveStateApiEnabled());
    const QStringList rows = operateRows(_serial).mid(rowsBefore.size());
    QCOMPARE(rows, logged.isEmpty() ? QStringList() : QStringList{QStringLiteral("实名状态验证|") + logged});
}

// Follows one token through the manager: it comes with the activation's answer, outlives the
// de-activation, whose answer has none, and goes out with the cancellation.
void UomVerifyManagerTest::activationAndCancellation()
{
    // With 60 seconds an operation stays limited from its first answer to the end of the test, so
    // _manager() must not wait for the limits to lift.
    _restartSettings(60000);
    auto manager = _manager(QStringLiteral("activation"), false);
    _service->setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":1,"token":"T0K-1"}})");
    manager->setVehicleActived(true);
    QTRY_VERIFY_WITH_TIMEOUT(manager->actived(), ZvtTest::scaledMs(10000));
    QCOMPARE(_service->received(UomServiceStandIn::activePath).first().plain,
             QByteArray(R"({"UPIC_MSN":"UPIC-activation","STATE":"1"})"));
    QVERIFY(!manager->reportActiveStateApiEnabled());
    manager->setVehicleActived(true); // limited: nothing sent
    QCOMPARE(_service->count(UomServiceStandIn::activePath), 1);

    // De-activation, then (100 ms after its answer) the cancellation with the token, even while the activation
    // report is limited.
    manager->setCancelType(1);
    // The quotes show that the reason is escaped in the JSON text: it must read back unchanged
    // from the parsed body.
    manager->setCancelReason(QStringLiteral("sold \"as is\""));
    _service->setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":2}})");
    _service->setAnswer(UomServiceStandIn::cancelPath, R"({"code":200,"body":{"value":3}})");
    QVERIFY(!manager->reportActiveStateApiEnabled());
    manager->cancelActiveAndRegister();
    // Deactivated comes from the value 3 in the cancellation's answer, so this wait covers the
    // de-activation, the delay and the cancellation.
    QTRY_COMPARE_WITH_TIMEOUT(manager->registerStatus(), UomVerifyManager::Deactivated, ZvtTest::scaledMs(10000));
    QVERIFY(!manager->actived());
    const QList<UomServiceStandIn::Received> active = _service->received(UomServiceStandIn::activePath);
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.at(1).plain, QByteArray(R"({"UPIC_MSN":"UPIC-activation","STATE":"2"})"));
    const QList<UomServiceStandIn::Received> cancel = _service->received(UomServiceStandIn::cancelPath);
    QCOMPARE(cancel.size(), 1);
    QCOMPARE(cancel.first().body.value("TOKEN").toString(), QStringLiteral("T0K-1"));
    QCOMPARE(cancel.first().body.value("TYPE").toString(), QStringLiteral("3"));
    QCOMPARE(cancel.first().body.value("REASON").toString(), QStringLiteral("sold \"as is\""));
    // Fixes the order TOKEN, TYPE, REASON in the deciphered text, which the lookups by key above
    // do not show.
    QVERIFY(cancel.first().plain.startsWith(R"({"TOKEN":"T0K-1","TYPE":"3","REASON":)"));
    QVERIFY2(cancel.first().atMs - active.at(1).atMs >= ZvtTimerScale::ms(UomVerifyManager::cancelRegisterDelayMs) * 9 / 10,
             qPrintable(QStringLiteral("%1 ms").arg(cancel.first().atMs - active.at(1).atMs)));
    // Skips the row of the automatic query. The cancellation's row joins the text of the cancel
    // type and the reason with a space.
    QCOMPARE(operateRows(_serial).mid(1),
             (QStringList{"激活状态上报|激活", "激活状态上报|未激活", "注销实名登记|所有权变更 sold \"as is\""}));

    // A second cancellation: the cancel operation is limited now.
    QVERIFY(!manager->cancelRegisterApiEnabled());
    manager->cancelRegister();
    QCOMPARE(_service->count(UomServiceStandIn::cancelPath), 1);
    // The manager goes before its settings are replaced, and the window returns to 0, without
    // which the next _manager() would wait for its limits in vain.
    manager.reset();
    _restartSettings(0);
}

// Has two requests open at once and lets the later one be answered first. Matched by order of
// arrival, the activation's value 1 would be read as a verification and the 99 as an activation.
void UomVerifyManagerTest::answersMatchedToRequests()
{
    auto manager = _manager(QStringLiteral("matched"));
    const int rowsBefore = int(operateRows(_serial).size());
    // The query's answer comes last, the activation's first.
    _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":99}})",
                        ZvtTimerScale::ms(UomVerifyManager::waitResultMs) / 5 + ZvtTest::scaledMs(200));
    _service->setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":1,"token":"T"}})");
    manager->queryRegisterStatus();
    manager->setVehicleActived(true);
    QTRY_COMPARE_WITH_TIMEOUT(manager->registerStatus(), UomVerifyManager::UnRegisteredStatus, ZvtTest::scaledMs(10000));
    QVERIFY(manager->actived());
    // The log follows the order of the answers, not that of the requests.
    QCOMPARE(operateRows(_serial).mid(rowsBefore), (QStringList{"激活状态上报|激活", "实名状态验证|无记录"}));
    // With a window of 0 both limits may already be lifted again; then the two requests received
    // must do as proof.
    QVERIFY(!manager->verifyRegisterApiEnabled() || !manager->reportActiveStateApiEnabled()
            || _service->count() == 2);
}

void UomVerifyManagerTest::timeoutThenCancellation()
{
    // The client's time-out is taken when the manager is made.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    auto manager = _manager(QStringLiteral("timeout"));
    const int rowsBefore = int(operateRows(_serial).size());
    _service->setSilent(UomServiceStandIn::verifyPath);
    _service->setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":1}})");
    // Right after the time-out, another operation is started: the cancellation that follows is not its outcome.
    QElapsedTimer elapsed;
    QString timeoutMessage;
    qint64 timedOutAfter = -1;
    // Starts at a value the test does not expect, so the comparison below fails unless the handler
    // has stored the status.
    UomVerifyManager::RegisterStatus statusAtTimeout = UomVerifyManager::RegisteredStatus;
    // Runs inside the manager's own signal. timedOutAfter is set before setVehicleActived(),
    // because the new operation may change the message again and the handler must not act a second
    // time.
    QMetaObject::Connection next = connect(manager.get(), &UomVerifyManager::submitErrorMsgChanged, this, [&] {
        if (manager->errorType() == UomVerifyManager::NetworkError && timedOutAfter < 0) {
            timedOutAfter = elapsed.elapsed();
            timeoutMessage = manager->submitErrorMsg();
            statusAtTimeout = manager->registerStatus();
            manager->setVehicleActived(true);
        }
    });
    elapsed.start();
    manager->queryRegisterStatus();
    // The margin is added to the client's own, already shortened time-out, so the wait cannot end
    // before it.
    QTRY_VERIFY_WITH_TIMEOUT(timedOutAfter >= 0, manager->client()->timeoutMs() + ZvtTest::scaledMs(10000));
    QVERIFY(timedOutAfter >= manager->client()->timeoutMs() * 9 / 10);
    const QString url = _plugin->settings()->verifyRegisterUrl();
    QCOMPARE(timeoutMessage, QStringLiteral("Network Error:Registration verification failed!Request timeout for URL: ") + url);
    QCOMPARE(statusAtTimeout, UomVerifyManager::UnknownStatus);
    // The activation's own answer, after the cancellation of the timed-out query.
    QTRY_VERIFY_WITH_TIMEOUT(manager->actived(), ZvtTest::scaledMs(10000));
    // The handler refers to local variables, so it is detached as soon as the test has what it
    // needs.
    disconnect(next);
    // The activation keeps its own outcome: the late cancellation of the query puts no error on
    // it.
    QCOMPARE(manager->errorType(), UomVerifyManager::NoError);
    QCOMPARE(manager->client()->pendingCount(), 0);
    QCOMPARE(operateRows(_serial).mid(rowsBefore),
             (QStringList{QStringLiteral("实名状态验证|Request timeout for URL: ") + url, "激活状态上报|激活"}));
    // Nothing of the query was recorded: a network error is no answer.
    QVERIFY(!_plugin->settings()->hasRequestTime(
        UomSpecificationSettings::requestFingerprint(url, kProducer, kKeyId, manager->sn())));
}

// The change is made on a manager that was complete, so each row lacks one thing. Three rows name
// the failed operation in the message; the disabled manager gives no error and no text.
void UomVerifyManagerTest::refusedRequests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("errorType");
    QTest::addColumn<QString>("message");

    const int invalid = UomVerifyManager::InvalidError;
    QTest::newRow("no UPIC") << "query" << "sn" << invalid << "Registration verification failed!Incomplete information";
    // The shortened key has 30 hex digits, 15 bytes instead of 16. It is refused and not filled up
    // to length.
    QTest::newRow("key too short: never zero-filled") << "activate" << "shortKey" << invalid
                                                      << "Activation failed!Incomplete information";
    QTest::newRow("no URL") << "deactivate" << "noUrl" << invalid << "Activation cancellation failed!Incomplete information";
    QTest::newRow("cancellation without token") << "cancel" << "" << invalid
                                                << "Registration cancellation failed!Incomplete information";
    QTest::newRow("disabled: skipped") << "query" << "disabled" << int(UomVerifyManager::NoError) << QString();
}

void UomVerifyManagerTest::refusedRequests()
{
    QFETCH(QString, operation);
    QFETCH(QString, change);
    QFETCH(int, errorType);
    QFETCH(QString, message);
    auto manager = _manager(QStringLiteral("refused-") + change);
    // Set for every row, so that in the cancellation row the token is what is missing. No
    // activation has been answered there, so the manager has none.
    manager->setCancelReason(QStringLiteral("reason"));
    QCOMPARE(manager->errorType(), UomVerifyManager::NoError);
    if (change == QLatin1String("sn")) {
        manager->setSn(QString());
    } else if (change == QLatin1String("shortKey")) {
        manager->setKeyId(QStringLiteral("0123-4567-89ab-cdef-0123-4567-89ab-cd")); // 15 bytes
    } else if (change == QLatin1String("disabled")) {
        manager->setEnabled(false);
    } else if (change == QLatin1String("noUrl")) {
        // The file then holds this one key with an empty address. The manager already exists, and
        // takes the change from the plugin's new settings when it is asked to report.
        SettingsTest::resetSettingsFile({{QStringLiteral("UomSpecification/reportActiveStateUrl"), QString()}});
        SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(0);
        SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
        QCOMPARE(_plugin->settings()->reportActiveStateUrl(), QString());
    }
    if (operation == QLatin1String("query")) {
        manager->queryRegisterStatus();
    } else if (operation == QLatin1String("activate")) {
        manager->setVehicleActived(true);
    } else if (operation == QLatin1String("deactivate")) {
        manager->setVehicleActived(false);
    } else {
        manager->cancelRegister();
    }
    QCOMPARE(int(manager->errorType()), errorType);
    QCOMPARE(manager->submitErrorMsg(), message);
    QCOMPARE(manager->client()->pendingCount(), 0);
    QCOMPARE(_service->count(), 0);
    if (change == QLatin1String("noUrl")) {
        _restartSettings(0);
    }
}

// Uses two managers with the same identity, and so the same fingerprint, to show that the limit
// rests on the stored time and not on the state of one manager.
void UomVerifyManagerTest::requestLimitAcrossRestart()
{
    _restartSettings(1500);
    QCOMPARE(_plugin->settings()->minInterval(), quint64(1500));
    auto manager = _manager(QStringLiteral("limit"), false);
    // The first query was answered; it stays limited while not more than the interval has passed.
    const QString fingerprint = UomSpecificationSettings::requestFingerprint(_plugin->settings()->verifyRegisterUrl(),
                                                                             kProducer, kKeyId, manager->sn());
    QVERIFY(_plugin->settings()->hasRequestTime(fingerprint));
    // The stored time in milliseconds since the epoch, the start of the 1500 ms window that is
    // measured below.
    const qint64 answered = qint64(_plugin->settings()->requestTime(fingerprint));
    QVERIFY(!manager->verifyRegisterApiEnabled());
    QVERIFY(manager->reportActiveStateApiEnabled());
    // A limited query is dropped silently: no request and no error.
    manager->queryRegisterStatus();
    QCOMPARE(_service->count(), 0);
    QCOMPARE(manager->errorType(), UomVerifyManager::NoError);

    // A restart within the interval: the stored time keeps it limited.
    Fact *region = SettingsManager::instance()->remoteIDSettings()->region();
    // The region changes but the file stays, unlike in _restartSettings(), so the new settings
    // find the time stored by the old ones.
    region->setRawValue(0);
    region->setRawValue(2);
    QVERIFY(_plugin->settings()->hasRequestTime(fingerprint));
    UomVerifyManager restarted(_vehicle);
    restarted.setEnabled(true);
    restarted.setProducerId(kProducer);
    restarted.setKeyId(kKeyId);
    // Completes the identity, which would start the automatic query at once if the limit did not
    // hold it.
    restarted.setSn(manager->sn());
    QVERIFY(restarted.isValid());
    QVERIFY(!restarted.verifyRegisterApiEnabled());
    QCOMPARE(_service->count(), 0); // its automatic query was limited too

    // Allowed again at the first check after the interval; the entry goes at the same check.
    QTRY_VERIFY_WITH_TIMEOUT(restarted.verifyRegisterApiEnabled(), ZvtTest::scaledMs(10000));
    QVERIFY(QDateTime::currentMSecsSinceEpoch() - answered > 1500);
    QVERIFY(!_plugin->settings()->hasRequestTime(fingerprint));
    QTRY_COMPARE_WITH_TIMEOUT(_service->count(), 1, ZvtTest::scaledMs(5000)); // the automatic query, now let through
    manager.reset();
    _restartSettings(0);
}

// An empty string means that there is nothing to object to: the query was answered, whatever the
// verdict, or the manager is disabled. Otherwise the text of the failure is returned.
void UomVerifyManagerTest::waitForResult()
{
    auto manager = _manager(QStringLiteral("wait"));
    _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":3}})");
    QCOMPARE(manager->queryRegisterStatusWaitResult(), QString());
    QCOMPARE(manager->registerStatus(), UomVerifyManager::Deactivated);
    QVERIFY(_waitApiEnabled(manager.get()));

    // An earlier query's answer during the wait does not end it: its own answer does.
    _service->clear();
    const int wait = ZvtTimerScale::ms(UomVerifyManager::waitResultMs);
    // The queued answer serves the first query after about 500 ms unscaled, the standing one the
    // second after about 1000 ms. Had the first answer ended the wait, the status would be
    // registered and not unregistered.
    _service->queueAnswer(UomServiceStandIn::verifyPath, kRegistered, wait / 6);
    _service->setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":99}})", wait / 3);
    manager->queryRegisterStatus();
    QCOMPARE(manager->queryRegisterStatusWaitResult(), QString());
    QCOMPARE(manager->registerStatus(), UomVerifyManager::UnRegisteredStatus);
    QCOMPARE(_service->count(), 2);
    QVERIFY(_waitApiEnabled(manager.get()));

    // The waits that run out.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _service->setSilent(UomServiceStandIn::verifyPath);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(manager->queryRegisterStatusWaitResult(), QStringLiteral("Registration verification failed!Timeout."));
    QVERIFY(elapsed.elapsed() >= ZvtTimerScale::ms(UomVerifyManager::waitResultMs) * 9 / 10);

    // Incomplete information: refused at once, the wait runs out all the same.
    manager->setSn(QString());
    elapsed.restart();
    QCOMPARE(manager->queryRegisterStatusWaitResult(), QStringLiteral("Registration verification failed!Timeout."));
    QVERIFY(elapsed.elapsed() >= ZvtTimerScale::ms(UomVerifyManager::waitResultMs) * 9 / 10);
    // A disabled manager gives no objection, although its identity is still incomplete.
    manager->setEnabled(false);
    QCOMPARE(manager->queryRegisterStatusWaitResult(), QString());
}

void UomVerifyManagerTest::forceBindWithoutModule()
{
    auto manager = _manager(QStringLiteral("bind"));
    QVERIFY(manager->isValid());
    // This setting is shared through the plugin, so it is switched off again below, before the
    // producer is set, because setting the producer evaluates the identity again.
    _plugin->settings()->setForceBind(true);
    manager->setProducerId(QString()); // re-evaluates: with forceBind only the module counts
    QVERIFY(!manager->isValid());
    QCOMPARE(manager->errorType(), UomVerifyManager::RIDNotFoundError);
    QCOMPARE(manager->submitErrorMsg(), QStringLiteral("Not available RID module."));
    _plugin->settings()->setForceBind(false);
    manager->setProducerId(kProducer);
    QVERIFY(manager->isValid());
    QCOMPARE(manager->errorType(), UomVerifyManager::NoError);
}

// Searches the messages of the whole run for this token and for the key.
void UomVerifyManagerTest::noSecretsLogged()
{
    auto manager = _manager(QStringLiteral("secrets"));
    _service->setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":1,"token":"S3CRET-T0KEN"}})");
    manager->setVehicleActived(true);
    QTRY_VERIFY_WITH_TIMEOUT(manager->actived(), ZvtTest::scaledMs(10000));
    // Held to the end of the function. The mutex is not recursive, so nothing from here on may log
    // through Qt in this thread: collectMessage would wait for the lock for ever.
    QMutexLocker locker(&s_logMutex);
    // Keeps the search from passing on an empty log: the line of a received answer must be there,
    // with its secret shown as "***".
    bool answerLogged = false;
    for (const QString &line : std::as_const(s_log)) {
        QVERIFY2(!line.contains(QStringLiteral("S3CRET-T0KEN")), qPrintable(line));
        QVERIFY2(!line.contains(kKeyId, Qt::CaseInsensitive) && !line.contains(QStringLiteral("0123456789abcdef")),
                 qPrintable(line));
        answerLogged = answerLogged || (line.contains(QStringLiteral("_onClientResponseReceived")) && line.contains(QStringLiteral("\"***\"")));
    }
    QVERIFY(answerLogged);
}

int main(int argc, char *argv[])
{
    // Comes before the application object, whose constructor already runs in this environment.
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    UomVerifyManagerTest test;
    ZvtTest::endAtOnceAfterListing(argc, argv);
    return QTest::qExec(&test, argc, argv);
}

#include "UomVerifyManagerTest.moc"
