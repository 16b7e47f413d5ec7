import QtQuick
import QtQuick.Controls

// A menu item whose label is drawn as plain text, for a label from a vehicle, a file or a server.
MenuItem {
    id: control
    contentItem: Text {
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        leftPadding: !control.mirrored ? indicatorPadding : 0
        rightPadding: control.mirrored ? indicatorPadding : 0
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: control.palette.windowText
    }
}
