import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The joystick's general settings: which joystick is active, whether it drives the vehicle, the transmitter mode
// and how the four sticks are mapped.
ScrollView {
    id: root
    objectName: "joystickGeneral"

    property var controller: null
    property var joystick: null
    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Active joystick:"); color: zvtPal.text }
            PlainComboBox {
                id: chooser
                objectName: "joystickChooser"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                model: joystickManager ? joystickManager.joystickNames : []
                currentIndex: joystickManager ? model.indexOf(joystickManager.activeJoystickName) : -1
                onActivated: function (index) { joystickManager.activeJoystickName = textAt(index) }
            }
        }

        CheckBox {
            objectName: "joystickEnabled"
            text: qsTr("Enable joystick input")
            enabled: root.vehicle !== null && root.joystick !== null && root.joystick.calibrated
            checked: root.vehicle !== null && root.vehicle.joystickEnabled
            onClicked: {
                root.vehicle.joystickEnabled = checked
                root.vehicle.saveJoystickSettings()
            }
        }
        Label {
            visible: root.joystick !== null && !root.joystick.calibrated
            text: qsTr("The joystick has to be calibrated before it can drive the vehicle.")
            color: zvtPal.colorOrange
        }

        Label { text: qsTr("Transmitter mode:"); font.bold: true; color: zvtPal.text }
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            Repeater {
                model: 4
                RadioButton {
                    required property int index
                    objectName: "transmitterMode" + (index + 1)
                    text: qsTr("Mode %1").arg(index + 1)
                    enabled: root.controller !== null && !root.controller.calibrating
                    checked: root.controller !== null && root.controller.transmitterMode === index + 1
                    onClicked: root.controller.transmitterMode = index + 1
                }
            }
        }

        Label { text: qsTr("Stick mapping:"); font.bold: true; color: zvtPal.text }
        ColumnLayout {
            objectName: "joystickMapping"
            Repeater {
                model: root.controller ? [
                    { name: qsTr("Roll"), mapped: root.controller.rollAxisMapped, reversed: root.controller.rollAxisReversed },
                    { name: qsTr("Pitch"), mapped: root.controller.pitchAxisMapped, reversed: root.controller.pitchAxisReversed },
                    { name: qsTr("Yaw"), mapped: root.controller.yawAxisMapped, reversed: root.controller.yawAxisReversed },
                    { name: qsTr("Throttle"), mapped: root.controller.throttleAxisMapped, reversed: root.controller.throttleAxisReversed }
                ] : []
                delegate: Label {
                    textFormat: Text.PlainText
                    required property var modelData
                    color: modelData.mapped ? zvtPal.text : zvtPal.colorOrange
                    text: modelData.name + ": " + (modelData.mapped ? qsTr("mapped") : qsTr("not mapped"))
                          + (modelData.mapped && modelData.reversed ? ", " + qsTr("reversed") : "")
                }
            }
        }
    }
}
