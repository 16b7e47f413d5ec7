import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Three switches of the service for maintenance, written together on OK.
Dialog {
    id: root
    objectName: "uomParameterEditor"
    property var serviceSettings: null

    title: qsTr("Parameter Editor")
    modal: true
    standardButtons: Dialog.Ok
    parent: Overlay.overlay
    anchors.centerIn: parent

    onAboutToShow: {
        activationCheck.checked = serviceSettings ? serviceSettings.needToActive : false
        sendCheck.checked = serviceSettings ? serviceSettings.enabledSend : false
        bindCheck.checked = serviceSettings ? serviceSettings.forceBind : false
    }
    onAccepted: {
        if (serviceSettings) {
            serviceSettings.needToActive = activationCheck.checked
            serviceSettings.enabledSend = sendCheck.checked
            serviceSettings.forceBind = bindCheck.checked
        }
    }

    ColumnLayout {
        CheckBox { id: activationCheck; objectName: "uomActivationCheck"; text: qsTr("Activation check") }
        CheckBox { id: sendCheck; objectName: "uomSendCheck"; text: qsTr("Send to UOM") }
        CheckBox { id: bindCheck; objectName: "uomForceBindCheck"; text: qsTr("Force bind UPIC") }
    }
}
