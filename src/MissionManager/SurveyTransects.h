#pragma once

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtPositioning/QGeoCoordinate>

// The plane geometry of the survey grid: parallel lines over a polygon, clipped to it and ordered for flight.
// Works in the tangent plane around the polygon's first vertex (x east, y north, metres).
namespace SurveyTransects {

/// Inputs of one generation pass.
struct PassParams
{
    double gridAngle = 0;      ///< compass direction of the lines, degrees
    double spacing = 0;        ///< metres between lines; below 0.5 a single line is made
    int entryPoint = 0;        ///< 0..3: bit 0 reverses the transect order, bit 1 the points of each transect
    bool refly = false;        ///< the second pass, at the folded angle plus 90
    bool alternate = false;    ///< fly every other transect, then the rest backwards
    QGeoCoordinate previousEnd; ///< refly only: where the first pass ended (invalid: no reorientation)
};

/// The grid angle folded into -90..90 once, plus 90 for the refly pass.
double foldedAngle(double gridAngle, bool refly);

/// Parallel lines covering the polygon's bounding rectangle enlarged by 2000 m, turned to angle (degrees).
QList<QLineF> generateLines(const QList<QPointF> &closedPolygon, double angle, double spacing);

/// Each line cut to the farthest pair of its crossings with the polygon's edges; lines crossing fewer than
/// twice give nothing.
QList<QLineF> clipLines(const QList<QPointF> &closedPolygon, const QList<QLineF> &lines);

/// Reorders transects of two or more points for the entry point: 2, 3 reverse each, then 1, 3 reverse the order.
void adjustToEntryPoint(QList<QList<QGeoCoordinate>> &transects, int entryPoint);

/// Reorients the refly pass so it starts at the end nearest to reference.
void orientTowards(QList<QList<QGeoCoordinate>> &transects, const QGeoCoordinate &reference);

/// Positions 0, 2, 4, ... then the odd positions from the largest down.
void alternateOrder(QList<QList<QGeoCoordinate>> &transects);

/// Reverses every transect at an odd position.
void lawnmower(QList<QList<QGeoCoordinate>> &transects);

/// One full pass: each transect is its entry and exit coordinate, in flight order. Empty for a polygon of
/// fewer than 3 vertices or one that no line crosses at two distinct points.
QList<QList<QGeoCoordinate>> generatePass(const QList<QGeoCoordinate> &polygon, const PassParams &params);

} // namespace SurveyTransects
