#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantList>

// Look-ups over a parsed log's series, mode segments and events, shared by the log parser elements. Lists are
// taken as ascending in time; a list that is not still gives an answer from inside it.
namespace LogQueries {

/// The first point with x not less than the time.
QList<QPointF>::const_iterator firstAtOrAfter(const QList<QPointF> &points, double time);
/// The nearer of the points around the time (the earlier on a tie); NaN for no points.
double valueAt(const QList<QPointF> &points, double time);
/// The first segment with start <= time <= end; empty when none.
QString modeAt(const QVariantList &segments, double time);
/// The events within the threshold (a negative or NaN one counts as 0) of the time, in list order.
QVariantList eventsNear(const QVariantList &events, double time, double threshold);
QVariantList toVariantList(const QList<QPointF> &points);

} // namespace LogQueries
