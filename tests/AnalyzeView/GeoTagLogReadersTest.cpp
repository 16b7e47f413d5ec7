/*
 * Hands logs as byte arrays to the getTagsFromLog() functions of DataFlashParser and ULogParser
 * and compares the returned captures, or the error text, with what was written. Most logs are
 * assembled in memory by the fixture writers, so a row can leave out a column, a definition or
 * part of a payload. The table-driven tests encode expected failure in their data: a kept flag, a
 * count of 0 or an empty longitude list. The last tests read a PX4 log from the shared data
 * directory and check the file type detection.
 */
#include "DataFlashParser.h"
#include "GeoTagTestFiles.h"
#include "PX4ULogUtility.h"
#include "ULogParser.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

// The camera captures of DataFlash CAM records and of ULog camera_capture messages, from logs the fixture
// writers build and from a real PX4 log.
class GeoTagLogReadersTest : public QObject
{
    Q_OBJECT

private slots:
    void dataFlashRecords();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void dataFlashColumns_data();
    void dataFlashColumns();
    void dataFlashErrors_data();
    void dataFlashErrors();
    void ulogRecords();
    void ulogFields_data();
    void ulogFields();
    void ulogErrors_data();
    void ulogErrors();
    void realULogWithoutCaptures();
    void isULogFile();
};

using namespace GeoTagTest;
using ZvtTest::DataFlashTestWriter;
using ZvtTest::ULogTestWriter;

namespace {

// Passes the explicit size, so zero bytes inside a binary log do not end it early.
bool readDataFlash(const QByteArray &bytes, QList<GeoTagData> &tags, QString &error)
{
    return DataFlashParser::getTagsFromLog(bytes.constData(), bytes.size(), tags, error);
}

bool readULog(const QByteArray &bytes, QList<GeoTagData> &tags, QString &error)
{
    return ULogParser::getTagsFromLog(bytes.constData(), bytes.size(), tags, error);
}

// A DataFlash log describes its own record layout, so the first definition is that of FMT itself.
// Its length 89 is the 3 header bytes plus 1 + 1 + 4 + 16 + 64 for the letters BBnNZ. Callers
// append their own definitions and records to the returned writer.
DataFlashTestWriter fmtOnly()
{
    DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89);
    return w;
}

// Compares component by component, so q and -q count as different here although they are the same
// rotation. A caller that accepts either sign has to try both.
bool fuzzyQuaternion(const QQuaternion &a, const QQuaternion &b)
{
    return qAbs(a.scalar() - b.scalar()) < 1e-6 && qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6
           && qAbs(a.z() - b.z()) < 1e-6;
}

} // namespace

void GeoTagLogReadersTest::dataFlashRecords()
{
    QList<Capture> captures = surveyCaptures(3);
    // One microsecond short of 2 s: the expected timestamp of 1 shows that the fraction is cut
    // off, not rounded.
    captures[1].timeUs = 1999999;
    const QByteArray log = camLog(captures);
    QList<GeoTagData> tags;
    // Filled beforehand to prove that a successful read leaves the error text alone.
    QString error = QStringLiteral("untouched");
    QVERIFY(readDataFlash(log, tags, error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(tags.size(), 3);
    QCOMPARE(tags[0].timestamp, qint64(100));
    QCOMPARE(tags[1].timestamp, qint64(1));
    QCOMPARE(tags[2].imageSequence, quint32(3));
    for (int i = 0; i < 3; i++) {
        QVERIFY(qAbs(tags[i].coordinate.latitude() - captures[i].latitude) < 1e-6);
        QVERIFY(qAbs(tags[i].coordinate.longitude() - captures[i].longitude) < 1e-6);
        QVERIFY(qAbs(tags[i].coordinate.altitude() - captures[i].altitude) < 0.01);
        QCOMPARE(tags[i].captureResult, qint8(1));
        // The records give no UTC time and no ground distance, so both are expected as zero,
        // unlike in ulogRecords().
        QCOMPARE(tags[i].timestampUTC, qint64(0));
        QCOMPARE(tags[i].groundDistance, 0.0f);
        // cos 45° and sin 45° in the scalar and z parts make a turn of 90° about the z axis.
        QVERIFY2(fuzzyQuaternion(tags[i].attitude, QQuaternion(0.7071068f, 0, 0, 0.7071068f)), "yaw 90");
    }
}

// Each row defines one CAM layout and writes one record in it, so the format letters, the column
// names and the values must agree in number and order. The columns after kept matter only for rows
// that are kept.
void GeoTagLogReadersTest::dataFlashColumns_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("columns");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QQuaternion>("attitude");
    const QQuaternion identity;
    // 2500000 us becomes 2 whole seconds, and GPSAlt supplies the height when there is no Alt
    // column.
    QTest::newRow("GPSAlt without Alt") << QByteArray("QLLe") << QByteArray("TimeUS,Lat,Lng,GPSAlt")
                                        << QVariantList{2500000ull, 10.0, 20.0, 33.5} << true << qint64(2) << 33.5 << identity;
    QTest::newRow("neither altitude") << QByteArray("QLL") << QByteArray("TimeUS,Lat,Lng")
                                      << QVariantList{0ull, 10.0, 20.0} << true << qint64(0) << 0.0 << identity;
    // A missing time does not cost the capture: it is kept with timestamp 0.
    QTest::newRow("no TimeUS") << QByteArray("LLe") << QByteArray("Lat,Lng,Alt") << QVariantList{10.0, 20.0, 5.0}
                               << true << qint64(0) << 5.0 << identity;
    // Zero is a legitimate position as long as both columns exist; the rows without Lat or Lng
    // below show the difference.
    QTest::newRow("position 0, 0") << QByteArray("QLL") << QByteArray("TimeUS,Lat,Lng") << QVariantList{0ull, 0.0, 0.0}
                                   << true << qint64(0) << 0.0 << identity;
    // The column can hold 95, but it is no latitude, so the record is dropped.
    QTest::newRow("latitude beyond 90") << QByteArray("QLL") << QByteArray("TimeUS,Lat,Lng")
                                        << QVariantList{0ull, 95.0, 0.0} << false << qint64(0) << 0.0 << identity;
    // No position at all is no capture at 0, 0.
    QTest::newRow("no Lat") << QByteArray("QLe") << QByteArray("TimeUS,Lng,Alt") << QVariantList{0ull, 20.0, 5.0}
                            << false << qint64(0) << 0.0 << identity;
    QTest::newRow("no Lng") << QByteArray("QLe") << QByteArray("TimeUS,Lat,Alt") << QVariantList{0ull, 20.0, 5.0}
                            << false << qint64(0) << 0.0 << identity;
    // The product applies its right-hand factor first: roll 30 about x, then pitch -20 about y,
    // then yaw 45 about z. Another order would give a different attitude.
    QTest::newRow("roll, pitch, yaw") << QByteArray("QLLccC") << QByteArray("TimeUS,Lat,Lng,R,P,Y")
                                      << QVariantList{0ull, 1.0, 2.0, 30.0, -20.0, 45.0} << true << qint64(0) << 0.0
                                      << (QQuaternion::fromAxisAndAngle(0, 0, 1, 45) * QQuaternion::fromAxisAndAngle(0, 1, 0, -20)
                                          * QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
}

void GeoTagLogReadersTest::dataFlashColumns()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, columns);
    QFETCH(QVariantList, values);
    QFETCH(bool, kept);
    DataFlashTestWriter w = fmtOnly();
    w.fmt(146, "CAM", format, columns).values(146, values);
    QList<GeoTagData> tags;
    QString error;
    QCOMPARE(readDataFlash(w.bytes(), tags, error), kept);
    if (!kept) {
        // The dropped record was the only one, and a log that yields no capture counts as a failed
        // read.
        QCOMPARE(error, QStringLiteral("No valid camera capture events found in log"));
        return;
    }
    QCOMPARE(tags.size(), 1);
    QTEST(tags[0].timestamp, "timestamp");
    QFETCH(double, altitude);
    QVERIFY(qAbs(tags[0].coordinate.altitude() - altitude) < 0.01);
    QFETCH(QQuaternion, attitude);
    // A quaternion and its negative describe the same rotation, so either sign passes.
    QVERIFY2(fuzzyQuaternion(tags[0].attitude, attitude) || fuzzyQuaternion(-tags[0].attitude, attitude),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(tags[0].attitude.scalar()).arg(tags[0].attitude.x())
                            .arg(tags[0].attitude.y()).arg(tags[0].attitude.z())));
}

void GeoTagLogReadersTest::dataFlashErrors_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");
    // A record header takes three bytes, the two marker bytes and the type, so two bytes cannot
    // even start one.
    QTest::newRow("two bytes") << QByteArray("\xA3\x95", 2) << "Invalid DataFlash log format" << 0;
    // Only the second marker byte is wrong; the 100 bytes of padding rule out the length as the
    // cause.
    QTest::newRow("wrong header") << QByteArray("\xA3\x96\x80", 3) + QByteArray(100, 0) << "Invalid DataFlash log format" << 0;
    // The marker is right here, so the reader gets past the format check and fails for want of a
    // definition.
    QTest::newRow("no FMT") << QByteArray("\xA3\x95\x05\x01\x02\x03", 6) << "No message formats found in log" << 0;
    DataFlashTestWriter noCam = fmtOnly();
    noCam.fmt(130, "ATT", "Qff", "TimeUS,Roll,Pitch").values(130, {1ull, 1.0, 2.0});
    QTest::newRow("no CAM definition") << noCam.bytes() << "No CAM (camera) messages found in log" << 0;
    // The record is otherwise readable, so the failure shows that the message name is matched by
    // case.
    DataFlashTestWriter lowerCase = fmtOnly();
    lowerCase.fmt(146, "cam", "QLL", "TimeUS,Lat,Lng").values(146, {1ull, 1.0, 2.0});
    QTest::newRow("cam in lower case") << lowerCase.bytes() << "No CAM (camera) messages found in log" << 0;
    // A definition without records gives another error text than a log without the definition.
    DataFlashTestWriter noRecords = fmtOnly();
    noRecords.fmt(146, "CAM", "QLL", "TimeUS,Lat,Lng");
    QTest::newRow("CAM definition only") << noRecords.bytes() << "No valid camera capture events found in log" << 0;
    // Of two CAM definitions the lower type id is read.
    DataFlashTestWriter twoCams = fmtOnly();
    // Type 150 is defined first and also has the first record, so a count of 2 and the timestamps
    // 2 and 3 can only come from type 140.
    twoCams.fmt(150, "CAM", "QLL", "TimeUS,Lat,Lng").fmt(140, "CAM", "QLL", "TimeUS,Lat,Lng")
        .values(150, {1000000ull, 1.0, 2.0}).values(140, {2000000ull, 3.0, 4.0}).values(140, {3000000ull, 5.0, 6.0});
    QTest::newRow("two CAM definitions") << twoCams.bytes() << "" << 2;
    // The format scan covers the whole file first.
    DataFlashTestWriter late;
    // The record is packed by hand in the order Q, L, L, which the definition after it then
    // declares.
    late.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .record(146, DataFlashTestWriter::pack('Q', 7000000ull) + DataFlashTestWriter::pack('L', 1.0) + DataFlashTestWriter::pack('L', 2.0))
        .fmt(146, "CAM", "QLL", "TimeUS,Lat,Lng");
    QTest::newRow("CAM definition after its records") << late.bytes() << "" << 1;
}

void GeoTagLogReadersTest::dataFlashErrors()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, error);
    QFETCH(int, count);
    // Starts with one entry, so the count of 0 in the failing rows also proves that the reader
    // discards what the list held.
    QList<GeoTagData> tags{GeoTagData()};
    QString text;
    QCOMPARE(readDataFlash(log, tags, text), count > 0);
    QCOMPARE(text, error);
    QCOMPARE(tags.size(), count);
    // The count alone would not tell which records were read or in which order, so this row checks
    // the timestamps too.
    if (QByteArray(QTest::currentDataTag()) == "two CAM definitions") {
        QCOMPARE(tags[0].timestamp, qint64(2));
        QCOMPARE(tags[1].timestamp, qint64(3));
    }
}

void GeoTagLogReadersTest::ulogRecords()
{
    QList<Capture> captures = surveyCaptures(3, 2500000);
    captures[2].result = 0;
    const QByteArray log = captureULog(captures);
    QList<GeoTagData> tags;
    QString error;
    QVERIFY(readULog(log, tags, error));
    QCOMPARE(tags.size(), 3);
    QCOMPARE(tags[0].timestamp, qint64(2));
    // The microseconds are added before the division: 1700000002500000 / 1000000 gives 1700000002,
    // with the half second cut off.
    QCOMPARE(tags[0].timestampUTC, qint64((2500000ull + 1700000000000000ull) / 1000000));
    // The sequence numbers of this log start at 0, so the second capture carries 1.
    QCOMPARE(tags[1].imageSequence, quint32(1));
    QCOMPARE(tags[0].groundDistance, 12.5f);
    QCOMPARE(tags[0].attitude, QQuaternion(1, 0, 0, 0));
    QCOMPARE(tags[1].captureResult, qint8(1));
    // Not filtered here: the controller drops what it cannot use.
    QCOMPARE(tags[2].captureResult, qint8(0));
    QVERIFY(qAbs(tags[1].coordinate.latitude() - captures[1].latitude) < 1e-9);
    QVERIFY(qAbs(tags[1].coordinate.longitude() - captures[1].longitude) < 1e-9);
    QVERIFY(qAbs(tags[1].coordinate.altitude() - captures[1].altitude) < 1e-4);
}

// In these rows NaN stands for a capture that is returned with an invalid coordinate, and an empty
// longitude list for a read that must fail. Both result lists run in the order of the records.
void GeoTagLogReadersTest::ulogFields_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QList<double>>("longitudes");
    QTest::addColumn<QList<int>>("results");

    using W = ULogTestWriter;
    // The fields are packed without gaps in the order of the format text below: 8 + 4 + 8 + 8 + 4
    // = 32 bytes. Changing that text means changing this function as well.
    const auto minimal = [](double longitude) {
        return W::le<uint64_t>(5000000) + W::le<uint32_t>(9) + W::le<double>(10.0) + W::le<double>(longitude) + W::le<float>(1.0f);
    };
    W w;
    w.header().flagBits().format("camera_capture:uint64_t timestamp;uint32_t seq;double lat;double lon;float alt;")
        .subscription(1, "camera_capture")
        .data(1, minimal(190)).data(1, minimal(180)).data(1, minimal(-190)).data(1, minimal(-45));
    // 190 - 360 gives -170 and 180 gives -180, while -190 is not wrapped up to 170. Without a
    // result field each capture counts as taken, so the results are all 1.
    QTest::newRow("longitudes wrap, no result field") << w.bytes() << QList<double>{-170, -180, qQNaN(), -45} << QList<int>{1, 1, 1, 1};

    // Two instances of the message: both in one list, in file order.
    W multi;
    Capture a{1000000, 1, 2, 3, 1};
    Capture b{2000000, 4, 5, 6, 1};
    Capture c{3000000, 7, 8, 9, 0};
    // The records alternate between the ids 1, 2 and 1, so reading one subscription after the
    // other would give the longitudes 2, 8, 5 instead of 2, 5, 8.
    multi.header().flagBits().format(kCaptureFormat).subscription(1, "camera_capture", 0).subscription(2, "camera_capture", 1)
        .data(1, capturePayload(a, 0)).data(2, capturePayload(b, 0)).data(1, capturePayload(c, 1));
    QTest::newRow("two multi ids") << multi.bytes() << QList<double>{2, 5, 8} << QList<int>{1, 1, 0};

    // A message of a format without a mandatory field is skipped; the others are read.
    W missing;
    missing.header().flagBits().format("camera_capture:uint64_t timestamp;double lat;double lon;float alt;")
        .subscription(1, "camera_capture").data(1, W::le<uint64_t>(1) + W::le<double>(1) + W::le<double>(2) + W::le<float>(3));
    QTest::newRow("no seq field") << missing.bytes() << QList<double>{} << QList<int>{};

    // Without the format message the data cannot be read.
    W noFormat;
    noFormat.header().flagBits().format("other:uint64_t timestamp;").subscription(1, "camera_capture")
        .data(1, capturePayload(a, 0));
    QTest::newRow("no camera_capture format") << noFormat.bytes() << QList<double>{} << QList<int>{};

    // A short message: its fields cannot be read and it is skipped.
    W shortData;
    // Only the first payload is cut, to 20 bytes; the intact one after it must still be found,
    // with longitude 5.
    shortData.header().flagBits().format(kCaptureFormat).subscription(1, "camera_capture")
        .data(1, capturePayload(a, 0).left(20)).data(1, capturePayload(b, 1));
    QTest::newRow("cut-off message") << shortData.bytes() << QList<double>{5} << QList<int>{1};
}

void GeoTagLogReadersTest::ulogFields()
{
    QFETCH(QByteArray, log);
    QFETCH(QList<double>, longitudes);
    QFETCH(QList<int>, results);
    QList<GeoTagData> tags;
    QString error;
    const bool read = readULog(log, tags, error);
    // The read succeeds exactly when the row expects at least one capture.
    QCOMPARE(read, !longitudes.isEmpty());
    if (!read) {
        QCOMPARE(error, QStringLiteral("Could not detect camera_capture packets in ULog"));
        return;
    }
    QCOMPARE(tags.size(), longitudes.size());
    for (int i = 0; i < tags.size(); i++) {
        // Below -180 stays out of range: the coordinate is invalid, and the controller drops it.
        QCOMPARE(tags[i].coordinate.isValid(), !qIsNaN(longitudes[i]));
        if (!qIsNaN(longitudes[i])) {
            QCOMPARE(tags[i].coordinate.longitude(), longitudes[i]);
        }
        QCOMPARE(int(tags[i].captureResult), results[i]);
    }
}

void GeoTagLogReadersTest::ulogErrors_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("error");
    using W = ULogTestWriter;
    QByteArray badMagic = W().header().flagBits().format(kCaptureFormat).bytes();
    // Replaces the L of the ULog magic. The next row has the same content with the magic intact
    // and expects another text, so the two failures stay distinguishable.
    badMagic[1] = 'X';
    QTest::newRow("bad magic") << badMagic << "Could not parse ULog";
    QTest::newRow("definitions never end") << W().header().flagBits().format(kCaptureFormat).bytes() << "Could not parse ULog header";
    QTest::newRow("header only") << W().header().bytes() << "Could not parse ULog header";
    QTest::newRow("empty") << QByteArray() << "Could not parse ULog header";
}

void GeoTagLogReadersTest::ulogErrors()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, error);
    // A stale entry goes in so that the last check proves a failed read empties the list.
    QList<GeoTagData> tags{GeoTagData()};
    QString text;
    QVERIFY(!readULog(log, tags, text));
    QCOMPARE(text, error);
    QVERIFY(tags.isEmpty());
}

void GeoTagLogReadersTest::realULogWithoutCaptures()
{
    // A real PX4 log that defines camera_capture but logged none.
    const QByteArray log = readFile(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_log_small.ulg"));
    QVERIFY(!log.isEmpty());
    // Makes sure the definition is there, so that the error below comes from missing data messages
    // and not from a missing format.
    QVERIFY(log.contains("camera_capture:"));
    QList<GeoTagData> tags;
    QString error;
    QVERIFY(!readULog(log, tags, error));
    QCOMPARE(error, QStringLiteral("Could not detect camera_capture packets in ULog"));
}

void GeoTagLogReadersTest::isULogFile()
{
    const auto check = [](const QByteArray &bytes) {
        return PX4ULogUtility::isULogFile(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    };
    // Four bytes are the least that can match, the match is by case, and the four letters alone
    // are enough without the rest of a header.
    QVERIFY(!check(QByteArray("ULo")));
    QVERIFY(check(QByteArray("ULog")));
    QVERIFY(!check(QByteArray("ulog")));
    QVERIFY(!check(QByteArray()));
}

QTEST_GUILESS_MAIN(GeoTagLogReadersTest)
#include "GeoTagLogReadersTest.moc"
