// Interoperability of the generated MAVLink library with node-mavlink, for every message of the dialect.
// mavlink-mappings-gen makes node-mavlink classes from the same XML files at test time
// (tests/support/mavlink-definitions.js); frames packed here decode there with equal values and the other
// way round, as MAVLink 2, MAVLink 1 (ids below 256) and signed MAVLink 2. One node process per direction
// handles the whole batch. A message missing on either side, or defined differently, fails by name. The
// classes node-mavlink ships are compared with ours where both have a message.

#include "MAVLinkLib.h"

#include "MAVLinkTestValues.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

#include <algorithm>

using namespace MAVLinkTest;

namespace {

// A signing key has to be 32 bytes long, the amount resetChannel() copies.
const QByteArray kKey = QByteArray::fromHex("6b1e0f2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1");
// Differs from kKey in a single bit of the first byte, so the "wrong key" row shows that a near
// miss is refused too.
const QByteArray kOtherKey = QByteArray::fromHex("7b1e0f2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1");
// These strings also occur in the peer's records and form the first half of each _key(), so they
// have to stay the same on both sides.
const QStringList kVariants{QStringLiteral("v2"), QStringLiteral("v1"), QStringLiteral("signed")};

// Fewest messages the dialect and the classes node-mavlink ships may have: fewer means a run has lost its way.
constexpr int kMinimumMessages = 300;

// Shortcomings of mavlink-mappings-gen that mavlink-definitions.js works around; it names the messages each
// one touched, and an unknown one fails the test.
const QHash<QString, QString> kGeneratorWorkarounds{
    {QStringLiteral("wip"), QStringLiteral("it leaves out messages marked <wip/>: generated with the marker removed")},
    {QStringLiteral("no-enums"), QStringLiteral("it fails on a file without <enums>: generated with a placeholder enum added")},
};

// Parsing has a channel of its own, so resetting it leaves the status of the packing channels
// alone. V1Channel has to be 0, because pack() takes no channel and the library then uses the
// first one.
enum Channel : uint8_t { ParseChannel = 4, V1Channel = 0, V2Channel = 1, SignedChannel = 2 };

// A channel's status holds only pointers to these two, so they have to outlive it. All channels
// share them: resetting one with a key also replaces the signing state of any other that signs.
// That works because initTestCase() finishes packing signed frames before a test parses any.
mavlink_signing_t s_signing;
mavlink_signing_streams_t s_streams;

// The library asks this for unsigned frames on a channel with signing. RADIO_STATUS alone gets
// through, which the last two rows of signatureChecks_data() rely on.
bool acceptRadioStatus(const mavlink_status_t *, uint32_t msgid)
{
    return msgid == MAVLINK_MSG_ID_RADIO_STATUS;
}

// Puts a channel back to a fresh state, with signing by key when key is given.
void resetChannel(uint8_t channel, const QByteArray &key = {}, uint64_t timestamp = 0)
{
    // Clearing the whole status also drops flags, counters and the signing pointers. Flags such as
    // MAVLINK1 output therefore have to be set after the reset, and without a key the channel
    // neither signs nor checks signatures.
    mavlink_status_t *status = mavlink_get_channel_status(channel);
    *status = mavlink_status_t{};
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    if (!key.isEmpty()) {
        s_signing = mavlink_signing_t{};
        s_signing.flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
        // The link id goes into every frame signed here; hereToNode() expects to find the same 3
        // on the other side.
        s_signing.link_id = 3;
        // Packing starts from a given time stamp, while parsing uses the default 0, against which
        // no first frame counts as too old.
        s_signing.timestamp = timestamp;
        memcpy(s_signing.secret_key, key.constData(), 32);
        s_signing.accept_unsigned_callback = acceptRadioStatus;
        // Empty streams forget the last time stamp of every sender. Otherwise a frame already
        // parsed in an earlier row would be refused as a replay.
        s_streams = mavlink_signing_streams_t{};
        status->signing = &s_signing;
        status->signing_streams = &s_streams;
    }
}

// Recomputes the checksum of a MAVLink 2 frame after its payload was changed, and leaves a
// signature behind it as it was. The result passes the checksum test, so that only the signature
// can give the change away. The message id has to be one defined here, since its table entry is
// used without a test for null.
QByteArray withFixedChecksum(QByteArray frame)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(frame.constData());
    const uint8_t length = bytes[1];
    // The id takes three bytes, lowest first: 2C 01 00 is 0x2C + 0x01 * 256 = 300.
    const uint32_t msgid = uint32_t(bytes[7]) | (uint32_t(bytes[8]) << 8) | (uint32_t(bytes[9]) << 16);
    // The checksum leaves out the start byte, hence the + 1, and covers the other 9 header bytes
    // and the payload. For a 28-byte payload that is 37 bytes, and the checksum itself lies at
    // offsets 38 and 39, low byte first.
    uint16_t crc = crc_calculate(bytes + 1, uint16_t(MAVLINK_CORE_HEADER_LEN + length));
    // The CRC extra is not sent; it is added as if it were one more byte, so sides with different
    // definitions get different checksums.
    crc_accumulate(mavlink_get_msg_entry(msgid)->crc_extra, &crc);
    // Writing may detach the array and leave bytes pointing at the old data, so everything read
    // through it is read before this line.
    frame[MAVLINK_NUM_HEADER_BYTES + length] = char(crc & 0xFF);
    frame[MAVLINK_NUM_HEADER_BYTES + length + 1] = char(crc >> 8);
    return frame;
}

// Indexed by the enum's value, so the order has to follow mavlink_message_type_t. The spelling has
// to match the type names in the peer's JSON, with which it is compared.
const char *typeName(mavlink_message_type_t type)
{
    static const char *const names[] = {"char", "uint8_t", "int8_t", "uint16_t", "int16_t", "uint32_t",
                                        "int32_t", "uint64_t", "int64_t", "float", "double"};
    return names[type];
}

// An unknown type counts as 0 bytes, so it also shows up as a difference in the length without
// extensions.
int typeSize(const QString &type)
{
    static const QHash<QString, int> sizes{{"char", 1}, {"uint8_t", 1}, {"int8_t", 1}, {"uint16_t", 2}, {"int16_t", 2},
                                           {"uint32_t", 4}, {"int32_t", 4}, {"float", 4}, {"uint64_t", 8},
                                           {"int64_t", 8}, {"double", 8}};
    return sizes.value(type, 0);
}

// How a definition in the peer's form (name, crcExtra, length, fields) differs from ours; empty when alike.
QStringList definitionDifferences(const mavlink_message_info_t &info, const QJsonObject &def)
{
    QStringList result;
    // Callers cast both values to the same type, int, bool or string, so the variants compare by
    // value and print alike.
    auto differ = [&result](const QString &what, const QVariant &here, const QVariant &there) {
        if (here != there) result << QStringLiteral("%1: %2 here, %3 there").arg(what, here.toString(), there.toString());
    };
    // The library keeps a table for framing beside the one with names and fields. Both are
    // checked, since a frame can be refused for a wrong entry in the first while the second is
    // right. A missing entry gives -1, which no CRC extra from 0 to 255 equals.
    const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(info.msgid);
    differ(QStringLiteral("name"), QLatin1String(info.name), def[QLatin1String("name")].toString());
    differ(QStringLiteral("CRC extra"), int(info.crc_extra), def[QLatin1String("crcExtra")].toInt());
    differ(QStringLiteral("CRC extra of the framing table"), entry ? int(entry->crc_extra) : -1, def[QLatin1String("crcExtra")].toInt());
    differ(QStringLiteral("payload length"), int(info.max_length), def[QLatin1String("length")].toInt());
    const QJsonArray fields = def[QLatin1String("fields")].toArray();
    // The loop below looks up only the peer's fields, so a field that exists only here is noticed
    // by this count.
    differ(QStringLiteral("number of fields"), int(info.num_fields), int(fields.size()));
    int baseLength = 0;
    for (const QJsonValue &f : fields) {
        const QString name = f[QLatin1String("name")].toString();
        const bool extension = f[QLatin1String("extension")].toBool();
        // Length 0 marks a single value and counts as one element: a uint16_t with length 0 adds 2
        // bytes, a float with length 4 adds 16. Extensions are left out, as the sum is compared
        // with the minimum lengths.
        if (!extension) baseLength += typeSize(f[QLatin1String("type")].toString()) * qMax(1, f[QLatin1String("length")].toInt());
        // Fields are matched by name, so the order in which the peer lists them does not matter;
        // their place in the payload is checked through the offset.
        const mavlink_field_info_t *here = mavlink_get_field_info_by_name(&info, qPrintable(name));
        if (!here) {
            result << QStringLiteral("field %1 missing here").arg(name);
            continue;
        }
        differ(name + QStringLiteral(" type"), QLatin1String(typeName(here->type)), f[QLatin1String("type")].toString());
        differ(name + QStringLiteral(" offset"), int(here->wire_offset), f[QLatin1String("offset")].toInt());
        differ(name + QStringLiteral(" array length"), int(here->array_length), f[QLatin1String("length")].toInt());
        differ(name + QStringLiteral(" extension"), bool(here->flags & MAVLINK_FIELD_FLAG_EXTENSION), extension);
    }
    differ(QStringLiteral("length without extensions"), int(info.min_length), baseLength);
    if (entry) {
        differ(QStringLiteral("framing table's length without extensions"), int(entry->min_msg_len), baseLength);
        differ(QStringLiteral("framing table's payload length"), int(entry->max_msg_len), def[QLatin1String("length")].toInt());
    }
    return result;
}

// The peer writes one JSON object per line. Blank lines are skipped, while a line that is not JSON
// yields an empty object, which then matches no message.
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> result;
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty()) result << QJsonDocument::fromJson(line).object();
    return result;
}

} // namespace

// initTestCase() runs the node processes and fills the members; the tests mostly look up results
// there, one row per message. Qt Test calls the slots in the order of declaration, and
// comparedCounts() needs that: it reads what nodeToHere() and hereToNode() counted, so it has to
// stay after them and fails when run alone.
class MAVLinkInteropTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialectComplete();
    void registryAgrees_data();
    void registryAgrees();
    void shippedRegistryAgrees();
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
    // For example "v2:30" for message 30 as MAVLink 2. Used for all maps that hold one entry per
    // variant and message.
    QString _key(const QString &variant, uint32_t msgid) const { return variant + QLatin1Char(':') + QString::number(msgid); }
    QString _name(uint32_t msgid) const;
    void _addRows();
    QJsonObject _nodeFrame(const QString &variant, const QString &name) const;

    QString _definitionsDir;                  // the classes mavlink-mappings-gen made, and their manifest
    QJsonObject _manifest;
    QMap<uint32_t, QJsonObject> _xmlMessages; // every message of the dialect's XML files, as the node side reads them
    QHash<uint32_t, QJsonObject> _nodeRegistry; // the generated classes
    QList<uint32_t> _allIds;                  // here, in the XML or generated: each is compared
    QHash<uint32_t, QString> _mismatch;       // why a message cannot be compared: missing on a side, or another CRC extra
    QList<uint32_t> _comparable;              // ids both sides define with the same name and CRC extra

    QHash<uint32_t, QJsonObject> _shippedRegistry; // the classes node-mavlink ships
    QList<uint32_t> _shippedComparable;
    QStringList _drift;                       // shipped with other definitions
    // Messages defined here for which node-mavlink ships no class; only logged.
    int _onlyHere = 0;

    QHash<QString, QJsonObject> _nodeFrames; // encode output by variant:msgid
    QList<QJsonObject> _nodeFrameList;
    QHash<QString, QJsonObject> _decodedThere; // decode output by variant:msgid
    QHash<QString, QJsonObject> _sentHere;     // what was packed here, by variant:msgid
    // The peer's own totals for the decode run; comparedCounts() wants no invalid and no unknown
    // frames in them.
    QJsonObject _decodeSummary;
    // Messages that passed, by direction and variant, such as "node to here v2". A test adds to it
    // in its last line, so a failed row is not counted.
    QHash<QString, int> _compared;
};

// Asks our table first, then the XML, then the generated classes, so a message missing here still
// gets a name for its row and its error text.
QString MAVLinkInteropTest::_name(uint32_t msgid) const
{
    if (const mavlink_message_info_t *info = mavlink_get_message_info_by_id(msgid)) return QLatin1String(info->name);
    if (_xmlMessages.contains(msgid)) return _xmlMessages.value(msgid).value(QLatin1String("name")).toString();
    return _nodeRegistry.value(msgid).value(QLatin1String("name")).toString();
}

void MAVLinkInteropTest::initTestCase()
{
    // node-mavlink classes for every message of the dialect, made from the XML files the build uses.
    QByteArray out, err;
    _definitionsDir = ZvtTest::inBuildTree(QStringLiteral(ZVT_NODE_DEFINITIONS_DIR));
    // Has to come before the peer runs with --definitions, since those load the classes this one
    // writes. The long time limit allows for generating the whole dialect.
    const int generated = ZvtTest::runNode(QStringLiteral("mavlink-definitions.js"),
                                           {ZvtTest::mavlinkDefinitionsDir(), QStringLiteral(ZVT_MAVLINK_DIALECT_NAME), _definitionsDir},
                                           &out, &err, 180000);
    QVERIFY2(generated == 0, err.constData());
    QFile manifestFile(_definitionsDir + QStringLiteral("/manifest.json"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    _manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    for (const QJsonValue &m : _manifest.value(QLatin1String("messages")).toArray())
        _xmlMessages.insert(uint32_t(m[QLatin1String("id")].toInt()), m.toObject());
    // Rows are made from these messages. Without a lower limit an almost empty list would give a
    // handful of rows that all pass.
    QVERIFY2(_xmlMessages.size() >= kMinimumMessages, "the dialect's XML files hold too few messages");

    // Handed to the peer for registry, encode and decode alike, so all three work with the same
    // generated classes.
    const QStringList definitions{QStringLiteral("--definitions"), _definitionsDir};
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), QStringList{QStringLiteral("registry")} + definitions, &out, &err), 0);
    for (const QJsonValue &m : QJsonDocument::fromJson(out).object().value(QLatin1String("messages")).toArray())
        _nodeRegistry.insert(uint32_t(m[QLatin1String("id")].toInt()), m.toObject());

    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    // The ids of all three sources are joined, so a message that only one side knows still gets a
    // row, and fails there by name.
    QSet<uint32_t> ids(_xmlMessages.keyBegin(), _xmlMessages.keyEnd());
    for (uint16_t i = 0; i < count; i++) ids.insert(table[i].msgid);
    for (auto it = _nodeRegistry.keyBegin(); it != _nodeRegistry.keyEnd(); ++it) ids.insert(*it);
    _allIds = ids.values();
    // A set has no fixed order. Sorting keeps the rows, and with them the test values and sender
    // ids derived from the running index, the same in every run.
    std::sort(_allIds.begin(), _allIds.end());
    for (uint32_t id : std::as_const(_allIds)) {
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
        const QJsonObject xml = _xmlMessages.value(id);
        const auto node = _nodeRegistry.constFind(id);
        const QString name = _name(id);
        // This case has to come first, because the last comparison reads through info.
        if (!info) {
            _mismatch.insert(id, QStringLiteral("%1 (%2) missing here: the node side generated it from %3")
                                     .arg(name).arg(id).arg(xml.value(QLatin1String("file")).toString(QStringLiteral("no XML file"))));
        } else if (node == _nodeRegistry.constEnd()) {
            // Two reasons are told apart: the XML reading on the node side does not have the
            // message at all, or it has it and the manifest gives a reason why no class was made.
            _mismatch.insert(id, QStringLiteral("%1 (%2) missing in node-mavlink: %3").arg(name).arg(id)
                                     .arg(xml.isEmpty() ? QStringLiteral("not in the XML files as the node side reads them")
                                                        : QStringLiteral("not generated by mavlink-mappings-gen: ") + xml.value(QLatin1String("reason")).toString()));
        } else if (node->value(QLatin1String("name")).toString() != QLatin1String(info->name)
                   || node->value(QLatin1String("crcExtra")).toInt() != info->crc_extra) {
            _mismatch.insert(id, QStringLiteral("%1 (%2) defined differently: %3 with CRC extra %4 here, %5 with CRC extra %6 in node-mavlink")
                                     .arg(name).arg(id).arg(QLatin1String(info->name)).arg(info->crc_extra)
                                     .arg(node->value(QLatin1String("name")).toString()).arg(node->value(QLatin1String("crcExtra")).toInt()));
        } else {
            // The CRC extra is derived from the message name and the fields that are not
            // extensions, so equal values mean the frames can be exchanged. Extension fields do
            // not enter it; registryAgrees() compares those.
            _comparable << id;
        }
    }
    qInfo("messages: %d here, %d in the XML files, %d generated for node-mavlink, %d comparable",
          int(count), int(_xmlMessages.size()), int(_nodeRegistry.size()), int(_comparable.size()));
    // Only a warning here: a failure in initTestCase() would skip all tests, whereas this way each
    // mismatch fails in its own rows and the other messages are still compared.
    for (const QString &why : std::as_const(_mismatch)) qWarning("%s", qPrintable(why));

    // The classes node-mavlink ships, from its own copy of the XML files.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), {QStringLiteral("registry")}, &out, &err), 0);
    for (const QJsonValue &m : QJsonDocument::fromJson(out).object().value(QLatin1String("messages")).toArray())
        _shippedRegistry.insert(uint32_t(m[QLatin1String("id")].toInt()), m.toObject());
    QVERIFY2(_shippedRegistry.size() > kMinimumMessages, "node-mavlink ships too few messages");
    // Sorts our messages into three groups by the shipped classes: not shipped, shipped with
    // another name or CRC extra, and alike. The first two are only logged, as the shipped copy may
    // rest on other definitions than the build; the third is what shippedRegistryAgrees() checks.
    for (uint16_t i = 0; i < count; i++) {
        const mavlink_message_info_t &info = table[i];
        const auto it = _shippedRegistry.constFind(info.msgid);
        if (it == _shippedRegistry.constEnd())
            _onlyHere++;
        else if (it->value(QLatin1String("name")).toString() != QLatin1String(info.name) || it->value(QLatin1String("crcExtra")).toInt() != info.crc_extra)
            _drift << QLatin1String(info.name);
        else
            _shippedComparable << info.msgid;
    }
    qInfo("shipped with node-mavlink: %d messages, %d as here, %d defined differently (%s), %d not shipped",
          int(_shippedRegistry.size()), int(_shippedComparable.size()), int(_drift.size()), qPrintable(_drift.join(QLatin1Char(' '))), _onlyHere);

    // Node to here: node-mavlink packs every message it has a class for.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), QStringList{QStringLiteral("encode"), QString::fromLatin1(kKey.toHex())} + definitions,
                              &out, &err), 0);
    _nodeFrameList = jsonLines(out);
    // The frames are kept twice: the map finds one by variant and id, while the list keeps the
    // peer's order for the stream test.
    for (const QJsonObject &frame : _nodeFrameList)
        _nodeFrames.insert(_key(frame[QLatin1String("variant")].toString(), uint32_t(frame[QLatin1String("msgid")].toInt())), frame);

    // Here to node: pack every comparable message on three channels, each frame with its own sender ids.
    resetChannel(V1Channel);
    // Set after the reset, which clears all flags.
    mavlink_get_channel_status(V1Channel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    resetChannel(V2Channel);
    QByteArray hexLines;
    // Runs on through all variants and is never set back, since the sender ids made from it have
    // to be unique in the whole batch.
    int index = 0;
    for (const QString &variant : kVariants) {
        // Signing is set up when its turn comes, with a start time from which the library counts
        // up, so that each signed frame gets a newer time stamp than the one before.
        if (variant == QLatin1String("signed")) resetChannel(SignedChannel, kKey, 0x123456789AULL);
        for (uint32_t id : std::as_const(_comparable)) {
            // MAVLink 1 has a single byte for the message id, so 255 is the highest it can carry.
            if (variant == QLatin1String("v1") && id > 255) continue;
            const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
            const mavlink_test_thunk_t *t = thunk(id);
            // The seed depends on id and index alone: the same values come back in each run, while
            // a message gets a different seed in each variant.
            const QByteArray values = randomStruct(*info, id * 3 + uint32_t(index));
            // System and component id together number the frames: index 0 gives 1/1, 249 gives
            // 250/1, 250 gives 1/2 and 260 gives 11/2. Neither is ever 0, and the pairs stay
            // unique up to index 63749, after which compid would wrap round.
            const uint8_t sysid = uint8_t(1 + index % 250), compid = uint8_t(1 + index / 250);
            mavlink_message_t msg;
            // pack() names no channel and so goes out on V1Channel, which is set to MAVLink 1. The
            // other two variants choose their channel, and with it whether the frame is signed.
            if (variant == QLatin1String("v1"))
                t->pack(sysid, compid, &msg, values.constData());
            else
                t->encode_chan(sysid, compid, variant == QLatin1String("v2") ? V2Channel : SignedChannel, &msg, values.constData());
            hexLines += frameBytes(msg).toHex() + '\n';
            // MAVLink 1 frames do not carry extension fields, so the expected values for v1 are
            // built with a different last argument.
            QJsonObject sent = canonical(*info, values.constData(), variant != QLatin1String("v1"));
            _sentHere.insert(_key(variant, id), QJsonObject{{QStringLiteral("sysid"), sysid}, {QStringLiteral("compid"), compid},
                                                           {QStringLiteral("values"), sent}});
            index++;
        }
    }
    // The whole batch goes to the peer's standard input, one frame in hex per line.
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-peer.js"), QStringList{QStringLiteral("decode"), QString::fromLatin1(kKey.toHex())} + definitions,
                              &out, &err, 120000, hexLines), 0);
    QHash<QPair<int, int>, QJsonObject> bySender;
    for (const QJsonObject &record : jsonLines(out)) {
        // One record holds the totals of the run and has no sender, so it must not get into the
        // map.
        if (record.contains(QLatin1String("summary")))
            _decodeSummary = record[QLatin1String("summary")].toObject();
        else
            bySender.insert({record[QLatin1String("sysid")].toInt(), record[QLatin1String("compid")].toInt()}, record);
    }
    // Records are matched by sender and not by their order. A frame the peer dropped then leaves
    // only its own entry missing, which hereToNode() reports, instead of shifting all that follow.
    for (auto it = _sentHere.cbegin(); it != _sentHere.cend(); ++it) {
        const QPair<int, int> sender{it->value(QLatin1String("sysid")).toInt(), it->value(QLatin1String("compid")).toInt()};
        if (bySender.contains(sender)) _decodedThere.insert(it.key(), bySender.value(sender));
    }
}

void MAVLinkInteropTest::dialectComplete()
{
    // Both sides hold every message of the dialect's XML files, and nothing else.
    QStringList problems;
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    // Problems are collected and reported together at the end, so one run shows all of them. The
    // counts come first, the loops below then name the messages behind a difference.
    if (count != _xmlMessages.size())
        problems << QStringLiteral("%1 messages here, %2 in the XML files").arg(count).arg(_xmlMessages.size());
    if (_nodeRegistry.size() != _xmlMessages.size())
        problems << QStringLiteral("%1 messages generated for node-mavlink, %2 in the XML files").arg(_nodeRegistry.size()).arg(_xmlMessages.size());
    for (uint16_t i = 0; i < count; i++)
        if (!_xmlMessages.contains(table[i].msgid))
            problems << QStringLiteral("%1 (%2) here is in none of the XML files").arg(QLatin1String(table[i].name)).arg(table[i].msgid);
    // Checks both ways from the XML: each message has to be defined here and to have a generated
    // class. If the class is missing, the manifest's reason is added.
    for (const QJsonObject &m : std::as_const(_xmlMessages)) {
        const uint32_t id = uint32_t(m[QLatin1String("id")].toInt());
        if (!mavlink_get_message_info_by_id(id))
            problems << QStringLiteral("%1 (%2) of %3 missing here").arg(m[QLatin1String("name")].toString()).arg(id).arg(m[QLatin1String("file")].toString());
        if (!_nodeRegistry.contains(id))
            problems << QStringLiteral("%1 (%2) of %3 not generated for node-mavlink: %4").arg(m[QLatin1String("name")].toString()).arg(id)
                            .arg(m[QLatin1String("file")].toString(), m[QLatin1String("reason")].toString());
    }
    for (auto it = _nodeRegistry.cbegin(); it != _nodeRegistry.cend(); ++it)
        if (!_xmlMessages.contains(it.key()))
            problems << QStringLiteral("%1 (%2) generated for node-mavlink is in none of the XML files").arg(it->value(QLatin1String("name")).toString()).arg(it.key());
    for (const QJsonValue &file : _manifest.value(QLatin1String("files")).toArray()) {
        // A file with an error fails the test, while a note is only printed.
        if (file[QLatin1String("error")].isString())
            problems << file[QLatin1String("file")].toString() + QStringLiteral(": ") + file[QLatin1String("error")].toString();
        else if (file[QLatin1String("note")].isString())
            qInfo("%s: %s", qPrintable(file[QLatin1String("file")].toString()), qPrintable(file[QLatin1String("note")].toString()));
    }

    // Messages generated only with a workaround of a known shortcoming of the generator, by shortcoming.
    QMap<QString, QStringList> worked;
    // Turns the lists round, from the workarounds of each message to the messages of each
    // workaround, so the log has one line per shortcoming.
    for (const QJsonObject &m : std::as_const(_xmlMessages))
        for (const QJsonValue &w : m[QLatin1String("workarounds")].toArray()) worked[w.toString()] << m[QLatin1String("name")].toString();
    for (auto it = worked.cbegin(); it != worked.cend(); ++it) {
        // A workaround added to the script has to be entered in kGeneratorWorkarounds as well, or
        // the test fails here.
        if (!kGeneratorWorkarounds.contains(it.key())) problems << QStringLiteral("unknown workaround %1").arg(it.key());
        qInfo("mavlink-mappings-gen %s: %s; %d messages: %s", qPrintable(_manifest.value(QLatin1String("generator")).toString()),
              qPrintable(kGeneratorWorkarounds.value(it.key())), int(it->size()), qPrintable(it->join(QLatin1Char(' '))));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void MAVLinkInteropTest::registryAgrees_data()
{
    QTest::addColumn<uint>("msgid");
    // _allIds is ready at this point, because Qt Test runs initTestCase() before any data
    // function.
    for (uint32_t id : std::as_const(_allIds)) QTest::newRow(qPrintable(_name(id))) << uint(id);
}

void MAVLinkInteropTest::registryAgrees()
{
    // Name, CRC extra, lengths and field layout agree with the XML as the node side reads it (CRC extra by the
    // generator's calculateCrcExtra) and with the generated class.
    QFETCH(uint, msgid);
    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(msgid);
    // QFAIL leaves the function, so info is valid below.
    if (!info) QFAIL(qPrintable(_mismatch.value(msgid)));
    QVERIFY2(_xmlMessages.contains(msgid), "not in the XML files as the node side reads them");
    QStringList diff = definitionDifferences(*info, _xmlMessages.value(msgid));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("against the XML: ") + diff.join(QLatin1String("; "))));
    // Tested only after the XML comparison, so an error in our own definition is reported even
    // when no class was generated.
    if (!_nodeRegistry.contains(msgid)) QFAIL(qPrintable(_mismatch.value(msgid)));
    diff = definitionDifferences(*info, _nodeRegistry.value(msgid));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("against the generated class: ") + diff.join(QLatin1String("; "))));
}

void MAVLinkInteropTest::shippedRegistryAgrees()
{
    // Where node-mavlink ships a message defined alike, the field layouts agree field by field.
    QVERIFY(_shippedComparable.size() >= kMinimumMessages);
    for (uint32_t id : std::as_const(_shippedComparable)) {
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
        const QJsonArray nodeFields = _shippedRegistry.value(id).value(QLatin1String("fields")).toArray();
        // Goes through the shipped fields only. An extension field that only our definition has
        // does not change the CRC extra and is not a failure here.
        for (const QJsonValue &nf : nodeFields) {
            const mavlink_field_info_t *f = mavlink_get_field_info_by_name(info, qPrintable(nf[QLatin1String("name")].toString()));
            QVERIFY2(f, qPrintable(QStringLiteral("%1.%2 missing here").arg(QLatin1String(info->name), nf[QLatin1String("name")].toString())));
            QCOMPARE(int(f->wire_offset), nf[QLatin1String("offset")].toInt());
            QCOMPARE(int(f->array_length), nf[QLatin1String("length")].toInt());
            QCOMPARE(bool(f->flags & MAVLINK_FIELD_FLAG_EXTENSION), nf[QLatin1String("extension")].toBool());
            QCOMPARE(QLatin1String(typeName(f->type)), nf[QLatin1String("type")].toString());
        }
    }
}

// Shared by both directions. Rows come from _allIds and not from _comparable, so a message that
// cannot be compared gets a failing row instead of silently having none.
void MAVLinkInteropTest::_addRows()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<uint>("msgid");
    for (const QString &variant : kVariants)
        for (uint32_t id : std::as_const(_allIds))
            if (variant != QLatin1String("v1") || id < 256)
                QTest::addRow("%s/%s", qPrintable(variant), qPrintable(_name(id))) << variant << uint(id);
}

void MAVLinkInteropTest::nodeToHere_data()
{
    _addRows();
}

void MAVLinkInteropTest::nodeToHere()
{
    QFETCH(QString, variant);
    QFETCH(uint, msgid);
    // Comes first, so the row fails with the actual reason and not with a missing frame.
    if (_mismatch.contains(msgid)) QFAIL(qPrintable(_mismatch.value(msgid)));
    QVERIFY2(_nodeFrames.contains(_key(variant, msgid)), "node-mavlink made no frame");
    const QJsonObject record = _nodeFrames.value(_key(variant, msgid));
    const bool isSigned = variant == QLatin1String("signed");
    // The key is set only for signed frames: on a channel with signing the unsigned ones would be
    // refused, apart from RADIO_STATUS.
    resetChannel(ParseChannel, isSigned ? kKey : QByteArray());

    const auto frames = parseAll(ParseChannel, QByteArray::fromHex(record[QLatin1String("frame")].toString().toLatin1()));
    // Exactly one frame has to come out; the code below takes the first without looking further.
    QCOMPARE(frames.size(), size_t(1));
    const mavlink_message_t &msg = frames.front();
    const mavlink_status_t *status = mavlink_get_channel_status(ParseChannel);
    QCOMPARE(msg.msgid, uint32_t(msgid));
    // 7 and 9 are the sender ids the peer gives its frames; they have to change together with the
    // script.
    QCOMPARE(int(msg.sysid), 7);
    QCOMPARE(int(msg.compid), 9);
    // These flags tell how the last frame came in, so they show that the peer really used the wire
    // format the row is named after.
    QCOMPARE(bool(status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), variant == QLatin1String("v1"));
    QCOMPARE(bool(status->flags & MAVLINK_STATUS_FLAG_IN_SIGNED), isSigned);
    QCOMPARE(int(status->parse_error), 0);

    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(msgid);
    const mavlink_test_thunk_t *t = thunk(msgid);
    // Filled with 0x55 and not with zeros: a field that decode() or a getter forgets to write then
    // stands out, where a zero could pass for the right value.
    QByteArray decoded(t->struct_size, '\x55'), viaGetters(t->struct_size, '\x55');
    t->decode(&msg, decoded.data());
    // Reads the same message a second time through the getters of the single fields, since these
    // could be wrong while decode() is right.
    t->get_fields(&msg, viaGetters.data());
    const QJsonObject expected = record[QLatin1String("values")].toObject();
    // The field names are compared before the values, so a missing or extra field is reported as
    // such.
    QCOMPARE(QStringList(canonical(*info, decoded.constData()).keys()), QStringList(expected.keys()));
    QStringList diff = differences(expected, canonical(*info, decoded.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1String("; "))));
    diff = differences(expected, canonical(*info, viaGetters.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("getters: ") + diff.join(QLatin1String("; "))));
    // Reached only when all checks above have passed, as a failing one returns from the function.
    _compared[QStringLiteral("node to here ") + variant]++;
}

void MAVLinkInteropTest::hereToNode_data()
{
    _addRows();
}

void MAVLinkInteropTest::hereToNode()
{
    QFETCH(QString, variant);
    QFETCH(uint, msgid);
    if (_mismatch.contains(msgid)) QFAIL(qPrintable(_mismatch.value(msgid)));
    const QString key = _key(variant, msgid);
    // An entry is missing when no record came back with this frame's sender ids.
    QVERIFY2(_decodedThere.contains(key), "node-mavlink did not decode the frame");
    const QJsonObject record = _decodedThere.value(key);
    QCOMPARE(uint(record[QLatin1String("msgid")].toInt()), msgid);
    QCOMPARE(record[QLatin1String("version")].toInt(), variant == QLatin1String("v1") ? 1 : 2);
    QCOMPARE(record[QLatin1String("signed")].toBool(), variant == QLatin1String("signed"));
    if (variant == QLatin1String("signed")) {
        // The peer checks the signature with the same key, so this covers what the library signs,
        // not only that it sets the flag.
        QVERIFY2(record[QLatin1String("signatureOk")].toBool(), "signature made here does not verify there");
        QCOMPARE(record[QLatin1String("linkId")].toInt(), 3);
    }
    // Compares with the values stored when the frame was packed, extension fields included where
    // the variant carries them.
    const QJsonObject sent = _sentHere.value(key)[QLatin1String("values")].toObject();
    const QJsonObject got = record[QLatin1String("values")].toObject();
    QCOMPARE(QStringList(got.keys()), QStringList(sent.keys()));
    const QStringList diff = differences(sent, got);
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
    // The list is used and not the map, because the order counts: in the signed stream a frame
    // with an older time stamp than the last from its sender would be refused.
    for (const QJsonObject &frame : std::as_const(_nodeFrameList)) {
        if (frame[QLatin1String("variant")].toString() != variant) continue;
        stream += QByteArray::fromHex(frame[QLatin1String("frame")].toString().toLatin1());
        const uint32_t id = uint32_t(frame[QLatin1String("msgid")].toInt());
        const mavlink_message_info_t *info = mavlink_get_message_info_by_id(id);
        // Two counts are kept: frames that have to arrive, and frames the parser has to refuse
        // because the id is unknown here or the checksum cannot match.
        if (_comparable.contains(id)) expected++;
        if (!info || info->crc_extra != _nodeRegistry.value(id).value(QLatin1String("crcExtra")).toInt()) unknown++;
    }
    resetChannel(ParseChannel, variant == QLatin1String("signed") ? kKey : QByteArray());
    // One call for the whole stream, so the parser has to find the next start by itself after each
    // frame it drops.
    const auto frames = parseAll(ParseChannel, stream);
    int ours = 0;
    for (const mavlink_message_t &msg : frames)
        if (_comparable.contains(msg.msgid)) ours++;
    QCOMPARE(ours, expected);
    // The exact number shows that a dropped frame takes none of its neighbours with it.
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->packet_rx_drop_count), unknown);
}

// An unknown name gives an empty object and so an empty frame; callers that need the frame have to
// check for that.
QJsonObject MAVLinkInteropTest::_nodeFrame(const QString &variant, const QString &name) const
{
    const mavlink_message_info_t *info = mavlink_get_message_info_by_name(qPrintable(name));
    return info ? _nodeFrames.value(_key(variant, info->msgid)) : QJsonObject();
}

void MAVLinkInteropTest::signatureChecks_data()
{
    // frames and accepted run in parallel: entry i of accepted tells whether frame i has to get
    // through, so both lists need the same length.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<bool>>("accepted");

    auto frame = [this](const char *variant, const char *name) {
        return QByteArray::fromHex(_nodeFrame(QLatin1String(variant), QLatin1String(name))[QLatin1String("frame")].toString().toLatin1());
    };
    const QByteArray attitude = frame("signed", "ATTITUDE");
    const QByteArray later = frame("signed", "GLOBAL_POSITION_INT");  // signed after ATTITUDE: newer time stamp
    // If either frame were missing, the changes below would be made to an empty array.
    QVERIFY(!attitude.isEmpty() && !later.isEmpty());

    QByteArray payloadChanged = attitude;
    // Flips one bit of the first payload byte and leaves the checksum as it was.
    payloadChanged[MAVLINK_NUM_HEADER_BYTES] = char(payloadChanged[MAVLINK_NUM_HEADER_BYTES] ^ 0x01);
    QByteArray signatureChanged = attitude;
    // The signature ends the frame, so the last byte belongs to it. The checksum lies before it
    // and still matches.
    signatureChanged[signatureChanged.size() - 1] = char(signatureChanged.back() ^ 0x80);
    QByteArray linkChanged = attitude;
    // The link id is the first byte of the signature block, behind the checksum but covered by the
    // signature.
    linkChanged[linkChanged.size() - MAVLINK_SIGNATURE_BLOCK_LEN] = 6;

    QTest::newRow("right key") << kKey << QList<QByteArray>{attitude} << QList<bool>{true};
    QTest::newRow("wrong key") << kOtherKey << QList<QByteArray>{attitude} << QList<bool>{false};
    // With the checksum recomputed only the signature is left to catch the change. The next row
    // keeps the old checksum, which already fails by itself.
    QTest::newRow("payload byte changed, checksum fixed") << kKey << QList<QByteArray>{withFixedChecksum(payloadChanged)} << QList<bool>{false};
    QTest::newRow("payload byte changed") << kKey << QList<QByteArray>{payloadChanged} << QList<bool>{false};
    QTest::newRow("signature byte changed") << kKey << QList<QByteArray>{signatureChanged} << QList<bool>{false};
    QTest::newRow("link id changed") << kKey << QList<QByteArray>{linkChanged} << QList<bool>{false};
    // The second copy has a valid signature but no newer time stamp than the first, and is refused
    // for that.
    QTest::newRow("replayed frame") << kKey << QList<QByteArray>{attitude, attitude} << QList<bool>{true, false};
    // This row and the next send the same two frames in opposite order, so the result depends on
    // the time stamps alone.
    QTest::newRow("older time stamp") << kKey << QList<QByteArray>{later, attitude} << QList<bool>{true, false};
    QTest::newRow("newer time stamp") << kKey << QList<QByteArray>{attitude, later} << QList<bool>{true, true};
    // On a channel with a key, unsigned frames are refused in both protocol versions unless the
    // callback lets them through, as in the next row.
    QTest::newRow("unsigned HEARTBEAT") << kKey << QList<QByteArray>{frame("v2", "HEARTBEAT"), frame("v1", "HEARTBEAT")}
                                        << QList<bool>{false, false};
    QTest::newRow("unsigned RADIO_STATUS") << kKey << QList<QByteArray>{frame("v2", "RADIO_STATUS")} << QList<bool>{true};
}

void MAVLinkInteropTest::signatureChecks()
{
    QFETCH(QByteArray, key);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<bool>, accepted);
    // Reset once per row and not per frame: the rows with two frames need the time stamp of the
    // first to be remembered.
    resetChannel(ParseChannel, key);
    int rejected = 0;
    for (qsizetype i = 0; i < frames.size(); i++) {
        // Each frame is parsed by itself, so a wrong result points to the one that caused it.
        const size_t got = parseAll(ParseChannel, frames.at(i)).size();
        QCOMPARE(got, size_t(accepted.at(i) ? 1 : 0));
        rejected += accepted.at(i) ? 0 : 1;
    }
    // Each refused frame has to raise both counters by exactly one, and an accepted one neither.
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->parse_error), rejected);
    QCOMPARE(int(mavlink_get_channel_status(ParseChannel)->packet_rx_drop_count), rejected);
}

void MAVLinkInteropTest::comparedCounts()
{
    // Every message of the dialect went both ways in every variant (MAVLink 1: those with ids below 256).
    for (auto it = _compared.cbegin(); it != _compared.cend(); ++it) qInfo("%s: %d messages compared", qPrintable(it.key()), it.value());
    // Counted from _allIds, so messages in _mismatch fail here too: their rows never add to
    // _compared.
    const int all = int(_allIds.size());
    const int v1 = int(std::count_if(_allIds.cbegin(), _allIds.cend(), [](uint32_t id) { return id < 256; }));
    QVERIFY(all >= kMinimumMessages);
    // The trailing space belongs to the key, which is the direction followed by the variant.
    for (const QString &direction : {QStringLiteral("node to here "), QStringLiteral("here to node ")}) {
        QCOMPARE(_compared.value(direction + QLatin1String("v2")), all);
        QCOMPARE(_compared.value(direction + QLatin1String("signed")), all);
        QCOMPARE(_compared.value(direction + QLatin1String("v1")), v1);
    }
    // The peer's totals cover the whole batch at once, so they also show a bad frame that no
    // single row looked up.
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
    // The number belongs to this recording; another vtol.tlog needs a new one here and in
    // MAVLinkTlogTest.
    QCOMPARE(counts.value(QLatin1String("frames")).toInt(), 23894);
    QCOMPARE(counts.value(QLatin1String("invalid")).toInt(), 0);
}

QTEST_GUILESS_MAIN(MAVLinkInteropTest)
#include "MAVLinkInteropTest.moc"
