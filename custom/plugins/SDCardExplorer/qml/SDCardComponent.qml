import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The SD card page: the onboard Lua scripts (scripting switch, disabled script folders, upload, download and
// deletion of the scripts in /APM/scripts/) above an explorer of the whole card, a directory tree beside the
// table of the current directory. Everything goes through one FTP controller, one operation at a time; a
// batch or a chain of operations starts each step once the step before has completed.
Item {
    id: root
    objectName: "sdCardSetup"

    property var vehicleComponent: null

    readonly property string scriptRoot: "/APM/scripts/"
    /// Whether the running operation was started by the script section.
    property bool isLua: false
    property bool scriptListFailed: false
    property string statusText: ""
    property bool statusError: false
    /// The names an SD-card batch has still to do, its kind ("download" or "delete") and download folder.
    property var batch: []
    property string batchKind: ""
    property string batchFolder: ""
    /// The directories to create before the pending script upload.
    property var createChain: []
    property string pendingScriptFile: ""
    property string pendingScriptTarget: ""
    property string selectedScript: ""
    /// A step waiting until the controller is free.
    property var _pendingStep: null

    readonly property var appSettings: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings : null
    readonly property var scrEnable: factController.parameterExists(-1, "SCR_ENABLE")
                                     ? factController.getParameterFact(-1, "SCR_ENABLE", false) : null
    readonly property var scrDirDisable: factController.parameterExists(-1, "SCR_DIR_DISABLE")
                                         ? factController.getParameterFact(-1, "SCR_DIR_DISABLE", false) : null
    readonly property var treeModel: fileSystemView.fileSystemModel
    readonly property var tableModel: treeModel.tableModel()
    readonly property bool multiSelect: batchCheck.checked
    readonly property var scripts: {
        var path = ftpController.currentPath
        if (path !== scriptRoot && path !== "/APM/scripts") {
            return []
        }
        var names = []
        var entries = ftpController.directoryEntries
        for (var i = 0; i < entries.length; i++) {
            var entry = entries[i]
            if (entry.length < 2 || entry.charAt(0) !== "F") {
                continue
            }
            var tab = entry.indexOf("\t")
            var name = tab < 0 ? entry.substring(1) : entry.substring(1, tab)
            if (!plainName(name)) {
                console.warn("Refused script name from the listing:", name)
                continue
            }
            names.push(name)
        }
        return names
    }

    FTPController { id: ftpController; objectName: "sdCardFtpController" }
    FactPanelController { id: factController }
    ZvtFileDialogController { id: localFiles }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function plainName(name) {
        return name !== "" && name !== "." && name !== ".." && name.indexOf("/") < 0 && name.indexOf("\\") < 0
    }

    /// The station's save folder and its scripts folder: where the file dialogs open.
    readonly property string saveFolder: appSettings ? appSettings.savePath.rawValue : ""
    readonly property string scriptsFolder: appSettings ? appSettings.scriptsSavePath : ""

    function joinPath(directory, name) {
        return directory.endsWith("/") ? directory + name : directory + "/" + name
    }

    function showMessage(title, text) {
        if (ApplicationWindow.window && ApplicationWindow.window._showMessageDialog) {
            ApplicationWindow.window._showMessageDialog(title, text)
        } else {
            console.warn(title + ":", text)
        }
    }

    /// The names of the current card directory's entries, as the table lists them.
    function cardNames() {
        var names = []
        for (var row = 0; row < tableModel.rowCount(); row++) {
            names.push(String(tableModel.data(tableModel.index(row, 0))))
        }
        return names
    }

    /// Runs step, after asking when any of these names is already there: a transfer replaces what it finds.
    function unlessReplacing(names, where, step, cancelled) {
        if (names.length === 0) {
            step()
            return
        }
        replaceDialog.names = names
        replaceDialog.where = where
        replaceDialog.step = step
        replaceDialog.cancelled = cancelled || null
        replaceDialog.open()
    }

    function setStatus(text, error) {
        statusText = text
        statusError = error
    }

    /// Runs step once the controller is free: after the completion that led here has been handled everywhere.
    function later(step) {
        Qt.callLater(function() {
            if (ftpController.busy) {
                root._pendingStep = step
            } else {
                step()
            }
        })
    }

    function listScripts() {
        isLua = true
        ftpController.listDirectory(scriptRoot)
    }

    // ---- SD card

    function downloadSelected() {
        var names = treeModel.currentSelectedList(false)
        if (names.length === 0) {
            return
        }
        batch = names
        downloadFolderDialog.openIn(saveFolder, "")
    }

    function startDownloads(folder) {
        var names = batch.filter(function(name) { return localFiles.fileExists(root.joinPath(folder, name)) })
        unlessReplacing(names, folder, function() {
            batchKind = "download"
            batchFolder = folder
            nextDownload()
        }, endBatch)
    }

    function nextDownload() {
        if (batch.length === 0) {
            batchKind = ""
            return
        }
        var name = batch[0]
        batch = batch.slice(1)
        isLua = false
        if (!ftpController.downloadFile(joinPath(tableModel.filePath(), name), batchFolder, name)) {
            endBatch()
            showMessage(qsTr("File Download"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Download failed"))
        }
    }

    function uploadToCard(path) {
        var normalized = path.replace(/\\/g, "/")
        var name = normalized.substring(normalized.lastIndexOf("/") + 1)
        var directory = tableModel.filePath()
        unlessReplacing(cardNames().indexOf(name) >= 0 ? [name] : [], directory, function() {
            isLua = false
            if (!ftpController.uploadFile(path, joinPath(directory, name))) {
                showMessage(qsTr("File Upload"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Upload failed"))
            }
        })
    }

    function createFolder(name) {
        var trimmed = name.trim()
        if (trimmed !== "") {
            isLua = false
            ftpController.createDirectory(joinPath(tableModel.filePath(), trimmed))
        }
    }

    function renameSelected(name) {
        var trimmed = name.trim()
        if (trimmed !== "") {
            isLua = false
            ftpController.rename(tableModel.selectedFilePath(), joinPath(tableModel.filePath(), trimmed))
        }
    }

    function deleteSelected() {
        var names = treeModel.currentSelectedList(true)
        if (names.length === 0) {
            return
        }
        batch = names
        deleteConfirmDialog.open()
    }

    function startDeletes() {
        batchKind = "delete"
        nextDelete()
    }

    function nextDelete() {
        if (batch.length === 0) {
            batchKind = ""
            listScripts()
            return
        }
        var name = batch[0]
        batch = batch.slice(1)
        isLua = false
        if (!ftpController.deleteFile(joinPath(tableModel.filePath(), name))) {
            endBatch()
            showMessage(qsTr("File Or Folder Delete"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Delete failed"))
        }
    }

    function endBatch() {
        batch = []
        batchKind = ""
    }

    // ---- Scripts

    function uploadScript(path) {
        var normalized = path.replace(/\\/g, "/")
        var name = normalized.substring(normalized.lastIndexOf("/") + 1)
        if (!name.toLowerCase().endsWith(".lua")) {
            name += ".lua"
        }
        unlessReplacing(scripts.indexOf(name) >= 0 ? [name] : [], scriptRoot, function() {
            pendingScriptFile = path
            pendingScriptTarget = scriptRoot + name
            createChain = scriptListFailed ? ["/APM/", scriptRoot] : []
            nextScriptStep()
        })
    }

    function nextScriptStep() {
        isLua = true
        if (createChain.length > 0) {
            if (!ftpController.createDirectory(createChain[0])) {
                createChain = []
                showMessage(qsTr("Lua Upload"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Upload failed"))
            }
            return
        }
        var file = pendingScriptFile
        var target = pendingScriptTarget
        pendingScriptFile = ""
        pendingScriptTarget = ""
        if (!ftpController.uploadFile(file, target)) {
            showMessage(qsTr("Lua Upload"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Upload failed"))
        }
    }

    function downloadScript(name, folder) {
        unlessReplacing(localFiles.fileExists(joinPath(folder, name)) ? [name] : [], folder, function() {
            isLua = true
            if (!ftpController.downloadFile(scriptRoot + name, folder, name)) {
                showMessage(qsTr("Lua Download"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Download failed"))
            }
        })
    }

    function deleteScript(name) {
        isLua = true
        if (!ftpController.deleteFile(scriptRoot + name)) {
            showMessage(qsTr("Lua Delete"), ftpController.errorString !== "" ? ftpController.errorString : qsTr("Delete failed"))
        }
    }

    Component.onCompleted: {
        statusText = ftpController.errorString
        listScripts()
    }

    Timer {
        id: initListTimer
        interval: 1000
        onTriggered: fileSystemView.initDirectoryList()
    }

    Connections {
        target: root.scrEnable
        function onRawValueChanged() {
            root.setStatus("", false)
            root.listScripts()
        }
    }

    Connections {
        target: ftpController

        function onBusyChanged() {
            if (ftpController.busy) {
                return
            }
            initListTimer.restart()
            if (root._pendingStep) {
                var step = root._pendingStep
                root._pendingStep = null
                root.later(step)
            }
        }

        function onUploadComplete(remotePath, error) {
            if (remotePath.indexOf(root.scriptRoot) < 0) {
                return
            }
            if (error !== "") {
                root.setStatus(error, true)
            } else {
                root.setStatus(qsTr("Upload succeeded: %1").arg(remotePath), false)
            }
        }

        function onDownloadComplete(filePath, error) {
            if (root.isLua) {
                root.setStatus(error !== "" ? error : qsTr("Download succeeded: %1").arg(filePath), error !== "")
            } else if (root.batchKind === "download") {
                if (error !== "") {
                    root.endBatch()
                } else {
                    root.later(root.nextDownload)
                }
            }
        }

        function onDeleteComplete(remotePath, error) {
            if (root.isLua) {
                if (error !== "") {
                    root.setStatus(error, true)
                } else {
                    root.setStatus(qsTr("Delete succeeded: %1").arg(remotePath), false)
                    root.later(root.listScripts)
                }
            } else if (root.batchKind === "delete") {
                if (error !== "") {
                    root.endBatch()
                } else {
                    root.later(root.nextDelete)
                }
            }
        }

        function onListDirectoryComplete(remotePath, error) {
            var scriptPath = remotePath === root.scriptRoot
            if (error !== "") {
                root.setStatus(error + ": " + remotePath, true)
                if (scriptPath) {
                    root.scriptListFailed = true
                }
            } else {
                root.setStatus("", false)
                if (scriptPath) {
                    root.scriptListFailed = false
                }
            }
        }

        function onCreateDirectoryComplete(remotePath, error) {
            if (root.createChain.length > 0 && remotePath === root.createChain[0]) {
                if (error === "" || error.indexOf("File Already Exists") >= 0) {
                    if (error === "") {
                        root.setStatus(qsTr("Create directory succeeded: %1").arg(remotePath), false)
                    }
                    root.createChain = root.createChain.slice(1)
                    root.later(root.nextScriptStep)
                    return
                }
                root.createChain = []
                root.pendingScriptFile = ""
                root.pendingScriptTarget = ""
            }
            if (error !== "") {
                root.setStatus(error + ": " + remotePath, true)
            } else {
                root.setStatus(qsTr("Create directory succeeded: %1").arg(remotePath), false)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            visible: ftpController.busy
            Button {
                objectName: "sdCancelOperation"
                text: qsTr("Cancel Operation")
                onClicked: ftpController.cancelActiveOperation()
            }
            Label {
                textFormat: Text.PlainText
                objectName: "sdTransferProgress"
                text: qsTr("Transferring... %1%").arg(Math.floor(ftpController.progress * 100))
                color: zvtPal.text
            }
        }

        // ---- Lua scripts
        GroupBox {
            Layout.fillWidth: true
            title: qsTr("Lua Script")

            ColumnLayout {
                width: parent.width

                Label {
                    textFormat: Text.PlainText
                    objectName: "luaStatus"
                    Layout.fillWidth: true
                    text: root.statusText
                    color: root.statusError ? "red" : zvtPal.text
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "luaNotSupported"
                    visible: root.scrEnable === null
                    text: qsTr("Scripting is not supported by this version of firmware.")
                    color: zvtPal.text
                }
                ColumnLayout {
                    visible: root.scrEnable !== null
                    Layout.fillWidth: true

                    Switch {
                        objectName: "luaEnableSwitch"
                        text: qsTr("Enable Scripting")
                        checked: root.scrEnable !== null && Number(root.scrEnable.rawValue) !== 0
                        onClicked: root.scrEnable.rawValue = checked ? 1 : 0
                    }
                    RowLayout {
                        visible: root.scrDirDisable !== null && root.scrDirDisable.bitmaskStrings.length > 0
                        Label { text: qsTr("Directory disable"); color: zvtPal.text }
                        Repeater {
                            id: dirDisableBits
                            model: root.scrDirDisable ? root.scrDirDisable.bitmaskStrings : []
                            PlainCheckBox {
                                required property int index
                                required property string modelData
                                objectName: "luaDirDisable_" + index
                                text: modelData
                                checked: (Number(root.scrDirDisable.rawValue) & Number(root.scrDirDisable.bitmaskValues[index])) !== 0
                                onClicked: {
                                    var value = 0
                                    for (var i = 0; i < dirDisableBits.count; i++) {
                                        if (dirDisableBits.itemAt(i).checked) {
                                            value |= Number(root.scrDirDisable.bitmaskValues[i])
                                        }
                                    }
                                    root.scrDirDisable.rawValue = value
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "luaUpload"
                        text: qsTr("Upload")
                        icon.source: "/res/Upload.svg"
                        enabled: !ftpController.busy
                        onClicked: scriptFileDialog.openIn(root.scriptsFolder, "")
                    }
                    GridLayout {
                        objectName: "luaScripts"
                        Layout.fillWidth: true
                        enabled: !ftpController.busy
                        columns: root.scripts.length <= 3 ? 1 : 2
                        Repeater {
                            model: root.scripts
                            RowLayout {
                                required property string modelData
                                PlainButton {
                                    id: scriptButton
                                    objectName: "luaScript_" + modelData
                                    text: modelData
                                    checkable: true
                                    onToggled: if (checked) root.selectedScript = modelData
                                }
                                ToolButton {
                                    objectName: "luaScriptDownload_" + modelData
                                    visible: scriptButton.checked
                                    icon.source: "/res/Download.svg"
                                    onClicked: {
                                        root.selectedScript = modelData
                                        scriptFolderDialog.openIn(root.scriptsFolder, "")
                                    }
                                }
                                ToolButton {
                                    objectName: "luaScriptDelete_" + modelData
                                    visible: scriptButton.checked
                                    icon.source: "/res/TrashCan.svg"
                                    onClicked: {
                                        root.selectedScript = modelData
                                        scriptDeleteDialog.open()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- SD card
        GroupBox {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: qsTr("SD Card")

            ColumnLayout {
                anchors.fill: parent

                RowLayout {
                    Button {
                        objectName: "sdDownload"
                        text: qsTr("Download")
                        enabled: !ftpController.busy
                        onClicked: root.downloadSelected()
                    }
                    Button {
                        objectName: "sdUpload"
                        text: qsTr("Upload")
                        enabled: !ftpController.busy
                        onClicked: uploadFileDialog.openIn(root.saveFolder, "")
                    }
                    CheckBox {
                        id: batchCheck
                        objectName: "sdBatchMode"
                        text: qsTr("Batch download, delete")
                    }
                    Button {
                        objectName: "sdNewFolder"
                        text: qsTr("New Folder")
                        enabled: !ftpController.busy
                        onClicked: {
                            folderNameField.text = ""
                            newFolderDialog.open()
                        }
                    }
                    Button {
                        objectName: "sdRename"
                        text: qsTr("Rename")
                        enabled: !ftpController.busy && root.tableModel.selectedCount > 0
                        onClicked: {
                            newNameField.text = root.tableModel.selectedFileName()
                            renameDialog.open()
                        }
                    }
                    Button {
                        objectName: "sdDelete"
                        text: qsTr("Delete")
                        enabled: !ftpController.busy
                        onClicked: root.deleteSelected()
                    }
                }

                SplitView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    FileSystemView {
                        id: fileSystemView
                        SplitView.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                        SplitView.minimumWidth: ScreenTools.defaultFontPixelWidth * 10
                        fileSystemFtpController: ftpController
                    }

                    ColumnLayout {
                        spacing: 0

                        Row {
                            id: tableHeader
                            Layout.fillWidth: true
                            readonly property real cellWidth: width / 3
                            CheckBox {
                                id: headerCheck
                                objectName: "sdHeaderCheck"
                                visible: root.multiSelect
                                width: tableHeader.cellWidth
                                text: qsTr("Name")
                                onClicked: root.tableModel.selectedAll(checked)
                            }
                            Label {
                                visible: !root.multiSelect
                                width: tableHeader.cellWidth
                                text: qsTr("Name")
                                color: zvtPal.text
                                font.bold: true
                            }
                            Label { width: tableHeader.cellWidth; text: qsTr("Size"); color: zvtPal.text; font.bold: true }
                            Label { width: tableHeader.cellWidth; text: qsTr("Type"); color: zvtPal.text; font.bold: true }
                        }

                        TableView {
                            id: tableView
                            objectName: "sdTable"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: root.tableModel
                            columnWidthProvider: function() { return tableView.width / 3 }

                            Connections {
                                target: root.tableModel
                                function onLayoutChanged() { Qt.callLater(tableView.forceLayout) }
                            }

                            delegate: Rectangle {
                                id: cell
                                required property int row
                                required property int column
                                required property string display
                                required property bool isSelected
                                objectName: "sdCell_" + row + "_" + column
                                implicitHeight: ScreenTools.defaultFontPixelHeight * 1.6
                                color: isSelected ? zvtPal.buttonHighlight
                                                  : (row % 2 === 0 ? "#7Fa3bfba" : "#7F60807a")

                                Rectangle {
                                    anchors.fill: parent
                                    color: zvtPal.buttonHighlight
                                    opacity: 0.2
                                    visible: cellMouse.containsMouse && !cell.isSelected
                                }
                                Row {
                                    anchors.fill: parent
                                    anchors.leftMargin: ScreenTools.defaultFontPixelWidth / 2
                                    CheckBox {
                                        objectName: "sdRowCheck_" + cell.row
                                        visible: root.multiSelect && cell.column === 0
                                        checked: cell.isSelected
                                        anchors.verticalCenter: parent.verticalCenter
                                        onClicked: cellMouse.select()
                                    }
                                    Label {
                                        textFormat: Text.PlainText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: cell.display
                                        color: zvtPal.text
                                        elide: Text.ElideRight
                                    }
                                }
                                MouseArea {
                                    id: cellMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    z: -1
                                    onClicked: select()
                                    function select() {
                                        root.tableModel.setIsSelected(cell.row, !cell.isSelected, !root.multiSelect)
                                        headerCheck.checked = false
                                    }
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth * 2
                    Label {
                        textFormat: Text.PlainText
                        objectName: "sdItemCount"
                        text: qsTr("%1 Items").arg(tableView.rows)
                        color: zvtPal.text
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "sdSelectedCount"
                        visible: root.tableModel.selectedCount > 0
                        text: root.tableModel.selectedCount === 1 ? qsTr("Selected 1 item")
                                                                 : qsTr("Selected %1 items").arg(root.tableModel.selectedCount)
                        color: zvtPal.text
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "sdSelectedSize"
                        visible: root.tableModel.selectedCount > 0 && root.tableModel.selectedFileSize !== ""
                        text: root.tableModel.selectedFileSize
                        color: zvtPal.text
                    }
                }
            }
        }
    }

    // ---- Dialogs
    ZvtFileDialog {
        id: downloadFolderDialog
        objectName: "sdDownloadFolderDialog"
        title: qsTr("Download files")
        fileMode: selectFolder
        onAccepted: root.startDownloads(selectedPath)
    }

    ZvtFileDialog {
        id: uploadFileDialog
        objectName: "sdUploadFileDialog"
        title: qsTr("Select file to upload")
        nameFilters: [qsTr("All Files (*)")]
        onAccepted: root.uploadToCard(selectedPath)
    }

    ZvtFileDialog {
        id: scriptFileDialog
        objectName: "luaUploadFileDialog"
        title: qsTr("Select Lua script to upload")
        nameFilters: [qsTr("Lua Scripts (*.lua)"), qsTr("All Files (*)")]
        onAccepted: root.uploadScript(selectedPath)
    }

    ZvtFileDialog { // check-plaintext: the station's file dialog draws its title as plain text
        id: scriptFolderDialog
        objectName: "luaDownloadFolderDialog"
        title: qsTr("Download %1").arg(root.selectedScript)
        fileMode: selectFolder
        onAccepted: root.downloadScript(root.selectedScript, selectedPath)
    }

    Dialog {
        id: newFolderDialog
        objectName: "sdNewFolderDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Folder Name")
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            Label { text: qsTr("Enter folder name"); color: zvtPal.text }
            TextField { id: folderNameField; objectName: "sdNewFolderName"; Layout.fillWidth: true }
        }
        onAccepted: root.createFolder(folderNameField.text)
    }

    Dialog {
        id: renameDialog
        objectName: "sdRenameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("New Name")
        width: ScreenTools.defaultFontPixelWidth * 60
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            width: parent.width
            Label { text: qsTr("Enter new name"); color: zvtPal.text }
            TextField { id: newNameField; objectName: "sdNewName"; Layout.fillWidth: true }
            Label {
                objectName: "sdRenameMultipleNote"
                visible: root.tableModel.selectedCount > 1
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("You have selected multiple items. Renaming is only applicable to the first item.")
                color: "red"
            }
        }
        onAccepted: root.renameSelected(newNameField.text)
    }

    Dialog {
        id: deleteConfirmDialog
        objectName: "sdDeleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete File Or Folder")
        width: ScreenTools.defaultFontPixelWidth * 60
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Are you sure you want to delete these selected files or folders? This action cannot be undone.")
            color: zvtPal.text
        }
        onAccepted: root.startDeletes()
        onRejected: root.endBatch()
    }

    Dialog {
        id: replaceDialog
        objectName: "sdReplaceDialog"
        /// The names already there, the folder or card directory, and what runs once replacing is agreed.
        property var names: []
        property string where: ""
        property var step: null
        property var cancelled: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Replace Files")
        width: ScreenTools.defaultFontPixelWidth * 60
        Label {
            objectName: "sdReplaceText"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: zvtPal.text
            text: replaceDialog.names.length === 1
                  ? qsTr("\"%1\" already exists in %2. Do you want to replace it?").arg(replaceDialog.names[0]).arg(replaceDialog.where)
                  : qsTr("These already exist in %1: %2. Do you want to replace them?")
                        .arg(replaceDialog.where).arg(replaceDialog.names.map(function(name) { return "\"" + name + "\"" }).join(", "))
        }
        footer: DialogButtonBox {
            Button {
                objectName: "sdReplaceYes"
                text: qsTr("Replace")
                onClicked: {
                    var step = replaceDialog.step
                    replaceDialog.step = null
                    replaceDialog.cancelled = null
                    replaceDialog.close()
                    if (step) step()
                }
            }
            Button {
                objectName: "sdReplaceNo"
                text: qsTr("Cancel")
                onClicked: replaceDialog.close()
            }
        }
        onClosed: {
            var cancelled = replaceDialog.cancelled
            replaceDialog.step = null
            replaceDialog.cancelled = null
            if (cancelled) cancelled()
        }
    }

    Dialog {
        id: scriptDeleteDialog
        objectName: "luaDeleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete Lua Script")
        width: ScreenTools.defaultFontPixelWidth * 60
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Are you sure you want to delete the script \"%1\"? This action cannot be undone.").arg(root.selectedScript)
            color: zvtPal.text
        }
        onAccepted: root.deleteScript(root.selectedScript)
    }
}
