/*
 * Turns a polygon and the settings of one pass into entry and exit coordinates in flight order.
 * generatePass drives the rest: it projects the vertices to a plane, lays parallel lines over
 * them, clips these to the area, points them all one way and converts them back. The ordering
 * steps then follow in a fixed sequence, with lawnmower last because it depends on final
 * positions. The functions keep no state between calls, so a refly pass learns where the first
 * ended only through its parameters.
 */
#include "SurveyTransects.h"

#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <QtGui/QPolygonF>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(SurveyTransectsLog, "SurveyTransectsLog")

namespace SurveyTransects {

namespace {

constexpr double minimumSpacing = 0.5;
// Wider than the extent of an ordinary area, so the loop in generateLines makes one line, at the
// edge of the enlarged square. That line normally misses the polygon, and generatePass then uses
// its centred line.
constexpr double fallbackSpacing = 100000.0;
// Added once to the longer side, so the grid reaches 1000 m past that side at each end before it
// is turned.
constexpr double rectangleMargin = 2000.0;
// More lines than this make a plan that no vehicle's mission can hold, and would take all memory to build.
constexpr double maximumLines = 10000.0;

// Angles of two lines differ by more than this (degrees, shortest way round) when they point opposite ways.
constexpr double sameDirectionTolerance = 1.0;

QPointF rotatePoint(const QPointF &point, const QPointF &origin, double radians)
{
    const double dx = point.x() - origin.x();
    const double dy = point.y() - origin.y();
    return QPointF(origin.x() + dx * std::cos(radians) - dy * std::sin(radians),
                   origin.y() + dx * std::sin(radians) + dy * std::cos(radians));
}

double angleDifference(double a, double b)
{
    // Takes the shorter way round: 359.5 and 0.2 differ by 359.3, which becomes 0.7.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

void reverseEach(QList<QList<QGeoCoordinate>> &transects)
{
    for (QList<QGeoCoordinate> &transect : transects) {
        std::reverse(transect.begin(), transect.end());
    }
}

} // namespace

// Half a turn leaves a line where it is and swaps its ends. 135 becomes -45, and 45 for the refly
// pass. The refly result is not folded again, so 90 gives 180.
double foldedAngle(double gridAngle, bool refly)
{
    double angle = gridAngle;
    if (angle > 90) {
        angle -= 180;
    } else if (angle < -90) {
        angle += 180;
    }
    return refly ? angle + 90 : angle;
}

QList<QLineF> generateLines(const QList<QPointF> &closedPolygon, double angle, double spacing)
{
    const QRectF rect = QPolygonF(closedPolygon).boundingRect();
    const QPointF center = rect.center();
    const double extent = std::max(rect.width(), rect.height()) + rectangleMargin;
    // NaN needs its own test, since comparing it with the minimum is false.
    const double step = spacing < minimumSpacing || std::isnan(spacing) ? fallbackSpacing : spacing;
    // Compass angles grow clockwise while rotatePoint turns counter-clockwise, hence the minus. At
    // 90 degrees a line pointing north ends up pointing east.
    const double theta = -angle * M_PI / 180.0;

    QList<QLineF> lines;
    // Negated so that a NaN ratio is refused too. At a spacing of 0.5 m the limit is an extent of
    // 5000 m, meaning a longer side of 3000 m.
    if (!(extent / step <= maximumLines)) {
        qCWarning(SurveyTransectsLog) << "Survey area too large for its spacing:" << extent << "m at" << step << "m";
        return lines;
    }
    const double xEnd = center.x() + extent / 2;
    double x = center.x() - extent / 2;
    // The body runs before the test, so there is at least one line even when the step exceeds the
    // extent.
    do {
        const QPointF from(x, center.y() - extent / 2);
        const QPointF to(x, center.y() + extent / 2);
        lines.append(QLineF(rotatePoint(from, center, theta), rotatePoint(to, center, theta)));
        x += step;
    } while (x < xEnd);
    return lines;
}

QList<QLineF> clipLines(const QList<QPointF> &closedPolygon, const QList<QLineF> &lines)
{
    QList<QLineF> clipped;
    for (const QLineF &line : lines) {
        QList<QPointF> crossings;
        for (qsizetype k = 0; k + 1 < closedPolygon.count(); k++) {
            const QLineF edge(closedPolygon[k], closedPolygon[k + 1]);
            QPointF crossing;
            // A line through a vertex meets both edges there. Equal points are kept once, so
            // touching a corner does not count as two crossings.
            if (line.intersects(edge, &crossing) == QLineF::BoundedIntersection && !crossings.contains(crossing)) {
                crossings.append(crossing);
            }
        }
        if (crossings.count() < 2) {
            continue;
        }
        // Crossings come in edge order, not along the line, so all pairs are compared. On a
        // concave polygon with crossings at 0, 10, 30 and 40 m, the result runs from 0 to 40 and
        // spans the gap.
        QLineF best(crossings[0], crossings[1]);
        for (qsizetype i = 0; i < crossings.count(); i++) {
            for (qsizetype j = i + 1; j < crossings.count(); j++) {
                const QLineF candidate(crossings[i], crossings[j]);
                if (candidate.length() > best.length()) {
                    best = candidate;
                }
            }
        }
        clipped.append(best);
    }
    return clipped;
}

void adjustToEntryPoint(QList<QList<QGeoCoordinate>> &transects, int entryPoint)
{
    if (transects.isEmpty()) {
        return;
    }
    // With entry point 3, the transects A-B, C-D become B-A, D-C and then D-C, B-A, so the flight
    // starts at D.
    if (entryPoint == 2 || entryPoint == 3) {
        reverseEach(transects);
    }
    if (entryPoint == 1 || entryPoint == 3) {
        std::reverse(transects.begin(), transects.end());
    }
}

void orientTowards(QList<QList<QGeoCoordinate>> &transects, const QGeoCoordinate &reference)
{
    if (transects.isEmpty() || !reference.isValid()) {
        return;
    }
    // Indexes 0 and 1 are the ends of the first transect, 2 and 3 those of the last. So 2 or more
    // means reversing the order, and an odd index means reversing the points. Every transect must
    // have points.
    const QList<QGeoCoordinate> candidates{transects.first().first(), transects.first().last(),
                                           transects.last().first(), transects.last().last()};
    int nearest = 0;
    double nearestDistance = reference.distanceTo(candidates[0]);
    for (int i = 1; i < candidates.count(); i++) {
        const double distance = reference.distanceTo(candidates[i]);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest >= 2) {
        std::reverse(transects.begin(), transects.end());
    }
    if (nearest == 1 || nearest == 3) {
        reverseEach(transects);
    }
}

// Five transects are flown as 0, 2, 4, 3, 1: out over the even ones and back over the odd ones,
// which leaves wider turns between neighbours.
void alternateOrder(QList<QList<QGeoCoordinate>> &transects)
{
    QList<QList<QGeoCoordinate>> ordered;
    ordered.reserve(transects.count());
    for (qsizetype i = 0; i < transects.count(); i += 2) {
        ordered.append(transects[i]);
    }
    for (qsizetype i = transects.count() - 1; i >= 0; i--) {
        if (i % 2 == 1) {
            ordered.append(transects[i]);
        }
    }
    transects = ordered;
}

// Expects all transects to point the same way and to be in their final order. Reordering
// afterwards would break the back-and-forth pattern.
void lawnmower(QList<QList<QGeoCoordinate>> &transects)
{
    for (qsizetype i = 1; i < transects.count(); i += 2) {
        std::reverse(transects[i].begin(), transects[i].end());
    }
}

QList<QList<QGeoCoordinate>> generatePass(const QList<QGeoCoordinate> &polygon, const PassParams &params)
{
    QList<QList<QGeoCoordinate>> transects;
    if (polygon.count() < 3) {
        return transects;
    }

    const QGeoCoordinate origin = polygon.first();
    QList<QPointF> plane;
    for (const QGeoCoordinate &vertex : polygon) {
        double north = 0;
        double east = 0;
        double down = 0;
        ZvtGeo::convertGeoToNed(vertex, origin, north, east, down);
        plane.append(QPointF(east, north));
    }
    // The first vertex is the origin, so it is set to exactly zero. Repeating it at the end gives
    // clipLines the closing edge.
    plane[0] = QPointF(0, 0);
    plane.append(plane.first());

    const double angle = foldedAngle(params.gridAngle, params.refly);
    const QList<QLineF> lines = generateLines(plane, angle, params.spacing);
    if (lines.isEmpty()) {
        return transects;
    }
    QList<QLineF> clipped = clipLines(plane, lines);
    // A single clipped line is replaced as well, so a narrow area is flown through its middle and
    // not off to one side.
    if (clipped.count() < 2) {
        // Too few crossings: one line through the middle of the area instead.
        QLineF centered = lines.first();
        centered.translate(QPolygonF(plane).boundingRect().center() - centered.center());
        clipped = clipLines(plane, {centered});
    }
    if (clipped.isEmpty()) {
        qCDebug(SurveyTransectsLog) << "no line crosses the polygon";
        return transects;
    }

    // The direction of a clipped line follows the order in which edges were met, so neighbours can
    // point opposite ways. Each is turned to match the first, as the ordering steps below rely on
    // it.
    const double referenceAngle = clipped.first().angle();
    for (QLineF &line : clipped) {
        if (angleDifference(line.angle(), referenceAngle) > sameDirectionTolerance) {
            line = QLineF(line.p2(), line.p1());
        }
    }

    for (const QLineF &line : clipped) {
        QGeoCoordinate from;
        QGeoCoordinate to;
        // The plane has x east and y north, while the conversion takes north first, so y is passed
        // before x.
        ZvtGeo::convertNedToGeo(line.p1().y(), line.p1().x(), 0, origin, from);
        ZvtGeo::convertNedToGeo(line.p2().y(), line.p2().x(), 0, origin, to);
        transects.append({from, to});
    }

    adjustToEntryPoint(transects, params.entryPoint);
    // Runs after the entry point step, so for a refly pass with a valid previous end the nearest
    // corner decides the start.
    if (params.refly) {
        orientTowards(transects, params.previousEnd);
    }
    if (params.alternate) {
        alternateOrder(transects);
    }
    lawnmower(transects);
    return transects;
}

} // namespace SurveyTransects
