import QtQuick

import QtPositioning
import Zavolta.Map

// A vehicle on the map: an arrow pointing along its heading, the active vehicle's filled and larger.
MapQuickItem {
    id: root
    objectName: "vehicleIcon_" + (vehicle ? vehicle.id : 0)

    property var vehicle: null
    property bool active: false
    /// The flight's meta data (altitude and ground speed) beside the vehicle.
    property bool showMetaData: false
    /// The heading the arrow points to, degrees clockwise from north (read by tests).
    readonly property real heading: vehicle && !isNaN(vehicle.heading.rawValue) ? vehicle.heading.rawValue : 0
    readonly property real size: active ? 40 : 30

    coordinate: vehicle ? vehicle.coordinate : QtPositioning.coordinate()
    visible: vehicle !== null && vehicle.coordinate.isValid
    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    z: 100

    sourceItem: Item {
        width: root.size
        height: root.size

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: root.active ? "#d0202020" : "#90202020"
            border.color: "white"
            border.width: root.active ? 2 : 1
        }

        Canvas {
            id: arrow
            anchors.fill: parent
            rotation: root.heading
            // A vehicle made active after the arrow was drawn gets the active colour.
            readonly property bool drawnActive: root.active
            onDrawnActiveChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                var w = width, h = height
                ctx.reset()
                ctx.beginPath()
                ctx.moveTo(w / 2, h * 0.12)
                ctx.lineTo(w * 0.78, h * 0.82)
                ctx.lineTo(w / 2, h * 0.65)
                ctx.lineTo(w * 0.22, h * 0.82)
                ctx.closePath()
                ctx.fillStyle = drawnActive ? "#ff3030" : "#ffb000"
                ctx.fill()
                ctx.strokeStyle = "white"
                ctx.lineWidth = 1
                ctx.stroke()
            }
            Component.onCompleted: requestPaint()
        }

        Text {
            textFormat: Text.PlainText
            anchors.top: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.vehicle ? root.vehicle.id : ""
            color: "white"
            style: Text.Outline
            styleColor: "black"
            font.bold: root.active
        }

        Text {
            objectName: "vehicleMetaData_" + (root.vehicle ? root.vehicle.id : "")
            visible: root.showMetaData && root.vehicle !== null
            anchors.left: parent.right
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.vehicle ? root.vehicle.altitudeRelative.valueString + " " + root.vehicle.altitudeRelative.units + "\n"
                                 + root.vehicle.groundSpeed.valueString + " " + root.vehicle.groundSpeed.units : ""
            color: "white"
            style: Text.Outline
            styleColor: "black"
            font.pixelSize: 11
        }
    }
}
