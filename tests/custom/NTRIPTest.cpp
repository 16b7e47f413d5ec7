/*
 * Drives the NTRIP controller and its helpers from end to end, from a caster's bytes to the
 * MAVLink messages, capture file and operator messages that result. Each test fills the shared
 * settings group first, then makes a controller on it, calls init() and mounts with connectTo() or
 * leaves that to the automatic connection. Casters are either the str2str program or a scripted
 * server that answers by connection index, where 0 is the first client. Much of the work arrives
 * through the event loop, so results are polled with scaled time-outs, while checks without a wait
 * pin down what must hold at once.
 */
#include "AppSettings.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "NTRIP.h"
#include "NTRIPSettings.h"
#include "NtripSourceTableRequest.h"
#include "NtripTestCaster.h"
#include "RTCMMessage.h"
#include "RTKRTCMMavlink.h"
#include "RtcmTestFrames.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstdio>
#include <unistd.h>

// The NTRIP controller: source table, mount and forwarding to vehicles against str2str as a real caster, capture
// files, the reference station from 1005/1006 (checked against CartConvert), refusals and the home path; the
// source-table request against a scripted caster.
class NTRIPTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captureExtension_data();
    void captureExtension();
    void stationPosition_data();
    void stationPosition();
    void forwarderPrintsBandwidth();
    void sourceTableRequest_data();
    void sourceTableRequest();
    void realCasterToVehicles();
    void refusedMount();
    void unmountAfterHeldTimeOut();
    void homePathMessages_data();
    void homePathMessages();

    void autoConnect();
    void unreachableCasterAutoConnect_data();
    void unreachableCasterAutoConnect();
    void devicePosition_data();
    void devicePosition();

private:
    /// A vehicle whose home is at -33.8688, 151.2093, the active one; null on failure.
    Vehicle *_vehicleWithHome();

    // Made anew by init(). The controllers are locals of the tests and use it by raw pointer, so
    // they are gone before cleanup() releases it.
    std::unique_ptr<NTRIPSettings> _settings;
    // Replacing it in init() deletes the directory of the test before, so a count of capture files
    // starts from zero.
    std::unique_ptr<QTemporaryDir> _saveDir;
    // Owned here: tests add peers or assign a new list, and cleanup() deletes them.
    QList<VehicleTestPeer *> _peers;
};

namespace {
// Lets the system choose a port and gives it up again on return, so nothing listens there until
// the caller starts something. The result is 0 if the probe could not listen.
quint16 freePort()
{
    QTcpServer probe;
    (void)probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A position service that only reports the error it was made with.
class FailingPositionSource : public QGeoPositionInfoSource
{
public:
    FailingPositionSource(Error error, QObject *parent)
        : QGeoPositionInfoSource(parent)
        , _error(error)
    {
    }
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return SatellitePositioningMethods; }
    int minimumUpdateInterval() const override { return 1000; }
    Error error() const override { return _error; }
    void startUpdates() override
    {
        // Queued, so the error comes after startUpdates() has returned, and is dropped if the
        // source is deleted first.
        QMetaObject::invokeMethod(this, [this] { emit errorOccurred(_error); }, Qt::QueuedConnection);
    }
    void stopUpdates() override {}
    void requestUpdate(int = 0) override {}

private:
    Error _error;
};

// The station's own position: a replay of one NMEA RMC fix (latitude and longitude only), or a service that
// fails with positionError.
class ReplayCorePlugin : public ZvtCorePlugin
{
public:
    // Static because the tests have no handle on the plugin object. It must be set before a
    // controller asks for a position, and put back afterwards, as it outlives the test.
    static inline QGeoPositionInfoSource::Error positionError = QGeoPositionInfoSource::NoError;

    QGeoPositionInfoSource *newPositionSource(QObject *parent) override
    {
        if (positionError != QGeoPositionInfoSource::NoError) {
            return new FailingPositionSource(positionError, parent);
        }
        auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        auto *buffer = new QBuffer(source);
        // Degrees and minutes run together: 3352.128 S is 33 + 52.128 / 60 = 33.8688 south, and
        // 15112.558 E is 151.2093 east, the same place as the vehicle home used in other tests.
        // RMC carries no altitude.
        buffer->setData("$GPRMC,120000.00,A,3352.128,S,15112.558,E,0.0,0.0,010124,,,A*44\r\n"
                        "$GPRMC,120001.00,A,3352.128,S,15112.558,E,0.0,0.0,010124,,,A*45\r\n");
        buffer->open(QIODevice::ReadOnly);
        source->setDevice(buffer);
        return source;
    }
};

// The source-table fields that follow the mount point name. realCasterToVehicles() expects the
// format, the country and the 0 after the longitude (no NMEA wanted) to come back from the
// caster's table.
const char kStr[] = "Berlin;RTCM 3.2;1005(1),1077(1);2;GPS+GLO;SNIP;DEU;52.50;13.40;0;0;sNTRIP;none;B;N;9600;misc";
} // namespace

// The file is reset before the settings group is made, so the group starts from defaults. The
// message list is cleared because several tests compare it as a whole.
void NTRIPTest::init()
{
    SettingsTest::resetSettingsFile();
    _settings = std::make_unique<NTRIPSettings>();
    _saveDir = std::make_unique<QTemporaryDir>();
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir->path());
    ZvtTestApplication *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
}

// The order matters: without peers the vehicles go away, and the next test must not start while an
// old vehicle is still the active one. The settings group goes last.
void NTRIPTest::cleanup()
{
    qDeleteAll(_peers);
    _peers.clear();
    QVERIFY(VehicleTest::waitForNoVehicles());
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(5000));
    _settings.reset();
}

Vehicle *NTRIPTest::_vehicleWithHome()
{
    _peers.append(new VehicleTestPeer(QStringLiteral("NtripHome")));
    _peers.last()->setRefuseCommands(true);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peers.last(), 1);
    // A connected vehicle is not the active one at once, and the reference coordinate is taken
    // from the active vehicle.
    if (!vehicle || !QTest::qWaitFor([vehicle] { return MultiVehicleManager::instance()->activeVehicle() == vehicle; },
                                     ZvtTest::scaledMs(5000))) {
        return nullptr;
    }
    mavlink_home_position_t home{};
    // HOME_POSITION counts latitude and longitude in 1e-7 degrees and altitude in millimetres, so
    // -338688000 is -33.8688 degrees and 58000 is 58 m.
    home.latitude = -338688000;
    home.longitude = 1512093000;
    home.altitude = 58000;
    home.q[0] = 1;
    // Made before the message is sent, so the signal cannot be missed.
    QSignalSpy homeChanged(vehicle, &Vehicle::homePositionChanged);
    _peers.last()->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, home));
    return homeChanged.wait(ZvtTest::scaledMs(5000)) ? vehicle : nullptr;
}

// The format text comes from the caster and ends up in a file name. Usable text is lowered and
// loses its blank and minor version, as in "RTCM 3.2" to "rtcm3"; the rest falls back to "rtcmx".
void NTRIPTest::captureExtension_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("RTCM 3.2") << "RTCM 3.2" << "rtcm3";
    QTest::newRow("RTCM3") << "RTCM3" << "rtcm3";
    QTest::newRow("empty") << "" << "rtcmx";
    QTest::newRow("slash") << "../../etc/x" << "rtcmx";
    QTest::newRow("control character") << "rt\ncm" << "rtcmx";
    // A letter by Unicode rules, yet refused: just ASCII counts here.
    QTest::newRow("non-ASCII letter") << "rtcm\u00e9" << "rtcmx";
}

void NTRIPTest::captureExtension()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QCOMPARE(NTRIP::captureExtension(format), extension);
}

// Earth-centred coordinates in metres. In the first row x is negative and y positive, so the
// longitude is 180 - 28.79 = 151.21 degrees; the plain arctangent of y / x would give -28.79. At
// the pole x and y are both 0, which leaves the longitude undefined and breaks any height formula
// that divides by the cosine of the latitude.
void NTRIPTest::stationPosition_data()
{
    QTest::addColumn<int>("messageNumber");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::newRow("1005 south, east beyond 90") << 1005 << -4646868.2431 << 2553749.1123 << -3534410.3347;
    QTest::newRow("1006 Europe") << 1006 << 3856963.5133 << 659547.1044 << 5023868.9571;
    QTest::newRow("1005 pole") << 1005 << 0.0 << 0.0 << 6356752.3142;
}

// Uses two outside programs, one to prove that the test's own frame is correct and one to check
// the conversion, so a failure shows which side is wrong.
void NTRIPTest::stationPosition()
{
    QFETCH(int, messageNumber);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    const QByteArray frame = RtcmTestFrames::stationFrame(messageNumber, x, y, z);
    QCOMPARE(RTCMMessage::messageType(frame), messageNumber);

    // gpsdecode reads the same ECEF position from the frame.
    QByteArray decoded;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("gpsdecode"), {QStringLiteral("-j")}, &decoded, nullptr, 20000, frame), 0);
    const QJsonObject json = QJsonDocument::fromJson(decoded.trimmed()).object();
    QCOMPARE(json.value(QStringLiteral("type")).toInt(), messageNumber);
    // One millimetre is enough: the message stores coordinates in steps of 0.1 mm.
    QVERIFY2(qAbs(json.value(QStringLiteral("x")).toDouble() - x) < 0.001, decoded.constData());
    QVERIFY2(qAbs(json.value(QStringLiteral("y")).toDouble() - y) < 0.001, decoded.constData());
    QVERIFY2(qAbs(json.value(QStringLiteral("z")).toDouble() - z) < 0.001, decoded.constData());

    // init() is not called and no network is involved; the frames are handed straight to the slot.
    NTRIP controller(_settings.get());
    QSignalSpy changed(&controller, &NTRIP::rtkCoordChanged);
    // The slot is found by its name at run time, so renaming it still compiles and fails here.
    // Controller and caller share a thread, so the call is direct and has finished on return. The
    // same position a second time must not signal a change.
    QMetaObject::invokeMethod(&controller, "_onNtripRTCMDataUpdate", Q_ARG(QByteArray, frame));
    QMetaObject::invokeMethod(&controller, "_onNtripRTCMDataUpdate", Q_ARG(QByteArray, frame));
    QCOMPARE(changed.size(), 1);
    const QGeoCoordinate coordinate = controller.rtkCoord();

    // CartConvert is the reference for ECEF to geodetic.
    QByteArray out;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("CartConvert"), {QStringLiteral("-r")}, &out, nullptr, 20000,
                                 QStringLiteral("%1 %2 %3\n").arg(x, 0, 'f', 4).arg(y, 0, 'f', 4).arg(z, 0, 'f', 4).toLatin1()),
             0);
    const QList<QByteArray> reference = out.simplified().split(' ');
    QCOMPARE(reference.size(), 3);
    // A difference of 1e-7 degrees of latitude is about 1 cm on the ground.
    QVERIFY2(qAbs(coordinate.latitude() - reference[0].toDouble()) < 1e-7, out.constData());
    // Near a pole the longitude means nothing, so it is not compared there.
    if (qAbs(reference[0].toDouble()) < 89.9) {
        QVERIFY2(qAbs(coordinate.longitude() - reference[1].toDouble()) < 1e-7, out.constData());
    }
    QVERIFY2(qAbs(coordinate.altitude() - reference[2].toDouble()) < 0.01, out.constData());

    // A frame cut short before the end of Z leaves the position.
    NTRIP other(_settings.get());
    // A whole 1005 frame has 3 header, 19 payload and 3 checksum bytes. The first 20 leave 17 of
    // payload, or 136 bits, and Z runs from bit 114 to bit 151.
    QMetaObject::invokeMethod(&other, "_onNtripRTCMDataUpdate", Q_ARG(QByteArray, frame.left(20)));
    QVERIFY(!other.rtkCoord().isValid());
}

// The forwarder prints to standard output, so descriptor 1 is pointed at a temporary file while it
// runs.
void NTRIPTest::forwarderPrintsBandwidth()
{
    QTemporaryFile out;
    QVERIFY(out.open());
    // Text buffered earlier must reach the real output, not the file.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    QVERIFY(saved >= 0);
    QVERIFY(::dup2(out.handle(), STDOUT_FILENO) >= 0);
    // Flushes first, so that what the forwarder printed still goes to the file, then puts the old
    // descriptor back.
    auto restoreStdout = [saved] {
        std::fflush(stdout);
        (void)::dup2(saved, STDOUT_FILENO);
        (void)::close(saved);
    };
    // Covers an early return by a failed check, which would otherwise leave the rest of the test
    // log in the temporary file.
    auto restore = qScopeGuard(restoreStdout);
    // Opens the file a second time by name: reading through the first handle would move the offset
    // it shares with the redirected output.
    auto printed = [&out] {
        std::fflush(stdout);
        QFile file(out.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The interval between two prints.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    RTKRTCMMavlink forwarder;
    const QByteArray frame = RtcmTestFrames::frame(100, 1077);
    // Once its interval has passed, the next frame prints the rate of the frames before.
    QTRY_VERIFY_WITH_TIMEOUT((forwarder.RTCMDataUpdate(frame), printed().contains("RTCM bandwidth: ")),
                             ZvtTest::scaledMs(5000));
    const QByteArray text = printed();
    // Output is restored before the checks, so their failure text is seen. The guard is dismissed
    // because a second run would close the saved descriptor twice.
    restore.dismiss();
    restoreStdout();
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^RTCM bandwidth: (\\d+\\.\\d\\d) kB/s\n$")).match(QString::fromLatin1(text));
    QVERIFY2(match.hasMatch(), text.constData());
    QVERIFY(match.captured(1).toDouble() > 0);
}

// Each row gives the raw answer, the sources expected from it in order, how often the end is
// signalled, and the first error text, empty for none.
void NTRIPTest::sourceTableRequest_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("mounts"); // "mount nmea latitude"
    QTest::addColumn<int>("ends");
    QTest::addColumn<QString>("error");
    const QByteArray head = "SOURCETABLE 200 OK\r\nServer: test\r\nContent-Type: text/plain\r\n\r\n";
    const QByteArray a = "STR;A;a;RTCM 3.2;x;2;GPS;N;DEU;52.5;13.4;1;0;g;none;B;N;0;\r\n";
    const QByteArray b = "STR;B;b;RTCM 3;x;2;GPS;N;AUS;-33.9;151.2;0;0;g;none;B;N;0;\r\n";
    // One field short: it splits at the semicolons into 18 pieces where the record of mount A has
    // 19. It is skipped without an error.
    const QByteArray shortRecord = "STR;S;s;RTCM 3;x;2;GPS;N;AUS;1;2;1;0;g;none;B;N;\r\n";
    // A latitude that is no number reads as 0, and an NMEA field of 2 counts as wanted, hence "C 1
    // 0".
    const QByteArray notNumbers = "STR;C;c;RTCM 3;x;2;GPS;N;AUS;north;east;2;0;g;none;B;N;0;\r\n";
    // The CAS line and the short record between the two good ones must not stop the reading.
    QTest::newRow("records") << head + a + shortRecord + "CAS;caster;2101\r\n" + b + "ENDSOURCETABLE\r\n"
                             << QStringList{"A 1 52.5", "B 0 -33.9"} << 1 << "";
    // The blank line after the end mark brings a second end signal.
    QTest::newRow("line after end") << head + a + "ENDSOURCETABLE\r\n\r\n" << QStringList{"A 1 52.5"} << 2 << "";
    QTest::newRow("not numbers") << head + notNumbers + "ENDSOURCETABLE\r\n" << QStringList{"C 1 0"} << 1 << "";
    QTest::newRow("401") << QByteArray("HTTP/1.1 401 Unauthorized\r\n\r\n") << QStringList{} << 0
                         << "NTRIP could not parse source table response: HTTP/1.1 401 Unauthorized";
    // Sources read before the connection closed are still delivered, along with the socket's
    // error. In the rows with an end mark the same close is no error.
    QTest::newRow("closed before end") << head + a << QStringList{"A 1 52.5"} << 0 << "Remote host closed";
    // Without a line break, at most 8191 bytes are taken as one line, so of the 9000 sent the
    // error shows 8191.
    QTest::newRow("8191-byte line") << QByteArray(9000, 'x') << QStringList{} << 0
                                    << "NTRIP could not parse source table response: " + QString(8191, 'x');
}

void NTRIPTest::sourceTableRequest()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, mounts);
    QFETCH(int, ends);
    QFETCH(QString, error);
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    NtripSourceTableRequest request;
    // Closing a request that was not started does nothing and says so.
    QCOMPARE(request.close(), false);
    QSignalSpy sources(&request, &NtripSourceTableRequest::newSource);
    QSignalSpy endSpy(&request, &NtripSourceTableRequest::endSourceTable);
    QSignalSpy errors(&request, &NtripSourceTableRequest::errorOccurred);
    // The URL carries credentials, yet the request expected below has no Authorization header.
    QUrl url(QStringLiteral("http://user:pw@127.0.0.1/"));
    url.setPort(caster.port());
    QVERIFY(request.start(url));
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(caster.request(0),
             QByteArray("GET / HTTP/1.0\r\nUser-Agent: NTRIP Morvane/1.0\r\nNtrip-Version: Ntrip/2.0\r\n\r\n"));
    caster.send(0, answer);
    // Dropped right behind the answer, so data and close may arrive together; the data must still
    // be read.
    caster.drop(0);
    QTRY_VERIFY_WITH_TIMEOUT(endSpy.size() == ends && (error.isEmpty() || !errors.isEmpty()), ZvtTest::scaledMs(5000));
    // Leaves time for a surplus source or error to show up before the lists are compared.
    QTest::qWait(50);
    QCOMPARE(errors.isEmpty() ? QString() : errors.first().first().toString(), error);
    QStringList got;
    for (const QList<QVariant> &arguments : std::as_const(sources)) {
        const auto source = arguments.first().value<NtripSource>();
        got << QStringLiteral("%1 %2 %3").arg(source.mountPoint).arg(int(source.nmea)).arg(source.coordinate.latitude());
    }
    QCOMPARE(got, mounts);
}

void NTRIPTest::realCasterToVehicles()
{
    const quint16 port = freePort();
    QProcess caster;
    caster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // No input is named, so str2str takes its stream from standard input, which the test writes to
    // later. The mount carries the kStr fields for the source table.
    caster.start(QStringLiteral("str2str"),
                 {QStringLiteral("-out"), QStringLiteral("ntripc://user:secret@:%1/MP:%2").arg(port).arg(kStr)});
    QVERIFY2(caster.waitForStarted(), "str2str (rtklib) did not start");
    // Declared before the controller, so the caster is stopped after the controller is gone,
    // whichever check ends the test.
    auto stop = qScopeGuard([&caster] { caster.kill(); caster.waitForFinished(); });

    _peers = {new VehicleTestPeer(QStringLiteral("NtripLinkA")), new VehicleTestPeer(QStringLiteral("NtripLinkB"))};
    for (VehicleTestPeer *peer : std::as_const(_peers)) {
        peer->setRefuseCommands(true);
    }
    QVERIFY(VehicleTest::connectVehicle(_peers[0], 1));
    QVERIFY(VehicleTest::connectVehicle(_peers[1], 2));

    _settings->ntripServerPort()->setRawValue(QString::number(port));
    _settings->ntripUsername()->setRawValue(QStringLiteral("user"));
    _settings->setNtripPassword(QStringLiteral("secret"));
    _settings->ntripSaveAsFile()->setRawValue(true);
    QList<double> bandwidths; // outlives the controller, which may still notify while it is destroyed
    NTRIP controller(_settings.get());
    controller.init();
    // The caster may not be listening yet, so the table is asked for again at each poll, with 100
    // ms for the answer to come in.
    QTRY_VERIFY_WITH_TIMEOUT((controller.getMountPointList(), QTest::qWait(100), !controller.sourceTable().isEmpty()),
                             ZvtTest::scaledMs(5000));
    QCOMPARE(controller.sourceTable().size(), 1);
    const auto source = controller.sourceTable().first().value<NtripSource>();
    QCOMPARE(source.mountPoint, QStringLiteral("MP"));
    QCOMPARE(source.dataFormat, QStringLiteral("RTCM 3.2"));
    QCOMPARE(source.nmea, false);
    QCOMPARE(source.country, QStringLiteral("DEU"));

    connect(&controller, &NTRIP::bandwidthChanged, &controller, [&] { bandwidths << controller.bandwidth(); });
    controller.connectTo();
    // True as soon as the mount has been asked for; the stream itself is up later, when the state
    // becomes ConnectedState.
    QVERIFY(controller.connected());
    // The table entry wants no NMEA, so no reference coordinate is taken.
    QVERIFY(!controller.baseCoordinate().isValid());
    QTRY_COMPARE_WITH_TIMEOUT(controller.connectionState(), NtripConnect::ConnectedState, ZvtTest::scaledMs(5000));
    QTest::qWait(300); // str2str hands on data once it has read the request

    // 179 → one message, 180 → one message too, 400 → three fragments; then 30 more so that the 33rd has
    // sequence 0 again.
    QList<QByteArray> frames{RtcmTestFrames::frame(173, 1077, 1), RtcmTestFrames::frame(174, 1087, 2),
                             RtcmTestFrames::frame(394, 1097, 3)};
    for (int i = 0; i < 30; ++i) {
        // Types 1005 and 1075 in turn, 26 to 55 bytes long, so each fits in one message.
        frames << RtcmTestFrames::frame(20 + i, 1005 + (i % 2) * 70, i);
    }
    QByteArray all;
    for (const QByteArray &frame : std::as_const(frames)) {
        all += frame;
    }
    // Written as one block: the stream keeps no frame borders, and the controller has to find them
    // again.
    caster.write(all);
    for (VehicleTestPeer *peer : std::as_const(_peers)) {
        QTRY_COMPARE_WITH_TIMEOUT(peer->received(MAVLINK_MSG_ID_GPS_RTCM_DATA).size(), 1 + 1 + 3 + 30,
                                  ZvtTest::scaledMs(5000));
        const QList<mavlink_message_t> messages = peer->received(MAVLINK_MSG_ID_GPS_RTCM_DATA);
        QByteArray joined;
        QList<int> flags;
        for (const mavlink_message_t &message : messages) {
            QCOMPARE(int(message.sysid), MAVLinkProtocol::getSystemId());
            QCOMPARE(int(message.compid), 190);
            mavlink_gps_rtcm_data_t data;
            mavlink_msg_gps_rtcm_data_decode(&message, &data);
            // The message array has a fixed size, and just the first len bytes belong to the
            // frame.
            joined += QByteArray(reinterpret_cast<const char *>(data.data), data.len);
            flags << data.flags;
        }
        QCOMPARE(joined, all);
        // Bit 0 marks a fragment, the next two bits number it and the upper five hold the
        // sequence. The three frames thus give 0, 8 and then 17, 19, 21: the fragments of one
        // frame share sequence 2.
        QCOMPARE(flags.mid(0, 5), (QList<int>{0 << 3, 1 << 3, 1 | (2 << 3), 1 | (1 << 1) | (2 << 3),
                                              1 | (2 << 1) | (2 << 3)}));
        // Index 34 is the last message. Its frame is number 32 counted from 0, and five bits wrap
        // that to 0.
        QCOMPARE(flags.at(2 + 3 + 29) >> 3, 0); // the 33rd frame
    }

    // The capture file holds the same bytes; bandwidth rises with the data and falls to 0 when the mount ends.
    QTRY_VERIFY_WITH_TIMEOUT(!bandwidths.isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY2(bandwidths.first() > 0, qPrintable(QString::number(bandwidths.first())));
    // State and bandwidth are checked with no wait in between: the unmount must have taken effect
    // when the call returns. The capture file is read after it.
    controller.disconnectFrom();
    QCOMPARE(controller.bandwidth(), 0.0);
    QCOMPARE(controller.connectionState(), NtripConnect::DisconnectedState);
    const QStringList files = QDir(_saveDir->path() + QStringLiteral("/NTRIP")).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The extension follows from the table's "RTCM 3.2" through captureExtension().
    QVERIFY2(QRegularExpression(QStringLiteral("^rtk_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.rtcm3$")).match(files.first()).hasMatch(),
             qPrintable(files.first()));
    QFile file(_saveDir->path() + QStringLiteral("/NTRIP/") + files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), all);
}

// Mounts twice with one controller: first accepted, then refused for its credentials.
void NTRIPTest::refusedMount()
{
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    _settings->ntripServerPort()->setRawValue(QString::number(caster.port()));
    // With a fixed mount point no source table is fetched, so the mount itself is the caster's
    // request 0.
    _settings->ntripFixedMountPoint()->setRawValue(QStringLiteral("FIXED"));
    _settings->ntripSaveAsFile()->setRawValue(true);
    // Needed before the mount, because the home position serves as the reference coordinate.
    Vehicle *vehicle = _vehicleWithHome();
    QVERIFY(vehicle);

    // The core's RTK base receiver is connected too: the mount starts, with a warning.
    Fact *rtkConnected = GPSManager::instance()->rtkSession()->statusFactGroup()->connected();
    rtkConnected->setRawValue(true);
    // The fact belongs to a shared manager, so it must be false again for later tests even if a
    // check fails.
    auto resetRtk = qScopeGuard([rtkConnected] { rtkConnected->setRawValue(false); });
    NTRIP controller(_settings.get());
    controller.init();
    QVERIFY(controller.rtkGpsConnected());
    controller.connectTo();
    QVERIFY(controller.connected());
    auto *testApp = qobject_cast<ZvtTestApplication *>(qApp);
    QVERIFY(testApp->appMessageTexts().contains(QStringLiteral("NTRIP: rtk/gps device has been connected, may cause conflict")));
    rtkConnected->setRawValue(false);
    // The controller follows the receiver's state after init() as well.
    QVERIFY(!controller.rtkGpsConnected());
    QCOMPARE(controller.baseCoordinate().latitude(), vehicle->homePosition().latitude());
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY(caster.request(0).startsWith("GET /FIXED HTTP/1.1\r\n"));
    // A fixed mount point asks for the reference coordinate (GGA) and writes no capture file.
    caster.send(0, "ICY 200 OK\r\n" + RtcmTestFrames::frame(30, 1077));
    // The home position as GGA text: 0.8688 degrees is 52.128 minutes, rounded to 52.13, and
    // 0.2093 degrees is 12.558 minutes, rounded to 12.56.
    QTRY_VERIFY_WITH_TIMEOUT(caster.received(0).contains(",3352.13,S,15112.56,E,"), ZvtTest::scaledMs(5000));
    // The stream is already running; this gives a capture file time to appear before its absence
    // is checked.
    QTest::qWait(100);
    QVERIFY(!QDir(_saveDir->path() + QStringLiteral("/NTRIP")).exists()
            || QDir(_saveDir->path() + QStringLiteral("/NTRIP")).isEmpty());
    controller.disconnectFrom();

    // The caster refuses the credentials: the error is shown and no attempt follows.
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    controller.connectTo();
    QTRY_VERIFY_WITH_TIMEOUT(caster.clientCount() == 2 && !caster.request(1).isEmpty(), ZvtTest::scaledMs(5000));
    caster.send(1, "HTTP/1.1 401 Unauthorized\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!controller.connected(), ZvtTest::scaledMs(5000));
    QCOMPARE(controller.connectionState(), NtripConnect::DisconnectedState);
    // The whole list is compared, so a further warning from a new attempt would fail too.
    QCOMPARE(app->appMessageTexts(),
             QStringList{"NTRIP error: Authentication failed. Please check the username and password"});
    QCOMPARE(controller.bandwidth(), 0.0);
}

void NTRIPTest::unmountAfterHeldTimeOut()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    _settings->ntripServerPort()->setRawValue(QString::number(caster.port()));
    const int readTimeoutMs = 10000;
    _settings->ntripReadTimeout()->setRawValue(readTimeoutMs);
    NTRIP controller(_settings.get());
    controller.init();
    // The automatic connection is off by default, so the table has to be asked for.
    controller.getMountPointList();
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    caster.send(0, "SOURCETABLE 200 OK\r\n\r\nSTR;QUIET;q;RTCM 3.2;x;2;GPS;N;DEU;52.5;13.4;0;0;g;none;B;N;0;\r\n"
                   "ENDSOURCETABLE\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(controller.sourceTable().size(), 1, ZvtTest::scaledMs(5000));
    controller.connectTo();
    QVERIFY(controller.connected());
    QTRY_VERIFY_WITH_TIMEOUT(caster.clientCount() == 2 && !caster.request(1).isEmpty(), ZvtTest::scaledMs(5000));
    // One frame after the answer, then silence.
    caster.send(1, "ICY 200 OK\r\n" + RtcmTestFrames::stationFrame(1005, 3856963.5133, 659547.1044, 5023868.9571));
    QTRY_VERIFY_WITH_TIMEOUT(controller.rtkCoord().isValid(), ZvtTest::scaledMs(5000));
    QCOMPARE(controller.connectionState(), NtripConnect::ConnectedState);

    // The GUI thread is held past the read time-out: the connection's thread times out and reconnects, and its
    // state changes and warning wait in the queue while the stream is unmounted.
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    // Read from a default configuration, so the sleep below follows a change of the interval.
    const int checkMs = NtripConnectConfig().readCheckIntervalMs;
    // A sleep, not a test wait: the event loop must stand still so that signals pile up. Silence
    // is noticed at a periodic check, at the latest about one interval after the time-out, and
    // three times that sum leaves room to connect again.
    QThread::msleep(3 * (ZvtTimerScale::ms(readTimeoutMs) + ZvtTimerScale::ms(checkMs)));
    controller.disconnectFrom();
    // The queued signals are delivered here, after the unmount, and must change nothing.
    QTest::qWait(ZvtTest::scaledMs(300));
    // Client 1 fetched the table, client 2 was the mount, and at least one more is the new
    // connection.
    QVERIFY(caster.clientCount() >= 3); // it timed out and connected again while the thread was held
    QCOMPARE(controller.connectionState(), NtripConnect::DisconnectedState);
    QVERIFY(!controller.connected());
    QCOMPARE(controller.bandwidth(), 0.0);
    QVERIFY2(app->appMessageTexts().isEmpty(), qPrintable(app->appMessageTexts().join(QLatin1Char('\n'))));
}

void NTRIPTest::homePathMessages_data()
{
    QTest::addColumn<bool>("withVehicle");
    QTest::addColumn<QString>("message");
    QTest::newRow("no vehicle") << false
                                << "NTRIP: vehicle connection not detected, Home Point required as reference coordinate.";
    QTest::newRow("no home") << true
                             << "NTRIP: The current home point is invalid. A home point is required as the reference coordinate.";
}

// Device GPS is off by default, so a fixed mount needs the active vehicle's home. Both ways of
// lacking one must refuse the mount at once, each with its own message.
void NTRIPTest::homePathMessages()
{
    QFETCH(bool, withVehicle);
    QFETCH(QString, message);
    if (withVehicle) {
        // This peer is sent no home position by the test, so its vehicle is active but has no
        // valid home.
        _peers = {new VehicleTestPeer(QStringLiteral("NtripNoHome"))};
        Vehicle *vehicle = VehicleTest::connectVehicle(_peers[0], 1);
        QVERIFY(vehicle);
        QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), vehicle, ZvtTest::scaledMs(5000));
    }
    _settings->ntripFixedMountPoint()->setRawValue(QStringLiteral("FIXED"));
    NTRIP controller(_settings.get());
    controller.init();
    controller.connectTo();
    QVERIFY(!controller.connected());
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    QCOMPARE(app->appMessageTexts(), QStringList{message});
}

void NTRIPTest::autoConnect()
{
    // The automatic connection's ticks.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_vehicleWithHome());
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    _settings->ntripServerPort()->setRawValue(QString::number(caster.port()));
    _settings->ntripUsername()->setRawValue(QStringLiteral("user"));
    _settings->setNtripPassword(QStringLiteral("pw"));
    _settings->ntripServerAutoConnect()->setRawValue(true);
    // The caster stays silent after the mount: only a new tick could connect a third time, not a read time-out.
    _settings->ntripReadTimeout()->setRawValue(1000000);
    NTRIP controller(_settings.get());
    // Started before init(), so the measured time cannot come out shorter than the timer's own.
    QElapsedTimer clock;
    clock.start();
    controller.init();

    // The first tick fetches the source table.
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    // Not before its interval: a coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= ZvtTimerScale::ms(NTRIP::kAutoConnectIntervalMs) * 95 / 100 - 5,
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY(caster.request(0).startsWith("GET / HTTP/1.0\r\n"));
    // User and password are set, yet the table is asked for without them.
    QVERIFY(!caster.request(0).contains("Authorization"));
    QVERIFY(!controller.connected());
    // Two entries, so that mounting the first one is a real choice.
    caster.send(0, "SOURCETABLE 200 OK\r\n\r\nSTR;FIRST;f;RTCM 3.2;x;2;GPS;N;DEU;52.5;13.4;0;0;g;none;B;N;0;\r\n"
                   "STR;SECOND;s;RTCM 3;x;2;GPS;N;DEU;52.5;13.4;0;0;g;none;B;N;0;\r\nENDSOURCETABLE\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(controller.sourceTable().size(), 2, ZvtTest::scaledMs(5000));

    // A later tick mounts entry 0 and the timer stops.
    QTRY_VERIFY_WITH_TIMEOUT(caster.clientCount() == 2 && !caster.request(1).isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY(caster.request(1).startsWith("GET /FIRST HTTP/1.1\r\n"));
    QVERIFY(controller.connected());
    // Two intervals without a third client show that the timer has stopped.
    QTest::qWait(ZvtTimerScale::ms(NTRIP::kAutoConnectIntervalMs) * 2);
    QCOMPARE(caster.clientCount(), 2);
    // The waits above are derived from this constant and would follow a wrong value unnoticed, so
    // the value itself is pinned.
    QCOMPARE(NTRIP::kAutoConnectIntervalMs, 5000);
    QCOMPARE(NTRIP::kBandwidthIntervalMs, 1000);
}

void NTRIPTest::unreachableCasterAutoConnect_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("closed port") << false;
    // Takes the connection and never answers: a TLS handshake that cannot end.
    QTest::newRow("silent TLS caster") << true;
}

void NTRIPTest::unreachableCasterAutoConnect()
{
    // A minute of automatic tries (product time) against a caster that cannot be reached: the GUI thread never
    // stops for them, and the operator reads of it once.
    QFETCH(bool, listening);
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QTcpServer silent;
    QList<QTcpSocket *> taken;
    quint16 port = freePort();
    if (listening) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        port = silent.serverPort();
        // Takes each waiting connection and keeps it open without a word. The list also counts the
        // tries.
        connect(&silent, &QTcpServer::newConnection, this, [&silent, &taken] {
            while (QTcpSocket *socket = silent.nextPendingConnection()) {
                taken.append(socket);
            }
        });
        _settings->ntripServerWithSecure()->setRawValue(true);
    }
    _settings->ntripServerPort()->setRawValue(QString::number(port));
    _settings->ntripUsername()->setRawValue(QStringLiteral("user"));
    _settings->setNtripPassword(QStringLiteral("pw"));
    _settings->ntripServerAutoConnect()->setRawValue(true);
    NTRIP controller(_settings.get());
    // A wait in the GUI thread would come at each of the tries; a busy machine can hold the process once.
    const qint64 longGapMs = ZvtTest::scaledMs(100);
    // The ticker is due every 10 ms, so the time between two ticks shows how long the event loop
    // was held up.
    QElapsedTimer sinceTick;
    QList<qint64> longGaps;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&sinceTick, &longGaps, longGapMs] {
        const qint64 gap = sinceTick.restart();
        if (gap > longGapMs) {
            longGaps.append(gap);
        }
    });
    controller.init();
    // Must run before the first tick, which restarts it and reads the time passed.
    sinceTick.start();
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    // With one tick per 5000 ms of product time, 60000 ms leaves room for about 12 tries.
    while (clock.elapsed() < ZvtTimerScale::ms(60000)) {
        QTest::qWait(20);
    }
    ticker.stop();
    QString gaps;
    for (const qint64 gap : std::as_const(longGaps)) {
        gaps += QStringLiteral(" %1 ms").arg(gap);
    }
    // The measured gaps go into the failure text, as they show whether the stops repeat.
    QVERIFY2(longGaps.size() <= 1, qPrintable(QStringLiteral("the event loop stood still:") + gaps));
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    // Many tries, one message: the repeated failures must stay silent.
    QCOMPARE(app->appMessageTexts().filter(QStringLiteral("NTRIP error: ")).size(), 1);
    QVERIFY(!controller.connected());
    if (listening) {
        QVERIFY(taken.size() >= 2); // tried again, later
    }
    // The server is the parent of these sockets and would delete them as well, which covers an
    // early return; here they go before it.
    qDeleteAll(taken);
}

// The error travels as an int, so the enum needs no registration as a test data type. An empty
// message marks the rows in which nothing may be reported.
void NTRIPTest::devicePosition_data()
{
    QTest::addColumn<bool>("unmountWhileWaiting");
    QTest::addColumn<int>("positionError");
    QTest::addColumn<QString>("message");
    QTest::newRow("position arrives") << false << int(QGeoPositionInfoSource::NoError) << "";
    QTest::newRow("unmount while waiting") << true << int(QGeoPositionInfoSource::NoError) << "";
    QTest::newRow("update timeout") << false << int(QGeoPositionInfoSource::UpdateTimeoutError)
                                    << "NTRIP:  could not get device position for NMEA, timeout";
    QTest::newRow("access error") << false << int(QGeoPositionInfoSource::AccessError)
                                  << "NTRIP: could not get device position for NMEA";
}

void NTRIPTest::devicePosition()
{
    QFETCH(bool, unmountWhileWaiting);
    QFETCH(int, positionError);
    QFETCH(QString, message);
    // Set before the controller exists, as the plugin reads it when it makes the position source.
    ReplayCorePlugin::positionError = QGeoPositionInfoSource::Error(positionError);
    auto resetError = qScopeGuard([] { ReplayCorePlugin::positionError = QGeoPositionInfoSource::NoError; });
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    _settings->ntripServerPort()->setRawValue(QString::number(caster.port()));
    _settings->ntripFixedMountPoint()->setRawValue(QStringLiteral("FIXED"));
    // The device position takes the place of the vehicle home, so this test connects no vehicle.
    _settings->ntripUseDeviceGPS()->setRawValue(true);
    NTRIP controller(_settings.get());
    controller.init();
    controller.connectTo();
    QVERIFY(controller.connected());
    // The mount already counts as connected while it waits for a position, but no stream has been
    // opened.
    QCOMPARE(controller.connectionState(), NtripConnect::ConnectingState);
    if (unmountWhileWaiting) {
        // A position that comes in after this must not start the stream or set the reference
        // coordinate.
        controller.disconnectFrom();
        // The replay's first fix comes at once; a stream would be up well within this.
        QTest::qWait(ZvtTest::scaledMs(500));
        QCOMPARE(caster.clientCount(), 0);
        QVERIFY(!controller.connected());
        QVERIFY(!controller.baseCoordinate().isValid());
        return;
    }
    if (!message.isEmpty()) {
        // The position service fails: the operator is told, and no stream starts.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.connected(), ZvtTest::scaledMs(5000));
        QCOMPARE(controller.connectionState(), NtripConnect::DisconnectedState);
        auto *app = qobject_cast<ZvtTestApplication *>(qApp);
        // One message and no client: the failure is told once and the caster is not contacted.
        QCOMPARE(app->appMessageTexts(), QStringList{message});
        QCOMPARE(caster.clientCount(), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    // A two-dimensional fix mounts with altitude 0.
    QCOMPARE(controller.baseCoordinate().altitude(), 0.0);
    QVERIFY(qAbs(controller.baseCoordinate().latitude() + 33.8688) < 1e-4);
    caster.send(0, "ICY 200 OK\r\n");
    // After the position come fix quality 1, 10 satellites and a dilution of 1, then the altitude,
    // which must be a plain 0.00 although the fix had none.
    QTRY_VERIFY_WITH_TIMEOUT(caster.received(0).contains(",3352.13,S,15112.56,E,1,10,1,0.00,M,"), ZvtTest::scaledMs(5000));
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    // Set before the application is made, so that a core plugin created during start-up is already
    // the replaying one.
    ZvtCorePlugin::setFactory([]() -> ZvtCorePlugin * { return new ReplayCorePlugin; });
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    NTRIPTest test;
    ZvtTest::endAtOnceAfterListing(argc, argv);
    return QTest::qExec(&test, argc, argv);
}
#include "NTRIPTest.moc"
