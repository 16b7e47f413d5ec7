import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The password lock of the parameter page, laid over the page it fills: when the lock is on and asks on every
// opening, a cover swallows the page's mouse input until the password is given (or first set). Also the dialogs
// of the page's "Tools" menu that switch the lock on and change the password.
Item {
    id: lock
    objectName: "paramsAuthLock"
    anchors.fill: parent

    readonly property var auth: typeof ParamsAuth !== "undefined" ? ParamsAuth : null
    /// The cover is over the page.
    property bool locked: false

    function unlockOnOpen() {
        if (!auth || !auth.authEnabled || !auth.authEveryTime) {
            return
        }
        locked = true
        if (auth.isSetupPwd) {
            viewDialog.open()
        } else {
            setDialog.open()
        }
    }
    function openPasswordEnable() {
        enableDialog.newForm = auth && !auth.isSetupPwd
        enableDialog.open()
    }
    function openChangePassword() { changeDialog.open() }

    // After the page is in place (also in a window of its own).
    Timer {
        interval: 1
        running: true
        onTriggered: lock.unlockOnOpen()
    }

    Rectangle {
        objectName: "paramsAuthCover"
        anchors.fill: parent
        visible: lock.locked
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: function(wheel) { wheel.accepted = true }
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    PasswordDialog {
        id: setDialog
        objectName: "paramsAuthSetDialog"
        title: qsTr("Set Password")
        text: qsTr("To reduce the risk of accidental parameter changes, password verification has been enabled on the parameter page. Please set a password for your first use.")
        acceptText: qsTr("Set Password")
        rejectText: qsTr("Close Password")
        onAboutToShow: { setPassword.text = ""; setConfirm.text = "" }

        Label { text: qsTr("Password:"); color: zvtPal.text }
        PasswordField { id: setPassword; objectName: "paramsAuthSetPassword"; Layout.fillWidth: true }
        Label { text: qsTr("Confirm Password:"); color: zvtPal.text }
        PasswordField { id: setConfirm; objectName: "paramsAuthSetConfirm"; Layout.fillWidth: true }

        onAcceptClicked: {
            var password = setPassword.text.trim()
            if (password === "") {
                showError(qsTr("Password cannot be empty!"))
            } else if (password !== setConfirm.text.trim()) {
                showError(qsTr("Passwords do not match!"))
            } else {
                lock.auth.password = password
                lock.auth.isSetupPwd = true
                close()
                viewDialog.open()
            }
        }
        onRejectClicked: {
            lock.auth.authEnabled = false
            lock.auth.isSetupPwd = false
            lock.auth.password = ""
            lock.locked = false
            close()
        }
    }

    PasswordDialog {
        id: viewDialog
        objectName: "paramsAuthViewDialog"
        title: qsTr("View Parameters")
        acceptText: qsTr("Unlock")
        onAboutToShow: {
            viewPassword.text = ""
            everyTimeBox.checked = lock.auth ? lock.auth.authEveryTime : true
            nextStartBox.checked = lock.auth ? lock.auth.authEnabled : true
        }

        Label { text: qsTr("Password:"); color: zvtPal.text }
        PasswordField { id: viewPassword; objectName: "paramsAuthViewPassword"; Layout.fillWidth: true }
        CheckBox {
            id: everyTimeBox
            objectName: "paramsAuthEveryTime"
            text: qsTr("Verification is required each time the interface is opened.")
        }
        CheckBox {
            id: nextStartBox
            objectName: "paramsAuthNextStart"
            text: qsTr("Enable verification the next time the program is opened")
        }

        onAcceptClicked: {
            if (lock.auth.verify(viewPassword.text, nextStartBox.checked, everyTimeBox.checked)) {
                lock.locked = false
                close()
            } else {
                showError(qsTr("Incorrect password!"))
            }
        }
    }

    PasswordDialog {
        id: enableDialog
        objectName: "paramsAuthEnableDialog"

        /// Asks for a new password (none set up yet, or "Reset" chosen) instead of the old one.
        property bool newForm: true

        title: qsTr("Password Enable")
        text: newForm ? qsTr("Please set a new password to enable parameter password protection.")
                      : qsTr("Please verify the old password. After verfication is successful, the password verification function will be enabled for you. If necessary, a new password can be set.")
        acceptText: qsTr("Confirm")
        rejectText: qsTr("Cancel")
        onAboutToShow: { enablePassword.text = ""; enableConfirm.text = "" }

        Label { textFormat: Text.PlainText; text: enableDialog.newForm ? qsTr("New password:") : qsTr("Old password:"); color: zvtPal.text }
        PasswordField { id: enablePassword; objectName: "paramsAuthEnablePassword"; Layout.fillWidth: true }
        Label { visible: enableDialog.newForm; text: qsTr("Confirm Password:"); color: zvtPal.text }
        PasswordField {
            id: enableConfirm
            objectName: "paramsAuthEnableConfirm"
            visible: enableDialog.newForm
            Layout.fillWidth: true
        }
        Label {
            objectName: "paramsAuthEnableReset"
            visible: !enableDialog.newForm
            text: "<a href=\"reset\">" + qsTr("Reset") + "</a>"
            textFormat: Text.RichText
            onLinkActivated: { enableDialog.newForm = true; enableDialog.errorText = "" }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: parent.linkActivated("reset")
            }
        }

        onAcceptClicked: {
            var typed = enablePassword.text
            if (typed.trim() === "") {
                showError(qsTr("Password cannot be empty!"))
                return
            }
            if (newForm) {
                if (typed.trim() !== enableConfirm.text.trim()) {
                    showError(qsTr("Passwords do not match!"))
                    return
                }
                lock.auth.password = typed.trim()
            } else if (!lock.auth.verify(typed, true, true)) {
                showError(qsTr("Incorrect password!"))
                return
            }
            lock.auth.authEnabled = true
            lock.auth.isSetupPwd = true
            close()
        }
        onRejectClicked: close()
    }

    PasswordDialog {
        id: changeDialog
        objectName: "paramsAuthChangeDialog"
        title: qsTr("Change Password")
        acceptText: qsTr("Verify and modify")
        rejectText: qsTr("Cancel")
        onAboutToShow: { changeOriginal.text = ""; changeNew.text = ""; changeConfirm.text = "" }

        Label { text: qsTr("Original Password:"); color: zvtPal.text }
        PasswordField { id: changeOriginal; objectName: "paramsAuthChangeOriginal"; Layout.fillWidth: true }
        Label { text: qsTr("New Password:"); color: zvtPal.text }
        PasswordField { id: changeNew; objectName: "paramsAuthChangeNew"; Layout.fillWidth: true }
        Label { text: qsTr("Confirm New Password:"); color: zvtPal.text }
        PasswordField { id: changeConfirm; objectName: "paramsAuthChangeConfirm"; Layout.fillWidth: true }

        onAcceptClicked: {
            if (!lock.auth.verify(changeOriginal.text, lock.auth.authEnabled, lock.auth.authEveryTime)) {
                showError(qsTr("Incorrect password!"))
            } else if (changeNew.text.trim() === "") {
                showError(qsTr("Password cannot be empty!"))
            } else if (changeNew.text.trim() !== changeConfirm.text.trim()) {
                showError(qsTr("Passwords do not match!"))
            } else {
                lock.auth.password = changeNew.text.trim()
                close()
                viewDialog.open()
            }
        }
        onRejectClicked: close()
    }
}
