import QtQuick
import QtQuick.Controls

import Zavolta 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/Controls"

// The edition's reboot prompt: it asks the vehicle's rebooter, stays away while that vehicle's reboot prompt is
// suppressed or a reboot of it is under way, and closes only once the rebooter took the reboot. A prompt without a
// vehicle is for the active one; one whose vehicle has gone closes without rebooting any other.
Dialog {
    id: dialog
    objectName: "rebootMessageDialog"
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(parent ? parent.width * 0.6 : 600, ScreenTools.defaultFontPixelWidth * 64)

    readonly property var vehicle: question.vehicle
    property var rebooter: null
    property string text: ""

    VehicleQuestion {
        id: question
        onGone: { dialog.rebooter = null; dialog.close() }
    }

    // Rebooter.RebootStateWaitResponse and Rebooter.RebootStateRebooting
    readonly property int _waitResponse: 1
    readonly property int _rebooting: 2

    function _rebooterOf(v) {
        if (!v || typeof RebootManagerPlugin === "undefined" || !RebootManagerPlugin) {
            return null
        }
        return RebootManagerPlugin.getRebooter(v)
    }

    /// Shows the prompt for the vehicle; false when it is not shown.
    function showFor(v, dialogTitle, dialogText) {
        var asked = v ? v : (Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null)
        var r = _rebooterOf(asked)
        if (!asked || (r && (r.suppress || r.rebootState === _waitResponse || r.rebootState === _rebooting))) {
            return false
        }
        question.ask(asked)
        rebooter = r
        title = dialogTitle === "" ? qsTr("Setup Complete") : dialogTitle
        text = dialogText
        open()
        return true
    }

    function rebootNow() {
        if (!question.asking || !rebooter) {
            console.warn("The vehicle of the reboot prompt is gone; nothing is rebooted.")
            question.clear()
            close()
            return
        }
        if (rebooter.reboot()) {
            question.clear()
            rebooter = null
            close()
        }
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
            onClicked: { question.clear(); dialog.rebooter = null; dialog.close() }
        }
    }
}
