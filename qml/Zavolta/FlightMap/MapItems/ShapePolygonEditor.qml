import QtQuick
import QtPositioning

import Zavolta.Map

// Draws a map polygon and, while it is interactive, its editing handles: one per vertex (drag to move, click to
// select, press and hold to remove), one in the middle of each edge (click to split it) and one at the centre
// (drag to move the whole polygon). Vertex drags end with a clockwise check.
MapItemGroup {
    id: root
    property var mapPolygon: null
    property color interiorColor: "transparent"
    property color altColor: "#40ffa000"
    property real interiorOpacity: 1
    property color borderColor: "#30d0ff"
    property real borderWidth: 2

    readonly property bool _editing: mapPolygon !== null && mapPolygon.interactive
    readonly property var _path: mapPolygon ? mapPolygon.path : []

    MapPolygon {
        objectName: "shapePolygon"
        path: root._path
        color: root.mapPolygon && root.mapPolygon.showAltColor ? root.altColor : root.interiorColor
        opacity: root.interiorOpacity
        border.color: root.borderColor
        border.width: root.borderWidth
    }

    MapItemView {
        objectName: "splitHandles"
        model: root._editing && root._path.length > 2 ? root._path.length : 0
        delegate: ShapeVertexHandle {
            size: 12
            label: "+"
            fillColor: "#c0ffffff"
            coordinate: {
                var path = root._path
                if (index >= path.length) {
                    return QtPositioning.coordinate()
                }
                var a = path[index]
                var b = path[(index + 1) % path.length]
                return a.atDistanceAndAzimuth(a.distanceTo(b) / 2, a.azimuthTo(b))
            }
            onClicked: root.mapPolygon.splitPolygonSegment(index)
        }
    }

    MapItemView {
        objectName: "vertexHandles"
        model: root._editing ? root.mapPolygon.pathModel : null
        delegate: ShapeVertexHandle {
            objectName: "vertexHandle"
            coordinate: object.coordinate
            fillColor: root.mapPolygon && root.mapPolygon.selectedVertex === index ? "#ffa000" : "white"
            onDragged: function(coordinate) { root.mapPolygon.adjustVertex(index, coordinate) }
            onReleased: root.mapPolygon.verifyClockwiseWinding()
            onClicked: root.mapPolygon.selectedVertex = index
            onPressAndHold: root.mapPolygon.removeVertex(index)
        }
    }

    ShapeVertexHandle {
        objectName: "centerHandle"
        visible: root._editing && root.mapPolygon.isValid
        coordinate: root.mapPolygon ? root.mapPolygon.center : QtPositioning.coordinate()
        size: 20
        label: "\u2725"
        onDragged: function(coordinate) {
            root.mapPolygon.centerDrag = true
            root.mapPolygon.center = coordinate
        }
        onReleased: root.mapPolygon.centerDrag = false
    }
}
