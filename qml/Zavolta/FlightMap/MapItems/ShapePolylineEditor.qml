import QtQuick
import QtPositioning

import Zavolta.Map

// Draws a map polyline and, while it is interactive, a handle per vertex (drag to move, click to select, press
// and hold to remove) and one in the middle of each segment (click to split it).
MapItemGroup {
    id: root
    property var mapPolyline: null
    property color lineColor: "#30d0ff"
    property real lineWidth: 3

    readonly property bool _editing: mapPolyline !== null && mapPolyline.interactive
    readonly property var _path: mapPolyline ? mapPolyline.path : []

    MapPolyline {
        objectName: "shapePolyline"
        path: root._path
        line.color: root.lineColor
        line.width: root.lineWidth
    }

    MapItemView {
        objectName: "splitHandles"
        model: root._editing && root._path.length > 1 ? root._path.length - 1 : 0
        delegate: ShapeVertexHandle {
            size: 12
            label: "+"
            fillColor: "#c0ffffff"
            coordinate: {
                var path = root._path
                if (index + 1 >= path.length) {
                    return QtPositioning.coordinate()
                }
                var a = path[index]
                var b = path[index + 1]
                return a.atDistanceAndAzimuth(a.distanceTo(b) / 2, a.azimuthTo(b))
            }
            onClicked: root.mapPolyline.splitSegment(index)
        }
    }

    MapItemView {
        objectName: "vertexHandles"
        model: root._editing ? root.mapPolyline.pathModel : null
        delegate: ShapeVertexHandle {
            objectName: "vertexHandle"
            coordinate: object.coordinate
            fillColor: root.mapPolyline && root.mapPolyline.selectedVertex === index ? "#ffa000" : "white"
            onDragged: function(coordinate) { root.mapPolyline.adjustVertex(index, coordinate) }
            onClicked: root.mapPolyline.selectedVertex = index
            onPressAndHold: root.mapPolyline.removeVertex(index)
        }
    }
}
