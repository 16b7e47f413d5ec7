import QtQuick
import QtQuick.Controls

// A tab button whose label is drawn as plain text, for a label from a vehicle, a file or a server.
TabButton {
    id: control
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked ? control.palette.windowText : control.palette.brightText
    }
}
