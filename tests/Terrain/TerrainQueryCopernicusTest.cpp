/*
 * Sends real requests from TerrainQueryCopernicus to a server in the test process and checks what
 * comes back as signals. init() points the service address at that server and empties its routes
 * and request log, after which each test sets the replies it needs, attaches spies and asks. The
 * rule behind all the tests is one answer per request, on the signal that belongs to the request,
 * whether it succeeds or fails. Warnings are collected on the side, so that a test can tell why a
 * request failed.
 */
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TerrainQueryCopernicus.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

// The online elevation query against a local server: request forms, reply shapes and a self-signed TLS server.
class TerrainQueryCopernicusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestsAndAnswers();
    void wrongShapeFailsOnce_data();
    void wrongShapeFailsOnce();
    void selfSignedServerFails();
    void mutatedRepliesAnswerOnce();

private:
    ZvtTestHttpServer _server;
};

namespace {

QStringList s_warnings;
QtMessageHandler s_previous = nullptr;

// Passes every message on to the handler it replaced, so warnings are recorded without vanishing
// from the normal output.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg) {
        s_warnings << message;
    }
    s_previous(type, context, message);
}

// Serves twice: as the good reply to a carpet request, and as well-formed JSON of the wrong shape
// for point and path requests.
const QByteArray kCarpet = R"({"status": "success", "data": {"bounds": {"sw": [47.0, 8.0], "ne": [47.01, 8.01]},)"
                           R"( "stats": {"min": 400, "max": 430, "avg": 415}, "carpet": [[400, 410], [420, 430]]}})";

} // namespace

void TerrainQueryCopernicusTest::initTestCase()
{
    s_previous = qInstallMessageHandler(recordWarnings);
    // The server must be listening before the first init(), which takes the address from it.
    QVERIFY(_server.listen());
}

void TerrainQueryCopernicusTest::init()
{
    // Set again before each test because selfSignedServerFails() leaves the override on an https
    // address of its own.
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    _server.clearRequests();
    _server.clearRoutes();
    s_warnings.clear();
}

void TerrainQueryCopernicusTest::requestsAndAnswers()
{
    _server.setRoute("/api/v1", R"({"status": "success", "data": [412.5, 399]})");
    // The two step values come out as separate signal arguments: 29.5 as the second and 12.25 as
    // the third, ahead of the profile.
    _server.setRoute("/api/v1/path", R"({"status": "success", "data": [{"step": [29.5, 12.25], "profile": [1, 2, 3]}]})");
    _server.setRoute("/api/v1/carpet", kCarpet);
    TerrainQueryCopernicus query;
    QSignalSpy points(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    QSignalSpy carpet(&query, &TerrainQueryInterface::carpetHeightsReceived);

    query.requestCoordinateHeights({QGeoCoordinate(47.1, 8.2), QGeoCoordinate(-12.5, 170.125)});
    // wait() counts only signals that arrive after it starts, so an answer given inside the
    // request call would fail here.
    QVERIFY(points.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(points[0][0].toBool(), true);
    QCOMPARE(points[0][1].value<QList<double>>(), (QList<double>{412.5, 399}));
    QCOMPARE(_server.requests().last().path, QByteArray("/api/v1"));
    // Pins the wire format: latitude before longitude, points joined by commas, ten decimals each,
    // so 8.2 is sent as 8.2000000000.
    QCOMPARE(QUrlQuery(QString::fromUtf8(_server.requests().last().query)).queryItemValue(QStringLiteral("points"), QUrl::FullyDecoded),
             QStringLiteral("47.1000000000,8.2000000000,-12.5000000000,170.1250000000"));

    query.requestPathHeights(QGeoCoordinate(1, 2), QGeoCoordinate(3, 4));
    QVERIFY(path.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(path[0][0].toBool(), true);
    QCOMPARE(path[0][1].toDouble(), 29.5);
    QCOMPARE(path[0][2].toDouble(), 12.25);
    QCOMPARE(path[0][3].value<QList<double>>(), (QList<double>{1, 2, 3}));
    QCOMPARE(_server.requests().last().path, QByteArray("/api/v1/path"));

    // With false as the last argument the answer carries the grid as well as the minimum and
    // maximum.
    query.requestCarpetHeights(QGeoCoordinate(47, 8), QGeoCoordinate(47.01, 8.01), false);
    QVERIFY(carpet.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(carpet[0][0].toBool(), true);
    QCOMPARE(carpet[0][1].toDouble(), 400.0);
    QCOMPARE(carpet[0][2].toDouble(), 430.0);
    QCOMPARE(carpet[0][3].value<QList<QList<double>>>(), (QList<QList<double>>{{400, 410}, {420, 430}}));
    QCOMPARE(_server.requests().last().path, QByteArray("/api/v1/carpet"));

    query.requestCarpetHeights(QGeoCoordinate(47, 8), QGeoCoordinate(47.01, 8.01), true);
    // The spy still holds the first carpet answer, so the second is awaited as a count of 2. With
    // true as the last argument its grid must be empty although the server sent one.
    QTRY_COMPARE_WITH_TIMEOUT(carpet.size(), 2, 30000);
    QVERIFY(carpet[1][3].value<QList<QList<double>>>().isEmpty());
    // The carpet requests must not have set off any further point or path answers.
    QCOMPARE(points.size() + path.size(), 2);
}

void TerrainQueryCopernicusTest::wrongShapeFailsOnce_data()
{
    // 1 asks for points, 2 for a path and 3 for a carpet.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("points: carpet shape") << 1 << kCarpet;
    QTest::newRow("points: text heights") << 1 << QByteArray(R"({"status": "success", "data": ["a"]})");
    // The data alone would be a good answer, so only the status can cause the refusal.
    QTest::newRow("points: status error") << 1 << QByteArray(R"({"status": "error", "data": [1]})");
    QTest::newRow("path: carpet shape") << 2 << kCarpet;
    QTest::newRow("path: no profile") << 2 << QByteArray(R"({"status": "success", "data": [{"step": [1, 2]}]})");
    QTest::newRow("carpet: points shape") << 3 << QByteArray(R"({"status": "success", "data": [1, 2]})");
    QTest::newRow("not JSON") << 1 << QByteArray("<html>");
}

void TerrainQueryCopernicusTest::wrongShapeFailsOnce()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    // All three paths get the same body, so the row's kind alone decides which parser meets it.
    for (const QByteArray path : {QByteArray("/api/v1"), QByteArray("/api/v1/path"), QByteArray("/api/v1/carpet")}) {
        _server.setRoute(path, body);
    }
    TerrainQueryCopernicus query;
    QSignalSpy points(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    QSignalSpy carpet(&query, &TerrainQueryInterface::carpetHeightsReceived);
    QSignalSpy *spy = (kind == 1) ? &points : (kind == 2) ? &path : &carpet;
    if (kind == 1) {
        query.requestCoordinateHeights({QGeoCoordinate(1, 2)});
    } else if (kind == 2) {
        query.requestPathHeights(QGeoCoordinate(1, 2), QGeoCoordinate(1, 3));
    } else {
        query.requestCarpetHeights(QGeoCoordinate(1, 2), QGeoCoordinate(1.01, 2.01), false);
    }
    QVERIFY(spy->wait(ZvtTest::scaledMs(30000)));
    // Leaves time for a wrong second answer to arrive before the counts are taken.
    QTest::qWait(50);
    QCOMPARE(spy->size(), 1);
    QCOMPARE(spy->at(0).at(0).toBool(), false);
    // The sum over all three signals catches a failure that is also reported on a signal of
    // another kind.
    QCOMPARE(points.size() + path.size() + carpet.size(), 1);
}

// Needs the openssl program, which makes a throwaway certificate and then serves it. No authority
// vouches for that certificate, so the request must fail.
void TerrainQueryCopernicusTest::selfSignedServerFails()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QByteArray err;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                  QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                                 nullptr, &err),
             0);
    // Listening without a port number makes the system pick a free one, which is then released for
    // openssl to use.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start(QStringLiteral("openssl"), {QStringLiteral("s_server"), QStringLiteral("-accept"),
                                             QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"), cert,
                                             QStringLiteral("-key"), key, QStringLiteral("-www"), QStringLiteral("-quiet")});
    QVERIFY(server.waitForStarted());
    QTcpSocket socket;
    // A started process need not be listening yet. The comma expression makes each retry a fresh
    // connection attempt until one is accepted.
    QTRY_VERIFY_WITH_TIMEOUT((socket.connectToHost(QHostAddress::LocalHost, port), socket.waitForConnected(200)), 30000);
    socket.close();

    ZvtServiceUrls::setHostOverride(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
    TerrainQueryCopernicus query;
    QSignalSpy spy(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    query.requestCoordinateHeights({QGeoCoordinate(1, 2)});
    QVERIFY(spy.wait(ZvtTest::scaledMs(30000)));
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), false);
    // A failed answer alone could have other causes; the recorded warning shows that TLS was the
    // reason.
    QVERIFY(!s_warnings.filter(QStringLiteral("SSL error:")).isEmpty());
    // s_server runs until it is stopped. Waiting for its end keeps QProcess from being destroyed
    // with a live child.
    server.kill();
    server.waitForFinished();
}

// Some damaged copies still parse, so success and failure are both allowed. What must hold is one
// answer for each request, and at least one height in any success.
void TerrainQueryCopernicusTest::mutatedRepliesAnswerOnce()
{
    const QByteArray seed(R"({"status": "success", "data": [412.5, 399, -3]})");
    TerrainQueryCopernicus query;
    QSignalSpy points(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    int answered = 0;
    for (const QByteArray &body : ZvtTest::mutations(seed, 150, 27)) {
        _server.setRoute("/api/v1", body);
        query.requestCoordinateHeights({QGeoCoordinate(1, 2)});
        QVERIFY(points.wait(ZvtTest::scaledMs(30000)));
        ++answered;
        // Each request is answered before the next is sent and the same query serves them all, so
        // a late duplicate answer upsets this count in a following round.
        QCOMPARE(points.size(), answered);
        const bool success = points.last().at(0).toBool();
        QVERIFY(!success || !points.last().at(1).value<QList<double>>().isEmpty());
    }
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so whatever that object reads from the home directory
    // on construction already comes from the temporary one.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    TerrainQueryCopernicusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TerrainQueryCopernicusTest.moc"
