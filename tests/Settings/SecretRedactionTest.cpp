/*
 * Feeds secret values to settings facts, logs them in several forms and checks that each resulting
 * line carries a marker in place of the secret. A test handler is installed beneath the console's
 * own, so that formatted lines and passed-on messages can both be collected. Loading and storing
 * secrets is asynchronous: the tests wait for secretLoaded() before setting a value and for
 * pendingOperations() to reach 0 before they go on. They empty the secrets they set, because the
 * secret store is shared by the tests of this process.
 */
#include "AppSettings.h"
#include "MavlinkSettings.h"
#include "SettingsFact.h"
#include "SettingsTestSupport.h"
#include "ZvtLogging.h"
#include "ZvtLoggingCategory.h"
#include "ZvtSecretStore.h"
#include "ZvtTestApplication.h"

#include <QtCore/QMutex>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

ZVT_LOGGING_CATEGORY(SecretRedactionTestLog, "test.settings.secretredaction")

// The station's console log with the secret settings of the real settings groups: however a secret setting got
// its value, that value never appears in a formatted log line nor in what goes on to the next message handler.
namespace {

// Guards s_passedOn, since Qt calls a message handler in whichever thread logs.
QMutex s_mutex;
QStringList s_passedOn; ///< what the console's message handler handed to the handler before it

void passedOnHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&s_mutex);
    s_passedOn << message;
}

} // namespace

class SecretRedactionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void secretNeverLogged_data();
    void secretNeverLogged();
    void changedValueFollowed();
    void shortAndOrdinaryTextsKept();
    void secondGroupKeepsTheFirstsSecret();

private:
    /// Logs text in several forms and returns every formatted line and passed-on message of them.
    QStringList logAndCollect(const QString &text);
    static SettingsGroup *makeGroup(const QString &key);

    QStringList _lines;
};

// The order matters: the console's handler passes messages to the one that was installed before
// it. Installed the other way round, passedOnHandler would replace the console's handler and no
// line would be formatted.
void SecretRedactionTest::initTestCase()
{
    qInstallMessageHandler(passedOnHandler);
    ZvtLogging::installMessageHandler();
    QVERIFY(ZvtLogging::instance());
    // A direct connection runs the lambda inside the emit, so a line is in _lines without a return
    // to the event loop. logAndCollect() reads the list right after logging and depends on that.
    connect(ZvtLogging::instance(), &ZvtLogging::emitLog, this, [this](const QString &line) { _lines << line; },
            Qt::DirectConnection);
}

// A secret can lie in the settings file as a clear copy or in the store's fallback file; both are
// emptied so that a row does not load the value of the row before.
void SecretRedactionTest::init()
{
    SettingsTest::resetSettingsFile();
    QFile::remove(ZvtSecretStore::defaultFallbackFilePath());
}

// The signing key belongs to MavlinkSettings and the map tokens to AppSettings. The caller owns
// the returned group.
SettingsGroup *SecretRedactionTest::makeGroup(const QString &key)
{
    if (key == QLatin1String("mavlink2SigningKey")) {
        return new MavlinkSettings();
    }
    return new AppSettings();
}

// Logs four messages, each of which gives one formatted line and one passed-on message, so the
// result has 8 entries, the formatted lines first.
QStringList SecretRedactionTest::logAndCollect(const QString &text)
{
    _lines.clear();
    {
        QMutexLocker locker(&s_mutex);
        s_passedOn.clear();
    }
    // Without noquote() QDebug puts quotes around the text, which makes this a different form from
    // the three below.
    qWarning() << "plain" << text;
    qCWarning(SecretRedactionTestLog).noquote() << "in a path: https://tiles.example.com/v4/" + text + "/1/2/3.png";
    // Percent-encoding turns "/", "+" and "=" into %2F, %2B and %3D, so a search for the plain
    // secret alone would miss this form.
    qCWarning(SecretRedactionTestLog).noquote()
        << "encoded: https://tiles.example.com/x?style=" + QString::fromLatin1(QUrl::toPercentEncoding(text));
    // Two occurrences with nothing between them: both have to be replaced, not just the first.
    qCCritical(SecretRedactionTestLog).noquote() << "joined:" + text + text;

    QStringList all = _lines;
    QMutexLocker locker(&s_mutex);
    all << s_passedOn;
    return all;
}

void SecretRedactionTest::secretNeverLogged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("value");
    for (const QString &key : {QStringLiteral("mavlink2SigningKey"), QStringLiteral("mapboxToken"),
                               QStringLiteral("esriToken"), QStringLiteral("tiandituToken"), QStringLiteral("vworldToken")}) {
        // For mapboxToken this gives "Zx7-mapbo-q9/k+p=". The key's first five letters make the
        // value differ from key to key, and "/", "+" and "=" make its encoded form differ from the
        // plain one.
        const QString value = QStringLiteral("Zx7-%1-q9/k+p=").arg(key.left(5));
        QTest::addRow("%s typed", qPrintable(key)) << key << "typed" << value;
        QTest::addRow("%s from the settings file", qPrintable(key)) << key << "clear copy" << value;
        QTest::addRow("%s from the secret store", qPrintable(key)) << key << "stored" << value;
    }
    // Characters outside ASCII, one of them a surrogate pair, whose encoded form is much longer
    // than the plain text.
    QTest::newRow("unicode") << "mapboxToken" << "typed" << QStringLiteral("ключ-密钥-🔑-token");
}

void SecretRedactionTest::secretNeverLogged()
{
    QFETCH(QString, key);
    QFETCH(QString, origin);
    QFETCH(QString, value);

    // The two origins that precede the group are prepared before it is built, because it picks
    // them up while loading. A typed value follows once loading is over.
    if (origin == QLatin1String("clear copy")) {
        SettingsTest::resetSettingsFile({{key, value}});
    } else if (origin == QLatin1String("stored")) {
        bool written = false;
        // The result arrives through a callback, so the test spins the event loop until it reports
        // success.
        ZvtSecretStore::instance()->write(key, value, this, [&written](bool ok, const QString &) { written = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(written, 20000);
    }
    QScopedPointer<SettingsGroup> group(makeGroup(key));
    auto *fact = qobject_cast<SettingsFact *>(group->property(key.toLatin1().constData()).value<Fact *>());
    QVERIFY(fact && fact->secret());
    QTRY_VERIFY_WITH_TIMEOUT(fact->secretLoaded(), 20000);
    if (origin == QLatin1String("typed")) {
        fact->setRawValue(value);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
    QCOMPARE(fact->rawValue().toString(), value);

    const QStringList logged = logAndCollect(value);
    // Four messages, each seen twice. The count also keeps the loop below from passing on an empty
    // list.
    QCOMPARE(logged.count(), 8);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    for (const QString &line : logged) {
        QVERIFY2(!line.contains(value) && !line.contains(encoded), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("<redacted>")), qPrintable(line));
    }
    // The last formatted line is the joined one, where each copy of the secret needs its own
    // marker.
    QCOMPARE(_lines.last().count(QStringLiteral("<redacted>")), 2);
    // The surrounding brackets survive: just the secret is replaced, not the whole text.
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("[") + value + QStringLiteral("]")), QStringLiteral("[<redacted>]"));

    // init() removes files but does not clear the store through its interface, so the secret is
    // emptied here and the operation awaited before the next row.
    fact->setRawValue(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
}

// Sets two values in a row without waiting between them; redaction must follow the later one, even
// though storing the first may still be under way.
void SecretRedactionTest::changedValueFollowed()
{
    MavlinkSettings settings;
    auto *key = qobject_cast<SettingsFact *>(settings.mavlink2SigningKey());
    QTRY_VERIFY_WITH_TIMEOUT(key->secretLoaded(), 20000);
    key->setRawValue(QStringLiteral("first-signing-key"));
    key->setRawValue(QStringLiteral("second-signing-key"));
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);

    for (const QString &line : logAndCollect(QStringLiteral("second-signing-key"))) {
        QVERIFY2(!line.contains(QStringLiteral("second-signing-key")), qPrintable(line));
    }
    // A setting's secret ends with its value: once emptied, the former value is ordinary text again.
    key->setRawValue(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("second-signing-key")), QStringLiteral("second-signing-key"));
}

void SecretRedactionTest::shortAndOrdinaryTextsKept()
{
    AppSettings settings;
    auto *token = qobject_cast<SettingsFact *>(settings.esriToken());
    QTRY_VERIFY_WITH_TIMEOUT(token->secretLoaded(), 20000);
    // Too short to tell from ordinary words: not redacted.
    token->setRawValue(QStringLiteral("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("abc abcd")), QStringLiteral("abc abcd"));
    // Ties the example to the constant: "abc" has 3 characters and shows the exception just as
    // long as the minimum is above 3.
    QVERIFY(ZvtLogging::minSecretTextLength > 3);

    // Ordinary text stays as it is.
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("saved to /home/pilot/missions")),
             QStringLiteral("saved to /home/pilot/missions"));
    token->setRawValue(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
}

void SecretRedactionTest::secondGroupKeepsTheFirstsSecret()
{
    // Held by pointer so that the group can be destroyed in the middle of the test.
    auto first = std::make_unique<AppSettings>();
    auto *token = qobject_cast<SettingsFact *>(first->mapboxToken());
    QTRY_VERIFY_WITH_TIMEOUT(token->secretLoaded(), 20000);
    token->setRawValue(QStringLiteral("mapbox-first-value"));
    // Another group of the same settings, still loading, takes nothing away from the first's redaction.
    AppSettings second;
    // Checked before control returns to the event loop, so the second group has had no chance to
    // finish loading through it.
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("mapbox-first-value")), QStringLiteral("<redacted>"));
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
    token->setRawValue(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
    // Gone with its fact.
    first->mapboxToken()->setRawValue(QStringLiteral("mapbox-gone-value"));
    // Destroys the fact while its value is still set, unlike the emptying above. The redaction
    // must end here as well.
    first.reset();
    QCOMPARE(ZvtLogging::redactSecrets(QStringLiteral("mapbox-gone-value")), QStringLiteral("mapbox-gone-value"));
    // Lets the storing that began before the group was destroyed come to its end within this test.
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, 20000);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SecretRedactionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SecretRedactionTest.moc"
