import QtQuick
import QtQuick.Controls

import Zavolta 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The edition's reboot prompt: it asks the vehicle's rebooter, stays away while that vehicle's reboot prompt is
// suppressed or a reboot of it is under way, and closes only once the rebooter took the reboot. A prompt whose
// vehicle has gone closes without rebooting any other.
Dialog {
    id: dialog
    objectName: "rebootMessageDialog"
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(parent ? parent.width * 0.6 : 600, ScreenTools.defaultFontPixelWidth * 64)

    property var vehicle: null
    property var rebooter: null
    // The prompt was shown for a vehicle: its rebooter reads null once the vehicle is gone.
    property bool forVehicle: false
    property alias text: rebootText.text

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
        var r = _rebooterOf(v)
        if (r && (r.suppress || r.rebootState === _waitResponse || r.rebootState === _rebooting)) {
            return false
        }
        vehicle = v
        rebooter = r
        forVehicle = !!v
        title = dialogTitle === "" ? qsTr("Setup Complete") : dialogTitle
        text = dialogText
        open()
        return true
    }

    function rebootNow() {
        if (forVehicle && !rebooter) {
            console.warn("The vehicle of the reboot prompt is gone; nothing is rebooted.")
            close()
            return
        }
        var r = rebooter ? rebooter : _rebooterOf(Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null)
        if (r && r.reboot()) {
            close()
        }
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
