import QtQuick
import QtPositioning

import Zavolta.Map

// The VTOL landing pattern on the map: the final approach point F with its loiter circle, the landing point L
// and the approach from S (from F without loiter) to L. Until the landing point is set, a click on the map sets
// it. Dragging F turns it about L at its distance; dragging L moves the landing point alone.
MapItemGroup {
    id: root
    property var missionItem: null
    property color pathColor: "#be781c"
    property color loiterColor: "white"

    readonly property bool _set: missionItem !== null && missionItem.landingCoordSet
    readonly property bool _loiter: missionItem !== null && missionItem.useLoiterToAlt.rawValue === true
    readonly property var _approach: missionItem ? missionItem.finalApproachCoordinate : QtPositioning.coordinate()
    readonly property var _slope: missionItem ? missionItem.slopeStartCoordinate : QtPositioning.coordinate()
    readonly property var _landing: missionItem ? missionItem.landingCoordinate : QtPositioning.coordinate()

    /// The first landing point, as from a click on the map.
    function setLandingPoint(coordinate) {
        missionItem.landingCoordinate = coordinate
        missionItem.setLandingHeadingToTakeoffHeading()
    }

    MapCircle {
        objectName: "loiterCircle"
        visible: root._set && root._loiter
        center: root._approach
        radius: root.missionItem ? Number(root.missionItem.loiterRadius.rawValue) : 0
        color: "transparent"
        border.color: root.loiterColor
        border.width: 2
    }

    MapPolyline {
        objectName: "approachPath"
        visible: root._set
        line.color: root.pathColor
        line.width: 3
        path: root._set ? [root._loiter ? root._slope : root._approach, root._landing] : []
    }

    ShapeVertexHandle {
        objectName: "finalApproachHandle"
        visible: root._set
        coordinate: root._approach
        size: 22
        label: "F"
        onDragged: function(coordinate) {
            // Same distance from L, new direction.
            var distance = root._landing.distanceTo(root._approach)
            var moved = root._landing.atDistanceAndAzimuth(distance, root._landing.azimuthTo(coordinate))
            moved.altitude = root._approach.altitude
            root.missionItem.finalApproachCoordinate = moved
        }
    }

    ShapeVertexHandle {
        objectName: "landingHandle"
        visible: root._set
        coordinate: root._landing
        size: 22
        label: "L"
        onDragged: function(coordinate) { root.missionItem.landingCoordinate = coordinate }
    }

    // The first landing point comes from a click on the map.
    MouseArea {
        objectName: "landingPointClickArea"
        parent: root.map
        anchors.fill: parent
        visible: root.map !== null && root.missionItem !== null && !root._set
        enabled: visible
        onClicked: function(mouse) {
            root.setLandingPoint(root.map.toCoordinate(Qt.point(mouse.x, mouse.y), false))
        }
    }
}
