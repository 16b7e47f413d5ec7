import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// One camera setting: its description and, as editor, a switch (bool), a combo box (options), a slider (a
// range with a step) or a text field checked by the setting before it is written.
RowLayout {
    id: root
    objectName: fact ? "cameraSetting_" + fact.name : "cameraSetting"
    spacing: ScreenTools.defaultFontPixelWidth * 2

    property var fact: null
    readonly property bool isBool: fact !== null && fact.typeIsBool
    readonly property bool isEnum: fact !== null && !isBool && fact.enumStrings.length > 0
    readonly property bool isSlider: fact !== null && !isBool && !isEnum && isFinite(fact.increment) && fact.increment > 0
                                     && isFinite(fact.min) && isFinite(fact.max) && fact.max > fact.min
    readonly property bool editable: fact !== null && !fact.readOnly

    /// Where the setting's value stands in its current list of options.
    function settingIndex() {
        return root.isEnum && root.fact.enumStrings.length > 0 ? root.fact.enumIndex : -1
    }

    ZvtPalette { id: zvtPal }

    Label {
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: zvtPal.text
        text: root.fact ? root.fact.shortDescription : ""
    }

    Switch {
        objectName: "switch"
        visible: root.isBool
        enabled: root.editable
        checked: root.isBool && root.fact.value === true
        onToggled: { root.fact.value = checked; checked = Qt.binding(function() { return root.isBool && root.fact.value === true }) }
    }

    PlainComboBox {
        id: combo
        objectName: "comboBox"
        visible: root.isEnum
        enabled: root.editable
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
        model: root.isEnum ? root.fact.enumStrings : []
        currentIndex: root.settingIndex()
        onActivated: function(index) { root.fact.enumIndex = index }
        // A new list (another setting narrowed it) puts the box on its first entry: the setting's own again.
        onModelChanged: Qt.callLater(function() {
            if (combo) {
                combo.currentIndex = Qt.binding(function() { return root.settingIndex() })
            }
        })
    }

    RowLayout {
        visible: root.isSlider
        Slider {
            id: slider
            objectName: "slider"
            enabled: root.editable
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
            from: root.isSlider ? root.fact.min : 0
            to: root.isSlider ? root.fact.max : 1
            stepSize: root.isSlider ? root.fact.increment : 0
            value: root.isSlider ? root.fact.value : 0
            onPressedChanged: {
                if (!pressed && root.isSlider) {
                    root.fact.value = value
                    value = Qt.binding(function() { return root.isSlider ? root.fact.value : 0 })
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            text: root.isSlider ? slider.value.toFixed(root.fact.decimalPlaces) : ""
            color: zvtPal.text
        }
    }

    CheckedTextField {
        objectName: "textField"
        visible: !root.isBool && !root.isEnum && !root.isSlider
        enabled: root.editable
        value: root.fact ? root.fact.valueString : ""
        owner: root.fact
        submit: function(text, fact) {
            var error = fact.validate(text, false)
            if (error === "") {
                fact.value = text
            }
            return error
        }
    }
}
