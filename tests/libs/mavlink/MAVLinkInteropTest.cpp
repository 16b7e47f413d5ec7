// Interoperability of the generated MAVLink library with node-mavlink, for every message both sides know:
// frames packed here decode there with equal values and the other way round, as MAVLink 2, MAVLink 1
// (ids below 256) and signed MAVLink 2. One node process per direction handles the whole batch.

#include "MAVLinkLib.h"

#include "MAVLinkTestValues.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace MAVLinkTest;

namespace {

const QByteArray kKey = QByteArray::fromHex("6b1e0f2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1");
const QByteArray kOtherKey = QByteArray::fromHex("7b1e0f2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1");
const QStringList kVariants{QStringLiteral("v2"), QStringLiteral("v1"), QStringLiteral("signed")};

// Smallest numbers of messages compared per variant: a run that compares fewer has lost its way.
constexpr int kMinimumV2 = 300;
constexpr int kMinimumV1 = 150;

enum Channel : uint8_t { ParseChannel = 4, V1Channel = 0, V2Channel = 1, SignedChannel = 2 };

mavlink_signing_t s_signing;
mavlink_signing_streams_t s_streams;

bool acceptRadioStatus(const mavlink_status_t *, uint32_t msgid)
{
    return msgid == MAVLINK_MSG_ID_RADIO_STATUS;
}

// Puts a channel back to a fresh state, with signing by key when key is given.
void resetChannel(uint8_t channel, const QByteArray &key = {}, uint64_t timestamp = 0)
{
    mavlink_status_t *status = mavlink_get_channel_status(channel);
    *status = mavlink_status_t{};
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    if (!key.isEmpty()) {
        s_signing = mavlink_signing_t{};
        s_signing.flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
        s_signing.link_id = 3;
        s_signing.timestamp = timestamp;
        memcpy(s_signing.secret_key, key.constData(), 32);
        s_signing.accept_unsigned_callback = acceptRadioStatus;
        s_streams = mavlink_signing_streams_t{};
        status->signing = &s_signing;
        status->signing_streams = &s_streams;
    }
}

QByteArray withFixedChecksum(QByteArray frame)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(frame.constData());
    const uint8_t length = bytes[1];
    const uint32_t msgid = uint32_t(bytes[7]) | (uint32_t(bytes[8]) << 8) | (uint32_t(bytes[9]) << 16);
    uint16_t crc = crc_calculate(bytes + 1, uint16_t(MAVLINK_CORE_HEADER_LEN + length));
    crc_accumulate(mavlink_get_msg_entry(msgid)->crc_extra, &crc);
    frame[MAVLINK_NUM_HEADER_BYTES + length] = char(crc & 0xFF);
    frame[MAVLINK_NUM_HEADER_BYTES + length + 1] = char(crc >> 8);
    return frame;
}

QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> result;
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty()) result << QJsonDocument::fromJson(line).object();
    return result;
}

} // namespace

class MAVLinkInteropTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryAgrees();
    void nodeToHere_data();
    void nodeToHere();
    void hereToNode_data();
    void hereToNode();
    void nodeStreamsParseBackToBack_data();
    void nodeStreamsParseBackToBack();
    void signatureChecks_data();
    void signatureChecks();
    void comparedCounts();
    void tlogFrameCount();

private:
    QString _key(const QString &variant, uint32_t msgid) const { return variant + QLatin1Char(':') + QString::number(msgid); }
    QJsonObject _nodeFrame(const QString &variant, const QString &name) const;

    QHash<uint32_t, QJsonObject> _nodeRegistry;
    QList<uint32_t> _comparable;             // ids both sides define with the same name and CRC extra (extension
                                             // fields may differ: those both have are compared)
    QStringList _drift;                      // known to both with other definitions
    int _onlyHere = 0;
    int _onlyNode = 0;
    QHash<QString, QJsonObject> _nodeFrames; // encode output by variant:msgid
    QList<QJsonObject> _nodeFrameList;
    QHash<QString, QJsonObject> _decodedThere; // decode output by variant:msgid
    QHash<QString, QJsonObject> _sentHere;     // what was packed here, by variant:msgid
    QJsonObject _decodeSummary;
    QHash<QString, int> _compared;
};

void MAVLinkInteropTest::initTestCase()
{
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("registry")}, &out, &err), 0);
    for (const QJsonValue &m : QJsonDocument::fromJson(out).object().value(QLatin1String("messages")).toArray())
        _nodeRegistry.insert(uint32_t(m[QLatin1String("id")].toInt()), m.toObject());
    QVERIFY2(_nodeRegistry.size() > kMinimumV2, "node-mavlink knows too few messages");

    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    for (uint16_t i = 0; i < count; i++) {
        const mavlink_message_info_t &info = table[i];
        const auto it = _nodeRegistry.constFind(info.msgid);
        if (it == _nodeRegistry.constEnd()) {
            _onlyHere++;
        } else if (it->value(QLatin1String("name")).toString() != QLatin1String(info.name)
                   || it->value(QLatin1String("crcExtra")).toInt() != info.crc_extra) {
            _drift << QLatin1String(info.name);
        } else {
            _comparable << info.msgid;
        }
    }
    for (uint32_t id : _nodeRegistry.keys())
        if (!mavlink_get_message_info_by_id(id)) _onlyNode++;
    qInfo("messages: %d here, %d in node-mavlink, %d comparable, %d defined differently (%s), %d only here, %d only there",
          int(count), int(_nodeRegistry.size()), int(_comparable.size()), int(_drift.size()),
          qPrintable(_drift.join(QLatin1Char(' '))), _onlyHere, _onlyNode);

    // Node to here: node-mavlink packs every message it knows.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("encode"), QString::fromLatin1(kKey.toHex())}, &out, &err), 0);
    _nodeFrameList = jsonLines(out);
    for (const QJsonObject &frame : _nodeFrameList)
        _nodeFrames.insert(_key(frame[QLatin1String("variant")].toString(), uint32_t(frame[QLatin1String("msgid")].toInt())), frame);

    // Here to node: pack every comparable message on three channels, each frame with its own sender ids.
    resetChannel(V1Channel);
    mavlink_get_channel_status(V1Channel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    resetChannel(V2Channel);
    QByteArray hexLines;
    int index = 0;
    for (const QString &variant : kVariants) {
        if (variant == QLatin1String("signed")) resetChannel(SignedChannel, kKey, 0x123456789AULL);
        for (uint32_t id : std::as_const(_comparable)) {
            if (variant == QLatin1String("v1") && id > 255) continue;
            const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
            const mavlink_test_thunk_t *t = thunk(id);
            const QByteArray values = randomStruct(*info, id * 3 + uint32_t(index));
            const uint8_t sysid = uint8_t(1 + index % 250), compid = uint8_t(1 + index / 250);
            mavlink_message_t msg;
            if (variant == QLatin1String("v1"))
                t->pack(sysid, compid, &msg, values.constData());
            else
                t->encode_chan(sysid, compid, variant == QLatin1String("v2") ? V2Channel : SignedChannel, &msg, values.constData());
            hexLines += frameBytes(msg).toHex() + '\n';
            QJsonObject sent = canonical(*info, values.constData(), variant != QLatin1String("v1"));
            _sentHere.insert(_key(variant, id), QJsonObject{{QStringLiteral("sysid"), sysid}, {QStringLiteral("compid"), compid},
                                                           {QStringLiteral("values"), sent}});
            index++;
        }
    }
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("decode"), QString::fromLatin1(kKey.toHex())},
                              &out, &err, 120000, hexLines), 0);
    QHash<QPair<int, int>, QJsonObject> bySender;
    for (const QJsonObject &record : jsonLines(out)) {
        if (record.contains(QLatin1String("summary")))
            _decodeSummary = record[QLatin1String("summary")].toObject();
        else
            bySender.insert({record[QLatin1String("sysid")].toInt(), record[QLatin1String("compid")].toInt()}, record);
    }
    for (auto it = _sentHere.cbegin(); it != _sentHere.cend(); ++it) {
        const QPair<int, int> sender{it->value(QLatin1String("sysid")).toInt(), it->value(QLatin1String("compid")).toInt()};
        if (bySender.contains(sender)) _decodedThere.insert(it.key(), bySender.value(sender));
    }
}

void MAVLinkInteropTest::registryAgrees()
{
    // Where both sides define a message alike, the field layouts must agree field by field.
    QVERIFY(_comparable.size() >= kMinimumV2);
    for (uint32_t id : std::as_const(_comparable)) {
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
        const QJsonArray nodeFields = _nodeRegistry.value(id).value(QLatin1String("fields")).toArray();
        for (const QJsonValue &nf : nodeFields) {
            const mavlink_field_info_t *f = mavlink_get_field_info_by_name(info, qPrintable(nf[QLatin1String("name")].toString()));
            QVERIFY2(f, qPrintable(QStringLiteral("%1.%2 missing here").arg(QLatin1String(info->name), nf[QLatin1String("name")].toString())));
            QCOMPARE(int(f->wire_offset), nf[QLatin1String("offset")].toInt());
            QCOMPARE(int(f->array_length), nf[QLatin1String("length")].toInt());
            QCOMPARE(bool(f->flags & MAVLINK_FIELD_FLAG_EXTENSION), nf[QLatin1String("extension")].toBool());
        }
    }
}

void MAVLinkInteropTest::nodeToHere_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<uint>("msgid");
    for (const QString &variant : kVariants)
        for (uint32_t id : std::as_const(_comparable))
            if (_nodeFrames.contains(_key(variant, id)))
                QTest::addRow("%s/%s", qPrintable(variant), mavlink_get_message_info_by_id(id)->name) << variant << uint(id);
}

void MAVLinkInteropTest::nodeToHere()
{
    QFETCH(QString, variant);
    QFETCH(uint, msgid);
    const QJsonObject record = _nodeFrames.value(_key(variant, msgid));
    const bool isSigned = variant == QLatin1String("signed");
    resetChannel(ParseChannel, isSigned ? kKey : QByteArray());

    const auto frames = parseAll(ParseChannel, QByteArray::fromHex(record[QLatin1String("frame")].toString().toLatin1()));
    QCOMPARE(frames.size(), size_t(1));
    const mavlink_message_t &msg = frames.front();
    const mavlink_status_t *status = mavlink_get_channel_status(ParseChannel);
    QCOMPARE(msg.msgid, uint32_t(msgid));
    QCOMPARE(int(msg.sysid), 7);
    QCOMPARE(int(msg.compid), 9);
    QCOMPARE(bool(status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), variant == QLatin1String("v1"));
    QCOMPARE(bool(status->flags & MAVLINK_STATUS_FLAG_IN_SIGNED), isSigned);
    QCOMPARE(int(status->parse_error), 0);

    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(msgid);
    const mavlink_test_thunk_t *t = thunk(msgid);
    QByteArray decoded(t->struct_size, '\x55'), viaGetters(t->struct_size, '\x55');
    t->decode(&msg, decoded.data());
    t->get_fields(&msg, viaGetters.data());
    const QJsonObject expected = record[QLatin1String("values")].toObject();
    QStringList diff = differences(expected, canonical(*info, decoded.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1String("; "))));
    diff = differences(expected, canonical(*info, viaGetters.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("getters: ") + diff.join(QLatin1String("; "))));
    _compared[QStringLiteral("node to here ") + variant]++;
}

void MAVLinkInteropTest::hereToNode_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<uint>("msgid");
    for (const QString &variant : kVariants)
        for (uint32_t id : std::as_const(_comparable))
            if (_sentHere.contains(_key(variant, id)))
                QTest::addRow("%s/%s", qPrintable(variant), mavlink_get_message_info_by_id(id)->name) << variant << uint(id);
}

void MAVLinkInteropTest::hereToNode()
{
    QFETCH(QString, variant);
    QFETCH(uint, msgid);
    const QString key = _key(variant, msgid);
    QVERIFY2(_decodedThere.contains(key), "node-mavlink did not decode the frame");
    const QJsonObject record = _decodedThere.value(key);
    QCOMPARE(uint(record[QLatin1String("msgid")].toInt()), msgid);
    QCOMPARE(record[QLatin1String("version")].toInt(), variant == QLatin1String("v1") ? 1 : 2);
    QCOMPARE(record[QLatin1String("signed")].toBool(), variant == QLatin1String("signed"));
    if (variant == QLatin1String("signed")) {
        QVERIFY2(record[QLatin1String("signatureOk")].toBool(), "signature made here does not verify there");
        QCOMPARE(record[QLatin1String("linkId")].toInt(), 3);
    }
    const QStringList diff = differences(_sentHere.value(key)[QLatin1String("values")].toObject(),
                                         record[QLatin1String("values")].toObject());
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1String("; "))));
    _compared[QStringLiteral("here to node ") + variant]++;
}

void MAVLinkInteropTest::nodeStreamsParseBackToBack_data()
{
    QTest::addColumn<QString>("variant");
    for (const QString &variant : kVariants) QTest::newRow(qPrintable(variant)) << variant;
}

void MAVLinkInteropTest::nodeStreamsParseBackToBack()
{
    // Every frame node-mavlink made, of all its messages, as one stream: ours parse, those of ids we do not
    // define (or define with another CRC extra) are dropped and counted.
    QFETCH(QString, variant);
    QByteArray stream;
    int expected = 0, unknown = 0;
    for (const QJsonObject &frame : std::as_const(_nodeFrameList)) {
        if (frame[QLatin1String("variant")].toString() != variant) continue;
        stream += QByteArray::fromHex(frame[QLatin1String("frame")].toString().toLatin1());
        const uint32_t id = uint32_t(frame[QLatin1String("msgid")].toInt());
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
        if (_comparable.contains(id)) expected++;
        if (!info || info->crc_extra != _nodeRegistry.value(id).value(QLatin1String("crcExtra")).toInt()) unknown++;
    }
    resetChannel(ParseChannel, variant == QLatin1String("signed") ? kKey : QByteArray());
    const auto frames = parseAll(ParseChannel, stream);
    int ours = 0;
    for (const mavlink_message_t &msg : frames)
        if (_comparable.contains(msg.msgid)) ours++;
    QCOMPARE(ours, expected);
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->packet_rx_drop_count), unknown);
}

QJsonObject MAVLinkInteropTest::_nodeFrame(const QString &variant, const QString &name) const
{
    const mavlink_message_info_t *info = mavlink_get_message_info_by_name(qPrintable(name));
    return info ? _nodeFrames.value(_key(variant, info->msgid)) : QJsonObject();
}

void MAVLinkInteropTest::signatureChecks_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<bool>>("accepted");

    auto frame = [this](const char *variant, const char *name) {
        return QByteArray::fromHex(_nodeFrame(QLatin1String(variant), QLatin1String(name))[QLatin1String("frame")].toString().toLatin1());
    };
    const QByteArray attitude = frame("signed", "ATTITUDE");
    const QByteArray later = frame("signed", "GLOBAL_POSITION_INT");  // signed after ATTITUDE: newer time stamp
    QVERIFY(!attitude.isEmpty() && !later.isEmpty());

    QByteArray payloadChanged = attitude;
    payloadChanged[MAVLINK_NUM_HEADER_BYTES] = char(payloadChanged[MAVLINK_NUM_HEADER_BYTES] ^ 0x01);
    QByteArray signatureChanged = attitude;
    signatureChanged[signatureChanged.size() - 1] = char(signatureChanged.back() ^ 0x80);
    QByteArray linkChanged = attitude;
    linkChanged[linkChanged.size() - MAVLINK_SIGNATURE_BLOCK_LEN] = 6;

    QTest::newRow("right key") << kKey << QList<QByteArray>{attitude} << QList<bool>{true};
    QTest::newRow("wrong key") << kOtherKey << QList<QByteArray>{attitude} << QList<bool>{false};
    QTest::newRow("payload byte changed, checksum fixed") << kKey << QList<QByteArray>{withFixedChecksum(payloadChanged)} << QList<bool>{false};
    QTest::newRow("payload byte changed") << kKey << QList<QByteArray>{payloadChanged} << QList<bool>{false};
    QTest::newRow("signature byte changed") << kKey << QList<QByteArray>{signatureChanged} << QList<bool>{false};
    QTest::newRow("link id changed") << kKey << QList<QByteArray>{linkChanged} << QList<bool>{false};
    QTest::newRow("replayed frame") << kKey << QList<QByteArray>{attitude, attitude} << QList<bool>{true, false};
    QTest::newRow("older time stamp") << kKey << QList<QByteArray>{later, attitude} << QList<bool>{true, false};
    QTest::newRow("newer time stamp") << kKey << QList<QByteArray>{attitude, later} << QList<bool>{true, true};
    QTest::newRow("unsigned HEARTBEAT") << kKey << QList<QByteArray>{frame("v2", "HEARTBEAT"), frame("v1", "HEARTBEAT")}
                                        << QList<bool>{false, false};
    QTest::newRow("unsigned RADIO_STATUS") << kKey << QList<QByteArray>{frame("v2", "RADIO_STATUS")} << QList<bool>{true};
}

void MAVLinkInteropTest::signatureChecks()
{
    QFETCH(QByteArray, key);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<bool>, accepted);
    resetChannel(ParseChannel, key);
    int rejected = 0;
    for (qsizetype i = 0; i < frames.size(); i++) {
        const size_t got = parseAll(ParseChannel, frames.at(i)).size();
        QCOMPARE(got, size_t(accepted.at(i) ? 1 : 0));
        rejected += accepted.at(i) ? 0 : 1;
    }
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->parse_error), rejected);
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->packet_rx_drop_count), rejected);
}

void MAVLinkInteropTest::comparedCounts()
{
    for (auto it = _compared.cbegin(); it != _compared.cend(); ++it) qInfo("%s: %d messages compared", qPrintable(it.key()), it.value());
    qInfo("skipped: %d messages only here, %d defined differently in node-mavlink", _onlyHere, int(_drift.size()));
    for (const QString &direction : {QStringLiteral("node to here "), QStringLiteral("here to node ")}) {
        QVERIFY(_compared.value(direction + QLatin1String("v2")) >= kMinimumV2);
        QVERIFY(_compared.value(direction + QLatin1String("signed")) >= kMinimumV2);
        QVERIFY(_compared.value(direction + QLatin1String("v1")) >= kMinimumV1);
    }
    QCOMPARE(_decodeSummary.value(QLatin1String("invalid")).toInt(), 0);
    QCOMPARE(_decodeSummary.value(QLatin1String("unknown")).toInt(), 0);
}

void MAVLinkInteropTest::tlogFrameCount()
{
    // The recorded log as node-mavlink's tlog splitter sees it: the count MAVLinkTlogTest expects.
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"),
                              {QStringLiteral("tlog"), ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog")}, &out, &err), 0);
    const QJsonObject counts = QJsonDocument::fromJson(out).object();
    QCOMPARE(counts.value(QLatin1String("frames")).toInt(), 23894);
    QCOMPARE(counts.value(QLatin1String("invalid")).toInt(), 0);
}

QTEST_GUILESS_MAIN(MAVLinkInteropTest)
#include "MAVLinkInteropTest.moc"
