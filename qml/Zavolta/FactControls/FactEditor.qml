import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The editor of one fact: a check box for a bool, a combo box for an enumeration, a text field with its units
// otherwise. A value the fact refuses is shown with the fact's error and never stored. A secret setting is
// shown masked and can only be replaced.
RowLayout {
    id: root
    objectName: fact ? "factEditor_" + fact.name : "factEditor"
    spacing: ScreenTools.defaultFontPixelWidth

    property var fact: null
    /// The last validation error ("" when the last entry was stored).
    property string errorText: ""
    readonly property bool secret: fact && fact.secret === true
    readonly property bool isBool: fact && fact.typeIsBool
    readonly property bool isEnum: fact && !isBool && fact.enumStrings.length > 0

    /// Validates text and stores it; returns the error, or "" when stored.
    function submit(text) {
        var error = fact.validate(text, false)
        errorText = error
        if (error === "") {
            fact.value = text
        }
        return error
    }

    ZvtPalette { id: zvtPal }

    CheckBox {
        objectName: "checkBox"
        visible: root.isBool
        checked: root.isBool && root.fact.value === true
        enabled: root.fact && !root.fact.readOnly
        onClicked: root.fact.value = checked
    }

    PlainComboBox {
        objectName: "comboBox"
        visible: root.isEnum
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
        model: root.isEnum ? root.fact.enumStrings : []
        currentIndex: root.isEnum ? root.fact.enumIndex : -1
        enabled: root.fact && !root.fact.readOnly
        onActivated: function(index) { root.fact.enumIndex = index }
    }

    ColumnLayout {
        visible: !root.isBool && !root.isEnum
        spacing: 2
        RowLayout {
            TextField {
                id: textField
                objectName: "textField"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * (root.fact && root.fact.typeIsString ? 36 : 14)
                enabled: root.fact && !root.fact.readOnly
                echoMode: root.secret ? TextInput.Password : TextInput.Normal
                placeholderText: root.secret ? (root.fact && root.fact.valueString !== "" ? qsTr("(set, type to replace)") : qsTr("(not set)")) : ""
                text: root.fact && !root.secret ? root.fact.valueString : ""
                color: root.errorText !== "" ? zvtPal.colorRed : zvtPal.text
                onEditingFinished: {
                    if (!root.fact || (root.secret && text === "")) {
                        return
                    }
                    if (root.submit(text) === "" && root.secret) {
                        text = ""
                    }
                }
                onTextEdited: root.errorText = ""
                // A long text (a path) shows its end while the field is not being edited, all of it on hover.
                onTextChanged: if (!activeFocus) cursorPosition = text.length
                onActiveFocusChanged: if (!activeFocus) cursorPosition = text.length
                Component.onCompleted: cursorPosition = text.length
                HoverHandler { id: fieldHover }
                ToolTip {
                    id: fieldTip
                    visible: fieldHover.hovered && !root.secret && textField.contentWidth > textField.width
                    text: textField.text
                    contentItem: Label { text: fieldTip.text; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: fieldTip.palette.toolTipText }
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: root.fact && root.fact.units !== ""
                text: root.fact ? root.fact.units : ""
                color: zvtPal.text
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "errorText"
            visible: root.errorText !== ""
            text: root.errorText
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 50
        }
    }
}
