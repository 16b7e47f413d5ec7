import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A text field that stores its text when editing ends (Enter, the focus leaving, the field hidden as its dialog
// closes) and only when submit accepts it; submit returns the error shown under the field, or "" when the value
// was stored. A refused text stays for correcting while the field is shown, and gives way to the stored value,
// with the reason kept, once the field is hidden.
ColumnLayout {
    id: root
    spacing: 2

    property var value: ""
    property var submit: null
    property string errorText: ""
    readonly property alias field: field

    /// Stores the field's text when it differs from the value.
    function commit() {
        if (field.text === String(root.value)) {
            root.errorText = ""
            return
        }
        root.errorText = root.submit ? root.submit(field.text) : ""
        if (root.errorText === "") {
            field.text = Qt.binding(function() { return String(root.value) })
        }
    }

    onVisibleChanged: {
        if (!visible && field.text !== String(root.value)) {
            var typed = field.text
            commit()
            if (errorText !== "") {
                errorText = qsTr("\"%1\" was not stored: %2").arg(typed).arg(errorText)
                field.text = Qt.binding(function() { return String(root.value) })
            }
        }
    }

    // A row made for its dialog goes with it: what was typed is stored first.
    Component.onDestruction: {
        if (field.text !== String(root.value)) {
            commit()
        }
    }

    ZvtPalette { id: zvtPal }

    TextField {
        id: field
        objectName: "field"
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
        text: String(root.value)
        color: root.errorText !== "" ? zvtPal.colorRed : zvtPal.text
        onEditingFinished: root.commit()
        onTextEdited: root.errorText = ""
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
