// The DroneCAN data type codecs: the ids and signatures, the sizes of encoded requests, decoding of answers that
// arrive in one frame or many, and the answers that fail to decode.
#include "DroneCanCodec.h"
#include "DroneCanTestFrames.h"

#include <QtTest/QtTest>

#include <cstring>
#include <functional>

using namespace DroneCanTestFrames;
using namespace DroneCanCodec;

namespace {

// Receives the frames of one transfer and runs check on it inside the receive callback.
struct Receiver
{
    alignas(8) uint8_t arena[2048];
    CanardNode node;
    // Must be set before feed(), since calling an empty std::function throws.
    std::function<void(const DroneCanTransfer &)> check;
    // Never reset, so a Receiver serves for one feed() only: after a second one the count would be
    // 2.
    int calls = 0;

    Receiver()
    {
        node.init(arena, sizeof arena, &Receiver::received, &Receiver::accept, this);
        node.setLocalNodeId(127);
    }
    // Chooses the signature by the same rule as feed(), so that sender and receiver compute the
    // same checksum for multi-frame transfers.
    static bool accept(const CanardNode &, uint64_t *signature, uint16_t id, CanardTransferKind, uint8_t)
    {
        *signature = id == getNodeInfo.id ? getNodeInfo.signature : getSet.signature;
        return true;
    }
    static void received(CanardNode &node, const DroneCanTransfer &transfer)
    {
        auto *self = static_cast<Receiver *>(node.owner());
        ++self->calls;
        self->check(transfer);
    }
    // Sends the payload as an answer from node 30 to node 127. Returns true only when each frame
    // was accepted and exactly one transfer came out, so a check that never ran cannot pass
    // unnoticed.
    bool feed(uint8_t type, const QByteArray &payload)
    {
        const uint64_t signature = type == getNodeInfo.id ? getNodeInfo.signature : getSet.signature;
        uint64_t time = 1000;
        for (const CanFrame &f : transfer(serviceId(16, type, false, 127, 30), signature, payload, 1)) {
            if (node.processRxFrame(f, time += 10) != 0) {
                return false;
            }
        }
        return calls == 1;
    }
};

// Wraps a payload as a received transfer without going through a node. The transfer points into
// the caller's bytes, which must outlive it. The tests use it for payloads of up to 7 bytes, the
// size of one frame.
DroneCanTransfer single(const QByteArray &payload)
{
    DroneCanTransfer t;
    t.payloadHead = reinterpret_cast<const uint8_t *>(payload.constData());
    t.payloadLength = uint16_t(payload.size());
    return t;
}


} // namespace

class DroneCanCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void signatures_data();
    void signatures();
    void nodeStatusCodec();
    void getSetRequests_data();
    void getSetRequests();
    void executeOpcodeRequest();
    void getSetResponses_data();
    void getSetResponses();
    void getSetFailures_data();
    void getSetFailures();
    void nodeInfoAnswers_data();
    void nodeInfoAnswers();
};

// The expected ids and signatures are written out as literals rather than taken from the codec.
// Both ends must agree on them: a different id is another data type, and a different signature
// breaks the checksum of each multi-frame transfer.
void DroneCanCodecTest::signatures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<quint64>("signature");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<quint64>("expectedSignature");
    QTest::newRow("GetNodeInfo") << int(getNodeInfo.id) << quint64(getNodeInfo.signature) << 1 << 0xEE468A8121C46A9EULL;
    QTest::newRow("RestartNode") << int(restartNode.id) << quint64(restartNode.signature) << 5 << 0x569E05394A3017F0ULL;
    QTest::newRow("ExecuteOpcode") << int(executeOpcode.id) << quint64(executeOpcode.signature) << 10 << 0x3B131AC5EB69D2CDULL;
    QTest::newRow("GetSet") << int(getSet.id) << quint64(getSet.signature) << 11 << 0xA7B622F939D1A4D5ULL;
    // The name is qualified because both namespaces in use have a nodeStatus, and the plain name
    // would be ambiguous.
    QTest::newRow("NodeStatus") << int(DroneCanCodec::nodeStatus.id) << quint64(DroneCanCodec::nodeStatus.signature) << 341
                                << 0x0F0868D0C1A7C6F1ULL;
}

void DroneCanCodecTest::signatures()
{
    QFETCH(int, id);
    QFETCH(quint64, signature);
    QFETCH(int, expectedId);
    QFETCH(quint64, expectedSignature);
    QCOMPARE(id, expectedId);
    QCOMPARE(signature, expectedSignature);
}

void DroneCanCodecTest::nodeStatusCodec()
{
    NodeStatus status{3725, 2, 3, 5, 0xBEEF};
    uint8_t buffer[7];
    QCOMPARE(int(encodeNodeStatus(status, buffer)), 7);
    // The encoder is compared with the bytes of the test's own frame builder, so an encoder and a
    // decoder that shared the same mistake could not confirm each other.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), 7).toHex(), DroneCanTestFrames::nodeStatus(3725, 2, 3, 5, 0xBEEF).toHex());

    const QByteArray seven = DroneCanTestFrames::nodeStatus(400000, 1, 7, 2, 0x1234);
    NodeStatus decoded;
    // The decoders return true on failure, so success is the negated result, here and in the tests
    // below.
    QVERIFY(!decodeNodeStatus(single(seven), &decoded));
    QCOMPARE(decoded.uptimeSec, 400000u);
    QCOMPARE(int(decoded.health), 1);
    QCOMPARE(int(decoded.mode), 7);
    QCOMPARE(int(decoded.subMode), 2);
    QCOMPARE(int(decoded.vendorSpecificStatusCode), 0x1234);

    // Six bytes: a failure, the last field read with its missing byte as 0.
    const QByteArray six = seven.left(6);
    // The 16-bit status code 0x1234 travels low byte first. With the seventh byte gone only 0x34
    // is left, and the missing high byte reads as 0.
    QVERIFY(decodeNodeStatus(single(six), &decoded));
    QCOMPARE(decoded.uptimeSec, 400000u);
    QCOMPARE(int(decoded.vendorSpecificStatusCode), 0x34);
}

// Each expected payload is put together bit by bit: a 13-bit index, a 3-bit tag, the value if
// there is one, then the name. The name is last and has no length of its own; it ends where the
// payload ends.
void DroneCanCodecTest::getSetRequests_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("text"); // the string value
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");

    // 13 and 3 bits fill exactly 2 bytes, and an empty name adds nothing.
    QTest::newRow("read by index: 2 bytes") << 5 << 0 << QByteArray() << qint64(0) << QByteArray()
                                            << BitWriter().bits(13, 5).bits(3, 0).result();
    QTest::newRow("read by name") << 0 << 0 << QByteArray() << qint64(0) << QByteArray("GNSS_MODE")
                                  << BitWriter().bits(13, 0).bits(3, 0).bytes("GNSS_MODE").result();
    // The value is above 2147483647, the largest signed 32-bit number, so cutting it to 32 bits
    // anywhere on the way would show.
    QTest::newRow("write 3000000000 as 64 bits") << 0 << 1 << QByteArray() << qint64(3000000000LL) << QByteArray("X")
                                                 << BitWriter().bits(13, 0).bits(3, 1).bits(64, 3000000000ULL).bytes("X").result();
    QTest::newRow("write -7") << 0 << 1 << QByteArray() << qint64(-7) << QByteArray("N")
                              << BitWriter().bits(13, 0).bits(3, 1).bits(64, uint64_t(-7)).bytes("N").result();
    const QByteArray longText(200, 's');
    // A string value has a length byte in front. It must say 128, the number of bytes sent, and
    // not the 200 that were asked for.
    QTest::newRow("string of 200 sent as 128") << 0 << 4 << longText << qint64(0) << QByteArray()
                                               << BitWriter().bits(13, 0).bits(3, 4).bits(8, 128).bytes(longText.left(128)).result();
    const QByteArray longName(120, 'n');
    // Longer than the 92 bytes a name may have. As no length is sent, the cut shows only in the
    // size of the payload.
    QTest::newRow("name cut to 92") << 0 << 0 << QByteArray() << qint64(0) << longName
                                    << BitWriter().bits(13, 0).bits(3, 0).bytes(longName.left(92)).result();
    // 8191 is the largest index that 13 bits can hold, so all index bits are set while the tag
    // next to them stays 0.
    QTest::newRow("index of 13 bits") << 8191 << 0 << QByteArray() << qint64(0) << QByteArray()
                                      << BitWriter().bits(13, 8191).bits(3, 0).result();
}

void DroneCanCodecTest::getSetRequests()
{
    QFETCH(int, index);
    QFETCH(int, tag);
    QFETCH(QByteArray, text);
    QFETCH(qint64, integer);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    GetSetRequest request;
    request.index = uint16_t(index);
    request.value.tag = uint8_t(tag);
    request.value.integerValue = integer;
    // The length keeps the full size, 200 in the row with the long string, while only 128 bytes
    // are copied because the array holds no more. Capping the length is thus left to the encoder,
    // which is what the row tests. The name below is treated alike.
    request.value.stringLength = uint16_t(text.size());
    std::memcpy(request.value.stringValue, text.constData(), std::min<qsizetype>(text.size(), maxStringValueLength));
    request.nameLength = uint16_t(name.size());
    std::memcpy(request.name, name.constData(), std::min<qsizetype>(name.size(), maxParamNameLength));
    uint8_t buffer[getSetRequestBufferSize];
    const uint16_t length = encodeGetSetRequest(request, buffer);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), length).toHex(), expected.toHex());
}

void DroneCanCodecTest::executeOpcodeRequest()
{
    ExecuteOpcodeRequest request{1, -2};
    uint8_t buffer[7];
    // One byte of opcode and 48 bits of argument make 7 bytes.
    QCOMPARE(int(encodeExecuteOpcodeRequest(request, buffer)), 7);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), 7).toHex(),
             BitWriter().bits(8, 1).bits(48, uint64_t(-2) & 0xFFFFFFFFFFFFULL).result().toHex());
}

void DroneCanCodecTest::getSetResponses_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("shown"); // the value as text
    QTest::addColumn<QByteArray>("name");

    // The four unions as (tag, body) after their void bits, then the name.
    auto response = [](int vt, const QByteArray &vb, int dt, const QByteArray &db, int xt, const QByteArray &xb, int nt,
                       const QByteArray &nb, const QByteArray &name) {
        BitWriter w;
        // The value and the default have a 3-bit tag after 5 void bits, as they can also be a
        // boolean or a string. The maximum and the minimum that follow are numeric and have a
        // 2-bit tag after 6 void bits. Each union therefore starts with one whole byte.
        w.bits(5, 0).bits(3, uint64_t(vt)).bytes(vb).bits(5, 0).bits(3, uint64_t(dt)).bytes(db);
        w.bits(6, 0).bits(2, uint64_t(xt)).bytes(xb).bits(6, 0).bits(2, uint64_t(nt)).bytes(nb).bytes(name);
        return w.result();
    };
    auto int64 = [](qint64 v) { return BitWriter().bits(64, uint64_t(v)).result(); };
    QTest::newRow("four empty unions: 4 bytes") << response(0, {}, 0, {}, 0, {}, 0, {}, {}) << 0 << QString() << QByteArray();
    // The limits all differ, so a decoder that mixed up default, maximum and minimum would be
    // caught. At 41 bytes, four unions of 9 and a name of 5, the answer needs several frames.
    QTest::newRow("integer -5, limits") << response(1, int64(-5), 1, int64(3), 1, int64(100), 1, int64(-100), "BRD_X")
                                        << 1 << QStringLiteral("-5") << QByteArray("BRD_X");
    // 0x40200000 is 2.5 as a 32-bit float: the exponent bits give a factor of 2 and the fraction
    // gives 1.25.
    QTest::newRow("real 2.5") << response(2, BitWriter().bits(32, 0x40200000).result(), 0, {}, 0, {}, 0, {}, "GAIN") << 2
                              << QStringLiteral("2.5") << QByteArray("GAIN");
    QTest::newRow("boolean") << response(3, QByteArray(1, '\1'), 0, {}, 0, {}, 0, {}, "ON") << 3 << QStringLiteral("1")
                             << QByteArray("ON");
    // Exactly at the limit, and spread over many frames, so the text has to be gathered from more
    // than one piece of storage.
    QTest::newRow("string of 128") << response(4, QByteArray(1, char(128)) + QByteArray(128, 'q'), 0, {}, 0, {}, 0, {}, "S")
                                   << 4 << QString(128, QLatin1Char('q')) << QByteArray("S");
    QTest::newRow("name of 92") << response(0, {}, 0, {}, 0, {}, 0, {}, QByteArray(92, 'm')) << 0 << QString()
                                << QByteArray(92, 'm');
}

void DroneCanCodecTest::getSetResponses()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, tag);
    QFETCH(QString, shown);
    QFETCH(QByteArray, name);
    // Runs directly for short payloads and inside the receive callback for long ones. A failed
    // check returns only from this lambda, but Qt Test still records the failure for the row.
    auto check = [&](const DroneCanTransfer &transfer) {
        GetSetResponse response;
        QVERIFY(!decodeGetSetResponse(transfer, &response));
        QCOMPARE(int(response.value.tag), tag);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(response.name), response.nameLength), name);
        QString text;
        // An empty value, tag 0, matches no case and leaves the text empty, as its rows expect.
        switch (response.value.tag) {
        case Value::Integer:
            text = QString::number(response.value.integerValue);
            break;
        case Value::Real:
            text = QString::number(response.value.realValue);
            break;
        case Value::Boolean:
            text = QString::number(response.value.booleanValue);
            break;
        case Value::String:
            text = QString::fromUtf8(reinterpret_cast<const char *>(response.value.stringValue), response.value.stringLength);
            break;
        }
        QCOMPARE(text, shown);
        // Only this row carries limits; in the others the three unions are empty.
        if (name == "BRD_X") {
            QCOMPARE(response.defaultValue.integerValue, 3);
            QCOMPARE(response.maxValue.integerValue, 100);
            QCOMPARE(response.minValue.integerValue, -100);
        }
    };
    // Up to 7 bytes arrive in one frame and can be decoded in place. Longer payloads go through a
    // real node, so the decoder reads them in the pieces in which the node stored them.
    if (payload.size() <= 7) {
        // The answer without value and name is held to its exact size: one tag byte for each of
        // the four unions.
        QCOMPARE(payload.size(), name.isEmpty() && tag == 0 ? 4 : payload.size());
        check(single(payload));
    } else {
        Receiver receiver;
        receiver.check = check;
        QVERIFY(receiver.feed(11, payload));
    }
}

// Each row breaks one rule of the format. The tail of three zero bytes stands for the empty
// default, maximum and minimum, so that nothing but the value is wrong in the rows that use it.
void DroneCanCodecTest::getSetFailures_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray emptyTail = QByteArray(3, '\0');
    // The tag has 3 bits and can say 5, but the last defined kind is 4, the string.
    QTest::newRow("value tag 5") << QByteArray(1, '\5') + emptyTail;
    // Two empty unions come first, so the 3 is the tag of the maximum. A numeric union ends at 2,
    // the real number; 3 is a boolean only in the value and the default.
    QTest::newRow("numeric tag 3") << QByteArray(2, '\0') + QByteArray(1, '\3') + QByteArray(1, '\0');
    QTest::newRow("string of 129") << QByteArray(1, '\4') + char(129) + QByteArray(129, 'q') + emptyTail;
    QTest::newRow("name of 93") << QByteArray(4, '\0') + QByteArray(93, 'm');
    // The tag announces an integer of 8 bytes, and only 3 follow.
    QTest::newRow("integer cut short") << QByteArray(1, '\1') + QByteArray(3, '\0');
}

void DroneCanCodecTest::getSetFailures()
{
    QFETCH(QByteArray, payload);
    // Starts as false, so the test also fails when the check is never reached.
    bool failed = false;
    auto check = [&](const DroneCanTransfer &transfer) {
        GetSetResponse response;
        failed = decodeGetSetResponse(transfer, &response);
        // The lengths must stay within their arrays even when decoding fails, since a caller that
        // copies by length would otherwise read past the end.
        QVERIFY(response.nameLength <= maxParamNameLength);
        QVERIFY(response.value.stringLength <= maxStringValueLength);
    };
    if (payload.size() <= 7) {
        check(single(payload));
    } else {
        Receiver receiver;
        receiver.check = check;
        QVERIFY(receiver.feed(11, payload));
    }
    QVERIFY(failed);
}

// A node name may have up to 80 bytes, so the last two rows lie on either side of that limit.
void DroneCanCodecTest::nodeInfoAnswers_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("fails");
    QTest::newRow("reverse-domain name") << QByteArray("net.telkaro.vexa-pro") << false;
    QTest::newRow("no name") << QByteArray() << false;
    QTest::newRow("80 bytes") << QByteArray(80, 'a') << false;
    QTest::newRow("81 bytes: failure, name unread") << QByteArray(81, 'a') << true;
}

void DroneCanCodecTest::nodeInfoAnswers()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, fails);
    Receiver receiver;
    receiver.check = [&](const DroneCanTransfer &transfer) {
        GetNodeInfoResponse info;
        QCOMPARE(decodeGetNodeInfoResponse(transfer, &info), fails);
        if (fails) {
            // After a failure the name must be empty rather than cut short, so that a partial name
            // can never be matched. The remaining fields are compared only on success.
            QCOMPARE(int(info.nameLength), 0);
            return;
        }
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(info.name), info.nameLength), name);
        // These numbers are the fixed contents that the nodeInfo() helper writes; only the name
        // changes from row to row.
        QCOMPARE(int(info.softwareMajor), 1);
        QCOMPARE(int(info.softwareMinor), 2);
        QCOMPARE(info.vcsCommit, 0xabc123u);
        QCOMPARE(info.imageCrc, 0xdeadbeefULL);
        QCOMPARE(int(info.hardwareMajor), 3);
        QCOMPARE(int(info.hardwareMinor), 4);
        QCOMPARE(info.status.uptimeSec, 10u);
    };
    // The type 1 given here is the GetNodeInfo id, which makes feed() choose the matching
    // signature.
    QVERIFY(receiver.feed(1, DroneCanTestFrames::nodeInfo(name)));
}

QTEST_GUILESS_MAIN(DroneCanCodecTest)

#include "DroneCanCodecTest.moc"
