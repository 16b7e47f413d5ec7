import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The joystick's options: throttle mode and smoothing, negative thrust, exponential, the axis and button rates,
// and behind a switch circle correction and dead bands.
ScrollView {
    id: root
    objectName: "joystickAdvanced"

    property var controller: null
    property var joystick: null
    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2
        enabled: root.joystick !== null

        RadioButton {
            objectName: "throttleFullDown"
            text: qsTr("Full down stick is zero throttle")
            checked: root.joystick !== null && root.joystick.throttleMode === 1
            onClicked: root.joystick.throttleMode = 1
        }
        RadioButton {
            objectName: "throttleCenter"
            text: qsTr("Center stick is zero throttle")
            checked: root.joystick !== null && root.joystick.throttleMode === 0
            onClicked: root.joystick.throttleMode = 0
        }
        CheckBox {
            objectName: "throttleAccumulator"
            text: qsTr("Spring loaded throttle smoothing")
            visible: root.joystick !== null && root.joystick.throttleMode === 0
            checked: root.joystick !== null && root.joystick.accumulator
            onClicked: root.joystick.accumulator = checked
        }
        CheckBox {
            objectName: "negativeThrust"
            text: qsTr("Allow negative Thrust")
            visible: root.vehicle !== null && root.vehicle.supportsNegativeThrust
            checked: root.joystick !== null && root.joystick.negativeThrust
            onClicked: root.joystick.negativeThrust = checked
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Exponential:"); color: zvtPal.text }
            Slider {
                objectName: "exponential"
                from: 0
                to: 0.75
                value: root.joystick ? -root.joystick.exponential : 0
                onMoved: root.joystick.exponential = -value
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Axis frequency (Hz):"); color: zvtPal.text }
            TextField {
                objectName: "axisFrequency"
                text: root.joystick ? root.joystick.axisFrequencyHz : ""
                validator: DoubleValidator {
                    bottom: root.joystick ? root.joystick.minAxisFrequencyHz : 0
                    top: root.joystick ? root.joystick.maxAxisFrequencyHz : 0
                }
                onEditingFinished: root.joystick.axisFrequencyHz = parseFloat(text)
            }
            Label { text: qsTr("Button repeat frequency (Hz):"); color: zvtPal.text }
            TextField {
                objectName: "buttonFrequency"
                text: root.joystick ? root.joystick.buttonFrequencyHz : ""
                validator: DoubleValidator {
                    bottom: root.joystick ? root.joystick.minButtonFrequencyHz : 0
                    top: root.joystick ? root.joystick.maxButtonFrequencyHz : 0
                }
                onEditingFinished: root.joystick.buttonFrequencyHz = parseFloat(text)
            }
        }

        Switch {
            id: furtherSwitch
            objectName: "furtherAdvanced"
            text: qsTr("Enable further advanced settings (careful!)")
        }
        CheckBox {
            objectName: "circleCorrection"
            visible: furtherSwitch.checked
            text: qsTr("Enable circle correction")
            checked: root.joystick !== null && root.joystick.circleCorrection
            onClicked: root.joystick.circleCorrection = checked
        }
        CheckBox {
            objectName: "deadbands"
            visible: furtherSwitch.checked
            text: qsTr("Deadbands")
            checked: root.controller !== null && root.controller.deadbandToggle
            onClicked: root.controller.deadbandToggle = checked
        }
    }
}
