import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The offline maps: the download settings, the stored tile sets with their size and completeness, their
// downloads (pause, resume), renaming and deletion, the export of the selected sets and the import of a file
// (added to the sets or in their place). "Add New Set" opens the editor of a new set over this page.
Item {
    id: root
    objectName: "offlineMapsPage"

    property var group: null
    property string title: qsTr("Offline Maps")

    readonly property var manager: Zavolta.mapEngineManager
    readonly property var options: Zavolta.corePlugin ? Zavolta.corePlugin.options : null

    // The manager's import and export states.
    readonly property int actionNone: 0
    readonly property int actionImporting: 1
    readonly property int actionExporting: 2
    readonly property int actionDone: 3
    readonly property bool busy: manager.importAction === actionImporting || manager.importAction === actionExporting
    /// The action the done state belongs to.
    property int lastAction: actionNone

    /// The editor of a new set is open.
    property bool editing: false

    /// The list is read again unless a download runs: a reload would drop the running download.
    function reloadTileSets() {
        var sets = manager.tileSets
        for (var i = 0; i < sets.count; i++) {
            if (sets.get(i).downloading) {
                return false
            }
        }
        manager.loadTileSets()
        return true
    }

    /// Where tile set files are exported to and imported from: the station's save folder.
    readonly property string saveFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.savePath.rawValue : ""

    function exportTo(path) {
        lastAction = actionExporting
        return manager.exportSets(path)
    }

    function importFrom(path) {
        lastAction = actionImporting
        return manager.importSets(path)
    }

    /// Opens the editor of a new set over the list, with the list read again as the editor opens.
    function openEditor() {
        reloadTileSets()
        editing = true
    }

    Component.onCompleted: reloadTileSets()

    Connections {
        target: root.manager
        function onErrorMessageChanged() {
            if (root.manager.errorMessage !== "") {
                errorDialog.open()
            }
        }
    }

    ZvtPalette { id: zvtPal }

    ScrollView {
        id: listView
        objectName: "offlineMapsList"
        anchors.fill: parent
        visible: !root.editing
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: listView.availableWidth
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                textFormat: Text.PlainText
                text: root.title
                font.pointSize: ScreenTools.largeFontPointSize
                font.bold: true
                color: zvtPal.text
            }

            SettingsFactList {
                group: root.group
                Layout.fillWidth: true
            }

            Label {
                text: qsTr("Tile sets")
                font.bold: true
                color: zvtPal.text
                Layout.topMargin: ScreenTools.defaultFontPixelHeight
            }
            Label {
                objectName: "noTileSets"
                visible: tileSetRepeater.count === 0
                text: qsTr("No tile sets are stored.")
                color: zvtPal.text
            }
            Repeater {
                id: tileSetRepeater
                model: root.manager.tileSets
                delegate: TileSetRow {
                    required property var object
                    tileSet: object
                    busy: root.busy
                    selectable: !root.options || root.options.showOfflineMapExport
                    onDeleteRequested: function(tileSet) {
                        deleteDialog.tileSet = tileSet
                        deleteDialog.open()
                    }
                    onRenameRequested: function(tileSet) {
                        renameDialog.tileSet = tileSet
                        renameField.text = tileSet.name
                        renameDialog.open()
                    }
                }
            }

            RowLayout {
                Layout.topMargin: ScreenTools.defaultFontPixelHeight / 2
                Button {
                    objectName: "addTileSetButton"
                    text: qsTr("Add New Set")
                    enabled: !root.busy
                    onClicked: root.openEditor()
                }
                Button {
                    objectName: "importTileSetsButton"
                    visible: !root.options || root.options.showOfflineMapImport
                    text: qsTr("Import")
                    enabled: !root.busy
                    onClicked: importDialog.open()
                }
                Button {
                    objectName: "exportTileSetsButton"
                    visible: !root.options || root.options.showOfflineMapExport
                    text: qsTr("Export")
                    enabled: !root.busy && root.manager.selectedCount > 0
                    onClicked: exportFileDialog.openIn(root.saveFolder, "")
                }
                Button {
                    objectName: "selectAllTileSets"
                    visible: !root.options || root.options.showOfflineMapExport
                    text: qsTr("Select All")
                    enabled: !root.busy
                    onClicked: root.manager.selectAll()
                }
                Button {
                    objectName: "selectNoTileSets"
                    visible: !root.options || root.options.showOfflineMapExport
                    text: qsTr("Select None")
                    enabled: !root.busy && root.manager.selectedCount > 0
                    onClicked: root.manager.selectNone()
                }
            }

            // The running import or export, and its end.
            RowLayout {
                objectName: "tileSetActionRow"
                visible: root.manager.importAction !== root.actionNone
                Label {
                    textFormat: Text.PlainText
                    objectName: "tileSetActionText"
                    color: zvtPal.text
                    text: root.manager.importAction === root.actionImporting ? qsTr("Importing")
                          : root.manager.importAction === root.actionExporting ? qsTr("Exporting")
                          : root.lastAction === root.actionImporting ? qsTr("Import done")
                          : root.lastAction === root.actionExporting ? qsTr("Export done") : qsTr("Done")
                }
                ProgressBar {
                    objectName: "tileSetActionProgress"
                    visible: root.busy
                    from: 0
                    to: 100
                    value: root.manager.actionProgress
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                }
                Button {
                    objectName: "tileSetActionClose"
                    visible: root.manager.importAction === root.actionDone
                    text: qsTr("OK")
                    onClicked: root.manager.resetAction()
                }
            }
        }
    }

    Loader {
        id: editorLoader
        objectName: "offlineMapEditorLoader"
        anchors.fill: parent
        active: root.editing
        source: "OfflineMapEditor.qml"
        Connections {
            target: editorLoader.item
            function onClosed() { root.editing = false }
        }
    }

    // ---- Dialogs

    Dialog {
        id: deleteDialog
        objectName: "deleteTileSetDialog"
        property var tileSet: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete tile set")
        width: ScreenTools.defaultFontPixelWidth * 56
        Label {
            textFormat: Text.PlainText
            objectName: "deleteTileSetText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: !deleteDialog.tileSet ? ""
                  : deleteDialog.tileSet.defaultSet
                    ? qsTr("Delete every stored tile and every tile set?")
                    : qsTr("Delete the tile set \"%1\" and the tiles no other set uses?").arg(deleteDialog.tileSet.name)
        }
        footer: DialogButtonBox {
            Button { objectName: "deleteTileSetYes"; text: qsTr("Delete"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "deleteTileSetNo"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            if (tileSet) {
                root.manager.deleteTileSet(tileSet)
            }
            tileSet = null
        }
        onRejected: tileSet = null
    }

    Dialog {
        id: renameDialog
        objectName: "renameTileSetDialog"
        property var tileSet: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Rename tile set")
        width: ScreenTools.defaultFontPixelWidth * 50
        TextField {
            id: renameField
            objectName: "renameTileSetField"
            width: parent.width
            selectByMouse: true
        }
        footer: DialogButtonBox {
            Button {
                objectName: "renameTileSetOk"
                text: qsTr("Rename")
                enabled: renameField.text.trim() !== ""
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button { objectName: "renameTileSetCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            var name = renameField.text.trim()
            if (tileSet && name !== "" && name !== tileSet.name) {
                root.manager.renameTileSet(tileSet, name)
            }
            tileSet = null
        }
        onRejected: tileSet = null
    }

    Dialog {
        id: importDialog
        objectName: "importModeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Import tile sets")
        width: ScreenTools.defaultFontPixelWidth * 56
        onAboutToShow: {
            root.manager.resetAction()
            if (root.manager.importReplace) {
                importReplace.checked = true
            } else {
                importAppend.checked = true
            }
        }
        ColumnLayout {
            width: parent.width
            RadioButton { id: importAppend; objectName: "importAppend"; text: qsTr("Append to existing sets") }
            RadioButton { id: importReplace; objectName: "importReplace"; text: qsTr("Replace existing sets") }
            Label {
                objectName: "importReplaceWarning"
                visible: importReplace.checked
                text: qsTr("The stored tiles and tile sets are replaced by those of the file.")
                color: zvtPal.warningText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        footer: DialogButtonBox {
            Button { objectName: "importModeOk"; text: qsTr("Choose File"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "importModeCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            root.manager.importReplace = importReplace.checked
            importFileDialog.openIn(root.saveFolder, "")
        }
    }

    ZvtFileDialog {
        id: importFileDialog
        objectName: "importFileDialog"
        title: qsTr("Import Tile Sets")
        nameFilters: [qsTr("Tile Set Files (*.zvttiles)"), qsTr("All Files (*)")]
        onAccepted: root.importFrom(selectedPath)
    }

    ZvtFileDialog {
        id: exportFileDialog
        objectName: "exportFileDialog"
        title: qsTr("Export Tile Sets")
        fileMode: saveFile
        nameFilters: [qsTr("Tile Set Files (*.zvttiles)"), qsTr("All Files (*)")]
        onAccepted: root.exportTo(selectedPath)
    }

    Dialog {
        id: errorDialog
        objectName: "offlineMapErrorDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Offline Maps")
        width: ScreenTools.defaultFontPixelWidth * 60
        standardButtons: Dialog.Ok
        Label {
            textFormat: Text.PlainText
            objectName: "offlineMapErrorText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: root.manager.errorMessage
        }
    }
}
