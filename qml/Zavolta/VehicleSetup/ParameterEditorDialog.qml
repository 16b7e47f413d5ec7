import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The dialog of one parameter: its descriptions, range, units and default; a list for an enumeration, a box per
// bit for a bitmask, a text field otherwise (and, as an advanced setting, for a raw entry of any of them). A value
// the parameter refuses (not a number, out of range) is shown with the reason and never sent.
Dialog {
    id: dialog
    objectName: "paramEditorDialog"

    property var fact: null
    property var vehicle: null
    readonly property bool isEnum: fact !== null && fact.enumStrings.length > 0
    readonly property bool isBitmask: fact !== null && fact.bitmaskStrings.length > 0
    readonly property bool manualEntry: advancedBox.checked && manualBox.checked
    readonly property bool showTextField: manualEntry || (!isEnum && !isBitmask)
    property string errorText: ""
    /// The value the list shows chosen. The list gains an entry when the vehicle sends a value it does not name;
    /// the choice stays on its value then, instead of moving to the first entry.
    property var _enumChoice: undefined

    function _keepEnumChoice() {
        if (_enumChoice === undefined || !fact) {
            return
        }
        var values = fact.enumValues
        var index = -1
        for (var i = 0; i < values.length && index < 0; i++) {
            if (values[i] == _enumChoice) index = i
        }
        enumCombo.currentIndex = index
    }

    /// Checks and stores the entry; false (with the reason shown) when the parameter refuses it.
    function store() {
        var text = valueField.text.trim()
        if (!showTextField && isBitmask) {
            // Bits the metadata does not list keep their value.
            var bits = fact.rawValue
            for (var i = 0; i < bitRepeater.count; i++) {
                var bit = fact.bitmaskValues[i]
                bits = bitRepeater.itemAt(i).checked ? (bits | bit) : (bits & ~bit)
            }
            // The operators work on signed 32 bits.
            if (bits < 0 && fact.rawValue >= 0) {
                bits = bits >>> 0
            }
            text = bits.toString()
        } else if (!showTextField) {
            if (enumCombo.currentIndex < 0) {
                errorText = qsTr("No value of the list is chosen. Choose one, or type a value with \"Advanced settings\" and \"Manual Entry\".")
                return false
            }
            text = fact.enumValues[enumCombo.currentIndex].toString()
        }
        var error = text === "" ? qsTr("A value is required.") : fact.validate(text, false)
        errorText = error
        if (error !== "") {
            return false
        }
        fact.value = text
        return true
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: fact ? fact.name : ""
    // The name comes from the vehicle: the title is drawn as plain text.
    header: Label {
        objectName: "parameterEditorTitle"
        textFormat: Text.PlainText
        text: dialog.title
        font.bold: true
        padding: 12
        elide: Label.ElideRight
    }
    width: Math.min(parent ? parent.width * 0.9 : 700, ScreenTools.defaultFontPixelWidth * 70)
    height: Math.min(parent ? parent.height * 0.9 : 600, implicitHeight)

    onAboutToShow: {
        errorText = ""
        advancedBox.checked = false
        manualBox.checked = false
        valueField.text = fact ? fact.valueString : ""
        enumCombo.currentIndex = fact && isEnum ? fact.enumIndex : -1
        _enumChoice = fact && isEnum ? fact.rawValue : undefined
        for (var i = 0; i < bitRepeater.count; i++) {
            var item = bitRepeater.itemAt(i)
            item.checked = (fact.rawValue & fact.bitmaskValues[i]) !== 0
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ScrollView {
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.fact ? dialog.fact.shortDescription : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.bold: true
                color: zvtPal.text
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.fact ? dialog.fact.longDescription : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: zvtPal.text
            }

            RowLayout {
                visible: dialog.showTextField
                spacing: ScreenTools.defaultFontPixelWidth
                TextField {
                    id: valueField
                    objectName: "paramValueField"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    onTextEdited: dialog.errorText = ""
                    onAccepted: if (dialog.store()) dialog.close()
                }
                Label {
                    visible: dialog.fact !== null && dialog.fact.units !== ""
                    text: dialog.fact ? dialog.fact.units : ""
                    textFormat: Text.PlainText
                    color: zvtPal.text
                }
            }

            PlainComboBox {
                id: enumCombo
                objectName: "paramEnumCombo"
                visible: dialog.isEnum && !dialog.showTextField
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                model: dialog.fact ? dialog.fact.enumStrings : []
                onActivated: {
                    dialog.errorText = ""
                    dialog._enumChoice = dialog.fact.enumValues[currentIndex]
                }
                // The box chooses its first entry when its list changes: the choice is put back.
                onModelChanged: Qt.callLater(dialog._keepEnumChoice)
            }

            Column {
                visible: dialog.isBitmask && !dialog.showTextField
                spacing: 2
                Repeater {
                    id: bitRepeater
                    model: dialog.fact ? dialog.fact.bitmaskStrings : []
                    delegate: PlainCheckBox {
                        required property string modelData
                        required property int index
                        objectName: "paramBit_" + index
                        text: modelData
                    }
                }
            }

            Label {
                objectName: "paramEditorError"
                Layout.fillWidth: true
                visible: dialog.errorText !== ""
                text: dialog.errorText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: zvtPal.colorRed
            }

            Label {
                objectName: "paramRange"
                visible: dialog.fact !== null && !(dialog.fact.minIsDefaultForType && dialog.fact.maxIsDefaultForType)
                text: dialog.fact ? qsTr("Range: %1 to %2").arg(dialog.fact.minString).arg(dialog.fact.maxString) : ""
                textFormat: Text.PlainText
                color: zvtPal.text
            }
            Label {
                visible: dialog.fact !== null && dialog.fact.defaultValueAvailable
                text: dialog.fact && dialog.fact.defaultValueAvailable ? qsTr("Default value: %1").arg(dialog.fact.defaultValueString) : ""
                textFormat: Text.PlainText
                color: zvtPal.text
            }
            Label {
                visible: dialog.fact !== null && dialog.fact.vehicleRebootRequired
                text: qsTr("Vehicle reboot required after change")
                color: zvtPal.colorOrange
            }

            CheckBox {
                id: advancedBox
                objectName: "paramAdvanced"
                text: qsTr("Advanced settings")
            }
            CheckBox {
                id: manualBox
                objectName: "paramManualEntry"
                visible: advancedBox.checked && (dialog.isEnum || dialog.isBitmask)
                text: qsTr("Manual Entry")
                onToggled: valueField.text = dialog.fact ? dialog.fact.valueString : ""
            }
            Button {
                objectName: "paramRCToParam"
                visible: advancedBox.checked && dialog.vehicle !== null && dialog.vehicle.px4Firmware
                text: qsTr("Set RC to Param")
                onClicked: {
                    rcToParamDialog.tuningFact = dialog.fact
                    rcToParamDialog.open()
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "paramResetToDefault"
            visible: dialog.fact !== null && dialog.fact.defaultValueAvailable
            text: qsTr("Reset To Default")
            DialogButtonBox.buttonRole: DialogButtonBox.ResetRole
        }
        Button { objectName: "paramEditorCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { objectName: "paramEditorSave"; text: qsTr("Save"); DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole }
        onReset: {
            dialog.fact.value = dialog.fact.defaultValue
            dialog.close()
        }
        onApplied: if (dialog.store()) dialog.close()
    }

    RCToParamDialog {
        id: rcToParamDialog
        vehicle: dialog.vehicle
    }
}
