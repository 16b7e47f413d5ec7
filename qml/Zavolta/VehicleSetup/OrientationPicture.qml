import QtQuick
import QtQuick.Shapes

// A multirotor drawn in the orientation of one calibration side, above a ground line: seen from the side (nose to
// the right, the pointed nose marked) for Down, UpsideDown, NoseDown and TailDown, from behind (left arm marked)
// for Left and Right. Drawn on a 100 by 100 grid scaled to the item's size.
Item {
    id: root

    /// "Down", "UpsideDown", "Left", "Right", "NoseDown" or "TailDown".
    property string side: "Down"
    /// Lines and body.
    property color ink: "black"
    /// Fill of the marked parts: the nose seen from the side, the left arm seen from behind.
    property color mark: "white"
    /// Shows an arrow around the vehicle: keep turning it.
    property bool rotate: false

    readonly property bool rearView: side === "Left" || side === "Right"
    /// On its back the side view is turned over along the nose, which still points to the right.
    readonly property bool mirrored: side === "UpsideDown"
    readonly property real angle: {
        switch (side) {
        case "NoseDown": return 90
        case "TailDown": return -90
        case "Left": return -90
        case "Right": return 90
        }
        return 0
    }

    implicitWidth: 64
    implicitHeight: 64

    component Part: Rectangle {
        color: root.ink
        antialiasing: true
    }
    component MarkedPart: Rectangle {
        color: root.mark
        border.color: root.ink
        border.width: 2
        antialiasing: true
    }

    Item {
        width: 100
        height: 100
        transform: Scale { xScale: root.width / 100; yScale: root.height / 100 }

        // The ground, with hatching below it.
        Part { x: 4; y: 94; width: 92; height: 2 }
        Repeater {
            model: 8
            Part { x: 8 + index * 11; y: 95; width: 1.5; height: 5; rotation: 35; opacity: 0.6 }
        }

        Item {
            objectName: "orientationVehicle"
            width: 100
            height: 100
            rotation: root.angle
            transform: Scale { origin.x: 50; origin.y: 50; yScale: root.mirrored ? -1 : 1 }

            // From the side, nose to the right.
            Item {
                anchors.fill: parent
                visible: !root.rearView
                Part { x: 12; y: 32; width: 24; height: 3; radius: 1.5 }
                Part { x: 64; y: 32; width: 24; height: 3; radius: 1.5 }
                Part { x: 22; y: 35; width: 4; height: 7 }
                Part { x: 74; y: 35; width: 4; height: 7 }
                Part { x: 20; y: 41; width: 60; height: 3 }
                Part { x: 30; y: 43; width: 40; height: 13; radius: 3 }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        fillColor: root.mark
                        strokeColor: root.ink
                        strokeWidth: 1.5
                        startX: 69; startY: 43
                        PathLine { x: 84; y: 49.5 }
                        PathLine { x: 69; y: 56 }
                        PathLine { x: 69; y: 43 }
                    }
                }
                Part { x: 37; y: 56; width: 3; height: 11 }
                Part { x: 60; y: 56; width: 3; height: 11 }
                Part { x: 30; y: 66; width: 40; height: 3; radius: 1.5 }
            }

            // From behind: the left arm on the left.
            Item {
                anchors.fill: parent
                visible: root.rearView
                MarkedPart { x: 10; y: 31; width: 22; height: 4; radius: 2 }
                Part { x: 68; y: 32; width: 22; height: 3; radius: 1.5 }
                MarkedPart { x: 19; y: 35; width: 5; height: 8 }
                Part { x: 76; y: 35; width: 4; height: 7 }
                MarkedPart { x: 14; y: 41; width: 36; height: 4 }
                Part { x: 50; y: 41; width: 36; height: 3 }
                Part { x: 40; y: 40; width: 20; height: 16; radius: 3 }
                Part { x: 41; y: 56; width: 3; height: 11; rotation: 15 }
                Part { x: 56; y: 56; width: 3; height: 11; rotation: -15 }
                Part { x: 33; y: 66; width: 10; height: 3; radius: 1.5 }
                Part { x: 57; y: 66; width: 10; height: 3; radius: 1.5 }
                Text { x: 20; y: 46; text: "L"; color: root.ink; font.pixelSize: 15; font.bold: true }
                Text { x: 69; y: 46; text: "R"; color: root.ink; font.pixelSize: 15; font.bold: true }
            }
        }

        // Turn the vehicle on: an arc over it ending in an arrowhead.
        Shape {
            objectName: "orientationRotateArrow"
            anchors.fill: parent
            visible: root.rotate
            ShapePath {
                fillColor: "transparent"
                strokeColor: root.ink
                strokeWidth: 3
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 50; centerY: 52; radiusX: 44; radiusY: 40; startAngle: 195; sweepAngle: 140 }
            }
            ShapePath {
                fillColor: root.ink
                strokeColor: root.ink
                strokeWidth: 1
                startX: 93; startY: 27
                PathLine { x: 88; y: 41 }
                PathLine { x: 80; y: 27 }
                PathLine { x: 93; y: 27 }
            }
        }
    }
}
