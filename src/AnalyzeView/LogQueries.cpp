/*
 * Answers time look-ups on lists passed in by the caller and keeps no state. Points and events are
 * found by binary search, which relies on ascending times, while mode segments are scanned from
 * the front.
 */
#include "LogQueries.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <limits>

namespace LogQueries {

QList<QPointF>::const_iterator firstAtOrAfter(const QList<QPointF> &points, double time)
{
    return std::lower_bound(points.cbegin(), points.cend(), time,
                            [](const QPointF &point, double t) { return point.x() < t; });
}

double valueAt(const QList<QPointF> &points, double time)
{
    if (points.isEmpty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const auto it = firstAtOrAfter(points, time);
    // Times outside the series take the value at its nearer end: with points at 1 s and 2 s, 0 s
    // gives the first value and 5 s the last. Past both checks, the point before `it` exists.
    if (it == points.cbegin()) {
        return it->y();
    }
    if (it == points.cend()) {
        return points.constLast().y();
    }
    const auto before = it - 1;
    return (it->x() - time) < (time - before->x()) ? it->y() : before->y();
}

QString modeAt(const QVariantList &segments, double time)
{
    // Both ends are inclusive, so where one segment ends at 10 s and the next starts there, 10 s
    // belongs to the earlier one in the list.
    for (const QVariant &segment : segments) {
        const QVariantMap map = segment.toMap();
        if (map.value(QStringLiteral("start")).toDouble() <= time && map.value(QStringLiteral("end")).toDouble() >= time) {
            return map.value(QStringLiteral("mode")).toString();
        }
    }
    return {};
}

QVariantList eventsNear(const QVariantList &events, double time, double threshold)
{
    // The negated test also catches NaN, which a plain `threshold < 0` would let through.
    if (!(threshold >= 0)) {
        threshold = 0;
    }
    auto timeOf = [](const QVariant &event) { return event.toMap().value(QStringLiteral("time")).toDouble(); };
    const double from = time - threshold;
    const double to = time + threshold;
    // Finds the start of the window, after which the loop walks to its end: time 10 with threshold
    // 2 returns events from 8 to 12, both included.
    auto it = std::lower_bound(events.cbegin(), events.cend(), from,
                               [&](const QVariant &event, double t) { return timeOf(event) < t; });
    QVariantList list;
    for (; it != events.cend() && timeOf(*it) <= to; ++it) {
        list.append(*it);
    }
    return list;
}

QVariantList toVariantList(const QList<QPointF> &points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const QPointF &point : points) {
        list.append(QVariant::fromValue(point));
    }
    return list;
}

} // namespace LogQueries
