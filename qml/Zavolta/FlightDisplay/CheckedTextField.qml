import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A text field that stores its text when editing ends (Enter, the focus leaving, the field hidden as its dialog
// closes) and only when submit accepts it; submit(text, owner) returns the error shown under the field, or "" when
// the value was stored. A text belongs to the owner (a camera, a setting) it was typed for: should another owner
// take its place, or the field be hidden, it is stored there, or given way to the shown value with the reason kept.
// A refused text stays for correcting while the field is shown for its owner.
ColumnLayout {
    id: root
    spacing: 2

    property var value: ""
    property var owner: null
    property var submit: null
    property string errorText: ""
    readonly property alias field: field

    /// Whether a text is being typed, and the owner it is typed for.
    property bool _editing: false
    property var _typedFor: null

    function _showValue() {
        _editing = false
        _typedFor = null
        field.text = Qt.binding(function() { return String(root.value) })
    }

    /// Stores the typed text into the owner it was typed for.
    function commit() {
        if (!_editing) {
            return
        }
        var typed = field.text
        var target = _typedFor
        var elsewhere = target !== owner
        if (!elsewhere && typed === String(value)) {
            errorText = ""
            _showValue()
            return
        }
        var error = !target ? qsTr("the camera it was typed for is gone") : (submit ? submit(typed, target) : "")
        if (error === "") {
            errorText = ""
            _showValue()
        } else if (elsewhere || !visible) {
            errorText = qsTr("\"%1\" was not stored: %2").arg(typed).arg(error)
            _showValue()
        } else {
            errorText = error
        }
    }

    onOwnerChanged: {
        if (_editing && _typedFor !== owner) {
            commit()
        }
    }
    onVisibleChanged: {
        if (!visible) {
            commit()
        }
    }
    // A row made for its dialog goes with it: what was typed is stored first.
    Component.onDestruction: commit()

    ZvtPalette { id: zvtPal }

    TextField {
        id: field
        objectName: "field"
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
        text: String(root.value)
        color: root.errorText !== "" ? zvtPal.colorRed : zvtPal.text
        onEditingFinished: root.commit()
        onTextEdited: {
            root.errorText = ""
            if (!root._editing) {
                // The typed text stays while the shown value changes.
                root._editing = true
                root._typedFor = root.owner
                text = text
            }
        }
    }
    Label {
        textFormat: Text.PlainText
        objectName: "error"
        visible: root.errorText !== ""
        text: root.errorText
        color: zvtPal.colorRed
        font.pointSize: ScreenTools.smallFontPointSize
    }
}
