import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The logs kept on the active vehicle: a row per log (selection, id, date, size, status) and the buttons that
// list, download, erase and cancel through the log download controller. "Download and Open" hands the downloaded
// log to the log viewer.
Item {
    id: root
    objectName: "logDownloadPage"

    /// Asks the analyze view to show this log file in the log viewer.
    signal openInLogViewer(string path)

    readonly property var controller: logDownloadController
    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property bool busy: controller.requestingList || controller.downloadingLogs
    readonly property string logSavePath: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.logSavePath : ""

    /// The date column of an entry: nothing before the entry arrives, "Date Unknown" before 2010.
    function dateText(entry) {
        if (!entry.received) {
            return ""
        }
        if (isNaN(entry.time.getTime()) || entry.time.getFullYear() < 2010) {
            return qsTr("Date Unknown")
        }
        return entry.time.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }

    /// True while a "Download and Open" runs: its log opens once the download ends.
    property bool _openWhenDone: false
    /// The last log the controller finished during that download.
    property string _downloadedPath: ""

    function selectedCount() {
        var count = 0
        for (var i = 0; i < controller.model.count; i++) {
            if (controller.model.get(i).selected) {
                count++
            }
        }
        return count
    }

    function anySelected() {
        return selectedCount() > 0
    }

    function showMessage(text) {
        messageText.text = text
        messageDialog.open()
    }

    function refresh() {
        if (!vehicle || vehicle.isOfflineEditingVehicle) {
            showMessage(qsTr("Connect a vehicle to list its logs."))
            return
        }
        controller.refresh()
    }

    /// Starts a download of the selected logs, plain or converted to text, into a folder the operator chooses.
    function startDownload(convert) {
        if (!anySelected()) {
            showMessage(qsTr("Select the logs to download first."))
            return
        }
        if (ScreenTools.isMobile) {
            convert ? controller.downloadAndConvert() : controller.download()
            return
        }
        folderDialog.convert = convert
        folderDialog.openIn(logSavePath, "")
    }

    /// Downloads the one selected log into the log folder and opens it in the log viewer when done.
    function downloadAndOpen() {
        if (selectedCount() !== 1) {
            showMessage(qsTr("Select exactly one log to download and open."))
            return
        }
        _downloadedPath = ""
        _openWhenDone = true
        controller.download()
        if (_openWhenDone && !controller.downloadingLogs) {
            _openWhenDone = false
            showMessage(qsTr("The log could not be downloaded into %1.").arg(logSavePath))
        }
    }

    Connections {
        target: root.controller
        function onLogDownloaded(filePath) {
            if (root._openWhenDone) {
                root._downloadedPath = filePath
            }
        }
        function onDownloadingLogsChanged() {
            if (root.controller.downloadingLogs || !root._openWhenDone) {
                return
            }
            root._openWhenDone = false
            if (root._downloadedPath === "") {
                root.showMessage(qsTr("The log was not downloaded."))
                return
            }
            root.openInLogViewer(root._downloadedPath)
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: zvtPal.windowShade
            radius: ScreenTools.defaultFontPixelWidth / 2

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                spacing: 0

                LogRow {
                    header: true
                    idText: qsTr("Id")
                    dateText: qsTr("Date")
                    sizeText: qsTr("Size")
                    statusText: qsTr("Status")
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: zvtPal.text; opacity: 0.3 }

                ListView {
                    id: logList
                    objectName: "logList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: root.controller.model
                    ScrollBar.vertical: ScrollBar {}

                    Label {
                        textFormat: Text.PlainText
                        objectName: "logListEmpty"
                        x: ScreenTools.defaultFontPixelWidth
                        y: ScreenTools.defaultFontPixelHeight / 2
                        width: logList.width - 2 * x
                        visible: root.controller.model.count === 0
                        wrapMode: Text.WordWrap
                        color: zvtPal.text
                        text: root.controller.requestingList ? qsTr("Asking the vehicle for its logs...")
                                                             : qsTr("Press Refresh to list the logs kept on the vehicle.")
                    }
                    delegate: LogRow {
                        required property var object
                        required property int index
                        objectName: "logRow_" + index
                        width: logList.width
                        entry: object
                        idText: object.id
                        dateText: root.dateText(object)
                        sizeText: object.sizeStr
                        statusText: object.status
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: false
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26
            spacing: ScreenTools.defaultFontPixelHeight / 2

            ActionButton {
                objectName: "logRefreshButton"
                text: qsTr("Refresh")
                enabled: !root.busy
                onClicked: root.refresh()
            }
            ActionButton {
                objectName: "logDownloadButton"
                text: qsTr("Download")
                enabled: !root.busy
                onClicked: root.startDownload(false)
            }
            ActionButton {
                objectName: "logDownloadConvertButton"
                visible: root.vehicle !== null && !root.vehicle.px4Firmware
                text: qsTr("Download and Convert to .log")
                enabled: !root.busy
                onClicked: root.startDownload(true)
            }
            ActionButton {
                objectName: "logDownloadOpenButton"
                text: qsTr("Download and Open")
                enabled: !root.busy
                onClicked: root.downloadAndOpen()
            }
            ActionButton {
                objectName: "logEraseAllButton"
                text: qsTr("Erase All")
                enabled: !root.busy
                onClicked: eraseDialog.open()
            }
            ActionButton {
                objectName: "logCancelButton"
                text: qsTr("Cancel")
                enabled: root.busy
                onClicked: root.controller.cancel()
            }
        }
    }

    // A button of the button column; it fades while disabled.
    component ActionButton: Button {
        Layout.fillWidth: true
        opacity: enabled ? 1 : 0.4
    }

    // One row of the list, or its header: selection, id, date, size and status.
    component LogRow: RowLayout {
        id: row
        property var entry: null
        property bool header: false
        property string idText
        property string dateText
        property string sizeText
        property string statusText
        spacing: ScreenTools.defaultFontPixelWidth
        height: implicitHeight

        CheckBox {
            objectName: "logSelect"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 4
            opacity: row.header ? 0 : 1
            enabled: !row.header
            checked: row.entry ? row.entry.selected : false
            onToggled: if (row.entry) row.entry.selected = checked
        }
        Label {
            textFormat: Text.PlainText
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
            text: row.idText
            font.bold: row.header
            color: zvtPal.text
        }
        Label {
            textFormat: Text.PlainText
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
            text: row.dateText
            font.bold: row.header
            color: zvtPal.text
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
            horizontalAlignment: Text.AlignRight
            text: row.sizeText
            font.bold: row.header
            color: zvtPal.text
        }
        Label {
            textFormat: Text.PlainText
            objectName: "logStatus"
            Layout.fillWidth: true
            Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 2
            text: row.statusText
            font.bold: row.header
            color: zvtPal.text
            elide: Text.ElideRight
        }
    }

    ZvtFileDialog {
        id: folderDialog
        objectName: "logFolderDialog"
        property bool convert: false
        title: qsTr("Select the folder for the logs")
        fileMode: selectFolder
        onAccepted: convert ? root.controller.downloadAndConvert(selectedPath) : root.controller.download(selectedPath)
    }

    Dialog {
        id: eraseDialog
        objectName: "logEraseDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Erase All")
        standardButtons: Dialog.Yes | Dialog.No
        width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            width: parent.width
            text: qsTr("All the logs kept on the vehicle will be erased. Erase them?")
            color: zvtPal.text
            wrapMode: Text.WordWrap
        }
        onAccepted: root.controller.eraseAll()
    }

    Dialog {
        id: messageDialog
        objectName: "logMessageDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Log Download")
        standardButtons: Dialog.Ok
        width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            id: messageText
            objectName: "logMessageText"
            width: parent.width
            color: zvtPal.text
            wrapMode: Text.WordWrap
        }
    }
}
