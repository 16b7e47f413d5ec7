/*
 * Runs NtripConnect from the outside, first through its static helpers and default values, then as
 * live connections over loopback TCP or TLS. A typical network case listens on a port, builds a
 * Run, waits for the client's request, writes a status line and frames, and then reads what the
 * spies gathered. The caster, the relay and the spies live in the test's thread while the
 * connection emits from its own, so results arrive only while a wait runs the event loop. A failed
 * first attempt or a rejecting status ends as an error, whereas trouble after a good connection
 * ends as a warning and a new attempt.
 */
#include "NtripConnect.h"
#include "NtripTestCaster.h"
#include "RtcmTestFrames.h"
#include "ScopedTimerScale.h"
#include "ZvtMessageLog.h"
#include "ZvtTestSslServer.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// One stream connection against a scripted caster (exact bytes, status lines, silence, restarts) and against
// str2str as a real caster. The product's waits are short only in the cases that wait out a reconnect wait, the
// read time-out or the position upload's period.
class NtripConnectTest : public QObject
{
    Q_OBJECT

private slots:
    void productValues();
    void ggaSentence_data();
    void ggaSentence();
    void requestAndFraming_data();
    void requestAndFraming();
    void statusFailures_data();
    void statusFailures();
    void ggaUpload_data();
    void ggaUpload();
    void firstAttemptFails();
    void silenceReconnectsAndResumes();
    void randomBytesFromCaster();
    void realCaster();
    void tls_data();
    void tls();

private:
    // Lives as long as the test object, so the keys and certificates written by tls_data() are
    // still on disk for every row of tls().
    QTemporaryDir _tlsDir;
    static NtripConnectConfig _config(quint16 port, const QString &mountPoint = QStringLiteral("MP"), bool nmea = false);
};

namespace {
const QByteArray kAccept = "ICY 200 OK\r\n";

// The connection's signals again in the test's thread, so that the spies are filled where they are read.
class ConnectionRelay : public QObject
{
    Q_OBJECT

signals:
    void frame(const QByteArray &message);
    void error(const QString &message);
    void warning(const QString &message);
};

// One started connection with its spies. Members are destroyed in reverse order, so the relay,
// which the spies and the connection's signals point to, has to be declared first and goes last.
struct Run
{
    ConnectionRelay relay;
    std::unique_ptr<NtripConnect> connection;
    std::unique_ptr<QSignalSpy> frames;
    std::unique_ptr<QSignalSpy> errors;
    std::unique_ptr<QSignalSpy> warnings;

    // Spies and signal connections are in place before start(), otherwise a quick failure could be
    // emitted with nobody listening.
    explicit Run(const NtripConnectConfig &config)
        : connection(std::make_unique<NtripConnect>(config))
        , frames(std::make_unique<QSignalSpy>(&relay, &ConnectionRelay::frame))
        , errors(std::make_unique<QSignalSpy>(&relay, &ConnectionRelay::error))
        , warnings(std::make_unique<QSignalSpy>(&relay, &ConnectionRelay::warning))
    {
        // The relay belongs to the test's thread, so an emission from the connection's thread is
        // queued and reaches the spy only when the test's event loop runs.
        QObject::connect(connection.get(), &NtripConnect::RTCMDataUpdate, &relay, &ConnectionRelay::frame);
        QObject::connect(connection.get(), &NtripConnect::errorOccurred, &relay, &ConnectionRelay::error);
        QObject::connect(connection.get(), &NtripConnect::warning, &relay, &ConnectionRelay::warning);
        connection->start();
    }
    // Stops the connection's thread before any member goes away, so nothing is emitted towards a
    // relay or spy that is being destroyed.
    ~Run() { connection->stopAndWait(); }
};

// Length of a product wait under the scale in force now, so it shrinks inside a ScopedTimerScale.
// The tests' own deadlines use ZvtTest::scaledMs(), which that scale does not shorten.
int scaled(int productMs)
{
    return ZvtTimerScale::ms(productMs);
}
} // namespace

NtripConnectConfig NtripConnectTest::_config(quint16 port, const QString &mountPoint, bool nmea)
{
    NtripConnectConfig config;
    config.url.setScheme(QStringLiteral("http"));
    config.url.setHost(QStringLiteral("127.0.0.1"));
    config.url.setPort(port);
    config.url.setUserName(QStringLiteral("user"));
    // The colon inside the password is deliberate test data: Basic credentials separate the user
    // at the first colon, so "user:pa:ss" must still carry "pa:ss" as the password.
    config.url.setPassword(QStringLiteral("pa:ss"));
    config.url.setPath(QLatin1Char('/') + mountPoint);
    config.source.mountPoint = mountPoint;
    config.source.nmea = nmea;
    return config;
}

void NtripConnectTest::productValues()
{
    const NtripConnectConfig config;
    QCOMPARE(config.maxReconnectDelayMs, 2000);
    QCOMPARE(config.readCheckIntervalMs, 2000);
    QCOMPARE(config.readTimeoutMs, 10000);
    QCOMPARE(config.connectTimeoutMs, 5000);
    QCOMPARE(config.nmeaIntervalMs, 30000);
    // After a failure 1 s, then every 2 s; a good connection starts again from 0.
    QList<int> delays;
    int delay = 0;
    for (int i = 0; i < 4; ++i) {
        // Each result is the next input, as in a run of failures: 0 gives 1000, 1000 gives 2000,
        // and from there the maximum holds it at 2000.
        delay = NtripConnect::nextReconnectDelay(delay, config.maxReconnectDelayMs);
        delays << delay;
    }
    QCOMPARE(delays, (QList<int>{1000, 2000, 2000, 2000}));
    // Pins the numeric values of two states, so inserting or reordering enumerators ahead of them
    // fails here.
    QCOMPARE(int(NtripConnect::ConnectingState), 1);
    QCOMPARE(int(NtripConnect::DisconnectedState), 6);
}

void NtripConnectTest::ggaSentence_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QString>("fields"); // latitude to altitude
    // Degrees become degrees and decimal minutes, and the sign becomes a letter: 0.8688 * 60 =
    // 52.128 gives 3352.13,S, and 0.2093 * 60 = 12.558 gives 15112.56,E.
    QTest::newRow("south east") << -33.8688 << 151.2093 << 58.0 << "3352.13,S,15112.56,E,1,10,1,58.00";
    // Longitude has three degree digits, so 0.1275 * 60 = 7.65 is padded to 00007.65 and the minus
    // sign turns into W.
    QTest::newRow("north west") << 51.5 << -0.1275 << 3.5 << "5130.00,N,00007.65,W,1,10,1,3.50";
    // 1.05 degrees is 1 degree and 3 minutes, so both parts need a leading zero: 0103.00. A
    // negative altitude keeps its sign.
    QTest::newRow("small values pad") << 1.05 << 2.5 << -1.25 << "0103.00,N,00230.00,E,1,10,1,-1.25";
}

void NtripConnectTest::ggaSentence()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(QString, fields);
    // 500 ms becomes one decimal of a second, which is why 9:05:07.500 is expected as 090507.5.
    const QByteArray sentence = NtripConnect::ggaSentence(QGeoCoordinate(latitude, longitude, altitude), QTime(9, 5, 7, 500));
    QVERIFY2(sentence.startsWith("$GPGGA,090507.5," + fields.toLatin1() + ",M,0,M,0.0,0000*"), sentence.constData());
    // The checksum is the exclusive-or of everything between '$' and '*'.
    const qsizetype star = sentence.indexOf('*');
    quint8 sum = 0;
    for (qsizetype i = 1; i < star; ++i) {
        sum ^= quint8(sentence[i]);
    }
    // The checksum has two upper-case hex digits even when it is small: a sum of 7 must appear as
    // 07.
    QCOMPARE(sentence.mid(star + 1), QByteArray::number(sum, 16).rightJustified(2, '0').toUpper());
    // Latitude 0 with longitude 0 counts as no position and yields an empty sentence, even with an
    // altitude of 10. The next check shows that an altitude of 0 alone does not suppress the
    // sentence.
    QCOMPARE(NtripConnect::ggaSentence(QGeoCoordinate(0, 0, 10), QTime(1, 2, 3)), QByteArray());
    QVERIFY(NtripConnect::ggaSentence(QGeoCoordinate(1, 1, 0), QTime(1, 2, 3)).startsWith("$GPGGA,010203.0,"));
}

void NtripConnectTest::requestAndFraming_data()
{
    const QByteArray a = RtcmTestFrames::frame(20, 1077, 1);
    const QByteArray b = RtcmTestFrames::frame(300, 1087, 2);
    const QByteArray longest = RtcmTestFrames::frame(1023, 1230, 3);
    QByteArray badCrc = RtcmTestFrames::frame(10, 1005, 4);
    // Exclusive-or with a non-zero value always changes the byte, so the last checksum byte is
    // certain to be wrong while the length stays right.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x55);

    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    // The garbage holds no 0xD3 byte, so the first preamble met is that of the real frame.
    QTest::newRow("garbage before preamble") << kAccept << QList<QByteArray>{"\x01\x02garbage" + a} << QList<QByteArray>{a};
    // The two accepted status forms, HTTP and ICY, are both covered by the rows of this table.
    QTest::newRow("two frames in one read") << QByteArray("HTTP/1.1 200 OK\r\n")
                                            << QList<QByteArray>{a + b} << QList<QByteArray>{a, b};
    // The frame has 300 + 6 = 306 bytes, cut into 2, 100 and 204. The first cut falls inside the
    // three-byte header, before the length is complete.
    QTest::newRow("frame split over reads") << kAccept << QList<QByteArray>{b.left(2), b.mid(2, 100), b.mid(102)}
                                            << QList<QByteArray>{b};
    // 1023 is the largest payload a 10-bit length can state; with 3 header and 3 checksum bytes
    // that makes 1029. The short frame behind it shows that the next frame still starts at the
    // right byte.
    QTest::newRow("1029 bytes") << kAccept << QList<QByteArray>{longest, a} << QList<QByteArray>{longest, a};
    // Frames are delimited by their length alone here: one with a bad checksum is expected to be
    // passed on unchanged.
    QTest::newRow("wrong crc passes") << kAccept << QList<QByteArray>{badCrc} << QList<QByteArray>{badCrc};
}

void NtripConnectTest::requestAndFraming()
{
    QFETCH(QByteArray, status);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    // The log has to exist before the Run, because the connection may write its request line as
    // soon as it starts.
    ZvtTest::MessageLog log(QStringLiteral("mrv.plugins.networkrtk.ntrip.ntripconnect"));
    Run run(_config(caster.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    // The log shows the request without its credentials.
    QTRY_VERIFY_WITH_TIMEOUT(log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Sending HTTP request")),
                             ZvtTest::scaledMs(5000));
    // Taken only after the request line has appeared; on an empty log the three negative checks
    // below would pass without proving anything.
    const QString logged = log.messages().join(QLatin1Char('\n'));
    QVERIFY(!logged.contains(QStringLiteral("Authorization")));
    QVERIFY(!logged.contains(QString::fromLatin1(QByteArray("user:pa:ss").toBase64())));
    QVERIFY(!logged.contains(QStringLiteral("pa:ss")));
    // Compared byte for byte, including header order and line ends. The caster listens on a port
    // picked by the system, so the Host header is built from the actual number.
    const QByteArray expected = "GET /MP HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(caster.port())
                                + "\r\nNtrip-Version: Ntrip/2.0\r\nUser-Agent: NTRIP Morvane/1.0\r\n"
                                  "Authorization: Basic " + QByteArray("user:pa:ss").toBase64()
                                + "\r\nConnection: close\r\n\r\n";
    QCOMPARE(caster.request(0), expected);
    caster.send(0, status);
    for (const QByteArray &chunk : chunks) {
        caster.send(0, chunk);
        // Gives the client time to read each chunk by itself. TCP may still join or split them,
        // and the expected frames do not depend on that.
        QTest::qWait(20);
    }
    // Waiting for the full count first keeps at(i) below within range.
    QTRY_COMPARE_WITH_TIMEOUT(run.frames->size(), frames.size(), ZvtTest::scaledMs(5000));
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(run.frames->at(i).at(0).toByteArray(), frames.at(i));
    }
    QCOMPARE(run.errors->size(), 0);
    QCOMPARE(run.connection->connectionState(), NtripConnect::ConnectedState);
}

void NtripConnectTest::statusFailures_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("401") << QByteArray("HTTP/1.1 401 Unauthorized\r\n")
                         << "Authentication failed. Please check the username and password";
    QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n") << "Internal Server Error";
    // A status with no message of its own is quoted in full, without its line end.
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\n") << "Bad ntrip response: HTTP/1.1 404 Not Found";
    QTest::newRow("source table") << QByteArray("SOURCETABLE 200 OK\r\n")
                                  << "Got SOURCETABLE - Bad ntrip response: SOURCETABLE 200 OK";
    // "HTTP/1.1 " has 9 characters, and 9 + 8182 = 8191. No line end follows, so the connection
    // has to give its verdict on the length alone.
    const QByteArray longLine = "HTTP/1.1 " + QByteArray(8182, 'x');
    QTest::newRow("8191-byte status line") << longLine << QString("Bad ntrip response: " + QString::fromLatin1(longLine));
}

void NtripConnectTest::statusFailures()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, error);
    // The wait for a reconnect that must not come.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Declared after the timer scale and before the Run, so at the end the connection stops first,
    // then the caster closes, and only then the normal scale returns.
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    Run run(_config(caster.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    caster.send(0, status);
    QTRY_COMPARE_WITH_TIMEOUT(run.errors->size(), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(run.errors->at(0).at(0).toString(), error);
    // Fatal: no reconnection even after the longest reconnect wait.
    QTest::qWait(scaled(2000) * 2 + 50);
    // The caster never removes a client from its list, so any second attempt, even one already
    // closed, would make this 2.
    QCOMPARE(caster.clientCount(), 1);
    QCOMPARE(run.warnings->size(), 0);
}

void NtripConnectTest::ggaUpload_data()
{
    QTest::addColumn<bool>("nmea");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("sentences");
    // Two sentences: one at once after the status line and one after the first interval.
    QTest::newRow("nmea mount") << true << -33.8688 << 151.2093 << 2;
    QTest::newRow("zero coordinate") << true << 0.0 << 0.0 << 0;
    QTest::newRow("no nmea") << false << -33.8688 << 151.2093 << 0;
}

void NtripConnectTest::ggaUpload()
{
    QFETCH(bool, nmea);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, sentences);
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    NtripConnectConfig config = _config(caster.port(), QStringLiteral("MP"), nmea);
    config.referenceCoordinate = QGeoCoordinate(latitude, longitude, 12);
    // A product time, so the scale shortens it as well; the waits below pass the same 4000 through
    // scaled() and have to be changed together with it.
    config.nmeaIntervalMs = 4000;
    Run run(config);
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    // The caster keeps the request and the uploads of a client in one buffer. The request's size
    // is the offset at which the uploads begin.
    const int requestSize = int(caster.request(0).size());
    caster.send(0, kAccept);
    // At once, then one interval later; none without an NMEA mount or a position, however long it waits.
    const auto upload = [&caster, requestSize]() { return caster.received(0).mid(requestSize); };
    if (sentences) {
        // Ends as soon as the second sentence is there; one interval plus 5 s is only the upper
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(int(upload().count("$GPGGA,")), sentences, ZvtTest::scaledMs(scaled(4000) + 5000));
    } else {
        // Nothing can be waited for when no sentence is expected, so the time is fixed: one and a
        // half intervals would catch both the immediate sentence and the first periodic one.
        QTest::qWait(scaled(4000) + scaled(4000) / 2);
        QCOMPARE(int(upload().count("$GPGGA,")), 0);
    }
    const QByteArray uploaded = upload();
    // Splitting at '\n' leaves the '\r' on each line, which is what the line-end check below
    // relies on. An empty upload gives a single empty piece, which the loop skips.
    const QList<QByteArray> lines = uploaded.split('\n');
    if (sentences) {
        // The match begins after the time field, which differs from run to run.
        QVERIFY2(lines.first().contains(",3352.13,S,15112.56,E,1,10,1,12.00,M,0,M,0.0,0000*"), lines.first().constData());
        QVERIFY(lines.first().endsWith("\r"));
    }
    // Every uploaded sentence carries a valid checksum.
    for (const QByteArray &line : lines) {
        if (!line.startsWith("$GPGGA,")) {
            continue;
        }
        const qsizetype star = line.indexOf('*');
        QVERIFY2(star > 0, line.constData());
        quint8 sum = 0;
        for (qsizetype i = 1; i < star; ++i) {
            sum ^= quint8(line[i]);
        }
        // trimmed() removes the '\r' that the split left behind the two checksum digits.
        QCOMPARE(line.mid(star + 1).trimmed(), QByteArray::number(sum, 16).rightJustified(2, '0').toUpper());
    }
}

void NtripConnectTest::firstAttemptFails()
{
    // The wait for a reconnect that must not come.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    quint16 port = 0;
    {
        // Borrows a free port from the system. The server closes at the end of this block, so a
        // connection to that port is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Run run(_config(port));
    QTRY_COMPARE_WITH_TIMEOUT(run.errors->size(), 1, ZvtTest::scaledMs(5000));
    // A connection that never worked reports this text as an error. After a good connection the
    // same refusal comes as a warning with the prefix "NTRIP: ".
    QCOMPARE(run.errors->at(0).at(0).toString(), QStringLiteral("Connection refused"));
    QTest::qWait(scaled(2000) * 2);
    QCOMPARE(run.warnings->size(), 0);
    // Twice the longest reconnect wait has passed, so a further attempt would have added a second
    // error or a warning by now.
    QCOMPARE(run.errors->size(), 1);
}

void NtripConnectTest::silenceReconnectsAndResumes()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    // Kept for later: a closed QTcpServer reports port 0, and the caster has to come back on the
    // very port the connection keeps trying.
    const quint16 port = caster.port();
    Run run(_config(port));
    // The states as an owner in another thread sees them (queued).
    QList<NtripConnect::ConnectionState> states;
    // Context object that brings the state changes into this thread. It is declared after the list
    // its slot fills, so it is destroyed first and no state can arrive for a list that is gone.
    QObject owner;
    connect(run.connection.get(), &NtripConnect::connectionStateChanged, &owner,
            [&states](NtripConnect::ConnectionState state) { states << state; });
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    // The clock starts before the data is sent: the station can only have read it later, so the silence it
    // waits is never shorter than this clock says (a loaded machine can only make it longer).
    QElapsedTimer sinceData;
    sinceData.start();
    // One complete frame proves that the connection was good, which is what makes the later
    // failures warnings with a reconnect rather than fatal errors.
    caster.send(0, kAccept + RtcmTestFrames::frame(10, 1004));
    QTRY_COMPARE_WITH_TIMEOUT(run.frames->size(), 1, ZvtTest::scaledMs(5000));

    // Silence: "read is timeout" no sooner than 10 s (scaled) after the last data.
    QTRY_COMPARE_WITH_TIMEOUT(run.warnings->size(), 1, ZvtTest::scaledMs(scaled(16000)));
    // Read after the warning was seen, so it can only be longer than the real silence; that is why
    // the check below sets just a lower bound.
    const qint64 silent = sinceData.elapsed();
    QCOMPARE(run.warnings->at(0).at(0).toString(), QStringLiteral("NTRIP: read is timeout"));
    QTRY_VERIFY_WITH_TIMEOUT(states.contains(NtripConnect::TransmitFailure), ZvtTest::scaledMs(5000));
    const qsizetype failure = states.indexOf(NtripConnect::TransmitFailure);
    // The next state may still be queued; without this wait at(failure + 1) could be out of range.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() > failure + 1, ZvtTest::scaledMs(5000));
    QCOMPARE(states.at(failure + 1), NtripConnect::ReconnectingState);
    // Five percent below the time-out is tolerated: if 10000 ms scaled to 1000 ms, 950 ms would
    // still pass.
    QVERIFY2(silent >= scaled(10000) * 95 / 100, qPrintable(QString::number(silent)));

    // The caster goes away: the attempts come 1 s after the failure, then every 2 s, each failing. The waits are
    // the reconnect timer's, as the connection announces each one when it starts it.
    ZvtTest::MessageLog log(QStringLiteral("mrv.plugins.networkrtk.ntrip.ntripconnect"));
    // Ends listening only. Sockets accepted earlier stay as they are, while new attempts are
    // refused.
    caster.stopListening();
    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    // The connection the caster drops may be reported ("Remote host closed") before the refused attempts.
    // The deadline is the unshortened one: a loaded machine may run the shortened timers late, and the loop ends
    // as soon as the third attempt is seen.
    while (refused < 3 && clock.elapsed() < ZvtTest::scaledMs(12000)) {
        // Warnings are added only while the event loop runs, so none can slip in between this
        // size() and the wait(). One wait() may bring several, hence the scan from the old size
        // onwards.
        const qsizetype before = run.warnings->size();
        if (run.warnings->wait(ZvtTest::scaledMs(4000))) {
            for (qsizetype i = before; i < run.warnings->size(); ++i) {
                if (run.warnings->at(i).at(0).toString() == QStringLiteral("NTRIP: Connection refused")) {
                    ++refused;
                }
            }
        }
    }
    QCOMPARE(refused, 3);
    // The first failure's wait (1 s) may be announced after the log began; each later one is 2 s. (The line is
    // written in the connection's thread, and may come after its warning is seen here.)
    const auto waits = [&log]() {
        QStringList found = ZvtTest::matching(log.messages(), QStringLiteral("will reconnect after:"));
        // At most one entry is dropped, and only if it is the 1 s wait at the front. Seeing 1, 2,
        // 2, 2 leaves three waits of 2 s; a 1 s wait further back stays in and fails the check.
        if (!found.isEmpty() && found.first().endsWith(QLatin1String("will reconnect after: 1 s"))) {
            found.removeFirst();
        }
        return found;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(waits().size() >= 3, qPrintable(waits().join(QLatin1Char('\n'))), ZvtTest::scaledMs(5000));
    for (const QString &wait : waits().mid(0, 3)) {
        QVERIFY2(wait.endsWith(QLatin1String("will reconnect after: 2 s")), qPrintable(wait));
    }

    // Back again on the same port: the stream resumes. Each new connection with a request is answered: on a
    // loaded machine one answered late may have been given up already (its read timed out) for the next attempt.
    QVERIFY(caster.listen(port));
    const QDeadlineTimer resumed(ZvtTest::scaledMs(scaled(6000) + 5000) + 500);
    // Index of the next client to answer; client 0 was served before the silence. With two clients
    // the newest index is 1, it gets its reply, and the mark moves to 2, so no client is answered
    // twice.
    int answered = 1;
    while (run.frames->size() < 2 && !resumed.hasExpired()) {
        const int client = caster.clientCount() - 1;
        if (client >= answered && !caster.request(client).isEmpty()) {
            caster.send(client, kAccept + RtcmTestFrames::frame(12, 1074));
            answered = client + 1;
        }
        // Also drives the caster and the relay, both of which need this thread's event loop to
        // accept, read and deliver.
        QTest::qWait(10);
    }
    // One frame from before the silence and one from after it.
    QCOMPARE(run.frames->size(), 2);
    QTRY_COMPARE(run.connection->connectionState(), NtripConnect::ConnectedState);
    QTRY_COMPARE(states.last(), NtripConnect::ConnectedState);
    QCOMPARE(run.errors->size(), 0);
}

void NtripConnectTest::randomBytesFromCaster()
{
    NtripTestCaster caster;
    QVERIFY(caster.listen());
    Run run(_config(caster.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
    caster.send(0, kAccept);
    const QList<QByteArray> inputs = ZvtTest::mutations(RtcmTestFrames::frame(200, 1077) + RtcmTestFrames::frame(30, 1005),
                                                        200, 77);
    for (const QByteArray &input : inputs) {
        caster.send(0, input);
    }
    // The 1100 zero bytes sent before this frame outlast the longest one, 1029 bytes. A damaged
    // header that claims up to 1023 bytes is therefore filled up with zeros, and as these hold no
    // 0xD3, the next preamble is that of this frame.
    const QByteArray last = RtcmTestFrames::frame(1023, 1230);
    // A long frame after the noise resynchronises at the latest after one longest frame.
    caster.send(0, QByteArray(1100, '\0') + last);
    QTRY_VERIFY_WITH_TIMEOUT(!run.frames->isEmpty() && run.frames->last().at(0).toByteArray() == last,
                             ZvtTest::scaledMs(5000));
    for (const QList<QVariant> &frame : std::as_const(*run.frames)) {
        const QByteArray bytes = frame.at(0).toByteArray();
        // Checks framing only, because damaged input may leave a frame with a wrong checksum.
        QVERIFY(bytes.startsWith(char(0xD3)));
        // The length is the low two bits of the second byte followed by the third: 0x03 0xFF gives
        // 1023, and with 6 bytes of header and checksum 1029.
        QCOMPARE(bytes.size(), ((uchar(bytes[1]) & 3) << 8 | uchar(bytes[2])) + 6);
    }
}

void NtripConnectTest::realCaster()
{
    // str2str takes its port on the command line, so a free one has to be found before it starts.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    QProcess caster;
    caster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without an -in argument str2str reads its standard input, which is where caster.write() puts
    // the frames further down.
    caster.start(QStringLiteral("str2str"),
                 {QStringLiteral("-out"), QStringLiteral("ntripc://user:secret@:%1/MP").arg(port)});
    QVERIFY2(caster.waitForStarted(), "str2str (rtklib) did not start");
    // A failing check returns from the function early, and the guard ends the process on that path
    // too. The Run is declared later, so the connection is stopped before the caster is killed.
    auto stop = qScopeGuard([&caster] { caster.kill(); caster.waitForFinished(); });

    NtripConnectConfig config = _config(port);
    config.url.setPassword(QStringLiteral("secret"));
    config.connectTimeoutMs = 20000;
    std::unique_ptr<Run> run;
    // str2str takes a moment to listen: a refused first attempt is fatal by design, so try again.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ZvtTest::scaledMs(5000)) {
        // A connection whose first attempt failed does not try again, so each round needs a new
        // Run.
        run = std::make_unique<Run>(config);
        QTRY_VERIFY_WITH_TIMEOUT(!run->errors->isEmpty() || run->connection->connectionState() == NtripConnect::ConnectedState,
                                 ZvtTest::scaledMs(5000));
        if (run->errors->isEmpty()) {
            break;
        }
        QTest::qWait(50);
    }
    // The loop also ends when its time is up, with the last attempt still failed; that case is
    // caught here.
    QVERIFY(run && run->errors->isEmpty());
    QList<QByteArray> sent;
    for (int i = 0; i < 5; ++i) {
        // Payloads of 10, 100, 190, 280 and 370 bytes with message numbers 1074 to 1078, so a lost
        // or swapped frame cannot go unnoticed.
        sent << RtcmTestFrames::frame(10 + i * 90, 1074 + i, i);
    }
    QTest::qWait(200); // the caster hands on data only once it has accepted the client
    for (const QByteArray &frame : std::as_const(sent)) {
        caster.write(frame);
    }
    QTRY_COMPARE_WITH_TIMEOUT(run->frames->size(), sent.size(), ZvtTest::scaledMs(5000));
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(run->frames->at(i).at(0).toByteArray(), sent.at(i));
    }
}

void NtripConnectTest::tls_data()
{
    // A CA that the client trusts, a server certificate from it for 127.0.0.1, one from it for another name, and
    // a self-signed one for 127.0.0.1.
    static bool made = false;
    const QString dir = _tlsDir.path();
    auto openssl = [&dir](const QStringList &args) {
        QByteArray err;
        // The file names in the arguments are relative, so the program is given the temporary
        // directory as well.
        const int code = ZvtTest::runProgram(QStringLiteral("openssl"), args, nullptr, &err, 30000, {}, dir);
        if (code != 0) {
            qWarning("openssl: %s", err.constData());
        }
        return code == 0;
    };
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The flag is static, so the files are made and the CA is registered once per process. Each
    // step runs only if the previous ones succeeded, and a failure ends in the check after this
    // block.
    if (!made) {
        made = openssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Ntrip Test CA"});
        // Both certificates get the same subject and the same CA; only the alternative name
        // differs, so a refusal of "wrongname" can come only from the host check.
        for (const auto &[name, san] : {std::pair{"good", "IP:127.0.0.1"}, std::pair{"wrongname", "DNS:other.example"}}) {
            QFile ext(dir + QStringLiteral("/%1.ext").arg(QLatin1String(name)));
            made = made && ext.open(QIODevice::WriteOnly) && ext.write(QByteArray("subjectAltName=") + san + "\n") > 0;
            // Closing flushes the buffered text to disk before openssl reads it.
            ext.close();
            made = made && openssl(QStringList{"req"} + ec + QStringList{"-keyout", QString(name) + ".key", "-out", QString(name) + ".csr", "-subj", "/CN=caster"});
            // The alternative name comes from the extension file, as the signing request does not
            // carry one.
            made = made && openssl({"x509", "-req", "-in", QString(name) + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                                    "-out", QString(name) + ".pem", "-days", "2", "-extfile", QString(name) + ".ext"});
        }
        // Names the right address but is signed by itself, so the missing trust is the only reason
        // to refuse it.
        made = made && openssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "untrusted.key", "-out", "untrusted.pem", "-days", "2",
                                             "-subj", "/CN=caster", "-addext", "subjectAltName=IP:127.0.0.1"});
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificates(dir + QStringLiteral("/ca.pem"));
        // Changes the default for the whole process. It has to happen before a Run creates its
        // socket, as a socket takes over the default configuration when it is made.
        QSslConfiguration::setDefaultConfiguration(client);
    }
    QVERIFY2(made, "openssl could not make the certificates");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("trusted") << "good" << true;
    QTest::newRow("wrong name") << "wrongname" << false;
    QTest::newRow("untrusted") << "untrusted" << false;
}

void NtripConnectTest::tls()
{
    QFETCH(QString, certificate);
    QFETCH(bool, accepted);
    auto *server = new ZvtTestSslServer;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString base = _tlsDir.path() + QLatin1Char('/') + certificate;
    QFile key(base + QStringLiteral(".key"));
    QVERIFY(key.open(QIODevice::ReadOnly));
    // The key type must match the prime256v1 keys made in tls_data().
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    configuration.setLocalCertificate(QSslCertificate::fromPath(base + QStringLiteral(".pem")).value(0));
    server->setSslConfiguration(configuration);
    // The caster becomes the parent of the server and deletes it, so the server is not deleted
    // here.
    NtripTestCaster caster(server);
    QVERIFY(caster.listen());
    NtripConnectConfig config = _config(caster.port());
    config.url.setScheme(QStringLiteral("https"));
    Run run(config);
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(!caster.request(0).isEmpty(), ZvtTest::scaledMs(5000));
        QVERIFY(caster.request(0).startsWith("GET /MP HTTP/1.1\r\n"));
        caster.send(0, kAccept + RtcmTestFrames::frame(40, 1077));
        QTRY_COMPARE_WITH_TIMEOUT(run.frames->size(), 1, ZvtTest::scaledMs(5000));
    } else {
        // The error is awaited first: only then does the empty request show that the credentials
        // were not sent to a caster whose certificate was refused.
        QTRY_COMPARE_WITH_TIMEOUT(run.errors->size(), 1, ZvtTest::scaledMs(5000));
        QVERIFY(caster.request(0).isEmpty());
        QCOMPARE(run.frames->size(), 0);
    }
}

// The application object comes first because sockets, timers and queued signals need it. The
// return value is the number of failed tests, so 0 means success.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NtripConnectTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NtripConnectTest.moc"
