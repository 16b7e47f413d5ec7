import QtQuick
import QtQuick.Controls

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The prompt to reboot a vehicle after a change that needs it: "Reboot now" asks the vehicle to reboot.
Dialog {
    id: dialog
    objectName: "rebootMessageDialog"
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(parent ? parent.width * 0.6 : 600, ScreenTools.defaultFontPixelWidth * 64)

    property var vehicle: null
    property alias text: rebootText.text

    /// Shows the prompt for the vehicle; false when it is not shown.
    function showFor(v, dialogTitle, dialogText) {
        vehicle = v
        title = dialogTitle === "" ? qsTr("Setup Complete") : dialogTitle
        text = dialogText
        open()
        return true
    }

    function rebootNow() {
        var v = vehicle ? vehicle : (Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null)
        if (v) {
            v.rebootVehicle()
        }
        close()
    }

    Label {
        id: rebootText
        objectName: "rebootMessageText"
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
            onClicked: dialog.close()
        }
    }
}
