/*
 * Checks mapGpsToLocalPoint against the CartConvert program and against a few distances known
 * beforehand, then checks GeoCoordinateType, which offers the conversion as properties with change
 * signals. Points are grouped by reference so that one program run converts a whole group, and its
 * output lines are matched to the points by position. The result is x east, y north and z up in
 * metres, except that the converter puts the coordinate's own altitude in z. Missing altitudes and
 * invalid references must come out as NaN rather than as a plausible position.
 */
#include "GeoCoordinateType.h"
#include "Viewer3DUtils.h"
#include "ZvtTestSupport.h"

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// The scene's local frame: east, north and up metres from a reference, checked against GeographicLib's
// CartConvert, and the QML converter built on it.
class LocalFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesCartConvert();
    void fixedPoints_data();
    void fixedPoints();
    void notANumber_data();
    void notANumber();
    void converterWrites();
    void converterWithoutReference();
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case
{
    QGeoCoordinate reference;
    QGeoCoordinate point;
};

// References across the globe, each with points up to some tens of kilometres away and a few kilometres up.
QList<Case> cases()
{
    // Nine references with nine offsets each make 81 cases. Cases of one reference stay next to
    // each other, and matchesCartConvert relies on that to form its groups.
    const QList<QGeoCoordinate> references = {
        {0, 0, 0}, {47.3977, 8.5456, 488}, {-33.8688, 151.2093, 20}, {64.1466, -21.9426, 0},
        {-54.8019, -68.3030, 5}, {35.6762, 139.6503, 40}, {89.5, 45, 0}, {-0.5, 179.99, 0}, {19.4326, -99.1332, 2240},
    };
    const QList<QList<double>> offsets = {
        // degrees north, degrees east, metres above the reference
        {0, 0, 0}, {0.001, 0, 0}, {0, 0.001, 0}, {-0.002, 0.003, 15}, {0.01, -0.02, 120},
        {0.05, 0.05, -30}, {-0.2, 0.1, 2500}, {0.3, -0.3, 0}, {0.00001, -0.00002, 0.5},
    };
    QList<Case> result;
    for (const QGeoCoordinate &reference : references) {
        for (const QList<double> &offset : offsets) {
            double longitude = reference.longitude() + offset[1];
            // QGeoCoordinate turns invalid beyond 180 degrees, so points across the date line are
            // wrapped: 179.99 + 0.05 = 180.04 becomes -179.96. The western side needs no such
            // step, as no reference here lies near -180.
            if (longitude > 180) {
                longitude -= 360;
            }
            result.append({reference, QGeoCoordinate(reference.latitude() + offset[0], longitude,
                                                     reference.altitude() + offset[2])});
        }
    }
    return result;
}

} // namespace

void LocalFrameTest::matchesCartConvert()
{
    const QList<Case> table = cases();
    int checked = 0;
    // There is no increment here: i jumps to the end of the group at the bottom of the loop. The
    // inner loop accepts at least entry i itself, so the outer one moves on.
    for (int i = 0; i < table.size();) {
        // One CartConvert run per reference.
        const QGeoCoordinate reference = table[i].reference;
        QByteArray input;
        int end = i;
        while (end < table.size() && table[end].reference == reference) {
            const QGeoCoordinate &p = table[end].point;
            // Nine decimals of a degree are about 0.1 mm on the ground, so writing the numbers as
            // text adds no error that matters against the tolerance of 0.5 m.
            input += QByteArray::number(p.latitude(), 'f', 9) + ' ' + QByteArray::number(p.longitude(), 'f', 9) + ' '
                     + QByteArray::number(p.altitude(), 'f', 4) + '\n';
            end++;
        }
        QByteArray out;
        QByteArray err;
        // The option -l sets the origin of the local frame as latitude, longitude and height, and
        // -p the number of decimals printed. The points go in as one line each.
        const int code = ZvtTest::runProgram(QStringLiteral("CartConvert"),
                                             {QStringLiteral("-l"), QString::number(reference.latitude(), 'f', 9),
                                              QString::number(reference.longitude(), 'f', 9),
                                              QString::number(reference.altitude(), 'f', 4), QStringLiteral("-p"), QStringLiteral("4")},
                                             &out, &err, 60000, input);
        QVERIFY2(code == 0, err.constData());
        const QList<QByteArray> lines = out.trimmed().split('\n');
        // Lines are paired with points by position, so a missing or extra line would compare the
        // wrong ones.
        QCOMPARE(lines.size(), end - i);
        for (int k = i; k < end; k++) {
            const QList<QByteArray> fields = lines[k - i].simplified().split(' ');
            QCOMPARE(fields.size(), 3);
            const QVector3D local = mapGpsToLocalPoint(table[k].point, reference);
            const QString where = QStringLiteral("%1 from %2: got %3 %4 %5, CartConvert %6")
                                      .arg(table[k].point.toString(), reference.toString())
                                      .arg(local.x()).arg(local.y()).arg(local.z())
                                      .arg(QString::fromLatin1(lines[k - i]));
            // The farthest points are some 33 km out, where neighbouring float values are about 4
            // mm apart, so the float result fits well within 0.5 m.
            for (int axis = 0; axis < 3; axis++) {
                QVERIFY2(std::abs(local[axis] - fields[axis].toDouble()) <= 0.5, qPrintable(where));
            }
            checked++;
        }
        i = end;
    }
    // Guards against a table or grouping that skips cases, which would otherwise pass unnoticed.
    QCOMPARE(checked, 81);
}

void LocalFrameTest::fixedPoints_data()
{
    QTest::addColumn<QGeoCoordinate>("reference");
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::addColumn<QVector3D>("expected");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("the reference itself") << QGeoCoordinate(47.3977, 8.5456, 488) << QGeoCoordinate(47.3977, 8.5456, 488)
                                          << QVector3D(0, 0, 0) << 0.5;
    // The two equator rows differ because the earth is flattened: 0.001 degrees is 110.57 m north
    // but 111.32 m east. A sphere of 6371 km radius would give 111.19 m both ways and miss this
    // row by 0.59 m, more than the tolerance.
    QTest::newRow("0.001 deg north on the equator") << QGeoCoordinate(0, 0, 0) << QGeoCoordinate(0.001, 0, 0)
                                                    << QVector3D(0, 110.6f, 0) << 0.5;
    QTest::newRow("0.001 deg east on the equator") << QGeoCoordinate(0, 0, 0) << QGeoCoordinate(0, 0.001, 0)
                                                   << QVector3D(111.3f, 0, 0) << 0.5;
    QTest::newRow("100 m straight up") << QGeoCoordinate(-33.8688, 151.2093, 20) << QGeoCoordinate(-33.8688, 151.2093, 120)
                                       << QVector3D(0, 0, 100) << 0.5;
}

void LocalFrameTest::fixedPoints()
{
    QFETCH(QGeoCoordinate, reference);
    QFETCH(QGeoCoordinate, point);
    QFETCH(QVector3D, expected);
    QFETCH(double, tolerance);

    const QVector3D local = mapGpsToLocalPoint(point, reference);
    for (int axis = 0; axis < 3; axis++) {
        QVERIFY2(std::abs(local[axis] - expected[axis]) <= tolerance,
                 qPrintable(QStringLiteral("axis %1: %2").arg(axis).arg(local[axis])));
    }
}

void LocalFrameTest::notANumber_data()
{
    QTest::addColumn<QGeoCoordinate>("reference");
    QTest::addColumn<QGeoCoordinate>("point");

    // A QGeoCoordinate made from two numbers has NaN as its altitude, which is not the same as
    // altitude 0.
    QTest::newRow("point without altitude") << QGeoCoordinate(47, 8, 0) << QGeoCoordinate(47.001, 8.001);
    QTest::newRow("reference without altitude") << QGeoCoordinate(47, 8) << QGeoCoordinate(47.001, 8.001, 0);
    QTest::newRow("NaN altitude") << QGeoCoordinate(0, 0, 0) << QGeoCoordinate(0.001, 0, kNaN);
    QTest::newRow("invalid reference") << QGeoCoordinate() << QGeoCoordinate(47.001, 8.001, 0);
}

void LocalFrameTest::notANumber()
{
    QFETCH(QGeoCoordinate, reference);
    QFETCH(QGeoCoordinate, point);

    const QVector3D local = mapGpsToLocalPoint(point, reference);
    // East and north must be NaN as well, even where just an altitude is missing. The check uses
    // isnan because NaN doesn't compare equal to itself.
    QVERIFY(std::isnan(local.x()));
    QVERIFY(std::isnan(local.y()));
    QVERIFY(std::isnan(local.z()));
}

void LocalFrameTest::converterWrites()
{
    GeoCoordinateType converter;
    QSignalSpy localSpy(&converter, &GeoCoordinateType::localCoordinateChanged);
    QSignalSpy coordinateSpy(&converter, &GeoCoordinateType::coordinateChanged);
    QSignalSpy refSpy(&converter, &GeoCoordinateType::gpsRefChanged);
    QCOMPARE(converter.localCoordinate(), QVector3D(0, 0, 0));

    // The local value is recomputed before the property's own signal.
    QList<QVector3D> seenAtCoordinateSignal;
    // The slot runs inside the emit, as sender and receiver share a thread, so it records what a
    // listener would read at that moment.
    connect(&converter, &GeoCoordinateType::coordinateChanged, this,
            [&]() { seenAtCoordinateSignal.append(converter.localCoordinate()); });

    converter.setGpsRef(QGeoCoordinate(0, 0, 0));
    QCOMPARE(refSpy.count(), 1);
    // Setting an equal reference must not signal again, so the count stays at 1.
    converter.setGpsRef(QGeoCoordinate(0, 0, 0));
    QCOMPARE(refSpy.count(), 1);

    // The altitude tells the two meanings of z apart. At 110.6 m from the reference the ground has
    // curved away by about 1 mm, so the local up value would be 57.499, and QCOMPARE on floats
    // near 57.5 allows only about 0.6 mm.
    const QGeoCoordinate point(0.001, 0, 57.5);
    converter.setCoordinate(point);
    QCOMPARE(coordinateSpy.count(), 1);
    // The number of local signals for one write is left open; it is kept to show that the repeated
    // write below adds none.
    const int localAfterFirst = localSpy.count();
    QVERIFY(localAfterFirst >= 1);
    const QVector3D local = converter.localCoordinate();
    QVERIFY(std::abs(local.x()) <= 0.5);
    QVERIFY(std::abs(local.y() - 110.6f) <= 0.5);
    // z is the altitude of the coordinate, not the local up value.
    QCOMPARE(local.z(), 57.5f);
    // Had the slot not run, value(0) would be a zero vector and differ from local in y and z.
    QCOMPARE(seenAtCoordinateSignal.value(0), local);

    // The same coordinate again: nothing at all.
    converter.setCoordinate(point);
    QCOMPARE(coordinateSpy.count(), 1);
    QCOMPARE(localSpy.count(), localAfterFirst);
    QCOMPARE(converter.localCoordinate(), local);

    // A new reference moves the point.
    converter.setGpsRef(QGeoCoordinate(0.001, 0, 0));
    // The reference now has the point's latitude, so y falls to about 0 without another
    // setCoordinate, while z keeps the altitude.
    QCOMPARE(refSpy.count(), 2);
    QVERIFY(std::abs(converter.localCoordinate().y()) <= 0.5);
    QCOMPARE(converter.localCoordinate().z(), 57.5f);
}

void LocalFrameTest::converterWithoutReference()
{
    GeoCoordinateType converter;
    converter.setCoordinate(QGeoCoordinate(47.001, 8.001, 12));
    // With no reference set, x and y are NaN, but z is still usable because it comes straight from
    // the coordinate.
    QVERIFY(std::isnan(converter.localCoordinate().x()));
    QVERIFY(std::isnan(converter.localCoordinate().y()));
    QCOMPARE(converter.localCoordinate().z(), 12.0f);
}

QTEST_GUILESS_MAIN(LocalFrameTest)
#include "LocalFrameTest.moc"
