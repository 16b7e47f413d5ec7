import QtQuick

import Zavolta.Map

// A round marker with a letter: home ("H"), the ground station ("G"), a mission waypoint (its number).
MapQuickItem {
    id: root
    property string label: ""
    property color fillColor: "#3070ff"
    property real size: 22

    anchorPoint.x: size / 2
    anchorPoint.y: size / 2

    sourceItem: Rectangle {
        width: root.size
        height: root.size
        radius: width / 2
        color: root.fillColor
        border.color: "white"
        border.width: 2
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: root.label
            color: "white"
            font.bold: true
            font.pixelSize: root.size * 0.55
        }
    }
}
