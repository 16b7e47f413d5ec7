#pragma once

#include <QtPositioning/QGeoCoordinate>

// What a point of a transect or of a transect pattern's flight path is; the values are stored nowhere but the
// order is fixed because the patterns and the flight path share it.
enum TransectCoordKind : int {
    KindInterior = 0,      ///< plain interior point (a vertex of a corridor transect)
    KindHoverCapture = 1,  ///< interior point where the vehicle stops and takes one photo
    KindTerrainAdded = 2,  ///< interior point added along a leg to follow terrain
    KindTransectEntry = 3, ///< first camera point of a transect
    KindTransectExit = 4,  ///< last camera point of a transect
    KindTurnaround = 5,    ///< extension point outside the area, before the entry or after the exit
};

// One point of a transect or of the flight path: where it is (with its altitude in the flight path) and what it is.
struct TransectCoord
{
    QGeoCoordinate coord;
    int kind = KindInterior;
};
