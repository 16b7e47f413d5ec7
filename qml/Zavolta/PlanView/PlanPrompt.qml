import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// A question of the plan view: a title, a text, an optional check box and up to two buttons. Made on demand
// and destroyed when closed; accepted(checked) or rejected(checked) tells the answer.
Dialog {
    id: root
    objectName: "planPrompt"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width * 0.7 : 600, ScreenTools.defaultFontPixelWidth * 70)
    closePolicy: Popup.CloseOnEscape

    property string text: ""
    property string checkText: ""
    property string acceptText: qsTr("Yes")
    property string rejectText: ""
    readonly property bool checked: checkBox.checked

    signal answered(bool accepted, bool checked)

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 2
        Label {
            textFormat: Text.PlainText
            objectName: "planPromptText"
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.WordWrap
        }
        CheckBox {
            id: checkBox
            objectName: "planPromptCheck"
            visible: root.checkText !== ""
            text: root.checkText
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "planPromptAccept"
            text: root.acceptText
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "planPromptReject"
            visible: root.rejectText !== ""
            text: root.rejectText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAccepted: answered(true, checkBox.checked)
    onRejected: answered(false, checkBox.checked)
    onClosed: destroy()
}
