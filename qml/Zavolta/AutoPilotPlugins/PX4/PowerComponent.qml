import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The PX4 power page: the settings of each battery, the ESC calibration and the assignment of motors on the bus.
Item {
    id: root
    objectName: "powerSetup"

    property var vehicleComponent: null

    PowerComponentController {
        id: controller
        onConnectBattery: { escDialog.text = qsTr("Connect the battery now."); escDialog.open() }
        onBatteryConnected: escDialog.text = qsTr("Performing calibration. This will take a few seconds..")
        onCalibrationFailed: function (errorMessage) { escDialog.text = qsTr("ESC Calibration failed. ") + errorMessage; escDialog.open() }
        onCalibrationSuccess: function (warningMessages) {
            escDialog.text = qsTr("Calibration complete. You can disconnect your battery now if you like.")
            escDialog.open()
        }
        onDisconnectBattery: {
            escDialog.text = qsTr("You must disconnect the battery prior to performing ESC Calibration. Disconnect your battery and try again.")
            escDialog.open()
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth

        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight

            Repeater {
                model: 4
                ColumnLayout {
                    id: battery
                    readonly property string prefix: "BAT" + (index + 1) + "_"
                    visible: controller.parameterExists(-1, prefix + "SOURCE")
                    Label { textFormat: Text.PlainText; text: qsTr("Battery %1").arg(index + 1); font.bold: true }
                    Repeater {
                        model: battery.visible ? [{ name: "SOURCE", label: qsTr("Source") },
                                                  { name: "N_CELLS", label: qsTr("Number of Cells (in Series)") },
                                                  { name: "V_CHARGED", label: qsTr("Full Voltage (per cell)") },
                                                  { name: "V_EMPTY", label: qsTr("Empty Voltage (per cell)") }] : []
                        RowLayout {
                            readonly property string paramName: battery.prefix + modelData.name
                            visible: controller.parameterExists(-1, paramName)
                            Label { textFormat: Text.PlainText; text: modelData.label; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                            FactEditor {
                                fact: controller.parameterExists(-1, parent.paramName)
                                      ? controller.getParameterFact(-1, parent.paramName) : null
                            }
                        }
                    }
                }
            }

            Label { text: qsTr("ESC PWM Minimum and Maximum Calibration"); font.bold: true }
            Label {
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 70
                wrapMode: Text.WordWrap
                text: qsTr("WARNING: Propellers must be removed from the vehicle prior to performing ESC calibration. You must use a USB connection for this operation.")
            }
            Button { objectName: "calibrateEscButton"; text: qsTr("Calibrate"); onClicked: controller.calibrateEsc() }

            Label { text: qsTr("Actuator bus assignment"); font.bold: true }
            Label {
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 70
                wrapMode: Text.WordWrap
                text: qsTr("Start the assignment, then turn each motor in the order of its number; stop it when all motors are assigned.")
            }
            RowLayout {
                Button { objectName: "startAssignmentButton"; text: qsTr("Start Assignment"); onClicked: controller.startBusConfigureActuators() }
                Button { objectName: "stopAssignmentButton"; text: qsTr("Stop Assignment"); onClicked: controller.stopBusConfigureActuators() }
            }
        }
    }

    Dialog {
        id: escDialog
        objectName: "escCalibrationDialog"
        property alias text: escText.text
        anchors.centerIn: parent
        modal: true
        title: qsTr("ESC Calibration")
        standardButtons: Dialog.Ok
        Label { id: escText; wrapMode: Text.WordWrap; width: root.width / 2 }
    }
}
