import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "ZvtFileDialogFolders.js" as Folders

// The station's file dialog: a folder's files by name filter, a file name field and "Open" or "Save"; or, to
// choose a folder, its sub-folders and "Select". The field takes a name or a path, absolute or relative to the
// shown folder; a typed folder is shown. A saved name gets the filter's extension when it has none; a name that
// cannot be a file, a missing file or folder and a file that a save would replace are told in the dialog.
// Opened with openIn(folder, name), it shows the folder this use of it last took a file from, while that exists.
Dialog {
    id: root

    readonly property int openFile: 0
    readonly property int openFiles: 1
    readonly property int saveFile: 2
    readonly property int selectFolder: 3

    property int fileMode: openFile
    property var nameFilters: []
    /// The folder shown (a local path).
    property string folder: ""
    /// What was chosen, as local paths and as file URLs (the first of several for the single forms).
    property string selectedPath: ""
    property var selectedPaths: []
    readonly property url selectedFile: selectedPath !== "" ? fileUrl(selectedPath) : ""
    readonly property var selectedFiles: selectedPaths.map(function(path) { return root.fileUrl(path) })

    /// Where plans and shapes are kept.
    readonly property string missionFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.missionSavePath : ""
    readonly property bool _saving: fileMode === saveFile
    readonly property bool _folders: fileMode === selectFolder
    property var _picked: ({})
    /// Which use of the dialog this is, for the folder it remembers.
    property string _memoryKey: ""

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 800, ScreenTools.defaultFontPixelWidth * 80)
    height: Math.min(parent ? parent.height * 0.9 : 600, ScreenTools.defaultFontPixelHeight * 30)
    closePolicy: Popup.CloseOnEscape

    // A title may hold a name from a vehicle or a file: drawn as plain text.
    header: Label {
        objectName: "fileDialogTitle"
        text: root.title
        visible: root.title !== ""
        textFormat: Text.PlainText
        elide: Label.ElideRight
        font.bold: true
        padding: 12
        color: zvtPal.text
        // Inside the dialog's frame, which stays drawn around the title.
        background: Rectangle { x: 1; y: 1; width: parent.width - 2; height: parent.height - 1; color: zvtPal.window }
    }

    function openIn(folderPath, name) {
        _memoryKey = title + "\n" + folderPath
        var last = Folders.last(_memoryKey)
        folder = last !== "" && files.folderExists(last) ? last : folderPath
        refresh()
        nameField.text = name || ""
        errorText.text = ""
        _picked = ({})
        open()
        nameField.forceActiveFocus()
    }

    /// The shown folder's entries, its folders first and then its files of the shown filter, each sorted by
    /// name: {name, dir}. Listed by the controller (Qt's folder model misreads a path holding "#", "?" or "%").
    property var _entries: []

    function refresh() {
        var byName = function(a, b) { var x = a.toLowerCase(), y = b.toLowerCase(); return x < y ? -1 : x > y ? 1 : a < b ? -1 : a > b ? 1 : 0 }
        var dirs = folder !== "" ? files.getFolders(folder).sort(byName) : []
        var names = folder !== "" && !_folders ? files.getFiles(folder, _shownPatterns()).sort(byName) : []
        _entries = dirs.map(function(n) { return { name: n, dir: true } }).concat(names.map(function(n) { return { name: n, dir: false } }))
    }

    /// The path of an entry of the shown folder.
    function _pathOf(name) {
        return folder === "/" ? "/" + name : folder + "/" + name
    }

    onFolderChanged: refresh()
    onNameFiltersChanged: refresh()

    /// The file URL of a local path, each part encoded ("#", "%" and "?" are a folder name's letters, not a URL's).
    function fileUrl(path) {
        return "file://" + path.split("/").map(encodeURIComponent).join("/")
    }

    /// The shell patterns of a filter such as "Plan Files (*.plan)" or "Parameter Files (*.params;*.parm)".
    function patternsOf(filter) {
        var inner = /\(([^)]*)\)/.exec(filter || "")
        return (inner ? inner[1] : (filter || "*")).split(/[\s;]+/).filter(function(p) { return p !== "" })
    }

    /// The extensions ("plan" of "*.plan") of these patterns, in order.
    function _extensionsOf(patterns) {
        return patterns.filter(function(p) { return p.startsWith("*.") && p.length > 2 && p !== "*.*" })
                       .map(function(p) { return p.substring(2) })
    }

    /// The name a save by this typed name writes. It keeps a name that ends in "." and an extension of the shown
    /// filter (or, where the filter shows all files, any name with a dot), and adds the filter's first extension
    /// (or the first of any filter) to one that does not: the rule the station's savers follow, so the question
    /// about replacing a file is asked for the file that is written.
    function savedName(name) {
        var shown = _extensionsOf(_shownPatterns())
        for (var i = 0; i < shown.length; i++) {
            if (name.endsWith("." + shown[i])) return name
        }
        if (shown.length === 0 && name.indexOf(".") >= 0) return name
        var any = shown.length > 0 ? shown : _extensionsOf(_allPatterns())
        return any.length > 0 ? name + "." + any[0] : name
    }

    function _allPatterns() {
        var patterns = []
        for (var i = 0; i < nameFilters.length; i++) patterns = patterns.concat(patternsOf(nameFilters[i]))
        return patterns
    }

    function _shownPatterns() {
        return nameFilters.length > 0 ? patternsOf(nameFilters[Math.max(0, filterCombo.currentIndex)]) : ["*"]
    }

    /// Why a name beginning with "." (a hidden file) is refused here; empty where such names are taken.
    property string hiddenNameRefusal: ""

    /// The typed text as an absolute path: from "/" or from the shown folder, "\\" read as "/", with "." and ".."
    /// resolved.
    function resolvedPath(typed) {
        var text = typed.replace(/\\/g, "/")
        var parts = (text.startsWith("/") ? [] : folder.split("/")).concat(text.split("/"))
        var kept = []
        for (var i = 0; i < parts.length; i++) {
            if (parts[i] === "" || parts[i] === ".") continue
            if (parts[i] === "..") kept.pop()
            else kept.push(parts[i])
        }
        return "/" + kept.join("/")
    }

    function _parentOf(path) {
        var up = path.replace(/\/[^\/]*$/, "")
        return up === "" ? "/" : up
    }

    function _finish(paths) {
        selectedPaths = paths
        selectedPath = paths.length > 0 ? paths[0] : ""
        Folders.remember(_memoryKey, _folders ? folder : _parentOf(selectedPath))
        accept()
    }

    function tryAccept() {
        if (_folders) {
            _finish([folder])
            return
        }
        var picked = Object.keys(_picked)
        if (fileMode === openFiles && picked.length > 0) {
            _finish(picked.map(function(name) { return root._pathOf(name) }))
            return
        }
        var typed = nameField.text.trim()
        if (typed === "") {
            errorText.text = qsTr("Type a file name.")
            return
        }
        var path = resolvedPath(typed)
        // A typed folder is shown, to choose in.
        if (files.folderExists(path)) {
            folder = path
            nameField.text = ""
            errorText.text = ""
            return
        }
        var into = _parentOf(path)
        if (!files.folderExists(into)) {
            errorText.text = qsTr("There is no folder \"%1\".").arg(into)
            return
        }
        if (!_saving) {
            if (!files.fileExists(path)) {
                errorText.text = qsTr("There is no file \"%1\".").arg(typed)
                return
            }
            _finish([path])
            return
        }
        var leaf = path.substring(path.lastIndexOf("/") + 1)
        if (hiddenNameRefusal !== "" && leaf.startsWith(".")) {
            errorText.text = hiddenNameRefusal
            return
        }
        var target = (into === "/" ? "/" : into + "/") + savedName(leaf)
        if (files.fileExists(target)) {
            replaceDialog.target = target
            replaceDialog.open()
            return
        }
        _finish([target])
    }

    ZvtFileDialogController { id: files }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    contentItem: ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "fileDialogUp"
                text: qsTr("Up")
                enabled: root.folder !== "" && root.folder !== "/"
                onClicked: {
                    var up = root.folder.replace(/\/[^\/]*$/, "")
                    root.folder = up === "" ? "/" : up
                }
            }
            Label {
                objectName: "fileDialogFolder"
                Layout.fillWidth: true
                text: root.folder
                textFormat: Text.PlainText
                color: zvtPal.text
                elide: Text.ElideLeft
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: zvtPal.windowShade
            border.color: zvtPal.buttonBorder
            ListView {
                id: fileList
                objectName: "fileDialogList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: root._entries
                ScrollBar.vertical: ScrollBar { }
                delegate: ItemDelegate {
                    required property var modelData
                    readonly property string fileName: modelData.name
                    readonly property bool fileIsDir: modelData.dir
                    objectName: "fileDialogEntry_" + fileName
                    width: fileList.width
                    highlighted: root._picked[fileName] === true || (!fileIsDir && nameField.text === fileName)
                    contentItem: Label {
                        text: fileIsDir ? fileName + "/" : fileName
                        textFormat: Text.PlainText
                        color: parent.highlighted ? zvtPal.buttonHighlightText : zvtPal.text
                        elide: Text.ElideMiddle
                    }
                    background: Rectangle { color: parent.highlighted ? zvtPal.buttonHighlight : "transparent" }
                    onClicked: {
                        if (fileIsDir) {
                            // Choosing folders, one click enters it.
                            if (root._folders) root.folder = root._pathOf(fileName)
                            return
                        }
                        if (root.fileMode === root.openFiles) {
                            var picked = Object.assign({}, root._picked)
                            if (picked[fileName]) delete picked[fileName]; else picked[fileName] = true
                            root._picked = picked
                        }
                        nameField.text = fileName
                        errorText.text = ""
                    }
                    onDoubleClicked: {
                        if (fileIsDir) {
                            root.folder = root._pathOf(fileName)
                        } else if (root.fileMode !== root.openFiles) {
                            nameField.text = fileName
                            root.tryAccept()
                        }
                    }
                }
            }
        }

        GridLayout {
            columns: 2
            Layout.fillWidth: true
            visible: !root._folders
            Label { text: qsTr("File name"); color: zvtPal.text }
            TextField {
                id: nameField
                objectName: "fileDialogName"
                Layout.fillWidth: true
                selectByMouse: true
                onTextEdited: errorText.text = ""
                onAccepted: root.tryAccept()
            }
            Label { text: qsTr("Type"); color: zvtPal.text; visible: root.nameFilters.length > 0 }
            ComboBox {
                id: filterCombo
                objectName: "fileDialogFilter"
                Layout.fillWidth: true
                visible: root.nameFilters.length > 0
                model: root.nameFilters
                onCurrentIndexChanged: root.refresh()
            }
        }

        Label {
            id: errorText
            objectName: "fileDialogError"
            Layout.fillWidth: true
            visible: text !== ""
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "fileDialogAccept"
            text: root._saving ? qsTr("Save") : root._folders ? qsTr("Select") : qsTr("Open")
            onClicked: root.tryAccept()
        }
        Button {
            objectName: "fileDialogCancel"
            text: qsTr("Cancel")
            onClicked: root.reject()
        }
    }

    Dialog {
        id: replaceDialog
        objectName: "fileDialogReplace"
        property string target: ""
        title: qsTr("Replace File")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width * 0.8 : 600, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            objectName: "fileDialogReplaceText"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: zvtPal.text
            text: qsTr("\"%1\" already exists. Do you want to replace it?").arg(replaceDialog.target.replace(/^.*\//, ""))
        }
        footer: DialogButtonBox {
            Button { objectName: "fileDialogReplaceYes"; text: qsTr("Replace"); onClicked: { replaceDialog.close(); root._finish([replaceDialog.target]) } }
            Button { objectName: "fileDialogReplaceNo"; text: qsTr("Cancel"); onClicked: replaceDialog.close() }
        }
    }
}
