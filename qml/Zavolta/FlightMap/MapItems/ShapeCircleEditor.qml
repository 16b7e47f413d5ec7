import QtQuick
import QtPositioning

import Zavolta.Map

// Draws a map circle and, while it is interactive, a centre handle (drag to move it) and a radius handle east of
// the centre (drag to change the radius). With showRotation an arrow on the rim shows the direction of travel.
MapItemGroup {
    id: root
    property var mapCircle: null
    property color interiorColor: "transparent"
    property real interiorOpacity: 1
    property color borderColor: "#30d0ff"
    property real borderWidth: 2

    readonly property bool _editing: mapCircle !== null && mapCircle.interactive
    readonly property var _center: mapCircle ? mapCircle.center : QtPositioning.coordinate()
    readonly property real _radius: mapCircle ? (Number(mapCircle.radius.rawValue) || 0) : 0

    MapCircle {
        objectName: "shapeCircle"
        center: root._center
        radius: root._radius
        color: root.interiorColor
        opacity: root.interiorOpacity
        border.color: root.borderColor
        border.width: root.borderWidth
    }

    // Direction of travel, on the northern point of the rim.
    MapQuickItem {
        visible: root.mapCircle !== null && root.mapCircle.showRotation && root._center.isValid
        coordinate: root._center.isValid ? root._center.atDistanceAndAzimuth(root._radius, 0) : root._center
        anchorPoint.x: 10
        anchorPoint.y: 10
        sourceItem: Text {
            textFormat: Text.PlainText
            width: 20
            height: 20
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.mapCircle && root.mapCircle.clockwiseRotation ? "\u25B6" : "\u25C0"
            color: root.borderColor
            font.pixelSize: 16
        }
    }

    ShapeVertexHandle {
        objectName: "centerHandle"
        visible: root._editing && root._center.isValid
        coordinate: root._center
        size: 20
        label: "\u2725"
        onDragged: function(coordinate) { root.mapCircle.center = coordinate }
    }

    ShapeVertexHandle {
        objectName: "radiusHandle"
        visible: root._editing && root._center.isValid
        coordinate: root._center.isValid ? root._center.atDistanceAndAzimuth(root._radius, 90) : root._center
        onDragged: function(coordinate) {
            root.mapCircle.radius.rawValue = Math.max(0.1, root._center.distanceTo(coordinate))
        }
    }
}
