import QtQuick

import Zavolta.Map

// A round handle on the map that the user drags: dragged(coordinate) for every move, with the coordinate under
// the handle's centre; released() when the drag ends; clicked() for a click without a move.
MapQuickItem {
    id: root
    property real size: 16
    property color fillColor: "white"
    property color borderColor: "black"
    property string label: ""
    property bool dragging: false

    signal dragged(var coordinate)
    signal released()
    signal clicked()
    signal pressAndHold()

    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    z: 100

    sourceItem: Rectangle {
        id: handle
        objectName: "handleBody"
        width: root.size
        height: root.size
        radius: width / 2
        color: root.fillColor
        border.color: root.borderColor
        border.width: 2
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: root.label
            color: root.borderColor
            font.pixelSize: root.size * 0.7
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            preventStealing: true
            property point grab
            property bool moved: false
            onPressed: function(mouse) {
                grab = Qt.point(mouse.x, mouse.y)
                moved = false
            }
            onPositionChanged: function(mouse) {
                if (!root.map) {
                    return
                }
                if (!moved && Math.abs(mouse.x - grab.x) + Math.abs(mouse.y - grab.y) < 2) {
                    return
                }
                moved = true
                root.dragging = true
                // Keep the point grabbed under the cursor: move the handle's centre by the cursor's offset.
                var p = mapToItem(root.map, mouse.x - grab.x + width / 2, mouse.y - grab.y + height / 2)
                root.dragged(root.map.toCoordinate(Qt.point(p.x, p.y), false))
            }
            onReleased: {
                if (moved) {
                    root.dragging = false
                    root.released()
                } else {
                    root.clicked()
                }
            }
            onPressAndHold: root.pressAndHold()
        }
    }
}
