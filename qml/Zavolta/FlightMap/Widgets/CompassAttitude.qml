import QtQuick
import QtQuick.Layouts

import Zavolta.Palette 1.0

// The attitude ball (roll and pitch) and the compass rose (heading) of a vehicle, side by side or stacked.
Item {
    id: root
    property var vehicle: null
    /// Compass below the attitude instead of beside it.
    property bool vertical: false
    /// The compass drawn over the attitude ball.
    property bool integrated: false
    property real size: 120

    readonly property real roll: vehicle && !isNaN(vehicle.roll.rawValue) ? vehicle.roll.rawValue : 0
    readonly property real pitch: vehicle && !isNaN(vehicle.pitch.rawValue) ? vehicle.pitch.rawValue : 0
    readonly property real heading: vehicle && !isNaN(vehicle.heading.rawValue) ? vehicle.heading.rawValue : 0

    implicitWidth: integrated ? size : (vertical ? size : size * 2 + 8)
    implicitHeight: integrated ? size : (vertical ? size * 2 + 8 : size)

    ZvtPalette { id: zvtPal }

    Component {
        id: attitudeBall
        Rectangle {
            width: root.size; height: root.size; radius: width / 2
            clip: true
            color: "#4a90d9"
            border.color: "white"; border.width: 2
            Item {
                anchors.centerIn: parent
                width: parent.width * 2; height: parent.height * 2
                rotation: -root.roll
                Rectangle {
                    width: parent.width; height: parent.height / 2
                    y: parent.height / 2 + Math.max(-root.size / 2, Math.min(root.size / 2, root.pitch * root.size / 90))
                    color: "#8b5a2b"
                }
            }
            Rectangle { anchors.centerIn: parent; width: parent.width * 0.5; height: 3; color: "yellow" }
        }
    }

    Component {
        id: compassRose
        Rectangle {
            width: root.size; height: root.size; radius: width / 2
            color: root.integrated ? "transparent" : "#202020"
            border.color: "white"; border.width: 2
            Item {
                anchors.fill: parent
                rotation: -root.heading
                Repeater {
                    model: ["N", "E", "S", "W"]
                    delegate: Text {
                        required property string modelData
                        required property int index
                        x: root.size / 2 - width / 2 + Math.sin(index * Math.PI / 2) * root.size * 0.38
                        y: root.size / 2 - height / 2 - Math.cos(index * Math.PI / 2) * root.size * 0.38
                        rotation: index * 90
                        text: modelData
                        color: index === 0 ? "#ff4040" : "white"
                        font.bold: true
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: Math.round(root.heading) + "\u00B0"
                color: "white"
                style: Text.Outline; styleColor: "black"
            }
        }
    }

    Item {
        visible: root.integrated
        anchors.fill: parent
        Loader { sourceComponent: root.integrated ? attitudeBall : null }
        Loader { sourceComponent: root.integrated ? compassRose : null }
    }

    GridLayout {
        visible: !root.integrated
        columns: root.vertical ? 1 : 2
        columnSpacing: 8
        rowSpacing: 8
        Loader { sourceComponent: root.integrated ? null : attitudeBall }
        Loader { sourceComponent: root.integrated ? null : compassRose }
    }
}
