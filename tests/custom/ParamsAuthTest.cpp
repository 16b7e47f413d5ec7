// The parameter lock's password store in the station's real settings file: hashes recomputed with sha256sum,
// fresh salts, hashes of the older unsalted form, the lock's switches across program starts, and stored values
// that are no hash.
#include "ParamsAuth.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <memory>

// Checks the lock through two views at once: what a ParamsAuth object reports and what the
// settings file then holds. Every case starts from a group emptied by init and builds its own
// object; a case that needs a particular stored state writes it with _store before constructing
// one. Expected hashes come from the external program sha256sum, so the plug-in's hashing is not
// compared with itself.
class ParamsAuthTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshInstallation();
    void storedHashIsSaltedSha256_data();
    void storedHashIsSaltedSha256();
    void everyStoreDrawsNewSalt();
    void emptyPasswordStoresNothing();
    void verify_data();
    void verify();
    void legacyHashVerifiesAndIsStoredAgain();
    void verifyWithLockOffTurnsItOffForGood();
    void storedValueThatIsNoHash_data();
    void storedValueThatIsNoHash();

private:
    /// sha256sum over the bytes, as its 64 hexadecimal characters.
    static QString _sha256sum(const QByteArray &bytes);
    static QVariant _stored(const char *key);
    static void _store(const char *key, const QVariant &value);
};

// On failure the result is a text in angle brackets instead of a hash. It cannot equal 64
// hexadecimal characters, so the comparison in the calling case fails and shows the reason.
QString ParamsAuthTest::_sha256sum(const QByteArray &bytes)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {QStringLiteral("-")});
    if (!process.waitForStarted(ZvtTest::scaledMs(5000))) {
        return QStringLiteral("<sha256sum did not start>");
    }
    process.write(bytes);
    // sha256sum reads its input up to the end, so without closing the channel it would keep
    // waiting and the wait below would time out.
    process.closeWriteChannel();
    if (!process.waitForFinished(ZvtTest::scaledMs(5000)) || process.exitCode() != 0) {
        return QStringLiteral("<sha256sum failed>");
    }
    // The program prints the hash followed by the input's name; the first 64 characters are the
    // hash.
    return QString::fromLatin1(process.readAllStandardOutput().left(64));
}

// Opens the settings with an object of its own, independent of the plug-in's. A missing key gives
// an invalid QVariant, which is how the cases tell "not stored" from "stored as empty".
QVariant ParamsAuthTest::_stored(const char *key)
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(ParamsAuth::settingsGroup));
    return settings->value(QLatin1String(key));
}

// An invalid value removes the key; the cases use this to set up a store without a salt.
void ParamsAuthTest::_store(const char *key, const QVariant &value)
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(ParamsAuth::settingsGroup));
    if (value.isValid()) {
        settings->setValue(QLatin1String(key), value);
    } else {
        settings->remove(QLatin1String(key));
    }
}

// Runs before every case and data row. The whole group goes, which must happen before a ParamsAuth
// is built, because construction already writes keys.
void ParamsAuthTest::init()
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QLatin1String(ParamsAuth::settingsGroup));
}

void ParamsAuthTest::freshInstallation()
{
    ParamsAuth auth;
    QCOMPARE(auth.pluginName(), QStringLiteral("ParamsAuth"));
    QVERIFY(auth.authEnabled());
    QVERIFY(auth.authEveryTime());
    QVERIFY(!auth.isSetupPwd());
    QVERIFY(auth.password().isEmpty());
    // The keys are written at construction: an empty hash and the lock on; no salt and no set-up flag yet.
    QCOMPARE(_stored(ParamsAuth::passwordKey), QVariant(QString()));
    QCOMPARE(_stored(ParamsAuth::enableKey).toBool(), true);
    QVERIFY(!_stored(ParamsAuth::saltKey).isValid());
    QVERIFY(!_stored(ParamsAuth::isSetupKey).isValid());
    // The build's legacy salt.
    QCOMPARE(ParamsAuth::legacySalt(), QStringLiteral("Kq7_PwdLock_Pepper_1984z"));
}

void ParamsAuthTest::storedHashIsSaltedSha256_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("correct horse");
    QTest::newRow("utf-8") << QStringLiteral("密码-Pässwörd");
    // "x" is not a hexadecimal digit, so the check that the hash does not contain the password
    // cannot fail by chance, as it could with "a".
    QTest::newRow("one character") << QStringLiteral("x");
}

void ParamsAuthTest::storedHashIsSaltedSha256()
{
    QFETCH(QString, password);
    ParamsAuth auth;
    auth.setPassword(password);
    const QString hash = _stored(ParamsAuth::passwordKey).toString();
    const QString salt = _stored(ParamsAuth::saltKey).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch(), qPrintable(hash));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(salt).hasMatch(), qPrintable(salt));
    // The hash runs over the password's UTF-8 bytes followed by the salt as its 32 characters of
    // text, not as the 16 bytes they encode.
    QCOMPARE(hash, _sha256sum(password.toUtf8() + salt.toLatin1()));
    // Reading the password gives the hash, never the plain text.
    QCOMPARE(auth.password(), hash);
    QVERIFY(!auth.password().contains(password));
    QVERIFY(auth.verify(password, true, true));
}

void ParamsAuthTest::everyStoreDrawsNewSalt()
{
    ParamsAuth auth;
    auth.setPassword(QStringLiteral("same"));
    const QString firstHash = auth.password();
    const QString firstSalt = _stored(ParamsAuth::saltKey).toString();
    auth.setPassword(QStringLiteral("same"));
    QVERIFY(auth.password() != firstHash);
    QVERIFY(_stored(ParamsAuth::saltKey).toString() != firstSalt);
    // A successful verification stores the hash again, with another salt.
    const QString secondHash = auth.password();
    QVERIFY(auth.verify(QStringLiteral("same"), true, true));
    QVERIFY(auth.password() != secondHash);
    // The hash is recomputed with the salt now in the file, which shows that the two were replaced
    // together; a new hash beside the old salt would lock the user out.
    QCOMPARE(auth.password(), _sha256sum("same" + _stored(ParamsAuth::saltKey).toString().toLatin1()));
}

void ParamsAuthTest::emptyPasswordStoresNothing()
{
    ParamsAuth auth;
    auth.setPassword(QStringLiteral("something"));
    // The first password makes sure there is a hash and a salt to clear.
    auth.setPassword(QString());
    QCOMPARE(_stored(ParamsAuth::passwordKey), QVariant(QString()));
    QVERIFY(!_stored(ParamsAuth::saltKey).isValid());
}

void ParamsAuthTest::verify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("verified");
    QTest::newRow("right") << QStringLiteral("pw 1") << QStringLiteral("pw 1") << true;
    QTest::newRow("wrong") << QStringLiteral("pw 1") << QStringLiteral("pw 2") << false;
    QTest::newRow("case differs") << QStringLiteral("Secret") << QStringLiteral("secret") << false;
    // As typed: a trailing blank is part of the password.
    QTest::newRow("trailing blank typed") << QStringLiteral("pw") << QStringLiteral("pw ") << false;
    QTest::newRow("empty typed") << QStringLiteral("pw") << QString() << false;
    // With no password stored, only an empty entry is right; the row below shows that other text
    // is refused.
    QTest::newRow("none stored, empty typed") << QString() << QString() << true;
    QTest::newRow("none stored, text typed") << QString() << QStringLiteral("pw") << false;
}

void ParamsAuthTest::verify()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, verified);
    ParamsAuth auth;
    auth.setPassword(stored);
    // Set to true so that a successful verification, which passes false as its third argument,
    // causes a visible change and one signal.
    auth.setAuthEveryTime(true);
    const QString hash = auth.password();
    QSignalSpy everyTime(&auth, &ParamsAuth::authEveryTimeChanged);
    QCOMPARE(auth.verify(typed, true, false), verified);
    // A failure changes nothing; a success stores the hash anew and takes the switches.
    QCOMPARE(auth.authEveryTime(), !verified);
    QCOMPARE(everyTime.size(), verified ? 1 : 0);
    // With no password stored there is nothing to hash again, so the value stays empty even on
    // success.
    if (!verified || stored.isEmpty()) {
        QCOMPARE(auth.password(), hash);
    } else {
        QVERIFY(auth.password() != hash);
    }
}

void ParamsAuthTest::legacyHashVerifiesAndIsStoredAgain()
{
    const QString password = QStringLiteral("old password");
    const QString legacy = _sha256sum(password.toUtf8() + "Kq7_PwdLock_Pepper_1984z");
    // A hash without a stored salt marks the older form. The three values are written before the
    // object is built, as if left by an earlier start.
    _store(ParamsAuth::passwordKey, legacy);
    _store(ParamsAuth::saltKey, QVariant());
    _store(ParamsAuth::isSetupKey, true);
    ParamsAuth auth;
    QVERIFY(auth.isSetupPwd());
    QVERIFY(!auth.verify(QStringLiteral("another"), true, true));
    QCOMPARE(auth.password(), legacy);
    QVERIFY(!_stored(ParamsAuth::saltKey).isValid());

    QVERIFY(auth.verify(password, true, true));
    // Now in the current form, and the same password still opens it.
    const QString salt = _stored(ParamsAuth::saltKey).toString();
    QCOMPARE(salt.size(), 32);
    QCOMPARE(auth.password(), _sha256sum(password.toUtf8() + salt.toLatin1()));
    // The second verification runs against the newly salted hash, so both forms are exercised with
    // the same password.
    QVERIFY(auth.verify(password, true, true));
}

void ParamsAuthTest::verifyWithLockOffTurnsItOffForGood()
{
    {
        // The inner block destroys this object before the next is built, which stands for a
        // restart of the program.
        ParamsAuth auth;
        auth.setPassword(QStringLiteral("pw"));
        auth.setIsSetupPwd(true);
        QSignalSpy enabled(&auth, &ParamsAuth::authEnabledChanged);
        QVERIFY(auth.verify(QStringLiteral("pw"), false, false));
        QCOMPARE(enabled.size(), 1);
        QVERIFY(!auth.authEnabled());
        QVERIFY(!auth.authEveryTime());
    }
    QCOMPARE(_stored(ParamsAuth::enableKey).toBool(), false);
    // The next start: the lock stays off, the set-up flag stays, and every opening would ask again.
    ParamsAuth next;
    QVERIFY(!next.authEnabled());
    QVERIFY(next.isSetupPwd());
    // The first object had this switch at false, and the new one has true: unlike the lock itself,
    // it is not carried over to the next start.
    QVERIFY(next.authEveryTime());
}

void ParamsAuthTest::storedValueThatIsNoHash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("salt");
    QTest::newRow("not hex") << QStringLiteral("zz-not-a-hash") << QStringLiteral("00112233445566778899aabbccddeeff");
    QTest::newRow("the plain password") << QStringLiteral("pw") << QString();
    // The right hash of "pw" in the older form, but in capitals: only lower-case digits count as a
    // hash.
    QTest::newRow("upper-case hex") << _sha256sum("pw" + ParamsAuth::legacySalt().toLatin1()).toUpper() << QString();
}

void ParamsAuthTest::storedValueThatIsNoHash()
{
    QFETCH(QString, stored);
    QFETCH(QString, salt);
    _store(ParamsAuth::passwordKey, stored);
    _store(ParamsAuth::saltKey, salt.isEmpty() ? QVariant() : QVariant(salt));
    ParamsAuth auth;
    // Besides the password and an empty entry, the stored text itself is tried, as it is and in
    // lower case, so that knowing the file's contents does not open the lock.
    for (const QString &typed : {QStringLiteral("pw"), QString(), stored, stored.toLower()}) {
        // Both switches are passed as false, so an entry accepted by mistake would also turn the
        // lock off, which the last check would notice.
        QVERIFY2(!auth.verify(typed, false, false), qPrintable(typed));
    }
    // Left as it is, and the lock untouched.
    QCOMPARE(_stored(ParamsAuth::passwordKey).toString(), stored);
    // A salt that was never stored reads as an empty string and so equals the empty column of the
    // data row.
    QCOMPARE(_stored(ParamsAuth::saltKey).toString(), salt);
    QVERIFY(auth.authEnabled());
}

ZVT_VEHICLE_TEST_MAIN(ParamsAuthTest)
#include "ParamsAuthTest.moc"
