#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>

#include <vector>

// A series' points with, level over level, the smallest and largest value of each block of points, so that a
// chart's thinning finds each pixel column's extremes without walking its points.
class LogSeriesPyramid
{
public:
    explicit LogSeriesPyramid(const QList<QPointF> &points);

    const QList<QPointF> &points() const { return _points; }

    /// At most four points per pixel column of [minX, maxX]: each column's first, smallest, largest and last
    /// point in time order (the earliest of equal extremes), all points when there are no more than four per
    /// column; empty for an empty window or no columns.
    QVariantList thinned(double minX, double maxX, int pixelWidth) const;

private:
    struct Extremes
    {
        qsizetype smallest = -1;
        qsizetype largest = -1;
    };
    // Extremes being gathered, with their values at hand; ties go to the earlier index in any order of taking.
    struct Gathered
    {
        Extremes at;
        double smallest = 0.0;
        double largest = 0.0;
        void take(qsizetype smallestAt, double smallestValue, qsizetype largestAt, double largestValue)
        {
            if (at.smallest < 0 || smallestValue < smallest || (smallestValue == smallest && smallestAt < at.smallest)) {
                at.smallest = smallestAt;
                smallest = smallestValue;
            }
            if (at.largest < 0 || largestValue > largest || (largestValue == largest && largestAt < at.largest)) {
                at.largest = largestAt;
                largest = largestValue;
            }
        }
    };

    /// The extremes of [from, to) over values that are numbers; -1 where all are NaN.
    Extremes _extremes(qsizetype from, qsizetype to) const;
    void _takeBlock(Gathered &into, const Extremes &block) const;
    /// The end of the run of points from start on that share its pixel column (columns grow with time).
    template<typename ColumnOf>
    qsizetype _runEnd(qsizetype start, qsizetype last, int column, double minX, double span, int pixelWidth,
                      const ColumnOf &columnOf) const;

    static constexpr qsizetype kBlock = 16;
    QList<QPointF> _points;
    bool _ordered = true; ///< every x finite and none below the one before
    // _levels[k]: per block of kBlock^(k+1) points, the index of its smallest and of its largest value.
    std::vector<std::vector<Extremes>> _levels;
};
