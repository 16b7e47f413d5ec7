import QtQuick
import QtQuick.Controls

// A button whose label is drawn as plain text, for a label from a vehicle, a file or a server.
Button {
    id: control
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked || control.highlighted ? control.palette.brightText
             : control.flat && !control.down ? (control.visualFocus ? control.palette.highlight : control.palette.windowText)
             : control.palette.buttonText
    }
}
