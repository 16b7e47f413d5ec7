/*
 * Checks how the NTRIP settings group loads its defaults, ignores a saved connect flag, and keeps
 * its password out of the settings file, including one left there in the old scrambled form.
 * init() empties the file and the store entry before each test row. loadedSettings() then makes a
 * group and waits for its asynchronous password load, and storedPassword() reads the entry back
 * without going through the group. A test that seeds the settings file does so before it makes the
 * group.
 */
#include "NTRIPSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtSecretStore.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// The NTRIP settings group in a real settings file, with the password in the secret store: the file store, or
// (under tests/support/with-secret-service, ZVT_TEST_SECRET_SERVICE=running) a keyring read back with secret-tool.
class NTRIPSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaults_data();
    void defaults();
    void connectEnabledStartsFalse();
    void password();
    void legacyPassword_data();
    void legacyPassword();
};

namespace {
bool keyringRunning()
{
    return qEnvironmentVariable("ZVT_TEST_SECRET_SERVICE") == QLatin1String("running");
}

// Spins the event loop until the store has no operation left. A time-out marks the test failed but
// returns just from this helper, so the caller still runs on.
void waitStoreIdle()
{
    ZvtSecretStore *store = ZvtSecretStore::instance();
    QTRY_COMPARE_WITH_TIMEOUT(store->pendingOperations(), 0, ZvtTest::scaledMs(10000));
}

// The stored password as seen from outside the station: empty when there is none.
QString storedPassword()
{
    // A write still under way would be missed by a reader outside this process.
    waitStoreIdle();
    if (keyringRunning()) {
        // The exit status is dropped: a missing entry gives no output, and that already reads as
        // an empty password.
        QByteArray out;
        (void)ZvtTest::runProgram(QStringLiteral("secret-tool"),
                                  {QStringLiteral("lookup"), QStringLiteral("server"), ZvtSecretStore::instance()->service(),
                                   QStringLiteral("user"), NTRIPSettings::passwordKey()},
                                  &out, nullptr, 20000);
        return QString::fromUtf8(out);
    }
    QString value;
    bool answered = false;
    // The callback writes to this function's locals by reference; the context is a local too and
    // dies before them.
    QObject context;
    ZvtSecretStore::instance()->read(NTRIPSettings::passwordKey(), &context,
                                     [&](ZvtSecretStore::ReadResult, const QString &stored) {
                                         value = stored;
                                         answered = true;
                                     });
    if (!QTest::qWaitFor([&answered] { return answered; }, ZvtTest::scaledMs(10000))) {
        qWarning("The secret store did not answer");
    }
    return value;
}

// The spy is attached after the constructor has run, which works because the loaded signal arrives
// later, from the event loop. The last wait lets store work started by the load finish too.
std::unique_ptr<NTRIPSettings> loadedSettings()
{
    auto settings = std::make_unique<NTRIPSettings>();
    QSignalSpy loaded(settings.get(), &NTRIPSettings::ntripPasswordLoaded);
    if (!loaded.wait(ZvtTest::scaledMs(10000))) {
        qWarning("The password was not loaded");
    }
    waitStoreIdle();
    return settings;
}

// Builds the old form of a stored password: each UTF-8 byte XORed with the application name,
// repeated as needed, then Base64. The name must not be empty, since its length is the divisor in
// the index.
QString scrambled(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    const QByteArray key = QCoreApplication::applicationName().toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    }
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

// The removal is waited for, otherwise it could land after the first write of the test.
void NTRIPSettingsTest::init()
{
    SettingsTest::resetSettingsFile();
    ZvtSecretStore::instance()->remove(NTRIPSettings::passwordKey(), this);
    waitStoreIdle();
}

void NTRIPSettingsTest::defaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    const QList<QPair<const char *, QVariant>> rows = {
        {"ntripServerAutoConnect", false}, {"ntripServerWithSecure", false}, {"ntripServerConnectEnabled", false},
        {"ntripServerHostAddress", QStringLiteral("127.0.0.1")}, {"ntripServerPort", QStringLiteral("8002")},
        {"ntripUsername", QString()}, {"ntripMountpoint", QString()}, {"ntripWhitelist", QString()},
        {"ntripUseDeviceGPS", false}, {"ntripReadTimeout", 10000u}, {"ntripConnectTimeout", 5000u},
        {"ntripNMEAUpdateInterval", 30000u}, {"ntripSaveAsFile", false}, {"ntripFixedMountPoint", QString()},
        {"ntripIsCurrentSettings", false},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
    }
}

void NTRIPSettingsTest::defaults()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const auto settings = loadedSettings();
    // An unknown property name gives a null pointer here, so a misspelt row fails at the next
    // check instead of crashing.
    auto *fact = settings->property(name.toLatin1()).value<Fact *>();
    QVERIFY(fact);
    // Compared as text, so 10000u in the table matches any number type that prints as "10000".
    QCOMPARE(fact->rawValue().toString(), value.toString());
    QCOMPARE(settings->ntripPassword(), QString());
}

void NTRIPSettingsTest::connectEnabledStartsFalse()
{
    SettingsTest::resetSettingsFile({{QStringLiteral("NTRIP/ntripServerConnectEnabled"), true},
                                     {QStringLiteral("NTRIP/ntripServerPort"), QStringLiteral("2101")}});
    // The port differs from its default 8002, which proves that the file was read and that the
    // flag alone was overridden.
    const auto settings = loadedSettings();
    QCOMPARE(settings->ntripServerConnectEnabled()->rawValue().toBool(), false);
    QCOMPARE(settings->ntripServerPort()->rawValue().toString(), QStringLiteral("2101"));
}

void NTRIPSettingsTest::password()
{
    {
        const auto settings = loadedSettings();
        QSignalSpy changed(settings.get(), &NTRIPSettings::ntripPasswordChanged);
        settings->setNtripPassword(QStringLiteral("s3cr\u00e9t"));
        // Setting the same value again must not signal a second change.
        settings->setNtripPassword(QStringLiteral("s3cr\u00e9t"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(storedPassword(), QStringLiteral("s3cr\u00e9t"));
        // Just the ASCII start is searched for, since the file may hold the accented letter in
        // escaped form.
        QVERIFY(!SettingsTest::settingsFileText().contains("s3cr"));
        QVERIFY(!SettingsTest::settingsFileContents().contains(QStringLiteral("NTRIP/ntripPassword")));
    }
    {
        // A new group reads it back; an empty one removes the entry.
        const auto settings = loadedSettings();
        QCOMPARE(settings->ntripPassword(), QStringLiteral("s3cr\u00e9t"));
        settings->setNtripPassword(QString());
        QCOMPARE(storedPassword(), QString());
    }
    QCOMPARE(loadedSettings()->ntripPassword(), QString());
}

void NTRIPSettingsTest::legacyPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("keyKept");
    // The sharp s takes two bytes in UTF-8, so these 10 characters are scrambled as 11 bytes.
    QTest::newRow("scrambled") << scrambled(QStringLiteral("caster-pa\u00df")) << QStringLiteral("caster-pa\u00df") << false;
    // Text that cannot be decoded yields no password and stays in the file unchanged, so nothing
    // is lost.
    QTest::newRow("not base64") << QStringLiteral("%%not*base64%%") << QString() << true;
    QTest::newRow("empty") << QString() << QString() << false;
}

void NTRIPSettingsTest::legacyPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(bool, keyKept);
    SettingsTest::resetSettingsFile({{QStringLiteral("NTRIP/ntripPassword"), stored}});
    const auto settings = loadedSettings();
    QCOMPARE(settings->ntripPassword(), password);
    // A readable old password has moved into the store, and its key is gone from the file.
    QCOMPARE(storedPassword(), password);
    const QVariantMap file = SettingsTest::settingsFileContents();
    QCOMPARE(file.contains(QStringLiteral("NTRIP/ntripPassword")), keyKept);
    if (keyKept) {
        QCOMPARE(file.value(QStringLiteral("NTRIP/ntripPassword")).toString(), stored);
    }
}

int main(int argc, char *argv[])
{
    // Comes first, so that no settings or store path is worked out from the real home directory.
    SettingsTest::useTemporaryHome();
    if (keyringRunning()) {
        qputenv("ZVT_SECRET_SERVICE_TESTS", "1");
    }
    ZvtTestApplication app(argc, argv);
    NTRIPSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NTRIPSettingsTest.moc"
