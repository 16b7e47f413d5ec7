import QtQuick
import QtQuick.Controls
import QtQuick.Window

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

ApplicationWindow {
    id: mainWindow
    title: Qt.application.name
    width: 1280
    height: 800
    visible: true

    /// Set once the closing sequence has confirmed; the quit that follows then passes.
    property bool _forceClose: false

    /// Messages waiting to be shown, oldest first: [{ title, text }]
    property var _messageQueue: []
    /// Every message shown so far, in order (read by tests and the message history).
    property var shownMessages: []

    function _showMessageDialog(dialogTitle, dialogText) {
        _messageQueue.push({ title: dialogTitle, text: dialogText })
        shownMessages = shownMessages.concat([dialogTitle + ": " + dialogText])
        console.info("Message shown:", dialogTitle, "-", dialogText)
        if (!messageDialog.visible) {
            _showNextMessage()
        }
    }

    function _showNextMessage() {
        if (_messageQueue.length === 0) {
            return
        }
        var message = _messageQueue.shift()
        messageDialog.title = message.title
        messageText.text = message.text
        messageDialog.open()
    }

    function showBannerMessage(message) {
        bannerText.text = message
        banner.visible = true
    }

    function showCriticalVehicleMessage(message) {
        criticalText.text = message
        criticalBanner.visible = true
    }

    function showMessageVehicleSetupComponent(comp, vehicle, dialogTitle, dialogText) {
        _showMessageDialog(dialogTitle, dialogText)
    }

    function showVehicleConfigMessageDialog(comp, vehicle, dialogTitle, dialogText, showParamPanel) {
        _showMessageDialog(dialogTitle, dialogText)
    }

    function showSysidConflictDialog() {
        _showMessageDialog(qsTr("MAVLink System ID"),
                           qsTr("The system id of the ground station conflicts with that of a vehicle."))
    }

    function showVehicleConfig() { }

    // Closing sequence: nothing to confirm yet, so closing is accepted at once.
    function attemptWindowClose() {
        Zavolta.saveMainWindowState(mainWindow)
        _forceClose = true
        Qt.callLater(mainWindow.close)
    }

    Component.onCompleted: Zavolta.restoreMainWindowState(mainWindow)

    onClosing: function(close) {
        if (!_forceClose) {
            close.accepted = false
            attemptWindowClose()
        }
    }

    ZvtPalette { id: zvtPal }

    Rectangle {
        anchors.fill: parent
        color: zvtPal.window

        Text {
            anchors.centerIn: parent
            color: zvtPal.text
            font.pointSize: ScreenTools.mrvlargeFontPointSize
            font.family: ScreenTools.normalFontFamily
            text: Qt.application.name
        }
    }

    VehicleSummary {
        anchors { top: parent.top; left: parent.left; margins: ScreenTools.defaultFontPixelWidth * 2 }
    }

    Rectangle {
        id: banner
        visible: false
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: bannerText.implicitHeight + ScreenTools.defaultFontPixelHeight
        color: zvtPal.colorBlue
        Text { id: bannerText; anchors.centerIn: parent; color: "white"; font.pointSize: ScreenTools.defaultFontPointSize }
    }

    Rectangle {
        id: criticalBanner
        visible: false
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right }
        height: criticalText.implicitHeight + ScreenTools.defaultFontPixelHeight
        color: zvtPal.colorRed
        Text { id: criticalText; anchors.centerIn: parent; color: "white"; font.pointSize: ScreenTools.defaultFontPointSize }
        MouseArea { anchors.fill: parent; onClicked: criticalBanner.visible = false }
    }

    Dialog {
        id: messageDialog
        objectName: "messageDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        width: Math.min(mainWindow.width * 0.6, ScreenTools.defaultFontPixelWidth * 64)
        Label {
            id: messageText
            objectName: "messageText"
            width: parent.width
            wrapMode: Text.WordWrap
        }
        onClosed: mainWindow._showNextMessage()
    }
}
