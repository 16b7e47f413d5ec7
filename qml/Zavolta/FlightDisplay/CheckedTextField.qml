import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A text field that stores its text only on Enter and only when submit accepts it; submit returns the error
// shown under the field, or "" when the value was stored.
ColumnLayout {
    id: root
    spacing: 2

    property var value: ""
    property var submit: null
    property string errorText: ""
    readonly property alias field: field

    ZvtPalette { id: zvtPal }

    TextField {
        id: field
        objectName: "field"
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
        text: String(root.value)
        color: root.errorText !== "" ? zvtPal.colorRed : zvtPal.text
        onAccepted: {
            root.errorText = root.submit ? root.submit(text) : ""
            if (root.errorText === "") {
                text = Qt.binding(function() { return String(root.value) })
            }
        }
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
