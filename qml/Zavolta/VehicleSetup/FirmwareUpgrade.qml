import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The firmware page: searches for a board (the station's links wait meanwhile), asks for it to be plugged in
// afresh, lets the user choose the firmware and shows every step of the upgrade in its log and progress bar.
Item {
    id: root
    objectName: "firmwareUpgradePage"

    /// Handed in by the setup view's loader; the page needs none.
    property var vehicleComponent: null
    readonly property var activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// Until the first answer of the search: a board found now was plugged in before the page opened.
    property bool _firstScan: true
    /// A board (not a radio, which is upgraded by itself) answered or was plugged in during the search.
    property bool _boardKnown: false
    /// An upgrade is under way: from the choice of the firmware, or a radio plugged in, to its end.
    property bool upgrading: false

    function log(text) {
        statusLog.append(text)
    }
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    function openSelection() {
        if (!selectDialog.opened && !selectDialog.visible) {
            selectDialog.open()
        }
    }

    Component.onCompleted: controller.startBoardSearch()

    FirmwareUpgradeController {
        id: controller
        progressBar: progressBar
        statusLog: statusLog

        onNoBoardFound: {
            root._firstScan = false
            root.log(qsTr("Plug the board or radio into a USB port of this computer to start the upgrade."))
        }
        onBoardGone: {
            root._firstScan = false
            root._boardKnown = false
            root.upgrading = false
            root.log(qsTr("The board was unplugged. Plug it in again to start the upgrade."))
        }
        onBoardFound: {
            if (root._firstScan) {
                root._firstScan = false
                var boards = controller.availableBoardsName()
                root.log(qsTr("Unplug the board or radio from USB, then plug it in again, directly into this computer, to start the upgrade."))
                if (boards.length > 1) {
                    root.log(qsTr("More than one device is connected: %1. Leave only the one to upgrade.").arg(root.escaped(boards.join(", "))))
                }
                if (root.activeVehicle) {
                    root.log(qsTr("The connected vehicle is disconnected for the upgrade."))
                    root.activeVehicle.closeVehicle()
                }
            } else if (controller.pixhawkBoard) {
                root._boardKnown = true
                root.openSelection()
            } else {
                // A radio plugged in now gets its image without a question.
                root.upgrading = true
            }
        }
        onDownloadingFirmwareListChanged: function(downloading) {
            if (downloading && root._boardKnown) {
                root.openSelection()
            }
        }
        onShowFirmwareSelectDlg: {
            root._boardKnown = true
            root.openSelection()
        }
        onFlashComplete: root.upgrading = false
        onError: {
            root.upgrading = false
            selectDialog.close()
            root.log(qsTr("Connect the board directly to a USB port of this computer (no hub or extension cable), powered by USB only, then try again."))
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            text: qsTr("Firmware")
            font.bold: true
            font.pointSize: ScreenTools.mediumFontPointSize
            color: zvtPal.text
        }
        ProgressBar {
            id: progressBar
            objectName: "firmwareProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
        }
        // The log keeps a dark ground in both palettes: the controller highlights in yellow.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "#1e1e1e"
            border.color: zvtPal.buttonBorder
            ScrollView {
                anchors.fill: parent
                anchors.margins: 2
                TextArea {
                    id: statusLog
                    objectName: "firmwareStatusLog"
                    readOnly: true
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.Wrap
                    color: "#f0f0f0"
                    background: null
                }
            }
        }
    }

    FirmwareSelectDialog {
        id: selectDialog
        controller: controller
        onUpgradeStarting: root.upgrading = true
        onCancelled: {
            controller.cancel()
            root.log(qsTr("Upgrade cancelled"))
        }
    }
}
