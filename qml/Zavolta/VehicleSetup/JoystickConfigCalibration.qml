import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The joystick calibration: the two sticks with a dot where the current step wants each stick, a monitor per
// axis with its dead band, the step's instruction and the Skip, Cancel and Next/Start buttons.
Item {
    id: root
    objectName: "joystickCalibration"

    property var controller: null
    property var joystick: null
    readonly property int axisCount: joystick ? joystick.axisCount : 0
    readonly property var positions: controller ? controller.stickPositions : [0.25, 0.5, 0.75, 0.5]

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth * 2

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: ScreenTools.defaultFontPixelHeight / 2

            // The two sticks; the dots stand at the step's stick positions, fractions of the whole picture.
            Rectangle {
                id: picture
                objectName: "stickPicture"
                implicitWidth: ScreenTools.defaultFontPixelHeight * 24
                implicitHeight: implicitWidth / 2
                color: zvtPal.windowShade
                radius: height / 10

                Repeater {
                    model: 2
                    Rectangle {
                        required property int index
                        objectName: "stickOutline" + index
                        width: picture.height * 0.4
                        height: width
                        x: picture.width * (index === 0 ? 0.25 : 0.75) - width / 2
                        y: picture.height * 0.5 - height / 2
                        color: "transparent"
                        border.color: zvtPal.text
                        border.width: 2
                    }
                }
                Repeater {
                    model: 2
                    Rectangle {
                        required property int index
                        objectName: "stickDot" + index
                        width: picture.height * 0.08
                        height: width
                        radius: width / 2
                        color: zvtPal.colorGreen
                        x: picture.width * root.positions[2 * index] - width / 2
                        y: picture.height * root.positions[2 * index + 1] - height / 2
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "calibrationStatus"
                Layout.preferredWidth: picture.implicitWidth
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 3
                wrapMode: Text.WordWrap
                color: zvtPal.text
                text: root.controller ? root.controller.statusText : ""
            }

            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth
                Button {
                    objectName: "calibrationSkip"
                    opacity: enabled ? 1 : 0.5
                    text: qsTr("Skip")
                    enabled: root.controller !== null && root.controller.skipEnabled
                    onClicked: root.controller.skipButtonClicked()
                }
                Button {
                    objectName: "calibrationCancel"
                    opacity: enabled ? 1 : 0.5
                    text: qsTr("Cancel")
                    enabled: root.controller !== null && root.controller.calibrating
                    onClicked: root.controller.cancelButtonClicked()
                }
                Button {
                    objectName: "calibrationNext"
                    opacity: enabled ? 1 : 0.5
                    text: root.controller && root.controller.calibrating ? qsTr("Next") : qsTr("Start")
                    enabled: root.controller !== null && root.joystick !== null
                             && (!root.controller.calibrating || root.controller.nextEnabled)
                    onClicked: root.controller.nextButtonClicked()
                }
            }
        }

        // One monitor per axis: the raw value as a bar from the centre, the dead band as a band around it.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: ScreenTools.defaultFontPixelHeight / 3
            Label { text: qsTr("Axis Monitor"); font.bold: true; color: zvtPal.text }
            Repeater {
                model: root.axisCount
                RowLayout {
                    id: monitor
                    required property int index
                    property int value: 0
                    property int deadband: 0
                    spacing: ScreenTools.defaultFontPixelWidth

                    Connections {
                        target: root.controller
                        function onAxisValueChanged(axis, value) {
                            if (axis === monitor.index) {
                                monitor.value = value
                            }
                        }
                        function onAxisDeadbandChanged(axis, value) {
                            if (axis === monitor.index) {
                                monitor.deadband = value
                            }
                        }
                    }

                    Label { textFormat: Text.PlainText; text: monitor.index; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 2 }
                    Rectangle {
                        id: track
                        objectName: "axisMonitor" + monitor.index
                        implicitWidth: ScreenTools.defaultFontPixelWidth * 30
                        implicitHeight: ScreenTools.defaultFontPixelHeight * 0.8
                        color: zvtPal.windowShadeDark
                        border.color: zvtPal.text
                        readonly property real half: width / 2

                        Rectangle {
                            objectName: "axisDeadband" + monitor.index
                            height: parent.height
                            width: Math.min(parent.width, track.width * monitor.deadband / 32768)
                            x: track.half - width / 2
                            color: zvtPal.colorOrange
                            opacity: 0.5
                        }
                        Rectangle {
                            height: parent.height - 4
                            y: 2
                            width: Math.abs(monitor.value) / 32768 * track.half
                            x: monitor.value >= 0 ? track.half : track.half - width
                            color: zvtPal.colorBlue
                        }
                        Rectangle { x: track.half; width: 1; height: parent.height; color: zvtPal.text }

                        // With the dead band switch on, dragging sets the axis's dead band.
                        MouseArea {
                            anchors.fill: parent
                            enabled: root.controller !== null && root.controller.deadbandToggle
                            function apply(mouseX) {
                                var band = Math.round(Math.abs(mouseX - track.half) / track.half * 32768)
                                root.controller.setDeadbandValue(monitor.index, Math.min(band, 32767))
                            }
                            onPressed: function (mouse) { apply(mouse.x) }
                            onPositionChanged: function (mouse) { apply(mouse.x) }
                        }
                    }
                }
            }
        }
    }
}
