#include "LogSeriesPyramid.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

// The log viewer's chart thinning through the min/max pyramid against a plain walk over the points (each pixel
// column's first, smallest, largest and last point; the earliest of equal extremes; a NaN starting a column
// keeps its place): the same points for series with NaNs, ties, signed zeros, repeated and backward times.
class LogSeriesPyramidTest : public QObject
{
    Q_OBJECT

private slots:
    void sameAsWalk_data();
    void sameAsWalk();
    void emptyAnswers();
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The walk the pyramid replaces, as the chart's thinning is described.
QList<QPointF> walk(const QList<QPointF> &points, double minX, double maxX, int pixelWidth)
{
    QList<QPointF> out;
    if (points.isEmpty() || pixelWidth <= 0 || !(minX < maxX)) {
        return out;
    }
    const auto first = std::lower_bound(points.cbegin(), points.cend(), minX,
                                        [](const QPointF &p, double t) { return p.x() < t; });
    const auto end = std::upper_bound(first, points.cend(), maxX, [](double t, const QPointF &p) { return t < p.x(); });
    const qsizetype n = end - first;
    if (n <= 4 * qint64(pixelWidth)) {
        return QList<QPointF>(first, end);
    }
    auto columnOf = [&](const QPointF &p) {
        const double column = std::trunc((p.x() - minX) / (maxX - minX) * pixelWidth);
        if (!std::isfinite(column) || column < 0) {
            return 0;
        }
        return column > pixelWidth - 1 ? pixelWidth - 1 : int(column);
    };
    auto emitRun = [&](std::array<qsizetype, 4> run) {
        std::sort(run.begin(), run.end());
        for (size_t k = 0; k < run.size(); k++) {
            if (k == 0 || run[k] != run[k - 1]) {
                out.append(first[run[k]]);
            }
        }
    };
    int column = columnOf(first[0]);
    std::array<qsizetype, 4> run {0, 0, 0, 0};
    for (qsizetype i = 1; i < n; i++) {
        const int c = columnOf(first[i]);
        if (c != column) {
            emitRun(run);
            column = c;
            run = {i, i, i, i};
            continue;
        }
        if (first[i].y() < first[run[1]].y()) {
            run[1] = i;
        }
        if (first[i].y() > first[run[2]].y()) {
            run[2] = i;
        }
        run[3] = i;
    }
    emitRun(run);
    return out;
}

// The points' bits, so that NaNs and signed zeros compare too.
QByteArray bits(const QList<QPointF> &points)
{
    QByteArray out;
    for (const QPointF &p : points) {
        const double xy[2] = {p.x(), p.y()};
        out.append(reinterpret_cast<const char *>(xy), sizeof(xy));
    }
    return out;
}

QList<QPointF> toPoints(const QVariantList &list)
{
    QList<QPointF> out;
    for (const QVariant &v : list) {
        out.append(v.toPointF());
    }
    return out;
}

// A series of count points: times step by about `step` (repeats where it rounds to 0, backwards once when
// `backward`), values from a few levels (ties) with NaNs and signed zeros mixed in at the given rates.
QList<QPointF> series(quint32 seed, int count, double step, bool backward, int nanPercent)
{
    QRandomGenerator random(seed);
    QList<QPointF> points;
    double x = 10.0;
    for (int i = 0; i < count; i++) {
        x += std::round(random.bounded(2.0) * step * 4) / 4;
        if (backward && i == count / 2) {
            x -= 50 * step;
        }
        double y = double(random.bounded(-3, 4));
        const int kind = int(random.bounded(100));
        if (kind < nanPercent) {
            y = kNaN;
        } else if (kind < nanPercent + 5) {
            y = kind % 2 ? -0.0 : 0.0;
        } else if (kind < nanPercent + 30) {
            y += random.generateDouble();
        }
        points.append(QPointF(x, y));
    }
    return points;
}

} // namespace

void LogSeriesPyramidTest::sameAsWalk_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    struct Case
    {
        const char *name;
        quint32 seed;
        int count;
        double step;
        bool backward;
        int nanPercent;
    };
    const Case cases[] = {
        {"steady", 1, 20000, 1.0, false, 0},        {"ties and repeated times", 2, 20000, 0.2, false, 0},
        {"NaNs", 3, 20000, 1.0, false, 10},         {"mostly NaN", 4, 5000, 1.0, false, 90},
        {"time runs back", 5, 20000, 1.0, true, 5}, {"one block", 6, 16, 1.0, false, 10},
        {"few blocks", 7, 300, 0.5, false, 20},
    };
    for (const Case &c : cases) {
        QTest::newRow(c.name) << series(c.seed, c.count, c.step, c.backward, c.nanPercent);
    }
}

void LogSeriesPyramidTest::sameAsWalk()
{
    QFETCH(QList<QPointF>, points);
    const LogSeriesPyramid pyramid(points);
    double low = points.first().x();
    double high = points.first().x();
    for (const QPointF &p : points) {
        low = std::min(low, p.x());
        high = std::max(high, p.x());
    }
    const double span = high - low;
    // Whole series, windows that cut blocks anywhere, narrow ones, wider than the data, and many widths.
    const double windows[][2] = {{low, high},
                                 {low + span * 0.013, low + span * 0.71},
                                 {low + span * 0.5, low + span * 0.5004},
                                 {low - span, high + span},
                                 {points.at(points.size() / 3).x(), points.at(points.size() / 3).x() + span / 7}};
    for (const auto &window : windows) {
        for (const int width : {1, 3, 7, 64, 333, 1920}) {
            const QList<QPointF> expected = walk(points, window[0], window[1], width);
            const QList<QPointF> actual = toPoints(pyramid.thinned(window[0], window[1], width));
            QVERIFY2(bits(actual) == bits(expected),
                     qPrintable(QStringLiteral("window %1 .. %2 at %3 columns: %4 points, expected %5")
                                    .arg(window[0], 0, 'g', 17)
                                    .arg(window[1], 0, 'g', 17)
                                    .arg(width)
                                    .arg(actual.size())
                                    .arg(expected.size())));
        }
    }
}

void LogSeriesPyramidTest::emptyAnswers()
{
    const LogSeriesPyramid pyramid(series(9, 100, 1.0, false, 0));
    QVERIFY(pyramid.thinned(10, 10, 100).isEmpty());
    QVERIFY(pyramid.thinned(20, 10, 100).isEmpty());
    QVERIFY(pyramid.thinned(10, 50, 0).isEmpty());
    QVERIFY(pyramid.thinned(1e6, 2e6, 100).isEmpty());
    QVERIFY(LogSeriesPyramid({}).thinned(0, 1, 10).isEmpty());
    QCOMPARE(LogSeriesPyramid({{1.0, kNaN}}).thinned(0, 2, 1).size(), 1);
}

QTEST_GUILESS_MAIN(LogSeriesPyramidTest)
#include "LogSeriesPyramidTest.moc"
