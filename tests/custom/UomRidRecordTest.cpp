// The remote-ID record of the operation-management upload, built from the simulated ArduPilot vehicle's telemetry
// and read back by the station's GB 46750 decoder and by an independent decoder (python3 struct); its signed headers
// against openssl's HMAC-SM3; the encodings of single fields; the record folder's names; the bounded queue; and
// the start-up removal of record files of 90 days or more on a pool thread.
#include "GB46750Message.h"
#include "RemoteIDSettings.h"
#include "RidDataWorker.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TimerWorkerInterface.h"
#include "UomMsgBase.h"
#include "UomMsgRidData.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleTestSupport.h"
#include "ZvtPositionManager.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>
#include <QtPositioning/QGeoPositionInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// The record's fields by the layout, little-endian, as a JSON object.
const char *kPythonDecoder = R"(
import json, struct, sys
b = bytes.fromhex(sys.stdin.read().strip())
names = ['marker', 'b1', 'length', 'f1', 'f2', 'f3', 'upic', 'mark', 'category', 'aircraftClass', 'locationType',
         'gcsLon', 'gcsLat', 'gcsAlt', 'lon', 'lat', 'yaw', 'speed', 'relAlt', 'vspeed', 'geoidAlt', 'state',
         'coordType', 'hacc', 'vacc', 'sacc', 'tsLow', 'tsHigh', 'tsAcc']
values = struct.unpack('<6B20s8s3BiihiihhhBh5BIHB', b)
out = {}
for name, value in zip(names, values):
    out[name] = value.hex() if isinstance(value, bytes) else value
out['size'] = len(b)
print(json.dumps(out))
)";

// Feeds the record as hex on standard input and parses the JSON that the script prints. The unpack
// format accepts exactly 76 bytes, so a record of another size makes the script exit with an
// error. The empty object returned then gives 0 for "size", and the caller's first comparison
// fails.
QJsonObject pythonDecode(const QByteArray &record)
{
    QByteArray out;
    if (ZvtTest::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kPythonDecoder)}, &out,
                            nullptr, 20000, record.toHex())
        != 0) {
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

// Computes the reference signature outside the program under test, with the message on standard
// input. The exit code is ignored on purpose of the caller's comparison: empty output yields an
// empty string, which cannot equal a 64-digit signature.
QString opensslHmacSm3(const QByteArray &message, const QString &key)
{
    QByteArray out;
    (void)ZvtTest::runProgram(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sm3"), QStringLiteral("-hmac"), key},
                              &out, nullptr, 20000, message);
    const QString text = QString::fromLatin1(out).trimmed();
    // The digest is the last word of the output, after a label and a space. Trimming comes first
    // so that the line end does not stay on the digest; with no space at all, lastIndexOf gives -1
    // and the whole text is returned.
    return text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
}

// Creates a one-byte file, with its missing parent folders, and sets its modification time ageDays
// back from now.
void writeFile(const QString &path, int ageDays)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only. The failure is recorded for the running test
    // function, but the caller goes on to its next line.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the file before the time is set; a buffered write at close would move
    // the modification time back to now.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    file.close();
}

} // namespace

// The test functions run in the order of declaration between initTestCase and cleanupTestCase, and
// share one simulated vehicle, one plug-in and one settings object. Simulated telemetry and the
// station position stay as a test leaves them, so a new test should set and await what it depends
// on, and put changed settings back.
class UomRidRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void expiredFilesRemovedAtStart();
    void productValues();
    void recordFromVehicle();
    void telemetryFields_data();
    void telemetryFields();
    void identityFields_data();
    void identityFields();
    void groundStationPosition();
    void signedHeaders();
    void randomCode();
    void vehicleFolderName_data();
    void vehicleFolderName();
    void recordRootPath_data();
    void recordRootPath();
    void queueBounded();
    void startWhileDisabled();

private:
    // Runs the event loop while it polls, so that telemetry can arrive and be handled, and returns
    // as soon as the condition holds. A plain sleep would block the thread on which the test reads
    // the facts.
    bool _waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, ZvtTest::scaledMs(10000)); }
    QByteArray _record();

    UomSpecification *_plugin = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    UomSettings *_uom = nullptr;
    QString _root;
    // An old file lives here, outside the record folder. QTemporaryDir deletes the folder when the
    // test object is destroyed.
    QTemporaryDir _outside;
};

void UomRidRecordTest::initTestCase()
{
    // Record files of the folder before the plug-in starts: two of 100 days (one deep down), one of 89 days, and
    // an old file in a folder outside that a link in the record folder points to.
    _root = TimerWorkerInterface::recordRootPath();
    // 90 days is the limit: OLD2, at exactly 90, must go and KEEP, at 89, must stay. All the files
    // have to exist before the plug-in starts, because the removal happens at its start.
    writeFile(_root + QStringLiteral("/AB12/OLD1"), 100);
    writeFile(_root + QStringLiteral("/AB12/sub/OLD2"), 90);
    writeFile(_root + QStringLiteral("/AB12/KEEP"), 89);
    writeFile(_outside.filePath(QStringLiteral("OUTSIDE")), 200);
    // If the removal followed this link, it would reach OUTSIDE, which is 200 days old and so well
    // past the limit.
    QVERIFY(QFile::link(_outside.path(), _root + QStringLiteral("/LINKED")));

    // The settings are written before the plug-in is created, so that it starts with them. The
    // clock address is a loopback port, which keeps the test from asking an outside server for the
    // time.
    SettingsTest::resetSettingsFile({{QStringLiteral("UomSpecification/needToActive"), false},
                                     {QStringLiteral("UomSpecification/enabledSend"), false},
                                     {QStringLiteral("UomSpecification/networkClockUrl"), QStringLiteral("https://127.0.0.1:1/")}});
    _plugin = new UomSpecification(this);
    // Invoking by name goes through the meta-object, so C++ access does not matter; a slot that is
    // not found makes the call return false and fails the check.
    QVERIFY(QMetaObject::invokeMethod(_plugin, "_onApplicationInit"));
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
    QVERIFY(_plugin->settings());

    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--rate", "20"});
    // Without a link there is nothing to wait for, so a failed connection gives a null vehicle at
    // once instead of using up the timeout.
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    QVERIFY(_vehicle);
    QVERIFY(_waitFor([this] { return _vehicle->isInitialConnectComplete(); }));
    _uom = _plugin->settings()->obtainUomSettings(_vehicle);
    QVERIFY(_uom);
    // startWhileDisabled relies on reporting being off, and leaves it off again.
    QVERIFY(!_uom->enabled());
    // These values come back in later tests: the serial fills the 20-byte field from offset 6, the
    // ID without its "UAS" fills the 8 bytes from offset 26, and the application key signs the
    // headers.
    _uom->setSn(QStringLiteral("UPIC-0001"));
    _uom->setUasID(QStringLiteral("UAS12345678"));
    _uom->setCategory(UomSettings::CategoryType_Specific);
    _uom->setAircraftClass(UomSettings::AircraftClass_Small);
    _uom->setAppId(QStringLiteral("APP-7"));
    _uom->setAppKey(QStringLiteral("k3y-of-the-app"));
    _uom->setUasModel(QStringLiteral("MX-4"));
    _uom->setManufacturerID(QStringLiteral("91350100MA2Y"));
}

void UomRidRecordTest::cleanupTestCase()
{
    // The pointer is cleared before the link is closed, so nothing in this class can reach the
    // vehicle afterwards.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Builds a new message on each call, so the record shows the settings and telemetry of that
// moment. Tests change one or the other and call this again.
QByteArray UomRidRecordTest::_record()
{
    UomMsgRidData message(_uom, _vehicle);
    return message.record();
}

void UomRidRecordTest::expiredFilesRemovedAtStart()
{
    // The removal runs on the global thread pool; without this wait the checks would race with it.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!QFile::exists(_root + QStringLiteral("/AB12/OLD1")));
    QVERIFY(!QFile::exists(_root + QStringLiteral("/AB12/sub/OLD2")));
    QVERIFY(QFile::exists(_root + QStringLiteral("/AB12/KEEP")));
    QVERIFY(QFile::exists(_outside.filePath(QStringLiteral("OUTSIDE"))));
}

void UomRidRecordTest::productValues()
{
    // The numbers are written out so that a changed constant fails here. 4500 entries at 800 ms
    // each make 3600 s, so a queue that takes one record per interval holds one hour. The 76 bytes
    // are the sum of the fields in the Python format.
    QCOMPARE(TimerWorkerInterface::intervalMs, 800);
    QCOMPARE(TimerWorkerInterface::defaultMaxRecordHours, 121);
    QCOMPARE(TimerWorkerInterface::maxRecordDays, 90);
    QCOMPARE(RidDataWorker::maxPending, 4500);
    QCOMPARE(UomMsgRidData::recordSize, 76);
}

void UomRidRecordTest::recordFromVehicle()
{
    QVERIFY(_sim->setState(QJsonObject{{"lat", 30.5123456}, {"lon", 114.2654321}, {"alt", 20.0}, {"relativeAlt", 12.34},
                                       {"heading", 123.4}, {"groundspeed", 5.67}, {"climb", 1.5}, {"armed", true},
                                       {"gps", QJsonObject{{"eph", 250}, {"epv", 400}}}}));
    // The values can arrive at different times, so the record is built only once these have all
    // been seen. Otherwise it could mix new telemetry with old. An eph of 250 arrives as an hdop
    // of 2.5.
    QVERIFY(_waitFor([this] {
        return _vehicle->armed() && _vehicle->flying() && std::abs(_vehicle->coordinate().latitude() - 30.5123456) < 1e-6
               && std::abs(_vehicle->climbRate()->rawValue().toDouble() - 1.5) < 1e-3
               && std::abs(_vehicle->gpsFactGroup()->hdop()->rawValue().toDouble() - 2.5) < 1e-6
               && std::abs(_vehicle->altitudeRelative()->rawValue().toDouble() - 12.34) < 1e-3;
    }));
    // The plug-in's own clock is read on both sides of the build, so the record's time must lie
    // between the two readings.
    const qint64 before = _plugin->currentDateTime().toMSecsSinceEpoch();
    const QByteArray record = _record();
    const qint64 after = _plugin->currentDateTime().toMSecsSinceEpoch();
    QCOMPARE(record.size(), 76);
    // The third byte, 46 hex, is 70: the length counts what follows the first six bytes, 76 - 6.
    QCOMPARE(record.left(6), QByteArray::fromHex("FF2046FFFDFE"));

    // Expected values come from the vehicle's facts, not from the numbers sent, so rounding on the
    // way through the telemetry does not count as an error of the record.
    const double lat = _vehicle->coordinate().latitude();
    const double lon = _vehicle->coordinate().longitude();
    const auto fact = [](Fact *f) { return f->rawValue().toDouble(); };
    const QJsonObject py = pythonDecode(record);
    QCOMPARE(py.value("size").toInt(), 76);
    QCOMPARE(py.value("length").toInt(), 70);
    QCOMPARE(py.value("upic").toString(), QString::fromLatin1(QByteArray("UPIC-0001").append(11, '\0').toHex()));
    QCOMPARE(py.value("mark").toString(), QString::fromLatin1(QByteArray("12345678").toHex()));
    QCOMPARE(py.value("category").toInt(), 2);
    QCOMPARE(py.value("aircraftClass").toInt(), 2);
    // Degrees are stored in steps of 1e-7 and cut towards zero, not rounded. The expected value
    // repeats the same multiplication and cut to match to the last digit.
    QCOMPARE(py.value("lat").toInt(), int(std::trunc(lat * 1e7)));
    QCOMPARE(py.value("lon").toInt(), int(std::trunc(lon * 1e7)));
    QCOMPARE(py.value("yaw").toInt(), int(std::trunc(fact(_vehicle->heading()) * 10)));
    QCOMPARE(py.value("speed").toInt(), int(std::trunc(fact(_vehicle->groundSpeed()) * 10)));
    // The offset of 9000 m keeps the stored number positive for heights below home, and the unit
    // is half a metre: 12.34 m gives 18024.68, stored as 18024.
    QCOMPARE(py.value("relAlt").toInt(), int(std::trunc((fact(_vehicle->altitudeRelative()) + 9000) * 2)));
    // Climb is stored in steps of 0.5 m/s, so 1.5 m/s gives 3.
    QCOMPARE(py.value("vspeed").toInt(), 3);
    QCOMPARE(py.value("geoidAlt").toInt(), int(std::trunc((fact(_vehicle->altitudeAMSL()) + 1000) * 2)));
    QCOMPARE(py.value("state").toInt(), 2);
    QCOMPARE(py.value("coordType").toInt(), 0);
    QCOMPARE(py.value("hacc").toInt(), 11); // hdop 2.5
    QCOMPARE(py.value("vacc").toInt(), 4);  // vdop 4.0
    QCOMPARE(py.value("sacc").toInt(), 3);
    QCOMPARE(py.value("tsAcc").toInt(), 1);
    // The time is 48 bits of milliseconds, with the low 32 bits first and the high 16 after them.
    // toInteger is needed because the low part can exceed the range of int. The shift binds
    // tighter than the OR, so the halves join correctly.
    const qint64 stamp = qint64(py.value("tsHigh").toInteger()) << 32 | qint64(py.value("tsLow").toInteger());
    QVERIFY(stamp >= (before & 0xFFFFFFFFFFFF) && stamp <= (after & 0xFFFFFFFFFFFF));

    GB46750Message decoded;
    QVERIFY(decoded.parseBytes(record));
    QCOMPARE(decoded.dataLength(), quint8(70));
    QCOMPARE(decoded.sn(), QStringLiteral("UPIC-0001"));
    QCOMPARE(decoded.uasId(), QStringLiteral("UAS12345678"));
    QCOMPARE(decoded.categoryCode(), 2);
    QCOMPARE(decoded.aircraftClassCode(), 2);
    // Cutting loses less than one step of 1e-7 degrees; the limit leaves a little room for
    // floating-point error. The limits for yaw, speed and heights below are likewise one step of
    // each field.
    QVERIFY(std::abs(decoded.vehiclePos().latitude() - lat) < 1.1e-7);
    QVERIFY(std::abs(decoded.vehiclePos().longitude() - lon) < 1.1e-7);
    QVERIFY(std::abs(decoded.yaw() - fact(_vehicle->heading())) <= 0.1);
    QVERIFY(std::abs(decoded.groundSpeed() - fact(_vehicle->groundSpeed())) <= 0.1);
    QVERIFY(std::abs(decoded.relAlt() - fact(_vehicle->altitudeRelative())) <= 0.5);
    // Three steps of 0.5 are exact in binary, so this comparison needs no tolerance.
    QCOMPARE(decoded.verticalVelocity(), 1.5f);
    QVERIFY(std::abs(decoded.geoidAlt() - fact(_vehicle->altitudeAMSL())) <= 0.5);
    QCOMPARE(decoded.aircraftStateCode(), 2);
    QCOMPARE(decoded.hdop(), 11);
    QCOMPARE(decoded.vdop(), 4);
    QCOMPARE(decoded.speedAccuracy(), 3);
    QCOMPARE(qint64(decoded.timestampOnSend()), stamp);
    QCOMPARE(decoded.timestampAccuracyCode(), 1);

    // On the ground: state 1.
    QVERIFY(_sim->setState(QJsonObject{{"armed", false}}));
    // Both flags are awaited, because the state at offset 64 was 2 while the vehicle was armed and
    // flying, and a record built too early could still show that.
    QVERIFY(_waitFor([this] { return !_vehicle->armed() && !_vehicle->flying(); }));
    QCOMPARE(quint8(_record().at(64)), quint8(1));
}

// Each row gives the state to send, the fact that shows its arrival, the value to wait for, and
// the bytes expected at an offset of the record.
void UomRidRecordTest::telemetryFields_data()
{
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    // The top bit marks descent and the low seven bits hold the steps of 0.5 m/s: 3 steps down
    // give 80 + 03 = 83 hex.
    QTest::newRow("climb -1.5 m/s") << QJsonObject{{"climb", -1.5}} << "climbRate" << -1.5 << 61 << QByteArray::fromHex("83");
    // 70 m/s would be 140 steps, more than the 127 that seven bits hold; the expected byte is FF.
    // The row for -64 m/s, 128 steps, expects 80.
    QTest::newRow("climb +70 m/s") << QJsonObject{{"climb", 70}} << "climbRate" << 70.0 << 61 << QByteArray::fromHex("FF");
    QTest::newRow("climb 0") << QJsonObject{{"climb", 0}} << "climbRate" << 0.0 << 61 << QByteArray::fromHex("00");
    QTest::newRow("climb -64 m/s") << QJsonObject{{"climb", -64}} << "climbRate" << -64.0 << 61 << QByteArray::fromHex("80");
    // eph is in hundredths, so 100 is an hdop of 1.0. Together with the next row it pins the edge:
    // exactly 1 still gives 0B, and only less than 1 gives 0C.
    QTest::newRow("hdop exactly 1") << QJsonObject{{"gps", QJsonObject{{"eph", 100}}}} << "gps.hdop" << 1.0 << 66
                                    << QByteArray::fromHex("0B");
    QTest::newRow("hdop below 1") << QJsonObject{{"gps", QJsonObject{{"eph", 99}}}} << "gps.hdop" << 0.99 << 66
                                  << QByteArray::fromHex("0C");
    // 65535 is MAVLink's mark for an unknown value and reaches the fact as NaN; the record then
    // holds 0.
    QTest::newRow("hdop missing") << QJsonObject{{"gps", QJsonObject{{"eph", 65535}}}} << "gps.hdop" << qQNaN() << 66
                                  << QByteArray::fromHex("00");
    QTest::newRow("vdop 25") << QJsonObject{{"gps", QJsonObject{{"epv", 2500}}}} << "gps.vdop" << 25.0 << 67
                             << QByteArray::fromHex("02");
    QTest::newRow("vdop missing") << QJsonObject{{"gps", QJsonObject{{"epv", 65535}}}} << "gps.vdop" << qQNaN() << 67
                                  << QByteArray::fromHex("00");
    // 123 degrees are 1230 tenths, 04CE hex, with the low byte first.
    QTest::newRow("heading 123") << QJsonObject{{"heading", 123}} << "heading" << 123.0 << 55 << QByteArray::fromHex("ce04");
}

void UomRidRecordTest::telemetryFields()
{
    QFETCH(QJsonObject, state);
    QFETCH(QString, fact);
    QFETCH(double, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QVERIFY(_sim->setState(state));
    Fact *f = _vehicle->getFact(fact);
    QVERIFY(f);
    QVERIFY2(_waitFor([&] {
                 const double now = f->rawValue().toDouble();
                 // NaN never equals or comes near anything, itself included, so the rows for a
                 // missing value need their own test; the difference alone would wait until the
                 // timeout.
                 return std::isnan(value) ? std::isnan(now) : std::abs(now - value) < 1e-6;
             }),
             qPrintable(f->rawValue().toString()));
    const QByteArray record = _record();
    QCOMPARE(record.size(), 76);
    QCOMPARE(record.mid(offset, bytes.size()).toHex(), bytes.toHex());
}

void UomRidRecordTest::identityFields_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("uasID");
    QTest::addColumn<QByteArray>("upic");
    QTest::addColumn<QByteArray>("mark");

    QTest::newRow("UPIC of 25 characters is cut to 20 bytes")
        << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "UAS12345678" << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("12345678");
    QTest::newRow("UPIC of 5 characters and 15 zero bytes")
        << "AB-12" << "UAS12345678" << QByteArray("AB-12").append(15, '\0') << QByteArray("12345678");
    // The last letter takes two bytes in UTF-8, so the text has 19 + 2 = 21 bytes. A cut at byte
    // 20 would leave half a character; instead the whole letter goes and a zero byte fills the
    // place.
    QTest::newRow("UPIC cut between characters, never inside one")
        << QString::fromUtf8("ABCDEFGHIJKLMNOPQRS\u00e9") << "UAS12345678" << QByteArray("ABCDEFGHIJKLMNOPQRS").append('\0')
        << QByteArray("12345678");
    QTest::newRow("uas in lower case leaves the mark") << "X" << "uas87654321" << QByteArray("X").append(19, '\0')
                                                       << QByteArray("87654321");
    // Removal is not limited to the front: taking out both "UaS" and "uas" joins 1234 and 5678.
    QTest::newRow("every UAS in any case removed") << "X" << "UaS1234uas5678" << QByteArray("X").append(19, '\0')
                                                   << QByteArray("12345678");
    QTest::newRow("a long mark is cut to 8") << "X" << "UAS1234567890" << QByteArray("X").append(19, '\0')
                                             << QByteArray("12345678");
    QTest::newRow("a short mark is zero-padded to 8") << "X" << "UAS123" << QByteArray("X").append(19, '\0')
                                                      << QByteArray("123").append(5, '\0');
}

void UomRidRecordTest::identityFields()
{
    QFETCH(QString, sn);
    QFETCH(QString, uasID);
    QFETCH(QByteArray, upic);
    QFETCH(QByteArray, mark);
    const QString oldSn = _uom->sn();
    const QString oldId = _uom->uasID();
    _uom->setSn(sn);
    _uom->setUasID(uasID);
    const QByteArray record = _record();
    // The old values go back before the first check, because a failing QCOMPARE leaves the
    // function at once and later tests would then see this row's identity.
    _uom->setSn(oldSn);
    _uom->setUasID(oldId);
    QCOMPARE(record.size(), 76);
    QCOMPARE(record.mid(6, 20).toHex(), upic.toHex());
    QCOMPARE(record.mid(26, 8).toHex(), mark.toHex());
    GB46750Message decoded;
    QVERIFY(decoded.parseBytes(record));
}

void UomRidRecordTest::groundStationPosition()
{
    const QGeoCoordinate home = _vehicle->homePosition();
    // The fallback below is compared with the home position, so a valid one must be known first.
    QVERIFY(home.isValid());
    // No position of the station: location type 0 and the vehicle's home.
    QVERIFY(!ZvtPositionManager::instance()->gcsPosition().isValid());
    QSignalSpy typeChanged(_uom, &UomSettings::gcsLocationTypeChanged);
    QByteArray record = _record();
    QCOMPARE(quint8(record.at(36)), quint8(0));
    QCOMPARE(_uom->gcsLocationType(), 0);
    // Longitude comes before latitude in the record, here for the station and again for the
    // vehicle at offset 47.
    QCOMPARE(qFromLittleEndian<qint32>(record.constData() + 37), qint32(std::trunc(home.longitude() * 1e7)));
    QCOMPARE(qFromLittleEndian<qint32>(record.constData() + 41), qint32(std::trunc(home.latitude() * 1e7)));
    QCOMPARE(qFromLittleEndian<qint16>(record.constData() + 45), qint16(std::trunc((home.altitude() + 1000) * 2)));

    // A station position: type 1 and that position.
    QGeoPositionInfo info(QGeoCoordinate(31.25, 121.5, 15.5), QDateTime::currentDateTimeUtc());
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 3);
    info.setAttribute(QGeoPositionInfo::VerticalAccuracy, 3);
    ZvtPositionManager::instance()->_positionUpdated(info);
    record = _record();
    QCOMPARE(quint8(record.at(36)), quint8(1));
    QCOMPARE(_uom->gcsLocationType(), 1);
    // Passes for one or two signals and fails for none or for three: the change to type 1 must be
    // reported, and one more signal is tolerated.
    QCOMPARE(typeChanged.count(), 1 + (typeChanged.count() > 1 ? 1 : 0));
    // 121.5 degrees times 1e7 is 1215000000, which fits a signed 32-bit field, as does the largest
    // longitude, 180 degrees. The altitude gives (15.5 + 1000) * 2 = 2031.
    QCOMPARE(qFromLittleEndian<qint32>(record.constData() + 37), qint32(1215000000));
    QCOMPARE(qFromLittleEndian<qint32>(record.constData() + 41), qint32(312500000));
    QCOMPARE(qFromLittleEndian<qint16>(record.constData() + 45), qint16(2031));

    // Integration testing: the page's type, out of range gives 0 (then the home position).
    UomSpecificationSettings *service = _plugin->settings();
    // Testing mode is switched off again before the checks, so a failure cannot leave it on. The
    // station position set above is still there, so finding the home latitude shows that the type,
    // not the available position, selects the source.
    service->setIntegrationTesting(true);
    _uom->setGcsLocationType(16);
    record = _record();
    service->setIntegrationTesting(false);
    QCOMPARE(quint8(record.at(36)), quint8(0));
    QCOMPARE(qFromLittleEndian<qint32>(record.constData() + 41), qint32(std::trunc(home.latitude() * 1e7)));

    // A position that is not valid: FF FF FF FF, which the decoder reads as unknown.
    UomMsgRidData none(_uom, nullptr);
    record = none.record();
    QCOMPARE(record.size(), 76);
    QCOMPARE(record.mid(47, 8).toHex(), QByteArray("ffffffffffffffff"));
    // With no vehicle, yaw, speed and relative height each hold the bytes FF 00, which is 255 in
    // little-endian order, not FFFF.
    QCOMPARE(record.mid(55, 6).toHex(), QByteArray("ff00ff00ff00"));
    QCOMPARE(quint8(record.at(64)), quint8(0));
    GB46750Message decoded;
    QVERIFY(decoded.parseBytes(record));
    QCOMPARE(decoded.vehiclePos().latitude(), 0.0);
    QCOMPARE(decoded.vehiclePos().longitude(), 0.0);
}

void UomRidRecordTest::signedHeaders()
{
    UomMsgRidData message(_uom, _vehicle);
    const QByteArray record = message.record();
    const UomMsgRidData::Headers headers = message.signedHeaders(record);
    // The keys are compared as a sorted list, so an additional header fails the test as well as a
    // lacking one.
    QCOMPARE(headers.keys(), (QStringList{"appId", "comm", "platform", "sign", "source", "uasModel", "uscCode"}));
    QCOMPARE(headers.value("appId"), QStringLiteral("APP-7"));
    QCOMPARE(headers.value("source"), QStringLiteral("1"));
    QCOMPARE(headers.value("uasModel"), QStringLiteral("MX-4"));
    QCOMPARE(headers.value("uscCode"), QStringLiteral("91350100MA2Y"));
    QCOMPARE(headers.value("platform"), QStringLiteral("Mrv"));
    QCOMPARE(headers.value("comm"), QStringLiteral("0"));
    const QString sign = headers.value("sign");
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(sign).hasMatch());
    // The signed message is the record as upper-case hex text, 152 characters for 76 bytes, and
    // not the raw bytes. The signature itself is in lower case.
    QCOMPARE(sign, opensslHmacSm3(record.toHex().toUpper(), QStringLiteral("k3y-of-the-app")));
    QCOMPARE(message.signedHeaders(record).value("sign"), sign);
    QByteArray changed = record;
    // Flips one bit of the last byte, to show that the signature covers the record to its end.
    changed[75] = char(changed.at(75) ^ 1);
    QVERIFY(message.signedHeaders(changed).value("sign") != sign);
    // Without settings there is no key or identity to send, so the result is an empty set of
    // headers and not a partly filled one.
    QCOMPARE(UomMsgRidData(nullptr, _vehicle).signedHeaders(record), UomMsgRidData::Headers());
    QVERIFY(message.toJson().isEmpty());
}

void UomRidRecordTest::randomCode()
{
    const QRegularExpression form(QStringLiteral("^[0-9A-Za-z]{8}$"));
    QSet<QString> codes;
    for (int i = 0; i < 50; ++i) {
        const QString code = UomMsgBase::randomCode();
        QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
    }
    // With 62 characters in 8 places there are about 2.2e14 codes, so for evenly spread codes a
    // repeat among 50 is practically impossible. A repeat would point to a generator that restarts
    // from the same seed.
    QCOMPARE(codes.size(), 50);
}

void UomRidRecordTest::vehicleFolderName_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces removed") << "AB 12 C" << "AB12C";
    QTest::newRow("the vehicle's serial") << "1F2E3D4C 00000000 5A5B5C5D" << "1F2E3D4C000000005A5B5C5D";
    // Dots and separators are dropped one by one, so what is left is a single folder name that
    // cannot lead out of the record folder. A serial made only of such characters gives an empty
    // name.
    QTest::newRow("a path up is not a folder") << "../../etc" << "etc";
    QTest::newRow("dot dot") << ".." << "";
    QTest::newRow("dot") << "." << "";
    QTest::newRow("separators") << "a/b\\c" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letters, digits, _ and - kept") << "Az09_-" << "Az09_-";
}

void UomRidRecordTest::vehicleFolderName()
{
    QFETCH(QString, sn);
    QFETCH(QString, name);
    QCOMPARE(RidDataWorker::vehicleFolderName(sn), name);
}

void UomRidRecordTest::recordRootPath_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("root");
    QTest::newRow("windows") << "C:/Users/u/AppData/Local" << "C:/Users/u/AppData/Local/._ProgramData";
    // The path is cut before the part that begins with "org." or, two rows down, "com.", so the
    // record folder lands beside the application's folder and not inside it.
    QTest::newRow("android") << "/storage/emulated/0/Android/data/org.example.app/files"
                             << "/storage/emulated/0/Android/data/._ProgramData";
    QTest::newRow("com.") << "/data/com.vendor/x" << "/data/._ProgramData";
    QTest::newRow("linux") << "/home/u/.local/share" << "/home/u/.local/share/._ProgramData";
    // A separator already at the end is kept as it is, and no second one is added.
    QTest::newRow("trailing separator") << "D:\\data\\" << "D:\\data\\._ProgramData";
}

void UomRidRecordTest::recordRootPath()
{
    QFETCH(QString, location);
    QFETCH(QString, root);
    QCOMPARE(TimerWorkerInterface::recordRootPathFor(location), root);
    QVERIFY(TimerWorkerInterface::recordRootPath().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

void UomRidRecordTest::queueBounded()
{
    RidDataWorker worker(nullptr);
    QVERIFY(!worker.isRunning());
    // The loop includes maxPending itself, so it appends 4501 entries, numbered 0 to 4500. That is
    // one too many: entry 0, the oldest, is dropped, and the queue runs from 1 to 4500.
    for (int i = 0; i <= RidDataWorker::maxPending; ++i) {
        worker.appendData(RidData({{QStringLiteral("n"), QString::number(i)}}, QByteArray::number(i)));
    }
    QCOMPARE(worker.pending().size(), 4500);
    QCOMPARE(worker.pending().first().body, QByteArray("1"));
    QCOMPARE(worker.pending().last().body, QByteArray("4500"));
}

void UomRidRecordTest::startWhileDisabled()
{
    // Disabled reporting: every start reports the stop, also when nothing ran; enabling starts the timer.
    QVERIFY(!_uom->enabled());
    RidDataWorker worker(_uom);
    QVERIFY(!worker.isRunning());
    QSignalSpy stopped(&worker, &TimerWorkerInterface::stopWorkChanged);
    worker.start();
    QCOMPARE(stopped.count(), 1);
    // The worker follows the setting by itself: start is not called again, yet it runs after this
    // line and stops when the setting is cleared.
    _uom->setEnabled(true);
    QVERIFY(worker.isRunning());
    // The interval is compared through the timer scale, because a test run may scale its timers.
    QCOMPARE(worker.timerInterval(), ZvtTimerScale::ms(800));
    _uom->setEnabled(false);
    QVERIFY(!worker.isRunning());
    // One signal came from the refused start and one from the stop; enabling added none.
    QCOMPARE(stopped.count(), 2);
}

ZVT_VEHICLE_TEST_MAIN(UomRidRecordTest)

#include "UomRidRecordTest.moc"
