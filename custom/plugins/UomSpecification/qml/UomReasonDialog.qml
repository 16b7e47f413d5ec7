import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// Why the activation or the registration is cancelled: a reason type and a description; confirming sends the
// de-activation that is followed by the cancellation of the registration.
Dialog {
    id: root
    objectName: "uomReasonDialog"
    property var verifyManager: null
    /// true: the registration variant; false: the activation variant.
    property bool registration: false

    title: registration ? qsTr("Cancel registration reason") : qsTr("Cancel activation reason")
    modal: true
    closePolicy: Popup.NoAutoClose
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.8 : 600, ScreenTools.defaultFontPixelWidth * 60)

    onVisibleChanged: {
        if (visible) {
            typeCombo.currentIndex = 0
            description.text = " "
        }
    }

    function confirm() {
        var text = description.text.trim()
        if (text === "") {
            text = typeCombo.currentText
        }
        if (verifyManager) {
            verifyManager.cancelType = typeCombo.currentIndex
            verifyManager.cancelReason = text
            verifyManager.cancelActiveAndRegister()
        }
        close()
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 3

        Label { text: qsTr("Reason Type") }
        ComboBox {
            id: typeCombo
            objectName: "uomReasonType"
            Layout.fillWidth: true
            model: root.verifyManager ? root.verifyManager.availableCancelTypes : []
        }
        Label { text: qsTr("Reason description") }
        TextArea {
            id: description
            objectName: "uomReasonDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 5
            wrapMode: TextEdit.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "uomReasonClose"
            text: qsTr("Close")
            onClicked: root.close()
        }
        Button {
            objectName: "uomReasonConfirm"
            text: root.registration ? qsTr("Cancel registration") : qsTr("Cancel activation")
            onClicked: root.confirm()
        }
    }
}
