import QtQuick

// Drawn over a compass rose: the vehicle's pointer (turned by the heading unless the card turns instead) and,
// when asked, the course over ground and the bearing to home on the rim.
Item {
    id: root
    property var vehicle: null
    property real heading: 0
    property bool noseUp: true
    property bool additional: false

    // The rim markers are placed on a card that turns as the rose's card does.
    readonly property real _cardRotation: noseUp ? -heading : 0
    readonly property real courseOverGround: vehicle && !isNaN(vehicle.gps.courseOverGround.rawValue)
                                             ? vehicle.gps.courseOverGround.rawValue : NaN
    readonly property real homeBearing: vehicle && vehicle.homePosition.isValid && vehicle.coordinate.isValid
                                        && vehicle.coordinate.distanceTo(vehicle.homePosition) > 1
                                        ? vehicle.coordinate.azimuthTo(vehicle.homePosition) : NaN

    // A triangle inside the rim along the heading.
    Canvas {
        objectName: "compassPointer"
        anchors.fill: parent
        rotation: root.noseUp ? 0 : root.heading
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#ffd000"
            ctx.strokeStyle = "black"
            ctx.beginPath()
            ctx.moveTo(width / 2, height * 0.2)
            ctx.lineTo(width / 2 + width * 0.07, height * 0.34)
            ctx.lineTo(width / 2 - width * 0.07, height * 0.34)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
        }
    }

    Item {
        anchors.fill: parent
        rotation: root._cardRotation
        visible: root.additional
        Repeater {
            model: [
                { name: "compassCourseOverGround", angle: root.courseOverGround, label: "C", color: "#40ff40" },
                { name: "compassHomeBearing", angle: root.homeBearing, label: "H", color: "#20a040" }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: modelData.name
                visible: !isNaN(modelData.angle)
                width: root.width * 0.14
                height: width
                radius: width / 2
                color: modelData.color
                x: root.width / 2 - width / 2 + Math.sin(modelData.angle * Math.PI / 180) * root.width * 0.42
                y: root.height / 2 - height / 2 - Math.cos(modelData.angle * Math.PI / 180) * root.height * 0.42
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    rotation: -root._cardRotation
                    text: parent.modelData.label
                    color: "white"
                    font.bold: true
                    font.pixelSize: parent.height * 0.7
                }
            }
        }
    }
}
