import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The manual motor test: a throttle slider, one button per motor, "All" and "Stop", behind a safety switch.
Item {
    id: root
    objectName: "motorSetup"
    property var vehicleComponent: null
    property bool useLetters: false

    FactPanelController { id: controller }

    readonly property var vehicle: controller.vehicle
    readonly property int motorCount: vehicle && vehicle.motorCount !== -1 ? vehicle.motorCount : 8
    readonly property bool unknownCount: !vehicle || vehicle.motorCount === -1
    readonly property int throttle: Math.round(slider.value)

    function testMotor(motor) {
        if (vehicle) {
            vehicle.motorTest(motor, throttle, throttle === 0 ? 0 : 3, true)
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label { text: qsTr("Make sure you remove all props."); font.bold: true }
        Label { objectName: "motorCountWarning"; visible: root.unknownCount; text: qsTr("Warning: Unable to determine motor count") }
        RowLayout {
            Label { text: qsTr("Throttle") }
            Slider {
                id: slider
                objectName: "motorThrottle"
                from: 0; to: 100; stepSize: 5; snapMode: Slider.SnapAlways
                enabled: safety.checked
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
            }
            Label { textFormat: Text.PlainText; text: root.throttle + " %" }
        }
        RowLayout {
            Repeater {
                model: root.motorCount
                Button {
                    objectName: "motorButton" + (index + 1)
                    text: root.useLetters ? String.fromCharCode(65 + index) : (index + 1)
                    enabled: safety.checked
                    onClicked: root.testMotor(index + 1)
                }
            }
            Button {
                objectName: "motorButtonAll"
                text: qsTr("All")
                enabled: safety.checked
                onClicked: { for (var i = 1; i <= root.motorCount; i++) root.testMotor(i) }
            }
            Button {
                objectName: "motorButtonStop"
                text: qsTr("Stop")
                enabled: safety.checked
                onClicked: { for (var i = 1; i <= root.motorCount; i++) { if (root.vehicle) root.vehicle.motorTest(i, 0, 0, true) } }
            }
        }
        Switch {
            id: safety
            objectName: "motorSafetySwitch"
            text: checked ? qsTr("Careful : Motors are enabled") : qsTr("Propellers are removed - Enable slider and motors")
            onCheckedChanged: if (!checked) slider.value = 0
        }
    }
}
