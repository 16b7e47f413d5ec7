import QtQuick
import QtQuick.Controls

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

import "../Controls"

// The prompt to reboot a vehicle after a change that needs it: "Reboot now" asks the vehicle it was shown for to
// reboot. A prompt without a vehicle is for the active one; one whose vehicle went closes without rebooting any.
Dialog {
    id: dialog
    objectName: "rebootMessageDialog"
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(parent ? parent.width * 0.6 : 600, ScreenTools.defaultFontPixelWidth * 64)

    readonly property var vehicle: question.vehicle
    property string text: ""

    VehicleQuestion {
        id: question
        onGone: dialog.close()
    }

    /// Shows the prompt for the vehicle; false when it is not shown.
    function showFor(v, dialogTitle, dialogText) {
        if (!question.ask(v ? v : (Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null))) {
            return false
        }
        title = dialogTitle === "" ? qsTr("Setup Complete") : dialogTitle
        text = dialogText
        open()
        return true
    }

    function rebootNow() {
        var asked = question.take()
        if (asked) {
            asked.rebootVehicle()
        }
        close()
    }

    Label {
        id: rebootText
        objectName: "rebootMessageText"
        textFormat: Text.PlainText
        text: question.named(dialog.text)
        width: parent.width
        wrapMode: Text.WordWrap
    }

    footer: DialogButtonBox {
        Button {
            objectName: "rebootNowButton"
            text: qsTr("Reboot now")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("If automatic connection is not enabled, please manually connect later.")
            onClicked: dialog.rebootNow()
        }
        Button {
            objectName: "rebootLaterButton"
            text: qsTr("Reboot later")
            onClicked: { question.clear(); dialog.close() }
        }
    }
}
