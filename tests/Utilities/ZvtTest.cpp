/*
 * Checks the numeric helpers of Zvt: tolerant comparison of doubles, wrapping of angles and the
 * CRC-32 update. The comparison and angle cases are tables of rows, each _data() method feeding
 * the method of the same name, which QtTest runs once per row. Results are held against fixed
 * values where these are known, and otherwise against an independent calculation: std::remainder
 * for large angles and zlib for the checksum.
 */
#include "Zvt.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>
#include <zlib.h>

class ZvtTest : public QObject
{
    Q_OBJECT

private slots:
    void fuzzyCompare_data();
    void fuzzyCompare();
    void limitAngle_data();
    void limitAngle();
    void limitAngleWrapsByWholeTurns_data();
    void limitAngleWrapsByWholeTurns();
    void crc32KnownValue();
    void crc32AgainstZlib();
    void crc32SplitUpdates();
};

void ZvtTest::fuzzyCompare_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("NaN NaN") << nan << nan << true;
    QTest::newRow("NaN 0") << nan << 0.0 << false;
    QTest::newRow("0 NaN") << 0.0 << nan << false;
    // The tolerance is relative, so next to zero it shrinks to nothing and even 1e-300 counts as
    // different.
    QTest::newRow("0 1e-300") << 0.0 << 1e-300 << false;
    QTest::newRow("0 0") << 0.0 << 0.0 << true;
    QTest::newRow("0 -0") << 0.0 << -0.0 << true;
    // This row and the next bracket the tolerance: a relative difference of 1e-13 is still equal,
    // one of 1e-11 is not.
    QTest::newRow("1 1+1e-13") << 1.0 << 1.0 + 1e-13 << true;
    QTest::newRow("1 1+1e-11") << 1.0 << 1.0 + 1e-11 << false;
    // The two values lie about 1e7 apart, which a fixed absolute tolerance would reject; relative
    // to 1e20 it is only 1e-13.
    QTest::newRow("large relative") << 1e20 << 1e20 * (1 + 1e-13) << true;
    QTest::newRow("inf inf") << inf << inf << true;
    QTest::newRow("inf -inf") << inf << -inf << false;
    QTest::newRow("opposite signs") << 1.0 << -1.0 << false;
}

void ZvtTest::fuzzyCompare()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QTEST(Zvt::fuzzyCompare(a, b), "equal");
}

void ZvtTest::limitAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<float>("expected");

    QTest::newRow("pi") << M_PI << static_cast<float>(M_PI);
    QTest::newRow("-pi") << -M_PI << static_cast<float>(-M_PI);
    // One turn is taken off: 3 pi/2 - 2 pi = -pi/2.
    QTest::newRow("3pi/2") << 3 * M_PI / 2 << static_cast<float>(-M_PI / 2);
    QTest::newRow("7") << 7.0 << 0.716814f;
    QTest::newRow("-7") << -7.0 << -0.716814f;
    QTest::newRow("0") << 0.0 << 0.0f;
    // Ten turns are taken off: 63 - 62.831853 = 0.168147.
    QTest::newRow("63") << 63.0 << 0.168147f;
}

void ZvtTest::limitAngle()
{
    QFETCH(double, angle);
    QFETCH(float, expected);
    const float result = Zvt::limitAngleToPlusMinusPi(angle);
    QVERIFY2(std::abs(result - expected) < 1e-5f, qPrintable(QString::number(result, 'g', 9)));
}

void ZvtTest::limitAngleWrapsByWholeTurns_data()
{
    QTest::addColumn<double>("angle");
    for (const double angle : {62.8, 66.0, -66.0, 100.0, 1000.5, -123456.789, 1e10, -1e15}) {
        QTest::newRow(qPrintable(QString::number(angle, 'g', 12))) << angle;
    }
}

// Beyond twenty turns the angle is still wrapped by whole turns: the result lies in (-pi, pi] and differs
// from the input by a multiple of 2 pi.
void ZvtTest::limitAngleWrapsByWholeTurns()
{
    QFETCH(double, angle);
    const float result = Zvt::limitAngleToPlusMinusPi(angle);
    // The float nearest to pi is slightly larger than pi itself, so the bounds get a margin of
    // 1e-6 for rounding.
    QVERIFY(result > -static_cast<float>(M_PI) - 1e-6f);
    QVERIFY(result <= static_cast<float>(M_PI) + 1e-6f);
    const double reference = std::remainder(angle, 2 * M_PI);
    // Near the ends of the range, result and reference may be almost a full turn apart and still
    // be the same direction. Sine and cosine together compare the direction, where a plain
    // difference would fail.
    QVERIFY2(std::abs(std::sin(result) - std::sin(reference)) < 1e-5
                 && std::abs(std::cos(result) - std::cos(reference)) < 1e-5,
             qPrintable(QStringLiteral("%1 -> %2, expected %3").arg(angle).arg(result).arg(reference)));
}

void ZvtTest::crc32KnownValue()
{
    const quint8 abc[] = {'a', 'b', 'c'};
    QCOMPARE(Zvt::crc32(abc, 3, 0), 0xCA6598D0u);
    // With no bytes to process the start value comes back unchanged.
    QCOMPARE(Zvt::crc32(abc, 0, 0x12345678u), 0x12345678u);
}

// zlib applies the inversion before and after; the station's update applies none.
void ZvtTest::crc32AgainstZlib()
{
    QByteArray data(4096, Qt::Uninitialized);
    for (char &c : data) {
        c = static_cast<char>(QRandomGenerator::global()->generate());
    }
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    for (const quint32 start : {0u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        // The leading :: selects zlib's function. Inverting the start value and the result cancels
        // zlib's own inversions: start 0xFFFFFFFF is passed to zlib as 0, start 0 as 0xFFFFFFFF.
        const quint32 expected = ~static_cast<quint32>(::crc32(~start, bytes, static_cast<uInt>(data.size())));
        QCOMPARE(Zvt::crc32(bytes, static_cast<unsigned>(data.size()), start), expected);
    }
}

void ZvtTest::crc32SplitUpdates()
{
    const QByteArray data = QByteArrayLiteral("the quick brown fox jumps over the lazy dog");
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    const quint32 whole = Zvt::crc32(bytes, data.size(), 0);
    // Both ends are included: for the 43 characters, split 0 leaves the first part empty and split
    // 43 the second. The result of the first part is the start value of the second.
    for (unsigned split = 0; split <= static_cast<unsigned>(data.size()); ++split) {
        const quint32 first = Zvt::crc32(bytes, split, 0);
        QCOMPARE(Zvt::crc32(bytes + split, data.size() - split, first), whole);
    }
}

QTEST_GUILESS_MAIN(ZvtTest)
#include "ZvtTest.moc"
