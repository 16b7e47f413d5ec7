import QtQuick

import Zavolta 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The edition's compass rose: the core's card turned by the heading, and, with the wind-pointer plug-in, the wind
// (the full-size overlay for every vehicle, the rim pointer with the wind speed for planes and VTOLs). The small
// roses of a vehicle list show no wind.
Rectangle {
    id: rose
    objectName: "compassRose"

    property var vehicle: null
    property real size: 120
    property real heading: 0
    /// Drawn over another instrument: no background of its own.
    property bool transparent: false
    /// The card turns with the heading (the vehicle's nose up); otherwise north stays up.
    property bool noseUp: true

    readonly property bool windAvailable: typeof WindDirectionpointer !== "undefined" && WindDirectionpointer !== null
                                          && size > ScreenTools.defaultFontPixelHeight * 3
    readonly property var activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property bool windRim: windAvailable && activeVehicle !== null
                                    && (activeVehicle.vtol || activeVehicle.fixedWing)
    readonly property real windDirection: vehicle ? Number(vehicle.wind.direction.rawValue) || 0 : 0
    readonly property real windSpeed: vehicle ? Number(vehicle.wind.speed.rawValue) || 0 : 0
    readonly property real fontPointSize: Math.max(ScreenTools.defaultFontPointSize, 8)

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

        Image {
            objectName: "windOverlay"
            visible: rose.windAvailable
            anchors.fill: parent
            anchors.margins: -10
            source: visible ? "qrc:/Plugins/WindDirectionpointer/img/windPointer.svg" : ""
            sourceSize.width: width
            sourceSize.height: height
            rotation: rose.windDirection
            z: 1
        }

        Image {
            id: rimPointer
            objectName: "windRimPointer"
            visible: rose.windRim
            width: rose.size * 0.25
            height: width
            source: visible ? "qrc:/Plugins/WindDirectionpointer/img/windPointerNew.svg" : ""
            sourceSize.width: width
            sourceSize.height: height
            rotation: rose.windDirection + 180
            readonly property real angle: Math.PI - rose.windDirection * Math.PI / 180
            readonly property real reach: card.height / 2 - height / 2 + 2
            x: Math.sin(angle) * reach + card.width / 2 - width / 2
            y: Math.cos(angle) * reach + card.height / 2 - height / 2
            z: 2

            Item {
                anchors.centerIn: parent
                width: rose.size * 0.18
                height: rose.size * 0.16
                rotation: rose.heading - rimPointer.rotation
                Text {
                    textFormat: Text.PlainText
                    objectName: "windSpeed"
                    anchors.centerIn: parent
                    text: Math.floor(rose.windSpeed)
                    font.bold: true
                    font.pointSize: rose.fontPointSize
                    color: "white"
                    style: Text.Outline; styleColor: "black"
                }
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
