import QtQuick

// The compass rose of a vehicle: the card turned by the heading, with the heading in its middle.
Rectangle {
    id: rose
    objectName: "compassRose"

    /// The vehicle whose heading the rose shows (an edition's rose may show more of it).
    property var vehicle: null
    property real size: 120
    property real heading: 0
    /// Drawn over another instrument: no background of its own.
    property bool transparent: false
    /// The card turns with the heading (the vehicle's nose up); otherwise north stays up.
    property bool noseUp: true

    width: size; height: size; radius: width / 2
    color: transparent ? "transparent" : "#202020"
    border.color: "white"; border.width: 2

    Item {
        id: card
        anchors.fill: parent
        rotation: rose.noseUp ? -rose.heading : 0
        Repeater {
            model: ["N", "E", "S", "W"]
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                required property int index
                x: rose.size / 2 - width / 2 + Math.sin(index * Math.PI / 2) * rose.size * 0.38
                y: rose.size / 2 - height / 2 - Math.cos(index * Math.PI / 2) * rose.size * 0.38
                rotation: index * 90
                text: modelData
                color: index === 0 ? "#ff4040" : "white"
                font.bold: true
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        id: headingText
        objectName: "compassHeading"
        anchors.centerIn: parent
        text: Math.round(rose.heading) + "\u00B0"
        color: "white"
        style: Text.Outline; styleColor: "black"
    }
}
