import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The frame of the lock's dialogs: a text, the fields as content, an error line, and the dialog's own buttons.
// The accept button runs accepted(); the dialog stays until the caller closes it.
Popup {
    id: dialog

    property string title: ""
    property string text: ""
    property string acceptText: qsTr("OK")
    /// Empty: no reject button.
    property string rejectText: ""
    property string errorText: ""
    default property alias content: fields.data

    signal acceptClicked()
    signal rejectClicked()

    function showError(message) { errorText = message }

    modal: false
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 60)
    padding: ScreenTools.defaultFontPixelWidth * 2
    onAboutToShow: errorText = ""

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    background: Rectangle {
        color: zvtPal.window
        border.color: zvtPal.buttonBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: dialog.title
            color: zvtPal.text
            font.bold: true
            font.pointSize: ScreenTools.mediumFontPointSize
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.text
            color: zvtPal.text
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            id: fields
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelHeight / 2
        }
        Label {
            textFormat: Text.PlainText
            objectName: dialog.objectName + "Error"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.errorText
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: ScreenTools.defaultFontPixelWidth
            Button {
                objectName: dialog.objectName + "Reject"
                visible: dialog.rejectText !== ""
                text: dialog.rejectText
                onClicked: dialog.rejectClicked()
            }
            Button {
                objectName: dialog.objectName + "Accept"
                text: dialog.acceptText
                onClicked: dialog.acceptClicked()
            }
        }
    }
}
