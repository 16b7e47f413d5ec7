import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// A field for a key: its text is masked until the eye at its right is clicked, and masked again by the next
// click.
TextField {
    id: field

    property bool revealed: false

    echoMode: revealed ? TextInput.Normal : TextInput.Password
    rightPadding: eye.width + ScreenTools.defaultFontPixelWidth
    implicitWidth: ScreenTools.defaultFontPixelWidth * 30

    Image {
        id: eye
        objectName: field.objectName + "Reveal"
        anchors { right: parent.right; rightMargin: ScreenTools.defaultFontPixelWidth / 2; verticalCenter: parent.verticalCenter }
        height: parent.height * 0.6
        width: height
        sourceSize.height: height
        source: field.revealed ? "qrc:/Plugins/ParamsAuth/img/image_show_pwd.svg" : "qrc:/Plugins/ParamsAuth/img/image_hide_pwd.svg"

        MouseArea {
            anchors.fill: parent
            onClicked: field.revealed = !field.revealed
        }
    }
}
