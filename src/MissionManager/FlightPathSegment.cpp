#include "FlightPathSegment.h"

FlightPathSegment::FlightPathSegment(SegmentType segmentType, QObject *parent)
    : QObject(parent)
    , _segmentType(segmentType)
{
}

void FlightPathSegment::setAltitudes(double coord1AMSLAlt, double coord2AMSLAlt)
{
    _coord1AMSLAlt = coord1AMSLAlt;
    _coord2AMSLAlt = coord2AMSLAlt;
    emit segmentChanged();
}

void FlightPathSegment::setTotalDistance(double totalDistance)
{
    _totalDistance = totalDistance;
    emit segmentChanged();
}

void FlightPathSegment::setTerrainHeights(const QVariantList &amslTerrainHeights, double distanceBetween,
                                          double finalDistanceBetween)
{
    _amslTerrainHeights = amslTerrainHeights;
    _distanceBetween = distanceBetween;
    _finalDistanceBetween = finalDistanceBetween;
    emit segmentChanged();
}

void FlightPathSegment::setTerrainCollision(bool terrainCollision)
{
    _terrainCollision = terrainCollision;
    emit segmentChanged();
}
