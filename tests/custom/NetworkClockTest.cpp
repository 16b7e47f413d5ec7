// The network clock against a local HTTPS server of a test CA: the time of a "Date" header plus half the round
// trip, counting on by elapsed time; headers it refuses (letter case, missing, not numbers, no such date), failed
// requests and untrusted servers, each keeping the last synchronisation; the periodic requests; the outside host
// asked through the host override of the tests.
#include "NetworkClockHTTP.h"
#include "ZvtLocalServices.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestHttpsServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

const QByteArray kDate = "Sun, 06 Nov 1994 08:49:37 GMT";
const QDateTime kDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);

ZvtTestHttpServer::Route dateRoute(const QByteArray &date)
{
    ZvtTestHttpServer::Route route{200, "OK", "<html></html>"};
    if (!date.isNull()) {
        route.headers.append({"Date", date});
    }
    return route;
}

} // namespace

// Slots that need a clock or a server build their own, so their order does not matter. What they
// share is the CA trust from initTestCase() and the process-wide host override, which the last
// slot has to reset itself.
class NetworkClockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void systemTimeBeforeSync();
    void parse_data();
    void parse();
    void syncThenRefusals_data();
    void syncThenRefusals();
    void periodicRequests();
    void outsideHostThroughOverride();
};

void NetworkClockTest::initTestCase()
{
    // QtTest calls initTestCase() first and skips the remaining slots when it fails, so no HTTPS
    // slot runs without a trusted CA.
    QVERIFY2(ZvtTestHttpsServer::trustTestCa(), "openssl could not make the test CA");
}

void NetworkClockTest::systemTimeBeforeSync()
{
    NetworkClockHTTP clock;
    QVERIFY(!clock.isSynchronised());
    // The clock is read between two readings of the system time. An unsynchronised clock has to
    // fall between them, ends included, so no tolerance is needed, and three readings within one
    // millisecond pass as well.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = clock.currentDateTime();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // QDateTime compares instants, so a local time would pass the range check below; only this
    // line requires UTC.
    QCOMPARE(now.timeSpec(), Qt::UTC);
    QVERIFY(before <= now && now <= after);
}

void NetworkClockTest::parse_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QDateTime>("time"); // invalid: refused

    QTest::newRow("HTTP date") << kDate << kDateTime;
    QTest::newRow("end of a leap day") << QByteArray("Thu, 29 Feb 2024 23:59:59 GMT")
                                       << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("lower-case month") << QByteArray("Sun, 06 nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("day not a number") << QByteArray("Sun, 0x Nov 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("year not a number") << QByteArray("Sun, 06 Nov 19a4 08:49:37 GMT") << QDateTime();
    // The text keeps the length of a good header. At the place of the minute stands "4:", and the
    // "-" takes the place of the second colon, so a check of the length alone would let it
    // through.
    QTest::newRow("minute not a number") << QByteArray("Sun, 06 Nov 1994 08:4:-37 GMT") << QDateTime();
    // QByteArray::toInt() reads "+8" as 8, so this row passes only if the digits themselves are
    // checked.
    QTest::newRow("sign in the hour") << QByteArray("Sun, 06 Nov 1994 +8:49:37 GMT") << QDateTime();
    QTest::newRow("no such day") << QByteArray("Sun, 31 Feb 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("Sun, 06 Nov 1994 24:49:37 GMT") << QDateTime();
    QTest::newRow("too short") << QByteArray("Sun, 06 Nov 1994") << QDateTime();
}

void NetworkClockTest::parse()
{
    QFETCH(QByteArray, header);
    QFETCH(QDateTime, time);
    // Two invalid QDateTime values compare equal, so a refused header matches the
    // default-constructed time in its row.
    QCOMPARE(NetworkClockHTTP::parseHttpDate(header), time);
}

void NetworkClockTest::syncThenRefusals_data()
{
    QTest::addColumn<int>("certificate"); // ZvtTestHttpsServer::Certificate
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("date"); // null: no header
    QTest::addColumn<QString>("error");   // empty: a network error's own text

    // QFETCH needs the exact type of the column, so the enum travels as an int and is cast back
    // where the second server is built.
    const int trusted = int(ZvtTestHttpsServer::Certificate::Trusted);
    QTest::newRow("lower-case month") << trusted << 200 << QByteArray("Sun, 06 nov 1994 08:49:37 GMT")
                                      << QStringLiteral("时间格式解析失败: Sun, 06 nov 1994 08:49:37 GMT");
    QTest::newRow("no Date header") << trusted << 200 << QByteArray() << QStringLiteral("响应头中没有 Date 字段");
    QTest::newRow("fields not numbers") << trusted << 200 << QByteArray("Sun, ab Nov 19x4 08:49:37 GMT")
                                        << QStringLiteral("时间格式解析失败: Sun, ab Nov 19x4 08:49:37 GMT");
    // The date is the good one in this row and the next, so the refusal can only come from the
    // status or from the certificate.
    QTest::newRow("404") << trusted << 404 << kDate << QString();
    QTest::newRow("untrusted server") << int(ZvtTestHttpsServer::Certificate::SelfSigned) << 200 << kDate << QString();
}

void NetworkClockTest::syncThenRefusals()
{
    QFETCH(int, certificate);
    QFETCH(int, status);
    QFETCH(QByteArray, date);
    QFETCH(QString, error);

    // The first answer comes 200 ms after the request: half of the round trip is added.
    ZvtTestHttpsServer good;
    QVERIFY(good.listen());
    good.setRoute("/", dateRoute(kDate));
    good.setAnswerDelayMs(200);
    NetworkClockHTTP clock;
    // A spy records only what is emitted after its construction, so both exist before the first
    // request. They stay for the whole test, which lets the counts below cover both servers.
    QSignalSpy synced(&clock, &NetworkClockHTTP::timeSynced);
    QSignalSpy failed(&clock, &NetworkClockHTTP::syncFailed);
    clock.setUrl(QUrl(good.base() + QStringLiteral("/")));
    QElapsedTimer roundTrip;
    // Started before the request and read after the signal, this timer encloses the clock's own
    // measurement and so gives an upper bound for it.
    roundTrip.start();
    clock.requestTime();
    QVERIFY(synced.wait(ZvtTest::scaledMs(10000)));
    const qint64 longest = roundTrip.elapsed();
    // It starts after the synchronisation, so it can never show more time than the clock has
    // counted; the lower bound at the end rests on this.
    QElapsedTimer since;
    since.start();
    QVERIFY(clock.isSynchronised());
    QCOMPARE(good.requests().size(), 1);
    QCOMPARE(good.requests().first().path, QByteArray("/"));
    const QDateTime time = synced.at(0).at(0).toDateTime();
    QCOMPARE(time.timeSpec(), Qt::UTC);
    // The header gives whole seconds, so the difference is just what the clock added. With the
    // answer held for 200 ms and 240 ms on the timer, it has to lie between 100 and 120 ms.
    const qint64 added = kDateTime.msecsTo(time);
    QVERIFY2(added >= 100 && added <= longest / 2, qPrintable(QStringLiteral("%1 ms added").arg(added)));

    // A refused answer: reported, the clock counts on from the last synchronisation.
    ZvtTestHttpsServer bad(static_cast<ZvtTestHttpsServer::Certificate>(certificate));
    QVERIFY(bad.listen());
    ZvtTestHttpServer::Route route = dateRoute(date);
    route.status = status;
    bad.setRoute("/", route);
    clock.setUrl(QUrl(bad.base() + QStringLiteral("/")));
    clock.requestTime();
    QVERIFY(failed.wait(ZvtTest::scaledMs(10000)));
    // The spy also watched the good request, so exactly one entry means that the first request
    // reported no failure and the refused one reported a single failure.
    QCOMPARE(failed.size(), 1);
    if (error.isEmpty()) {
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    } else {
        QCOMPARE(failed.at(0).at(0).toString(), error);
    }
    QCOMPARE(synced.size(), 1);
    const qint64 before = since.elapsed();
    // The synchronised time lies in 1994. A clock that fell back to the system time after the
    // refusal would be decades off and miss the range below.
    const QDateTime now = clock.currentDateTime();
    const qint64 after = since.elapsed();
    const qint64 counted = time.msecsTo(now);
    // The scaled second of slack covers the time between the clock taking its reference and the
    // start of the timer in this test.
    QVERIFY2(counted >= before && counted <= after + ZvtTest::scaledMs(1000),
             qPrintable(QStringLiteral("%1 ms counted, %2 to %3 ms passed").arg(counted).arg(before).arg(after)));
}

void NetworkClockTest::periodicRequests()
{
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    server.setRoute("/", dateRoute(kDate));
    NetworkClockHTTP clock;
    QSignalSpy synced(&clock, &NetworkClockHTTP::timeSynced);
    clock.setUrl(QUrl(server.base() + QStringLiteral("/")));
    clock.start(50);
    QCOMPARE(server.requests().size(), 0);
    // One signal could come from a single request; three show that the clock goes on asking after
    // an answer.
    QTRY_VERIFY_WITH_TIMEOUT(synced.size() >= 3, ZvtTest::scaledMs(10000));
}

void NetworkClockTest::outsideHostThroughOverride()
{
    // The .example domain is reserved by standard, so no real host can answer in place of the
    // local servers.
    const QUrl outside(QStringLiteral("https://www.morvane.example/"));

    // The override's server answers in place of the outside host.
    {
        ZvtTestHttpServer server;
        QVERIFY(server.listen());
        server.setRoute("/", dateRoute(kDate));
        ZvtServiceUrls::setHostOverride(QUrl(server.base()));
        NetworkClockHTTP clock;
        QSignalSpy synced(&clock, &NetworkClockHTTP::timeSynced);
        clock.setUrl(outside);
        clock.requestTime();
        const bool answered = synced.wait(ZvtTest::scaledMs(10000));
        // The override goes before the first check, because a failing QVERIFY returns from the
        // function at once and would leave the override set for whatever runs next.
        ZvtServiceUrls::setHostOverride(QUrl());
        QVERIFY(answered);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, QByteArray("/"));
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
    }

    // The tests' local services fail it as a host that cannot be reached: a network error, none of the clock's
    // own refusals of an answer.
    const ZvtLocalServices services;
    NetworkClockHTTP clock;
    QSignalSpy synced(&clock, &NetworkClockHTTP::timeSynced);
    QSignalSpy failed(&clock, &NetworkClockHTTP::syncFailed);
    clock.setUrl(outside);
    clock.requestTime();
    QVERIFY(failed.wait(ZvtTest::scaledMs(10000)));
    // The request did arrive at the local server, so the failure comes from there and not from a
    // name lookup on the network.
    QCOMPARE(services.server().count("/"), 1);
    const QString error = failed.at(0).at(0).toString();
    QVERIFY2(!error.isEmpty() && error != QStringLiteral("响应头中没有 Date 字段") && !error.startsWith(QStringLiteral("时间格式解析失败")),
             qPrintable(error));
    QCOMPARE(synced.size(), 0);
    QVERIFY(!clock.isSynchronised());
}

QTEST_GUILESS_MAIN(NetworkClockTest)

#include "NetworkClockTest.moc"
