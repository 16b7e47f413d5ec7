import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// A question with "Yes" and "No" (or the texts given); accepted runs the action.
Dialog {
    id: dialog

    property alias text: label.text
    property string buttonPrefix: "batteryResetDialog"
    property string yesText: qsTr("Yes")
    property string noText: qsTr("No")

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape

    Label {
        id: label
        wrapMode: Text.WordWrap
        width: ScreenTools.defaultFontPixelWidth * 50
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            objectName: dialog.buttonPrefix + "Yes"
            text: dialog.yesText
            onClicked: dialog.accept()
        }
        Button {
            objectName: dialog.buttonPrefix + "No"
            text: dialog.noText
            onClicked: dialog.reject()
        }
    }
}
