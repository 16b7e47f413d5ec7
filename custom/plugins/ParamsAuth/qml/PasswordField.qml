import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// A password field that hides its text; hovering the eye at its right shows it.
TextField {
    id: field

    readonly property bool revealed: eyeArea.containsMouse

    echoMode: revealed ? TextInput.Normal : TextInput.Password
    rightPadding: eye.width + ScreenTools.defaultFontPixelWidth
    implicitWidth: ScreenTools.defaultFontPixelWidth * 30

    Image {
        id: eye
        objectName: field.objectName + "Eye"
        anchors { right: parent.right; rightMargin: ScreenTools.defaultFontPixelWidth / 2; verticalCenter: parent.verticalCenter }
        height: parent.height * 0.6
        width: height
        sourceSize.height: height
        source: field.revealed ? "qrc:/Plugins/ParamsAuth/img/image_show_pwd.svg" : "qrc:/Plugins/ParamsAuth/img/image_hide_pwd.svg"

        MouseArea {
            id: eyeArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }
}
