// The one factor of the protocol timers: read from ZVT_TIMER_SCALE, anything not a number in [0.01, 1] meaning the
// product's timers, and intervals scaled without ever reaching 0 ms.
#include "ZvtTimerScale.h"

#include <QtTest/QtTest>

class ZvtTimerScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void environmentSetsTheFactor();
    void parse_data();
    void parse();
    void scaledIntervals_data();
    void scaledIntervals();
};

void ZvtTimerScaleTest::environmentSetsTheFactor()
{
    // Nothing has asked for the factor yet in this process: the first use reads the environment.
    qputenv("ZVT_TIMER_SCALE", "0.25");
    QCOMPARE(ZvtTimerScale::factor(), 0.25);
    QCOMPARE(ZvtTimerScale::ms(3000), 750);
    // Read once: a later change of the environment does not move timers already planned with it.
    qputenv("ZVT_TIMER_SCALE", "0.5");
    QCOMPARE(ZvtTimerScale::factor(), 0.25);
}

void ZvtTimerScaleTest::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("factor");
    QTest::newRow("unset") << QByteArray() << 1.0;
    QTest::newRow("tenth") << QByteArray("0.1") << 0.1;
    QTest::newRow("spaces") << QByteArray(" 0.2 ") << 0.2;
    QTest::newRow("lowest") << QByteArray("0.01") << 0.01;
    QTest::newRow("one") << QByteArray("1") << 1.0;
    QTest::newRow("below the lowest") << QByteArray("0.001") << 1.0;
    QTest::newRow("zero") << QByteArray("0") << 1.0;
    QTest::newRow("negative") << QByteArray("-0.5") << 1.0;
    QTest::newRow("longer than the product") << QByteArray("3") << 1.0;
    QTest::newRow("not a number") << QByteArray("fast") << 1.0;
    QTest::newRow("nan") << QByteArray("nan") << 1.0;
    QTest::newRow("infinite") << QByteArray("inf") << 1.0;
}

void ZvtTimerScaleTest::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(double, factor);
    QCOMPARE(ZvtTimerScale::parse(text), factor);
}

void ZvtTimerScaleTest::scaledIntervals_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("productMs");
    QTest::addColumn<int>("scaledMs");
    QTest::newRow("product") << 1.0 << 3000 << 3000;
    QTest::newRow("tenth") << 0.1 << 3000 << 300;
    QTest::newRow("rounded") << 0.1 << 1234 << 123;
    QTest::newRow("never 0 ms") << 0.01 << 20 << 1;
    QTest::newRow("0 stays 0") << 0.1 << 0 << 0;
    QTest::newRow("set above 1: the product") << 5.0 << 3000 << 3000;
    QTest::newRow("set below the lowest") << 0.0001 << 3000 << 30;
}

void ZvtTimerScaleTest::scaledIntervals()
{
    QFETCH(double, factor);
    QFETCH(int, productMs);
    QFETCH(int, scaledMs);
    ZvtTimerScale::setFactor(factor);
    QCOMPARE(ZvtTimerScale::ms(productMs), scaledMs);
    QCOMPARE(ZvtTimerScale::ms(qint64(productMs)), qint64(scaledMs));
}

QTEST_GUILESS_MAIN(ZvtTimerScaleTest)

#include "ZvtTimerScaleTest.moc"
