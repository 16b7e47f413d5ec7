import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/Controls"

// The fly view's "Properties" panel: target airspeed, altitude and loiter radius in flight, the airspeed sensor's
// zeroing and the home position at the vehicle's place.
Item {
    id: panel
    objectName: "mrvFlyProperties"
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var plugin: FlyPropertiesPlugin
    readonly property var calibration: plugin && vehicle ? plugin.getCalibration(vehicle) : null
    readonly property bool planeOrVtol: vehicle !== null && (vehicle.vtol || vehicle.fixedWing)
    readonly property var loiterFact: controller.parameterExists(-1, "WP_LOITER_RAD")
                                      ? controller.getParameterFact(-1, "WP_LOITER_RAD", false) : null

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// The field's number, or NaN for text that is not one.
    function parsed(text) {
        var value = Number(text)
        return text.trim() === "" ? NaN : value
    }

    /// Checks a value typed for the flying vehicle and asks before it goes: kind "speed", "altitude" or "loiter".
    function confirmChange(kind, text) {
        var value = parsed(text)
        var error = isNaN(value) ? qsTr("\"%1\" is not a number").arg(text)
                  : kind === "speed" ? plugin.speedError(vehicle, value)
                  : kind === "altitude" ? plugin.altitudeError(vehicle, value)
                  : plugin.loiterRadiusError(vehicle, value)
        if (error !== "") {
            errorLabel.text = error
            return
        }
        errorLabel.text = ""
        confirmDialog.kind = kind
        confirmDialog.value = value
        question.ask(vehicle)
        confirmDialog.open()
    }

    ColumnLayout {
        id: content
        spacing: 8
        Label { text: qsTr("Properties"); font.bold: true }
        GridLayout {
            columns: 3
            Label { text: qsTr("Speed") }
            RowLayout {
                TextField { id: speedField; objectName: "speedField"; text: "25"; Layout.preferredWidth: 80 }
                Label { text: "m/s" }
            }
            Button {
                objectName: "speedSave"
                text: qsTr("Save")
                onClicked: panel.confirmChange("speed", speedField.text)
            }
            Label { text: qsTr("Alt") }
            RowLayout {
                TextField { id: altField; objectName: "altField"; text: "100"; Layout.preferredWidth: 80 }
                Label { text: "m" }
            }
            Button {
                objectName: "altSave"
                text: qsTr("Save")
                onClicked: panel.confirmChange("altitude", altField.text)
            }
            Label { text: qsTr("Loiter Radius"); visible: !(panel.vehicle && panel.vehicle.multiRotor) }
            RowLayout {
                visible: !(panel.vehicle && panel.vehicle.multiRotor)
                TextField {
                    id: loiterField
                    objectName: "loiterField"
                    Layout.preferredWidth: 80
                    text: panel.loiterFact ? panel.loiterFact.valueString : "0"
                }
                Label { textFormat: Text.PlainText; text: panel.loiterFact ? panel.loiterFact.units : "m" }
            }
            Button {
                objectName: "loiterSave"
                visible: !(panel.vehicle && panel.vehicle.multiRotor)
                text: qsTr("Save")
                onClicked: panel.confirmChange("loiter", loiterField.text)
            }
        }
        Label {
            id: errorLabel
            objectName: "flyPropertiesError"
            Layout.fillWidth: true
            Layout.maximumWidth: content.width
            visible: text !== ""
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: zvtPal.colorRed
        }
        MrvFlyButton {
            objectName: "asCalibrate"
            Layout.fillWidth: true
            text: qsTr("AS Calibrate")
            iconSource: "qrc:/Plugins/FlyProperties/img/airspeed_zero.png"
            enabled: panel.calibration !== null && panel.calibration.enabled && panel.planeOrVtol && !panel.vehicle.armed
            onClicked: panel.calibration.startAirspeed()
        }
        MrvFlyButton {
            objectName: "homeButton"
            Layout.fillWidth: true
            text: qsTr("Home")
            iconSource: "qrc:/Plugins/FlyProperties/img/home.png"
            enabled: panel.vehicle !== null && !panel.vehicle.armed
            onClicked: panel.plugin.updateHome(panel.vehicle)
        }
    }

    // The change goes to the vehicle it was typed for, also after another became active.
    VehicleQuestion {
        id: question
        onGone: confirmDialog.close()
    }

    Dialog {
        id: confirmDialog
        objectName: "flyPropertiesConfirm"
        property string kind: ""
        property real value: 0
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: kind === "speed" ? qsTr("Change Speed") : kind === "altitude" ? qsTr("Change Altitude") : qsTr("Change Loiter Radius")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            objectName: "flyPropertiesConfirmText"
            textFormat: Text.PlainText
            text: question.named(confirmDialog.kind === "speed" ? qsTr("Set the target airspeed to %1 m/s?").arg(confirmDialog.value)
                : confirmDialog.kind === "altitude" ? qsTr("Set the target altitude to %1 m above home?").arg(confirmDialog.value)
                : qsTr("Set the loiter radius to %1%2?").arg(confirmDialog.value)
                                                        .arg(panel.loiterFact ? (panel.loiterFact.units !== "" ? " " + panel.loiterFact.units : "") : " m"))
        }
        onAccepted: {
            var asked = question.take()
            if (!asked) {
                return
            }
            if (kind === "speed") {
                panel.plugin.setSpeed(asked, value)
            } else if (kind === "altitude") {
                panel.plugin.setAltitude(asked, value)
            } else {
                panel.plugin.setLoiterRadius(asked, value)
            }
        }
        onRejected: question.clear()
    }
}
