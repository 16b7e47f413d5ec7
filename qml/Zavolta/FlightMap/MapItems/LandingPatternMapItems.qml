import QtQuick
import QtPositioning

import Zavolta.Map

// The map parts both landing patterns share. Before the landing point is set, a click on the map sets it and
// turns the landing heading to the takeoff heading. Afterwards it draws the loiter circle around the final
// approach point, the final leg (from the slope start, or from the approach point without loiter) and two
// handles: dragging the loiter point turns it about the landing point at its current distance; dragging the
// landing point moves the whole pattern (moveWholePattern) or only the landing point.
MapItemGroup {
    id: root
    property var missionItem: null
    property bool moveWholePattern: true
    property color lineColor: "#ffffff"
    property color loiterColor: "#30d0ff"

    readonly property bool _set: missionItem !== null && missionItem.landingCoordSet
    readonly property bool _loiter: _set && !!missionItem.useLoiterToAlt.value
    readonly property var _landing: missionItem ? missionItem.landingCoordinate : QtPositioning.coordinate()
    readonly property var _approach: missionItem ? missionItem.finalApproachCoordinate : QtPositioning.coordinate()
    readonly property var _slopeStart: missionItem ? missionItem.slopeStartCoordinate : QtPositioning.coordinate()

    // The first landing point comes from a click.
    MouseArea {
        objectName: "landingPointClickArea"
        anchors.fill: parent
        visible: root.missionItem !== null && !root._set && !root.missionItem.flyView
        onClicked: function(mouse) {
            if (!root.map) {
                return
            }
            var p = mapToItem(root.map, mouse.x, mouse.y)
            root.missionItem.landingCoordinate = root.map.toCoordinate(Qt.point(p.x, p.y), false)
            root.missionItem.setLandingHeadingToTakeoffHeading()
        }
    }

    MapCircle {
        objectName: "loiterCircle"
        visible: root._loiter
        center: root._approach
        radius: root.missionItem ? (Number(root.missionItem.loiterRadius.rawValue) || 0) : 0
        color: "transparent"
        border.color: root.loiterColor
        border.width: 2
    }

    MapPolyline {
        objectName: "finalLeg"
        visible: root._set
        line.color: root.lineColor
        line.width: 3
        path: root._set ? [root._loiter ? root._slopeStart : root._approach, root._landing] : []
    }

    ShapeVertexHandle {
        objectName: "loiterPointHandle"
        visible: root._set && !root.missionItem.flyView
        coordinate: root._approach
        size: 20
        label: "F"
        onDragged: function(coordinate) {
            var distance = root._landing.distanceTo(root._approach)
            var moved = root._landing.atDistanceAndAzimuth(distance, root._landing.azimuthTo(coordinate))
            moved.altitude = root._approach.altitude
            root.missionItem.finalApproachCoordinate = moved
        }
    }

    ShapeVertexHandle {
        objectName: "landingPointHandle"
        visible: root._set && !root.missionItem.flyView
        coordinate: root._landing
        size: 20
        label: "L"
        onDragged: function(coordinate) {
            coordinate.altitude = root._landing.altitude
            if (root.moveWholePattern) {
                root.missionItem.moveLandingPosition(coordinate)
            } else {
                root.missionItem.landingCoordinate = coordinate
            }
        }
    }
}
