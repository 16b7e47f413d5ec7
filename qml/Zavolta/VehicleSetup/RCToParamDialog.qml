import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// Binds one of the three RC tuning knobs to a parameter. The fields stay closed until the vehicle has confirmed the
// parameter's current value; each entry is checked against its range before the binding is sent.
Dialog {
    id: dialog
    objectName: "rcToParamDialog"

    property var vehicle: null
    property alias tuningFact: controller.tuningFact
    property string errorText: ""

    readonly property var _fields: [scaleField, centerField, minField, maxField]

    /// The entry of every field checked and stored; false with the first refusal shown.
    function store() {
        for (var i = 0; i < _fields.length; i++) {
            var field = _fields[i]
            var error = field.text.trim() === "" ? qsTr("A value is required.") : field.fact.validate(field.text.trim(), false)
            if (error !== "") {
                errorText = field.label + ": " + error
                return false
            }
        }
        for (var j = 0; j < _fields.length; j++) {
            _fields[j].fact.value = _fields[j].text.trim()
        }
        if (controller.min.rawValue > controller.max.rawValue) {
            errorText = qsTr("The minimum value must not be above the maximum value.")
            return false
        }
        errorText = ""
        return true
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("RC To Param")
    width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 60)

    onAboutToShow: errorText = ""
    onAccepted: vehicle.sendParamMapRC(controller.tuningFact.name, controller.scale.rawValue, controller.center.rawValue,
                                       tuningIdCombo.currentIndex, controller.min.rawValue, controller.max.rawValue)

    RCToParamDialogController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    component ValueField: TextField {
        property var fact: null
        property string label: ""
        Layout.fillWidth: true
        enabled: controller.ready
        text: fact ? fact.valueString : ""
        onTextEdited: dialog.errorText = ""
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            objectName: "rcToParamWaiting"
            visible: !controller.ready
            text: qsTr("Waiting on parameter update from Vehicle.")
            color: zvtPal.colorOrange
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: qsTr("Bind an RC tuning knob to %1. The knob's centre gives the centre value; its ends give the minimum and maximum value, scaled.")
                  .arg(controller.tuningFact ? controller.tuningFact.name : "")
            textFormat: Text.PlainText
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Tuning ID"); color: zvtPal.text }
            ComboBox {
                id: tuningIdCombo
                objectName: "rcToParamTuningId"
                enabled: controller.ready
                model: ["1", "2", "3"]
            }
            Label { textFormat: Text.PlainText; text: scaleField.label; color: zvtPal.text }
            ValueField { id: scaleField; objectName: "rcToParamScale"; fact: controller.scale; label: qsTr("Scale") }
            Label { textFormat: Text.PlainText; text: centerField.label; color: zvtPal.text }
            ValueField { id: centerField; objectName: "rcToParamCenter"; fact: controller.center; label: qsTr("Center Value") }
            Label { textFormat: Text.PlainText; text: minField.label; color: zvtPal.text }
            ValueField { id: minField; objectName: "rcToParamMin"; fact: controller.min; label: qsTr("Min Value") }
            Label { textFormat: Text.PlainText; text: maxField.label; color: zvtPal.text }
            ValueField { id: maxField; objectName: "rcToParamMax"; fact: controller.max; label: qsTr("Max Value") }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "rcToParamError"
            Layout.fillWidth: true
            visible: dialog.errorText !== ""
            text: dialog.errorText
            wrapMode: Text.WordWrap
            color: zvtPal.colorRed
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "rcToParamCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "rcToParamOk"
            text: qsTr("OK")
            enabled: controller.ready
            onClicked: if (dialog.store()) dialog.accept()
        }
    }
}
