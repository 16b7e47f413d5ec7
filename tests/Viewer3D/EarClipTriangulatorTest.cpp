/*
 * Compares the triangles from EarClipTriangulator with the areas a Node script reports for the
 * same polygons, then feeds it broken input. One table of shapes goes to the script as a single
 * JSON request and is walked again in the same order, so output line k belongs to shape k. Both
 * tests read the returned indices as positions in the outer ring followed by the holes, repeated
 * closing points included. Broken input has no reference area, so there only the triangle count
 * and the index range are bounded.
 */
#include "EarClipTriangulator.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>

// The ear-clipping triangulator against npm's earcut: the same area for the same polygons, every triangle
// counter-clockwise and inside the outline and out of the holes.
class EarClipTriangulatorTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesEarcut();
    void degenerateInput_data();
    void degenerateInput();
};

namespace {

using Ring = QList<QVector2D>;

struct Shape
{
    QString name;
    Ring outer;
    QList<Ring> holes;
};

// Runs counter-clockwise from (x0, y0) with y pointing up. The clockwise form is the same list
// reversed, so it starts at (x0, y1).
Ring box(float x0, float y0, float x1, float y1, bool clockwise = false)
{
    Ring ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// The last point is one step short of a full turn, so the ring is left open. The phase, in
// radians, turns the hole of the "ring" shape so that its corners don't line up with those of the
// outline.
Ring circle(float cx, float cy, float radius, int points, float phase = 0)
{
    Ring ring;
    for (int i = 0; i < points; i++) {
        const double angle = phase + 2 * M_PI * i / points;
        ring.append(QVector2D(cx + radius * float(std::cos(angle)), cy + radius * float(std::sin(angle))));
    }
    return ring;
}

QList<Shape> shapes()
{
    QList<Shape> list;
    // Five points, the last equal to the first. The repeat keeps its place in the numbering, so
    // the points of a hole after it start at index 5.
    Ring closed = box(0, 0, 10, 10);
    closed.append(closed.first());
    list.append({QStringLiteral("closed square"), closed, {}});
    list.append({QStringLiteral("L shape"), {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 15}, {0, 15}}, {}});
    Ring comb{{0, 0}, {40, 0}, {40, 10}};
    // A pass cuts one notch, 2 wide and 7 deep, into the top edge, from right to left to keep the
    // outline counter-clockwise. Tooth 9 gives (39, 10), (39, 3), (37, 3), (37, 10). Ten notches
    // leave an area of 400 - 140 = 260.
    for (int tooth = 9; tooth >= 0; tooth--) {
        comb << QVector2D(tooth * 4 + 3, 10) << QVector2D(tooth * 4 + 3, 3) << QVector2D(tooth * 4 + 1, 3) << QVector2D(tooth * 4 + 1, 10);
    }
    comb << QVector2D(0, 10);
    list.append({QStringLiteral("comb"), comb, {}});
    Ring star;
    for (int i = 0; i < 16; i++) {
        const double angle = 2 * M_PI * i / 16;
        const float radius = i % 2 ? 4 : 10;
        star.append(QVector2D(radius * float(std::cos(angle)), radius * float(std::sin(angle))));
    }
    list.append({QStringLiteral("star"), star, {}});
    list.append({QStringLiteral("collinear edge points"), {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}, {}});
    list.append({QStringLiteral("courtyard"), box(0, 0, 10, 10), {box(3, 3, 6, 6)}});
    list.append({QStringLiteral("courtyard, clockwise outline"), box(0, 0, 10, 10, true), {box(3, 3, 6, 6)}});
    Ring closedCourt = box(2, 2, 8, 8, true);
    closedCourt.append(closedCourt.first());
    list.append({QStringLiteral("closed rings"), closed, {closedCourt}});
    list.append({QStringLiteral("two courtyards"), box(0, 0, 30, 10), {box(2, 2, 8, 8), box(20, 3, 27, 7)}});
    list.append({QStringLiteral("courtyards side by side"), box(0, 0, 30, 30),
                 {box(5, 5, 10, 25), box(12, 5, 17, 25), box(19, 5, 24, 25)}});
    list.append({QStringLiteral("ring"), circle(0, 0, 50, 64), {circle(0, 0, 30, 48, 0.1f)}});
    list.append({QStringLiteral("hole in a concave outline"), {{0, 0}, {30, 0}, {30, 30}, {15, 10}, {0, 30}}, {box(5, 2, 25, 6)}});
    // A building in local metres: a rotated block with a courtyard, coordinates as a map gives them.
    Ring block;
    // The yard gets the same turn of 0.4 radians and the same shift as the block, so it stays
    // inside, and no edge is parallel to an axis.
    Ring yard;
    const float c = std::cos(0.4f);
    const float s = std::sin(0.4f);
    for (const QVector2D &p : box(-31.5f, -18.25f, 42.75f, 27.5f)) {
        block.append(QVector2D(118.3f + p.x() * c - p.y() * s, -240.7f + p.x() * s + p.y() * c));
    }
    for (const QVector2D &p : box(-12, -6.5f, 20.25f, 11)) {
        yard.append(QVector2D(118.3f + p.x() * c - p.y() * s, -240.7f + p.x() * s + p.y() * c));
    }
    list.append({QStringLiteral("rotated block with a courtyard"), block, {yard}});

    // Random star-shaped outlines around a random star-shaped hole, the same on every run.
    QRandomGenerator random(4242);
    for (int k = 0; k < 25; k++) {
        const int points = 5 + int(random.bounded(60));
        Ring outer;
        Ring hole;
        for (int i = 0; i < points; i++) {
            // The jitter is less than 0.8 of a step, so neighbours stay more than 0.2 of a step
            // apart and the angles keep rising. With 5 points a step is 72 degrees and the
            // smallest gap 14.4.
            const double angle = 2 * M_PI * (i + random.bounded(0.8)) / points;
            const double radius = 60 + random.bounded(40.0);
            outer.append(QVector2D(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
        }
        const int holePoints = 3 + int(random.bounded(20));
        for (int i = 0; i < holePoints; i++) {
            const double angle = 2 * M_PI * (i + random.bounded(0.8)) / holePoints;
            const double radius = 10 + random.bounded(40.0);
            hole.append(QVector2D(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
        }
        // Shapes with k divisible by 3 go without a hole. Its points are drawn from the generator
        // anyway, so this choice doesn't change the shapes that follow.
        list.append({QStringLiteral("random %1").arg(k), outer, k % 3 ? QList<Ring>{hole} : QList<Ring>{}});
    }
    return list;
}

QJsonArray ringJson(const Ring &ring)
{
    QJsonArray array;
    for (const QVector2D &p : ring) {
        array.append(QJsonArray{double(p.x()), double(p.y())});
    }
    return array;
}

// Returns twice the area: (0, 0), (1, 0), (0, 1) gives 1. The sign is positive for
// counter-clockwise order, and zero means three points on a line.
double signedArea(const QVector2D &a, const QVector2D &b, const QVector2D &c)
{
    return (double(b.x()) - a.x()) * (double(c.y()) - a.y()) - (double(b.y()) - a.y()) * (double(c.x()) - a.x());
}

// Even-odd rule: a ray from p towards larger x flips the result at each edge it crosses. The
// direction of the ring doesn't matter, and an empty ring gives false.
bool insideRing(const Ring &ring, const QVector2D &p)
{
    bool inside = false;
    for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const QVector2D &a = ring[i];
        const QVector2D &b = ring[j];
        // One end must be above p and the other not, so a corner at the height of p isn't counted
        // twice where the outline passes through it. Horizontal edges and the zero-length edge of
        // a closed ring drop out here, which keeps the divisor below from being zero.
        if ((a.y() > p.y()) != (b.y() > p.y())
            && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace

void EarClipTriangulatorTest::matchesEarcut()
{
    const QList<Shape> table = shapes();
    QJsonArray request;
    for (const Shape &shape : table) {
        QJsonArray rings{ringJson(shape.outer)};
        for (const Ring &hole : shape.holes) {
            rings.append(ringJson(hole));
        }
        request.append(rings);
    }
    QByteArray out;
    QByteArray err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("earcut-area.mjs"), {}, &out, &err, 60000,
                              QJsonDocument(request).toJson(QJsonDocument::Compact)), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), table.size());

    for (int k = 0; k < table.size(); k++) {
        const Shape &shape = table[k];
        Ring vertices = shape.outer;
        for (const Ring &hole : shape.holes) {
            vertices += hole;
        }
        const QList<quint32> indices = EarClipTriangulator::triangulate(shape.outer, shape.holes);
        QVERIFY2(indices.size() % 3 == 0, qPrintable(shape.name));
        double area = 0;
        for (qsizetype i = 0; i < indices.size(); i += 3) {
            QVERIFY2(indices[i] < vertices.size() && indices[i + 1] < vertices.size() && indices[i + 2] < vertices.size(),
                     qPrintable(shape.name));
            const QVector2D &a = vertices[indices[i]];
            const QVector2D &b = vertices[indices[i + 1]];
            const QVector2D &c = vertices[indices[i + 2]];
            const double twice = signedArea(a, b, c);
            // Strictly greater than zero, so a flat triangle on collinear or repeated points fails
            // too.
            QVERIFY2(twice > 0, qPrintable(QStringLiteral("%1: triangle %2 is not counter-clockwise").arg(shape.name).arg(i / 3)));
            area += twice / 2;
            // A triangle can have its centre inside and still reach across an edge, which is why
            // the summed area is compared as well.
            const QVector2D centroid = (a + b + c) / 3;
            QVERIFY2(insideRing(shape.outer, centroid), qPrintable(QStringLiteral("%1: triangle %2 outside").arg(shape.name).arg(i / 3)));
            for (const Ring &hole : shape.holes) {
                QVERIFY2(!insideRing(hole, centroid), qPrintable(QStringLiteral("%1: triangle %2 in a hole").arg(shape.name).arg(i / 3)));
            }
        }
        // The second field of the line is the area. A missing or unreadable one becomes 0 and
        // fails the next check.
        const double earcutArea = lines[k].split(' ').value(1).toDouble();
        QVERIFY2(earcutArea > 0, qPrintable(shape.name));
        // The tolerance is relative: the comb, with an area of 260, may differ by 0.026.
        QVERIFY2(std::abs(area - earcutArea) <= 1e-4 * earcutArea,
                 qPrintable(QStringLiteral("%1: area %2, earcut %3").arg(shape.name).arg(area, 0, 'f', 6).arg(earcutArea, 0, 'f', 6)));
    }
}

void EarClipTriangulatorTest::degenerateInput_data()
{
    QTest::addColumn<Ring>("outer");
    QTest::addColumn<QList<Ring>>("holes");
    // A ceiling, not an expected count; 0 demands an empty result. For the hole outside the
    // outline, 4 + 4 corners and 2 repeated for a bridge make 10 points, and so at most 10 - 2 = 8
    // triangles.
    QTest::addColumn<int>("maxTriangles");

    QTest::newRow("empty") << Ring{} << QList<Ring>{} << 0;
    QTest::newRow("two points") << Ring{{0, 0}, {1, 1}} << QList<Ring>{} << 0;
    QTest::newRow("closed triangle of two points") << Ring{{0, 0}, {1, 1}, {0, 0}} << QList<Ring>{} << 0;
    QTest::newRow("all on a line") << Ring{{0, 0}, {1, 1}, {2, 2}, {3, 3}} << QList<Ring>{} << 0;
    QTest::newRow("one point repeated") << Ring{{5, 5}, {5, 5}, {5, 5}, {5, 5}} << QList<Ring>{} << 0;
    QTest::newRow("bow tie") << Ring{{0, 0}, {10, 10}, {10, 0}, {0, 10}} << QList<Ring>{} << 2;
    QTest::newRow("hole outside the outline") << box(0, 0, 10, 10) << QList<Ring>{box(20, 20, 30, 30)} << 8;
    QTest::newRow("hole crossing the outline") << box(0, 0, 10, 10) << QList<Ring>{box(5, 5, 15, 15)} << 10;
    QTest::newRow("degenerate hole") << box(0, 0, 10, 10) << QList<Ring>{Ring{{2, 2}, {3, 3}}} << 2;
    QTest::newRow("self-crossing outline") << Ring{{0, 0}, {10, 0}, {0, 5}, {10, 10}, {0, 10}, {10, 5}} << QList<Ring>{} << 4;
}

void EarClipTriangulatorTest::degenerateInput()
{
    QFETCH(Ring, outer);
    QFETCH(QList<Ring>, holes);
    QFETCH(int, maxTriangles);

    qsizetype count = outer.size();
    for (const Ring &hole : holes) {
        count += hole.size();
    }
    const QList<quint32> indices = EarClipTriangulator::triangulate(outer, holes);
    QVERIFY(indices.size() % 3 == 0);
    QVERIFY(indices.size() / 3 <= maxTriangles);
    for (const quint32 index : indices) {
        QVERIFY(index < count);
    }
}

QTEST_GUILESS_MAIN(EarClipTriangulatorTest)
#include "EarClipTriangulatorTest.moc"
