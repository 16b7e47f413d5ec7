import QtQuick
import QtPositioning

import Zavolta
import Zavolta.Map
import Zavolta.Palette

// The legs of a flight path segment list: each leg a line from coordinate 1 to coordinate 2, red while it
// collides with the terrain. Long legs are drawn in parts of at most 50 km so that they follow the great circle;
// dashed legs are drawn as dashes of 10 m with gaps of 10 m, longer ones when more than 25 would be needed.
MapItemView {
    id: _root

    property bool showSpecialVisual: false
    property bool dashed: false
    property bool isflyViewline: false

    readonly property real _maxPartLength: 50000
    readonly property real _dashLength: 10
    readonly property real _gapLength: 10
    readonly property int _maxDashes: 25

    ZvtPalette { id: _palette }

    /// The lines of one leg: a list of paths (each a list of coordinates).
    function segmentPaths(coordinate1, coordinate2, dashedLine) {
        if (!coordinate1 || !coordinate2 || !coordinate1.isValid || !coordinate2.isValid) {
            return []
        }
        var distance = coordinate1.distanceTo(coordinate2)
        var azimuth = coordinate1.azimuthTo(coordinate2)
        if (!dashedLine) {
            if (distance <= _maxPartLength) {
                return [[coordinate1, coordinate2]]
            }
            var parts = Math.ceil(distance / _maxPartLength)
            var path = [coordinate1]
            for (var i = 1; i < parts; i++) {
                path.push(coordinate1.atDistanceAndAzimuth(i * distance / parts, azimuth))
            }
            path.push(coordinate2)
            return [path]
        }
        if (distance <= 0) {
            return []
        }
        if (distance < 5) {
            return [[coordinate1, coordinate2]]
        }
        var dash = _dashLength
        var gap = _gapLength
        if (distance > _maxDashes * (_dashLength + _gapLength)) {
            dash *= distance / 500
            gap *= distance / 500
        }
        var dashes = []
        for (var start = 0; start < distance && dashes.length < _maxDashes; start += dash + gap) {
            var end = Math.min(start + dash, distance)
            dashes.push([coordinate1.atDistanceAndAzimuth(start, azimuth),
                         end >= distance ? coordinate2 : coordinate1.atDistanceAndAzimuth(end, azimuth)])
        }
        return dashes
    }

    delegate: MapItemView {
        id: _leg

        property var segment: object
        property color lineColor: segment && segment.terrainCollision ? "red" : _palette.mapMissionTrajectory

        z: Zavolta.zOrderWaypointLines
        model: segment ? _root.segmentPaths(segment.coordinate1, segment.coordinate2, _root.dashed) : []

        delegate: MapPolyline {
            line.width: _root.dashed ? 3 : (_root.isflyViewline ? 2 : 3)
            line.color: _leg.lineColor
            path: modelData
        }
    }
}
