// The remote-ID messages as received: the ASTM F3411 messages and packs and the GB 46750 message decoded from
// built frames, the setters' range rules, the display texts, the copy and the distance, the receive bookkeeping,
// and random and truncated frames that must decode to nothing without reading past their end.
#include "BadInputRunner.h"
#include "GB46750Message.h"
#include "Identification.h"
#include "Location.h"
#include "MessageParser.h"
#include "OperatorID.h"
#include "RemoteIdTestFrames.h"
#include "SelfID.h"
#include "System.h"
#include "WinBluetoothScanner.h"
#include "WinWiFiScanner.h"

#include <QtCore/QDataStream>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace Mrv::remote_id;
using namespace RemoteIdTestFrames;

namespace {

// Decodes a frame; the messages belong to owner.
QList<Message *> decode(const QByteArray &bytes, QObject *owner, quint64 time = 5000)
{
    // The parser is a temporary, so nothing carries over from one frame to the next. The default
    // time of 5000 is the one basicIdDecoding() expects back as first and last time.
    return MessageParser().parse(bytes, time, owner);
}

// Gives null unless the frame decoded to exactly one message and that message is a T, so the
// caller's QVERIFY catches a wrong count as well as a wrong type.
template<typename T>
T *single(const QList<Message *> &messages)
{
    return messages.size() == 1 ? qobject_cast<T *>(messages.first()) : nullptr;
}

// Builds the 24 bytes that follow the header of a location message. The one raw altitude goes into
// all three height fields, at offsets 12, 14 and 16, so a row can check whichever it names. The
// scale is half metres above -1000: 2000 is 0 m and 2200 is 100 m. Latitude and longitude, at
// offsets 4 and 8, stay zero unless the row writes them.
QByteArray locationBody(quint8 flags, quint8 direction, quint8 speed, qint8 climb, quint16 altitude)
{
    QByteArray body(24, '\0');
    body[0] = char(flags);
    body[1] = char(direction);
    body[2] = char(speed);
    body[3] = char(climb);
    putLE(body, 12, altitude);
    putLE(body, 14, altitude);
    putLE(body, 16, altitude);
    return body;
}

} // namespace

// Each slot with a _data partner runs once per row of that partner, which fills the columns the
// slot fetches by name. A renamed column has to change in both places. Most slots keep a local
// owner object as the parent of the decoded messages, so these are freed when the slot or row
// ends.
class RemoteIdMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void basicIdDecoding_data();
    void basicIdDecoding();
    void locationDecoding_data();
    void locationDecoding();
    void selfIdDecoding();
    void systemAndOperator();
    void packDecoding_data();
    void packDecoding();
    void gb46750Decoding_data();
    void gb46750Decoding();
    void rate_data();
    void rate();
    void settersSignalOnRealChange();
    void copyAndDistance();
    void badFrames_data();
    void badFrames();
    void randomAndTruncatedFrames();
};

void RemoteIdMessagesTest::basicIdDecoding_data()
{
    // The high half of this byte is the ID type and the low half the aircraft type: 0x34 is ID
    // type 3 (UTM) with aircraft type 4 (VTOL). Swapped halves would fail the rows.
    QTest::addColumn<quint8>("types");
    QTest::addColumn<QByteArray>("uasId");
    QTest::addColumn<QString>("idType");
    QTest::addColumn<QString>("uaType");
    QTest::addColumn<QString>("uasID");

    QTest::newRow("0x52: ID type 5 is none, helicopter") << quint8(0x52) << QByteArray("SN1") << "None"
                                                          << "Helicopter/Multirotor" << "SN1";
    QTest::newRow("serial number, fixed wing") << quint8(0x11) << QByteArray("ABC") << "SerialNumber" << "Fixed-wing" << "ABC";
    QTest::newRow("UTM, VTOL") << quint8(0x34) << QByteArray("X") << "UTM（RFC4122）" << "VTOL" << "X";
    // The length of 7 is given because the literal has NUL bytes inside; without it the array
    // would end at the first one and be empty.
    QTest::newRow("NUL bytes around the ID are removed") << quint8(0x2F) << QByteArray("\0\0ID-7\0", 7) << "CAA" << "Other"
                                                         << "ID-7";
    // The three characters take nine bytes in UTF-8, so the 20-byte field is counted in bytes and
    // not in characters.
    QTest::newRow("UTF-8 ID") << quint8(0x40) << QByteArray("无人机") << "Specific Session ID" << "Undeclared"
                              << "无人机";
}

void RemoteIdMessagesTest::basicIdDecoding()
{
    QFETCH(quint8, types);
    QFETCH(QByteArray, uasId);
    QObject owner;
    // The type byte comes first, then the ID filled up with NUL bytes to exactly 20, and cut there
    // if it were longer. The decoder has to take this padding off again.
    QByteArray message = astm(0, QByteArray(1, char(types)) + uasId.leftJustified(20, '\0', true));
    auto *id = single<Identification>(decode(frame(message), &owner));
    QVERIFY(id);
    QFETCH(QString, idType);
    QCOMPARE(id->idType(), idType);
    QFETCH(QString, uaType);
    QCOMPARE(id->uaType(), uaType);
    QFETCH(QString, uasID);
    QCOMPARE(id->uasID(), uasID);
    // The parser gives the message to the owner passed in, so a caller must not delete it
    // separately while that owner lives.
    QCOMPARE(id->parent(), &owner);
    // A freshly decoded message already counts as received once, with the same first and last
    // time. The merging of copies builds on this.
    QCOMPARE(id->count(), 1u);
    QCOMPARE(id->firstTime(), quint64(5000));
    QCOMPARE(id->lastTime(), quint64(5000));

    // From a GB 46750 record the ID type reads as both kinds, whatever the code.
    id->setIsChinese(true);
    QCOMPARE(id->idType(), QStringLiteral("SerialNumber/UPIC"));
}

void RemoteIdMessagesTest::locationDecoding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("value");

    // In the flags byte the high half is the status, 0x02 adds 180 to the direction and 0x01 picks
    // the speed scale. So 179 becomes 359, while 200 becomes 380, which is outside the circle and
    // reads as the unknown value 361.
    QTest::newRow("direction 179 with the east/west bit: 359") << locationBody(0x22, 179, 0, 0, 2000) << "direction" << 359.0;
    QTest::newRow("direction 200 with the east/west bit: 380, unknown") << locationBody(0x22, 200, 0, 0, 2000) << "direction" << 361.0;
    // With multiplier 0 a step is 0.25, so 200 gives 50. With multiplier 1 it is 0.75 on top of
    // 63.75, so 200 gives 150 + 63.75 = 213.75.
    QTest::newRow("speed 200, multiplier 0: 50") << locationBody(0x20, 0, 200, 0, 2000) << "speedHorizontal" << 50.0;
    QTest::newRow("speed 200, multiplier 1: 213.75") << locationBody(0x21, 0, 200, 0, 2000) << "speedHorizontal" << 213.75;
    // The scale itself takes the raw 255 to 191.25 + 63.75 = 255, the same number that stands for
    // an unknown speed.
    QTest::newRow("speed 255, multiplier 1: unknown") << locationBody(0x21, 0, 255, 0, 2000) << "speedHorizontal" << 255.0;
    // The byte is signed and counts half metres per second: 0x82 is -126 and would give -63, but
    // the unknown value is reported as +63. The next row has an ordinary negative speed, -10
    // halved to -5.
    QTest::newRow("vertical speed -126: unknown") << locationBody(0x20, 0, 0, qint8(0x82), 2000) << "speedVertical" << 63.0;
    QTest::newRow("vertical speed -10: -5") << locationBody(0x20, 0, 0, -10, 2000) << "speedVertical" << -5.0;
    // Raw 0 lands on -1000 by the scale alone, and -1000 is what an unknown altitude reads as. Raw
    // 65535 would be 31767.5 and has to be turned into the same -1000 by a range check.
    QTest::newRow("altitude 0: unknown") << locationBody(0x20, 0, 0, 0, 0) << "altitudeGeodetic" << -1000.0;
    QTest::newRow("altitude 65535: 31767.5, unknown") << locationBody(0x20, 0, 0, 0, 65535) << "altitudePressure" << -1000.0;
    QTest::newRow("height 2200: 100") << locationBody(0x20, 0, 0, 0, 2200) << "height" << 100.0;
    QByteArray north = locationBody(0x20, 0, 0, 0, 2000);
    // In units of 1e-7 degrees this is latitude 95 and longitude 10. The longitude is valid by
    // itself, so the second row shows that a bad latitude discards the whole position and not just
    // one half.
    putLE(north, 4, qint32(950000000));
    putLE(north, 8, qint32(100000000));
    QTest::newRow("latitude above 90: latitude 0") << north << "latitude" << 0.0;
    QTest::newRow("latitude above 90: longitude 0 as well") << north << "longitude" << 0.0;
    QByteArray accuracy = locationBody(0x20, 0, 0, 0, 2000);
    // The accuracy counts tenths of a second, so 20 means 2.0 s and is held at the upper limit of
    // 1.5 s.
    accuracy[22] = char(20);
    QTest::newRow("time accuracy 2.0 s clamped to 1.5") << accuracy << "timeAccuracy" << 1.5;
}

void RemoteIdMessagesTest::locationDecoding()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, property);
    QObject owner;
    auto *location = single<Location>(decode(frame(astm(1, body)), &owner));
    QVERIFY(location);
    QFETCH(double, value);
    // The value is read through the property system, the way a screen would read it. The row's
    // name must match a property exactly, since an unknown name reads as 0.
    QCOMPARE(location->property(property.toLatin1()).toDouble(), value);
    // Every row has 2 in the high half of its flags byte, so the status must come out the same
    // whatever the low bits are.
    QCOMPARE(location->status(), QStringLiteral("Airborne"));
}

void RemoteIdMessagesTest::selfIdDecoding()
{
    QObject owner;
    auto *text = single<SelfID>(decode(frame(selfId(0, "survey flight")), &owner));
    QVERIFY(text);
    QCOMPARE(text->description(), QStringLiteral("survey flight"));
    QCOMPARE(text->descriptionType(), QStringLiteral("Text"));

    // A leading NUL ends the text at once, so "rest" must not show up and the placeholder is given
    // instead. The type is still decoded: an emergency without a text remains an emergency.
    auto *empty = single<SelfID>(decode(frame(selfId(1, QByteArray("\0rest", 5))), &owner));
    QVERIFY(empty);
    QCOMPARE(empty->description(), QStringLiteral("<Invalid>"));
    QCOMPARE(empty->descriptionTypeInt(), SelfID::DescriptionType::Emergency);

    // A type code the enum does not know is mapped to Invalid and not kept as the raw 7, so the
    // display text has a defined answer.
    auto *seven = single<SelfID>(decode(frame(selfId(7, "x")), &owner));
    QVERIFY(seven);
    QCOMPARE(seven->descriptionTypeInt(), SelfID::DescriptionType::Invalid);
    QCOMPARE(seven->descriptionType(), QStringLiteral("Unknown"));
}

void RemoteIdMessagesTest::systemAndOperator()
{
    QObject owner;
    QByteArray body(24, '\0');
    body[0] = char((2 << 2) | 1); // classification CN, location type dynamic
    // Positions are whole numbers of 1e-7 degrees: 301234567 is 30.1234567. The multi-byte values
    // go in low byte first.
    putLE(body, 1, qint32(301234567));
    putLE(body, 5, qint32(1201234567));
    putLE(body, 9, quint16(3));
    // The radius counts tens of metres, so 5 is 50 m. The altitude further down uses the
    // half-metre scale from -1000, so 2100 is 50 m as well.
    body[11] = char(5);
    body[16] = char(0x14); // category 1, class 4
    putLE(body, 17, quint16(2100));
    putLE(body, 19, quint32(123456));
    auto *system = single<System>(decode(frame(astm(4, body)), &owner));
    QVERIFY(system);
    QCOMPARE(system->classificationType(), QStringLiteral("CN"));
    QCOMPARE(system->operatorLocType(), QStringLiteral("GCS"));
    QCOMPARE(system->classValue(), QStringLiteral("Large"));
    QCOMPARE(system->category(), QStringLiteral("Open"));
    QCOMPARE(system->operatorLatitude(), 30.1234567);
    QCOMPARE(system->operatorLongitude(), 120.1234567);
    QCOMPARE(system->areaCount(), 3);
    QCOMPARE(system->areaRadius(), 50.0);
    QCOMPARE(system->operatorAltitudeGeo(), 50.0);
    // The timestamp is handed on as the raw number from the frame, with no epoch added.
    QCOMPARE(system->systemTimestamp(), quint64(123456));

    // The class text follows the classification: both signal.
    QSignalSpy classText(system, &System::classValueChanged);
    QSignalSpy locationText(system, &System::operatorLocTypeChanged);
    // Only the classification changes here; the class code 4 and the location code 1 stay. Their
    // texts depend on it, though: "Large" becomes "Class 3" and "GCS" becomes "Dynamic". Without
    // the two extra signals, bound views would keep the old texts.
    system->setClassificationType(1);
    QCOMPARE(classText.count(), 1);
    QCOMPARE(locationText.count(), 1);
    QCOMPARE(system->classValue(), QStringLiteral("Class 3"));
    QCOMPARE(system->operatorLocType(), QStringLiteral("Dynamic"));

    // The first of the three NUL bytes is the operator ID type, the other two belong to the ID and
    // are stripped from its front.
    auto *operatorId = single<OperatorID>(decode(frame(astm(5, QByteArray("\0\0\0OP-42", 8))), &owner));
    QVERIFY(operatorId);
    QCOMPARE(operatorId->id(), QStringLiteral("OP-42"));
    // The property named "type" is the operator ID type from the frame, while the method type() is
    // the message type, 5 for this class. The two must not be exchanged.
    QCOMPARE(operatorId->property("type").toUInt(), 0u);
    QCOMPARE(operatorId->type(), 5);
}

void RemoteIdMessagesTest::packDecoding_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("types");

    const QByteArray id = basicId(1, 2, "SN-PACK");
    const QByteArray where = location(2, 30, 120);
    QTest::newRow("two messages") << pack({id, where}) << QList<int>{0, 1};
    // The declared count is an upper limit, not a promise. The elements that are complete are
    // kept, and the walk stops where the next 25 bytes are no longer there.
    QTest::newRow("declares 3, two complete: 2") << pack({id, where}, 3) << QList<int>{0, 1};
    QTest::newRow("declares 3, the last cut short") << pack({id, where, selfId(0, "x").left(20)}, 3) << QList<int>{0, 1};
    // A wrong element size or a count outside 1 to 9 rejects the whole pack, even when the
    // elements themselves are well formed. Counts 9 and 10 below sit on both sides of that limit.
    QTest::newRow("size 24: none") << pack({id, where}, 2, 24) << QList<int>{};
    QTest::newRow("count 0: none") << pack({id}, 0) << QList<int>{};
    QTest::newRow("count 10: none") << pack(QList<QByteArray>(10, id), 10) << QList<int>{};
    QTest::newRow("count 9") << pack(QList<QByteArray>(9, id), 9) << QList<int>(9, 0);
    // Elements that decode to nothing are skipped without ending the walk, so the location after
    // them still comes out.
    QTest::newRow("authentication and type 6 decode nothing") << pack({astm(2, "auth"), astm(6, "x"), where}) << QList<int>{1};
    // The inner pack is cut to one element of 25 bytes. Three of these are its own header, size
    // and count, which leaves 22, too few for a complete message inside. Only the location beside
    // it decodes.
    QTest::newRow("a pack inside an element: its elements are cut short")
        << pack({pack({id}).left(25), where}) << QList<int>{1};
}

void RemoteIdMessagesTest::packDecoding()
{
    QFETCH(QByteArray, payload);
    QObject owner;
    QFETCH(QList<int>, types);
    QList<int> decoded;
    // The list is compared in order, so the messages must come out in the sequence they have in
    // the pack.
    for (const Message *m : decode(frame(payload), &owner)) {
        decoded << m->type();
    }
    QCOMPARE(decoded, types);
}

void RemoteIdMessagesTest::gb46750Decoding_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");

    const QByteArray sn = QByteArray("GB-SN-0001").leftJustified(20, '\0');
    // The low bit of a flag byte says that another flag byte follows, and the other bits say which
    // fields are present. 0x81 is the sn plus a further byte, whose 0x40 is the yaw. The fields
    // follow in the same order, low byte first: 08 07 is 0x0708 = 1800 tenths of a degree, 180.0.
    QTest::newRow("flags 0x81 0x40: sn") << gb(QByteArray::fromHex("8140"), sn + QByteArray::fromHex("0807")) << "sn"
                                         << QVariant(QStringLiteral("GB-SN-0001"));
    QTest::newRow("flags 0x81 0x40: yaw") << gb(QByteArray::fromHex("8140"), sn + QByteArray::fromHex("0807")) << "yaw"
                                          << QVariant(float(180.0));
    QTest::newRow("yaw 0xFFFF: 0") << gb(QByteArray::fromHex("8140"), sn + QByteArray::fromHex("ffff")) << "yaw"
                                   << QVariant(float(0));
    // The prefix "UAS" is added only to an ID that has content; otherwise an absent ID would show
    // as a bare "UAS".
    QTest::newRow("uasId of eight NUL bytes: empty") << gb(QByteArray::fromHex("40"), QByteArray(8, '\0')) << "uasId"
                                                     << QVariant(QString());
    QTest::newRow("uasId: UAS in front") << gb(QByteArray::fromHex("40"), QByteArray("12345678")) << "uasId"
                                         << QVariant(QStringLiteral("UAS12345678"));
    QTest::newRow("position 0xFFFFFFFF: latitude 0")
        << gb(QByteArray::fromHex("0180"), QByteArray(8, char(0xFF))) << "vehiclePos" << QVariant::fromValue(QGeoCoordinate(0, 0));
    // The sign is a separate top bit here, not two's complement as in the ASTM message: 0x85 is
    // minus 5 half steps, -2.5. Read as a signed byte it would be -123.
    QTest::newRow("vertical velocity: sign bit") << gb(QByteArray::fromHex("0108"), QByteArray::fromHex("85")) << "verticalVelocity"
                                                 << QVariant(float(-2.5));
    QTest::newRow("relative height 0xFFFF: 0") << gb(QByteArray::fromHex("0110"), QByteArray::fromHex("ffff")) << "relAlt"
                                               << QVariant(float(0));
    // The bytes b4 46 are 0x46B4 = 18100 when read low byte first.
    QTest::newRow("relative height 18100: 50") << gb(QByteArray::fromHex("0110"), QByteArray::fromHex("b446")) << "relAlt"
                                               << QVariant(float(50));
    // Six bytes, low byte first, make up the time: 04 03 02 01 06 05 is 0x050601020304. A 32-bit
    // read would lose the 0x0506 at the top.
    QTest::newRow("48-bit send time") << gb(QByteArray::fromHex("010104"), QByteArray::fromHex("0403020106050000"))
                                      << "timestampOnSend" << QVariant(quint64(0x050601020304ull));
}

void RemoteIdMessagesTest::gb46750Decoding()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QObject owner;
    auto *gbMessage = single<GB46750Message>(decode(frame(message), &owner, 777));
    QVERIFY(gbMessage);
    // The GB message reports type 6 as its own, although an ASTM element with type 6 decodes to
    // nothing, as packDecoding() shows.
    QCOMPARE(gbMessage->type(), 6);
    QCOMPARE(gbMessage->lastTime(), quint64(777));
    QCOMPARE(gbMessage->property(property.toLatin1()), value);
    // The category text and its code are independent answers: the text is empty in every row while
    // the code is 4, so a caller can't take an empty text to mean code 0.
    QCOMPARE(gbMessage->category(), QString());
    QCOMPARE(gbMessage->categoryCode(), 4);
}

void RemoteIdMessagesTest::rate_data()
{
    QTest::addColumn<QList<quint64>>("times");
    QTest::addColumn<float>("rate");

    // The rate is the number of copies over the time from first to last, not the number of gaps: 4
    // copies in 2 s give 2.0, where 3 gaps would give 1.5. A single copy spans no time and gives
    // infinity, and no copy at all has to give 0 and not 0 / 0.
    QTest::newRow("4 copies from 1000 to 3000 ms: 2.0") << QList<quint64>{1000, 1500, 2500, 3000} << 2.0f;
    QTest::newRow("none: 0") << QList<quint64>{} << 0.0f;
    QTest::newRow("one copy: infinite") << QList<quint64>{1000} << std::numeric_limits<float>::infinity();
}

void RemoteIdMessagesTest::rate()
{
    QFETCH(QList<quint64>, times);
    Identification id;
    for (const quint64 t : times) {
        id.update(t);
    }
    QFETCH(float, rate);
    QCOMPARE(id.rate(), rate);
}

void RemoteIdMessagesTest::settersSignalOnRealChange()
{
    Location location;
    QSignalSpy direction(&location, &Location::directionChanged);
    location.setDirection(90);
    // The relative difference of 1e-13 is rounding noise, so the setter must treat the value as
    // unchanged and stay silent.
    location.setDirection(90 * (1 + 1e-13));
    QCOMPARE(direction.count(), 1);
    location.setDirection(400);
    QCOMPARE(location.direction(), 361.0);
    QSignalSpy latitude(&location, &Location::latitudeChanged);
    QSignalSpy longitude(&location, &Location::longitudeChanged);
    // The longitude is set first so that its loss can be seen. The bad latitude resets both to 0:
    // the longitude signals twice, 0 to 20 and back, while the latitude was 0 all along and does
    // not signal.
    location.setLongitude(20);
    location.setLatitude(-91);
    QCOMPARE(location.latitude(), 0.0);
    QCOMPARE(location.longitude(), 0.0);
    QCOMPARE(longitude.count(), 2);
    QCOMPARE(latitude.count(), 0);

    OperatorID operatorId;
    // Values above one byte are held at 255. Cutting 300 down to its low byte would give 44, a
    // different and plausible type.
    operatorId.setType(300);
    QCOMPARE(operatorId.operatorIdType(), 255u);
    SelfID self;
    self.setDescriptionType(9);
    QCOMPARE(self.descriptionTypeInt(), SelfID::DescriptionType::Invalid);
}

void RemoteIdMessagesTest::copyAndDistance()
{
    QObject owner;
    auto *received = single<Location>(decode(frame(location(2, 30.0, 120.0, 150)), &owner, 9000));
    QVERIFY(received);
    Location record;
    record.update(1000);
    // Copying takes over the values but merges the bookkeeping: the record had one reception at
    // 1000 and the copy brings one at 9000, so it now has two, with its own first time kept and
    // the last time moved on.
    QCOMPARE(record.copyFrom(received), &record);
    QCOMPARE(record.latitude(), 30.0);
    QCOMPARE(record.altitudeGeodetic(), 150.0);
    QCOMPARE(record.count(), 2u);
    QCOMPARE(record.firstTime(), quint64(1000));
    QCOMPARE(record.lastTime(), quint64(9000));
    // Copying a record onto itself must change nothing; without that check the reception would be
    // counted again.
    QCOMPARE(record.copyFrom(&record), &record);
    QCOMPARE(record.count(), 2u);

    const QGeoCoordinate station(30.0, 120.001);
    record.updateDistance(station);
    QCOMPARE(record.distance(), QGeoCoordinate(30.0, 120.0).distanceTo(station));
    // A station at latitude 0 counts as unknown, just like an invalid coordinate. The valid
    // distance from before must be replaced by -1, not left standing.
    record.updateDistance(QGeoCoordinate(0, 120.001));
    QCOMPARE(record.distance(), -1.0);
    record.updateDistance(QGeoCoordinate());
    QCOMPARE(record.distance(), -1.0);
}

void RemoteIdMessagesTest::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray sn = QByteArray("SN").leftJustified(20, '\0');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray(1, char(0x02));
    // The first byte of a frame is its counter and the second starts the message, with the type in
    // the high half for ASTM and 0xFF for GB. These rows stop right after it, before any content.
    QTest::newRow("counter and 0xFF only") << QByteArray::fromHex("07ff");
    QTest::newRow("basic ID header only") << QByteArray::fromHex("0702");
    QTest::newRow("self ID header only") << QByteArray::fromHex("0732");
    QTest::newRow("system header only") << QByteArray::fromHex("0742");
    QTest::newRow("operator ID header only") << QByteArray::fromHex("0752");
    QTest::newRow("pack header only") << QByteArray::fromHex("07f2");
    QTest::newRow("pack without count") << QByteArray::fromHex("07f219");
    QTest::newRow("pack with every element short") << frame(pack({basicId(1, 1, "A")}).left(20));
    QTest::newRow("GB: two bytes") << frame(QByteArray::fromHex("ff01"));
    QTest::newRow("GB: fewer bytes than the data length") << frame(gb(QByteArray::fromHex("80"), sn, 30));
    // This and the next three rows end inside the data: 19 of the 20 bytes of the sn, one of the
    // two of the yaw, no data after three flag bytes that each announce another, and five bytes
    // where the time needs six. The yaw row must give nothing, although its sn is complete.
    QTest::newRow("GB: sn past the end") << frame(gb(QByteArray::fromHex("80"), sn.left(19), 0));
    QTest::newRow("GB: yaw past the end") << frame(gb(QByteArray::fromHex("8140"), sn + "\x01", 0));
    QTest::newRow("GB: flags run to the end") << frame(gb(QByteArray::fromHex("818181"), QByteArray(), 0));
    QTest::newRow("GB: timestamp past the end") << frame(gb(QByteArray::fromHex("010104"), QByteArray(5, '\0'), 0));
}

void RemoteIdMessagesTest::badFrames()
{
    QFETCH(QByteArray, bytes);
    // A copy of exactly the frame's size: a read past its end shows under AddressSanitizer.
    const std::unique_ptr<char[]> exact(new char[size_t(qMax<qsizetype>(1, bytes.size()))]);
    memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
    QObject owner;
    // fromRawData() does not copy, so the parser works directly on the exact buffer, which has to
    // outlive the call. A normal QByteArray would have a terminating byte behind its data and hide
    // a read by one too many.
    QCOMPARE(decode(QByteArray::fromRawData(exact.get(), bytes.size()), &owner).size(), 0);
    // An empty list is not enough: a message created and then given up must not stay behind as a
    // child of the owner.
    QVERIFY(owner.children().isEmpty());
}

void RemoteIdMessagesTest::randomAndTruncatedFrames()
{
    const QList<QByteArray> seeds = {
        frame(pack({basicId(1, 2, "SEED-1"), location(2, 30, 120), selfId(0, "x")})),
        frame(gbAircraft("GB-SEED", "00112233", 30, 120, 90)),
        frame(location(2, 30, 120)),
    };
    // Each seed frame gets its own fixed random seed, so a failing input can be produced again by
    // running the test once more.
    quint32 randomSeed = 8500;
    for (const QByteArray &seed : seeds) {
        ZvtTest::BadInputRunner runner(QStringLiteral("remote-id frames"), 2000);
        // The callback returns an empty string when all is well and a description otherwise.
        // Mutated input may decode or not; accepted only tells the runner which it was.
        const QString failure = runner.runMutations(seed, 2000, randomSeed++, [](const QByteArray &input, bool &accepted) {
            // Exactly the input's bytes, so that AddressSanitizer sees any read past them.
            const std::unique_ptr<char[]> exact(new char[size_t(qMax<qsizetype>(1, input.size()))]);
            memcpy(exact.get(), input.constData(), size_t(input.size()));
            const QByteArray bytes = QByteArray::fromRawData(exact.get(), input.size());
            QObject owner;
            const QList<Message *> messages = decode(bytes, &owner);
            accepted = !messages.isEmpty();
            for (const Message *m : messages) {
                if (m->parent() != &owner || m->count() != 1) {
                    return QStringLiteral("a message not owned or counted as received once");
                }
            }
            if (input.size() < 2 && accepted) {
                return QStringLiteral("a message from under 2 bytes");
            }
            // The payload walkers of both scanners over the same bytes.
            for (const QByteArray &payload : WinBluetoothScanner::remoteIdPayloads(bytes)) {
                // A payload is a slice of its advertisement after at least five bytes of framing.
                // A larger one would mean that a length byte in the input was believed over the
                // real size. The Wi-Fi check below does the same with six bytes.
                if (payload.size() + 5 > bytes.size()) {
                    return QStringLiteral("a Bluetooth payload larger than its advertisement");
                }
            }
            for (const QByteArray &payload : Mrv::WinWiFiScanner::remoteIdPayloads(bytes)) {
                if (payload.size() + 6 > bytes.size()) {
                    return QStringLiteral("a beacon payload larger than its elements");
                }
            }
            return QString();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

QTEST_GUILESS_MAIN(RemoteIdMessagesTest)

#include "RemoteIdMessagesTest.moc"
