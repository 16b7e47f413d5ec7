import QtQuick

import QtPositioning
import Zavolta 1.0
import Zavolta.Map

// An aircraft seen through ADS-B: a plane along its heading, red while it signals an alert, with its callsign
// and altitude beneath.
MapQuickItem {
    id: root
    objectName: "adsbVehicle_" + (aircraft ? aircraft.icaoAddress : 0)

    property var aircraft: null
    readonly property real size: 32
    readonly property bool alert: aircraft !== null && aircraft.alert
    /// The text under the plane (read by tests).
    readonly property string label: {
        if (!aircraft) {
            return ""
        }
        var lines = []
        if (aircraft.callsign !== "") {
            lines.push(aircraft.callsign)
        }
        if (!isNaN(aircraft.altitude)) {
            var units = Zavolta.unitsConversion
            var value = units ? units.metersToAppSettingsVerticalDistanceUnits(aircraft.altitude) : aircraft.altitude
            lines.push(Math.round(value) + " " + (units ? units.appSettingsVerticalDistanceUnitsString : "m"))
        }
        return lines.join("\n")
    }

    coordinate: aircraft ? aircraft.coordinate : QtPositioning.coordinate()
    visible: aircraft !== null && aircraft.coordinate.isValid
    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    z: 90

    sourceItem: Item {
        width: root.size
        height: root.size

        Canvas {
            id: plane
            objectName: "adsbPlane"
            anchors.fill: parent
            rotation: root.aircraft ? root.aircraft.heading : 0
            readonly property bool drawnAlert: root.alert
            onDrawnAlertChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                var w = width, h = height
                ctx.reset()
                ctx.beginPath()
                // Nose, wings, tail.
                ctx.moveTo(w * 0.50, h * 0.04)
                ctx.lineTo(w * 0.58, h * 0.38)
                ctx.lineTo(w * 0.96, h * 0.58)
                ctx.lineTo(w * 0.96, h * 0.66)
                ctx.lineTo(w * 0.58, h * 0.56)
                ctx.lineTo(w * 0.56, h * 0.82)
                ctx.lineTo(w * 0.70, h * 0.94)
                ctx.lineTo(w * 0.30, h * 0.94)
                ctx.lineTo(w * 0.44, h * 0.82)
                ctx.lineTo(w * 0.42, h * 0.56)
                ctx.lineTo(w * 0.04, h * 0.66)
                ctx.lineTo(w * 0.04, h * 0.58)
                ctx.lineTo(w * 0.42, h * 0.38)
                ctx.closePath()
                ctx.fillStyle = drawnAlert ? "#ff2020" : "#20a0ff"
                ctx.fill()
                ctx.strokeStyle = "white"
                ctx.lineWidth = 1
                ctx.stroke()
            }
            Component.onCompleted: requestPaint()
        }

        Text {
            anchors.top: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            objectName: "adsbLabel"
            text: root.label
            textFormat: Text.PlainText
            color: "white"
            style: Text.Outline
            styleColor: "black"
            font.pixelSize: 11
        }
    }
}
