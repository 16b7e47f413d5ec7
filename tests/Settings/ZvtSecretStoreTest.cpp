/*
 * Drives ZvtSecretStore both directly and through the settings classes whose facts are secret,
 * then looks for the result from outside: in the secret service or the fallback file, in the
 * settings file, in the log and in the messages shown to the user. The store answers later through
 * the event loop, so writeAndWait(), readAndWait() and waitIdle() turn its calls into blocking
 * steps. Tests of the store alone use their own service name and a file in a temporary directory,
 * while tests through settings share ZvtSecretStore::instance() and its default file. Every secret
 * value contains the same marker text, which lets one search in cleanup() find a leak into the
 * log.
 */
#include "AppSettings.h"
#include "MavlinkSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtSecretStore.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtTest/QtTest>

// Runs twice: with a secret service of its own (ZVT_TEST_SECRET_SERVICE=running, under with-secret-service) and
// with none reachable (ZVT_TEST_SECRET_SERVICE=absent), where the owner-only file takes its place.
namespace {

// Guards s_messages, because Qt calls a message handler on whichever thread logs.
QMutex s_messagesMutex;
QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The inner scope ends the lock before the message is passed on, so the previous handler
        // never runs while the mutex is held.
        QMutexLocker locker(&s_messagesMutex);
        s_messages << message;
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

// Counts messages that contain the text, not occurrences within them. The list grows through the
// whole run, so a test that wants its own share takes the count before and subtracts it.
int countMessages(const QString &text)
{
    QMutexLocker locker(&s_messagesMutex);
    return static_cast<int>(s_messages.filter(text).size());
}

bool serviceRunning()
{
    return qEnvironmentVariable("ZVT_TEST_SECRET_SERVICE") == QLatin1String("running");
}

const QString kTestService = QStringLiteral("ZvtSecretStoreTest");
// Each name serves three times: as property of the settings group, as key in the settings file and
// as key in the store. The last belongs to MavlinkSettings, the others to AppSettings.
const QStringList kSettingKeys = {"tiandituToken", "mapboxToken", "esriToken", "vworldToken", "mavlink2SigningKey"};

// What the secret service holds, asked from outside the station.
bool serviceLookup(const QString &service, const QString &key, QString &value)
{
    // Asks through a separate program, so nothing the store keeps in memory can hide a missing
    // entry. Finding an entry takes both a zero exit code and some output, so an empty stored
    // value counts as not there.
    QByteArray out;
    QByteArray err;
    const int code = ZvtTest::runProgram(QStringLiteral("secret-tool"),
                                         {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key},
                                         &out, &err, 20000);
    value = QString::fromUtf8(out);
    return code == 0 && !out.isEmpty();
}

QJsonObject fileContents(const QString &path)
{
    // A missing file, one that cannot be opened and one that is not a JSON object all give the
    // same empty object. A test that must tell them apart reads the file itself, as
    // damagedFileIsKept() does.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Where the store keeps key for service in this run, if it holds it.
bool storedValue(const QString &service, const QString &filePath, const QString &key, QString &value)
{
    if (serviceRunning()) {
        return serviceLookup(service, key, value);
    }
    // The file is one flat object from key to value without a service name, so service has no
    // effect here. contains() decides the result, so a key that is present with an empty value
    // still counts as stored.
    const QJsonObject secrets = fileContents(filePath);
    value = secrets.value(key).toString();
    return secrets.contains(key);
}

bool writeAndWait(ZvtSecretStore &store, const QString &key, const QString &value, QString *error = nullptr)
{
    // The callback writes to local variables by reference. The context dies with this function,
    // and the store drops answers for a dead context, so an answer after the timeout cannot reach
    // variables that are gone.
    QObject context;
    bool done = false;
    bool result = false;
    store.write(key, value, &context, [&](bool ok, const QString &errorString) {
        done = true;
        result = ok;
        if (error) {
            *error = errorString;
        }
    });
    // False means either refused or not answered in time. After a timeout error is left as the
    // caller passed it.
    if (!QTest::qWaitFor([&]() { return done; }, 20000)) {
        return false;
    }
    return result;
}

QPair<ZvtSecretStore::ReadResult, QString> readAndWait(ZvtSecretStore &store, const QString &key)
{
    QObject context;
    bool done = false;
    // Starts as Failed, so a timeout is reported as a failure and cannot be taken for NotFound.
    QPair<ZvtSecretStore::ReadResult, QString> result{ZvtSecretStore::ReadResult::Failed, QString()};
    store.read(key, &context, [&](ZvtSecretStore::ReadResult readResult, const QString &value) {
        done = true;
        result = {readResult, value};
    });
    (void)QTest::qWaitFor([&]() { return done; }, 20000);
    return result;
}

void waitIdle(ZvtSecretStore *store)
{
    // Runs the event loop until the queue is empty. On a timeout the macro marks the test as
    // failed but returns only from this helper, so the calling test goes on to its next line.
    QTRY_COMPARE_WITH_TIMEOUT(store->pendingOperations(), 0, 20000);
}

} // namespace

class ZvtSecretStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void operationsInOrder();
    void goneContextGetsNoAnswer();
    void fallbackSaidOnce();
    void fallbackFileMovesIntoService();
    void damagedFileIsKept();
    void clearCopyMoved_data();
    void clearCopyMoved();
    void storedSecretWins();
    void valueSetWhileLoading();
    void refusedMoveKeepsClearCopy();
    void enteredSecretOnlyInStore();
    void fallbackToldOnce();
    void refusalToldOnce_data();
    void refusalToldOnce();
    // Locks the test's keyring for the rest of the run: last.
    void refusedUnlockToldOnce();

private:
    // Lies in the temporary directory, which is deleted together with the test object, so these
    // files stay apart from the shared store's default file.
    QString _fallbackPath() const { return QDir(_dir.path()).filePath(QStringLiteral("test.secrets.json")); }
    void _clearStationSecrets();

    QTemporaryDir _dir;
};

void ZvtSecretStoreTest::initTestCase()
{
    const QString mode = qEnvironmentVariable("ZVT_TEST_SECRET_SERVICE");
    if (mode != QLatin1String("running") && mode != QLatin1String("absent")) {
        // A skip in initTestCase() skips all the tests, so a run without a clear mode reports
        // nothing as passed.
        QSKIP("ZVT_TEST_SECRET_SERVICE is neither running nor absent");
    }
    s_previousHandler = qInstallMessageHandler(captureMessages);
}

void ZvtSecretStoreTest::init()
{
    // Removes plain files only. A test that puts a directory at the default path has to delete it
    // itself, or the shared store would stay unusable for the tests after it.
    QFile::remove(_fallbackPath());
    QFile::remove(ZvtSecretStore::defaultFallbackFilePath());
    SettingsTest::resetSettingsFile();
    _clearStationSecrets();
}

void ZvtSecretStoreTest::cleanup()
{
    // Comes first, so that messages from operations still under way are in the list before it is
    // searched. Since the list is not emptied between tests, one leak fails every later cleanup()
    // too.
    waitIdle(ZvtSecretStore::instance());
    // No secret reaches the log.
    QMutexLocker locker(&s_messagesMutex);
    QVERIFY2(s_messages.filter(QStringLiteral("SeCrEt")).isEmpty(), qPrintable(s_messages.filter(QStringLiteral("SeCrEt")).join('\n')));
}

void ZvtSecretStoreTest::_clearStationSecrets()
{
    ZvtSecretStore *store = ZvtSecretStore::instance();
    for (const QString &key : kSettingKeys) {
        // No answer is looked at, because removing a key that is not stored counts as success. The
        // wait afterwards keeps these removals from overlapping with the test itself.
        store->remove(key, this);
    }
    waitIdle(store);
}

void ZvtSecretStoreTest::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    // The rows aim at the ways a value can be changed on its way: characters of several bytes in
    // UTF-8, a length of 4007 characters, and blanks, quotes and separators that need escaping in
    // some formats.
    QTest::newRow("plain") << QStringLiteral("SeCrEt-abc123");
    QTest::newRow("unicode") << QStringLiteral("SeCrEt-ключ-密钥-🔑");
    QTest::newRow("long") << QStringLiteral("SeCrEt-") + QString(4000, QLatin1Char('x'));
    QTest::newRow("spaces and quotes") << QStringLiteral("SeCrEt- a \"b\" 'c' =d;e");
}

void ZvtSecretStoreTest::roundTrip()
{
    QFETCH(QString, value);
    ZvtSecretStore store(kTestService, _fallbackPath());
    QVERIFY(writeAndWait(store, QStringLiteral("roundTrip"), value));
    // Asked only after a first operation: a new store reports false until it has found out that no
    // service answers.
    QCOMPARE(store.usingFallback(), !serviceRunning());

    const auto read = readAndWait(store, QStringLiteral("roundTrip"));
    QCOMPARE(read.first, ZvtSecretStore::ReadResult::Found);
    QCOMPARE(read.second, value);

    QString outside;
    QVERIFY(storedValue(kTestService, _fallbackPath(), QStringLiteral("roundTrip"), outside));
    QCOMPARE(outside, value);
    if (serviceRunning()) {
        QVERIFY(!QFile::exists(_fallbackPath()));
    } else {
        // Qt reports the rights of the current user in addition to those of the owner. The user
        // bits are masked out, and what remains must be exactly read and write for the owner, so
        // any group, other or execute bit fails.
        QCOMPARE(QFile::permissions(_fallbackPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A second key, to show that remove() takes out its own key and leaves the rest of the store
    // alone.
    QVERIFY(writeAndWait(store, QStringLiteral("other"), QStringLiteral("SeCrEt-other")));
    bool removed = false;
    store.remove(QStringLiteral("roundTrip"), this, [&](bool ok, const QString &) { removed = ok; });
    QTRY_VERIFY(removed);
    QCOMPARE(readAndWait(store, QStringLiteral("roundTrip")).first, ZvtSecretStore::ReadResult::NotFound);
    QVERIFY(!storedValue(kTestService, _fallbackPath(), QStringLiteral("roundTrip"), outside));
    QCOMPARE(readAndWait(store, QStringLiteral("other")).second, QStringLiteral("SeCrEt-other"));

    // Removing what is not there succeeds.
    bool again = false;
    store.remove(QStringLiteral("roundTrip"), this, [&](bool ok, const QString &) { again = ok; });
    QTRY_VERIFY(again);
    store.remove(QStringLiteral("other"), this);
    waitIdle(&store);
}

void ZvtSecretStoreTest::operationsInOrder()
{
    ZvtSecretStore store(kTestService, _fallbackPath());
    QStringList answers;
    // Four calls are queued without waiting in between. The reads show the order: the first must
    // see the value of the first write, ending in \"one\", and the second the overwritten value,
    // ending in \"two\". Running them out of turn would swap or repeat these endings.
    store.write(QStringLiteral("order"), QStringLiteral("SeCrEt-one"), this, [&](bool ok, const QString &) { answers << QStringLiteral("w1:%1").arg(ok); });
    store.read(QStringLiteral("order"), this, [&](ZvtSecretStore::ReadResult, const QString &value) { answers << QStringLiteral("r:") + value.right(3); });
    store.write(QStringLiteral("order"), QStringLiteral("SeCrEt-two"), this, [&](bool ok, const QString &) { answers << QStringLiteral("w2:%1").arg(ok); });
    store.read(QStringLiteral("order"), this, [&](ZvtSecretStore::ReadResult, const QString &value) { answers << QStringLiteral("r:") + value.right(3); });
    // Nothing is answered from within the call.
    QVERIFY(answers.isEmpty());
    QCOMPARE(store.pendingOperations(), 4);
    // Created before the event loop runs again, so the signal cannot have been sent already and be
    // missed by wait().
    QSignalSpy idle(&store, &ZvtSecretStore::idle);
    QVERIFY(idle.wait(20000));
    QCOMPARE(answers, (QStringList{"w1:1", "r:one", "w2:1", "r:two"}));
    store.remove(QStringLiteral("order"), this);
    waitIdle(&store);
}

void ZvtSecretStoreTest::goneContextGetsNoAnswer()
{
    ZvtSecretStore store(kTestService, _fallbackPath());
    bool answered = false;
    auto *context = new QObject();
    store.read(QStringLiteral("gone"), context, [&](ZvtSecretStore::ReadResult, const QString &) { answered = true; });
    // Deleted before the event loop has run, so the answer is still to come. The operation itself
    // must finish, or waitIdle() would time out; only its callback is dropped.
    delete context;
    waitIdle(&store);
    QVERIFY(!answered);
}

void ZvtSecretStoreTest::fallbackSaidOnce()
{
    if (serviceRunning()) {
        QSKIP("a secret service runs");
    }
    // The log covers the whole run and earlier tests use the fallback too, so only the increase is
    // compared with 1.
    const int before = countMessages(QStringLiteral("No secret service available"));
    ZvtSecretStore store(kTestService, _fallbackPath());
    QSignalSpy changed(&store, &ZvtSecretStore::usingFallbackChanged);
    QVERIFY(!store.usingFallback());
    QVERIFY(writeAndWait(store, QStringLiteral("a"), QStringLiteral("SeCrEt-a")));
    QVERIFY(writeAndWait(store, QStringLiteral("b"), QStringLiteral("SeCrEt-b")));
    QCOMPARE(readAndWait(store, QStringLiteral("a")).second, QStringLiteral("SeCrEt-a"));
    QVERIFY(store.usingFallback());
    // Three operations went to the file, but the state changed once, from false to true, and is
    // signalled once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(countMessages(QStringLiteral("No secret service available")) - before, 1);
    QCOMPARE(countMessages(QStringLiteral("owner-only file")) >= 1, true);
    QVERIFY(fileContents(_fallbackPath()).contains(QStringLiteral("b")));
}

void ZvtSecretStoreTest::fallbackFileMovesIntoService()
{
    if (!serviceRunning()) {
        QSKIP("no secret service runs");
    }
    QFile file(_fallbackPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written by hand in the store's own format. Only one of the two keys is read below, so the
    // other shows what happens to entries nobody asked for.
    file.write(R"({"moved": "SeCrEt-from-file", "kept": "SeCrEt-kept"})");
    file.close();

    ZvtSecretStore store(kTestService, _fallbackPath());
    const auto read = readAndWait(store, QStringLiteral("moved"));
    QCOMPARE(read.first, ZvtSecretStore::ReadResult::Found);
    QCOMPARE(read.second, QStringLiteral("SeCrEt-from-file"));
    // The caller may get the value before the move is complete, so the service and the file are
    // looked at only when the store is idle.
    waitIdle(&store);
    QString outside;
    QVERIFY(serviceLookup(kTestService, QStringLiteral("moved"), outside));
    QCOMPARE(outside, QStringLiteral("SeCrEt-from-file"));
    const QJsonObject left = fileContents(_fallbackPath());
    QVERIFY(!left.contains(QStringLiteral("moved")));
    // The move goes key by key: an entry that was not read stays in the file, which must therefore
    // not be deleted after the first move.
    QVERIFY(left.contains(QStringLiteral("kept")));
    store.remove(QStringLiteral("moved"), this);
    waitIdle(&store);
}

void ZvtSecretStoreTest::damagedFileIsKept()
{
    if (serviceRunning()) {
        QSKIP("a secret service runs");
    }
    QFile file(_fallbackPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();

    ZvtSecretStore store(kTestService, _fallbackPath());
    QString error;
    // The write has to fail instead of starting a new file, since replacing the damaged one would
    // destroy whatever could still be recovered from it.
    QVERIFY(!writeAndWait(store, QStringLiteral("x"), QStringLiteral("SeCrEt-x"), &error));
    QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
    // Failed, not NotFound: a caller must be able to tell that the store is unreadable from the
    // case that no such secret exists.
    QCOMPARE(readAndWait(store, QStringLiteral("x")).first, ZvtSecretStore::ReadResult::Failed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{ not json"));
}

void ZvtSecretStoreTest::clearCopyMoved_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : kSettingKeys) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void ZvtSecretStoreTest::clearCopyMoved()
{
    QFETCH(QString, key);
    const QString clear = QStringLiteral("SeCrEt-clear-") + key;
    // The clear copy must be in the settings file before the group is built, because the group
    // picks it up on construction.
    SettingsTest::resetSettingsFile({{key, clear}});

    QScopedPointer<SettingsGroup> group;
    if (key == QLatin1String("mavlink2SigningKey")) {
        group.reset(new MavlinkSettings());
    } else {
        group.reset(new AppSettings());
    }
    auto *fact = qobject_cast<SettingsFact *>(group->property(key.toLatin1().constData()).value<Fact *>());
    QVERIFY(fact->secret());
    // Shown at once, before the store has answered.
    QCOMPARE(fact->rawValue().toString(), clear);
    // secretLoaded() tells that the store has answered the read. Writing the value to the store
    // and deleting the clear copy can still be pending, hence waitIdle() before the files are
    // checked.
    QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
    waitIdle(ZvtSecretStore::instance());
    QCOMPARE(fact->rawValue().toString(), clear);

    QVERIFY(!SettingsTest::settingsFileContents().contains(key));
    // Searches the raw text as well, so a copy left under another key or in another section would
    // also be found.
    QVERIFY(!SettingsTest::settingsFileText().contains("SeCrEt"));
    QString stored;
    QVERIFY(storedValue(QStringLiteral("Morvane_unittest"), ZvtSecretStore::defaultFallbackFilePath(), key, stored));
    QCOMPARE(stored, clear);
}

void ZvtSecretStoreTest::storedSecretWins()
{
    ZvtSecretStore *store = ZvtSecretStore::instance();
    // Two different values compete: this one in the store and an older one in the settings file.
    // The store's value must win, and the clear copy is deleted without being written over it.
    QVERIFY(writeAndWait(*store, QStringLiteral("mapboxToken"), QStringLiteral("SeCrEt-stored")));
    SettingsTest::resetSettingsFile({{QStringLiteral("mapboxToken"), QStringLiteral("SeCrEt-old")}});
    AppSettings settings;
    auto *fact = qobject_cast<SettingsFact *>(settings.mapboxToken());
    QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
    QCOMPARE(fact->rawValue().toString(), QStringLiteral("SeCrEt-stored"));
    waitIdle(store);
    QVERIFY(!SettingsTest::settingsFileContents().contains(QStringLiteral("mapboxToken")));
    QString stored;
    QVERIFY(storedValue(QStringLiteral("Morvane_unittest"), ZvtSecretStore::defaultFallbackFilePath(), QStringLiteral("mapboxToken"), stored));
    QCOMPARE(stored, QStringLiteral("SeCrEt-stored"));
}

void ZvtSecretStoreTest::valueSetWhileLoading()
{
    SettingsTest::resetSettingsFile({{QStringLiteral("esriToken"), QStringLiteral("SeCrEt-old")}});
    AppSettings settings;
    auto *fact = qobject_cast<SettingsFact *>(settings.esriToken());
    // Holds because the event loop has not run since construction, so the store cannot have
    // answered yet. The value set next falls into exactly this gap.
    QVERIFY(!fact->secretLoaded());
    fact->setRawValue(QStringLiteral("SeCrEt-typed"));
    QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
    waitIdle(ZvtSecretStore::instance());
    // The user's entry must survive the late answer: neither the old clear copy nor an empty
    // result from the store may replace it, in memory or in the store.
    QCOMPARE(fact->rawValue().toString(), QStringLiteral("SeCrEt-typed"));
    QVERIFY(!SettingsTest::settingsFileContents().contains(QStringLiteral("esriToken")));
    QString stored;
    QVERIFY(storedValue(QStringLiteral("Morvane_unittest"), ZvtSecretStore::defaultFallbackFilePath(), QStringLiteral("esriToken"), stored));
    QCOMPARE(stored, QStringLiteral("SeCrEt-typed"));
}

void ZvtSecretStoreTest::refusedMoveKeepsClearCopy()
{
    if (serviceRunning()) {
        QSKIP("the secret service accepts everything");
    }
    // A directory where the file should be: the store can neither read nor write it.
    const QString path = ZvtSecretStore::defaultFallbackFilePath();
    QVERIFY(QDir().mkpath(path));
    SettingsTest::resetSettingsFile({{QStringLiteral("vworldToken"), QStringLiteral("SeCrEt-keep")}});
    {
        AppSettings settings;
        auto *fact = qobject_cast<SettingsFact *>(settings.vworldToken());
        // Becomes true even when the read failed. It means that loading is over, not that a secret
        // was found.
        QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
        waitIdle(ZvtSecretStore::instance());
        QCOMPARE(fact->rawValue().toString(), QStringLiteral("SeCrEt-keep"));
        // The clear copy is the only one left when the store refuses, so it may be deleted only
        // after a successful write. Deleting it first would lose the secret.
        QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("vworldToken")).toString(), QStringLiteral("SeCrEt-keep"));
    }
    QVERIFY(QDir(path).removeRecursively());

    // Once the store works again the copy moves.
    AppSettings settings;
    // A new settings object is needed, as the move is tried while a group loads. The first one
    // ended with the block above.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SettingsFact *>(settings.vworldToken())->secretLoaded(), 20000);
    waitIdle(ZvtSecretStore::instance());
    QVERIFY(!SettingsTest::settingsFileContents().contains(QStringLiteral("vworldToken")));
}

void ZvtSecretStoreTest::enteredSecretOnlyInStore()
{
    MavlinkSettings settings;
    auto *key = qobject_cast<SettingsFact *>(settings.mavlink2SigningKey());
    // Waits for the load to finish, so this covers an ordinary later entry and not the case of
    // valueSetWhileLoading().
    QTRY_VERIFY_WITH_TIMEOUT(key->secretLoaded(), 20000);
    key->setRawValue(QStringLiteral("SeCrEt-signing"));
    waitIdle(ZvtSecretStore::instance());
    QVERIFY(!SettingsTest::settingsFileText().contains("SeCrEt"));
    QVERIFY(!SettingsTest::settingsFileText().contains("mavlink2SigningKey"));
    QString stored;
    QVERIFY(storedValue(QStringLiteral("Morvane_unittest"), ZvtSecretStore::defaultFallbackFilePath(), QStringLiteral("mavlink2SigningKey"), stored));
    QCOMPARE(stored, QStringLiteral("SeCrEt-signing"));

    // An empty value means deletion: the entry itself must disappear from the store, not remain
    // with an empty text.
    key->setRawValue(QString());
    waitIdle(ZvtSecretStore::instance());
    QVERIFY(!storedValue(QStringLiteral("Morvane_unittest"), ZvtSecretStore::defaultFallbackFilePath(), QStringLiteral("mavlink2SigningKey"), stored));
}

namespace {

ZvtTestApplication *testApp()
{
    // The cast is valid because main() creates the application as a ZvtTestApplication. These
    // helpers must not be called before that.
    return static_cast<ZvtTestApplication *>(QCoreApplication::instance());
}

// The messages shown to the user since start that contain text.
QStringList shownMessages(const QString &text)
{
    QStringList messages;
    for (const auto &message : testApp()->appMessages()) {
        if (message.second.contains(text)) {
            messages << message.second;
        }
    }
    return messages;
}

} // namespace

void ZvtSecretStoreTest::fallbackToldOnce()
{
    if (serviceRunning()) {
        QSKIP("a secret service runs");
    }
    // Written with native separators, as the message shows the path, or the search below would
    // miss it on platforms that use backslashes.
    const QString where = QDir::toNativeSeparators(_fallbackPath());
    testApp()->clearAppMessages();
    ZvtSecretStore store(kTestService, _fallbackPath());
    QVERIFY(writeAndWait(store, QStringLiteral("a"), QStringLiteral("SeCrEt-a")));
    QVERIFY(writeAndWait(store, QStringLiteral("b"), QStringLiteral("SeCrEt-b")));
    QCOMPARE(readAndWait(store, QStringLiteral("a")).second, QStringLiteral("SeCrEt-a"));
    // Told once where the secrets are.
    const QStringList told = shownMessages(where);
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("secret store could not be used")), qPrintable(told.first()));
    QVERIFY(fileContents(_fallbackPath()).contains(QStringLiteral("b")));
}

void ZvtSecretStoreTest::refusalToldOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("typed"); // false: a clear copy in the settings file
    QTest::addColumn<QString>("told");
    QTest::newRow("value typed") << "mavlink2SigningKey" << true << "is used until Morvane_unittest closes, but it is not stored";
    QTest::newRow("clear copy kept") << "tiandituToken" << false << "It stays in the settings file";
}

void ZvtSecretStoreTest::refusalToldOnce()
{
    if (serviceRunning()) {
        QSKIP("the secret service accepts everything");
    }
    QFETCH(QString, key);
    QFETCH(bool, typed);
    QFETCH(QString, told);
    // A directory where the file should be: the store can neither read nor write it.
    const QString path = ZvtSecretStore::defaultFallbackFilePath();
    QVERIFY(QDir().mkpath(path));
    const int before = shownMessages(told).count();

    // The second round builds a new settings group and has a different value refused. The count
    // goes to before + 1 in round one and must still be there in round two, so the memory of
    // having told the user has to outlive the group.
    for (int attempt = 1; attempt <= 2; attempt++) {
        const QString value = QStringLiteral("SeCrEt-refused-%1").arg(attempt);
        // The two rows need opposite orders: a clear copy is stored before the group exists, while
        // a typed value is set only after loading has finished.
        if (!typed) {
            SettingsTest::resetSettingsFile({{key, value}});
        }
        // Both branches are cast to the base class, because the conditional operator needs a
        // common type and the two classes are unrelated to each other.
        QScopedPointer<SettingsGroup> group(key == QLatin1String("mavlink2SigningKey")
                                                ? static_cast<SettingsGroup *>(new MavlinkSettings())
                                                : static_cast<SettingsGroup *>(new AppSettings()));
        auto *fact = qobject_cast<SettingsFact *>(group->property(key.toLatin1().constData()).value<Fact *>());
        QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
        if (typed) {
            fact->setRawValue(value);
        }
        waitIdle(ZvtSecretStore::instance());
        // The value stays where it was: in memory, or in the settings file.
        QCOMPARE(fact->rawValue().toString(), value);
        QCOMPARE(SettingsTest::settingsFileContents().value(key).toString(), typed ? QString() : value);

        // Told at the first refusal only.
        const QStringList messages = shownMessages(told);
        QCOMPARE(messages.count(), before + 1);
        // The message names the setting by its description, so the user knows which secret is
        // meant, and the next check makes sure the value itself is not shown.
        QVERIFY2(messages.last().contains(fact->shortDescription()), qPrintable(messages.last()));
        QVERIFY(!messages.last().contains(QStringLiteral("SeCrEt")));
        if (!typed) {
            QVERIFY2(messages.last().contains(QDir::toNativeSeparators(ZvtAppServices::settingsFilePath())),
                     qPrintable(messages.last()));
        }
    }
    // init() cannot delete a directory, so leaving it would make the shared store fail in the next
    // row and in later tests.
    QVERIFY(QDir(path).removeRecursively());
}

void ZvtSecretStoreTest::refusedUnlockToldOnce()
{
    if (!serviceRunning()) {
        QSKIP("no secret service runs");
    }
    // Lock the keyring: writing needs an unlock, and with no one to answer the prompt it is refused.
    QByteArray out;
    QByteArray err;
    // The exit code is checked because a lock that did not happen would let both writes succeed in
    // the service, and the checks below would then fail without showing the cause.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("gdbus"),
                                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                  QStringLiteral("org.freedesktop.secrets"), QStringLiteral("--object-path"),
                                  QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("--method"),
                                  QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                                  QStringLiteral("['/org/freedesktop/secrets/collection/login']")},
                                 &out, &err, 20000),
             0);

    testApp()->clearAppMessages();
    ZvtSecretStore store(kTestService, _fallbackPath());
    QString error;
    const bool written = writeAndWait(store, QStringLiteral("locked"), QStringLiteral("SeCrEt-locked"), &error);
    const bool again = writeAndWait(store, QStringLiteral("locked2"), QStringLiteral("SeCrEt-locked2"), &error);
    // The refusal moves the secrets into the file, and the user is told once where they are.
    QVERIFY2(written && again, qPrintable(error));
    QVERIFY(store.usingFallback());
    QCOMPARE(fileContents(_fallbackPath()).value(QStringLiteral("locked")).toString(), QStringLiteral("SeCrEt-locked"));
    // Counts all messages since they were cleared, not only matching ones, so a second notice in
    // other words would fail as well.
    QCOMPARE(testApp()->appMessages().count(), 1);
    const QString told = testApp()->appMessages().first().second;
    QVERIFY2(told.contains(QDir::toNativeSeparators(_fallbackPath())), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("locked collection")), qPrintable(told));
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // This test reaches the secret service: its own, or none at all.
    qputenv("ZVT_SECRET_SERVICE_TESTS", "1");
    ZvtTestApplication app(argc, argv);
    ZvtSecretStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtSecretStoreTest.moc"
