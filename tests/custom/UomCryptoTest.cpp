// SM3, HMAC-SM3 and SM4-CBC against openssl's (dgst -sm3, dgst -sm3 -mac HMAC, enc -sm4-cbc), and the
// enciphering of the service's request bodies: empty input and keys, key texts with hyphens and either case, key
// texts too short to give a key.
#include "Sm3.h"
#include "Sm4.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

namespace {

// Repeatable bytes that differ by place and seed. Seed 3 begins with 7 + 51 = 58, then 189, then
// 320 & 0xff = 64. Size 0 gives an empty array.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 131 + seed * 17 + 7) & 0xff);
    }
    return bytes;
}

// Feeds the input through standard input. A failed run gives a warning and an empty result, so a
// missing openssl shows up as a failed comparison. The test class has a slot of the same name that
// hides this function inside its methods, which therefore use the helpers below.
QByteArray openssl(const QStringList &args, const QByteArray &input)
{
    QByteArray out;
    QByteArray err;
    if (ZvtTest::runProgram(QStringLiteral("openssl"), args, &out, &err, 30000, input) != 0) {
        qWarning("openssl %s: %s", qPrintable(args.join(' ')), err.constData());
        return QByteArray();
    }
    return out;
}

// The hexadecimal digest at the end of openssl dgst's line.
QString digestOf(const QByteArray &line)
{
    // Everything before the last space is openssl's label. Empty output still splits into one
    // empty part, so last() is valid after a failed run.
    return QString::fromLatin1(line.trimmed().split(' ').last());
}

QString opensslSm3(const QByteArray &message)
{
    return digestOf(openssl({QStringLiteral("dgst"), QStringLiteral("-sm3")}, message));
}

// The key is passed as hexadecimal digits because the patterns contain bytes that an argument text
// could not carry.
QString opensslHmacSm3(const QByteArray &key, const QByteArray &message)
{
    return digestOf(openssl({QStringLiteral("dgst"), QStringLiteral("-sm3"), QStringLiteral("-mac"), QStringLiteral("HMAC"),
                             QStringLiteral("-macopt"), QStringLiteral("hexkey:") + QString::fromLatin1(key.toHex())},
                            message));
}

// With -K and -iv openssl derives no key and writes no salt header, so its output is just the
// padded cipher text.
QByteArray opensslSm4Cbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return openssl({QStringLiteral("enc"), QStringLiteral("-sm4-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                    QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())},
                   plain);
}

const QByteArray kKey = QByteArray::fromHex("0123456789abcdeffedcba9876543210");

} // namespace

// openssl is the reference: most results are compared with a run of the program on the same input
// rather than with stored values.
class UomCryptoTest : public QObject
{
    Q_OBJECT

private slots:
    void openssl_data();
    void openssl();
    void knownVectors();
    void emptyHmac_data();
    void emptyHmac();
    void serviceBodies_data();
    void serviceBodies();
    void decipher();
};

void UomCryptoTest::openssl_data()
{
    QTest::addColumn<QByteArray>("message");
    // The lengths sit at block edges. SM3 padding needs 9 bytes of a 64-byte block, so 55 bytes
    // still fit into one block and 56 need a second. 16 and 17 do the same for SM4.
    for (const int size : {0, 16, 17, 55, 56, 64, 65}) {
        QTest::addRow("%d bytes", size) << pattern(size, size);
    }
    QTest::addRow("UTF-8 text") << QStringLiteral("{\"UPIC_MSN\":\"无人机-01\"}").toUtf8();
}

void UomCryptoTest::openssl()
{
    QFETCH(QByteArray, message);
    QCOMPARE(hexLower(sm3Hash(message)), opensslSm3(message));
    // HMAC pads a key shorter than the 64-byte block, uses one of 64 as it is and hashes one of 65
    // first.
    for (const int keySize : {1, 63, 64, 65}) {
        const QByteArray key = pattern(keySize, 100 + keySize);
        QCOMPARE(hexLower(hmacSm3(key, message)), opensslHmacSm3(key, message));
    }
    const QByteArray iv = pattern(16, 3);
    const QByteArray cipher = sm4Cbc(kKey, iv, message);
    // Padding is always added: 0 bytes give 16, 16 give 32 and 17 give 32 as well.
    QCOMPARE(cipher.size(), (message.size() / 16 + 1) * 16);
    QCOMPARE(cipher, opensslSm4Cbc(kKey, iv, message));
}

void UomCryptoTest::knownVectors()
{
    // The standards' examples: SM3 of "abc", one SM4 block with the same key and text.
    QCOMPARE(hexLower(sm3Hash("abc")), QStringLiteral("66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"));
    QCOMPARE(hexLower(sm4EncryptBlock(sm4ExpandKey(kKey), kKey)), QStringLiteral("681edf34d206965e86b3e94f536e4246"));
    // The text variant takes the message first and the key second, the reverse of hmacSm3.
    QCOMPARE(hmacSm3Hex(QStringLiteral("abc"), QStringLiteral("key")),
             opensslHmacSm3("key", "abc"));
    QCOMPARE(hmacSm3Hex(QStringLiteral("abc"), QStringLiteral("key")).size(), 64);
}

void UomCryptoTest::emptyHmac_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty key") << QStringLiteral("ABCD") << QString();
    QTest::newRow("empty message") << QString() << QStringLiteral("appKey");
    QTest::newRow("both empty") << QString() << QString();
}

void UomCryptoTest::emptyHmac()
{
    QFETCH(QString, message);
    QFETCH(QString, key);
    // The text variant gives an empty string when either side is empty, whereas hmacSm3 does
    // compute a digest of an empty message.
    QCOMPARE(hmacSm3Hex(message, key), QString());
}

void UomCryptoTest::serviceBodies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("digits"); // 0: refused

    const QString plainKey = QStringLiteral("0123456789abcdeffedcba9876543210");
    QTest::newRow("empty text") << QString() << plainKey << 32;
    // A full block of text gets a whole block of padding: 32 bytes, hence 64 digits.
    QTest::newRow("16 bytes") << QStringLiteral("0123456789abcdef") << plainKey << 64;
    QTest::newRow("17 bytes") << QStringLiteral("0123456789abcdefg") << plainKey << 64;
    QTest::newRow("hyphens, upper case") << QStringLiteral("{\"UPIC_MSN\":\"A1\"}")
                                         << QStringLiteral("01234567-89AB-CDEF-FEDC-BA9876543210") << 64;
    QTest::newRow("mixed case") << QStringLiteral("{\"UPIC_MSN\":\"A1\"}") << QStringLiteral("0123456789ABcdefFEDCba9876543210") << 64;
    // The three extra bytes are ignored, so the result must equal that of the plain key.
    QTest::newRow("longer key: its first 16 bytes") << QStringLiteral("x") << plainKey + QStringLiteral("aabbcc") << 32;
    QTest::newRow("15 bytes: refused") << QStringLiteral("x") << plainKey.left(30) << 0;
    QTest::newRow("31 digits: refused") << QStringLiteral("x") << plainKey.left(31) << 0;
    QTest::newRow("no digits: refused") << QStringLiteral("x") << QStringLiteral("key-id-without-hex-digits") << 0;
    QTest::newRow("empty key: refused") << QStringLiteral("x") << QString() << 0;
}

void UomCryptoTest::serviceBodies()
{
    QFETCH(QString, text);
    QFETCH(QString, keyText);
    QFETCH(int, digits);
    const QString cipher = sm4CbcEncryptHex(text, keyText);
    if (digits == 0) {
        QCOMPARE(cipher, QString());
        return;
    }
    QCOMPARE(cipher.size(), digits);
    QCOMPARE(cipher, cipher.toLower());
    // Every accepted key text in the rows is a spelling of kKey, so the expected value is made
    // with kKey. A row with another key would need its own.
    QCOMPARE(cipher, QString::fromLatin1(opensslSm4Cbc(kKey, sm4ServiceIv(), text.toUtf8()).toHex()));
}

// Deciphers what openssl enciphered, not the code's own output, so a mistake shared by both
// directions would not go unnoticed.
void UomCryptoTest::decipher()
{
    const QByteArray iv = pattern(16, 9);
    for (const int size : {0, 15, 16, 33}) {
        const QByteArray plain = pattern(size, size);
        QByteArray back;
        QVERIFY(sm4CbcDecrypt(kKey, iv, opensslSm4Cbc(kKey, iv, plain), &back));
        QCOMPARE(back, plain);
    }
    QByteArray cipher = sm4Cbc(kKey, iv, "text");
    cipher[cipher.size() - 1] = char(cipher.back() ^ 0x5a);
    QByteArray back;
    QVERIFY(!sm4CbcDecrypt(kKey, iv, cipher, &back)); // the padding no longer checks
    // Besides bad padding, a text that is no whole number of blocks and a key that is too short
    // are refused. Enciphering reports the short key with an empty result.
    QVERIFY(!sm4CbcDecrypt(kKey, iv, cipher.left(15), &back));
    QVERIFY(!sm4CbcDecrypt(kKey.left(15), iv, cipher, &back));
    QCOMPARE(sm4Cbc(kKey.left(15), iv, "text"), QByteArray());
    QCOMPARE(sm4ServiceIv().size(), 16);
}

QTEST_GUILESS_MAIN(UomCryptoTest)

#include "UomCryptoTest.moc"
