/*
 * Checks signing in both directions on one MAVLink channel: frames packed here are verified by a
 * Node script, and frames made by another Node script are parsed here. Smaller tests cover the
 * key, the timestamp, the SETUP_SIGNING contents and the rule for unsigned messages. The channel
 * status belongs to the MAVLink library and outlives a test function, so signing set up by one
 * test would reach the next if cleanup() did not turn it off.
 */
#include "MAVLinkSigning.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

// Signing on the station's channels, checked against node-mavlink with the key text "abc".
class MAVLinkSigningTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void emptyKeyTurnsSigningOff();
    void keyNeedsCallback();
    void keyIsDigestOfText();
    void timestamp();
    void setupSigning();
    void acceptUnsigned_data();
    void acceptUnsigned();
    void peerVerifiesOurSignatures();
    void weVerifyPeerSignatures();

private:
    static constexpr mavlink_channel_t _channel = MAVLINK_COMM_7;
    static bool _parse(mavlink_channel_t channel, const QByteArray &frame, mavlink_message_t *message = nullptr);
};

// QtTest calls this after each test function, including ones that failed halfway. setupSigning()
// relies on it, as its first half expects a channel without signing.
void MAVLinkSigningTest::cleanup()
{
    QVERIFY(MAVLinkSigning::initSigning(_channel, {}, nullptr));
    mavlink_reset_channel_status(_channel);
}

// True only if the bytes yield exactly one frame with MAVLINK_FRAMING_OK; a refused or incomplete
// frame gives zero. The caller's message is worth reading only after true, and without one the
// result goes into a local.
bool MAVLinkSigningTest::_parse(mavlink_channel_t channel, const QByteArray &frame, mavlink_message_t *message)
{
    // A refused frame whose last byte (a signature byte, one time in 256) is a start marker leaves the parser
    // inside a new frame, as the library means it to: each frame here is judged on its own.
    mavlink_get_channel_status(channel)->parse_state = MAVLINK_PARSE_STATE_IDLE;
    mavlink_message_t local;
    int good = 0;
    for (const char byte : frame) {
        mavlink_status_t status;
        if (mavlink_parse_char(channel, static_cast<uint8_t>(byte), message ? message : &local, &status) == MAVLINK_FRAMING_OK) {
            good++;
        }
    }
    return good == 1;
}

void MAVLinkSigningTest::emptyKeyTurnsSigningOff()
{
    // Signing is turned on first, as the null checks below would otherwise hold on a channel that
    // never had it.
    QVERIFY(MAVLinkSigning::initSigning(_channel, "abc", MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(mavlink_get_channel_status(_channel)->signing);
    QVERIFY(MAVLinkSigning::initSigning(_channel, {}, nullptr));
    QCOMPARE(mavlink_get_channel_status(_channel)->signing, nullptr);
    QCOMPARE(mavlink_get_channel_status(_channel)->signing_streams, nullptr);
}

void MAVLinkSigningTest::keyNeedsCallback()
{
    // Has to come before the call that warns. It also makes the test fail if no warning ending in
    // these words appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("callback must be specified$")));
    QVERIFY(!MAVLinkSigning::initSigning(_channel, "abc", nullptr));
    QCOMPARE(mavlink_get_channel_status(_channel)->signing, nullptr);
}

void MAVLinkSigningTest::keyIsDigestOfText()
{
    QVERIFY(MAVLinkSigning::initSigning(_channel, "abc", MAVLinkSigning::acceptUnsignedCallback));
    const mavlink_signing_t *signing = mavlink_get_channel_status(_channel)->signing;
    QVERIFY(signing);
    // The length is given because the key is raw binary and may contain zero bytes, at which a
    // plain C string would end.
    const QByteArray key(reinterpret_cast<const char *>(signing->secret_key), 32);
    QCOMPARE(key.toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QCOMPARE(int(signing->link_id), int(_channel));
    QVERIFY(signing->flags & MAVLINK_SIGNING_FLAG_SIGN_OUTGOING);
    QVERIFY(signing->accept_unsigned_callback == &MAVLinkSigning::acceptUnsignedCallback);
    // Read after initSigning(), so the stored timestamp can't be later than this one. The 100000
    // units allowed below are one second, as timestamp() shows.
    const uint64_t now = MAVLinkSigning::timestampFor(QDateTime::currentDateTimeUtc());
    QVERIFY(signing->timestamp <= now && signing->timestamp + 100000 > now);
}

void MAVLinkSigningTest::timestamp()
{
    // Timestamps count units of 10 microseconds from the start of 2015 in UTC, so one second past
    // it is 1000000 / 10 = 100000.
    const QDateTime utc(QDate(2015, 1, 1), QTime(0, 0, 1), Qt::UTC);
    QCOMPARE(MAVLinkSigning::timestampFor(utc), uint64_t(100000));
    // The clock there shows 09:00:01, yet the result must stay 100000: the moment counts, not the
    // local time.
    const QDateTime sameMomentElsewhere = utc.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    QCOMPARE(MAVLinkSigning::timestampFor(sameMomentElsewhere), uint64_t(100000));
    // A date before 2015 gives 0. A negative difference stored in the unsigned result would wrap
    // to a huge timestamp.
    QCOMPARE(MAVLinkSigning::timestampFor(QDateTime(QDate(2014, 1, 1), QTime(0, 0), Qt::UTC)), uint64_t(0));
}

void MAVLinkSigningTest::setupSigning()
{
    mavlink_setup_signing_t out;
    // Filling the struct with a nonzero pattern proves that the zeros expected below were written
    // by createSetupSigning() and weren't there by chance.
    memset(&out, 0xaa, sizeof(out));
    MAVLinkSigning::createSetupSigning(_channel, 7, 1, out);
    QCOMPARE(out.target_system, uint8_t(7));
    QCOMPARE(out.target_component, uint8_t(1));
    QCOMPARE(out.initial_timestamp, uint64_t(0));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.secret_key), 32), QByteArray(32, '\0'));

    QVERIFY(MAVLinkSigning::initSigning(_channel, "abc", MAVLinkSigning::acceptUnsignedCallback));
    MAVLinkSigning::createSetupSigning(_channel, 3, 4, out);
    const mavlink_signing_t *signing = mavlink_get_channel_status(_channel)->signing;
    // Equality holds because nothing is signed between the two calls; signing a packet advances
    // the channel's timestamp.
    QCOMPARE(out.initial_timestamp, signing->timestamp);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.secret_key), 32),
             QCryptographicHash::hash("abc", QCryptographicHash::Sha256));
}

void MAVLinkSigningTest::acceptUnsigned_data()
{
    QTest::addColumn<uint>("messageId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("radio status") << uint(MAVLINK_MSG_ID_RADIO_STATUS) << true;
    QTest::newRow("heartbeat") << uint(MAVLINK_MSG_ID_HEARTBEAT) << false;
    QTest::newRow("setup signing") << uint(MAVLINK_MSG_ID_SETUP_SIGNING) << false;
}

void MAVLinkSigningTest::acceptUnsigned()
{
    QFETCH(uint, messageId);
    QFETCH(bool, accepted);
    // The status pointer is null, so the answer here has to come from the message id alone.
    QCOMPARE(MAVLinkSigning::acceptUnsignedCallback(nullptr, messageId), accepted);
}

void MAVLinkSigningTest::peerVerifiesOurSignatures()
{
    QVERIFY(MAVLinkSigning::initSigning(_channel, "abc", MAVLinkSigning::acceptUnsignedCallback));
    QByteArray hex;
    for (int i = 0; i < 3; i++) {
        mavlink_message_t message;
        // The _chan variant packs with the state of _channel, which is what adds the signature and
        // the link id checked below.
        mavlink_msg_heartbeat_pack_chan(255, 190, _channel, &message, MAV_TYPE_GCS, MAV_AUTOPILOT_INVALID, 192, 0,
                                        MAV_STATE_ACTIVE);
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
        // One hex line per frame, passed to the script as its input; each gets a JSON line back.
        hex += QByteArray(reinterpret_cast<const char *>(buffer), length).toHex() + '\n';
    }
    const QByteArray keyHex = QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex();
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("decode"), QString::fromLatin1(keyHex)},
                              &out, &err, 60000, hex), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // Also guards the lines[i] accesses in the loop below.
    QCOMPARE(lines.size(), 4); // three packets and the summary
    uint64_t lastTimestamp = 0;
    for (int i = 0; i < 3; i++) {
        const QJsonObject packet = QJsonDocument::fromJson(lines[i]).object();
        QVERIFY2(packet.value(QStringLiteral("signed")).toBool(), lines[i].constData());
        QVERIFY2(packet.value(QStringLiteral("signatureOk")).toBool(), lines[i].constData());
        QCOMPARE(packet.value(QStringLiteral("linkId")).toInt(), int(_channel));
        // JSON numbers arrive as doubles, which are exact for integers up to 2^53. Counted in 10
        // microsecond units from 2015, that lasts for more than two thousand years.
        const uint64_t timestamp = static_cast<uint64_t>(packet.value(QStringLiteral("timestamp")).toDouble());
        // Each packet needs a later timestamp than the one before, even when all three are packed
        // within the same 10 microseconds.
        QVERIFY(timestamp > lastTimestamp);
        lastTimestamp = timestamp;
    }

    // And with another key node-mavlink refuses them.
    const QByteArray otherHex = QCryptographicHash::hash("abd", QCryptographicHash::Sha256).toHex();
    // The script still exits with 0 under the wrong key; the refusal shows only in signatureOk.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("decode"), QString::fromLatin1(otherHex)},
                              &out, &err, 60000, hex), 0);
    QVERIFY(!QJsonDocument::fromJson(out.split('\n').first()).object().value(QStringLiteral("signatureOk")).toBool());
}

void MAVLinkSigningTest::weVerifyPeerSignatures()
{
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-sign.js"), {QStringLiteral("abc"), QStringLiteral("xyz")}, &out, &err),
             0);
    QHash<QString, QByteArray> frames;
    // QHash keeps no order, and order matters here: a signed frame is accepted only if its
    // timestamp is newer than the last one from the same sender and link.
    QStringList order;
    for (const QByteArray &line : out.trimmed().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString name = object.value(QStringLiteral("name")).toString();
        frames.insert(name, QByteArray::fromHex(object.value(QStringLiteral("frame")).toString().toLatin1()));
        order << name;
    }
    QCOMPARE(order.size(), 6);

    // With signing on: what passes, in the order node-mavlink made the frames; then a replay of the first.
    QVERIFY(MAVLinkSigning::initSigning(_channel, "abc", MAVLinkSigning::acceptUnsignedCallback));
    // A frame that fails the signature check gets a second chance through acceptUnsignedCallback.
    // That is why the radio frame passes even with the wrong key, while the heartbeat with the
    // wrong key doesn't.
    const QHash<QString, bool> expected = {
        {"heartbeat signed", true},     {"heartbeat unsigned", false}, {"radio unsigned", true},
        {"heartbeat wrong key", false}, {"radio wrong key", true},     {"heartbeat signed again", true},
    };
    for (const QString &name : order) {
        mavlink_message_t message;
        QVERIFY2(_parse(_channel, frames.value(name), &message) == expected.value(name), qPrintable(name));
        if (expected.value(name)) {
            QCOMPARE(int(message.sysid), 42);
        }
    }
    // The key is right, but the channel has already recorded a later timestamp for this stream
    // from "heartbeat signed again".
    QVERIFY2(!_parse(_channel, frames.value(QStringLiteral("heartbeat signed"))), "a replayed frame is refused");

    // Without signing every well-formed frame passes.
    QVERIFY(MAVLinkSigning::initSigning(_channel, {}, nullptr));
    for (const QString &name : order) {
        QVERIFY2(_parse(_channel, frames.value(name)), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(MAVLinkSigningTest)
#include "MAVLinkSigningTest.moc"
