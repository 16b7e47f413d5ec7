#include "ZvtServiceUrls.h"

#include <QtTest/QtTest>

class ZvtServiceUrlsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ZvtServiceUrls::setHostOverride(QUrl()); }
    void redirect_data();
    void redirect();
    void noOverrideNoRedirect();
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

QTEST_GUILESS_MAIN(ZvtServiceUrlsTest)
#include "ZvtServiceUrlsTest.moc"
