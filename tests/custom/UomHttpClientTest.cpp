// The operation-management service's HTTPS client against a local HTTPS server with a test CA (trusted through the
// default TLS configuration): answers, HTTP errors, a server that never answers (the client's time-out, then the
// cancellation), an untrusted certificate, tinyproxy as the HTTP proxy with and without credentials, and two
// requests in flight matched to their answers.
#include "ScopedTimerScale.h"
#include "UomSpecificationHttpClient.h"
#include "ZvtTestHttpsServer.h"
#include "ZvtTestSupport.h"
#include "ZvtTestTinyProxy.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Each test makes this after its client and before the first post, so no signal is missed. Being
// declared later it is also destroyed first, while the client still exists.
struct Outcomes
{
    explicit Outcomes(UomSpecificationHttpClient *client)
        : responses(client, &UomSpecificationHttpClient::responseReceived)
        , errors(client, &UomSpecificationHttpClient::errorOccurred)
        , finished(client, &UomSpecificationHttpClient::requestFinished)
        , failed(client, &UomSpecificationHttpClient::requestFailed)
    {
    }
    // Counts ended requests by the two signals without an id only. The same end is reported again
    // through requestFinished or requestFailed, so adding those spies would count it twice.
    int count() const { return int(responses.size() + errors.size()); }
    // Arguments: the body, then the HTTP status.
    QSignalSpy responses;
    // Arguments: the QNetworkReply error code, then the message text.
    QSignalSpy errors;
    // Arguments: the request id, then the body. The id is what ties an answer to its call.
    QSignalSpy finished;
    QSignalSpy failed;
};

} // namespace

class UomHttpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productValues();
    void answers_data();
    void answers();
    void silentServer();
    void untrustedCertificate();
    void proxy_data();
    void proxy();
    void twoRequestsMatched();
};

void UomHttpClientTest::initTestCase()
{
    // QtTest runs this before the other cases and skips them if it fails. The CA has to be trusted
    // before a client connects, or the handshakes expected to succeed would fail.
    QVERIFY2(ZvtTestHttpsServer::trustTestCa(), "openssl could not make the test CA");
}

void UomHttpClientTest::productValues()
{
    QCOMPARE(UomSpecificationHttpClient::defaultTimeoutMs, 30000);
    UomSpecificationHttpClient client;
    // The constant above is the unscaled value; a client's own time-out passes through the test
    // timer scale, so the expected value is scaled the same way.
    QCOMPARE(client.timeoutMs(), ZvtTimerScale::ms(30000));
    // The headers are passed as b, a and expected back as a, b: their order comes from the names,
    // not from the call. The blank in the path has to survive too; path() returns the decoded
    // form, so an encoded blank would also compare equal.
    const QNetworkRequest request = client.createRequest(QStringLiteral("https://127.0.0.1/x y"), {{"b", "2"}, {"a", "1"}});
    QCOMPARE(request.transferTimeout(), client.timeoutMs());
    QCOMPARE(request.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);
    QCOMPARE(request.rawHeaderList(), (QList<QByteArray>{"a", "b"}));
    QCOMPARE(request.url().path(), QStringLiteral("/x y"));
}

void UomHttpClientTest::answers_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorCode"); // 0: a response

    QTest::newRow("200, empty body") << true << 200 << QByteArray() << 0;
    QTest::newRow("200 with JSON, bytes posted") << false << 200 << QByteArray(R"({"code":200})") << 0;
    // A success status other than 200 has to arrive as a response with its status kept, not as an
    // error.
    QTest::newRow("202 is a response") << true << 202 << QByteArray("accepted") << 0;
    QTest::newRow("404") << true << 404 << QByteArray("missing") << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("500") << false << 500 << QByteArray() << int(QNetworkReply::InternalServerError);
}

void UomHttpClientTest::answers()
{
    QFETCH(bool, json);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, errorCode);
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    server.setRoute("/api", ZvtTestHttpServer::Route{status, "Answer", body});
    UomSpecificationHttpClient client;
    Outcomes outcomes(&client);
    const QString url = server.base() + QStringLiteral("/api");
    // The character outside ASCII shows that the text is sent as UTF-8, where it takes three
    // bytes. The binary body begins with a zero byte, so its length is given explicitly; read as a
    // C string it would be empty.
    const quint64 id = json ? client.postJson(url, QStringLiteral("{\"id\":\"名\"}"), {{"appId", "A1"}, {"sign", "s"}})
                            : client.postData(url, QByteArray("\x00\xff\x20", 3), {{"orderId", "20240501-X"}});
    // The id is kept to be compared below with the one that requestFinished or requestFailed
    // carries.
    QVERIFY(id != 0);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, ZvtTest::scaledMs(10000));
    QCOMPARE(client.pendingCount(), 0);

    // Exactly one request: an error status such as 500 must not make the client send again.
    QCOMPARE(server.requests().size(), 1);
    const ZvtTestHttpServer::Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    if (json) {
        // Header names are looked up in lower case, although the client was given appId and
        // orderId.
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json;charset=utf-8"));
        QCOMPARE(request.body, QStringLiteral("{\"id\":\"名\"}").toUtf8());
        QCOMPARE(request.headers.value("appid"), QByteArray("A1"));
        QCOMPARE(request.headers.value("sign"), QByteArray("s"));
    } else {
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(request.body, QByteArray("\x00\xff\x20", 3));
        QCOMPARE(request.headers.value("orderid"), QByteArray("20240501-X"));
    }
    if (errorCode == 0) {
        QCOMPARE(outcomes.responses.size(), 1);
        QCOMPARE(outcomes.responses.at(0).at(0).toByteArray(), body);
        QCOMPARE(outcomes.responses.at(0).at(1).toInt(), status);
        QCOMPARE(outcomes.finished.size(), 1);
        QCOMPARE(outcomes.finished.at(0).at(0).toULongLong(), id);
    } else {
        QCOMPARE(outcomes.errors.size(), 1);
        QCOMPARE(outcomes.errors.at(0).at(0).toInt(), errorCode);
        // The number in the text is Qt's error code, not the HTTP status: a 404 is
        // ContentNotFoundError, 203, so the message starts with "Error 203: ".
        QVERIFY2(outcomes.errors.at(0).at(1).toString().startsWith(QStringLiteral("Error %1: ").arg(errorCode)),
                 qPrintable(outcomes.errors.at(0).at(1).toString()));
        QCOMPARE(outcomes.failed.at(0).at(0).toULongLong(), id);
    }
}

void UomHttpClientTest::silentServer()
{
    // Declared before the client, so the shorter scale holds for the client's whole life and the
    // case need not wait the full time-out.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    // The last field makes the route take the request and never answer it, so only the client's
    // time-out can end the wait.
    server.setRoute("/never", ZvtTestHttpServer::Route{200, "OK", {}, {}, true});
    UomSpecificationHttpClient client;
    Outcomes outcomes(&client);
    const QString url = server.base() + QStringLiteral("/never");
    QElapsedTimer elapsed;
    elapsed.start();
    const quint64 id = client.postJson(url, QStringLiteral("{}"));
    // At least one, not exactly one: the second error can follow so closely that a poll for
    // exactly one would miss it. The limit follows the client's time-out, whatever the scale.
    QTRY_VERIFY_WITH_TIMEOUT(outcomes.errors.size() >= 1, client.timeoutMs() + ZvtTest::scaledMs(10000));
    // A tenth is allowed for firing early: a time-out of 30000 ms would have to last at least
    // 27000 ms.
    QVERIFY(elapsed.elapsed() >= client.timeoutMs() * 9 / 10); // the transfer time-out is a coarse timer
    QCOMPARE(outcomes.errors.at(0).at(0).toInt(), int(QNetworkReply::TimeoutError));
    QCOMPARE(outcomes.errors.at(0).at(1).toString(), QStringLiteral("Request timeout for URL: ") + url);
    // Then the aborted request's own end.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.errors.size(), 2, ZvtTest::scaledMs(5000));
    QCOMPARE(outcomes.errors.at(1).at(0).toInt(), int(QNetworkReply::OperationCanceledError));
    QVERIFY(outcomes.errors.at(1).at(1).toString().startsWith(QStringLiteral("Error 5: ")));
    // One timed-out request gives two failures with the same id, so a receiver must cope with a
    // second failure for a request it has already given up.
    QCOMPARE(outcomes.failed.size(), 2);
    QCOMPARE(outcomes.failed.at(0).at(0).toULongLong(), id);
    QCOMPARE(outcomes.failed.at(1).at(0).toULongLong(), id);
    QCOMPARE(outcomes.responses.size(), 0);
    QCOMPARE(client.pendingCount(), 0);
    QCOMPARE(server.requests().size(), 1);
}

void UomHttpClientTest::untrustedCertificate()
{
    // This certificate is not signed by the test CA, so trusting that CA in initTestCase() does
    // not help it.
    ZvtTestHttpsServer server(ZvtTestHttpsServer::Certificate::SelfSigned);
    QVERIFY(server.listen());
    server.setRoute("/api", QByteArray(R"({"code":200})"));
    UomSpecificationHttpClient client;
    Outcomes outcomes(&client);
    (void)client.postJson(server.base() + QStringLiteral("/api"), QStringLiteral("{}"));
    // One failed handshake is reported twice: first with the TLS error's text, then as the end of
    // the reply, both with the same code.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.errors.size(), 2, ZvtTest::scaledMs(10000));
    QCOMPARE(outcomes.errors.at(0).at(0).toInt(), int(QNetworkReply::SslHandshakeFailedError));
    QVERIFY2(outcomes.errors.at(0).at(1).toString().startsWith(QStringLiteral("SSL Error: ")),
             qPrintable(outcomes.errors.at(0).at(1).toString()));
    // The prefix "SSL Error: " is 11 characters long, so a longer message proves that a reason
    // follows it.
    QVERIFY(outcomes.errors.at(0).at(1).toString().size() > 11);
    QCOMPARE(outcomes.errors.at(1).at(0).toInt(), int(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(outcomes.responses.size(), 0);
    // The handshake ends before any HTTP is sent, so the server must not have seen a request.
    QCOMPARE(server.requests().size(), 0);
}

void UomHttpClientTest::proxy_data()
{
    QTest::addColumn<QString>("proxyUser");
    QTest::addColumn<QString>("proxyPassword");
    QTest::addColumn<QString>("clientUser");
    QTest::addColumn<QString>("clientPassword");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("errorCode"); // -1: any failure

    const int noCredentials = int(QNetworkReply::ProxyAuthenticationRequiredError);
    QTest::newRow("open proxy") << QString() << QString() << QString() << QString() << true << 0;
    QTest::newRow("with credentials") << "uom" << "s3cret" << "uom" << "s3cret" << true << 0;
    // With an empty password the client offers no credentials at all, so the failure is the
    // proxy's demand for them.
    QTest::newRow("user without password: no credentials") << "uom" << "s3cret" << "uom" << QString() << false
                                                           << noCredentials;
    QTest::newRow("wrong password") << "uom" << "s3cret" << "uom" << "other" << false << -1;
}

void UomHttpClientTest::proxy()
{
    QFETCH(QString, proxyUser);
    QFETCH(QString, proxyPassword);
    QFETCH(QString, clientUser);
    QFETCH(QString, clientPassword);
    QFETCH(bool, delivered);
    QFETCH(int, errorCode);
    ZvtTestTinyProxy proxy;
    // The proxy has to run before setProxy() below, which needs its port.
    QVERIFY(proxy.start(proxyUser, proxyPassword));
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    server.setRoute("/api", QByteArray(R"({"code":200})"));
    UomSpecificationHttpClient client;
    QVERIFY(!client.proxyInUse());
    client.setProxy(QStringLiteral("127.0.0.1"), proxy.port(), clientUser, clientPassword);
    QVERIFY(client.proxyInUse());
    Outcomes outcomes(&client);
    (void)client.postJson(server.base() + QStringLiteral("/api"), QStringLiteral("{}"));
    // A failure may be reported more than once, so this waits for the first outcome only.
    QTRY_VERIFY_WITH_TIMEOUT(outcomes.count() >= 1, ZvtTest::scaledMs(15000));
    // The proxy saw the tunnel to the server in every case.
    QTRY_VERIFY_WITH_TIMEOUT(proxy.log().contains("CONNECT 127.0.0.1:" + QByteArray::number(server.port())),
                             ZvtTest::scaledMs(5000));
    if (delivered) {
        // A failure says what the client reported and what the proxy logged.
        QString reported;
        for (const QList<QVariant> &error : std::as_const(outcomes.errors)) {
            reported += QStringLiteral("error %1: %2; ").arg(error.at(0).toInt()).arg(error.at(1).toString());
        }
        QVERIFY2(outcomes.responses.size() == 1, qPrintable(reported + QString::fromUtf8(proxy.log())));
        QCOMPARE(outcomes.responses.at(0).at(0).toByteArray(), QByteArray(R"({"code":200})"));
        QCOMPARE(server.requests().size(), 1);
    } else {
        QCOMPARE(outcomes.responses.size(), 0);
        // For the wrong password the row holds -1: some error must have come, but its code is left
        // open.
        if (errorCode >= 0) {
            QCOMPARE(outcomes.errors.at(0).at(0).toInt(), errorCode);
        }
        // The proxy logged the CONNECT, yet nothing may have passed through to the server.
        QCOMPARE(server.requests().size(), 0);
    }
}

void UomHttpClientTest::twoRequestsMatched()
{
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    // Each answer repeats its request's body, so a mix-up of the two shows in the content.
    server.setHandler([](const ZvtTestHttpServer::Request &request) {
        return ZvtTestHttpServer::Route{200, "OK", request.body};
    });
    // Answers are held back until both requests have arrived, which guarantees that they overlap;
    // otherwise the first could be over before the second starts.
    server.hold();
    UomSpecificationHttpClient client;
    Outcomes outcomes(&client);
    const quint64 first = client.postJson(server.base() + QStringLiteral("/a"), QStringLiteral("first"));
    const quint64 second = client.postJson(server.base() + QStringLiteral("/b"), QStringLiteral("second"));
    QVERIFY(first != second);
    QCOMPARE(client.pendingCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, ZvtTest::scaledMs(10000));
    server.release();
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.finished.size(), 2, ZvtTest::scaledMs(10000));
    // The answers may come in either order, so the expected body is chosen by id and not by
    // position.
    for (const QList<QVariant> &answer : std::as_const(outcomes.finished)) {
        const QByteArray expected = answer.at(0).toULongLong() == first ? "first" : "second";
        QCOMPARE(answer.at(1).toByteArray(), expected);
    }
    QCOMPARE(outcomes.errors.size(), 0);
}

// The client needs an event loop but no window, so the test runs without a display.
QTEST_GUILESS_MAIN(UomHttpClientTest)

#include "UomHttpClientTest.moc"
