/*
 * Thins a series for a chart while keeping the peaks that plain skipping would lose. The
 * constructor builds levels of blocks, each block holding the indexes of its smallest and largest
 * value. thinned cuts out the time window and splits it into pixel columns. For ordered times,
 * _runEnd finds where a column's points stop and _extremes reads their extremes from the levels;
 * otherwise the points are walked one by one. Both ways end in emitRun, which puts out up to four
 * points for a run.
 */
#include "LogSeriesPyramid.h"

#include "LogQueries.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A column's points in time order, each index once.
template<typename Emit>
void emitRun(std::array<qsizetype, 4> run, const Emit &emitIndex)
{
    // The same index may fill several roles: {5, 9, 5, 12} is a run whose first point is also its
    // largest, and it yields 5, 9, 12.
    std::sort(run.begin(), run.end());
    for (size_t k = 0; k < run.size(); k++) {
        if (k == 0 || run[k] != run[k - 1]) {
            emitIndex(run[k]);
        }
    }
}

} // namespace

LogSeriesPyramid::LogSeriesPyramid(const QList<QPointF> &points)
    : _points(points)
{
    const qsizetype n = _points.size();
    const QPointF *data = _points.constData();
    for (qsizetype i = 0; i < n; i++) {
        // Equal neighbouring times still count as ordered. A non-finite or falling time does not,
        // because the search in _runEnd needs times that rise or stay level.
        if (!std::isfinite(data[i].x()) || (i > 0 && data[i].x() < data[i - 1].x())) {
            _ordered = false;
            break;
        }
    }
    if (n <= 1) {
        return;
    }
    // Level 0 from the points, each further level from the one below, until one block holds everything.
    std::vector<Extremes> level(size_t((n + kBlock - 1) / kBlock));
    for (size_t block = 0; block < level.size(); block++) {
        Gathered gathered;
        const qsizetype end = std::min<qsizetype>(n, qsizetype(block + 1) * kBlock);
        for (qsizetype i = qsizetype(block) * kBlock; i < end; i++) {
            const double y = data[i].y();
            // NaN values stay out of the extremes, so a gap in the data cannot hide a real peak in
            // its block.
            if (!std::isnan(y)) {
                gathered.take(i, y, i, y);
            }
        }
        level[block] = gathered.at;
    }
    _levels.push_back(std::move(level));
    while (_levels.back().size() > 1) {
        const std::vector<Extremes> &below = _levels.back();
        std::vector<Extremes> above((below.size() + size_t(kBlock) - 1) / size_t(kBlock));
        for (size_t block = 0; block < above.size(); block++) {
            Gathered gathered;
            const size_t end = std::min(below.size(), (block + 1) * size_t(kBlock));
            for (size_t unit = block * size_t(kBlock); unit < end; unit++) {
                _takeBlock(gathered, below[unit]);
            }
            above[block] = gathered.at;
        }
        // Added once `above` is complete: push_back may move the levels in memory, which would
        // leave `below` dangling.
        _levels.push_back(std::move(above));
    }
}

void LogSeriesPyramid::_takeBlock(Gathered &into, const Extremes &block) const
{
    // A negative index marks a block that has no value to offer. Blocks store indexes, so the
    // values themselves are read back from the points.
    if (block.smallest >= 0) {
        const QPointF *data = _points.constData();
        into.take(block.smallest, data[block.smallest].y(), block.largest, data[block.largest].y());
    }
}

// Covers the half-open range from `from` up to but not including `to`. If kBlock were 10, the
// range 7 to 35 would take points 7 to 9 and 30 to 34 singly, and points 10 to 29 as blocks 1 and
// 2 of level 0.
LogSeriesPyramid::Extremes LogSeriesPyramid::_extremes(qsizetype from, qsizetype to) const
{
    Gathered found;
    const QPointF *data = _points.constData();
    auto takePoints = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; i++) {
            const double y = data[i].y();
            if (!std::isnan(y)) {
                found.take(qsizetype(i), y, qsizetype(i), y);
            }
        }
    };
    constexpr size_t kUnit = size_t(kBlock);
    size_t low = size_t(from);
    size_t high = size_t(to);
    // The ragged ends point by point, the whole blocks between them a level up, and so on.
    const size_t lowBlock = std::min(high, (low + kUnit - 1) / kUnit * kUnit);
    // The max matters when the range lies inside one block. With blocks of 10 and the range 3 to
    // 8, lowBlock is 8 and the rounded-down end is 0; without the max, the second call would start
    // at 0 and take points outside the range.
    const size_t highBlock = std::max(lowBlock, high / kUnit * kUnit);
    takePoints(low, lowBlock);
    takePoints(highBlock, high);
    low = lowBlock / kUnit;
    high = highBlock / kUnit;
    for (size_t level = 0; low < high && level < _levels.size(); level++) {
        const Extremes *blocks = _levels[level].data();
        // Nothing lies above the top level, so whatever is left is taken there instead of being
        // passed up.
        const bool top = level + 1 == _levels.size();
        const size_t lowUp = top ? high : std::min(high, (low + kUnit - 1) / kUnit * kUnit);
        const size_t highUp = top ? high : std::max(lowUp, high / kUnit * kUnit);
        for (size_t unit = low; unit < lowUp; unit++) {
            _takeBlock(found, blocks[unit]);
        }
        for (size_t unit = highUp; unit < high; unit++) {
            _takeBlock(found, blocks[unit]);
        }
        low = lowUp / kUnit;
        high = highUp / kUnit;
    }
    return found.at;
}

// Returns the index one past the column's run. It needs start < last, since the pace divides by
// their difference, and the result is at least start + 1, so the caller's loop always moves on.
template<typename ColumnOf>
qsizetype LogSeriesPyramid::_runEnd(qsizetype start, qsizetype last, int column, double minX, double span,
                                    int pixelWidth, const ColumnOf &columnOf) const
{
    // Near the column's right edge by time: a guess from the run's pace so far, widened until it brackets the
    // edge and then halved, so the search stays among nearby points; then exact by the column of each point.
    const QPointF *data = _points.constData();
    // With minX 0, span 10 and 5 pixels, column 1 ends at 4.0.
    const double edge = minX + span * (double(column) + 1.0) / pixelWidth;
    auto before = [&](qsizetype i) { return data[i].x() < edge; };
    const double pace = (data[last - 1].x() - data[start].x()) / double(last - start);
    qsizetype guess = start + 1;
    // A run of equal times has pace 0 and keeps the guess at start + 1. Otherwise, a pace of 0.5 s
    // and an edge 2 s away give start + 5. The min bounds the quotient before it is converted to
    // an integer.
    if (pace > 0 && std::isfinite(pace)) {
        guess = start + 1 + qsizetype(std::min((edge - data[start].x()) / pace, double(last - start)));
    }
    guess = std::clamp<qsizetype>(guess, start + 1, last);
    qsizetype low = guess;
    qsizetype high = guess;
    // The guess lies beyond the edge, so the search steps back by 1, 2, 4 and so on; the other
    // branch steps forward in the same way.
    if (guess > start + 1 && !before(guess - 1)) {
        high = low = guess - 1;
        for (qsizetype step = 1; low > start + 1 && !before(low - 1); step *= 2) {
            high = low - 1;
            low = std::max(start + 1, low - step);
        }
    } else {
        for (qsizetype step = 1; high < last && before(high); step *= 2) {
            low = high + 1;
            high = std::min(last, high + step);
        }
    }
    // Now every point below low is before the edge and none from high on.
    const qsizetype end = std::lower_bound(data + low, data + high, edge,
                                           [](const QPointF &point, double t) { return point.x() < t; })
                          - data;
    qsizetype runEnd = end;
    // edge and columnOf round differently, so a point close to the edge may fall on either side.
    // columnOf has the last word, which keeps the runs in step with the columns thinned computes.
    while (runEnd > start + 1 && columnOf(runEnd - 1) != column) {
        runEnd--;
    }
    // This also picks up points exactly at maxX: they are not before the last column's edge, yet
    // columnOf puts them in that column.
    while (runEnd < last && columnOf(runEnd) == column) {
        runEnd++;
    }
    return runEnd;
}

QVariantList LogSeriesPyramid::thinned(double minX, double maxX, int pixelWidth) const
{
    QVariantList list;
    // The negated comparison also turns away a NaN bound, not just an empty or reversed window.
    if (_points.isEmpty() || pixelWidth <= 0 || !(minX < maxX)) {
        return list;
    }
    const auto begin = LogQueries::firstAtOrAfter(_points, minX);
    // Searching from begin keeps end at or after it even if times run backwards, so n cannot be
    // negative. Points exactly at maxX are included.
    const auto end = std::upper_bound(begin, _points.cend(), maxX,
                                      [](double t, const QPointF &point) { return t < point.x(); });
    const qsizetype first = begin - _points.cbegin();
    const qsizetype n = end - begin;
    // Computed in 64 bits because four times a large width could overflow an int. A window with no
    // more points than this is returned whole, as thinning could not promise fewer.
    const qint64 limit = 4 * qint64(pixelWidth);
    if (n <= limit) {
        list.reserve(n);
        for (auto it = begin; it != end; ++it) {
            list.append(QVariant(*it));
        }
        return list;
    }
    list.reserve(qsizetype(std::min<qint64>(limit, n)));
    const double span = maxX - minX;
    auto columnOf = [&](qsizetype i) {
        // With a window of 0 to 10 and 5 pixels, 3.9 gives 1.95 and so column 1, while 10 gives 5
        // and is held to column 4. The range is checked before the conversion to int, which is
        // undefined for values that do not fit.
        const double column = std::trunc((_points[i].x() - minX) / span * pixelWidth);
        if (!std::isfinite(column) || column < 0) {
            return 0;
        }
        return column > pixelWidth - 1 ? pixelWidth - 1 : int(column);
    };
    auto emitIndex = [&](qsizetype i) { list.append(QVariant(_points[i])); };
    const qsizetype last = first + n;
    // Infinite bounds take the walk below, since no finite column edge can be worked out from
    // them.
    if (_ordered && std::isfinite(minX) && std::isfinite(maxX)) {
        // Columns grow with time: each one's points are one run, found by binary search.
        for (qsizetype start = first; start < last;) {
            const int column = columnOf(start);
            const qsizetype low = _runEnd(start, last, column, minX, span, pixelWidth, columnOf);
            // A NaN at the run's start keeps its place as both extremes, as a walk from it would.
            Extremes extremes {start, start};
            if (!std::isnan(_points[start].y())) {
                extremes = _extremes(start, low);
            }
            emitRun({start, extremes.smallest, extremes.largest, low - 1}, emitIndex);
            start = low;
        }
        return list;
    }
    // Time that runs backwards: a walk over the points, a run ending wherever the column changes.
    int column = columnOf(first);
    std::array<qsizetype, 4> run {first, first, first, first}; // first, smallest, largest, last
    for (qsizetype i = first + 1; i < last; i++) {
        const int c = columnOf(i);
        if (c != column) {
            emitRun(run, emitIndex);
            column = c;
            run = {i, i, i, i};
            continue;
        }
        // Strict comparisons keep the earliest of equal values: 3, 1, 1, 5 at indexes 0 to 3 end
        // as {0, 1, 3, 3}, and points 0, 1 and 3 are emitted. A comparison with NaN is false, so a
        // later NaN replaces neither extreme.
        if (_points[i].y() < _points[run[1]].y()) {
            run[1] = i;
        }
        if (_points[i].y() > _points[run[2]].y()) {
            run[2] = i;
        }
        run[3] = i;
    }
    // No column change follows the final run, so it is emitted here.
    emitRun(run, emitIndex);
    return list;
}
