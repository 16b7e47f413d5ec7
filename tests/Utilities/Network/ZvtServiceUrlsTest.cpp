#include "ZvtServiceUrls.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

namespace {

// A child run of this program: what ZvtServiceUrls makes of its ZVT_SERVICE_HOST.
constexpr const char *kChildVariable = "ZVT_TEST_SERVICE_HOST_CHILD";
const QUrl kOutside(QStringLiteral("https://t1.tiles.example/tiles/a12.jpeg?g=1"));

// Prints the redirection of an outside URL: first; after the variable changed; while an override is set; and once
// the override is cleared again.
int printRedirects()
{
    QTextStream out(stdout);
    out << "first=" << ZvtServiceUrls::redirect(kOutside).toString() << '\n';
    qputenv("ZVT_SERVICE_HOST", "http://127.0.0.1:4799");
    out << "again=" << ZvtServiceUrls::redirect(kOutside).toString() << '\n';
    ZvtServiceUrls::setHostOverride(QUrl(QStringLiteral("http://127.0.0.1:4800")));
    out << "set=" << ZvtServiceUrls::redirect(kOutside).toString() << '\n';
    ZvtServiceUrls::setHostOverride(QUrl());
    out << "cleared=" << ZvtServiceUrls::redirect(kOutside).toString() << '\n';
    return 0;
}

} // namespace

class ZvtServiceUrlsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ZvtServiceUrls::setHostOverride(QUrl()); }
    void redirect_data();
    void redirect();
    void noOverrideNoRedirect();
    void redactedText_data();
    void redactedText();
    void environmentOverride_data();
    void environmentOverride();
};

void ZvtServiceUrlsTest::redirect_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tile host") << "https://t1.tiles.example/tiles/a12.jpeg?g=1" << "http://127.0.0.1:4711/tiles/a12.jpeg?g=1";
    QTest::newRow("elevation host") << "https://elevation.example/api/v1/carpet?points=1,2"
                                    << "http://127.0.0.1:4711/api/v1/carpet?points=1,2";
    QTest::newRow("host with port") << "http://maps.example:8080/a" << "http://127.0.0.1:4711/a";
    QTest::newRow("loopback address") << "http://127.0.0.1:9000/tile/1/2/3.png" << "http://127.0.0.1:9000/tile/1/2/3.png";
    QTest::newRow("other loopback address") << "http://127.0.0.5/x" << "http://127.0.0.5/x";
    QTest::newRow("loopback v6") << "http://[::1]:9000/x" << "http://[::1]:9000/x";
    QTest::newRow("localhost") << "http://LocalHost:9000/x" << "http://LocalHost:9000/x";
    QTest::newRow("a name starting with localhost") << "http://localhost.example/x" << "http://127.0.0.1:4711/x";
}

void ZvtServiceUrlsTest::redirect()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    ZvtServiceUrls::setHostOverride(QUrl(QStringLiteral("http://127.0.0.1:4711")));
    QCOMPARE(ZvtServiceUrls::redirect(QUrl(url)), QUrl(expected));
}

void ZvtServiceUrlsTest::noOverrideNoRedirect()
{
    const QUrl url(QStringLiteral("https://t1.tiles.example/tiles/a12.jpeg"));
    QCOMPARE(ZvtServiceUrls::redirect(url), url);
    QCOMPARE(ZvtServiceUrls::redirect(QUrl()), QUrl());
}

void ZvtServiceUrlsTest::redactedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");
    QTest::newRow("password") << "rtsp://pilot:s3cret@10.0.0.5:554/cam" << "rtsp://pilot:***@10.0.0.5:554/cam";
    QTest::newRow("raw @ in the password") << "rtsp://pilot:s3c@ret77@10.0.0.5:554/cam" << "rtsp://pilot:***@10.0.0.5:554/cam";
    QTest::newRow("user name alone") << "rtsp://pilot@10.0.0.5/cam" << "rtsp://pilot@10.0.0.5/cam";
    QTest::newRow("an @ in the path") << "http://10.0.0.5/u/@pilot" << "http://10.0.0.5/u/@pilot";
    QTest::newRow("two addresses") << "from rtsp://a:x1@h1/c to rtsp://b:y2@z@h2/c" << "from rtsp://a:***@h1/c to rtsp://b:***@h2/c";
    QTest::newRow("password in the query") << "rtsp://h/cam?user=pilot&password=hunter22&x=1"
                                           << "rtsp://h/cam?user=pilot&password=***&x=1";
    QTest::newRow("pass and pwd") << "http://h/a?pass=p1&pwd=p2" << "http://h/a?pass=***&pwd=***";
    QTest::newRow("tokens") << "GET http://h/a?x=1&tk=abc&access_token=def failed" << "GET http://h/a?x=1&tk=***&access_token=*** failed";
    QTest::newRow("rtmp stream key") << "rtmp://live.example:1935/app/ab12-cd34" << "rtmp://live.example:1935/app/***";
    QTest::newRow("rtmp key and password") << "rtmp://u:pw@live.example/app/ab12 live=1" << "rtmp://u:***@live.example/app/*** live=1";
    QTest::newRow("rtmp without a key") << "rtmp://live.example:1935/app" << "rtmp://live.example:1935/app";
    QTest::newRow("nothing secret") << "udp://0.0.0.0:5600 from pilot@example.org" << "udp://0.0.0.0:5600 from pilot@example.org";
}

void ZvtServiceUrlsTest::redactedText()
{
    QFETCH(QString, text);
    QTEST(ZvtServiceUrls::redactedText(text), "redacted");
}

void ZvtServiceUrlsTest::environmentOverride_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("base"); // empty: refused, the URL goes to its own host
    QTest::addColumn<bool>("warned");

    QTest::newRow("loopback address") << "http://127.0.0.1:4711" << "http://127.0.0.1:4711" << false;
    QTest::newRow("loopback address and /") << "http://127.0.0.1:4711/" << "http://127.0.0.1:4711" << false;
    QTest::newRow("other loopback address") << "http://127.0.0.9:4711" << "http://127.0.0.9:4711" << false;
    QTest::newRow("loopback v6") << "http://[::1]:4711" << "http://[::1]:4711" << false;
    QTest::newRow("localhost") << "http://localhost:4711" << "http://localhost:4711" << false;
    QTest::newRow("empty: none") << "" << "" << false;
    QTest::newRow("outside host") << "http://tiles.example:4711" << "" << true;
    QTest::newRow("a name starting with localhost") << "http://localhost.example:4711" << "" << true;
    QTest::newRow("private address") << "http://192.168.1.5:4711" << "" << true;
    QTest::newRow("https") << "https://127.0.0.1:4711" << "" << true;
    QTest::newRow("ftp") << "ftp://127.0.0.1:4711" << "" << true;
    QTest::newRow("file") << "file:///tmp/tiles" << "" << true;
    QTest::newRow("a path") << "http://127.0.0.1:4711/tiles" << "" << true;
    QTest::newRow("a query") << "http://127.0.0.1:4711/?a=1" << "" << true;
    QTest::newRow("user and password") << "http://user:secret@127.0.0.1:4711" << "" << true;
    QTest::newRow("no scheme") << "127.0.0.1:4711" << "" << true;
    QTest::newRow("garbage") << "not a URL at all" << "" << true;
    QTest::newRow("bad port") << "http://127.0.0.1:99999" << "" << true;
}

void ZvtServiceUrlsTest::environmentOverride()
{
    QFETCH(QString, value);
    QFETCH(QString, base);
    QFETCH(bool, warned);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("ZVT_SERVICE_HOST"), value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QMap<QString, QString> report;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            report.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    const QString errors = QString::fromUtf8(child.readAllStandardError());

    QUrl expected = kOutside;
    if (!base.isEmpty()) {
        const QUrl host(base);
        expected.setScheme(host.scheme());
        expected.setHost(host.host());
        expected.setPort(host.port());
    }
    QCOMPARE(report.value(QStringLiteral("first")), expected.toString());
    // Read once: a later change of the variable is not seen.
    QCOMPARE(report.value(QStringLiteral("again")), expected.toString());
    // An override that is set comes first; cleared, the environment's applies again.
    QCOMPARE(report.value(QStringLiteral("set")), QStringLiteral("http://127.0.0.1:4800/tiles/a12.jpeg?g=1"));
    QCOMPARE(report.value(QStringLiteral("cleared")), expected.toString());
    QCOMPARE(errors.contains(QStringLiteral("ZVT_SERVICE_HOST ignored")), warned);
    QVERIFY2(!errors.contains(QStringLiteral("secret")), qPrintable(errors));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        return printRedirects();
    }
    // The override of the environment this test was started with would redirect every URL.
    qunsetenv("ZVT_SERVICE_HOST");
    QCoreApplication app(argc, argv);
    ZvtServiceUrlsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtServiceUrlsTest.moc"
