import QtQuick
import QtQuick.Controls
import QtCore
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The choice of the firmware to flash: PX4 or ArduPilot, the build type (or a file of the user's), and for
// ArduPilot the vehicle type and the build for this board. In a single-firmware product only the build type.
Dialog {
    id: dialog
    objectName: "firmwareSelectDialog"

    property var controller: null
    readonly property bool singleFirmware: Zavolta.singleFirmwareSupport
    readonly property var upgradeSettings: Zavolta.settingsManager ? Zavolta.settingsManager.firmwareUpgradeSettings : null
    readonly property bool apm: apmButton.checked
    readonly property bool customFile: buildTypeCombo.currentIndex === FirmwareUpgradeController.CustomFirmware

    signal cancelled()
    /// The chosen firmware is about to be asked for: the upgrade begins.
    signal upgradeStarting()

    function chooseStack(arduPilot) {
        // The NuttX/ChibiOS choice follows the stack.
        if (upgradeSettings) {
            upgradeSettings.apmChibiOS.rawValue = arduPilot ? 0 : 1
        }
    }
    function startFlash() {
        upgradeStarting()
        if (customFile) {
            // A firmware file is most often one just downloaded.
            customFileDialog.openIn(files.urlToLocalFile(StandardPaths.writableLocation(StandardPaths.DownloadLocation)), "")
        } else if (singleFirmware) {
            controller.flashSingleFirmwareMode(buildTypeCombo.currentIndex)
        } else if (apm) {
            controller.flashFirmwareUrl(controller.apmFirmwareUrls[nameCombo.currentIndex])
        } else {
            controller.flash(FirmwareUpgradeController.AutoPilotStackPX4, buildTypeCombo.currentIndex,
                             FirmwareUpgradeController.DefaultVehicleFirmware)
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: qsTr("Firmware Setup")
    width: Math.min(parent ? parent.width * 0.9 : 700, ScreenTools.defaultFontPixelWidth * 70)

    onAboutToShow: {
        var arduPilot = upgradeSettings !== null && upgradeSettings.defaultFirmwareType.rawValue === 3
        apmButton.checked = arduPilot
        px4Button.checked = !arduPilot
        buildTypeCombo.currentIndex = controller ? controller.selectedFirmwareBuildType : 0
    }
    onAccepted: startFlash()
    onRejected: cancelled()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: dialog.controller && dialog.controller.boardType !== ""
                  ? qsTr("Found board: %1. Choose the firmware to flash.").arg(dialog.controller.boardType)
                  : qsTr("Choose the firmware to flash.")
            textFormat: Text.PlainText
        }
        Label {
            objectName: "firmwareListDownloading"
            visible: dialog.controller !== null && dialog.controller.downloadingFirmwareList
            text: qsTr("Downloading the list of available firmware...")
            color: zvtPal.colorOrange
        }

        ButtonGroup { id: stackGroup }
        RadioButton {
            id: px4Button
            objectName: "firmwarePX4"
            visible: !dialog.singleFirmware
            ButtonGroup.group: stackGroup
            text: {
                var version = !dialog.controller ? "" : (buildTypeCombo.currentIndex === FirmwareUpgradeController.BetaFirmware
                                                         ? dialog.controller.px4BetaVersion : dialog.controller.px4StableVersion)
                return version !== "" ? qsTr("PX4 Pro %1").arg(version) : qsTr("PX4 Pro")
            }
            onClicked: dialog.chooseStack(false)
        }
        RadioButton {
            id: apmButton
            objectName: "firmwareAPM"
            visible: !dialog.singleFirmware
            ButtonGroup.group: stackGroup
            text: qsTr("ArduPilot")
            onClicked: dialog.chooseStack(true)
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth

            Label { text: qsTr("Build:"); color: zvtPal.text }
            ComboBox {
                id: buildTypeCombo
                objectName: "firmwareBuildType"
                Layout.fillWidth: true
                model: [qsTr("Stable"), qsTr("Beta"), qsTr("Developer"), qsTr("Custom firmware file...")]
                onActivated: function(index) { dialog.controller.selectedFirmwareBuildType = index }
            }

            Label { visible: dialog.apm && !dialog.customFile; text: qsTr("Vehicle type:"); color: zvtPal.text }
            PlainComboBox {
                objectName: "firmwareVehicleType"
                visible: dialog.apm && !dialog.customFile
                Layout.fillWidth: true
                model: dialog.upgradeSettings ? dialog.upgradeSettings.apmVehicleType.enumStrings : []
                currentIndex: dialog.upgradeSettings ? dialog.upgradeSettings.apmVehicleType.enumIndex : -1
                onActivated: function(index) { dialog.upgradeSettings.apmVehicleType.enumIndex = index }
            }

            Label { visible: dialog.apm && !dialog.customFile; text: qsTr("Firmware:"); color: zvtPal.text }
            RowLayout {
                visible: dialog.apm && !dialog.customFile
                Layout.fillWidth: true
                PlainComboBox {
                    id: nameCombo
                    objectName: "firmwareApmName"
                    Layout.fillWidth: true
                    model: dialog.controller ? dialog.controller.apmFirmwareNames : []
                    currentIndex: dialog.controller ? dialog.controller.apmFirmwareNamesBestIndex : -1
                }
                Label {
                    objectName: "firmwareRefresh"
                    text: "<a href=\"refresh\">" + qsTr("refresh") + "</a>"
                    textFormat: Text.StyledText
                    // Blue is unreadable on both palettes' dialog ground.
                    linkColor: zvtPal.text
                    onLinkActivated: dialog.controller.updateManifest()
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: parent.linkActivated("refresh")
                    }
                }
            }
        }
        Label {
            Layout.fillWidth: true
            visible: dialog.apm && !dialog.customFile && nameCombo.count === 0
            wrapMode: Text.WordWrap
            color: zvtPal.colorOrange
            text: qsTr("No ArduPilot firmware is known for this board and vehicle type.")
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "firmwareSelectCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "firmwareSelectOk"
            text: qsTr("OK")
            enabled: dialog.customFile || !dialog.apm || nameCombo.count > 0
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    ZvtFileDialogController { id: files }

    ZvtFileDialog {
        id: customFileDialog
        objectName: "firmwareCustomFileDialog"
        title: qsTr("Select Firmware File")
        nameFilters: [qsTr("Firmware Files (*.px4 *.apj *.bin *.ihx)"), qsTr("All Files (*)")]
        onAccepted: dialog.controller.flashFirmwareUrl(selectedPath)
        onRejected: dialog.controller.flash(FirmwareUpgradeController.AutoPilotStackPX4, FirmwareUpgradeController.CustomFirmware)
    }
}
